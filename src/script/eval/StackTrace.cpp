/*
 * Turns the place where a run failed into the text its report carries, and exceptions into
 * readable messages. getErrInfo asks the host about the frame's code file and, unless that is a
 * data source url, lets an ErrInfo work out the line and write itself as JSON.
 */
#include "script/eval/StackTrace.h"

#include "base/Json.h"
#include "base/routines/HostCall.h"
#include "script/eval/ScriptHost.h"
#include "script/eval/ScriptRunTimeLib.h"
#include "script/parser/Ast.h"

using namespace Qt::Literals::StringLiterals;

ScriptHost& StackTrace::host() const {
    // Every report and every question to the host goes through here.
    if (script_eval::tSyncDepth) script_eval::stopSync(true);
    // Reached only with no call running on the native stack, since stopSync never returns.
    return app->host();
}

QString StackTrace::getErrInfo(const dart::Node* node, std::optional<std::uint32_t> at) const {
    const ScriptHost& h = host();
    if (auto url = h.dataSourceUrl(codeFile))
        return u"数据源["_s + h.showName(triggerComponent) + u"]中的url代码执行出错。\ncode:"_s + *url;
    return ErrInfo(h, codeFile, triggerComponent, triggerMethod, node, at).toString();
}

ErrInfo::ErrInfo(const ScriptHost& host, base::Value codeFile, base::Value triggerComponent, QString triggerMethod,
                 const dart::Node* node, std::optional<std::uint32_t> at)
    : codeFile(std::move(codeFile))
    , triggerComponent(std::move(triggerComponent))
    , triggerMethod(std::move(triggerMethod))
    , node(node)
    , host_(host) {
    if (!node) return;
    const QString source = host_.sourceCode(this->codeFile);
    const qsizetype end = std::min<qsizetype>(at.value_or(node->end), source.size());
    line = static_cast<int>(QStringView(source).left(end).count(u'\n')) + 1;
}

QString ErrInfo::toString() const {
    const QString unknown = u"未知"_s;
    const base::Value info = base::Value::map({
        {u"codeFileName", host_.showName(codeFile)},
        {u"componentTriggers", triggerComponent.isNull() ? unknown : host_.showName(triggerComponent)},
        {u"componentMethodTriggers", triggerMethod.isNull() ? unknown : triggerMethod},
        {u"line", line},
    });
    return base::jsonEncode(info);
}

void reportOutOfMemory(ScriptHost& host) noexcept {
    // Building the text may itself throw for lack of memory, and leaving a noexcept function that
    // way would end the program.
    try {
        host.log(u"脚本执行出错\nOut of Memory"_s);
    } catch (...) {
    }
}

QString failureText(const std::exception& e) {
    if (auto* f = dynamic_cast<const ScriptFailure*>(&e)) return f->text();
    if (auto* f = dynamic_cast<const script::HostCallError*>(&e)) return f->message();
    return QString::fromUtf8(e.what());
}
