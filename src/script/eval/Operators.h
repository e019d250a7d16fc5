#pragma once
// The binary and unary operators of script values, as the script language defines them on numbers, texts, lists
// and booleans. A value kind without the operator raises ScriptFailure.
#include "base/IntMath.h"
#include "base/Value.h"
#include "script/parser/Ast.h"

namespace script_eval {

// Supported: + - * / ~/ % < > <= >= << >> | &. Others are not operators here.
bool isArithmeticOperator(dart::Tok op);
base::Value binaryOperator(dart::Tok op, const base::Value& left, const base::Value& right);
base::Value negate(const base::Value& v);

// The common operators on two whole numbers, inline for the evaluator's hot paths; false leaves the rest (and
// division by zero) to binaryOperator.
inline bool intOperator(dart::Tok op, std::int64_t x, std::int64_t y, base::Value& out) {
    using dart::Tok;
    switch (op) {
    case Tok::Plus:
        out = base::Value(base::wrapAdd(x, y));
        return true;
    case Tok::Minus:
        out = base::Value(base::wrapSub(x, y));
        return true;
    case Tok::Star:
        out = base::Value(base::wrapMul(x, y));
        return true;
    case Tok::Percent:
        if (y == 0) return false;
        out = base::Value(base::euclidMod(x, y));
        return true;
    case Tok::Lt:
        out = base::Value(x < y);
        return true;
    case Tok::Gt:
        out = base::Value(x > y);
        return true;
    case Tok::LtEq:
        out = base::Value(x <= y);
        return true;
    case Tok::GtEq:
        out = base::Value(x >= y);
        return true;
    case Tok::EqEq:
        out = base::Value(x == y);
        return true;
    case Tok::BangEq:
        out = base::Value(x != y);
        return true;
    default:
        return false;
    }
}

} // namespace script_eval
