#pragma once

#include "kit/foundation/Brightness.h"
#include "kit/widgets/Basic.h"

namespace kit {

enum class Orientation { portrait, landscape };

struct MediaQueryData {
    Size size{};
    double devicePixelRatio = 1;
    double textScaleFactor = 1;
    EdgeInsets padding{};     // parts of the view covered by system bars
    EdgeInsets viewInsets{};  // parts covered by the keyboard
    EdgeInsets viewPadding{}; // padding that does not shrink under the keyboard
    Brightness platformBrightness = Brightness::light;
    bool alwaysUse24HourFormat = false;

    Orientation orientation() const {
        return size.width > size.height ? Orientation::landscape : Orientation::portrait;
    }
    MediaQueryData removePadding(bool left, bool top, bool right, bool bottom) const;
    bool operator==(const MediaQueryData&) const = default;
};

struct MediaQueryProps {
    KeyRef key{};
    MediaQueryData data{};
    WidgetRef child{};
};
class MediaQuery : public PropsWidget<InheritedWidget, MediaQueryProps> {
public:
    using PropsWidget::PropsWidget;
    bool updateShouldNotify(const InheritedWidget& old) const override;
    // The nearest data; a default (zero size) where there is no MediaQuery above.
    static MediaQueryData of(BuildContext& context);
    static std::optional<MediaQueryData> maybeOf(BuildContext& context);
};

// Pads its child away from the system bars (the MediaQuery padding) and clears that padding below it.
struct SafeAreaProps {
    KeyRef key{};
    bool left = true;
    bool top = true;
    bool right = true;
    bool bottom = true;
    EdgeInsets minimum{};
    bool maintainBottomViewPadding = false;
    WidgetRef child{};
};
class SafeArea : public PropsWidget<StatelessWidget, SafeAreaProps> {
public:
    using PropsWidget::PropsWidget;
    WidgetRef build(BuildContext& context) const override;
};

} // namespace kit
