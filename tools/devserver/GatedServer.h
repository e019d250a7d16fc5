#pragma once
// The stand-in's transport: an HTTP server whose connections are accepted here and whose requests, head and body,
// are read by one gate thread before a worker sees them. A client that is slow to send its head or its body holds
// no worker, a head and a body each have a time they may take, a head has a size, and an upload larger than allowed
// is refused, from its announced length or, chunked, once its chunks pass it. A burst of connections waits in the
// listening queue until the gate has room, rather than being turned away.
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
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
    // With every slot taken, a head still coming after this long gives way to a connection waiting to be accepted,
    // the oldest first; a burst that sends its heads at once is not cut.
    std::chrono::milliseconds headGiveWay{2000};
    std::size_t workers = 8;
    std::size_t uploadBytes = 32 * 1024 * 1024;
    // The part of a waiting body kept in memory; the rest goes to a file of its own until a worker reads it, so
    // that a thousand uploads held open cost disk, not memory.
    std::size_t memoryBodyBytes = 256 * 1024;
    // Answers above this size go out as they are, piece by piece: compressing them costs more than it saves.
    std::size_t plainAnswerBytes = 1024 * 1024;
};

// A file descriptor that closes with its owner.
struct OwnedFd {
    int fd = -1;
    OwnedFd() = default;
    OwnedFd(OwnedFd&& other) noexcept
        : fd(std::exchange(other.fd, -1)) {}
    OwnedFd& operator=(OwnedFd&& other) noexcept;
    OwnedFd(const OwnedFd&) = delete;
    OwnedFd& operator=(const OwnedFd&) = delete;
    ~OwnedFd();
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

    // Body bytes of waiting requests held in memory now, and all that went to files so far: for tests.
    std::size_t bodyBytesInMemory() const { return inMemory_.load(); }
    std::size_t bodyBytesOnDisk() const { return onDisk_.load(); }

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
        // When it was accepted: of the heads still coming, the oldest gives way to a new connection first.
        std::chrono::steady_clock::time_point started;
        // The body's bytes before those in `head`, written to a file; the bytes there.
        OwnedFd spill;
        std::size_t spilled = 0;
        // Data left of the chunk being read, its closing line end included.
        std::size_t chunkLeft = 0;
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
    // Moves the body bytes of `w.head` before `upTo` to its file; false when no file can be had.
    bool spillBody(Waiting& w, std::size_t upTo);
    // Frees a slot for a new connection by turning away the oldest head that has been coming since before
    // `since`; false if there is none.
    bool makeRoom(std::vector<Waiting>& waiting, std::chrono::steady_clock::time_point since);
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
    std::atomic<std::size_t> inMemory_{0};
    std::atomic<std::size_t> onDisk_{0};
};

} // namespace devserver
