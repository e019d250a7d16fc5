#pragma once
// The engine's editing environment and the statics of the edited tree (designer and note editor).
#include "engine/ComponentStatus.h"
#include "engine/KitFwd.h"

#include <QtCore/QString>

#include <functional>
#include <memory>

class AppT;

enum class EditingEnvironmentType { varn, note, other };

class EditingEnvironment {
public:
    static EditingEnvironmentType editingEnvironment;
    static bool editingEnvironmentIsVarn() { return editingEnvironment == EditingEnvironmentType::varn; }
};

// The design application, created without pages on first use; no application the engine runs is this one.
AppT* app_edit();
// The note editor's application, installed by the note editor.
AppT* app_note_edit();
void setAppNoteEdit(std::shared_ptr<AppT> app);
// The application being edited: the note editor's in the note environment, else the design application.
AppT* cda();

// Streams of the edited tree: its structure, the design surface and the property panel.
ComponentStatusController& structureStream();
ComponentStatusController& designStream();
ComponentStatusController& configStream();
void updateTreeList();
void updateDesign();
void updateConfig();

// Views that the model asks for by text; a designer may install its own.
struct ComponentViewHooks {
    // A plain text view (the placeholder of an empty slot in design mode); the kit's Text by default.
    std::function<kit::WidgetRef(const QString& text)> text;
    static ComponentViewHooks& current();
};
