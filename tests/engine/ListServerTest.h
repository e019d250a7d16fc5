#pragma once
// The stand-in platform, an offscreen host and an application with a repeating list over a data source, for the
// data source and list tests. The host's manual clock runs the rows' builds; the stand-in answers on its own thread
// while the event loop turns.
#include "DevServer.h"
#include "EngineTestSupport.h"
#include "component/ComponentFamilies.h"
#include "engine/DataSourceT.h"
#include "engine/ForLaYouT.h"
#include "kit/host/OffscreenHost.h"
#include "norm/NormUi.h"
#include "norm/TqNorm.h"
#include "support/SpinUntil.h"

#include <functional>

namespace list_test {

inline devserver::Config listServerConfig() {
    devserver::Config config;
    config.root = testsupport::fixturesDir() + QStringLiteral("/devserver");
    // Nothing here signs requests; the host's manual clock would be far from now anyway.
    config.maxClockSkewSeconds = std::nullopt;
    return config;
}

// A document with a data source (id 10) and a list (id 3) over it; rows are 50 high.
inline QByteArray listDocument(const QString& url, const char* listExtra = "") {
    return QStringLiteral(R"({"componentType":"AppT","componentId":1,"pageList":[
  {"componentType":"PageT","componentId":2,"routerPath":"/","child":
    {"componentType":"ForLaYouT","componentId":3,"componentAlias":"list","net":10%2,"child":
      {"componentType":"SizedBoxT","componentId":4,"componentAlias":"row","height":50,"child":
        {"componentType":"ContainerT","componentId":5,"componentAlias":"cell","color":4293128957}}}}],
 "dataSourceList":[{"componentType":"DataSourceT","componentId":10,"componentAlias":"goods",
   "url":"%1","method":"get","isTqInterface":true}]})")
        .arg(url, QString::fromUtf8(listExtra))
        .toUtf8();
}

class ListServerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { registerComponentFamilies(); }
    void SetUp() override {
        ASSERT_TRUE(server.start());
        TqNorm::disableLoading = true;
        TqNorm::printHttpRequest = false;
        TqNorm::httpInterceptor = nullptr;
        lib = std::make_shared<engine_test::StubRunTimeLib>();
    }
    void TearDown() override {
        host.setRoot(kit::make<kit::SizedBox>());
        host.pump();
        server.stop();
        TqNorm::disableLoading = false;
    }

    QString url(const QString& path) const { return server.baseUrl() + path; }

    void load(const char* listExtra = "", const QString& path = QStringLiteral("/api/goods/list")) {
        app = engine_test::parseApp(engine_test::json(listDocument(url(path), listExtra).constData()));
        ASSERT_TRUE(app);
        app->runTimeLib = lib;
        list = std::dynamic_pointer_cast<ForLaYouT>(app->componentById(3)->shared_from_this());
        source = std::dynamic_pointer_cast<DataSourceT>(app->componentById(10)->shared_from_this());
        ASSERT_TRUE(list && source);
    }

    // Turns the event loop (for the stand-in's answers) and the host's frames until done() holds.
    bool spinUntil(const std::function<bool()>& done) {
        return testsupport::spinUntil(done, [this] { host.pump(std::chrono::milliseconds(20)); });
    }
    template <typename T> T await(QCoro::Task<T> task) {
        std::optional<T> result;
        TqNorm::spawn(keep(std::move(task), result));
        EXPECT_TRUE(spinUntil([&result] { return result.has_value(); }));
        return result.value_or(T{});
    }
    void await(QCoro::Task<void> task) {
        bool done = false;
        TqNorm::spawn(keepVoid(std::move(task), done));
        EXPECT_TRUE(spinUntil([&done] { return done; }));
    }

    void show(kit::Size size = {400, 300}) {
        host.setSize(size);
        host.setRoot(list->builder());
        host.pump();
        host.pump();
        host.pump();
    }

    // The records' "id" fields, as text.
    QString ids() const {
        QStringList out;
        if (list->data.isList())
            for (std::int64_t i = 0; i < list->data.asList()->size(); ++i)
                out << base::textForm((*list->data.asList())[i].get(u"id"));
        return out.join(u',');
    }

    devserver::DevServer server{listServerConfig()};
    RecordingNormUi ui;
    NormUiOverride uiOverride{ui};
    engine_test::ToastRecorder toasts;
    kit::OffscreenHost host{{400, 300}};
    std::shared_ptr<engine_test::StubRunTimeLib> lib;
    std::shared_ptr<AppT> app;
    std::shared_ptr<ForLaYouT> list;
    std::shared_ptr<DataSourceT> source;

private:
    template <typename T> static QCoro::Task<void> keep(QCoro::Task<T> task, std::optional<T>& out) {
        out = co_await std::move(task);
    }
    static QCoro::Task<void> keepVoid(QCoro::Task<void> task, bool& done) {
        co_await std::move(task);
        done = true;
    }
};

} // namespace list_test
