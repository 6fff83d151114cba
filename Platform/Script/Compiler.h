#pragma once
// Turns the syntax tree of any front end into the executable program.
#include "Ast.h"
#include "Runtime.h"

namespace platform::script {

// Fills out (whose library, host tables and dialect are set); raises CompileFailure.
void compileProgram(const ast::Node &root, Program &out, const Limits &limits);
// An expression against a compiled program's globals and routines; temps receives its temporaries.
ExprP compileExpression(const ast::Node &expr, const Program &program, RoutineCode &temps, const Limits &limits);

} // namespace platform::script
