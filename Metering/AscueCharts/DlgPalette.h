#pragma once
// The ordered set of colours given to chart series (series n takes colour n), its default, its
// storage under the section "Palette" and the dialog that edits it.
#include <cstdint>
#include <vector>

class TRegIniFile;

// Colour values: low byte red, then green, then blue.
extern std::vector<uint32_t> Palette;
extern const uint32_t MyPalette[20];

void SetDefaultPalette();
void PaletteSaveIni(TRegIniFile &Reg);
// True when the section held values.
bool PaletteLoadIni(TRegIniFile &Reg);

#include <QDialog>

class QAction;
class QColorDialog;
class QLabel;
class QListWidget;
class QToolButton;

class TFrmPalette : public QDialog {
    Q_OBJECT
  public:
    explicit TFrmPalette(QWidget *owner = nullptr);

    QListWidget *LstColors = nullptr;
    QLabel *LblNumber = nullptr;
    QAction *ActAdd = nullptr;
    QAction *ActDel = nullptr;
    QAction *ActRecover = nullptr;
    QAction *ActUp = nullptr;
    QAction *ActDn = nullptr;
    QAction *ActOk = nullptr;
    QAction *ActCancel = nullptr;
    // 1: take the edited set over however the dialog is closed.
    int SelfModalResult = 0;

    std::vector<uint32_t> Colors() const;
    void UpdateActions();

  protected:
    void done(int r) override;

  private:
    void setColors(const std::vector<uint32_t> &c, int select);
    void add();
    void del();
    void recover();
    void move(int delta);
};

// The dialog while it is shown, or nullptr.
extern TFrmPalette *FrmPalette;
