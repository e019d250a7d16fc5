#pragma once
// The host's route pages: the init page and its start-up sequence, the re-sign-in page, and the frames around
// the platform's sign-in, user-guide and home applications.
#include "base/Async.h"
#include "base/Value.h"
#include "host/widgets/GeneralBufferView.h"

#include <memory>
#include <vector>

class MRouterAbs {
public:
    virtual ~MRouterAbs() = default;
    virtual QString route() const = 0;
    virtual kit::WidgetRef build(const base::Value& arguments) = 0;
};

class PageInit : public MRouterAbs {
public:
    explicit PageInit(base::Completer<void> started)
        : started_(std::move(started)) {}
    QString route() const override { return QStringLiteral("/init"); }
    kit::WidgetRef build(const base::Value& arguments) override;

private:
    base::Completer<void> started_;
};

class PageLogin : public MRouterAbs {
public:
    QString route() const override { return QStringLiteral("/login"); }
    kit::WidgetRef build(const base::Value& arguments) override;
};

class PageReLogin : public MRouterAbs {
public:
    QString route() const override { return QStringLiteral("/reLogin"); }
    kit::WidgetRef build(const base::Value& arguments) override;
};

class PageWelcome : public MRouterAbs {
public:
    QString route() const override { return QStringLiteral("/welcome"); }
    kit::WidgetRef build(const base::Value& arguments) override;
    // Back navigation is allowed when the arguments are a map whose "allowBack" is true or absent.
    static bool allowsBack(const base::Value& arguments);
};

class PageHome : public MRouterAbs {
public:
    QString route() const override { return QStringLiteral("/home"); }
    kit::WidgetRef build(const base::Value& arguments) override;
};

// The five pages in route-table order.
std::vector<std::shared_ptr<MRouterAbs>> hostRoutePages(base::Completer<void> started);

// The load routines of the init and re-sign-in pages.
QCoro::Task<void> startUpSequence(base::Completer<void> started, BufferRebuild rebuild);
QCoro::Task<void> reLoginSequence(base::Value arguments, BufferRebuild rebuild);

// Shows the child unchanged; stops the local web-application server when the application is paused.
kit::WidgetRef WAppLifecycle(kit::WidgetRef child);

// Loads the host's icon font ("tqicons") and its glyph map from the bucket.
class QoFontsLoader {
public:
    static QCoro::Task<void> init();
};
