#pragma once
// The archive settings of an events database entry (where archive databases go, how often a
// new one starts, the next start date, the storage limit), and the test of the archive server.
#include <QDate>
#include <QWidget>
#include <functional>
#include <string>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace evs {
struct TDBArchiveCfg;
class TListJStations;
} // namespace evs

namespace jev {

// The start of the archive period of the cyclicity that holds the date (0 day, 1 week from
// Monday, 2 month, 3 quarter, 4 half-year, 5 year).
QDate NormalizeArchiveStart(const QDate &date, int cyclicity);
// The date plus one period of the cyclicity (values outside 1..5: one day).
QDate AddArchivePeriod(const QDate &date, int cyclicity);
// A TDateTime day number and a date.
QDate DateOfDayNumber(int day);
int DayNumberOfDate(const QDate &date);

class TframeDBArchCfg : public QWidget {
    Q_OBJECT
  public:
    explicit TframeDBArchCfg(QWidget *parent = nullptr);

    QCheckBox *ChBoxServerIsStation, *ChBoxReadOnlyDBArch, *ChBoxLimitStorageDBArch;
    QComboBox *CmbBoxServerStationId, *CmbBoxCyclicityDBArch;
    QLineEdit *EdNameS, *EdFolder, *EdNameU, *EdPsw;
    QPushButton *BtnSelectFolder, *BitBtnTestConnect, *BitBtnMakeArchCopy;
    QSpinBox *RxSpEdDelayDBArch, *RxSpEdStorageMonthDBArch;
    QDateEdit *DPickNextStartDateDBArch;
    QLabel *LblMonths;

    const evs::TListJStations *Stations = nullptr;

    void SetStations(const evs::TListJStations &stations);
    void LoadFromArchiveCfg(const evs::TDBArchiveCfg &cfg);
    void StoreToArchiveCfg(evs::TDBArchiveCfg &cfg) const;
    void SetCfgEnabled(bool enabled);
    void SetOnCfgChange(std::function<void()> handler) { onChange_ = std::move(handler); }
    void BitBtnTestConnectClick();
    // The server the test and the copy use: the station's address, the name, or "LocalHost".
    std::string ServerName() const;

  private:
    void changed();
    void normalize();
    void updateControls();
    std::function<void()> onChange_;
    bool enabled_ = true;
    bool loading_ = false;
};

} // namespace jev
