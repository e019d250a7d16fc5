#pragma once
#include "component/enum/CrossAxisAlignment.h"
#include "component/enum/MainAxisAlignment.h"
#include "component/enum/MainAxisSize.h"
#include "component/enum/TextBaseline.h"
#include "component/enum/TextDirection.h"
#include "component/enum/VerticalDirection.h"
#include "kit/widgets/Basic.h"

template <typename Self> KeyTable<Self> FlexT<Self>::flexKeys(KeyTable<Self>&& table) {
    return std::move(table)
        .prop(QStringLiteral("mainAxisAlignment"), field(&FlexT::mainAxisAlignment))
        .prop(QStringLiteral("mainAxisSize"), field(&FlexT::mainAxisSize))
        .prop(QStringLiteral("crossAxisAlignment"), field(&FlexT::crossAxisAlignment))
        .prop(QStringLiteral("textDirection"), field(&FlexT::textDirection))
        .prop(QStringLiteral("verticalDirection"), field(&FlexT::verticalDirection))
        .prop(QStringLiteral("textBaseline"), field(&FlexT::textBaseline))
        .listSlot(QStringLiteral("children"), field(&FlexT::children), key_flag::standard | key_flag::emptyAsNull);
}

// A setting that a document leaves out is the setting of a new row or column, so such a document still shows.
template <typename Self> kit::WidgetRef FlexT<Self>::buildFlex(kit::Axis axis) {
    return kit::make<kit::Flex>({.direction = axis,
                                 .mainAxisAlignment = mainAxisAlignment.value_or(kit::MainAxisAlignment::start),
                                 .mainAxisSize = mainAxisSize.value_or(kit::MainAxisSize::max),
                                 .crossAxisAlignment = crossAxisAlignment.value_or(kit::CrossAxisAlignment::center),
                                 .textDirection = textDirection,
                                 .verticalDirection = verticalDirection.value_or(kit::VerticalDirection::down),
                                 .textBaseline = textBaseline.value_or(kit::TextBaseline::alphabetic),
                                 .children = layout_family::childViews(children, this)});
}
