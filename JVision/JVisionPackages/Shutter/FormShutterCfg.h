#pragma once
// The settings window of the gate valve, TFormShutterCfg: its two discrete passports in two
// TFrameSelPasp frames, the display options and the picture of each of the four positions.
#include "ShutterUnit.h"

#include <QDialog>
#include <QGroupBox>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTreeWidget;

namespace shutter {

// The body of TClassShutter::ShowEditWindow.
bool ShowSettings(TClassShutter *object, bool adding, int x, int y);

// The picture dialog: the chosen file's full name, or empty when cancelled (tests replace it).
using TPictureDialog = std::function<QString(QWidget *parent, const QString &preset)>;
void SetPictureDialog(TPictureDialog dialog);

class TFrameSelPasp : public QGroupBox {
    Q_OBJECT
  public:
    explicit TFrameSelPasp(QWidget *parent);
    void ShowHead(const TPasspHead &head);

    TPasspHead Passp{0, 0, 0, 0};
    TPasspInfo PasspInfo;
    uint8_t ValueKindFilter = 2;
    bool Known = false;
    QLabel *Caption;
    QLabel *LblType, *LblId, *LblCipher, *LblName;
    QPushButton *BtnSelect, *BtnInfo;
  Q_SIGNALS:
    void Changed();
};

class TFormShutterCfg : public QDialog {
    Q_OBJECT
  public:
    TFormShutterCfg(TClassShutter *object, bool adding, QWidget *parent = nullptr);
    ~TFormShutterCfg() override;

    struct Row {
        QString Name;   // the row's picture name
        TPicture Copy;  // its working copy
    };
    Row Rows[4];
    bool Modified = false;
    bool Tag = false;

    TClassShutter *Object;
    TFrameSelPasp *FrameSelPasp0, *FrameSelPasp1;
    QCheckBox *CheckBoxTransparent, *CheckBoxAutoSize, *CheckBoxDefault, *CheckBoxInv;
    QTreeWidget *ListViewCfg;
    QComboBox *ComboBoxPicFile;
    QPushButton *ButtonSelFile;
    QLabel *ImageCaseShutter;
    QPushButton *BtnOk, *BtnCancel, *BtnApply;

    void FormShow();
    void ApplyToObject();
    int SelectedRow() const;
    void SelectRow(int row);
    void ChooseFile();
    void ComboChosen(const QString &name);

  protected:
    void resizeEvent(QResizeEvent *event) override;

  private:
    void changed();
    void fillValues();
    void showRow(int row);
    void updateChooseEnabled();
    void defaultClicked();
    bool loadRow(int row, const QString &bare);
    QWidget *top_ = nullptr;
    bool filling_ = false;
};

} // namespace shutter
