/*
 * Links "down" and "start" to kit::DragStartBehavior values in a codec that is created once and
 * then reused.
 */
#include "component/enum/DragStartBehavior.h"

using namespace Qt::Literals::StringLiterals;

const EnumCodec<kit::DragStartBehavior>& EnumCodecOf<kit::DragStartBehavior>::codec() {
    static const EnumCodec<kit::DragStartBehavior> codec(
        u"DragStartBehavior"_s,
        {{u"down"_s, kit::DragStartBehavior::down}, {u"start"_s, kit::DragStartBehavior::start}});
    return codec;
}
