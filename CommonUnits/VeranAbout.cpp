#include "VeranAbout.h"

#include "VersionInfo.h"

#include "Platform/FileTime.h"
#include "Platform/Format/Format.h"
#include "Platform/InstallSettings.h"
#include "Platform/Log.h"
#include "Platform/ModuleLoader.h"

#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QUrl>
#include <QWindow>
#include <climits>
#include <unistd.h>

namespace {

std::string runningProgram() {
    char buf[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
}

const QColor kNavy(0, 0, 128);

} // namespace

TVeranWebLabel::TVeranWebLabel(QWidget *parent) : QLabel(parent) {
    setObjectName("LblWeb");
    setCursor(Qt::PointingHandCursor);
}

void TVeranWebLabel::setAddress(const QString &address) {
    address_ = address;
    setText(address);
    setVisible(!address.isEmpty());
}

QString TVeranWebLabel::url() const {
    return "http://" + address_ + "/";
}

void TVeranWebLabel::enterEvent(QEnterEvent *event) {
    QFont f = font();
    f.setUnderline(true);
    setFont(f);
    QLabel::enterEvent(event);
}

void TVeranWebLabel::leaveEvent(QEvent *event) {
    QFont f = font();
    f.setUnderline(false);
    setFont(f);
    QLabel::leaveEvent(event);
}

void TVeranWebLabel::mousePressEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton && !address_.isEmpty()) {
        const QString link = url();
        if (!QDesktopServices::openUrl(QUrl(link)))
            platform::log::warning("Адрес не открыт: " + link.toStdString());
        emit linkOpened(link);
    }
    event->accept(); // never a drag of the window
}

TVeranAboutForm::TVeranAboutForm(QWidget *owner, const std::string &programFile) : QDialog(owner) {
    setObjectName("VeranAboutForm");
    setWindowTitle(" О программе");
    setFixedSize(500, 355);
    setModal(true);

    LblProgramName = new QLabel(this);
    LblProgramName->setObjectName("LblProgramName");
    LblProgramName->setGeometry(20, 110, 460, 60);
    LblProgramName->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    LblProgramName->setWordWrap(true);
    QFont bold = LblProgramName->font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 4);
    LblProgramName->setFont(bold);
    QPalette navy = LblProgramName->palette();
    navy.setColor(QPalette::WindowText, kNavy);
    LblProgramName->setPalette(navy);

    LblVersion = new QLabel(this);
    LblVersion->setObjectName("LblVersion");
    LblVersion->setGeometry(20, 175, 460, 22);
    LblVersion->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    LblBuild = new QLabel("Дата компиляции", this);
    LblBuild->setObjectName("LblBuild");
    LblBuild->setGeometry(20, 197, 460, 18);
    LblBuild->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont small = LblBuild->font();
    small.setPointSize(std::max(6, small.pointSize() - 2));
    LblBuild->setFont(small);

    LblVeran = new QLabel("SCADA-система \"ВЕРАН\"", this);
    LblVeran->setObjectName("LblVeran");
    LblVeran->setGeometry(20, 30, 460, 40);
    QFont veran = LblVeran->font();
    veran.setBold(true);
    veran.setPointSize(veran.pointSize() + 6);
    LblVeran->setFont(veran);
    LblVeran->setPalette(navy);

    LblWeb = new TVeranWebLabel(this);
    LblWeb->setGeometry(20, 310, 330, 22);
    QPalette blue = LblWeb->palette();
    blue.setColor(QPalette::WindowText, QColor(0, 0, 255));
    LblWeb->setPalette(blue);

    BtnOk = new QPushButton("&OK", this);
    BtnOk->setObjectName("BtnOk");
    BtnOk->setGeometry(400, 310, 80, 28);
    BtnOk->setDefault(true);
    BtnOk->setAutoDefault(true);
    connect(BtnOk, &QPushButton::clicked, this, &QDialog::accept);

    fill(programFile.empty() ? runningProgram() : programFile);
}

void TVeranAboutForm::fill(const std::string &programFile) {
    TVersionInfo info(programFile);
    try {
        std::string internal = info.GetInternalName();
        if (!internal.empty())
            setWindowTitle(QString::fromStdString(" О программе \"" + internal + "\""));
        LblProgramName->setText(QString::fromStdString(info.GetFileDescription()));
    } catch (const std::exception &e) {
        platform::log::debug(std::string("Версия программы не прочитана: ") + e.what());
    }
    LblVersion->setText("Версия 3.0");
    // The build date: the program file's modification time.
    QFileInfo fi(QString::fromStdString(programFile));
    if (fi.exists()) {
        double built = platform::dateTimeFromQDateTime(fi.lastModified().toLocalTime());
        namespace pf = platform::format;
        LblBuild->setText(
            QString::fromStdString("Сборка " + pf::formatDateTime(pf::formatSettings().shortDateFormat, built)));
    }
    LblWeb->setAddress(QString::fromStdString(install::aboutWebAddress()));
}

std::string TVeranAboutForm::contactsHelpFile() {
    QDir dir(QString::fromStdString(platform::programFolder()));
    dir.cdUp();
    return dir.absoluteFilePath("Help/Contacts.chm").toStdString();
}

bool TVeranAboutForm::ShowContacts() {
    const std::string file = contactsHelpFile();
    if (!QFileInfo::exists(QString::fromStdString(file))) {
        platform::log::info("Нет файла справки " + file);
        return false;
    }
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(file)));
}

void TVeranAboutForm::paintEvent(QPaintEvent *) {
    QPainter p(this);
    QLinearGradient g(0, 0, width(), height());
    g.setColorAt(0, QColor(255, 255, 255));
    g.setColorAt(1, QColor(190, 210, 240));
    p.fillRect(rect(), g);
    // A band under the system's name and three bars as the picture.
    p.fillRect(QRect(0, 80, width(), 4), kNavy);
    const QColor bars[] = {QColor(0, 90, 170), QColor(60, 140, 210), QColor(120, 180, 230)};
    for (int i = 0; i < 3; ++i)
        p.fillRect(QRect(24 + i * 22, 250 - i * 30, 16, 45 + i * 30), bars[i]);
}

void TVeranAboutForm::keyPressEvent(QKeyEvent *event) {
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        accept();
        return;
    case Qt::Key_F1:
        ShowContacts();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

void TVeranAboutForm::mousePressEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton)
        return QDialog::mousePressEvent(event);
    // The window moves as if its caption were dragged.
    if (QWindow *w = windowHandle(); w && w->startSystemMove())
        return;
    dragging_ = true;
    dragOffset_ = event->globalPosition().toPoint() - frameGeometry().topLeft();
}

void TVeranAboutForm::mouseMoveEvent(QMouseEvent *event) {
    if (dragging_ && (event->buttons() & Qt::LeftButton))
        move(event->globalPosition().toPoint() - dragOffset_);
    else
        dragging_ = false;
}

void TVeranAboutForm::contextMenuEvent(QContextMenuEvent *event) {
    QMenu menu(this);
    QAction *contacts = menu.addAction("Контактная информация");
    contacts->setObjectName("MContacts");
    if (menu.exec(event->globalPos()) == contacts)
        ShowContacts();
}

void ShowAboutWindow(QWidget *owner, int alphaBlendValue, bool alphaBlend) {
    try {
        TVeranAboutForm form(owner);
        if (alphaBlend)
            form.setWindowOpacity(std::clamp(alphaBlendValue, 0, 255) / 255.0);
        form.exec();
    } catch (const std::exception &e) {
        platform::log::error(std::string("Окно \"О программе\" не показано: ") + e.what());
    } catch (...) {
        platform::log::error("Окно \"О программе\" не показано");
    }
}

void ShowAboutWindow(QWidget *owner, int, int, int alphaBlendValue, bool alphaBlend) {
    ShowAboutWindow(owner, alphaBlendValue, alphaBlend);
}
