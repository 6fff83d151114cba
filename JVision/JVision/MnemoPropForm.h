#pragma once
// The mimic properties dialog (name, comments, size, background colour and picture, display
// flags) and the branch properties dialog of the project tree. Both change only the mimic object
// and the tree node; the tree writes the file.
#include <QDialog>
#include <QImage>
#include <functional>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSpinBox;
class QTreeWidgetItem;
class TMnemo;

class TMnemoPropForm : public QDialog {
    Q_OBJECT
  public:
    TMnemoPropForm(bool adding, QTreeWidgetItem *node, QWidget *parent = nullptr);
    ~TMnemoPropForm() override;

    QLineEdit *NameEdit, *CommentsEdit;
    QSpinBox *WidthRxSpinEdit, *HeightRxSpinEdit;
    QComboBox *SizeComboBox, *BkImageComboBox, *BkModeComboBox;
    QPushButton *BkImSizeButton, *ChangeBkgColorBitBtn, *SelectFileButton;
    QFrame *BkgColorPanel;
    QMenu *ColorMenu, *PreviewMenu;
    QLabel *Preview, *FormatLabel, *ImageSizeLabel, *LastEditLabel, *IDLabel;
    QCheckBox *ScaleableCheckBox, *EngineerCheckBox, *NeverUnloadCheckBox, *NeverStopCheckBox, *AutoLoadCheckBox,
        *PopUpCheckBox, *PopUpScreenCenterCheckBox, *PopUpMaxCheckBox;
    QPushButton *OkButton, *CancelButton, *ApplyButton;

    QString BackgroundsFolder() const { return folder_; }
    int NoPictureIndex() const { return noPicture_; }
    bool PictureError() const { return error_; }
    bool Applied() const { return applied_; }

    // The picture chosen in the open dialog (or given by a test): previewed, copied in when it
    // lies elsewhere.
    void ChooseFile(const QString &path);
    void SetBkColor(int color);
    int BkColor() const { return color_; }
    bool Apply();
    void Confirm();

  protected:
    void done(int result) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    bool loadPicture(const QString &path);
    void loadSelected();
    void sizeRules();
    void popUpRules();
    void changed();
    void fillSizeMenu(QMenu *menu);
    TMnemo *mnemo_;
    QTreeWidgetItem *node_;
    QString folder_;
    int noPicture_ = 0;
    int previous_ = -1;
    bool error_ = false;
    bool applied_ = false;
    bool loading_ = true;
    int color_ = 0;
    QImage picture_;
    QString lastDir_;
    std::function<void()> chooseDialog_;
};

class TBranchForm : public QDialog {
    Q_OBJECT
  public:
    TBranchForm(bool adding, QTreeWidgetItem *node, QWidget *parent = nullptr);
    QLineEdit *BranchNameEdit;
    QPushButton *OkButton, *CancelButton, *ApplyButton;
    bool Apply();
    bool Applied() const { return applied_; }
    QString OldText() const { return old_; }

  private:
    QTreeWidgetItem *node_;
    QString old_;
    bool applied_ = false;
};

// The dialogs, modal, for one use. Mimic: true when closed with OK or after "Применить".
// Branch: adding as the mimic's; otherwise true when the node's text changed.
bool ShowMnemoProperties(bool adding, QTreeWidgetItem *node);
bool ShowBranchProperties(bool adding, QTreeWidgetItem *node);
