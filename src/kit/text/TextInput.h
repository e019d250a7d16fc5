#pragma once

#include "kit/rendering/Events.h"

#include <QtCore/QString>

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
};

// Routes one view's text input to the editable text that holds the input focus. A host creates one next to its
// binding; editable texts find it through their build owner.
class TextInput {
public:
    explicit TextInput(ViewBinding& binding);
    ~TextInput();
    TextInput(const TextInput&) = delete;
    TextInput& operator=(const TextInput&) = delete;

    static TextInput* of(const BuildOwner* owner);
    void attach(TextInputClient* client) { client_ = client; }
    void detach(const TextInputClient* client) {
        if (client_ == client) client_ = nullptr;
    }
    TextInputClient* client() const { return client_; }
    // An input method event as Qt delivers it; false when no editable text has the focus.
    bool sendInputMethodEvent(const QInputMethodEvent& event);

private:
    ViewBinding& binding_;
    int handlerId_ = 0;
    TextInputClient* client_ = nullptr;
};

} // namespace kit
