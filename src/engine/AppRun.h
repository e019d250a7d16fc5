#pragma once
// Running an application: the tree built from its document, its scripts prepared, the first page chosen.
#include "base/Value.h"

#include <QCoro/QCoroTask>
#include <QtCore/QString>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

class AppT;
class Component;
class PageT;

// A run that cannot go on (a document without pages); the loader shows its failure view.
class AppRunError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Prepares the scripts of an application and of its pages and enters its run-time library. The interpreter
// installs one; without it an application runs with an empty library.
using AppScriptPreparer = std::function<QCoro::Task<void>(std::shared_ptr<AppT> app)>;
// Returns the preparer it replaces.
AppScriptPreparer setAppScriptPreparer(AppScriptPreparer preparer);

// The page for a route ("list" and "/list" both read "/list/"); null for no route or no such page.
PageT* routerPathGetPage(AppT* app, const std::optional<QString>& route);
