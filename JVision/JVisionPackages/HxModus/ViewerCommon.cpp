/*
 * Holds what viewer packages share: resolving file names against the project folder, reporting
 * missing files, probing a control and the base of the property dialog. In the dialog, the stored
 * name and a newly chosen one both go through FileEdit, whose change signal runs EditChange to
 * pick the preview or an error text. The enabled state of the Apply button doubles as the mark for
 * pending changes, and FApplied decides the dialog's result however it is closed.
 */
#include "ViewerCommon.h"

#include "Platform/MessageBox.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace viewer {

namespace {
// A drive ("D:") or network ("//server") form: names nothing on this system.
bool foreignForm(const QString &name) {
    // Static, so the pattern is built once. It needs only a letter and a colon, so "D:a.sde"
    // matches as well as "D:/a.sde".
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:"));
    return drive.match(name).hasMatch() || name.startsWith(QLatin1String("//"));
}
} // namespace

// Gives an empty string if there is no project service, if the service throws, or if the project
// has no file name yet.
QString ProjectFileFolder(const THost &host) {
    if (!host.ProjectInfo)
        return {};
    QString file;
    try {
        host.ProjectInfo->GetProjectFileName(file);
    } catch (...) {
        return {};
    }
    if (file.isEmpty())
        return {};
    return QFileInfo(file).absolutePath();
}

// Turns a stored name into a full path with forward slashes. With the folder "/p", "d\a.sde"
// becomes "/p/d/a.sde", "/x/../a.sde" becomes "/a.sde", and "D:\a.sde" becomes "D:/a.sde" without
// the folder.
QString FullPath(const QString &name, const QString &projectFileFolder) {
    if (name.isEmpty())
        return {};
    QString n = name;
    n.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Names starting with "//" skip cleanPath, which can collapse the double slash and make them
    // look like local paths.
    if (n.startsWith(QLatin1Char('/')) || foreignForm(n))
        return n.startsWith(QLatin1String("//")) || foreignForm(n) ? n : QDir::cleanPath(n);
    return QDir::cleanPath(projectFileFolder + QLatin1Char('/') + n);
}

bool FileExists(const QString &fullPath) {
    // Drive and network forms count as missing without asking the file system.
    if (fullPath.isEmpty() || foreignForm(fullPath))
        return false;
    const QFileInfo info(fullPath);
    return info.exists() && info.isFile();
}

// Prefers a name relative to the project folder, for files inside it. With the folder "/p",
// "/p/d/a.sde" becomes "d/a.sde", while "/q/a.sde" would need ".." and so stays a full path.
QString ProposedName(const QString &chosen, const QString &projectFileFolder) {
    if (projectFileFolder.isEmpty())
        return chosen;
    const QString full = QDir::cleanPath(chosen);
    const QString relative = QDir(projectFileFolder).relativeFilePath(full);
    // relativeFilePath can return an absolute path when no relative one exists, hence the second
    // test.
    if (!relative.startsWith(QLatin1String("..")) && !QDir::isAbsolutePath(relative))
        return relative;
    return full;
}

// Returns true for an empty name or an existing file. Otherwise it fills hint with the message and
// reports the error once, in the host's list or in a message box. fullPath is set in both cases.
bool CheckFile(QWidget *object, const QString &name, const THost &host, const QString &word, QString &fullPath,
               QString &hint) {
    hint.clear();
    fullPath = FullPath(name, ProjectFileFolder(host));
    if (name.isEmpty() || FileExists(fullPath))
        return true;
    const QString message = QStringLiteral("Файл '") + fullPath + QStringLiteral("' не найден");
    hint = message;
    bool listed = false;
    try {
        listed = host.LoadErrors &&
                 host.LoadErrors->AddMnemoLoadError(object, QStringLiteral("Объект '") + word + QStringLiteral("' - ") +
                                                                message);
    } catch (...) {
        // An exception counts as not listed, so the user still gets the message box below.
        listed = false;
    }
    if (!listed)
        platform::showMessageBox(QStringLiteral("'") + word + QStringLiteral("' - Ошибка !"), message,
                                 platform::MessageIcon::Error, platform::MessageButtons::Ok);
    return false;
}

// Runs make and returns true if it does not throw. On failure the user is warned that the object
// will be unavailable, with the exception's text in parentheses, or empty parentheses if it is not
// a std::exception.
bool ProbeControl(const std::function<void()> &make, const QString &what, const QString &package) {
    try {
        make();
        return true;
    } catch (const std::exception &e) {
        platform::showMessageBox(package + QStringLiteral(".bpl: Предупреждение!"),
                                 QStringLiteral("Не найден ") + what + QStringLiteral("\n\r(") +
                                     QString::fromUtf8(e.what()) + QStringLiteral(")\n\rДанный объект визуализации будет недоступен"),
                                 platform::MessageIcon::Warning, platform::MessageButtons::Ok);
    } catch (...) {
        platform::showMessageBox(package + QStringLiteral(".bpl: Предупреждение!"),
                                 QStringLiteral("Не найден ") + what +
                                     QStringLiteral("\n\r()\n\rДанный объект визуализации будет недоступен"),
                                 platform::MessageIcon::Warning, platform::MessageButtons::Ok);
    }
    return false;
}

// ---------------------------------------------------------------------------------------------

TViewerPropForm::TViewerPropForm(const THost &host, const TWords &words, QWidget *parent)
    : QDialog(parent), host_(host), words_(words) {
    setWindowTitle(words.Caption);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(11);
    setFont(font);
    FileEdit = new QLineEdit(this);
    FileEdit->setObjectName(QStringLiteral("FileEdit"));
    // The user cannot type here; the text changes through setText in InitForm and ChooseClick.
    FileEdit->setReadOnly(true);
    ChooseButton = new QPushButton(QStringLiteral("Выбрать"), this);
    ChooseButton->setObjectName(QStringLiteral("ChooseButton"));
    ExamplePanel = new QFrame(this);
    ExamplePanel->setObjectName(QStringLiteral("ExamplePanel"));
    ExamplePanel->setFrameShape(QFrame::Panel);
    ExamplePanel->setFrameShadow(QFrame::Sunken);
    ExamplePanel->setAutoFillBackground(true);
    PanelText = new QLabel(ExamplePanel);
    PanelText->setObjectName(QStringLiteral("PanelText"));
    PanelText->setAlignment(Qt::AlignCenter);
    PanelText->setStyleSheet(QStringLiteral("color: red"));
    // The layout places only the message label; the derived form positions the dialog's other
    // controls itself.
    auto *pl = new QVBoxLayout(ExamplePanel);
    pl->setContentsMargins(2, 2, 2, 2);
    pl->addWidget(PanelText);
    OKBitBtn = new QPushButton(QStringLiteral("ОК"), this);
    OKBitBtn->setObjectName(QStringLiteral("OKBitBtn"));
    OKBitBtn->setDefault(true);
    CancelBitBtn = new QPushButton(QStringLiteral("Отмена"), this);
    CancelBitBtn->setObjectName(QStringLiteral("CancelBitBtn"));
    ApplyBitBtn = new QPushButton(QStringLiteral("&Применить"), this);
    ApplyBitBtn->setObjectName(QStringLiteral("ApplyBitBtn"));
    ApplyBitBtn->setEnabled(false);
    // textChanged also fires for setText, unlike textEdited, and the preview depends on that.
    connect(FileEdit, &QLineEdit::textChanged, this, &TViewerPropForm::EditChange);
    connect(ChooseButton, &QPushButton::clicked, this, &TViewerPropForm::ChooseClick);
    connect(ApplyBitBtn, &QPushButton::clicked, this, &TViewerPropForm::ApplyClick);
    connect(OKBitBtn, &QPushButton::clicked, this, [this] {
        // An enabled Apply button means there are changes not yet written to the object, so OK
        // writes them first.
        if (ApplyBitBtn->isEnabled())
            ApplyClick();
        done(FApplied ? QDialog::Accepted : QDialog::Rejected);
    });
    // Cancel does not undo an earlier Apply, so the dialog still reports Accepted after one.
    connect(CancelBitBtn, &QPushButton::clicked, this, [this] { done(FApplied ? QDialog::Accepted : QDialog::Rejected); });
}

void TViewerPropForm::InitForm(int x, int y, bool adding, QWidget *object, const QString &storedName) {
    move(x, y);
    JVMOI::BringFormToDisplay(this);
    FObject = object;
    FAdding = adding;
    if (adding)
        setWindowTitle(words_.NewCaption);
    // The panel takes the background colour of the object's parent, so the preview looks as it
    // would in place; without an object or parent it keeps its own.
    if (QWidget *mimic = object ? object->parentWidget() : nullptr) {
        QPalette pal = ExamplePanel->palette();
        pal.setColor(QPalette::Window, mimic->palette().color(mimic->backgroundRole()));
        ExamplePanel->setPalette(pal);
    }
    // Must come before setText: a stored name triggers EditChange, which replaces or hides this
    // text. An empty one changes nothing in a new form and fires no signal, so the text stays.
    PanelText->setText(QStringLiteral("Файл не выбран"));
    FileEdit->setText(storedName);
}

void TViewerPropForm::ChooseClick() {
    QString name;
    bool chosen = false;
    try {
        chosen = host_.OpenDialog && host_.OpenDialog->SelectFile(name, words_.Filter, words_.Title, QString());
    } catch (...) {
        chosen = false;
    }
    // A cancelled dialog, an absent service and an exception all leave the current name untouched.
    if (!chosen || name.isEmpty())
        return;
    FileEdit->setText(ProposedName(name, ProjectFileFolder(host_)));
}

void TViewerPropForm::EditChange() {
    const QString text = FileEdit->text();
    const QString full = FullPath(text, ProjectFileFolder(host_));
    // Empty text is not an error: it shows an empty preview instead of the "not found" message.
    if (text.isEmpty() || FileExists(full)) {
        PanelText->clear();
        PanelText->hide();
        ShowExample(full);
    } else {
        HideExample();
        PanelText->setText(QStringLiteral("Файл не найден !"));
        PanelText->show();
    }
    ApplyBitBtn->setEnabled(true);
}

void TViewerPropForm::ApplyClick() {
    // The virtual call does the writing; if it throws, FApplied and the button keep their state.
    ApplyToObject();
    FApplied = true;
    setWindowTitle(words_.AppliedCaption);
    ApplyBitBtn->setEnabled(false);
}

void TViewerPropForm::mousePressEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton) {
        dragging_ = true;
        // Remembers where in the window it was grabbed: cursor at (500, 300) and frame at (450,
        // 280) give (50, 20), so moving the cursor to (510, 300) puts the window at (460, 280).
        dragOffset_ = event->globalPosition().toPoint() - frameGeometry().topLeft();
    }
    QDialog::mousePressEvent(event);
}

void TViewerPropForm::mouseMoveEvent(QMouseEvent *event) {
    // The button state is tested as well, so movement with the left button up does not drag the
    // window.
    if (dragging_ && (event->buttons() & Qt::LeftButton))
        move(event->globalPosition().toPoint() - dragOffset_);
    QDialog::mouseMoveEvent(event);
}

void TViewerPropForm::closeEvent(QCloseEvent *event) {
    setResult(FApplied ? QDialog::Accepted : QDialog::Rejected);
    QDialog::closeEvent(event);
}

// The Escape key ends up here, as does the base closeEvent of a visible dialog, so these ways out
// also return Accepted after an Apply.
void TViewerPropForm::reject() {
    done(FApplied ? QDialog::Accepted : QDialog::Rejected);
}

} // namespace viewer
