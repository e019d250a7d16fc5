#pragma once
// Links of the form varn://<appId>[.<env>]<path>?<query>, and where each environment keeps its documents.
#include "base/Value.h"

#include <QtCore/QString>

#include <optional>

enum class VarnAppEnv { PROD, UAT, DEV };

// "PROD", "UAT" or "DEV": the form that enters cache keys.
QString varnAppEnvName(VarnAppEnv env);

class VarnAppLink {
public:
    QString appId;
    QString initialRoute;
    // The query's parameters as a map of texts; null when the link has none.
    base::Value arguments;
    VarnAppEnv env = VarnAppEnv::PROD;

    // Null when the text is no valid application link.
    static std::optional<VarnAppLink> parse(const QString& link);
    // The run cache's key: the application id, "_" and the environment's name.
    QString cacheKey() const;
};

// The document's address for an environment: the bucket's public base URL and the environment's folder; empty for
// DEV, which has no folder.
QString appShellGetAppDownUrl(const QString& appId, VarnAppEnv env);
