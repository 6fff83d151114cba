#pragma once
// A branch of algorithms: its name, the database binding and interval it gives the algorithms
// below it (or takes from its parent), its period, and its item in the algorithm tree; the period
// rule and the interval chain that algorithms and branches share; the branch dialog and the
// inherited-interval frame that the algorithms' dialogs share.
#include "Tinttmp.h"

#include <QDialog>
#include <QGroupBox>
#include <QString>
#include <QStringList>
#include <QTreeWidgetItem>
#include <functional>
#include <pugixml.hpp>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTimer;
class QTreeWidget;

namespace jreports {

class TReport;
class TAlgBranch;
class TFrameSelDB;

// The period types in the order of the period lists.
const QStringList &PeriodTypes();

struct TPeriod {
    bool On = false;
    int32_t PeriodValue = 1;
    QString PeriodType = QStringLiteral("час");
    bool operator==(const TPeriod &) const = default;
};

// The attribute "Period" and, when on, the element "Period" (PeriodValue, PeriodType); an
// absent or unreadable attribute leaves the period as it was, as do unreadable values.
void SavePeriodToXml(const TPeriod &period, pugi::xml_node node);
void LoadPeriodFromXml(TPeriod &period, const pugi::xml_node &node);

// Narrows [begin, end] to the period's N-th sub-period (never widens it); computed on whole
// milliseconds. A sub-period starting at or after the end leaves an empty interval (end = begin).
void ApplyPeriod(const TPeriod &period, double &begin, double &end);
// TDateTime and whole milliseconds.
int64_t DateTimeToMs(double dateTime);
double MsToDateTime(int64_t ms);

// The working record of a bounds computation: the borders of the level whose interval is taken,
// the names of the levels (innermost first) and the periods met on the way (innermost first).
struct TIntChain {
    TIntTmp Borders;
    QStringList Names;
    std::vector<TPeriod> Periods;
};
// The chain's bounds: the borders' bounds, then the periods from the outermost to the innermost.
void ChainBounds(const TIntChain &chain, bool applyPeriods, double &begin, double &end);

class TAlgBranch {
  public:
    TAlgBranch(TReport *report, TAlgBranch *parent);
    virtual ~TAlgBranch() = default;

    TReport *Report;
    TAlgBranch *Parent;
    QTreeWidgetItem *TreeItem = nullptr;
    QString Name = QStringLiteral("Новая ветвь");
    bool InheritDBAl = true;
    bool LinkToPsp = false;
    QString DBAlias;
    bool InheritIntrv = true;
    TIntTmp Interval;
    TPeriod Period;

    // The modal result of the branch dialog (1 for OK); 2 without one.
    virtual int Configure(bool isNew);
    // Resolves what the branch inherits and refreshes the algorithms below it.
    virtual void ApplyInheritance();

    bool ResolveLinkToPsp(bool inherit) const;
    QString ResolveDBAlias(bool inherit) const;
    void BuildIntervalChain(bool inherit, TIntChain &chain) const;
    // True when this branch is the branch or one of its parents.
    bool Contains(const TAlgBranch *branch) const;

    // The attributes of "AlgBranch" after Name, and its period or interval; reading leaves absent
    // values as they are ("LinkToPsp" absent reads as false).
    void SaveToXml(pugi::xml_node node) const;
    void LoadFromXml(const pugi::xml_node &node);

    // The dialog the branches use (ConfigureBranch unless a test puts another).
    using ConfigureHook = std::function<int(TAlgBranch &, bool isNew)>;
    static void SetConfigureHook(ConfigureHook configure);
    static bool HasConfigureHook();
};

// The report's part of the chains (its name and interval).
void AppendReportToChain(const TReport *report, TIntChain &chain);
// "dd.mm.yyyy hh:nn:ss - dd.mm.yyyy hh:nn:ss".
QString RangeText(double begin, double end);

// The inherited interval: the chain of levels with the range each gives, the object's own period
// and the resulting range. Its timer refreshes a chain that uses the current time.
class TfrmInhInt : public QGroupBox {
    Q_OBJECT
  public:
    explicit TfrmInhInt(QWidget *parent = nullptr);
    QTreeWidget *ElTreeInh;
    QCheckBox *ChBoxPeriod;
    QSpinBox *RxSpEdPeriod;
    QLabel *LblPeriod;
    QComboBox *CBoxPeriod;
    QLabel *LblResInt;
    QTimer *Timer;

    void ShowChain(const TIntChain &chain);
    void ReadPeriod(TPeriod &period) const;
    // The innermost row's name (and the chain's first name).
    void SetObjectName(const QString &name);
    const TIntChain &Chain() const { return chain_; }
    // The bounds the last row shows.
    void ResultBounds(double &begin, double &end) const;

  private:
    void buildTree();
    void periodChanged();
    void updateControls();
    void timerTick();
    TIntChain chain_;
    bool loading_ = false;
};

// The branch dialog: "Добавление ветви алгоритмов" / "Свойства ветви алгоритмов".
class TfrmAlgBranch : public QDialog {
    Q_OBJECT
  public:
    TfrmAlgBranch(TAlgBranch &branch, bool isNew, QWidget *parent = nullptr);
    QLineEdit *EdName;
    QCheckBox *ChBoxInheritLink, *ChBoxLinkToPsp;
    TFrameSelDB *frmSelDB;
    QCheckBox *ChBoxInheritInt;
    TfrmInterval *Interv;
    TfrmInhInt *InhInterv;
    QPushButton *BtnOk, *BtnCncl;

    void UpdateOkButton();
    // Shows or hides the database frame, the form growing or shrinking by its height.
    void ShowSelDB(bool show);
    // Stores the controls into the branch (OK).
    void Apply();

  private:
    TAlgBranch &branch_;
};
// The dialog's modal result (1 for OK, the branch then changed).
int ConfigureBranch(TAlgBranch &branch, bool isNew);

} // namespace jreports
