#pragma once
// The keys, reading and view that the row and the column share; they differ only in their main axis, one default
// and where their JSON carries the alias.
#include "component/widget/LayoutFamily.h"

#include "kit/rendering/RenderFlex.h"

template <typename Self> class FlexT : public Descriptor<Self> {
public:
    using Descriptor<Self>::Descriptor;

    std::optional<kit::MainAxisAlignment> mainAxisAlignment = kit::MainAxisAlignment::start;
    std::optional<kit::MainAxisSize> mainAxisSize = kit::MainAxisSize::max;
    std::optional<kit::CrossAxisAlignment> crossAxisAlignment = kit::CrossAxisAlignment::center;
    std::optional<kit::TextDirection> textDirection;
    std::optional<kit::VerticalDirection> verticalDirection = kit::VerticalDirection::down;
    std::optional<kit::TextBaseline> textBaseline;
    std::optional<ComponentList> children;

protected:
    // The seven keys in their order, appended to `table`.
    static KeyTable<Self> flexKeys(KeyTable<Self>&& table);
    kit::WidgetRef buildFlex(kit::Axis axis);

private:
    template <typename M> static M Self::* field(M FlexT::* m) { return static_cast<M Self::*>(m); }
};

// Defined where the codecs of the enumerations are at hand.
#include "component/widget/FlexT.inl"
