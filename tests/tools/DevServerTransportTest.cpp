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

// `slow` connections, each opened with `opening`, go on sending `more` every 200 ms while an ordinary GET of `path`
// is made; its status, or 0 without an answer.
int statusWhileTrickling(int port, int slowCount, const std::string& opening, const std::string& more,
                         const std::string& path) {
    std::vector<std::unique_ptr<RawConnection>> slow;
    for (int i = 0; i < slowCount; ++i) {
        slow.push_back(std::make_unique<RawConnection>(port));
        if (!slow.back()->connected()) return 0;
        slow.back()->send(opening);
    }
    std::atomic<bool> done = false;
    std::thread trickle([&] {
        while (!done) {
            for (auto& c : slow)
                c->send(more);
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
    });
    httplib::Client client("127.0.0.1", port);
    // A bound only against a hang: the answer is expected at once.
    client.set_read_timeout(std::chrono::milliseconds(testsupport::kHangCapMs));
    const auto r = client.Get(path);
    done = true;
    trickle.join();
    return r ? r->status : 0;
}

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
    EXPECT_EQ(statusWhileTrickling(server->port(), 40, "GET /api/echo HTTP/1.1\r\nHost: 127.0.0.1\r\n", "X-Slow: 1\r\n",
                                   "/api/echo"),
              200);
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

// A gated server on a free port of its own, serving on a thread until it goes.
class Served {
public:
    explicit Served(devserver::TransportLimits limits)
        : server(limits) {
        server.Get("/x", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content("x " + std::to_string(req.get_header_value("X-Long").size()), "text/plain");
        });
        server.Post("/up", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content("got " + std::to_string(req.body.size()), "text/plain");
        });
        port = server.bindLoopback(0);
        serving = std::thread([this] { server.serve(); });
    }
    ~Served() {
        server.stopServing();
        serving.join();
    }
    devserver::GatedServer server;
    int port = -1;
    std::thread serving;
};

std::string chunked(std::size_t bytes, std::size_t piece) {
    std::string out;
    for (std::size_t sent = 0; sent < bytes; sent += piece) {
        const std::size_t n = std::min(piece, bytes - sent);
        char size[24];
        std::snprintf(size, sizeof size, "%zx\r\n", n);
        out += size + std::string(n, 'c') + "\r\n";
    }
    return out + "0\r\n\r\n";
}

} // namespace

// Clients that trickle their bodies hold no worker either: with every worker's worth of them and more going on,
// another request is answered.
TEST(GatedServer, SlowBodiesDoNotHoldUpOthers) {
    devserver::TransportLimits limits;
    limits.workers = 2;
    Served s(limits);
    ASSERT_GT(s.port, 0);
    EXPECT_EQ(statusWhileTrickling(s.port, 8, "POST /up HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 1000000\r\n\r\n",
                                   "b", "/x"),
              200);
}

// A burst of connections larger than the gate holds at once waits to be accepted: every one is answered.
TEST(GatedServer, ABurstIsQueuedNotDropped) {
    devserver::TransportLimits limits;
    limits.waitingHeads = 32;
    Served s(limits);
    ASSERT_GT(s.port, 0);
    constexpr int kBurst = 400;
    std::vector<std::unique_ptr<RawConnection>> burst;
    for (int i = 0; i < kBurst; ++i) {
        burst.push_back(std::make_unique<RawConnection>(s.port));
        ASSERT_TRUE(burst.back()->connected()) << i;
    }
    // All are connected before any asks: the gate has been offered every one of them.
    for (auto& c : burst)
        c->send("GET /x HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    int answered = 0;
    for (auto& c : burst)
        answered += c->answer().rfind("HTTP/1.1 200", 0) == 0;
    EXPECT_EQ(answered, kBurst);
}

// One cap on a body however it comes: announced, or in chunks that pass it; one within it is taken whole.
TEST(GatedServer, OneUploadCapForAnnouncedAndChunkedBodies) {
    devserver::TransportLimits limits;
    limits.uploadBytes = 64 * 1024;
    Served s(limits);
    ASSERT_GT(s.port, 0);
    const std::string head = "POST /up HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/octet-stream\r\n";
    struct Case {
        const char* what;
        std::string request;
        const char* answer;
    };
    const std::vector<Case> cases{
        {"announced over", head + "Content-Length: 70000\r\n\r\n", "HTTP/1.1 413"},
        {"chunked over", head + "Transfer-Encoding: chunked\r\n\r\n" + chunked(100 * 1024, 8192), "HTTP/1.1 413"},
        {"one chunk over", head + "Transfer-Encoding: chunked\r\n\r\n" + chunked(70000, 70000), "HTTP/1.1 413"},
        {"chunked within", head + "Transfer-Encoding: chunked\r\n\r\n" + chunked(60 * 1024, 5000), "got 61440"},
        {"announced within", head + "Content-Length: 65536\r\n\r\n" + std::string(65536, 'a'), "got 65536"},
        {"expecting continue", head + "Content-Length: 3\r\nExpect: 100-continue\r\n\r\nabc", "got 3"},
        {"chunks that are none", head + "Transfer-Encoding: chunked\r\n\r\nzz\r\n", "HTTP/1.1 400"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RawConnection raw(s.port);
        ASSERT_TRUE(raw.connected());
        raw.send(c.request);
        const std::string answer = raw.answer();
        EXPECT_NE(answer.find(c.answer), std::string::npos) << answer.substr(0, 300);
    }
}

// Heads that never end, more than the gate has slots for, give way to new connections, oldest first: ordinary
// requests behind them are answered without waiting for the heads' time to run out (here longer than any wait).
// Here they give way at once; by default after a moment, so that a burst is not cut.
TEST(GatedServer, HeadsPastTheSlotsGiveWayOldestFirst) {
    devserver::TransportLimits limits;
    limits.waitingHeads = 16;
    limits.headTime = std::chrono::milliseconds(testsupport::kHangCapMs * 4);
    limits.headGiveWay = std::chrono::milliseconds(0);
    Served s(limits);
    ASSERT_GT(s.port, 0);
    std::vector<std::unique_ptr<RawConnection>> slow;
    for (int i = 0; i < 40; ++i) {
        slow.push_back(std::make_unique<RawConnection>(s.port));
        ASSERT_TRUE(slow.back()->connected());
        slow.back()->send("GET /x HTTP/1.1\r\nX-Slow: 1\r\n");
    }
    for (int i = 0; i < 5; ++i) {
        httplib::Client client("127.0.0.1", s.port);
        client.set_read_timeout(std::chrono::milliseconds(testsupport::kHangCapMs));
        const auto r = client.Get("/x");
        ASSERT_TRUE(r) << i;
        EXPECT_EQ(r->status, 200);
    }
    // The first heads were the ones turned away.
    EXPECT_EQ(slow.front()->answer().rfind("HTTP/1.1 408", 0), 0u);
}

// Uploads held open keep only a little of their bodies each in memory, the rest in files; each body still reaches
// its handler whole, announced or chunked.
TEST(GatedServer, WaitingBodiesStayOutOfMemory) {
    devserver::TransportLimits limits;
    limits.memoryBodyBytes = 64 * 1024;
    Served s(limits);
    ASSERT_GT(s.port, 0);
    constexpr int kUploads = 6;
    constexpr std::size_t kBody = 1024 * 1024;
    const std::string head = "POST /up HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/octet-stream\r\n";
    std::vector<std::unique_ptr<RawConnection>> uploads;
    std::vector<std::string> rests;
    for (int i = 0; i < kUploads; ++i) {
        uploads.push_back(std::make_unique<RawConnection>(s.port));
        ASSERT_TRUE(uploads.back()->connected());
        std::string request =
            i % 2 ? head + "Transfer-Encoding: chunked\r\n\r\n" + chunked(kBody, 300 * 1024)
                  : head + "Content-Length: " + std::to_string(kBody) + "\r\n\r\n" + std::string(kBody, 'a');
        // All but the last bytes: the request stays open.
        rests.push_back(request.substr(request.size() - 3));
        ASSERT_TRUE(uploads.back()->send(request.substr(0, request.size() - 3)));
    }
    // Wait until the gate has taken in nearly all of every body.
    ASSERT_TRUE(testsupport::spinUntil(
        [&] { return s.server.bodyBytesOnDisk() >= kUploads * (kBody - 2 * limits.memoryBodyBytes - 300 * 1024); }));
    EXPECT_LE(s.server.bodyBytesInMemory(), kUploads * (limits.memoryBodyBytes + 300 * 1024 + 64 * 1024));
    for (int i = 0; i < kUploads; ++i) {
        uploads[std::size_t(i)]->send(rests[std::size_t(i)]);
        const std::string answer = uploads[std::size_t(i)]->answer();
        EXPECT_NE(answer.find("got " + std::to_string(kBody)), std::string::npos) << i << ": " << answer.substr(0, 200);
    }
}

// The head's limit holds for its lines too: one long line within it is read, the handler sees it whole.
TEST(GatedServer, AHeaderLineAsLongAsTheHeadAllows) {
    Served s(devserver::TransportLimits{});
    ASSERT_GT(s.port, 0);
    RawConnection raw(s.port);
    ASSERT_TRUE(raw.connected());
    raw.send("GET /x HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Long: " + std::string(60 * 1024, 'l') + "\r\n\r\n");
    const std::string answer = raw.answer();
    EXPECT_EQ(answer.rfind("HTTP/1.1 200", 0), 0u) << answer.substr(0, 300);
    EXPECT_NE(answer.find("x 61440"), std::string::npos) << answer.substr(0, 300);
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
