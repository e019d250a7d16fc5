/*
 * Answers the interpreter's questions about a loaded application by turning script values into
 * components and passing the request on to the engine, and starts the application's scripts.
 * prepareAppScripts builds the run time over a new host, then has parseAppOrPageCode evaluate the
 * application's code and each page's in turn. The host holds the application weakly: the registry
 * routines lock it on each call and find or store nothing once it is gone. A value that is no
 * component mostly yields an empty answer instead of an error; only registering one under a name
 * or number throws.
 */
#include "script/eval/AppScriptHost.h"

#include "base/TextForm.h"
#include "engine/AppT.h"
#include "engine/ComponentTree.h"
#include "engine/PageT.h"
#include "engine/StandInT.h"
#include "engine/VarnToast.h"
#include "norm/TqNorm.h"
#include "script/eval/ListVariableStack.h"
#include "script/eval/ScriptRun.h"
#include "script/eval/StackTrace.h"

#include <cassert>

using namespace Qt::Literals::StringLiterals;

using base::Value;

namespace {

Component* asComponent(const Value& v) {
    return v.asWeak<Component>();
}

Value handle(Component* c) {
    return c ? Value::weak(*c) : Value();
}

// Searches the component's table of the given kind from front to back, so a miss costs the whole
// table.
bool listsKey(Component* c, ComponentKeyType which, QStringView key) {
    for (const auto& [k, type] : c->getKeyValueType(which))
        if (k == key) return true;
    return false;
}

// A script may register only a component or nothing under a name.
Component* registrable(const Value& v) {
    // Null is allowed and becomes an empty weak pointer in weakOf: the name is then registered,
    // but with no component behind it.
    if (v.isNull()) return nullptr;
    Component* c = asComponent(v);
    if (!c) throw ScriptFailure(u"type '"_s + v.typeName() + u"' is not a subtype of type 'Component?'"_s);
    return c;
}

std::weak_ptr<Component> weakOf(Component* c) {
    return c ? c->weak_from_this() : std::weak_ptr<Component>();
}

} // namespace

AppScriptHost::AppScriptHost(const std::shared_ptr<AppT>& app)
    : app_(app)
    , aliasCount_(app ? app->aliasMap.changeCount() : nullptr) {
    // The base class gets only the bare address of the counter; aliasCount_ shares its ownership,
    // so the address stays valid after the application is gone.
    countAliasesAt(aliasCount_.get());
}

std::optional<QString> AppScriptHost::appName() const {
    auto app = app_.lock();
    return app ? app->appName : std::nullopt;
}

// Two kinds of nothing: no value at all when the alias is unknown or the application is gone, but
// a null Value when the alias is registered and its component is gone or was null.
std::optional<Value> AppScriptHost::componentByAlias(QStringView alias) {
    auto app = app_.lock();
    if (!app) return std::nullopt;
    const auto it = app->aliasMap.constFind(alias.toString());
    if (it == app->aliasMap.cend()) return std::nullopt;
    // The locked pointer lives until the end of the full expression, so the component cannot go
    // while its handle is made.
    return handle(it->lock().get());
}

std::optional<Value> AppScriptHost::componentById(std::int64_t id) {
    auto app = app_.lock();
    if (!app) return std::nullopt;
    const auto it = app->componentMap.constFind(id);
    if (it == app->componentMap.cend()) return std::nullopt;
    return handle(it->lock().get());
}

void AppScriptHost::setAlias(const QString& alias, const Value& component) {
    // Checked before the application is locked, so a wrong type throws even when there is no
    // application left to register in.
    Component* c = registrable(component);
    if (auto app = app_.lock()) app->aliasMap.insert(alias, weakOf(c));
}

void AppScriptHost::setId(std::int64_t id, const Value& component) {
    Component* c = registrable(component);
    if (auto app = app_.lock()) app->componentMap.insert(id, weakOf(c));
}

bool AppScriptHost::isComponent(const Value& v) const {
    return asComponent(v) != nullptr;
}

QString AppScriptHost::showName(const Value& component) const {
    if (Component* c = asComponent(component)) return componentGetShowName(c);
    return base::textForm(component);
}

std::optional<Value> AppScriptHost::extendedMethod(const Value& component, QStringView name) {
    Component* c = asComponent(component);
    if (!c) return std::nullopt;
    // Kept in a local because the iterator below points into it.
    const ExtendedMethodList methods = c->getExtendedMethodList();
    const auto it = methods.constFind(name.toString());
    if (it == methods.cend()) return std::nullopt;
    return Value(it->fun);
}

bool AppScriptHost::hasKey(const Value& component, QStringView key) {
    Component* c = asComponent(component);
    return c && listsKey(c, ComponentKeyType::all, key);
}

bool AppScriptHost::hasEvent(const Value& component, QStringView event) {
    Component* c = asComponent(component);
    return c && listsKey(c, ComponentKeyType::function, event);
}

// A trigger that is no component is passed on as a null pointer; the read still takes place.
Value AppScriptHost::getValue(const Value& component, const QString& key, const Value& trigger) {
    Component* c = asComponent(component);
    return c ? c->getValue(key, asComponent(trigger)) : Value();
}

// A family's keys and method names come from its type (its key table, its method list), except for a stand-in,
// whose keys are those of its document.
const void* AppScriptHost::memberFamily(const Value& component) const {
    Component* c = asComponent(component);
    if (!c || dynamic_cast<StandInT*>(c)) return nullptr;
    // The address of the type's record serves as the family's identity: a read site compares it
    // with the one it saw last and asks for the slot again only when it differs.
    return &typeid(*c);
}

// 0: a key read by name; else the family's own slot of the key plus one, read from its table at once.
int AppScriptHost::keySlot(const Value& component, const QString& name) {
    // An extended method hides a key of the same name, so both cases give -1 and the read site
    // takes the general way. Otherwise the component's own slot is shifted by one: slot 4 is
    // returned as 5, and readKey reads valueAt(4); an own slot of -1 becomes 0, a read by name.
    if (extendedMethod(component, name) || !hasKey(component, name)) return -1;
    return asComponent(component)->keySlot(name) + 1;
}

Value AppScriptHost::readKey(const Value& component, int slot, const QString& name, const Value& trigger) {
    // A slot of -1 must not get here: it would pass this test and be used as a table position.
    // readKeyAtSite turns it away first.
    if (slot == 0) return getValue(component, name, trigger);
    // A component of the family whose slot it is (memberFamily, keySlot): a component for certain.
    auto* c = static_cast<Component*>(component.asWeak());
    assert(dynamic_cast<Component*>(component.asWeak()) == c);
    return c->valueAt(slot - 1);
}

void AppScriptHost::setValue(const Value& component, const QString& key, const Value& value, const Value& trigger) {
    // A write to anything but a component is dropped silently.
    if (Component* c = asComponent(component)) c->setValue(key, value, asComponent(trigger));
}

BlockRef AppScriptHost::topLevelBlock(const Value& component) {
    Component* c = asComponent(component);
    // The cast of a null pointer is null, so a value that is no component falls through to the
    // null result.
    if (auto* app = dynamic_cast<AppT*>(c)) return app->variableStack;
    if (auto* page = dynamic_cast<PageT*>(c)) return page->variableStack;
    return nullptr;
}

QString AppScriptHost::sourceCode(const Value& codeFile) const {
    Component* c = asComponent(codeFile);
    if (auto* app = dynamic_cast<AppT*>(c)) return app->sourceCode.value_or(QString());
    if (auto* page = dynamic_cast<PageT*>(c)) return page->sourceCode.value_or(QString());
    return {};
}

std::optional<QString> AppScriptHost::dataSourceUrl(const Value& component) const {
    Component* c = asComponent(component);
    // No value means that this is no data source; a data source whose url is null gives the empty
    // text instead.
    if (!c || c->componentType != u"DataSourceT"_s) return std::nullopt;
    const Value url = c->getValue(u"url"_s);
    return url.isNull() ? QString() : base::textForm(url);
}

std::optional<Value> AppScriptHost::editMethodTarget(const Value& v) const {
    // An instance whose component is gone still counts as one: the result is then a null Value,
    // not an absent one.
    if (auto* instance = v.asObject<EditMethodInstance>()) return handle(instance->component.lock().get());
    return std::nullopt;
}

// Tips stay as long as every text toast: 3 seconds.
void AppScriptHost::showTips(const QString& text, const QString& kind) {
    VarnToast::showText(text, VarnToast::colorOfKind(kind));
}

void AppScriptHost::showRedToast(const QString& text) {
    VarnToast::showText(text, VarnToast::kRed);
}

// The in-app log that the log viewer shows, as printed lines are: black, failures red. Only there: a copy to Qt's
// message log would come back into the in-app log, which takes Qt's messages too.
void AppScriptHost::writeLog(const QString& text) {
    TqNorm::printLog(Value(text), logColor::black);
}

void AppScriptHost::writeFailure(const QString& text) {
    TqNorm::printLog(Value(text), logColor::red);
}

std::shared_ptr<AppT> runningApp(script::CallContext& context) {
    ScriptRunTimeLib* lib = ScriptRunTimeLib::of(context);
    // The cast gives null for a run time that works over another kind of host.
    auto* host = lib ? dynamic_cast<AppScriptHost*>(&lib->host()) : nullptr;
    return host ? host->app() : nullptr;
}

QCoro::Task<void> parseAppOrPageCode(std::shared_ptr<ScriptRunTimeLib> lib, std::shared_ptr<Component> codeFile) {
    auto block = ListVariableStack::makeTop(u"顶级块"_s);
    QString source;
    if (auto* app = dynamic_cast<AppT*>(codeFile.get())) {
        // Installed before the code runs, so topLevelBlock already returns this block while the
        // declarations are being evaluated into it.
        app->variableStack = block;
        source = app->sourceCode.value_or(QString());
    } else if (auto* page = dynamic_cast<PageT*>(codeFile.get())) {
        page->variableStack = block;
        source = page->sourceCode.value_or(QString());
    }
    // The handle is weak; the codeFile parameter, held in the coroutine's frame, keeps the
    // component alive until the run has finished.
    const Value file = Value::weak(*codeFile);
    co_await runCodeFile(lib, file, block, source);
}

QCoro::Task<std::shared_ptr<ScriptRunTimeLib>> prepareAppScripts(std::shared_ptr<AppT> app, StaticTable extra) {
    auto lib = ScriptRunTimeLib::create(std::make_shared<AppScriptHost>(app), extra);
    // Must come before the first await, so that anything looking for the run time on the
    // application during the evaluation finds it.
    app->runTimeLib = lib;
    co_await parseAppOrPageCode(lib, app);
    for (PageT* page : app->pages()) {
        // The run time may have been closed during the await before this; the remaining pages are
        // then skipped, and the closed run time is still returned.
        if (lib->closed()) break;
        // Owns the page while its code is evaluated, since the list gives only a bare pointer.
        const std::shared_ptr<Component> codeFile = page->shared_from_this();
        co_await parseAppOrPageCode(lib, codeFile);
    }
    co_return lib;
}
