#pragma once
// What the chart descriptors share: the document key that a copy shares with its source, chart enumeration keys
// that scripts set by value only, and the numeric keys of the layout family.
#include "component/enum/ActivationMode.h"
#include "component/enum/AxisLabelIntersectAction.h"
#include "component/enum/ChartDataLabelAlignment.h"
#include "component/enum/ChartDataLabelPosition.h"
#include "component/enum/ConnectorType.h"
#include "component/enum/EdgeLabelPlacement.h"
#include "component/enum/LegendItemOverflowMode.h"
#include "component/enum/LegendPosition.h"
#include "component/enum/TrackballDisplayMode.h"
#include "component/enum/TrackballLineType.h"
#include "component/enum/ZoomMode.h"
#include "component/widget/LayoutFamily.h"

// A chart data document: documents carry a deep copy; scripts set and read the object itself, and a copy of the
// component shares it with its source, so an edit in place reaches both at their next build.
struct SharedDocumentCodec {
    static QString typeName() { return QStringLiteral("dynamic"); }
    static base::Value read(const base::Value& v);
    static base::Value write(const base::Value& v) { return read(v); }
    static base::Value set(const base::Value& v) { return v; }
    static base::Value get(const base::Value& v) { return v; }
    static base::Value copy(const base::Value& v) { return v; }
};

// A chart enumeration key: documents carry the value's name, scripts must pass the value itself (or null).
template <NamedEnumeration T> struct ValueOnlyEnum : KeyCodec<std::optional<T>> {
    static std::optional<T> set(const base::Value& v) {
        if (v.isNull()) return std::nullopt;
        if (const EnumValue<T>* e = EnumValue<T>::from(v)) return e->value;
        throwValueTypeError(v, KeyCodec<std::optional<T>>::typeName());
    }
};

// A field of a values struct that a descriptor inherits, as a member of the descriptor for its key table.
template <class Derived, class Base, class T> constexpr T Derived::* fieldOf(T Base::* member) {
    return member;
}

// The chart-library and kit chart descriptors in place of their stand-ins.
void registerChartComponents();
