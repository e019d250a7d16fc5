#pragma once
// The host shell: the application frame with the root navigator, the host's named routes and the toast layer.
// It installs the host's settings into the engine, forwards lifecycle changes, and offers a hidden gesture that
// opens the host's developer menu when the developer-menu setting allows it.
#include "base/Value.h"
#include "engine/VarnSetting.h"
#include "kit/app/AppLifecycle.h"
#include "kit/material/Theme.h"
#include "kit/navigation/Routes.h"

#include <QCoro/QCoroTask>

#include <map>

// A back guard whose going away calls `onDispose`.
kit::WidgetRef WillPopScopeCustom(std::function<void()> onDispose, kit::WidgetRef child,
                                  kit::WillPopCallback onWillPop);

// A full-screen page kept alive while covered, without name or arguments.
std::shared_ptr<kit::ModalRoute> CustomMaterialPageRoute(kit::WidgetBuilder builder);

// The host's pages by route name, each made from the route's arguments.
using AppShellRouteTable = std::map<QString, std::function<kit::WidgetRef(const base::Value& arguments)>>;

// Counts the releases of the developer gesture: eight in one place, each within 300 ms of the one before.
class AppShellTapCounter {
public:
    // A move of more than 5 pixels along either axis starts over.
    void move(kit::Offset delta);
    // True when this release completes the gesture (the counter is then busy until done()).
    bool release(kit::Offset position, std::int64_t nowMs);
    void done();
    int count() const { return count_; }
    bool busy() const { return busy_; }

private:
    int count_ = 0;
    std::int64_t lastMs_ = 0;
    kit::Offset first_{};
    bool busy_ = false;
};

struct AppShellProps {
    kit::KeyRef key{};
    VarnSetting setting{};
    // Shows the developer menu; completes when it has closed.
    std::function<QCoro::Task<void>(kit::BuildContext& rootContext)> onShowBottomMenu{};
    std::function<void(kit::AppLifecycleState)> onLifecycleChange{};
    std::function<void()> onInit{};
    AppShellRouteTable routes{};
    kit::ThemeData theme{};
};
class AppShell : public kit::PropsWidget<kit::StatefulWidget, AppShellProps> {
public:
    static inline const QString title = QStringLiteral("塔默生意");
    static inline const QString initialRoute = QStringLiteral("/init");

    static kit::WidgetRef create(AppShellProps props);

    // Sets the shell's statics: the root navigator's key, the host's settings and route table.
    explicit AppShell(AppShellProps props);
    std::unique_ptr<kit::State> createState() const override;

    static std::shared_ptr<const kit::GlobalKey<kit::NavigatorState>> appShellRootNavigatorKey;
    // Opens an application link as a full page; completes with what the page is popped with. Throws when the
    // root navigator is not there.
    static QCoro::Task<kit::RouteResult> appShellPushOpenApp(QString link, std::optional<base::Value> arguments = {});
    // Goes to a host route; with `closeOther` every other route goes.
    static QCoro::Task<kit::RouteResult> appShellGoTo(QString routeName, base::Value arguments = {},
                                                      bool closeOther = true);
    // The host route for a name of the table; null for any other name.
    static kit::RouteRef onGenerateRoute(const kit::RouteSettings& settings);
    // Whether the developer gesture may open the menu (the "developer.menu" setting).
    static bool developerMenuEnabled();
};
