/*
 * Holds the catalogue helpers: searching and re-reading a TADOQuery list, colouring goods grid
 * cells from their colour text, filtering keys for numeric edits, and the add, modify, delete and
 * save flows of the catalogue windows. fastfind, reopenQuery and sortByTitle do nothing while
 * hasPendingEdit reports an unposted record. Deletes and saves go through writeChecked, which runs
 * the look-ups inside the write's callback and shows any refusal only after the write has
 * returned. TRecordKeys and TNumericText hold the record panel's keys, and TDataSource counts the
 * windows showing one list so that the query closes only when the last of them releases it.
 */
#include "data/Catalogue.h"

#include <QColor>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyledItemDelegate>
#include <QWidget>

#include "data/OrderStore.h"
#include "platform/Codes.h"
#include "platform/DbWidgets.h"
#include "platform/WindowKit.h"

namespace tms {

namespace {

// Table and column names go into the text as they are, so only plain names
// are taken.
void requireName(const QString& name) {
    // The pattern is static, so it is compiled once. A name such as "Goods1" passes, while
    // "1Goods", "a.b" or an empty name is thrown as EDatabaseError before any SQL text is built.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!re.match(name).hasMatch()) throw EDatabaseError(QStringLiteral("'%1' 不是有效的名称").arg(name));
}

// Keeps a coloured cell in its colour when its row is the selected one.
class ColourCellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Only a cell with a background has State_Selected cleared, so its own colour shows on the
    // selected row. Every other cell keeps the normal selection highlight.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyleOptionViewItem o(option);
        const QVariant background = index.data(Qt::BackgroundRole);
        if (background.isValid()) {
            o.state &= ~QStyle::State_Selected;
            // The colour text stays readable on dark colours.
            o.palette.setColor(QPalette::Text, readableTextOn(background.value<QColor>()));
        }
        QStyledItemDelegate::paint(painter, o, index);
    }
};

}  // namespace

// A null query counts as holding no pending edit.
bool hasPendingEdit(const TADOQuery* query) {
    if (!query) return false;
    const TDataSetState s = query->State();
    return s == TDataSetState::dsEdit || s == TDataSetState::dsInsert;
}

// The table name is checked before Close, so a bad table name throws and leaves the query open on
// its old text. For Field "*", Value is ignored. For example, Field "GoodsName" with Value "box"
// gives "select * from HoldGoods where GoodsName like ?" bound to "%box%".
bool fastfind(TADOQuery* Query, const QString& Table, const QString& Field, const QString& Value) {
    if (hasPendingEdit(Query)) return false;
    requireName(Table);
    Query->Close();
    Query->SQLClear();
    if (Field == QLatin1String("*")) {
        Query->SQLAdd(QStringLiteral("select * from ") + Table);
    } else {
        requireName(Field);
        // The text is a pattern between two "%": "%" and "_" in it are
        // wildcards. It is bound, so a quote is only a character.
        Query->SQLAdd(QStringLiteral("select * from ") + Table + QStringLiteral(" where ") + Field +
                      QStringLiteral(" like ?"));
        Query->bind(1, likePattern(Value));
    }
    Query->Open();
    return true;
}

// Unlike fastfind, the text is taken as given, with no name check.
bool reopenQuery(TADOQuery* query, const QString& sql) {
    if (hasPendingEdit(query)) return false;
    query->Close();
    query->setSQL(sql);
    query->Open();
    return true;
}

// Closing first lets one scratch query serve any look-up, whatever state it was left in. If Open
// throws, the exception goes to the caller before the final Close.
bool anyRow(TADOQuery* scratch, const QString& sql, const QVariantList& params) {
    scratch->Close();
    scratch->setSQL(sql);
    scratch->setParams(params);
    scratch->Open();
    const bool any = !scratch->IsEmpty();
    scratch->Close();
    return any;
}

QColor colourOfText(const QString& text) {
    // Trimming first lets " 255,0,0 " stand for the same colour as "255,0,0". An empty result from
    // parseColorText gives an invalid QColor.
    const auto rgb = parseColorText(text.trimmed().toStdString());
    if (!rgb) return {};
    int r, g, b;
    TColor2RGB(RGB2TColor(rgb->r, rgb->g, rgb->b), r, g, b);
    return QColor(r, g, b);
}

// Integer division truncates. Blue (0,0,255) gives 114*255/1000 = 29, below 140, so the text is
// white. Yellow (255,255,0) gives 886*255/1000 = 225, so the text is black. Grey (128,128,128)
// gives 128, so the text is white.
QColor readableTextOn(const QColor& background) {
    // Integer weights in thousandths, so the threshold is exact.
    const int luma = (299 * background.red() + 587 * background.green() + 114 * background.blue()) / 1000;
    return luma < 140 ? QColor(Qt::white) : QColor(Qt::black);
}

void paintGoodsColours(TDBGrid* grid) {
    TDBGridModel* model = grid->gridModel();
    // The lambda reads the row's text on every call, so the colour follows the stored value. Any
    // other column, and any cell whose text is no colour, gets an empty QVariant, which leaves the
    // default background.
    model->cellBackground = [model](int row, const QString& field) -> QVariant {
        if (field.compare(QLatin1String("COLOR"), Qt::CaseInsensitive) != 0 || !model->query()) return {};
        const TADOQuery* q = model->query();
        const int c = q->fieldIndex(field);
        if (c < 0) return {};
        const QColor colour = colourOfText(TADOQuery::displayText(q->cell(row, c)));
        return colour.isValid() ? QVariant(colour) : QVariant();
    };
    // Delegates go only to the columns that are named COLOR when this runs. Each delegate is
    // parented to the grid, which deletes it.
    for (int i = 0; i < model->columns().size(); ++i)
        if (model->fieldAt(i).compare(QLatin1String("COLOR"), Qt::CaseInsensitive) == 0)
            grid->setItemDelegateForColumn(i, new ColourCellDelegate(grid));
}

// The checks run in order. Ctrl+V matches Paste and passes, although its text is a control
// character. Arrows and modifiers carry no text and pass. A letter such as "a" falls through to
// the last switch and is refused.
bool acceptsNumericKey(const QKeyEvent* key) {
    switch (key->key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Return:
    case Qt::Key_Enter: return true;
    default: break;
    }
    // The edit shortcuts type a control character; they are let through.
    for (QKeySequence::StandardKey k : {QKeySequence::SelectAll, QKeySequence::Copy, QKeySequence::Cut,
                                        QKeySequence::Paste, QKeySequence::Undo, QKeySequence::Redo})
        if (key->matches(k)) return true;
    const QString text = key->text();
    if (text.isEmpty()) return true;
    if (text.size() == 1 &&
        ((text[0] >= QLatin1Char('0') && text[0] <= QLatin1Char('9')) || text[0] == QLatin1Char('.')))
        return true;
    // Delete, Tab, Backtab and Escape are checked last because their text is a control character,
    // which the digit test above would refuse.
    switch (key->key()) {
    case Qt::Key_Delete:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Escape: return true;
    default: return false;
    }
}

// Only characters are checked, not the number's form: "" and "1.2.3" both pass.
bool isNumericText(const QString& text) {
    for (const QChar c : text)
        if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.'))) return false;
    return true;
}

void limitToFieldSize(std::initializer_list<QLineEdit*> edits) {
    for (QLineEdit* e : edits) e->setMaxLength(kTextFieldSize);
}

bool textsFit(TADOQuery* list, std::initializer_list<SizedField> fields) {
    for (const SizedField& f : fields) {
        // The stored value, not the edit: an edit shows at most its limit of
        // a longer value that came from elsewhere.
        const int c = list->fieldIndex(f.field);
        // A field missing from the query (index -1) is skipped. The loop stops at the first field
        // that is too long.
        if (c < 0 || list->Fields(c).AsString().size() <= kTextFieldSize) continue;
        ui::showMessage(QStringLiteral("%1不能超过%2个字符 请从新录入").arg(f.caption).arg(kTextFieldSize));
        f.edit->setFocus();
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- catalogue windows

TDataSource* catalogueList(TADOConnection* connection, QObject* owner, const char* queryName, const char* sourceName,
                           const QString& sql, const QString& table, const QString& key) {
    // The query and the data source are both parented to owner and named, and the query stores its
    // edits in table by the single key column.
    auto* query = ui::named(new TADOQuery(connection, owner), queryName);
    query->setSQL(sql);
    query->setUpdateTable(table, {key});
    return ui::named(new TDataSource(query, sql, owner), sourceName);
}

TDBEdit* boundEdit(QWidget* panel, const char* name, TADOQuery* list, const char* field) {
    auto* e = ui::named(new TDBEdit(panel), name);
    e->bindField(list, QString::fromLatin1(field));
    return e;
}

void placeField(QGridLayout* grid, int row, int group, const QString& caption, QWidget* control, bool required) {
    ui::captionedField(grid, row, group * 3, caption, control);
    if (!required) return;
    auto* star = new QLabel(QStringLiteral("*"), grid->parentWidget());
    star->setStyleSheet(QStringLiteral("color: red"));
    // The star takes the third column of the group; for example, group 1 puts it at column 5.
    grid->addWidget(star, row, group * 3 + 2);
}

TDBNavigator* commandNavigator(QWidget* form, QHBoxLayout* commands, const char* name, TADOQuery* list) {
    auto* navigator = ui::named(new TDBNavigator(form), name);
    navigator->setQuery(list);
    commands->addWidget(navigator);
    // The stretch goes after the navigator, so the buttons that commandButton adds later line up
    // at the right.
    commands->addStretch(1);
    return navigator;
}

QPushButton* commandButton(QWidget* form, QHBoxLayout* commands, const char* name, const char* text) {
    QPushButton* b = ui::button(form, name, QString::fromUtf8(text));
    // With autoDefault off, the button does not become the default button that Enter would press
    // in a dialog.
    b->setAutoDefault(false);
    commands->addWidget(b);
    return b;
}

bool followEditState(const TADOQuery* list, const QList<QWidget*>& browseCommands, const QList<QWidget*>& editCommands,
                     const QList<QWidget*>& recordControls, QWidget* grid, QWidget* navigator) {
    // The order matters where a control that has the focus is disabled: the
    // focus moves on to the next control enabled at that moment.
    const bool editing = hasPendingEdit(list);
    for (QWidget* w : browseCommands) w->setEnabled(!editing);
    for (QWidget* w : editCommands) w->setEnabled(editing);
    for (QWidget* w : recordControls) w->setEnabled(editing);
    // The grid and the navigator are disabled last, after the edit commands have been enabled, so
    // the focus they give up can move to an enabled control.
    grid->setEnabled(!editing);
    navigator->setEnabled(!editing);
    return editing;
}

void listAll(TADOQuery* list, const QString& table) {
    // While an edit is pending, fastfind returns false and nothing happens; thrown errors go to
    // reportErrors.
    ui::reportErrors([&] { fastfind(list, table, QStringLiteral("*"), QString()); });
}

void searchOnEnter(TADOQuery* list, const QString& table, const QString& field, const QString& text, int key) {
    // Enter with a blank text leaves the current list as it is.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !text.trimmed().isEmpty())
        ui::reportErrors([&] { fastfind(list, table, field, text); });
}

void sortByTitle(TADOQuery* list, const QString& select, const QString& fieldName, bool& descending) {
    if (fieldName.isEmpty() || hasPendingEdit(list)) return;
    // The flag flips before the text is built. Starting from false, the first click gives "...
    // order by GoodsNo  desc", and the second click gives ascending order.
    descending = !descending;
    QString sql = select + QStringLiteral(" order by ") + fieldName;
    if (descending) sql += QStringLiteral("  desc");
    ui::reportErrors([&] { reopenQuery(list, sql); });
}

bool hasCurrentRecord(const TADOQuery* list) { return list->Active() && !list->IsEmpty(); }

namespace {

// Runs `write` with the look-ups `checks` under its hold. A refusal is
// shown once the hold is gone, so no message box keeps the file from other
// copies of the program. An error of the look-ups shows in the error box,
// one of the write as `writeError` tells.
void writeChecked(const TRecordChecks& checks, const std::function<bool(const std::function<bool()>&)>& write,
                  const std::function<void(const EDatabaseError&)>& writeError) {
    std::optional<TRefusal> refused;
    ui::reportErrors([&] {
        // inChecks tells apart an EDatabaseError from the look-ups, which is rethrown to
        // reportErrors' error box, from one thrown by the write itself, which goes to writeError.
        bool inChecks = false;
        try {
            write([&] {
                inChecks = true;
                refused = checks();
                inChecks = false;
                // Answering false tells the write not to go on. refused is kept and shown after
                // reportErrors returns, once the hold is gone.
                return !refused;
            });
        } catch (const EDatabaseError& e) {
            if (inChecks) throw;
            writeError(e);
        }
    });
    // The refusal is shown here, after reportErrors has returned and the hold is gone.
    if (refused) {
        ui::showMessage(refused->text);
        if (refused->focus) refused->focus->setFocus();
    }
}

}  // namespace

void deleteUnlessUsed(TADOQuery* list, TADOQuery* scratch, const QString& question, const QString& keyField,
                      std::initializer_list<TRecordUse> uses) {
    // Without a current record, or when the user cancels, nothing is read or deleted.
    if (!hasCurrentRecord(list)) return;
    if (!ui::confirm(QStringLiteral("确认信息"), question)) return;
    // The stored key: that is what other tables name the record by.
    QString key;
    // A failure to read the key is shown by reportErrors and ends the delete.
    if (!ui::reportErrors([&] { key = list->FieldByName(keyField).AsString(); })) return;
    writeChecked(
        [&]() -> std::optional<TRefusal> {
            for (const TRecordUse& use : uses)
                if (anyRow(scratch, use.usedSql, {key})) return TRefusal{use.refusal};
            return std::nullopt;
        },
        [&](const std::function<bool()>& checks) { return list->Delete(checks); },
        [](const EDatabaseError& e) { ui::showError(e.message()); });
}

bool entriesComplete(std::initializer_list<const QLineEdit*> required) {
    for (const QLineEdit* e : required) {
        // A text of only blanks counts as empty.
        if (e->text().trimmed().isEmpty()) {
            ui::showMessage(QStringLiteral("请录入完整信息"));
            return false;
        }
    }
    return true;
}

std::optional<TRefusal> measuresChanged(TADOQuery* scratch, const QString& usedSql, const QString& number,
                                        std::initializer_list<const QLineEdit*> measures,
                                        std::initializer_list<QString> before, const QString& refusal) {
    Q_ASSERT(measures.size() == before.size());
    // The measures are compared only when the record is used. An unused record may change freely,
    // and "10 " still equals "10".
    if (!anyRow(scratch, usedSql, {number})) return std::nullopt;
    auto old = before.begin();
    // The loop also stops at the end of the shorter list, so mismatched sizes in a release build
    // compare only the common part.
    for (auto e = measures.begin(); e != measures.end() && old != before.end(); ++e, ++old)
        if ((*e)->text().trimmed() != old->trimmed()) return TRefusal{refusal};
    return std::nullopt;
}

std::optional<TRefusal> numberTaken(TADOQuery* scratch, const QString& takenSql, TDBEdit* numberEdit) {
    // The edit's text is bound as it stands, untrimmed.
    if (!anyRow(scratch, takenSql, {numberEdit->text()})) return std::nullopt;
    return TRefusal{QStringLiteral("该编号已存在 请从新输入"), numberEdit};
}

void postChecked(TADOQuery* list, const TRecordChecks& checks) {
    writeChecked(
        checks, [&](const std::function<bool()>& inHold) { return list->Post(inHold); },
        [](const EDatabaseError& e) { ui::showMessage(e.shownAs(QStringLiteral("保存出错 请检查录入数据!"))); });
}

void leaveList(TDataSource* source, const QObject* user, std::initializer_list<QLineEdit*> searchBoxes) {
    TADOQuery* list = source->DataSet();
    // The pending record is dropped before release, which may close the query and give it back its
    // default text.
    if (hasPendingEdit(list)) list->Cancel();
    source->release(user);
    for (QLineEdit* box : searchBoxes) box->clear();
}

}  // namespace tms

TRecordKeys::TRecordKeys(const QList<QWidget*>& chain, const QList<QWidget*>& numeric, QObject* parent)
    : QObject(parent), chain_(chain), numeric_(numeric) {
    // Enter handling needs the filter on every chain member. Numeric widgets outside the chain get
    // the filter too, for the key check.
    for (QWidget* w : chain_) w->installEventFilter(this);
    for (QWidget* w : numeric_) {
        if (!chain_.contains(w)) w->installEventFilter(this);
        // Only QLineEdit widgets get a validator, and it is parented to the edit. Other numeric
        // widgets are held by the key filter alone.
        if (auto* e = qobject_cast<QLineEdit*>(w)) e->setValidator(new TNumericText(e));
    }
}

bool TRecordKeys::eventFilter(QObject* watched, QEvent* event) {
    // Returning true consumes the key. Returning false lets the widget handle it.
    if (event->type() != QEvent::KeyPress) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    auto* w = static_cast<QWidget*>(watched);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        const int at = static_cast<int>(chain_.indexOf(w));
        if (at < 0) return false;
        // On the last chain member, Enter is still consumed but the focus stays where it is.
        if (at + 1 < chain_.size()) chain_[at + 1]->setFocus(Qt::TabFocusReason);
        return true;
    }
    // Enter never reaches this line. A numeric widget outside the chain therefore receives Enter,
    // because indexOf gave -1 above.
    return numeric_.contains(w) && !tms::acceptsNumericKey(key);
}

QValidator::State TNumericText::validate(QString& input, int&) const {
    // pos is ignored, and the whole text is judged. Invalid makes the edit refuse the change.
    return tms::isNumericText(input) ? Acceptable : Invalid;
}

TDataSource::TDataSource(TADOQuery* dataSet, const QString& defaultSql, QObject* parent)
    : QObject(parent), q_(dataSet), default_(defaultSql) {}

void TDataSource::acquire(const QObject* user) {
    // q_ is a QPointer, so a deleted query is skipped. A user already listed is not added again.
    if (q_ && !q_->Active()) q_->Open();
    if (!users_.contains(user)) users_.append(user);
}

void TDataSource::release(const QObject* user) {
    // removeAll also accepts a user that never acquired. Once no user is left, the query closes
    // and gets back default_, so a search or sort in force is dropped.
    users_.removeAll(user);
    if (!users_.isEmpty() || !q_) return;
    q_->Close();
    q_->setSQL(default_);
}
