/*
 * Draws the log as widgets, either as a bare list or as a closable overlay around that list. Both
 * entry points first fix the list they show, and the row builder shares ownership of it, so
 * indexes stay valid while new entries arrive or the log is cleared. Each row pairs an age label
 * with the value: maps and lists become a foldable tree, anything else a coloured line of text.
 */
#include "norm/CopiedOnLongPress.h"
#include "norm/MapListTreeList.h"
#include "norm/NormUi.h"
#include "norm/TqNorm.h"

#include "base/TextForm.h"
#include "kit/material/Buttons.h"
#include "kit/popup/ToastService.h"
#include "kit/scroll/ScrollView.h"
#include "kit/widgets/Basic.h"
#include "kit/widgets/GestureDetector.h"
#include "kit/widgets/Icon.h"
#include "kit/widgets/MediaQuery.h"
#include "kit/widgets/Text.h"

#include <QtCore/QDateTime>

#include <limits>

using namespace Qt::Literals::StringLiterals;
using namespace kit;

namespace {

constexpr char32_t kCloseIcon = 0xe5cd;

// A blank inside each side of the time and the count keeps their fills off the glyphs, and one after them keeps
// the entry's text off the label.
QString padded(const QString& text) {
    return u' ' + text + u' ';
}

// The entry's time is in microseconds, so it is divided by 1000 for Qt. The age is worked out when
// the row is built and stays as it is until the row is built again.
TextSpan timeLabel(const Log& entry) {
    TextSpan label{.text = padded(TqNorm::timeHandleDate(QDateTime::fromMSecsSinceEpoch(entry.time / 1000))),
                   .style = TextStyle{.color = Colors::white, .backgroundColor = Colors::black}};
    // The red count appears only for folded repeats: an entry seen once has no count, one seen
    // three times shows 3.
    if (entry.num > 1)
        label.children.push_back(TextSpan{.text = padded(QString::number(entry.num)),
                                          .style = TextStyle{.color = Colors::white, .backgroundColor = Colors::red}});
    return label;
}

constexpr double kLabelGap = 6;

WidgetRef entryRow(const Log& entry) {
    // A tree is a widget and cannot be a span inside the label's text, so these entries need a Row
    // with the label beside the tree. A new tree object, with its nodes closed by default, is made
    // on each call.
    if (entry.log.isMap() || entry.log.isList())
        return make<Row>(
            {.crossAxisAlignment = CrossAxisAlignment::start,
             .children = {
                 make<RichText>({.text = timeLabel(entry)}), make<SizedBox>({.width = kLabelGap}),
                 make<Expanded>({.child = std::make_shared<MapListTreeList>(entry.log, false, QString())->build()})}});
    const QString text = base::textForm(entry.log);
    TextSpan line = timeLabel(entry);
    line.children.push_back(TextSpan{
        .text = u' ' + text, .style = TextStyle{.color = Color(entry.color), .backgroundColor = Colors::white}});
    // The callback owns a copy of the text, because it can run long after this function has
    // returned. It copies the value alone, without the age and count.
    return copiedOnLongPress([text] { return text; },
                             make<SizedBox>({.width = std::numeric_limits<double>::infinity(),
                                             .child = make<RichText>({.text = std::move(line)})}));
}

// The given entries, or the log as it is now: a view never follows later changes.
TqNorm::LogList snapshot(const std::optional<TqNorm::LogList>& entries) {
    // A missing optional and a null pointer both fall back to the current log, while a given list
    // with no entries is kept and shown empty.
    return entries && *entries ? *entries : TqNorm::printLogList();
}

WidgetRef blackLine() {
    return make<SizedBox>({.height = 1, .child = make<ColoredBox>({.color = Colors::black})});
}

} // namespace

// Hands out the same controller on every call, so code outside the list can drive its scrolling.
std::shared_ptr<ScrollController> TqNorm::printWindowsScrCtr() {
    static const auto controller = std::make_shared<ScrollController>();
    return controller;
}

WidgetRef TqNorm::getPrintLogWidgetFromLogData(std::optional<LogList> entries) {
    const LogList list = snapshot(entries);
    return make<Align>(
        {.alignment = Alignment::topLeft(),
         .child = make<ListView>(
             {.scroll = {.reverse = true, .controller = printWindowsScrCtr(), .shrinkWrap = true},
              .itemCount = int(list->size()),
              .itemBuilder = [list](BuildContext&, int index) { return entryRow((*list)[std::size_t(index)]); }})});
}

void TqNorm::showPrintLog(std::optional<LogList> entries) {
    // Taken once here, outside the builder, so that rebuilding the overlay's content shows the
    // same entries. Passing it on below is then a plain hand-over, since it is never null.
    const LogList list = snapshot(entries);
    ToastService::instance().showAnimated(
        {.contentBuilder =
             [list](const CloseFunc& close) {
                 return make<SafeArea>(
                     {.child = make<ColoredBox>(
                          {.color = Colors::white,
                           .child = make<Column>(
                               {.crossAxisAlignment = CrossAxisAlignment::stretch,
                                .children = {
                                    make<Row>(
                                        {.children = {make<IconButton>({.onPressed = close,
                                                                        .icon = make<Icon>(
                                                                            {.icon = IconData::material(kCloseIcon)})}),
                                                      make<Text>(
                                                          {.data = u"printLog"_s,
                                                           .style = TextStyle{.fontWeight = FontWeight::bold()}})}}),
                                    blackLine(), make<Expanded>({.child = getPrintLogWidgetFromLogData(list)}),
                                    blackLine()}})})});
             },
         .passThrough = false,
         .closeOnBack = true});
}
