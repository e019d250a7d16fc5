/*
 * Runs HttpImageLoader against a local DevServer and checks the three ways a fetch can end: with
 * the bytes, with an error message, or silently after a cancel. SetUp writes a small PNG into a
 * temporary directory and serves that directory. Each fetch reports through callbacks into an
 * Outcome, and the test spins until that Outcome is settled.
 */
#include "engine/HttpImageLoader.h"
#include "DevServer.h"
#include "support/SpinUntil.h"

#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// An image file under a stand-in of its own, fetched as a network image would be.
class HttpImageLoaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        QImage picture(4, 3, QImage::Format_RGB32);
        picture.fill(Qt::red);
        // The encoded bytes stay in png as well as going to the file, so a test can compare the
        // fetched answer byte for byte.
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(picture.save(&buffer, "PNG"));
        QFile file(root.filePath(u"red.png"_s));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(png);
        // Closing flushes the buffered bytes to disk; otherwise the server could serve a short
        // file.
        file.close();
        devserver::Config config;
        config.root = root.path();
        server = std::make_unique<devserver::DevServer>(config);
        ASSERT_TRUE(server->start());
    }

    struct Outcome {
        std::optional<QByteArray> bytes;
        std::optional<QString> error;
        int progress = 0;
        // Either ending counts; progress alone does not.
        bool settled() const { return bytes || error; }
    };
    // The callbacks hold o by reference, so it must outlive the fetch or the fetch must be
    // cancelled first.
    kit::ImageNetworkLoader::Callbacks callbacksInto(Outcome& o) {
        return {.onProgress = [&o](std::int64_t, std::optional<std::int64_t>) { ++o.progress; },
                .onDone = [&o](QByteArray b) { o.bytes = std::move(b); },
                .onError = [&o](QString e) { o.error = std::move(e); }};
    }

    // Members are destroyed in reverse order: the loader goes first, then the server, and the
    // directory is removed last.
    QTemporaryDir root;
    QByteArray png;
    std::unique_ptr<devserver::DevServer> server;
    HttpImageLoader loader;
};

TEST_F(HttpImageLoaderTest, FetchesTheBytesAndDecodesThem) {
    Outcome o;
    loader.fetch(server->baseUrl() + u"/red.png"_s, {}, callbacksInto(o));
    ASSERT_TRUE(testsupport::spinUntil([&] { return o.settled(); }));
    ASSERT_TRUE(o.bytes) << o.error.value_or(QString()).toStdString();
    EXPECT_EQ(*o.bytes, png);
    // Only a lower bound, as the number of reports depends on the pieces in which the answer
    // arrives.
    EXPECT_GE(o.progress, 1);
    EXPECT_EQ(QImage::fromData(*o.bytes).size(), QSize(4, 3));
}

TEST_F(HttpImageLoaderTest, FailuresArriveAsMessages) {
    struct Case {
        const char* name;
        QString url;
    };
    // The failures come from different stages: a server that lacks the file, a port where no
    // server is expected to listen, and text that is not a usable address.
    const std::vector<Case> cases{
        {"missing file", server->baseUrl() + u"/absent.png"_s},
        {"dead server", u"http://127.0.0.1:1/red.png"_s},
        {"not an address", u"::"_s},
    };
    for (const Case& c : cases) {
        Outcome o;
        loader.fetch(c.url, {}, callbacksInto(o));
        ASSERT_TRUE(testsupport::spinUntil([&] { return o.settled(); })) << c.name;
        EXPECT_FALSE(o.bytes) << c.name;
        ASSERT_TRUE(o.error) << c.name;
        EXPECT_TRUE(o.error->startsWith(u"图片加载失败"_s)) << c.name << " " << o.error->toStdString();
    }
}

TEST_F(HttpImageLoaderTest, ACancelledFetchCallsNothing) {
    Outcome cancelled, other;
    auto cancel = loader.fetch(server->baseUrl() + u"/red.png"_s, {}, callbacksInto(cancelled));
    // Cancelled before the event loop turns, so not even a progress report may arrive.
    cancel();
    // Silence cannot be waited for directly. A second fetch of the same file serves as the
    // measure: once it has settled, the first would normally have reported too.
    loader.fetch(server->baseUrl() + u"/red.png"_s, {}, callbacksInto(other));
    ASSERT_TRUE(testsupport::spinUntil([&] { return other.settled(); }));
    EXPECT_FALSE(cancelled.settled());
    EXPECT_EQ(cancelled.progress, 0);
}

} // namespace
