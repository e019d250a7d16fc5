/*
 * Keeps the process-wide table behind ServiceLocator, which maps each type to a shared owner and
 * records registration names beside it.
 */
#include "host/services/IService.h"

namespace {
struct Registry {
    std::map<std::type_index, std::shared_ptr<void>> services;
    QStringList order;
};
Registry& registry() {
    static Registry r;
    return r;
}
} // namespace

// Registering a type again releases the locator's hold on the earlier service and appends the name
// once more.
void ServiceLocator::store(std::type_index type, std::shared_ptr<void> service, const char* name) {
    registry().services[type] = std::move(service);
    registry().order << QString::fromLatin1(name);
}

void* ServiceLocator::lookup(std::type_index type) {
    const auto& s = registry().services;
    const auto it = s.find(type);
    return it == s.end() ? nullptr : it->second.get();
}

QStringList ServiceLocator::order() {
    return registry().order;
}

void ServiceLocator::reset() {
    registry().services.clear();
    registry().order.clear();
}
