#pragma once
// The signal tree's frame TFrameParams: one named group of passports as the host's parameter
// picker arranges them, subgroups as branches and passports as leaves, with the value and the unit
// of each passport, in a QTreeView over a model of our own. TSignalTree (SignalTreeUnit.h) adds
// the polling of the visible passports.
#include "JVMOI.h"
#include "Platform/Color.h"

#include <QAbstractItemModel>
#include <QString>
#include <memory>
#include <vector>

class QTreeView;
class TFrameParams;

namespace signaltree {

extern IJVParamPicker6 *ParamPicker;
extern IJVFontDialog *FontDialog;
extern IJVColorDialog *ColorDialog;
extern IJVPasspErrors2 *PasspErrors;
extern IJVTransparency *Transparency;
extern IJVWritePas *WritePas;
extern IJVModeInfo *ModeInfo;

struct TPasspGroup;

struct TPTPassport {
    TPasspGroup *OwnerGroup = nullptr;
    std::unique_ptr<TPassp> State; // the record the client library's thread writes while Polled
    QString ParamCode = QStringLiteral("Шифр не известен");
    QString Units;
    int ImageIndex = -1;
    bool Polled = false;
    bool Stale = false;
};

struct TPasspGroup {
    TPasspGroup *ParentGroup = nullptr;
    QString GroupName;
    std::vector<std::unique_ptr<TPTPassport>> Passports;
    std::vector<std::unique_ptr<TPasspGroup>> Groups;
    int ImageIndex = -1;
    uint8_t GroupKind = 4;
    int Count() const { return int(Groups.size() + Passports.size()); }
};

// The tree's rows: the subgroups of a group first, then its passports, in the order of enumeration.
class TSignalTreeModel : public QAbstractItemModel {
    Q_OBJECT
  public:
    explicit TSignalTreeModel(TFrameParams *frame);
    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex & = {}) const override { return 3; }
    bool hasChildren(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // What a row stands for: a group or a passport (the other null).
    TPasspGroup *GroupOf(const QModelIndex &index) const;
    TPTPassport *PassportOf(const QModelIndex &index) const;
    void Reset() {
        beginResetModel();
        endResetModel();
    }
    void BeginReset() { beginResetModel(); }
    void EndReset() { endResetModel(); }
    void Changed();

  private:
    struct Node {
        TPasspGroup *group = nullptr; // the group holding the row
        int row = 0;
    };
    TFrameParams *frame_;
};

} // namespace signaltree

class TFrameParams : public TControl {
    Q_OBJECT
    Q_PROPERTY(bool PAutoExpand MEMBER PAutoExpand)
    Q_PROPERTY(bool PAllowWritePassp MEMBER PAllowWritePassp)
    Q_PROPERTY(int PDigitsAfterPoint READ GetDigitsAfterPoint WRITE SetDigitsAfterPoint)
    Q_PROPERTY(bool PMarkDiscrParams MEMBER PMarkDiscrParams)
    Q_PROPERTY(QString PTrueText MEMBER PTrueText)
    Q_PROPERTY(TColor PTrueFontColor MEMBER PTrueFontColor)
    Q_PROPERTY(QString PFalseText MEMBER PFalseText)
    Q_PROPERTY(TColor PFalseFontColor MEMBER PFalseFontColor)
    Q_PROPERTY(TColor PBackColor MEMBER PBackColor)
    Q_PROPERTY(TFont PTreeFont READ GetTreeFont WRITE SetTreeFont)
    Q_PROPERTY(bool PShowTreeLines MEMBER PShowTreeLines)
    Q_PROPERTY(bool PShowBorder MEMBER PShowBorder)
    Q_PROPERTY(bool PShowHorzGridLines MEMBER PShowHorzGridLines)
    Q_PROPERTY(bool PShowVertGridLines MEMBER PShowVertGridLines)
    Q_PROPERTY(TColor PGridLineColor MEMBER PGridLineColor)
    Q_PROPERTY(int PColParamWidth READ GetColParamWidth WRITE SetColParamWidth)
    Q_PROPERTY(int PColValWidth READ GetColValWidth WRITE SetColValWidth)
    Q_PROPERTY(bool PShowColMsrUnits MEMBER PShowColMsrUnits)
    Q_PROPERTY(int PColMsrUnitsWidth READ GetColMsrUnitsWidth WRITE SetColMsrUnitsWidth)
  public:
    explicit TFrameParams(QWidget *owner);
    ~TFrameParams() override;

    bool PAutoExpand = false;
    bool PAllowWritePassp = false;
    int PDigitsAfterPoint = 2;
    bool PMarkDiscrParams = false;
    QString PTrueText = QStringLiteral("1");
    TColor PTrueFontColor = platform::color::clWindowText;
    QString PFalseText = QStringLiteral("0");
    TColor PFalseFontColor = platform::color::clWindowText;
    TColor PBackColor = platform::color::clWindow;
    TFont PTreeFont;
    bool PShowTreeLines = true;
    bool PShowBorder = true;
    bool PShowHorzGridLines = false;
    bool PShowVertGridLines = false;
    TColor PGridLineColor = platform::color::systemColor(platform::color::BtnFace);
    int PColParamWidth = 130;
    int PColValWidth = 50;
    bool PShowColMsrUnits = false;
    int PColMsrUnitsWidth = 35;

    int GetDigitsAfterPoint() const { return PDigitsAfterPoint; }
    void SetDigitsAfterPoint(int v) { PDigitsAfterPoint = std::max(v, 0); }
    TFont GetTreeFont() const { return PTreeFont; }
    void SetTreeFont(const TFont &f) { PTreeFont = f; }
    int GetColParamWidth() const { return PColParamWidth; }
    void SetColParamWidth(int v) { PColParamWidth = std::max(v, 0); }
    int GetColValWidth() const { return PColValWidth; }
    void SetColValWidth(int v) { PColValWidth = std::max(v, 0); }
    int GetColMsrUnitsWidth() const { return PColMsrUnitsWidth; }
    void SetColMsrUnitsWidth(int v) { PColMsrUnitsWidth = std::max(v, 0); }

    QTreeView *VTPassports;
    signaltree::TSignalTreeModel *Model;
    int BaseNodeHeight = 17;
    std::unique_ptr<signaltree::TPasspGroup> RootGroup;
    int PollingGroup = -1;
    bool AdjustMode = false;
    double ScaleFactor = 1.0;

    // The record's state as the cells read it (a copy; status 0 and value 0 in set-up mode).
    virtual TPassp ReadState(const signaltree::TPTPassport &p) const;
    // The value column's text of a passport.
    QString ValueText(const signaltree::TPTPassport &p) const;
    // The hint over the value column.
    virtual QString ValueHint(const signaltree::TPTPassport &p) const;
    void ApplyLook();
    void ApplyScale();
    // Reads the picker's current browse position into the group, depth first.
    void FillGroup(signaltree::TPasspGroup &group);

  protected:
    virtual void ValueClicked(signaltree::TPTPassport &, QPoint) {}
    bool eventFilter(QObject *watched, QEvent *event) override;
};

namespace signaltree {
// The value of an analog passport as the tree writes it: fixed notation with 7 significant digits
// and the given decimals, "." as separator.
QString FormatAnalog(float value, int decimals);
} // namespace signaltree
