/*
 * Runs script code for the engine and turns whatever goes wrong into a report on the host plus an
 * empty result. Source text is parsed into a unit, a visitor bound to a block evaluates its nodes,
 * and function values are called directly. Both kinds of step open a run scope as they start, then
 * pass through one awaiting wrapper that catches failures, so a failed declaration or URL part
 * doesn't stop the ones after it. The coroutines take the library as a shared pointer because a
 * step may wait while its other owners let go.
 */
#include "script/eval/ScriptRun.h"

#include "base/TextForm.h"
#include "engine/AppT.h"
#include "engine/ComponentTree.h"
#include "script/eval/EvalSupport.h"
#include "script/eval/FunPack.h"
#include "script/eval/ScriptHost.h"
#include "script/eval/ScriptRunTimeLib.h"
#include "script/eval/Values.h"
#include "script/eval/VarnAstVisitor.h"
#include "script/parser/Ast.h"

#include <QtCore/QUrl>

#include <new>
#include <optional>
#include <typeinfo>

using namespace Qt::Literals::StringLiterals;

using base::Value;

namespace {

// Awaits one step of an entry point; reports what no handler inside reported. The step is a coroutine of its own,
// so that what its start raises waits in it too.
QCoro::Task<std::optional<Value>> entry(ScriptRunTimeLib& lib, script_eval::Eval<Value> step) {
    // Cancellation ends quietly and the other handlers report. Each ends in nullopt, which callers
    // can tell from a script value that is null.
    try {
        Value value = co_await std::move(step);
        co_return value;
    } catch (const RunCancelled&) {
    } catch (const DepthExceeded& e) {
        lib.host().tips(e.report(), u"e"_s);
    } catch (const std::bad_alloc&) {
        // bad_alloc is itself a std::exception, so this handler has to stand before the general
        // one.
        reportOutOfMemory(lib.host());
    } catch (const std::exception& e) {
        lib.host().logFailure(u"脚本执行出错\n"_s + failureText(e));
    }
    co_return std::nullopt;
}

// Entry points start at once, on the caller's stack: their time starts here.
script_eval::Eval<Value> evaluate(VarnAstVisitor& run, const dart::Node* node) {
    const script_eval::RunScope scope(run.trace.app);
    co_return co_await getAstTypeValue(run, node);
}

// Function and arguments are taken by value so that they live in this coroutine's frame while the
// call waits.
script_eval::Eval<Value> call(Value function, std::vector<Value> args, ScriptRunTimeLib* lib) {
    const script_eval::RunScope scope(lib);
    co_return co_await callValue(function, args, nullptr, lib);
}

// The template as the inside of a single-quoted literal: quotes and backslashes of the literal parts are escaped,
// ${...} parts are copied as they stand.
QString quoteTemplate(const QString& url) {
    QString out;
    out.reserve(url.size() + 16);
    for (qsizetype i = 0; i < url.size(); ++i) {
        const QChar c = url[i];
        // Example: it's ${m['k']} becomes it\'s ${m['k']}, since quotes inside the braces belong
        // to code.
        if (c == u'$' && i + 1 < url.size() && url[i + 1] == u'{') {
            int depth = 0;
            QChar quote;
            qsizetype j = i;
            for (; j < url.size(); ++j) {
                const QChar d = url[j];
                out += d;
                if (!quote.isNull()) {
                    // The character after a backslash is copied unseen, so an escaped quote
                    // doesn't end the string and expose its braces to the count.
                    if (d == u'\\' && j + 1 < url.size())
                        out += url[++j];
                    else if (d == quote)
                        quote = QChar();
                } else if (d == u'\'' || d == u'"') {
                    quote = d;
                } else if (d == u'{') {
                    ++depth;
                } else if (d == u'}' && --depth == 0) {
                    break;
                }
            }
            // j is at the closing brace, which the loop's increment passes. With no closing brace
            // j equals the size, the rest has been copied and the loop ends.
            i = j;
            continue;
        }
        if (c == u'\'' || c == u'\\' || c == u'\n' || c == u'\r') out += u'\\';
        out += c == u'\n' ? QChar(u'n') : c == u'\r' ? QChar(u'r') : c;
    }
    return out;
}

} // namespace

QCoro::Task<void> runCodeFile(std::shared_ptr<ScriptRunTimeLib> lib, Value codeFile, BlockRef block, QString source) {
    if (source.trimmed().isEmpty()) co_return;
    auto unit = dart::parse(source);
    // Declarations are raw pointers into the unit, and functions declared here can be called after
    // this coroutine ends, so the library gets the unit before anything is evaluated.
    lib->keep(unit);
    lib->keepBlock(block);
    VarnAstVisitor run(StackTrace{block, lib.get(), codeFile, codeFile, u"ParseTheCodeForTheFirstTime"_s});
    const auto decls = unit->root()->children(dart::Role::Declaration);
    for (auto it = decls.begin(); it != decls.end(); ++it) {
        // Asked again for each declaration, because the application may close while an earlier one
        // waits.
        if (lib->closed()) co_return;
        const dart::Node* decl = *it;
        // A place too deep belongs to the declaration before it, which reaches as far as the next one begins.
        auto after = it;
        ++after;
        // With declarations beginning at 0 and 40 and the root ending at 90, the ranges are 0 to
        // 40 and 40 to 91.
        const std::uint32_t until = after != decls.end() ? (*after)->begin : unit->root()->end + 1;
        const std::optional<dart::TooDeep> deep = unit->tooDeepIn(decl->begin, until);
        if (deep && decl->kind != dart::Kind::FunctionDeclaration) {
            reportTooDeep(run.trace, decl, *deep);
            continue;
        }
        script_eval::Eval<Value> step = evaluate(run, decl);
        const std::optional<Value> value = co_await entry(*lib, std::move(step));
        if (!deep) continue;
        // A function is declared, so that calls find it, but it never runs.
        if (base::Function* f = value ? value->asFunction() : nullptr; f && typeid(*f) == typeid(FunPack))
            static_cast<FunPack*>(f)->refuseTooDeep(decl, deep->offset, deep->depth);
    }
}

QCoro::Task<QString> evalUrlTemplate(std::shared_ptr<ScriptRunTimeLib> lib, Value dataSource, BlockRef appBlock,
                                     QString url) {
    auto unit = dart::parse(u"var a='"_s + quoteTemplate(url) + u"';"_s);
    const dart::Node* init = nullptr;
    for (const dart::Node* decl : unit->root()->children(dart::Role::Declaration))
        if (const dart::Node* list = decl->child(dart::Role::Variables))
            if (const dart::Node* var = list->child(dart::Role::Variable)) init = var->child(dart::Role::Initializer);
    VarnAstVisitor run(StackTrace{appBlock, lib.get(), dataSource, dataSource, u"ParseDataSourceUrl"_s});
    // One place too deep anywhere refuses the whole template: nothing is evaluated and the result
    // is empty.
    if (const std::optional<dart::TooDeep> deep = unit->tooDeepIn(0, unit->root()->end + 1)) {
        reportTooDeep(run.trace, init ? init : unit->root(), *deep);
        co_return QString();
    }
    // Without ${...} parts there is nothing to encode, so the value's text is returned whole.
    if (!init || init->kind != dart::Kind::StringInterpolation) {
        script_eval::Eval<Value> step = evaluate(run, init);
        const std::optional<Value> result = co_await entry(*lib, std::move(step));
        co_return base::textForm(result.value_or(Value()));
    }
    // Interpolated values are data: encoded, so that they cannot change the address's path or query. A value that
    // opens the template is the base address and stays as it is.
    QString out;
    bool opening = true;
    for (const dart::Node* part : init->children(dart::Role::Element)) {
        if (part->kind == dart::Kind::InterpolationString) {
            out += part->stringValue();
        } else {
            script_eval::Eval<Value> step = evaluate(run, part);
            const std::optional<Value> value = co_await entry(*lib, std::move(step));
            const QString text = base::textForm(value.value_or(Value()));
            out += opening ? text : QString::fromLatin1(QUrl::toPercentEncoding(text));
        }
        // Empty parts leave the template open. For ${b}/x?q=${w} with b = h/a and w = a&b, the
        // result is h/a/x?q=a%26b; were b empty, the literal /x?q= would still end the opening
        // before w.
        opening = opening && out.isEmpty();
    }
    co_return out;
}

QCoro::Task<QString> ScriptRunTimeLib::evalUrlTemplate(Component* dataSource, QString url) {
    auto target = dataSource->targetCpe.lock();
    AppT* app = componentGetApp(target ? target.get() : dataSource);
    BlockRef block = app ? BlockRef(app->variableStack) : BlockRef();
    // The shared pointer keeps the library alive across waits; it requires that a shared pointer
    // already owns this object.
    const std::shared_ptr<ScriptRunTimeLib> self = shared_from_this();
    const Value source = Value::weak(*dataSource);
    // Without the leading colons the name would find this member instead of the free function.
    co_return co_await ::evalUrlTemplate(self, source, std::move(block), std::move(url));
}

Value eventFunction(ScriptRunTimeLib& lib, const QString& alias, std::int64_t id, const QString& event) {
    if (!alias.isEmpty()) {
        Value f = lib.read(u"__"_s + alias + u'_' + event);
        // An alias entry that exists but holds null also falls through to the id. For alias btn,
        // id 7 and event tap, __btn_tap is tried, then __cpe7_tap.
        if (!f.isNull()) return f;
    }
    return lib.read(u"__cpe"_s + QString::number(id) + u'_' + event);
}

QCoro::Task<Value> runEvent(std::shared_ptr<ScriptRunTimeLib> lib, Value function, std::vector<Value> args) {
    // Also true once the library is closed, and the check itself may close it, so it comes before
    // the call starts.
    if (lib->keepsTooMuch()) co_return Value();
    // Resizing works both ways: a short list is padded, a longer one loses its tail.
    args.resize(kMaxScriptArgs, NoValue::blank());
    script_eval::Eval<Value> step = call(std::move(function), std::move(args), lib.get());
    const std::optional<Value> result = co_await entry(*lib, std::move(step));
    co_return result.value_or(Value());
}
