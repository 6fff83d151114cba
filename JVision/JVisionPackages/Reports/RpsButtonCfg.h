#pragma once
// The settings dialog of a report button: its looks, the report chosen from the project's report
// tree (ReportsList.xml) and what is done with the formed report.
#include "JVControls.h"
#include "ReportsList.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class TRpsButton;

class TfrmRpsButtonCfg : public QDialog {
    Q_OBJECT
  public:
    static constexpr int kIdRole = Qt::UserRole;          // a report's ID text
    static constexpr int kMissingRole = Qt::UserRole + 1; // its template file is missing

    TfrmRpsButtonCfg(TRpsButton *button, QWidget *parent = nullptr);

    // False when the report tree could not be read (the dialog is then not shown).
    bool ListRead() const { return listRead_; }
    bool Changed() const { return changed_; }
    const TFont &CaptionFont() const { return font_; }

    QLineEdit *EdCaption;
    QCheckBox *ChBoxHint;
    QLineEdit *EdHint;
    QPushButton *BtnFont;
    QCheckBox *ChBoxFlat;
    QCheckBox *ChBoxTransparent;
    QTreeWidget *TrReports;
    QCheckBox *ChBoxForm;
    QCheckBox *ChBoxShow;
    QCheckBox *ChBoxPrint;
    QCheckBox *ChBoxExport;
    QLineEdit *EdFile;
    QPushButton *BtnFile;
    QLabel *LblAdd;
    QCheckBox *ChBoxDate;
    QCheckBox *ChBoxTime;
    QCheckBox *ChBoxOpen;
    QPushButton *BtnOk;
    QPushButton *BtnCancel;

  private:
    void readList();
    void fill(const std::vector<jreports::ReportsListNode> &items, QTreeWidgetItem *parent);
    void showButton();
    void updateEnabling();
    void selectFile();
    void okClicked();

    TRpsButton *button_;
    bool changed_ = false;
    bool listRead_ = true;
    TFont font_;
};
