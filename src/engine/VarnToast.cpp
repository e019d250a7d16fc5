#include "engine/VarnToast.h"

#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace {
VarnToast::Sink& sink() {
    static VarnToast::Sink s = [](const ToastRequest&) {};
    return s;
}
} // namespace

void VarnToast::showText(const QString& text, std::uint32_t backgroundColor, std::chrono::milliseconds duration) {
    if (text.isEmpty()) return;
    if (auto& s = sink()) s(ToastRequest{text, backgroundColor, duration});
}

std::uint32_t VarnToast::colorOfKind(const QString& kind) {
    if (kind == u"e"_s) return kRed;
    if (kind == u"w"_s) return kOrange;
    return kDefault;
}

VarnToast::Sink VarnToast::setSink(Sink s) {
    return std::exchange(sink(), std::move(s));
}
