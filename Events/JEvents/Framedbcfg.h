#pragma once
// The panel that edits the connection values of one events database file, with its three
// actions on that file: create, delete and test a connection.
#include <QWidget>
#include <functional>
#include <string>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace evs {
class TDBObject;
class TListJStations;
} // namespace evs

namespace jev {

class TfrmDBCfg : public QWidget {
    Q_OBJECT
  public:
    explicit TfrmDBCfg(QWidget *parent = nullptr);

    QFrame *Panel;
    QLabel *LblSrv, *LblFileBD, *LblNameU, *LblPsw;
    QCheckBox *ChBoxServerIsStation;
    QComboBox *CmbBoxServerStationId;
    QLineEdit *EdNameS, *EdFileBD, *EdNameU, *EdPsw;
    QPushButton *BtnLoadFile, *BitBtnCreateDB, *BitBtnDropDB, *BitBtnTestDBConnect;

    std::string ProjectFile;
    int LocalStation = 0;
    bool Created = false;
    // Tests: the file dialog's answer for a start folder (empty: cancelled).
    std::function<QString(const QString &startFolder)> ChooseFile;

    // Fills the station list (name with the number as data); no stations: "Из проекта" off and disabled.
    void SetStations(const evs::TListJStations &stations);
    void SetOnCfgChange(std::function<void()> handler) { onChange_ = std::move(handler); }
    void LoadFromDBObject(const evs::TDBObject &db);
    // With "Из проекта" on and no station selected the station number stored is -1.
    void StoreToDBObject(evs::TDBObject &db) const;
    void SetCfgEnabled(bool on);
    // Hides and disables the three action buttons.
    void HideActions();

    void BitBtnCreateDBClick();
    void BitBtnDropDBClick();
    void BitBtnTestDBConnectClick();
    void BtnLoadFileClick();

  private:
    void changed();
    void updateFileButton();
    std::function<void()> onChange_;
};

} // namespace jev
