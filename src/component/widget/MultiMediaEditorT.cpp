/*
 * Sets up the media editor component, binds its settings to keys and builds its MultiMediaEditorM
 * view. The switches and the quick tags are passed as values at build time, while the block list
 * is not: the view receives the component itself, which holds dataList.
 */
#include "component/widget/MultiMediaEditorT.h"

#include "component/middleWidget/MultiMediaEditorM.h"
#include "component/widget/JsonCopyCodec.h"

using namespace Qt::Literals::StringLiterals;

// dataList is not set here and starts as a default base::Value.
MultiMediaEditorT::MultiMediaEditorT()
    : Descriptor(u"多媒体编辑器"_s, u"MultiMediaEditorT"_s, QString())
    , previewMode(false)
    , nestedScroll(true)
    , quickTagInput(
          base::Value::list({base::Value(u"今日特价"_s), base::Value(u"今日上新"_s), base::Value(u"店长推荐"_s)}))
    , editBigImage(true)
    , editSmallImage(true)
    , editVideo(true)
    , editText(true)
    , editTag(true) {}

// The two base::Value fields go through JsonCopyCodec; the switches use the default codec.
KeyTable<MultiMediaEditorT> MultiMediaEditorT::describe() {
    return KeyTable<MultiMediaEditorT>()
        .alias()
        .prop<JsonCopyCodec>(u"dataList"_s, &MultiMediaEditorT::dataList)
        .prop(u"previewMode"_s, &MultiMediaEditorT::previewMode)
        .prop(u"nestedScroll"_s, &MultiMediaEditorT::nestedScroll)
        .prop<JsonCopyCodec>(u"quickTagInput"_s, &MultiMediaEditorT::quickTagInput)
        .prop(u"editBigImage"_s, &MultiMediaEditorT::editBigImage)
        .prop(u"editSmallImage"_s, &MultiMediaEditorT::editSmallImage)
        .prop(u"editVideo"_s, &MultiMediaEditorT::editVideo)
        .prop(u"editText"_s, &MultiMediaEditorT::editText)
        .prop(u"editTag"_s, &MultiMediaEditorT::editTag);
}

kit::WidgetRef MultiMediaEditorT::build() {
    // shared_from_this() gives a pointer to the base, hence the cast, and throws if no shared_ptr
    // owns the object, so a component placed on the stack cannot be built.
    return kit::make<MultiMediaEditorM>({.component = std::static_pointer_cast<MultiMediaEditorT>(shared_from_this()),
                                         .previewMode = previewMode,
                                         .nestedScroll = nestedScroll,
                                         .editBigImage = editBigImage,
                                         .editSmallImage = editSmallImage,
                                         .editVideo = editVideo,
                                         .editText = editText,
                                         .editTag = editTag,
                                         .quickTagInput = quickTagInput});
}
