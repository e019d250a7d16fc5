#pragma once

#include "../KitPrinters.h"
#include "kit/host/OffscreenHost.h"
#include "kit/scroll/ScrollView.h"
#include "kit/widgets/Basic.h"
#include "kit/widgets/GestureDetector.h"

#include <set>

namespace scroll_test {

using namespace kit;

// An offscreen view with a shared gesture arena, the way an application runs.
struct Scene {
    explicit Scene(Size size = {300, 600})
        : host(size) {}
    OffscreenHost host;
    ViewGestures gestures{host.binding()};
    std::set<int> built{};

    void show(WidgetRef root) {
        host.setRoot(make<GestureArenaScope>({.arena = &gestures.arena(), .child = std::move(root)}));
        host.pump();
    }
    // A row `extent` high keyed by its index, recording that it was built.
    std::function<WidgetRef(BuildContext&, int)> rows(double extent) {
        return [this, extent](BuildContext&, int i) {
            built.insert(i);
            return make<SizedBox>({.key = valueKey(i), .width = extent, .height = extent});
        };
    }
    bool present(int i) const { return host.findElement(valueKey(i)) != nullptr; }
    Rect rect(int i) const { return host.globalRect(valueKey(i)); }
};

} // namespace scroll_test
