#pragma once
// The Figures3D package: the host services its objects share, the registration of its two
// classes, the descriptions of a figure and its lighting, and the one off-screen renderer of the
// 3-D primitives.
#include "Figures3DMisc.h"
#include "JVMOI.h"

#include <QImage>
#include <QRect>
#include <QString>
#include <cstdint>

namespace figures3d {

enum TTypeFigure : uint8_t {
    tfBallon = 0,
    tfTrube = 1,
    tfTorus = 2,
    tfSphere = 3,
    tfCone = 4,
    tfCylinder = 5,
    tfCube = 6,
    tfBotka1 = 7,
    tfBotka2 = 8,
    tfTeapot = 9,
};

enum TPasspLink : uint8_t {
    plNone = 0,
    plVisibleAt1 = 1,
    plVisibleAt0 = 2,
    plTwoFigures = 3,
    plThreeFigures = 4,
};

struct TFigureProps {
    uint8_t FigureType = tfBallon;
    int32_t Slices = 16;
    int32_t Stacks = 16;
    int32_t FPAmbient = 0x8080FF;
    int32_t FPDiffuse = 0xFFFF80;
    uint8_t PolygonMode = 0;
    TVector3 Scale{1, 1, 1};
    TVector3 Position{0, 0, 0};
    TVector3 Direction{0, 0, 1};
    TVector3 Up{0, 1, 0};
    float BallonTop = 0.4f;
    float BallonBottom = 0.4f;
    int32_t Sides = 15;
    int32_t Rings = 25;
    float MajorRadius = 0.4f;
    float MinorRadius = 0.1f;
    float TopRadius = 0.5f;
    float BottomRadius = 0.5f;
    QString TextureName;
    bool NewFigure = true;
};

struct TAdditionalOptions {
    int32_t LightAmb = 0;
    int32_t LightDif = 0xF2F2FF;
    TVector3 CameraPosition{0, 0, 5};
    TVector3 LightPosition{0, 0, 0};
    uint8_t PasspLink = plNone;
};

// The figure kinds' names in mimic files and their editor texts.
QString FigNameToStr(uint8_t kind);
uint8_t StrToFigName(const QString &name); // an unknown name gives tfCube
QString FigureCaption(uint8_t kind);

// The figure of a description as scene nodes ("Figures3DFigure" with its children); any kind
// outside 0 to 9 builds a cube.
std::unique_ptr<scene3d::Node> BuildFigure(const TFigureProps &props);

// The renderer of the 3-D primitives.
class TGLRenderClass {
  public:
    explicit TGLRenderClass(const QString &dataFolder) : DataFolder(dataFolder) {}

    QString DataFolder;

    // Renders the figure under the options into picture, a Width x Height image (transparent where
    // the figure is not) over which the square work picture is stretched to rect. False with the
    // reason when the off-screen context failed; picture is left as it was then.
    bool render_primitive(int width, int height, const TFigureProps &props, const TAdditionalOptions &options,
                          QImage &picture, const QRect &rect, QString *error = nullptr);
    // The side of the square work picture: the smaller of the two for the pipe, else the larger.
    static int WorkSide(int width, int height, uint8_t kind);
    // The work picture of the last rendering (for tests and the benchmark).
    const QImage &LastWorkPicture() const { return last_; }
    int RenderCount() const { return renders_; }

  private:
    QImage last_;
    int renders_ = 0;
};

extern TGLRenderClass *GLRenderClass;
// Makes the renderer when there is none, for the current project's data folder.
void CreateGLRenderClass();

// Host services, taken by a registration with a host.
extern IJVMnemoDialog *JVMnemoDialog;
extern IJVColorDialog *JVColorDialog;
extern IJVFontDialog *JVFontDialog;
extern IJVParamPicker *JVParamPicker;
extern IJVProjectInfo *JVProjectInfo;
extern IJVPasspWrite *JVPasspWrite;
extern IJVOpenDialog *JVOpenDialog;
extern IJVEvents *JVEvents;
extern IJVZuzudaz *JVZuzudaz;
extern IJVMnemoLoadErrors *JVMnemoLoadErrors;
extern IJVTransparency *JVTransparency;
extern IJVMnemoObjectInformation *JVMnemoObjectInformation;
extern IJVExtensionsSettings *JVExtensionsSettings;
extern int32_t DebugGroupHandle;

// The data folder of the open project ("" without a host or project).
QString CurrentDataFolder();

// The body of REGISTERALLMNEMOCLASSES.
bool RegisterAllFigures3DClasses(TRegisterMOClassProc registerProc, TJVControl *host);
// Forgets the host services (DEINITMOBPL).
void ReleaseFigures3DHost();

// The package's pictures: "FIGURES3DPRIMITIVE", "Figures3DCntrl" (icons) and "ERRBMP" (14 x 10).
QIcon Figures3DIcon(const QString &name);
QImage Figures3DBitmap(const QString &name);

// The host's transparency on a window.
void ApplyHostTransparency(QWidget *form);

} // namespace figures3d
