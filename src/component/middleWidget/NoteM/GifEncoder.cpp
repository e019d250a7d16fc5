/*
 * Encodes an image as a single-frame GIF in memory. The pixels are split into red, green and blue
 * planes, reduced to a palette of at most 256 colours, and written by giflib through a callback
 * that appends to the result. A null image or a failing giflib step gives nullopt.
 */
#include "component/middleWidget/NoteM/GifEncoder.h"

#include <QtGui/QImage>

#include <gif_lib.h>

#include <vector>

namespace {

int appendGifBytes(GifFileType* gif, const GifByteType* data, int length) {
    // UserData is the byte array handed to EGifOpen. Returning the full length tells giflib that
    // the write succeeded.
    static_cast<QByteArray*>(gif->UserData)->append(reinterpret_cast<const char*>(data), length);
    return length;
}

} // namespace

std::optional<QByteArray> encodeGif(const QImage& source) {
    if (source.isNull()) return std::nullopt;
    const QImage image = source.convertToFormat(QImage::Format_RGB888);
    const int width = image.width();
    const int height = image.height();
    const auto pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    std::vector<GifByteType> red(pixels), green(pixels), blue(pixels), indexed(pixels);
    for (int y = 0; y < height; ++y) {
        const uchar* line = image.constScanLine(y);
        for (int x = 0; x < width; ++x) {
            // The planes are packed while image rows may be padded, hence the separate line
            // pointer. At width 5, pixel x 2, y 1 has index 7 and reads bytes 6 to 8 of its line.
            const std::size_t i = static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + x;
            red[i] = line[x * 3];
            green[i] = line[x * 3 + 1];
            blue[i] = line[x * 3 + 2];
        }
    }
    int colorCount = 256;
    std::vector<GifColorType> palette(256);
    if (GifQuantizeBuffer(static_cast<unsigned>(width), static_cast<unsigned>(height), &colorCount, red.data(),
                          green.data(), blue.data(), indexed.data(), palette.data()) == GIF_ERROR)
        return std::nullopt;

    // The quantizer may lower colorCount, but a colour map's size must be a power of two, so all
    // 256 entries are passed.
    ColorMapObject* map = GifMakeMapObject(256, palette.data());
    if (!map) return std::nullopt;
    QByteArray out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, appendGifBytes, &error);
    bool ok = gif != nullptr;
    ok = ok && EGifPutScreenDesc(gif, width, height, 8, 0, map) == GIF_OK;
    ok = ok && EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr) == GIF_OK;
    for (int y = 0; ok && y < height; ++y)
        ok = EGifPutLine(gif, indexed.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width), width) ==
             GIF_OK;
    // Runs even after a failed write, because closing also frees gif. It writes the file's end
    // too, so its failure voids the result.
    if (gif && EGifCloseFile(gif, &error) != GIF_OK) ok = false;
    GifFreeMapObject(map);
    if (!ok) return std::nullopt;
    return out;
}
