/*
 * Holds the two editable applications and the three update streams as process-wide objects, the
 * design application and the streams being made on first use. cda() picks the application to edit,
 * and the update functions announce a rebuild on their stream.
 */
#include "engine/EditingEnvironmentType.h"

#include "engine/AppT.h"
#include "kit/widgets/Text.h"

EditingEnvironmentType EditingEnvironment::editingEnvironment = EditingEnvironmentType::other;

namespace {
// A function-local static exists by the time it is first asked for, whatever the start-up order of
// the source files.
std::shared_ptr<AppT>& noteEditApp() {
    static std::shared_ptr<AppT> app;
    return app;
}
} // namespace

AppT* app_edit() {
    static const std::shared_ptr<AppT> app = std::make_shared<AppT>();
    return app.get();
}

AppT* app_note_edit() {
    return noteEditApp().get();
}

void setAppNoteEdit(std::shared_ptr<AppT> app) {
    noteEditApp() = std::move(app);
}

AppT* cda() {
    // The note environment alone is not enough: until a note application is installed the design
    // application answers.
    if (EditingEnvironment::editingEnvironment == EditingEnvironmentType::note && app_note_edit())
        return app_note_edit();
    return app_edit();
}

ComponentStatusController& structureStream() {
    static ComponentStatusController s;
    return s;
}
ComponentStatusController& designStream() {
    static ComponentStatusController s;
    return s;
}
ComponentStatusController& configStream() {
    static ComponentStatusController s;
    return s;
}
void updateTreeList() {
    structureStream().add(ComponentStatus::build);
}
void updateDesign() {
    designStream().add(ComponentStatus::build);
}
void updateConfig() {
    configStream().add(ComponentStatus::build);
}

ComponentViewHooks& ComponentViewHooks::current() {
    static ComponentViewHooks hooks{.text = [](const QString& text) { return kit::make<kit::Text>({.data = text}); }};
    return hooks;
}
