/*
 * Checks that copyTree makes new lists and maps, shares the leaves, and applies optional rules to
 * leaves and map entries. Contents are compared through textForm, and sharing through samePayload.
 * Deep and cyclic values are built in loops or by appending a list to its own content.
 */
#include "base/ValueTree.h"

#include "base/TextForm.h"

#include <gtest/gtest.h>

using base::Value;

TEST(ValueTree, ACopySharesNoContainerAndKeepsTheRest) {
    const Value leaf = Value("text");
    const Value inner = Value::list({1, leaf});
    const Value v = Value::map({{"a", inner}, {"b", Value::map({{"c", 2.5}})}, {3, Value()}});
    const Value copy = base::copyTree(v);
    EXPECT_EQ(base::textForm(copy), base::textForm(v));
    EXPECT_FALSE(copy.samePayload(v));
    EXPECT_FALSE(copy.get(u"a").samePayload(inner));
    EXPECT_TRUE(copy.get(u"a").at(1).samePayload(leaf));
    // Changes the source after copying; the copied list must still have its two items.
    inner.asList()->append(7);
    EXPECT_EQ(copy.get(u"a").asList()->size(), 2);
}

TEST(ValueTree, RulesChangeLeavesAndLeaveEntriesOut) {
    const Value v = Value::list({1, Value::map({{"keep", 2}, {"drop", Value()}}), Value(), "x"});
    const Value copy =
        base::copyTree(v, {.leaf = [](const Value& leaf) { return leaf.isInt() ? Value(leaf.toInt() * 10) : leaf; },
                           .keepEntry = [](const Value& value) { return !value.isNull(); }});
    // A list's null item stays: only map entries are left out.
    EXPECT_EQ(base::textForm(copy), QStringLiteral("[10, {keep: 20}, null, x]"));
}

TEST(ValueTree, ValuesNestedDeeperThanAnyStackAreCopiedWhole) {
    constexpr int kDepth = 200000;
    Value v = Value::list();
    for (int i = 0; i < kDepth; ++i)
        v = i % 2 ? Value::list({v, i}) : Value::map({{"k", v}});
    const Value copy = base::copyTree(v);
    Value a = v;
    Value b = copy;
    // Walks both trees inwards together. The outermost wrapper was made at i = kDepth - 1, so i
    // counts down, and its parity tells a list from a map.
    for (int i = kDepth - 1; i >= 0; --i) {
        ASSERT_FALSE(a.samePayload(b)) << i;
        if (i % 2) {
            ASSERT_EQ(b.at(1), Value(i)) << i;
            a = a.at(0);
            b = b.at(0);
        } else {
            a = a.get(u"k");
            b = b.get(u"k");
        }
    }
    EXPECT_TRUE(b.isList() && b.asList()->isEmpty());
}

TEST(ValueTree, AContainerThatHoldsItselfIsCopiedAsACycle) {
    Value v = Value::list({1});
    v.asList()->append(Value::map({{"up", v}}));
    const Value copy = base::copyTree(v);
    // The inner reference must lead to the copy and not back to v, or the copy would still hold
    // the source.
    EXPECT_TRUE(copy.at(1).get(u"up").samePayload(copy));
    EXPECT_EQ(base::textForm(copy), QStringLiteral("[1, {up: [...]}]"));
    // Break the cycles so the test leaks nothing.
    copy.asList()->clear();
    v.asList()->clear();
}
