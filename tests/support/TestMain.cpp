#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>

#if defined(VARN_TEST_WIDGETS)
#include <QtWidgets/QApplication>
using TestApp = QApplication;
#elif defined(VARN_TEST_GUI)
#include <QtGui/QGuiApplication>
using TestApp = QGuiApplication;
#else
#include <QtCore/QCoreApplication>
using TestApp = QCoreApplication;
#endif

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    TestApp app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    // What the last cases handed to the event loop for deletion (a finished task's future watcher, a closed view)
    // goes now: no loop turns after them, and the leak check at exit would count it.
    for (int round = 0; round < 4; ++round)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return result;
}
