// The archive-data test of a metering point.
#include "TestDBASCUE.h"

#include "Metering.h"

#include "BuildProfile.h"

#include "CommonUnits/DA_Types.h"
#include "CommonUnits/HxDateTime.h"
#include "CommonUnits/Tpracs.h"
#include "Platform/Format/Format.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

#include <cmath>

namespace {

namespace fmt = platform::format;

// Midnight of the day as a day count, so adding or subtracting 1 moves by one calendar day.
double dateOf(const QDate &d) { return fmt::encodeDateTime(d.year(), d.month(), d.day()); }

// The time of day is dropped.
QDate qDateOf(double t) {
    fmt::DateTimeParts p;
    fmt::decodeDateTime(t, p);
    return QDate(p.year, p.month, p.day);
}

// A list item ordered by the time text of its column, read back by the format in force.
class SampleItem : public QTreeWidgetItem {
  public:
    using QTreeWidgetItem::QTreeWidgetItem;
    // Compared as text, 01.02 would come before 02.01 although February is the later month, so
    // column 2 is compared by parsed time. Other columns use Qt's own comparison, and an item
    // outside a list is treated as sorted by time.
    bool operator<(const QTreeWidgetItem &other) const override {
        const int c = treeWidget() ? treeWidget()->sortColumn() : 2;
        if (c != 2)
            return QTreeWidgetItem::operator<(other);
        return timeOf(*this) < timeOf(other);
    }
    static double timeOf(const QTreeWidgetItem &item) {
        double t = 0;
        // The format settings must be the ones addSample wrote the text with, or the order becomes
        // meaningless.
        fmt::parseDateTime(item.text(2).toStdString(), fmt::formatSettings(), t);
        return t;
    }
};

// The energy kinds: the total, tariff 1 (+100) and tariff 2 (+200), whose labels carry the tariff
// digit in place of the 0.
std::vector<std::pair<int16_t, std::string>> energy(int16_t a, const char *aLabel, int16_t r, const char *rLabel) {
    // Code 100 with label "A0+ со сброса" yields 100 "A0+", 200 "A1+" and 300 "A2+", each with the
    // rest of the label; the three entries of the second code follow.
    std::vector<std::pair<int16_t, std::string>> out;
    for (const auto &[code, label] : {std::pair<int16_t, std::string>{a, aLabel}, {r, rLabel}})
        for (int t = 0; t <= 2; ++t) {
            std::string l = label;
            // Replaces the byte at index 1, so a label must start with a one-byte character
            // followed by the digit. A Cyrillic first letter takes two bytes in UTF-8 and would be
            // broken here.
            l[1] = char('0' + t);
            out.emplace_back(int16_t(code + 100 * t), l);
        }
    return out;
}

} // namespace

// The archive pointer is only kept, not owned, and may be null; GetData then finds no parameters
// and the list stays empty.
TFormTestDBASCUE::TFormTestDBASCUE(TPRACCESS *archive, QWidget *parent) : QDialog(parent), archive_(archive) {
    setObjectName("FormTestDBASCUE");
    setWindowTitle(QStringLiteral("Тестирование выборки данных из БД АСКУЭ"));
    resize(760, 600);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    LabelUSPD = new QLabel(this);
    LabelUSPD->setObjectName("LabelUSPD");
    LabelUSPD->setGeometry(8, 6, 744, 18);
    LabelTU = new QLabel(this);
    LabelTU->setObjectName("LabelTU");
    LabelTU->setGeometry(8, 24, 744, 18);
    LabelDB = new QLabel(this);
    LabelDB->setObjectName("LabelDB");
    LabelDB->setGeometry(8, 42, 744, 18);

    struct Box {
        const char *name;
        const char *caption;
        std::vector<std::pair<int16_t, std::string>> codes;
        bool checked;
    };
    // Each entry gives a check box, the parameter codes it stands for with their labels in the
    // list, and its initial state. The order matters: the layout below puts the first nine entries
    // in the left column and the energy groups in the right.
    const std::vector<Box> boxes = {
        {"A_DIRECTCheckBox", "Активная прямая (A+)", {{90, "A+"}}, false},
        {"A_BACKCheckBox", "Активная обратная (A-)", {{91, "A-"}}, false},
        {"R_DIRECTCheckBox", "Реактивная прямая (R+)", {{92, "R+"}}, false},
        {"R_BACKCheckBox", "Реактивная обратная (R-)", {{93, "R-"}}, false},
        {"POWERCheckBox",
         "Мощность",
         {{10, "P"}, {11, "Pa"}, {12, "Pb"}, {13, "Pc"}, {14, "Q"}, {15, "Qa"}, {16, "Qb"}, {17, "Qc"},
          {18, "S"}, {19, "Sa"}, {20, "Sb"}, {21, "Sc"}},
         false},
        {"VOLTAGECheckBox", "Фазное напряжение", {{50, "Ua"}, {51, "Ub"}, {52, "Uc"}}, false},
        {"CURRENTCheckBox", "Ток", {{53, "Ia"}, {54, "Ib"}, {55, "Ic"}}, false},
        {"COSCheckBox", "Фактор мощности", {{70, "COS"}, {71, "COSa"}, {72, "COSb"}, {73, "COSc"}}, false},
        {"FREQCheckBox", "Частота", {{74, "F"}}, false},
        {"E_TOTAL_DIRECTCheckBox", "Энергия со сброса прямая", energy(100, "A0+ со сброса", 101, "R0+ со сброса"), true},
        {"E_TOTAL_BACKCheckBox", "Энергия со сброса обратная", energy(102, "A0- со сброса", 103, "R0- со сброса"), false},
        {"E_MONTH_DIRECTCheckBox", "Энергия за месяц прямая", energy(108, "A0+ за месяц", 109, "R0+ за месяц"), false},
        {"E_MONTH_BACKCheckBox", "Энергия за месяц обратная", energy(110, "A0- за месяц", 111, "R0- за месяц"), false},
        {"E_YEAR_DIRECTCheckBox", "Энергия за год прямая",
         energy(112, "A0+ за текущий год", 113, "R0+ за текущий год"), false},
        {"E_YEAR_BACKCheckBox", "Энергия за год обратная",
         energy(114, "A0- за текущий год", 115, "R0- за текущий год"), false},
        {"E_BEGIN_DAY_DIRECTCheckBox", "Энергия на начало суток прямая",
         energy(116, "A0+ на начало суток", 117, "R0+ на начало суток"), true},
        {"E_BEGIN_DAY_BACKCheckBox", "Энергия на начало суток обратная",
         energy(118, "A0- на начало суток", 119, "R0- на начало суток"), false},
        {"E_BEGIN_MONTH_DIRECTCheckBox", "Энергия на начало месяца прямая",
         energy(120, "A0+ на начало месяца", 121, "R0+ на начало месяца"), true},
        {"E_BEGIN_MONTH_BACKCheckBox", "Энергия на начало месяца обратная",
         energy(122, "A0- на начало месяца", 123, "R0- на начало месяца"), false},
    };
    for (size_t i = 0; i < boxes.size(); ++i) {
        auto *b = new QCheckBox(QString::fromUtf8(boxes[i].caption), this);
        b->setObjectName(boxes[i].name);
        // Index 9 starts the right column at x 258, y 68. The last entry, index 18, sits at y 248
        // and ends at 268, just above the list at 272, so one more energy group would need the
        // list moved.
        const int column = i < 9 ? 0 : 1, row = i < 9 ? int(i) : int(i) - 9;
        b->setGeometry(8 + column * 250, 68 + row * 20, column == 0 ? 240 : 260, 20);
        b->setChecked(boxes[i].checked);
        // The codes are copied because the table is local to the constructor; the box itself
        // belongs to the dialog as its Qt parent.
        Kinds.push_back({b, boxes[i].codes});
    }

    auto *from = new QLabel(QStringLiteral("Начальная дата:"), this);
    from->setGeometry(540, 68, 120, 18);
    DateBegin = new QDateEdit(this);
    DateBegin->setObjectName("DateBegin");
    DateBegin->setGeometry(540, 86, 212, 24);
    DateBegin->setCalendarPopup(true);
    DateBegin->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    auto *to = new QLabel(QStringLiteral("Конечная дата:"), this);
    to->setGeometry(540, 116, 120, 18);
    DateEnd = new QDateEdit(this);
    DateEnd->setObjectName("DateEnd");
    DateEnd->setGeometry(540, 134, 212, 24);
    DateEnd->setCalendarPopup(true);
    DateEnd->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    GetDataButton = new QPushButton(QStringLiteral("Получить данные из БД АСКУЭ"), this);
    GetDataButton->setObjectName("GetDataButton");
    GetDataButton->setGeometry(540, 170, 212, 28);

    // Automatic sorting is not enabled on this list; GetData sorts it once after a query.
    ListView1 = new QTreeWidget(this);
    ListView1->setObjectName("ListView1");
    ListView1->setGeometry(8, 272, 744, 280);
    ListView1->setRootIsDecorated(false);
    ListView1->setHeaderLabels({QStringLiteral("ID"), QStringLiteral("Параметр"), QStringLiteral("Время"),
                                QStringLiteral("Значение"), QStringLiteral("Качество")});
    ListView1->setColumnWidth(1, 220);
    ListView1->setColumnWidth(2, 170);
    ListView1->setColumnWidth(3, 160);

    CloseButton = new QPushButton(QStringLiteral("Закрыть"), this);
    CloseButton->setObjectName("CloseButton");
    CloseButton->setGeometry(668, 562, 84, 28);
    CloseButton->setDefault(true);
    connect(GetDataButton, &QPushButton::clicked, this, [this] { GetData(); });
    connect(CloseButton, &QPushButton::clicked, this, [this] { done(2); });
}

// Finds a box by the object name given in the constructor's table; null for an unknown name.
QCheckBox *TFormTestDBASCUE::kindBox(const QString &objectName) const {
    for (const Kind &k : Kinds)
        if (k.box->objectName() == objectName)
            return k.box;
    return nullptr;
}

// Called by ShowTestDBASCUE, not by a show event, so the names and DbRef must be set before it
// runs.
void TFormTestDBASCUE::FormShow() {
    LabelUSPD->setText(QStringLiteral("УСПД: '") + QString::fromStdString(UspdName) + "'");
    LabelTU->setText(QStringLiteral("ТУ: '") + QString::fromStdString(TuName) + "'");
    std::string name;
    const auto &dbName = journalcore::meteringLibraries().dbName;
    // If the library offers no name function, or it fails, the database is shown by its reference
    // instead of its name.
    if (dbName && dbName(DbRef, name))
        LabelDB->setText(QStringLiteral("БД АСКУЭ: '") + QString::fromStdString(name) + "'");
    else
        LabelDB->setText(QStringLiteral("GUID БД АСКУЭ: '") + QString::fromStdString(DbRef) + "'");
    ListView1->setColumnHidden(0, true);
    const double now = journalcore::filterClock()();
    DateEnd->setDate(qDateOf(now));
    // GetData includes both end days, so this default covers eight calendar days: from day 10 to
    // day 17 it asks for everything between the start of day 10 and the start of day 18.
    DateBegin->setDate(qDateOf(now - 7));
}

// Turns the ticked boxes into parameter ids, then makes one archive call that delivers the samples
// through OnData to addSample. ParamIds and ParamLabels are parallel lists that serve only during
// this call: they are rebuilt at the start and emptied at the end. When no id is found, the list
// stays empty without a message.
void TFormTestDBASCUE::GetData() {
    ListView1->clear();
    // Whole local days: from the start of the first to the start of the day after the last.
    const double from = HxDateTime::LocalTimeToUTC(dateOf(DateBegin->date()));
    // The day is added to the local date before the conversion, so the range still ends at local
    // midnight when the clocks change within it. Equal dates give one whole day.
    const double to = HxDateTime::LocalTimeToUTC(dateOf(DateEnd->date()) + 1);
    ParamIds.clear();
    ParamLabels.clear();
    if (archive_ && archive_->R_GETPARAMID)
        for (const Kind &k : Kinds) {
            if (!k.box->isChecked())
                continue;
            for (const auto &[code, label] : k.codes) {
                // Only the code differs between the look-ups of one run; the point and the other
                // address parts stay the same.
                const TR_PasspAddr address{0, 221, code, PointId};
                const int32_t id = archive_->R_GETPARAMID(DbRef.c_str(), &address);
                // An id of zero or less is skipped. Id and label are added together, since
                // addSample finds the label by the index of the id.
                if (id > 0) {
                    ParamIds.push_back(id);
                    ParamLabels.push_back(label);
                }
            }
        }
    // A non-empty list also proves that archive_ is not null, because ids are collected only
    // through it.
    if (!ParamIds.empty() && archive_->GETDBPARAMSDATAUTC) {
        int32_t r = 0;
        {
            journaldb::BusyCursor busy;
            ListView1->setUpdatesEnabled(false);
            // The code counts on all records arriving before this call returns: the sorting and
            // the clearing of the id lists follow directly. The last argument comes back to OnData
            // as its user pointer.
            r = archive_->GETDBPARAMSDATAUTC(DbRef.c_str(), int32_t(ParamIds.size()), ParamIds.data(), from, to,
                                             &TFormTestDBASCUE::OnData, this);
            // One sort after the last sample, newest first. It goes through SampleItem, which
            // parses the time texts.
            ListView1->sortItems(2, Qt::DescendingOrder);
            ListView1->setUpdatesEnabled(true);
        }
        // Only a negative result counts as an error. Rows delivered before it stay in the list,
        // and the message appears after the busy cursor is gone.
        if (r < 0)
            journaldb::showMessage("Ошибка номер " + std::to_string(r) + " при запросе данных из БД АСКУЭ", " Ошибка!",
                                   journaldb::MbError);
    }
    ParamIds.clear();
    ParamLabels.clear();
}

// Static because the library takes a plain function pointer; user carries the dialog that GetData
// passed. Null arguments add no row, and the answer is 1 in every case.
uint8_t TFormTestDBASCUE::OnData(void *user, const TParamDataRecord *record) {
    if (user && record)
        static_cast<TFormTestDBASCUE *>(user)->addSample(*record);
    return 1;
}

void TFormTestDBASCUE::addSample(const TParamDataRecord &r) {
    std::string label;
    // Should two codes have resolved to the same id, the first label wins. An id that was not
    // asked for gets an empty label.
    for (size_t i = 0; i < ParamIds.size(); ++i)
        if (ParamIds[i] == r.ParamID) {
            label = ParamLabels[i];
            break;
        }
    const double local = HxDateTime::FileTimeToDateTime(platform::toFileTime(r.TimeStamp));
    // Taken once per sample, so the number and the time of a row are written with the same
    // settings.
    const fmt::FormatSettings s = fmt::formatSettings();
    std::string value;
    // ValueType decides which member of Value is read: type 2 is a flag shown as 1 for any
    // non-zero byte, and every other type is read as a float and shown with precision 7.
    if (r.ValueType == 2)
        value = r.Value.AsByte != 0 ? "1" : "0";
    else
        value = fmt::formatGeneral(double(r.Value.AsFloat), 7, 0, s);
    auto *item = new SampleItem(ListView1);
    item->setText(0, QString::number(r.ParamID));
    item->setText(1, QString::fromStdString(label));
    item->setText(2, QString::fromStdString(fmt::formatDateTime("c", local, s)));
    item->setText(3, QString::fromStdString(value));
    // Both qualities share one column: a PasspQuality of 0 with a TagQuality of 192 shows as "0
    // (192)".
    item->setText(4, QString::number(r.PasspQuality) + " (" + QString::number(r.TagQuality) + ")");
}

// Blocks until the dialog is closed and ignores its result. The members are filled before
// FormShow, which builds the labels from them; PointId is first used when the user asks for data.
void journalcore::ShowTestDBASCUE(int32_t pointRecordId, const std::string &uspdName, const std::string &tuName,
                                  const std::string &dbRef, QWidget *parent) {
    TFormTestDBASCUE f(meteringLibraries().archive, parent ? parent : QApplication::activeWindow());
    f.PointId = pointRecordId;
    f.UspdName = uspdName;
    f.TuName = tuName;
    f.DbRef = dbRef;
    f.FormShow();
    f.exec();
}
