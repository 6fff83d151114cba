/*
 * Creates and fills the package's single information window, which the package state holds in
 * infoWindow. Instance makes the window when needed, Existing only looks it up, and SetInfo
 * changes the text, colours and size together.
 */
#include "DspJInfo.h"

#include "PkgState.h"

#include "Platform/Color.h"

#include <QLabel>
#include <QVBoxLayout>

TfrmDspJInfo::TfrmDspJInfo() : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("frmDspJInfo"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setAutoFillBackground(true);
    LblInfo = new QLabel(this);
    LblInfo->setObjectName(QStringLiteral("LblInfo"));
    // The label paints no background of its own, so the window's colour shows behind the text.
    LblInfo->setAttribute(Qt::WA_TranslucentBackground);
    LblInfo->setAutoFillBackground(false);
    LblInfo->setTextFormat(Qt::PlainText);
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(2, 2, 2, 2);
    l->addWidget(LblInfo);
    // Ties the window's size to the layout's size hint, so it follows the text.
    l->setSizeConstraint(QLayout::SetFixedSize);
    SetInfo(QString(), platform::color::clInfoBk, TFont());
}

TfrmDspJInfo::~TfrmDspJInfo() = default;

void TfrmDspJInfo::SetInfo(const QString &text, TColor back, const TFont &font) {
    QPalette p = palette();
    p.setColor(QPalette::Window, platform::color::toQColor(back));
    setPalette(p);
    QPalette lp = LblInfo->palette();
    // The text colour goes through the palette because a QFont carries no colour.
    lp.setColor(QPalette::WindowText, platform::color::toQColor(font.Color));
    LblInfo->setPalette(lp);
    LblInfo->setFont(font.toQFont());
    LblInfo->setText(text);
    adjustSize();
}

QString TfrmDspJInfo::Text() const {
    return LblInfo->text();
}

TfrmDspJInfo *TfrmDspJInfo::Existing() {
    // Gives null when no window is stored, as qobject_cast passes null through; code that only
    // hides or moves the window can therefore avoid creating one.
    return qobject_cast<TfrmDspJInfo *>(dsppkg::state().infoWindow.data());
}

TfrmDspJInfo *TfrmDspJInfo::Instance() {
    if (TfrmDspJInfo *w = Existing())
        return w;
    auto *w = new TfrmDspJInfo;
    dsppkg::state().infoWindow = w;
    return w;
}
