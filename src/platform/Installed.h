#pragma once
// One process-wide instance that is made on first use and that tests may replace.
#include <memory>
#include <utility>

namespace platform {

template <typename T> class Installed {
public:
    template <typename Make> static T& get(Make make) {
        if (!slot()) slot() = std::make_unique<T>(make());
        return *slot();
    }
    static void install(T value) { slot() = std::make_unique<T>(std::move(value)); }

private:
    static std::unique_ptr<T>& slot() {
        static std::unique_ptr<T> instance;
        return instance;
    }
};

} // namespace platform
