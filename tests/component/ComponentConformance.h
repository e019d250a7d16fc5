#pragma once
// The one conformance check of component families. A family's test adds a row per type and instantiates the
// suite over its rows:
//
//   INSTANTIATE_TEST_SUITE_P(Layout, ComponentConformance, ::testing::ValuesIn(layoutRows()), conformanceName);
//
// Each row's documents are compared as encoded JSON text, so key order and number kinds (1 against 1.0) count.
#include <QtCore/QString>

#include <gtest/gtest.h>

struct ConformanceRow {
    QString type;
    // toJson of a component made with its constructor's defaults, as the design palette makes it.
    QString palette;
    // toJson of a component read from {"componentType": type} alone.
    QString absent;
    // A setValue of the wrong type: key and value as JSON; it raises, changes nothing and pushes no update. Empty
    // for a type whose setValue stores nothing and so refuses nothing.
    QString wrongKey;
    QString wrongValue;
    // A setValue of the right type (JSON) and, when it differs, what getValue gives back.
    QString rightKey;
    QString rightValue;
    QString rightReadsAs{};
    // A document with ids, an alias and children; it reads and writes back unchanged.
    QString full;
    // Keys that the key table lists but documents never carry.
    QStringList notWritten{};
    // toJson's keys after the identity ones, where they follow another order than the key table's.
    QStringList writtenOrder{};
    // Where "componentAlias" stands in toJson when a family places it neither third nor last.
    int aliasAt = -1;
};

class ComponentConformance : public ::testing::TestWithParam<ConformanceRow> {
protected:
    static void SetUpTestSuite();
};

inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

inline void PrintTo(const ConformanceRow& row, std::ostream* os) {
    *os << row.type.toStdString();
}

std::string conformanceName(const ::testing::TestParamInfo<ConformanceRow>& info);
