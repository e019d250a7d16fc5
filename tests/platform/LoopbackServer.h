/*
 * Lets HTTP client tests make real requests over a socket and then check what arrived. The
 * constructor registers the routes, binds the port and only then starts the thread, so the
 * handlers and port() are ready before any test code can ask for them. Handlers run on httplib's
 * threads while the test runs on its own, so the request list and the release flag share one
 * mutex. The echo routes and /json keep a copy of the request for seen(); the other routes only
 * answer.
 */
#pragma once
// A cpp-httplib server on 127.0.0.1 and a free port, run on its own thread for the length of a test. It records
// what each request carried, and offers the answers the HTTP client tests need.
#include "support/SpinUntil.h"

#include <httplib.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testing_support {

struct SeenRequest {
    std::string method;
    std::string target;
    std::string contentType;
    std::string body;
    httplib::Headers headers;
    // httplib puts the parts of a multipart request here, keyed by field name, and leaves body
    // empty for it.
    httplib::MultipartFormDataMap files;

    // Gives an empty string for an absent header, just as for one sent empty. The name matches in
    // any letter case, because httplib::Headers compares that way.
    std::string header(const std::string& name) const {
        const auto it = headers.find(name);
        return it == headers.end() ? std::string() : it->second;
    }
};

class LoopbackServer {
public:
    LoopbackServer() {
        // One request per connection, so stopping never waits on an idle kept-alive connection.
        server_.set_keep_alive_max_count(1);
        // Records before it answers, so once the client has the response, its request is already
        // in seen().
        const auto echo = [this](const httplib::Request& req, httplib::Response& res) {
            record(req);
            res.set_content("seen", "text/plain");
        };
        // httplib matches a pattern against the whole path, so the regex takes /echo/a/b but not
        // the bare /echo, which needs its own entry.
        for (const char* path : {"/echo", R"(/echo/.*)"}) {
            server_.Get(path, echo);
            server_.Post(path, echo);
            server_.Put(path, echo);
            server_.Delete(path, echo);
            server_.Patch(path, echo);
        }
        server_.Get("/json", [this](const httplib::Request& req, httplib::Response& res) {
            record(req);
            res.set_content(R"({"code":200,"data":[1,2.0],"message":"好"})", "application/json; charset=utf-8");
        });
        // A string that ends in half a surrogate pair, as a server that cut a text between two code units sends it.
        server_.Get("/json/lone-surrogate", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(R"({"code":200,"data":"x\ud83d"})", "application/json");
        });
        // JSON text labelled as plain text, to tell a client that goes by the content type from
        // one that looks at the body.
        server_.Get("/text", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(R"({"looks":"like json"})", "text/plain");
        });
        // /status/404 answers with status 404 and the body "failed 404".
        server_.Get(R"(/status/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            res.status = std::stoi(req.matches[1]);
            res.set_content("failed " + std::string(req.matches[1]), "text/plain");
        });
        server_.Get("/setcookie", [](const httplib::Request&, httplib::Response& res) {
            res.set_header("Set-Cookie", "sid=abc123; Path=/");
            res.set_content("set", "text/plain");
        });
        server_.Get("/cookie", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(req.get_header_value("Cookie"), "text/plain");
        });
        // The cookie comes on the redirect itself. Its target, /cookie, shows hop=1 only if the
        // client stored the cookie before it followed.
        server_.Get("/redirect-with-cookie", [](const httplib::Request&, httplib::Response& res) {
            res.set_header("Set-Cookie", "hop=1; Path=/");
            res.set_redirect("/cookie");
        });
        server_.Get("/redirect-to", [](const httplib::Request& req, httplib::Response& res) {
            res.set_redirect(req.get_param_value("to"));
        });
        // Redirects to itself, so only the client's own limit on redirects ends the chain.
        server_.Get("/loop", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/loop"); });
        server_.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
            std::unique_lock lock(mutex_);
            // The wait gives up the mutex, so record() and seen() still work meanwhile. It ends on
            // release_ or at the cap, and the answer goes out either way.
            released_.wait_for(lock, std::chrono::milliseconds(testsupport::kHangCapMs), [this] { return release_; });
            res.set_content("late", "text/plain");
        });
        server_.Get(R"(/big/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(std::string(std::stoul(req.matches[1]), 'x'), "application/octet-stream");
        });
        server_.Get("/broken", [](const httplib::Request&, httplib::Response& res) {
            // Announces 100000 bytes but delivers 1000: the second call comes with offset 1000 and
            // returns false, which makes httplib drop the connection in the middle of the body.
            res.set_content_provider(100000, "application/octet-stream",
                                     [](size_t offset, size_t, httplib::DataSink& sink) {
                                         if (offset > 0) return false;
                                         const std::string part(1000, 'p');
                                         sink.write(part.data(), part.size());
                                         return true;
                                     });
        });
        // A body of unknown length that arrives in three parts, so the client reports progress before the end.
        server_.Get("/unsized", [](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("application/octet-stream", [](size_t offset, httplib::DataSink& sink) {
                // Offsets 0, 100000, 200000 and 300000 each send 100000 bytes, with a pause of 80
                // ms before each but the first. At 400000, done() closes the chunked body.
                if (offset >= 400000) {
                    sink.done();
                    return true;
                }
                if (offset > 0) std::this_thread::sleep_for(std::chrono::milliseconds(80));
                const std::string part(100000, 'u');
                sink.write(part.data(), part.size());
                return true;
            });
        });
        // Listening starts here, so requests made before the thread runs wait in the backlog.
        port_ = server_.bind_to_any_port("127.0.0.1");
        // listen_after_bind blocks until the server stops, hence the thread of its own.
        thread_ = std::thread([this] { server_.listen_after_bind(); });
    }

    ~LoopbackServer() {
        {
            // Setting the flag under the mutex keeps a /slow handler from missing it between its
            // check and its sleep. The release comes before stop() and join(), as a handler still
            // waiting would otherwise hold up the shutdown until the cap.
            std::lock_guard lock(mutex_);
            release_ = true;
        }
        released_.notify_all();
        server_.stop();
        thread_.join();
    }

    int port() const { return port_; }
    QString url(const char* path) const {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(port_).arg(QString::fromUtf8(path));
    }

    // Returns a copy, so the test can walk through it while further requests are being recorded.
    std::vector<SeenRequest> seen() {
        std::lock_guard lock(mutex_);
        return seen_;
    }

    httplib::Server& server() { return server_; }

private:
    void record(const httplib::Request& req) {
        std::lock_guard lock(mutex_);
        // The values follow the field order of SeenRequest, so a field moved there must move here
        // too; several are strings, and a swap would still compile.
        seen_.push_back(
            {req.method, req.target, req.get_header_value("Content-Type"), req.body, req.headers, req.files});
    }

    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    // Guards release_ and seen_. port_ needs no lock, since it is written once before the thread
    // starts.
    std::mutex mutex_;
    std::condition_variable released_;
    bool release_ = false;
    std::vector<SeenRequest> seen_;
};

} // namespace testing_support
