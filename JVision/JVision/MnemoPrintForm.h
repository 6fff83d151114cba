#pragma once
// The mimic print window "Печать мнемосхемы": the whole mimic or its visible part fitted into the
// page's margins (millimetres) and printed, or saved as a bitmap file.
#include <QDialog>
#include <QImage>
#include <QRect>

class QGroupBox;
class QPrinter;
class QPushButton;
class QRadioButton;
class QSpinBox;
class TMnemo;

// The page, the printable panel and the picture, fitted into the widget.
class TMnemoPrintPreview : public QWidget {
  public:
    using QWidget::QWidget;
    QImage Picture;
    double PageWidthMm = 1200, PageHeightMm = 1200;
    double Top = 10, Bottom = 10, Left = 10, Right = 10;
    QRect PageRect() const;
    QRect PrintableRect() const;
    QRect PictureRect() const;

  protected:
    void paintEvent(QPaintEvent *) override;
};

class TMnemoPrintForm : public QDialog {
    Q_OBJECT
  public:
    // printer: the printer to use (the caller keeps it); the default printer when null.
    TMnemoPrintForm(TMnemo *mnemo, const QRect &area, QPrinter *printer, QWidget *parent = nullptr);
    ~TMnemoPrintForm() override;

    QSpinBox *TopEdit, *BottomEdit, *LeftEdit, *RightEdit;
    QGroupBox *AreaGroup;
    QRadioButton *VisibleRadioButton, *WholeRadioButton;
    QGroupBox *OrientationGroup;
    QRadioButton *PortraitRadioButton, *LandscapeRadioButton;
    QPushButton *PrintButton, *SaveButton, *CancelButton;
    TMnemoPrintPreview *Preview;

    // Page metrics: millimetres and printer pixels of the printable area.
    double PageWidthMm = 1200, PageHeightMm = 1200;
    int PageWidthPx = 600, PageHeightPx = 600;

    // The picture shown and printed.
    QImage PreviewPicture() const;
    // The rectangle the picture takes on the printer (device pixels of the printable area).
    QRect PrintRect() const;
    void ApplyOrientation();
    void UpdatePreview();
    void Print();
    void SaveToFile();

  protected:
    void done(int result) override;

  private:
    TMnemo *mnemo_;
    QRect area_;
    QImage image_;
    QPrinter *printer_;
    std::unique_ptr<QPrinter> ownPrinter_;
};

// Opens the window for the area (mimic pixels) of the mimic; true when it printed or saved.
bool PrintMnemo(TMnemo *mnemo, int left, int top, int height, int width, QPrinter *printer = nullptr);
// The printer tests hand in instead of the default one (null: the default printer).
QPrinter *&PrintMnemoPrinter();
