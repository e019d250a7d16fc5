#pragma once
// A picture from a web address; in cloud-storage mode it is fetched at the width the layout offers and carries an
// edit control that uploads, replaces or clears it.
#include "component/enum/BlendMode.h"
#include "component/enum/BoxFit.h"
#include "component/middleWidget/CloudFiles.h"
#include "component/staticConst/Alignment.h"
#include "component/widget/LayoutFamily.h"

class ImageT final : public Descriptor<ImageT> {
public:
    // The palette passes the empty address.
    explicit ImageT(std::optional<QString> src = QString());

    std::optional<QString> src;
    std::optional<double> scale;
    std::optional<QString> semanticLabel;
    std::optional<bool> excludeFromSemantics;
    std::optional<double> width;
    std::optional<double> height;
    std::optional<kit::Color> color;
    std::optional<kit::BlendMode> colorBlendMode;
    std::optional<kit::BoxFit> fit;
    std::optional<kit::Alignment> alignment;
    std::optional<bool> matchTextDirection;
    std::optional<bool> gaplessPlayback;
    std::optional<bool> isAntiAlias;
    std::optional<std::int64_t> cacheWidth;
    std::optional<std::int64_t> cacheHeight;
    std::optional<bool> usingDiVazuCloudStorage;
    std::optional<bool> allowEditing;

    static KeyTable<ImageT> describe();
    kit::WidgetRef build() override;

    // The address shown for `address` when the layout offers `maxWidth`: a bucket address asks the storage for
    // a copy of that width (300 when unbounded); other addresses stand as they are.
    static QString cloudDisplayAddress(const QString& address, double maxWidth);

    // The engine's placeholder picture, shown where an image cannot be loaded.
    static kit::WidgetRef unknownPicture();

    // The edit control's steps, also reached by tests: the upload button and a pick in the edit menu.
    QCoro::Task<void> uploadStep();
    QCoro::Task<void> menuStep(QString choice);

private:
    CloudEditBusy editBusy_ = std::make_shared<bool>(false);
};
