#pragma once
// The property dialog of the alarm list object: view, button look, table columns and look, actions
// on an alarm and on a button click, sound, and the zones (stations and groups) it listens to, with
// a live preview of the table.
#include "Alp_view.h"

#include <QDialog>
#include <QImage>
#include <array>
#include <memory>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;
class TFrame1;

class TfrmAlrmCfg : public QDialog {
    Q_OBJECT
  public:
    TfrmAlrmCfg(TAlp *object, bool adding);
    ~TfrmAlrmCfg() override;
    // Opens the dialog modally at (x + 2, y + 2); whether settings were applied.
    static bool Edit(TAlp *object, bool adding, int x, int y);

    // Fills the controls from the object (FormShow); the warnings about pictures that could not be
    // loaded are shown from here.
    void FormShow();
    void ApplyToObject();
    void CollectZones();
    void ZoneClicked(QTreeWidgetItem *item);
    void ToggleColumn(int row);
    void ColumnHeaderClick();
    void MoveColumn(int delta);
    bool ChoosePicture(int index, const QString &file);
    bool ChooseSound(const QString &file);
    // Copies source to target; true when the target may be used (copied, or kept by the user).
    bool CopyIntoProject(const QString &source, const QString &target);
    void Something();
    void ShowPage(QTreeWidgetItem *item);
    void RGViewClick();
    void FillSoundList();
    void ShowMnemoNames();
    int StoredCheck(QTreeWidgetItem *item) const;
    void SetStoredCheck(QTreeWidgetItem *item, int state);

    // Navigation and pages.
    QTreeWidget *TreeView1 = nullptr;
    QStackedWidget *Pages = nullptr;
    QWidget *tsView = nullptr, *tsZones = nullptr, *tsBtnView = nullptr, *tsTblView = nullptr, *tsAlarmAct = nullptr,
            *TSBtnAct = nullptr, *tsEmpty = nullptr;
    QTreeWidgetItem *NavView = nullptr, *NavButton = nullptr, *NavTable = nullptr, *NavActions = nullptr,
                    *NavOnAlarm = nullptr, *NavOnButton = nullptr, *NavZones = nullptr;
    QButtonGroup *RGView = nullptr;
    QTreeWidget *ElTrZones = nullptr;
    QCheckBox *CBActiveAlrmOnly = nullptr;
    std::array<QLineEdit *, 2> EditTexts{};
    std::array<QLabel *, 2> GlyphImages{};
    std::array<QPushButton *, 2> ChooseGlyph{};
    std::array<QPushButton *, 2> ClearGlyph{};
    std::array<QComboBox *, 2> LayoutCombos{};
    std::array<QSpinBox *, 2> SpacingSpins{};
    std::array<QPushButton *, 2> FontButtons{};
    QTreeWidget *VT = nullptr;
    QPushButton *actUp = nullptr, *actDown = nullptr;
    QSpinBox *RxSpinEditDec = nullptr;
    QCheckBox *CBStatusBar = nullptr, *CBDblClick = nullptr;
    QButtonGroup *RGToolBar = nullptr;
    QPushButton *TblFont = nullptr;
    TFrame1 *Preview = nullptr;
    QCheckBox *CBMnemo = nullptr;
    QGroupBox *GBMnemo = nullptr;
    QLabel *MnemoName = nullptr, *MnemoGuid = nullptr;
    QPushButton *MnemoChoose = nullptr, *MnemoCurrent = nullptr;
    QCheckBox *ChBSound = nullptr;
    QRadioButton *rb1 = nullptr, *rb2 = nullptr;
    QGroupBox *SoundGroup = nullptr;
    QComboBox *CBSounds = nullptr;
    QPushButton *BtnSound = nullptr, *Button1 = nullptr;
    QRadioButton *RBShowList = nullptr, *RBShowMnemo = nullptr;
    QGroupBox *SizeGroup = nullptr, *GBShowMnemo = nullptr;
    QSpinBox *TblWidth = nullptr, *TblHeight = nullptr;
    QLabel *BtnMnemoName = nullptr, *BtnMnemoGuid = nullptr;
    QPushButton *BtnMnemoChoose = nullptr;
    QPushButton *OkButton = nullptr, *CancelButton = nullptr, *ApplyButton = nullptr;

    // Working copies.
    bool ChangedFlag = false;
    std::array<TFont, 3> Fonts; // font1, font2, tbl_font
    std::array<QString, 2> PictureNames;
    std::array<QImage, 2> Pictures;
    TAlpColumns Columns;
    TGUID JumpGuid{}, BtnGuid{};
    bool ColumnToggle = true;
    std::unique_ptr<TAlp> PreviewObject;
    QStringList PictureWarnings;

  private:
    void BuildForm();
    void FillZoneTree(QTreeWidgetItem *parent);
    void FillColumnList();
    void ShowPicture(int index);
    TAlp *object_;
    bool adding_;
    bool filling_ = false;
    bool checking_ = false;
};
