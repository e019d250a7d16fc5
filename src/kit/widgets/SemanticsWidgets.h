#pragma once

#include "kit/rendering/RenderProxyBox.h"
#include "kit/rendering/Semantics.h"
#include "kit/widgets/Framework.h"

namespace kit {

// A box that adds its configuration to the semantics tree.
class RenderSemanticsAnnotations : public RenderProxyBox, public SemanticsAnnotator {
public:
    void setConfiguration(SemanticsConfiguration config) { config_ = std::move(config); }
    void describeSemantics(SemanticsConfiguration& config) const override { config = config_; }

private:
    SemanticsConfiguration config_{};
};

// Describes its child to assistive technology: a label, a value, a role, state and actions.
struct SemanticsProps {
    KeyRef key{};
    SemanticsProperties properties{};
    bool container = false;
    // Descendants are left out (their labels do not show).
    bool excludeSemantics = false;
    WidgetRef child{};
};
class Semantics : public PropsWidget<SingleChildRenderObjectWidget, SemanticsProps> {
public:
    using PropsWidget::PropsWidget;
    void updateRenderObject(BuildContext& context, RenderObject& r) const override;

protected:
    std::unique_ptr<RenderObject> makeRenderObject() const override;
};

// The labels and actions of everything below become one node (a list row read as one).
struct MergeSemanticsProps {
    KeyRef key{};
    WidgetRef child{};
};
class MergeSemantics : public PropsWidget<SingleChildRenderObjectWidget, MergeSemanticsProps> {
public:
    using PropsWidget::PropsWidget;
    void updateRenderObject(BuildContext& context, RenderObject& r) const override;

protected:
    std::unique_ptr<RenderObject> makeRenderObject() const override;
};

// Leaves its subtree out of the semantics tree (decoration a screen reader should skip).
struct ExcludeSemanticsProps {
    KeyRef key{};
    bool excluding = true;
    WidgetRef child{};
};
class ExcludeSemantics : public PropsWidget<SingleChildRenderObjectWidget, ExcludeSemanticsProps> {
public:
    using PropsWidget::PropsWidget;
    void updateRenderObject(BuildContext& context, RenderObject& r) const override;

protected:
    std::unique_ptr<RenderObject> makeRenderObject() const override;
};

} // namespace kit
