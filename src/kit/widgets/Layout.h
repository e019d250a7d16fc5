#pragma once

// Multi-child layouts beyond Flex: stacks, wraps, flows and delegate-driven layouts.

#include "kit/rendering/RenderCustomLayout.h"
#include "kit/rendering/RenderStack.h"
#include "kit/rendering/RenderWrap.h"
#include "kit/widgets/Basic.h"

namespace kit {

class Stack : public MultiChildRenderObjectWidget {
public:
    struct Props {
        KeyRef key{};
        std::optional<Alignment> alignment{}; // the top-start corner of the ambient direction when unset
        std::optional<TextDirection> textDirection{};
        StackFit fit = StackFit::loose;
        Clip clipBehavior = Clip::hardEdge;
        WidgetList children{};
    };
    explicit Stack(Props p)
        : MultiChildRenderObjectWidget(p.key)
        , props(std::move(p)) {}
    const Props props;
    const WidgetList& childWidgets() const override { return props.children; }
    void updateRenderObject(BuildContext& context, RenderObject& r) const override;

protected:
    std::unique_ptr<RenderObject> makeRenderObject() const override { return std::make_unique<RenderStack>(); }
};

class IndexedStack : public MultiChildRenderObjectWidget {
public:
    struct Props {
        KeyRef key{};
        std::optional<Alignment> alignment{};
        std::optional<TextDirection> textDirection{};
        StackFit sizing = StackFit::loose;
        std::optional<int> index = 0;
        WidgetList children{};
    };
    explicit IndexedStack(Props p)
        : MultiChildRenderObjectWidget(p.key)
        , props(std::move(p)) {}
    const Props props;
    const WidgetList& childWidgets() const override { return props.children; }
    void updateRenderObject(BuildContext& context, RenderObject& r) const override;

protected:
    std::unique_ptr<RenderObject> makeRenderObject() const override { return std::make_unique<RenderIndexedStack>(); }
};

class Positioned : public ParentDataWidget {
public:
    struct Props {
        KeyRef key{};
        std::optional<double> left{};
        std::optional<double> top{};
        std::optional<double> right{};
        std::optional<double> bottom{};
        std::optional<double> width{};
        std::optional<double> height{};
        WidgetRef child{};
    };
    explicit Positioned(Props p)
        : ParentDataWidget(p.key)
        , props(std::move(p)) {}
    const Props props;
    // Pinned to all four edges (each inset by the given amount).
    static WidgetRef fill(WidgetRef child, double left = 0, double top = 0, double right = 0, double bottom = 0,
                          KeyRef key = {});
    WidgetRef childWidget() const override { return props.child; }
    bool applyParentData(RenderObject& r) const override;
};

class Wrap : public MultiChildRenderObjectWidget {
public:
    struct Props {
        KeyRef key{};
        Axis direction = Axis::horizontal;
        WrapAlignment alignment = WrapAlignment::start;
        double spacing = 0;
        WrapAlignment runAlignment = WrapAlignment::start;
        double runSpacing = 0;
        WrapCrossAlignment crossAxisAlignment = WrapCrossAlignment::start;
        std::optional<TextDirection> textDirection{};
        VerticalDirection verticalDirection = VerticalDirection::down;
        Clip clipBehavior = Clip::none;
        WidgetList children{};
    };
    explicit Wrap(Props p)
        : MultiChildRenderObjectWidget(p.key)
        , props(std::move(p)) {}
    const Props props;
    const WidgetList& childWidgets() const override { return props.children; }
    void updateRenderObject(BuildContext& context, RenderObject& r) const override;

protected:
    std::unique_ptr<RenderObject> makeRenderObject() const override { return std::make_unique<RenderWrap>(); }
};

class Flow : public MultiChildRenderObjectWidget {
public:
    struct Props {
        KeyRef key{};
        std::shared_ptr<const FlowDelegate> delegate{};
        Clip clipBehavior = Clip::hardEdge;
        WidgetList children{};
    };
    explicit Flow(Props p)
        : MultiChildRenderObjectWidget(p.key)
        , props(std::move(p)) {}
    const Props props;
    const WidgetList& childWidgets() const override { return props.children; }
    void updateRenderObject(BuildContext& context, RenderObject& r) const override;

protected:
    std::unique_ptr<RenderObject> makeRenderObject() const override { return std::make_unique<RenderFlow>(); }
};

class CustomMultiChildLayout : public MultiChildRenderObjectWidget {
public:
    struct Props {
        KeyRef key{};
        std::shared_ptr<const MultiChildLayoutDelegate> delegate{};
        WidgetList children{};
    };
    explicit CustomMultiChildLayout(Props p)
        : MultiChildRenderObjectWidget(p.key)
        , props(std::move(p)) {}
    const Props props;
    const WidgetList& childWidgets() const override { return props.children; }
    void updateRenderObject(BuildContext& context, RenderObject& r) const override;

protected:
    std::unique_ptr<RenderObject> makeRenderObject() const override {
        return std::make_unique<RenderCustomMultiChildLayoutBox>();
    }
};

// Names a child of a CustomMultiChildLayout.
class LayoutId : public ParentDataWidget {
public:
    struct Props {
        KeyRef key{};
        QString id{};
        WidgetRef child{};
    };
    explicit LayoutId(Props p)
        : ParentDataWidget(p.key)
        , props(std::move(p)) {}
    const Props props;
    WidgetRef childWidget() const override { return props.child; }
    bool applyParentData(RenderObject& r) const override;
};

} // namespace kit
