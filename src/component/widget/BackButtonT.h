#pragma once
// The back-arrow button on a page: runs its bound press function, else goes back a page or leaves the
// application.
#include "component/widget/LayoutFamily.h"

class BackButtonT final : public Descriptor<BackButtonT> {
public:
    BackButtonT();

    static KeyTable<BackButtonT> describe();
    kit::WidgetRef build() override;
};
