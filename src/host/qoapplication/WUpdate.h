#pragma once
// The dialog that offers a changed package: the manifest's name and text and a button that downloads the new
// archive, closes the application's page and opens it again, so that the new page unpacks what came.
#include "base/Value.h"
#include "kit/widgets/Framework.h"

#include <functional>
#include <memory>

class QoAppController;

struct WUpdateProps {
    kit::KeyRef key{};
    base::Value manifest{};
    std::shared_ptr<QoAppController> controller{};
    QString manifestPath{};
    QString manifestName{};
    std::function<void()> onStart{};
    // Closes the page view the dialog was offered over.
    std::function<void()> closePage{};
};
class WUpdate : public kit::PropsWidget<kit::StatefulWidget, WUpdateProps> {
public:
    using PropsWidget::PropsWidget;
    std::unique_ptr<kit::State> createState() const override;
};

// The button's text: idle, or downloading with the truncated percentage.
QString updateButtonText(std::optional<double> progress);
// Shows the dialog as an ordinary modal dialog over `context`.
void showUpdate(kit::BuildContext& context, WUpdateProps props);
