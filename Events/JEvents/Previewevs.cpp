// The print preview of the events report.
#include "Previewevs.h"

#include "Evscommon.h"
#include "Jevsmain.h"

#include "Platform/Log.h"
#include "Platform/Report/PageSetupDialog.h"
#include "Platform/Report/PrintEngine.h"
#include "Platform/Report/WorkbookPreview.h"
#include "Platform/Report/Writers.h"
#include "Platform/Settings.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

namespace jev {

namespace rp = platform::report;

namespace {

QString sectionKey() {
    return QString(kRegistryKey) + "\\PreviewForm";
}

struct Cursor {
    Cursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~Cursor() { QApplication::restoreOverrideCursor(); }
};

struct ExportText {
    const char *suffix, *filter, *title, *error;
};
ExportText exportText(TfrmPreviewEvs::ExportKind kind) {
    switch (kind) {
    case TfrmPreviewEvs::ExportKind::Xls:
        return {"xlsx", "Файлы Microsoft Excel (*.xlsx)", "Экспортировать в файл Microsoft Excel",
                "Ошибка при экспорте событий в файл Microsoft Excel:\n"};
    case TfrmPreviewEvs::ExportKind::Html:
        return {"htm", "Web страницы (*.htm)", "Экспортировать в формат HTML",
                "Ошибка при экспорте событий в формат HTML:\n"};
    case TfrmPreviewEvs::ExportKind::Txt:
        break;
    }
    return {"txt", "Текстовые файлы (*.txt)", "Экспортировать в текстовый файл",
            "Ошибка при экспорте событий в текстовый файл:\n"};
}

} // namespace

TfrmPreviewEvs::TfrmPreviewEvs(TfrmJEvsMain &main, QWidget *parent) : QDialog(parent), main_(main) {
    setObjectName("frmPreviewEvs");
    setWindowTitle("Предварительный просмотр событий");
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinMaxButtonsHint);
    setSizeGripEnabled(true);
    setMinimumSize(160, 220);
    resize(900, 650);
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    ToolBar = new QToolBar(this);
    ToolBar->setObjectName("ToolBar");
    ToolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    vgrWorkbookPreview = new rp::WorkbookPreview(this);
    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName("StatusBar");
    StatusBar->setSizeGripEnabled(false);
    lay->addWidget(ToolBar);
    lay->addWidget(vgrWorkbookPreview, 1);
    lay->addWidget(StatusBar);

    QStyle *st = style();
    auto make = [this](QAction *&a, const char *name, const QString &caption, const QString &hint, QIcon icon,
                       QKeySequence key = {}) {
        a = new QAction(icon, caption, this);
        a->setObjectName(name);
        a->setToolTip(hint.isEmpty() ? caption : hint);
        if (!key.isEmpty()) {
            a->setShortcut(key);
            a->setShortcutContext(Qt::WindowShortcut);
        }
        addAction(a);
        return a;
    };
    make(actPrint, "actPrint", "Печать", "Печать...", QIcon::fromTheme("document-print", st->standardIcon(QStyle::SP_DialogSaveButton)),
         QKeySequence("Ctrl+P"));
    make(actEditPageParams, "actEditPageParams", "Параметры страницы", "Параметры страницы...",
         QIcon::fromTheme("document-page-setup", st->standardIcon(QStyle::SP_FileDialogDetailedView)));
    make(actNoneTool, "actNoneTool", "Курсор", "Инструмент Курсор", QIcon::fromTheme("edit-select", st->standardIcon(QStyle::SP_ArrowUp)));
    make(actHandTool, "actHandTool", "Рука", "Инструмент Рука", QIcon::fromTheme("transform-move", st->standardIcon(QStyle::SP_DirOpenIcon)));
    make(actZoomInTool, "actZoomInTool", "Увеличить", "Инструмент Увеличть", QIcon::fromTheme("zoom-in", st->standardIcon(QStyle::SP_ArrowForward)));
    make(actZoomOutTool, "actZoomOutTool", "Уменьшить", "Инструмент Уменьшить", QIcon::fromTheme("zoom-out", st->standardIcon(QStyle::SP_ArrowBack)));
    make(actZoomPageWidth, "actZoomPageWidth", "По ширине страницы", {}, QIcon::fromTheme("zoom-fit-width", st->standardIcon(QStyle::SP_TitleBarMaxButton)));
    make(actZoomWholePage, "actZoomWholePage", "Страница целиком", {}, QIcon::fromTheme("zoom-fit-best", st->standardIcon(QStyle::SP_TitleBarNormalButton)));
    make(actZoom100Percent, "actZoom100Percent", "В натуральную величину", {}, QIcon::fromTheme("zoom-original", st->standardIcon(QStyle::SP_FileIcon)));
    make(actZoomTwoPages, "actZoomTwoPages", "Две страницы", "Две страницы", QIcon::fromTheme("view-dual", st->standardIcon(QStyle::SP_FileDialogListView)));
    make(actFirstPage, "actFirstPage", "Первая страница", {}, st->standardIcon(QStyle::SP_MediaSkipBackward));
    make(actPriorPage, "actPriorPage", "Предыдущая страница", {}, st->standardIcon(QStyle::SP_MediaSeekBackward), QKeySequence("Ctrl+Left"));
    make(actNextPage, "actNextPage", "Следующая страница", {}, st->standardIcon(QStyle::SP_MediaSeekForward), QKeySequence("Ctrl+Right"));
    make(actLastPage, "actLastPage", "Последняя страница", {}, st->standardIcon(QStyle::SP_MediaSkipForward));
    make(actExpXls, "actExpXls", "Экспорт в Excel", "Экспортировать в файл Microsoft Excel...", QIcon::fromTheme("x-office-spreadsheet", st->standardIcon(QStyle::SP_DriveFDIcon)));
    make(actExpHtml, "actExpHtml", "Экспорт в HTML", "Экспортировать в формат HTML...", QIcon::fromTheme("text-html", st->standardIcon(QStyle::SP_DriveNetIcon)));
    make(actExpTxt, "actExpTxt", "Экспорт в текстовый файл", "Экспортировать в текстовый файл...", QIcon::fromTheme("text-plain", st->standardIcon(QStyle::SP_FileLinkIcon)));
    auto *tools = new QActionGroup(this);
    for (QAction *a : {actNoneTool, actHandTool, actZoomInTool, actZoomOutTool}) {
        a->setCheckable(true);
        tools->addAction(a);
    }
    for (QAction *a : {actZoomPageWidth, actZoomWholePage, actZoom100Percent, actZoomTwoPages})
        a->setCheckable(true);

    vgrMultiPageButton = new rp::MultiPageButton(this);
    vgrMultiPageButton->setObjectName("vgrMultiPageButton");
    vgrMultiPageButton->setToolTip("Несколько страниц");
    vgrMultiPageButton->setIcon(st->standardIcon(QStyle::SP_FileDialogContentsView));
    vgrMultiPageButton->setPreview(vgrWorkbookPreview);
    CBoxScalePercent = new QComboBox(this);
    CBoxScalePercent->setObjectName("CBoxScalePercent");
    CBoxScalePercent->setEditable(true);
    CBoxScalePercent->setInsertPolicy(QComboBox::NoInsert);
    CBoxScalePercent->addItems({"500", "200", "150", "100", "75", "50", "25", "10"});
    CBoxScalePercent->setMinimumContentsLength(6);
    CBoxScalePercent->lineEdit()->installEventFilter(this);

    ToolBar->addAction(actPrint);
    ToolBar->addAction(actEditPageParams);
    ToolBar->addSeparator();
    for (QAction *a : {actNoneTool, actHandTool, actZoomInTool, actZoomOutTool})
        ToolBar->addAction(a);
    ToolBar->addSeparator();
    for (QAction *a : {actZoomPageWidth, actZoomWholePage, actZoom100Percent, actZoomTwoPages})
        ToolBar->addAction(a);
    ToolBar->addWidget(vgrMultiPageButton);
    ToolBar->addWidget(CBoxScalePercent);
    ToolBar->addSeparator();
    for (QAction *a : {actFirstPage, actPriorPage, actNextPage, actLastPage})
        ToolBar->addAction(a);
    ToolBar->addSeparator();
    for (QAction *a : {actExpXls, actExpHtml, actExpTxt})
        ToolBar->addAction(a);

    using WP = rp::WorkbookPreview;
    connect(actPrint, &QAction::triggered, this, [this] { vgrWorkbookPreview->requestPrint(); });
    connect(actEditPageParams, &QAction::triggered, this, [this] { vgrWorkbookPreview->requestPageSetup(); });
    connect(vgrWorkbookPreview, &WP::printRequested, this, &TfrmPreviewEvs::Print);
    connect(vgrWorkbookPreview, &WP::pageSetupRequested, this, &TfrmPreviewEvs::EditPageParams);
    connect(actNoneTool, &QAction::triggered, this, [this] { vgrWorkbookPreview->setMouseTool(WP::ToolNone); });
    connect(actHandTool, &QAction::triggered, this, [this] { vgrWorkbookPreview->setMouseTool(WP::ToolHand); });
    connect(actZoomInTool, &QAction::triggered, this, [this] { vgrWorkbookPreview->setMouseTool(WP::ToolZoomIn); });
    connect(actZoomOutTool, &QAction::triggered, this, [this] { vgrWorkbookPreview->setMouseTool(WP::ToolZoomOut); });
    connect(actZoomPageWidth, &QAction::triggered, this, [this] { vgrWorkbookPreview->setScaleMode(WP::ScalePageWidth); });
    connect(actZoomWholePage, &QAction::triggered, this, [this] { vgrWorkbookPreview->setScaleMode(WP::ScaleWholePage); });
    connect(actZoom100Percent, &QAction::triggered, this, [this] {
        vgrWorkbookPreview->setScalePercent(100);
        vgrWorkbookPreview->setScaleMode(WP::ScalePercent);
    });
    connect(actZoomTwoPages, &QAction::triggered, this, [this] { vgrWorkbookPreview->setScaleMode(WP::ScaleTwoPages); });
    connect(actFirstPage, &QAction::triggered, vgrWorkbookPreview, &WP::firstPage);
    connect(actPriorPage, &QAction::triggered, vgrWorkbookPreview, &WP::priorPage);
    connect(actNextPage, &QAction::triggered, vgrWorkbookPreview, &WP::nextPage);
    connect(actLastPage, &QAction::triggered, vgrWorkbookPreview, &WP::lastPage);
    connect(actExpXls, &QAction::triggered, this, [this] { Export(ExportKind::Xls); });
    connect(actExpHtml, &QAction::triggered, this, [this] { Export(ExportKind::Html); });
    connect(actExpTxt, &QAction::triggered, this, [this] { Export(ExportKind::Txt); });
    connect(CBoxScalePercent, &QComboBox::activated, this, [this](int) { ApplyScaleBox(); });
    for (auto sig : {&WP::activePageChanged, &WP::activeWorksheetChanged, &WP::pageCountChanged})
        connect(vgrWorkbookPreview, sig, this, [this] {
            UpdateStatus();
            UpdateActions();
        });
    connect(vgrWorkbookPreview, &WP::scaleChanged, this, [this] {
        UpdateScaleBox();
        UpdateActions();
    });
    connect(vgrWorkbookPreview, &WP::scaleModeChanged, this, &TfrmPreviewEvs::UpdateActions);
    connect(vgrWorkbookPreview, &WP::mouseToolChanged, this, &TfrmPreviewEvs::UpdateActions);

    ChooseFile = [this](ExportKind kind) {
        const ExportText t = exportText(kind);
        QFileDialog dlg(this, t.title, QString(), t.filter);
        dlg.setAcceptMode(QFileDialog::AcceptSave);
        dlg.setDefaultSuffix(t.suffix);
        dlg.selectFile("Events");
        return dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty() ? dlg.selectedFiles().first()
                                                                                : QString();
    };
    PrintSetup = [this] {
        return rp::execPrintSetup(main_.vgrPrintEngine, rp::workbookPageCount(main_.vgrWorkbook), this);
    };
    PageSetup = [this] {
        rp::Worksheet *ws = vgrWorkbookPreview->activeSheet();
        return ws && rp::editPageSetup(*ws, this);
    };
    OpenFile = [](const QString &file) { return QDesktopServices::openUrl(QUrl::fromLocalFile(file)); };

    vgrWorkbookPreview->setWorkbook(&main_.vgrWorkbook);
    RestoreSettings();
    UpdateStatus();
    UpdateScaleBox();
    UpdateActions();
    vgrWorkbookPreview->setFocus();
}

TfrmPreviewEvs::~TfrmPreviewEvs() {
    vgrWorkbookPreview->setWorkbook(nullptr);
}

void TfrmPreviewEvs::UpdateActions() {
    using A = rp::WorkbookPreview::Action;
    using WP = rp::WorkbookPreview;
    const WP &p = *vgrWorkbookPreview;
    actPrint->setEnabled(p.isActionAllowed(A::Print));
    actEditPageParams->setEnabled(p.isActionAllowed(A::PageSetup));
    actZoomPageWidth->setEnabled(p.isActionAllowed(A::ZoomPageWidth));
    actZoomWholePage->setEnabled(p.isActionAllowed(A::ZoomWholePage));
    actZoom100Percent->setEnabled(p.isActionAllowed(A::ZoomPercent));
    actZoomTwoPages->setEnabled(p.isActionAllowed(A::ZoomTwoPages));
    vgrMultiPageButton->setEnabled(p.isActionAllowed(A::MultiPage));
    actFirstPage->setEnabled(p.isActionAllowed(A::FirstPage));
    actPriorPage->setEnabled(p.isActionAllowed(A::PriorPage));
    actNextPage->setEnabled(p.isActionAllowed(A::NextPage));
    actLastPage->setEnabled(p.isActionAllowed(A::LastPage));
    actZoomPageWidth->setChecked(p.scaleMode() == WP::ScalePageWidth);
    actZoomWholePage->setChecked(p.scaleMode() == WP::ScaleWholePage);
    actZoom100Percent->setChecked(p.scaleMode() == WP::ScalePercent);
    actZoomTwoPages->setChecked(p.scaleMode() == WP::ScaleTwoPages);
    actNoneTool->setChecked(p.mouseTool() == WP::ToolNone);
    actHandTool->setChecked(p.mouseTool() == WP::ToolHand);
    actZoomInTool->setChecked(p.mouseTool() == WP::ToolZoomIn);
    actZoomOutTool->setChecked(p.mouseTool() == WP::ToolZoomOut);
}

void TfrmPreviewEvs::UpdateStatus() {
    StatusBar->showMessage(QStringLiteral("Страница %1 из %2")
                               .arg(vgrWorkbookPreview->activePage() + 1)
                               .arg(vgrWorkbookPreview->pageCount()));
}

void TfrmPreviewEvs::UpdateScaleBox() {
    CBoxScalePercent->setEditText(QString::number(vgrWorkbookPreview->scalePercent(), 'f', 0) + "%");
}

void TfrmPreviewEvs::ApplyScaleBox() {
    bool ok = false;
    const double percent = CBoxScalePercent->currentText().trimmed().toDouble(&ok);
    if (ok) {
        vgrWorkbookPreview->setScalePercent(percent);
        vgrWorkbookPreview->setScaleMode(rp::WorkbookPreview::ScalePercent);
    }
    UpdateScaleBox();
    vgrWorkbookPreview->setFocus();
}

bool TfrmPreviewEvs::eventFilter(QObject *watched, QEvent *event) {
    if (watched == CBoxScalePercent->lineEdit() && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            ApplyScaleBox();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmPreviewEvs::keyPressEvent(QKeyEvent *event) {
    // Enter belongs to the scale box; it never closes the window.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        return;
    QDialog::keyPressEvent(event);
}

void TfrmPreviewEvs::Print() {
    if (PrintSetup && !PrintSetup())
        return;
    rp::PrintEngine &engine = main_.vgrPrintEngine;
    QString error;
    bool ok = false;
    {
        Cursor cursor;
        if (engine.properties().range == rp::PrintRange::CurrentPage)
            ok = engine.printPage(main_.vgrWorkbook, vgrWorkbookPreview->activeWorksheet(),
                                  vgrWorkbookPreview->activePage(), &error);
        else
            ok = engine.printWorkbook(main_.vgrWorkbook, &error);
    }
    if (!ok)
        evs::EvsMessageBox("Ошибка при печати событий:\n" + error.toStdString(), "Ошибка!", evs::MB_ICONERROR);
}

void TfrmPreviewEvs::EditPageParams() {
    if (vgrWorkbookPreview->activeSheet() && PageSetup)
        PageSetup();
}

bool TfrmPreviewEvs::SaveWorkbookAsText(rp::Workbook &wb, const QString &file, QString *error) {
    const rp::Workbook copy = wb;
    const int active = wb.activeWorksheet();
    bool ok = false;
    wb.beginUpdate();
    try {
        // A merged text stays only in its top-left cell.
        for (int s = 0; s < wb.worksheetCount(); ++s) {
            rp::Worksheet &ws = wb.worksheet(s);
            if (ws.lastColumn() >= 0 && ws.lastRow() >= 0)
                ws.unmerge(rp::Rect{0, 0, ws.lastColumn(), ws.lastRow()});
        }
        ok = rp::exportText(wb, file, QStringLiteral("\t"), error);
    } catch (const std::exception &e) {
        if (error)
            *error = QString::fromUtf8(e.what());
    }
    wb = copy;
    if (active >= 0 && active < wb.worksheetCount())
        wb.setActiveWorksheet(active);
    wb.endUpdate();
    return ok;
}

void TfrmPreviewEvs::Export(ExportKind kind) {
    const QString file = ChooseFile ? ChooseFile(kind) : QString();
    if (file.isEmpty())
        return;
    const ExportText t = exportText(kind);
    QString error, written = file;
    bool ok = false;
    {
        Cursor cursor;
        try {
            switch (kind) {
            case ExportKind::Xls:
                ok = rp::exportXlsx(main_.vgrWorkbook, file, &written, &error);
                break;
            case ExportKind::Html:
                ok = rp::exportHtml(main_.vgrWorkbook, file, &error);
                break;
            case ExportKind::Txt: {
                const int sheet = vgrWorkbookPreview->activeWorksheet();
                ok = SaveWorkbookAsText(main_.vgrWorkbook, file, &error);
                vgrWorkbookPreview->setActiveWorksheet(sheet);
                break;
            }
            }
        } catch (const std::exception &e) {
            error = QString::fromUtf8(e.what());
        }
    }
    if (!ok) {
        platform::log::error("Просмотр событий: экспорт в " + file.toStdString() + " не выполнен: " + error.toStdString());
        evs::EvsMessageBox(t.error + error.toStdString(), "Ошибка!", evs::MB_ICONERROR);
        return;
    }
    if (evs::EvsMessageBox("Успешный экспорт событий в файл '" + written.toStdString() + "'.\nОткрыть полученный файл?",
                           "Внимание!", evs::MB_YESNO | evs::MB_ICONINFORMATION) == evs::IDYES) {
        if (!OpenFile || !OpenFile(written))
            evs::EvsMessageBox("Не удалось открыть файл:\n" + written.toStdString() +
                                   "\nНет программы для файлов этого типа; файл сохранён.",
                               "Внимание!", evs::MB_ICONWARNING);
    }
}

void TfrmPreviewEvs::RestoreSettings() {
    try {
        platform::RegistryKey key(sectionKey());
        if (key.contains("Placement"))
            restoreGeometry(key.read("Placement").toByteArray());
        if (key.contains("ScalePercent")) {
            bool ok = false;
            const double percent = key.readString("ScalePercent").toDouble(&ok);
            if (ok)
                vgrWorkbookPreview->setScalePercent(percent);
        }
        if (key.contains("ScaleMode")) {
            const qint64 mode = key.readInteger("ScaleMode", 0);
            if (mode >= rp::WorkbookPreview::ScalePercent && mode <= rp::WorkbookPreview::ScaleTwoPages)
                vgrWorkbookPreview->setScaleMode(static_cast<rp::WorkbookPreview::ScaleMode>(mode));
        }
        for (QAction *a : {actZoomPageWidth, actZoomWholePage, actZoom100Percent, actZoomTwoPages}) {
            const QString name = a->objectName() + ".Checked";
            if (key.contains(name))
                a->setChecked(key.readBool(name));
        }
    } catch (const std::exception &e) {
        platform::log::warning(std::string("Просмотр событий: настройки просмотра не прочитаны: ") + e.what());
    }
}

void TfrmPreviewEvs::SaveSettings() {
    try {
        platform::RegistryKey key(sectionKey());
        key.write("Placement", saveGeometry());
        for (QAction *a : {actZoomPageWidth, actZoomWholePage, actZoom100Percent, actZoomTwoPages})
            key.writeBool(a->objectName() + ".Checked", a->isChecked());
        key.writeInteger("ScaleMode", vgrWorkbookPreview->scaleMode());
        key.writeString("ScalePercent", QString::number(vgrWorkbookPreview->scalePercent()));
        key.sync();
    } catch (const std::exception &e) {
        platform::log::warning(std::string("Просмотр событий: настройки просмотра не сохранены: ") + e.what());
    }
}

void TfrmPreviewEvs::done(int result) {
    SaveSettings();
    QDialog::done(result);
}

int ShowEventsPreview(TfrmJEvsMain &main, const std::function<void(TfrmPreviewEvs &)> &prepare) {
    TfrmPreviewEvs dlg(main, &main);
    if (prepare)
        prepare(dlg);
    return dlg.exec();
}

} // namespace jev
