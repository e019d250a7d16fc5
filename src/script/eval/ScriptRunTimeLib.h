#pragma once
// The run time of one running application: its single name table (application-bound functions, a copy of the
// static host table, the scripts' named functions) and its script timers.
#include "base/Async.h"
#include "base/Clock.h"
#include "base/Value.h"
#include "base/routines/HostCall.h"
#include "engine/RunTimeLib.h"
#include "script/eval/ListVariableStack.h"
#include "script/eval/Symbols.h"

#include <QtCore/QString>

#include <memory>
#include <utility>
#include <vector>

namespace dart {
class Unit;
}
class ScriptHost;

using StaticTable = std::vector<std::pair<QString, base::Value>>;

class ScriptRunTimeLib final : public RunTimeLib, public std::enable_shared_from_this<ScriptRunTimeLib> {
public:
    struct Entry {
        base::Value value;
        // An application-bound function: writes replace the function, the entry stays.
        bool extendedMethod = false;
    };

    // Registers the application-bound names around a copy of the host function table, in their fixed order. An
    // extra entry replaces the table's entry of its name, or follows the table.
    static std::shared_ptr<ScriptRunTimeLib> create(std::shared_ptr<ScriptHost> host, const StaticTable& extra = {});
    ~ScriptRunTimeLib() override;
    ScriptRunTimeLib(const ScriptRunTimeLib&) = delete;
    ScriptRunTimeLib& operator=(const ScriptRunTimeLib&) = delete;

    ScriptHost& host() const noexcept { return *host_; }
    // What host routines reach of this application.
    script::CallContext& callContext() noexcept { return context_; }
    // The run time whose routines get this context; null for other contexts.
    static ScriptRunTimeLib* of(script::CallContext& context);

    Entry* find(QStringView name);
    // The same for a name's interned number, remembered once found.
    Entry* find(script_eval::Symbol symbol, QStringView name);
    // The entry of a number already remembered, or null.
    Entry* remembered(script_eval::Symbol symbol) noexcept {
        return symbol < bySymbol_.size() && bySymbol_[symbol] ? &entries_[bySymbol_[symbol] - 1].second : nullptr;
    }
    // What a name no table entry holds found as an alias last: its component, valid while the host's aliases
    // count as they did then (ScriptHost::aliasChanges). Kept while the table gains no entry; null otherwise.
    struct SeenAlias {
        std::uint64_t aliasChanges = 0;
        // The table's entries then: entries are only ever added, so while their count stands the name has none.
        std::size_t entries = 0;
        base::Value component;
    };
    const SeenAlias* seenAlias(script_eval::Symbol symbol) const noexcept {
        if (symbol >= seenAliases_.size()) return nullptr;
        const SeenAlias& seen = seenAliases_[symbol];
        return seen.aliasChanges && seen.entries == entries_.size() ? &seen : nullptr;
    }
    void rememberAlias(script_eval::Symbol symbol, std::uint64_t aliasChanges, base::Value component);
    // What a script reads under the name; null when absent.
    base::Value read(QStringView name);
    // A named function declaration: replaces any entry of the name.
    void define(const QString& name, base::Value value);
    // A script's assignment to a name in the table.
    void assign(Entry& entry, base::Value value);
    const std::vector<std::pair<QString, Entry>>& entries() const noexcept { return entries_; }

    // Timers started by `timer` and not yet killed, in start order.
    base::Value startTimer(std::int64_t milliseconds, base::Value callback);
    void killTimer(const base::Value& timer);
    std::size_t timerCount() const noexcept { return timers_.size(); }
    // A script's `wait`: true once the delay has passed, false when the application closes first, so that a
    // waiting run ends with its application instead of holding it until the clock fires.
    QCoro::Task<bool> pause(std::chrono::milliseconds delay);

    // Parsed scripts whose functions live in this table.
    void keep(std::shared_ptr<const dart::Unit> unit) { units_.push_back(std::move(unit)); }
    // A block that scripts of this application declare their variables in; emptied when the application goes.
    void keepBlock(const BlockRef& block);

    // The application went away: timers stop, runs stop at their next step, the table lets go of its functions.
    void close();

    base::Ref<ScriptFunction> function(const QString& name) const override;
    void cancelTimers() override { close(); }
    QCoro::Task<QString> evalUrlTemplate(Component* dataSource, QString url) override;
    bool closed() const noexcept { return closed_; }

    // The bounds of runs, from the settings: the processor time that runs computing side by side may take without
    // a wait, the memory one run may take, and the memory the application may keep from run to run.
    struct RunLimits {
        std::int64_t timeUs = 5'000'000;
        std::int64_t memoryBytes = 384ll << 20;
        std::int64_t keptBytes = 768ll << 20;
    };
    const RunLimits& runLimits() const noexcept { return limits_; }
    void setRunLimits(RunLimits limits) noexcept { limits_ = limits; }

    // Runs of this application that compute side by side, none of them waiting, share one bound: a spell of
    // computing lasts while any of them computes, and the processor time of all of them counts against it.
    struct Spell {
        std::uint64_t id = 1;
        int members = 0;
        std::int64_t usedUs = 0;
    };
    Spell& spell() noexcept { return spell_; }
    // The spell is over: its members, when it was stopped, stop at their next turn.
    void endSpell() noexcept {
        ++spell_.id;
        spell_.members = 0;
        spell_.usedUs = 0;
    }
    // The spell ran past the bound: its members stop at their next turn, and every run of the application stops
    // at its next step until the event loop has turned, so that the timers and rows stuck alike that fire in the
    // same turn stop at once with the one report, instead of each computing its first slice.
    void stopSpell();
    // Closed, or stopping what computes until the event loop turns.
    bool halted() const noexcept { return closed_ || stopping_; }
    // Before a run: whether the application keeps more memory than its bound since it started. Then its scripts
    // stop for good with one report, and what they kept goes. Looked at once a frame's time.
    bool keepsTooMuch();

private:
    class Context final : public script::CallContext {
    public:
        explicit Context(ScriptRunTimeLib& lib)
            : lib_(lib) {}
        void tips(const base::Value& content, const QString& kind) override;
        QCoro::Task<base::Value> callFunction(base::Value function, std::vector<base::Value> args) override;
        script::CallResult callFunctionNow(const base::Value& function, std::span<const base::Value> args) override;

    private:
        friend class ScriptRunTimeLib;
        ScriptRunTimeLib& lib_;
    };

    explicit ScriptRunTimeLib(std::shared_ptr<ScriptHost> host);
    static StaticTable timerRoutines(const std::weak_ptr<ScriptRunTimeLib>& weak);
    void registerBound(const QString& name, base::Value fun);

    std::shared_ptr<ScriptHost> host_;
    Context context_{*this};
    std::vector<std::pair<QString, Entry>> entries_;
    // Name to position in entries_.
    base::Map index_;
    // Interned name to position in entries_ plus one; 0 where not yet looked up or absent.
    std::vector<std::uint32_t> bySymbol_;
    // Interned name to the count of entries plus one when it was last looked up and missing.
    std::vector<std::size_t> missedAt_;
    // By interned name.
    std::vector<SeenAlias> seenAliases_;
    std::vector<base::Value> timers_;
    std::vector<base::Completer<bool>> pauses_;
    std::vector<std::shared_ptr<const dart::Unit>> units_;
    std::vector<BlockRef> blocks_;
    bool closed_ = false;
    bool stopping_ = false;
    RunLimits limits_;
    Spell spell_;
    // Memory in use when the application started, and when that was last looked at.
    std::int64_t startBytes_ = -1;
    std::int64_t keptLookedAtUs_ = 0;
};
