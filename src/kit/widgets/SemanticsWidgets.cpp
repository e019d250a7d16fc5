/*
 * Three widgets that share one render object type and differ in the configuration they hand it. An
 * update replaces the whole configuration, so nothing from an earlier one lingers.
 */
#include "kit/widgets/SemanticsWidgets.h"

namespace kit {

std::unique_ptr<RenderObject> Semantics::makeRenderObject() const {
    return std::make_unique<RenderSemanticsAnnotations>();
}

void Semantics::updateRenderObject(BuildContext&, RenderObject& r) const {
    static_cast<RenderSemanticsAnnotations&>(r).setConfiguration(
        {.properties = props.properties, .container = props.container, .excludeDescendants = props.excludeSemantics});
}

std::unique_ptr<RenderObject> MergeSemantics::makeRenderObject() const {
    return std::make_unique<RenderSemanticsAnnotations>();
}

void MergeSemantics::updateRenderObject(BuildContext&, RenderObject& r) const {
    static_cast<RenderSemanticsAnnotations&>(r).setConfiguration({.container = true, .mergeDescendants = true});
}

std::unique_ptr<RenderObject> ExcludeSemantics::makeRenderObject() const {
    return std::make_unique<RenderSemanticsAnnotations>();
}

void ExcludeSemantics::updateRenderObject(BuildContext&, RenderObject& r) const {
    SemanticsConfiguration config;
    // With excluding false, this hands over a default configuration with hidden off, which undoes
    // an earlier exclusion. Unlike Semantics with excludeSemantics, it works through the hidden
    // property and leaves excludeDescendants alone.
    config.properties.hidden = props.excluding;
    static_cast<RenderSemanticsAnnotations&>(r).setConfiguration(std::move(config));
}

} // namespace kit
