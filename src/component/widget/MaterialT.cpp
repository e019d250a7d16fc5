/*
 * Binds the settings of a material surface to keys, copies the component and builds its
 * kit::Material view. clone() makes the common copy and then reads this object's JSON values into
 * it, so the values read last win.
 */
#include "component/widget/MaterialT.h"

#include "component/enum/Clip.h"
#include "component/enum/MaterialType.h"

using namespace Qt::Literals::StringLiterals;

MaterialT::MaterialT()
    : Descriptor(u"Material材质"_s, u"MaterialT"_s, u"child"_s) {}

KeyTable<MaterialT> MaterialT::describe() {
    return KeyTable<MaterialT>()
        .alias()
        .prop(u"type"_s, &MaterialT::type)
        .prop<CastDouble>(u"elevation"_s, &MaterialT::elevation)
        .prop(u"color"_s, &MaterialT::color)
        .prop(u"shadowColor"_s, &MaterialT::shadowColor)
        .prop(u"borderRadius"_s, &MaterialT::borderRadius, {.typeName = u"BorderRadiusGeometry"_s})
        .prop(u"borderOnForeground"_s, &MaterialT::borderOnForeground)
        .prop(u"clipBehavior"_s, &MaterialT::clipBehavior)
        .prop(u"animationDuration"_s, &MaterialT::animationDuration)
        .slot(u"child"_s, &MaterialT::child);
}

ComponentRef MaterialT::clone(Component* parent, const QString& key, int index, CloneMap& cloneMap) {
    // Taken before the copy is made, so it holds the values as they stood at the start.
    const base::Value written = toJson();
    auto copy = Descriptor::clone(parent, key, index, cloneMap);
    // The cast is unchecked and relies on the common clone giving an object of this same class;
    // the dereference relies on toJson() giving a map.
    static_cast<MaterialT&>(*copy).readProperties(*written.asMap(), key_flag::json | key_flag::cloned);
    return copy;
}

// Only an unset radius leaves the shape empty; a set radius of zero still gives a rounded shape.
kit::WidgetRef MaterialT::build() {
    // Settings that a document leaves out are those of a new surface. A set radius replaces the kind's outline,
    // a circle's too.
    return kit::make<kit::Material>(
        {.type = type.value_or(kit::MaterialType::canvas),
         .elevation = elevation.value_or(0.0),
         .color = color,
         .shadowColor = shadowColor,
         .shape =
             borderRadius ? std::optional<kit::ShapeBorder>(kit::ShapeBorder::rounded(*borderRadius)) : std::nullopt,
         .borderOnForeground = borderOnForeground.value_or(true),
         .clipBehavior = clipBehavior.value_or(kit::Clip::none),
         .animationDuration = animationDuration.value_or(kit::Duration{0}),
         .child = layout_family::childView(child, this)});
}
