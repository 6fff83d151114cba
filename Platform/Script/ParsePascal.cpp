// PascalScript front end (grammar in Languages.md).
#include "Parsers.h"

#include <QSet>

namespace platform::script {

using ast::K;
using ast::NodeP;
using ast::Op;

namespace {

// Words that ident() refuses. exit, break, continue, on, out, string, true and false are left out;
// the parser recognises them by their position and they can serve as names where no such rule
// applies. Entries are in lower case to match Token::lower.
const QSet<QString> &reserved() {
    static const QSet<QString> r{"and",    "array", "begin",     "case",  "const", "div",  "do",    "downto",
                                 "else",   "end",   "except",    "finally", "for", "function", "if", "in",
                                 "is",     "mod",   "nil",       "not",   "of",    "or",   "procedure", "program",
                                 "raise",  "repeat", "shl",      "shr",   "then",  "to",   "try",   "type",
                                 "until",  "uses",  "var",       "while", "with",  "xor"};
    return r;
}

// Recursive descent with three entry points: a program, a routine heading and a single expression.
// Routine, Var, Param and Try nodes have the same child order as those of the C-like parser, with
// Empty nodes for absent parts: Routine holds params, return type, locals and body, Try holds
// body, except part and finally part. A method leaves cur() on the first token it does not own.
// caseStatement() and tryStatement() start after their keyword, which the caller has consumed, and
// get its token for the position.
class PascalParser : public ParserBase {
  public:
    using ParserBase::ParserBase;

    NodeP program() {
        auto prog = node(K::Program);
        if (acceptKw("program")) {
            // The program's name is checked and dropped.
            ident();
            expectOp(";");
        }
        if (isKw("uses")) {
            auto uses = node(K::Uses);
            next();
            // Unit names may be dotted: uses A, B.C gives two Name nodes with the texts A and B.C.
            // A string is tested for first, so that it gets its own message and not the general
            // one from ident().
            for (;;) {
                if (cur().kind == Tok::String)
                    fail(QStringLiteral("Подключение файлов не поддерживается: '%1'").arg(cur().value.rawString()));
                auto n = node(K::Name);
                n->text = ident();
                while (acceptOp("."))
                    n->text += u'.' + ident();
                uses->add(std::move(n));
                if (!acceptOp(","))
                    break;
            }
            expectOp(";");
            prog->add(std::move(uses));
        }
        // Sections and routines may come in any order and repeat. The first token that opens none
        // of them ends the loop.
        for (;;) {
            if (isKw("var"))
                prog->add(varSection());
            else if (isKw("const"))
                prog->add(constSection());
            else if (isKw("procedure") || isKw("function"))
                prog->add(routine());
            else if (isKw("type"))
                fail(QStringLiteral("Объявления типов не поддерживаются"));
            else
                break;
        }
        if (isKw("begin")) {
            auto m = node(K::Main);
            m->add(block());
            expectOp(".");
            prog->add(std::move(m));
            return prog; // text after "end." is not read
        }
        // A source made of declarations alone is accepted and gives a Program without a Main
        // child. Any other leftover text is reported as a missing begin.
        if (!atEnd())
            expected(QStringLiteral("'begin'"));
        return prog;
    }

    // Parses a declaration without a body, such as function F(a: Integer): String, with or without
    // a closing semicolon. The two empty blocks give the node the same four children as one built
    // by routine().
    NodeP heading() {
        NodeP r = routineHeading();
        acceptOp(";");
        if (!atEnd())
            fail(QStringLiteral("Лишний текст после объявления"));
        r->add(node(K::Block)); // locals
        r->add(node(K::Block)); // body
        return r;
    }

    NodeP expression() {
        NodeP e = expr();
        if (!atEnd())
            fail(QStringLiteral("Лишний текст после выражения"));
        return e;
    }

  private:
    QString ident() {
        if (cur().kind != Tok::Ident || reserved().contains(cur().lower))
            expected(QStringLiteral("идентификатор"));
        QString s = cur().text;
        next();
        return s;
    }

    bool isIdent() const { return cur().kind == Tok::Ident && !reserved().contains(cur().lower); }

    // An array node holds its ranges first and its element type last: array[1..3, 0..4] of Integer
    // has the children 1..3, 0..4 and Integer, while array of Integer has the type alone. Bounds
    // are kept as expressions and not evaluated here.
    NodeP typeRef() {
        Depth d(*this);
        auto t = node(K::Type);
        if (acceptKw("array")) {
            t->text = QStringLiteral("array");
            if (acceptOp("[")) {
                do {
                    auto r = node(K::Range);
                    r->add(expr());
                    expectOp("..");
                    r->add(expr());
                    t->add(std::move(r));
                } while (acceptOp(","));
                expectOp("]");
            }
            // Having no children is what marks a bare array. Once a range has been read, "of" is
            // mandatory.
            if (t->kids.empty() && !isKw("of"))
                return t; // an open array of any values (Format's Args)
            expectKw("of");
            t->add(typeRef());
            return t;
        }
        if (isKw("string")) {
            t->text = cur().text;
            next();
            // The length in string[20] must parse as an expression but is thrown away, so the node
            // equals that of a plain string.
            if (acceptOp("[")) {
                expr();
                expectOp("]");
            }
            return t;
        }
        t->text = ident();
        return t;
    }

    // Each turn of the outer loop reads one group up to its semicolon and goes on while a name
    // follows, so var a, b: Integer; s: String; is a single section. A reserved word such as begin
    // ends it.
    NodeP varSection() {
        auto decl = node(K::VarDecl);
        expectKw("var");
        do {
            std::vector<NodeP> names;
            do {
                auto v = node(K::Var);
                v->text = ident();
                names.push_back(std::move(v));
            } while (acceptOp(","));
            expectOp(":");
            NodeP t = typeRef();
            NodeP init;
            if (acceptOp("="))
                init = expr();
            for (size_t i = 0; i < names.size(); ++i) {
                // The type is written once per group, but each Var must own a type node.
                NodeP tc = cloneType(*t);
                names[i]->add(std::move(tc));
                names[i]->add(init && i + 1 == names.size() ? std::move(init) : empty());
                decl->add(std::move(names[i]));
            }
            expectOp(";");
        } while (isIdent());
        return decl;
    }

    // Copies any subtree with its children, in spite of the name: routineHeading() uses it for
    // default values too.
    static NodeP cloneType(const ast::Node &t) {
        auto c = ast::make(t.kind, t.line, t.col);
        c->text = t.text;
        c->value = t.value;
        c->op = t.op;
        c->flags = t.flags;
        for (const auto &k : t.kids)
            c->add(cloneType(*k));
        return c;
    }

    // Each Const has two children, the type or Empty and then the value, so A = 1 and B: Integer =
    // 1 have the same shape.
    NodeP constSection() {
        auto decl = node(K::ConstDecl);
        expectKw("const");
        do {
            auto c = node(K::Const);
            c->text = ident();
            if (acceptOp(":"))
                c->add(typeRef());
            else
                c->add(empty());
            expectOp("=");
            c->add(expr());
            expectOp(";");
            decl->add(std::move(c));
        } while (isIdent());
        return decl;
    }

    // Shared by heading() and routine(). It stops before the closing semicolon and adds the first
    // two children, params and return type; the callers add locals and body, in that order.
    NodeP routineHeading() {
        auto r = node(K::Routine);
        if (acceptKw("function"))
            r->flags |= ast::fFunction;
        else
            expectKw("procedure");
        r->text = ident();
        auto params = node(K::Params);
        if (acceptOp("(")) {
            if (!isOp(")")) {
                do {
                    // var and out both become fVar. The mode is written once before a group of
                    // names and applies to each of them.
                    int mode = 0;
                    if (acceptKw("var") || acceptKw("out"))
                        mode = ast::fVar;
                    else if (acceptKw("const"))
                        mode = ast::fConst;
                    // Names wait in a list because their type and default come after them. In (a,
                    // b: Integer = 1) both parameters get copies of the type and of the default; a
                    // group without a type gets Empty.
                    std::vector<NodeP> names;
                    do {
                        auto p = node(K::Param);
                        p->text = ident();
                        p->flags = mode;
                        names.push_back(std::move(p));
                    } while (acceptOp(","));
                    NodeP t;
                    if (acceptOp(":"))
                        t = typeRef();
                    NodeP def;
                    if (acceptOp("="))
                        def = expr();
                    for (size_t i = 0; i < names.size(); ++i) {
                        names[i]->add(t ? cloneType(*t) : empty());
                        names[i]->add(def ? cloneType(*def) : empty());
                        params->add(std::move(names[i]));
                    }
                } while (acceptOp(";"));
            }
            expectOp(")");
        }
        r->add(std::move(params));
        // A function must state its result type; a procedure has Empty in that place.
        if (r->flags & ast::fFunction) {
            expectOp(":");
            r->add(typeRef());
        } else {
            r->add(empty());
        }
        return r;
    }

    NodeP routine() {
        NodeP r = routineHeading();
        expectOp(";");
        auto locals = node(K::Block);
        // Local sections have to come before begin. A nested routine is caught here to give a
        // clear message instead of one about a missing begin.
        for (;;) {
            if (isKw("var"))
                locals->add(varSection());
            else if (isKw("const"))
                locals->add(constSection());
            else if (isKw("procedure") || isKw("function"))
                fail(QStringLiteral("Вложенные процедуры не поддерживаются"));
            else
                break;
        }
        r->add(std::move(locals));
        if (!isKw("begin"))
            expected(QStringLiteral("'begin'"));
        r->add(block());
        expectOp(";");
        return r;
    }

    // ----- statements

    NodeP block() {
        Depth d(*this);
        auto b = node(K::Block);
        expectKw("begin");
        statements(*b, [&] { return isKw("end"); });
        expectKw("end");
        return checked(std::move(b));
    }

    // Reads statements up to a stop word, which is left for the caller. stop() is tested before
    // each statement and again right after it, so the last one needs no semicolon, while between
    // two statements it is required. Extra semicolons are skipped without making nodes: begin ;
    // a;; b end has two children. End of input is not a stop and leads to an error, from
    // statement() or from the semicolon check.
    template <class Stop> void statements(ast::Node &into, Stop stop) {
        for (;;) {
            if (stop())
                return;
            if (acceptOp(";"))
                continue;
            into.add(statement());
            if (stop())
                return;
            if (!acceptOp(";"))
                expected(QStringLiteral("';'"));
        }
    }

    // Tokens that can follow a statement and so also show that a body is empty: in while a do; the
    // body is an Empty node. The overload that takes a Token applies the same set to a token ahead
    // of cur(), so a change belongs in both.
    bool statementEnd() const { return isOp(";") || isKw("end") || isKw("else") || isKw("until") || atEnd(); }

    NodeP statement() {
        Depth d(*this);
        const Token &t = cur();
        if (isKw("begin"))
            return block();
        if (acceptKw("if")) {
            auto s = nodeAt(K::If, t);
            s->add(expr());
            expectKw("then");
            s->add(isKw("else") ? empty() : statement());
            // An else goes to the nearest if, because the inner statement() call sees it first.
            // The third child is added only when else was written.
            if (acceptKw("else"))
                s->add(statementEnd() ? empty() : statement());
            return checked(std::move(s));
        }
        if (acceptKw("case"))
            return caseStatement(t);
        if (acceptKw("for")) {
            // The children are variable, start, end and body. fDownto carries the direction; for i
            // := 3 downto 1 keeps 3 and 1 in the written order.
            auto s = nodeAt(K::For, t);
            auto v = node(K::Name);
            v->text = ident();
            s->add(std::move(v));
            expectOp(":=");
            s->add(expr());
            if (acceptKw("downto"))
                s->flags |= ast::fDownto;
            else
                expectKw("to");
            s->add(expr());
            expectKw("do");
            s->add(statementEnd() ? empty() : statement());
            return checked(std::move(s));
        }
        if (acceptKw("while")) {
            auto s = nodeAt(K::While, t);
            s->add(expr());
            expectKw("do");
            s->add(statementEnd() ? empty() : statement());
            return checked(std::move(s));
        }
        if (acceptKw("repeat")) {
            // Here the body comes before the condition, the reverse of While. No begin is needed,
            // since until closes the list.
            auto s = nodeAt(K::Repeat, t);
            auto b = node(K::Block);
            statements(*b, [&] { return isKw("until"); });
            expectKw("until");
            s->add(std::move(b));
            s->add(expr());
            return checked(std::move(s));
        }
        if (acceptKw("with")) {
            // with a, b do s gives the children a, b and s, so the number of children varies and
            // the body is the last one.
            auto s = nodeAt(K::With, t);
            do
                s->add(expr());
            while (acceptOp(","));
            expectKw("do");
            s->add(statementEnd() ? empty() : statement());
            return checked(std::move(s));
        }
        if (acceptKw("try"))
            return tryStatement(t);
        if (acceptKw("raise")) {
            auto s = nodeAt(K::Raise, t);
            // A bare raise gives a node without a child.
            if (!statementEnd())
                s->add(expr());
            return s;
        }
        // exit is not reserved, so the next token decides: exit; and exit(5) make an Exit node,
        // but exit := 1 assigns to a variable of that name. exit and exit() give the same node,
        // and exit(5) adds the value as a child.
        if (isKw("exit") && (statementEnd(peek()) || isOpAt(1, "("))) {
            next();
            auto s = nodeAt(K::Exit, t);
            if (acceptOp("(")) {
                if (!isOp(")"))
                    s->add(expr());
                expectOp(")");
            }
            return s;
        }
        // The same lookahead as for exit, but without the form with parentheses: break(1) is read
        // as an ordinary call.
        if (isKw("break") && statementEnd(peek())) {
            next();
            return nodeAt(K::Break, t);
        }
        if (isKw("continue") && statementEnd(peek())) {
            next();
            return nodeAt(K::Continue, t);
        }
        if (!isIdent() && !isOp("("))
            expected(QStringLiteral("оператор"));
        NodeP target = designator();
        if (acceptOp(":=")) {
            auto s = nodeAt(K::Assign, t);
            s->add(std::move(target));
            s->add(expr());
            return checked(std::move(s));
        }
        // designator() stops before =, which is an operator of expr(). Caught here, x = 1 gets a
        // message about := and not about a missing semicolon.
        if (isOp("="))
            expected(QStringLiteral("':='"));
        auto s = nodeAt(K::ExprStmt, t);
        s->add(std::move(target));
        return s;
    }

    bool statementEnd(const Token &t) const {
        return t.kind == Tok::End || (t.kind == Tok::Op && t.text == u";") ||
               (t.kind == Tok::Ident && (t.lower == u"end" || t.lower == u"else" || t.lower == u"until"));
    }

    // The children are the tested value, one CaseBranch per label group and an optional Else. The
    // labels 1, 3..5 give a Labels node with 1 and the range 3..5, and the branch's statement
    // follows it. A branch without a semicolon after it has to be the last one.
    NodeP caseStatement(const Token &t) {
        auto s = nodeAt(K::Case, t);
        s->add(expr());
        expectKw("of");
        while (!isKw("end") && !isKw("else") && !atEnd()) {
            auto br = node(K::CaseBranch);
            auto labels = node(K::Labels);
            do {
                NodeP a = expr();
                if (acceptOp("..")) {
                    auto r = nodeAt(K::Range, t);
                    r->add(std::move(a));
                    r->add(expr());
                    labels->add(std::move(r));
                } else {
                    labels->add(std::move(a));
                }
            } while (acceptOp(","));
            expectOp(":");
            br->add(std::move(labels));
            br->add(statementEnd() ? empty() : statement());
            s->add(std::move(br));
            if (!acceptOp(";"))
                break;
        }
        if (isKw("else") || isKw("otherwise")) {
            auto e = node(K::Else);
            next();
            auto b = node(K::Block);
            statements(*b, [&] { return isKw("end"); });
            e->add(std::move(b));
            s->add(std::move(e));
        }
        expectKw("end");
        return checked(std::move(s));
    }

    NodeP tryStatement(const Token &t) {
        auto s = nodeAt(K::Try, t);
        auto body = node(K::Block);
        statements(*body, [&] { return isKw("except") || isKw("finally"); });
        s->add(std::move(body));
        if (acceptKw("except")) {
            auto e = node(K::Except);
            // "on" is not reserved, but as the first word here it starts a typed handler. Except
            // then holds On nodes and an optional Else; otherwise it holds a single Block with the
            // statements.
            if (isKw("on")) {
                while (isKw("on")) {
                    auto on = node(K::On);
                    next();
                    QString first = ident();
                    auto cls = node(K::Name);
                    // In on E: EError do, the text is E and the class is EError; on EError do has
                    // the class alone. Which of the two the first name is shows only once the
                    // colon has been looked for.
                    if (acceptOp(":")) {
                        on->text = first;
                        cls->text = ident();
                    } else {
                        cls->text = first;
                    }
                    expectKw("do");
                    on->add(std::move(cls));
                    on->add(statementEnd() ? empty() : statement());
                    e->add(std::move(on));
                    acceptOp(";");
                }
                if (acceptKw("else")) {
                    auto el = node(K::Else);
                    auto b = node(K::Block);
                    statements(*b, [&] { return isKw("end"); });
                    el->add(std::move(b));
                    e->add(std::move(el));
                }
            } else {
                auto b = node(K::Block);
                statements(*b, [&] { return isKw("end"); });
                e->add(std::move(b));
            }
            s->add(std::move(e));
            // A Pascal try has either except or finally, so one of the two places is always Empty;
            // using both takes nested try statements.
            s->add(empty());
        } else {
            expectKw("finally");
            s->add(empty());
            auto f = node(K::Finally);
            auto b = node(K::Block);
            statements(*b, [&] { return isKw("end"); });
            f->add(std::move(b));
            s->add(std::move(f));
        }
        expectKw("end");
        return checked(std::move(s));
    }

    // ----- expressions

    NodeP expr() {
        Depth d(*this);
        // Comparisons bind weakest and do not chain: one is read per call, so in a < b < c the
        // second < is left over for the caller. Operands come from simple(), hence a = 1 and b = 2
        // starts as a = (1 and b) and needs parentheses around each comparison.
        NodeP l = simple();
        const Token &t = cur();
        Op op = Op::None;
        if (isOp("="))
            op = Op::Eq;
        else if (isOp("<>"))
            op = Op::Ne;
        else if (isOp("<"))
            op = Op::Lt;
        else if (isOp("<="))
            op = Op::Le;
        else if (isOp(">"))
            op = Op::Gt;
        else if (isOp(">="))
            op = Op::Ge;
        else if (isKw("in"))
            op = Op::In;
        else if (isKw("is")) {
            // The right side must be a single name and is stored as text, so an Is node has one
            // child and does not go through binary().
            next();
            auto n = nodeAt(K::Is, t);
            n->text = ident();
            n->add(std::move(l));
            return checked(std::move(n));
        }
        if (op == Op::None)
            return l;
        Token at = t;
        next();
        return binary(op, std::move(l), simple(), at);
    }

    // Left associative, like term(): a - b - c is (a - b) - c. or and xor share the level of + and
    // -.
    NodeP simple() {
        NodeP l = term();
        for (;;) {
            Token t = cur();
            Op op = isOp("+") ? Op::Add : isOp("-") ? Op::Sub : isKw("or") ? Op::OrElse : isKw("xor") ? Op::Xor
                                                                                                   : Op::None;
            if (op == Op::None)
                return l;
            next();
            l = binary(op, std::move(l), term(), t);
        }
    }

    // and, shl and shr bind as tightly as *, so a or b and c is read as a or (b and c).
    NodeP term() {
        NodeP l = factor();
        for (;;) {
            Token t = cur();
            Op op = isOp("*")     ? Op::Mul
                    : isOp("/")   ? Op::DivReal
                    : isKw("div") ? Op::IntDiv
                    : isKw("mod") ? Op::Mod
                    : isKw("and") ? Op::AndThen
                    : isKw("shl") ? Op::Shl
                    : isKw("shr") ? Op::Shr
                                  : Op::None;
            if (op == Op::None)
                return l;
            next();
            l = binary(op, std::move(l), factor(), t);
        }
    }

    // Signs and not apply to one factor: -a * b is (-a) * b, and not a = b is (not a) = b.
    NodeP factor() {
        Depth d(*this);
        Token t = cur();
        if (acceptOp("-"))
            return unary(Op::Neg, factor(), t);
        if (acceptOp("+"))
            return unary(Op::Plus, factor(), t);
        if (acceptKw("not"))
            return unary(Op::Not, factor(), t);
        if (acceptOp("@")) {
            auto n = nodeAt(K::RoutineRef, t);
            n->text = ident();
            return n;
        }
        if (cur().kind == Tok::Number || cur().kind == Tok::String) {
            NodeP n = literal(cur().value, t);
            next();
            return n;
        }
        if (acceptKw("nil"))
            return literal(Value::null(), t);
        // These two are not reserved, so they must be caught before the isIdent() test below would
        // make Name nodes of them.
        if (isKw("true") || isKw("false")) {
            bool v = isKw("true");
            next();
            return literal(Value(v), t);
        }
        if (acceptOp("[")) {
            // [1, 3..5] gives the children 1 and the range 3..5; [] gives a node without children.
            auto s = nodeAt(K::SetLit, t);
            if (!isOp("]")) {
                do {
                    NodeP a = expr();
                    if (acceptOp("..")) {
                        auto r = nodeAt(K::Range, t);
                        r->add(std::move(a));
                        r->add(expr());
                        s->add(std::move(r));
                    } else {
                        s->add(std::move(a));
                    }
                } while (acceptOp(","));
            }
            expectOp("]");
            return checked(std::move(s));
        }
        if (isIdent() || isOp("("))
            return designator();
        expected(QStringLiteral("выражение"));
    }

    // Serves both as the start of a statement and as an operand in factor(). Each suffix wraps the
    // earlier result as its first child: a.b[1, 2] is an Index with the children a.b, 1 and 2.
    // Names after a dot go through ident(), so unlike in the C-like parser a reserved word is
    // refused there.
    NodeP designator() {
        Token t = cur();
        NodeP e;
        if (acceptOp("(")) {
            e = expr();
            expectOp(")");
        } else {
            e = nodeAt(K::Name, t);
            e->text = ident();
        }
        for (;;) {
            Token at = cur();
            if (acceptOp(".")) {
                auto m = node(K::Member);
                m->text = ident();
                m->add(std::move(e));
                e = checked(std::move(m));
            } else if (acceptOp("[")) {
                auto ix = nodeAt(K::Index, at);
                ix->add(std::move(e));
                do
                    ix->add(expr());
                while (acceptOp(","));
                expectOp("]");
                e = checked(std::move(ix));
            } else if (acceptOp("(")) {
                auto c = nodeAt(K::Call, at);
                // Records that parentheses were written, so F() is a Call even without arguments,
                // while a bare F stays a Name.
                c->flags |= ast::fParens;
                c->add(std::move(e));
                if (!isOp(")")) {
                    do
                        c->add(expr());
                    while (acceptOp(","));
                }
                expectOp(")");
                e = checked(std::move(c));
            } else {
                return e;
            }
        }
    }
};

} // namespace

NodeP parsePascal(const QString &source, int maxNesting) {
    PascalParser p(tokenize(source, Dialect::Pascal), maxNesting);
    return p.program();
}

// The caller passes no nesting limit, so it is fixed here.
NodeP parsePascalHeading(const QString &source) {
    PascalParser p(tokenize(source, Dialect::Pascal), 64);
    return p.heading();
}

NodeP parsePascalExpression(const QString &source, int maxNesting) {
    PascalParser p(tokenize(source, Dialect::Pascal), maxNesting);
    return p.expression();
}

} // namespace platform::script
