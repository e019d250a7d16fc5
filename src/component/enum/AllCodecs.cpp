// The list of every codec, for lookups by value type name.
#include "component/enum/EnumCodec.h"

#include "component/enum/ActivationMode.h"
#include "component/enum/AnimationType.h"
#include "component/enum/Axis.h"
#include "component/enum/AxisLabelIntersectAction.h"
#include "component/enum/BlendMode.h"
#include "component/enum/BoxFit.h"
#include "component/enum/ChartDataLabelAlignment.h"
#include "component/enum/ChartDataLabelPosition.h"
#include "component/enum/Clip.h"
#include "component/enum/CodeType.h"
#include "component/enum/ConnectorType.h"
#include "component/enum/CrossAxisAlignment.h"
#include "component/enum/DateTimeType.h"
#include "component/enum/DragStartBehavior.h"
#include "component/enum/EColorType.h"
#include "component/enum/EItemActionButtonType.h"
#include "component/enum/EItemTitleShowType.h"
#include "component/enum/EItemValuesShowType.h"
#include "component/enum/EdgeLabelPlacement.h"
#include "component/enum/FilterQuality.h"
#include "component/enum/HitTestBehavior.h"
#include "component/enum/LegendItemOverflowMode.h"
#include "component/enum/LegendPosition.h"
#include "component/enum/MainAxisAlignment.h"
#include "component/enum/MainAxisSize.h"
#include "component/enum/MaterialType.h"
#include "component/enum/MaxLengthEnforcement.h"
#include "component/enum/PreferDirection.h"
#include "component/enum/ScrollPhysics.h"
#include "component/enum/SingleDirectionAlign.h"
#include "component/enum/SwiperLayout.h"
#include "component/enum/TQBlocPermissionsType.h"
#include "component/enum/TQGoodsStorageType.h"
#include "component/enum/TextAlign.h"
#include "component/enum/TextBaseline.h"
#include "component/enum/TextDecoration.h"
#include "component/enum/TextDirection.h"
#include "component/enum/TextOverflow.h"
#include "component/enum/TrackballDisplayMode.h"
#include "component/enum/TrackballLineType.h"
#include "component/enum/VerticalDirection.h"
#include "component/enum/WrapAlignment.h"
#include "component/enum/WrapCrossAlignment.h"
#include "component/enum/ZoomMode.h"
#include "component/staticConst/Alignment.h"
#include "component/staticConst/Curves.h"
#include "component/staticConst/FontWeight.h"
#include "component/staticConst/MouseCursor.h"
#include "component/staticConst/TextAlignVertical.h"
#include "component/staticConst/TextInputType.h"

#include <QtCore/QHash>

// The first call builds the list and, by calling codec() for each type named, makes sure those
// codecs exist; later calls return the same vector. A codec that is not listed here cannot be
// found by enumCodecByTypeName either, so a new enum needs both its header above and its line
// below.
const std::vector<const EnumCodecBase*>& allEnumCodecs() {
    // Being local to the function, the list is built when first asked for and does not depend on
    // the order in which source files initialise their globals. It holds plain pointers and owns
    // nothing: in ActivationMode and AnimationType, for instance, codec() returns a static object
    // that lives until exit.
    static const std::vector<const EnumCodecBase*> codecs{
        &EnumCodecOf<charts::ActivationMode>::codec(),
        &EnumCodecOf<AnimationType>::codec(),
        &EnumCodecOf<kit::Axis>::codec(),
        &EnumCodecOf<charts::AxisLabelIntersectAction>::codec(),
        &EnumCodecOf<kit::BlendMode>::codec(),
        &EnumCodecOf<kit::BoxFit>::codec(),
        &EnumCodecOf<charts::ChartDataLabelAlignment>::codec(),
        &EnumCodecOf<charts::ChartDataLabelPosition>::codec(),
        &EnumCodecOf<kit::Clip>::codec(),
        &EnumCodecOf<CodeType>::codec(),
        &EnumCodecOf<charts::ConnectorType>::codec(),
        &EnumCodecOf<kit::CrossAxisAlignment>::codec(),
        &EnumCodecOf<DateTimeType>::codec(),
        &EnumCodecOf<kit::DragStartBehavior>::codec(),
        &EnumCodecOf<EColorType>::codec(),
        &EnumCodecOf<EItemActionButtonType>::codec(),
        &EnumCodecOf<EItemTitleShowType>::codec(),
        &EnumCodecOf<EItemValuesShowType>::codec(),
        &EnumCodecOf<charts::EdgeLabelPlacement>::codec(),
        &EnumCodecOf<kit::FilterQuality>::codec(),
        &EnumCodecOf<kit::HitTestBehavior>::codec(),
        &EnumCodecOf<charts::LegendItemOverflowMode>::codec(),
        &EnumCodecOf<charts::LegendPosition>::codec(),
        &EnumCodecOf<kit::MainAxisAlignment>::codec(),
        &EnumCodecOf<kit::MainAxisSize>::codec(),
        &EnumCodecOf<kit::MaterialType>::codec(),
        &EnumCodecOf<kit::MaxLengthEnforcement>::codec(),
        &EnumCodecOf<kit::PreferDirection>::codec(),
        &EnumCodecOf<kit::ScrollPhysicsRef>::codec(),
        &EnumCodecOf<SingleDirectionAlign>::codec(),
        &EnumCodecOf<kit::SwiperLayout>::codec(),
        &EnumCodecOf<TQBlocPermissionsType>::codec(),
        &EnumCodecOf<TQGoodsStorageType>::codec(),
        &EnumCodecOf<kit::TextAlign>::codec(),
        &EnumCodecOf<kit::TextBaseline>::codec(),
        &EnumCodecOf<kit::TextDecoration>::codec(),
        &EnumCodecOf<kit::TextDirection>::codec(),
        &EnumCodecOf<kit::TextOverflow>::codec(),
        &EnumCodecOf<charts::TrackballDisplayMode>::codec(),
        &EnumCodecOf<charts::TrackballLineType>::codec(),
        &EnumCodecOf<kit::VerticalDirection>::codec(),
        &EnumCodecOf<kit::WrapAlignment>::codec(),
        &EnumCodecOf<kit::WrapCrossAlignment>::codec(),
        &EnumCodecOf<charts::ZoomMode>::codec(),
        &EnumCodecOf<kit::Alignment>::codec(),
        &EnumCodecOf<kit::CurveRef>::codec(),
        &EnumCodecOf<kit::FontWeight>::codec(),
        &EnumCodecOf<kit::MouseCursor>::codec(),
        &EnumCodecOf<kit::TextAlignVertical>::codec(),
        &EnumCodecOf<kit::TextInputType>::codec(),
    };
    // Handed out as a const reference, so callers read the one shared list and cannot add to it.
    return codecs;
}

// Finds a codec by the exact text of its typeName(). The match is case-sensitive, and a name that
// no listed codec bears gives nullptr, so the caller must test the result before using it.
const EnumCodecBase* enumCodecByTypeName(const QString& typeName) {
    // The lambda is called at once and its result kept, so the list is walked only on the first
    // lookup and later ones are a single hash access. Building the index calls allEnumCodecs(), so
    // that function and the codecs it creates must not call back into this one: re-entering a
    // static's initialiser is undefined.
    static const QHash<QString, const EnumCodecBase*> byName = [] {
        // insert() replaces the value under an equal key. If two codecs shared a type name, only
        // the later one in the list could be found by name, though both would stay in
        // allEnumCodecs().
        QHash<QString, const EnumCodecBase*> map;
        for (const EnumCodecBase* codec : allEnumCodecs())
            map.insert(codec->typeName(), codec);
        // The index is const from here on: a codec cannot be added to it at run time.
        return map;
    }();
    // value() does not insert on a miss, so unknown names do not make the table grow. The pointer
    // is borrowed from the list; the caller must not delete it.
    return byName.value(typeName, nullptr);
}
