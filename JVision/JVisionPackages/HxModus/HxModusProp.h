/*
 * Adds two visibility flags and a live preview to the shared viewer dialog, whose file handling
 * calls back into the overrides declared here.
 */
#pragma once
// The property form of the Modus viewer object, THxModusPropForm.
#include "HxModusUnit.h"

class QCheckBox;

namespace hxmodus {

// Runs the dialog modally; true means changes were applied, even if Cancel closed it afterwards.
bool ShowPropForm(THxModus *object, bool adding, int x, int y);

class THxModusPropForm : public viewer::TViewerPropForm {
    Q_OBJECT
  public:
    THxModusPropForm();
    ~THxModusPropForm() override;
    void InitForm(int x, int y, bool adding, THxModus *object);

    QCheckBox *StatusVisibleCheckBox;
    QCheckBox *ToolBarVisibleCheckBox;
    THxModus *FExample;

  protected:
    void ShowExample(const QString &fullPath) override;
    void HideExample() override;
    void ApplyToObject() override;
    void resizeEvent(QResizeEvent *event) override;
};

} // namespace hxmodus
