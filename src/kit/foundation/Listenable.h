#pragma once

#include <functional>
#include <memory>
#include <vector>

namespace kit {

// Something listeners can watch; each listener is removed by the id addListener returned.
class Listenable {
public:
    using Listener = std::function<void()>;
    virtual ~Listenable() = default;
    virtual int addListener(Listener listener) = 0;
    virtual void removeListener(int id) = 0;
};

class ChangeNotifier : public Listenable {
public:
    ChangeNotifier() = default;
    // A copy has its own listeners' loop: a loop running on the original never watches the copy.
    ChangeNotifier(const ChangeNotifier& o)
        : Listenable(o)
        , listeners_(o.listeners_)
        , nextId_(o.nextId_) {}
    ChangeNotifier& operator=(const ChangeNotifier& o) {
        listeners_ = o.listeners_;
        nextId_ = o.nextId_;
        return *this;
    }
    ~ChangeNotifier() override;
    int addListener(Listener listener) override;
    void removeListener(int id) override;
    bool hasListeners() const;
    // Calls every listener; listeners added or removed while notifying take effect at once. A listener may destroy
    // the notifier: the loop then ends without touching it again.
    void notifyListeners();

private:
    struct Entry {
        int id{};
        std::shared_ptr<Listener> fn{};
    };
    std::vector<Entry> listeners_{};
    int nextId_ = 1;
    // Set by the innermost running notifyListeners; the destructor raises it.
    bool* destroyed_ = nullptr;
};

template <class T> class ValueNotifier : public ChangeNotifier {
public:
    explicit ValueNotifier(T v)
        : value_(std::move(v)) {}
    const T& value() const { return value_; }
    void setValue(T v) {
        if (value_ == v) return;
        value_ = std::move(v);
        notifyListeners();
    }

private:
    T value_{};
};

template <class T> using ValueListenable = ValueNotifier<T>;

// Notifies when any of several listenables does.
class MergedListenable : public Listenable {
public:
    explicit MergedListenable(std::vector<std::shared_ptr<Listenable>> parts)
        : parts_(std::move(parts)) {}
    int addListener(Listener listener) override;
    void removeListener(int id) override;

private:
    std::vector<std::shared_ptr<Listenable>> parts_{};
    std::vector<std::pair<int, std::vector<int>>> ids_{};
    int nextId_ = 1;
};

} // namespace kit
