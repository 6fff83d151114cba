/*
 * Turns the time statistics results into a read-only item model with one row per result. A result
 * with a nonzero code becomes one error cell; the others fill all eight columns.
 */
#include "Restimestats.h"

#include "ArchiveCalls.h"
#include "Ttimestats.h"

#include "CommonUnits/Tpracs.h"

#include <QStandardItemModel>

namespace jreports {

QAbstractItemModel *ResTimeStatsModel(const TTimeStats &a, QObject *owner) {
    const QStringList headers = {"DBAlias", "ParamID", "Quantity", "GoodQuantity", "GoodInCondQuantity",
                                 "PercentTimeInCond", "Reliability", "PercentTimeInGood"};
    auto *m = new QStandardItemModel(0, static_cast<int>(headers.size()), owner);
    m->setHorizontalHeaderLabels(headers);
    for (const TResTimeStats &r : a.Results) {
        QStringList row;
        // Only a zero code leads to the Stats fields being read. The texts of that branch must
        // stay in header order, because cells are matched to columns by position alone.
        if (r.ResultCode != 0)
            row << QStringLiteral("Ошибка ") + QString::number(r.ResultCode) + ": " +
                       QString::fromStdString(TPRACCESS::ErrorText(r.ResultCode));
        else
            row << r.DBAlias << QString::number(r.ParamID) << QString::number(r.Stats.Quantity)
                << QString::number(r.Stats.GoodQuantity) << QString::number(r.Stats.GoodInCondQuantity)
                << ShortestText(r.Stats.PercentTimeInCond.toDouble()) << ShortestText(r.Stats.Reliability.toDouble())
                << ShortestText(r.Stats.PercentTimeInGood.toDouble());
        QList<QStandardItem *> items;
        for (const QString &t : row) {
            auto *item = new QStandardItem(t);
            // Without this the user could type over the results, as standard items start out
            // editable.
            item->setEditable(false);
            items << item;
        }
        // The items now belong to the model, which in turn is deleted with owner when one is
        // given.
        m->appendRow(items);
    }
    return m;
}

} // namespace jreports
