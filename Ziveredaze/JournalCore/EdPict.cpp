/*
 * Converts between the picture field's component text and an image file's bytes, and runs the
 * window that edits the picture. EditPicture loads the stored text into the window, and after OK
 * asks ResultText for the text to keep. The window holds a decoded image for showing and printing
 * beside the file's own bytes for storing; setPicture replaces both together. A separate changed
 * flag decides whether the stored text is rebuilt at all, so a picture that was merely viewed
 * keeps its text byte for byte.
 */
#include "EdPict.h"

#include "BuildProfile.h"
#include "Platform/ComponentText/ComponentText.h"
#include "Platform/ComponentText/Graphic.h"
#include "Platform/Picture/Picture.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMovie>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

namespace ct = platform::componenttext;

namespace journalcore {

namespace {

// The second argument is read as Latin-1, so it suits plain ASCII names only.
bool iequals(const std::string &a, const char *b) {
    return QString::fromStdString(a).compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

// Every object of the text must be an image component.
void checkClasses(const ct::Object &o) {
    // The parent is tested before its children, and the first foreign class ends the walk with an
    // exception naming it.
    if (!iequals(o.className, "TImage"))
        throw ct::Error("Класс компонента " + o.className + " не изображение");
    for (const ct::Object &c : o.children)
        checkClasses(c);
}

} // namespace

// Parses the text, checks the classes, then decodes the Picture.Data property. Each stage reports
// trouble by throwing; CheckPictureText and LoadText rely on that.
PictureFile PictureOfText(const std::string &text) {
    const ct::Object o = ct::read(text);
    checkClasses(o);
    PictureFile f;
    // A component without this property is valid and means no picture: the caller gets empty bytes
    // and an empty extension, not an error.
    const ct::Property *data = o.find("Picture.Data");
    if (!data)
        return f;
    if (data->value.kind != ct::Value::Kind::Binary)
        throw ct::Error("Picture.Data не двоичные данные");
    ct::Graphic g = ct::decodeGraphic(data->value.text);
    f.bytes = std::move(g.file);
    f.extension = ct::extensionOf(g.format);
    return f;
}

// The decoded result is thrown away; what counts is whether PictureOfText throws.
void CheckPictureText(const std::string &text) {
    if (!text.empty())
        PictureOfText(text);
}

// Starts from the stored component if it can be used, otherwise from a new one, then sets the
// properties that depend on the picture.
std::string TextOfPicture(const std::string &fileBytes, int width, int height, const std::string &base) {
    ct::Object o;
    if (!base.empty()) {
        try {
            o = ct::read(base);
            checkClasses(o);
        } catch (const ct::Error &) {
            // Needed when reading worked but the class check failed: o then already holds the
            // rejected component and must be emptied.
            o = ct::Object();
        }
    }
    // An empty class name marks that no usable base was found, since a base that passed
    // checkClasses has the class TImage.
    if (o.className.empty()) {
        o.name = "Image";
        o.className = "TImage";
        o.set("Left", ct::Value::integer(0));
        o.set("Top", ct::Value::integer(0));
    }
    // From here on the values are set for old and new components alike. With a base of Left 8 and
    // Width 100 and a new picture 640 wide, Left stays 8 and Width becomes 640.
    o.set("Width", ct::Value::integer(width));
    o.set("Height", ct::Value::integer(height));
    o.set("AutoSize", ct::Value::identifier("True"));
    o.set("Picture.Data", ct::Value::binary(ct::encodeGraphic(fileBytes)));
    o.set("Proportional", ct::Value::identifier("True"));
    return ct::write(o);
}

} // namespace journalcore

// One hook shared by all windows of this class. The caller assigns through the returned reference,
// and an empty function brings the real dialog back.
std::function<QString(QWidget *)> &TfrmEdPict::chooseFileHook() {
    static std::function<QString(QWidget *)> hook;
    return hook;
}
std::function<bool(QPrinter &)> &TfrmEdPict::printerSetupHook() {
    static std::function<bool(QPrinter &)> hook;
    return hook;
}

TfrmEdPict::TfrmEdPict(QWidget *parent) : QDialog(parent) {
    setObjectName("frmEdPict");
    setWindowTitle(QStringLiteral("Изображение"));
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(true);
    setMinimumSize(175, 135);
    resize(320, 240);

    ToolBar = new QToolBar(this);
    ToolBar->setObjectName("ToolBar");
    ToolBar->setIconSize(QSize(16, 16));
    TlBtnSelImg = ToolBar->addAction(style()->standardIcon(QStyle::SP_DirOpenIcon), QString());
    TlBtnSelImg->setObjectName("TlBtnSelImg");
    TlBtnSelImg->setToolTip(QStringLiteral("Выбрать изображение"));
    TlBtnClearImg = ToolBar->addAction(style()->standardIcon(QStyle::SP_DialogDiscardButton), QString());
    TlBtnClearImg->setObjectName("TlBtnClearImg");
    TlBtnClearImg->setToolTip(QStringLiteral("Очистить изображение"));
    ToolBar->addSeparator();
    TlBtnPrintImg = ToolBar->addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView), QString());
    TlBtnPrintImg->setObjectName("TlBtnPrintImg");
    TlBtnPrintImg->setToolTip(QStringLiteral("Вывести на печать"));

    ScrollBox = new QScrollArea(this);
    ScrollBox->setObjectName("ScrollBox");
    ScrollBox->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The label keeps the size given by setPicture, so a picture larger than the area gets scroll
    // bars and is not squeezed.
    ScrollBox->setWidgetResizable(false);
    Image = new QLabel;
    Image->setObjectName("Image");
    Image->setCursor(Qt::ArrowCursor);
    Image->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Image->resize(0, 0);
    ScrollBox->setWidget(Image);

    BtnOk = new QPushButton(QStringLiteral("ОК"), this);
    BtnOk->setObjectName("BtnOk");
    BtnOk->setDefault(true);
    BtnCncl = new QPushButton(QStringLiteral("Отмена"), this);
    BtnCncl->setObjectName("BtnCncl");
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnOk);
    buttons->addWidget(BtnCncl);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 0, 4, 4);
    layout->setSpacing(4);
    layout->addWidget(ToolBar);
    layout->addWidget(ScrollBox, 1);
    layout->addLayout(buttons);

    // EditPicture compares with these codes: 1 is the only one that confirms. Closing the window
    // by its title bar gives 0, which counts as a cancel as well.
    connect(BtnOk, &QPushButton::clicked, this, [this] { done(1); });
    connect(BtnCncl, &QPushButton::clicked, this, [this] { done(2); });
    connect(TlBtnSelImg, &QAction::triggered, this, &TfrmEdPict::selectImage);
    connect(TlBtnClearImg, &QAction::triggered, this, &TfrmEdPict::ClearPicture);
    connect(TlBtnPrintImg, &QAction::triggered, this, &TfrmEdPict::print);
    // ReadOnly still has its default here, because callers set it after construction; showEvent
    // therefore updates the buttons again.
    updateButtons();
}

TfrmEdPict::~TfrmEdPict() = default;

// Changes the image, the bytes and the label in one step so they cannot disagree. It leaves
// changed_ to the callers: LoadText clears it, LoadFile and ClearPicture set it.
void TfrmEdPict::setPicture(const std::string &fileBytes, const std::string &extension, QImage image) {
    // The label must let go of the movie before the next line destroys it.
    Image->setMovie(nullptr);
    movie_.reset();
    picture_ = std::move(image);
    file_ = fileBytes;
    if (picture_.isNull()) {
        Image->clear();
        Image->resize(0, 0);
    } else if (QString::fromStdString(extension).compare("gif", Qt::CaseInsensitive) == 0) {
        // QBuffer only points at the array, and the movie goes on reading while it plays, so the
        // bytes must live in a member and not in a local variable.
        movieBytes_ = QByteArray::fromStdString(fileBytes);
        auto *buffer = new QBuffer(&movieBytes_, Image);
        movie_ = std::make_unique<QMovie>(buffer, "gif");
        Image->setMovie(movie_.get());
        movie_->start();
        // The size comes from the still image decoded beforehand, so the label is right before the
        // movie delivers a frame.
        Image->resize(picture_.size());
    } else {
        Image->setPixmap(QPixmap::fromImage(picture_));
        Image->resize(picture_.size());
    }
    updateButtons();
}

// On failure the window keeps its previous picture and flag, as setPicture is reached only after
// everything has decoded. A text without a picture is a success and shows an empty window.
bool TfrmEdPict::LoadText(const std::string &text, QString *error) {
    try {
        const journalcore::PictureFile f = journalcore::PictureOfText(text);
        QImage img;
        if (!f.bytes.empty()) {
            QString why;
            img = platform::picture::readPictureData(QByteArray::fromStdString(f.bytes), QString::fromStdString(f.extension), &why);
            if (img.isNull()) {
                if (error)
                    *error = why;
                return false;
            }
        }
        setPicture(f.bytes, f.extension, img);
        // A picture that came from the record is not a user's change, so ResultText will return
        // the stored text untouched.
        changed_ = false;
        return true;
    } catch (const std::exception &e) {
        if (error)
            *error = QString::fromStdString(e.what());
        return false;
    }
}

bool TfrmEdPict::LoadFile(const QString &path) {
    QString why;
    QImage img = platform::picture::readPicture(path, &why);
    if (img.isNull()) {
        journaldb::showError(why.toStdString());
        return false;
    }
    QFile f(path);
    QByteArray bytes;
    // Caps the read at one byte over the size limit, so memory use stays bounded even if the file
    // has grown since it was decoded.
    if (f.open(QIODevice::ReadOnly))
        bytes = f.read(platform::picture::kMaxFileSize + 1);
    std::string file = bytes.toStdString();
    // The name's suffix, in lower case: Scan.GIF gives gif, which makes setPicture play it as an
    // animation.
    std::string ext = QFileInfo(path).suffix().toLower().toStdString();
    // A format without a graphic class of its own (PCX) is kept as a bitmap.
    if (ct::detectImageFormat(file) == ct::ImageFormat::None) {
        QByteArray bmp;
        QBuffer buf(&bmp);
        buf.open(QIODevice::WriteOnly);
        img.save(&buf, "BMP");
        file = bmp.toStdString();
        // Has to follow the new bytes, since setPicture chooses between movie and still image by
        // the extension.
        ext = "bmp";
    }
    setPicture(file, ext, img);
    changed_ = true;
    return true;
}

// Setting the flag matters: without it ResultText would hand back the old stored text and the
// clearing would be lost.
void TfrmEdPict::ClearPicture() {
    setPicture({}, {}, QImage());
    changed_ = true;
}

// Three outcomes: unchanged gives the stored text, cleared gives an empty string, and a new
// picture gives a component text built on the stored one.
std::string TfrmEdPict::ResultText(const std::string &stored) const {
    if (!changed_)
        return stored;
    if (picture_.isNull() || picture_.width() <= 0 || picture_.height() <= 0)
        return {};
    return journalcore::TextOfPicture(file_, picture_.width(), picture_.height(), stored);
}

void TfrmEdPict::updateButtons() {
    TlBtnSelImg->setEnabled(!ReadOnly);
    TlBtnClearImg->setEnabled(!ReadOnly);
    TlBtnPrintImg->setEnabled(!picture_.isNull() && picture_.width() > 0 && picture_.height() > 0);
}

// Read-only mode is applied here since ReadOnly is known by now. Hiding OK leaves the other button
// as the default, renamed to close.
void TfrmEdPict::showEvent(QShowEvent *e) {
    QDialog::showEvent(e);
    updateButtons();
    if (ReadOnly) {
        BtnOk->setEnabled(false);
        BtnOk->hide();
        BtnCncl->setText(QStringLiteral("Закрыть"));
        BtnOk->setDefault(false);
        BtnCncl->setDefault(true);
    }
    Image->move(0, 0);
    // Fits the window to the picture once; later shows keep the size the user chose. A window
    // first shown empty leaves sized_ false, so it can still be fitted at a later show.
    if (!sized_ && !picture_.isNull()) {
        sized_ = true;
        const QRect area = screen() ? screen()->availableGeometry() : QRect(0, 0, 1024, 768);
        // Adds the picture's width to what the frame around the scroll area takes, plus 10 spare
        // pixels. With a window 320 wide, an area of 312 and a picture of 800 this is 320 + 800 -
        // 312 + 10 = 818, limited to the screen.
        const int w = std::min(width() + picture_.width() - ScrollBox->width() + 10, area.width());
        const int h = std::min(height() + picture_.height() - ScrollBox->height() + 10, area.height());
        resize(w, h);
    }
}

void TfrmEdPict::selectImage() {
    QString path;
    if (chooseFileHook()) {
        path = chooseFileHook()(this);
    } else {
        QFileDialog dlg(this, QStringLiteral("Выберите файл с изображением"));
        dlg.setFileMode(QFileDialog::ExistingFile);
        dlg.setOption(QFileDialog::ReadOnly, false);
        dlg.setSizeGripEnabled(true);
        const QStringList parts = platform::picture::dialogFilter().split('|');
        QStringList filters;
        // The filter string alternates labels and masks; Qt wants both in one entry with blanks
        // between masks. The pair "Images (*.bmp;*.png)" and "*.bmp;*.png" becomes "Images (*.bmp
        // *.png)". A last part without a partner is skipped.
        for (int i = 0; i + 1 < parts.size(); i += 2)
            filters << parts[i].section(QLatin1Char('('), 0, 0).trimmed() + " (" + QString(parts[i + 1]).replace(';', ' ') + ")";
        dlg.setNameFilters(filters);
        if (dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty())
            path = dlg.selectedFiles().first();
    }
    // An empty path means the choice was cancelled. LoadFile shows its own errors, so its result
    // is not needed.
    if (!path.isEmpty())
        LoadFile(path);
}

bool TfrmEdPict::PrintTo(QPrinter &printer) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        printer.setDocName(QStringLiteral("Печать изображения из оперативного журнала"));
        QPainter painter;
        if (!painter.begin(&printer))
            throw std::runtime_error("Принтер не начал документ");
        // Whole-number scale from screen to printer dots: 600 / 96 gives 6, so each picture pixel
        // becomes a block of 6 by 6 dots. The max guards against division by zero.
        const int sx = printer.logicalDpiX() / std::max(1, logicalDpiX());
        const int sy = printer.logicalDpiY() / std::max(1, logicalDpiY());
        // The picture as the window paints it, copied pixel for pixel into the target.
        QLabel panel;
        panel.setAttribute(Qt::WA_DontShowOnScreen);
        panel.setPixmap(QPixmap::fromImage(picture_));
        panel.resize(picture_.size());
        QImage bitmap(panel.size(), QImage::Format_RGB32);
        bitmap.fill(Qt::white);
        panel.render(&bitmap, QPoint(0, 0));
        // QRect takes the bottom right corner as inclusive, hence the - 1. At scale 6 a picture
        // 200 wide covers dots 100 to 1299, exactly 1200.
        const QRect target(QPoint(100, 100), QPoint(sx * picture_.width() + 100 - 1, sy * picture_.height() + 100 - 1));
        // Without smoothing the enlarged pixels keep hard edges.
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter.drawImage(target, bitmap);
        if (!painter.end())
            throw std::runtime_error("Принтер не закончил документ");
    } catch (const std::exception &e) {
        // The painter was a local of the try block, so it is already destroyed when the job is
        // aborted.
        printer.abort();
        // Restored before the message, so the user does not answer it under a wait cursor. Each
        // path restores once, matching the single override above.
        QApplication::restoreOverrideCursor();
        journaldb::showError(std::string("Ошибка при печати изображения:\n") + e.what());
        return false;
    }
    QApplication::restoreOverrideCursor();
    return true;
}

void TfrmEdPict::print() {
    // High resolution makes the printer report its own dots per inch, on which the scale in
    // PrintTo depends.
    QPrinter printer(QPrinter::HighResolution);
    bool ok;
    if (printerSetupHook()) {
        ok = printerSetupHook()(printer);
    } else {
        QPrintDialog dlg(&printer, this);
        ok = dlg.exec() == QDialog::Accepted;
    }
    if (ok)
        PrintTo(printer);
}

int journalcore::EditPicture(bool readOnly, QByteArray &stream, QWidget *parent) {
    if (!parent)
        parent = QApplication::activeWindow();
    TfrmEdPict dlg(parent);
    dlg.ReadOnly = readOnly;
    // Serves twice: as the text to load, and later as the base whose other properties ResultText
    // keeps.
    const std::string stored = stream.toStdString();
    if (!stream.isEmpty()) {
        QString why;
        // A text that does not load is reported, but the window still opens, empty and unchanged.
        // Pressing OK then leaves stream as it was; only a new picture or a clearing replaces it.
        if (!dlg.LoadText(stored, &why))
            journaldb::showError(why.toStdString());
    }
    const int r = dlg.exec();
    if (r != 1 || readOnly)
        return 2;
    // After a clearing ResultText is empty, so stream becomes empty and the field has no value.
    if (dlg.Changed())
        stream = QByteArray::fromStdString(dlg.ResultText(stored));
    return 1;
}
