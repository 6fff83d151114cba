#pragma once
// The script window of the print template editor: the template's VBScript in the report layer's
// script editor, "ОК" and "Отмена". Its placement and the gutter switch are kept under
// "Software\VERAN\Ziveredaze\ScriptForm".
#include <QDialog>
#include <QStringList>

class QPushButton;

namespace platform::report {
class ScriptEdit;
class Template;
} // namespace platform::report

class TfrmDspScript : public QDialog {
    Q_OBJECT
  public:
    explicit TfrmDspScript(QWidget *parent = nullptr);
    ~TfrmDspScript() override;

    platform::report::ScriptEdit *SynEdit;
    QPushButton *BtnOk, *BtnCancel;

  protected:
    void showEvent(QShowEvent *e) override;
    void done(int r) override;

  private:
    bool placed_ = false;
};

// Edits the template's script: the skeleton of after-generation procedures for an empty script;
// on OK (1) the worksheets' procedures are bound and the script takes the lines.
int EditTemplateScriptDialog(platform::report::Template &templ, QWidget *parent = nullptr);
