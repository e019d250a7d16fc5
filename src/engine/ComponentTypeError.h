#pragma once
// A property value of the wrong type or form: raised by readers and setValue and reported to the caller.
#include <QtCore/QString>

#include <stdexcept>

class ComponentTypeError : public std::runtime_error {
public:
    explicit ComponentTypeError(const QString& message)
        : std::runtime_error(message.toStdString())
        , message_(message) {}
    const QString& message() const noexcept { return message_; }

private:
    QString message_;
};
