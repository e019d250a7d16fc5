#pragma once
// The interpreter's view of an application that the engine loaded: its registries, the members of its components,
// the scripts of the application and its pages, and the engine's toasts. It holds the application weakly, since
// the application holds the run time that holds this host.
#include "script/eval/ScriptHost.h"
#include "script/eval/ScriptRunTimeLib.h"

#include <QCoro/QCoroTask>

#include <memory>

class AppT;
class Component;

class AppScriptHost final : public ScriptHost {
public:
    explicit AppScriptHost(const std::shared_ptr<AppT>& app);
    // Null once the application is gone.
    std::shared_ptr<AppT> app() const { return app_.lock(); }

    std::optional<QString> appName() const override;
    std::optional<base::Value> componentByAlias(QStringView alias) override;
    std::optional<base::Value> componentById(std::int64_t id) override;
    void setAlias(const QString& alias, const base::Value& component) override;
    void setId(std::int64_t id, const base::Value& component) override;
    bool isComponent(const base::Value& v) const override;
    QString showName(const base::Value& component) const override;
    std::optional<base::Value> extendedMethod(const base::Value& component, QStringView name) override;
    bool hasKey(const base::Value& component, QStringView key) override;
    bool hasEvent(const base::Value& component, QStringView event) override;
    base::Value getValue(const base::Value& component, const QString& key, const base::Value& trigger) override;
    const void* memberFamily(const base::Value& component) const override;
    int keySlot(const base::Value& component, const QString& name) override;
    base::Value readKey(const base::Value& component, int slot, const QString& name,
                        const base::Value& trigger) override;
    void setValue(const base::Value& component, const QString& key, const base::Value& value,
                  const base::Value& trigger) override;
    base::LocalShared<ListVariableStack> topLevelBlock(const base::Value& component) override;
    QString sourceCode(const base::Value& codeFile) const override;
    std::optional<QString> dataSourceUrl(const base::Value& component) const override;
    std::optional<base::Value> editMethodTarget(const base::Value& v) const override;
    void showTips(const QString& text, const QString& kind) override;
    void showRedToast(const QString& text) override;
    void writeLog(const QString& text) override;
    void writeFailure(const QString& text) override;

private:
    std::weak_ptr<AppT> app_;
    // The application's count of alias changes, which it bumps once more when it goes.
    std::shared_ptr<const std::uint64_t> aliasCount_;
};

// The application whose scripts a routine runs for; null outside one or once it is gone.
std::shared_ptr<AppT> runningApp(script::CallContext& context);

// Gives the application or page a fresh top-level block and evaluates the top-level declarations of its script.
QCoro::Task<void> parseAppOrPageCode(std::shared_ptr<ScriptRunTimeLib> lib, std::shared_ptr<Component> codeFile);

// Creates the application's run time over an AppScriptHost, enters it as the application's runTimeLib and
// prepares the scripts of the application and then of its pages in page order, each finished before the next.
QCoro::Task<std::shared_ptr<ScriptRunTimeLib>> prepareAppScripts(std::shared_ptr<AppT> app, StaticTable extra = {});
