#pragma once
// The platform stand-in on a free port over the fixture folder, with a recording UI installed.
#include "DevServer.h"
#include "base/TextForm.h"
#include "norm/NormUi.h"
#include "norm/TqNorm.h"
#include "support/Fixtures.h"
#include "support/SpinUntil.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace normtest {

inline constexpr char kKeyId[] = "LTAI-test-id";
inline constexpr char kKeySecret[] = "test-secret-0123456789";

inline devserver::Config serverConfig() {
    devserver::Config config;
    config.root = testsupport::fixturesDir() + QStringLiteral("/devserver");
    config.accessKeyId = QString::fromLatin1(kKeyId);
    config.accessKeySecret = QString::fromLatin1(kKeySecret);
    return config;
}

// Runs the event loop until the condition holds; the server answers on its own thread.
inline bool spinUntil(const std::function<bool()>& done) {
    return testsupport::spinUntil(done);
}

class ServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.start());
        TqNorm::clearPrintLog();
        TqNorm::printHttpRequest = false;
        TqNorm::disableLoading = false;
        TqNorm::reLoginHandler = nullptr;
        TqNorm::httpInterceptor = nullptr;
    }
    void TearDown() override { server.stop(); }

    QString url(const QString& path) const { return server.baseUrl() + path; }
    // Texts of the log, oldest first.
    static QStringList logTexts() {
        QStringList out;
        const auto list = TqNorm::printLogList();
        for (auto it = list->rbegin(); it != list->rend(); ++it)
            out.append(base::textForm(it->log));
        return out;
    }

    devserver::DevServer server{serverConfig()};
    RecordingNormUi ui;
    NormUiOverride uiOverride{ui};
};

} // namespace normtest
