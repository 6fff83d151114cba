/*
 * Exports the checked series of a history trend, and if wanted a picture of the chart, to an xlsx
 * workbook or an HTML file. The dialog turns its checked rows into reads (items_) and sheets
 * (series_); each read points at its sheet by index, so a series fed from two databases still ends
 * in one table. The archives are then read one after another, and a static callback passes the
 * records back to the dialog, which files them as samples. When the reads are over, the functions
 * of xlsexport sort the samples, name the sheets, build the workbook and save it. An archive that
 * fails does not stop the export: its error text travels with the series onto the sheet and into
 * the closing message.
 */
#include "Xlsexport.h"

#include "History_Main.h"
#include "Historytrend.h"
#include "Platform/FileTime.h"
#include "Platform/Format/Format.h"
#include "Platform/Log.h"
#include "Platform/MessageBox.h"
#include "Platform/Report/Workbook.h"
#include "Platform/Report/Writers.h"
#include "Tpracs.h"
#include "TrendThread.h"
#include "TrendTypes.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QDateEdit>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QTimeEdit>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace rep = platform::report;
namespace fmt = platform::format;

namespace xlsexport {

// Limit of rows on one sheet, title and header included. The same value has to reach
// BuildWorkbook, which splits long series by it, and SaveWorkbook, which hands it to the xlsx
// writer as its own limit.
int MaxSheetRows = rep::kMaxRows;
// Called with the local URL of the written file when the "open after export" box is checked. Being
// a variable, it can be replaced without touching the dialog.
std::function<bool(const QUrl &)> OpenUrl = [](const QUrl &url) { return QDesktopServices::openUrl(url); };

// Puts samples in order of time and leaves one for each moment. Where times are equal the sample
// that arrived first stays, so for a series of two databases the archive that was read first wins.
// Times 3(a), 1, 3(b) become 1, 3(a).
void SortSamples(std::vector<Sample> &samples) {
    const bool sorted =
        std::is_sorted(samples.begin(), samples.end(), [](const Sample &a, const Sample &b) { return a.Time < b.Time; });
    // The sort has to be stable: std::unique below keeps the first of a run of equals, and an
    // unstable sort would make it a matter of chance which of two samples with one time survives.
    if (!sorted)
        std::stable_sort(samples.begin(), samples.end(), [](const Sample &a, const Sample &b) { return a.Time < b.Time; });
    // std::unique compares neighbours only, so it relies on the order made above. Times count as
    // equal only when the doubles match exactly; samples a fraction of a second apart both stay.
    samples.erase(std::unique(samples.begin(), samples.end(), [](const Sample &a, const Sample &b) { return a.Time == b.Time; }),
                  samples.end());
}

namespace {
const QString kPictureSheet = QStringLiteral("График");

// Sample rows one sheet of the series holds: one row less with the read error's mark.
int rowsOf(const SeriesSheet &s, int rowsPerSheet) {
    // Never less than 1, since sheetsOf divides by it and BuildWorkbook steps through the samples
    // with it. With 98 rows per sheet a series with a read error gets 97 samples on each sheet.
    return std::max(1, rowsPerSheet - (s.ReadError.isEmpty() ? 0 : 1));
}

// Number of sheets for a series. SheetNames and BuildWorkbook both depend on this count.
int sheetsOf(const SeriesSheet &s, int rowsPerSheet) {
    const size_t n = s.Samples.size();
    // A series without samples still gets one sheet, so its title, header and read error, if there
    // is one, have a place to appear.
    if (n == 0)
        return 1;
    const auto rows = static_cast<size_t>(rowsOf(s, rowsPerSheet));
    // Division rounded up: 250 samples at 98 a sheet give (250 + 97) / 98 = 3, while 196 samples
    // give exactly 2.
    return static_cast<int>((n + rows - 1) / rows);
}
} // namespace

// Gives the sheet names for each series, in the order in which the sheets are added to the
// workbook; the first name of a series is its base, the others are its continuations. The
// picture's name comes back through pictureName, which may be null. rowsPerSheet must be the value
// the data is split by, otherwise the names and the slices no longer match.
std::vector<std::vector<QString>> SheetNames(bool picture, const std::vector<const SeriesSheet *> &series,
                                             int rowsPerSheet, QString *pictureName) {
    rowsPerSheet = std::max(1, rowsPerSheet);
    // First the series' own names, unique beside the picture sheet; then their continuations.
    std::vector<QString> titles;
    if (picture)
        titles.push_back(kPictureSheet);
    for (const SeriesSheet *s : series)
        titles.push_back(s->Title);
    const std::vector<QString> firsts = rep::spreadsheetSheetNames(titles);
    std::vector<QString> all;
    if (picture)
        all.push_back(firsts[0]);
    for (size_t i = 0; i < series.size(); ++i) {
        // The picture, when there is one, takes entry 0 of firsts and moves every series one place
        // on.
        const QString &base = firsts[i + (picture ? 1 : 0)];
        const int parts = sheetsOf(*series[i], rowsPerSheet);
        all.push_back(base);
        for (int k = 2; k <= parts; ++k) {
            const QString suffix = QStringLiteral(" (%1)").arg(k);
            // A sheet name in Excel holds at most 31 characters, so the base is cut to leave room
            // for the number: for " (2)" 27 characters remain, for " (10)" 26. Cutting after the
            // suffix was added would lose the number.
            all.push_back(base.left(31 - suffix.size()) + suffix);
        }
    }
    // The second pass is needed because continuations can clash with names already there: a series
    // titled "A (2)" meets the second sheet of a long series "A", and two long titles can become
    // equal once cut.
    all = rep::spreadsheetSheetNames(all);
    std::vector<std::vector<QString>> out;
    size_t j = 0;
    if (picture) {
        if (pictureName)
            *pictureName = all[0];
        j = 1;
    }
    for (const SeriesSheet *s : series) {
        std::vector<QString> names;
        const int parts = sheetsOf(*s, rowsPerSheet);
        // Walks the flat list in the order it was filled, taking as many names for each series as
        // were put in. This works only while sheetsOf gets the same arguments in both loops.
        for (int k = 0; k < parts; ++k)
            names.push_back(all[j++]);
        out.push_back(std::move(names));
    }
    return out;
}

namespace {

rep::Border edge(int width) {
    rep::Border b;
    b.style = rep::LineSolid;
    b.width = width;
    return b;
}
constexpr int kThick = 3, kThin = 1;

// Lays out the picture sheet: the panel's caption in column 1 of row 0, the image below it in row
// 1, an empty row, then the legend from row 3. Column 1 is as wide as the image, so caption and
// legend titles are centred under and over it.
void buildPictureSheet(rep::Workbook &wb, const ChartPicture &pic, const QString &name) {
    rep::Worksheet &ws = wb.addWorksheet();
    ws.setTitle(name);
    // A null image has zero size; the minimum of 1 keeps the column and the row from collapsing.
    // The caption and the legend are then written without a picture.
    const int w = std::max(1, pic.Image.width()), h = std::max(1, pic.Image.height());
    ws.setColumnWidth(0, rep::units::pixelsToTwips(50));
    ws.setColumnWidth(1, rep::units::pixelsToTwips(w));
    ws.setRowHeight(0, rep::units::pixelsToTwips(50));
    ws.setRowHeight(1, rep::units::pixelsToTwips(h));

    rep::Style caption;
    caption.font.size = 14;
    caption.font.bold = true;
    caption.hAlign = rep::HAlignCenter;
    caption.vAlign = rep::VAlignCenter;
    const int c = ws.ensureCell(1, 0);
    ws.setValue(c, rep::CellValue::string(QStringLiteral("Панель \"%1\"").arg(pic.PanelName)));
    ws.setStyle(c, caption);

    if (!pic.Image.isNull()) {
        QByteArray png;
        QBuffer buf(&png);
        buf.open(QIODevice::WriteOnly);
        pic.Image.save(&buf, "PNG");
        ws.addPicture(1, 1, png, pic.Image.width(), pic.Image.height());
    }

    // Zero-based row numbers: four legend entries take rows 3 to 6. An empty legend gives last =
    // 2, and the loop does not run.
    const int first = 3, last = first + static_cast<int>(pic.Legend.size()) - 1;
    for (int i = 0; i < static_cast<int>(pic.Legend.size()); ++i) {
        const int row = first + i;
        for (int col = 0; col < 3; ++col) {
            rep::Style s;
            // Each cell draws its own left edge, and only the outermost cells add the right, top
            // and bottom ones. The result is one frame with column lines and no lines between the
            // entries. A single entry is first and last at once and gets both top and bottom.
            s.borders[rep::EdgeLeft] = edge(kThick);
            if (col == 2)
                s.borders[rep::EdgeRight] = edge(kThick);
            if (row == first)
                s.borders[rep::EdgeTop] = edge(kThick);
            if (row == last)
                s.borders[rep::EdgeBottom] = edge(kThick);
            if (col == 1) {
                s.hAlign = rep::HAlignCenter;
            } else {
                // The columns on both sides of the title carry no text, just a fill in the series'
                // colour.
                s.fill.pattern = rep::FillSolid;
                s.fill.backColor = pic.Legend[static_cast<size_t>(i)].Color;
            }
            const int r = ws.ensureCell(col, row);
            if (col == 1)
                ws.setValue(r, rep::CellValue::string(pic.Legend[static_cast<size_t>(i)].Title));
            ws.setStyle(r, s);
        }
    }
}

// The cell styles of a data sheet, by column and by the row's place in the frame.
struct DataStyles {
    // Indexes into the style table of the workbook that interned them, so a DataStyles is of use
    // only with that workbook. Cells take the index instead of a whole Style, which matters with
    // many thousands of rows.
    uint32_t readError = 0;
    uint32_t title = 0;
    uint32_t header[4]{};
    uint32_t body[4]{};
    uint32_t last[4]{};
};

// Made once per series and shared by all its sheets. It can't be shared between series, because
// the format of the value column depends on Discrete and Digits.
DataStyles makeDataStyles(rep::Workbook &wb, const SeriesSheet &s) {
    DataStyles d;
    rep::Style t;
    t.font.size = 12;
    t.font.bold = true;
    t.hAlign = rep::HAlignCenter;
    t.vAlign = rep::VAlignCenter;
    d.title = wb.styles().intern(t);
    rep::Style e;
    e.font.bold = true;
    e.font.color = platform::color::clRed;
    e.hAlign = rep::HAlignLeft;
    e.vAlign = rep::VAlignCenter;
    d.readError = wb.styles().intern(e);
    for (int col = 0; col < 4; ++col) {
        for (int kind = 0; kind < 3; ++kind) { // header, body, last row
            rep::Style st;
            st.vAlign = rep::VAlignCenter;
            st.hAlign = rep::HAlignCenter;
            // Thick lines on the outside and thin ones inside form the table's frame. The header
            // is closed by thick lines above and below, body rows have thin ones, and the last row
            // gets a thick bottom.
            st.borders[rep::EdgeLeft] = edge(col == 0 ? kThick : kThin);
            st.borders[rep::EdgeRight] = edge(col == 3 ? kThick : kThin);
            st.borders[rep::EdgeTop] = edge(kind == 0 ? kThick : kThin);
            st.borders[rep::EdgeBottom] = edge(kind == 0 || kind == 2 ? kThick : kThin);
            if (kind == 0) {
                st.font.bold = true;
                st.font.size = 10;
            } else if (col == 1) {
                st.format = {rep::FormatCategory::DateTime, QStringLiteral("dd.mm.yy hh:nn:ss")};
            } else if (col == 2) {
                st.hAlign = rep::HAlignRight;
                // Two digits give the format "0.00", none gives "0". A discrete series writes
                // words into this column and so has no number format.
                if (!s.Discrete)
                    st.format = {rep::FormatCategory::Number,
                                 s.Digits > 0 ? QStringLiteral("0.") + QString(s.Digits, QLatin1Char('0'))
                                              : QStringLiteral("0")};
            }
            const uint32_t idx = wb.styles().intern(st);
            (kind == 0 ? d.header : kind == 1 ? d.body : d.last)[col] = idx;
        }
    }
    return d;
}

void setCell(rep::Worksheet &ws, int col, int row, const rep::CellValue &v, uint32_t style) {
    const int r = ws.ensureCell(col, row);
    ws.setValue(r, v);
    ws.setStyleIndex(r, style);
}

// Writes the samples from up to, but not including, to on a new sheet. The title and header rows
// come first: without a read error they are rows 0 and 1 and the data starts at row 2; with one
// everything moves down a row. from equal to to is allowed and leaves a table with its header
// only. seriesName fills the first column of every row, while name belongs to this sheet alone.
void buildDataSheet(rep::Workbook &wb, const SeriesSheet &s, const QString &seriesName, const QString &name,
                    size_t from, size_t to, const DataStyles &st, const std::function<double(double)> &toLocal) {
    rep::Worksheet &ws = wb.addWorksheet();
    ws.setTitle(name);
    const int widths[4] = {100, 200, 100, 200};
    for (int c = 0; c < 4; ++c)
        ws.setColumnWidth(c, rep::units::pixelsToTwips(widths[c]));
    // A series whose data could not be read (wholly or in part) says so above its table.
    const int top = s.ReadError.isEmpty() ? 0 : 1;
    if (top) {
        const int m = ws.ensureRange(rep::Rect{0, 0, 3, 0});
        ws.setValue(m, rep::CellValue::string(QStringLiteral("Данные графика не удалось прочитать из архива: ") +
                                              s.ReadError));
        ws.setStyleIndex(m, st.readError);
    }
    const int t = ws.ensureRange(rep::Rect{0, top, 3, top});
    ws.setValue(t, rep::CellValue::string(QStringLiteral("Данные графика ") + name));
    ws.setStyleIndex(t, st.title);

    const QString heads[4] = {QStringLiteral("Шифр"), QStringLiteral("Время регистрации"), QStringLiteral("Значение"),
                              QStringLiteral("Единицы измерения")};
    for (int c = 0; c < 4; ++c)
        setCell(ws, c, top + 1, rep::CellValue::string(heads[c]), st.header[c]);

    const rep::CellValue cipher = rep::CellValue::string(seriesName);
    const rep::CellValue units = rep::CellValue::string(s.Units);
    const rep::CellValue on = rep::CellValue::string(QStringLiteral("Вкл."));
    const rep::CellValue off = rep::CellValue::string(QStringLiteral("Откл."));
    const rep::CellValue gap = rep::CellValue::string(QStringLiteral("Разрыв в базе"));
    int row = top + 2;
    for (size_t i = from; i < to; ++i, ++row) {
        const Sample &x = s.Samples[i];
        // The last row is the last one of this sheet, not of the series, so every part of a split
        // series closes its own frame.
        const uint32_t *styles = i + 1 == to ? st.last : st.body;
        setCell(ws, 0, row, cipher, styles[0]);
        // Without a conversion function the sample's time is written as it is.
        setCell(ws, 1, row, rep::CellValue::dateTime(toLocal ? toLocal(x.Time) : x.Time), styles[1]);
        rep::CellValue v;
        // Code 255 has a text of its own and must be tested before the general case, which would
        // show it as an error number. The value is used only with code 0: a sample with code 3
        // shows "Ошибка 3" whatever its value.
        if (x.Error == 255)
            v = gap;
        else if (x.Error != 0)
            v = rep::CellValue::string(QStringLiteral("Ошибка ") + QString::number(x.Error));
        else if (s.Discrete)
            v = x.Value != 0 ? on : off;
        else
            v = rep::CellValue::number(x.Value);
        setCell(ws, 2, row, v, styles[2]);
        setCell(ws, 3, row, units, styles[3]);
    }
}

} // namespace

// Adds the picture sheet first and then the sheets of each series in the order given. picture,
// toLocal and progress may be empty; the pointers in series may not be null, as they are
// dereferenced without a check. progress gets the number of series finished so far, counted from
// 1.
void BuildWorkbook(rep::Workbook &wb, const ChartPicture *picture, const std::vector<const SeriesSheet *> &series,
                   const std::function<double(double)> &toLocal, int maxRows, const std::function<void(int)> &progress) {
    // Two rows go to the title and the header. With maxRows = 100 a sheet holds 98 samples; with a
    // read error rowsOf takes off one more, and 1 + 1 + 1 + 97 again makes 100.
    const int rowsPerSheet = std::max(1, maxRows - 2);
    QString pictureName;
    // All names are settled before the first sheet is built, since the uniqueness of one depends
    // on the others.
    const auto names = SheetNames(picture != nullptr, series, rowsPerSheet, &pictureName);
    rep::Workbook::UpdateGuard guard(wb);
    if (picture)
        buildPictureSheet(wb, *picture, pictureName);
    for (size_t i = 0; i < series.size(); ++i) {
        const SeriesSheet &s = *series[i];
        const DataStyles st = makeDataStyles(wb, s);
        const auto &sheetNames = names[i];
        const auto rows = static_cast<size_t>(rowsOf(s, rowsPerSheet));
        for (size_t k = 0; k < sheetNames.size(); ++k) {
            // Slices follow each other without gap or overlap: 250 samples at 98 rows give 0 to
            // 98, 98 to 196 and 196 to 250.
            const size_t from = k * rows;
            const size_t to = std::min(s.Samples.size(), from + rows);
            // The first sheet's name goes into the first column of all parts, so rows of a
            // continuation carry the name of the series without " (2)".
            buildDataSheet(wb, s, sheetNames[0], sheetNames[k], from, std::max(from, to), st, toLocal);
        }
        if (progress)
            progress(static_cast<int>(i) + 1);
    }
    // With neither a picture nor a series there is no sheet 0 to activate.
    if (wb.worksheetCount() > 0)
        wb.setActiveWorksheet(0);
}

// Saves in one of the two formats. For HTML the file is written under path itself; for xlsx the
// writer reports the name through writtenPath, so callers should go on with that name and not with
// path. After a failed HTML export writtenPath is left as it was.
bool SaveWorkbook(const rep::Workbook &wb, const QString &path, bool html, QString *writtenPath, QString *error,
                  int maxRows) {
    if (html) {
        const bool ok = rep::exportHtml(wb, path, error);
        if (ok && writtenPath)
            *writtenPath = path;
        return ok;
    }
    rep::XlsxOptions o;
    o.maxRows = maxRows;
    return rep::exportXlsx(wb, path, writtenPath, error, o);
}

// Builds the name offered in the save dialog from the panel's name and the interval, both ends
// already in local time.
QString ProposedFileName(const QString &panelName, double beginLocal, double endLocal) {
    QString name = panelName;
    // These characters are not allowed in Windows file names, nor are control characters; a panel
    // "A/B:1" becomes "A_B_1". The time format uses hyphens and an underscore for the same reason,
    // since a colon would be refused.
    for (QChar &c : name)
        if (QStringLiteral("/\\:*?\"<>|").contains(c) || c.unicode() < 0x20)
            c = QLatin1Char('_');
    auto t = [](double v) { return QString::fromStdString(fmt::formatDateTime("dd-mm-yy_hh-nn", v)); };
    return name + QStringLiteral(" (с ") + t(beginLocal) + QStringLiteral(" по ") + t(endLocal) +
           QStringLiteral(").xlsx");
}

} // namespace xlsexport

// ---------------------------------------------------------------------------------------------
// The dialog.

TExportForm *ActiveExportForm = nullptr;

namespace {
const QString kXlsxFilter = QStringLiteral("Книга Microsoft Excel (*.xlsx)");
// The filters are also compared with the dialog's chosen filter to tell the format, so the text
// shown and the text compared have to stay the same constant.
const QString kHtmlFilter = QStringLiteral("HTML (*.htm)");

QDateTime toQt(TDateTime local) { return platform::qDateTimeFromDateTime(local, Qt::LocalTime); }
// Joins a date and a time field into one local time, to the second. The result has to pass through
// ToUTC before it is used in a read.
TDateTime fromPickers(const QDateEdit *d, const QTimeEdit *t) {
    const QDate date = d->date();
    const QTime time = t->time();
    return fmt::encodeDateTime(date.year(), date.month(), date.day(), time.hour(), time.minute(), time.second());
}
} // namespace

// Builds the widgets and then fills them from the frame. The row number in the list is the index
// of the series in the chart, and PrepareExportSeries and OkBtnClick rely on that, so the rows
// must not be sorted or filtered.
TExportForm::TExportForm(THistoryTrendFrame *frame, QWidget *parent) : QDialog(parent), frame_(frame) {
    setObjectName(QStringLiteral("ExportForm"));
    setWindowTitle(QStringLiteral("Экспорт в Microsoft Excel"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    auto *lay = new QVBoxLayout(this);
    Label1 = new QLabel(QStringLiteral("Укажите, какие графики необходимо\nэкспортировать в документ Microsoft Excel::"),
                        this);
    lay->addWidget(Label1);
    lvSeriesList = new QTreeWidget(this);
    lvSeriesList->setObjectName(QStringLiteral("lvSeriesList"));
    lvSeriesList->setHeaderHidden(true);
    lvSeriesList->setColumnCount(1);
    lvSeriesList->setRootIsDecorated(false);
    lvSeriesList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvSeriesList->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    // Without this policy Qt doesn't emit customContextMenuRequested, and the menu would not
    // appear.
    lvSeriesList->setContextMenuPolicy(Qt::CustomContextMenu);
    lay->addWidget(lvSeriesList, 1);
    PopupMenu1 = new QMenu(this);
    MarkAll = PopupMenu1->addAction(QStringLiteral("Выделить все"), this, &TExportForm::MarkAllClick);
    UnmarkAll = PopupMenu1->addAction(QStringLiteral("Сбросить все"), this, &TExportForm::UnmarkAllClick);
    // Item views report the point in the coordinates of their viewport, hence the mapping through
    // the viewport and not through the list itself.
    connect(lvSeriesList, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { PopupMenu1->popup(lvSeriesList->viewport()->mapToGlobal(p)); });
    // Fires for changes made by code too. As an export unchecks its rows one by one, the button
    // goes grey with the last of them.
    connect(lvSeriesList, &QTreeWidget::itemChanged, this, [this] { CheckOkBtn(); });

    GroupBox1 = new QGroupBox(QStringLiteral("Границы интервала"), this);
    auto *g = new QGridLayout(GroupBox1);
    auto bold = [this](const QString &t) {
        auto *l = new QLabel(t, this);
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
        return l;
    };
    BegDatePicker = new QDateEdit(GroupBox1);
    EndDatePicker = new QDateEdit(GroupBox1);
    BegTimePicker = new QTimeEdit(GroupBox1);
    EndTimePicker = new QTimeEdit(GroupBox1);
    for (QDateEdit *d : {BegDatePicker, EndDatePicker}) {
        d->setDisplayFormat(QStringLiteral("d MMMM yyyy 'г.'"));
        d->setLocale(QLocale(QLocale::Russian, QLocale::Russia));
        d->setCalendarPopup(true);
    }
    for (QTimeEdit *t : {BegTimePicker, EndTimePicker})
        t->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    g->addWidget(bold(QStringLiteral("Начало")), 0, 0);
    g->addWidget(BegDatePicker, 0, 1);
    g->addWidget(BegTimePicker, 0, 2);
    g->addWidget(bold(QStringLiteral("Конец")), 1, 0);
    g->addWidget(EndDatePicker, 1, 1);
    g->addWidget(EndTimePicker, 1, 2);
    lay->addWidget(GroupBox1);

    cbExportPicture = new QCheckBox(QStringLiteral("Экспортировать рисунок"), this);
    cbExportPicture->setChecked(true);
    cbOpenAfterExport = new QCheckBox(QStringLiteral("Открыть документ после создания"), this);
    cbOpenAfterExport->setChecked(true);
    lay->addWidget(cbExportPicture);
    lay->addWidget(cbOpenAfterExport);
    pbGetData = new QProgressBar(this);
    pbExportData = new QProgressBar(this);
    for (QProgressBar *p : {pbGetData, pbExportData}) {
        // An empty bar. A range of 0 to 0 would make Qt show the moving "busy" display instead.
        p->setRange(0, 1);
        p->setValue(0);
        p->setTextVisible(false);
        p->setMaximumHeight(12);
        lay->addWidget(p);
    }
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    OkBtn = new QPushButton(QStringLiteral("Экспорт!"), this);
    OkBtn->setObjectName(QStringLiteral("OkBtn"));
    OkBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Отмена"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    buttons->addWidget(OkBtn);
    buttons->addWidget(CancelBtn);
    lay->addLayout(buttons);
    connect(OkBtn, &QPushButton::clicked, this, &TExportForm::OkBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);

    SaveDialog1 = new QFileDialog(this);
    SaveDialog1->setObjectName(QStringLiteral("SaveDialog1"));
    SaveDialog1->setOption(QFileDialog::DontUseNativeDialog, true);
    SaveDialog1->setAcceptMode(QFileDialog::AcceptSave);
    SaveDialog1->setFileMode(QFileDialog::AnyFile);
    SaveDialog1->setNameFilters({kXlsxFilter, kHtmlFilter});
    SaveDialog1->setWindowTitle(QStringLiteral("Сохранить как"));

    // FormCreate: one checked row per chart series, the interval of the measured span or the window.
    if (frame_ && frame_->Chart) {
        // Adding a row and setting its check mark would each call CheckOkBtn; with the signals
        // blocked, the one call at the end of the constructor does the work.
        const QSignalBlocker block(lvSeriesList);
        for (int i = 0; i < frame_->Chart->seriesCount(); ++i) {
            auto *it = new QTreeWidgetItem(lvSeriesList, {SeriesTitle(i)});
            it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
            it->setCheckState(0, Qt::Checked);
        }
        TDateTime a = 0, b = 0;
        if (!frame_->MeasuredInterval(a, b)) {
            a = frame_->Chart->bottomAxis()->minimum();
            b = frame_->Chart->bottomAxis()->maximum();
        }
        // The two ends may come in either order, so the smaller one becomes the beginning. They
        // are turned into local time for the pickers, and OkBtnClick turns them back.
        const QDateTime la = toQt(THistoryTrendFrame::ToLocal(std::min(a, b)));
        const QDateTime lb = toQt(THistoryTrendFrame::ToLocal(std::max(a, b)));
        BegDatePicker->setDate(la.date());
        BegTimePicker->setTime(la.time());
        EndDatePicker->setDate(lb.date());
        EndTimePicker->setTime(lb.time());
    }
    resize(380, 460);
    // Without a frame the list is empty, and this call disables the export button.
    CheckOkBtn();
}

TExportForm::~TExportForm() = default;

// Used for the list rows, the sheet titles and the picture's legend, so the three follow one rule.
// An index unknown to both chart and panel gives an empty string.
QString TExportForm::SeriesTitle(int i) const {
    // The chart series' title; the panel series' name while the chart has none for it.
    QString t = frame_ && i < frame_->Chart->seriesCount() ? frame_->Chart->series(i)->title() : QString();
    if (t.isEmpty() && frame_)
        if (const TSeriesPanel *p = frame_->ActivePanel(); p && i < static_cast<int>(p->Series.size()))
            t = p->Series[static_cast<size_t>(i)].Name;
    return t;
}

int TExportForm::SeriesSelected() const {
    int n = 0;
    for (int i = 0; i < lvSeriesList->topLevelItemCount(); ++i)
        if (lvSeriesList->topLevelItem(i)->checkState(0) == Qt::Checked)
            ++n;
    return n;
}

void TExportForm::CheckOkBtn() { OkBtn->setEnabled(SeriesSelected() > 0); }

void TExportForm::MarkAllClick() {
    for (int i = 0; i < lvSeriesList->topLevelItemCount(); ++i)
        lvSeriesList->topLevelItem(i)->setCheckState(0, Qt::Checked);
    CheckOkBtn();
}

void TExportForm::UnmarkAllClick() {
    for (int i = 0; i < lvSeriesList->topLevelItemCount(); ++i)
        lvSeriesList->topLevelItem(i)->setCheckState(0, Qt::Unchecked);
    CheckOkBtn();
}

// Finds the folder the save dialog starts in, History/Exported under the project, and creates each
// missing level. If a level can't be created the path ends at History. Without a project folder
// the result is empty, and the save dialog keeps its own directory.
QString TExportForm::ExportFolder() const {
    QString project;
    if (IJVProjectInfo *info = HistoryHost().JVProjectInfo)
        info->GetProjectFolder(project);
    if (project.isEmpty())
        return QString();
    try {
        QDir dir(project);
        if (!dir.exists(QStringLiteral("History")) && !dir.mkdir(QStringLiteral("History")))
            return dir.filePath(QStringLiteral("History"));
        QDir history(dir.filePath(QStringLiteral("History")));
        if (!history.exists(QStringLiteral("Exported")) && !history.mkdir(QStringLiteral("Exported")))
            return history.path();
        return history.filePath(QStringLiteral("Exported"));
    } catch (...) {
        return QDir(project).filePath(QStringLiteral("History"));
    }
}

// Turns the checked rows into sheets (series_) and reads (items_). With rows 0 and 2 checked, and
// row 2 using a second database, there are two sheets and three reads whose Sheet values are 0, 1
// and 1. Both vectors are cleared first, so nothing is left over from an earlier attempt.
void TExportForm::PrepareExportSeries() {
    items_.clear();
    series_.clear();
    const TSeriesPanel *panel = frame_ ? frame_->ActivePanel() : nullptr;
    for (int i = 0; i < lvSeriesList->topLevelItemCount(); ++i) {
        if (lvSeriesList->topLevelItem(i)->checkState(0) != Qt::Checked)
            continue;
        xlsexport::SeriesSheet sheet;
        sheet.Title = SeriesTitle(i);
        TExportSerie e;
        e.ChartIndex = i;
        // The index the sheet will have once it is pushed at the end of this pass; nothing else
        // may be added to series_ in between.
        e.Sheet = static_cast<int>(series_.size());
        e.UseLocalTime = frame_->FUseLocalTime;
        // The chart can have more series than the panel. Such a row still gets a sheet with its
        // title, but no database, units or digits are filled in.
        const SeriesPoints *s =
            panel && i < static_cast<int>(panel->Series.size()) ? &panel->Series[static_cast<size_t>(i)] : nullptr;
        if (s) {
            e.DBAlias = s->DBAlias;
            e.DBName = s->DBName;
            e.DBParamID = s->DBParamID;
            sheet.Units = s->MeasureUnits;
            sheet.Discrete = s->ValueKind() == 2;
            // The number of decimals follows the axis the series is drawn on: the common one, or
            // its own where each series has one.
            if (panel->LeftAxisesStyle == lasCommon)
                sheet.Digits = panel->LeftAxisCommon.DigitsAfterPoint;
            else if (i < static_cast<int>(panel->CustomAxises.size()))
                sheet.Digits = panel->CustomAxises[static_cast<size_t>(i)].DigitsAfterPoint;
        }
        items_.push_back(e);
        // The chart reads a series of two databases from both: so does its sheet.
        if (s && s->UseSecondDB) {
            // The same item is reused with other database fields, so it keeps ChartIndex and
            // Sheet, and the samples of both reads land in one table.
            e.DBAlias = s->DB2Alias;
            e.DBName = s->DB2Name;
            e.DBParamID = s->DB2ParamID;
            items_.push_back(e);
        }
        series_.push_back(std::move(sheet));
    }
}

// Entry point for the archive, which knows only a plain function and a number; userData is the
// dialog's address given by OkBtnClick. Exceptions end here, because they must not run through the
// archive's code that made the call. The answer is true in every case.
bool TExportForm::CB_GetDBParamsData(intptr_t userData, const TParamDataRecord *record) {
    try {
        auto *f = reinterpret_cast<TExportForm *>(userData);
        if (f && record)
            f->onRecord(record);
    } catch (...) {
    }
    return true;
}

// Works only during a read, when OkBtnClick has set groupAlias_ and groupItems_; with an empty
// group the record goes nowhere.
bool TExportForm::onRecord(const TParamDataRecord *record) {
    // Every item of the group with this parameter takes the record (a parameter may be checked twice).
    TRecordPoint p;
    // Two flags, because "not decoded yet" and "could not be decoded" differ: a record that fails
    // is tried once and then dropped for all items. One decoding serves them all, as their
    // UseLocalTime comes from the same frame.
    bool decoded = false, tried = false;
    for (int i : groupItems_) {
        const TExportSerie &e = items_[static_cast<size_t>(i)];
        if (e.DBParamID != record->ParamID || e.DBAlias != groupAlias_)
            continue;
        if (!tried) {
            tried = true;
            decoded = DecodeArchiveRecord(*record, e.UseLocalTime, p);
        }
        // If both databases of a series name the same archive and parameter, the sample is added
        // twice; SortSamples removes the second.
        if (decoded)
            series_[static_cast<size_t>(e.Sheet)].Samples.push_back({p.Time, p.Value, p.Code});
    }
    return true;
}

namespace {
// The archive's answer to a read that failed.
QString readErrorText(int32_t rc) {
    // This code is set by OkBtnClick itself, when the call throws or when there is no archive
    // interface to call.
    if (rc == -12345)
        return QStringLiteral("исключение при чтении архива");
    const QString text = QString::fromStdString(TPRACCESS::ErrorText(rc));
    // The number is added even where a text is known. A code -5 without a text reads "ошибка (код
    // -5)".
    return (text.isEmpty() ? QStringLiteral("ошибка") : text) + QStringLiteral(" (код %1)").arg(rc);
}
} // namespace

// Runs the whole export: file name, picture, reads, workbook, saving, message. Leaving the save
// dialog with cancel changes nothing in the list and keeps this dialog open. A failed save keeps
// it open as well, but by then the rows have been unchecked. Only a written file leads to
// accept().
void TExportForm::OkBtnClick() {
    const int n = SeriesSelected();
    if (n == 0 || !frame_)
        return;
    pbGetData->setRange(0, n);
    pbGetData->setValue(0);
    pbExportData->setRange(0, n);
    pbExportData->setValue(0);

    const QString folder = ExportFolder();
    const TSeriesPanel *panel = frame_->ActivePanel();
    const TDateTime begLocal = fromPickers(BegDatePicker, BegTimePicker);
    const TDateTime endLocal = fromPickers(EndDatePicker, EndTimePicker);
    const QString proposed = xlsexport::ProposedFileName(panel ? panel->PanelName : QString(), begLocal, endLocal);
    if (!folder.isEmpty())
        SaveDialog1->setDirectory(folder);
    SaveDialog1->selectNameFilter(kXlsxFilter);
    SaveDialog1->selectFile(folder.isEmpty() ? proposed : QDir(folder).filePath(proposed));
    if (SaveDialog1->exec() != QDialog::Accepted || SaveDialog1->selectedFiles().isEmpty())
        return;
    const bool html = SaveDialog1->selectedNameFilter() == kHtmlFilter;
    QString path = SaveDialog1->selectedFiles().constFirst();
    if (QFileInfo(path).suffix().isEmpty())
        path += html ? QStringLiteral(".htm") : QStringLiteral(".xlsx");

    // Must come before the read loop, which clears the check marks this call goes by.
    PrepareExportSeries();
    xlsexport::ChartPicture picture;
    if (cbExportPicture->isChecked()) {
        picture.PanelName = panel ? panel->PanelName : QString();
        // At least one pixel each way, as QImage is null for an empty size and could not be
        // painted on.
        const QSize size = frame_->Chart->size().expandedTo(QSize(1, 1));
        picture.Image = QImage(size, QImage::Format_ARGB32_Premultiplied);
        picture.Image.fill(Qt::white);
        {
            // The inner block ends the painter before the image is used any further.
            QPainter p(&picture.Image);
            frame_->Chart->draw(p, QRectF(QPointF(0, 0), QSizeF(size)));
        }
        // The legend lists every series of the chart, not just the checked ones, because all of
        // them can be seen in the picture. A series the panel doesn't know gets colour 0.
        for (int i = 0; i < frame_->Chart->seriesCount(); ++i) {
            TColor c = 0;
            if (panel && i < static_cast<int>(panel->Series.size()))
                c = panel->Series[static_cast<size_t>(i)].SeriesColor;
            picture.Legend.push_back({SeriesTitle(i), c});
        }
    }

    const TDateTime begin = THistoryTrendFrame::ToUTC(begLocal);
    const TDateTime end = THistoryTrendFrame::ToUTC(endLocal);
    // One read per archive, the archives in the order of their first checked row; a series' sheet
    // follows its first read.
    std::vector<int> order;
    // Each pass takes the first item not yet done and every later one of the same archive. For
    // archives A, B, A the passes are {0, 2} and {1}. A pass marks at least its first item, so the
    // loop ends.
    for (;;) {
        int first = -1;
        for (size_t i = 0; i < items_.size(); ++i)
            if (!items_[i].Done) {
                first = static_cast<int>(i);
                break;
            }
        if (first < 0)
            break;
        groupAlias_ = items_[static_cast<size_t>(first)].DBAlias;
        groupItems_.clear();
        std::vector<int32_t> ids;
        for (size_t i = static_cast<size_t>(first); i < items_.size(); ++i) {
            TExportSerie &e = items_[i];
            if (e.Done || e.DBAlias != groupAlias_)
                continue;
            // Set before the read, so an archive that fails is not asked again.
            e.Done = true;
            groupItems_.push_back(static_cast<int>(i));
            if (QTreeWidgetItem *it = lvSeriesList->topLevelItem(e.ChartIndex))
                it->setCheckState(0, Qt::Unchecked);
            // A parameter is asked for once even if several items need it; onRecord gives its
            // records to each of them.
            if (std::find(ids.begin(), ids.end(), e.DBParamID) == ids.end())
                ids.push_back(e.DBParamID);
        }
        // Lets the cleared check marks appear before the read begins.
        QApplication::processEvents();
        // Stays at this value if there is no archive interface, so that case too is reported as a
        // failed read and not as an empty result.
        int32_t rc = -12345;
        if (IJVTPR_access4 *a = HistoryHost().JVTPR_access) {
            try {
                // The records arrive through the callback during this call, so the group and its
                // alias have to be in place already. The code after it takes the samples as
                // complete.
                rc = a->GetDBParamsDataUTC(groupAlias_, static_cast<int32_t>(ids.size()), ids.data(), begin, end,
                                           &TExportForm::CB_GetDBParamsData, reinterpret_cast<intptr_t>(this));
            } catch (...) {
                rc = -12345;
            }
        }
        if (rc < 0) {
            // The export goes on; the series that read this archive are named at the end.
            const QString why = readErrorText(rc);
            platform::log::warning(
                QStringLiteral("Экспорт: чтение архива %1: %2").arg(groupAlias_, why).toStdString());
            for (int i : groupItems_) {
                const TExportSerie &e = items_[static_cast<size_t>(i)];
                QString &error = series_[static_cast<size_t>(e.Sheet)].ReadError;
                const QString line = (e.DBName.isEmpty() ? e.DBAlias : e.DBName) + QStringLiteral(": ") + why;
                // A series with two failing archives collects both texts, parted by "; ". The
                // check keeps a text from appearing twice when both of its reads belong to the
                // same archive.
                if (!error.contains(line))
                    error += (error.isEmpty() ? QString() : QStringLiteral("; ")) + line;
            }
        }
        pbGetData->setValue(pbGetData->value() + static_cast<int>(groupItems_.size()));
        for (int i : groupItems_) {
            const int sheet = items_[static_cast<size_t>(i)].Sheet;
            // A sheet enters the order at its first read. With rows of archives A, B, A the sheets
            // come out as 0, 2, 1, which is not the order of the list.
            if (std::find(order.begin(), order.end(), sheet) == order.end())
                order.push_back(sheet);
        }
        groupItems_.clear();
    }

    std::vector<const xlsexport::SeriesSheet *> sheets;
    QStringList unread;
    for (int i : order) {
        xlsexport::SeriesSheet &sheet = series_[static_cast<size_t>(i)];
        xlsexport::SortSamples(sheet.Samples);
        // Pointers into series_: the vector must neither grow nor be cleared until the workbook is
        // built.
        sheets.push_back(&sheet);
        if (!sheet.ReadError.isEmpty())
            unread << sheet.Title + QStringLiteral(" (") + sheet.ReadError + QStringLiteral(")");
    }
    platform::report::Workbook wb;
    xlsexport::BuildWorkbook(
        wb, cbExportPicture->isChecked() ? &picture : nullptr, sheets, [](double t) { return THistoryTrendFrame::ToLocal(t); },
        xlsexport::MaxSheetRows, [this](int k) {
            pbExportData->setValue(k);
            QApplication::processEvents();
        });
    QString written, error;
    if (!xlsexport::SaveWorkbook(wb, path, html, &written, &error, xlsexport::MaxSheetRows)) {
        platform::showMessageBox(QStringLiteral("Ошибка"),
                                 QStringLiteral("Не удалось записать файл %1: %2").arg(path, error),
                                 platform::MessageIcon::Error, platform::MessageButtons::Ok, this);
        items_.clear();
        series_.clear();
        return;
    }
    // Kept in the dialog because the workbook ends with this method, while ExportSeriesToXLS asks
    // for the file and the sheet names after the dialog has closed.
    written_ = written;
    sheets_.clear();
    for (int i = 0; i < wb.worksheetCount(); ++i)
        sheets_ << wb.worksheet(i).title();
    if (cbOpenAfterExport->isChecked())
        xlsexport::OpenUrl(QUrl::fromLocalFile(written));
    // Unread series are reported whether or not the document was opened. The plain success message
    // appears only when it was not opened, since otherwise the document itself shows the result.
    if (!unread.isEmpty())
        // An archive that could not be read is never taken for an empty one.
        platform::showMessageBox(QStringLiteral("Экспорт завершен с ошибками"),
                                 QStringLiteral("Графики экспортированы в файл\n") + written +
                                     QStringLiteral("\nно данные этих графиков не удалось прочитать из архива "
                                                    "(их листы помечены):\n") +
                                     unread.join(QLatin1Char('\n')),
                                 platform::MessageIcon::Error, platform::MessageButtons::Ok, this);
    else if (!cbOpenAfterExport->isChecked())
        platform::showMessageBox(QStringLiteral("Экспорт завершен"),
                                 QStringLiteral("Выбранные графики успешно экспортированы в файл\n") + written,
                                 platform::MessageIcon::Warning, platform::MessageButtons::Ok, this);
    items_.clear();
    series_.clear();
    accept();
}

// Runs the dialog modally and returns true only if a file was written. writtenFile and sheets may
// be null and are left alone after a cancel. ActiveExportForm points at the dialog only while exec
// runs; it is reset at once because the form lives on this function's stack.
bool ExportSeriesToXLS(THistoryTrendFrame *frame, QString *writtenFile, QStringList *sheets) {
    if (!frame)
        return false;
    TExportForm form(frame, frame->window());
    ActiveExportForm = &form;
    const int r = form.exec();
    ActiveExportForm = nullptr;
    if (r == QDialog::Accepted) {
        if (writtenFile)
            *writtenFile = form.WrittenFile();
        if (sheets)
            *sheets = form.WrittenSheets();
    }
    return r == QDialog::Accepted;
}
