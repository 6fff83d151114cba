#pragma once
// The editor of the imported 3-D model, TFmImport: the model file and its texture from the data
// folder, the model's scale and position (typed or dragged in the live view) and its turn.
#include "Importunit.h"

#include <QDialog>

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QStatusBar;
class QTabWidget;
class QToolButton;
class TFrameXYZ;
class TPreview3D;
class TSelectPasspFrame;

class TFmImport : public QDialog {
    Q_OBJECT
  public:
    explicit TFmImport(QWidget *parent = nullptr);
    ~TFmImport() override;

    // Edits the object modally, centred on the desktop; true when it closed with Ok.
    static bool Edit(TFigures3DFreeForm *object);

    void InitForm(TFigures3DFreeForm *object);
    bool DoLoadFigure(const QString &fileName);
    void ComboBoxProxyChange();
    void ComboBoxTextureChange();
    void Button1Click();
    void ChooseImageButtonClick();
    void ButtonApplyClick();
    void ButtonOkClick();

    figures3d::TImportProps Props;
    figures3d::TModelScene Model;
    bool ModelLoaded = false;

    QGroupBox *GroupBox1;
    QComboBox *CBTypeLinks, *ComboBoxProxy, *ComboBoxTexture;
    TSelectPasspFrame *SelectPasspFrame1;
    QToolButton *SBScaleIn, *SBScaleOut, *SBHome, *SBShowAxis, *SBModel, *SBMove, *SBRotate;
    QScrollArea *ScrollBox1, *ScrollBoxTexture;
    TPreview3D *GLSceneViewer1;
    QTabWidget *PageControl1;
    QWidget *TabSheetScale, *TabSheetTexture;
    QPushButton *Button1, *ChooseImageButton, *ButtonOk, *ButtonCancel, *ButtonApply;
    TFrameXYZ *FrameXYZScale, *FrameXYZPos;
    QLabel *TextureImage, *ErrorLabel;
    QStatusBar *StatusBar;
    QLabel *StatusPanel0, *StatusPanel1;

  protected:
    void showEvent(QShowEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

  private:
    void FormShow();
    void ApplyTexture();
    void ParamChange(TFrameXYZ *frame);
    void refreshView();
    void enableApply();
    QString folder() const;

    TFigures3DFreeForm *object_ = nullptr;
    QImage texture_;
    QPoint lastMouse_;
    bool dragging_ = false;
    bool shown_ = false;
};
