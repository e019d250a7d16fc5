/*
 * Puts each of several broken or unsupported script heads in front of the same long, valid body
 * and adds up the characters of all logs, tips and toasts, which must stay under a fixed total.
 */
#include "ScriptFixture.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

// Reports about a broken or unsupported part of a large source quote a bounded excerpt, not the source around it.
TEST(Reports, ABrokenLargeSourceGivesBoundedReports) {
    const struct {
        const char* name;
        QString head;
    } cases[] = {
        {"unclosed call", u"main() { print(1 "_s},
        {"stray token", u"var a = ; @@@ "_s},
        {"unclosed block", u"main() { if (true) { "_s},
        {"class", u"class A { int b = 1; }\n"_s},
        {"enum", u"enum E { a, b }\n"_s},
        {"import", u"import 'x.dart';\n"_s},
        {"statement kinds", u"main() { do { } while (false); switch (1) { case 1: break; } }\nvar m = main();\n"_s},
    };
    QString body;
    // About 118,000 characters in all (34 to 40 a function), so a single report that quoted the
    // whole source would already break the 20000 limit.
    for (int i = 0; i < 3000; ++i)
        body += u"f%1() { var x = %1; return x + 1; }\n"_s.arg(i);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew for each case, so that one head's reports do not count towards the next.
        ScriptApp app;
        app.load(c.head + body);
        qsizetype total = 0;
        for (const QStringList* texts : {&app.host->logs, &app.host->tipsSeen, &app.host->toasts})
            for (const QString& t : *texts)
                total += t.size();
        EXPECT_LT(total, 20000) << "reports hold " << total << " characters for a source of " << body.size();
    }
}
