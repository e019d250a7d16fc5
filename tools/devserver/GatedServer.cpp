#include "GatedServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>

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
class GatedStream final : public httplib::Stream {
public:
    GatedStream(int fd, std::string head)
        : fd_(fd)
        , buffer_(std::move(head)) {}

    bool is_readable() const override { return at_ < buffer_.size() || waitFor(fd_, POLLIN, kReadTimeoutMs); }
    bool is_writable() const override { return waitFor(fd_, POLLOUT, kWriteTimeoutMs); }

    ssize_t read(char* ptr, size_t size) override {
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
};

} // namespace

GatedServer::GatedServer(TransportLimits limits)
    : limits_(limits) {
    set_payload_max_length(limits_.uploadBytes);
    // Refused before a byte of the body is read: the announced length is enough to know.
    set_pre_routing_handler([max = limits_.uploadBytes](const httplib::Request& req, httplib::Response& res) {
        const std::string length = req.get_header_value("Content-Length");
        if (length.empty()) return HandlerResponse::Unhandled;
        char* end = nullptr;
        errno = 0;
        const unsigned long long announced = std::strtoull(length.c_str(), &end, 10);
        if (*end == '\0' && errno == 0 && announced <= max) return HandlerResponse::Unhandled;
        res.status = 413;
        res.set_content("uploads are limited to " + std::to_string(max) + " bytes", "text/plain");
        return HandlerResponse::Handled;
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
    if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listenFd_, 128) != 0 ||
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

void GatedServer::refuse(int fd, int status) {
    const char* reason = status == 408 ? "Request Timeout" : "Request Header Fields Too Large";
    const std::string answer =
        "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\nConnection: close\r\nContent-Length: 0\r\n\r\n";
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

void GatedServer::gate() {
    std::vector<Waiting> waiting;
    std::vector<pollfd> polled;
    for (;;) {
        const auto now = Clock::now();
        // Heads that took too long are answered and closed.
        std::erase_if(waiting, [&](const Waiting& w) {
            if (w.deadline > now) return false;
            turnAway(w);
            return true;
        });
        int timeoutMs = -1;
        for (const Waiting& w : waiting) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(w.deadline - now).count() + 1;
            timeoutMs = timeoutMs < 0 ? int(left) : std::min(timeoutMs, int(left));
        }
        polled.assign({{wake_[0], POLLIN, 0}, {listenFd_, POLLIN, 0}});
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
            const std::size_t end = w.head.find("\r\n\r\n", from);
            if (end != std::string::npos && end + 4 <= limits_.headBytes) {
                hand(std::move(w));
            } else if (w.head.size() > limits_.headBytes) {
                refuse(w.fd, 431);
            } else {
                still.push_back(std::move(w));
            }
        }
        waiting = std::move(still);

        if (polled[1].revents) {
            int fd;
            while ((fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC)) >= 0) {
                if (waiting.size() >= limits_.waitingHeads) {
                    turnAway(waiting.front());
                    waiting.erase(waiting.begin());
                }
                waiting.push_back({fd, {}, Clock::now() + limits_.headTime});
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
        GatedStream stream(next.fd, std::move(next.head));
        bool closed = true;
        process_request(stream, true, closed, nullptr);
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
