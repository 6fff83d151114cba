#include "RecordListView.h"

#include <gtest/gtest.h>

TEST(RecordIdsMime, LittleEndianRoundTrip) {
    const std::vector<int32_t> ids{1, -2, 0x01020304, INT32_MIN};
    const QByteArray b = encodeRecordIds(ids);
    ASSERT_EQ(b.size(), 16);
    EXPECT_EQ(static_cast<unsigned char>(b[8]), 0x04);
    EXPECT_EQ(static_cast<unsigned char>(b[11]), 0x01);
    EXPECT_EQ(decodeRecordIds(b), ids);
}
