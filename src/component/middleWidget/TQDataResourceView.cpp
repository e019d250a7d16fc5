/*
 * Gives the views below a holder one broadcast channel and the category list, both reached through
 * the holder's state. The channel exists from initState to dispose, so listening and sending
 * belong between those two calls. build adds nothing of its own and hands on the child.
 */
#include "component/middleWidget/TQDataResourceView.h"

#include <stdexcept>

using namespace Qt::Literals::StringLiterals;

QString dataResourceEventText(DataResourceEvent kind) {
    // Indexed by the enumerator's integer value, so the order must match DataResourceEvent:
    // onSearcherOpen is 2 and picks the third name. A new kind needs its name at the same
    // position.
    static const char* const names[] = {"onMenuChangeFromClient", "onMenuSelect", "onSearcherOpen", "onSearcherClose"};
    return u"DataResourceEvent."_s + QString::fromLatin1(names[static_cast<int>(kind)]);
}

std::unique_ptr<kit::State> TQDataResourceView::createState() const {
    return std::make_unique<TQDataResourceViewState>();
}

const QString& TQDataResourceView::missingHolderError() {
    static const QString text = u"未找到数据源组件:TQDataResourceView,请确认实例是否已创建"_s;
    return text;
}

TQDataResourceViewState& TQDataResourceView::of(const kit::BuildContext& context) {
    auto* state = context.findAncestorStateOfType<TQDataResourceViewState>();
    if (!state) throw std::runtime_error(missingHolderError().toStdString());
    return *state;
}

void TQDataResourceViewState::initState() {
    streamController_ = kit::Broadcast<DataResourceEventData>::createDeferred();
}

void TQDataResourceViewState::dispose() {
    streamController_->close();
}

kit::WidgetRef TQDataResourceViewState::build(kit::BuildContext&) {
    return widget().props.child;
}

kit::StreamSubscription
TQDataResourceViewState::addListenner(std::function<void(const DataResourceEventData&)> onData) {
    return streamController_->listen({.onData = std::move(onData)});
}

void TQDataResourceViewState::sendMessage(DataResourceEventData message) {
    streamController_->add(std::move(message));
}
