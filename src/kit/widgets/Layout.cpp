#include "kit/widgets/Layout.h"

namespace kit {

namespace {

Alignment topStart(BuildContext& context, std::optional<TextDirection> direction) {
    return Alignment::directional(-1, -1, direction.value_or(Directionality::of(context)));
}

} // namespace

void Stack::updateRenderObject(BuildContext& context, RenderObject& r) const {
    static_cast<RenderStack&>(r).setConfig(props.alignment.value_or(topStart(context, props.textDirection)), props.fit,
                                           props.clipBehavior);
}

void IndexedStack::updateRenderObject(BuildContext& context, RenderObject& r) const {
    auto& s = static_cast<RenderIndexedStack&>(r);
    s.setConfig(props.alignment.value_or(topStart(context, props.textDirection)), props.sizing, Clip::hardEdge);
    s.setIndex(props.index);
}

WidgetRef Positioned::fill(WidgetRef child, double left, double top, double right, double bottom, KeyRef key) {
    return make<Positioned>(
        {.key = std::move(key), .left = left, .top = top, .right = right, .bottom = bottom, .child = std::move(child)});
}

bool Positioned::applyParentData(RenderObject& r) const {
    auto* d = r.parentDataAs<StackParentData>();
    if (!d) {
        r.reportError(QStringLiteral("Positioned must sit directly inside a Stack"));
        return false;
    }
    const bool changed = d->left != props.left || d->top != props.top || d->right != props.right ||
                         d->bottom != props.bottom || d->width != props.width || d->height != props.height;
    d->left = props.left;
    d->top = props.top;
    d->right = props.right;
    d->bottom = props.bottom;
    d->width = props.width;
    d->height = props.height;
    return changed;
}

void Wrap::updateRenderObject(BuildContext& context, RenderObject& r) const {
    static_cast<RenderWrap&>(r).setConfig({props.direction, props.alignment, props.spacing, props.runAlignment,
                                           props.runSpacing, props.crossAxisAlignment,
                                           props.textDirection.value_or(Directionality::of(context)),
                                           props.verticalDirection, props.clipBehavior});
}

void Flow::updateRenderObject(BuildContext&, RenderObject& r) const {
    auto& f = static_cast<RenderFlow&>(r);
    f.setDelegate(props.delegate);
    f.setClipBehavior(props.clipBehavior);
}

void CustomMultiChildLayout::updateRenderObject(BuildContext&, RenderObject& r) const {
    static_cast<RenderCustomMultiChildLayoutBox&>(r).setDelegate(props.delegate);
}

bool LayoutId::applyParentData(RenderObject& r) const {
    auto* d = r.parentDataAs<MultiChildLayoutParentData>();
    if (!d) {
        r.reportError(QStringLiteral("LayoutId must sit directly inside a CustomMultiChildLayout"));
        return false;
    }
    if (d->id == props.id) return false;
    d->id = props.id;
    return true;
}

} // namespace kit
