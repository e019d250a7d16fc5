#include "component/middleWidget/CloudFiles.h"

#include "engine/AppT.h"
#include "engine/ComponentTree.h"
#include "engine/VarnInit.h"
#include "kit/material/Buttons.h"
#include "kit/material/Material.h"
#include "kit/popup/ToastService.h"
#include "kit/widgets/Icon.h"
#include "kit/widgets/Text.h"
#include "platform/Box.h"
#include "platform/FilePicker.h"
#include "platform/Services.h"
#include "platform/Settings.h"

#include <QtCore/QDateTime>

using namespace Qt::Literals::StringLiterals;

namespace {

ComponentCloudFiles& cloudFilesSlot() {
    static ComponentCloudFiles files;
    return files;
}

const QString kAlbumNoticeKey = u"permisstion_tooltips_images"_s;

std::shared_ptr<AppT> sharedApp(Component* c) {
    auto* app = dynamic_cast<AppT*>(c);
    return app ? std::static_pointer_cast<AppT>(app->shared_from_this()) : nullptr;
}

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

std::shared_ptr<AppT> cloudUploadApp(Component* component) {
    if (!component) return nullptr;
    const auto target = component->targetCpe.lock();
    Component* self = target ? target.get() : component;
    if (auto app = sharedApp(self)) return app;
    const auto parent = self->parent.lock();
    return parent ? sharedApp(componentGetAppOrPage(parent.get())) : nullptr;
}

std::shared_ptr<AppT> cloudOwnerApp(Component* component) {
    return component ? sharedApp(componentGetAppOrPage(component)) : nullptr;
}

QCoro::Task<QString> cloudPickAndUploadImage(std::weak_ptr<Component> weak) {
    if (!albumNoticeClosedBefore()) showAlbumNotice();
    auto picker = platform::services().filePicker;
    if (!picker) co_return QString();
    const std::vector<platform::PickedFile> files =
        co_await picker->pick(platform::FilePickRequest{.kind = platform::FileKind::Image,
                                                        .title = u"塔默生意"_s,
                                                        .extensions = {},
                                                        .multiple = false,
                                                        .readData = false});
    for (const platform::PickedFile& file : files) {
        auto component = weak.lock();
        const auto& put = componentCloudFiles().put;
        auto app = component ? cloudUploadApp(component.get()) : nullptr;
        if (!app || !put) co_return QString();
        const QString objectName = QString::number(QDateTime::currentMSecsSinceEpoch()) + u'_' + file.name;
        const base::Value stream(base::Ref<base::HostObject>(new platform::FileStreamValue(file.path, file.size)));
        const QString url = co_await put(std::move(app), stream, objectName, file.size);
        if (!url.isEmpty()) co_return url;
    }
    co_return QString();
}
