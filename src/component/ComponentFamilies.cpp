/*
 * Gathers the registration functions of the component families behind one call, so that a caller
 * needs none of the family headers. For this function to cover a new family, its header goes in
 * above and its call in below.
 */
#include "component/ComponentFamilies.h"

#include "component/widget/AdminComponents.h"
#include "component/widget/BasicComponents.h"
#include "component/widget/CardComponents.h"
#include "component/widget/ChartsFamily.h"
#include "component/widget/DisplayComponents.h"
#include "component/widget/InputComponents.h"
#include "component/widget/InteractionComponents.h"
#include "component/widget/LayoutComponents.h"
#include "component/widget/MediaComponents.h"
#include "component/widget/MediaEditorComponents.h"
#include "component/widget/NavigationComponents.h"
#include "component/widget/NoteT/NoteComponents.h"
#include "component/widget/ReportSearchComponents.h"
#include "component/widget/TableComponents.h"
#include "component/widget/WrapperComponents.h"

// The calls run in the order written. No result is taken from them, and nothing here guards
// against a second run, which would repeat each registration.
void registerComponentFamilies() {
    registerLayoutComponents();
    registerNoteComponents();
    registerBasicComponents();
    registerWrapperComponents();
    registerInteractionComponents();
    registerChartComponents();
    registerNavigationComponents();
    registerDisplayComponents();
    registerInputComponents();
    registerCardComponents();
    registerTableComponents();
    registerAdminComponents();
    registerReportSearchComponents();
    registerMediaComponents();
    registerMediaEditorComponents();
}
