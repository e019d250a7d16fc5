#pragma once
// Shared by the tests of the components that keep one cloud file.
#include "component/middleWidget/CloudFiles.h"

#include <gtest/gtest.h>

#include <coroutine>
#include <memory>
#include <vector>

namespace component_test {

// Cloud files that answer as the test says and record what they were asked.
struct FakeCloud {
    QString putAnswer;
    bool delAnswer = true;
    std::vector<QString> puts;
    std::vector<QString> dels;
    std::vector<std::shared_ptr<AppT>> putApps;
    // With hold, an upload waits until the test resumes it.
    bool hold = false;
    std::coroutine_handle<> held;
};

struct HeldUpload {
    FakeCloud* cloud;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) noexcept { cloud->held = h; }
    void await_resume() const noexcept {}
};

inline void installFakeCloud(const std::shared_ptr<FakeCloud>& cloud) {
    setComponentCloudFiles({.put = [c = cloud](std::shared_ptr<AppT> app, base::Value content, QString name,
                                               std::int64_t) -> QCoro::Task<QString> {
                                c->puts.push_back(name);
                                c->putApps.push_back(app);
                                if (c->hold) co_await HeldUpload{c.get()};
                                EXPECT_TRUE(content.isObject()) << "the file goes as a stream";
                                co_return QString(c->putAnswer); // a copy: the promise moves from lvalues
                            },
                            .del = [c = cloud](std::shared_ptr<AppT>, QString url) -> QCoro::Task<bool> {
                                c->dels.push_back(url);
                                co_return bool(c->delAnswer);
                            }});
}

} // namespace component_test
