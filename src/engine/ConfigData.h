#pragma once
// Codecs between component JSON and composite property values. Readers take the JSON value as it stands in the
// node (null when absent); a value of the wrong JSON type raises ComponentTypeError, as does a number inside a map
// whose text form is not a number ("12px").
#include "base/Value.h"
#include "engine/ConfigValues.h"

#include <optional>

struct ConfigDataColor {
    static std::optional<cv::Color> fromJson(const base::Value& json);
    static base::Value toJson(const std::optional<cv::Color>& color);
};

struct ConfigDataEdge {
    static cv::EdgeInsets fromJson(const base::Value& json);
    static base::Value toJson(const std::optional<cv::EdgeInsets>& insets);
};

struct ConfigDataBorderRadius {
    static cv::BorderRadius fromJson(const base::Value& json);
    static base::Value toJson(const std::optional<cv::BorderRadius>& radius);
};

struct ConfigDataBorder {
    static cv::Border fromJson(const base::Value& json);
    static base::Value toJson(const std::optional<cv::Border>& border);
};

struct ConfigDataOffset {
    static cv::Offset fromJson(const base::Value& json);
    static base::Value toJson(const std::optional<cv::Offset>& offset);
};

struct ConfigDataDuration {
    static cv::Duration fromJson(const base::Value& json);
    static base::Value toJson(const std::optional<cv::Duration>& duration);
};

struct ConfigDataSystemUiOverlayStyle {
    static std::optional<cv::SystemUiOverlayStyle> fromJson(const base::Value& json);
    static base::Value toJson(const std::optional<cv::SystemUiOverlayStyle>& style);
};

struct ConfigDataDateTime {
    // ISO 8601 date or date-time, a space allowed between the two; anything else gives none.
    static std::optional<QDateTime> fromJson(const base::Value& json);
};

struct ConfigDataDynamic {
    // A deep copy made only of JSON data; raises base::JsonError for anything else.
    static base::Value toJson(const base::Value& value);
};
