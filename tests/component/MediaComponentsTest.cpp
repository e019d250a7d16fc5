// The Markdown view and network video documents: the conformance rows of both types.
#include "ComponentConformance.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// The values are JSON text, so a string value carries its own quotes inside the raw literal. The
// full MarkdownT document needs the json delimiter because its link ends in a parenthesis followed
// by a quote, which would close a plain raw string. VideoT offers the number 1 as the wrong value
// for a boolean, and its row omits notWritten, which then keeps its default.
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
        {.type = u"VideoT"_s,
         .palette =
             uR"({"componentType":"VideoT","componentId":null,"componentAlias":null,"src":"","usingDiVazuCloudStorage":false,"allowEditing":true})"_s,
         .absent =
             uR"({"componentType":"VideoT","componentId":null,"componentAlias":null,"src":null,"usingDiVazuCloudStorage":null,"allowEditing":null})"_s,
         .wrongKey = u"allowEditing"_s,
         .wrongValue = uR"(1)"_s,
         .rightKey = u"src"_s,
         .rightValue = uR"("https://example.com/a.mp4")"_s,
         .full =
             uR"({"componentType":"VideoT","componentId":1,"componentAlias":"clip","src":"https://example.com/a.mp4","usingDiVazuCloudStorage":true,"allowEditing":false})"_s},
    };
}

} // namespace

// ValuesIn copies the rows, so the temporary vector may die here. The names from conformanceName
// must differ between rows, since gtest refuses duplicates.
INSTANTIATE_TEST_SUITE_P(Media, ComponentConformance, ::testing::ValuesIn(mediaRows()), conformanceName);
