/*
 * Binds script calls to host routines: a textual declaration is parsed into a parameter list, and
 * each call's arguments are checked against it before the routine runs. A call that already has a
 * context goes through invokeValue or HostFunction::invoke and may yield a pending result. A call
 * through the plain function interface picks up the thread's current context, which a ContextScope
 * must have set beforehand, and has to finish at once. Mismatches of count or type leave as a
 * HostCallError, thrown before the routine is entered.
 */
#include "base/routines/HostCall.h"

#include "base/TextForm.h"
#include "base/routines/DateTime.h"

#include <QCoro/QCoroTask>

#include <QtCore/QRandomGenerator>

namespace script {

using base::Value;

HostCallError::HostCallError(const QString& message)
    : std::runtime_error(message.toStdString())
    , message_(message) {}

void failCall(const QString& message) {
    throw HostCallError(message);
}

// The value comes last in the message though it is the second parameter: "index", 5, 0, 3 gives
// "RangeError (index): Invalid value: Not in inclusive range 0..3: 5".
void failRange(const char* what, std::int64_t value, std::int64_t low, std::int64_t high) {
    failCall(QStringLiteral("RangeError (%1): Invalid value: Not in inclusive range %2..%3: %4")
                 .arg(QString::fromLatin1(what))
                 .arg(low)
                 .arg(high)
                 .arg(value));
}

namespace {

// Null until a ContextScope is entered on this thread. It is a borrowed pointer, so the context
// must outlive its scope.
thread_local CallContext* currentContext = nullptr;

// Both parameters are taken by value so that the coroutine frame owns them: f points into
// function, and args backs the span given to call. A failure thrown here is kept in the task and
// reaches the caller when the task is awaited.
QCoro::Task<Value> callNow(Value function, std::vector<Value> args) {
    base::Function* f = function.asFunction();
    if (!f) failCall(QStringLiteral("NoSuchMethodError: '%1' is not a function").arg(base::textForm(function)));
    co_return f->call(args);
}

struct TypeInfo {
    const char* name;
    ParamType type;
};
// Read in both directions, from name to type when a declaration is parsed and from type to name
// for messages, so a new ParamType needs a row here as well as a case in accepts.
constexpr TypeInfo kTypes[] = {
    {"dynamic", ParamType::Dynamic},   {"bool", ParamType::Bool},         {"int", ParamType::Int},
    {"double", ParamType::Double},     {"num", ParamType::Num},           {"String", ParamType::String},
    {"List", ParamType::List},         {"Map", ParamType::Map},           {"Function", ParamType::Function},
    {"DateTime", ParamType::DateTime}, {"Duration", ParamType::Duration},
};

QString typeText(const Param& p) {
    for (const TypeInfo& t : kTypes)
        if (t.type == p.type) {
            QString s = QString::fromLatin1(t.name);
            if (p.type == ParamType::List) s += u"<dynamic>";
            if (p.type == ParamType::Map) s += u"<dynamic, dynamic>";
            // dynamic admits null already, so it gets no question mark; a nullable List reads
            // "List<dynamic>?".
            if (p.nullable && p.type != ParamType::Dynamic) s += u'?';
            return s;
        }
    return {};
}

// Null is decided by nullability alone, before the type is looked at. Other values are only
// tested, never converted.
bool accepts(const Param& p, const Value& v) {
    if (v.isNull()) return p.nullable;
    switch (p.type) {
    case ParamType::Dynamic:
        return true;
    case ParamType::Bool:
        return v.isBool();
    case ParamType::Int:
        return v.isInt();
    case ParamType::Double:
        return v.isDouble();
    case ParamType::Num:
        return v.isNum();
    case ParamType::String:
        return v.isString();
    case ParamType::List:
        return v.isList();
    case ParamType::Map:
        return v.isMap();
    case ParamType::Function:
        return v.isFunction();
    case ParamType::DateTime:
        return v.asObject<DateTime>() != nullptr;
    case ParamType::Duration:
        return v.asObject<Duration>() != nullptr;
    }
    return false;
}

Value parseDefault(QStringView text) {
    if (text == u"null") return {};
    if (text == u"true") return true;
    if (text == u"false") return false;
    // The length test keeps a lone quote from counting as both opening and closing one. The text
    // between the quotes is taken as it stands, without escapes, and can't hold a comma because
    // the declaration is split at commas first.
    if (text.size() >= 2 && text.front() == u'\'' && text.back() == u'\'') return text.mid(1, text.size() - 2);
    const Value n = base::numTryParse(text);
    Q_ASSERT(!n.isNull());
    return n;
}

QString argumentsText(std::span<const Value> positional, const base::Map* named) {
    QStringList parts;
    for (const Value& v : positional)
        parts << base::textForm(v);
    if (named)
        for (const auto& e : *named)
            parts << base::textForm(e.key) + QStringLiteral(": ") + base::textForm(e.value);
    return parts.join(u", ");
}

} // namespace

QCoro::Task<Value> CallContext::callFunction(Value function, std::vector<Value> args) {
    return callNow(std::move(function), std::move(args));
}

// The arguments are copied into a vector that can be moved into the task, because the caller's
// span need not last until a call that completes later.
CallResult CallContext::callFunctionNow(const Value& function, std::span<const Value> args) {
    return callFunction(function, std::vector<Value>(args.begin(), args.end()));
}

base::Clock& CallContext::clock() {
    return base::currentClock();
}

// The bound must be positive, as it is cast to unsigned; it is itself excluded, so 6 gives 0 to 5.
std::int64_t CallContext::randomBelow(std::int64_t bound) {
    return static_cast<std::int64_t>(QRandomGenerator::global()->bounded(static_cast<quint64>(bound)));
}

QString CallContext::formatLocale() const {
    return QStringLiteral("en_US");
}

CallContext* CallContext::current() noexcept {
    return currentContext;
}

// Remembers the context it replaces, so scopes can nest; they must end in reverse order, on the
// thread that opened them.
CallContext::ContextScope::ContextScope(CallContext& context)
    : previous_(std::exchange(currentContext, &context)) {}

CallContext::ContextScope::~ContextScope() {
    currentContext = previous_;
}

// Parses a list such as "int a, [int b = 2]", which gives two parameters with required_ at 1 and 2
// as the default of b. The optional flag is never cleared once a bracket opens, so optional
// parameters come last, which bind relies on when it fills defaults by position.
Signature::Signature(const char* declaration) {
    const QString decl = QString::fromUtf8(declaration);
    bool optional = false;
    for (QString piece : decl.split(u',', Qt::SkipEmptyParts)) {
        piece = piece.trimmed();
        if (piece.startsWith(u'[')) {
            optional = true;
            piece = piece.mid(1).trimmed();
        }
        if (piece.endsWith(u']')) piece.chop(1);
        Param p;
        p.optional = optional;
        // The default is cut off before the piece is split at its first space, leaving just type
        // and name.
        const qsizetype eq = piece.indexOf(u'=');
        if (eq >= 0) {
            p.defaultValue = parseDefault(QStringView(piece).mid(eq + 1).trimmed());
            piece = piece.left(eq).trimmed();
        }
        const qsizetype space = piece.indexOf(u' ');
        QString type = piece.left(space);
        p.name = piece.mid(space + 1);
        p.nullable = type.endsWith(u'?') || type == u"dynamic";
        if (type.endsWith(u'?')) type.chop(1);
        for (const TypeInfo& t : kTypes)
            if (type == QLatin1String(t.name)) p.type = t.type;
        if (!optional) ++required_;
        params_.push_back(std::move(p));
    }
    Q_ASSERT(params_.size() <= Args::kMax);
}

QString Signature::text() const {
    QString s = QStringLiteral("(");
    bool inOptional = false;
    for (std::size_t i = 0; i < params_.size(); ++i) {
        const Param& p = params_[i];
        if (i) s += QStringLiteral(", ");
        // One bracket pair encloses the whole optional tail, so it opens only at the first
        // optional parameter.
        if (p.optional && !inOptional) {
            s += u'[';
            inOptional = true;
        }
        s += typeText(p) + QLatin1Char(' ') + p.name;
        if (p.optional) s += QStringLiteral(" = ") + base::textForm(p.defaultValue);
    }
    if (inOptional) s += u']';
    return s + QLatin1Char(')');
}

// Fills one slot for every parameter, so a routine can read them all without knowing how many were
// passed. With one required parameter out of two, zero or three arguments fail, and one argument
// leaves the second slot at its default. A null passed explicitly does not select the default; it
// is checked like other values.
void Signature::bind(const QString& name, std::span<const Value> positional, const base::Map* named, Args& args) const {
    const auto count = static_cast<int>(positional.size());
    // An empty named map passes as if none were given. The texts go into one arg call, which
    // substitutes them in a single pass, so a percent sign inside an argument's text isn't taken
    // for a placeholder.
    if ((named && !named->isEmpty()) || count < required_ || count > static_cast<int>(params_.size()))
        failCall(QStringLiteral("NoSuchMethodError: Closure call with mismatched arguments: function '%1'\n"
                                "Tried calling: %1(%2)\nFound: %1%3")
                     .arg(name, argumentsText(positional, named), text()));
    args.resize(static_cast<int>(params_.size()));
    for (int i = 0; i < args.size(); ++i) {
        const Param& p = params_[static_cast<std::size_t>(i)];
        if (i >= count) {
            args[i] = p.defaultValue;
            continue;
        }
        const Value& v = positional[static_cast<std::size_t>(i)];
        if (!accepts(p, v))
            failCall(QStringLiteral("type '%1' is not a subtype of type '%2' of '%3'")
                         .arg(v.typeName(), typeText(p), p.name));
        args[i] = v;
    }
}

HostFunction::HostFunction(QString name, Signature signature, SyncRoutine sync, AsyncRoutine async)
    : name_(std::move(name))
    , signature_(std::move(signature))
    , sync_(sync)
    , async_(async) {}

CallResult HostFunction::invoke(CallContext& context, std::span<const Value> positional, const base::Map* named) const {
    // A routine not provided yet has no declaration here to check the arguments against.
    if (!isAvailable()) failCall(QStringLiteral("'%1' is not available yet").arg(name_));
    Args args;
    signature_.bind(name_, positional, named, args);
    // The arguments are moved into an asynchronous routine since it may still run after this local
    // is gone; a synchronous one can borrow them.
    if (async_) return CallResult(async_(context, std::move(args)));
    return CallResult(sync_(context, args));
}

QString HostFunction::textForm() const {
    return QStringLiteral("Closure: %1 from Function '%2': static.").arg(signature_.text(), name_);
}

// This interface has no context parameter and returns a plain value, hence the two extra failures.
// The second depends on the result, not on the kind of routine, and is raised after the routine
// has been started.
Value HostFunction::call(std::span<const Value> positional, const base::Map* named) {
    CallContext* context = CallContext::current();
    if (!context) failCall(QStringLiteral("'%1' was called outside a script run").arg(name_));
    CallResult result = invoke(*context, positional, named);
    if (result.isPending()) failCall(QStringLiteral("'%1' completes later and must be awaited").arg(name_));
    return result.takeValue();
}

CallResult invokeValue(CallContext& context, const QString& name, const Value& callee,
                       std::span<const Value> positional, const base::Map* named) {
    base::Function* f = callee.asFunction();
    if (!f) failCall(QStringLiteral("NoSuchMethodError: '%1' is %2, not a function").arg(name, base::textForm(callee)));
    // Host functions are singled out to receive the given context directly and to be allowed a
    // pending result; going through call would use the thread's context and refuse one.
    if (const auto* host = dynamic_cast<const HostFunction*>(f)) return host->invoke(context, positional, named);
    return CallResult(f->call(positional, named));
}

} // namespace script
