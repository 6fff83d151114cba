#pragma once
// What the two viewer objects (HxModus, HxVisio) share: the file reference of a mimic resolved
// against the project, the report of a missing file, and their property form.
#include "JVMOI.h"

#include <QDialog>
#include <QString>
#include <functional>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace viewer {

struct THost {
    IJVOpenDialog *OpenDialog = nullptr;
    IJVProjectInfo *ProjectInfo = nullptr;
    IJVMnemoLoadErrors *LoadErrors = nullptr;
    IJVTransparency *Transparency = nullptr;
};

// The folder of the project file ("" without a host).
QString ProjectFileFolder(const THost &host);
// A name as the file it names: "\" counts as "/"; "/..." is absolute; a drive ("D:...") or network
// ("//server/...") form names no file on this system and is kept as it is; any
// other name is relative to the project file's folder.
QString FullPath(const QString &name, const QString &projectFileFolder);
// True when the name names an existing regular file (a drive or network form never does).
bool FileExists(const QString &fullPath);
// The name a property form proposes for a chosen file: relative when it lies in or below the
// project file's folder, else the full name.
QString ProposedName(const QString &chosen, const QString &projectFileFolder);

// The file setter's check. Empty or existing: true, the full path in fullPath. Missing: false;
// the hint text is set and the message goes to the mimic's load errors while it loads (prefix
// "Объект '<word>' - "), else into the error box "'<word>' - Ошибка !".
bool CheckFile(QWidget *object, const QString &name, const THost &host, const QString &word, QString &fullPath,
               QString &hint);

// The registration's first step: makes the viewer control once; a failure shows the warning box
// ("Не найден <what>" ... "Данный объект визуализации будет недоступен", caption "<package>.bpl:
// Предупреждение!") and answers false.
bool ProbeControl(const std::function<void()> &make, const QString &what, const QString &package);

// The property form of a viewer object: the file edit with "Выбрать", a preview in ExamplePanel,
// OK, "Отмена" and "&Применить".
class TViewerPropForm : public QDialog {
    Q_OBJECT
  public:
    struct TWords {
        QString Caption;       // the form's caption until something is applied
        QString AppliedCaption; // after an apply
        QString NewCaption;    // for a new object
        QString Filter, Title; // of the open dialog
    };
    TViewerPropForm(const THost &host, const TWords &words, QWidget *parent = nullptr);

    void InitForm(int x, int y, bool adding, QWidget *object, const QString &storedName);
    bool Applied() const { return FApplied; }
    void ChooseClick();
    void EditChange();
    void ApplyClick();

    QLineEdit *FileEdit;
    QPushButton *ChooseButton;
    QFrame *ExamplePanel;
    QLabel *PanelText;
    QPushButton *OKBitBtn, *CancelBitBtn, *ApplyBitBtn;
    QWidget *FObject = nullptr;
    bool FAdding = false;
    bool FApplied = false;

  protected:
    // The preview shows the file (full path; empty for none) or is emptied and hidden.
    virtual void ShowExample(const QString &fullPath) = 0;
    virtual void HideExample() = 0;
    // Writes the form into the object (its file setter and what else the form edits).
    virtual void ApplyToObject() = 0;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

    THost host_;
    TWords words_;
    QPoint dragOffset_;
    bool dragging_ = false;
};

} // namespace viewer
