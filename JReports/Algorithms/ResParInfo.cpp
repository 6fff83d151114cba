/*
 * Turns the parameter information results into a read-only item model, one row per result. A
 * nonzero ResultCode yields one cell with the code and its text; otherwise 15 texts follow the
 * order of the headers.
 */
#include "ResParInfo.h"

#include "ArchiveCalls.h"
#include "TParamInfo.h"

#include "CommonUnits/Tpracs.h"

#include <QStandardItemModel>

namespace jreports {

QAbstractItemModel *ResParInfoModel(const TParamInfo &a, QObject *owner) {
    const QStringList headers = {"DBAlias", "ParamID", "PasStationName", "PasID", "PasTypeName",
                                 "PasCipherName", "PasFullName", "PasGroupName", "PasMeasureUnitName", "PasUpBorder",
                                 "PasDownBorder", "PasPMA", "PasPMI", "PasAMA", "PasAMI"};
    auto *m = new QStandardItemModel(0, static_cast<int>(headers.size()), owner);
    m->setHorizontalHeaderLabels(headers);
    // The size hint asks views for a first column header 100 pixels wide; the other columns keep
    // the view's own sizing.
    m->setHeaderData(0, Qt::Horizontal, QSize(100, 20), Qt::SizeHintRole);
    for (const TResParInfo &r : a.Results) {
        QStringList row;
        // The two branches differ in length: an error fills column 0 only, while the success
        // branch must add exactly one text per header, or later values shift under the wrong
        // names.
        if (r.ResultCode != 0)
            row << QStringLiteral("Ошибка ") + QString::number(r.ResultCode) + ": " +
                       QString::fromStdString(TPRACCESS::ErrorText(r.ResultCode));
        else
            row << r.DBAlias << QString::number(r.ParamID) << r.PasStationName << QString::number(r.PasID)
                << r.PasTypeName << r.PasCipherName << r.PasFullName << r.PasGroupName << r.PasMeasureUnitName
                << ShortestText(r.PasUpBorder) << ShortestText(r.PasDownBorder) << ShortestText(r.PasPMA)
                << ShortestText(r.PasPMI) << ShortestText(r.PasAMA) << ShortestText(r.PasAMI);
        QList<QStandardItem *> items;
        for (const QString &t : row) {
            auto *item = new QStandardItem(t);
            item->setEditable(false);
            items << item;
        }
        // appendRow accepts the short error row and hands the items over to the model.
        m->appendRow(items);
    }
    return m;
}

} // namespace jreports
