// The network image, marquee, code, tip banner, indicator and smart-tips documents: the conformance rows of every
// type and the reading rules where they differ.
#include "ComponentConformance.h"

#include "base/Json.h"
#include "base/TextForm.h"
#include "component/ComponentFamilies.h"
#include "engine/ComponentTypeError.h"
#include "engine/ComponentTypeTable.h"

using namespace Qt::Literals::StringLiterals;
using base::Value;

namespace {

// Builds one row per display type. The palette document holds the type's defaults. The absent
// document has null in their place, except for insets and durations, which stay maps of zeros. For
// LinearPercentIndicatorT the palette padding is 10.0 on the left and right while the absent
// padding is 0.0 on all four sides, so one document can't be derived from the other. The wrong
// value is of another JSON kind than the key holds in the full document, and the right value is of
// the same kind.
std::vector<ConformanceRow> displayRows() {
    // The spelling of a number matters in these rows: 120 is the wrong value for width, which
    // holds 120.0, and 2.0 is the wrong value for version, which holds 5. Keep the decimal point
    // on double keys and leave it off integer keys. Colours such as 4294901760 exceed 2147483647,
    // the largest signed 32-bit integer, so they need a wider type. Designated initializers must
    // follow the member order of ConformanceRow, and a raw literal ends at the first closing
    // parenthesis followed by a quote, so that pair can't occur inside a document.
    return {
        {.type = u"ImageT"_s,
         .palette =
             uR"({"componentType":"ImageT","componentId":null,"componentAlias":null,"src":"","scale":1.0,"semanticLabel":null,"excludeFromSemantics":false,"width":null,"height":null,"color":null,"colorBlendMode":null,"fit":null,"alignment":"center","matchTextDirection":false,"gaplessPlayback":false,"isAntiAlias":false,"cacheWidth":null,"cacheHeight":null,"usingDiVazuCloudStorage":false,"allowEditing":true})"_s,
         .absent =
             uR"({"componentType":"ImageT","componentId":null,"componentAlias":null,"src":null,"scale":null,"semanticLabel":null,"excludeFromSemantics":null,"width":null,"height":null,"color":null,"colorBlendMode":null,"fit":null,"alignment":null,"matchTextDirection":null,"gaplessPlayback":null,"isAntiAlias":null,"cacheWidth":null,"cacheHeight":null,"usingDiVazuCloudStorage":null,"allowEditing":null})"_s,
         .wrongKey = u"width"_s,
         .wrongValue = uR"(120)"_s,
         .rightKey = u"src"_s,
         .rightValue = uR"("https://example.com/a.png")"_s,
         .full =
             uR"({"componentType":"ImageT","componentId":1,"componentAlias":"avatar","src":"https://example.com/a.png","scale":2.0,"semanticLabel":"头像","excludeFromSemantics":true,"width":120.0,"height":80.0,"color":4294901760,"colorBlendMode":"multiply","fit":"cover","alignment":"topLeft","matchTextDirection":true,"gaplessPlayback":true,"isAntiAlias":true,"cacheWidth":240,"cacheHeight":160,"usingDiVazuCloudStorage":true,"allowEditing":false})"_s},
        {.type = u"ChooseCodeT"_s,
         .palette =
             uR"({"componentType":"ChooseCodeT","componentId":null,"componentAlias":null,"data":null,"codeType":"qrCode","height":100.0,"width":100.0,"margin":{"top":0.0,"right":0.0,"bottom":0.0,"left":0.0},"altText":null,"barHeight":90.0,"lineWidth":2.0,"withText":false,"fgColor":4278190080,"bkgColor":4294967295,"errorCorrectionLevel":1,"padding":{"top":0.0,"right":0.0,"bottom":0.0,"left":0.0},"size":null,"version":-1})"_s,
         .absent =
             uR"({"componentType":"ChooseCodeT","componentId":null,"componentAlias":null,"data":null,"codeType":null,"height":null,"width":null,"margin":{"top":0.0,"right":0.0,"bottom":0.0,"left":0.0},"altText":null,"barHeight":null,"lineWidth":null,"withText":null,"fgColor":null,"bkgColor":null,"errorCorrectionLevel":null,"padding":{"top":0.0,"right":0.0,"bottom":0.0,"left":0.0},"size":null,"version":null})"_s,
         .wrongKey = u"version"_s,
         .wrongValue = uR"(2.0)"_s,
         .rightKey = u"data"_s,
         .rightValue = uR"("6901234567892")"_s,
         .full =
             uR"({"componentType":"ChooseCodeT","componentId":1,"componentAlias":"pay","data":"https://pay.example/42","codeType":"barCode","height":120.0,"width":160.0,"margin":{"top":4.0,"right":4.0,"bottom":4.0,"left":4.0},"altText":"付款码","barHeight":80.0,"lineWidth":1.5,"withText":true,"fgColor":4294901760,"bkgColor":4294967040,"errorCorrectionLevel":2,"padding":{"top":6.0,"right":6.0,"bottom":6.0,"left":6.0},"size":90.0,"version":5})"_s},
        {.type = u"CircularPercentIndicatorT"_s,
         .palette =
             uR"({"componentType":"CircularPercentIndicatorT","componentId":null,"componentAlias":null,"percent":0.0,"lineWidth":5.0,"startAngle":0.0,"radius":60.0,"fillColor":0,"backgroundColor":4290299851,"progressColor":null,"backgroundWidth":-1.0,"animation":false,"animationDuration":500,"header":null,"footer":null,"center":null,"addAutomaticKeepAlive":true,"arcBackgroundColor":null,"animateFromLastPercent":false,"reverse":false,"restartAnimation":false,"widgetIndicator":null,"rotateLinearGradient":false})"_s,
         .absent =
             uR"({"componentType":"CircularPercentIndicatorT","componentId":null,"componentAlias":null,"percent":null,"lineWidth":null,"startAngle":null,"radius":null,"fillColor":null,"backgroundColor":null,"progressColor":null,"backgroundWidth":null,"animation":null,"animationDuration":null,"header":null,"footer":null,"center":null,"addAutomaticKeepAlive":null,"arcBackgroundColor":null,"animateFromLastPercent":null,"reverse":null,"restartAnimation":null,"widgetIndicator":null,"rotateLinearGradient":null})"_s,
         .wrongKey = u"percent"_s,
         .wrongValue = uR"(1)"_s,
         .rightKey = u"percent"_s,
         .rightValue = uR"(0.75)"_s,
         .full =
             uR"({"componentType":"CircularPercentIndicatorT","componentId":1,"componentAlias":"ring","percent":0.4,"lineWidth":8.0,"startAngle":90.0,"radius":40.0,"fillColor":4294967295,"backgroundColor":4292927712,"progressColor":4280391411,"backgroundWidth":2.0,"animation":true,"animationDuration":800,"header":{"componentType":"SizedBoxT","componentId":2,"componentAlias":"head","width":10.0,"height":null,"child":null},"footer":{"componentType":"SizedBoxT","componentId":3,"componentAlias":null,"width":10.0,"height":null,"child":null},"center":{"componentType":"SizedBoxT","componentId":4,"componentAlias":null,"width":20.0,"height":null,"child":null},"addAutomaticKeepAlive":false,"arcBackgroundColor":4294198070,"animateFromLastPercent":true,"reverse":true,"restartAnimation":true,"widgetIndicator":{"componentType":"SizedBoxT","componentId":5,"componentAlias":null,"width":10.0,"height":null,"child":null},"rotateLinearGradient":true})"_s},
        {.type = u"LinearPercentIndicatorT"_s,
         .palette =
             uR"({"componentType":"LinearPercentIndicatorT","componentId":null,"componentAlias":null,"fillColor":0,"percent":0.0,"lineHeight":5.0,"width":null,"backgroundColor":4290299851,"progressColor":null,"animation":false,"animationDuration":500,"animateFromLastPercent":false,"isRTL":false,"leading":null,"trailing":null,"center":null,"addAutomaticKeepAlive":true,"padding":{"top":0.0,"right":10.0,"bottom":0.0,"left":10.0},"alignment":"start","clipLinearGradient":false,"restartAnimation":false,"widgetIndicator":null})"_s,
         .absent =
             uR"({"componentType":"LinearPercentIndicatorT","componentId":null,"componentAlias":null,"fillColor":null,"percent":null,"lineHeight":null,"width":null,"backgroundColor":null,"progressColor":null,"animation":null,"animationDuration":null,"animateFromLastPercent":null,"isRTL":null,"leading":null,"trailing":null,"center":null,"addAutomaticKeepAlive":null,"padding":{"top":0.0,"right":0.0,"bottom":0.0,"left":0.0},"alignment":null,"clipLinearGradient":null,"restartAnimation":null,"widgetIndicator":null})"_s,
         .wrongKey = u"alignment"_s,
         .wrongValue = uR"(2)"_s,
         .rightKey = u"animationDuration"_s,
         .rightValue = uR"(300)"_s,
         .full =
             uR"({"componentType":"LinearPercentIndicatorT","componentId":1,"componentAlias":"bar","fillColor":4294967295,"percent":0.6,"lineHeight":12.0,"width":240.0,"backgroundColor":4292927712,"progressColor":4280391411,"animation":true,"animationDuration":1200,"animateFromLastPercent":true,"isRTL":true,"leading":{"componentType":"SizedBoxT","componentId":2,"componentAlias":"head","width":10.0,"height":null,"child":null},"trailing":{"componentType":"SizedBoxT","componentId":3,"componentAlias":null,"width":10.0,"height":null,"child":null},"center":{"componentType":"SizedBoxT","componentId":4,"componentAlias":null,"width":20.0,"height":null,"child":null},"addAutomaticKeepAlive":false,"padding":{"top":1.0,"right":2.0,"bottom":3.0,"left":4.0},"alignment":"spaceBetween","clipLinearGradient":true,"restartAnimation":true,"widgetIndicator":{"componentType":"SizedBoxT","componentId":5,"componentAlias":null,"width":10.0,"height":null,"child":null}})"_s},
        {.type = u"JsonViewT"_s,
         .palette =
             uR"({"componentType":"JsonViewT","componentId":null,"componentAlias":null,"data":null,"oldData":null,"jsonMatch":false,"jsonMatchOnlyDiff":true})"_s,
         .absent =
             uR"({"componentType":"JsonViewT","componentId":null,"componentAlias":null,"data":null,"oldData":null,"jsonMatch":null,"jsonMatchOnlyDiff":null})"_s,
         .wrongKey = u"jsonMatch"_s,
         .wrongValue = uR"(1)"_s,
         .rightKey = u"data"_s,
         .rightValue = uR"({"sku":"A-1","qty":[1,2.5,null]})"_s,
         .full =
             uR"({"componentType":"JsonViewT","componentId":1,"componentAlias":"diff","data":{"a":1,"b":[true,"x"]},"oldData":{"a":2.5},"jsonMatch":true,"jsonMatchOnlyDiff":false})"_s},
        {.type = u"MarqueeT"_s,
         .palette =
             uR"({"componentType":"MarqueeT","componentId":null,"componentAlias":null,"data":"瓦恩，雕刻你的创造！","height":null,"letterSpacing":null,"wordSpacing":null,"fontFamily":null,"textColor":null,"textSize":null,"fontWeight":null,"textDecoration":null,"scrollAxis":"horizontal","crossAxisAlignment":"center","blankSpace":0.0,"velocity":50.0,"pauseAfterRound":{"hours":0,"minutes":0,"seconds":0,"milliseconds":0,"microseconds":0},"startPadding":0.0,"accelerationDuration":{"hours":0,"minutes":0,"seconds":0,"milliseconds":0,"microseconds":0},"decelerationDuration":{"hours":0,"minutes":0,"seconds":0,"milliseconds":0,"microseconds":0},"accelerationCurve":"decelerate","decelerationCurve":"decelerate","startAfter":{"hours":0,"minutes":0,"seconds":0,"milliseconds":0,"microseconds":0},"showFadingOnlyWhenScrolling":true,"fadingEdgeStartFraction":0.0,"fadingEdgeEndFraction":0.0,"numberOfRounds":null})"_s,
         .absent =
             uR"({"componentType":"MarqueeT","componentId":null,"componentAlias":null,"data":null,"height":null,"letterSpacing":null,"wordSpacing":null,"fontFamily":null,"textColor":null,"textSize":null,"fontWeight":null,"textDecoration":null,"scrollAxis":null,"crossAxisAlignment":null,"blankSpace":null,"velocity":null,"pauseAfterRound":{"hours":0,"minutes":0,"seconds":0,"milliseconds":0,"microseconds":0},"startPadding":null,"accelerationDuration":{"hours":0,"minutes":0,"seconds":0,"milliseconds":0,"microseconds":0},"decelerationDuration":{"hours":0,"minutes":0,"seconds":0,"milliseconds":0,"microseconds":0},"accelerationCurve":null,"decelerationCurve":null,"startAfter":{"hours":0,"minutes":0,"seconds":0,"milliseconds":0,"microseconds":0},"showFadingOnlyWhenScrolling":null,"fadingEdgeStartFraction":null,"fadingEdgeEndFraction":null,"numberOfRounds":null})"_s,
         .wrongKey = u"velocity"_s,
         .wrongValue = uR"(50)"_s,
         .rightKey = u"data"_s,
         .rightValue = uR"("今日特价")"_s,
         .full =
             uR"({"componentType":"MarqueeT","componentId":1,"componentAlias":"ticker","data":"今日特价","height":1.2,"letterSpacing":0.5,"wordSpacing":1.0,"fontFamily":"Noto Sans CJK SC","textColor":4294901760,"textSize":16.0,"fontWeight":"w700","textDecoration":"underline","scrollAxis":"vertical","crossAxisAlignment":"start","blankSpace":40.0,"velocity":-30.0,"pauseAfterRound":{"hours":0,"minutes":0,"seconds":1,"milliseconds":500,"microseconds":0},"startPadding":8.0,"accelerationDuration":{"hours":0,"minutes":0,"seconds":0,"milliseconds":300,"microseconds":0},"decelerationDuration":{"hours":0,"minutes":0,"seconds":0,"milliseconds":200,"microseconds":0},"accelerationCurve":"easeIn","decelerationCurve":"linear","startAfter":{"hours":0,"minutes":0,"seconds":2,"milliseconds":0,"microseconds":0},"showFadingOnlyWhenScrolling":false,"fadingEdgeStartFraction":0.1,"fadingEdgeEndFraction":0.2,"numberOfRounds":3})"_s},
        {.type = u"TipTagsT"_s,
         .palette =
             uR"({"componentType":"TipTagsT","componentId":null,"componentAlias":null,"tipsText":"瓦恩，雕刻你的创造！","isHide":false,"isShowTipsIcon":true,"autoShowOrHide":true,"allowCustomEvents":false,"customEventsTitle":"去处理","child":null})"_s,
         .absent =
             uR"({"componentType":"TipTagsT","componentId":null,"componentAlias":null,"tipsText":null,"isHide":null,"isShowTipsIcon":null,"autoShowOrHide":null,"allowCustomEvents":null,"customEventsTitle":null,"child":null})"_s,
         .wrongKey = u"isHide"_s,
         .wrongValue = uR"("yes")"_s,
         .rightKey = u"tipsText"_s,
         .rightValue = uR"("库存不足，请及时补货")"_s,
         .full =
             uR"({"componentType":"TipTagsT","componentId":1,"componentAlias":"stockTip","tipsText":"库存不足","isHide":false,"isShowTipsIcon":false,"autoShowOrHide":true,"allowCustomEvents":true,"customEventsTitle":"去补货","child":{"componentType":"TextT","componentId":2,"componentAlias":null,"data":"自定义","height":null,"letterSpacing":null,"wordSpacing":null,"fontFamily":null,"textAlign":null,"textDirection":null,"softWrap":null,"overflow":null,"textScaleFactor":null,"maxLines":null,"semanticsLabel":null,"textColor":null,"textSize":null,"maxTextSize":null,"minTextSize":null,"stepGranularity":null,"fontWeight":null,"textDecoration":null,"isLink":null,"linkData":null}})"_s},
        {.type = u"SmartTipsT"_s,
         .palette =
             uR"({"componentType":"SmartTipsT","componentId":null,"componentAlias":null,"child":null,"showChild":null,"tapShow":true,"cursorEntersShow":true,"showDirection":"topCenter","backgroundColor":4292143860,"horizontalOffset":0.0,"verticalOffset":0.0,"defaultText":"瓦恩，雕刻你的创造!"})"_s,
         .absent =
             uR"({"componentType":"SmartTipsT","componentId":null,"componentAlias":null,"child":null,"showChild":null,"tapShow":null,"cursorEntersShow":null,"showDirection":null,"backgroundColor":null,"horizontalOffset":null,"verticalOffset":null,"defaultText":null})"_s,
         .wrongKey = u"showDirection"_s,
         .wrongValue = uR"(3)"_s,
         .rightKey = u"defaultText"_s,
         .rightValue = uR"("含税价")"_s,
         .full =
             uR"({"componentType":"SmartTipsT","componentId":1,"componentAlias":"help","child":{"componentType":"IconT","componentId":2,"icon":"info","size":16.0,"color":null,"semanticLabel":null,"textDirection":null,"componentAlias":null},"showChild":null,"tapShow":false,"cursorEntersShow":true,"showDirection":"rightCenter","backgroundColor":4294967295,"horizontalOffset":4.0,"verticalOffset":-2.0,"defaultText":"含税价"})"_s},
        {.type = u"CircularProgressIndicatorT"_s,
         .palette =
             uR"({"componentType":"CircularProgressIndicatorT","componentId":null,"componentAlias":null,"value":null,"backgroundColor":null,"strokeWidth":4.0,"semanticsLabel":null,"semanticsValue":null})"_s,
         .absent =
             uR"({"componentType":"CircularProgressIndicatorT","componentId":null,"componentAlias":null,"value":null,"backgroundColor":null,"strokeWidth":null,"semanticsLabel":null,"semanticsValue":null})"_s,
         .wrongKey = u"value"_s,
         .wrongValue = uR"(1)"_s,
         .rightKey = u"value"_s,
         .rightValue = uR"(0.25)"_s,
         .full =
             uR"({"componentType":"CircularProgressIndicatorT","componentId":1,"componentAlias":"busy","value":0.5,"backgroundColor":4292927712,"strokeWidth":6.0,"semanticsLabel":"上传","semanticsValue":"50%"})"_s},
    };
}

} // namespace

// Runs every parameterized test of the ComponentConformance suite once for each row, so a type
// added to displayRows is covered without further code here. ValuesIn copies the rows, which lets
// the temporary vector go away. conformanceName supplies the last part of each test name, and
// GoogleTest requires those names to be unique within one instantiation, so two rows must not lead
// to the same name. The Display prefix keeps these runs apart from other instantiations of the
// suite.
INSTANTIATE_TEST_SUITE_P(Display, ComponentConformance, ::testing::ValuesIn(displayRows()), conformanceName);

namespace {

// Turns JSON text into a component node for the reading tests below. Exceptions thrown while
// reading are not caught here, which is what lets the tests expect ComponentTypeError from a call
// to this helper. Callers check the returned reference before they use it.
ComponentRef readDisplayNode(const QString& doc) {
    // Registering inside the helper means a test doesn't depend on another one having run first,
    // which matters when tests are filtered or shuffled. The call is repeated for every document
    // read, so registration has to tolerate being run many times in one process.
    registerComponentFamilies();
    // The text is decoded to a generic value first, and the component is then built from that
    // value. The difference between 500 and 500.0 must survive the decoding, because the cases
    // below expect integer keys to refuse the second form.
    return Component::parseJson(nullptr, base::jsonDecode(doc), nullptr, {});
}

} // namespace

// Pins down how forgiving reading is, by kind of key. Numeric keys also accept a string that holds
// a number, and a string that doesn't parse becomes null. Integer keys turn a double into null.
// Enum keys turn an unknown name into null. Durations and booleans are stricter: a value of the
// wrong JSON kind makes the whole reading throw, as the checks after the table show.
TEST(DisplayDocuments, KeysReadFromTheirJsonForms) {
    // One reading to check: a document, the key to look up in the resulting node and the text
    // expected for its value.
    struct Case {
        // Holds only componentType and the key under test, so a result can't be blamed on another
        // key in the document.
        QString node;
        QString key;
        // Compared with the text form of the value, which also shows its kind: an integer appears
        // as 7, a double as 4.0, an enum value with its type name in front, such as
        // BoxFit.scaleDown, and a missing value as null.
        QString readsAs;
    };
    // Several cases come in pairs that mark a boundary. For cacheWidth, the string "300" reads as
    // 300, but the number 500.0 reads as null although it is whole, so a double is not narrowed to
    // an integer. For horizontalOffset, the string "4" reads as 4.0, because the key holds a
    // double. For fontWeight, the name bold is accepted and comes back as FontWeight.w700, so the
    // text read out can differ from the text put in. A string given for onImageChange is dropped
    // and the key reads as null.
    const Case cases[] = {
        {uR"({"componentType":"ImageT","scale":"1.5"})"_s, u"scale"_s, u"1.5"_s},
        {uR"({"componentType":"ImageT","width":"wide"})"_s, u"width"_s, u"null"_s},
        {uR"({"componentType":"ImageT","cacheWidth":"300"})"_s, u"cacheWidth"_s, u"300"_s},
        {uR"({"componentType":"ImageT","cacheWidth":500.0})"_s, u"cacheWidth"_s, u"null"_s},
        {uR"({"componentType":"ImageT","fit":"stretch"})"_s, u"fit"_s, u"null"_s},
        {uR"({"componentType":"ImageT","fit":"scaleDown"})"_s, u"fit"_s, u"BoxFit.scaleDown"_s},
        {uR"({"componentType":"ImageT","onImageChange":"x"})"_s, u"onImageChange"_s, u"null"_s},
        {uR"({"componentType":"ChooseCodeT","codeType":"qr"})"_s, u"codeType"_s, u"null"_s},
        {uR"({"componentType":"ChooseCodeT","codeType":"barCode"})"_s, u"codeType"_s, u"CodeType.barCode"_s},
        {uR"({"componentType":"ChooseCodeT","version":"7"})"_s, u"version"_s, u"7"_s},
        {uR"({"componentType":"ChooseCodeT","errorCorrectionLevel":2.0})"_s, u"errorCorrectionLevel"_s, u"null"_s},
        {uR"({"componentType":"CircularProgressIndicatorT","value":"0.5"})"_s, u"value"_s, u"0.5"_s},
        {uR"({"componentType":"SmartTipsT","showDirection":"middle"})"_s, u"showDirection"_s, u"null"_s},
        {uR"({"componentType":"SmartTipsT","horizontalOffset":"4"})"_s, u"horizontalOffset"_s, u"4.0"_s},
        {uR"({"componentType":"MarqueeT","numberOfRounds":"3"})"_s, u"numberOfRounds"_s, u"3"_s},
        {uR"({"componentType":"MarqueeT","numberOfRounds":3.5})"_s, u"numberOfRounds"_s, u"null"_s},
        {uR"({"componentType":"MarqueeT","accelerationCurve":"wobbly"})"_s, u"accelerationCurve"_s, u"null"_s},
        {uR"({"componentType":"MarqueeT","fontWeight":"bold"})"_s, u"fontWeight"_s, u"FontWeight.w700"_s},
        {uR"({"componentType":"CircularProgressIndicatorT","value":"half"})"_s, u"value"_s, u"null"_s},
        {uR"({"componentType":"CircularPercentIndicatorT","animationDuration":500.0})"_s, u"animationDuration"_s,
         u"null"_s},
        {uR"({"componentType":"CircularPercentIndicatorT","percent":"0.3"})"_s, u"percent"_s, u"0.3"_s},
        {uR"({"componentType":"LinearPercentIndicatorT","alignment":"middle"})"_s, u"alignment"_s, u"null"_s},
        {uR"({"componentType":"LinearPercentIndicatorT","alignment":"spaceEvenly"})"_s, u"alignment"_s,
         u"MainAxisAlignment.spaceEvenly"_s},
    };
    // Each case is read into a node of its own, so no value carries over from one case to the
    // next. An exception from a reading would leave the loop and end the test, so documents that
    // are meant to throw belong in the EXPECT_THROW checks further down, not in this table.
    for (const auto& c : cases) {
        const ComponentRef node = readDisplayNode(c.node);
        // A fatal check, since the next line dereferences the node. It ends the whole test, not
        // just this round of the loop. The document is streamed into the message because the
        // failing line number is the same for all cases.
        ASSERT_TRUE(node) << c.node.toStdString();
        // A non-fatal check, so one run reports every case whose value differs. The lookup goes
        // through getValue, which also answers for onImageChange, a key that the ImageT rows above
        // don't contain.
        EXPECT_EQ(base::textForm(node->getValue(c.key)), c.readsAs) << c.node.toStdString();
    }
    // A duration of 1.5 seconds reads back as it was written; another JSON kind than a map ends the reading.
    const ComponentRef ticker = readDisplayNode(
        uR"({"componentType":"MarqueeT","startAfter":{"hours":0,"minutes":0,"seconds":0,"milliseconds":1500,"microseconds":0}})"_s);
    // Stops here if no node came back, because the next check calls toJson on it.
    ASSERT_TRUE(ticker);
    // The 1500 milliseconds are carried over into the larger unit: 1500 is 1 times 1000 plus 500,
    // so seconds goes from 0 to 1 and milliseconds becomes 500. The total is kept, but the fields
    // are not those of the input. The comparison is on encoded text, so the order of the five unit
    // keys and the absence of spaces count as well.
    EXPECT_EQ(base::jsonEncode(ticker->toJson().get(u"startAfter"_s)),
              uR"({"hours":0,"minutes":0,"seconds":1,"milliseconds":500,"microseconds":0})"_s);
    // A bare 1500 is not taken as a number of milliseconds, nor does it become null as an
    // unreadable number does for velocity or value. The error leaves parseJson, so the caller gets
    // no node at all, not a marquee with one key unset.
    EXPECT_THROW(readDisplayNode(uR"({"componentType":"MarqueeT","startAfter":1500})"_s), ComponentTypeError);
    // A boolean of another JSON kind ends the reading.
    EXPECT_THROW(readDisplayNode(uR"({"componentType":"ImageT","allowEditing":"no"})"_s), ComponentTypeError);
}

// Checks how ImageT describes its own keys and how strictly it takes values set from code. The
// event key is the special case: it is listed and has a type, yet asking for function keys does
// not return it.
TEST(DisplayDocuments, ImageEventIsListedAmongAllKeysOnly) {
    // Has to come before the lookup below, which asks the type table for ImageT by name. This test
    // doesn't go through readDisplayNode, so it registers the families itself.
    registerComponentFamilies();
    // Creates the component straight from the table, without a JSON document, so the checks below
    // concern the type itself and not what a reading left in it.
    const ComponentRef image = ComponentTypeTable::create(u"ImageT"_s);
    const KeyValueTypes all = image->getKeyValueType(ComponentKeyType::all);
    // The count matches the 17 keys from src to allowEditing in the ImageT documents above, plus
    // onImageChange. The three keys componentType, componentId and componentAlias are not part of
    // that sum. A key added to the type changes this number as well as the rows. The check is
    // fatal because calling back on an empty list would be undefined behaviour.
    ASSERT_EQ(all.size(), 18u);
    // The position is part of the expectation: the event comes after the keys that appear in the
    // documents, so a key appended behind it would fail here.
    EXPECT_EQ(all.back().first, u"onImageChange"_s);
    // Each entry pairs a key name with the name of its type as text, and getValueType below gives
    // the same text for this key.
    EXPECT_EQ(all.back().second, u"Function"_s);
    // Empty even though the list of all keys gives onImageChange the type Function. Code that
    // looks for events through the function filter therefore finds none on an image, and has to go
    // through the full list instead.
    EXPECT_TRUE(image->getKeyValueType(ComponentKeyType::function).empty());
    // ImageT has no key that holds another component, which agrees with its full document, where
    // no nested componentType occurs.
    EXPECT_TRUE(image->getKeyValueType(ComponentKeyType::widget).empty());
    EXPECT_EQ(image->getValueType(u"onImageChange"_s), u"Function"_s);
    // An unknown key is answered with an empty string and no exception, so a caller can test for a
    // key by checking the result. QString treats null and empty strings as equal, so this check
    // doesn't tell the two apart.
    EXPECT_EQ(image->getValueType(u"nothing"_s), QString());
    // Setting is stricter than reading. The unknown name "stretch" in a document quietly gives
    // null for fit, while an integer passed to setValue throws.
    EXPECT_THROW(image->setValue(u"fit"_s, Value(1)), ComponentTypeError);
    // The value 2.0 is whole and would fit, but it is refused by its kind alone. The same mismatch
    // in a document, cacheWidth 500.0, reads as null without an exception.
    EXPECT_THROW(image->setValue(u"cacheWidth"_s, Value(2.0)), ComponentTypeError) << "a double is no int";
    // The integer 2 differs from the refused value only in its kind, so the pair shows that the
    // kind decides. It also shows that the component still accepts values after two refused calls.
    image->setValue(u"cacheWidth"_s, Value(2));
    // Reads the value back through the getter, so a setter that accepted the integer without
    // storing it would fail here.
    EXPECT_EQ(image->getValue(u"cacheWidth"_s).toInt(), 2);
}
