#pragma once
// The tokenizer of the four languages: one scanner, the rules of each language switched by a
// dialect value.
#include "Value.h"

#include <QString>

#include <vector>

namespace platform::script {

enum class Dialect : uint8_t { Pascal, Basic, JScript, Cpp };

// Raised by the front ends and the compiler; becomes the CompileError of the interpreter.
struct CompileFailure {
    QString message;
    int line;
    int column;
};

enum class Tok : uint8_t { Ident, Number, String, Op, Newline, End };

struct Token {
    Tok kind = Tok::End;
    QString text;  // identifiers and operators as written
    QString lower; // identifiers in lower case
    Value value;   // numbers and strings
    int line = 1;
    int col = 1;
    bool newlineBefore = false; // a line break lies between this token and the one before
};

// Splits the whole source; raises CompileFailure on a malformed token.
std::vector<Token> tokenize(const QString &source, Dialect dialect);

// Identifier letters: Latin and Cyrillic letters (any Unicode letter), digits after the first, "_".
bool isIdentStart(QChar c);
bool isIdentPart(QChar c);

} // namespace platform::script
