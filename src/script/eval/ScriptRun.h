#pragma once
// How the engine enters the interpreter: a script's top-level declarations, a data source's URL template and the
// event functions of components. Failures are reported inside; these never throw.
#include "base/Value.h"
#include "script/eval/ListVariableStack.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <vector>

class ScriptRunTimeLib;

// Parses the script of an application or page and evaluates its top-level declarations in `block`.
QCoro::Task<void> runCodeFile(std::shared_ptr<ScriptRunTimeLib> lib, base::Value codeFile, BlockRef block,
                              QString source);

// The text of a URL template evaluated in the application's top-level block. The template's literal parts stay
// text whatever characters they hold; only its ${...} parts are code, and their values are percent-encoded unless
// they open the template.
QCoro::Task<QString> evalUrlTemplate(std::shared_ptr<ScriptRunTimeLib> lib, base::Value dataSource, BlockRef appBlock,
                                     QString url);

// The event function of a component under "__<alias>_<event>", else "__cpe<id>_<event>"; null when none.
base::Value eventFunction(ScriptRunTimeLib& lib, const QString& alias, std::int64_t id, const QString& event);
// Calls a function value with up to ten arguments, padding with NoValue.blank; null when it fails.
QCoro::Task<base::Value> runEvent(std::shared_ptr<ScriptRunTimeLib> lib, base::Value function,
                                  std::vector<base::Value> args);
