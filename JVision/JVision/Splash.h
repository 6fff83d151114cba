#pragma once
// The start window of the HMI (compiled into the analysis program as well): its unit, unless the
// command line holds the switch NoSplash ("-" or "/", any case), keeps the main window from
// showing by itself, makes the splash window without owner, stores it in SplashForm, shows and
// paints it. A null SplashForm means no splash is shown.
#include <QLabel>
#include <QWidget>

class TSplashForm : public QWidget {
    Q_OBJECT
  public:
    TSplashForm();
    ~TSplashForm() override;

    QLabel *ProductLabel = nullptr;
    QLabel *ProgramLabel = nullptr;
    QLabel *ProgressLabel = nullptr;    // "Инициализация приложения...", then the opening's steps
    QLabel *ProjectNameLabel = nullptr; // "Проект "..."", set by the program block

    // A progress text, painted at once.
    void ShowProgress(const QString &text);

    // Closing the splash window closes the main window (set by the program).
    QWidget *MainWindow = nullptr;

  protected:
    void closeEvent(QCloseEvent *event) override;
};

extern TSplashForm *SplashForm;

// The unit's start (reads the NoSplash switch itself) and end.
void InitSplashUnit();
void FreeSplashForm();
