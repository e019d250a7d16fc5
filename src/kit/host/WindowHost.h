#pragma once

#include "kit/text/TextInput.h"
#include "kit/widgets/Binding.h"

#include <QtGui/QWindow>

class QBackingStore;

namespace kit {

// A top-level window showing a widget tree: raster backing store, device pixel ratio, resize, a frame only when
// something asked for one, and Qt's mouse, touch, wheel and key events turned into the toolkit's events.
class WindowHost : public QWindow {
public:
    explicit WindowHost(QWindow* parent = nullptr);
    ~WindowHost() override;

    ViewBinding& binding() { return binding_; }
    TextInput& textInput() { return textInput_; }
    void setRoot(WidgetRef root);

protected:
    bool event(QEvent* e) override;
    void exposeEvent(QExposeEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void configure();
    void drawFrame();
    void sendPointer(PointerEventType type, QPointF position, Qt::MouseButtons buttons, PointerDeviceKind kind);

    ViewBinding binding_;
    TextInput textInput_{binding_};
    QBackingStore* store_;
    Offset lastPointer_;
};

} // namespace kit
