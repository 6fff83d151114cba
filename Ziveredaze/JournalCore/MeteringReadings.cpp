// The readings list of a metering point, the readings analysis dialog and the consumer analysis
// dialog.
#include "MeteringReadings.h"

#include "Metering.h"
#include "MeteringForms.h"

#include "BuildProfile.h"
#include "DataModule.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <cmath>

using namespace journalcore;

namespace {

// Day zero of the day numbers used here: a date becomes a number by daysTo and a number becomes a
// date by addDays, so 45292 stands for 2024-01-01.
const QDate kEpoch(1899, 12, 30);

// The first day of the month of the journals' clock.
QDate firstOfThisMonth() {
    // The clock gives a day number with the time of day as its fraction; floor drops the fraction,
    // so 45292.75 still falls on 2024-01-01.
    const QDate today = kEpoch.addDays(static_cast<qint64>(std::floor(filterClock()())));
    return QDate(today.year(), today.month(), 1);
}

// Takes a day number counted from kEpoch and writes it in the journals' own short date format, so
// the list, the delete question and the column titles show dates alike.
std::string dateText(double d) {
    return platform::format::formatDateTime(journalFormat().shortDateFormat, d, journalFormat());
}

// Items ordered by their date, the newest first; equal dates compare equal.
class ReadingItem : public QTreeWidgetItem {
  public:
    using QTreeWidgetItem::QTreeWidgetItem;
    // Kept as a number because the shown text would sort as text: in a day-first format 02.01.2024
    // would come before 31.12.2023.
    double date = 0;
    bool operator<(const QTreeWidgetItem &other) const override {
        // The comparison is turned round, so it takes an ascending sort to bring the newest to the
        // top. The cast is unchecked: every item put into the list must be a ReadingItem. The sort
        // column plays no part.
        return date > static_cast<const ReadingItem &>(other).date;
    }
};

// The parent owns the new button and deletes it with itself, so callers keep plain pointers and
// must not delete them.
QPushButton *button(QWidget *parent, const char *name, const QString &text, const QRect &r) {
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setGeometry(r);
    return b;
}

QLabel *label(QWidget *parent, const char *name, const QString &text, const QRect &r) {
    auto *l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setGeometry(r);
    return l;
}

} // namespace

// ---- readings list ----

TFormIndicator::TFormIndicator(QWidget *parent) : QDialog(parent) {
    setObjectName("FormIndicator");
    setWindowTitle(QStringLiteral("Редактирование показаний"));
    setFixedSize(318, 340);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    Label1 = label(this, "Label1", QStringLiteral("Показания счетчика"), QRect(8, 6, 200, 18));
    QFont bold = Label1->font();
    bold.setBold(true);
    Label1->setFont(bold);
    ListView1 = new QTreeWidget(this);
    ListView1->setObjectName("ListView1");
    ListView1->setGeometry(8, 28, 302, 232);
    ListView1->setRootIsDecorated(false);
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView1->setHeaderLabels({"Id", QStringLiteral("Дата"), QStringLiteral("Значение"), QStringLiteral("Тариф")});
    ListView1->setColumnWidth(0, 0);
    // Hidden, but needed: this column carries the reading's ID, which DeleteReading reads back
    // from the item's text.
    ListView1->setColumnHidden(0, true);
    ListView1->setColumnWidth(1, 80);
    ListView1->setColumnWidth(2, 100);
    ListView1->setColumnWidth(3, 80);
    // Header clicks must not reorder the rows; their order comes from the explicit sort at the end
    // of LoadReadings.
    ListView1->setSortingEnabled(false);
    CheckBoxFirstDay = new QCheckBox(QStringLiteral("Только нач. мес."), this);
    CheckBoxFirstDay->setObjectName("CheckBoxFirstDay");
    CheckBoxFirstDay->setGeometry(8, 266, 200, 20);
    CheckBoxFirstDay->setChecked(true);
    ButtonAdd = button(this, "ButtonAdd", QStringLiteral("Добавить"), QRect(8, 302, 94, 28));
    ButtonDelete = button(this, "ButtonDelete", QStringLiteral("Удалить"), QRect(112, 302, 94, 28));
    ButtonDelete->setEnabled(false);
    ButtonClose = button(this, "ButtonClose", QStringLiteral("Закрыть"), QRect(216, 302, 94, 28));
    ButtonClose->setDefault(true);
    // The clicked signal comes from the user only, so ticking the box in code above loads nothing;
    // the first load is made by Show.
    connect(CheckBoxFirstDay, &QCheckBox::clicked, this, [this] { LoadReadings(); });
    // Deleting needs both the right, as Show found it, and a selected row, so this is checked
    // again at each change of the selection.
    connect(ListView1, &QTreeWidget::itemSelectionChanged, this,
            [this] { ButtonDelete->setEnabled(!ReadOnly && !ListView1->selectedItems().isEmpty()); });
    connect(ButtonAdd, &QPushButton::clicked, this, [this] { AddReading(); });
    connect(ButtonDelete, &QPushButton::clicked, this, [this] { DeleteReading(); });
    // The code 2 differs from QDialog's own Accepted (1) and Rejected (0); Show passes it on to
    // its caller.
    connect(ButtonClose, &QPushButton::clicked, this, [this] { done(2); });
}

// RecordId has to be set before the call, because the list is loaded here. The right is asked anew
// at each showing and kept in ReadOnly, which then governs both the Add button and, through the
// selection handler, the Delete button.
int TFormIndicator::Show() {
    if (ViewOnly)
        setWindowTitle(QStringLiteral("Просмотр показаний"));
    ReadOnly = !checkAction("InputIndicators", false, true);
    ButtonAdd->setEnabled(!ReadOnly);
    LoadReadings();
    return exec();
}

void TFormIndicator::LoadReadings() {
    // Emptied before the connection is checked, so a failed load leaves an empty list and not
    // outdated rows. With no row left to select, Delete is switched off as well.
    ListView1->clear();
    ButtonDelete->setEnabled(false);
    if (!DM || !DM->CheckConnected(true))
        return;
    journaldb::BusyCursor busy;
    try {
        TDM::Work w = DM->IBTr();
        const auto rows = w.query("SELECT ID, IND_DATE, TARIF, IND_VALUE FROM INDICATORS WHERE ID_DOC_RECORD = ?",
                                  {int64_t(RecordId)});
        const bool firstDays = CheckBoxFirstDay->isChecked();
        QList<QTreeWidgetItem *> items;
        for (const fb::Row &r : rows) {
            double date = 0;
            // The database counts days from another zero; subtracting the constant gives the day
            // number from kEpoch, and AddReading adds it again on the way back. A column without a
            // date leaves 0, which is 1899-12-30.
            if (const auto *d = std::get_if<fb::Date>(&r[1]))
                date = d->days - fb::kDateOfTDateTimeZero;
            // The query brings all readings of the record and the filter works here: with the box
            // ticked, a reading of 2024-01-01 stays and one of 2024-01-15 is passed over.
            if (firstDays && kEpoch.addDays(static_cast<qint64>(std::floor(date))).day() != 1)
                continue;
            auto *item = new ReadingItem;
            item->date = date;
            const int64_t tariff = fb::asInt(r[2]);
            item->setText(0, QString::number(fb::asInt(r[0])));
            item->setText(1, QString::fromStdString(dateText(date)));
            item->setText(2, QString::fromStdString(platform::format::formatFloat("0.00", fb::asDouble(r[3]),
                                                                                  journalFormat())));
            // Tariff 0 is the total over the tariffs and is shown by a word; the others show their
            // number, so 2 becomes T2.
            item->setText(3, tariff == 0 ? QStringLiteral("Сумм.") : "T" + QString::number(tariff));
            items.push_back(item);
        }
        w.commit();
        // The tree takes ownership of the items here. They are added before the sort, which works
        // only on rows already in the list.
        ListView1->addTopLevelItems(items);
        ListView1->sortItems(1, Qt::AscendingOrder);
    } catch (const std::exception &e) {
        journaldb::showMessage(std::string("Ошибка при выборке показаний счетчика:\n") + e.what(), "Ошибка!",
                               journaldb::MbError);
    }
}

// The input dialog opens on the first day of the current month, which also passes the list's
// default filter. Only the result 1 leads to an insert. The dialog object lives until the method
// ends, so its fields can still be read after it has closed.
void TFormIndicator::AddReading() {
    TFormAddEditInd dlg(this);
    dlg.DateInd->setDate(firstOfThisMonth());
    if (dlg.exec() != 1)
        return;
    if (!DM || !DM->CheckConnected(true))
        return;
    try {
        journaldb::BusyCursor busy;
        TDM::Work w = DM->IBTr();
        // Read by the C locale, so the decimal separator is a point whatever the system's
        // language: 12.5 gives twelve and a half.
        const double value = QLocale::c().toDouble(dlg.ValueInd->text());
        // The generator supplies the ID within the statement. The position in the tariff box is
        // stored as the tariff number, so the box must list the total first and then T1, T2 and so
        // on, matching what LoadReadings shows.
        w.exec("INSERT INTO INDICATORS (ID, ID_DOC_RECORD, IND_DATE, TARIF, IND_VALUE) VALUES "
               "(GEN_ID(GEN_INDICATORS_ID, 1), ?, ?, ?, ?)",
               {int64_t(RecordId), fb::Date{static_cast<int32_t>(kEpoch.daysTo(dlg.DateInd->date())) +
                                            fb::kDateOfTDateTimeZero},
                int64_t(dlg.ComboBoxTarif->currentIndex()), value});
        w.commit();
    } catch (const std::exception &e) {
        journaldb::showMessage(std::string("Ошибка при добавлении показаний счетчика:\n") + e.what(), "Ошибка!",
                               journaldb::MbError);
        // Nothing was stored, so the list stays as it was and is not read again.
        return;
    }
    LoadReadings();
}

void TFormIndicator::DeleteReading() {
    const QList<QTreeWidgetItem *> selected = ListView1->selectedItems();
    if (selected.isEmpty())
        return;
    // The list keeps Qt's default of single selection, so the front item is the whole selection.
    const QTreeWidgetItem *item = selected.front();
    // Any answer other than OK leaves the reading in place.
    if (journaldb::showMessage("Вы действительно хотите удалить показание за дату \"" + item->text(1).toStdString() +
                                   "\" ?",
                               "Внимание", 32 | 1) != journaldb::IdOk)
        return;
    // Copied out of the item now, because LoadReadings clears the list and destroys the item.
    const int64_t id = item->text(0).toLongLong();
    if (!DM || !DM->CheckConnected(true))
        return;
    try {
        journaldb::BusyCursor busy;
        TDM::Work w = DM->IBTr();
        // If the reading is already gone, the statement touches no row and raises no error; the
        // reload below then simply shows the list without it.
        w.exec("DELETE FROM INDICATORS WHERE ID = ?", {id});
        w.commit();
    } catch (const std::exception &e) {
        journaldb::showMessage(std::string("Ошибка при удалении показаний счетчика:\n") + e.what(), "Ошибка!",
                               journaldb::MbError);
        return;
    }
    LoadReadings();
}

void journalcore::ShowReadingsList(int32_t recordId, bool readOnly) {
    TFormIndicator w(QApplication::activeWindow());
    // The fields must be set between construction and Show, which reads them. Show is modal, so
    // the window can live on the stack.
    w.RecordId = recordId;
    w.ViewOnly = readOnly;
    w.Show();
}

// ---- readings analysis ----

TFormProcessIndicators::TFormProcessIndicators(QWidget *parent) : QDialog(parent) {
    setObjectName("FormProcessIndicators");
    setWindowTitle(QStringLiteral("Анализ присоединений"));
    setFixedSize(360, 200);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    QLabel *heading = label(this, "Label1", QStringLiteral("Анализ показаний по присоединениям"), QRect(8, 6, 344, 20));
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    label(this, "Label2", QStringLiteral("Тип анализа"), QRect(8, 32, 120, 18));
    cbTypeIndProcess = new QComboBox(this);
    cbTypeIndProcess->setObjectName("cbTypeIndProcess");
    cbTypeIndProcess->setGeometry(8, 52, 344, 24);
    // The position in the box is the analysis mode itself, so the order of the captions must agree
    // with the case numbers in ModeChosen and IndColumnTitle.
    for (const std::string &c : indProcessModeCaptions())
        cbTypeIndProcess->addItem(QString::fromStdString(c));
    // Both date fields are made alike, with Russian month names regardless of the system's
    // language; only the name and the height in the window differ.
    const auto picker = [this](const char *name, int y) {
        auto *d = new QDateEdit(this);
        d->setObjectName(name);
        d->setGeometry(90, y, 200, 24);
        d->setCalendarPopup(true);
        d->setLocale(QLocale(QLocale::Russian, QLocale::Russia));
        d->setDisplayFormat(QStringLiteral("d MMMM yyyy г."));
        return d;
    };
    LabelDate1 = label(this, "LabelDate1", QStringLiteral("Дата:"), QRect(8, 88, 80, 20));
    Date1 = picker("Date1", 86);
    LabelDate2 = label(this, "LabelDate2", QStringLiteral("Конец:"), QRect(8, 120, 80, 20));
    Date2 = picker("Date2", 118);
    LabelDate1->hide();
    LabelDate2->hide();
    ButtonOk = button(this, "ButtonOk", QStringLiteral("ОК"), QRect(176, 162, 84, 28));
    ButtonOk->setDefault(true);
    ButtonCancel = button(this, "ButtonCancel", QStringLiteral("Отмена"), QRect(268, 162, 84, 28));
    // The activated signal is sent for a choice by the user, not for setCurrentIndex, so the
    // constructor has to call ModeChosen itself for the starting mode.
    connect(cbTypeIndProcess, qOverload<int>(&QComboBox::activated), this, [this](int i) { ModeChosen(i); });
    connect(ButtonOk, &QPushButton::clicked, this, [this] { accept(); });
    // Cancelling skips accept, so the analysis state keeps its former mode and dates.
    connect(ButtonCancel, &QPushButton::clicked, this, [this] { done(2); });
    cbTypeIndProcess->setCurrentIndex(2);
    ModeChosen(2);
}

// Shows the date fields the mode needs and sets them to defaults, overwriting dates entered
// before. On 2024-03-15, mode 2 offers 2024-03-01, while modes 3 and 4 offer 2024-02-01 and
// 2024-03-01.
void TFormProcessIndicators::ModeChosen(int mode) {
    const QDate first = firstOfThisMonth();
    switch (mode) {
    case 2:
        LabelDate1->show();
        Date1->show();
        LabelDate1->setText(QStringLiteral("Дата:"));
        LabelDate2->hide();
        Date2->hide();
        Date1->setDate(first);
        break;
    case 3:
    case 4:
        LabelDate1->show();
        Date1->show();
        LabelDate2->show();
        Date2->show();
        LabelDate1->setText(mode == 3 ? QStringLiteral("Начало:") : QStringLiteral("Дата 1:"));
        LabelDate2->setText(mode == 3 ? QStringLiteral("Конец:") : QStringLiteral("Дата 2:"));
        Date2->setDate(first);
        // Qt carries the year, so in January 2024 this gives 2023-12-01.
        Date1->setDate(first.addMonths(-1));
        break;
    // The remaining modes work without dates, so both fields disappear.
    default:
        LabelDate1->hide();
        Date1->hide();
        LabelDate2->hide();
        Date2->hide();
        break;
    }
}

// Hands the choice over through variables that outlive the dialog and that IndColumnTitle reads
// later. Both dates are stored in every mode, also from hidden fields; the mode decides which of
// them count.
void TFormProcessIndicators::accept() {
    IndProcessMode = cbTypeIndProcess->currentIndex();
    IndDate1 = static_cast<double>(kEpoch.daysTo(Date1->date()));
    IndDate2 = static_cast<double>(kEpoch.daysTo(Date2->date()));
    done(1);
}

// The titles use the dates last confirmed in the dialog, so they have to be asked for again after
// each accept. Only mode 4 names a second column; the other modes return an empty string for it.
std::string IndColumnTitle(int mode, bool second) {
    switch (mode) {
    case 1: return second ? std::string() : "Дата последнего ввода показаний";
    case 2: return second ? std::string() : "Показания за " + dateText(IndDate1);
    case 3: return second ? std::string() : "Потребление с " + dateText(IndDate1) + " по " + dateText(IndDate2);
    // With 2024-02-01 and 2024-03-01 chosen, the first column is titled with the February date and
    // the second with the March one.
    case 4: return "Показания за " + dateText(second ? IndDate2 : IndDate1);
    case 5: return second ? std::string() : "Общее количество введенных показаний";
    default: return {};
    }
}

// ---- consumer analysis ----

TFormProcessConsumers::TFormProcessConsumers(QWidget *parent) : QDialog(parent) {
    setObjectName("FormProcessConsumers");
    setWindowTitle(QStringLiteral("Анализ потребителей"));
    setFixedSize(360, 130);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    QLabel *heading = label(this, "Label1", QStringLiteral("Анализ потребителей"), QRect(8, 6, 344, 20));
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    label(this, "Label2", QStringLiteral("Тип анализа"), QRect(8, 32, 120, 18));
    cbTypeConsProcess = new QComboBox(this);
    cbTypeConsProcess->setObjectName("cbTypeConsProcess");
    cbTypeConsProcess->setGeometry(8, 52, 344, 24);
    cbTypeConsProcess->addItems({QStringLiteral("Ничего"), QStringLiteral("Количество присоединений у потребителя"),
                                 QStringLiteral("Суммарное потребление за период")});
    cbTypeConsProcess->setCurrentIndex(0);
    ButtonApply = button(this, "ButtonApply", QStringLiteral("Применить"), QRect(176, 92, 84, 28));
    ButtonApply->setDefault(true);
    ButtonCancel = button(this, "ButtonCancel", QStringLiteral("Отмена"), QRect(268, 92, 84, 28));
    // No consumer analysis exists: applying closes as cancelling does.
    connect(ButtonApply, &QPushButton::clicked, this, [this] { done(2); });
    // Both buttons give 2, while Escape goes through QDialog's reject and gives 0, so no way of
    // closing yields Accepted.
    connect(ButtonCancel, &QPushButton::clicked, this, [this] { done(2); });
}
