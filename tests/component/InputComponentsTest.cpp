// The toggle, select, form row and form group documents: the conformance rows of every type and the reading rules
// where they differ.
#include "ComponentConformance.h"

#include "base/Json.h"
#include "base/TextForm.h"
#include "component/ComponentFamilies.h"
#include "engine/ComponentTypeTable.h"

using namespace Qt::Literals::StringLiterals;
using base::Value;

namespace {

// Builds the parameter rows for the ComponentConformance suite, one for each of thirteen types. A
// row pairs document texts of one type: palette carries starting values, as CheckboxT's value
// false and tristate false, while absent has null for the same two keys. The full text gives most
// keys a value and nests other components where the type has slots, as the TextT and IconT inside
// FormItemT. A new input type needs a row of its own, because the suite runs over nothing but this
// list.
std::vector<ConformanceRow> inputRows() {
    // The kinds of number matter in these rows. FormItemT and FormM2T name a whole number as the
    // wrong value for height, yet FormT takes 120 there and reads it as 120.0, which is why its
    // row alone sets rightReadsAs. SelectListBoxT goes the other way: index 1.0 is wrong and a
    // whole number is right. Missing insets, corners and borders read as zeros and not as null, so
    // FormT's boxBorder has null sides in palette but 0.0 sides and colours of 0 in absent.
    return {
        {.type = u"CheckboxT"_s,
         .palette =
             uR"({"componentType":"CheckboxT","componentId":null,"componentAlias":null,"value":false,"tristate":false,"mouseCursor":null,"activeColor":null,"checkColor":null,"focusColor":null,"hoverColor":null,"autofocus":false})"_s,
         .absent =
             uR"({"componentType":"CheckboxT","componentId":null,"componentAlias":null,"value":null,"tristate":null,"mouseCursor":null,"activeColor":null,"checkColor":null,"focusColor":null,"hoverColor":null,"autofocus":null})"_s,
         .wrongKey = u"value"_s,
         .wrongValue = uR"("yes")"_s,
         .rightKey = u"tristate"_s,
         .rightValue = uR"(true)"_s,
         .full =
             uR"({"componentType":"CheckboxT","componentId":1,"componentAlias":"agree","value":true,"tristate":true,"mouseCursor":"defer","activeColor":4280391411,"checkColor":4294967295,"focusColor":null,"hoverColor":null,"autofocus":true})"_s},
        {.type = u"SwitchT"_s,
         .palette =
             uR"({"componentType":"SwitchT","componentId":null,"value":false,"onChanged":"","activeColor":null,"activeTrackColor":null,"inactiveThumbColor":null,"inactiveTrackColor":null,"mouseCursor":null,"focusColor":null,"hoverColor":null,"autofocus":false,"componentAlias":null})"_s,
         .absent =
             uR"({"componentType":"SwitchT","componentId":null,"value":null,"onChanged":"","activeColor":null,"activeTrackColor":null,"inactiveThumbColor":null,"inactiveTrackColor":null,"mouseCursor":null,"focusColor":null,"hoverColor":null,"autofocus":null,"componentAlias":null})"_s,
         .wrongKey = u"onChanged"_s,
         .wrongValue = uR"(5)"_s,
         .rightKey = u"value"_s,
         .rightValue = uR"(true)"_s,
         .full =
             uR"({"componentType":"SwitchT","componentId":1,"value":true,"onChanged":"","activeColor":4280391411,"activeTrackColor":4290502395,"inactiveThumbColor":null,"inactiveTrackColor":null,"mouseCursor":"uncontrolled","focusColor":null,"hoverColor":null,"autofocus":false,"componentAlias":"notify"})"_s},
        {.type = u"SwitchListTileItemT"_s,
         .palette =
             uR"({"componentType":"SwitchListTileItemT","componentId":null,"componentAlias":null,"title":"","value":false})"_s,
         .absent =
             uR"({"componentType":"SwitchListTileItemT","componentId":null,"componentAlias":null,"title":null,"value":null})"_s,
         .wrongKey = u"title"_s,
         .wrongValue = uR"(5)"_s,
         .rightKey = u"title"_s,
         .rightValue = uR"("推送通知")"_s,
         .full =
             uR"({"componentType":"SwitchListTileItemT","componentId":1,"componentAlias":"push","title":"推送通知","value":true})"_s},
        {.type = u"SearchBottomButtonT"_s,
         .palette =
             uR"({"componentType":"SearchBottomButtonT","componentId":null,"componentAlias":null,"cancelText":"","confirmText":""})"_s,
         .absent =
             uR"({"componentType":"SearchBottomButtonT","componentId":null,"componentAlias":null,"cancelText":null,"confirmText":null})"_s,
         .wrongKey = u"confirmText"_s,
         .wrongValue = uR"(true)"_s,
         .rightKey = u"confirmText"_s,
         .rightValue = uR"("确定")"_s,
         .full =
             uR"({"componentType":"SearchBottomButtonT","componentId":1,"componentAlias":"bar","cancelText":"重置","confirmText":"确定"})"_s},
        {.type = u"FormItemT"_s,
         .palette =
             uR"({"componentType":"FormItemT","componentId":null,"componentAlias":null,"data":"item名","rightWidget":null,"margin":{"top":0.0,"right":15.0,"bottom":0.0,"left":15.0},"padding":{"top":0.0,"right":0.0,"bottom":0.0,"left":0.0},"color":null,"needItemOnTap":false,"cutLineMargin":{"top":0.0,"right":0.0,"bottom":0.0,"left":0.0},"crCutLine":null,"cutLineHeight":2.0,"height":50.0,"titleTextAlign":null,"titleSize":null,"titleFontWeight":null,"titleFontFamily":null,"titleColor":null,"leftWidget":null})"_s,
         .absent =
             uR"({"componentType":"FormItemT","componentId":null,"componentAlias":null,"data":null,"rightWidget":null,"margin":{"top":0.0,"right":0.0,"bottom":0.0,"left":0.0},"padding":{"top":0.0,"right":0.0,"bottom":0.0,"left":0.0},"color":null,"needItemOnTap":null,"cutLineMargin":{"top":0.0,"right":0.0,"bottom":0.0,"left":0.0},"crCutLine":null,"cutLineHeight":null,"height":null,"titleTextAlign":null,"titleSize":null,"titleFontWeight":null,"titleFontFamily":null,"titleColor":null,"leftWidget":null})"_s,
         .wrongKey = u"height"_s,
         .wrongValue = uR"(50)"_s,
         .rightKey = u"needItemOnTap"_s,
         .rightValue = uR"(true)"_s,
         .full =
             uR"({"componentType":"FormItemT","componentId":1,"componentAlias":"nameRow","data":"姓名","rightWidget":{"componentType":"TextT","componentId":2,"componentAlias":null,"data":"张三","height":null,"letterSpacing":null,"wordSpacing":null,"fontFamily":null,"textAlign":null,"textDirection":null,"softWrap":null,"overflow":null,"textScaleFactor":null,"maxLines":null,"semanticsLabel":null,"textColor":null,"textSize":null,"maxTextSize":null,"minTextSize":12.0,"stepGranularity":1.0,"fontWeight":null,"textDecoration":null,"isLink":false,"linkData":null},"margin":{"top":0.0,"right":15.0,"bottom":0.0,"left":15.0},"padding":{"top":0.0,"right":0.0,"bottom":0.0,"left":0.0},"color":4294967295,"needItemOnTap":true,"cutLineMargin":{"top":0.0,"right":0.0,"bottom":0.0,"left":15.0},"crCutLine":4293848814,"cutLineHeight":1.0,"height":48.0,"titleTextAlign":"left","titleSize":15.0,"titleFontWeight":"w500","titleFontFamily":"Noto Sans CJK SC","titleColor":4281545523,"leftWidget":{"componentType":"IconT","componentId":3,"icon":"star","size":12.0,"color":4294901760,"semanticLabel":null,"textDirection":null,"componentAlias":null}})"_s},
        {.type = u"SelectListBoxT"_s,
         .palette =
             uR"({"componentType":"SelectListBoxT","componentId":null,"listData":null,"titleKey":null,"index":null,"elevation":8,"iconSize":24.0,"isExpanded":false,"textColor":4278190080,"onItemChange":"","componentAlias":null})"_s,
         .absent =
             uR"({"componentType":"SelectListBoxT","componentId":null,"listData":null,"titleKey":null,"index":null,"elevation":null,"iconSize":null,"isExpanded":null,"textColor":null,"onItemChange":"","componentAlias":null})"_s,
         .wrongKey = u"index"_s,
         .wrongValue = uR"(1.0)"_s,
         .rightKey = u"listData"_s,
         .rightValue = uR"(["a",{"name":"b"}])"_s,
         .full =
             uR"({"componentType":"SelectListBoxT","componentId":1,"listData":[{"name":"杭州","code":1},{"name":"上海","code":2}],"titleKey":"name","index":1,"elevation":4,"iconSize":20.0,"isExpanded":true,"textColor":4281545523,"onItemChange":"","componentAlias":"city"})"_s,
         .notWritten = {u"item"_s}},
        {.type = u"FormT"_s,
         .palette =
             uR"({"componentType":"FormT","componentId":null,"componentAlias":null,"height":null,"width":null,"data":"标题","needTitle":true,"needShow":true,"needRemark":true,"remark":"备注","outBkgColor":null,"outItemColor":4294967295,"outMargin":{"top":10.0,"right":10.0,"bottom":10.0,"left":10.0},"outPadding":{"top":0.0,"right":0.0,"bottom":0.0,"left":0.0},"titleMargin":{"top":20.0,"right":10.0,"bottom":0.0,"left":10.0},"itemWidget":null,"borderRadius":{"topLeft":10.0,"topRight":10.0,"bottomLeft":10.0,"bottomRight":10.0},"boxBorder":{"top":null,"right":null,"bottom":null,"left":null,"topColor":null,"rightColor":null,"bottomColor":null,"leftColor":null},"titleColor":null,"titleFontFamily":null,"titleFontWeight":"w700","titleSize":16.0,"titleTextAlign":null,"remarkSize":12.0,"remarkColor":4288585374,"remarkFontFamily":null,"remarkFontWeight":null,"remarkTextAlign":null})"_s,
         .absent =
             uR"({"componentType":"FormT","componentId":null,"componentAlias":null,"height":null,"width":null,"data":null,"needTitle":null,"needShow":null,"needRemark":null,"remark":null,"outBkgColor":null,"outItemColor":null,"outMargin":{"top":0.0,"right":0.0,"bottom":0.0,"left":0.0},"outPadding":{"top":0.0,"right":0.0,"bottom":0.0,"left":0.0},"titleMargin":{"top":0.0,"right":0.0,"bottom":0.0,"left":0.0},"itemWidget":null,"borderRadius":{"topLeft":0.0,"topRight":0.0,"bottomLeft":0.0,"bottomRight":0.0},"boxBorder":{"top":0.0,"right":0.0,"bottom":0.0,"left":0.0,"topColor":0,"rightColor":0,"bottomColor":0,"leftColor":0},"titleColor":null,"titleFontFamily":null,"titleFontWeight":null,"titleSize":null,"titleTextAlign":null,"remarkSize":null,"remarkColor":null,"remarkFontFamily":null,"remarkFontWeight":null,"remarkTextAlign":null})"_s,
         .wrongKey = u"titleSize"_s,
         .wrongValue = uR"(14)"_s,
         .rightKey = u"height"_s,
         .rightValue = uR"(120)"_s,
         .rightReadsAs = uR"(120.0)"_s,
         .full =
             uR"({"componentType":"FormT","componentId":1,"componentAlias":"base","height":null,"width":null,"data":"基本信息","needTitle":true,"needShow":false,"needRemark":true,"remark":"必填","outBkgColor":4294309365,"outItemColor":4294967295,"outMargin":{"top":10.0,"right":10.0,"bottom":10.0,"left":10.0},"outPadding":{"top":0.0,"right":0.0,"bottom":0.0,"left":0.0},"titleMargin":{"top":20.0,"right":10.0,"bottom":0.0,"left":10.0},"itemWidget":[{"componentType":"SwitchListTileItemT","componentId":2,"componentAlias":"push","title":"推送","value":true},{"componentType":"SearchBottomButtonT","componentId":3,"componentAlias":null,"cancelText":"取消","confirmText":"保存"}],"borderRadius":{"topLeft":8.0,"topRight":8.0,"bottomLeft":8.0,"bottomRight":8.0},"boxBorder":{"top":1.0,"right":1.0,"bottom":1.0,"left":1.0,"topColor":4292927712,"rightColor":4292927712,"bottomColor":4292927712,"leftColor":4292927712},"titleColor":4281545523,"titleFontFamily":null,"titleFontWeight":"w700","titleSize":16.0,"titleTextAlign":"center","remarkSize":12.0,"remarkColor":4288585374,"remarkFontFamily":null,"remarkFontWeight":"w400","remarkTextAlign":"end"})"_s},
        {.type = u"SelectedItemT"_s,
         .palette =
             uR"({"componentType":"SelectedItemT","componentId":null,"componentAlias":null,"title":"","content":"","textAlign":"start","textColorLight":false,"maxLines":1,"isRequired":false,"isTips":false,"tipsText":"","titleWidthLimit":true,"infoIndex":0,"extraWidget":null})"_s,
         .absent =
             uR"({"componentType":"SelectedItemT","componentId":null,"componentAlias":null,"title":null,"content":null,"textAlign":null,"textColorLight":null,"maxLines":null,"isRequired":null,"isTips":null,"tipsText":null,"titleWidthLimit":null,"infoIndex":null,"extraWidget":null})"_s,
         .wrongKey = u"extraWidget"_s,
         .wrongValue = uR"("x")"_s,
         .rightKey = u"infoIndex"_s,
         .rightValue = uR"(2)"_s,
         .full =
             uR"({"componentType":"SelectedItemT","componentId":1,"componentAlias":"city","title":"城市","content":"杭州","textAlign":"end","textColorLight":true,"maxLines":2,"isRequired":true,"isTips":true,"tipsText":"选择所在城市","titleWidthLimit":false,"infoIndex":1,"extraWidget":{"componentType":"IconT","componentId":2,"icon":"place","size":16.0,"color":null,"semanticLabel":null,"textDirection":null,"componentAlias":null}})"_s},
        {.type = u"TextFieldItemT"_s,
         .palette =
             uR"({"componentType":"TextFieldItemT","componentId":null,"componentAlias":null,"title":"","hintText":"","data":"","keyboardType":"text","maxLength":null,"autoFocus":false,"enabled":true,"isInputPwd":false,"isClear":false,"isRequired":false,"isTips":false,"tipsText":"","titleWidthLimit":true,"infoIndex":0})"_s,
         .absent =
             uR"({"componentType":"TextFieldItemT","componentId":null,"componentAlias":null,"title":null,"hintText":null,"data":"","keyboardType":null,"maxLength":null,"autoFocus":null,"enabled":null,"isInputPwd":null,"isClear":null,"isRequired":null,"isTips":null,"tipsText":null,"titleWidthLimit":null,"infoIndex":null})"_s,
         .wrongKey = u"data"_s,
         .wrongValue = uR"(null)"_s,
         .rightKey = u"keyboardType"_s,
         .rightValue = uR"("phone")"_s,
         .full =
             uR"({"componentType":"TextFieldItemT","componentId":1,"componentAlias":"pwd","title":"密码","hintText":"6 位以上","data":"","keyboardType":"visiblePassword","maxLength":20,"autoFocus":true,"enabled":true,"isInputPwd":true,"isClear":true,"isRequired":true,"isTips":true,"tipsText":"区分大小写","titleWidthLimit":false,"infoIndex":4})"_s},
        {.type = u"SelectListBoxMultipleT"_s,
         .palette =
             uR"({"componentType":"SelectListBoxMultipleT","componentId":null,"listData":null,"titleKey":null,"index":null,"enableAll":true,"enableOneSelect":false,"selectTextColor":4294967295,"selectBackGroundColor":4284790262,"unSelectTextColor":4278190080,"unSelectBackGroundColor":1308622847,"onItemChange":"","componentAlias":null})"_s,
         .absent =
             uR"({"componentType":"SelectListBoxMultipleT","componentId":null,"listData":null,"titleKey":null,"index":null,"enableAll":null,"enableOneSelect":null,"selectTextColor":null,"selectBackGroundColor":null,"unSelectTextColor":null,"unSelectBackGroundColor":null,"onItemChange":"","componentAlias":null})"_s,
         .wrongKey = u"enableAll"_s,
         .wrongValue = uR"(1)"_s,
         .rightKey = u"index"_s,
         .rightValue = uR"([0,2])"_s,
         .full =
             uR"({"componentType":"SelectListBoxMultipleT","componentId":1,"listData":[{"name":"热销"},{"name":"新品"}],"titleKey":"name","index":[1],"enableAll":false,"enableOneSelect":true,"selectTextColor":4294967295,"selectBackGroundColor":4280391411,"unSelectTextColor":4281545523,"unSelectBackGroundColor":4293848814,"onItemChange":"","componentAlias":"tags"})"_s},
        {.type = u"SearchBoxT"_s,
         .palette =
             uR"({"componentType":"SearchBoxT","componentId":null,"componentAlias":null,"data":null,"hintText":null,"readOnly":null,"showDentifyIcon":true})"_s,
         .absent =
             uR"({"componentType":"SearchBoxT","componentId":null,"componentAlias":null,"data":null,"hintText":null,"readOnly":null,"showDentifyIcon":null})"_s,
         .wrongKey = u"readOnly"_s,
         .wrongValue = uR"("no")"_s,
         .rightKey = u"data"_s,
         .rightValue = uR"("牛奶")"_s,
         .full =
             uR"({"componentType":"SearchBoxT","componentId":1,"componentAlias":"find","data":"牛奶","hintText":"搜索商品","readOnly":false,"showDentifyIcon":false})"_s},
        {.type = u"FormM2T"_s,
         .palette =
             uR"({"componentType":"FormM2T","componentId":null,"componentAlias":null,"height":null,"width":null,"data":"标题","needTitle":true,"needShow":true,"needRemark":true,"isShowItem":true,"remark":"备注","remarkSize":12.0,"remarkColor":4288585374,"remarkFontFamily":null,"remarkFontWeight":null,"remarkTextAlign":null,"remarkPadding":{"top":0.0,"right":0.0,"bottom":0.0,"left":0.0},"remarkMargin":{"top":0.0,"right":0.0,"bottom":0.0,"left":10.0},"outBkgColor":null,"outItemColor":4294967295,"outMargin":{"top":10.0,"right":10.0,"bottom":10.0,"left":10.0},"outPadding":{"top":0.0,"right":0.0,"bottom":0.0,"left":0.0},"outBorderRadius":{"topLeft":10.0,"topRight":10.0,"bottomLeft":10.0,"bottomRight":10.0},"outBoxBorder":{"top":null,"right":null,"bottom":null,"left":null,"topColor":null,"rightColor":null,"bottomColor":null,"leftColor":null},"titleMargin":{"top":0.0,"right":15.0,"bottom":0.0,"left":15.0},"titleTextPadding":{"top":0.0,"right":0.0,"bottom":0.0,"left":0.0},"titleTextMargin":{"top":0.0,"right":0.0,"bottom":0.0,"left":0.0},"itemBoxBorder":{"top":null,"right":null,"bottom":null,"left":null,"topColor":null,"rightColor":null,"bottomColor":null,"leftColor":null},"itemBorderRadius":{"topLeft":10.0,"topRight":10.0,"bottomLeft":10.0,"bottomRight":10.0},"titleColor":null,"titleFontFamily":null,"titleFontWeight":"w700","titleSize":16.0,"titleTextAlign":null,"iconPadding":{"top":0.0,"right":0.0,"bottom":0.0,"left":0.0},"iconSize":25.0,"iconAlignment":"centerRight","leftChild":null,"middleChild":null,"rightChild":null,"itemWidget":null})"_s,
         .absent =
             uR"({"componentType":"FormM2T","componentId":null,"componentAlias":null,"height":null,"width":null,"data":null,"needTitle":null,"needShow":null,"needRemark":null,"isShowItem":null,"remark":null,"remarkSize":null,"remarkColor":null,"remarkFontFamily":null,"remarkFontWeight":null,"remarkTextAlign":null,"remarkPadding":{"top":0.0,"right":0.0,"bottom":0.0,"left":0.0},"remarkMargin":{"top":0.0,"right":0.0,"bottom":0.0,"left":0.0},"outBkgColor":null,"outItemColor":null,"outMargin":{"top":0.0,"right":0.0,"bottom":0.0,"left":0.0},"outPadding":{"top":0.0,"right":0.0,"bottom":0.0,"left":0.0},"outBorderRadius":{"topLeft":0.0,"topRight":0.0,"bottomLeft":0.0,"bottomRight":0.0},"outBoxBorder":{"top":0.0,"right":0.0,"bottom":0.0,"left":0.0,"topColor":0,"rightColor":0,"bottomColor":0,"leftColor":0},"titleMargin":{"top":0.0,"right":0.0,"bottom":0.0,"left":0.0},"titleTextPadding":{"top":0.0,"right":0.0,"bottom":0.0,"left":0.0},"titleTextMargin":{"top":0.0,"right":0.0,"bottom":0.0,"left":0.0},"itemBoxBorder":{"top":0.0,"right":0.0,"bottom":0.0,"left":0.0,"topColor":0,"rightColor":0,"bottomColor":0,"leftColor":0},"itemBorderRadius":{"topLeft":0.0,"topRight":0.0,"bottomLeft":0.0,"bottomRight":0.0},"titleColor":null,"titleFontFamily":null,"titleFontWeight":null,"titleSize":null,"titleTextAlign":null,"iconPadding":{"top":0.0,"right":0.0,"bottom":0.0,"left":0.0},"iconSize":null,"iconAlignment":null,"leftChild":null,"middleChild":null,"rightChild":null,"itemWidget":null})"_s,
         .wrongKey = u"height"_s,
         .wrongValue = uR"(120)"_s,
         .rightKey = u"isShowItem"_s,
         .rightValue = uR"(false)"_s,
         .full =
             uR"({"componentType":"FormM2T","componentId":1,"componentAlias":"more","height":null,"width":null,"data":"标题","needTitle":true,"needShow":true,"needRemark":true,"isShowItem":false,"remark":"备注","remarkSize":12.0,"remarkColor":4288585374,"remarkFontFamily":null,"remarkFontWeight":null,"remarkTextAlign":null,"remarkPadding":{"top":0.0,"right":0.0,"bottom":0.0,"left":0.0},"remarkMargin":{"top":0.0,"right":0.0,"bottom":0.0,"left":10.0},"outBkgColor":null,"outItemColor":4294967295,"outMargin":{"top":10.0,"right":10.0,"bottom":10.0,"left":10.0},"outPadding":{"top":0.0,"right":0.0,"bottom":0.0,"left":0.0},"outBorderRadius":{"topLeft":10.0,"topRight":10.0,"bottomLeft":10.0,"bottomRight":10.0},"outBoxBorder":{"top":0.0,"right":0.0,"bottom":0.0,"left":0.0,"topColor":0,"rightColor":0,"bottomColor":0,"leftColor":0},"titleMargin":{"top":0.0,"right":15.0,"bottom":0.0,"left":15.0},"titleTextPadding":{"top":0.0,"right":0.0,"bottom":0.0,"left":0.0},"titleTextMargin":{"top":0.0,"right":0.0,"bottom":0.0,"left":0.0},"itemBoxBorder":{"top":0.0,"right":0.0,"bottom":0.0,"left":0.0,"topColor":0,"rightColor":0,"bottomColor":0,"leftColor":0},"itemBorderRadius":{"topLeft":10.0,"topRight":10.0,"bottomLeft":10.0,"bottomRight":10.0},"titleColor":null,"titleFontFamily":null,"titleFontWeight":"w700","titleSize":16.0,"titleTextAlign":null,"iconPadding":{"top":0.0,"right":0.0,"bottom":0.0,"left":0.0},"iconSize":25.0,"iconAlignment":"bottomLeft","leftChild":null,"middleChild":null,"rightChild":{"componentType":"TextT","componentId":2,"componentAlias":null,"data":"编辑","height":null,"letterSpacing":null,"wordSpacing":null,"fontFamily":null,"textAlign":null,"textDirection":null,"softWrap":null,"overflow":null,"textScaleFactor":null,"maxLines":null,"semanticsLabel":null,"textColor":null,"textSize":null,"maxTextSize":null,"minTextSize":12.0,"stepGranularity":1.0,"fontWeight":null,"textDecoration":null,"isLink":false,"linkData":null},"itemWidget":[{"componentType":"SwitchListTileItemT","componentId":3,"componentAlias":"auto","title":"自动续费","value":false}]})"_s,
         .writtenOrder = {u"height"_s,
                          u"width"_s,
                          u"data"_s,
                          u"needTitle"_s,
                          u"needShow"_s,
                          u"needRemark"_s,
                          u"isShowItem"_s,
                          u"remark"_s,
                          u"remarkSize"_s,
                          u"remarkColor"_s,
                          u"remarkFontFamily"_s,
                          u"remarkFontWeight"_s,
                          u"remarkTextAlign"_s,
                          u"remarkPadding"_s,
                          u"remarkMargin"_s,
                          u"outBkgColor"_s,
                          u"outItemColor"_s,
                          u"outMargin"_s,
                          u"outPadding"_s,
                          u"outBorderRadius"_s,
                          u"outBoxBorder"_s,
                          u"titleMargin"_s,
                          u"titleTextPadding"_s,
                          u"titleTextMargin"_s,
                          u"itemBoxBorder"_s,
                          u"itemBorderRadius"_s,
                          u"titleColor"_s,
                          u"titleFontFamily"_s,
                          u"titleFontWeight"_s,
                          u"titleSize"_s,
                          u"titleTextAlign"_s,
                          u"iconPadding"_s,
                          u"iconSize"_s,
                          u"iconAlignment"_s,
                          u"leftChild"_s,
                          u"middleChild"_s,
                          u"rightChild"_s,
                          u"itemWidget"_s}},
        {.type = u"DateTimeSelectT"_s, .palette = uR"({"componentType":"DateTimeSelectT","componentId":null,"componentAlias":null,"selectRange":true,"showQuickSelectBar":true,"startData":null,"endData":null,"startTips":"开始","endTips":"结束","minRange":null,"maxRange":null,"dateTimeType":"date","quickOptionList":["今天","昨天","本周","上周"],"onlyShowQuickSelectBar":false})"_s, .absent = uR"({"componentType":"DateTimeSelectT","componentId":null,"componentAlias":null,"selectRange":null,"showQuickSelectBar":null,"startData":null,"endData":null,"startTips":null,"endTips":null,"minRange":null,"maxRange":null,"dateTimeType":null,"quickOptionList":["今天","昨天","本周","上周"],"onlyShowQuickSelectBar":null})"_s, .wrongKey = u"startData"_s, .wrongValue = uR"("2024-01-01")"_s, .rightKey = u"quickOptionList"_s, .rightValue = uR"(["本月","上月"])"_s, .full = uR"({"componentType":"DateTimeSelectT","componentId":1,"componentAlias":"when","selectRange":true,"showQuickSelectBar":true,"startData":"2024-02-01 08:00:00","endData":"2024-02-29 18:30:59","startTips":"开始时间","endTips":"结束时间","minRange":"2020-01-01 00:00:00","maxRange":"2030-12-31 00:00:00","dateTimeType":"dateTime","quickOptionList":["今天","本月","上季度"],"onlyShowQuickSelectBar":false})"_s},
    };
}

// Turns a document text into a component by way of the same parser that nested components use,
// with no parent and no surroundings given. The caller holds the returned reference and has to
// check it before use, as both callers do with ASSERT_TRUE. It suits reading tests, which need a
// component's values but no view, host or script library.
ComponentRef readNode(const QString& doc) {
    // The type names have to be registered before parseJson meets a componentType. Registering
    // inside the helper frees its callers from remembering that order, and it also means the
    // registration is repeated within one test: HiddenTextStaysOutOfTheDocument passes here five
    // times, so a repeated call must stay harmless.
    registerComponentFamilies();
    // The text is decoded to a Value first and the component is built from that Value, so a case's
    // raw string has to be valid JSON before any reading rule comes into play. That is why the bad
    // inputs in these tests are well-formed documents with an unfitting value, such as a
    // cutLineHeight of "x", and not broken texts.
    return Component::parseJson(nullptr, base::jsonDecode(doc), nullptr, {});
}

} // namespace

// Runs every test of the ComponentConformance suite once per row, under the prefix Input.
// GoogleTest builds the parameters while it registers tests, before a test body has run, so the
// rows hold plain texts and no components. It also demands that the names which conformanceName
// returns are unique within this instantiation, so keep the rows distinguishable when adding one.
INSTANTIATE_TEST_SUITE_P(Input, ComponentConformance, ::testing::ValuesIn(inputRows()), conformanceName);

// Checks how single keys are read from a document when their JSON form is not the plain one. Each
// case parses a node holding little more than the key, reads it back with getValue and compares
// the text form. The pattern is forgiving: a number in quotes is converted, and a text that fits
// no number or no known name leaves null in the key and does not make the parse fail.
TEST(InputDocuments, KeysReadFromTheirJsonForms) {
    // The expectation is a text form, so u"null" means a null value, and an enumerated value is
    // written with its type name, as in TextAlign.center. The text form also keeps whole and
    // fractional numbers apart: 2 and 2.0 are different expectations.
    struct Case {
        QString node;
        QString key;
        QString readsAs;
    };
    // The target key decides what a quoted number becomes: "3" reads as 3.0 in cutLineHeight, "20"
    // as 20.0 in iconSize, but "2" stays the whole number 2 in index. Names must match exactly, so
    // "middle" is no text alignment, and "left" is no icon alignment although "bottomLeft" is. The
    // two SelectListBoxT rows share one document to show both number kinds side by side. A text
    // under the event key onItemChange reads as null, so a document cannot carry a function there.
    const Case cases[] = {
        {uR"({"componentType":"FormItemT","cutLineHeight":"3"})"_s, u"cutLineHeight"_s, u"3.0"_s},
        {uR"({"componentType":"FormItemT","cutLineHeight":"x"})"_s, u"cutLineHeight"_s, u"null"_s},
        {uR"({"componentType":"FormT","titleTextAlign":"center"})"_s, u"titleTextAlign"_s, u"TextAlign.center"_s},
        {uR"({"componentType":"FormT","remarkTextAlign":"middle"})"_s, u"remarkTextAlign"_s, u"null"_s},
        {uR"({"componentType":"SelectListBoxT","index":"2","iconSize":"20"})"_s, u"index"_s, u"2"_s},
        {uR"({"componentType":"SelectListBoxT","index":"2","iconSize":"20"})"_s, u"iconSize"_s, u"20.0"_s},
        {uR"({"componentType":"SelectListBoxT","onItemChange":"doIt"})"_s, u"onItemChange"_s, u"null"_s},
        {uR"({"componentType":"SwitchT","mouseCursor":"pointer"})"_s, u"mouseCursor"_s, u"null"_s},
        {uR"({"componentType":"SelectedItemT","textAlign":"middle"})"_s, u"textAlign"_s, u"null"_s},
        {uR"({"componentType":"FormM2T","iconAlignment":"bottomLeft"})"_s, u"iconAlignment"_s,
         u"Alignment.bottomLeft"_s},
        {uR"({"componentType":"FormM2T","iconAlignment":"left"})"_s, u"iconAlignment"_s, u"null"_s},
    };
    for (const auto& c : cases) {
        const ComponentRef node = readNode(c.node);
        // Stops the test at the first document that gives no component, because the next line
        // dereferences the reference. The streamed document tells which case it was, since the
        // loop adds no trace of its own.
        ASSERT_TRUE(node) << c.node.toStdString();
        // Goes through getValue, the way scripts read a key, and not through toJson. The written
        // form can differ from the held value: SelectListBoxT reads null for onItemChange but
        // writes an empty text for it.
        EXPECT_EQ(base::textForm(node->getValue(c.key)), c.readsAs)
            << c.node.toStdString() << " " << c.key.toStdString();
    }
}

// Pins the event keys that each type declares, with their names, type texts and order, since the
// lists are compared as whole sequences. The view tests build script function names from these
// keys, as in __agree_onChanged for the alias agree, so renaming a key here would cut existing
// scripts off from their components.
TEST(InputDocuments, EventKeysOfEachType) {
    // Needed here because the components come straight from ComponentTypeTable::create and not
    // through readNode, which would have registered the families.
    registerComponentFamilies();
    // The expected events are an ordered list, not a set, so moving an entry in a type's
    // declaration fails the comparison even when its names stay the same.
    struct Case {
        QString type;
        KeyValueTypes events;
    };
    // The type text splits the events in two groups. SwitchT declares onChanged as FunType, and
    // its documents in inputRows carry that key with an empty text. The keys declared as function
    // here, such as CheckboxT's onChanged or FormItemT's onTap, do not appear in their types'
    // documents at all. FormM2T is the longest list, with four events: one for the group, one for
    // the remark, one for the title line and one for the arrow.
    const Case cases[] = {
        {u"CheckboxT"_s, {{u"onChanged"_s, u"function"_s}}},
        {u"SwitchT"_s, {{u"onChanged"_s, u"FunType"_s}}},
        {u"SearchBottomButtonT"_s, {{u"onCancelTap"_s, u"function"_s}, {u"onConfirmTap"_s, u"function"_s}}},
        {u"FormItemT"_s, {{u"onTap"_s, u"function"_s}}},
        {u"SelectedItemT"_s, {{u"onTap"_s, u"function"_s}}},
        {u"FormM2T"_s,
         {{u"onTap"_s, u"function"_s},
          {u"remarkOnTap"_s, u"function"_s},
          {u"onTitleLine"_s, u"function"_s},
          {u"onChangeShow"_s, u"function"_s}}},
    };
    // Creates a fresh component per case and asks it for the function keys alone. The list belongs
    // to the type's declaration, so no document, parent or alias is needed to read it.
    for (const auto& c : cases)
        EXPECT_EQ(ComponentTypeTable::create(c.type)->getKeyValueType(ComponentKeyType::function), c.events)
            << c.type.toStdString();
    // With the filter all, FormItemT gives its data keys followed by its event. The written
    // document has sixteen keys after componentType, componentId and componentAlias, from data to
    // leftWidget, and onTap brings the count to 17.
    const KeyValueTypes all = ComponentTypeTable::create(u"FormItemT"_s)->getKeyValueType(ComponentKeyType::all);
    // Fatal on purpose: the lines below index up to 15, which would read past the end of a shorter
    // list.
    ASSERT_EQ(all.size(), 17u);
    // Position 1 holds rightWidget, the second key after the identity keys in the written
    // document, where data comes first at position 0.
    EXPECT_EQ(all[1].first, u"rightWidget"_s);
    // Position 15 holds leftWidget, the sixteenth and last data key, which leaves position 16 for
    // the event. Together with the check of position 1 this ties the declared order to the written
    // one at both ends without spelling out seventeen names.
    EXPECT_EQ(all[15].first, u"leftWidget"_s);
    // The widget filter picks out the keys that hold other components. itemWidget takes a list of
    // them, the three child keys take one each, and the type text tells the two apart.
    const KeyValueTypes slots = ComponentTypeTable::create(u"FormM2T"_s)->getKeyValueType(ComponentKeyType::widget);
    // itemWidget comes first in this list, whereas the written document of FormM2T has it last,
    // after rightChild. The two orders are separate promises, which is why the FormM2T row in
    // inputRows spells out its writtenOrder: neither list can be derived from the other.
    EXPECT_EQ(slots, (KeyValueTypes{{u"itemWidget"_s, u"List<Component>"_s},
                                    {u"leftChild"_s, u"Component"_s},
                                    {u"middleChild"_s, u"Component"_s},
                                    {u"rightChild"_s, u"Component"_s}}));
}

// A typed password stays in memory for the scripts and copies; saved documents never carry it.
TEST(InputDocuments, HiddenTextStaysOutOfTheDocument) {
    // node points at a string literal, which lives as long as the program, so the case owns
    // nothing. hidden says whether the text must be missing from the saved document, not whether
    // scripts may read it.
    struct Case {
        const char16_t* node;
        bool hidden;
    };
    // The switch that hides the text has a different name by type: obscureText in TextFieldT,
    // isInputPwd in TextFieldItemT and AdminLoginTextFieldT. The false cases matter as much as the
    // true ones, since they prove that ordinary fields still save what was typed.
    const Case cases[] = {
        {uR"({"componentType":"TextFieldT","obscureText":true})", true},
        {uR"({"componentType":"TextFieldT","obscureText":false})", false},
        {uR"({"componentType":"TextFieldItemT","isInputPwd":true})", true},
        {uR"({"componentType":"TextFieldItemT","isInputPwd":false})", false},
        {uR"({"componentType":"AdminLoginTextFieldT","isInputPwd":true})", true},
    };
    for (const Case& c : cases) {
        const QString node = QString::fromUtf16(c.node);
        // Adds the document to every failure message until the end of this pass, which covers the
        // checks below that stream no document themselves.
        SCOPED_TRACE(node.toStdString());
        const ComponentRef field = readNode(node);
        ASSERT_TRUE(field);
        // Puts the text in after parsing, as typing or a script would. The documents in the cases
        // have no data key, so whatever turns up in the saved form comes from this value.
        field->setValue(u"data"_s, Value(u"s3cret"_s));
        // Reading must give the real text in both the hidden and the open cases, because a login
        // script has to take the password from the field.
        EXPECT_EQ(field->getValue(u"data"_s).toString(), u"s3cret"_s) << "scripts read it";
        // Searches the whole encoded document and not the data key alone, so the text would also
        // be caught if it were written under another key. For an open field the same search has to
        // succeed.
        EXPECT_EQ(base::jsonEncodeUtf8(field->toJson()).contains("s3cret"), !c.hidden);
        // The key itself stays in the document with an empty text. TextFieldItemT refuses null for
        // data, so an empty text is the form that still reads back.
        if (c.hidden) EXPECT_EQ(field->toJson().get(u"data"_s), Value(u""_s));
        // A clone call needs a CloneMap to work with. It is declared inside the loop, so every
        // case starts with an empty one.
        CloneMap map;
        // The copy must carry the typed text even where the document leaves it out. A clone made
        // by writing the document and parsing it again would come out empty for the hidden cases,
        // so cloning has to copy the held value directly.
        EXPECT_EQ(field->clone(nullptr, {}, -1, map)->getValue(u"data"_s).toString(), u"s3cret"_s);
    }
}
