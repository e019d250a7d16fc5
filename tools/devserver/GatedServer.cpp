#include "GatedServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>
#include <string_view>

namespace devserver {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kReadTimeoutMs = 2000;
constexpr int kWriteTimeoutMs = 5000;

bool waitFor(int fd, short events, int timeoutMs) {
    pollfd p{fd, events, 0};
    int rc;
    while ((rc = ::poll(&p, 1, timeoutMs)) < 0 && errno == EINTR) {
    }
    return rc > 0 && (p.revents & (events | POLLHUP | POLLERR));
}

void closeSocket(int fd) {
    ::shutdown(fd, SHUT_RDWR);
    ::close(fd);
}

void setBlocking(int fd, bool blocking) {
    const int flags = ::fcntl(fd, F_GETFL, 0);
    ::fcntl(fd, F_SETFL, blocking ? flags & ~O_NONBLOCK : flags | O_NONBLOCK);
}

std::pair<std::string, int> addressOf(const sockaddr_storage& address) {
    char text[INET6_ADDRSTRLEN] = {};
    if (address.ss_family == AF_INET) {
        const auto& in = reinterpret_cast<const sockaddr_in&>(address);
        ::inet_ntop(AF_INET, &in.sin_addr, text, sizeof text);
        return {text, ntohs(in.sin_port)};
    }
    return {std::string(), 0};
}

// A connection's socket, read first from the head the gate has already taken off it.
// A body's first part may wait in a file: the head, then the file, then the socket.
class GatedStream final : public httplib::Stream {
public:
    GatedStream(int fd, std::string head, OwnedFd spill)
        : fd_(fd)
        , buffer_(std::move(head))
        , spill_(std::move(spill)) {}

    bool is_readable() const override {
        return at_ < buffer_.size() || spill_.fd >= 0 || waitFor(fd_, POLLIN, kReadTimeoutMs);
    }
    bool is_writable() const override { return waitFor(fd_, POLLOUT, kWriteTimeoutMs); }

    ssize_t read(char* ptr, size_t size) override {
        if (at_ >= buffer_.size() && spill_.fd >= 0) {
            ssize_t n;
            while ((n = ::read(spill_.fd, ptr, size)) < 0 && errno == EINTR) {
            }
            if (n != 0) return n;
            spill_ = OwnedFd();
        }
        if (at_ >= buffer_.size()) {
            if (!waitFor(fd_, POLLIN, kReadTimeoutMs)) return -1;
            buffer_.resize(64 * 1024);
            ssize_t n;
            while ((n = ::recv(fd_, buffer_.data(), buffer_.size(), 0)) < 0 && errno == EINTR) {
            }
            buffer_.resize(n > 0 ? std::size_t(n) : 0);
            at_ = 0;
            if (n <= 0) return n;
        }
        const std::size_t n = std::min(size, buffer_.size() - at_);
        std::memcpy(ptr, buffer_.data() + at_, n);
        at_ += n;
        return ssize_t(n);
    }

    ssize_t write(const char* ptr, size_t size) override {
        if (!is_writable()) return -1;
        ssize_t n;
        while ((n = ::send(fd_, ptr, size, MSG_NOSIGNAL)) < 0 && errno == EINTR) {
        }
        return n;
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        sockaddr_storage address{};
        socklen_t length = sizeof address;
        if (::getpeername(fd_, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            std::tie(ip, port) = addressOf(address);
    }

    void get_local_ip_and_port(std::string& ip, int& port) const override {
        sockaddr_storage address{};
        socklen_t length = sizeof address;
        if (::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            std::tie(ip, port) = addressOf(address);
    }

    socket_t socket() const override { return fd_; }

private:
    int fd_;
    std::string buffer_;
    std::size_t at_ = 0;
    OwnedFd spill_;
};

// A file of its own that nobody else can open: it goes when its descriptor is closed.
int anonymousFile() {
    const char* dir = std::getenv("TMPDIR");
    const std::string folder = dir && *dir ? dir : "/tmp";
    const int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0) return fd;
    std::string name = folder + "/devserver-body-XXXXXX";
    const int named = ::mkostemp(name.data(), O_CLOEXEC);
    if (named >= 0) ::unlink(name.c_str());
    return named;
}

bool writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= std::size_t(n);
    }
    return true;
}

} // namespace

OwnedFd& OwnedFd::operator=(OwnedFd&& other) noexcept {
    if (this != &other) {
        if (fd >= 0) ::close(fd);
        fd = std::exchange(other.fd, -1);
    }
    return *this;
}

OwnedFd::~OwnedFd() {
    if (fd >= 0) ::close(fd);
}

// The header lines of the request a worker is reading that the gate took out of its head.
thread_local const std::vector<std::pair<std::string, std::string>>* tLongHeaders = nullptr;

GatedServer::GatedServer(TransportLimits limits)
    : limits_(limits) {
    set_payload_max_length(limits_.uploadBytes);
    set_pre_routing_handler([](const httplib::Request& req, httplib::Response&) {
        // The request is the library's own, not a const one: its headers are only handed in as const.
        if (tLongHeaders)
            for (const auto& [name, value] : *tLongHeaders)
                const_cast<httplib::Request&>(req).headers.emplace(name, value);
        return HandlerResponse::Unhandled;
    });
}

GatedServer::~GatedServer() {
    stopServing();
    for (int fd : wake_)
        if (fd >= 0) ::close(fd);
}

int GatedServer::bindLoopback(int port) {
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listenFd_ < 0) return -1;
    // Not a shared port: a second stand-in on a taken port would silently answer part of the first one's requests.
    int yes = 1;
    ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(std::uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // A deep listening queue: a burst waits there while the gate is full.
    if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listenFd_, SOMAXCONN) != 0 ||
        ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
        ::pipe2(wake_, O_CLOEXEC) != 0) {
        ::close(listenFd_);
        listenFd_ = -1;
        return -1;
    }
    setBlocking(listenFd_, false);
    // The library takes an unset socket of its own as a server shutting down, and then stops writing answers.
    svr_sock_ = listenFd_;
    return ntohs(address.sin_port);
}

void GatedServer::serve() {
    for (std::size_t i = 0; i < limits_.workers; ++i)
        workers_.emplace_back([this] { work(); });
    gate();
}

void GatedServer::stopServing() {
    {
        std::lock_guard lock(mutex_);
        if (stopping_) return;
        stopping_ = true;
    }
    const char byte = 0;
    if (wake_[1] >= 0) (void)!::write(wake_[1], &byte, 1);
    ready_.notify_all();
}

void GatedServer::refuse(int fd, int status, const std::string& text) {
    const char* reason = status == 408   ? "Request Timeout"
                         : status == 413 ? "Payload Too Large"
                         : status == 400 ? "Bad Request"
                         : status == 503 ? "Service Unavailable"
                                         : "Request Header Fields Too Large";
    const std::string answer =
        "HTTP/1.1 " + std::to_string(status) + " " + reason +
        "\r\nConnection: close\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(text.size()) +
        "\r\n\r\n" + text;
    (void)!::send(fd, answer.data(), answer.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    closeSocket(fd);
}

void GatedServer::turnAway(const Waiting& w) {
    // A connection that asked nothing (one a client opened ahead) is only closed: an answer there would be taken
    // for the answer to the next request the client sends on it.
    if (w.head.empty())
        closeSocket(w.fd);
    else
        refuse(w.fd, 408);
}

namespace {

bool sameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

// The library refuses a header line longer than this; the head as a whole may still be up to its own limit.
constexpr std::size_t kLibraryLineBytes = 8000;

} // namespace

GatedServer::Progress GatedServer::refuseUpload(const Waiting& w) const {
    refuse(w.fd, 413, "uploads are limited to " + std::to_string(limits_.uploadBytes) + " bytes");
    return Progress::Refused;
}

GatedServer::Progress GatedServer::startBody(Waiting& w) {
    const std::size_t end = w.head.find("\r\n\r\n");
    const std::string body = w.head.substr(end + 4);
    std::string head;
    std::optional<std::string> length;
    bool expectContinue = false;
    std::size_t at = 0;
    for (bool first = true; at < end + 2; first = false) {
        const std::size_t lineEnd = w.head.find("\r\n", at);
        const std::string_view line(w.head.data() + at, lineEnd - at);
        at = lineEnd + 2;
        const std::size_t colon = line.find(':');
        const std::string_view name = colon == std::string_view::npos ? std::string_view() : line.substr(0, colon);
        const std::string_view value =
            colon == std::string_view::npos ? std::string_view() : trimmed(line.substr(colon + 1));
        if (!first && sameName(name, "Content-Length")) length = std::string(value);
        if (!first && sameName(name, "Transfer-Encoding") && value.find("chunked") != std::string_view::npos)
            w.chunked = true;
        // The gate answers the expectation itself, since it reads the body; the library would answer it again.
        if (!first && sameName(name, "Expect")) {
            expectContinue = sameName(value, "100-continue");
            continue;
        }
        if (!first && !name.empty() && line.size() + 2 > kLibraryLineBytes) {
            w.longHeaders.emplace_back(name, value);
            continue;
        }
        head.append(line).append("\r\n");
    }
    head += "\r\n";
    w.headEnd = head.size();
    w.head = head + body;
    w.chunkAt = w.headEnd;
    if (!w.chunked && length) {
        char* stop = nullptr;
        errno = 0;
        const unsigned long long announced = std::strtoull(length->c_str(), &stop, 10);
        if (length->empty() || *stop != '\0' || errno != 0) {
            refuse(w.fd, 400, "a Content-Length that is no length");
            return Progress::Refused;
        }
        // Refused before a byte of the body is read: the announced length is enough to know.
        if (announced > limits_.uploadBytes) return refuseUpload(w);
        w.bodyLength = std::size_t(announced);
    }
    if (expectContinue && (w.chunked || w.bodyLength > 0)) {
        constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
        (void)!::send(w.fd, kContinue.data(), kContinue.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    }
    w.deadline = Clock::now() + limits_.bodyTime;
    return readBody(w);
}

GatedServer::Progress GatedServer::readBody(Waiting& w) {
    if (!w.chunked) return w.spilled + (w.head.size() - w.headEnd) >= w.bodyLength ? Progress::Whole : Progress::More;
    const auto malformed = [&] {
        refuse(w.fd, 400, "a chunked body that is not chunked");
        return Progress::Refused;
    };
    for (;;) {
        // The data of the chunk under way is taken as it comes, so that it can go to the file before it is whole.
        if (w.chunkLeft > 2) {
            const std::size_t take = std::min(w.head.size() - w.chunkAt, w.chunkLeft - 2);
            w.chunkAt += take;
            w.chunkLeft -= take;
            if (w.chunkLeft > 2) return Progress::More;
        }
        if (w.chunkLeft == 2) {
            if (w.head.size() - w.chunkAt < 2) return Progress::More;
            if (w.head.compare(w.chunkAt, 2, "\r\n") != 0) return malformed();
            w.chunkAt += 2;
            w.chunkLeft = 0;
        }
        const std::size_t lineEnd = w.head.find("\r\n", w.chunkAt);
        if (lineEnd == std::string::npos) return w.head.size() - w.chunkAt > 1024 ? malformed() : Progress::More;
        std::size_t size = 0;
        std::size_t digits = 0;
        for (std::size_t i = w.chunkAt; i < lineEnd && std::isxdigit(static_cast<unsigned char>(w.head[i])); ++i) {
            const char c = char(std::tolower(static_cast<unsigned char>(w.head[i])));
            size = size * 16 + std::size_t(c <= '9' ? c - '0' : c - 'a' + 10);
            if (++digits > 12) return malformed();
        }
        if (digits == 0) return malformed();
        if (size == 0) {
            // The last chunk, then trailer lines up to an empty one.
            const std::size_t trailersEnd = w.head.find("\r\n\r\n", lineEnd);
            if (trailersEnd != std::string::npos) return Progress::Whole;
            return w.head.size() - lineEnd > limits_.headBytes ? malformed() : Progress::More;
        }
        if (size > limits_.uploadBytes - w.bodyBytes) return refuseUpload(w);
        w.bodyBytes += size;
        w.chunkAt = lineEnd + 2;
        w.chunkLeft = size + 2;
    }
}

bool GatedServer::spillBody(Waiting& w, std::size_t upTo) {
    if (upTo <= w.headEnd) return true;
    if (w.spill.fd < 0) w.spill.fd = anonymousFile();
    if (w.spill.fd < 0 || !writeAll(w.spill.fd, w.head.data() + w.headEnd, upTo - w.headEnd)) return false;
    const std::size_t moved = upTo - w.headEnd;
    w.head.erase(w.headEnd, moved);
    w.spilled += moved;
    w.chunkAt -= std::min(w.chunkAt - w.headEnd, moved);
    onDisk_ += moved;
    return true;
}

bool GatedServer::makeRoom(std::vector<Waiting>& waiting, Clock::time_point since) {
    // Heads that are still coming, and only those: a body under way has shown that its client means it. The list
    // is in the order of acceptance.
    const auto oldest = std::find_if(waiting.begin(), waiting.end(),
                                     [since](const Waiting& w) { return w.headEnd == 0 && w.started < since; });
    if (oldest == waiting.end()) return false;
    turnAway(*oldest);
    waiting.erase(oldest);
    return true;
}

void GatedServer::gate() {
    std::vector<Waiting> waiting;
    std::vector<pollfd> polled;
    auto acceptFrom = Clock::now();
    for (;;) {
        const auto now = Clock::now();
        // Requests that took too long are answered and closed.
        std::erase_if(waiting, [&](const Waiting& w) {
            if (w.deadline > now) return false;
            turnAway(w);
            return true;
        });
        // New connections are taken while there is room for them or a head still coming to give way; the rest
        // wait in the listening queue.
        const auto givesWay = now - limits_.headGiveWay;
        const bool roomy = waiting.size() < limits_.waitingHeads ||
                           std::any_of(
                               waiting.begin(), waiting.end(),
                               [&](const Waiting& w) { return w.headEnd == 0 && w.started < givesWay; });
        const bool accepting = roomy && acceptFrom <= now;
        int timeoutMs = accepting || waiting.size() >= limits_.waitingHeads
                            ? -1
                            : int(std::chrono::duration_cast<std::chrono::milliseconds>(acceptFrom - now).count() + 1);
        for (const Waiting& w : waiting) {
            // Full, a head still coming is looked at again when it is old enough to give way.
            const auto until =
                !roomy && w.headEnd == 0 ? std::min(w.deadline, w.started + limits_.headGiveWay) : w.deadline;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - now).count() + 1;
            timeoutMs = timeoutMs < 0 ? int(left) : std::min(timeoutMs, int(left));
        }
        polled.assign({{wake_[0], POLLIN, 0}, {listenFd_, short(accepting ? POLLIN : 0), 0}});
        for (const Waiting& w : waiting)
            polled.push_back({w.fd, POLLIN, 0});
        if (::poll(polled.data(), polled.size(), timeoutMs) < 0 && errno != EINTR) break;
        if (polled[0].revents) break;

        std::vector<Waiting> still;
        for (std::size_t i = 0; i < waiting.size(); ++i) {
            Waiting& w = waiting[i];
            if (!polled[i + 2].revents) {
                still.push_back(std::move(w));
                continue;
            }
            char chunk[16 * 1024];
            const ssize_t n = ::recv(w.fd, chunk, sizeof chunk, 0);
            if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
                still.push_back(std::move(w));
                continue;
            }
            if (n <= 0) {
                closeSocket(w.fd);
                continue;
            }
            const std::size_t from = w.head.size() > 3 ? w.head.size() - 3 : 0;
            w.head.append(chunk, std::size_t(n));
            Progress progress = Progress::More;
            if (w.headEnd > 0) {
                progress = readBody(w);
            } else if (const std::size_t end = w.head.find("\r\n\r\n", from);
                       end != std::string::npos && end + 4 <= limits_.headBytes) {
                progress = startBody(w);
            } else if (w.head.size() > limits_.headBytes) {
                refuse(w.fd, 431);
                progress = Progress::Refused;
            }
            if (progress == Progress::More && w.headEnd > 0) {
                // What is read of the body, framing included, waits in the file once there is more than a little.
                const std::size_t done = w.chunked ? w.chunkAt : w.head.size();
                if (done - w.headEnd > limits_.memoryBodyBytes && !spillBody(w, done)) {
                    refuse(w.fd, 503, "the upload cannot be held");
                    progress = Progress::Refused;
                }
            }
            if (progress == Progress::Whole)
                hand(std::move(w));
            else if (progress == Progress::More)
                still.push_back(std::move(w));
        }
        waiting = std::move(still);
        std::size_t inMemory = 0;
        for (const Waiting& w : waiting)
            if (w.headEnd > 0) inMemory += w.head.size() - w.headEnd;
        inMemory_ = inMemory;

        if (polled[1].revents) {
            const auto givesWayNow = Clock::now() - limits_.headGiveWay;
            for (;;) {
                if (waiting.size() >= limits_.waitingHeads) {
                    // Full: a connection that waits to be accepted takes the place of the oldest head still
                    // coming, so that clients that never finish their heads cannot keep out those that do.
                    pollfd queued{listenFd_, POLLIN, 0};
                    if (::poll(&queued, 1, 0) <= 0 || !makeRoom(waiting, givesWayNow)) break;
                }
                const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
                if (fd < 0) {
                    // Out of descriptors: the queue keeps the connection; try again once some may have been closed.
                    if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM)
                        acceptFrom = Clock::now() + std::chrono::milliseconds(50);
                    break;
                }
                Waiting w;
                w.fd = fd;
                w.started = Clock::now();
                w.deadline = w.started + limits_.headTime;
                waiting.push_back(std::move(w));
            }
        }
    }
    for (const Waiting& w : waiting)
        closeSocket(w.fd);
    svr_sock_ = INVALID_SOCKET;
    ::close(listenFd_);
    listenFd_ = -1;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    ready_.notify_all();
    for (std::thread& worker : workers_)
        worker.join();
    workers_.clear();
    for (const Waiting& w : queue_)
        closeSocket(w.fd);
    queue_.clear();
}

void GatedServer::hand(Waiting waiting) {
    if (waiting.spill.fd >= 0) {
        // The body's last part follows the file's, and the worker reads the file from its start.
        const std::size_t rest = waiting.head.size() - waiting.headEnd;
        if (!writeAll(waiting.spill.fd, waiting.head.data() + waiting.headEnd, rest) ||
            ::lseek(waiting.spill.fd, 0, SEEK_SET) != 0) {
            refuse(waiting.fd, 503, "the upload cannot be held");
            return;
        }
        waiting.head.resize(waiting.headEnd);
    }
    setBlocking(waiting.fd, true);
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(waiting));
    }
    ready_.notify_one();
}

void GatedServer::work() {
    for (;;) {
        Waiting next;
        {
            std::unique_lock lock(mutex_);
            ready_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (stopping_) return;
            next = std::move(queue_.front());
            queue_.pop_front();
        }
        GatedStream stream(next.fd, std::move(next.head), std::move(next.spill));
        bool closed = true;
        tLongHeaders = &next.longHeaders;
        process_request(stream, true, closed, nullptr);
        tLongHeaders = nullptr;
        closeSocket(next.fd);
    }
}

httplib::Server::Handler GatedServer::sendingLargeAnswersPlain(Handler handler) const {
    return [handler = std::move(handler), limit = limits_.plainAnswerBytes](const httplib::Request& req,
                                                                            httplib::Response& res) {
        handler(req, res);
        if (res.body.size() <= limit) return;
        auto body = std::make_shared<std::string>(std::move(res.body));
        res.body.clear();
        const std::string type = res.get_header_value("Content-Type");
        res.headers.erase("Content-Type");
        res.set_content_provider(body->size(), type, [body](size_t offset, size_t length, httplib::DataSink& sink) {
            sink.write(body->data() + offset, std::min<std::size_t>(length, 256 * 1024));
            return true;
        });
    };
}

void GatedServer::sendMade(const httplib::Request& req, httplib::Response& res, const std::string& type,
                           TextMaker make) const {
    std::string text;
    bool more = true;
    while (more && text.size() <= limits_.plainAnswerBytes)
        more = make(text);
    if (!more) {
        res.set_content(std::move(text), type);
        return;
    }
    struct Making {
        TextMaker make;
        std::string piece;
        bool more = true;
    };
    auto making = std::make_shared<Making>(Making{std::move(make), std::move(text)});
    // Chunked by hand: the library compresses the chunked answers it frames, and a fast compression of a large
    // answer is not on offer. Unlike an answer ended by closing, a cut one can be told from a whole one; a client
    // of HTTP/1.0 knows no chunks and gets the answer ended by the close all the same.
    const bool chunked = req.version != "HTTP/1.0";
    if (chunked) res.set_header("Transfer-Encoding", "chunked");
    res.set_content_provider(type, [making, chunked](size_t, httplib::DataSink& sink) {
        if (making->piece.empty() && making->more) {
            try {
                making->more = making->make(making->piece);
            } catch (const std::exception&) {
                // Half an answer is already out: it can only be cut short, and its missing last chunk says so.
                return false;
            }
        }
        if (!making->piece.empty()) {
            char size[24];
            const int n = chunked ? std::snprintf(size, sizeof size, "%zx\r\n", making->piece.size()) : 0;
            if (chunked) making->piece += "\r\n";
            if ((n > 0 && !sink.write(size, std::size_t(n))) || !sink.write(making->piece.data(), making->piece.size()))
                return false;
            making->piece.clear();
        }
        if (!making->more) {
            if (chunked && !sink.write("0\r\n\r\n", 5)) return false;
            sink.done();
        }
        return true;
    });
}

} // namespace devserver
