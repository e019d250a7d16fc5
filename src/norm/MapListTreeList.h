#pragma once
// The tree of a JSON-shaped value: maps with text keys, lists, texts, numbers, truth values and null. Every row
// that holds children shows a one-line preview; a long press copies the node as JSON.
#include "norm/TreeList.h"

#include <cstdint>

class MapListTreeList : public TreeList {
public:
    using TreeList::TreeList;

    std::vector<TreeData> children(const TreeData& item) override;
    bool hasChildren(const TreeData& item) override;
    kit::WidgetRef buildKeyValue(const TreeData& item) override;

    // The colour of a leaf: blue for numbers and truth values, red for texts, black otherwise.
    static std::uint32_t textColor(const base::Value& value);
    // A text in double quotes, anything else in its usual text form.
    static QString textFmt(const base::Value& value);
    // The one-line preview of a map or a list, cut after 1000 characters; empty for anything else.
    static QString jsonShow(const base::Value& value);
    // What a long press copies: the value itself for an empty key, else a map of the key to the value; a value JSON
    // cannot hold is written in its text form.
    static QString copyText(const TreeData& item);
};
