#pragma once
// How much two pictures of the same scene differ, and what they show.

#include <QImage>
#include <cstdlib>

// The share of pixels whose red, green and blue differ by more than `tolerance` in sum; 1 for
// pictures of different sizes or no picture.
inline double DifferingShare(const QImage& a, const QImage& b, int tolerance) {
    if (a.size() != b.size() || a.isNull()) {
        return 1.0;
    }
    qint64 differ = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            const int distance = std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) +
                                 std::abs(qBlue(p) - qBlue(q));
            differ += distance > tolerance ? 1 : 0;
        }
    }
    return static_cast<double>(differ) / (static_cast<double>(a.width()) * a.height());
}

// The pixels for which the test holds.
template <typename Test>
int PixelsWhere(const QImage& image, Test test) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            count += test(image.pixel(x, y)) ? 1 : 0;
        }
    }
    return count;
}

// The pixels that are clearly green (a green backdrop, say).
inline int GreenPixels(const QImage& image) {
    return PixelsWhere(
        image, [](QRgb p) { return qGreen(p) > qRed(p) + 50 && qGreen(p) > qBlue(p) + 50; });
}
