/*
 * Fits a size into a range of widths and heights while trying to keep its proportions, and formats
 * such a range as text.
 */
#include "kit/rendering/BoxConstraints.h"

namespace kit {

Size BoxConstraints::constrainSizeAndAttemptToPreserveAspectRatio(Size s) const {
    if (isTight()) return smallest();
    double w = s.width, h = s.height;
    // Without two positive sides there is no usable ratio, so each side is clamped by itself.
    if (w <= 0 || h <= 0) return constrain(s);
    const double ratio = w / h;
    if (w > maxWidth) {
        w = maxWidth;
        h = w / ratio;
    }
    if (h > maxHeight) {
        h = maxHeight;
        w = h * ratio;
    }
    if (w < minWidth) {
        w = minWidth;
        h = w / ratio;
    }
    if (h < minHeight) {
        h = minHeight;
        w = h * ratio;
    }
    // The minimum steps can exceed a maximum again: 200x100 under w<=100, 80<=h<=100 becomes
    // 100x50, then 160x80, and ends as 100x80.
    return constrain({w, h});
}

QString BoxConstraints::toString() const {
    auto num = [](double v) { return v >= kInfinity ? QStringLiteral("Infinity") : QString::number(v); };
    if (isTight()) return QStringLiteral("BoxConstraints(w=%1, h=%2)").arg(num(minWidth), num(minHeight));
    return QStringLiteral("BoxConstraints(%1<=w<=%2, %3<=h<=%4)")
        .arg(num(minWidth), num(maxWidth), num(minHeight), num(maxHeight));
}

} // namespace kit
