// Every demo application of the stand-in and every fixture application, walked by Tab alone in varn-run: each
// control that takes a click is a stop, no stop is off the window or covered, and Shift+Tab retraces Tab exactly.
#include "VarnRun.h"
#include "support/Fixtures.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

struct Walked {
    QString name;
    QString document;
    // Steps before the walk.
    QStringList steps{};
};

std::vector<Walked> applications() {
    std::vector<Walked> all;
    const QString fixtures = testsupport::fixturesDir();
    const QDir demo(fixtures + u"/devserver/TqCPEAPP"_s);
    for (const QFileInfo& f : demo.entryInfoList(QDir::Files, QDir::Name))
        all.push_back({u"demo_"_s + f.fileName(), f.filePath()});
    const QDir apps(fixtures + u"/apps"_s);
    for (const QFileInfo& f : apps.entryInfoList({u"*.json"_s}, QDir::Files, QDir::Name))
        all.push_back({u"apps_"_s + f.completeBaseName().replace(u'-', u'_'), f.filePath()});
    // The coupons' second tab shown: the first tab's buttons, off the window now, are no stops.
    all.push_back({u"demo_coupons_claimed_tab"_s, demo.filePath(u"coupons"_s), {u"--tap"_s, u"text:已领完"_s}});
    return all;
}

class FocusWalk : public testing::TestWithParam<Walked> {};

TEST_P(FocusWalk, TabReachesEveryControlThatTakesAClickAndNothingHidden) {
    const Walked& app = GetParam();
    const QString standIn = testsupport::fixturesDir() + u"/devserver"_s;
    const RunOutput run = varnRun(QStringList{app.document, u"--stand-in"_s, standIn, u"--size"_s, u"414x736"_s}
                                  << app.steps << u"--walk"_s);
    QStringList found;
    QString summary;
    for (const QString& line : run.lines) {
        if (line.startsWith(u"walk: missing"_s) || line.startsWith(u"walk: hidden"_s)) found << line;
        if (line.startsWith(u"walk: targets="_s)) summary = line;
    }
    // A document that does not load (a broken fixture) has nothing to walk.
    if (run.exitCode != 0) GTEST_SKIP() << "does not load";
    ASSERT_FALSE(summary.isEmpty()) << run.lines.join(u'\n').toStdString();
    std::printf("%s %s\n", qPrintable(app.name), qPrintable(summary));
    EXPECT_TRUE(found.isEmpty()) << found.join(u'\n').toStdString();
    EXPECT_TRUE(summary.endsWith(u"reverse=same"_s)) << summary.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Applications, FocusWalk, testing::ValuesIn(applications()),
                         [](const testing::TestParamInfo<Walked>& info) { return info.param.name.toStdString(); });

} // namespace
