/*
 * Checks addresses and file paths before a Launcher hands them to the system, and reports the
 * outcome as a Status. Opener keeps the rules and the shared Launcher does the opening, so
 * exchanging the launcher leaves the rules in force. openUrl and canOpenUrl parse strictly and
 * apply the same scheme check, while openFile makes its own file checks and passes a local file
 * URL straight to launch.
 */
#include "platform/Opener.h"

#include <QtCore/QFileInfo>
#include <QtCore/QStandardPaths>
#include <QtGui/QDesktopServices>

using namespace Qt::Literals::StringLiterals;

namespace platform {

bool DesktopLauncher::launch(const QUrl& url) {
    return QDesktopServices::openUrl(url);
}

bool Launcher::canLaunch(const QUrl&) {
#if defined(Q_OS_WIN) || defined(Q_OS_MACOS)
    return true;
#else
    // Desktop Linux hands addresses to xdg-open; without it nothing can open them.
    return !QStandardPaths::findExecutable(u"xdg-open"_s).isEmpty();
#endif
}

// Web addresses follow `handlesWeb`, which lets a test play a desktop without a browser; other
// schemes count as handled.
bool RecordingLauncher::canLaunch(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return (scheme != u"http"_s && scheme != u"https"_s) || handlesWeb;
}

// The address is kept before the answer is given, so a refused launch shows in `launched` too.
bool RecordingLauncher::launch(const QUrl& url) {
    launched.push_back(url);
    return accept;
}

Opener::Opener(std::shared_ptr<Launcher> launcher)
    : launcher_(std::move(launcher)) {}

bool Opener::isAllowedUrl(const QUrl& url) {
    if (!url.isValid()) return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == u"http"_s || scheme == u"https"_s) return !url.host().isEmpty();
    // Neither scheme has a host, so the path carries the target: "tel:123" has the path "123" and
    // passes.
    if (scheme == u"mailto"_s || scheme == u"tel"_s) return !url.path().isEmpty();
    return false;
}

bool Opener::isProgramFile(const QString& path) {
    static const QStringList kinds = {u"exe"_s, u"com"_s,      u"bat"_s,     u"cmd"_s,  u"msi"_s, u"msp"_s, u"scr"_s,
                                      u"pif"_s, u"lnk"_s,      u"ps1"_s,     u"psm1"_s, u"vbs"_s, u"vbe"_s, u"js"_s,
                                      u"jse"_s, u"wsf"_s,      u"wsh"_s,     u"hta"_s,  u"cpl"_s, u"jar"_s, u"reg"_s,
                                      u"sh"_s,  u"appimage"_s, u"desktop"_s, u"url"_s};
    // suffix() is the part after the last dot, so "report.pdf.EXE" gives "exe" and is matched.
    return kinds.contains(QFileInfo(path).suffix().toLower());
}

Status Opener::openUrl(const QString& text) {
    const QUrl url(text, QUrl::StrictMode);
    // Asked first: a launcher without a handler may still answer that it started one.
    if (!isAllowedUrl(url) || !launcher_->canLaunch(url) || !launcher_->launch(url))
        return Status::failure(u"当前平台并不支持打开该url->"_s + text);
    return Status::success();
}

bool Opener::canOpenUrl(const QString& text) const {
    const QUrl url(text, QUrl::StrictMode);
    return isAllowedUrl(url) && launcher_->canLaunch(url);
}

Status Opener::openFile(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile()) return Status::failure(u"file not found: "_s + path);
    // The name list catches scripts that carry no execute permission; isExecutable catches
    // programs whose suffix is not listed.
    if (isProgramFile(path) || info.isExecutable())
        return Status::failure(u"programs and scripts are not opened: "_s + path);
    if (!launcher_->launch(QUrl::fromLocalFile(info.absoluteFilePath())))
        return Status::failure(u"the system cannot open "_s + path);
    return Status::success();
}

} // namespace platform
