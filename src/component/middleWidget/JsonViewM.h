#pragma once
// The JSON view: a value as an expandable tree, or its comparison with an older value that marks, row by row, what
// was added, deleted or changed.
#include "base/Value.h"
#include "kit/painting/Geometry.h"
#include "kit/widgets/Framework.h"
#include "norm/MapListTreeList.h"

#include <QtCore/QStringList>

enum class CheckReturnType { keyAdd, keyDel, via, valueNotEqual };
QString checkReturnTypeText(CheckReturnType t);

struct JsonViewMProps {
    kit::KeyRef key{};
    base::Value data{};
    base::Value oldData{};
    bool jsonMatch = false;
    bool jsonMatchOnlyDiff = true;
};
class JsonViewM : public kit::PropsWidget<kit::StatefulWidget, JsonViewMProps> {
public:
    using PropsWidget::PropsWidget;
    std::unique_ptr<kit::State> createState() const override;

    // The new value with what only the old one holds: missing map members after the new ones, missing list
    // elements at the end; the new value itself when the two are not both maps or both lists.
    static base::Value merger(const base::Value& newValue, const base::Value& oldValue);
    // The keys from the root down to the node: its path's keys, then its own key when not empty.
    static QStringList segments(const TreeData& node);
    // The value at the node in `root`, or null where the node's keys cannot be followed.
    static base::Value getOriginalValue(const TreeData& node, const base::Value& root);
    static CheckReturnType check(const TreeData& node, const base::Value& oldRoot, const base::Value& newRoot);
    // A small framed label.
    static kit::WidgetRef createContainer(const QString& text, kit::Color color = kit::Color(0xFFF44336));
    // A child's path: the parent's path and its key, each key escaped so that a key with a dash stays one key.
    static QString childPath(const TreeData& parent);
};

// The comparison tree over the merged value; expanded by default.
class CompareMapListTreeList final : public MapListTreeList {
public:
    CompareMapListTreeList(bool onlyDiff, base::Value merged, base::Value newValue, base::Value oldValue);

    std::vector<TreeData> children(const TreeData& item) override;
    bool hasChildren(const TreeData& item) override;
    kit::WidgetRef buildKeyValue(const TreeData& item) override;

    const base::Value oldValue;
    const base::Value newValue;
    const bool onlyDiff;

private:
    // Each node is compared once per tree, however often its rows are built.
    CheckReturnType checked(const TreeData& item);
    QHash<QString, CheckReturnType> checks_{};
    // The merged values of the nodes whose children were listed: what a long press on them copies.
    QHash<QString, base::Value> merged_{};
};
