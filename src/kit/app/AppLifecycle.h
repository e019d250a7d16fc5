#pragma once
// The program's lifecycle as the window system reports it (in front, behind, minimised), for whoever wants to
// hear of it. The window host starts following the system; tests report states themselves.
#include <functional>

namespace kit {

enum class AppLifecycleState { resumed, inactive, paused, hidden, detached };

class AppLifecycle {
public:
    using Listener = std::function<void(AppLifecycleState)>;

    static AppLifecycleState current();
    // Tells every listener of a change; the same state again tells nobody.
    static void report(AppLifecycleState state);
    // Follows the application's state from now on; later calls do nothing.
    static void followApplicationState();

    static int addListener(Listener listener);
    static void removeListener(int id);
};

// Hears lifecycle changes while it lives.
class AppLifecycleObserver {
public:
    explicit AppLifecycleObserver(AppLifecycle::Listener listener);
    ~AppLifecycleObserver();
    AppLifecycleObserver(const AppLifecycleObserver&) = delete;
    AppLifecycleObserver& operator=(const AppLifecycleObserver&) = delete;

private:
    int id_ = 0;
};

} // namespace kit
