#pragma once
// Connects the web-application container to the host: fills its callback record at start-up with the page route,
// the loading view, locale and configuration, a key-value store per web application, further links and errors.
#include "host/services/IService.h"

#include <map>

class QoAppService : public IService {
public:
    static constexpr const char* kName = "QoAppService";
    void onInit() override;

    // The stored key of a web application's entry: each package has a namespace of its own, apart from the
    // host's settings and from other packages.
    static QString storeKey(const QString& appId, const QString& key);

    std::map<QString, QString> webAppTokens;
};
