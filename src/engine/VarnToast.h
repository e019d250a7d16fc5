#pragma once
// The engine's toasts: text toasts in the toast service's one stack (with every other toast of the window), loading
// overlays and attached views over the program's toast service. Tests can install a sink that records text toasts
// instead of showing them.
#include "engine/KitFwd.h"

#include <QtCore/QString>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace kit {
struct Offset;
struct Size;
enum class PreferDirection;
} // namespace kit

struct ToastRequest {
    QString text;
    // ARGB background; the text is always white.
    std::uint32_t backgroundColor = 0x8A000000;
    std::chrono::milliseconds duration{2000};
};

// The handle of one loading overlay (the inert one has an empty key and closes nothing).
class ToastWaitData {
public:
    QString key;
    QString text;
    std::function<void()> close = [] {};

    std::optional<double> value() const { return value_; }
    // Stores the progress and redraws the overlay once it is built.
    void setValue(std::optional<double> value);

private:
    friend class VarnToast;
    std::optional<double> value_{};
    std::shared_ptr<std::function<void()>> refresh_ = std::make_shared<std::function<void()>>();
};
using ToastWaitRef = std::shared_ptr<ToastWaitData>;

class VarnToast {
public:
    static constexpr std::uint32_t kRed = 0xFFF44336;
    static constexpr std::uint32_t kOrange = 0xFFFF9800;
    static constexpr std::uint32_t kDefault = 0x8A000000;
    static constexpr std::chrono::milliseconds kTextDuration{3000};
    static constexpr std::chrono::milliseconds kErrorDuration{2000};

    using CloseFunc = std::function<void()>;
    using Sink = std::function<void(const ToastRequest&)>;
    using AttachedBuilder = std::function<kit::WidgetRef(const CloseFunc& close)>;

    // A stacked toast for three seconds; an empty text shows nothing. The result closes it early.
    static CloseFunc showText(const QString& text, std::uint32_t backgroundColor = kDefault);
    // The structural refusals of the engine: the toast service's own text toast, red, two seconds.
    static void showError(const QString& text);
    // A text toast as asked: to the sink when one is installed, else on screen.
    static CloseFunc show(const ToastRequest& request);
    // On screen whatever sink is installed (a sink that reports a toast may still show it).
    static CloseFunc showOnScreen(const ToastRequest& request);
    // Kind "e" red, "w" orange, anything else the default.
    static std::uint32_t colorOfKind(const QString& kind);

    // A blocking overlay with a progress circle and `text`; the inert handle while loading indicators are off.
    static ToastWaitRef loadingShow(const QString& text = QStringLiteral("请稍候"));
    static std::optional<double> loadingUpdate(const ToastWaitRef& data, std::optional<double> value);
    static void loadingClose(const ToastWaitRef& data);

    // Shows what `builder` makes above the window point `offset` until the result is called.
    static CloseFunc showAttachedWidget(AttachedBuilder builder, kit::Offset offset);
    // How a view attached at a point stands: its entries' group, where it goes from the point, whether a click
    // anywhere closes it and whether it stays when another page comes.
    struct AttachedAt {
        QString groupKey;
        kit::PreferDirection preferDirection;
        bool closeOnClick = false;
        bool keptAcrossPages = true;
    };
    // Shows what `builder` makes at the window point `offset`, without animation, passing clicks through to what
    // lies below, clear of the on-screen keyboard and closing once the keyboard opens.
    static CloseFunc showAttachedAt(AttachedBuilder builder, kit::Offset offset, const AttachedAt& how);

    // The size of `text` in the toast's style laid out at most `maxWidth` wide.
    static kit::Size paintWidthWithTextStyle(const QString& text, double maxWidth);
    // Wraps `child` so that `close` runs once the on-screen keyboard opens.
    static kit::WidgetRef closeWhenKeyboardOpens(CloseFunc close, kit::WidgetRef child);

    // Text toasts and loading overlays now shown.
    static int textToastCount();
    static int loadingCount();

    // Installs a sink for text toasts and returns the previous one; an empty sink shows them.
    static Sink setSink(Sink sink);
};
