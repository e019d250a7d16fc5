#pragma once

#include "kit/navigation/Navigator.h"

#include <QtCore/qnamespace.h>

namespace kit {

class ViewBinding;

// Escape and the back key that a mouse's back button sends: what a back request comes from.
inline bool isBackKey(int key) {
    return key == Qt::Key_Back || key == Qt::Key_Escape;
}

// Turns the window's back keys (Escape, and the back key that a mouse's back button sends) into back requests when
// nothing focused took them: first `dismissPopup` may close the topmost pop-up; otherwise the navigator goes back as
// its back button does (the innermost navigator of its current route first, each route's guards asked), which closes
// a dialog, sheet or menu that is the current route, unless a tap on its barrier would not close it either. The
// navigator is looked up at each key, so the dispatcher may be made before it is built.
class BackKeyDispatcher {
public:
    BackKeyDispatcher(ViewBinding& binding, std::shared_ptr<const GlobalKey<NavigatorState>> navigator,
                      std::function<bool()> dismissPopup = {}, std::vector<int> keys = {Qt::Key_Back, Qt::Key_Escape});
    ~BackKeyDispatcher();
    BackKeyDispatcher(const BackKeyDispatcher&) = delete;
    BackKeyDispatcher& operator=(const BackKeyDispatcher&) = delete;

private:
    ViewBinding& binding_;
    int handler_ = 0;
};

} // namespace kit
