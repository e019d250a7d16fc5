#include "host/services/QoMenu.h"

#include "engine/AppShell.h"
#include "kit/navigation/Navigator.h"

using namespace Qt::Literals::StringLiterals;

QoMenu& QoMenu::it() {
    return ServiceLocator::get<QoMenu>();
}

void QoMenu::initMenu(const base::Value& userMap) {
    menuSource = userMap;
}

void QoMenu::registerVarnCallback(VarnTable& table) {
    table[u"wm_exit"_s] = [](base::Value m) -> QCoro::Task<base::Value> {
        auto* navigator =
            AppShell::appShellRootNavigatorKey ? AppShell::appShellRootNavigatorKey->currentState() : nullptr;
        if (navigator) navigator->pop(kit::RouteResult(m.get(u"data")));
        co_return base::Value();
    };
}
