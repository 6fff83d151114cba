#pragma once
// The detail-band algorithms: one result data set per parameter, published to the template engine
// through an alias node named after the algorithm, their references in braces, and drops that bind
// or create the detail bands the engine repeats per record. The detail-band dialog, and the helper
// that gives a result data set its name.
#include "Talgoritm.h"

#include "Platform/Report/DataSet.h"

#include <QDialog>

class QPushButton;
class QTreeWidget;

namespace platform::report {
class AliasNode;
class DataSet;
} // namespace platform::report

namespace jreports {

// A result data set of the host's owner named 'name', or 'name_2', 'name_3' ... when the name is
// taken; null without a host.
platform::report::DataSet *CreateResultDataSet(const QString &name);

// The one result data set of a class that fills detail bands from a single table: made in the
// host's owner as CreateResultDataSet makes it, or kept in 'own' without a host.
platform::report::DataSet *MakeSingleResultSet(const QString &name, std::unique_ptr<platform::report::DataSet> &own);
// That set renamed where it lives: in the host's owner, or itself when the class keeps it ('own').
void RenameSingleResultSet(platform::report::DataSet *set, bool own, const QString &name);
// At the class's end: the set leaves the host's owner (one the class keeps goes with the class) and
// the alias root leaves the aliases; both pointers become null.
void FreeSingleResultSet(platform::report::DataSet *&set, bool own, platform::report::AliasNode *&alias);
// The rows of an execution dropped and the set closed.
void CloseResultSet(platform::report::DataSet *set);

// On the designer's worksheet: a "TvgrDetailBand" over rows top..bottom (columns left..right when
// vertical) bound to the data set, then a "TvgrDataBand" of the same extent. Unregistered classes
// are skipped.
void FillDetailBand(int left, int top, int right, int bottom, bool vertical, platform::report::DataSet *dataSet);

class TExAlgoritm : public TAlgoritm {
  public:
    explicit TExAlgoritm(const TAlgClassInfo &info);
    // Frees the data sets and removes the alias node.
    ~TExAlgoritm() override;

    platform::report::AliasNode *AliasNode = nullptr;
    std::vector<platform::report::DataSet *> DataSets;

    QString GetOutRefText(const QTreeWidgetItem *item) const override;
    bool CanDropOnCell(QTreeWidgetItem *item, const QPoint &pos) override;
    bool DropOnCell(QTreeWidgetItem *item, const QPoint &pos) override;
    void ClearResults() override;
    void UpdateCellRefs() override;
    virtual int GetBandOutsCount() const = 0;
    virtual void UpdateBandAliases() = 0;

    // The data set whose tag is the parameter's identity, or null.
    platform::report::DataSet *DataSetOf(const TAlgParam &param) const;
    // A data set for the parameter (the name as CreateResultDataSet gives it), kept in DataSets.
    platform::report::DataSet *AddDataSet(const QString &name, const TAlgParam &param);
    void FreeDataSets();
    // Every data set emptied and open for the rows of an execution.
    void ReopenDataSets();

    // A field of the per-parameter data sets of a class.
    struct TBandField {
        const char *Name;
        platform::report::FieldType Type;
        int Size = 0;
    };
    // The parameter's data set (made when missing) named prefix + its passport identifier (bound to
    // passports) or its id, emptied to 'fields'.
    platform::report::DataSet *MakeParamDataSet(const TAlgParam &param, const QString &prefix,
                                                const std::vector<TBandField> &fields);
    // UpdateBandAliases of a class with one data set per parameter: data sets no parameter names any
    // more go, the others belong to the first parameter naming them, every parameter gets its own;
    // the alias node holds a folder per parameter whose outputs name the fields in order.
    void UpdateParamDataSets(const QString &prefix, const std::vector<TBandField> &fields);

  private:
    // The parameter of a parameter item or of an output item's parent.
    TAlgParam *paramOfItem(QTreeWidgetItem *item);
};

// "Добавить DetailBand": the band-capable algorithms of the current report.
class TfrmAddDetailBand : public QDialog {
    Q_OBJECT
  public:
    explicit TfrmAddDetailBand(QWidget *parent = nullptr);
    QTreeWidget *ElTrAlgs;
    QPushButton *BtnOk, *BtnCncl;
    // The band over the last selection's rows, bound as the focused item says.
    void BtnOkClick();
};
// Shows the dialog modally; its modal result (1 for OK).
int AskDetailBand();

} // namespace jreports
