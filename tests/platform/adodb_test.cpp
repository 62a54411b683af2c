/*
 * Exercises a database layer that keeps the program's data in an SQLite-format file behind
 * ADO-style classes. Connection tests cover parsing and building the connection text, refusing
 * files that are missing, empty, foreign or opened with the wrong key, and the schema version that
 * an all-or-nothing upgrade stamps into the file. Statement, schema and query tests cover prepared
 * statements, savepoint nesting, the created tables and their defaults, and strict conversion and
 * navigation in TADOQuery. The editing tests post rows through setUpdateTable and check them
 * against changes made over a second connection. The last tests expect write and damage failures
 * as Chinese messages carrying a TDbFault. Each test builds its own TestDb, whose conn is already
 * open, so no test depends on another.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <functional>
#include <gtest/gtest.h>

#include "tests/support/OtherUser.h"
#include "tests/support/TestDb.h"

namespace {

// Only the number and the name are bound; dimensions, weight, upward flag and colour are fixed, so
// later tests can rely on Length being read back as 600. The number is returned so a call can be
// used inline.
QString insertGoods(TADOConnection& c, const QString& no, const QString& name = "箱子") {
    c.Execute(
        "insert into HoldGoods(GoodsNo,GoodsName,Upward,Length,Width,Height,Weight,COLOR) values "
        "(?,?,'1',600,400,300,20,'255,0,0')",
        {no, name});
    return no;
}

// SQLite's user_version header field holds the stamped schema version. firstText returns it as
// text, so callers compare it with QString::number of the expected value.
QString schemaVersion(TADOConnection& c) {
    TPreparedStatement s(c, "PRAGMA user_version");
    return s.firstText();
}

// sqlite_master lists every table, and the count comes back as text, so "1" means the table exists
// and "0" means it does not.
bool hasTable(TADOConnection& c, const char* name) {
    TPreparedStatement s(c, "select count(*) from sqlite_master where type = 'table' and name = ?");
    s.bindText(1, std::string_view(name));
    return s.firstText() == "1";
}

}  // namespace

// The password holds a semicolon, so getting it back whole shows that makeConnectionString quotes
// it rather than letting the parser split at it. Keys are looked up in lower case, backslashes in
// the data source survive verbatim, and the empty extended properties entry and the provider are
// still produced.
TEST(Connection, ParsesTheConnectionText) {
    auto kv = parseConnectionString(makeConnectionString("/a/b/\\db\\tmsdb.mdb", "pw;x"));
    EXPECT_EQ(kv["data source"], "/a/b/\\db\\tmsdb.mdb");
    EXPECT_EQ(kv["jet oledb:database password"], "pw;x");
    EXPECT_EQ(kv["extended properties"], "");
    EXPECT_EQ(kv["provider"], "Microsoft.Jet.OLEDB.4.0");
}

TEST(Connection, OpensThroughADoubledSeparatorAndBackslashes) {
    TestDb db;
    TADOConnection c;
    QString dir = QFileInfo(db.path).absolutePath();
    // This relies on the file lying in a folder named db. For a folder /t/db, chopping three
    // characters leaves /t/, and the next line builds /t/\db\tmsdb.mdb, which Open must resolve
    // back to the real file.
    dir.chop(3);  // ".../" with its trailing separator
    c.Open(makeConnectionString(dir + "\\db\\tmsdb.mdb", tms::kDatabasePassword));
    EXPECT_TRUE(c.Connected());
}

TEST(Connection, RefusesMissingEmptyForeignAndWrongKeyWithoutCreatingFiles) {
    TestDb db;
    TADOConnection c;

    // The folder does not exist. Open must throw without creating the folder or the file, and must
    // leave the connection closed.
    const QString missing = db.dir.path() + "/nothing/tmsdb.mdb";
    EXPECT_THROW(c.Open(makeConnectionString(missing, tms::kDatabasePassword)), EDatabaseError);
    EXPECT_FALSE(QFileInfo::exists(missing));
    EXPECT_FALSE(c.Connected());

    // The same valid file opened with a wrong key is refused as well.
    EXPECT_THROW(c.Open(makeConnectionString(db.path, "wrong")), EDatabaseError);
    EXPECT_FALSE(c.Connected());

    // A zero-length file could be taken for a new database. Its size must still be 0 afterwards,
    // so nothing was written into it.
    const QString empty = db.dir.path() + "/empty.mdb";
    {
        QFile f(empty);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    EXPECT_THROW(c.Open(makeConnectionString(empty, tms::kDatabasePassword)), EDatabaseError);
    EXPECT_EQ(QFileInfo(empty).size(), 0);

    // 8192 bytes of 'x' form a file that is no database at all.
    const QString foreign = db.dir.path() + "/foreign.mdb";
    {
        QFile f(foreign);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(8192, 'x'));
    }
    EXPECT_THROW(c.Open(makeConnectionString(foreign, tms::kDatabasePassword)), EDatabaseError);

    // A plain, unkeyed database is foreign too.
    const QString plain = db.dir.path() + "/plain.mdb";
    {
        // raw goes out of scope before the header is read, so the read sees the finished file.
        TADOConnection raw;
        raw.OpenNew(plain, QString());  // an empty key writes a plain file
        raw.Execute("create table t(a)");
    }
    {
        QFile f(plain);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // "SQLite format 3" is the standard header of an unencrypted SQLite file, so an empty key
        // to OpenNew wrote no key.
        ASSERT_TRUE(f.read(16).startsWith("SQLite format 3"));
    }
    EXPECT_THROW(c.Open(makeConnectionString(plain, tms::kDatabasePassword)), EDatabaseError);
}

// The refusal must name the password. It must also not carry the text "not an error", which SQLite
// uses for a success code.
TEST(Connection, AnEmptyPasswordFailsWithAMessageThatSaysSo) {
    TestDb db;
    db.conn.Close();
    TADOConnection c;
    try {
        c.Open(makeConnectionString(db.path, QString()));
        ADD_FAILURE() << "opened without a password";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.message().contains("password")) << e.message().toStdString();
        EXPECT_FALSE(e.message().contains("not an error")) << e.message().toStdString();
    }
    EXPECT_FALSE(c.Connected());
    // The same object still opens with the right key, so the failed attempt left no half-open
    // state behind.
    EXPECT_NO_THROW(c.Open(makeConnectionString(db.path, tms::kDatabasePassword)));
}

TEST(Connection, StoresTheSchemaVersionAndRefusesANewerOne) {
    TestDb db;
    // A freshly made file carries the program's current kSchemaVersion.
    EXPECT_EQ(schemaVersion(db.conn), QString::number(tms::kSchemaVersion));
    const QString text = makeConnectionString(db.path, tms::kDatabasePassword);

    // Files made before versions were stored carry 0 and still open.
    db.conn.Execute("PRAGMA user_version = 0");
    db.conn.Close();
    TADOConnection c;
    EXPECT_NO_THROW(c.Open(text));

    // A newer program's file is refused with a message the user can act on,
    // and left as it was.
    c.Execute(QStringLiteral("PRAGMA user_version = %1").arg(tms::kSchemaVersion + 1));
    c.Close();
    try {
        c.Open(text);
        ADD_FAILURE() << "a newer schema version was opened";
    } catch (const EDatabaseVersionError& e) {
        EXPECT_TRUE(e.message().contains("版本")) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QString::number(tms::kSchemaVersion + 1))) << e.message().toStdString();
    }
    EXPECT_FALSE(c.Connected());
}

// A file made before versions were stored is brought up to date when it is
// opened, with every row kept.
TEST(Connection, UpgradesAnOlderFileWhenItOpens) {
    // Here the row is added and the stamp reset to 0, so Open has to run the upgrade over existing
    // data.
    TestDb db(true);
    insertGoods(db.conn, "G1");
    db.conn.Execute("PRAGMA user_version = 0");
    db.conn.Close();
    TADOConnection c;
    c.Open(makeConnectionString(db.path, tms::kDatabasePassword));
    EXPECT_EQ(schemaVersion(c), QString::number(tms::kSchemaVersion));
    // "1,4" means the one inserted goods row survived and HoldVehicles holds four rows once the
    // file is brought up to date.
    TPreparedStatement rows(c, "select (select count(*) from HoldGoods) || ',' || (select count(*) from HoldVehicles)");
    EXPECT_EQ(rows.firstText(), "1,4");
    // The upgrade's transaction must be finished by the time Open returns.
    EXPECT_FALSE(c.InTransaction());
}

// The steps of an upgrade and its stamp go in together or not at all; a
// file that cannot be written is refused in Chinese unless the program
// reads it without the steps it lacks.
TEST(Connection, AnUpgradeThatCannotFinishLeavesTheFileAsItWas) {
    TestDb db;
    db.conn.Execute("PRAGMA user_version = 0");
    const auto addTable = [](TADOConnection& c) { c.Execute("create table Added(a)"); };
    const auto fail = [](TADOConnection& c) { c.Execute("insert into Missing values (1)"); };
    // A file is unchanged only if it still carries stamp 0 and lacks the table that the first step
    // would create.
    auto unchanged = [&] { return schemaVersion(db.conn) == "0" && !hasTable(db.conn, "Added"); };

    // The second step fails after the first succeeds. Since the Added table is gone afterwards,
    // the steps and the stamp run in one unit that is rolled back as a whole.
    const tms::TSchemaStep failing[] = {{addTable, false}, {fail, false}};
    EXPECT_THROW(tms::upgradeDatabase(db.conn, 0, failing), EDatabaseVersionError);
    EXPECT_TRUE(unchanged());
    // With the flag set on every step, the same failure makes upgradeDatabase return false instead
    // of throwing. The file is rolled back just the same.
    const tms::TSchemaStep failingOptional[] = {{addTable, true}, {fail, true}};
    EXPECT_FALSE(tms::upgradeDatabase(db.conn, 0, failingOptional));
    EXPECT_TRUE(unchanged());

    // Every write refused, as on a write-protected file.
    db.conn.Execute("PRAGMA query_only = 1");
    // A step without the flag on a file that refuses writes throws EDatabaseVersionError, and the
    // expected Chinese message says the file cannot be upgraded.
    const tms::TSchemaStep adding[] = {{addTable, false}};
    try {
        tms::upgradeDatabase(db.conn, 0, adding);
        ADD_FAILURE() << "upgraded a file that cannot be written";
    } catch (const EDatabaseVersionError& e) {
        EXPECT_TRUE(e.message().contains("不能升级")) << e.message().toStdString();
    }
    EXPECT_TRUE(unchanged());
    // This step does nothing and carries the flag, so the only write is the stamp. Because
    // query_only refuses even that, the result is false and the version stays 0.
    const tms::TSchemaStep stampOnly[] = {{[](TADOConnection&) {}, true}};
    EXPECT_FALSE(tms::upgradeDatabase(db.conn, 0, stampOnly));
    EXPECT_TRUE(unchanged());

    db.conn.Execute("PRAGMA query_only = 0");
    // Starting from 0 with one step, the stamp becomes "1", which is the start value plus the
    // number of steps. The table exists and no transaction is left open.
    EXPECT_TRUE(tms::upgradeDatabase(db.conn, 0, adding));
    EXPECT_EQ(schemaVersion(db.conn), "1");
    EXPECT_TRUE(hasTable(db.conn, "Added"));
    EXPECT_FALSE(db.conn.InTransaction());
}

TEST(Connection, ConnectionTextQuotesThePassword) {
    // A double quote and a semicolon in the password have to survive quoting when ConnectionString
    // is parsed back into the file and the password.
    const QString text = makeConnectionString("/a/b.mdb", "p\"w;x");
    TADOConnection c;
    c.ConnectionString = text;
    EXPECT_EQ(c.dataSourceFile(), "/a/b.mdb");
    EXPECT_EQ(c.password(), "p\"w;x");
}

// Rows read one by one give the cells a query gives, and the statement runs
// again after its last row.
TEST(Statement, RowByRowReadsCellsAsAQueryDoes) {
    TestDb db;
    // The first row has floor NULL and the second has floor as empty text. 1e300 and -0.25 test
    // how floats turn into text, and bcw later gets text that is no number.
    db.conn.Execute(
        "insert into HoldList(ListId, floor, bcd, bch, vehicleOrder, PlaceType) "
        "values ('A1', NULL, 12.5, 3, 7, '立放'), ('A2', '', 1e300, -0.25, NULL, 'x')");
    db.conn.Execute("update HoldList set bcw = 'abc', bcw2 = '42' where ListId = 'A2'");
    const char* sql =
        "select ListId, floor, bcd, bch, vehicleOrder, PlaceType, bcw, bcw2 from HoldList order by ListId";
    TADOQuery q(&db.conn);
    q.setSQL(sql);
    q.Open();
    TPreparedStatement s(db.conn, sql);
    // The second pass reads the same two rows, so next() must make the statement runnable again
    // after it returns false.
    for (int pass = 0; pass < 2; ++pass) {
        int row = 0;
        while (s.next()) {
            ASSERT_LT(row, q.RecordCount());
            for (int col = 0; col < 8; ++col) {
                EXPECT_EQ(s.text(col), TADOQuery::displayText(q.cell(row, col)).toStdString()) << row << "," << col;
                EXPECT_EQ(s.number(col), q.cell(row, col).toDouble()) << row << "," << col;
            }
            ++row;
        }
        EXPECT_EQ(row, 2);
    }
    // Columns are found by name as well.
    EXPECT_EQ(s.column("BCW2"), 7);
    EXPECT_EQ(q.cell(1, "bcw2"), q.cell(1, 7));
    EXPECT_THROW(s.column("dx"), EDatabaseError);
    EXPECT_THROW(q.cell(1, "dx"), EDatabaseError);
}

TEST(Statement, PreparedOnceRunManyTimesAndNestedWritesRollBackAlone) {
    TestDb db;
    {
        // One statement is bound and run three times. bindText takes std::string, string_view and
        // QString, and run returns the number of changed rows.
        TPreparedStatement ins(db.conn,
                               "insert into HoldList(ListId,GoodsNo,OrderFormNo,vehicleOrder) values (?,?,?,?)");
        for (int i = 0; i < 3; ++i) {
            const std::string id = std::string("L").append(std::to_string(i));
            ins.bindText(1, id);
            ins.bindText(2, std::string_view("G"));
            ins.bindText(3, QStringLiteral("O1"));
            ins.bindInt(4, i + 1);
            EXPECT_EQ(ins.run(), 1);
        }
    }
    TPreparedStatement count(db.conn, "select count(*) from HoldList where OrderFormNo = ?");
    count.bindText(1, QStringLiteral("O1"));
    // count keeps its binding, and it is run again below after each change without being bound
    // anew.
    EXPECT_EQ(count.firstText(), "3");

    // Inside an open transaction the nested write is a savepoint: its
    // failure undoes only its own rows and keeps the outer transaction.
    db.conn.BeginTrans();
    // L0 goes in the outer transaction and L1 in a savepoint that is never committed, so 3 - 1 = 2
    // rows are counted.
    db.conn.Execute("delete from HoldList where ListId = 'L0'");
    {
        TNestedTransaction inner(db.conn, "inner_write");
        db.conn.Execute("delete from HoldList where ListId = 'L1'");
    }  // no Commit: rolled back to the savepoint
    EXPECT_TRUE(db.conn.InTransaction());
    EXPECT_EQ(count.firstText(), "2");
    {
        // This time the savepoint is committed, so after the outer commit only L1 is left: 1 row.
        TNestedTransaction inner(db.conn, "inner_write");
        db.conn.Execute("delete from HoldList where ListId = 'L2'");
        inner.Commit();
    }
    db.conn.CommitTrans();
    EXPECT_EQ(count.firstText(), "1");

    // Outside a transaction it is a transaction of its own.
    {
        // With no transaction open, the guard starts one of its own. Without Commit, deleting
        // every row is undone, and the count stays 1.
        TNestedTransaction own(db.conn, "own_write");
        EXPECT_TRUE(db.conn.InTransaction());
        db.conn.Execute("delete from HoldList");
    }
    EXPECT_FALSE(db.conn.InTransaction());
    EXPECT_EQ(count.firstText(), "1");
}

TEST(Schema, HasEveryTableAndTheDefaults) {
    TestDb db(true);
    TADOQuery q(&db.conn);
    // Every table name is checked with a bound parameter against sqlite_master.
    for (const char* t : {"HoldGoods", "HoldVehicles", "HoldOrderForm", "HoldOrderFormList", "HoldList",
                          "HoldSelfHelpOrderForm", "HoldSelfHelpOrderFormList", "HoldSelfHelpList"}) {
        q.setSQL("select count(*) as n from sqlite_master where type='table' and name=?");
        q.bind(1, t);
        q.Open();
        EXPECT_EQ(q.FieldByName("n").AsInteger(), 1) << t;
    }
    // IsNeedCount and IsBestStandPlace are left out of the insert, so the values read below are
    // the schema's defaults, 1 and 0.
    db.conn.Execute(
        "insert into HoldOrderForm(OrderFormNo,OrderFormName,SailDate,vehicleno,Consigner,Destination,CountType,"
        "LoadingType,IsDirectionRestrict,IsWeightRestrict,addL,addW,addH) values (?,?,?,?,?,?,?,?,?,?,?,?,?)",
        {"A1", "n", "2026-12-08", "40GP", "c", "d", 1, 0, 0, 1, 0, 0, 0});
    q.setSQL("select IsNeedCount, IsBestStandPlace from HoldOrderForm where orderformno = ?");
    q.bind(1, "a1");  // keys compare case-insensitively
    q.Open();
    ASSERT_EQ(q.RecordCount(), 1);
    // The field names are looked up ignoring case, just as the key is compared.
    EXPECT_EQ(q.FieldByName("isneedcount").AsInteger(), 1);
    EXPECT_EQ(q.FieldByName("IsBestStandPlace").AsInteger(), 0);
    // The seeded containers are there; the unique index backs the windows' checks.
    q.setSQL("select * from HoldVehicles where VehicleNo = '40GP'");
    q.Open();
    ASSERT_EQ(q.RecordCount(), 1);
    EXPECT_EQ(q.FieldByName("ContainerL").AsInteger(), 12032);
    // '40gp' differs from the seeded '40GP' only in case, yet the unique index refuses it.
    EXPECT_THROW(db.conn.Execute("insert into HoldVehicles(VehicleNo) values ('40gp')"), EDatabaseError);
}

TEST(Query, QuotesAreValuesNotSql) {
    TestDb db;
    // The quotes in both values must reach the table as data, which is why they go through
    // parameters and need no escaping.
    insertGoods(db.conn, "O'Brien-1", "it's a box");
    TADOQuery q(&db.conn);
    q.setSQL("select * from HoldGoods where GoodsNo like ?");
    q.bind(1, "%" + QString("'Bri") + "%");
    q.Open();
    ASSERT_EQ(q.RecordCount(), 1);
    EXPECT_EQ(q.FieldByName("GoodsNo").AsString(), "O'Brien-1");
    EXPECT_EQ(q.FieldByName("goodsname").AsString(), "it's a box");
    // A named parameter is bound by its name, colon included.
    q.setSQL("select * from HoldGoods where GoodsNo = :no");
    q.bind(":no", "O'Brien-1");
    q.Open();
    EXPECT_EQ(q.RecordCount(), 1);
    // An unbound parameter is an error, not a silent NULL.
    q.setSQL("select * from HoldGoods where GoodsNo = ?");
    EXPECT_THROW(q.Open(), EDatabaseError);
}

TEST(Query, NullsReadAsEmptyAndZeroAndMaxOverNoRowsIsOneNullRow) {
    TestDb db;
    // Only GoodsNo is given, so every other column is NULL.
    db.conn.Execute("insert into HoldGoods(GoodsNo) values ('N1')");
    TADOQuery q(&db.conn);
    q.setSQL("select * from HoldGoods");
    q.Open();
    EXPECT_TRUE(q.FieldByName("Length").IsNull());
    EXPECT_EQ(q.FieldByName("Length").AsInteger(), 0);
    EXPECT_EQ(q.FieldByName("Length").AsFloat(), 0.0);
    EXPECT_EQ(q.FieldByName("GoodsName").AsString(), "");
    // An aggregate over no rows still gives one row whose value is NULL, and AsInteger reads that
    // NULL as 0.
    q.setSQL("SELECT max(vehicleOrder) as Sm FROM HoldList where OrderFormNo = ?");
    q.bind(1, "none");
    q.Open();
    ASSERT_EQ(q.RecordCount(), 1);
    EXPECT_TRUE(q.FieldByName("Sm").IsNull());
    EXPECT_EQ(q.FieldByName("Sm").AsInteger(), 0);
    EXPECT_THROW(q.FieldByName("nosuchfield"), EDatabaseError);
}

TEST(Query, FloatsReadAsShortestTextAndTextConvertsStrictly) {
    TestDb db;
    db.conn.Execute("insert into HoldList(ListId,bcd,bch,dx) values ('x',1200,600.5,0.1)");
    TADOQuery q(&db.conn);
    q.setSQL("select ListId,bcd,bch,dx from HoldList");
    q.Open();
    // The float 1200 is shown as "1200", with no trailing ".0". bch is 600.5, and AsInteger rounds
    // it up to 601.
    EXPECT_EQ(q.FieldByName("bcd").AsString(), "1200");
    EXPECT_EQ(q.FieldByName("bch").AsString(), "600.5");
    EXPECT_EQ(q.FieldByName("dx").AsString(), "0.1");
    EXPECT_EQ(q.FieldByName("bch").AsInteger(), 601);
    // A text that is no number is refused in the program's language.
    for (const bool asFloat : {false, true}) try {
            asFloat ? q.FieldByName("ListId").AsFloat() : q.FieldByName("ListId").AsInteger();
            ADD_FAILURE() << "no error";
        } catch (const EDatabaseError& e) {
            EXPECT_EQ(e.message(), asFloat ? "'x' 不是有效的浮点数" : "'x' 不是有效的整数");
        }
}

TEST(Query, IntegersOutside32BitsAreRefusedAsTheirTextIs) {
    TestDb db;
    TADOQuery q(&db.conn);
    q.setSQL(
        "select 4294967301 as big, -2147483649 as low, 3e9 as f, 1e300 as huge, -3e9 as nf, "
        "'4294967301' as t, 2147483647 as top, -2147483648 as bottom, -2147483648.4 as fb, 2.5 as half");
    q.Open();
    for (const char* f : {"big", "low", "f", "huge", "nf", "t"}) {
        SCOPED_TRACE(f);
        try {
            q.FieldByName(f).AsInteger();
            ADD_FAILURE() << "no error";
        } catch (const EDatabaseError& e) {
            EXPECT_TRUE(e.message().contains("不是有效的整数")) << e.message().toStdString();
        }
    }
    EXPECT_EQ(q.FieldByName("top").AsInteger(), 2147483647);
    // The bound is written as -2147483647 - 1 because the literal 2147483648 does not fit in an
    // int.
    EXPECT_EQ(q.FieldByName("bottom").AsInteger(), -2147483647 - 1);
    // -2147483648.4 rounds to the lowest int, so it is accepted. 2.5 gives 3, so halves are
    // rounded up, not to even.
    EXPECT_EQ(q.FieldByName("fb").AsInteger(), -2147483647 - 1);
    EXPECT_EQ(q.FieldByName("half").AsInteger(), 3);
}

TEST(Query, NavigationEofBofLocate) {
    TestDb db;
    for (const char* n : {"A", "B", "C"}) insertGoods(db.conn, n);
    TADOQuery q(&db.conn);
    q.setSQL("select GoodsNo from HoldGoods order by GoodsNo");
    q.Open();
    QStringList seen;
    while (!q.Eof()) {
        seen << q.FieldByName("GoodsNo").AsString();
        q.Next();
    }
    EXPECT_EQ(seen, QStringList({"A", "B", "C"}));
    q.Last();
    EXPECT_EQ(q.FieldByName("GoodsNo").AsString(), "C");
    q.First();
    EXPECT_TRUE(q.Bof());
    // With the third argument true, both the field name and the value match ignoring case. B is
    // found at RecNo 1, so RecNo counts from 0.
    EXPECT_TRUE(q.Locate("goodsno", "b", true));
    EXPECT_EQ(q.RecNo(), 1);
    // Without that argument the match is exact, and "b" does not find "B".
    EXPECT_FALSE(q.Locate("GoodsNo", "b"));
    // "where 0" selects no rows. An empty result reports Eof, RecNo -1 and empty field text.
    q.setSQL("select GoodsNo from HoldGoods where 0");
    q.Open();
    EXPECT_TRUE(q.Eof());
    EXPECT_TRUE(q.IsEmpty());
    EXPECT_EQ(q.RecNo(), -1);
    q.Next();  // harmless on an empty result
    EXPECT_EQ(q.FieldByName("GoodsNo").AsString(), "");
}

TEST(Transaction, RollbackLeavesNothingAndAnEscapingErrorRollsBack) {
    TestDb db;
    db.conn.BeginTrans();
    insertGoods(db.conn, "T1");
    db.conn.RollbackTrans();
    // The error escapes before Commit, so the guard's destructor rolls T2 back and no transaction
    // is left open.
    try {
        TTransaction t(db.conn);
        insertGoods(db.conn, "T2");
        db.conn.Execute("insert into NoSuchTable values (1)");
        t.Commit();
    } catch (const EDatabaseError&) {}
    EXPECT_FALSE(db.conn.InTransaction());
    {
        TTransaction t(db.conn);
        insertGoods(db.conn, "T3");
        t.Commit();
    }
    TADOQuery q(&db.conn);
    q.setSQL("select GoodsNo from HoldGoods");
    q.Open();
    // T1 was rolled back and T2 was undone by the guard, so only T3 remains.
    ASSERT_EQ(q.RecordCount(), 1);
    EXPECT_EQ(q.FieldByName("GoodsNo").AsString(), "T3");
}

// Each test gets a fresh database and a query over HoldGoods. setUpdateTable makes GoodsNo the key
// that Post and Delete use to find the stored row.
class Editing : public ::testing::Test {
protected:
    TestDb db;
    TADOQuery q{&db.conn};
    void SetUp() override {
        q.setSQL(
            "select GoodsNo,GoodsName,Brand,Model,Upward,Length,Width,Height,Weight,COLOR,GoodsRemark from HoldGoods");
        q.setUpdateTable("HoldGoods", {"GoodsNo"});
        q.Open();
    }
    // The where text is pasted into the SQL as it is. The default "1" counts every row.
    int stored(const QString& where = "1") {
        TADOQuery c(&db.conn);
        c.setSQL("select count(*) as n from HoldGoods where " + where);
        c.Open();
        return c.FieldByName("n").AsInteger();
    }
};

TEST_F(Editing, AppendPostEditAndDelete) {
    q.Append();
    EXPECT_EQ(q.State(), TDataSetState::dsInsert);
    q.FieldByName("GoodsNo").SetValue("G'1");
    q.FieldByName("Length").SetValue("600");
    q.FieldByName("Weight").SetValue("20");
    q.Post();
    EXPECT_EQ(q.State(), TDataSetState::dsBrowse);
    // typeof proves that the text "600" was stored as an integer and not as text.
    EXPECT_EQ(stored("GoodsNo = 'G''1' and Length = 600 and typeof(Length) = 'integer'"), 1);

    q.Edit();
    q.FieldByName("GoodsName").SetValue("改名");
    // The stored row is found by the key as it was read, so changing the key rewrites that row
    // instead of adding one.
    q.FieldByName("GoodsNo").SetValue("G2");  // the key itself may change
    q.Post();
    EXPECT_EQ(stored("GoodsNo = 'G2' and GoodsName = '改名'"), 1);
    EXPECT_EQ(stored(), 1);

    q.Edit();
    q.FieldByName("GoodsName").SetValue("丢弃");
    q.Cancel();
    EXPECT_EQ(q.FieldByName("GoodsName").AsString(), "改名");

    q.Delete();
    EXPECT_EQ(stored(), 0);
    EXPECT_TRUE(q.IsEmpty());
    // Deleting from an empty result throws.
    EXPECT_THROW(q.Delete(), EDatabaseError);
}

TEST_F(Editing, ValuesThatDoNotFitTheColumnStoreNothing) {
    // The values are a fraction, a value past each end of the int range, a number with trailing
    // letters and exponent notation. None of them fits the integer Length column.
    for (const char* bad : {"600.5", "2147483648", "-2147483649", "12abc", "1e3"}) {
        q.Append();
        q.FieldByName("GoodsNo").SetValue("BAD");
        q.FieldByName("Length").SetValue(bad);
        EXPECT_THROW(q.Post(), EDatabaseError) << bad;
        // A refused Post leaves the row in insert state, which is why Cancel is needed before the
        // next Append.
        EXPECT_EQ(q.State(), TDataSetState::dsInsert);
        q.Cancel();
    }
    EXPECT_EQ(stored(), 0);
    EXPECT_TRUE(q.IsEmpty());
    q.Append();
    q.FieldByName("GoodsNo").SetValue("MAX");
    // The largest int is stored as it is.
    q.FieldByName("Length").SetValue("2147483647");
    q.Post();
    EXPECT_EQ(stored("Length = 2147483647"), 1);
}

TEST_F(Editing, CancelledAppendRestoresTheRowAndAMoveWhileEditingPosts) {
    insertGoods(db.conn, "A");
    insertGoods(db.conn, "B");
    // The query is reopened to see rows A and B, and Next moves to B.
    q.Open();
    q.Next();
    q.Append();
    q.Cancel();
    EXPECT_EQ(q.RecordCount(), 2);
    EXPECT_EQ(q.FieldByName("GoodsNo").AsString(), "B");
    q.Edit();
    q.FieldByName("Brand").SetValue("品牌");
    // Moving away while editing posts the edit first.
    q.First();
    EXPECT_EQ(stored("GoodsNo = 'B' and Brand = '品牌'"), 1);
    // Writing outside edit state is refused.
    EXPECT_THROW(q.FieldByName("Brand").SetValue("x"), EDatabaseError);
}

// Two copies of the program on one file: a save writes only the fields it
// changed, and only over the values it read; anything else is refused, and
// the list then shows what is stored.
TEST_F(Editing, ASaveOverAnotherProgramsChangeIsRefusedAndWritesNothing) {
    // This is the exact text a refused save must show under the given caption.
    const QString refused = "该记录已被另一个程序修改或删除，本次修改没有保存。";
    insertGoods(db.conn, "A", "甲");
    insertGoods(db.conn, "B", "乙");
    q.Open();
    // A second connection with its own query, using the same SQL and key, stands in for another
    // copy of the program.
    TADOConnection other;
    other.Open(makeConnectionString(db.path, tms::kDatabasePassword));
    TADOQuery theirs(&other);
    theirs.setSQL(q.SQLText());
    theirs.setUpdateTable("HoldGoods", {"GoodsNo"});
    theirs.Open();
    // The check is true only if Post throws and the shown text is the refusal.
    auto postRefused = [&] {
        try {
            q.Post();
        } catch (const EDatabaseError& e) {
            EXPECT_EQ(e.shownAs("保存出错"), refused);
            return true;
        }
        return false;
    };

    // Different fields of one record: both edits stay (the remark was NULL).
    theirs.Edit();
    theirs.FieldByName("GoodsName").SetValue("他们的名");
    theirs.Post();
    // Only GoodsRemark changed here, and its read value, NULL, still matches the stored one, so
    // the other copy's new name is kept.
    q.Edit();
    q.FieldByName("GoodsRemark").SetValue("我们的备注");
    q.Post();
    EXPECT_EQ(stored("GoodsName = '他们的名' and GoodsRemark = '我们的备注'"), 1);

    // The same field: refused; the stored value is shown, not ours.
    other.Execute("update HoldGoods set Brand = '他们' where GoodsNo = 'A'");
    q.Edit();
    q.FieldByName("Brand").SetValue("我们");
    EXPECT_TRUE(postRefused());
    EXPECT_EQ(stored("Brand = '我们'"), 0);
    EXPECT_EQ(q.State(), TDataSetState::dsBrowse);
    EXPECT_EQ(q.FieldByName("Brand").AsString(), "他们");
    EXPECT_EQ(q.FieldByName("GoodsName").AsString(), "他们的名");

    // A deleted record: refused, nothing comes back, and it leaves the list.
    other.Execute("delete from HoldGoods where GoodsNo = 'A'");
    q.Edit();
    q.FieldByName("GoodsName").SetValue("新名");
    EXPECT_TRUE(postRefused());
    EXPECT_EQ(stored(), 1);
    EXPECT_EQ(q.State(), TDataSetState::dsBrowse);
    EXPECT_EQ(q.RecordCount(), 1);
    EXPECT_EQ(q.FieldByName("GoodsNo").AsString(), "B");

    // An edit that changes nothing writes nothing, so it is no error; a
    // delete of a record already gone just drops it.
    other.Execute("delete from HoldGoods where GoodsNo = 'B'");
    q.Edit();
    q.FieldByName("Length").SetValue("600");
    EXPECT_NO_THROW(q.Post());
    EXPECT_NO_THROW(q.Delete());
    EXPECT_TRUE(q.IsEmpty());
}

// Edits the layer cannot make as asked are refused whole, with a message
// that says why, and write nothing; a row the database gave its key can be
// edited once appended.
TEST_F(Editing, WhatCannotBeStoredAsAskedIsRefusedAndAnAssignedKeyIsKept) {
    // Both lines share OrderFormNo 'O', which is the declared key, so the key finds two rows.
    db.conn.Execute("insert into HoldOrderFormList(OrderFormNo,GoodsNo,Amount,Sequence) values ('O','A',1,1)");
    db.conn.Execute("insert into HoldOrderFormList(OrderFormNo,GoodsNo,Amount,Sequence) values ('O','B',1,2)");
    insertGoods(db.conn, "A", "甲");
    TADOQuery lines(&db.conn);
    lines.setSQL(
        "select L.OrderFormNo,L.Amount,G.GoodsName from HoldOrderFormList L join HoldGoods G on G.GoodsNo = "
        "L.GoodsNo");
    lines.setUpdateTable("HoldOrderFormList", {"OrderFormNo"});
    lines.Open();
    auto refusal = [](const std::function<void()>& f) {
        try {
            f();
        } catch (const EDatabaseError& e) {
            return e.message();
        }
        return QString("<none>");
    };
    auto first = [&](const char* sql) {
        TADOQuery c(&db.conn);
        c.setSQL(sql);
        c.Open();
        return c.Fields(0).AsString();
    };
    auto amounts = [&] { return first("select group_concat(Amount) from HoldOrderFormList"); };
    // The key finds two rows.
    lines.Edit();
    lines.FieldByName("Amount").SetValue("5");
    // Post is called a second time only to print its message if the check fails.
    EXPECT_TRUE(refusal([&] { lines.Post(); }).contains("多条记录")) << refusal([&] { lines.Post(); }).toStdString();
    // This refusal leaves the row in edit state, unlike the refused conflicting save above.
    EXPECT_EQ(lines.State(), TDataSetState::dsEdit);
    lines.Cancel();
    EXPECT_TRUE(refusal([&] { lines.Delete(); }).contains("多条记录"));
    EXPECT_EQ(amounts(), "1,1");
    // A field of the joined table.
    db.conn.Execute("update HoldOrderFormList set OrderFormNo='P' where GoodsNo='B'");
    lines.Open();
    lines.Edit();
    lines.FieldByName("Amount").SetValue("7");
    lines.FieldByName("GoodsName").SetValue("改名");
    // GoodsName comes from the joined HoldGoods and not from the update table, so the whole save
    // is refused. Amount keeps 1 as well.
    EXPECT_TRUE(refusal([&] { lines.Post(); }).contains("GoodsName")) << refusal([&] { lines.Post(); }).toStdString();
    EXPECT_EQ(amounts(), "1,1");
    EXPECT_EQ(first("select GoodsName from HoldGoods"), "甲");

    // Keyed by the rowid the database gives a new row.
    TADOQuery byRow(&db.conn);
    byRow.setSQL("select rowid,GoodsNo,GoodsName from HoldGoods");
    // With rowid as the key, a new row has no key until it is stored. Post must read back the
    // rowid it was given so that the later edit can find the row.
    byRow.setUpdateTable("HoldGoods", {"rowid"});
    byRow.Open();
    byRow.Append();
    byRow.FieldByName("GoodsNo").SetValue("N");
    byRow.Post();
    EXPECT_FALSE(byRow.FieldByName("rowid").IsNull());
    byRow.Edit();
    byRow.FieldByName("GoodsName").SetValue("新");
    EXPECT_EQ(refusal([&] { byRow.Post(); }), "<none>");
    EXPECT_EQ(stored("GoodsNo = 'N' and GoodsName = '新'"), 1);
}

TEST(Connection, AFileOrFolderThatCannotBeWrittenIsNamedInChinese) {
    TestDb db;
    db.conn.Close();
    const QString folder = QFileInfo(db.path).absolutePath();
    // The folder is made reachable for the other user that the scopes below switch to.
    AsOtherUser::shareFolder(db.dir.path(), folder);
    const QString text = makeConnectionString(db.path, tms::kDatabasePassword);
    // Returns the error from one write, or an error with the text "written" if the write succeeds.
    auto failureOfAWrite = [](TADOConnection& c) {
        try {
            c.Execute("insert into HoldVehicles(VehicleNo) values ('X')");
        } catch (const EDatabaseError& e) {
            return e;
        }
        return EDatabaseError("written");
    };
    // English words outside the names of the file and its folder.
    auto english = [&](QString s) {
        // The native forms of the file and folder names are removed first. Any run of three ASCII
        // letters that remains counts as English.
        s.remove(QDir::toNativeSeparators(db.path)).remove(QDir::toNativeSeparators(folder));
        return s.contains(QRegularExpression("[A-Za-z]{3}"));
    };

    // A read-only file opens for reading only.
    AsOtherUser::setMode(db.path, 0444);
    {
        AsOtherUser nobody;
        TADOConnection c;
        ASSERT_NO_THROW(c.Open(text));
        EXPECT_TRUE(c.writeProblem().contains("只读")) << c.writeProblem().toStdString();
        EXPECT_TRUE(c.writeProblem().contains(QDir::toNativeSeparators(db.path)));
        const EDatabaseError e = failureOfAWrite(c);
        EXPECT_EQ(e.fault(), TDbFault::readOnly) << e.message().toStdString();
        EXPECT_FALSE(english(e.message())) << e.message().toStdString();
    }
    // A folder that takes no file: the file opens for writing, the journal
    // of a write cannot be made.
    AsOtherUser::setMode(db.path, 0666);
    // The file is writable, but the folder, at 0555, refuses new files.
    AsOtherUser::setMode(folder, 0555);
    {
        AsOtherUser nobody;
        TADOConnection c;
        ASSERT_NO_THROW(c.Open(text));
        EXPECT_TRUE(c.writeProblem().contains("文件夹“" + QDir::toNativeSeparators(folder) + "”"))
            << c.writeProblem().toStdString();
        const EDatabaseError e = failureOfAWrite(c);
        EXPECT_EQ(e.fault(), TDbFault::noFolder) << e.message().toStdString();
        EXPECT_FALSE(english(e.message())) << e.message().toStdString();
    }
    AsOtherUser::setMode(folder, 0755);
    TADOConnection c;
    c.Open(text);
    // With the folder writable again, writeProblem is empty and the insert succeeds.
    EXPECT_EQ(c.writeProblem(), "");
    c.Execute("insert into HoldVehicles(VehicleNo) values ('X')");
    // A taken number and a file another connection writes speak Chinese too.
    const EDatabaseError taken = failureOfAWrite(c);
    EXPECT_EQ(taken.fault(), TDbFault::taken);
    TADOConnection other;
    other.Open(text);
    // While the other connection holds a transaction open, c's write is reported as busy.
    other.BeginTrans();
    const EDatabaseError busy = failureOfAWrite(c);
    EXPECT_EQ(busy.fault(), TDbFault::busy);
    EXPECT_FALSE(english(busy.message() + taken.message())) << (busy.message() + taken.message()).toStdString();
}

// The file goes bad under the open connection: another key's file copied
// over it, cut short, emptied, another file renamed over it. Every read and
// write then names the file in Chinese, says nothing in the library's
// words, and leaves the bad file as it is.
TEST(Connection, AFileThatGoesBadUnderTheConnectionIsNamedInChineseAndNotWritten) {
    // Each entry damages the file under the still-open db.conn in a different way.
    const std::pair<const char*, std::function<void(TestDb&)>> damages[] = {
        {"another key's file copied over", [](TestDb& db) { db.copyAnotherKeysFileOver(); }},
        {"cut to half", [](TestDb& db) { db.cutTo(QFileInfo(db.path).size() / 2); }},
        {"cut to 100 bytes", [](TestDb& db) { db.cutTo(100); }},
        {"cut to 0 bytes", [](TestDb& db) { db.cutTo(0); }},
        {"another file renamed over", [](TestDb& db) { db.renameAnotherFileOver(); }},
    };
    auto failureOf = [](const std::function<void()>& work) {
        try {
            work();
        } catch (const EDatabaseError& e) {
            return e;
        }
        return EDatabaseError("no failure");
    };
    // Every damage gets a fresh TestDb with one goods row in it.
    for (const auto& [how, damage] : damages) {
        SCOPED_TRACE(how);
        TestDb db;
        insertGoods(db.conn, "G1");
        damage(db);
        // The damaged bytes are kept, so the comparison at the end shows that neither the read nor
        // the write changed the file.
        const QByteArray bad = db.bytes();
        const EDatabaseError read = failureOf([&] {
            TADOQuery q(&db.conn);
            q.setSQL("select * from HoldGoods");
            q.Open();
        });
        const EDatabaseError write =
            failureOf([&] { db.conn.Execute("insert into HoldVehicles(VehicleNo) values ('X')"); });
        for (const EDatabaseError& e : {read, write}) {
            EXPECT_EQ(e.fault(), TDbFault::damaged) << e.message().toStdString();
            // namesFileInChinese checks the message against the file's path.
            EXPECT_TRUE(namesFileInChinese(e.message(), db.path)) << e.message().toStdString();
        }
        EXPECT_EQ(db.bytes(), bad);
    }
}
