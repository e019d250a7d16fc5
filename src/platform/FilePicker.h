#pragma once
// Picking files: the desktop dialog, and a scripted stand-in for tests. Both read the picked files the same way.
#include "base/Value.h"

#include <QCoro/QCoroTask>

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <deque>
#include <optional>
#include <vector>

namespace platform {

enum class FileKind { Image, Video, Media, Audio, Custom, Any };

struct FilePickRequest {
    FileKind kind = FileKind::Image;
    QString title;
    // Extensions without the dot, for `Custom`.
    QStringList extensions;
    bool multiple = false;
    bool readData = true;
};

struct PickedFile {
    QString name;
    QString path;
    std::optional<QByteArray> data;
    qint64 size = 0;
};

// The content of a picked file as a stream that is read only when it is used (an upload), as scripts hold it.
class FileStreamValue final : public base::HostObject {
public:
    FileStreamValue(QString path, qint64 size)
        : path(std::move(path))
        , size(size) {}
    QString typeName() const override { return QStringLiteral("Stream<List<int>>"); }
    // At most `limit` bytes from the start of the file; none when it cannot be read.
    std::optional<QByteArray> read(qint64 limit) const;

    const QString path;
    const qint64 size;
};

class FilePicker {
public:
    virtual ~FilePicker() = default;
    // The picked files in the picker's order; empty when the user cancels.
    virtual QCoro::Task<std::vector<PickedFile>> pick(FilePickRequest request) = 0;

    // "image", "video", "media", "audio", "custom", "any"; anything else is "image".
    static FileKind kindFromName(const QString& name);
    // The dialog's name filter for a request, e.g. "Images (*.png *.jpg ...)".
    static QString nameFilter(const FilePickRequest& request);

protected:
    // Files that vanished or cannot be read are left out.
    static std::vector<PickedFile> readPicked(const QStringList& paths, bool readData);
};

// Qt's file dialog; needs the program to run a QApplication.
class DialogFilePicker final : public FilePicker {
public:
    QCoro::Task<std::vector<PickedFile>> pick(FilePickRequest request) override;
};

// Answers each pick with the next queued list of paths (an empty list is a cancel) and keeps the requests.
class ScriptedFilePicker final : public FilePicker {
public:
    std::deque<QStringList> answers;
    std::vector<FilePickRequest> requests;
    QCoro::Task<std::vector<PickedFile>> pick(FilePickRequest request) override;
};

} // namespace platform
