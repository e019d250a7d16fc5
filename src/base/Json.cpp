#include "base/Json.h"

#include "base/TextForm.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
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

// ---- encoding

constexpr char kHex[] = "0123456789abcdef";

void appendEscaped(std::string& out, const QString& s) {
    out += '"';
    const char16_t* p = reinterpret_cast<const char16_t*>(s.constData());
    const char16_t* end = p + s.size();
    for (; p < end; ++p) {
        // Plain ASCII runs are copied in one go.
        const char16_t* run = p;
        while (p < end && *p >= 0x20 && *p < 0x80 && *p != u'"' && *p != u'\\')
            ++p;
        if (p > run) {
            const std::size_t at = out.size();
            out.resize(at + static_cast<std::size_t>(p - run));
            std::transform(run, p, out.begin() + static_cast<std::ptrdiff_t>(at),
                           [](char16_t ch) { return static_cast<char>(ch); });
            if (p == end) break;
        }
        const char16_t c = *p;
        if (c < 0x80) {
            switch (c) {
            case u'"':
                out += "\\\"";
                continue;
            case u'\\':
                out += "\\\\";
                continue;
            case u'\b':
                out += "\\b";
                continue;
            case u'\f':
                out += "\\f";
                continue;
            case u'\n':
                out += "\\n";
                continue;
            case u'\r':
                out += "\\r";
                continue;
            case u'\t':
                out += "\\t";
                continue;
            default:
                break;
            }
            if (c < 0x20) {
                out += "\\u00";
                out += kHex[c >> 4];
                out += kHex[c & 15];
            } else {
                out += static_cast<char>(c);
            }
            continue;
        }
        char32_t cp = c;
        if (QChar::isHighSurrogate(c) && p + 1 < end && QChar::isLowSurrogate(p[1])) {
            cp = QChar::surrogateToUcs4(c, p[1]);
            ++p;
        } else if (QChar::isSurrogate(c)) {
            // A lone surrogate has no UTF-8 form; keep it as an escape.
            out += "\\u";
            for (int shift = 12; shift >= 0; shift -= 4)
                out += kHex[(c >> shift) & 15];
            continue;
        }
        if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        }
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
    out += '"';
}

class Encoder {
public:
    Encoder(std::string& out, int indent)
        : out_(out)
        , indent_(indent) {}

    void write(const Value& v) {
        switch (v.kind()) {
        case Value::Kind::Null:
            out_ += "null";
            return;
        case Value::Kind::Bool:
            out_ += v.toBool() ? "true" : "false";
            return;
        case Value::Kind::Int: {
            char buf[24];
            const auto res = std::to_chars(buf, buf + sizeof buf, v.toInt());
            out_.append(buf, res.ptr);
            return;
        }
        case Value::Kind::Double:
            if (!std::isfinite(v.toDouble())) unencodable(v);
            appendDouble(out_, v.toDouble());
            return;
        case Value::Kind::String:
            appendEscaped(out_, v.toString());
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
        out_ += '\n';
        out_.append(visiting_.size() * static_cast<std::size_t>(indent_), ' ');
    }

    void writeList(const List& list) {
        writeContainer(list, '[', ']', [this](const Value& item) { write(item); });
    }

    void writeMap(const Map& map) {
        writeContainer(map, '{', '}', [this](const auto& e) {
            if (!e.key.isString()) unencodable(e.key);
            appendEscaped(out_, e.key.toString());
            out_ += indent_ < 0 ? ":" : ": ";
            write(e.value);
        });
    }

    // The elements between `open` and `close`, comma-separated, one a line when indenting.
    template <typename C, typename Each> void writeContainer(const C& container, char open, char close, Each each) {
        out_ += open;
        if (container.isEmpty()) {
            out_ += close;
            return;
        }
        enter(&container);
        bool first = true;
        for (const auto& e : container) {
            if (!first) out_ += ',';
            first = false;
            newline();
            each(e);
        }
        visiting_.pop_back();
        newline();
        out_ += close;
    }

    std::string& out_;
    int indent_;
    std::vector<const Shared*> visiting_;
};

std::string encode(const Value& v, JsonEncodeOptions options) {
    std::string out;
    Encoder(out, options.indent).write(v);
    return out;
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
    ValueBuilder builder;
    const char* begin = utf8.data();
    const char* end = begin + utf8.size();
    // The parser takes a NUL byte for the end of the input; JSON allows it nowhere, not even inside a string.
    if (const void* nul = std::memchr(begin, 0, static_cast<size_t>(utf8.size()))) {
        const Position p = positionOf(utf8, static_cast<std::size_t>(static_cast<const char*>(nul) - begin));
        throw JsonError(
            QStringLiteral("Invalid JSON at line %1, column %2: unexpected NUL byte").arg(p.line).arg(p.column), p.line,
            p.column);
    }
    if (Json::sax_parse(begin, end, &builder, nlohmann::detail::input_format_t::json, true)) return builder.result;
    if (builder.tooDeep) {
        const Position p = positionOf(utf8, jsonDepthOverflowOffset(utf8));
        throw JsonError(QStringLiteral("JSON nesting deeper than %1 levels at line %2, column %3")
                            .arg(kJsonMaxDepth)
                            .arg(p.line)
                            .arg(p.column),
                        p.line, p.column);
    }
    const Position p = positionOf(utf8, builder.errorOffset);
    throw JsonError(
        QStringLiteral("Invalid JSON at line %1, column %2: %3").arg(p.line).arg(p.column).arg(builder.error), p.line,
        p.column);
}

Value jsonDecode(QStringView text) {
    return jsonDecode(QByteArrayView(text.toUtf8()));
}

QByteArray jsonEncodeUtf8(const Value& v, JsonEncodeOptions options) {
    const std::string out = encode(v, options);
    return QByteArray(out.data(), static_cast<qsizetype>(out.size()));
}

QString jsonEncode(const Value& v, JsonEncodeOptions options) {
    const std::string out = encode(v, options);
    return QString::fromUtf8(out.data(), static_cast<qsizetype>(out.size()));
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
    return attempt([&] { return jsonDecode(text.trimmed()); });
}

JsonResult jsonDecodeTry(QByteArrayView utf8) {
    return attempt([&] { return jsonDecode(utf8.trimmed()); });
}

JsonResult jsonEncodeTry(const Value& v, JsonEncodeOptions options) {
    return attempt([&] { return Value(jsonEncode(v, options)); });
}

} // namespace base
