/*
 * Scales a child by wrapping its view in a FilteredTransform with a diagonal matrix. build() first
 * settles one factor per axis from the uniform and the per-axis settings, then hands over the
 * pivot settings unchanged. Copying goes through the layout family's shared helper.
 */
#include "component/widget/TransformScaleT.h"

#include "component/enum/FilterQuality.h"
#include "component/staticConst/Alignment.h"
#include "kit/widgets/FilteredTransform.h"

using namespace Qt::Literals::StringLiterals;

TransformScaleT::TransformScaleT()
    : Descriptor(u"高级缩放"_s, u"TransformScaleT"_s, u"child"_s) {}

KeyTable<TransformScaleT> TransformScaleT::describe() {
    return KeyTable<TransformScaleT>()
        .alias()
        .prop<CastDouble>(u"scale"_s, &TransformScaleT::scale)
        .prop<CastDouble>(u"scaleX"_s, &TransformScaleT::scaleX)
        .prop<CastDouble>(u"scaleY"_s, &TransformScaleT::scaleY)
        .prop(u"origin"_s, &TransformScaleT::origin)
        .prop(u"alignment"_s, &TransformScaleT::alignment)
        .prop(u"transformHitTests"_s, &TransformScaleT::transformHitTests)
        .prop(u"filterQuality"_s, &TransformScaleT::filterQuality)
        .slot(u"child"_s, &TransformScaleT::child);
}

// Null factors end as 1, so a component with no factor at all shows its child at its own size.
kit::WidgetRef TransformScaleT::build() {
    // The uniform scale wins over both axis factors. As it starts at 1.0, scaleX and scaleY count
    // only once scale is null: scale 1 with scaleX 2 gives (1, 1), while scale null with scaleX 2
    // and scaleY null gives (2, 1).
    const double sx = scale.value_or(scaleX.value_or(1.0));
    const double sy = scale.value_or(scaleY.value_or(1.0));
    // A null alignment pivots on the top-left corner; a document without the flag tests hits where it paints.
    return kit::make<kit::FilteredTransform>({.transform = kit::Matrix4::diagonal3Values(sx, sy),
                                              .origin = origin,
                                              .alignment = alignment,
                                              .transformHitTests = transformHitTests.value_or(true),
                                              .filterQuality = filterQuality,
                                              .child = layout_family::childView(child, this)});
}

ComponentRef TransformScaleT::clone(Component* parent, const QString& key, int index, CloneMap& cloneMap) {
    return layout_family::cloneThroughJson(*this, parent, key, index, cloneMap);
}
