/*
 * Reads the declarations of a library and what they are made of: directives, types with their
 * members, parameters, bodies and initializers. A method takes a Mark, adds finished children to
 * scratch_ and has finish fold what lies above the mark into one node, so children are finished
 * before their parent. The void methods leave what they read in scratch_ for the enclosing node,
 * while those returning a Node* leave the adding to the caller. topLevel and members read metadata
 * first and pass their Mark on, so that annotations join the declaration. Absent parts are
 * reported and left out, and the parameter and member loops compare pos_ before and after so that
 * they cannot stall.
 */
#include "script/parser/Parser.h"

namespace dart {

void Parser::metadata() {
    while (is(Tok::At)) {
        Mark m = mark();
        next();
        Node* name = nullptr;
        // Two names joined by a dot become one prefixed identifier, whether the second is a
        // constant or a constructor. In @a.b.c(1) the name is a.b and c is read below as the
        // constructor; in @a<int>.c() the name is a alone.
        if (isWord() && kind(1) == Tok::Dot && isWord(2)) {
            Mark pm = mark();
            add(Role::Prefix, identifier());
            next();
            add(Role::Identifier, identifier());
            name = finish(pm, Kind::PrefixedIdentifier);
        } else {
            name = expectIdentifier();
        }
        add(Role::Name, name);
        if (is(Tok::Lt)) add(Role::TypeArguments, typeArguments());
        if (is(Tok::Dot) && isWord(1)) {
            next();
            add(Role::ConstructorName, identifier());
        }
        if (is(Tok::LParen)) add(Role::ArgumentList, argumentList());
        add(Role::Metadata, finish(m, Kind::Annotation));
        // Without a name the annotation is kept as a bare '@', and the token that stopped it is
        // left for the caller to deal with.
        if (!name) break;
    }
}

// Expects to stand on '('. The group is 0 for required positional parameters and otherwise the
// flag that every parameter inside [ ] or { } receives. In (int a, [int b]) a is read with 0, '['
// sets OptionalPositional for b, and ']' sets the group back to 0 before ')' ends the loop.
Node* Parser::formalParameters(bool inFunctionType) {
    Mark m = mark();
    std::size_t open = pos_;
    next(); // (
    std::uint32_t group = 0;
    std::size_t groupOpen = 0;
    while (!is(Tok::RParen) && !is(Tok::Eof)) {
        if (group == 0 && (is(Tok::LBracket) || is(Tok::LBrace))) {
            group = is(Tok::LBracket) ? OptionalPositional : NamedParameter;
            groupOpen = pos_;
            next();
            continue;
        }
        if (group && (is(Tok::RBracket) || is(Tok::RBrace))) {
            next();
            group = 0;
            continue;
        }
        std::size_t before = pos_;
        add(Role::Parameter, formalParameter(group, inFunctionType));
        // A parameter that consumed nothing would be tried again forever; leaving the loop lets
        // close report the token and skip to the partner.
        if (pos_ == before) break;
        // Without a comma the list can go on only to the bracket that ends the group, which the
        // next turn of the loop consumes.
        if (!eat(Tok::Comma) && !(group && (is(Tok::RBracket) || is(Tok::RBrace)))) break;
    }
    // The group is still set here only when the loop ended inside it. It is closed before the
    // parenthesis because it is the inner bracket, and groupOpen holds a real position only in
    // this case.
    if (group) close(groupOpen, group == OptionalPositional ? Tok::RBracket : Tok::RBrace);
    close(open, Tok::RParen);
    return finish(m, Kind::FormalParameterList);
}

Node* Parser::formalParameter(std::uint32_t group, bool inFunctionType) {
    // Parameters may hold function types with parameters of their own, so each one counts as a
    // level. Past the bound, tooDeep has already reported and skipped it.
    Deeper d(*this);
    if (!d.ok) return nullptr;
    Mark m = mark();
    std::size_t start = pos_;
    metadata();
    std::uint32_t flags = group;
    Kw keyword = Kw::None;
    while (isWord()) {
        Kw w = tok().kw;
        // required, covariant and late are not reserved and may be names themselves. In (required
        // int x) a word follows, so it is a modifier; in (required) nothing fitting follows, and
        // it is left to be read as the parameter's name.
        bool followed = isWord(1) || kind(1) == Tok::LParen;
        if (w == Kw::Required && followed)
            flags |= Required;
        else if (w == Kw::Covariant && followed)
            flags |= Covariant;
        else if ((w == Kw::Final || w == Kw::Var || w == Kw::Const) && !isReserved(tok(1).kw))
            keyword = w, flags |= w == Kw::Final ? Final : w == Kw::Var ? Var : Const;
        else if (w == Kw::Late && followed)
            flags |= Late;
        else
            break;
        next();
    }
    Node* t = nullptr;
    bool thisOrSuper = isKw(Kw::This) || isKw(Kw::Super);
    if (!thisOrSuper) {
        // A lone word is ambiguous, so the type is scanned without consuming it and accepted only
        // if a name, this. or super. comes after. In (int x) the scan ends at x and int is the
        // type; in (x) it ends at ')' and x is the name. Inside a function type the lone word is
        // the type instead, as in Function(int).
        std::size_t j = skipType(pos_);
        bool typed = j != kNone && (isIdentAt(j) || (kindAt(j) == Tok::Identifier &&
                                                     (tokens_[j].kw == Kw::This || tokens_[j].kw == Kw::Super) &&
                                                     kindAt(j + 1) == Tok::Dot));
        if (typed || (inFunctionType && j != kNone) || isKw(Kw::Function) || is(Tok::LParen)) t = type();
    }
    Kind k = Kind::SimpleFormalParameter;
    if (isKw(Kw::This) || isKw(Kw::Super)) {
        k = isKw(Kw::This) ? Kind::FieldFormalParameter : Kind::SuperFormalParameter;
        next();
        expect(Tok::Dot);
    }
    add(Role::Type, t);
    Node* name = nullptr;
    if (isIdent())
        name = identifier();
    else if (!t || k != Kind::SimpleFormalParameter)
        error("Expected an identifier.");
    add(Role::Name, name);
    if (is(Tok::Lt) || is(Tok::LParen)) {
        if (is(Tok::Lt)) add(Role::TypeParameters, typeParameters());
        if (is(Tok::LParen)) add(Role::Parameters, formalParameters(false));
        // A parameter list after the name makes this a function-typed parameter, as in int
        // f(String s). The this. and super. forms keep their own kind and just gain the extra
        // children.
        if (k == Kind::SimpleFormalParameter) k = Kind::FunctionTypedFormalParameter;
        if (is(Tok::Question)) {
            next();
            flags |= Nullable;
        }
    }
    // Nothing was consumed, so no child was added either and scratch_ is already back at the mark.
    // The caller sees the unchanged position and ends its list.
    if (pos_ == start) {
        error("Expected a parameter.");
        return nullptr;
    }
    Node* param = finish(m, k);
    param->flags = flags;
    param->keyword = keyword;
    // Only parameters of a group get the wrapper that can hold a default value. After a required
    // one an '=' is not read here, so it ends the list and is reported when the parenthesis is
    // closed.
    if (!group) return param;
    // The parameter was already consumed, so the wrapper takes its beginning from the node. It is
    // made even when no default follows, which gives the parameters of a group one uniform shape.
    Mark dm = markAt(param);
    add(Role::Parameter, param);
    if (is(Tok::Eq) || is(Tok::Colon)) {
        next();
        add(Role::DefaultValue, expression());
    }
    Node* def = finish(dm, Kind::DefaultFormalParameter);
    // The flags are set on both nodes, so they can be read without unwrapping; the keyword is on
    // the inner one only.
    def->flags = flags;
    return def;
}

// Expects to stand on '('. A trailing comma is fine, since the loop condition is tested again
// after it: f(a,) gives one argument.
Node* Parser::argumentList() {
    Mark m = mark();
    std::size_t open = pos_;
    next();
    while (!is(Tok::RParen) && !is(Tok::Eof)) {
        Node* a = nullptr;
        // A word directly before ':' names the argument. A conditional such as a ? b : c is not
        // mistaken for one, because the token after its first word is '?'. Reserved words pass
        // this test too.
        if (isWord() && kind(1) == Tok::Colon) {
            Mark nm = mark();
            add(Role::Name, label());
            add(Role::Expression, expression());
            a = finish(nm, Kind::NamedExpression);
        } else {
            a = expression();
        }
        add(Role::Argument, a);
        if (!a || !eat(Tok::Comma)) break;
    }
    close(open, Tok::RParen);
    return finish(m, Kind::ArgumentList);
}

// The caller must have seen a word followed by ':', as neither is checked here. The colon is
// consumed before finish, so the label's range includes it.
Node* Parser::label() {
    Mark m = mark();
    add(Role::Name, identifier());
    next(); // :
    return finish(m, Kind::Label);
}

// Looks ahead from token i without consuming. async and sync are ordinary names elsewhere, so they
// count only before '{', '=>' or '*'; a variable called async is therefore not taken for a
// function.
bool Parser::atFunctionBody(std::size_t i) const {
    Tok k = kindAt(i);
    if (k == Tok::LBrace || k == Tok::Arrow) return true;
    if (k == Tok::Identifier && (tokens_[i].kw == Kw::Async || tokens_[i].kw == Kw::Sync)) {
        Tok n = kindAt(i + 1);
        return n == Tok::LBrace || n == Tok::Arrow || n == Tok::Star;
    }
    return false;
}

// inExpression: an arrow body that ends where its expression ends, without a ';'.
Node* Parser::functionBody(bool inExpression, bool allowEmpty) {
    Mark m = mark();
    std::uint32_t flags = 0;
    Kw keyword = Kw::None;
    // The same test as in atFunctionBody, so that a word accepted there as the start of a body is
    // also consumed here.
    if ((isKw(Kw::Async) || isKw(Kw::Sync)) &&
        (kind(1) == Tok::LBrace || kind(1) == Tok::Arrow || kind(1) == Tok::Star)) {
        keyword = tok().kw;
        flags |= keyword == Kw::Async ? Async : SyncStar;
        next();
        if (eat(Tok::Star)) flags |= Generator;
    }
    Node* body = nullptr;
    if (is(Tok::Arrow)) {
        next();
        add(Role::Expression, expression());
        // In an expression the ';' belongs to whatever surrounds the function, as in var f = () =>
        // 1; where the variable declaration consumes it.
        if (!inExpression) expectSemicolon();
        body = finish(m, Kind::ExpressionFunctionBody);
    } else if (is(Tok::LBrace)) {
        add(Role::Body, block());
        body = finish(m, Kind::BlockFunctionBody);
    } else if (allowEmpty && is(Tok::Semicolon)) {
        next();
        body = finish(m, Kind::EmptyFunctionBody);
    } else if (allowEmpty && isKw(Kw::Native)) {
        next();
        if (atString()) add(Role::Expression, stringLiteral());
        expectSemicolon();
        body = finish(m, Kind::NativeFunctionBody);
    } else {
        error("Expected a function body.");
        // Null tells the caller there is no body. add ignores it, so the function's node is still
        // built from its header.
        scratch_.resize(m.slot);
        return nullptr;
    }
    body->flags = flags;
    body->keyword = keyword;
    return body;
}

// Tries directives first, then types, and hands the rest to member. Many of the opening words are
// not reserved, so each is checked together with what follows: part needs of or a string, import a
// string. If nothing fits, the position may stay where it was, which compilationUnit takes as its
// sign to skip a token.
void Parser::topLevel() {
    Mark m = mark();
    metadata();
    if (isKw(Kw::Library) && (isWord(1) || kind(1) == Tok::Semicolon)) return libraryDirective(m);
    if ((isKw(Kw::Import) || isKw(Kw::Export)) && (kind(1) == Tok::String || kind(1) == Tok::StringHead))
        return importOrExport(m);
    if (isKw(Kw::Part) && (isKw(Kw::Of, 1) || kind(1) == Tok::String)) return partDirective(m);
    std::uint32_t classFlags = 0;
    // The modifiers are only looked at, not consumed, because some of them also open variables.
    // For final int x = 1; the scan stops at int, finds no class or mixin, and member then reads
    // final from the untouched position.
    std::size_t i = pos_;
    while (isWord(i - pos_)) {
        Kw w = tokens_[i].kw;
        // The value ~0u stands for a word that is no modifier, since 0 is already used by augment,
        // which is accepted but has no flag. mixin is a modifier only directly before class; in
        // base mixin M it ends the scan and opens the declaration.
        std::uint32_t f = w == Kw::Abstract    ? Abstract
                          : w == Kw::Base      ? Base
                          : w == Kw::Interface ? Interface
                          : w == Kw::Final     ? Final
                          : w == Kw::Sealed    ? Sealed
                          : w == Kw::Augment   ? 0u
                          : (w == Kw::Mixin && kindAt(i + 1) == Tok::Identifier && tokens_[i + 1].kw == Kw::Class)
                              ? MixinModifier
                              : ~0u;
        if (f == ~0u) break;
        classFlags |= f;
        ++i;
    }
    if (kindAt(i) == Tok::Identifier &&
        (tokens_[i].kw == Kw::Class || (tokens_[i].kw == Kw::Mixin && isIdentAt(i + 1)))) {
        // Now that a class or mixin is certain, the modifiers can be consumed. Their flags travel
        // as an argument, and the Mark keeps the declaration starting before them.
        while (pos_ < i)
            next();
        if (isKw(Kw::Class)) return classDeclaration(m, classFlags);
        return mixinDeclaration(m, classFlags);
    }
    if (isKw(Kw::Enum)) return enumDeclaration(m);
    if (isKw(Kw::Typedef) && !is(Tok::Eof) && (isWord(1) || kind(1) == Tok::LParen)) return typedefDeclaration(m);
    if (isKw(Kw::Extension) && (isWord(1) || kind(1) == Tok::Lt)) return extensionDeclaration(m);
    member(m, QStringView(), false);
}

void Parser::libraryDirective(Mark m) {
    next();
    // The name is optional, so library; gives a directive without one.
    if (isWord()) {
        Mark nm = mark();
        add(Role::Component, identifier());
        while (is(Tok::Dot) && isWord(1)) {
            next();
            add(Role::Component, identifier());
        }
        add(Role::Name, finish(nm, Kind::LibraryIdentifier));
    }
    expectSemicolon();
    add(Role::Directive, finish(m, Kind::LibraryDirective));
}

Node* Parser::dottedName() {
    Mark m = mark();
    add(Role::Component, expectIdentifier());
    // The dot is consumed only when a word follows, so a stray dot stays for the caller to report.
    // The node is returned even when the first name is absent.
    while (is(Tok::Dot) && isWord(1)) {
        next();
        add(Role::Component, identifier());
    }
    return finish(m, Kind::DottedName);
}

// The parts are taken in one fixed order: the uri, conditional uris, deferred, a prefix, then
// combinators. A part out of this order is not consumed and is met by the check for ';'. deferred
// and as are looked for only in an import.
void Parser::importOrExport(Mark m) {
    bool isImport = isKw(Kw::Import);
    next();
    add(Role::Uri, stringLiteral());
    std::uint32_t flags = 0;
    // Each configuration reads like if (dart.library.io == 'true') 'io.dart': a dotted name, an
    // optional value to compare with and the uri to use instead. All three become children of one
    // node, and several may follow each other.
    while (isKw(Kw::If) && kind(1) == Tok::LParen) {
        Mark cm = mark();
        next();
        std::size_t open = pos_;
        next();
        add(Role::Name, dottedName());
        if (eat(Tok::EqEq) && atString()) add(Role::Value, stringLiteral());
        close(open, Tok::RParen);
        if (atString()) add(Role::Uri, stringLiteral());
        add(Role::Configuration, finish(cm, Kind::Configuration));
    }
    if (isImport && isKw(Kw::Deferred)) {
        next();
        flags |= Deferred;
    }
    if (isImport && eatKw(Kw::As)) add(Role::Prefix, expectIdentifier());
    while (isKw(Kw::Show) || isKw(Kw::Hide)) {
        Mark cm = mark();
        Kind k = isKw(Kw::Show) ? Kind::ShowCombinator : Kind::HideCombinator;
        next();
        // The comma decides whether the combinator goes on: show a, b hide c gives one node with a
        // and b, then a second one with c.
        while (true) {
            Node* name = expectIdentifier();
            add(Role::Name, name);
            if (!name || !eat(Tok::Comma)) break;
        }
        add(Role::Combinator, finish(cm, k));
    }
    expectSemicolon();
    Node* n = finish(m, isImport ? Kind::ImportDirective : Kind::ExportDirective);
    n->flags = flags;
    add(Role::Directive, n);
}

void Parser::partDirective(Mark m) {
    next();
    // The kind depends on this word alone. part 'x' and part of 'x' both hold a uri, while part of
    // a.b holds a library name built from its components.
    bool of = eatKw(Kw::Of);
    if (atString()) {
        add(Role::Uri, stringLiteral());
    } else if (of) {
        Mark nm = mark();
        add(Role::Component, expectIdentifier());
        while (is(Tok::Dot) && isWord(1)) {
            next();
            add(Role::Component, identifier());
        }
        add(Role::Name, finish(nm, Kind::LibraryIdentifier));
    }
    expectSemicolon();
    add(Role::Directive, finish(m, of ? Kind::PartOfDirective : Kind::PartDirective));
}

void Parser::typeList(Role role) {
    while (true) {
        Node* t = type();
        add(role, t);
        // A comma must be followed by another type, and a null from type() ends the list instead
        // of trying the same token again.
        if (!t || !eat(Tok::Comma)) break;
    }
}

// Expects to stand on the clause's keyword, which is consumed unchecked and lies inside the node's
// range. extends and an extension's on take a single type; the other clauses take a
// comma-separated list.
Node* Parser::clause(Kind k, Role role) {
    Mark m = mark();
    next();
    if (k == Kind::ExtendsClause || k == Kind::ExtensionOnClause)
        add(role, type());
    else
        typeList(role);
    return finish(m, k);
}

// Each clause is optional, but the order is fixed. In class A implements B extends C the word
// extends is left over, and classBody then reports that it found no '{'.
void Parser::classHeaderClauses() {
    if (isKw(Kw::Extends)) add(Role::Superclass, clause(Kind::ExtendsClause, Role::Superclass));
    if (isKw(Kw::With)) add(Role::Mixin, clause(Kind::WithClause, Role::Mixin));
    if (isKw(Kw::Implements)) add(Role::Interface, clause(Kind::ImplementsClause, Role::Interface));
}

void Parser::classDeclaration(Mark m, std::uint32_t flags) {
    next(); // class
    Node* name = expectIdentifier();
    add(Role::Name, name);
    if (is(Tok::Lt)) add(Role::TypeParameters, typeParameters());
    // The alias form, class A = B with C; has no body and ends at its semicolon, so it is finished
    // here as a different kind.
    if (is(Tok::Eq)) {
        next();
        add(Role::Superclass, type());
        if (isKw(Kw::With)) add(Role::Mixin, clause(Kind::WithClause, Role::Mixin));
        if (isKw(Kw::Implements)) add(Role::Interface, clause(Kind::ImplementsClause, Role::Interface));
        expectSemicolon();
        Node* n = finish(m, Kind::ClassTypeAlias);
        n->flags = flags;
        add(Role::Declaration, n);
        return;
    }
    classHeaderClauses();
    // The name goes along because member recognises a constructor by comparing words with it. With
    // an empty name no word can match.
    classBody(name ? name->source() : QStringView());
    Node* n = finish(m, Kind::ClassDeclaration);
    n->flags = flags;
    add(Role::Declaration, n);
}

void Parser::mixinDeclaration(Mark m, std::uint32_t flags) {
    next(); // mixin
    Node* name = expectIdentifier();
    add(Role::Name, name);
    if (is(Tok::Lt)) add(Role::TypeParameters, typeParameters());
    // Unlike extends, this on clause takes a list, as in mixin M on A, B. Its types are stored
    // under the superclass role.
    if (isKw(Kw::On)) add(Role::Superclass, clause(Kind::MixinOnClause, Role::Superclass));
    if (isKw(Kw::Implements)) add(Role::Interface, clause(Kind::ImplementsClause, Role::Interface));
    classBody(name ? name->source() : QStringView());
    Node* n = finish(m, Kind::MixinDeclaration);
    n->flags = flags;
    add(Role::Declaration, n);
}

void Parser::extensionDeclaration(Mark m) {
    next(); // extension
    // type is not a reserved word, so extension type on T is an extension that is itself called
    // type. Only when on does not follow is this an extension type.
    if (isKw(Kw::Type) && !isKw(Kw::On, 1)) return extensionType(m);
    // The name is optional, and on is not reserved either. Without the second test, extension on
    // String would take on as its name.
    if (isIdent() && !isKw(Kw::On)) add(Role::Name, identifier());
    if (is(Tok::Lt)) add(Role::TypeParameters, typeParameters());
    if (isKw(Kw::On))
        add(Role::Extended, clause(Kind::ExtensionOnClause, Role::Type));
    else
        error("Expected to find 'on'.");
    // The empty name turns off the recognition of constructors by class name within the body.
    classBody(QStringView());
    add(Role::Declaration, finish(m, Kind::ExtensionDeclaration));
}

void Parser::extensionType(Mark m) {
    next(); // type
    std::uint32_t flags = 0;
    if (eatKw(Kw::Const)) flags |= Const;
    Node* name = expectIdentifier();
    add(Role::Name, name);
    if (is(Tok::Lt)) add(Role::TypeParameters, typeParameters());
    // The representation runs from here to the ')': in extension type Id._(int value) it covers
    // ._(int value), with the constructor's name as a node of its own inside. It is added even
    // when the parenthesis is absent.
    Mark rm = mark();
    if (is(Tok::Dot)) {
        Mark cm = mark();
        next();
        add(Role::Name, memberName());
        add(Role::ConstructorName, finish(cm, Kind::RepresentationConstructorName));
    }
    if (is(Tok::LParen)) {
        std::size_t open = pos_;
        next();
        metadata();
        add(Role::Type, type());
        add(Role::FieldName, expectIdentifier());
        eat(Tok::Comma);
        close(open, Tok::RParen);
    } else {
        error("Expected to find '('.");
    }
    add(Role::Representation, finish(rm, Kind::RepresentationDeclaration));
    if (isKw(Kw::Implements)) add(Role::Interface, clause(Kind::ImplementsClause, Role::Interface));
    classBody(name ? name->source() : QStringView());
    Node* n = finish(m, Kind::ExtensionTypeDeclaration);
    n->flags = flags;
    add(Role::Declaration, n);
}

void Parser::enumDeclaration(Mark m) {
    next(); // enum
    Node* name = expectIdentifier();
    add(Role::Name, name);
    if (is(Tok::Lt)) add(Role::TypeParameters, typeParameters());
    classHeaderClauses();
    // Nothing more is consumed here, so the enum keeps only its header and the caller resumes at
    // the unexpected token.
    if (!is(Tok::LBrace)) {
        error("Expected to find '{'.");
        add(Role::Declaration, finish(m, Kind::EnumDeclaration));
        return;
    }
    std::size_t open = pos_;
    next();
    while (!is(Tok::RBrace) && !is(Tok::Semicolon) && !is(Tok::Eof)) {
        Mark cm = mark();
        metadata();
        Node* cname = expectIdentifier();
        if (!cname) {
            // Annotations read for a constant that has no name would otherwise be adopted by the
            // enum itself, so they are dropped with the mark.
            scratch_.resize(cm.slot);
            break;
        }
        add(Role::Name, cname);
        // Type arguments, a constructor name and arguments are grouped in one node, as in
        // a<int>.named(1). Once one of the first two is present, the argument list is required.
        if (is(Tok::Lt) || is(Tok::LParen) || is(Tok::Dot)) {
            Mark am = mark();
            if (is(Tok::Lt)) add(Role::TypeArguments, typeArguments());
            if (eat(Tok::Dot)) add(Role::ConstructorName, memberName());
            if (is(Tok::LParen))
                add(Role::ArgumentList, argumentList());
            else
                error("Expected to find '('.");
            add(Role::Arguments, finish(am, Kind::EnumConstantArguments));
        }
        add(Role::Constant, finish(cm, Kind::EnumConstantDeclaration));
        if (!eat(Tok::Comma)) break;
    }
    // Members can follow only after a semicolon that ends the constants. A comma before it does no
    // harm, since the loop above stops at ';' as well as at '}'.
    if (eat(Tok::Semicolon)) members(name ? name->source() : QStringView());
    close(open, Tok::RBrace);
    add(Role::Declaration, finish(m, Kind::EnumDeclaration));
}

// Two forms share the keyword. typedef F<T> = ... names the alias first, while typedef int
// F(String s) puts a return type there, so the code looks for the '=' behind the name and its type
// parameters before it consumes anything.
void Parser::typedefDeclaration(Mark m) {
    next(); // typedef
    bool generic = false;
    if (isWord() && kind(1) == Tok::Eq) {
        generic = true;
    } else if (isWord() && kind(1) == Tok::Lt) {
        std::size_t j = skipTypeArguments(pos_ + 1, 0);
        generic = j != kNone && kindAt(j) == Tok::Eq;
        if (!generic && j == kNone) {
            // type parameters with metadata or bounds that the quick scan refuses
            std::size_t close = pos_ + 1;
            int angle = 0;
            // Counts angle brackets up to the one that balances the first. In F<T extends
            // List<int>> = ... the count goes 1, 2, 1, 0 and stops at the last '>', after which
            // '=' is found. Each '>' is a token of its own, so a double one counts twice.
            for (; close < tokens_.size() && tokens_[close].kind != Tok::Semicolon && tokens_[close].kind != Tok::Eof;
                 ++close) {
                angle += tokens_[close].kind == Tok::Lt ? 1 : tokens_[close].kind == Tok::Gt ? -1 : 0;
                if (angle == 0) break;
            }
            generic = kindAt(close + 1) == Tok::Eq;
        }
    }
    if (generic) {
        add(Role::Name, identifier());
        if (is(Tok::Lt)) add(Role::TypeParameters, typeParameters());
        next(); // =
        add(Role::Type, type());
        expectSemicolon();
        add(Role::Declaration, finish(m, Kind::GenericTypeAlias));
        return;
    }
    // In typedef F(int x) the scan ends at '(', so F is the name and there is no return type. In
    // typedef int F(int x) it ends at F, so int is the type.
    std::size_t j = skipType(pos_);
    if (j != kNone && isIdentAt(j)) add(Role::ReturnType, type());
    add(Role::Name, expectIdentifier());
    if (is(Tok::Lt)) add(Role::TypeParameters, typeParameters());
    if (is(Tok::LParen))
        add(Role::Parameters, formalParameters(false));
    else
        error("Expected to find '('.");
    expectSemicolon();
    add(Role::Declaration, finish(m, Kind::FunctionTypeAlias));
}

void Parser::classBody(QStringView className) {
    if (!is(Tok::LBrace)) {
        error("Expected to find '{'.");
        return;
    }
    std::size_t open = pos_;
    next();
    // A match of 0 means the brace has no partner, as a partner lies after its opener and cannot
    // be token 0. In that case members may also end the body at a word at the start of a line.
    members(className, tokens_[open].match == 0);
    close(open, Tok::RBrace);
}

void Parser::members(QStringView className, bool unclosed) {
    while (!is(Tok::RBrace) && !is(Tok::Eof)) {
        // Ends the body before a declaration that belongs to a library. The caller's close then
        // reports the absent '}', and moves past the partner if the opening brace has one.
        if (startsOnlyDeclaration() || (unclosed && atLineStart())) break;
        std::size_t before = pos_;
        Mark m = mark();
        metadata();
        member(m, className, true);
        // The position was taken before the metadata, so this holds only when neither an
        // annotation nor any part of a member was read. Skipping one token guarantees progress.
        if (pos_ == before) {
            error("Expected a class member.");
            next();
        }
    }
}

// A function, getter, setter, operator, constructor or variable of a library or class body.
void Parser::member(Mark m, QStringView className, bool inClass) {
    // Taken after the metadata: a variable list begins here, at its modifiers, while the
    // declaration around it begins at the mark, with the annotations.
    const std::uint32_t start = tok().begin;
    Kw keyword = Kw::None;
    const std::uint32_t flags = memberModifiers(inClass, &keyword);
    // Constructors have to be recognised before names and types: in class A, A(int x) would
    // otherwise be read as a method called A, and A.b() would stop at the dot.
    if (inClass && (flags & Factory || atConstructorName(className))) {
        constructor(m, flags);
        return;
    }
    // Covers declarations such as final (a, b) = pair; which are looked for only outside a class
    // and only after final or var.
    if ((keyword == Kw::Final || keyword == Kw::Var) && !inClass && atPatternDeclaration()) {
        topLevelPatternVariables(start, keyword);
        return;
    }
    Node* returnType = memberReturnType();
    const Kw accessor = accessorWord();
    const bool getter = accessor == Kw::Get, setter = accessor == Kw::Set, op = accessor == Kw::Operator;
    if (op && inClass) {
        operatorMethod(m, flags, returnType);
        return;
    }
    if (!isIdent() && !(getter || setter || op) && !isWord()) {
        // With a type or flags already read, a declaration without variables is built so that they
        // are kept. Otherwise the pending annotations are dropped, or the enclosing node would
        // adopt them as its own.
        if (returnType || flags) {
            error("Expected an identifier.");
            variables(m, start, flags, keyword, returnType, nullptr, inClass);
        } else {
            scratch_.resize(m.slot);
        }
        return;
    }
    // Only the word operator outside a class leads here: it was consumed by accessorWord, and the
    // operator's token now stands where a function's name should be.
    if (!isIdent() && !isWord()) {
        error("Expected an identifier.");
        scratch_.resize(m.slot);
        return;
    }
    if (isWord() && isReserved(tok().kw) && !(getter || setter || op)) {
        // A reserved word such as if cannot name a member. With nothing read before it the method
        // returns silently, and the caller notices the unchanged position; otherwise what was read
        // is kept in a nameless declaration.
        if (!returnType && !flags && scratch_.size() == m.slot) return;
        error("Expected an identifier.");
        variables(m, start, flags, keyword, returnType, nullptr, inClass);
        return;
    }
    Node* name = identifier();
    // A body directly after the name is enough to make this a function, so foo { } goes this way
    // even without a parameter list.
    if (getter || setter || op || is(Tok::LParen) || is(Tok::Lt) || atFunctionBody(pos_)) {
        if (inClass)
            method(m, flags, returnType, name, accessor, Tok::None);
        else
            topLevelFunction(m, flags, returnType, name, accessor);
        return;
    }
    variables(m, start, flags, keyword, returnType, name, inClass);
}

std::uint32_t Parser::memberModifiers(bool inClass, Kw* keyword) {
    std::uint32_t flags = 0;
    while (isWord()) {
        Kw w = tok().kw;
        // Most of these words can also be names, so they count as modifiers only when a word or a
        // '(' follows, the latter for a record type. In late = 5; the word late is left to be read
        // as a name.
        bool followed = isWord(1) || kind(1) == Tok::LParen;
        std::uint32_t f = 0;
        switch (w) {
        case Kw::External:
            f = followed ? External : 0;
            break;
        case Kw::Static:
            f = followed && inClass ? Static : 0;
            break;
        case Kw::Abstract:
            f = followed && inClass ? Abstract : 0;
            break;
        case Kw::Covariant:
            f = followed && inClass ? Covariant : 0;
            break;
        case Kw::Late:
            f = followed ? Late : 0;
            break;
        case Kw::Augment:
            // augment has no flag of its own, so the top bit stands in for one. It makes f
            // non-zero, which gets the word consumed, and is masked out before the flags are
            // stored.
            f = followed ? (1u << 31) : 0;
            break;
        case Kw::Factory:
            f = isIdent(1) && inClass ? Factory : 0;
            break;
        case Kw::Final:
            f = Final;
            break;
        case Kw::Const:
            f = Const;
            break;
        case Kw::Var:
            f = Var;
            break;
        default:
            break;
        }
        if (!f) break;
        // The three reserved words need no look ahead. For static late final int x the flags
        // become Static, Late and Final, and the keyword is final.
        if (f == Final || f == Const || f == Var) *keyword = w;
        flags |= f & ~(1u << 31);
        next();
    }
    return flags;
}

bool Parser::atConstructorName(QStringView className) const {
    // Library-level code and extensions pass an empty name, which never matches.
    return isIdent() && !className.isEmpty() && text(tok()) == className &&
           (kind(1) == Tok::LParen || kind(1) == Tok::Dot);
}

void Parser::topLevelPatternVariables(std::uint32_t start, Kw keyword) {
    // The keyword has been consumed by now, so its position is passed in to let the declaration
    // begin there.
    Node* decl = patternVariableDeclaration(start, keyword);
    expectSemicolon();
    Mark sm = markAt(decl);
    add(Role::Variables, decl);
    add(Role::Declaration, finish(sm, Kind::TopLevelVariableDeclaration));
}

// The type before a member's name; none before get, set or operator that open the member themselves.
Node* Parser::memberReturnType() {
    // Must come first: in get x => 1 the scan below would take get for a type and x for the name.
    if (atAccessorOrOperator()) return nullptr;
    std::size_t j = skipType(pos_);
    // A type is read only when something that can be named follows it. For foo() the scan ends at
    // '(', so foo is left as the name.
    if (j != kNone && (isIdentAt(j) || (kindAt(j) == Tok::Identifier && tokens_[j].kw == Kw::Operator))) return type();
    return nullptr;
}

// get, set or operator before a member's name, consumed; None when the member has none.
Kw Parser::accessorWord() {
    Kw accessor = Kw::None;
    // These words stay usable as names: get(int i) is a method called get, as '(' is no word, and
    // operator needs an operator that can be defined right behind it.
    if (isKw(Kw::Get) && isWord(1) && kind(1) != Tok::LParen)
        accessor = Kw::Get;
    else if (isKw(Kw::Set) && isWord(1))
        accessor = Kw::Set;
    else if (isKw(Kw::Operator) && (isUserOperator(kind(1)) || kind(1) == Tok::LBracket))
        accessor = Kw::Operator;
    if (accessor != Kw::None) next();
    return accessor;
}

// A user-defined operator of a class, after the word operator: its name is the operator's tokens.
void Parser::operatorMethod(Mark m, std::uint32_t flags, Node* returnType) {
    Mark nm = mark();
    Tok opTok = kind();
    std::size_t count = 1;
    if (is(Tok::Gt)) opTok = gtOperator(&count);
    if (is(Tok::LBracket)) {
        // The equals sign belongs to the operator only when it touches the bracket before it: []=
        // is three tokens, [] is two.
        count = kind(2) == Tok::Eq && adjacent(2) ? 3 : 2;
        opTok = count == 3 ? Tok::IndexEq : Tok::Index;
    }
    // All tokens of the operator are consumed under one mark, so the name node spans them. For
    // operator >>(int n) gtOperator has counted two tokens.
    for (std::size_t i = 0; i < count; ++i)
        next();
    Node* name = finish(nm, Kind::SimpleIdentifier);
    method(m, flags, returnType, name, Kw::Operator, opTok);
}

bool Parser::atAccessorOrOperator() const {
    if ((isKw(Kw::Get) || isKw(Kw::Set)) && isIdent(1))
        return kind(2) != Tok::Semicolon && kind(2) != Tok::Eq && kind(2) != Tok::Comma;
    return isKw(Kw::Operator) && (isUserOperator(kind(1)) || kind(1) == Tok::LBracket);
}

// `start`: where the declaration begins after its metadata
void Parser::variables(Mark m, std::uint32_t start, std::uint32_t flags, Kw keyword, Node* t, Node* firstName,
                       bool inClass) {
    // The list is finished first and takes only the type and variables added after its own mark.
    // The annotations stay in scratch_ and join the declaration through m.
    Node* list = variableList(start, flags, keyword, t, firstName);
    expectSemicolon();
    Mark dm{m.slot, m.begin};
    add(inClass ? Role::Field : Role::Variables, list);
    Node* n = finish(dm, inClass ? Kind::FieldDeclaration : Kind::TopLevelVariableDeclaration);
    // The flags are divided between two nodes. For static late final int x the declaration gets
    // Static and Late, and the list gets Late and Final; Late is the one flag present on both.
    n->flags = flags & (Static | Abstract | External | Covariant | Late);
    add(inClass ? Role::Member : Role::Declaration, n);
}

// A list of variables whose keyword and type are already read; `firstName` is the first variable's name.
Node* Parser::variableList(std::uint32_t begin, std::uint32_t flags, Kw keyword, Node* t, Node* firstName) {
    // The keyword lies behind the current token, so the caller's position is used as the
    // beginning. The slot is the present top of scratch_, which leaves annotations below it alone.
    Mark lm{scratch_.size(), begin};
    add(Role::Type, t);
    Node* name = firstName;
    bool first = true;
    while (true) {
        if (!first) name = expectIdentifier();
        first = false;
        // A null first name comes from member's recovery and gives a list holding at most the
        // type. After a comma, a missing name ends the list with the variables read so far.
        if (!name) break;
        // The first name was consumed by the caller, so each variable takes its beginning from its
        // name node instead of the current token.
        Mark vm = markAt(name);
        add(Role::Name, name);
        if (eat(Tok::Eq)) add(Role::Initializer, expression());
        add(Role::Variable, finish(vm, Kind::VariableDeclaration));
        if (!eat(Tok::Comma)) break;
    }
    Node* list = finish(lm, Kind::VariableDeclarationList);
    list->flags = flags & (Final | Const | Var | Late);
    list->keyword = keyword;
    return list;
}

void Parser::topLevelFunction(Mark m, std::uint32_t flags, Node* returnType, Node* name, Kw accessor) {
    add(Role::ReturnType, returnType);
    add(Role::Name, name);
    // The parameters and body go into a function expression of their own, which begins after the
    // name. This differs from method, where they are direct children.
    add(Role::Function, functionExpressionAfterName(false, true));
    Node* n = finish(m, Kind::FunctionDeclaration);
    n->flags = flags | (accessor == Kw::Get ? Getter : accessor == Kw::Set ? Setter : 0u);
    n->keyword = accessor;
    add(Role::Declaration, n);
}

// Type parameters, parameters and body of a function whose name was read.
Node* Parser::functionExpressionAfterName(bool inExpression, bool allowEmpty) {
    Mark m = mark();
    // Each part is read only if present, so a getter such as int get x => 1; needs no case of its
    // own.
    if (is(Tok::Lt)) add(Role::TypeParameters, typeParameters());
    if (is(Tok::LParen)) add(Role::Parameters, formalParameters(false));
    add(Role::Body, functionBody(inExpression, allowEmpty));
    return finish(m, Kind::FunctionExpression);
}

void Parser::method(Mark m, std::uint32_t flags, Node* returnType, Node* name, Kw accessor, Tok op) {
    add(Role::ReturnType, returnType);
    add(Role::Name, name);
    if (is(Tok::Lt)) add(Role::TypeParameters, typeParameters());
    if (is(Tok::LParen)) add(Role::Parameters, formalParameters(false));
    // An empty body is allowed for every method, whatever its flags; abstract is not required
    // here.
    add(Role::Body, functionBody(false, true));
    Node* n = finish(m, Kind::MethodDeclaration);
    n->flags = flags | (accessor == Kw::Get        ? Getter
                        : accessor == Kw::Set      ? Setter
                        : accessor == Kw::Operator ? OperatorMember
                                                   : 0u);
    n->keyword = accessor;
    n->op = op;
    add(Role::Member, n);
}

void Parser::constructor(Mark m, std::uint32_t flags) {
    // The class name is stored under the return type role, and the name role is left to the part
    // after the dot. That part may be a keyword, as in A.new().
    add(Role::ReturnType, expectIdentifier());
    if (eat(Tok::Dot)) add(Role::Name, memberName());
    if (is(Tok::LParen))
        add(Role::Parameters, formalParameters(false));
    else
        error("Expected to find '('.");
    if (is(Tok::Colon)) {
        next();
        while (true) {
            Node* init = initializer();
            add(Role::Initializer, init);
            // Stops after an initializer without a field name or without a comma behind it, so the
            // constructor's body is looked for next.
            if (!init || !eat(Tok::Comma)) break;
        }
    }
    // A redirection such as factory A() = B.named; takes the place of the body. It consumes its
    // own semicolon, just as functionBody does for the bodies that end in one.
    if (is(Tok::Eq)) {
        next();
        Mark cm = mark();
        add(Role::Type, namedType());
        if (eat(Tok::Dot)) add(Role::Name, memberName());
        add(Role::RedirectedConstructor, finish(cm, Kind::ConstructorName));
        expectSemicolon();
    } else {
        add(Role::Body, functionBody(false, true));
    }
    Node* n = finish(m, Kind::ConstructorDeclaration);
    n->flags = flags;
    add(Role::Member, n);
}

Node* Parser::initializer() {
    Mark m = mark();
    if (isKw(Kw::Super)) {
        next();
        if (eat(Tok::Dot)) add(Role::ConstructorName, memberName());
        if (is(Tok::LParen))
            add(Role::ArgumentList, argumentList());
        else
            error("Expected to find '('.");
        return finish(m, Kind::SuperConstructorInvocation);
    }
    // The fourth token separates the two uses of this with a dot: this.named(1) redirects to
    // another constructor, while this.x = 1 has '=' there and sets a field.
    if (isKw(Kw::This) && (kind(1) == Tok::LParen || (kind(1) == Tok::Dot && kind(3) == Tok::LParen))) {
        next();
        if (eat(Tok::Dot)) add(Role::ConstructorName, memberName());
        add(Role::ArgumentList, argumentList());
        return finish(m, Kind::RedirectingConstructorInvocation);
    }
    if (isKw(Kw::Assert)) {
        assertParts();
        return finish(m, Kind::AssertInitializer);
    }
    Kw keyword = Kw::None;
    if (isKw(Kw::This) && kind(1) == Tok::Dot) {
        // this has no node of its own; the keyword records that it was written, and the mark taken
        // earlier keeps it inside the range.
        keyword = Kw::This;
        next();
        next();
    }
    Node* field = expectIdentifier();
    if (!field) {
        scratch_.resize(m.slot);
        return nullptr;
    }
    add(Role::FieldName, field);
    expect(Tok::Eq);
    add(Role::Expression, expression());
    Node* n = finish(m, Kind::ConstructorFieldInitializer);
    n->keyword = keyword;
    return n;
}

// The position of a header's '(' once past it; kNone, reported, when there is none.
std::size_t Parser::openParen() {
    // The position is returned because close needs the opening token to find its partner when the
    // contents end in junk.
    if (!is(Tok::LParen)) {
        error("Expected to find '('.");
        return kNone;
    }
    std::size_t open = pos_;
    next();
    return open;
}

// Adds the parts to scratch_ without making a node, so the caller's mark and kind decide what they
// become.
void Parser::assertParts() {
    next(); // assert
    std::size_t open = openParen();
    if (open == kNone) return;
    add(Role::Condition, expression());
    // In assert(x,) the comma is only a trailing one, and the test for ')' prevents a search for a
    // message that is not there.
    if (eat(Tok::Comma) && !is(Tok::RParen)) {
        add(Role::Message, expression());
        eat(Tok::Comma);
    }
    close(open, Tok::RParen);
}

} // namespace dart
