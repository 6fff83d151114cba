#pragma once
// The radar editor "FmKeldaRadarEdt": the list of passports (code = name), the caption, the range
// and the zone, the four colours, the value digits, the code switch and the font. It edits a working
// copy and shows every change on the object at once; only a confirmed change is kept.
#include "KeldaRadar.h"

#include <QDialog>
#include <functional>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;
class QToolButton;
class TColorPanel;

// Runs the editor for the object at (x, y); true when confirmed with a change. False for no object.
bool KeldaRadarEdt(TKeldaRadar *radar, bool isNew, int x, int y);

class TFmKeldaRadarEdt : public QDialog {
    Q_OBJECT
  public:
    TFmKeldaRadarEdt(TKeldaRadar *radar, bool isNew, QWidget *parent = nullptr);

    // Copies the working copy back when accepted with a change, else restores the object's font.
    bool Finish(bool accepted);
    // Enables the actions by the rows and the flags (after every change of the list or selection).
    void UpdateActions();
    static std::function<void()> Beep;

    QTableWidget *VLE;
    QToolButton *SpeedButton3, *SpeedButton4; // up, down
    QPushButton *SpeedButton1, *SpeedButton5, *SpeedButton2; // change, add, delete
    QLineEdit *EdtCapt, *EdtAxisMax, *EdtZoneMax, *EdtZoneMin, *EdtAxisMin;
    TColorPanel *ShapeInner, *ShapeOuter, *ShapeAlrm, *ShapeAxis;
    QSpinBox *EdtSgftDigs, *EdtFracDigs;
    QCheckBox *CBxCipher;
    QLabel *LblFont, *LblWarn;
    QPushButton *BitBtn1;
    QPushButton *BtnOk, *BtnCancel;
    QAction *ActUp, *ActDn, *ActCfg, *ActAdd, *ActDel, *ActOk;

    TRadarCfg Working;
    bool PasspsChanged = false, SettingsChanged = false;

  protected:
    bool eventFilter(QObject *o, QEvent *e) override;

  private:
    void add();
    void change();
    void remove();
    void move(int delta);
    void numberEdited(QLineEdit *edit, float &value);
    void numberLeft(QLineEdit *edit, float &value);
    void chooseColor(TColorPanel *swatch, TColor &value, int role);
    void showFont();
    void preview();
    void appendRow(const TPasspHead &head);

    TKeldaRadar *radar_;
    TFont savedFont_;
    bool loading_ = true;
};
