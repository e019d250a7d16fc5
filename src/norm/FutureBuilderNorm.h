/*
 * Holds one future per state object and shows it in one of three ways. FutureState takes the
 * future from getFuture on start and hands it to kit::FutureBuilder, whose snapshot decides the
 * view: waitingView until the connection is done, then the caller's builder. The builder also
 * receives an ErrorView factory and a Retry, so the caller decides whether a failure is shown with
 * the ready-made view. A retry replaces the stored future inside setState, which starts the same
 * path again.
 */
#pragma once
// A future view with its own waiting and failure views: the future is asked for once when the view starts and
// again on each retry, never on an ordinary rebuild.
#include "base/Async.h"
#include "kit/text/TextStyle.h"
#include "kit/widgets/FutureBuilder.h"

#include <QtCore/QString>

namespace futureBuilderNorm {
// The waiting view: a ring, a gap of 10 and the text, centred on a transparent surface.
kit::WidgetRef waitingView(kit::Axis direction, double indicatorSize, double indicatorStroke, const QString& text,
                           const std::optional<kit::TextStyle>& style);
// The failure view: the text, centred; a tap retries.
kit::WidgetRef failureView(const QString& text, const kit::TextStyle& style, std::function<void()> retry);
kit::TextStyle defaultErrorStyle();
} // namespace futureBuilderNorm

template <class T> class FutureBuilderNorm : public kit::StatefulWidget {
public:
    using ErrorView = std::function<kit::WidgetRef()>;
    using Retry = std::function<void()>;
    // getFuture and builder are empty by default yet called without a check, so both must be set.
    struct Props {
        kit::KeyRef key{};
        std::function<base::Completer<T>()> getFuture{};
        QString loadingText = QStringLiteral("请稍候...");
        std::optional<kit::TextStyle> loadingStyle{};
        QString errorText = QStringLiteral("加载失败，重试一次?");
        kit::TextStyle errorStyle = futureBuilderNorm::defaultErrorStyle();
        std::function<kit::WidgetRef(kit::BuildContext&, const std::optional<T>&, const ErrorView&, const Retry&)>
            builder{};
        kit::Axis direction = kit::Axis::vertical;
        double indicatorSize = 50;
        double indicatorStroke = 4;
    };
    explicit FutureBuilderNorm(Props p)
        : StatefulWidget(p.key)
        , props(std::move(p)) {}
    const Props props;
    std::unique_ptr<kit::State> createState() const override { return std::make_unique<FutureState>(); }

private:
    class FutureState : public kit::StateOf<FutureBuilderNorm<T>> {
    public:
        void initState() override { future_ = this->widget().props.getFuture(); }
        kit::WidgetRef build(kit::BuildContext&) override {
            const auto& p = this->widget().props;
            // The retry may be held by a view for longer than this state is mounted, hence the
            // check before setState.
            Retry retry = [this] {
                if (!this->mounted()) return;
                this->setState([this] { future_ = this->widget().props.getFuture(); });
            };
            // Text and style are copied in, so the factory does not depend on the props reference
            // of this build.
            ErrorView errorView = [text = p.errorText, style = p.errorStyle, retry] {
                return futureBuilderNorm::failureView(text, style, retry);
            };
            return kit::make<kit::FutureBuilder<T>>(
                {.future = future_,
                 .builder = [this, errorView, retry](kit::BuildContext& context, const kit::AsyncSnapshot<T>& s) {
                     // Read from the widget anew, since this builder runs later than build() and
                     // the widget may have been replaced meanwhile.
                     const auto& w = this->widget().props;
                     if (s.connectionState != kit::ConnectionState::done)
                         return futureBuilderNorm::waitingView(w.direction, w.indicatorSize, w.indicatorStroke,
                                                               w.loadingText, w.loadingStyle);
                     // An empty optional tells the builder that the future failed.
                     return w.builder(context, s.hasError() ? std::optional<T>{} : s.data, errorView, retry);
                 }});
        }

    private:
        std::optional<base::Completer<T>> future_{};
    };
};
