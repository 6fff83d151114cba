// The parameter table: registration, the cell terms both ways, the table formed from fixture
// templates through the report layer, the cells filled by state and kind, the stored template.
#include "GridMain.h"
#include "JVisionFakeHost.h"
#include "PackageTestKit.h"
#include "Screenshot.h"

#include "Platform/Report/Document.h"

#include <QBuffer>
#include <gtest/gtest.h>

using platform::report::CellValue;
using testing_support::FakeHost;

namespace {

bool acceptAll(TGUID, const QMetaObject *, const QString &, const QString &, const QIcon *, const QString &) {
    return true;
}

const TColor kZone[5] = {0x00FF00, 0x00FFFF, 0x0080FF, 0xFF00FF, 0x0000FF};

class HxGridFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        host.handle<uint8_t(const TPasspHead *)>("GetPasspValueType",
                                                 [](const TPasspHead *h) -> uint8_t { return h && h->PasspID == 3 ? 2 : 1; });
        host.handle<bool(const TPasspHead *, TPasspInfo *)>("GetPasspInfo", [](const TPasspHead *h, TPasspInfo *i) {
            if (!h || h->PasspID > 4)
                return false;
            const char *ciphers[] = {"", "T_WATER", "P_LINE", "PUMP_ON", "[SETPOINT"};
            i->Cipher = QString::fromUtf8(ciphers[h->PasspID]);
            i->ParamName = QStringLiteral("Параметр ") + QString::number(h->PasspID);
            i->Units = QStringLiteral("°C");
            i->UpMeasuringBorder = 120;
            i->DownMeasuringBorder = 0;
            return true;
        });
        host.handle<TColor(uint8_t)>("GetAlarmColor", [](uint8_t z) { return z < 5 ? kZone[z] : TColor(0); });
        ASSERT_TRUE(hxgrid::RegisterHxGridClass(&acceptAll, &host));
    }
    void TearDown() override { hxgrid::ReleaseHxGridHost(); }

    // A template of the given cells on its first worksheet (and a second, empty one).
    static void setCells(THxGrid &g, const std::vector<std::pair<QString, int>> &cells) {
        platform::report::Worksheet &t = g.ReportTemplate.worksheet(0);
        for (const auto &[text, row] : cells)
            t.setCellValue(0, row, CellValue::string(text));
    }
    void bind(THxGrid &g) {
        g.AddAllPasspsToGroups([this](const TPasspHead &h, TPasGroup) {
            records.push_back(TPassp{});
            records.back().Head = h;
            return reinterpret_cast<TPasspHandle>(records.size());
        });
    }
    void deliver(THxGrid &g) {
        g.PasspsChanged(pgNormal, [this](TPasspHandle h, TPassp &s) {
            const auto k = reinterpret_cast<uintptr_t>(h);
            if (k == 0 || k > records.size())
                return false;
            s = records[k - 1];
            s = state.count(s.Head.PasspID) ? state[s.Head.PasspID] : s;
            return true;
        }, [](TPasspHandle) { return QString(); });
    }
    static QString text(THxGrid &g, int row, int col = 0) {
        const auto *r = g.Workbook.worksheet(0).rangeAt(col, row);
        return r ? r->value.kind() == CellValue::Kind::String ? r->value.toStringRef()
                                                              : QString::number(r->value.toDouble())
                 : QString();
    }
    static TColor back(THxGrid &g, int row) {
        const int i = g.Workbook.worksheet(0).rangeIndexAt(0, row);
        return i < 0 ? TColor(-1) : TColor(g.Workbook.worksheet(0).style(i).fill.backColor);
    }
    static TColor font(THxGrid &g, int row) {
        const int i = g.Workbook.worksheet(0).rangeIndexAt(0, row);
        return i < 0 ? TColor(-1) : TColor(g.Workbook.worksheet(0).style(i).font.color);
    }

    FakeHost host;
    QWidget mimic;
    std::vector<TPassp> records;
    std::map<uint16_t, TPassp> state;
};

TPassp analog(uint16_t n, uint8_t s, float v) {
    TPassp p{};
    p.Head = {0, 1, 1, n};
    p.State = s;
    p.ValueType = 1;
    p.Value.AsFloat = v;
    p.Time = 133000000000000000LL;
    return p;
}

TPassp discrete(uint16_t n, uint8_t s, uint8_t v) {
    TPassp p{};
    p.Head = {0, 1, 1, n};
    p.State = s;
    p.ValueType = 2;
    p.Value.AsByte = v;
    return p;
}

TEST(HxGridPackage, RegistersTheTableAndTakesTheTenServices) {
    testing_support::PackageUnderTest package(HXGRID_FILE);
    ASSERT_TRUE(package.loaded()) << package.error();
    ASSERT_TRUE(package.registered());
    ASSERT_EQ(package.classes().size(), 1u);
    const auto &c = package.classes().front();
    EXPECT_EQ(c.id, TGUID::parse("{3136F339-E195-4424-BBF2-968BA6314F82}"));
    EXPECT_STREQ(c.meta->className(), "THxGrid");
    EXPECT_EQ(c.name, QStringLiteral("Таблица параметров"));
    EXPECT_EQ(c.comments, QStringLiteral("На базе vtk Tools GridReport"));
    EXPECT_EQ(c.palettePage, QStringLiteral("Стандартные"));
    EXPECT_TRUE(c.hasIcon);
    const TGUID ten[] = {IJVOpenDialog::IID,     IJVProjectInfo::IID, IJVMnemoLoadErrors::IID, IJVTransparency::IID,
                         IJVParamPicker::IID,    IJVColorDialog::IID, IJVFontDialog::IID,      IJVExtensionsSettings::IID,
                         IJVWritePas::IID,       IJVPasspErrors::IID};
    for (const TGUID &iid : ten) {
        FakeHost host;
        host.refuse(iid);
        EXPECT_FALSE(package.registerWithHost(&host)) << iid.toString().toStdString();
    }
    FakeHost host;
    EXPECT_TRUE(package.registerWithHost(&host));
    const auto trip = testing_support::saveLoadSave(*package.find("THxGrid"), [](TControl *) {});
    EXPECT_EQ(trip.first, trip.second);
    EXPECT_NE(trip.first.find("ControlData"), std::string::npos);
}

TEST_F(HxGridFixture, PropertyLists) {
    THxGrid g(&mimic);
    TMOPropList published, stored;
    g.GetPublishedMOPropList(published);
    g.GetStoredMOPropList(stored);
    EXPECT_EQ(published.Count(), 31);
    EXPECT_EQ(stored.Count(), 34);
    EXPECT_EQ(published.GetItem(27)->Name, QStringLiteral("Exporthtml"));
    EXPECT_EQ(stored.GetItem(30)->Name, QStringLiteral("ShowAlarm"));
    EXPECT_EQ(stored.GetItem(33)->Name, QStringLiteral("UseScript"));
    for (int i = 0; i < stored.Count(); ++i)
        EXPECT_TRUE(g.property(stored.GetItem(i)->Name.toLatin1().constData()).isValid())
            << stored.GetItem(i)->Name.toStdString();
}

TEST_F(HxGridFixture, TermsBothWays) {
    THxGrid g(&mimic);
    // Examples, decoded and encoded back to the same text.
    const char *terms[] = {"[С0Т1Г2И15.З]", "[С0Т1Г2И15.З.Ф.Г.clLime]", "[С0Т1Г2И15.З.Н.Ш.4]",
                           "[С3Т4Г1И3.З.Д.clWhite.clBlack.0.clRed.clWhite.1]", "[С0Т1Г2И15.Е]",
                           "[С0Т1Г2И15.В]", "[С0Т1Г2И15.Ш]", "[С0Т1Г2И15.Н]", "[С0Т0Г0И0.З]",
                           "[С255Т255Г255И65535.З.Ш.В]", "[С1Т1Г1И3.З.Д.$00112233.clBlack.off.clRed.clWhite.on.x]"};
    for (const char *t : terms) {
        const QString term = QString::fromUtf8(t);
        THxPassp e;
        ASSERT_TRUE(g.DecodeTerm(term.mid(1, term.size() - 2), e)) << t;
        QString back;
        g.EncodeTerm(back, &e);
        EXPECT_EQ(back, term) << t;
    }
    // Refused: too short, Latin look-alikes, numbers out of their fields, bad options.
    const char *bad[] = {"С0Т0Г0И.З", "C0Т1Г2И15.З", "С0T1Г2И15.З", "С300Т1Г2И15.З", "С0Т1Г2И65536.З",
                         "С0Т1Г2И15.X", "С0Т1Г2И15.З.Q", "С0Т1Г2И15.З.Ф.Г", "С0Т1Г2И15.З.Н.Ш.x",
                         "С0Т1Г2И15.З.Д.clWhite.bogus.0.clRed.clWhite.1", "С-1Т1Г2И15.З"};
    for (const char *t : bad) {
        THxPassp e;
        EXPECT_FALSE(g.DecodeTerm(QString::fromUtf8(t), e)) << t;
    }
    // ".Г" without a colour only with the zone colours on the text.
    THxPassp e;
    EXPECT_TRUE(g.DecodeTerm(QStringLiteral("С0Т1Г2И15.З.Ш.Г"), e));
    EXPECT_EQ(e.HistogType, THxPassp::htHoriz);
    EXPECT_TRUE(e.AlarmFont);
    // A "." in the one text is part of it.
    ASSERT_TRUE(g.DecodeTerm(QStringLiteral("С0Т1Г2И3.З.Д.clWhite.clBlack.off.clRed.clWhite.on.1"), e));
    EXPECT_EQ(e.OneText, QStringLiteral("on.1"));
    EXPECT_FALSE(e.Analog);
    // Defaults from the table's properties.
    g.AlarmMode = THxGrid::amFont;
    g.HistogType = THxGrid::htVert;
    g.D1Text = QStringLiteral("ВКЛ");
    g.Hex = true;
    g.HexDigits = 6;
    ASSERT_TRUE(g.DecodeTerm(QStringLiteral("С0Т1Г2И15.З"), e));
    EXPECT_TRUE(e.AlarmFont);
    EXPECT_FALSE(e.AlarmBk);
    EXPECT_EQ(e.HistogType, THxPassp::htVert);
    EXPECT_EQ(e.OneText, QStringLiteral("ВКЛ"));
    EXPECT_TRUE(e.Hex);
    EXPECT_EQ(e.HexDigits, 6);
    EXPECT_FALSE(e.OwnSettings);
}

TEST_F(HxGridFixture, FormsTheTableAndBindsTheCells) {
    THxGrid g(&mimic);
    setCells(g, {{"[С0Т1Г1И1.З]", 0},
                 {"[С0Т1Г1И1.Ш]", 1},
                 {"[С0Т1Г1И1.Н]", 2},
                 {"[С0Т1Г1И1.Е]", 3},
                 {"[С0Т1Г1И4.Ш]", 4},
                 {"[С0Т1Г1И1.З]", 5},
                 {"[X1]", 6},
                 {"[С0Т1Г1И.З]", 7},
                 {"[С0Т1Г1И9.З]", 8},
                 {"[С0Т1Г1И9.Ш]", 9},
                 {"[С0Т1Г1И1.В]", 10}});
    g.AfterRestoreProperties(false);
    ASSERT_TRUE(g.Generated());
    // Entries in evaluation order: the two value terms of T_WATER, the unknown one, the time stamp.
    ASSERT_EQ(g.Passps().size(), 4u);
    EXPECT_EQ(g.Passps()[0]->Top, 0);
    EXPECT_EQ(g.Passps()[1]->Top, 5);
    EXPECT_EQ(g.Passps()[2]->Top, -1); // "Параметр неизвестен": not bound
    EXPECT_EQ(g.Passps()[3]->Top, 10);
    EXPECT_FLOAT_EQ(g.Passps()[0]->Upper, 120);
    EXPECT_FLOAT_EQ(g.Passps()[2]->Upper, 100);
    EXPECT_EQ(text(g, 1), QStringLiteral("T_WATER"));
    EXPECT_EQ(text(g, 2), QStringLiteral("Параметр 1"));
    EXPECT_EQ(text(g, 3), QStringLiteral("°C"));
    EXPECT_EQ(text(g, 4), QStringLiteral(" [SETPOINT")); // a blank, not a marker
    EXPECT_EQ(text(g, 6), QStringLiteral("Ошибка - Неизвестный терм!"));
    EXPECT_EQ(text(g, 7), QStringLiteral("Ошибка - Неверный терм!"));
    EXPECT_EQ(text(g, 8), QStringLiteral("Параметр неизвестен"));
    EXPECT_EQ(text(g, 9), QStringLiteral("Шифр параметра неизвестен"));
    // Work mode before the host registered the passports.
    g.SetWorkMode();
    EXPECT_EQ(text(g, 0), QStringLiteral("Ошибка - Паспорт не добавлен в группу опроса!"));
    // Registered, not polled yet; then polled: both value cells from one record.
    bind(g);
    EXPECT_EQ(text(g, 0), QStringLiteral("#"));
    state[1] = analog(1, 0, 62.5f);
    deliver(g);
    EXPECT_EQ(text(g, 0), QStringLiteral("62.5"));
    EXPECT_EQ(text(g, 5), QStringLiteral("62.5"));
    const auto *stamp = g.Workbook.worksheet(0).rangeAt(0, 10);
    ASSERT_NE(stamp, nullptr);
    EXPECT_EQ(stamp->value.kind(), CellValue::Kind::DateTime);
    // Set-up mode: placeholders.
    g.SetAdjustMode();
    EXPECT_EQ(text(g, 0), QStringLiteral("0"));
    g.resize(400, 300);
    testing_support::grabToPng(&g, "HxGrid_table");
}

TEST_F(HxGridFixture, FillingByStateAndKind) {
    struct Case {
        const char *what;
        const char *term;
        TPassp record;
        const char *text;
        TColor back, font;
    };
    const std::vector<Case> cases = {
        {"state 43", "[С0Т1Г1И1.З]", analog(1, 43, 5), "-", 0xFFFFFF, 255},
        {"state 77", "[С0Т1Г1И1.З]", analog(1, 77, 5), "?", 0xFFFFFF, 255},
        {"state 254", "[С0Т1Г1И1.З]", analog(1, 254, 5), "#", 0xFFFFFF, 255},
        {"other bad state", "[С0Т1Г1И1.З]", analog(1, 12, 5), "ОШ", 0xFFFFFF, 255},
        {"zone 3 on the background", "[С0Т1Г1И1.З.Ф]", analog(1, 3, 5), "5", kZone[3], 0},
        {"zone 4 on the text", "[С0Т1Г1И1.З.Ш]", analog(1, 4, 5), "5", 0xFFFFFF, kZone[4]},
        {"no zone colours", "[С0Т1Г1И1.З.Н]", analog(1, 4, 5), "5", 0xFFFFFF, 0},
        {"hexadecimal", "[С0Т1Г1И1.З.Н.Ш.4]", analog(1, 0, 254.5f), "00FE", 0xFFFFFF, 0},
        {"hexadecimal out of range", "[С0Т1Г1И1.З.Н.Ш.4]", analog(1, 0, 1e20f), "Err", 0xFFFFFF, 0},
        {"discrete one", "[С0Т1Г1И3.З.Д.clWhite.clBlack.СТОП.clLime.clNavy.РАБОТА]", discrete(3, 0, 1), "РАБОТА",
         0x00FF00, 0x800000},
        {"discrete zero", "[С0Т1Г1И3.З.Д.clWhite.clBlack.СТОП.clLime.clNavy.РАБОТА]", discrete(3, 0, 0), "СТОП",
         0xFFFFFF, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        THxGrid g(&mimic);
        setCells(g, {{QString::fromUtf8(c.term), 0}});
        g.AfterRestoreProperties(false);
        g.SetWorkMode();
        records.clear();
        bind(g);
        state[c.record.Head.PasspID] = c.record;
        deliver(g);
        EXPECT_EQ(text(g, 0), QString::fromUtf8(c.text));
        EXPECT_EQ(back(g, 0), c.back);
        EXPECT_EQ(font(g, 0), c.font);
    }
    // Set-up placeholders: hexadecimal zeros, the zero text.
    THxGrid g(&mimic);
    g.Hex = true;
    setCells(g, {{"[С0Т1Г1И1.З]", 0}, {"[С0Т1Г1И3.З]", 1}});
    g.D0Text = QStringLiteral("выкл");
    g.AfterRestoreProperties(false);
    g.SetAdjustMode();
    EXPECT_EQ(text(g, 0), QStringLiteral("0000"));
    EXPECT_EQ(text(g, 1), QStringLiteral("выкл"));
}

TEST_F(HxGridFixture, AlarmingCellsBlink) {
    THxGrid g(&mimic);
    setCells(g, {{"[С0Т1Г1И1.З]", 0}});
    g.AfterRestoreProperties(false);
    g.SetWorkMode();
    bind(g);
    state[1] = analog(1, 2, 80);
    deliver(g);
    g.AlarmsChanged([](const TPasspHead &, TAlarm &a) {
        a.Active = 1;
        a.Acknowledged = 0;
        return true;
    });
    EXPECT_TRUE(g.BlinkTimer().isActive());
    g.SetBlinkPhase(true);
    g.SetPasspValues();
    EXPECT_EQ(back(g, 0), TColor(255));
    g.SetBlinkPhase(false);
    g.SetPasspValues();
    EXPECT_EQ(back(g, 0), TColor(0xFFFFFF));
    g.UseBkColor = false;
    g.SetBlinkPhase(true);
    g.SetPasspValues();
    EXPECT_EQ(font(g, 0), TColor(255));
    // Acknowledged: no blinking.
    g.AlarmsChanged([](const TPasspHead &, TAlarm &a) {
        a.Active = 1;
        a.Acknowledged = 1;
        return true;
    });
    EXPECT_FALSE(g.BlinkTimer().isActive());
}

TEST_F(HxGridFixture, StoredTemplate) {
    THxGrid a(&mimic);
    setCells(a, {{"[С0Т1Г1И1.З]", 2}});
    QByteArray bytes;
    {
        QBuffer out(&bytes);
        out.open(QIODevice::WriteOnly);
        a.GetControlData(out);
    }
    THxGrid b(&mimic);
    {
        QBuffer in(&bytes);
        in.open(QIODevice::ReadOnly);
        b.SetControlData(in);
    }
    const auto *cell = b.ReportTemplate.worksheet(0).rangeAt(0, 2);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->value.toStringRef(), QStringLiteral("[С0Т1Г1И1.З]"));
    // A document the layer refuses: reported once, the default template, the bytes kept.
    QByteArray foreign("TPF0\x0bTvgrTemplate\x00garbage", 26);
    THxGrid c(&mimic);
    {
        QBuffer in(&foreign);
        in.open(QIODevice::ReadOnly);
        c.SetControlData(in);
    }
    ASSERT_EQ(host.callsOf("AddMnemoLoadError").size(), 1u);
    EXPECT_EQ(host.callsOf("AddMnemoLoadError")[0].args.at(1), QStringLiteral("\"Неподдерживаемый формат шаблона\""));
    QByteArray written;
    {
        QBuffer out(&written);
        out.open(QIODevice::WriteOnly);
        c.GetControlData(out);
    }
    EXPECT_EQ(written, foreign);
    // An empty stream leaves the template as it is.
    QByteArray empty;
    QBuffer in(&empty);
    in.open(QIODevice::ReadOnly);
    b.SetControlData(in);
    EXPECT_NE(b.ReportTemplate.worksheet(0).rangeAt(0, 2), nullptr);
}

TEST_F(HxGridFixture, ScaleFollowsTheTemplate) {
    THxGrid g(&mimic);
    g.ReportTemplate.worksheet(0).setColumnWidth(0, 1500);
    g.ReportTemplate.worksheet(0).setRowHeight(0, 301);
    setCells(g, {{"x", 0}});
    g.AfterRestoreProperties(false);
    for (double s : {1.5, 0.7, 1.3, 2.0, 1.5})
        g.ScaleChanged(s);
    EXPECT_EQ(g.Workbook.worksheet(0).columnWidth(0), 2250);
    EXPECT_EQ(g.Workbook.worksheet(0).rowHeight(0), 452); // 451.5 to the even neighbour
}

} // namespace
