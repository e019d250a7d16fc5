#include "base/TextForm.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <unordered_set>
#include <vector>

namespace base {

namespace {

// Writes with a stack of its own instead of a call per level, so a value nested as deep as memory allows is
// written whole; a container met again inside itself is written as [...] or {...}.
class TextWriter {
public:
    explicit TextWriter(QString& out)
        : out_(out) {}

    void write(const Value& v) {
        writeOne(v);
        while (!open_.empty()) {
            Frame& f = open_.back();
            if (f.list) {
                if (f.next == f.list->size()) {
                    close(u']');
                    continue;
                }
                if (f.next) out_ += u", ";
                // The frame may move once the item opens a frame of its own.
                writeOne((*f.list)[f.next++]);
                continue;
            }
            const auto& entries = f.map->entries();
            if (f.next == static_cast<std::int64_t>(entries.size())) {
                close(u'}');
                continue;
            }
            const Map::Entry& e = entries[static_cast<std::size_t>(f.next)];
            if (!f.atValue) {
                if (f.next) out_ += u", ";
                f.atValue = true;
                writeOne(e.key);
                continue;
            }
            out_ += u": ";
            f.atValue = false;
            ++f.next;
            writeOne(e.value);
        }
    }

private:
    struct Frame {
        const List* list;
        const Map* map;
        const Shared* container;
        std::int64_t next = 0;
        // A map's entry whose key is written and whose value comes next.
        bool atValue = false;
    };

    // Writes a value that holds no other, or opens a list or map.
    void writeOne(const Value& v) {
        switch (v.kind()) {
        case Value::Kind::Null:
            out_ += u"null";
            return;
        case Value::Kind::Bool:
            out_ += v.toBool() ? u"true" : u"false";
            return;
        case Value::Kind::Int: {
            // Digits straight into the text: no string of their own, as interpolation of counters makes many.
            char digits[24];
            const auto end = std::to_chars(digits, digits + sizeof digits, v.toInt()).ptr;
            out_.append(QLatin1StringView(digits, end - digits));
            return;
        }
        case Value::Kind::Double:
            out_ += doubleToString(v.toDouble());
            return;
        case Value::Kind::String:
            out_ += v.toString();
            return;
        case Value::Kind::Function:
            out_ += v.asFunction()->textForm();
            return;
        case Value::Kind::Object:
            out_ += v.asObject()->textForm();
            return;
        case Value::Kind::Weak:
            out_ += v.asWeak()->textForm();
            return;
        case Value::Kind::List:
            open(Frame{v.asList(), nullptr, v.asList()}, u'[', u']');
            return;
        case Value::Kind::Map:
            open(Frame{nullptr, v.asMap(), v.asMap()}, u'{', u'}');
            return;
        }
    }

    void open(Frame frame, char16_t openMark, char16_t closeMark) {
        out_ += openMark;
        if (isOpen(frame.container)) {
            out_ += u"...";
            out_ += closeMark;
            return;
        }
        open_.push_back(frame);
        if (!openSet_.empty()) openSet_.insert(frame.container);
    }

    void close(char16_t closeMark) {
        out_ += closeMark;
        if (!openSet_.empty()) {
            openSet_.erase(open_.back().container);
            if (open_.size() <= kLinearDepth) openSet_.clear();
        }
        open_.pop_back();
    }

    // Whether the container is being written: a look along the stack while it is short, a set once it is deep.
    bool isOpen(const Shared* container) {
        if (open_.size() < kLinearDepth) {
            for (const Frame& f : open_)
                if (f.container == container) return true;
            return false;
        }
        if (openSet_.empty())
            for (const Frame& f : open_)
                openSet_.insert(f.container);
        return openSet_.contains(container);
    }

    static constexpr std::size_t kLinearDepth = 32;
    QString& out_;
    std::vector<Frame> open_;
    std::unordered_set<const Shared*> openSet_;
};

int digitValue(char16_t c, int radix) {
    int d = -1;
    if (c >= u'0' && c <= u'9')
        d = c - u'0';
    else if (c >= u'a' && c <= u'z')
        d = c - u'a' + 10;
    else if (c >= u'A' && c <= u'Z')
        d = c - u'A' + 10;
    return d < radix ? d : -1;
}

bool isDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

} // namespace

bool isScriptSpace(char16_t c) noexcept {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000 ||
           c == 0xFEFF;
}

QStringView trimScriptSpace(QStringView text) noexcept {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isScriptSpace(text[begin].unicode()))
        ++begin;
    while (end > begin && isScriptSpace(text[end - 1].unicode()))
        --end;
    return text.mid(begin, end - begin);
}

QString textForm(const Value& v) {
    if (v.isString()) return v.toString();
    QString out;
    appendTextForm(out, v);
    return out;
}

void appendTextForm(QString& out, const Value& v) {
    TextWriter(out).write(v);
}

namespace {
char* copyText(char* out, std::string_view s) {
    std::memcpy(out, s.data(), s.size());
    return out + s.size();
}
// The digits of a short decimal such as 0.25 or 12.5 without the general search: the first count of places k at
// which d * 10^k rounds to an integer m with m / 10^k == d. While 10^(k+1) times the spacing of doubles at d is at
// most 1/4, no other decimal of as few significant digits lies within that spacing of d, so m is the shortest
// form and the one the general search finds; the product's rounding error stays below 1/4 too, so rounding it
// finds m when m exists.
bool shortDecimalDigits(double d, char* digits, int& count, int& exp10) {
    static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8, 1e9,
                                         1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18};
    int e = 0;
    std::frexp(d, &e);
    const double spacing = std::ldexp(1.0, std::max(e - 53, -1074));
    for (int places = 1; places + 1 < static_cast<int>(std::size(kPowers)); ++places) {
        if (kPowers[places + 1] * spacing > 0.25) return false;
        const double scaled = std::nearbyint(d * kPowers[places]);
        if (scaled >= 9007199254740992.0) return false;
        if (scaled / kPowers[places] != d) continue;
        count = static_cast<int>(std::to_chars(digits, digits + 20, static_cast<std::uint64_t>(scaled)).ptr - digits);
        exp10 = count - 1 - places;
        return true;
    }
    return false;
}

// Shortest round-trip digits of a positive finite d, and the power of ten of the first.
void shortestDigits(double d, char* digits, int& count, int& exp10) {
    if (shortDecimalDigits(d, digits, count, exp10)) return;
    char sci[32];
    const char* sciEnd = std::to_chars(sci, sci + sizeof sci, d, std::chars_format::scientific).ptr;
    const char* e = std::find(static_cast<const char*>(sci), sciEnd, 'e');
    count = 0;
    for (const char* c = sci; c < e; ++c) {
        if (*c != '.') digits[count++] = *c;
    }
    std::from_chars(e + (e[1] == '+' ? 2 : 1), sciEnd, exp10);
}

} // namespace

char* writeDouble(char* out, double d) {
    if (std::isnan(d)) return copyText(out, "NaN");
    if (std::signbit(d)) {
        *out++ = '-';
        d = -d;
    }
    if (std::isinf(d)) return copyText(out, "Infinity");
    // Below 2^53 every integer is a double of its own, so a whole value's shortest digits are its own.
    if (d < 9007199254740992.0 && d == std::floor(d)) {
        out = std::to_chars(out, out + 20, static_cast<std::uint64_t>(d)).ptr;
        return copyText(out, ".0");
    }
    // Shortest round-trip digits and the power of ten of the first; place the point as the script language does.
    char digits[24];
    int k = 0;
    int exp10 = 0;
    shortestDigits(d, digits, k, exp10);
    const std::string_view all(digits, static_cast<std::size_t>(k));
    const int n = exp10 + 1;
    if (k <= n && n <= 21) {
        out = copyText(out, all);
        out = std::fill_n(out, n - k, '0');
        return copyText(out, ".0");
    }
    if (0 < n && n <= 21) {
        out = copyText(out, all.substr(0, static_cast<std::size_t>(n)));
        *out++ = '.';
        return copyText(out, all.substr(static_cast<std::size_t>(n)));
    }
    if (-6 < n && n <= 0) {
        out = copyText(out, "0.");
        out = std::fill_n(out, -n, '0');
        return copyText(out, all);
    }
    *out++ = digits[0];
    if (k > 1) {
        *out++ = '.';
        out = copyText(out, all.substr(1));
    }
    *out++ = 'e';
    *out++ = n - 1 >= 0 ? '+' : '-';
    return std::to_chars(out, out + 4, std::abs(n - 1)).ptr;
}

void appendDouble(std::string& out, double d) {
    char buf[kDoubleTextMax];
    out.append(buf, writeDouble(buf, d));
}

QString doubleToFixed(double d, int digits) {
    if (!std::isfinite(d) || std::fabs(d) >= 1e21) return doubleToString(d);
    const double magnitude = std::fabs(d);
    // Decimal places of the exact value: one for each binary place below the units.
    int places = 0;
    if (magnitude != 0) {
        int exponent = 0;
        const auto mantissa = static_cast<std::uint64_t>(std::ldexp(std::frexp(magnitude, &exponent), 53));
        places = std::max(0, 53 - exponent - std::countr_zero(mantissa));
    }
    // Below 1e21 with at most 1,126 places (the smallest subnormal).
    char buffer[1200];
    // The exact value has `places` decimals, the last of them a 5: only with one place more than asked is there
    // a tie, which printf rounds to even. Otherwise printf's correct rounding is the same.
    if (places != digits + 1) {
        std::snprintf(buffer, sizeof buffer, "%.*f", digits, d);
        return QString::fromLatin1(buffer);
    }
    // The exact digits, cut after `digits` places and rounded up: the tie goes away from zero.
    std::snprintf(buffer, sizeof buffer, "%.*f", places, magnitude);
    std::string out(buffer);
    const std::size_t point = out.find('.');
    const char next = out[point + 1 + static_cast<std::size_t>(digits)];
    out.resize(digits == 0 ? point : point + 1 + static_cast<std::size_t>(digits));
    if (next >= '5') {
        std::size_t i = out.size();
        for (;;) {
            if (i == 0) {
                out.insert(out.begin(), '1');
                break;
            }
            char& c = out[--i];
            if (c == '.') continue;
            if (c != '9') {
                ++c;
                break;
            }
            c = '0';
        }
    }
    if (std::signbit(d)) out.insert(out.begin(), '-');
    return QString::fromLatin1(out.data(), static_cast<qsizetype>(out.size()));
}

QString fileSizeText(std::int64_t bytes) {
    constexpr std::int64_t mb = 1'048'576;
    constexpr std::int64_t gb = 1'073'741'824;
    constexpr std::int64_t tb = 1'099'511'627'776;
    const auto format = [](std::int64_t b, std::int64_t unit, const char* suffix) {
        return doubleToFixed(static_cast<double>(b) / static_cast<double>(unit), 2) + QLatin1StringView(suffix);
    };
    if (bytes < mb) return format(bytes, 1024, "KB");
    if (bytes < gb) return format(bytes, mb, "MB");
    if (bytes < tb) return format(bytes, gb, "GB");
    return QStringLiteral("文件超过1TB");
}

QString doubleToString(double d) {
    std::string out;
    appendDouble(out, d);
    return QString::fromLatin1(out.data(), static_cast<qsizetype>(out.size()));
}

std::optional<std::int64_t> intTryParse(QStringView text) {
    QStringView s = trimScriptSpace(text);
    bool negative = false;
    if (!s.isEmpty() && (s[0] == u'+' || s[0] == u'-')) {
        negative = s[0] == u'-';
        s = s.mid(1);
    }
    int radix = 10;
    if (s.size() > 2 && s[0] == u'0' && (s[1] == u'x' || s[1] == u'X')) {
        radix = 16;
        s = s.mid(2);
    }
    if (s.isEmpty()) return std::nullopt;
    // Decimals must fit the signed range; hexadecimal may use all 64 bits.
    const std::uint64_t limit =
        radix == 16 ? std::numeric_limits<std::uint64_t>::max()
                    : static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + (negative ? 1 : 0);
    std::uint64_t acc = 0;
    for (const QChar c : s) {
        const int d = digitValue(c.unicode(), radix);
        if (d < 0) return std::nullopt;
        if (acc > (limit - static_cast<std::uint64_t>(d)) / static_cast<std::uint64_t>(radix)) return std::nullopt;
        acc = acc * static_cast<std::uint64_t>(radix) + static_cast<std::uint64_t>(d);
    }
    return static_cast<std::int64_t>(negative ? 0 - acc : acc);
}

std::optional<double> doubleTryParse(QStringView text) {
    QStringView s = trimScriptSpace(text);
    bool negative = false;
    if (!s.isEmpty() && (s[0] == u'+' || s[0] == u'-')) {
        negative = s[0] == u'-';
        s = s.mid(1);
    }
    if (s == u"NaN") return std::numeric_limits<double>::quiet_NaN();
    if (s == u"Infinity") return negative ? -HUGE_VAL : HUGE_VAL;
    // digits [. digits] [e [sign] digits], with at least one digit in the mantissa.
    std::string buf;
    buf.reserve(static_cast<std::size_t>(s.size()));
    qsizetype i = 0;
    int intDigits = 0;
    int leadingFracZeros = 0;
    bool significant = false;
    for (; i < s.size() && isDigit(s[i].unicode()); ++i) {
        significant = significant || s[i] != u'0';
        if (significant) ++intDigits;
        buf += static_cast<char>(s[i].unicode());
    }
    if (i < s.size() && s[i] == u'.') {
        buf += '.';
        for (++i; i < s.size() && isDigit(s[i].unicode()); ++i) {
            if (!significant && s[i] == u'0') ++leadingFracZeros;
            significant = significant || s[i] != u'0';
            buf += static_cast<char>(s[i].unicode());
        }
    }
    if (buf.size() - (buf.find('.') == std::string::npos ? 0 : 1) == 0) return std::nullopt;
    long long exp = 0;
    if (i < s.size() && (s[i] == u'e' || s[i] == u'E')) {
        buf += 'e';
        ++i;
        if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) buf += static_cast<char>(s[i++].unicode());
        const auto expStart = buf.size();
        for (; i < s.size() && isDigit(s[i].unicode()); ++i)
            buf += static_cast<char>(s[i].unicode());
        if (buf.size() == expStart) return std::nullopt;
        const bool negativeExp = buf[expStart - 1] == '-';
        const auto res = std::from_chars(buf.data() + expStart, buf.data() + buf.size(), exp);
        if (res.ec != std::errc()) exp = std::numeric_limits<int>::max();
        if (negativeExp) exp = -exp;
    }
    if (i != s.size()) return std::nullopt;
    double d = 0;
    const auto res = std::from_chars(buf.data(), buf.data() + buf.size(), d);
    if (res.ec == std::errc::result_out_of_range) {
        // Too large or too small for a double: which one depends on where the first significant digit sits.
        const long long magnitude = exp + (intDigits > 0 ? intDigits : -leadingFracZeros);
        d = magnitude > 0 ? HUGE_VAL : 0.0;
    } else if (res.ec != std::errc()) {
        return std::nullopt;
    }
    return negative ? -d : d;
}

Value numTryParse(QStringView text) {
    if (const auto i = intTryParse(text)) return Value(*i);
    if (const auto d = doubleTryParse(text)) return Value(*d);
    return Value();
}

} // namespace base
