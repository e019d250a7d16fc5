// Every application of fixtures/apps and of the stand-in's bucket runs through varn-run against the stand-in for a
// moment and ends by itself: with exit code 0, or 2 for a document the loader refuses on purpose; in the
// instrumented tree with no report of a sanitizer (varnRun checks that). Each document is a case of its own, so
// that the cases share out over the entries that run them.
#include "VarnRun.h"
#include "support/Fixtures.h"

#include <QtCore/QDir>
#include <QtCore/QDirIterator>

#include <gtest/gtest.h>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {

std::vector<QString> documents() {
    std::vector<QString> found;
    const QString root = testsupport::fixturesDir();
    for (const auto& [folder, filters] :
         {std::pair{u"/apps"_s, QStringList{u"*.json"_s}}, std::pair{u"/devserver/TqCPEAPP"_s, QStringList{}}}) {
        QDirIterator it(root + folder, filters, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            found.push_back(QDir(root).relativeFilePath(it.next()));
    }
    std::sort(found.begin(), found.end());
    return found;
}

class EveryDocument : public testing::TestWithParam<QString> {};

TEST_P(EveryDocument, RunsAgainstTheStandInAndEnds) {
    const QString standIn = testsupport::fixturesDir() + u"/devserver"_s;
    const RunOutput r =
        varnRun({testsupport::fixturesDir() + u'/' + GetParam(), u"--stand-in"_s, standIn, u"--wait"_s, u"1500"_s});
    EXPECT_TRUE(r.exitCode == 0 || r.exitCode == 2)
        << "exit code " << r.exitCode << "\n"
        << r.lines.mid(std::max<qsizetype>(0, r.lines.size() - 40)).join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Fixtures, EveryDocument, testing::ValuesIn(documents()),
                         [](const testing::TestParamInfo<QString>& info) {
                             QString name = info.param;
                             for (QChar& c : name)
                                 if (!c.isLetterOrNumber() || c.unicode() > 127) c = u'_';
                             return name.toStdString();
                         });

} // namespace
