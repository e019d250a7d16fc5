/*
 * Lets the user choose files and turns the chosen paths into PickedFile records. The dialog form
 * builds a name filter, shows the dialog and passes the paths to readPicked; the scripted form
 * takes its paths from a queue and uses the same function, so both treat files alike. A cancelled
 * dialog or an empty queue gives an empty result, not an error.
 */
#include "platform/FilePicker.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFileDialog>

using namespace Qt::Literals::StringLiterals;

namespace platform {
namespace {

// Accepts extensions with or without leading dots: ".png" and "png" both become "*.png", and an
// entry made only of dots is dropped.
QStringList patterns(const QStringList& extensions) {
    QStringList out;
    for (QString e : extensions) {
        while (e.startsWith(u'.'))
            e.remove(0, 1);
        if (!e.isEmpty()) out << u"*."_s + e;
    }
    return out;
}

const QStringList kImage = {u"png"_s, u"jpg"_s, u"jpeg"_s, u"gif"_s, u"bmp"_s, u"webp"_s};
const QStringList kVideo = {u"mp4"_s, u"mov"_s, u"avi"_s, u"mkv"_s, u"wmv"_s, u"flv"_s, u"webm"_s};
const QStringList kAudio = {u"mp3"_s, u"wav"_s, u"aac"_s, u"flac"_s, u"ogg"_s, u"m4a"_s, u"wma"_s};

} // namespace

// An unknown or empty name counts as an image request.
FileKind FilePicker::kindFromName(const QString& name) {
    if (name == u"video"_s) return FileKind::Video;
    if (name == u"media"_s) return FileKind::Media;
    if (name == u"audio"_s) return FileKind::Audio;
    if (name == u"custom"_s) return FileKind::Custom;
    if (name == u"any"_s) return FileKind::Any;
    return FileKind::Image;
}

QString FilePicker::nameFilter(const FilePickRequest& request) {
    switch (request.kind) {
    case FileKind::Image:
        return u"Images (%1)"_s.arg(patterns(kImage).join(u' '));
    case FileKind::Video:
        return u"Videos (%1)"_s.arg(patterns(kVideo).join(u' '));
    case FileKind::Media:
        return u"Images and videos (%1)"_s.arg(patterns(kImage + kVideo).join(u' '));
    case FileKind::Audio:
        return u"Audio (%1)"_s.arg(patterns(kAudio).join(u' '));
    // Without a usable extension the filter falls back to all files, since an empty pattern list
    // would match nothing useful.
    case FileKind::Custom:
        if (const QStringList p = patterns(request.extensions); !p.isEmpty()) return u"Files (%1)"_s.arg(p.join(u' '));
        break;
    case FileKind::Any:
        break;
    }
    return u"All files (*)"_s;
}

// Keeps the order of the paths but skips folders, missing files and, when data is wanted, files
// that cannot be opened. The result can therefore be shorter than the input.
std::vector<PickedFile> FilePicker::readPicked(const QStringList& paths, bool readData) {
    std::vector<PickedFile> out;
    for (const QString& path : paths) {
        const QFileInfo info(path);
        if (!info.isFile()) continue;
        PickedFile file{info.fileName(), info.absoluteFilePath(), std::nullopt, info.size()};
        if (readData) {
            QFile f(path);
            if (!f.open(QIODevice::ReadOnly)) continue;
            file.data = f.readAll();
            // The file may have changed since its size was queried, so the size follows the bytes
            // actually read.
            file.size = file.data->size();
        }
        out.push_back(std::move(file));
    }
    return out;
}

QCoro::Task<std::vector<PickedFile>> DialogFilePicker::pick(FilePickRequest request) {
    // QFileDialog is a widget and needs a QApplication; a plain QGuiApplication is not enough.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        qWarning("file picker: the program runs no QApplication, so no dialog can open");
        co_return std::vector<PickedFile>{};
    }
    const QString filter = nameFilter(request);
    QStringList paths;
    // These static calls return only when the dialog has closed, so the coroutine does not suspend
    // here.
    if (request.multiple) {
        paths = QFileDialog::getOpenFileNames(nullptr, request.title, QString(), filter);
    } else if (const QString one = QFileDialog::getOpenFileName(nullptr, request.title, QString(), filter);
               !one.isEmpty()) {
        paths << one;
    }
    co_return readPicked(paths, request.readData);
}

QCoro::Task<std::vector<PickedFile>> ScriptedFilePicker::pick(FilePickRequest request) {
    // Read before the request is moved into the record, after which its contents can no longer be
    // relied on.
    const bool readData = request.readData;
    requests.push_back(std::move(request));
    QStringList paths;
    if (!answers.empty()) {
        paths = answers.front();
        answers.pop_front();
    }
    co_return readPicked(paths, readData);
}

// Opens the file anew and reads from its start on each call. A negative limit counts as 0 and
// gives an empty array, while no value means the file could not be opened.
std::optional<QByteArray> FileStreamValue::read(qint64 limit) const {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    return file.read(std::max<qint64>(limit, 0));
}

} // namespace platform
