#pragma once
// The base of every component descriptor: one node of a varn application's component tree. A descriptor holds the
// configuration of its node, builds the node's view, answers scripts by property key, writes itself back to JSON
// and copies itself. Families implement the operations through Descriptor (engine/Descriptor.h).
//
// Ownership: a component is owned by the slot that holds it (and the root by whoever parsed the document), or by its
// application while a script has taken it out of its slot (it stays registered until deleted); parents, clone
// sources and the application registries refer to components weakly, so a deleted subtree goes at once and script
// values that held it read as null.
#include "base/Value.h"
#include "engine/ComponentStatus.h"
#include "engine/KitFwd.h"
#include "engine/NoValue.h"

#include <QCoro/QCoroTask>
#include <QtCore/QHash>
#include <QtCore/QString>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

class AppT;
class Component;
enum class DirectionType;
using ComponentRef = std::shared_ptr<Component>;
using ComponentList = std::vector<ComponentRef>;

enum class ComponentKeyType { all, widget, function };

// Key to value type name, in the family's order.
using KeyValueTypes = std::vector<std::pair<QString, QString>>;

class KeyExtendedData {
public:
    virtual ~KeyExtendedData() = default;
};

// A method that scripts may call on a component.
struct ExtendedMethod {
    base::Ref<base::Function> fun;
};
using ExtendedMethodList = QHash<QString, ExtendedMethod>;

// Copies made by one clone operation, by "cpe" + source id and by source alias, in the order they were recorded.
class CloneMap {
public:
    void set(const QString& key, ComponentRef component);
    ComponentRef get(const QString& key) const;
    const std::vector<std::pair<QString, ComponentRef>>& entries() const noexcept { return entries_; }

private:
    std::vector<std::pair<QString, ComponentRef>> entries_;
    QHash<QString, std::size_t> index_;
};

// The value type names shared by the factory, the tree operations, the designer and the interpreter.
namespace ValueType {
inline const QString component = QStringLiteral("Component");
inline const QString componentList = QStringLiteral("List<Component>");
inline const QString function = QStringLiteral("function");
} // namespace ValueType

class Component : public base::WeakObject, public std::enable_shared_from_this<Component> {
public:
    Component(QString componentName, QString componentType, QString defaultChildKey,
              std::optional<std::int64_t> componentId = std::nullopt,
              std::optional<QString> componentAlias = std::nullopt);
    ~Component() override;

    std::optional<std::int64_t> componentId;
    std::optional<QString> componentAlias;
    const QString componentName;
    const QString componentType;
    // Set by builder() on each build; stale once the view is gone.
    kit::BuildContext* context = nullptr;
    QHash<QString, std::shared_ptr<KeyExtendedData>> keyExData;
    std::weak_ptr<Component> parent;
    std::optional<QString> parentKey;
    // The first component of the copy chain this one was copied from.
    std::weak_ptr<Component> targetCpe;
    ComponentStatusController statusController;
    // While offered a design drag: "a" the drag model, "b" the dragged view's tips notifier.
    base::Value dragCache;
    // The direction handle the pointer is on while this component is the design drop target.
    std::optional<DirectionType> directionType;

    virtual QString defaultChildKey() const { return defaultChildKey_; }

    // The family operations.
    virtual ExtendedMethodList getExtendedMethodList();
    // With clone false reads into this component and returns it; with clone true returns a new instance without id.
    virtual ComponentRef fromJson(const base::Value& json, bool clone = false) = 0;
    virtual kit::WidgetRef build() = 0;
    virtual QString getValueType(const QString& key) const = 0;
    virtual ComponentRef clone(Component* parent, const QString& key, int index, CloneMap& cloneMap) = 0;
    // The live view: build() inside a view that rebuilds on each (coalesced) update.
    virtual kit::WidgetRef builder();
    virtual base::Value getValue(const QString& key, Component* trigger = nullptr) = 0;
    // A script's read site keeps a key's slot for the components of one family: the slot of a key that getValue
    // answers from the family's table alike for every component of the family and for every trigger, else -1; and
    // the value at such a slot, which is what getValue gives for its key.
    virtual int keySlot(const QString& key) const;
    virtual base::Value valueAt(int slot);
    // Raises ComponentTypeError for a value of the wrong type; always rebuilds.
    virtual void setValue(const QString& key, const base::Value& value, Component* trigger = nullptr) = 0;
    virtual base::Value toJson() const = 0;
    virtual KeyValueTypes getKeyValueType(ComponentKeyType which) const = 0;

    // Typed access to the slots that getKeyValueType(widget) lists (and the application's data sources).
    virtual ComponentRef slotChild(const QString& key) const;
    virtual void setSlotChild(const QString& key, ComponentRef child);
    // The list of a list slot; null when the slot holds no list.
    virtual ComponentList* slotList(const QString& key);
    virtual void setSlotList(const QString& key, std::optional<ComponentList> list);

    // Hooks of the note blocks for deletions inside their subtree; a non-empty answer refuses.
    virtual QString canChildBeRemoved(Component* child);
    virtual void childRemoved();

    void update();
    // Design mode: the view as a draggable and a drop target whose drops fill `childKey` (else the default slot).
    // Components of other applications get the view unchanged.
    kit::WidgetRef dragPack(kit::WidgetRef view, std::optional<QString> childKey = std::nullopt);
    // The direction handles offered on this component as a design drop target; none outside list containers.
    std::optional<std::vector<DirectionType>> getDirectionType();
    std::shared_ptr<KeyExtendedData> setKeyExData(const QString& key, std::shared_ptr<KeyExtendedData> data);
    // Raises an event with one argument; null when there is no function for it or in design mode.
    QCoro::Task<base::Value> run(QString event, base::Value argument = NoValue::blank());
    // Builds a document node (and its subtree) into `app` under `parent`'s slot `key`; null when refused.
    static ComponentRef parseJson(AppT* app, const base::Value& json, Component* parent, const QString& key);
    // Builds the application of a document, prepares its scripts and chooses its first page; null when the
    // document is no application. `arguments` become the first page's parameters.
    static QCoro::Task<std::shared_ptr<AppT>> runApp(base::Value document, base::Value arguments,
                                                     std::optional<QString> initialRoute = std::nullopt,
                                                     bool isDebug = false);
    // The translation of `text` in the nearest application root above this component's view; `text` itself
    // before the component is built or where there is none.
    QString translate(const QString& text) const;

    QString typeName() const override { return componentType; }
    QString textForm() const override;
    std::optional<base::Value> jsonForm() const override { return toJson(); }

protected:
    // Component as a script value, and back; values that are no component give null.
    static base::Value handle(const ComponentRef& c);
    static ComponentRef fromHandle(const base::Value& v);

private:
    QString defaultChildKey_;
};

// Alias when not empty, else "cpe" + id.
QString componentGetShowName(const Component* component);
// The placeholder of an empty slot: the display name in design mode, else nothing.
kit::WidgetRef editTipsWidget(const Component* component);
std::vector<kit::WidgetRef> editTipsWidgetList(const Component* component);
