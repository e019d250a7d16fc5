#pragma once
// The host's settings in the engine box "zeVided", each under the platform name, "_" and the caller's key.
#include "host/services/IService.h"

class QoStorage : public IService, public VarnMixin {
public:
    static constexpr const char* kName = "QoStorage";
    static QoStorage& it();

    // "" when absent; a stored value of another kind is a type error (thrown).
    QString getString(const QString& key) const;
    // 0 when absent; a stored value of another kind is a type error (thrown).
    std::int64_t getInt(const QString& key) const;
    // Stores any value unchanged; false when the box refused it.
    bool setString(const QString& key, const base::Value& value);
    // Whether anything is stored under the key.
    bool contains(const QString& key) const;
    // Deletes the entry; false when the box refused.
    bool remove(const QString& key);
    // Deletes the stored token.
    void removeKey();
    QString k(const QString& key) const;
    // The entries the host keeps for itself (the user's token, the language), out of every application's reach.
    static bool isHostKey(const QString& key);

    // Applications may read and write the host's settings except its own entries.
    void registerVarnCallback(VarnTable& table) override;
};
