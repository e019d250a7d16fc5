/*
 * Holds the conversion behind the shared chart document key and registers the six chart
 * descriptors.
 */
#include "component/widget/ChartsFamily.h"

#include "component/widget/BarChartVarnT.h"
#include "component/widget/BarChartsT.h"
#include "component/widget/LineChartVarnT.h"
#include "component/widget/LineChartsT.h"
#include "component/widget/PieChartsT.h"
#include "component/widget/RadarChartVarnT.h"
#include "engine/ComponentTypeTable.h"

// The codec's write calls this too, so loading and saving convert alike. Null is answered directly
// and does not reach toJson.
base::Value SharedDocumentCodec::read(const base::Value& v) {
    return v.isNull() ? base::Value() : ConfigDataDynamic::toJson(v);
}

void registerChartComponents() {
    registerComponentType<LineChartVarnT>();
    registerComponentType<BarChartVarnT>();
    registerComponentType<RadarChartVarnT>();
    registerComponentType<LineChartsT>();
    registerComponentType<PieChartsT>();
    registerComponentType<BarChartsT>();
}
