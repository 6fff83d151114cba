/*
 * Edits one journal filter: a field, a comparison kind and up to two values, kept as the Beg and
 * End attributes of a small XML text. The caller sets the mode, Filter and the fields before
 * showing; the first show loads the stored filter. Choosing a field refills the kinds, and field
 * and kind together decide which value controls are visible; loading and saving both go by that
 * visibility. In search mode the result goes only into Filter, otherwise it is written to
 * DOC_FILTERS first.
 */
#include "DocFilterCfg.h"

#include "BuildProfile.h"
#include "DataModule.h"
#include "JournalFilters.h"

#include "CommonUnits/VTDXML.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <cmath>
#include <pugixml.hpp>

namespace {

using journaldb::showError;

QDateTime base() {
    return QDateTime(QDate(1899, 12, 30), QTime(0, 0));
}
// Days since 30.12.1899 plus the part of the day: 02.01.1900 06:00 gives 3.25.
double momentOf(const QDate &d, const QTime &t) {
    return static_cast<double>(base().date().daysTo(d)) + static_cast<double>(t.msecsSinceStartOfDay()) / 86400000.0;
}
// The inverse of momentOf, rounded to whole milliseconds so that a fraction such as 1/3 does not
// land a moment before its second.
QDateTime qOfMoment(double v) {
    return base().addMSecs(static_cast<qint64>(std::llround(v * 86400000.0)));
}
std::string fmt(const char *mask, double v) {
    return platform::format::formatDateTime(mask, v, journalcore::journalFormat());
}
const std::string &shortDate() {
    return journalcore::journalFormat().shortDateFormat;
}

// For these data types the dialog does not read kinds from the database; CBoxFieldsChange takes
// the field's own condition text instead and returns early.
bool meteringOwn(int32_t t) {
    return t == 151 || t == 153 || t == 154 || t == 200;
}

// Only the first dot is replaced: "12.5" becomes "12,5", and a text without a dot stays as it is.
std::string commaDecimal(std::string s) {
    const size_t dot = s.find('.');
    if (dot != std::string::npos)
        s[dot] = ',';
    return s;
}

// The box stores field addresses as integers and owns nothing, so the fields must outlive the
// dialog. An index of -1, no selection, gives null.
TDspField *fieldOf(const QComboBox *box, int index) {
    return index < 0 ? nullptr : reinterpret_cast<TDspField *>(box->itemData(index).value<quintptr>());
}

// The record id of a reference entry item, -1 for "Запись не найдена".
constexpr int kRecordRole = Qt::UserRole + 1;

} // namespace

TfrmDocFilterCfg::TfrmDocFilterCfg(QWidget *parent) : QDialog(parent) {
    setObjectName("frmDocFilterCfg");
    setWindowTitle("Свойства фильтра");
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(435, 236);
    Panel = new QFrame(this);
    Panel->setObjectName("Panel");
    Panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel->setGeometry(0, 0, 435, 201);
    auto label = [this](const char *name, const char *text, int x, int y) {
        auto *l = new QLabel(text, Panel);
        l->setObjectName(name);
        l->move(x, y);
        // A caption wider than its room before the control wraps onto a second line.
        if (x < 20 && l->sizeHint().width() > 97 - x - 2) {
            // For the left column at x = 7 the room is 97 - 7 - 2 = 88 pixels. The label is raised
            // by 8 so that its two lines stay roughly level with the control.
            l->setWordWrap(true);
            l->setGeometry(x, y - 8, 97 - x - 2, 2 * l->fontMetrics().height());
        }
        return l;
    };
    LblFilterName = label("LblFilterName", "Имя фильтра", 7, 12);
    EdFilterName = new QLineEdit(Panel);
    EdFilterName->setObjectName("EdFilterName");
    EdFilterName->setGeometry(97, 8, 328, 21);
    LblField = label("LblField", "Фильтр на поле", 7, 47);
    CBoxFields = new QComboBox(Panel);
    CBoxFields->setObjectName("CBoxFields");
    CBoxFields->setGeometry(97, 42, 330, 22);
    CBoxFields->setMaxVisibleItems(8);
    LblFieldValue = label("LblFieldValue", "Значение поля", 7, 77);
    CBoxTypeFilter = new QComboBox(Panel);
    CBoxTypeFilter->setObjectName("CBoxTypeFilter");
    CBoxTypeFilter->setGeometry(97, 72, 330, 22);
    CBoxTypeFilter->setMaxVisibleItems(8);
    LblBeg = label("LblBeg", "с", 82, 106);
    LblEnd = label("LblEnd", "по", 81, 138);
    // The line edits, the pickers and the reference box share the same two rows of the panel, so
    // they rely on the change handlers to show just the group that suits the field.
    EdBeg = new QLineEdit(Panel);
    EdBeg->setObjectName("EdBeg");
    EdBeg->setGeometry(97, 102, 328, 21);
    EdEnd = new QLineEdit(Panel);
    EdEnd->setObjectName("EdEnd");
    EdEnd->setGeometry(97, 134, 328, 21);
    DatePckrBeg = new QDateEdit(Panel);
    DatePckrBeg->setObjectName("DatePckrBeg");
    DatePckrBeg->setGeometry(97, 102, 101, 21);
    DatePckrEnd = new QDateEdit(Panel);
    DatePckrEnd->setObjectName("DatePckrEnd");
    DatePckrEnd->setGeometry(99, 134, 101, 21);
    for (QDateEdit *d : {DatePckrBeg, DatePckrEnd}) {
        d->setDisplayFormat("dd.MM.yyyy");
        d->setCalendarPopup(true);
        d->setDate(QDate::currentDate());
    }
    TimePckrBeg = new QTimeEdit(Panel);
    TimePckrBeg->setObjectName("TimePckrBeg");
    TimePckrBeg->setGeometry(97, 102, 101, 21);
    TimePckrEnd = new QTimeEdit(Panel);
    TimePckrEnd->setObjectName("TimePckrEnd");
    TimePckrEnd->setGeometry(97, 134, 101, 21);
    for (QTimeEdit *t : {TimePckrBeg, TimePckrEnd}) {
        t->setDisplayFormat("HH:mm:ss");
        t->setTime(QTime::currentTime());
    }
    CBoxRefValues = new QComboBox(Panel);
    CBoxRefValues->setObjectName("CBoxRefValues");
    CBoxRefValues->setGeometry(97, 103, 330, 22);
    CBoxRefValues->setMaxVisibleItems(8);
    CBoxRefValues->setInsertPolicy(QComboBox::NoInsert);
    CBoxRefValues->hide();
    DuplicateCheckBox = new QCheckBox("Поиск дубликатов записей", Panel);
    DuplicateCheckBox->setObjectName("DuplicateCheckBox");
    DuplicateCheckBox->setGeometry(7, 178, 418, 17);
    DuplicateCheckBox->hide();
    LblDataType = new QLabel("Тип данных:", this);
    LblDataType->setObjectName("LblDataType");
    LblDataType->move(4, 212);
    LblDataType->hide();
    BtnOk = new QPushButton("ОК", this);
    BtnOk->setObjectName("BtnOk");
    BtnOk->setGeometry(280, 206, 71, 25);
    BtnOk->setDefault(true);
    BtnOk->setEnabled(false);
    BtnCncl = new QPushButton("Отмена", this);
    BtnCncl->setObjectName("BtnCncl");
    BtnCncl->setGeometry(356, 206, 75, 25);
    hideValues();
    connect(EdFilterName, &QLineEdit::textChanged, this, &TfrmDocFilterCfg::updateOk);
    // The first AddField already changes the current index. Without the shown_ test that would
    // query the database while the caller is still filling the list; FormShow makes the first call
    // itself.
    connect(CBoxFields, &QComboBox::currentIndexChanged, this, [this] {
        if (shown_)
            CBoxFieldsChange();
    });
    connect(CBoxTypeFilter, &QComboBox::currentIndexChanged, this, [this] {
        if (shown_)
            CBoxTypeFilterChange();
    });
    // Typed text counts as a condition for editable kinds, and typing does not change the index,
    // so the OK button needs this signal too.
    connect(CBoxTypeFilter, &QComboBox::editTextChanged, this, &TfrmDocFilterCfg::updateOk);
    // Unticking must bring back the value controls that DuplicateCheckBoxCheck hid, and that
    // method cannot know which ones they were; the whole field change is run again to work them
    // out.
    connect(DuplicateCheckBox, &QCheckBox::clicked, this, &TfrmDocFilterCfg::CBoxFieldsChange);
    connect(BtnOk, &QPushButton::clicked, this, &TfrmDocFilterCfg::BtnOkClick);
    connect(BtnCncl, &QPushButton::clicked, this, [this] { done(2); });
    CBoxFields->setFocus();
}

TfrmDocFilterCfg::~TfrmDocFilterCfg() = default;

void TfrmDocFilterCfg::AddField(const QString &caption, TDspField *field) {
    CBoxFields->addItem(caption, QVariant::fromValue(reinterpret_cast<quintptr>(field)));
}

TDspField *TfrmDocFilterCfg::ChosenField() const {
    return fieldOf(CBoxFields, CBoxFields->currentIndex());
}

QString TfrmDocFilterCfg::KindCaption() const {
    return CBoxTypeFilter->currentText();
}

void TfrmDocFilterCfg::showEvent(QShowEvent *e) {
    QDialog::showEvent(e);
    // A dialog can be shown more than once, for instance after being hidden; loading again would
    // overwrite what the user entered. The flag is set before FormShow so that index changes made
    // there reach the handlers.
    if (!shown_) {
        shown_ = true;
        FormShow();
        CBoxFields->setFocus();
    }
}

// The reference box is left out on purpose: its visibility depends on the field alone and is set
// in CBoxFieldsChange, whereas these controls are decided anew for each kind.
void TfrmDocFilterCfg::hideValues() {
    for (QWidget *w : std::initializer_list<QWidget *>{LblBeg, LblEnd, EdBeg, EdEnd, DatePckrBeg, DatePckrEnd,
                                                       TimePckrBeg, TimePckrEnd})
        w->hide();
}

// Runs once, from the first showEvent, after the caller has set the mode and the fields. The
// removal loop walks from the end, so taking out an item does not shift the indexes still to be
// visited.
void TfrmDocFilterCfg::FormShow() {
    // A stored filter needs a kind of the database's list: fields with a condition of their own
    // are offered only for searching.
    if (!SearchMode)
        for (int i = CBoxFields->count() - 1; i >= 0; --i)
            if (TDspField *f = fieldOf(CBoxFields, i); f && f->OwnFilter)
                CBoxFields->removeItem(i);
    if (AddMode || SearchMode) {
        // The handler is called explicitly because the box may already stand on item 0, and
        // setting the same index sends no signal. FormShow does the same after its other index
        // changes.
        CBoxFields->setCurrentIndex(CBoxFields->count() > 0 ? 0 : -1);
        CBoxFieldsChange();
    }
    if (SearchMode) {
        setWindowTitle("Условие поиска (фильтрации)");
        LblFilterName->setEnabled(false);
        EdFilterName->setEnabled(false);
        move(x(), y() + 34);
        DuplicateCheckBox->show();
    }
    // A new filter has nothing to load. Search mode goes on, so an earlier condition passed in
    // Filter can be shown again.
    if (AddMode && !SearchMode) {
        setWindowTitle("Добавление фильтра");
        return;
    }
    if (!Filter)
        return;
    // The order is field, kind, values: choosing the field refills the kinds, and the kind decides
    // which value controls are visible and therefore loaded below.
    for (int i = 0; i < CBoxFields->count(); ++i)
        if (TDspField *f = fieldOf(CBoxFields, i); f && f->Id == Filter->FieldId) {
            CBoxFields->setCurrentIndex(i);
            CBoxFieldsChange();
            break;
        }
    for (int i = 0; i < CBoxTypeFilter->count(); ++i)
        if (CBoxTypeFilter->itemData(i).toInt() == Filter->Kind) {
            CBoxTypeFilter->setCurrentIndex(i);
            CBoxTypeFilterChange();
            break;
        }
    if (Filter->FILTER_XML.isEmpty())
        return;
    pugi::xml_document doc;
    std::string why;
    // A text that cannot be read is passed over without a message; the field and kind stay chosen
    // and the value controls keep their defaults.
    if (!journalcore::LoadRecordBlob(Filter->FILTER_XML.toStdString(), doc, why) || !doc.document_element())
        return;
    const pugi::xml_node root = doc.document_element();
    const std::string beg = root.attribute("Beg").value(), end = root.attribute("End").value();
    double b = 0, e = 0;
    // The two flags protect the pickers: a value that is missing or not a date leaves today's date
    // or the current time in place.
    const bool hasB = journalfilters::tryReadDateTime(beg, b), hasE = journalfilters::tryReadDateTime(end, e);
    // isVisibleTo looks at the control's own shown or hidden state within the dialog, so the
    // answer does not depend on the dialog being on screen yet.
    if (EdBeg->isVisibleTo(this))
        EdBeg->setText(QString::fromStdString(beg));
    if (DatePckrBeg->isVisibleTo(this) && hasB)
        DatePckrBeg->setDate(qOfMoment(b).date());
    if (TimePckrBeg->isVisibleTo(this) && hasB)
        TimePckrBeg->setTime(qOfMoment(b).time());
    if (CBoxRefValues->isVisibleTo(this)) {
        bool ok = false;
        const int id = QString::fromStdString(beg).toInt(&ok);
        int found = -1;
        for (int i = 0; ok && i < CBoxRefValues->count(); ++i)
            if (CBoxRefValues->itemData(i, kRecordRole).toInt() == id) {
                found = i;
                break;
            }
        // If Beg holds 57 and no entry has that id, a placeholder with id -1 is added and
        // selected. Outside search mode BtnOkClick refuses it, so the user has to pick an existing
        // record before saving.
        if (found < 0) {
            CBoxRefValues->addItem("Запись не найдена");
            CBoxRefValues->setItemData(CBoxRefValues->count() - 1, -1, kRecordRole);
            found = CBoxRefValues->count() - 1;
        }
        CBoxRefValues->setCurrentIndex(found);
    }
    if (EdEnd->isVisibleTo(this))
        EdEnd->setText(QString::fromStdString(end));
    if (DatePckrEnd->isVisibleTo(this) && hasE)
        DatePckrEnd->setDate(qOfMoment(e).date());
    if (TimePckrEnd->isVisibleTo(this) && hasE)
        TimePckrEnd->setTime(qOfMoment(e).time());
}

void TfrmDocFilterCfg::CBoxFieldsChange() {
    {
        // Clearing would otherwise fire the kind handler in the middle of the rebuild.
        const QSignalBlocker block(CBoxTypeFilter);
        CBoxTypeFilter->clear();
    }
    hideValues();
    updateOk();
    TDspField *f = ChosenField();
    if (!f) {
        LblDataType->hide();
        DuplicateCheckBoxCheck();
        return;
    }
    LblDataType->setText(QString::fromStdString("Тип данных: " + f->TypeName));
    LblDataType->adjustSize();
    LblDataType->show();
    CBoxTypeFilter->setEditable(f->OwnFilter);
    CBoxRefValues->setVisible(f->DataType == 102);
    // OwnFilterText is what BtnOkClick kept in the field at the last search, so the typed
    // condition comes back when the field is chosen again.
    if (meteringOwn(f->DataType)) {
        if (!f->OwnFilterText.empty())
            CBoxTypeFilter->setEditText(QString::fromStdString(f->OwnFilterText));
        else
            CBoxTypeFilter->setCurrentIndex(CBoxTypeFilter->count() > 0 ? 0 : -1);
        CBoxTypeFilterChange();
        DuplicateCheckBoxCheck();
        return;
    }
    // In search mode the reference may be typed as free text; a stored filter needs an existing
    // record, so there the box is a plain list.
    if (f->DataType == 102) {
        CBoxRefValues->setEditable(SearchMode);
        fillRefValues(*f);
    }
    // Without a connection the kinds stay empty, which keeps OK disabled unless a duplicate search
    // is ticked.
    if (!DM || !DM->CheckConnected(true)) {
        DuplicateCheckBoxCheck();
        return;
    }
    // The error is collected here and shown after the block, when the busy cursor and the unit of
    // work are gone.
    std::string error;
    {
        journaldb::BusyCursor busy;
        try {
            TDM::Work w = DM->IBTr();
            const QSignalBlocker block(CBoxTypeFilter);
            // The left join keeps a kind that has no row in FILTER_TYPES. The kind's id travels as
            // the item data, which CBoxTypeFilterChange and BtnOkClick read back.
            for (const fb::Row &r :
                 w.query("SELECT T1.ID_FILTER_TYPE, T2.DESCRIPTION FROM FILTER_DATA_TYPE T1 "
                         "LEFT JOIN FILTER_TYPES T2 ON T2.ID = T1.ID_FILTER_TYPE WHERE T1.DATA_TYPE = ?;",
                         {int64_t(f->DataType)}))
                CBoxTypeFilter->addItem(QString::fromStdString(journaldb::textOf(r[1])), static_cast<int>(fb::asInt(r[0])));
            w.commit();
        } catch (const std::exception &e) {
            error = std::string("Ошибка при чтении возможных типов фильтров из БД:\n") + e.what();
        }
    }
    if (!error.empty())
        showError(error);
    {
        // Blocked so that the kind handler runs once, through the explicit call below, and runs
        // even when the list is empty.
        const QSignalBlocker block(CBoxTypeFilter);
        CBoxTypeFilter->setCurrentIndex(CBoxTypeFilter->count() > 0 ? 0 : -1);
    }
    CBoxTypeFilterChange();
    DuplicateCheckBoxCheck();
    QCoreApplication::processEvents();
}

void TfrmDocFilterCfg::CBoxTypeFilterChange() {
    hideValues();
    updateOk();
    TDspField *f = ChosenField();
    const int index = CBoxTypeFilter->currentIndex();
    // Text typed into an editable box has no item data behind it; the value controls then stay
    // hidden.
    if (!f || index < 0 || !CBoxTypeFilter->itemData(index).isValid())
        return;
    const int32_t t = f->DataType;
    const int k = CBoxTypeFilter->itemData(index).toInt();
    // Kind 7 is the one with two ends. Type 12 with kind 3 shows one date, type 12 with kind 7
    // shows two with their captions, and type 35 with kind 7 shows two dates and two times. The
    // pickers need a kind from 1 to 7; EdBeg depends on the type alone.
    LblBeg->setVisible(k == 7);
    LblEnd->setVisible(k == 7);
    EdBeg->setVisible(t == 8 || t == 10 || t == 37 || t == 38 || t == 100 || t == 130);
    EdEnd->setVisible((t == 8 || t == 10 || t == 37 || t == 38) && k == 7);
    DatePckrBeg->setVisible((t == 12 || t == 35) && k >= 1 && k <= 7);
    DatePckrEnd->setVisible((t == 12 || t == 35) && k == 7);
    TimePckrBeg->setVisible((t == 13 || t == 35) && k >= 1 && k <= 7);
    TimePckrEnd->setVisible((t == 13 || t == 35) && k == 7);
    // A date and a time: the time beside its date, so both pairs fit in the panel.
    if (t == 35) {
        // The first time box lands at 97 + 101 + 5 = 203, the second at 99 + 101 + 5 = 205.
        TimePckrBeg->move(DatePckrBeg->x() + DatePckrBeg->width() + 5, DatePckrBeg->y());
        TimePckrEnd->move(DatePckrEnd->x() + DatePckrEnd->width() + 5, DatePckrEnd->y());
    } else {
        // Undoes the shift when the user goes from a type 35 field to another one, because the
        // same boxes are used again.
        TimePckrBeg->move(97, DatePckrBeg->y());
        TimePckrEnd->move(97, DatePckrEnd->y());
    }
    DuplicateCheckBoxCheck();
}

// This method can hide the value controls but does not bring them back, so the change handlers
// call it after they have set the visibility. A tick counts only in search mode.
void TfrmDocFilterCfg::DuplicateCheckBoxCheck() {
    const bool dup = DuplicateCheckBox->isChecked() && SearchMode;
    LblFieldValue->setVisible(!dup);
    CBoxTypeFilter->setVisible(!dup);
    if (dup) {
        hideValues();
        CBoxRefValues->hide();
    }
    updateOk();
}

// A stored filter needs a field, a kind and a name. A search needs no name, and a ticked duplicate
// search needs no kind either: the field is enough. A kind is either a selected item or typed
// text.
void TfrmDocFilterCfg::updateOk() {
    const bool kind = CBoxTypeFilter->currentIndex() >= 0 || !CBoxTypeFilter->currentText().isEmpty();
    BtnOk->setEnabled(ChosenField() && (kind || (SearchMode && DuplicateCheckBox->isChecked())) &&
                      (SearchMode || !EdFilterName->text().isEmpty()));
}

// A search offers the entries the field already has in its RefCache; editing a stored filter reads
// the records of the referenced journal afresh into holder_. A field of another class, or a failed
// read, leaves the box empty.
void TfrmDocFilterCfg::fillRefValues(TDspField &f) {
    CBoxRefValues->clear();
    const std::vector<ref_info_t> *entries = nullptr;
    if (SearchMode) {
        if (auto *ref = dynamic_cast<TDspJRecRefField *>(&f))
            entries = &ref->RefCache;
    } else {
        readRefValues(f.RefFieldId);
        if (holder_)
            entries = &holder_->RefCache;
    }
    if (!entries)
        return;
    // Entries without a caption are left out, as the user could not tell them apart in the list.
    std::vector<std::pair<QString, int>> items;
    for (const ref_info_t &e : *entries)
        if (!e.Display.empty())
            items.emplace_back(QString::fromStdString(e.Display), e.Id);
    // Sorted by the user's locale before filling, with each id kept beside its caption. Two
    // records with the same caption both stay, in the order they were read, and still differ by
    // id.
    std::stable_sort(items.begin(), items.end(),
                     [](const auto &a, const auto &b) { return QString::localeAwareCompare(a.first, b.first) < 0; });
    for (const auto &[caption, id] : items) {
        CBoxRefValues->addItem(caption);
        CBoxRefValues->setItemData(CBoxRefValues->count() - 1, id, kRecordRole);
    }
    if (CBoxRefValues->count() > 0)
        CBoxRefValues->setCurrentIndex(0);
}

void TfrmDocFilterCfg::readRefValues(int32_t r) {
    // Dropped before anything can fail, so that after an early return the box cannot offer the
    // records of the field chosen before.
    holder_.reset();
    if (!DM || !DM->CheckConnected(true))
        return;
    // r is the referenced field's id; the journal that field belongs to is the one whose records
    // are listed.
    const int32_t journal = journaldb::JournalIdOfField(r);
    std::string error;
    {
        journaldb::BusyCursor busy;
        try {
            TDM::Work w = DM->IBTr();
            const auto rows = w.query("SELECT NAME, DATA_TYPE, AUTO_COMPLETE, ID_DIR_FOLDER, ID_DIR_FIELD, "
                                      "ID_REF_DOC_FIELD, WIDTH FROM DOC_FIELDS WHERE ID = ? AND ID_DOC_TYPE = ? "
                                      "ORDER BY NUMBER;",
                                      {int64_t(r), int64_t(journal)});
            if (rows.empty())
                return;
            // One field object of the referenced type serves as the reader for all records below:
            // it is loaded with each record in turn and its Value is copied into the list. A type
            // the factory does not know ends the read with no entries.
            std::unique_ptr<TDspField> g = TDspFieldFactory(static_cast<int32_t>(fb::asInt(rows[0][1])));
            if (!g)
                return;
            holder_ = std::make_unique<TDspJRecRefField>();
            g->Id = r;
            g->Name = journaldb::textOf(rows[0][0]);
            g->AutoComplete = static_cast<int16_t>(fb::asInt(rows[0][2]));
            // The directory ids are taken over only when AutoComplete is 1; otherwise the field
            // keeps its defaults.
            if (g->AutoComplete == 1) {
                g->DirFolderId = static_cast<int32_t>(fb::asInt(rows[0][3]));
                g->DirFieldId = static_cast<int32_t>(fb::asInt(rows[0][4]));
            }
            g->RefFieldId = static_cast<int32_t>(fb::asInt(rows[0][5]));
            for (const fb::Row &row :
                 w.query("SELECT * FROM GET_DOC_RECORDS(?, ?);", {int64_t(journal), fb::Value(fb::Null{})})) {
                // The procedure reports a failure through a negative third column, not as a
                // database error. Throwing sends it down the same path as one: reading stops and
                // the message appears after the block.
                if (fb::asInt(row[2]) < 0)
                    throw std::runtime_error("Ошибка в udf.");
                const std::string blob = journaldb::bytesOf(row[1]);
                // A record without attributes has no value to show and is skipped before the
                // parser sees it.
                if (blob.empty())
                    continue;
                DM->Nav().ParseMS_(QByteArray::fromStdString(blob));
                g->LoadFromNav(journal, DM->Nav());
                const int32_t id = static_cast<int32_t>(fb::asInt(row[0]));
                bool known = false;
                // The procedure may return a record id more than once; the first entry wins, so
                // the list shows each record once.
                for (const ref_info_t &e : holder_->RefCache)
                    if (e.Id == id) {
                        known = true;
                        break;
                    }
                if (!known)
                    holder_->RefCache.push_back(ref_info_t{std::string(), g->Value, id});
            }
            w.commit();
        } catch (const std::exception &e) {
            error = std::string("Ошибка при чтении записей журнала из БД:\n") + e.what();
        }
    }
    if (!error.empty())
        showError(error);
}

void TfrmDocFilterCfg::BtnOkClick() {
    TDspField *f = ChosenField();
    if (!f || !Filter)
        return;
    // Kind -2 marks a duplicate search. It needs the field alone, so no value is checked and
    // FILTER_XML stays as the caller passed it.
    if (SearchMode && DuplicateCheckBox->isChecked()) {
        Filter->FieldId = f->Id;
        Filter->DataType = f->DataType;
        Filter->Kind = -2;
        done(1);
        return;
    }
    // Kind -1 marks a condition in the field's own syntax. The text goes into both Beg and End,
    // and also into the field so that the dialog can offer it again.
    if (SearchMode && f->OwnFilter) {
        const std::string text = CBoxTypeFilter->currentText().toStdString();
        Filter->FieldId = f->Id;
        Filter->DataType = f->DataType;
        Filter->Kind = -1;
        f->OwnFilterText = text;
        pugi::xml_document doc;
        pugi::xml_node root = doc.append_child("FILTER_XML");
        root.append_attribute("Beg").set_value(text.c_str());
        root.append_attribute("End").set_value(text.c_str());
        Filter->FILTER_XML = QByteArray::fromStdString(journalcore::RecordBlobText(root));
        done(1);
        return;
    }
    const int index = CBoxTypeFilter->currentIndex();
    const int32_t k = index >= 0 ? CBoxTypeFilter->itemData(index).toInt() : 0;
    bool wrong = false;
    std::string refValue;
    const bool refShown = CBoxRefValues->isVisibleTo(this);
    if (refShown) {
        const int ri = CBoxRefValues->currentIndex();
        // A list that cannot be edited counts as nothing typed, which lets the chosen item decide.
        const QString typed = CBoxRefValues->isEditable() ? CBoxRefValues->currentText() : QString();
        if (SearchMode) {
            // A search keeps the caption text, and typed text wins over the selected item; a
            // stored filter keeps the record id instead, for example "57".
            refValue = (!typed.isEmpty() ? typed : ri >= 0 ? CBoxRefValues->itemText(ri) : QString()).toStdString();
            wrong = refValue.empty();
        } else if (ri < 0 || CBoxRefValues->itemData(ri, kRecordRole).toInt() < 0) {
            wrong = true;
        } else
            refValue = std::to_string(CBoxRefValues->itemData(ri, kRecordRole).toInt());
        if (!wrong && !f->IsValidText(refValue))
            wrong = true;
    }
    // Only the line edits are checked, and only when visible: a picker cannot hold an invalid date
    // or time, and a hidden edit may still contain text from another field.
    if (EdBeg->isVisibleTo(this) && !f->IsValidText(EdBeg->text().toStdString()))
        wrong = true;
    if (EdEnd->isVisibleTo(this) && !f->IsValidText(EdEnd->text().toStdString()))
        wrong = true;
    // All checks have run by now, so several wrong values give one message. The dialog stays open
    // with the input kept.
    if (wrong) {
        showError("Некорректный ввод данных для значения поля!");
        return;
    }
    // For these types the decimal separator is stored as a comma. The change comes after the
    // check, so IsValidText sees the text as typed.
    const bool comma = f->DataType == 10 || f->DataType == 150 || f->DataType == 151 || f->DataType == 152;
    auto typed = [comma](const QLineEdit *e) {
        const std::string t = e->text().toStdString();
        return comma ? commaDecimal(t) : t;
    };
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("FILTER_XML");
    // Writing the same name twice replaces the value, and the date and time lines below depend on
    // that.
    auto set = [&root](const char *name, const std::string &v) {
        pugi::xml_attribute a = root.attribute(name);
        if (!a)
            a = root.append_attribute(name);
        a.set_value(v.c_str());
    };
    auto visible = [this](QWidget *w) { return w->isVisibleTo(this); };
    if (visible(EdBeg))
        set("Beg", typed(EdBeg));
    if (visible(DatePckrBeg))
        set("Beg", fmt(shortDate().c_str(), momentOf(DatePckrBeg->date(), QTime(0, 0))));
    // A time alone is taken on day zero, so the number is a pure fraction: 06:00 is 0.25.
    if (visible(TimePckrBeg))
        set("Beg", fmt(journalcore::journalFormat().longTimeFormat.c_str(), momentOf(QDate(1899, 12, 30), TimePckrBeg->time())));
    // For type 35 both lines above have already written Beg, each with its half; this one replaces
    // them with the full moment and so has to come last. End works the same way below.
    if (visible(DatePckrBeg) && visible(TimePckrBeg))
        set("Beg", fmt("c", momentOf(DatePckrBeg->date(), TimePckrBeg->time())));
    if (refShown) {
        set("Beg", refValue);
        // A reference has no second bound, so End is free to carry the caption that belongs to the
        // value in Beg.
        const int ri = CBoxRefValues->currentIndex();
        const QString caption = CBoxRefValues->isEditable() && !CBoxRefValues->currentText().isEmpty()
                                    ? CBoxRefValues->currentText()
                                : ri >= 0 ? CBoxRefValues->itemText(ri)
                                          : QString();
        if (!caption.isEmpty())
            set("End", caption.toStdString());
    }
    if (visible(EdEnd))
        set("End", typed(EdEnd));
    if (visible(DatePckrEnd))
        set("End", fmt(shortDate().c_str(), momentOf(DatePckrEnd->date(), QTime(0, 0))));
    if (visible(TimePckrEnd))
        set("End", fmt(journalcore::journalFormat().longTimeFormat.c_str(), momentOf(QDate(1899, 12, 30), TimePckrEnd->time())));
    if (visible(DatePckrEnd) && visible(TimePckrEnd))
        set("End", fmt("c", momentOf(DatePckrEnd->date(), TimePckrEnd->time())));
    const QByteArray xml = QByteArray::fromStdString(journalcore::RecordBlobText(root));
    // A search condition ends here and leaves the database alone.
    if (SearchMode) {
        Filter->FieldId = f->Id;
        Filter->DataType = f->DataType;
        Filter->Kind = k;
        Filter->FILTER_XML = xml;
        done(1);
        return;
    }
    if (!DM || !DM->CheckConnected(true))
        return;
    std::string error;
    // Stays the present id when an existing filter is changed; adding replaces it below.
    int32_t newId = FilterId;
    {
        journaldb::BusyCursor busy;
        try {
            TDM::Work w = DM->IBTr();
            const std::string name = EdFilterName->text().toStdString();
            if (AddMode) {
                // Taking the id from the generator first makes it known without reading the new
                // row back. Generator values are not rolled back, so a failed insert leaves a gap
                // in the ids.
                newId = static_cast<int32_t>(fb::asInt(w.query("SELECT GEN_ID(GEN_DOC_FILTERS_ID, 1) FROM RDB$DATABASE;")[0][0]));
                // A new filter is stored inactive. Position counts from 0 and NUMBER from 1, so
                // position 0 is stored as 1; a negative position is stored as NULL.
                w.exec("INSERT INTO DOC_FILTERS (ID, ID_DOC_TYPE, ID_DOC_FIELD, NAME, NUMBER, FILTER_ACTIVE, FILTER_TYPE, "
                       "FILTER_XML) VALUES (?, ?, ?, ?, ?, ?, ?, ?);",
                       {int64_t(newId), int64_t(JournalId), int64_t(f->Id), journaldb::dbText(name),
                        Position < 0 ? fb::Value(fb::Null{}) : fb::Value(int64_t(Position + 1)), int64_t(0), int64_t(k),
                        xml.toStdString()});
            } else {
                // The number, the active flag and the journal of the filter are not touched by an
                // edit.
                w.exec("UPDATE DOC_FILTERS SET ID_DOC_FIELD = ?, NAME = ?, FILTER_TYPE = ?, FILTER_XML = ? WHERE ID = ?;",
                       {int64_t(f->Id), journaldb::dbText(name), int64_t(k), xml.toStdString(), int64_t(FilterId)});
            }
            w.commit();
        } catch (const std::exception &e) {
            error = std::string("Ошибка при записи изменений в БД:\n") + e.what();
        }
    }
    // After a failed write the dialog stays open, and neither FilterId nor the caller's Filter has
    // changed, so the user can try again or cancel.
    if (!error.empty()) {
        showError(error);
        return;
    }
    // The caller's filter takes the new values once they are stored.
    FilterId = newId;
    Filter->FieldId = f->Id;
    Filter->DataType = f->DataType;
    Filter->Kind = k;
    Filter->FILTER_XML = xml;
    done(1);
}
