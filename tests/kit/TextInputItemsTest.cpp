/*
 * Checks text input from the bare rules up to whole widget trees in an offscreen host. The first
 * tests apply length limits and edit actions to plain values. The later ones mount fields, send
 * them pointer and key input, pump frames so the effects take hold, and then read routes, focus,
 * geometry or opacity from the tree. The clipboard is process-wide, so tests that use it set its
 * text first.
 */
#include "KitPrinters.h"
#include "kit/focus/Focus.h"
#include "kit/host/OffscreenHost.h"
#include "kit/material/TextField.h"
#include "kit/navigation/Navigator.h"
#include "kit/scroll/ScrollView.h"
#include "kit/widgets/Basic.h"
#include "kit/widgets/EditableText.h"
#include "kit/widgets/FocusWidgets.h"
#include "kit/widgets/GestureDetector.h"
#include "kit/widgets/Text.h"

#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>

#include <gtest/gtest.h>

using namespace kit;
using namespace Qt::Literals::StringLiterals;

namespace {

// "abc" in a field of at most four characters while the input method composes "de".
TEST(MaxLengthEnforcement, CompositionPastTheLimit) {
    // One place is free, so the strict mode cuts "de" to "d" at once and composes {3, 4}. The
    // second mode lets "abcde" stand until the commit and then cuts it to "abcd". With none,
    // nothing is cut.
    struct Case {
        MaxLengthEnforcement mode;
        QString whileComposing;
        TextRange composing;
        QString afterCommit;
    };
    const Case cases[] = {
        {MaxLengthEnforcement::enforced, u"abcd"_s, {3, 4}, u"abcd"_s},
        {MaxLengthEnforcement::truncateAfterCompositionEnds, u"abcde"_s, {3, 5}, u"abcd"_s},
        {MaxLengthEnforcement::none, u"abcde"_s, {3, 5}, u"abcde"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.mode));
        TextEditingRules rules;
        rules.formatters = {lengthLimitingFormatter(4, c.mode)};
        TextEditingValue v{u"abc"_s, TextSelection::collapsed(3), {}};
        rules.applyInputMethod(v, {}, u"de"_s);
        EXPECT_EQ(v.text, c.whileComposing);
        EXPECT_EQ(v.composing, c.composing);
        // The commit carries the full "de" again, replacing what was composed, so the strict mode
        // has to cut it a second time.
        rules.applyInputMethod(v, u"de"_s, {});
        EXPECT_EQ(v.text, c.afterCommit);
        // Holds in each mode: the composition ends even when the committed text was cut.
        EXPECT_FALSE(v.composing.isValid());
    }
    // A full field refuses a new composition outright when the limit is strict.
    TextEditingRules strict;
    strict.formatters = {lengthLimitingFormatter(3, MaxLengthEnforcement::enforced)};
    TextEditingValue full{u"abc"_s, TextSelection::collapsed(3), {}};
    // No place is free here, so not even one composed character gets in.
    strict.applyInputMethod(full, {}, u"x"_s);
    EXPECT_EQ(full.text, u"abc"_s);
}

TEST(TextEditActions, OfferedByStateAndNoneForHiddenText) {
    // Filled before the table runs, so no row can lack paste because the clipboard is empty.
    QGuiApplication::clipboard()->setText(u"clip"_s);
    using A = TextEditAction;
    struct Case {
        const char* name;
        bool obscure, readOnly;
        TextSelection selection;
        std::vector<A> actions;
    };
    // Cut and copy need a selection, select all goes away once all five units are selected, and
    // read only drops the two actions that edit. The lists are compared in order, so the order of
    // the actions is checked too.
    const Case cases[] = {
        {"a selection", false, false, {0, 2}, {A::cut, A::copy, A::paste, A::selectAll}},
        {"a caret", false, false, TextSelection::collapsed(1), {A::paste, A::selectAll}},
        {"everything selected", false, false, {0, 5}, {A::cut, A::copy, A::paste}},
        {"read only", false, true, {0, 2}, {A::copy, A::selectAll}},
        {"hidden text", true, false, {0, 2}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextEditingRules rules;
        rules.obscureText = c.obscure;
        rules.readOnly = c.readOnly;
        EXPECT_EQ(rules.availableActions({u"hello"_s, c.selection, {}}), c.actions);
    }
    TextEditingRules rules;
    TextEditingValue v{u"hello"_s, {0, 2}, {}};
    // Leaves the caret at 0, so the paste that follows puts "he" back in front of "llo".
    EXPECT_TRUE(rules.perform(v, A::cut).changed);
    EXPECT_EQ(v.text, u"llo"_s);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"he"_s);
    rules.perform(v, A::paste);
    EXPECT_EQ(v.text, u"hello"_s);
}

// A text field under a navigator; a right click opens the menu of what applies.
struct MenuField {
    // Declared before gestures, which is built from its binding; members are initialized in the
    // order of declaration.
    OffscreenHost host{{400, 300}};
    ViewGestures gestures{host.binding()};
    // Shared with the field, so a test can set the selection without simulating a drag.
    std::shared_ptr<TextEditingController> controller = std::make_shared<TextEditingController>(u"secret"_s);
    std::shared_ptr<const GlobalKey<NavigatorState>> nav = GlobalKey<NavigatorState>::create();

    // The route builder captures field by value because it runs after this statement has been set
    // up and must hold the widget itself. The arena in the tree is the one owned by gestures.
    explicit MenuField(bool obscure) {
        auto field = make<SizedBox>(
            {.width = 200,
             .child = make<TextField>(
                 {.key = valueKey(u"field"_s), .controller = controller, .editable = {.obscureText = obscure}})});
        host.setRoot(make<GestureArenaScope>(
            {.arena = &gestures.arena(),
             .child = make<Navigator>({.key = nav, .routes = {{u"/"_s, [field](BuildContext&) {
                                                                   return make<ColoredBox>(
                                                                       {.color = Colors::white,
                                                                        .child = make<Align>(
                                                                            {.alignment = Alignment::topLeft(),
                                                                             .child = field})});
                                                               }}}})}));
        // The navigator has to be mounted before routes() can use its state.
        host.pumpAndSettle();
    }
    // Settles after the release so that a menu route, if one opens, is in place before the caller
    // looks.
    void rightClick(Offset at) {
        host.pointerDown(at, 1, PointerDeviceKind::mouse, kSecondaryButton);
        host.pointerUp();
        host.pumpAndSettle();
    }
    // One route is the field's page; a second means the menu is open.
    size_t routes() { return nav->currentState()->routes().size(); }
};

TEST(TextContextMenu, OpensOnRightClickAndIsRefusedForHiddenText) {
    QGuiApplication::clipboard()->setText(u"clip"_s);
    {
        // The inner scope tears this field and its host down before the hidden one is built.
        MenuField f(false);
        // Selects all of "secret", without which the menu would offer no copy.
        f.controller->setSelection({0, 6});
        f.rightClick({20, 20});
        // Stops the test here if no menu opened, since the steps below need its items.
        ASSERT_EQ(f.routes(), 2u);
        // Menu items are found by the integer value of their action.
        const KeyRef copy = valueKey(int(TextEditAction::copy));
        EXPECT_FALSE(f.host.globalRect(copy).isEmpty());
        f.host.tapKey(copy);
        f.host.pumpAndSettle();
        // Choosing an item also closes the menu.
        EXPECT_EQ(f.routes(), 1u);
        EXPECT_EQ(QGuiApplication::clipboard()->text(), u"secret"_s);
    }
    MenuField hidden(true);
    // The same selection and click as above, so obscureText is the only difference.
    hidden.controller->setSelection({0, 6});
    hidden.rightClick({20, 20});
    EXPECT_EQ(hidden.routes(), 1u);
}

// Two one-line fields under a focus manager; Enter runs the first field's input action.
TEST(TextInputAction, NextMovesTheFocusAndDoneGivesItUp) {
    // Where the focus should be after Enter: on the second field, on neither, or still on the
    // first.
    struct Case {
        TextInputAction action;
        bool firstFocused, secondFocused;
    };
    for (const Case c : {Case{TextInputAction::next, false, true}, Case{TextInputAction::done, false, false},
                         Case{TextInputAction::newline, true, false}}) {
        SCOPED_TRACE(int(c.action));
        OffscreenHost host{{300, 200}};
        FocusManager focus{host.binding()};
        // Both fields append here, so a single entry also shows that the second field does not
        // submit on the key press that gave it the focus.
        std::vector<QString> submitted{};
        // Passing {} leaves the input action unset, as for the second field.
        auto field = [&](const char16_t* key, std::optional<TextInputAction> action) {
            return make<SizedBox>(
                {.width = 200,
                 .child = make<EditableText>({.key = valueKey(QString::fromUtf16(key)),
                                              .controller = std::make_shared<TextEditingController>(u"x"_s),
                                              .style = TextStyle{.fontSize = 20},
                                              .onSubmitted = [&submitted](const QString& s) { submitted.push_back(s); },
                                              .textInputAction = action})});
        };
        host.setRoot(make<FocusManagerScope>(
            {.manager = &focus,
             .child = make<Align>({.alignment = Alignment::topLeft(),
                                   .child = make<Column>({.mainAxisSize = MainAxisSize::min,
                                                          .children = {field(u"a", c.action), field(u"b", {})}})})}));
        // The key goes to the focused field, so the tap has to come before it.
        host.tapKey(valueKey(u"a"_s));
        host.pump();
        host.sendKey(Qt::Key_Return);
        host.pump();
        EXPECT_EQ(submitted, std::vector<QString>{u"x"_s});
        EXPECT_EQ(host.findState<EditableTextState>(valueKey(u"a"_s))->hasFocus(), c.firstFocused);
        EXPECT_EQ(host.findState<EditableTextState>(valueKey(u"b"_s))->hasFocus(), c.secondFocused);
        // Asked of the first field itself, so the answer follows its action even after the focus
        // has moved away.
        EXPECT_EQ(host.findState<EditableTextState>(valueKey(u"a"_s))->inputMethodQuery(Qt::ImEnterKeyType).toInt(),
                  c.action == TextInputAction::next   ? int(Qt::EnterKeyNext)
                  : c.action == TextInputAction::done ? int(Qt::EnterKeyDone)
                                                      : int(Qt::EnterKeyReturn));
    }
}

// A field 600 down a 300-high scroll view: taking the focus scrolls it in with its padding below it.
TEST(TextField, FocusRevealsTheFieldWithItsScrollPadding) {
    // The field's bottom is at 630 in the content. With a padding of 20 the view must scroll by
    // 350, which puts that bottom at 280; without padding it scrolls by 330 and the bottom meets
    // the edge at 300. The box of 600 below leaves room for either scroll.
    for (double padding : {20.0, 0.0}) {
        OffscreenHost host{{300, 300}};
        auto scroll = std::make_shared<ScrollController>();
        auto node = std::make_shared<FocusNode>();
        host.setRoot(make<SingleChildScrollView>(
            {.controller = scroll,
             .child = make<Column>(
                 {.children = {make<SizedBox>({.height = 600}),
                               make<SizedBox>({.key = valueKey(u"f"_s),
                                               .width = 200,
                                               .height = 30,
                                               .child = make<EditableText>(
                                                   {.controller = std::make_shared<TextEditingController>(),
                                                    .focusNode = node,
                                                    .style = TextStyle{.fontSize = 20},
                                                    .autofocus = true,
                                                    .scrollPadding = EdgeInsets::all(padding)})}),
                               make<SizedBox>({.height = 600})}})}));
        // Autofocus starts the reveal, so the position is read only once the frames have settled.
        host.pumpAndSettle();
        const Rect field = host.globalRect(valueKey(u"f"_s));
        EXPECT_NEAR(field.bottom + padding, 300, 1) << padding;
    }
}

// A prefix shows once the field holds text or the focus; a prefix widget wins over the prefix text.
TEST(InputDecoration, AffixesShowWithTextOrFocus) {
    OffscreenHost host{{300, 100}};
    auto controller = std::make_shared<TextEditingController>();
    // Sets the root again on each call with the same controller, so a text set in between is kept.
    auto show = [&](InputDecoration d) {
        host.setRoot(
            make<Align>({.alignment = Alignment::topLeft(),
                         .child = make<SizedBox>(
                             {.width = 250, .child = make<TextField>({.controller = controller, .decoration = d})})}));
        host.pump();
    };
    // Walks up from the keyed widget to its nearest Opacity. The result stays -1 if the widget or
    // such an ancestor is absent, so it cannot be mistaken for a hidden 0 or a shown 1.
    auto opacityOf = [&](const KeyRef& key) {
        Element* e = host.findElement(key);
        double shown = -1;
        if (!e) return shown;
        e->visitAncestorElements([&shown](Element& a) {
            if (auto* o = dynamic_cast<const Opacity*>(&a.widget())) {
                shown = o->props.opacity;
                // Returning false ends the walk, so an Opacity further out does not overwrite the
                // nearest one.
                return false;
            }
            return true;
        });
        return shown;
    };
    const KeyRef prefix = valueKey(u"prefix"_s);
    InputDecoration d{};
    d.prefix = make<SizedBox>({.key = prefix, .width = 10, .height = 10});
    d.prefixText = u"¥"_s;
    show(d);
    // The prefix is in the tree even while unseen: a missing one would give -1.
    EXPECT_EQ(opacityOf(prefix), 0);
    EXPECT_TRUE(host.findElementsOfType<Text>().empty()) << "the prefix text gives way to the prefix widget";
    // Nothing here gives the field the focus, so the text alone has to bring the prefix out.
    controller->setText(u"12"_s);
    show(d);
    EXPECT_EQ(opacityOf(prefix), 1);
}

} // namespace
