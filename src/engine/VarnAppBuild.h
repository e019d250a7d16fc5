#pragma once
// The view of an application link: finds the document in the run cache or in object storage, runs it and shows
// it, with a loading tip while it waits and a failure tip with reload or back when it cannot.
#include "base/Value.h"
#include "engine/KitFwd.h"

#include <QCoro/QCoroTask>
#include <QtCore/QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class AppT;

// What the settings' before-run hook gets beside the application.
struct AppBeforeRunInterceptTransfer {
    // Shown in the application's place while the hook runs.
    kit::WidgetRef placeholder;
    // Runs the callback; once the placeholder shows, shows it again afterwards.
    std::function<void(const std::function<void()>&)> update;
};

struct VarnAppBuildOptions {
    // Replace the link's query parameters and path when set.
    std::optional<base::Value> arguments{};
    std::optional<QString> initialRoute{};
    // The failure tip offers back instead of reload.
    bool loadFailAllowBack = false;
    // Called with the running application before its root is built.
    std::function<void(const std::shared_ptr<AppT>&)> onLoadFinish{};
    // true: always download; false: the run cache when it holds the application; unset: the always-reload switch.
    std::optional<bool> reLoad{};
    // The embedding chain of the application that shows this view (AppT::embeddingChain); a link to one of its
    // applications is refused.
    std::vector<QString> embeddingChain{};
};

kit::WidgetRef varnAppBuild(const QString& link, VarnAppBuildOptions options = {});

// Why a link to `appId` may not be shown inside the applications of `chain` (outermost first): the chain to its
// first repeat; empty when it may.
QString embeddingCycle(const std::vector<QString>& chain, const QString& appId);

// The outcome of one load, for tools that watch applications start.
struct AppLoadOutcome {
    QString link;
    std::shared_ptr<AppT> app;
    // Why the load failed; empty on success.
    QString failure;
};
using AppLoadListener = std::function<void(const AppLoadOutcome&)>;
// Returns the listener it replaces.
AppLoadListener setAppLoadListener(AppLoadListener listener);

// Fetches the document at `url` (an address under the bucket's public base URL, or a path inside the bucket) and
// runs it; `onDocument` gets the document once its application runs. Null when it cannot.
QCoro::Task<std::shared_ptr<AppT>> openApp(QString url, std::optional<QString> initialRoute,
                                           std::function<void(const base::Value&)> onDocument, base::Value arguments);

// The process-wide run cache: application documents by "<appId>_<ENV>".
class VarnAppRunCache {
public:
    static std::optional<base::Value> get(const QString& key);
    static void put(const QString& key, base::Value document);
    static void clear();
};

// Wraps a running application's root for display, after telling `onLoadFinish`.
kit::WidgetRef createAppWidget(const std::shared_ptr<AppT>& app,
                               const std::function<void(const std::shared_ptr<AppT>&)>& onLoadFinish);
