#pragma once
// The frame of the diagnostic codes: the codes list read from the codes file, the current codes of
// the watched passports, the two-column table that shows either, and the tools that edit the list.
#include "JVMOI.h"

#include <QAbstractTableModel>
#include <QFont>
#include <QHash>
#include <QString>
#include <vector>

class QAction;
class QGroupBox;
class QMenu;
class QRadioButton;
class QTableView;
class QToolBar;

struct TDCMessage {
    int32_t Code = 0;
    QString Text; // lines separated by CR LF
    friend bool operator==(const TDCMessage &, const TDCMessage &) = default;
};
using TListDCMessages = std::vector<TDCMessage>;

class TframeDiagnCodes;

namespace emo {

// The first entry with the code, or none.
const TDCMessage *FindCodeMessage(const TListDCMessages &list, int32_t code);
// Ascending by code (signed); equal codes keep their order.
void SortCodes(TListDCMessages &list);
// A 32-bit hexadecimal number (blanks and control characters trimmed); above 7FFFFFFF negative.
bool ParseHexCode(const QString &text, int32_t &code);
// Upper-case hexadecimal with at least that many digits (a negative code takes eight).
QString HexCode(int32_t code, int minDigits);
// A value as a code: truncated toward zero to 64 bits, then its low 32 bits as a signed number;
// false for a value that is not finite or lies beyond the 64-bit range.
bool CodeFromValue(double value, int32_t &code);

// How a codes file read: present, and complete or stopped at a line (1-based).
struct CodesRead {
    bool present = false;
    int failedLine = 0; // 0: read whole
    bool unreadable = false;
};
// Reads the file into the list (sorted); a malformed code line or an unreadable file ends the
// reading with the entries completed before it.
CodesRead ReadCodesFile(const QString &path, TListDCMessages &list);
// The file's bytes in windows-1251 with CR LF: a code line and the message per entry.
QByteArray CodesFileBytes(const TListDCMessages &list, int minDigits);
// The first character of the text that windows-1251 cannot hold (it would be written as "?"),
// or an empty text when it holds them all.
QString FirstCharWithoutCp1251(const QString &text);
// The codes file of a name as the object stores it: "\" is "/", a relative name lies in the
// project folder and must stay there, an absolute one stands; usable is false for a name that
// leaves the project folder or names a drive or network place.
QString ResolveCodesPath(const QString &name, const QString &projectFolder, bool *usable);

class TDCModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    explicit TDCModel(TframeDiagnCodes *frame) : QAbstractTableModel(nullptr), frame_(frame) {}
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : 2; }
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    void reset() {
        beginResetModel();
        endResetModel();
    }

  private:
    TframeDiagnCodes *frame_;
};

} // namespace emo

class TframeDiagnCodes : public TControl {
    Q_OBJECT
  public:
    explicit TframeDiagnCodes(QWidget *owner);
    ~TframeDiagnCodes() override;

    // View settings (the object publishes them).
    QString DCFileName = QStringLiteral("JVision\\cod.dat"); // as stored
    QString NotDefCodeMess = QStringLiteral("Неопределённый код диагностики");
    TColor BackColor = int32_t(0x80000005); // clWindow
    TFont GridFont;
    TColor GridColor = int32_t(0x8000000F); // clBtnFace
    int ColCodeWidth = 40;
    int ColMessWidth = 285;
    bool AutoLineHeight = true;
    int LineHeight = kDefaultRowHeight;
    bool Border = true;
    bool HexCodeFormat = false;
    int MinCntDigits = 4;
    int TypeOut = 0; // 0 user's choice, 1 current codes only, 2 all codes only
    static constexpr int kDefaultRowHeight = 18;

    TListDCMessages AllCodes;
    TListDCMessages CurCodes;
    bool ShowAll = false;
    bool FilePresent = false;
    emo::CodesRead LastRead;
    double ScaleFactor = 1.0;

    // The codes file's full path (and whether it names a usable place).
    QString CodesFilePath(bool *usable = nullptr) const;
    // The property's text: relative to the project folder when the file lies in it.
    QString DCFileNameProperty() const;

    void LoadCodes();
    // Writes the codes list (asking first when told); false when nothing was written.
    bool SaveCodes(bool askFirst);
    void RefreshView();
    void ApplyView();
    void ApplyScale();
    void UpdateEditTools();
    bool CheckEditRight(uint8_t first, uint8_t interactive);
    // The radio group's choice as a click gives it.
    void SwitchView(int index);
    void SetViewIndex(int index);
    int ViewIndex() const;
    bool Editable() const { return editable_; }
    bool SaveEnabled() const;
    const TListDCMessages &Shown() const { return ShowAll ? AllCodes : CurCodes; }
    QString CodeText(int32_t code) const;
    int RowHeightOf(int row) const;
    // The codes' texts again from the codes list.
    void UpdateCurrentTexts();
    // The rows selected in the table, ascending.
    std::vector<int> SelectedRows() const;
    void SelectRow(int row);

    QGroupBox *RdGrpOutAllMessages;
    QRadioButton *RdBtnCurrent, *RdBtnAll;
    QTableView *VT;
    QToolBar *ToolBarEditCodes;
    QMenu *PpMenuEditCodes;
    QAction *actAddCode, *actDelCodes, *actEditCode, *actSave;

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void actAddCodeExecute();
    void actDelCodesExecute();
    void actEditCodeExecute();
    void updateActions();

    emo::TDCModel *model_;
    bool editable_ = false;
    int scaledRowHeight_ = kDefaultRowHeight;
    int radioFontSize_ = 0;
};
