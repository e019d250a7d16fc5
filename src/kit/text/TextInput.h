#pragma once

#include "kit/rendering/Events.h"

#include <QtCore/QString>
#include <QtCore/QVariant>

class QInputMethodEvent;

namespace kit {

class BuildOwner;
class ViewBinding;

// What the focused editable text takes from the host: keys, and pre-edit and commit text of input methods.
class TextInputClient {
public:
    virtual ~TextInputClient() = default;
    virtual bool handleTextKey(const KeyEvent& event) = 0;
    virtual void handleInputMethod(const QString& commit, const QString& preedit, int replacementStart,
                                   int replacementLength) = 0;
    // What an input method asks of the text: caret rectangle in view coordinates, surrounding text, hints.
    virtual QVariant inputMethodQuery(Qt::InputMethodQuery) const { return {}; }
};

// Routes one view's text input to the editable text that holds the input focus. Each host has one among its view
// services; editable texts find it through their build owner.
class TextInput {
public:
    explicit TextInput(ViewBinding& binding);
    ~TextInput();
    TextInput(const TextInput&) = delete;
    TextInput& operator=(const TextInput&) = delete;

    static TextInput* of(const BuildOwner* owner);
    void attach(TextInputClient* client);
    void detach(const TextInputClient* client);
    TextInputClient* client() const { return client_; }
    // An input method event as Qt delivers it; false when no editable text has the focus.
    bool sendInputMethodEvent(const QInputMethodEvent& event);
    // The focused text's answer; with none, input methods are off.
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const;
    // Tells the platform's input method that the focused text, its caret or its selection changed.
    void update() const;

private:
    ViewBinding& binding_;
    int handlerId_ = 0;
    TextInputClient* client_ = nullptr;
};

} // namespace kit
