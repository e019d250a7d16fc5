#pragma once
// Gives its child the height the child would naturally take at the width it is given.
#include "component/widget/LayoutFamily.h"

class IntrinsicHeightT final : public Descriptor<IntrinsicHeightT> {
public:
    IntrinsicHeightT();

    ComponentRef child;

    static KeyTable<IntrinsicHeightT> describe();
    kit::WidgetRef build() override;
};
