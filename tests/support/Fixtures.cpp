/*
 * Returns folder paths baked in as string-literal macros at compile time.
 */
#include "support/Fixtures.h"

namespace testsupport {
QString fixturesDir() {
    return QStringLiteral(VARN_FIXTURES_DIR);
}
QString testsDir() {
    return QStringLiteral(VARN_TESTS_DIR);
}
} // namespace testsupport
