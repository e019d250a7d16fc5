/*
 * Stacks a child, four border lines and optional direction handles, and tells the owner where the
 * frame lies. Each build looks up the frame's own render box; the size found there places the
 * handles and, with the global position, goes to onSizeOffset through a posted call. Mouse
 * movement over a handle runs through point(), which stores the direction for the highlight and
 * passes it to onDirection.
 */
#include "norm/LineFrame.h"

#include "base/Clock.h"
#include "kit/widgets/Basic.h"
#include "kit/widgets/GestureDetector.h"
#include "kit/widgets/Icon.h"
#include "kit/widgets/Layout.h"
#include "kit/widgets/MouseRegion.h"

#include <algorithm>
#include <numbers>

using namespace Qt::Literals::StringLiterals;
using namespace kit;

// The table is indexed by the enum's value, so its order must follow the enum: upRight has value 4
// and gives "DirectionType.upRight".
QString toString(DirectionType direction) {
    static const char16_t* const names[] = {u"up",        u"right",    u"down",   u"left", u"upRight",
                                            u"rightDown", u"downLeft", u"leftUp", u"no"};
    return u"DirectionType."_s + QString::fromUtf16(names[int(direction)]);
}

namespace {

// A diagonal handle reuses the icon of a straight one with `turned` set: upRight has the icon of
// up, turned by 45 degrees.
struct HandleLook {
    DirectionType direction;
    char32_t icon;
    bool turned;
};

// In the order they stack: later handles lie above earlier ones.
constexpr HandleLook kHandles[] = {
    {DirectionType::up, 0xe316, false},       {DirectionType::right, 0xe315, false},
    {DirectionType::down, 0xe313, false},     {DirectionType::left, 0xe314, false},
    {DirectionType::leftUp, 0xe314, true},    {DirectionType::upRight, 0xe316, true},
    {DirectionType::rightDown, 0xe315, true}, {DirectionType::downLeft, 0xe313, true},
};

WidgetRef frameLine(Color color, PositionedProps where) {
    where.child = make<ColoredBox>({.color = color});
    return make<Positioned>(std::move(where));
}

// Side handles are centred along their side, corner handles touch two sides. With a width of 200
// and a handle of 30, midX is 100 - 15 = 85, so the handle covers 85 to 115.
PositionedProps handlePlace(DirectionType d, Size size, double s) {
    const double midX = size.width / 2 - s / 2, midY = size.height / 2 - s / 2;
    switch (d) {
    case DirectionType::up:
        return {.left = midX, .top = 0};
    case DirectionType::right:
        return {.top = midY, .right = 0};
    case DirectionType::down:
        return {.left = midX, .bottom = 0};
    case DirectionType::left:
        return {.left = 0, .top = midY};
    case DirectionType::leftUp:
        return {.left = 0, .top = 0};
    case DirectionType::upRight:
        return {.top = 0, .right = 0};
    case DirectionType::rightDown:
        return {.right = 0, .bottom = 0};
    case DirectionType::downLeft:
        return {.left = 0, .bottom = 0};
    case DirectionType::no:
        break;
    }
    return {};
}

class LineFrameState : public StateOf<LineFrame> {
public:
    // The flag is shared with posted reports, which may run after this state is gone.
    void dispose() override { *alive_ = false; }

    WidgetRef build(BuildContext&) override {
        const auto& p = widget().props;
        std::optional<Size> size;
        std::optional<Offset> position;
        // The box carries the size of an earlier layout, not of the one this build leads to.
        // Without a sized box there is neither a report nor any handle.
        if (auto* box = dynamic_cast<RenderBox*>(context().findRenderObject()); box && box->hasSize()) {
            size = box->size();
            position = box->localToGlobal({0, 0});
        }
        if (size && p.onSizeOffset) {
            // Posted rather than called here, so the owner's callback does not run in the middle
            // of a build. Callback, size and position are copied, so the report needs nothing from
            // this state but the shared flag.
            base::currentClock().post([report = p.onSizeOffset, s = *size, o = *position, alive = alive_] {
                if (*alive) report(s, o);
            });
        }

        const double t = LineFrame::kThickness;
        // Order is depth: the child lies lowest, the lines cover its edges and the handles come
        // last, on top.
        WidgetList layers{p.child, frameLine(p.color, {.left = 0, .top = 0, .right = 0, .height = t}),
                          frameLine(p.color, {.top = 0, .right = 0, .bottom = 0, .width = t}),
                          frameLine(p.color, {.left = 0, .right = 0, .bottom = 0, .height = t}),
                          frameLine(p.color, {.left = 0, .top = 0, .bottom = 0, .width = t})};
        if (size && p.direction) {
            for (const HandleLook& h : kHandles) {
                // Looping over kHandles instead of the caller's list keeps the stacking order
                // fixed and draws a direction listed twice only once.
                if (std::find(p.direction->begin(), p.direction->end(), h.direction) == p.direction->end()) continue;
                layers.push_back(handle(h, *size));
            }
        }
        return make<Container>({.child = make<Stack>({.clipBehavior = Clip::none, .children = std::move(layers)})});
    }

private:
    WidgetRef handle(const HandleLook& h, Size size) {
        const double s = widget().props.directionSize;
        WidgetRef icon = make<Icon>({.icon = IconData::material(h.icon),
                                     .size = s,
                                     .color = current_ == h.direction ? Colors::blue : Colors::black});
        if (h.turned) icon = Transform::rotate(std::numbers::pi / 4, icon);
        const DirectionType d = h.direction;
        PositionedProps place = handlePlace(d, size, s);
        // Only entering and leaving report a direction; the tap and pan handlers are empty.
        place.child = make<MouseRegion>({.onEnter = [this, d](const PointerEvent&) { point(d); },
                                         .onExit = [this](const PointerEvent&) { point(DirectionType::no); },
                                         .child = make<GestureDetector>({.onTap = [] {},
                                                                         .onPanStart = [](const DragStartDetails&) {},
                                                                         .onPanUpdate = [](const DragUpdateDetails&) {},
                                                                         .child = icon})});
        return make<Positioned>(std::move(place));
    }

    // Entering a handle reports its direction, leaving it reports `no`, so the owner can tell when
    // the mouse is on none.
    void point(DirectionType d) {
        if (!mounted()) return;
        setState([this, d] { current_ = d; });
        if (widget().props.onDirection) widget().props.onDirection(d);
    }

    DirectionType current_ = DirectionType::no;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace

std::unique_ptr<State> LineFrame::createState() const {
    return std::make_unique<LineFrameState>();
}
