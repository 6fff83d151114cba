#pragma once
// The about box that most programs of the system show: the program's description and internal
// name from its version block (TVersionInfo), the version, the build date, the system's name and
// the installation's web address.
#include <QDialog>
#include <QLabel>
#include <QPoint>
#include <string>

class QPushButton;

// The web-address label: underlined while the mouse is over it, opens the address when clicked.
class TVeranWebLabel : public QLabel {
    Q_OBJECT
  public:
    explicit TVeranWebLabel(QWidget *parent = nullptr);
    // The address as the settings give it; the link opened is "http://" + address + "/".
    void setAddress(const QString &address);
    QString url() const;

  signals:
    void linkOpened(const QString &url);

  protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

  private:
    QString address_;
};

class TVeranAboutForm : public QDialog {
    Q_OBJECT
  public:
    // programFile: the file whose version block is shown; empty for the running program.
    explicit TVeranAboutForm(QWidget *owner, const std::string &programFile = {});

    QLabel *LblProgramName = nullptr;
    QLabel *LblVersion = nullptr;
    QLabel *LblBuild = nullptr;
    QLabel *LblVeran = nullptr;
    TVeranWebLabel *LblWeb = nullptr;
    QPushButton *BtnOk = nullptr;

    // "Help/Contacts.chm" under the parent of the program folder.
    static std::string contactsHelpFile();
    static constexpr int kHelpContext = 5555;
    // Opens the contacts help when the file exists; false (and a log line) otherwise.
    bool ShowContacts();

  protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

  private:
    void fill(const std::string &programFile);
    QPoint dragOffset_;
    bool dragging_ = false;
};

// Shows the about box modally over the owner with the given translucency (0..255, used when
// alphaBlend is on) and frees it; never raises.
void ShowAboutWindow(QWidget *owner, int alphaBlendValue = 255, bool alphaBlend = false);
// The form most programs call: the two middle arguments are ignored.
void ShowAboutWindow(QWidget *owner, int flag, int code, int alphaBlendValue, bool alphaBlend);
