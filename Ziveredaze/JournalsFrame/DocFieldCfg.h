#pragma once
// The field dialog of the journal dialog ("Редактирование поля журнала" / "Добавление поля в
// журнал"): name, data type, required flag, filling from a reference book with linked fields, and
// for a reference to another journal the referenced field.
#include <QDialog>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTreeWidget;
class QWidget;
class TDspField;

// The data types the dialog offers, in list order.
struct FieldDataTypeInfo {
    int32_t code;
    const char *name;
    bool oncePerJournal; // at most one field of the type per journal
};
extern const std::array<FieldDataTypeInfo, 21> FieldDataTypes;
// The list index of a code, 0 for a code not in the list.
int DataTypeIndex(int32_t code);
// The properties the field classes report for a type.
bool TypeMayUseReferenceBook(int32_t code);
bool TypeMayBeReferenced(int32_t code);

class TfrmDocFieldCfg : public QDialog {
    Q_OBJECT
  public:
    explicit TfrmDocFieldCfg(QWidget *parent = nullptr);
    ~TfrmDocFieldCfg() override;

    // What the journal dialog gives and takes back.
    bool Adding = false;
    int32_t FieldId = 0;
    int32_t DataType = 37;
    int32_t Width = 100;
    int16_t AutoComplete = 0;
    int32_t FolderId = 0;
    int32_t DirFieldId = 0;
    std::vector<int32_t> LinkedIds;
    int32_t JournalId = -1; // the journal being edited: never offered for references
    int32_t RefFieldId = 0;
    bool MultiRef = false;
    bool NotNull = false;
    // The journal dialog's field objects, in row order: offered as linked fields and given the
    // links on OK.
    std::vector<TDspField *> *JournalFields = nullptr;

    // Before showing: the field's values into the controls (the lists are read when shown).
    void SetFieldName(const QString &name);
    QString FieldName() const;
    // Names of the chosen folder and reference-book field (for the journal dialog's columns).
    QString FolderName() const;
    QString DirFieldName() const;

    QLineEdit *EdDocFieldName;
    QComboBox *CmbBoxDataType;
    QCheckBox *CBnotNULL;
    QSpinBox *SpinWidth; // hidden
    QGroupBox *PnlAutoCompl;
    QCheckBox *ChkBoxAutoCompl;
    QLabel *LblDirs;
    QComboBox *CmbBoxDirs;
    QLabel *LblDirField;
    QComboBox *CmbBoxDirField;
    QLabel *LblLFields;
    QTreeWidget *ElTrLFields;
    QGroupBox *PnlRef;
    QComboBox *CmbBoxJrnl;
    QTreeWidget *ElTrFields;
    QCheckBox *ExclusiveCheckBox;
    QPushButton *BtnOk;
    QPushButton *BtnCancel;

    // The reading done when the dialog is shown (also callable before, for tests): folders and
    // journals, then the field's own choices.
    void Prepare();

  protected:
    void showEvent(QShowEvent *e) override;

  private:
    void loadFoldersAndJournals();
    void typeChanged();
    void folderChanged();
    void loadDirFields();
    void rebuildLinkedFields();
    void journalChanged();
    void autoComplToggled();
    void updateOk();
    void okClicked();
    int32_t chosenCode() const;
    bool prepared_ = false;
    bool filling_ = false;
};
