#pragma once
// The imported 3-D model TFigures3DFreeForm: a still picture of a model file of the data folder,
// optionally textured, scaled, placed and turned as its editor left it. The passport it may carry
// sets its cursor only; the picture never depends on the passport's values.
#include "MainFigures3D.h"
#include "ModelLoader.h"

#include <QImage>

namespace figures3d {

struct TImportProps {
    uint8_t PasspLink = 0;
    QString ImportFile;
    QString TextureFile;
    TVector3 Position{0, 0, 0};
    TVector3 Up{0, 0, 0};
    TVector3 Direction{0, 0, 0};
    TVector3 Scale{0, 0, 0};
    bool NewObject = true;
};

// The scene of a model as the object renders it and the editor shows it: the model (centred,
// its meshes and materials), the camera in front of it, a parallel light.
struct TModelScene {
    scene3d::Scene scene;
    scene3d::Node *model = nullptr;
    float radius = 0;
    size_t triangles = 0;
};

// Puts the camera in front of the model: target at the origin, camera at (7, 3, 5) scaled by 0.75
// of the model's radius, the model at the origin with the axes' up and direction.
void DoResetCamera(TModelScene &s);
// A scene with the model of the file (nothing in it when the file does not load); false and the
// reason then.
bool BuildModelScene(const QString &modelPath, TModelScene &s, QString *error = nullptr);

} // namespace figures3d

class TFigures3DFreeForm : public TControl,
                           public IMOResize,
                           public IMOChangePassp,
                           public IMOPassp,
                           public IMOXMLSaveRestore,
                           public IMOAdjust {
    Q_OBJECT
    Q_INTERFACES(IMOResize IMOChangePassp IMOPassp IMOXMLSaveRestore IMOAdjust)
  public:
    Q_INVOKABLE explicit TFigures3DFreeForm(QWidget *owner);
    ~TFigures3DFreeForm() override;

    // IMOResize
    void BaseSizeChanged(int32_t baseHeight, int32_t baseWidth) override;
    void ScaleChanged(double scale) override;
    // IMOChangePassp
    TPasspHead *GetPassp() override;
    bool SetPassp(const TPasspHead *head, uint8_t valueKind) override;
    // IMOPassp
    void AddAllPasspsToGroups(const TCBAddPasspToGroup &addProc) override;
    void PasspsChanged(TPasGroup group, const TCBGetPasspState &getState,
                       const TCBGetPasspErrorString &getErrorString) override;
    // IMOXMLSaveRestore
    void GetXMLControlData(pugi::xml_node node) override;
    void SetXMLControlData(pugi::xml_node node) override;
    // IMOAdjust
    void SetAdjustMode() override;
    bool ShowEditWindow(bool adding, int32_t x, int32_t y) override;
    void SetWorkMode() override;

    void RenderingToBitamap(const figures3d::TImportProps &props);
    QString GetPasspHead() const;
    // False when a part of the text is not a "$" hexadecimal number.
    bool SetPasspHead(const QString &text);

    figures3d::TImportProps Props;
    TPasspHead Head{0, 0, 0, 0};
    bool NotRestored = true;
    bool RenderPending = true;
    QString DataFolder;

    const QImage &Picture() const { return picture_; }
    QSize LastWorkSize() const { return workSize_; }
    size_t LastTriangles() const { return triangles_; }
    int RenderCount() const { return renders_; }
    QString Hint() const { return hint_; }

  protected:
    void paintEvent(QPaintEvent *event) override;

  private:
    void setHint(const QString &text);

    TPasspHandle state_ = nullptr;
    uint8_t lastValue_[4] = {0, 0, 0, 0};
    uint8_t lastStatus_ = 0;
    int lastWidth_ = 110, lastHeight_ = 110;
    double scale_ = 1.0;
    QImage picture_;
    QSize workSize_;
    size_t triangles_ = 0;
    int renders_ = 0;
    QString hint_;
    bool ownHint_ = false;
};
