#pragma once

#include "kit/navigation/Routes.h"

namespace kit {

struct ModalBottomSheetOptions {
    WidgetBuilder builder{};
    // White when unset; a transparent colour leaves the content's own look.
    std::optional<Color> backgroundColor{};
    Color barrierColor{0x8A000000};
    // A tap on the barrier closes the sheet.
    bool isDismissible = true;
    // Dragging the sheet down closes it.
    bool enableDrag = true;
    // The sheet may take the whole height; otherwise at most 9/16 of it.
    bool isScrollControlled = false;
    std::optional<double> maxWidth{};
    bool useRootNavigator = false;
    Duration transitionDuration = std::chrono::milliseconds(250);
    RouteSettings routeSettings{};
};

// A sheet that slides up from the bottom edge over a barrier.
std::shared_ptr<ModalRoute> makeBottomSheetRoute(ModalBottomSheetOptions options);
// Pushes a sheet; completes with the value it is closed with (empty when dismissed).
base::Completer<RouteResult> showModalBottomSheet(BuildContext& context, ModalBottomSheetOptions options);

} // namespace kit
