// The client in a real window: a virtual X display, the platform stand-in, and varn-client on the xcb platform,
// driven with real key and mouse events (xdotool) as a user would: sign in (Enter in the password field), choose an
// identity, open an entry of the application centre and leave it with Escape, then open the web application.
// Screenshots come from the display's own frame buffer; each is checked against the layout file the client keeps.
// Every wait is for a condition the layout file shows (the window has the keyboard, a field has the focus, a box
// holds still inside the window, a click's effect), with bounds far above what a loaded machine needs; a click whose
// effect does not come is made again where its target now lies.
#include "support/SpinUntil.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QFile>
#include <QtCore/QLibrary>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtCore/QtEndian>
#include <QtGui/QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <thread>

#include <signal.h>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int kLongWaitMs = testsupport::kHangCapMs;
const QSize kWindowSize(1000, 700);

void spin(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Polls `done` until it holds or `boundMs` have passed.
bool waitFor(const std::function<bool()>& done, int boundMs = kLongWaitMs) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > boundMs) return false;
        spin(100);
    }
    return true;
}

QString tool(const QString& name) {
    return QStandardPaths::findExecutable(name);
}

// An X window dump (the frame buffer file of the virtual display) as an image: 24-bit colour in 32-bit pixels.
QImage readXwd(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray data = f.readAll();
    if (data.size() < 100) return {};
    const auto field = [&data](int i) { return qFromBigEndian<quint32>(data.constData() + 4 * i); };
    const quint32 headerSize = field(0), width = field(4), height = field(5), byteOrder = field(7),
                  bitsPerPixel = field(11), bytesPerLine = field(12), colours = field(19);
    const qint64 start = qint64(headerSize) + qint64(colours) * 12;
    if (bitsPerPixel != 32 || start + qint64(bytesPerLine) * height > data.size()) return {};
    QImage image(int(width), int(height), QImage::Format_RGB32);
    for (quint32 y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const uchar*>(data.constData() + start + qint64(y) * bytesPerLine);
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(int(y)));
        for (quint32 x = 0; x < width; ++x) {
            const quint32 p =
                byteOrder == 0 ? qFromLittleEndian<quint32>(row + 4 * x) : qFromBigEndian<quint32>(row + 4 * x);
            out[x] = 0xFF000000u | (p & 0xFFFFFFu);
        }
    }
    return image;
}

// Pixels that stand out from the most common colour of the area: the ink of text or icons on their background.
int inkIn(const QImage& image, const QRect& area) {
    const QRect r = area.intersected(image.rect());
    std::map<QRgb, int> counts;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            ++counts[image.pixel(x, y)];
    if (counts.empty()) return 0;
    const QRgb ground =
        std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
    int ink = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (std::abs(qGray(p) - qGray(ground)) > 60) ++ink;
        }
    return ink;
}

int colourCount(const QImage& image, const QRect& area) {
    std::set<QRgb> seen;
    const QRect r = area.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); y += 2)
        for (int x = r.left(); x <= r.right(); x += 2)
            seen.insert(image.pixel(x, y));
    return int(seen.size());
}

class WindowedRun : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        for (const char* name : {"Xvfb", "xdotool"})
            if (tool(QString::fromLatin1(name)).isEmpty())
                GTEST_SKIP() << name << " is missing: scripts/setup installs it";
        ASSERT_TRUE(startDisplay()) << "no virtual display would start";
        ASSERT_TRUE(startStandIn());
        startClient();
    }
    void TearDown() override {
        for (QProcess* p : {&client, &standIn, &display}) {
            if (p->state() == QProcess::NotRunning) continue;
            p->terminate();
            if (!p->waitForFinished(20000)) p->kill();
            p->waitForFinished(5000);
        }
        if (HasFailure()) {
            clientOutput += client.readAll();
            std::fprintf(stderr, "client (%s, exit %d) output:\n%s\nlayout:\n%s\n",
                         client.errorString().toUtf8().constData(), client.exitCode(), clientOutput.constData(),
                         layoutText().toUtf8().constData());
        }
    }

    bool startDisplay() {
        const QString wanted = qEnvironmentVariable("VARN_TEST_DISPLAY");
        for (int n = 120; n < 180; ++n) {
            QString name = u":"_s + QString::number(n);
            if (!wanted.isEmpty()) {
                name = wanted;
            } else if (QFile::exists(u"/tmp/.X11-unix/X%1"_s.arg(n)) || QFile::exists(u"/tmp/.X%1-lock"_s.arg(n))) {
                continue;
            }
            // No key repeat: on a busy machine a key may stay down long enough to repeat between xdotool's down and up.
            display.start(tool(u"Xvfb"_s), {name, u"-screen"_s, u"0"_s, u"1280x800x24"_s, u"-fbdir"_s, dir.path(),
                                            u"-nolisten"_s, u"tcp"_s, u"-r"_s});
            const QString socket = u"/tmp/.X11-unix/X"_s + name.mid(1).section(u'.', 0, 0);
            if (waitFor([&] { return QFile::exists(socket) || display.state() == QProcess::NotRunning; }) &&
                display.state() == QProcess::Running) {
                displayName = name;
                return true;
            }
            display.kill();
            display.waitForFinished(5000);
            if (!wanted.isEmpty()) return false;
        }
        return false;
    }

    bool startStandIn() {
        standIn.start(
            QString::fromUtf8(VARN_DEVSERVER),
            {u"--port"_s, u"0"_s, u"--root"_s, QString::fromUtf8(VARN_SOURCE_DIR) + u"/fixtures/devserver"_s});
        QByteArray said;
        const QRegularExpression listening(u"listening on (http://127\\.0\\.0\\.1:\\d+)"_s);
        QRegularExpressionMatch m;
        if (!waitFor([&] {
                said += standIn.readAllStandardOutput();
                m = listening.match(QString::fromUtf8(said));
                return m.hasMatch() || standIn.state() == QProcess::NotRunning;
            }))
            return false;
        base = m.captured(1);
        return m.hasMatch();
    }

    void startClient() {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
        env.insert(u"DISPLAY"_s, displayName);
        env.remove(u"WAYLAND_DISPLAY"_s);
        env.insert(u"VARN_DATA_FOLDER"_s, dir.filePath(u"data"_s));
        const QString api = base + u"/api"_s;
        for (const char* key :
             {"VARN_API_LOCAL", "VARN_ACCOUNT_PRODUCTION", "VARN_MERCHANT_PRODUCTION", "VARN_AGENCY_LOCAL"})
            env.insert(QString::fromLatin1(key), api);
        env.insert(u"VARN_BUCKET_BASEURL"_s, base + u"/"_s);
        env.insert(u"VARN_UPDATE_BASEURL"_s, base + u"/update/"_s);
        QDir().mkpath(dir.filePath(u"data"_s));
        client.setProcessEnvironment(env);
        client.setProcessChannelMode(QProcess::MergedChannels);
        QObject::connect(&client, &QProcess::readyRead, [this] { clientOutput += client.readAll(); });
        client.start(QString::fromUtf8(VARN_CLIENT), {u"--dev-mode"_s, u"2"_s, u"--size"_s, u"1000x700"_s,
                                                      u"--layout-file"_s, dir.filePath(u"layout.txt"_s)});
        client.waitForStarted(kLongWaitMs);
    }

    QString layoutText() const {
        QFile f(dir.filePath(u"layout.txt"_s));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    bool layoutHas(const QString& pattern) const {
        return layoutText().contains(QRegularExpression(pattern, QRegularExpression::MultilineOption));
    }
    QString shownApp() const {
        const QRegularExpressionMatch m =
            QRegularExpression(u"^app: (\\S*)"_s, QRegularExpression::MultilineOption).match(layoutText());
        return m.hasMatch() ? m.captured(1) : QString();
    }
    // The rectangle of the first layout line that matches `pattern` (before its "rect=").
    std::optional<QRect> rectOf(const QString& pattern) const {
        const QRegularExpression line(pattern + u"[^\\n]*?rect=\\((-?[\\d.]+), (-?[\\d.]+), ([\\d.]+)x([\\d.]+)\\)"_s,
                                      QRegularExpression::MultilineOption);
        const QRegularExpressionMatch m = line.match(layoutText());
        if (!m.hasMatch()) return std::nullopt;
        return QRectF(m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(),
                      m.captured(4).toDouble())
            .toAlignedRect();
    }
    // A labelled box of the view, found by its label.
    std::optional<QRect> labelled(const QString& label) const {
        return rectOf(u"^\\s*\""_s + QRegularExpression::escape(label) + u"\""_s);
    }
    // The box `find` gives once it lies inside the window and has held its place for a while (the client rewrites
    // its layout file every fifth of a second): a page still sliding in or a list still scrolling moves it with
    // every frame. Should a busy client draw no frame in that while, the click that follows is made again.
    std::optional<QRect> waitForRect(const std::function<std::optional<QRect>()>& find, int boundMs = kLongWaitMs) {
        const QRect inside(QPoint(0, 0), kWindowSize);
        std::optional<QRect> r, last;
        QElapsedTimer held;
        const bool found = waitFor(
            [&] {
                r = find();
                if (!r || r->isEmpty() || !inside.contains(*r) || r != last) {
                    last = r;
                    held.start();
                    return !clientRunning();
                }
                return held.elapsed() >= 600 || !clientRunning();
            },
            boundMs);
        return found && clientRunning() ? r : std::nullopt;
    }
    bool clientRunning() const { return client.state() != QProcess::NotRunning; }

    QString xdotool(const QStringList& args) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"DISPLAY"_s, displayName);
        p.setProcessEnvironment(env);
        p.start(tool(u"xdotool"_s), args);
        if (!p.waitForFinished(kLongWaitMs)) {
            p.kill();
            p.waitForFinished(5000);
        }
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }
    // The client's window and where it lies on the screen.
    bool findWindow() {
        return waitFor([&] {
            const QStringList ids =
                xdotool({u"search"_s, u"--onlyvisible"_s, u"--pid"_s, QString::number(client.processId())})
                    .split(u'\n', Qt::SkipEmptyParts);
            if (ids.isEmpty()) return !clientRunning();
            // The client has helper windows of a pixel or so beside its own: the largest is the one a user sees.
            int largest = 0;
            for (const QString& id : ids) {
                const QString shell = xdotool({u"getwindowgeometry"_s, u"--shell"_s, id});
                const auto value = [&shell](const QString& key) {
                    const QRegularExpressionMatch m =
                        QRegularExpression(u"^"_s + key + u"=(-?\\d+)"_s, QRegularExpression::MultilineOption)
                            .match(shell);
                    return m.hasMatch() ? m.captured(1).toInt() : -1;
                };
                const int area = value(u"WIDTH"_s) * value(u"HEIGHT"_s);
                if (area <= largest) continue;
                largest = area;
                window = id;
                origin = {value(u"X"_s), value(u"Y"_s)};
            }
            return largest > 1 && origin.x() >= 0 && origin.y() >= 0;
        });
    }
    // Without a window manager nothing gives the window the keyboard (a user's first click would, on a desktop):
    // the test sets the display's input focus on it and waits until the client says its window is active.
    bool focusWindow() {
        for (int attempt = 0; attempt < 5 && clientRunning(); ++attempt) {
            xdotool({u"windowfocus"_s, u"--sync"_s, window});
            if (waitFor([&] { return layoutHas(u"^window: active$"_s) || !clientRunning(); }, 20000))
                return clientRunning();
        }
        return false;
    }
    // A real click: the pointer moves onto the middle of `r` (window coordinates) and the first button goes down
    // and up there.
    void click(const QRect& r) {
        const QPoint at = origin + r.center();
        xdotool({u"mousemove"_s, QString::number(at.x()), QString::number(at.y())});
        xdotool({u"click"_s, u"1"_s});
    }
    // Clicks the box `find` gives until `done` holds: a click that found the view still moving is made again
    // where the box now lies.
    bool clickUntil(const std::function<std::optional<QRect>()>& find, const std::function<bool()>& done) {
        for (int attempt = 0; attempt < 5 && clientRunning(); ++attempt) {
            const auto r = waitForRect(find);
            if (!r) return done();
            click(*r);
            if (waitFor([&] { return done() || !clientRunning(); }, 20000)) return clientRunning();
        }
        return false;
    }
    // The field of `alias` takes the keys: clicked until the client says it has the focus.
    bool focusField(const QString& alias) {
        const QString field = u"TextFieldT id=\\d+ alias="_s + alias + u" "_s;
        return clickUntil([&] { return rectOf(field); }, [&] { return layoutHas(field + u"[^\\n]*focused"_s); });
    }
    void type(const QString& text) { xdotool({u"type"_s, u"--delay"_s, u"40"_s, text}); }
    void key(const QString& name) { xdotool({u"key"_s, name}); }

    // What the display shows now, saved beside the test for a look; the window's part of it.
    QImage screenshot(const QString& name) {
        const QImage screen = readXwd(dir.filePath(u"Xvfb_screen0"_s));
        keep(screen, name);
        return screen.copy(QRect(origin, kWindowSize));
    }
    static void keep(const QImage& screen, const QString& name) {
        const QString out = QDir(QCoreApplication::applicationDirPath()).filePath(u"windowed-"_s + name + u".png"_s);
        screen.save(out);
        std::fprintf(stderr, "screenshot: %s\n", out.toUtf8().constData());
    }
    // The shot is not blank, and the box the layout gives for `label` holds ink (its text or icon).
    void expectShows(const QImage& shot, const QRect& box, const char* what) {
        EXPECT_GT(colourCount(shot, shot.rect()), 8) << what << ": the window is blank";
        EXPECT_GT(inkIn(shot, box), 10) << what << ": nothing drawn at " << box.x() << "," << box.y() << " "
                                        << box.width() << "x" << box.height();
    }

    // Signs in as the stand-in's administrator (Enter in the password field) and picks its first identity.
    bool signInAsAdministrator() {
        if (!waitForRect([&] { return rectOf(u"TextFieldT id=\\d+ alias=account"_s); }) || !findWindow() ||
            !focusWindow())
            return false;
        bool typed = false;
        for (int attempt = 0; attempt < 5 && !typed && clientRunning(); ++attempt) {
            if (!focusField(u"account"_s)) return false;
            key(u"ctrl+a"_s);
            key(u"BackSpace"_s);
            type(u"admin"_s);
            typed =
                waitFor([&] { return layoutHas(u"alias=account [^\\n]*data=\"admin\""_s) || !clientRunning(); }, 20000);
        }
        if (!typed || !focusField(u"password"_s)) return false;
        type(u"admin-pass"_s);
        key(u"Return"_s);
        if (!waitFor([&] { return labelled(u"塔默平台管理"_s) || !clientRunning(); })) return false;
        return clickUntil([&] { return labelled(u"塔默平台管理"_s); },
                          [&] { return shownApp() == u"adminHome"_s && labelled(u"会员卡"_s); });
    }
    // The stand-in goes, and comes back on the same address.
    void stopStandIn() {
        standIn.terminate();
        if (!standIn.waitForFinished(20000)) standIn.kill();
        standIn.waitForFinished(5000);
    }
    bool restartStandIn() {
        standIn.start(QString::fromUtf8(VARN_DEVSERVER),
                      {u"--port"_s, base.section(u':', -1), u"--root"_s,
                       QString::fromUtf8(VARN_SOURCE_DIR) + u"/fixtures/devserver"_s});
        QByteArray said;
        return waitFor([&] {
                   said += standIn.readAllStandardOutput();
                   return said.contains("listening on") || standIn.state() == QProcess::NotRunning;
               }) &&
               standIn.state() == QProcess::Running;
    }
    // The red of failure toasts, fading ones too, where their stack stands: the lower middle of the window.
    static int redIn(const QImage& shot) {
        int red = 0;
        for (int y = shot.height() * 3 / 4; y < shot.height(); ++y)
            for (int x = shot.width() * 3 / 20; x < shot.width() * 17 / 20; ++x) {
                const QRgb p = shot.pixel(x, y);
                red += qRed(p) > 150 && qRed(p) - qGreen(p) > 40 && qRed(p) - qBlue(p) > 40;
            }
        return red;
    }
    QImage windowShot() { return readXwd(dir.filePath(u"Xvfb_screen0"_s)).copy(QRect(origin, kWindowSize)); }
    // Scrolls the home page until the web application's entry is on screen and opens it.
    bool openWebApplication() {
        const auto onScreen = [](const std::optional<QRect>& r) { return r && r->top() > 200 && r->bottom() < 600; };
        for (int turn = 0; turn < 40 && !onScreen(labelled(u"积分商城"_s)) && clientRunning(); ++turn) {
            const auto before = labelled(u"积分商城"_s);
            xdotool({u"mousemove"_s, QString::number(origin.x() + 500), QString::number(origin.y() + 400)});
            xdotool({u"click"_s, u"5"_s});
            waitFor([&] { return labelled(u"积分商城"_s) != before; }, 5000);
        }
        return onScreen(labelled(u"积分商城"_s)) &&
               clickUntil([&] { return labelled(u"积分商城"_s); }, [&] { return !labelled(u"积分商城"_s); });
    }
    // The processes that `pid` started, and theirs.
    static std::set<qint64> descendants(qint64 pid) {
        std::map<qint64, qint64> parents;
        for (const QString& entry : QDir(u"/proc"_s).entryList(QDir::Dirs)) {
            bool number = false;
            const qint64 child = entry.toLongLong(&number);
            if (!number) continue;
            QFile stat(u"/proc/"_s + entry + u"/stat"_s);
            if (!stat.open(QIODevice::ReadOnly)) continue;
            // pid (name) state ppid ...: the name may hold spaces, the last ')' ends it.
            const QByteArray line = stat.readAll();
            const QList<QByteArray> rest = line.mid(line.lastIndexOf(')') + 2).split(' ');
            if (rest.size() > 1) parents[child] = rest[1].toLongLong();
        }
        std::set<qint64> found{pid};
        for (bool grew = true; grew;) {
            grew = false;
            for (const auto& [child, parent] : parents)
                if (found.count(parent) && found.insert(child).second) grew = true;
        }
        found.erase(pid);
        return found;
    }
    // A process's state letter ('R', 'S', 'T' stopped, 'Z' ended), or 0 when there is no such process.
    static char processState(qint64 pid) {
        QFile stat(u"/proc/"_s + QString::number(pid) + u"/stat"_s);
        if (!stat.open(QIODevice::ReadOnly)) return 0;
        const QByteArray line = stat.readAll();
        const qsizetype at = line.lastIndexOf(')') + 2;
        return at > 1 && at < line.size() ? line.at(at) : 0;
    }
    static bool alive(qint64 pid) {
        const char state = processState(pid);
        return state && state != 'Z';
    }
    // What a window manager sends when the window's close button is pressed (there is none on the bare display).
    // A window manager's connection stays open; this one waits until the server has taken the request before it
    // hangs up: a busy server that sees a request and the hang-up together drops the request with the connection.
    // With `busyServer` the display server stands still for a second, as a loaded one may, while the request
    // reaches it.
    bool closeWindowAsTheDesktopDoes(bool busyServer = false) {
        QLibrary xcb(u"xcb"_s, 1);
        struct Cookie {
            unsigned int sequence;
        };
        struct AtomReply {
            quint8 responseType, pad;
            quint16 sequence;
            quint32 length, atom;
        };
        const auto connect = reinterpret_cast<void* (*)(const char*, int*)>(xcb.resolve("xcb_connect"));
        const auto intern =
            reinterpret_cast<Cookie (*)(void*, quint8, quint16, const char*)>(xcb.resolve("xcb_intern_atom"));
        const auto reply =
            reinterpret_cast<AtomReply* (*)(void*, Cookie, void**)>(xcb.resolve("xcb_intern_atom_reply"));
        const auto send = reinterpret_cast<Cookie (*)(void*, quint8, quint32, quint32, const char*)>(
            xcb.resolve("xcb_send_event_checked"));
        // The server's answer to the request: an error, or none once it has carried it out.
        const auto check = reinterpret_cast<void* (*)(void*, Cookie)>(xcb.resolve("xcb_request_check"));
        const auto disconnect = reinterpret_cast<void (*)(void*)>(xcb.resolve("xcb_disconnect"));
        if (!connect || !intern || !reply || !send || !check || !disconnect) return false;
        void* c = connect(displayName.toUtf8().constData(), nullptr);
        if (!c) return false;
        const auto atom = [&](const char* name) {
            AtomReply* r = reply(c, intern(c, 0, quint16(std::strlen(name)), name), nullptr);
            const quint32 a = r ? r->atom : 0;
            std::free(r);
            return a;
        };
        const quint32 protocols = atom("WM_PROTOCOLS"), deleteWindow = atom("WM_DELETE_WINDOW");
        // A client message event: type 33, format 32, the window, its type and the protocol asked for.
        char event[32] = {};
        event[0] = 33;
        event[1] = 32;
        const quint32 fields[] = {window.toUInt(), protocols, deleteWindow};
        std::memcpy(event + 4, fields, sizeof fields);
        std::thread resume;
        if (busyServer) {
            const auto server = pid_t(display.processId());
            ::kill(server, SIGSTOP);
            waitFor([&] { return processState(server) == 'T'; });
            resume = std::thread([server] {
                std::this_thread::sleep_for(std::chrono::seconds(1));
                ::kill(server, SIGCONT);
            });
        }
        void* error = check(c, send(c, 0, window.toUInt(), 0, event));
        if (resume.joinable()) resume.join();
        std::free(error);
        disconnect(c);
        return protocols && deleteWindow && !error;
    }

    // Keyboard only: the box of the focused control as the client's layout file gives it ("focus: rect=...").
    std::optional<QRect> focusRect() const { return rectOf(u"^focus:"_s); }
    // A control's box, not that of a whole page (the scope of a route holds the focus when no control does).
    bool focusOn(const std::optional<QRect>& target) const {
        const auto f = focusRect();
        return f && target && f->contains(target->center()) && f->height() < kWindowSize.height() / 2;
    }
    // Presses `keyName` until `done` holds, each press waiting for the focus to move (or `done`), at most `presses`
    // times.
    bool pressUntil(const QString& keyName, const std::function<bool()>& done, int presses = 30) {
        for (int i = 0; i < presses && clientRunning(); ++i) {
            if (done()) return true;
            const auto before = focusRect();
            key(keyName);
            waitFor([&] { return done() || focusRect() != before || !clientRunning(); }, 10000);
        }
        return done() && clientRunning();
    }
    // Presses `keyName` until `effect` holds: as with a click, a press whose effect does not come (a busy client
    // may drop it) is made again, at most three times.
    bool pressForEffect(const QString& keyName, const std::function<bool()>& effect) {
        for (int attempt = 0; attempt < 3 && clientRunning(); ++attempt) {
            if (attempt) std::fprintf(stderr, "%s pressed again\n", keyName.toUtf8().constData());
            key(keyName);
            if (waitFor([&] { return effect() || !clientRunning(); }, 20000)) return clientRunning();
        }
        return false;
    }
    // Every labelled box of the view with this label, in the order of the layout file (the topmost route last).
    std::vector<QRect> allLabelled(const QString& label) const {
        std::vector<QRect> found;
        const QRegularExpression line(u"^\\s*\""_s + QRegularExpression::escape(label) +
                                          u"\"[^\\n]*?rect=\\((-?[\\d.]+), (-?[\\d.]+), ([\\d.]+)x([\\d.]+)\\)"_s,
                                      QRegularExpression::MultilineOption);
        for (auto it = line.globalMatch(layoutText()); it.hasNext();) {
            const auto m = it.next();
            found.push_back(QRectF(m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(),
                                   m.captured(4).toDouble())
                                .toAlignedRect());
        }
        return found;
    }
    std::optional<QRect> lastLabelled(const QString& label) const {
        const auto all = allLabelled(label);
        return all.empty() ? std::nullopt : std::optional<QRect>(all.back());
    }
    // Signs in and picks the first identity with keys alone: Tab to each field, typing, Enter; Down to the identity
    // and Enter.
    void signInByKeyboard() {
        ASSERT_TRUE(waitForRect([&] { return rectOf(u"TextFieldT id=\\d+ alias=account"_s); }))
            << "the sign-in application did not show";
        ASSERT_TRUE(findWindow()) << "no window of the client on the display";
        ASSERT_TRUE(focusWindow()) << "the client's window did not get the keyboard";
        const QString account = u"TextFieldT id=\\d+ alias=account [^\\n]*focused"_s;
        ASSERT_TRUE(pressUntil(u"Tab"_s, [&] { return layoutHas(account); })) << "Tab did not reach the account field";
        type(u"admin"_s);
        ASSERT_TRUE(
            waitFor([&] { return layoutHas(u"alias=account [^\\n]*data=\"admin\""_s) || !clientRunning(); }, 20000));
        const QString password = u"TextFieldT id=\\d+ alias=password [^\\n]*focused"_s;
        ASSERT_TRUE(pressUntil(u"Tab"_s, [&] { return layoutHas(password); }))
            << "Tab did not reach the password field";
        type(u"admin-pass"_s);
        key(u"Return"_s);
        ASSERT_TRUE(waitFor([&] { return labelled(u"塔默平台管理"_s) || !clientRunning(); }) && clientRunning())
            << "the guide did not show after Enter";
        ASSERT_TRUE(pressUntil(u"Down"_s, [&] { return focusOn(labelled(u"塔默平台管理"_s)); }))
            << "the arrow keys did not reach the identity";
        expectShows(screenshot(u"keys-identity"_s), *labelled(u"塔默平台管理"_s), "focused identity");
        ASSERT_TRUE(pressForEffect(u"Return"_s, [&] { return shownApp() == u"adminHome"_s && labelled(u"会员卡"_s); }))
            << "Enter on the identity did not open the home page";
    }
    // Opens the sign-out confirm from the home page's bar: Shift+Tab goes backwards to its button.
    void openSignOutConfirm() {
        ASSERT_TRUE(pressUntil(u"shift+Tab"_s, [&] { return focusOn(labelled(u"退出登录"_s)); }))
            << "Shift+Tab did not reach 退出登录";
        ASSERT_TRUE(pressForEffect(u"Return"_s, [&] { return labelled(u"确定退出当前账号吗？"_s).has_value(); }))
            << "Enter did not open the confirm";
    }

    QTemporaryDir dir;
    QProcess display, standIn, client;
    QString displayName, base, window;
    QPoint origin;
    QByteArray clientOutput;
};

TEST_F(WindowedRun, SignInOpenAnEntryGoBackAndOpenTheWebApplication) {
    // The sign-in application: account and password typed, Enter in the password field signs in.
    ASSERT_TRUE(waitForRect([&] { return rectOf(u"TextFieldT id=\\d+ alias=account"_s); }))
        << "the sign-in application did not show";
    ASSERT_TRUE(findWindow()) << "no window of the client on the display";
    ASSERT_TRUE(focusWindow()) << "the client's window did not get the keyboard";
    // Each try clears the field first: what reached it is then all that was typed.
    bool accountTyped = false;
    for (int attempt = 0; attempt < 5 && !accountTyped && clientRunning(); ++attempt) {
        ASSERT_TRUE(focusField(u"account"_s)) << "the account field did not take the focus";
        key(u"ctrl+a"_s);
        key(u"BackSpace"_s);
        type(u"admin"_s);
        accountTyped =
            waitFor([&] { return layoutHas(u"alias=account [^\\n]*data=\"admin\""_s) || !clientRunning(); }, 20000) &&
            clientRunning();
    }
    ASSERT_TRUE(accountTyped) << "the typing did not reach the account field";
    ASSERT_TRUE(focusField(u"password"_s)) << "the password field did not take the focus";
    type(u"admin-pass"_s);
    const auto title = rectOf(u"TextT id=5 (?=[^\\n]*data=\"登录\")"_s);
    ASSERT_TRUE(title);
    expectShows(screenshot(u"sign-in"_s), *title, "sign-in title");
    key(u"Return"_s);

    // The guide lists the administrator's identities: the first is its own organisation.
    ASSERT_TRUE(waitFor([&] { return labelled(u"塔默平台管理"_s) || !clientRunning(); }) && clientRunning())
        << "the guide did not show after Enter";
    ASSERT_TRUE(clickUntil([&] { return labelled(u"塔默平台管理"_s); },
                           [&] { return shownApp() == u"adminHome"_s && labelled(u"会员卡"_s); }))
        << "the identity did not open the home page";

    // Home: the application centre with its groups; an entry opens its application.
    const auto entry = waitForRect([&] { return labelled(u"会员卡"_s); });
    ASSERT_TRUE(entry) << "the application centre did not show";
    expectShows(screenshot(u"home"_s), *entry, "entry of the application centre");
    ASSERT_TRUE(clickUntil([&] { return labelled(u"会员卡"_s); }, [&] { return shownApp() == u"memberCard"_s; }))
        << "the entry did not open its application";
    const auto page = waitForRect([&] { return rectOf(u"PageT id=\\d+[^\\n]*route=/ "_s); });
    ASSERT_TRUE(page);
    const QImage opened = screenshot(u"entry"_s);
    EXPECT_GT(colourCount(opened, opened.rect()), 8);

    // Escape goes back to the home page.
    ASSERT_TRUE(layoutHas(u"^window: active$"_s)) << "the window lost the keyboard";
    key(u"Escape"_s);
    ASSERT_TRUE(waitFor([&] { return shownApp() != u"memberCard"_s && labelled(u"积分商城"_s); }))
        << "Escape did not go back";
    // The home page's line of recent entries has the entry just opened first, without a tap on it.
    EXPECT_TRUE(waitFor([&] { return layoutHas(u"alias=recentText [^\\n]*data=\"最近使用：  会员卡  "_s); }))
        << "the recent entries did not follow the entry opened";

    // The web application's entry lies below the fold: the wheel brings it up, then a click opens it. The client
    // survives it (run as root here) and its page draws into the window.
    ASSERT_TRUE(openWebApplication()) << "the web application's entry did not come up or did not open it";
    // Below the bar that shows while the package loads, above the loading ring: the page's own text.
    const QRect heading(100, 90, 800, 200);
    // The shot that shows the page is the one kept: the page may draw again (and blank for a frame) at any time.
    QImage web;
    const bool drawn = waitFor([&] {
        if (!clientRunning()) return true;
        web = readXwd(dir.filePath(u"Xvfb_screen0"_s));
        return !labelled(u"积分商城"_s) && inkIn(web.copy(QRect(origin, kWindowSize)), heading) > 150;
    });
    ASSERT_TRUE(clientRunning()) << "the client ended with the web application";
    ASSERT_TRUE(drawn) << "the web page did not draw";
    keep(web, u"web"_s);
    expectShows(web.copy(QRect(origin, kWindowSize)), heading, "web page text");

    // Keys reach the page: Tab goes into it and on to its first 兑换 button as a browser's tab does, Enter presses
    // it, and the page's line below the list says what was exchanged.
    const QRect said(16, 390, 700, 30);
    const QImage saidBefore = web.copy(QRect(origin, kWindowSize)).copy(said);
    bool exchanged = false;
    for (int tab = 0; tab < 4 && !exchanged && clientRunning(); ++tab) {
        key(u"Tab"_s);
        spin(300);
        key(u"Return"_s);
        exchanged = waitFor(
            [&] {
                const QImage now = readXwd(dir.filePath(u"Xvfb_screen0"_s)).copy(QRect(origin, kWindowSize));
                // A frame the page blanks is no answer: its heading and the line both drawn, the line changed.
                return (inkIn(now, heading) > 150 && inkIn(now, said) > 50 && now.copy(said) != saidBefore) ||
                       !clientRunning();
            },
            3000);
    }
    screenshot(u"web-keys"_s);
    EXPECT_TRUE(exchanged) << "Tab and Enter pressed no button of the page";
    spin(1000);
    EXPECT_TRUE(clientRunning());
}

// With the stand-in gone an entry shows the request's failure in a red toast that ends in its time; the stand-in back,
// the entry opens again with its data. Then the window closes while the web application is open: the program ends,
// with every process it started.
TEST_F(WindowedRun, TheStandInGoesAndComesBackThenTheWindowClosesOverTheWebApplication) {
    ASSERT_TRUE(signInAsAdministrator()) << "signing in did not reach the home page";
    stopStandIn();
    // The entry's application cannot be fetched: the request's failure shows in a red toast.
    ASSERT_TRUE(clickUntil([&] { return labelled(u"商品列表"_s); }, [&] { return redIn(windowShot()) > 300; }))
        << "no red toast for the failed request";
    QElapsedTimer shown;
    shown.start();
    keep(readXwd(dir.filePath(u"Xvfb_screen0"_s)), u"dead-stand-in"_s);
    ASSERT_TRUE(restartStandIn()) << "the stand-in did not start again";
    // The entry's page says that it could not load; Escape leaves it.
    key(u"Escape"_s);
    ASSERT_TRUE(waitFor([&] { return labelled(u"商品列表"_s).has_value() || !clientRunning(); }))
        << "the home page did not come back";
    // Two seconds and its fade: a far bound for a loaded machine, far below the minute it once stayed.
    EXPECT_TRUE(waitFor([&] { return redIn(windowShot()) < 50 || !clientRunning(); }, 30000))
        << "the toast stayed " << shown.elapsed() << " ms";
    keep(readXwd(dir.filePath(u"Xvfb_screen0"_s)), u"toast-gone"_s);
    ASSERT_TRUE(clickUntil([&] { return labelled(u"商品列表"_s); }, [&] { return shownApp() == u"goodsList"_s; }));
    ASSERT_TRUE(waitFor([&] { return layoutHas(u"data=\"共 \\d+ 件商品\""_s) || !clientRunning(); }) && clientRunning())
        << "the entry did not show its goods once the stand-in was back";
    keep(readXwd(dir.filePath(u"Xvfb_screen0"_s)), u"stand-in-back"_s);
    EXPECT_LT(redIn(windowShot()), 50) << "a failure toast is still shown";
    key(u"Escape"_s);
    ASSERT_TRUE(waitFor([&] { return shownApp() == u"adminHome"_s && labelled(u"积分商城"_s); }));

    ASSERT_TRUE(openWebApplication()) << "the web application did not open";
    ASSERT_TRUE(waitFor([&] { return inkIn(windowShot(), QRect(100, 90, 800, 200)) > 150 || !clientRunning(); }) &&
                clientRunning())
        << "the web page did not draw";
    keep(readXwd(dir.filePath(u"Xvfb_screen0"_s)), u"web-before-close"_s);
    const std::set<qint64> started = descendants(client.processId());
    EXPECT_FALSE(started.empty()) << "the web view runs its pages in processes of its own";
    // One close request ends the program, right after the page drew, even when the display server reads it late.
    ASSERT_TRUE(closeWindowAsTheDesktopDoes(true)) << "no close request could be sent";
    ASSERT_TRUE(client.waitForFinished(kLongWaitMs)) << "the client kept running after its window closed";
    EXPECT_EQ(client.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(client.exitCode(), 0);
    EXPECT_TRUE(waitFor([&] { return std::none_of(started.begin(), started.end(), alive); }))
        << "a process the client started outlived it";
}

// The display destroys the window over the web application without asking, as a crashed window manager or a logout
// does: the program ends with every process it started, and a new start on the same data folder is not refused.
TEST_F(WindowedRun, AWindowDestroyedFromOutsideEndsTheClient) {
    ASSERT_TRUE(signInAsAdministrator()) << "signing in did not reach the home page";
    ASSERT_TRUE(openWebApplication()) << "the web application did not open";
    ASSERT_TRUE(waitFor([&] { return inkIn(windowShot(), QRect(100, 90, 800, 200)) > 150 || !clientRunning(); }) &&
                clientRunning())
        << "the web page did not draw";
    const std::set<qint64> started = descendants(client.processId());
    EXPECT_FALSE(started.empty()) << "the web view runs its pages in processes of its own";
    xdotool({u"windowclose"_s, window});
    ASSERT_TRUE(client.waitForFinished(kLongWaitMs)) << "the client kept running after its window was destroyed";
    EXPECT_EQ(client.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(client.exitCode(), 0);
    EXPECT_TRUE(waitFor([&] { return std::none_of(started.begin(), started.end(), alive); }))
        << "a process the client started outlived it";
    // The data folder is free again: the next start opens its window (a refused one ends with code 3).
    QFile::remove(dir.filePath(u"layout.txt"_s));
    startClient();
    ASSERT_TRUE(waitFor([&] { return layoutHas(u"^window: "_s) || !clientRunning(); }) && clientRunning())
        << "a new start on the data folder was refused";
}

// One notch of the wheel over 销售报表's bar chart and over its line chart zooms each; over the line chart, with the
// page scrolled so that it could move, the page holds still: the chart's title, above its plot, stays where it was
// while the plot changes.
TEST_F(WindowedRun, TheWheelZoomsTheReportsChartsAndThePageHoldsStill) {
    ASSERT_TRUE(signInAsAdministrator()) << "signing in did not reach the home page";
    ASSERT_TRUE(clickUntil([&] { return labelled(u"销售报表"_s); }, [&] { return shownApp() == u"salesReport"_s; }))
        << "the report did not open";
    const auto shown = [&] {
        return layoutHas(u"route=/charts/ rect="_s) && !layoutHas(u"route=/charts/ rect=[^\\n]*covered"_s);
    };
    ASSERT_TRUE(clickUntil([&] { return rectOf(u"alias=charts "_s); }, shown)) << "图表 did not open the charts";
    const auto pointAt = [&](QPoint at) {
        xdotool({u"mousemove"_s, QString::number(origin.x() + at.x()), QString::number(origin.y() + at.y())});
    };
    // The picture of `area` once it has held still for a while (a tip that the pointer brought up has drawn).
    const auto still = [&](const QRect& area) {
        QImage last;
        QElapsedTimer held;
        waitFor([&] {
            const QImage now = windowShot().copy(area);
            if (now != last) {
                last = now;
                held.start();
            }
            return held.elapsed() >= 600 || !clientRunning();
        });
        return last;
    };
    const auto zoomWithTheWheel = [&](const QString& alias) {
        const auto chart = waitForRect([&] { return rectOf(u"alias="_s + alias + u" "_s); });
        ASSERT_TRUE(chart) << alias.toStdString() << " did not settle inside the window";
        const QRect title(chart->left(), chart->top(), chart->width(), 30);
        const QRect plot = chart->adjusted(0, 40, 0, -60);
        pointAt(plot.center());
        const QImage before = still(*chart);
        bool zoomed = false;
        QImage after;
        for (int notch = 0; notch < 3 && !zoomed && clientRunning(); ++notch) {
            xdotool({u"click"_s, u"4"_s});
            zoomed = waitFor(
                [&] {
                    after = windowShot().copy(*chart);
                    return after.copy(plot.translated(-chart->topLeft())) !=
                               before.copy(plot.translated(-chart->topLeft())) ||
                           !clientRunning();
                },
                20000);
        }
        keep(readXwd(dir.filePath(u"Xvfb_screen0"_s)), u"wheel-"_s + alias);
        EXPECT_TRUE(zoomed && clientRunning()) << "the wheel did not zoom " << alias.toStdString();
        EXPECT_TRUE(after.copy(title.translated(-chart->topLeft())) == before.copy(title.translated(-chart->topLeft())))
            << "the page moved under " << alias.toStdString();
    };
    zoomWithTheWheel(u"bars"_s);
    if (HasFatalFailure()) return;
    // The wheel over the pie chart below, which does not zoom, scrolls the page down.
    const auto lines = rectOf(u"alias=lines "_s);
    ASSERT_TRUE(lines);
    pointAt({lines->center().x(), std::min(lines->bottom() + 40, kWindowSize.height() - 20)});
    bool scrolled = false;
    for (int notch = 0; notch < 3 && !scrolled && clientRunning(); ++notch) {
        xdotool({u"click"_s, u"5"_s});
        scrolled =
            waitFor([&] { return rectOf(u"alias=lines "_s) != lines || !clientRunning(); }, 20000) && clientRunning();
    }
    ASSERT_TRUE(scrolled) << "the wheel did not scroll the page";
    zoomWithTheWheel(u"lines"_s);
}

// Keys alone, no mouse event at all: sign in, pick an identity, open an entry and go back, open the sign-out confirm
// and cancel it, open it again and sign out.
TEST_F(WindowedRun, KeyboardOnlyJourney) {
    signInByKeyboard();
    if (HasFatalFailure()) return;
    // Home: Tab walks the search strip, then the tiles in reading order.
    const auto entry = waitForRect([&] { return labelled(u"会员卡"_s); });
    ASSERT_TRUE(entry);
    ASSERT_TRUE(pressUntil(u"Tab"_s, [&] { return focusOn(labelled(u"会员卡"_s)); }, 40)) << "Tab did not reach 会员卡";
    expectShows(screenshot(u"keys-home"_s), *labelled(u"会员卡"_s), "focused tile");
    ASSERT_TRUE(pressForEffect(u"Return"_s, [&] { return shownApp() == u"memberCard"_s; }))
        << "Enter did not open the entry";
    ASSERT_TRUE(pressForEffect(u"Escape"_s, [&] { return shownApp() == u"adminHome"_s && labelled(u"会员卡"_s); }))
        << "Escape did not go back";
    // Back home (whose recent group now starts with the entry), Tab reaches the entry again.
    ASSERT_TRUE(pressUntil(u"Tab"_s, [&] { return focusOn(labelled(u"会员卡"_s)); }, 40)) << "Tab lost its way home";

    openSignOutConfirm();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(pressUntil(u"Tab"_s, [&] { return focusOn(lastLabelled(u"取消"_s)); })) << "Tab did not reach 取消";
    screenshot(u"keys-confirm"_s);
    ASSERT_TRUE(pressForEffect(u"Return"_s, [&] { return !labelled(u"确定退出当前账号吗？"_s); }))
        << "取消 did not close the confirm";
    EXPECT_EQ(shownApp(), u"adminHome"_s);

    openSignOutConfirm();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(pressUntil(u"Tab"_s, [&] {
        const auto all = allLabelled(u"退出登录"_s);
        return all.size() >= 2 && focusOn(all.back());
    })) << "Tab did not reach the confirm's 退出登录";
    ASSERT_TRUE(pressForEffect(u"Return"_s, [&] { return rectOf(u"TextFieldT id=\\d+ alias=account"_s).has_value(); }))
        << "signing out did not lead back to the sign-in application";
    ASSERT_TRUE(waitForRect([&] { return rectOf(u"TextFieldT id=\\d+ alias=account"_s); }));
    screenshot(u"keys-signed-out"_s);
}

// Keys alone through the demo's controls that once took only a click: 销售报表's 查询 and 图表, 工作台's quick entries
// and its lower half, 优惠券 after a switch of tabs (the hidden tab's buttons take no key), and the web page.
TEST_F(WindowedRun, KeyboardReachesTheDemosControls) {
    signInByKeyboard();
    if (HasFatalFailure()) return;
    const auto logged = [this](const char* line) { return clientOutput.contains(QByteArray("log: ") + line); };
    const auto openEntry = [&](const QString& label, const QString& appId) {
        ASSERT_TRUE(pressUntil(
            u"Tab"_s, [&] { return focusOn(labelled(label)); }, 80))
            << "Tab did not reach " << label.toStdString();
        ASSERT_TRUE(pressForEffect(u"Return"_s, [&] { return shownApp() == appId; }))
            << "Enter did not open " << appId.toStdString();
    };
    const auto goHome = [&] {
        ASSERT_TRUE(pressForEffect(u"Escape"_s, [&] { return shownApp() == u"adminHome"_s && labelled(u"会员卡"_s); }))
            << "Escape did not go back home";
    };

    openEntry(u"销售报表"_s, u"salesReport"_s);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(pressUntil(u"Tab"_s, [&] { return focusOn(labelled(u"查询"_s)); }, 60)) << "Tab did not reach 查询";
    expectShows(screenshot(u"keys-report-query"_s), *labelled(u"查询"_s), "focused 查询");
    ASSERT_TRUE(pressForEffect(u"Return"_s, [&] { return logged("报表已查询"); })) << "Enter on 查询 ran no query";
    ASSERT_TRUE(pressUntil(u"Tab"_s, [&] { return focusOn(labelled(u"图表"_s)); }, 60)) << "Tab did not reach 图表";
    ASSERT_TRUE(pressForEffect(u"Return"_s, [&] {
        return layoutHas(u"route=/charts/ rect="_s) && !layoutHas(u"route=/charts/ rect=[^\\n]*covered"_s);
    })) << "Enter on 图表 did not open the charts";
    screenshot(u"keys-report-charts"_s);
    ASSERT_TRUE(pressForEffect(u"Escape"_s, [&] { return !layoutHas(u"route=/charts/ rect="_s); }))
        << "Escape left the charts open";
    goHome();
    if (HasFatalFailure()) return;

    openEntry(u"工作台"_s, u"workbench"_s);
    if (HasFatalFailure()) return;
    // The administrator has no checkout: its quick entry is not shown, and the first one is 盘点.
    ASSERT_TRUE(pressUntil(u"Tab"_s, [&] { return focusOn(labelled(u"盘点"_s)); }, 60)) << "Tab did not reach 盘点";
    expectShows(screenshot(u"keys-workbench-entry"_s), *labelled(u"盘点"_s), "focused quick entry");
    ASSERT_TRUE(pressForEffect(u"Return"_s, [&] { return shownApp() == u"stockTake"_s; }))
        << "Enter on 盘点 did not open the stock count";
    ASSERT_TRUE(pressForEffect(u"Escape"_s, [&] { return shownApp() == u"workbench"_s; }))
        << "Escape did not go back to the workbench";
    // End moves the focused control's scroll view to its bottom: the radar chart comes fully into the window.
    const auto radarShown = [&] {
        const auto radar = rectOf(u"RadarChartVarnT id=\\d+ alias=radar"_s);
        return radar && radar->top() >= 0 && radar->bottom() <= kWindowSize.height();
    };
    ASSERT_TRUE(pressForEffect(u"End"_s, radarShown)) << "End did not scroll 工作台 to its bottom";
    screenshot(u"keys-workbench-bottom"_s);
    goHome();
    if (HasFatalFailure()) return;

    openEntry(u"优惠券"_s, u"coupons"_s);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(pressUntil(u"Tab"_s, [&] { return focusOn(labelled(u"已领完"_s)); }, 60)) << "Tab did not reach 已领完";
    ASSERT_TRUE(pressForEffect(u"Return"_s, [&] { return layoutHas(u"goneName[^\\n]*rect=\\((?!-)"_s); }))
        << "Enter on 已领完 did not show its tab";
    // The tab has slid into place.
    ASSERT_TRUE(waitForRect([&] { return rectOf(u"goneName"_s); })) << "the second tab did not settle";
    // Round the whole page by Tab, pressing Enter nowhere: no stop lies off the window, as the hidden tab's buttons
    // did.
    const QRect window(QPoint(0, 0), kWindowSize);
    std::set<std::pair<int, int>> stops;
    for (int i = 0; i < 24 && clientRunning(); ++i) {
        const auto before = focusRect();
        key(u"Tab"_s);
        waitFor([&] { return focusRect() != before; }, 5000);
        const auto at = focusRect();
        ASSERT_TRUE(at);
        EXPECT_TRUE(window.contains(*at)) << "Tab stopped off the window at " << at->x() << "," << at->y();
        if (!stops.insert({at->x(), at->y()}).second) break;
    }
    screenshot(u"keys-coupons-tab"_s);
    EXPECT_FALSE(logged("已发放")) << "a coupon was handed out";
    goHome();
}

// With the sign-out confirm open, Tab and Shift+Tab walk only its buttons, and Enter there never reaches the home
// page under it.
TEST_F(WindowedRun, TabNeverLeavesADialog) {
    signInByKeyboard();
    if (HasFatalFailure()) return;
    openSignOutConfirm();
    if (HasFatalFailure()) return;
    const auto message = labelled(u"确定退出当前账号吗？"_s);
    ASSERT_TRUE(message);
    std::set<int> stops;
    for (int i = 0; i < 8 && clientRunning(); ++i) {
        const auto before = focusRect();
        key(i % 4 == 3 ? u"shift+Tab"_s : u"Tab"_s);
        waitFor([&] { return focusRect() != before; }, 5000);
        const auto cancel = lastLabelled(u"取消"_s);
        const auto all = allLabelled(u"退出登录"_s);
        const bool onCancel = focusOn(cancel), onConfirm = all.size() >= 2 && focusOn(all.back());
        EXPECT_TRUE(onCancel || onConfirm)
            << "Tab " << i << " left the dialog for "
            << layoutText().section(u"focus:"_s, 1, 1).section(u'\n', 0, 0).toStdString();
        stops.insert(onCancel ? 0 : onConfirm ? 1 : 2);
        if (i == 1) screenshot(u"dialog-focus"_s);
    }
    EXPECT_EQ(stops, (std::set<int>{0, 1}));
    EXPECT_EQ(shownApp(), u"adminHome"_s);
    EXPECT_TRUE(labelled(u"确定退出当前账号吗？"_s));
}

} // namespace
