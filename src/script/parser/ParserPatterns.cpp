/*
 * Parses Dart patterns by recursive descent, from the loosest binding to the tightest: || chains,
 * && chains, then a relational test or a primary with its postfix marks. Fields and elements
 * inside brackets go back to pattern(), and the PatternContext is handed down unchanged to settle
 * what a bare name means. Nodes are built on the shared scratch_ stack: a Mark notes the stack
 * height and the source start, add() pushes children and finish() gathers those above the mark, so
 * inner nodes must be finished before outer ones.
 */
#include "script/parser/Parser.h"

namespace dart {

Node* Parser::pattern(PatternContext ctx) {
    Deeper d(*this);
    if (!d.ok) return nullptr;
    return patternChain(ctx, Tok::BarBar, Kind::LogicalOrPattern, &Parser::logicalAndPattern);
}

// This is the operand of the || chain, so && binds tighter: `a || b && c` becomes a || (b && c).
Node* Parser::logicalAndPattern(PatternContext ctx) {
    return patternChain(ctx, Tok::AmpAmp, Kind::LogicalAndPattern, &Parser::relationalPattern);
}

// operand (op operand)*, nested to the left.
Node* Parser::patternChain(PatternContext ctx, Tok op, Kind chain, Node* (Parser::*operand)(PatternContext)) {
    Node* left = (this->*operand)(ctx);
    while (left && is(op)) {
        // The mark starts at the left operand, so each new node spans the operands so far: `a || b
        // || c` gives (a || b) || c.
        Mark m = markAt(left);
        next();
        add(Role::LeftOperand, left);
        add(Role::RightOperand, (this->*operand)(ctx));
        left = finish(m, chain);
        left->op = op;
    }
    return left;
}

Node* Parser::relationalPattern(PatternContext ctx) {
    // gtOperator() reports how many tokens make up the operator, and the loop below skips just
    // that many.
    std::size_t count = 1;
    Tok op = gtOperator(&count);
    if (op == Tok::EqEq || op == Tok::BangEq || op == Tok::Lt || op == Tok::LtEq || op == Tok::Gt || op == Tok::GtEq) {
        Mark m = mark();
        for (std::size_t i = 0; i < count; ++i)
            next();
        // The operand stops at bitwise-or level, which leaves && and || to the chains: `> 0 && <
        // 10` is two relational patterns.
        add(Role::Operand, binary(kBitOr));
        Node* n = finish(m, Kind::RelationalPattern);
        n->op = op;
        return n;
    }
    Node* p = primaryPattern(ctx);
    // Postfix forms nest outwards in source order: `x! as int` is a cast around a null assertion.
    while (p) {
        Mark m = markAt(p);
        if (isKw(Kw::As)) {
            next();
            add(Role::Pattern, p);
            add(Role::Type, type());
            p = finish(m, Kind::CastPattern);
        } else if (is(Tok::Question) && !(kind(1) == Tok::LBracket && adjacent(1))) {
            next();
            add(Role::Pattern, p);
            p = finish(m, Kind::NullCheckPattern);
        } else if (is(Tok::Bang)) {
            next();
            add(Role::Pattern, p);
            p = finish(m, Kind::NullAssertPattern);
        } else {
            break;
        }
    }
    return p;
}

// Callers have already consumed the keyword and the type. The name _ gives a wildcard in every
// context. Another name becomes an assigned variable only in an assignment with neither type nor
// keyword, as a in `(a, b) = pair`, and otherwise a declared one.
Node* Parser::variablePattern(Mark m, Kw keyword, Node* t, PatternContext ctx) {
    add(Role::Type, t);
    Node* name = expectIdentifier();
    bool wildcard = name && name->source() == u"_";
    add(Role::Name, name);
    Node* n =
        finish(m, wildcard                                                           ? Kind::WildcardPattern
                  : (ctx == PatternContext::Assignment && !t && keyword == Kw::None) ? Kind::AssignedVariablePattern
                                                                                     : Kind::DeclaredVariablePattern);
    n->keyword = keyword;
    n->flags = keyword == Kw::Final ? Final : keyword == Kw::Var ? Var : 0u;
    return n;
}

bool Parser::isGuardWord(std::size_t i) const {
    return tokens_[i].kw == Kw::When || tokens_[i].kw == Kw::As;
}

Node* Parser::constantPattern(Mark m, Node* e) {
    add(Role::Expression, e);
    return finish(m, Kind::ConstantPattern);
}

Node* Parser::primaryPattern(PatternContext ctx) {
    Mark m = mark();
    if (isKw(Kw::Var) || isKw(Kw::Final)) {
        Kw keyword = tok().kw;
        next();
        Node* t = nullptr;
        std::size_t j = skipType(pos_);
        // In `var x when ...` and `final x as ...` the name comes last: when and as are no names here.
        if (j != kNone && isIdentAt(j) && !isGuardWord(j)) t = type();
        return variablePattern(m, keyword, t, ctx);
    }
    if (is(Tok::LParen)) return recordPattern(m, ctx, nullptr, Kind::RecordPattern);
    if (is(Tok::LBracket) || is(Tok::LBrace) ||
        (is(Tok::Lt) &&
         (kindAt(skipTypeArguments(pos_, 0)) == Tok::LBracket || kindAt(skipTypeArguments(pos_, 0)) == Tok::LBrace))) {
        std::size_t j = is(Tok::Lt) ? skipTypeArguments(pos_, 0) : pos_;
        bool isList = kindAt(j) == Tok::LBracket;
        if (is(Tok::Lt)) add(Role::TypeArguments, typeArguments());
        return collectionPattern(m, ctx, isList);
    }
    if (isKw(Kw::Const)) return constantPattern(m, newOrConst());
    if (is(Tok::Minus) && (kind(1) == Tok::Int || kind(1) == Tok::Double)) return constantPattern(m, unary());
    if (is(Tok::Int) || is(Tok::Double) || atString() || isKw(Kw::True) || isKw(Kw::False) || isKw(Kw::Null) ||
        is(Tok::Hash))
        return constantPattern(m, primary());
    if (isIdent() || isKw(Kw::Void) || isKw(Kw::Function)) {
        std::size_t j = skipType(pos_);
        if (j != kNone && isIdentAt(j) && !isGuardWord(j)) {
            Node* t = type();
            return variablePattern(m, Kw::None, t, ctx);
        }
        // Tested before the bare name below, so `Point(x: 1)` is an object pattern in every
        // context.
        if (j != kNone && kindAt(j) == Tok::LParen && isIdent()) {
            Node* t = namedType();
            return recordPattern(m, ctx, t, Kind::ObjectPattern);
        }
        // A bare name is a constant only when matching: `case limit` compares, `var (limit, n)`
        // declares. A lone _ stays a wildcard, but `_.x` is a qualified constant.
        if (ctx != PatternContext::Matching || (text(tok()) == u"_" && kind(1) != Tok::Dot))
            return variablePattern(m, Kw::None, nullptr, ctx);
        // a constant: a name, possibly qualified
        Node* e = identifier();
        while (is(Tok::Dot) && isWord(1)) {
            Mark sm = markAt(e);
            next();
            e = memberSuffix(sm, e, Tok::Dot, identifier());
        }
        return constantPattern(m, e);
    }
    error("Expected a pattern.");
    return nullptr;
}

// ( fields ) of record and object patterns
Node* Parser::recordPattern(Mark m, PatternContext ctx, Node* t, Kind k) {
    add(Role::Type, t);
    std::size_t open = pos_;
    if (!eat(Tok::LParen)) {
        error("Expected to find '('.");
        return finish(m, k);
    }
    int count = 0;
    bool named = false;
    while (!is(Tok::RParen) && !is(Tok::Eof)) {
        Mark fm = mark();
        if (is(Tok::Colon) || (isWord() && kind(1) == Tok::Colon)) {
            named = true;
            Mark nm = mark();
            if (isWord()) add(Role::Name, identifier());
            next(); // :
            add(Role::Name, finish(nm, Kind::PatternFieldName));
        }
        std::size_t before = pos_;
        Node* sub = pattern(ctx);
        add(Role::Pattern, sub);
        // Nothing was consumed and nothing pushed: stop before an empty field is added and
        // counted.
        if (!sub && pos_ == before && scratch_.size() == fm.slot) break;
        add(Role::Field, finish(fm, Kind::PatternField));
        ++count;
        if (!eat(Tok::Comma)) break;
        // Reached only after a comma, so `(p,)` stays a record, while `(p)` leaves named false and
        // is unwrapped below.
        named = named || k == Kind::RecordPattern;
    }
    close(open, Tok::RParen);
    if (k == Kind::RecordPattern && count == 1 && !named) {
        // (p) without a comma is a parenthesised pattern
        const Node* field = scratch_.back().node;
        // The inner pattern replaces the field on the stack, so the PatternField wrapper does not
        // reach the tree.
        scratch_.pop_back();
        add(Role::Pattern, field->child(Role::Pattern));
        return finish(m, Kind::ParenthesizedPattern);
    }
    return finish(m, k);
}

// The current token must be the opening bracket. A trailing comma is accepted, because the loop
// test then sees the end token.
Node* Parser::collectionPattern(Mark m, PatternContext ctx, bool isList) {
    Tok end = isList ? Tok::RBracket : Tok::RBrace;
    std::size_t open = pos_;
    next();
    while (!is(end) && !is(Tok::Eof)) {
        Node* e = nullptr;
        if (is(Tok::DotDotDot)) {
            Mark rm = mark();
            next();
            // A rest element may stand alone, as in `[first, ...]`, or carry a pattern, as in
            // `[first, ...others]`.
            if (!is(Tok::Comma) && !is(end)) add(Role::Pattern, pattern(ctx));
            e = finish(rm, Kind::RestPatternElement);
        } else if (isList) {
            e = pattern(ctx);
        } else {
            Mark em = mark();
            add(Role::Key, expression());
            expect(Tok::Colon);
            add(Role::Value, pattern(ctx));
            e = finish(em, Kind::MapPatternEntry);
        }
        add(Role::Element, e);
        if (!e || !eat(Tok::Comma)) break;
    }
    close(open, end);
    return finish(m, isList ? Kind::ListPattern : Kind::MapPattern);
}

} // namespace dart
