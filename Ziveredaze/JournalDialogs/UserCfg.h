#pragma once
// TFormUserCfg (" Настройка прав пользователей"): every user's access level to each field of each
// journal and the mode of each journal filter, edited over the access model and written as
// USER_SETTINGS kinds 2 and 3. Groups only arrange the users.
#include "Users.h"

#include <QDialog>
#include <functional>
#include <string>
#include <vector>

class QAction;
class QLabel;
class QModelIndex;
class QPlainTextEdit;
class QPushButton;
class QStandardItemModel;
class QTabWidget;
class QToolBar;
class QTreeView;
class TZuzudaz;

namespace journaldialogs {

// The lists of the rights library: group names, and the users of one group (empty name: of no
// group). A count of zero or below gives an empty list.
struct RightsLists {
    std::function<std::vector<std::string>()> groups;
    std::function<std::vector<std::string>(const std::string &group)> users;
};
// GETGROUPLIST, GETUSERLIST and FREEMEM of the binding (texts converted from windows-1251).
RightsLists rightsListsOf(TZuzudaz &rights);

class AccessTreeModel;

class TFormUserCfg : public QDialog {
    Q_OBJECT
  public:
    TFormUserCfg(QWidget *parent, RightsLists rights);
    ~TFormUserCfg() override;

    // How many times changes were written without error.
    int AppliedCount() const { return applied_; }

    // The model, for the hosts and the tests.
    const journaldb::users::grouplist_t &Groups() const { return groups_; }
    const journaldb::users::journal_list_t &Journals() const { return journals_; }

    QToolBar *ToolBar;
    QTreeView *VTU, *VT, *VTF;
    QTabWidget *PageControl1;
    QPlainTextEdit *MemoLog;
    QPushButton *BtnSave, *BtnClose, *BtnOK;
    QLabel *SBPanel0, *SBPanel1;
    QAction *actSave, *actOK, *actClose, *actExpand, *actCollapse, *actRead;

    // Clicks on a state cell or header as a person makes them (the views' handlers).
    void ClickCell(bool filters, const QModelIndex &index);
    void ClickHeader(bool filters, int column);
    // Applying: true on success.
    bool ApplyChanges();

  protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void done(int r) override;

  private:
    void formActivate();
    void readUsers();
    void addGroup(const std::string &name, bool root);
    void usersChange();
    journaldb::users::journal_list_set_t *selectedSets();
    journaldb::users::user_t *selectedUser();
    bool userSelected() const { return selGroup_ >= 0 && selUser_ >= 0; }
    void expandJournal(bool filters, int journal);
    bool loadJournal(bool filters, int journal, bool expand);
    void readPage();
    void expandAll(bool expand);
    void showLogLine(const std::string &line);
    void showMessages(journaldb::users::Messages &messages);
    void updateActions();
    bool askToClose();

    RightsLists rights_;
    journaldb::users::journal_list_t journals_;
    journaldb::users::grouplist_t groups_;
    journaldb::users::Messages messages_;
    int selGroup_ = -1, selUser_ = -1;
    bool cancelMark_ = false;
    bool closingMark_ = false;
    bool activated_ = false;
    int applied_ = 0;
    QStandardItemModel *usersModel_;
    AccessTreeModel *fieldsModel_, *filtersModel_;
};

} // namespace journaldialogs
