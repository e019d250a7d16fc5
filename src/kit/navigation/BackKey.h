#pragma once

#include "kit/navigation/Navigator.h"

#include <QtCore/qnamespace.h>

namespace kit {

class ViewBinding;

// Turns the window's back keys into back requests of a navigator (the innermost navigator of its current route
// first). The navigator is looked up at each key, so the dispatcher may be made before it is built.
class BackKeyDispatcher {
public:
    BackKeyDispatcher(ViewBinding& binding, std::shared_ptr<const GlobalKey<NavigatorState>> navigator,
                      std::vector<int> keys = {Qt::Key_Back, Qt::Key_Escape});
    ~BackKeyDispatcher();
    BackKeyDispatcher(const BackKeyDispatcher&) = delete;
    BackKeyDispatcher& operator=(const BackKeyDispatcher&) = delete;

private:
    ViewBinding& binding_;
    int handler_ = 0;
};

} // namespace kit
