#pragma once

#include "kit/foundation/KitErrors.h"
#include "kit/widgets/Framework.h"

namespace kit {

// Stands in for a subtree whose build threw: a red box with the message, as large as its parent allows (a small
// box where the parent is unbounded). The rest of the tree builds and works as usual.
struct ErrorWidgetProps {
    KeyRef key{};
    QString message{};
};
class ErrorWidget : public PropsWidget<LeafRenderObjectWidget, ErrorWidgetProps> {
public:
    using PropsWidget::PropsWidget;
    void updateRenderObject(BuildContext& context, RenderObject& r) const override;

    // Makes the stand-in for a caught build error; an application may replace it (a quieter look in production).
    using Builder = std::function<WidgetRef(const KitErrorDetails&)>;
    static void setBuilder(Builder builder);
    static WidgetRef build(const KitErrorDetails& details);

protected:
    std::unique_ptr<RenderObject> makeRenderObject() const override;
};

} // namespace kit
