#pragma once
// Print preview of one chart on one page: the upper or the lower half of a portrait page, or a
// landscape page, with a margin of 7 % of the smaller side, printed white; the printer's printable
// area is shown as guide lines on screen only.
#include <QDialog>
#include <QRect>
#include <memory>

#include "VProfile.h"

class QAction;
class QLabel;
class QLineEdit;
class QPrinter;
class QPrintPreviewWidget;
class QToolButton;
class QPainter;

class TFrmPreview : public QDialog {
    Q_OBJECT
  public:
    explicit TFrmPreview(QWidget *owner = nullptr);
    ~TFrmPreview() override;

    TChart *Chart = nullptr; // not owned
    QString Title;            // print job title

    QToolButton *BtnScaleFitFull = nullptr, *BtnScaleFitWidth = nullptr, *BtnScaleFullSize = nullptr;
    QToolButton *BtnPortrait = nullptr, *BtnPortrait2 = nullptr, *BtnLandscape = nullptr;
    QToolButton *BtnPrinterSetup = nullptr, *BtnPrint = nullptr, *BtnClose = nullptr;
    QLabel *LblPrinter = nullptr;
    QLineEdit *Edit = nullptr;
    QPrintPreviewWidget *PrintPreview = nullptr;
    QWidget *PnlStatus = nullptr;
    QLabel *LblStatus = nullptr;
    QAction *ActPrinterSetup = nullptr, *ActPrint = nullptr, *ActClose = nullptr;

    QPrinter *Printer() const { return m_printer.get(); }
    // Paper size in 0.1 mm.
    int PaperWidth() const { return m_paperW; }
    int PaperHeight() const { return m_paperH; }
    void PrinterReset();
    void DrawChart();
    // The chart's rectangle on a page of the given pixel size, by the placement chosen.
    QRect ChartRect(int pageWidthPx, int pageHeightPx) const;
    void PlacementClicked(QToolButton *btn);
    void ZoomClicked(QToolButton *btn);
    // Prints the page to the printer (a PDF printer in tests).
    void Print();
    void UpdatePrinterState();
    QString StatusText() const;
    // The printable area in view coordinates of the page shown (empty when none).
    QRect GuideRect() const;

  protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

  private:
    void paintPage(QPrinter *printer);
    std::unique_ptr<QPrinter> m_printer;
    int m_paperW = 2100, m_paperH = 2970;
    bool m_printing = false;
    QWidget *m_overlay = nullptr;
};

extern TFrmPreview *FrmPreview;

// The printer the program's user chose (empty: the system's default); a new preview prints to it
// while it is installed.
QString &SelectedPrinterName();
