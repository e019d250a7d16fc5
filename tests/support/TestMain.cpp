#include <gtest/gtest.h>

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
    return RUN_ALL_TESTS();
}
