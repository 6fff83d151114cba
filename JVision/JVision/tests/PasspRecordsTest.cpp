// The HMI's passport records: handles and the states the client library writes to stay where they
// are however many records follow, until the list is cleared.
#include "PasspRecords.h"

#include <gtest/gtest.h>

#include <vector>

TEST(PasspRecords, RecordsAndStatesNeverMove) {
    jv::TPasspRecordList list;
    std::vector<TPasspHandleRecord *> made;
    std::vector<const TPasspState *> states;
    const int count = 20000; // several blocks of the largest size
    for (int i = 0; i < count; ++i) {
        const TPasspHead head{uint8_t(i % 3), 1, 1, uint16_t(i / 3)};
        TPasspHandleRecord *r = list.Add(head);
        ASSERT_NE(r, nullptr);
        made.push_back(r);
        states.push_back(&r->State);
        r->State.Value.AsFloat = float(i);
    }
    ASSERT_EQ(list.ActiveCount(), count);
    for (int i = 0; i < count; ++i) {
        const TPasspHead head{uint8_t(i % 3), 1, 1, uint16_t(i / 3)};
        TPasspHandleRecord *r = list.Find(head);
        ASSERT_EQ(r, made[size_t(i)]) << i;
        EXPECT_EQ(&r->State, states[size_t(i)]);
        EXPECT_TRUE(samePassport(r->State.Head, head));
        EXPECT_EQ(r->State.State, psNotPolledYet);
        EXPECT_EQ(r->State.Value.AsFloat, float(i));
        EXPECT_TRUE(list.IsActive(r));
        // Two records never share a state.
        if (i > 0)
            EXPECT_NE(&r->State, states[size_t(i - 1)]);
    }
    jv::TPasspRecordList other;
    EXPECT_FALSE(other.IsActive(made.front()));
    EXPECT_FALSE(list.IsActive(nullptr));

    // Retired records stay readable memory and are refused; new ones are fresh.
    list.RetireAll();
    EXPECT_EQ(list.ActiveCount(), 0);
    EXPECT_FALSE(list.IsActive(made.back()));
    EXPECT_EQ(made.back()->State.State, psNotPolledYet);
    EXPECT_EQ(list.Find(made.back()->State.Head), nullptr);
    TPasspHandleRecord *fresh = list.Add(made.back()->State.Head);
    EXPECT_NE(fresh, made.back());
    EXPECT_TRUE(list.IsActive(fresh));
    list.Clear();
    EXPECT_EQ(list.ActiveCount(), 0);
}
