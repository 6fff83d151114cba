#pragma once
// The small windows of the report builder: the branch name, the project information, the report
// properties, the archive database chooser frame and its information window, the outputs check
// list of the algorithms' dialogs, and the dialog that asks how dropped outputs fill the cells.
#include <QDialog>
#include <QGroupBox>
#include <QString>
#include <QTreeWidget>
#include <vector>

class QCheckBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QToolButton;
class QTreeWidget;
struct TDBInfoRec;

namespace jreports {

class TfrmInterval;

// Modal results.
enum : int { mrOk = 1, mrCancel = 2 };

// "ОК" (default; it accepts the dialog, or only clicks with acceptOnOk false) and "Отмена".
QDialogButtonBox *OkCancelButtons(QDialog *dlg, QPushButton *&ok, QPushButton *&cancel, bool acceptOnOk = true);
QDialogButtonBox *OkButton(QDialog *dlg, QPushButton *&ok);

class TfrmRpGrp : public QDialog {
    Q_OBJECT
  public:
    explicit TfrmRpGrp(QWidget *parent = nullptr);
    QLineEdit *EdName;
    QPushButton *BtnOk, *BtnCancel;
};
int EditBranchName(QString &name, bool isNew);

class TfrmProjInfo : public QDialog {
    Q_OBJECT
  public:
    explicit TfrmProjInfo(QWidget *parent = nullptr);
    QTreeWidget *LstView;
    QPushButton *BtnOk;
};
void ShowProjectInfo();

class TFrameSelDB : public QGroupBox {
    Q_OBJECT
  public:
    explicit TFrameSelDB(QWidget *parent = nullptr);
    QToolButton *SpdBtnInfo;
    QLineEdit *EdDBAlias;
    QPushButton *BtnSelDB;
    // The chosen alias (the edit may show the database's name instead).
    QString Alias;
    void EdDBAliasChange();
    void BtnSelDBClick();
    void SpdBtnInfoClick();

  signals:
    void aliasChanged();
};
// Shows the held alias (or the database's name); the archive library's result code.
int ShowDBAlias(TFrameSelDB &frame);
void ShowDBInfo(const QString &alias);

class TfrmBDInfo : public QDialog {
    Q_OBJECT
  public:
    TfrmBDInfo(const TDBInfoRec &info, QWidget *parent = nullptr);
    QTreeWidget *LstView;
    QPushButton *BtnOk;
};

class TfrmReportCfg : public QDialog {
    Q_OBJECT
  public:
    explicit TfrmReportCfg(QWidget *parent = nullptr);
    QLineEdit *EdName, *EdComments;
    QCheckBox *ChBoxLinkToPsp;
    TFrameSelDB *frmSelDB;
    TfrmInterval *Interv;
    QCheckBox *ChBoxNeedAffirm;
    QLabel *LblGUID;
    QPushButton *BtnOk, *BtnCancel;
    void UpdateOkButton();
    void ShowSelDB(bool show);
};

class TframeOuts : public QWidget {
    Q_OBJECT
  public:
    explicit TframeOuts(QWidget *parent = nullptr);
    QTreeWidget *ElTrOuts;
    void SetChecked(const std::vector<bool> &visible);
    void GetChecked(std::vector<bool> &visible) const;

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

class TfrmDropCfg : public QDialog {
    Q_OBJECT
  public:
    explicit TfrmDropCfg(QWidget *parent = nullptr);
    QGroupBox *RdGrpDirect;
    QRadioButton *RBtnHorz, *RBtnVert;
    QCheckBox *ChBoxPars;
    QPushButton *BtnOk, *BtnCancel;

  protected:
    void showEvent(QShowEvent *event) override;
};
// The drop dialog at (left, top) of the screen; mrOk with the direction (0 horizontal, 1 vertical)
// and the ciphers flag, else mrCancel.
int AskDropAction(int left, int top, bool codesEnabled, bool bandMode, int &direction, bool &withCodes);
// Moves a window back into its screen's work area, 5 pixels inside.
void KeepOnScreen(QWidget *window);

} // namespace jreports
