/*
 * Lists stored orders in an upper grid, shows the current order's goods in a lower grid, and lets
 * the header be edited through bound edits in a panel. MasterQuery drives the form: its
 * current-row and reset signals run MasterDSDataChange, which reopens SaleQuery for the current
 * order and sets the compute and drawing buttons, and its state signal runs MasterDSStateChange.
 * The filter, sort field, sort direction and picker flag are members that openMaster applies each
 * time it rebuilds the list's SQL, and FormClose clears them. openForOrder reuses the form as a
 * window-modal picker for Form8, and hideEvent drops that modality again. Button1Click
 * recalculates one order with the engine, reloads the list and then opens its plan.
 */
#include "data/Unit7.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWindow>

#include "data/Catalogue.h"
#include "data/OrderStore.h"
#include "data/Unit10.h"
#include "engine/Holdwisep.h"
#include "platform/DbWidgets.h"
#include "platform/Dialogs.h"
#include "platform/ProgressFeed.h"
#include "platform/WindowKit.h"
#include "shell/Unit4.h"
#include "view/Unit8.h"

namespace {

// Column name of the order number: it is the update key of the header table, the picker's filter
// field, the key Locate searches and the column currentOrder reads.
const QString kOrderNo = QStringLiteral("OrderFormNo");

// False when the order is gone (the drawing window has said so).
bool showPlanWindow(const QString& orderNo) {
    // Form8 may be absent; the window is shown and raised only when showPlanOf accepts the order,
    // and Button2Click reloads the list when it does not.
    if (!Form8 || !Form8->showPlanOf(orderNo)) return false;
    Form8->show();
    Form8->raise();
    Form8->activateWindow();
    return true;
}

}  // namespace

TForm7::TForm7(TADOConnection* connection, QWidget* parent) : FormWindow(parent) {
    setObjectName(QStringLiteral("Form7"));
    setWindowTitle(QStringLiteral("订单管理"));
    // With no connection given, the main window's connection is used; conn_ keeps it for
    // deleteOrder and recalculateOrder, and both queries share it.
    if (!connection && Form4) connection = &Form4->ADOConnection1;
    conn_ = connection;

    MasterQuery = new TADOQuery(connection, this);
    MasterQuery->setObjectName(QStringLiteral("MasterQuery"));
    // No filter, no sort, ascending; the query is not opened here, and openMaster replaces this
    // SQL every time it opens the list.
    MasterQuery->setSQL(tms::orderListSql(QString(), QString(), false));
    // Edits of the header go to the order table; the joined and text
    // columns are not written.
    MasterQuery->setUpdateTable(QStringLiteral("HoldOrderForm"), {kOrderNo});
    SaleQuery = new TADOQuery(connection, this);
    SaleQuery->setObjectName(QStringLiteral("SaleQuery"));
    // The lines SQL takes the order number as parameter 1, which openLines binds.
    SaleQuery->setSQL(tms::orderLinesSql());

    // Must follow the creation of both queries, because the grids and bound edits attach to them,
    // and must precede the two manual calls below, which set the state of Button1, Button2 and the
    // edits.
    buildControls();
    connect(MasterQuery, &TADOQuery::stateChanged, this, &TForm7::MasterDSStateChange);
    connect(MasterQuery, &TADOQuery::currentChanged, this, &TForm7::MasterDSDataChange);
    // A reset routes to the same handler, so reopening the list refreshes the lines and buttons
    // even when the current row index does not change.
    connect(MasterQuery, &TADOQuery::dataReset, this, &TForm7::MasterDSDataChange);
    // Run once by hand on the still closed query: currentOrder is then empty, so both Button1 and
    // Button2 start disabled.
    MasterDSStateChange();
    MasterDSDataChange();
    tms::ui::fitFrameToScreen(this);
}

TForm7::~TForm7() = default;

void TForm7::buildControls() {
    auto* root = new QVBoxLayout(this);

    Edit11 = tms::ui::searchEdit(this, "Edit11");
    Edit10 = tms::ui::searchEdit(this, "Edit10");
    Button12 = tms::ui::button(this, "Button12", QStringLiteral("全部"));
    root->addLayout(
        tms::ui::searchBar(this, {{QStringLiteral("编号："), Edit11}, {QStringLiteral("名称："), Edit10}}, Button12));

    DBGrid5 = new TDBGrid(this);
    DBGrid5->setObjectName(QStringLiteral("DBGrid5"));
    DBGrid5->setQuery(MasterQuery);
    DBGrid5->setColumns({{kOrderNo, QStringLiteral("订单编号"), 100},
                         {QStringLiteral("OrderFormName"), QStringLiteral("工作单名称"), 130},
                         {QStringLiteral("VehicleName"), QStringLiteral("箱体名称"), 110},
                         {QStringLiteral("CountTypeText"), QStringLiteral("计算类型"), 70},
                         {QStringLiteral("LoadingTypeText"), QStringLiteral("摆放方式"), 70},
                         {QStringLiteral("DirectionText"), QStringLiteral("方向约束"), 70},
                         {QStringLiteral("WeightText"), QStringLiteral("重量约束"), 70},
                         {QStringLiteral("BestStandText"), QStringLiteral("尽量立放"), 70},
                         {QStringLiteral("AddL"), QStringLiteral("膨胀长度(mm)"), 100},
                         {QStringLiteral("AddW"), QStringLiteral("膨胀宽度(mm)"), 100},
                         {QStringLiteral("AddH"), QStringLiteral("膨胀高度(mm)"), -1}});
    DBGrid5->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Rows cannot be edited in the grid; header changes go only through the panel edits after
    // Button5.
    DBGrid5->setEditTriggers(QAbstractItemView::NoEditTriggers);
    root->addWidget(DBGrid5, 3);

    DBGrid6 = new TDBGrid(this);
    DBGrid6->setObjectName(QStringLiteral("DBGrid6"));
    DBGrid6->setQuery(SaleQuery);
    DBGrid6->setColumns({{kOrderNo, QStringLiteral("订单编号"), 100},
                         {QStringLiteral("GoodsName"), QStringLiteral("货物名称"), 130},
                         {QStringLiteral("Amount"), QStringLiteral("货物数量"), 70},
                         {QStringLiteral("Brand"), QStringLiteral("货物品牌"), 90},
                         {QStringLiteral("Model"), QStringLiteral("货物型号"), 70},
                         {QStringLiteral("Length"), QStringLiteral("长度(mm)"), 70},
                         {QStringLiteral("Width"), QStringLiteral("宽度(mm)"), 70},
                         {QStringLiteral("Height"), QStringLiteral("高(mm)"), 70},
                         {QStringLiteral("Weight"), QStringLiteral("重量(kg)"), -1}});
    DBGrid6->setEditTriggers(QAbstractItemView::NoEditTriggers);
    root->addWidget(DBGrid6, 2);

    auto* panel = new QGroupBox(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    auto* grid = new QGridLayout(panel);
    DBEdit19 = tms::boundEdit(panel, "DBEdit19", MasterQuery, "OrderFormNo");
    DBEdit21 = tms::boundEdit(panel, "DBEdit21", MasterQuery, "OrderFormName");
    DBEdit20 = tms::boundEdit(panel, "DBEdit20", MasterQuery, "SailDate");
    DBEdit2 = tms::boundEdit(panel, "DBEdit2", MasterQuery, "Destination");
    DBEdit3 = tms::boundEdit(panel, "DBEdit3", MasterQuery, "Consigner");
    z = tms::boundEdit(panel, "z", MasterQuery, "VehicleNo");
    DBEdit23 = tms::boundEdit(panel, "DBEdit23", MasterQuery, "VehicleName");
    DBEdit1 = tms::boundEdit(panel, "DBEdit1", MasterQuery, "CountTypeText");
    DBEdit4 = tms::boundEdit(panel, "DBEdit4", MasterQuery, "LoadingTypeText");
    DBEdit5 = tms::boundEdit(panel, "DBEdit5", MasterQuery, "DirectionText");
    DBEdit6 = tms::boundEdit(panel, "DBEdit6", MasterQuery, "WeightText");
    // The same three free-text edits are checked again by textsFit in Button6Click before posting.
    tms::limitToFieldSize({DBEdit21, DBEdit2, DBEdit3});
    // Every bound edit starts disabled; MasterDSStateChange hands only DBEdit21, DBEdit20, DBEdit2
    // and DBEdit3 to followEditState, so the others stay read-only.
    for (TDBEdit* e : {DBEdit19, DBEdit21, DBEdit20, DBEdit2, DBEdit3, z, DBEdit23, DBEdit1, DBEdit4, DBEdit5, DBEdit6})
        e->setEnabled(false);
    tms::placeField(grid, 0, 0, QStringLiteral("工作单编号："), DBEdit19, false);
    tms::placeField(grid, 0, 1, QStringLiteral("工作单名称："), DBEdit21, false);
    tms::placeField(grid, 0, 2, QStringLiteral("订单日期："), DBEdit20, false);
    tms::placeField(grid, 1, 0, QStringLiteral("目的地："), DBEdit2, false);
    tms::placeField(grid, 1, 1, QStringLiteral("委托方："), DBEdit3, false);
    auto* vehicle = new QHBoxLayout;
    vehicle->addWidget(z);
    vehicle->addWidget(DBEdit23, 1);
    auto* vehicleBox = new QWidget(panel);
    vehicleBox->setLayout(vehicle);
    vehicle->setContentsMargins(0, 0, 0, 0);
    tms::placeField(grid, 1, 2, QStringLiteral("货柜信息："), vehicleBox, false);
    tms::placeField(grid, 2, 0, QStringLiteral("计算类型："), DBEdit1, false);
    tms::placeField(grid, 2, 1, QStringLiteral("摆放方式："), DBEdit4, false);
    tms::placeField(grid, 2, 2, QStringLiteral("方向约束："), DBEdit5, false);
    tms::placeField(grid, 3, 0, QStringLiteral("重量约束："), DBEdit6, false);
    // Stretches grid columns 1, 4 and 7 (c * 3 + 1 for c = 0, 1, 2).
    for (int c = 0; c < 3; ++c) grid->setColumnStretch(c * 3 + 1, 1);
    root->addWidget(panel);

    auto* commands = new QHBoxLayout;
    DBNavigator1 = tms::commandNavigator(this, commands, "DBNavigator1", MasterQuery);
    Button3 = tms::commandButton(this, commands, "Button3", "新增");
    Button5 = tms::commandButton(this, commands, "Button5", "修改");
    Button6 = tms::commandButton(this, commands, "Button6", "保存");
    Button7 = tms::commandButton(this, commands, "Button7", "取消");
    Button4 = tms::commandButton(this, commands, "Button4", "删除");
    Button2 = tms::commandButton(this, commands, "Button2", "查看装配图");
    Button1 = tms::commandButton(this, commands, "Button1", "计算");
    BitBtn4 = tms::commandButton(this, commands, "BitBtn4", "退出");
    // Enabled later only by MasterDSDataChange, for a current order whose IsNeedCount is 1.
    Button1->setEnabled(false);
    root->addLayout(commands);
    PB = new QProgressBar(this);
    PB->setObjectName(QStringLiteral("PB"));
    PB->setMaximum(100);
    PB->setValue(0);
    root->addWidget(PB);

    new TRecordKeys({DBEdit19, DBEdit21, DBEdit20, DBEdit2, DBEdit3, Button6}, {}, this);

    connect(Button1, &QPushButton::clicked, this, &TForm7::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm7::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TForm7::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &TForm7::Button4Click);
    connect(Button5, &QPushButton::clicked, this, &TForm7::Button5Click);
    connect(Button6, &QPushButton::clicked, this, &TForm7::Button6Click);
    connect(Button7, &QPushButton::clicked, this, &TForm7::Button7Click);
    connect(Button12, &QPushButton::clicked, this, &TForm7::Button12Click);
    connect(BitBtn4, &QPushButton::clicked, this, &QWidget::close);
    connect(DBGrid5, &TDBGrid::titleClicked, this, &TForm7::DBGrid5TitleClick);
    // Any failure reported by the list grid shows one fixed save-error text; the message it
    // carries is ignored.
    connect(DBGrid5, &TDBGrid::failed, this, [](const QString&) { tms::ui::showMessage(QStringLiteral("保存出错")); });
}

// ---------------------------------------------------------------- lifecycle

void TForm7::FormShow() {
    // Opens only a closed list, so showing the window again keeps the filter and the current row;
    // FormClose closes the queries, so the next show reads the list afresh.
    if (!MasterQuery->Active()) openMaster();
}

void TForm7::FormClose() {
    // Gives back the Form8 button that Button2Click disabled.
    if (Form8) Form8->SpeedButton1->setEnabled(true);
    // An unsaved header edit is discarded, never posted, when the window closes.
    if (tms::hasPendingEdit(MasterQuery)) MasterQuery->Cancel();
    MasterQuery->Close();
    SaleQuery->Close();
    // The list opens whole again: its search boxes show no search either.
    filterField_.clear();
    filterText_.clear();
    Edit11->clear();
    Edit10->clear();
    // A normal opening after a picker session offers the drawing again.
    picker_ = false;
    Button2->setEnabled(true);
}

// The picker's modality goes only once the window is hidden: changed while
// it is still visible, Qt keeps the window as the application's modal
// window after it hides, and no window takes input any more. Every way of
// closing (its "退出", the title bar, openForOrder) hides it first. A window
// the window system merely minimises keeps its modality.
void TForm7::hideEvent(QHideEvent* event) {
    FormWindow::hideEvent(event);
    if (event->spontaneous()) return;
    setWindowModality(Qt::NonModal);
    // Without a transient parent, a later ordinary show is no longer tied to Form8.
    if (QWindow* w = windowHandle()) w->setTransientParent(nullptr);
}

void TForm7::openForOrder(const QString& orderNo) {
    // Closing first ends any earlier session, so its clean-up does not wipe the filter and picker
    // flag set below, and the list is read again when the window shows.
    if (isVisible()) close();
    filterField_ = kOrderNo;
    filterText_ = orderNo;
    picker_ = true;
    // Modal to the drawing window it was opened from.
    setWindowModality(Qt::WindowModal);
    if (Form8 && Form8->isVisible()) {
        // winId forces the native window to exist, so windowHandle is not null when the transient
        // parent is set.
        winId();
        if (QWindow* w = windowHandle()) w->setTransientParent(Form8->windowHandle());
    }
    show();
    raise();
    activateWindow();
}

void TForm7::reload() {
    // Reloads only a visible, open list with no pending edit, so outside changes never discard
    // typing; the current order is kept through openMaster's Locate.
    if (isVisible() && MasterQuery->Active() && !tms::hasPendingEdit(MasterQuery)) openMaster(currentOrder());
}

// ---------------------------------------------------------------- the lists

QString TForm7::currentOrder() const {
    // An empty string stands for "no order" throughout: closed query, no rows, or no current row
    // (RecNo below 0).
    if (!MasterQuery->Active() || MasterQuery->IsEmpty() || MasterQuery->RecNo() < 0) return {};
    return TADOQuery::displayText(MasterQuery->cell(MasterQuery->RecNo(), MasterQuery->fieldIndex(kOrderNo)));
}

void TForm7::openMaster(const QString& current) {
    tms::ui::reportErrors([&] {
        MasterQuery->Close();
        // The SQL is rebuilt from the filter field, sort field and direction each time; parameter
        // 1 is bound only when a filter field is set, e.g. Enter in Edit10 with "abc" sets
        // OrderFormName and binds likePattern("abc").
        MasterQuery->setSQL(tms::orderListSql(filterField_, sortField_, sortDesc));
        if (!filterField_.isEmpty()) MasterQuery->bind(1, tms::likePattern(filterText_));
        MasterQuery->Open();
        if (!current.isEmpty()) MasterQuery->Locate(kOrderNo, current, true);
    });
    // Runs after the guarded block even when it failed, so the lines grid and buttons follow
    // whatever state the query ended in.
    MasterDSDataChange();
}

void TForm7::openLines() {
    tms::ui::reportErrors([&] {
        SaleQuery->Close();
        const QString order = currentOrder();
        // With no current order, SaleQuery stays closed and the lines grid shows nothing.
        if (order.isEmpty()) return;
        SaleQuery->setSQL(tms::orderLinesSql());
        SaleQuery->bind(1, order);
        SaleQuery->Open();
    });
}

void TForm7::MasterDSDataChange() {
    // While the header is being edited, the lines and buttons are left as they are.
    if (tms::hasPendingEdit(MasterQuery)) return;
    openLines();
    // A plan to compute offers "计算", a computed one "查看装配图"; the picker
    // of the drawing window never offers the drawing.
    bool needsCount = false;
    const bool any = !currentOrder().isEmpty();
    if (any) {
        const int c = MasterQuery->fieldIndex(QStringLiteral("IsNeedCount"));
        // E.g. a row with IsNeedCount 1 enables Button1 and disables Button2; a row with 0 does
        // the reverse, and in picker mode Button2 stays disabled.
        needsCount = MasterQuery->cell(MasterQuery->RecNo(), c).toInt() == 1;
    }
    Button1->setEnabled(any && needsCount);
    Button2->setEnabled(any && !needsCount && !picker_);
}

void TForm7::MasterDSStateChange() {
    // The order number and the read-only code texts never take typing.
    tms::followEditState(MasterQuery, {Button4, Button5}, {Button6, Button7}, {DBEdit21, DBEdit20, DBEdit2, DBEdit3},
                         DBGrid5, DBNavigator1);
}

void TForm7::filterBy(const QString& field, const QString& text) {
    // Ignored during an edit, since reopening the list would drop it.
    if (tms::hasPendingEdit(MasterQuery)) return;
    filterField_ = field;
    filterText_ = text;
    openMaster();
}

bool TForm7::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && (watched == Edit11 || watched == Edit10)) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const QString text = static_cast<QLineEdit*>(watched)->text();
        // Enter in Edit11 filters by order number, in Edit10 by name; blank text does nothing, and
        // the text goes to filterBy untrimmed.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !text.trimmed().isEmpty())
            filterBy(watched == Edit11 ? kOrderNo : QStringLiteral("OrderFormName"), text);
    }
    // The key event always goes on to normal handling, whether or not it filtered.
    return QWidget::eventFilter(watched, event);
}

// An empty field makes openMaster bind nothing, so every order is listed; the two search boxes
// keep their text.
void TForm7::Button12Click() { filterBy(QString(), QString()); }

void TForm7::DBGrid5TitleClick(const QString& fieldName) {
    if (fieldName.isEmpty() || tms::hasPendingEdit(MasterQuery)) return;
    // The direction flips on every click, whatever the column, so the first click on a new column
    // may sort it either way.
    sortDesc = !sortDesc;
    sortField_ = fieldName;
    openMaster();
}

// ---------------------------------------------------------------- header

void TForm7::Button5Click() {
    if (!tms::hasCurrentRecord(MasterQuery)) return;
    // reportErrors returns false when Edit throws, and focus moves only after a successful Edit.
    if (!tms::ui::reportErrors([&] { MasterQuery->Edit(); })) return;
    DBEdit21->setFocus();
}

void TForm7::Button6Click() {
    if (!tms::hasPendingEdit(MasterQuery)) return;
    // A text that does not fit returns with the edit still pending, so it can be shortened and
    // saved again.
    if (!tms::textsFit(MasterQuery, {{DBEdit21, QStringLiteral("OrderFormName"), QStringLiteral("工作单名称")},
                                     {DBEdit2, QStringLiteral("Destination"), QStringLiteral("目的地")},
                                     {DBEdit3, QStringLiteral("Consigner"), QStringLiteral("委托方")}}))
        return;
    // The sailing date is a date, as the new-order window stores it.
    const QString date = MasterQuery->FieldByName(QStringLiteral("SailDate")).AsString();
    // A sailing date that is not date text fails the save before anything is posted.
    QString failure = tms::isDateText(date) ? QString() : QStringLiteral("保存出错");
    if (failure.isEmpty()) {
        try {
            // The trimmed date is written back so that surrounding spaces are not stored.
            MasterQuery->FieldByName(QStringLiteral("SailDate")).SetValue(date.trimmed());
            MasterQuery->Post();
        } catch (const EDatabaseError& e) {
            failure = e.shownAs(QStringLiteral("保存出错"));
        }
    }
    if (!failure.isEmpty()) {
        tms::ui::showMessage(failure);
        // On either failure the whole edit is discarded, not left open.
        MasterQuery->Cancel();
    }
    // The list shows what is stored: a header another copy of the program
    // changed meanwhile with its code texts, or no longer the order it
    // deleted.
    openMaster(currentOrder());
}

void TForm7::Button7Click() {
    // Does nothing unless an edit is pending.
    if (tms::hasPendingEdit(MasterQuery)) MasterQuery->Cancel();
}

// ---------------------------------------------------------------- commands

void TForm7::Button3Click() {
    if (!Form10) return;
    Form10->show();
    Form10->raise();
    Form10->activateWindow();
}

void TForm7::Button4Click() {
    // Deleting needs a current order and no pending edit.
    if (!tms::hasCurrentRecord(MasterQuery) || tms::hasPendingEdit(MasterQuery)) return;
    const QString order = currentOrder();
    if (tms::ui::confirm(QStringLiteral("确认信息"), QStringLiteral("确实要删除该定单吗?")))
        tms::ui::reportErrors([&] { tms::deleteOrder(*conn_, order); });
    // Either way both lists are read again, from the first order.
    openMaster();
}

void TForm7::Button2Click() {
    const QString order = currentOrder();
    // The picker never opens the drawing, even if this is reached with Button2 enabled.
    if (order.isEmpty() || picker_) return;
    if (!showPlanWindow(order)) {
        // An order another copy of the program deleted leaves the list.
        openMaster(order);
        return;
    }
    // "工作单" comes back when this window closes.
    if (Form8) Form8->SpeedButton1->setEnabled(false);
}

void TForm7::Button1Click() {
    const QString order = currentOrder();
    if (order.isEmpty() || !Form1 || tms::hasPendingEdit(MasterQuery)) return;
    // Read from the current row before the run starts.
    loadingType = MasterQuery->FieldByName(QStringLiteral("LoadingType")).AsInteger();

    // Closing this window or the main window waits for the run to end, and
    // the progress bar says so at once; the drawing is not opened then.
    tms::ui::TRunHold hold({this, Form4}, [this] {
        // repaint paints the new format at once instead of waiting for the event loop.
        PB->setFormat(tms::ui::kClosingAfterRun);
        PB->repaint();
    });
    // Switches for a recalculation run, reporting progress into PB.
    const tms::TEngineOptions sw = runSwitches(tms::TLaunchPath::recalculation, PB);
    tms::TOrderOutcome out;
    {
        tms::ui::WaitCursor wait;
        // Disabled for the run; openMaster below sets it again from the order's IsNeedCount.
        Button1->setEnabled(false);
        out = tms::recalculateOrder(*conn_, Form1->engine, order, sw);
        // The bar is cleared whatever the outcome, before the wait cursor goes.
        PB->setValue(0);
        PB->resetFormat();
    }
    // Closing is no longer held before the list is reloaded and any message is shown.
    hold.release();
    // The list shows the new state at once, with the order still current.
    openMaster(order);
    // Refused shows a plain message and failed an error, and both return without the drawing; only
    // stored goes on.
    switch (out.kind) {
    case tms::TOrderOutcome::Kind::refused: tms::ui::showMessage(out.message); return;
    case tms::TOrderOutcome::Kind::failed: tms::ui::showError(out.message); return;
    case tms::TOrderOutcome::Kind::stored: break;
    }
    // A close asked for during the run skips the drawing and the final message.
    if (hold.closing()) return;
    showPlanWindow(order);
    if (!out.message.isEmpty()) tms::ui::showMessage(out.message);
}
