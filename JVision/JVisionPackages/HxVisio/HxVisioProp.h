#pragma once
// The property form of the Visio viewer object, THxVisioPropForm.
#include "HxVisioUnit.h"

namespace hxvisio {

bool ShowPropForm(THxVisio *object, bool adding, int x, int y);

class THxVisioPropForm : public viewer::TViewerPropForm {
    Q_OBJECT
  public:
    THxVisioPropForm();
    void InitForm(int x, int y, bool adding, THxVisio *object);
    THxVisio *FExample;

  protected:
    void ShowExample(const QString &fullPath) override;
    void HideExample() override;
    void ApplyToObject() override;
    void resizeEvent(QResizeEvent *event) override;
};

} // namespace hxvisio
