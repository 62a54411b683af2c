// Writing plan rows to the keyed database file.

#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <random>

#include "engine/PlanRows.h"
#include "tests/support/TestDb.h"

using tms::PlanRow;

namespace {

PlanRow piece(const std::string& id, const std::string& goods, double x, double y, double z, int container = 1) {
    PlanRow r;
    r.listId = id;
    r.goodsNo = goods;
    r.bcd = x;
    r.bch = y;
    r.bcw = z;
    r.bcd2 = x + 600;
    r.bch2 = y + 300;
    r.bcw2 = z + 412.5;
    r.vehicleOrder = container;
    r.placeType = "侧放，正向";
    return r;
}

// The second piece starts at w = 412.5, where the first ends, and has the same d and h extents, so
// the two form one pile along w.
std::vector<PlanRow> twoPieces(const std::string& goods) {
    return {piece(goods + "000001", goods, 0, 0, 0), piece(goods + "000002", goods, 0, 0, 412.5)};
}

// Counts one order's stored plan rows. The order number is bound as a parameter, so quotes in it
// need no escaping.
int rowCount(TADOConnection& c, const QString& order) {
    TADOQuery q(&c);
    q.setSQL("select count(*) as n from HoldList where OrderFormNo = ?");
    q.bind(1, order);
    q.Open();
    return q.FieldByName("n").AsInteger();
}

}  // namespace

TEST(PlanWrite, WithPilesEveryColumnIsStoredAsGiven) {
    TestDb db;
    auto rows = twoPieces("G'1");  // a quote in the goods number
    // Grouping runs before a write with piles on. Below, the second piece takes the first piece's
    // id as its floor and that piece's near corner (0, 0, 0) as its origin.
    tms::groupPiles(rows);
    tms::writePlanRows(db.conn, "O'1", rows, true);

    TADOQuery q(&db.conn);
    q.setSQL("select * from HoldList where OrderFormNo = ? order by ListId");
    q.bind(1, QString("O'1"));
    q.Open();
    ASSERT_EQ(q.RecordCount(), 2);
    EXPECT_EQ(q.FieldByName("ListId").AsString(), "G'1000001");
    EXPECT_EQ(q.FieldByName("GoodsNo").AsString(), "G'1");
    EXPECT_EQ(q.FieldByName("PlaceType").AsString(), "侧放，正向");
    EXPECT_EQ(q.FieldByName("bcw2").AsFloat(), 412.5);
    EXPECT_EQ(q.FieldByName("bcd2").AsFloat(), 600);
    EXPECT_EQ(q.FieldByName("vehicleOrder").AsInteger(), 1);
    q.Next();
    EXPECT_EQ(q.FieldByName("bcw").AsFloat(), 412.5);
    EXPECT_EQ(q.FieldByName("floor").AsString(), "G'1000001");
    EXPECT_FALSE(q.FieldByName("dz").IsNull());
    EXPECT_EQ(q.FieldByName("dz").AsFloat(), 0);
}

TEST(PlanWrite, WithoutPilesTheGoodsNumberIsThePileAndTheOriginStaysEmpty) {
    TestDb db;
    auto rows = twoPieces("G1");
    // Without piles each row's floor becomes its goods number and the origin columns stay null, as
    // the loop below checks.
    tms::setGoodsAsFloor(rows);
    int steps = 0;
    // The callback runs once per written row, so two rows give two steps.
    tms::writePlanRows(db.conn, "O1", rows, false, [&] { ++steps; });
    EXPECT_EQ(steps, 2);

    TADOQuery q(&db.conn);
    q.setSQL("select floor,dx,dy,dz from HoldList where OrderFormNo = 'O1'");
    q.Open();
    ASSERT_EQ(q.RecordCount(), 2);
    for (q.First(); !q.Eof(); q.Next()) {
        EXPECT_EQ(q.FieldByName("floor").AsString(), "G1");
        EXPECT_TRUE(q.FieldByName("dx").IsNull());
        EXPECT_TRUE(q.FieldByName("dy").IsNull());
        EXPECT_TRUE(q.FieldByName("dz").IsNull());
    }
}

TEST(PlanWrite, AFailurePartWayLeavesTheDatabaseAsItWas) {
    TestDb db;
    // The order already has a plan, and another order has one too.
    tms::writePlanRows(db.conn, "O1", twoPieces("OLD"), false);
    tms::writePlanRows(db.conn, "O2", twoPieces("X"), false);
    db.conn.Execute(
        "create trigger stop_third before insert on HoldList when new.ListId = 'G000003' "
        "begin select raise(abort, 'disk full'); end");

    std::vector<PlanRow> rows;
    // Five pieces at d = 600, 1200 and so on up to 3000, each 600 long, touch end to end along d.
    // Their ids run from G000001 to G000005, and the trigger refuses the third.
    for (int i = 1; i <= 5; ++i) rows.push_back(piece("G00000" + std::to_string(i), "G", 600.0 * i, 0, 0));
    tms::groupPiles(rows);
    int steps = 0;
    try {
        tms::writePlanRows(db.conn, "O1", rows, true, [&] { ++steps; });
        FAIL() << "the write should fail";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.message().contains("错误代码 1811")) << e.message().toStdString();  // a trigger's refusal
    }
    // The callback ran after the first two inserts but not for the refused third.
    EXPECT_EQ(steps, 2);
    // No transaction is left open. O1 keeps its two OLD rows, not the two new rows inserted before
    // the refusal.
    EXPECT_FALSE(db.conn.InTransaction());

    TADOQuery q(&db.conn);
    q.setSQL("select ListId from HoldList where OrderFormNo = 'O1' order by ListId");
    q.Open();
    ASSERT_EQ(q.RecordCount(), 2);
    EXPECT_EQ(q.FieldByName("ListId").AsString(), "OLD000001");
    EXPECT_EQ(rowCount(db.conn, "O2"), 2);

    // The same rows go in once the obstacle is gone, replacing the old plan.
    db.conn.Execute("drop trigger stop_third");
    // Rewriting O1 drops its two OLD rows and stores the five new ones, and O2 keeps its own rows.
    tms::writePlanRows(db.conn, "O1", rows, true);
    EXPECT_EQ(rowCount(db.conn, "O1"), 5);
    EXPECT_EQ(rowCount(db.conn, "O2"), 2);
}

TEST(PlanWrite, InsideACallersTransactionOnlyThisWriteIsUndone) {
    TestDb db;
    db.conn.Execute(
        "create trigger stop_second before insert on HoldList when new.ListId = 'G000002' "
        "begin select raise(abort, 'refused'); end");
    // The caller's transaction holds an uncommitted header row. The failed write must undo its own
    // G000001 insert, but it must not end the transaction or lose the header.
    TTransaction t(db.conn);
    db.conn.Execute("insert into HoldOrderForm(OrderFormNo) values ('O1')");
    EXPECT_THROW(tms::writePlanRows(db.conn, "O1", twoPieces("G"), false), EDatabaseError);
    EXPECT_TRUE(db.conn.InTransaction());
    EXPECT_EQ(rowCount(db.conn, "O1"), 0);

    // A second write in the same open transaction succeeds, and the commit keeps both this write
    // and the header.
    tms::writePlanRows(db.conn, "O1", twoPieces("H"), false);
    t.Commit();
    EXPECT_EQ(rowCount(db.conn, "O1"), 2);
    TADOQuery q(&db.conn);
    q.setSQL("select count(*) as n from HoldOrderForm");
    q.Open();
    EXPECT_EQ(q.FieldByName("n").AsInteger(), 1);
}

TEST(PlanWrite, ContainerCountIsTheLargestNumberAndZeroWithoutRows) {
    TestDb db;
    EXPECT_EQ(tms::storedContainerCount(db.conn, "O1"), 0);
    // Containers 1 and 3 are used, with none in 2. The count is the largest container number, 3,
    // not the number of containers used, 2.
    tms::writePlanRows(db.conn, "O1", {piece("A000001", "A", 0, 0, 0, 1), piece("A000002", "A", 0, 0, 0, 3)}, false);
    EXPECT_EQ(tms::storedContainerCount(db.conn, "O1"), 3);
    EXPECT_EQ(tms::storedContainerCount(db.conn, "O2"), 0);
}

namespace {

// The pile passes as a walk over the stored rows of each container: one
// ordered query per pass, every row compared with the reference row, the
// joined rows updated where they stand.
struct WalkRow {
    // Stored row's rowid, read as rid, so each update hits exactly the row that was read.
    qlonglong rowid;
    QString listId, goods, floor;
    // near and far are the two corners in d, h, w order (bcd/bch/bcw and bcd2/bch2/bcw2). origin
    // holds the stored dx, dy and dz.
    double near[3], far[3], origin[3];
};

std::vector<WalkRow> walkQuery(TADOConnection& c, const QString& order, int v, const char* orderBy) {
    TADOQuery q(&c);
    q.setSQL(QString("select rowid as rid,* from HoldList where OrderFormNo = ? and vehicleorder = ? order by ") +
             orderBy);
    q.bind(1, order);
    q.bind(2, v);
    q.Open();
    std::vector<WalkRow> out;
    for (q.First(); !q.Eof(); q.Next())
        out.push_back(
            {q.FieldByName("rid").Value().toLongLong(),
             q.FieldByName("ListId").AsString(),
             q.FieldByName("GoodsNo").AsString(),
             q.FieldByName("floor").AsString(),
             {q.FieldByName("bcd").AsFloat(), q.FieldByName("bch").AsFloat(), q.FieldByName("bcw").AsFloat()},
             {q.FieldByName("bcd2").AsFloat(), q.FieldByName("bch2").AsFloat(), q.FieldByName("bcw2").AsFloat()},
             {q.FieldByName("dx").AsFloat(), q.FieldByName("dy").AsFloat(), q.FieldByName("dz").AsFloat()}});
    return out;
}

// p and q are the axes on which a row must match the pile exactly, and j is the axis along which
// pieces chain. The first pass gives each pile start its own id and near corner. Later passes take
// the pile ids and origins already stored.
void walkPass(TADOConnection& c, const QString& order, int v, const char* orderBy, int p, int q, int j,
              bool firstPass) {
    std::vector<WalkRow> rows = walkQuery(c, order, v, orderBy);
    if (rows.empty()) return;
    // ref is the row that opened the current pile; joined rows receive its floor and origin.
    WalkRow ref = rows.front();
    // end is the far j coordinate of the previous row in sort order, not of ref, so a chain grows
    // one touching piece at a time. In twoPieces, the first row sets end to 412.5, and the second
    // row, whose near w is 412.5, joins.
    double end = ref.far[j];
    if (firstPass) {
        ref.floor = ref.listId;
        std::copy(ref.near, ref.near + 3, ref.origin);
    }
    auto update = [&](const WalkRow& r, const QString& floor, const double* o) {
        c.Execute("update HoldList set floor = ?, dx = ?, dy = ?, dz = ? where rowid = ?",
                  {floor, o[0], o[1], o[2], r.rowid});
    };
    // The first row cannot join, because its near j differs from its own far j, so it always opens
    // a pile.
    for (WalkRow& r : rows) {
        if (r.goods == ref.goods && r.near[p] == ref.near[p] && r.far[p] == ref.far[p] && r.near[q] == ref.near[q] &&
            r.far[q] == ref.far[q] && r.near[j] == end) {
            update(r, ref.floor, ref.origin);
        } else {
            // Only the first pass writes pile starts. Later passes keep the stored id and origin
            // of a pile start and just make it the new reference.
            if (firstPass) {
                r.floor = r.listId;
                std::copy(r.near, r.near + 3, r.origin);
                update(r, r.floor, r.origin);
            }
            ref = r;
        }
        end = r.far[j];
    }
}

// Runs three passes per container, from 1 up to the largest stored container number, in one
// transaction. The passes chain along w with d and h fixed, then along h with d and w fixed, then
// along d with w and h fixed. Each pass sorts so that the chain axis comes last.
void walkPiles(TADOConnection& c, const QString& order) {
    const int sm = tms::storedContainerCount(c, order.toStdString());
    TTransaction t(c);
    for (int v = 1; v <= sm; ++v) {
        walkPass(c, order, v, "goodsNo,bcd,bcd2,bch,bch2,bcw,bcw2", 0, 1, 2, true);
        walkPass(c, order, v, "goodsNo,bcd,bcd2,bcw,bcw2,bch,bch2", 0, 2, 1, false);
        walkPass(c, order, v, "goodsNo,bcw,bcw2,bch,bch2,bcd,bcd2", 2, 1, 0, false);
    }
    t.Commit();
}

// Maps each ListId to its floor, dx, dy and dz as raw values, so nulls are not turned into numbers
// before the comparison.
std::map<std::string, std::vector<QVariant>> storedPiles(TADOConnection& c, const QString& order) {
    TADOQuery q(&c);
    q.setSQL("select ListId,floor,dx,dy,dz from HoldList where OrderFormNo = ?");
    q.bind(1, order);
    q.Open();
    std::map<std::string, std::vector<QVariant>> out;
    for (q.First(); !q.Eof(); q.Next())
        out[q.FieldByName("ListId").AsString().toStdString()] = {
            q.FieldByName("floor").Value(), q.FieldByName("dx").Value(), q.FieldByName("dy").Value(),
            q.FieldByName("dz").Value()};
    return out;
}

// Pieces of several goods packed without overlap into a few containers,
// most of them in touching rows, in a random order. Goods numbers that
// differ only in letter case sort together in the table but are different
// goods.
std::vector<PlanRow> randomPacking(std::mt19937& rng) {
    struct Kind {
        const char* goods;
        int a, b, c;
    };
    const Kind kinds[] = {{"A", 2, 1, 1}, {"a", 2, 1, 1}, {"B", 1, 1, 2}, {"b", 1, 2, 1}, {"A-1", 1, 1, 1}};
    // Each container is an 8 × 5 × 5 grid of cells measuring 300 in d, 250 in h and 400 in w.
    constexpr int NX = 8, NY = 5, NZ = 5;
    std::vector<PlanRow> rows;
    int serial = 0;
    for (int v = 1; v <= 3; ++v) {
        // used marks occupied cells so that pieces never overlap. It starts empty for each of the
        // three containers.
        bool used[NX][NY][NZ] = {};
        const Kind* kind = &kinds[rng() % 5];
        bool turned = false;
        for (int x = 0; x < NX; ++x)
            for (int y = 0; y < NY; ++y)
                for (int z = 0; z < NZ; ++z) {
                    // About one cell in eight stays empty, which breaks chains. About one in four
                    // switches the kind and may turn it, which swaps its d and w cell counts.
                    if (used[x][y][z] || rng() % 8 == 0) continue;
                    if (rng() % 4 == 0) {
                        kind = &kinds[rng() % 5];
                        turned = rng() % 2 == 0;
                    }
                    // These are the cell counts along d, h and w. For example, kind A turned takes
                    // 1 × 1 × 2 cells instead of 2 × 1 × 1.
                    const int a = turned ? kind->c : kind->a, c = turned ? kind->a : kind->c, b = kind->b;
                    // A piece that would leave the grid or cover a used cell is skipped. The next
                    // cell tries again with the same kind.
                    if (x + a > NX || y + b > NY || z + c > NZ) continue;
                    bool free = true;
                    for (int i = x; i < x + a; ++i)
                        for (int k = y; k < y + b; ++k)
                            for (int l = z; l < z + c; ++l) free = free && !used[i][k][l];
                    if (!free) continue;
                    for (int i = x; i < x + a; ++i)
                        for (int k = y; k < y + b; ++k)
                            for (int l = z; l < z + c; ++l) used[i][k][l] = true;
                    PlanRow r;
                    r.goodsNo = kind->goods;
                    // Ids are the goods number plus a serial starting at 100001, such as A100001.
                    // They are unique across all three containers.
                    r.listId = r.goodsNo + std::to_string(100000 + ++serial);
                    r.bcd = 300.0 * x;
                    r.bch = 250.0 * y;
                    r.bcw = 400.0 * z;
                    r.bcd2 = 300.0 * (x + a);
                    r.bch2 = 250.0 * (y + b);
                    r.bcw2 = 400.0 * (z + c);
                    r.vehicleOrder = v;
                    r.placeType = "立放，正向";
                    rows.push_back(r);
                }
    }
    // Shuffling gives the in-memory grouping an input order unlike the walk's sorted queries.
    std::shuffle(rows.begin(), rows.end(), rng);
    return rows;
}

}  // namespace

TEST(PlanWrite, PilesComputedInMemoryAreThoseOfTheWalkOverTheStoredRows) {
    TestDb db;
    std::mt19937 rng(2024);
    int joined = 0;
    for (int round = 0; round < 12; ++round) {
        const QString walked = QString("W%1").arg(round), grouped = QString("G%1").arg(round);
        std::vector<PlanRow> rows = randomPacking(rng);
        // The walk starts from rows stored without pile id or origin.
        tms::writePlanRows(db.conn, walked.toStdString(), rows, true);
        walkPiles(db.conn, walked);

        tms::groupPiles(rows);
        tms::writePlanRows(db.conn, grouped.toStdString(), rows, true);

        const auto expected = storedPiles(db.conn, walked);
        const auto actual = storedPiles(db.conn, grouped);
        // Each map holds every row only because every ListId in a packing is unique.
        ASSERT_EQ(expected.size(), rows.size());
        ASSERT_EQ(actual.size(), rows.size());
        for (const auto& [id, values] : expected) {
            ASSERT_TRUE(actual.count(id)) << id;
            EXPECT_EQ(actual.at(id), values) << "round " << round << ", " << id;
            // A floor that is not the row's own id means the row joined a pile that another row
            // opened.
            if (values[0].toString().toStdString() != id) ++joined;
        }
    }
    EXPECT_GT(joined, 200);  // the packings do chain pieces into piles
}
