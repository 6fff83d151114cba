#pragma once
// Script variables in the editor: the group "Внешние переменные" with its list and actions, and
// the variable form TScriptVarForm ("Свойства переменной").
#include "ScriptTypes.h"

#include <QDialog>
#include <QGroupBox>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// Edits the variable in the form; true when the user pressed OK.
bool ChangeScriptVar(TScriptVar &var);

class TScriptVarForm : public QDialog {
    Q_OBJECT
  public:
    explicit TScriptVarForm(const TScriptVar &var, QWidget *parent = nullptr);

    TScriptVar Record; // the form's private copy, written back only on OK

    QLineEdit *NameEdit;
    QLineEdit *CommentEdit;
    QComboBox *TypeList;
    QComboBox *ValueField;
    QLabel *ValueLabel;
    QCheckBox *PassportCheck;
    QGroupBox *PassportGroup;
    QLabel *StationValue, *TypeValue, *GroupValue, *IdValue, *CodeValue, *NameValue;
    QPushButton *SelectButton;
    QPushButton *InfoButton;
    QPushButton *OkButton;
    QPushButton *CancelButton;

    void TypeChosen(int item);
    void ShowPassportInfo();
    void SelectPassport();

  private:
    bool filling_ = false;
    void testValueChanged(const QString &text);
    void passportChecked(bool on);
};

// The list of the working copy's variables and its actions AddA, AddMultiA, ChangeA, DeleteA, ResetA.
class TScriptVarsPanel : public QGroupBox {
    Q_OBJECT
  public:
    TScriptVarsPanel(TScriptVarArray &vars, QWidget *parent = nullptr);

    TScriptVarArray &Vars;
    std::function<bool()> DebugRunning; // the actions that change the list are refused during a run
    QTreeWidget *List;
    QPushButton *AddButton;
    QPushButton *DeleteButton;
    QPushButton *ChangeButton;
    QPushButton *ResetButton;

    void Fill();
    void ReplaceVarInList(QTreeWidgetItem *row, const TScriptVar &var);
    QString NewConstantName() const;
    QString NewPassportName() const;
    void AddA();
    void AddMultiA();
    void ChangeA();
    void DeleteA();
    void ResetA();
};
