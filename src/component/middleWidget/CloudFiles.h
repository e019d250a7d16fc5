#pragma once
// The cloud-storage files of components that upload pictures: the interpreter installs the upload and deletion
// routines at start (the component library does not depend on it); without them uploads give "" and deletions
// false.
#include "base/Value.h"

#include <QCoro/QCoroTask>

#include <QtCore/QString>

#include <functional>
#include <memory>

class AppT;
class Component;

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

// Picks one picture (content as a stream) and uploads it under "<now ms>_<name>": the first public address
// that the upload answers, or "".
QCoro::Task<QString> cloudPickAndUploadImage(std::weak_ptr<Component> component);
