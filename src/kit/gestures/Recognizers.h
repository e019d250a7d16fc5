#pragma once

#include "base/Clock.h"
#include "kit/gestures/Arena.h"
#include "kit/rendering/Events.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace kit {

// Calls a user callback, if set, from a copy: the callback may rebuild the tree and so replace or destroy the one
// it runs from.
template <class... P, class... A> void callCopy(const std::function<void(P...)>& callback, A&&... args) {
    if (!callback) return;
    const auto call = callback;
    call(std::forward<A>(args)...);
}

// How far a touch may wander before it counts as a drag, in logical pixels.
inline constexpr double kTouchSlop = 18.0;
inline constexpr double kPanSlop = kTouchSlop * 2;
// How far the pointers of a pinch must spread or close before it counts as scaling.
inline constexpr double kScaleSlop = kTouchSlop;
// How far apart two taps may land and still make a double tap.
inline constexpr double kDoubleTapSlop = 100.0;
inline constexpr std::chrono::milliseconds kPressTimeout{100};
inline constexpr std::chrono::milliseconds kDoubleTapTimeout{300};
inline constexpr std::chrono::milliseconds kLongPressTimeout{500};

// Estimates a pointer's velocity from its recent positions.
class VelocityTracker {
public:
    void add(Duration time, Offset position);
    void clear() { samples_.clear(); }
    // Logical pixels per second over the last 100 ms of samples; zero with fewer than two.
    Offset velocity() const;

private:
    struct Sample {
        Duration time;
        Offset position;
    };
    std::vector<Sample> samples_{};
};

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
    // Expires when this recogniser is destroyed, which a callback that rebuilds its tree can do.
    std::weak_ptr<const void> liveness() const { return alive_; }

protected:
    virtual bool isPointerAllowed(const PointerEvent& down) const = 0;
    virtual void onPointerAdded(const PointerEvent& down) = 0;
    virtual void onPointerEvent(const PointerEvent& event) = 0;
    // Both return false when a callback reached through the arena destroyed this recogniser.
    bool resolve(GestureDisposition disposition);
    // Resolves one pointer's arena, also after the pointer went up.
    bool resolvePointer(int pointer, GestureDisposition disposition);
    // Calls a user callback from a copy (see callCopy). False when this recogniser was destroyed meanwhile: the
    // caller must not touch it then.
    template <class... P, class... A> bool invoke(const std::function<void(P...)>& callback, A&&... args) {
        if (!callback) return true;
        const std::weak_ptr<const void> alive = alive_;
        callCopy(callback, std::forward<A>(args)...);
        return !alive.expired();
    }
    // A timer for this recogniser's deadlines. It fires outside any event routing, so it keeps the arena alive while
    // its task runs: a callback the task reaches may destroy this recogniser together with the arena's owner.
    base::TimerHandle startTimer(std::chrono::milliseconds delay, std::function<void()> task);
    void stopTracking(int pointer);
    GestureArenaManager& arena() { return arena_; }
    // True when the device pressed one of `buttons` (touch and stylus press the primary one).
    static bool pressed(const PointerEvent& down, int buttons);

private:
    GestureArenaManager& arena_;
    std::set<int> pointers_{};
    std::shared_ptr<const bool> alive_ = std::make_shared<const bool>(true);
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

    // False when its callback destroyed this recogniser.
    bool sendDown();

    std::optional<PointerEvent> down_{};
    std::optional<PointerEvent> up_{};
    bool won_ = false;
    bool sentDown_ = false;
    base::ScopedTimer pressDeadline_{};
};

// Two taps in quick succession near each other. While it waits for the second tap it holds the first tap's arena,
// so that a single tap competing with it is only decided once the second tap can no longer come.
class DoubleTapGestureRecognizer final : public GestureRecognizer {
public:
    using GestureRecognizer::GestureRecognizer;
    ~DoubleTapGestureRecognizer() override;

    std::function<void(const TapDownDetails&)> onDoubleTapDown;
    std::function<void()> onDoubleTap;
    std::function<void()> onDoubleTapCancel;

    void acceptGesture(int) override {}
    void rejectGesture(int pointer) override;

protected:
    bool isPointerAllowed(const PointerEvent& down) const override;
    void onPointerAdded(const PointerEvent& down) override;
    void onPointerEvent(const PointerEvent& event) override;

private:
    void reset();

    std::optional<PointerEvent> current_{}; // the tap in progress
    std::optional<PointerEvent> first_{};   // the down of a completed first tap
    base::ScopedTimer timeout_{};
};

struct LongPressStartDetails {
    Offset globalPosition{};
    Offset localPosition{};
};
struct LongPressMoveUpdateDetails {
    Offset globalPosition{};
    Offset localPosition{};
    Offset offsetFromOrigin{};
    Offset localOffsetFromOrigin{};
};
struct LongPressEndDetails {
    Offset globalPosition{};
    Offset localPosition{};
    Offset velocity{};
};

// A press held in place for `duration`. It claims the pointer when the time is up, which cancels a competing tap.
class LongPressGestureRecognizer final : public GestureRecognizer {
public:
    using GestureRecognizer::GestureRecognizer;

    std::chrono::milliseconds duration = kLongPressTimeout;
    int button = kPrimaryButton;
    std::function<void(const LongPressStartDetails&)> onLongPressStart;
    std::function<void()> onLongPress;
    std::function<void(const LongPressMoveUpdateDetails&)> onLongPressMoveUpdate;
    std::function<void(const LongPressEndDetails&)> onLongPressEnd;
    std::function<void()> onLongPressUp;
    std::function<void()> onLongPressCancel;

    void acceptGesture(int) override {}
    void rejectGesture(int pointer) override;

protected:
    bool isPointerAllowed(const PointerEvent& down) const override;
    void onPointerAdded(const PointerEvent& down) override;
    void onPointerEvent(const PointerEvent& event) override;

private:
    void start();
    void reset();

    std::optional<PointerEvent> down_{};
    bool started_ = false;
    VelocityTracker velocity_{};
    base::ScopedTimer timer_{};
};

struct DragDownDetails {
    Offset globalPosition{};
    Offset localPosition{};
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
    // The pointer touched down and may start a drag.
    std::function<void(const DragDownDetails&)> onDown;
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
    Duration downTime_{0};
    VelocityTracker tracker_{};
};

struct ScaleStartDetails {
    Offset focalPoint{};
    Offset localFocalPoint{};
    int pointerCount = 0;
};
struct ScaleUpdateDetails {
    Offset focalPoint{};
    Offset localFocalPoint{};
    // Relative to the spread of the pointers when the current set of pointers began.
    double scale = 1;
    double horizontalScale = 1;
    double verticalScale = 1;
    // Radians, clockwise, of the line through the first two pointers; zero with one pointer.
    double rotation = 0;
    int pointerCount = 0;
    Offset focalPointDelta{};
};
struct ScaleEndDetails {
    Offset velocity{};
    int pointerCount = 0;
};

// Pinches and rotations of one or more pointers around their focal point (their average). With one pointer it
// reports moves as a pan would. Adding or lifting a pointer ends the current gesture and starts a new one, so that
// scale and rotation are always relative to the pointers now down.
class ScaleGestureRecognizer final : public GestureRecognizer {
public:
    using GestureRecognizer::GestureRecognizer;

    std::function<void(const ScaleStartDetails&)> onStart;
    std::function<void(const ScaleUpdateDetails&)> onUpdate;
    std::function<void(const ScaleEndDetails&)> onEnd;

    void acceptGesture(int pointer) override;
    void rejectGesture(int pointer) override;

protected:
    bool isPointerAllowed(const PointerEvent& down) const override;
    void onPointerAdded(const PointerEvent& down) override;
    void onPointerEvent(const PointerEvent& event) override;

private:
    struct Pointer {
        Offset global{};
        Offset local{};
        VelocityTracker velocity{};
    };
    struct Shape {
        Offset focal{};
        Offset localFocal{};
        double span = 0, hSpan = 0, vSpan = 0;
        std::optional<Offset> line{}; // from the first pointer to the second
    };
    Shape shape() const;
    // The pointers changed: a started gesture ends with `velocity` and the new set starts from here.
    void reconfigure(Offset velocity);
    bool start();
    void update();

    enum class Phase { ready, possible, accepted, started } phase_ = Phase::ready;
    std::map<int, Pointer> pointers_{};
    std::vector<int> order_{};
    Shape initial_{};
    Offset lastFocal_{};
};

struct ForcePressDetails {
    Offset globalPosition{};
    Offset localPosition{};
    double pressure = 0; // normalised to [0, 1] over the device's range
};

// A press that grows firm, on devices that report pressure. It starts past `startPressure` and peaks past
// `peakPressure`; a device without pressure never takes part.
class ForcePressGestureRecognizer final : public GestureRecognizer {
public:
    using GestureRecognizer::GestureRecognizer;

    double startPressure = 0.4;
    double peakPressure = 0.85;
    std::function<void(const ForcePressDetails&)> onStart;
    std::function<void(const ForcePressDetails&)> onPeak;
    std::function<void(const ForcePressDetails&)> onUpdate;
    std::function<void(const ForcePressDetails&)> onEnd;

    void acceptGesture(int pointer) override;
    void rejectGesture(int pointer) override;

protected:
    bool isPointerAllowed(const PointerEvent& down) const override;
    void onPointerAdded(const PointerEvent& down) override;
    void onPointerEvent(const PointerEvent& event) override;

private:
    static double normalised(const PointerEvent& e);
    ForcePressDetails details(const PointerEvent& e) const;
    void startIfWon();

    std::optional<PointerEvent> down_{};
    PointerEvent last_{};
    bool won_ = false;
    bool pressedHard_ = false;
    bool started_ = false;
    bool peaked_ = false;
};

} // namespace kit
