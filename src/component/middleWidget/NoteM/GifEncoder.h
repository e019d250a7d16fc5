#pragma once
// GIF encoding of one picture (its first frame), through giflib: Qt reads GIF but cannot write it.
#include <QtCore/QByteArray>

#include <optional>

class QImage;

// Reduced to a palette of at most 256 colours; none when the image is empty or the encoder fails.
std::optional<QByteArray> encodeGif(const QImage& image);
