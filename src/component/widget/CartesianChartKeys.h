/*
 * Builds the key table that the bar and line chart descriptors have in common, so that a key added
 * here reaches both. The fields live in CartesianChartValues, which the descriptor D has to
 * inherit; fieldOf turns each pointer to a field of that struct into a pointer to a field of D.
 * The bar flag picks the keys that only one kind of chart carries, and the table is filled in
 * stages to keep those keys at their places in the list.
 */
#pragma once
// The key table of the bar and of the line chart descriptor: one list, with the keys only one of them has.
#include "component/middleWidget/BarChartsM.h"
#include "component/widget/ChartsFamily.h"

// The flag is a plain argument, not derived from D, so the caller must pass the one that suits its
// descriptor. Calls such as .template prop need the extra word because KeyTable<D> depends on D,
// and without it the compiler would read the angle bracket as a less-than sign.
template <class D> KeyTable<D> cartesianChartKeys(bool bar) {
    using V = CartesianChartValues;
    using namespace charts;
    // Generic, so one lambda serves fields of every type: the field type is deduced from the
    // pointer and only D has to be spelled out.
    const auto f = [](auto member) { return fieldOf<D>(member); };
    KeyTable<D> t = KeyTable<D>()
                        .alias()
                        .template prop<SharedDocumentCodec>(QStringLiteral("listData"), f(&V::listData))
                        .template prop<CastDouble>(QStringLiteral("height"), f(&V::height))
                        .template prop<CastDouble>(QStringLiteral("width"), f(&V::width))
                        .prop(QStringLiteral("isNumberType"), f(&V::isNumberType))
                        .template prop<CastDouble>(QStringLiteral("columnWidth"), f(&V::columnWidth));
    // The result of the chain is dropped, so this counts on prop adding to t itself. The std::move
    // is only a cast that lets the call bind, and t stays in use afterwards.
    if (bar) std::move(t).template prop<CastDouble>(QStringLiteral("columnSpacing"), f(&V::columnSpacing));
    std::move(t)
        .prop(QStringLiteral("labelFormatY"), f(&V::labelFormatY))
        .prop(QStringLiteral("tooltipBehaviorBool"), f(&V::tooltipBehaviorBool))
        .prop(QStringLiteral("legendBool"), f(&V::legendBool))
        .template prop<ValueOnlyEnum<LegendPosition>>(QStringLiteral("legendPosition"), f(&V::legendPosition))
        .template prop<ValueOnlyEnum<LegendItemOverflowMode>>(QStringLiteral("legendItemOverflowMode"),
                                                              f(&V::legendItemOverflowMode))
        .prop(QStringLiteral("trackballBehaviorBool"), f(&V::trackballBehaviorBool))
        .template prop<ValueOnlyEnum<TrackballLineType>>(QStringLiteral("trackballLineType"), f(&V::trackballLineType))
        .template prop<ValueOnlyEnum<ActivationMode>>(QStringLiteral("activationMode"), f(&V::activationMode))
        .template prop<ValueOnlyEnum<TrackballDisplayMode>>(QStringLiteral("trackballDisplayMode"),
                                                            f(&V::trackballDisplayMode))
        .prop(QStringLiteral("interactiveTooltipBool"), f(&V::interactiveTooltipBool))
        .prop(QStringLiteral("shouldAlwaysShowBool"), f(&V::shouldAlwaysShowBool))
        .template prop<ValueOnlyEnum<EdgeLabelPlacement>>(QStringLiteral("edgeLabelPlacementX"),
                                                          f(&V::edgeLabelPlacementX))
        .template prop<ValueOnlyEnum<EdgeLabelPlacement>>(QStringLiteral("edgeLabelPlacementY"),
                                                          f(&V::edgeLabelPlacementY))
        .template prop<ValueOnlyEnum<AxisLabelIntersectAction>>(QStringLiteral("axisLabelIntersectActionX"),
                                                                f(&V::axisLabelIntersectActionX))
        .template prop<ValueOnlyEnum<ZoomMode>>(QStringLiteral("zoomMode"), f(&V::zoomMode))
        .prop(QStringLiteral("enableMouseWheelZooming"), f(&V::enableMouseWheelZooming))
        .prop(QStringLiteral("dataLabelSettingsBool"), f(&V::dataLabelSettingsBool))
        .prop(QStringLiteral("useSeriesColorBool"), f(&V::useSeriesColorBool))
        .template prop<ValueOnlyEnum<ChartDataLabelAlignment>>(QStringLiteral("chartDataLabelAlignment"),
                                                               f(&V::chartDataLabelAlignment))
        .prop(QStringLiteral("placeLabelsNearAxisLineXBool"), f(&V::placeLabelsNearAxisLineXBool))
        .template prop<CastDouble>(QStringLiteral("crossesAtX"), f(&V::crossesAtX));
    // A bar chart gets selectionSettingsBool and unselectedOpacity here, a line chart
    // placeLabelsNearAxisLineYBool and crossesAtY; the X counterparts of the latter two are
    // registered above for both.
    if (bar)
        std::move(t)
            .prop(QStringLiteral("selectionSettingsBool"), f(&V::selectionSettingsBool))
            .template prop<CastDouble>(QStringLiteral("unselectedOpacity"), f(&V::unselectedOpacity));
    else
        std::move(t)
            .prop(QStringLiteral("placeLabelsNearAxisLineYBool"), f(&V::placeLabelsNearAxisLineYBool))
            .template prop<CastDouble>(QStringLiteral("crossesAtY"), f(&V::crossesAtY));
    std::move(t)
        .prop(QStringLiteral("isInversedX"), f(&V::isInversedX))
        .prop(QStringLiteral("isInversedY"), f(&V::isInversedY));
    return t;
}

// The bar and line sample documents: one series of four days; `max` keeps the number kind each one has.
base::Value cartesianSampleDocument(base::Value max);
