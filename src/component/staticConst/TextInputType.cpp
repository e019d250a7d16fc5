/*
 * Maps keyboard kinds to names and back. Names are read through the rows of the codec, while
 * writing uses `nameOf`, which judges a kind by its index and its two number flags. Both sides
 * must spell a name alike, or a written document would not read back.
 */
#include "component/staticConst/TextInputType.h"

using namespace Qt::Literals::StringLiterals;

namespace {

std::optional<QString> nameOf(const kit::TextInputType& type) {
    // Position equals the kind's index. The blank at 2 keeps the later names in place; number
    // kinds return before the array is used.
    static const QString kPlain[] = {u"text"_s,     u"multiline"_s,    {},       u"phone"_s,
                                     u"datetime"_s, u"emailAddress"_s, u"url"_s, u"visiblePassword"_s,
                                     u"name"_s,     u"streetAddress"_s};
    const bool unflagged = !type.signedNumber && !type.decimal;
    if (type.index == 2) {
        // An absent flag counts as unset here: signed true with decimal absent gives signedNumber.
        const bool isSigned = type.signedNumber.value_or(false);
        const bool isDecimal = type.decimal.value_or(false);
        if (isDecimal && isSigned) return u"signedDecimalNumber"_s;
        if (isDecimal) return u"decimalNumber"_s;
        if (isSigned) return u"signedNumber"_s;
        // Comparing an optional with false fails when it is empty, so plain number needs both
        // flags present and false.
        if (type.signedNumber == false && type.decimal == false) return u"number"_s;
        return std::nullopt;
    }
    // Index 3 without flags gives phone; index 10 is past the ten entries and gives no name.
    if (unflagged && type.index >= 0 && type.index < int(std::size(kPlain))) return kPlain[type.index];
    return std::nullopt;
}

} // namespace

const EnumCodec<kit::TextInputType>& EnumCodecOf<kit::TextInputType>::codec() {
    using T = kit::TextInputType;
    static const EnumCodec<T> codec(u"TextInputType"_s,
                                    {{u"text"_s, T::text()},
                                     {u"multiline"_s, T::multiline()},
                                     {u"signedDecimalNumber"_s, T::numberWithOptions(true, true)},
                                     {u"decimalNumber"_s, T::numberWithOptions(false, true)},
                                     {u"signedNumber"_s, T::numberWithOptions(true, false)},
                                     {u"number"_s, T::number()},
                                     {u"phone"_s, T::phone()},
                                     {u"datetime"_s, T::datetime()},
                                     {u"emailAddress"_s, T::emailAddress()},
                                     {u"url"_s, T::url()},
                                     {u"visiblePassword"_s, T::visiblePassword()},
                                     {u"name"_s, T::name()},
                                     {u"streetAddress"_s, T::streetAddress()}},
                                    {.writer = nameOf});
    return codec;
}
