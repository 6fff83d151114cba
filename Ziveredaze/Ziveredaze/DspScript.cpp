/*
 * Runs a modal script editor over a print template and hands the text back when the user confirms.
 * The free function at the end builds the window, fills the editor with text derived from the
 * template, waits, and passes the edited lines on only after OK. Window geometry and the gutter
 * switch come from the registry in the constructor and go back there in done().
 */
#include "DspScript.h"

#include "Platform/Report/ScriptEdit.h"
#include "Platform/Report/ScriptSkeleton.h"
#include "Platform/Report/Template.h"
#include "Platform/Settings.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>

namespace {
const char kScriptKey[] = "Software\\VERAN\\Ziveredaze\\ScriptForm";
}

TfrmDspScript::TfrmDspScript(QWidget *parent) : QDialog(parent) {
    setObjectName("frmDspScript");
    setWindowTitle("Редактор скрипта");
    auto *lay = new QVBoxLayout(this);
    SynEdit = new platform::report::ScriptEdit(this);
    SynEdit->setObjectName("SynEdit");
    BtnOk = new QPushButton("ОК", this);
    BtnOk->setObjectName("BtnOk");
    BtnCancel = new QPushButton("Отмена", this);
    BtnCancel->setObjectName("BtnCancel");
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BtnOk);
    buttons->addWidget(BtnCancel);
    lay->addWidget(SynEdit, 1);
    lay->addLayout(buttons);
    connect(BtnOk, &QPushButton::clicked, this, [this] { done(1); });
    connect(BtnCancel, &QPushButton::clicked, this, [this] { done(2); });
    resize(600, 420);
    platform::RegistryKey key(kScriptKey);
    SynEdit->setGutterVisible(key.readBool("Gutter", false));
    const QByteArray geometry = key.read("Geometry").toByteArray();
    if (!geometry.isEmpty())
        restoreGeometry(geometry);
}

TfrmDspScript::~TfrmDspScript() = default;

void TfrmDspScript::showEvent(QShowEvent *e) {
    QDialog::showEvent(e);
    if (placed_)
        return;
    placed_ = true;
    // Inside the screen's work area, 5 pixels from its edges.
    if (const QScreen *screen = this->screen()) {
        const QRect area = screen->availableGeometry().adjusted(5, 5, -5, -5);
        QRect r = frameGeometry();
        r.setWidth(std::min(r.width(), area.width()));
        r.setHeight(std::min(r.height(), area.height()));
        // Limiting the width first keeps the clamp's upper bound from falling below its lower one,
        // which std::clamp requires. QRect::right() is left + width - 1, hence the + 1: on a 1920
        // pixel wide area starting at 0 the inner right edge is 1914, so a 600 wide frame may
        // start at 1315 at most.
        r.moveLeft(std::clamp(r.left(), area.left(), area.right() - r.width() + 1));
        r.moveTop(std::clamp(r.top(), area.top(), area.bottom() - r.height() + 1));
        move(r.topLeft());
    }
}

// Escape and the close box also end here, with 0, so the settings are stored on those ways out
// too.
void TfrmDspScript::done(int r) {
    platform::RegistryKey key(kScriptKey);
    key.write("Geometry", saveGeometry());
    key.writeBool("Gutter", SynEdit->gutterVisible());
    QDialog::done(r);
}

int EditTemplateScriptDialog(platform::report::Template &templ, QWidget *parent) {
    TfrmDspScript dlg(parent);
    const platform::report::ScriptSkeleton text = platform::report::scriptWindowText(templ);
    dlg.SynEdit->setLines(text.lines);
    dlg.SynEdit->setCaret(text.caretLine, 0);
    dlg.SynEdit->setFocus();
    if (dlg.exec() != 1)
        return 2;
    platform::report::acceptScriptWindowText(templ, dlg.SynEdit->lines());
    return 1;
}
