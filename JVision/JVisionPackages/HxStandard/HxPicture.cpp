/*
 * Draws pictures and GIF animations from the project's images folder and lets the user choose
 * them. A stored file name is first resolved to a real path inside that folder, then read, and the
 * transparency is applied before drawing. The still picture keeps its finished image between
 * paints, while the animation prepares the current movie frame at each paint. After a change of
 * file or property the file has to be reloaded first, because painting and playback work on what
 * the reload left behind.
 */
#include "HxPicture.h"

#include "HxHost.h"

#include "Platform/MessageBox.h"
#include "Platform/Picture/Picture.h"
#include "Platform/SafeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMovie>
#include <QPainter>

namespace hx {

QString ImagesFolder() {
    const QString project = ProjectFolder();
    return project.isEmpty() ? QString() : project + QStringLiteral("/JVision/Images");
}

// Accepts a bare file name and resolves it to a real path. Canonical paths have their links
// resolved and are empty for files that do not exist, so a link that leads out of the folder fails
// the prefix test. The slash at the end of the prefix matters: without it, a link from .../Images
// to .../Images2/a.png would pass.
QString ImagePath(const QString &fileName) {
    if (fileName.isEmpty() || fileName == QLatin1String(".") || fileName == QLatin1String("..") ||
        fileName.contains(QLatin1Char('/')) || fileName.contains(QLatin1Char('\\')) || fileName.contains(QChar(0)))
        return {};
    const QString folder = QFileInfo(ImagesFolder()).canonicalFilePath();
    if (folder.isEmpty())
        return {};
    const QString path = QFileInfo(folder + QLatin1Char('/') + fileName).canonicalFilePath();
    if (path.isEmpty() || !path.startsWith(folder + QLatin1Char('/')) || !QFileInfo(path).isFile())
        return {};
    return path;
}

// fileName is changed only on success, so a cancelled dialog or a failed copy leaves the caller's
// choice as it was.
bool ChooseImage(QWidget *parent, QString &fileName) {
    IJVOpenDialog *dialog = HxHost().OpenDialog;
    const QString folder = ImagesFolder();
    if (!dialog || folder.isEmpty())
        return false;
    // The folder must exist before the dialog is pointed at it, and the comparison of canonical
    // paths below would get an empty string for a missing one.
    QDir().mkpath(folder);
    QString chosen = fileName.isEmpty() ? QString() : folder + QLatin1Char('/') + fileName;
    try {
        if (!dialog->SelectImage(chosen, QString(), QString(), folder))
            return false;
    } catch (...) {
        return false;
    }
    const QFileInfo source(chosen);
    if (!source.isFile())
        return false;
    const QString name = source.fileName();
    // A file picked in the images folder itself is used in place; copying it would mean replacing
    // it with itself.
    if (source.canonicalPath() == QFileInfo(folder).canonicalFilePath()) {
        fileName = name;
        return true;
    }
    const QString target = folder + QLatin1Char('/') + name;
    // exists() follows links and is false for one whose target is gone, so isSymLink() is asked as
    // well and such a name also leads to the question.
    if (QFileInfo(target).exists() || QFileInfo(target).isSymLink()) {
        if (platform::askMessageBox(QStringLiteral(" Подтверждение"),
                                    QStringLiteral("Файл \"") + name +
                                        QStringLiteral("\" уже есть в папке рисунков проекта. Заменить его?"),
                                    platform::MessageIcon::Question, platform::MessageButtons::YesNo, parent,
                                    platform::MessageAnswer::No) != platform::MessageAnswer::Yes)
            return false;
    }
    if (!platform::replaceFileWithCopy(QFile::encodeName(source.absoluteFilePath()).toStdString(),
                                       QFile::encodeName(target).toStdString())) {
        platform::showMessageBox(QStringLiteral(" Ошибка !"),
                                 QStringLiteral("Не удалось скопировать файл ") + source.absoluteFilePath() +
                                     QStringLiteral(" в папку ") + folder,
                                 platform::MessageIcon::Error, platform::MessageButtons::Ok, parent);
        return false;
    }
    // Gives the copy the rights 0644, so that other users of the project can read the picture.
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    fileName = name;
    return true;
}

} // namespace hx

namespace {

// The picture as drawn: with Transparent its alpha channel, or for a picture without one the
// colour of its bottom-left pixel, made see-through; otherwise opaque on white.
QImage withTransparency(const QImage &image, bool transparent) {
    if (image.isNull())
        return image;
    if (!transparent) {
        if (!image.hasAlphaChannel())
            return image;
        // Painting over a white RGB32 image blends half-transparent pixels with white and leaves a
        // result without alpha.
        QImage flat(image.size(), QImage::Format_RGB32);
        flat.fill(Qt::white);
        QPainter p(&flat);
        p.drawImage(0, 0, image);
        return flat;
    }
    if (image.hasAlphaChannel())
        return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // ARGB32 gives direct access to 32-bit pixels that are not premultiplied, so colours can be
    // compared exactly. With a white bottom-left pixel the key is 0xFFFFFFFF, and each white pixel
    // becomes 0, also inside the picture and not just around its edge. Shades that differ slightly
    // from the key stay opaque.
    QImage out = image.convertToFormat(QImage::Format_ARGB32);
    const QRgb key = out.pixel(0, out.height() - 1) | 0xFF000000u;
    for (int y = 0; y < out.height(); ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            if ((line[x] | 0xFF000000u) == key)
                line[x] = 0;
    }
    // Premultiplied ARGB is the form QPainter blends fastest.
    return out.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// Where a picture of that size goes in the area.
QRectF placeImage(const QSize &image, const QRect &area, bool stretch, bool proportional, bool center) {
    // Stretch alone fills the area and may distort; with Proportional it scales up or down to fit.
    // Proportional alone only shrinks: 200x100 in a 64x64 area becomes 64x32, and centring puts it
    // at y = (64 - 32) / 2 = 16. With neither the size stays, so centring a 200 pixel wide picture
    // there starts at x = -68 and both sides are cut off.
    QSizeF size = image;
    if (stretch && !proportional) {
        size = area.size();
    } else if (proportional && (stretch || image.width() > area.width() || image.height() > area.height())) {
        size = QSizeF(image).scaled(area.size(), Qt::KeepAspectRatio);
    }
    QPointF at = area.topLeft();
    if (center)
        at += QPointF((area.width() - size.width()) / 2, (area.height() - size.height()) / 2);
    return QRectF(at, size);
}

void drawMissing(QPainter &p, const QRect &r, const QString &fileName) {
    if (fileName.isEmpty())
        return;
    p.setPen(Qt::darkGray);
    p.drawText(r.adjusted(2, 2, -2, -2), Qt::AlignCenter | Qt::TextWrapAnywhere, fileName);
}

} // namespace

bool THxImageFile::Refresh(const QString &fileName) {
    const QString p = hx::ImagePath(fileName);
    const QFileInfo fi(p);
    const QDateTime m = p.isEmpty() ? QDateTime() : fi.lastModified();
    const qint64 s = p.isEmpty() ? -1 : fi.size();
    // The same path, time and size mean the same file. A read that left an error text counts as
    // done too, so a broken picture is not decoded again on each call. An unresolved name is
    // compared as an empty path, a null time and size -1.
    if (p == path && m == modified && s == size && (!image.isNull() || !error.isEmpty() || p.isEmpty()))
        return false;
    path = p;
    modified = m;
    size = s;
    image = QImage();
    error.clear();
    if (path.isEmpty()) {
        error = QStringLiteral("Файл не найден в папке рисунков проекта");
        return true;
    }
    image = platform::picture::readPicture(path, &error);
    return true;
}

// ---------------------------------------------------------------------------------------------

THxPicture::THxPicture(QWidget *owner) : THxControl(owner) {
    resize(64, 64);
    connect(this, &THxPicture::PropertyChanged, this, &THxPicture::PropertiesChanged);
}

std::vector<std::pair<const char *, QString>> THxPicture::PropertyTable() const {
    return {{"FileName", QStringLiteral("Файл рисунка")},
            {"Stretch", QStringLiteral("Растянуть")},
            {"Proportional", QStringLiteral("Сохранять пропорции")},
            {"Center", QStringLiteral("По центру")},
            {"Transparent", QStringLiteral("Прозрачный")},
            {"FrameVisible", QStringLiteral("Рамка")}};
}

void THxPicture::PropertiesChanged() {
    Reload();
    update();
}

// The transparency pass touches every pixel, so shown_ is rebuilt only after a new read or a
// switch of Transparent, not at each paint.
void THxPicture::Reload() {
    const bool changed = file_.Refresh(FileName);
    if (changed || shownTransparent_ != Transparent) {
        shown_ = withTransparency(file_.image, Transparent);
        shownTransparent_ = Transparent;
    }
    setToolTip(hx::AdjustMode() && file_.image.isNull() ? file_.error : QString());
}

void THxPicture::paintEvent(QPaintEvent *) {
    QPainter p(this);
    // The frame takes one pixel on each side, and the picture is placed inside it.
    const QRect area = FrameVisible ? rect().adjusted(1, 1, -1, -1) : rect();
    if (!shown_.isNull()) {
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(placeImage(shown_.size(), area, Stretch, Proportional, Center), shown_);
    } else if (hx::AdjustMode()) {
        drawMissing(p, area, FileName);
    }
    if (FrameVisible) {
        p.setPen(Qt::black);
        // A one pixel pen draws the right and bottom edges at x + width and y + height, so the
        // rectangle is made one smaller to keep them inside the widget.
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
    DrawSetUpFrame(p);
}

// Both mode switches check the file again. Nothing here watches the folder, so this is also a
// moment when a picture changed on disk is noticed.
void THxPicture::SetAdjustMode() {
    PropertiesChanged();
}
void THxPicture::SetWorkMode() {
    PropertiesChanged();
}

bool THxPicture::ShowEditWindow(bool, int32_t, int32_t) {
    QString name = FileName;
    if (!hx::ChooseImage(this, name))
        return false;
    // Assigning the member directly emits no PropertyChanged, hence the explicit call below.
    FileName = name;
    file_ = THxImageFile{}; // the file may have been replaced under the same name
    PropertiesChanged();
    return true;
}

// ---------------------------------------------------------------------------------------------

THxAnimation::THxAnimation(QWidget *owner) : THxPasspControl(owner) {
    resize(64, 64);
    connect(this, &THxAnimation::PropertyChanged, this, &THxAnimation::PropertiesChanged);
}

THxAnimation::~THxAnimation() = default;

std::vector<std::pair<const char *, QString>> THxAnimation::PropertyTable() const {
    return {{"Passp", QStringLiteral("Паспорт")},           {"FileName", QStringLiteral("Файл анимации")},
            {"PlayWhen", QStringLiteral("Воспроизводить")}, {"StopFrame", QStringLiteral("Кадр остановки")},
            {"Stretch", QStringLiteral("Растянуть")},       {"Transparent", QStringLiteral("Прозрачный")}};
}

// Reload may delete or create the movie, so UpdatePlaying has to come after it.
void THxAnimation::PropertiesChanged() {
    THxPasspControl::PropertiesChanged();
    Reload();
    UpdatePlaying();
}

// The repaint is needed even if playback stays as it is, since the opacity of the picture depends
// on the state.
void THxAnimation::StateChanged() {
    UpdatePlaying();
    JVMOI::UpdateLater(this);
}

void THxAnimation::Reload() {
    const QString path = hx::ImagePath(FileName);
    const bool gif = !path.isEmpty() && QImageReader::imageFormat(path) == "gif";
    // An unchanged path keeps the existing movie, so editing some other property does not start
    // the animation from the beginning.
    if (!gif || path != moviePath_) {
        delete movie_;
        movie_ = nullptr;
        moviePath_.clear();
    }
    if (gif && !movie_) {
        movie_ = new QMovie(path, "gif", this);
        // Decoded frames are kept, which costs memory but spares decoding them again for each loop
        // and for jumps to the stop frame.
        movie_->setCacheMode(QMovie::CacheAll);
        if (!movie_->isValid()) {
            delete movie_;
            movie_ = nullptr;
        } else {
            moviePath_ = path;
            connect(movie_, &QMovie::frameChanged, this, qOverload<>(&QWidget::update));
        }
    }
    // Other formats, and a GIF that QMovie finds invalid, are shown as a still picture.
    if (!movie_)
        still_.Refresh(FileName);
    setToolTip(hx::AdjustMode() && !movie_ && still_.image.isNull() ? still_.error : QString());
}

bool THxAnimation::ShouldPlay() const {
    if (hx::AdjustMode() || !mnemoShown_)
        return false;
    // pwAlways is decided before the state is looked at, so such an animation plays without a good
    // passport.
    if (PlayWhen == pwAlways)
        return true;
    if (!GoodState())
        return false;
    // Any non-zero value counts as one: a value of 3 plays with pwOne and stands still with
    // pwZero.
    return (state_.Value.AsByte != 0) == (PlayWhen == pwOne);
}

void THxAnimation::UpdatePlaying() {
    if (!movie_)
        return;
    if (ShouldPlay()) {
        // A paused movie goes on from its current frame. One that is not running, because it is
        // new or its loops have ended, is started.
        if (movie_->state() == QMovie::Paused)
            movie_->setPaused(false);
        else if (movie_->state() == QMovie::NotRunning)
            movie_->start();
        return;
    }
    // Paused before the jump, otherwise the movie would run on from the stop frame.
    if (movie_->state() == QMovie::Running)
        movie_->setPaused(true);
    // Keeps StopFrame within the movie: with 12 frames, 20 becomes 11 and -1 becomes 0. QMovie
    // reports a count of 0 when it cannot tell, which gives frame 0.
    const int last = std::max(0, movie_->frameCount() - 1);
    if (!movie_->jumpToFrame(std::clamp(StopFrame, 0, last)))
        movie_->jumpToFrame(0);
    // A jump to the frame already current need not emit frameChanged, so the repaint is requested
    // here.
    update();
}

void THxAnimation::paintEvent(QPaintEvent *) {
    QPainter p(this);
    const QImage frame = withTransparency(movie_ ? movie_->currentImage() : still_.image, Transparent);
    if (!frame.isNull()) {
        // A faded picture tells the operator that it stands still for want of a good state, not
        // because of the value.
        if (!hx::AdjustMode() && !ShouldPlay() && !GoodState() && PlayWhen != pwAlways)
            p.setOpacity(0.5);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(placeImage(frame.size(), rect(), Stretch, false, true), frame);
        p.setOpacity(1);
    } else if (hx::AdjustMode()) {
        drawMissing(p, rect(), FileName);
    }
    DrawSetUpFrame(p);
}

void THxAnimation::SetAdjustMode() {
    Reload();
    UpdatePlaying();
}

void THxAnimation::SetWorkMode() {
    Reload();
    UpdatePlaying();
}

// An animation on a hidden mimic is paused, so it costs no decoding or repaints; showing the mimic
// resumes it if the state still asks for that.
void THxAnimation::MnemoShow(bool shown) {
    mnemoShown_ = shown;
    UpdatePlaying();
}

bool THxAnimation::ShowEditWindow(bool, int32_t, int32_t) {
    QString name = FileName;
    if (!hx::ChooseImage(this, name))
        return false;
    FileName = name;
    // Reload keeps a movie whose path is unchanged, so the old one is dropped here in case the
    // file was replaced under the same name.
    delete movie_;
    movie_ = nullptr;
    moviePath_.clear();
    still_ = THxImageFile{};
    PropertiesChanged();
    return true;
}
