#pragma once
// Paints its child into a layer of its own; the script method saveImage captures that layer as a PNG image.
#include "component/widget/LayoutFamily.h"

#include <QtCore/QByteArray>

class RepaintBoundaryT final : public Descriptor<RepaintBoundaryT> {
public:
    RepaintBoundaryT();

    ComponentRef child;

    static KeyTable<RepaintBoundaryT> describe();
    kit::WidgetRef build() override;
    ExtendedMethodList getExtendedMethodList() override;

    // The PNG of the boundary placed on screen last, at the window's pixel ratio; raises when no boundary holds the
    // capture key or it has not been painted yet.
    static QByteArray capturePng();
    // Captures and shares to a WeChat chat; without a WeChat SDK that shares, raises after capturing.
    static void saveImage();
};
