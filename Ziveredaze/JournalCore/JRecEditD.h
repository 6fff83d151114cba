#pragma once
// The designed record edit form: the journal's FORM_EDIT layout built into live controls on
// DsnPanel, each bound to a field of the journal by its id; the values moved between the fields and
// the controls; the record's new XML handed back on OK. It never writes a record row.
#include "DataModule.h"
#include "DspField.h"
#include "RecordEditors.h"
#include "VclControls.h"

#include <QDialog>
#include <memory>
#include <vector>

class QMenu;
class QAction;
class QPushButton;
class TVTDXML;

namespace journaldialogs {
class TfrmComboEdit;
class TfrmIconEdit;
class TfrmRecColor;
} // namespace journaldialogs

class TfrmJRecEditD : public QDialog {
    Q_OBJECT
  public:
    static constexpr int kHelpContext = 5;
    TfrmJRecEditD(bool view, bool add, bool insert, int32_t journalId, int32_t recordId,
                  journalcore::JournalWindowLink *journalWindow, QWidget *parent = nullptr);
    ~TfrmJRecEditD() override;

    QFrame *DsnPanel;
    QPushButton *BtnOk, *BtnCncl, *BtnPrint;
    QMenu *PpMenu, *PMTemplays;
    QAction *MPClear;

    // What the layout created, in creation order.
    enum class Kind { Label, ComboBox, Edit, DateTimePicker, Memo, Image, Button, ComboEdit, IconEdit, RecColor, RecRefs };
    struct Control {
        QWidget *widget = nullptr;
        Kind kind = Kind::Label;
        TDspField *field = nullptr; // the bound field, none when unbound or its field is not listed
        bool windowed = true;
    };
    const std::vector<Control> &Controls() const { return controls_; }
    // The controls in the panel's child order: non-windowed first, then windowed, each in creation order.
    std::vector<Control> PanelChildren() const;
    // The tab-order list of the layout read: one entry per created control, -1 when it had none.
    const std::vector<int32_t> &TabOrders() const { return tabOrders_; }
    // The focus chain of the windowed controls after ApplyTabOrders.
    std::vector<QWidget *> TabChain() const { return tabChain_; }

    fieldlist_t Fields;
    std::string ResultXml;

    void LoadForm();
    // The layout (the root element DsnPanel under the navigator's cursor) into controls.
    void BuildLayout(TVTDXML &nav);
    void ApplyTabOrders();
    void ShowFieldValue(const Control &c);
    void LoadRecord();
    void FillFromPlanner();
    void FillLinkedFields(const Control &c, int32_t elementId);
    bool CheckTexts();
    bool CollectValues();
    bool BuildRecordXml();
    void BtnOkClick();
    void BtnPrintClick();
    void SpeedButtonClick(const Control &c);
    void ImageClick(const Control &c);
    void BitBtnClick(const Control &c);
    // "Очистить" on the edit box the menu was opened on.
    void MPClearClick(QWidget *on);

  protected:
    void showEvent(QShowEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    const Control *controlOf(const QObject *o) const;
    void bindAccess(Control &c, bool readOnly);
    void setPickLists();
    bool readOnly(const Control &c) const;
    void attachMenu(QWidget *edit);
    bool view_, add_, insert_;
    int32_t journalId_, recordId_;
    journalcore::JournalWindowLink *journalWindow_;
    std::vector<Control> controls_;
    std::vector<int32_t> tabOrders_;
    std::vector<QWidget *> tabChain_;
    QWidget *menuOn_ = nullptr;
    bool shown_ = false;
    bool destroying_ = false;
    int widthMargin_ = 0, heightMargin_ = 0;
};

namespace journalcore {
// The journal's FORM_EDIT document parsed into the navigator, in the caller's transaction; false
// when the journal has none. Raises on a database error or a document that does not parse.
bool ReadFormEdit(TDM::Work &w, int32_t journalId, TVTDXML &nav);
} // namespace journalcore
