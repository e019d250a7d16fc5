/*
 * Draws the update dialog and runs the update from its button. A press turns the button into a
 * progress text and spawns a coroutine that downloads through the controller, closes the dialog
 * and then the page, and opens the link again in a coroutine of its own. A flag shared with the
 * download coroutine turns false on dispose, and the coroutine checks it before touching the
 * state. Failures go to the callback's onError, and a failed download makes the button usable
 * again.
 */
#include "host/qoapplication/WUpdate.h"

#include "host/qoapplication/QoApp.h"
#include "host/qoapplication/QoAppCallback.h"
#include "kit/material/Buttons.h"
#include "kit/material/Dialogs.h"
#include "kit/material/ListTile.h"
#include "kit/material/Theme.h"
#include "kit/navigation/Navigator.h"
#include "kit/widgets/Basic.h"
#include "kit/widgets/Layout.h"
#include "kit/widgets/Text.h"
#include "norm/TqNorm.h"

using namespace Qt::Literals::StringLiterals;

namespace {

using namespace kit;

class WUpdateState : public StateOf<WUpdate> {
public:
    void dispose() override {
        *alive_ = false;
        StateOf::dispose();
    }

    WidgetRef build(BuildContext& context) override {
        const auto& p = widget().props;
        const TextTheme& text = Theme::of(context).textTheme;
        // An empty progress_ means no download is running. While one runs, the button gets no
        // callback, so a second press cannot start another.
        const bool idle = !progress_;
        return make<Dialog>(
            {.insetPadding = EdgeInsets::all(32),
             .child = make<Column>(
                 {.mainAxisSize = MainAxisSize::min,
                  .crossAxisAlignment = CrossAxisAlignment::stretch,
                  .children = {
                      make<Padding>({.padding = EdgeInsets::all(16),
                                     .child = make<Text>({.data = p.manifest.get(u"name").toString(),
                                                          .style = text.titleLarge,
                                                          .textAlign = TextAlign::center})}),
                      make<Divider>({}),
                      make<Padding>({.padding = EdgeInsets::all(16),
                                     .child = make<Text>(
                                         {.data = p.manifest.get(u"content").toString(), .style = text.bodyMedium})}),
                      make<Divider>({}),
                      make<SizedBox>({.width = INFINITY,
                                      .child = make<TextButton>(
                                          {.key = valueKey(u"qoappUpdate"_s),
                                           .onPressed = idle ? std::function<void()>([this] { start(); }) : nullptr,
                                           .child = make<Text>({.data = updateButtonText(progress_)})})}),
                  }})});
    }

private:
    void start() {
        // Set before the coroutine is spawned, so the button is off and shows 0% ahead of the
        // first progress report.
        setState([this] { progress_ = 0.0; });
        const auto& p = widget().props;
        if (p.onStart) p.onStart();
        TqNorm::spawn(update(alive_));
    }

    QCoro::Task<void> update(std::shared_ptr<bool> alive) {
        // A copy, because the dialog may be gone when the download ends; the steps after it then
        // need just p and the flag.
        const WUpdateProps p = widget().props;
        // Named first: temporaries inside a co_await expression are freed twice by the compiler (GCC 12).
        ProgressFn onProgress = [this, alive](qint64 received, qint64 total) {
            // A total of zero or less leaves the shown value alone and avoids the division; 1 of 4
            // bytes gives 0.25.
            if (*alive && total > 0) setState([&] { progress_ = double(received) / double(total); });
        };
        try {
            co_await p.controller->downloadApp(p.manifestPath, p.manifestName, std::move(onProgress), p.manifest);
        } catch (const std::exception& e) {
            if (kQoAppCallback.onError) kQoAppCallback.onError(QString::fromUtf8(e.what()), QString());
            if (*alive) setState([this] { progress_.reset(); });
            co_return;
        }
        // The dialog leaves before the page below it. If it was dismissed already, its context is
        // gone and the pop is left out.
        if (*alive)
            if (auto* n = Navigator::maybeOf(context())) n->pop();
        if (p.closePage) p.closePage();
        // The new page finds the pending archive and unpacks it.
        TqNorm::spawn([](QString link) -> QCoro::Task<void> {
            // The link came in as a parameter, which lives in the coroutine's frame; a capture
            // would die with the lambda at the end of the spawning statement.
            try {
                co_await QoApp::openApp(link);
            } catch (const std::exception& e) {
                if (kQoAppCallback.onError) kQoAppCallback.onError(QString::fromUtf8(e.what()), QString());
            }
        }(p.controller->link));
    }

    std::optional<double> progress_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace

QString updateButtonText(std::optional<double> progress) {
    const QString idle = u"立即更新"_s;
    if (!progress) return idle;
    // The cast cuts the fraction off: 0.456 gives 45%, and 0.999 still reads 99%.
    return idle + u"..."_s + QString::number(int(*progress * 100)) + u'%';
}

std::unique_ptr<kit::State> WUpdate::createState() const {
    return std::make_unique<WUpdateState>();
}

void showUpdate(kit::BuildContext& context, WUpdateProps props) {
    kit::showDialog(context, {.builder = [props](kit::BuildContext&) { return kit::make<WUpdate>(props); }});
}
