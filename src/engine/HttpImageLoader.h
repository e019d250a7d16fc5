#pragma once
// Network images fetched through the platform's HTTP client.
#include "kit/painting/ImageProvider.h"

#include <memory>

namespace platform::http {
class Client;
}

class HttpImageLoader : public kit::ImageNetworkLoader {
public:
    HttpImageLoader();
    ~HttpImageLoader() override;
    std::function<void()> fetch(const QString& url, const std::map<QString, QString>& headers,
                                Callbacks callbacks) override;

    // Installs one for the whole program unless another is installed already.
    static void installIfAbsent();

private:
    std::shared_ptr<platform::http::Client> client_;
};
