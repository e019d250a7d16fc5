/*
 * Builds form data and file parts, looks up headers and carries cancellation. Form data comes from
 * the same flattened fields as query text, with file values split off into parts. Copies of a
 * CancelToken share one state, so cancelling through one marks them all and aborts the replies
 * listed there.
 */
#include "platform/HttpTypes.h"

#include "platform/HttpEncoding.h"

#include "base/TextForm.h"

#include <QtCore/QFileInfo>
#include <QtNetwork/QNetworkReply>

namespace platform::http {

FilePart FilePart::fromBytes(QByteArray bytes, QString fileName, QString contentType) {
    return {std::move(fileName), std::move(contentType), std::move(bytes), {}};
}

FilePart FilePart::fromFile(QString path, QString fileName, QString contentType) {
    if (fileName.isEmpty()) fileName = QFileInfo(path).fileName();
    return {std::move(fileName), std::move(contentType), {}, std::move(path)};
}

// A path wins over the bytes, and the file is looked up at each call; a missing file counts as 0.
qint64 FilePart::size() const {
    return path.isEmpty() ? bytes.size() : QFileInfo(path).size();
}

FormData FormData::fromMap(const base::Map& map, ListFormat format) {
    FormData form;
    for (auto& [name, value] : flattenFields(map, format)) {
        if (auto* file = value.asObject<FileValue>())
            form.addFile(std::move(name), file->part);
        else
            form.add(std::move(name), fieldText(value));
    }
    return form;
}

CancelToken::CancelToken()
    : state_(std::make_shared<State>()) {}

void CancelToken::cancel() {
    // Aborting a reply can run its finished handlers at once, so the flag is set and the list
    // emptied beforehand; a handler that changes the list cannot upset the loop below.
    state_->cancelled = true;
    const auto replies = std::move(state_->replies);
    state_->replies.clear();
    for (const auto& reply : replies)
        if (reply) reply->abort();
}

bool CancelToken::isCancelled() const {
    return state_->cancelled;
}

void Request::setHeader(const QString& name, const QString& value) {
    for (auto& h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0) {
            // The first match keeps its place and spelling; just its value changes.
            h.second = value;
            return;
        }
    headers.append({name, value});
}

std::optional<QString> Request::header(const QString& name) const {
    for (const auto& h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0) return h.second;
    return std::nullopt;
}

std::optional<QString> Response::header(const QString& name) const {
    const QByteArray wanted = name.toLatin1();
    for (const auto& h : headers)
        if (h.first.compare(wanted, Qt::CaseInsensitive) == 0) return QString::fromUtf8(h.second);
    return std::nullopt;
}

void Response::fail(ErrorKind kind, QString message) {
    error = kind;
    errorMessage = std::move(message);
}

} // namespace platform::http
