/*
 * Connects the general text input to a controller and a focus node that are created once and
 * passed to every view it builds. `data` is the stored text: documents, scripts and clones write
 * it and afterConstruct copies it into the controller, while edits by the user return through
 * textChanged. Focus changes arrive through a listener that is registered in the constructor and
 * removed in the destructor. The script methods act on the controller and the node directly,
 * without asking for a rebuild.
 */
#include "component/widget/TextFieldT.h"

#include "component/middleWidget/TextFieldM.h"
#include "component/widget/FormFamily.h"
#include "component/widget/HiddenText.h"
#include "kit/focus/Focus.h"
#include "kit/text/TextEditing.h"

using namespace Qt::Literals::StringLiterals;
using base::Value;

TextFieldT::TextFieldT()
    : Descriptor(u"输入框"_s, u"TextFieldT"_s, QString())
    , controller(std::make_shared<kit::TextEditingController>())
    , focusNode(std::make_shared<kit::FocusNode>()) {
    // The listener captures a bare `this`, which is valid only because the destructor removes it
    // again; the id kept here is what it needs for that.
    focusListener_ = focusNode->addListener([this] { focusChanged(); });
    afterConstruct();
}

// A view may still hold the node for a moment; it must not call back into a descriptor that is gone.
TextFieldT::~TextFieldT() {
    focusNode->removeListener(focusListener_);
}

KeyTable<TextFieldT> TextFieldT::describe() {
    return KeyTable<TextFieldT>()
        .prop(u"textAlign"_s, &TextFieldT::textAlign)
        .prop(u"textDirection"_s, &TextFieldT::textDirection)
        .prop(u"readOnly"_s, &TextFieldT::readOnly)
        .prop(u"showCursor"_s, &TextFieldT::showCursor)
        .prop(u"autofocus"_s, &TextFieldT::autofocus)
        .prop(u"obscuringCharacter"_s, &TextFieldT::obscuringCharacter)
        .prop(u"obscureText"_s, &TextFieldT::obscureText)
        .prop(u"autocorrect"_s, &TextFieldT::autocorrect)
        .prop(u"enableSuggestions"_s, &TextFieldT::enableSuggestions)
        .prop<CastInt>(u"maxLines"_s, &TextFieldT::maxLines)
        .prop<CastInt>(u"minLines"_s, &TextFieldT::minLines)
        .prop(u"expands"_s, &TextFieldT::expands)
        .prop<CastInt>(u"maxLength"_s, &TextFieldT::maxLength)
        .prop(u"maxLengthEnforcement"_s, &TextFieldT::maxLengthEnforcement)
        .prop(u"enabled"_s, &TextFieldT::enabled)
        .prop(u"autoSelectAll"_s, &TextFieldT::autoSelectAll)
        .prop<CastDouble>(u"cursorWidth"_s, &TextFieldT::cursorWidth)
        .prop<CastDouble>(u"cursorHeight"_s, &TextFieldT::cursorHeight)
        .prop(u"cursorColor"_s, &TextFieldT::cursorColor)
        .prop(u"scrollPadding"_s, &TextFieldT::scrollPadding)
        .prop(u"enableInteractiveSelection"_s, &TextFieldT::enableInteractiveSelection)
        .prop(u"mouseCursor"_s, &TextFieldT::mouseCursor)
        .prop<CastDouble>(u"letterSpacing"_s, &TextFieldT::letterSpacing)
        .prop(u"fontColor"_s, &TextFieldT::fontColor)
        .prop<CastDouble>(u"fontSize"_s, &TextFieldT::fontSize)
        .prop(u"fontWeight"_s, &TextFieldT::fontWeight)
        .prop(u"inputBorder"_s, &TextFieldT::inputBorder)
        .slot(u"icon"_s, &TextFieldT::icon)
        .prop(u"labelText"_s, &TextFieldT::labelText)
        .prop(u"helperText"_s, &TextFieldT::helperText)
        .prop(u"hintText"_s, &TextFieldT::hintText)
        .prop(u"errorText"_s, &TextFieldT::errorText)
        .prop(u"contentPadding"_s, &TextFieldT::contentPadding)
        .slot(u"prefixIcon"_s, &TextFieldT::prefixIcon)
        .prop(u"prefixText"_s, &TextFieldT::prefixText)
        .slot(u"suffixIcon"_s, &TextFieldT::suffixIcon)
        .prop(u"suffixText"_s, &TextFieldT::suffixText)
        .prop(u"textInputType"_s, &TextFieldT::textInputType)
        .prop(u"data"_s, &TextFieldT::data)
        .prop(u"textAlignVertical"_s, &TextFieldT::textAlignVertical)
        .event(u"onChanged"_s, u"FunType"_s)
        .event(u"onEditingComplete"_s, u"FunType"_s)
        .event(u"onFocusChanged"_s, u"FunType"_s)
        .alias();
}

void TextFieldT::afterConstruct() {
    const QString text = data.value_or(QString());
    // Setting the value also clears the selection, so it happens only for a different text. When a
    // script writes back the text that the user has just typed, the caret stays where it is.
    if (controller->text() != text) controller->setValue({.text = text, .selection = {-1, -1}});
}

ComponentRef TextFieldT::fromJson(const Value& json, bool clone) {
    ComponentRef result = Descriptor::fromJson(json, clone);
    // With `clone` set, neither the default nor the push happens here; clone() pushes the text
    // itself once the copy is made.
    if (!clone) {
        // `data` has no initial value in this class, so a document without the key would leave it
        // unset; it becomes the empty text, which is also what the controller shows.
        if (!data) data = QString();
        afterConstruct();
    }
    return result;
}

void TextFieldT::setValue(const QString& key, const Value& value, Component* trigger) {
    Descriptor::setValue(key, value, trigger);
    // Runs after the base call because it reads the new text from `data`; other keys leave the
    // controller and its selection alone.
    if (key == u"data"_s) afterConstruct();
}

Value TextFieldT::toJson() const {
    // An unset obscureText counts as false, so the text is then treated as visible.
    return withoutHiddenText(Descriptor::toJson(), obscureText.value_or(false));
}

ComponentRef TextFieldT::clone(Component* parent, const QString& key, int index, CloneMap& cloneMap) {
    ComponentRef copy = Descriptor::clone(parent, key, index, cloneMap);
    // Brings the copy's controller in line with its `data`. The cast relies on the base clone
    // returning a TextFieldT.
    static_cast<TextFieldT&>(*copy).afterConstruct();
    return copy;
}

ExtendedMethodList TextFieldT::getExtendedMethodList() {
    // Starts from the base's methods and adds three. The lambdas only convert arguments and
    // results; the work is done by the member functions of the same names, which C++ code can call
    // too.
    ExtendedMethodList methods = Component::getExtendedMethodList();
    methods.insert(u"select"_s,
                   layout_family::scriptMethod<TextFieldT>(this, [](TextFieldT& t, std::span<const Value> args) {
                       // The fallbacks 0 and -1 repeat the defaults of select(), so a script call
                       // without arguments selects the whole text.
                       t.select(form_family::intArgument(args, 0, 0), form_family::intArgument(args, 1, -1));
                       return Value();
                   }));
    methods.insert(u"requestFocus"_s,
                   layout_family::scriptMethod<TextFieldT>(this, [](TextFieldT& t, std::span<const Value>) {
                       t.requestFocus();
                       return Value();
                   }));
    methods.insert(u"getOffset"_s, layout_family::scriptMethod<TextFieldT>(
                                       this, [](TextFieldT& t, std::span<const Value>) { return t.getOffset(); }));
    return methods;
}

// With the text "hello", whose length is 5, (2, -1) selects 2 to 5 and (1, 99) selects 1 to 5,
// while a start of 6 or an end of -2 throws. On an empty text the defaults give 0 to 0. A start
// equal to the length is accepted and puts the caret at the end.
void TextFieldT::select(std::int64_t start, std::int64_t end) {
    const auto length = static_cast<std::int64_t>(controller->text().size());
    // Resolved before the check below, so that -1 passes while any other negative end is refused.
    if (end == -1 || end > length) end = length;
    // The throw comes before the controller is touched, so a refused call keeps the old selection.
    // The message shows `end` as adjusted above.
    if (start < 0 || start > length || end < 0)
        throw std::runtime_error(
            QStringLiteral("Invalid text selection: TextSelection(baseOffset: %1, extentOffset: %2)")
                .arg(start)
                .arg(end)
                .toStdString());
    controller->setSelection({static_cast<int>(start), static_cast<int>(end)});
}

void TextFieldT::requestFocus() {
    focusNode->requestFocus();
}

Value TextFieldT::getOffset() const {
    // Both offsets are passed on as the controller holds them, without sorting; -1 in both stands
    // for no selection.
    const kit::TextSelection& s = controller->selection();
    return Value::map({{u"base"_s, s.baseOffset}, {u"extent"_s, s.extentOffset}});
}

void TextFieldT::textChanged(const QString& text) {
    // Stored before the event, so that `data` and the text passed as the argument agree when the
    // function runs.
    data = text;
    form_family::raise(this, u"onChanged"_s, Value(text));
}

void TextFieldT::focusChanged() {
    const bool now = focusNode->hasFocus();
    // The node may notify without a change of hasFocus(). Such calls are dropped: starting from no
    // focus, the reports false, true, true, false raise just two events.
    if (now == hadFocus_) return;
    // Updated before the event is raised, so a further notification that arrives during the call
    // is compared with the new state.
    hadFocus_ = now;
    form_family::raise(this, u"onFocusChanged"_s, Value(now));
    if (autoSelectAll == true) select();
}

kit::WidgetRef TextFieldT::build() {
    std::weak_ptr<Component> weak = weak_from_this();
    // The fallbacks repeat the members' initial values, so a property cleared to null looks like
    // one that was never set. Values without a fallback go over unset, for the view to decide.
    // autoSelectAll is not passed on, because focusChanged acts on it here.
    return kit::make<TextFieldM>(
        {.textAlign = textAlign,
         .textDirection = textDirection,
         .readOnly = readOnly.value_or(false),
         .showCursor = showCursor,
         .autofocus = autofocus.value_or(false),
         .obscuringCharacter = obscuringCharacter.value_or(u"\u2022"_s),
         .obscureText = obscureText.value_or(false),
         .autocorrect = autocorrect.value_or(true),
         .enableSuggestions = enableSuggestions.value_or(true),
         .maxLines = maxLines,
         .minLines = minLines,
         .expands = expands.value_or(false),
         .maxLength = maxLength,
         .maxLengthEnforcement = maxLengthEnforcement,
         .enabled = enabled,
         .cursorWidth = cursorWidth.value_or(2.0),
         .cursorHeight = cursorHeight,
         .cursorColor = cursorColor,
         .scrollPadding = scrollPadding.value_or(kit::EdgeInsets::all(20)),
         .enableInteractiveSelection = enableInteractiveSelection.value_or(true),
         .mouseCursor = mouseCursor,
         .letterSpacing = letterSpacing,
         .fontColor = fontColor,
         .fontSize = fontSize,
         .fontWeight = fontWeight,
         .inputBorder = inputBorder,
         .icon = form_family::slotView(icon),
         .labelText = labelText,
         .helperText = helperText,
         .hintText = hintText,
         .errorText = errorText,
         .contentPadding = contentPadding,
         .prefixIcon = form_family::slotView(prefixIcon),
         .prefixText = prefixText,
         .suffixIcon = form_family::slotView(suffixIcon),
         .suffixText = suffixText,
         .textInputType = textInputType,
         .textAlignVertical = textAlignVertical,
         .controller = controller,
         .focusNode = focusNode,
         .onChanged =
             [weak](const QString& text) {
                 // The view's callback holds the descriptor weakly; an edit reported after the
                 // descriptor is gone is dropped.
                 if (auto self = std::static_pointer_cast<TextFieldT>(weak.lock())) self->textChanged(text);
             },
         .onEditingComplete = component_events::noArgs(componentGetEventMethod(this, u"onEditingComplete"_s))});
}
