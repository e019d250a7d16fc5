#include "engine/AppT.h"
#include "engine/ComponentTree.h"
#include "engine/ComponentTypeError.h"
#include "engine/ComponentTypeTable.h"
#include "engine/PageT.h"
#include "engine/VarnToast.h"

#include "base/Json.h"
#include "base/TextForm.h"

#include <utility>

using namespace Qt::Literals::StringLiterals;
using base::Value;

namespace {

const QString kDataSourceList = u"dataSourceList"_s;
const Value kNoType;

// Trees built in code have no reader to bound their depth: the builder stops where a JSON reader would have.
thread_local int tParseDepth = 0;
thread_local bool tDepthReported = false;

struct ParseDepth {
    ParseDepth() { ++tParseDepth; }
    ~ParseDepth() { --tParseDepth; }
    ParseDepth(const ParseDepth&) = delete;
    ParseDepth& operator=(const ParseDepth&) = delete;
};

// A value of the wrong JSON type ends the whole build, named by its node and key: the load fails with it, so that
// the document's author meets the mistake instead of an application with a part missing.
[[noreturn]] void badNode(const Value& json, const QString& error) {
    throw ComponentTypeError(u"组件数据有误->"_s + base::textForm(json.get(u"componentType")) + u"(componentId:"_s +
                             base::textForm(json.get(u"componentId")) + u")："_s + error);
}

ComponentRef parseNode(AppT* app, const Value& json, Component* parent, const QString& key, bool& parentRegistered);

// `parentRegistered` says that `parent` holds its id and alias in the application: set once a child has been put
// into it (which registers the parent too), or when its own placing found them free.
void buildChild(AppT* app, const Value& node, Component* parent, const QString& key, bool& parentRegistered) {
    if (!node.isMap())
        throw ComponentTypeError(u"组件数据有误->"_s + parent->componentType + u"."_s + key + u"：不是组件节点"_s);
    parseNode(app, node, parent, key, parentRegistered);
}

void buildChildren(AppT* app, const Value& value, Component* parent, const QString& key, bool& parentRegistered) {
    if (value.isNull()) return;
    if (parent->getValueType(key) == ValueType::component) return buildChild(app, value, parent, key, parentRegistered);
    if (value.isMap()) {
        // One node where a list belongs: taking it as the only child would hide the mistake from the author.
        badNode(value, parent->componentType + u'.' + key + u" 应为组件列表(List<Component>)，却是单个组件"_s);
    }
    if (!value.isList()) return buildChild(app, value, parent, key, parentRegistered);
    // Children appended while the document's list is walked must not disturb the walk.
    const base::Ref<base::List> items(value.asList());
    for (const auto& item : *items)
        buildChild(app, item, parent, key, parentRegistered);
}

} // namespace

ComponentRef Component::parseJson(AppT* app, const Value& json, Component* parent, const QString& key) {
    bool parentRegistered = false;
    return parseNode(app, json, parent, key, parentRegistered);
}

namespace {

ComponentRef parseNode(AppT* app, const Value& json, Component* parent, const QString& key, bool& parentRegistered) {
    const ParseDepth depth;
    if (tParseDepth == 1) tDepthReported = false;
    if (tParseDepth > base::kJsonMaxDepth) {
        if (!std::exchange(tDepthReported, true))
            VarnToast::showError(u"组件嵌套超过%1层，已跳过更深的组件！"_s.arg(base::kJsonMaxDepth));
        return nullptr;
    }
    static const std::size_t typeHash = base::hashString(u"componentType");
    const Value* typeEntry = json.isMap() ? json.asMap()->find(u"componentType", typeHash) : nullptr;
    const Value& type = typeEntry ? *typeEntry : kNoType;
    ComponentRef component = type.isString() ? ComponentTypeTable::create(type.toString()) : nullptr;
    if (!component) {
        VarnToast::showError(u"遇到未受支持的type->"_s + base::textForm(type));
        return nullptr;
    }
    try {
        component->fromJson(json);
    } catch (const ComponentTypeError& e) {
        badNode(json, e.message());
    }

    auto* newApp = dynamic_cast<AppT*>(component.get());
    if (newApp) {
        if (parent) {
            VarnToast::showError(u"AppT不允许嵌套在Component下！加载被终止！"_s);
            return nullptr;
        }
        if (app) {
            VarnToast::showError(u"AppT不允许嵌套在AppT下！加载被终止！"_s);
            return nullptr;
        }
        app = newApp;
    }
    const bool parentIsApp = dynamic_cast<AppT*>(parent) != nullptr;
    if (dynamic_cast<PageT*>(component.get()) && !parentIsApp) {
        VarnToast::showError(u"页面只能放置在应用下！加载被终止！"_s);
        return nullptr;
    }
    if (parentIsApp && !dynamic_cast<PageT*>(component.get()) && component->componentType != u"DataSourceT"_s) {
        VarnToast::showError(u"应用下方只能放置页面！加载被终止！"_s);
        return nullptr;
    }

    bool registered = false;
    if (parent && !key.isEmpty()) {
        int index = 0;
        if (parent->getValueType(key) == ValueType::componentList)
            if (const auto* list = parent->slotList(key)) index = static_cast<int>(list->size());
        registered = addComponent(app, parent, key, component, index, parentRegistered);
        parentRegistered = app != nullptr;
    }

    const base::Map& node = *json.asMap();
    for (const auto& [slotKey, slotType] : component->getKeyValueType(ComponentKeyType::widget))
        buildChildren(app, node.value(QStringView(slotKey)), component.get(), slotKey, registered);
    if (newApp)
        buildChildren(app, node.value(QStringView(kDataSourceList)), component.get(), kDataSourceList, registered);
    return component;
}

} // namespace
