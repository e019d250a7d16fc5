#pragma once

#include "kit/painting/Geometry.h"

#include <QtCore/QString>

#include <chrono>

namespace kit {

using Duration = std::chrono::microseconds;

enum class PointerDeviceKind { touch, mouse, stylus, trackpad };
enum class PointerEventType { down, move, up, cancel, hover, scroll, added, removed };

inline constexpr int kPrimaryButton = 0x01;
inline constexpr int kSecondaryButton = 0x02;
inline constexpr int kMiddleButton = 0x04;
inline constexpr int kTertiaryButton = kMiddleButton;

// One pointer event in logical pixels; `position` is global, `localPosition` is filled in per hit-test entry.
struct PointerEvent {
    PointerEventType type = PointerEventType::down;
    int pointer = 0;
    PointerDeviceKind kind = PointerDeviceKind::touch;
    Offset position{};
    Offset localPosition{};
    Offset delta{};
    Offset scrollDelta{};
    int buttons = 0;
    // A device that cannot sense pressure reports 1 within [1, 1]; one that can, its range (Qt's is [0, 1]).
    double pressure = 1;
    double pressureMin = 1;
    double pressureMax = 1;
    Duration timeStamp{0};

    bool isDown() const { return type == PointerEventType::down; }
    bool isUp() const { return type == PointerEventType::up; }
};

enum class KeyEventType { down, repeat, up };

// A key event; `key` is a Qt::Key value, `text` what it types.
struct KeyEvent {
    KeyEventType type = KeyEventType::down;
    int key = 0;
    int modifiers = 0; // Qt::KeyboardModifiers bits
    QString text{};
    Duration timeStamp{0};
};

} // namespace kit
