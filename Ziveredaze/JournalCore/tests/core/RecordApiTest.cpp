// The record API's reading of field texts from a record's values document.
#include "DspField.h"
#include "RecordApi.h"

#include "CommonUnits/VTDXML.h"

#include <gtest/gtest.h>

namespace {

// A field whose reading leaves the navigator on a child element of the record.
class ChildReadingField : public TDspField {
  public:
    void LoadFromNav(int32_t, TVTDXML &nav) override {
        Value.clear();
        ExtraText.clear();
        if (nav.ToElement(FIRST_CHILD, "EXTRA"))
            nav.AttrInto("V", Value);
    }
};

} // namespace

TEST(RecordApiTexts, EveryFieldReadsFromTheRoot) {
    TVTDXML nav;
    nav.ParseXML("<XML_ATTRIBUTES F1=\"первый\" F3=\"третий\" F4=\"строка&#10;вторая\">"
                 "<EXTRA V=\"ребёнок\" F3=\"чужое\"/></XML_ATTRIBUTES>");
    TDspField first;
    first.Id = 1;
    ChildReadingField child;
    child.Id = 2;
    TDspField third;
    third.Id = 3;
    std::unique_ptr<TDspField> memo = TDspFieldFactory(38);
    ASSERT_NE(memo, nullptr);
    memo->Id = 4;
    TDspField missing;
    missing.Id = 5;
    std::vector<std::string> values;
    journalcore::LoadFieldTexts(7, nav, {&first, &child, &third, memo.get(), &missing}, values);
    // The fields after the one that left the cursor on <EXTRA> still read the root's values, not
    // the child's; the memo reports its whole text.
    EXPECT_EQ(values, (std::vector<std::string>{"первый", "ребёнок", "третий", "строка\nвторая", ""}));
    EXPECT_EQ(memo->Value, "строка...");
}
