#pragma once
// The data source: one HTTP request described in JSON (URL template, method, parameters read from literals or from
// other components, content type, result-code protocol, a path into the answer). It has no view; scripts, lists
// and tables ask it to request, and read the result from its `data`.
#include "engine/Descriptor.h"
#include "kit/foundation/Listenable.h"

#include <memory>
#include <vector>

namespace platform::http {
class Client;
}

// The binding of a value to a component's property.
struct BindComponent {
    std::optional<std::int64_t> componentId;
    std::optional<QString> key;

    // The bound property's current value in `app`; null when the application has no such component.
    base::Value getData(AppT* app) const;
    base::Value toJson() const;
    static BindComponent fromJson(const base::Map& map);
};

// One parameter entry of a data source.
struct RequestData {
    std::optional<QString> key;
    std::optional<QString> type = QStringLiteral("String");
    base::Value value;
    std::optional<bool> allowEmpty = false;
    std::optional<BindComponent> componentData;

    bool bound() const { return componentData && componentData->key; }
    // The value as the entry's type reads it; a bound value is taken unchanged.
    base::Value getValue(AppT* app) const;
    base::Value toJson() const;
    static RequestData fromJson(const base::Map& map);
};
using RequestDataList = std::vector<RequestData>;

// The arguments of `request`; null stands for "not given".
struct DataSourceRequestArgs {
    base::Value params{};
    base::Value method{};
    base::Value url{};
    base::Value headers{};
    bool upload = false;
    base::Value callBack{};
    bool debug = false;
};

// What a request gave: whether it succeeded and its result after the `dataPath` walk.
struct DataSourceReply {
    bool ok = false;
    base::Value data;
};

class DataSourceT final : public Descriptor<DataSourceT> {
public:
    DataSourceT();
    ~DataSourceT() override;

    std::shared_ptr<platform::http::Client> httpClient;
    base::Value data;
    std::optional<QString> url;
    std::optional<QString> method = QStringLiteral("post");
    std::optional<bool> showLoading = true;
    std::optional<bool> autoDeleteNullKey = true;
    // Shared with the copies of this data source.
    std::shared_ptr<RequestDataList> post;
    QString requestContentType = QStringLiteral("application/json");
    std::optional<bool> isTqInterface = true;
    std::optional<bool> failToRetainOriginal = false;
    base::Value dataPath;
    // Requests under way, for views that show they wait for this source.
    const std::shared_ptr<kit::ValueNotifier<int>> waiting = std::make_shared<kit::ValueNotifier<int>>(0);

    static KeyTable<DataSourceT> describe();
    void afterConstruct();
    kit::WidgetRef build() override;
    QString getValueType(const QString& key) const override;
    KeyValueTypes getKeyValueType(ComponentKeyType which) const override;
    ExtendedMethodList getExtendedMethodList() override;

    // True when the request gave a result; a refused or failed request answers false.
    static QCoro::Task<bool> request(std::shared_ptr<DataSourceT> self, DataSourceRequestArgs args);
    // The same request, but its result goes to the caller only: `data` and the dependants stay as they were.
    static QCoro::Task<DataSourceReply> fetch(std::shared_ptr<DataSourceT> self, DataSourceRequestArgs args);
    // The URL template evaluated in the application's scope.
    static QCoro::Task<QString> exec(std::shared_ptr<DataSourceT> self, QString urlTemplate);
    // Replaces the client's base headers by the map's entries; gives the copy.
    base::Value setHeader(const base::Value& headers);
    QString setContentType(const base::Value& contentType);

    static QString normaliseContentType(const base::Value& contentType);
    // The result walked along the steps: map entries by text, list elements by whole number; null off the path.
    static base::Value walkDataPath(base::Value result, const base::Value& steps);

private:
    AppT* application();
    static QCoro::Task<DataSourceReply> run(std::shared_ptr<DataSourceT> self, DataSourceRequestArgs args, bool store);
};
