/*
 * Checks what assistive technology gets to know about a page, at two levels. One test builds the
 * semantics tree in an offscreen host and inspects its nodes directly; the other shows a real
 * window and goes through Qt's accessibility interfaces. Both use the same page and find nodes by
 * label, then trigger the button's action and look for the effect in a counter the page writes to.
 */
#include "KitPrinters.h"
#include "kit/host/OffscreenHost.h"
#include "kit/host/WindowHost.h"
#include "kit/material/Buttons.h"
#include "kit/material/TextField.h"
#include "kit/material/Toggles.h"
#include "kit/widgets/Basic.h"
#include "kit/widgets/Image.h"
#include "kit/widgets/SemanticsWidgets.h"
#include "kit/widgets/Text.h"
#include "support/SpinUntil.h"

#include <QtCore/QEventLoop>
#include <QtCore/QTimer>
#include <QtGui/QAccessible>

#include <gtest/gtest.h>

using namespace kit;
using namespace Qt::Literals::StringLiterals;

namespace {

// A page with plain text, a button, decoration left out, a row read as one and a password field.
WidgetRef semanticsPage(int* pressed) {
    // The button keeps the raw pointer, so the counter must be alive whenever the button can be
    // tapped. The image gets bytes that are no picture, and its label is still expected in the
    // tree.
    return make<Column>(
        {.mainAxisSize = MainAxisSize::min,
         .crossAxisAlignment = CrossAxisAlignment::start,
         .children = {
             make<Text>({.data = u"总计"_s}),
             make<ElevatedButton>({.onPressed = [pressed] { ++*pressed; }, .child = make<Text>({.data = u"保存"_s})}),
             make<ExcludeSemantics>({.child = make<Text>({.data = u"装饰"_s})}),
             make<MergeSemantics>(
                 {.child = make<Row>({.mainAxisSize = MainAxisSize::min,
                                      .children = {make<Text>({.data = u"名称"_s}), make<Text>({.data = u"值"_s})}})}),
             make<Semantics>(
                 {.properties = {.label = u"开关"_s, .toggled = true, .onTap = [] {}}, .child = SizedBox::square(20)}),
             make<Checkbox>({.value = true, .onChanged = [](std::optional<bool>) {}}),
             Image::memory("no picture", {.semanticLabel = u"商品图"_s}),
             make<SizedBox>(
                 {.width = 200,
                  .child = make<TextField>({.controller = std::make_shared<TextEditingController>(u"secret"_s),
                                            .editable = {.obscureText = true}})})}});
}

TEST(Semantics, TreeHasLabelsRolesAndMergedOrHiddenNodes) {
    OffscreenHost host({400, 400});
    int pressed = 0;
    host.setRoot(semanticsPage(&pressed));
    SemanticsTree& tree = host.binding().updateSemantics();
    struct Case {
        QString label;
        SemanticsRole role;
        bool tappable;
    };
    // The merged row joins the labels of its two texts with a line break, so it is found only
    // under the joined label, and neither part has a node of its own.
    const Case cases[] = {
        {u"总计"_s, SemanticsRole::staticText, false},
        {u"保存"_s, SemanticsRole::button, true},
        {u"名称\n值"_s, SemanticsRole::staticText, false},
        {u"开关"_s, SemanticsRole::toggle, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label.toStdString());
        const SemanticsNode* n = tree.findByLabel(c.label);
        ASSERT_NE(n, nullptr);
        EXPECT_EQ(n->role, c.role);
        // Compared for equality, so plain text that wrongly offers a tap fails just as a button
        // without one does.
        EXPECT_EQ(n->hasAction(SemanticsAction::tap), c.tappable);
        EXPECT_FALSE(n->rect.isEmpty());
    }
    EXPECT_EQ(tree.findByLabel(u"装饰"_s), nullptr);
    ASSERT_NE(tree.findByLabel(u"商品图"_s), nullptr);
    EXPECT_EQ(tree.findByLabel(u"商品图"_s)->role, SemanticsRole::image);
    // The check box reads as checked and can be tapped.
    const SemanticsNode* box = nullptr;
    // A lambda cannot call itself by name unless it is held in a variable it captures, hence
    // std::function. The walk visits the whole tree and keeps the last match, which is enough
    // because the page has one check box.
    std::function<void(const SemanticsNode&)> findBox = [&](const SemanticsNode& n) {
        if (n.role == SemanticsRole::checkBox) box = &n;
        for (const SemanticsNode& c : n.children)
            findBox(c);
    };
    findBox(tree.root());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->checked, true);
    EXPECT_TRUE(box->hasAction(SemanticsAction::tap));
    EXPECT_EQ(tree.findByLabel(u"名称"_s), nullptr) << "merged into the row";
    // The password field says what it is, never what it holds.
    const SemanticsNode* field = nullptr;
    std::function<void(const SemanticsNode&)> walk = [&](const SemanticsNode& n) {
        if (n.role == SemanticsRole::textField) field = &n;
        for (const SemanticsNode& c : n.children)
            walk(c);
    };
    walk(tree.root());
    ASSERT_NE(field, nullptr);
    EXPECT_TRUE(field->obscured);
    // The controller holds "secret", so an empty value shows that the text was withheld and not
    // that the field was blank.
    EXPECT_TRUE(field->value.isEmpty());
    // Ids stay with their objects across rebuilds; an action reaches the widget.
    const int id = tree.findByLabel(u"保存"_s)->id;
    EXPECT_EQ(host.binding().updateSemantics().findByLabel(u"保存"_s)->id, id);
    // The result says whether the node took the action. The callback has run by the time the call
    // returns, as the counter is read with no pump between; a button offers no increase, so that
    // request is refused.
    EXPECT_TRUE(host.binding().semanticsTree().performAction(id, SemanticsAction::tap));
    EXPECT_EQ(pressed, 1);
    EXPECT_FALSE(host.binding().semanticsTree().performAction(id, SemanticsAction::increase));
}

// Searches depth first, testing a node's own name before its children's, and returns the first
// exact match. A null start or child counts as not found, so callers need not check what they pass
// in.
QAccessibleInterface* findAccessible(QAccessibleInterface* from, const QString& name) {
    if (!from) return nullptr;
    if (from->text(QAccessible::Name) == name) return from;
    for (int i = 0; i < from->childCount(); ++i)
        if (QAccessibleInterface* found = findAccessible(from->child(i), name)) return found;
    return nullptr;
}

TEST(Semantics, ScreenReaderReadsLabelsAndPressesButtonsThroughQt) {
    // Declared before the window, so it is destroyed after the button that holds its address.
    int pressed = 0;
    WindowHost window;
    window.resize(400, 400);
    window.setRoot(semanticsPage(&pressed));
    window.show();
    // The first frame comes from the event loop, so the test spins until there is an image; the
    // rectangles read below need a page that has been laid out.
    ASSERT_TRUE(testsupport::spinUntil([&] { return !window.binding().frameImage().isNull(); }));
    QAccessibleInterface* root = QAccessible::queryAccessibleInterface(&window);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->role(), QAccessible::Window);
    EXPECT_GE(root->childCount(), 4);
    QAccessibleInterface* total = findAccessible(root, u"总计"_s);
    ASSERT_NE(total, nullptr);
    EXPECT_EQ(total->role(), QAccessible::StaticText);
    // This compares pointers, so a node must be given the same interface object each time it is
    // asked for.
    EXPECT_EQ(total->parent(), root);
    QAccessibleInterface* save = findAccessible(root, u"保存"_s);
    ASSERT_NE(save, nullptr);
    EXPECT_EQ(save->role(), QAccessible::Button);
    EXPECT_TRUE(save->rect().isValid());
    // Qt gives both rect() and childAt() in screen coordinates, so the centre of the button's
    // rectangle must lead back to the button.
    EXPECT_EQ(root->childAt(save->rect().center().x(), save->rect().center().y()), save);
    QAccessibleActionInterface* actions = save->actionInterface();
    ASSERT_NE(actions, nullptr);
    ASSERT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
    actions->doAction(QAccessibleActionInterface::pressAction());
    // doAction() returns nothing, so the counter is the only proof that the press reached the
    // widget.
    EXPECT_EQ(pressed, 1);
    EXPECT_EQ(findAccessible(root, u"装饰"_s), nullptr);
}

} // namespace
