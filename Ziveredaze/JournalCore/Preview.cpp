/*
 * Shows a workbook in a modal print preview and exports it to a file the user picks. ShowPreview
 * creates the window, whose constructor captions the actions of the base preview window and fills
 * two replaceable hooks, PrintSetup and ChooseFile. An export action leads to Export, which asks
 * ChooseFile for a path, lets the report library write the file and then offers to open it through
 * the OpenFile hook. The workbook and the print engine are held by reference, so both must outlive
 * the window.
 */
#include "Preview.h"

#include "BuildProfile.h"

#include "Platform/Log.h"
#include "Platform/Report/PrintEngine.h"
#include "Platform/Report/WorkbookPreview.h"
#include "Platform/Report/Writers.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>

namespace rp = platform::report;

namespace {

// The texts of one export format. All are string literals, so copies of the struct stay valid;
// error is a prefix that ends in a line break and is followed by the reason.
struct ExportText {
    const char *suffix, *filter, *title, *error;
};

ExportText exportText(TfrmPreview::ExportKind kind) {
    switch (kind) {
    case TfrmPreview::ExportKind::Xls:
        return {"xlsx", "Файлы Microsoft Excel (*.xlsx)", "Экспортировать в файл Microsoft Excel",
                "Ошибка при экспорте в файл Microsoft Excel:\n"};
    case TfrmPreview::ExportKind::Html:
        return {"htm", "Web страница (*.htm)", "Экспортировать в формат HTML", "Ошибка при экспорте в формат HTML:\n"};
    case TfrmPreview::ExportKind::Txt:
        // Leaves the switch for the return below, so the function has a result on every path
        // without a default label.
        break;
    }
    return {"csv", "Текстовый файл (*.csv)", "Экспортировать в текстовый файл", "Ошибка при экспорте в текстовый файл:\n"};
}

constexpr int kYesNoInformation = 4 | journaldb::MbInformation;

} // namespace

// Static because the base class needs the key as a constructor argument, before this object
// exists.
QString TfrmPreview::SettingsKey(Store store) {
    return store == Store::Hmi ? QStringLiteral("Software\\Zolvar\\JVision\\JVMObjects\\Ziveredaze\\PreviewForm")
                               : QStringLiteral("Software\\VERAN\\Ziveredaze\\PreviewForm");
}

TfrmPreview::TfrmPreview(rp::Workbook &workbook, rp::PrintEngine &engine, Store store, QWidget *parent)
    : rp::PreviewWindow(workbook, engine, SettingsKey(store), parent), engine_(engine) {
    setObjectName("frmPreview");
    setWindowTitle("Предварительный просмотр");
    // The captions and hints of this window's actions.
    const struct {
        QAction *action;
        const char *caption, *hint;
    } texts[] = {
        {actPrint, "Печать...", "Печать"},
        {actEditPageParams, "Параметры страницы", "Параметры страницы"},
        {actNoneTool, "Курсор", "Инструмент Курсор"},
        {actHandTool, "Рука", "Инструмент Рука"},
        {actZoomInTool, "Увеличить", "Инструмент Увеличть"},
        {actZoomOutTool, "Уменьшить", "Инструмент Уменьшить"},
        {actZoomTwoPages, "Две страницы", "Две страницы"},
        {actExpXls, "Экспорт в Excel", "Экспортировать в файл Microsoft Excel"},
        {actExpHtml, "Экспорт в HTML", "Экспортировать в формат HTML"},
        {actExpTxt, "Экспорт в текстовый файл", "Экспортировать в текстовый файл"},
    };
    for (const auto &t : texts) {
        t.action->setText(t.caption);
        t.action->setToolTip(t.hint);
    }
    // The zoom box holds no list: its text shows the zoom.
    CBoxScalePercent->clear();
    // Clearing the box also wiped its text, so the current zoom is written into it again.
    UpdateScaleBox();
    // The engine prints on the printer the set-up dialog chose, not the default one of the moment.
    PrintSetup = [this] {
        engine_.setAutoDefaultPrinter(false);
        // The pages are counted at each printing, so the dialog gets the workbook's count of that
        // moment.
        return rp::execPrintSetup(engine_, rp::workbookPageCount(this->workbook()), this);
    };
    connect(actExpXls, &QAction::triggered, this, [this] { Export(ExportKind::Xls); });
    connect(actExpHtml, &QAction::triggered, this, [this] { Export(ExportKind::Html); });
    connect(actExpTxt, &QAction::triggered, this, [this] { Export(ExportKind::Txt); });
    ChooseFile = [this](ExportKind kind) {
        const ExportText t = exportText(kind);
        QFileDialog dlg(this, t.title, QString(), t.filter);
        dlg.setAcceptMode(QFileDialog::AcceptSave);
        // Added when the typed name has no extension: report becomes report.xlsx for the Excel
        // export.
        dlg.setDefaultSuffix(t.suffix);
        return dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty() ? dlg.selectedFiles().first()
                                                                                : QString();
    };
}

void TfrmPreview::printFailed(const QString &error) {
    journaldb::showError("Ошибка при печати:\n" + error.toStdString());
}

// Escape closes the preview as rejected before the base window sees the key; other keys go on to
// the base.
void TfrmPreview::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        reject();
        return;
    }
    rp::PreviewWindow::keyPressEvent(event);
}

void TfrmPreview::Export(ExportKind kind) {
    // An unset hook counts as a cancelled dialog: both give an empty path and end the export
    // without a message.
    const QString file = ChooseFile ? ChooseFile(kind) : QString();
    if (file.isEmpty())
        return;
    const ExportText t = exportText(kind);
    // The Excel export receives a pointer to written and may put another path there, so the
    // messages after success name written and not file.
    QString error, written = file;
    bool ok = false;
    {
        // The cursor lives only in this block, so the wait cursor is gone before a message box
        // opens.
        rp::WaitCursor cursor;
        try {
            const QString folder = QFileInfo(file).absolutePath();
            // Creates all missing levels and also succeeds when the folder exists. On failure ok
            // stays false, and the text set here is reported below like an export error.
            if (!QDir().mkpath(folder))
                error = "не удалось создать папку " + folder;
            else
                switch (kind) {
                case ExportKind::Xls:
                    ok = rp::exportXlsx(workbook(), file, &written, &error);
                    break;
                case ExportKind::Html:
                    ok = rp::exportHtml(workbook(), file, &error);
                    break;
                case ExportKind::Txt:
                    ok = rp::exportText(workbook(), file, QStringLiteral(";"), &error);
                    break;
                }
        } catch (const std::exception &e) {
            // An exception becomes an ordinary failure, so there is a single place that reports
            // errors.
            ok = false;
            error = QString::fromUtf8(e.what());
        }
    }
    if (!ok) {
        // The log gets the full path along with the reason; the message to the user carries the
        // format's prefix and the reason.
        platform::log::error("Предварительный просмотр: экспорт в " + file.toStdString() + " не выполнен: " +
                             error.toStdString());
        journaldb::showError(t.error + error.toStdString());
        return;
    }
    if (journaldb::showMessage("Успешный экспорт в файл '" + written.toStdString() + "'.\nОткрыть полученный файл?",
                               "Внимание!", kYesNoInformation) == journaldb::IdYes) {
        // An unset hook is treated like a failed opening. The export itself has succeeded by now,
        // so this is only a warning.
        if (!OpenFile || !OpenFile(written))
            journaldb::showMessage("Не удалось открыть файл:\n" + written.toStdString() +
                                       "\nНет программы для файлов этого типа; файл сохранён.",
                                   "Внимание!", journaldb::MbWarning);
    }
}

int ShowPreview(rp::Workbook &workbook, rp::PrintEngine &engine, TfrmPreview::Store store, QWidget *parent) {
    TfrmPreview dlg(workbook, engine, store, parent);
    return dlg.exec();
}
