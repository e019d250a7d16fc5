#pragma once
// The multimedia editor: an ordered list of media blocks (big and small images, videos, texts, tags) that the user
// builds, reorders and edits in place, uploading pictures and videos to the cloud storage as they are picked; in
// preview mode it only shows them.
#include "component/widget/LayoutFamily.h"

class MultiMediaEditorT final : public Descriptor<MultiMediaEditorT> {
public:
    MultiMediaEditorT();

    // The blocks; the view edits this very list, so scripts and documents see every edit at once.
    base::Value dataList;
    std::optional<bool> previewMode;
    std::optional<bool> nestedScroll;
    base::Value quickTagInput;
    std::optional<bool> editBigImage;
    std::optional<bool> editSmallImage;
    std::optional<bool> editVideo;
    std::optional<bool> editText;
    std::optional<bool> editTag;

    static KeyTable<MultiMediaEditorT> describe();
    kit::WidgetRef build() override;
};
