/*
 * Lays a narrow rounded black bar beside the quoted blocks, which noteContentColumn puts into one
 * column.
 */
#include "component/middleWidget/NoteM/QuoteM.h"

#include "component/middleWidget/NoteM/ListM.h"
#include "kit/widgets/Basic.h"

kit::WidgetRef QuoteM::build(kit::BuildContext&) const {
    auto bar =
        kit::make<kit::Container>({.width = 5,
                                   .margin = kit::EdgeInsets::only(0, 0, 7),
                                   .decoration = kit::BoxDecoration{.color = kit::Color(0xFF000000),
                                                                    .borderRadius = kit::BorderRadius::circular(10)}});
    // The stretched row needs a height to fill; IntrinsicHeight takes it from the content, as the
    // bar itself sets only a width.
    return kit::make<kit::IntrinsicHeight>(
        {.child = kit::make<kit::Row>({.crossAxisAlignment = kit::CrossAxisAlignment::stretch,
                                       .children = {bar, noteContentColumn(props.children)}})});
}
