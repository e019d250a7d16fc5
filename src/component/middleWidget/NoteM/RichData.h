#pragma once
// The styled spans of a rich-text block: one run of text with one style each, their JSON form inside the block's
// "data" list, and their text styles.
#include "base/Value.h"
#include "kit/text/TextStyle.h"

#include <cstdint>
#include <optional>
#include <vector>

class RichDataBase {
public:
    std::optional<QString> data;
    QString type = QStringLiteral("text");
};

// A field that is unset (null) differs from its default when written and reads back as the default.
class RichDataText : public RichDataBase {
public:
    static constexpr std::uint32_t kDefaultColor = 0xFF000000;
    static constexpr std::uint32_t kDefaultBgColor = 0;
    static const QString& defaultFamily();

    std::optional<std::uint32_t> color;
    std::optional<std::uint32_t> bgColor;
    std::optional<bool> bold;
    std::optional<bool> italic;
    std::optional<bool> underLine;
    std::optional<bool> throughLine;
    std::optional<bool> overLine;
    std::optional<double> size;
    std::optional<QString> family;

    // Raises ComponentTypeError for a value of the wrong JSON type.
    static RichDataText fromJson(const base::Value& json);
    base::Value toJson() const;
    kit::TextStyle getTextStyle() const;
    static RichDataText fromTextStyle(const kit::TextStyle& style, const QString& text);
    // Appends the next span's text when the styles are equal; the caller takes the next span out.
    bool tryMerge(const RichDataText& next);
    bool sameStyle(const RichDataText& other) const;
    const QString& text() const;
    int length() const { return static_cast<int>(text().size()); }
};

class RichDataParse {
public:
    std::vector<RichDataText> data;

    // Raises ComponentTypeError for a value that is not a list of span maps.
    static RichDataParse fromJson(const base::Value& list);
    base::Value toJson() const;
    QString plainText() const;
};

class RichData {
public:
    RichDataParse parseData;
};
