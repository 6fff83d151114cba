/*
 * Shows a modal dialog that fits a rendered mimic, or its visible area, between page margins and
 * then prints it or saves it as a bitmap. The constructor renders the picture once into image_,
 * and later steps read it through PreviewPicture, so preview, printout and saved file share one
 * choice of area. Margin, area and orientation changes end in UpdatePreview, which copies the
 * form's state into the preview widget. Layout is computed twice: in widget pixels for the preview
 * and in printer pixels by PrintRect. ApplyOrientation supplies the page metrics both rely on.
 */
#include "MnemoPrintForm.h"

#include "DialogUtils.h"
#include "Mnemo.h"

#include "Platform/Settings.h"

#include <QApplication>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <cmath>

namespace {
const QString kPlacementKey = QStringLiteral("Software\\Zolvar\\JVision\\PrintWindow");

// Nearest integer, ties to even.
int nearest(double x) {
    // The tie rule is that of the default floating-point rounding mode: 2.5 gives 2 and 3.5 gives
    // 4.
    return int(std::nearbyint(x));
}

// Returns the largest centred rectangle with the proportions of size: 200x100 into a 100x100
// square at (0, 0) becomes 100x50 at (0, 25). An empty size or target, such as a null picture or
// margins that meet, gives a zero-sized rectangle, so callers need no check of their own.
QRect fitted(QSize size, const QRect &into) {
    if (size.isEmpty() || into.isEmpty())
        return QRect(into.topLeft(), QSize(0, 0));
    const QSize s = size.scaled(into.size(), Qt::KeepAspectRatio);
    return QRect(into.left() + (into.width() - s.width()) / 2, into.top() + (into.height() - s.height()) / 2, s.width(),
                 s.height());
}
} // namespace

// Returned by reference so that a caller can assign through the call. The pointer is only
// borrowed: nothing here deletes it, and it must outlive the dialogs that use it.
QPrinter *&PrintMnemoPrinter() {
    static QPrinter *printer = nullptr;
    return printer;
}

QRect TMnemoPrintPreview::PageRect() const {
    // QSize holds integers, so the millimetres are multiplied by 100 to keep two decimals of the
    // page's proportions: 190.5 x 277 becomes 19050 x 27700. The 4 pixels on each side keep the
    // sheet off the widget's edge.
    return fitted(QSize(int(PageWidthMm * 100), int(PageHeightMm * 100)), rect().adjusted(4, 4, -4, -4));
}

QRect TMnemoPrintPreview::PrintableRect() const {
    const QRect page = PageRect();
    const double kx = PageWidthMm > 0 ? page.width() / PageWidthMm : 0;
    const double ky = PageHeightMm > 0 ? page.height() / PageHeightMm : 0;
    // QRect's right() and bottom() are the last pixels inside, so both corners are inclusive. A
    // 200 pixel page starting at 0 and standing for 200 mm, with side margins of 10, runs from 10
    // to 189, which is 180 pixels.
    return QRect(QPoint(page.left() + nearest(Left * kx), page.top() + nearest(Top * ky)),
                 QPoint(page.right() - nearest(Right * kx), page.bottom() - nearest(Bottom * ky)));
}

QRect TMnemoPrintPreview::PictureRect() const {
    return fitted(Picture.size(), PrintableRect());
}

void TMnemoPrintPreview::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    const QRect page = PageRect();
    p.fillRect(page, QColor(235, 235, 235));
    p.setPen(Qt::gray);
    // With a one pixel pen drawRect reaches one pixel past the rectangle's width and height, hence
    // the -1 to keep the outline on the page.
    p.drawRect(page.adjusted(0, 0, -1, -1));
    p.fillRect(PrintableRect(), Qt::white);
    if (!Picture.isNull())
        p.drawImage(PictureRect(), Picture);
}

TMnemoPrintForm::TMnemoPrintForm(TMnemo *mnemo, const QRect &area, QPrinter *printer, QWidget *parent)
    : QDialog(parent), mnemo_(mnemo), area_(area), printer_(printer) {
    setObjectName(QStringLiteral("MnemoPrintForm"));
    setWindowTitle(QStringLiteral("Печать мнемосхемы"));
    setMinimumSize(340, 266);
    resize(560, 400);
    // A passed printer stays the caller's; one made here belongs to ownPrinter_ and dies with the
    // form. With neither, printer_ stays null: printing is disabled, while preview and saving
    // still work.
    if (!printer_) {
        const QPrinterInfo info = QPrinterInfo::defaultPrinter();
        if (!info.isNull()) {
            ownPrinter_ = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
            printer_ = ownPrinter_.get();
        }
    }

    auto *outer = new QHBoxLayout(this);
    Preview = new TMnemoPrintPreview(this);
    Preview->setObjectName(QStringLiteral("Preview"));
    Preview->setMinimumSize(150, 150);
    outer->addWidget(Preview, 1);
    auto *side = new QVBoxLayout;
    outer->addLayout(side);
    auto *margins = new QGroupBox(QStringLiteral(" Границы (мм) "), this);
    auto *mg = new QGridLayout(margins);
    auto margin = [&](const char *name, const QString &caption, int r) {
        auto *s = new QSpinBox(margins);
        s->setObjectName(QLatin1String(name));
        s->setRange(0, 999);
        // The value is set before the signal is connected, because UpdatePreview reads all four
        // margin boxes and the later ones do not exist yet.
        s->setValue(10);
        mg->addWidget(new QLabel(caption, margins), r, 0);
        mg->addWidget(s, r, 1);
        connect(s, &QSpinBox::valueChanged, this, [this] { UpdatePreview(); });
        return s;
    };
    TopEdit = margin("TopEdit", QStringLiteral("Верхняя"), 0);
    BottomEdit = margin("BottomEdit", QStringLiteral("Нижняя"), 1);
    LeftEdit = margin("LeftEdit", QStringLiteral("Левая"), 2);
    RightEdit = margin("RightEdit", QStringLiteral("Правая"), 3);
    side->addWidget(margins);
    AreaGroup = new QGroupBox(QStringLiteral(" Печатать "), this);
    AreaGroup->setObjectName(QStringLiteral("AreaGroup"));
    auto *ag = new QVBoxLayout(AreaGroup);
    VisibleRadioButton = new QRadioButton(QStringLiteral("Видимую часть"), AreaGroup);
    VisibleRadioButton->setObjectName(QStringLiteral("VisibleRadioButton"));
    WholeRadioButton = new QRadioButton(QStringLiteral("Мнемосхему целиком"), AreaGroup);
    WholeRadioButton->setObjectName(QStringLiteral("WholeRadioButton"));
    WholeRadioButton->setChecked(true);
    ag->addWidget(VisibleRadioButton);
    ag->addWidget(WholeRadioButton);
    side->addWidget(AreaGroup);
    OrientationGroup = new QGroupBox(QStringLiteral(" Ориентация страницы "), this);
    auto *og = new QVBoxLayout(OrientationGroup);
    PortraitRadioButton = new QRadioButton(QStringLiteral("Книжная"), OrientationGroup);
    PortraitRadioButton->setObjectName(QStringLiteral("PortraitRadioButton"));
    LandscapeRadioButton = new QRadioButton(QStringLiteral("Альбомная"), OrientationGroup);
    LandscapeRadioButton->setObjectName(QStringLiteral("LandscapeRadioButton"));
    og->addWidget(PortraitRadioButton);
    og->addWidget(LandscapeRadioButton);
    side->addWidget(OrientationGroup);
    SaveButton = new QPushButton(QStringLiteral("Сохранить в файл"), this);
    SaveButton->setObjectName(QStringLiteral("SaveButton"));
    side->addWidget(SaveButton);
    side->addStretch();
    PrintButton = new QPushButton(QStringLiteral("Печатать"), this);
    PrintButton->setObjectName(QStringLiteral("PrintButton"));
    PrintButton->setDefault(true);
    PrintButton->setEnabled(printer_ != nullptr);
    CancelButton = new QPushButton(QStringLiteral("Отмена"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    side->addWidget(PrintButton);
    side->addWidget(CancelButton);
    connect(PrintButton, &QPushButton::clicked, this, [this] { Print(); });
    connect(SaveButton, &QPushButton::clicked, this, [this] { SaveToFile(); });
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    for (QRadioButton *r : {VisibleRadioButton, WholeRadioButton})
        connect(r, &QRadioButton::toggled, this, [this] { UpdatePreview(); });
    jv::applyTranslucency(this);
    jv::makeDraggable(this);

    // Preparation.
    if (mnemo_)
        mnemo_->RenderForPrint(image_);
    // The whole mimic visible: nothing to choose (the save button moves up in its place).
    if (image_.size() == area_.size())
        AreaGroup->hide();
    // Restoring comes after rendering, since a changed margin runs UpdatePreview at once and that
    // needs image_. The boxes still accept 0 to 999 here; ApplyOrientation then clamps them to the
    // real page.
    platform::RegistryKey key(kPlacementKey);
    TopEdit->setValue(int(key.readInteger(QStringLiteral("Top"), 10)));
    BottomEdit->setValue(int(key.readInteger(QStringLiteral("Bottom"), 10)));
    LeftEdit->setValue(int(key.readInteger(QStringLiteral("Left"), 10)));
    RightEdit->setValue(int(key.readInteger(QStringLiteral("Right"), 10)));
    if (key.readBool(QStringLiteral("Visible"), false))
        VisibleRadioButton->setChecked(true);
    const bool landscape = printer_ && printer_->pageLayout().orientation() == QPageLayout::Landscape;
    (landscape ? LandscapeRadioButton : PortraitRadioButton)->setChecked(true);
    // The two buttons exclude each other, so Portrait's signal covers a switch in either
    // direction. It is connected after the initial choice, and the explicit call below does the
    // first run.
    connect(PortraitRadioButton, &QRadioButton::toggled, this, [this] { ApplyOrientation(); });
    ApplyOrientation();
}

// Defined here because destroying the unique_ptr needs the complete QPrinter type, which the
// header only declares.
TMnemoPrintForm::~TMnemoPrintForm() = default;

void TMnemoPrintForm::ApplyOrientation() {
    if (printer_) {
        try {
            printer_->setPageOrientation(LandscapeRadioButton->isChecked() ? QPageLayout::Landscape
                                                                           : QPageLayout::Portrait);
            const QPageLayout layout = printer_->pageLayout();
            const QRectF mm = layout.paintRect(QPageLayout::Millimeter);
            const QRect px = layout.paintRectPixels(printer_->resolution());
            // The metrics are replaced together and only when all are positive, since PrintRect
            // divides by the millimetre sizes. Otherwise the previous values, at first the
            // defaults from the header, remain.
            if (mm.width() > 0 && mm.height() > 0 && px.width() > 0 && px.height() > 0) {
                PageWidthMm = mm.width();
                PageHeightMm = mm.height();
                PageWidthPx = px.width();
                PageHeightPx = px.height();
            }
        } catch (...) {
        }
    }
    // Each margin stops 2 mm short of the page: a 277 mm height allows 275. Lowering a maximum
    // also lowers a larger value already in the box, and turning the page back does not restore
    // it.
    const int maxV = std::max(0, int(PageHeightMm) - 2), maxH = std::max(0, int(PageWidthMm) - 2);
    TopEdit->setMaximum(maxV);
    BottomEdit->setMaximum(maxV);
    LeftEdit->setMaximum(maxH);
    RightEdit->setMaximum(maxH);
    UpdatePreview();
}

QImage TMnemoPrintForm::PreviewPicture() const {
    // isHidden is true only after an explicit hide, whereas isVisible would also be false while
    // the constructor runs, before the dialog is shown. With the group hidden, a restored "visible
    // part" choice is ignored.
    if (!AreaGroup->isHidden() && VisibleRadioButton->isChecked())
        return image_.copy(area_);
    return image_;
}

void TMnemoPrintForm::UpdatePreview() {
    Preview->Picture = PreviewPicture();
    Preview->PageWidthMm = PageWidthMm;
    Preview->PageHeightMm = PageHeightMm;
    Preview->Top = TopEdit->value();
    Preview->Bottom = BottomEdit->value();
    Preview->Left = LeftEdit->value();
    Preview->Right = RightEdit->value();
    Preview->update();
}

QRect TMnemoPrintForm::PrintRect() const {
    // With 600 pixels for 1200 mm and margins of 10, the box runs from 5 to 595 both ways. An
    // 800x400 picture has r = 2 and needs t = 295 of the 590 pixels of height, so u = 295 and 147
    // is cut from top and bottom, giving 152 to 448.
    int left = nearest(LeftEdit->value() * PageWidthPx / PageWidthMm);
    int top = nearest(TopEdit->value() * PageHeightPx / PageHeightMm);
    int right = nearest(PageWidthPx - RightEdit->value() * PageWidthPx / PageWidthMm);
    int bottom = nearest(PageHeightPx - BottomEdit->value() * PageHeightPx / PageHeightMm);
    const QImage picture = PreviewPicture();
    const double r = picture.height() == 0 ? 1.0 : double(picture.width()) / picture.height();
    const int t = nearest((right - left) / r);
    if (bottom - top < t) {
        // The box is too wide for the picture, so its height is kept: 590x100 with r = 2 leaves u
        // = 390, and cutting 195 from each side gives 200x100.
        const int u = (right - left) - nearest(r * (bottom - top));
        left += u / 2;
        right -= u / 2;
    } else {
        const int u = (bottom - top) - t;
        top += u / 2;
        bottom -= u / 2;
    }
    // Until here right and bottom are exclusive; QRect's corner constructor wants the last pixel
    // inside.
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

void TMnemoPrintForm::Print() {
    if (!printer_)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    printer_->setDocName(QStringLiteral("JVision - Печать мнемосхемы"));
    const QRect target = PrintRect();
    bool ok = false;
    {
        QPainter painter;
        if (painter.begin(printer_)) {
            painter.drawImage(target, PreviewPicture());
            // end() finishes the print job, so its result decides success. If begin or end fails,
            // the dialog stays open for another try.
            ok = painter.end();
        }
    }
    QApplication::restoreOverrideCursor();
    if (ok)
        accept();
}

void TMnemoPrintForm::SaveToFile() {
    QFileDialog dialog(this, QStringLiteral("Сохранить изображение в файле формата bmp"));
    dialog.setObjectName(QStringLiteral("SavePictureDialog"));
    dialog.setOptions(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(QStringLiteral("Bitmaps (*.bmp)"));
    dialog.setDefaultSuffix(QStringLiteral("bmp"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    // The picture is saved at its own pixel size, untouched by margins and orientation. RGB32
    // drops any alpha channel. Success closes the dialog as accepted, just as printing does; a
    // failed save leaves it open.
    if (PreviewPicture().convertToFormat(QImage::Format_RGB32).save(dialog.selectedFiles().first(), "BMP"))
        accept();
}

// QDialog's accept and reject both end in done, so the margins and the area choice are remembered
// after a cancel too.
void TMnemoPrintForm::done(int result) {
    platform::RegistryKey key(kPlacementKey);
    key.writeInteger(QStringLiteral("Top"), TopEdit->value());
    key.writeInteger(QStringLiteral("Bottom"), BottomEdit->value());
    key.writeInteger(QStringLiteral("Left"), LeftEdit->value());
    key.writeInteger(QStringLiteral("Right"), RightEdit->value());
    key.writeBool(QStringLiteral("Visible"), VisibleRadioButton->isChecked());
    QDialog::done(result);
}

bool PrintMnemo(TMnemo *mnemo, int left, int top, int height, int width, QPrinter *printer) {
    if (!mnemo)
        return false;
    // The printer is looked for in order: the argument, the one set through PrintMnemoPrinter,
    // then the system default inside the constructor. Note that this function takes height before
    // width, while QRect wants width first.
    if (!printer)
        printer = PrintMnemoPrinter();
    TMnemoPrintForm form(mnemo, QRect(left, top, width, height), printer, QApplication::activeWindow());
    return form.exec() == QDialog::Accepted;
}
