#include "DevServer.h"
#include "GatedServer.h"
#include "support/SpinUntil.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace {

// A plain connection to the server, for requests no ordinary client would send.
class RawConnection {
public:
    explicit RawConnection(int port) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(std::uint16_t(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~RawConnection() { ::close(fd_); }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool connected() const { return connected_; }
    bool send(const std::string& bytes) { return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) >= 0; }
    // What the server sent until it closed, or until `waitMs` went by without a byte.
    std::string answer(int waitMs = testsupport::kHangCapMs) {
        std::string out;
        char chunk[4096];
        pollfd p{fd_, POLLIN, 0};
        while (::poll(&p, 1, waitMs) > 0) {
            const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
            if (n <= 0) break;
            out.append(chunk, std::size_t(n));
        }
        return out;
    }

private:
    int fd_ = -1;
    bool connected_ = false;
};

class DevServerTransport : public ::testing::Test {
protected:
    void SetUp() override {
        root = dir.filePath(u"root"_s);
        QDir().mkpath(root + u"/api"_s);
        QFile echo(root + u"/api/echo.json"_s);
        ASSERT_TRUE(echo.open(QIODevice::WriteOnly));
        echo.write(R"({"cases": [{"echo": true}]})");
        devserver::Config config;
        config.root = root;
        server = std::make_unique<devserver::DevServer>(config);
        ASSERT_TRUE(server->start());
    }

    QTemporaryDir dir;
    QString root;
    std::unique_ptr<devserver::DevServer> server;
};

} // namespace

// Clients that trickle their heads hold no worker: an ordinary request is answered while forty of them go on.
TEST_F(DevServerTransport, SlowClientsDoNotHoldUpOthers) {
    std::vector<std::unique_ptr<RawConnection>> slow;
    for (int i = 0; i < 40; ++i) {
        slow.push_back(std::make_unique<RawConnection>(server->port()));
        ASSERT_TRUE(slow.back()->connected());
        slow.back()->send("GET /api/echo HTTP/1.1\r\nHost: 127.0.0.1\r\n");
    }
    std::atomic<bool> done = false;
    std::thread trickle([&] {
        while (!done) {
            for (auto& c : slow)
                c->send("X-Slow: 1\r\n");
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
    });
    httplib::Client client("127.0.0.1", server->port());
    // A bound only against a hang: the answer is expected at once.
    client.set_read_timeout(std::chrono::milliseconds(testsupport::kHangCapMs));
    const auto r = client.Get("/api/echo");
    done = true;
    trickle.join();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
}

// An upload over the limit is refused from the length it announces, before any of its body is sent.
TEST_F(DevServerTransport, AnUploadOverTheLimitIsRefusedFromItsLength) {
    RawConnection c(server->port());
    ASSERT_TRUE(c.connected());
    c.send("PUT /up/big.bin HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/octet-stream\r\n"
           "Content-Length: 60000000\r\n\r\n");
    const std::string answer = c.answer();
    EXPECT_EQ(answer.rfind("HTTP/1.1 413", 0), 0u) << answer.substr(0, 200);
    EXPECT_TRUE(server->received().empty()) << "the handlers never see it";
}

// A large answer goes out as it is, with its length, even to a client that accepts compression; small ones are
// still compressed.
TEST_F(DevServerTransport, LargeAnswersAreSentUncompressed) {
    std::string rows = "[";
    for (int i = 0; i < 120000; ++i)
        rows += (i ? ",\"" : "\"") + std::string("row ") + std::to_string(i) + "\"";
    rows += "]";
    ASSERT_GT(rows.size(), 1024u * 1024);
    QFile big(root + u"/api/big.json"_s);
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    big.write(QByteArray::fromStdString(R"({"cases": [{"body": )" + nlohmann::json(rows).dump() + "}]}"));
    big.close();

    httplib::Client client("127.0.0.1", server->port());
    client.set_decompress(false);
    client.set_read_timeout(std::chrono::milliseconds(testsupport::kHangCapMs));
    const auto large = client.Get("/api/big", {{"Accept-Encoding", "br, gzip"}});
    ASSERT_TRUE(large);
    EXPECT_EQ(large->status, 200);
    EXPECT_FALSE(large->has_header("Content-Encoding"));
    EXPECT_EQ(large->get_header_value("Content-Length"), std::to_string(rows.size()));
    EXPECT_EQ(large->body, rows);

    const auto small = client.Get("/api/echo", {{"Accept-Encoding", "br, gzip"}});
    ASSERT_TRUE(small);
    EXPECT_EQ(small->get_header_value("Content-Encoding"), "br");
}

// A head has a time and a size it may take: a client past either is answered and closed.
TEST(GatedServer, HeadsHaveATimeAndASize) {
    devserver::TransportLimits limits;
    limits.headTime = std::chrono::milliseconds(300);
    limits.headBytes = 4096;
    devserver::GatedServer server(limits);
    server.Get("/x", [](const httplib::Request&, httplib::Response& res) { res.set_content("x", "text/plain"); });
    const int port = server.bindLoopback(0);
    ASSERT_GT(port, 0);
    std::thread serving([&] { server.serve(); });

    RawConnection trickling(port);
    trickling.send("GET /x HTTP/1.1\r\n");
    std::string late;
    for (int i = 0; i < 600 && late.empty(); ++i) {
        trickling.send("X-Slow: 1\r\n");
        late = trickling.answer(100);
    }
    EXPECT_EQ(late.rfind("HTTP/1.1 408", 0), 0u) << late;

    // A connection that asks nothing is closed without an answer nobody asked for.
    RawConnection silent(port);
    EXPECT_EQ(silent.answer(), "");

    RawConnection large(port);
    large.send("GET /x HTTP/1.1\r\nX-Big: " + std::string(8000, 'b') + "\r\n\r\n");
    const std::string refused = large.answer();
    EXPECT_EQ(refused.rfind("HTTP/1.1 431", 0), 0u) << refused.substr(0, 200);

    RawConnection fine(port);
    fine.send("GET /x HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    const std::string answered = fine.answer();
    EXPECT_EQ(answered.rfind("HTTP/1.1 200", 0), 0u) << answered;

    server.stopServing();
    serving.join();
}

namespace {

using Json = nlohmann::ordered_json;

Json envelope(Json rows, long long page, long long size, long long total, const Json& attach = nullptr) {
    const long long last = total / size + (total % size != 0);
    Json answer = {{"code", 200},
                   {"message", "ok"},
                   {"data",
                    {{"data", std::move(rows)},
                     {"current_page", page},
                     {"last_page", std::max(1LL, last)},
                     {"per_page", size},
                     {"total", total}}}};
    if (!attach.is_null()) answer["data"]["attach"] = attach;
    return answer;
}

Json goodsRow(long long n) {
    return {{"id", n},
            {"name", "商品" + std::to_string(n)},
            {"price", std::to_string(n) + ".00"},
            {"tags", {{"k", "x" + std::to_string(n) + "y"}, {"on", true}}}};
}

} // namespace

// Generated pages and table lists above the plain-answer size go out in chunks as they are made, with the very text
// a whole answer has; smaller ones are still sent whole and compressed.
TEST_F(DevServerTransport, LargePagesAreStreamedAsTheSameText) {
    constexpr long long kTotal = 100000;
    const Json attach = {{"varn", Json::array({{{"key", "id"}, {"title", "编号"}}})}};
    QFile rows(root + u"/api/rows.json"_s);
    ASSERT_TRUE(rows.open(QIODevice::WriteOnly));
    rows.write(QByteArray::fromStdString(Json{
        {"cases",
         Json::array(
             {{{"rows",
                {{"total", kTotal},
                 {"row",
                  {{"id", "{n}"}, {"name", "商品{n}"}, {"price", "{n}.00"}, {"tags", {{"k", "x{n}y"}, {"on", true}}}}},
                 {"attach", attach}}}}})}}.dump()));
    rows.close();
    constexpr long long kTableRows = 30000;
    QFile shelf(root + u"/api/shelf.json"_s);
    ASSERT_TRUE(shelf.open(QIODevice::WriteOnly));
    shelf.write(
        R"({"table": {"key": "id", "generate": {"total": 30000, "row": {"id": "{n}", "img": "{origin}/p/{n}.png"}}},
      "cases": [{"when": {"all": "*"}, "table": "list"}, {"table": "list", "paged": true, "message": "列表"}]})");
    shelf.close();

    const std::string origin = "http://127.0.0.1:" + std::to_string(server->port());
    const auto shelfRows = [&](long long from, long long to) {
        Json out = Json::array();
        for (long long n = from; n <= to; ++n)
            out.push_back({{"id", n}, {"img", origin + "/p/" + std::to_string(n) + ".png"}});
        return out;
    };
    const auto goods = [&](long long page, long long size) {
        Json out = Json::array();
        for (long long n = (page - 1) * size + 1; n <= std::min(kTotal, page * size); ++n)
            out.push_back(goodsRow(n));
        return envelope(std::move(out), page, size, kTotal, attach);
    };
    Json shelfPage = envelope(shelfRows(1, 20), 1, 20, kTableRows);
    shelfPage["message"] = "列表";
    Json shelfAll = envelope(shelfRows(1, kTableRows), 1, kTableRows, kTableRows);
    shelfAll["message"] = "列表";

    const struct {
        std::string target;
        Json expected;
        bool streamed;
    } cases[] = {
        {"/api/rows?current_page=2", goods(2, 15), false},
        {"/api/rows?per_page=40000", goods(1, 40000), true},
        // The last page holds what is left.
        {"/api/rows?per_page=40000&current_page=3", goods(3, 40000), true},
        {"/api/rows?per_page=40000&current_page=4", goods(4, 40000), false},
        {"/api/rows?per_page=1000000000000000000&current_page=1000000000000000000",
         envelope(Json::array(), 1000000000000000000LL, 1000000000000000000LL, kTotal, attach), false},
        {"/api/shelf?per_page=20", shelfPage, false},
        {"/api/shelf?per_page=30000", shelfAll, true},
        {"/api/shelf?all=1", Json{{"code", 200}, {"message", "ok"}, {"data", shelfRows(1, kTableRows)}}, true},
    };
    httplib::Client client("127.0.0.1", server->port());
    client.set_read_timeout(std::chrono::milliseconds(testsupport::kHangCapMs));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        const auto r = client.Get(c.target, {{"Accept-Encoding", "br, gzip"}});
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 200);
        const std::string text = c.expected.dump();
        EXPECT_EQ(text.size() > 1024 * 1024, c.streamed) << "the case is on the wrong side of the plain-answer size";
        EXPECT_TRUE(r->body == text)
            << r->body.size() << " bytes came of " << text.size() << "; first difference at "
            << std::distance(text.begin(),
                             std::mismatch(text.begin(), text.end(), r->body.begin(), r->body.end()).first);
        EXPECT_EQ(r->get_header_value("Transfer-Encoding"), c.streamed ? "chunked" : "");
        EXPECT_EQ(r->get_header_value("Content-Encoding"), c.streamed ? "" : "br");
    }

    // A client of HTTP/1.0 knows no chunks: its answer ends with the connection.
    RawConnection old(server->port());
    ASSERT_TRUE(old.connected());
    old.send("GET /api/rows?per_page=40000 HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n");
    const std::string answer = old.answer();
    const auto bodyAt = answer.find("\r\n\r\n");
    ASSERT_NE(bodyAt, std::string::npos);
    EXPECT_EQ(answer.substr(0, bodyAt).find("chunked"), std::string::npos) << answer.substr(0, bodyAt);
    EXPECT_TRUE(answer.substr(bodyAt + 4) == goods(1, 40000).dump());
}
