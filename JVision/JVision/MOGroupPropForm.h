#pragma once
// The group properties dialog "Свойства группы объектов": name, binding to a passport, and the
// value at which the group is shown.
#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TMOGroup;
class TSelectPassp_Frame;

class TMOGroupPropForm : public QDialog {
    Q_OBJECT
  public:
    // The fields show the group; the dialog stands at the screen point, kept on the screen.
    TMOGroupPropForm(TMOGroup *group, const QPoint &at, QWidget *parent = nullptr);

    QLineEdit *GroupNameEdit = nullptr;
    QCheckBox *ConnectedCheckBox = nullptr;
    TSelectPassp_Frame *PasspFrame = nullptr;
    QLabel *VisibleWhenLabel = nullptr;
    QComboBox *VisibleWhenComboBox = nullptr;
    QPushButton *OkButton = nullptr;
    QPushButton *CancelButton = nullptr;

    // The check box's click: the passport controls follow it; ticked with an empty passport the
    // chooser opens at once.
    void ConnectedClicked();
    // ОК: the fields into the group, then the dialog closes.
    void Confirm();

  private:
    void applyEnabling();
    TMOGroup *group_;
};
