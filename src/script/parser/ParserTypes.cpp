/*
 * Reads Dart types in two ways. The skip pair is const and walks token indices, answering whether
 * a type starts at a place and where it ends, without building nodes or reporting errors. The
 * other methods consume tokens from the current position and build nodes, with type() choosing the
 * form and calling itself again through arguments, bounds and record fields. Both halves accept
 * nearly the same shapes, so a change to the grammar in one usually needs its counterpart in the
 * other.
 */
#include "script/parser/Parser.h"

namespace dart {

// Index after a type starting at token i, or kNone when none starts there.
std::size_t Parser::skipType(std::size_t i, int depth) const {
    if (depth > maxDepth_ || i >= tokens_.size()) return kNone;
    const Token& t = tokens_[i];
    if (t.kind == Tok::LParen) {
        // A zero match counts as no closing partner. With a partner the scan jumps straight past
        // it, so the contents of a record type are not checked here.
        if (t.match == 0) return kNone;
        i = t.match + 1;
        if (kindAt(i) == Tok::Question) ++i;
    } else if (t.kind == Tok::Identifier && t.kw == Kw::Function &&
               (kindAt(i + 1) == Tok::LParen || kindAt(i + 1) == Tok::Lt)) {
        // a function type without a return type
    } else if (t.kind == Tok::Identifier && (t.kw == Kw::Void || !isReserved(t.kw))) {
        ++i;
        // void takes no prefix, arguments or `?`, but the loop below may still extend it, as in
        // `void Function()`.
        if (t.kw != Kw::Void) {
            // For `p.List<int>`, i stands on the dot and moves by 2 to the `<`. A dot without an
            // identifier after it is left unread.
            if (kindAt(i) == Tok::Dot && isIdentAt(i + 1)) i += 2;
            if (kindAt(i) == Tok::Lt) {
                i = skipTypeArguments(i, depth + 1);
                if (i == kNone) return kNone;
            }
            if (kindAt(i) == Tok::Question) ++i;
        }
    } else {
        return kNone;
    }
    // Each round takes one function suffix, so `int Function(String)? Function()` needs two. A
    // type that starts with Function arrives here with i still on that word.
    while (i < tokens_.size() && tokens_[i].kind == Tok::Identifier && tokens_[i].kw == Kw::Function &&
           (kindAt(i + 1) == Tok::LParen || kindAt(i + 1) == Tok::Lt)) {
        ++i;
        if (kindAt(i) == Tok::Lt) {
            i = skipTypeArguments(i, depth + 1);
            if (i == kNone) return kNone;
        }
        if (kindAt(i) != Tok::LParen || tokens_[i].match == 0) return kNone;
        i = tokens_[i].match + 1;
        if (kindAt(i) == Tok::Question) ++i;
    }
    return i;
}

// Serves both arguments and type parameters, hence the optional `extends` bound. An empty list or
// a trailing comma gives kNone, because a type must follow `<` and each comma. Every nesting level
// costs two steps of depth: in `List<List<int>>` started at depth 0, `int` is checked at depth 4.
std::size_t Parser::skipTypeArguments(std::size_t i, int depth) const {
    ++i; // <
    while (true) {
        if (kindAt(i) == Tok::At) // metadata on type parameters
            return kNone;
        i = skipType(i, depth + 1);
        if (i == kNone) return kNone;
        if (kindAt(i) == Tok::Identifier && tokens_[i].kw == Kw::Extends) { // type parameters
            i = skipType(i + 1, depth + 1);
            if (i == kNone) return kNone;
        }
        if (kindAt(i) == Tok::Comma) {
            ++i;
            continue;
        }
        // Each level takes a single Gt, so `>>` closes two lists only when it comes as two tokens.
        if (kindAt(i) == Tok::Gt) return i + 1;
        return kNone;
    }
}

Node* Parser::typeArguments() {
    Mark m = mark();
    next(); // <
    while (!is(Tok::Gt) && !is(Tok::Eof)) {
        Node* t = type();
        add(Role::Argument, t);
        // A failed type may have consumed nothing; stopping here keeps the loop from spinning on
        // the same token.
        if (!t || !eat(Tok::Comma)) break;
    }
    expect(Tok::Gt);
    return finish(m, Kind::TypeArgumentList);
}

Node* Parser::typeParameters() {
    Mark m = mark();
    next(); // <
    while (!is(Tok::Gt) && !is(Tok::Eof)) {
        Mark pm = mark();
        metadata();
        Node* name = expectIdentifier();
        add(Role::Name, name);
        if (eatKw(Kw::Extends)) add(Role::Bound, type());
        // With no name and nothing added since the mark there is no parameter to build. Metadata
        // or a bound alone still makes a node.
        if (!name && scratch_.size() == pm.slot) break;
        add(Role::Parameter, finish(pm, Kind::TypeParameter));
        if (!eat(Tok::Comma)) break;
    }
    expect(Tok::Gt);
    return finish(m, Kind::TypeParameterList);
}

// Unlike skipType, which takes every `?` after a type, this leaves it when typeInExpression_ is
// set and the token after it starts an expression. Null passes through.
Node* Parser::nullable(Node* n) {
    // after is/as, `x is T ? a : b` is a conditional
    if (n && is(Tok::Question) && !(typeInExpression_ && startsExpression(1))) {
        next();
        // The node was finished before the `?` was read, so its end has to be moved past it.
        n->end = lastEnd_;
        n->flags |= Nullable;
    }
    return n;
}

Node* Parser::functionTypeSuffix(Node* returnType) {
    // The return type is already parsed, so the mark goes back to it for the new node to cover it
    // as well.
    Mark m = markAt(returnType);
    add(Role::ReturnType, returnType);
    next(); // Function
    if (is(Tok::Lt)) add(Role::TypeParameters, typeParameters());
    if (is(Tok::LParen))
        add(Role::Parameters, formalParameters(true));
    else
        error("Expected to find '('.");
    return nullable(finish(m, Kind::GenericFunctionType));
}

Node* Parser::recordType() {
    Mark m = mark();
    std::size_t open = pos_;
    next();
    auto field = [&](Kind k) {
        Mark f = mark();
        metadata();
        add(Role::Type, type());
        if (isIdent()) add(Role::Name, identifier());
        return finish(f, k);
    };
    while (!is(Tok::RParen) && !is(Tok::Eof)) {
        if (is(Tok::LBrace)) {
            Mark nm = mark();
            std::size_t nopen = pos_;
            next();
            while (!is(Tok::RBrace) && !is(Tok::Eof)) {
                std::size_t before = pos_;
                add(Role::Field, field(Kind::RecordTypeAnnotationNamedField));
                // Progress is judged by position, since field() returns a node even when it read
                // nothing.
                if (pos_ == before || !eat(Tok::Comma)) break;
            }
            close(nopen, Tok::RBrace);
            add(Role::NamedFields, finish(nm, Kind::RecordTypeAnnotationNamedFields));
            // The named group ends the record: after `(int, {String s}` the next thing wanted is
            // the closing parenthesis.
            break;
        }
        std::size_t before = pos_;
        add(Role::Field, field(Kind::RecordTypeAnnotationPositionalField));
        if (pos_ == before || !eat(Tok::Comma)) break;
    }
    close(open, Tok::RParen);
    return nullable(finish(m, Kind::RecordTypeAnnotation));
}

Node* Parser::namedType() {
    Mark m = mark();
    if (is(Tok::Dot) || !isWord()) {
        error("Expected a type.");
        return nullptr;
    }
    if (kind(1) == Tok::Dot && isIdent(2)) {
        Mark pm = mark();
        add(Role::Name, identifier());
        // Read before finish, so the prefix node covers the dot too.
        next(); // .
        add(Role::Prefix, finish(pm, Kind::ImportPrefixReference));
    }
    add(Role::Name, identifier());
    if (is(Tok::Lt)) add(Role::TypeArguments, typeArguments());
    return nullable(finish(m, Kind::NamedType));
}

// Returns null when nested too deeply or when no type starts here, so callers must cope with null.
Node* Parser::type() {
    Deeper d(*this);
    if (!d.ok) return nullptr;
    Node* t = nullptr;
    // Tested ahead of the named types, so that Function before `(` or `<` begins a function type.
    if (isKw(Kw::Function) && (kind(1) == Tok::LParen || kind(1) == Tok::Lt)) {
        t = functionTypeSuffix(nullptr);
    } else if (is(Tok::LParen)) {
        t = recordType();
    } else if (isKw(Kw::Void)) {
        Mark m = mark();
        add(Role::Name, identifier());
        t = finish(m, Kind::NamedType);
    } else if (isWord() && (!isReserved(tok().kw))) {
        t = namedType();
    } else {
        error("Expected a type.");
        return nullptr;
    }
    // Every suffix wraps the type so far as its return type: in `int Function() Function(int)` the
    // outer node is the one taking an int.
    while (isKw(Kw::Function) && (kind(1) == Tok::LParen || kind(1) == Tok::Lt))
        t = functionTypeSuffix(t);
    return t;
}

} // namespace dart
