#pragma once
// Opens web addresses and files with the system. Only http, https, mailto and tel addresses go out; a file is
// opened only when it exists and is not a program or script, since a downloaded program must never start
// from here.
#include "platform/Status.h"

#include <QtCore/QString>
#include <QtCore/QUrl>

#include <memory>
#include <vector>

namespace platform {

// What actually hands an address to the desktop.
class Launcher {
public:
    virtual ~Launcher() = default;
    virtual bool launch(const QUrl& url) = 0;
    // Whether an address of this kind has a handler on the desktop.
    virtual bool canLaunch(const QUrl& url);
};

class DesktopLauncher final : public Launcher {
public:
    bool launch(const QUrl& url) override;
};

// Test stand-in: keeps the addresses and answers `accept`.
class RecordingLauncher final : public Launcher {
public:
    std::vector<QUrl> launched;
    bool accept = true;
    bool handlesWeb = true;
    bool launch(const QUrl& url) override;
    bool canLaunch(const QUrl& url) override;
};

class Opener {
public:
    explicit Opener(std::shared_ptr<Launcher> launcher);

    // Whether `url` is an address this client hands to the system.
    static bool isAllowedUrl(const QUrl& url);
    // A program or script by its file name (".exe", ".bat", ".ps1" ...).
    static bool isProgramFile(const QString& path);

    Status openUrl(const QString& text);
    // Whether `text` is an allowed address that the system has a handler for.
    bool canOpenUrl(const QString& text) const;
    Status openFile(const QString& path);

private:
    std::shared_ptr<Launcher> launcher_;
};

} // namespace platform
