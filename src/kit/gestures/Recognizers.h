#pragma once

#include "kit/gestures/Arena.h"
#include "kit/rendering/Events.h"

#include <functional>
#include <optional>
#include <set>
#include <vector>

namespace kit {

// How far a touch may wander before it counts as a drag, in logical pixels.
inline constexpr double kTouchSlop = 18.0;
inline constexpr double kPanSlop = kTouchSlop * 2;

// Follows the pointers it was given at their down event and competes for them in the arena.
class GestureRecognizer : public GestureArenaMember {
public:
    explicit GestureRecognizer(GestureArenaManager& arena)
        : arena_(arena) {}
    ~GestureRecognizer() override;
    GestureRecognizer(const GestureRecognizer&) = delete;
    GestureRecognizer& operator=(const GestureRecognizer&) = delete;

    // Offers a down event; a recogniser that cannot use it (wrong button, nothing bound) stays out.
    void addPointer(const PointerEvent& down);
    // Every later event of a pointer that was added.
    void handleEvent(const PointerEvent& event);
    bool isTracking(int pointer) const { return pointers_.contains(pointer); }

protected:
    virtual bool isPointerAllowed(const PointerEvent& down) const = 0;
    virtual void onPointerAdded(const PointerEvent& down) = 0;
    virtual void onPointerEvent(const PointerEvent& event) = 0;
    void resolve(GestureDisposition disposition);
    void stopTracking(int pointer);

private:
    GestureArenaManager& arena_;
    std::set<int> pointers_{};
};

struct TapDownDetails {
    Offset globalPosition{};
    Offset localPosition{};
    PointerDeviceKind kind = PointerDeviceKind::touch;
};
struct TapUpDetails {
    Offset globalPosition{};
    Offset localPosition{};
    PointerDeviceKind kind = PointerDeviceKind::touch;
};

// A press and release in about one place. Down is reported once the tap wins its arena or the pointer goes up,
// whichever comes first; a tap that loses after its down reports a cancel.
class TapGestureRecognizer final : public GestureRecognizer {
public:
    using GestureRecognizer::GestureRecognizer;

    int button = kPrimaryButton;
    std::function<void(const TapDownDetails&)> onTapDown;
    std::function<void(const TapUpDetails&)> onTapUp;
    std::function<void()> onTap;
    std::function<void()> onTapCancel;

    void acceptGesture(int pointer) override;
    void rejectGesture(int pointer) override;

protected:
    bool isPointerAllowed(const PointerEvent& down) const override;
    void onPointerAdded(const PointerEvent& down) override;
    void onPointerEvent(const PointerEvent& event) override;

private:
    void checkUp();
    void giveUp(int pointer);
    void reset();

    std::optional<PointerEvent> down_{};
    std::optional<PointerEvent> up_{};
    bool won_ = false;
    bool sentDown_ = false;
};

struct DragStartDetails {
    Offset globalPosition{};
    Offset localPosition{};
    Duration sourceTimeStamp{0};
};
struct DragUpdateDetails {
    Offset delta{};
    // The delta along the drag's axis; zero for a pan.
    double primaryDelta = 0;
    Offset globalPosition{};
    Offset localPosition{};
};
struct DragEndDetails {
    Offset velocity{}; // logical pixels per second
    double primaryVelocity = 0;
};

enum class DragStartBehavior { down, start };
enum class DragAxis { horizontal, vertical, free };

// Horizontal, vertical or free (pan) drags. It claims the pointer once it has moved past the slop along its axis.
class DragGestureRecognizer final : public GestureRecognizer {
public:
    DragGestureRecognizer(GestureArenaManager& arena, DragAxis axis)
        : GestureRecognizer(arena)
        , axis_(axis) {}

    DragStartBehavior dragStartBehavior = DragStartBehavior::start;
    std::function<void(const DragStartDetails&)> onStart;
    std::function<void(const DragUpdateDetails&)> onUpdate;
    std::function<void(const DragEndDetails&)> onEnd;
    std::function<void()> onCancel;

    void acceptGesture(int pointer) override;
    void rejectGesture(int pointer) override;

protected:
    bool isPointerAllowed(const PointerEvent& down) const override;
    void onPointerAdded(const PointerEvent& down) override;
    void onPointerEvent(const PointerEvent& event) override;

private:
    struct Sample {
        Duration time;
        Offset position;
    };
    Offset alongAxis(Offset d) const;
    double primary(Offset d) const;
    bool pastSlop() const;
    void update(const PointerEvent& event, Offset delta);
    DragEndDetails velocity() const;

    DragAxis axis_;
    enum class Phase { ready, possible, accepted } phase_ = Phase::ready;
    int pointer_ = 0;
    Offset initialPosition_{};
    Offset initialLocal_{};
    Offset pending_{};
    PointerEvent last_{};
    std::vector<Sample> samples_{};
};

} // namespace kit
