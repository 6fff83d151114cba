#pragma once
// The look settings on the widgets: fonts of the skins as QFonts, the skins applied to the item
// views, and the dialog TfrmDspParams ("Параметры приложения") that edits both skins and the
// nested-folders option.
#include "FrameClr.h"
#include "LookSettings.h"

#include <QDialog>
#include <QFont>

class QAbstractItemView;
class QCheckBox;
class QComboBox;
class QColorDialog;
class QFontDialog;
class QLabel;
class QPushButton;
class QTabWidget;
class QTreeWidget;

namespace journaldialogs {

// "MS Sans Serif" is the system's sans font at that size; the character set is not used.
QFont qfontOf(const journaldb::TFontSpec &stored);
// The stored form of a font, keeping the character set and colour of base.
journaldb::TFontSpec fontSpecOf(const QFont &font, const journaldb::TFontSpec &base);

// Skin 1 on a list of journals, filters, reference books or templates: font, selection colours,
// header colours, text colour. Nothing for a null view.
void ApplyToTree(const journaldb::TSettings &settings, QAbstractItemView *view);
// Skin 0 on the record list: selection colour, font, header background and the row height (the
// font's pixel height plus its size).
void ApplyToVirtualTree(const journaldb::TSettings &settings, QAbstractItemView *view);
// The row height skin 0 gives.
int recordRowHeight(const journaldb::TSkin &skin);

class TfrmDspParams : public QDialog {
    Q_OBJECT
  public:
    // Edits copies of the settings' skins; the colour dialog is the main window's (one is made
    // when null).
    TfrmDspParams(QWidget *parent, const journaldb::TSettings &settings, QColorDialog *colorDialog = nullptr);

    // The copies into the settings (after "ОК").
    void CopyTo(journaldb::TSettings &settings) const;
    const journaldb::TSkin &skin(int i) const { return skins_[i]; }

    QTabWidget *PageControl;
    QCheckBox *ChBoxShowNested;
    QComboBox *ComboBox1;
    QLabel *PanelFont;
    QPushButton *BtnFont;
    TfrmClr *frmClrRecs, *frmClrBkHeader, *frmClrHeader, *frmClrFocusBk, *frmClrFocusTxt;
    QTreeWidget *ElTreeExample;
    QPushButton *BtnSetDefault, *BtnOk, *BtnCancel;
    QFontDialog *FontDialog;

  private:
    void showSkin();
    void colorChanged(TfrmClr *frame, journaldb::TColor journaldb::TSkin::*member);
    void changeFont();
    void setDefaults();
    void showExample();
    journaldb::TSkin &chosen() { return skins_[currentSkin()]; }
    int currentSkin() const;

    journaldb::TSkin skins_[2];
    QColorDialog *colorDialog_;
};

} // namespace journaldialogs
