/*
 * Declares a Qt dialog that edits one TTlm object. InitForm takes the object, the window position
 * and whether the object is new; applied() and listReordered() let the caller read two result
 * flags afterwards. The private helpers work on table rows, with TTlmItem as the value passed to
 * appendRow and returned by rowItem.
 */
#pragma once
// The property form of the telemeasurement object: metering points, window width, user kind and
// units.
#include "TlmFrame.h"

#include <QDialog>

class QComboBox;
class QPushButton;
class QTableWidget;
class QToolButton;
class TTlm;

class TTlmPropForm : public QDialog {
    Q_OBJECT
  public:
    explicit TTlmPropForm(QWidget *parent);
    ~TTlmPropForm() override;

    void InitForm(int x, int y, TTlm *object, bool newObject);

    void ApplyBitBtnClick();
    void OKBitBtnClick();
    void CancelBitBtnClick();
    void ActAddExecute();
    void ActDelExecute();
    void ActClearExecute();
    void ActUpExecute();
    void ActDnExecute();
    void ActionList1Update();

    bool applied() const { return applied_; }
    bool listReordered() const { return listReordered_; }

    // The widget pointers start as null, so code that can run before the widgets are created, such
    // as a resize handler or the event filter, has to allow for that.
    QTableWidget *VLE = nullptr;
    QComboBox *CBxInterval = nullptr, *CBxUserKind = nullptr, *CBxI = nullptr, *CBxU = nullptr, *CBxPQS = nullptr,
              *CBxF = nullptr;
    QPushButton *BtnAdd = nullptr, *BtnDel = nullptr, *BtnClear = nullptr, *OKBitBtn = nullptr,
                *CancelBitBtn = nullptr, *ApplyBitBtn = nullptr;
    QToolButton *BtnUp = nullptr, *BtnDn = nullptr;

  protected:
    void closeEvent(QCloseEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    void SomethingChanged();
    void appendRow(const TTlmItem &item, int at = -1);
    TTlmItem rowItem(int row) const;
    void swapRows(int a, int b);
    void colourUnitLists();

    TTlm *object_ = nullptr;
    bool newObject_ = false;
    bool applied_ = false;
    bool listReordered_ = false;
    bool filling_ = false;
    QWidget *listPanel_ = nullptr;
    TColor keptColor_ = 0;
};
