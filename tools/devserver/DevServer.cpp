#include "DevServer.h"

#include "GatedServer.h"

#include "base/Json.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <QtCore/QByteArray>
#include <QtCore/QCryptographicHash>
#include <QtCore/QDateTime>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QLocale>
#include <QtCore/QMessageAuthenticationCode>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

namespace devserver {

namespace {

using Json = nlohmann::ordered_json;

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

std::string trim(const std::string& s) {
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

// Object keys and API paths may not climb out of the fixture folder.
bool safeKey(const std::string& key) {
    if (key.empty() || key.front() == '/' || key.find('\\') != std::string::npos || key.find('\0') != std::string::npos)
        return false;
    std::size_t start = 0;
    while (start <= key.size()) {
        const auto end = std::min(key.find('/', start), key.size());
        const auto segment = key.substr(start, end - start);
        if (segment == ".." || segment == ".") return false;
        start = end + 1;
    }
    return true;
}

constexpr int kMaxJsonDepth = 256;
constexpr std::size_t kKeptBodyBytes = 64 * 1024;
constexpr std::size_t kKeptRequests = 1000;

bool validUtf8(std::string_view s) {
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const auto* end = p + s.size();
    while (p < end) {
        const unsigned char c = *p;
        int extra;
        char32_t cp, least;
        if (c < 0x80) {
            ++p;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1, cp = c & 0x1F, least = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2, cp = c & 0x0F, least = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3, cp = c & 0x07, least = 0x10000;
        } else {
            return false;
        }
        if (end - p <= extra) return false;
        for (int k = 1; k <= extra; ++k) {
            if ((p[k] & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (p[k] & 0x3F);
        }
        if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        p += extra + 1;
    }
    return true;
}

void ossError(httplib::Response& res, int status, const std::string& code, const std::string& message) {
    res.status = status;
    res.set_content("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Error>\n  <Code>" + code + "</Code>\n  <Message>" +
                        message + "</Message>\n  <RequestId>devserver</RequestId>\n</Error>\n",
                    "application/xml");
}

std::string contentTypeOf(const std::string& key) {
    const auto dot = key.rfind('.');
    const std::string ext = dot == std::string::npos ? std::string() : lower(key.substr(dot + 1));
    if (ext == "json") return "application/json";
    if (ext == "png") return "image/png";
    if (ext == "jpg" || ext == "jpeg") return "image/jpeg";
    if (ext == "txt") return "text/plain; charset=utf-8";
    return "application/octet-stream";
}

std::optional<std::string> readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    return file.readAll().toStdString();
}

// An HTTP date ("Tue, 05 Mar 2024 08:03:09 GMT"), or an invalid time.
QDateTime httpDate(const std::string& text) {
    QString s = QString::fromStdString(text).trimmed();
    if (!s.endsWith(u" GMT")) return {};
    s.chop(4);
    QDateTime t = QLocale::c().toDateTime(s, QStringLiteral("ddd, dd MMM yyyy hh:mm:ss"));
    t.setTimeSpec(Qt::UTC);
    return t;
}

void badRequest(httplib::Response& res, const std::string& why) {
    res.status = 400;
    res.set_content(why, "text/plain");
}

// The query of the request line, decoded; the server's own params mix in form bodies.
httplib::Params queryOf(const httplib::Request& req) {
    httplib::Params query;
    const auto mark = req.target.find('?');
    if (mark != std::string::npos) httplib::detail::parse_query_text(req.target.substr(mark + 1), query);
    return query;
}

std::string queryText(const httplib::Request& req) {
    const auto mark = req.target.find('?');
    return mark == std::string::npos ? std::string() : httplib::detail::decode_url(req.target.substr(mark + 1), true);
}

// Every parameter of the request: query, form or multipart body and the members of a JSON object body.
Json paramsOf(const httplib::Request& req) {
    Json params = Json::object();
    for (const auto& [key, value] : queryOf(req))
        params[key] = value;
    for (const auto& [key, file] : req.files)
        params[key] = file.content;
    const std::string type = lower(req.get_header_value("Content-Type"));
    if (type.rfind("application/x-www-form-urlencoded", 0) == 0) {
        httplib::Params form;
        httplib::detail::parse_query_text(req.body, form);
        for (const auto& [key, value] : form)
            params[key] = value;
    } else if (!req.body.empty() && req.files.empty()) {
        const Json body = Json::parse(req.body, nullptr, false);
        if (body.is_object())
            for (const auto& [key, value] : body.items())
                params[key] = value;
    }
    return params;
}

std::string paramText(const Json& v) {
    return v.is_string() ? v.get<std::string>() : v.dump();
}

// A positive whole number from a request parameter (text or number), or the fallback.
long long paramNumber(const Json& params, const std::string& key, long long fallback) {
    if (!params.contains(key)) return fallback;
    const std::string text = paramText(params[key]);
    char* end = nullptr;
    const long long n = std::strtoll(text.c_str(), &end, 10);
    return end && *end == '\0' && !text.empty() && n > 0 ? n : fallback;
}

// The row template with "{n}" in its texts replaced by the row number; a text that is only "{n}" becomes the number.
Json fillRow(const Json& row, long long n) {
    if (row.is_string()) {
        std::string text = row.get<std::string>();
        if (text == "{n}") return n;
        for (auto at = text.find("{n}"); at != std::string::npos; at = text.find("{n}", at))
            text.replace(at, 3, std::to_string(n));
        return text;
    }
    if (row.is_object()) {
        Json out = Json::object();
        for (const auto& [key, value] : row.items())
            out[key] = fillRow(value, n);
        return out;
    }
    return row;
}

// The page asked for: its number and size come from the parameters the spec names.
struct PageAsked {
    long long page;
    long long size;
};

PageAsked pageAsked(const Json& spec, const Json& params) {
    return {paramNumber(params, spec.value("page", std::string("current_page")), 1),
            paramNumber(params, spec.value("size", std::string("per_page")), 15)};
}

// One page of rows in the platform's paging envelope; a report page carries its table layout beside the rows.
Json pageEnvelope(Json rows, const PageAsked& asked, long long total, const Json* attach) {
    Json answer = {{"code", 200},
                   {"message", "ok"},
                   {"data",
                    {{"data", std::move(rows)},
                     {"current_page", asked.page},
                     {"last_page", std::max(1LL, total / asked.size + (total % asked.size != 0))},
                     {"per_page", asked.size},
                     {"total", total}}}};
    if (attach) answer["data"]["attach"] = *attach;
    return answer;
}

// The rows of the asked page among `total`, counted from 0 and to the one past the last: a page far out has none.
std::pair<long long, long long> pageSpan(const PageAsked& asked, long long total) {
    if (total <= 0 || asked.page - 1 >= total / asked.size + (total % asked.size != 0)) return {0, 0};
    const long long from = (asked.page - 1) * asked.size;
    return {from, from + std::min(asked.size, total - from)};
}

// The compact text of `value` with the elements of the array `rows` inside it left out: what comes before them goes
// to `out`, which is then turned to `tail` for what comes after.
void textAround(const Json& value, const Json* rows, std::string*& out, std::string& tail) {
    if (&value == rows) {
        *out += '[';
        out = &tail;
        tail += ']';
        return;
    }
    if (!value.is_object()) {
        *out += value.dump();
        return;
    }
    *out += '{';
    bool first = true;
    for (const auto& [key, member] : value.items()) {
        if (!first) *out += ',';
        first = false;
        *out += Json(key).dump();
        *out += ':';
        textAround(member, rows, out, tail);
    }
    *out += '}';
}

// An answer's text made a few rows at a time, the same text as its dump(): the array at the member path `rowsAt`
// (none: the answer has no rows) holds the rows, or stands empty for `count` rows that `row` writes when asked.
class RowsText {
public:
    using RowWriter = std::function<void(long long, std::string&)>;

    RowsText(Json answer, const std::vector<std::string>& rowsAt, long long count = -1, RowWriter row = {})
        : answer_(std::move(answer))
        , row_(std::move(row)) {
        if (!rowsAt.empty()) {
            rows_ = &answer_;
            for (const std::string& key : rowsAt)
                rows_ = &rows_->at(key);
            count_ = count >= 0 ? count : static_cast<long long>(rows_->size());
        }
        std::string* out = &head_;
        textAround(answer_, rows_, out, tail_);
    }

    bool next(std::string& out) {
        constexpr std::size_t kPieceBytes = 64 * 1024;
        if (!headDone_) {
            out += head_;
            headDone_ = true;
        }
        const std::size_t limit = out.size() + kPieceBytes;
        for (; at_ < count_ && out.size() < limit; ++at_) {
            if (at_ > 0) out += ',';
            if (row_)
                row_(at_, out);
            else
                out += (*rows_)[std::size_t(at_)].dump();
        }
        if (at_ < count_) return true;
        out += tail_;
        return false;
    }

private:
    Json answer_;
    const Json* rows_ = nullptr;
    long long count_ = 0;
    RowWriter row_;
    std::string head_, tail_;
    bool headDone_ = false;
    long long at_ = 0;
};

// One page of generated rows, made as it is sent.
std::shared_ptr<RowsText> pagedAnswer(const Json& spec, const Json& params) {
    const long long total = spec.value("total", 0LL);
    const PageAsked asked = pageAsked(spec, params);
    const auto [from, to] = pageSpan(asked, total);
    return std::make_shared<RowsText>(
        pageEnvelope(Json::array(), asked, total, spec.contains("attach") ? &spec["attach"] : nullptr),
        std::vector<std::string>{"data", "data"}, to - from,
        [row = spec.value("row", Json::object()), first = from + 1](long long i, std::string& out) {
            out += fillRow(row, first + i).dump();
        });
}

// Rows of a fixture's "table": its "rows", then "generate" ("total" copies of "row" with "{n}" filled, each
// "cycle" field taking its values in turn).
Json seedRows(const Json& table) {
    Json rows = table.contains("rows") && table["rows"].is_array() ? table["rows"] : Json::array();
    if (table.contains("generate")) {
        const Json& g = table["generate"];
        const Json row = g.value("row", Json::object());
        const Json cycle = g.value("cycle", Json::object());
        for (long long n = 1; n <= g.value("total", 0LL); ++n) {
            Json r = fillRow(row, n);
            for (const auto& [field, values] : cycle.items())
                if (values.is_array() && !values.empty()) r[field] = values[std::size_t(n - 1) % values.size()];
            rows.push_back(std::move(r));
        }
    }
    return rows;
}

std::string fieldText(const Json& row, const std::string& field) {
    return row.is_object() && row.contains(field) ? paramText(row[field]) : std::string();
}

// Figures sent as text still sort as figures.
bool sortsBefore(const std::string& a, const std::string& b) {
    char* endA = nullptr;
    char* endB = nullptr;
    const double x = std::strtod(a.c_str(), &endA), y = std::strtod(b.c_str(), &endB);
    if (!a.empty() && !b.empty() && *endA == '\0' && *endB == '\0') return x < y;
    return a < b;
}

// The rows a "list" case shows: "search" (parameter to the fields one of which holds its text), "match"
// (parameter to the field, or to the fields one of which, that equals it), "range" (a field between the "from" and "to"
// parameters), "sort" (the parameters naming the field and "asc" or "desc", and the "default" field) and "group"
// (rows gathered by a field).
Json selectRows(const Json& rows, const Json& spec, const Json& params) {
    const auto given = [&params](const std::string& name) -> std::optional<std::string> {
        if (!params.contains(name) || params[name].is_null() || paramText(params[name]).empty()) return std::nullopt;
        return paramText(params[name]);
    };
    // Named: a range over the items of a temporary would outlive it.
    const Json search = spec.value("search", Json::object());
    const Json match = spec.value("match", Json::object());
    Json out = Json::array();
    for (const Json& row : rows) {
        bool keep = true;
        for (const auto& [param, fields] : search.items())
            if (const auto text = given(param))
                keep = keep && std::any_of(fields.begin(), fields.end(), [&](const Json& field) {
                           return fieldText(row, field.get<std::string>()).find(*text) != std::string::npos;
                       });
        for (const auto& [param, fields] : match.items())
            if (const auto text = given(param)) {
                // One field, or a list of fields one of which must equal the parameter.
                const Json names = fields.is_array() ? fields : Json::array({fields});
                keep = keep && std::any_of(names.begin(), names.end(), [&](const Json& field) {
                           return fieldText(row, field.get<std::string>()) == *text;
                       });
            }
        if (spec.contains("range")) {
            const Json& r = spec["range"];
            const std::string value = fieldText(row, r.value("field", std::string()));
            // A bound is read as long as the field: a date-time bound ("2026-12-01 00:00:00") holds a date field's
            // whole day. A row without the field lies outside every bound.
            const auto bound = [&value](const std::string& b) { return b.substr(0, value.size()); };
            if (const auto from = given(r.value("from", std::string())))
                keep = keep && !value.empty() && value >= bound(*from);
            if (const auto to = given(r.value("to", std::string())))
                keep = keep && !value.empty() && value <= bound(*to);
        }
        if (keep) out.push_back(row);
    }
    // Without a sort field asked for, the rows come in the order of the sort's "default" field, if it names one.
    const auto sortField = [&]() -> std::optional<std::string> {
        if (const auto asked = given(spec["sort"].value("field", std::string()))) return asked;
        if (const std::string byDefault = spec["sort"].value("default", std::string()); !byDefault.empty())
            return byDefault;
        return std::nullopt;
    };
    if (spec.contains("sort"))
        if (const auto field = sortField()) {
            const bool desc = lower(given(spec["sort"].value("order", std::string())).value_or("asc")) == "desc";
            // Equal rows keep their order.
            std::vector<std::size_t> order(out.size());
            for (std::size_t i = 0; i < order.size(); ++i)
                order[i] = i;
            std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
                const std::string x = fieldText(out[a], *field), y = fieldText(out[b], *field);
                if (sortsBefore(x, y) || sortsBefore(y, x)) return desc ? sortsBefore(y, x) : sortsBefore(x, y);
                return a < b;
            });
            Json sorted = Json::array();
            for (const std::size_t i : order)
                sorted.push_back(std::move(out[i]));
            out = std::move(sorted);
        }
    if (spec.contains("group")) {
        const std::string by = spec["group"].value("by", std::string());
        const std::string into = spec["group"].value("into", std::string("rows"));
        Json groups = Json::array();
        for (const Json& row : out) {
            const Json name = row.value(by, Json());
            auto it = std::find_if(groups.begin(), groups.end(), [&](const Json& g) { return g["name"] == name; });
            if (it == groups.end()) {
                groups.push_back({{"name", name}, {into, Json::array()}});
                it = std::prev(groups.end());
            }
            (*it)[into].push_back(row);
        }
        out = std::move(groups);
    }
    return out;
}

// Every one of `fields` is a parameter that the row holds in that field.
bool holdsParams(const Json& row, const Json& fields, const Json& params) {
    return std::all_of(fields.begin(), fields.end(), [&](const Json& f) {
        const std::string field = f.get<std::string>();
        return params.contains(field) && fieldText(row, field) == paramText(params[field]);
    });
}

// A case's answer over a table: "list" (the selected rows, one page of them with "paged"), "find" (the first row
// whose "by" fields equal the parameters), "save" (the parameters, less those in "ignore", update the row of the
// same key or make a new row with the next key; with "unique" fields that another row already holds, nothing is
// saved and "duplicate" answers) and "remove" (the row of the key goes; the answer holds it).
Json tableAnswer(Json& rows, const Json& table, const Json& c, const Json& params) {
    const std::string key = table.value("key", std::string("id"));
    const std::string op = c["table"].get<std::string>();
    const auto ok = [&c](Json data) {
        return Json{{"code", 200}, {"message", c.value("message", std::string("ok"))}, {"data", std::move(data)}};
    };
    const auto sameKey = [&](const Json& row) {
        return params.contains(key) && fieldText(row, key) == paramText(params[key]);
    };
    if (op == "list") {
        Json selected = selectRows(rows, c, params);
        if (!c.value("paged", false)) return ok(std::move(selected));
        const PageAsked asked = pageAsked(c, params);
        const long long total = static_cast<long long>(selected.size());
        const auto [from, to] = pageSpan(asked, total);
        Json page = Json::array();
        for (long long i = from; i < to; ++i)
            page.push_back(std::move(selected[std::size_t(i)]));
        const Json* attach = c.contains("attach")       ? &c["attach"]
                             : table.contains("attach") ? &table["attach"]
                                                        : nullptr;
        Json answer = pageEnvelope(std::move(page), asked, total, attach);
        answer["message"] = c.value("message", std::string("ok"));
        return answer;
    }
    if (op == "find") {
        const Json by = c.value("by", Json::array());
        for (const Json& row : rows)
            if (holdsParams(row, by, params)) return ok(row);
        return ok(nullptr);
    }
    if (op == "save") {
        Json fields = params;
        for (const Json& name : c.value("ignore", Json::array()))
            fields.erase(name.get<std::string>());
        // Checked under the same lock as the save, so that a request sent twice at once saves once.
        const Json unique = c.value("unique", Json::array());
        const bool taken = !unique.empty() && std::any_of(rows.begin(), rows.end(), [&](const Json& row) {
            return !sameKey(row) && holdsParams(row, unique, params);
        });
        if (taken) return c.value("duplicate", Json{{"code", 409}, {"message", "记录已存在"}});
        const auto found = std::find_if(rows.begin(), rows.end(), sameKey);
        if (found != rows.end()) {
            // The key keeps its own type: a key taken from the path is text.
            fields.erase(key);
            found->update(fields);
            return ok(*found);
        }
        long long next = table.value("firstKey", 1LL);
        for (const Json& row : rows)
            if (row.contains(key) && row[key].is_number_integer()) next = std::max(next, row[key].get<long long>() + 1);
        fields[key] = next;
        rows.push_back(fields);
        return ok(std::move(fields));
    }
    if (op == "remove") {
        const auto found = std::find_if(rows.begin(), rows.end(), sameKey);
        if (found == rows.end()) return {{"code", 404}, {"message", "记录不存在"}};
        // The answer holds the row that went, so that a caller can tell a removal from a failed request.
        Json removed = std::move(*found);
        rows.erase(found);
        return ok(std::move(removed));
    }
    return {{"code", 500}, {"message", "unknown table operation " + op}};
}

// A case applies when its method matches and every "when" entry matches: null means absent, "*" any value.
bool caseMatches(const Json& c, const std::string& method, const Json& params) {
    if (c.contains("method") && lower(c["method"].get<std::string>()) != lower(method)) return false;
    if (!c.contains("when")) return true;
    for (const auto& [key, expected] : c["when"].items()) {
        const bool present = params.contains(key);
        if (expected.is_null()) {
            if (present) return false;
        } else if (!present) {
            return false;
        } else if (!(expected.is_string() && expected.get<std::string>() == "*") &&
                   paramText(params[key]) != paramText(expected)) {
            return false;
        }
    }
    return true;
}

} // namespace

std::string Received::header(const std::string& name) const {
    for (const auto& [key, value] : headers)
        if (lower(key) == lower(name)) return value;
    return {};
}

struct DevServer::Tables {
    // Rows by fixture path, seeded on first use.
    std::map<std::string, Json> rows;
};

DevServer::DevServer(Config config)
    : config_(std::move(config))
    , tables_(std::make_unique<Tables>()) {}

DevServer::~DevServer() {
    stop();
}

std::optional<std::string> DevServer::readFixture(const QString& relative) const {
    // Symbolic links inside the folder must not lead out of it.
    const QString root = QFileInfo(config_.root).canonicalFilePath();
    const QString real = QFileInfo(config_.root + u'/' + relative).canonicalFilePath();
    if (root.isEmpty() || !real.startsWith(root + u'/')) return std::nullopt;
    return readFile(real);
}

std::optional<int> DevServer::start(int port) {
    server_ = std::make_unique<GatedServer>();
    const auto route = server_->sendingLargeAnswersPlain(
        [this](const httplib::Request& req, httplib::Response& res) { handle(req, res); });
    const char* const pattern = "/.*";
    server_->Get(pattern, route);
    server_->Post(pattern, route);
    server_->Put(pattern, route);
    server_->Delete(pattern, route);
    server_->Patch(pattern, route);
    server_->Options(pattern, route);
    port_ = server_->bindLoopback(port);
    if (port_ <= 0) {
        server_.reset();
        port_ = 0;
        return std::nullopt;
    }
    thread_ = std::thread([server = server_.get()] { server->serve(); });
    return port_;
}

void DevServer::stop() {
    if (server_) server_->stopServing();
    if (thread_.joinable()) thread_.join();
    server_.reset();
}

QString DevServer::baseUrl() const {
    return QStringLiteral("http://127.0.0.1:%1").arg(port_);
}

std::vector<Received> DevServer::received() const {
    std::lock_guard lock(mutex_);
    return received_;
}

void DevServer::clearReceived() {
    std::lock_guard lock(mutex_);
    received_.clear();
}

void DevServer::handle(const httplib::Request& req, httplib::Response& res) {
    {
        Received r{req.method, req.path, queryText(req), req.body.substr(0, kKeptBodyBytes), {}};
        for (const auto& [key, value] : req.headers)
            r.headers.emplace(key, value);
        std::lock_guard lock(mutex_);
        if (received_.size() >= kKeptRequests) received_.erase(received_.begin());
        received_.push_back(std::move(r));
    }
    // The platform's list export lives beside the API: "/export/..." answers from api/export/.
    if (req.path.rfind("/api/", 0) == 0 || req.path.rfind("/export/", 0) == 0)
        handleApi(req, res);
    else
        handleObject(req, res);
}

void DevServer::handleApi(const httplib::Request& req, httplib::Response& res) {
    const std::string rel = req.path.rfind("/api/", 0) == 0 ? req.path.substr(5) : req.path.substr(1);
    // Texts of a request are UTF-8; only the files of a multipart body may hold any bytes.
    const bool form = lower(req.get_header_value("Content-Type")).rfind("application/x-www-form-urlencoded", 0) == 0;
    bool textsValid = validUtf8(req.path) && validUtf8(queryText(req)) &&
                      (!req.files.empty() || validUtf8(form ? httplib::detail::decode_url(req.body, true) : req.body));
    for (const auto& [key, value] : req.headers)
        textsValid = textsValid && validUtf8(value);
    if (!textsValid) return badRequest(res, "the request is not valid UTF-8");
    if (req.files.empty() && base::jsonDepthOverflowOffset(QByteArrayView(req.body.data(), qsizetype(req.body.size())),
                                                           kMaxJsonDepth) < req.body.size())
        return badRequest(res, "JSON nested deeper than " + std::to_string(kMaxJsonDepth) + " levels");
    // "<path>/<id>" answers from the fixture of <path> with the id as a parameter, as REST addresses do.
    std::string name = rel;
    std::optional<std::string> pathId;
    auto text = safeKey(rel)
                    ? readFixture(QStringLiteral("api/") + QString::fromStdString(rel) + QStringLiteral(".json"))
                    : std::nullopt;
    if (const auto slash = rel.rfind('/');
        !text && safeKey(rel) && slash != std::string::npos && slash + 1 < rel.size()) {
        name = rel.substr(0, slash);
        pathId = rel.substr(slash + 1);
        text = readFixture(QStringLiteral("api/") + QString::fromStdString(name) + QStringLiteral(".json"));
    }
    if (!text) {
        res.status = 404;
        res.set_content("no fixture for " + req.path, "text/plain");
        return;
    }
    const Json fixture = Json::parse(*text, nullptr, false);
    if (fixture.is_discarded()) {
        res.status = 500;
        res.set_content("unreadable fixture for " + req.path, "text/plain");
        return;
    }
    if (!fixture.contains("cases")) {
        res.set_content(fixture.dump(), "application/json");
        return;
    }
    Json params = paramsOf(req);
    const bool hasTable = fixture.contains("table") && fixture["table"].is_object();
    if (pathId) params[hasTable ? fixture["table"].value("key", std::string("id")) : std::string("id")] = *pathId;
    for (const auto& c : fixture["cases"]) {
        if (!caseMatches(c, req.method, params)) continue;
        // Unlocked: the server answers requests on several threads, so a slow case lets later requests pass it.
        if (const int wait = c.value("delayMs", 0); wait > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(wait));
        res.status = c.value("status", 200);
        if (c.contains("headers"))
            for (const auto& [name, value] : c["headers"].items())
                res.set_header(name, value.get<std::string>());
        // Sign-in style answers: a cookie and a redirect that should carry it.
        if (c.contains("setCookie")) res.set_header("Set-Cookie", c["setCookie"].get<std::string>());
        if (c.contains("location")) res.set_header("Location", c["location"].get<std::string>());
        const std::string type = c.value("contentType", std::string("application/json"));
        if (c.contains("body")) {
            res.set_content(c["body"].get<std::string>(), type);
        } else if (c.contains("table") && hasTable) {
            std::lock_guard lock(mutex_);
            auto [rows, fresh] = tables_->rows.try_emplace(name);
            if (fresh) rows->second = seedRows(fixture["table"]);
            Json answer = tableAnswer(rows->second, fixture["table"], c, params);
            // A list's rows, paged or not, are what can make its answer large.
            std::vector<std::string> rowsAt;
            const Json* data = answer.contains("data") ? &answer.at("data") : nullptr;
            if (data && data->is_array())
                rowsAt = {"data"};
            else if (data && data->is_object() && data->contains("data") && data->at("data").is_array())
                rowsAt = {"data", "data"};
            auto text = std::make_shared<RowsText>(std::move(answer), rowsAt);
            // Rows may name addresses on this server: "{origin}" is the address the request came to. A piece ends
            // between two values, so the mark never straddles two pieces.
            const std::string origin = "http://" + req.get_header_value("Host");
            server_->sendMade(req, res, type, [text, origin](std::string& out) {
                const std::size_t from = out.size();
                const bool more = text->next(out);
                for (auto at = out.find("{origin}", from); at != std::string::npos;
                     at = out.find("{origin}", at + origin.size()))
                    out.replace(at, 8, origin);
                return more;
            });
        } else if (c.contains("rows")) {
            server_->sendMade(req, res, type,
                              [text = pagedAnswer(c["rows"], params)](std::string& out) { return text->next(out); });
        } else if (c.value("echo", false)) {
            Json headers = Json::object();
            for (const auto& [key, value] : req.headers)
                headers[lower(key)] = value;
            Json query = Json::object();
            for (const auto& [key, value] : queryOf(req))
                query[key] = value;
            const Json answer = {{"code", 200},
                                 {"message", "ok"},
                                 {"data",
                                  {{"method", req.method},
                                   {"query", query},
                                   {"params", params},
                                   {"body", req.body},
                                   {"headers", headers}}}};
            res.set_content(answer.dump(-1, ' ', false, Json::error_handler_t::replace), type);
        } else {
            res.set_content(c.value("answer", Json::object()).dump(), type);
        }
        return;
    }
    res.status = 404;
    res.set_content("no case of " + req.path + " matches the request", "text/plain");
}

std::string DevServer::stringToSign(const std::string& method, const std::string& contentMd5,
                                    const std::string& contentType, const std::string& date,
                                    const std::map<std::string, std::string>& ossHeaders, const std::string& resource) {
    std::string out = method + "\n" + contentMd5 + "\n" + contentType + "\n" + date + "\n";
    for (const auto& [name, value] : ossHeaders)
        out += name + ":" + value + "\n";
    return out + resource;
}

bool DevServer::signatureValid(const httplib::Request& req, const std::string& bucket, const std::string& key,
                               std::string& failure, std::string& message) const {
    message = "The request signature we calculated does not match the signature you provided.";
    const std::string authorization = req.get_header_value("Authorization");
    if (authorization.rfind("OSS ", 0) != 0) {
        failure = "AccessDenied";
        return false;
    }
    const auto colon = authorization.find(':', 4);
    if (colon == std::string::npos || authorization.substr(4, colon - 4) != config_.accessKeyId.toStdString() ||
        config_.accessKeyId.isEmpty()) {
        failure = "InvalidAccessKeyId";
        return false;
    }
    std::map<std::string, std::string> ossHeaders;
    for (const auto& [name, value] : req.headers)
        if (lower(name).rfind("x-oss-", 0) == 0) ossHeaders[lower(name)] = trim(value);
    const std::string date = req.has_header("Date") ? req.get_header_value("Date") : req.get_header_value("x-oss-date");
    const std::string text =
        stringToSign(req.method, req.get_header_value("Content-MD5"), req.get_header_value("Content-Type"), date,
                     ossHeaders, "/" + bucket + "/" + key);
    const QByteArray expected =
        QMessageAuthenticationCode::hash(QByteArray::fromStdString(text), config_.accessKeySecret.toUtf8(),
                                         QCryptographicHash::Sha1)
            .toBase64();
    if (authorization.substr(colon + 1) != expected.toStdString()) {
        failure = "SignatureDoesNotMatch";
        return false;
    }
    // A signed request replayed later, or made with a wrong clock, is refused.
    const QDateTime when = httpDate(date);
    if (config_.maxClockSkewSeconds && (!when.isValid() || std::llabs(when.secsTo(QDateTime::currentDateTimeUtc())) >
                                                               static_cast<long long>(*config_.maxClockSkewSeconds))) {
        failure = "RequestTimeTooSkewed";
        message = "The difference between the request time and the current time is too large.";
        return false;
    }
    return true;
}

std::optional<std::string> DevServer::readObject(const std::string& key) const {
    {
        std::lock_guard lock(mutex_);
        const auto it = overlay_.find(key);
        if (it != overlay_.end()) return it->second;
    }
    return readFixture(QString::fromStdString(key));
}

void DevServer::handleObject(const httplib::Request& req, httplib::Response& res) {
    // The bucket is the first label of the host, as with virtual-hosted addresses of the service.
    const std::string host = req.get_header_value("Host");
    const std::string bucket = host.substr(0, host.find('.'));
    const std::string key = req.path.substr(1);
    if (!safeKey(key)) {
        ossError(res, 400, "InvalidObjectName", "The object name is not valid.");
        return;
    }
    const bool read = req.method == "GET" || req.method == "HEAD";
    const bool signedRequest = req.has_header("Authorization");
    if (!read || signedRequest || !config_.publicRead) {
        std::string failure, message;
        if (!signatureValid(req, bucket, key, failure, message)) {
            ossError(res, 403, failure, message);
            return;
        }
    }
    if (read) {
        const auto object = readObject(key);
        if (!object) {
            ossError(res, 404, "NoSuchKey", "The specified key does not exist.");
            return;
        }
        res.set_content(*object, contentTypeOf(key));
        return;
    }
    if (req.method == "PUT") {
        if (lower(trim(req.get_header_value("x-oss-forbid-overwrite"))) == "true" && readObject(key)) {
            ossError(res, 409, "FileAlreadyExists",
                     "The object you specified already exists and can not be overwritten.");
            return;
        }
        {
            std::lock_guard lock(mutex_);
            overlay_[key] = req.body;
        }
        const QByteArray md5 = QCryptographicHash::hash(QByteArray::fromStdString(req.body), QCryptographicHash::Md5);
        res.set_header("ETag", "\"" + md5.toHex().toUpper().toStdString() + "\"");
        res.status = 200;
        return;
    }
    if (req.method == "DELETE") {
        std::lock_guard lock(mutex_);
        overlay_[key] = std::nullopt;
        res.status = 204;
        return;
    }
    ossError(res, 405, "MethodNotAllowed", "The specified method is not allowed against this resource.");
}

} // namespace devserver
