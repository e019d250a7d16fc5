#pragma once

#include "kit/painting/Canvas.h"
#include "kit/painting/Geometry.h"
#include "kit/rendering/RenderObject.h"

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QFont>

#include <memory>
#include <optional>
#include <vector>

namespace kit {

// Weights 100..900; `index()` is 0..8.
struct FontWeight {
    int value = 400;
    static constexpr FontWeight w100() { return {100}; }
    static constexpr FontWeight w200() { return {200}; }
    static constexpr FontWeight w300() { return {300}; }
    static constexpr FontWeight w400() { return {400}; }
    static constexpr FontWeight w500() { return {500}; }
    static constexpr FontWeight w600() { return {600}; }
    static constexpr FontWeight w700() { return {700}; }
    static constexpr FontWeight w800() { return {800}; }
    static constexpr FontWeight w900() { return {900}; }
    static constexpr FontWeight normal() { return {400}; }
    static constexpr FontWeight bold() { return {700}; }
    constexpr int index() const { return std::clamp(value / 100 - 1, 0, 8); }
    constexpr bool operator==(const FontWeight&) const = default;
};

enum class FontStyle { normal, italic };

// Decoration lines combine: underline | lineThrough.
struct TextDecoration {
    int mask = 0;
    static constexpr TextDecoration none() { return {0}; }
    static constexpr TextDecoration underline() { return {1}; }
    static constexpr TextDecoration overline() { return {2}; }
    static constexpr TextDecoration lineThrough() { return {4}; }
    static constexpr TextDecoration combine(std::initializer_list<TextDecoration> parts) {
        int m = 0;
        for (auto p : parts)
            m |= p.mask;
        return {m};
    }
    constexpr bool contains(TextDecoration other) const { return (mask & other.mask) == other.mask; }
    constexpr bool operator==(const TextDecoration&) const = default;
};

enum class TextDecorationStyle { solid, double_, dotted, dashed, wavy };

struct Shadow {
    Color color = Color(0xFF000000);
    Offset offset{};
    double blurRadius = 0;
    bool operator==(const Shadow&) const = default;
};

enum class TextAlign { left, right, center, justify, start, end };
enum class TextOverflow { clip, fade, ellipsis, visible };
enum class TextWidthBasis { parent, longestLine };

// A paint that a style may carry, shared between the copies of the style: a style is copied at each step from a
// text's widget to its painter, a paint is large, and most styles carry none. Reads like an optional paint.
class StylePaint {
public:
    StylePaint() = default;
    StylePaint(std::nullopt_t) {}
    StylePaint(const Paint& paint)
        : paint_(std::make_shared<const Paint>(paint)) {}
    explicit operator bool() const { return paint_ != nullptr; }
    bool has_value() const { return paint_ != nullptr; }
    const Paint& operator*() const { return *paint_; }
    const Paint* operator->() const { return paint_.get(); }
    void reset() { paint_.reset(); }
    bool operator==(const StylePaint& o) const {
        return paint_ == o.paint_ || (paint_ && o.paint_ && *paint_ == *o.paint_);
    }

private:
    std::shared_ptr<const Paint> paint_{};
};

// Every field is optional so that styles merge: the set fields of the outer style win in `merge`.
// An OpenType feature by its four-letter tag ("smcp", "tnum") and value (0 off, 1 on).
struct FontFeature {
    QString feature{};
    int value = 1;
    bool operator==(const FontFeature&) const = default;
};

struct TextStyle {
    bool inherit = true;
    std::optional<Color> color{};
    std::optional<Color> backgroundColor{};
    std::optional<double> fontSize{};
    std::optional<FontWeight> fontWeight{};
    std::optional<FontStyle> fontStyle{};
    std::optional<double> letterSpacing{};
    std::optional<double> wordSpacing{};
    std::optional<TextBaseline> textBaseline{};
    std::optional<double> height{}; // line height as a multiple of the font size
    std::optional<QString> fontFamily{};
    std::optional<QStringList> fontFamilyFallback{};
    std::optional<TextDecoration> decoration{};
    std::optional<Color> decorationColor{};
    std::optional<TextDecorationStyle> decorationStyle{};
    std::optional<double> decorationThickness{};
    std::optional<std::vector<Shadow>> shadows{};
    // Paints for the glyphs (its colour wins over `color`) and behind them (blended by its mode, so a darken
    // background tints what lies under the text); each excludes the plain colour field of its kind.
    StylePaint foreground{};
    StylePaint background{};
    // Qt here honours small capitals ("smcp") only; other features are kept and ignored.
    std::optional<std::vector<FontFeature>> fontFeatures{};

    // This style with the set fields of `other` on top; a non-inheriting `other` replaces it.
    TextStyle merge(const std::optional<TextStyle>& other) const;
    bool operator==(const TextStyle&) const = default;

    static constexpr double kDefaultFontSize = 14;
    double effectiveFontSize() const { return fontSize.value_or(kDefaultFontSize); }
    Color effectiveColor() const { return foreground ? foreground->color : color.value_or(Color(0xFF000000)); }
    // The Qt font for this style at the given text scale; families resolve through the font library.
    QFont toQFont(double textScaleFactor = 1) const;

private:
    QFont makeQFont(double textScaleFactor) const;
};

} // namespace kit
