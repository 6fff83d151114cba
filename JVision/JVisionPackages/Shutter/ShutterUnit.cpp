/*
 * Draws the gate valve and decides which picture it shows. The host's three services are published
 * here as globals, and the project service leads to the image folder from which setPictureName
 * fills the shared cache. Every valve holds a share of that cache from constructor to destructor,
 * so the built-in pictures exist as long as one valve does. In work mode PasspsChanged turns two
 * values into a position, ShowPicture copies that position's cached picture into the object, and
 * paintEvent draws the copy. The user's settings (transp_, autoSiz_) are kept apart from the flags
 * in force (pictureTransparent_, autoSize_), because the error picture switches the latter off and
 * the next good state restores them.
 */
#include "ShutterUnit.h"

#include "FormShutterCfg.h"

#include "Platform/Format/Format.h"
#include "Platform/Gdi/Gdi.h"
#include "Platform/MessageBox.h"
#include "Platform/Picture/Picture.h"

#include <QFileInfo>
#include <QIcon>
#include <QPainter>

namespace shutter {

IJVProjectInfo *ProjectInfo = nullptr;
IJVParamPicker *ParamPicker = nullptr;
IJVTransparency *Transparency = nullptr;

void ReleaseHost() {
    ProjectInfo = nullptr;
    ParamPicker = nullptr;
    Transparency = nullptr;
}

// Registers the class first and then collects the services, so the class is announced even when
// the result is false. A null host is not a failure: the result is true and services taken earlier
// stay as they are.
bool RegisterAllClasses(TRegisterMOClassProc registerProc, TJVControl *host) {
    if (registerProc) {
        QIcon icon(QStringLiteral(":/Shutter/icons/SHUTTER.png"));
        // A class the host refused still leaves the package usable.
        registerProc(TGUID::parse("{1AFD5261-F467-4E1F-A886-D0CC0A7F0566}"), &TClassShutter::staticMetaObject,
                     QStringLiteral("Задвижка"), QStringLiteral("Ввод параметров задвижки"), &icon,
                     QStringLiteral("Дополнительные"));
    }
    if (!host)
        return true;
    // The old pointers go first and the new ones are stored only once all three are found. A false
    // result therefore leaves all three null, not a mix of old and new.
    ReleaseHost();
    auto *info = host->GetInterface<IJVProjectInfo>();
    if (!info)
        return false;
    auto *picker = host->GetInterface<IJVParamPicker>();
    if (!picker)
        return false;
    auto *transparency = host->GetInterface<IJVTransparency>();
    if (!transparency)
        return false;
    ProjectInfo = info;
    ParamPicker = picker;
    Transparency = transparency;
    return true;
}

QString BuiltInName(int index) {
    static const char *const names[kBuiltIn] = {"среднее положение", "полностью закрыт", "полностью открыт",
                                                "аварийное состояние", "ошибка"};
    return index >= 0 && index < kBuiltIn ? QString::fromUtf8(names[index]) : QString();
}

// A null service, an exception from the host and an empty project folder all give an empty string,
// which AddFile takes as "do not read a file".
QString ImageFolder() {
    if (!ProjectInfo)
        return {};
    QString folder;
    try {
        ProjectInfo->GetProjectFolder(folder);
    } catch (...) {
        return {};
    }
    if (folder.isEmpty())
        return {};
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder + QStringLiteral("JVision/Images/");
}

// Both separators count on every platform, so a path saved with backslashes is cut as well: in
// "C:\pics\open.gif" the last backslash is at index 7 and the result is "open.gif". Without a
// separator the name comes back unchanged.
QString BareName(const QString &name) {
    const qsizetype cut = std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    return cut < 0 ? name : name.mid(cut + 1);
}

bool UsableName(const QString &bare) {
    return !bare.isEmpty() && bare != QLatin1String(".") && bare != QLatin1String("..");
}

QImage TPicture::Transparent() const {
    if (!Bitmap || Image.isNull())
        return Image;
    // This may still share its pixels with the cached image; the non-const scanLine below detaches
    // it, so the cached picture keeps its colours.
    QImage out = Image.convertToFormat(QImage::Format_ARGB32);
    // The key is read before the loop clears anything. Both sides of the comparison get full
    // alpha, so the match depends on red, green and blue alone.
    const QRgb key = out.pixel(0, out.height() - 1);
    for (int y = 0; y < out.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            if ((line[x] | 0xFF000000u) == (key | 0xFF000000u))
                line[x] = 0;
    }
    return out;
}

TPicture ReadPicture(const QString &path, QString *error) {
    TPicture p;
    p.Image = platform::picture::readPicture(path, error);
    const QString ext = QFileInfo(path).suffix().toLower();
    // The suffix decides, not the content, and letter case does not matter. The flag is set even
    // if reading failed; Transparent checks for a null image itself.
    p.Bitmap = ext == QLatin1String("bmp") || ext == QLatin1String("pcx");
    return p;
}

namespace {
// Shared by all valves without a lock. The count follows the living TClassShutter objects through
// Acquire and Release.
std::unique_ptr<PictureCache> cache;
int instances = 0;
} // namespace

PictureCache::PictureCache() {
    static const char *const resources[kBuiltIn] = {"SRED", "ZAKR", "OTKR", "AVAR", "ERR"};
    bool failed = false;
    // Names and pictures are appended in step, so an index is valid for both lists. A picture that
    // fails to load is still appended, as a null image, because the indexes 0 to 4 must keep
    // matching BuiltInName and kError.
    for (int i = 0; i < kBuiltIn; ++i) {
        TPicture p;
        p.Image = QImage(QStringLiteral(":/Shutter/pictures/%1.bmp").arg(QLatin1String(resources[i])));
        p.Bitmap = true;
        failed = failed || p.Image.isNull();
        names_ << BuiltInName(i);
        pictures_.push_back(std::move(p));
    }
    if (failed)
        platform::showMessageBox(QStringLiteral("Ошибка!"), QStringLiteral("Не удалось загрузить рисунки из ресурса"),
                                 platform::MessageIcon::Error);
}

int PictureCache::IndexOf(const QString &name) const {
    for (int i = 0; i < names_.size(); ++i)
        if (names_[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

const TPicture *PictureCache::At(int index) const {
    return index >= 0 && index < int(pictures_.size()) ? &pictures_[index] : nullptr;
}

// The name is entered whatever happens, so a missing file is looked for once and then keeps its
// fallback until the cache is freed. Appending can move the stored pictures, which makes pointers
// obtained earlier from At or Find invalid.
int PictureCache::AddFile(const QString &bare, int fallback) {
    const int known = IndexOf(bare);
    if (known >= 0)
        return known;
    TPicture p;
    const QString folder = ImageFolder();
    if (!folder.isEmpty()) {
        p = ReadPicture(folder + bare);
        // Counts attempts, including failed ones. Without an image folder nothing is counted, yet
        // the name still gets its fallback.
        ++fileLoads_;
    }
    if (p.Empty() && At(fallback))
        p = *At(fallback);
    names_ << bare;
    pictures_.push_back(std::move(p));
    return int(names_.size()) - 1;
}

void PictureCache::Acquire() {
    if (instances++ == 0 || !cache)
        cache.reset(new PictureCache);
}

void PictureCache::Release() {
    if (--instances < 1) {
        instances = 0;
        cache.reset();
    }
}

PictureCache *PictureCache::Instance() {
    return cache.get();
}

int PictureCache::InstanceCount() {
    return instances;
}

} // namespace shutter

using shutter::PictureCache;

TClassShutter::TClassShutter(QWidget *owner) : TControl(owner) {
    // Comes before any property can be set, since setPictureName and ShowPicture take their
    // pictures from the cache. The names below are written directly because the built-in entries
    // are already there.
    PictureCache::Acquire();
    for (int i = 0; i < 4; ++i)
        fn_[i] = shutter::BuiltInName(i);
    resize(28, 28);
}

TClassShutter::~TClassShutter() {
    PictureCache::Release();
}

void TClassShutter::applyAutoSize() {
    if (autoSize_ && !shown_.Empty())
        resize(shown_.Image.size());
}

void TClassShutter::SetTransp(bool v) {
    if (v == transp_)
        return;
    transp_ = v;
    pictureTransparent_ = v;
    update();
}

// Changes the setting and the flag in force together, so the control takes the size of the shown
// picture at once. Switching it off leaves the current size.
void TClassShutter::SetAutoSiz(bool v) {
    if (v == autoSiz_)
        return;
    autoSiz_ = v;
    autoSize_ = v;
    applyAutoSize();
}

void TClassShutter::SetInver(bool v) {
    inver_ = v;
}

void TClassShutter::SetShDefault(bool v) {
    shDefault_ = v;
}

// Stores a name and makes sure the cache knows it, but does not redraw; the picture appears with
// the next ShowPicture for that position. For position 2, "sub/." is cut to ".", which is not
// usable, so "полностью открыт" is stored.
void TClassShutter::setPictureName(int position, const QString &value) {
    QString bare = shutter::BareName(value);
    // Only a file of the image folder: anything else names the built-in picture of the position.
    if (!shutter::UsableName(bare))
        bare = shutter::BuiltInName(position);
    if (bare == shutter::BareName(fn_[position]))
        return;
    if (PictureCache *c = PictureCache::Instance(); c && c->IndexOf(bare) < 0)
        c->AddFile(bare, position);
    fn_[position] = bare;
}

void TClassShutter::ShowPicture(const QString &name, int builtIn) {
    PictureCache *c = PictureCache::Instance();
    const shutter::TPicture *p = c ? c->Find(name) : nullptr;
    QString shownName = name;
    if (!p || p->Empty()) {
        p = c ? c->At(builtIn) : nullptr;
        shownName = shutter::BuiltInName(builtIn);
    }
    // A copy, so later additions to the cache cannot affect what paintEvent draws. The name is
    // kept beside it because PasspsChanged uses it to see whether the error picture is already up.
    shown_ = p ? *p : shutter::TPicture{};
    shownName_ = shownName;
    ++assignments_;
    applyAutoSize();
    update();
}

void TClassShutter::setHint(const QString &text, bool show) {
    hint_ = text;
    showHint_ = show;
    setToolTip(show ? text : QString());
}

void TClassShutter::SetAdjustMode() {
    pictureTransparent_ = transp_;
    autoSize_ = autoSiz_;
    ShowPicture(fn_[0], 0);
}

void TClassShutter::SetWorkMode() {
    // Both flags must be cleared before ShowPicture, which resizes the control according to
    // autoSize_.
    pictureTransparent_ = false;
    autoSize_ = false;
    ShowPicture(shutter::BuiltInName(shutter::kError), shutter::kError);
    // A pair that 0/1 values cannot equal, so the first good state counts as a change and replaces
    // the error picture, even if it is 0 and 0.
    lastState0_.Value.Bytes[0] = 255;
    lastState1_.Value.Bytes[0] = 127;
    setHint(QStringLiteral("Значение еще не было получено"), true);
}

bool TClassShutter::ShowEditWindow(bool adding, int32_t x, int32_t y) {
    return shutter::ShowSettings(this, adding, x, y);
}

void TClassShutter::GetPublishedMOPropList(TMOPropList &list) {
    list.AddProp(QStringLiteral("Transp"), QStringLiteral("Прозрачность"));
    list.AddProp(QStringLiteral("AutoSiz"), QStringLiteral("Автовыбор размера"));
    list.AddProp(QStringLiteral("Inver"), QStringLiteral("Инверсия"));
}

void TClassShutter::GetStoredMOPropList(TMOPropList &list) {
    static const char *const rows[][2] = {
        {"StationID0", "Идентификатор станции первого параметра"},
        {"PasspType0", "Тип паспорта первого параметра"},
        {"GroupID0", "Идентификатор группы первого параметра"},
        {"PasspID0", "Идентификатор паспорта первого параметра"},
        {"StationID1", "Идентификатор станции второго параметра"},
        {"PasspType1", "Тип паспорта второго параметра"},
        {"GroupID1", "Идентификатор группы второго параметра"},
        {"PasspID1", "Идентификатор паспорта второго параметра"},
        {"Transp", "Прозрачность"},
        {"AutoSiz", "Автовыбор размера"},
        {"Inver", "Инверсия"},
        {"ShDefault", "Изображения задвижек по умолчанию"},
        {"FN_SRED", "Задвижка в среднем положении"},
        {"FN_ZAKR", "Задвижка закрыта"},
        {"FN_OTKR", "Задвижка открыта"},
        {"FN_AVAR", "Задвижка в аварийном положении"},
    };
    for (const auto &r : rows)
        list.AddProp(QString::fromLatin1(r[0]), QString::fromUtf8(r[1]));
}

void TClassShutter::AddAllPasspsToGroups(const TCBAddPasspToGroup &addProc) {
    if (!addProc)
        return;
    // The handles are kept because PasspsChanged uses them to ask for the states and error texts.
    pasID0_ = addProc(Head0, pgNormal);
    pasID1_ = addProc(Head1, pgNormal);
}

void TClassShutter::PasspsChanged(TPasGroup group, const TCBGetPasspState &getState,
                                  const TCBGetPasspErrorString &getErrorText) {
    if (group != pgNormal || !getState)
        return;
    TPassp s0{}, s1{};
    // Both states must be readable before anything changes; if either is not, the picture, hint
    // and last values stay.
    if (!getState(pasID0_, s0) || !getState(pasID1_, s1))
        return;
    try {
        // One bad state is enough for the error picture, whatever the other value is.
        if (s0.State != 0 || s1.State != 0) {
            const QString e0 = getErrorText ? getErrorText(pasID0_) : QString();
            const QString e1 = getErrorText ? getErrorText(pasID1_) : QString();
            setHint(QStringLiteral("Параметр 1: ") + e0 + QStringLiteral("\nПараметр 2: ") + e1, true);
            // The error picture until the next good state, which always redraws.
            pictureTransparent_ = false;
            autoSize_ = false;
            if (shownName_ != shutter::BuiltInName(shutter::kError))
                ShowPicture(shutter::BuiltInName(shutter::kError), shutter::kError);
            lastState0_.Value.Bytes[0] = 255;
            lastState1_.Value.Bytes[0] = 127;
            return;
        }
        auto part = [](const TPassp &s) {
            const TDateTime t = JVMOI::FileTimeToDateTime(platform::toFileTime(s.Time));
            return QString::fromStdString(platform::format::formatDateTime("dd.mm.yyyy hh:nn:ss", t)) +
                   QStringLiteral(" (") + (s.Value.Bytes[0] != 0 ? QStringLiteral("1") : QStringLiteral("0")) +
                   QStringLiteral(")");
        };
        // Set before the comparison below, so the time in the hint text moves on even when the
        // picture stays. The text is stored, but the tooltip is left empty.
        setHint(QStringLiteral("Параметр 1: ") + part(s0) + QStringLiteral("  Параметр 2: ") + part(s1), false);
        // The raw bytes are compared, before inversion. A change from 1 to 7 therefore assigns the
        // same picture again.
        if (s0.Value.Bytes[0] == lastState0_.Value.Bytes[0] && s1.Value.Bytes[0] == lastState1_.Value.Bytes[0])
            return;
        bool p1 = s0.Value.Bytes[0] != 0, p2 = s1.Value.Bytes[0] != 0;
        if (inver_) {
            p1 = !p1;
            p2 = !p2;
        }
        lastState0_ = s0;
        lastState1_ = s1;
        // An error or SetWorkMode has cleared these flags, so they are restored before ShowPicture
        // applies the size.
        pictureTransparent_ = transp_;
        autoSize_ = autoSiz_;
        // For values 1 and 0 this gives 2 (open); with inversion they become 0 and 1, which gives
        // 1 (closed).
        const int position = !p1 && !p2 ? 0 : !p1 && p2 ? 1 : p1 && !p2 ? 2 : 3;
        ShowPicture(fn_[position], position);
    } catch (...) {
        // The exception ends here instead of passing into the host's call; the user sees it as a
        // tooltip.
        setHint(QStringLiteral("Возникло исключение при запросе параметра !"), true);
    }
}

void TClassShutter::paintEvent(QPaintEvent *) {
    if (shown_.Empty())
        return;
    QPainter painter(this);
    platform::gdi::PainterCanvas canvas(painter);
    const QImage image = pictureTransparent_ ? shown_.Transparent() : shown_.Image;
    // Stretched to the control.
    canvas.Draw(0, 0, image.size() == size() ? image : image.scaled(size(), Qt::IgnoreAspectRatio, Qt::FastTransformation));
}
