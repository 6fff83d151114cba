/*
 * Builds the moment value table, with headers taken from the algorithm's outputs and cell texts
 * chosen by the type of each value.
 */
#include "Resmomvalue.h"

#include "ArchiveCalls.h"
#include "Rpglobals.h"
#include "Tmomentvalue.h"

#include <QStandardItemModel>

namespace jreports {

QAbstractItemModel *ResMomValueModel(const TMomentValue &a, QObject *owner) {
    QStringList headers = {QStringLiteral("Псевдоним БД"), QStringLiteral("Ид-р параметра")};
    // The names must come in the same order as the indexes OutValueOf takes below, since nothing
    // else ties a value to its header.
    for (const auto &o : a.GetOuts())
        headers << o.ShortName;
    auto *m = new QStandardItemModel(0, static_cast<int>(headers.size()), owner);
    m->setHorizontalHeaderLabels(headers);
    for (const TResMomVal &r : a.Results) {
        QStringList row = {r.DBAlias, QString::number(r.ParamID)};
        for (int i = 0; i < 12; ++i) {
            const QVariant v = a.OutValueOf(r, i);
            // Every third value, starting at 0, is a time. The type is tested as well: at index 3
            // a Double is shown as a time, at index 4 as a plain number, and a value that is
            // neither Double nor UChar falls through to toString.
            const bool time = i == 0 || i == 3 || i == 6 || i == 9;
            if (time && v.typeId() == QMetaType::Double)
                row << ResultTimeText(v.toDouble());
            else if (v.typeId() == QMetaType::UChar)
                row << QString::number(v.toUInt());
            else if (v.typeId() == QMetaType::Double)
                row << ShortestText(v.toDouble());
            else
                row << v.toString();
        }
        QList<QStandardItem *> items;
        for (const QString &t : row) {
            auto *item = new QStandardItem(t);
            item->setEditable(false);
            items << item;
        }
        m->appendRow(items);
    }
    return m;
}

} // namespace jreports
