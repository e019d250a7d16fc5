#pragma once
// Drives a running application on an offscreen host as a user would: taps a component, drags it and types into a
// text field, found by alias, id, "cpe" + id or "ALIAS:ROW" (the copy in that row of a repeating list;
// "ALIAS:ROW:ROW" in a row of a list inside a row), also inside an embedded application, and says what it did (or why
// it could not) through a line callback. It presses only what a person could: what shows (not scrolled or clipped
// out of view, not off screen) and is not covered by something drawn over it, at the middle of what shows of it
// (else the first point of it that a press reaches); otherwise it says why and presses nothing. A tap on
// "text:LABEL" presses a text that reads LABEL (or, where none does, what is labelled so for a screen reader: a
// chart's legend entry), for what is no component: a dialog's buttons, a keypad's keys; "icon:NAME" an icon of that
// name (a search box's clear icon); "label:NAME" what a screen reader calls NAME (a panel's "展开" chevron, a
// labelled icon). Of several matches it takes the topmost that can be pressed and lists them all; "text:LABEL#N"
// takes the Nth. "wheel:ALIAS" turns the mouse wheel one notch away from the user over the component (a chart zooms
// in). "key:NAME" presses a key of the keyboard where the focus is ("key:Tab", "key:Shift+Tab", "key:Escape",
// "key:Down", "key:5") and says where the focus is then. A drag step presses its target, moves the finger by its
// offset at an even pace and lifts it after a rest (a list pulled down to refresh, a row slid open, a chart panned).
#include "kit/painting/Geometry.h"

#include <QtCore/QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class AppT;
class Component;
namespace kit {
class BackKeyDispatcher;
class OffscreenHost;
class RenderBox;
class ViewBinding;
} // namespace kit

// One step of a drive: a tap, text typed into a field, or a drag by an offset.
struct DriveStep {
    QString name;
    std::optional<QString> typed{};
    std::optional<kit::Offset> dragBy{};
    // A tap made this many times in quick succession, two frames apart, as a person taps a button again and again
    // without waiting for what the taps before did.
    int times = 1;
};

// Reads the value of "--type": "ALIAS=TEXT"; null without a name before "=".
std::optional<DriveStep> typeStep(const QString& value);
// Reads the value of "--drag": "FROM:DX,DY" (FROM names a target as a tap does); null when it is not of that form.
std::optional<DriveStep> dragStep(const QString& value);

inline const QString kTextPrefix = QStringLiteral("text:");
inline const QString kIconPrefix = QStringLiteral("icon:");
inline const QString kWheelPrefix = QStringLiteral("wheel:");
inline const QString kKeyPrefix = QStringLiteral("key:");
inline const QString kLabelPrefix = QStringLiteral("label:");

Component* findComponent(AppT& app, const QString& name);
// Where a person would press a box: `at` when they can, else why not ("is scrolled out of view ...", "is covered
// ...", "is off screen").
struct PressPoint {
    kit::Rect rect{};
    std::optional<kit::Offset> at{};
    QString failure{};
};
// `part`: the piece of the box to press (a run of a rich text), in the box's own coordinates.
PressPoint pressPointOf(kit::OffscreenHost& host, const kit::RenderBox& box, std::optional<kit::Rect> part = {});
// Whether a tap names what it presses by what shows ("text:", "icon:", "label:") rather than a component.
bool isShownName(const QString& name);
// What shows under such a name, in tree order (later is drawn over earlier), and the one to press.
struct Matches {
    std::vector<PressPoint> all{};
    // "#N" asked for the Nth (from 0 here).
    std::optional<std::size_t> picked{};
    std::optional<std::size_t> chosen() const;
};
Matches findShown(kit::OffscreenHost& host, const QString& name);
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

    // The applications shown besides the driven one (embedded ones), whose components steps find too.
    void setOtherApps(std::function<std::vector<AppT*>()> apps) { otherApps_ = std::move(apps); }

    void run(AppT& app, const DriveStep& step);
    void tap(AppT& app, const QString& name);
    // Presses the target, moves by `by` and lets go.
    void drag(AppT& app, const QString& name, kit::Offset by);
    // Focuses a text field with a tap and types the text one character at a time, as a keyboard does.
    void type(AppT& app, const QString& name, const QString& text);
    // Presses a key named as a key sequence names it ("Shift+Tab", "Return", "Down") or one character.
    void key(const QString& name);

private:
    Component* find(AppT& app, const QString& name) const;
    // The point a person would press for the target; null, with a line that says why, when they could not.
    std::optional<kit::Offset> locate(AppT& app, const QString& verb, const QString& name);

    kit::OffscreenHost& host_;
    Line line_;
    std::function<void()> frame_;
    std::function<std::vector<AppT*>()> otherApps_{};
};
