#pragma once
// The settings window of the 3-D primitive, TFigures3DPrimitiveForm: the passport and link kind,
// one to three figure descriptions (one per tab over the live view), the lighting and the camera.
// "Применить" writes everything into the object and renders it; "Ok" applies and closes.
#include "MainFigures3D.h"

#include <QDialog>

class QComboBox;
class QDoubleSpinBox;
class QFrame;
class QLabel;
class QPushButton;
class QScrollArea;
class QSpinBox;
class QStackedWidget;
class QTabBar;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TFigures3DBase;
class TFrameXYZ;
class TPreview3D;
class TSelectPasspFrame;

class TFigures3DPrimitiveForm : public QDialog {
    Q_OBJECT
  public:
    explicit TFigures3DPrimitiveForm(QWidget *parent = nullptr);
    ~TFigures3DPrimitiveForm() override;

    // Edits the object modally with its top-left corner at (x, y); true when it closed with Ok.
    static bool Edit(TFigures3DBase *object, int x, int y);

    void InitForm(int x, int y, TFigures3DBase *object);
    void ButtonApplyClick();
    void ButtonOkClick();

    // The default scale of a kind.
    static figures3d::TVector3 DefaultScale(uint8_t kind);

    figures3d::TFigureProps Current;
    figures3d::TFigureProps Tabs[3];
    figures3d::TAdditionalOptions Options;
    int CurrentTab = 0;

    // The view's holder and figure (what Apply takes).
    figures3d::TVector3 HolderPosition, HolderDirection{0, 0, 1}, HolderUp{0, 1, 0}, FigureScale{1, 1, 1};

    QToolButton *SBUpView, *SBDownView, *SBLeftView, *SBRightView, *SBScaleIn, *SBScaleOut, *SBHome, *SBShowAxis,
        *SpeedButtonModel, *SBMove, *SBRotate;
    QTabBar *TabControl1;
    TPreview3D *GLSceneViewer1;
    QTreeWidget *TreeViewPage;
    QStackedWidget *PageControlProps;
    QWidget *TSPassport, *TabSheetFigure, *TabSheetMaterial, *TabSheetTexture, *TabSheetFigScale, *TabSheetBalon,
        *TabSheetTorus, *TabSheetCylinder, *TabSheetLight, *TabSheetCamera;
    TSelectPasspFrame *SelectPasspFrame1;
    QComboBox *ComboBoxTypeLinks, *ComboBoxFigureType, *ComboBoxTexture;
    QSpinBox *RxSESlices, *RxSEStacks, *RxSpinEditSides, *RxSpinEditRings;
    TFrameXYZ *FrameXYZscale, *FrameXYZRotate, *FrameXYZfigPos, *FrameXYZlightPos, *FrameXYZcamPos;
    QFrame *ShapeAmbColor, *ShapeDifColor, *ShapeAmbLight, *ShapeDifLight;
    QToolButton *RxSBAmbColor, *RxSBDifColor, *RxSBLightAmb, *RxSBLightDif;
    QPushButton *ChooseImageButton;
    QScrollArea *ScrollBoxTexture;
    QLabel *TextureImage, *ErrorLabel;
    QDoubleSpinBox *RxSpinEditScaleBallonTop, *RxSpinEditScaleBallonBottom, *RxSpinEditMajorR, *RxSpinEditMinorR,
        *RxSpinEditCylinderTop, *RxSpinEditCylinderBottom;
    QToolButton *SpeedButtonN, *SpeedButtonTor1, *SpeedButtonTor2, *SpeedButtonTor3, *SpeedButtonTor4;
    QPushButton *ButtonOk, *ButtonCancel, *ButtonApply;
    QTreeWidgetItem *FigureNode = nullptr;

    void TorusPreset(int which); // 0 SpeedButtonN, 1 to 4 SpeedButtonTor1 to 4
    void ComboBoxTextureChange();
    void TabControl1Change(int index);

  protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

  private:
    void FormShow();
    void ExposeCountFigures();
    void ChooseFigure();
    void SetDefaultParams();
    void CreateFigure();
    void ParamChange(TFrameXYZ *frame);
    void FigureQuality();
    void Home();
    void ViewRoll(float degrees);
    void ComboBoxFigureTypeChange(int index);
    void ChooseImageButtonClick();
    void colorClick(QToolButton *button);
    void storeCurrent();
    void enableApply() ;
    void rebuild();
    void refreshView();
    void removeFourthNode();
    void rotateHolder(float degreesAboutX, float degreesAboutY);
    void applyAngles(float pitch, float roll, float turn);
    void showPageOf(QTreeWidgetItem *item);
    void CorrectPreview();

    TFigures3DBase *object_ = nullptr;
    QPoint lastMouse_;
    bool mouseDown_ = false;
    bool shown_ = false;
    bool loading_ = false;
    bool rotationTyped_ = false;
    QString textureHint_;
};
