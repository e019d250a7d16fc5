#include "engine/VarnToast.h"

#include "kit/material/Progress.h"
#include "kit/popup/ToastService.h"
#include "kit/text/TextPainter.h"
#include "kit/widgets/Builders.h"
#include "kit/widgets/MediaQuery.h"
#include "kit/widgets/Text.h"
#include "kit/widgets/Transitions.h"
#include "norm/TqNorm.h"

#include <utility>

using namespace Qt::Literals::StringLiterals;
using namespace kit;

namespace {

// One shown text toast: its anchor (top edge at y, centred at x) and the measured size of its text.
struct VarnToastData {
    QString key;
    std::shared_ptr<std::function<void()>> refresh = std::make_shared<std::function<void()>>();
    std::optional<Size> size;
    std::optional<double> x, y;
};

struct VarnToastLists {
    std::vector<std::shared_ptr<VarnToastData>> toasts;
    std::vector<ToastWaitRef> waits;
    std::optional<double> lastOverlayWidth;
    std::uint64_t nextKey = 0;
};

VarnToastLists& varnToastLists() {
    static VarnToastLists lists;
    return lists;
}

VarnToast::Sink& varnToastSink() {
    static VarnToast::Sink s;
    return s;
}

QString freshToastKey() {
    return QString::number(qHash(++varnToastLists().nextKey, std::size_t(0x5EED)));
}

// Entries whose overlay went without saying so (their service is gone) leave the lists.
void pruneVarnToasts() {
    ToastService& service = ToastService::instance();
    auto& l = varnToastLists();
    std::erase_if(l.toasts, [&service](const auto& t) { return service.groupCount(t->key) == 0; });
    std::erase_if(l.waits, [&service](const auto& w) { return service.groupCount(w->key) == 0; });
}

const TextStyle& toastTextStyle() {
    static const TextStyle style{.color = Colors::white, .fontSize = 17};
    return style;
}

// Rebuilds its child on request: the slot holds the request while the state lives.
class RefreshSlotBuilder : public StatefulWidget {
public:
    RefreshSlotBuilder(std::shared_ptr<std::function<void()>> slot, std::function<WidgetRef(BuildContext&)> builder)
        : slot(std::move(slot))
        , builder(std::move(builder)) {}
    const std::shared_ptr<std::function<void()>> slot;
    const std::function<WidgetRef(BuildContext&)> builder;
    std::unique_ptr<State> createState() const override;
};

class RefreshSlotBuilderState : public StateOf<RefreshSlotBuilder> {
public:
    void initState() override {
        *widget().slot = [this] { setState(); };
    }
    void dispose() override { *widget().slot = nullptr; }
    WidgetRef build(BuildContext& context) override { return widget().builder(context); }
};

std::unique_ptr<State> RefreshSlotBuilder::createState() const {
    return std::make_unique<RefreshSlotBuilderState>();
}

// Closes its overlay once the on-screen keyboard covers part of the window.
class KeyboardCloser : public StatefulWidget {
public:
    KeyboardCloser(VarnToast::CloseFunc close, WidgetRef child)
        : close(std::move(close))
        , child(std::move(child)) {}
    const VarnToast::CloseFunc close;
    const WidgetRef child;
    std::unique_ptr<State> createState() const override;
};

class KeyboardCloserState : public StateOf<KeyboardCloser> {
public:
    WidgetRef build(BuildContext& context) override {
        // Closing rebuilds the layer: it runs after this build.
        if (!posted_ && MediaQuery::of(context).viewInsets.bottom > 0) {
            posted_ = true;
            timer_ = base::currentClock().post(widget().close);
        }
        return widget().child;
    }

private:
    bool posted_ = false;
    base::ScopedTimer timer_{};
};

std::unique_ptr<State> KeyboardCloser::createState() const {
    return std::make_unique<KeyboardCloserState>();
}

// The toast's anchor at a layout with the overlay's width and height.
Offset placeVarnToast(const std::shared_ptr<VarnToastData>& data, const QString& text, double w, double h) {
    auto& lists = varnToastLists();
    lists.lastOverlayWidth = w;
    const auto& toasts = lists.toasts;
    const auto self = std::find(toasts.begin(), toasts.end(), data);
    if (!data->size) data->size = VarnToast::paintWidthWithTextStyle(text, w * 0.8);
    double y = h - 0.1 * h - data->size->height;
    if (self == toasts.end() || self + 1 == toasts.end()) {
        // The newest moves the older ones up once this layout is over.
        base::currentClock().post([data] {
            for (const auto& t : varnToastLists().toasts)
                if (t != data && *t->refresh) (*t->refresh)();
        });
    } else {
        for (auto it = self + 1; it != toasts.end(); ++it)
            y -= ((*it)->size ? (*it)->size->height : 0) + 15;
    }
    y = std::max(y, 0.1 * h);
    data->x = w / 2;
    data->y = y;
    return {w / 2, y};
}

// The toast box: at most 0.8 of the width its place offers.
WidgetRef textToastView(const QString& text, Color color) {
    return make<LayoutBuilder>({.builder = [text, color](BuildContext&, const BoxConstraints& c) {
        return make<ConstrainedBox>(
            {.constraints = BoxConstraints(0, c.maxWidth * 0.8, 0, c.maxHeight),
             .child = make<Container>(
                 {.padding = EdgeInsets::symmetric(14, 5),
                  .decoration = BoxDecoration{.color = color, .borderRadius = BorderRadius::circular(8)},
                  .child = make<Text>({.data = text, .style = toastTextStyle(), .textAlign = TextAlign::center})})});
    }});
}

WidgetRef loadingView(const ToastWaitRef& wait) {
    const TextStyle white{.color = Colors::white};
    WidgetList column{make<CircularProgressIndicator>(
                          {.value = wait->value(), .backgroundColor = Colors::transparent, .color = Colors::blue}),
                      make<SizedBox>({.height = 10}), make<Text>({.data = wait->text, .style = white})};
    if (const auto value = wait->value())
        column.push_back(make<Text>({.data = QString::number(*value * 100, 'f', 2) + u'%', .style = white}));
    return make<SafeArea>(
        {.child = make<Center>(
             {.child = make<Container>(
                  {.width = 100,
                   .height = 100,
                   .padding = EdgeInsets::all(5),
                   .decoration =
                       BoxDecoration{.color = Color(VarnToast::kDefault), .borderRadius = BorderRadius::circular(8)},
                   .child = make<Column>({.mainAxisAlignment = MainAxisAlignment::center, .children = column})})})});
}

} // namespace

void ToastWaitData::setValue(std::optional<double> value) {
    value_ = value;
    if (*refresh_) (*refresh_)();
}

VarnToast::CloseFunc VarnToast::showText(const QString& text, std::uint32_t backgroundColor) {
    if (text.isEmpty()) return [] {};
    if (auto& sink = varnToastSink()) {
        sink(ToastRequest{text, backgroundColor, kTextDuration});
        return [] {};
    }
    pruneVarnToasts();
    auto& lists = varnToastLists();
    auto data = std::make_shared<VarnToastData>();
    data->key = freshToastKey();
    if (lists.lastOverlayWidth) data->size = paintWidthWithTextStyle(text, *lists.lastOverlayWidth * 0.8);
    lists.toasts.push_back(data);
    const Color color(backgroundColor);
    return ToastService::instance().showAnimated(
        {.contentBuilder = [text,
                            color](const CloseFunc&) { return make<SafeArea>({.child = textToastView(text, color)}); },
         .wrapper =
             [data, text](const std::shared_ptr<AnimationController>& controller, const CloseFunc& close,
                          const WidgetRef& content) {
                 return closeWhenKeyboardOpens(
                     close, std::make_shared<const RefreshSlotBuilder>(data->refresh, [=](BuildContext&) {
                         return make<LayoutBuilder>({.builder = [=](BuildContext&, const BoxConstraints& c) {
                             const Offset at = placeVarnToast(data, text, c.maxWidth, c.maxHeight);
                             return make<AttachedPosition>(
                                 {.target = Rect::fromLTWH(at.dx, at.dy, 0, 0),
                                  .preferDirection = PreferDirection::bottomCenter,
                                  .child = make<FadeTransition>({.opacity = controller, .child = content})});
                         }});
                     }));
             },
         .duration = kTextDuration,
         .passThrough = true,
         .closeOnRouteChange = false,
         .keepClearOfKeyboard = true,
         .groupKey = data->key,
         .onClose =
             [key = data->key] {
                 std::erase_if(varnToastLists().toasts, [&key](const auto& t) { return t->key == key; });
             }});
}

void VarnToast::showError(const QString& text) {
    if (text.isEmpty()) return;
    if (auto& sink = varnToastSink()) {
        sink(ToastRequest{text, kRed, std::chrono::milliseconds(2000)});
        return;
    }
    ToastService::instance().showText({.text = text, .backgroundColor = Color(kRed)});
}

std::uint32_t VarnToast::colorOfKind(const QString& kind) {
    if (kind == u"e"_s) return kRed;
    if (kind == u"w"_s) return kOrange;
    return kDefault;
}

ToastWaitRef VarnToast::loadingShow(const QString& text) {
    auto wait = std::make_shared<ToastWaitData>();
    wait->text = text;
    if (TqNorm::loadingSuppressed()) return wait;
    pruneVarnToasts();
    wait->key = freshToastKey();
    varnToastLists().waits.push_back(wait);
    const QString key = wait->key;
    const std::weak_ptr<ToastWaitData> weak = wait;
    wait->close = ToastService::instance().showAnimated(
        {.contentBuilder = [key, weak](const CloseFunc&) -> WidgetRef {
             const auto& waits = varnToastLists().waits;
             const auto it = std::find_if(waits.begin(), waits.end(), [&key](const auto& w) { return w->key == key; });
             if (it == waits.end()) return SizedBox::shrink();
             const ToastWaitRef shown = *it;
             return std::make_shared<const RefreshSlotBuilder>(shown->refresh_, [weak](BuildContext&) -> WidgetRef {
                 const auto w = weak.lock();
                 return w ? loadingView(w) : SizedBox::shrink();
             });
         },
         .wrapper =
             [](const std::shared_ptr<AnimationController>& controller, const CloseFunc& close,
                const WidgetRef& content) {
                 return closeWhenKeyboardOpens(close, make<FadeTransition>({.opacity = controller, .child = content}));
             },
         .passThrough = false,
         .closeOnRouteChange = true,
         .keepClearOfKeyboard = true,
         .groupKey = key,
         .onClose = [key] { std::erase_if(varnToastLists().waits, [&key](const auto& w) { return w->key == key; }); }});
    return wait;
}

std::optional<double> VarnToast::loadingUpdate(const ToastWaitRef& data, std::optional<double> value) {
    if (data) data->setValue(value);
    return value;
}

void VarnToast::loadingClose(const ToastWaitRef& data) {
    if (data && data->close) data->close();
}

VarnToast::CloseFunc VarnToast::showAttachedWidget(AttachedBuilder builder, Offset offset) {
    return ToastService::instance().showAnimated(
        {.contentBuilder = [builder](const CloseFunc& close) { return builder ? builder(close) : SizedBox::shrink(); },
         .wrapper =
             [offset](const std::shared_ptr<AnimationController>& controller, const CloseFunc& close,
                      const WidgetRef& content) {
                 return closeWhenKeyboardOpens(
                     close, make<AttachedPosition>(
                                {.target = Rect::fromLTWH(offset.dx, offset.dy, 0, 0),
                                 .preferDirection = PreferDirection::topCenter,
                                 .child = make<FadeTransition>({.opacity = controller, .child = content})}));
             },
         .animationDuration = std::chrono::milliseconds(0),
         .passThrough = true,
         .closeOnRouteChange = false,
         .keepClearOfKeyboard = true,
         .groupKey = u"hideKeyboardIcon"_s});
}

Size VarnToast::paintWidthWithTextStyle(const QString& text, double maxWidth) {
    TextPainter painter({.text = InlineSpan(TextSpan{.text = text, .style = toastTextStyle()}),
                         .textAlign = TextAlign::center,
                         .textDirection = TextDirection::ltr});
    painter.layout(0, maxWidth);
    return painter.size();
}

WidgetRef VarnToast::closeWhenKeyboardOpens(CloseFunc close, WidgetRef child) {
    return std::make_shared<const KeyboardCloser>(std::move(close), std::move(child));
}

int VarnToast::textToastCount() {
    pruneVarnToasts();
    return int(varnToastLists().toasts.size());
}

int VarnToast::loadingCount() {
    pruneVarnToasts();
    return int(varnToastLists().waits.size());
}

VarnToast::Sink VarnToast::setSink(Sink s) {
    return std::exchange(varnToastSink(), std::move(s));
}
