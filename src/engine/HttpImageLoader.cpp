/*
 * Loads image bytes over HTTP for the toolkit's network image loader. fetch builds the request,
 * starts runImageFetch and hands back a function that cancels it; the coroutine and that function
 * share one ImageFetch, whose flag silences the callbacks after cancellation. The client is shared
 * as well, so a running request can outlast the loader.
 */
#include "engine/HttpImageLoader.h"

#include "platform/HttpClient.h"

using namespace Qt::Literals::StringLiterals;

namespace {

QString imageFailure(const platform::http::Response& response) {
    const QString why = response.ok() ? u"空的回复"_s : response.errorMessage;
    return u"图片加载失败 "_s + response.request.url + u": "_s + why;
}

struct ImageFetch {
    bool cancelled = false;
    platform::http::CancelToken token;
};

// Parameters are taken by value because the coroutine frame must own them across co_await, after
// fetch has returned.
QCoro::Task<void> runImageFetch(std::shared_ptr<platform::http::Client> client, platform::http::Request request,
                                std::shared_ptr<ImageFetch> fetch, kit::ImageNetworkLoader::Callbacks callbacks) {
    const platform::http::Response response = co_await client->send(std::move(request));
    if (fetch->cancelled) co_return;
    // A successful answer without bytes is an error too, reported with its own text.
    if (!response.ok() || response.body.isEmpty()) {
        if (callbacks.onError) callbacks.onError(imageFailure(response));
        co_return;
    }
    if (callbacks.onDone) callbacks.onDone(response.body);
}

} // namespace

HttpImageLoader::HttpImageLoader() {
    platform::http::ClientOptions options;
    options.responseType = platform::http::ResponseType::Bytes;
    options.contentType.clear();
    client_ = std::make_shared<platform::http::Client>(std::move(options));
}

HttpImageLoader::~HttpImageLoader() = default;

std::function<void()> HttpImageLoader::fetch(const QString& url, const std::map<QString, QString>& headers,
                                             Callbacks callbacks) {
    auto fetch = std::make_shared<ImageFetch>();
    platform::http::Request request;
    request.url = url;
    for (const auto& [name, value] : headers)
        request.setHeader(name, value);
    request.cancelToken = fetch->token;
    request.onReceiveProgress = [fetch, onProgress = callbacks.onProgress](qint64 done, qint64 total) {
        if (fetch->cancelled || !onProgress) return;
        // A total of 0 or less counts as an unknown size and is passed on as nullopt.
        onProgress(done, total > 0 ? std::optional<std::int64_t>(total) : std::nullopt);
    };
    runImageFetch(client_, std::move(request), fetch, std::move(callbacks));
    return [fetch] {
        // The flag is set first, so a send that finishes during cancel() already finds it.
        fetch->cancelled = true;
        fetch->token.cancel();
    };
}

void HttpImageLoader::installIfAbsent() {
    if (!ImageNetworkLoader::current()) ImageNetworkLoader::setCurrent(std::make_shared<HttpImageLoader>());
}
