/*
 * Shows a mnemo in a top-level window of its own and lists its load errors in a separate dialog.
 * ShowPopUpMnemo brings an open window forward or makes a new one, puts the mnemo inside and loads
 * it; a failed load shows the errors and closes the window again. Closing hands the mnemo back to
 * the main scroll box before the window is deleted, and the show and hide events restore and save
 * the window's place in the extension settings.
 */
#include "PopUpMnemo.h"

#include "GlobVars.h"
#include "Globals.h"
#include "JVSettings.h"
#include "Log.h"
#include "Mnemo.h"
#include "XmlFiles.h"
#include <QScrollArea>

#include "CommonUnits/Darivevode.h"
#include "Platform/Log.h"
#include "Platform/MessageBox.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <cmath>

namespace {

// A QPointer turns null when its form is deleted, so this never dangles.
QPointer<TMnemoLoadErrorsForm> lastErrors;

// Skips the first character of the GUID text and keeps the next 36, the length of a GUID without
// braces. The prefix makes it usable as an XML element name, which may not begin with a digit.
QByteArray guidKey(const TGUID &id) { return (QStringLiteral("GUID_") + jv::guidText(id).mid(1, 36)).toUtf8(); }

// Scales 0..255 to the 0..1 that Qt expects: 51 gives 0.2.
double alphaOpacity() { return JVSettings().AlphaBlend ? JVSettings().AlphaBlendValue / 255.0 : 1.0; }

} // namespace

QList<TPopUpMnemoForm *> &PopUpMnemoList() {
    static QList<TPopUpMnemoForm *> list;
    return list;
}

TPopUpMnemoForm *FindPopUpForm(const TMnemo *mnemo) {
    for (TPopUpMnemoForm *f : PopUpMnemoList())
        if (f->Mnemo() == mnemo)
            return f;
    return nullptr;
}

TPopUpMnemoForm::TPopUpMnemoForm(TMnemo *mnemo)
    : QWidget(nullptr, JVSettings().PopUpFormHasTaskbarButton ? Qt::Window : Qt::Tool | Qt::WindowStaysOnTopHint),
      mnemo_(mnemo) {
    setObjectName(QStringLiteral("PopUpMnemoForm"));
    setWindowTitle(QStringLiteral("Всплывающая мнемосхема"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowOpacity(alphaOpacity());
}

// Covers a form destroyed without being closed; after closeEvent the form is already off the list
// and this does nothing.
TPopUpMnemoForm::~TPopUpMnemoForm() { PopUpMnemoList().removeAll(this); }

void TPopUpMnemoForm::FitToMnemo() {
    if (mnemo_)
        setFixedSize(mnemo_->size());
}

void TPopUpMnemoForm::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // A PopUpMax window keeps the geometry ShowPopUpMnemo gave it.
    if (!mnemo_ || mnemo_->PopUpMax)
        return;
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // The centre is also the fallback when no complete saved place is found or reading it throws.
    move(screen.center() - QPoint(width() / 2, height() / 2));
    if (!mnemo_->ScreenCenter) {
        try {
            pugi::xml_node n = ExtensionSettingsNode(QStringLiteral("PopUpMnemos")).child(guidKey(mnemo_->ID).constData());
            if (n && n.child("L") && n.child("T"))
                move(n.child("L").text().as_int(), n.child("T").text().as_int());
        } catch (...) {
        }
    }
    JVMOI::BringFormToDisplay(this);
}

void TPopUpMnemoForm::hideEvent(QHideEvent *event) {
    QWidget::hideEvent(event);
    if (!mnemo_ || mnemo_->ScreenCenter || mnemo_->PopUpMax)
        return;
    try {
        pugi::xml_node places = ExtensionSettingsNode(QStringLiteral("PopUpMnemos"));
        if (!places)
            return;
        const QByteArray key = guidKey(mnemo_->ID);
        pugi::xml_node n = places.child(key.constData());
        if (!n)
            n = places.append_child(key.constData());
        for (const char *name : {"L", "T"}) {
            pugi::xml_node c = n.child(name);
            if (!c)
                c = n.append_child(name);
            // "L" stores x and "T" stores y, the pair showEvent needs together.
            c.text().set(name[0] == 'L' ? x() : y());
        }
        SetExtensionSettingsModified(true);
    } catch (...) {
    }
}

void TPopUpMnemoForm::closeEvent(QCloseEvent *event) {
    // A repeated close must not detach and unload the mnemo a second time.
    if (closed_) {
        event->accept();
        return;
    }
    closed_ = true;
    // Hiding comes first so that hideEvent can still save the window's place.
    hide();
    PopUpMnemoList().removeAll(this);
    if (TMnemo *m = mnemo_) {
        m->Hide();
        // The form is deleted on close and a QWidget deletes its children, so the mnemo must leave
        // it here. Without a scroll box widget it is left with no parent.
        m->setParent(MainScrollBox() && MainScrollBox()->widget() ? MainScrollBox()->widget() : nullptr);
        m->hide();
        if (!m->NeverUnload)
            m->Unload();
        if (CurrentMnemo() == m)
            SetCurrentMnemo(nullptr);
    }
    event->accept();
}

void TPopUpMnemoForm::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ShowPopUpMnemo(TMnemo *mnemo) {
    if (!mnemo)
        return;
    if (TPopUpMnemoForm *f = FindPopUpForm(mnemo)) {
        f->show();
        f->raise();
        f->activateWindow();
        return;
    }
    // The check precedes any creation, so a refusal leaves nothing to undo.
    if (mnemo->Engineering && !Sh_CheckAction("EngMnem", 0, 1))
        return;
    auto *form = new TPopUpMnemoForm(mnemo);
    PopUpMnemoList().append(form);
    mnemo->setParent(form);
    mnemo->move(0, 0);
    if (mnemo->Load(false)) {
        if (mnemo->PopUpMax) {
            const QRect screen = QGuiApplication::primaryScreen()->geometry();
            form->setGeometry(screen);
            // The smaller ratio makes the whole mnemo fit: 960x720 on a 1920x1080 screen gives 2.0
            // and 1.5, so 1.5 is used. The lower bound of 1 prevents division by zero.
            const double s = std::min(double(screen.width()) / std::max(1, mnemo->Width),
                                      double(screen.height()) / std::max(1, mnemo->Height));
            mnemo->SetScaleAt(0, 0, true, s);
        }
        mnemo->NotifyAlarms();
        form->setWindowTitle(mnemo->Name);
        // Takes the mnemo's size as it stands now, so it has to follow loading and scaling.
        form->FitToMnemo();
        mnemo->show();
        form->show();
    } else {
        ShowMnemoLoadErrors(mnemo->LoadErrors);
        mnemo->LoadErrors.clear();
        // Closing, not deleting, runs closeEvent, which takes the mnemo out of the form.
        form->close();
    }
}

void CloseAllPopUpMnemos() {
    // The loop ends because closeEvent removes each form from the list.
    while (!PopUpMnemoList().isEmpty())
        PopUpMnemoList().last()->close();
}

// ---------------------------------------------------------------------------------------------

TMnemoLoadErrorsForm::TMnemoLoadErrorsForm(const QStringList &errors, QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("MnemoLoadErrorsForm"));
    setWindowTitle(QStringLiteral(" Ошибки при загрузке мнемосхемы"));
    setWindowOpacity(alphaOpacity());
    auto *layout = new QVBoxLayout(this);
    auto *memo = new QPlainTextEdit(this);
    memo->setObjectName(QStringLiteral("Memo"));
    memo->setReadOnly(true);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QStringList lines;
    for (const QString &e : errors) {
        lines << e << QStringLiteral("#");
    }
    // Drops the "#" after the last error, so A and B read as A, #, B.
    if (!lines.isEmpty())
        lines.removeLast();
    memo->setPlainText(lines.join(QLatin1Char('\n')));
    layout->addWidget(memo);
    auto *ok = new QPushButton(QStringLiteral("ОК"), this);
    ok->setObjectName(QStringLiteral("OKButton"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(ok, 0, Qt::AlignHCenter);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // On a 1920x1080 screen left is 240 and top 360, which leaves a window of 1440x360.
    const int left = static_cast<int>(std::lround(screen.width() / 8.0));
    const int top = static_cast<int>(std::lround(screen.height() / 3.0));
    setGeometry(left, top, screen.width() - 2 * left, screen.height() - 2 * top);
}

void TMnemoLoadErrorsForm::mousePressEvent(QMouseEvent *event) {
    // Remembers where in the window the press fell, so that dragging keeps that point under the
    // cursor.
    drag_ = event->globalPosition().toPoint() - pos();
    QDialog::mousePressEvent(event);
}

void TMnemoLoadErrorsForm::mouseMoveEvent(QMouseEvent *event) {
    if (event->buttons() & Qt::LeftButton)
        move(event->globalPosition().toPoint() - drag_);
}

TMnemoLoadErrorsForm *LastMnemoLoadErrorsForm() { return lastErrors.data(); }

void ShowMnemoLoadErrors(const QStringList &errors) {
    if (errors.isEmpty())
        return;
    // At most one errors window is kept; deleting null is harmless on the first call.
    delete lastErrors.data();
    auto *form = new TMnemoLoadErrorsForm(errors);
    // The form must outlive exec, since LastMnemoLoadErrorsForm still returns it until the next
    // errors replace it.
    form->setAttribute(Qt::WA_DeleteOnClose, false);
    lastErrors = form;
    // Without boxes (headless runs) the errors go to the log and the window stays for a look.
    if (!platform::guiAvailable() || qEnvironmentVariableIsSet("VERAN_NO_MESSAGE_BOXES")) {
        for (const QString &e : errors)
            platform::log::warning("JVision: " + e.toStdString());
        return;
    }
    form->exec();
}
