// The ratio formulas of the metering records as every reader of them evaluates them.
#include "Platform/Formula/Formula.h"

#include <gtest/gtest.h>
#include <string>

namespace {

using platform::formula::evaluate;
using platform::formula::ratioValue;

TEST(Formula, RatiosOfTheRecordTexts) {
    const struct {
        std::string text;
        std::optional<int64_t> ratio;
    } cases[] = {
        {"100/5", 20},         {"150/5", 30},       {"100/3", 33},        {"2*3", 6},
        {"1,5*2", 3},          {"1.5*2", 3},        {"100", 100},         {" (6000+0) / 100 ", 60},
        {"-7/2", -3},          {"2*-3", -6},        {"10-2-3", 5},        {"8/2/2", 2},
        {"1/0", std::nullopt}, {"abc", std::nullopt}, {"", std::nullopt}, {"5/", std::nullopt},
        {"(1+2", std::nullopt}, {"1..2", std::nullopt}, {"2 3", std::nullopt},
        {"1e3", std::nullopt}, {"1" + std::string(300, '0'), std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ratioValue(c.text), c.ratio) << "'" << c.text << "'";
}

TEST(Formula, TheLengthAndNestingBounds) {
    // 256 characters are evaluated, 257 are not.
    std::string at = "1" + std::string(253, ' ') + "+1";
    ASSERT_EQ(at.size(), 256u);
    EXPECT_EQ(evaluate(at), 2.0);
    EXPECT_EQ(evaluate(at + " "), std::nullopt);
    // Deep nesting ends with a refusal, not with the stack.
    EXPECT_EQ(evaluate(std::string(60, '(') + "1" + std::string(60, ')')), 1.0);
    EXPECT_EQ(evaluate(std::string(120, '(') + "1" + std::string(120, ')')), std::nullopt);
    EXPECT_EQ(evaluate(std::string(200, '-') + "1"), std::nullopt);
}

} // namespace
