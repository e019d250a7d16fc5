#include "base/Json.h"

#include "base/TextForm.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace base {

JsonError::JsonError(const QString& message, int line, int column)
    : std::runtime_error(message.toStdString())
    , message_(message)
    , line_(line)
    , column_(column) {}

namespace {

using Json = nlohmann::json;

struct Position {
    int line = 1;
    int column = 1;
};

// 1-based line and column (in characters) of a byte offset.
Position positionOf(QByteArrayView text, std::size_t offset) {
    Position p;
    const auto end = std::min<std::size_t>(offset, static_cast<std::size_t>(text.size()));
    for (std::size_t i = 0; i < end; ++i) {
        const auto c = static_cast<unsigned char>(text[static_cast<qsizetype>(i)]);
        if (c == '\n') {
            ++p.line;
            p.column = 1;
        } else if ((c & 0xC0) != 0x80) {
            ++p.column;
        }
    }
    return p;
}

// The reason of a parser message, without its "[json.exception...] parse error at line 1, column 2: " prefix
// (we give our own position) and without the echo of the input ("; last read: '...'").
QString reasonOf(const char* what) {
    std::string_view s(what);
    const auto colon = s.find(": ");
    if (s.starts_with("[json.exception") && colon != std::string_view::npos) s.remove_prefix(colon + 2);
    std::string reason(s);
    constexpr std::string_view echo = "; last read: '";
    if (const auto at = reason.find(echo); at != std::string::npos) {
        const auto close = reason.find("'; ", at + echo.size());
        reason.erase(at, close == std::string::npos ? std::string::npos : close + 1 - at);
    }
    return QString::fromStdString(reason);
}

QString fromUtf8(const std::string& s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// Builds Values straight from the parser's events.
class ValueBuilder {
public:
    using number_integer_t = Json::number_integer_t;
    using number_unsigned_t = Json::number_unsigned_t;
    using number_float_t = Json::number_float_t;
    using string_t = Json::string_t;
    using binary_t = Json::binary_t;

    bool null() { return add(Value()); }
    bool boolean(bool b) { return add(Value(b)); }
    bool number_integer(number_integer_t i) { return add(Value(static_cast<std::int64_t>(i))); }
    bool number_unsigned(number_unsigned_t u) {
        if (u > static_cast<number_unsigned_t>(std::numeric_limits<std::int64_t>::max()))
            return add(Value(static_cast<double>(u)));
        return add(Value(static_cast<std::int64_t>(u)));
    }
    bool number_float(number_float_t d, const string_t&) { return add(Value(d)); }
    bool string(string_t& s) { return add(Value(fromUtf8(s))); }
    bool binary(binary_t&) { return false; }

    bool start_object(std::size_t) { return enter(); }
    bool key(string_t& k) {
        pending_.emplace_back(fromUtf8(k));
        return true;
    }
    bool end_object() {
        const std::size_t start = stack_.back().start;
        stack_.pop_back();
        auto map = makeRef<Map>();
        map->reserve(static_cast<std::int64_t>((pending_.size() - start) / 2));
        for (std::size_t i = start; i < pending_.size(); i += 2)
            map->insert(std::move(pending_[i]), std::move(pending_[i + 1]));
        pending_.resize(start);
        return add(Value(std::move(map)));
    }
    bool start_array(std::size_t) { return enter(); }
    bool end_array() {
        const std::size_t start = stack_.back().start;
        stack_.pop_back();
        const auto first = pending_.begin() + static_cast<std::ptrdiff_t>(start);
        std::vector<Value> items(std::make_move_iterator(first), std::make_move_iterator(pending_.end()));
        pending_.resize(start);
        return add(Value::list(std::move(items)));
    }

    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& ex) {
        // The parser counts the offending character as read.
        errorOffset = position > 0 ? position - 1 : 0;
        error = reasonOf(ex.what());
        return false;
    }

    Value result;
    QString error;
    std::size_t errorOffset = 0;
    bool tooDeep = false;

private:
    // An open list or map; its items (keys and values alternating for a map) wait in pending_ from start on, so
    // each container is built once at its final size.
    struct Frame {
        std::size_t start;
    };

    bool enter() {
        if (stack_.size() >= static_cast<std::size_t>(kJsonMaxDepth)) {
            tooDeep = true;
            return false;
        }
        stack_.push_back(Frame{pending_.size()});
        return true;
    }

    bool add(Value v) {
        if (stack_.empty())
            result = std::move(v);
        else
            pending_.push_back(std::move(v));
        return true;
    }

    std::vector<Frame> stack_;
    std::vector<Value> pending_;
};

// ---- decoding

// Plain ASCII, widened in one go.
Value latin1(const char* start, const char* stop) {
    const auto size = static_cast<qsizetype>(stop - start);
    StringWriter w(size);
    char16_t* out = w.data();
    for (qsizetype i = 0; i < size; ++i)
        out[i] = static_cast<unsigned char>(start[i]);
    return w.take(size);
}

// Recently seen strings of plain ASCII: maps of one document repeat the same few keys, and often the same short
// values (type names, alignments), which then share one string each.
class RecentStrings {
public:
    static constexpr std::uint32_t kMaxSize = 32;
    struct Slot {
        std::uint32_t bytesHash = 0;
        std::uint32_t size = 0;
        char bytes[kMaxSize];
        Value text;
        // hashString(text), once asked for.
        std::size_t hash = 0;
        bool hashed = false;
    };

    // The slot of the text [start, stop), at most kMaxSize bytes of plain ASCII; a new text replaces the set's
    // oldest.
    Slot& find(const char* start, const char* stop) {
        const auto size = static_cast<std::uint32_t>(stop - start);
        std::uint32_t h = 2166136261u ^ size;
        for (const char* q = start; q < stop; ++q)
            h = (h ^ static_cast<unsigned char>(*q)) * 16777619u;
        const std::size_t set = (h * 0x9E3779B1u) >> (32 - std::countr_zero(kSets));
        Slot* const ways = &slots_[set * kWays];
        for (std::size_t w = 0; w < kWays; ++w) {
            Slot& s = ways[w];
            if (s.bytesHash == h && s.size == size && s.text.isString() && std::memcmp(s.bytes, start, size) == 0)
                return s;
        }
        Slot& s = ways[nextWay_[set]++ % kWays];
        s.bytesHash = h;
        s.size = size;
        std::memcpy(s.bytes, start, size);
        s.text = latin1(start, stop);
        s.hashed = false;
        return s;
    }

private:
    // Four ways a set, replaced in turn: with one slot a text, two keys of one kind of map that met in a slot
    // pushed each other out at every such map.
    static constexpr std::size_t kWays = 4;
    static constexpr std::size_t kSets = 32;

    std::array<Slot, kSets * kWays> slots_{};
    std::array<std::uint8_t, kSets> nextWay_{};
};

// What a decode works in: the open containers, the values waiting for their container and the recent keys and
// short values. Each decode starts them from nothing. Kept from one document to the next they made a 5 MB document
// decode about 1.5x slower: a stack that grows asks for large blocks, for which glibc first merges the small blocks
// the previous document freed, and the new document's values are then carved from contiguous memory; without it
// they land in the freed blocks one by one, scattered over the heap.
struct DecodeScratch {
    struct Frame {
        std::size_t start;
        std::size_t hashStart;
        bool isMap;
    };
    std::vector<Frame> frames;
    std::vector<Value> pending;
    std::vector<std::size_t> hashes;
    RecentStrings keys;
    RecentStrings values;
};

// Decodes well-formed text in one pass, straight into Values. It accepts exactly what the full parser above
// accepts and gives the same values; on anything else it gives up, and the full parser decodes the text again to
// report the error (or, should the two ever disagree, to give its value).
class FastDecoder {
public:
    FastDecoder(const char* begin, const char* end, DecodeScratch& scratch)
        : p_(begin)
        , end_(end)
        , frames_(scratch.frames)
        , pending_(scratch.pending)
        , hashes_(scratch.hashes)
        , keys_(scratch.keys)
        , values_(scratch.values) {}

    bool decode(Value& result) {
        skipSpace();
        for (;;) {
            Value v;
            if (p_ == end_) return false;
            const char c = *p_;
            if (c == '{' || c == '[') {
                // Empty ones count towards the depth too.
                if (frames_.size() >= static_cast<std::size_t>(kJsonMaxDepth)) return false;
                ++p_;
                skipSpace();
                if (p_ == end_) return false;
                if (*p_ == (c == '{' ? '}' : ']')) {
                    ++p_;
                    v = c == '{' ? Value(makeRef<Map>()) : Value::list();
                } else {
                    frames_.push_back(Frame{pending_.size(), hashes_.size(), c == '{'});
                    if (c == '{' && !key()) return false;
                    continue;
                }
            } else if (!scalar(v)) {
                return false;
            }
            // A value is complete: it joins its container, and the containers it closes join theirs.
            for (;;) {
                if (frames_.empty()) {
                    result = std::move(v);
                    skipSpace();
                    return p_ == end_;
                }
                pending_.push_back(std::move(v));
                skipSpace();
                if (p_ == end_) return false;
                const Frame& top = frames_.back();
                if (*p_ == ',') {
                    ++p_;
                    skipSpace();
                    if (top.isMap && !key()) return false;
                    break;
                }
                if (*p_ != (top.isMap ? '}' : ']')) return false;
                ++p_;
                v = top.isMap ? closeMap(top) : closeList(top);
                frames_.pop_back();
            }
        }
    }

private:
    // An open list or map; its items (keys and values alternating for a map, with the keys' hashes aside) wait in
    // pending_ from `start` on, so that each container is built once at its final size.
    using Frame = DecodeScratch::Frame;

    Value closeList(const Frame& f) {
        const auto first = pending_.begin() + static_cast<std::ptrdiff_t>(f.start);
        std::vector<Value> items(std::make_move_iterator(first), std::make_move_iterator(pending_.end()));
        pending_.resize(f.start);
        return Value::list(std::move(items));
    }

    Value closeMap(const Frame& f) {
        auto map = makeRef<Map>();
        map->reserve(static_cast<std::int64_t>((pending_.size() - f.start) / 2));
        std::size_t h = f.hashStart;
        for (std::size_t i = f.start; i < pending_.size(); i += 2)
            map->insert(std::move(pending_[i]), std::move(pending_[i + 1]), hashes_[h++]);
        pending_.resize(f.start);
        hashes_.resize(f.hashStart);
        return Value(std::move(map));
    }

    void skipSpace() {
        while (p_ != end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t'))
            ++p_;
    }

    // A key and its colon, leaving p_ after the white space that follows.
    bool key() {
        if (p_ == end_ || *p_ != '"') return false;
        const char* start = ++p_;
        const char* stop = plainRunEnd(p_, end_);
        if (stop != end_ && *stop == '"' && stop - start <= RecentStrings::kMaxSize) {
            RecentStrings::Slot& slot = keys_.find(start, stop);
            if (!slot.hashed) {
                slot.hash = hashString(slot.text.toString());
                slot.hashed = true;
            }
            pending_.push_back(slot.text);
            hashes_.push_back(slot.hash);
            p_ = stop + 1;
        } else {
            Value k;
            if (!stringRest(start, k)) return false;
            hashes_.push_back(hashString(k.toString()));
            pending_.push_back(std::move(k));
        }
        skipSpace();
        if (p_ == end_ || *p_ != ':') return false;
        ++p_;
        skipSpace();
        return true;
    }

    bool scalar(Value& v) {
        switch (*p_) {
        case '"':
            return string(v);
        case 't':
            return literal("true", Value(true), v);
        case 'f':
            return literal("false", Value(false), v);
        case 'n':
            return literal("null", Value(), v);
        default:
            return number(v);
        }
    }

    bool literal(std::string_view word, Value value, Value& v) {
        if (static_cast<std::size_t>(end_ - p_) < word.size() || std::memcmp(p_, word.data(), word.size()) != 0)
            return false;
        p_ += word.size();
        v = value;
        return true;
    }

    // -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?  Integers read as int when they fit, else as double.
    bool number(Value& v) {
        const char* start = p_;
        const bool negative = *p_ == '-';
        if (negative) ++p_;
        if (p_ == end_ || !isDigit(*p_)) return false;
        std::uint64_t magnitude = 0;
        bool overflow = false;
        if (*p_ == '0') {
            ++p_;
        } else {
            for (; p_ != end_ && isDigit(*p_); ++p_) {
                overflow = overflow || __builtin_mul_overflow(magnitude, 10u, &magnitude) ||
                           __builtin_add_overflow(magnitude, static_cast<unsigned>(*p_ - '0'), &magnitude);
            }
        }
        bool isDouble = false;
        if (p_ != end_ && *p_ == '.') {
            isDouble = true;
            ++p_;
            if (p_ == end_ || !isDigit(*p_)) return false;
            while (p_ != end_ && isDigit(*p_))
                ++p_;
        }
        if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
            isDouble = true;
            ++p_;
            if (p_ != end_ && (*p_ == '+' || *p_ == '-')) ++p_;
            if (p_ == end_ || !isDigit(*p_)) return false;
            while (p_ != end_ && isDigit(*p_))
                ++p_;
        }
        constexpr auto maxInt = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
        if (!isDouble && !overflow && magnitude <= maxInt + (negative ? 1 : 0)) {
            v = Value(negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude));
            return true;
        }
        // Out of range (overflow or underflow) is left to the full parser.
        double d = 0;
        const auto res = std::from_chars(start, p_, d);
        if (res.ec != std::errc() || res.ptr != p_) return false;
        v = Value(d);
        return true;
    }

    static bool isDigit(char c) { return c >= '0' && c <= '9'; }

    bool string(Value& out) { return stringRest(++p_, out); }

    // Longer values are seldom repeated.
    static constexpr std::ptrdiff_t kSharedValueSize = 16;

    // The rest of a string whose opening quote ends before `start`; p_ ends after the closing quote.
    bool stringRest(const char* start, Value& out) {
        const char* stop = plainRunEnd(start, end_);
        if (stop == end_) return false;
        if (*stop == '"') {
            out = stop - start <= kSharedValueSize ? values_.find(start, stop).text : latin1(start, stop);
            p_ = stop + 1;
            return true;
        }
        // Escapes or other than ASCII: never more UTF-16 units than bytes, so one buffer of the bytes' count.
        const char* close = stop;
        while (close < end_ && *close != '"')
            close += *close == '\\' ? 2 : 1;
        if (close >= end_) return false;
        StringWriter writer(close - start);
        char16_t* w = writer.data();
        char16_t* const first = w;
        for (const char* q = start;;) {
            for (; q < stop; ++q)
                *w++ = static_cast<unsigned char>(*q);
            if (q == close) break;
            const auto c = static_cast<unsigned char>(*q);
            if (c == '\\') {
                if (!escape(q, close, w)) return false;
            } else if (c >= 0x80) {
                if (!utf8(q, close, w)) return false;
            } else {
                return false; // a control character
            }
            stop = plainRunEnd(q, close);
        }
        out = writer.take(w - first);
        p_ = close + 1;
        return true;
    }

    // The end of the run of printable ASCII other than quote and backslash from p on; eight bytes a step.
    static const char* plainRunEnd(const char* p, const char* end) {
        constexpr std::uint64_t ones = 0x0101010101010101ULL, highs = 0x8080808080808080ULL;
        for (; end - p >= 8; p += 8) {
            std::uint64_t w;
            std::memcpy(&w, p, 8);
            const std::uint64_t quote = w ^ (ones * '"'), backslash = w ^ (ones * '\\');
            const std::uint64_t hit =
                (w | ((w - ones * 0x20) & ~w) | ((quote - ones) & ~quote) | ((backslash - ones) & ~backslash)) & highs;
            if (hit) return p + (std::countr_zero(hit) >> 3);
        }
        while (p < end && static_cast<unsigned char>(*p) >= 0x20 && static_cast<unsigned char>(*p) < 0x80 &&
               *p != '"' && *p != '\\')
            ++p;
        return p;
    }

    static int hexValue(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

    // Four hex digits after "\u" at q.
    static int unicodeEscape(const char* q, const char* end) {
        if (end - q < 6 || q[0] != '\\' || q[1] != 'u') return -1;
        int unit = 0;
        for (int i = 2; i < 6; ++i) {
            const int h = hexValue(q[i]);
            if (h < 0) return -1;
            unit = unit * 16 + h;
        }
        return unit;
    }

    static bool escape(const char*& q, const char* end, char16_t*& w) {
        if (end - q < 2) return false;
        char16_t c;
        switch (q[1]) {
        case '"':
        case '\\':
        case '/':
            c = static_cast<char16_t>(q[1]);
            break;
        case 'b':
            c = u'\b';
            break;
        case 'f':
            c = u'\f';
            break;
        case 'n':
            c = u'\n';
            break;
        case 'r':
            c = u'\r';
            break;
        case 't':
            c = u'\t';
            break;
        case 'u': {
            const int unit = unicodeEscape(q, end);
            if (unit < 0) return false;
            // A surrogate without its partner stays the code unit it names, as the script language's decoder
            // keeps it (and the encoder writes it back as the same escape).
            *w++ = static_cast<char16_t>(unit);
            q += 6;
            return true;
        }
        default:
            return false;
        }
        *w++ = c;
        q += 2;
        return true;
    }

    // One well-formed UTF-8 sequence (no overlong forms, no surrogates, nothing beyond U+10FFFF).
    static bool utf8(const char*& q, const char* end, char16_t*& w) {
        const auto b = [&](std::ptrdiff_t i) { return static_cast<unsigned char>(q[i]); };
        const auto c0 = b(0);
        int length;
        unsigned lo = 0x80, hi = 0xBF;
        if (c0 >= 0xC2 && c0 <= 0xDF) {
            length = 2;
        } else if (c0 >= 0xE0 && c0 <= 0xEF) {
            length = 3;
            if (c0 == 0xE0) lo = 0xA0;
            if (c0 == 0xED) hi = 0x9F;
        } else if (c0 >= 0xF0 && c0 <= 0xF4) {
            length = 4;
            if (c0 == 0xF0) lo = 0x90;
            if (c0 == 0xF4) hi = 0x8F;
        } else {
            return false;
        }
        if (end - q < length || b(1) < lo || b(1) > hi) return false;
        char32_t cp = c0 & (0x7F >> length);
        for (int i = 1; i < length; ++i) {
            if ((b(i) & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (b(i) & 0x3F);
        }
        if (cp >= 0x10000) {
            *w++ = QChar::highSurrogate(cp);
            *w++ = QChar::lowSurrogate(cp);
        } else {
            *w++ = static_cast<char16_t>(cp);
        }
        q += length;
        return true;
    }

    const char* p_;
    const char* end_;
    std::vector<Frame>& frames_;
    std::vector<Value>& pending_;
    std::vector<std::size_t>& hashes_;
    RecentStrings& keys_;
    RecentStrings& values_;
};

// ---- encoding

// The text being written: one buffer that grows by doubling, written through a cursor.
class Output {
public:
    // Room for n more bytes at the cursor.
    char* room(std::size_t n) {
        if (static_cast<std::size_t>(limit_ - cursor_) < n) grow(n);
        return cursor_;
    }
    void advance(char* to) { cursor_ = to; }
    void put(char c) {
        *room(1) = c;
        ++cursor_;
    }
    void put(std::string_view s) {
        std::memcpy(room(s.size()), s.data(), s.size());
        cursor_ += s.size();
    }
    QByteArray take() {
        buffer_.truncate(cursor_ ? cursor_ - buffer_.data() : 0);
        // Doubling can leave nearly half the buffer unused; giving it back shrinks the block in place.
        if (buffer_.capacity() - buffer_.size() > buffer_.size() / 4 + 4096) buffer_.squeeze();
        return std::move(buffer_);
    }

private:
    void grow(std::size_t n) {
        const qsizetype used = cursor_ ? cursor_ - buffer_.data() : 0;
        buffer_.resize(std::max<qsizetype>({buffer_.size() * 2, used + static_cast<qsizetype>(n), 256}));
        cursor_ = buffer_.data() + used;
        limit_ = buffer_.data() + buffer_.size();
    }

    QByteArray buffer_;
    char* cursor_ = nullptr;
    char* limit_ = nullptr;
};

constexpr char kHex[] = "0123456789abcdef";

// The string in quotes, as UTF-8 with JSON's escapes.
void writeEscaped(Output& output, const QString& s) {
    const char16_t* p = reinterpret_cast<const char16_t*>(s.constData());
    const char16_t* end = p + s.size();
    // No unit takes more than six bytes ("\u001f", a lone surrogate), so one check serves the whole string.
    char* out = output.room(6 * static_cast<std::size_t>(s.size()) + 2);
    *out++ = '"';
    while (p < end) {
        // Plain ASCII runs are copied without further tests.
        while (p < end && *p >= 0x20 && *p < 0x80 && *p != u'"' && *p != u'\\')
            *out++ = static_cast<char>(*p++);
        if (p == end) break;
        const char16_t c = *p++;
        if (c < 0x80) {
            *out++ = '\\';
            switch (c) {
            case u'"':
            case u'\\':
                *out++ = static_cast<char>(c);
                break;
            case u'\b':
                *out++ = 'b';
                break;
            case u'\f':
                *out++ = 'f';
                break;
            case u'\n':
                *out++ = 'n';
                break;
            case u'\r':
                *out++ = 'r';
                break;
            case u'\t':
                *out++ = 't';
                break;
            default:
                *out++ = 'u';
                *out++ = '0';
                *out++ = '0';
                *out++ = kHex[c >> 4];
                *out++ = kHex[c & 15];
            }
            continue;
        }
        char32_t cp = c;
        if (QChar::isHighSurrogate(c) && p < end && QChar::isLowSurrogate(*p)) {
            cp = QChar::surrogateToUcs4(c, *p++);
        } else if (QChar::isSurrogate(c)) {
            // A lone surrogate has no UTF-8 form; keep it as an escape.
            *out++ = '\\';
            *out++ = 'u';
            for (int shift = 12; shift >= 0; shift -= 4)
                *out++ = kHex[(c >> shift) & 15];
            continue;
        }
        if (cp < 0x800) {
            *out++ = static_cast<char>(0xC0 | (cp >> 6));
        } else if (cp < 0x10000) {
            *out++ = static_cast<char>(0xE0 | (cp >> 12));
            *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        } else {
            *out++ = static_cast<char>(0xF0 | (cp >> 18));
            *out++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        }
        *out++ = static_cast<char>(0x80 | (cp & 0x3F));
    }
    *out++ = '"';
    output.advance(out);
}

class Encoder {
public:
    Encoder(Output& out, int indent)
        : out_(out)
        , indent_(indent) {}

    void write(const Value& v) {
        switch (v.kind()) {
        case Value::Kind::Null:
            out_.put("null");
            return;
        case Value::Kind::Bool:
            out_.put(v.toBool() ? std::string_view("true") : std::string_view("false"));
            return;
        case Value::Kind::Int: {
            char* at = out_.room(20);
            out_.advance(std::to_chars(at, at + 20, v.toInt()).ptr);
            return;
        }
        case Value::Kind::Double:
            if (!std::isfinite(v.toDouble())) unencodable(v);
            out_.advance(writeDouble(out_.room(kDoubleTextMax), v.toDouble()));
            return;
        case Value::Kind::String:
            writeEscaped(out_, v.toString());
            return;
        case Value::Kind::List:
            writeList(*v.asList());
            return;
        case Value::Kind::Map:
            writeMap(*v.asMap());
            return;
        case Value::Kind::Function:
            unencodable(v);
        case Value::Kind::Object:
            writeForm(v, v.asObject()->jsonForm());
            return;
        case Value::Kind::Weak:
            writeForm(v, v.asWeak()->jsonForm());
            return;
        }
    }

private:
    [[noreturn]] static void unencodable(const Value& v) {
        throw JsonError(QStringLiteral("Converting object to an encodable object failed: %1").arg(textForm(v)));
    }

    void writeForm(const Value& v, const std::optional<Value>& form) {
        if (!form) unencodable(v);
        enter(nullptr);
        write(*form);
        visiting_.pop_back();
    }

    void enter(const Shared* container) {
        if (container) {
            for (const Shared* s : visiting_) {
                if (s == container) throw JsonError(QStringLiteral("Cyclic error in JSON stringify"));
            }
        }
        if (visiting_.size() >= static_cast<std::size_t>(kJsonMaxDepth))
            throw JsonError(QStringLiteral("JSON nesting deeper than %1 levels").arg(kJsonMaxDepth));
        visiting_.push_back(container);
    }

    void newline() {
        if (indent_ < 0) return;
        const std::size_t spaces = visiting_.size() * static_cast<std::size_t>(indent_);
        char* at = out_.room(spaces + 1);
        *at++ = '\n';
        out_.advance(std::fill_n(at, spaces, ' '));
    }

    void writeList(const List& list) {
        writeContainer(list, '[', ']', [this](const Value& item) { write(item); });
    }

    void writeMap(const Map& map) {
        writeContainer(map, '{', '}', [this](const auto& e) {
            if (!e.key.isString()) unencodable(e.key);
            writeEscaped(out_, e.key.toString());
            out_.put(indent_ < 0 ? std::string_view(":") : std::string_view(": "));
            write(e.value);
        });
    }

    // The elements between `open` and `close`, comma-separated, one a line when indenting.
    template <typename C, typename Each> void writeContainer(const C& container, char open, char close, Each each) {
        out_.put(open);
        if (container.isEmpty()) {
            out_.put(close);
            return;
        }
        enter(&container);
        bool first = true;
        for (const auto& e : container) {
            if (!first) out_.put(',');
            first = false;
            newline();
            each(e);
        }
        visiting_.pop_back();
        newline();
        out_.put(close);
    }

    Output& out_;
    int indent_;
    std::vector<const Shared*> visiting_;
};

QByteArray encode(const Value& v, JsonEncodeOptions options) {
    Output out;
    Encoder(out, options.indent).write(v);
    return out.take();
}

// A number JSON has no form for says so, at the number's start: the parser's own words ("invalid literal",
// "number overflow") do not tell a reader that NaN, the infinities and numbers beyond a double are not numbers here.
QString numberReason(QByteArrayView text, std::size_t& offset, const QString& reason) {
    const auto at = [&](std::size_t i) { return i < static_cast<std::size_t>(text.size()) ? text[i] : '\0'; };
    const QLatin1StringView overflow("number overflow parsing '");
    if (const qsizetype from = reason.indexOf(overflow); from >= 0 && reason.endsWith(u'\'')) {
        const QString number = reason.mid(from + overflow.size(), reason.size() - from - overflow.size() - 1);
        offset = offset + 1 >= static_cast<std::size_t>(number.size()) ? offset + 1 - number.size() : 0;
        return QStringLiteral("%1 is not a number JSON can hold: it is beyond the range of a double").arg(number);
    }
    std::size_t start = offset;
    if (start > 0 && (at(start - 1) == '-' || at(start - 1) == '+') && at(start) != '-' && at(start) != '+') --start;
    const QByteArrayView rest = text.sliced(static_cast<qsizetype>(std::min<std::size_t>(start, text.size())));
    for (const char* word : {"NaN", "Infinity", "-Infinity", "+Infinity", "-NaN", "+NaN"}) {
        if (!rest.startsWith(QByteArrayView(word))) continue;
        offset = start;
        return QStringLiteral("%1 is not a number: JSON has no NaN or infinities").arg(QString::fromLatin1(word));
    }
    return reason;
}

} // namespace

std::size_t jsonDepthOverflowOffset(QByteArrayView text, int maxDepth) {
    int depth = 0;
    bool inString = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > maxDepth) return static_cast<std::size_t>(i);
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return static_cast<std::size_t>(text.size());
}

Value jsonDecode(QByteArrayView utf8) {
    const char* begin = utf8.data();
    const char* end = begin + utf8.size();
    {
        const auto scratch = std::make_unique<DecodeScratch>();
        Value v;
        if (FastDecoder(begin, end, *scratch).decode(v)) return v;
    }
    ValueBuilder builder;
    // The parser takes a NUL byte for the end of the input; JSON allows it nowhere, not even inside a string.
    if (const void* nul = utf8.empty() ? nullptr : std::memchr(begin, 0, static_cast<size_t>(utf8.size()))) {
        const Position p = positionOf(utf8, static_cast<std::size_t>(static_cast<const char*>(nul) - begin));
        throw JsonError(
            QStringLiteral("Invalid JSON at line %1, column %2: unexpected NUL byte").arg(p.line).arg(p.column), p.line,
            p.column);
    }
    if (Json::sax_parse(begin, end, &builder, nlohmann::detail::input_format_t::json, true)) return builder.result;
    if (builder.tooDeep) {
        const Position p = positionOf(utf8, jsonDepthOverflowOffset(utf8));
        throw JsonError(QStringLiteral("JSON nesting deeper than %1 levels: level %2 opens at line %3, column %4")
                            .arg(kJsonMaxDepth)
                            .arg(kJsonMaxDepth + 1)
                            .arg(p.line)
                            .arg(p.column),
                        p.line, p.column);
    }
    std::size_t offset = builder.errorOffset;
    const QString reason = numberReason(utf8, offset, builder.error);
    const Position p = positionOf(utf8, offset);
    throw JsonError(QStringLiteral("Invalid JSON at line %1, column %2: %3").arg(p.line).arg(p.column).arg(reason),
                    p.line, p.column);
}

Value jsonDecode(QStringView text) {
    return jsonDecode(QByteArrayView(text.toUtf8()));
}

QByteArray jsonEncodeUtf8(const Value& v, JsonEncodeOptions options) {
    return encode(v, options);
}

QString jsonEncode(const Value& v, JsonEncodeOptions options) {
    return QString::fromUtf8(encode(v, options));
}

namespace {
template <typename F> JsonResult attempt(F&& f) {
    JsonResult r;
    try {
        r.data = f();
        r.success = true;
    } catch (const JsonError& e) {
        r.error = e.message();
    } catch (const std::exception& e) {
        r.error = QString::fromUtf8(e.what());
    }
    return r;
}
} // namespace

JsonResult jsonDecodeTry(QStringView text) {
    return attempt([&] { return jsonDecode(trimScriptSpace(text)); });
}

JsonResult jsonDecodeTry(QByteArrayView utf8) {
    const QByteArrayView trimmed = utf8.trimmed();
    // Other white space, a byte-order mark among it, is trimmed as text.
    const auto plain = [](char c) { return static_cast<unsigned char>(c) < 0x80; };
    if (!trimmed.isEmpty() && (!plain(trimmed.front()) || !plain(trimmed.back())))
        return jsonDecodeTry(QStringView(QString::fromUtf8(trimmed)));
    return attempt([&] { return jsonDecode(trimmed); });
}

JsonResult jsonEncodeTry(const Value& v, JsonEncodeOptions options) {
    return attempt([&] { return Value(jsonEncode(v, options)); });
}

} // namespace base
