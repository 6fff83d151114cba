/*
 * Builds the result table of the arithmetic processing as a filled item model, with one row for
 * each entry of Results. The header list and the row texts are assembled separately, so their
 * order must be kept in step by hand. A failed result gets a single error cell in place of its
 * values.
 */
#include "ResArifm.h"

#include "ArchiveCalls.h"
#include "TArifm.h"

#include <QStandardItemModel>

namespace jreports {

namespace {
// Appends six texts in the order of the field names that follow each block name in the headers.
// TimeStamp is a file time and needs converting to TDateTime before the shift to local time;
// RecordTime goes straight to the shift.
void sampleTexts(QStringList &row, const TParamDataRecord &s) {
    row << ResultTimeText(ArchUtcToLocal(s.RecordTime)) << ResultTimeText(ArchUtcToLocal(FileTimeToTDateTime(s.TimeStamp)))
        << QString::number(s.TagQuality) << QString::number(s.PasspQuality) << QString::number(s.ValueType)
        << SampleValueText(s);
}
} // namespace

QAbstractItemModel *ResArifmModel(const TArifm &a, QObject *owner) {
    QStringList headers = {"DBAlias", "ParamID", "Quantity", "GoodQuantity", "Sum", "Average", "AverageExtra",
                           "AverageChasm", "Integral", "IntegralExtra", "IntegralChasm", "PercentChasmTime", "Authenticity"};
    // Four blocks of six fields add 24 columns to the 13 above, and ResultCode makes 38.
    for (const char *block : {"Min", "Max", "FirstItem", "LastItem"})
        for (const char *field : {"_RecordTime", "_TimeStamp", "_TagQuality", "_PasspQuality", "_ValueType", "_Value"})
            headers << QString::fromLatin1(block) + QString::fromLatin1(field);
    headers << "ResultCode";
    auto *m = new QStandardItemModel(0, static_cast<int>(headers.size()), owner);
    m->setHorizontalHeaderLabels(headers);
    for (const TResArifm &r : a.Results) {
        const TIntegralRecord &rec = r.Rec;
        QStringList row;
        if (rec.ResultCode != 0) {
            row << QStringLiteral("Ошибка ") + QString::number(rec.ResultCode);
        } else {
            // The PercentChasmTime column shows one minus the stored value, so 0.25 appears as
            // 0.75.
            row << r.DBAlias << QString::number(rec.ParamID) << QString::number(rec.Quantity)
                << QString::number(rec.GoodQuantity) << ShortestText(rec.Sum.toDouble())
                << ShortestText(rec.Average.toDouble()) << ShortestText(rec.AverageExtra.toDouble())
                << ShortestText(rec.AverageChasm.toDouble()) << ShortestText(rec.Integral.toDouble())
                << ShortestText(rec.IntegralExtra.toDouble()) << ShortestText(rec.IntegralChasm.toDouble())
                << ShortestText(1.0 - rec.PercentChasmTime.toDouble()) << ShortestText(rec.Authenticity.toDouble());
            sampleTexts(row, rec.Min);
            sampleTexts(row, rec.Max);
            sampleTexts(row, rec.First);
            sampleTexts(row, rec.Last);
            row << QString::number(rec.ResultCode);
        }
        QList<QStandardItem *> items;
        for (const QString &t : row) {
            auto *item = new QStandardItem(t);
            // Standard items are editable by default, which a result view must not be.
            item->setEditable(false);
            items << item;
        }
        // The model takes ownership of the items; a row shorter than the header, such as an error
        // row, leaves its other cells empty.
        m->appendRow(items);
    }
    return m;
}

} // namespace jreports
