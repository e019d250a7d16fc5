#pragma once
// Codecs between component JSON and composite property values. Readers take the JSON value as it stands in the
// node (null when absent); a value of the wrong JSON type raises ComponentTypeError, as does a number inside a map
// whose text form is not a number ("12px").
#include "base/Value.h"
#include "kit/painting/Decoration.h"
#include "kit/rendering/Events.h"
#include "kit/widgets/SystemUiOverlayStyle.h"

#include <QtCore/QDateTime>

#include <optional>

struct ConfigDataColor {
    static std::optional<kit::Color> fromJson(const base::Value& json);
    static base::Value toJson(const std::optional<kit::Color>& color);
};

struct ConfigDataEdge {
    static kit::EdgeInsets fromJson(const base::Value& json);
    static base::Value toJson(const std::optional<kit::EdgeInsets>& insets);
};

struct ConfigDataBorderRadius {
    static kit::BorderRadius fromJson(const base::Value& json);
    static base::Value toJson(const std::optional<kit::BorderRadius>& radius);
};

struct ConfigDataBorder {
    static kit::Border fromJson(const base::Value& json);
    static base::Value toJson(const std::optional<kit::Border>& border);
};

struct ConfigDataOffset {
    static kit::Offset fromJson(const base::Value& json);
    static base::Value toJson(const std::optional<kit::Offset>& offset);
};

struct ConfigDataDuration {
    static kit::Duration fromJson(const base::Value& json);
    static base::Value toJson(const std::optional<kit::Duration>& duration);
};

struct ConfigDataSystemUiOverlayStyle {
    static std::optional<kit::SystemUiOverlayStyle> fromJson(const base::Value& json);
    static base::Value toJson(const std::optional<kit::SystemUiOverlayStyle>& style);
};

struct ConfigDataDateTime {
    // ISO 8601 date or date-time, a space allowed between the two; anything else gives none.
    static std::optional<QDateTime> fromJson(const base::Value& json);
};

struct ConfigDataDynamic {
    // A deep copy made only of JSON data; raises base::JsonError for anything else.
    static base::Value toJson(const base::Value& value);
};
