/*
 * Evaluates short arithmetic texts to a double, or to a whole number truncated towards zero.
 * evaluate checks the length and hands the text to a Parser that lives for one call; its methods
 * share the position pos_ and return false on the first error, which ends as an empty result.
 * ratioValue builds on evaluate.
 */
#include "Formula.h"

#include <charconv>
#include <cmath>
#include <string>

namespace platform::formula {
namespace {

// Recursive descent: sum = product {(+|-) product}, product = factor {(*|/) factor},
// factor = number | (sum) | (+|-) factor.
class Parser {
  public:
    explicit Parser(std::string_view text) : t_(text) {}

    // Good for one call, since pos_ is not reset. Text left over, as in "2 3", refuses the whole
    // formula.
    std::optional<double> value() {
        double v = 0;
        if (!sum(v))
            return std::nullopt;
        skip();
        if (pos_ != t_.size() || !std::isfinite(v))
            return std::nullopt;
        return v;
    }

  private:
    static bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
    void skip() {
        while (pos_ < t_.size() && isBlank(t_[pos_]))
            ++pos_;
    }
    // Skips blanks but does not consume the character; the caller advances pos_.
    bool at(char c) {
        skip();
        return pos_ < t_.size() && t_[pos_] == c;
    }
    bool sum(double &v) {
        if (!product(v))
            return false;
        // Looping instead of recursing makes it left-associative: 10-2-3 is 5.
        while (at('+') || at('-')) {
            const char op = t_[pos_++];
            double r = 0;
            if (!product(r))
                return false;
            v = op == '+' ? v + r : v - r;
        }
        return true;
    }
    bool product(double &v) {
        if (!factor(v))
            return false;
        while (at('*') || at('/')) {
            const char op = t_[pos_++];
            double r = 0;
            if (!factor(r))
                return false;
            // Also catches -0.0, which compares equal to 0.
            if (op == '/' && r == 0)
                return false;
            v = op == '*' ? v * r : v / r;
        }
        return true;
    }
    bool factor(double &v) {
        skip();
        // Every recursion passes through factor, so this bounds signs and parentheses alike.
        if (pos_ >= t_.size() || depth_ >= kMaxDepth)
            return false;
        ++depth_;
        bool ok = false;
        if (t_[pos_] == '(') {
            ++pos_;
            ok = sum(v) && at(')');
            if (ok)
                ++pos_;
        } else if (t_[pos_] == '-' || t_[pos_] == '+') {
            const bool negative = t_[pos_++] == '-';
            ok = factor(v);
            if (negative)
                v = -v;
        } else {
            ok = number(v);
        }
        // Reached on failure too, so depth_ counts nesting and not factors.
        --depth_;
        return ok;
    }
    bool number(double &v) {
        std::string digits;
        while (pos_ < t_.size() && ((t_[pos_] >= '0' && t_[pos_] <= '9') || t_[pos_] == '.' || t_[pos_] == ','))
            digits.push_back(t_[pos_] == ',' ? '.' : t_[pos_]), ++pos_;
        if (digits.empty())
            return false;
        const auto r = std::from_chars(digits.data(), digits.data() + digits.size(), v);
        // All characters must be used: "1..2" stops at the second point and is refused.
        return r.ec == std::errc() && r.ptr == digits.data() + digits.size();
    }

    static constexpr int kMaxDepth = 64;
    std::string_view t_;
    size_t pos_ = 0;
    int depth_ = 0;
};

} // namespace

std::optional<double> evaluate(std::string_view text) {
    if (text.size() > kMaxFormulaLength)
        return std::nullopt;
    return Parser(text).value();
}

std::optional<int64_t> ratioValue(std::string_view text) {
    const std::optional<double> v = evaluate(text);
    // Keeps the cast below within int64_t, where it is defined.
    if (!v || std::fabs(*v) > 1e15)
        return std::nullopt;
    return static_cast<int64_t>(std::trunc(*v));
}

} // namespace platform::formula
