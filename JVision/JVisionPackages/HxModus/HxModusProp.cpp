/*
 * Builds and runs the dialog that edits one viewer object's file name and two visibility flags,
 * with a live preview that is itself a THxModus. The base form turns a change of the file name
 * into ShowExample or HideExample on the preview, while the check boxes write straight to it. The
 * edited object changes only in ApplyToObject, and ShowPropForm turns the dialog's result into a
 * bool.
 */
#include "HxModusProp.h"

#include <QCheckBox>
#include <QFrame>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>

namespace hxmodus {

namespace {
viewer::TViewerPropForm::TWords words() {
    return {QStringLiteral(" Свойства Modus Viewer"), QStringLiteral("Свойства Modus Viewer"),
            QStringLiteral("Новый Modus Viewer"), QStringLiteral("Modus (*.sde)|*.sde"),
            QStringLiteral("Выберите файл формата Modus")};
}
} // namespace

THxModusPropForm::THxModusPropForm() : TViewerPropForm(Host, words()) {
    setObjectName(QStringLiteral("HxModusPropForm"));
    setWindowIcon(QIcon(QStringLiteral(":/HxModus/icons/HxModusIcon.png")));
    setMinimumSize(260, 160);
    StatusVisibleCheckBox = new QCheckBox(QStringLiteral("Строка статуса"), this);
    StatusVisibleCheckBox->setObjectName(QStringLiteral("StatusVisibleCheckBox"));
    ToolBarVisibleCheckBox = new QCheckBox(QStringLiteral("Панель инструментов"), this);
    ToolBarVisibleCheckBox->setObjectName(QStringLiteral("ToolBarVisibleCheckBox"));
    FExample = new THxModus(ExamplePanel);
    FExample->setObjectName(QStringLiteral("Example"));
    // Zero size marks the preview as not shown; resizeEvent stretches it only once ShowExample has
    // given it a width.
    FExample->resize(0, 0);
    connect(StatusVisibleCheckBox, &QCheckBox::toggled, this, [this](bool on) {
        FExample->SetSDE_StatusVisible(on);
        ApplyBitBtn->setEnabled(true);
    });
    connect(ToolBarVisibleCheckBox, &QCheckBox::toggled, this, [this](bool on) {
        FExample->SetSDE_ToolbarVisible(on);
        ApplyBitBtn->setEnabled(true);
    });
    resize(450, 376);
}

THxModusPropForm::~THxModusPropForm() = default;

void THxModusPropForm::resizeEvent(QResizeEvent *event) {
    QDialog::resizeEvent(event);
    const int w = width(), h = height();
    FileEdit->setGeometry(2, 4, w - 84, 21);
    ChooseButton->setGeometry(w - 77, 2, 75, 25);
    StatusVisibleCheckBox->setGeometry(2, 30, 110, 17);
    ToolBarVisibleCheckBox->setGeometry(120, 30, 150, 17);
    // At the starting 450 by 376 the panel spans y 51 to 343 and the button row starts at 348,
    // which leaves 5 pixels between them.
    ExamplePanel->setGeometry(2, 51, w - 4, h - 84);
    OKBitBtn->setGeometry(w - 239, h - 28, 75, 25);
    CancelBitBtn->setGeometry(w - 158, h - 28, 75, 25);
    ApplyBitBtn->setGeometry(w - 77, h - 28, 75, 25);
    if (FExample->width() > 0)
        FExample->setGeometry(ExamplePanel->contentsRect());
}

void THxModusPropForm::InitForm(int x, int y, bool adding, THxModus *object) {
    // Setting the stored name can fire EditChange, which calls ShowExample or HideExample here, so
    // FExample must already exist.
    TViewerPropForm::InitForm(x, y, adding, object, object->GetSDE_FileName());
    StatusVisibleCheckBox->setChecked(object->GetSDE_StatusVisible());
    // The toggled signal fires only when the state changes, so the preview is also given the flag
    // directly.
    FExample->SetSDE_StatusVisible(StatusVisibleCheckBox->isChecked());
    ToolBarVisibleCheckBox->setChecked(object->GetSDE_ToolbarVisible());
    FExample->SetSDE_ToolbarVisible(ToolBarVisibleCheckBox->isChecked());
    // Filling the controls may have enabled Apply, so it is set after them: on for a new object,
    // off for an existing one until something changes.
    ApplyBitBtn->setEnabled(adding);
    FApplied = false;
}

void THxModusPropForm::ShowExample(const QString &fullPath) {
    FExample->SetSDE_FileName(fullPath);
    FExample->setGeometry(ExamplePanel->contentsRect());
    FExample->show();
}

void THxModusPropForm::HideExample() {
    // An empty name passes CheckFile without an error and clears the path the preview draws.
    FExample->SetSDE_FileName(QString());
    FExample->resize(0, 0);
}

void THxModusPropForm::ApplyToObject() {
    // InitForm accepts only a THxModus, which is what makes this downcast valid.
    auto *object = static_cast<THxModus *>(FObject);
    // The object gets the text as displayed, possibly relative to the project folder, and resolves
    // it itself.
    object->SetSDE_FileName(FileEdit->text());
    object->SetSDE_StatusVisible(StatusVisibleCheckBox->isChecked());
    object->SetSDE_ToolbarVisible(ToolBarVisibleCheckBox->isChecked());
}

bool ShowPropForm(THxModus *object, bool adding, int x, int y) {
    try {
        THxModusPropForm form;
        form.InitForm(x, y, adding, object);
        // An alpha of 128 becomes about 0.5 on Qt's scale of 0.0 to 1.0.
        if (Host.Transparency && Host.Transparency->GetCurrentAlphaBlend())
            form.setWindowOpacity(Host.Transparency->GetCurrentAlphaBlendValue() / 255.0);
        return form.exec() == QDialog::Accepted;
    } catch (...) {
        return false;
    }
}

} // namespace hxmodus
