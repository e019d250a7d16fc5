/*
 * Shows short text toasts, loading overlays and widgets attached to a point, all through the toast
 * service. Text passes through masking and then goes either to an installed sink or to the screen.
 * Text toasts and loading overlays are also recorded here under fresh keys; their close callbacks
 * remove the records, and pruning drops those whose overlay vanished silently. A loading overlay
 * shares a refresh slot with its wait object, which is how a new progress value redraws it. The
 * lists and the sink are plain statics without locking.
 */
#include "engine/VarnToast.h"

#include "kit/material/Progress.h"
#include "kit/popup/ToastService.h"
#include "kit/text/TextPainter.h"
#include "kit/widgets/Builders.h"
#include "kit/widgets/MediaQuery.h"
#include "kit/widgets/Text.h"
#include "kit/widgets/Transitions.h"
#include "norm/SecretMask.h"
#include "norm/TqNorm.h"

#include <utility>

using namespace Qt::Literals::StringLiterals;
using namespace kit;

namespace {

// The keys of the text toasts now shown (the toast service's stack places them) and the loading overlays.
struct VarnToastLists {
    std::vector<QString> toasts;
    std::vector<ToastWaitRef> waits;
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
    // The counter advances before it is hashed, so the first key comes from 1 and later calls hash
    // other numbers.
    return QString::number(qHash(++varnToastLists().nextKey, std::size_t(0x5EED)));
}

// Entries whose overlay went without saying so (their service is gone) leave the lists.
void pruneVarnToasts() {
    // An entry counts as gone when the service has no overlay in its group. Callers prune before
    // they add a key, since a key whose overlay is not shown yet would be dropped as well.
    ToastService& service = ToastService::instance();
    auto& l = varnToastLists();
    std::erase_if(l.toasts, [&service](const QString& key) { return service.groupCount(key) == 0; });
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
    // Shared with the wait object, so the slot itself outlives whichever of the two goes first.
    const std::shared_ptr<std::function<void()>> slot;
    const std::function<WidgetRef(BuildContext&)> builder;
    std::unique_ptr<State> createState() const override;
};

class RefreshSlotBuilderState : public StateOf<RefreshSlotBuilder> {
public:
    // The stored closure holds a bare pointer to this state and is valid only until dispose.
    void initState() override {
        *widget().slot = [this] { setState(); };
    }
    // Emptying the slot turns a later setValue into a plain store, with no call into a destroyed
    // state.
    void dispose() override { *widget().slot = nullptr; }
    WidgetRef build(BuildContext& context) override { return widget().builder(context); }
};

std::unique_ptr<State> RefreshSlotBuilder::createState() const {
    return std::make_unique<RefreshSlotBuilderState>();
}

WidgetRef loadingView(const ToastWaitRef& wait) {
    const TextStyle white{.color = Colors::white};
    WidgetList column{make<CircularProgressIndicator>(
                          {.value = wait->value(), .backgroundColor = Colors::transparent, .color = Colors::blue}),
                      make<SizedBox>({.height = 10}), make<Text>({.data = wait->text, .style = white})};
    // Progress is a fraction: 0.256 shows as "25.60%". Without a value there is no percentage
    // line, and the indicator gets no value either.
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
    // Stored before the refresh, because the rebuild reads it back through value(). While no
    // overlay is mounted the slot is empty, and the first build picks the value up.
    value_ = value;
    if (*refresh_) (*refresh_)();
}

VarnToast::CloseFunc VarnToast::showText(const QString& text, std::uint32_t backgroundColor) {
    return show(ToastRequest{text, backgroundColor, kTextDuration});
}

void VarnToast::showError(const QString& text) {
    show(ToastRequest{text, kRed, kErrorDuration});
}

VarnToast::CloseFunc VarnToast::show(const ToastRequest& shown) {
    // An empty text reaches neither the sink nor the screen; the caller still gets a function it
    // can call.
    if (shown.text.isEmpty()) return [] {};
    // A failure's text can quote what failed, secrets included; a toast is read over the user's shoulder.
    ToastRequest request = shown;
    // Masked before the branch below, so a sink gets the same masked text as the screen.
    request.text = secretMask::maskText(shown.text);
    // A sink takes the place of the screen. Nothing was opened here, so the returned close
    // function does nothing.
    if (auto& sink = varnToastSink()) {
        sink(request);
        return [] {};
    }
    return showOnScreen(request);
}

// Does not consult the sink, so a sink that calls this does not come back to itself. The text is
// shown as given; show() has masked it by then.
VarnToast::CloseFunc VarnToast::showOnScreen(const ToastRequest& request) {
    if (request.text.isEmpty()) return [] {};
    pruneVarnToasts();
    const QString key = freshToastKey();
    // Recorded before the toast is shown, so that onClose finds the key however soon it runs.
    varnToastLists().toasts.push_back(key);
    return ToastService::instance().showText({.text = request.text,
                                              .backgroundColor = Color(request.backgroundColor),
                                              .textColor = toastTextStyle().color.value_or(Colors::white),
                                              .fontSize = toastTextStyle().fontSize.value_or(17),
                                              .duration = request.duration,
                                              .closeOnRouteChange = false,
                                              .closeWhenKeyboardOpens = true,
                                              .groupKey = key,
                                              .onClose = [key] { std::erase(varnToastLists().toasts, key); }});
}

std::uint32_t VarnToast::colorOfKind(const QString& kind) {
    if (kind == u"e"_s) return kRed;
    if (kind == u"w"_s) return kOrange;
    // Any other kind, the empty one included, gets the default colour.
    return kDefault;
}

ToastWaitRef VarnToast::loadingShow(const QString& text) {
    auto wait = std::make_shared<ToastWaitData>();
    wait->text = text;
    // While loading is suppressed the caller still gets a wait object, but one without key, list
    // entry or close function. loadingUpdate and loadingClose accept it and show nothing.
    if (TqNorm::loadingSuppressed()) return wait;
    pruneVarnToasts();
    wait->key = freshToastKey();
    // Has to come before showAnimated: the content builder finds its wait by key in this list and
    // shows an empty box when it is missing.
    varnToastLists().waits.push_back(wait);
    const QString key = wait->key;
    // The wait owns its close function and the list owns the wait. The overlay's builders capture
    // only a weak reference, so they neither prolong its life nor form a cycle with it.
    const std::weak_ptr<ToastWaitData> weak = wait;
    wait->close = ToastService::instance().showAnimated(
        {.contentBuilder = [key, weak](const CloseFunc&) -> WidgetRef {
             const auto& waits = varnToastLists().waits;
             const auto it = std::find_if(waits.begin(), waits.end(), [&key](const auto& w) { return w->key == key; });
             if (it == waits.end()) return SizedBox::shrink();
             const ToastWaitRef shown = *it;
             // The refresh slot sits inside the overlay's content, so a new progress value
             // rebuilds only the loading box and not the fade around it.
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
    // A null wait is ignored, and the value is handed back unchanged either way.
    if (data) data->setValue(value);
    return value;
}

void VarnToast::loadingClose(const ToastWaitRef& data) {
    // The list entry is not touched here; the overlay's onClose removes it.
    if (data && data->close) data->close();
}

VarnToast::CloseFunc VarnToast::showAttachedWidget(AttachedBuilder builder, Offset offset) {
    // The group key is fixed, so widgets attached through this call share one group in the toast
    // service.
    return showAttachedAt(std::move(builder), offset,
                          {.groupKey = u"hideKeyboardIcon"_s, .preferDirection = PreferDirection::topCenter});
}

VarnToast::CloseFunc VarnToast::showAttachedAt(AttachedBuilder builder, Offset offset, const AttachedAt& how) {
    // An empty builder gives an empty box instead of a call to an empty function.
    return ToastService::instance().showAnimated(
        {.contentBuilder = [builder](const CloseFunc& close) { return builder ? builder(close) : SizedBox::shrink(); },
         .wrapper =
             [offset, direction = how.preferDirection](const std::shared_ptr<AnimationController>& controller,
                                                       const CloseFunc& close, const WidgetRef& content) {
                 return closeWhenKeyboardOpens(
                     close, make<AttachedPosition>(
                                {.target = Rect::fromLTWH(offset.dx, offset.dy, 0, 0),
                                 .preferDirection = direction,
                                 .child = make<FadeTransition>({.opacity = controller, .child = content})}));
             },
         .animationDuration = std::chrono::milliseconds(0),
         .passThrough = true,
         .closeOnTapOutside = how.closeOnClick,
         .closeOnRouteChange = !how.keptAcrossPages,
         .keepClearOfKeyboard = true,
         .groupKey = how.groupKey});
}

Size VarnToast::paintWidthWithTextStyle(const QString& text, double maxWidth) {
    // Measures with the style the toasts use, so the result fits their text. Text wider than
    // maxWidth wraps, and the height of the returned size grows with the lines.
    TextPainter painter({.text = InlineSpan(TextSpan{.text = text, .style = toastTextStyle()}),
                         .textAlign = TextAlign::center,
                         .textDirection = TextDirection::ltr});
    painter.layout(0, maxWidth);
    return painter.size();
}

WidgetRef VarnToast::closeWhenKeyboardOpens(CloseFunc close, WidgetRef child) {
    // The namespace must be written out: inside the class the bare name finds this method first,
    // which would call itself.
    return kit::closeWhenKeyboardOpens(std::move(close), std::move(child));
}

int VarnToast::textToastCount() {
    // Pruning first keeps overlays that vanished without a callback out of the count.
    pruneVarnToasts();
    return int(varnToastLists().toasts.size());
}

int VarnToast::loadingCount() {
    pruneVarnToasts();
    return int(varnToastLists().waits.size());
}

VarnToast::Sink VarnToast::setSink(Sink s) {
    // Returns the previous sink so that a caller can put it back later; an empty sink sends toasts
    // to the screen again.
    return std::exchange(varnToastSink(), std::move(s));
}
