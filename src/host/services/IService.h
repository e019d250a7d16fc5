#pragma once
// The host services and the locator that finds each by its type. Services live from start-up to the end of the
// process; tests empty the locator between cases.
#include "base/Value.h"

#include <QCoro/QCoroTask>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <map>
#include <memory>
#include <typeindex>

// A host message handler gets the whole message map; its answer goes back to the sender.
using VarnHandler = std::function<QCoro::Task<base::Value>(base::Value message)>;
using VarnTable = std::map<QString, VarnHandler>;

class IService {
public:
    virtual ~IService() = default;
    virtual void onInit() {}
    virtual void onReady() {}
    virtual void onClose() {}
};

// Services that answer host messages enter their handlers through this.
class VarnMixin {
public:
    virtual ~VarnMixin() = default;
    virtual void registerVarnCallback(VarnTable& table) = 0;
};

class ServiceLocator {
public:
    // Registers `service` under its type (each service names itself in `kName`) (replacing an earlier one) and gives it
    // back.
    template <class T> static T& put(std::shared_ptr<T> service) {
        T& ref = *service;
        store(typeid(T), std::move(service), T::kName);
        notifyReady(ref);
        return ref;
    }
    // The service of that type; null when none is registered.
    template <class T> static T* find() { return static_cast<T*>(lookup(typeid(T))); }
    // Like find, but a missing service is an error.
    template <class T> static T& get() {
        T* s = find<T>();
        if (!s) throw std::runtime_error(std::string("service not registered: ") + typeid(T).name());
        return *s;
    }
    // Service names in the order of registration.
    static QStringList order();
    static void reset();

private:
    template <class T> static void notifyReady(T& s) {
        if constexpr (std::is_base_of_v<IService, T>) {
            s.onInit();
            s.onReady();
        }
    }
    static void store(std::type_index type, std::shared_ptr<void> service, const char* name);
    static void* lookup(std::type_index type);
};
