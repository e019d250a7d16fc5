#pragma once
// Pages of the application shown by id, adapted to the space: the main page alone on a narrow or tall area, the
// main page beside a detail page on a wide one. Scripts hear when the layout flips.
#include "engine/Descriptor.h"

class PageT;

class PageAdapterT final : public Descriptor<PageAdapterT> {
public:
    PageAdapterT();

    std::optional<std::int64_t> mainPage;
    std::optional<std::int64_t> detailPage;

    static KeyTable<PageAdapterT> describe();
    base::Value toJson() const override;
    // The event is raised through its script function; scripts read no value under it.
    base::Value getValue(const QString& key, Component* trigger = nullptr) override;
    kit::WidgetRef build() override;

    // Wide: more than 480 wide and wider than 0.7 of the height.
    static bool isWide(double width, double height);

private:
    kit::WidgetRef layout(double width, double height, bool design, kit::BuildContext& context);
    // Whether showing `page` here would show it inside itself: this adapter is in it, or an adapter above this one
    // shows it or is in it.
    bool standsInside(const PageT* page, kit::BuildContext* context);
    // The layout last reported through "onChanged".
    std::optional<bool> reportedWide_;
};
