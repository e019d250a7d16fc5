/*
 * Holds a multiple choice as a list of positions in `index` and turns it back into entries of
 * `listData` on request. A tap comes from the view through onChanged to selectionChanged(), which
 * stores the positions and raises the event; selectAll() does the same from a script but must also
 * refresh the view. Replacing `listData` through setValue() clears the selection, and
 * getSelectItem() checks the positions against the entries each time it is called.
 */
#include "component/widget/SelectListBoxMultipleT.h"

#include "component/middleWidget/SelectListBoxMultipleM.h"
#include "kit/widgets/Framework.h"

using namespace Qt::Literals::StringLiterals;
using base::Value;

SelectListBoxMultipleT::SelectListBoxMultipleT()
    : Descriptor(u"多选框"_s, u"SelectListBoxMultipleT"_s, QString()) {}

KeyTable<SelectListBoxMultipleT> SelectListBoxMultipleT::describe() {
    return KeyTable<SelectListBoxMultipleT>()
        .prop<SharedDataCodec>(u"listData"_s, &SelectListBoxMultipleT::listData)
        .prop(u"titleKey"_s, &SelectListBoxMultipleT::titleKey)
        .prop<SharedDataCodec>(u"index"_s, &SelectListBoxMultipleT::index)
        .prop(u"enableAll"_s, &SelectListBoxMultipleT::enableAll)
        .prop(u"enableOneSelect"_s, &SelectListBoxMultipleT::enableOneSelect)
        .prop(u"selectTextColor"_s, &SelectListBoxMultipleT::selectTextColor)
        .prop(u"selectBackGroundColor"_s, &SelectListBoxMultipleT::selectBackGroundColor)
        .prop(u"unSelectTextColor"_s, &SelectListBoxMultipleT::unSelectTextColor)
        .prop(u"unSelectBackGroundColor"_s, &SelectListBoxMultipleT::unSelectBackGroundColor)
        .prop(u"onItemChange"_s, &SelectListBoxMultipleT::onItemChange)
        .alias();
}

KeyValueTypes SelectListBoxMultipleT::getKeyValueType(ComponentKeyType which) const {
    // The function keys are answered with this one event; each other kind of key is left to the
    // base class.
    if (which == ComponentKeyType::function) return form_family::funTypeEvents({u"onItemChange"_s});
    return Descriptor::getKeyValueType(which);
}

// The selection is cleared before the base class stores the entries, so nothing triggered by the
// change meets new entries with old positions. A script that sets both must set `listData` first
// and `index` second, as the reverse order loses the positions.
void SelectListBoxMultipleT::setValue(const QString& key, const Value& value, Component* trigger) {
    // New entries make the old positions meaningless.
    if (key == u"listData"_s) index = Value::list();
    Descriptor::setValue(key, value, trigger);
}

ExtendedMethodList SelectListBoxMultipleT::getExtendedMethodList() {
    ExtendedMethodList methods = Component::getExtendedMethodList();
    methods.insert(u"getSelectItem"_s, layout_family::scriptMethod<SelectListBoxMultipleT>(
                                           this, [](SelectListBoxMultipleT& s, std::span<const Value> args) {
                                               // A call without an argument counts as a null key,
                                               // which asks for whole entries.
                                               return s.getSelectItem(args.empty() ? Value() : args[0]);
                                           }));
    methods.insert(u"selectAll"_s, layout_family::scriptMethod<SelectListBoxMultipleT>(
                                       this, [](SelectListBoxMultipleT& s, std::span<const Value>) {
                                           s.selectAll();
                                           return Value();
                                       }));
    return methods;
}

void SelectListBoxMultipleT::selectAll() {
    // Both flags must hold an explicit value: an unset optional equals neither true nor false, so
    // it returns here, although build() reads an unset `enableAll` as true and an unset
    // `enableOneSelect` as false.
    if (enableAll != true || enableOneSelect != false) return;
    // Without entries there is nothing to select.
    const base::List* list = listData.asList();
    if (!list) return;
    // Three entries give the positions 0, 1 and 2. An empty list gets this far too: the selection
    // becomes empty and the event still runs.
    std::vector<Value> all;
    for (std::int64_t i = 0; i < list->size(); ++i)
        all.emplace_back(i);
    // Stored before update() and the event, because build() reads `index` for the new view and a
    // handler may ask getSelectItem() for the new choice.
    index = Value::list(std::move(all));
    update();
    raiseDetached(this, u"onItemChange"_s);
}

Value SelectListBoxMultipleT::getSelectItem(const Value& key) const {
    // Null here means that `index` is not a list; null itself passes as an empty choice, and
    // another type is an error.
    const base::List* positions = index.asList();
    if (!positions) {
        // Nothing chosen since the document was loaded.
        if (index.isNull()) return Value::list();
        throwValueTypeError(index, u"List<int>"_s);
    }
    const base::List* entries = listData.asList();
    std::vector<Value> out;
    // The result follows the order of `index`, so positions 2 and 0 give the third entry and then
    // the first. One bad position fails the whole call, with no partial result.
    for (std::int64_t i = 0; i < positions->size(); ++i) {
        const Value& p = (*positions)[i];
        // The type is tested before the number is read, and the list before its size. With three
        // entries, 0 to 2 pass while -1 and 3 raise. If `listData` is not a list every position
        // fails, but an empty selection still returns an empty list.
        if (!p.isInt() || !entries || p.toInt() < 0 || p.toInt() >= entries->size())
            throw std::out_of_range(
                QStringLiteral("RangeError (index): Invalid value: %1").arg(base::textForm(p)).toStdString());
        const Value& entry = (*entries)[p.toInt()];
        if (key.isNull()) {
            out.push_back(entry);
        } else {
            // Only a lookup by key needs maps; entries of other types, such as plain texts, can
            // still be fetched whole.
            if (!entry.isMap()) throwValueTypeError(entry, u"Map"_s);
            out.push_back(entry.get(key.toString()));
        }
    }
    return Value::list(std::move(out));
}

void SelectListBoxMultipleT::selectionChanged(const Value& positions) {
    // Stored first, so that a handler of the event reads the new choice. There is no update() as
    // in selectAll(): the tap came from the view, and a rebuild would replace that view with a new
    // one.
    index = positions;
    raiseDetached(this, u"onItemChange"_s);
}

kit::WidgetRef SelectListBoxMultipleT::build() {
    // The selection survives the replaced view because `index` is passed in again with each build.
    // The callback holds the component weakly, and a tap that arrives after it is gone is dropped.
    std::weak_ptr<Component> weak = weak_from_this();
    // A fresh key each time, so that every rebuild starts the view over from the properties.
    return kit::make<SelectListBoxMultiple>(
        {.key = kit::uniqueKey(),
         .listData = listData,
         .titleKey = titleKey,
         .index = index,
         .enableAll = enableAll.value_or(true),
         .enableOneSelect = enableOneSelect.value_or(false),
         .selectTextColor = selectTextColor.value_or(kit::Color(0xFFFFFFFF)),
         .selectBackGroundColor = selectBackGroundColor.value_or(kit::Color(0xFF64B5F6)),
         .unSelectTextColor = unSelectTextColor.value_or(kit::Color(0xFF000000)),
         .unSelectBackGroundColor = unSelectBackGroundColor.value_or(kit::Color(0x4DFFFFFF)),
         .onChanged = [weak](const Value& positions) {
             if (auto self = std::static_pointer_cast<SelectListBoxMultipleT>(weak.lock()))
                 self->selectionChanged(positions);
         }});
}
