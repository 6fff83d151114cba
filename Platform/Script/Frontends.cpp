/*
 * Two entry points that pick the parser of a dialect, one for whole programs and one for single
 * expressions; both pass the nesting limit on unchanged.
 */
#include "Parsers.h"

namespace platform::script {

ast::NodeP parsePascalExpression(const QString &source, int maxNesting);
ast::NodeP parseBasicExpression(const QString &source, int maxNesting);
ast::NodeP parseCExpression(const QString &source, Dialect dialect, int maxNesting);

ast::NodeP parseProgram(const QString &source, Dialect dialect, int maxNesting) {
    switch (dialect) {
    case Dialect::Pascal: return parsePascal(source, maxNesting);
    case Dialect::Basic: return parseBasic(source, maxNesting);
    case Dialect::JScript: return parseJScript(source, maxNesting);
    case Dialect::Cpp: return parseCpp(source, maxNesting);
    }
    // Reached only when the dialect is none of the enumerators.
    return nullptr;
}

ast::NodeP parseExpression(const QString &source, Dialect dialect, int maxNesting) {
    switch (dialect) {
    case Dialect::Pascal: return parsePascalExpression(source, maxNesting);
    case Dialect::Basic: return parseBasicExpression(source, maxNesting);
    // JScript and Cpp share one expression parser, which therefore needs the dialect as an
    // argument.
    default: return parseCExpression(source, dialect, maxNesting);
    }
}

} // namespace platform::script
