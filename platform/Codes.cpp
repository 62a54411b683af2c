/*
 * Implements the shared codes. The six orientations are a constant table, looked up by code, by
 * stored text or by number. Colours pack into one integer and unpack again, and a strict reader
 * takes colour texts. Switches turn order codes into their texts. GBK widths come from iconv:
 * convertGbk feeds gbkWidth, which padGbk uses. ratioText shapes its result through numberText.
 */
#include "platform/Codes.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <iconv.h>

namespace tms {

namespace {
// Rows stand in number order 1..6, which lets orientationByNumber index by number - 1. Example:
// row 2 puts W along X, H up and L across.
const std::array<Orientation, 6> kOrientations{{
    {1, "DMJX", "立放，正向", 0, 2, 1},
    {2, "DMJY", "立放，横向", 1, 2, 0},
    {3, "JMJX", "侧放，正向", 0, 1, 2},
    {4, "JMJY", "侧放，横向", 2, 1, 0},
    {5, "CMJX", "卧放，横向", 2, 0, 1},
    {6, "CMJY", "卧放，正向", 1, 0, 2},
}};
}  // namespace

const std::array<Orientation, 6>& orientations() { return kOrientations; }

const Orientation* orientationByCode(std::string_view code) {
    for (const auto& o : kOrientations)
        if (code == o.code) return &o;
    return nullptr;
}

const Orientation* orientationByText(std::string_view placeText) {
    for (const auto& o : kOrientations)
        if (placeText == o.placeText) return &o;
    return nullptr;
}

const Orientation* orientationByNumber(int number) {
    if (number < 1 || number > 6) return nullptr;
    return &kOrientations[number - 1];
}

// Example: orientation 2 (alongX 1, alongY 2, alongZ 0) with L=4, W=3, H=2 gives x=3, y=2, z=4.
Extents extentsOf(const Orientation& o, double L, double W, double H) {
    const double side[3] = {L, W, H};
    return {side[o.alongX], side[o.alongY], side[o.alongZ]};
}

// Example: 197121 = 1 + 2*256 + 3*65536 gives r=1, g=2, b=3; bits above the lowest 24 are dropped.
void TColor2RGB(int color, int& r, int& g, int& b) {
    r = color & 255;
    g = (color & 65280) >> 8;
    b = (color & 16711680) >> 16;
}

int RGB2TColor(int r, int g, int b) { return r + 256 * g + 65536 * b; }

std::optional<Rgb> parseColorText(std::string_view text) {
    int parts[3];
    size_t pos = 0;
    for (int i = 0; i < 3; ++i) {
        if (i > 0) {
            if (pos >= text.size() || text[pos] != ',') return std::nullopt;
            ++pos;
        }
        size_t start = pos;
        int v = 0;
        // Failing as soon as the value passes 255 keeps v small on a long run of digits; "256"
        // fails at its third digit.
        while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
            v = v * 10 + (text[pos] - '0');
            if (v > 255) return std::nullopt;
            ++pos;
        }
        // An empty part fails here. So does a part longer than three digits such as "0001", whose
        // value stays within 255 and so passes the check above.
        if (pos == start || pos - start > 3) return std::nullopt;
        parts[i] = v;
    }
    // Anything after the third number, such as a fourth part or a trailing space, rejects the
    // whole text.
    if (pos != text.size()) return std::nullopt;
    return Rgb{parts[0], parts[1], parts[2]};
}

std::string colorText(int r, int g, int b) {
    return std::to_string(r) + "," + std::to_string(g) + "," + std::to_string(b);
}

std::string colorText(int color) {
    int r, g, b;
    TColor2RGB(color, r, g, b);
    return colorText(r, g, b);
}

std::string countTypeText(int code) {
    switch (code) {
    case 0: return "A类";
    case 1: return "B类";
    default: return "";
    }
}

std::string loadingTypeText(int code) {
    switch (code) {
    case 0: return "无限制";
    case 1: return "平放";
    case 2: return "纵放";
    default: return "";
    }
}

std::string restrictText(int flag) {
    switch (flag) {
    case 1: return "有";
    case 0: return "无";
    default: return "";
    }
}

std::string yesNoText(int flag) {
    switch (flag) {
    case 1: return "是";
    case 0: return "否";
    default: return "";
    }
}

namespace {
// Width of one UTF-8 sequence when iconv cannot help: ASCII 1, else 2.
int fallbackWidth(std::string_view s) {
    // Continuation bytes (10xxxxxx) add nothing, so each multi-byte sequence counts once, as 2.
    int w = 0;
    for (unsigned char c : s) {
        if (c < 0x80)
            ++w;
        else if ((c & 0xC0) != 0x80)
            w += 2;
    }
    return w;
}
}  // namespace

bool convertGbk(std::string_view in, bool fromUtf8, std::string& out, const TUnconvertible& unconvertible) {
    iconv_t cd = fromUtf8 ? iconv_open("GBK", "UTF-8") : iconv_open("UTF-8", "GBK");
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    std::string buf(in);  // iconv wants a writable input pointer
    char* inp = buf.data();
    size_t inLeft = buf.size();
    char chunk[512];
    // Each iconv call writes at most one 512-byte chunk, which is appended before the error test
    // so that no converted bytes are lost.
    while (inLeft > 0) {
        char* outp = chunk;
        size_t outLeft = sizeof chunk;
        const size_t rc = iconv(cd, &inp, &inLeft, &outp, &outLeft);
        out.append(chunk, sizeof chunk - outLeft);
        // E2BIG only means the chunk is full, so the loop calls again; any other failure leaves
        // inp on a character that cannot be converted.
        if (rc == static_cast<size_t>(-1) && errno != E2BIG) {
            // Skip one character of the input: a whole UTF-8 sequence, or
            // one (lead) byte of GBK.
            size_t len = 1;
            // For UTF-8 the skip takes the lead byte and its continuation bytes, bounded by what
            // is left. For GBK a byte of 0x81 or above takes its trail byte too, when one remains.
            if (fromUtf8) {
                while (len < inLeft && (static_cast<unsigned char>(inp[len]) & 0xC0) == 0x80) ++len;
            } else if (static_cast<unsigned char>(inp[0]) >= 0x81 && inLeft >= 2) {
                len = 2;
            }
            unconvertible(std::string_view(inp, len), out);
            inp += len;
            inLeft -= len;
        }
    }
    iconv_close(cd);
    return true;
}

int gbkWidth(std::string_view utf8) {
    // A character the code page lacks, or broken UTF-8, counts by the
    // fallback rule; everything else by its GBK bytes.
    int unconverted = 0;
    std::string gbk;
    // Example: "A中" converts to 3 GBK bytes, so its width is 3. With no converter, the whole text
    // counts by the fallback rule.
    if (!convertGbk(utf8, true, gbk, [&](std::string_view seq, std::string&) { unconverted += fallbackWidth(seq); }))
        return fallbackWidth(utf8);
    return static_cast<int>(gbk.size()) + unconverted;
}

std::string padGbk(std::string_view utf8, int width) {
    std::string out(utf8);
    int w = gbkWidth(utf8);
    // A text already at or over the width comes back unchanged.
    if (w < width) out.append(static_cast<size_t>(width - w), ' ');
    return out;
}

std::string add0(long long n) {
    std::string s = std::to_string(n);
    if (s.size() < 6) s.insert(0, 6 - s.size(), '0');
    return s;
}

std::string_view trimBlanks(std::string_view text) {
    const auto b = text.find_first_not_of(" \t");
    if (b == std::string_view::npos) return {};
    // A text that is empty or all blanks gives an empty view; any other result points into the
    // caller's text.
    return text.substr(b, text.find_last_not_of(" \t") - b + 1);
}

std::string numberText(double v) {
    // to_chars writes as printf does in the C locale, never in the one set.
    char buf[64];
    const auto written = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 15);
    return std::string(buf, written.ptr);
}

std::string ratioText(double goodsVolume, double capacity) {
    // The negated test also turns away a NaN capacity.
    if (!(capacity > 0)) return std::string();
    const double ratio = goodsVolume / capacity * 100;
    // Kept to two decimals: ties go to the even hundredth (the default
    // rounding mode of nearbyint).
    const double kept = std::nearbyint(ratio / 0.01) * 0.01;
    return numberText(kept) + "%";
}

}  // namespace tms
