#pragma once
// One date, time or date-time, or a range of them, picked through the toolkit's pickers or a bar of named ranges.
// Values are local date-times; documents hold them as texts in the format of the kind.
#include "component/enum/DateTimeType.h"
#include "component/widget/FormFamily.h"

#include <QtCore/QDateTime>
#include <QtCore/QStringList>

// A date-time of scripts (their DateTime values); documents are read and written by the family.
template <> struct KeyCodec<std::optional<QDateTime>> {
    static QString typeName() { return QStringLiteral("DateTime"); }
    static std::optional<QDateTime> read(const base::Value& v);
    static base::Value write(const std::optional<QDateTime>&) { return {}; }
    static base::Value get(const std::optional<QDateTime>& v);
    static std::optional<QDateTime> set(const base::Value& v);
    static std::optional<QDateTime> copy(const std::optional<QDateTime>& v) { return v; }
};

// A list of texts: an array of texts or null.
template <> struct KeyCodec<std::optional<QStringList>> {
    static QString typeName() { return QStringLiteral("List<String>"); }
    static std::optional<QStringList> read(const base::Value& v);
    static base::Value write(const std::optional<QStringList>& v);
    static base::Value get(const std::optional<QStringList>& v) { return write(v); }
    static std::optional<QStringList> set(const base::Value& v) { return read(v); }
    static std::optional<QStringList> copy(const std::optional<QStringList>& v) { return v; }
};

class DateTimeSelectT final : public Descriptor<DateTimeSelectT> {
public:
    DateTimeSelectT();

    std::optional<bool> selectRange = true;
    std::optional<bool> showQuickSelectBar = true;
    std::optional<QDateTime> startData;
    std::optional<QDateTime> endData;
    std::optional<QString> startTips = QStringLiteral("开始");
    std::optional<QString> endTips = QStringLiteral("结束");
    std::optional<QDateTime> minRange;
    std::optional<QDateTime> maxRange;
    std::optional<DateTimeType> dateTimeType = DateTimeType::date;
    std::optional<QStringList> quickOptionList;
    std::optional<bool> onlyShowQuickSelectBar = false;

    static KeyTable<DateTimeSelectT> describe();
    // A missing option list is the default one.
    void afterConstruct();
    ComponentRef fromJson(const base::Value& json, bool clone = false) override;
    base::Value toJson() const override;
    ComponentRef clone(Component* parent, const QString& key, int index, CloneMap& cloneMap) override;
    ExtendedMethodList getExtendedMethodList() override;
    kit::WidgetRef build() override;

    // Writes the range of a named option; the text must be one of the nine.
    void setRange(const QString& option);
    void changed(std::optional<QDateTime> start, std::optional<QDateTime> end);

    static QStringList defaultOptions();
};
