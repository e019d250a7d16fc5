#pragma once
// The goods search box: a rounded bar with a search icon, the text, a clear icon and, when a camera function is
// bound, a camera icon. Finished searches and clears go to the enclosing goods frame's channel.
#include "component/widget/LayoutFamily.h"

class TQSearcherBoxExT final : public Descriptor<TQSearcherBoxExT> {
public:
    TQSearcherBoxExT();

    // What the box shows when its view starts; typing does not write it back.
    std::optional<QString> text;
    std::optional<QString> hintText;
    std::optional<bool> readOnly;

    static KeyTable<TQSearcherBoxExT> describe();
    kit::WidgetRef build() override;
};
