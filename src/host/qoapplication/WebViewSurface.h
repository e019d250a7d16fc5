#pragma once
// The web view inside the client's window: a box that reserves the page's place, paints the page's frames into
// it and hands the page the pointer and key input that reaches the box. The page itself renders off screen, so
// the toolkit can draw over it (the loading view, the close button) in windowed and headless runs alike.
#include "kit/widgets/Framework.h"

#include <memory>

class QoWebView;

struct WebViewSurfaceProps {
    kit::KeyRef key{};
    std::shared_ptr<QoWebView> view{};
};
class WebViewSurface : public kit::PropsWidget<kit::StatefulWidget, WebViewSurfaceProps> {
public:
    using PropsWidget::PropsWidget;
    std::unique_ptr<kit::State> createState() const override;
};
