#pragma once
// The cloud-storage files of components that upload pictures: the interpreter installs the upload and deletion
// routines at start (the component library does not depend on it); without them uploads give "" and deletions
// false.
#include "base/Value.h"
#include "engine/KitFwd.h"

#include <QCoro/QCoroTask>

#include <QtCore/QString>

#include <functional>
#include <memory>

class AppT;
class Component;
namespace platform {
enum class FileKind;
struct PickedFile;
} // namespace platform

struct ComponentCloudFiles {
    // Public address of the stored file, or "" (the routine reports its own failures).
    std::function<QCoro::Task<QString>(std::shared_ptr<AppT> app, base::Value content, QString objectName,
                                       std::int64_t size)>
        put;
    // True also for an address outside the bucket.
    std::function<QCoro::Task<bool>(std::shared_ptr<AppT> app, QString url)> del;
};

void setComponentCloudFiles(ComponentCloudFiles files);
const ComponentCloudFiles& componentCloudFiles();

// A deletion without a loading indicator of its own, for callers that show one over several files; while none is
// installed, `del` serves.
using CloudQuietDelete = std::function<QCoro::Task<bool>(std::shared_ptr<AppT> app, QString url)>;
void setComponentCloudQuietDelete(CloudQuietDelete del);
const CloudQuietDelete& componentCloudQuietDelete();

// The bucket's public base address (ends with "/").
QString cloudBucketBaseUrl();

// The application a component's uploads go to: its clone target, else itself, when that is an application;
// otherwise the application above its parent.
std::shared_ptr<AppT> cloudUploadApp(Component* component);
// The application above the component.
std::shared_ptr<AppT> cloudOwnerApp(Component* component);

// What a picked file is uploaded as: the object name "<ms>_<name>" (two uploads of one name do not collide) and
// a stream over the file.
struct CloudUpload {
    QString objectName;
    base::Value stream;
};
CloudUpload cloudUploadOf(const platform::PickedFile& file);

// Picks one file of `files` (content as a stream) and uploads it under "<now ms>_<name>": the first public address
// that the upload answers, or "". The album notice goes first where the component asks for it.
QCoro::Task<QString> cloudPickAndUpload(std::weak_ptr<Component> component, platform::FileKind files, bool albumNotice);

// What differs between the components that keep one cloud file in their "src".
struct CloudEditKind {
    platform::FileKind files;
    bool albumNotice = false;
    // Shown when the old file cannot be deleted.
    QString deleteFailedTip;
    // Raised, with no arguments and not awaited, once the new "src" is stored.
    QString changeEvent;
};

// Set while one upload, replacement or clearing of a component runs: a second would orphan or delete a fresh file.
using CloudEditBusy = std::shared_ptr<bool>;

// The upload button: a picked and uploaded file's address goes into "src"; a cancel or failure changes nothing.
QCoro::Task<void> cloudUploadStep(std::weak_ptr<Component> component, CloudEditKind kind, CloudEditBusy busy);
// A pick in the edit menu. "更换" uploads first and deletes the old file after, so that a cancelled or failed
// upload keeps the old file; "清空" deletes the file and empties "src". Any other choice does nothing.
QCoro::Task<void> cloudMenuStep(std::weak_ptr<Component> component, CloudEditKind kind, CloudEditBusy busy,
                                QString choice);

// The edit control for `address`: an upload button when it is empty, else the "编辑" menu; each starts its step.
kit::WidgetRef cloudEditControl(std::weak_ptr<Component> component, const CloudEditKind& kind,
                                const CloudEditBusy& busy, const QString& address);
// A layer over the component's box holding `child` centred; in the designer it swallows every pointer event, so
// that the controls show but do nothing.
kit::WidgetRef cloudControlLayer(Component* component, kit::WidgetRef child);
