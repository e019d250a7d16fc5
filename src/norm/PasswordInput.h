#pragma once
// The six-digit PIN entry: a panel with a title, a row of cells that show one dot per character, a cancel button
// and an on-screen keypad; the physical keyboard types into it too. The sixth character, or Enter, confirms.
#include "kit/rendering/RenderProxyBox.h"
#include "kit/widgets/Framework.h"

#include <QtCore/QString>

#include <functional>

namespace kit {
class FocusNode;
struct KeyEvent;
} // namespace kit

struct PasswordInputProps {
    kit::KeyRef key{};
    QString text{};
    std::function<void(const QString&)> onConfirm{};
    std::function<void()> onCancel{};
    QString title = QStringLiteral("请校验密码");
    int count = 6;
};
class PasswordInput : public kit::PropsWidget<kit::StatefulWidget, PasswordInputProps> {
public:
    using PropsWidget::PropsWidget;
    std::unique_ptr<kit::State> createState() const override;

    // A key of the keypad or the keyboard: a character to add, or "del", "backspace" (any case) or "commit".
    struct KeyEvent {
        QString key{};
        bool isDelete() const { return key == u"del" || key.toLower() == u"backspace"; }
        bool isCommit() const { return key == u"commit"; }
    };
};

class PasswordInputState : public kit::StateOf<PasswordInput> {
public:
    void initState() override;
    kit::WidgetRef build(kit::BuildContext& context) override;
    // The one entry of keys from the keypad and from the keyboard.
    void onKeyDown(const PasswordInput::KeyEvent& event);
    const QString& text() const { return text_; }

private:
    void kbdListennerOnKey(const kit::KeyEvent& event);
    QString text_{};
    std::shared_ptr<kit::FocusNode> focusNode_{};
};

// Paints the cells: a rounded outline, dividers and a dot per entered character; the characters never show.
class MyCustom : public kit::CustomPainter {
public:
    MyCustom(QString text, int count)
        : text_(std::move(text))
        , count_(count) {}
    void paint(kit::Canvas& canvas, kit::Size size) const override;
    bool shouldRepaint(const kit::CustomPainter& oldDelegate) const override;

private:
    QString text_;
    int count_;
};

struct PasswordFieldPaintProps {
    kit::KeyRef key{};
    QString data{};
    int count = 6;
};
class PasswordFieldPaint : public kit::PropsWidget<kit::StatelessWidget, PasswordFieldPaintProps> {
public:
    using PropsWidget::PropsWidget;
    kit::WidgetRef build(kit::BuildContext& context) const override;
};

// The 4 × 3 keypad: digits, "删除" (one delete) and "清空" (ten deletes).
struct MyKeyboardProps {
    kit::KeyRef key{};
    std::function<void(const PasswordInput::KeyEvent&)> callback{};
};
class MyKeyboard : public kit::PropsWidget<kit::StatelessWidget, MyKeyboardProps> {
public:
    using PropsWidget::PropsWidget;
    kit::WidgetRef build(kit::BuildContext& context) const override;
};

struct CustomKbBtnProps {
    kit::KeyRef key{};
    QString text{};
    double width = 100;
    std::function<void(const QString&)> callback{};
};
class CustomKbBtn : public kit::PropsWidget<kit::StatelessWidget, CustomKbBtnProps> {
public:
    using PropsWidget::PropsWidget;
    kit::WidgetRef build(kit::BuildContext& context) const override;
};
