#pragma once
// The metering add-on's one window: the energy-structure frame over its whole client area, above
// the host's main window only. Closing it only hides it.
#include <QWidget>

#include "FrameAscueCharts.h"

class TAscueForm : public QWidget {
    Q_OBJECT
  public:
    // host: the window the add-on stays above (may be null).
    explicit TAscueForm(QWidget *host, TASCUEAddonInit *api);
    ~TAscueForm() override;
    TFrameAscue *FrameAscue1 = nullptr;
    // The settings key of the window: placement (section "Position"), formats and search values.
    static QString RegistryKey();

  protected:
    void closeEvent(QCloseEvent *e) override;

  private:
    void restorePlacement();
    void savePlacement();
};

// The add-on's window; null until the first RunAscueChartsAddon.
extern TAscueForm *AscueForm;
