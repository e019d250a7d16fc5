/*
 * Keeps a paragraph's text in two places and moves it between them: `data` holds the span list
 * last given, the controller the text as edited. Reading, setting and copying load spans into the
 * controller through initData; writing and copying take them out with currentSpans. Scripts reach
 * selection and focus through function objects. The build gives an editor or a preview, depending
 * on the enclosing note's edit mode.
 */
#include "component/widget/NoteT/RichFieldT.h"

#include "component/enum/EnumKeyCodec.h"
#include "component/enum/TextAlign.h"
#include "component/middleWidget/NoteM/NoteBlockFrame.h"
#include "component/middleWidget/NoteM/RichEditingController.h"
#include "component/middleWidget/NoteM/RichFieldM.h"
#include "component/widget/NoteT/NoteT.h"
#include "engine/ComponentTree.h"
#include "kit/focus/Focus.h"

using namespace Qt::Literals::StringLiterals;
using base::Value;

namespace {

// A list of span maps, copied so that the block never shares it with the document.
struct RichSpanListCodec {
    static QString typeName() { return u"String"_s; }
    // Null passes through and an empty list stays empty. One entry that is no map, null included,
    // or one key that is not a string throws, so no partial list comes out.
    static Value read(const Value& v) {
        if (v.isNull()) return v;
        const base::List* list = v.asList();
        if (!list) throwValueTypeError(v, u"List<Map<String, dynamic>>"_s);
        auto out = base::Ref<base::List>(new base::List);
        for (const auto& item : *list) {
            const base::Map* m = item.asMap();
            if (!m) throwValueTypeError(item, u"Map<String, dynamic>"_s);
            for (const auto& e : *m)
                if (!e.key.isString()) throwValueTypeError(item, u"Map<String, dynamic>"_s);
            out->append(Value(base::Ref<base::Map>(new base::Map(*m))));
        }
        return Value(out);
    }
    static Value write(const Value& v) { return v; }
    static Value set(const Value& v) { return read(v); }
    static Value get(const Value& v) { return v; }
    static Value copy(const Value& v) { return read(v); }
};

// A script method of a rich-text block; it does nothing once the block is gone.
class RichFieldMethod final : public base::Function {
public:
    using Body = std::function<Value(RichFieldTBlock&, std::span<const Value>)>;
    RichFieldMethod(std::weak_ptr<Component> block, Body body)
        : block_(std::move(block))
        , body_(std::move(body)) {}
    Value call(std::span<const Value> args, const base::Map*) override {
        // The locked pointer keeps the block alive during the call, while the weak member lets a
        // script store the function without prolonging the block's life.
        auto c = block_.lock();
        auto* block = dynamic_cast<RichFieldTBlock*>(c.get());
        return block ? body_(*block, args) : Value();
    }

private:
    std::weak_ptr<Component> block_;
    Body body_;
};

// A missing or non-integer argument falls back instead of throwing: a script's select(2) becomes
// select(2, -1), which runs to the end of the text.
int richIntArgument(std::span<const Value> args, std::size_t index, int fallback) {
    if (index >= args.size() || !args[index].isInt()) return fallback;
    return static_cast<int>(args[index].toInt());
}

} // namespace

RichFieldTBlock::RichFieldTBlock()
    : NoteBlock(u"富文本块"_s, u"RichFieldT"_s, QString())
    , formatter(std::make_shared<RichInputFormatter>())
    , focusNode(std::make_shared<kit::FocusNode>()) {
    controller = RichEditingController::create(formatter, this, data);
}

RichFieldTBlock::~RichFieldTBlock() = default;

KeyTable<RichFieldTBlock> RichFieldTBlock::describe() {
    return withOutline(KeyTable<RichFieldTBlock>()
                           .prop(u"textAlign"_s, &RichFieldTBlock::textAlign)
                           .prop(u"readOnly"_s, &RichFieldTBlock::readOnly)
                           .prop(u"enabled"_s, &RichFieldTBlock::enabled)
                           .prop<RichSpanListCodec>(u"data"_s, &RichFieldTBlock::data)
                           .alias()
                           .event(u"onChanged"_s, u"FunType"_s)
                           .event(u"onEditingComplete"_s, u"FunType"_s)
                           .event(u"onFocusChanged"_s, u"FunType"_s));
}

void RichFieldTBlock::afterConstruct() {
    controller->initData(data);
}

ComponentRef RichFieldTBlock::fromJson(const Value& json, bool clone) {
    // Stricter than the codec, which lets null through: a missing `data` key, or JSON that is no
    // map, gives null here and throws before the base class reads anything.
    const Value given = json.isMap() ? json.asMap()->value(u"data") : Value();
    // A block's text must be a list of spans.
    if (!given.isList()) throwValueTypeError(given, u"List<Map<String, dynamic>>"_s);
    ComponentRef result = NoteBlock::fromJson(json, clone);
    // With clone the result is a separate copy that loads its own controller, so this block's text
    // is left alone.
    if (!clone) controller->initData(data);
    return result;
}

Value RichFieldTBlock::currentSpans() const {
    return controller->richData.parseData.toJson();
}

Value RichFieldTBlock::toJson() const {
    Value out = NoteBlock::toJson();
    // The base class may write a `data` field that is behind the editing; the controller's spans
    // replace it.
    out.asMap()->insert(Value(u"data"_s), currentSpans());
    return out;
}

std::optional<int> RichFieldTBlock::countedTextLength() const {
    return static_cast<int>(controller->text().size());
}

void RichFieldTBlock::setValue(const QString& key, const Value& value, Component* trigger) {
    if (key == u"data"_s) {
        // A value of the wrong type throws before the assignment, so the old text stays. This key
        // does not reach the base setValue.
        data = RichSpanListCodec::set(value);
        // The spans a script gives are the block's text from now on, and what the next write saves.
        controller->initData(data);
        return update();
    }
    NoteBlock::setValue(key, value, trigger);
}

ComponentRef RichFieldTBlock::clone(Component* parent, const QString& key, int index, CloneMap& cloneMap) {
    auto copy = std::static_pointer_cast<RichFieldTBlock>(NoteBlock::clone(parent, key, index, cloneMap));
    // The copy takes the source controller's spans, not its `data`, so edits made since `data` was
    // last given are copied too.
    copy->data = currentSpans();
    copy->controller->initData(copy->data);
    return copy;
}

ExtendedMethodList RichFieldTBlock::getExtendedMethodList() {
    ExtendedMethodList methods = NoteBlock::getExtendedMethodList();
    const std::weak_ptr<Component> weak = weak_from_this();
    auto add = [&](const QString& name, RichFieldMethod::Body body) {
        methods.insert(name, {base::Ref<base::Function>(new RichFieldMethod(weak, std::move(body)))});
    };
    add(u"select"_s, [](RichFieldTBlock& b, std::span<const Value> args) {
        b.select(richIntArgument(args, 0, 0), richIntArgument(args, 1, -1));
        return Value();
    });
    add(u"requestFocus"_s, [](RichFieldTBlock& b, std::span<const Value>) {
        b.requestFocus();
        return Value();
    });
    add(u"getOffset"_s, [](RichFieldTBlock& b, std::span<const Value>) { return b.getOffset(); });
    return methods;
}

void RichFieldTBlock::select(int start, int end) {
    const int length = static_cast<int>(controller->text().size());
    // With 5 characters of text, select(1) gives 1 to 5, select(-3, 9) gives 0 to 5, and select(4,
    // 2) stays 4 to 2: both ends are clamped but not put in order.
    if (end == -1 || end > length) end = length;
    start = std::clamp(start, 0, length);
    end = std::max(end, 0);
    controller->setSelection({start, end});
}

void RichFieldTBlock::requestFocus() {
    focusNode->requestFocus();
    noteComponentSelect(this);
}

Value RichFieldTBlock::getOffset() const {
    const auto& s = controller->selection();
    return Value::map({{u"base"_s, s.baseOffset}, {u"extent"_s, s.extentOffset}});
}

kit::WidgetRef RichFieldTBlock::build() {
    NoteTBlock* note = enclosingNote(this);
    auto self = std::static_pointer_cast<RichFieldTBlock>(shared_from_this());
    // An unset editMode does not equal true, so such a note, or a block outside a note, shows the
    // preview.
    if (note && note->editMode == true) return noteBlockFrame(*this, kit::make<RichFieldM>({.block = self}));
    return noteBlockFrame(
        *this, kit::make<RichFieldPreview>({.text = controller->getPreviewTextSpan(), .textAlign = textAlign}));
}
