/*
 * Shows an image block's picture, or a button that lets the user pick one, and turns the picked
 * file into what the block stores. The block holds the picture as Base64 text and as raw bytes,
 * plus a decoded image as a cache. Picking sets text and bytes together and updates the block; the
 * next build then decodes the new bytes. Building uses the bytes first and falls back to the text.
 */
#include "component/middleWidget/NoteM/NoteImageM.h"

#include "component/middleWidget/NoteM/GifEncoder.h"
#include "component/widget/NoteT/NoteImageT.h"
#include "engine/VarnToast.h"
#include "kit/material/Buttons.h"
#include "kit/widgets/Basic.h"
#include "kit/widgets/Text.h"
#include "platform/Services.h"

#include <QtCore/QBuffer>
#include <QtCore/QDebug>
#include <QtGui/QImage>

using namespace Qt::Literals::StringLiterals;

namespace {

void noteImageTip(const QString& text) {
    VarnToast::showText(text, VarnToast::colorOfKind(u"e"_s));
}

// Decoding is tied to the named format, so a file whose content does not match its suffix fails
// here. None is returned when either reading or writing fails.
std::optional<QByteArray> noteImageReencoded(const QByteArray& bytes, const char* format) {
    const QImage image = QImage::fromData(bytes, format);
    if (image.isNull()) return std::nullopt;
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, format)) return std::nullopt;
    return out;
}

// The picture of the block's bytes, decoded once and kept with the block.
const QImage* noteBlockImage(NoteImageTBlock& block) {
    // The text is decoded only while there are no bytes. If it is invalid the bytes stay unset,
    // and the next build tries again.
    if (!block.imageBytes && block.image) {
        auto decoded = QByteArray::fromBase64Encoding(block.image->toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        // Text that is no Base64 shows as no image.
        if (decoded) block.imageBytes = std::move(*decoded);
    }
    if (!block.imageBytes) return nullptr;
    // Compares buffers, not contents, which costs nothing for large pictures. decodedFrom shares
    // the buffer and so keeps it alive, which means a new picture cannot turn up at the same
    // address and pass for the old one.
    if (!block.decodedImage || !block.decodedFrom.isSharedWith(*block.imageBytes)) {
        block.decodedImage = std::make_shared<QImage>(QImage::fromData(*block.imageBytes));
        block.decodedFrom = *block.imageBytes;
    }
    // Bytes that do not decode leave a null image in the cache, so they are not decoded again on
    // each build. The returned pointer belongs to the block.
    return block.decodedImage->isNull() ? nullptr : block.decodedImage.get();
}

// Nobody awaits this task when the button starts it, so exceptions have to be caught and logged
// here.
QCoro::Task<void> imagePickDetached(std::weak_ptr<NoteImageTBlock> block) {
    try {
        co_await NoteImageM::pickImage(std::move(block));
    } catch (const std::exception& e) {
        qWarning().noquote() << e.what();
    }
}

} // namespace

// The suffix decides, in any letter case. A file without data counts as empty bytes, which fail to
// decode and end in the tip.
std::optional<QByteArray> NoteImageM::imageBytesOf(const platform::PickedFile& file) {
    const QString name = file.name.toLower();
    const QByteArray bytes = file.data.value_or(QByteArray());
    if (name.endsWith(u".jpg"_s) || name.endsWith(u".jpeg"_s)) {
        auto out = noteImageReencoded(bytes, "JPEG");
        if (!out) noteImageTip(u"无效的jpg图片数据"_s);
        return out;
    }
    if (name.endsWith(u".png"_s)) {
        auto out = noteImageReencoded(bytes, "PNG");
        if (!out) noteImageTip(u"无效的png图片数据"_s);
        return out;
    }
    if (name.endsWith(u".gif"_s)) {
        const QImage image = QImage::fromData(bytes, "GIF");
        auto out = image.isNull() ? std::nullopt : encodeGif(image);
        if (!out) noteImageTip(u"无效的gif图片数据"_s);
        return out;
    }
    // Other kinds are kept as read, once they are known to be a picture.
    if (QImage::fromData(bytes).isNull()) {
        noteImageTip(u"无效的图片数据"_s);
        return std::nullopt;
    }
    return bytes;
}

QCoro::Task<void> NoteImageM::pickImage(std::weak_ptr<NoteImageTBlock> weak) {
    auto picker = platform::services().filePicker;
    if (!picker) co_return;
    const platform::FilePickRequest request{
        .kind = platform::FileKind::Image, .title = {}, .extensions = {}, .multiple = false, .readData = true};
    const std::vector<platform::PickedFile> files = co_await picker->pick(request);
    // Locked only after the wait, so an open picker does not keep a deleted block alive.
    auto block = weak.lock();
    if (files.empty() || !block) co_return;
    const platform::PickedFile& file = files.front();
    std::optional<QByteArray> bytes = imageBytesOf(file);
    if (!bytes) co_return;
    qInfo().noquote() << file.name;
    // The text is made before the bytes are moved away. Both must change together: noteBlockImage
    // prefers the bytes, so new text alone would leave the old picture showing.
    block->image = QString::fromLatin1(bytes->toBase64());
    block->imageBytes = std::move(*bytes);
    block->update();
}

kit::WidgetRef NoteImageM::build(kit::BuildContext&) const {
    auto block = props.block.lock();
    const QImage* image = block ? noteBlockImage(*block) : nullptr;
    if (!image) {
        std::weak_ptr<NoteImageTBlock> weak = props.block;
        return kit::make<kit::Container>(
            {.width = kit::kInfinity,
             .alignment = kit::Alignment::center(),
             .child = kit::make<kit::TextButton>({.onPressed = [weak] { imagePickDetached(weak); },
                                                  .child = kit::make<kit::Text>({.data = u"设置图片"_s})})});
    }
    // An 800 by 400 picture has ratio 2; in a width of 1000 with the default factor 0.5 it shows
    // 500 wide and 250 high. The test avoids a division by zero.
    const double ratio = image->height() > 0 ? double(image->width()) / image->height() : 1;
    return kit::make<kit::Center>(
        {.child = kit::make<kit::FractionallySizedBox>(
             {.widthFactor = props.widthFactor.value_or(0.5),
              .child = kit::make<kit::AspectRatio>(
                  {.aspectRatio = ratio,
                   .child = kit::make<kit::DecoratedBox>(
                       {.decoration = kit::BoxDecoration{
                            .image = kit::DecorationImage{.image = *image, .fit = kit::BoxFit::fill}}})})})});
}
