#pragma once
// The server's shell window: the log of the running server, and a tray icon.
#include <QMainWindow>
#include <QString>

class QMenu;
class QPlainTextEdit;
class QSystemTrayIcon;

namespace acqserver {

class ServerCore;

class TfrmDASShell : public QMainWindow {
    Q_OBJECT
  public:
    explicit TfrmDASShell(QWidget *parent = nullptr);
    ~TfrmDASShell() override;

    // Adds one log line; colour tags "^clr_0xBBGGRR|" colour the text after them.
    void appendLine(const QString &line);
    QPlainTextEdit *logView() const { return log_; }
    QSystemTrayIcon *trayIcon() const { return tray_; }
    // Closing the window hides it while the tray icon is there; quitting ends the server.
    void setQuitOnClose(bool quit) { quitOnClose_ = quit; }

    // The server whose modules the menu "Модули" lists; choosing one opens its window.
    void setServer(ServerCore *core) { core_ = core; }
    QMenu *modulesMenu() const { return modulesMenu_; }
    // Fills the modules menu from the loaded modules.
    void fillModulesMenu();

    // The line as HTML with its colour tags applied.
    static QString lineToHtml(const QString &line);

  protected:
    void closeEvent(QCloseEvent *event) override;

  private:
    QPlainTextEdit *log_ = nullptr;
    QSystemTrayIcon *tray_ = nullptr;
    QMenu *modulesMenu_ = nullptr;
    ServerCore *core_ = nullptr;
    int listener_ = 0;
    bool quitOnClose_ = false;
};

} // namespace acqserver
