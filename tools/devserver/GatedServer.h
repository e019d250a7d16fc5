#pragma once
// The stand-in's transport: an HTTP server whose connections are accepted here and whose requests, head and body,
// are read by one gate thread before a worker sees them. A client that is slow to send its head or its body holds
// no worker, a head and a body each have a time they may take, a head has a size, and an upload larger than allowed
// is refused, from its announced length or, chunked, once its chunks pass it. A burst of connections waits in the
// listening queue until the gate has room, rather than being turned away.
#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace devserver {

struct TransportLimits {
    // From the connection's start to the end of its request head; one that sent nothing by then is closed unanswered.
    std::chrono::milliseconds headTime{10000};
    std::size_t headBytes = 64 * 1024;
    // From the end of the head to the end of the body.
    std::chrono::milliseconds bodyTime{60000};
    // Clients still sending their requests at once; more wait to be accepted until one of them is done.
    std::size_t waitingHeads = 1024;
    std::size_t workers = 8;
    std::size_t uploadBytes = 32 * 1024 * 1024;
    // Answers above this size go out as they are, piece by piece: compressing them costs more than it saves.
    std::size_t plainAnswerBytes = 1024 * 1024;
};

class GatedServer : public httplib::Server {
public:
    explicit GatedServer(TransportLimits limits = {});
    ~GatedServer() override;
    GatedServer(const GatedServer&) = delete;
    GatedServer& operator=(const GatedServer&) = delete;

    // Listens on 127.0.0.1 at `port`, or at a free port for 0; the port, or -1.
    int bindLoopback(int port);
    // Accepts and gates connections until stopServing(); the workers run on threads of their own.
    void serve();
    void stopServing();

    // `handler` with its large answers sent uncompressed, as they are written out.
    Handler sendingLargeAnswersPlain(Handler handler) const;

    // Appends the next piece of an answer's text to its argument; false once the text is complete.
    using TextMaker = std::function<bool(std::string&)>;
    // Sends the text `make` makes: whole (and so compressed as any other) when it is no larger than a plain answer,
    // otherwise in chunks as it is made, so that a large answer starts at once and is never held whole.
    void sendMade(const httplib::Request& req, httplib::Response& res, const std::string& type, TextMaker make) const;

private:
    struct Waiting {
        int fd = -1;
        // The head and as much of the body as has come.
        std::string head;
        std::chrono::steady_clock::time_point deadline;
        // The head's size once it is whole, and how its body ends.
        std::size_t headEnd = 0;
        std::size_t bodyLength = 0;
        bool chunked = false;
        // Where the next chunk's size line starts, and the body bytes of the chunks before it.
        std::size_t chunkAt = 0;
        std::size_t bodyBytes = 0;
        // Header lines longer than the library reads, given to the request before it is routed.
        std::vector<std::pair<std::string, std::string>> longHeaders;
    };
    enum class Progress { More, Whole, Refused };
    void turnAway(const Waiting& w);
    void gate();
    // Takes the whole head: its framing, long lines and an expected "100 Continue".
    Progress startBody(Waiting& w);
    Progress readBody(Waiting& w);
    Progress refuseUpload(const Waiting& w) const;
    void work();
    void hand(Waiting waiting);
    static void refuse(int fd, int status, const std::string& text = {});

    TransportLimits limits_;
    int listenFd_ = -1;
    int wake_[2] = {-1, -1};
    std::vector<std::thread> workers_;
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<Waiting> queue_;
    bool stopping_ = false;
};

} // namespace devserver
