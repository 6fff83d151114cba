// The report of the event list.
#include "Rpgenerate.h"

#include "EvtListModel.h"
#include "Evscommon.h"
#include "HxDateTime.h"
#include "Jevsmain.h"

#include "Platform/Log.h"
#include "Platform/Report/Engine.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

namespace jev {

namespace rp = platform::report;

namespace {

void put(rp::Worksheet &ws, int col, int row, const QString &text, const std::function<void(rp::Style &)> &style = {}) {
    ws.setCellValue(col, row, rp::CellValue::string(text));
    if (style)
        ws.modifyStyle(rp::Rect::cell(col, row), style);
}

// These columns hold day numbers, not text: PrepareReportTemplate declares them as Float fields
// and fill writes numbers into them, so a column added here must be handled in both.
bool isTimeColumn(int c) {
    return c == colTime || c == colAckTime || c == colParamTime;
}

// The day counts of the formed events sheet: each count covers the data rows the engine formed
// for its date, whatever their cells hold (a count of non-empty cells misses empty event texts).
void countFormedRows(rp::Workbook &wb) {
    // The pattern takes a formula made only of Count over one range, with spaces and any letter
    // case allowed. The captures are column and row of the first cell, then of the last one.
    static const QRegularExpression count(QStringLiteral("^=\\s*Count\\s*\\(\\s*([A-Za-z]+)([0-9]+)\\s*:\\s*([A-Za-z]+)([0-9]+)\\s*\\)\\s*$"),
                                          QRegularExpression::CaseInsensitiveOption);
    for (int s = 0; s < wb.worksheetCount(); ++s) {
        rp::Worksheet &ws = wb.worksheet(s);
        for (int i = 0; i < ws.rangeCount(); ++i) {
            const rp::CellValue &v = ws.range(i).value;
            const QRegularExpressionMatch m = count.match(v.formula());
            if (!m.hasMatch())
                continue;
            // "=Count(C4:C13)" gives first 4 and last 13, so the value is 13 - 4 + 1 = 10 and the
            // formula becomes "=ROWS(C4:C13)". A range that ends before it starts counts as 0.
            const int first = m.captured(2).toInt(), last = m.captured(4).toInt();
            rp::CellValue n = rp::CellValue::integer(std::max(0, last - first + 1));
            n.setFormula(QStringLiteral("=ROWS(%1%2:%3%4)").arg(m.captured(1)).arg(first).arg(m.captured(3)).arg(last));
            ws.setValue(i, n);
        }
    }
}

} // namespace

TfrmRpGenerate::TfrmRpGenerate(TfrmJEvsMain &main, bool allRows, QWidget *parent)
    : QDialog(parent), AllRows(allRows), main_(main) {
    setObjectName("frmRpGenerate");
    setWindowTitle("Генерация отчета");
    auto *lay = new QVBoxLayout(this);
    LblWait = new QLabel("Пожалуйста, подождите...", this);
    LblWait->setObjectName("LblWait");
    QFont f = LblWait->font();
    f.setItalic(true);
    LblWait->setFont(f);
    lay->addWidget(LblWait);
    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName("ProgressBar");
    ProgressBar->setTextVisible(false);
    ProgressBar->setMinimumWidth(300);
    lay->addWidget(ProgressBar);
    auto *row = new QHBoxLayout;
    row->addStretch();
    BtnCncl = new QPushButton("Отмена", this);
    BtnCncl->setObjectName("BtnCncl");
    BtnCncl->setDefault(true);
    row->addWidget(BtnCncl);
    row->addStretch();
    lay->addLayout(row);
    // The filling is put off by 100 ms after the dialog is shown, so the window can appear before
    // the long run starts. Single shot, because one dialog makes one report.
    Timer = new QTimer(this);
    Timer->setObjectName("Timer");
    Timer->setInterval(100);
    Timer->setSingleShot(true);
    connect(Timer, &QTimer::timeout, this, &TfrmRpGenerate::FillReportData);
    // fill runs inside this dialog's event loop and pumps events itself, so the click arrives in
    // the middle of it. The flag is what makes fill return; reject alone would only hide the
    // dialog.
    connect(BtnCncl, &QPushButton::clicked, this, [this] {
        Cancelled = true;
        reject();
    });
    PrepareReportTemplate();
}

bool TfrmRpGenerate::printGroups() const {
    return main_.Settings.PrintGrps;
}

// Builds two sheets, groups at index 0 and events at index 1, with the data sets that feed them.
// It runs once from the constructor, so columns, widths and the milliseconds setting are those the
// list had at that moment. Field names in square brackets must match the addField calls below.
void TfrmRpGenerate::PrepareReportTemplate() {
    rp::Template &t = vgrReportTemplate;
    rp::Worksheet &groups = t.addWorksheet();
    groups.setTitle("Группы");
    rp::Worksheet &events = t.addWorksheet();
    events.setTitle("События");
    rp::PageProperties portrait; // A4, 210 x 297 mm
    rp::PageProperties landscape;
    landscape.setOrientation(rp::Orientation::Landscape);
    // PrintFormat 1 replaces A4 with 297 x 420 mm, written in tenths of a millimetre. Both pages
    // get the same upright measures, since landscape is set by the orientation alone.
    if (main_.Settings.PrintFormat == 1) {
        portrait.width = landscape.width = 2970;
        portrait.height = landscape.height = 4200;
    }
    groups.setPage(portrait);
    events.setPage(landscape);

    rp::LineRecord autoHeight;
    autoHeight.autoHeight = true;
    // Groups: a header per category (rows 1-2), the data row 3.
    put(groups, 0, 1, "[DSGroups.Category]");
    put(groups, 1, 2, "№ гр.");
    put(groups, 2, 2, "Описание группы");
    put(groups, 1, 3, "[DSGroups.Number]");
    put(groups, 2, 3, "[DSGroups.Descrp]");
    groups.setRow(3, autoHeight);

    // Events: rows 0-2 the date's header, row 3 the data row, row 4 the footer.
    put(events, 1, 1, "Дата: ");
    put(events, 2, 1, "[DSEvents.Date]");
    put(events, 1, 4, "Событий: ");
    // Column C is index 2, the cell's own column. The limits refer to the data band by the name
    // given to it below, so renaming the band breaks the formula. countFormedRows later replaces
    // the result.
    put(events, 2, 4, "=Count(C[vgrDataBand1.GenBegin]:C[vgrDataBand1.GenEnd])");
    events.setRow(3, autoHeight);

    // The detail band spans header, data row and footer (rows 0-4) and groups by date; the data
    // band inside it is row 3 alone. Thus the date and the count belong to a date while row 3
    // repeats per event.
    int ed = t.addBand(1, rp::kDetailBandClass, rp::BandOrientation::Horizontal, 0, 4);
    int eb = t.addBand(1, rp::kDataBandClass, rp::BandOrientation::Horizontal, 3, 3);
    t.renameBand(1, eb, "vgrDataBand1");
    events.setBandDataSet(ed, "DSEvents");
    events.setBandGroupBy(ed, "DSEvents.Date");
    events.setBandAutoSize(eb, true);
    // The category band starts at row 1 and holds the category's header and its data row; there is
    // no footer here.
    int gd = t.addBand(0, rp::kDetailBandClass, rp::BandOrientation::Horizontal, 1, 3);
    int gb = t.addBand(0, rp::kDataBandClass, rp::BandOrientation::Horizontal, 3, 3);
    t.renameBand(0, gb, "vgrDataBand2");
    groups.setBandDataSet(gd, "DSGroups");
    groups.setBandGroupBy(gd, "DSGroups.Category");
    groups.setBandAutoSize(gb, true);

    DSGroups.addField("Category", rp::FieldType::String, 250);
    DSGroups.addField("Number", rp::FieldType::SmallInt);
    DSGroups.addField("Descrp", rp::FieldType::String, 255);
    DSGroups.createDataSet();

    DSEvents.addField("NGrp", rp::FieldType::SmallInt);
    DSEvents.addField("Date", rp::FieldType::Date);
    // c is the next free sheet column. With groups printed, column 0 takes the group number and
    // the list's columns start at 1; otherwise they start at 0. The NGrp field exists either way.
    int c = printGroups() ? 1 : 0;
    firstEventColumn_ = c;
    if (printGroups()) {
        put(events, 0, 2, " № гр.");
        put(events, 0, 3, "[DSEvents.NGrp]");
    }
    const QHeaderView *header = main_.ElTrEvs->header();
    const bool msec = main_.MShowMsec->isChecked();
    // Walks the header by visual position, so columns the user has dragged keep their order on
    // paper. The icon column, hidden columns and those of no width are left out.
    for (int pos = 0; pos < header->count(); ++pos) {
        const int index = header->logicalIndex(pos);
        if (index == colIcon || header->isSectionHidden(index) || header->sectionSize(index) <= 0)
            continue;
        columns_.push_back(index);
        // The field is named by the logical index, not by the position: column 4 shown first is
        // still "Col4". fill builds the same names from columns_.
        const QString field = QStringLiteral("Col%1").arg(index);
        DSEvents.addField(field, isTimeColumn(index) ? rp::FieldType::Float : rp::FieldType::String,
                          isTimeColumn(index) ? 0 : 1000);
        put(events, c, 2, main_.ListModel->headerData(index, Qt::Horizontal, Qt::DisplayRole).toString(),
            [](rp::Style &s) {
                s.font.size = 8;
                s.font.bold = true;
                s.hAlign = rp::HAlignLeft;
                s.wordWrap = true;
            });
        put(events, c, 3, "[DSEvents." + field + "]", [index, msec](rp::Style &s) {
            s.font.size = 8;
            s.hAlign = rp::HAlignLeft;
            s.wordWrap = true;
            const QString ms = msec ? QStringLiteral(".zzz") : QString();
            // The event time shows no date because the band header already carries it. The other
            // two times can fall on another day, so they are printed with their date.
            if (index == colTime)
                s.format = {rp::FormatCategory::Time, "hh:nn:ss" + ms};
            else if (index == colAckTime || index == colParamTime)
                s.format = {rp::FormatCategory::DateTime, "dd.mm.yyyy hh:nn:ss" + ms};
        });
        events.setColumnWidth(c, rp::units::pixelsToTwips(header->sectionSize(index)));
        ++c;
    }
    DSEvents.createDataSet();
    // Borders go round the title and data rows, columns 0 to c - 1. With no column at all the
    // right edge would be -1, hence the test.
    if (c > 0)
        events.modifyStyle(rp::Rect{0, 2, c - 1, 3}, [](rp::Style &s) {
            for (rp::Border &b : s.borders) {
                b.style = rp::LineSolid;
                b.width = 1;
            }
        });
}

// A repeated show neither restarts a waiting timer nor runs the report again once it has
// succeeded.
void TfrmRpGenerate::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    if (!Result && !Timer->isActive())
        Timer->start();
}

// Wraps fill so that an exception leaves an empty workbook and a message instead of a half-made
// report. The dialog closes with reject even on success: callers must read Result, not the
// dialog's code.
void TfrmRpGenerate::FillReportData() {
    Timer->stop();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        fill();
    } catch (const std::exception &e) {
        Result = false;
        main_.vgrWorkbook.clear();
        platform::log::error(std::string("Просмотр событий: отчёт не построен: ") + e.what());
        evs::EvsMessageBox(std::string("Ошибка при генерации отчёта:\n") + e.what(), "Ошибка!", evs::MB_ICONERROR);
    }
    QApplication::restoreOverrideCursor();
    reject();
}

// Fills both data sets from the list, then runs the engine into the main window's workbook. It
// returns early on cancel with Result still false, and reports errors by throwing to
// FillReportData.
void TfrmRpGenerate::fill() {
    struct Failure : std::runtime_error {
        using std::runtime_error::runtime_error;
    };
    const TEvtListModel &model = *main_.ListModel;
    const int rows = model.rowCount();
    const std::vector<char> selected = main_.SelectedMask();
    // The mask is checked for length first, so a row beyond its end counts as not selected.
    auto goes = [&](int r) { return AllRows || (static_cast<size_t>(r) < selected.size() && selected[static_cast<size_t>(r)]); };

    DSGroups.cancelUpdates();
    DSEvents.cancelUpdates();
    Groups.clear();
    // One step for the groups, one per list row, one after the engine: 5 rows give a maximum of 7.
    // Rows that are skipped still advance the bar.
    ProgressBar->setRange(0, rows + 2);
    ProgressBar->setValue(0);

    if (printGroups()) {
        const evs::TListEvsCategs &categs = main_.Config()->Categs;
        for (size_t c = 0; c < categs.Count(); ++c) {
            const evs::TEvsCateg *categ = categs[c];
            for (size_t g = 0; g < categ->Groups.Count(); ++g) {
                QApplication::processEvents();
                if (Cancelled)
                    return;
                const evs::TEvsGroup *group = categ->Groups[g];
                if (!group->Checked)
                    continue;
                bool used = false;
                // A group is listed only if at least one reported event belongs to it; the scan
                // stops at the first such event.
                for (int r = 0; r < rows && !used; ++r)
                    used = goes(r) && model.Event(r).Group == group;
                if (!used)
                    continue;
                // The group is added before its number is taken from the size, so the first one
                // gets 1. Numbering runs on across categories.
                Groups.push_back(group);
                DSGroups.append();
                DSGroups.setValue("Category", rp::CellValue::string(QString::fromStdString(categ->Name)));
                DSGroups.setValue("Number", rp::CellValue::integer(static_cast<int>(Groups.size())));
                DSGroups.setValue("Descrp", rp::CellValue::string(QString::fromStdString(group->Descrp)));
                if (!DSGroups.post())
                    throw Failure("запись группы не сохранена");
            }
        }
    } else if (vgrReportTemplate.worksheetCount() == 2) {
        // Without groups their sheet is dropped and the events sheet moves to index 0. The count
        // test keeps a repeated run from removing the events sheet too.
        vgrReportTemplate.removeWorksheet(0);
    }

    ProgressBar->setValue(ProgressBar->value() + 1);
    for (int r = 0; r < rows; ++r) {
        ProgressBar->setValue(ProgressBar->value() + 1);
        QApplication::processEvents();
        if (Cancelled)
            return;
        if (!goes(r))
            continue;
        const evs::TEvsEvent &e = model.Event(r);
        DSEvents.append();
        if (printGroups()) {
            // The third group in Groups has offset 2 and number 3, the same as in the groups
            // sheet. An event without a group, or whose group is not listed, keeps an empty
            // number.
            auto at = std::find(Groups.begin(), Groups.end(), e.Group);
            if (e.Group && at != Groups.end())
                DSEvents.setValue("NGrp", rp::CellValue::integer(static_cast<int>(at - Groups.begin()) + 1));
        }
        // The whole part of the value is the day and the fraction the time: 45000.75 gives date
        // 45000 and time 0.75, that is 18:00. Conversion comes first, so events are grouped by
        // local date, not by UTC date.
        const double local = HxDateTime::UTCToLocalTime(e.Time);
        DSEvents.setValue("Date", rp::CellValue::dateTime(std::floor(local)));
        for (int index : columns_) {
            const QString field = QStringLiteral("Col%1").arg(index);
            if (index == colTime)
                DSEvents.setValue(field, rp::CellValue::number(local - std::floor(local)));
            else if (index == colAckTime) {
                // Zero means that no time was recorded; the cell is left empty, as a written zero
                // would print as a real date.
                if (e.AckTime != 0)
                    DSEvents.setValue(field, rp::CellValue::number(HxDateTime::UTCToLocalTime(e.AckTime)));
            } else if (index == colParamTime) {
                if (e.PasspTime != 0)
                    DSEvents.setValue(field, rp::CellValue::number(HxDateTime::UTCToLocalTime(e.PasspTime)));
            } else {
                DSEvents.setValue(field, rp::CellValue::string(model.CellText(e, index)));
            }
        }
        if (!DSEvents.post())
            throw Failure("запись события не сохранена");
    }

    QApplication::processEvents();
    if (Cancelled)
        return;
    // The previous report is dropped only now, so a cancel during the filling leaves it in place.
    main_.vgrWorkbook.clear();
    rp::GenerateRequest request;
    request.templ = &vgrReportTemplate;
    request.target = &main_.vgrWorkbook;
    request.dataSets = {&DSGroups, &DSEvents};
    request.cancel = &Cancelled;
    const rp::GenerateResult result = rp::generate(request);
    if (result.status == rp::GenerateResult::Status::Failed)
        throw Failure(result.message.toStdString());
    if (result.status == rp::GenerateResult::Status::Cancelled) {
        main_.vgrWorkbook.clear();
        return;
    }
    // Must follow the engine's run, because only then do the formulas hold real row numbers.
    countFormedRows(main_.vgrWorkbook);
    ProgressBar->setValue(ProgressBar->value() + 1);
    if (!Cancelled)
        Result = true;
}

bool GenerateEventsReport(TfrmJEvsMain &main) {
    const int rows = main.ListModel->rowCount();
    const int selected = main.SelectedCount();
    bool allRows = true;
    // With 3 of 10 rows selected the question is asked; with 0 or 10 the whole list goes. "No"
    // also means the whole list, while cancel leaves before the dialog is made and the workbook is
    // touched.
    if (selected > 0 && selected < rows) {
        const int answer = evs::EvsMessageBox("Включить в отчёт только выделенные события?", "Внимание!",
                                              evs::MB_YESNOCANCEL | evs::MB_ICONQUESTION);
        if (answer == evs::IDCANCEL)
            return false;
        allRows = answer != evs::IDYES;
    }
    TfrmRpGenerate dlg(main, allRows, &main);
    dlg.exec();
    return dlg.Result;
}

} // namespace jev
