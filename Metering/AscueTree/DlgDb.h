#pragma once
// The database message dialog: a large pictogram in a fading frame, the message, one or two
// buttons.
#include <QDialog>
#include <QRect>
#include <QString>

#include "MyDiags.h"

class QLabel;
class QPushButton;

class TDBDlg : public QDialog {
    Q_OBJECT
  public:
    // Bitmap-button kinds: their captions, glyphs and modal results.
    enum TBitBtnKind { bkCustom, bkOK, bkCancel, bkHelp, bkYes, bkNo, bkClose, bkAbort, bkRetry, bkIgnore, bkAll };

    TDBDlg(QWidget *owner, const QString &message, TDBIcon icon, TBitBtnKind kind, const QString &buttonCaption,
           const QString &caption);
    TDBDlg(QWidget *owner, const QString &message, TDBIcon icon, TBitBtnKind kind1, TBitBtnKind kind2,
           const QString &button1Caption, const QString &button2Caption, const QString &caption);

    QPushButton *BitBtn1 = nullptr;
    QPushButton *BitBtn2 = nullptr;
    QWidget *PaintBox = nullptr;
    QLabel *Image = nullptr;
    const QRect &TextRect() const { return FTextRect; }
    bool SingleLine() const { return FSingleLine; }

  protected:
    void paintEvent(QPaintEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

  private:
    void build(const QString &message, TDBIcon icon, const QString &caption);
    void setupButton(QPushButton *b, TBitBtnKind kind, const QString &caption);
    void place(bool twoButtons);

    QString FMessage;
    QRect FTextRect;
    int FTextFlags = 0;
    bool FSingleLine = false;
};

// The dialog MsgDbErr or MsgDbYesNo shows at the moment, or nullptr.
extern TDBDlg *DBDlg;
