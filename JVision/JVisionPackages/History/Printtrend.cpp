/*
 * Shows a copy of a trend in a modal dialog and either prints it or saves it as a bitmap.
 * PrintHistoryTrend builds the copy, gives it the requested interval, hands it to the form and
 * runs the form. Both output paths go through the same bracket: prepare hides what should not
 * appear in the picture, the form renders its children, and restore puts the controls back. Colour
 * changes act on the copy's frame and chart, so the source trend keeps its look. Copy must be set
 * before the buttons have anything to output, and the methods that touch the frame check for it.
 */
#include "Printtrend.h"

#include "History_Main.h"
#include "Platform/Color.h"
#include "Historytrend.h"
#include "TovHistoryTrend.h"

#include <QApplication>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImageWriter>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QVBoxLayout>

TPrintForm *ActivePrintForm = nullptr;
std::function<bool(QPrinter &)> TPrintForm::PrintDialogHook;
std::function<QString(const QString &)> TPrintForm::SaveDialogHook;

TPrintForm::TPrintForm(QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("PrintForm"));
    setWindowTitle(QStringLiteral("Печать тренда"));
    setMinimumSize(500, 200);
    resize(900, 560);
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    OptionsPanel = new QWidget(this);
    auto *h = new QHBoxLayout(OptionsPanel);
    h->addWidget(new QLabel(QStringLiteral("Масштаб:"), OptionsPanel));
    PrintStyleBox = new QComboBox(OptionsPanel);
    PrintStyleBox->addItems({QStringLiteral("По размеру экрана"), QStringLiteral("На весь лист (рекомендуется)"),
                             QStringLiteral("Без масштабирования")});
    // Starts on the entry that fits the page. PrintTo switches on this index, so the order of the
    // items above is part of its logic.
    PrintStyleBox->setCurrentIndex(1);
    h->addWidget(PrintStyleBox);
    const char *colors[] = {"Все в цвете", "Белый фон - цветные графики", "Все черно-белое"};
    auto *colorBox = new QGroupBox(QStringLiteral("Цвет"), OptionsPanel);
    auto *cv = new QVBoxLayout(colorBox);
    cv->setContentsMargins(6, 2, 6, 2);
    cv->setSpacing(0);
    for (int i = 0; i < 3; ++i) {
        rgColorStyle[i] = new QRadioButton(QString::fromUtf8(colors[i]), colorBox);
        // i is captured by value, so each button keeps its own index after the loop ends.
        connect(rgColorStyle[i], &QRadioButton::clicked, this, [this, i] { rgColorStyleClick(i); });
        cv->addWidget(rgColorStyle[i]);
    }
    h->addWidget(colorBox);
    // setChecked does not emit clicked, so rgColorStyleClick does not run here, where Copy is
    // still null.
    rgColorStyle[0]->setChecked(true);
    btnPrint = new QPushButton(QStringLiteral("Напечатать"), OptionsPanel);
    btnSave = new QPushButton(QStringLiteral("Сохранить в файл"), OptionsPanel);
    connect(btnPrint, &QPushButton::clicked, this, &TPrintForm::btnPrintClick);
    connect(btnSave, &QPushButton::clicked, this, &TPrintForm::btnSaveClick);
    h->addWidget(btnPrint);
    h->addWidget(btnSave);
    h->addStretch();
    OptionsPanel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    v->addWidget(OptionsPanel, 0);
}

// Must be paired with restore, which relies on the size remembered here. The options panel and the
// frame's tool panels are hidden because render draws whatever children are visible.
void TPrintForm::prepare() {
    savedSize_ = size();
    OptionsPanel->hide();
    if (Copy && Copy->Frame()) {
        THistoryTrendFrame *f = Copy->Frame();
        f->tbTop->hide();
        f->tbRightPanel->hide();
        f->tbVertScale->hide();
    }
}

// Visibility comes back from the frame's own flags rather than being forced on, so a panel that
// was switched off before printing stays off.
void TPrintForm::restore() {
    OptionsPanel->show();
    if (Copy && Copy->Frame()) {
        THistoryTrendFrame *f = Copy->Frame();
        f->tbTop->setVisible(f->FTopPanelVisible);
        f->tbRightPanel->setVisible(f->FRightPanelVisible);
        f->tbVertScale->setVisible(f->FEnableScaleTrackBar);
    }
    resize(savedSize_);
}

// The form is drawn in widget pixels and the painter's scale turns them into printer pixels. One
// factor serves both axes, so the proportions of the picture are kept in every mode.
void TPrintForm::PrintTo(QPrinter &printer) {
    QPainter p(&printer);
    const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
    const QSize size = this->size();
    double sx = 1, sy = 1;
    switch (PrintStyleBox->currentIndex()) {
    case 0: // proportional to the screen resolution
        // Takes the screen as 96 dots per inch: at 600 dpi the factor is 6.25, and a form 960
        // pixels wide prints 10 inches wide.
        sx = sy = printer.resolution() / 96.0;
        break;
    case 1: { // fitted to the page
        // The smaller ratio wins, so neither side runs over the page. For a 900x560 form on a
        // 4800x6800 paint area the ratios are about 5.33 and 12.14; 5.33 is used and the width
        // fills the page.
        const double k = std::min(page.width() / double(size.width()), page.height() / double(size.height()));
        sx = sy = k;
        break;
    }
    // The factor stays 1: one widget pixel becomes one printer dot, so the picture shrinks on
    // paper as the resolution grows.
    default:
        break;
    }
    p.scale(sx, sy);
    render(&p, QPoint(), QRegion(), QWidget::DrawChildren);
}

void TPrintForm::btnPrintClick() {
    prepare();
    QPrinter printer(QPrinter::HighResolution);
    bool ok;
    if (PrintDialogHook) {
        ok = PrintDialogHook(printer);
    } else {
        QPrintDialog d(&printer, this);
        ok = d.exec() == QDialog::Accepted;
    }
    // A cancelled dialog skips the printing but still reaches restore, otherwise the form would
    // stay without its controls.
    if (ok)
        PrintTo(printer);
    restore();
}

// Draws at the form's current size, one image pixel per widget pixel. The format is given
// explicitly, so the file is a BMP whatever its extension; the result is false if the image could
// not be written.
bool TPrintForm::SaveTo(const QString &fileName) {
    QImage image(size(), QImage::Format_RGB32);
    // A new QImage holds undefined pixels, and DrawChildren alone does not paint the form's own
    // background, so gaps between the children would otherwise show garbage.
    image.fill(Qt::white);
    QPainter p(&image);
    render(&p, QPoint(), QRegion(), QWidget::DrawChildren);
    p.end();
    return image.save(fileName, "BMP");
}

void TPrintForm::btnSaveClick() {
    prepare();
    // Hiding the panels only posts layout requests; handling them now lets the chart take over the
    // freed space before the picture is made.
    QApplication::processEvents();
    QString folder;
    if (IJVProjectInfo *info = HistoryHost().JVProjectInfo)
        info->GetProjectFolder(folder);
    QString file;
    if (SaveDialogHook)
        file = SaveDialogHook(folder);
    else
        file = QFileDialog::getSaveFileName(this, QString(), folder, QStringLiteral("Точечный рисунок (*.bmp)"));
    // An empty name means the dialog was cancelled. The extension test ignores case, so "a.BMP" is
    // kept while "a" becomes "a.bmp".
    if (!file.isEmpty()) {
        if (!file.endsWith(QLatin1String(".bmp"), Qt::CaseInsensitive))
            file += QStringLiteral(".bmp");
        SaveTo(file);
    }
    restore();
}

// Index 0 restores the colours kept in Copy, 1 gives a white background with coloured series, and
// 2 also turns the series black. Each choice sets background, cursor and series anew, so the
// styles can be switched in any order.
void TPrintForm::rgColorStyleClick(int index) {
    if (!Copy || !Copy->Frame())
        return;
    THistoryTrendFrame *f = Copy->Frame();
    TSeriesPanel *p = f->ActivePanel();
    if (index == 0) {
        f->SetBackWallColor(Copy->BackWallColor);
        f->FCursorColor = Copy->CursorColor;
    } else {
        f->SetBackWallColor(0xFFFFFF);
        f->FCursorColor = 0;
    }
    // Chart series i is paired with entry i of the active panel. Both counts bound the loop, since
    // either list may be the shorter one.
    if (p)
        for (int i = 0; i < f->Chart->seriesCount() && i < static_cast<int>(p->Series.size()); ++i)
            f->Chart->series(i)->setColor(index == 2 ? QColor(Qt::black)
                                                     : platform::color::toQColor(p->Series[i].SeriesColor.Value));
    f->lvValues->viewport()->update();
    f->Chart->scheduleRepaint();
}

// Copies settings field by field, so a new setting of the trend has to be added here to show up in
// print. The interval is not copied; PrintHistoryTrend sets it afterwards.
TTovHistoryTrend *CopyTrendForPrinting(TTovHistoryTrend *src, QWidget *owner) {
    auto *t = new TTovHistoryTrend(owner);
    t->FButtonHeight = src->FButtonHeight;
    t->FButtonWidth = src->FButtonWidth;
    t->FFrameHeight = src->FFrameHeight;
    t->FFrameWidth = src->FFrameWidth;
    t->CursorColor = src->CursorColor;
    t->TransparentBackground = src->TransparentBackground;
    t->FActivePanelIndex = src->FActivePanelIndex;
    t->BackWallColor = src->BackWallColor;
    t->FMarginLeft = src->FMarginLeft;
    t->FMarginRight = src->FMarginRight;
    t->FMarginTop = src->FMarginTop;
    t->FMarginBottom = src->FMarginBottom;
    t->ShowBorder = src->ShowBorder;
    t->ShowTopPanel = src->ShowTopPanel;
    t->ShowRightPanel = src->ShowRightPanel;
    t->ShowValuesPanel = src->ShowValuesPanel;
    t->ShowTimePanel = src->ShowTimePanel;
    t->ShowWatchModeButton = src->ShowWatchModeButton;
    t->TransparentPanelButton = src->TransparentPanelButton;
    t->TransparentToolButton = src->TransparentToolButton;
    t->PaintDiscretBackground = src->PaintDiscretBackground;
    t->DiscretBackgroundColor = src->DiscretBackgroundColor;
    t->FUseLocalTime = src->FUseLocalTime;
    t->FBordersMargins = src->FBordersMargins;
    t->ShowPoints = src->ShowPoints;
    t->FButtonCaption = src->FButtonCaption;
    t->FButtonHint = src->FButtonHint;
    t->FButtonFont = src->FButtonFont;
    t->WatchModePeriod = src->WatchModePeriod;
    // Forced off whatever the source has, as is PrintingEnable at the end.
    t->WatchMode = false;
    t->ShowDetailedHint = src->ShowDetailedHint;
    t->FixedListHeight = src->FixedListHeight;
    t->FDiscretAreaTop = src->FDiscretAreaTop;
    t->SeparateDiscretAxis = src->SeparateDiscretAxis;
    t->ValueListHeight = src->ValueListHeight;
    t->ValueListAutoSize = src->ValueListAutoSize;
    t->ValueListColor = src->ValueListColor;
    t->ValueListTransparent = src->ValueListTransparent;
    t->FListPanelPosition = src->FListPanelPosition;
    t->ClipPoints = src->ClipPoints;
    t->GridColor = src->GridColor;
    t->FGroupButtonsFont = src->FGroupButtonsFont;
    t->FButtonsHeight = src->FButtonsHeight;
    t->FButtonsWidth = src->FButtonsWidth;
    t->FButtonsAutoHeight = src->FButtonsAutoHeight;
    t->FButtonsAutoWidth = src->FButtonsAutoWidth;
    t->FWrapable = src->FWrapable;
    t->FGroupPanelPosition = src->FGroupPanelPosition;
    std::copy(src->FColumnWidths, src->FColumnWidths + 5, t->FColumnWidths);
    t->ChangeAxisStyleBoxVisible = src->ChangeAxisStyleBoxVisible;
    t->EnableScaleTrackBar = src->EnableScaleTrackBar;
    t->FAxisOnRight = src->FAxisOnRight;
    t->XLSExportEnable = src->XLSExportEnable;
    for (const TSeriesPanel &sp : src->FPanels) {
        const int i = t->AddPanel(sp.PanelName, sp.Comment);
        // Taken after AddPanel and not kept between rounds, because adding a panel may move the
        // elements of FPanels.
        TSeriesPanel &p = t->FPanels[static_cast<size_t>(i)];
        p.AxisVisible = sp.AxisVisible;
        p.BottomAxis = sp.BottomAxis;
        p.MaxVertScale = sp.MaxVertScale;
        p.LeftAxisCommon = sp.LeftAxisCommon;
        p.CustomAxises = sp.CustomAxises;
        p.LeftAxisesStyle = sp.LeftAxisesStyle;
        p.Title = sp.Title;
        p.Foot = sp.Foot;
        p.Legend = sp.Legend;
        p.Series = sp.Series;
        // The series were copied by value, but these pointers would still lead to objects held by
        // the source's series, so the copy drops them.
        for (SeriesPoints &s : p.Series) {
            s.PropertyObject = nullptr;
            s.PasspObject = nullptr;
        }
    }
    t->PrintingEnable = false;
    return t;
}

// The form lives on the stack and exec blocks, so the call returns once the dialog is closed. The
// copy is a child of the form and is destroyed with it.
void PrintHistoryTrend(TTovHistoryTrend *trend, TDateTime begin, TDateTime end) {
    if (!trend)
        return;
    TPrintForm form;
    TTovHistoryTrend *copy = CopyTrendForPrinting(trend, &form);
    // The interval is put in place before the view and work modes are switched on.
    copy->FTrendBegin = begin;
    copy->FTrendEnd = end;
    form.Copy = copy;
    // The cast holds because the constructor installs a QVBoxLayout. Stretch 1 against the option
    // panel's 0 gives the trend the spare height.
    static_cast<QVBoxLayout *>(form.layout())->addWidget(copy, 1);
    copy->SetTrendViewMode(0);
    copy->SetWorkMode();
    ActivePrintForm = &form;
    form.exec();
    ActivePrintForm = nullptr;
}
