#pragma once
// The "Зоны" tab of the historical trend's options dialog: value zones ("Горизонтальные"), daily
// time zones ("Вертикальные") and the alarm borders of a passport ("Аварийные") of the active panel.
#include "TrendTypes.h"

#include <QObject>

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class TOptionsHistoryForm;

class TrendZonePages : public QObject {
    Q_OBJECT
  public:
    TrendZonePages(TOptionsHistoryForm *form, QTabWidget *tabs);

    // Fills the three pages from the active panel.
    void Fill();
    // "Удалить", "Выше", "Ниже" of both lists.
    void UpdateActions();

    // One zone list page; for time zones Bound1/Bound2 are the left and right borders.
    struct ZonePage {
        QCheckBox *Use;
        QTreeWidget *List;
        QPushButton *Add, *Delete, *Up, *Down;
        QGroupBox *Props;
        QLineEdit *Name, *Bound1, *Bound2, *Width;
        QPushButton *Bound1Button, *Bound2Button, *ColorButton;
        QLabel *Bound2Caption;
        QCheckBox *IsLine;
        QComboBox *Fill;
        QFrame *Sample;
    };
    ZonePage Value{}, Time{};
    QTabWidget *ZoneTabs;

    // "Аварийные".
    QCheckBox *cbUseCrash;
    QLabel *CrashStation, *CrashType, *CrashId, *CrashCipher, *CrashName;
    QLabel *CrashBorders[6];
    QPushButton *btnCrashPassport;
    void FillCrashPassport();

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    template <class Zones> void wirePage(ZonePage &page, bool time);
    template <class Zones> void fillList(ZonePage &page, const Zones &zones);
    template <class Zone> void showProps(ZonePage &page, Zone *zone);
    void paintSample(const ZonePage &page);
    TSeriesPanel *panel() const;
    bool ready() const;

    TOptionsHistoryForm *form_;
};
