/*
 * Edits an imported 3-D model in a modal dialog: the model file, its scale, position and rotation,
 * and its texture. InitForm copies the object's Props and fills the lists, and FormShow restores
 * the saved state; from then on the handlers change the working copy Props and the scene in Model,
 * which the viewer draws through a pointer. Scale and position travel from the frames through
 * ParamChange into the model, while rotation by mouse writes to the model directly. The object
 * itself is changed in ButtonApplyClick, which Ok also runs. A model has to be loaded before a
 * texture is accepted.
 */
#include "Importform.h"

#include "EditorParts.h"
#include "FrameXYZUnit.h"
#include "Preview3D.h"
#include "lSelectPassp.h"

#include "Platform/Log.h"
#include "Platform/Picture/Picture.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

using namespace figures3d;


TFmImport::TFmImport(QWidget *parent) : QDialog(parent) {
    setObjectName("FmImport");
    setWindowTitle(QStringLiteral("Импортирование объекта"));
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    resize(493, 362);
    setMinimumSize(493, 362);
    auto *main = new QVBoxLayout(this);
    main->setContentsMargins(4, 4, 4, 0);

    auto *top = new QHBoxLayout;
    GroupBox1 = new QGroupBox(QStringLiteral(" Привязка к параметру "), this);
    auto *g1 = new QVBoxLayout(GroupBox1);
    CBTypeLinks = new QComboBox(GroupBox1);
    CBTypeLinks->setObjectName("CBTypeLinks");
    CBTypeLinks->addItems({QStringLiteral("Нет"), QStringLiteral("Фигура видна при 0"),
                           QStringLiteral("Фигура видна при 1"), QStringLiteral("Фигура видна при ошибке")});
    CBTypeLinks->setEnabled(false);
    g1->addWidget(CBTypeLinks);
    g1->addStretch(1);
    top->addWidget(GroupBox1, 1);
    SelectPasspFrame1 = new TSelectPasspFrame(this);
    SelectPasspFrame1->setFixedSize(275, 110);
    SelectPasspFrame1->setEnabled(false);
    top->addWidget(SelectPasspFrame1);
    main->addLayout(top);

    auto *middle = new QHBoxLayout;
    auto *panel1 = new QWidget(this);
    panel1->setObjectName("Panel1");
    auto *p1 = new QVBoxLayout(panel1);
    p1->setContentsMargins(0, 0, 0, 0);
    auto *toolBar = new QHBoxLayout;
    toolBar->setSpacing(1);
    SBScaleIn = ToolButton(panel1, QStringLiteral("SBScaleIn"), QStringLiteral("+"), QStringLiteral("Пропорциональное \r\nувеличение масштаба"));
    SBScaleOut = ToolButton(panel1, QStringLiteral("SBScaleOut"), QStringLiteral("−"), QStringLiteral("Пропорциональное\r\nуменьшение масштаба"));
    SBHome = ToolButton(panel1, QStringLiteral("SBHome"), QStringLiteral("⌂"),
                        QStringLiteral("Востановление первоначальных \r\nразмеров и положения"));
    SBShowAxis = ToolButton(panel1, QStringLiteral("SBShowAxis"), QStringLiteral("✛"), QStringLiteral("Показывать оси"), true);
    SBModel = ToolButton(panel1, QStringLiteral("SBModel"), QStringLiteral("▦"), QStringLiteral("Модель заполнения"), true);
    SBMove = ToolButton(panel1, QStringLiteral("SBMove"), QStringLiteral("✥"), QStringLiteral("Перемещение"), true);
    SBRotate = ToolButton(panel1, QStringLiteral("SBRotate"), QStringLiteral("↻"), QStringLiteral("Вращение"), true);
    for (QToolButton *b : {SBScaleIn, SBScaleOut, SBHome, SBShowAxis, SBModel, SBMove, SBRotate})
        toolBar->addWidget(b);
    toolBar->addStretch(1);
    p1->addLayout(toolBar);
    ScrollBox1 = new QScrollArea(panel1);
    ScrollBox1->setObjectName("ScrollBox1");
    // Created without a parent; setWidget below hands it to the scroll box, which then owns it.
    GLSceneViewer1 = new TPreview3D;
    GLSceneViewer1->setObjectName("GLSceneViewer1");
    GLSceneViewer1->setFixedSize(200, 200);
    ScrollBox1->setWidget(GLSceneViewer1);
    ScrollBox1->setAlignment(Qt::AlignCenter);
    p1->addWidget(ScrollBox1, 1);
    middle->addWidget(panel1, 1);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName("PageControl1");
    PageControl1->setFixedWidth(270);
    TabSheetScale = new QWidget;
    TabSheetScale->setObjectName("TabSheetScale");
    auto *ps = new QVBoxLayout(TabSheetScale);
    auto *proxyRow = new QHBoxLayout;
    ComboBoxProxy = new QComboBox(TabSheetScale);
    ComboBoxProxy->setObjectName("ComboBoxProxy");
    proxyRow->addWidget(ComboBoxProxy, 1);
    Button1 = new QPushButton(QStringLiteral("Выбрать"), TabSheetScale);
    Button1->setObjectName("Button1");
    proxyRow->addWidget(Button1);
    ps->addLayout(proxyRow);
    FrameXYZScale = new TFrameXYZ(TabSheetScale);
    FrameXYZScale->setObjectName("FrameXYZScale");
    FrameXYZPos = new TFrameXYZ(TabSheetScale);
    FrameXYZPos->setObjectName("FrameXYZPos");
    ps->addWidget(FrameXYZScale);
    ps->addWidget(FrameXYZPos);
    ps->addStretch(1);
    PageControl1->addTab(TabSheetScale, QStringLiteral("Свойства"));
    TabSheetTexture = new QWidget;
    TabSheetTexture->setObjectName("TabSheetTexture");
    // The page's pointers are copied into members, and ComboBoxTextureChange puts them together
    // again for the preview functions.
    const TTexturePage texturePage = BuildTexturePage(TabSheetTexture);
    ComboBoxTexture = texturePage.ComboBoxTexture;
    ChooseImageButton = texturePage.ChooseImageButton;
    ScrollBoxTexture = texturePage.ScrollBoxTexture;
    TextureImage = texturePage.TextureImage;
    ErrorLabel = texturePage.ErrorLabel;
    PageControl1->addTab(TabSheetTexture, QStringLiteral("Текстура"));
    middle->addWidget(PageControl1);
    main->addLayout(middle, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    ButtonOk = new QPushButton(QStringLiteral("Ok"), this);
    ButtonOk->setObjectName("ButtonOk");
    ButtonOk->setDefault(true);
    ButtonCancel = new QPushButton(QStringLiteral("Отмена"), this);
    ButtonCancel->setObjectName("ButtonCancel");
    ButtonApply = new QPushButton(QStringLiteral("Применить"), this);
    ButtonApply->setObjectName("ButtonApply");
    ButtonApply->setEnabled(false);
    buttons->addWidget(ButtonOk);
    buttons->addWidget(ButtonCancel);
    buttons->addWidget(ButtonApply);
    main->addLayout(buttons);
    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName("StatusBar");
    StatusPanel0 = new QLabel(StatusBar);
    StatusPanel0->setFixedWidth(75);
    StatusPanel0->setAlignment(Qt::AlignCenter);
    StatusPanel1 = new QLabel(StatusBar);
    StatusBar->addWidget(StatusPanel0);
    StatusBar->addWidget(StatusPanel1, 1);
    main->addWidget(StatusBar);

    connect(ButtonOk, &QPushButton::clicked, this, &TFmImport::ButtonOkClick);
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ButtonApply, &QPushButton::clicked, this, &TFmImport::ButtonApplyClick);
    connect(Button1, &QPushButton::clicked, this, &TFmImport::Button1Click);
    connect(ChooseImageButton, &QPushButton::clicked, this, &TFmImport::ChooseImageButtonClick);
    // The activated signal comes from a choice by the user and not from setCurrentIndex. Code that
    // selects an entry itself must therefore call the handler as well, as FormShow does.
    connect(ComboBoxProxy, &QComboBox::activated, this, [this](int) { ComboBoxProxyChange(); });
    connect(ComboBoxTexture, &QComboBox::activated, this, [this](int) { ComboBoxTextureChange(); });
    connect(CBTypeLinks, &QComboBox::activated, this, [this](int i) { Props.PasspLink = static_cast<uint8_t>(i); });
    SelectPasspFrame1->SetOnPassportChange([this](TSelectPasspFrame *) { enableApply(); });
    // Both frames share ParamChange, which tells them apart by the pointer it is given.
    for (TFrameXYZ *f : {FrameXYZScale, FrameXYZPos})
        f->SetOnParamChange([this](TFrameXYZ *frame) { ParamChange(frame); });
    connect(SBScaleIn, &QToolButton::clicked, this, [this] {
        const TVector3 s = Model.model ? Model.model->scale : TVector3{1, 1, 1};
        // The new scale reaches the model through the frame: SetParams notifies for each axis and
        // ParamChange stores the value, so the edits and the model stay in step. A scale of 1
        // becomes 1.1.
        FrameXYZScale->SetParams(s.x + 0.1f, s.y + 0.1f, s.z + 0.1f);
    });
    connect(SBScaleOut, &QToolButton::clicked, this, [this] {
        const TVector3 s = Model.model ? Model.model->scale : TVector3{1, 1, 1};
        // The scale edits start at 0, so a step below that ends at 0: 0.05 - 0.1 gives 0, not a
        // negative scale.
        FrameXYZScale->SetParams(s.x - 0.1f, s.y - 0.1f, s.z - 0.1f);
    });
    connect(SBHome, &QToolButton::clicked, this, [this] {
        PageControl1->setCurrentWidget(TabSheetScale);
        DoResetCamera(Model);
        FrameXYZScale->SetParams(1, 1, 1);
        refreshView();
    });
    connect(SBModel, &QToolButton::toggled, this, [this](bool down) {
        // Wire frame is drawn without lighting. DoLoadFigure repeats both settings for a newly
        // loaded scene.
        Model.scene.lighting = !down;
        SetWireFillFrame(down ? 1 : 0, Model.scene.materials);
        refreshView();
    });
    connect(SBMove, &QToolButton::toggled, this, [this](bool down) {
        if (down)
            SBRotate->setChecked(false);
        // Has to follow the unchecking above: releasing SBRotate runs its own handler, which sets
        // the arrow cursor, and this line then sets the cursor of the mode just chosen.
        GLSceneViewer1->setCursor(down ? Qt::SizeAllCursor : Qt::ArrowCursor);
    });
    connect(SBRotate, &QToolButton::toggled, this, [this](bool down) {
        if (down)
            SBMove->setChecked(false);
        GLSceneViewer1->setCursor(down ? Qt::PointingHandCursor : Qt::ArrowCursor);
    });
    GLSceneViewer1->OnMouseDown = [this](QMouseEvent *e) {
        dragging_ = true;
        lastMouse_ = e->position().toPoint();
    };
    GLSceneViewer1->OnMouseUp = [this](QMouseEvent *) { dragging_ = false; };
    GLSceneViewer1->OnMouseMove = [this](QMouseEvent *e) {
        const QPoint p = e->position().toPoint();
        if (dragging_ && SBRotate->isChecked() && Model.model) {
            const float dx = static_cast<float>(p.x() - lastMouse_.x()), dy = static_cast<float>(p.y() - lastMouse_.y());
            // One pixel is one degree: a drag of 10 to the right and 5 down turns by 5 degrees
            // about X, then by 10 about Y. Direction and up take the same turns in the same order,
            // which keeps the angle between them.
            Model.model->direction = RotateVector(RotateVector(Model.model->direction, {1, 0, 0}, dy), {0, 1, 0}, dx);
            Model.model->up = RotateVector(RotateVector(Model.model->up, {1, 0, 0}, dy), {0, 1, 0}, dx);
            refreshView();
        } else if (dragging_ && SBMove->isChecked()) {
            // 100 pixels make one unit, so a single pixel is 0.01, the smallest step the edits can
            // hold. Dragging 30 pixels to the right lowers X by 0.3. The values go through the
            // frame, and ParamChange passes them on to the model.
            FrameXYZPos->SetParams(FrameXYZPos->GetParamX() - (p.x() - lastMouse_.x()) / 100.0f,
                                   FrameXYZPos->GetParamY() + (p.y() - lastMouse_.y()) / 100.0f, 0);
        }
        // The last point moves along with the mouse, so each event applies just the distance since
        // the previous one.
        lastMouse_ = p;
        enableApply();
    };
    // A successful DoLoadFigure leaves the wait cursor on, and it is taken off here once the
    // viewer has drawn. The test matters because ordinary redraws come here with no cursor to
    // restore.
    GLSceneViewer1->OnAfterRender = [] {
        if (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
    };
}

TFmImport::~TFmImport() = default;

// Runs the dialog on the stack until it is closed and answers true for Ok alone. After Apply
// followed by Cancel the answer is false, although the object keeps what was applied.
bool TFmImport::Edit(TFigures3DFreeForm *object) {
    TFmImport form;
    form.InitForm(object);
    ApplyHostTransparency(&form);
    if (QScreen *screen = QGuiApplication::primaryScreen())
        form.move(screen->availableGeometry().center() - form.rect().center());
    return form.exec() == QDialog::Accepted;
}

QString TFmImport::folder() const {
    const QString current = CurrentDataFolder();
    // The current data folder comes first and the object's own folder is the fallback. With
    // neither, the result is empty and ResolveDataFile finds nothing.
    return current.isEmpty() && object_ ? object_->DataFolder : current;
}

void TFmImport::InitForm(TFigures3DFreeForm *object) {
    JVMOI::BringFormToDisplay(this);
    // Set before the lists are filled, because folder() may need the object's data folder.
    object_ = object;
    // A working copy: the handlers change it freely, and Cancel simply drops it.
    Props = object->Props;
    SelectPasspFrame1->ValueKind = 2;
    SelectPasspFrame1->SetPasspHead(object->Head); // counts as a change: Apply enabled
    QStringList list;
    GetProxyInFolder(folder(), list);
    ComboBoxProxy->clear();
    ComboBoxProxy->addItems(list);
    GetNameImagesInFolder(folder(), list);
    ComboBoxTexture->clear();
    ComboBoxTexture->addItems(list);
    QWidget *mimic = object->parentWidget();
    GLSceneViewer1->Background = mimic ? mimic->palette().color(QPalette::Window) : Qt::white;
    // Starts with a scene built from an empty path; FormShow then sets its camera and light and
    // may load the saved model.
    BuildModelScene(QString(), Model);
    FormShow();
}

void TFmImport::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    // FormShow runs from InitForm while the dialog is still hidden, and refreshView does not draw
    // then. The first picture is therefore requested here.
    refreshView();
}

void TFmImport::FormShow() {
    Model.scene.camera.position = {0, 0, 7};
    GLSceneViewer1->SceneScale = 2;
    Model.scene.light.parallel = true;
    Model.scene.light.direction = {0.57f, 0.57f, 0.57f};
    FrameXYZScale->SetPropertes(QStringLiteral(" Масштаб "), false);
    FrameXYZScale->SetParams(1, 1, 1);
    // The limits are lifted before any position is set; with the range of 0 to 99 a negative
    // coordinate would be clamped to 0. The scale keeps that range.
    FrameXYZPos->SetPropertes(QStringLiteral(" Положение "), true);
    if (!Props.NewObject) {
        try {
            PageControl1->setCurrentWidget(TabSheetScale);
            if (!Props.ImportFile.isEmpty()) {
                // The list has four entries, 0 to 3, so a larger stored number shows as the last
                // one.
                CBTypeLinks->setCurrentIndex(std::min<int>(Props.PasspLink, 3));
                const int index = ComboBoxProxy->findText(Props.ImportFile);
                if (index >= 0) {
                    // ComboBoxProxyChange treats the file as a new choice: it clears the texture
                    // name in Props and resets scale and position. The saved values are therefore
                    // kept aside and put back after the call.
                    const TImportProps kept = Props;
                    ComboBoxProxy->setCurrentIndex(index);
                    ComboBoxProxyChange();
                    if (Model.model) {
                        // Up and direction have no edits, so this is their way back into the
                        // model. Scale and position are set once more through the frames below,
                        // which round them to two decimals: 1.239 becomes 1.24.
                        Model.model->up = kept.Up;
                        Model.model->direction = kept.Direction;
                        Model.model->scale = kept.Scale;
                        Model.model->position = kept.Position;
                    }
                    Props.Up = kept.Up;
                    Props.Direction = kept.Direction;
                    Props.Scale = kept.Scale;
                    Props.Position = kept.Position;
                    FrameXYZPos->SetParams(kept.Position.x, kept.Position.y, kept.Position.z);
                    FrameXYZScale->SetParams(kept.Scale.x, kept.Scale.y, kept.Scale.z);
                    // The texture comes last, because ComboBoxTextureChange refuses one until
                    // ModelLoaded is set. A name that is no longer in the list gives index -1,
                    // which is handled as no texture.
                    if (!kept.TextureFile.isEmpty()) {
                        ComboBoxTexture->setCurrentIndex(ComboBoxTexture->findText(kept.TextureFile));
                        ComboBoxTextureChange();
                    }
                }
            }
        } catch (...) {
        }
    }
    refreshView();
}

void TFmImport::Button1Click() {
    if (!JVOpenDialog)
        return;
    QString file;
    bool chosen = false;
    try {
        chosen = JVOpenDialog->SelectFile(file, ModelDialogFilter(), QString(), folder());
    } catch (...) {
        chosen = false;
    }
    // A cancelled dialog, an exception and an empty name all leave the present model alone.
    if (!chosen || file.isEmpty())
        return;
    TakeChosenFile(ComboBoxProxy, file, folder(), true, this);
    ComboBoxProxyChange();
}

void TFmImport::ComboBoxProxyChange() {
    // The texture is dropped before loading. DoLoadFigure ends by applying texture_, so the
    // previous model's picture would otherwise land on the new one.
    ComboBoxTexture->setCurrentIndex(0);
    ComboBoxTextureChange();
    ApplyTexture();
    const QString name = ComboBoxProxy->currentText();
    bool loaded = false;
    try {
        loaded = !name.isEmpty() && DoLoadFigure(name);
    } catch (...) {
        loaded = false;
    }
    if (loaded) {
        Props.ImportFile = name;
        Props.NewObject = false;
    } else {
        // Without a loaded model the name is cleared, so a later Apply does not store a file that
        // could not be shown.
        Props.ImportFile.clear();
    }
    // Covers the case where no drawing has taken the wait cursor off, for example while the dialog
    // is still hidden.
    if (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    // A newly chosen model starts at the origin in its own size. The notifier carries both resets
    // into the model, which is why they come after loading.
    FrameXYZPos->SetParams(0, 0, 0);
    FrameXYZScale->SetParams(1, 1, 1);
    enableApply();
}

// Resolves the name inside the data folder, builds the scene and makes it the current one. The
// previous scene is replaced only on success; a failure clears ModelLoaded, which blocks textures
// and keeps Apply from reading the placement.
bool TFmImport::DoLoadFigure(const QString &fileName) {
    const QString path = ResolveDataFile(folder(), fileName);
    if (path.isEmpty()) {
        ModelLoaded = false;
        if (Model.model)
            Model.model->visible = false;
        refreshView();
        return false;
    }
    // Taken off again below on failure. After success it stays until the viewer has drawn or
    // ComboBoxProxyChange finishes.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString why;
    // Built in a local scene, so a file that cannot be read does not replace the one in Model.
    TModelScene scene;
    const bool ok = BuildModelScene(path, scene, &why);
    if (!ok) {
        QApplication::restoreOverrideCursor();
        platform::log::warning("Figures3D: " + path.toStdString() + ": " + why.toStdString());
        ModelLoaded = false;
        Model.model->visible = false;
        StatusPanel0->clear();
        StatusPanel1->setText(fileName);
        refreshView();
        return false;
    }
    // The new scene knows nothing of the SBModel button, so its state is carried over before the
    // scene is shown.
    scene.scene.lighting = !SBModel->isChecked();
    SetWireFillFrame(SBModel->isChecked() ? 1 : 0, scene.scene.materials);
    // The viewer's pointer to Model.scene stays valid, because the contents are moved into the
    // same member.
    Model = std::move(scene);
    ModelLoaded = true;
    ApplyTexture();
    StatusPanel0->setText(QStringLiteral("%1 tris").arg(Model.triangles));
    StatusPanel1->setText(fileName);
    DoResetCamera(Model);
    refreshView();
    return true;
}

// Brings the last material in line with texture_: a picture is set and enabled, and an empty one
// switches the texture off. It is needed again after each load, since the new scene has materials
// of its own.
void TFmImport::ApplyTexture() {
    if (!texture_.isNull() && !Model.scene.materials.empty()) {
        Model.scene.materials.back().texture = texture_;
        Model.scene.materials.back().textureEnabled = true;
    } else {
        DoTextureClear(Model.scene.materials);
    }
    refreshView();
}

void TFmImport::ComboBoxTextureChange() {
    enableApply();
    // The members are listed in the field order of TTexturePage, which this initialisation relies
    // on.
    const TTexturePage page{ComboBoxTexture, ChooseImageButton, ScrollBoxTexture, TextureImage, ErrorLabel};
    ClearTexturePreview(page);
    const int index = ComboBoxTexture->currentIndex();
    // Index 0 is the empty entry of the list and -1 means no selection; both remove the texture
    // from the model and from Props.
    if (index <= 0) {
        texture_ = QImage();
        if (!Model.scene.materials.empty())
            DoTextureClear(Model.scene.materials);
        Props.TextureFile.clear();
        refreshView();
        return;
    }
    const QString name = ComboBoxTexture->currentText();
    const QString path = ResolveDataFile(folder(), name);
    // A name that does not resolve becomes a null image and so takes the same error path as an
    // unreadable picture.
    QImage image = path.isEmpty() ? QImage() : platform::picture::readPicture(path);
    if (!image.isNull() && static_cast<qint64>(image.width()) * image.height() > kMaxTexturePixels)
        image = QImage();
    // A good picture is still refused while no model is loaded, and the message below then names
    // the missing object instead of a loading error.
    if (!image.isNull() && ModelLoaded) {
        texture_ = image;
        ShowTexturePreview(page, image);
        ApplyTexture();
        Props.TextureFile = name;
    } else {
        ShowTextureError(page, ModelLoaded ? QStringLiteral("Ошибка при загрузке изображения\n\r(") + folder() + name + ")"
                                           : QStringLiteral("Нет объекта для текстуры"));
        // texture_ is emptied as well, otherwise the next ApplyTexture would bring back the
        // previous picture.
        texture_ = QImage();
        DoTextureClear(Model.scene.materials);
        Props.TextureFile.clear();
        refreshView();
    }
}

void TFmImport::ChooseImageButtonClick() {
    const QString file = AskTexturePicture();
    if (file.isEmpty())
        return;
    TakeChosenFile(ComboBoxTexture, file, folder(), true, this);
    ComboBoxTextureChange();
}

void TFmImport::wheelEvent(QWheelEvent *event) {
    if (Model.model && !Model.model->meshes.empty()) {
        scene3d::Camera &c = Model.scene.camera;
        // A wheel notch is 120 units, so one notch multiplies the camera's distance by 1.05 or
        // divides by it: from 7 to 7.35 or to 6.67. As a power, equal turns forward and back
        // cancel out.
        const float k = static_cast<float>(std::pow(1.05, event->angleDelta().y() / 120.0));
        c.position = {c.position.x * k, c.position.y * k, c.position.z * k};
        const float distance = std::sqrt(c.position.x * c.position.x + c.position.y * c.position.y +
                                         c.position.z * c.position.z);
        // The depth follows the distance, so that zooming out does not cut the model off. At
        // distance 7.35 with radius 1 it is 14.7 + 2 = 16.7.
        c.depthOfView = 2 * distance + 2 * Model.radius;
        refreshView();
    }
    event->accept();
}

void TFmImport::ParamChange(TFrameXYZ *frame) {
    if (!Model.model)
        return;
    const int axis = frame->ChangedAxis;
    // Skips the closing 0 of SetParams and the 255 of SetNumActionNil, which name no axis.
    if (axis < 1 || axis > 3)
        return;
    const float v = axis == 1 ? frame->GetParamX() : axis == 2 ? frame->GetParamY() : frame->GetParamZ();
    // Copies one number into the model: axis 2 of FrameXYZPos, for example, goes to position.y. A
    // frame other than FrameXYZScale is taken as the position.
    TVector3 &target = frame == FrameXYZScale ? Model.model->scale : Model.model->position;
    (axis == 1 ? target.x : axis == 2 ? target.y : target.z) = v;
    refreshView();
}

void TFmImport::refreshView() {
    // The viewer gets the address of the scene and not a copy, so changes made in Model show at
    // the next Refresh. It is set even while the dialog is hidden, ready for the first drawing.
    GLSceneViewer1->External = &Model.scene;
    if (isVisible())
        GLSceneViewer1->Refresh();
}

void TFmImport::enableApply() {
    ButtonApply->setEnabled(true);
}

// Gathers the working state into Props and hands it to the object. Without an object it stops
// after updating Props.
void TFmImport::ButtonApplyClick() {
    // The placement comes from the view only while a model is loaded in it.
    if (ModelLoaded && Model.model) {
        Props.Scale = Model.model->scale;
        Props.Position = Model.model->position;
        Props.Up = Model.model->up;
        Props.Direction = Model.model->direction;
    }
    Props.TextureFile = ComboBoxTexture->currentIndex() > 0 ? ComboBoxTexture->currentText() : QString();
    if (!object_)
        return;
    object_->Head = SelectPasspFrame1->PasspHead;
    object_->Props = Props;
    ButtonApply->setEnabled(false);
    ButtonOk->setFocus();
    // Comes last, because the object is drawn from the Props that were just stored in it.
    object_->RenderingToBitamap(object_->Props);
}

void TFmImport::ButtonOkClick() {
    // Ok applies everything again, even right after Apply, so the object is rendered once more
    // before the dialog closes.
    ButtonApplyClick();
    accept();
}
