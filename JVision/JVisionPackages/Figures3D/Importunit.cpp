/*
 * Turns a model file into a still picture and shows it as a control. BuildModelScene loads the
 * file into a scene, RenderingToBitamap applies the properties to the model's node and renders off
 * screen, and paintEvent only draws the stored picture. Restoring from XML and the editor change
 * Props, and each rendering works from such a set. NotRestored holds back the rendering on a base
 * size change until restoring or the editor has finished. RenderPending stays set until a
 * rendering succeeds, so that a mode switch tries again.
 */
#include "Importunit.h"

#include "Importform.h"

#include "Platform/Gdi/Gdi.h"
#include "Platform/Log.h"

#include <QPainter>
#include <cmath>
#include <cstring>

using namespace figures3d;

namespace figures3d {

// With a radius of 2, k is 1.5, the camera stands at (10.5, 4.5, 7.5), about 13.67 from the
// origin, and the depth becomes about 31.33. A radius of zero keeps the unscaled position and
// leaves the depth alone.
void DoResetCamera(TModelScene &s) {
    scene3d::Camera &camera = s.scene.camera;
    camera.target = {0, 0, 0};
    camera.position = {7, 3, 5};
    if (s.model) {
        s.model->position = {0, 0, 0};
        // The axes' orientation: direction (0, 1, 0), up (0, 0, -1).
        s.model->direction = {0, 1, 0};
        s.model->up = {0, 0, -1};
    }
    const float r = s.radius;
    if (r > 0) {
        const float k = 0.75f * r;
        camera.position = {camera.position.x * k, camera.position.y * k, camera.position.z * k};
        const float distance = std::sqrt(camera.position.x * camera.position.x + camera.position.y * camera.position.y +
                                         camera.position.z * camera.position.z);
        camera.depthOfView = 2 * distance + 2 * r;
    }
}

bool BuildModelScene(const QString &modelPath, TModelScene &s, QString *error) {
    // The reset discards the nodes of an earlier scene, so a model pointer kept from before this
    // call is dead afterwards.
    s = TModelScene{};
    s.scene.light.parallel = true;
    s.scene.light.direction = {0.57f, 0.57f, 0.57f};
    s.model = s.scene.root.addChild("model");
    TLoadedModel loaded;
    const bool ok = LoadModelFile(modelPath, loaded, error);
    // After a failed load the node stays without meshes, but s.model is still set, so callers may
    // place and turn it either way.
    if (ok) {
        s.model->meshes = std::move(loaded.meshes);
        s.scene.materials = std::move(loaded.materials);
        s.radius = loaded.radius;
        s.triangles = loaded.triangles;
    }
    if (s.scene.materials.empty())
        s.scene.materials.push_back(scene3d::Material{});
    // Comes after the radius is stored, since the camera distance is derived from it.
    DoResetCamera(s);
    return ok;
}

} // namespace figures3d

namespace {

// Tells a missing element (nullopt) from an empty one (empty string); SetXMLControlData stops at
// the first but accepts an empty file name.
std::optional<QString> childText(pugi::xml_node node, const char *name) {
    const pugi::xml_node child = node.child(name);
    if (!child)
        return std::nullopt;
    return QString::fromUtf8(child.text().get());
}

// The element is appended even for an empty text, because SetXMLControlData gives up when an
// element such as TextureFile is missing.
void write(pugi::xml_node node, const char *name, const QString &text) {
    pugi::xml_node child = node.append_child(name);
    if (!text.isEmpty())
        child.text().set(text.toUtf8().constData());
}

// "$1F" gives 31; a part without the "$", or with nothing after it, gives nullopt.
std::optional<int> readHexPart(const QString &part) {
    if (!part.startsWith('$'))
        return std::nullopt;
    bool ok = false;
    const int v = part.mid(1).toInt(&ok, 16);
    if (!ok || part.size() < 2)
        return std::nullopt;
    return v;
}

} // namespace

TFigures3DFreeForm::TFigures3DFreeForm(QWidget *owner) : TControl(owner) {
    // Kept as the fallback for RenderingToBitamap when the host names no project folder.
    DataFolder = CurrentDataFolder();
    resize(110, 110);
    setAttribute(Qt::WA_TranslucentBackground);
    const QIcon icon = Figures3DIcon(QStringLiteral("FIGURES3DPRIMITIVE"));
    picture_ = icon.pixmap(16, 16).toImage();
}

TFigures3DFreeForm::~TFigures3DFreeForm() = default;

void TFigures3DFreeForm::BaseSizeChanged(int32_t baseHeight, int32_t baseWidth) {
    // A base width of 110 at scale 1.5 gives 165. In the default rounding mode a tie goes to the
    // even number, so 2.5 becomes 2.
    const int w = static_cast<int>(std::nearbyint(baseWidth * scale_));
    const int h = static_cast<int>(std::nearbyint(baseHeight * scale_));
    if (w == lastWidth_ && h == lastHeight_)
        return;
    resize(w, h);
    lastWidth_ = w;
    lastHeight_ = h;
    if (!NotRestored)
        RenderingToBitamap(Props);
}

void TFigures3DFreeForm::ScaleChanged(double scale) {
    if (scale == scale_)
        return;
    // Only the factor is stored here; the control takes its new size at the next BaseSizeChanged.
    scale_ = scale;
    RenderingToBitamap(Props);
}

TPasspHead *TFigures3DFreeForm::GetPassp() {
    return Props.PasspLink != 0 ? &Head : nullptr;
}

bool TFigures3DFreeForm::SetPassp(const TPasspHead *head, uint8_t valueKind) {
    if (!head || Props.PasspLink == 0 || valueKind != 2)
        return false;
    // True means that the passport has changed, so the same one again gives false. GroupID takes
    // no part in the comparison.
    if (head->StationID == Head.StationID && head->PasspType == Head.PasspType && head->PasspID == Head.PasspID)
        return false;
    std::memcpy(&Head, head, sizeof(TPasspHead));
    return true;
}

void TFigures3DFreeForm::AddAllPasspsToGroups(const TCBAddPasspToGroup &addProc) {
    if (Props.PasspLink == 0 || !addProc)
        return;
    // A null handle means that the passport was not added, and the hint then says so.
    state_ = addProc(Head, pgNormal);
    if (state_) {
        lastValue_[0] = 1;
        lastStatus_ = 254;
    } else {
        ownHint_ = true;
        setHint(QStringLiteral("Паспорт не удалось добавить в группу опроса"));
    }
}

void TFigures3DFreeForm::PasspsChanged(TPasGroup, const TCBGetPasspState &, const TCBGetPasspErrorString &) {}

void TFigures3DFreeForm::GetXMLControlData(pugi::xml_node node) {
    try {
        node.append_attribute("ClassName") = "TFiguresImport";
        write(node, "PasspLink", QString::number(Props.PasspLink));
        write(node, "PasspHead", GetPasspHead());
        write(node, "ImportFile", Props.ImportFile);
        write(node, "Up", TransVectToStr(Props.Up));
        write(node, "Direction", TransVectToStr(Props.Direction));
        write(node, "Scale", TransVectToStr(Props.Scale));
        write(node, "Position", TransVectToStr(Props.Position));
        write(node, "TextureFile", Props.TextureFile);
    } catch (...) {
    }
}

// Reads the elements in turn and stops at the first one missing or unreadable. What was read
// before it stays in Props, while nothing is rendered and NotRestored is not cleared.
void TFigures3DFreeForm::SetXMLControlData(pugi::xml_node node) {
    Props.NewObject = false;
    const std::optional<QString> link = childText(node, "PasspLink");
    bool ok = false;
    const int linkValue = link ? link->trimmed().toInt(&ok) : 0;
    if (!ok)
        return;
    Props.PasspLink = static_cast<uint8_t>(linkValue);
    const std::optional<QString> head = childText(node, "PasspHead");
    // The head is required even when PasspLink is 0; GetXMLControlData writes it in either case.
    if (!head || !SetPasspHead(*head))
        return;
    const std::optional<QString> file = childText(node, "ImportFile");
    if (!file)
        return;
    Props.ImportFile = *file;
    TVector3 *vectors[4] = {&Props.Up, &Props.Direction, &Props.Scale, &Props.Position};
    const char *names[4] = {"Up", "Direction", "Scale", "Position"};
    for (int i = 0; i < 4; ++i) {
        const std::optional<QString> text = childText(node, names[i]);
        const std::optional<TVector3> v = TransStrToVect(text.value_or(QString()));
        if (!v)
            return;
        *vectors[i] = *v;
    }
    const std::optional<QString> texture = childText(node, "TextureFile");
    if (!texture)
        return;
    Props.TextureFile = *texture;
    // Must run before NotRestored is cleared, because a failed rendering is repeated only while
    // that flag is set.
    RenderingToBitamap(Props);
    NotRestored = false;
}

void TFigures3DFreeForm::SetAdjustMode() {
    if (RenderPending || Props.PasspLink != 0)
        RenderingToBitamap(Props);
}

bool TFigures3DFreeForm::ShowEditWindow(bool, int32_t, int32_t) {
    try {
        if (!TFmImport::Edit(this))
            return false;
        // A newly added object never passes through SetXMLControlData, so this is where its later
        // size changes start to render.
        NotRestored = false;
        return true;
    } catch (const std::exception &e) {
        platform::log::warning(std::string("Figures3D: the model editor failed: ") + e.what());
    } catch (...) {
        platform::log::warning("Figures3D: the model editor failed");
    }
    return false;
}

void TFigures3DFreeForm::SetWorkMode() {
    if (RenderPending)
        RenderingToBitamap(Props);
    JVMOI::SetControlCursor(this, Props.PasspLink != 0 ? JVMOI::crDis : 0);
    setVisible(true);
}

void TFigures3DFreeForm::RenderingToBitamap(const TImportProps &props) {
    if (width() <= 0 || height() <= 0)
        return;
    // The current project's folder, so that a second project does not read the first one's files.
    const QString folder = CurrentDataFolder().isEmpty() ? DataFolder : CurrentDataFolder();
    const QString path = ResolveDataFile(folder, props.ImportFile);
    const QString failure = QStringLiteral("Ошибка при загрузке модели из файла '") + folder + props.ImportFile + "'";
    if (path.isEmpty()) {
        setHint(failure);
        return;
    }
    try {
        TModelScene s;
        QString why;
        // A load failure does not end the work: the rendering goes on with a model that has no
        // meshes.
        if (!BuildModelScene(path, s, &why)) {
            platform::log::warning("Figures3D: " + path.toStdString() + ": " + why.toStdString());
            setHint(failure);
        }
        if (!props.TextureFile.isEmpty()) {
            const QString texture = ResolveDataFile(folder, props.TextureFile);
            if (texture.isEmpty() || !DoLoadTexture(s.scene.materials, texture))
                DoTextureClear(s.scene.materials);
        }
        // These replace the orientation and position that DoResetCamera gave the model.
        s.model->up = props.Up;
        s.model->direction = props.Direction;
        s.model->scale = props.Scale;
        s.model->position = props.Position;

        // The larger edge sets the rendering size, so a control of 200 by 100 asks for 200;
        // drawImage below then fits the result to the control's rectangle.
        const int side = std::max(width(), height());
        QImage work = scene3d::Renderer::instance().render(s.scene, side, &why);
        if (work.isNull() && NotRestored)
            work = scene3d::Renderer::instance().render(s.scene, side, &why);
        if (work.isNull()) {
            // The last picture stays.
            platform::log::warning("Figures3D: a model cannot be rendered: " + why.toStdString());
            setHint(failure);
            return;
        }
        workSize_ = work.size();
        triangles_ = s.triangles;
        QImage result(width(), height(), QImage::Format_ARGB32_Premultiplied);
        result.fill(Qt::transparent);
        {
            // Source mode copies the alpha as it is instead of blending it. The block ends the
            // painting before the image is handed to picture_.
            QPainter painter(&result);
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.drawImage(rect(), work);
        }
        picture_ = result;
        ++renders_;
        // Cleared only once the new picture is in place; the early returns and the exceptions
        // leave it as it was.
        RenderPending = false;
        update();
    } catch (const std::exception &e) {
        platform::log::warning(std::string("Figures3D: a model cannot be rendered: ") + e.what());
        setHint(failure);
    } catch (...) {
        platform::log::warning("Figures3D: a model cannot be rendered");
        setHint(failure);
    }
}

// Station 1, type 2, group 3 and number 0x1A2B give "$01$02$03$1A2B". The zero padding matters,
// because SetPasspHead cuts the text at fixed positions.
QString TFigures3DFreeForm::GetPasspHead() const {
    return QStringLiteral("$%1$%2$%3$%4")
        .arg(Head.StationID, 2, 16, QLatin1Char('0'))
        .arg(Head.PasspType, 2, 16, QLatin1Char('0'))
        .arg(Head.GroupID, 2, 16, QLatin1Char('0'))
        .arg(Head.PasspID, 4, 16, QLatin1Char('0'))
        .toUpper();
}

bool TFigures3DFreeForm::SetPasspHead(const QString &text) {
    const auto station = readHexPart(text.mid(0, 3));
    const auto type = readHexPart(text.mid(3, 3));
    const auto group = readHexPart(text.mid(6, 3));
    const auto number = readHexPart(text.mid(9, 5));
    // All four parts are checked before the first is stored, so a bad text leaves Head untouched.
    if (!station || !type || !group || !number)
        return false;
    Head.StationID = static_cast<uint8_t>(*station);
    Head.PasspType = static_cast<uint8_t>(*type);
    Head.GroupID = static_cast<uint8_t>(*group);
    Head.PasspID = static_cast<uint16_t>(*number);
    // Set whatever PasspLink holds; SetWorkMode later chooses the cursor by the link.
    JVMOI::SetControlCursor(this, JVMOI::crDis);
    return true;
}

void TFigures3DFreeForm::setHint(const QString &text) {
    hint_ = text;
    setToolTip(text);
}

// Does no rendering, so after a resize the old picture is stretched, without keeping its
// proportions, until a new one is stored.
void TFigures3DFreeForm::paintEvent(QPaintEvent *) {
    if (picture_.isNull())
        return;
    QPainter painter(this);
    platform::gdi::PainterCanvas canvas(painter);
    // The picture is stretched over the control (the icon before the first rendering).
    canvas.Draw(0, 0, picture_.size() == size() ? picture_ : picture_.scaled(size()));
}
