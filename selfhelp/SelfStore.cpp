/*
 * Implements the saved self-service loadings over the ADO connection. `save` checks the name and
 * the pieces, then, inside one `TTransaction`, checks the name again, checks the container, and
 * writes the header, the batch rows and the piece rows before committing. `load` resets the
 * loading and reads the header, the container size, the batches joined to HoldGoods and the pieces
 * joined to HoldGoods, filling the loading through `beginView`, `addViewBatch` and `addViewPiece`.
 * `remove` deletes the pieces, then the batches, then the header in one transaction. Database
 * errors arrive as `std::exception` and become the result's message.
 */
#include "selfhelp/SelfStore.h"

#include <QDate>
#include <charconv>
#include <exception>
#include <string_view>

#include "platform/AdoDb.h"
#include "platform/Codes.h"
#include "platform/TextConvert.h"

namespace tms {

// Shared by `save` and `load` when the container's row is gone.
const char* const kVehicleMissing = "该箱柜不存在，可能已经删除!";

namespace {

// Only space, tab, CR and LF count as blank; an empty string is blank.
bool allBlank(std::string_view t) {
    for (char c : t)
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return false;
    return true;
}

// Corners are stored with two decimals. to_chars/from_chars, so the locale
// a window may have set never turns the point into a comma.
double twoDecimals(double v) {
    char buf[64];
    // Rounds through fixed two-decimal text: 1234.5678 becomes "1234.57" and then 1234.57. A value
    // too large for 64 characters in fixed form fails here and is stored unrounded.
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 2);
    if (ec != std::errc()) return v;
    double r = v;
    std::from_chars(buf, end, r);
    // -0.001 gives "-0.00", which is -0.0; it compares equal to 0 and is stored as +0.0.
    return r == 0 ? 0.0 : r;  // no "-0" from a tiny negative
}

std::string errorText(const std::exception& e) { return e.what(); }

// Takes the orientation of the batch with the piece's batch number, else the one named by the
// piece's place text, else 0.
int batchOrientation(const TSelfLoading& loading, const TgoodsinfoSelf& p) {
    for (const SelfBatch& b : loading.batches())
        if (b.batch == p.batch) return b.placeType;
    const Orientation* o = orientationByText(p.placeText);
    return o ? o->number : 0;
}

}  // namespace

TSelfSaveResult TSelfStore::save(const std::string& name, const TSelfLoading& loading, const std::string& date) {
    TSelfSaveResult r;
    // Each refusal returns a copy with `ok` still false and the check that refused.
    const auto refuse = [&r](const char* text, TSelfSaveCheck check) {
        r.message = text;
        r.refused = check;
        return r;
    };
    // These two checks need no database, so they run before any transaction is opened.
    if (allBlank(name)) return refuse("请录入装箱名称!", TSelfSaveCheck::noName);
    if (loading.pieceArr().empty()) return refuse("您还没有添加货物，请添加货物!", TSelfSaveCheck::noGoods);
    try {
        // The look-ups run under the hold the loading is written under, so
        // another copy of the program can neither save the name nor delete
        // or resize the container in between.
        TTransaction t(conn_);
        TADOQuery check(&conn_);
        check.setSQL(QStringLiteral("select count(*) as n from HoldSelfHelpOrderForm where SelfHelpOrderFormNo = ?"));
        check.bind(1, qs(name));
        check.Open();
        // Returning from inside the try leaves `t` uncommitted; the same holds for the container
        // refusals below.
        if (check.FieldByName(QStringLiteral("n")).AsInteger() > 0)
            return refuse("该名称已经存在，请重新录入!", TSelfSaveCheck::nameTaken);
        // A loading opened for viewing counts as having no container to save.
        if (!loading.hasContainer() || loading.viewOnly())
            return refuse("请先选择一个箱柜", TSelfSaveCheck::noContainer);
        const std::optional<TVehicleSize> box = vehicleSize(loading.vehicleNo());
        if (!box) return refuse(kVehicleMissing, TSelfSaveCheck::noContainer);
        // The stored size must equal the chosen one exactly, compared as doubles.
        if (box->L != loading.containerL() || box->W != loading.containerW() || box->H != loading.containerH())
            return refuse("该箱柜的尺寸已被修改，请重新选择箱柜后再装箱!", TSelfSaveCheck::noContainer);
        // An empty `date` becomes today's date as yyyy-MM-dd, the text `list` sorts by.
        const QString day = date.empty() ? QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) : qs(date);

        // The name column SELFHELPORDERFORMNAME and HOLDUSER are written as empty text.
        conn_.Execute(QStringLiteral("insert into HoldSelfHelpOrderForm(SELFHELPORDERFORMNO,SELFHELPORDERFORMNAME,"
                                     "VEHICLENO,HOLDDATE,HOLDUSER) values (?,?,?,?,?)"),
                      {qs(name), QString(""), qs(loading.vehicleNo()), day, QString("")});
        TPreparedStatement batch(conn_, QStringLiteral("insert into HoldSelfHelpOrderFormList(ORDERFORMNO,GOODSNO,"
                                                       "AMOUNT,SEQUENCE,PLACEDIRECTION,RGPLACETYPE) "
                                                       "values (?,?,?,?,?,?)"));
        // The batch's `fillOrder` goes to PLACEDIRECTION, and `placeType` goes to RGPLACETYPE.
        for (const SelfBatch& b : loading.batches())
            batch.run({qs(name), qs(b.goodsNo), b.amount, b.batch, b.fillOrder, b.placeType});
        TPreparedStatement piece(conn_,
                                 QStringLiteral("insert into HoldSelfHelpList(LISTID,ORDERFORMNO,GOODSNO,FLOOR,BCD,BCW,"
                                                "BCH,BCD2,BCW2,BCH2,DX,DY,DZ,RGPLACETYPE) "
                                                "values (?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
        // Axes are stored as x→BCD, z→BCW, y→BCH (`load` reads them back the same way). FLOOR
        // holds the piece's batch number, and DX/DY/DZ are always 0.
        for (const TgoodsinfoSelf& p : loading.pieceArr())
            piece.run({p.ListId, qs(name), qs(p.GoodsNo), p.batch, twoDecimals(p.x0), twoDecimals(p.z0),
                       twoDecimals(p.y0), twoDecimals(p.x1), twoDecimals(p.z1), twoDecimals(p.y1), 0, 0, 0,
                       batchOrientation(loading, p)});
        // Reached only when every write succeeded; an exception before it skips the commit.
        t.Commit();
    } catch (const std::exception& e) {
        // A database failure leaves `refused` at none, telling it apart from a check.
        r.message = errorText(e);
        return r;
    }
    r.ok = true;
    r.message = "保存成功!";
    return r;
}

std::vector<std::string> TSelfStore::list() {
    TADOQuery qy(&conn_);
    // The date is yyyy-MM-dd text, so it sorts by day; rows of one day are in
    // the order they were written, and the later one comes first.
    qy.setSQL(
        QStringLiteral("select SelfHelpOrderFormNo from HoldSelfHelpOrderForm "
                       "order by HoldDate desc, rowid desc"));
    qy.Open();
    std::vector<std::string> names;
    for (qy.First(); !qy.Eof(); qy.Next()) names.push_back(ss(qy.Fields(0).AsString()));
    return names;
}

TSelfLoadResult TSelfStore::load(const std::string& name, TSelfLoading& loading) {
    TSelfLoadResult r;
    // Reset first, so every early return leaves the loading empty without resetting again.
    loading.reset();
    try {
        TADOQuery qy(&conn_);
        qy.setSQL(QStringLiteral("select VehicleNo from HoldSelfHelpOrderForm where SelfHelpOrderFormNo = ?"));
        qy.bind(1, qs(name));
        qy.Open();
        if (qy.IsEmpty()) {
            r.status = TSelfLoadStatus::notFound;
            r.message = "该装箱不存在，可能已经删除!";
            return r;
        }
        // The container number is returned even when its container is missing.
        r.vehicleNo = ss(qy.Fields(0).AsString());
        const auto size = vehicleSize(r.vehicleNo);
        if (!size) {
            r.status = TSelfLoadStatus::vehicleMissing;
            r.message = kVehicleMissing;
            return r;
        }
        // The container is set only after its size was found.
        loading.beginView(r.vehicleNo, size->L, size->W, size->H);

        // The inner join drops batches whose goods were deleted; Sequence gives batch order.
        qy.setSQL(QStringLiteral(
            "select A.OrderFormNo,A.GoodsNo,A.Amount,A.Sequence,A.PlaceDirection,A.RGPlaceType,B.GoodsName,"
            "B.Length,B.Width,B.Height,B.Weight,B.Color from HoldSelfHelpOrderFormList A,HoldGoods B "
            "where A.GoodsNo = B.GoodsNo and A.OrderFormNo = ? order by A.Sequence"));
        qy.bind(1, qs(name));
        qy.Open();
        if (qy.IsEmpty()) {
            // `beginView` already ran, so the loading is reset again.
            loading.reset();
            r.status = TSelfLoadStatus::noBatches;
            r.message = "该装箱的货物都已删除，无法显示!";
            return r;
        }
        for (qy.First(); !qy.Eof(); qy.Next()) {
            SelfBatch b;
            b.colorText = ss(qy.FieldByName(QStringLiteral("Color")).AsString());
            b.batch = qy.FieldByName(QStringLiteral("Sequence")).AsInteger();
            b.goodsName = ss(qy.FieldByName(QStringLiteral("GoodsName")).AsString());
            b.goodsNo = ss(qy.FieldByName(QStringLiteral("GoodsNo")).AsString());
            b.amount = qy.FieldByName(QStringLiteral("Amount")).AsInteger();
            b.L = qy.FieldByName(QStringLiteral("Length")).AsFloat();
            b.W = qy.FieldByName(QStringLiteral("Width")).AsFloat();
            b.H = qy.FieldByName(QStringLiteral("Height")).AsFloat();
            b.weight = qy.FieldByName(QStringLiteral("Weight")).AsFloat();
            b.fillOrder = qy.FieldByName(QStringLiteral("PlaceDirection")).AsInteger();
            b.placeType = qy.FieldByName(QStringLiteral("RGPlaceType")).AsInteger();
            loading.addViewBatch(b);
        }

        // Pieces whose goods are gone are dropped; zero pieces still ends as ok.
        qy.setSQL(QStringLiteral(
            "select A.ListId,A.OrderFormNo,A.GoodsNo,A.Floor,A.bcd,A.bcw,A.bch,A.Bcd2,A.Bcw2,A.Bch2,A.dx,A.dy,A.dz,"
            "A.RGPlaceType,B.GoodsName,B.Length,B.Width,B.Height,B.Weight,B.Color from HoldSelfHelpList A,HoldGoods B "
            "where A.GoodsNo = B.GoodsNo and A.OrderFormNo = ? order by A.ListId"));
        qy.bind(1, qs(name));
        qy.Open();
        for (qy.First(); !qy.Eof(); qy.Next()) {
            TgoodsinfoSelf p;
            p.ListId = qy.FieldByName(QStringLiteral("ListId")).AsInteger();
            p.GoodsNo = ss(qy.FieldByName(QStringLiteral("GoodsNo")).AsString());
            p.GoodsName = ss(qy.FieldByName(QStringLiteral("GoodsName")).AsString());
            p.L = static_cast<float>(qy.FieldByName(QStringLiteral("Length")).AsFloat());
            p.W = static_cast<float>(qy.FieldByName(QStringLiteral("Width")).AsFloat());
            p.H = static_cast<float>(qy.FieldByName(QStringLiteral("Height")).AsFloat());
            p.weight = qy.FieldByName(QStringLiteral("Weight")).AsFloat();
            // FLOOR holds the batch number that `save` wrote there.
            p.batch = qy.FieldByName(QStringLiteral("Floor")).AsInteger();
            p.shown = 1;
            p.alpha = 1;
            // Colour components are scaled from 0–255 to 0–1, e.g. 255,128,0 gives 1.0, about
            // 0.502 and 0.0.
            if (const auto rgb = parseColorText(ss(qy.FieldByName(QStringLiteral("Color")).AsString()))) {
                p.red = static_cast<float>(rgb->r / 255.0);
                p.green = static_cast<float>(rgb->g / 255.0);
                p.blue = static_cast<float>(rgb->b / 255.0);
            } else {
                p.red = p.green = p.blue = 0.5f;  // drawn grey
            }
            p.x0 = qy.FieldByName(QStringLiteral("bcd")).AsFloat();
            p.y0 = qy.FieldByName(QStringLiteral("bch")).AsFloat();
            p.z0 = qy.FieldByName(QStringLiteral("bcw")).AsFloat();
            p.x1 = qy.FieldByName(QStringLiteral("Bcd2")).AsFloat();
            p.y1 = qy.FieldByName(QStringLiteral("Bch2")).AsFloat();
            p.z1 = qy.FieldByName(QStringLiteral("Bcw2")).AsFloat();
            p.placeText = placeTextOf(qy.FieldByName(QStringLiteral("RGPlaceType")).AsInteger());
            loading.addViewPiece(std::move(p));
        }
    } catch (const std::exception& e) {
        // Whatever was already added is discarded along with the container.
        loading.reset();
        r.status = TSelfLoadStatus::failed;
        r.message = errorText(e);
        return r;
    }
    r.status = TSelfLoadStatus::ok;
    return r;
}

std::string TSelfStore::deleteCheck(const std::string& comboText, bool firstItemSelected) {
    // Touches no database, which is why it is static.
    if (allBlank(comboText) || firstItemSelected) return "请选择一个装箱!";
    return {};
}

TSelfDeleteResult TSelfStore::remove(const std::string& name) {
    TSelfDeleteResult r;
    try {
        TTransaction t(conn_);
        // Piece rows and batch rows go before the header, all inside one transaction.
        conn_.Execute(QStringLiteral("delete from HoldSelfHelpList where OrderFormNo = ?"), {qs(name)});
        conn_.Execute(QStringLiteral("delete from HoldSelfHelpOrderFormList where OrderFormNo = ?"), {qs(name)});
        conn_.Execute(QStringLiteral("delete from HoldSelfHelpOrderForm where SelfHelpOrderFormNo = ?"), {qs(name)});
        t.Commit();
    } catch (const std::exception& e) {
        r.message = errorText(e);
        return r;
    }
    r.ok = true;
    return r;
}

std::vector<std::string> TSelfStore::vehicleNumbers() {
    TADOQuery qy(&conn_);
    // Rows come back in rowid order, the table's own order.
    qy.setSQL(QStringLiteral("select VehicleNo from HoldVehicles order by rowid"));
    qy.Open();
    std::vector<std::string> out;
    for (qy.First(); !qy.Eof(); qy.Next()) out.push_back(ss(qy.Fields(0).AsString()));
    return out;
}

std::optional<TVehicleSize> TSelfStore::vehicleSize(const std::string& vehicleNo) {
    TADOQuery qy(&conn_);
    qy.setSQL(QStringLiteral("select ContainerL,ContainerW,ContainerH from HoldVehicles where VehicleNo = ?"));
    qy.bind(1, qs(vehicleNo));
    qy.Open();
    // Only the first matching row is read; no row gives none.
    if (qy.IsEmpty()) return std::nullopt;
    TVehicleSize v;
    v.L = qy.FieldByName(QStringLiteral("ContainerL")).AsFloat();
    v.W = qy.FieldByName(QStringLiteral("ContainerW")).AsFloat();
    v.H = qy.FieldByName(QStringLiteral("ContainerH")).AsFloat();
    return v;
}

}  // namespace tms
