#include "kit/host/WindowHost.h"
#include "kit/widgets/Basic.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QTimer>
#include <QtGui/QMouseEvent>

#include <gtest/gtest.h>

using namespace kit;

TEST(WindowHost, paintsOnExposeAndRoutesMouse) {
    int downs = 0;
    WindowHost window;
    window.resize(120, 80);
    window.setRoot(make<Listener>({.behavior = HitTestBehavior::opaque,
                                   .onPointerDown = [&downs](const PointerEvent&) { ++downs; },
                                   .child = make<ColoredBox>({.color = Color(0xFFFF0000)})}));
    window.show();
    // Frames come from timers: let the loop really wait, so a loaded machine still gets its first frame.
    QElapsedTimer elapsed;
    elapsed.start();
    while (window.binding().frameImage().isNull() && elapsed.elapsed() < 5000) {
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
    }
    const QImage& frame = window.binding().frameImage();
    ASSERT_FALSE(frame.isNull());
    EXPECT_EQ(frame.size(), QSize(120, 80) * window.devicePixelRatio());
    EXPECT_EQ(QColor::fromRgba(frame.pixel(10, 10)), QColor(255, 0, 0));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(30, 30), QPointF(30, 30), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &press);
    EXPECT_EQ(downs, 1);
}
