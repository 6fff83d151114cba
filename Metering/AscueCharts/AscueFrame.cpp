/*
 * Builds the add-on's window around a single energy-structure frame and keeps its placement and
 * the frame's settings under one registry key. The frame receives the host's function record
 * before any settings are read. Closing saves and hides, so the same object can be shown again
 * with its state intact.
 */
#include "AscueFrame.h"

#include "RegIni.h"

#include <QCloseEvent>
#include <QVBoxLayout>

TAscueForm *AscueForm = nullptr;

QString TAscueForm::RegistryKey() { return QStringLiteral("Software\\VERAN\\LoadAnalyzer-BPL"); }

TAscueForm::TAscueForm(QWidget *host, TASCUEAddonInit *api) : QWidget(host, Qt::Window) {
    setWindowTitle(QStringLiteral("LoadAnalyzer"));
    resize(338, 553);
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    FrameAscue1 = new TFrameAscue(this, true);
    lay->addWidget(FrameAscue1);
    FrameAscue1->SetDispAPI(api);
    restorePlacement();
}

TAscueForm::~TAscueForm() {
    // Destroying some other instance must not clear the pointer to the current window.
    if (AscueForm == this)
        AscueForm = nullptr;
}

void TAscueForm::restorePlacement() {
    TRegIniFile reg(RegistryKey());
    const QString pos = QStringLiteral("Position");
    bool okL = false, okT = false, okW = false, okH = false;
    const int l = reg.ReadString(pos, QStringLiteral("Left")).toInt(&okL);
    const int t = reg.ReadString(pos, QStringLiteral("Top")).toInt(&okT);
    const int w = reg.ReadString(pos, QStringLiteral("Width")).toInt(&okW);
    const int h = reg.ReadString(pos, QStringLiteral("Height")).toInt(&okH);
    // All four values must parse, otherwise the 338 by 553 default stays. Negative left and top
    // are accepted, since a screen may lie left of or above the primary one.
    if (okL && okT && okW && okH && w > 0 && h > 0)
        setGeometry(l, t, w, h);
    FrameAscue1->ReadSettings(RegistryKey());
}

void TAscueForm::savePlacement() {
    {
        // The scope ends this object before the frame writes under the same key.
        TRegIniFile reg(RegistryKey());
        const QString pos = QStringLiteral("Position");
        const QRect g = geometry();
        reg.WriteString(pos, QStringLiteral("Left"), QString::number(g.left()));
        reg.WriteString(pos, QStringLiteral("Top"), QString::number(g.top()));
        reg.WriteString(pos, QStringLiteral("Width"), QString::number(g.width()));
        reg.WriteString(pos, QStringLiteral("Height"), QString::number(g.height()));
        reg.Sync();
    }
    FrameAscue1->WriteSettings(RegistryKey());
}

void TAscueForm::closeEvent(QCloseEvent *e) {
    savePlacement();
    hide();
    e->ignore();
}
