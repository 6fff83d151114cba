#pragma once
// Adding points to a diagram and the point dialog "Параметр": the passports or archive parameters
// chosen in the host's dialogs become new points, each with a colour no point has yet.
#include "Pelko_types.h"

#include <QDialog>
#include <QFrame>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The first of the 17 colours (black, maroon, green, olive, navy, purple, teal, gray, silver, red,
// lime, yellow, blue, fuchsia, aqua, light gray, dark gray) that no point uses; blue when all are.
TColor GetFreeSeriesColor(const TArrayParDiagramOptions &points);
// Appends the passports (operative) or archive parameters (history) the user picks; the number added.
int MultiAddPassports(TArrayParDiagramOptions &points, bool history);
// The point dialog for points[index]; true when closed with "ОК". left, top: where it opens.
bool ChangeProperties(TArrayParDiagramOptions &points, int index, bool adding, bool history, int left = 0,
                      int top = 0);

// A sunken panel in a colour that reports a click (the colour panels of the dialogs).
class TColorPanel : public QFrame {
  public:
    explicit TColorPanel(QWidget *parent = nullptr);
    void SetColor(TColor c);
    TColor Color() const { return color_; }
    std::function<void()> clicked;

  protected:
    void mouseReleaseEvent(QMouseEvent *e) override;

  private:
    TColor color_;
};

class TBDPOptions : public QDialog {
    Q_OBJECT
  public:
    TBDPOptions(TParDiagramOptions &point, bool history, QWidget *parent = nullptr);

    QLineEdit *ESeriesName;
    QFrame *SeriesColor;
    QPushButton *ChangeColorBtn;
    QPushButton *ChangeInParamBtn;
    QPushButton *InfoBtn;
    QCheckBox *UseCipher;
    QPushButton *OkBtn;
    QPushButton *CancelBtn;
    QLabel *BaseCaption, *NumberCaption;
    QLabel *BaseLabel, *NumberLabel, *TypeLabel, *GroupLabel, *IdLabel, *CipherLabel, *NameLabel;

    TColor PanelColor() const { return color_; }

  private:
    void showPasspInfo();
    void showArchiveInfo();
    void chooseParameter();
    void chooseColor();
    void cipherToggled(bool on);
    void renewCaption();
    void accept() override;
    void setPanelColor(TColor c);

    TParDiagramOptions &point_;
    bool history_;
    TPassp passp_;
    QString alias_;
    int32_t number_;
    TColor color_;
};
