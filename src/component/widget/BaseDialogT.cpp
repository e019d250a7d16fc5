/*
 * Describes the dialog's keys and builds its view from the title, the child and the two handlers.
 */
#include "component/widget/BaseDialogT.h"

#include "component/middleWidget/BaseDialog.h"
#include "component/widget/EventCallbacks.h"

using namespace Qt::Literals::StringLiterals;

BaseDialogT::BaseDialogT()
    : Descriptor(u"基础弹窗"_s, u"BaseDialogT"_s, u"child"_s) {}

KeyTable<BaseDialogT> BaseDialogT::describe() {
    return KeyTable<BaseDialogT>()
        .alias()
        .prop(u"title"_s, &BaseDialogT::title)
        .prop(u"hiddenTitle"_s, &BaseDialogT::hiddenTitle)
        .event(u"onCancel"_s)
        .event(u"onConfirm"_s)
        .slot(u"child"_s, &BaseDialogT::child);
}

// Handlers are looked up by event name at each build. The names must match those listed in
// describe(), so renaming an event means changing both places and the documents that use it.
kit::WidgetRef BaseDialogT::build() {
    // A document without the flag shows the title, as the palette does.
    return kit::make<BaseDialog>(
        {.title = title,
         .child = layout_family::childView(child, this),
         .hiddenTitle = hiddenTitle.value_or(false),
         .onCancel = component_events::noArgs(componentGetEventMethod(this, u"onCancel"_s)),
         .onConfirm = component_events::noArgs(componentGetEventMethod(this, u"onConfirm"_s))});
}
