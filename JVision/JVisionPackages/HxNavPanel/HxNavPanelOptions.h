#pragma once
// The navigation panel's settings dialog: a working copy of the panels and the panel-wide looks,
// a live preview, written back to the window on OK; and the small panel chooser.
#include "HxNavControls.h"
#include "HxNavPanelModel.h"
#include "HxNavPanelUnit.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTreeWidget;

class TSelectPanelForm : public QDialog {
    Q_OBJECT
  public:
    explicit TSelectPanelForm(QWidget *parent = nullptr);
    QListWidget *List;
    QPushButton *OKButton;
    QPushButton *CancelButton;
};

class THxNavPanelOptionsForm : public QDialog {
    Q_OBJECT
  public:
    THxNavPanelOptionsForm(const THxNavHost &host, QWidget *parent = nullptr);
    ~THxNavPanelOptionsForm() override;

    void InitForm(THxNavPanelForm *window);
    void OKButtonClick();
    // The dialog's run from the window: true when closed with OK.
    static bool Run(THxNavPanelForm *window);
    // Names "Панель N" / "Кнопка N": the smallest N whose name no other item has (any letter case).
    static QString NewName(const QString &stem, const QStringList &others);

    hxnav::TNavPanList Panels; // the working copy
    TFont Font;
    THxProImage *PreviewImage = nullptr;
    QWidget *Preview = nullptr;

    // Controls, by their captions.
    QTreeWidget *PanelList, *ButtonList;
    QPushButton *NewPanelButton, *DeletePanelButton, *PanelUpButton, *PanelDownButton;
    QLineEdit *PanelNameEdit;
    QGroupBox *PanelBox, *ButtonBox;
    QPushButton *NewButtonButton, *DeleteButtonButton, *ButtonUpButton, *ButtonDownButton;
    QLineEdit *CaptionEdit;
    QSpinBox *ButtonWidthSpin;
    QLabel *ButtonWidthLabel;
    QCheckBox *AutoWidthCheck, *CRCheck, *AttachedCheck, *RunCheck, *ProjectFileCheck, *CloseCheck;
    QLineEdit *HintEdit, *MnemoEdit, *DestPanelEdit, *ProgNameEdit, *ParStrEdit;
    QPushButton *MnemoClearButton, *MnemoSelectButton, *DestPanelClearButton, *DestPanelSelectButton;
    QLabel *GlyphView;
    QPushButton *GlyphClearButton, *GlyphSelectButton, *ProgSelectButton;
    QSpinBox *HeightSpin, *WidthSpin, *RowsSpin, *SpacingSpin;
    QLabel *ColorSwatch;
    QPushButton *ColorButton, *ImageClearButton, *ImageSelectButton, *FontButton;
    QRadioButton *TiledRadio, *StretchRadio, *CenterRadio;
    QCheckBox *FlatCheck, *TransparentCheck, *ShowAlarmsCheck;
    QComboBox *LayoutCombo;
    QPushButton *OKButton, *CancelButton;

    TColor Color = TColor(0x8000000F);
    int RebuildCount() const { return rebuilds_; }
    QList<THxRxSpeedButton *> PreviewButtons() const;

  private:
    hxnav::TNavPan *selectedPanel() const;
    hxnav::TNavBut *selectedButton() const;
    void fillPanels(int select);
    void fillButtons(int select);
    void showButton();
    void updatePanelControls();
    void rebuildPreview();
    void applyPlacement();
    void computeAction();
    void selectMnemo();
    void selectDestPanel();
    void showMnemo();
    void showDestPanel();
    bool loadPicture(const QString &filter, const QString &title, QImage &image);
    void savePlacement();

    THxNavHost host_;
    THxNavPanelForm *window_ = nullptr;
    bool filling_ = false;
    int rebuilds_ = 0;
};
