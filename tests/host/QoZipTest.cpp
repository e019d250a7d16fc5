/*
 * Checks that unpacking an archive over an installed package either succeeds as a whole or changes
 * nothing. Each test writes p.zip next to the folder pkg in a temporary directory, unpacks it and
 * compares the files afterwards. Failures are expected as std::runtime_error, after which the old
 * package must still be complete and no extra entry may remain beside it.
 */
#include "host/qoappruntime/QoZip.h"
#include "ArchiveMaker.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using testsupport::ArchiveEntry;

namespace {

// Returns a marker for a file that cannot be opened, so a missing file is not mistaken for an
// empty one.
QByteArray unpackedFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

class QoZipTest : public ::testing::Test {
protected:
    QTemporaryDir tmp;
    QString dest() const { return tmp.filePath(u"pkg"_s); }
    QString zip() const { return tmp.filePath(u"p.zip"_s); }
    // The installed package that a refused or broken archive must leave as it is.
    void installOld() {
        testsupport::writeFile(dest() + u"/index.html"_s, "old");
        testsupport::writeFile(dest() + u"/keep.txt"_s, "keep");
    }
    // The directory may hold exactly two entries, pkg and p.zip, and hidden ones are counted too.
    // Call it while the archive still exists, or the count is wrong.
    void expectOldWhole() {
        EXPECT_EQ(unpackedFile(dest() + u"/index.html"_s), "old");
        EXPECT_EQ(unpackedFile(dest() + u"/keep.txt"_s), "keep");
        // No staging folder is left behind.
        EXPECT_EQ(QDir(tmp.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 2);
    }
};

TEST_F(QoZipTest, UnpacksOverTheInstalledFilesAndKeepsOthers) {
    installOld();
    // "js/" is a bare folder entry, and "./css/a.css" must land in css/a.css. As keep.txt is not
    // in the archive, it has to survive.
    testsupport::writeZip(zip(),
                          {{u"index.html"_s, "new"}, {u"js/"_s}, {u"js/app.js"_s, "x()"}, {u"./css/a.css"_s, "a{}"}});
    qoapp::extractFileToDisk(zip(), dest());
    EXPECT_EQ(unpackedFile(dest() + u"/index.html"_s), "new");
    EXPECT_EQ(unpackedFile(dest() + u"/js/app.js"_s), "x()");
    EXPECT_EQ(unpackedFile(dest() + u"/css/a.css"_s), "a{}");
    EXPECT_EQ(unpackedFile(dest() + u"/keep.txt"_s), "keep");
}

TEST_F(QoZipTest, RefusesHostileAndBrokenArchivesAndLeavesThePackageWhole) {
    struct Case {
        const char* what;
        std::vector<ArchiveEntry> entries;
        QByteArray raw{};
        const char* message;
    };
    // Some cases put a good index.html before the bad entry, so an unpacker that writes as it
    // reads would be caught with "evil" in place. In "a/../../escape.txt" the first ".." cancels
    // "a" and the second leaves pkg.
    const std::vector<Case> cases = {
        {"parent folder", {{u"index.html"_s, "evil"}, {u"../escape.txt"_s, "x"}}, {}, "outside the destination"},
        {"nested parent", {{u"a/../../escape.txt"_s, "x"}}, {}, "outside the destination"},
        {"absolute path", {{u"/tmp/escape.txt"_s, "x"}}, {}, "absolute path"},
        {"backslash parent", {{u"..\\escape.txt"_s, "x"}}, {}, "outside the destination"},
        {"symbolic link", {{u"index.html"_s, "evil"}, {u"link"_s, {}, u"/etc"_s}}, {}, "not a plain file"},
        {"not an archive", {}, "this is not a zip file at all", "broken archive"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        installOld();
        if (c.raw.isEmpty())
            testsupport::writeZip(zip(), c.entries);
        else
            testsupport::writeFile(zip(), c.raw);
        try {
            qoapp::extractFileToDisk(zip(), dest());
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
        expectOldWhole();
        // This is where "../escape.txt" would land when resolved from pkg.
        EXPECT_FALSE(QFile::exists(tmp.filePath(u"escape.txt"_s)));
        QFile::remove(zip());
    }
}

TEST_F(QoZipTest, TruncatedArchiveAndSizeBoundsFail) {
    testsupport::writeZip(zip(), {{u"index.html"_s, QByteArray(200000, 'a')}, {u"b.txt"_s, QByteArray(1000, 'b')}});
    // The contents add up to 201000 bytes, above the limit of 100000. The next line allows one
    // entry where the archive has two.
    EXPECT_THROW(qoapp::extractFileToDisk(zip(), dest(), {.maxTotalBytes = 100000}), std::runtime_error);
    EXPECT_THROW(qoapp::extractFileToDisk(zip(), dest(), {.maxEntries = 1}), std::runtime_error);
    EXPECT_FALSE(QFile::exists(dest() + u"/index.html"_s));
    QFile f(zip());
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // A zip file keeps its central directory at the end, so cutting it to a third removes the
    // index of entries.
    f.resize(f.size() / 3);
    f.close();
    // Installed only now, because the check above needs a destination without index.html.
    installOld();
    EXPECT_THROW(qoapp::extractFileToDisk(zip(), dest()), std::runtime_error);
    expectOldWhole();
}

} // namespace
