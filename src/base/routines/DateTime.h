#pragma once
// Host values of scripts: the date-time (an instant in microseconds, read as local time or as UTC), the duration
// (signed microseconds) and the colour of component properties.
#include "base/Value.h"

#include <cstdint>
#include <functional>
#include <optional>

namespace script {

class DateTime final : public base::HostObject {
public:
    // The fields as the date-time reads them: local or UTC.
    struct Fields {
        std::int64_t year = 1970;
        std::int64_t month = 1;
        std::int64_t day = 1;
        std::int64_t hour = 0;
        std::int64_t minute = 0;
        std::int64_t second = 0;
        std::int64_t millisecond = 0;
        std::int64_t microsecond = 0;
        int weekday = 4; // 1 Monday ... 7 Sunday
    };

    // Instants beyond this many microseconds from the epoch are refused.
    static constexpr std::int64_t kMaxMicros = 8'640'000'000'000'000'000;

    DateTime(std::int64_t microsSinceEpoch, bool utc)
        : micros_(microsSinceEpoch)
        , utc_(utc) {}

    static base::Value make(std::int64_t microsSinceEpoch, bool utc);
    // The instant whose fields are these (parts beyond their range carry over); nothing when out of range.
    static std::optional<std::int64_t> microsFromFields(const Fields& fields, bool utc);

    std::int64_t micros() const noexcept { return micros_; }
    bool isUtc() const noexcept { return utc_; }
    Fields fields() const;
    // Offset of the local zone at this instant, in seconds (0 for UTC).
    std::int64_t offsetSeconds() const;

    QString typeName() const override;
    // 2024-02-29 10:20:30.000, with three more digits when there are microseconds and Z for UTC.
    QString textForm() const override;
    bool equals(const base::HostObject& other) const override;
    std::size_t hash() const override;

private:
    std::int64_t micros_;
    bool utc_;
};

// A host value that is one scalar, equal to another of its class with the same scalar.
template <typename Self, typename T> class ScalarObject : public base::HostObject {
public:
    explicit ScalarObject(T value)
        : value_(value) {}
    static base::Value make(T value) { return base::Value(base::Ref<base::HostObject>(new Self(value))); }

    bool equals(const base::HostObject& other) const override {
        const auto* o = dynamic_cast<const Self*>(&other);
        return o && o->value_ == value_;
    }
    std::size_t hash() const override { return std::hash<T>()(value_); }

protected:
    T value_;
};

class Duration final : public ScalarObject<Duration, std::int64_t> {
public:
    using ScalarObject::ScalarObject;
    std::int64_t micros() const noexcept { return value_; }

    QString typeName() const override;
    // 26:00:00.000000, -0:30:00.000000.
    QString textForm() const override;
};

class Color final : public ScalarObject<Color, std::uint32_t> {
public:
    using ScalarObject::ScalarObject;
    std::uint32_t argb() const noexcept { return value_; }

    QString typeName() const override;
    // Color(0xff112233).
    QString textForm() const override;
};

// The ARGB value of a colour argument in either form a script holds one: a colour value (`color(...)`) or the
// integer that a component's colour property reads back as. Null for anything else.
std::optional<std::uint32_t> colourArgb(const base::Value& v);

// Days since 1970-01-01 of a proleptic Gregorian date (months and days may be out of range: they carry over).
std::int64_t daysFromCivil(std::int64_t year, std::int64_t month, std::int64_t day);

} // namespace script
