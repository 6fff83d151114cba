#pragma once
// The page "Архивные копии": the periodic archive-copy settings of a database.
#include "CommonUnits/JLgCfgTypes.h"

#include <QWidget>
#include <functional>
#include <string>
#include <utility>
#include <vector>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QToolButton;

namespace jlgcfg {

class TArchivePage : public QWidget {
    Q_OBJECT
  public:
    explicit TArchivePage(QWidget *parent = nullptr);

    // Stations of the project: name, id and dotted address.
    struct Station {
        std::string Name;
        int32_t ID;
        std::string Address;
    };
    void FillStations(std::vector<Station> stations);
    void Load(const TJDB &db);
    void Store(TJDB &db) const;
    // The connection test of the archive server: the text shown and whether it succeeded.
    bool TestConnection(std::string &text) const;
    // The server the test and the copies use: the station's address, the edit, or "LocalHost".
    std::string ServerName() const;

    std::function<void()> OnChange;
    std::function<void(const std::string &, const std::string &, int)> Report;

    QCheckBox *ChBoxCreateArchives, *ChBoxSrvDBArchIsStation, *ChBoxReadOnlyDBArch, *ChBoxLimitStorageDBArch;
    QComboBox *CmbBoxServerDBArch, *CmbBoxCyclicityDBArch;
    QLineEdit *EdServerDBArch, *EdFolderDBArch, *EdUserDBArch, *EdPasswDBArch;
    QToolButton *BtnLoadFolderDBArch;
    QPushButton *BitBtnTestDBArchConnect, *BitBtnMakeArchCopy;
    QSpinBox *RxSpEdDelayDBArch, *RxSpEdStorageMonthDBArch;
    QDateEdit *DPickNextStartDateDBArch;

  private:
    void updateEnabling();
    void snapDate();
    void changed();
    std::vector<Station> Stations_;
    bool Loading_ = false;
    double Stored_ = 0;
};

} // namespace jlgcfg
