#include "script/eval/VarnAstVisitor.h"

#include "base/Clock.h"
#include "base/Sanitizer.h"
#include "base/TextForm.h"
#include "script/eval/Code.h"
#include "script/eval/EvalSupport.h"
#include "script/eval/FunPack.h"
#include "script/eval/MissingFeatures.h"
#include "script/eval/Operators.h"
#include "script/eval/ScriptHost.h"
#include "script/eval/ScriptRunTimeLib.h"
#include "script/eval/Values.h"
#include "script/parser/Ast.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

#if VARN_ASAN
#include <sanitizer/allocator_interface.h>
#endif
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

using namespace Qt::Literals::StringLiterals;

using base::Value;
using dart::Kind;
using dart::Node;
using dart::Role;
using dart::Tok;
using namespace script_eval;

namespace script_eval {

namespace {

thread_local std::int64_t tTurnStartedUs = 0;
// The thread's processor time when the current turn began.
thread_local std::int64_t tTurnCpuUs = 0;

} // namespace

std::int64_t memoryInUse() noexcept {
#if VARN_ASAN
    return std::int64_t(__sanitizer_get_current_allocated_bytes());
#else
    const int fd = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    char text[128];
    const ssize_t n = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (n <= 0) return 0;
    text[n] = 0;
    long long size = 0, resident = 0;
    if (std::sscanf(text, "%lld %lld", &size, &resident) != 2) return 0;
    return std::int64_t(resident) * std::int64_t(::sysconf(_SC_PAGESIZE));
#endif
}

namespace {

// Resumes the run in a later turn of the event loop.
struct NextTurn {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const {
        base::currentClock().post([h] { h.resume(); });
    }
    void await_resume() const noexcept {}
};

QString kindText(const Node* node) {
    return node ? QString(node->kindName()) : u"null"_s;
}

} // namespace

std::uintptr_t findStackFloor() {
    return dart::stackFloor();
}

QString src(const Node* node) {
    if (!node) return u"null"_s;
    // A node can span a whole file; reports quote its start.
    constexpr qsizetype kQuotedLimit = 300;
    const QStringView s = node->source();
    if (s.size() <= kQuotedLimit) return s.toString();
    const qsizetype cut = s[kQuotedLimit - 1].isHighSurrogate() ? kQuotedLimit - 1 : kQuotedLimit;
    return s.left(cut).toString() + u"…"_s;
}

// The parser's complaint about a part missing from a node, when the source is wrong there.
const dart::ParseError* syntaxErrorIn(const Node* node) {
    const dart::Unit* unit = node ? dart::Unit::of(node) : nullptr;
    if (!unit) return nullptr;
    // The parser complains at the token after the node when the node's last part is missing.
    const QString& source = unit->source();
    std::uint32_t end = node->end;
    while (end < source.size() && source[end].isSpace())
        ++end;
    for (const dart::ParseError& e : unit->errors())
        if (e.offset >= node->begin && e.offset <= end) return &e;
    return nullptr;
}

void reportUnsupported(StackTrace& trace, const Node* node, const Node* parent) {
    ScriptHost& host = trace.host();
    if (node && !parent) parent = node->parent;
    // A part missing because the source is wrong there (an empty ${}, an operator without its operand): the
    // parser's complaint and its line say more than a kind that is not there.
    if (!node) {
        if (const dart::ParseError* error = syntaxErrorIn(parent)) {
            const int line = dart::Unit::of(parent)->lineColumn(error->offset).line;
            reportFailure(trace, u"代码有语法错误\n", parent, error->message + u"（第%1行）"_s.arg(line),
                          error->offset);
            return;
        }
    }
    const QString kind = kindText(node);
    host.log(u"遇到暂不受支持的数据类型->"_s + kind + u"\n 代码所在应用："_s + host.appName().value_or(u"null"_s) +
             u" \n 源代码:"_s + src(parent));
    const Node* part = parent && parent->childCount > 0 ? parent->childSlots[0].node : nullptr;
    host.log(u"所在节点类型："_s + kindText(parent) + u"，其子节点类型："_s + kindText(part));
    if (const std::optional<QString> missing = missingFeatureOfKind(kind)) host.log(*missing);
    host.redToast(u"遇到暂不受支持的数据类型->"_s + kind);
}

void reportUnsupportedText(StackTrace& trace, const QString& text) {
    trace.host().log(text);
    trace.host().redToast(text);
}

void notBool(const Value& v) {
    throw ScriptFailure(u"type '"_s + v.typeName() + u"' is not a subtype of type 'bool'"_s);
}

void startTurn() noexcept {
    tSteps = 0;
    const base::Clock& clock = base::currentClock();
    tTurnStartedUs = clock.steadyUs();
    tTurnCpuUs = clock.threadCpuUs();
}

namespace {

void leaveSpell(RunState& run) noexcept {
    if (!run.spellId) return;
    if (const std::shared_ptr<ScriptRunTimeLib> lib = run.lib.lock()) {
        ScriptRunTimeLib::Spell& spell = lib->spell();
        if (spell.id == run.spellId && --spell.members <= 0) lib->endSpell();
    }
    run.spellId = 0;
}

struct RunPool {
    std::vector<std::unique_ptr<RunState>> all;
    std::vector<RunState*> free;
    std::uint64_t serial = 0;
};

// Runs happen on the UI thread only. Never freed: a call let go of late reads its run's serial.
RunPool& runPool() {
    static auto* pool = new RunPool;
    return *pool;
}

RunState& takeRun() {
    RunPool& pool = runPool();
    RunState* run = nullptr;
    if (pool.free.empty()) {
        pool.all.push_back(std::make_unique<RunState>());
        run = pool.all.back().get();
    } else {
        run = pool.free.back();
        pool.free.pop_back();
    }
    *run = RunState{};
    run->serial = ++pool.serial;
    return *run;
}

} // namespace

RunScope::RunScope(const ScriptRunTimeLib* lib)
    : state(takeRun()) {
    if (lib) state.memoryBytes = lib->runLimits().memoryBytes;
    state.outer = tRun;
    state.depthBase = tCallDepth;
    tRun = &state;
    startTurn();
}

RunScope::~RunScope() {
    leaveSpell(state);
    // Calls of the run that a host routine has not let go of yet are over: their count goes with the run.
    if (tRun == &state) {
        tCallDepth = state.depthBase;
        tRun = state.outer;
    }
    state.serial = 0;
    state.lib.reset();
    runPool().free.push_back(&state);
}

RunState* stepAside(bool waits) noexcept {
    RunState* run = tRun;
    if (!run) return nullptr;
    if (waits) {
        leaveSpell(*run);
        run->baseBytes = -1;
    }
    run->ownDepth = tCallDepth - run->depthBase;
    tCallDepth = run->depthBase;
    tRun = run->outer;
    return run;
}

void reserveMemory(std::int64_t bytes) {
    RunState* const run = tRun;
    if (!run || run->memoryBytes <= 0) return;
    const std::int64_t inUse = memoryInUse();
    if (run->baseBytes < 0) run->baseBytes = inUse;
    if (inUse + bytes - run->baseBytes > run->memoryBytes)
        throw DepthExceeded(u"脚本占用内存超过%1 MB，已停止"_s.arg(run->memoryBytes >> 20));
}

void stepBack(RunState* run) noexcept {
    if (!run) return;
    run->outer = tRun;
    run->depthBase = tCallDepth;
    tCallDepth += run->ownDepth;
    run->ownDepth = 0;
    tRun = run;
}

void haltRun(const ScriptRunTimeLib& lib) {
    if (lib.closed()) throw RunCancelled();
    throw StoppedAlong();
}

void afterHostCall() noexcept {
    if (base::currentClock().steadyUs() - tTurnStartedUs >= std::int64_t(kTurnAfterMs) * 1000)
        tSteps = kStepsPerClockCheck;
}

bool turnDue() noexcept {
    tSteps = 0;
    return base::currentClock().steadyUs() - tTurnStartedUs >= std::int64_t(kTurnAfterMs) * 1000;
}

[[gnu::noinline, gnu::cold]] void stackOverflow(const StackTrace& trace, const Node* node) {
    throw DepthExceeded(u"方法调用失败\n"_s + src(node) + u"\nStack Overflow\n"_s + trace.getErrInfo(node));
}

namespace {

// A stopped run names the loop or call at hand, and the handler and file it runs for.
[[gnu::noinline, gnu::cold]] void stopRun(VarnAstVisitor& v, const Node* node, const QString& why) {
    throw DepthExceeded(why + u"\n"_s + src(node) + u"\n"_s + v.trace.getErrInfo(node));
}

Eval<Value> turnThenGoOn(VarnAstVisitor& v) {
    constexpr NextTurn turn;
    RunState* const run = stepAside(false);
    co_await turn;
    stepBack(run);
    startTurn();
    checkAlive(v.trace);
    // A run that computed beside one stopped past the bound stops with it.
    if (run && run->spellId && run->spellId != v.trace.app->spell().id) {
        run->spellId = 0;
        throw StoppedAlong();
    }
    co_return Value();
}

} // namespace

Eval<Value> nextTurn(VarnAstVisitor& v, const Node* node) {
    ScriptRunTimeLib& lib = *v.trace.app;
    const ScriptRunTimeLib::RunLimits& limits = lib.runLimits();
    RunState* const run = tRun;
    // Memory is read at each turn, a few microseconds a frame's time.
    if (run) {
        const std::int64_t inUse = memoryInUse();
        if (run->baseBytes < 0) run->baseBytes = inUse;
        if (inUse - run->baseBytes > limits.memoryBytes)
            stopRun(v, node, u"脚本占用内存超过%1 MB，已停止"_s.arg(limits.memoryBytes >> 20));
    }
    // Runs that compute side by side without waiting for anything share the bound, counted in the processor time
    // the thread spent on them, however loaded the machine: a thousand stuck timers or a list's stuck rows stop
    // together once their time adds up to it, as one stuck run would, and one report says it.
    ScriptRunTimeLib::Spell& spell = lib.spell();
    if (run) run->memoryBytes = limits.memoryBytes;
    if (run && run->spellId != spell.id) {
        leaveSpell(*run);
        run->lib = lib.weak_from_this();
        run->spellId = spell.id;
        ++spell.members;
    }
    spell.usedUs += std::max<std::int64_t>(base::currentClock().threadCpuUs() - tTurnCpuUs, 0);
    if (spell.usedUs >= limits.timeUs) {
        lib.stopSpell();
        if (run) run->spellId = 0;
        throw RunawayStopped(u"脚本运行超过%1秒未返回，已停止"_s.arg(double(limits.timeUs) / 1e6) + u"\n"_s +
                             src(node) + u"\n"_s + v.trace.getErrInfo(node));
    }
    return turnThenGoOn(v);
}

void reportCaught(VarnAstVisitor& v, const char16_t* head, const Node* node, std::exception_ptr failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const ScriptFailure& e) {
        reportFailure(v.trace, head, node, e.text());
    } catch (const RunCancelled&) {
        throw;
    } catch (const DepthExceeded&) {
        throw;
    } catch (const std::bad_alloc&) {
        // Out of memory ends the run: reporting and going on would fail again at the next step.
        throw;
    } catch (const std::exception& e) {
        reportFailure(v.trace, head, node, failureText(e));
    }
}

Eval<Value> guarded(VarnAstVisitor& v, const char16_t* head, const Node* node, Eval<Value> step) {
    // Cancellation and depth pass on, rethrown outside the handler.
    std::exception_ptr passOn;
    try {
        co_return co_await std::move(step);
    } catch (const ScriptFailure& e) {
        reportFailure(v.trace, head, node, e.text());
    } catch (const RunCancelled&) {
        passOn = std::current_exception();
    } catch (const DepthExceeded&) {
        passOn = std::current_exception();
    } catch (const std::bad_alloc&) {
        passOn = std::current_exception();
    } catch (const std::exception& e) {
        reportFailure(v.trace, head, node, failureText(e));
    }
    if (passOn) std::rethrow_exception(passOn);
    co_return Value();
}

} // namespace script_eval

namespace {

Eval<Value> evalChild(VarnAstVisitor& v, const Node* parent, Role role) {
    const Node* child = parent->child(role);
    if (!child) {
        reportUnsupported(v.trace, nullptr, parent);
        return ready();
    }
    return getAstTypeValue(v, child);
}

Eval<Value> ifElementBody(VarnAstVisitor& v, const Node* node);

// ---- strings and collections

Eval<Value> evalList(VarnAstVisitor& v, const Node* node) {
    auto list = base::makeRef<base::List>();
    for (const Node* element : node->children(Role::Element)) {
        Value value = co_await getAstTypeValue(v, element);
        if (!IfNotValid::is(value)) list->append(std::move(value));
    }
    co_return Value(list);
}

Eval<Value> evalSetOrMap(VarnAstVisitor& v, const Node* node) {
    auto map = base::makeRef<base::Map>();
    for (const Node* element : node->children(Role::Element))
        addMapElement(v, *map, node, element, co_await getAstTypeValue(v, element));
    co_return Value(map);
}

Eval<Value> evalMapEntry(VarnAstVisitor& v, const Node* node) {
    Value key = co_await evalChild(v, node, Role::Key);
    Value value = co_await evalChild(v, node, Role::Value);
    co_return Value::map({{std::move(key), std::move(value)}});
}

Eval<Value> evalIfElement(VarnAstVisitor& v, const Node* node) {
    return guarded(v, u"if条件执行出错\n", node, ifElementBody(v, node));
}

// ---- index and members

} // namespace

[[noreturn]] void script_eval::indexRange(std::int64_t index, std::int64_t size) {
    throw ScriptFailure(
        u"RangeError (index): Index out of range: index should be less than %1: %2"_s.arg(size).arg(index));
}

Value script_eval::indexValue(const Value& target, const Value& index, bool isSet, const Value& newData) {
    if (base::Map* map = target.asMap()) {
        if (!isSet) return map->value(index);
        map->insert(index, newData);
        return newData;
    }
    base::List* list = target.asList();
    if (!index.isInt())
        throw ScriptFailure(u"type '"_s + index.typeName() + u"' is not a subtype of type 'int' of 'index'"_s);
    const std::int64_t i = index.toInt();
    if (i < 0 || i >= list->size()) indexRange(i, list->size());
    if (!isSet) return (*list)[i];
    (*list)[i] = newData;
    return newData;
}

void script_eval::addMapElement(VarnAstVisitor& v, base::Map& map, const Node* literal, const Node* element,
                                const Value& value) {
    if (const base::Map* entries = value.asMap()) {
        for (const auto& entry : *entries)
            map.insert(entry.key, entry.value);
    } else if (!IfNotValid::is(value)) {
        v.trace.host().redToast(u"构建Map数据时发生错误，试图用["_s + value.typeName() + u"]来构建条目\n"_s +
                                src(literal) + u'\n' + src(element) + u'\n' + v.trace.getErrInfo(element));
    }
}

namespace {

Eval<Value> evalIndex(VarnAstVisitor& v, const Node* node, bool isSet, Value newData) {
    return guard(v, kIndexHead, node, [&v, node, isSet, &newData] {
        return bind(evalChild(v, node, Role::Target),
                    [&v, node, isSet, newData = std::move(newData)](Value target) mutable {
                        if (!target.isList() && !target.isMap()) return ready();
                        return bind(evalChild(v, node, Role::Index),
                                    [isSet, target = std::move(target), newData = std::move(newData)](Value index) {
                                        return ready(indexValue(target, index, isSet, newData));
                                    });
                    });
    });
}

// The member of a target already evaluated, read or written.
Value memberValue(VarnAstVisitor& v, const Node* node, const Value& target, bool isSet, const Value& newData) {
    const Code& code = codeOf(node);
    const bool nullSafe = node->kind == Kind::PropertyAccess && node->op == Tok::QuestionDot;
    return getOrSetTargetIdentifierValue(target, code.text, v.trace, node->parent ? node->parent : node, isSet, newData,
                                         nullSafe, code.symbol);
}

Role memberTargetRole(const Node* node) {
    return node->kind == Kind::PrefixedIdentifier ? Role::Prefix : Role::Target;
}

// t.m and t?.m on an expression, a.m on a plain name.
Eval<Value> evalMember(VarnAstVisitor& v, const Node* node, bool isSet, Value newData) {
    const bool plain = node->kind == Kind::PrefixedIdentifier;
    return guard(v, memberHead(isSet, plain), node, [&v, node, isSet, &newData] {
        return bind(evalChild(v, node, memberTargetRole(node)),
                    [&v, node, isSet, newData = std::move(newData)](Value target) {
                        return ready(memberValue(v, node, target, isSet, newData));
                    });
    });
}

// What a compound write's operator makes of the value read; nothing to write for ??= on a value.
std::optional<Value> updated(const TargetUpdate& u, const Value& old) {
    // Counting in integers, the common update, at once.
    if (old.isInt() && (u.op == Tok::PlusPlus || u.op == Tok::MinusMinus || u.right.isInt())) {
        const bool up = u.op == Tok::PlusEq || u.op == Tok::PlusPlus;
        const std::int64_t by = u.op == Tok::PlusPlus || u.op == Tok::MinusMinus ? 1 : u.right.toInt();
        Value out;
        if ((up || u.op == Tok::MinusEq || u.op == Tok::MinusMinus) &&
            intOperator(up ? Tok::Plus : Tok::Minus, old.toInt(), by, out))
            return out;
    }
    switch (u.op) {
    case Tok::PlusEq:
        return binaryOperator(Tok::Plus, old, u.right);
    case Tok::MinusEq:
        return binaryOperator(Tok::Minus, old, u.right);
    case Tok::QuestionQuestionEq:
        if (!old.isNull()) return std::nullopt;
        return u.right;
    case Tok::PlusPlus:
        return binaryOperator(Tok::Plus, old, Value(1));
    default:
        return binaryOperator(Tok::Minus, old, Value(1));
    }
}

// An index or a member that a compound write reads and writes: its parts, evaluated once, and its handlers' heads.
struct Place {
    const Node* node;
    bool index;
    const char16_t* readHead;
    const char16_t* writeHead;
    Value target;
    Value key;
    bool found = false; // the parts were evaluated: there is something to write to
    // The entry or element an index read found: the write goes there without looking it up again, since nothing
    // between the read and the write can change the list or map.
    Value* slot = nullptr;
};

Place placeOf(const Node* node) {
    const bool index = node->kind == Kind::IndexExpression;
    const bool plain = node->kind == Kind::PrefixedIdentifier;
    return {.node = node,
            .index = index,
            .readHead = index ? kIndexHead : memberHead(false, plain),
            .writeHead = index ? kIndexHead : memberHead(true, plain)};
}

Role targetRole(const Place& p) {
    return p.index ? Role::Target : memberTargetRole(p.node);
}

// Entries a map's text look-up compares at once, faster than a key's first hash (as Map::find does).
constexpr std::int64_t kFewEntries = 4;

// The read, once the target (and the key of an index) are known.
Value readPlace(VarnAstVisitor& v, Place& p) {
    p.found = true;
    if (!p.index) return memberValue(v, p.node, p.target, false, {});
    if (base::Map* map = p.target.asMap()) {
        if (!p.key.isString()) {
            p.slot = map->find(p.key);
        } else {
            // A text key is found as a text, without comparing values of every kind: among a few entries at once,
            // among more by the hash that the key keeps. The entry found is the script's to write.
            const QStringView key(p.key.toString());
            p.slot = map->size() <= kFewEntries
                         ? map->find(key)
                         : const_cast<Value*>(std::as_const(*map).find(key, base::hashValue(p.key)));
        }
        return p.slot ? *p.slot : Value();
    }
    Value old = indexValue(p.target, p.key, false, {});
    p.slot = &(*p.target.asList())[p.key.toInt()];
    return old;
}

// The update and the write after the read, under the write's handler.
Value writePlace(VarnAstVisitor& v, const Place& p, const TargetUpdate& u, const Value& old, bool yieldOld) {
    const std::optional<Value> next = updated(u, old);
    Value written;
    if (next && p.found)
        written = pureGuard(v, p.writeHead, p.node, [&] {
            if (p.slot) return *p.slot = *next;
            return p.index ? indexValue(p.target, p.key, true, *next) : memberValue(v, p.node, p.target, true, *next);
        });
    return yieldOld ? old : written;
}

// Parts whose code never waits: the whole write at once, without a frame.
Value updatePlaceNow(VarnAstVisitor& v, Place& p, const Code& target, const Code* key, const TargetUpdate& u,
                     bool yieldOld) {
    const Value old = pureGuard(v, p.readHead, p.node, [&] {
        p.target = target.pure(target, v);
        if (p.index) {
            if (!p.target.isList() && !p.target.isMap()) return Value();
            p.key = key->pure(*key, v);
        }
        return readPlace(v, p);
    });
    return writePlace(v, p, u, old, yieldOld);
}

} // namespace

Value script_eval::updateIndexNow(VarnAstVisitor& v, const Code& index, const TargetUpdate& update, bool yieldOld) {
    Place p{.node = index.node, .index = true, .readHead = kIndexHead, .writeHead = kIndexHead};
    const Code& target = *index.indexTarget();
    const Code& key = *index.index();
    const Value old = pureGuard(v, kIndexHead, index.node, [&] {
        p.target = target.pure(target, v);
        if (!p.target.isList() && !p.target.isMap()) return Value();
        p.key = key.pure(key, v);
        return readPlace(v, p);
    });
    if (p.slot) {
        // The common updates at once, as writePlace makes them: an integer counted in place, a ??= on a value.
        if (old.isInt()) {
            const bool step = update.op == Tok::PlusPlus || update.op == Tok::MinusMinus;
            const bool up = update.op == Tok::PlusPlus || update.op == Tok::PlusEq;
            if ((step || ((up || update.op == Tok::MinusEq) && update.right.isInt()))) {
                const std::int64_t by = step ? 1 : update.right.toInt();
                const Value next(up ? base::wrapAdd(old.toInt(), by) : base::wrapSub(old.toInt(), by));
                *p.slot = next;
                return yieldOld ? old : next;
            }
        }
        if (update.op == Tok::QuestionQuestionEq && !old.isNull()) return yieldOld ? old : Value();
    }
    return writePlace(v, p, update, old, yieldOld);
}

namespace {

Eval<Value> updatePlaceByStep(VarnAstVisitor& v, Place p, TargetUpdate u, bool yieldOld) {
    Eval<Value> read = guard(v, p.readHead, p.node, [&] {
        return bind(evalChild(v, p.node, targetRole(p)), [&](Value t) {
            p.target = std::move(t);
            if (!p.index) return ready(readPlace(v, p));
            if (!p.target.isList() && !p.target.isMap()) return ready();
            return bind(evalChild(v, p.node, Role::Index), [&](Value i) {
                p.key = std::move(i);
                return ready(readPlace(v, p));
            });
        });
    });
    const Value old = co_await std::move(read);
    co_return writePlace(v, p, u, old, yieldOld);
}

Eval<Value> updatePlace(VarnAstVisitor& v, const Node* node, TargetUpdate u, bool yieldOld) {
    Place p = placeOf(node);
    const Node* targetNode = node->child(targetRole(p));
    const Node* keyNode = p.index ? node->child(Role::Index) : nullptr;
    const Code* target = targetNode ? &codeOf(targetNode) : nullptr;
    const Code* key = keyNode ? &codeOf(keyNode) : nullptr;
    if (target && target->pure && (!p.index || (key && key->pure)))
        return ready(updatePlaceNow(v, p, *target, key, u, yieldOld));
    return updatePlaceByStep(v, std::move(p), std::move(u), yieldOld);
}

// ---- functions

Value makeFunction(VarnAstVisitor& v, const Node* function, const QString& name) {
    StackTrace& t = v.trace;
    const Node* body = function ? function->child(Role::Body) : nullptr;
    const Node* params = function ? function->child(Role::Parameters) : nullptr;
    if (name.isEmpty()) {
        BlockRef scope = t.variableStack->pushBlock(u"匿名函数外层体"_s);
        return Value(base::Ref<base::Function>(
            base::makeRef<FunPack>(scope, t.app->shared_from_this(), body, t.codeFile, QString(), params)));
    }
    BlockRef scope = t.variableStack->pushBlock(u"命名函数外层体"_s, true);
    auto fun = base::makeRef<FunPack>(scope, t.app->shared_from_this(), body, t.codeFile, name, params);
    t.app->define(name, Value(base::Ref<base::Function>(fun)));
    return t.app->read(name);
}

// ---- statements

Eval<Value> evalSwitch(VarnAstVisitor& v, const Node* node) {
    openBlock(v.trace, u"switch外层体"_s);
    v.isBreak = v.isContinue = false;
    Value subject = co_await evalChild(v, node, Role::Condition);
    bool matched = false;
    const Node* defaultMember = nullptr;
    bool ran = false;
    for (const Node* member : node->children(Role::Member)) {
        if (member->kind == Kind::SwitchDefault) {
            defaultMember = member;
            continue;
        }
        const Node* pattern = member->child(Role::GuardedPattern);
        if (!pattern) pattern = member->child(Role::Expression);
        Value value;
        if (pattern) value = co_await getAstTypeValue(v, pattern);
        if (value == subject) matched = true;
        if (matched && !member->children(Role::Statement).empty()) {
            co_await getAstTypeValue(v, member);
            v.isBreak = false;
            ran = true;
            break;
        }
    }
    if (!ran && !matched && defaultMember) {
        co_await getAstTypeValue(v, defaultMember);
        v.isBreak = false;
    }
    closeBlock(v.trace);
    co_return Value();
}

// One pass of a for-in body with the element bound to the loop variable; no frame unless the body waits.
Eval<Value> forEachIteration(VarnAstVisitor& v, const Node* node, const Node* iterableNode, bool declared,
                             script_eval::Symbol symbol, const QString& name, Value element) {
    if (declared) {
        static const QString blockName = u"for.in 声明隔离块"_s;
        openBlock(v.trace, blockName);
        v.trace.variableStack->pushVariable(symbol, Value());
    }
    identifierValue(symbol, name, v.trace, iterableNode, false, true, std::move(element));
    return bind(evalChild(v, node, Role::Body), [&v, declared](Value) {
        if (declared) closeBlock(v.trace);
        return ready();
    });
}

Eval<Value> forEach(VarnAstVisitor& v, const Node* node, const Node* parts, bool declared) {
    v.isBreak = v.isContinue = false;
    const Node* iterableNode = parts->child(Role::Iterable);
    Value iterable = co_await evalChild(v, parts, Role::Iterable);
    const Node* nameNode = declared ? parts->child(Role::LoopVariable) : parts->child(Role::Identifier);
    if (declared && nameNode) nameNode = nameNode->child(Role::Name);
    const QString name = nameNode ? nameNode->source().toString() : QString();
    const script_eval::Symbol symbol = nameNode ? script_eval::nodeSymbol(nameNode) : script_eval::internName(name);
    if (base::List* list = iterable.asList()) {
        const std::int64_t size = list->size();
        for (std::int64_t i = 0; i < size; ++i) {
            if (list->size() != size)
                throw ScriptFailure(
                    u"Concurrent modification during iteration: Instance(length:%1) of '_GrowableList'."_s.arg(
                        list->size()));
            co_await forEachIteration(v, node, iterableNode, declared, symbol, name, (*list)[i]);
            if (loopEnds(v)) break;
            co_await loopStep(v, node);
        }
        if (!v.isReturn && list->size() != size)
            throw ScriptFailure(
                u"Concurrent modification during iteration: Instance(length:%1) of '_GrowableList'."_s.arg(
                    list->size()));
    } else if (base::Map* map = iterable.asMap()) {
        std::vector<Value> keys;
        for (const auto& entry : *map)
            keys.push_back(entry.key);
        for (std::size_t i = 0; static_cast<std::int64_t>(i) < map->size(); ++i) {
            if (i >= keys.size()) indexRange(static_cast<std::int64_t>(i), static_cast<std::int64_t>(keys.size()));
            Value pair = Value::map({{u"key", keys[i]}, {u"value", map->value(keys[i])}});
            co_await forEachIteration(v, node, iterableNode, declared, symbol, name, std::move(pair));
            if (loopEnds(v)) break;
            co_await loopStep(v, node);
        }
    } else {
        v.trace.host().tips(u"[for...in...]只能遍历List及Map，但此时正在遍历["_s + iterable.typeName() + u"]\n"_s +
                                src(iterableNode) + u'\n' + v.trace.getErrInfo(iterableNode),
                            u"e"_s);
    }
    co_return Value();
}

// for-in loops; the counted forms have a compiled form.
Eval<Value> evalFor(VarnAstVisitor& v, const Node* node) {
    openBlock(v.trace, u"for外层体"_s);
    const Node* parts = node->child(Role::ForLoopParts);
    if (!parts) {
        reportUnsupported(v.trace, nullptr, node);
    } else if (parts->kind == Kind::ForEachPartsWithDeclaration) {
        co_await forEach(v, node, parts, true);
    } else if (parts->kind == Kind::ForEachPartsWithIdentifier) {
        co_await forEach(v, node, parts, false);
    } else {
        reportUnsupported(v.trace, parts, node);
    }
    closeBlock(v.trace);
    co_return Value();
}

Eval<Value> ifElementBody(VarnAstVisitor& v, const Node* node) {
    const bool condition = requireBool(co_await evalChild(v, node, Role::Condition));
    if (condition) co_return co_await evalChild(v, node, Role::ThenElement);
    if (const Node* e = node->child(Role::ElseElement)) co_return co_await getAstTypeValue(v, e);
    co_return IfNotValid::make();
}

} // namespace

// Kinds that have no compiled form, and the writes through members and indexes.
Eval<Value> script_eval::walkNode(VarnAstVisitor& v, const Node* node, bool isSet, Value newData) {
    switch (node->kind) {
    case Kind::ListLiteral:
        return evalList(v, node);
    case Kind::SetOrMapLiteral:
        return evalSetOrMap(v, node);
    case Kind::MapLiteralEntry:
        return evalMapEntry(v, node);
    case Kind::IfElement:
        return evalIfElement(v, node);
    case Kind::IndexExpression:
        return evalIndex(v, node, isSet, std::move(newData));
    case Kind::PropertyAccess:
    case Kind::PrefixedIdentifier:
        return evalMember(v, node, isSet, std::move(newData));
    case Kind::FunctionExpression:
        return ready(makeFunction(v, node, QString()));
    case Kind::FunctionDeclaration: {
        const Node* name = node->child(Role::Name);
        return ready(makeFunction(v, node->child(Role::Function), name ? name->source().toString() : QString()));
    }
    case Kind::SwitchStatement:
        return evalSwitch(v, node);
    case Kind::ForStatement:
        return evalFor(v, node);
    default:
        reportUnsupported(v.trace, node, nullptr);
        return ready();
    }
}

// Writes through a target node (name, member or index); other nodes are only evaluated.
Eval<Value> script_eval::writeTarget(VarnAstVisitor& v, const Node* target, Value value) {
    switch (target->kind) {
    case Kind::SimpleIdentifier:
    case Kind::PrefixedIdentifier:
    case Kind::PropertyAccess:
    case Kind::IndexExpression:
        return getAstTypeValue(v, target, false, true, std::move(value));
    default:
        // Only evaluated again, which nesting makes cost twice per level: each time counts as a step, so that the
        // run lets the event loop turn and stops when its application closes.
        return bind(loopStep(v), [&v, target](Value) { return getAstTypeValue(v, target); });
    }
}

Eval<Value> script_eval::updateTarget(VarnAstVisitor& v, const Code& read, const Node* target, TargetUpdate update,
                                      bool yieldOld) {
    if (target) {
        switch (target->kind) {
        case Kind::IndexExpression:
        case Kind::PropertyAccess:
        case Kind::PrefixedIdentifier:
            return updatePlace(v, target, std::move(update), yieldOld);
        default:
            break;
        }
    }
    // A missing target reads as null and takes no write.
    return bind(read.run(v), [&v, target, update = std::move(update), yieldOld](Value old) {
        std::optional<Value> next = updated(update, old);
        if (!next || !target) return ready(yieldOld ? old : Value());
        return bind(writeTarget(v, target, std::move(*next)),
                    [yieldOld, old = std::move(old)](Value written) { return ready(yieldOld ? old : written); });
    });
}

Eval<Value> getAstTypeValue(VarnAstVisitor& v, const Node* node, bool isInitializer, bool isSet, Value newData) {
    if (!node) {
        reportUnsupported(v.trace, nullptr, nullptr);
        return ready();
    }
    checkStack(v.trace, node);
    if (!isInitializer && !isSet) return codeOf(node).run(v);
    if (node->kind == Kind::SimpleIdentifier)
        return ready(
            identifierValue(nodeSymbol(node), node->source(), v.trace, node, isInitializer, isSet, std::move(newData)));
    return walkNode(v, node, isSet, std::move(newData));
}

Value getOrSetIdentifierValue(QStringView name, StackTrace& trace, const Node* node, bool isInitializer, bool isSet,
                              Value newData) {
    return identifierValue(script_eval::internName(name), name, trace, node, isInitializer, isSet, std::move(newData));
}

Value identifierValue(script_eval::Symbol symbol, QStringView name, StackTrace& trace, const Node* node,
                      bool isInitializer, bool isSet, Value newData) {
    if (isInitializer) {
        trace.variableStack->pushVariable(symbol, std::move(newData));
        return {};
    }
    VariableStack* var = trace.frameSize ? trace.frameVariable(symbol) : nullptr;
    if (!var && script_eval::everHeld(symbol)) var = trace.variableStack->findVariable(symbol);
    if (var) {
        if (!isSet) return var->value;
        var->value = std::move(newData);
        return {};
    }
    return outerIdentifierValue(symbol, name, trace, node, isSet, std::move(newData));
}

Value outerIdentifierValue(script_eval::Symbol symbol, QStringView name, StackTrace& trace, const Node* node,
                           bool isSet, Value newData) {
    ScriptRunTimeLib& lib = *trace.app;
    if (ScriptRunTimeLib::Entry* entry = lib.find(symbol, name)) {
        if (!isSet) return entry->value;
        lib.assign(*entry, std::move(newData));
        return {};
    }
    ScriptHost& host = trace.host();
    const std::uint64_t aliasChanges = host.aliasChanges();
    if (auto component = host.componentByAlias(name)) {
        if (!isSet) {
            lib.rememberAlias(symbol, aliasChanges, *component);
            return *component;
        }
        host.setAlias(name.toString(), newData);
        return {};
    }
    if (name.startsWith(u"cpe")) {
        const QStringView rest = name.mid(3);
        const auto id = base::intTryParse(rest);
        if (!id) {
            host.redToast(u"指定的组件id必须为整型(int)["_s + rest.toString() + u"]\n"_s + trace.getErrInfo(node));
            return {};
        }
        if (auto component = host.componentById(*id)) {
            if (!isSet) return *component;
            host.setId(*id, newData);
            return {};
        }
        host.redToast(u"指定的组件id并不存在["_s + QString::number(*id) + u"]\n"_s + trace.getErrInfo(node));
        return {};
    }
    host.redToast(u'[' + name.toString() + u"]并未定义,请检测你的代码\n"_s + trace.getErrInfo(node));
    return {};
}

Value getOrSetTargetIdentifierValue(const Value& target, const QString& name, StackTrace& trace, const Node* node,
                                    bool isSet, Value newData, bool nullSafe, script_eval::Symbol symbol) {
    ScriptHost& host = trace.host();
    const QString e = u"e"_s;
    if (target.isNull()) {
        if (!nullSafe)
            host.tips(u"试图在一个空值[null]内取其属性或方法["_s + name + u"]\n"_s + trace.getErrInfo(node), e);
        return {};
    }
    if (host.isComponent(target)) {
        if (auto method = host.extendedMethod(target, name)) {
            if (!isSet) return *method;
            host.tips(u"方法不可赋值["_s + name + u"]\n"_s + trace.getErrInfo(node), e);
            return {};
        }
        if (host.hasKey(target, name)) {
            if (!isSet) return host.getValue(target, name, trace.triggerComponent);
            host.setValue(target, name, newData, trace.triggerComponent);
            return {};
        }
        if (BlockRef block = host.topLevelBlock(target)) {
            if (VariableStack* var = symbol ? block->findVariable(symbol) : block->findVariable(name)) {
                if (!isSet) return var->value;
                var->value = std::move(newData);
                return {};
            }
        }
        host.tips(u"试图访问目标组件的属性或方法["_s + name + u"]并不存在\n"_s + trace.getErrInfo(node), e);
        return {};
    }
    if (base::Map* map = target.asMap()) {
        if (!isSet) return map->value(QStringView(name));
        map->insert(Value(name), std::move(newData));
        return {};
    }
    host.tips(u"试图在一个未受支持的类型["_s + target.typeName() + u"]内取其属性或方法["_s + name + u"]\n"_s +
                  trace.getErrInfo(node),
              e);
    if (const std::optional<QString> missing = missingMemberOf(target.typeName(), name)) host.log(*missing);
    return {};
}

void reportFailure(StackTrace& trace, QStringView head, const Node* node, const QString& failure,
                   std::optional<std::uint32_t> at) {
    trace.host().tips(head.toString() + src(node) + u'\n' + failure + u'\n' + trace.getErrInfo(node, at), u"e"_s);
}

void reportTooDeep(StackTrace& trace, const Node* node, const dart::TooDeep& at) {
    const dart::Unit* unit = dart::Unit::of(node);
    const int line = unit ? unit->lineColumn(at.offset).line : 1;
    reportFailure(trace, u"代码嵌套过深，未执行\n", node, u"嵌套超过%1层（第%2行）"_s.arg(at.depth).arg(line),
                  at.offset);
}

CallDepth::CallDepth(StackTrace& trace, const Node* node)
    : run_(script_eval::tRun)
    , serial_(run_ ? run_->serial : 0) {
    if (script_eval::tCallDepth >= kMaxEvalDepth) stackOverflow(trace, node);
    ++script_eval::tCallDepth;
}

CallDepth::~CallDepth() {
    if (run_ && run_->serial != serial_) return;
    if (!run_ || run_ == script_eval::tRun)
        --script_eval::tCallDepth;
    else
        --run_->ownDepth;
}

int evalDepth() noexcept {
    return script_eval::tCallDepth;
}
