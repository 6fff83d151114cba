/*
 * Connects the 3-D figures to the host program and turns a primitive's properties into a picture.
 * RegisterAllFigures3DClasses takes the host's interfaces into global pointers, registers the two
 * control classes and prepares the shared GLRenderClass; ReleaseFigures3DHost clears the pointers
 * again. The data folder is asked through one of these pointers, so it is empty without a host.
 * For a picture, render_primitive has BuildFigure make the nodes, adds texture, colours and
 * placement, renders them off screen and fits the result to the wanted rectangle.
 */
#include "MainFigures3D.h"

#include "Importunit.h"
#include "PrimitiveUnit.h"
#include "Shapes3D.h"

#include "Platform/Log.h"

#include <QFile>
#include <QIcon>
#include <QPainter>
#include <QWidget>

namespace figures3d {

// The interface pointers are null until takeHost sets them together, and null again after
// ReleaseFigures3DHost, so code that may run without a host checks them first.
IJVMnemoDialog *JVMnemoDialog = nullptr;
IJVColorDialog *JVColorDialog = nullptr;
IJVFontDialog *JVFontDialog = nullptr;
IJVParamPicker *JVParamPicker = nullptr;
IJVProjectInfo *JVProjectInfo = nullptr;
IJVPasspWrite *JVPasspWrite = nullptr;
IJVOpenDialog *JVOpenDialog = nullptr;
IJVEvents *JVEvents = nullptr;
IJVZuzudaz *JVZuzudaz = nullptr;
IJVMnemoLoadErrors *JVMnemoLoadErrors = nullptr;
IJVTransparency *JVTransparency = nullptr;
IJVMnemoObjectInformation *JVMnemoObjectInformation = nullptr;
IJVExtensionsSettings *JVExtensionsSettings = nullptr;
// -1 means that no event group is open.
int32_t DebugGroupHandle = -1;
TGLRenderClass *GLRenderClass = nullptr;

namespace {

// The index is the figure's kind, so this array and kCaptions must keep the same order.
// StrToFigName compares with these names exactly, including case.
const char *const kNames[10] = {"tfBallon", "tfTrube",   "tfTorus",  "tfSphere",  "tfCone",
                                "tfCylinder", "tfCube", "tfBotka1", "tfBotka2", "tfTeapot"};
const char *const kCaptions[10] = {"Емкость", "Труба", "Тор", "Сфера", "Конус",
                                   "Цилиндр", "Куб",   "Бочка1", "Бочка2", "Чайник"};

// Bakes a scale into a mesh (the node's own proportions, kept apart from the figure's scale).
void scaleMesh(scene3d::Mesh &mesh, const scene3d::Vec3 &s) {
    // Each vertex takes three floats, and normals must be as long as positions. The factors must
    // not be zero: with (1, 1.4, 1) a normal (0.6, 0.8, 0) becomes about (0.6, 0.571, 0).
    for (size_t i = 0; i < mesh.positions.size(); i += 3) {
        mesh.positions[i] *= s.x;
        mesh.positions[i + 1] *= s.y;
        mesh.positions[i + 2] *= s.z;
        // Normals of a scaled surface: divided by the scale, renormalised by the pipeline.
        mesh.normals[i] /= s.x;
        mesh.normals[i + 1] /= s.y;
        mesh.normals[i + 2] /= s.z;
    }
}

} // namespace

QString FigNameToStr(uint8_t kind) {
    // A kind of 10 or more is named as a cube, which matches the default case of BuildFigure.
    return kind < 10 ? QString::fromLatin1(kNames[kind]) : QString::fromLatin1(kNames[tfCube]);
}

uint8_t StrToFigName(const QString &name) {
    for (uint8_t k = 0; k < 10; ++k)
        if (name == QLatin1String(kNames[k]))
            return k;
    // An unknown name, the empty one included, falls back to the cube.
    return tfCube;
}

QString FigureCaption(uint8_t kind) {
    // The captions are Cyrillic and need fromUtf8, while the plain ASCII names above can do with
    // fromLatin1.
    return kind < 10 ? QString::fromUtf8(kCaptions[kind]) : QString::fromUtf8(kCaptions[tfCube]);
}

// The caller owns the returned node, which owns its parts. Its scale is left alone because
// render_primitive overwrites it; a figure's own proportions therefore sit in the child nodes or
// in the mesh.
std::unique_ptr<scene3d::Node> BuildFigure(const TFigureProps &p) {
    using namespace scene3d;
    auto figure = std::make_unique<Node>();
    figure->name = "Figures3DFigure";
    const int slices = p.Slices, stacks = p.Stacks;
    switch (p.FigureType) {
    case tfBallon: {
        // Only the side of the cylinder is made, as the two half spheres close it at heights 0.5
        // and -0.5. A BallonTop of 0.5 flattens the upper dome from 0.5 to 0.25, so the figure
        // then ends at 0.75.
        figure->meshes.push_back(cylinder(0.5f, 0.5f, 1, slices, stacks, {true, false, false}));
        Node *top = figure->addChild("Figures3DFigure1");
        top->meshes.push_back(sphere(0.5f, slices, stacks, 0, 90));
        top->position = {0, 0.5f, 0};
        top->scale = {1, p.BallonTop, 1};
        top->direction = {0, 0, -1};
        Node *bottom = figure->addChild("Figures3DFigure2");
        bottom->meshes.push_back(sphere(0.5f, slices, stacks, -90, 0));
        bottom->position = {0, -0.5f, 0};
        bottom->scale = {1, p.BallonBottom, 1};
        bottom->direction = {0, 0, -1};
        break;
    }
    case tfTrube:
        figure->meshes.push_back(cylinder(0.5f, 0.5f, 1, slices, stacks));
        break;
    case tfTorus:
        figure->meshes.push_back(torus(p.MajorRadius, p.MinorRadius, p.Rings, p.Sides));
        break;
    case tfSphere:
        figure->meshes.push_back(sphere(0.5f, slices, stacks));
        break;
    case tfCone:
        figure->meshes.push_back(cone(0.5f, 1, slices, stacks));
        break;
    case tfCylinder:
        figure->meshes.push_back(cylinder(p.BottomRadius, p.TopRadius, 1, slices, stacks));
        break;
    case tfBotka1: {
        figure->meshes.push_back(annulus(0.5f, 0.45f, 1, slices, stacks));
        Node *ends = figure->addChild("Figures3DFigure1");
        // The discs' radius of 0.46 reaches slightly into the wall, which begins at 0.45, so no
        // gap shows. The scale of 0.85 moves them from 0.5 to 0.425 from the middle, which leaves
        // a rim at both ends.
        ends->meshes.push_back(cylinder(0.46f, 0.46f, 1, slices, stacks, {false, true, true}));
        ends->scale = {1, 0.85f, 1};
        for (int i = 0; i < 2; ++i) {
            Node *hoop = figure->addChild(i == 0 ? "Figures3DFigure2" : "Figures3DFigure3");
            hoop->meshes.push_back(torus(0.5f, 0.03f, 25, 15));
            hoop->position = {0, i == 0 ? 0.25f : -0.25f, 0};
            // The turn sets the ring's axis along the barrel, so that the hoop lies around the
            // wall.
            hoop->direction = {0, 1, 0};
            hoop->up = {0, 0, -1};
        }
        break;
    }
    case tfBotka2: {
        // The band is stretched 1.4 along its axis; the end discs follow the stretched band.
        Mesh band = sphere(0.5f, slices, stacks, -45, 45);
        // Baked into the mesh because a scale on this node would be overwritten by
        // render_primitive and would also act on the end discs below it.
        scaleMesh(band, {1, 1.4f, 1});
        figure->meshes.push_back(std::move(band));
        figure->direction = {0, 0, -1};
        Node *ends = figure->addChild("Figures3DFigure1");
        Mesh discs = cylinder(0.5f, 0.5f, 1, slices, stacks, {false, true, true});
        // The band ends at 45 degrees, with radius and height 0.5 * 0.707 = 0.354, and the stretch
        // lifts that edge to 0.495. The discs get radius 0.35 and height 0.5 * 0.98 = 0.49, so
        // they sit just inside the edge.
        scaleMesh(discs, {0.7f, 0.7f * 1.4f, 0.7f});
        ends->meshes.push_back(std::move(discs));
        ends->direction = {0, 0, -1};
        break;
    }
    case tfTeapot:
        figure->meshes.push_back(teapot());
        break;
    default:
        figure->meshes.push_back(cube(1));
        break;
    }
    return figure;
}

int TGLRenderClass::WorkSide(int width, int height, uint8_t kind) {
    // A tube of 200 by 80 is rendered with side 80, any other figure of that size with 200.
    return kind == tfTrube ? std::min(width, height) : std::max(width, height);
}

// Writes picture only on success, so after false the caller still has its old one. The reason is
// passed on only when the rendering itself fails, not for a size below 1.
bool TGLRenderClass::render_primitive(int width, int height, const TFigureProps &props,
                                      const TAdditionalOptions &options, QImage &picture, const QRect &rect,
                                      QString *error) {
    using namespace scene3d;
    if (width < 1 || height < 1)
        return false;
    Scene scene;
    scene.camera.position = options.CameraPosition;
    scene.light.ambient = fromTColor(options.LightAmb);
    scene.light.diffuse = fromTColor(options.LightDif);
    scene.light.position = options.LightPosition;

    // One material has to exist before the texture and colour calls, which work on this list.
    scene.materials.assign(1, Material{});
    QString textureError;
    if (!props.TextureName.isEmpty()) {
        const QString path = ResolveDataFile(DataFolder, props.TextureName);
        // A texture that cannot be found or loaded does not stop the picture; the figure is drawn
        // without it.
        if (path.isEmpty() || !DoLoadTexture(scene.materials, path, nullptr, &textureError))
            DoTextureClear(scene.materials);
    }
    SetMaterialAmbient(scene.materials, props.FPAmbient);
    SetMaterialDiffuse(scene.materials, props.FPDiffuse);
    SetWireFillFrame(props.PolygonMode == 1 ? 1 : 0, scene.materials);

    Node *target = scene.root.addChild("target");
    // Place and turn go to a separate holder because BuildFigure may already have turned the
    // figure itself, as it does for tfBotka2. The scale stays on the figure and so acts along its
    // own axes.
    Node *holder = target->addChild("holder");
    holder->position = props.Position;
    holder->direction = props.Direction;
    holder->up = props.Up;
    std::unique_ptr<Node> figure = BuildFigure(props);
    figure->scale = props.Scale;
    // Must come before the move below, after which figure is empty. Index 0 is the only material
    // of this scene.
    SetMaterialToFigure(figure.get(), 0);
    holder->children.push_back(std::move(figure));

    const int side = WorkSide(width, height, props.FigureType);
    QString why;
    QImage work = Renderer::instance().render(scene, side, &why);
    if (work.isNull())
        work = Renderer::instance().render(scene, side, &why); // once more
    if (work.isNull()) {
        if (error)
            *error = why;
        return false;
    }
    ++renders_;
    last_ = work;
    // The part of the picture outside rect stays transparent. Inside it, Source mode takes over
    // the rendered alpha unblended.
    QImage result(width, height, QImage::Format_ARGB32_Premultiplied);
    result.fill(Qt::transparent);
    {
        QPainter painter(&result);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(rect, work);
    }
    picture = result;
    return true;
}

void CreateGLRenderClass() {
    // Created once and kept for later projects; RegisterAllFigures3DClasses refreshes its folder.
    if (!GLRenderClass)
        GLRenderClass = new TGLRenderClass(CurrentDataFolder());
}

QString CurrentDataFolder() {
    if (!JVProjectInfo)
        return QString();
    QString folder;
    try {
        JVProjectInfo->GetProjectFolder(folder);
    } catch (...) {
        // A host that throws is treated like one that names no folder, and whatever it had already
        // written is dropped.
        folder.clear();
    }
    return DataFolderOf(folder);
}

namespace {

bool takeHost(TJVControl *host) {
    // The interface type is deduced from the pointer passed in: for an IJVEvents pointer it calls
    // GetInterface<IJVEvents>().
    auto take = [host](auto *&ref) {
        using I = std::remove_pointer_t<std::remove_reference_t<decltype(ref)>>;
        ref = host->GetInterface<I>();
        return ref != nullptr;
    };
    IJVMnemoDialog *mnemoDialog = nullptr;
    IJVColorDialog *colorDialog = nullptr;
    IJVFontDialog *fontDialog = nullptr;
    IJVParamPicker *paramPicker = nullptr;
    IJVProjectInfo *projectInfo = nullptr;
    IJVPasspWrite *passpWrite = nullptr;
    IJVOpenDialog *openDialog = nullptr;
    IJVEvents *events = nullptr;
    IJVZuzudaz *zuzudaz = nullptr;
    IJVMnemoLoadErrors *loadErrors = nullptr;
    IJVTransparency *transparency = nullptr;
    IJVMnemoObjectInformation *objectInfo = nullptr;
    IJVExtensionsSettings *extSettings = nullptr;
    // The chain stops at the first interface the host lacks. Because only locals are filled so
    // far, the global pointers then keep their former values instead of being half replaced.
    const bool all = take(mnemoDialog) && take(colorDialog) && take(fontDialog) && take(paramPicker) &&
                     take(projectInfo) && take(passpWrite) && take(openDialog) && take(events) && take(zuzudaz) &&
                     take(loadErrors) && take(transparency) && take(objectInfo) && take(extSettings);
    if (!all)
        return false;
    JVMnemoDialog = mnemoDialog;
    JVColorDialog = colorDialog;
    JVFontDialog = fontDialog;
    JVParamPicker = paramPicker;
    JVProjectInfo = projectInfo;
    JVPasspWrite = passpWrite;
    JVOpenDialog = openDialog;
    JVEvents = events;
    JVZuzudaz = zuzudaz;
    JVMnemoLoadErrors = loadErrors;
    JVTransparency = transparency;
    JVMnemoObjectInformation = objectInfo;
    JVExtensionsSettings = extSettings;
    // The debug group is optional: if opening it throws, the host still counts as taken.
    try {
        DebugGroupHandle = JVEvents->OpenUserEventsGroup(QStringLiteral("Zolvar_Debug"), QString());
    } catch (...) {
        DebugGroupHandle = -1;
    }
    return true;
}

} // namespace

// True when at least one class was registered, even if a later step throws. Without a host the
// classes are still registered, but the global pointers and GLRenderClass are left alone.
bool RegisterAllFigures3DClasses(TRegisterMOClassProc registerProc, TJVControl *host) {
    bool result = false;
    try {
        if (host && !takeHost(host))
            return false;
        if (!registerProc)
            return false;
        const QString comment = QStringLiteral("Базовые трехмерные фигуры");
        const QString page = QStringLiteral("Трехмерные фигуры");
        QIcon icon = Figures3DIcon(QStringLiteral("FIGURES3DPRIMITIVE"));
        if (registerProc(TGUID::parse("{7500540F-9EA5-42F0-B5AA-37E203DFCBB8}"), &TFigures3DBase::staticMetaObject,
                         QStringLiteral("Трехмерный примитив"), comment, &icon, page))
            result = true;
        icon = Figures3DIcon(QStringLiteral("Figures3DCntrl"));
        if (registerProc(TGUID::parse("{C2E8A5A0-69D4-45BD-9731-507F97AC3363}"),
                         &TFigures3DFreeForm::staticMetaObject, QStringLiteral("Импортируемый объект"), comment, &icon,
                         page))
            result = true;
        if (host) {
            // Needs takeHost to have run, since the folder comes through JVProjectInfo.
            CreateGLRenderClass();
            // Each use pass follows the project that is open now.
            GLRenderClass->DataFolder = CurrentDataFolder();
        }
    } catch (const std::exception &e) {
        platform::log::warning(std::string("Figures3D: registration failed: ") + e.what());
    } catch (...) {
        platform::log::warning("Figures3D: registration failed");
    }
    return result;
}

// Afterwards CurrentDataFolder returns an empty string and ApplyHostTransparency does nothing.
// GLRenderClass is not deleted and keeps its last folder.
void ReleaseFigures3DHost() {
    JVMnemoDialog = nullptr;
    JVColorDialog = nullptr;
    JVFontDialog = nullptr;
    JVParamPicker = nullptr;
    JVProjectInfo = nullptr;
    JVPasspWrite = nullptr;
    JVOpenDialog = nullptr;
    JVEvents = nullptr;
    JVZuzudaz = nullptr;
    JVMnemoLoadErrors = nullptr;
    JVTransparency = nullptr;
    JVMnemoObjectInformation = nullptr;
    JVExtensionsSettings = nullptr;
    DebugGroupHandle = -1;
}

QIcon Figures3DIcon(const QString &name) {
    QIcon icon;
    const QString path = QStringLiteral(":/Figures3D/icons/%1.xpm").arg(name);
    // A name without a resource gives a null icon, which callers can test with isNull.
    if (QFile::exists(path))
        icon.addFile(path, QSize(16, 16));
    return icon;
}

QImage Figures3DBitmap(const QString &name) {
    return QImage(QStringLiteral(":/Figures3D/icons/%1.xpm").arg(name));
}

void ApplyHostTransparency(QWidget *form) {
    if (!form || !JVTransparency)
        return;
    try {
        // Maps the host's 0 to 255 onto Qt's 0 to 1, so 128 becomes about 0.5; with blending off
        // the form is opaque. If the host throws, the opacity stays as it was.
        form->setWindowOpacity(JVTransparency->GetCurrentAlphaBlend() ? JVTransparency->GetCurrentAlphaBlendValue() / 255.0
                                                                       : 1.0);
    } catch (...) {
    }
}

} // namespace figures3d
