// BasicScript front end (grammar in Languages.md), also the VBScript subset of template scripts.
#include "Parsers.h"

#include <QSet>

#include <functional>

namespace platform::script {

using ast::K;
using ast::NodeP;
using ast::Op;

namespace {

// Words that ident() and isIdent() refuse as names. The lookup uses the token's lowered text, so
// entries must be in lower case. Adding a word stops scripts from using it as a variable,
// parameter or routine name, though it may still follow a dot. Words such as Error, Resume and
// GoTo are left out, so they stay usable as names, and the On Error branch compares them by token
// text instead.
const QSet<QString> &reserved() {
    static const QSet<QString> r{"and",    "as",     "byref",  "byval", "call",    "case",  "catch",   "const",
                                 "dim",    "do",     "each",   "else",  "elseif",  "empty", "end",     "exit",
                                 "false",  "finally", "for",   "function", "if",   "in",    "is",      "loop",
                                 "mod",    "new",    "next",   "not",   "nothing", "null",  "on",      "or",
                                 "rem",    "return", "select", "set",   "step",    "sub",   "then",    "to",
                                 "true",   "try",    "until",  "wend",  "while",   "xor",   "optional", "private",
                                 "public"};
    return r;
}

// Recursive descent over a token list, one method per grammar rule, each building an ast node and
// leaving the current token just past what it read. Statements are chosen by their first word;
// expressions go down a ladder from xorExpr (loosest) to primary (tightest). The order in which
// children are added to a node is the contract with whatever walks the tree, so optional parts are
// mostly filled with empty() to keep later children at fixed positions.
class BasicParser : public ParserBase {
  public:
    using ParserBase::ParserBase;

    // Routines become children of Program in source order, while statements found between them are
    // gathered into a single Main body. For "x = 1", "Sub A ... End Sub", "y = 2" the result is
    // Program(Routine A, Main(Block(x = 1, y = 2))), with Main last.
    NodeP program() {
        auto prog = node(K::Program);
        auto main = node(K::Main);
        auto body = node(K::Block);
        for (;;) {
            skipSeparators();
            if (atEnd())
                break;
            // The access word is dropped and leaves no trace in the tree. Before a plain name it
            // is kept for statement(), which reads it as a declaration.
            if ((isKw("public") || isKw("private")) && (isKwAt(1, "sub") || isKwAt(1, "function")))
                next();
            if (isKw("sub") || isKw("function")) {
                prog->add(routine());
                continue;
            }
            body->add(statement());
            endOfStatement();
        }
        main->add(std::move(body));
        prog->add(std::move(main));
        return prog;
    }

    // Trailing newlines and colons are tolerated, but any other token after the expression is an
    // error, so "a + 1 b" does not pass as "a + 1".
    NodeP expression() {
        NodeP e = expr();
        skipSeparators();
        if (!atEnd())
            fail(QStringLiteral("Лишний текст после выражения"));
        return e;
    }

  private:
    bool isSep() const { return cur().kind == Tok::Newline || isOp(":"); }
    void skipSeparators() {
        while (isSep())
            next();
    }
    // Else counts as an end because a one-line If has no separator before it: in "If a Then Foo
    // Else Bar", Foo must be seen as a call without arguments, not as a call whose first argument
    // starts at Else.
    bool atStatementEnd() const { return isSep() || atEnd() || isKw("else"); }
    // Checks for the separator without consuming it; the caller's next skipSeparators() does that.
    // This is what rejects two statements on one line without a colon.
    void endOfStatement() {
        if (atEnd() || isSep())
            return;
        expected(QStringLiteral("конец оператора"));
    }

    QString ident() {
        if (cur().kind != Tok::Ident || reserved().contains(cur().lower))
            expected(QStringLiteral("идентификатор"));
        QString s = cur().text;
        next();
        return s;
    }
    bool isIdent() const { return cur().kind == Tok::Ident && !reserved().contains(cur().lower); }

    // "End X" ahead
    bool isEnd(const char *what) const {
        // Looks at two tokens and consumes neither, so it can serve as a stop test. The name is
        // lowered here to match the token, which lets callers pass the spelling wanted in the
        // error text, such as "Function".
        return isKw("end") && peek(1).kind == Tok::Ident && peek(1).lower == QString::fromLatin1(what).toLower();
    }
    void expectEnd(const char *what) {
        if (!isEnd(what))
            expected(QStringLiteral("'End %1'").arg(QLatin1String(what)));
        next();
        next();
    }

    // Reads statements until stop() holds, testing it only at the start of a statement. The
    // closing word is not consumed, so the caller must do it. End of input stops the loop as well,
    // and the missing "End If" or "Loop" is then reported by the caller's own check.
    NodeP block(const std::function<bool()> &stop) {
        Depth d(*this);
        auto b = node(K::Block);
        for (;;) {
            skipSeparators();
            if (atEnd() || stop())
                break;
            b->add(statement());
            endOfStatement();
        }
        return checked(std::move(b));
    }

    NodeP typeName() {
        auto t = node(K::Type);
        t->text = ident();
        return t;
    }

    // Children are Params, return type, an empty locals block and the body, in that order; a Sub
    // gets empty() as its type. Only program() calls this, and statement() refuses the words Sub
    // and Function, so routines cannot be nested.
    NodeP routine() {
        auto r = node(K::Routine);
        bool isFunction = isKw("function");
        next();
        if (isFunction)
            r->flags |= ast::fFunction;
        r->text = ident();
        auto params = node(K::Params);
        if (acceptOp("(")) {
            if (!isOp(")")) {
                do {
                    auto p = node(K::Param);
                    p->flags = ast::fVar; // ByRef unless ByVal
                    // Modifiers may come in any order, and the last of ByVal and ByRef wins.
                    // Optional is read but sets nothing on the node; a default value after "=" is
                    // recorded separately as the second child of the parameter.
                    for (;;) {
                        if (acceptKw("byval"))
                            p->flags &= ~ast::fVar;
                        else if (acceptKw("byref"))
                            p->flags |= ast::fVar;
                        else if (acceptKw("optional"))
                            ;
                        else
                            break;
                    }
                    p->text = ident();
                    // Empty parentheses after a parameter name are accepted as an array mark and
                    // not recorded.
                    if (acceptOp("("))
                        expectOp(")");
                    p->add(acceptKw("as") ? typeName() : empty());
                    p->add(acceptOp("=") ? expr() : empty());
                    params->add(std::move(p));
                } while (acceptOp(","));
            }
            expectOp(")");
        }
        r->add(std::move(params));
        // For a Sub the test stops at isFunction, so "As" is not consumed; it then reaches the
        // body, where it is rejected as a reserved word.
        r->add(isFunction && acceptKw("as") ? typeName() : empty());
        r->add(node(K::Block)); // locals: declared by Dim in the body
        const char *what = isFunction ? "Function" : "Sub";
        r->add(block([&] { return isEnd(what); }));
        expectEnd(what);
        return r;
    }

    // Each variable gets two children, its type and an empty initial value. "Dim m(2, 3) As
    // Integer" gives a Type "array" with children Range(0, 2), Range(0, 3) and Type Integer; "Dim
    // m()" gives the array type with no ranges.
    NodeP dimStatement(const Token &t) {
        auto decl = nodeAt(K::VarDecl, t);
        do {
            auto v = node(K::Var);
            v->text = ident();
            NodeP type;
            if (acceptOp("(")) {
                type = node(K::Type);
                type->text = QStringLiteral("array");
                if (!isOp(")")) {
                    do {
                        auto r = node(K::Range);
                        // Only the upper bound is written in the source, so the lower one is
                        // supplied as the literal 0.
                        r->add(literal(Value(int64_t(0)), cur()));
                        r->add(expr());
                        type->add(std::move(r));
                    } while (acceptOp(","));
                }
                expectOp(")");
            }
            if (acceptKw("as")) {
                NodeP el = typeName();
                // The element type goes after the ranges, so a reader of the node has to tell them
                // apart by kind, not by position.
                if (type)
                    type->add(std::move(el));
                else
                    type = std::move(el);
            }
            v->add(type ? std::move(type) : empty());
            v->add(empty());
            decl->add(std::move(v));
        } while (acceptOp(","));
        return decl;
    }

    // The first token is copied into t before anything is consumed, so that the node made later
    // carries the position of the statement's start. Keyword forms are tried first; what is left
    // must begin with a name and is an assignment or a call.
    NodeP statement() {
        Depth d(*this);
        Token t = cur();
        if (acceptKw("dim"))
            return dimStatement(t);
        // Requires a plain name next, so that "Public x" is handled exactly like "Dim x".
        if ((isKw("public") || isKw("private")) && isIdentAt(1)) {
            next();
            return dimStatement(t);
        }
        if (acceptKw("const")) {
            auto decl = nodeAt(K::ConstDecl, t);
            do {
                auto c = node(K::Const);
                c->text = ident();
                c->add(acceptKw("as") ? typeName() : empty());
                expectOp("=");
                c->add(expr());
                decl->add(std::move(c));
            } while (acceptOp(","));
            return decl;
        }
        if (acceptKw("if"))
            return ifStatement(t);
        if (isKw("select")) {
            next();
            expectKw("case");
            return selectStatement(t);
        }
        if (acceptKw("for"))
            return forStatement(t);
        if (acceptKw("do"))
            return doStatement(t);
        if (acceptKw("while")) {
            auto s = nodeAt(K::While, t);
            s->add(expr());
            // Either closing form is accepted. The stop test leaves the closing word in place, and
            // the lines below consume one token for Wend or two for End While.
            s->add(block([&] { return isKw("wend") || isEnd("While"); }));
            if (!acceptKw("wend"))
                expectEnd("While");
            return checked(std::move(s));
        }
        // The target is stored in lower case whatever the spelling in the source. Each accepted
        // branch sets a value, which is what distinguishes this node from the Exit node that
        // Return builds.
        if (acceptKw("exit")) {
            auto s = nodeAt(K::Exit, t);
            if (acceptKw("sub"))
                s->value = Value("sub");
            else if (acceptKw("function"))
                s->value = Value("function");
            else if (acceptKw("for"))
                s->value = Value("for");
            else if (acceptKw("do"))
                s->value = Value("do");
            else if (acceptKw("while"))
                s->value = Value("while");
            else
                expected(QStringLiteral("Sub, Function, For, Do или While"));
            return s;
        }
        // Return shares K::Exit but leaves the value unset; the returned expression, if there is
        // one, is the only child. "Return" alone gives a node with no children.
        if (acceptKw("return")) {
            auto s = nodeAt(K::Exit, t);
            if (!atStatementEnd())
                s->add(expr());
            return s;
        }
        if (acceptKw("set")) {
            auto s = nodeAt(K::Assign, t);
            s->flags |= ast::fSet;
            s->add(postfix());
            expectOp("=");
            s->add(expr());
            return checked(std::move(s));
        }
        if (acceptKw("call")) {
            auto s = nodeAt(K::ExprStmt, t);
            NodeP e = postfix();
            // "Call Foo" yields just a name or member from postfix(), so it is wrapped in a Call
            // without arguments. "Call Foo(1)" is already a Call and is used as it is.
            if (e->kind != K::Call) {
                auto c = nodeAt(K::Call, t);
                c->add(std::move(e));
                e = std::move(c);
            }
            s->add(std::move(e));
            return s;
        }
        if (acceptKw("try"))
            return tryStatement(t);
        if (acceptKw("on")) {
            auto s = nodeAt(K::OnError, t);
            if (!(cur().kind == Tok::Ident && cur().lower == u"error"))
                expected(QStringLiteral("'Error'"));
            next();
            if (cur().kind == Tok::Ident && cur().lower == u"resume") {
                next();
                expectKw("next");
                s->flags |= ast::fResumeNext;
            } else if (cur().kind == Tok::Ident && cur().lower == u"goto") {
                next();
                if (!(cur().kind == Tok::Number && cur().value.toInt() == 0))
                    fail(QStringLiteral("Поддерживается только On Error GoTo 0"));
                next();
            } else {
                expected(QStringLiteral("'Resume Next' или 'GoTo 0'"));
            }
            return s;
        }
        if (!isIdent())
            expected(QStringLiteral("оператор"));
        // Remembers the token index so that the left side can be read again. postfix() builds only
        // nodes, so setting p_ back is enough to undo it.
        size_t start = p_;
        NodeP lhs = postfix();
        // Traced for "Foo (a) & b": postfix() reads Foo(a), the next token is "&", so the position
        // goes back, callee() takes Foo alone, and the argument loop below reads "(a) & b" as one
        // expression. "Foo (a), b" likewise becomes a call with two arguments. With "=" next, "Foo
        // (a) = 1" stays an assignment to Foo(a).
        if (lhs->kind == K::Call && (lhs->flags & ast::fParens) && !atStatementEnd() && !isOp("=")) {
            // Name (a) & b: the parentheses belong to the first argument of a call without them
            p_ = start;
            lhs = callee();
        }
        // The left side was read by postfix(), which never takes "=", so the first one is the
        // assignment. Later ones belong to expr() and compare: "a = b = c" assigns the result of b
        // = c to a.
        if (acceptOp("=")) {
            auto s = nodeAt(K::Assign, t);
            s->add(std::move(lhs));
            s->add(expr());
            return checked(std::move(s));
        }
        auto s = nodeAt(K::ExprStmt, t);
        // A lone name stays a Name inside the ExprStmt and is not turned into a Call, so "Foo" and
        // "Foo()" give different trees.
        if (atStatementEnd()) {
            s->add(std::move(lhs));
            return s;
        }
        // a call without parentheses: Name a, b
        auto c = nodeAt(K::Call, t);
        c->flags |= ast::fBareCall;
        c->add(std::move(lhs));
        do
            c->add(expr());
        while (acceptOp(","));
        s->add(checked(std::move(c)));
        return s;
    }

    bool isIdentAt(size_t n) const {
        const Token &tk = peek(n);
        return tk.kind == Tok::Ident && !reserved().contains(tk.lower);
    }

    // statements up to the end of the line (the one-line If)
    NodeP lineStatements(bool stopAtElse) {
        auto b = node(K::Block);
        for (;;) {
            if (cur().kind == Tok::Newline || atEnd() || (stopAtElse && isKw("else")))
                break;
            if (acceptOp(":"))
                continue;
            b->add(statement());
        }
        return b;
    }

    // Children are the condition, the Then block and, when present, the Else block. A token other
    // than a newline right after Then selects the one-line form, which has no End If.
    NodeP ifStatement(const Token &t) {
        auto s = nodeAt(K::If, t);
        s->add(expr());
        expectKw("then");
        if (cur().kind != Tok::Newline && !atEnd()) {
            // one-line form
            s->add(lineStatements(true));
            if (acceptKw("else"))
                s->add(lineStatements(false));
            return checked(std::move(s));
        }
        s->add(block([&] { return isKw("elseif") || isKw("else") || isEnd("If"); }));
        // ElseIf becomes an Else block that holds a nested If, so "If a ... ElseIf b ... Else ...
        // End If" gives If(a, X, Block(If(b, Y, Z))). The innermost call consumes the single End
        // If; the outer ones must return here without expecting their own.
        if (isKw("elseif")) {
            Token et = cur();
            next();
            auto blk = node(K::Block);
            blk->add(ifStatement(et));
            s->add(std::move(blk));
            return checked(std::move(s));
        }
        if (acceptKw("else"))
            s->add(block([&] { return isEnd("If"); }));
        expectEnd("If");
        return checked(std::move(s));
    }

    // The first child is the tested expression, followed by one CaseBranch(Labels, Block) per Case
    // and perhaps an Else node. Only separators may stand between the expression and the first
    // Case.
    NodeP selectStatement(const Token &t) {
        auto s = nodeAt(K::Case, t);
        s->add(expr());
        skipSeparators();
        while (isKw("case")) {
            next();
            if (acceptKw("else")) {
                auto e = node(K::Else);
                // This block stops only at End Select, so Case Else has to come last: a further
                // Case would be parsed as a statement and rejected.
                e->add(block([&] { return isEnd("Select"); }));
                s->add(std::move(e));
                break;
            }
            auto br = node(K::CaseBranch);
            auto labels = node(K::Labels);
            do {
                if (acceptKw("is")) {
                    auto l = node(K::CmpLabel);
                    l->op = isOp("=")    ? Op::Eq
                            : isOp("<>") ? Op::Ne
                            : isOp("<")  ? Op::Lt
                            : isOp("<=") ? Op::Le
                            : isOp(">")  ? Op::Gt
                            : isOp(">=") ? Op::Ge
                                         : Op::None;
                    if (l->op == Op::None)
                        expected(QStringLiteral("знак сравнения"));
                    next();
                    l->add(expr());
                    labels->add(std::move(l));
                    // In a do-while loop, continue jumps to the condition, so the comma is still
                    // checked. "Case 1, 3 To 5, Is > 10" gives a literal, a Range(3, 5) and a
                    // CmpLabel with Op::Gt.
                    continue;
                }
                NodeP a = expr();
                if (acceptKw("to")) {
                    auto r = node(K::Range);
                    r->add(std::move(a));
                    r->add(expr());
                    labels->add(std::move(r));
                } else {
                    labels->add(std::move(a));
                }
            } while (acceptOp(","));
            br->add(std::move(labels));
            br->add(block([&] { return isKw("case") || isEnd("Select"); }));
            s->add(std::move(br));
        }
        expectEnd("Select");
        return checked(std::move(s));
    }

    // ForIn has the children name, collection, body. For has name, start, limit, optional step,
    // body; no placeholder stands for a missing Step, so the body is the last of four or five
    // children.
    NodeP forStatement(const Token &t) {
        if (acceptKw("each")) {
            auto s = nodeAt(K::ForIn, t);
            auto v = node(K::Name);
            v->text = ident();
            s->add(std::move(v));
            expectKw("in");
            s->add(expr());
            s->add(block([&] { return isKw("next"); }));
            expectKw("next");
            if (isIdent())
                next();
            return checked(std::move(s));
        }
        auto s = nodeAt(K::For, t);
        auto v = node(K::Name);
        v->text = ident();
        s->add(std::move(v));
        expectOp("=");
        s->add(expr());
        expectKw("to");
        s->add(expr());
        if (acceptKw("step"))
            s->add(expr());
        s->add(block([&] { return isKw("next"); }));
        expectKw("next");
        // The name after Next is optional and is passed over without being stored or compared.
        if (isIdent())
            next();
        return checked(std::move(s));
    }

    // The condition is stored before the body even when it was written after Loop. "Do ... Loop
    // Until x" sets fUntil without fPreTest; "Do While x ... Loop" sets fPreTest alone. A loop
    // with no condition gets empty() as its first child.
    NodeP doStatement(const Token &t) {
        auto s = nodeAt(K::DoLoop, t);
        NodeP cond;
        if (isKw("while") || isKw("until")) {
            s->flags |= ast::fPreTest;
            if (isKw("until"))
                s->flags |= ast::fUntil;
            next();
            cond = expr();
        }
        NodeP body = block([&] { return isKw("loop"); });
        expectKw("loop");
        if (!cond && (isKw("while") || isKw("until"))) {
            if (isKw("until"))
                s->flags |= ast::fUntil;
            next();
            cond = expr();
        } else if (cond && (isKw("while") || isKw("until"))) {
            fail(QStringLiteral("Условие задано и в Do, и в Loop"));
        }
        s->add(cond ? std::move(cond) : empty());
        s->add(std::move(body));
        return checked(std::move(s));
    }

    // Always leaves three children: the body, Except or empty, Finally or empty. The check near
    // the end relies on these positions when it demands at least one of the two handlers.
    NodeP tryStatement(const Token &t) {
        auto s = nodeAt(K::Try, t);
        s->add(block([&] { return isKw("catch") || isKw("finally") || isEnd("Try"); }));
        if (isKw("catch")) {
            auto e = node(K::Except);
            next();
            if (isIdent())
                e->text = ident();
            e->add(block([&] { return isKw("finally") || isEnd("Try"); }));
            s->add(std::move(e));
        } else {
            s->add(empty());
        }
        if (acceptKw("finally")) {
            auto f = node(K::Finally);
            f->add(block([&] { return isEnd("Try"); }));
            s->add(std::move(f));
        } else {
            s->add(empty());
        }
        if (s->kids[1]->kind == K::Empty && s->kids[2]->kind == K::Empty)
            expected(QStringLiteral("'Catch' или 'Finally'"));
        expectEnd("Try");
        return checked(std::move(s));
    }

    // ----- expressions

    NodeP expr() { return xorExpr(); }

    // Loosest level. Each binary level reads its operands from the next tighter one and folds them
    // to the left, so "a Xor b Or c" is a Xor (b Or c). The operator token is copied before
    // next(), because cur() has moved on by the time the node is built.
    NodeP xorExpr() {
        Depth d(*this);
        NodeP l = orExpr();
        while (isKw("xor")) {
            Token t = cur();
            next();
            l = binary(Op::Xor, std::move(l), orExpr(), t);
        }
        return l;
    }
    NodeP orExpr() {
        NodeP l = andExpr();
        while (isKw("or")) {
            Token t = cur();
            next();
            l = binary(Op::Or, std::move(l), andExpr(), t);
        }
        return l;
    }
    NodeP andExpr() {
        NodeP l = notExpr();
        while (isKw("and")) {
            Token t = cur();
            next();
            l = binary(Op::And, std::move(l), notExpr(), t);
        }
        return l;
    }
    // Not sits below And but above the comparisons, so "Not a = b" means Not (a = b), while "Not a
    // And b" means (Not a) And b.
    NodeP notExpr() {
        Depth d(*this);
        Token t = cur();
        if (acceptKw("not"))
            return unary(Op::Not, notExpr(), t);
        return cmpExpr();
    }
    // Comparisons chain to the left: "1 < 2 < 3" compares the result of 1 < 2 with 3. Is maps to
    // the same Op::Eq as "=", so the tree does not tell them apart.
    NodeP cmpExpr() {
        NodeP l = concatExpr();
        for (;;) {
            Token t = cur();
            Op op = isOp("=")    ? Op::Eq
                    : isOp("<>") ? Op::Ne
                    : isOp("<")  ? Op::Lt
                    : isOp("<=") ? Op::Le
                    : isOp(">")  ? Op::Gt
                    : isOp(">=") ? Op::Ge
                    : isKw("is") ? Op::Eq
                                 : Op::None;
            if (op == Op::None)
                return l;
            next();
            l = binary(op, std::move(l), concatExpr(), t);
        }
    }
    // Binds looser than plus and minus, so "a" & 1 + 2 joins "a" with the sum 3.
    NodeP concatExpr() {
        NodeP l = addExpr();
        while (isOp("&")) {
            Token t = cur();
            next();
            l = binary(Op::Concat, std::move(l), addExpr(), t);
        }
        return l;
    }
    NodeP addExpr() {
        NodeP l = modExpr();
        for (;;) {
            Token t = cur();
            Op op = isOp("+") ? Op::Add : isOp("-") ? Op::Sub : Op::None;
            if (op == Op::None)
                return l;
            next();
            l = binary(op, std::move(l), modExpr(), t);
        }
    }
    // Mod is looser than "\", which is looser than "*" and "/". Thus "7 Mod 2 * 3" is 7 Mod 6,
    // which is 1.
    NodeP modExpr() {
        NodeP l = intDivExpr();
        while (isKw("mod")) {
            Token t = cur();
            next();
            l = binary(Op::Mod, std::move(l), intDivExpr(), t);
        }
        return l;
    }
    NodeP intDivExpr() {
        NodeP l = mulExpr();
        while (isOp("\\")) {
            Token t = cur();
            next();
            l = binary(Op::IntDiv, std::move(l), mulExpr(), t);
        }
        return l;
    }
    NodeP mulExpr() {
        NodeP l = negExpr();
        for (;;) {
            Token t = cur();
            Op op = isOp("*") ? Op::Mul : isOp("/") ? Op::DivReal : Op::None;
            if (op == Op::None)
                return l;
            next();
            l = binary(op, std::move(l), negExpr(), t);
        }
    }
    // The sign is applied after the power, since the operand comes from powExpr(): "-2 ^ 2" is -(2
    // ^ 2), that is -4.
    NodeP negExpr() {
        Depth d(*this);
        Token t = cur();
        if (acceptOp("-"))
            return unary(Op::Neg, negExpr(), t);
        if (acceptOp("+"))
            return unary(Op::Plus, negExpr(), t);
        return powExpr();
    }
    // Folds to the left, so "2 ^ 3 ^ 2" is (2 ^ 3) ^ 2 = 64. The exponent is read by postfix(),
    // which knows no signs, so a single minus is handled here to allow "2 ^ -1".
    NodeP powExpr() {
        NodeP l = postfix();
        while (isOp("^")) {
            Token t = cur();
            next();
            Token u = cur();
            NodeP r = acceptOp("-") ? unary(Op::Neg, postfix(), u) : postfix();
            l = binary(Op::Power, std::move(l), std::move(r), t);
        }
        return l;
    }

    // Wraps the operand from the inside out: "a.b(1).c" becomes Member c over Call(Member b over
    // a, 1). An element written in round brackets also comes out as a Call, with fParens set; only
    // square brackets give an Index node. In both, the first child is the target and the arguments
    // follow.
    NodeP postfix() {
        Depth d(*this);
        Token t = cur();
        NodeP e = primary();
        for (;;) {
            Token at = cur();
            if (acceptOp(".")) {
                auto m = node(K::Member);
                if (cur().kind != Tok::Ident)
                    expected(QStringLiteral("идентификатор"));
                m->text = cur().text; // members may bear reserved names (Step, Next...)
                next();
                m->add(std::move(e));
                e = checked(std::move(m));
            } else if (isOp("(") && !cur().newlineBefore) {
                next();
                auto c = nodeAt(K::Call, at);
                c->flags |= ast::fParens;
                c->add(std::move(e));
                if (!isOp(")")) {
                    do
                        c->add(expr());
                    while (acceptOp(","));
                }
                expectOp(")");
                e = checked(std::move(c));
            } else if (acceptOp("[")) {
                auto ix = nodeAt(K::Index, at);
                ix->add(std::move(e));
                do
                    ix->add(expr());
                while (acceptOp(","));
                expectOp("]");
                e = checked(std::move(ix));
            } else {
                return e;
            }
        }
    }

    // A name and its members, without calls: the target of a call written without parentheses.
    NodeP callee() {
        Token t = cur();
        auto e = nodeAt(K::Name, t);
        e->text = ident();
        while (isOp(".")) {
            Token at = cur();
            next();
            auto m = node(K::Member);
            if (cur().kind != Tok::Ident)
                expected(QStringLiteral("идентификатор"));
            m->text = cur().text;
            next();
            m->add(std::move(e));
            e = std::move(m);
        }
        return e;
    }

    NodeP primary() {
        Token t = cur();
        if (cur().kind == Tok::Number || cur().kind == Tok::String) {
            NodeP n = literal(cur().value, t);
            next();
            return n;
        }
        if (acceptKw("true"))
            return literal(Value(true), t);
        if (acceptKw("false"))
            return literal(Value(false), t);
        if (acceptKw("nothing") || acceptKw("null"))
            return literal(Value::null(), t);
        if (acceptKw("empty"))
            return literal(Value(), t);
        if (acceptOp("(")) {
            // Brackets leave no node of their own: "(a)" gives the same tree as "a", and grouping
            // shows only in the shape of the result.
            NodeP e = expr();
            expectOp(")");
            return e;
        }
        if (acceptKw("new")) {
            auto n = nodeAt(K::New, t);
            n->text = ident();
            if (acceptOp("(")) {
                if (!isOp(")")) {
                    do
                        n->add(expr());
                    while (acceptOp(","));
                }
                expectOp(")");
            }
            return checked(std::move(n));
        }
        if (isIdent()) {
            auto n = nodeAt(K::Name, t);
            n->text = cur().text;
            next();
            return n;
        }
        // No return follows, so this method relies on expected() never coming back to its caller.
        expected(QStringLiteral("выражение"));
    }
};

} // namespace

// Splits the whole source into tokens first, then parses it as a script. maxNesting is handed to
// the parser base, whose Depth guards sit on the recursive rules.
NodeP parseBasic(const QString &source, int maxNesting) {
    BasicParser p(tokenize(source, Dialect::Basic), maxNesting);
    return p.program();
}

// Same tokens and grammar for a lone expression. Here "a = 1" is a comparison, whereas
// parseBasic() would read it as an assignment.
NodeP parseBasicExpression(const QString &source, int maxNesting) {
    BasicParser p(tokenize(source, Dialect::Basic), maxNesting);
    return p.expression();
}

} // namespace platform::script
