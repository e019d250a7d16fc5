#pragma once
// Comparing a screenshot with its reference image.
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtGui/QImage>

#include <gtest/gtest.h>

#include <cstdlib>

namespace testsupport {

// The share of pixels whose channels differ by more than `tolerance`; 1 when the sizes differ.
inline double differingShare(const QImage& a, const QImage& b, int tolerance) {
    if (a.size() != b.size()) return 1;
    qint64 differing = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            if (std::abs(qRed(p) - qRed(q)) > tolerance || std::abs(qGreen(p) - qGreen(q)) > tolerance ||
                std::abs(qBlue(p) - qBlue(q)) > tolerance)
                ++differing;
        }
    return double(differing) / double(a.width() * a.height());
}

// Expects `image` to match the PNG at `reference` but for a few pixels; KIT_UPDATE_REFERENCE=1 writes the reference
// instead. A differing image is saved to the temp folder for a look.
inline void expectMatchesReference(const QImage& image, const QString& reference) {
    const QImage shot = image.convertToFormat(QImage::Format_RGB32);
    if (qEnvironmentVariableIntValue("KIT_UPDATE_REFERENCE") == 1) {
        ASSERT_TRUE(shot.save(reference));
        GTEST_SKIP() << "reference written to " << reference.toStdString();
    }
    const QImage expected = QImage(reference).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(expected.isNull()) << "no reference image; run once with KIT_UPDATE_REFERENCE=1";
    const double share = differingShare(shot, expected, 24);
    const QString actual = QDir::temp().filePath(QFileInfo(reference).baseName() + QStringLiteral("_actual.png"));
    if (share >= 0.005) shot.save(actual);
    EXPECT_LT(share, 0.005) << "the view differs from its reference; this run's image is " << actual.toStdString();
}

} // namespace testsupport
