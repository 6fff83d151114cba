#pragma once
// The alarm extension and object package alp: the host services it shares, taken by whichever
// entry point first receives the host, and the sound player its objects use.
#include "JVMOI.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>

struct TAlpHost {
    IJVProjectInfo *ProjectInfo = nullptr;
    IJVParamPicker5 *ParamPicker = nullptr;
    IJVColorDialog *ColorDialog = nullptr;
    IJVFontDialog *FontDialog = nullptr;
    IJVOpenDialog *OpenDialog = nullptr;
    IJVZuzudaz *Zuzudaz = nullptr;
    IJVMnemoDialog2 *MnemoDialog = nullptr;
    IJVAlarmClient *AlarmClient = nullptr;
    IJVExtensionsSettings *ExtensionsSettings = nullptr;
    IJVDockSites *DockSites = nullptr;
    IJVTransparency *Transparency = nullptr;
};

TAlpHost &AlpHost();

namespace alp {

// The project folder with its trailing separator ("" without a host).
QString ProjectFolder();
// A file of JVision/Images or JVision/Sounds of the project: the plain name only, the canonical
// path inside its folder, at most 16 MiB; "" when refused.
QString ProjectFile(const QString &subFolder, const QString &name);
constexpr qint64 kMaxProjectFile = 16 * 1024 * 1024;
// The whole file (empty when refused or unreadable).
QByteArray ReadProjectFile(const QString &subFolder, const QString &name);
QString UserName();

// Plays wave data: once without interrupting a sound that plays, looped, or stopped. Silent
// without an audio device. Tests put a recording player in place.
class SoundPlayer {
  public:
    virtual ~SoundPlayer() = default;
    virtual void PlayOnce(const QByteArray &wave) = 0;
    virtual void PlayLooped(const QByteArray &wave) = 0;
    virtual void Stop() = 0;
    virtual bool Playing() const = 0;
};
SoundPlayer &Player();
void SetPlayer(std::unique_ptr<SoundPlayer> player); // nullptr: the real one

// Booleans of the settings elements: written "True"/"False"; read as the XML navigator reads
// them ("False" and "0" in any case are false, an empty text keeps the default).
bool TextToBool(const QString &text, bool def);
inline QString BoolToText(bool v) { return v ? QStringLiteral("True") : QStringLiteral("False"); }

} // namespace alp
