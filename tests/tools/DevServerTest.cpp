/*
 * Starts the server in-process on a loopback port and checks its HTTP answers from outside with an
 * ordinary client. Before each fixture-based test a fresh temporary folder is filled, the server
 * is started on it, and a client is pointed at the port it got. Tests may then write further JSON
 * files below `api` while the server runs and request them at the same path without `.json`.
 * Changes made by saves and deletes add up within a test, so the order of the requests there
 * matters.
 */
#include "DevServer.h"
#include "support/Fixtures.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <QtCore/QCryptographicHash>
#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QLocale>
#include <QtCore/QMessageAuthenticationCode>
#include <QtCore/QTemporaryDir>

#include <string>
#include <thread>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace {

// The server's config and `signedHeaders` both take these values; a signature only matches while
// the two sides agree.
constexpr char kKeyId[] = "test-key-id";
constexpr char kSecret[] = "test-key-secret";

// Creates missing parent folders first, as opening a file for writing does not. A failed assertion
// leaves only this helper: the test is marked failed, but the caller goes on. The file is flushed
// and closed when `f` goes out of scope, so it is complete on return.
void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A stand-in over a fresh folder with an echo answer and one object, and a secret file beside the folder.
class DevServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = dir.filePath(u"root"_s);
        writeFile(root + u"/api/echo.json"_s, R"({"cases": [{"echo": true}]})");
        writeFile(root + u"/apps/a.json"_s, R"({"name": "a"})");
        writeFile(dir.filePath(u"secret.txt"_s), "outside");
        devserver::Config config;
        config.root = root;
        config.accessKeyId = QString::fromLatin1(kKeyId);
        config.accessKeySecret = QString::fromLatin1(kSecret);
        // The order is fixed: the files exist before the server starts, and the client comes last
        // because the port is known only after `start()`. A fatal failure here keeps the test body
        // from running with a null client.
        server = std::make_unique<devserver::DevServer>(config);
        ASSERT_TRUE(server->start());
        client = std::make_unique<httplib::Client>("127.0.0.1", server->port());
    }

    // Headers of a request signed for `key` and dated `when`.
    httplib::Headers signedHeaders(const std::string& method, const std::string& key, const QDateTime& when) const {
        // The C locale keeps day and month names English whatever the machine's locale, and the
        // time must be converted to UTC because "GMT" is only literal text in the format.
        const std::string date =
            QLocale::c().toString(when.toUTC(), u"ddd, dd MMM yyyy hh:mm:ss 'GMT'"_s).toStdString();
        // The signed text holds the very date string that is sent in the `Date` header; formatting
        // it twice could make the two differ. `key` comes without a leading slash: "apps/a.json"
        // is signed as "/127/apps/a.json".
        const std::string text = devserver::DevServer::stringToSign(method, "", "", date, {}, "/127/" + key);
        const QByteArray signature =
            QMessageAuthenticationCode::hash(QByteArray::fromStdString(text), kSecret, QCryptographicHash::Sha1)
                .toBase64();
        return {{"Date", date}, {"Authorization", std::string("OSS ") + kKeyId + ":" + signature.toStdString()}};
    }

    // Members are destroyed in reverse order: the client goes first, then the server, and the
    // folder is deleted last, when nothing serves from it any more.
    QTemporaryDir dir;
    QString root;
    std::unique_ptr<devserver::DevServer> server;
    std::unique_ptr<httplib::Client> client;
};

} // namespace

TEST_F(DevServerTest, ATakenPortIsRefusedRatherThanShared) {
    devserver::Config config;
    config.root = root;
    devserver::DevServer second(config);
    EXPECT_FALSE(second.start(server->port()));
    // Only asks that some answer arrives: the failed start must not have disturbed the server that
    // already holds the port.
    EXPECT_TRUE(client->Get("/api/echo"));
}

TEST_F(DevServerTest, DeeplyNestedJsonIsRefusedAndTheServerGoesOn) {
    // The brackets balance, so this is well-formed JSON and only its depth of 100000 can be the
    // reason for the 400.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    const auto r = client->Post("/api/echo", deep, "application/json");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 400);
    // The counterpart: 200 arrays inside an object are still accepted, so the depth limit must not
    // be set too low. It also shows that the server survived the request before.
    const std::string nested = std::string(200, '[') + std::string(200, ']');
    const auto fine = client->Post("/api/echo", "{\"a\": " + nested + "}", "application/json");
    ASSERT_TRUE(fine);
    EXPECT_EQ(fine->status, 200);
}

TEST_F(DevServerTest, InvalidUtf8IsABadRequest) {
    // Each bad case breaks UTF-8 in its own way: FF never occurs in it, C0 AF is an overlong form
    // of "/", and ED A0 80 encodes a surrogate half. In the valid case E5 A5 BD is the character
    // 好.
    const struct {
        const char* name;
        std::string path;
        std::string body;
        std::string type;
        int status;
    } cases[] = {
        {"query", "/api/echo?a=%FF", "", "", 400},
        {"form", "/api/echo", "a=%C0%AF", "application/x-www-form-urlencoded", 400},
        {"json", "/api/echo", "{\"a\": \"\xED\xA0\x80\"}", "application/json", 400},
        {"plain text", "/api/echo", "\xFF\xFE", "text/plain", 400},
        {"valid", "/api/echo?a=%E5%A5%BD", "{\"b\": \"好\"}", "application/json", 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty body selects GET, so the query cases need no method of their own.
        const auto r = c.body.empty() ? client->Get(c.path) : client->Post(c.path, c.body, c.type);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, c.status) << r->body;
    }
}

TEST_F(DevServerTest, LinksInsideTheFolderNeverServeFilesOutsideIt) {
    // The links must really exist, hence the assertions: with a missing link the 404 expected
    // below would prove nothing. Both ways of reading a file are covered, as a plain object and as
    // an `api` fixture, while the alias shows that a link staying inside the folder still works.
    ASSERT_TRUE(QFile::link(dir.filePath(u"secret.txt"_s), root + u"/apps/leak.txt"_s));
    ASSERT_TRUE(QFile::link(dir.filePath(u"secret.txt"_s), root + u"/api/leak.json"_s));
    ASSERT_TRUE(QFile::link(root + u"/apps/a.json"_s, root + u"/apps/alias.json"_s));
    const struct {
        const char* path;
        int status;
    } cases[] = {{"/apps/leak.txt", 404}, {"/api/leak", 404}, {"/apps/alias.json", 200}, {"/apps/a.json", 200}};
    for (const auto& c : cases) {
        const auto r = client->Get(c.path);
        ASSERT_TRUE(r) << c.path;
        EXPECT_EQ(r->status, c.status) << c.path;
        // Checked for the 404 answers too: the secret file's content must not turn up in an error
        // text either.
        EXPECT_EQ(r->body.find("outside"), std::string::npos) << c.path;
    }
}

TEST_F(DevServerTest, SignedRequestsOutsideTheClockWindowAreRefused) {
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // All cases are signed correctly for their own date, so only the distance from the clock
    // differs. Ten minutes back passes and an hour ahead fails; the exact limit in between is not
    // pinned down here.
    const struct {
        const char* name;
        QDateTime when;
        int status;
    } cases[] = {
        {"now", now, 200},
        {"ten minutes ago", now.addSecs(-600), 200},
        {"2001", QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC), 403},
        {"an hour ahead", now.addSecs(3600), 403},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto r = client->Get("/apps/a.json", signedHeaders("GET", "apps/a.json", c.when));
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, c.status) << r->body;
        // The error code must appear exactly when the status is 403; otherwise a refusal for a
        // wrong signature would pass as a clock refusal.
        EXPECT_EQ(r->body.find("RequestTimeTooSkewed") != std::string::npos, c.status == 403);
    }
}

TEST_F(DevServerTest, TheRecordOfRequestsKeepsNoLargeBodies) {
    const std::string big(4 * 1024 * 1024, 'x');
    const auto refused = client->Put("/up/big.bin", big, "application/octet-stream");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 403);
    const auto seen = server->received();
    // A refused request is recorded as well. The size is asserted fatally because `back()` on an
    // empty list is undefined; after that, at most 65536 of the 4194304 bytes sent may have been
    // kept.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_LE(seen.back().body.size(), 64u * 1024);
}

// A table's rows change for the run: listed with search, match (one field or any of several), sort and paging, saved,
// found and removed, also through "<path>/<id>" addresses.
TEST_F(DevServerTest, TablesKeepTheirChangesForTheRun) {
    // The generated rows for n = 1 to 3 get ids 11, 21 and 31, kinds fruit, veg, fruit and prices
    // 12, 3.5, 100, and follow the stored row 1. The GET case with `when` stands before the
    // general one, since a request with `by` would fit both.
    writeFile(root + u"/api/shelf.json"_s, R"({
      "table": {"key": "id", "firstKey": 10, "rows": [{"id": 1, "name": "苹果", "kind": "fruit", "price": "9.5"}],
        "generate": {"total": 3, "row": {"id": "{n}1", "name": "梨{n}"}, "cycle": {"kind": ["fruit", "veg"],
                     "price": ["12", "3.5", "100"]}}},
      "cases": [
        {"method": "GET", "when": {"by": "*"}, "table": "find", "by": ["name"]},
        {"method": "GET", "table": "list", "paged": true, "search": {"q": ["name"]}, "match": {"kind": "kind", "of": ["kind", "name"]},
         "sort": {"field": "sort", "order": "order"}},
        {"method": "POST", "table": "save", "message": "已保存", "ignore": ["token"]},
        {"method": "PUT", "table": "save"},
        {"method": "DELETE", "table": "remove"}
      ]})");
    // Uses EXPECT because a fatal assertion cannot be used in a function that returns a value.
    // Without an answer the caller gets a null value.
    const auto data = [](const httplib::Result& r) {
        EXPECT_TRUE(r);
        return r ? nlohmann::ordered_json::parse(r->body, nullptr, false)["data"] : nlohmann::ordered_json();
    };
    const auto names = [](const nlohmann::ordered_json& page) {
        std::string out;
        for (const auto& row : page["data"])
            out += (out.empty() ? "" : ",") + row["name"].get<std::string>();
        return out;
    };
    // Prices are stored as text but must sort as numbers: descending gives 100, 12, 9.5, 3.5,
    // where text order would start with 9.5. Ascending in pages of two, the second page holds 12
    // and 100, that is 梨1 and 梨3. `total` counts the matching rows before paging, so it stays 4
    // there.
    const struct {
        const char* query;
        const char* names;
        long long total;
    } lists[] = {
        {"", "苹果,梨1,梨2,梨3", 4},
        {"q=%E6%A2%A8", "梨1,梨2,梨3", 3},
        {"kind=veg", "梨2", 1},
        // Any of a list of fields equals the parameter, as a whole: a part of a text is no match.
        {"of=fruit", "苹果,梨1,梨3", 3},
        {"of=%E6%A2%A82", "梨2", 1},
        {"of=%E6%A2%A8", "", 0},
        {"sort=price&order=desc", "梨3,梨1,苹果,梨2", 4},
        {"sort=price&per_page=2&current_page=2", "梨1,梨3", 4},
    };
    for (const auto& c : lists) {
        SCOPED_TRACE(c.query);
        const auto page = data(client->Get(std::string("/api/shelf?") + c.query));
        EXPECT_EQ(names(page), c.names);
        EXPECT_EQ(page["total"], c.total);
    }
    const auto added =
        data(client->Post("/api/shelf", R"({"name": "桃", "price": "7", "token": "t"})", "application/json"));
    // The new key comes from `firstKey`, not from the highest id present, which is 31.
    EXPECT_EQ(added["id"], 10) << added.dump();
    EXPECT_FALSE(added.contains("token"));
    // The body names no id; the row is chosen by the last part of the address.
    const auto changed = data(client->Put("/api/shelf/1", R"({"price": "8"})", "application/json"));
    EXPECT_EQ(changed["id"], 1);
    EXPECT_EQ(changed["price"], "8");
    // `find` answers with the row itself instead of a page, and with null when no row matches.
    // Finding 桃 here shows that the earlier POST was kept.
    EXPECT_EQ(data(client->Get("/api/shelf?by=1&name=%E6%A1%83"))["price"], "7");
    EXPECT_TRUE(data(client->Get("/api/shelf?by=1&name=none")).is_null());
    EXPECT_EQ(data(client->Delete("/api/shelf/21"))["name"], "梨2");
    const auto removedAgain = client->Delete("/api/shelf/21");
    ASSERT_TRUE(removedAgain);
    // A missing row is reported by `code` in the JSON body, so that is what is read here, not the
    // HTTP status.
    EXPECT_EQ(nlohmann::ordered_json::parse(removedAgain->body)["code"], 404);
    EXPECT_EQ(names(data(client->Get("/api/shelf"))), "苹果,梨1,梨3,桃");
    // An address below a path without a fixture still finds nothing.
    EXPECT_EQ(client->Get("/api/nothing/1")->status, 404);
}

// A list without a sort field asked for comes in the order of the sort's default field; one asked for wins.
TEST_F(DevServerTest, AListSortsByItsDefaultFieldUnlessAskedOtherwise) {
    writeFile(root + u"/api/days.json"_s, R"({
      "table": {"key": "id", "rows": [{"id": 1, "day": "2026-12-01", "n": "3"}, {"id": 2, "day": "2026-12-04", "n": "1"},
                                      {"id": 3, "day": "2026-12-02", "n": "2"}]},
      "cases": [{"method": "GET", "table": "list", "sort": {"field": "sort", "order": "order", "default": "day"}}]})");
    // The stored order 1, 2, 3 fits none of the expectations, so an unsorted list fails each case.
    // `order` alone applies to the default field. Sorting by `n` gives 2, 3, 1 because those rows
    // hold 1, 2, 3; falling back to `day` would give 1, 3, 2.
    const struct {
        const char* query;
        std::vector<int> ids;
    } lists[] = {{"", {1, 3, 2}}, {"order=desc", {2, 3, 1}}, {"sort=n", {2, 3, 1}}};
    for (const auto& c : lists) {
        SCOPED_TRACE(c.query);
        const auto r = client->Get(std::string("/api/days?") + c.query);
        ASSERT_TRUE(r);
        const auto rows = nlohmann::ordered_json::parse(r->body)["data"];
        std::vector<int> ids;
        for (const auto& row : rows)
            ids.push_back(row["id"].get<int>());
        EXPECT_EQ(ids, c.ids);
    }
}

// A range holds the rows whose field lies between its bounds; a date-time bound holds a date field's whole day.
TEST_F(DevServerTest, ARangeReadsItsBoundsAsLongAsTheField) {
    writeFile(root + u"/api/days.json"_s, R"({
      "table": {"key": "id", "rows": [{"id": 1, "day": "2026-12-01"}, {"id": 2, "day": "2026-12-02"},
                                      {"id": 3, "day": "2026-12-03"}, {"id": 4}]},
      "cases": [{"method": "GET", "table": "list", "range": {"field": "day", "from": "from", "to": "to"}}]})");
    // Row 4 has no `day` and appears only when no bound is given. The bound "2026-12-02 23:59:59"
    // counts as "2026-12-02" against the shorter field, so row 2 stays in; compared in full, the
    // row's text would sort before the bound and drop out. Reversed bounds give an empty list, not
    // an error.
    const struct {
        const char* query;
        const char* ids;
    } ranges[] = {
        {"", "1,2,3,4"},
        {"from=2026-12-02", "2,3"},
        {"to=2026-12-02", "1,2"},
        {"from=2026-12-01%2000:00:00&to=2026-12-02%2000:00:00", "1,2"},
        {"from=2026-12-02%2023:59:59&to=2026-12-03%2000:00:00", "2,3"},
        {"from=2026-12-03&to=2026-12-01", ""},
    };
    for (const auto& r : ranges) {
        SCOPED_TRACE(r.query);
        const auto answer = client->Get(std::string("/api/days?") + r.query);
        ASSERT_TRUE(answer);
        const auto rows = nlohmann::ordered_json::parse(answer->body)["data"];
        std::string ids;
        for (const auto& row : rows)
            ids += (ids.empty() ? "" : ",") + std::to_string(row["id"].get<int>());
        EXPECT_EQ(ids, r.ids);
    }
}

// The client sends its sign-in token with every request: the demo's tables keep it out of the rows they save, which
// any signed-in user then lists.
TEST(DevServerDemo, SavedRowsHoldNoToken) {
    devserver::Config config;
    config.root = testsupport::fixturesDir() + u"/devserver"_s;
    devserver::DevServer server(config);
    ASSERT_TRUE(server.start());
    httplib::Client client("127.0.0.1", server.port());
    const char* const saves[][2] = {
        {"goods", R"({"name": "矿泉水", "price": "2.00"})"},
        {"member_cards", R"({"name": "赵敏", "phone": "13900002222"})"},
        {"stock", R"({"id": 1, "counted": 119, "date": "2026-12-16"})"},
        {"reconcile", R"({"id": 5, "state": "已核对"})"},
        {"coupons", R"({"id": 1, "left": 47})"},
        {"todos", R"({"id": 2, "done": true})"},
        {"checkout", R"({"amount": "2.00", "count": 1, "password_pay": "123456"})"},
    };
    for (const auto& [table, fields] : saves) {
        SCOPED_TRACE(table);
        auto body = nlohmann::ordered_json::parse(fields);
        // Both values end in "-token" while the field names do not contain that text, so the
        // search of the raw answer below finds a leaked value under any key and at any depth.
        body["token"] = "organization-token";
        body["access_token"] = "access-token";
        const auto saved = client.Post(std::string("/api/demo/") + table, body.dump(), "application/json");
        ASSERT_TRUE(saved);
        const auto answer = nlohmann::ordered_json::parse(saved->body, nullptr, false);
        // Without this a refused save would pass the token checks, as its answer has no saved row
        // to hold them.
        EXPECT_EQ(answer["code"], 200) << saved->body;
        EXPECT_FALSE(answer["data"].contains("token")) << saved->body;
        EXPECT_FALSE(answer["data"].contains("access_token")) << saved->body;
        EXPECT_EQ(saved->body.find("-token"), std::string::npos) << saved->body;
    }
}

// A save whose unique fields another row already holds is refused with the case's answer and changes nothing; the
// row itself may be saved again with its own values, and two such saves sent at once make one row.
TEST_F(DevServerTest, ASaveOfATakenUniqueValueIsRefused) {
    writeFile(root + u"/api/cards.json"_s, R"({
      "table": {"key": "id", "rows": [{"id": 1, "name": "王芳", "phone": "138"}]},
      "cases": [
        {"method": "GET", "table": "list"},
        {"method": "POST", "table": "save", "unique": ["phone"], "duplicate": {"code": 407, "message": "已有"}}
      ]})");
    const auto post = [this](const std::string& body) {
        const auto r = client->Post("/api/cards", body, "application/json");
        EXPECT_TRUE(r);
        return r ? nlohmann::ordered_json::parse(r->body, nullptr, false) : nlohmann::ordered_json();
    };
    // The saves build on each other: 139 is free for the third and therefore taken for the fourth.
    // The second keeps row 1's own phone and only renames it, and the last is refused because 138
    // belongs to a row with another id.
    const struct {
        const char* body;
        int code;
    } saves[] = {
        {R"({"name": "李强", "phone": "138"})", 407}, {R"({"id": 1, "name": "王芳芳", "phone": "138"})", 200},
        {R"({"name": "李强", "phone": "139"})", 200}, {R"({"name": "赵敏", "phone": "139"})", 407},
        {R"({"id": 2, "phone": "138"})", 407},
    };
    for (const auto& s : saves) {
        SCOPED_TRACE(s.body);
        const auto answer = post(s.body);
        EXPECT_EQ(answer["code"], s.code) << answer.dump();
        if (s.code == 407) EXPECT_EQ(answer["message"], "已有");
    }
    std::vector<std::thread> twice;
    for (int i = 0; i < 2; ++i)
        twice.emplace_back([this] {
            // Each thread has a client of its own so that the two requests can overlap. Their
            // answers are not looked at, since either may win; the list read after both joins
            // decides.
            httplib::Client c("127.0.0.1", server->port());
            c.Post("/api/cards", R"({"name": "钱进", "phone": "137"})", "application/json");
        });
    for (auto& t : twice)
        t.join();
    const auto rows = nlohmann::ordered_json::parse(client->Get("/api/cards")->body)["data"];
    std::string phones;
    for (const auto& row : rows)
        phones += row["phone"].get<std::string>() + row["name"].get<std::string>() + ",";
    // Row 1 shows its new name, 李强 still has 139 after the refused saves, and 137 appears once
    // although it was sent twice.
    EXPECT_EQ(phones, "138王芳芳,139李强,137钱进,");
}
