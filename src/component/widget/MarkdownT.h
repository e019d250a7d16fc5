#pragma once
// A Markdown text rendered in place, selectable and as tall as its content; link taps go to the script handler
// when one is bound, else the link is followed.
#include "component/widget/LayoutFamily.h"

class MarkdownT final : public Descriptor<MarkdownT> {
public:
    explicit MarkdownT(std::optional<QString> markdownSource = QStringLiteral("瓦恩，雕刻你的创造！"));

    std::optional<QString> markdownSource;

    static KeyTable<MarkdownT> describe();
    kit::WidgetRef build() override;
};
