/*
 * Lays out, paints and hit tests boxes that hold at most one child. Setters store a changed value
 * and mark layout or paint dirty. Layout then reads constraints_, lays out the child, sets size_
 * and, in boxes that place their child, writes its offset into the child's parent data. Painting
 * and hit testing read that size and offset back, so they rely on a finished layout. The dry
 * layout and intrinsic methods answer sizing questions without storing a size, and must follow the
 * same arithmetic as the real layout.
 */
#include "kit/rendering/RenderProxyBox.h"
#include "kit/foundation/TypeOf.h"

#include <typeinfo>

#include <QtGui/QPainter>

namespace kit {

namespace {

// Whether a setter changed anything; `|` joins several setters without short-circuiting any of them.
struct Changed {
    bool value;
    explicit operator bool() const { return value; }
    friend Changed operator|(Changed a, Changed b) { return {a.value || b.value}; }
};

// Writes the field just when the value differs, so the caller can tie the dirty mark to a real
// change. Equality is the type's own ==, which means a NaN double counts as a change on each call.
template <class T> Changed assign(T& field, const T& value) {
    if (field == value) return {false};
    field = value;
    return {true};
}

// No child counts as a miss. Otherwise the position is moved by the child's stored offset: a child
// at (10, 20) is asked about (5, 5) when the pointer is at (15, 25).
bool hitChildAt(HitTestResult& result, RenderBox* child, Offset position) {
    if (!child) return false;
    return result.addWithPaintOffset(childOffset(child), position,
                                     [child](HitTestResult& r, Offset p) { return child->hitTest(r, p); });
}

} // namespace

void RenderProxyBox::performLayout() {
    if (child_) {
        // The second argument tells the child that its size is used here, so a later change of
        // that size has to lay this box out again as well.
        child_->layout(constraints_, true);
        setSize(child_->size());
    } else {
        // This call is virtual, so a subclass that has its own size for the childless case, such
        // as RenderCustomPaint, gets it without overriding performLayout.
        setSize(computeDryLayout(constraints_));
    }
}

// The child shares this box's origin. Its parent data offset is ignored here and in
// hitTestChildren, so a subclass that moves its child must replace both.
void RenderProxyBox::paint(PaintingContext& context, Offset offset) {
    if (child_) context.paintChild(child_, offset);
}

double RenderProxyBox::computeMinIntrinsicWidth(double h) {
    return child_ ? child_->getMinIntrinsicWidth(h) : 0;
}
double RenderProxyBox::computeMaxIntrinsicWidth(double h) {
    return child_ ? child_->getMaxIntrinsicWidth(h) : 0;
}
double RenderProxyBox::computeMinIntrinsicHeight(double w) {
    return child_ ? child_->getMinIntrinsicHeight(w) : 0;
}
double RenderProxyBox::computeMaxIntrinsicHeight(double w) {
    return child_ ? child_->getMaxIntrinsicHeight(w) : 0;
}
Size RenderProxyBox::computeDryLayout(const BoxConstraints& c) {
    return child_ ? child_->getDryLayout(c) : c.smallest();
}
// The child's distance needs no correction, since both boxes start at the same top edge.
std::optional<double> RenderProxyBox::computeDistanceToActualBaseline(TextBaseline b) {
    return child_ ? child_->getDistanceToBaseline(b, true) : std::nullopt;
}
bool RenderProxyBox::hitTestChildren(HitTestResult& result, Offset position) {
    return child_ && child_->hitTest(result, position);
}

// Adds the same stored offset that hitChildAt takes off again, which keeps the child clickable
// where it is drawn.
void RenderShiftedBox::paint(PaintingContext& context, Offset offset) {
    if (child_) context.paintChild(child_, offset + childOffset(child_));
}

std::optional<double> RenderShiftedBox::computeDistanceToActualBaseline(TextBaseline b) {
    if (!child_) return std::nullopt;
    auto d = child_->getDistanceToBaseline(b, true);
    // The child measures from its own top edge. A baseline at 12 in a child placed 8 down is 20
    // from the top of this box.
    if (d) *d += childOffset(child_).dy;
    return d;
}

bool RenderShiftedBox::hitTestChildren(HitTestResult& result, Offset position) {
    return hitChildAt(result, child_, position);
}

// Reads both sizes, so it must run after setSize and after the child's layout. A centred 40 by 20
// child in a 100 by 100 box lands at (30, 40). The child must already carry BoxParentData, as the
// pointer is used unchecked.
void RenderShiftedBox::alignChild(Alignment alignment) {
    if (!child_) return;
    child_->parentDataAs<BoxParentData>()->offset = alignment.inscribe(size_, child_->size());
}

bool RenderProxyBoxWithHitTestBehavior::hitTest(HitTestResult& result, Offset position) {
    bool hitTarget = false;
    if (size_.contains(position)) {
        // Children go first, so they enter the result before this box and the path stays deepest
        // first. Once a child is hit, hitTestSelf is not asked.
        hitTarget = hitTestChildren(result, position) || hitTestSelf(position);
        // A translucent box joins the path even when nothing in it was hit, yet still returns
        // false, so the caller goes on to look at what lies behind it.
        if (hitTarget || behavior == HitTestBehavior::translucent) result.add(this, position);
    }
    return hitTarget;
}

// Picks the callback by event type and calls it in one place at the end. Added and removed events
// have no callback here and leave the pointer null.
void RenderPointerListener::handleEvent(const PointerEvent& event, const HitTestEntry&) {
    const Handler* h = nullptr;
    switch (event.type) {
    case PointerEventType::down:
        h = &onPointerDown;
        break;
    case PointerEventType::move:
        h = &onPointerMove;
        break;
    case PointerEventType::up:
        h = &onPointerUp;
        break;
    case PointerEventType::cancel:
        h = &onPointerCancel;
        break;
    case PointerEventType::hover:
        h = &onPointerHover;
        break;
    case PointerEventType::scroll:
        h = &onPointerSignal;
        break;
    case PointerEventType::added:
    case PointerEventType::removed:
        break;
    }
    // The first test covers event types without a callback, the second a callback that nobody has
    // set.
    if (h && *h) (*h)(event);
}

void RenderConstrainedBox::setAdditionalConstraints(const BoxConstraints& c) {
    if (assign(additional_, c)) markNeedsLayout();
}

void RenderConstrainedBox::performLayout() {
    // The parent's constraints win over the additional ones: a requested width of 200 under a
    // parent maximum of 150 becomes 150. The child's size can then be taken over without another
    // clamp.
    const BoxConstraints c = additional_.enforce(constraints_);
    if (child_) {
        child_->layout(c, true);
        setSize(child_->size());
    } else {
        setSize(c.constrain(Size::zero()));
    }
}

double RenderConstrainedBox::computeMinIntrinsicWidth(double h) {
    // A fixed finite width answers the question without a walk into the child. The bounded test is
    // needed because a minimum and maximum that are both infinite are equal too.
    if (additional_.hasBoundedWidth() && additional_.hasTightWidth()) return additional_.minWidth;
    const double w = RenderProxyBox::computeMinIntrinsicWidth(h);
    // An infinite minimum would turn the answer into infinity, so the child's own width is
    // returned there. Otherwise it is clamped: with limits of 50 to 100, a child asking for 130
    // yields 100.
    return additional_.hasInfiniteWidth() ? w : additional_.constrainWidth(w);
}
double RenderConstrainedBox::computeMaxIntrinsicWidth(double h) {
    if (additional_.hasBoundedWidth() && additional_.hasTightWidth()) return additional_.minWidth;
    const double w = RenderProxyBox::computeMaxIntrinsicWidth(h);
    return additional_.hasInfiniteWidth() ? w : additional_.constrainWidth(w);
}
double RenderConstrainedBox::computeMinIntrinsicHeight(double w) {
    if (additional_.hasBoundedHeight() && additional_.hasTightHeight()) return additional_.minHeight;
    const double h = RenderProxyBox::computeMinIntrinsicHeight(w);
    return additional_.hasInfiniteHeight() ? h : additional_.constrainHeight(h);
}
double RenderConstrainedBox::computeMaxIntrinsicHeight(double w) {
    if (additional_.hasBoundedHeight() && additional_.hasTightHeight()) return additional_.minHeight;
    const double h = RenderProxyBox::computeMaxIntrinsicHeight(w);
    return additional_.hasInfiniteHeight() ? h : additional_.constrainHeight(h);
}
// Takes the same steps as performLayout with the child's dry size; a change to one has to be made
// in the other.
Size RenderConstrainedBox::computeDryLayout(const BoxConstraints& c) {
    const BoxConstraints e = additional_.enforce(c);
    return child_ ? child_->getDryLayout(e) : e.constrain(Size::zero());
}

void RenderLimitedBox::setLimits(double maxWidth, double maxHeight) {
    if (assign(maxWidth_, maxWidth) | assign(maxHeight_, maxHeight)) markNeedsLayout();
}

// The limits apply just on an axis the parent leaves unbounded. With a limit of 200, a maximum of
// infinity becomes 200 while a maximum of 300 stays 300. Passing the limit through constrainWidth
// keeps it from falling below the minimum: a limit of 30 with a minimum of 50 gives 50.
BoxConstraints RenderLimitedBox::limit(const BoxConstraints& c) const {
    return {c.minWidth, c.hasBoundedWidth() ? c.maxWidth : c.constrainWidth(maxWidth_), c.minHeight,
            c.hasBoundedHeight() ? c.maxHeight : c.constrainHeight(maxHeight_)};
}

void RenderLimitedBox::performLayout() {
    if (child_) {
        child_->layout(limit(constraints_), true);
        setSize(constraints_.constrain(child_->size()));
    } else {
        setSize(limit(constraints_).constrain(Size::zero()));
    }
}

Size RenderLimitedBox::computeDryLayout(const BoxConstraints& c) {
    return child_ ? c.constrain(child_->getDryLayout(limit(c))) : limit(c).constrain(Size::zero());
}

void RenderPadding::setPadding(const EdgeInsets& p) {
    if (assign(padding_, p)) markNeedsLayout();
}

// The child gets what is left after the padding, and the padding is added back to its size. With
// 10 on each side, an 80 by 40 child makes a box of 100 by 60 and sits at (10, 10). The last clamp
// matters when the padding alone exceeds the space on offer.
void RenderPadding::performLayout() {
    if (!child_) {
        setSize(constraints_.constrain(padding_.collapsedSize()));
        return;
    }
    child_->layout(constraints_.deflate(padding_), true);
    child_->parentDataAs<BoxParentData>()->offset = padding_.topLeft();
    const Size c = child_->size();
    setSize(constraints_.constrain({c.width + padding_.horizontal(), c.height + padding_.vertical()}));
}

double RenderPadding::computeMinIntrinsicWidth(double h) {
    // The height passed in includes the padding, so the child is asked about the remainder: 100
    // with 20 of vertical padding asks for 80. Padding larger than the height gives 0 and not a
    // negative extent.
    const double inner = std::max(0.0, h - padding_.vertical());
    return padding_.horizontal() + (child_ ? child_->getMinIntrinsicWidth(inner) : 0);
}
double RenderPadding::computeMaxIntrinsicWidth(double h) {
    const double inner = std::max(0.0, h - padding_.vertical());
    return padding_.horizontal() + (child_ ? child_->getMaxIntrinsicWidth(inner) : 0);
}
double RenderPadding::computeMinIntrinsicHeight(double w) {
    const double inner = std::max(0.0, w - padding_.horizontal());
    return padding_.vertical() + (child_ ? child_->getMinIntrinsicHeight(inner) : 0);
}
double RenderPadding::computeMaxIntrinsicHeight(double w) {
    const double inner = std::max(0.0, w - padding_.horizontal());
    return padding_.vertical() + (child_ ? child_->getMaxIntrinsicHeight(inner) : 0);
}
Size RenderPadding::computeDryLayout(const BoxConstraints& c) {
    if (!child_) return c.constrain(padding_.collapsedSize());
    const Size s = child_->getDryLayout(c.deflate(padding_));
    return c.constrain({s.width + padding_.horizontal(), s.height + padding_.vertical()});
}

void RenderPositionedBox::setAlignment(Alignment a) {
    if (assign(alignment_, a)) markNeedsLayout();
}

// No factor and a factor of 1 differ: without one, a bounded axis fills the space, while a factor
// of 1 shrinks to the child. A negative factor is reported and replaced by 0 before the
// comparison, so the stored value is never negative.
void RenderPositionedBox::setFactors(std::optional<double> w, std::optional<double> h) {
    if (w && *w < 0) {
        reportError(QStringLiteral("widthFactor must be positive"));
        w = 0.0;
    }
    if (h && *h < 0) {
        reportError(QStringLiteral("heightFactor must be positive"));
        h = 0.0;
    }
    if (assign(widthFactor_, w) | assign(heightFactor_, h)) markNeedsLayout();
}

// An axis shrinks around the child when it has a factor or no bound. On the others, infinity is
// passed and the clamp turns it into the maximum. With a maximum width of 300 and a child 40 wide,
// no factor gives 300 and a factor of 1.5 gives 60.
Size RenderPositionedBox::computeDryLayout(const BoxConstraints& c) {
    const bool shrinkW = widthFactor_ || !c.hasBoundedWidth();
    const bool shrinkH = heightFactor_ || !c.hasBoundedHeight();
    if (!child_) return c.constrain({shrinkW ? 0 : kInfinity, shrinkH ? 0 : kInfinity});
    const Size s = child_->getDryLayout(c.loosen());
    return c.constrain({shrinkW ? s.width * widthFactor_.value_or(1) : kInfinity,
                        shrinkH ? s.height * heightFactor_.value_or(1) : kInfinity});
}

void RenderPositionedBox::performLayout() {
    const bool shrinkW = widthFactor_ || !constraints_.hasBoundedWidth();
    const bool shrinkH = heightFactor_ || !constraints_.hasBoundedHeight();
    if (!child_) {
        setSize(constraints_.constrain({shrinkW ? 0 : kInfinity, shrinkH ? 0 : kInfinity}));
        return;
    }
    // Dropping the minimum lets the child be smaller than this box, which leaves room for the
    // alignment to act on.
    child_->layout(constraints_.loosen(), true);
    const Size s = child_->size();
    setSize(constraints_.constrain({shrinkW ? s.width * widthFactor_.value_or(1) : kInfinity,
                                    shrinkH ? s.height * heightFactor_.value_or(1) : kInfinity}));
    // Has to follow setSize, because the offset is worked out from the new size_.
    alignChild(alignment_);
}

double RenderPositionedBox::computeMinIntrinsicWidth(double h) {
    // The factor scales the child's answer just as it scales the child's size in layout; without
    // one the answer passes through unchanged.
    return RenderBoxWithChild::child_ ? child_->getMinIntrinsicWidth(h) * widthFactor_.value_or(1) : 0;
}
double RenderPositionedBox::computeMaxIntrinsicWidth(double h) {
    return child_ ? child_->getMaxIntrinsicWidth(h) * widthFactor_.value_or(1) : 0;
}
double RenderPositionedBox::computeMinIntrinsicHeight(double w) {
    return child_ ? child_->getMinIntrinsicHeight(w) * heightFactor_.value_or(1) : 0;
}
double RenderPositionedBox::computeMaxIntrinsicHeight(double w) {
    return child_ ? child_->getMaxIntrinsicHeight(w) * heightFactor_.value_or(1) : 0;
}

// Calls the paint of whichever decoration type the variant holds, so a type added to the variant
// needs a paint with these arguments to compile.
void paintDecoration(Canvas& canvas, const Decoration& d, const Rect& rect) {
    std::visit([&](const auto& deco) { deco.paint(canvas, rect); }, d);
}

// Whatever is not a box decoration has to be a ShapeDecoration, or std::get throws.
EdgeInsets decorationPadding(const Decoration& d) {
    if (auto* box = std::get_if<BoxDecoration>(&d)) return box->padding();
    return std::get<ShapeDecoration>(d).shape.dimensions();
}

namespace {

// A box decoration without shadows paints inside its box.
bool decorationStaysInBox(const Decoration& d) {
    const auto* box = std::get_if<BoxDecoration>(&d);
    // A shape decoration is not looked into and counts as reaching outside, which costs a larger
    // repaint but leaves no stale pixels.
    return box && box->boxShadow.empty();
}

} // namespace

// One empty decoration is shared by the boxes that have none set yet. It also keeps decoration_
// from being null, which the setters and paint rely on when they dereference it.
RenderDecoratedBox::RenderDecoratedBox() {
    static const auto none = std::make_shared<const Decoration>();
    decoration_ = none;
}

// Compares before wrapping the value, so setting an equal decoration again costs no allocation.
void RenderDecoratedBox::setDecoration(const Decoration& d, DecorationPosition position) {
    if (*decoration_ == d && position == position_) return;
    setDecoration(std::make_shared<const Decoration>(d), position);
}

// The new pointer must not be null, since it is dereferenced at once.
void RenderDecoratedBox::setDecoration(std::shared_ptr<const Decoration> d, DecorationPosition position) {
    // Worked out before the move, while both decorations are at hand. Both must stay inside the
    // box: when a shadow is taken away, the pixels it covered outside the box need repainting too.
    const bool inBox = decorationStaysInBox(*decoration_) && decorationStaysInBox(*d) && position == position_;
    // The pointer test comes first, so that the same shared decoration skips the comparison by
    // value.
    const bool changed = decoration_ != d && !(*decoration_ == *d);
    // An equal one is taken too: the widget that held the old one may go.
    decoration_ = std::move(d);
    // The single | makes sure the assignment runs. With || a changed decoration would leave the
    // old position_ in place.
    if (!(changed | bool(assign(position_, position)))) return;
    if (inBox)
        markNeedsPaintInBox();
    else
        markNeedsPaint();
}

// A background goes under the child and a foreground over it, so the order of these three steps is
// what the position means.
void RenderDecoratedBox::paint(PaintingContext& context, Offset offset) {
    const Rect rect = Rect::fromOffsetSize(offset, size_);
    if (position_ == DecorationPosition::background) paintDecoration(context.canvas(), *decoration_, rect);
    RenderProxyBox::paint(context, offset);
    if (position_ == DecorationPosition::foreground) paintDecoration(context.canvas(), *decoration_, rect);
}

bool RenderDecoratedBox::hitTestSelf(Offset position) {
    return std::visit([&](const auto& deco) { return deco.hitTest(size_, position); }, *decoration_);
}

void RenderColoredBox::setColor(Color c) {
    // The fill covers just this box, before and after the change, so an in-place repaint of the
    // box is enough.
    if (assign(color_, c)) markNeedsPaintInBox();
}

void RenderColoredBox::paint(PaintingContext& context, Offset offset) {
    // An empty box or a fully transparent colour would draw nothing, so the canvas call is saved.
    // The child is painted either way, as it may reach outside this box.
    if (!size_.isEmpty() && !color_.isTransparent())
        context.canvas().drawRect(Rect::fromOffsetSize(offset, size_), Paint{.color = color_});
    RenderProxyBox::paint(context, offset);
}

// Paints the child straight into a new image and does not use this boundary's own cached layer.
// The offset is zero, so the box's top left corner becomes the image's.
QImage RenderRepaintBoundary::toImage(double pixelRatio) {
    // Rounds up so that a partly covered last pixel is kept: a width of 10.2 at ratio 2 gives 21
    // pixels. At least one pixel is needed, because a QImage with an empty size is null and cannot
    // be painted on.
    const QSize pixels(std::max(1, int(std::ceil(size_.width * pixelRatio))),
                       std::max(1, int(std::ceil(size_.height * pixelRatio))));
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(pixelRatio);
    // A new QImage holds undefined pixels, so it has to be cleared before anything is blended onto
    // it.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    Canvas canvas(&painter);
    PaintingContext context(canvas, pixelRatio);
    RenderProxyBox::paint(context, {});
    return image;
}

void RenderOpacity::setOpacity(double o) {
    // Clamped before the comparison, so going from 1 to 1.5 is no change and causes no repaint.
    o = std::clamp(o, 0.0, 1.0);
    if (assign(opacity_, o)) markNeedsPaint();
}

void RenderOpacity::paint(PaintingContext& context, Offset offset) {
    // At zero opacity the child's painting is skipped altogether. Its layout is untouched, so the
    // box keeps its place.
    if (!child_ || opacity_ <= 0) return;
    context.pushOpacity(offset, opacity_, [this](PaintingContext& c, Offset o) { RenderProxyBox::paint(c, o); });
}

void RenderClipBox::setClipBehavior(Clip c) {
    if (assign(clip_, c)) markNeedsPaint();
}
void RenderClipBox::setBorderRadius(const BorderRadius& r) {
    if (assign(radius_, r)) markNeedsPaint();
}
// Functions cannot be compared, so each call repaints, even when the same clipper is set again.
void RenderClipBox::setRectClipper(std::function<Rect(Size)> clipper) {
    rectClipper_ = std::move(clipper);
    markNeedsPaint();
}
void RenderClipBox::setPathClipper(std::function<Path(Size)> clipper) {
    pathClipper_ = std::move(clipper);
    markNeedsPaint();
}

// Builds the clip in this box's own coordinates. The rect clipper, if set, replaces the full box
// as the base for the rect, rounded and oval shapes, and for a path shape without a path clipper.
// With a path clipper its result is used alone.
Path RenderClipBox::clipPath() const {
    const Rect r = rectClipper_ ? rectClipper_(size_) : Rect::fromOffsetSize({}, size_);
    Path p;
    switch (shape_) {
    case Shape::rect:
        p.addRect(r);
        break;
    case Shape::rrect:
        p.addRRect(radius_.toRRect(r));
        break;
    case Shape::oval:
        p.addOval(r);
        break;
    case Shape::path:
        if (pathClipper_)
            p = pathClipper_(size_);
        else
            p.addRect(r);
        break;
    }
    return p;
}

// Rectangles and rounded rectangles use their own clip calls, and the other shapes go through
// clipPath. hitTest uses clipPath for every shape, so both routes have to describe the same
// outline.
void RenderClipBox::paint(PaintingContext& context, Offset offset) {
    if (!child_) return;
    auto inner = [this](PaintingContext& c, Offset o) { RenderProxyBox::paint(c, o); };
    const Rect r = rectClipper_ ? rectClipper_(size_) : Rect::fromOffsetSize({}, size_);
    switch (shape_) {
    case Shape::rect:
        context.pushClipRect(offset, r, inner, clip_);
        break;
    case Shape::rrect:
        context.pushClipRRect(offset, radius_.toRRect(r), inner, clip_);
        break;
    case Shape::oval:
    case Shape::path:
        context.pushClipPath(offset, clipPath(), inner, clip_);
        break;
    }
}

bool RenderClipBox::hitTest(HitTestResult& result, Offset position) {
    // A point cut away by the clip misses the child as well. With Clip::none nothing is cut, so
    // the outline is not even built.
    if (clip_ != Clip::none && !clipPath().contains(position)) return false;
    return RenderProxyBox::hitTest(result, position);
}

void RenderTransform::setTransform(const Matrix4& m, std::optional<Offset> origin, std::optional<Alignment> alignment,
                                   bool transformHitTests) {
    const bool changed(assign(transform_, m) | assign(origin_, origin) | assign(alignment_, alignment));
    // This flag alters hit testing alone, so it is stored without asking for a repaint.
    transformHitTests_ = transformHitTests;
    if (changed) markNeedsPaint();
}

// Applies the transform about a pivot: the pivot moves to the origin, the transform runs, and the
// pivot moves back. Origin and alignment add up. Scaling by 2 about the centre of a 100 by 100 box
// keeps (50, 50) in place and sends (0, 0) to (-50, -50). The alignment part depends on size_, so
// the result can change with a layout.
Matrix4 RenderTransform::effectiveTransform() const {
    Offset pivot = origin_.value_or(Offset{});
    if (alignment_) pivot += alignment_->alongSize(size_);
    if (pivot == Offset{}) return transform_;
    return Matrix4::translationValues(pivot.dx, pivot.dy) * transform_ *
           Matrix4::translationValues(-pivot.dx, -pivot.dy);
}

void RenderTransform::paint(PaintingContext& context, Offset offset) {
    if (!child_) return;
    const Matrix4 t = effectiveTransform();
    if (!t.inverted()) return; // collapsed to a line or a point: nothing shows
    context.pushTransform(offset, t, [this](PaintingContext& c, Offset o) { RenderProxyBox::paint(c, o); });
}

// The matrix passed in already leads up to the child's coordinates. Multiplying on the left
// applies this box's step last, after those.
void RenderTransform::applyPaintTransform(const RenderObject*, Matrix4& transform) const {
    transform = effectiveTransform() * transform;
}

bool RenderTransform::hitTest(HitTestResult& result, Offset position) {
    // Children may be moved outside this box, so the box's own bounds do not limit the search.
    return hitTestChildren(result, position);
}

bool RenderTransform::hitTestChildren(HitTestResult& result, Offset position) {
    if (!child_) return false;
    // With the flag off, the child is tested as if it stood untransformed, although it is drawn
    // transformed.
    if (!transformHitTests_) return child_->hitTest(result, position);
    return result.addWithPaintTransform(effectiveTransform(), position,
                                        [this](HitTestResult& r, Offset p) { return child_->hitTest(r, p); });
}

void RenderFittedBox::setFit(BoxFit fit, Alignment alignment, Clip clip) {
    if (assign(fit_, fit) | assign(alignment_, alignment)) markNeedsLayout();
    if (assign(clip_, clip)) markNeedsPaint();
}

Size RenderFittedBox::computeDryLayout(const BoxConstraints& c) {
    if (!child_) return c.smallest();
    // The child is measured without limits to learn its natural size; the box then takes that
    // shape within its own limits. A 200 by 100 child under a maximum of 100 by 100 gives 100 by
    // 50. An empty child has no usable aspect ratio, so the smallest size stands in.
    const Size s = child_->getDryLayout(BoxConstraints());
    return s.isEmpty() ? c.smallest() : c.constrainSizeAndAttemptToPreserveAspectRatio(s);
}

void RenderFittedBox::performLayout() {
    if (!child_) {
        setSize(constraints_.smallest());
        return;
    }
    child_->layout(BoxConstraints(), true);
    const Size s = child_->size();
    setSize(s.isEmpty() ? constraints_.smallest() : constraints_.constrainSizeAndAttemptToPreserveAspectRatio(s));
}

// Maps the part of the child that the fit selects onto the part of the box it fills: move the
// source corner to zero, scale, move to the destination. A 200 by 100 child contained and centred
// in 100 by 100 is scaled by 0.5 and placed at (0, 25).
Matrix4 RenderFittedBox::transform() const {
    // Empty sizes would lead to a division by zero below, so they give a matrix that collapses
    // everything.
    if (!child_ || child_->size().isEmpty() || size_.isEmpty()) return Matrix4::diagonal3Values(0, 0, 0);
    const Size childSize = child_->size();
    const FittedSizes fs = applyBoxFit(fit_, childSize, size_);
    const double sx = fs.destination.width / fs.source.width, sy = fs.destination.height / fs.source.height;
    const Offset src = alignment_.inscribe(childSize, fs.source);
    const Offset dst = alignment_.inscribe(size_, fs.destination);
    return Matrix4::translationValues(dst.dx, dst.dy) * Matrix4::diagonal3Values(sx, sy) *
           Matrix4::translationValues(-src.dx, -src.dy);
}

void RenderFittedBox::paint(PaintingContext& context, Offset offset) {
    if (!child_ || size_.isEmpty() || child_->size().isEmpty()) return;
    // The clip goes outside the transform so that it is measured in this box's coordinates. Some
    // fits, such as cover, scale the child past the box, and the clip setting decides whether that
    // part shows.
    auto inner = [this](PaintingContext& c, Offset o) {
        c.pushTransform(o, transform(), [this](PaintingContext& cc, Offset oo) { cc.paintChild(child_, oo); });
    };
    context.pushClipRect(offset, Rect::fromOffsetSize({}, size_), inner, clip_);
}

void RenderFittedBox::applyPaintTransform(const RenderObject*, Matrix4& t) const {
    t = transform() * t;
}

bool RenderFittedBox::hitTestChildren(HitTestResult& result, Offset position) {
    if (!child_ || size_.isEmpty()) return false;
    return result.addWithPaintTransform(transform(), position,
                                        [this](HitTestResult& r, Offset p) { return child_->hitTest(r, p); });
}

void RenderRotatedBox::setQuarterTurns(int turns) {
    if (assign(turns_, turns)) markNeedsLayout();
}

void RenderRotatedBox::performLayout() {
    if (!child_) {
        setSize(constraints_.smallest());
        return;
    }
    // On an odd turn the child's width runs along this box's height, so the constraints are
    // swapped going down and the size is swapped coming back. A 30 by 80 child then makes a box of
    // 80 by 30.
    child_->layout(odd() ? constraints_.flipped() : constraints_, true);
    setSize(odd() ? child_->size().flipped() : child_->size());
}

// Turns the child about its centre and puts that centre on the box's centre. For one turn of a 30
// by 80 child in an 80 by 30 box, the child's (0, 0) goes to (-15, -40), then (40, -15), and lands
// at (80, 0), the top right corner. The remainder keeps its sign, so negative turns go the other
// way.
Matrix4 RenderRotatedBox::transform() const {
    if (!child_) return {};
    const Size c = child_->size();
    return Matrix4::translationValues(size_.width / 2, size_.height / 2) * Matrix4::rotationZ(M_PI / 2 * (turns_ % 4)) *
           Matrix4::translationValues(-c.width / 2, -c.height / 2);
}

void RenderRotatedBox::paint(PaintingContext& context, Offset offset) {
    if (!child_) return;
    context.pushTransform(offset, transform(), [this](PaintingContext& c, Offset o) { c.paintChild(child_, o); });
}

void RenderRotatedBox::applyPaintTransform(const RenderObject*, Matrix4& t) const {
    t = transform() * t;
}

double RenderRotatedBox::computeMinIntrinsicWidth(double h) {
    // After an odd turn the height given here is the child's width, so the child is asked for its
    // height at that width. The other three intrinsic methods swap axes in the same way.
    return child_ ? (odd() ? child_->getMinIntrinsicHeight(h) : child_->getMinIntrinsicWidth(h)) : 0;
}
double RenderRotatedBox::computeMaxIntrinsicWidth(double h) {
    return child_ ? (odd() ? child_->getMaxIntrinsicHeight(h) : child_->getMaxIntrinsicWidth(h)) : 0;
}
double RenderRotatedBox::computeMinIntrinsicHeight(double w) {
    return child_ ? (odd() ? child_->getMinIntrinsicWidth(w) : child_->getMinIntrinsicHeight(w)) : 0;
}
double RenderRotatedBox::computeMaxIntrinsicHeight(double w) {
    return child_ ? (odd() ? child_->getMaxIntrinsicWidth(w) : child_->getMaxIntrinsicHeight(w)) : 0;
}

bool RenderRotatedBox::hitTestChildren(HitTestResult& result, Offset position) {
    if (!child_) return false;
    return result.addWithPaintTransform(transform(), position,
                                        [this](HitTestResult& r, Offset p) { return child_->hitTest(r, p); });
}

void RenderAspectRatio::setAspectRatio(double r) {
    // Written as a negated comparison so that NaN is caught as well as zero and negative values. A
    // ratio of 1 is used in their place, which keeps the divisions in apply valid.
    if (!(r > 0) || !std::isfinite(r)) {
        reportError(QStringLiteral("aspectRatio must be a finite number greater than 0"));
        r = 1;
    }
    if (assign(ratio_, r)) markNeedsLayout();
}

// Finds a size whose width is ratio_ times its height. It starts from the maximum width, or the
// maximum height if the width is unbounded, then corrects one limit after another, recomputing the
// other side each time. With ratio 2 and a maximum of 300 by 100, it starts at 300 by 150 and ends
// at 200 by 100.
Size RenderAspectRatio::apply(const BoxConstraints& c) const {
    // Tight constraints leave no choice, so the ratio gives way to them.
    if (c.isTight()) return c.smallest();
    double w = c.maxWidth, h;
    if (std::isfinite(w)) {
        h = w / ratio_;
    } else {
        h = c.maxHeight;
        w = h * ratio_;
    }
    // Reached when both maximums are infinite, as there is then no length to derive the other
    // from.
    if (!std::isfinite(w) || !std::isfinite(h)) {
        reportError(QStringLiteral("has unbounded constraints: ") + c.toString());
        return c.smallest();
    }
    if (w > c.maxWidth) {
        w = c.maxWidth;
        h = w / ratio_;
    }
    if (h > c.maxHeight) {
        h = c.maxHeight;
        w = h * ratio_;
    }
    if (w < c.minWidth) {
        w = c.minWidth;
        h = w / ratio_;
    }
    if (h < c.minHeight) {
        h = c.minHeight;
        w = h * ratio_;
    }
    // Raising a side to its minimum can push the other past its maximum again. This clamp settles
    // that case in favour of the constraints, and the ratio is lost.
    return c.constrain({w, h});
}

void RenderAspectRatio::performLayout() {
    setSize(apply(constraints_));
    // The child is held to exactly this size, so its own size cannot affect this box and it is not
    // marked as used.
    if (child_) child_->layout(BoxConstraints::tight(size_));
}

Size RenderAspectRatio::computeDryLayout(const BoxConstraints& c) {
    return apply(c);
}
double RenderAspectRatio::computeMinIntrinsicWidth(double h) {
    // A finite height settles the width by itself: 50 at ratio 2 gives 100. The child is consulted
    // just when the height is infinite.
    if (std::isfinite(h)) return h * ratio_;
    return child_ ? child_->getMinIntrinsicWidth(h) : 0;
}
double RenderAspectRatio::computeMaxIntrinsicWidth(double h) {
    if (std::isfinite(h)) return h * ratio_;
    return child_ ? child_->getMaxIntrinsicWidth(h) : 0;
}
double RenderAspectRatio::computeMinIntrinsicHeight(double w) {
    if (std::isfinite(w)) return w / ratio_;
    return child_ ? child_->getMinIntrinsicHeight(w) : 0;
}
double RenderAspectRatio::computeMaxIntrinsicHeight(double w) {
    if (std::isfinite(w)) return w / ratio_;
    return child_ ? child_->getMaxIntrinsicHeight(w) : 0;
}

void RenderFractionallySizedBox::setFactors(std::optional<double> w, std::optional<double> h, Alignment a) {
    if (assign(widthFactor_, w) | assign(heightFactor_, h) | assign(alignment_, a)) markNeedsLayout();
}

// A factor fixes its axis to that share of the parent's maximum: 0.5 of 400 makes the width
// exactly 200. A factor above 1 lets the child outgrow this box. An axis without a factor keeps
// the parent's limits.
BoxConstraints RenderFractionallySizedBox::inner(const BoxConstraints& c) const {
    BoxConstraints r = c;
    if (widthFactor_) r.minWidth = r.maxWidth = std::max(0.0, c.maxWidth * *widthFactor_);
    if (heightFactor_) r.minHeight = r.maxHeight = std::max(0.0, c.maxHeight * *heightFactor_);
    // Infinity times a positive factor stays infinite and is reported, and that axis falls back to
    // the parent's minimum. A factor of 0 does not get here: the product is NaN, and std::max with
    // 0.0 first returns 0.
    if ((widthFactor_ && !std::isfinite(r.maxWidth)) || (heightFactor_ && !std::isfinite(r.maxHeight))) {
        reportError(QStringLiteral("a size factor was applied to unbounded constraints ") + c.toString());
        r = r.normalize();
        if (!std::isfinite(r.maxWidth) && widthFactor_) r.minWidth = r.maxWidth = c.minWidth;
        if (!std::isfinite(r.maxHeight) && heightFactor_) r.minHeight = r.maxHeight = c.minHeight;
    }
    return r;
}

void RenderFractionallySizedBox::performLayout() {
    if (child_) {
        child_->layout(inner(constraints_), true);
        setSize(constraints_.constrain(child_->size()));
        // The child may be larger than the clamped box. Centred at 150 wide in a box of 100, it
        // gets an offset of -25.
        alignChild(alignment_);
    } else {
        setSize(constraints_.constrain(inner(constraints_).constrain(Size::zero())));
    }
}

Size RenderFractionallySizedBox::computeDryLayout(const BoxConstraints& c) {
    const BoxConstraints in = inner(c);
    return c.constrain(child_ ? child_->getDryLayout(in) : in.constrain(Size::zero()));
}

// The axis names the direction that keeps the parent's constraints; without one the child is free
// in both. clip_ is set in this mode alone, and the other two setters leave it as it was, while
// paint uses it in every mode.
void RenderConstraintsTransformBox::setUnconstrained(std::optional<Axis> axis, Alignment alignment, Clip clip) {
    mode_ = Mode::unconstrained;
    axis_ = axis;
    alignment_ = alignment;
    clip_ = clip;
    markNeedsLayout();
}

void RenderConstraintsTransformBox::setOverflow(std::optional<double> minWidth, std::optional<double> maxWidth,
                                                std::optional<double> minHeight, std::optional<double> maxHeight,
                                                Alignment alignment) {
    mode_ = Mode::overflow;
    minW_ = minWidth;
    maxW_ = maxWidth;
    minH_ = minHeight;
    maxH_ = maxHeight;
    alignment_ = alignment;
    markNeedsLayout();
}

// The box takes the requested size, clamped, while the child still sees the parent's constraints
// and may end up a different size.
void RenderConstraintsTransformBox::setSizedOverflow(Size requested, Alignment alignment) {
    mode_ = Mode::sizedOverflow;
    requested_ = requested;
    alignment_ = alignment;
    markNeedsLayout();
}

BoxConstraints RenderConstraintsTransformBox::childConstraints(const BoxConstraints& c) const {
    switch (mode_) {
    case Mode::unconstrained:
        if (!axis_) return BoxConstraints();
        return *axis_ == Axis::horizontal ? c.widthConstraints() : c.heightConstraints();
    case Mode::overflow:
        // Each limit that was given replaces the parent's and the others are inherited. Such a mix
        // can put a minimum above a maximum, for instance a maximum of 50 with an inherited
        // minimum of 100, so it is normalised before the child sees it.
        return BoxConstraints(minW_.value_or(c.minWidth), maxW_.value_or(c.maxWidth), minH_.value_or(c.minHeight),
                              maxH_.value_or(c.maxHeight))
            .normalize();
    case Mode::sizedOverflow:
        return c;
    }
    return c;
}

Size RenderConstraintsTransformBox::computeDryLayout(const BoxConstraints& c) {
    switch (mode_) {
    case Mode::overflow:
        return c.biggest();
    case Mode::sizedOverflow:
        return c.constrain(requested_);
    case Mode::unconstrained:
        return c.constrain(child_ ? child_->getDryLayout(childConstraints(c)) : Size{});
    }
    return c.smallest();
}

// The moment the size is set depends on the mode. Sized overflow knows it up front, and
// unconstrained takes it from the child. Overflow sets none here, so size_ must already be right
// when this runs, because alignChild reads it.
void RenderConstraintsTransformBox::performLayout() {
    if (mode_ == Mode::sizedOverflow) setSize(constraints_.constrain(requested_));
    if (child_) {
        child_->layout(childConstraints(constraints_), true);
        if (mode_ == Mode::unconstrained) setSize(constraints_.constrain(child_->size()));
        alignChild(alignment_);
    } else if (mode_ == Mode::unconstrained) {
        setSize(constraints_.smallest());
    }
}

void RenderConstraintsTransformBox::paint(PaintingContext& context, Offset offset) {
    if (!child_) return;
    // The child may be larger than the box in each of the modes, so its painting goes through a
    // clip to the box.
    context.pushClipRect(
        offset, Rect::fromOffsetSize({}, size_),
        [this](PaintingContext& c, Offset o) { RenderShiftedBox::paint(c, o); }, clip_);
}

void RenderIntrinsicBox::setSteps(std::optional<double> w, std::optional<double> h) {
    if (assign(stepWidth_, w) | assign(stepHeight_, h)) markNeedsLayout();
}

namespace {
// Rounds up to a multiple of the step: with a step of 50, 105 becomes 150 and 100 stays 100. A
// missing, zero or negative step leaves the input alone, as does an infinite input.
double applyStep(double input, std::optional<double> step) {
    if (!step || *step <= 0 || !std::isfinite(input)) return input;
    return std::ceil(input / *step) * *step;
}
} // namespace

// Needs a child, which both callers check first. On the horizontal axis the width is settled
// before the height is asked for, because the height depends on the width the child will really
// get. The height is touched there just when it has a step.
BoxConstraints RenderIntrinsicBox::childConstraints(const BoxConstraints& c) const {
    BoxConstraints r = c;
    if (axis_ == Axis::horizontal) {
        if (!r.hasTightWidth()) r = r.tighten(applyStep(child_->getMaxIntrinsicWidth(r.maxHeight), stepWidth_));
        if (stepHeight_) r = r.tighten(std::nullopt, applyStep(child_->getMaxIntrinsicHeight(r.maxWidth), stepHeight_));
    } else if (!r.hasTightHeight()) {
        r = r.tighten(std::nullopt, child_->getMaxIntrinsicHeight(r.maxWidth));
    }
    return r;
}

void RenderIntrinsicBox::performLayout() {
    if (!child_) {
        setSize(constraints_.smallest());
        return;
    }
    child_->layout(childConstraints(constraints_), true);
    setSize(child_->size());
}

Size RenderIntrinsicBox::computeDryLayout(const BoxConstraints& c) {
    return child_ ? child_->getDryLayout(childConstraints(c)) : c.smallest();
}

double RenderIntrinsicBox::computeMinIntrinsicWidth(double h) {
    // Layout fixes the child at its maximum intrinsic width on this axis, so the box cannot get
    // narrower than that and the minimum equals the maximum.
    return axis_ == Axis::horizontal ? computeMaxIntrinsicWidth(h) : RenderProxyBox::computeMinIntrinsicWidth(h);
}
double RenderIntrinsicBox::computeMaxIntrinsicWidth(double h) {
    if (!child_) return 0;
    return applyStep(child_->getMaxIntrinsicWidth(h), axis_ == Axis::horizontal ? stepWidth_ : std::nullopt);
}
double RenderIntrinsicBox::computeMinIntrinsicHeight(double w) {
    return axis_ == Axis::vertical ? computeMaxIntrinsicHeight(w) : RenderProxyBox::computeMinIntrinsicHeight(w);
}
double RenderIntrinsicBox::computeMaxIntrinsicHeight(double w) {
    if (!child_) return 0;
    return applyStep(child_->getMaxIntrinsicHeight(w), axis_ == Axis::horizontal ? stepHeight_ : std::nullopt);
}

void RenderBaseline::setBaseline(double baseline, TextBaseline type) {
    if (assign(baseline_, baseline) | assign(type_, type)) markNeedsLayout();
}

void RenderBaseline::performLayout() {
    if (!child_) {
        setSize(constraints_.smallest());
        return;
    }
    child_->layout(constraints_.loosen(), true);
    // Asked after the child's layout, as the distance depends on it. Without a baseline, the
    // child's bottom edge is used.
    const double childBaseline = child_->getDistanceToBaseline(type_).value_or(child_->size().height);
    // With a target of 30 and a child baseline of 12, the child moves down 18, and a child 20 high
    // makes the box 38 high. If the child's baseline lies below the target, the offset is negative
    // and the child starts above the box.
    const double top = baseline_ - childBaseline;
    child_->parentDataAs<BoxParentData>()->offset = {0, top};
    setSize(constraints_.constrain({child_->size().width, top + child_->size().height}));
}

void RenderOffstage::setOffstage(bool offstage) {
    if (assign(offstage_, offstage)) markNeedsLayout();
}

void RenderOffstage::performLayout() {
    if (!offstage_) return RenderProxyBox::performLayout();
    // A hidden child is still laid out, so its size stays available. This box takes the smallest
    // size whatever the child does, so the child's size is not marked as used.
    if (child_) child_->layout(constraints_);
    setSize(constraints_.smallest());
}

void RenderOffstage::paint(PaintingContext& context, Offset offset) {
    if (!offstage_) RenderProxyBox::paint(context, offset);
}

bool RenderOffstage::hitTest(HitTestResult& result, Offset position) {
    return !offstage_ && RenderProxyBox::hitTest(result, position);
}

double RenderOffstage::computeMinIntrinsicWidth(double h) {
    // Reports no wish for space while hidden, in line with the size taken in performLayout.
    return offstage_ ? 0 : RenderProxyBox::computeMinIntrinsicWidth(h);
}
double RenderOffstage::computeMaxIntrinsicWidth(double h) {
    return offstage_ ? 0 : RenderProxyBox::computeMaxIntrinsicWidth(h);
}
double RenderOffstage::computeMinIntrinsicHeight(double w) {
    return offstage_ ? 0 : RenderProxyBox::computeMinIntrinsicHeight(w);
}
double RenderOffstage::computeMaxIntrinsicHeight(double w) {
    return offstage_ ? 0 : RenderProxyBox::computeMaxIntrinsicHeight(w);
}
std::optional<double> RenderOffstage::computeDistanceToActualBaseline(TextBaseline b) {
    return offstage_ ? std::nullopt : RenderProxyBox::computeDistanceToActualBaseline(b);
}

bool RenderPointerFilter::hitTest(HitTestResult& result, Offset position) {
    // Ignoring comes before absorbing. It returns false, so what lies behind this box can still be
    // hit. The callback is asked at each hit test, so its answer may change without a rebuild.
    if (ignoring || (ignoringWhen && ignoringWhen())) return false;
    // Returns true without testing the child or adding anything to the result: the pointer stops
    // here, and neither the child nor this box receives the event.
    if (absorbing) return size_.contains(position);
    return RenderProxyBox::hitTest(result, position);
}

// The registered callbacks hold a bare pointer to this object, so they must be gone before it is.
RenderCustomPaint::~RenderCustomPaint() {
    listen(false);
}

void RenderCustomPaint::setPainters(std::shared_ptr<const CustomPainter> painter,
                                    std::shared_ptr<const CustomPainter> foreground, Size preferredSize) {
    // Asks the new painter whether it differs from the old one, but just when both are of the same
    // type, since a painter can compare itself with its own kind. A painter that appears, vanishes
    // or changes type needs a repaint.
    auto differs = [](const std::shared_ptr<const CustomPainter>& a, const std::shared_ptr<const CustomPainter>& b) {
        if (a == b) return false;
        if (!a || !b || typeOf(*a) != typeOf(*b)) return true;
        return a->shouldRepaint(*b);
    };
    // Must come before the moves, while the old painters are still there to compare with.
    const bool repaint = differs(painter, painter_) || differs(foreground, foreground_);
    const bool relisten = attached();
    // The listeners come off while the old painters are still held, and go onto the new ones even
    // when no repaint is needed. A detached object skips both steps, as attach will register them.
    if (relisten) listen(false);
    painter_ = std::move(painter);
    foreground_ = std::move(foreground);
    if (relisten) listen(true);
    if (repaint) markNeedsPaint();
    if (assign(preferred_, preferredSize)) markNeedsLayout();
}

// Turning off empties the list, so doing it twice does no harm. Turning on adds to the list
// without checking it, so it must follow a turning off, or one notification would arrive twice.
void RenderCustomPaint::listen(bool on) {
    if (!on) {
        for (auto& [l, id] : listening_)
            l->removeListener(id);
        listening_.clear();
        return;
    }
    for (const auto* p : {painter_.get(), foreground_.get()}) {
        if (p && p->repaint())
            listening_.emplace_back(p->repaint(), p->repaint()->addListener([this] { markNeedsPaint(); }));
    }
}

void RenderCustomPaint::attach(PipelineOwner* owner) {
    RenderProxyBox::attach(owner);
    listen(true);
}

void RenderCustomPaint::detach() {
    // The reverse of the order in attach: notifications stop before the object leaves its owner.
    listen(false);
    RenderProxyBox::detach();
}

Size RenderCustomPaint::computeDryLayout(const BoxConstraints& c) {
    // The preferred size counts just for a box without a child.
    return child_ ? child_->getDryLayout(c) : c.constrain(preferred_);
}

void RenderCustomPaint::paint(PaintingContext& context, Offset offset) {
    Canvas& canvas = context.canvas();
    // Painters draw with the box's top left corner as their origin. Saving and restoring undoes
    // the move, together with any clip or transform a painter leaves behind, before the child is
    // painted.
    auto run = [&](const CustomPainter& p) {
        canvas.save();
        canvas.translate(offset.dx, offset.dy);
        p.paint(canvas, size_);
        canvas.restore();
    };
    if (painter_) run(*painter_);
    RenderProxyBox::paint(context, offset);
    if (foreground_) run(*foreground_);
}

bool RenderCustomPaint::hitTestChildren(HitTestResult& result, Offset position) {
    // The foreground lies above the child, so it is asked first and a hit ends the search. A
    // foreground painter that gives no answer counts as a miss, so it does not block the child.
    if (foreground_ && foreground_->hitTest(position).value_or(false)) return true;
    return RenderProxyBox::hitTestChildren(result, position);
}

bool RenderCustomPaint::hitTestSelf(Offset position) {
    // Here no answer counts as a hit, the opposite of the foreground: a background painter makes
    // the whole box respond unless it says otherwise.
    return painter_ && painter_->hitTest(position).value_or(true);
}

void RenderCustomSingleChildLayoutBox::setDelegate(std::shared_ptr<const SingleChildLayoutDelegate> d) {
    // The new delegate is compared with the old one before the move replaces it. Two delegates of
    // the same type decide for themselves; a missing one or a change of type needs a layout.
    const bool relayout = !delegate_ || !d || typeOf(*delegate_) != typeOf(*d) || d->shouldRelayout(*delegate_);
    delegate_ = std::move(d);
    if (relayout) markNeedsLayout();
}

Size RenderCustomSingleChildLayoutBox::computeDryLayout(const BoxConstraints& c) {
    return c.constrain(delegate_ ? delegate_->getSize(c) : c.biggest());
}

void RenderCustomSingleChildLayoutBox::performLayout() {
    setSize(computeDryLayout(constraints_));
    // The size depends on the constraints and the delegate alone, so it is set first. Without a
    // delegate the child is not laid out at all.
    if (!child_ || !delegate_) return;
    const BoxConstraints cc = delegate_->getConstraintsForChild(constraints_);
    // Tight constraints fix the child's size in advance, so a later change inside it cannot alter
    // its position here and need not reach this box.
    child_->layout(cc, !cc.isTight());
    child_->parentDataAs<BoxParentData>()->offset = delegate_->getPositionForChild(size_, child_->size());
}

void RenderColorFiltered::setColorFilter(const ColorFilter& f) {
    if (assign(filter_, f)) markNeedsPaint();
}

void RenderColorFiltered::paint(PaintingContext& context, Offset offset) {
    // The bounds already contain the offset, so the painter ignores the one it is handed and
    // paints at the captured offset, in the same coordinates as the bounds.
    context.pushLayer(Rect::fromOffsetSize(offset, size_), Paint{.colorFilter = filter_},
                      [this, offset](PaintingContext& c, Offset) { RenderProxyBox::paint(c, offset); });
}

void RenderBackdropFilter::setBlur(double sigmaX, double sigmaY) {
    if (assign(sigmaX_, sigmaX) | assign(sigmaY_, sigmaY)) markNeedsPaint();
}

void RenderBackdropFilter::paint(PaintingContext& context, Offset offset) {
    Canvas& canvas = context.canvas();
    // Blurs what is already on the canvas, so it has to run before the child is painted, which
    // then stays sharp. The area is the current clip, not this box; a surrounding clip is what
    // confines it.
    canvas.blurBackdrop(canvas.getLocalClipBounds(), sigmaX_, sigmaY_);
    RenderProxyBox::paint(context, offset);
}

void RenderView::setConfiguration(Size size, double devicePixelRatio) {
    if (assign(size_config_, size)) markNeedsLayout();
    // The pixel ratio does not enter into layout, so a change of it needs just a repaint.
    if (assign(dpr_, devicePixelRatio)) markNeedsPaint();
}

// The root has no parent to hand it constraints, so it sets constraints_ and size_ itself from the
// configuration and holds the child to exactly that size.
void RenderView::performLayout() {
    constraints_ = BoxConstraints::tight(size_config_);
    size_ = size_config_;
    hasSize_ = true;
    if (child_) child_->layout(constraints_);
}

void RenderView::paint(PaintingContext& context, Offset offset) {
    if (child_) context.paintChild(child_, offset);
}

bool RenderView::hitTest(HitTestResult& result, Offset position) {
    if (child_) child_->hitTest(result, position);
    // Added after the child's entries, so the root comes last in the path. It also receives
    // pointers that miss everything else, whatever the position.
    result.add(this, position);
    return true;
}

// Only the exact type vouches for its painting: a subclass may paint what a worker thread must not touch.
bool RenderProxyBox::paintsOffThread() const {
    // A derived type that does not override this gets false, because its typeid is not the one
    // named here. It is then painted on the UI thread until it vouches for itself with its own
    // override.
    return typeid(*this) == typeid(RenderProxyBox);
}
bool RenderShiftedBox::paintsOffThread() const {
    return typeid(*this) == typeid(RenderShiftedBox);
}
bool RenderPointerListener::paintsOffThread() const {
    return typeid(*this) == typeid(RenderPointerListener);
}
bool RenderConstrainedBox::paintsOffThread() const {
    return typeid(*this) == typeid(RenderConstrainedBox);
}
bool RenderLimitedBox::paintsOffThread() const {
    return typeid(*this) == typeid(RenderLimitedBox);
}
bool RenderPadding::paintsOffThread() const {
    return typeid(*this) == typeid(RenderPadding);
}
bool RenderPositionedBox::paintsOffThread() const {
    return typeid(*this) == typeid(RenderPositionedBox);
}
bool RenderDecoratedBox::paintsOffThread() const {
    return typeid(*this) == typeid(RenderDecoratedBox);
}
bool RenderColoredBox::paintsOffThread() const {
    return typeid(*this) == typeid(RenderColoredBox);
}
bool RenderRepaintBoundary::paintsOffThread() const {
    return typeid(*this) == typeid(RenderRepaintBoundary);
}
bool RenderOpacity::paintsOffThread() const {
    return typeid(*this) == typeid(RenderOpacity);
}
bool RenderTransform::paintsOffThread() const {
    return typeid(*this) == typeid(RenderTransform);
}
bool RenderAspectRatio::paintsOffThread() const {
    return typeid(*this) == typeid(RenderAspectRatio);
}
bool RenderFractionallySizedBox::paintsOffThread() const {
    return typeid(*this) == typeid(RenderFractionallySizedBox);
}
bool RenderOffstage::paintsOffThread() const {
    return typeid(*this) == typeid(RenderOffstage);
}
bool RenderIntrinsicBox::paintsOffThread() const {
    return typeid(*this) == typeid(RenderIntrinsicBox);
}

// Each of these draws only inside its box; a child placed past it is found as it paints.
bool RenderConstrainedBox::paintsInsideBox() const {
    return typeid(*this) == typeid(RenderConstrainedBox);
}
bool RenderPadding::paintsInsideBox() const {
    return typeid(*this) == typeid(RenderPadding);
}
bool RenderPositionedBox::paintsInsideBox() const {
    return typeid(*this) == typeid(RenderPositionedBox);
}
// Unlike paintsOffThread, this answer can change during the object's life, because it depends on
// the decoration currently set.
bool RenderDecoratedBox::paintsInsideBox() const {
    return typeid(*this) == typeid(RenderDecoratedBox) && decorationStaysInBox(*decoration_);
}
bool RenderColoredBox::paintsInsideBox() const {
    return typeid(*this) == typeid(RenderColoredBox);
}
bool RenderRepaintBoundary::paintsInsideBox() const {
    return typeid(*this) == typeid(RenderRepaintBoundary);
}

} // namespace kit
