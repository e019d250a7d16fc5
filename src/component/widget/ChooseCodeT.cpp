/*
 * Describes a QR or bar code and passes it to the ChooseCode widget for drawing. The constructor
 * sets the start values and then, through afterConstruct, gives a group of keys an editor note
 * each. Build applies no fallbacks of its own: a field without a value reaches ChooseCode unset.
 * The errCall event is wrapped so that a script receives the error message as its one argument.
 */
#include "component/widget/ChooseCodeT.h"

#include "component/middleWidget/ChooseCode.h"
#include "component/widget/EventCallbacks.h"

using namespace Qt::Literals::StringLiterals;

ChooseCodeT::ChooseCodeT()
    : Descriptor(u"条码"_s, u"ChooseCodeT"_s, QString())
    , codeType(CodeType::qrCode)
    , height(100.0)
    , width(100.0)
    , barHeight(90.0)
    , lineWidth(2.0)
    , withText(false)
    , fgColor(kit::Color(0xFF000000))
    , bkgColor(kit::Color(0xFFFFFFFF))
    , errorCorrectionLevel(1)
    , version(-1) {
    // Runs in the constructor body, when the base and its keyExData already exist.
    afterConstruct();
}

// Adds an empty note for twelve keys and skips those that have one, so a second call neither
// replaces nor loses a note. The keys data, codeType, width and margin get none here.
void ChooseCodeT::afterConstruct() {
    // Editors keep their own notes per key; the component itself reads none of them.
    for (const char* key : {"height", "size", "version", "fgColor", "bkgColor", "padding", "errorCorrectionLevel",
                            "lineWidth", "withText", "barHeight", "altText", "errCall"})
        if (!keyExData.contains(QString::fromLatin1(key)))
            setKeyExData(QString::fromLatin1(key), std::make_shared<KeyExtendedData>());
}

KeyTable<ChooseCodeT> ChooseCodeT::describe() {
    return KeyTable<ChooseCodeT>()
        .alias()
        .prop(u"data"_s, &ChooseCodeT::data)
        .prop(u"codeType"_s, &ChooseCodeT::codeType)
        .prop<CastDouble>(u"height"_s, &ChooseCodeT::height)
        .prop<CastDouble>(u"width"_s, &ChooseCodeT::width)
        .prop(u"margin"_s, &ChooseCodeT::margin)
        .prop(u"altText"_s, &ChooseCodeT::altText)
        .prop<CastDouble>(u"barHeight"_s, &ChooseCodeT::barHeight)
        .event(u"errCall"_s)
        .prop<CastDouble>(u"lineWidth"_s, &ChooseCodeT::lineWidth)
        .prop(u"withText"_s, &ChooseCodeT::withText)
        .prop(u"fgColor"_s, &ChooseCodeT::fgColor)
        .prop(u"bkgColor"_s, &ChooseCodeT::bkgColor)
        .prop<CastInt>(u"errorCorrectionLevel"_s, &ChooseCodeT::errorCorrectionLevel)
        .prop(u"padding"_s, &ChooseCodeT::padding)
        .prop<CastDouble>(u"size"_s, &ChooseCodeT::size)
        .prop<CastInt>(u"version"_s, &ChooseCodeT::version);
}

// The function bound to errCall is looked up on each build, so a binding changed later takes
// effect with the next one.
kit::WidgetRef ChooseCodeT::build() {
    return kit::make<ChooseCode>(
        {.codeType = codeType,
         .data = data,
         .lineWidth = lineWidth,
         .margin = margin,
         .withText = withText,
         .barHeight = barHeight,
         .altText = altText,
         .errCall = component_events::oneArg<QString>(componentGetEventMethod(this, u"errCall"_s),
                                                      [](const QString& message) { return base::Value(message); }),
         .version = version,
         .size = size,
         .fgColor = fgColor,
         .bkgColor = bkgColor,
         .padding = padding,
         .errorCorrectionLevel = errorCorrectionLevel,
         .height = height,
         .width = width});
}
