#pragma once
// The syntax tree every front end produces; the compiler turns it into the one executable form.
#include "Value.h"

#include <QString>

#include <memory>
#include <vector>

namespace platform::script::ast {

enum class K : uint8_t {
    // expressions
    Literal,   // value
    Name,      // text
    Member,    // kids[0].text
    Index,     // kids[0][kids[1..]]
    Call,      // kids[0](kids[1..]); flags & fParens when written with parentheses
    Unary,     // op kids[0]
    Binary,    // kids[0] op kids[1]
    SetLit,    // [kids]; a kid may be a Range
    Range,     // kids[0] .. kids[1]
    New,       // new text(kids)
    RoutineRef, // @text, &text
    Cond,      // kids[0] ? kids[1] : kids[2]
    AssignExpr, // kids[0] op= kids[1] (op Op::None for plain =)
    IncDec,    // kids[0]++ / ++kids[0]; value +1 or -1; flags & fPrefix
    Is,        // kids[0] is text
    // statements
    Block,
    ExprStmt,  // kids[0]
    Assign,    // kids[0] := kids[1]
    If,        // kids: cond, then, [else]
    Case,      // kids: expr, CaseBranch..., [Else block]   (Pascal case, Basic Select Case)
    CaseBranch, // kids: Labels, body
    Labels,    // kids: expressions, Range, or CmpLabel
    CmpLabel,  // Case Is > 5: op, kids[0]
    Else,      // kids[0] body
    Switch,    // kids: expr, SwitchCase...
    SwitchCase, // kids: label (or Empty for default), statements...
    For,       // kids: counter, from, to, [step]; flags & fDownto; last kid: body
    ForC,      // kids: init, cond, step, body (Empty where missing)
    ForIn,     // kids: target, collection, body (For Each and JScript for-in)
    While,     // kids: cond, body
    Repeat,    // kids: body, cond (repeat until cond)
    DoLoop,    // kids: cond or Empty, body; flags: fPreTest, fUntil (Basic Do/Loop, C do-while)
    Try,       // kids: body, Except, Finally (each may be Empty)
    Except,    // text: name of the caught exception (may be empty); kids: handler block, On...
    On,        // on E: Class do body: text E, kids: ClassName(Name), body
    Finally,   // kids[0]
    Raise,     // [kids[0]]
    Exit,      // [kids[0]]; value: the Basic kind ("sub", "function", "for", "do")
    Break,     // value: the Basic kind ("for", "do", "while") or empty
    Continue,
    With,      // kids: exprs..., body (last)
    OnError,   // flags & fResumeNext
    VarDecl,   // kids: Var...
    Var,       // text name; kids: type (Type or Empty), init (or Empty)
    ConstDecl, // kids: Const...
    Const,     // text name; kids: type (or Empty), value
    Delete,    // kids[0]
    Empty,
    // declarations and types
    Program,   // kids: Uses, VarDecl, ConstDecl, Routine, Main
    Uses,      // kids: Name...
    Routine,   // text name; flags & fFunction; kids: Params, result Type (or Empty), Locals (Block of decls), body
    Params,    // kids: Param...
    Param,     // text name; flags & fVar / fConst; kids: type (or Empty), default (or Empty)
    Type,      // text name; for arrays: text "array", kids: Range... then element Type
    Main,      // kids[0] block
};

enum class Op : uint8_t {
    None,
    Add, AddConcat /* + that joins when either side is a string (JScript, C++Script) */, Sub, Mul,
    DivReal, DivC /* / integer for two integers (C++Script) */, IntDiv, Mod, ModC /* % of reals too */, Power,
    Concat,
    Shl, Shr /* logical */, Sar /* arithmetic */,
    And, Or, Xor,          // logical for Booleans, bitwise for integers
    LAnd, LOr,             // short-circuit: && || (their result is the operand that decides)
    AndThen, OrElse,       // short-circuit Pascal and/or on Booleans, bitwise on integers
    BitAnd, BitOr, BitXor, // & | ^ of JScript and C++Script
    Eq, Ne, Lt, Le, Gt, Ge, StrictEq, StrictNe, In,
    Neg, Plus, Not /* logical or bitwise by type */, LNot /* ! */, BitNot /* ~ */,
};

enum Flags : int {
    fParens = 1,
    fDownto = 2,
    fPrefix = 4,
    fPreTest = 8,
    fUntil = 16,
    fResumeNext = 32,
    fFunction = 64,
    fVar = 128,
    fConst = 256,
    fSet = 512,     // Basic Set x = ...
    fImplicit = 1024, // an assignment that may declare its target (Basic, JScript)
    fBareCall = 2048, // a Basic call written without parentheses
};

struct Node;
using NodeP = std::unique_ptr<Node>;

struct Node {
    K kind;
    int line = 0;
    int col = 0;
    int flags = 0;
    int depth = 1; // height of the subtree (bounded against hostile nesting)
    Op op = Op::None;
    QString text;
    Value value;
    std::vector<NodeP> kids;

    Node(K k, int l, int c) : kind(k), line(l), col(c) {}
    Node *add(NodeP n) {
        if (n->depth + 1 > depth)
            depth = n->depth + 1;
        kids.push_back(std::move(n));
        return kids.back().get();
    }
};

inline NodeP make(K k, int line, int col) { return std::make_unique<Node>(k, line, col); }

} // namespace platform::script::ast
