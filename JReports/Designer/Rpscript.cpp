/*
 * Runs a script editor as a modal dialog that lives on the stack for one use. The constructor lays
 * it out and then applies the stored settings; EditTemplateScript fills it, runs it and copies the
 * text back only after OK. Ending the dialog goes through done, which stores the settings before
 * the base class closes the window.
 */
#include "Rpscript.h"

#include "Platform/Report/ScriptEdit.h"
#include "Platform/Settings.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace jreports {

namespace {
const QString kScriptFormKey = QStringLiteral("Software\\VERAN\\JReports\\ScriptForm");
}

TfrmRpScript::TfrmRpScript(QWidget *parent) : QDialog(parent) {
    setObjectName("frmRpScript");
    setWindowTitle(QStringLiteral("Редактор скрипта"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setProperty("helpContext", kHelpContext);
    setMinimumSize(175, 140);
    resize(640, 480);
    auto *lay = new QVBoxLayout(this);
    vgrScriptEdit = new platform::report::ScriptEdit(this);
    vgrScriptEdit->setObjectName("vgrScriptEdit");
    vgrScriptEdit->setGutterVisible(false);
    lay->addWidget(vgrScriptEdit, 1);
    auto *buttons = new QDialogButtonBox(this);
    BtnOk = buttons->addButton(QStringLiteral("ОК"), QDialogButtonBox::AcceptRole);
    BtnOk->setObjectName("BtnOk");
    BtnCncl = buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    BtnCncl->setObjectName("BtnCncl");
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    lay->addWidget(buttons);
    // Read after the defaults above, so a missing key leaves the 640 by 480 size or the hidden
    // gutter in place.
    platform::RegistryKey form(kScriptFormKey);
    if (form.contains("Placement"))
        restoreGeometry(form.read("Placement").toByteArray());
    if (form.contains("vgrScriptEdit.GutterVisible"))
        vgrScriptEdit->setGutterVisible(form.readBool("vgrScriptEdit.GutterVisible", false));
}

TfrmRpScript::~TfrmRpScript() {
    savePlacement();
}

void TfrmRpScript::done(int result) {
    savePlacement();
    QDialog::done(result);
}

// Both done and the destructor call this: saved_ lets the first call write and makes the second do
// nothing, while a dialog destroyed without done still stores its settings.
void TfrmRpScript::savePlacement() {
    if (saved_)
        return;
    saved_ = true;
    platform::RegistryKey form(kScriptFormKey);
    form.write("Placement", saveGeometry());
    form.writeBool("vgrScriptEdit.GutterVisible", vgrScriptEdit->gutterVisible());
    form.sync();
}

bool EditTemplateScript(QStringList &lines, int caretLine, QWidget *parent) {
    TfrmRpScript dlg(parent);
    dlg.vgrScriptEdit->setLines(lines);
    // Set after the lines, because the caret's line number refers to the text just loaded.
    dlg.vgrScriptEdit->setCaret(caretLine, 0);
    dlg.vgrScriptEdit->setFocus();
    if (dlg.exec() != QDialog::Accepted)
        return false;
    lines = dlg.vgrScriptEdit->lines();
    return true;
}

} // namespace jreports
