/*
 * Turns a value tree into one byte string and back. The encoder walks the tree depth first and
 * appends a tag byte, then a payload whose form depends on the tag; Reader moves one cursor
 * forward over the same layout, so the two must change together. Items of a list or map follow its
 * count directly, without separators or lengths of their own. Text goes through a separate pair of
 * converters, because plain UTF-8 has no form for half of a surrogate pair.
 */
#include "platform/BoxCodec.h"

#include <QtCore/QtEndian>

#include <cstring>

using namespace Qt::Literals::StringLiterals;

namespace platform {
namespace {

// These numbers are written into stored bytes. Inserting or reordering tags would make existing
// data decode as another type, so a new tag belongs at the end.
enum Tag : char { Null = 0, False, True, Int, Double, String, List, Map };
// Encoder and reader both count the root as depth 0 and refuse depth 513, so whatever nesting can
// be written can also be read. The limit also bounds the recursion.
constexpr int kMaxDepth = 512;

// Writes seven bits per byte, lowest group first, with the high bit set while more follow: 300
// becomes AC 02. The loop tests at its end so that 0 still produces one byte.
void putCount(QByteArray& out, quint64 n) {
    do {
        char byte = static_cast<char>(n & 0x7f);
        n >>= 7;
        if (n) byte = static_cast<char>(byte | 0x80);
        out.append(byte);
    } while (n);
}

// The byte order is fixed, so the stored form does not depend on the machine that wrote it.
void put64(QByteArray& out, quint64 bits) {
    char buf[8];
    qToLittleEndian(bits, buf);
    out.append(buf, 8);
}

// A failure leaves a partial encoding in the buffer; encode then drops the whole buffer.
bool encodeInto(QByteArray& out, const base::Value& v, int depth, QString* error) {
    if (depth > kMaxDepth) {
        *error = u"value nests deeper than %1 levels (a cycle?)"_s.arg(kMaxDepth);
        return false;
    }
    switch (v.kind()) {
    case base::Value::Kind::Null:
        out.append(Null);
        return true;
    case base::Value::Kind::Bool:
        out.append(v.toBool() ? True : False);
        return true;
    case base::Value::Kind::Int:
        out.append(Int);
        put64(out, static_cast<quint64>(v.toInt()));
        return true;
    case base::Value::Kind::Double: {
        out.append(Double);
        const double d = v.toDouble();
        // Copying the bit pattern instead of converting the number keeps negative zero and NaN
        // bits as they are.
        quint64 bits;
        std::memcpy(&bits, &d, sizeof bits);
        put64(out, bits);
        return true;
    }
    case base::Value::Kind::String: {
        const QByteArray utf8 = BoxCodec::textBytes(v.toString());
        out.append(String);
        // The length counts UTF-8 bytes, not characters, because the reader compares it with the
        // bytes left and advances by it.
        putCount(out, static_cast<quint64>(utf8.size()));
        out.append(utf8);
        return true;
    }
    case base::Value::Kind::List: {
        const base::List* list = v.asList();
        out.append(List);
        putCount(out, static_cast<quint64>(list->size()));
        for (const base::Value& item : *list)
            if (!encodeInto(out, item, depth + 1, error)) return false;
        return true;
    }
    case base::Value::Kind::Map: {
        const base::Map* map = v.asMap();
        out.append(Map);
        putCount(out, static_cast<quint64>(map->size()));
        // A key is encoded as a full value with its own tag, so the map's count is the number of
        // pairs, not of values.
        for (const auto& e : *map)
            if (!encodeInto(out, e.key, depth + 1, error) || !encodeInto(out, e.value, depth + 1, error)) return false;
        return true;
    }
    default:
        *error = u"values of type %1 cannot be stored"_s.arg(v.typeName());
        return false;
    }
}

// Points into the caller's bytes without owning them, so the array must outlive the reader and
// stay unchanged. After a failure the cursor stays where reading stopped, so a reader serves for
// one attempt.
class Reader {
public:
    explicit Reader(const QByteArray& bytes)
        : p_(bytes.constData())
        , end_(bytes.constData() + bytes.size()) {}

    bool atEnd() const { return p_ == end_; }
    QString error;

    std::optional<base::Value> value(int depth) {
        if (depth > kMaxDepth) return fail(u"nesting too deep"_s);
        if (p_ == end_) return fail(u"truncated value"_s);
        switch (*p_++) {
        case Null:
            return base::Value();
        case False:
            return base::Value(false);
        case True:
            return base::Value(true);
        case Int: {
            quint64 bits;
            if (!read64(bits)) return std::nullopt;
            // The cast reverses the encoder's cast to unsigned: -1 is stored as eight FF bytes and
            // comes back as -1.
            return base::Value(static_cast<long long>(bits));
        }
        case Double: {
            quint64 bits;
            if (!read64(bits)) return std::nullopt;
            double d;
            std::memcpy(&d, &bits, sizeof d);
            return base::Value(d);
        }
        case String: {
            quint64 n;
            if (!count(n)) return std::nullopt;
            if (n > static_cast<quint64>(end_ - p_)) return fail(u"truncated text"_s);
            QString s = BoxCodec::textFromBytes(p_, static_cast<qsizetype>(n));
            p_ += n;
            return base::Value(std::move(s));
        }
        case List: {
            quint64 n;
            if (!count(n)) return std::nullopt;
            auto list = base::makeRef<base::List>();
            // An item takes at least its tag byte, so a valid list never has more items than bytes
            // left, and count has already refused a larger number.
            list->reserve(static_cast<std::int64_t>(n));
            for (quint64 i = 0; i < n; ++i) {
                auto item = value(depth + 1);
                if (!item) return std::nullopt;
                list->append(std::move(*item));
            }
            return base::Value(std::move(list));
        }
        case Map: {
            quint64 n;
            if (!count(n)) return std::nullopt;
            auto map = base::makeRef<base::Map>();
            map->reserve(static_cast<std::int64_t>(n));
            for (quint64 i = 0; i < n; ++i) {
                auto key = value(depth + 1);
                if (!key) return std::nullopt;
                auto item = value(depth + 1);
                if (!item) return std::nullopt;
                map->insert(std::move(*key), std::move(*item));
            }
            return base::Value(std::move(map));
        }
        default:
            return fail(u"unknown tag"_s);
        }
    }

private:
    // Keeps the first reason only, so the innermost failure is the one reported.
    std::nullopt_t fail(QString why) {
        if (error.isEmpty()) error = std::move(why);
        return std::nullopt;
    }

    bool read64(quint64& bits) {
        if (end_ - p_ < 8) {
            fail(u"truncated number"_s);
            return false;
        }
        bits = qFromLittleEndian<quint64>(p_);
        p_ += 8;
        return true;
    }

    // Counts also bound how much is left, so a damaged count cannot ask for a huge allocation.
    bool count(quint64& n) {
        // Ten groups at most, at shifts 0 to 63. AC 02 gives 0x2C plus 2 << 7, that is 44 + 256 =
        // 300.
        n = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            if (p_ == end_) {
                fail(u"truncated count"_s);
                return false;
            }
            const auto byte = static_cast<unsigned char>(*p_++);
            n |= static_cast<quint64>(byte & 0x7f) << shift;
            if (!(byte & 0x80)) {
                if (n > static_cast<quint64>(end_ - p_)) {
                    fail(u"count beyond the data"_s);
                    return false;
                }
                return true;
            }
        }
        {
            fail(u"count too long"_s);
            return false;
        }
    }

    const char* p_;
    const char* end_;
};

} // namespace

std::optional<QByteArray> BoxCodec::encode(const base::Value& value, QString* error) {
    QByteArray out;
    QString why;
    if (!encodeInto(out, value, 0, &why)) {
        if (error) *error = why;
        return std::nullopt;
    }
    return out;
}

std::optional<base::Value> BoxCodec::decode(const QByteArray& bytes, QString* error) {
    Reader reader(bytes);
    auto v = reader.value(0);
    // One encoding must fill the array exactly: the bytes 00 00 hold a complete null and one byte
    // too many, so they are refused.
    if (v && !reader.atEnd()) {
        reader.error = u"bytes after the value"_s;
        v.reset();
    }
    if (!v && error) *error = reader.error;
    return v;
}

QByteArray BoxCodec::textBytes(QStringView text) {
    const qsizetype n = text.size();
    qsizetype i = 0;
    // Looks for a surrogate without its partner. Well-formed text gets through the loop and takes
    // Qt's own conversion, which would replace a lone surrogate.
    for (; i < n; ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < n && text[i + 1].isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            break;
    }
    if (i == n) return text.toUtf8();

    QByteArray out;
    // Three bytes per UTF-16 unit is the upper bound: a surrogate pair takes four bytes for its
    // two units.
    out.reserve(n * 3);
    for (i = 0; i < n; ++i) {
        char32_t cp = text[i].unicode();
        if (QChar::isHighSurrogate(cp) && i + 1 < n && text[i + 1].isLowSurrogate()) {
            cp = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        if (cp < 0x80) {
            out.append(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.append(static_cast<char>(0xC0 | (cp >> 6)));
            out.append(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            // Lone surrogates also land here, since they are below 0x10000: D800 becomes ED A0 80.
            out.append(static_cast<char>(0xE0 | (cp >> 12)));
            out.append(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.append(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.append(static_cast<char>(0xF0 | (cp >> 18)));
            out.append(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.append(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.append(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

QString BoxCodec::textFromBytes(const char* bytes, qsizetype size) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes);
    const auto* end = p + size;
    auto isSurrogateAt = [end](const unsigned char* q) {
        // ED followed by A0 to BF encodes D800 to DFFF. With a second byte of 80 to 9F it is an
        // ordinary character from D000 to D7FF and must be left to the UTF-8 decoder.
        return end - q >= 3 && q[0] == 0xED && (q[1] & 0xE0) == 0xA0 && (q[2] & 0xC0) == 0x80;
    };
    QString out;
    // Start of the bytes not yet converted; they are decoded in one piece when a surrogate or the
    // end is reached.
    const unsigned char* run = p;
    for (const unsigned char* q = p; q < end;) {
        const auto* next = static_cast<const unsigned char*>(std::memchr(q, 0xED, static_cast<size_t>(end - q)));
        if (!next) break;
        if (!isSurrogateAt(next)) {
            q = next + 1;
            continue;
        }
        if (out.isNull()) out.reserve(size);
        out += QString::fromUtf8(reinterpret_cast<const char*>(run), next - run);
        // Puts the 4, 6 and 6 payload bits back together: ED A0 80 gives D800 again.
        out += QChar(static_cast<char16_t>(((next[0] & 0x0F) << 12) | ((next[1] & 0x3F) << 6) | (next[2] & 0x3F)));
        q = run = next + 3;
    }
    // The run start has not moved, so no surrogate was found and the whole text is decoded at
    // once.
    if (run == p) return QString::fromUtf8(bytes, size);
    out += QString::fromUtf8(reinterpret_cast<const char*>(run), end - run);
    return out;
}

} // namespace platform
