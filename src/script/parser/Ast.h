/*
 * Holds a parsed source as a tree of plain nodes in memory that one Unit owns, with the lists that
 * name node kinds, child roles, tokens and keywords. The parser and lexer are friends of Unit and
 * fill it through its private methods; callers of parse() then share it as const. Readers start at
 * root(), go down by role through child() and children(), and climb through parent, which leads
 * back to the Unit. The pointers inside the tree are bare, so whoever keeps a node must also keep
 * its Unit alive.
 */
#pragma once

// Syntax tree of a script in the Dart language, as the parser recovers it.
// Offsets are UTF-16 code units into the parsed source; a node's source text is [begin, end).

#include <QtCore/QLatin1StringView>
#include <QtCore/QString>
#include <QtCore/QStringView>

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

namespace dart {

// Kind names are those of the language's analyzer; they show in user-visible messages.
// clang-format off
#define DART_NODE_KINDS(X)                                                                                             \
    X(CompilationUnit)                                                                                                 \
    X(ScriptTag)                                                                                                       \
    X(LibraryDirective)                                                                                                \
    X(LibraryIdentifier)                                                                                               \
    X(ImportDirective)                                                                                                 \
    X(ExportDirective)                                                                                                 \
    X(PartDirective)                                                                                                   \
    X(PartOfDirective)                                                                                                 \
    X(Configuration)                                                                                                   \
    X(DottedName)                                                                                                      \
    X(ShowCombinator)                                                                                                  \
    X(HideCombinator)                                                                                                  \
    X(Annotation)                                                                                                      \
    X(ClassDeclaration)                                                                                                \
    X(ClassTypeAlias)                                                                                                  \
    X(MixinDeclaration)                                                                                                \
    X(ExtensionDeclaration)                                                                                            \
    X(ExtensionOnClause)                                                                                               \
    X(ExtensionTypeDeclaration)                                                                                        \
    X(RepresentationDeclaration)                                                                                       \
    X(RepresentationConstructorName)                                                                                   \
    X(EnumDeclaration)                                                                                                 \
    X(EnumConstantDeclaration)                                                                                         \
    X(EnumConstantArguments)                                                                                           \
    X(GenericTypeAlias)                                                                                                \
    X(FunctionTypeAlias)                                                                                               \
    X(FunctionDeclaration)                                                                                             \
    X(TopLevelVariableDeclaration)                                                                                     \
    X(ExtendsClause)                                                                                                   \
    X(WithClause)                                                                                                      \
    X(ImplementsClause)                                                                                                \
    X(MixinOnClause)                                                                                                   \
    X(TypeParameterList)                                                                                               \
    X(TypeParameter)                                                                                                   \
    X(TypeArgumentList)                                                                                                \
    X(NamedType)                                                                                                       \
    X(ImportPrefixReference)                                                                                           \
    X(GenericFunctionType)                                                                                             \
    X(RecordTypeAnnotation)                                                                                            \
    X(RecordTypeAnnotationPositionalField)                                                                             \
    X(RecordTypeAnnotationNamedField)                                                                                  \
    X(RecordTypeAnnotationNamedFields)                                                                                 \
    X(ConstructorDeclaration)                                                                                          \
    X(MethodDeclaration)                                                                                               \
    X(FieldDeclaration)                                                                                                \
    X(ConstructorFieldInitializer)                                                                                     \
    X(SuperConstructorInvocation)                                                                                      \
    X(RedirectingConstructorInvocation)                                                                                \
    X(AssertInitializer)                                                                                               \
    X(ConstructorName)                                                                                                 \
    X(FormalParameterList)                                                                                             \
    X(SimpleFormalParameter)                                                                                           \
    X(FieldFormalParameter)                                                                                            \
    X(SuperFormalParameter)                                                                                            \
    X(FunctionTypedFormalParameter)                                                                                    \
    X(DefaultFormalParameter)                                                                                          \
    X(BlockFunctionBody)                                                                                               \
    X(ExpressionFunctionBody)                                                                                          \
    X(EmptyFunctionBody)                                                                                               \
    X(NativeFunctionBody)                                                                                              \
    X(Block)                                                                                                           \
    X(VariableDeclarationStatement)                                                                                    \
    X(VariableDeclarationList)                                                                                         \
    X(VariableDeclaration)                                                                                             \
    X(ExpressionStatement)                                                                                             \
    X(IfStatement)                                                                                                     \
    X(CaseClause)                                                                                                      \
    X(SwitchStatement)                                                                                                 \
    X(SwitchPatternCase)                                                                                               \
    X(SwitchDefault)                                                                                                   \
    X(WhileStatement)                                                                                                  \
    X(DoStatement)                                                                                                     \
    X(ForStatement)                                                                                                    \
    X(ForPartsWithDeclarations)                                                                                        \
    X(ForPartsWithExpression)                                                                                          \
    X(ForPartsWithPattern)                                                                                             \
    X(ForEachPartsWithDeclaration)                                                                                     \
    X(ForEachPartsWithIdentifier)                                                                                      \
    X(ForEachPartsWithPattern)                                                                                         \
    X(DeclaredIdentifier)                                                                                              \
    X(ReturnStatement)                                                                                                 \
    X(BreakStatement)                                                                                                  \
    X(ContinueStatement)                                                                                               \
    X(TryStatement)                                                                                                    \
    X(CatchClause)                                                                                                     \
    X(CatchClauseParameter)                                                                                            \
    X(YieldStatement)                                                                                                  \
    X(AssertStatement)                                                                                                 \
    X(LabeledStatement)                                                                                                \
    X(Label)                                                                                                           \
    X(EmptyStatement)                                                                                                  \
    X(FunctionDeclarationStatement)                                                                                    \
    X(PatternVariableDeclarationStatement)                                                                             \
    X(PatternVariableDeclaration)                                                                                      \
    X(PatternAssignment)                                                                                               \
    X(SimpleIdentifier)                                                                                                \
    X(PrefixedIdentifier)                                                                                              \
    X(PropertyAccess)                                                                                                  \
    X(MethodInvocation)                                                                                                \
    X(FunctionExpressionInvocation)                                                                                    \
    X(ArgumentList)                                                                                                    \
    X(DotShorthandPropertyAccess)                                                                                      \
    X(DotShorthandInvocation)                                                                                          \
    X(DotShorthandConstructorInvocation)                                                                               \
    X(NamedExpression)                                                                                                 \
    X(SimpleStringLiteral)                                                                                             \
    X(StringInterpolation)                                                                                             \
    X(InterpolationExpression)                                                                                         \
    X(InterpolationString)                                                                                             \
    X(AdjacentStrings)                                                                                                 \
    X(IntegerLiteral)                                                                                                  \
    X(DoubleLiteral)                                                                                                   \
    X(BooleanLiteral)                                                                                                  \
    X(NullLiteral)                                                                                                     \
    X(SymbolLiteral)                                                                                                   \
    X(ListLiteral)                                                                                                     \
    X(SetOrMapLiteral)                                                                                                 \
    X(MapLiteralEntry)                                                                                                 \
    X(IfElement)                                                                                                       \
    X(ForElement)                                                                                                      \
    X(SpreadElement)                                                                                                   \
    X(NullAwareElement)                                                                                                \
    X(RecordLiteral)                                                                                                   \
    X(BinaryExpression)                                                                                                \
    X(PrefixExpression)                                                                                                \
    X(PostfixExpression)                                                                                               \
    X(AssignmentExpression)                                                                                            \
    X(ConditionalExpression)                                                                                           \
    X(IndexExpression)                                                                                                 \
    X(ParenthesizedExpression)                                                                                         \
    X(FunctionExpression)                                                                                              \
    X(AwaitExpression)                                                                                                 \
    X(CascadeExpression)                                                                                               \
    X(InstanceCreationExpression)                                                                                      \
    X(IsExpression)                                                                                                    \
    X(AsExpression)                                                                                                    \
    X(ThisExpression)                                                                                                  \
    X(SuperExpression)                                                                                                 \
    X(ThrowExpression)                                                                                                 \
    X(RethrowExpression)                                                                                               \
    X(SwitchExpression)                                                                                                \
    X(SwitchExpressionCase)                                                                                            \
    X(FunctionReference)                                                                                               \
    X(TypeLiteral)                                                                                                     \
    X(ConstructorReference)                                                                                            \
    X(ConstantPattern)                                                                                                 \
    X(GuardedPattern)                                                                                                  \
    X(WhenClause)                                                                                                      \
    X(DeclaredVariablePattern)                                                                                         \
    X(AssignedVariablePattern)                                                                                         \
    X(WildcardPattern)                                                                                                 \
    X(ListPattern)                                                                                                     \
    X(MapPattern)                                                                                                      \
    X(MapPatternEntry)                                                                                                 \
    X(RecordPattern)                                                                                                   \
    X(PatternField)                                                                                                    \
    X(PatternFieldName)                                                                                                \
    X(ObjectPattern)                                                                                                   \
    X(RelationalPattern)                                                                                               \
    X(LogicalAndPattern)                                                                                               \
    X(LogicalOrPattern)                                                                                                \
    X(CastPattern)                                                                                                     \
    X(NullCheckPattern)                                                                                                \
    X(NullAssertPattern)                                                                                               \
    X(ParenthesizedPattern)                                                                                            \
    X(RestPatternElement)
// clang-format on

enum class Kind : std::uint16_t {
// The values count up from 0 in list order, so CompilationUnit is 0 and ScriptTag is 1. kindName()
// indexes a table made from the same list, so a kind added to the list gets its enumerator and its
// name together, and the two cannot drift apart. Adding one in the middle shifts the numbers of
// those after it.
#define DART_KIND_ENUM(name) name,
    DART_NODE_KINDS(DART_KIND_ENUM)
#undef DART_KIND_ENUM
};

// The view points at a string literal, so it stays valid for the life of the program and needs no
// copy. A value outside the enum gives an empty view. Since the names show in messages, renaming a
// list entry changes what users read.
QLatin1StringView kindName(Kind kind);

// What a child is to its parent. List roles repeat, one slot per element, in source order.
// clang-format off
#define DART_ROLES(X)                                                                                                  \
    X(Metadata)                                                                                                        \
    X(Directive)                                                                                                       \
    X(Declaration)                                                                                                     \
    X(Name)                                                                                                            \
    X(Uri)                                                                                                             \
    X(Prefix)                                                                                                          \
    X(Combinator)                                                                                                      \
    X(Configuration)                                                                                                   \
    X(Identifier)                                                                                                      \
    X(Component)                                                                                                       \
    X(Value)                                                                                                           \
    X(TypeParameters)                                                                                                  \
    X(TypeArguments)                                                                                                   \
    X(Argument)                                                                                                        \
    X(Bound)                                                                                                           \
    X(Type)                                                                                                            \
    X(ReturnType)                                                                                                      \
    X(Parameters)                                                                                                      \
    X(Parameter)                                                                                                       \
    X(DefaultValue)                                                                                                    \
    X(Body)                                                                                                            \
    X(Member)                                                                                                          \
    X(Superclass)                                                                                                      \
    X(Mixin)                                                                                                           \
    X(Interface)                                                                                                       \
    X(Extended)                                                                                                        \
    X(Constant)                                                                                                        \
    X(Arguments)                                                                                                       \
    X(ConstructorName)                                                                                                 \
    X(Initializer)                                                                                                     \
    X(RedirectedConstructor)                                                                                           \
    X(FieldName)                                                                                                       \
    X(Variables)                                                                                                       \
    X(Variable)                                                                                                        \
    X(Statement)                                                                                                       \
    X(Expression)                                                                                                      \
    X(Condition)                                                                                                       \
    X(ThenStatement)                                                                                                   \
    X(ElseStatement)                                                                                                   \
    X(CaseClause)                                                                                                      \
    X(GuardedPattern)                                                                                                  \
    X(Pattern)                                                                                                         \
    X(WhenClause)                                                                                                      \
    X(Label)                                                                                                           \
    X(Case)                                                                                                            \
    X(LoopVariable)                                                                                                    \
    X(Iterable)                                                                                                        \
    X(ForLoopParts)                                                                                                    \
    X(Updater)                                                                                                         \
    X(Catch)                                                                                                           \
    X(FinallyBlock)                                                                                                    \
    X(ExceptionType)                                                                                                   \
    X(ExceptionParameter)                                                                                              \
    X(StackTraceParameter)                                                                                             \
    X(Message)                                                                                                         \
    X(Target)                                                                                                          \
    X(PropertyName)                                                                                                    \
    X(MethodName)                                                                                                      \
    X(Function)                                                                                                        \
    X(ArgumentList)                                                                                                    \
    X(Element)                                                                                                         \
    X(Key)                                                                                                             \
    X(LeftOperand)                                                                                                     \
    X(RightOperand)                                                                                                    \
    X(Operand)                                                                                                         \
    X(LeftHandSide)                                                                                                    \
    X(RightHandSide)                                                                                                   \
    X(ThenExpression)                                                                                                  \
    X(ElseExpression)                                                                                                  \
    X(ThenElement)                                                                                                     \
    X(ElseElement)                                                                                                     \
    X(Index)                                                                                                           \
    X(Section)                                                                                                         \
    X(Field)                                                                                                           \
    X(NamedFields)                                                                                                     \
    X(Representation)
// clang-format on

enum class Role : std::uint8_t {
// Several names here, such as Configuration, Label and ArgumentList, are also kinds. The scoped
// enums keep them apart: Kind::Label says what a node is, Role::Label says what it does for its
// parent. One byte holds the value, so the list has room for at most 256 roles.
#define DART_ROLE_ENUM(name) name,
    DART_ROLES(DART_ROLE_ENUM)
#undef DART_ROLE_ENUM
};

// Works like kindName(): the name is the list entry itself, looked up by the enum's number, and an
// unknown number gives an empty view.
QLatin1StringView roleName(Role role);

// Tokens: punctuation and operators carry their text; words are identifiers with a keyword tag.
// clang-format off
#define DART_TOKENS(X)                                                                                                 \
    X(None, "")                                                                                                        \
    X(Eof, "")                                                                                                         \
    X(Identifier, "")                                                                                                  \
    X(Int, "")                                                                                                         \
    X(Double, "")                                                                                                      \
    X(String, "")                                                                                                      \
    X(StringHead, "")                                                                                                  \
    X(StringMid, "")                                                                                                   \
    X(StringTail, "")                                                                                                  \
    X(InterpIdent, "")                                                                                                 \
    X(InterpOpen, "${")                                                                                                \
    X(InterpClose, "}")                                                                                                \
    X(ScriptTag, "")                                                                                                   \
    X(LParen, "(")                                                                                                     \
    X(RParen, ")")                                                                                                     \
    X(LBracket, "[")                                                                                                   \
    X(RBracket, "]")                                                                                                   \
    X(LBrace, "{")                                                                                                     \
    X(RBrace, "}")                                                                                                     \
    X(Semicolon, ";")                                                                                                  \
    X(Comma, ",")                                                                                                      \
    X(Colon, ":")                                                                                                      \
    X(Dot, ".")                                                                                                        \
    X(DotDot, "..")                                                                                                    \
    X(DotDotDot, "...")                                                                                                \
    X(DotDotDotQuestion, "...?")                                                                                       \
    X(QuestionDotDot, "?..")                                                                                           \
    X(QuestionDot, "?.")                                                                                               \
    X(QuestionQuestion, "??")                                                                                          \
    X(QuestionQuestionEq, "?\?=")                                                                                      \
    X(Question, "?")                                                                                                   \
    X(At, "@")                                                                                                         \
    X(Hash, "#")                                                                                                       \
    X(Arrow, "=>")                                                                                                     \
    X(Eq, "=")                                                                                                         \
    X(EqEq, "==")                                                                                                      \
    X(Bang, "!")                                                                                                       \
    X(BangEq, "!=")                                                                                                    \
    X(Lt, "<")                                                                                                         \
    X(LtEq, "<=")                                                                                                      \
    X(LtLt, "<<")                                                                                                      \
    X(LtLtEq, "<<=")                                                                                                   \
    X(Gt, ">")                                                                                                         \
    X(GtEq, ">=")                                                                                                      \
    X(GtGt, ">>")                                                                                                      \
    X(GtGtEq, ">>=")                                                                                                   \
    X(GtGtGt, ">>>")                                                                                                   \
    X(GtGtGtEq, ">>>=")                                                                                                \
    X(Plus, "+")                                                                                                       \
    X(PlusEq, "+=")                                                                                                    \
    X(PlusPlus, "++")                                                                                                  \
    X(Minus, "-")                                                                                                      \
    X(MinusEq, "-=")                                                                                                   \
    X(MinusMinus, "--")                                                                                                \
    X(Star, "*")                                                                                                       \
    X(StarEq, "*=")                                                                                                    \
    X(Slash, "/")                                                                                                      \
    X(SlashEq, "/=")                                                                                                   \
    X(TildeSlash, "~/")                                                                                                \
    X(TildeSlashEq, "~/=")                                                                                             \
    X(Percent, "%")                                                                                                    \
    X(PercentEq, "%=")                                                                                                 \
    X(Amp, "&")                                                                                                        \
    X(AmpEq, "&=")                                                                                                     \
    X(AmpAmp, "&&")                                                                                                    \
    X(AmpAmpEq, "&&=")                                                                                                 \
    X(Bar, "|")                                                                                                        \
    X(BarEq, "|=")                                                                                                     \
    X(BarBar, "||")                                                                                                    \
    X(BarBarEq, "||=")                                                                                                 \
    X(Caret, "^")                                                                                                      \
    X(CaretEq, "^=")                                                                                                   \
    X(Tilde, "~")                                                                                                      \
    X(Index, "[]")                                                                                                     \
    X(IndexEq, "[]=")
// clang-format on

enum class Tok : std::uint8_t {
// The list has two columns and only the name is used here; Ast.cpp expands it again for the texts.
// None comes first, so a token field that is zeroed or left at its default means no token. There
// is no entry for each word of the language: `if` is an Identifier whose Kw tag is If.
#define DART_TOK_ENUM(name, text) name,
    DART_TOKENS(DART_TOK_ENUM)
#undef DART_TOK_ENUM
};

QLatin1StringView tokenText(Tok tok);

// Reserved words, built-in and contextual identifiers.
// clang-format off
#define DART_KEYWORDS(X)                                                                                               \
    X(None, "")                                                                                                        \
    X(Abstract, "abstract")                                                                                            \
    X(As, "as")                                                                                                        \
    X(Assert, "assert")                                                                                                \
    X(Async, "async")                                                                                                  \
    X(Augment, "augment")                                                                                              \
    X(Await, "await")                                                                                                  \
    X(Base, "base")                                                                                                    \
    X(Break, "break")                                                                                                  \
    X(Case, "case")                                                                                                    \
    X(Catch, "catch")                                                                                                  \
    X(Class, "class")                                                                                                  \
    X(Const, "const")                                                                                                  \
    X(Continue, "continue")                                                                                            \
    X(Covariant, "covariant")                                                                                          \
    X(Default, "default")                                                                                              \
    X(Deferred, "deferred")                                                                                            \
    X(Do, "do")                                                                                                        \
    X(Dynamic, "dynamic")                                                                                              \
    X(Else, "else")                                                                                                    \
    X(Enum, "enum")                                                                                                    \
    X(Export, "export")                                                                                                \
    X(Extends, "extends")                                                                                              \
    X(Extension, "extension")                                                                                          \
    X(External, "external")                                                                                            \
    X(Factory, "factory")                                                                                              \
    X(False, "false")                                                                                                  \
    X(Final, "final")                                                                                                  \
    X(Finally, "finally")                                                                                              \
    X(For, "for")                                                                                                      \
    X(Function, "Function")                                                                                            \
    X(Get, "get")                                                                                                      \
    X(Hide, "hide")                                                                                                    \
    X(If, "if")                                                                                                        \
    X(Implements, "implements")                                                                                        \
    X(Import, "import")                                                                                                \
    X(In, "in")                                                                                                        \
    X(Interface, "interface")                                                                                          \
    X(Is, "is")                                                                                                        \
    X(Late, "late")                                                                                                    \
    X(Library, "library")                                                                                              \
    X(Mixin, "mixin")                                                                                                  \
    X(Native, "native")                                                                                                \
    X(New, "new")                                                                                                      \
    X(Null, "null")                                                                                                    \
    X(Of, "of")                                                                                                        \
    X(On, "on")                                                                                                        \
    X(Operator, "operator")                                                                                            \
    X(Part, "part")                                                                                                    \
    X(Required, "required")                                                                                            \
    X(Rethrow, "rethrow")                                                                                              \
    X(Return, "return")                                                                                                \
    X(Sealed, "sealed")                                                                                                \
    X(Set, "set")                                                                                                      \
    X(Show, "show")                                                                                                    \
    X(Static, "static")                                                                                                \
    X(Super, "super")                                                                                                  \
    X(Switch, "switch")                                                                                                \
    X(Sync, "sync")                                                                                                    \
    X(This, "this")                                                                                                    \
    X(Throw, "throw")                                                                                                  \
    X(True, "true")                                                                                                    \
    X(Try, "try")                                                                                                      \
    X(Type, "type")                                                                                                    \
    X(Typedef, "typedef")                                                                                              \
    X(Var, "var")                                                                                                      \
    X(Void, "void")                                                                                                    \
    X(When, "when")                                                                                                    \
    X(While, "while")                                                                                                  \
    X(With, "with")                                                                                                    \
    X(Yield, "yield")
// clang-format on

enum class Kw : std::uint8_t {
// As with the tokens, the text column is dropped here. None stands for a word that is no keyword
// and is also the default of Node::keyword. The texts are case-sensitive: `Function` is tagged
// Function, while `function` is an ordinary name in Dart.
#define DART_KW_ENUM(name, text) name,
    DART_KEYWORDS(DART_KW_ENUM)
#undef DART_KW_ENUM
};

// Modifiers and markers of a node (bits of Node::flags); which apply depends on the kind.
inline constexpr std::uint32_t Const = 1u << 0;
// The masks are plain constants of the namespace, while the keyword of the same name lives in a
// scoped enum: dart::Final is a bit, Kw::Final a word. A node's keyword field holds a single word,
// but its flags can hold several modifiers at once, so `late final` fits as Late | Final, 8 + 2 =
// 10.
inline constexpr std::uint32_t Final = 1u << 1;
inline constexpr std::uint32_t Var = 1u << 2;
// In Dart a late variable with an initializer runs it at the first read and not at the
// declaration, so this bit changes when the initializer's side effects happen, not just how the
// variable is checked.
inline constexpr std::uint32_t Late = 1u << 3;
inline constexpr std::uint32_t Static = 1u << 4;
inline constexpr std::uint32_t External = 1u << 5;
inline constexpr std::uint32_t Abstract = 1u << 6;
inline constexpr std::uint32_t Covariant = 1u << 7;
// Dart allows this word on named parameters only, so it goes together with NamedParameter: both
// bits make 0x100 | 0x20000 = 0x20100. A positional parameter that must be given has no such word
// in the source.
inline constexpr std::uint32_t Required = 1u << 8;
// Async by itself does not tell `async` from `async*`; Generator makes that difference. A test for
// both at once needs two calls of has(), because has(Async | Generator) is already true when one
// of the bits is set.
inline constexpr std::uint32_t Async = 1u << 9;
inline constexpr std::uint32_t SyncStar = 1u << 10;
inline constexpr std::uint32_t Generator = 1u << 11; // async* or sync*
// One bit serves several forms, so it says only that a null is let through. The node's kind, and
// its operator where it has one, tell whether a member access, an index, a cascade or a spread is
// meant.
inline constexpr std::uint32_t NullAware = 1u << 12; // ?. ?[ ?.. ...?
inline constexpr std::uint32_t Factory = 1u << 13;
// A Dart class may have a getter and a setter of the same name. A search for a member by name
// alone can therefore meet two declarations, and this bit and Setter are what tells them apart.
inline constexpr std::uint32_t Getter = 1u << 14;
inline constexpr std::uint32_t Setter = 1u << 15;
inline constexpr std::uint32_t OperatorMember = 1u << 16;
// Dart's parameters are positional or named, and a list may have optional positional ones or named
// ones, not both. This bit and OptionalPositional thus exclude each other in a valid parameter.
inline constexpr std::uint32_t NamedParameter = 1u << 17;
inline constexpr std::uint32_t OptionalPositional = 1u << 18;
inline constexpr std::uint32_t Base = 1u << 19;
inline constexpr std::uint32_t Interface = 1u << 20;
inline constexpr std::uint32_t Sealed = 1u << 21;
// Dart has `mixin class`, where the word modifies a class, and plain `mixin`, which is a
// declaration of its own with the kind MixinDeclaration. The longer name keeps this bit distinct
// from the kind and from Role::Mixin.
inline constexpr std::uint32_t MixinModifier = 1u << 22;
inline constexpr std::uint32_t Deferred = 1u << 23;
// In a raw string a backslash is an ordinary character: the value of r'\n' has two characters, a
// backslash and an n, where that of '\n' is a single line feed.
inline constexpr std::uint32_t Raw = 1u << 24;
inline constexpr std::uint32_t Multiline = 1u << 25;
inline constexpr std::uint32_t Nullable = 1u << 26; // a type followed by ?
inline constexpr std::uint32_t New = 1u << 27;
// `x is T` and `x is! T` share the kind IsExpression, so code that looks at the kind and leaves
// out this bit gets the opposite answer for the second form.
inline constexpr std::uint32_t Negated = 1u << 28; // is! and !=-style markers
// In a..b()..c() the call of c goes to a and not to the result of b(), so a section cannot be
// evaluated without the cascade around it. This is the highest bit in use; bits 30 and 31 are free
// for new flags.
inline constexpr std::uint32_t Cascade = 1u << 29; // a section of a cascade (its target is the cascade's target)

// Declared ahead because the types refer to each other: a node points to its slots and a slot
// points to a node, while the root also points to its Unit.
struct Slot;
class Unit;

// One plain struct serves every kind; there are no subclasses and no virtual methods, and the kind
// tells which fields mean something. Nodes are built inside the Unit's raw chunks, which are freed
// as bytes without any node's destructor being run. A member that owns something, such as a
// QString, would therefore leak; such data belongs in the Unit, with a bare pointer here.
struct Node {
    // Has no default of its own: Unit::newNode() clears the node and then sets this. The order
    // matters, because the cleared value 0 is CompilationUnit, and Unit::of() would take such a
    // node for a root and read its value as a Unit pointer.
    Kind kind;
    // Stays None for a node without an operator, in which case opText() is empty. It tells apart
    // expressions of one kind: `a + b` and `a * b` are both BinaryExpression and differ in Plus
    // and Star.
    Tok op = Tok::None;    // the operator of an expression (Plus, Eq, QuestionDot, ...)
    // Holds one word at most. Where a declaration has several modifiers, the others can be found
    // only in the flags, so a test for a modifier reads the flags and not this field.
    Kw keyword = Kw::None; // the leading keyword (var/final/const, new/const, get/set, return, ...)
    // A sum of the masks above, tested with has(). The same bit may concern a variable, a
    // parameter or a function body, so look at the kind before reading a meaning into it.
    std::uint32_t flags = 0;
    // First code unit of the node, counted from the start of the whole source and not from its
    // parent. With begin 4 and end 7 the node covers units 4, 5 and 6.
    std::uint32_t begin = 0;
    // One past the last code unit. It must not be less than begin: both are unsigned, so source()
    // would compute a huge length instead of a negative one. A fresh node has both at 0 and thus
    // an empty text. The same pair can be passed to Unit::tooDeepIn() to learn whether something
    // inside this node was left out.
    std::uint32_t end = 0;
    // Null at the root. Unit::of() climbs these links to the top, so a node that is not linked up
    // to the CompilationUnit has no Unit that can be found from it. The link owns nothing, and
    // neither do the links down to the children.
    const Node* parent = nullptr;
    // First of childCount slots that lie side by side in the Unit's memory, or null for a node
    // without children. All children share this one array whatever their role, so finding a role
    // means walking it, while going through the children in source order needs no sorting.
    const Slot* childSlots = nullptr;
    // The walks over the slots stop by this number alone, as there is no end marker in the array.
    // Unit::newSlots() leaves its memory unset, so the count may cover only slots that have been
    // filled.
    std::uint32_t childCount = 0;
    // Scratch for the evaluator, which derives these once per node on the thread that runs scripts: a name's
    // interned number, and the node's compiled form (kept in the unit's attachment).
    mutable std::uint32_t symbol = 0;
    // Typed as void so that the tree does not depend on the evaluator's types; who reads it must
    // cast back to the type that was stored. Null means that nothing has been derived yet. It is
    // mutable because readers see the tree as const, and there is no lock, so a write from a
    // second thread would be a data race.
    mutable const void* evalCode = nullptr;
    // The kind is the only tag: read just the member that belongs to it, since the others would
    // show the same eight bytes as something else. The initializer clears them through intValue,
    // so a pointer that has not been set is null, which stringValue() relies on when it tests
    // `text` before following it.
    union {
        std::int64_t intValue; // IntegerLiteral
        double doubleValue;    // DoubleLiteral
        bool boolValue;        // BooleanLiteral
        // Points to a string that the Unit keeps, see keepString(). It differs from the source
        // text: the literal 'a\n' is five characters in the source with its quotes, but two here,
        // an a and a line feed.
        const QString* text;   // SimpleStringLiteral, InterpolationString: the decoded value
        // Lets Unit::of() get from the topmost node to its Unit. It is a bare pointer back to the
        // owner: a shared one would form a cycle, and neither the Unit nor its nodes would ever be
        // freed.
        const Unit* unit;      // CompilationUnit: the tree that it roots
    } value{0};
    // Start of the whole source and not of this node, so it is the same for all nodes of a tree.
    // Unit::newNode() sets it, which lets a node give its text without climbing to the Unit. It
    // stays valid only while the Unit lives and leaves its source unchanged.
    const QChar* src = nullptr;

    // The namespace has to be named: inside the struct, plain kindName finds this method, which
    // takes no argument, and the call would not compile.
    QLatin1StringView kindName() const { return dart::kindName(kind); }
    // A view into the Unit's source, made without copying. It ends with the Unit, so text that
    // must last longer has to be copied with toString().
    QStringView source() const { return QStringView(src + begin, end - begin); }
    // True when at least one of the given bits is set, not only when all are: with flags 2,
    // has(Final | Late) is 2 & 10 = 2 and so true. To ask for all of them, call it once for each
    // bit.
    bool has(std::uint32_t f) const { return (flags & f) != 0; }

    // First child with the role, or null when the construct lacks it.
    const Node* child(Role role) const;

    // Only named here, because its iterators look inside Slot, which is not complete yet. A
    // function may be declared with an incomplete return type, so the two methods below can come
    // before the definition.
    class Children;
    // Every child with the role, in source order.
    Children children(Role role) const;
    // Every child, in source order.
    Children all() const;

    // SimpleIdentifier: its name. Other nodes: the source text.
    QStringView name() const { return source(); }
    // SimpleStringLiteral, InterpolationString: the value with escapes resolved.
    const QString& stringValue() const;
    // Spells the operator as the language does, so PlusEq gives "+=" and Index gives "[]". The
    // text comes from the token list and not from the source, so it is the same for each use of
    // the operator.
    QLatin1StringView opText() const { return tokenText(op); }
};

// The role sits on the link and not in the node, so a node needs no knowledge of its place: a
// SimpleIdentifier can be the name of one construct and the target of another. Slots are written
// into raw memory from Unit::newSlots() and are not destroyed one by one, so the type has to stay
// free of constructors and owning members.
struct Slot {
    Role role;
    // Owns nothing; the child lies in the same Unit. child() returns this pointer as it stands and
    // uses null for a missing role, so a null stored here could not be told from an absent child.
    const Node* node;
};

// A view of a slot array that picks out one role, or lets all slots pass. It copies and allocates
// nothing: it holds two pointers into the Unit's memory and filters during the walk. It can be
// copied freely and even outlive the node pointer it came from, but not the Unit. Used in a
// range-based for loop it visits each matching child once, in slot order.
class Node::Children {
public:
    // `e` is one past the last slot. For a node without children both pointers may be null, which
    // makes an empty range. When `filter` is false the role is not looked at, so all() may pass an
    // arbitrary one.
    Children(const Slot* b, const Slot* e, bool filter, Role role)
        : b_(b)
        , e_(e)
        , filter_(filter)
        , role_(role) {}
    // Has just what a range-based for loop needs: compare, step forward and read. It lacks the
    // member types and the postfix step that standard algorithms ask for, which is why size()
    // counts with a loop of its own.
    class iterator {
    public:
        iterator(const Slot* p, const Slot* e, bool filter, Role role)
            : p_(p)
            , e_(e)
            , filter_(filter)
            , role_(role) {
            // The first slot may have another role, so a new iterator has to move to a matching
            // one before it is read. For a role that does not occur this runs through to the end,
            // begin() equals end(), and a loop does not start.
            skip();
        }
        // Must not be used on an end iterator, which points one past the array and not at a slot.
        const Node* operator*() const { return p_->node; }
        // Steps at least one slot and then on to the next match. It must not be called at the end:
        // the position would pass e_, and since skip() tests only for being equal to e_, it would
        // go on reading beyond the array.
        iterator& operator++() {
            ++p_;
            skip();
            return *this;
        }
        // Compares the position alone, not the role or the filter. A comparison makes sense only
        // between iterators of the same view, as each loop does with begin() and end().
        bool operator!=(const iterator& o) const { return p_ != o.p_; }
        bool operator==(const iterator& o) const { return p_ == o.p_; }

    private:
        // Keeps the rule that an iterator stands on a match or at the end. With the roles Name,
        // Argument, Type, Argument and a filter on Argument, the walk stops at slots 1 and 3 and
        // then at 4, the end. The test against e_ has to come before the role is read, because at
        // the end there is no slot to read. Without a filter the loop leaves at once.
        void skip() {
            while (filter_ && p_ != e_ && p_->role != role_)
                ++p_;
        }
        const Slot* p_;
        // Each iterator carries the end along, because skip() runs inside a step, where the loop's
        // own end iterator is out of reach.
        const Slot* e_;
        bool filter_;
        Role role_;
    };
    // Walks past the leading slots of other roles each time it is called, so it is not free on a
    // node with many children.
    iterator begin() const { return {b_, e_, filter_, role_}; }
    // Starts at e_, where skip() stops at once, so it costs nothing and never reads a slot.
    iterator end() const { return {e_, e_, filter_, role_}; }
    // Counts by walking the slots, with or without a filter, because the number of matches is not
    // stored. A loop that needs it in its condition does better to keep the result in a variable.
    std::size_t size() const;
    // Stops at the first match, so it is cheaper than comparing size() with 0, which walks the
    // whole array.
    bool empty() const { return !(begin() != end()); }
    // The index counts matches and not slots: with the roles Name, Argument, Argument and a filter
    // on Argument, [1] is the third slot. Past the last match it gives null, unlike the containers
    // of the standard library, so optional elements can be asked for directly. Each call starts
    // again from the front, which makes an indexed loop quadratic; prefer the iterator for going
    // through all.
    const Node* operator[](std::size_t i) const;

private:
    const Slot* b_;
    const Slot* e_;
    // A flag of its own is needed because each value of Role is a real role, and none is left over
    // to mean any role.
    bool filter_;
    Role role_;
};

// Keeps the bare offset instead of a line, since most uses of the tree work in offsets;
// Unit::lineColumn() turns it into a line and column when an error is to be shown.
struct ParseError {
    std::uint32_t offset = 0;
    QString message;
};

// A place where nesting went deeper than the parser follows, and how deep it was there.
struct TooDeep {
    // The sort key of the marks, in the same units as Node::begin, so a mark can be compared
    // directly with the range of a node.
    std::uint32_t offset = 0;
    // Information for the report only. It has no part in the ordering, so a search may fill in any
    // number here.
    int depth = 0;
    // Looks at the offset alone, so that Unit::tooDeepIn() can search with a made-up entry {begin,
    // 0} and land on the first mark at or after `begin`, whatever its depth. If the depth took
    // part, the order would no longer be the plain order of the source.
    bool operator<(const TooDeep& o) const { return offset < o.offset; }
};

struct LineColumn {
    int line = 1;   // 1-based
    // Counting code units means that a character outside the basic plane, such as most emoji,
    // takes two columns, and a tab takes one. An editor that counts characters can thus show a
    // smaller column for the same place.
    int column = 1; // 1-based, in UTF-16 code units
};

// How deep the parser follows nesting: parentheses, calls in calls, conditionals, functions in functions, blocks,
// types and patterns. Chains (a + b + c, arguments, elements, the parts of a string) add nothing per link. Each
// level costs the parser and the evaluator some native stack; this bound keeps both well inside a thread's stack
// also in debug and sanitizer builds.
inline constexpr int kMaxNesting = 1500;

// Lets one caller choose another bound without changing it for the rest; parse() uses the defaults
// when it is given none.
struct ParseOptions {
    // Counts levels of the source, while stackFloor() is a limit on stack addresses. The two are
    // separate: on a thread with a small stack the address can be reached long before this many
    // levels.
    int maxDepth = kMaxNesting;
};

// The lowest stack address that deep recursion over a source may reach on this thread: the parser, and whoever walks
// its trees, stop with their depth report well before the thread's stack ends, however small it is.
std::uintptr_t stackFloor();

// The tree of one source, shared by everyone that keeps nodes of it.
class Unit {
public:
    // Takes the text by value, so a caller can move it in without a copy, and notes where each
    // line begins in one pass. There is no tree yet: root() is null until a parse has set it.
    explicit Unit(QString source);
    // A copy would be wrong inside: nodes point into this Unit's source and chunks, and the root
    // points back to this very object. Declaring the copy operations also means that no move is
    // generated, so a Unit stays at one address for life and those pointers hold.
    Unit(const Unit&) = delete;
    Unit& operator=(const Unit&) = delete;
    // Ends all nodes, slots and kept strings together, and with them each view that source() or
    // name() of a node has given out. Single nodes are never freed earlier.
    ~Unit();

    // The nodes hold pointers into this string's characters. Copying the returned QString shares
    // the data and is cheap, and such a copy may outlive the Unit, although the nodes may not.
    const QString& source() const { return source_; }
    // The CompilationUnit at the top, from which every other linked node can be reached. It
    // belongs to the Unit, so holding this pointer does not keep the tree alive.
    const Node* root() const { return root_; }
    // In the order in which they were found, with at most the first 1000 kept. If a source has
    // 1200 errors, this list has 1000 entries and errorCount() says 1200, so the difference tells
    // how many are missing from it.
    const std::vector<ParseError>& errors() const { return errors_; }
    // Errors past the stored ones are only counted.
    std::size_t errorCount() const { return errorCount_; }
    // Where nesting passed the bound, in source order: what lies deeper is left out of the tree.
    const std::vector<TooDeep>& tooDeep() const { return tooDeep_; }
    // The first such place in [begin, end), if any.
    std::optional<TooDeep> tooDeepIn(std::uint32_t begin, std::uint32_t end) const;
    LineColumn lineColumn(std::uint32_t offset) const;

    // What a reader derives from the tree once and keeps exactly as long as the tree.
    struct Attachment {
        // The Unit deletes the attachment through a pointer to this base. Without a virtual
        // destructor, what the derived type holds would not be released properly.
        virtual ~Attachment() = default;
    };
    // Null until something has been attached. The Unit does not know the real type, so the reader
    // has to cast to what it attached, and there is room for one attachment only: two readers with
    // different types cannot share a Unit. The pointer is not const although the method is, so a
    // reader can go on adding to what it keeps.
    Attachment* attachment() const { return attachment_.get(); }
    // Const because readers hold the Unit as const; the member is mutable for this. An earlier
    // attachment is destroyed at once, while pointers into it, such as Node::evalCode, stay as
    // they were in the nodes. Replacing one therefore needs care for each node that already refers
    // to it. There is no lock here either.
    void attach(std::unique_ptr<Attachment> attachment) const { attachment_ = std::move(attachment); }
    // The unit of any node of a parsed tree.
    static const Unit* of(const Node* node);

private:
    // Only the friends can reach the methods that build the tree. Once parse() has returned it as
    // a shared pointer to const, the tree no longer changes, apart from the mutable scratch fields
    // and the attachment, so nodes can be read without asking who else holds them.
    friend class Parser;
    friend class Lexer;
    friend std::shared_ptr<const Unit> parse(QString source, ParseOptions options);
    // The node comes back with its kind and source pointer set and the rest at the defaults: no
    // parent, no children and an empty range. The caller fills these in. It lives as long as the
    // Unit, even if the caller drops it and never links it into the tree.
    Node* newNode(Kind kind);
    // Returns raw memory for `count` slots in a row. Nothing in it is set, so each slot must be
    // written before a node's childCount makes it visible to readers.
    Slot* newSlots(std::size_t count);
    // Hands out the next free piece of the newest chunk and starts another chunk when it does not
    // fit. `align` must be a power of two, because the rounding works with a bit mask. The bytes
    // are not cleared, and a piece cannot be given back by itself. Earlier pieces never move,
    // which is what lets nodes hold plain pointers to each other.
    void* allocate(std::size_t bytes, std::size_t align);
    // Takes over a decoded string and returns an address that stays good for the life of the Unit,
    // fit for Node::value. Equal strings are not merged; each call stores one more.
    const QString* keepString(QString s);
    // Always counts the error but stores it only below the limit, so a badly broken source cannot
    // fill the memory with messages while the total stays exact.
    void addError(std::uint32_t offset, QString message);
    // Appends without sorting, so the calls have to come with rising offsets. tooDeepIn() uses a
    // binary search and could miss a mark that is out of order.
    void markTooDeep(std::uint32_t offset, int depth);

    // Must not be changed once the first node exists: the nodes keep the address of its
    // characters, and a change could move them.
    QString source_;
    // Points into chunks_ like every other node, so it is not released separately.
    const Node* root_ = nullptr;
    std::vector<ParseError> errors_;
    // Never less than errors_.size(). The two are equal until the list is full, and from then on
    // only this one grows.
    std::size_t errorCount_ = 0;
    // Sorted by offset, as tooDeepIn() requires.
    std::vector<TooDeep> tooDeep_;
    // When the vector grows it moves only the owning pointers, while the blocks themselves stay
    // where they are, so the nodes inside keep their addresses. New pieces come from the last
    // block alone; space left over at the end of an earlier one is not used again.
    std::vector<std::unique_ptr<std::byte[]>> chunks_;
    // Bytes taken in the last chunk, counted from its start and including the gaps left for
    // alignment. It starts over with each new chunk.
    std::size_t chunkUsed_ = 0;
    // Size of the last chunk, 0 before the first. It grows through 16, 32 and 64 KiB up to 1 MiB.
    // A single request larger than that gets a chunk of its own size plus its alignment, and the
    // next chunk is back at the limit of 1 MiB.
    std::size_t chunkSize_ = 0;
    // A deque does not move its elements when one is added at the end. In a vector the QString
    // objects would move as it grows, and the addresses in Node::value would be left dangling.
    std::deque<QString> strings_;
    // Offsets at which lines begin, rising strictly and starting with 0, so the table is never
    // empty and can be searched by halves. Only a line feed begins a new line: "a\nb\n" gives {0,
    // 2, 4}, where the last entry is the empty line after the final break.
    std::vector<std::uint32_t> lineStarts_;
    // Last, so that it goes before the nodes and strings it may refer to.
    mutable std::unique_ptr<Attachment> attachment_;
};

// Parses a whole compilation unit. Never throws; errors are collected in the unit.
std::shared_ptr<const Unit> parse(QString source, ParseOptions options = {});

} // namespace dart
