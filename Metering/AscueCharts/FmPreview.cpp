/*
 * Previews one chart on one page and prints it through the same painting path. The toolbar
 * handlers change button states and then have the preview widget rebuild its page; the widget
 * answers with paintRequested, on which paintPage asks ChartRect for the place and draws the chart
 * into the printer it is handed. The checked placement button is the setting itself, read by the
 * layout, orientation and guide code alike. Paper size is kept in 0.1 mm and turned back into
 * pixels at paint time. The guide lines belong to a separate widget over the view, so they stay
 * off the paper.
 */
#include "FmPreview.h"

#include "Platform/Chart/Chart.h"

#include <QAction>
#include <QButtonGroup>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScrollBar>
#include <QShowEvent>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

TFrmPreview *FrmPreview = nullptr;

namespace {

// Paints the guide lines over the preview's view.
class GuideOverlay : public QWidget {
  public:
    GuideOverlay(TFrmPreview *form, QWidget *parent) : QWidget(parent), m_form(form) {
        // Mouse events fall through to the preview's view beneath, which would otherwise lose
        // clicks and wheel scrolling to this overlay.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }

  protected:
    void paintEvent(QPaintEvent *) override {
        // The rectangle is worked out anew on each paint, so scrolling or zooming only has to call
        // update() for the lines to follow the page.
        const QRect g = m_form->GuideRect();
        if (g.isEmpty())
            return;
        QPainter p(this);
        QPen pen(QColor(0xC0, 0xC0, 0xC0), 0, Qt::DotLine);
        p.setPen(pen);
        p.drawLine(g.left(), 0, g.left(), height());
        p.drawLine(g.right(), 0, g.right(), height());
        p.drawLine(0, g.top(), width(), g.top());
        p.drawLine(0, g.bottom(), width(), g.bottom());
    }

  private:
    TFrmPreview *m_form;
};

// QPrintPreviewWidget offers no accessor for its inner view, so it is looked up among the
// children. The result can be null, and callers check for that.
QGraphicsView *previewView(QPrintPreviewWidget *w) { return w ? w->findChild<QGraphicsView *>() : nullptr; }

} // namespace

TFrmPreview::TFrmPreview(QWidget *owner) : QDialog(owner), m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution)) {
    setObjectName(QStringLiteral("FrmPreview"));
    setWindowTitle(QStringLiteral("Форма предварительного просмотра документа"));
    setWindowFlags(Qt::Window | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setMinimumSize(350, 410);
    resize(900, 700);
    // With full page on, the painter's origin is the corner of the sheet, not of the printable
    // area. ChartRect counts its margins from the sheet's edges and depends on this.
    m_printer->setFullPage(true);
    // A chosen name takes effect only if a printer of that name is installed; otherwise the
    // printer object keeps its own default.
    if (!SelectedPrinterName().isEmpty())
        for (const QPrinterInfo &p : QPrinterInfo::availablePrinters())
            if (p.printerName() == SelectedPrinterName())
                m_printer->setPrinterName(p.printerName());

    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    auto *bar = new QToolBar(this);
    lay->addWidget(bar);
    auto button = [&](const char *name, const QString &text, const QString &hint) {
        auto *b = new QToolButton(bar);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(text);
        b->setToolTip(hint);
        bar->addWidget(b);
        return b;
    };
    BtnScaleFitFull = button("BtnScaleFitFull", QStringLiteral("целиком"), QStringLiteral("показать целиком (F2)"));
    BtnScaleFitWidth = button("BtnScaleFitWidth", QStringLiteral("по ширине"), QStringLiteral("по ширине (F3)"));
    BtnScaleFullSize = button("BtnScaleFullSize", QStringLiteral("100 %"), QStringLiteral("натуральный размер (F4)"));
    bar->addSeparator();
    BtnPortrait = button("BtnPortrait", QStringLiteral("верх"), QStringLiteral("расположить на бумаге вертикально (F5)"));
    BtnPortrait2 = button("BtnPortrait2", QStringLiteral("низ"),
                          QStringLiteral("расположить на бумаге вертикально в нижней половине страницы (F6)"));
    BtnLandscape = button("BtnLandscape", QStringLiteral("горизонтально"),
                          QStringLiteral("расположить на бумаге горизонтально (F7)"));
    bar->addSeparator();
    // Button groups are exclusive by default, so checking one button releases the others of its
    // group. ChartRect and DrawChart rely on this when they read the placement from the buttons.
    auto *zoomGroup = new QButtonGroup(this);
    auto *placeGroup = new QButtonGroup(this);
    for (QToolButton *b : {BtnScaleFitFull, BtnScaleFitWidth, BtnScaleFullSize}) {
        b->setCheckable(true);
        zoomGroup->addButton(b);
        connect(b, &QToolButton::clicked, this, [this, b] { ZoomClicked(b); });
    }
    for (QToolButton *b : {BtnPortrait, BtnPortrait2, BtnLandscape}) {
        b->setCheckable(true);
        placeGroup->addButton(b);
        connect(b, &QToolButton::clicked, this, [this, b] { PlacementClicked(b); });
    }
    const struct {
        QToolButton *b;
        Qt::Key key;
    } keys[] = {{BtnScaleFitFull, Qt::Key_F2}, {BtnScaleFitWidth, Qt::Key_F3}, {BtnScaleFullSize, Qt::Key_F4},
                {BtnPortrait, Qt::Key_F5},     {BtnPortrait2, Qt::Key_F6},     {BtnLandscape, Qt::Key_F7}};
    // Each key clicks its button instead of calling the handler, so keyboard and mouse make the
    // same change of checked state and run the same code.
    for (const auto &k : keys) {
        auto *a = new QAction(this);
        a->setShortcut(k.key);
        QToolButton *b = k.b;
        connect(a, &QAction::triggered, b, &QToolButton::click);
        addAction(a);
    }
    ActPrinterSetup = new QAction(QStringLiteral("Принтер..."), this);
    ActPrinterSetup->setObjectName(QStringLiteral("ActPrinterSetup"));
    ActPrinterSetup->setShortcut(Qt::Key_F8);
    ActPrint = new QAction(QStringLiteral("Печать"), this);
    ActPrint->setObjectName(QStringLiteral("ActPrint"));
    ActPrint->setToolTip(QStringLiteral("отправить на печать"));
    ActPrint->setShortcut(Qt::Key_F9);
    ActPrint->setCheckable(true);
    ActClose = new QAction(QStringLiteral("Закрыть"), this);
    ActClose->setObjectName(QStringLiteral("ActClose"));
    ActClose->setToolTip(QStringLiteral("закрыть окно предварительного просмотра и печати"));
    ActClose->setShortcut(Qt::Key_Escape);
    for (QAction *a : {ActPrinterSetup, ActPrint, ActClose})
        addAction(a);
    BtnPrinterSetup = button("BtnPrinterSetup", {}, {});
    BtnPrinterSetup->setDefaultAction(ActPrinterSetup);
    BtnPrint = button("BtnPrint", {}, {});
    BtnPrint->setDefaultAction(ActPrint);
    BtnClose = button("BtnClose", {}, {});
    BtnClose->setDefaultAction(ActClose);
    LblPrinter = new QLabel(bar);
    LblPrinter->setObjectName(QStringLiteral("LblPrinter"));
    bar->addSeparator();
    bar->addWidget(LblPrinter);

    auto *titleRow = new QHBoxLayout;
    titleRow->setContentsMargins(4, 2, 4, 2);
    titleRow->addWidget(new QLabel(QStringLiteral("  заголовок графика"), this));
    Edit = new QLineEdit(this);
    Edit->setObjectName(QStringLiteral("Edit"));
    titleRow->addWidget(Edit, 1);
    lay->addLayout(titleRow);

    // The preview widget keeps a plain pointer to the printer, so the printer has to exist before
    // this line; the member initialiser sees to that.
    PrintPreview = new QPrintPreviewWidget(m_printer.get(), this);
    PrintPreview->setObjectName(QStringLiteral("PrintPreview"));
    lay->addWidget(PrintPreview, 1);
    PnlStatus = new QWidget(this);
    PnlStatus->setObjectName(QStringLiteral("PnlStatus"));
    auto *sl = new QHBoxLayout(PnlStatus);
    LblStatus = new QLabel(PnlStatus);
    sl->addWidget(LblStatus);
    lay->addWidget(PnlStatus);
    PnlStatus->hide();

    connect(PrintPreview, &QPrintPreviewWidget::paintRequested, this, [this](QPrinter *p) { paintPage(p); });
    connect(ActClose, &QAction::triggered, this, &QDialog::reject);
    connect(ActPrint, &QAction::triggered, this, [this] {
        // Triggering a checkable action has already flipped it. It is put back first, so that the
        // mark shows only while Print itself is running, and m_printing keeps a second trigger
        // from starting a nested print.
        ActPrint->setChecked(false);
        if (!m_printing)
            Print();
        PrintPreview->setFocus();
    });
    connect(ActPrinterSetup, &QAction::triggered, this, [this] {
        // The dialog opens with the orientation now chosen. Afterwards PrinterReset must run
        // before DrawChart: it copies the dialog's orientation to the buttons, while DrawChart
        // writes the buttons' orientation back to the printer and would undo the user's choice.
        m_printer->setPageOrientation(BtnLandscape->isChecked() ? QPageLayout::Landscape : QPageLayout::Portrait);
        QPageSetupDialog dlg(m_printer.get(), this);
        dlg.exec();
        PrinterReset();
        DrawChart();
    });
    // The text goes straight into the chart's own title, so it is still there after the preview
    // closes. Only the first line is replaced; further title lines stay.
    connect(Edit, &QLineEdit::textChanged, this, [this](const QString &t) {
        if (Chart) {
            QStringList lines = Chart->title()->lines();
            if (lines.isEmpty())
                lines.append(t);
            else
                lines[0] = t;
            Chart->title()->setLines(lines);
        }
        DrawChart();
    });
    if (QGraphicsView *v = previewView(PrintPreview)) {
        m_overlay = new GuideOverlay(this, v->viewport());
        // The overlay is in no layout, so eventFilter watches the viewport's resize events to keep
        // it the same size.
        v->viewport()->installEventFilter(this);
        auto refresh = [this](int) { m_overlay->update(); };
        connect(v->horizontalScrollBar(), &QScrollBar::valueChanged, this, refresh);
        connect(v->verticalScrollBar(), &QScrollBar::valueChanged, this, refresh);
        connect(PrintPreview, &QPrintPreviewWidget::previewChanged, this, [this] { m_overlay->update(); });
    }
    auto *idle = new QTimer(this);
    idle->setInterval(500);
    connect(idle, &QTimer::timeout, this, &TFrmPreview::UpdatePrinterState);
    idle->start();

    PrinterReset();
    // setChecked does not emit clicked, so this only marks the button and ZoomClicked does not
    // run.
    BtnScaleFitFull->setChecked(true);
    UpdatePrinterState();
}

// Returns a reference to one string shared by the whole program: callers assign through it, and
// each new preview reads it in its constructor.
QString &SelectedPrinterName() {
    static QString name;
    return name;
}

TFrmPreview::~TFrmPreview() {
    // The global is cleared only if it points to this dialog, so destroying one preview does not
    // lose track of another.
    if (FrmPreview == this)
        FrmPreview = nullptr;
}

void TFrmPreview::PrinterReset() {
    const QList<QPrinterInfo> printers = QPrinterInfo::availablePrinters();
    if (printers.isEmpty())
        return;
    const bool landscape = m_printer->pageLayout().orientation() == QPageLayout::Landscape;
    const int res = m_printer->resolution();
    const QRect full = m_printer->pageLayout().fullRectPixels(res);
    // There are 254 units of 0.1 mm in an inch. A width of 4960 pixels at 600 dpi gives 4960 * 254
    // / 600 = 2099, as integer division drops the rest. With no printer installed this is not
    // reached and the earlier size stays.
    m_paperH = full.height() * 254 / res;
    m_paperW = full.width() * 254 / res;
    // A portrait page selects the upper half; through the exclusive group this also releases the
    // lower-half button.
    BtnPortrait->setChecked(!landscape);
    BtnLandscape->setChecked(landscape);
}

QRect TFrmPreview::ChartRect(int w, int h) const {
    QRect r(0, 0, w, h); // right and bottom as edges, not last pixels
    int left = 0, top = 0, right = w, bottom = h;
    if (BtnPortrait2->isChecked())
        top = bottom / 2;
    else if (BtnPortrait->isChecked())
        bottom = bottom / 2;
    // The margin comes from the right and bottom edges, not from the height of the half. On 2100
    // by 2970 the upper half has bottom 1485, so the margin is 103 and the rectangle runs from
    // 103,103 to 1996,1381. The lower half has bottom 2970, so the margin is 147 and it runs from
    // 147,1632 to 1952,2822.
    const int margin = std::min(right, bottom) * 7 / 100;
    left += margin;
    top += margin;
    right -= margin;
    bottom -= margin;
    r.setCoords(left, top, right - 1, bottom - 1);
    return r;
}

void TFrmPreview::paintPage(QPrinter *printer) {
    if (!Chart)
        return;
    QPainter painter(printer);
    const int res = printer->resolution();
    const int wpx = m_paperW * res / 254, hpx = m_paperH * res / 254;
    const bool landscape = printer->pageLayout().orientation() == QPageLayout::Landscape;
    // The stored paper size may have been measured in either orientation, so the longer side is
    // taken as the width for landscape and as the height for portrait.
    const int pw = landscape ? std::max(wpx, hpx) : std::min(wpx, hpx);
    const int ph = landscape ? std::min(wpx, hpx) : std::max(wpx, hpx);
    const QRect r = ChartRect(pw, ph);
    // The chart is the same object the main window shows, so its looks are remembered here,
    // changed for the paper and put back after drawing.
    const bool titleVisible = Chart->title()->visible();
    const QColor chartColor = Chart->color(), legendColor = Chart->legend()->color(), titleColor = Chart->title()->color();
    Chart->title()->setVisible(true);
    Chart->setColor(Qt::white);
    Chart->legend()->setColor(Qt::white);
    Chart->title()->setColor(Qt::white);
    // Laid out at screen resolution and scaled to the paper, so that fonts and ticks keep their size.
    const double k = res / 96.0;
    painter.scale(k, k);
    // At 1200 dpi k is 12.5, so a sheet 9921 pixels wide is about 794 units to the chart. The
    // rectangle is divided by k because the painter multiplies by it again.
    Chart->draw(painter, QRectF(r.left() / k, r.top() / k, r.width() / k, r.height() / k));
    Chart->title()->setVisible(titleVisible);
    Chart->setColor(chartColor);
    // Legend and title take the chart's colour back; their own remembered colours serve only when
    // the chart's colour is invalid.
    Chart->legend()->setColor(chartColor.isValid() ? chartColor : legendColor);
    Chart->title()->setColor(chartColor.isValid() ? chartColor : titleColor);
}

void TFrmPreview::DrawChart() {
    // Printer and preview widget each hold an orientation, and both are set before updatePreview,
    // which has the page painted again through paintRequested.
    m_printer->setPageOrientation(BtnLandscape->isChecked() ? QPageLayout::Landscape : QPageLayout::Portrait);
    if (BtnLandscape->isChecked())
        PrintPreview->setLandscapeOrientation();
    else
        PrintPreview->setPortraitOrientation();
    PrintPreview->updatePreview();
    if (m_overlay)
        m_overlay->update();
}

void TFrmPreview::PlacementClicked(QToolButton *btn) {
    // The button is checked here as well, so that a direct call works like a click: DrawChart
    // reads the buttons and knows nothing of the argument.
    btn->setChecked(true);
    DrawChart();
}

void TFrmPreview::ZoomClicked(QToolButton *btn) {
    btn->setChecked(true);
    if (btn == BtnScaleFitFull)
        PrintPreview->fitInView();
    else if (btn == BtnScaleFitWidth)
        PrintPreview->fitToWidth();
    else
        PrintPreview->setZoomFactor(1.0);
    // Zooming changes the scale from page to view, so the guide lines have to be drawn again.
    if (m_overlay)
        m_overlay->update();
}

void TFrmPreview::Print() {
    m_printing = true;
    ActPrint->setChecked(true);
    m_printer->setDocName(Title);
    m_printer->setPageOrientation(BtnLandscape->isChecked() ? QPageLayout::Landscape : QPageLayout::Portrait);
    // The widget emits paintRequested for the real printer, so paintPage produces the paper just
    // as it produced the preview.
    PrintPreview->print();
    ActPrint->setChecked(false);
    m_printing = false;
}

QString TFrmPreview::StatusText() const {
    const QList<QPrinterInfo> printers = QPrinterInfo::availablePrinters();
    if (printers.isEmpty())
        return QStringLiteral("принтер: не найден");
    const QString name = m_printer->printerName().isEmpty() ? QPrinterInfo::defaultPrinter().printerName()
                                                            : m_printer->printerName();
    return QStringLiteral("принтер: ") + name;
}

void TFrmPreview::UpdatePrinterState() {
    const bool any = !QPrinterInfo::availablePrinters().isEmpty();
    // The constructor's timer calls this twice a second, so the two actions and both labels follow
    // printers being added or removed while the dialog is open.
    ActPrint->setEnabled(any);
    ActPrinterSetup->setEnabled(any);
    const QString t = StatusText();
    LblStatus->setText(t);
    LblPrinter->setText(t);
}

QRect TFrmPreview::GuideRect() const {
    QGraphicsView *v = previewView(PrintPreview);
    if (!v || !v->scene())
        return {};
    // The page: the largest item of the scene.
    QRectF page;
    // The page is picked by area, as the view gives no direct way to ask for it. An empty scene
    // leaves the rectangle empty, but the paper size below still gives it an extent.
    for (QGraphicsItem *it : v->scene()->items()) {
        const QRectF b = it->sceneBoundingRect();
        if (b.width() * b.height() > page.width() * page.height())
            page = b;
    }
    // The page item is the paper (in printer pixels) with a shadow margin around it.
    const int res = m_printer->resolution();
    const QSizeF paper = m_printer->pageLayout().fullRectPixels(res).size();
    // The paper is laid around the item's centre, which drops the shadow margin as long as that
    // margin is equal on opposite sides.
    page = QRectF(page.center() - QPointF(paper.width() / 2, paper.height() / 2), paper);
    if (page.isEmpty())
        return {};
    QPageLayout layout = m_printer->pageLayout();
    layout.setUnits(QPageLayout::Point);
    QRectF full(QPointF(0, 0), paper);
    const QMarginsF mm = layout.minimumMargins(); // points
    // Points are 1/72 inch, so at 1200 dpi k is about 16.67 and a margin of 12 points becomes 200
    // pixels.
    const double k = res / 72.0;
    QRectF paint = full.marginsRemoved(QMarginsF(mm.left() * k, mm.top() * k, mm.right() * k, mm.bottom() * k));
    const bool landscape = BtnLandscape->isChecked();
    // When the printer's layout and the checked button disagree on the orientation, x and y are
    // swapped in both rectangles, so that the area matches the page chosen.
    if ((!landscape && paint.width() > paint.height()) || (landscape && paint.height() > paint.width())) {
        paint = QRectF(paint.top(), paint.left(), paint.height(), paint.width());
        full = QRectF(0, 0, full.height(), full.width());
    }
    if (full.isEmpty())
        return {};
    const double sx = page.width() / full.width(), sy = page.height() / full.height();
    const QRectF sceneRect(page.left() + paint.left() * sx, page.top() + paint.top() * sy, paint.width() * sx,
                           paint.height() * sy);
    // Mapping through the view brings in its current zoom and scroll position, which is why the
    // result holds only until the next scroll or zoom.
    return v->mapFromScene(sceneRect).boundingRect();
}

void TFrmPreview::showEvent(QShowEvent *e) {
    QDialog::showEvent(e);
    m_printer->setDocName(Title);
    // The first drawing waits until here because the owner sets Chart and Title after the
    // constructor has run.
    DrawChart();
}

bool TFrmPreview::eventFilter(QObject *o, QEvent *e) {
    if (m_overlay && o == m_overlay->parentWidget() && e->type() == QEvent::Resize) {
        // The overlay is fitted to the viewport and kept on top. The event is then passed on, so
        // the viewport still handles its own resize.
        m_overlay->setGeometry(m_overlay->parentWidget()->rect());
        m_overlay->raise();
    }
    return QDialog::eventFilter(o, e);
}
