#pragma once
// What the interpreter reaches of the application it runs for: the component registries, component members, the
// script texts and the toast and log services. The engine provides it for each application; the defaults answer
// for an application without components.
#include "base/LocalShared.h"
#include "base/Value.h"

#include <QtCore/QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class ListVariableStack;

class ScriptHost {
public:
    virtual ~ScriptHost() = default;

    virtual std::optional<QString> appName() const { return std::nullopt; }

    // Registries: none when the alias or id is not registered.
    virtual std::optional<base::Value> componentByAlias(QStringView) { return std::nullopt; }
    virtual std::optional<base::Value> componentById(std::int64_t) { return std::nullopt; }
    // Throw ScriptFailure for a value that is neither a component nor null.
    virtual void setAlias(const QString& alias, const base::Value& component);
    virtual void setId(std::int64_t id, const base::Value& component);
    // A count that changes whenever any alias comes, goes or moves to another component, so that a name read as an
    // alias may keep its component while the count stands still; 0: not counted, every read asks componentByAlias.
    // Read in place at every such read: a host that counts names its count once (countAliasesAt).
    std::uint64_t aliasChanges() const noexcept { return aliasCount_ ? *aliasCount_ : 0; }

    // Components.
    virtual bool isComponent(const base::Value&) const { return false; }
    // Alias, else "cpe" + id.
    virtual QString showName(const base::Value& component) const;
    virtual std::optional<base::Value> extendedMethod(const base::Value&, QStringView) { return std::nullopt; }
    virtual bool hasKey(const base::Value&, QStringView) { return false; }
    virtual bool hasEvent(const base::Value&, QStringView) { return false; }
    virtual base::Value getValue(const base::Value&, const QString&, const base::Value&) { return {}; }
    // Reads that a script's read site keeps. A family of components whose members are the same for every one of
    // them answers an identity here (null: members vary by component, and every read asks the questions above);
    // a site that found a key of that family once reads it again for any of its components by the key's slot. A
    // component's family never changes while it lives: a site asks once per component it meets. These three run no
    // script: the site hands them the component where it lies (a variable, the alias it found last).
    virtual const void* memberFamily(const base::Value&) const { return nullptr; }
    // The slot of `name` when it reads a key (no method, no variable of a script) of every component of the
    // component's family; -1 otherwise.
    virtual int keySlot(const base::Value&, const QString&) { return -1; }
    // A key's value by its slot; `name` is that key.
    virtual base::Value readKey(const base::Value& component, int, const QString& name, const base::Value& trigger) {
        return getValue(component, name, trigger);
    }
    virtual void setValue(const base::Value&, const QString&, const base::Value&, const base::Value&) {}
    // The top-level block of an application or page component; null for other values.
    virtual base::LocalShared<ListVariableStack> topLevelBlock(const base::Value&) { return nullptr; }
    // The script text of a code file.
    virtual QString sourceCode(const base::Value&) const { return {}; }
    // The URL template of a data source; none for other components.
    virtual std::optional<QString> dataSourceUrl(const base::Value&) const { return std::nullopt; }
    // The component of an EditMethodInstance argument; none for other values. Only host objects are asked.
    virtual std::optional<base::Value> editMethodTarget(const base::Value&) const { return std::nullopt; }

    // Reports: the tip of kind "e", "w" or other; the plain text toast on red; an in-app log line, and one for a
    // failure that left a run or a timer callback. While a memo is in use, a report it holds is counted instead.
    void tips(const QString& text, const QString& kind);
    void redToast(const QString& text);
    void log(const QString& text);
    void logFailure(const QString& text);

    // What a repeating source of runs (a timer) has reported: each text is shown once, a run that only repeats
    // them is counted. A failing 1 ms timer then costs a count per tick instead of a toast and a log line.
    struct ReportMemo {
        std::vector<QString> shown;
        // Runs whose every report had been shown before.
        std::int64_t repeatedRuns = 0;
        bool repeatedNow = false;
    };
    // Uses the memo for the reports made in its lifetime (a run's start, up to its first wait).
    class MemoScope {
    public:
        MemoScope(ScriptHost& host, ReportMemo& memo);
        MemoScope(const MemoScope&) = delete;
        MemoScope& operator=(const MemoScope&) = delete;
        ~MemoScope();

    private:
        ScriptHost& host_;
        ReportMemo* previous_;
    };

protected:
    // The count that aliasChanges reads; it lives as long as the host.
    void countAliasesAt(const std::uint64_t* count) noexcept { aliasCount_ = count; }
    virtual void showTips(const QString& text, const QString& kind) = 0;
    virtual void showRedToast(const QString& text) = 0;
    virtual void writeLog(const QString& text) = 0;
    virtual void writeFailure(const QString& text) { writeLog(text); }

private:
    // True when the memo in use holds the report; else the memo takes it.
    bool repeated(const QString& report);
    ReportMemo* memo_ = nullptr;
    const std::uint64_t* aliasCount_ = nullptr;
};
