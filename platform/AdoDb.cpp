/*
 * Gives ADO-style connection and dataset objects over a keyed SQLite database. TADOConnection
 * reads the file and password from a connection string, opens and checks the file, upgrades an
 * older schema and runs transactions; TNestedTransaction turns an inner transaction into a
 * savepoint. TPreparedStatement steps one statement row by row. TADOQuery reads a whole result
 * into memory and moves a cursor over it; once setUpdateTable names a table and its key columns,
 * it writes appended, edited and deleted rows back inside a nested transaction. dbError turns each
 * library failure into an EDatabaseError, with a Chinese message and a fault kind.
 */
#include "platform/AdoDb.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <climits>
#include <cmath>
#include <optional>
#include <sqlite3.h>

#include "platform/Codes.h"
#include "platform/DbSchema.h"

namespace {

QString lastError(sqlite3* db) { return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("no database"); }

QString nativeFile(sqlite3* db) {
    const char* f = db ? sqlite3_db_filename(db, "main") : nullptr;
    // Empty when there is no connection or the library reports no file name for "main".
    return f ? QDir::toNativeSeparators(QDir::cleanPath(QString::fromUtf8(f))) : QString();
}

// The file no longer holds this program's tables: it was emptied, or
// another file stands in its place. Asked on the same connection after a
// failure; a question that fails too answers yes, unless another program
// only holds the file.
bool schemaGone(sqlite3* db) {
    sqlite3_stmt* s = nullptr;
    // Starts as yes, so a question that cannot even be prepared counts as the tables being gone.
    bool gone = true;
    if (sqlite3_prepare_v2(db, "select count(*) from sqlite_master", -1, &s, nullptr) == SQLITE_OK) {
        const int rc = sqlite3_step(s);
        // A count of zero means sqlite_master lists no table, index or view at all.
        if (rc == SQLITE_ROW)
            gone = sqlite3_column_int(s, 0) == 0;
        else if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
            gone = false;
    }
    sqlite3_finalize(s);
    return gone;
}

// The file the connection has open is no longer the one at its path: it was
// renamed or deleted, or another file was renamed over it. The connection
// would go on reading the old file and refuse every write.
bool fileMoved(sqlite3* db) {
    int moved = 0;
    // A file-control call that fails counts as "not moved".
    return db && sqlite3_file_control(db, "main", SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK && moved != 0;
}

EDatabaseError damagedFile(sqlite3* db) {
    return EDatabaseError(QStringLiteral("数据库文件“%1”无法读取：它已损坏、被替换或移走，或者不是本程序的数据库。"
                                         "本次修改没有保存，请检查该文件后重新启动本程序。")
                              .arg(nativeFile(db)),
                          TDbFault::damaged);
}

// The error of the library's failure `code` on `db`, in Chinese. The faults
// a user meets (a file or folder without write permission, another program
// writing, a full disk, a taken number, a file gone bad under the program)
// get a message of their own, any other one a message with the code.
EDatabaseError errorOf(sqlite3* db, int code) {
    const QString file = nativeFile(db);
    // The mask turns an extended code into its primary code. For example, SQLITE_IOERR_SHORT_READ
    // switches to the SQLITE_IOERR case, which then compares the full code.
    switch (code & 0xff) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT: return damagedFile(db);
    case SQLITE_ERROR:
        // A file emptied under the connection reads as a new database
        // without tables: every statement then misses its table.
        if (schemaGone(db)) return damagedFile(db);
        break;
    case SQLITE_READONLY:
        // A read-only answer caused by the file having moved is reported as a replaced file, not
        // as a missing permission.
        if (code == SQLITE_READONLY_DBMOVED) return damagedFile(db);
        return EDatabaseError(QStringLiteral("数据库文件“%1”是只读的，不能写入，本次修改没有保存。").arg(file),
                              TDbFault::readOnly);
    case SQLITE_CANTOPEN:
        return EDatabaseError(QStringLiteral("数据库文件“%1”所在的文件夹不能写入，本次修改没有保存。").arg(file),
                              TDbFault::noFolder);
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return EDatabaseError(QStringLiteral("另一个程序正在写入数据库，本次修改没有保存，请稍后再试。"),
                              TDbFault::busy);
    case SQLITE_FULL: return EDatabaseError(QStringLiteral("磁盘已满，本次修改没有保存。"), TDbFault::full);
    case SQLITE_IOERR:
        // A short read means the file ended before the library expected, so it is reported as
        // damaged.
        if (code == SQLITE_IOERR_SHORT_READ) return damagedFile(db);
        return EDatabaseError(QStringLiteral("读写数据库文件“%1”时出错，本次修改没有保存。").arg(file), TDbFault::io);
    case SQLITE_CONSTRAINT:
        // Only uniqueness and primary-key failures get the "number already taken" message; other
        // constraint failures fall through to the generic message with the code.
        if (code == SQLITE_CONSTRAINT_UNIQUE || code == SQLITE_CONSTRAINT_PRIMARYKEY)
            return EDatabaseError(QStringLiteral("该编号已存在，本次修改没有保存。"), TDbFault::taken);
        break;
    default: break;
    }
    // Built without a fault kind; dbError then compares its fault with TDbFault::other to decide
    // whether to log.
    return EDatabaseError(QStringLiteral("数据库操作出错（错误代码 %1），本次修改没有保存。").arg(code));
}

// The error of the library's last failure on `db`. Where the message does
// not tell what the library said, its English text goes to the debug
// output, for whoever looks into the fault.
EDatabaseError dbError(sqlite3* db) {
    if (!db) return EDatabaseError(QStringLiteral("no database"));
    const int code = sqlite3_extended_errcode(db);
    const QString text = lastError(db);  // before the questions errorOf may ask
    EDatabaseError e = errorOf(db, code);
    if (e.fault() == TDbFault::other || e.fault() == TDbFault::damaged)
        qWarning("database error %d on %s: %s", code, qUtf8Printable(nativeFile(db)), qUtf8Printable(text));
    return e;
}

// Prepares `sql` on `db`; throws the EDatabaseError of dbError. A file
// replaced under the connection is refused here, before a read goes on in
// the old file.
sqlite3_stmt* prepare(sqlite3* db, const QString& sql) {
    if (fileMoved(db)) throw damagedFile(db);
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt* s = nullptr;
    // The byte length is passed, so the library does not have to look for a terminator. The error
    // is read before finalize, and finalize accepts the null pointer left by a failed prepare.
    if (sqlite3_prepare_v2(db, text.constData(), static_cast<int>(text.size()), &s, nullptr) != SQLITE_OK) {
        const EDatabaseError e = dbError(db);
        sqlite3_finalize(s);
        throw e;
    }
    return s;
}

// A prepared statement that is always released.
class Stmt {
public:
    // prepare throws on failure, so a Stmt is either built holding a statement or never built at
    // all; the destructor finalizes that statement on every path.
    Stmt(sqlite3* db, const QString& sql) : s_(prepare(db, sql)) {}
    ~Stmt() { sqlite3_finalize(s_); }
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;
    sqlite3_stmt* get() const { return s_; }

private:
    sqlite3_stmt* s_ = nullptr;
};

// Positions are 1-based. An invalid or null QVariant binds SQL NULL.
void bindValue(sqlite3_stmt* s, int pos, const QVariant& v) {
    int rc;
    if (!v.isValid() || v.isNull()) {
        rc = sqlite3_bind_null(s, pos);
    } else {
        switch (v.typeId()) {
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::Short:
        case QMetaType::UShort: rc = sqlite3_bind_int64(s, pos, v.toLongLong()); break;
        case QMetaType::ULongLong:
        // Unsigned values are stored through the signed 64-bit binding.
        case QMetaType::ULong: rc = sqlite3_bind_int64(s, pos, static_cast<sqlite3_int64>(v.toULongLong())); break;
        case QMetaType::Double:
        case QMetaType::Float: rc = sqlite3_bind_double(s, pos, v.toDouble()); break;
        case QMetaType::QByteArray: {
            const QByteArray b = v.toByteArray();
            // SQLITE_TRANSIENT makes the library copy the bytes, because b goes away at the end of
            // this block.
            rc = sqlite3_bind_blob(s, pos, b.constData(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
            break;
        }
        // Every other type, QString included, is bound as the UTF-8 of its toString text.
        default: {
            const QByteArray t = v.toString().toUtf8();
            rc = sqlite3_bind_text(s, pos, t.constData(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
            break;
        }
        }
    }
    // sqlite3_db_handle gets the connection back from the statement, so its last error can be
    // read.
    if (rc != SQLITE_OK) throw dbError(sqlite3_db_handle(s));
}

QVariant columnValue(sqlite3_stmt* s, int i) {
    // Integers come back as qlonglong and NULL as an invalid QVariant, which are the forms
    // sameValue, AsInteger and coerceForColumn expect.
    switch (sqlite3_column_type(s, i)) {
    case SQLITE_INTEGER: return QVariant(static_cast<qlonglong>(sqlite3_column_int64(s, i)));
    case SQLITE_FLOAT: return QVariant(sqlite3_column_double(s, i));
    case SQLITE_TEXT:
        return QVariant(
            QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, i)), sqlite3_column_bytes(s, i)));
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char*>(sqlite3_column_blob(s, i)), sqlite3_column_bytes(s, i)));
    default: return QVariant();
    }
}

// The same value as a cell holds it: NULL equals only NULL, numbers compare
// by value whatever their type, anything else by its type and value.
bool sameValue(const QVariant& a, const QVariant& b) {
    const bool aNull = !a.isValid() || a.isNull(), bNull = !b.isValid() || b.isNull();
    if (aNull || bNull) return aNull == bNull;
    auto numeric = [](const QVariant& v) {
        switch (v.typeId()) {
        case QMetaType::LongLong:
        case QMetaType::Int:
        case QMetaType::Double: return true;
        default: return false;
        }
    };
    // For example, qlonglong 3 and double 3.0 are the same value, while QString "3" and qlonglong
    // 3 are not.
    if (a.typeId() != b.typeId()) return numeric(a) && numeric(b) && a.toDouble() == b.toDouble();
    return a == b;
}

EDatabaseError noSuchField(const QString& name) {
    return EDatabaseError(QStringLiteral("Field '%1' not found").arg(name));
}

// The refusal of an edit or delete whose key finds more than one row.
EDatabaseError severalRows(const QStringList& keys, const QString& table) {
    return EDatabaseError(QStringLiteral("表 %1 中有多条记录的 %2 相同，不能确定要修改的是哪一条，本次修改没有保存。")
                              .arg(table, keys.join(QLatin1Char(','))));
}

void stepDone(sqlite3* db, sqlite3_stmt* s) {
    int rc;
    // Steps through and discards any rows, so the statement runs to completion; any end other than
    // SQLITE_DONE throws.
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {}
    if (rc != SQLITE_DONE) throw dbError(db);
}

}  // namespace

// ---------------------------------------------------------------- connection

std::map<QString, QString> parseConnectionString(const QString& text) {
    // Splits "key=value;..." text into a map whose keys are trimmed and lower-cased. A later
    // duplicate key replaces an earlier one, and an empty key is dropped. For example, 'Data
    // Source=a.db;Password="p""q"' gives "data source" → "a.db" and "password" → 'p"q'.
    std::map<QString, QString> out;
    int i = 0;
    const int n = static_cast<int>(text.size());
    while (i < n) {
        int eq = text.indexOf('=', i);
        // When no further '=' follows, parsing stops and the rest of the text is ignored.
        if (eq < 0) break;
        QString key = text.mid(i, eq - i).trimmed().toLower();
        int j = eq + 1;
        QString value;
        // A quoted value is kept exactly, spaces included. Any text between the closing quote and
        // the next ';' is skipped, and a quote that is never closed takes the rest of the text.
        if (j < n && text[j] == '"') {
            // Quoted value; "" inside stands for one quote.
            ++j;
            while (j < n) {
                if (text[j] == '"') {
                    if (j + 1 < n && text[j + 1] == '"') {
                        value += '"';
                        j += 2;
                        continue;
                    }
                    ++j;
                    break;
                }
                value += text[j++];
            }
            int semi = text.indexOf(';', j);
            i = semi < 0 ? n : semi + 1;
        } else {
            int semi = text.indexOf(';', j);
            if (semi < 0) semi = n;
            // An unquoted value runs to the next ';' or the end, and is trimmed.
            value = text.mid(j, semi - j).trimmed();
            i = semi + 1;
        }
        if (!key.isEmpty()) out[key] = value;
    }
    return out;
}

TADOConnection::~TADOConnection() { Close(); }

QString TADOConnection::dataSourceFile() const {
    auto kv = parseConnectionString(ConnectionString);
    // The map is a local copy, so a missing key simply gives an empty path. Backslashes become
    // '/', which Qt's file classes accept on every platform.
    QString path = kv[QStringLiteral("data source")];
    path.replace('\\', '/');
    return path;
}

QString TADOConnection::password() const {
    auto kv = parseConnectionString(ConnectionString);
    // Empty when the connection string has no password key.
    return kv[QStringLiteral("jet oledb:database password")];
}

QString TADOConnection::writeProblem() const {
    // Returns an empty string when there is no connection or writing looks possible; otherwise a
    // message for the user. The file is tested first, then its folder.
    if (!db_) return QString();
    const QString file = nativeFile(db_);
    // sqlite3_db_readonly gives 1 for read-only, 0 for read-write and -1 for an unknown database
    // name, so only 1 counts here.
    if (sqlite3_db_readonly(db_, "main") == 1)
        return QStringLiteral(
                   "数据库文件“%1”是只读的，不能写入，所做的修改都不能保存。\n"
                   "请给这个文件写入权限，然后重新启动本程序。")
            .arg(file);
    // A write keeps its rollback journal beside the file: try a file there.
    const QString folder =
        QFileInfo(QDir::cleanPath(QString::fromUtf8(sqlite3_db_filename(db_, "main")))).absolutePath();
    // QTemporaryFile replaces the XXXXXX with unique characters and deletes the file when probe is
    // destroyed, so the test leaves nothing behind.
    QTemporaryFile probe(folder + QStringLiteral("/.tmsdb-write-XXXXXX"));
    if (!probe.open())
        return QStringLiteral(
                   "数据库文件“%1”所在的文件夹“%2”不能写入，所做的修改都不能保存。\n"
                   "请给这个文件夹写入权限，然后重新启动本程序。")
            .arg(file, QDir::toNativeSeparators(folder));
    return QString();
}

void TADOConnection::Open(const QString& connectionString) {
    ConnectionString = connectionString;
    Open();
}

void TADOConnection::Open() {
    // Any earlier connection is closed first, so every check below that throws leaves the object
    // closed.
    Close();
    const QString path = dataSourceFile();
    if (path.isEmpty()) throw EDatabaseError(QStringLiteral("no data source given"));
    // The program's database is always keyed; an empty key is a fault of the
    // caller, and the library would only answer it with "not an error".
    if (password().isEmpty()) throw EDatabaseError(QStringLiteral("no database password given"));
    QFileInfo fi(path);
    if (!fi.exists() || !fi.isFile()) throw EDatabaseError(QStringLiteral("database file not found: ") + path);
    // A zero-byte file would open as a database with no tables, so it is refused here with its own
    // message.
    if (fi.size() == 0) throw EDatabaseError(QStringLiteral("database file is empty: ") + path);
    // create is false, so openFile also checks the key, that tables exist, and the schema version.
    const int version = openFile(path, password(), false);
    // An older file is brought up to date before anything reads it.
    try {
        if (version < tms::kSchemaVersion) tms::upgradeDatabase(*this, version);
    } catch (...) {
        // An upgrade that fails closes the connection, so the object is never left open on an
        // outdated schema.
        Close();
        throw;
    }
}

void TADOConnection::OpenNew(const QString& file, const QString& password) {
    Close();
    // The connection string is rebuilt, so dataSourceFile and password() describe the new file.
    // The version openFile returns is not needed for a file it creates.
    ConnectionString = makeConnectionString(file, password);
    openFile(file, password, true);
}

int TADOConnection::openFile(const QString& path, const QString& password, bool create) {
    // Returns the file's user_version for an existing file, or kSchemaVersion for a new one.
    sqlite3* db = nullptr;
    long long version = tms::kSchemaVersion;
    const QByteArray file = path.toUtf8();
    // FULLMUTEX serializes calls on this connection across threads. CREATE is only added for
    // OpenNew.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX | (create ? SQLITE_OPEN_CREATE : 0);
    int rc = sqlite3_open_v2(file.constData(), &db, flags, nullptr);
    // sqlite3_open_v2 can hand back a connection even when it fails, so its message is read and
    // then the connection is closed.
    if (rc != SQLITE_OK) {
        QString msg = lastError(db);
        sqlite3_close(db);
        throw EDatabaseError(msg);
    }
    const QByteArray key = password.toUtf8();
    try {
        // A new file with an empty password stays plain (unkeyed).
        if ((!create || !key.isEmpty()) && sqlite3_key(db, key.constData(), static_cast<int>(key.size())) != SQLITE_OK)
            throw dbError(db);
        // A locked file is retried for up to 2000 ms before the library answers SQLITE_BUSY.
        sqlite3_busy_timeout(db, 2000);
        if (!create) {
            // A wrong key or a file that is no database only shows at the first read.
            Stmt s(db, QStringLiteral("SELECT count(*) FROM sqlite_master"));
            if (sqlite3_step(s.get()) != SQLITE_ROW) throw dbError(db);
            if (sqlite3_column_int(s.get(), 0) == 0) throw EDatabaseError(QStringLiteral("database holds no tables"));
            Stmt v(db, QStringLiteral("PRAGMA user_version"));
            if (sqlite3_step(v.get()) != SQLITE_ROW) throw dbError(db);
            version = sqlite3_column_int64(v.get(), 0);
            // For example, a file at kSchemaVersion + 1, or one with a negative version, is
            // refused with EDatabaseVersionError.
            if (version > tms::kSchemaVersion || version < 0)
                throw EDatabaseVersionError(
                    QStringLiteral("数据库文件的版本（%1）比本程序所能读取的版本（%2）新，本程序不能打开它，"
                                   "请使用新版本的程序。")
                        .arg(version)
                        .arg(tms::kSchemaVersion));
        }
    } catch (...) {
        // The half-opened connection is closed before the exception goes on, so it never leaks.
        sqlite3_close(db);
        throw;
    }
    // db_ is set only after every check has passed.
    db_ = db;
    inTransaction_ = false;
    return static_cast<int>(version);
}

void TADOConnection::Close() {
    if (!db_) return;
    // An open transaction is rolled back, and its error ignored, before closing. sqlite3_close_v2
    // finishes the close once any statement still prepared on the connection is finalized.
    if (inTransaction_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    inTransaction_ = false;
    sqlite3_close_v2(db_);
    db_ = nullptr;
}

void TADOConnection::BeginTrans() {
    if (!db_) throw EDatabaseError(QStringLiteral("connection is closed"));
    if (inTransaction_) throw EDatabaseError(QStringLiteral("a transaction is already under way"));
    // IMMEDIATE takes the write lock at once, so another writer makes BEGIN fail after the busy
    // timeout, instead of a later write.
    execPlain("BEGIN IMMEDIATE");
    inTransaction_ = true;
}

void TADOConnection::CommitTrans() {
    if (!inTransaction_) throw EDatabaseError(QStringLiteral("no transaction under way"));
    // The flag is cleared only after COMMIT succeeds; a failed commit leaves the transaction open,
    // so it can still be rolled back.
    execPlain("COMMIT");
    inTransaction_ = false;
}

void TADOConnection::RollbackTrans() {
    // Does nothing when no transaction is under way; the error of ROLLBACK is ignored.
    if (!inTransaction_) return;
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    inTransaction_ = false;
}

int TADOConnection::Execute(const QString& sql, const QVariantList& params) {
    // Returns the number of rows the statement changed, as run reports it.
    return TPreparedStatement(*this, sql).run(params);
}

void TADOConnection::ExecuteScript(const QString& sql) {
    if (!db_) throw EDatabaseError(QStringLiteral("connection is closed"));
    const QByteArray text = sql.toUtf8();
    char* err = nullptr;
    // sqlite3_exec runs each semicolon-separated statement in turn and stops at the first error.
    // Its message text is freed, and the error is rebuilt from the connection instead.
    if (sqlite3_exec(db_, text.constData(), nullptr, nullptr, &err) != SQLITE_OK) {
        sqlite3_free(err);
        throw dbError(db_);
    }
}

void TADOConnection::execPlain(const char* sql) {
    if (!db_) throw EDatabaseError(QStringLiteral("connection is closed"));
    if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) throw dbError(db_);
}

QString notAFloatText(const QString& text) { return QStringLiteral("'%1' 不是有效的浮点数").arg(text); }

QString notAnIntegerText(const QString& text) { return QStringLiteral("'%1' 不是有效的整数").arg(text); }

QString staleRecordText() { return QStringLiteral("该记录已被另一个程序修改或删除，本次修改没有保存。"); }

QString notAFieldValueText(const QString& text, const QString& field) {
    return QStringLiteral("'%1' 不是字段 '%2' 的有效值").arg(text, field);
}

QString makeConnectionString(const QString& file, const QString& password) {
    // Doubling quotes lets parseConnectionString read the password back exactly: p"q is written as
    // "p""q". Of these keys, dataSourceFile and password read back only the data source and the
    // database password.
    QString quoted = password;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;User ID=Admin;Data Source=") + file +
           QStringLiteral(
               ";Mode=Share Deny None;Extended Properties=\"\";Jet OLEDB:System database=\"\";"
               "Jet OLEDB:Registry Path=\"\";Jet OLEDB:Database Password=\"") +
           quoted + QStringLiteral("\";Jet OLEDB:Engine Type=5;Jet OLEDB:Database Locking Mode=1");
}

// ---------------------------------------------------------------- nested transaction

TNestedTransaction::TNestedTransaction(TADOConnection& c, const char* name) : c_(c) {
    // With no transaction under way this starts the outer one; inside one it opens a savepoint
    // under the given name. So a Post inside a caller's transaction can undo only its own work.
    if (!c_.handle()) throw EDatabaseError(QStringLiteral("connection is closed"));
    if (c_.InTransaction()) {
        savepoint_ = name;
        c_.execPlain(("SAVEPOINT " + savepoint_).c_str());
    } else {
        c_.BeginTrans();
    }
}

TNestedTransaction::~TNestedTransaction() {
    // A commit that was never reached, for example after a throw, undoes the work.
    if (done_) return;
    if (savepoint_.empty()) {
        c_.RollbackTrans();
    } else if (sqlite3* db = c_.handle()) {
        sqlite3_exec(db, ("ROLLBACK TO " + savepoint_).c_str(), nullptr, nullptr, nullptr);
        sqlite3_exec(db, ("RELEASE " + savepoint_).c_str(), nullptr, nullptr, nullptr);
    }
}

void TNestedTransaction::Commit() {
    // Releasing a savepoint folds its work into the outer transaction; it is stored for good only
    // when that outer transaction commits.
    if (savepoint_.empty())
        c_.CommitTrans();
    else
        c_.execPlain(("RELEASE " + savepoint_).c_str());
    // Set only after success, so a failed commit is still rolled back by the destructor.
    done_ = true;
}

// ---------------------------------------------------------------- prepared statement

TPreparedStatement::TPreparedStatement(TADOConnection& c, const QString& sql) : db_(c.handle()) {
    if (!db_) throw EDatabaseError(QStringLiteral("connection is closed"));
    // The statement is prepared at construction; a connection that is closed or has a moved file
    // throws before any binding.
    s_ = prepare(db_, sql);
}

TPreparedStatement::~TPreparedStatement() { sqlite3_finalize(s_); }

void TPreparedStatement::check(int rc) const {
    if (rc != SQLITE_OK) throw dbError(db_);
}

void TPreparedStatement::bindText(int position, std::string_view value) {
    // SQLITE_STATIC keeps the pointer, not a copy: the caller must keep the characters alive until
    // the statement has run or the position is bound again.
    check(sqlite3_bind_text(s_, position, value.data(), static_cast<int>(value.size()), SQLITE_STATIC));
}

void TPreparedStatement::bindText(int position, const QString& value) {
    const QByteArray t = value.toUtf8();
    // The UTF-8 copy is temporary, so SQLITE_TRANSIENT makes the library copy it.
    check(sqlite3_bind_text(s_, position, t.constData(), static_cast<int>(t.size()), SQLITE_TRANSIENT));
}

void TPreparedStatement::bindDouble(int position, double value) { check(sqlite3_bind_double(s_, position, value)); }
void TPreparedStatement::bindInt(int position, long long value) { check(sqlite3_bind_int64(s_, position, value)); }
void TPreparedStatement::bindNull(int position) { check(sqlite3_bind_null(s_, position)); }
void TPreparedStatement::bind(int position, const QVariant& value) { bindValue(s_, position, value); }

int TPreparedStatement::run() {
    int rc;
    // The reset comes before the error check, so the statement can run again even after a failure.
    // Bindings outlive the reset.
    while ((rc = sqlite3_step(s_)) == SQLITE_ROW) {}
    sqlite3_reset(s_);
    if (rc != SQLITE_DONE) throw dbError(db_);
    // sqlite3_changes counts the rows of the last completed insert, update or delete on the
    // connection.
    return sqlite3_changes(db_);
}

int TPreparedStatement::run(const QVariantList& values) {
    // Values are bound from position 1. Positions past the end of the list keep whatever they were
    // bound to before.
    for (int i = 0; i < values.size(); ++i) bindValue(s_, i + 1, values[i]);
    return run();
}

QString TPreparedStatement::firstText() {
    // The first column of the first row, or empty when there is no row or the cell is NULL. The
    // remaining rows are stepped through so that a later error still throws.
    QString first;
    int rc = sqlite3_step(s_);
    if (rc == SQLITE_ROW) {
        if (const unsigned char* t = sqlite3_column_text(s_, 0))
            first = QString::fromUtf8(reinterpret_cast<const char*>(t), sqlite3_column_bytes(s_, 0));
        while ((rc = sqlite3_step(s_)) == SQLITE_ROW) {}
    }
    sqlite3_reset(s_);
    if (rc != SQLITE_DONE) throw dbError(db_);
    return first;
}

bool TPreparedStatement::next() {
    // After true, the current row can be read with text, number, kind and column. At the end the
    // statement is reset, so the next call starts again from the first row.
    const int rc = sqlite3_step(s_);
    if (rc == SQLITE_ROW) return true;
    sqlite3_reset(s_);
    if (rc != SQLITE_DONE) throw dbError(db_);
    return false;
}

std::string TPreparedStatement::text(int column) const {
    switch (sqlite3_column_type(s_, column)) {
    case SQLITE_NULL: return std::string();
    case SQLITE_TEXT:
        return std::string(reinterpret_cast<const char*>(sqlite3_column_text(s_, column)),
                           static_cast<std::size_t>(sqlite3_column_bytes(s_, column)));
    // Numbers and blobs go through displayText: a double is written by numberText and an integer
    // in decimal.
    default: return TADOQuery::displayText(columnValue(s_, column)).toStdString();
    }
}

int TPreparedStatement::column(std::string_view name) const {
    const QString want = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
    // The first column whose name matches, ignoring case, wins; a missing name throws.
    for (int i = 0; i < sqlite3_column_count(s_); ++i)
        if (want.compare(QString::fromUtf8(sqlite3_column_name(s_, i)), Qt::CaseInsensitive) == 0) return i;
    throw noSuchField(want);
}

TPreparedStatement::TCellKind TPreparedStatement::kind(int column) const {
    switch (sqlite3_column_type(s_, column)) {
    case SQLITE_NULL: return TCellKind::null;
    case SQLITE_INTEGER:
    // Integers and floats both count as number.
    case SQLITE_FLOAT: return TCellKind::number;
    case SQLITE_TEXT: return TCellKind::text;
    default: return TCellKind::blob;
    }
}

double TPreparedStatement::number(int column) const {
    switch (sqlite3_column_type(s_, column)) {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT: return sqlite3_column_double(s_, column);
    default: return columnValue(s_, column).toDouble();
    }
}

TTransaction::~TTransaction() {
    // Rolls back unless Commit succeeded.
    if (!done_) c_.RollbackTrans();
}

void TTransaction::Commit() {
    c_.CommitTrans();
    done_ = true;
}

// ---------------------------------------------------------------- field

QString TField::FieldName() const { return q_->names_.value(index_); }
// Reads through the query, so during edit or insert it sees the pending buffer, not the stored
// row.
QVariant TField::Value() const { return q_->value(index_); }
bool TField::IsNull() const {
    QVariant v = Value();
    return !v.isValid() || v.isNull();
}

QString TField::AsString() const { return TADOQuery::displayText(Value()); }

int TField::AsInteger() const {
    QVariant v = Value();
    if (!v.isValid() || v.isNull()) return 0;
    // A number that does not fit 32 bits is refused as its text would be,
    // never wrapped or cut.
    auto notInteger = [&] { return EDatabaseError(notAnIntegerText(TADOQuery::displayText(v))); };
    switch (v.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::Bool: {
        // A bool becomes 0 or 1.
        const long long n = v.toLongLong();
        if (n < INT_MIN || n > INT_MAX) throw notInteger();
        return static_cast<int>(n);
    }
    case QMetaType::Double: {
        // Rounded to the nearest; the range test also refuses NaN.
        const double d = std::round(v.toDouble());
        if (!(d >= INT_MIN && d <= INT_MAX)) throw notInteger();
        return static_cast<int>(d);
    }
    default: {
        bool ok = false;
        QString s = v.toString().trimmed();
        // For example, " 42 " gives 42, while "4.2" and text beyond int range fail and throw.
        int r = s.toInt(&ok);
        if (!ok) throw EDatabaseError(notAnIntegerText(s));
        return r;
    }
    }
}

double TField::AsFloat() const {
    QVariant v = Value();
    if (!v.isValid() || v.isNull()) return 0.0;
    switch (v.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::Bool:
    case QMetaType::Double: return v.toDouble();
    default: {
        bool ok = false;
        QString s = v.toString().trimmed();
        double r = s.toDouble(&ok);
        if (!ok) throw EDatabaseError(notAFloatText(s));
        return r;
    }
    }
}

bool TField::AsBoolean() const {
    QVariant v = Value();
    if (!v.isValid() || v.isNull()) return false;
    if (v.typeId() == QMetaType::QString) {
        QString s = v.toString().trimmed().toLower();
        // Text is true only for "1" or "true", in any case and around spaces; "yes" is false.
        return s == "1" || s == "true";
    }
    // Any other type is true when its integer value is not zero.
    return v.toLongLong() != 0;
}

void TField::SetValue(const QVariant& v) const { q_->setValue(index_, v); }

// ---------------------------------------------------------------- query

TADOQuery::TADOQuery(QObject* parent) : QObject(parent) {}
TADOQuery::TADOQuery(TADOConnection* c, QObject* parent) : QObject(parent), conn_(c) {}
TADOQuery::~TADOQuery() = default;

QString TADOQuery::displayText(const QVariant& v) {
    // NULL gives an empty string, and a double is written by numberText. Locate compares this text
    // and AsString returns it.
    if (!v.isValid() || v.isNull()) return QString();
    if (v.typeId() == QMetaType::Double) return QString::fromStdString(tms::numberText(v.toDouble()));
    return v.toString();
}

void TADOQuery::SQLClear() {
    // Also drops every bound parameter, positional and named.
    sql_.clear();
    ClearParams();
}

void TADOQuery::SQLAdd(const QString& line) { sql_.append(line); }

void TADOQuery::setSQL(const QString& text) {
    SQLClear();
    sql_.append(text);
}

QString TADOQuery::SQLText() const { return sql_.join('\n'); }

void TADOQuery::ClearParams() {
    posParams_.clear();
    namedParams_.clear();
}

void TADOQuery::bind(int position, const QVariant& value) { posParams_[position] = value; }

void TADOQuery::bind(const QString& name, const QVariant& value) {
    // The stored name always starts with ':', as sqlite3_bind_parameter_name reports it;
    // bind("id", v) and bind(":id", v) are the same.
    QString n = name.startsWith(':') ? name : ':' + name;
    namedParams_[n] = value;
}

void TADOQuery::setParams(const QVariantList& values) {
    // Replaces only the positional values; named ones stay.
    posParams_.clear();
    for (int i = 0; i < values.size(); ++i) posParams_[i + 1] = values[i];
}

void TADOQuery::bindAll(void* stmt) const {
    auto* s = static_cast<sqlite3_stmt*>(stmt);
    const int count = sqlite3_bind_parameter_count(s);
    // A named parameter is first looked up by its name, and otherwise by its position; '?'
    // parameters go only by position. For example, in "a=:a AND b=?", :a is position 1 and ? is
    // position 2, so bind(":a", x) together with setParams({y, z}) binds x and z. A parameter with
    // no value throws before any row is read.
    for (int i = 1; i <= count; ++i) {
        const char* name = sqlite3_bind_parameter_name(s, i);
        if (name && name[0] != '?') {
            auto it = namedParams_.find(QString::fromUtf8(name));
            if (it != namedParams_.end()) {
                bindValue(s, i, it->second);
                continue;
            }
        }
        auto it = posParams_.find(i);
        if (it == posParams_.end())
            throw EDatabaseError(QStringLiteral("no value given for parameter %1")
                                     .arg(name ? QString::fromUtf8(name) : QString::number(i)));
        bindValue(s, i, it->second);
    }
}

void TADOQuery::requireActive() const {
    if (!active_) throw EDatabaseError(QStringLiteral("dataset is not open"));
}

void TADOQuery::Open() {
    if (!conn_ || !conn_->Connected()) throw EDatabaseError(QStringLiteral("connection is closed"));
    // Reopening first closes, which drops any pending edit without writing it.
    if (active_) Close();
    sqlite3* db = conn_->handle();
    Stmt s(db, SQLText());
    bindAll(s.get());
    QStringList names;
    const int cols = sqlite3_column_count(s.get());
    // Column names are read from the prepared statement before any step, so an empty result still
    // has its fields.
    for (int i = 0; i < cols; ++i) names << QString::fromUtf8(sqlite3_column_name(s.get(), i));
    std::vector<std::vector<QVariant>> rows;
    int rc;
    while ((rc = sqlite3_step(s.get())) == SQLITE_ROW) {
        std::vector<QVariant> row;
        row.reserve(cols);
        for (int i = 0; i < cols; ++i) row.push_back(columnValue(s.get(), i));
        rows.push_back(std::move(row));
    }
    // New state is stored only after every row has been read, so a failed read leaves the dataset
    // closed.
    if (rc != SQLITE_DONE) throw dbError(db);
    names_ = names;
    rows_ = std::move(rows);
    // -1 marks an empty result; value() and Edit() test for it.
    cursor_ = rows_.empty() ? -1 : 0;
    atEnd_ = false;
    atBegin_ = true;
    active_ = true;
    columnTypes_.clear();
    // Column types are needed for editing, and are loaded only when an update table is set.
    if (!table_.isEmpty()) loadColumnTypes();
    setState(TDataSetState::dsBrowse);
    emit dataReset();
    emit currentChanged();
}

void TADOQuery::Close() {
    const bool was = active_;
    active_ = false;
    rows_.clear();
    names_.clear();
    buffer_.clear();
    original_.clear();
    cursor_ = -1;
    setState(TDataSetState::dsInactive);
    // Signals are sent only when the dataset was open.
    if (was) {
        emit dataReset();
        emit currentChanged();
    }
}

void TADOQuery::setState(TDataSetState s) {
    // Emits only on a real change of state.
    if (state_ == s) return;
    state_ = s;
    emit stateChanged();
}

int TADOQuery::RecordCount() const { return active_ ? static_cast<int>(rows_.size()) : 0; }

// atEnd_ is set only by Last or by Next on the final row. With two rows, First, Next and Next
// visit row 0 and row 1, and only the third call sets Eof, so a while-not-Eof loop reads each row
// once.
bool TADOQuery::Eof() const { return !active_ || rows_.empty() || atEnd_; }
bool TADOQuery::Bof() const { return !active_ || rows_.empty() || atBegin_; }

void TADOQuery::setRecNo(int row) {
    // The row is 0-based and clamped: with 3 rows, -5 goes to 0 and 99 goes to 2. A pending edit
    // is posted first, so it may throw before the move.
    requireActive();
    if (rows_.empty()) return;
    CheckBrowseMode();
    row = std::clamp(row, 0, static_cast<int>(rows_.size()) - 1);
    atEnd_ = atBegin_ = false;
    if (row != cursor_) {
        cursor_ = row;
        emit currentChanged();
    }
}

void TADOQuery::First() {
    requireActive();
    CheckBrowseMode();
    // The flags are set even when there are no rows.
    atEnd_ = false;
    atBegin_ = true;
    if (rows_.empty()) return;
    if (cursor_ != 0) {
        cursor_ = 0;
        emit currentChanged();
    }
}

void TADOQuery::Last() {
    requireActive();
    CheckBrowseMode();
    atBegin_ = false;
    atEnd_ = true;
    if (rows_.empty()) return;
    const int last = static_cast<int>(rows_.size()) - 1;
    if (cursor_ != last) {
        cursor_ = last;
        emit currentChanged();
    }
}

void TADOQuery::Next() {
    requireActive();
    CheckBrowseMode();
    atBegin_ = false;
    if (rows_.empty()) return;
    // On the last row the cursor stays and only Eof becomes true.
    if (cursor_ + 1 >= static_cast<int>(rows_.size())) {
        atEnd_ = true;
        return;
    }
    ++cursor_;
    emit currentChanged();
}

void TADOQuery::Prior() {
    requireActive();
    CheckBrowseMode();
    atEnd_ = false;
    if (rows_.empty()) return;
    // On the first row the cursor stays and only Bof becomes true.
    if (cursor_ <= 0) {
        atBegin_ = true;
        return;
    }
    --cursor_;
    emit currentChanged();
}

bool TADOQuery::Locate(const QString& field, const QVariant& value, bool caseInsensitive) {
    requireActive();
    const int col = requireField(field);
    // Compares display texts, so the number 3 matches the text "3". The first matching row wins,
    // and the move goes through setRecNo, which posts a pending edit first.
    const QString want = displayText(value);
    for (int r = 0; r < static_cast<int>(rows_.size()); ++r) {
        const QString have = displayText(rows_[r][col]);
        if (QString::compare(have, want, caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive) == 0) {
            setRecNo(r);
            return true;
        }
    }
    return false;
}

int TADOQuery::fieldIndex(const QString& name) const {
    for (int i = 0; i < names_.size(); ++i)
        if (names_[i].compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

int TADOQuery::requireField(const QString& name) const {
    const int i = fieldIndex(name);
    if (i < 0) throw noSuchField(name);
    return i;
}

TField TADOQuery::FieldByName(const QString& name) { return TField(this, requireField(name)); }

QVariant TADOQuery::cell(int row, int column) const {
    // Out-of-range cells give an invalid QVariant. The current row shows the pending buffer while
    // editing or inserting.
    if (row < 0 || row >= static_cast<int>(rows_.size()) || column < 0 || column >= names_.size()) return {};
    if (row == cursor_ && (state_ == TDataSetState::dsEdit || state_ == TDataSetState::dsInsert))
        return buffer_[column];
    return rows_[row][column];
}

QVariant TADOQuery::cell(int row, const QString& column) const { return cell(row, requireField(column)); }

QVariant TADOQuery::value(int column) const {
    if (!active_ || column < 0 || column >= names_.size()) return {};
    if (state_ == TDataSetState::dsEdit || state_ == TDataSetState::dsInsert) return buffer_[column];
    // A closed dataset, a bad column or an empty result gives an invalid QVariant.
    if (cursor_ < 0) return {};
    return rows_[cursor_][column];
}

void TADOQuery::setValue(int column, const QVariant& v) {
    if (state_ != TDataSetState::dsEdit && state_ != TDataSetState::dsInsert)
        throw EDatabaseError(QStringLiteral("Dataset not in edit or insert mode"));
    if (column < 0 || column >= names_.size()) throw EDatabaseError(QStringLiteral("no such field"));
    // The type matters too: replacing int 3 with qlonglong 3 counts as a change and emits
    // fieldChanged.
    if (buffer_[column] == v && buffer_[column].typeId() == v.typeId()) return;
    buffer_[column] = v;
    emit fieldChanged(column);
}

// ---------------------------------------------------------------- editing

void TADOQuery::setUpdateTable(const QString& table, const QStringList& keyColumns) {
    // Naming a table and its key columns makes the dataset editable. Column types are reloaded now
    // if the dataset is open, and otherwise at the next Open.
    table_ = table;
    keys_ = keyColumns;
    columnTypes_.clear();
    if (active_ && !table_.isEmpty()) loadColumnTypes();
}

void TADOQuery::loadColumnTypes() {
    sqlite3* db = conn_->handle();
    QString ident = table_;
    ident.replace('"', QStringLiteral("\"\""));
    Stmt s(db, QStringLiteral("PRAGMA table_info(\"%1\")").arg(ident));
    while (sqlite3_step(s.get()) == SQLITE_ROW) {
        // Maps each lower-cased column name (column 1 of table_info) to its upper-cased declared
        // type (column 2), for isTableColumn and coerceForColumn.
        columnTypes_[QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 1))).toLower()] =
            QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 2))).toUpper();
    }
    // No rows means the table is missing; a file with no tables at all is reported as damaged
    // instead.
    if (columnTypes_.empty()) {
        if (schemaGone(db)) throw damagedFile(db);
        throw EDatabaseError(QStringLiteral("table '%1' not found").arg(table_));
    }
}

void TADOQuery::Append() {
    requireActive();
    if (table_.isEmpty()) throw EDatabaseError(QStringLiteral("dataset is read-only"));
    CheckBrowseMode();
    // A pending edit is posted first. The cursor is saved so that Cancel can return to it.
    savedCursor_ = cursor_;
    rows_.emplace_back(names_.size());
    cursor_ = static_cast<int>(rows_.size()) - 1;
    buffer_.assign(names_.size(), QVariant());
    original_.clear();
    atBegin_ = atEnd_ = false;
    // dataReset comes before the state change, because the number of rows has grown by the blank
    // row.
    emit dataReset();
    setState(TDataSetState::dsInsert);
    emit currentChanged();
}

void TADOQuery::Edit() {
    requireActive();
    if (table_.isEmpty()) throw EDatabaseError(QStringLiteral("dataset is read-only"));
    if (state_ == TDataSetState::dsEdit || state_ == TDataSetState::dsInsert) return;
    if (cursor_ < 0) throw EDatabaseError(QStringLiteral("Cannot perform this operation on an empty dataset"));
    // buffer_ takes the edits. original_ is what was read, and postEdit compares it with the
    // stored row before writing.
    buffer_ = rows_[cursor_];
    original_ = rows_[cursor_];
    setState(TDataSetState::dsEdit);
}

QVariant TADOQuery::coerceForColumn(const QString& column, const QVariant& v) const {
    // Columns without a known type, and NULL values, pass unchanged. The type is chosen by
    // substrings of the declared type, INT first.
    auto it = columnTypes_.find(column.toLower());
    if (it == columnTypes_.end() || !v.isValid() || v.isNull()) return v;
    const QString& type = it->second;
    const bool isText = v.typeId() == QMetaType::QString;
    if (type.contains("INT")) {
        if (isText) {
            const QString s = v.toString().trimmed();
            if (s.isEmpty()) return QVariant();
            static const QRegularExpression intRe(QStringLiteral("^[+-]?[0-9]+$"));
            bool ok = false;
            const qlonglong n = s.toLongLong(&ok);
            // For example, in an INTEGER column " 12 " gives 12, "" gives NULL, and "12.0" or
            // "1e3" throw because the pattern allows only digits.
            if (!intRe.match(s).hasMatch() || !ok || n < INT_MIN || n > INT_MAX)
                throw EDatabaseError(notAFieldValueText(s, column));
            return QVariant(n);
        }
        if (v.typeId() == QMetaType::Double) {
            const double d = v.toDouble();
            // A double 3.0 gives 3; 3.5 or a value beyond int range throws.
            if (d != std::floor(d) || d < INT_MIN || d > INT_MAX)
                throw EDatabaseError(notAFieldValueText(displayText(v), column));
            return QVariant(static_cast<qlonglong>(d));
        }
        const qlonglong n = v.toLongLong();
        if (n < INT_MIN || n > INT_MAX) throw EDatabaseError(notAFieldValueText(QString::number(n), column));
        return QVariant(n);
    }
    if (type.contains("REAL") || type.contains("FLOA") || type.contains("DOUB")) {
        if (isText) {
            const QString s = v.toString().trimmed();
            if (s.isEmpty()) return QVariant();
            bool ok = false;
            const double d = s.toDouble(&ok);
            // Text such as "1e3" gives 1000.0; text that is not a number, or that reads as a
            // non-finite value, throws.
            if (!ok || !std::isfinite(d)) throw EDatabaseError(notAFieldValueText(s, column));
            return QVariant(d);
        }
        return QVariant(v.toDouble());
    }
    // A text column stores display text; for example, a double is written by numberText.
    if (type.contains("TEXT") || type.contains("CHAR")) return QVariant(displayText(v));
    return v;
}

// Result columns that the table does not declare, such as joined or computed ones, are never
// written.
bool TADOQuery::isTableColumn(int i) const { return columnTypes_.count(names_[i].toLower()) > 0; }

void TADOQuery::Post() { Post(std::function<bool()>()); }

bool TADOQuery::Post(const std::function<bool()>& checks) {
    if (state_ != TDataSetState::dsEdit && state_ != TDataSetState::dsInsert)
        throw EDatabaseError(QStringLiteral("Dataset not in edit or insert mode"));
    // Runs before the transaction opens, so a refused edit writes nothing.
    requireTableFieldsOnly();
    TNestedTransaction hold(*conn_, "tms_post");
    // checks runs inside the same transaction as the write. If it returns false, the hold undoes
    // anything it did and the dataset stays in edit or insert mode.
    if (checks && !checks()) return false;
    if (state_ == TDataSetState::dsEdit)
        postEdit(hold);
    else
        postInsert(hold);
    return true;
}

void TADOQuery::requireTableFieldsOnly() const {
    // In edit mode a column outside the table may keep what was read; in insert mode it must stay
    // NULL.
    for (int i = 0; i < names_.size(); ++i) {
        if (isTableColumn(i)) continue;
        const QVariant before = state_ == TDataSetState::dsEdit ? original_[i] : QVariant();
        if (!sameValue(buffer_[i], before))
            throw EDatabaseError(
                QStringLiteral("“%1”不是表 %2 的字段，不能在这里修改，本次修改没有保存。").arg(names_[i], table_));
    }
}

void TADOQuery::postInsert(TNestedTransaction& hold) {
    sqlite3* db = conn_->handle();
    // Only the columns that belong to the table are written.
    std::vector<int> cols;
    std::vector<QVariant> values;
    for (int i = 0; i < names_.size(); ++i) {
        if (!isTableColumn(i)) continue;
        cols.push_back(i);
        // Values are coerced before binding, so a bad value throws before any SQL runs.
        values.push_back(coerceForColumn(names_[i], buffer_[i]));
    }
    QStringList colNames, marks;
    for (int c : cols) {
        colNames << names_[c];
        marks << QStringLiteral("?");
    }
    Stmt s(db, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table_, colNames.join(','), marks.join(',')));
    for (size_t i = 0; i < values.size(); ++i) bindValue(s.get(), static_cast<int>(i) + 1, values[i]);
    stepDone(db, s.get());
    // What was stored, in the types it was stored with, and what the
    // database gave the row itself: a later edit finds it by its key.
    const auto stored = storedRow(QStringLiteral("rowid = ?"), {static_cast<qlonglong>(sqlite3_last_insert_rowid(db))});
    // The row is read back before the commit, while the transaction is still open. Defaults and
    // numbers the database gave the row then come into the buffer.
    hold.Commit();
    for (size_t i = 0; i < cols.size(); ++i) buffer_[cols[i]] = values[i];
    // If the row cannot be read back, the buffer keeps the coerced values.
    if (stored)
        for (const auto& [c, v] : *stored) buffer_[c] = v;
    rows_[cursor_] = buffer_;
    buffer_.clear();
    original_.clear();
    const int row = cursor_;
    setState(TDataSetState::dsBrowse);
    emit rowChanged(row);
}

void TADOQuery::postEdit(TNestedTransaction& hold) {
    sqlite3* db = conn_->handle();
    // The columns of the table the edit changed, with their new values.
    std::vector<int> cols;
    std::vector<QVariant> values;
    for (int i = 0; i < names_.size(); ++i) {
        // Unchanged columns, and those outside the table, are left out of the UPDATE.
        if (!isTableColumn(i) || sameValue(buffer_[i], original_[i])) continue;
        QVariant v = coerceForColumn(names_[i], buffer_[i]);
        // A text typed back to the value read changes nothing.
        if (sameValue(v, original_[i])) continue;
        cols.push_back(i);
        values.push_back(std::move(v));
    }
    QVariantList oldKeys, newKeys;
    QStringList where;
    for (const QString& k : keys_) {
        const int c = fieldIndex(k);
        if (c < 0) throw EDatabaseError(QStringLiteral("key field '%1' not in dataset").arg(k));
        where << k + QStringLiteral(" IS ?");
        oldKeys.push_back(original_[c]);
        const auto at = std::find(cols.begin(), cols.end(), c);
        // For example, if key id is edited from 5 to 7, oldKeys holds 5 for matching the row and
        // newKeys holds 7 for reading it back after the write.
        newKeys.push_back(at == cols.end() ? original_[c] : values[static_cast<size_t>(at - cols.begin())]);
    }
    if (where.isEmpty()) throw EDatabaseError(QStringLiteral("no key columns for '%1'").arg(table_));
    const QString byKey = where.join(" AND ");
    // With nothing to write, the edit is just cancelled; the hold then rolls back its empty
    // transaction.
    if (cols.empty()) {
        Cancel();
        return;
    }
    // The row is written only while it still holds what was read in the
    // columns this edit changes: a change another program made meanwhile
    // in other columns stays, one in the same columns is not overwritten.
    QStringList sets;
    for (int c : cols) {
        sets << names_[c] + QStringLiteral("=?");
        where << names_[c] + QStringLiteral(" IS ? COLLATE BINARY");
    }
    Stmt s(db, QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(table_, sets.join(','), where.join(" AND ")));
    int p = 1;
    for (const QVariant& v : values) bindValue(s.get(), p++, v);
    for (const QVariant& v : oldKeys) bindValue(s.get(), p++, v);
    for (int c : cols) bindValue(s.get(), p++, original_[c]);
    stepDone(db, s.get());
    // 0 means the row was deleted elsewhere, or changed meanwhile in one of the columns this edit
    // writes.
    const int changed = sqlite3_changes(db);
    // A key that finds several rows names no one record: writing them all
    // would change records nobody asked for (the hold takes it back).
    if (changed > 1) throw severalRows(keys_, table_);
    const bool written = changed == 1;
    // The row shows what is stored now, other programs' changes included.
    const auto stored = storedRow(byKey, written ? newKeys : oldKeys);
    hold.Commit();
    if (written)
        for (size_t i = 0; i < cols.size(); ++i) rows_[cursor_][cols[i]] = values[i];
    buffer_.clear();
    original_.clear();
    const int row = cursor_;
    // A row that can no longer be found leaves the dataset, and the cursor moves back when it was
    // on the last row.
    if (stored) {
        for (const auto& [c, v] : *stored) rows_[row][c] = v;
    } else {
        rows_.erase(rows_.begin() + row);
        if (cursor_ >= static_cast<int>(rows_.size())) cursor_ = static_cast<int>(rows_.size()) - 1;
    }
    setState(TDataSetState::dsBrowse);
    if (stored) {
        emit rowChanged(row);
    } else {
        emit dataReset();
        emit currentChanged();
    }
    // Thrown only after the commit and after the dataset shows what is stored, so the caller
    // learns the edit was lost while the view is already up to date.
    if (!written) throw EDatabaseError(staleRecordText(), TDbFault::stale);
}

std::optional<std::map<int, QVariant>> TADOQuery::storedRow(const QString& where, const QVariantList& values) const {
    sqlite3* db = conn_->handle();
    std::vector<int> cols;
    QStringList names;
    for (int i = 0; i < names_.size(); ++i) {
        // Key columns are read even when the table does not declare them. The statement's columns
        // are then in the same order as cols.
        if (!isTableColumn(i) && !keys_.contains(names_[i], Qt::CaseInsensitive)) continue;
        cols.push_back(i);
        names << names_[i];
    }
    Stmt s(db, QStringLiteral("SELECT %1 FROM %2 WHERE %3").arg(names.join(','), table_, where));
    for (int i = 0; i < values.size(); ++i) bindValue(s.get(), i + 1, values[i]);
    const int rc = sqlite3_step(s.get());
    // No row gives nullopt; only the first matching row is read. The map is keyed by dataset
    // column index.
    if (rc == SQLITE_DONE) return std::nullopt;
    if (rc != SQLITE_ROW) throw dbError(db);
    std::map<int, QVariant> out;
    for (size_t j = 0; j < cols.size(); ++j) out[cols[j]] = columnValue(s.get(), static_cast<int>(j));
    return out;
}

void TADOQuery::Cancel() {
    // A new row is removed and the cursor returns to where it was, clamped to the rows left. In
    // edit mode the buffer is dropped and rowChanged redraws the stored row. In browse mode
    // nothing happens.
    if (state_ == TDataSetState::dsInsert) {
        rows_.erase(rows_.begin() + cursor_);
        cursor_ = rows_.empty() ? -1 : std::clamp(savedCursor_, 0, static_cast<int>(rows_.size()) - 1);
        buffer_.clear();
        setState(TDataSetState::dsBrowse);
        emit dataReset();
        emit currentChanged();
    } else if (state_ == TDataSetState::dsEdit) {
        buffer_.clear();
        original_.clear();
        const int row = cursor_;
        setState(TDataSetState::dsBrowse);
        emit rowChanged(row);
    }
}

void TADOQuery::Delete() { Delete(std::function<bool()>()); }

bool TADOQuery::Delete(const std::function<bool()>& checks) {
    requireActive();
    // A row being inserted is only cancelled, since the database never held it.
    if (state_ == TDataSetState::dsInsert) {
        Cancel();
        return true;
    }
    if (rows_.empty() || cursor_ < 0)
        throw EDatabaseError(QStringLiteral("Cannot perform this operation on an empty dataset"));
    if (table_.isEmpty()) throw EDatabaseError(QStringLiteral("dataset is read-only"));
    // A pending edit is dropped, not posted, before deleting.
    if (state_ == TDataSetState::dsEdit) Cancel();
    sqlite3* db = conn_->handle();
    QStringList where;
    std::vector<QVariant> keyValues;
    for (const QString& k : keys_) {
        const int c = fieldIndex(k);
        if (c < 0) throw EDatabaseError(QStringLiteral("key field '%1' not in dataset").arg(k));
        where << k + QStringLiteral("=?");
        keyValues.push_back(rows_[cursor_][c]);
    }
    if (where.isEmpty()) throw EDatabaseError(QStringLiteral("no key columns for '%1'").arg(table_));
    TNestedTransaction hold(*conn_, "tms_delete");
    // As in Post, checks runs inside the transaction, and false undoes its work and leaves the row
    // in place.
    if (checks && !checks()) return false;
    Stmt s(db, QStringLiteral("DELETE FROM %1 WHERE %2").arg(table_, where.join(" AND ")));
    for (size_t i = 0; i < keyValues.size(); ++i) bindValue(s.get(), static_cast<int>(i) + 1, keyValues[i]);
    stepDone(db, s.get());
    // Deleting no row is not an error, and the row still leaves the dataset; more than one row
    // throws, and the hold undoes the delete.
    if (sqlite3_changes(db) > 1) throw severalRows(keys_, table_);
    hold.Commit();
    rows_.erase(rows_.begin() + cursor_);
    if (cursor_ >= static_cast<int>(rows_.size())) cursor_ = static_cast<int>(rows_.size()) - 1;
    emit dataReset();
    emit currentChanged();
    return true;
}

void TADOQuery::CheckBrowseMode() {
    // Used before navigation and Append, so moving the cursor posts a pending edit; a failed post
    // throws and the move does not happen.
    if (state_ == TDataSetState::dsEdit || state_ == TDataSetState::dsInsert) Post();
}
