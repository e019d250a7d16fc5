/*
 * Turns a child by wrapping its view in a FilteredTransform that carries a rotation matrix.
 * describe() binds the stored keys to the fields, and build() reads those fields afresh each time,
 * filling in a value where the transform can't take null. Copying is delegated to the layout
 * family's shared helper.
 */
#include "component/widget/TransformRotateT.h"

#include "component/enum/FilterQuality.h"
#include "component/staticConst/Alignment.h"
#include "kit/widgets/FilteredTransform.h"

using namespace Qt::Literals::StringLiterals;

TransformRotateT::TransformRotateT()
    : Descriptor(u"高级旋转"_s, u"TransformRotateT"_s, u"child"_s) {}

// The angle goes through CastDouble, the codec for number keys that scripts set by cast; the other
// keys use the default codec of their type.
KeyTable<TransformRotateT> TransformRotateT::describe() {
    return KeyTable<TransformRotateT>()
        .alias()
        .prop<CastDouble>(u"angle"_s, &TransformRotateT::angle)
        .prop(u"origin"_s, &TransformRotateT::origin)
        .prop(u"alignment"_s, &TransformRotateT::alignment)
        .prop(u"transformHitTests"_s, &TransformRotateT::transformHitTests)
        .prop(u"filterQuality"_s, &TransformRotateT::filterQuality)
        .slot(u"child"_s, &TransformRotateT::child);
}

// An angle of about 1.5708 is a quarter turn, and null becomes 0. Null hit testing becomes true,
// whereas origin, alignment and filterQuality are passed on as they are, null included.
kit::WidgetRef TransformRotateT::build() {
    // Without an angle the child is shown unturned.
    return kit::make<kit::FilteredTransform>({.transform = kit::Matrix4::rotationZ(angle.value_or(0.0)),
                                              .origin = origin,
                                              .alignment = alignment,
                                              .transformHitTests = transformHitTests.value_or(true),
                                              .filterQuality = filterQuality,
                                              .child = layout_family::childView(child, this)});
}

ComponentRef TransformRotateT::clone(Component* parent, const QString& key, int index, CloneMap& cloneMap) {
    return layout_family::cloneThroughJson(*this, parent, key, index, cloneMap);
}
