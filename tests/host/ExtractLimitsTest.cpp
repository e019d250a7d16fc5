// The one check of every unpacking: web packages and the client's own update refuse the same archives, before
// anything is written, and read entry paths alike.
#include "host/qoappruntime/ExtractLimits.h"
#include "ArchiveMaker.h"
#include "host/qoappruntime/QoZip.h"
#include "host/services/UpdateArchive.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::Literals::StringLiterals;
using testsupport::ArchiveEntry;

namespace {

// The marker keeps a file that cannot be opened apart from one that is empty, and shows up plainly
// in a failed comparison.
QByteArray unpackedText(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

using Unpack = std::function<void(const QString& archive, const QString& into, const qoapp::ExtractLimits&)>;

// Brings both unpackings to one signature, so each check runs over the two alike. The update also
// takes the name "varn-client"; the archives in these tests all carry an entry of that name, which
// leaves the other entries as the only ground for refusal.
const std::pair<const char*, Unpack> kUnpackers[] = {
    {"web package", [](const QString& a, const QString& into,
                       const qoapp::ExtractLimits& l) { qoapp::extractFileToDisk(a, into, l); }},
    {"update", [](const QString& a, const QString& into,
                  const qoapp::ExtractLimits& l) { update::extractArchive(a, u"varn-client"_s, into, l); }},
};

TEST(ExtractLimits, BothUnpackingsRefuseTheSameArchivesBeforeWritingAnything) {
    QTemporaryDir dir;
    const QString archive = dir.filePath(u"p.zip"_s);
    // The destination lies below a file: any write, even of a folder, fails with a reason of its own, so that the
    // reason given shows that the archive was refused first.
    testsupport::writeFile(dir.filePath(u"blocker"_s), "file");
    const QString into = dir.filePath(u"blocker/pkg"_s);
    // Small enough for each limit to be passed alone: 5000 bytes exceed the 4000 for one entry; 1
    // + 3000 + 3000 = 6001 exceed the total of 6000 though each part is under 4000; four tiny
    // entries exceed the count of 3.
    const qoapp::ExtractLimits limits{.maxTotalBytes = 6000, .maxEntryBytes = 4000, .maxEntries = 3};
    const QByteArray part(3000, '\0');
    struct Case {
        const char* what;
        std::vector<ArchiveEntry> entries;
        const char* reason;
    };
    const std::vector<Case> cases{
        {"one entry too large", {{u"varn-client"_s, "x"}, {u"big"_s, QByteArray(5000, '\0')}}, "too large"},
        {"entries too large together", {{u"varn-client"_s, "x"}, {u"a"_s, part}, {u"b"_s, part}}, "too large"},
        {"too many entries", {{u"varn-client"_s, "x"}, {u"a"_s, "a"}, {u"b"_s, "b"}, {u"c"_s, "c"}}, "too many"},
        {"parent by backslash", {{u"varn-client"_s, "x"}, {u"js\\..\\..\\evil"_s, "x"}}, "outside the destination"},
        {"absolute path", {{u"varn-client"_s, "x"}, {u"/tmp/evil"_s, "x"}}, "absolute path"},
        {"drive", {{u"varn-client"_s, "x"}, {u"c:evil"_s, "x"}}, "drive"},
        {"control character", {{u"varn-client"_s, "x"}, {u"a\u0001b"_s, "x"}}, "control character"},
        {"link", {{u"varn-client"_s, "x"}, {u"link"_s, {}, u"/etc"_s}}, "not a plain file"},
    };
    for (const Case& c : cases) {
        // Each case writes its archive to the same path, and both unpackings then read that one
        // file.
        testsupport::writeZip(archive, c.entries);
        for (const auto& [name, unpack] : kUnpackers) {
            SCOPED_TRACE(std::string(c.what) + ", " + name);
            try {
                unpack(archive, into, limits);
                // Reached only if the unpacking did not throw. An exception that is not a
                // runtime_error is not caught below and fails the test as well.
                ADD_FAILURE() << "accepted";
            } catch (const std::runtime_error& e) {
                EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
            }
        }
    }
}

// The name is stored with a real backslash. Where the system does not treat it as a separator, an
// unconverted name would give one file called "js\app.js" and no folder "js".
TEST(ExtractLimits, ABackslashSeparatesFoldersInBothUnpackings) {
    QTemporaryDir dir;
    const QString archive = dir.filePath(u"p.zip"_s);
    testsupport::writeZip(archive, {{u"varn-client"_s, "x"}, {u"js\\app.js"_s, "a()"}});
    for (const auto& [name, unpack] : kUnpackers) {
        SCOPED_TRACE(name);
        // Each unpacking gets a folder named after its label, so the second cannot pass on a file
        // left by the first.
        const QString into = dir.filePath(QString::fromLatin1(name));
        // The empty braces leave the limits at their defaults, as this test is about paths only.
        unpack(archive, into, {});
        EXPECT_EQ(unpackedText(into + u"/js/app.js"_s), "a()");
    }
}

} // namespace
