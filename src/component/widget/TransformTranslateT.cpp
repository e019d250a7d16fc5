/*
 * Moves the painting of a child by wrapping its view in a FilteredTransform with a translation
 * matrix. describe() binds the keys, build() reads them, and copying goes through the layout
 * family's shared helper.
 */
#include "component/widget/TransformTranslateT.h"

#include "component/enum/FilterQuality.h"
#include "kit/widgets/FilteredTransform.h"

using namespace Qt::Literals::StringLiterals;

TransformTranslateT::TransformTranslateT()
    : Descriptor(u"高级变换"_s, u"TransformTranslateT"_s, u"child"_s) {}

// There are no origin or alignment keys, since a pivot makes no difference to a pure shift.
KeyTable<TransformTranslateT> TransformTranslateT::describe() {
    return KeyTable<TransformTranslateT>()
        .alias()
        .prop(u"offset"_s, &TransformTranslateT::offset)
        .prop(u"transformHitTests"_s, &TransformTranslateT::transformHitTests)
        .prop(u"filterQuality"_s, &TransformTranslateT::filterQuality)
        .slot(u"child"_s, &TransformTranslateT::child);
}

kit::WidgetRef TransformTranslateT::build() {
    // An offset set to null by a script shifts nothing.
    const kit::Offset shift = offset.value_or(kit::Offset{});
    // An offset of (10, -4) paints the child 10 to the right and 4 up. Null hit testing counts as
    // true, so taps follow the shifted picture.
    return kit::make<kit::FilteredTransform>({.transform = kit::Matrix4::translationValues(shift.dx, shift.dy),
                                              .transformHitTests = transformHitTests.value_or(true),
                                              .filterQuality = filterQuality,
                                              .child = layout_family::childView(child, this)});
}

ComponentRef TransformTranslateT::clone(Component* parent, const QString& key, int index, CloneMap& cloneMap) {
    return layout_family::cloneThroughJson(*this, parent, key, index, cloneMap);
}
