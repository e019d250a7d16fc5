// The Markdown view and network video documents: the conformance rows of both types.
#include "ComponentConformance.h"

using namespace Qt::Literals::StringLiterals;

namespace {

std::vector<ConformanceRow> mediaRows() {
    return {
        {.type = u"MarkdownT"_s,
         .palette =
             uR"({"componentType":"MarkdownT","componentId":null,"componentAlias":null,"markdownSource":"瓦恩，雕刻你的创造！"})"_s,
         .absent = uR"({"componentType":"MarkdownT","componentId":null,"componentAlias":null,"markdownSource":null})"_s,
         .wrongKey = u"markdownSource"_s,
         .wrongValue = uR"(12)"_s,
         .rightKey = u"markdownSource"_s,
         .rightValue = uR"("# 标题\n- [x] 完成")"_s,
         .full =
             uR"json({"componentType":"MarkdownT","componentId":1,"componentAlias":"notes","markdownSource":"**粗体** :smile: [链接](https://example.com)"})json"_s,
         .notWritten = {u"onTapLink"_s}},
    };
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Media, ComponentConformance, ::testing::ValuesIn(mediaRows()), conformanceName);
