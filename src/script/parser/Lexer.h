#pragma once

#include "script/parser/Ast.h"

#include <cstdint>
#include <vector>

namespace dart {

enum StringFlag : std::uint8_t {
    StrRaw = 1,
    StrTriple = 2,
    StrUnterminated = 4,
    StrDouble = 8,
};

struct Token {
    Tok kind = Tok::Eof;
    Kw kw = Kw::None;
    std::uint8_t str = 0; // StringFlag bits of string parts
    std::uint32_t begin = 0;
    std::uint32_t end = 0;
    std::uint32_t match = 0; // for brackets: the index of the other bracket, or 0 when unmatched
};

// Splits a source into tokens, ending with one Eof token. Errors go to the unit.
class Lexer {
public:
    Lexer(Unit& unit, int maxDepth);
    std::vector<Token> run();

private:
    struct Interp {
        std::uint8_t str;
        int braces;
    };
    void code();
    void skipSpaceAndComments();
    void op(Tok kind, std::uint32_t start, std::uint32_t len);
    // An identifier or keyword where one starts; false, reading nothing, if none does.
    bool word(std::uint32_t start);
    // Each reads one token of its kind, which starts at the code's next character.
    void stringAt(std::uint32_t start);
    void bracket(std::uint32_t start);
    void dotOrQuestion(std::uint32_t start);
    void operatorAt(std::uint32_t start);
    void unexpected(std::uint32_t start);
    void stringBody(std::uint8_t str, bool first);
    bool closesString(char16_t quote, bool triple);
    bool skipsTooDeepInterpolation();
    void openInterpolation(std::uint8_t str);
    void interpolatedIdentifier();
    void identifier(std::uint32_t start);
    void number(std::uint32_t start);
    bool comment();
    void emit(Tok kind, std::uint32_t begin, std::uint32_t end, std::uint8_t str = 0);
    void error(std::uint32_t at, const char* message);
    char16_t at(std::uint32_t i) const { return i < size_ ? source_[i] : char16_t(0); }
    void matchBrackets();

    Unit& unit_;
    const char16_t* source_;
    std::uint32_t size_;
    std::uint32_t pos_ = 0;
    int maxDepth_;
    std::vector<Interp> interps_;
    std::vector<Token> tokens_;
};

Kw keywordOf(const char16_t* s, std::uint32_t n);

} // namespace dart
