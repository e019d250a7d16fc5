#pragma once
// An image block: its picture centred at a share of the width, or the button that picks one.
#include "kit/widgets/Framework.h"

#include <QCoro/QCoroTask>
#include <QtCore/QByteArray>

class NoteImageTBlock;
namespace platform {
struct PickedFile;
}

class NoteImageM final : public kit::StatelessWidget {
public:
    struct Props {
        kit::KeyRef key{};
        std::optional<double> widthFactor{};
        std::weak_ptr<NoteImageTBlock> block{};
    };
    explicit NoteImageM(Props p)
        : StatelessWidget(p.key)
        , props(std::move(p)) {}
    const Props props;
    kit::WidgetRef build(kit::BuildContext& context) const override;

    // Asks the file picker for an image and stores it in the block; a cancel changes nothing.
    static QCoro::Task<void> pickImage(std::weak_ptr<NoteImageTBlock> block);
    // The bytes a picked file is stored as, or none (after a red tip) when it is no image of its kind.
    static std::optional<QByteArray> imageBytesOf(const platform::PickedFile& file);
};
