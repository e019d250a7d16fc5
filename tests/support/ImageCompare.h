#pragma once
// Comparing a screenshot with its reference image.
#include <QtGui/QImage>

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

} // namespace testsupport
