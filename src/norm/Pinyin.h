#pragma once
// Pinyin of Chinese text from ICU's Han-Latin transliterator, without tone marks.
#include <QtCore/QString>

struct PinyinForms {
    // The first letter of each character's syllable; other characters as they are.
    QString initials{};
    // Each character's syllable and each run of other characters, separated by single spaces.
    QString full{};
};

PinyinForms pinyinOf(const QString& text);
