/*
 * Wraps a child in a repaint boundary and lets scripts capture it as a PNG. The script method
 * leads to the static saveImage() and on to capturePng(), which asks RepaintBoundaryM for the
 * boundary instead of using the component the script called. Each failure on the way is raised as
 * a std::runtime_error.
 */
#include "component/widget/RepaintBoundaryT.h"

#include "component/middleWidget/RepaintBoundaryM.h"
#include "kit/rendering/RenderProxyBox.h"

#include <QtCore/QBuffer>
#include <QtGui/QImage>

#include <stdexcept>

using namespace Qt::Literals::StringLiterals;
using base::Value;

RepaintBoundaryT::RepaintBoundaryT()
    : Descriptor(u"渲染边界"_s, u"RepaintBoundaryT"_s, u"child"_s) {}

KeyTable<RepaintBoundaryT> RepaintBoundaryT::describe() {
    return KeyTable<RepaintBoundaryT>().alias().slot(u"child"_s, &RepaintBoundaryT::child);
}

kit::WidgetRef RepaintBoundaryT::build() {
    return kit::make<RepaintBoundaryM>({.child = layout_family::orEmptyBox(layout_family::childView(child, this))});
}

ExtendedMethodList RepaintBoundaryT::getExtendedMethodList() {
    ExtendedMethodList methods = Component::getExtendedMethodList();
    // The lambda captures no component, because the capture does not depend on which instance the
    // method is called on.
    methods.insert(u"saveImage"_s, layout_family::makeScriptMethod([](std::span<const Value>) {
                       saveImage();
                       return Value();
                   }));
    return methods;
}

QByteArray RepaintBoundaryT::capturePng() {
    kit::RenderRepaintBoundary* boundary = RepaintBoundaryM::captureBoundary();
    if (!boundary) throw std::runtime_error("no repaint boundary is on screen to capture");
    const kit::PaintLayer* layer = boundary->layer();
    // The layer supplies the pixel ratio for the image, so it must exist and have a positive
    // ratio. A boundary that is waiting for a repaint is refused too, since its layer no longer
    // matches its content.
    if (!layer || layer->devicePixelRatio <= 0 || boundary->needsPaint())
        throw std::runtime_error("the repaint boundary has not been painted yet");
    const QImage image = boundary->toImage(layer->devicePixelRatio);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // QImage::save returns false for a null image, so a capture that produced no pixels also ends
    // here.
    if (!image.save(&buffer, "PNG") || png.isEmpty())
        throw std::runtime_error("the captured image could not be encoded");
    return png;
}

void RepaintBoundaryT::saveImage() {
    // A failed capture raises its own error on this line, so the script sees that message and not
    // the one about sharing.
    const QByteArray png = capturePng();
    // The desktop has no WeChat SDK that shares images: the capture is made, and the share reports its absence.
    throw std::runtime_error("sharing to WeChat is not available on this platform");
}
