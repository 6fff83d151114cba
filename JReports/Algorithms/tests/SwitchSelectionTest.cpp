// The switch-state sampling over an embedded archive database of known discrete samples: the state
// machine's cases, the merge by time, the data set through the template engine, the row marking
// read back from the formed workbook, the markers' strict form, the XML, and the dialog driven
// through its own widgets.
#include "AlgFixture.h"

#include "FrameParams.h"
#include "Rpdialogs.h"
#include "Rpglobals.h"
#include "RowMarkers.h"
#include "Tswitchselection.h"
#include "TswitchselectionCfg.h"

#include "ArchiveTestProject.h"
#include "CommonUnits/DA_Types.h"
#include "CommonUnits/Tpracs.h"
#include "Platform/FileTime.h"
#include "Platform/MessageBox.h"
#include "Platform/ModuleLoader.h"
#include "Platform/Report/Engine.h"
#include "Screenshot.h"
#include "TempProject.h"
#include "TestEnv.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <cmath>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>

namespace alg_test {
namespace {

constexpr double kDay = 46086; // 5 March 2026
// One minute as a fraction of a day, the unit of the date-times here.
constexpr double kMin = 1.0 / 1440;

// One archive sample: minutes after 10:00 (local), its state, its quality.
struct S {
    // Negative minutes lie before the interval begins; such a sample gives the state the parameter
    // enters the interval with.
    double minute;
    int state;
    // 0 is a good sample; the cases use 43 for one in error.
    int quality = 0;
};

// Builds a temporary archive with two discrete parameters, opens the reader on it and binds one
// algorithm to the hour from 10:00 to 11:00. A test calls write to put samples in, bind to choose
// the parameters, then adjusts SSCfgParams and runs Execute; rows turns the resulting data set
// into short texts. The settings have to follow bind, which resizes SSCfgParams and rebuilds the
// data set.
class SwitchTest : public AlgTest {
  protected:
    void SetUp() override {
        AlgTest::SetUp();
        // Ids 1 and 2 carry the passport ids 10 and 11; bind repeats these numbers, so they must
        // be changed together.
        archive = std::make_unique<archivedb::ArchiveTestProject>(
            std::vector<archivedb::TestParam>{{1, 0, 2, 1, 10, 2, "PUMP"}, {2, 0, 2, 1, 11, 2, "VALVE"}});
        TprAccess = new TPRACCESS(TPRACCESSVariant::ReportBuilder, archive->project.projectFile(), mmSilent);
        ASSERT_TRUE(TprAccess->Initialised) << TprAccess->LastError;
        // The function that adds samples is fetched by name from the reader's library. The module
        // is a member so that the library stays loaded for as long as addSamples may be called.
        ASSERT_TRUE(module.load(testing_support::binDir() + "/TPR_access.so")) << module.error();
        addSamples = module.function<int32_t (*)(const char *, double, int32_t, const int32_t *, const void *)>(
            "R_ADDSAMPLESUTC");
        ASSERT_TRUE(addSamples);
        guid = QString::fromStdString(archive->guid);
        alg = add(std::make_unique<TSwitchSelection>(), "ВыборкаПереключ1");
        alg->InheritIntrv = false;
        alg->Interval.Beg = absolute(kDay + 10.0 / 24);
        alg->Interval.End = absolute(kDay + 11.0 / 24);
    }
    // The algorithms go first, while the reader still exists, then the reader, and the archive it
    // was opened on last.
    void TearDown() override {
        owned.clear();
        delete TprAccess;
        TprAccess = nullptr;
        // An answer that was queued but not used must not reach a message box of a later test.
        platform::clearMessageAnswers();
        AlgTest::TearDown();
        archive.reset();
    }
    static TIntBorder absolute(double at) {
        TIntBorder b;
        b.TypeBorder = 0;
        // The border keeps the day and the time of day apart: 46086.4375 becomes day 46086 and
        // time 0.4375, which is 10:30.
        b.AbsDate = std::floor(at);
        b.Time = at - std::floor(at);
        return b;
    }
    void write(int32_t id, const std::vector<S> &samples) {
        for (const S &s : samples) {
            // The samples are described in local time like the interval, but the archive takes
            // UTC; without the conversion they would miss the interval wherever the local zone is
            // not UTC.
            const double utc = TprAccess->LOCALTIMETOUTC(kDay + 10.0 / 24 + s.minute * kMin);
            TArchiveSample a{};
            a.TimeStamp = platform::fileTimeFromDateTime(utc);
            a.TagQuality = 192;
            // Only this quality varies between samples; TagQuality is the same for all of them.
            a.PasspQuality = static_cast<uint8_t>(s.quality);
            a.ValueType = 2;
            a.Value.AsByte = static_cast<uint8_t>(s.state);
            ASSERT_EQ(addSamples(archive->guid.c_str(), utc, 1, &id, &a), 0);
        }
    }
    // The order matters. DBParams is filled completely first, because each entry of SSCfgParams
    // points at its parameter inside that vector and growing the vector later could move the
    // elements. Only then are the settings sized to match and the data set rebuilt.
    void bind(std::initializer_list<int32_t> ids) {
        alg->DBParams.clear();
        // 9 + id gives the passport ids of the archive: 10 for parameter 1 and 11 for parameter 2.
        for (int32_t id : ids)
            alg->DBParams.push_back(MakeParam(id, 0, 2, 1, static_cast<uint16_t>(9 + id), id == 1 ? "Насос" : "Задвижка", guid));
        alg->InvalidateParamIndex();
        alg->ResizeSSCfgParams(alg->DBParams.size());
        alg->RebuildDataSet();
    }
    // The rows as "minute:value:text", value "-" for null.
    std::vector<std::string> rows() {
        std::vector<std::string> out;
        rp::DataSet &d = *alg->ResultSet;
        for (int r = 0; r < d.recordCount(); ++r) {
            const double t = d.value(r, 1).toDouble();
            // Rounded and not cut off, because a time kept as a fraction of a day may come back as
            // 4.9999 minutes instead of 5.
            const int minute = static_cast<int>(std::lround((t - (kDay + 10.0 / 24)) / kMin));
            const rp::CellValue v = d.value(r, 5);
            // The row number and "@" come first, so the first change at 10:05 reads "1@5:1:вкл".
            out.push_back(std::to_string(d.value(r, 0).toInteger()) + "@" + std::to_string(minute) + ":" +
                          (v.isEmpty() ? std::string("-") : std::to_string(v.toInteger())) + ":" +
                          d.value(r, 6).toStringRef().toStdString());
        }
        return out;
    }
    std::unique_ptr<archivedb::ArchiveTestProject> archive;
    platform::Module module;
    int32_t (*addSamples)(const char *, double, int32_t, const int32_t *, const void *) = nullptr;
    QString guid;
    TSwitchSelection *alg = nullptr;
};

// Runs one parameter through short sequences and compares the rows. A row stands for a change
// against the state known before, so a sequence with nothing ahead of the interval gives none:
// with 1 at minutes 5 and 6, the first sample only sets the state and the second repeats it.
TEST_F(SwitchTest, TheStateMachineGivesTheRowsOfEachSequence) {
    struct Case {
        const char *name;
        std::vector<S> samples;
        // The settings of the case: skip samples in error, show the change from 1 to 0, and show
        // the rows for entering and leaving an error, which are switched together.
        bool ignore, falling, errors;
        std::vector<std::string> expected;
    };
    // With errors ignored, the bad sample at minute 5 is passed over and the change from 1 to 0 is
    // found at minute 6. With error rows on, the same samples give a row without a value at minute
    // 5 and one row for leaving the error at minute 6, although the state also changed there.
    const std::vector<Case> cases = {
        {"0 before, 1 inside", {{-30, 0}, {5, 1}}, true, true, false, {"1@5:1:вкл"}},
        {"no sample before", {{5, 1}, {6, 1}}, true, true, false, {}},
        {"0,1,1,0", {{-1, 0}, {5, 1}, {6, 1}, {7, 0}}, true, true, false, {"1@5:1:вкл", "2@7:0:выкл"}},
        {"falling edge not shown", {{-1, 1}, {5, 0}, {6, 1}}, true, false, false, {"1@6:1:вкл"}},
        {"errors ignored", {{-1, 1}, {5, 1, 43}, {6, 0}}, true, true, false, {"1@6:0:выкл"}},
        {"error rows", {{-1, 1}, {5, 1, 43}, {6, 0}}, false, true, true, {"1@5:-:в ошибку", "2@6:0:из ошибки"}},
    };
    int32_t id = 1;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        archive.reset();
        delete TprAccess;
        // Each case starts on a new archive, so samples of earlier cases cannot take part, and the
        // reader is opened again on its project file.
        archive = std::make_unique<archivedb::ArchiveTestProject>(
            std::vector<archivedb::TestParam>{{1, 0, 2, 1, 10, 2, "PUMP"}, {2, 0, 2, 1, 11, 2, "VALVE"}});
        TprAccess = new TPRACCESS(TPRACCESSVariant::ReportBuilder, archive->project.projectFile(), mmSilent);
        ASSERT_TRUE(TprAccess->Initialised);
        write(id, c.samples);
        bind({id});
        // Taken only after bind, which resizes the vector this refers into.
        TSSCfgParam &s = alg->SSCfgParams[0];
        s.IgnoreErrors = c.ignore;
        s.OutOnFallingEdge = c.falling;
        s.OutOnToError = s.OutOnFromError = c.errors;
        s.TxtLeadingEdge = "вкл";
        s.TxtFallingEdge = "выкл";
        s.TxtToError = "в ошибку";
        s.TxtFromError = "из ошибки";
        alg->Execute();
        EXPECT_EQ(rows(), c.expected);
        // After the run the changes are held by the data set alone; the working list must not keep
        // them.
        EXPECT_TRUE(alg->Transitions.empty());
        // The results are dropped before the next case binds its parameter again.
        alg->ClearResults();
    }
}

TEST_F(SwitchTest, ChangesOfTwoParametersAreMergedByTime) {
    write(1, {{-5, 0}, {5, 1}, {20, 0}});
    write(2, {{-5, 0}, {10, 1}});
    bind({1, 2});
    // Each parameter writes its own name as the text, so a row shows which parameter it came from.
    for (TSSCfgParam &s : alg->SSCfgParams)
        s.TxtLeadingEdge = s.TxtFallingEdge = s.Param->PasFullName;
    alg->Execute();
    // The second parameter's change at minute 10 falls between the two of the first, and the rows
    // are numbered after merging, not per parameter.
    EXPECT_EQ(rows(), (std::vector<std::string>{"1@5:1:Насос", "2@10:1:Задвижка", "3@20:0:Насос"}));
    // Column 2 of the second row is the passport id 11, which belongs to the second parameter.
    EXPECT_EQ(alg->ResultSet->value(1, 2).toInteger(), 11);
}

TEST_F(SwitchTest, WithoutParametersTheDataSetStaysClosed) {
    // With no parameters bound, Execute must neither open the data set nor add a record, even
    // though an interval is set.
    bind({});
    alg->Execute();
    EXPECT_FALSE(alg->ResultSet->active());
    EXPECT_EQ(alg->ResultSet->recordCount(), 0);
}

// The template: a detail band over row 1 with six columns; the formed rows marked as configured.
TEST_F(SwitchTest, MarkersColourTheRowsOfTheFormedWorkbook) {
    struct Case {
        const char *name;
        bool all;
        // Positions count from 1 and include both ends, while the sheet's columns count from 0:
        // positions 2 to 5 are columns 1 to 4.
        int beg, end;
        bool markColor;
        int32_t color;
        std::vector<int> redColumns; // of the first formed row
    };
    const std::vector<Case> cases = {
        {"whole rows", true, 1, 1, true, 255, {0, 1, 2, 3, 4, 5}},
        {"positions 2 to 5", false, 2, 5, true, 255, {1, 2, 3, 4}},
        {"no colour", true, 1, 1, true, kNoColor, {}},
    };
    // The samples are written once and serve all cases; the changes at minutes 5 and 20 give two
    // records and so two formed rows.
    write(1, {{-5, 0}, {5, 1}, {20, 0}});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        bind({1});
        alg->MarkAllRows = c.all;
        alg->BegMarkPos = c.beg;
        alg->EndMarkPos = c.end;
        alg->SSCfgParams[0].MarkColor = c.markColor;
        alg->SSCfgParams[0].RowColor = c.color;
        // Looks like a marker at its end, but is an event text; it must neither colour the row nor
        // be cleared.
        alg->SSCfgParams[0].TxtLeadingEdge = "Насос включен RowColor=12";
        rp::Template t;
        t.addWorksheet();
        rp::Worksheet &ws = t.worksheet(0);
        // The fourth reference, column 3, is the colour marker; the others are plain data around
        // it.
        const QStringList refs = {"[{ВыборкаПереключ1.НомерСтр}]", "[{ВыборкаПереключ1.МоментВрем}]",
                                  "[{ВыборкаПереключ1.Текст}]",    "[{ВыборкаПереключ1.Цвет}]",
                                  "[{ВыборкаПереключ1.Значение}]", "[{ВыборкаПереключ1.ШифрПасп}]"};
        for (int col = 0; col < refs.size(); ++col)
            ws.setCellValue(col, 1, rp::CellValue::string(refs[col]));
        // The detail band covers row 1 and is tied to the algorithm's data set by name, so the row
        // is repeated for each record and fills rows 1 and 2.
        const int band = t.addBand(0, rp::kDetailBandClass, rp::BandOrientation::Horizontal, 1, 1);
        ws.setBandDataSet(band, alg->ResultSet->name());
        t.addBand(0, rp::kDataBandClass, rp::BandOrientation::Horizontal, 1, 1);
        // Runs before the generation, because the engine reads the records from the data set that
        // this call fills.
        alg->Execute();
        rp::Workbook formed;
        rp::GenerateRequest request;
        request.templ = &t;
        request.target = &formed;
        request.dataSets = host->sets.sets();
        request.aliases = &host->aliases;
        ASSERT_TRUE(rp::generate(request).ok());
        // The markers exist as cell texts only once the workbook is formed; this step turns them
        // into cell colours and clears them. The results are released after it.
        alg->AfterGenerate(formed);
        alg->ClearResults();
        rp::Worksheet &f = formed.worksheet(0);
        ASSERT_NE(f.rangeAt(0, 2), nullptr);
        // The marker cell of the first row. With a colour set it must still exist and be blank;
        // without one it may also be missing.
        const rp::Range *marker = f.rangeAt(3, 1);
        if (c.color != kNoColor) {
            ASSERT_NE(marker, nullptr);
            EXPECT_TRUE(marker->value.isBlank()) << marker->value.toStringRef().toStdString();
        } else {
            EXPECT_TRUE(!marker || marker->value.isBlank());
        }
        // The event text holding a marker word keeps its text.
        EXPECT_EQ(f.rangeAt(2, 1)->value.toStringRef(), QStringLiteral("Насос включен RowColor=12"));
        std::vector<int> red;
        // Goes two columns beyond the six of the template, so colour that spills past the row
        // would be caught.
        for (int col = 0; col < 8; ++col) {
            const int idx = f.rangeIndexAt(col, 1);
            if (idx >= 0 && f.style(idx).fill.backColor == 255)
                red.push_back(col);
        }
        EXPECT_EQ(red, c.redColumns);
        // The falling-edge row (second) has the same colour; nothing below the rows.
        const int idx = f.rangeIndexAt(0, 3);
        // The two records fill rows 1 and 2, so row 3 must stay uncoloured; a negative index means
        // that there is no cell at all.
        EXPECT_TRUE(idx < 0 || f.style(idx).fill.backColor != 255);
    }
}

// A text counts as a marker only if all of it fits the form. A word before it, a trailing blank, a
// missing number or one too large for 32 bits such as 99999999999 each make it plain text, while
// negative colours are accepted.
TEST_F(SwitchTest, OnlyAWholeWellFormedTextIsAMarker) {
    struct Case {
        QString text;
        bool marker;
    };
    TRowFontMarker f{"Arial", 12, true, false, true, false, 255};
    // The font marker is built by the function that the reports use, so the parser is tested as
    // its exact reverse; the refused variants are made by cutting, changing or extending this
    // text.
    const QString font = RowFontMarker(f);
    const std::vector<Case> cases = {
        {"RowColor=255", true},
        {"RowColor=-2147483643", true},
        {"RowColor=abc", false},
        {"RowColor=", false},
        {"RowColor=12 ", false},
        {"авария RowColor=255", false},
        {"RowColor=99999999999", false},
        {font, true},
        {font.chopped(2), false},
        {QString(font).replace("FontSize=12", "FontSize=x"), false},
        {font + "x", false},
        {"RowFont=FontName=Arial\r\n", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ParseRowMarker(c.text).has_value(), c.marker) << c.text.toStdString();
    const auto m = ParseRowMarker(font);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->Font.FontName, "Arial");
    EXPECT_EQ(m->Font.Size, 12);
    EXPECT_TRUE(m->Font.Bold && m->Font.Underline && !m->Font.Italic);
    EXPECT_EQ(m->Font.Color, 255);

    // On a workbook: the malformed marker stays as text, the font marker sets the row's font.
    rp::Workbook wb;
    wb.addWorksheet();
    rp::Worksheet &ws = wb.worksheet(0);
    ws.setCellValue(0, 0, rp::CellValue::string("RowColor=abc"));
    ws.setCellValue(0, 1, rp::CellValue::string(font));
    ws.setCellValue(1, 1, rp::CellValue::string("текст"));
    // Calls the marking directly on a small sheet: row 0 holds a malformed marker and row 1 a good
    // one with a text beside it.
    MarkRowMarkers(wb, true, 1, 1);
    EXPECT_EQ(ws.rangeAt(0, 0)->value.toStringRef(), "RowColor=abc");
    EXPECT_TRUE(ws.rangeAt(0, 1)->value.isBlank());
    // Looks at the neighbouring cell, not at the marker's own, to show that the font is applied
    // along the row.
    const rp::Style &st = ws.style(ws.rangeIndexAt(1, 1));
    EXPECT_TRUE(st.font.bold && st.font.underline);
    EXPECT_EQ(st.font.size, 12);
    EXPECT_EQ(st.font.color, 255);
}

TEST_F(SwitchTest, SettingsRoundTripThroughTheTemplateXml) {
    bind({1, 2});
    alg->MarkAllRows = false;
    alg->BegMarkPos = 2;
    alg->EndMarkPos = 5;
    // Only the second entry is changed, so settings that were read back in the wrong order would
    // be noticed.
    TSSCfgParam &s = alg->SSCfgParams[1];
    s.IgnoreErrors = false;
    s.OutOnToError = true;
    s.TxtToError = "в ошибку";
    s.MarkColor = true;
    s.RowColor = 255;
    s.MarkFont = true;
    s.Font = {"Courier", 14, true, true, false, true, 32768};
    s.GrpText = "Насосы";
    pugi::xml_document doc;
    pugi::xml_node e = doc.append_child("Algoritm");
    alg->SaveToXml(e);
    auto back = std::make_unique<TSwitchSelection>();
    // The name and the report are set before loading; the 7 at the end of the name returns in the
    // data set's name checked below.
    back->AlgName = "ВыборкаПереключ7";
    back->Report = report.get();
    back->LoadFromXml(e, false);
    ASSERT_EQ(back->SSCfgParams.size(), 2u);
    EXPECT_FALSE(back->MarkAllRows);
    EXPECT_EQ(back->BegMarkPos, 2);
    EXPECT_EQ(back->EndMarkPos, 5);
    const TSSCfgParam &b = back->SSCfgParams[1];
    // The entry must point into the loaded algorithm's own parameters, not into those of the
    // algorithm that was saved.
    EXPECT_EQ(b.Param, &back->DBParams[1]);
    EXPECT_FALSE(b.IgnoreErrors);
    EXPECT_TRUE(b.OutOnToError);
    EXPECT_EQ(b.TxtToError, "в ошибку");
    EXPECT_EQ(b.RowColor, 255);
    EXPECT_EQ(b.Font.FontName, "Courier");
    EXPECT_EQ(b.Font.Size, 14);
    EXPECT_TRUE(b.Font.Bold && b.Font.Italic && !b.Font.Underline && b.Font.StrikeOut);
    EXPECT_EQ(b.Font.Color, 32768);
    EXPECT_EQ(b.GrpText, "Насосы");
    EXPECT_EQ(back->ResultSet->name(), "SwitchSelection7");
    ASSERT_NE(back->AliasNode, nullptr);
    EXPECT_EQ(back->AliasNode->childCount(), 10);

    // Another number of children than parameters: every entry keeps the defaults.
    e.child("SSCfgParams").remove_child(e.child("SSCfgParams").first_child());
    auto third = std::make_unique<TSwitchSelection>();
    third->Report = report.get();
    third->LoadFromXml(e, false);
    ASSERT_EQ(third->SSCfgParams.size(), 2u);
    EXPECT_TRUE(third->SSCfgParams[1].IgnoreErrors);
    EXPECT_EQ(third->SSCfgParams[1].RowColor, kNoColor);
    EXPECT_EQ(third->SSCfgParams[1].Param, &third->DBParams[1]);
}

// Follows one editing session: the boxes enable each other, the edits survive a change of row, a
// wrong range is refused, and only an accepted OK reaches the algorithm.
TEST_F(SwitchTest, TheDialogEditsEachRowsSettingsAndStoresThemOnOk) {
    bind({1, 2});
    alg->SSCfgParams[1].TxtLeadingEdge = "второй";
    TfrmSwitchSelectionCfg d(*alg, false);
    d.FormShow();
    d.show();
    EXPECT_EQ(d.windowTitle(), "Свойства алгоритма 'ВыборкаПереключ1'");
    d.PgCtrl->setCurrentWidget(d.TabParams);
    ASSERT_TRUE(d.GrpBoxParamCfg->isVisible());
    // Ignoring errors disables the error rows; clearing it enables the boxes, not their texts.
    EXPECT_FALSE(d.ChBoxOutOnFromError->isEnabled());
    QTest::mouseClick(d.ChBoxIgnoreErrors, Qt::LeftButton);
    EXPECT_TRUE(d.ChBoxOutOnFromError->isEnabled());
    EXPECT_TRUE(d.ChBoxOutOnToError->isEnabled());
    EXPECT_FALSE(d.EdTxtFromError->isEnabled());
    // Checking the box of one error row enables the text of that row only.
    QTest::mouseClick(d.ChBoxOutOnToError, Qt::LeftButton);
    EXPECT_TRUE(d.EdTxtToError->isEnabled());
    QTest::keyClicks(d.EdTxtToError, "fault");
    QTest::mouseClick(d.ChBoxMarkColor, Qt::LeftButton);
    ASSERT_TRUE(d.vgrColorBtn->isVisible());
    d.vgrColorBtn->Choose(255);
    // The lowest byte of the colour number is red, so 255 shows as pure red.
    EXPECT_EQ(d.StTxtExample->palette().color(QPalette::Window), QColor(255, 0, 0));
    EXPECT_FALSE(testing_support::grabToPng(&d, "JReports_switch_selection_params").empty());
    // The second row shows its own settings; back on the first the edits are there.
    d.frameParams->ElTrParams->setCurrentItem(d.frameParams->Row(1));
    EXPECT_EQ(d.EdTxtLeadingEdge->text(), "второй");
    EXPECT_TRUE(d.ChBoxIgnoreErrors->isChecked());
    d.frameParams->ElTrParams->setCurrentItem(d.frameParams->Row(0));
    EXPECT_EQ(d.EdTxtToError->text(), "fault");
    EXPECT_FALSE(d.ChBoxIgnoreErrors->isChecked());
    // "Прозрачный": the example shows the window colour.
    d.vgrColorBtn->Choose(kNoColor);
    EXPECT_EQ(d.StTxtExample->palette().color(QPalette::Window), d.palette().color(QPalette::Base));
    // Set back to red, since the stored RowColor is checked after OK.
    d.vgrColorBtn->Choose(255);
    // Inverted positions are refused and nothing is stored.
    d.PgCtrl->setCurrentWidget(d.TabOuts);
    QTest::mouseClick(d.RdBtnMarkPartRows, Qt::LeftButton);
    EXPECT_TRUE(d.RxSpEdBegPos->isEnabled());
    d.RxSpEdBegPos->setValue(3);
    d.RxSpEdEndPos->setValue(2);
    EXPECT_FALSE(testing_support::grabToPng(&d, "JReports_switch_selection_outs").empty());
    // Queued before the click, because the refusal shows a message box that needs an answer for
    // the click to return.
    platform::queueMessageAnswer(platform::MessageAnswer::Ok);
    QTest::mouseClick(d.BtnOk, Qt::LeftButton);
    EXPECT_TRUE(d.isVisible());
    // The refusal must come before anything is stored, for the settings of the parameters as well
    // as for the positions.
    EXPECT_TRUE(alg->MarkAllRows);
    EXPECT_TRUE(alg->SSCfgParams[0].IgnoreErrors);
    // Equal ends are valid and mark a single position, here the third.
    d.RxSpEdEndPos->setValue(3);
    QTest::mouseClick(d.BtnOk, Qt::LeftButton);
    EXPECT_EQ(d.result(), mrOk);
    EXPECT_FALSE(alg->MarkAllRows);
    EXPECT_EQ(alg->BegMarkPos, 3);
    EXPECT_EQ(alg->EndMarkPos, 3);
    ASSERT_EQ(alg->SSCfgParams.size(), 2u);
    EXPECT_FALSE(alg->SSCfgParams[0].IgnoreErrors);
    EXPECT_TRUE(alg->SSCfgParams[0].OutOnToError);
    EXPECT_EQ(alg->SSCfgParams[0].TxtToError, "fault");
    EXPECT_TRUE(alg->SSCfgParams[0].MarkColor);
    EXPECT_EQ(alg->SSCfgParams[0].RowColor, 255);
    EXPECT_EQ(alg->SSCfgParams[1].TxtLeadingEdge, "второй");
    // Storing must leave each entry pointing at the matching parameter of the algorithm's current
    // list.
    EXPECT_EQ(alg->SSCfgParams[1].Param, &alg->DBParams[1]);
}

// The settings belong to a parameter and not to a row number, so deleting the first row must take
// the first entry with it.
TEST_F(SwitchTest, CancelStoresNothingAndADeletedRowLeavesItsEntry) {
    bind({1, 2});
    alg->SSCfgParams[1].TxtLeadingEdge = "второй";
    {
        TfrmSwitchSelectionCfg d(*alg, false);
        d.FormShow();
        d.show();
        QTest::keyClicks(d.EdTxtLeadingEdge, "x");
        QTest::mouseClick(d.BtnCancel, Qt::LeftButton);
        EXPECT_EQ(alg->SSCfgParams[0].TxtLeadingEdge, "");
    }
    TfrmSwitchSelectionCfg d(*alg, false);
    d.FormShow();
    d.show();
    d.frameParams->ElTrParams->setCurrentItem(d.frameParams->Row(0));
    d.frameParams->Row(0)->setSelected(true);
    // Deleting asks for confirmation; without this answer waiting the rows would not be removed.
    platform::queueMessageAnswer(platform::MessageAnswer::Yes);
    d.frameParams->actDelParamsExecute();
    ASSERT_EQ(d.frameParams->RowCount(), 1);
    QTest::mouseClick(d.BtnOk, Qt::LeftButton);
    ASSERT_EQ(alg->SSCfgParams.size(), 1u);
    EXPECT_EQ(alg->DBParams[0].ParamID, 2);
    // The former second entry is now the first. Had the list merely been shortened at its end, the
    // empty text of the deleted parameter would stand here.
    EXPECT_EQ(alg->SSCfgParams[0].TxtLeadingEdge, "второй");
    EXPECT_EQ(alg->SSCfgParams[0].Param, &alg->DBParams[0]);
}

} // namespace
} // namespace alg_test
