#include "kit/painting/Canvas.h"

#include <gtest/gtest.h>

#include <QtGui/QPainter>

using namespace kit;
using namespace Qt::StringLiterals;

namespace {

QStringList warnings;

void collect(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtWarningMsg) warnings << message;
}

// Layers inside layers grow the canvas's stack; each layer must keep painting into its own image.
TEST(CanvasLayers, NestedLayersCompositeWithoutLosingTheirImages) {
    for (int depth : {1, 2, 3, 5, 9}) {
        QImage image(10, 10, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        warnings.clear();
        const QtMessageHandler previous = qInstallMessageHandler(collect);
        {
            QPainter painter(&image);
            Canvas canvas(&painter);
            for (int i = 0; i < depth; ++i)
                canvas.saveLayer(std::nullopt, Paint{.color = Colors::black.withOpacity(i == 0 ? 0.5 : 1.0)});
            canvas.drawRect(Rect::fromLTWH(0, 0, 10, 10), Paint{.color = Colors::black});
            canvas.restoreToCount(1);
        }
        qInstallMessageHandler(previous);
        EXPECT_TRUE(warnings.isEmpty()) << depth << ": " << warnings.join(u"; "_s).toStdString();
        // Black at half opacity over white.
        EXPECT_NEAR(QColor(image.pixel(5, 5)).red(), 128, 2) << depth;
    }
}

} // namespace
