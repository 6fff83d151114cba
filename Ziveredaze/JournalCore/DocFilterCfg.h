#pragma once
// The journal filter editor: a filter (a row of DOC_FILTERS) created or changed and stored, or the
// journal window's quick-search condition entered and handed back.
#include "DspField.h"

#include <QByteArray>
#include <QDialog>
#include <memory>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimeEdit;

// One filter as its caller keeps it.
struct TDocFilter {
    int32_t FieldId = 0;
    int32_t DataType = 0;
    // FILTER_TYPES.ID 1-10; in search mode also -1 (the field's own condition) and -2 (duplicates).
    int32_t Kind = 0;
    bool Active = false;
    QByteArray FILTER_XML;
};

class TfrmDocFilterCfg : public QDialog {
    Q_OBJECT
  public:
    static constexpr int kHelpContext = 14;
    explicit TfrmDocFilterCfg(QWidget *parent = nullptr);
    ~TfrmDocFilterCfg() override;

    QFrame *Panel;
    QLabel *LblFilterName, *LblField, *LblFieldValue, *LblBeg, *LblEnd, *LblDataType;
    QLineEdit *EdFilterName, *EdBeg, *EdEnd;
    QComboBox *CBoxFields, *CBoxTypeFilter, *CBoxRefValues;
    QDateEdit *DatePckrBeg, *DatePckrEnd;
    QTimeEdit *TimePckrBeg, *TimePckrEnd;
    QCheckBox *DuplicateCheckBox;
    QPushButton *BtnOk, *BtnCncl;

    // Set by the caller before the dialog is shown.
    bool AddMode = false;
    bool SearchMode = false;
    int32_t FilterId = 0;
    int32_t JournalId = 0;
    int32_t Position = -1;
    TDocFilter *Filter = nullptr;
    // One item of CBoxFields: the column title and the field object (the caller keeps it).
    void AddField(const QString &caption, TDspField *field);

    TDspField *ChosenField() const;
    // The caption of the chosen kind and of the chosen field, for the caller's list.
    QString KindCaption() const;

    void FormShow();
    void CBoxFieldsChange();
    void CBoxTypeFilterChange();
    void DuplicateCheckBoxCheck();
    void BtnOkClick();

  protected:
    void showEvent(QShowEvent *e) override;

  private:
    void updateOk();
    void fillRefValues(TDspField &f);
    void readRefValues(int32_t refFieldId);
    void hideValues();
    std::unique_ptr<TDspJRecRefField> holder_;
    bool shown_ = false;
};
