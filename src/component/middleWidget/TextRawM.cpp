/*
 * Builds a plain text widget whose string is looked up through the context at each build, with the
 * given string standing in when the lookup yields nothing.
 */
#include "component/middleWidget/TextRawM.h"

#include "engine/AppPack.h"
#include "kit/widgets/Text.h"

kit::WidgetRef TextRawM::build(kit::BuildContext& context) const {
    return kit::make<kit::Text>({.data = i18nTranslate(context, props.text).value_or(props.text),
                                 .style = props.style,
                                 .textAlign = props.textAlign,
                                 .overflow = props.overflow,
                                 .maxLines = props.maxLines});
}
