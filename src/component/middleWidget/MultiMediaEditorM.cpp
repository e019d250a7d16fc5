/*
 * Shows the media block list of a component and lets the user edit it, or only view it in preview
 * mode. A build first adopts the component's current list, then a layout builder returns the
 * cached widgets or builds new ones from the blocks and their items. Edits go through media_blocks
 * straight into the shared list, and update() marks the cache stale and asks for a rebuild.
 * Uploads, deletions and dialogs run as coroutines that can outlast the view, so callbacks that
 * return to it check a shared flag first.
 */
#include "component/middleWidget/MultiMediaEditorM.h"

#include "base/Clock.h"
#include "component/middleWidget/CloudFiles.h"
#include "component/middleWidget/MultiMediaBlocks.h"
#include "component/middleWidget/VideoPlayer.h"
#include "component/widget/MultiMediaEditorT.h"
#include "engine/AppT.h"
#include "engine/EditingEnvironmentType.h"
#include "engine/VarnToast.h"
#include "kit/material/Buttons.h"
#include "kit/material/Chip.h"
#include "kit/material/TextField.h"
#include "kit/navigation/BottomSheet.h"
#include "kit/navigation/Navigator.h"
#include "kit/scroll/ScrollController.h"
#include "kit/scroll/ScrollPhysics.h"
#include "kit/scroll/ScrollView.h"
#include "kit/widgets/Builders.h"
#include "kit/widgets/GestureDetector.h"
#include "kit/widgets/Icon.h"
#include "kit/widgets/Image.h"
#include "kit/widgets/Layout.h"
#include "kit/widgets/Text.h"
#include "norm/TqNorm.h"
#include "platform/Services.h"

#include <QtCore/QDebug>

#include <map>

using namespace Qt::Literals::StringLiterals;
using base::Value;
using MediaKind = media_blocks::Kind;

namespace {

constexpr char32_t kMediaGlyphImage = 0xE3F4;
constexpr char32_t kMediaGlyphNowWidgets = 0xE1BD;
constexpr char32_t kMediaGlyphSlideshow = 0xE41B;
constexpr char32_t kMediaGlyphTextFormat = 0xE165;
constexpr char32_t kMediaGlyphLocalOffer = 0xE54E;
constexpr char32_t kMediaGlyphAdd = 0xE145;
constexpr char32_t kMediaGlyphDelete = 0xE872;
constexpr char32_t kMediaGlyphPause = 0xE034;
constexpr char32_t kMediaGlyphPlay = 0xE037;
// Looked up in the Font Awesome regular face by tagChip, while the other glyphs here go through
// the Material one.
constexpr char32_t kMediaGlyphCircledCross = 0xF057;
constexpr char32_t kMediaGlyphBrokenImage = 0xE3AD;
const kit::Color kMediaRed(0xFFF44336);
const kit::Color kMediaGrey(0xFF9E9E9E);
const kit::Color kMediaDeleteBacking(0xE6FFFFFF);
constexpr double kMediaDeleteDisc = 24;

// Starts a step without making the caller wait; the dropped QCoro task runs on by itself. The
// lambda captures nothing and takes both values as parameters, because parameters move into the
// coroutine's frame while the lambda object is gone after this statement.
void runMediaStep(QCoro::Task<bool> step, std::function<void()> done) {
    [](QCoro::Task<bool> s, std::function<void()> after) -> QCoro::Task<void> {
        try {
            co_await std::move(s);
        } catch (const std::exception& e) {
            qWarning().noquote() << e.what();
        }
        // Runs after a failure too, since a step may have changed the list before it threw and the
        // view has to show that.
        after();
    }(std::move(step), std::move(done));
}

kit::WidgetRef mediaIconAbove(char32_t glyph, const QString& label, std::function<void()> onPressed) {
    using namespace kit;
    return make<TextButton>({.onPressed = std::move(onPressed),
                             .child = make<Column>({.mainAxisSize = MainAxisSize::min,
                                                    .children = {make<Icon>({.icon = IconData::material(glyph)}),
                                                                 make<Text>({.data = label})}})});
}

// Returns a Positioned, so it has to be a direct child of a Stack, as in withDelete.
kit::WidgetRef mediaDeleteButton(std::function<void()> onPressed) {
    using namespace kit;
    return make<Positioned>(
        {.top = 5,
         .right = 5,
         .child = make<IconButton>(
             {.tooltip = u"删除"_s,
              .onPressed = std::move(onPressed),
              // A pale disc keeps the red glyph readable on any picture, a red one included.
              .icon = make<Container>(
                  {.width = kMediaDeleteDisc,
                   .height = kMediaDeleteDisc,
                   .alignment = Alignment::center(),
                   .decoration = BoxDecoration{.color = kMediaDeleteBacking, .shape = BoxShape::circle},
                   .child = make<Icon>(
                       {.icon = IconData::material(kMediaGlyphDelete), .size = 18, .color = kMediaRed})})})});
}

// A picture that cannot be loaded still takes room, so that its delete button can be reached.
kit::WidgetRef mediaPicture(const QString& url, std::optional<kit::BoxFit> fit) {
    using namespace kit;
    return Image::network(
        url, {.fit = fit, .errorBuilder = [](BuildContext&, const QString&) -> WidgetRef {
                  return make<Container>(
                      {.height = 100,
                       .color = Color(0xFFEEEEEE),
                       .child = make<Center>({.child = make<Icon>({.icon = IconData::material(kMediaGlyphBrokenImage),
                                                                   .size = 48,
                                                                   .color = kMediaGrey})})});
              }});
}

// Lets the pick hook stay an ordinary function that returns a task: with no picker it hands back
// this finished, empty one.
QCoro::Task<std::vector<platform::PickedFile>> mediaNoFiles() {
    co_return {};
}

// Tolerates whatever the property holds: a value that is no list gives no texts, and ["a", 3, "b"]
// gives "a" and "b".
QStringList mediaQuickTexts(const Value& quick) {
    QStringList out;
    if (const base::List* list = quick.asList())
        for (const Value& v : *list)
            if (v.isString()) out << v.toString();
    return out;
}

class MultiMediaEditorMState final : public kit::StateOf<MultiMediaEditorM> {
public:
    void initState() override {
        component_ = widget().props.component;
        if (auto c = component_.lock()) {
            // app_ has to be set before hooks() runs below, because the hooks copy it. Without an
            // owning application it stays empty, and uploads and deletions then report failure.
            const std::shared_ptr<AppT> app = cloudOwnerApp(c.get());
            app_ = app;
            design_ = app && app.get() == app_edit();
        }
        scroll_ = std::make_shared<kit::ScrollController>();
        ops_ = std::make_shared<media_blocks::Operations>(hooks());
    }

    void dispose() override {
        *alive_ = false;
        // The flag is lowered before the players are destroyed, so that a report from a player on
        // its way out no longer reaches this state.
        players_.clear();
    }

    kit::WidgetRef build(kit::BuildContext&) override {
        // Runs on each build, ahead of layout, so that a list replaced in the component marks the
        // cache stale before the builder looks at it.
        proofreader();
        return kit::make<kit::LayoutBuilder>(
            {.builder = [this](kit::BuildContext&, const kit::BoxConstraints& constraints) {
                // A layout pass alone returns the same widgets. Changes to the blocks show up only
                // after something has set dirty_, which is why edits end in update().
                if (!dirty_ && cached_) return cached_;
                // Cleared before the content is built, not after: an update() that arrives during
                // the build sets it again, and the next pass then rebuilds.
                dirty_ = false;
                building_ = true;
                cached_ = content(constraints);
                building_ = false;
                return cached_;
            }});
    }

private:
    const MultiMediaEditorMProps& props() const { return widget().props; }
    // An absent setting counts as edit mode.
    bool preview() const { return props().previewMode == true; }

    // Takes over the component's list by handle, so later edits are seen by the component as well.
    // A null list is replaced inside the component itself; a list made just for the view would be
    // lost to it. The identity test notices a different list, not a change within the same one. If
    // the component is gone, the last list stays in use.
    void proofreader() {
        auto c = component_.lock();
        if (!c) return;
        if (c->dataList.isNull()) c->dataList = Value::list();
        if (!c->dataList.identical(list_)) {
            list_ = c->dataList;
            dirty_ = true;
        }
    }

    // Ignored once the view is gone: a late upload or delete has already changed the list in place.
    void update(const std::function<void()>& fn = {}) {
        if (!mounted()) return;
        dirty_ = true;
        // The change is applied before the rebuild is requested, and not at all when the view is
        // unmounted.
        if (fn) fn();
        if (building_) {
            // A player may report while the content is being built: rebuild in the next turn.
            std::weak_ptr<bool> alive = alive_;
            // The flag is tested before `this` is used, because the view may be disposed of before
            // the posted call runs.
            base::currentClock().post([this, alive] {
                if (auto a = alive.lock(); a && *a) setState();
            });
            return;
        }
        setState();
    }

    // Makes a callback that may be kept for any length of time. The weak flag is expired once the
    // state is destroyed and false once it is disposed of; in both cases the call does nothing.
    std::function<void()> updater() {
        std::weak_ptr<bool> alive = alive_;
        return [this, alive] {
            if (auto a = alive.lock(); a && *a) update();
        };
    }

    // The hooks capture the application weakly and nothing of the view, so an operation already
    // running can finish its work in the list after the editor has closed.
    media_blocks::Hooks hooks() {
        std::weak_ptr<AppT> app = app_;
        media_blocks::Hooks h;
        h.confirm = [](QString message) { return TqNorm::showDialog(message, QStringList{u"取消"_s, u"确定"_s}); };
        h.pick = [](platform::FileKind kind) {
            auto picker = platform::services().filePicker;
            if (!picker) return mediaNoFiles();
            return picker->pick(platform::FilePickRequest{
                .kind = kind, .title = u"塔默生意"_s, .extensions = {}, .multiple = true, .readData = false});
        };
        h.put = [app](Value content, QString name, std::int64_t size) -> QCoro::Task<QString> {
            const auto& put = componentCloudFiles().put;
            auto owner = app.lock();
            // An empty address is what addFiles takes for a failed upload, so a vanished
            // application adds no item.
            if (!put || !owner) co_return QString();
            co_return co_await put(std::move(owner), std::move(content), std::move(name), size);
        };
        h.del = [app](QString url, bool quiet) -> QCoro::Task<bool> {
            const CloudQuietDelete& quietly = componentCloudQuietDelete();
            // Falls back to the ordinary deletion when no quiet one is installed, so a quiet
            // request may still show an indicator.
            const auto& del = quiet && quietly ? quietly : componentCloudFiles().del;
            auto owner = app.lock();
            if (!del || !owner) co_return false;
            co_return co_await del(std::move(owner), std::move(url));
        };
        h.openProgress = [] {
            // Both closures share this handle, so progress and closing act on the indicator opened
            // here.
            ToastWaitRef loading = VarnToast::loadingShow();
            return media_blocks::Progress{.set = [loading](double v) { VarnToast::loadingUpdate(loading, v); },
                                          .close = [loading] { VarnToast::loadingClose(loading); }};
        };
        h.redToast = [](QString text) { VarnToast::showText(text, VarnToast::kRed); };
        return h;
    }

    void add(Value block, std::optional<std::int64_t> index) {
        media_blocks::insertBlock(list_, std::move(block), index);
        update();
    }

    kit::WidgetRef content(const kit::BoxConstraints& constraints) {
        using namespace kit;
        WidgetList column;
        // A null list was already replaced in proofreader, so the message below is for values of
        // another type, or for a view whose component was gone from the start.
        if (const base::List* blocks = list_.asList()) {
            // A snapshot: the views keep their block, whatever happens to the list later.
            const std::vector<Value> snapshot = blocks->items();
            for (const Value& block : snapshot)
                column.push_back(blockView(block));
            // Without an index the new block goes to the end, and without a close function there
            // is no sheet to dismiss.
            if (!preview()) column.push_back(addWidget({}, {}));
        } else {
            column.push_back(make<Text>({.data = u"多媒体数据无效"_s, .style = TextStyle{.color = kMediaGrey}}));
        }
        WidgetRef body = make<Column>({.mainAxisSize = MainAxisSize::min,
                                       .crossAxisAlignment = CrossAxisAlignment::stretch,
                                       .children = std::move(column)});
        // An absent setting means scrolling. A scroll view needs a bounded height: with a maximum
        // of 640 it takes 640, with an unbounded one it takes 300. An explicit false leaves the
        // column at its natural height for an outer scroll view.
        if (props().nestedScroll != false) {
            const double height = std::isfinite(constraints.maxHeight) ? constraints.maxHeight : 300;
            body = make<SizedBox>(
                {.height = height, .child = make<SingleChildScrollView>({.controller = scroll_, .child = body})});
        }
        // In the application being edited, taps are swallowed here so that they do not reach the
        // buttons and fields.
        return make<AbsorbPointer>({.absorbing = design_, .child = body});
    }

    // The bar of add buttons; from the insert sheet with the block's index and the sheet's close.
    kit::WidgetRef addWidget(std::optional<std::int64_t> index, std::function<void()> close) {
        using namespace kit;
        struct Entry {
            QString label;
            char32_t glyph;
            std::optional<bool> on;
            MediaKind kind;
        };
        const auto& p = props();
        const Entry entries[] = {{u"大图"_s, kMediaGlyphImage, p.editBigImage, MediaKind::bigImages},
                                 {u"小图"_s, kMediaGlyphNowWidgets, p.editSmallImage, MediaKind::smallImages},
                                 {u"视频"_s, kMediaGlyphSlideshow, p.editVideo, MediaKind::videos},
                                 {u"文字"_s, kMediaGlyphTextFormat, p.editText, MediaKind::texts},
                                 {u"标签"_s, kMediaGlyphLocalOffer, p.editTag, MediaKind::tags}};
        WidgetList buttons;
        for (const Entry& e : entries) {
            // Only an explicit false hides a button; an absent setting leaves it visible.
            if (e.on == false) continue;
            // The sheet's buttons may outlive the editor under it.
            std::weak_ptr<bool> alive = alive_;
            // Everything needed later is captured by value. The sheet is closed even when the
            // editor has gone and nothing is inserted.
            buttons.push_back(mediaIconAbove(e.glyph, e.label, [this, alive, kind = e.kind, index, close] {
                if (auto a = alive.lock(); a && *a) add(media_blocks::newBlock(kind), index);
                if (close) close();
            }));
        }
        return make<Wrap>({.children = std::move(buttons)});
    }

    // `enabled` changes only the colour. The tap still arrives, and the move functions themselves
    // refuse a move that is not possible.
    kit::WidgetRef action(const QString& text, bool enabled, std::function<void()> onTap) {
        using namespace kit;
        return make<TapTarget>(
            {.onActivate = std::move(onTap),
             .behavior = HitTestBehavior::deferToChild,
             .child = make<Container>(
                 {.margin = EdgeInsets::only(4),
                  .padding = EdgeInsets::symmetric(6, 2),
                  .decoration =
                      BoxDecoration{.border = Border::all(kMediaGrey, 1), .borderRadius = BorderRadius::circular(3)},
                  .child = make<Text>(
                      {.data = text,
                       .style = TextStyle{.color = enabled ? Colors::black : kMediaGrey, .fontSize = 13}})})});
    }

    kit::WidgetRef mediaPack(const QString& title, const Value& block, kit::WidgetRef body) {
        using namespace kit;
        WidgetList parts;
        if (!preview()) {
            // These results are only as fresh as this build. The taps below test the position
            // again, as a script may have reordered the list in between. `up` also serves the move
            // to the top, which is possible in exactly the same cases.
            const bool up = media_blocks::canMoveUp(list_, block);
            const bool down = media_blocks::canMoveDown(list_, block);
            parts.push_back(make<Row>(
                {.children = {
                     make<Text>({.data = title, .style = TextStyle{.fontSize = 15, .fontWeight = FontWeight::bold()}}),
                     make<Spacer>({}),
                     action(u"上移"_s, up,
                            [this, block] {
                                if (media_blocks::moveUp(list_, block)) update();
                            }),
                     action(u"下移"_s, down,
                            [this, block] {
                                if (media_blocks::moveDown(list_, block)) update();
                            }),
                     action(u"置顶"_s, up,
                            [this, block] {
                                if (media_blocks::moveToTop(list_, block)) update();
                            }),
                     action(u"插入"_s, true, [this, block] { openInsertSheet(block); }),
                     action(u"删除"_s, true, [this, block] {
                         // The coroutine copies the handles of the list and block as they are at
                         // the tap, so a list replaced later does not redirect a running deletion.
                         runMediaStep(media_blocks::Operations::deleteBlock(ops_, list_, block), updater());
                     })}}));
        }
        parts.push_back(std::move(body));
        return make<Padding>({.padding = EdgeInsets::symmetric(8, 4),
                              .child = make<Column>({.mainAxisSize = MainAxisSize::min,
                                                     .crossAxisAlignment = CrossAxisAlignment::stretch,
                                                     .children = std::move(parts)})});
    }

    void openInsertSheet(const Value& block) {
        using namespace kit;
        // The index is fixed when the sheet opens, and the new block takes that place: with index
        // 2 it becomes the third and the tapped block the fourth. If the list has become shorter
        // than that by then, insertBlock appends.
        const std::int64_t index = media_blocks::indexOf(list_, block);
        if (index < 0) return;
        std::weak_ptr<bool> alive = alive_;
        showModalBottomSheet(
            context(), {.builder = [this, alive, index](BuildContext& sheet) -> WidgetRef {
                // The sheet may be built again after the editor is gone; it then shows nothing
                // instead of reading the editor's settings.
                if (auto a = alive.lock(); !a || !*a) return SizedBox::shrink();
                NavigatorState* navigator = &Navigator::of(sheet);
                return make<Column>(
                    {.mainAxisSize = MainAxisSize::min,
                     .children = {make<Text>({.data = u"选择插入的媒体类型"_s,
                                              .style = TextStyle{.fontSize = 22, .fontWeight = FontWeight::bold()}}),
                                  addWidget(index, [navigator] { navigator->pop(); })}});
            }});
    }

    kit::WidgetRef blockView(const Value& block) {
        using namespace kit;
        const std::optional<MediaKind> kind = media_blocks::kindOf(block);
        // A block of unknown kind keeps its place in the list as an empty strip, without title or
        // buttons.
        if (!kind) return make<SizedBox>({.height = 20});
        const Value itemsValue = block.get(media_blocks::listKeyOf(*kind));
        std::vector<Value> items;
        if (const base::List* list = itemsValue.asList()) items = list->items();
        WidgetList views;
        for (const Value& item : items)
            if (auto v = itemView(*kind, block, item)) views.push_back(std::move(v));
        const bool edit = !preview();
        // The same condition as in appendItem: where the key holds something that is no list, no
        // add button is offered.
        if (edit && (itemsValue.isNull() || itemsValue.isList()))
            views.push_back(mediaIconAbove(kMediaGlyphAdd, u"添加"_s, [this, block, k = *kind] { addItem(block, k); }));
        WidgetRef body;
        switch (*kind) {
        case MediaKind::smallImages:
            // The grid leaves scrolling to its surroundings and is as tall as its rows. The add
            // button is simply the last cell, so seven pictures make eight cells in three rows.
            body = make<GridView>(
                {.scroll = {.physics = std::make_shared<NeverScrollableScrollPhysics>(), .shrinkWrap = true},
                 .crossAxisCount = 3,
                 .childAspectRatio = 1,
                 .children = std::move(views)});
            break;
        case MediaKind::tags:
            body = make<Wrap>({.spacing = 6, .runSpacing = 3, .children = std::move(views)});
            break;
        default:
            body = make<Column>({.mainAxisSize = MainAxisSize::min,
                                 .crossAxisAlignment = CrossAxisAlignment::stretch,
                                 .children = std::move(views)});
            break;
        }
        return mediaPack(media_blocks::titleOf(*kind), block, std::move(body));
    }

    // Items that are no map with a text under the list's key show nothing and stay as they are.
    kit::WidgetRef itemView(MediaKind kind, const Value& block, const Value& item) {
        using namespace kit;
        // Tests the type and not whether the text is empty: a newly added text item holds "" and
        // has to appear so that it can be filled in.
        if (!item.get(media_blocks::listKeyOf(kind)).isString()) return nullptr;
        const QString text = media_blocks::itemText(item, kind);
        const bool edit = !preview();
        // Captures by reference and is therefore for use within this call only; the button inside
        // copies the block and item that it needs later.
        auto withDelete = [&](WidgetRef view) -> WidgetRef {
            if (!edit) return view;
            return make<Stack>(
                {.children = {std::move(view), mediaDeleteButton([this, block, item] {
                                  runMediaStep(media_blocks::Operations::deleteFileItem(ops_, block, item), updater());
                              })}});
        };
        switch (kind) {
        case MediaKind::bigImages:
            // As wide as the picture, so that its delete button lies on it and not at the column's edge.
            return make<Center>({.heightFactor = 1, .child = withDelete(mediaPicture(text, std::nullopt))});
        case MediaKind::smallImages:
            // The infinite size makes the picture fill its square grid cell, where the cover fit
            // crops it.
            return withDelete(
                make<SizedBox>({.width = kInfinity, .height = kInfinity, .child = mediaPicture(text, BoxFit::cover)}));
        case MediaKind::videos:
            return withDelete(videoView(text));
        case MediaKind::texts:
            return textView(item);
        case MediaKind::tags:
            return tagChip(block, item, text);
        }
        return nullptr;
    }

    kit::WidgetRef videoView(const QString& url) {
        using namespace kit;
        // The lookup creates an empty slot for a new address, so the player is made once and
        // survives later rebuilds with its position and state.
        std::unique_ptr<VideoPlayer>& slot = players_[url];
        if (!slot) {
            slot = makeVideoPlayer(url);
            // The listener is attached before the initialisation starts, so that reports made
            // during it are not missed. As this happens while the content is being built, such a
            // report goes through the posted branch of update().
            slot->addListener(updater());
            slot->initialize([done = updater()](bool) { done(); });
        }
        // A bare pointer is enough for the button below: slots are emptied only in dispose, so the
        // player lives as long as the view.
        VideoPlayer* player = slot.get();
        const bool playing = player->isPlaying();
        const QImage frame = player->frame();
        WidgetRef picture =
            frame.isNull() ? SizedBox::expand() : make<RawImage>({.image = frame, .fit = BoxFit::contain});
        return make<Stack>(
            {.children = {
                 make<SizedBox>({.height = 200,
                                 .child = make<ColoredBox>({.color = Color(0xFF000000), .child = std::move(picture)})}),
                 Positioned::fill(make<Center>(
                     {.child = make<IconButton>(
                          {.tooltip = playing ? u"暂停"_s : u"播放"_s,
                           .onPressed =
                               [this, player] {
                                   update([player] {
                                       if (player->isPlaying())
                                           player->pause();
                                       else
                                           player->play();
                                   });
                               },
                           .icon = make<Icon>({.icon = IconData::material(playing ? kMediaGlyphPause : kMediaGlyphPlay),
                                               .color = kMediaRed})})}))}});
    }

    kit::WidgetRef textView(const Value& item) {
        using namespace kit;
        base::Map* map = item.asMap();
        auto& controller = textControllers_[map];
        // The controller is made once per item and reused in later builds, which keeps the cursor
        // and selection while the user types. The item's text is read only at this moment.
        if (!controller.second) {
            controller.first = item;
            controller.second = std::make_shared<TextEditingController>(item.get(u"text"_s).toString());
        }
        TextField::Props field;
        field.controller = controller.second;
        // No limit on lines, so the field grows with its text.
        field.editable.maxLines = std::nullopt;
        if (preview()) {
            field.decoration.isCollapsed = true;
            field.decoration.border.kind = InputBorderKind::none;
            field.editable.readOnly = true;
        } else {
            field.decoration.hintText = u"输入内容..."_s;
            field.decoration.border.kind = InputBorderKind::none;
        }
        // Writes each change straight into the item's map. No rebuild is requested, since the
        // field already shows what was typed. The captured handle keeps the map alive for as long
        // as the field exists.
        field.editable.onChanged = [item](const QString& text) {
            if (base::Map* m = item.asMap()) m->insert(Value(u"text"_s), Value(text));
        };
        return make<TextField>(std::move(field));
    }

    kit::WidgetRef tagChip(const Value& block, const Value& item, const QString& text) {
        using namespace kit;
        ChipProps chip{.label = make<Text>({.data = text}),
                       .labelStyle = TextStyle{.color = Color(0xFFFFFFFF)},
                       .backgroundColor = Color(0xFF64B5F6),
                       .elevation = 2};
        if (!preview()) {
            chip.deleteIcon = make<Icon>({.icon = IconData::fontAwesomeRegular(kMediaGlyphCircledCross), .size = 20});
            // A tag has no stored file behind it, so it is removed at once, without a question or
            // a request to the cloud.
            chip.onDeleted = [this, block, item] {
                update([block, item] { media_blocks::removeItem(block, MediaKind::tags, item); });
            };
        }
        return make<Chip>(std::move(chip));
    }

    void addItem(const Value& block, MediaKind kind) {
        switch (kind) {
        case MediaKind::bigImages:
        case MediaKind::smallImages:
        case MediaKind::videos:
            runMediaStep(media_blocks::Operations::addFiles(ops_, block), updater());
            return;
        case MediaKind::texts:
            // The empty text gives the user a field to type into. When the block's key holds
            // something other than a list, nothing is added and no rebuild follows.
            if (media_blocks::appendItem(block, kind, QString())) update();
            return;
        case MediaKind::tags:
            // The callback is empty because askTag requests the rebuild itself, and only when a
            // tag was entered.
            runMediaStep(askTag(block), [] {});
            return;
        }
    }

    // Asks for a tag and appends it to the block. This coroutine belongs to the state and is not
    // kept alive by it, so after the wait it tests the flag before it touches a member.
    QCoro::Task<bool> askTag(Value block) {
        std::weak_ptr<bool> alive = alive_;
        // The dialog receives a new list with just the usable texts, so the property's own list is
        // not handed out.
        base::Value quick = Value::list();
        for (const QString& q : mediaQuickTexts(props().quickTagInput))
            quick.asList()->append(Value(q));
        const QString hint = u"请输入新的标签内容"_s;
        kit::BuildContext& here = context();
        const std::optional<QString> answer = co_await TqNorm::showInputDialog(here, quick, hint);
        // The flag is checked first; an empty answer then means that the dialog gave no input.
        if (auto a = alive.lock(); !a || !*a || !answer) co_return false;
        // Surrounding blanks are dropped, so "  red " is stored as "red" and an input of blanks
        // alone adds nothing.
        const QString tag = answer->trimmed();
        if (tag.isEmpty()) co_return false;
        // The append runs inside update(), so it is skipped when the view is no longer mounted.
        update([block, tag] { media_blocks::appendItem(block, MediaKind::tags, tag); });
        // Requests one more rebuild a second later; the updater drops it if the view has gone by
        // then.
        base::currentClock().singleShot(std::chrono::seconds(1), updater());
        co_return true;
    }

    std::weak_ptr<MultiMediaEditorT> component_;
    std::weak_ptr<AppT> app_;
    // True when the owning application is the one that app_edit() returns; taps on the content are
    // then absorbed.
    bool design_ = false;
    // A handle to the component's own list and not a copy of its contents, so edits made through
    // it are visible there.
    Value list_;
    // One player per address, however many items show it.
    std::map<QString, std::unique_ptr<VideoPlayer>> players_;
    // The key is the address of an item's map. The Value stored beside the controller keeps that
    // map alive, so its address cannot be reused by another item that would then inherit the wrong
    // controller.
    std::map<const base::Map*, std::pair<Value, std::shared_ptr<kit::TextEditingController>>> textControllers_;
    std::shared_ptr<kit::ScrollController> scroll_;
    // Shared because a running operation holds its own reference and may finish after this state
    // has been destroyed.
    std::shared_ptr<media_blocks::Operations> ops_;
    // The state holds the lasting reference and hands out weak ones, so callbacks can tell a
    // living view from a disposed or destroyed one without touching `this`.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    bool dirty_ = true;
    // True while content() runs; update() then posts the rebuild instead of requesting it in the
    // middle of a build.
    bool building_ = false;
    kit::WidgetRef cached_;
};

} // namespace

std::unique_ptr<kit::State> MultiMediaEditorM::createState() const {
    return std::make_unique<MultiMediaEditorMState>();
}
