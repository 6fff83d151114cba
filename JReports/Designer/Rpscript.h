#pragma once
// TfrmRpScript: the modal editor of a template's script ("Редактор скрипта"). The host fills the
// editor and takes its lines back on OK; the window keeps its placement and the editor's gutter
// setting in the settings store ("Software\VERAN\JReports", section "ScriptForm").
#include <QDialog>
#include <QStringList>

class QPushButton;

namespace platform::report {
class ScriptEdit;
}

namespace jreports {

class TfrmRpScript : public QDialog {
    Q_OBJECT
  public:
    explicit TfrmRpScript(QWidget *parent = nullptr);
    ~TfrmRpScript() override;
    static constexpr int kHelpContext = 63;

    platform::report::ScriptEdit *vgrScriptEdit;
    QPushButton *BtnOk, *BtnCncl;

  protected:
    void done(int result) override;

  private:
    void savePlacement();
    bool saved_ = false;
};

// The script window as the designer's script button opens it: the lines in, the caret on a line;
// the edited lines out and true for OK.
bool EditTemplateScript(QStringList &lines, int caretLine, QWidget *parent);

} // namespace jreports
