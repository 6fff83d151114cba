// The spreadsheet export of the event list.
#include "Exptoxls.h"

#include "EvtListModel.h"
#include "Evscommon.h"
#include "Jevsmain.h"

#include "Platform/Color.h"
#include "Platform/Format/Format.h"
#include "Platform/Log.h"
#include "Platform/Report/Workbook.h"
#include "Platform/Report/Writers.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QDateEdit>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace jev {

namespace rp = platform::report;
namespace units = platform::report::units;

namespace {

// Has the signature of a style change, so it serves both inside other style functions and directly
// as the style argument of put().
void setBorders(rp::Style &s) {
    for (rp::Border &b : s.borders) {
        b.style = rp::LineSolid;
        b.width = 1;
        b.color = platform::color::clBlack;
    }
}

// A cell (or merged range) with a value and a style change.
void put(rp::Worksheet &ws, const rp::Rect &r, const rp::CellValue &value, const std::function<void(rp::Style &)> &style) {
    // A negative index means the range could not be had; the call then does nothing. An empty
    // value still creates the cell and lets it take a style, which the icon cells and blank group
    // numbers rely on.
    const int i = ws.ensureRange(r);
    if (i < 0)
        return;
    ws.setValue(i, value);
    if (style)
        ws.modifyStyle(r, style);
}

// Times and values of events go through here too, so they reach the sheet as the texts the list
// shows, not as numbers.
rp::CellValue text(const QString &s) {
    return rp::CellValue::string(s);
}

// The group's icon as a PNG picture at its own size, empty when it has none.
QByteArray iconPng(const evs::TIconList &icons, int index) {
    // A bad index and an icon that cannot be decoded both give an empty array; the callers then
    // leave the cell without a picture.
    if (index < 0 || index >= static_cast<int>(icons.size()))
        return {};
    const std::string &ico = icons[static_cast<size_t>(index)];
    QImage img;
    if (!img.loadFromData(reinterpret_cast<const uchar *>(ico.data()), static_cast<int>(ico.size()), "ICO"))
        return {};
    QByteArray png;
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return png;
}

// Ties the wait cursor to a scope, so it is restored on an exception as well as on the normal way
// out.
struct Cursor {
    Cursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~Cursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

TfrmExpXls::TfrmExpXls(TfrmJEvsMain &main, bool allRows, QWidget *parent)
    : QDialog(parent), AllRows(allRows), main_(main) {
    setObjectName("frmExpXls");
    setWindowTitle("Экспорт событий в файл Microsoft Excel");
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(new QLabel("Файл Microsoft Excel:", this));
    auto *fileRow = new QHBoxLayout;
    EdFileName = new QLineEdit(this);
    EdFileName->setObjectName("EdFileName");
    EdFileName->setMinimumWidth(360);
    BtnBrowse = new QToolButton(this);
    BtnBrowse->setObjectName("BtnBrowse");
    BtnBrowse->setText("...");
    BtnBrowse->setToolTip("Выберите файл Microsoft Excel");
    fileRow->addWidget(EdFileName);
    fileRow->addWidget(BtnBrowse);
    lay->addLayout(fileRow);
    ChBoxIco = new QCheckBox("Экспортировать события вместе с иконками", this);
    ChBoxIco->setObjectName("ChBoxIco");
    ChBoxOpDoc = new QCheckBox("Открыть документ после создания", this);
    ChBoxOpDoc->setObjectName("ChBoxOpDoc");
    ChBoxOpDoc->setChecked(true);
    lay->addWidget(ChBoxIco);
    lay->addWidget(ChBoxOpDoc);
    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName("ProgressBar");
    // An empty bar at rest needs a range of 0 to 1: with 0 to 0 Qt would show a moving busy
    // indicator.
    ProgressBar->setTextVisible(false);
    ProgressBar->setRange(0, 1);
    ProgressBar->setValue(0);
    lay->addWidget(ProgressBar);
    LblWait = new QLabel("Пожалуйста, подождите...", this);
    LblWait->setObjectName("LblWait");
    QFont f = LblWait->font();
    f.setItalic(true);
    LblWait->setFont(f);
    LblWait->setVisible(false);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(LblWait);
    buttons->addStretch();
    BtnOk = new QPushButton("ОК", this);
    BtnOk->setObjectName("BtnOk");
    BtnOk->setDefault(true);
    // Enabled by the textChanged handler below once there is a file name.
    BtnOk->setEnabled(false);
    BtnCncl = new QPushButton("Отмена", this);
    BtnCncl->setObjectName("BtnCncl");
    buttons->addWidget(BtnOk);
    buttons->addWidget(BtnCncl);
    lay->addLayout(buttons);

    // The check box follows the list's icon column.
    ChBoxIco->setChecked(!main_.ElTrEvs->header()->isSectionHidden(colIcon));
    // The selection is taken once, when the dialog is built; exported() looks rows up in it by
    // their number in the list.
    selected_ = main_.SelectedMask();

    // Returns an empty string when the user cancels, which BtnBrowseClick takes as "keep the
    // present name".
    ChooseFile = [this](const QString &folder) {
        QFileDialog dlg(this, "Выберите файл Microsoft Excel для экспорта", folder, "Книга Microsoft Excel (*.xlsx)");
        dlg.setAcceptMode(QFileDialog::AcceptSave);
        dlg.setDefaultSuffix("xlsx");
        dlg.selectFile("Events");
        // The replace question is the dialog's own, asked at OK.
        dlg.setOption(QFileDialog::DontConfirmOverwrite);
        return dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty() ? dlg.selectedFiles().first()
                                                                                : QString();
    };
    OpenFile = [](const QString &file) { return QDesktopServices::openUrl(QUrl::fromLocalFile(file)); };

    connect(EdFileName, &QLineEdit::textChanged, this, [this] { BtnOk->setEnabled(!busy_ && !EdFileName->text().isEmpty()); });
    connect(BtnBrowse, &QToolButton::clicked, this, &TfrmExpXls::BtnBrowseClick);
    connect(BtnOk, &QPushButton::clicked, this, &TfrmExpXls::BtnOkClick);
    connect(BtnCncl, &QPushButton::clicked, this, &TfrmExpXls::BtnCnclClick);
}

// Opens in the folder of the name already typed, for example /out for /out/a.xlsx; with an empty
// field the file dialog picks the folder itself.
void TfrmExpXls::BtnBrowseClick() {
    const QString current = EdFileName->text();
    const QString folder = current.isEmpty() ? QString() : QFileInfo(current).path();
    const QString chosen = ChooseFile ? ChooseFile(folder) : QString();
    if (!chosen.isEmpty())
        EdFileName->setText(chosen);
}

// During an export this runs from processEvents, with BtnOkClick still on the stack. The flag
// makes the fill loops return, and BtnOkClick then leaves without accepting or showing a message.
void TfrmExpXls::BtnCnclClick() {
    Cancelled = true;
    reject();
}

// The Cancel button is not touched here: it must stay usable as the way to stop a running export.
void TfrmExpXls::setBusy(bool busy) {
    busy_ = busy;
    EdFileName->setEnabled(!busy);
    BtnBrowse->setEnabled(!busy);
    ChBoxIco->setEnabled(!busy);
    ChBoxOpDoc->setEnabled(!busy);
    BtnOk->setEnabled(!busy && !EdFileName->text().isEmpty());
    LblWait->setVisible(busy);
    if (!busy) {
        ProgressBar->setRange(0, 1);
        ProgressBar->setValue(0);
    }
}

// Read from the check box on each call; that is consistent across both sheets because setBusy
// disables the box during the export.
bool TfrmExpXls::icons() const {
    return ChBoxIco->isChecked();
}

// A row past the end of the mask counts as not selected.
bool TfrmExpXls::exported(int row) const {
    return AllRows || (static_cast<size_t>(row) < selected_.size() && selected_[static_cast<size_t>(row)]);
}

// Numbers are positions in Groups counted from 1, so the third group gives 3. 0 means no number:
// the event has no group, or its group was not checked. Groups must have been filled by
// FillGroupsSheet first.
int TfrmExpXls::groupNumber(const evs::TEvsGroup *group) const {
    if (!group)
        return 0;
    auto at = std::find(Groups.begin(), Groups.end(), group);
    return at == Groups.end() ? 0 : static_cast<int>(at - Groups.begin()) + 1;
}

// Changes only font flags, colours and borders, so the value and other settings from put() remain.
// A group with the standard window background gets no fill at all.
void TfrmExpXls::ApplyGroupStyle(rp::Worksheet &ws, int col, int row, const evs::TEvsGroup &group) {
    ws.modifyStyle(rp::Rect::cell(col, row), [&group](rp::Style &s) {
        s.font.bold = group.Bold;
        s.font.italic = group.Italic;
        s.font.underline = group.Underline;
        s.font.color = group.Color;
        if (group.BkColor != platform::color::clWindow) {
            s.fill.pattern = rp::FillSolid;
            s.fill.backColor = group.BkColor;
        }
        setBorders(s);
    });
}

// Besides drawing the sheet this fills Groups, whose order gives the group numbers of the events
// sheet. Columns 0 and 1 are merged for the category, 2 holds the number, 3 the icon if wanted, G
// the group and G + 1 the count.
void TfrmExpXls::FillGroupsSheet(rp::Worksheet &ws) {
    const bool ico = icons();
    // The icon column shifts the rest: group and count stand in columns 4 and 5 with icons, 3 and
    // 4 without.
    const int G = ico ? 4 : 3;
    auto bold = [](rp::Style &s) {
        s.font.bold = true;
        setBorders(s);
    };
    auto boldCentred = [](rp::Style &s) {
        s.font.bold = true;
        s.hAlign = rp::HAlignCenter;
        setBorders(s);
    };
    put(ws, rp::Rect{0, 1, G + 1, 1}, text("Экспортированные группы событий"), [](rp::Style &s) {
        s.font.size = 12;
        s.font.bold = true;
        s.hAlign = rp::HAlignCenter;
        s.vAlign = rp::VAlignCenter;
    });
    ws.setRowHeight(1, units::pixelsToTwips(20));
    put(ws, rp::Rect{0, 3, 1, 3}, text("Категория"), boldCentred);
    put(ws, rp::Rect::cell(2, 3), text("№ группы"), bold);
    ws.setColumnWidth(2, units::pixelsToTwips(60));
    if (ico) {
        put(ws, rp::Rect::cell(3, 3), {}, bold);
        ws.setColumnWidth(3, units::pixelsToTwips(16));
    }
    put(ws, rp::Rect::cell(G, 3), text("Группа"), boldCentred);
    put(ws, rp::Rect::cell(G + 1, 3), text("Количество"), boldCentred);

    const evs::TListEvsCategs &categs = main_.Config()->Categs;
    // The first data row, under the heading in row 3. The group loop below counts from the same 4,
    // so the two must change together.
    int row = 4;
    for (size_t c = 0; c < categs.Count() && !Cancelled; ++c) {
        const evs::TEvsCateg *categ = categs[c];
        // Only checked groups are listed; a category with none of them gets no row.
        std::vector<const evs::TEvsGroup *> checked;
        for (size_t g = 0; g < categ->Groups.Count(); ++g)
            if (categ->Groups[g]->Checked)
                checked.push_back(categ->Groups[g]);
        if (checked.empty())
            continue;
        const int n = static_cast<int>(checked.size());
        // The category cell spans one row per group: 3 groups starting at row 4 take rows 4 to 6,
        // and the next category starts at 7.
        put(ws, rp::Rect{0, row, 1, row + n - 1}, text(QString::fromStdString(categ->Name)), [](rp::Style &s) {
            setBorders(s);
            s.vAlign = rp::VAlignCenter;
            s.wordWrap = true;
        });
        // Appended in the same order as the rows are handed out, which is what lets the loop below
        // work out a group's row from its index.
        Groups.insert(Groups.end(), checked.begin(), checked.end());
        row += n;
    }

    // Rows of each group among the exported rows.
    std::vector<int> counts(Groups.size(), 0);
    const TEvtListModel &model = *main_.ListModel;
    for (int r = 0; r < model.rowCount(); ++r)
        if (exported(r))
            if (int n = groupNumber(model.Event(r).Group))
                ++counts[static_cast<size_t>(n - 1)];

    size_t longest = 0;
    const evs::TIconList &iconList = main_.Config()->Icons;
    for (size_t j = 0; j < Groups.size() && !Cancelled; ++j) {
        const evs::TEvsGroup &g = *Groups[j];
        // Index 0 is row 4, beside the category cell that was merged for it above.
        const int r = 4 + static_cast<int>(j);
        put(ws, rp::Rect::cell(2, r), rp::CellValue::integer(static_cast<int>(j) + 1), setBorders);
        if (ico) {
            put(ws, rp::Rect::cell(3, r), {}, setBorders);
            const QByteArray png = iconPng(iconList, g.IconIndex);
            if (!png.isEmpty())
                ws.addPicture(3, r, png);
        }
        const QString descrp = QString::fromStdString(g.Descrp);
        longest = std::max(longest, static_cast<size_t>(descrp.size()));
        // Needs no style here, since ApplyGroupStyle on the next line sets the borders too.
        put(ws, rp::Rect::cell(G, r), text(descrp), {});
        ApplyGroupStyle(ws, G, r, g);
        put(ws, rp::Rect::cell(G + 1, r), rp::CellValue::integer(counts[j]), [](rp::Style &s) {
            setBorders(s);
            s.hAlign = rp::HAlignCenter;
        });
    }
    // The width follows the longest description in units of 1/256 character, with two characters
    // to spare: 20 characters give 20 * 256 + 512 = 5632. Without any description of at least 2
    // characters a fixed 100 pixels is used.
    if (longest < 2)
        ws.setColumnWidth(G, units::pixelsToTwips(100));
    else
        ws.setColumnWidth(G, units::pixelsToTwips(units::charWidth256ToPixels(static_cast<int>(longest) * 256 + 512)));
    ws.setColumnWidth(G + 1, units::pixelsToTwips(78));
}

// Fills the sheet column by column: first the group numbers, then each exported list column from
// top to bottom. On a cancel it returns at once with the sheet half filled, and BuildWorkbook
// reports that by returning false.
void TfrmExpXls::FillEventsSheet(rp::Worksheet &ws) {
    const TEvtListModel &model = *main_.ListModel;
    const QHeaderView *header = main_.ElTrEvs->header();
    const bool ico = icons();
    // Only a list of a single day gets a title with its date; the column headings then move from
    // row 0 down to row 3.
    const bool singleDay = !main_.MShowPeriod->isChecked() && !main_.MShowAllRec->isChecked();
    int headerRow = 0;
    if (singleDay) {
        namespace pf = platform::format;
        const QString day = QString::fromStdString(pf::formatDateTime(
            pf::formatSettings().shortDateFormat, TfrmJEvsMain::DayNumber(main_.DateTimePicker->date())));
        put(ws, rp::Rect::cell(0, 1), text("Список событий за " + day), [](rp::Style &s) { s.font.bold = true; });
        headerRow = 3;
    }
    // The columns that go: the icon column with icons on, any other visible column.
    std::vector<int> columns;
    // Goes through the positions on screen and maps each to its column, so the sheet keeps the
    // order the user has dragged the columns into.
    for (int pos = 0; pos < header->count(); ++pos) {
        const int c = header->logicalIndex(pos);
        if (c == colIcon ? ico : !header->isSectionHidden(c))
            columns.push_back(c);
    }
    // One step per column and one for the group numbers: 5 columns make 6 steps.
    ProgressBar->setRange(0, static_cast<int>(columns.size()) + 1);
    ProgressBar->setValue(0);
    auto headerStyle = [](rp::Style &s) {
        s.font.bold = true;
        setBorders(s);
    };
    // Collected once, so that every column puts the same event into the same sheet row. These are
    // row numbers of the model, so it must not be reset or sorted while the loops below process
    // events.
    std::vector<int> rows;
    for (int r = 0; r < model.rowCount(); ++r)
        if (exported(r))
            rows.push_back(r);

    put(ws, rp::Rect::cell(0, headerRow), text("№ группы"), headerStyle);
    ws.setColumnWidth(0, units::pixelsToTwips(60));
    int out = headerRow + 1;
    for (int r : rows) {
        // Lets a click on Cancel through and keeps the window painted; without it Cancelled could
        // not change while this loop runs.
        QApplication::processEvents();
        if (Cancelled)
            return;
        const int n = groupNumber(model.Event(r).Group);
        // An event without a numbered group gets an empty bordered cell, not a 0.
        put(ws, rp::Rect::cell(0, out), n ? rp::CellValue::integer(n) : rp::CellValue(), setBorders);
        ++out;
    }
    ProgressBar->setValue(ProgressBar->value() + 1);

    const evs::TIconList &iconList = main_.Config()->Icons;
    int col = 1;
    for (int c : columns) {
        put(ws, rp::Rect::cell(col, headerRow), text(model.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString()),
            headerStyle);
        // Takes over the width the column has on screen, converted from pixels.
        ws.setColumnWidth(col, units::pixelsToTwips(header->sectionSize(c)));
        // Each column starts again right under its heading.
        out = headerRow + 1;
        for (int r : rows) {
            QApplication::processEvents();
            if (Cancelled)
                return;
            const evs::TEvsEvent &e = model.Event(r);
            if (c == colIcon) {
                put(ws, rp::Rect::cell(col, out), {}, setBorders);
                if (e.Group) {
                    const QByteArray png = iconPng(iconList, e.Group->IconIndex);
                    if (!png.isEmpty())
                        ws.addPicture(col, out, png);
                }
            } else {
                // The text comes from the model, so it matches what the list shows. Borders come
                // with the group's style, or alone when the event has no group.
                put(ws, rp::Rect::cell(col, out), text(model.CellText(e, c)), {});
                if (e.Group)
                    ApplyGroupStyle(ws, col, out, *e.Group);
                else
                    ws.modifyStyle(rp::Rect::cell(col, out), setBorders);
            }
            ++out;
        }
        // col counts the columns of the sheet, c those of the list; they differ as soon as a
        // column is hidden or moved.
        ++col;
        ProgressBar->setValue(ProgressBar->value() + 1);
    }
}

// The groups sheet has to come first, because the events sheet takes its numbers from Groups.
bool TfrmExpXls::BuildWorkbook(rp::Workbook &wb) {
    // After a failed export OK can be pressed again; without clearing, the groups would be
    // appended a second time.
    Groups.clear();
    rp::Worksheet &groups = wb.addWorksheet();
    groups.setTitle("Группы");
    FillGroupsSheet(groups);
    if (Cancelled)
        return false;
    rp::Worksheet &events = wb.addWorksheet();
    events.setTitle("События");
    // An empty list still gives a workbook with both sheets, the second one blank.
    if (main_.ListModel->rowCount() > 0)
        FillEventsSheet(events);
    return !Cancelled;
}

void TfrmExpXls::BtnOkClick() {
    const QString asked = EdFileName->text();
    if (asked.isEmpty())
        return;
    // The existence check and the question use the completed name, not the text as typed.
    const QString target = rp::xlsxFileName(asked);
    if (QFileInfo::exists(target)) {
        const std::string q = "Файл \"" + target.toStdString() + "\" уже существует.\nХотите заменить его?";
        // The second button, "No", is the default, so pressing Enter does not replace a file. "No"
        // and "Cancel" both return to the open dialog.
        if (evs::EvsMessageBox(q, "Внимание!", evs::MB_YESNOCANCEL | evs::MB_ICONQUESTION | evs::MB_DEFBUTTON2) !=
            evs::IDYES)
            return;
    }
    Cancelled = false;
    bool saved = false;
    QString error;
    {
        // The enclosing block ends before any message box below, so those appear with the normal
        // cursor.
        Cursor cursor;
        setBusy(true);
        // Any exception becomes an error text here, so setBusy(false) is reached on each path and
        // the dialog is usable again.
        try {
            rp::Workbook wb;
            if (BuildWorkbook(wb)) {
                // The last chance to cancel: no events are processed here between this call and
                // the writing of the file.
                QApplication::processEvents();
                // The writer goes through a temporary file: a failure leaves no half-written file.
                if (!Cancelled)
                    saved = rp::exportXlsx(wb, asked, &WrittenFile, &error);
                // Gives the message below something to show when the writer failed without a
                // reason.
                if (!saved && !Cancelled && error.isEmpty())
                    error = "файл не записан";
            }
        } catch (const std::exception &e) {
            error = QString::fromUtf8(e.what());
        } catch (...) {
            error = "неизвестная ошибка";
        }
        setBusy(false);
    }
    // BtnCnclClick has already closed the dialog, so there is nothing to report.
    if (Cancelled)
        return;
    // The dialog stays open after an error, so another file name can be tried.
    if (!saved) {
        platform::log::error("Просмотр событий: экспорт в " + asked.toStdString() + " не выполнен: " + error.toStdString());
        evs::EvsMessageBox("Ошибка при экспорте списка событий в файл Microsoft Excel:\n" + error.toStdString(),
                           "Ошибка!", evs::MB_ICONERROR);
        return;
    }
    accept();
    if (ChBoxOpDoc->isChecked()) {
        // The file is already written and the dialog accepted, so a failure to open it is only a
        // warning and does not change the result.
        if (!OpenFile || !OpenFile(WrittenFile))
            evs::EvsMessageBox("Не удалось открыть файл:\n" + WrittenFile.toStdString() +
                                   "\nНет программы для файлов этого типа; файл сохранён.",
                               "Внимание!", evs::MB_ICONWARNING);
    } else {
        evs::EvsMessageBox("Успешный экспорт списка событий в файл Microsoft Excel:\n" + WrittenFile.toStdString(),
                           "Внимание!", evs::MB_ICONINFORMATION);
    }
}

int ShowExportToXlsDialog(TfrmJEvsMain &main, const std::function<void(TfrmExpXls &)> &prepare) {
    const int rows = main.ListModel->rowCount();
    const int selected = main.SelectedCount();
    bool allRows = true;
    // Asks only for a partial selection: with 2 of 5 rows selected it asks, with none or all 5 it
    // exports all rows.
    if (selected > 0 && selected < rows) {
        const int answer = evs::EvsMessageBox("Экспортировать в файл Microsoft Excel только выделенные события?",
                                              "Внимание!", evs::MB_YESNOCANCEL | evs::MB_ICONQUESTION);
        if (answer == evs::IDCANCEL)
            return QDialog::Rejected;
        // "No" means all rows; only "Yes" limits the export to the selection.
        allRows = answer != evs::IDYES;
    }
    TfrmExpXls dlg(main, allRows, &main);
    // Runs on the finished dialog before it is shown, so the caller can still change its settings.
    if (prepare)
        prepare(dlg);
    return dlg.exec();
}

} // namespace jev
