#pragma once
// The multimedia editor's view. Its content is built once and kept until an edit, a player change or a new block
// list asks for a rebuild; layout passes and rebuilds of the view in between reuse it.
#include "base/Value.h"
#include "kit/widgets/Framework.h"

class MultiMediaEditorT;

struct MultiMediaEditorMProps {
    kit::KeyRef key{};
    std::weak_ptr<MultiMediaEditorT> component{};
    std::optional<bool> previewMode{};
    std::optional<bool> nestedScroll{};
    std::optional<bool> editBigImage{};
    std::optional<bool> editSmallImage{};
    std::optional<bool> editVideo{};
    std::optional<bool> editText{};
    std::optional<bool> editTag{};
    base::Value quickTagInput{};
};
class MultiMediaEditorM : public kit::PropsWidget<kit::StatefulWidget, MultiMediaEditorMProps> {
public:
    using PropsWidget::PropsWidget;
    std::unique_ptr<kit::State> createState() const override;
};
