#pragma once
// The page set-up dialog: a worksheet's page properties (paper, orientation, margins, a scale in
// percent or the fit to the page width). It needs no printer.
#include "Platform/Report/Workbook.h"

#include <QDialog>

class QComboBox;
class QDoubleSpinBox;
class QRadioButton;
class QSpinBox;

namespace platform::report {

class PageSetupDialog : public QDialog {
    Q_OBJECT
  public:
    explicit PageSetupDialog(const PageProperties &page, QWidget *parent = nullptr);

    void setProperties(const PageProperties &page);
    // What the controls say now.
    PageProperties properties() const;

  private:
    void paperChosen();
    void sizeEdited();
    void orientationChosen();
    void syncScale();

    QComboBox *m_paper;
    QDoubleSpinBox *m_width, *m_height;
    QRadioButton *m_portrait, *m_landscape;
    QDoubleSpinBox *m_left, *m_top, *m_right, *m_bottom;
    QRadioButton *m_percentMode, *m_fitMode;
    QSpinBox *m_percent;
    bool m_syncing = false;
};

// Edits the worksheet's page properties; true (and the worksheet changed) on OK.
bool editPageSetup(Worksheet &worksheet, QWidget *parent = nullptr);

} // namespace platform::report
