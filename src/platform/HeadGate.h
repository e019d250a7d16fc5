#pragma once
// A loopback SOCKS5 relay between the network layer and plain-HTTP servers that reads each answer's head as it
// arrives. The network layer reads a head whole before anyone may look at it, and slowly, so a head over the caps
// would hold a request for many seconds; the relay holds each head back until it is whole and answers in its place
// once it grows past a cap or takes too long, with a small answer that carries the reason under a marker.
#include <QtCore/QByteArray>
#include <QtCore/QObject>
#include <QtCore/QString>

#include <functional>
#include <optional>

class QTcpServer;

namespace platform::http {

struct HeadLimits {
    int maxCount = 100;
    qint64 maxBytes = 64 * 1024;
    // From the head's first byte to its end; 0 waits as long as it takes.
    int maxMilliseconds = 0;
};

class HeadGate : public QObject {
public:
    // `limits` is asked as each head begins, so that changed options hold from the next answer on.
    explicit HeadGate(std::function<HeadLimits()> limits);
    ~HeadGate() override;

    // The port it listens on, 0 when it could not listen, and the password it asks for.
    quint16 port() const;
    QString password() const;
    // Why the gate refused the head of the answer with these headers, if it did.
    std::optional<QString> refusal(const QByteArray& markerValue) const;
    static QByteArray markerName();

    // The messages of the caps, shared with the checks made once the network layer has the head.
    static QString tooManyLines(int maxCount);
    static QString tooLarge(qint64 maxBytes);
    static QString tooSlow(int maxMilliseconds);

private:
    void accept();
    QTcpServer* server_;
    std::function<HeadLimits()> limits_;
    QByteArray token_;
};

} // namespace platform::http
