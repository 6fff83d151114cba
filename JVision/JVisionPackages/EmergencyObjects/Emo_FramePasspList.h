#pragma once
// The passport-list frame: a list of passports edited by hand or filled with every passport of a
// passport group, with the add, delete, information and select-all actions.
#include "Emo_common.h"

#include <QFrame>
#include <QListWidgetItem>
#include <functional>
#include <memory>

class QAction;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QToolBar;

namespace emo {

// A list item owning its passport entry.
class TPasspListItem : public QListWidgetItem {
  public:
    explicit TPasspListItem(std::unique_ptr<TEmoPassp> entry) : Entry(std::move(entry)) {}
    std::unique_ptr<TEmoPassp> Entry;
};

class TframePasspList : public QFrame {
    Q_OBJECT
  public:
    explicit TframePasspList(QWidget *parent = nullptr);

    void SetOnChange(std::function<void()> handler) { onChange_ = std::move(handler); }
    void DoChange();
    void UpdateActions();
    void FillFromGroup();
    void UpdateItemText(TPasspListItem *item);
    // Adds an entry for the head at the end (no change event).
    TPasspListItem *AddItem(const TPasspHead &head);
    int ItemCount() const;
    TPasspListItem *Item(int row) const;
    // The check box set from outside: acts as a click on it when its state changes.
    void SetFromGroup(bool checked);
    // Texts of the deletion question (the owner's object name in its caption).
    QString DeleteQuestion = QStringLiteral("Удалить выделенные уставки из списка?");
    QString DeleteCaption = QStringLiteral("Гистограмма с уставками - Подтвердите удаление");

    QGroupBox *GrpBoxPassps;
    QCheckBox *ChBoxFromPasspGroup;
    QLineEdit *EdPasspGroupName;
    QPushButton *BtnPasspGroupName;
    QListWidget *ElTrPassps;
    QToolBar *ToolBarPassps;
    QMenu *PpMenuPassps;
    QAction *actAddPassps, *actDelPassps, *actPasspInfo, *actSelectAll;

  private:
    void ChBoxFromPasspGroupClick();
    void BtnPasspGroupNameClick();
    void actAddPasspsExecute();
    void actDelPasspsExecute();
    void actPasspInfoExecute();

    std::function<void()> onChange_;
};

} // namespace emo
