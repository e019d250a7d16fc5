#pragma once
// The binary and unary operators of script values, as the script language defines them on numbers, texts, lists
// and booleans. A value kind without the operator raises ScriptFailure.
#include "base/Value.h"
#include "script/parser/Ast.h"

namespace script_eval {

// Supported: + - * / ~/ % < > <= >= << >> | &. Others are not operators here.
bool isArithmeticOperator(dart::Tok op);
base::Value binaryOperator(dart::Tok op, const base::Value& left, const base::Value& right);
base::Value negate(const base::Value& v);

} // namespace script_eval
