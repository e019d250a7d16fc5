#pragma once

#include "kit/host/ViewServices.h"
#include "kit/widgets/Binding.h"

#include <map>
#include <memory>

#include <QtGui/QWindow>

class QAbstractNativeEventFilter;
class QBackingStore;

namespace kit {

// A top-level window showing a widget tree: raster backing store, device pixel ratio, resize, a frame only when
// something asked for one, and Qt's mouse, touch, tablet, wheel and key events turned into the toolkit's events.
// Gestures, hover with the window's cursor, focus and drag feedback work without set-up.
class WindowHost : public QWindow {
public:
    explicit WindowHost(QWindow* parent = nullptr);
    ~WindowHost() override;

    // Runs when the window is closed from the desktop (its close button, the window manager), and when the display
    // destroys it without asking (a crashed window manager, a logout, `xdotool windowclose`).
    std::function<void()> onClose;

    ViewBinding& binding() { return binding_; }
    ViewServices& services() { return services_; }
    TextInput& textInput() { return services_.textInput(); }
    void setRoot(WidgetRef root);

protected:
    bool event(QEvent* e) override;
    void exposeEvent(QExposeEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void configure();
    void drawFrame();
    // The events as the toolkit handles them; event() keeps what they throw away from Qt's event loop.
    bool handleEvent(QEvent* e);
    void sendMouse(QMouseEvent* m);
    void sendTouch(QTouchEvent* t);
    void sendTablet(QTabletEvent* t);
    // Stamps the event with the time and its pointer's movement since the last event.
    void dispatch(PointerEvent e);

    ViewBinding binding_;
    ViewServices services_{binding_};
    QBackingStore* store_;
    // Each press gets a fresh pointer id; the mouse keeps one between presses for its hover events.
    int nextPointer_ = 1;
    int mousePointer_ = 0;
    std::map<int, int> touchPointers_{}; // Qt's point id to ours
    std::map<int, Offset> lastPositions_{};
    // Watches the display's events for this window's destruction, which Qt does not report.
    std::unique_ptr<QAbstractNativeEventFilter> destroyWatch_;
};

} // namespace kit
