#pragma once
// The metering settings of the journals program: ASCUE.ini and the poll module's entry in the
// acquisition server's module list (MODS.ini of station 0).
#include "SettingsFiles.h"

#include <QDialog>

#include <cstdint>

#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QSpinBox;
class QTabWidget;

namespace ascuecfg {

// The value kinds of the signal mask (MaskTypSignal): the readings and the half-hours, each with
// its check box's name, bit and caption.
struct MaskBit {
    const char *name;
    uint32_t bit;
    const char *caption;
};
extern const MaskBit kReadings[15];
extern const MaskBit kHalfHours[4];
// Always requested: checked and disabled.
inline constexpr uint32_t kFixedBits = 0x800 | 0x80000 | 0x200000;

// Poll modes: 0 automatic, 1 on request, 2 off.
enum PollMode { PollAuto = 0, PollOnRequest = 1, PollOff = 2 };

// Writes the settings into ASCUE.ini in the file's key order (other lines kept). False with the
// reason when the file could not be written.
bool writeAscueIni(const std::string &path, const journaldb::AscueSettings &s, std::string *error);
// The poll mode as registered: off unless a section of MODS.ini names "DutyAscue.dll", then
// [MOD] Mode of ASCUE.ini (default 0).
int readPollMode(const std::string &modsPath, const std::string &ascueIniPath);
// Registers the poll module for modes 0 and 1 (the first section naming "DutyAscue.dll" updated,
// any further ones removed, [DutyAscue] written only when none exists) or removes every section
// naming it for mode 2; other sections stay as they are.
bool writeModsIni(const std::string &modsPath, int mode, std::string *error);

// Paths of the current project.
std::string ascueIniPath();
std::string modsIniPath();

} // namespace ascuecfg

// The settings dialog.
class TFormConfigASCUE : public QDialog {
    Q_OBJECT
  public:
    // setupMode: the journals program's setup mode; otherwise the dialog is read-only.
    explicit TFormConfigASCUE(bool setupMode, QWidget *parent = nullptr);

    // Fills the controls from the program's metering settings and the two files.
    void FormShow();
    // Fills the combo with the journal's fields (no selection).
    void SetFieldList(int32_t journalId, QComboBox *combo);
    // Stores the settings and writes the files; false (dialog stays open) when a file failed.
    bool ButtonOkClick();

    QTabWidget *PageControl1;
    QComboBox *cbJrnlUSPD, *cbFieldUSPD, *cbJrnlTU, *cbFieldTU, *cbFieldRefUSPD, *cbbFieldRefPotreb, *cbFieldKTT,
        *cbFieldKTN, *cbbFieldWNumber, *cbbJrnlPotr, *cbbFieldPotrName, *cbbFieldPotrDogovor, *cbbFieldPotrINN;
    QComboBox *ComboBoxTarif;
    QSpinBox *DepthRxSpinEdit;
    QLabel *DepthLabel;
    QListWidget *ScheduleCheckListBox;
    QLabel *ScheduleLabel;
    QSpinBox *ComPortRxSpinEdit;
    QCheckBox *CheckBoxEMULATE;
    QComboBox *DutyAscueComboBox;
    QPushButton *ButtonOk, *ButtonCancel, *ButtonBuildASCUE;
    // The signal-mask check boxes with their bits.
    std::vector<std::pair<QCheckBox *, uint32_t>> MaskBoxes;

  private:
    void journalChanged(QComboBox *journal);
    void halfHourClicked();
    // The stored id of each combo (kept on "ОК" where a list could not be loaded).
    struct Choice {
        QComboBox *combo;
        int32_t journaldb::AscueSettings::*member;
        bool loaded = false;
    };
    std::vector<Choice> choices_;
    bool setupMode_;
    bool journalsLoaded_ = false;
};
