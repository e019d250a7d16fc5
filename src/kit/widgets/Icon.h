#pragma once

#include "kit/text/TextStyle.h"
#include "kit/widgets/Framework.h"

namespace kit {

// A glyph of an icon font: later code maps icon names to these.
struct IconData {
    char32_t codePoint = 0;
    QString fontFamily{};
    std::optional<FontWeight> fontWeight{}; // picks the face where one family has several (Font Awesome)
    bool matchTextDirection = false;        // mirrored in right-to-left text

    static IconData material(char32_t cp) { return {cp, QStringLiteral("MaterialIcons"), {}, false}; }
    // The outlined and rounded styles take the code points of the filled one.
    static IconData materialOutlined(char32_t cp) { return {cp, QStringLiteral("MaterialIconsOutlined"), {}, false}; }
    static IconData materialRounded(char32_t cp) { return {cp, QStringLiteral("MaterialIconsRound"), {}, false}; }
    static IconData fontAwesomeSolid(char32_t cp) {
        return {cp, QStringLiteral("FontAwesomeSolid"), FontWeight::w900(), false};
    }
    static IconData fontAwesomeRegular(char32_t cp) {
        return {cp, QStringLiteral("FontAwesomeRegular"), FontWeight::w400(), false};
    }
    static IconData fontAwesomeBrands(char32_t cp) { return {cp, QStringLiteral("FontAwesomeBrands"), {}, false}; }
    bool operator==(const IconData&) const = default;
};

struct IconThemeData {
    std::optional<double> size{};
    std::optional<Color> color{};
    std::optional<double> opacity{};
    // This theme with the set fields of `other` on top.
    IconThemeData merge(const IconThemeData& other) const;
    bool operator==(const IconThemeData&) const = default;
};

struct IconThemeProps {
    KeyRef key{};
    IconThemeData data{};
    WidgetRef child{};
};
class IconTheme : public PropsWidget<InheritedWidget, IconThemeProps> {
public:
    using PropsWidget::PropsWidget;
    bool updateShouldNotify(const InheritedWidget& old) const override;
    // The nearest theme over the defaults (24 px, black, opaque).
    static IconThemeData of(BuildContext& context);
};

// An icon glyph in a square of its size.
struct IconProps {
    KeyRef key{};
    std::optional<IconData> icon{};
    std::optional<double> size{};
    std::optional<Color> color{};
    // What a screen reader says for the icon; the glyph itself is never read out.
    std::optional<QString> semanticLabel{};
    std::optional<TextDirection> textDirection{};
};
class Icon : public PropsWidget<StatelessWidget, IconProps> {
public:
    using PropsWidget::PropsWidget;
    WidgetRef build(BuildContext& context) const override;
};

// An icon whose box is its glyph's own width by the height of its line, not the square of an Icon (an icon without
// a glyph keeps the square of its size).
class GlyphIcon : public PropsWidget<StatelessWidget, IconProps> {
public:
    using PropsWidget::PropsWidget;
    WidgetRef build(BuildContext& context) const override;
};

} // namespace kit
