#pragma once
// Drives a running application on an offscreen host as a user would: taps a component and types into a text field,
// both found by alias, id, "cpe" + id or "ALIAS:ROW" (the copy in that row of a repeating list; "ALIAS:ROW:ROW" in a
// row of a list inside a row), and says what it did (or why it could not) through a line callback. A tap on
// "text:LABEL" presses the topmost text that reads LABEL, for what is no component: a dialog's buttons, a keypad's
// keys; "icon:NAME" the topmost icon of that name (a search box's clear icon). "wheel:ALIAS" turns the mouse wheel
// one notch away from the user over the component's centre (a chart zooms in). "key:NAME" presses a key of the
// keyboard where the focus is ("key:Tab", "key:Shift+Tab", "key:Escape", "key:Down", "key:5") and says where the
// focus is then.
#include "kit/painting/Geometry.h"

#include <QtCore/QString>

#include <functional>
#include <memory>
#include <optional>

class AppT;
class Component;
namespace kit {
class BackKeyDispatcher;
class OffscreenHost;
class ViewBinding;
} // namespace kit

// One step of a drive: a tap, or text typed into a field.
struct DriveStep {
    QString name;
    std::optional<QString> typed;
};

// Reads the value of "--type": "ALIAS=TEXT"; null without a name before "=".
std::optional<DriveStep> typeStep(const QString& value);

inline const QString kTextPrefix = QStringLiteral("text:");
inline const QString kIconPrefix = QStringLiteral("icon:");
inline const QString kWheelPrefix = QStringLiteral("wheel:");
inline const QString kKeyPrefix = QStringLiteral("key:");

Component* findComponent(AppT& app, const QString& name);
// The rectangle of the last text on screen that reads `label` (dialogs come after the pages they cover).
std::optional<kit::Rect> textRect(const kit::OffscreenHost& host, const QString& label);
// The rectangle of the last icon on screen of that icon name.
std::optional<kit::Rect> iconRect(const kit::OffscreenHost& host, const QString& name);
// Whether a step's component (or text) is on screen and not covered: the moment to take the step.
bool readyFor(kit::OffscreenHost& host, AppT& app, const DriveStep& step);
// The global rectangle of a component's view; null when it has none on screen.
std::optional<kit::Rect> viewRect(const Component& c);
// A view on a route that is not its navigator's current one is covered by another page.
bool onCoveredRoute(const Component& c);
// A field in password mode: what it holds stays out of every output.
bool hidesItsText(Component& c);

// Each component of the tree under `c`, the rows of repeating lists included, in the order of the document.
void forEachComponent(Component& c, const std::function<void(Component&)>& visit);
// "(x, y, WxH)": how layout lines write a rectangle.
QString rectText(const kit::Rect& r);
// Writes each component of the tree under `c` as a line: type, id, alias, page route, its view's rectangle (or that
// it is not shown, or covered by another page), "focused" on the field that takes the keys, the text it holds (hidden
// for password fields), a repeating list's rows on screen under it, each level indented by two spaces from `depth`.
void printLayout(Component& c, int depth, const std::function<void(const QString&)>& out);

// Escape and the back key (the mouse's back button) close the topmost pop-up, else go back in the shell's navigator as
// the back button does: the client's keys, for a window and for a run without one.
std::unique_ptr<kit::BackKeyDispatcher> shellBackKeys(kit::ViewBinding& binding);

class AppDriver {
public:
    using Line = std::function<void(const QString&)>;
    // `frame` lets one frame pass (and answers from other threads arrive) between key strokes.
    AppDriver(kit::OffscreenHost& host, Line line, std::function<void()> frame);

    void run(AppT& app, const DriveStep& step);
    void tap(AppT& app, const QString& name);
    // Focuses a text field with a tap and types the text one character at a time, as a keyboard does.
    void type(AppT& app, const QString& name, const QString& text);
    // Presses a key named as a key sequence names it ("Shift+Tab", "Return", "Down") or one character.
    void key(const QString& name);

private:
    kit::OffscreenHost& host_;
    Line line_;
    std::function<void()> frame_;
};
