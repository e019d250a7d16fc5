/*
 * Carries out a data source's HTTP requests and lets scripts start them. run() is the common path:
 * it settles the method and address, gathers the parameters, sends them through TqNorm, sorts the
 * answer into an Outcome and follows the data path into it. request() also stores the result under
 * "data" and reports only success, while fetch() hands the result back without storing it. run()
 * drops its own reference to the data source before it waits for the answer, so whatever it needs
 * later is copied out first and the source is looked up again afterwards.
 */
#include "engine/DataSourceT.h"

#include "base/Json.h"
#include "base/TextForm.h"
#include "engine/AppT.h"
#include "engine/PendingValue.h"
#include "engine/VarnToast.h"
#include "kit/widgets/Basic.h"
#include "norm/HttpRequestData.h"
#include "norm/HttpResponse.h"
#include "norm/TqNorm.h"
#include "platform/HttpClient.h"

using namespace Qt::Literals::StringLiterals;
using base::Value;

namespace {

// A value that copies share (the data and the data path of a clone).
struct DsSharedValueCodec {
    static QString typeName() { return u"dynamic"_s; }
    static Value read(const Value& v) { return v; }
    static Value write(const Value& v) { return v; }
    static Value get(const Value& v) { return v; }
    static Value set(const Value& v) { return v; }
    static Value copy(const Value& v) { return v; }
};

// The data path: a deep copy through JSON when read, a list or null.
struct DsDataPathCodec {
    static QString typeName() { return u"List<String>"_s; }
    static Value read(const Value& v) {
        if (v.isNull()) return {};
        if (!v.isList()) throwValueTypeError(v, u"List<dynamic>"_s);
        return KeyCodec<Value>::copy(v);
    }
    static Value write(const Value& v) { return KeyCodec<Value>::copy(v); }
    static Value get(const Value& v) { return v; }
    // An assigned list is kept as it was handed over, without the copy that read makes. Elements
    // are not checked, and walkDataPath uses integers as well as strings.
    static Value set(const Value& v) {
        if (!v.isNull() && !v.isList()) throwValueTypeError(v, u"List<dynamic>"_s);
        return v;
    }
    static Value copy(const Value& v) { return v; }
};

// Null is turned into the default type and other non-strings raise, so the field always holds a
// text. Assignment goes through read and obeys the same rule.
struct DsContentTypeCodec {
    static QString typeName() { return u"String"_s; }
    static QString read(const Value& v) {
        if (!v.isNull() && !v.isString()) throwValueTypeError(v, typeName());
        return DataSourceT::normaliseContentType(v);
    }
    static Value write(const QString& v) { return v; }
    static Value get(const QString& v) { return v; }
    static QString set(const Value& v) { return read(v); }
    static QString copy(const QString& v) { return v; }
};

// Builds a new list on each call, so adding to or removing from the list a caller got does not
// change the entries. No list gives null, which stays distinct from an empty list.
Value requestListJson(const std::shared_ptr<RequestDataList>& list) {
    if (!list) return {};
    std::vector<Value> out;
    out.reserve(list->size());
    for (const auto& entry : *list)
        out.push_back(entry.toJson());
    return Value::list(std::move(out));
}

// The list is returned only once every item has been read, so one bad item raises before any
// caller gets a partly filled list.
std::shared_ptr<RequestDataList> requestListFrom(const Value& v) {
    if (v.isNull()) return nullptr;
    if (!v.isList()) throwValueTypeError(v, u"List<RequestData>"_s);
    auto list = std::make_shared<RequestDataList>();
    for (std::int64_t i = 0; i < v.asList()->size(); ++i) {
        const Value& item = (*v.asList())[i];
        if (!item.isMap()) throwValueTypeError(item, u"RequestData"_s);
        list->push_back(RequestData::fromJson(*item.asMap()));
    }
    return list;
}

struct DsPostCodec {
    static QString typeName() { return u"List<RequestData>"_s; }
    static std::shared_ptr<RequestDataList> read(const Value& v) { return requestListFrom(v); }
    static Value write(const std::shared_ptr<RequestDataList>& v) { return requestListJson(v); }
    static Value get(const std::shared_ptr<RequestDataList>& v) { return requestListJson(v); }
    static std::shared_ptr<RequestDataList> set(const Value& v) { return requestListFrom(v); }
    // A copy shares the entry list with its original, unlike read and set, which build a new one.
    // Changing the shared entries in place therefore shows in both.
    static std::shared_ptr<RequestDataList> copy(const std::shared_ptr<RequestDataList>& v) { return v; }
};

// Numbers and bools are never empty, so 0 and false still count as values to send.
bool dsIsEmpty(const Value& v) {
    if (v.isNull()) return true;
    if (v.isString()) return v.toString().isEmpty();
    if (v.isList()) return v.asList()->isEmpty();
    if (v.isMap()) return v.asMap()->isEmpty();
    return false;
}

// A shallow copy: new entries can be added without touching the caller's map, but nested values
// are not cloned. Anything that is not a map gives an empty map, so callers may use asMap() on the
// result without a test.
Value dsCopyMap(const Value& v) {
    auto out = base::makeRef<base::Map>();
    if (v.isMap())
        for (const auto& e : *v.asMap())
            out->insert(e.key, e.value);
    return Value(out);
}

void dsRedToast(const QString& text) {
    VarnToast::showText(text, VarnToast::kRed);
}

// Calls a script function, or any function value, and waits for its result.
QCoro::Task<Value> dsAwaitCall(Value fn, std::vector<Value> args) {
    // A script function has a coroutine of its own to wait on. Other functions are called
    // directly, and a value that is no function at all gives null.
    if (auto* script = dynamic_cast<ScriptFunction*>(fn.asFunction())) {
        base::Ref<ScriptFunction> keep(script);
        const ScriptArgs given = scriptArgs(args);
        co_return co_await keep->invoke(given, nullptr);
    }
    base::Function* f = fn.asFunction();
    if (!f) co_return Value();
    Value result = f->call(args, nullptr);
    // A loop rather than a single test, because the value a completer delivers may itself be
    // pending.
    while (auto* pending = result.asObject<PendingValue>()) {
        // Copied out first, since pending points into the object held by result, and the
        // assignment below replaces result.
        base::Completer<Value> completer = pending->completer;
        result = co_await completer;
    }
    co_return result;
}

// The result-code hook: true exactly when the function answers true.
QCoro::Task<std::optional<bool>> dsHookCall(Value hook, Value answer, QString url, Value data, QString method) {
    std::vector<Value> args{answer, Value(url), data, Value(method)};
    const Value result = co_await dsAwaitCall(hook, std::move(args));
    // Answers such as 1 or the text "true" count as false. The optional is always filled here.
    co_return result.isBool() && result.toBool();
}

// The body of a raw response: JSON when it reads as JSON, else the text.
Value dsResponseBody(const platform::http::Response& response) {
    const Value& body = response.data;
    if (body.isString()) {
        // Any text that is valid JSON is decoded, not just maps and lists, so a body of 12 in
        // digits becomes the number 12.
        const auto decoded = base::jsonDecodeTry(QStringView(body.toString()));
        if (decoded.success) return decoded.data;
        return body;
    }
    // With no decoded data but raw bytes present, the bytes are given as UTF-8 text and no JSON
    // reading is tried.
    if (body.isNull() && !response.body.isEmpty()) return QString::fromUtf8(response.body);
    return body;
}

} // namespace

// --- BindComponent and RequestData ---

Value BindComponent::getData(AppT* app) const {
    if (!app || !componentId || !key) return {};
    Component* c = app->componentById(*componentId);
    return c ? c->getValue(*key) : Value();
}

Value BindComponent::toJson() const {
    return Value::map(
        {{u"componentId"_s, componentId ? Value(*componentId) : Value()}, {u"key"_s, key ? Value(*key) : Value()}});
}

// A key that is not a string is ignored and left unset, which makes getData answer null.
BindComponent BindComponent::fromJson(const base::Map& map) {
    BindComponent b;
    if (map.contains(u"componentId"_s))
        b.componentId = KeyCodec<std::optional<std::int64_t>>::read(map.value(u"componentId"_s));
    if (map.contains(u"key"_s)) {
        const Value k = map.value(u"key"_s);
        if (k.isString()) b.key = k.toString();
    }
    return b;
}

// A binding takes precedence over the entry's own type and value, and what it yields is not
// converted to the type. Null is the common sign for "no usable value", which requestParams then
// checks against allowEmpty.
Value RequestData::getValue(AppT* app) const {
    if (bound()) {
        Value v = componentData->getData(app);
        // An empty text field counts as missing, so that a required parameter is refused rather
        // than sent blank.
        if (v.isString() && v.toString().isEmpty()) return {};
        return v;
    }
    const QString t = type.value_or(QString());
    // Empty texts, lists and maps become null, while the number 0 is sent as its text.
    if (t == u"String"_s) return dsIsEmpty(value) ? Value() : Value(base::textForm(value));
    if (t == u"int"_s) {
        if (value.isNull()) return {};
        // Conversion goes through the text form, so the text "12" gives the number 12, and a text
        // that does not parse gives null rather than an error.
        const auto n = base::intTryParse(base::textForm(value));
        return n ? Value(*n) : Value();
    }
    if (t == u"double"_s) {
        if (value.isNull()) return {};
        const auto d = base::doubleTryParse(base::textForm(value));
        return d ? Value(*d) : Value();
    }
    // Only the exact text "true" gives true. The result is never null, so an unbound bool entry
    // always passes the check for missing values.
    if (t == u"bool"_s) return Value(base::textForm(value) == u"true"_s);
    // A map is passed on as it is and a text is decoded, giving null when it is not JSON. Every
    // other kind gives null.
    if (t == u"json"_s) {
        if (value.isMap()) return value;
        if (value.isString()) {
            const auto decoded = base::jsonDecodeTry(QStringView(value.toString()));
            return decoded.success ? decoded.data : Value();
        }
        return {};
    }
    // A missing or unknown type leaves the value unconverted.
    return value;
}

Value RequestData::toJson() const {
    return Value::map({{u"key"_s, key ? Value(*key) : Value()},
                       {u"type"_s, type ? Value(*type) : Value()},
                       {u"value"_s, value},
                       {u"allowEmpty"_s, allowEmpty ? Value(*allowEmpty) : Value()},
                       {u"componentData"_s, componentData ? componentData->toJson() : Value()}});
}

// Lenient by design of its tests: a key or type that is not text is taken in its text form, a
// non-bool allowEmpty is left unset, and a componentData that is not a map is ignored.
RequestData RequestData::fromJson(const base::Map& map) {
    RequestData r;
    auto text = [](const Value& v) { return v.isNull() ? std::optional<QString>() : base::textForm(v); };
    if (map.contains(u"key"_s)) r.key = text(map.value(u"key"_s));
    if (map.contains(u"type"_s)) r.type = text(map.value(u"type"_s));
    if (map.contains(u"value"_s)) r.value = map.value(u"value"_s);
    if (map.contains(u"allowEmpty"_s)) {
        const Value v = map.value(u"allowEmpty"_s);
        r.allowEmpty = v.isBool() ? std::optional<bool>(v.toBool()) : std::nullopt;
    }
    if (map.contains(u"componentData"_s)) {
        const Value v = map.value(u"componentData"_s);
        if (v.isMap()) r.componentData = BindComponent::fromJson(*v.asMap());
    }
    return r;
}

// --- DataSourceT ---

DataSourceT::DataSourceT()
    : Descriptor(u"数据源"_s, u"DataSourceT"_s, QString()) {
    afterConstruct();
}

DataSourceT::~DataSourceT() = default;

// Replaces the client whole, so headers that setHeader placed in an earlier client do not carry
// over. The client must exist before setHeader or run() is used, as both rely on it.
void DataSourceT::afterConstruct() {
    platform::http::ClientOptions options;
    options.keepCookies = true;
    httpClient = std::make_shared<platform::http::Client>(options);
}

// Ties each key name to its field. Keys with a codec of their own need sharing, checking or
// conversion beyond the default for the field's C++ type.
KeyTable<DataSourceT> DataSourceT::describe() {
    return KeyTable<DataSourceT>()
        .prop<DsSharedValueCodec>(u"data"_s, &DataSourceT::data)
        .prop(u"url"_s, &DataSourceT::url)
        .prop(u"method"_s, &DataSourceT::method)
        .prop(u"showLoading"_s, &DataSourceT::showLoading)
        .prop(u"autoDeleteNullKey"_s, &DataSourceT::autoDeleteNullKey)
        .prop<DsPostCodec>(u"post"_s, &DataSourceT::post)
        .alias()
        .prop<DsContentTypeCodec>(u"requestContentType"_s, &DataSourceT::requestContentType)
        .prop(u"isTqInterface"_s, &DataSourceT::isTqInterface)
        .prop(u"failToRetainOriginal"_s, &DataSourceT::failToRetainOriginal)
        .prop<DsDataPathCodec>(u"dataPath"_s, &DataSourceT::dataPath);
}

kit::WidgetRef DataSourceT::build() {
    return kit::make<kit::SizedBox>({.width = 0, .height = 0});
}

// "data" and "post" report the type of what they hold at the moment, "Null" included, instead of a
// fixed declared type.
QString DataSourceT::getValueType(const QString& key) const {
    if (key == u"data"_s) return data.isNull() ? u"Null"_s : data.typeName();
    if (key == u"post"_s) return post ? u"List<RequestData>"_s : u"Null"_s;
    return Descriptor::getValueType(key);
}

KeyValueTypes DataSourceT::getKeyValueType(ComponentKeyType which) const {
    KeyValueTypes out = Descriptor::getKeyValueType(which);
    // The inherited listing is corrected for the same two keys, so that it agrees with
    // getValueType.
    for (auto& [key, type] : out)
        if (key == u"data"_s || key == u"post"_s) type = getValueType(key);
    return out;
}

// A living target component decides which application is used. Without one, the data source's own
// place does.
AppT* DataSourceT::application() {
    auto target = targetCpe.lock();
    return componentGetApp(target ? target.get() : this);
}

QString DataSourceT::normaliseContentType(const Value& contentType) {
    if (contentType.isNull()) return u"application/json"_s;
    const QString text = base::textForm(contentType);
    // Only this exact spelling is folded into the short form. Any other text, including one
    // without the space after the semicolon, is kept unchanged.
    if (text == u"application/json; charset=utf-8"_s) return u"application/json"_s;
    return text;
}

// Follows the steps one level at a time: strings enter maps and integers enter lists. On {"rows":
// [{"name": "a"}]} the steps "rows", 0, "name" give "a". The step "0" as text does not index a
// list and gives null. Steps that are null or empty return the result untouched.
Value DataSourceT::walkDataPath(Value result, const Value& steps) {
    if (!steps.isList()) return result;
    for (std::int64_t i = 0; i < steps.asList()->size(); ++i) {
        const Value& step = (*steps.asList())[i];
        if (result.isMap() && step.isString()) {
            result = result.asMap()->value(step);
        } else if (result.isList() && step.isInt()) {
            const std::int64_t at = step.toInt();
            // An index outside the list gives null, and any step after that gives null too, since
            // null is neither a map nor a list.
            result = at >= 0 && at < result.asList()->size() ? (*result.asList())[at] : Value();
        } else {
            return {};
        }
    }
    return result;
}

// Replaces the client's whole header list instead of merging into it, and the headers stay in
// force for later requests. A value that is not a map clears them.
Value DataSourceT::setHeader(const Value& headers) {
    Value copy = dsCopyMap(headers);
    QList<QPair<QString, QString>> list;
    for (const auto& e : *copy.asMap())
        list.append({base::textForm(e.key), base::textForm(e.value)});
    httpClient->options().headers = list;
    return copy;
}

QString DataSourceT::setContentType(const Value& contentType) {
    requestContentType = normaliseContentType(contentType);
    return requestContentType;
}

// Without an application or its runtime the template comes back unexpanded. The lib and self held
// in this frame keep both objects alive while the evaluation is awaited, as it receives only a raw
// pointer to the source.
QCoro::Task<QString> DataSourceT::exec(std::shared_ptr<DataSourceT> self, QString urlTemplate) {
    AppT* app = self->application();
    std::shared_ptr<RunTimeLib> lib = app ? app->runTimeLib : nullptr;
    if (!lib) co_return urlTemplate;
    co_return co_await lib->evalUrlTemplate(self.get(), std::move(urlTemplate));
}

// Success needs both an answer that did not fail and a non-null value at the end of the data path.
QCoro::Task<bool> DataSourceT::request(std::shared_ptr<DataSourceT> self, DataSourceRequestArgs args) {
    const DataSourceReply reply = co_await run(std::move(self), std::move(args), true);
    co_return reply.ok;
}

QCoro::Task<DataSourceReply> DataSourceT::fetch(std::shared_ptr<DataSourceT> self, DataSourceRequestArgs args) {
    return run(std::move(self), std::move(args), false);
}

namespace {

// The request's parameters: the caller's, or else the data source's own entries (each must have a name, and a value
// unless it may be empty; null values are left out when the source says so), then the application's request hooks.
// None, after its red tip, when an entry is wrong.
std::optional<Value> requestParams(DataSourceT& source, const DataSourceRequestArgs& args, AppT* app) {
    Value params;
    // Parameters from the caller replace the source's entries altogether, and the entry checks are
    // then skipped. The copy keeps the hooks added below out of the caller's map.
    if (!args.params.isNull()) {
        params = dsCopyMap(args.params);
    } else {
        params = Value::map();
        int number = 0;
        const std::shared_ptr<RequestDataList> entries = source.post;
        // The conditional yields a copy of the entries, or an empty list when there are none, so
        // the walk does not depend on the source's list staying unchanged.
        for (const RequestData& entry : entries ? *entries : RequestDataList{}) {
            // Counts from 1 for the message shown to the user, and includes entries that are later
            // left out.
            ++number;
            const Value value = entry.getValue(app);
            if (!entry.key || entry.key->isEmpty()) {
                dsRedToast(u"数据源["_s + (source.componentId ? QString::number(*source.componentId) : u"null"_s) +
                           u"]第"_s + QString::number(number) + u"项参数名不正确!"_s);
                return std::nullopt;
            }
            if (value.isNull() && !entry.allowEmpty.value_or(false)) {
                dsRedToast(*entry.key + u"值不正确"_s);
                return std::nullopt;
            }
            // Reached with null only when the entry may be empty. By default the name is then left
            // out; with autoDeleteNullKey set to false it is sent with null.
            if (value.isNull() && source.autoDeleteNullKey.value_or(true)) continue;
            params.asMap()->insert(*entry.key, value);
        }
    }
    // Merged last, so a hook wins over a parameter of the same name, whether that came from the
    // caller or from an entry.
    if (app && app->requestHooks.isMap())
        for (const auto& e : *app->requestHooks.asMap())
            params.asMap()->insert(e.key, e.value);
    return params;
}

// The wrapper's parameters for the data source's request; `hook` answers result codes when it is a function.
HttpRequestParams httpParams(const DataSourceT& source, const QString& method, Value params, bool upload,
                             const Value& hook) {
    HttpRequestParams p;
    // A bare pointer: the caller has to keep the client alive until the request ends, which run()
    // does with a shared copy.
    p.client = source.httpClient.get();
    p.type = method;
    p.data = std::move(params);
    p.showLoading = source.showLoading.value_or(true);
    p.contentType = source.requestContentType;
    p.autoParse = source.isTqInterface.value_or(true);
    p.upload = upload;
    // Always in safe mode, so that a failure (and an answer that is no envelope) never passes for data.
    p.safeMode = true;
    // The callback captures its own copy of the hook, because it may run long after this function
    // has returned. Null or a non-function value leaves it unset.
    if (hook.asFunction())
        p.tqCallBackProcess = [hook](Value answer, QString address, Value sent, QString type) {
            return dsHookCall(hook, std::move(answer), std::move(address), std::move(sent), std::move(type));
        };
    return p;
}

// Failure is recorded apart from the result, since a retained failure carries a non-null result
// that must not count as success.
struct Outcome {
    Value result;
    bool failed = false;
};

// What the wrapper's answer gives: a failure record or a failed response is kept whole only when the source retains
// failures; a response's body is read by its type.
Outcome outcomeOf(const Value& answer, bool retain) {
    if (auto* record = answer.asObject<HttpRequestData>()) return {retain ? record->toJson() : Value(), true};
    if (auto* response = answer.asObject<HttpResponse>()) {
        const auto& r = response->response;
        // Both conditions must hold for success: the transport's own verdict and a status from 200
        // to 299. A 304 therefore counts as failed.
        const bool failed = !r.ok() || r.status < 200 || r.status > 299;
        return {failed && !retain ? Value() : dsResponseBody(r), failed};
    }
    // Any other answer passes as not failed, even null; run() still refuses null when it works out
    // its reply.
    return {answer, false};
}

// Counts a request under way on its source's waiting count for its lifetime.
class Waiting {
public:
    explicit Waiting(std::shared_ptr<kit::ValueNotifier<int>> count)
        : count_(std::move(count)) {
        // Setting the value through the notifier lets listeners follow the count, and overlapping
        // requests add up. A copy of this object would subtract twice, hence the deleted copy
        // operations.
        count_->setValue(count_->value() + 1);
    }
    Waiting(const Waiting&) = delete;
    Waiting& operator=(const Waiting&) = delete;
    // Runs on every way out of run(), including early returns and exceptions, so the count cannot
    // be left raised.
    ~Waiting() { count_->setValue(count_->value() - 1); }

private:
    // Shared ownership keeps the count alive even if the data source is gone when the request
    // ends.
    std::shared_ptr<kit::ValueNotifier<int>> count_;
};
} // namespace

QCoro::Task<DataSourceReply> DataSourceT::run(std::shared_ptr<DataSourceT> self, DataSourceRequestArgs args,
                                              bool store) {
    std::weak_ptr<DataSourceT> weak = self;
    const Waiting waiting(self->waiting);
    // Arguments of the call take precedence over the source's own fields, and null means "not
    // given".
    const QString method = args.method.isNull() ? self->method.value_or(QString()) : base::textForm(args.method);
    QString url = args.url.isNull() ? self->url.value_or(QString()) : base::textForm(args.url);
    // Checked before the template is expanded, so this refuses a missing address, not a template
    // that expands to nothing.
    if (url.isEmpty()) {
        dsRedToast(u"请指定数据源url!"_s);
        co_return {};
    }
    // A debug call sends the address exactly as written, without expanding it.
    if (!args.debug) url = co_await exec(self, url);
    if (weak.expired()) co_return {};

    AppT* app = self->application();
    // Done before the headers are set, so a request refused for a bad entry leaves the client's
    // headers as they were.
    std::optional<Value> params = requestParams(*self, args, app);
    if (!params) co_return {};
    if (!args.headers.isNull()) self->setHeader(args.headers);

    Value hook = args.callBack;
    // The application's handler is only a fallback for a call that brought no callback of its own.
    if (hook.isNull() && app) hook = eventFunctionValue(app, u"onTqHttpRequestStatusCodeProcess"_s);
    HttpRequestParams p = httpParams(*self, method, std::move(*params), args.upload, hook);
    const bool retain = self->failToRetainOriginal.value_or(false);
    // The client outlives this frame's data source if that goes during the request.
    std::shared_ptr<platform::http::Client> client = self->httpClient;
    const Value dataPath = self->dataPath;
    // From here on self is null, so every setting needed after the wait has to be read above this
    // line. Letting go here means that this coroutine does not keep a deleted data source alive.
    self.reset();
    const Value answer = co_await TqNorm::httpRequest(url, std::move(p));

    Outcome outcome = outcomeOf(answer, retain);
    Value result = walkDataPath(std::move(outcome.result), dataPath);
    auto alive = weak.lock();
    // With the source gone there is nowhere to store the result, and fetch() gets an empty reply
    // as well, even if the request succeeded.
    if (!alive) co_return {};
    // A debug call logs its result and never stores it, whichever of request() or fetch() led
    // here.
    if (args.debug) {
        TqNorm::printLog(result);
    } else if (store) {
        // Failures are stored too: null when the source does not retain them, otherwise what the
        // data path finds in the kept answer.
        alive->setValue(u"data"_s, result);
    }
    const bool ok = !outcome.failed && !result.isNull();
    co_return DataSourceReply{ok, std::move(result)};
}

ExtendedMethodList DataSourceT::getExtendedMethodList() {
    // The functions hold only a weak reference, so a table kept by a script does not keep the data
    // source alive. Each call locks it anew; once the source is gone, request answers false and
    // the others null.
    ExtendedMethodList methods = Component::getExtendedMethodList();
    std::weak_ptr<Component> weak = weak_from_this();
    auto self = [weak] { return std::static_pointer_cast<DataSourceT>(weak.lock()); };
    methods.insert(u"request"_s, {asyncMethodFunction([self](std::vector<Value> a) -> QCoro::Task<Value> {
                       auto ds = self();
                       if (!ds) co_return Value(false);
                       DataSourceRequestArgs args;
                       // Arguments go by position: parameters, method, address, headers, upload,
                       // callback, debug. Their order is the contract with scripts.
                       args.params = methodArg(a, 0);
                       args.method = methodArg(a, 1);
                       args.url = methodArg(a, 2);
                       args.headers = methodArg(a, 3);
                       args.upload = methodArg(a, 4).toBool();
                       args.callBack = methodArg(a, 5);
                       args.debug = methodArg(a, 6).toBool();
                       // ds stays in this coroutine's frame, so a source called from here lives
                       // until the answer has been handled.
                       co_return Value(co_await request(ds, std::move(args)));
                   })});
    methods.insert(u"exec"_s, {asyncMethodFunction([self](std::vector<Value> a) -> QCoro::Task<Value> {
                       auto ds = self();
                       const Value t = methodArg(a, 0);
                       if (!ds) co_return Value();
                       const QString urlTemplate = t.isNull() ? QString() : base::textForm(t);
                       co_return Value(co_await exec(ds, urlTemplate));
                   })});
    methods.insert(u"setHeader"_s, {methodFunction([self](std::span<const Value> a) {
                       auto ds = self();
                       return ds ? ds->setHeader(methodArg(a, 0)) : Value();
                   })});
    methods.insert(u"setContentType"_s, {methodFunction([self](std::span<const Value> a) {
                       auto ds = self();
                       return ds ? Value(ds->setContentType(methodArg(a, 0))) : Value();
                   })});
    return methods;
}
