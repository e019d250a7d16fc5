#pragma once
// What the column, line and radar chart descriptors share: a chart data object and up to three display settings,
// none of them with a default, and copies read back from the source's own document.
#include "component/middleWidget/KitChartsM.h"
#include "component/widget/ChartsFamily.h"

// The kit chart data object: a deep copy in documents, the object itself for scripts.
struct KitChartDataCodec {
    static QString typeName() { return QStringLiteral("dynamic"); }
    static base::Value read(const base::Value& v) { return SharedDocumentCodec::read(v); }
    static base::Value write(const base::Value& v) { return SharedDocumentCodec::read(v); }
    static base::Value set(const base::Value& v) { return v; }
    static base::Value get(const base::Value& v) { return v; }
    static base::Value copy(const base::Value& v) { return SharedDocumentCodec::read(v); }
};

template <class D> KeyTable<D> kitChartKeys(bool withAxis) {
    using V = KitChartValues;
    const auto f = [](auto member) { return fieldOf<D>(member); };
    KeyTable<D> t = KeyTable<D>()
                        .alias()
                        .template prop<KitChartDataCodec>(QStringLiteral("data"), f(&V::data))
                        .template prop<CastDouble>(QStringLiteral("barLineWidth"), f(&V::barLineWidth));
    if (withAxis)
        std::move(t)
            .template prop<CastInt>(QStringLiteral("xAxisStep"), f(&V::xAxisStep))
            .prop(QStringLiteral("showGridLine"), f(&V::showGridLine));
    return t;
}

// A kit chart descriptor; its copy is read back from the source's own document, so it never shares the data object.
template <class Self> class KitChartDescriptor : public Descriptor<Self>, public KitChartValues {
public:
    using Descriptor<Self>::Descriptor;
    ComponentRef clone(Component* parent, const QString& key, int index, CloneMap& cloneMap) override {
        return layout_family::cloneThroughJson(static_cast<Self&>(*this), parent, key, index, cloneMap);
    }
    using Descriptor<Self>::readProperties;
};
