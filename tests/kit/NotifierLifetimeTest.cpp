#include "kit/foundation/Listenable.h"

#include <gtest/gtest.h>

#include "support/NamedCase.h"
#include <memory>
#include <vector>

using namespace kit;

namespace {

using testing_support::PrintTo;

// A listener that drops the notifier's last owner ends the round: no later listener runs, and nothing reads the
// freed notifier (the memory-checked run of this suite shows the latter).
struct DropCase {
    const char* name;
    int listeners; // listeners in all
    int dropper;   // which of them drops the notifier
    bool nested;   // the dropper runs inside a second round started by the first listener
};

class NotifierLifetime : public testing::TestWithParam<DropCase> {};

TEST_P(NotifierLifetime, ListenerDroppingTheNotifierEndsTheRound) {
    const DropCase c = GetParam();
    auto notifier = std::make_shared<ChangeNotifier>();
    std::vector<int> calls(c.listeners, 0);
    bool startedNested = false;
    for (int i = 0; i < c.listeners; ++i) {
        notifier->addListener([&, i] {
            ++calls[i];
            if (c.nested && i == 0 && !startedNested) {
                startedNested = true;
                notifier->notifyListeners();
                return;
            }
            if (i == c.dropper && notifier) notifier.reset();
        });
    }
    ChangeNotifier* raw = notifier.get();
    raw->notifyListeners();
    EXPECT_EQ(notifier, nullptr);
    for (int i = 0; i < c.listeners; ++i) {
        // The first listener runs once more in a nested round; nobody after the dropper runs at all.
        const int expected = i > c.dropper ? 0 : (c.nested && i == 0 ? 2 : 1);
        EXPECT_EQ(calls[i], expected) << "listener " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, NotifierLifetime,
                         testing::Values(DropCase{"onlyListener", 1, 0, false}, DropCase{"firstOfThree", 3, 0, false},
                                         DropCase{"middleOfMany", 9, 4, false},
                                         DropCase{"insideNestedRound", 3, 1, true},
                                         DropCase{"insideNestedRoundOfMany", 7, 5, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(NotifierLifetimeCopy, CopyKeepsListenersAndNotifiesOnItsOwn) {
    ChangeNotifier a;
    int calls = 0;
    a.addListener([&calls] { ++calls; });
    ChangeNotifier b(a);
    b.notifyListeners();
    a.notifyListeners();
    EXPECT_EQ(calls, 2);
}

} // namespace
