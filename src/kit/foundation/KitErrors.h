#pragma once

#include <QtCore/QString>

#include <exception>
#include <functional>

namespace kit {

// An error the toolkit caught on its own (a build that threw, a failed image load): what happened and where.
struct KitErrorDetails {
    QString message{};
    QString context{}; // "building Foo", "loading image bar.png"
};

// The toolkit's error channel. Listeners (an application's guarded start) log what arrives; with none listening
// the error goes to Qt's warning output so it is never silent.
class KitErrors {
public:
    static int addListener(std::function<void(const KitErrorDetails&)> listener);
    static void removeListener(int id);
    static void report(const KitErrorDetails& details);
    // The message of a caught exception: std::exception, QString or an unknown type.
    static QString describe(std::exception_ptr error);
};

// A number as a message writes it: `decimals` places while it is of a size a person reads at a glance, else six
// significant digits with an exponent (1e+308), so that no message grows by hundreds of digits.
QString messageNumber(double value, int decimals = 1);

} // namespace kit
