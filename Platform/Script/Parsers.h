#pragma once
// The four front ends: each turns source text into the common syntax tree (ast::K::Program) or
// raises CompileFailure with the position of the fault.
#include "Ast.h"
#include "Lexer.h"

#include <QString>

namespace platform::script {

ast::NodeP parsePascal(const QString &source, int maxNesting);
ast::NodeP parseBasic(const QString &source, int maxNesting);
ast::NodeP parseJScript(const QString &source, int maxNesting);
ast::NodeP parseCpp(const QString &source, int maxNesting);
ast::NodeP parseProgram(const QString &source, Dialect dialect, int maxNesting);

// One expression of the dialect (Interpreter::evaluate).
ast::NodeP parseExpression(const QString &source, Dialect dialect, int maxNesting);
// A routine heading in Pascal: "function Name(params): Type" (host method declarations).
ast::NodeP parsePascalHeading(const QString &source);

// The common token walking of the front ends.
class ParserBase {
  public:
    ParserBase(std::vector<Token> tokens, int maxNesting) : t_(std::move(tokens)), maxNesting_(maxNesting) {}

  protected:
    std::vector<Token> t_;
    size_t p_ = 0;
    int depth_ = 0;
    int maxNesting_;

    const Token &cur() const { return t_[p_]; }
    const Token &peek(size_t n = 1) const { return t_[std::min(p_ + n, t_.size() - 1)]; }
    bool atEnd() const { return cur().kind == Tok::End; }
    void next() {
        if (p_ + 1 < t_.size())
            ++p_;
    }
    bool isOp(const char *op) const { return cur().kind == Tok::Op && cur().text == QLatin1String(op); }
    bool isOpAt(size_t n, const char *op) const {
        const Token &t = peek(n);
        return t.kind == Tok::Op && t.text == QLatin1String(op);
    }
    bool isKw(const char *kw) const { return cur().kind == Tok::Ident && cur().lower == QLatin1String(kw); }
    bool isKwAt(size_t n, const char *kw) const {
        const Token &t = peek(n);
        return t.kind == Tok::Ident && t.lower == QLatin1String(kw);
    }
    bool acceptOp(const char *op) {
        if (!isOp(op))
            return false;
        next();
        return true;
    }
    bool acceptKw(const char *kw) {
        if (!isKw(kw))
            return false;
        next();
        return true;
    }
    [[noreturn]] void fail(const QString &msg) const {
        if (atEnd())
            throw CompileFailure{QStringLiteral("Неожиданный конец текста: %1").arg(msg), cur().line, cur().col};
        throw CompileFailure{msg, cur().line, cur().col};
    }
    [[noreturn]] void expected(const QString &what) const { fail(QStringLiteral("Ожидается %1").arg(what)); }
    void expectOp(const char *op) {
        if (!acceptOp(op))
            expected(QStringLiteral("'%1'").arg(QLatin1String(op)));
    }
    void expectKw(const char *kw) {
        if (!acceptKw(kw))
            expected(QStringLiteral("'%1'").arg(QLatin1String(kw)));
    }
    ast::NodeP node(ast::K k) const { return ast::make(k, cur().line, cur().col); }
    ast::NodeP nodeAt(ast::K k, const Token &t) const { return ast::make(k, t.line, t.col); }
    // The subtree height bound, against hostile nesting.
    ast::NodeP checked(ast::NodeP n) const {
        if (n->depth > maxNesting_)
            throw CompileFailure{QStringLiteral("Слишком глубокая вложенность"), n->line, n->col};
        return n;
    }
    struct Depth {
        ParserBase &p;
        // the recursion of the parser itself: a few calls per level of nesting
        explicit Depth(ParserBase &pp) : p(pp) {
            if (++p.depth_ > 4 * p.maxNesting_)
                p.fail(QStringLiteral("Слишком глубокая вложенность"));
        }
        ~Depth() { --p.depth_; }
    };
    ast::NodeP binary(ast::Op op, ast::NodeP l, ast::NodeP r, const Token &at) const {
        auto b = nodeAt(ast::K::Binary, at);
        b->op = op;
        b->add(std::move(l));
        b->add(std::move(r));
        return checked(std::move(b));
    }
    ast::NodeP unary(ast::Op op, ast::NodeP e, const Token &at) const {
        auto u = nodeAt(ast::K::Unary, at);
        u->op = op;
        u->add(std::move(e));
        return checked(std::move(u));
    }
    ast::NodeP literal(const Value &v, const Token &at) const {
        auto n = nodeAt(ast::K::Literal, at);
        n->value = v;
        return n;
    }
    ast::NodeP empty() const { return node(ast::K::Empty); }
};

} // namespace platform::script
