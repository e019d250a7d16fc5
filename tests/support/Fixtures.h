#pragma once
#include <QtCore/QString>

namespace testsupport {
// The checkout's fixtures/ and tests/ folders. Only the test main is compiled with them, so that every other test
// object stays the same between checkouts and the compiler cache serves a fresh clone.
QString fixturesDir();
QString testsDir();
} // namespace testsupport
