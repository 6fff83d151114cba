#pragma once
// The loading schedule editor of the write settings: the frame with the schedule type and its
// items, and the dialog of one item.
#include "CommonUnits/JLgCfgTypes.h"

#include <QDialog>
#include <QWidget>
#include <functional>

class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTimeEdit;
class QTreeWidget;
class QTreeWidgetItem;

namespace jlgcfg {

class TfrmShdItem : public QDialog {
    Q_OBJECT
  public:
    explicit TfrmShdItem(QWidget *parent = nullptr);
    // Runs the dialog on the item; the modal result. On OK the item takes the day and the time.
    static int EditItem(bool adding, uint8_t type, TScheduleItem &item, QWidget *parent = nullptr);

    QLabel *lblDay;
    QComboBox *cbDay;
    QTimeEdit *dtpTime;
};

class TframeShedule : public QWidget {
    Q_OBJECT
  public:
    explicit TframeShedule(QWidget *parent = nullptr);
    void SetChangeHandler(std::function<void()> handler) { OnChange_ = std::move(handler); }
    void LoadSchedule(const TWrOnScheduleCfg &cfg);
    void StoreSchedule(TWrOnScheduleCfg &cfg) const;
    void EnableSchedule(bool on);
    uint8_t Type() const { return Type_; }

    void Add();
    void Edit();
    void Delete();
    void SetType(uint8_t type);
    // The items in the order shown.
    std::vector<TScheduleItem> Items() const;

    QRadioButton *rbType[3];
    QTreeWidget *lvItems;
    QPushButton *btnAdd, *btnDelete, *btnEdit;

  private:
    void UpdateButtons();
    void sortRows();
    void fillRow(QTreeWidgetItem *row, const TScheduleItem &item) const;
    QTreeWidgetItem *findSame(const TScheduleItem &item, const QTreeWidgetItem *except) const;
    void changed();
    uint8_t Type_ = 0;
    std::function<void()> OnChange_;
};

} // namespace jlgcfg
