#pragma once
// TPasspFrame: a small frame that shows one passport and lets the user choose another through the
// parameter picker, or open the picker's information window for it.
#include "CommonUnits/DA_Types.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QWidget>
#include <functional>

class QMimeData;
class TParamPicker;

class TPasspFrame : public QWidget {
    Q_OBJECT
  public:
    explicit TPasspFrame(QWidget *parent = nullptr);

    // The picker asked for names and dialogs (the program-wide instance when none is set).
    void SetPicker(TParamPicker *picker) { Picker_ = picker; }
    // Value kind offered by "Выбрать": 0 any, 1 analog, 2 discrete, 3 text.
    void SetKindFilter(uint8_t kind) { KindFilter_ = kind; }

    // Called with the owner when the user changes the passport.
    void SetChangeNotification(std::function<void(QObject *)> notify, QObject *owner);

    void ShowPassport();
    // Without notification (a group is shown).
    void SetPassport(const TPasspHead &head);
    // With notification (a drop).
    void SetPassportNotify(const TPasspHead &head);
    TPasspHead Passport() const { return Passp_.Head; }
    const TPasspState &PassportState() const { return Passp_; }

    void Enable(bool enabled);

    // Drag and drop on the group box: over answers whether a drop is accepted.
    void SetDragHandlers(std::function<bool(const QMimeData *)> over, std::function<void(const QMimeData *)> drop);
    // Every label inside the group box takes the group box's drag handlers.
    void ShareDragHandlers();

    QGroupBox *GrpBoxPassp;
    QLabel *LblPasspTypeC, *LblPasspType;
    QLabel *LblPasspIdC, *LblPasspId;
    QLabel *LblPasspCipherC, *LblPasspCipher;
    QLabel *LblPasspNameC, *LblPasspName;
    QPushButton *BtnParamPicker;
    QPushButton *BtnPasspInfo;

    void BtnParamPickerClick();
    void BtnPasspInfoClick();

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    TParamPicker *picker() const;
    void notify();

    TPasspState Passp_{};
    TParamPicker *Picker_ = nullptr;
    uint8_t KindFilter_ = 2;
    std::function<void(QObject *)> Notify_;
    QObject *Owner_ = nullptr;
    std::function<bool(const QMimeData *)> DragOver_;
    std::function<void(const QMimeData *)> Drop_;
};
