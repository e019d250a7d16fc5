#include "kit/text/TextStyle.h"

#include "kit/text/FontLibrary.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QThread>

namespace kit {

namespace {

template <class T> void take(T& into, const T& from) {
    if (from) into = from;
}

} // namespace

TextStyle TextStyle::merge(const std::optional<TextStyle>& other) const {
    if (!other) return *this;
    if (!other->inherit) return *other;
    TextStyle s = *this;
    take(s.color, other->color);
    take(s.backgroundColor, other->backgroundColor);
    take(s.fontSize, other->fontSize);
    take(s.fontWeight, other->fontWeight);
    take(s.fontStyle, other->fontStyle);
    take(s.letterSpacing, other->letterSpacing);
    take(s.wordSpacing, other->wordSpacing);
    take(s.textBaseline, other->textBaseline);
    take(s.height, other->height);
    take(s.fontFamily, other->fontFamily);
    take(s.fontFamilyFallback, other->fontFamilyFallback);
    take(s.decoration, other->decoration);
    take(s.decorationColor, other->decorationColor);
    take(s.decorationStyle, other->decorationStyle);
    take(s.decorationThickness, other->decorationThickness);
    take(s.shadows, other->shadows);
    // A colour and a paint of one kind exclude each other: the one set nearer the text wins.
    if (other->color) s.foreground.reset();
    if (other->backgroundColor) s.background.reset();
    if (other->foreground) s.color.reset();
    if (other->background) s.backgroundColor.reset();
    take(s.foreground, other->foreground);
    take(s.background, other->background);
    take(s.fontFeatures, other->fontFeatures);
    return s;
}

QFont TextStyle::toQFont(double textScaleFactor) const {
    // The texts of a page mostly share one style: the last font made on the main thread serves again while the
    // font library has not changed. Kept past the end of the application, whose font caches a font must not outlive.
    struct Last {
        std::optional<TextStyle> style{};
        double scale = 0;
        std::uint64_t generation = 0;
        QFont font{};
    };
    static Last* last = nullptr;
    const QCoreApplication* app = QCoreApplication::instance();
    const bool mainThread = app && QThread::currentThread() == app->thread();
    const std::uint64_t generation = FontLibrary::instance().generation();
    if (mainThread && last && last->scale == textScaleFactor && last->generation == generation && *last->style == *this)
        return last->font;
    QFont f = makeQFont(textScaleFactor);
    if (mainThread) {
        if (!last) last = new Last;
        *last = {*this, textScaleFactor, generation, f};
    }
    return f;
}

QFont TextStyle::makeQFont(double textScaleFactor) const {
    QStringList wanted;
    if (fontFamily) wanted << *fontFamily;
    if (fontFamilyFallback) wanted << *fontFamilyFallback;
    QFont f;
    const int weight = fontWeight.value_or(FontWeight::normal()).value;
    f.setFamilies(FontLibrary::instance().resolve(wanted, weight));
    // Laid out on a 72 dpi device, so points are logical pixels (QFont's pixel size takes only integers).
    f.setPointSizeF(std::max(0.01, effectiveFontSize() * textScaleFactor));
    f.setWeight(QFont::Weight(weight));
    f.setItalic(fontStyle.value_or(FontStyle::normal) == FontStyle::italic);
    if (letterSpacing) f.setLetterSpacing(QFont::AbsoluteSpacing, *letterSpacing * textScaleFactor);
    if (wordSpacing) f.setWordSpacing(*wordSpacing * textScaleFactor);
    if (fontFeatures)
        for (const FontFeature& feature : *fontFeatures)
            if (feature.feature == u"smcp") f.setCapitalization(feature.value ? QFont::SmallCaps : QFont::MixedCase);
    f.setKerning(true);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setStyleStrategy(QFont::PreferOutline);
    return f;
}

} // namespace kit
