/*
 * Carries a control dialog from opening to closing and reaches the host through two shared
 * pointers. BeginCommand puts the form into its wait state, and ExecuteCommand writes Passp, ends
 * that state and closes the form, so they are called in this order. While busy_ is set, Escape and
 * the close button do nothing. The ways of closing meet in done, which first closes the
 * information window and then calls Closing.
 */
#include "UprBase.h"

#include "Platform/FileTime.h"
#include "Platform/Format/Format.h"
#include "Platform/MessageBox.h"

#include <QCloseEvent>
#include <QDateTime>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWindow>

namespace {
// Both pointers are borrowed and are not deleted here. Whoever sets them must reset them before
// the host object goes away.
IJVParamPicker *uprPicker = nullptr;
IJVWritePas *uprWriter = nullptr;
} // namespace

void SetUprHost(IJVParamPicker *picker, IJVWritePas *writer) {
    uprPicker = picker;
    uprWriter = writer;
}
IJVParamPicker *UprParamPicker() {
    return uprPicker;
}
IJVWritePas *UprWritePas() {
    return uprWriter;
}

bool UprPasspInfo(const TPasspHead &head, TPasspInfo &info) {
    // Clears what an earlier call may have left, since the test of Cipher below relies on it.
    info = TPasspInfo{};
    bool known = false;
    try {
        if (uprPicker)
            known = uprPicker->GetPasspInfo(&head, &info);
    } catch (...) {
        known = false;
    }
    // A host may report an unknown passport and still fill the record; a non-empty Cipher then
    // keeps its texts, and the result is still false.
    if (!known && info.Cipher.isEmpty()) {
        // The host's texts for a passport it does not know.
        info.StationName = QStringLiteral("Имя станции неизвестно");
        info.StationOSName = QStringLiteral("Имя ОС станции неизвестно");
        info.PasspTypeName = QStringLiteral("Название типа паспорта неизвестно");
        info.Cipher = QStringLiteral("Шифр параметра неизвестен");
        info.GroupName = QStringLiteral("Имя группы неизвестно");
        info.ParamName = QStringLiteral("Наименование параметра неизвестно");
        info.Units = QStringLiteral("Единицы измерения неизвестны");
        info.UpMeasuringBorder = info.UpWarningBorder = info.UpAlarmBorder = 100;
        info.DownMeasuringBorder = info.DownWarningBorder = info.DownAlarmBorder = 0;
    }
    return known;
}

QString UprFailureText(const QString &errorText) {
    return QStringLiteral("Не удалось записать значение в паспорт") + QStringLiteral("\n\r( ") + errorText +
           QStringLiteral(" )");
}

void ShowUprFailure(QWidget *parent, const QString &errorText) {
    if (errorText.isEmpty())
        return;
    platform::showMessageBox(QStringLiteral(" Ошибка !"), UprFailureText(errorText), platform::MessageIcon::Error,
                             platform::MessageButtons::Ok, parent);
}

void StampNow(TPassp &passp) {
    const TDateTime local = platform::dateTimeFromQDateTime(QDateTime::currentDateTime());
    passp.Time = platform::toInt64(JVMOI::DateTimeToFileTime(local));
}

QString UprElapsedText(qint64 milliseconds) {
    // 12345 ms is 12.345 s and comes out as "12.35".
    return QString::fromStdString(platform::format::formatFloat("0.00", double(milliseconds) / 1000.0));
}

// The child widgets belong to the form through their parent. OKBtn is left unconnected here, so
// the derived dialog has to connect it.
TUprForm::TUprForm(const QString &caption, const QString &hint, const QString &infoName) : QDialog(nullptr) {
    setWindowTitle(caption);
    setToolTip(hint);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(251, 98);
    // The dialogs keep the classic 8-point face of the HMI's forms whatever the screen.
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(11);
    setFont(f);

    OKBtn = new QPushButton(QStringLiteral("&ОК"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    // The three buttons are 75 wide at 4, 88 and 172, which leaves gaps of 9 between them and 4 at
    // both edges of the 251 wide form.
    OKBtn->setGeometry(4, 68, 75, 25);
    OKBtn->setDefault(true);
    OKBtn->setAutoDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("О&тмена"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->setGeometry(88, 68, 75, 25);
    // A button with auto-default on takes over Enter when it has the focus. Turning it off here
    // and for InfoBtn leaves Enter to OK.
    CancelBtn->setAutoDefault(false);
    InfoBtn = new QPushButton(QStringLiteral("Информация"), this);
    InfoBtn->setObjectName(infoName);
    InfoBtn->setGeometry(172, 68, 75, 25);
    InfoBtn->setAutoDefault(false);

    WaitStaticText = new QLabel(QStringLiteral("Подождите, идёт выполнение команды"), this);
    WaitStaticText->setObjectName(QStringLiteral("WaitStaticText"));
    WaitStaticText->setAlignment(Qt::AlignCenter);
    WaitStaticText->setGeometry(6, 40, 239, 18);
    // The label lies over the value controls, so it needs a filled background to stay readable.
    WaitStaticText->setAutoFillBackground(true);
    QPalette red = WaitStaticText->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    WaitStaticText->setPalette(red);
    QFont arial(QStringLiteral("Arial"));
    arial.setPixelSize(11);
    WaitStaticText->setFont(arial);
    WaitStaticText->hide();

    Timer = new QTimer(this);
    Timer->setObjectName(QStringLiteral("Timer"));
    // Ten milliseconds match the two decimals of the elapsed time.
    Timer->setInterval(10);

    connect(CancelBtn, &QPushButton::clicked, this, &TUprForm::reject);
    connect(InfoBtn, &QPushButton::clicked, this, &TUprForm::InfoBtnClick);
    connect(Timer, &QTimer::timeout, this, &TUprForm::TimerTick);
}

void TUprForm::Place(bool alphaBlend, uint8_t alphaValue, int x, int y) {
    if (x != 0 || y != 0) {
        move(x, y);
    } else if (QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect s = screen->geometry();
        // On a 1920 by 1080 screen that starts at 0 the 251 by 98 form goes to (834, 491).
        move(s.left() + (s.width() - width()) / 2, s.top() + (s.height() - height()) / 2);
    }
    setWindowOpacity(alphaBlend ? alphaValue / 255.0 : 1.0);
}

void TUprForm::BeginCommand(QWidget *valueBox) {
    busy_ = true;
    OKBtn->setEnabled(false);
    CancelBtn->setEnabled(false);
    InfoBtn->setEnabled(false);
    if (valueBox)
        valueBox->setEnabled(false);
    JVMOI::SetGlobalCursor(JVMOI::crACWait);
    cursorSet_ = true;
    WaitStaticText->show();
    WaitStaticText->raise();
    started_.start();
    Timer->start();
}

void TUprForm::ExecuteCommand(uint8_t loginMode) {
    QString errorText;
    bool ok = false;
    // The write runs inside this call on the thread of the form, so the elapsed time moves only if
    // the writer processes events meanwhile. Without a writer ok stays false and the text empty,
    // and the form closes with Rejected and no message.
    try {
        if (uprWriter)
            ok = uprWriter->WritePas(&Passp, errorText, loginMode);
    } catch (...) {
        ok = false;
    }
    // The wait state is undone before either outcome, so the error box does not appear under the
    // wait cursor.
    Timer->stop();
    if (cursorSet_) {
        JVMOI::RestoreGlobalCursor();
        cursorSet_ = false;
    }
    busy_ = false;
    if (ok) {
        done(QDialog::Accepted);
        return;
    }
    WaitStaticText->hide();
    // The form is hidden while the error box is up; done comes after it, so the clean-up there
    // also happens on failure.
    hide();
    ShowUprFailure(nullptr, errorText);
    done(QDialog::Rejected);
}

void TUprForm::InfoBtnClick() {
    if (!uprPicker)
        return;
    try {
        const QRect frame = frameGeometry();
        uprPicker->ShowPasspInfo(&Passp.Head, frame.left() + 10, frame.top() + 10);
        // Set only after the call has returned, so a window that failed to open is not closed
        // later.
        infoShown_ = true;
    } catch (...) {
    }
}

void TUprForm::TimerTick() {
    InfoBtn->setText(UprElapsedText(started_.elapsed()));
}

void TUprForm::done(int result) {
    if (infoShown_ && uprPicker) {
        // Cleared before the call, so a second pass through done does not close the window again.
        infoShown_ = false;
        try {
            uprPicker->ClosePasspInfo();
        } catch (...) {
        }
    }
    Closing();
    QDialog::done(result);
}

void TUprForm::reject() {
    // Escape and the close button wait while a command runs.
    if (!busy_)
        QDialog::reject();
}

void TUprForm::closeEvent(QCloseEvent *event) {
    if (busy_)
        event->ignore();
    else
        QDialog::closeEvent(event);
}

// A press on the client area moves the window like a press on its caption.
void TUprForm::mousePressEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton)
        return QDialog::mousePressEvent(event);
    // The window system is asked to do the move first. Only when it declines do the fields below
    // take over and the move handler shifts the form itself.
    if (windowHandle() && windowHandle()->startSystemMove())
        return;
    dragging_ = true;
    // With the corner at (120, 80) a press at (360, 146) stores (240, 66); a move to (390, 166)
    // then puts the corner at (150, 100).
    dragOffset_ = event->globalPosition().toPoint() - frameGeometry().topLeft();
}

void TUprForm::mouseMoveEvent(QMouseEvent *event) {
    // The button state is checked too, so a release that never arrived does not leave the form
    // stuck to the pointer.
    if (dragging_ && (event->buttons() & Qt::LeftButton))
        move(event->globalPosition().toPoint() - dragOffset_);
    else
        QDialog::mouseMoveEvent(event);
}

void TUprForm::mouseReleaseEvent(QMouseEvent *event) {
    dragging_ = false;
    QDialog::mouseReleaseEvent(event);
}
