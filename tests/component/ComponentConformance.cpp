#include "ComponentConformance.h"

#include "base/Clock.h"
#include "base/Json.h"
#include "base/TextForm.h"
#include "base/routines/DateTime.h"
#include "component/ComponentFamilies.h"
#include "component/staticConst/IconKeyCodec.h"
#include "engine/AppT.h"
#include "engine/ComponentTree.h"
#include "engine/ComponentTypeError.h"
#include "engine/ComponentTypeTable.h"
#include "kit/host/OffscreenHost.h"

#include <QtCore/QSet>

#include <iostream>
#include <string_view>

using namespace Qt::Literals::StringLiterals;
using base::Value;

namespace {

QString enc(const Value& v) {
    return base::jsonEncode(v);
}

Value dec(const QString& text) {
    return base::jsonDecode(text);
}

// How many rebuilds a component's view sees for what `change` does.
int updatesOf(Component& c, const std::function<void()>& change) {
    base::ManualClock clock;
    base::ClockOverride use(clock);
    int seen = 0;
    auto sub = c.statusController.listen([&seen](ComponentStatus) { ++seen; });
    try {
        change();
    } catch (...) {
        clock.runPending();
        throw;
    }
    clock.runPending();
    return seen;
}

// The document with every id of the subtree taken out, as a copy carries it.
Value withoutIds(const Value& v) {
    if (v.isList()) {
        auto out = base::Ref<base::List>(new base::List);
        for (const auto& item : *v.asList())
            out->append(withoutIds(item));
        return Value(out);
    }
    if (!v.isMap()) return v;
    auto out = base::Ref<base::Map>(new base::Map);
    for (const auto& e : *v.asMap())
        out->insert(e.key, e.key.toString() == u"componentId"_s ? Value() : withoutIds(e.value));
    return Value(out);
}

// Every component of a document with its "cpe" id key and alias.
void collectNodes(const Value& v, std::vector<std::pair<QString, QString>>& out) {
    if (v.isList()) {
        for (const auto& item : *v.asList())
            collectNodes(item, out);
        return;
    }
    if (!v.isMap()) return;
    const Value id = v.get(u"componentId");
    if (!v.get(u"componentType").isNull())
        out.emplace_back(u"cpe"_s + base::textForm(id),
                         v.get(u"componentAlias").isString() ? v.get(u"componentAlias").toString() : QString());
    for (const auto& e : *v.asMap())
        collectNodes(e.value, out);
}

ComponentRef read(const QString& doc) {
    return Component::parseJson(nullptr, dec(doc), nullptr, {});
}

} // namespace

void ComponentConformance::SetUpTestSuite() {
    registerComponentFamilies();
}

std::string conformanceName(const ::testing::TestParamInfo<ConformanceRow>& info) {
    return info.param.type.toStdString();
}

TEST_P(ComponentConformance, PaletteAndAbsentKeys) {
    const ConformanceRow& row = GetParam();
    ASSERT_TRUE(ComponentTypeTable::isBuilt(row.type)) << "the family replaced the stand-in";
    const ComponentRef palette = ComponentTypeTable::create(row.type);
    ASSERT_TRUE(palette);
    EXPECT_EQ(enc(palette->toJson()), row.palette);

    const ComponentRef absent = read(u"{\"componentType\":\""_s + row.type + u"\"}"_s);
    ASSERT_TRUE(absent);
    EXPECT_EQ(enc(absent->toJson()), row.absent);
}

TEST_P(ComponentConformance, KeyTablesAgreeInOrder) {
    const ComponentRef c = ComponentTypeTable::create(GetParam().type);
    const int aliasAt = GetParam().aliasAt;
    const KeyValueTypes all = c->getKeyValueType(ComponentKeyType::all);
    const KeyValueTypes events = c->getKeyValueType(ComponentKeyType::function);
    KeyValueTypes expectedSlots;
    QStringList written;
    QStringList eventKeys;
    for (const auto& [key, type] : events) {
        // The older convention of some families names its events "FunType".
        EXPECT_TRUE(type == ValueType::function || type == u"FunType"_s) << key.toStdString();
        eventKeys << key;
    }
    for (const auto& [key, type] : all) {
        EXPECT_EQ(c->getValueType(key), type) << key.toStdString();
        if (type == ValueType::component || type == ValueType::componentList) expectedSlots.emplace_back(key, type);
        // Change events of the media components are named "Function" among all keys only, and never written.
        if (!eventKeys.contains(key) && type != u"Function"_s && !GetParam().notWritten.contains(key)) written << key;
    }
    EXPECT_EQ(c->getKeyValueType(ComponentKeyType::widget), expectedSlots);

    // toJson: the identity keys first, then the same keys in the same order (the alias third or last).
    QStringList keys;
    const Value json = c->toJson();
    for (const auto& e : *json.asMap())
        keys << e.key.toString();
    ASSERT_GE(keys.size(), 3);
    EXPECT_EQ(keys.mid(0, 2), (QStringList{u"componentType"_s, u"componentId"_s}));
    const qsizetype alias = keys.indexOf(u"componentAlias"_s);
    if (aliasAt >= 0)
        EXPECT_EQ(alias, aliasAt);
    else
        EXPECT_TRUE(alias == 2 || alias == keys.size() - 1) << "alias at " << alias;
    keys.removeAt(alias);
    // Where an older family writes its event keys (as ""), they are checked by its own tests.
    keys.removeIf([&](const QString& k) { return eventKeys.contains(k); });
    EXPECT_EQ(keys.mid(2), GetParam().writtenOrder.isEmpty() ? written : GetParam().writtenOrder);

    EXPECT_TRUE(c->getValue(u"componentId"_s).isNull());
    EXPECT_TRUE(c->getValue(u"componentAlias"_s).isNull());
    EXPECT_EQ(c->getValueType(u"componentAlias"_s), QString());
    EXPECT_EQ(c->getValueType(u"noSuchKey"_s), QString());
}

TEST_P(ComponentConformance, SetValueCastsAndUpdatesOnce) {
    const ConformanceRow& row = GetParam();
    const ComponentRef c = ComponentTypeTable::create(row.type);
    const QString before = enc(c->toJson());
    if (!row.wrongKey.isEmpty()) {
        EXPECT_THROW(updatesOf(*c, [&] { c->setValue(row.wrongKey, dec(row.wrongValue)); }), ComponentTypeError)
            << row.wrongKey.toStdString();
        EXPECT_EQ(updatesOf(*c, [&] { EXPECT_ANY_THROW(c->setValue(row.wrongKey, dec(row.wrongValue))); }), 0);
        EXPECT_EQ(enc(c->toJson()), before) << "the wrong value changed nothing";
    }

    EXPECT_EQ(updatesOf(*c, [&] { c->setValue(row.rightKey, dec(row.rightValue)); }), 1);
    EXPECT_EQ(enc(c->getValue(row.rightKey)), row.rightReadsAs.isEmpty() ? row.rightValue : row.rightReadsAs);
    EXPECT_EQ(updatesOf(*c, [&] { c->setValue(u"noSuchKey"_s, 1); }), 1) << "an unknown key still updates";
    EXPECT_EQ(updatesOf(*c, [&] { c->setValue(u"componentAlias"_s, u"x"_s); }), 1);
    EXPECT_FALSE(c->componentAlias) << "setValue does not store the alias";
}

TEST_P(ComponentConformance, FullDocumentRoundTripsAndClones) {
    const ConformanceRow& row = GetParam();
    const ComponentRef c = read(row.full);
    ASSERT_TRUE(c);
    EXPECT_EQ(enc(c->toJson()), row.full);

    CloneMap map;
    const ComponentRef copy = c->clone(nullptr, {}, -1, map);
    ASSERT_TRUE(copy);
    EXPECT_EQ(enc(copy->toJson()), enc(withoutIds(dec(row.full))));
    EXPECT_EQ(copy->targetCpe.lock(), c);

    std::vector<std::pair<QString, QString>> nodes;
    collectNodes(dec(row.full), nodes);
    ASSERT_FALSE(nodes.empty());
    EXPECT_EQ(map.get(nodes.front().first), copy);
    for (const auto& [cpe, alias] : nodes) {
        EXPECT_TRUE(map.get(cpe)) << cpe.toStdString();
        if (!alias.isEmpty()) {
            EXPECT_EQ(map.get(alias), map.get(cpe)) << alias.toStdString();
        }
    }

    // A copy read through JSON has no id and empty slots, but the same properties.
    const ComponentRef fresh = c->fromJson(c->toJson(), true);
    ASSERT_TRUE(fresh);
    EXPECT_NE(fresh, c);
    EXPECT_FALSE(fresh->componentId);
    EXPECT_EQ(fresh->componentAlias, c->componentAlias);
    for (const auto& [key, type] : fresh->getKeyValueType(ComponentKeyType::widget))
        EXPECT_TRUE(fresh->getValue(key).isNull()) << key.toStdString();
}

// Every type a document may name has a real descriptor once the families are registered: a type left to the
// placeholder would load and show nothing.
TEST(ComponentFamilies, EveryTypeOfTheTableIsBuilt) {
    registerComponentFamilies();
    QStringList placeholders;
    for (const ComponentTypeRow& row : ComponentTypeTable::rows()) {
        const QString type = QString::fromUtf16(row.componentType);
        if (!ComponentTypeTable::isBuilt(type)) placeholders << type;
    }
    EXPECT_TRUE(placeholders.isEmpty()) << placeholders.join(u", "_s).toStdString();
    EXPECT_EQ(ComponentTypeTable::rows().size(), 127u);
}

// The type table and each family's constructor both name a type's title and default slot, and a family's key table
// must name each key once (reads by position and the scripts' key list rely on it): all 127 agree.
TEST(ComponentFamilies, EveryFamilyAgreesWithTheTypeTableAndNamesEachKeyOnce) {
    registerComponentFamilies();
    QStringList differences;
    for (const ComponentTypeRow& row : ComponentTypeTable::rows()) {
        const QString type = QString::fromUtf16(row.componentType);
        const ComponentRef c = ComponentTypeTable::create(type);
        if (c->componentType != type) differences << type + u": made as "_s + c->componentType;
        if (c->componentName != QString::fromUtf16(row.componentName))
            differences << type + u": title "_s + c->componentName;
        QStringList keys;
        for (const auto& [key, typeName] : c->getKeyValueType(ComponentKeyType::all))
            keys << key;
        // A note block without a slot of its own drops into its sub-blocks.
        const QString tableSlot = QString::fromUtf16(row.defaultChildKey);
        const QString slot = tableSlot.isEmpty() && keys.contains(u"outlineBlock"_s) ? u"outlineBlock"_s : tableSlot;
        if (c->defaultChildKey() != slot) differences << type + u": default slot "_s + c->defaultChildKey();
        if (keys.removeDuplicates() > 0) differences << type + u": a key named twice"_s;
    }
    EXPECT_TRUE(differences.isEmpty()) << differences.join(u"\n"_s).toStdString();
}

namespace {

// The same value, lists and maps compared element by element (the script language compares them by identity) and
// numbers by kind as well.
bool sameValue(const Value& a, const Value& b) {
    if (a.kind() != b.kind()) return false;
    if (a.isList()) {
        const auto& x = *a.asList();
        const auto& y = *b.asList();
        if (x.size() != y.size()) return false;
        for (std::int64_t i = 0; i < x.size(); ++i)
            if (!sameValue(x[i], y[i])) return false;
        return true;
    }
    if (a.isMap()) {
        const auto& x = *a.asMap();
        const auto& y = *b.asMap();
        if (x.size() != y.size()) return false;
        auto j = y.begin();
        for (const auto& e : x) {
            if (!(e.key == j->key) || !sameValue(e.value, j->value)) return false;
            ++j;
        }
        return true;
    }
    return a == b;
}

QString shown(const Value& v) {
    return v.isObject() ? v.asObject()->typeName() + u'(' + base::textForm(v) + u')' : base::textForm(v);
}

// What a script may hand a key of a value type: the document's form first, then the values that host functions
// make for it (color, duration, icon, the date-time routines); and what every such key refuses (an icon's name:
// scripts make the icon with `icon`).
struct ScriptForms {
    QString typeName;
    std::vector<Value> forms;
    std::vector<Value> refused{};
};

std::vector<ScriptForms> scriptForms() {
    const std::uint32_t red = 0xFFF44336;
    const Value duration = Value::map(
        {{u"hours"_s, 0}, {u"minutes"_s, 0}, {u"seconds"_s, 1}, {u"milliseconds"_s, 500}, {u"microseconds"_s, 0}});
    const Value border = dec(uR"({"top":1.0,"right":2.0,"bottom":1.0,"left":2.0,)"
                             uR"("topColor":4294198070,"rightColor":4294198070,"bottomColor":0,"leftColor":0})"_s);
    auto scriptBorder = base::makeRef<base::Map>();
    for (const auto& e : *border.asMap())
        scriptBorder->insert(e.key, e.value.isInt() ? script::Color::make(static_cast<std::uint32_t>(e.value.toInt()))
                                                    : e.value);
    const Value style =
        dec(uR"({"systemNavigationBarColor":4294198070,"systemNavigationBarDividerColor":null,)"
            uR"("systemNavigationBarContrastEnforced":"default","statusBarColor":4294198070,)"
            uR"("statusBarBrightness":"light","statusBarIconBrightness":"dark",)"
            uR"("systemStatusBarContrastEnforced":"default","systemNavigationBarIconBrightness":"dark"})"_s);
    auto scriptStyle = base::makeRef<base::Map>();
    for (const auto& e : *style.asMap())
        scriptStyle->insert(e.key, e.value.isInt() ? script::Color::make(static_cast<std::uint32_t>(e.value.toInt()))
                                                   : e.value);
    const auto icon = iconDataFromJson(u"home"_s);
    return {
        {u"Color"_s, {Value(std::int64_t(red)), script::Color::make(red)}},
        {u"Duration"_s, {duration, script::Duration::make(1'500'000)}},
        {u"Border"_s, {border, Value(scriptBorder)}},
        {u"BoxBorder"_s, {border, Value(scriptBorder)}},
        {u"SystemUiOverlayStyle"_s, {style, Value(scriptStyle)}},
        {u"IconData"_s, {IconValue::make(*icon)}, {Value(u"home"_s), Value(u"no_such_icon"_s)}},
        {u"DateTime"_s, {script::DateTime::make(1'700'000'000'000'000, false)}},
    };
}

// Keys whose setValue refuses null although getValue gives null until the key is first filled: their families
// take a real value only there.
bool refusesNull(const QString& type, const QString& key, const QString& typeName) {
    // The form group's size is parsed from the value's text form, where null is no number; the dialog field's text
    // is never null once set.
    static const QSet<QString> keys = {u"FormT.height"_s, u"FormT.width"_s, u"AdminDialogTextFieldT.data"_s};
    // A child list takes only a list of components (of blocks, for the sub-blocks of a note).
    return typeName == ValueType::componentList || keys.contains(type + u'.' + key);
}

} // namespace

// Values cross from scripts into every key of every type: what getValue gives, setValue takes back unchanged, and
// the values that host functions make for a value type are taken by the keys of that type, in each of their forms.
TEST(ComponentKeyValues, ScriptValuesCrossIntoEveryKeyOfEveryType) {
    registerComponentFamilies();
    const std::vector<ScriptForms> forms = scriptForms();
    int types = 0;
    int keys = 0;
    int formKeys = 0;
    QStringList failures;
    auto attempt = [&failures](const QString& where, const std::function<void()>& step) {
        try {
            step();
            return true;
        } catch (const std::exception& e) {
            failures << where + u": "_s + QString::fromUtf8(e.what());
            return false;
        }
    };
    for (const ComponentTypeRow& row : ComponentTypeTable::rows()) {
        const QString type = QString::fromUtf16(row.componentType);
        ++types;
        // As the palette makes it and as a document without keys reads.
        std::vector<ComponentRef> made{ComponentTypeTable::create(type)};
        ASSERT_TRUE(made[0]) << type.toStdString();
        // Types that need a key a bare document lacks are checked as the palette makes them.
        try {
            made.push_back(ComponentTypeTable::create(type)->fromJson(Value::map({{u"componentType"_s, type}})));
        } catch (const ComponentTypeError&) {
            std::cout << type.toStdString() << " needs more than its type to be read\n";
        }
        for (const ComponentRef& c : made) {
            const KeyValueTypes table = c->getKeyValueType(ComponentKeyType::all);
            if (c == made[0]) keys += static_cast<int>(table.size());
            for (const auto& [key, typeName] : table) {
                const QString where = type + u'.' + key;
                const auto roundTrip = [&](const QString& step) {
                    const Value given = c->getValue(key);
                    if (given.isNull() && refusesNull(type, key, typeName)) return;
                    if (!attempt(where + step + u" getValue -> setValue "_s + shown(given),
                                 [&] { c->setValue(key, given); }))
                        return;
                    const Value back = c->getValue(key);
                    if (!sameValue(back, given))
                        failures << where + step + u": set "_s + shown(given) + u", got "_s + shown(back);
                };
                roundTrip({});
                const auto it = std::find_if(forms.begin(), forms.end(),
                                             [&typeName](const ScriptForms& f) { return f.typeName == typeName; });
                if (it == forms.end()) continue;
                if (c == made[0]) ++formKeys;
                std::optional<Value> first;
                for (const Value& form : it->forms) {
                    if (!attempt(where + u" setValue "_s + shown(form), [&] { c->setValue(key, form); })) continue;
                    const Value now = c->getValue(key);
                    if (now.isNull()) failures << where + u": "_s + shown(form) + u" was not stored"_s;
                    if (!first)
                        first = now;
                    else if (!sameValue(now, *first))
                        failures << where + u": "_s + shown(form) + u" reads "_s + shown(now) + u", not "_s +
                                        shown(*first);
                    roundTrip(u" after "_s + shown(form));
                }
                for (const Value& form : it->refused) {
                    const Value before = c->getValue(key);
                    bool thrown = false;
                    try {
                        c->setValue(key, form);
                    } catch (const ComponentTypeError&) {
                        thrown = true;
                    }
                    if (!thrown) failures << where + u": "_s + shown(form) + u" was taken"_s;
                    if (!sameValue(c->getValue(key), before))
                        failures << where + u": the refused "_s + shown(form) + u" changed the value"_s;
                }
            }
        }
    }
    std::cout << "key tables: " << types << " types, " << keys << " keys, " << formKeys
              << " of them taking script-made values\n";
    ::testing::Test::RecordProperty("types", types);
    ::testing::Test::RecordProperty("keys", keys);
    EXPECT_EQ(types, 127);
    EXPECT_TRUE(failures.isEmpty()) << failures.size() << " failures:\n" << failures.join(u'\n').toStdString();
}

namespace {

// One child slot of one type inside a running application's tree, with what a script may hand it.
struct SlotScene {
    std::shared_ptr<AppT> app;
    std::shared_ptr<AppT> other;
    ComponentRef owner;
    ComponentRef parent;
    // In the slot before the value is given.
    ComponentRef original;
    // One on the second page, and one on a page of another application.
    ComponentRef elsewhere;
    ComponentRef foreign;
    // Put into the slot and taken out again by a script; what its alias reads now.
    Value takenOut;
};

std::shared_ptr<AppT> slotApp() {
    return std::dynamic_pointer_cast<AppT>(read(uR"({"componentType":"AppT","pageList":[
        {"componentType":"PageT","routerPath":"/","child":{"componentType":"ColumnT","componentAlias":"holder"}},
        {"componentType":"PageT","routerPath":"/two/","child":{"componentType":"ColumnT","componentAlias":"two"}}]})"_s));
}

SlotScene slotScene(const QString& type, const QString& key) {
    SlotScene s;
    s.app = slotApp();
    s.other = slotApp();
    if (type == u"AppT"_s) {
        s.owner = s.app;
    } else if (type == u"PageT"_s) {
        s.owner = ComponentTypeTable::create(type);
        s.parent = s.app;
        addComponent(s.app.get(), s.app.get(), u"pageList"_s, s.owner, -1);
    } else {
        s.owner = ComponentTypeTable::create(type);
        s.parent = s.app->componentByAlias(u"holder"_s)->shared_from_this();
        addComponent(s.app.get(), s.parent.get(), u"children"_s, s.owner, -1);
    }
    // The sub-blocks of a note take blocks only: a block of the owner's own kind.
    const QString childType = key == u"outlineBlock"_s ? type : u"TextT"_s;
    for (auto& [app, held] : {std::pair{s.app.get(), &s.elsewhere}, std::pair{s.other.get(), &s.foreign}}) {
        *held = ComponentTypeTable::create(childType);
        addComponent(app, app->componentByAlias(u"two"_s), u"children"_s, *held, -1);
    }
    const bool single = s.owner->getValueType(key) == ValueType::component;
    auto taken = ComponentTypeTable::create(childType);
    taken->componentAlias = u"taken"_s;
    addComponent(s.app.get(), s.owner.get(), key, taken, -1);
    s.owner->setValue(key, single ? Value() : Value::list());
    taken.reset();
    Component* alias = s.app->componentByAlias(u"taken"_s);
    s.takenOut = alias ? Value::weak(*alias) : Value();
    s.original = ComponentTypeTable::create(childType);
    addComponent(s.app.get(), s.owner.get(), key, s.original, -1);
    return s;
}

// What a slot holds, by identity.
std::vector<const Component*> slotContent(Component& c, const QString& key) {
    if (c.getValueType(key) == ValueType::component) return {c.slotChild(key).get()};
    std::vector<const Component*> out;
    if (const ComponentList* list = c.slotList(key))
        for (const auto& item : *list)
            out.push_back(item.get());
    return out;
}

// A tree with a null child or a loop below `root`, named; empty when there is none.
QString treeFault(Component& root) {
    std::vector<std::pair<Component*, std::vector<Component*>>> pending{{&root, {}}};
    while (!pending.empty()) {
        auto [c, above] = std::move(pending.back());
        pending.pop_back();
        if (std::find(above.begin(), above.end(), c) != above.end())
            return u"a loop through "_s + componentGetShowName(c);
        above.push_back(c);
        for (const auto& [key, type] : c->getKeyValueType(ComponentKeyType::widget)) {
            if (auto child = c->slotChild(key)) pending.push_back({child.get(), above});
            if (const ComponentList* list = c->slotList(key))
                for (const auto& item : *list) {
                    if (!item) return u"a null child in "_s + c->componentType + u'.' + key;
                    pending.push_back({item.get(), above});
                }
        }
    }
    return {};
}

struct SlotValue {
    const char* name;
    std::function<Value(const SlotScene&)> make;
    // Whether a single slot and a child list store it.
    bool singleStores;
    bool listStores;
    // A component taken out of its slot is still there to be given.
    bool takenOut = false;
};

std::vector<SlotValue> slotValues() {
    const auto one = [](const ComponentRef& c) { return c ? Value::weak(*c) : Value(); };
    const auto listOf = [](Value v) { return Value::list({std::move(v)}); };
    return {
        {"null", [](const SlotScene&) { return Value(); }, true, false},
        {"5", [](const SlotScene&) { return Value(5); }, false, false},
        {"[null]", [listOf](const SlotScene&) { return listOf(Value()); }, false, false},
        {"[5]", [listOf](const SlotScene&) { return listOf(Value(5)); }, false, false},
        {"itself", [one](const SlotScene& s) { return one(s.owner); }, false, false},
        {"[itself]", [=](const SlotScene& s) { return listOf(one(s.owner)); }, false, false},
        {"its parent", [one](const SlotScene& s) { return one(s.parent); }, false, false},
        {"[its parent]", [=](const SlotScene& s) { return listOf(one(s.parent)); }, false, false},
        {"its application", [one](const SlotScene& s) { return one(s.app); }, false, false},
        {"[a component of another application]", [=](const SlotScene& s) { return listOf(one(s.foreign)); }, false,
         false},
        {"a component of another application", [one](const SlotScene& s) { return one(s.foreign); }, false, false},
        {"a component of another page", [one](const SlotScene& s) { return one(s.elsewhere); }, true, false},
        {"[a component of another page]", [=](const SlotScene& s) { return listOf(one(s.elsewhere)); }, false, true},
        {"one taken out before", [](const SlotScene& s) { return s.takenOut; }, true, false, true},
        {"[one taken out before]", [listOf](const SlotScene& s) { return listOf(s.takenOut); }, false, true, true},
    };
}

} // namespace

// Every child slot of every type takes what a script gives it through one checked path: a value of another type, a
// null element, the component itself, a component above it and one of another application are refused with a
// type error (the slot as it was, no update); what is stored leaves a tree without nulls or loops that shows.
TEST(ComponentSlots, EverySlotOfEveryTypeRefusesWhatWouldBreakTheTree) {
    registerComponentFamilies();
    QStringList failures;
    int slots = 0;
    for (const ComponentTypeRow& row : ComponentTypeTable::rows()) {
        const QString type = QString::fromUtf16(row.componentType);
        for (const auto& [key, typeName] :
             ComponentTypeTable::create(type)->getKeyValueType(ComponentKeyType::widget)) {
            // A slot of host views holds no component.
            if (typeName != ValueType::component && typeName != ValueType::componentList) {
                std::cout << type.toStdString() << "." << key.toStdString() << " holds " << typeName.toStdString()
                          << "\n";
                continue;
            }
            ++slots;
            const bool single = typeName == ValueType::component;
            for (const SlotValue& value : slotValues()) {
                SlotScene s = slotScene(type, key);
                const QString where = type + u'.' + key + u" = "_s + QString::fromUtf8(value.name);
                if (value.name == std::string_view("its parent") || value.name == std::string_view("[its parent]"))
                    if (!s.parent) continue;
                const Value given = value.make(s);
                if (value.takenOut && s.takenOut.isNull()) failures << where + u": its alias reads null"_s;
                const bool stores = single ? value.singleStores : value.listStores;
                const std::vector<const Component*> before = slotContent(*s.owner, key);
                QString refusal;
                int updates = -1;
                try {
                    updates = updatesOf(*s.owner, [&] { s.owner->setValue(key, given); });
                } catch (const ComponentTypeError& e) {
                    refusal = e.message();
                    updates = 0;
                }
                if (!stores) {
                    if (refusal.isEmpty()) failures << where + u": stored"_s;
                    if (slotContent(*s.owner, key) != before) failures << where + u": the slot changed"_s;
                    if (updates != 0) failures << where + u": updated"_s;
                    continue;
                }
                if (!refusal.isEmpty()) failures << where + u": refused with "_s + refusal;
                const Component* expected =
                    given.isList() ? (*given.asList())[0].asWeak<Component>() : given.asWeak<Component>();
                const std::vector<const Component*> now = slotContent(*s.owner, key);
                if (given.isNull() ? now != std::vector<const Component*>{nullptr}
                                   : now != std::vector<const Component*>{expected})
                    failures << where + u": the slot does not hold what was given"_s;
                if (const QString fault = treeFault(*s.app); !fault.isEmpty()) {
                    failures << where + u": "_s + fault;
                    continue;
                }
                s.app->toJson();
                if (type != u"AppT"_s) {
                    kit::OffscreenHost host({400, 300});
                    host.setRoot(s.owner->builder());
                }
            }
        }
    }
    std::cout << "child slots: " << slots << "\n";
    EXPECT_EQ(slots, 129);
    EXPECT_TRUE(failures.isEmpty()) << failures.size() << " failures:\n" << failures.join(u'\n').toStdString();
}
