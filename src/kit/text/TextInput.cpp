#include "kit/text/TextInput.h"

#include "kit/widgets/Binding.h"

#include <QtGui/QInputMethodEvent>

#include <unordered_map>

namespace kit {

namespace {

std::unordered_map<const BuildOwner*, TextInput*>& textInputs() {
    static std::unordered_map<const BuildOwner*, TextInput*> inputs;
    return inputs;
}

} // namespace

TextInput::TextInput(ViewBinding& binding)
    : binding_(binding) {
    textInputs()[&binding.buildOwner()] = this;
    handlerId_ = binding.addKeyHandler([this](const KeyEvent& e) { return client_ && client_->handleTextKey(e); });
}

TextInput::~TextInput() {
    binding_.removeKeyHandler(handlerId_);
    textInputs().erase(&binding_.buildOwner());
}

TextInput* TextInput::of(const BuildOwner* owner) {
    const auto it = textInputs().find(owner);
    return it == textInputs().end() ? nullptr : it->second;
}

bool TextInput::sendInputMethodEvent(const QInputMethodEvent& event) {
    if (!client_) return false;
    client_->handleInputMethod(event.commitString(), event.preeditString(), event.replacementStart(),
                               event.replacementLength());
    return true;
}

} // namespace kit
