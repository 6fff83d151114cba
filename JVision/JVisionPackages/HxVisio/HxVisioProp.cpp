/*
 * Runs the modal property dialog of a Visio viewer object. ShowPropForm builds the form, fills it
 * through InitForm and reports whether it was accepted. The preview is a second THxVisio inside
 * the form, so showing a file there leaves the edited object alone; that object gets the name only
 * in ApplyToObject.
 */
#include "HxVisioProp.h"

#include <QApplication>
#include <QFrame>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>

namespace hxvisio {

namespace {
viewer::TViewerPropForm::TWords words() {
    return {QStringLiteral("Свойства Microsoft Visio Viewer"), QStringLiteral("Свойства Microsoft Visio Viewer"),
            QStringLiteral("Новый Microsoft Visio Viewer"), QStringLiteral("MS Visio (*.vsd)|*.vsd"),
            QStringLiteral("Выберите файл Microsoft Visio")};
}
} // namespace

THxVisioPropForm::THxVisioPropForm() : TViewerPropForm(Host, words()) {
    setObjectName(QStringLiteral("HxVisioPropForm"));
    setWindowIcon(QIcon(QStringLiteral(":/HxVisio/icons/HXVISIOICON.png")));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    setMinimumSize(300, 200);
    FExample = new THxVisio(ExamplePanel);
    FExample->setObjectName(QStringLiteral("Example"));
    FExample->hide();
    resize(392, 273);
}

// Everything hangs on the right and bottom edges. At a width of 392 the file box spans 2 to 311
// and the choose button starts at 315.
void THxVisioPropForm::resizeEvent(QResizeEvent *event) {
    QDialog::resizeEvent(event);
    const int w = width(), h = height();
    FileEdit->setGeometry(2, 6, w - 83, 21);
    ChooseButton->setGeometry(w - 77, 4, 75, 25);
    ExamplePanel->setGeometry(2, 34, w - 4, h - 67);
    OKBitBtn->setGeometry(w - 239, h - 28, 75, 25);
    CancelBitBtn->setGeometry(w - 158, h - 28, 75, 25);
    ApplyBitBtn->setGeometry(w - 77, h - 28, 75, 25);
    FExample->setGeometry(ExamplePanel->contentsRect());
}

void THxVisioPropForm::InitForm(int x, int y, bool adding, THxVisio *object) {
    TViewerPropForm::InitForm(x, y, adding, object, object->GetVisio_FileName());
    // Apply starts out enabled only for an object that is just being added.
    ApplyBitBtn->setEnabled(adding);
    FApplied = false;
}

void THxVisioPropForm::ShowExample(const QString &fullPath) {
    // The drawing is converted on this thread, so the window does not respond until it is done.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    FExample->setGeometry(ExamplePanel->contentsRect());
    FExample->show();
    FExample->SetVisio_FileName(fullPath);
    QApplication::restoreOverrideCursor();
}

void THxVisioPropForm::HideExample() {
    FExample->SetVisio_FileName(QString());
    FExample->hide();
}

void THxVisioPropForm::ApplyToObject() {
    // The cast holds because InitForm accepts nothing but a THxVisio.
    static_cast<THxVisio *>(FObject)->SetVisio_FileName(FileEdit->text());
}

bool ShowPropForm(THxVisio *object, bool adding, int x, int y) {
    try {
        THxVisioPropForm form;
        form.InitForm(x, y, adding, object);
        // Scales the host's 0 to 255 to Qt's 0 to 1, so 51 becomes 0.2.
        if (Host.Transparency && Host.Transparency->GetCurrentAlphaBlend())
            form.setWindowOpacity(Host.Transparency->GetCurrentAlphaBlendValue() / 255.0);
        return form.exec() == QDialog::Accepted;
    } catch (...) {
        return false;
    }
}

} // namespace hxvisio
