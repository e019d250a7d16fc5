#pragma once
// The host operations that the web-application container asks for. Every field may be absent; the container
// tests each before a call and falls back as its callers document.
#include "base/Value.h"
#include "engine/VarnSetting.h"

#include <QCoro/QCoroTask>
#include <QtCore/QByteArray>

#include <functional>
#include <memory>
#include <optional>

namespace kit {
class Widget;
class BuildContext;
using WidgetRef = std::shared_ptr<const Widget>;
} // namespace kit

struct QoAppRouteSettings {
    QString name;
    base::Value arguments;
};

struct MQoAppCallback {
    std::function<QCoro::Task<base::Value>(kit::WidgetRef view, QoAppRouteSettings settings)> onOpenApp;
    std::function<void(QString error, QString stackTrace)> onError;
    std::function<QCoro::Task<QString>(QString address, QString appId)> onOauth;
    std::function<QCoro::Task<bool>(QByteArray image)> onSaveImage;
    std::function<QCoro::Task<bool>(QByteArray image)> onShareFriend;
    std::function<QCoro::Task<bool>(QByteArray image)> onShareTimeline;
    std::function<QCoro::Task<base::Value>(QString link)> onOpenUrl;
    // The store is per web application: the container passes the id of the package that asks.
    std::function<std::int64_t(QString appId, QString key)> storeGetInt;
    std::function<QCoro::Task<bool>(QString appId, QString key, std::int64_t value)> storeSetInt;
    std::function<QString(QString appId, QString key)> storeGetString;
    std::function<QCoro::Task<bool>(QString appId, QString key, QString value)> storeSetString;
    std::function<std::optional<VarnLocale>()> onGetLocale;
    std::function<std::optional<base::Value>()> onGetConfig;
    std::function<base::Value()> onGetQuery;
    std::function<kit::WidgetRef(kit::BuildContext& context, std::optional<double> progress)> onLoadingBuilder;
};

// Read at the moment of use: the host service replaces it at start-up.
extern MQoAppCallback kQoAppCallback;
