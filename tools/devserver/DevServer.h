#pragma once
// The local stand-in of the platform: object storage with version-1 header signatures, the bucket's application
// documents and a JSON API area whose answers come from fixture files, with tables of rows whose changes last for
// the run. Bound to 127.0.0.1 only.
#include <QtCore/QString>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
struct Request;
struct Response;
} // namespace httplib

namespace devserver {

class GatedServer;

struct Config {
    // Fixture folder: bucket objects at <root>/<object key>, API answers at <root>/api/<path>.json.
    QString root;
    QString accessKeyId;
    QString accessKeySecret;
    // Reads without a signature are allowed (a public-read bucket); writes always need one.
    bool publicRead = true;
    // Signed requests dated further than this from now are refused, as the service refuses them. None turns the
    // check off, for tests whose clients sign with a manual clock.
    std::optional<int> maxClockSkewSeconds = 15 * 60;
};

// What the server received, for tests: the latest requests, each body cut to its first 64 KiB.
struct Received {
    std::string method;
    std::string path;
    std::string query;
    std::string body;
    std::multimap<std::string, std::string> headers;
    std::string header(const std::string& name) const;
};

class DevServer {
public:
    explicit DevServer(Config config);
    ~DevServer();
    DevServer(const DevServer&) = delete;
    DevServer& operator=(const DevServer&) = delete;

    // Listens on 127.0.0.1 at the port, or at a free port for 0, and serves on a thread of its own. Gives the
    // port, or nothing when it cannot listen.
    std::optional<int> start(int port = 0);
    void stop();
    int port() const { return port_; }
    QString baseUrl() const;

    std::vector<Received> received() const;
    void clearReceived();

    // The string to sign of a version-1 header signature, as the service builds it from a request.
    static std::string stringToSign(const std::string& method, const std::string& contentMd5,
                                    const std::string& contentType, const std::string& date,
                                    const std::map<std::string, std::string>& ossHeaders, const std::string& resource);

private:
    void handle(const httplib::Request& req, httplib::Response& res);
    void handleApi(const httplib::Request& req, httplib::Response& res);
    void handleObject(const httplib::Request& req, httplib::Response& res);
    bool signatureValid(const httplib::Request& req, const std::string& bucket, const std::string& key,
                        std::string& failure, std::string& message) const;
    std::optional<std::string> readFixture(const QString& relative) const;
    std::optional<std::string> readObject(const std::string& key) const;

    Config config_;
    std::unique_ptr<GatedServer> server_;
    std::thread thread_;
    int port_ = 0;
    mutable std::mutex mutex_;
    std::vector<Received> received_;
    // Objects written or deleted while running; fixture files stay untouched. A nullopt marks a deletion.
    std::map<std::string, std::optional<std::string>> overlay_;
    // The API fixtures' tables as changed while running.
    struct Tables;
    std::unique_ptr<Tables> tables_;
};

} // namespace devserver
