#include "engine/PageT.h"

using namespace Qt::Literals::StringLiterals;

PageT::PageT()
    : Descriptor(u"页面"_s, u"PageT"_s, u"child"_s) {}

KeyTable<PageT> PageT::describe() {
    using namespace key_flag;
    return KeyTable<PageT>()
        .slot(u"child"_s, &PageT::child)
        .event(u"onPageGoto"_s)
        .event(u"onPageDestroy"_s)
        .event(u"onPageReturn"_s)
        .prop(u"allowBack"_s, &PageT::allowBack)
        .prop(u"waitPageInitialize"_s, &PageT::waitPageInitialize)
        .prop(u"pageParams"_s, &PageT::pageParams, {.flags = readOnly})
        .alias()
        .prop(u"routerPath"_s, &PageT::routerPath, {.flags = documentOnly})
        .prop(u"sourceCode"_s, &PageT::sourceCode, {.flags = json});
}

kit::WidgetRef PageT::build() {
    return nullptr;
}
