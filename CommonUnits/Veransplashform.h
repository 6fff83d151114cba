#pragma once
// TfrmVeranSplash: the start-up window of the programs that take a while to initialise: a
// borderless picture with the product line, the program's name and one progress line that the
// starting program rewrites step by step. Each program passes its own row (caption, name, client
// size) and, when it has one, its own picture.
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QWidget>

// One program's splash: window caption, the name shown, client size.
struct TVeranSplashProgram {
    const char *Caption;
    const char *Name;
    int Width;
    int Height;
};

// The alarm configurator.
inline constexpr TVeranSplashProgram kSplashAlarmSetup{"ВЕРАН - Настройка алармов", "Настройка алармов", 500, 382};
// The report builder.
inline constexpr TVeranSplashProgram kSplashJReports{"ВЕРАН - Отчёты", "Отчёты", 500, 386};
// The dispatcher's journals program.
inline constexpr TVeranSplashProgram kSplashZiveredaze{"ВЕРАН - Справочники", "Справочники", 500, 370};
// The archive database configurator.
inline constexpr TVeranSplashProgram kSplashJLoggerCfg{"ВЕРАН - Настройка БД ТП", "Настройка БД ТП", 500, 382};

class TfrmVeranSplash : public QWidget {
  public:
    // No owner; a null picture gives the system's own drawn picture.
    explicit TfrmVeranSplash(const TVeranSplashProgram &program, const QPixmap &picture = {});

    QLabel *SplashImage;
    QLabel *VeranLabel;
    QLabel *NameLabel;
    QLabel *LblProgress;

    // Writes the progress line and repaints it at once.
    void SetProgress(const QString &text);
    // The application's main form: closing the splash closes it.
    void SetMainForm(QWidget *form) { MainForm_ = form; }

    // The drawn picture of a program without a bitmap of its own.
    static QPixmap DefaultPicture(int width, int height);

  protected:
    void closeEvent(QCloseEvent *event) override;

  private:
    QPointer<QWidget> MainForm_;
};
