#include "norm/Pinyin.h"

#include <QtCore/QStringList>

#include <unicode/translit.h>
#include <unicode/uscript.h>

#include <memory>

namespace {

icu::Transliterator* hanToLatin() {
    static const std::unique_ptr<icu::Transliterator> instance = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Transliterator> t(
            icu::Transliterator::createInstance("Han-Latin; Latin-ASCII; Lower", UTRANS_FORWARD, status));
        return U_SUCCESS(status) ? std::move(t) : nullptr;
    }();
    return instance.get();
}

QString transliterated(const QString& text) {
    icu::Transliterator* t = hanToLatin();
    if (!t) return text;
    icu::UnicodeString s(reinterpret_cast<const UChar*>(text.utf16()), int32_t(text.size()));
    t->transliterate(s);
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(s.getBuffer()), s.length());
}

bool isHan(char32_t c) {
    UErrorCode status = U_ZERO_ERROR;
    return uscript_getScript(static_cast<UChar32>(c), &status) == USCRIPT_HAN && U_SUCCESS(status);
}

// The syllables of a run of Han characters, one per character. The run is read as a whole, so that a character
// with several readings takes the one its neighbours call for (重庆 reads chong qing); a run whose reading does not
// split into one syllable per character is read character by character.
QStringList syllablesOf(const QList<uint>& run) {
    const QString text = QString::fromUcs4(reinterpret_cast<const char32_t*>(run.constData()), run.size());
    QStringList syllables = transliterated(text).split(u' ', Qt::SkipEmptyParts);
    if (syllables.size() == run.size()) return syllables;
    syllables.clear();
    for (uint code : run) {
        const char32_t c = code;
        const QString one = transliterated(QString::fromUcs4(&c, 1)).trimmed();
        syllables << (one.isEmpty() ? QString::fromUcs4(&c, 1) : one);
    }
    return syllables;
}

} // namespace

PinyinForms pinyinOf(const QString& text) {
    PinyinForms forms;
    const auto word = [&forms](const QString& w) {
        if (w.isEmpty()) return;
        if (!forms.full.isEmpty()) forms.full += u' ';
        forms.full += w;
    };
    const QList<uint> chars = text.toUcs4();
    for (qsizetype i = 0; i < chars.size();) {
        qsizetype end = i;
        const bool han = isHan(chars[i]);
        while (end < chars.size() && isHan(chars[end]) == han)
            ++end;
        const QList<uint> run = chars.mid(i, end - i);
        if (han) {
            for (const QString& syllable : syllablesOf(run)) {
                forms.initials += syllable.front();
                word(syllable);
            }
        } else {
            const QString plain = QString::fromUcs4(reinterpret_cast<const char32_t*>(run.constData()), run.size());
            forms.initials += plain;
            word(plain.trimmed());
        }
        i = end;
    }
    return forms;
}
