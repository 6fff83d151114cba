#pragma once
// TfrmJWzDB: where a database of the new project lies (the project's station or a server, the
// file, the server login); shown on the wizard's three database pages.
#include <QFrame>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;

namespace jwizard {

class TDMJWzDB;

class TfrmJWzDB : public QFrame {
    Q_OBJECT
  public:
    enum class Kind { Users, Events, Dispatcher };
    explicit TfrmJWzDB(Kind kind, QWidget *parent = nullptr);

    Kind FrameKind;
    QCheckBox *ChBoxServerIsStation = nullptr;
    QComboBox *CmbBoxStations = nullptr;
    QLineEdit *EdNameS = nullptr;
    QLineEdit *EdFileBD = nullptr;
    QLineEdit *EdNameU = nullptr;
    QLineEdit *EdPsw = nullptr;
    QToolButton *BtnLoadFile = nullptr;

    // The page shows the frame: the station's name, the file, the browse button.
    void Prepare(const QString &stationName, const QString &file, bool stationIsLocal);
    // The frame's values into the service.
    void Fill(TDMJWzDB &db) const;
    // The open-file dialog; tests replace it (initial file -> chosen file, empty for cancel).
    std::function<QString(const QString &initial)> ChooseFile;

  private:
    void UpdateBrowse();
    void LoadFile();
};

} // namespace jwizard
