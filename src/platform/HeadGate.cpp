/*
 * Listens on the loopback address as a SOCKS5 server and relays bytes to the servers its clients
 * name, holding back the head of an HTTP answer until it is complete and within limits. HeadGate
 * accepts connections and gives a Relay to each, which owns both sockets and deletes itself once
 * the client side is closed. Two state machines share a Relay: Stage follows the client through
 * the handshake, Part follows the server's answer, and awaitingRequest_ links them by telling
 * whether an answer is due. A refused head is replaced by a 502 whose marker HeadGate::refusal
 * reads back.
 */
#include "platform/HeadGate.h"

#include <QtCore/QRandomGenerator>
#include <QtCore/QTimer>
#include <QtCore/QtEndian>
#include <QtNetwork/QHostAddress>
#include <QtNetwork/QNetworkProxy>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>

using namespace Qt::Literals::StringLiterals;

namespace platform::http {
namespace {

// Bounds line_, the buffer for chunk-size and trailer lines; past it the relay stops following the
// body and copies bytes through unread.
constexpr qsizetype kMaxLine = 4096;

// One relayed connection: the SOCKS5 greeting and connect request, then bytes both ways. Answers are followed
// message by message (heads, bodies by length or in chunks); whatever cannot be followed, such as TLS, is passed on
// untouched.
class Relay : public QObject {
public:
    Relay(QTcpSocket* client, std::function<HeadLimits()> limits, QByteArray token, QObject* parent)
        : QObject(parent)
        , client_(client)
        , limits_(std::move(limits))
        , token_(std::move(token)) {
        // The socket came from the server object; as a child of the relay it goes when the relay
        // does.
        client_->setParent(this);
        // One timer serves all heads on this connection: fromUpstream starts it as a head begins,
        // and headDone, refuse or finish stops it.
        headTimer_.setSingleShot(true);
        connect(&headTimer_, &QTimer::timeout, this, [this] { refuse(HeadGate::tooSlow(current_.maxMilliseconds)); });
        connect(client_, &QTcpSocket::readyRead, this, &Relay::fromClient);
        connect(client_, &QTcpSocket::disconnected, this, &Relay::finish);
        connect(client_, &QTcpSocket::errorOccurred, this, &Relay::finish);
    }

private:
    // Stages move forward in this order, except that finish can jump to Closing from anywhere;
    // Closing is final, and the handlers check for it because signals still arrive while the
    // sockets shut down.
    enum class Stage { Greeting, Login, Request, Connecting, Open, Closing };
    // Idle lies between messages, Fixed counts down a Content-Length, the chunk parts and Trailer
    // walk a chunked body, and Off copies whatever comes until the connection ends.
    enum class Part { Idle, Head, Fixed, ChunkSize, ChunkData, ChunkEnd, Trailer, Off };

    // Ends both sides; what is still to be written to the network layer goes first.
    void finish() {
        headTimer_.stop();
        // The stage changes before abort, since aborting emits disconnected at once and
        // upstreamGone would otherwise run in the middle of this. disconnectFromHost still sends
        // what is buffered, which is how a refusal or a SOCKS5 error code reaches the client.
        if (stage_ != Stage::Closing) {
            stage_ = Stage::Closing;
            if (upstream_) upstream_->abort();
            client_->disconnectFromHost();
        }
        // Usually true on a second call, when the client's disconnected signal comes back here
        // after the last bytes went out. Deletion is deferred because this runs inside a signal of
        // a child socket.
        if (client_->state() == QAbstractSocket::UnconnectedState) deleteLater();
    }

    void reply(char code) {
        // A SOCKS5 reply: version 5, the result code, a reserved zero, address type 1 (IPv4), then
        // four address bytes and two port bytes left at zero.
        const char answer[] = {5, code, 0, 1, 0, 0, 0, 0, 0, 0};
        client_->write(answer, sizeof answer);
    }

    void toUpstream(const QByteArray& data) {
        // Null here means dropUpstream let go of a server that closed while idle. The stage is
        // still Open, so no second SOCKS5 reply is sent, and the socket buffers the write until it
        // is connected.
        if (!upstream_) openUpstream();
        if (awaitingRequest_ && !data.isEmpty()) {
            // The method is kept because headDone needs it: an answer to HEAD has no body whatever
            // its headers say. From "GET /a HTTP/1.1" this takes "GET". Later data of the same
            // request, such as an upload, leaves it alone, as awaitingRequest_ is then false.
            method_ = data.left(data.indexOf(' '));
            awaitingRequest_ = false;
        }
        upstream_->write(data);
    }

    void fromClient() {
        if (stage_ == Stage::Closing) return;
        if (stage_ == Stage::Open) return toUpstream(client_->readAll());
        // Handshake messages can arrive split or joined, so bytes gather here and a step returns
        // until its message is whole. Each finished step removes what it used and falls into the
        // next one. While connecting, the bytes simply wait for the connected handler.
        pending_ += client_->readAll();
        // Only the network layer of this client knows the password: no other program can relay through here.
        if (stage_ == Stage::Greeting) {
            // The greeting is the version, a count and that many method bytes: 05 02 00 02 offers
            // two methods, is 4 bytes long, and passes because method 2, user name and password,
            // is among them.
            if (pending_.size() < 2) return;
            const int methods = uchar(pending_[1]);
            if (pending_[0] != 5) return finish();
            if (pending_.size() < 2 + methods) return;
            const bool withPassword = pending_.mid(2, methods).contains('\x02');
            pending_.remove(0, 2 + methods);
            // Answering 0xff tells the client that none of its methods will do.
            client_->write(withPassword ? QByteArray("\x05\x02", 2) : QByteArray("\x05\xff", 2));
            if (!withPassword) return finish();
            stage_ = Stage::Login;
        }
        if (stage_ == Stage::Login) {
            // The login holds a version, a length and user name, then a length and password. With
            // a 6-byte user name the password's length sits at index 8 and the password starts at
            // 9. The user name is read past but not compared.
            if (pending_.size() < 2) return;
            const int userLength = uchar(pending_[1]);
            if (pending_.size() < 2 + userLength + 1) return;
            const int passwordLength = uchar(pending_[2 + userLength]);
            if (pending_.size() < 3 + userLength + passwordLength) return;
            const bool known = pending_[0] == 1 && pending_.mid(3 + userLength, passwordLength) == token_;
            pending_.remove(0, 3 + userLength + passwordLength);
            client_->write(known ? QByteArray("\x01\x00", 2) : QByteArray("\x01\x01", 2));
            if (!known) return finish();
            stage_ = Stage::Request;
        }
        if (stage_ == Stage::Request) {
            // Five bytes cover the fixed fields and the first address byte, which for a host name
            // is its length.
            if (pending_.size() < 5) return;
            // Command 1 is CONNECT; the other SOCKS5 commands get code 7, command not supported.
            if (pending_[0] != 5 || pending_[1] != 1) {
                reply(7);
                return finish();
            }
            QString host;
            qsizetype at = 4;
            switch (pending_[3]) {
            case 1:
                // Four address bytes and two port bytes after the 4-byte start, 10 in all.
                if (pending_.size() < at + 6) return;
                host = QHostAddress(qFromBigEndian<quint32>(pending_.constData() + at)).toString();
                at += 4;
                break;
            case 3: {
                const int length = uchar(pending_[at]);
                // One length byte, the name and the port: an 11-letter host needs 4 + 1 + 11 + 2 =
                // 18 bytes. The name is passed on as text, so the lookup happens in the upstream
                // socket.
                if (pending_.size() < at + 1 + length + 2) return;
                host = QString::fromLatin1(pending_.mid(at + 1, length));
                at += 1 + length;
                break;
            }
            case 4:
                if (pending_.size() < at + 18) return;
                host = QHostAddress(reinterpret_cast<const quint8*>(pending_.constData() + at)).toString();
                at += 16;
                break;
            default:
                reply(8);
                return finish();
            }
            // Every branch above left `at` on the port and checked that its two bytes are there.
            const quint16 port = qFromBigEndian<quint16>(pending_.constData() + at);
            pending_.remove(0, at + 2);
            stage_ = Stage::Connecting;
            // Host and port are kept for the life of the relay, since openUpstream uses them again
            // after an idle close.
            host_ = host;
            port_ = port;
            openUpstream();
        }
    }

    // The connection to the server, made when the network layer asks for it and again for a request that follows
    // a server's close between requests.
    void openUpstream() {
        upstream_ = new QTcpSocket(this);
        // The relay's own connection must go direct; with an application-wide proxy set it would
        // otherwise be routed through that.
        upstream_->setProxy(QNetworkProxy::NoProxy);
        connect(upstream_, &QTcpSocket::connected, this, [this] {
            // A reconnect takes place in stage Open, where the client has had its SOCKS5 reply
            // already; a second one would land in the middle of the HTTP answer.
            if (stage_ != Stage::Connecting) return;
            stage_ = Stage::Open;
            reply(0);
            // Whatever the client sent ahead of the reply is forwarded now. If there was nothing,
            // the empty write leaves awaitingRequest_ as it was.
            toUpstream(std::exchange(pending_, {}));
        });
        connect(upstream_, &QTcpSocket::readyRead, this, &Relay::fromUpstream);
        connect(upstream_, &QTcpSocket::disconnected, this, &Relay::upstreamGone);
        connect(upstream_, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
            if (stage_ == Stage::Connecting) {
                // SOCKS5 codes: 4 host unreachable, 5 connection refused, 1 general failure.
                reply(error == QAbstractSocket::HostNotFoundError        ? 4
                      : error == QAbstractSocket::ConnectionRefusedError ? 5
                                                                         : 1);
                finish();
            } else {
                upstreamGone();
            }
        });
        upstream_->connectToHost(host_, port_);
    }

    // The server closed its side with no request out: the network layer's connection stays open, since it may not
    // notice the close before it sends its next request there, and that request goes on a new connection.
    void dropUpstream() {
        QTcpSocket* gone = std::exchange(upstream_, nullptr);
        // Signals are cut before abort, so that the old socket cannot reach upstreamGone and end
        // the relay.
        gone->disconnect(this);
        gone->abort();
        gone->deleteLater();
    }

    void upstreamGone() {
        if (stage_ == Stage::Closing || !upstream_) return;
        // A server may send its last bytes and close at once, so those still in the socket are
        // handled first. That can itself close or drop the connection, hence the same test again
        // below.
        if (upstream_->bytesAvailable() > 0) fromUpstream();
        if (stage_ == Stage::Closing || !upstream_) return;
        if (stage_ == Stage::Open && awaitingRequest_ && part_ == Part::Idle) return dropUpstream();
        // What is held of an unfinished head goes on as it came, for the network layer to judge.
        if (part_ == Part::Head && !head_.isEmpty()) client_->write(head_);
        // When the body has no length, closing the client side is what marks its end; in the other
        // parts it shows the network layer that the answer broke off.
        finish();
    }

    void boundary() {
        part_ = Part::Idle;
        awaitingRequest_ = true;
    }

    // A header line's name and value as the network layer counts them.
    static qint64 fieldBytes(QByteArrayView line) {
        const qsizetype colon = line.indexOf(':');
        // Without a colon the whole trimmed line counts. "X-A:  12\r" counts 3 + 2 = 5 bytes,
        // leaving out the colon, the padding and the carriage return.
        if (colon < 0) return line.trimmed().size();
        return line.first(colon).trimmed().size() + line.sliced(colon + 1).trimmed().size();
    }

    static qint64 solidBytes(QByteArrayView bytes) {
        // Used for the line still arriving, where it is not yet known which spaces will be
        // trimmed. Leaving out all blanks keeps the estimate from exceeding what fieldBytes will
        // count.
        qint64 n = 0;
        for (const char c : bytes)
            n += c != ' ' && c != '\t' && c != '\r' && c != '\n';
        return n;
    }

    void refuse(const QString& why) {
        if (stage_ == Stage::Closing) return;
        headTimer_.stop();
        // Off keeps a head from being parsed or refused a second time.
        part_ = Part::Off;
        // The token in front shows that the answer is the gate's own, and percent-encoding keeps
        // the reason on one header line; spaces stay as they are. refusal undoes both.
        const QByteArray answer = "HTTP/1.1 502 Bad Gateway\r\n" + HeadGate::markerName() + ": " + token_ + ' ' +
                                  why.toUtf8().toPercentEncoding(" ") +
                                  "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        client_->write(answer);
        finish();
    }

    // Counts the lines of the head so far: false once it was refused.
    bool watchHead() {
        // Lines before the last one are complete; the status line is not a header, though it may not outgrow them.
        qsizetype start = lineStart_;
        // Resumes where the last call stopped, so a head that comes in many small pieces is not
        // counted again from its start.
        for (qsizetype end = head_.indexOf('\n', start); end >= 0; end = head_.indexOf('\n', start)) {
            const QByteArrayView line = QByteArrayView(head_).sliced(start, end - start);
            if (start > 0 && !line.trimmed().isEmpty()) {
                ++lines_;
                bytes_ += fieldBytes(line);
            }
            start = end + 1;
        }
        lineStart_ = start;
        const QByteArrayView open = QByteArrayView(head_).sliced(start);
        if (lines_ > current_.maxCount) {
            refuse(HeadGate::tooManyLines(current_.maxCount));
            return false;
        }
        // The unfinished line counts too, so one endless line is refused without waiting for its
        // line feed. While the status line is open, its bytes are measured the same way.
        if (bytes_ + solidBytes(open) > current_.maxBytes) {
            refuse(HeadGate::tooLarge(current_.maxBytes));
            return false;
        }
        return true;
    }

    // Where the head ends in `head_` (past its empty line), or -1.
    qsizetype headEnd() const {
        qsizetype first = -1;
        // Line ends may be CRLF, bare LF or a mix; the earliest end wins, so a blank line later in
        // the body cannot be taken for the head's.
        for (const char* ending : {"\r\n\r\n", "\n\n", "\n\r\n"}) {
            const qsizetype at = head_.indexOf(ending);
            if (at >= 0 && (first < 0 || at + qsizetype(qstrlen(ending)) < first))
                first = at + qsizetype(qstrlen(ending));
        }
        return first;
    }

    void headDone(const QByteArray& head) {
        headTimer_.stop();
        const QList<QByteArray> lines = head.split('\n');
        const QList<QByteArray> status = lines.value(0).trimmed().split(' ');
        const int code = status.value(1).toInt();
        std::optional<qint64> length;
        bool chunked = false;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray& line = lines[i];
            const qsizetype colon = line.indexOf(':');
            if (colon < 0) continue;
            const QByteArray name = line.left(colon).trimmed().toLower();
            const QByteArray value = line.mid(colon + 1).trimmed();
            if (name == "content-length") {
                bool ok = false;
                const qint64 n = value.toLongLong(&ok);
                if (ok && n >= 0) length = n;
            } else if (name == "transfer-encoding") {
                chunked = value.toLower().contains("chunked");
            }
        }
        // An interim answer such as 100 is followed by the real one, so the part goes back to Idle
        // while awaitingRequest_ stays false. 101 is left out because the connection changes
        // protocol there.
        if (code >= 100 && code < 200 && code != 101) {
            part_ = Part::Idle;
        } else if (code == 101) {
            part_ = Part::Off;
        } else if (method_ == "HEAD" || code == 204 || code == 304) {
            boundary();
        } else if (chunked) {
            // Chunked is tested before the length, as HTTP lets Transfer-Encoding override
            // Content-Length.
            part_ = Part::ChunkSize;
        } else if (length) {
            left_ = *length;
            if (left_ == 0)
                boundary();
            else
                part_ = Part::Fixed;
        } else {
            // With neither a length nor chunks the body runs until the server closes, so there is
            // no later boundary to look for.
            part_ = Part::Off;
        }
    }

    // Body bytes from `data` at `at`, as many as are left; true once none are.
    bool takeBody(const QByteArray& data, qsizetype& at, QByteArray& out) {
        const qsizetype n = qsizetype(std::min<qint64>(left_, data.size() - at));
        out += data.mid(at, n);
        at += n;
        left_ -= n;
        return left_ == 0;
    }

    // A line of chunk framing from `data` at `at`; false while it is not whole.
    bool takeLine(const QByteArray& data, qsizetype& at, QByteArray& out) {
        const qsizetype end = data.indexOf('\n', at);
        const qsizetype stop = end < 0 ? data.size() : end + 1;
        // The line goes out as it came and is also gathered in line_, because it may span several
        // reads; the caller clears line_ after using it.
        out += data.mid(at, stop - at);
        line_ += data.mid(at, stop - at);
        at = stop;
        if (end < 0) {
            if (line_.size() > kMaxLine) part_ = Part::Off;
            return false;
        }
        return true;
    }

    void fromUpstream() {
        if (stage_ == Stage::Closing || !upstream_) return;
        const QByteArray data = upstream_->readAll();
        QByteArray out;
        qsizetype at = 0;
        // Handlers move `at` forward or change part_, so one read can carry several pieces, such
        // as a head and the start of its body.
        while (at < data.size() && stage_ != Stage::Closing) {
            switch (part_) {
            case Part::Off:
                out += data.mid(at);
                at = data.size();
                break;
            case Part::Idle:
                // Bytes with no request out (a server giving up on an idle connection with a 408) belong to no
                // request: handed on, the network layer could take them for the answer to its next one.
                if (awaitingRequest_) {
                    dropUpstream();
                    return;
                }
                part_ = Part::Head;
                head_.clear();
                lineStart_ = 0;
                lines_ = 0;
                bytes_ = 0;
                current_ = limits_();
                if (current_.maxMilliseconds > 0) headTimer_.start(current_.maxMilliseconds);
                break;
            case Part::Head: {
                head_ += data.mid(at);
                at = data.size();
                // Compares no more bytes than have come: "HT" still passes and waits for the rest,
                // while other openings are copied through from then on.
                if (!head_.startsWith(QByteArrayView("HTTP/").first(std::min<qsizetype>(5, head_.size())))) {
                    headTimer_.stop();
                    part_ = Part::Off;
                    out += head_;
                    head_.clear();
                    break;
                }
                const qsizetype end = headEnd();
                // Bytes past the head are fed again in the part that follows it.
                if (end >= 0) {
                    // Turns the end within head_ into a position in this read. With 30 bytes held
                    // and 20 new, an end at 40 leaves 10 past the head, so `at` becomes 20 - 10 =
                    // 10.
                    at = data.size() - (head_.size() - end);
                    head_.truncate(end);
                }
                if (!watchHead()) return;
                if (end < 0) break;
                out += head_;
                headDone(head_);
                head_.clear();
                break;
            }
            case Part::Fixed:
                if (takeBody(data, at, out)) boundary();
                break;
            case Part::ChunkSize:
                if (takeLine(data, at, out)) {
                    bool ok = false;
                    // The size is hexadecimal and may carry extensions after a semicolon: "1a;x=1"
                    // gives 26. Size 0 is the last chunk, and trailer lines follow it.
                    left_ = line_.split(';').value(0).trimmed().toLongLong(&ok, 16);
                    line_.clear();
                    part_ = !ok || left_ < 0 ? Part::Off : left_ == 0 ? Part::Trailer : Part::ChunkData;
                }
                break;
            case Part::ChunkData:
                if (takeBody(data, at, out)) part_ = Part::ChunkEnd;
                break;
            case Part::ChunkEnd:
                // Skips the line break after the chunk's data before the next size line is read.
                if (takeLine(data, at, out)) {
                    line_.clear();
                    part_ = Part::ChunkSize;
                }
                break;
            case Part::Trailer:
                if (takeLine(data, at, out)) {
                    // An empty line ends the trailer and with it the message; other trailer lines
                    // pass through unjudged.
                    const bool last = line_.trimmed().isEmpty();
                    line_.clear();
                    if (last) boundary();
                }
                break;
            }
        }
        if (!out.isEmpty() && stage_ != Stage::Closing) client_->write(out);
    }

    QTcpSocket* client_;
    QTcpSocket* upstream_ = nullptr;
    QString host_;
    quint16 port_ = 0;
    std::function<HeadLimits()> limits_;
    QByteArray token_;
    Stage stage_ = Stage::Greeting;
    QByteArray pending_;
    Part part_ = Part::Idle;
    HeadLimits current_;
    QTimer headTimer_;
    QByteArray head_;
    // Start in head_ of the line that is still incomplete.
    qsizetype lineStart_ = 0;
    int lines_ = 0;
    qint64 bytes_ = 0;
    // Bytes left of the fixed body or of the current chunk.
    qint64 left_ = 0;
    QByteArray line_;
    QByteArray method_;
    // True from the end of one answer until the client's next bytes; it decides whether a server's
    // close or stray data concerns a request.
    bool awaitingRequest_ = true;
};

} // namespace

HeadGate::HeadGate(std::function<HeadLimits()> limits)
    : server_(new QTcpServer(this))
    , limits_(std::move(limits))
    , token_(QByteArray::number(QRandomGenerator::system()->generate64(), 36)) {
    server_->setProxy(QNetworkProxy::NoProxy);
    connect(server_, &QTcpServer::newConnection, this, &HeadGate::accept);
    // No port is given, so the system picks a free one. The result is not looked at here: port()
    // returns 0 if it failed.
    server_->listen(QHostAddress::LocalHost);
}

HeadGate::~HeadGate() = default;

QString HeadGate::password() const {
    return QString::fromLatin1(token_);
}

quint16 HeadGate::port() const {
    return server_->isListening() ? server_->serverPort() : 0;
}

QByteArray HeadGate::markerName() {
    return "X-Head-Refused";
}

std::optional<QString> HeadGate::refusal(const QByteArray& markerValue) const {
    // The token and the space must both match, so a server that sends a header of the same name is
    // not mistaken for the gate.
    if (!markerValue.startsWith(token_ + ' ')) return std::nullopt;
    return QString::fromUtf8(QByteArray::fromPercentEncoding(markerValue.mid(token_.size() + 1)));
}

QString HeadGate::tooManyLines(int maxCount) {
    return u"answer with more than %1 header lines"_s.arg(maxCount);
}

QString HeadGate::tooLarge(qint64 maxBytes) {
    return u"answer headers larger than %1 bytes"_s.arg(maxBytes);
}

QString HeadGate::tooSlow(int maxMilliseconds) {
    return u"answer headers not complete after %1 ms"_s.arg(maxMilliseconds);
}

// One signal can stand for several waiting connections, so the queue is emptied.
void HeadGate::accept() {
    while (QTcpSocket* socket = server_->nextPendingConnection())
        new Relay(socket, limits_, token_, this);
}

} // namespace platform::http
