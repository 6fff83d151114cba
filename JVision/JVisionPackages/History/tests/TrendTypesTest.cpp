// The trend value types: border number texts, zones in XML, zone lists, new series colours and the
// series adapter's property lists.
#include "HistoryFixture.h"
#include "Properties.h"
#include "TrendTypes.h"

#include <gtest/gtest.h>

// Checks the trend's value types on local objects, without the history fixture, a trend or a
// window. Border numbers are turned into text and back, zones go through an XML document, zone
// lists are changed and copied, and series records get their colour and defaults. The last test
// puts the property adapter over a record in an array and writes through it.
TEST(TrendTypes, BorderNumberTexts) {
    // Three decimals are the normal form, zero included. Small and very large numbers go over to
    // an exponent: 12.5 stays "12.500", 0.1 is already "1.000e-1".
    const struct {
        double value;
        const char *text;
    } cases[] = {{0, "0.000"}, {12.5, "12.500"}, {0.1, "1.000e-1"}, {0.05, "5.000e-2"}, {1e10, "1.000e+10"},
                 {-3.25, "-3.250"}};
    for (const auto &c : cases)
        EXPECT_EQ(FormatToStr(c.value).toStdString(), c.text) << c.value;
    // Reading rounds to the same three decimals: 2.0004 gives 2.0 and 2.0006 gives 2.001. Spaces
    // around the number are ignored.
    EXPECT_FLOAT_EQ(StrToFormat(QStringLiteral("2.0004")), 2.0f);
    EXPECT_FLOAT_EQ(StrToFormat(QStringLiteral("2.0006")), 2.001f);
    EXPECT_FLOAT_EQ(StrToFormat(QStringLiteral(" 12.5 ")), 12.5f);
    EXPECT_THROW(StrToFormat(QStringLiteral("нет")), std::invalid_argument);
    EXPECT_THROW(StrToFormat(QString()), std::invalid_argument);
}

// Each field gets a value that is easy to tell from the others, and the zone is read back from the
// very element it was saved into.
TEST(TrendTypes, ZonesWithPassportBordersReadBackAsSaved) {
    TValueZones zones;
    TValueZone *z = zones.Add();
    z->ZoneName = QStringLiteral("Авария");
    z->ZoneColor = 0x00FF00;
    z->BrushStyle = 6;
    z->IsLine = true;
    z->LineWidth = 3;
    z->TopBound.ByPassport = true;
    z->TopBound.Value = 7.5f;
    z->TopBound.Passport.Head = {2, 1, 4, 300};
    z->TopBound.Passport.ValueType = 1;
    z->BottomBound.Value = -1.25f;
    TTimeZones tz;
    TTimeZone *t = tz.Add();
    // The zone runs over midnight, from 22:00 (0.917 of a day) to 6:00 (0.25). Saving must not put
    // the ends in order.
    t->LeftBound.Value = 22.0 / 24;
    t->RightBound.Value = 6.0 / 24;

    pugi::xml_document doc;
    pugi::xml_node holder = doc.append_child("ValueZone");
    z->SaveToXML(holder);
    pugi::xml_node th = doc.append_child("TimeZone");
    t->SaveToXML(th);
    TValueZone back;
    back.ReadFromXML(holder);
    EXPECT_EQ(back.ZoneName, z->ZoneName);
    EXPECT_EQ(back.ZoneColor, z->ZoneColor);
    EXPECT_EQ(back.BrushStyle, 6);
    EXPECT_TRUE(back.IsLine);
    EXPECT_EQ(back.LineWidth, 3);
    EXPECT_TRUE(back.TopBound.ByPassport);
    EXPECT_FLOAT_EQ(back.TopBound.Value, 7.5f);
    EXPECT_EQ(back.TopBound.Passport.Head.StationID, 2);
    EXPECT_EQ(back.TopBound.Passport.Head.GroupID, 4);
    EXPECT_EQ(back.TopBound.Passport.Head.PasspID, 300);
    EXPECT_EQ(back.TopBound.Passport.ValueType, 1);
    EXPECT_FALSE(back.BottomBound.ByPassport);
    EXPECT_FLOAT_EQ(back.BottomBound.Value, -1.25f);
    // A border taken from a passport shows this word in place of its number, though the 7.5 is
    // still stored.
    EXPECT_EQ(back.TopBound.GetValueStr(), QStringLiteral("(паспорт)"));
    EXPECT_EQ(back.BottomBound.GetValueStr(), QStringLiteral("-1.250"));
    TTimeZone tb;
    tb.ReadFromXML(th);
    EXPECT_DOUBLE_EQ(tb.LeftBound.Value, 22.0 / 24);
    EXPECT_DOUBLE_EQ(tb.RightBound.Value, 6.0 / 24);

    // A zone element without its borders does not read.
    pugi::xml_document bad;
    // The inner element repeats the holder's name, because a zone is saved as a child of the
    // holder it is given.
    bad.append_child("ValueZone").append_child("ValueZone").append_child("ZoneName");
    TValueZone none;
    EXPECT_THROW(none.ReadFromXML(bad.first_child()), std::runtime_error);
}

TEST(TrendTypes, ZoneListOperations) {
    TValueZones a;
    for (int i = 0; i < 3; ++i)
        a.Add()->ZoneName = QString::number(i);
    // Inserting puts the new zone before the old item 1: 0, new, 1, 2.
    a.Insert(1)->ZoneName = QStringLiteral("new");
    ASSERT_EQ(a.GetCount(), 4);
    EXPECT_EQ(a.GetItem(1)->ZoneName, QStringLiteral("new"));
    // Valid indexes are 0 to 3 here; one outside gives null instead of throwing.
    EXPECT_EQ(a.GetItem(4), nullptr);
    EXPECT_EQ(a.GetItem(-1), nullptr);
    a.Swap(0, 1);
    EXPECT_EQ(a.GetItem(0)->ZoneName, QStringLiteral("new"));
    a.Swap(0, 9); // outside: nothing
    EXPECT_EQ(a.GetItem(0)->ZoneName, QStringLiteral("new"));

    TValueZones b;
    b.Add()->ZoneName = QStringLiteral("old");
    // The target's former content is replaced, not added to: "old" is gone and the count is 4.
    a.AssignTo(b);
    ASSERT_EQ(b.GetCount(), 4);
    EXPECT_EQ(b.GetItem(0)->ZoneName, QStringLiteral("new"));
    b.GetItem(0)->TopBound.Value = 42;
    EXPECT_NE(a.GetItem(0)->TopBound.Value, 42); // deep copy
    b.DeleteItem(0);
    EXPECT_EQ(b.GetCount(), 3);
    // Growing from 3 to 5 fills the list up with new zones.
    b.SetCount(5);
    EXPECT_EQ(b.GetCount(), 5);
    b.Clear();
    EXPECT_EQ(b.GetCount(), 0);
}

TEST(TrendTypes, NewSeriesTakeTheFirstFreePaletteColour) {
    TArrayOfSeries series;
    EXPECT_EQ(NewSeriesColor(series), TColor(0x000000));
    SeriesPoints empty;
    series.push_back(empty); // an empty record counts as black
    EXPECT_EQ(NewSeriesColor(series), TColor(0x000080));
    // Takes every colour of the palette, so the next request falls back to 0xFF0000.
    for (TColor c : kSeriesPalette) {
        SeriesPoints s;
        s.SeriesColor = c;
        series.push_back(s);
    }
    EXPECT_EQ(NewSeriesColor(series), TColor(0xFF0000));
    SeriesPoints d;
    InitializeSerie(d, {});
    EXPECT_EQ(d.Name, QStringLiteral("График"));
    EXPECT_EQ(d.LineWidth, 2);
    EXPECT_EQ(d.DBParamID, -1);
    // Times are in days, so this default is one hour.
    EXPECT_DOUBLE_EQ(d.ForeTime, 1.0 / 24);
}

TEST(TrendTypes, SeriesAdapterListsItsProperties) {
    SeriesProperty p;
    TMOPropList published, stored;
    p.GetPublishedMOPropList(published);
    p.GetStoredMOPropList(stored);
    EXPECT_EQ(published.Count(), 8);
    // The stored list has one entry more than the published one.
    EXPECT_EQ(stored.Count(), 9);
    EXPECT_EQ(stored.GetItem(7)->Name, QStringLiteral("FChangeParam"));
    QStringList names;
    EXPECT_TRUE(p.GetNameValueEnum(QStringLiteral("FTypePoint"), names));
    EXPECT_EQ(names.size(), 9);
    EXPECT_EQ(names.last(), QStringLiteral("Маленькая точка"));
    // Without a series: reads 0, writes nothing.
    EXPECT_EQ(p.GetLineWidth(), 0);
    // Must pass without a series to write to. The value 5 is lost, and the record attached later
    // ends with 4.
    p.SetLineWidth(5);
    TArrayOfSeries a(1);
    // The adapter works on the caller's array through a pointer and an index, so the array has to
    // outlive its use.
    p.SetSeriesPoint(&a, 0);
    // Goes by property name, and the value still lands in the record itself.
    p.setProperty("FLineWidth", 4);
    EXPECT_EQ(a[0].LineWidth, 4);
    void *iface = nullptr;
    EXPECT_EQ(JVMOI::QueryInterface(&p, IMOProperties3::IID, &iface), JVMOI::S_OK);
}
