#pragma once
// The system clipboard's plain text.
#include <QtCore/QString>

#include <optional>

namespace platform {

class Clipboard {
public:
    virtual ~Clipboard() = default;
    virtual void setText(const QString& text) = 0;
    // No value when the clipboard holds no text.
    virtual std::optional<QString> text() const = 0;
};

class SystemClipboard final : public Clipboard {
public:
    void setText(const QString& text) override;
    std::optional<QString> text() const override;
};

class MemoryClipboard final : public Clipboard {
public:
    void setText(const QString& text) override { text_ = text; }
    std::optional<QString> text() const override { return text_; }

private:
    std::optional<QString> text_;
};

} // namespace platform
