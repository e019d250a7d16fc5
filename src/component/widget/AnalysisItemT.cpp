/*
 * Offers documents a display of one business figure and its secondary indicators. The figure's
 * texts and values all sit in `listData`, while the other properties control only the layout, the
 * font size and the colours. `build` fills in unset settings and passes everything to the middle
 * widget; nothing is reported back, so there is no callback or event.
 */
#include "component/widget/AnalysisItemT.h"

#include "base/Json.h"
#include "component/enum/SingleDirectionAlign.h"
#include "component/middleWidget/AnalysisItemM.h"
#include "component/widget/TextT.h"

using namespace Qt::Literals::StringLiterals;

// The sample shows the shape of the data: a name and a remark, then an `image` object with the
// main title and value and a `kpi` list of further title and value pairs. The values are texts,
// such as "30328.46". The raw literals join into one text before parsing, so the brackets have to
// balance across all the pieces.
AnalysisItemT::AnalysisItemT()
    : Descriptor(u"数据指标"_s, u"AnalysisItemT"_s, QString())
    , listData(base::jsonDecode(uR"({"name":"昨日营业额","remark":"昨日营业额",)"
                                uR"("image":{"title":"营业金额","value":"30328.46",)"
                                uR"("kpi":[{"title":"日环比","value":"-20.17%"}]}})"_s)) {}

KeyTable<AnalysisItemT> AnalysisItemT::describe() {
    using S = AnalysisItemT;
    return KeyTable<S>()
        .alias()
        .prop<SharedDataCodec>(u"listData"_s, &S::listData)
        .prop(u"isMinWidth"_s, &S::isMinWidth)
        .prop(u"valueAtTop"_s, &S::valueAtTop)
        .prop(u"forcedHideTips"_s, &S::forcedHideTips)
        .prop(u"singleDirectionAlign"_s, &S::singleDirectionAlign)
        .prop(u"titleFontSize"_s, &S::titleFontSize)
        .prop(u"titleColor"_s, &S::titleColor)
        .prop(u"dataColor"_s, &S::dataColor)
        .prop(u"keyColor"_s, &S::keyColor)
        .prop(u"backgroundColor"_s, &S::backgroundColor)
        .prop(u"borderLineColor"_s, &S::borderLineColor);
}

// Copies by way of JSON through the shared helper, in place of the base class's `clone`.
ComponentRef AnalysisItemT::clone(Component* parent, const QString& key, int index, CloneMap& cloneMap) {
    return layout_family::cloneThroughJson(*this, parent, key, index, cloneMap);
}

kit::WidgetRef AnalysisItemT::build() {
    // The fallback colours repeat the field defaults in the class, so a change to one has to be
    // made in both places, or a document with an unset colour will look different from a new
    // component. `titleFontSize` has no fallback and may reach the view empty.
    return kit::make<AnalysisItemM>({.listData = listData,
                                     .isMinWidth = isMinWidth.value_or(false),
                                     .valueAtTop = valueAtTop.value_or(false),
                                     .forcedHideTips = forcedHideTips.value_or(false),
                                     .titleFontSize = titleFontSize,
                                     .align = singleDirectionAlign.value_or(SingleDirectionAlign::start),
                                     .titleColor = titleColor.value_or(kit::Color(0xFF000000)),
                                     .dataColor = dataColor.value_or(kit::Color(0xFF000000)),
                                     .keyColor = keyColor.value_or(kit::Color(0xFF9E9E9E)),
                                     .backgroundColor = backgroundColor.value_or(kit::Color(0xFFF7F7F7)),
                                     .borderLineColor = borderLineColor.value_or(kit::Color(0xFFE8E8E8)),
                                     .group = autoSizeGroupOf(this)});
}
