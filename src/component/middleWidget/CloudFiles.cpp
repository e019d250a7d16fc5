/*
 * Provides the upload, replace and clear control for a component's "src" value. The control starts
 * a coroutine step, which picks a file, passes it as a stream to the installed put function,
 * deletes the previous object through del when there is one to replace or clear, then stores the
 * new address and raises the change event. put and del are installed from outside through
 * setComponentCloudFiles, and without put an upload yields an empty address. Steps hold the
 * component weakly while the picker is open, and a shared busy flag stops a second step from
 * starting meanwhile.
 */
#include "component/middleWidget/CloudFiles.h"

#include "base/Clock.h"
#include "engine/AppT.h"
#include "engine/ComponentEvents.h"
#include "engine/ComponentTree.h"
#include "engine/EditingEnvironmentType.h"
#include "engine/VarnInit.h"
#include "engine/VarnToast.h"
#include "kit/material/Buttons.h"
#include "kit/material/Material.h"
#include "kit/material/Menus.h"
#include "kit/popup/ToastService.h"
#include "kit/widgets/Basic.h"
#include "kit/widgets/GestureDetector.h"
#include "kit/widgets/Icon.h"
#include "kit/widgets/Layout.h"
#include "kit/widgets/Text.h"
#include "norm/TqNorm.h"
#include "platform/Box.h"
#include "platform/FilePicker.h"
#include "platform/Services.h"
#include "platform/Settings.h"

#include <QtCore/QDebug>

using namespace Qt::Literals::StringLiterals;

namespace {

// The static is built on the first call, so it exists no matter which caller, setter or reader,
// comes first.
ComponentCloudFiles& cloudFilesSlot() {
    static ComponentCloudFiles files;
    return files;
}

const QString kAlbumNoticeKey = u"permisstion_tooltips_images"_s;

// Gives null for a null component as well as for one that is not an AppT, so callers need only one
// test.
std::shared_ptr<AppT> sharedApp(Component* c) {
    auto* app = dynamic_cast<AppT*>(c);
    return app ? std::static_pointer_cast<AppT>(app->shared_from_this()) : nullptr;
}

// Without a cache the notice counts as not yet closed and is shown again.
bool albumNoticeClosedBefore() {
    const auto& box = EngineStatics::appCache;
    if (!box) return false;
    const base::Value v = box->get(kAlbumNoticeKey);
    return v.isInt() && v.toInt() == 1;
}

// Shown once per device: closing it, by its button or by its time, is remembered.
void showAlbumNotice() {
    kit::AnimatedEntryOptions options;
    options.duration = std::chrono::seconds(60);
    options.groupKey = u"albumNotice"_s;
    options.onlyOne = true;
    options.onClose = [] {
        // The value has to be the integer 1, because albumNoticeClosedBefore accepts no other type
        // or number. The cache is looked up when the notice closes, and without one nothing is
        // remembered.
        if (const auto& box = EngineStatics::appCache) (void)box->put(kAlbumNoticeKey, base::Value(std::int64_t(1)));
    };
    options.contentBuilder = [](const kit::CloseFunc& close) -> kit::WidgetRef {
        using namespace kit;
        return make<Align>(
            {.alignment = Alignment::topCenter(),
             .child = make<Padding>(
                 {.padding = EdgeInsets::all(12),
                  .child = make<Material>(
                      {.elevation = 4,
                       .color = Colors::white,
                       .borderRadius = BorderRadius::circular(8),
                       .child = make<Padding>(
                           {.padding = EdgeInsets::symmetric(4, 12),
                            .child = make<Row>(
                                {.mainAxisSize = MainAxisSize::min,
                                 .children = {
                                     make<Icon>({.icon = IconData::material(0xE33C), .color = Color(0xFF2196F3)}),
                                     make<SizedBox>({.width = 8}),
                                     make<Flexible>(
                                         {.child = make<Text>(
                                              {.data =
                                                   u"系统将使用您的相册，用于商品图片、艺人图片、个人头像等上传、更换操作"_s})}),
                                     make<IconButton>(
                                         {.onPressed = close,
                                          .icon = make<Icon>({.icon = IconData::material(0xE5CD)})})}})})})})});
    };
    kit::ToastService::instance().showAnimated(std::move(options));
}

} // namespace

void setComponentCloudFiles(ComponentCloudFiles files) {
    cloudFilesSlot() = std::move(files);
}

const ComponentCloudFiles& componentCloudFiles() {
    return cloudFilesSlot();
}

namespace {

CloudQuietDelete& quietDeleteSlot() {
    static CloudQuietDelete del;
    return del;
}

} // namespace

void setComponentCloudQuietDelete(CloudQuietDelete del) {
    quietDeleteSlot() = std::move(del);
}

const CloudQuietDelete& componentCloudQuietDelete() {
    return quietDeleteSlot();
}

QString cloudBucketBaseUrl() {
    return platform::settings().value(QString::fromLatin1(platform::keys::bucketBaseUrl));
}

// A live targetCpe takes the component's place. If the resulting component is itself an app, that
// app is the answer; otherwise the search starts from its parent. The result is null when there is
// no parent or when the search ends at something other than an AppT.
std::shared_ptr<AppT> cloudUploadApp(Component* component) {
    if (!component) return nullptr;
    const auto target = component->targetCpe.lock();
    Component* self = target ? target.get() : component;
    if (auto app = sharedApp(self)) return app;
    const auto parent = self->parent.lock();
    return parent ? sharedApp(componentGetAppOrPage(parent.get())) : nullptr;
}

// Searches from the component itself and does not follow targetCpe, unlike cloudUploadApp.
// cloudMenuStep uses this app for its deletions.
std::shared_ptr<AppT> cloudOwnerApp(Component* component) {
    return component ? sharedApp(componentGetAppOrPage(component)) : nullptr;
}

CloudUpload cloudUploadOf(const platform::PickedFile& file) {
    return {QString::number(base::currentClock().nowMs()) + u'_' + file.name,
            base::Value(base::Ref<base::HostObject>(new platform::FileStreamValue(file.path, file.size)))};
}

// Yields the address of the first file that uploads. The result is an empty string when there is
// no picker, nothing was picked, the component or its app is gone, put is not installed, or the
// upload gave no address.
QCoro::Task<QString> cloudPickAndUpload(std::weak_ptr<Component> weak, platform::FileKind files, bool albumNotice) {
    // The notice is not awaited, so the picker opens without waiting for it to be closed.
    if (albumNotice && !albumNoticeClosedBefore()) showAlbumNotice();
    auto picker = platform::services().filePicker;
    if (!picker) co_return QString();
    // The data is not read here because cloudUploadOf builds its stream from the path and size
    // alone.
    const platform::FilePickRequest request{
        .kind = files, .title = u"塔默生意"_s, .extensions = {}, .multiple = false, .readData = false};
    const std::vector<platform::PickedFile> picked = co_await picker->pick(request);
    for (const platform::PickedFile& file : picked) {
        // The component may have been destroyed while the picker was open, so it is locked only
        // now.
        auto component = weak.lock();
        const auto& put = componentCloudFiles().put;
        auto app = component ? cloudUploadApp(component.get()) : nullptr;
        if (!app || !put) co_return QString();
        CloudUpload upload = cloudUploadOf(file);
        const QString url =
            co_await put(std::move(app), std::move(upload.stream), std::move(upload.objectName), file.size);
        if (!url.isEmpty()) co_return url;
    }
    co_return QString();
}

namespace {

const QString kCloudReplace = u"更换"_s;
const QString kCloudClear = u"清空"_s;
constexpr char32_t kCloudEditGlyph = 0xE3C9;

// Holds the busy flag up for as long as a step runs; the destructor lowers it on every way out, an
// early co_return or an exception included. The constructor does not test the flag, so the step
// must do that first. Copying is deleted because the end of a copy would lower the flag too early.
class CloudBusyGuard {
public:
    explicit CloudBusyGuard(CloudEditBusy busy)
        : busy_(std::move(busy)) {
        *busy_ = true;
    }
    ~CloudBusyGuard() { *busy_ = false; }
    CloudBusyGuard(const CloudBusyGuard&) = delete;
    CloudBusyGuard& operator=(const CloudBusyGuard&) = delete;

private:
    CloudEditBusy busy_;
};

// The value is stored before the event is raised, so a handler reading "src" finds the new
// address. An empty url clears it.
void storeAndRaise(Component& component, const CloudEditKind& kind, const QString& url) {
    component.setValue(u"src"_s, base::Value(url));
    raiseDetached(&component, kind.changeEvent);
}

// The step is passed as a parameter instead of being captured: a coroutine keeps its parameters in
// its own frame, while the captures of this temporary lambda would be gone after the first
// suspension. Standard exceptions end here in a warning.
template <typename Step> void startCloudStep(Step step) {
    TqNorm::spawn([](Step s) -> QCoro::Task<void> {
        try {
            co_await s();
        } catch (const std::exception& e) {
            qWarning().noquote() << e.what();
        }
    }(std::move(step)));
}

kit::WidgetRef cloudEditGlyph() {
    return kit::make<kit::Icon>(
        {.icon = kit::IconData::material(kCloudEditGlyph), .size = 18, .color = kit::Color(0xFF2196F3)});
}

} // namespace

QCoro::Task<void> cloudUploadStep(std::weak_ptr<Component> weak, CloudEditKind kind, CloudEditBusy busy) {
    // Nothing suspends between this test and the guard below, so a second click while the picker
    // is open ends here.
    if (*busy) co_return;
    const CloudBusyGuard guard(busy);
    const QString url = co_await cloudPickAndUpload(weak, kind.files, kind.albumNotice);
    auto self = weak.lock();
    if (!self || url.isEmpty()) co_return;
    storeAndRaise(*self, kind, url);
}

QCoro::Task<void> cloudMenuStep(std::weak_ptr<Component> weak, CloudEditKind kind, CloudEditBusy busy, QString choice) {
    if ((choice != kCloudReplace && choice != kCloudClear) || *busy) co_return;
    const CloudBusyGuard guard(busy);
    // The old address and the app are read before the first wait, so the deletion applies to the
    // file that was set when the choice was made.
    QString old;
    std::shared_ptr<AppT> app;
    if (auto self = weak.lock()) {
        const base::Value src = self->getValue(u"src"_s);
        old = src.isString() ? src.toString() : QString();
        app = cloudOwnerApp(self.get());
    }
    QString next;
    // Replacing uploads first, so a cancelled pick or a failed upload leaves the old file and
    // "src" untouched. Clearing skips this, and next stays empty.
    if (choice == kCloudReplace) {
        next = co_await cloudPickAndUpload(weak, kind.files, kind.albumNotice);
        if (next.isEmpty()) co_return;
    }
    // A copy is taken, so the function stays valid across the waits even if another set is
    // installed meanwhile.
    const auto del = componentCloudFiles().del;
    bool deleted = false;
    if (del && app) deleted = co_await del(app, old);
    auto self = weak.lock();
    if (!self) co_return;
    // When replacing a with b, b is already uploaded here; if deleting a fails, the message is
    // shown, b is deleted again and "src" keeps a. deleted also stays false when there is no del
    // or no app.
    if (!deleted) {
        VarnToast::showText(kind.deleteFailedTip, VarnToast::kRed);
        // The new upload would be left behind unreferenced.
        if (!next.isEmpty() && del && app) co_await del(app, next);
        co_return;
    }
    storeAndRaise(*self, kind, next);
}

kit::WidgetRef cloudEditControl(std::weak_ptr<Component> weak, const CloudEditKind& kind, const CloudEditBusy& busy,
                                const QString& address) {
    // With no address there is nothing to replace or clear, so a plain upload button takes the
    // place of the menu.
    if (address.isEmpty())
        return kit::make<kit::IconButton>(
            {.iconSize = 18,
             .splashRadius = 5,
             .color = kit::Color(0xFF2196F3),
             .tooltip = u"上传"_s,
             .onPressed = [weak, kind, busy] { startCloudStep([=] { return cloudUploadStep(weak, kind, busy); }); },
             .icon = cloudEditGlyph()});
    return kit::make<kit::PopupMenuButton<QString>>(
        {.itemBuilder =
             [address](kit::BuildContext&) {
                 std::vector<kit::PopupMenuItem<QString>> items{
                     {.value = kCloudReplace, .height = 28, .child = kit::make<kit::Text>({.data = kCloudReplace})}};
                 if (!address.isEmpty())
                     items.push_back(
                         {.value = kCloudClear, .height = 28, .child = kit::make<kit::Text>({.data = kCloudClear})});
                 return items;
             },
         .tooltip = u"编辑"_s,
         .elevation = 3,
         .padding = kit::EdgeInsets::zero(),
         .offset = kit::Offset(28, 28),
         .icon = cloudEditGlyph(),
         .onSelected =
             [weak, kind, busy](const QString& choice) {
                 // The choice and handles are copied into the step, since the menu's reference
                 // need not outlive this callback.
                 startCloudStep([=] { return cloudMenuStep(weak, kind, busy, choice); });
             }});
}

// When the component's app is the one app_edit returns, the layer absorbs pointer input, so the
// control stays visible but cannot be tapped. A component without an app keeps a working control.
// The result is a Positioned and therefore belongs directly in a Stack.
kit::WidgetRef cloudControlLayer(Component* component, kit::WidgetRef child) {
    AppT* app = componentGetApp(component);
    const bool design = app && app == app_edit();
    return kit::Positioned::fill(kit::make<kit::AbsorbPointer>(
        {.absorbing = design, .child = kit::make<kit::Center>({.child = std::move(child)})}));
}
