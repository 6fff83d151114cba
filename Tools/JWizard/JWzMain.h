#pragma once
// TfrmJWzMain: the project wizard's six pages, their Next steps, the finishing sequence and the
// rollback of everything made when the wizard is cancelled.
#include "FrameJWzDB.h"
#include "JWzDisp.h"
#include "JWzEvents.h"
#include "JWzUsers.h"

#include <QWidget>
#include <memory>
#include <string>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QToolButton;

namespace jnetcfg {
class TAddressResolver;
}

namespace jwizard {

class TfrmJWzMain : public QWidget {
    Q_OBJECT
  public:
    // programFolder: where the programs and their action tables, JLoggerDB and the help lie (the
    // wizard's own folder when empty).
    explicit TfrmJWzMain(const std::string &programFolder = {}, QWidget *parent = nullptr);
    ~TfrmJWzMain() override;

    bool FolderCreated = false;
    bool Finished = false;
    std::string ProgramFolder;
    std::unique_ptr<TJWzUsers> Users;
    std::unique_ptr<TJWzEvents> Events;
    std::unique_ptr<TJWzDisp> Disp;
    std::shared_ptr<jnetcfg::TAddressResolver> Resolver;

    // The Next steps (true when the page moved on).
    void BtnNextClick();
    bool NextFromProjFolder();
    bool NextFromNetCfg();
    bool NextFromUsersDB();
    bool NextFromUserAdmin();
    bool NextFromEventsDB();
    bool NextFromDispatcherDB();
    bool FinishWizard();
    void CreateFirstMnemo();
    void Rollback();
    QString TestAddress();
    int PageIndex() const;
    // Path of the first mimic once written.
    std::string MnemoFile;
    // Files and folders the wizard made, in order (the rollback removes them in reverse).
    std::vector<std::string> Made;

    QStackedWidget *PageControl = nullptr;
    QPushButton *BtnNext = nullptr, *BtnCancel = nullptr;
    QProgressBar *ProgressBar = nullptr;
    QLineEdit *EdProjFolder = nullptr, *EdProjName = nullptr;
    QToolButton *BtnLoadProjFolder = nullptr;
    QPlainTextEdit *MemoProjDescript = nullptr;
    QCheckBox *ChBoxDefProj = nullptr;
    QLineEdit *EdStationName = nullptr, *EdStationComments = nullptr, *EdIPAddr = nullptr;
    QToolButton *SpdBtnTestIPAddr = nullptr;
    QRadioButton *RdBtnCrtDBUsr = nullptr, *RdBtnCnctDBUsr = nullptr;
    TfrmJWzDB *FrameDBUsers = nullptr, *FrameDBEvs = nullptr, *FrameDbDsp = nullptr;
    QLineEdit *EdAdminName = nullptr, *EdAdminFullName = nullptr, *EdAdminPsw = nullptr, *EdAdminPswConfirm = nullptr;
    QCheckBox *ChBoxAdminDefUsr = nullptr;
    QRadioButton *RdBtnCrtDBEvs = nullptr, *RdBtnCnctDBEvs = nullptr;
    QRadioButton *RdBtnCrtDBDsp = nullptr, *RdBtnCnctDBDsp = nullptr, *rbRdBtnOffDBDsp = nullptr;
    QCheckBox *ChBoxASCUE = nullptr;

  protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

  private:
    QWidget *Page(const QString &header, QWidget *body);
    QWidget *BuildProjFolder();
    QWidget *BuildNetCfg();
    QWidget *BuildDBPage(QRadioButton *&create, QRadioButton *&connect, QRadioButton **skip, TfrmJWzDB *&frame,
                         TfrmJWzDB::Kind kind);
    QWidget *BuildUserAdmin();
    void ShowPage(int index);
    void OnPageShown(int index);
    void UpdateNext();
    void Error(const QString &text);
    bool Ask(const QString &text);
    void Warning(const QString &text);
    void Note(const std::string &path); // a file or folder made by the wizard
    void MakeFolder(const std::string &path);
    bool WriteSetting(const QString &key, const QString &name, const QString &value, QString *error);
    void ClearWizardKey();
    void ShowHelp();

    bool Closing_ = false;
};

// Whether the folder may not be a project folder: the root, the user's home folder or a
// top-level folder of the system.
bool IsRefusedProjectFolder(const QString &folder);

} // namespace jwizard
