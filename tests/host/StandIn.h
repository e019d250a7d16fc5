#pragma once
// The platform stand-in over fixtures/devserver on a free port, and settings whose API hosts answer from it.
#include "DevServer.h"
#include "platform/Settings.h"
#include "support/Fixtures.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>

namespace hosttest {

// Null, with a test failure, when the stand-in cannot listen.
inline std::unique_ptr<devserver::DevServer> startStandIn() {
    devserver::Config config;
    config.root = testsupport::fixturesDir() + QStringLiteral("/devserver");
    auto server = std::make_unique<devserver::DevServer>(config);
    if (!server->start()) {
        ADD_FAILURE() << "the stand-in cannot listen";
        return nullptr;
    }
    return server;
}

// Settings with each of `apiKeys` at the stand-in's API area.
inline platform::Settings standInSettings(const devserver::DevServer& server,
                                          std::initializer_list<const char*> apiKeys) {
    platform::Settings s;
    const QString api = server.baseUrl() + QStringLiteral("/api");
    for (const char* key : apiKeys)
        s.set(QString::fromLatin1(key), api);
    return s;
}

// A stand-in that serves `root` as the open bucket, its address installed as the bucket's base; null, with a test
// failure, when it cannot listen.
inline std::unique_ptr<devserver::DevServer> serveBucket(const QString& root) {
    auto server = std::make_unique<devserver::DevServer>(
        devserver::Config{.root = root, .accessKeyId = {}, .accessKeySecret = {}});
    if (!server->start()) {
        ADD_FAILURE() << "the stand-in cannot listen";
        return nullptr;
    }
    platform::Settings s;
    s.set(QString::fromLatin1(platform::keys::bucketBaseUrl), server->baseUrl() + QLatin1Char('/'));
    platform::installSettings(s);
    return server;
}

} // namespace hosttest
