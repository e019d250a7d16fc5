#pragma once
// The engine's toasts. Text toasts go to a replaceable sink: the views install theirs, tests install a recorder,
// and the default sink shows nothing.
#include <QtCore/QString>

#include <chrono>
#include <cstdint>
#include <functional>

struct ToastRequest {
    QString text;
    // ARGB background; the text is always white.
    std::uint32_t backgroundColor = 0x8A000000;
    std::chrono::milliseconds duration{2000};
};

class VarnToast {
public:
    static constexpr std::uint32_t kRed = 0xFFF44336;
    static constexpr std::uint32_t kOrange = 0xFFFF9800;
    static constexpr std::uint32_t kDefault = 0x8A000000;

    using Sink = std::function<void(const ToastRequest&)>;

    // An empty text shows nothing.
    static void showText(const QString& text, std::uint32_t backgroundColor = kDefault,
                         std::chrono::milliseconds duration = std::chrono::milliseconds(2000));
    // The structural refusals of the engine: red, two seconds.
    static void showError(const QString& text) { showText(text, kRed); }
    // Kind "e" red, "w" orange, anything else the default.
    static std::uint32_t colorOfKind(const QString& kind);

    // Installs a sink and returns the previous one.
    static Sink setSink(Sink sink);
};
