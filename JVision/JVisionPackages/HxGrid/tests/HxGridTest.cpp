// The parameter table: registration, the cell terms both ways, the table formed from fixture
// templates through the report layer, the cells filled by state and kind, the stored template.
#include "AnUprFrm.h"
#include "DisUprFrm.h"
#include "GridMain.h"
#include "GridProp.h"
#include "OutputView.h"
#include "IntInput.h"
#include "SelPas.h"
#include "TermEdit.h"
#include "ModalWindow.h"
#include "TempProject.h"
#include "RunProgram.h"
#include "JVisionFakeHost.h"
#include "PackageTestKit.h"
#include "Screenshot.h"

#include "Platform/FindDialog/FindDialog.h"
#include "Platform/MessageBox.h"
#include "Platform/Report/Document.h"
#include "Platform/Report/PreviewWindow.h"
#include "Platform/Report/ScriptEdit.h"

#include <QAction>
#include <QBuffer>
#include <QDoubleSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QPrintDialog>
#include <QPrinter>
#include <QTemporaryDir>
#include <QLabel>
#include <QToolBar>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QMimeData>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using platform::report::CellValue;
using testing_support::FakeHost;

namespace {

// Answers true whatever it is given, so SetUp's assertion on RegisterHxGridClass cannot fail
// through this callback. What the table registers under is checked in the package test, not here.
bool acceptAll(TGUID, const QMetaObject *, const QString &, const QString &, const QIcon *, const QString &) {
    return true;
}

// Indexed by the record's state, 0 to 4, as GetAlarmColor hands it out. Red sits in the low byte
// of these values: kZone[4] is 0x0000FF, and the spreadsheet test reads that cell back as
// FFFF0000, an opaque red.
const TColor kZone[5] = {0x00FF00, 0x00FFFF, 0x0080FF, 0xFF00FF, 0x0000FF};

// Shared ground of the table tests: a fake host with four passports, a parent widget and the
// polled data. The usual order is setCells, AfterRestoreProperties to form the table from the
// template, SetWorkMode, bind to hand out handles, then deliver to bring the values. Tables are
// locals of a test body, so they are destroyed before TearDown releases the host.
class HxGridFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        // Passport 3 is the one discrete parameter, type 2; any other head, a null one included,
        // counts as analog, type 1. The helpers analog and discrete put the same numbers into
        // ValueType, so a record for passport 3 has to come from discrete.
        host.handle<uint8_t(const TPasspHead *)>("GetPasspValueType",
                                                 [](const TPasspHead *h) -> uint8_t { return h && h->PasspID == 3 ? 2 : 1; });
        // Looks at PasspID alone and ignores the station and the other head fields. That is why a
        // passport moved to station 5 in the shifting test is still known.
        host.handle<bool(const TPasspHead *, TPasspInfo *)>("GetPasspInfo", [](const TPasspHead *h, TPasspInfo *i) {
            // The limit 4 matches the last index of ciphers below. Raising it without adding a
            // cipher would read past the array. Passport 9 in the tests relies on the refusal: its
            // cells show the texts for an unknown parameter.
            if (!h || h->PasspID > 4)
                return false;
            // The opening bracket of the fourth cipher is deliberate input: it looks like the
            // start of a term, and the forming test expects it to appear with a blank in front.
            const char *ciphers[] = {"", "T_WATER", "P_LINE", "PUMP_ON", "[SETPOINT"};
            i->Cipher = QString::fromUtf8(ciphers[h->PasspID]);
            i->ParamName = QStringLiteral("Параметр ") + QString::number(h->PasspID);
            i->Units = QStringLiteral("°C");
            // The limits 0 to 120 are what the bar test calculates with: a value of 60 has to fill
            // half a cell. Changing them changes the expected heights there and the expected
            // Upper.
            i->UpMeasuringBorder = 120;
            i->DownMeasuringBorder = 0;
            return true;
        });
        // A zone beyond the five known ones gets colour 0 instead of a read past the end of kZone.
        host.handle<TColor(uint8_t)>("GetAlarmColor", [](uint8_t z) { return z < 5 ? kZone[z] : TColor(0); });
        ASSERT_TRUE(hxgrid::RegisterHxGridClass(&acceptAll, &host));
    }
    // Undoes the registration made in SetUp, so the next test registers its own host object
    // instead of meeting one that has been destroyed.
    void TearDown() override { hxgrid::ReleaseHxGridHost(); }

    // A template of the given cells on its first worksheet (and a second, empty one).
    static void setCells(THxGrid &g, const std::vector<std::pair<QString, int>> &cells) {
        // Writes the template, not the formed table, and touches column 0 of the first worksheet
        // only. Call it before AfterRestoreProperties; cells written later do not show until the
        // table is formed again. It relies on a new table already owning one worksheet.
        platform::report::Worksheet &t = g.ReportTemplate.worksheet(0);
        for (const auto &[text, row] : cells)
            t.setCellValue(0, row, CellValue::string(text));
    }
    // Plays the host's registration of passports. A handle is the position in records plus one:
    // the first passport gets 1, so no valid handle is null. Being indexes and not addresses,
    // handles stay valid when the vector grows and moves its elements.
    void bind(THxGrid &g) {
        g.AddAllPasspsToGroups([this](const TPasspHead &h, TPasGroup) {
            // The record starts zeroed and receives just its head, which is the condition of a
            // passport that is registered but has not been polled.
            records.push_back(TPassp{});
            records.back().Head = h;
            return reinterpret_cast<TPasspHandle>(records.size());
        });
    }
    // Plays one polling round: the table asks for the record behind each handle it holds and fills
    // its cells from the answer. Needs a preceding bind, otherwise there are no records to answer
    // with.
    void deliver(THxGrid &g) {
        g.PasspsChanged(pgNormal, [this](TPasspHandle h, TPassp &s) {
            const auto k = reinterpret_cast<uintptr_t>(h);
            // Turns the handle back into an index and refuses null and anything past the end, so a
            // handle that bind did not give out cannot read outside records.
            if (k == 0 || k > records.size())
                return false;
            s = records[k - 1];
            // A record placed in state replaces the bound one completely, head included, and is
            // found by passport number alone. Without an entry the zeroed record from bind is
            // delivered. The count check comes first because operator[] on the map would insert an
            // empty record.
            s = state.count(s.Head.PasspID) ? state[s.Head.PasspID] : s;
            return true;
        }, [](TPasspHandle) { return QString(); });
    }
    // Reads the formed workbook, not the template. Strings come back as they are and other kinds
    // as a number with QString's default six significant digits, so 62.5 gives "62.5". A cell
    // without a range gives a null string, which compares equal to an empty one.
    static QString text(THxGrid &g, int row, int col = 0) {
        const auto *r = g.Workbook.worksheet(0).rangeAt(col, row);
        return r ? r->value.kind() == CellValue::Kind::String ? r->value.toStringRef()
                                                              : QString::number(r->value.toDouble())
                 : QString();
    }
    // Background of a cell in column 0, or -1 when the cell has no range, so an absent cell cannot
    // pass for black, which is 0.
    static TColor back(THxGrid &g, int row) {
        const int i = g.Workbook.worksheet(0).rangeIndexAt(0, row);
        return i < 0 ? TColor(-1) : TColor(g.Workbook.worksheet(0).style(i).fill.backColor);
    }
    // Text colour of a cell in column 0, with the same -1 for a cell that has no range.
    static TColor font(THxGrid &g, int row) {
        const int i = g.Workbook.worksheet(0).rangeIndexAt(0, row);
        return i < 0 ? TColor(-1) : TColor(g.Workbook.worksheet(0).style(i).font.color);
    }

    // The test framework builds a new fixture object for each test, so handlers, recorded calls,
    // records and states do not carry over from one test to the next.
    FakeHost host;
    QWidget mimic;
    // Grows with each bind and is indexed by handle minus one. A test that binds several tables in
    // turn empties it between them.
    std::vector<TPassp> records;
    // What the next deliver answers with, by passport number. An entry stays until it is
    // overwritten, so later rounds repeat it.
    std::map<uint16_t, TPassp> state;
};

// An analog record of passport n. The head {0, 1, 1, n} is the one a term such as [С0Т1Г1И1.З]
// names, so the record finds its cells. A state s of 0 to 4 selects a zone colour; other states
// used in the tests replace the value by a mark. The time is a constant, so results do not depend
// on the clock.
TPassp analog(uint16_t n, uint8_t s, float v) {
    TPassp p{};
    p.Head = {0, 1, 1, n};
    p.State = s;
    p.ValueType = 1;
    p.Value.AsFloat = v;
    p.Time = 133000000000000000LL;
    return p;
}

// The discrete counterpart for passport 3: the value goes into the byte member of the value union
// and ValueType is 2. Time stays zero, so do not use it to check a time stamp.
TPassp discrete(uint16_t n, uint8_t s, uint8_t v) {
    TPassp p{};
    p.Head = {0, 1, 1, n};
    p.State = s;
    p.ValueType = 2;
    p.Value.AsByte = v;
    return p;
}

// Works on the built package file through the package loader, not on the class linked into this
// test, and therefore does not use the fixture.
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
    // A new host for each service, refusing just that one, so a refusal that goes unnoticed can be
    // traced to a single identifier. The message printed on failure is that identifier.
    for (const TGUID &iid : ten) {
        FakeHost host;
        host.refuse(iid);
        EXPECT_FALSE(package.registerWithHost(&host)) << iid.toString().toStdString();
    }
    FakeHost host;
    EXPECT_TRUE(package.registerWithHost(&host));
    // The callback changes nothing, so this covers a table with its default properties. Equal
    // texts mean that loading and saving again loses and adds nothing; the search below makes sure
    // the template is part of the text.
    const auto trip = testing_support::saveLoadSave(*package.find("THxGrid"), [](TControl *) {});
    EXPECT_EQ(trip.first, trip.second);
    EXPECT_NE(trip.first.find("ControlData"), std::string::npos);
}

// Pins the number and the order of the properties. The stored list has three more than the
// published one. Inserting a property moves the positions checked below, 27, 30 and 33, so a new
// one means adjusting these numbers.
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
    // A listed name without a matching Qt property would give an invalid QVariant here. The lists
    // and the property declarations have to agree letter for letter.
    for (int i = 0; i < stored.Count(); ++i)
        EXPECT_TRUE(g.property(stored.GetItem(i)->Name.toLatin1().constData()).isValid())
            << stored.GetItem(i)->Name.toStdString();
    // The view's own properties act on it.
    g.setProperty("ScrollBox", false);
    // Setting the property by name has to reach the child widget at once, without forming the
    // table again.
    EXPECT_EQ(g.WBGScrollBox->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    g.setProperty("Border", true);
    EXPECT_EQ(g.BkPanel->frameShape(), QFrame::Box);
    g.setProperty("ColsVisible", true);
    EXPECT_TRUE(g.WorkbookGrid->columnHeadersVisible());
}

TEST_F(HxGridFixture, TermsBothWays) {
    THxGrid g(&mimic);
    // Examples, decoded and encoded back to the same text.
    const char *terms[] = {"[С0Т1Г2И15.З]", "[С0Т1Г2И15.З.Ф.Г.clLime]", "[С0Т1Г2И15.З.Н.Ш.4]",
                           "[С3Т4Г1И3.З.Д.clWhite.clBlack.0.clRed.clWhite.1]", "[С0Т1Г2И15.Е]",
                           "[С0Т1Г2И15.В]", "[С0Т1Г2И15.Ш]", "[С0Т1Г2И15.Н]", "[С0Т0Г0И0.З]",
                           "[С255Т255Г255И65535.З.Ш.В]", "[С1Т1Г1И3.З.Д.$00112233.clBlack.off.clRed.clWhite.on.x]"};
    for (const char *t : terms) {
        // The list holds terms as they stand in a cell, while DecodeTerm wants them without
        // brackets; size minus 2 drops both. EncodeTerm puts the brackets back, so its result is
        // compared with the whole text.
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
    // A new entry for each text, so nothing decoded earlier can influence a refusal. The numbers
    // sit just past the accepted ones: 65535 is taken as a passport number above and 65536 is
    // refused here.
    for (const char *t : bad) {
        THxPassp e;
        EXPECT_FALSE(g.DecodeTerm(QString::fromUtf8(t), e)) << t;
    }
    // ".Г" without a colour only with the zone colours on the text.
    THxPassp e;
    // Ш puts the zone colours on the text, and only then may the bar Г leave out its colour. The
    // same shape with Ф is in the refused list.
    EXPECT_TRUE(g.DecodeTerm(QStringLiteral("С0Т1Г2И15.З.Ш.Г"), e));
    EXPECT_EQ(e.HistogType, THxPassp::htHoriz);
    EXPECT_TRUE(e.AlarmFont);
    // A "." in the one text is part of it.
    ASSERT_TRUE(g.DecodeTerm(QStringLiteral("С0Т1Г2И3.З.Д.clWhite.clBlack.off.clRed.clWhite.on.1"), e));
    // The one text is the last field of a discrete term, so everything after the sixth option's
    // start belongs to it: after clRed.clWhite the rest, "on.1", is taken whole. The zero text has
    // further fields behind it and cannot hold a point.
    EXPECT_EQ(e.OneText, QStringLiteral("on.1"));
    EXPECT_FALSE(e.Analog);
    // Defaults from the table's properties.
    g.AlarmMode = THxGrid::amFont;
    // A term without options takes its display settings from the table. The entry e still holds
    // the discrete term decoded before, so the checks also show that decoding overwrites the
    // earlier settings: "on.1" becomes "ВКЛ".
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

// Follows one table through its life: forming, work mode without passports, registration, the
// first poll and back to set-up mode. The order of the steps matters, since each expected cell
// text belongs to the stage just reached.
TEST_F(HxGridFixture, FormsTheTableAndBindsTheCells) {
    THxGrid g(&mimic);
    // Eleven cells, one for each outcome of forming. Ciphers, names and units turn into plain text
    // at once, broken terms into error texts, and just the values and the time stamp stay live.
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
    // The known passport takes its upper limit, 120, from the host's information. The unknown one
    // keeps 100.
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
    // The cell reports that no handle was given for its passport. It matters that bind has not run
    // yet; afterwards the same cell shows "#" until a value arrives.
    EXPECT_EQ(text(g, 0), QStringLiteral("Ошибка - Паспорт не добавлен в группу опроса!"));
    // Registered, not polled yet; then polled: both value cells from one record.
    bind(g);
    EXPECT_EQ(text(g, 0), QStringLiteral("#"));
    // 62.5 is exact in a float, so the expected text needs no rounding. Rows 0 and 5 name the same
    // passport and have to be filled from the same record.
    state[1] = analog(1, 0, 62.5f);
    deliver(g);
    EXPECT_EQ(text(g, 0), QStringLiteral("62.5"));
    EXPECT_EQ(text(g, 5), QStringLiteral("62.5"));
    const auto *stamp = g.Workbook.worksheet(0).rangeAt(0, 10);
    ASSERT_NE(stamp, nullptr);
    // Checked by kind and not by text, because the helper text would turn a date into a plain
    // number.
    EXPECT_EQ(stamp->value.kind(), CellValue::Kind::DateTime);
    // Set-up mode: placeholders.
    g.SetAdjustMode();
    // Set-up mode has to replace the polled 62.5 by the placeholder, although the record is still
    // there.
    EXPECT_EQ(text(g, 0), QStringLiteral("0"));
    g.resize(400, 300);
    testing_support::grabToPng(&g, "HxGrid_table");
}

// A table of cases: each one forms a new table with a single cell, delivers one record and
// compares text, background and text colour.
TEST_F(HxGridFixture, FillingByStateAndKind) {
    struct Case {
        const char *what;
        const char *term;
        TPassp record;
        const char *text;
        // Both colours carry red in the low byte: 255 is red, 0x00FF00 is clLime and 0x800000 is
        // clNavy.
        TColor back, font;
    };
    // The bad states come first: their mark is shown in red whatever the value 5 says. Zone
    // colours go to the background, to the text or nowhere, as the option says. In the hexadecimal
    // cases 254.5 with four digits gives 00FE, that is 254, and 1e20 does not fit and gives "Err".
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
        // The table of the previous case is gone, so its records can go too, and the handles count
        // from 1 again. The state map is not emptied; the case overwrites the entry of its own
        // passport.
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
    // Options and texts have to be set before AfterRestoreProperties, because the entries pick up
    // their defaults while the table is being formed. The width is left alone, so four zeros are
    // the default number of digits; the discrete cell ignores Hex and shows the zero text.
    g.Hex = true;
    setCells(g, {{"[С0Т1Г1И1.З]", 0}, {"[С0Т1Г1И3.З]", 1}});
    g.D0Text = QStringLiteral("выкл");
    g.AfterRestoreProperties(false);
    g.SetAdjustMode();
    EXPECT_EQ(text(g, 0), QStringLiteral("0000"));
    EXPECT_EQ(text(g, 1), QStringLiteral("выкл"));
}

// Blinking needs three things: a formed table in work mode, bound passports and an alarm that is
// active and not acknowledged.
TEST_F(HxGridFixture, AlarmingCellsBlink) {
    THxGrid g(&mimic);
    setCells(g, {{"[С0Т1Г1И1.З]", 0}});
    g.AfterRestoreProperties(false);
    g.SetWorkMode();
    bind(g);
    state[1] = analog(1, 2, 80);
    deliver(g);
    // The callback gives the same answer for whichever passport it is asked about, so the single
    // value cell is in alarm.
    g.AlarmsChanged([](const TPasspHead &, TAlarm &a) {
        a.Active = 1;
        a.Acknowledged = 0;
        return true;
    });
    EXPECT_TRUE(g.BlinkTimer().isActive());
    // The phase is set by hand and the cells filled by hand, so the test does not have to wait for
    // the timer.
    g.SetBlinkPhase(true);
    g.SetPasspValues();
    EXPECT_EQ(back(g, 0), TColor(255));
    g.SetBlinkPhase(false);
    g.SetPasspValues();
    // In the dark half of the blink the cell is white, not coloured by zone 2 of its record.
    EXPECT_EQ(back(g, 0), TColor(0xFFFFFF));
    // With UseBkColor off the alarm colour moves from the background to the text; the phase has to
    // be set again because the previous step left it off.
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
    // An active alarm alone is not enough to keep the timer running once it has been acknowledged.
    EXPECT_FALSE(g.BlinkTimer().isActive());
}

// The template travels as bytes through GetControlData and SetControlData. Three cases matter: a
// readable document, one that cannot be read and an empty stream.
TEST_F(HxGridFixture, StoredTemplate) {
    THxGrid a(&mimic);
    setCells(a, {{"[С0Т1Г1И1.З]", 2}});
    QByteArray bytes;
    {
        // The inner blocks end each buffer's life before its bytes are used by the next step.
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
    // The length 26 is given explicitly because the bytes contain a zero in the middle, where a
    // plain C string would end. It counts 4 + 1 + 12 + 1 + 7 characters and the literal's closing
    // zero.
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
    // Saving has to return the unreadable document unchanged. Otherwise opening and saving a mimic
    // would replace the user's template by the default one.
    EXPECT_EQ(written, foreign);
    // An option changed in the property window keeps the stored bytes; an edited template replaces
    // them.
    auto storedBytes = [](THxGrid &g) {
        // Runs the table's own saving into memory, so the comparisons below see exactly what a
        // mimic would store.
        QByteArray out;
        QBuffer buffer(&out);
        buffer.open(QIODevice::WriteOnly);
        g.GetControlData(buffer);
        return out;
    };
    {
        THxGridPropForm form;
        form.InitForm(0, 0, false, &c);
        form.BorderCheckBox->setChecked(true);
        form.Apply();
        EXPECT_TRUE(c.Border());
        // Apply was called, but just an option had changed, so the kept bytes must survive. They
        // are given up only after the cell edit below.
        EXPECT_EQ(storedBytes(c), foreign);
        // The edit goes through the in-place editor, as typing would, because that is how the
        // window learns that the template itself has changed.
        form.TemplateGrid->setSelection(platform::report::Rect::cell(0, 0));
        ASSERT_TRUE(form.TemplateGrid->beginEdit());
        form.TemplateGrid->setEditorText(QStringLiteral("новый"));
        form.TemplateGrid->endEdit(true);
        form.Apply();
    }
    const QByteArray edited = storedBytes(c);
    EXPECT_NE(edited, foreign);
    // Reading the bytes back shows that what replaced the foreign document is a complete template
    // and not merely something different.
    platform::report::Template reread;
    ASSERT_TRUE(platform::report::loadDocument(edited, reread));
    EXPECT_EQ(reread.worksheet(0).rangeAt(0, 0)->value.toStringRef(), QStringLiteral("новый"));
    // An empty stream leaves the template as it is.
    QByteArray empty;
    QBuffer in(&empty);
    in.open(QIODevice::ReadOnly);
    // Table b already holds the term in row 2; a mimic without stored data must not wipe it.
    b.SetControlData(in);
    EXPECT_NE(b.ReportTemplate.worksheet(0).rangeAt(0, 2), nullptr);
}

TEST_F(HxGridFixture, ScaleFollowsTheTemplate) {
    THxGrid g(&mimic);
    g.ReportTemplate.worksheet(0).setColumnWidth(0, 1500);
    g.ReportTemplate.worksheet(0).setRowHeight(0, 301);
    setCells(g, {{"x", 0}});
    g.AfterRestoreProperties(false);
    // The series ends on 1.5 after several other factors. Sizes have to be calculated from the
    // template each time, 1500 x 1.5 = 2250 and 301 x 1.5 = 451.5; scaling the previous result
    // instead would pile up the rounding of each step.
    for (double s : {1.5, 0.7, 1.3, 2.0, 1.5})
        g.ScaleChanged(s);
    EXPECT_EQ(g.Workbook.worksheet(0).columnWidth(0), 2250);
    EXPECT_EQ(g.Workbook.worksheet(0).rowHeight(0), 452); // 451.5 to the even neighbour
}


// The term asks for no zone colours and a vertical blue bar. Sizes are stored at 15 units to a
// pixel, so the cell is 100 by 40 pixels.
TEST_F(HxGridFixture, BarsStayInTheirCells) {
    THxGrid g(&mimic);
    platform::report::Worksheet &t = g.ReportTemplate.worksheet(0);
    t.setColumnWidth(0, 1500); // 100 pixels
    t.setRowHeight(0, 600);    // 40 pixels
    setCells(g, {{"[С0Т1Г1И1.З.Н.В.clBlue]", 0}});
    g.AfterRestoreProperties(false);
    g.SetWorkMode();
    bind(g);
    ASSERT_EQ(g.Passps().size(), 1u);
    THxPassp &e = *g.Passps()[0];
    ASSERT_NE(e.Bar, nullptr);
    struct Case {
        // The expected height is value / 120 x 40: 60 gives 20. The full 40 is cut to 39 to leave
        // the last pixel of the cell free, values above the limit stay at 39 and values below zero
        // give 0.
        float value;
        int height;
    };
    // Limits 0 .. 120: half at 60, nothing at 0, the cell less one pixel at 120 and beyond.
    for (const Case &c : {Case{60, 20}, Case{0, 0}, Case{120, 39}, Case{500, 39}, Case{-50, 0}}) {
        state[1] = analog(1, 0, c.value);
        deliver(g);
        EXPECT_EQ(e.Bar->height(), c.height) << c.value;
        if (c.height > 0) {
            // The lower edge stays in place while the top moves: at 60 the bar is 20 high and
            // starts 19 pixels below BarTop, and 19 + 20 = 39.
            EXPECT_EQ(e.Bar->y() + e.Bar->height(), e.BarTop + 39) << c.value; // grows from the bottom
            EXPECT_EQ(e.Bar->width(), 99);
        }
        // While the bar stands for the value, the cell has no text of its own.
        EXPECT_EQ(text(g, 0), QString());
    }
    // A bad state hides the bar and shows the mark.
    state[1] = analog(1, 77, 60);
    // The value 60 would give a bar of 20 pixels, but a bad state takes precedence. isHidden is
    // used because the table was never shown here, so isVisible would be false in any case.
    deliver(g);
    EXPECT_TRUE(e.Bar->isHidden());
    EXPECT_EQ(text(g, 0), QStringLiteral("?"));
}

// Needs real geometry, so the parent and the table are sized and shown and the events processed
// before any point is calculated. Row 0 is analog, row 1 discrete and row 2 plain text.
TEST_F(HxGridFixture, PointingMenuWritesAndInformation) {
    mimic.resize(500, 300);
    mimic.show();
    THxGrid g(&mimic);
    g.resize(400, 200);
    g.show();
    g.ReportTemplate.worksheet(0).setColumnWidth(0, 1500);
    setCells(g, {{"[С0Т1Г1И1.З]", 0}, {"[С0Т1Г1И3.З]", 1}, {"текст", 2}});
    g.AfterRestoreProperties(false);
    g.SetWorkMode();
    bind(g);
    state[1] = analog(1, 0, 42.25f);
    state[3] = discrete(3, 0, 1);
    deliver(g);
    QApplication::processEvents();
    auto *grid = g.WorkbookGrid;
    auto cellPoint = [&](int row) {
        const QRect r = grid->cellRect(platform::report::Rect::cell(0, row));
        // PointAt takes coordinates of the scroll box's viewport, while cellRect gives those of
        // the grid. The mapping works because in work mode the grid lies inside the scroll box.
        return grid->viewport()->mapTo(g.WBGScrollBox->viewport(), r.center());
    };
    // The cursor by kind and options.
    struct Case {
        int row;
        bool menu, info, write;
        int cursor;
    };
    // The write cursor wins when writing is allowed, the information cursor comes next, and
    // without the menu or without both options there is none. Plain text in row 2 has none even
    // with everything switched on.
    const Case cases[] = {{0, true, true, true, JVMOI::crAnUpr}, {0, true, true, false, JVMOI::crAn},
                          {1, true, false, true, JVMOI::crDisUpr}, {1, true, true, false, JVMOI::crDis},
                          {0, false, true, true, 0},            {0, true, false, false, 0},
                          {2, true, true, true, 0}};
    for (const Case &c : cases) {
        g.Menu = c.menu;
        g.ParamInfo = c.info;
        g.WriteParam = c.write;
        g.PointAt(cellPoint(c.row), false);
        EXPECT_EQ(g.PointedCursor(), c.cursor) << c.row << c.menu << c.info << c.write;
    }
    // The hint has to end with the current value in parentheses, in the form in which the cell
    // shows it. The discrete cell gives its text for one, "1".
    g.PointAt(cellPoint(0), false);
    EXPECT_TRUE(g.PointedHint().endsWith(QStringLiteral(" (42.25)"))) << g.PointedHint().toStdString();
    g.PointAt(cellPoint(1), false);
    EXPECT_TRUE(g.PointedHint().endsWith(QStringLiteral(" (1)")));
    // The menu's items.
    g.Menu = g.ParamInfo = g.WriteParam = true;
    g.ExportExcel = false;
    // The second argument marks a press and not mere movement. The menu and its actions then work
    // on the cell pressed last, so this call has to come before PopulateMenu and the Execute
    // methods.
    g.PointAt(cellPoint(0), true);
    g.PopulateMenu();
    EXPECT_TRUE(g.WriteAction->isVisible());
    EXPECT_TRUE(g.InfoAction->isVisible());
    EXPECT_TRUE(g.Separator->isVisible());
    EXPECT_FALSE(g.ExcelAction->isVisible());
    // Each item with its picture.
    for (QAction *a : {g.WriteAction, g.InfoAction, g.PrintAction, g.ExcelAction, g.HtmlAction})
        EXPECT_FALSE(a->icon().pixmap(16, 16).isNull()) << a->objectName().toStdString();
    // popup returns at once, unlike exec, so the menu can be photographed and hidden again from
    // the same function.
    g.HxMenu->popup(g.mapToGlobal(QPoint(10, 10)));
    QApplication::processEvents();
    testing_support::grabToPng(g.HxMenu, "HxGrid_menu");
    g.HxMenu->hide();
    g.PointAt(cellPoint(2), true);
    g.PopulateMenu();
    // On a plain text cell writing is not offered, and the separator goes with it.
    EXPECT_FALSE(g.WriteAction->isVisible());
    EXPECT_FALSE(g.Separator->isVisible());
    // Information at the press point.
    g.PointAt(cellPoint(0), true);
    g.InfoActionExecute();
    ASSERT_EQ(host.callsOf("ShowPasspInfo").size(), 1u);
    // The analog write: the dialog of the standard objects with the record's copy and 3 decimals,
    // writing through the host.
    host.handle<bool(TPassp *, QString &, uint8_t)>("WritePas", [](TPassp *p, QString &r, uint8_t) {
        r = QStringLiteral("OK");
        return p->Value.AsFloat == 55.5f;
    });
    // Has to be set up before WriteActionExecute: that call opens a modal dialog and does not come
    // back until the dialog is closed. The callback fills in and closes the dialog meanwhile, and
    // ran below proves that it was opened at all.
    testing_support::WhenModal write([](QWidget *w) {
        auto *form = qobject_cast<TAUprForm *>(w);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->RxSpinEdit->decimals(), 3);
        EXPECT_DOUBLE_EQ(form->RxSpinEdit->value(), 42.25);
        form->RxSpinEdit->setValue(55.5);
        QTest::mouseClick(form->OKBtn, Qt::LeftButton);
    });
    g.WriteActionExecute();
    EXPECT_TRUE(write.ran());
    ASSERT_EQ(host.callsOf("WritePas").size(), 1u);
    // The discrete write from the PUMP_ON cell: 0 goes to the host.
    g.PointAt(cellPoint(1), true);
    // Replaces the handler of the analog write. The calls already recorded remain, so two WritePas
    // calls are expected in the end.
    host.handle<bool(TPassp *, QString &, uint8_t)>("WritePas", [](TPassp *p, QString &r, uint8_t) {
        r = QStringLiteral("OK");
        return p->Head.PasspID == 3 && p->Value.AsByte == 0;
    });
    testing_support::WhenModal discreteWrite([](QWidget *w) {
        auto *form = qobject_cast<TDUprForm *>(w);
        ASSERT_NE(form, nullptr);
        // The delivered value is 1, so choosing zero is a real change and must reach the host as
        // byte 0.
        form->WriteZero->setChecked(true);
        QTest::mouseClick(form->OKBtn, Qt::LeftButton);
    });
    g.WriteActionExecute();
    EXPECT_TRUE(discreteWrite.ran());
    ASSERT_EQ(host.callsOf("WritePas").size(), 2u);
    testing_support::grabToPng(&g, "HxGrid_work_mode");
}

// Exports through the table's own actions, with the file dialog replaced by a callback and the
// host's settings by a document in memory. Both files are then read by outside programs.
TEST_F(HxGridFixture, ExportsAndTheRememberedNames) {
    testing_support::TempFolder dir;
    pugi::xml_document settings;
    pugi::xml_node root = settings.append_child("Settings");
    host.handle<void(const QString &, pugi::xml_node &)>("GetSettingsXMLNodeIntf",
                                                           [&](const QString &name, pugi::xml_node &node) {
                                                               // Gives the named settings section and creates it at
                                                               // the first request, so the table can remember a
                                                               // name although the document starts empty. The
                                                               // document is declared before the table and
                                                               // therefore outlives it.
                                                               node = root.child(name.toUtf8().constData());
                                                               if (!node)
                                                                   node = root.append_child(name.toUtf8().constData());
                                                           });
    THxGrid g(&mimic);
    platform::report::Worksheet &t = g.ReportTemplate.worksheet(0);
    t.setCellValue(0, 0, CellValue::string(QStringLiteral("[С0Т1Г1И1.Ш]")));
    t.setCellValue(1, 0, CellValue::string(QStringLiteral("[С0Т1Г1И1.З.Ф]")));
    g.AfterRestoreProperties(false);
    g.SetWorkMode();
    bind(g);
    state[1] = analog(1, 4, 88);
    deliver(g);
    QStringList proposals;
    const QString xlsx = QString::fromStdString(dir.file("out/table.xls"));
    // Takes the place of the save dialog: it notes the proposed name, the extension and the first
    // part of the filter, and answers by extension. The spreadsheet answer ends in .xls on
    // purpose.
    g.AskSaveFile = [&](const QString &, const QString &filter, const QString &proposed, const QString &ext) {
        proposals << proposed + "|" + ext + "|" + filter.section('|', 0, 0);
        return ext == "xlsx" ? xlsx : QString::fromStdString(dir.file("out/table.htm"));
    };
    ASSERT_TRUE(g.ExcelActionExecute());
    ASSERT_TRUE(g.HtmlActionExecute());
    EXPECT_EQ(proposals.at(0), QStringLiteral("Таблица параметров|xlsx|Файлы Microsoft Excel (*.xlsx)"));
    EXPECT_EQ(proposals.at(1), QStringLiteral("Таблица параметров|htm|Web страница (*.htm)"));
    // The chosen "table.xls" is stored as "table.xlsx", so the checks below look for the name with
    // an added x.
    EXPECT_EQ(QString::fromUtf8(root.child("HxGrid").child("ExcelFN").text().get()), xlsx + "x");
    // The next export proposes the remembered name, ".xls" as ".xlsx".
    root.child("HxGrid").child("ExcelFN").text().set("/tmp/old.xls");
    // The old name set above ends in .xls; the proposal has to carry the new extension while
    // keeping folder and name.
    g.ExcelActionExecute();
    EXPECT_TRUE(proposals.at(2).startsWith(QStringLiteral("/tmp/old.xlsx|")));
    // The spreadsheet read back: the cipher and the value with its zone colour.
    QProcess py;
    // With -c, argument 1 is the first one after the program text, here the file. B1 holds the
    // value in zone 4, so besides 88 its fill colour is printed, with the opacity byte in front:
    // FFFF0000.
    py.start("/usr/bin/python3", {"-c", "import openpyxl,sys\n"
                               "ws=openpyxl.load_workbook(sys.argv[1]).active\n"
                               "print(ws['A1'].value, ws['B1'].value, ws['B1'].fill.fgColor.rgb)",
                         xlsx + "x"});
    ASSERT_TRUE(py.waitForFinished(60000));
    const QString out = QString::fromUtf8(py.readAllStandardOutput()).trimmed();
    EXPECT_EQ(out, QStringLiteral("T_WATER 88 FFFF0000")) << py.readAllStandardError().toStdString();
    // The HTML parses.
    QProcess lint;
    lint.start("xmllint", {"--html", "--noout", QString::fromStdString(dir.file("out/table.htm"))});
    ASSERT_TRUE(lint.waitForFinished(60000));
    EXPECT_EQ(lint.exitCode(), 0) << lint.readAllStandardError().toStdString();
    // A file that cannot be written: the error box, the name not remembered.
    root.child("HxGrid").child("ExcelFN").text().set("/tmp/old.xls");
    // No file can be created under this path, so saving fails whatever rights the test runs with.
    g.AskSaveFile = [](const QString &, const QString &, const QString &, const QString &) {
        return QStringLiteral("/proc/none/table.xlsx");
    };
    // The answer is queued before the export, because the error box appears inside
    // ExcelActionExecute. The counter runs on through the whole program, hence the comparison with
    // its earlier value.
    platform::queueMessageAnswer(platform::MessageAnswer::Ok);
    const int boxes = platform::messageBoxesAsked();
    EXPECT_FALSE(g.ExcelActionExecute());
    EXPECT_EQ(platform::messageBoxesAsked(), boxes + 1);
    // The name is remembered only after a successful export. Otherwise a bad path would be
    // proposed the next time.
    EXPECT_EQ(QString::fromUtf8(root.child("HxGrid").child("ExcelFN").text().get()), QStringLiteral("/tmp/old.xls"));
}

// Covers a table of two pages: the buttons that switch them, filling limited to the page in view
// and the preview of the table.
TEST_F(HxGridFixture, TwoWorksheetsAndThePreview) {
    THxGrid g(&mimic);
    platform::report::Worksheet &second = g.ReportTemplate.addWorksheet();
    second.setName(QStringLiteral("TemplateWorksheet2"));
    second.setTitle(QStringLiteral("Лист2"));
    setCells(g, {{"[С0Т1Г1И1.З]", 0}});
    second.setCellValue(0, 0, CellValue::string(QStringLiteral("[С0Т1Г1И3.З]")));
    g.AfterRestoreProperties(false);
    g.SetWorkMode();
    ASSERT_EQ(g.WorksheetButtons.size(), 2u);
    EXPECT_EQ(g.WorksheetButtons[1]->text(), QStringLiteral("Лист2"));
    bind(g);
    state[3] = discrete(3, 0, 1);
    deliver(g);
    // Only the active worksheet is filled.
    const auto *other = g.Workbook.worksheet(1).rangeAt(0, 0);
    ASSERT_NE(other, nullptr);
    // Passport 3 has been delivered with the value 1, yet its cell on the hidden page still shows
    // the mark of a value not polled.
    EXPECT_EQ(other->value.toStringRef(), QStringLiteral("#"));
    QTest::mouseClick(g.WorksheetButtons[1], Qt::LeftButton);
    EXPECT_EQ(g.Workbook.activeWorksheet(), 1);
    // The click alone has to fill the page now in view from data already delivered; no further
    // round of polling takes place in between.
    EXPECT_EQ(g.Workbook.worksheet(1).rangeAt(0, 0)->value.toStringRef(), QStringLiteral("1"));
    // The preview window of the layer, captioned for the table.
    testing_support::WhenModal preview([](QWidget *w) {
        EXPECT_EQ(w->windowTitle(), QStringLiteral(" Печать таблицы параметров"));
        testing_support::grabToPng(w, "HxGrid_preview");
        w->close();
    });
    g.PrintActionExecute();
    EXPECT_TRUE(preview.ran());
}


// The table of the demo mimic "Трехмерные фигуры и таблица": the demo passports' names, ciphers,
// values, units and time stamps on "Котельная", their time stamps on "Время".
void demoTemplate(THxGrid &g) {
    using platform::report::Worksheet;
    // The saved bytes of this template are compared with the ones stored in the demo mimic. Any
    // change here, be it a width, a title or a style, needs the mimic's ControlData to be written
    // anew.
    Worksheet &t = g.ReportTemplate.worksheet(0);
    t.setTitle(QStringLiteral("Котельная"));
    // At 15 units to a pixel these are 180, 100, 100, 60 and 180 pixels.
    const int widths[5] = {2700, 1500, 1500, 900, 2700};
    for (int c = 0; c < 5; ++c)
        t.setColumnWidth(c, widths[c]);
    const char *head[5] = {"Параметр", "Шифр", "Значение", "Ед.", "Время"};
    for (int c = 0; c < 5; ++c) {
        t.setCellValue(c, 0, CellValue::string(QString::fromUtf8(head[c])));
        t.modifyStyle(platform::report::Rect::cell(c, 0), [](platform::report::Style &st) {
            st.font.bold = true;
            st.fill.backColor = 0xE0E0E0;
        });
    }
    // Entry p - 1 belongs to passport p: zone colours on the background, a horizontal blue bar
    // without zone colours, a discrete term with its own colours and texts, and a plain term that
    // follows the table's settings.
    const char *values[4] = {"З.Ф", "З.Н.Г.clBlue", "З.Д.clSilver.clBlack.Стоп.clLime.clBlack.Работа", "З"};
    for (int p = 1; p <= 4; ++p) {
        // Passport p stands in row p because row 0 holds the headings. The common beginning is
        // completed by the kind of term: for p = 1 the first cell becomes [С0Т1Г1И1.Н].
        const QString head = QStringLiteral("[С0Т1Г1И%1.").arg(p);
        t.setCellValue(0, p, CellValue::string(head + QStringLiteral("Н]")));
        t.setCellValue(1, p, CellValue::string(head + QStringLiteral("Ш]")));
        t.setCellValue(2, p, CellValue::string(head + QString::fromUtf8(values[p - 1]) + "]"));
        t.setCellValue(3, p, CellValue::string(head + QStringLiteral("Е]")));
        t.setCellValue(4, p, CellValue::string(head + QStringLiteral("В]")));
        t.modifyStyle(platform::report::Rect::cell(2, p), [](platform::report::Style &st) {
            st.format = {platform::report::FormatCategory::Number, QStringLiteral("0.00")};
            st.hAlign = platform::report::HAlignRight;
        });
        t.modifyStyle(platform::report::Rect::cell(4, p), [](platform::report::Style &st) {
            st.format = {platform::report::FormatCategory::DateTime, QStringLiteral("dd.mm.yyyy hh:nn:ss")};
        });
    }
    Worksheet &w = g.ReportTemplate.addWorksheet();
    w.setName(QStringLiteral("TemplateWorksheet2"));
    w.setTitle(QStringLiteral("Время"));
    w.setColumnWidth(0, 1500);
    w.setColumnWidth(1, 2700);
    // This page has no heading row, so passport p goes into row p - 1.
    for (int p = 1; p <= 4; ++p) {
        const QString head = QStringLiteral("[С0Т1Г1И%1.").arg(p);
        w.setCellValue(0, p - 1, CellValue::string(head + QStringLiteral("Ш]")));
        w.setCellValue(1, p - 1, CellValue::string(head + QStringLiteral("В]")));
        w.modifyStyle(platform::report::Rect::cell(1, p - 1), [](platform::report::Style &st) {
            st.format = {platform::report::FormatCategory::DateTime, QStringLiteral("dd.mm.yyyy hh:nn:ss")};
        });
    }
}

TEST_F(HxGridFixture, TheDemoTableTemplate) {
    THxGrid g(&mimic);
    demoTemplate(g);
    const QByteArray document = platform::report::saveDocument(g.ReportTemplate);
    // With this variable set the test acts as a generator: it writes the template as upper-case
    // hexadecimal text, the form ControlData holds, and returns before any of the checks.
    const QString out = qEnvironmentVariable("HXGRID_WRITE_DEMO_TEMPLATE");
    if (!out.isEmpty()) {
        QFile f(out);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(document.toHex().toUpper());
        return;
    }
    // The mimic holds this template as its table's ControlData.
    pugi::xml_document mimicFile;
    ASSERT_TRUE(mimicFile.load_file(QFile::encodeName(QStringLiteral(VERAN_SOURCE_DIR) +
                                                      "/demo/data/JVision/Mnemos/5A11C0DE-0B1E-4C75-9D8E-00000000A051.xml")
                                        .constData()));
    QByteArray stored;
    // Finds the table among the mimic's controls by its class identifier. When none matches,
    // stored stays empty and the comparison fails; with several, the last would count.
    for (pugi::xml_node c : mimicFile.child("Mnemo").child("Controls").children("Control"))
        if (QString::fromUtf8(c.attribute("ClassID").value()) == QStringLiteral("{3136F339-E195-4424-BBF2-968BA6314F82}"))
            stored = QByteArray::fromHex(c.child("ControlData").attribute("Data").value());
    EXPECT_EQ(stored, document);
    // Formed and filled, it shows the demo's values.
    g.AfterRestoreProperties(false);
    g.SetWorkMode();
    bind(g);
    state[1] = analog(1, 2, 77.4f);
    state[2] = analog(2, 0, 0.46f);
    state[3] = discrete(3, 0, 1);
    state[4] = analog(4, 0, 65);
    deliver(g);
    EXPECT_EQ(text(g, 1, 1), QStringLiteral("T_WATER"));
    const int value = g.Workbook.worksheet(0).rangeIndexAt(2, 1);
    // State 2 with the option Ф puts the second zone's colour behind the value in column 2, row 1.
    EXPECT_EQ(g.Workbook.worksheet(0).style(value).fill.backColor, kZone[2].Value);
    EXPECT_EQ(text(g, 3, 2), QStringLiteral("Работа"));
    // displayText applies the cell's number format, so 65 is shown as 65.00. The helper text would
    // return the bare number.
    EXPECT_EQ(g.Workbook.worksheet(0).displayText(g.Workbook.worksheet(0).rangeIndexAt(2, 4)), QStringLiteral("65.00"));
    g.resize(600, 140);
    g.show();
    testing_support::grabToPng(&g, "HxGrid_demo_table");
}


TEST_F(HxGridFixture, ShiftingThePassports) {
    // A table without terms has no first passport to offer, and there is nothing to shift.
    THxGrid empty(&mimic);
    empty.AfterRestoreProperties(false);
    EXPECT_EQ(empty.GetPassp(), nullptr);
    const TPasspHead any{0, 1, 1, 9};
    EXPECT_FALSE(empty.SetPassp(&any, 1));

    THxGrid g(&mimic);
    setCells(g, {{"[С0Т1Г1И1.З.Ф]", 0}, {"[С0Т1Г1И2.В]", 1}, {"[С0Т1Г1И1.Ш]", 2}});
    g.AfterRestoreProperties(false);
    ASSERT_NE(g.GetPassp(), nullptr);
    EXPECT_EQ(g.GetPassp()->PasspID, 1);
    // The host's shift of passport numbers by 2 and a change of station.
    const TPasspHead shifted{5, 1, 1, 3};
    // The shift is worked out from the first passport: 1 becomes 3, so the others move by 2 as
    // well, and 2 becomes 4. The station goes from 0 to 5. The kind of term and its options, such
    // as .Ф, have to stay.
    EXPECT_TRUE(g.SetPassp(&shifted, 1));
    const platform::report::Worksheet &t = g.ReportTemplate.worksheet(0);
    EXPECT_EQ(t.rangeAt(0, 0)->value.toStringRef(), QStringLiteral("[С5Т1Г1И3.З.Ф]"));
    EXPECT_EQ(t.rangeAt(0, 1)->value.toStringRef(), QStringLiteral("[С5Т1Г1И4.В]"));
    // Formed again: the table shows the new passports.
    ASSERT_EQ(g.Passps().size(), 2u);
    EXPECT_EQ(g.Passps()[0]->Head.PasspID, 3);
    EXPECT_EQ(g.Passps()[0]->Head.StationID, 5);
    // The same head again changes nothing.
    EXPECT_FALSE(g.SetPassp(&shifted, 1));
}


TEST_F(HxGridFixture, TemplateScripts) {
    // A procedure colouring a cell after every filling; with UseScript off it does not run and the
    // script text comes back unchanged.
    const QString script = QStringLiteral(
        "Sub TemplateWorksheet1_AfterSetPasspValues(WorkbookWorksheet)\n"
        "  WorkbookWorksheet.Cells(1, 0).Value = \"после заполнения\"\n"
        "End Sub\n");
    // The same script is tried with the switch left off first. The cell it would write, column 1
    // of row 0, has to stay empty.
    THxGrid off(&mimic);
    setCells(off, {{"[С0Т1Г1И1.З]", 0}});
    off.ReportTemplate.setScriptText(script);
    off.AfterRestoreProperties(false);
    off.SetWorkMode();
    EXPECT_EQ(text(off, 0, 1), QString());
    EXPECT_EQ(off.ReportTemplate.scriptText(), script);

    THxGrid on(&mimic);
    // Switched on before the table is formed. In Cells the column comes before the row, so
    // Cells(1, 0) is the cell read below with row 0 and column 1.
    on.UseScript = true;
    setCells(on, {{"[С0Т1Г1И1.З]", 0}});
    on.ReportTemplate.setScriptText(script);
    on.AfterRestoreProperties(false);
    on.SetWorkMode();
    bind(on);
    state[1] = analog(1, 0, 5);
    deliver(on);
    EXPECT_EQ(text(on, 0, 1), QStringLiteral("после заполнения"));

    // An endless loop: stopped by the step limit, one message in set-up mode, none in work mode.
    const QString endless = QStringLiteral("Sub TemplateWorksheet1_AfterSetPasspValues(WorkbookWorksheet)\n"
                                           "  Do While True\n  Loop\nEnd Sub\n");
    // The loop never ends by itself; without a limit on steps the test would hang here.
    for (bool setup : {true, false}) {
        SCOPED_TRACE(setup ? "set-up mode" : "work mode");
        THxGrid g(&mimic);
        g.UseScript = true;
        setCells(g, {{"[С0Т1Г1И1.З]", 0}});
        g.ReportTemplate.setScriptText(endless);
        platform::clearMessageAnswers();
        // The count before is subtracted because the counter is shared by all tests of the
        // program.
        const int before = platform::messageBoxesAsked();
        g.SetAdjustModeFlag(setup);
        g.AfterRestoreProperties(false); // one generation
        // The table is filled twice after being formed once. The second failure must stay silent,
        // or set-up mode would raise a box at every filling.
        g.SetPasspValues();
        g.SetPasspValues();
        EXPECT_EQ(platform::messageBoxesAsked() - before, setup ? 1 : 0);
    }
}


// Three runs of the editor: an analog term left alone, a discrete term given its own settings and
// a new term that is cancelled. The callbacks work while EditTerm waits in the dialog.
TEST_F(HxGridFixture, TermEditor) {
    THxGrid g(&mimic);
    // OK without a change keeps the text byte for byte; the heights by kind and value type.
    QString text = QStringLiteral("[С0Т1Г1И1.З.Ф]");
    const QString kept = text;
    std::vector<int> heights;
    testing_support::WhenModal unchanged([&](QWidget *w) {
        auto *form = qobject_cast<TEditTermForm *>(w);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->windowTitle(), QStringLiteral(" Редактирование терма"));
        heights.push_back(form->height());
        EXPECT_TRUE(form->AlarmBkRadio->isChecked());
        testing_support::grabToPng(form, "HxGrid_term_editor");
        // Cleared by hand so that OK finds no change. EditTerm must then return true but leave the
        // text alone instead of writing the term anew.
        form->Changed = false;
        QTest::mouseClick(form->OkButton, Qt::LeftButton);
    });
    EXPECT_TRUE(EditTerm(&g, text, nullptr));
    EXPECT_TRUE(unchanged.ran());
    EXPECT_EQ(text, kept);
    EXPECT_EQ(heights.back(), 369);
    // A discrete passport's value term: 327; "1.5" typed into the zero text becomes "1_5".
    text = QStringLiteral("[С0Т1Г1И3.З]");
    testing_support::WhenModal discrete([&](QWidget *w) {
        auto *form = qobject_cast<TEditTermForm *>(w);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->height(), 327);
        EXPECT_TRUE(form->DiscreteGroup->isVisibleTo(form));
        form->OwnCheckBox->setChecked(true);
        form->ZeroTextEdit->clear();
        QTest::keyClicks(form->ZeroTextEdit, "1.5");
        // A point separates the fields of a term. Left in the zero text, "1.5" would be read back
        // as two fields and push the rest along, so typing turns it into an underscore.
        EXPECT_EQ(form->ZeroTextEdit->text(), QStringLiteral("1_5"));
        // Another kind: 163, no groups.
        form->TypeComboBox->setCurrentIndex(THxPassp::vtCipher);
        EXPECT_EQ(form->height(), 163);
        EXPECT_FALSE(form->DiscreteGroup->isVisibleTo(form));
        // Going to another kind and back must not lose the settings made before; the expected term
        // below still contains 1_5.
        form->TypeComboBox->setCurrentIndex(THxPassp::vtValue);
        QTest::mouseClick(form->OkButton, Qt::LeftButton);
    });
    EXPECT_TRUE(EditTerm(&g, text, nullptr));
    // Just the zero text was typed. The colours and the one text are the table's defaults, written
    // out because the term now has its own settings.
    EXPECT_EQ(text, QStringLiteral("[С0Т1Г1И3.З.Д.clWhite.clBlack.1_5.clWhite.clBlack.1]"));
    // A new term opens the passport choice at once; Cancel changes nothing.
    text = QStringLiteral("просто текст");
    // Forgets the calls of the runs above, so the count of SelectPassp at the end belongs to this
    // run alone.
    host.clearCalls();
    testing_support::WhenModal fresh([&](QWidget *w) {
        auto *form = qobject_cast<TEditTermForm *>(w);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->windowTitle(), QStringLiteral(" Вставка терма"));
        // The passport choice is started from the event loop after the dialog has opened; without
        // this wait Cancel would come first.
        QTest::qWait(50);
        QTest::mouseClick(form->CancelButton, Qt::LeftButton);
    });
    EXPECT_FALSE(EditTerm(&g, text, nullptr));
    EXPECT_EQ(text, QStringLiteral("просто текст"));
    EXPECT_EQ(host.callsOf("SelectPassp").size(), 1u);
}


TEST_F(HxGridFixture, PropertyWindow) {
    THxGrid g(&mimic);
    g.AfterRestoreProperties(false);
    // A new table: a term typed into a cell, the menu ticked, OK answers true and forms the table.
    testing_support::WhenModal fresh([](QWidget *w) {
        auto *form = qobject_cast<THxGridPropForm *>(w);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->windowTitle(), QStringLiteral(" Новая таблица параметров"));
        form->TemplateGrid->setSelection(platform::report::Rect::cell(1, 1));
        ASSERT_TRUE(form->TemplateGrid->beginEdit());
        form->TemplateGrid->setEditorText(QStringLiteral("[С0Т1Г1И1.З]"));
        form->TemplateGrid->endEdit(true);
        form->MenuCheckBox->setChecked(true);
        form->ZeroTextEdit->clear();
        QTest::keyClicks(form->ZeroTextEdit, "1.5");
        EXPECT_EQ(form->ZeroTextEdit->text(), QStringLiteral("1_5"));
        testing_support::grabToPng(form, "HxGrid_property_window");
        QTest::mouseClick(form->OKBitBtn, Qt::LeftButton);
    });
    // The answer true tells the host to keep the new table. The checks after it look at the table
    // itself, since the window works on its own copy until it is applied.
    EXPECT_TRUE(g.ShowEditWindow(true, 10, 10));
    EXPECT_TRUE(fresh.ran());
    EXPECT_TRUE(g.Menu);
    EXPECT_EQ(g.D0Text, QStringLiteral("1_5"));
    const auto *cell = g.ReportTemplate.worksheet(0).rangeAt(1, 1);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->value.toStringRef(), QStringLiteral("[С0Т1Г1И1.З]"));
    ASSERT_EQ(g.Passps().size(), 1u);
    // Cancel after Apply answers OK; Cancel alone answers false.
    testing_support::WhenModal applied([](QWidget *w) {
        auto *form = qobject_cast<THxGridPropForm *>(w);
        ASSERT_NE(form, nullptr);
        form->BorderCheckBox->setChecked(true);
        // The alarm colour through the host's colour dialog (tag 14).
        form->ColorClick(14);
        QTest::mouseClick(form->ApplyBitBtn, Qt::LeftButton);
        QTest::mouseClick(form->CancelBitBtn, Qt::LeftButton);
    });
    // Registered before the window opens, because the callback above asks for a colour while
    // ShowEditWindow is still running.
    host.handle<bool(TColor &)>("SelectColor", [](TColor &c) {
        c = TColor(0x00FF00);
        return true;
    });
    // Apply has already changed the table, so the window must answer true although it is closed
    // with Cancel; false would tell the caller that nothing had changed.
    EXPECT_TRUE(g.ShowEditWindow(false, 10, 10));
    EXPECT_TRUE(g.Border());
    EXPECT_EQ(g.AlarmingColor, TColor(0x00FF00));
    testing_support::WhenModal cancelled([](QWidget *w) {
        auto *form = qobject_cast<THxGridPropForm *>(w);
        ASSERT_NE(form, nullptr);
        form->MenuCheckBox->setChecked(false);
        QTest::mouseClick(form->CancelBitBtn, Qt::LeftButton);
    });
    EXPECT_FALSE(g.ShowEditWindow(false, 10, 10));
    // The box was unticked in the window, but without Apply or OK the table must not notice.
    EXPECT_TRUE(g.Menu);
}


TEST_F(HxGridFixture, MultiTermInsertion) {
    THxGrid g(&mimic);
    g.AfterRestoreProperties(false);
    THxGridPropForm form;
    form.InitForm(0, 0, false, &g);
    form.show();
    // Three passports with cipher and value, vertical: a 3 x 2 block, one passport a row.
    TPasspHead heads[3] = {{0, 1, 1, 1}, {0, 1, 1, 2}, {0, 1, 1, 4}};
    // The list holds addresses of elements in heads, and the host hands out the address of the
    // list, so both have to live until the action has finished.
    TPasspHeadPtrList list{&heads[0], &heads[1], &heads[2]};
    host.answer<TPasspHeadPtrList *>("SelectPassp", &list);
    // The block grows from here: column 1, row 2. Ciphers land in column 1, values in column 2 and
    // the three passports in rows 2 to 4.
    form.TemplateGrid->setSelection(platform::report::Rect::cell(1, 2));
    testing_support::WhenModal choose([](QWidget *w) {
        auto *view = qobject_cast<TOutputViewForm *>(w);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->DirectionGroup->title(), QStringLiteral(" Выбрано параметров - 3 "));
        view->CipherBox->setChecked(true);
        QTest::mouseClick(view->OkButton, Qt::LeftButton);
    });
    form.MultiTermActionExecute();
    EXPECT_TRUE(choose.ran());
    const platform::report::Worksheet &t = form.Template.worksheet(0);
    EXPECT_EQ(t.rangeAt(1, 2)->value.toStringRef(), QStringLiteral("[С0Т1Г1И1.Ш]"));
    EXPECT_EQ(t.rangeAt(2, 2)->value.toStringRef(), QStringLiteral("[С0Т1Г1И1.З]"));
    EXPECT_EQ(t.rangeAt(1, 4)->value.toStringRef(), QStringLiteral("[С0Т1Г1И4.Ш]"));
    EXPECT_EQ(t.rangeAt(2, 4)->value.toStringRef(), QStringLiteral("[С0Т1Г1И4.З]"));
    // The whole inserted block is selected afterwards, written as left, top, right, bottom.
    EXPECT_EQ(form.TemplateGrid->lastSelection(), (platform::report::Rect{1, 2, 2, 4}));
    // One passport with one item into a merged cell writes into the merged range.
    form.Template.worksheet(0).ensureRange(platform::report::Rect{4, 0, 5, 1});
    TPasspHeadPtrList one{&heads[1]};
    host.answer<TPasspHeadPtrList *>("SelectPassp", &one);
    form.TemplateGrid->setSelection(platform::report::Rect{4, 0, 5, 1});
    testing_support::WhenModal single([](QWidget *w) {
        auto *view = qobject_cast<TOutputViewForm *>(w);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->windowTitle(), QStringLiteral(" Вставка параметра"));
        // With a single passport there is no direction to choose.
        EXPECT_FALSE(view->VerticalRadio->isEnabled());
        QTest::mouseClick(view->OkButton, Qt::LeftButton);
    });
    form.MultiTermActionExecute();
    // Looks for exactly this rectangle. A result below zero would mean that the insertion had
    // split the merged cell.
    const int merged = form.Template.worksheet(0).findRange(platform::report::Rect{4, 0, 5, 1});
    ASSERT_GE(merged, 0);
    EXPECT_EQ(form.Template.worksheet(0).range(merged).value.toStringRef(), QStringLiteral("[С0Т1Г1И2.З]"));
    testing_support::grabToPng(&form, "HxGrid_property_window_terms");
}


TEST_F(HxGridFixture, RowHeightProposal) {
    THxGrid g(&mimic);
    g.ReportTemplate.worksheet(0).setRowHeight(3, 450); // 30 pixels
    g.AfterRestoreProperties(false);
    THxGridPropForm form;
    form.InitForm(0, 0, false, &g);
    form.show();
    // The script page of a template without script: the skeleton, the caret on line 2.
    EXPECT_TRUE(form.ScriptEditor->text().startsWith(
        QStringLiteral("sub TemplateWorksheet1_AfterGenerate(ByVal TemplateWorksheet, ByVal WorkbookWorksheet)\n\nend sub\n\n"
                       "sub TemplateWorksheet1_AfterSetPasspValues(ByVal WorkbookWorksheet)\n\nend sub")));
    int line = -1, index = -1;
    form.ScriptEditor->getCursorPosition(&line, &index);
    EXPECT_EQ(line, 1);
    EXPECT_EQ(index, 0);
    form.TemplateGrid->setSelection(platform::report::Rect{0, 3, 2, 3});
    testing_support::WhenModal input([](QWidget *w) {
        auto *f = qobject_cast<TIntInputForm *>(w);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->windowTitle(), QStringLiteral("Высота строки"));
        // The window talks in pixels and the template stores units: 450 / 15 = 30 is proposed, and
        // 40 x 15 = 600 has to be stored.
        EXPECT_EQ(f->Spin->value(), 30);
        f->Spin->setValue(40);
        QTest::mouseClick(f->OkButton, Qt::LeftButton);
    });
    form.RowHeightActionExecute();
    EXPECT_TRUE(input.ran());
    EXPECT_EQ(form.Template.worksheet(0).rowHeight(3), 600);
    EXPECT_TRUE(form.ApplyBitBtn->isEnabled());
    // Style and merge of the selection.
    form.ToggleFont(0);
    form.Align(platform::report::HAlignCenter);
    // A summary has no value where the selected cells differ. The fallbacks false and -1 make such
    // a mixture fail, so all three cells must have taken the style.
    const platform::report::StyleSummary style = form.Template.worksheet(0).summarizeStyles({{0, 3, 2, 3}});
    EXPECT_TRUE(style.bold.value_or(false));
    EXPECT_EQ(style.hAlign.value_or(-1), platform::report::HAlignCenter);
    // The same action merges and separates: the first call creates the range over the selection
    // and the second removes it.
    form.UnionActionExecute();
    EXPECT_GE(form.Template.worksheet(0).findRange({0, 3, 2, 3}), 0);
    form.UnionActionExecute();
    EXPECT_LT(form.Template.worksheet(0).findRange({0, 3, 2, 3}), 0);
}


TEST_F(HxGridFixture, FindAndReplaceInTheTemplate) {
    THxGrid g(&mimic);
    // "И1." occurs in the first three cells, twice inside a term and once as the whole text. The
    // fourth names passport 3 and must be left alone.
    setCells(g, {{"[С0Т1Г1И1.З]", 0}, {"[С0Т1Г1И1.Ш]", 1}, {"И1.", 2}, {"[С0Т1Г1И3.З]", 3}});
    g.AfterRestoreProperties(false);
    THxGridPropForm form;
    form.InitForm(0, 0, false, &g);
    form.show();
    form.TemplateGrid->setSelection(platform::report::Rect::cell(0, 0));
    // Replace all of "И1." by "И2.": three cells and the count message.
    form.FindActionExecute(true);
    ASSERT_NE(form.Finder, nullptr);
    form.Finder->setFindText(QStringLiteral("И1."));
    form.Finder->setReplaceText(QStringLiteral("И2."));
    platform::clearMessageAnswers();
    const int before = platform::messageBoxesAsked();
    // The return value is the number of cells changed; the message box is counted separately.
    EXPECT_EQ(form.ReplaceAll(), 3);
    EXPECT_EQ(platform::messageBoxesAsked(), before + 1);
    const platform::report::Worksheet &t = form.Template.worksheet(0);
    EXPECT_EQ(t.rangeAt(0, 0)->value.toStringRef(), QStringLiteral("[С0Т1Г1И2.З]"));
    EXPECT_EQ(t.rangeAt(0, 2)->value.toStringRef(), QStringLiteral("И2."));
    // Find with the whole-word option matches only a whole cell text.
    form.FindActionExecute(false);
    // Typed in lower case on purpose: without the option for matching case the search has to find
    // "И2." all the same. Row 1 contains it too, but only as part of a term, so the search passes
    // on to row 2.
    form.Finder->setFindText(QStringLiteral("и2."));
    form.Finder->setOptions(platform::FindDialog::Down | platform::FindDialog::HideUpDown |
                            platform::FindDialog::WholeWord);
    form.TemplateGrid->setSelection(platform::report::Rect::cell(0, 0));
    EXPECT_TRUE(form.FindNext());
    EXPECT_EQ(form.TemplateGrid->lastSelection(), platform::report::Rect::cell(0, 2));
    EXPECT_FALSE(form.FindNext()); // "Поиск завершен"
}


// The template actions: their order, enabling by page and selection, the check marks following the
// selection, the clipboard, the cell-properties dialog and the pop-up menu.
TEST_F(HxGridFixture, PropertyWindowTemplateActions) {
    using platform::report::Rect;
    THxGrid g(&mimic);
    platform::report::Worksheet &t = g.ReportTemplate.worksheet(0);
    t.setCellValue(0, 0, CellValue::string(QStringLiteral("[С0Т1Г1И1.З]")));
    t.modifyStyle(Rect::cell(0, 0), [](platform::report::Style &st) {
        st.font.bold = true;
        st.hAlign = platform::report::HAlignCenter;
    });
    t.setCellValue(0, 1, CellValue::string(QStringLiteral("текст")));
    // Creates a merged cell of two by two, used below to check the merge mark and the rule for the
    // term action.
    t.ensureRange(Rect{2, 0, 3, 1});
    g.AfterRestoreProperties(false);
    THxGridPropForm form;
    form.InitForm(0, 0, false, &g);
    form.show();
    QApplication::processEvents();

    // The tool bar in the order of the groups, separators between them.
    QStringList bar;
    for (QAction *a : form.ToolBar->actions())
        bar << (a->isSeparator() ? QStringLiteral("|") : a->objectName());
    // Written as one string so that a wrong order, a lost action or a misplaced separator shows up
    // in a single comparison.
    EXPECT_EQ(bar.join(' '), QStringLiteral("TermAction MultiTermAction | AddRowAction AddColumnAction | DeleteRowsAction "
                                            "DeleteColumnsAction | RowHeightAction ColumnWidthAction | CellFormatAction | "
                                            "BoldAction ItalicAction UnderlineAction | LeftAction CenterAction RightAction | "
                                            "UnionAction | FindAction ReplaceAction"));
    EXPECT_EQ(form.AddRowAction->toolTip(), QStringLiteral("Вставить строку"));
    EXPECT_EQ(form.AddRowAction->statusTip(), QStringLiteral("Вставить строку выше"));
    EXPECT_EQ(form.PasteAction->shortcut(), QKeySequence(QStringLiteral("Ctrl+V")));
    // The pop-up menu: term, multi-term, separator, cut, copy, paste, four hidden items, cell format.
    QStringList menu;
    for (QAction *a : form.AdjustMenu->actions())
        menu << (a->isSeparator() ? QStringLiteral("|") : a->isVisible() ? a->text() : QStringLiteral("-"));
    EXPECT_EQ(menu.join(';'), QStringLiteral("Вставить/Редактировать терм;Вставить термы;|;Вырезать;Копировать;Вставить;"
                                             "-;-;-;-;Формат ячеек"));

    // The check marks follow the selection; the term action wants one cell or one range.
    struct Case {
        Rect sel;
        bool bold, center, merged, term;
    };
    // In order: a bold centred cell, a plain one, the merged range and a block of separate cells.
    // The block mixes bold and plain, so its mark is off, and as it is neither one cell nor one
    // range a term cannot be edited there.
    const Case cases[] = {{Rect::cell(0, 0), true, true, false, true},
                          {Rect::cell(0, 1), false, false, false, true},
                          {Rect{2, 0, 3, 1}, false, false, true, true},
                          {Rect{0, 0, 1, 1}, false, false, false, false}};
    for (const Case &c : cases) {
        form.TemplateGrid->setSelection(c.sel);
        SCOPED_TRACE(c.sel.left * 10 + c.sel.top);
        EXPECT_TRUE(form.BoldAction->isEnabled());
        EXPECT_EQ(form.BoldAction->isChecked(), c.bold);
        EXPECT_EQ(form.CenterAction->isChecked(), c.center);
        EXPECT_FALSE(form.LeftAction->isChecked());
        EXPECT_EQ(form.UnionAction->isChecked(), c.merged);
        EXPECT_EQ(form.TermAction->isEnabled(), c.term);
    }
    // Clicking the bold action on the bold cell clears it, and the mark follows.
    form.TemplateGrid->setSelection(Rect::cell(0, 0));
    form.BoldAction->trigger();
    // The fallback is true, so a mixed or unknown style would fail the check too.
    EXPECT_FALSE(form.Template.worksheet(0).summarizeStyles({Rect::cell(0, 0)}).bold.value_or(true));
    EXPECT_FALSE(form.BoldAction->isChecked());
    form.RightAction->trigger();
    EXPECT_TRUE(form.RightAction->isChecked());
    EXPECT_FALSE(form.CenterAction->isChecked());
    EXPECT_EQ(form.Template.worksheet(0).summarizeStyles({Rect::cell(0, 0)}).hAlign.value_or(-1),
              platform::report::HAlignRight);
    // Off the template page every template action is off.
    form.PageControl->setCurrentWidget(form.OptionsTabSheet);
    for (QAction *a : {form.TermAction, form.BoldAction, form.CutAction, form.CopyAction, form.CellFormatAction,
                       form.FindAction})
        EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
    form.PageControl->setCurrentWidget(form.TemplateTabSheet);

    // Copy and paste through the keys, cut empties the source.
    form.TemplateGrid->setFocus();
    // The keys go to the grid that has the focus, so this part also covers the shortcuts and not
    // just the methods behind them.
    form.TemplateGrid->setSelection(Rect::cell(0, 0));
    QTest::keyClick(form.TemplateGrid, Qt::Key_C, Qt::ControlModifier);
    form.TemplateGrid->setSelection(Rect::cell(4, 4));
    EXPECT_TRUE(form.PasteAction->isEnabled());
    QTest::keyClick(form.TemplateGrid, Qt::Key_V, Qt::ControlModifier);
    ASSERT_NE(form.Template.worksheet(0).rangeAt(4, 4), nullptr);
    EXPECT_EQ(form.Template.worksheet(0).rangeAt(4, 4)->value.toStringRef(), QStringLiteral("[С0Т1Г1И1.З]"));
    form.TemplateGrid->setSelection(Rect::cell(0, 1));
    EXPECT_TRUE(form.CutActionExecute());
    const auto *cut = form.Template.worksheet(0).rangeAt(0, 1);
    // Cutting may leave either no range or an empty one; both count as an empty cell.
    EXPECT_TRUE(!cut || cut->value.kind() == CellValue::Kind::Empty);
    form.TemplateGrid->setSelection(Rect::cell(5, 5));
    EXPECT_TRUE(form.PasteActionExecute());
    EXPECT_EQ(form.Template.worksheet(0).rangeAt(5, 5)->value.toStringRef(), QStringLiteral("текст"));
    // A foreign document on the clipboard is refused with a message.
    auto *foreign = new QMimeData;
    // The type is the layer's own while the content is not, so the refusal has to come from
    // reading the document. The clipboard takes over the object, which is why it is not deleted
    // here.
    foreign->setData(platform::report::kRangesMimeType, QByteArray("not a document"));
    QGuiApplication::clipboard()->setMimeData(foreign);
    form.TemplateGrid->setSelection(Rect::cell(6, 6));
    platform::clearMessageAnswers();
    const int boxes = platform::messageBoxesAsked();
    EXPECT_FALSE(form.PasteActionExecute());
    EXPECT_EQ(platform::messageBoxesAsked(), boxes + 1);

    // The cell format: the layer's dialog on the selection.
    form.ApplyBitBtn->setEnabled(false);
    form.TemplateGrid->setSelection(Rect{0, 2, 1, 3});
    testing_support::WhenModal format([](QWidget *w) {
        EXPECT_EQ(w->objectName(), QStringLiteral("vgrCellPropertiesDialog"));
        auto *align = w->findChild<QComboBox *>(QStringLiteral("hAlign"));
        ASSERT_NE(align, nullptr);
        align->setCurrentIndex(platform::report::HAlignRight);
        testing_support::grabToPng(w, "HxGrid_cell_format");
        auto *box = w->findChild<QDialogButtonBox *>();
        ASSERT_NE(box, nullptr);
        QTest::mouseClick(box->button(QDialogButtonBox::Ok), Qt::LeftButton);
    });
    form.CellFormatAction->trigger();
    EXPECT_TRUE(format.ran());
    EXPECT_EQ(form.Template.worksheet(0).summarizeStyles({Rect{0, 2, 1, 3}}).hAlign.value_or(-1),
              platform::report::HAlignRight);
    EXPECT_TRUE(form.RightAction->isChecked());
    EXPECT_TRUE(form.ApplyBitBtn->isEnabled());

    // A text typed with a line break wraps; typed again without one it does not.
    form.TemplateGrid->setSelection(Rect::cell(1, 6));
    // The fallback is the opposite of what is expected, so a summary without a value fails in both
    // rounds. The second round runs on the same cell and has to take the wrapping back.
    for (const auto &[typed, wraps] : {std::pair{QStringLiteral("две\nстроки"), true}, {QStringLiteral("одна"), false}}) {
        ASSERT_TRUE(form.TemplateGrid->beginEdit());
        form.TemplateGrid->setEditorText(typed);
        form.TemplateGrid->endEdit(true);
        EXPECT_EQ(form.Template.worksheet(0).summarizeStyles({Rect::cell(1, 6)}).wordWrap.value_or(!wraps), wraps);
    }
    form.TemplateGrid->setSelection(Rect::cell(0, 0));
    testing_support::grabToPng(&form, "HxGrid_property_window_template");
    // A right click on the cells opens the pop-up menu there.
    const QPoint at = form.TemplateGrid->cellRect(Rect::cell(0, 0)).center();
    // The event carries the point twice: in the viewport's coordinates, to find the cell, and in
    // those of the screen, to place the menu.
    QContextMenuEvent click(QContextMenuEvent::Mouse, at, form.TemplateGrid->viewport()->mapToGlobal(at));
    QApplication::sendEvent(form.TemplateGrid->viewport(), &click);
    EXPECT_TRUE(form.AdjustMenu->isVisible());
    EXPECT_TRUE(form.TermAction->isEnabled());
    testing_support::grabToPng(form.AdjustMenu, "HxGrid_property_window_menu");
    form.AdjustMenu->hide();
    // Apply takes the edited template into the table.
    QTest::mouseClick(form.ApplyBitBtn, Qt::LeftButton);
    // Up to the click on Apply the edits live in the window's copy; the table takes the whole
    // template over at that moment.
    EXPECT_EQ(g.ReportTemplate.worksheet(0).rangeAt(5, 5)->value.toStringRef(), QStringLiteral("текст"));
    EXPECT_TRUE(form.Applied());
}

// The option pages: the enabling rules, the colour panels tied to their buttons, a running edit
// finished on OK and dropped on Cancel.
TEST_F(HxGridFixture, PropertyWindowOptionPages) {
    THxGrid g(&mimic);
    g.AfterRestoreProperties(false);
    THxGridPropForm form;
    form.InitForm(0, 0, false, &g);
    form.show();
    QApplication::processEvents();
    EXPECT_EQ(form.minimumSize(), QSize(572, 424));
    EXPECT_FALSE(form.ApplyBitBtn->isEnabled());
    // The table was created with UseScript off, so the script page exists but stays hidden.
    EXPECT_EQ(form.PageControl->isTabVisible(form.PageControl->indexOf(form.ScriptEditor)), false);
    // The menu box enables its items.
    form.MenuCheckBox->setChecked(false);
    EXPECT_FALSE(form.InfoCheckBox->isEnabled());
    EXPECT_FALSE(form.HtmlCheckBox->isEnabled());
    form.MenuCheckBox->setChecked(true);
    EXPECT_TRUE(form.InfoCheckBox->isEnabled());
    EXPECT_TRUE(form.ApplyBitBtn->isEnabled());
    // The bar box against the hexadecimal view, the bar colour and the second alarm caption.
    struct Case {
        bool bar, hex, alarmFont;
        bool hexEnabled, digitsEnabled, barColour, orientation;
        const char *caption;
    };
    // A bar excludes the hexadecimal view even when its box is ticked, as the third case shows.
    // The bar's own colour is open to choice only while the zone colours do not supply it, and the
    // orientation only while there is a bar.
    const Case cases[] = {
        {false, false, false, true, false, false, false, "Сигнализирующие цвета шрифта"},
        {false, true, false, true, true, false, false, "Сигнализирующие цвета шрифта"},
        {true, true, false, false, false, true, true, "Сигнализирующие цвета гистограммы"},
        {true, false, true, false, false, false, true, "Сигнализирующие цвета гистограммы"},
    };
    for (const Case &c : cases) {
        form.HexCheckBox->setChecked(c.hex);
        form.HistogCheckBox->setChecked(c.bar);
        (c.alarmFont ? form.AlarmFontRadio : form.NoAlarmRadio)->setChecked(true);
        // The failing case is named by its digits: bar, hexadecimal, alarm on the text. The third
        // case prints 110.
        SCOPED_TRACE(c.bar * 100 + c.hex * 10 + c.alarmFont);
        EXPECT_EQ(form.HexCheckBox->isEnabled(), c.hexEnabled);
        EXPECT_EQ(form.HexSpin->isEnabled(), c.digitsEnabled);
        EXPECT_EQ(form.HexLabel->isEnabled(), c.digitsEnabled);
        EXPECT_EQ(form.slot(13)->button->isEnabled(), c.barColour);
        EXPECT_EQ(form.VertRadio->isEnabled(), c.orientation);
        EXPECT_EQ(form.AlarmFontRadio->text(), QString::fromUtf8(c.caption));
    }
    // A double click on the alarm colour's panel edits the alarm colour; the grid panel recolours
    // the template view.
    host.handle<bool(TColor &)>("SelectColor", [](TColor &c) {
        c = TColor(0x00FF00);
        return true;
    });
    form.PageControl->setCurrentWidget(form.ParamsOptionsTabSheet);
    // The page is brought to the front first, because a mouse event needs a visible panel. The
    // answer comes from the host handler registered just above.
    QTest::mouseDClick(form.slot(14)->panel, Qt::LeftButton);
    EXPECT_EQ(TColor(form.slot(14)->color), TColor(0x00FF00));
    form.PageControl->setCurrentWidget(form.OptionsTabSheet);
    QTest::mouseDClick(form.slot(2)->panel, Qt::LeftButton);
    // The view changes as soon as the colour is chosen, before anything is applied.
    EXPECT_EQ(int32_t(form.TemplateGrid->gridColor()), 0x00FF00);
    // The header font's panel shows and edits the font's colour.
    QTest::mouseDClick(form.slot(11)->panel, Qt::LeftButton);
    EXPECT_EQ(form.ColsFont.Color, TColor(0x00FF00));
    testing_support::grabToPng(&form, "HxGrid_property_window_options");
    form.PageControl->setCurrentWidget(form.ParamsOptionsTabSheet);
    testing_support::grabToPng(&form, "HxGrid_property_window_params");
    // New terms start from the window's options, not the table's.
    form.ZeroTextEdit->clear();
    QTest::keyClicks(form.ZeroTextEdit, "off");
    THxPassp fresh;
    // TermTable carries the window's current options for new terms. The zero text is therefore
    // "off" there while the table still has "0". The alarm on the text is left over from the last
    // case of the loop above.
    form.TermTable->SetDefaulHxPasspValues(fresh);
    EXPECT_EQ(fresh.ZeroText, QStringLiteral("off"));
    EXPECT_EQ(fresh.AlarmFont, true);
    EXPECT_EQ(g.D0Text, QStringLiteral("0"));
    // OK keeps a running in-place edit and applies.
    form.PageControl->setCurrentWidget(form.TemplateTabSheet);
    form.TemplateGrid->setSelection(platform::report::Rect::cell(2, 2));
    ASSERT_TRUE(form.TemplateGrid->beginEdit());
    form.TemplateGrid->setEditorText(QStringLiteral("набрано"));
    // The editor is still open at the click. OK has to finish the edit before it applies, or the
    // typed text would be lost.
    QTest::mouseClick(form.OKBitBtn, Qt::LeftButton);
    EXPECT_EQ(form.result(), QDialog::Accepted);
    ASSERT_NE(g.ReportTemplate.worksheet(0).rangeAt(2, 2), nullptr);
    EXPECT_EQ(g.ReportTemplate.worksheet(0).rangeAt(2, 2)->value.toStringRef(), QStringLiteral("набрано"));
    EXPECT_EQ(g.AlarmingColor, TColor(0x00FF00));
    EXPECT_EQ(g.D0Text, QStringLiteral("off"));
    // Cancel drops a running edit.
    THxGridPropForm second;
    second.InitForm(0, 0, false, &g);
    second.show();
    second.TemplateGrid->setSelection(platform::report::Rect::cell(3, 3));
    ASSERT_TRUE(second.TemplateGrid->beginEdit());
    second.TemplateGrid->setEditorText(QStringLiteral("брошено"));
    QTest::mouseClick(second.CancelBitBtn, Qt::LeftButton);
    EXPECT_EQ(second.result(), QDialog::Rejected);
    // Neither the window's copy nor the table may hold the text: the edit is discarded, not
    // finished and then left unapplied.
    EXPECT_EQ(second.Template.worksheet(0).rangeAt(3, 3), nullptr);
    EXPECT_EQ(g.ReportTemplate.worksheet(0).rangeAt(3, 3), nullptr);
}

// Set-up mode shows a still picture of the formed table with its placeholders; work mode the live
// view again.
TEST_F(HxGridFixture, SetUpModeStillPicture) {
    using platform::report::Rect;
    // A mimic opened in set-up mode: the table was never shown before its picture is painted.
    mimic.resize(500, 300);
    THxGrid g(&mimic);
    g.resize(300, 120);
    platform::report::Worksheet &t = g.ReportTemplate.worksheet(0);
    t.setColumnWidth(0, 1500); // 100 pixels
    t.setRowHeight(0, 450);    // 30 pixels
    setCells(g, {{"[С0Т1Г1И1.З]", 0}, {"[С0Т1Г1И3.З]", 1}});
    t.modifyStyle(Rect::cell(0, 1), [](platform::report::Style &st) { st.fill.backColor = 0x0000FF; });
    g.D0Text = QStringLiteral("Стоп");
    g.AfterRestoreProperties(false);
    // The host switches modes with its window's updates off.
    mimic.setUpdatesEnabled(false);
    // The picture has to be painted now, although updates of the parent are off and nothing has
    // been shown yet. It must not depend on an earlier paint event.
    g.SetAdjustMode();
    mimic.setUpdatesEnabled(true);
    mimic.show();
    QApplication::processEvents();
    ASSERT_NE(g.Snapshot, nullptr);
    EXPECT_EQ(g.WBGScrollBox->widget(), static_cast<QWidget *>(g.Snapshot));
    // QScrollArea deletes the widget it holds when it is given another one. The live grid
    // therefore has to sit under a different parent while the picture is shown.
    EXPECT_EQ(g.WorkbookGrid->parentWidget(), g.AntiGluckPanel);
    EXPECT_FALSE(g.WorkbookGrid->isVisible());
    // The placeholders: 0 for the analog value, the zero text for the discrete one.
    EXPECT_EQ(text(g, 0), QStringLiteral("0"));
    EXPECT_EQ(text(g, 1), QStringLiteral("Стоп"));
    const QImage picture = g.Snapshot->pixmap().toImage();
    EXPECT_EQ(picture.size(), g.WorkbookGrid->size());
    EXPECT_GE(picture.width(), 100);
    // The red cell of the second row is in the picture.
    const QRect second = g.WorkbookGrid->cellRect(Rect::cell(0, 1));
    // Taken three pixels in from the right edge, clear of the text and the cell border. The stored
    // 0x0000FF has red in the low byte, hence pure red here.
    EXPECT_EQ(QColor(picture.pixel(second.right() - 3, second.center().y())), QColor(255, 0, 0));
    // Images of different formats never compare equal, so the fresh copy is converted to the
    // picture's format first.
    EXPECT_EQ(picture, g.WorkbookGrid->grab().toImage().convertToFormat(picture.format()));
    testing_support::grabToPng(&g, "HxGrid_setup_still_picture");
    // A scale change in set-up mode paints again at the new size.
    const QSize before = picture.size();
    // No mode change takes place here: scaling alone has to renew the picture, or it would show
    // the old size.
    g.ScaleChanged(2.0);
    EXPECT_EQ(g.Snapshot->pixmap().size(), g.WorkbookGrid->size());
    EXPECT_GT(g.Snapshot->pixmap().width(), before.width());
    g.ScaleChanged(1.0);
    // Work mode: the live view back, the picture gone.
    g.SetWorkMode();
    EXPECT_EQ(g.Snapshot, nullptr);
    // The same grid object returns to the scroll box, and the binding and filling below work on it
    // as before.
    EXPECT_EQ(g.WBGScrollBox->widget(), g.WorkbookGrid);
    EXPECT_TRUE(g.WorkbookGrid->isVisible());
    bind(g);
    state[1] = analog(1, 0, 42.25f);
    deliver(g);
    EXPECT_EQ(text(g, 0), QStringLiteral("42.25"));
    // Back in set-up mode: a fresh picture with the placeholders again.
    g.SetAdjustMode();
    ASSERT_NE(g.Snapshot, nullptr);
    // The value 42.25 delivered in work mode must not remain in the new picture.
    EXPECT_EQ(text(g, 0), QStringLiteral("0"));
}


// Printing from the table's menu: the preview window, Qt's print dialog with a PDF file for its
// printer, and the file's text read back.
TEST_F(HxGridFixture, PrintsThroughThePrintDialogToPdf) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    THxGrid g(&mimic);
    g.ReportTemplate.worksheet(0).setColumnWidth(0, 2400);
    setCells(g, {{"Котельная", 0}, {"[С0Т1Г1И1.Ш]", 1}, {"[С0Т1Г1И1.З]", 2}, {"[С0Т1Г1И1.Е]", 3}});
    g.AfterRestoreProperties(false);
    g.SetWorkMode();
    bind(g);
    state[1] = analog(1, 0, 42.25f);
    deliver(g);
    const QString pdf = dir.filePath("table.pdf");
    bool printed = false;
    testing_support::WhenModal preview([&](QWidget *w) {
        auto *window = qobject_cast<platform::report::PreviewWindow *>(w);
        ASSERT_NE(window, nullptr);
        // Set up inside the first callback, because the print dialog opens on top of the preview
        // while that one is still waiting. It must exist before actPrint is triggered, as the
        // trigger returns only after the print dialog has closed.
        testing_support::WhenModal print([&](QWidget *d) {
            auto *dialog = qobject_cast<QPrintDialog *>(d);
            ASSERT_NE(dialog, nullptr);
            // The file printer of the dialog, as a person picks it.
            if (auto *printers = dialog->findChild<QComboBox *>(QStringLiteral("printers")))
                printers->setCurrentIndex(printers->count() - 1);
            // Found by the object name inside Qt's own print dialog; another Qt build may name the
            // field differently, and the test then stops here.
            auto *file = dialog->findChild<QLineEdit *>(QStringLiteral("filename"));
            ASSERT_NE(file, nullptr);
            file->setText(pdf);
            testing_support::grabToPng(dialog, "HxGrid_print_dialog");
            dialog->accept();
            printed = true;
        });
        window->actPrint->trigger();
        EXPECT_TRUE(print.ran());
        w->close();
    });
    g.PrintActionExecute();
    EXPECT_TRUE(preview.ran());
    // A failed assertion inside a callback leaves that callback only. The flag makes the test
    // itself stop when the dialog was not carried through to its end.
    ASSERT_TRUE(printed);
    ASSERT_TRUE(QFile::exists(pdf));
    int code = -1;
    // The dash sends the extracted text to the standard output, which runProgram returns.
    const QString text = testing_support::runProgram("/usr/bin/pdftotext", {pdf, "-"}, &code);
    ASSERT_EQ(code, 0) << text.toStdString();
    for (const char *expected : {"Котельная", "T_WATER", "42.25", "°C"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
    const QString page = dir.filePath("page");
    testing_support::runProgram("/usr/bin/pdftoppm", {"-png", "-r", "50", "-singlefile", pdf, page}, &code);
    ASSERT_EQ(code, 0);
    const QString shot = QString::fromStdString(testing_support::grabToPng(&g, "HxGrid_printed_table"));
    // QFile::copy does not overwrite, so the page image of an earlier run has to be removed first.
    QFile::remove(shot + ".pdfpage.png");
    EXPECT_TRUE(QFile::copy(page + ".png", shot + ".pdfpage.png"));
}


// The object through the HMI's own mimic code: its properties and stored template saved, read
// into a fresh object and saved again the same.
TEST_F(HxGridFixture, SaveLoadSaveThroughTheHmiCode) {
    // Loads the built package as the HMI would and registers it with the fixture's host; the
    // object is then created through the registered class and handled by property names and
    // interfaces.
    testing_support::PackageUnderTest package(HXGRID_FILE);
    ASSERT_TRUE(package.registerWithHost(&host));
    const auto *cls = package.find(QStringLiteral("THxGrid"));
    ASSERT_NE(cls, nullptr);
    platform::report::Template t;
    platform::report::Worksheet &ws = t.addWorksheet();
    ws.setName(QStringLiteral("TemplateWorksheet1"));
    ws.setTitle(QStringLiteral("Котельная"));
    ws.setCellValue(0, 0, CellValue::string(QStringLiteral("[С0Т1Г1И1.З.Ф.Г.clRed]")));
    ws.setColumnWidth(0, 2000);
    const QByteArray document = platform::report::saveDocument(t);
    const auto trip = testing_support::saveLoadSave(*cls, [&](TControl *c) {
        c->setProperty("Menu", true);
        c->setProperty("Border", true);
        c->setProperty("D0Text", QStringLiteral("Стоп"));
        c->setProperty("HexDigits", 6);
        auto *stored = qobject_cast<IMOSaveRestore *>(c);
        ASSERT_NE(stored, nullptr);
        // A copy, because a buffer needs a byte array it may change and the original is compared
        // at the end.
        QByteArray bytes = document;
        QBuffer in(&bytes);
        in.open(QIODevice::ReadOnly);
        stored->SetControlData(in);
    });
    EXPECT_EQ(trip.first, trip.second);
    for (const char *expected : {"<Menu>True</Menu>", "<D0Text>Стоп</D0Text>", "<HexDigits>6</HexDigits>",
                                 "<ControlData Data=\""})
        EXPECT_NE(trip.first.find(expected), std::string::npos) << expected << "\n" << trip.first;
    // The template was stored without being edited, so its bytes have to appear in the saved text
    // exactly as they came in, as upper-case hexadecimal digits.
    EXPECT_NE(trip.first.find(document.toHex().toUpper().toStdString()), std::string::npos);
}

} // namespace
