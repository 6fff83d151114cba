// The exports of alp.so: registration of the two object classes, the extension's start and stop,
// and the five alarm entry points the HMI asks about the alarm state of passports.
#include "Alp_main.h"

#include "Alp_autoload.h"
#include "Alp_txt.h"
#include "Alp_view.h"

#include "Platform/Log.h"

#include <QAudioDevice>
#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QMediaDevices>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QSoundEffect>
#include <QTemporaryFile>
#include <cstddef>
#include <cstring>

// The one set of host interface pointers for the whole library, created on the first call.
// REGISTERALLMNEMOCLASSES fills it slot by slot and INITAUTOLOADEDBPL replaces it as a whole, so
// before either has run the helpers below must expect null pointers in it.
TAlpHost &AlpHost() {
    static TAlpHost host;
    return host;
}

namespace alp {

// Gives the folder with forward slashes and a closing slash, so callers append names directly:
// C:\Work\P becomes C:/Work/P/. The result is empty when there is no project interface or no
// folder.
QString ProjectFolder() {
    QString folder;
    if (IJVProjectInfo *p = AlpHost().ProjectInfo)
        p->GetProjectFolder(folder);
    folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // An empty folder must stay empty: with a slash added it would name the file system root and
    // pass the isEmpty check in ProjectFile.
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

// Answers the canonical path of an existing regular file inside subFolder, or an empty string on
// any refusal. The name is appended to subFolder as it is, so a non-empty subFolder has to end
// with a slash.
QString ProjectFile(const QString &subFolder, const QString &name) {
    // The name must be a single path component; "a.wav" passes, "sub/a.wav" and ".." do not.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") || name.contains(QLatin1Char('/')) ||
        name.contains(QLatin1Char('\\')) || name.contains(QChar(0)))
        return {};
    const QString project = ProjectFolder();
    if (project.isEmpty())
        return {};
    // Canonical paths have links resolved and are empty for something that does not exist, so a
    // link that leads out of the folder is caught by the prefix test below.
    const QString folder = QFileInfo(project + subFolder).canonicalFilePath();
    const QFileInfo file(project + subFolder + name);
    const QString canonical = file.canonicalFilePath();
    // The slash is part of the prefix because the canonical folder has none at its end: without
    // it, folder /p/Snd would also accept /p/Snd2/a.wav.
    if (folder.isEmpty() || canonical.isEmpty() || !canonical.startsWith(folder + QLatin1Char('/')) || !file.isFile() ||
        file.size() > kMaxProjectFile)
        return {};
    return canonical;
}

QByteArray ReadProjectFile(const QString &subFolder, const QString &name) {
    const QString path = ProjectFile(subFolder, name);
    if (path.isEmpty())
        return {};
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // The read is bounded as well, since the file can grow after its size was tested; the result
    // never exceeds kMaxProjectFile bytes.
    return f.read(kMaxProjectFile + 1).left(kMaxProjectFile);
}

QString UserName() {
    QString name;
    if (IJVZuzudaz *z = AlpHost().Zuzudaz)
        z->ZuzudazGetUserName(name);
    return name;
}

// Blank text gives def. Only "False" in any letter case and exactly "0" count as false, so "no" or
// "00" gives true.
bool TextToBool(const QString &text, bool def) {
    const QString t = text.trimmed();
    if (t.isEmpty())
        return def;
    return !(t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0 || t == QLatin1String("0"));
}

namespace {

// The real player: the wave data in a temporary file played by a sound effect; silent without an
// audio output.
class EffectPlayer : public SoundPlayer {
  public:
    void PlayOnce(const QByteArray &wave) override { play(wave, false); }
    void PlayLooped(const QByteArray &wave) override { play(wave, true); }
    void Stop() override {
        if (effect_)
            effect_->stop();
    }
    bool Playing() const override { return effect_ && effect_->isPlaying(); }

  private:
    // Both kinds of playback end here. A single sound gives way to whatever is playing, while a
    // looped one goes ahead regardless.
    void play(const QByteArray &wave, bool looped) {
        if (QMediaDevices::audioOutputs().isEmpty())
            return;
        if (!looped && Playing())
            return; // a sound that plays is not interrupted
        // The wave is compared by content, so repeating the same sound reuses the temporary file
        // and the loaded effect.
        if (wave != data_) {
            file_ = std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/alp-XXXXXX.wav"));
            if (!file_->open() || file_->write(wave) != wave.size())
                return;
            // The effect opens the file by its name, so bytes still in the write buffer would be
            // missing from what it reads.
            file_->flush();
            data_ = wave;
            effect_ = std::make_unique<QSoundEffect>();
            effect_->setSource(QUrl::fromLocalFile(file_->fileName()));
        }
        effect_->setLoopCount(looped ? QSoundEffect::Infinite : 1);
        effect_->play();
    }
    QByteArray data_;
    std::unique_ptr<QTemporaryFile> file_;
    // Declared after file_ and therefore destroyed before it, so the effect is gone by the time
    // the temporary file is removed.
    std::unique_ptr<QSoundEffect> effect_;
};

std::unique_ptr<SoundPlayer> &playerSlot() {
    static std::unique_ptr<SoundPlayer> p;
    return p;
}

} // namespace

// Builds the real player on first use unless SetPlayer has already put another one in the slot.
SoundPlayer &Player() {
    auto &p = playerSlot();
    if (!p)
        p = std::make_unique<EffectPlayer>();
    return *p;
}

// Destroys the previous player, so a reference obtained earlier from Player() is no longer valid.
// Passing null makes the next Player() call build the real one again.
void SetPlayer(std::unique_ptr<SoundPlayer> player) {
    playerSlot() = std::move(player);
}

} // namespace alp

namespace {

// The record GETALARMBYPASSPORT answers; the host reads bytes 161 (acknowledged) and 162 (active).
#pragma pack(push, 1)
struct TTovAlarm {
    // The offsets add up as 29 + 7 * 18 + 6 = 161 for Acknowledged; Active follows at 162, and 8
    // more bytes lead to Zero1 at 171.
    uint8_t Head[29];
    uint8_t Texts[7][18]; // seven empty text entries
    uint8_t Pad[6];
    uint8_t Acknowledged; // 161
    uint8_t Active;       // 162
    uint8_t Pad2[8];
    int32_t Zero1; // 171
    int32_t Zero2; // 175
};
#pragma pack(pop)
// These checks pin the layout the host reads by offset. Without the one-byte packing, for example,
// Zero1 would be aligned to 172.
static_assert(sizeof(TTovAlarm) == 179);
static_assert(offsetof(TTovAlarm, Texts) == 29);
static_assert(offsetof(TTovAlarm, Acknowledged) == 161);
static_assert(offsetof(TTovAlarm, Active) == 162);
static_assert(offsetof(TTovAlarm, Zero1) == 171);
static_assert(offsetof(TTovAlarm, Zero2) == 175);
static_assert(offsetof(TTovAlarm, Active) == kAlarmRecordPresent);
static_assert(offsetof(TTovAlarm, Acknowledged) == kAlarmRecordAcknowledged);

TTovAlarm &tovAlarm() {
    static TTovAlarm record{};
    return record;
}

// The slot is written only on success; a missing interface leaves its former pointer in place.
template <class I> bool take(TJVControl *host, I *&slot) {
    I *p = host->GetInterface<I>();
    if (!p)
        return false;
    slot = p;
    return true;
}

QIcon classIcon(bool message) {
    QPixmap pixmap(24, 24);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    if (message) {
        p.setPen(QPen(QColor(40, 40, 40), 2));
        p.drawRect(3, 6, 18, 12);
        p.drawLine(6, 10, 18, 10);
        p.drawLine(6, 14, 14, 14);
    } else {
        p.setBrush(QColor(220, 0, 0));
        p.setPen(QColor(40, 40, 40));
        p.drawEllipse(4, 4, 16, 16);
        p.fillRect(11, 7, 2, 7, Qt::white);
        p.fillRect(11, 16, 2, 2, Qt::white);
    }
    return QIcon(pixmap);
}

// A null e stands for an exception that is not derived from std::exception.
void logFailure(const char *where, const std::exception *e) {
    platform::log::error(std::string("alp ") + where + ": " + (e ? e->what() : "unknown exception"));
}

} // namespace

// Registers both classes first and only then collects interfaces, so a null host means
// registration alone and succeeds. Exceptions are logged and turned into false, so that none
// reaches the host.
JVISION_EXPORT bool REGISTERALLMNEMOCLASSES(TRegisterMOClassProc registerProc, TJVControl *host) {
    try {
        if (!registerProc)
            return false;
        const QString page = QStringLiteral("События и алармы");
        {
            const QIcon icon = classIcon(false);
            if (!registerProc(kAlpId, &TAlp::staticMetaObject, QStringLiteral("Список алармов"),
                              QStringLiteral("Список алармов"), &icon, page))
                return false;
        }
        {
            const QIcon icon = classIcon(true);
            if (!registerProc(kAlpTxtId, &TAlpTxt::staticMetaObject, QStringLiteral("Сообщение"),
                              QStringLiteral("Сообщение"), &icon, page))
                return false;
        }
        if (!host)
            return true;
        TAlpHost &h = AlpHost();
        if (!take(host, h.ProjectInfo))
            return false;
        QString folder;
        h.ProjectInfo->GetProjectFolder(folder);
        if (folder.isEmpty())
            return false;
        // Stops at the first missing interface; the pointers taken before it stay in AlpHost().
        return take(host, h.ParamPicker) && take(host, h.ColorDialog) && take(host, h.FontDialog) &&
               take(host, h.OpenDialog) && take(host, h.Zuzudaz) && take(host, h.MnemoDialog) &&
               take(host, h.AlarmClient);
    } catch (const std::exception &e) {
        logFailure("REGISTERALLMNEMOCLASSES", &e);
    } catch (...) {
        logFailure("REGISTERALLMNEMOCLASSES", nullptr);
    }
    return false;
}

JVISION_EXPORT bool INITAUTOLOADEDBPL(TJVControl *host, QMenu *plugInsMenu, QMenu *adjustMenu,
                                      unsigned char description[256]) {
    try {
        if (description)
            JVMOI::SetDescription(description, QStringLiteral("Алармы"));
        if (!host)
            return true;
        // Works on a copy, so a start that fails on an interface or on the settings node leaves
        // the shared pointers and an existing window untouched.
        TAlpHost h = AlpHost();
        if (!take(host, h.ExtensionsSettings) || !take(host, h.DockSites) || !take(host, h.Transparency) ||
            !take(host, h.ParamPicker) || !take(host, h.ColorDialog) || !take(host, h.FontDialog) ||
            !take(host, h.OpenDialog) || !take(host, h.Zuzudaz) || !take(host, h.ProjectInfo) ||
            !take(host, h.MnemoDialog) || !take(host, h.AlarmClient))
            return false;
        pugi::xml_node settings;
        h.ExtensionsSettings->GetSettingsXMLNodeIntf(QStringLiteral("AE"), settings);
        if (!settings)
            return false;
        // Published before the window is built, so code running in its constructor already sees
        // the new interfaces.
        AlpHost() = h;
        delete AlarmWindow();
        // Cleared before the new window is constructed: if the constructor throws, the other
        // exports find null and not a deleted window.
        AlarmWindow() = nullptr;
        auto *window = new TfrmAlrmAutoLoad(settings);
        AlarmWindow() = window;
        if (plugInsMenu)
            plugInsMenu->addAction(window->ViewItem);
        if (adjustMenu)
            adjustMenu->addAction(window->SetupItem);
        return true;
    } catch (const std::exception &e) {
        logFailure("INITAUTOLOADEDBPL", &e);
    } catch (...) {
        logFailure("INITAUTOLOADEDBPL", nullptr);
    }
    return false;
}

JVISION_EXPORT void DEINITAUTOLOADEDBPL() {
    try {
        // The slot is emptied before the delete, so exports called during destruction find no
        // window. A second stop deletes null, which does nothing.
        TfrmAlrmAutoLoad *w = std::exchange(AlarmWindow(), nullptr);
        delete w;
    } catch (const std::exception &e) {
        logFailure("DEINITAUTOLOADEDBPL", &e);
    } catch (...) {
        logFailure("DEINITAUTOLOADEDBPL", nullptr);
    }
}

// Does nothing without a window, and codes other than these three are ignored.
JVISION_EXPORT void NOTIFYAUTOLOADEDBPL(int32_t code) {
    try {
        TfrmAlrmAutoLoad *w = AlarmWindow();
        if (!w)
            return;
        if (code == nbWorkMode)
            w->SetMode(false);
        else if (code == nbAdjustMode)
            w->SetMode(true);
        else if (code == nbTransparencyChanged)
            w->ApplyTransparency();
    } catch (const std::exception &e) {
        logFailure("NOTIFYAUTOLOADEDBPL", &e);
    } catch (...) {
        logFailure("NOTIFYAUTOLOADEDBPL", nullptr);
    }
}

// The callback is stored in the window, so this answers false until INITAUTOLOADEDBPL has built
// one.
JVISION_EXPORT bool INITALARMCBPROC(TAlarmsChangedProc changed) {
    try {
        TfrmAlrmAutoLoad *w = AlarmWindow();
        if (!w)
            return false;
        w->AlarmsChangedProc = changed;
        return true;
    } catch (...) {
        return false;
    }
}

JVISION_EXPORT void GETALLALARMSINITIATION() {
    try {
        TfrmAlrmAutoLoad *w = AlarmWindow();
        if (w && w->AlarmsChangedProc)
            w->AlarmsChangedProc(0);
    } catch (...) {
    }
}

// Never returns null. The pointer leads to one static record that the next call overwrites, so the
// answer has to be read before asking about another passport.
JVISION_EXPORT const uint8_t *GETALARMBYPASSPORT(const TPasspHead *head) {
    TTovAlarm &r = tovAlarm();
    try {
        TfrmAlrmAutoLoad *w = AlarmWindow();
        // A missing window or a null head gives 0, the same answer as a passport without an alarm.
        r.Active = w && head && w->HasPasspAlarm(*head) ? 1 : 0;
        r.Acknowledged = 0;
    } catch (...) {
        r.Active = 0;
    }
    return reinterpret_cast<const uint8_t *>(&r);
}

// Passes on the result of AckPassport; a missing window, a null head, a false flag and an
// exception all give 0.
JVISION_EXPORT int32_t CHECKBACKPASSPORT(const TPasspHead *head, bool flag) {
    try {
        TfrmAlrmAutoLoad *w = AlarmWindow();
        if (!w || !flag || !head)
            return 0;
        return w->AckPassport(*head);
    } catch (...) {
        return 0;
    }
}

JVISION_EXPORT int32_t SWITCHCHECKBACKPASSPORT(const TPasspHead *head) {
    return CHECKBACKPASSPORT(head, true);
}
