/*
 * Loads note documents from JSON, shows them in an offscreen host and checks pixels, rectangles,
 * selection, block order and the JSON written back. The fixture wraps a note in a one-page
 * application and mounts its widgets in an overlay; tests then send taps, moves and keys through
 * the host and pump it until it settles. Rectangles are looked up through the blocks' keys, so a
 * note has to be shown before they mean anything. The dragged block, the last pointer time and the
 * list of expanded notes are static and outlive a test; the fixture resets the first two.
 */
#include "NoteTestSupport.h"
#include "support/Fixtures.h"

#include "component/middleWidget/NoteM/DragTools.h"
#include "component/middleWidget/NoteM/NoteBlockFrame.h"
#include "component/middleWidget/NoteM/NoteImageM.h"
#include "component/middleWidget/NoteM/NoteM.h"
#include "component/widget/NoteT/NoteCheckBoxT.h"
#include "component/widget/NoteT/NoteComponents.h"
#include "component/widget/NoteT/NoteImageT.h"
#include "component/widget/NoteT/NoteT.h"
#include "component/widget/NoteT/RichFieldT.h"
#include "engine/AppT.h"
#include "engine/PageT.h"
#include "kit/host/OffscreenHost.h"
#include "kit/material/Theme.h"
#include "kit/navigation/Overlay.h"
#include "kit/popup/ToastService.h"
#include "kit/widgets/DragAndDrop.h"
#include "kit/widgets/Layout.h"
#include "kit/widgets/Text.h"
#include "platform/Services.h"

#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtGui/QImage>

using namespace Qt::Literals::StringLiterals;
using base::Value;
using note_test::encoded;

namespace {

constexpr double kWidth = 480;

// format alone decides the bytes, whatever name the file gets later; the picker cases use this to
// put PNG data into a .gif.
QByteArray encodedImage(const QImage& image, const char* format) {
    QByteArray out;
    QBuffer buffer(&out);
    // QImage::save() needs the device to be open for writing.
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return out;
}

// 40 by 20, blue on the left half and red on the right, so two pixels are enough to notice a
// mirrored picture: (5, 5) is blue and (35, 5) is red.
QImage sampleImage() {
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(QColor(200, 40, 40));
    for (int x = 0; x < 20; ++x)
        for (int y = 0; y < 20; ++y)
            image.setPixel(x, y, qRgb(40, 40, 200));
    return image;
}

// JSON of a RichFieldT with one span. text goes in unescaped, so a quote or backslash in it would
// break the document.
QString rich(int id, const char* text) {
    return QStringLiteral(R"({"componentType":"RichFieldT","componentId":%1,"data":[{"type":"text","data":"%2"}]})")
        .arg(id)
        .arg(QString::fromUtf8(text));
}

struct NoteView : ::testing::Test {
    // The components are registered before a test loads a document that names them. The pointer
    // time is static: a value left by an earlier test could put this test's first press inside the
    // 200 ms in which a press is not recorded.
    void SetUp() override {
        registerNoteComponents();
        NoteFrameStatics::lastPointerDownTime = 0;
    }
    // Tests that set dragBlock by hand rely on this to clear it.
    void TearDown() override { NoteDragState::dragBlock.reset(); }

    // An application holding the note on its one page.
    std::shared_ptr<NoteTBlock> load(const QString& note) {
        const QString doc = uR"({"componentType":"AppT","componentId":1,"pageList":[{"componentType":"PageT",)"
                            uR"("componentId":2,"routerPath":"/","child":)"_s +
                            note + u"}]}"_s;
        // app owns the tree, in which a block refers to its parent weakly, and the next load
        // replaces it. If parsing fails, the failure is recorded and the caller gets null.
        app =
            std::dynamic_pointer_cast<AppT>(Component::parseJson(nullptr, base::jsonDecode(doc.toUtf8()), nullptr, {}));
        EXPECT_TRUE(app);
        return app ? std::dynamic_pointer_cast<NoteTBlock>(app->pages().front()->child) : nullptr;
    }
    std::shared_ptr<NoteTBlock> loadFixture() {
        QFile f(testsupport::fixturesDir() + u"/apps/note_sample.json"_s);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        app =
            std::dynamic_pointer_cast<AppT>(Component::parseJson(nullptr, base::jsonDecode(f.readAll()), nullptr, {}));
        EXPECT_TRUE(app);
        // The lookup by alias gives a bare pointer; shared_from_this() turns it into a share of
        // the ownership the tree already has.
        Component* note = app ? app->componentByAlias(u"weeklyNote"_s) : nullptr;
        return note ? std::dynamic_pointer_cast<NoteTBlock>(note->shared_from_this()) : nullptr;
    }
    // Lays the notes out in a column kWidth wide at the top left, with extra as one more layer of
    // the stack. The Positioned sets no height, so the notes take the height they want and tests
    // can compare it.
    kit::WidgetRef root(kit::WidgetList views, kit::WidgetRef extra = {}) {
        kit::WidgetList layers;
        layers.push_back(kit::make<kit::Positioned>(
            {.left = 0,
             .top = 0,
             .width = kWidth,
             .child = kit::make<kit::Column>({.mainAxisSize = kit::MainAxisSize::min, .children = std::move(views)})}));
        if (extra) layers.push_back(extra);
        // layers is captured by value because the builder runs after root() has returned.
        auto entry = kit::OverlayEntry::create({.builder = [layers](kit::BuildContext&) {
            return kit::make<kit::ColoredBox>(
                {.color = kit::Colors::white,
                 .child = kit::make<kit::Stack>({.fit = kit::StackFit::expand, .children = layers})});
        }});
        // The key is new on each call, so the overlay of one show() is not taken for that of the
        // next.
        return kit::make<kit::Theme>(
            {.data = kit::ThemeData::light(),
             .child = kit::make<kit::Overlay>({.key = kit::uniqueKey(), .initialEntries = {entry}})});
    }
    void show(kit::WidgetList views, kit::WidgetRef extra = {}) {
        host.setRoot(root(std::move(views), std::move(extra)));
        host.pumpAndSettle();
    }
    static Component* block(NoteTBlock& note, std::size_t i) { return note.children->at(i).get(); }
    // blockKey spans the block with its margins and its visible sub-blocks, rowKey just the
    // block's own row.
    kit::Rect rectOf(Component* c) { return host.globalRect(asNoteBlock(c)->blockKey); }
    kit::Rect rowOf(Component* c) { return host.globalRect(asNoteBlock(c)->rowKey); }
    kit::RenderBox* rowBox(Component* c) { return host.findRenderBox(asNoteBlock(c)->rowKey); }
    static QList<std::int64_t> ids(const NoteTBlock& note) {
        QList<std::int64_t> out;
        // A child without an id is listed as -1, so the positions still line up.
        for (const auto& c : *note.children)
            out << c->componentId.value_or(-1);
        return out;
    }

    kit::OffscreenHost host{{kWidth, 900}};
    std::shared_ptr<AppT> app;
    note_test::ToastRecorder toasts;
};

// Share of pixels, from 0 to 1, in which red, green or blue is off by more than tolerance. Images
// of different sizes count as wholly different, which also keeps b.pixel() within its bounds.
double differingShare(const QImage& a, const QImage& b, int tolerance) {
    if (a.size() != b.size()) return 1;
    qint64 differing = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            if (std::abs(qRed(p) - qRed(q)) > tolerance || std::abs(qGreen(p) - qGreen(q)) > tolerance ||
                std::abs(qBlue(p) - qBlue(q)) > tolerance)
                ++differing;
        }
    return double(differing) / double(a.width() * a.height());
}

TEST_F(NoteView, ScreenshotOfTheSampleNote) {
    auto note = loadFixture();
    ASSERT_TRUE(note);
    // Marks the note as expanded before it is built; a long note would otherwise be cut off at
    // 200.
    NoteM::noteShowFullList.append(*note->uuid);
    show({note->builder()});
    EXPECT_TRUE(host.errors().empty());
    const QImage shot = host.image().convertToFormat(QImage::Format_RGB32);
    shot.save(QDir::temp().filePath(u"note_page_actual.png"_s));
    const QString reference = testsupport::testsDir() + u"/component/note_page.png"_s;
    // The shot becomes the reference and the test is skipped, since comparing the picture with
    // itself would prove nothing.
    if (qEnvironmentVariableIntValue("KIT_UPDATE_REFERENCE") == 1) {
        ASSERT_TRUE(shot.save(reference));
        GTEST_SKIP() << "reference written to " << reference.toStdString();
    }
    const QImage expected = QImage(reference).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(expected.isNull()) << "no reference image; run once with KIT_UPDATE_REFERENCE=1";
    // The image has 480 by 900, or 432,000 pixels, so fewer than 2,160 may be off by more than 24
    // in a channel. That leaves room for slight differences in how text edges are drawn.
    EXPECT_LT(differingShare(shot, expected, 24), 0.005)
        << "this run's image is note_page_actual.png in the temp folder";
}

// Every span with a line through it is struck, alone in its block or beside other spans (also with an underline):
// each block differs from the same block without the line-through, and the two differ by a line across it only.
TEST_F(NoteView, ALineThroughIsDrawnWhateverTheSpansBesideIt) {
    QFile f(testsupport::fixturesDir() + u"/apps/note-struck-spans.json"_s);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString struck = QString::fromUtf8(f.readAll());
    QString plain = struck;
    // Matches the exact spelling in the fixture, with comma and space. If the fixture were
    // formatted differently, nothing would be replaced, and the next check stops the test before
    // two equal pictures are compared.
    plain.replace(u"\"throughLine\": true, "_s, QString());
    ASSERT_NE(plain, struck);
    // Shows one form of the document, returns its picture and hands out the blocks' row rectangles
    // through rows.
    const auto shot = [this](const QString& doc, QList<kit::Rect>& rows) {
        app =
            std::dynamic_pointer_cast<AppT>(Component::parseJson(nullptr, base::jsonDecode(doc.toUtf8()), nullptr, {}));
        EXPECT_TRUE(app);
        auto note = std::dynamic_pointer_cast<NoteTBlock>(app->componentByAlias(u"note"_s)->shared_from_this());
        show({note->builder()});
        rows.clear();
        for (std::size_t i = 0; i < note->children->size(); ++i)
            rows << rowOf(block(*note, i));
        return host.image().convertToFormat(QImage::Format_RGB32);
    };
    QList<kit::Rect> rows, plainRows;
    const QImage withLines = shot(struck, rows);
    const QImage withoutLines = shot(plain, plainRows);
    // The line must not move the layout: with rows in other places, the comparison below would
    // count shifted text as well.
    ASSERT_EQ(rows, plainRows);
    ASSERT_EQ(rows.size(), 3);
    for (const kit::Rect& row : rows) {
        SCOPED_TRACE(testing::Message() << "block at " << row.top);
        // The rows of pixels that differ and how many pixels differ in the widest of them.
        int rowsDiffering = 0, widest = 0;
        for (int y = int(row.top); y < int(row.bottom); ++y) {
            int differing = 0;
            for (int x = int(row.left); x < int(row.right); ++x)
                differing += withLines.pixel(x, y) != withoutLines.pixel(x, y);
            rowsDiffering += differing > 0;
            widest = std::max(widest, differing);
        }
        EXPECT_GT(widest, 20) << "a line through a span";
        EXPECT_LE(rowsDiffering, 4) << "nothing but that line";
    }
}

TEST_F(NoteView, ALongNoteIsCappedUntilTheUserAsksForAllOfIt) {
    // Twelve blocks are well over the cap: expanded, the note is higher than 300.
    QString blocks;
    for (int i = 0; i < 12; ++i)
        blocks += (i ? u","_s : QString()) + rich(10 + i, "一行文字");
    // The list of expanded notes is static and the fixture does not clear it, so a test that needs
    // the cap needs a uuid that no earlier test has expanded.
    const QString doc =
        uR"({"componentType":"NoteT","componentId":3,"uuid":"long-1","children":[)"_s + blocks + u"]}"_s;
    auto first = load(doc);
    // The next load replaces app; this copy keeps the first application alive.
    auto firstApp = app;
    auto second = load(doc);
    auto shortNote =
        load(uR"({"componentType":"NoteT","componentId":3,"uuid":"short-1","children":[)"_s + rich(10, "短") + u"]}"_s);
    show({first->builder(), second->builder(), shortNote->builder()});

    const kit::Rect capped = rectOf(first.get());
    EXPECT_DOUBLE_EQ(capped.height(), 200 + 8) << "200 of note inside the block's margins";
    EXPECT_FALSE(host.findElementsOfType<kit::Text>().empty());
    // Counts the expand bars by their label in the tree as it is at the moment of the call, so it
    // can be asked before and after the tap.
    auto barTexts = [&] {
        int n = 0;
        for (auto* e : host.findElementsOfType<kit::Text>())
            if (static_cast<const kit::Text&>(e->widget()).props.data == u"展开全文"_s) ++n;
        return n;
    };
    EXPECT_EQ(barTexts(), 2) << "the short note shows no bar";
    EXPECT_EQ(first->editMode, false);
    ASSERT_TRUE(first->scrollState);

    // 23 above the block's bottom edge, which falls on the first note's bar.
    host.tap({kWidth / 2, capped.bottom - 4 - 10 - 9});
    host.pumpAndSettle();
    EXPECT_GT(rectOf(first.get()).height(), 300);
    EXPECT_GT(rectOf(second.get()).height(), 300) << "notes with the same uuid expand together";
    EXPECT_EQ(barTexts(), 0);
    EXPECT_TRUE(NoteM::noteShowFullList.contains(u"long-1"_s));
}

TEST_F(NoteView, APressSelectsTheInnermostBlockAndAMovedPressNothing) {
    const QString image = QString::fromLatin1(encodedImage(sampleImage(), "PNG").toBase64());
    // The picture is in a list inside the note, so one press falls on three nested blocks, of
    // which one may be selected.
    auto note = load(uR"({"componentType":"NoteT","componentId":3,"uuid":"p","children":[{"componentType":"ListT",)"
                     uR"("componentId":4,"children":[{"componentType":"NoteImageT","componentId":5,"image":")"_s +
                     image + uR"("}]},)"_s + rich(6, "文字") + u"]}"_s);
    show({note->builder()});
    Component* list = block(*note, 0);
    Component* img = list->slotList(note_keys::children)->front().get();
    const kit::Offset at = rectOf(img).center();

    host.tap(at);
    // The selection is made by work waiting on the clock, not during the tap itself.
    host.clock().runPending();
    ASSERT_EQ(app->selectComponent.size(), 1u);
    EXPECT_EQ(app->selectComponent.front().lock().get(), img);

    struct Case {
        double moved;
        bool selects;
    };
    // The limit for a moved press lies between 3, which still selects, and 3.5, which does not.
    for (const Case c : {Case{3, true}, Case{3.5, false}}) {
        app->selectComponent.clear();
        // A second on the clock takes this press out of the 200 ms window of the one before, so
        // the distance moved is what decides.
        host.clock().advance(std::chrono::seconds(1));
        host.pointerDown(at);
        host.pointerMove(at + kit::Offset{c.moved, 0});
        host.pointerUp();
        host.pump();
        host.clock().runPending();
        EXPECT_EQ(app->selectComponent.size(), c.selects ? 1u : 0u) << c.moved;
    }

    // A second press within 200 ms is not recorded; its release compares against the older one.
    app->selectComponent.clear();
    host.clock().advance(std::chrono::seconds(1));
    // With no older press stored on the picture, the release after the unrecorded press has
    // nothing to compare with. The picture is then not selected, and the text block tapped just
    // before is the one selection.
    asNoteBlock(img)->lastPointerDown.reset();
    host.tap(rectOf(block(*note, 1)).center());
    host.pointerDown(at);
    host.pointerUp();
    host.pump();
    host.clock().runPending();
    EXPECT_EQ(app->selectComponent.size(), 1u);
    EXPECT_NE(app->selectComponent.front().lock().get(), img);
}

TEST_F(NoteView, TheExpandToggleHidesAndShowsSubBlocks) {
    auto note = load(uR"({"componentType":"NoteT","componentId":3,"uuid":"t","children":[)"_s + rich(4, "父") + u","_s +
                     rich(5, "无子块") + u"]}"_s);
    auto* parent = block(*note, 0);
    auto sub = std::make_shared<RichFieldTBlock>();
    sub->fromJson(note_test::json(R"({"componentId":9,"data":[{"type":"text","data":"子块"}]})"));
    // Sub-blocks live in the outlineBlock slot, not among the note's children. The block is added
    // before the first show(), so it is part of the first layout.
    addComponent(app.get(), parent, note_keys::outlineBlock, sub, -1);
    show({note->builder()});
    const double open = rectOf(parent).height();
    EXPECT_FALSE(rectOf(sub.get()).isEmpty());
    const kit::Rect row = rowOf(parent);
    EXPECT_GT(row.width(), 0);

    // The toggle is at the right end of the row, 10 in from its edge.
    host.tap({row.right - 10, row.center().dy});
    host.pumpAndSettle();
    EXPECT_FALSE(asNoteBlock(parent)->isExpand);
    EXPECT_LT(rectOf(parent).height(), open);
    // A collapsed sub-block has no rectangle left; it is not merely covered.
    EXPECT_TRUE(rectOf(sub.get()).isEmpty());
    host.tap({row.right - 10, row.center().dy});
    host.pumpAndSettle();
    EXPECT_TRUE(asNoteBlock(parent)->isExpand);
    EXPECT_DOUBLE_EQ(rectOf(parent).height(), open);
}

// One drag. dragged and target are indexes among the note's children, and atShare is where on the
// target's row the pointer lets go, as a share of its height: 0.25 is in the upper half, 0.75 in
// the lower. order lists the ids expected afterwards.
struct DropCase {
    const char* name;
    int dragged;
    int target;
    double atShare;
    QList<std::int64_t> order;
};

TEST_F(NoteView, ADroppedBlockMovesAboveOrBelowItsTarget) {
    // The blocks start as 4, 5, 6. Dropping index 0 below index 1 takes 4 out and puts it after 5,
    // giving 5, 4, 6. Dropping it above 5 puts it back where it was.
    const DropCase cases[] = {
        {"above the next sibling changes nothing", 0, 1, 0.25, {4, 5, 6}},
        {"below the next sibling swaps the two", 0, 1, 0.75, {5, 4, 6}},
        {"above the first moves the last to the top", 2, 0, 0.25, {6, 4, 5}},
        {"onto the dragged block itself is refused", 1, 1, 0.75, {4, 5, 6}},
    };
    for (const auto& c : cases) {
        auto note = load(uR"({"componentType":"NoteT","componentId":3,"uuid":"d","children":[)"_s + rich(4, "甲") +
                         u","_s + rich(5, "乙") + u","_s + rich(6, "丙") + u"]}"_s);
        std::weak_ptr<Component> dragged = note->children->at(std::size_t(c.dragged));
        // A red square below the note is the drag source. It carries the block as a weak pointer,
        // stores it as dragBlock when the drag starts and removes the insertion line when it ends.
        auto source = kit::make<kit::Positioned>(
            {.left = 0,
             .top = 800,
             .width = 60,
             .height = 60,
             .child = kit::make<kit::Draggable>(
                 {.child = kit::make<kit::ColoredBox>({.color = kit::Colors::red}),
                  .feedback = kit::make<kit::SizedBox>({.width = 10, .height = 10}),
                  .data = dragged,
                  .dragAnchor = kit::DragAnchor::pointer,
                  .onDragStarted = [dragged] { NoteDragState::dragBlock = dragged; },
                  .onDragEnd = [](const kit::DraggableDetails&) { DragTools::removeInserLine(); }})});
        show({note->builder()}, source);
        // Read after show(), because the row has no place until it is laid out.
        const kit::Rect row = rowOf(block(*note, std::size_t(c.target)));
        const kit::Offset from{30, 830};
        const kit::Offset to{row.center().dx, row.top + row.height() * c.atShare};
        host.pointerDown(from);
        host.pump(std::chrono::milliseconds(16));
        // Moves an eighth of the way at a time with a frame after each, so the drag gets going and
        // is tracked like a real one; the last of the eight moves ends on the target.
        for (int i = 1; i <= 8; ++i) {
            host.pointerMove(from + (to - from) * (i / 8.0));
            host.pump(std::chrono::milliseconds(16));
        }
        // One more small move while the pointer is already over the target, so the target sees a
        // move there before the release.
        host.pointerMove(to + kit::Offset{1, 0});
        host.pump(std::chrono::milliseconds(16));
        host.pointerUp();
        host.pumpAndSettle();
        EXPECT_EQ(ids(*note), c.order) << c.name;
        // The stored position of the line must be gone after the drag, also when the drop was
        // refused.
        EXPECT_FALSE(DragTools::showOffset.has_value()) << c.name;
    }
}

TEST_F(NoteView, ADropBelowAnExpandedBlockWithSubBlocksIsRefused) {
    for (const bool expanded : {true, false}) {
        auto note = load(uR"({"componentType":"NoteT","componentId":3,"uuid":"e","children":[)"_s + rich(4, "甲") +
                         uR"(,{"componentType":"ListT","componentId":5,"children":[)"_s + rich(7, "乙") +
                         uR"(],"outlineBlock":[)"_s + rich(8, "子") + u"]},"_s + rich(6, "丙") + u"]}"_s);
        // Block 5 has a sub-block, 8. While expanded, the place under its row lies between the row
        // and that sub-block, and a drop there is refused; collapsed, the same drop is a plain
        // move.
        asNoteBlock(block(*note, 1))->isExpand = expanded;
        // Set directly in place of a drag. showDragInserLine() then chooses the target and
        // noteBlockDrop() moves the block.
        NoteDragState::dragBlock = note->children->at(0);
        show({note->builder()});
        kit::RenderBox* box = rowBox(block(*note, 1));
        ASSERT_TRUE(box);
        // One above the row's lower edge, so in its lower half, which stands for a drop below the
        // block.
        DragTools::showDragInserLine(block(*note, 1), box, {5, box->size().height - 1});
        // A refused place leaves dropTarget empty, so noteBlockDrop() returns false and the order
        // stays 4, 5, 6. Otherwise 4 lands after 5.
        EXPECT_EQ(NoteDragState::dropTarget.expired(), expanded) << expanded;
        EXPECT_EQ(noteBlockDrop(), !expanded);
        EXPECT_EQ(ids(*note), expanded ? (QList<std::int64_t>{4, 5, 6}) : (QList<std::int64_t>{5, 4, 6}));
        DragTools::removeInserLine();
    }
}

// Holds the captured log lines. qInstallMessageHandler() takes a plain function pointer, so the
// handler cannot capture a local list and has to reach a static one.
QStringList& loggedMessages() {
    static QStringList lines;
    return lines;
}

// The insertion line stands in the toast layer's group of its own, at the row's edge, as wide as the row, and goes
// with removeInserLine; the log names the block and the text it holds.
TEST_F(NoteView, TheInsertionLineIsAnAttachedViewAtTheRowsEdge) {
    auto note = load(uR"({"componentType":"NoteT","componentId":3,"uuid":"f","children":[)"_s + rich(4, "甲") + u","_s +
                     rich(5, "乙") + u"]}"_s);
    NoteDragState::dragBlock = note->children->at(0);
    show({note->builder()});
    kit::RenderBox* box = rowBox(block(*note, 1));
    ASSERT_TRUE(box);
    const kit::Rect row = rowOf(block(*note, 1));
    loggedMessages().clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& text) { loggedMessages() << text; });
    DragTools::showDragInserLine(block(*note, 1), box, {5, box->size().height - 1});
    // The earlier handler is put back right after the one call whose messages matter, ahead of the
    // checks.
    qInstallMessageHandler(previous);
    host.pump();
    EXPECT_EQ(kit::ToastService::instance().groupCount(u"dragToolsDragInserLine"_s), 1);
    EXPECT_TRUE(loggedMessages().contains(u"拖到["_s + block(*note, 1)->componentName + u" 乙]的下部"_s))
        << loggedMessages().join(u'\n').toStdString();
    // The red bar, 5 high, with its top-left corner at the row's bottom-left corner.
    EXPECT_EQ(host.pixel(row.left + row.width() / 2, row.bottom + 2), QColor(0xFF, 0x52, 0x52));
    // The bar reaches from row.bottom to row.bottom + 5, so 2 below the row is inside it and 7
    // below is outside.
    EXPECT_NE(host.pixel(row.left + row.width() / 2, row.bottom + 7), QColor(0xFF, 0x52, 0x52));
    DragTools::removeInserLine();
    host.pumpAndSettle();
    EXPECT_EQ(kit::ToastService::instance().groupCount(u"dragToolsDragInserLine"_s), 0);
    EXPECT_NE(host.pixel(row.left + row.width() / 2, row.bottom + 2), QColor(0xFF, 0x52, 0x52));
    // Nor is it kept when another page comes.
    DragTools::showDragInserLine(block(*note, 1), box, {5, 1});
    host.pump();
    EXPECT_EQ(kit::ToastService::instance().groupCount(u"dragToolsDragInserLine"_s), 1);
    // The change of route alone has to clear the group; removeInserLine() is called after the
    // check, when the view is already gone.
    kit::ToastService::instance().routeChanged();
    host.pumpAndSettle();
    EXPECT_EQ(kit::ToastService::instance().groupCount(u"dragToolsDragInserLine"_s), 0);
    DragTools::removeInserLine();
}

TEST_F(NoteView, TickingAToDoStoresItAndRebuildsItsContent) {
    auto note = load(uR"({"componentType":"NoteT","componentId":3,"uuid":"c","children":[{"componentType":)"
                     uR"("NoteCheckBoxT","componentId":4,"children":[)"_s +
                     rich(5, "待办") + u"]}]}"_s);
    auto* todo = dynamic_cast<NoteCheckBoxTBlock*>(block(*note, 0));
    show({note->builder()});
    // check starts unset, not false. The first tap makes it true and the second false; it does not
    // go back to unset.
    EXPECT_FALSE(todo->check.has_value());
    const kit::Rect r = rectOf(todo);
    // The box is at the left end of the block; 12 in from the edge hits it and not the text.
    host.tap({r.left + 12, r.center().dy});
    host.pumpAndSettle();
    EXPECT_EQ(todo->check, true);
    host.tap({r.left + 12, r.center().dy});
    host.pumpAndSettle();
    EXPECT_EQ(todo->check, false);
}

TEST_F(NoteView, ImageBlocksKeepPickedPicturesAsBase64) {
    const QString dir = QDir::temp().filePath(u"note-image-pick"_s);
    QDir().mkpath(dir);
    // Returns the path of the written file. f is flushed and closed when it leaves the lambda, so
    // the bytes are on disk before the picker hands out the path.
    auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile f(dir + u"/"_s + name);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    };
    const QImage picture = sampleImage();
    // taken tells whether the block keeps the picture; tip is the toast expected when it does not.
    struct Case {
        QString name;
        QByteArray bytes;
        bool taken;
        const char* format;
        QString tip;
    };
    // The extension is held against the content: PNG data named .gif is refused, as is plain text
    // named .png, while the upper-case .JPG is accepted.
    const Case cases[] = {
        {u"a.png"_s, encodedImage(picture, "PNG"), true, "PNG", {}},
        {u"B.JPG"_s, encodedImage(picture, "JPEG"), true, "JPEG", {}},
        {u"c.gif"_s, encodedImage(picture, "PNG"), false, nullptr, u"无效的gif图片数据"_s},
        {u"d.png"_s, QByteArray("not a picture"), false, nullptr, u"无效的png图片数据"_s},
        {u"e.bmp"_s, encodedImage(picture, "BMP"), true, "BMP", {}},
    };
    auto picker = std::make_shared<platform::ScriptedFilePicker>();
    // services is a copy with just the picker exchanged. previous is installed again after the
    // last pick, so the scripted picker does not stay behind.
    auto previous = platform::services();
    auto services = previous;
    services.filePicker = picker;
    platform::installServices(services);

    for (const auto& c : cases) {
        auto note = load(uR"({"componentType":"NoteT","componentId":3,"uuid":"i","children":[)"
                         uR"({"componentType":"NoteImageT","componentId":4}]})"_s);
        auto image = std::dynamic_pointer_cast<NoteImageTBlock>(note->children->front());
        show({note->builder()});
        toasts.toasts.clear();
        // The answer has to be queued before the tap that opens the picker.
        picker->answers.push_back({write(c.name, c.bytes)});
        int buttons = 0;
        for (auto* e : host.findElementsOfType<kit::Text>())
            if (static_cast<const kit::Text&>(e->widget()).props.data == u"设置图片"_s) ++buttons;
        // A block without a picture shows one button with this label.
        ASSERT_EQ(buttons, 1) << c.name.toStdString();
        host.tap(rectOf(image.get()).center());
        host.pumpAndSettle();
        EXPECT_EQ(image->image.has_value(), c.taken) << c.name.toStdString();
        if (!c.tip.isEmpty()) {
            ASSERT_EQ(toasts.toasts.size(), 1u);
            EXPECT_EQ(toasts.toasts.front().text, c.tip);
            // Nothing was stored, so there is no picture to write out and load again.
            continue;
        }
        if (c.name.endsWith(u".bmp"_s)) {
            EXPECT_EQ(*image->imageBytes, c.bytes) << "other kinds are stored as read";
        }
        // The stored note carries the picture, and a note read from it shows the same pixels.
        auto copy = load(encoded(note->toJson()));
        auto shown = std::dynamic_pointer_cast<NoteImageTBlock>(copy->children->front());
        show({copy->builder()});
        ASSERT_TRUE(shown->imageBytes);
        const QImage back = QImage::fromData(*shown->imageBytes);
        EXPECT_EQ(back.size(), picture.size());
        // One pixel from each side of the colour change. The tolerance of 24 is there for JPEG,
        // which does not keep colours exactly.
        EXPECT_NEAR(qBlue(back.pixel(5, 5)), 200, 24);
        EXPECT_NEAR(qRed(back.pixel(35, 5)), 200, 24);
        const kit::Rect r = rectOf(shown.get());
        EXPECT_NEAR(host.globalRect(asNoteBlock(shown.get())->rowKey).width(), kWidth - 20, 1)
            << "inside the note's padding";
        // The row is about 460 wide, so the picture, half of that and centred, runs from about 125
        // to 355. x = 144 lies in its blue half, which ends at 240.
        const QColor left = host.pixel(kWidth * 0.3, r.center().dy);
        EXPECT_GT(left.blue(), 150) << "half the width, centred: the blue half starts at a quarter";
    }
    // A GIF is written again as a GIF.
    {
        auto note = load(uR"({"componentType":"NoteT","componentId":3,"uuid":"g","children":[)"
                         uR"({"componentType":"NoteImageT","componentId":4}]})"_s);
        auto image = std::dynamic_pointer_cast<NoteImageTBlock>(note->children->front());
        QByteArray gif;
        {
            // Qt reads GIF but does not write it, so the picture comes from a fixture and not from
            // encodedImage().
            QFile f(testsupport::fixturesDir() + u"/notes/dot.gif"_s);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            gif = f.readAll();
        }
        show({note->builder()});
        picker->answers.push_back({write(u"x.gif"_s, gif)});
        host.tap(rectOf(image.get()).center());
        host.pumpAndSettle();
        ASSERT_TRUE(image->imageBytes);
        // GIF87a and GIF89a both begin with GIF8. The next check also decodes the stored bytes
        // with the format fixed to GIF.
        EXPECT_TRUE(image->imageBytes->startsWith("GIF8"));
        EXPECT_FALSE(QImage::fromData(*image->imageBytes, "GIF").isNull());
    }
    platform::installServices(previous);

    // Text that is no Base64 shows the pick button rather than failing.
    auto broken = load(uR"({"componentType":"NoteT","componentId":3,"uuid":"b","children":[)"
                       uR"({"componentType":"NoteImageT","componentId":4,"image":"@@not base64@@"}]})"_s);
    // The note must load and build in spite of the bad text, and the block then looks as if no
    // picture had been set.
    show({broken->builder()});
    int buttons = 0;
    for (auto* e : host.findElementsOfType<kit::Text>())
        if (static_cast<const kit::Text&>(e->widget()).props.data == u"设置图片"_s) ++buttons;
    EXPECT_EQ(buttons, 1);
}

TEST_F(NoteView, InEditModeTypingGoesThroughTheSpansAndCtrlZStepsBack) {
    auto note = load(uR"({"componentType":"NoteT","componentId":3,"uuid":"w","children":[)"
                     uR"({"componentType":"RichFieldT","componentId":4,"data":[{"type":"text","data":"ab"},)"
                     uR"({"type":"text","data":"cd","bold":true}]}]})"_s);
    // Set before the first show(), so the field is built for editing from the start.
    note->editMode = true;
    auto* field = dynamic_cast<RichFieldTBlock*>(block(*note, 0));
    show({note->builder()});
    const kit::Rect r = rectOf(field);
    host.tap({r.right - 20, r.center().dy});
    host.pumpAndSettle();
    ASSERT_TRUE(field->focusNode->hasFocus());
    EXPECT_EQ(app->selectComponent.size(), 1u) << "a press that leaves the block focused selects it";

    // Puts the caret on the boundary between ab and the bold cd. Typed text joins the left span,
    // which gives a plain abxy.
    field->select(2, 2);
    host.sendKey(Qt::Key_X, u"x"_s);
    host.sendKey(Qt::Key_Y, u"y"_s);
    host.pumpAndSettle();
    EXPECT_EQ(field->controller->text(), u"abxycd"_s);
    EXPECT_EQ(encoded(note->toJson().get(u"children").at(0).get(u"data")),
              uR"([{"type":"text","data":"abxy"},{"type":"text","data":"cd","bold":true}])"_s);

    // x and y came as separate keys and are separate steps, so one Ctrl+Z takes back y alone. With
    // Shift it is redo.
    host.sendKey(Qt::Key_Z, {}, Qt::ControlModifier);
    host.pumpAndSettle();
    EXPECT_EQ(field->controller->text(), u"abxcd"_s);
    host.sendKey(Qt::Key_Z, {}, Qt::ControlModifier | Qt::ShiftModifier);
    host.pumpAndSettle();
    EXPECT_EQ(field->controller->text(), u"abxycd"_s);

    // A block made read-only keeps its text: undo is an edit too.
    field->setValue(u"readOnly"_s, true);
    host.pumpAndSettle();
    host.sendKey(Qt::Key_Z, {}, Qt::ControlModifier);
    host.pumpAndSettle();
    EXPECT_EQ(field->controller->text(), u"abxycd"_s);
}

TEST_F(NoteView, TheDragPreviewShowsACopyOfTheBlock) {
    auto note =
        load(uR"({"componentType":"NoteT","componentId":3,"uuid":"v","children":[)"_s + rich(4, "拖动的块") + u"]}"_s);
    auto preview = noteBlockDragPreview(*block(*note, 0), 300);
    // The preview is shown alone, without the note, so the one text found must come from the
    // preview itself.
    show({preview});
    int texts = 0;
    for (auto* e : host.findElementsOfType<kit::RichText>())
        if (static_cast<const kit::RichText&>(e->widget()).props.text.toPlainText() == u"拖动的块"_s) ++texts;
    EXPECT_EQ(texts, 1);
    EXPECT_EQ(note->children->size(), 1u) << "the dragged block stays where it is";
    // Reusing the block in the preview could take it out of its tree, so the list of children and
    // the parent are both checked.
    EXPECT_EQ(block(*note, 0)->parent.lock(), note);
}

TEST_F(NoteView, DividersFadeUnlessToldOtherwise) {
    auto note = load(
        uR"({"componentType":"NoteT","componentId":3,"uuid":"l","children":[)"
        uR"({"componentType":"NoteLineT","componentId":4,"thickness":6.0},)"
        uR"({"componentType":"NoteLineT","componentId":5,"thickness":6.0,"isFade":false,"colors":4294901760}]})"_s);
    show({note->builder()});
    const kit::Rect fading = rectOf(block(*note, 0));
    const kit::Rect solid = rectOf(block(*note, 1));
    const double y1 = fading.center().dy, y2 = solid.center().dy;
    EXPECT_GT(host.pixel(30, y1).red(), 200) << "the fading line is nearly white near its ends";
    // The same height at x = 240: the fading line is dark in the middle, so the light pixel near
    // its end is not just a missing line.
    EXPECT_LT(host.pixel(kWidth / 2, y1).red(), 60);
    EXPECT_GT(host.pixel(30, y2).red(), 200);
    // White has a high red value too, so the low green value is what tells the red line from the
    // background.
    EXPECT_LT(host.pixel(30, y2).green(), 60) << "the solid line keeps its colour to the ends";
}

} // namespace
