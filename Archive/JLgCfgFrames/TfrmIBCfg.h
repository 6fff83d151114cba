#pragma once
// The connection frame of the archive configurator: edits one TDBIBCfg and creates, drops and
// tests the database file it describes.
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "CommonUnits/JLgCfgTypes.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QToolButton;

class TfrmIBCfg : public QWidget {
    Q_OBJECT
  public:
    explicit TfrmIBCfg(QWidget *parent = nullptr);

    TJDB *DB = nullptr;    // the edited database
    std::string Qualifier; // "" for the main file, "резервной " for the reserve
    std::string ProjectFolder;
    int32_t LocalStation = 0;
    // Records an event of the configurator (the main window's WriteEvent).
    std::function<void(const std::string &)> WriteEvent;
    // The open-file dialog (title, initial path) -> chosen path or empty; a Qt dialog by default.
    std::function<std::string(const std::string &initial)> ChooseFile;
    // Run by the create button before and after CreateFile.
    std::function<void()> BeforeCreate, AfterCreate;

    void SetOnChange(std::function<void()> handler);
    void FillStations(const std::vector<std::pair<std::string, int32_t>> &stations);
    void LoadCfg(const TDBIBCfg &cfg);
    void StoreCfg(TDBIBCfg &cfg) const;
    void SetFrameEnabled(bool enabled);

    // The button actions.
    void CreateFile();
    void DropFile();
    void TestConnection();
    void BrowseFile();

    QCheckBox *chkFromProject;
    QComboBox *cbStations;
    QLineEdit *edServer;
    QLineEdit *edFile;
    QToolButton *btnFile;
    QLineEdit *edUser;
    QLineEdit *edPassword;
    QPushButton *btnTest;
    QPushButton *btnCreate;
    QPushButton *btnDrop;

  private:
    void updateControls();
    void changed();
    std::function<void()> onChange_;
    bool loading_ = false;
    bool enabled_ = true;
};

// Type code of a created database file: 10, 11, 12 for kinds 0 to 2, 13 for any other kind.
int32_t DBFileTypeCode(uint8_t kind);
