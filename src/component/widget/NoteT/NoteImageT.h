#pragma once
// A picture kept inside the note as the Base64 text of its bytes.
#include "component/widget/NoteT/NoteBlock.h"

#include <QtCore/QByteArray>

class QImage;

class NoteImageTBlock final : public NoteBlock<NoteImageTBlock> {
public:
    NoteImageTBlock();
    std::optional<QString> image;
    std::optional<QString> imageUrl;
    std::optional<double> widthFactor;
    // The decoded or picked bytes, kept for every later build.
    std::optional<QByteArray> imageBytes;
    // The picture of imageBytes, decoded once for all builds.
    std::shared_ptr<QImage> decodedImage;
    QByteArray decodedFrom;
    static KeyTable<NoteImageTBlock> describe();
    kit::WidgetRef build() override;
};
