#pragma once
// The engine's own enumerations: settings that the UI toolkit has no word for. Component JSON names each value by
// its own identifier, spelling included ("nomal", "retailSeletor").

// The theme colour a coloured box takes; customColor is the box's own colour.
enum class EColorType {
    customColor,
    primaryColor,
    backgroundColor,
    cardColor,
    errorColor,
    dividerColor,
    disabledColor,
    bottomAppBarColor
};

// The entrance and exit animations of the animation wrapper.
enum class AnimationType {
    FadeIn,
    FadeInUp,
    FadeInDown,
    FadeInLeft,
    FadeInRight,
    FadeOut,
    FadeOutUp,
    FadeOutDown,
    FadeOutLeft,
    FadeOutRight,
    BounceInUp,
    BounceInDown,
    BounceInLeft,
    BounceInRight,
    ElasticIn,
    ElasticInUp,
    ElasticInDown,
    ElasticInLeft,
    ElasticInRight,
    SlideInUp,
    SlideInDown,
    SlideInLeft,
    SlideInRight,
    FlipInX,
    FlipInY,
    ZoomIn,
    ZoomOut,
    JelloIn
};

// The style of an item row's title: normal, subtitle or heading.
enum class EItemTitleShowType { nomal, subtitle, head };

// How an item row shows a list of values: one text, or a label each.
enum class EItemValuesShowType { text, label };

enum class EItemActionButtonType { prefixAction, suffixAction };

// What a permissions adapter asks the host about.
enum class TQBlocPermissionsType { menu, widget, api };

enum class TQGoodsStorageType { goodsSelector, skuSelector, retailSeletor };

enum class CodeType { qrCode, barCode };

enum class SingleDirectionAlign { start, center, end };

// What a date-time selection picks: a date, a time of day, or both.
enum class DateTimeType { date, time, dateTime };
