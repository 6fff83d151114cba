#pragma once
// The "Настройки" tab: the current group's name, whether it has settings of its own, and those
// settings. The controls are a working copy: ShowGroupCfg fills them from the group's effective
// settings, StoreGroupCfg writes them back; only the name and "Алармы отключены" reach the group
// at once.
#include "AlarmsTypes.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QWidget>
#include <functional>
#include <vector>

class TPasspFrame;

namespace alarmsetup {

// A group box of radio items with an item index, as the settings use them.
class TRadioGroup : public QGroupBox {
    Q_OBJECT
  public:
    TRadioGroup(const char *name, const QString &caption, const QStringList &items, QWidget *parent = nullptr);
    int ItemIndex() const;
    void SetItemIndex(int index);
    QRadioButton *Item(int i) const { return Items_[static_cast<size_t>(i)]; }
    int Count() const { return static_cast<int>(Items_.size()); }

  signals:
    void Clicked(); // by the user

  private:
    std::vector<QRadioButton *> Items_;
    QButtonGroup *Buttons_;
};

// The six enable flags the kind tree edits.
enum : int { efDiscrete = 0, efVAU, efVPU, efNPU, efNAU, efText, efCount };

class TGroupCfgEditor : public QWidget {
    Q_OBJECT
  public:
    explicit TGroupCfgEditor(QWidget *parent = nullptr);

    // The form's change mark; runs for the user's changes only.
    std::function<void()> NoteChange;
    // The group's node must be repainted (name, own settings, enabled state changed).
    std::function<void(alarms::TGroup *)> GroupChanged;
    // Own settings were switched: the form shows the group again (repaints its tabs).
    std::function<void(alarms::TGroup *)> OwnCfgSwitched;

    void BuildKindTree();
    // stationNode: the focused node is a station's node (the name cannot be edited).
    void ShowGroupCfg(alarms::TGroup *group, bool stationNode);
    void StoreGroupCfg(alarms::TGroup *group);
    alarms::TGroup *Group() const { return Group_; }

    uint8_t Flags[efCount] = {1, 1, 0, 0, 1, 1};

    QLabel *GroupNameLabel;
    QLineEdit *GroupNameEdit;
    QCheckBox *OwnGroupCfgCheckBox;
    QLabel *StationLabel;
    QTreeWidget *VST;
    QStackedWidget *AlarmPageControl;
    QWidget *TSDiscret, *TSAnalog, *TSVAU, *TSVPU, *TSNPU, *TSNAU, *TSTxt;
    TRadioGroup *DisTypeRadioGroup;
    QLineEdit *DiscrTextEdit, *EditDscV1Text, *EditDscV0Text;
    QCheckBox *NormaTextCheckBox;
    QLabel *NormaTextLabel;
    QLineEdit *EditNormaText;
    QLineEdit *EditVAU, *EditVPU, *EditNPU, *EditNAU;
    QLineEdit *EditTxtMessage;
    QGroupBox *SendGroupBox;
    QLabel *GenerateLabel;
    QRadioButton *AlarmRadioButton, *TextRadioButton;
    QCheckBox *EventLogCheckBox, *SendCheckBox, *AutoAckCheckBox, *SMSCheckBox, *EMailCheckBox;
    TRadioGroup *AlarmPriorRadioGroup;
    QGroupBox *LockGroupBox;
    TRadioGroup *LockRadioGroup;
    TPasspFrame *LockPasspFrame;
    QCheckBox *DisabledCheckBox;

    // Handlers (also driven by tests).
    void GroupNameEditChange();
    void OwnGroupCfgCheckBoxClick();
    void DisabledCheckBoxClick();
    void AlarmOrTextRadioButtonClick(bool byUser);
    void SendOrEventLogCheckBoxClick();
    void NormaTextCheckBoxClick();
    void SomethingChange();
    void VSTChange(QTreeWidgetItem *item);
    void VSTChecked(QTreeWidgetItem *item);
    void EnablePage(QWidget *page, bool flag);
    void EnableActivePage();
    void RefreshKindChecks();
    void SetEditorEditable(bool editable);
    // The kind tree's node of a page.
    QTreeWidgetItem *NodeOfPage(QWidget *page) const;

  private:
    QWidget *makePage(const char *name, const QString &title, QLineEdit **edit, const char *editName);
    void noteChange();
    bool ownCfg() const { return Group_ && Group_->OwnCfg; }

    alarms::TGroup *Group_ = nullptr;
    bool Filling_ = false;
    bool Editable_ = true;
    std::vector<QTreeWidgetItem *> KindNodes_;
};

} // namespace alarmsetup
