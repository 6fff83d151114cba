#pragma once
// The alarm colours dialog "Настройка сигнализирующих цветов": the five colours of the project's
// zones, from the emergency maximum down to the emergency minimum.
#include "JVMOI.h"

#include <QDialog>
#include <array>

class QFrame;
class QLabel;
class QPushButton;

class TStdAlarmColorsAdjustForm : public QDialog {
    Q_OBJECT
  public:
    explicit TStdAlarmColorsAdjustForm(QWidget *parent = nullptr);

    // AMA, PMA, Normal, PMI, AMI.
    std::array<QPushButton *, 5> ZoneButtons{};
    std::array<QFrame *, 5> Panels{};
    QLabel *DefaultsLabel = nullptr;
    QPushButton *DefaultsButton = nullptr;
    QPushButton *OkButton = nullptr;
    QPushButton *CancelButton = nullptr;

    TColor PanelColor(int zone) const { return colors_[size_t(zone)]; }
    void SetPanelColor(int zone, TColor color);
    // The colour dialog for a zone.
    void ChooseColor(int zone);
    void RestoreDefaults();
    // The panels into the project's settings.
    void Store();

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    std::array<TColor, 5> colors_{};
};

// The defaults in the dialog's order.
std::array<TColor, 5> DefaultAlarmColors();
// The modal dialog: true when closed with "&ОК".
bool AdjustAlarmColors(QWidget *parent = nullptr);
