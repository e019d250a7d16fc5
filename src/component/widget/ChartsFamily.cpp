#include "component/widget/ChartsFamily.h"

#include "component/widget/BarChartsT.h"
#include "component/widget/LineChartsT.h"
#include "component/widget/PieChartsT.h"
#include "engine/ComponentTypeTable.h"

base::Value SharedDocumentCodec::read(const base::Value& v) {
    return v.isNull() ? base::Value() : ConfigDataDynamic::toJson(v);
}

void registerChartComponents() {
    registerComponentType<LineChartsT>();
    registerComponentType<PieChartsT>();
    registerComponentType<BarChartsT>();
}
