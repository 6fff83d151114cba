// JScript and C++Script front ends (grammars in Languages.md): one parser for the C-like syntax,
// the declarations of each switched by the dialect.
#include "Parsers.h"

#include <QSet>

namespace platform::script {

using ast::K;
using ast::NodeP;
using ast::Op;

namespace {

// Words that cannot be used as a name in JScript. "undefined" is in the set although it opens no
// statement, so a script cannot declare a variable of that name. The lookup uses the lower form of
// a token, so If and IF are taken as well as if.
const QSet<QString> &jsReserved() {
    static const QSet<QString> r{"break", "case",  "catch", "continue", "default", "delete", "do",     "else",
                                 "false", "finally", "for", "function", "if",      "in",     "new",    "null",
                                 "return", "switch", "this", "throw",   "true",    "try",    "typeof", "var",
                                 "void",  "while", "with",  "undefined"};
    return r;
}

// Unlike jsReserved(), this leaves out var, function, in, with, this and typeof, so a C++Script
// can use them as names. const and void are in the set although they begin a declaration, which is
// why typeStart() has to test for const and for type names before it consults this set.
const QSet<QString> &cppReserved() {
    static const QSet<QString> r{"break",  "case",   "catch", "continue", "default", "delete", "do",    "else",
                                 "false",  "finally", "for",  "if",       "new",     "null",   "nil",   "return",
                                 "switch", "throw",  "true",  "try",      "while",   "const",  "void",  "NULL"};
    return r;
}

// Built-in type names, in lower case to match Token::lower. Apart from void they are not reserved:
// a variable may be called word or byte. A name from this set starts a declaration on its own,
// while a class name needs a second name after it.
const QSet<QString> &cppTypeNames() {
    static const QSet<QString> r{"int",      "float",   "double",  "bool",    "string",   "char",    "variant",
                                 "void",     "long",    "byte",    "word",    "short",    "unsigned", "extended",
                                 "single",   "boolean", "integer", "tdatetime", "pointer", "longint", "cardinal",
                                 "int64",    "real"};
    return r;
}

// Recursive descent over a token list, one method per grammar level. cpp_ picks the reserved
// words, the declaration syntax and the meaning of the division operator. Children sit at fixed
// positions: an absent part is filled with an Empty node, as in Routine (params, return type,
// locals, body), Var and Param (type, initial value) and ForC. Optional children at the end, such
// as the else of If or the value of Exit, are simply not added. Nested source recurses through
// block, statement, assign or unaryExpr, which hold a Depth.
class CParser : public ParserBase {
  public:
    CParser(std::vector<Token> tokens, int maxNesting, bool cpp)
        : ParserBase(std::move(tokens), maxNesting), cpp_(cpp) {}

    // Routines go straight under Program and Main is added last, so it is the final child wherever
    // the routines stood in the source. In JScript the loose statements, var included, are
    // gathered in Main's block. In C++Script the top level takes declarations, which go under
    // Program, and { } blocks, which become nested blocks of Main in source order; a bare
    // statement such as x = 1; is an error.
    NodeP program() {
        auto prog = node(K::Program);
        auto main = node(K::Main);
        auto body = node(K::Block);
        while (!atEnd()) {
            if (acceptOp(";"))
                continue;
            if (!cpp_) {
                if (isKw("function")) {
                    prog->add(jsFunction());
                    continue;
                }
                body->add(statement());
                continue;
            }
            if (isOp("{")) {
                body->add(block());
                continue;
            }
            if (typeStart()) {
                // The function test has to come first: both int f() and int f pass typeStart(),
                // and cppDeclaration() would stop at the parenthesis.
                if (isFunctionAhead()) {
                    prog->add(cppFunction());
                    continue;
                }
                prog->add(cppDeclaration());
                acceptSemicolon();
                continue;
            }
            fail(QStringLiteral("Ожидается объявление или блок { }"));
        }
        main->add(std::move(body));
        prog->add(std::move(main));
        return prog;
    }

    // One trailing semicolon is tolerated and anything after it is an error, so "a + b;" passes
    // and "a; b" does not.
    NodeP expression() {
        NodeP e = expr();
        acceptOp(";");
        if (!atEnd())
            fail(QStringLiteral("Лишний текст после выражения"));
        return e;
    }

  private:
    bool cpp_;

    const QSet<QString> &reserved() const { return cpp_ ? cppReserved() : jsReserved(); }
    bool isIdent() const { return cur().kind == Tok::Ident && !reserved().contains(cur().lower); }
    bool isIdentAt(size_t n) const {
        const Token &t = peek(n);
        return t.kind == Tok::Ident && !reserved().contains(t.lower);
    }
    QString ident() {
        if (!isIdent())
            expected(QStringLiteral("идентификатор"));
        QString s = cur().text;
        next();
        return s;
    }

    // A semicolon may be left out before }, at the end of input, or when the next token is on a
    // new line; x = 1 y = 2 on one line fails. Both dialects share the rule. It runs after the
    // statement has been parsed, so a line break before a binary operator does not end an
    // expression.
    void acceptSemicolon() {
        if (acceptOp(";"))
            return;
        if (isOp("}") || atEnd() || cur().newlineBefore)
            return;
        expected(QStringLiteral("';'"));
    }

    // ----- C++ declarations

    bool typeStart(size_t at = 0) const {
        const Token &t = peek(at);
        if (t.kind != Tok::Ident)
            return false;
        if (t.lower == u"const")
            return true;
        if (cppTypeNames().contains(t.lower))
            return true;
        // a class name followed by a declared name: TButton b
        const Token &n = peek(at + 1);
        // Two names in a row mean a declaration. Reserved words are excluded on both sides,
        // otherwise return x or delete p would pass as a class name and a variable.
        return !cppReserved().contains(t.lower) && n.kind == Tok::Ident && !cppReserved().contains(n.lower);
    }

    // Looks past an optional const, the type word and an optional & for a name followed by a
    // parenthesis. Nothing is consumed, so the caller can still choose how to parse. In const int
    // f( the name is at index 2 and the parenthesis at 3.
    bool isFunctionAhead() const {
        size_t i = 0;
        if (peek(i).lower == u"const")
            ++i;
        ++i; // type
        if (peek(i).kind == Tok::Op && peek(i).text == u"&")
            ++i;
        return peek(i).kind == Tok::Ident && peek(i + 1).kind == Tok::Op && peek(i + 1).text == u"(";
    }

    // A leading const is accepted but leaves no trace in the node. void is recorded in
    // lastTypeWasVoid_ and then replaced with variant, so that member is the one sign that tells
    // the two apart, and it holds for the latest call only.
    NodeP cppType() {
        acceptKw("const");
        auto t = node(K::Type);
        if (cur().kind != Tok::Ident)
            expected(QStringLiteral("тип"));
        t->text = cur().text;
        next();
        // unsigned int becomes int, while unsigned before a variable name stays the type itself:
        // unsigned n declares n.
        if (t->text.toLower() == u"unsigned" && cur().kind == Tok::Ident && cppTypeNames().contains(cur().lower)) {
            t->text = cur().text;
            next();
        }
        lastTypeWasVoid_ = t->text.toLower() == u"void";
        if (t->text.toLower() == u"variant" || lastTypeWasVoid_)
            t->text = QStringLiteral("variant");
        return t;
    }

    // Wraps the element type for sizes written after the name, and returns it unchanged when there
    // are none. Each size n becomes a range 0..n-1 and the element type is the last child: int
    // a[2][3] gives one array node with the children 0..1, 0..2 and int. Sizes must be integer
    // literals above zero; the name of a constant is not accepted.
    NodeP arraySuffix(NodeP elem) {
        if (!isOp("["))
            return elem;
        auto t = node(K::Type);
        t->text = QStringLiteral("array");
        while (acceptOp("[")) {
            if (cur().kind != Tok::Number || cur().value.type() != ValueType::Integer)
                expected(QStringLiteral("целое число"));
            int64_t n = cur().value.rawInt();
            if (n <= 0)
                fail(QStringLiteral("Неверный размер массива"));
            auto r = node(K::Range);
            r->add(literal(Value(int64_t(0)), cur()));
            r->add(literal(Value(n - 1), cur()));
            next();
            expectOp("]");
            t->add(std::move(r));
        }
        t->add(std::move(elem));
        return t;
    }

    // Deep copy, including position and flags. A node belongs to one parent, so a type shared by
    // several names has to be copied for each.
    static NodeP clone(const ast::Node &n) {
        auto c = ast::make(n.kind, n.line, n.col);
        c->text = n.text;
        c->value = n.value;
        c->op = n.op;
        c->flags = n.flags;
        for (const auto &k : n.kids)
            c->add(clone(*k));
        return c;
    }

    // The type is parsed once and each name wraps its own copy with its own brackets: int a[3], b
    // = 2 makes a an array 0..2 and b a plain int with the initial value 2. The closing semicolon
    // is left to the caller, because forStatement() demands it where the others let a line break
    // stand in.
    NodeP cppDeclaration() {
        auto decl = node(K::VarDecl);
        NodeP type = cppType();
        do {
            auto v = node(K::Var);
            v->text = ident();
            v->add(arraySuffix(clone(*type)));
            v->add(acceptOp("=") ? assign() : empty());
            decl->add(std::move(v));
        } while (acceptOp(","));
        return decl;
    }

    NodeP cppFunction() {
        auto r = node(K::Routine);
        NodeP type = cppType();
        // Saved now because cppType() overwrites the member for each parameter: in void f(int a)
        // it would be false by the time the return type is added.
        const bool isVoid = lastTypeWasVoid_;
        acceptOp("&");
        r->text = ident();
        auto params = node(K::Params);
        expectOp("(");
        if (!isOp(")")) {
            do {
                // f(void) means no parameters. The look at the next token keeps void followed by a
                // name as an ordinary parameter, whose type becomes variant.
                if (isKw("void") && isOpAt(1, ")")) {
                    next();
                    break;
                }
                auto p = node(K::Param);
                // Looked at but not consumed, since cppType() reads the const itself and does not
                // report it.
                if (isKw("const"))
                    p->flags |= ast::fConst;
                NodeP pt = cppType();
                if (acceptOp("&"))
                    p->flags |= ast::fVar;
                p->text = ident();
                p->add(arraySuffix(std::move(pt)));
                p->add(acceptOp("=") ? assign() : empty());
                params->add(std::move(p));
            } while (acceptOp(","));
        }
        expectOp(")");
        r->add(std::move(params));
        if (!isVoid) {
            r->flags |= ast::fFunction;
            r->add(std::move(type));
        } else {
            r->add(empty());
        }
        // Variables of a C-like routine are declared among its statements, so the locals block is
        // empty. It is there to keep the body in fourth place, as in the Pascal parser.
        r->add(node(K::Block));
        r->add(block());
        return r;
    }
    bool lastTypeWasVoid_ = false;

    // The routine gets fFunction unconditionally, as the syntax has no way to say that nothing is
    // returned. Parameter types and the return type are Empty nodes. In function f(a, b = 2) the
    // second child of b is the value 2 and that of a is Empty.
    NodeP jsFunction() {
        auto r = node(K::Routine);
        expectKw("function");
        r->text = ident();
        r->flags |= ast::fFunction;
        auto params = node(K::Params);
        expectOp("(");
        if (!isOp(")")) {
            do {
                auto p = node(K::Param);
                p->text = ident();
                p->add(empty());
                p->add(acceptOp("=") ? assign() : empty());
                params->add(std::move(p));
            } while (acceptOp(","));
        }
        expectOp(")");
        r->add(std::move(params));
        r->add(empty());
        r->add(node(K::Block));
        r->add(block());
        return r;
    }

    // ----- statements

    NodeP block() {
        Depth d(*this);
        auto b = node(K::Block);
        expectOp("{");
        while (!isOp("}")) {
            // Without this test an unclosed block would be reported by primary() as a missing
            // expression.
            if (atEnd())
                expected(QStringLiteral("'}'"));
            if (acceptOp(";"))
                continue;
            b->add(statement());
        }
        expectOp("}");
        return checked(std::move(b));
    }

    NodeP jsVar() {
        auto decl = node(K::VarDecl);
        expectKw("var");
        do {
            auto v = node(K::Var);
            v->text = ident();
            v->add(empty());
            v->add(acceptOp("=") ? assign() : empty());
            decl->add(std::move(v));
        } while (acceptOp(","));
        return decl;
    }

    NodeP statement() {
        Depth d(*this);
        // Copied before anything is consumed, so the node gets the position of the statement's
        // first token and not of the one reached later.
        Token t = cur();
        if (isOp("{"))
            return block();
        if (acceptOp(";"))
            return nodeAt(K::Empty, t);
        if (!cpp_ && isKw("var")) {
            NodeP v = jsVar();
            acceptSemicolon();
            return v;
        }
        if (!cpp_ && isKw("function"))
            fail(QStringLiteral("Вложенные функции не поддерживаются"));
        // A type name alone does not prove a declaration. A following parenthesis, dot or = means
        // that the word is used as a value: int(x) is an expression and word = 5 assigns to a
        // variable called word.
        if (cpp_ && typeStart() && !isOpAt(1, "(") && !isOpAt(1, ".") && !isOpAt(1, "=")) {
            if (isFunctionAhead())
                fail(QStringLiteral("Вложенные функции не поддерживаются"));
            NodeP v = cppDeclaration();
            acceptSemicolon();
            return v;
        }
        if (acceptKw("if")) {
            auto s = nodeAt(K::If, t);
            expectOp("(");
            s->add(expr());
            expectOp(")");
            s->add(statement());
            if (acceptKw("else"))
                s->add(statement());
            return checked(std::move(s));
        }
        if (acceptKw("while")) {
            auto s = nodeAt(K::While, t);
            expectOp("(");
            s->add(expr());
            expectOp(")");
            s->add(statement());
            return checked(std::move(s));
        }
        if (acceptKw("do")) {
            auto s = nodeAt(K::DoLoop, t);
            // The body is read first but stored second, which gives DoLoop the same child order as
            // While: condition, then body.
            NodeP body = statement();
            expectKw("while");
            expectOp("(");
            s->add(expr());
            expectOp(")");
            s->add(std::move(body));
            acceptSemicolon();
            return checked(std::move(s));
        }
        if (acceptKw("for"))
            return forStatement(t);
        if (acceptKw("switch"))
            return switchStatement(t);
        if (acceptKw("break")) {
            acceptSemicolon();
            return nodeAt(K::Break, t);
        }
        if (acceptKw("continue")) {
            acceptSemicolon();
            return nodeAt(K::Continue, t);
        }
        if (acceptKw("return")) {
            auto s = nodeAt(K::Exit, t);
            // The value has to start on the same line as return. After a line break the return is
            // empty and the next line is a statement of its own.
            if (!isOp(";") && !isOp("}") && !atEnd() && !cur().newlineBefore)
                s->add(expr());
            acceptSemicolon();
            return s;
        }
        if (acceptKw("throw")) {
            auto s = nodeAt(K::Raise, t);
            s->add(expr());
            acceptSemicolon();
            return s;
        }
        if (acceptKw("try"))
            return tryStatement(t);
        if (cpp_ && acceptKw("delete")) {
            auto s = nodeAt(K::Delete, t);
            s->add(expr());
            acceptSemicolon();
            return s;
        }
        NodeP e = expr();
        acceptSemicolon();
        // Op::None on an AssignExpr marks the plain =. At statement level it turns into Assign by
        // moving its two children over; compound forms like x += 1 stay expressions inside an
        // ExprStmt. In a = b = c only the outer assignment is converted.
        if (e->kind == K::AssignExpr && e->op == Op::None) {
            auto s = nodeAt(K::Assign, t);
            for (auto &k : e->kids)
                s->add(std::move(k));
            return s;
        }
        auto s = nodeAt(K::ExprStmt, t);
        s->add(std::move(e));
        return s;
    }

    NodeP forStatement(const Token &t) {
        expectOp("(");
        // for (x in coll), for (var x in coll)
        size_t save = p_;
        if (!cpp_) {
            acceptKw("var");
            // No operator level handles "in", so this form must be recognised before expr() is
            // tried.
            if (isIdent() && isKwAt(1, "in")) {
                auto s = nodeAt(K::ForIn, t);
                auto v = node(K::Name);
                v->text = ident();
                next(); // in
                s->add(std::move(v));
                s->add(expr());
                expectOp(")");
                s->add(statement());
                // save still points at the first token after the parenthesis, so t_[save] shows
                // whether var was written and t_[save + 1] is the variable's name. With var, the
                // loop is wrapped in a block that declares the name first: for (var x in c)
                // becomes a block of VarDecl x and ForIn.
                if (t_[save].lower == u"var") {
                    // the loop variable is declared by the var
                    auto decl = nodeAt(K::VarDecl, t);
                    auto var = nodeAt(K::Var, t_[save + 1]);
                    var->text = t_[save + 1].text;
                    var->add(empty());
                    var->add(empty());
                    decl->add(std::move(var));
                    auto b = nodeAt(K::Block, t);
                    b->add(std::move(decl));
                    b->add(checked(std::move(s)));
                    return b;
                }
                return checked(std::move(s));
            }
            // Not a for-in: go back, since jsVar() expects to read the var itself.
            p_ = save;
        }
        // ForC has four children in fixed order: start, condition, step, body. for (;;) fills the
        // first three with Empty nodes. The semicolons are demanded with expectOp(), because here
        // a line break must not replace one.
        auto s = nodeAt(K::ForC, t);
        if (acceptOp(";")) {
            s->add(empty());
        } else {
            Token it = cur();
            if (!cpp_ && isKw("var"))
                s->add(jsVar());
            else if (cpp_ && typeStart())
                s->add(cppDeclaration());
            else {
                // Unlike in statement(), a plain i = 0 stays an AssignExpr here, inside the
                // ExprStmt.
                auto es = nodeAt(K::ExprStmt, it);
                es->add(expr());
                s->add(std::move(es));
            }
            expectOp(";");
        }
        s->add(isOp(";") ? empty() : expr());
        expectOp(";");
        s->add(isOp(")") ? empty() : expr());
        expectOp(")");
        s->add(statement());
        return checked(std::move(s));
    }

    // The first child is the tested value, the rest are SwitchCase nodes in source order. Each
    // begins with its label, Empty for default, followed by its statements. Labels that share code
    // are not merged: case 1: case 2: f(); gives a case 1 without statements and a case 2 with the
    // call.
    NodeP switchStatement(const Token &t) {
        auto s = nodeAt(K::Switch, t);
        expectOp("(");
        s->add(expr());
        expectOp(")");
        expectOp("{");
        while (!isOp("}")) {
            if (atEnd())
                expected(QStringLiteral("'}'"));
            auto c = node(K::SwitchCase);
            if (acceptKw("case")) {
                c->add(expr());
            } else if (acceptKw("default")) {
                c->add(empty());
            } else {
                expected(QStringLiteral("'case' или 'default'"));
            }
            expectOp(":");
            while (!isKw("case") && !isKw("default") && !isOp("}")) {
                if (atEnd())
                    expected(QStringLiteral("'}'"));
                c->add(statement());
            }
            s->add(std::move(c));
        }
        expectOp("}");
        return checked(std::move(s));
    }

    // The node gets three children: the block, Except or Empty, and Finally or Empty. The check at
    // the end relies on these positions when it reads kids[1] and kids[2] to reject a try with
    // neither part.
    NodeP tryStatement(const Token &t) {
        auto s = nodeAt(K::Try, t);
        s->add(block());
        if (acceptKw("catch")) {
            auto e = node(K::Except);
            expectOp("(");
            // The three dots arrive as separate tokens. The text of the Except node is left unset,
            // as no variable receives the exception.
            if (acceptOp(".")) {
                expectOp(".");
                expectOp(".");
            } else {
                // In catch (E e) two names in a row mean that the first is a type, which is
                // skipped and not kept in the tree. A single name, as in catch (e), is the
                // variable.
                if (cpp_ && isIdentAt(0) && isIdentAt(1))
                    next(); // the exception's type
                e->text = ident();
            }
            expectOp(")");
            e->add(block());
            s->add(std::move(e));
        } else {
            s->add(empty());
        }
        if (acceptKw("finally")) {
            auto f = node(K::Finally);
            f->add(block());
            s->add(std::move(f));
        } else {
            s->add(empty());
        }
        if (s->kids[1]->kind == K::Empty && s->kids[2]->kind == K::Empty)
            expected(QStringLiteral("'catch' или 'finally'"));
        return checked(std::move(s));
    }

    // ----- expressions

    NodeP expr() { return assign(); }

    // Right associative through the recursive call: a = b = 1 is read as a = (b = 1).
    NodeP assign() {
        Depth d(*this);
        NodeP l = conditional();
        Token t = cur();
        static const std::pair<const char *, Op> ops[] = {
            {"=", Op::None},      {"+=", Op::AddConcat}, {"-=", Op::Sub},     {"*=", Op::Mul},
            {"/=", Op::DivReal},  {"%=", Op::ModC},      {"&=", Op::BitAnd},  {"|=", Op::BitOr},
            {"^=", Op::BitXor},   {"<<=", Op::Shl},      {">>=", Op::Sar},    {">>>=", Op::Shr}};
        for (const auto &[text, op] : ops) {
            if (isOp(text)) {
                next();
                auto a = nodeAt(K::AssignExpr, t);
                // The table holds the JScript meaning of /=. C++Script gets DivC, in step with
                // multiplicative().
                a->op = op == Op::DivReal && cpp_ ? Op::DivC : op;
                a->add(std::move(l));
                a->add(assign());
                return checked(std::move(a));
            }
        }
        return l;
    }

    // Both branches go through assign(), so a ? b : c ? d : e is read as a ? b : (c ? d : e).
    NodeP conditional() {
        NodeP c = logicalOr();
        if (!isOp("?"))
            return c;
        Token t = cur();
        next();
        auto n = nodeAt(K::Cond, t);
        n->add(std::move(c));
        n->add(assign());
        expectOp(":");
        n->add(assign());
        return checked(std::move(n));
    }

    // One left-associative level: each new operator wraps what has been read so far, so a - b - c
    // becomes (a - b) - c. The loop keeps a long chain from deepening the recursion. Op::None
    // stands for "no operator found" and so cannot be listed in ops. The methods below are ordered
    // from the weakest binding to the strongest.
    template <class Next> NodeP level(Next nextLevel, std::initializer_list<std::pair<const char *, Op>> ops) {
        NodeP l = (this->*nextLevel)();
        for (;;) {
            Token t = cur();
            Op found = Op::None;
            for (const auto &[text, op] : ops)
                if (isOp(text)) {
                    found = op;
                    break;
                }
            if (found == Op::None)
                return l;
            next();
            l = binary(found, std::move(l), (this->*nextLevel)(), t);
        }
    }

    NodeP logicalOr() { return level(&CParser::logicalAnd, {{"||", Op::LOr}}); }
    NodeP logicalAnd() { return level(&CParser::bitOr, {{"&&", Op::LAnd}}); }
    NodeP bitOr() { return level(&CParser::bitXor, {{"|", Op::BitOr}}); }
    NodeP bitXor() { return level(&CParser::bitAnd, {{"^", Op::BitXor}}); }
    // As in C, & binds weaker than ==, so a & 1 == 0 is read as a & (1 == 0).
    NodeP bitAnd() { return level(&CParser::equality, {{"&", Op::BitAnd}}); }
    NodeP equality() {
        return level(&CParser::relational,
                     {{"===", Op::StrictEq}, {"!==", Op::StrictNe}, {"==", Op::Eq}, {"!=", Op::Ne}});
    }
    NodeP relational() {
        return level(&CParser::shift, {{"<=", Op::Le}, {">=", Op::Ge}, {"<", Op::Lt}, {">", Op::Gt}});
    }
    NodeP shift() { return level(&CParser::additive, {{">>>", Op::Shr}, {"<<", Op::Shl}, {">>", Op::Sar}}); }
    NodeP additive() { return level(&CParser::multiplicative, {{"+", Op::AddConcat}, {"-", Op::Sub}}); }
    NodeP multiplicative() {
        return level(&CParser::unaryExpr, {{"*", Op::Mul}, {"/", cpp_ ? Op::DivC : Op::DivReal}, {"%", Op::ModC}});
    }

    NodeP unaryExpr() {
        Depth d(*this);
        Token t = cur();
        if (acceptOp("!"))
            return unary(Op::LNot, unaryExpr(), t);
        if (acceptOp("~"))
            return unary(Op::BitNot, unaryExpr(), t);
        if (acceptOp("-"))
            return unary(Op::Neg, unaryExpr(), t);
        if (acceptOp("+"))
            return unary(Op::Plus, unaryExpr(), t);
        if (isOp("++") || isOp("--")) {
            bool inc = isOp("++");
            next();
            auto n = nodeAt(K::IncDec, t);
            // Prefix and postfix forms share IncDec: value is the step and fPrefix tells them
            // apart. ++x gives 1 with the flag, x-- gives -1 without it.
            n->value = Value(int64_t(inc ? 1 : -1));
            n->flags |= ast::fPrefix;
            n->add(unaryExpr());
            return checked(std::move(n));
        }
        // &Name makes a routine reference. Without a name after it, the & falls through to
        // primary(), which rejects it.
        if (cpp_ && isOp("&") && isIdentAt(1)) {
            next();
            auto n = nodeAt(K::RoutineRef, t);
            n->text = ident();
            return n;
        }
        return postfix();
    }

    // Each suffix takes what was read so far as its first child, so a.b(1)[2] becomes an Index of
    // a Call of the Member b.
    NodeP postfix() {
        Token t = cur();
        NodeP e = primary();
        for (;;) {
            Token at = cur();
            if (acceptOp(".")) {
                auto m = node(K::Member);
                // Tested by token kind and not with ident(), so reserved words are valid member
                // names, as in x.delete.
                if (cur().kind != Tok::Ident)
                    expected(QStringLiteral("идентификатор"));
                m->text = cur().text;
                next();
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
                c->flags |= ast::fParens;
                c->add(std::move(e));
                if (!isOp(")")) {
                    do
                        c->add(assign());
                    while (acceptOp(","));
                }
                expectOp(")");
                e = checked(std::move(c));
            } else if ((isOp("++") || isOp("--")) && !cur().newlineBefore) {
                // A line break before ++ or -- ends the expression, so the operator goes to the
                // next statement. The [ and ( suffixes have no such test: a line that begins with
                // ( continues the expression above it.
                auto n = nodeAt(K::IncDec, at);
                n->value = Value(int64_t(isOp("++") ? 1 : -1));
                next();
                n->add(std::move(e));
                e = checked(std::move(n));
            } else {
                return e;
            }
        }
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
        if (acceptKw("null") || (cpp_ && (acceptKw("nil") || acceptKw("NULL"))))
            return literal(Value::null(), t);
        // undefined is a default Value(), distinct from the Value::null() of null.
        if (!cpp_ && acceptKw("undefined"))
            return literal(Value(), t);
        // Parentheses leave no node of their own; the grouping shows in the shape of the tree.
        if (acceptOp("(")) {
            NodeP e = expr();
            expectOp(")");
            return e;
        }
        if (acceptOp("[")) {
            auto s = nodeAt(K::SetLit, t);
            if (!isOp("]")) {
                do
                    s->add(assign());
                while (acceptOp(","));
            }
            expectOp("]");
            return checked(std::move(s));
        }
        // new T and new T() give the same node, with arguments as its children. Suffixes are left
        // to postfix(), so in new T().Run() the member is taken from the new object.
        if (acceptKw("new")) {
            auto n = nodeAt(K::New, t);
            if (cur().kind != Tok::Ident)
                expected(QStringLiteral("имя класса"));
            n->text = cur().text;
            next();
            if (acceptOp("(")) {
                if (!isOp(")")) {
                    do
                        n->add(assign());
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
        expected(QStringLiteral("выражение"));
    }
};

} // namespace

NodeP parseJScript(const QString &source, int maxNesting) {
    CParser p(tokenize(source, Dialect::JScript), maxNesting, false);
    return p.program();
}

NodeP parseCpp(const QString &source, int maxNesting) {
    CParser p(tokenize(source, Dialect::Cpp), maxNesting, true);
    return p.program();
}

// The tokenizer gets the dialect as it is, but the parser knows two cases: anything other than Cpp
// is read by the JScript rules.
NodeP parseCExpression(const QString &source, Dialect dialect, int maxNesting) {
    CParser p(tokenize(source, dialect), maxNesting, dialect == Dialect::Cpp);
    return p.expression();
}

} // namespace platform::script
