#include "DA_Types.h"

#include <gtest/gtest.h>

TEST(DA_Types, HeadEquality) {
    struct Case {
        TPasspHead a, b;
        bool equal;
    } cases[] = {
        {{0, 1, 1, 10}, {0, 1, 2, 10}, true},     // group ignored for ordinary types
        {{0, 222, 1, 10}, {0, 222, 2, 10}, false}, // ... but not for controller passports
        {{0, 223, 1, 10}, {0, 223, 2, 10}, false},
        {{0, 223, 3, 10}, {0, 223, 3, 10}, true},
        {{1, 1, 0, 10}, {2, 1, 0, 10}, false},
        {{1, 1, 0, 10}, {1, 2, 0, 10}, false},
        {{1, 1, 0, 10}, {1, 1, 0, 11}, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(samePassport(c.a, c.b), c.equal) << int(c.a.PasspType) << " " << int(c.a.GroupID);
}
