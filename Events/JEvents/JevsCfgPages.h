#pragma once
// The settings pages of the viewer's settings mode: a database entry (properties, writer
// settings, reserving, archive copies), a category, a group and a client alias, with the edits
// of the three trees (add, delete, drag) and the database tools of the database tree.
#include <QObject>
#include <QString>
#include <functional>

class QCheckBox;
class QColor;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTreeWidgetItem;

namespace evs {
class TDBEvents;
class TEvsCateg;
struct TEvsGroup;
struct TEvsClntAlias;
} // namespace evs

namespace jev {

class TfrmJEvsMain;
class TfrmDBCfg;
class TframeDBArchCfg;

class TJEvsCfgPages : public QObject {
    Q_OBJECT
  public:
    explicit TJEvsCfgPages(TfrmJEvsMain &window);

    // TbShDBCfg
    QTabWidget *PgCtrlDB;
    QLineEdit *EdDBName;
    QCheckBox *ChBoxDBDefault, *ChBoxAutoCreateDBFile, *ChBoxLimStorgTime;
    TfrmDBCfg *frameIBMainCfg, *frameIBReservCfg;
    QSpinBox *RxSpEdStrgDays, *RxSpEdMaxBufSize, *RxSpEdRFileMaxSize;
    QLabel *LblDays, *LblDBGuid;
    QLineEdit *EdReserveFile;
    QPushButton *BtnLoadReserveFile;
    QCheckBox *ChBoxReserv, *ChBoxCreateArchives;
    TframeDBArchCfg *frameDBArchCfg;
    // TbShCategCfg
    QLineEdit *EdCategName;
    QCheckBox *ChBoxCategNotWrite, *ChBoxUseForNewGrps;
    // TbShGrpCfg
    QLineEdit *EdGrpName, *EdGrpDescrp;
    QCheckBox *ChBoxGrpFItallic, *ChBoxGrpFBold, *ChBoxGrpFUnderline, *ChBoxGrpUnwritten;
    QFrame *PnlGrpFColor, *PnlGrpBkColor;
    QPushButton *BtnGrpFColor, *BtnGrpBkColor, *BtnGrpIco, *BtnClrGrpIco;
    // TbShAliasCfg
    QLineEdit *EdClntAlias, *EdClntAddr;
    // The database root's pop-up menu.
    QMenu *PopupDB;

    // Tests replace the dialogs: a colour (false: cancelled), an icon file, a reserve file.
    std::function<bool(QColor &)> ChooseColor;
    std::function<QString()> ChooseIconFile;
    std::function<QString(const QString &start)> ChooseReserveFile;

    void ShowDB(evs::TDBEvents *db);
    void ShowCategory(evs::TEvsCateg *categ);
    void ShowGroup(evs::TEvsGroup *group);
    void ShowAlias(evs::TEvsClntAlias *alias);
    // Shows the selected item of the current tree.
    void ShowCurrent();

    evs::TDBEvents *CurrentDB() const;
    evs::TEvsCateg *CurrentCategory() const;
    evs::TEvsGroup *CurrentGroup() const;
    int CurrentAlias() const;

    void actAddDBExecute();
    void actDelDBExecute();
    void actAddCtgExecute();
    void actAddGrpExecute();
    void actDelExecute();
    void actAddAliasExecute();
    void actDelAliasExecute();
    void actClearGrpExecute(bool allGroups);
    void actSynchroExecute(bool toReserve);
    void actBackupRestoreExecute(bool backup);
    void actDBDaysStatExecute();
    void actMakeArchDBExecute();

    // Drops of the three trees: whether a drop of source on target is accepted, and the move.
    bool CanDropDB(QTreeWidgetItem *source, QTreeWidgetItem *target) const;
    void DropDB(QTreeWidgetItem *source, QTreeWidgetItem *target);
    bool CanDropGroup(QTreeWidgetItem *source, QTreeWidgetItem *target) const;
    void DropGroup(QTreeWidgetItem *source, QTreeWidgetItem *target);
    bool CanDropAlias(QTreeWidgetItem *source, QTreeWidgetItem *target) const;
    void DropAlias(QTreeWidgetItem *source, QTreeWidgetItem *target);

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    void buildDBPage();
    void buildCategPage();
    void buildGroupPage();
    void buildAliasPage();
    void connectActions();
    void modified();
    void dbValuesChanged();
    void groupChanged();
    void aliasChanged();
    void categChanged();
    void restyleGroupNodes(evs::TEvsCateg *categ);
    void refreshCategState(QTreeWidgetItem *categItem);
    void fillAliases(int select);
    bool chooseColor(QColor &color);
    TfrmJEvsMain &w_;
    int filling_ = 0;
};

} // namespace jev
