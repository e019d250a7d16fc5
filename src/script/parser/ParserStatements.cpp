/*
 * Parses Dart statements, along with the for element and the header that if statements and
 * elements share. statement() picks a parser by the kind of the first token, then by keyword; what
 * remains is sorted by lookahead into label, local declaration or expression. The parsers push
 * children on scratch_ and close their node with finish() on the Mark they were given, so helpers
 * without a node of their own, such as condition() and ifHeader(), leave their children for the
 * caller to gather. The const lookahead methods consume nothing and must run before the tokens
 * they judge are taken.
 */
#include "script/parser/Parser.h"

namespace dart {

Node* Parser::block() {
    Mark m = mark();
    std::size_t open = pos_;
    if (!eat(Tok::LBrace)) {
        error("Expected to find '{'.");
        return nullptr;
    }
    // match is the index of the partner bracket, or 0 when there is none, so an unclosed block
    // lets statements() stop early.
    statements(Tok::RBrace, tokens_[open].match == 0);
    close(open, Tok::RBrace);
    return finish(m, Kind::Block);
}

// Statements up to (not including) `end`, a case or default of a switch, or a declaration of a library.
void Parser::statements(Tok end, bool unclosed) {
    while (!is(end) && !is(Tok::Eof)) {
        if (startsOnlyDeclaration() || (unclosed && atLineStart())) break;
        // With Tok::None there is no closing token to wait for: a case body ends at the next case
        // or default, at their labels, or at the brace of the switch.
        if (end == Tok::None && (isKw(Kw::Case) || isKw(Kw::Default) || is(Tok::RBrace) || atSwitchLabel())) break;
        std::size_t before = pos_;
        add(Role::Statement, statement());
        // A statement that consumed nothing would be tried again forever; skipping one token keeps
        // the loop moving.
        if (pos_ == before) {
            error("Expected a statement.");
            next();
        }
    }
}

// True at `a: case 1:`. Each label is two tokens, so i moves from pos_ to pos_ + 2, where case
// stands. Without this test the label would be read as a labelled statement of the case before.
bool Parser::atSwitchLabel() const {
    std::size_t i = pos_;
    while (isIdentAt(i) && kindAt(i + 1) == Tok::Colon)
        i += 2;
    return i != pos_ && kindAt(i) == Tok::Identifier && (tokens_[i].kw == Kw::Case || tokens_[i].kw == Kw::Default);
}

Node* Parser::statement() {
    Deeper d(*this);
    if (!d.ok) return nullptr;
    Mark m = mark();
    switch (kind()) {
    case Tok::LBrace:
        return block();
    case Tok::Semicolon:
        return leaf(Kind::EmptyStatement);
    case Tok::LParen:
        // `(int, int) p = q;` opens with a record type, `(a + b).f();` with an expression.
        return startsTypedName() ? localFunctionOrVariable(m) : expressionStatement(m);
    case Tok::Identifier:
        break;
    default:
        return expressionStatement(m);
    }
    // Keywords arrive as Identifier tokens with kw set. A case that breaks out hands the word to
    // the general tests after the switch, so `await f();` ends up as an expression statement.
    switch (tok().kw) {
    case Kw::If:
        return ifStatement(m);
    case Kw::For:
        return forStatement(m);
    case Kw::While:
        return whileStatement(m);
    case Kw::Do:
        return doStatement(m);
    case Kw::Switch:
        return switchStatement(m);
    case Kw::Try:
        return tryStatement(m);
    case Kw::Return:
        return returnStatement(m);
    case Kw::Break:
    case Kw::Continue:
        return breakOrContinue(m);
    case Kw::Assert:
        if (kind(1) != Tok::LParen) break;
        assertParts();
        expectSemicolon();
        return finish(m, Kind::AssertStatement);
    case Kw::Yield:
        if (!atYieldStatement()) break;
        return yieldStatement(m);
    case Kw::Await:
        if (isKw(Kw::For, 1)) return forStatement(m);
        break;
    case Kw::Var:
    case Kw::Final:
    case Kw::Const:
    case Kw::Late:
        return localDeclaration(m);
    case Kw::Void:
        return localFunctionOrVariable(m);
    default:
        break;
    }
    if (isIdent() && kind(1) == Tok::Colon) return labeledStatement(m);
    if (atLocalDeclaration()) return localFunctionOrVariable(m);
    return expressionStatement(m);
}

Node* Parser::whileStatement(Mark m) {
    next();
    condition();
    add(Role::Body, statement());
    return finish(m, Kind::WhileStatement);
}

Node* Parser::doStatement(Mark m) {
    next();
    add(Role::Body, statement());
    // Without `while` the error is reported, and the loop is still finished with its body and no
    // condition.
    if (eatKw(Kw::While))
        condition();
    else
        error("Expected to find 'while'.");
    expectSemicolon();
    return finish(m, Kind::DoStatement);
}

Node* Parser::returnStatement(Mark m) {
    next();
    if (!is(Tok::Semicolon)) add(Role::Expression, expression());
    expectSemicolon();
    return finish(m, Kind::ReturnStatement);
}

Node* Parser::breakOrContinue(Mark m) {
    bool isBreak = isKw(Kw::Break);
    next();
    if (isIdent()) add(Role::Label, identifier());
    expectSemicolon();
    return finish(m, isBreak ? Kind::BreakStatement : Kind::ContinueStatement);
}

// yield opens a statement unless what follows makes it a name in an expression (yield = 1, yield.x, yield + 1).
bool Parser::atYieldStatement() const {
    Tok n = kind(1);
    // * and - have a precedence too but are let through, since `yield* items` and `yield -1` are
    // statements.
    return !(n == Tok::Eq || n == Tok::Dot || n == Tok::Semicolon || n == Tok::QuestionDot || isAssignment(n) ||
             n == Tok::RParen || n == Tok::Comma || (precedence(n) && n != Tok::Star && n != Tok::Minus));
}

Node* Parser::yieldStatement(Mark m) {
    next();
    std::uint32_t flags = eat(Tok::Star) ? Generator : 0;
    add(Role::Expression, expression());
    expectSemicolon();
    Node* y = finish(m, Kind::YieldStatement);
    y->flags = flags;
    return y;
}

Node* Parser::labeledStatement(Mark m) {
    // The labels share one node: `a: b: f();` gives two Label children and one statement.
    while (isIdent() && kind(1) == Tok::Colon)
        add(Role::Label, label());
    add(Role::Statement, statement());
    return finish(m, Kind::LabeledStatement);
}

// A type and a name that open a local variable or function.
bool Parser::atLocalDeclaration() const {
    if (isIdent() && (kind(1) == Tok::LParen || kind(1) == Tok::Lt)) {
        // name(...) { or name<T>(...) => : a local function without a return type
        std::size_t i = pos_ + 1;
        if (kindAt(i) == Tok::Lt) {
            i = skipTypeArguments(i, 0);
            if (i == kNone) return startsTypedName();
        }
        // match + 1 is the token after the closing parenthesis. In `f(a) { }` that is the brace,
        // so f is a function. In `f(a);` it is the semicolon, and startsTypedName() then refuses
        // too, which leaves a call expression.
        if (kindAt(i) == Tok::LParen && tokens_[i].match && atFunctionBody(tokens_[i].match + 1)) return true;
    }
    return startsTypedName();
}

// Looks for a type, a name, and then a token that may follow a declared name. `int n = 1` passes:
// skipType() lands on n and = comes after it. `n = 1` fails, because skipType() lands on the =
// itself.
bool Parser::startsTypedName() const {
    // `await done;` has the shape of a type and a name, so these two words are ruled out first.
    if (isKw(Kw::Await) || isKw(Kw::Yield)) return false;
    std::size_t j = skipType(pos_);
    if (j == kNone || !isIdentAt(j)) return false;
    Tok after = kindAt(j + 1);
    if (after == Tok::Eq || after == Tok::Semicolon || after == Tok::Comma) return true;
    if (after == Tok::Identifier && (tokens_[j + 1].kw == Kw::In)) return true;
    std::size_t i = j + 1;
    if (after == Tok::Lt) {
        i = skipTypeArguments(i, 0);
        if (i == kNone) return false;
    }
    return kindAt(i) == Tok::LParen && tokens_[i].match && atFunctionBody(tokens_[i].match + 1);
}

Node* Parser::localFunctionOrVariable(Mark m) {
    Node* t = nullptr;
    std::size_t j = skipType(pos_);
    // In `f() {}` skipType() lands on the parenthesis, so t stays null and f is read as the name.
    if (j != kNone && isIdentAt(j)) t = type();
    Node* name = expectIdentifier();
    if (name && (is(Tok::LParen) || is(Tok::Lt))) {
        // Type and name are parsed but not yet pushed, so the function node can take them as its
        // own children and start at the type, or at the name if there is no type.
        Mark fm = markAt(t ? t : name);
        add(Role::ReturnType, t);
        add(Role::Name, name);
        add(Role::Function, functionExpressionAfterName(false, false));
        Node* f = finish(fm, Kind::FunctionDeclaration);
        add(Role::Declaration, f);
        return finish(m, Kind::FunctionDeclarationStatement);
    }
    Node* list = variableList(m.begin, 0, Kw::None, t, name);
    expectSemicolon();
    add(Role::Variables, list);
    return finish(m, Kind::VariableDeclarationStatement);
}

// After var or final: a pattern rather than a name.
bool Parser::atPatternDeclaration() const {
    if (startsTypedName()) return false; // final (int, int) pair = ...
    if (is(Tok::LParen) || is(Tok::LBracket) || is(Tok::LBrace)) return true;
    if (!isIdent()) return false;
    // `var Point(x: a) = p`: a type followed directly by a parenthesis opens an object pattern.
    std::size_t j = skipType(pos_);
    return j != kNone && kindAt(j) == Tok::LParen;
}

Node* Parser::patternVariableDeclaration(std::uint32_t begin, Kw keyword) {
    // The keyword is already consumed, so the mark is built by hand: it starts at the keyword but
    // takes the present stack height, which leaves earlier entries to the outer node.
    Mark dm{scratch_.size(), begin};
    add(Role::Pattern, pattern(PatternContext::Declaration));
    expect(Tok::Eq);
    add(Role::Expression, expression());
    Node* decl = finish(dm, Kind::PatternVariableDeclaration);
    decl->keyword = keyword;
    decl->flags = keyword == Kw::Final ? Final : Var;
    return decl;
}

// At const: whether a variable follows, named alone or after its type. `const T(...)` and `const T.named(...)`
// make a constant value and open an expression statement.
bool Parser::constDeclares() const {
    if (isKw(Kw::Void, 1) || isKw(Kw::Function, 1) || kind(1) == Tok::LParen) return true;
    if (!isIdent(1)) return false;
    const Tok after = kind(2);
    if (after == Tok::Eq || after == Tok::Semicolon || after == Tok::Comma) return true;
    // `const int n` lands on n and declares; `const Point(1)` lands on the parenthesis and does
    // not.
    const std::size_t j = skipType(pos_ + 1);
    return j != kNone && isIdentAt(j);
}

Node* Parser::localDeclaration(Mark m) {
    std::uint32_t flags = 0;
    Kw keyword = Kw::None;
    if (isKw(Kw::Const) && !constDeclares()) return expressionStatement(m);
    // `late` with no word after it is a plain name, as in `late = 1;`.
    if (isKw(Kw::Late) && !isWord(1)) return expressionStatement(m);
    // Modifiers are taken in any order. `late final n` gives keyword Final and flags Late | Final;
    // `late int n` leaves the keyword None.
    while (isKw(Kw::Late) || isKw(Kw::Final) || isKw(Kw::Const) || isKw(Kw::Var)) {
        Kw w = tok().kw;
        if (w == Kw::Late)
            flags |= Late;
        else
            keyword = w, flags |= w == Kw::Final ? Final : w == Kw::Const ? Const : Var;
        next();
    }
    if ((keyword == Kw::Var || keyword == Kw::Final) && !(flags & Late) && atPatternDeclaration()) {
        add(Role::Declaration, patternVariableDeclaration(m.begin, keyword));
        expectSemicolon();
        return finish(m, Kind::PatternVariableDeclarationStatement);
    }
    Node* t = nullptr;
    std::size_t j = skipType(pos_);
    if (j != kNone && isIdentAt(j)) t = type();
    Node* list = variableList(m.begin, flags, keyword, t, expectIdentifier());
    expectSemicolon();
    add(Role::Variables, list);
    return finish(m, Kind::VariableDeclarationStatement);
}

Node* Parser::expressionStatement(Mark m) {
    Node* e = nullptr;
    // `(a, b) = (b, a);` is told from an expression by the = after the matching bracket, before
    // anything is consumed.
    if ((is(Tok::LParen) || is(Tok::LBracket)) && tok().match && kindAt(tok().match + 1) == Tok::Eq) {
        Mark am = mark();
        add(Role::Pattern, pattern(PatternContext::Assignment));
        next(); // =
        add(Role::Expression, expression());
        e = finish(am, Kind::PatternAssignment);
    } else {
        e = expression();
    }
    // Without an expression no semicolon is asked for; statements() reports the error itself if
    // the position has not moved.
    if (!e) return nullptr;
    add(Role::Expression, e);
    expectSemicolon();
    return finish(m, Kind::ExpressionStatement);
}

// ( expression ) of while and do
void Parser::condition() {
    std::size_t open = openParen();
    if (open == kNone) return;
    add(Role::Condition, expression());
    close(open, Tok::RParen);
}

// In the Matching context a bare name is a constant. The guard has its own mark, so `int n when n
// > 0` gives a pattern and a WhenClause that holds the test.
Node* Parser::guardedPattern() {
    Mark m = mark();
    add(Role::Pattern, pattern(PatternContext::Matching));
    if (isKw(Kw::When)) {
        Mark wm = mark();
        next();
        add(Role::Expression, expression());
        add(Role::WhenClause, finish(wm, Kind::WhenClause));
    }
    return finish(m, Kind::GuardedPattern);
}

// ( expression [case pattern] ) of if statements and elements
void Parser::ifHeader() {
    next(); // if
    std::size_t open = openParen();
    if (open == kNone) return;
    add(Role::Condition, expression());
    if (isKw(Kw::Case)) {
        Mark cm = mark();
        next();
        add(Role::GuardedPattern, guardedPattern());
        add(Role::CaseClause, finish(cm, Kind::CaseClause));
    }
    close(open, Tok::RParen);
}

Node* Parser::ifStatement(Mark m) {
    ifHeader();
    add(Role::ThenStatement, statement());
    // The inner statement() takes an else first, so in `if (a) if (b) f(); else g();` it belongs
    // to the inner if.
    if (eatKw(Kw::Else)) add(Role::ElseStatement, statement());
    return finish(m, Kind::IfStatement);
}

Node* Parser::forStatement(Mark m) {
    std::uint32_t flags = 0;
    if (eatKw(Kw::Await)) flags |= Async;
    next(); // for
    add(Role::ForLoopParts, forParts());
    add(Role::Body, statement());
    Node* n = finish(m, Kind::ForStatement);
    n->flags = flags;
    return n;
}

// Nested elements recurse through element() rather than statement(), so the Deeper check is made
// here as well.
Node* Parser::forElement(Mark m) {
    Deeper d(*this);
    if (!d.ok) return nullptr;
    std::uint32_t flags = 0;
    if (eatKw(Kw::Await)) flags |= Async;
    next(); // for
    add(Role::ForLoopParts, forParts());
    add(Role::Body, element());
    Node* n = finish(m, Kind::ForElement);
    n->flags = flags;
    return n;
}

// The parenthesised header of a for loop or element.
Node* Parser::forParts() {
    if (!is(Tok::LParen)) {
        error("Expected to find '('.");
        return nullptr;
    }
    std::size_t open = pos_;
    next();
    Mark m = mark();
    Node* parts = nullptr;
    std::uint32_t flags = 0;
    Kw keyword = Kw::None;
    bool declared = false;
    while (isKw(Kw::Final) || isKw(Kw::Var) || isKw(Kw::Const) || isKw(Kw::Late)) {
        Kw w = tok().kw;
        if (w == Kw::Late)
            flags |= Late;
        else
            keyword = w, flags |= w == Kw::Final ? Final : w == Kw::Const ? Const : Var;
        declared = true;
        next();
    }
    if (declared && (keyword == Kw::Var || keyword == Kw::Final) && atPatternDeclaration()) {
        // The pattern is not pushed yet, because its parent is still open: before `in` it is a
        // direct child of the parts, otherwise it belongs to a declaration nested inside them.
        Node* pat = pattern(PatternContext::Declaration);
        if (isKw(Kw::In)) {
            next();
            add(Role::Pattern, pat);
            add(Role::Iterable, expression());
            parts = finish(m, Kind::ForEachPartsWithPattern);
            parts->keyword = keyword;
        } else {
            Mark dm{scratch_.size(), m.begin};
            add(Role::Pattern, pat);
            expect(Tok::Eq);
            add(Role::Expression, expression());
            Node* decl = finish(dm, Kind::PatternVariableDeclaration);
            decl->keyword = keyword;
            add(Role::Variables, decl);
            parts = forRest(m, Kind::ForPartsWithPattern);
        }
    } else if (declared || (startsTypedName() && !isKw(Kw::In, 1))) {
        Node* t = nullptr;
        std::size_t j = skipType(pos_);
        if (j != kNone && isIdentAt(j)) t = type();
        Node* name = expectIdentifier();
        if (isKw(Kw::In)) {
            // As in patternVariableDeclaration(), the mark is built by hand: the node starts at
            // the first modifier or type and gathers only its own type and name.
            Mark dm{scratch_.size(), m.begin};
            add(Role::Type, t);
            add(Role::Name, name);
            Node* id = finish(dm, Kind::DeclaredIdentifier);
            id->keyword = keyword;
            id->flags = flags;
            next(); // in
            add(Role::LoopVariable, id);
            add(Role::Iterable, expression());
            parts = finish(m, Kind::ForEachPartsWithDeclaration);
        } else {
            add(Role::Variables, variableList(m.begin, flags, keyword, t, name));
            parts = forRest(m, Kind::ForPartsWithDeclarations);
        }
    } else {
        // The x of `for (x in xs)` is first parsed as an expression; the `in` after it tells the
        // two forms apart.
        Node* init = is(Tok::Semicolon) ? nullptr : expression();
        if (init && isKw(Kw::In)) {
            next();
            add(Role::Identifier, init);
            add(Role::Iterable, expression());
            parts = finish(m, Kind::ForEachPartsWithIdentifier);
        } else {
            add(Role::Initializer, init);
            parts = forRest(m, Kind::ForPartsWithExpression);
        }
    }
    close(open, Tok::RParen);
    return parts;
}

// ; condition ; updaters
Node* Parser::forRest(Mark m, Kind k) {
    expectSemicolon();
    if (!is(Tok::Semicolon)) add(Role::Condition, expression());
    expectSemicolon();
    while (!is(Tok::RParen) && !is(Tok::Eof)) {
        Node* u = expression();
        add(Role::Updater, u);
        if (!u || !eat(Tok::Comma)) break;
    }
    return finish(m, k);
}

Node* Parser::switchStatement(Mark m) {
    next(); // switch
    condition();
    if (!is(Tok::LBrace)) {
        error("Expected to find '{'.");
        return finish(m, Kind::SwitchStatement);
    }
    std::size_t open = pos_;
    next();
    while (!is(Tok::RBrace) && !is(Tok::Eof)) {
        Mark cm = mark();
        while (isIdent() && kind(1) == Tok::Colon)
            add(Role::Label, label());
        Kind k;
        if (eatKw(Kw::Case)) {
            k = Kind::SwitchPatternCase;
            add(Role::GuardedPattern, guardedPattern());
        } else if (eatKw(Kw::Default)) {
            k = Kind::SwitchDefault;
        } else {
            // Labels read above have no member to belong to. Left on the stack, they would end up
            // among the children of the switch.
            scratch_.resize(cm.slot);
            if (startsOnlyDeclaration()) break;
            error("Expected to find 'case'.");
            std::size_t before = pos_;
            // The result is not added: the stray statement is parsed only to get past it, and
            // next() covers one that consumed nothing.
            statement();
            if (pos_ == before) next();
            continue;
        }
        expect(Tok::Colon);
        // `case 1: case 2: f();` makes two members: statements() returns at once on the second
        // case, so the first has no statements.
        statements(Tok::None);
        add(Role::Member, finish(cm, k));
    }
    close(open, Tok::RBrace);
    return finish(m, Kind::SwitchStatement);
}

Node* Parser::tryStatement(Mark m) {
    next(); // try
    add(Role::Body, block());
    while (isKw(Kw::On) || isKw(Kw::Catch)) {
        Mark cm = mark();
        // The loop test ensures that at least one part is there: `on T`, `catch (e)` or `on T
        // catch (e, s)`.
        if (eatKw(Kw::On)) add(Role::ExceptionType, type());
        if (eatKw(Kw::Catch)) {
            if (is(Tok::LParen)) {
                std::size_t open = pos_;
                next();
                Mark pm = mark();
                add(Role::Name, expectIdentifier());
                add(Role::ExceptionParameter, finish(pm, Kind::CatchClauseParameter));
                if (eat(Tok::Comma)) {
                    Mark sm = mark();
                    add(Role::Name, expectIdentifier());
                    add(Role::StackTraceParameter, finish(sm, Kind::CatchClauseParameter));
                }
                close(open, Tok::RParen);
            } else {
                error("Expected to find '('.");
            }
        }
        // Pushed above cm, so this block goes to the catch clause, although it has the same role
        // as the body of the try.
        add(Role::Body, block());
        add(Role::Catch, finish(cm, Kind::CatchClause));
    }
    if (eatKw(Kw::Finally)) add(Role::FinallyBlock, block());
    return finish(m, Kind::TryStatement);
}

} // namespace dart
