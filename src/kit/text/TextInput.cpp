/*
 * Passes a view's key events and Qt's input method events to the one client attached at the
 * moment. The constructor enters the object in a process-wide map under the binding's build owner
 * and adds a key handler; the destructor undoes both through the binding, which therefore has to
 * outlive it. Without a client, events count as unhandled.
 */
#include "kit/text/TextInput.h"

#include "kit/widgets/Binding.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QInputMethod>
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

void TextInput::attach(TextInputClient* client) {
    if (client_ == client) return;
    client_ = client;
    update();
}

// A client that was replaced may detach late; the comparison keeps it from cutting off its
// successor.
void TextInput::detach(const TextInputClient* client) {
    if (client_ != client) return;
    client_ = nullptr;
    // The client is cleared first, so an event sent during the reset finds nobody to change.
    if (auto* im = QGuiApplication::inputMethod()) im->reset();
    update();
}

QVariant TextInput::inputMethodQuery(Qt::InputMethodQuery query) const {
    if (!client_) return query == Qt::ImEnabled ? QVariant(false) : QVariant();
    return client_->inputMethodQuery(query);
}

void TextInput::update() const {
    if (auto* im = QGuiApplication::inputMethod()) im->update(Qt::ImQueryAll);
}

bool TextInput::sendInputMethodEvent(const QInputMethodEvent& event) {
    if (!client_) return false;
    client_->handleInputMethod(event.commitString(), event.preeditString(), event.replacementStart(),
                               event.replacementLength());
    return true;
}

} // namespace kit
