/*
 * Builds a search input whose text is kept in the component's `data`. The view receives the
 * current text at build time and two callbacks, one to read `data` later and one to write it back.
 * Text written back is thus what the next build starts from.
 */
#include "component/widget/SearchBoxT.h"

#include "component/middleWidget/SearchBoxM.h"

using namespace Qt::Literals::StringLiterals;

SearchBoxT::SearchBoxT()
    : Descriptor(u"搜索框"_s, u"SearchBoxT"_s, QString()) {}

KeyTable<SearchBoxT> SearchBoxT::describe() {
    return KeyTable<SearchBoxT>()
        .alias()
        .prop(u"data"_s, &SearchBoxT::data)
        .prop(u"hintText"_s, &SearchBoxT::hintText)
        .prop(u"readOnly"_s, &SearchBoxT::readOnly)
        .event(u"onSearch"_s)
        .event(u"onChange"_s)
        .prop(u"showDentifyIcon"_s, &SearchBoxT::showDentifyIcon);
}

ComponentRef SearchBoxT::clone(Component* parent, const QString& key, int index, CloneMap& cloneMap) {
    return layout_family::cloneThroughJson(*this, parent, key, index, cloneMap);
}

kit::WidgetRef SearchBoxT::build() {
    // Both callbacks hold the component weakly, so a view that outlives it does not keep it alive.
    std::weak_ptr<Component> weak = weak_from_this();
    // The two flags fall back in opposite directions: an unset `readOnly` means false, whereas an
    // unset `showDentifyIcon` differs from false and so shows the icon. Only an explicit false
    // hides it.
    return kit::make<SearchBoxM>({.data = data,
                                  .hintText = hintText,
                                  .readOnly = readOnly.value_or(false),
                                  .onSearch = componentGetEventMethod(this, u"onSearch"_s),
                                  .onChange = componentGetEventMethod(this, u"onChange"_s),
                                  .showDentifyIcon = showDentifyIcon != false,
                                  .currentData =
                                      [weak] {
                                          auto self = std::static_pointer_cast<SearchBoxT>(weak.lock());
                                          // A component that is gone reads as having no text.
                                          return self ? self->data : std::nullopt;
                                      },
                                  .writeData =
                                      [weak](const QString& text) {
                                          // The field is assigned directly and no update() is
                                          // requested here, so writing the text back does not
                                          // itself ask for a rebuild.
                                          if (auto self = std::static_pointer_cast<SearchBoxT>(weak.lock()))
                                              self->data = text;
                                      }});
}
