/*
 * Shows the server's log in a window, lists the loaded modules in a menu and keeps a tray icon
 * where the desktop has one. The constructor first replays the stored log lines and then registers
 * a listener for new ones. Listener calls may come from other threads, so they are queued to the
 * GUI thread, where appendLine() turns colour tags into HTML. Closing the window either hides it
 * or ends the event loop, depending on the tray and on quitOnClose_.
 */
#include "TfrmDASShell.h"

#include "ServerCore.h"
#include "ServerLog.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTextBlock>

namespace acqserver {

TfrmDASShell::TfrmDASShell(QWidget *parent) : QMainWindow(parent) {
    setObjectName("frmDASShell");
    setWindowTitle(QString::fromUtf8("Оболочка СДД - RunTime Mode."));
    resize(800, 500);
    log_ = new QPlainTextEdit(this);
    log_->setObjectName("memoLog");
    log_->setReadOnly(true);
    // The view drops its oldest lines by itself. The limit is read once here, so a later
    // setCapacity() does not change it.
    log_->setMaximumBlockCount(static_cast<int>(ServerLog::instance().capacity()));
    log_->setLineWrapMode(QPlainTextEdit::NoWrap);
    setCentralWidget(log_);
    modulesMenu_ = menuBar()->addMenu(QString::fromUtf8("Модули"));
    modulesMenu_->setObjectName("mnuModules");
    connect(modulesMenu_, &QMenu::aboutToShow, this, &TfrmDASShell::fillModulesMenu);

    for (const std::string &line : ServerLog::instance().lines())
        appendLine(QString::fromStdString(line));
    // A queued call can outlive the window; the guarded pointer is then null and the line is
    // skipped. It is tested on the GUI thread, where the window is also destroyed.
    QPointer<TfrmDASShell> self(this);
    listener_ = ServerLog::instance().addListener([self](const std::string &line) {
        QString text = QString::fromStdString(line);
        QMetaObject::invokeMethod(
            qApp,
            [self, text] {
                if (self)
                    self->appendLine(text);
            },
            Qt::QueuedConnection);
    });

    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        tray_ = new QSystemTrayIcon(style()->standardIcon(QStyle::SP_ComputerIcon), this);
        tray_->setToolTip(windowTitle());
        auto *menu = new QMenu(this);
        menu->addAction(QString::fromUtf8("Показать"), this, [this] {
            showNormal();
            raise();
            activateWindow();
        });
        menu->addAction(QString::fromUtf8("Выход"), this, [this] {
            // Set before close(), or closeEvent() would only hide the window again.
            quitOnClose_ = true;
            close();
        });
        tray_->setContextMenu(menu);
        connect(tray_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
            if (r == QSystemTrayIcon::DoubleClick || r == QSystemTrayIcon::Trigger) {
                showNormal();
                raise();
            }
        });
        tray_->show();
    } else {
        // Without a tray icon a hidden window could not be brought back, so closing has to quit.
        quitOnClose_ = true;
    }
}

TfrmDASShell::~TfrmDASShell() {
    // Lines already queued for the window are stopped by the QPointer, not by this call.
    ServerLog::instance().removeListener(listener_);
}

QString TfrmDASShell::lineToHtml(const QString &line) {
    static const QRegularExpression tag("\\^clr_0x([0-9A-Fa-f]{1,8})\\|");
    QString html = "<span style=\"white-space:pre\">";
    int pos = 0;
    bool open = false;
    auto it = tag.globalMatch(line);
    while (it.hasNext()) {
        QRegularExpressionMatch m = it.next();
        // Text between tags is escaped, so a "<" in a message is shown and not read as markup.
        html += line.mid(pos, m.capturedStart() - pos).toHtmlEscaped();
        uint v = m.captured(1).toUInt(nullptr, 16);
        // The lowest byte is red: 0x0000FF gives #ff0000 and 0xFF0000 gives #0000ff.
        QColor c(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF);
        // A new tag ends the previous colour, so colour spans follow one another and do not nest.
        if (open)
            html += "</span>";
        html += "<span style=\"color:" + c.name() + "\">";
        open = true;
        pos = m.capturedEnd();
    }
    html += line.mid(pos).toHtmlEscaped();
    if (open)
        html += "</span>";
    return html + "</span>";
}

void TfrmDASShell::fillModulesMenu() {
    // The menu is rebuilt at each opening, so it follows the modules loaded at that moment.
    modulesMenu_->clear();
    if (!core_ || core_->modules().empty()) {
        modulesMenu_->addAction(QString::fromUtf8("Модули не загружены"))->setEnabled(false);
        return;
    }
    for (const LoadedModule &m : core_->modules()) {
        QString text = QString::number(m.slot) + ": " + QString::fromStdString(m.plugin->name());
        if (!m.description.empty())
            text += " - " + QString::fromStdString(m.description);
        // The action keeps the slot number and not the reference m, because it runs long after
        // this loop and the module may be gone by then.
        const int slot = m.slot;
        modulesMenu_->addAction(text, this, [this, slot] {
            if (core_)
                core_->showModuleWindow(slot);
        });
    }
}

void TfrmDASShell::appendLine(const QString &line) {
    log_->appendHtml(lineToHtml(line));
}

void TfrmDASShell::closeEvent(QCloseEvent *event) {
    if (!quitOnClose_ && tray_ && tray_->isVisible()) {
        hide();
        // An ignored close event leaves the window alive, and the log goes on filling while it is
        // hidden.
        event->ignore();
        return;
    }
    event->accept();
    QApplication::quit();
}

} // namespace acqserver
