/*
 * The new-order window: it lays out the order header, the calculation options, the goods list and
 * the order lines, and on "计算保存" hands everything to computeNewOrder. Goods are added from Form5's
 * GoodsQuery into ListView1, and addedGoods_ holds the same goods numbers so a goods cannot be
 * added twice. FormShow acquires the goods and container data sources and FormClose releases them.
 * The container box is rebuilt from Form6's VehiclesQuery whenever that query changes.
 * Button3Click disables the commands during the run, then either refuses with focus on the field
 * at fault, reports a failure, or reloads Form7 and opens the stored plan in Form8.
 */
#include "data/Unit10.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "data/Catalogue.h"
#include "data/Unit5.h"
#include "data/Unit6.h"
#include "data/Unit7.h"
#include "engine/Holdwisep.h"
#include "platform/DbWidgets.h"
#include "platform/Dialogs.h"
#include "platform/ProgressFeed.h"
#include "platform/WindowKit.h"
#include "shell/Unit4.h"
#include "view/Unit8.h"

using tms::ui::button;
using tms::ui::captionedField;
using tms::ui::named;
using tms::ui::requiredCaption;

namespace {

// Label1 shows this only while busy; setBusy writes it again each time because a close request
// during a run replaces the label's text.
const QString kBusyText = QStringLiteral("正在计算，请稍候……");

// Columns of the order lines.
enum LineColumn { colNo, colName, colBrand, colModel, colAmount, colCount };

// Reads the field from the query's current record (RecNo); a field the query lacks gives an empty
// string instead of a failed lookup.
QString fieldText(TADOQuery* q, const char* field) {
    const int c = q->fieldIndex(QString::fromLatin1(field));
    return c < 0 ? QString() : TADOQuery::displayText(q->cell(q->RecNo(), c));
}

// Busy for the lifetime of the object, on every way out of the handler.
class BusyState {
public:
    explicit BusyState(std::function<void(bool)> set) : set_(std::move(set)) { set_(true); }
    ~BusyState() { set_(false); }
    BusyState(const BusyState&) = delete;
    BusyState& operator=(const BusyState&) = delete;

private:
    // Called with true by the constructor and false by the destructor; copying is deleted so the
    // false call happens once, even when the run throws.
    std::function<void(bool)> set_;
};

}  // namespace

// ---------------------------------------------------------------- window

TForm10::TForm10(TADOConnection* connection, QWidget* parent) : FormWindow(parent) {
    setObjectName(QStringLiteral("Form10"));
    setWindowTitle(QStringLiteral("新增订单"));
    // With no connection passed, the main window's connection is used when it exists; if conn_ is
    // still null, Button3Click does nothing.
    if (!connection && Form4) connection = &Form4->ADOConnection1;
    conn_ = connection;
    buildControls();
    FormCreate();
}

TForm10::~TForm10() = default;

void TForm10::buildControls() {
    auto* root = new QVBoxLayout(this);
    root->addWidget(buildHeader());
    root->addLayout(buildOptions());
    root->addLayout(buildGoods(), 1);
    root->addLayout(buildCommands());

    // The order Enter walks through: header fields, the first placement button, the type-A button,
    // the amount and finally "添加". eventFilter looks controls up in this list.
    chain_ = {Edit3,           Edit2,        DBLookupComboBox3, Edit4, Edit12,
              DateTimePicker1, RadioButton5, RadioButton1,      Edit1, Button1};
    for (QWidget* w : chain_) w->installEventFilter(this);
    // The margin and search boxes are filtered for their own key rules, not for Enter navigation.
    for (QWidget* w : {txtAddL, txtAddW, txtAddH, Edit5, Edit6}) w->installEventFilter(this);
    connectControls();
    // Type A is checked before the toggled signal is connected, so this call is what hides the
    // amount controls at start.
    RadioButton1Click();
}

// Header of the order.
QGroupBox* TForm10::buildHeader() {
    auto* header = new QGroupBox(QStringLiteral("订单信息"), this);
    auto* hg = new QGridLayout(header);
    Edit3 = named(new QLineEdit(this), "Edit3");
    Edit2 = named(new QLineEdit(this), "Edit2");
    DBLookupComboBox3 = named(new QComboBox(this), "DBLookupComboBox3");
    DBLookupComboBox3->setMinimumWidth(160);
    Edit4 = named(new QLineEdit(this), "Edit4");
    Edit12 = named(new QLineEdit(this), "Edit12");
    DateTimePicker1 = named(new QDateEdit(this), "DateTimePicker1");
    DateTimePicker1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    DateTimePicker1->setCalendarPopup(true);
    tms::limitToFieldSize({Edit3, Edit2, Edit4, Edit12});
    captionedField(hg, 0, 0, requiredCaption(QStringLiteral("订单编号:")), Edit3);
    captionedField(hg, 0, 2, QStringLiteral("客户名称:"), Edit2);
    captionedField(hg, 0, 4, requiredCaption(QStringLiteral("货柜:")), DBLookupComboBox3);
    captionedField(hg, 1, 0, QStringLiteral("目的地:"), Edit4);
    captionedField(hg, 1, 2, QStringLiteral("委托运输:"), Edit12);
    captionedField(hg, 1, 4, QStringLiteral("开航日期:"), DateTimePicker1);
    // Only the field columns stretch; the caption columns 0, 2 and 4 keep their natural width.
    for (int c : {1, 3, 5}) hg->setColumnStretch(c, 1);
    return header;
}

// Calculation type, placement mode, margins and the two boxes.
QHBoxLayout* TForm10::buildOptions() {
    auto* options = new QHBoxLayout;
    auto* types = new QGroupBox(QStringLiteral("计算类型"), this);
    auto* tl = new QVBoxLayout(types);
    RadioButton1 =
        named(new QRadioButton(QStringLiteral("A类型（计算一个选定的货柜，最多能装多少同种货物（不用指定货物数量））"),
                               types),
              "RadioButton1");
    RadioButton2 = named(
        new QRadioButton(QStringLiteral("B类型（计算一定数量的一种或多种货物，最少能装多少只选定的货柜））"), types),
        "RadioButton2");
    // Type A is the default; entry() reads this button to set typeA.
    RadioButton1->setChecked(true);
    tl->addWidget(RadioButton1);
    tl->addWidget(RadioButton2);
    options->addWidget(types, 3);

    auto* modes = new QGroupBox(QStringLiteral("摆放方式设定"), this);
    auto* ml = new QVBoxLayout(modes);
    RadioButton5 = named(new QRadioButton(QStringLiteral("无限制"), modes), "RadioButton5");
    RadioButton3 = named(new QRadioButton(QStringLiteral("平放"), modes), "RadioButton3");
    RadioButton4 = named(new QRadioButton(QStringLiteral("纵放"), modes), "RadioButton4");
    // Unrestricted is the default, and entry() also falls back to it if no placement button is
    // checked.
    RadioButton5->setChecked(true);
    ml->addWidget(RadioButton5);
    ml->addWidget(RadioButton3);
    ml->addWidget(RadioButton4);
    options->addWidget(modes, 1);

    auto* margins = new QGroupBox(QStringLiteral("膨胀尺寸(mm)"), this);
    auto* mg = new QGridLayout(margins);
    txtAddL = named(new QLineEdit(this), "txtAddL");
    txtAddW = named(new QLineEdit(this), "txtAddW");
    txtAddH = named(new QLineEdit(this), "txtAddH");
    int row = 0;
    for (auto [e, text] :
         {std::pair{txtAddL, "增加长度:"}, std::pair{txtAddW, "增加宽度:"}, std::pair{txtAddH, "增加高度:"}}) {
        // Each margin starts at "0"; the validator allows at most five digits, the same 0..99999
        // that marginOf accepts, and an empty box is allowed.
        e->setText(QStringLiteral("0"));
        // Whole millimetres only; a paste that breaks the rule is refused.
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,5}")), e));
        captionedField(mg, row++, 0, QString::fromUtf8(text), e);
    }
    options->addWidget(margins, 1);

    auto* boxes = new QVBoxLayout;
    CheckBox1 = named(new QCheckBox(QStringLiteral("进行分堆计算"), this), "CheckBox1");
    // Read by runSwitches: CheckBox1 becomes pileCalc and CheckBox2 preferUpright.
    CheckBox1->setChecked(true);
    CheckBox2 = named(new QCheckBox(QStringLiteral("尽量立放"), this), "CheckBox2");
    boxes->addWidget(CheckBox1);
    boxes->addWidget(CheckBox2);
    boxes->addStretch(1);
    options->addLayout(boxes);
    return options;
}

// Goods list, the add and move buttons, the order lines.
QHBoxLayout* TForm10::buildGoods() {
    auto* middle = new QHBoxLayout;
    auto* goods = new QVBoxLayout;
    Edit5 = named(new QLineEdit(this), "Edit5");
    Edit6 = named(new QLineEdit(this), "Edit6");
    Edit5->setToolTip(QStringLiteral("按回车查询"));
    Edit6->setToolTip(QStringLiteral("按回车查询"));
    Button9 = button(this, "Button9", QStringLiteral("全部"));
    goods->addLayout(tms::ui::searchBar(this, {{QStringLiteral("编号："), Edit5}, {QStringLiteral("名称："), Edit6}},
                                        Button9, tms::ui::TBarFill::spread));
    DBGrid3 = named(new TDBGrid(this), "DBGrid3");
    // The grid shows Form5's GoodsQuery, so the searches, the sort and "全部" act on that query and
    // the grid follows it.
    if (Form5) DBGrid3->setQuery(Form5->GoodsQuery);
    DBGrid3->setColumns({{QStringLiteral("GoodsNo"), QStringLiteral("编号"), 80},
                         {QStringLiteral("GoodsName"), QStringLiteral("名称"), 120},
                         {QStringLiteral("Brand"), QStringLiteral("品牌"), 80},
                         {QStringLiteral("Model"), QStringLiteral("产品型号"), 70},
                         {QStringLiteral("Length"), QStringLiteral("长(mm)"), 60},
                         {QStringLiteral("Width"), QStringLiteral("宽(mm)"), 60},
                         {QStringLiteral("Height"), QStringLiteral("高(mm)"), 60},
                         {QStringLiteral("Weight"), QStringLiteral("毛重(kg)"), -1}});
    goods->addWidget(DBGrid3, 1);
    middle->addLayout(goods, 3);

    auto* commands = new QVBoxLayout;
    commands->addStretch(1);
    Edit1 = named(new QLineEdit(this), "Edit1");
    // Default amount 200. UpDown1 clamps to 0..kMaxAmount, the range amountOf accepts; typed text
    // is copied as it stands and only checked at calculation time.
    Edit1->setText(QStringLiteral("200"));
    Edit1->setValidator(new TNumericText(Edit1));
    Edit1->setMaximumWidth(70);
    UpDown1 = new TUpDown(QStringLiteral("UpDown1"), Qt::Vertical, this);
    UpDown1->Associate = Edit1;
    UpDown1->Min = 0;
    UpDown1->Max = tms::kMaxAmount;
    UpDown1->ClampToRange = true;
    auto* amount = new QHBoxLayout;
    Label5 = named(captionedField(amount, QStringLiteral("数量:"), Edit1), "Label5");
    amount->addWidget(UpDown1);
    // Type A hides the amount; its room stays, so the goods and the lines
    // beside it do not move when the type changes.
    for (QWidget* w : std::initializer_list<QWidget*>{Label5, Edit1, UpDown1}) {
        QSizePolicy policy = w->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        w->setSizePolicy(policy);
    }
    commands->addLayout(amount);
    Button1 = button(this, "Button1", QStringLiteral("添加"));
    Button2 = button(this, "Button2", QStringLiteral("移除"));
    BitBtn2 = button(this, "BitBtn2", QStringLiteral("上移"));
    BitBtn3 = button(this, "BitBtn3", QStringLiteral("下移"));
    for (QPushButton* b : {Button1, Button2, BitBtn2, BitBtn3}) commands->addWidget(b);
    commands->addStretch(1);
    middle->addLayout(commands);

    auto* lines = new QVBoxLayout;
    ListView1 = named(new QTreeWidget(this), "ListView1");
    ListView1->setRootIsDecorated(false);
    ListView1->setColumnCount(colCount);
    ListView1->setHeaderLabels({QStringLiteral("编号"), QStringLiteral("名称"), QStringLiteral("品牌"),
                                QStringLiteral("型号"), QStringLiteral("数量")});
    // Single selection: remove, move up and move down all act on the one current, selected line.
    ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
    lines->addWidget(ListView1, 1);
    auto* total = new QHBoxLayout;
    Label9 = named(new QLabel(QStringLiteral("总数量："), this), "Label9");
    // The total; updateTotal fills it only under type B.
    Label10 = named(new QLabel(this), "Label10");
    total->addWidget(Label9);
    total->addWidget(Label10, 1);
    lines->addLayout(total);
    middle->addLayout(lines, 2);
    return middle;
}

// Progress and the window's commands.
QHBoxLayout* TForm10::buildCommands() {
    auto* bottom = new QHBoxLayout;
    ProgressBar1 = named(new QProgressBar(this), "ProgressBar1");
    ProgressBar1->setValue(0);
    Label1 = named(new QLabel(kBusyText, this), "Label1");
    // Hidden until setBusy shows it for a run.
    Label1->setVisible(false);
    BitBtn1 = button(this, "BitBtn1", QStringLiteral("从新新增"));
    Button3 = button(this, "Button3", QStringLiteral("计算保存"));
    Button4 = button(this, "Button4", QStringLiteral("退出"));
    bottom->addWidget(ProgressBar1, 1);
    bottom->addWidget(Label1);
    bottom->addWidget(BitBtn1);
    bottom->addWidget(Button3);
    bottom->addWidget(Button4);
    return bottom;
}

void TForm10::connectControls() {
    connect(Button1, &QPushButton::clicked, this, &TForm10::Button1Click);
    // Double-clicking a goods adds it like "添加"; double-clicking a line removes it like "移除".
    connect(DBGrid3, &QAbstractItemView::doubleClicked, this, &TForm10::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm10::Button2Click);
    connect(ListView1, &QTreeWidget::itemDoubleClicked, this, &TForm10::Button2Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TForm10::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &TForm10::BitBtn3Click);
    connect(Button3, &QPushButton::clicked, this, &TForm10::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &QWidget::close);
    connect(BitBtn1, &QPushButton::clicked, this, &TForm10::BitBtn1Click);
    // toggled fires when type A is both checked and unchecked, so each change of type runs
    // RadioButton1Click once.
    connect(RadioButton1, &QRadioButton::toggled, this, &TForm10::RadioButton1Click);
    connect(DBGrid3, &TDBGrid::titleClicked, this, &TForm10::DBGrid3TitleClick);
    connect(Button9, &QPushButton::clicked, this, &TForm10::Button9Click);
    // After any change in a search box, an all-blank box shows every goods.
    for (QLineEdit* e : {Edit5, Edit6})
        connect(e, &QLineEdit::textEdited, this, [this](const QString& text) {
            if (text.trimmed().isEmpty()) Button9Click();
        });
    connect(DBLookupComboBox3, &QComboBox::activated, this, [this](int index) {
        // Choosing a container moves the container list to its record.
        if (Form6 && Form6->VehiclesQuery->Active() && !tms::hasPendingEdit(Form6->VehiclesQuery))
            Form6->VehiclesQuery->Locate(QStringLiteral("VehicleNo"), DBLookupComboBox3->itemData(index));
    });
    if (Form6) {
        // A reset or changed row in the container query rebuilds the container box, so it follows
        // edits made elsewhere.
        connect(Form6->VehiclesQuery, &TADOQuery::dataReset, this, &TForm10::fillContainers);
        connect(Form6->VehiclesQuery, &TADOQuery::rowChanged, this, &TForm10::fillContainers);
    }
}

// ---------------------------------------------------------------- lifecycle

void TForm10::FormCreate() {
    // The window starts at the full available size of its screen.
    if (const QScreen* s = screen()) resize(s->availableGeometry().size());
}

void TForm10::FormShow() {
    // Only a window in the normal state is maximised; a minimised or maximised window keeps its
    // state.
    if (windowState() == Qt::WindowNoState) setWindowState(Qt::WindowMaximized);
    tms::ui::reportErrors([&] {
        // Each acquire here is paired with a release in FormClose.
        if (Form5) Form5->GoodsDS->acquire(this);
        if (Form6) Form6->VehiclesDS->acquire(this);
    });
    fillContainers();
    clearEntries();
    // runSwitches sets fromForm10 again when a run starts.
    fromForm10 = tms::TLaunchPath::newOrder;
}

void TForm10::FormClose() {
    if (Form6) Form6->VehiclesDS->release(this);
    if (Form5) Form5->GoodsDS->release(this);
    // The goods list opens whole again: the search boxes show no search.
    Edit5->clear();
    Edit6->clear();
    // The lines themselves stay until the next FormShow, whose clearEntries empties ListView1 as
    // well.
    addedGoods_.clear();
}

// Resets the lines together with addedGoods_, the header texts, the date (to today) and the total;
// container, type, placement mode, margins, boxes and amount keep their values.
void TForm10::clearEntries() {
    ListView1->clear();
    addedGoods_.clear();
    for (QLineEdit* e : {Edit3, Edit2, Edit4, Edit12}) e->clear();
    DateTimePicker1->setDate(QDate::currentDate());
    Label10->clear();
}

void TForm10::BitBtn1Click() { clearEntries(); }

void TForm10::fillContainers() {
    if (!Form6) return;
    // The choice is read before clear() drops it, so it can be chosen again after the rebuild.
    const QVariant chosen = DBLookupComboBox3->currentData();
    const QString chosenText = DBLookupComboBox3->currentText();
    // The box emits no signals while it is emptied and refilled.
    QSignalBlocker block(DBLookupComboBox3);
    DBLookupComboBox3->clear();
    TADOQuery* q = Form6->VehiclesQuery;
    if (q->Active()) {
        const int no = q->fieldIndex(QStringLiteral("VehicleNo"));
        const int name = q->fieldIndex(QStringLiteral("VehicleName"));
        for (int r = 0; no >= 0 && name >= 0 && r < q->RecordCount(); ++r) {
            const QVariant key = q->cell(r, no);
            if (key.isNull()) continue;  // a record being added
            DBLookupComboBox3->addItem(TADOQuery::displayText(q->cell(r, name)), key);
        }
    }
    // The chosen container stays chosen while the list shows others; its
    // number decides at calculation time.
    int at = -1;
    if (chosen.isValid()) {
        for (int i = 0; i < DBLookupComboBox3->count() && at < 0; ++i)
            if (DBLookupComboBox3->itemData(i).toString() == chosen.toString()) at = i;
        if (at < 0) {
            DBLookupComboBox3->addItem(chosenText, chosen);
            at = DBLookupComboBox3->count() - 1;
        }
    }
    DBLookupComboBox3->setCurrentIndex(at);
}

// ---------------------------------------------------------------- keys

bool TForm10::eventFilter(QObject* watched, QEvent* event) {
    // Only key presses are handled; every other event goes to the base filter.
    if (event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (watched == Edit5 || watched == Edit6) {
        const QString text = static_cast<QLineEdit*>(watched)->text();
        if (Form5)
            tms::searchOnEnter(Form5->GoodsQuery, QStringLiteral("HoldGoods"),
                               watched == Edit5 ? QStringLiteral("GoodsNo") : QStringLiteral("GoodsName"), text,
                               key->key());
        // Enter in a blank box shows every goods again, as a box emptied by
        // typing does.
        if (enter && text.trimmed().isEmpty()) Button9Click();
        // false lets the search box still receive the key after searchOnEnter has seen it.
        return false;
    }
    if (watched == txtAddL || watched == txtAddW || watched == txtAddH)
        return !tms::acceptsNumericKey(key) || key->text() == QLatin1String(".");
    // Non-numeric keys are swallowed in the amount box; Enter falls through to the navigation
    // below.
    if (watched == Edit1 && !enter && !tms::acceptsNumericKey(key)) return true;
    const int at = static_cast<int>(chain_.indexOf(static_cast<QWidget*>(watched)));
    // Enter on "添加", the last control of the chain, or on a control outside the chain is left to
    // that control.
    if (!enter || at < 0 || at + 1 >= chain_.size()) return QWidget::eventFilter(watched, event);
    // The next control that can take the focus: under type A the hidden
    // amount box is passed by.
    for (int i = at + 1; i < chain_.size(); ++i) {
        if (chain_[i]->isVisibleTo(this) && chain_[i]->isEnabled()) {
            chain_[i]->setFocus(Qt::TabFocusReason);
            break;
        }
    }
    // Enter is swallowed even when no later control is visible and enabled.
    return true;
}

// ---------------------------------------------------------------- lines

void TForm10::Button1Click() {
    // Under type A only one line is allowed, so a second goods is refused before the goods list is
    // read.
    if (RadioButton1->isChecked() && ListView1->topLevelItemCount() > 0) {
        tms::ui::showMessage(QStringLiteral("对应A类计算，只能添加一种货物"));
        return;
    }
    if (!Form5) return;
    TADOQuery* q = Form5->GoodsQuery;
    // No active query, no records or no current record: nothing is added.
    if (!q->Active() || q->IsEmpty() || q->RecNo() < 0) return;
    const QString number = fieldText(q, "GoodsNo");
    if (number.isEmpty()) return;  // a record being added in the goods window
    // addedGoods_ mirrors the numbers in ListView1, so a goods already listed is refused.
    if (addedGoods_.contains(number)) {
        tms::ui::showMessage(QStringLiteral("该货物已经添加 请重新选择或者修改该货物的数量"));
        return;
    }
    auto* item = new QTreeWidgetItem(ListView1);
    item->setText(colNo, number);
    item->setText(colName, fieldText(q, "GoodsName"));
    item->setText(colBrand, fieldText(q, "Brand"));
    item->setText(colModel, fieldText(q, "Model"));
    // The amount is copied as typed, also under type A where the box is hidden; computeNewOrder
    // checks it.
    item->setText(colAmount, Edit1->text());
    addedGoods_.append(number);
    updateTotal();
}

void TForm10::Button2Click() {
    QTreeWidgetItem* item = ListView1->currentItem();
    // A current line that is not selected counts as no choice.
    if (!item || !item->isSelected()) {
        tms::ui::showMessage(QStringLiteral("请选择要移出的货物"));
        return;
    }
    // The number leaves addedGoods_ together with its line, so the goods can be added again.
    addedGoods_.removeOne(item->text(colNo));
    delete item;
    updateTotal();
}

void TForm10::updateTotal() {
    // Under type A the label is left as it is.
    if (!RadioButton2->isChecked()) return;
    long long sum = 0;
    for (int i = 0; i < ListView1->topLevelItemCount(); ++i)
        sum += tms::amountOf(ListView1->topLevelItem(i)->text(colAmount)).value_or(0);
    Label10->setText(QString::number(sum) + QStringLiteral(" 件"));
}

// The texts of all columns are swapped, not the items, so the selection is moved onto `other` to
// follow the moved line. addedGoods_ is only searched, never ordered, so it needs no change.
void TForm10::swapLines(QTreeWidgetItem* item, QTreeWidgetItem* other) {
    for (int c = 0; c < colCount; ++c) {
        const QString t = item->text(c);
        item->setText(c, other->text(c));
        other->setText(c, t);
    }
    ListView1->setFocus();
    ListView1->setCurrentItem(other);
    other->setSelected(true);
}

void TForm10::moveP(QTreeWidgetItem* item) {
    const int at = ListView1->indexOfTopLevelItem(item);
    // The first line (at 0) has nothing above it and stays.
    if (at > 0) swapLines(item, ListView1->topLevelItem(at - 1));
}

void TForm10::moveN(QTreeWidgetItem* item) {
    const int at = ListView1->indexOfTopLevelItem(item);
    // The last line has nothing below it and stays.
    if (at >= 0 && at + 1 < ListView1->topLevelItemCount()) swapLines(item, ListView1->topLevelItem(at + 1));
}

void TForm10::BitBtn2Click() {
    if (QTreeWidgetItem* item = ListView1->currentItem(); item && item->isSelected()) moveP(item);
}

void TForm10::BitBtn3Click() {
    if (QTreeWidgetItem* item = ListView1->currentItem(); item && item->isSelected()) moveN(item);
}

void TForm10::RadioButton1Click() {
    const bool typeB = !RadioButton1->isChecked();
    // Hidden controls keep their room (retainSizeWhenHidden in buildGoods), so nothing moves.
    Edit1->setVisible(typeB);
    UpDown1->setVisible(typeB);
    Label5->setVisible(typeB);
    updateTotal();
}

// ---------------------------------------------------------------- goods list

void TForm10::DBGrid3TitleClick(const QString& fieldName) {
    // The sort acts on the goods query with "select * from HoldGoods" as its base.
    if (Form5) tms::sortByTitle(Form5->GoodsQuery, QStringLiteral("select * from HoldGoods"), fieldName, sortDesc);
}

void TForm10::Button9Click() {
    if (Form5) tms::listAll(Form5->GoodsQuery, QStringLiteral("HoldGoods"));
}

// ---------------------------------------------------------------- compute and save

tms::TOrderEntry TForm10::entry() const {
    // The raw texts are copied; trimming and every check happen in computeNewOrder.
    tms::TOrderEntry e;
    e.orderNo = Edit3->text();
    e.name = Edit2->text();
    e.destination = Edit4->text();
    e.consigner = Edit12->text();
    e.sailDate = DateTimePicker1->date();
    // With no current container vehicleNo stays empty, which the checks refuse with the focus on
    // the container.
    if (DBLookupComboBox3->currentIndex() >= 0) e.vehicleNo = DBLookupComboBox3->currentData().toString();
    e.typeA = RadioButton1->isChecked();
    // Tested in the order unrestricted, flat, upright.
    e.loadingMode = RadioButton5->isChecked()   ? tms::TLoadingMode::unrestricted
                    : RadioButton3->isChecked() ? tms::TLoadingMode::flat
                    : RadioButton4->isChecked() ? tms::TLoadingMode::upright
                                                : tms::TLoadingMode::unrestricted;
    e.addL = txtAddL->text();
    e.addW = txtAddW->text();
    e.addH = txtAddH->text();
    for (int i = 0; i < ListView1->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = ListView1->topLevelItem(i);
        // The lines are taken in list order, which is the loading order.
        e.lines.append({item->text(colNo), item->text(colAmount)});
    }
    return e;
}

void TForm10::setBusy(bool busy) {
    // Add, remove, save, exit and reset are disabled; the move buttons and the other entries stay
    // enabled.
    for (QWidget* w : QList<QWidget*>{Button1, Button2, Button3, Button4, BitBtn1}) w->setEnabled(!busy);
    Label1->setText(kBusyText);
    Label1->setVisible(busy);
    // The bar goes back to 0 when the run ends.
    if (!busy) ProgressBar1->setValue(0);
    // The run holds the event loop until it ends and only the bar repaints
    // itself as it moves: lay out and paint the busy state now, or the user
    // would see neither the label nor the disabled buttons.
    if (busy && isVisible()) {
        if (layout()) layout()->activate();
        repaint();
    }
}

// Builds the switches of a run: the weight and direction restrictions from Form1's boxes, pile
// calculation and upright preference from Form10's boxes, and progress on the given bar. It also
// stores the path in Form10->fromForm10. Without Form1 or Form10 those switches keep their
// defaults.
tms::TEngineOptions runSwitches(tms::TLaunchPath path, QProgressBar* bar) {
    tms::TEngineOptions sw;
    sw.path = path;
    if (Form1) {
        sw.weightRestrict = Form1->CheckBox2->isChecked();
        sw.directionRestrict = Form1->CheckBox3->isChecked();
    }
    if (Form10) {
        sw.pileCalc = Form10->CheckBox1->isChecked();
        sw.preferUpright = Form10->CheckBox2->isChecked();
        Form10->fromForm10 = path;
    }
    sw.progress = tms::ui::progressFeed(bar, 40, true);
    return sw;
}

void TForm10::Button3Click() {
    // Without the main window or a connection the button does nothing.
    if (!Form1 || !conn_) return;
    // Closing this window or the main window waits for the run to end, and
    // the busy label says so at once; the drawing is not opened then.
    tms::ui::TRunHold hold({this, Form4}, [this] {
        Label1->setText(tms::ui::kClosingAfterRun);
        if (layout()) layout()->activate();
        Label1->repaint();
    });
    const tms::TEngineOptions sw = runSwitches(tms::TLaunchPath::newOrder, ProgressBar1);

    tms::TOrderOutcome out;
    {
        // Busy state and wait cursor end at the closing brace, also when computeNewOrder throws,
        // so no message box opens while the window is still busy.
        BusyState busy([this](bool on) { setBusy(on); });
        tms::ui::WaitCursor wait;
        out = tms::computeNewOrder(*conn_, Form1->engine, entry(), sw);
    }
    // After release, closing() tells whether a close was requested during the run.
    hold.release();
    switch (out.kind) {
    case tms::TOrderOutcome::Kind::refused:
        tms::ui::showMessage(out.message);
        // A refusal puts the focus on the entry it names; for any other refusal the focus stays
        // where it was.
        if (out.focus == tms::TOrderField::orderNo) Edit3->setFocus();
        if (out.focus == tms::TOrderField::container) DBLookupComboBox3->setFocus();
        return;
    case tms::TOrderOutcome::Kind::failed: tms::ui::showError(out.message); return;
    case tms::TOrderOutcome::Kind::stored: break;
    }
    // The order is stored, so Form7 is reloaded even when the window is closing.
    if (Form7) Form7->reload();
    // When a close was requested, the plan is not opened and no leftover notice is shown.
    if (hold.closing()) return;
    // Form8 is shown only when showPlanOf reports success.
    if (Form8 && Form8->showPlanOf(out.orderNo)) {
        Form8->show();
        Form8->raise();
        Form8->activateWindow();
    }
    // For a stored order, a non-empty message is the leftover notice; it comes after the plan
    // window has opened.
    if (!out.message.isEmpty()) tms::ui::showMessage(out.message);
}
