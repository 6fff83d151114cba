#pragma once
// Arithmetic formulas of the metering records' ratio fields ("150/5", "2*3", "1,5*2"): numbers
// with "." or "," as the decimal separator, + - * /, unary signs and parentheses. One evaluator
// for every reader of those fields, so that they agree on every text.
#include <cstdint>
#include <optional>
#include <string_view>

namespace platform::formula {

// Longest text that is evaluated; a longer one is refused.
inline constexpr size_t kMaxFormulaLength = 256;

// The value, or nothing for a text that is no formula, divides by zero, nests too deep, is longer
// than the bound or gives no finite number.
std::optional<double> evaluate(std::string_view text);

// A ratio: the value truncated towards zero, or nothing when the text cannot be evaluated or its
// value lies beyond ±1e15.
std::optional<int64_t> ratioValue(std::string_view text);

} // namespace platform::formula
