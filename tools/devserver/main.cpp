// The local platform stand-in: devserver --port N --root FOLDER [--access-key-id ID --access-key-secret SECRET]
// The key pair defaults to VARN_OSS_ACCESSKEYID and VARN_OSS_ACCESSKEYSECRET.
#include "DevServer.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QStringList>

#include <pthread.h>
#include <signal.h>

#include <cstdio>

namespace {
// Takes the argument right after the first `name`, whatever it is: for `--port --root x`, the port
// reads as `--root`, which toInt then rejects. A flag given last has no value and yields the
// fallback.
QString option(const QStringList& args, const QString& name, const QString& fallback = {}) {
    const auto at = args.indexOf(name);
    return at >= 0 && at + 1 < args.size() ? args.at(at + 1) : fallback;
}
} // namespace

// Exits with 2 on bad arguments, 1 when the port can't be bound, and 0 once SIGINT or SIGTERM has
// stopped the server. No Qt event loop runs on this thread.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    bool portOk = false;
    const int port = option(args, QStringLiteral("--port")).toInt(&portOk);
    const QString root = option(args, QStringLiteral("--root"));
    if (!portOk || port < 0 || port > 65535 || root.isEmpty()) {
        std::fprintf(stderr, "usage: devserver --port N --root FOLDER [--access-key-id ID --access-key-secret S]\n");
        return 2;
    }
    devserver::Config config;
    config.root = root;
    // The environment stands in only for a missing flag; an explicitly empty value is kept.
    config.accessKeyId = option(args, QStringLiteral("--access-key-id"), qEnvironmentVariable("VARN_OSS_ACCESSKEYID"));
    config.accessKeySecret =
        option(args, QStringLiteral("--access-key-secret"), qEnvironmentVariable("VARN_OSS_ACCESSKEYSECRET"));
    // Blocked before the serving thread starts, so that only the wait below takes them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // Threads inherit this mask, and a signal arriving during start() stays pending until sigwait
    // takes it.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    devserver::DevServer server(config);
    const auto bound = server.start(port);
    if (!bound) {
        std::fprintf(stderr, "devserver: cannot listen on 127.0.0.1:%d\n", port);
        return 1;
    }
    std::printf("devserver listening on http://127.0.0.1:%d serving %s\n", *bound, qPrintable(root));
    // Piped output is buffered, so without this the line could stay unseen while sigwait blocks.
    std::fflush(stdout);
    int received = 0;
    sigwait(&stopSignals, &received);
    server.stop();
    return 0;
}
