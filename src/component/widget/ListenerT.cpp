#include "component/widget/ListenerT.h"

#include "kit/widgets/Basic.h"
#include "norm/TqNorm.h"

#include <atomic>

using namespace Qt::Literals::StringLiterals;

namespace {

std::uint64_t nextListenerIdentity() {
    // A serial number rather than the address, so that the log shows nothing of the memory layout.
    static std::atomic<std::uint64_t> next{1};
    return next++;
}

} // namespace

ListenerT::ListenerT()
    : Descriptor(u"底层事件监听"_s, u"ListenerT"_s, u"child"_s)
    , identity(nextListenerIdentity()) {}

KeyTable<ListenerT> ListenerT::describe() {
    return KeyTable<ListenerT>().alias().prop(u"behavior"_s, &ListenerT::behavior).slot(u"child"_s, &ListenerT::child);
}

kit::WidgetRef ListenerT::build() {
    const QString moved = u"焦点进入"_s + QString::number(identity);
    // A document without a known behaviour takes the constructor's.
    return kit::make<kit::Listener>(
        {.behavior = behavior.value_or(kit::HitTestBehavior::deferToChild),
         .onPointerDown = [](const kit::PointerEvent&) { TqNorm::print(base::Value(u"我点击了啊"_s)); },
         .onPointerMove = [moved](const kit::PointerEvent&) { TqNorm::print(base::Value(moved)); },
         .child = layout_family::childView(child, this)});
}
