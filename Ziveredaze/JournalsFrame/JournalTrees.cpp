/*
 * Lists the user's journals and the open journal's filters in two flat trees, and carries adding,
 * editing, deleting and reordering them through to the database. OrderTree turns a drag into two
 * row positions and leaves the decision and the move to callbacks set by the frame.
 * LoadJournalTree has to run first, because it sets UserName, the key under which the later
 * methods read and write user settings. Code that changes a tree without meaning to open a journal
 * or reload records holds a QSignalBlocker, since an unblocked change of the current journal opens
 * it and an unblocked change of a filter row reloads the records.
 */
#include "JournalTrees.h"

#include "BuildProfile.h"
#include "CommonUnits/VTDXML.h"
#include "DataModule.h"
#include "JournalCfg.h"
#include "JournalsFrame.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStyle>
#include <pugixml.hpp>

using journaldb::bytesOf;
using journaldb::dbText;
using journaldb::textOf;
namespace users = journaldb::users;

// ---- the tree ----

OrderTree::OrderTree(QWidget *parent) : QTreeWidget(parent) { SetDragEnabled(false); }

// Switches the four view settings together, so that a tree with dragging off neither starts a drag
// nor accepts one. The constructor starts with dragging off; UpdateFrameActions then sets it to
// follow setup mode.
void OrderTree::SetDragEnabled(bool enabled) {
    setDragEnabled(enabled);
    setAcceptDrops(enabled);
    setDragDropMode(enabled ? QAbstractItemView::InternalMove : QAbstractItemView::NoDragDrop);
    setDropIndicatorShown(enabled);
}

// Turns a drag event into two row positions. The dragged row is taken to be the current item,
// which fits a single-selection tree. A point below the last row has no item and gives false, so a
// row gets to the end by being dropped onto the last row.
bool OrderTree::positions(const QPoint &pos, QObject *source, int &from, int &to) const {
    if (source != this)
        return false;
    QTreeWidgetItem *dragged = currentItem();
    QTreeWidgetItem *target = itemAt(pos);
    if (!dragged || !target)
        return false;
    // Both positions are top-level indices; indexOfTopLevelItem answers -1 for an item that is not
    // at the top level, and the last line turns that into a refusal.
    from = indexOfTopLevelItem(dragged);
    to = indexOfTopLevelItem(target);
    return from >= 0 && to >= 0;
}

void OrderTree::dragEnterEvent(QDragEnterEvent *event) {
    if (event->source() == this)
        event->acceptProposedAction();
    else
        event->ignore();
}

// Asks the frame again at each move, so the cursor shows whether the row under it is a valid
// target. An unset DragOver refuses the drop; calling an empty std::function would throw.
void OrderTree::dragMoveEvent(QDragMoveEvent *event) {
    int from = -1, to = -1;
    if (positions(event->position().toPoint(), event->source(), from, to) && DragOver && DragOver(from, to))
        event->acceptProposedAction();
    else
        event->ignore();
}

// The positions are worked out and the permission is asked once more here, because the drop may
// land on another row than the last move event reported.
void OrderTree::dropEvent(QDropEvent *event) {
    int from = -1, to = -1;
    const bool ours = positions(event->position().toPoint(), event->source(), from, to);
    // The frame moves the row; the view must not.
    event->setDropAction(Qt::IgnoreAction);
    // Accepting with IgnoreAction ends the drag here: the view removes the dragged row itself when
    // a drag finishes as a move, which would take away the row that Drop has just repositioned.
    event->accept();
    if (ours && DragOver && DragOver(from, to) && Drop)
        Drop(from, to);
}

// The hook sees the key before the view does. When it answers true the base class never gets the
// key, so the view's own handling, such as toggling a check box with Space, does not happen as
// well.
void OrderTree::keyPressEvent(QKeyEvent *event) {
    if (KeyDown && KeyDown(event)) {
        event->accept();
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

// ---- the frame's trees ----

namespace {

// A journal's name for the events and the boxes.
std::string nameOf(const QTreeWidgetItem *item) { return item ? item->text(0).toStdString() : std::string(); }

void adjustEvent(TfrmJournals &frame, const std::string &text) { frame.host()->AddUserEvent(1, text); }

// DM may still be null, so it is tested before the call. The methods below use this check as a
// guard before they open a transaction.
bool connected() { return DM && DM->CheckConnected(false); }

} // namespace

// Rebuilds the journal tree in three steps: read id and name of the journals, ask for each whether
// this user sees it, then create rows for the visible ones. The rows are made after both reads, so
// a failure in either leaves the tree empty rather than half filled. The old JournalItem objects
// are deleted by clear(), so pointers to them must not be kept across this call.
void TfrmJournals::LoadJournalTree() {
    journaldb::BusyCursor busy;
    // Without the blocker, clearing the tree would change the current item and run OpenJournal in
    // the middle of the rebuild. Callers select or restore a journal themselves afterwards.
    const QSignalBlocker block(ElTrJrnls);
    ElTrJrnls->setUpdatesEnabled(false);
    ElTrJrnls->clear();
    ElTrJrnls->setUpdatesEnabled(true);
    if (!connected())
        return;
    UserName = users::GetCurrentUserName();
    struct journal_descr {
        int32_t id;
        std::string name;
        bool visible;
    };
    std::vector<journal_descr> journals;
    try {
        {
            // The inner scope ends this transaction before IsJournalListed is called for the
            // journals, so the look-ups do not run while it is still open.
            TDM::Work w = DM->IBTr();
            for (const fb::Row &r : w.query("SELECT ID, NAME FROM DOC_TYPES ORDER BY NUMBER;"))
                journals.push_back({static_cast<int32_t>(fb::asInt(r[0])), textOf(r[1]), false});
            w.commit();
        }
        // The one rule by which a user sees a journal (each look-up in a transaction of its own).
        for (journal_descr &j : journals)
            j.visible = users::IsJournalListed(j.id, UserName);
    } catch (const std::exception &e) {
        journaldb::showError(std::string("Ошибка при чтении списка журналов:\n") + e.what(), true);
        return;
    }
    const QIcon icon = style()->standardIcon(QStyle::SP_FileDialogDetailedView);
    for (const journal_descr &j : journals) {
        if (!j.visible)
            continue;
        auto *item = new JournalItem(j.id);
        item->setText(0, QString::fromStdString(j.name));
        item->setIcon(0, icon);
        ElTrJrnls->addTopLevelItem(item);
    }
}

// Opens the journal stored as this user's default, or the first one in the tree when there is no
// stored row, it cannot be read, or it names a journal that is not listed. Needs LoadJournalTree
// to have filled the tree and UserName. With an empty tree nothing is opened.
void TfrmJournals::OpenLastJournal() {
    LastJournalId = 0;
    if (connected()) {
        try {
            TDM::Work w = DM->IBTr();
            const auto rows = w.query("SELECT DATA_XML FROM USER_SETTINGS WHERE NAME = ? AND DATA_TYPE = ?;",
                                      {dbText(UserName), int64_t(users::KindDefaultJournal)});
            if (!rows.empty()) {
                const std::string b = bytesOf(rows[0][0]);
                LastJournalId = users::ParseDefaultJournal(QByteArray(b.data(), qsizetype(b.size())));
            }
            w.commit();
        } catch (const std::exception &) {
            LastJournalId = 0; // the first journal opens
        }
    }
    if (ElTrJrnls->topLevelItemCount() == 0)
        return;
    // LastJournalId stays 0 when no setting was read. FindJournalItem answers null for an id that
    // is not in the tree, and the row at position 0 is used instead.
    JournalItem *item = FindJournalItem(LastJournalId);
    if (!item)
        item = dynamic_cast<JournalItem *>(ElTrJrnls->topLevelItem(0));
    // Shown before the selection, because selecting the row opens the journal at once and returns
    // after its records have been read.
    host_->ProgressText(QStringLiteral("Загрузка журнала '%1'...").arg(item->text(0)));
    SelectJournal(item);
}

// Makes a journal current and thereby opens it: setCurrentItem emits currentItemChanged, which is
// connected to OpenJournal. It must therefore not be called while the signals of ElTrJrnls are
// blocked if the journal is meant to open.
void TfrmJournals::SelectJournal(JournalItem *item) {
    if (!item)
        return;
    ElTrJrnls->scrollToItem(item);
    // A row that is already current would give no signal, so nothing more is done and the open
    // journal is not read again.
    if (ElTrJrnls->currentItem() == item)
        return;
    ElTrJrnls->setCurrentItem(item); // opens it
    item->setSelected(true);
}

// Stores the current journal as the one OpenLastJournal opens next time. It reads the current row,
// so it has to run before the journal tree is cleared.
void TfrmJournals::SaveLastJournal() {
    const JournalItem *j = CurrentJournal();
    // LastJournalId holds what the database is known to contain. If journal 5 was read at start
    // and is still current, nothing is written; if 5 was not listed and journal 2 opened instead,
    // 2 is stored.
    if (!j || j->Journal.JournalId == LastJournalId || !connected())
        return;
    const int32_t id = j->Journal.JournalId;
    journaldb::BusyCursor busy;
    try {
        // The old row goes only together with the new one.
        TDM::Work w = DM->IBTr();
        w.exec("DELETE FROM USER_SETTINGS WHERE NAME = ? AND DATA_TYPE = ?;",
               {dbText(UserName), int64_t(users::KindDefaultJournal)});
        w.exec("INSERT INTO USER_SETTINGS (DOC_ID, FIELD_ID, NAME, DATA_TYPE, DATA_XML) VALUES (?, ?, ?, ?, ?);",
               {int64_t(id), fb::Null{}, dbText(UserName), int64_t(users::KindDefaultJournal),
                users::DefaultJournalXml(id)});
        w.commit();
        // Updated after the commit, so a failed write leaves the old id and the next call tries
        // again.
        LastJournalId = id;
    } catch (const std::exception &e) {
        journaldb::showError(std::string("Ошибка при записи настроек:\n") + e.what(), true);
    }
}

// ---- filters ----

void TfrmJournals::applyFilterMode(FilterItem *item, int mode, bool active) {
    // Puts a stored mode into the row itself: the flags, the hidden state and the check mark
    // together are the mode, and SaveFilterActivity works it out again from these three. A change
    // to a case here needs the matching change there. The parameter active counts for FilterFull
    // alone; the other modes fix the state. Once the row is in the tree these calls emit
    // itemChanged, so callers block the signals.
    const Qt::ItemFlags enabled = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable;
    switch (mode) {
    case users::FilterFull:
        item->setFlags(enabled);
        item->setHidden(false);
        item->setCheckState(0, active ? Qt::Checked : Qt::Unchecked);
        break;
    case users::FilterAlwaysOn:
        // Without ItemIsEnabled the user cannot switch the row, and ElTrFiltersKeyDown tests the
        // same flag. The partly checked mark is what SaveFilterActivity counts as on.
        item->setFlags(Qt::ItemIsSelectable);
        item->setHidden(false);
        item->setCheckState(0, Qt::PartiallyChecked);
        break;
    case users::FilterHiddenOff:
        item->setFlags(Qt::ItemIsSelectable);
        item->setCheckState(0, Qt::Unchecked);
        item->setHidden(true);
        break;
    case users::FilterHiddenOn:
        item->setFlags(Qt::ItemIsSelectable);
        item->setCheckState(0, Qt::Checked);
        item->setHidden(true);
        break;
    // An unknown mode leaves the row as it was; LoadFilterTree has set FilterFull and unchecked
    // before it applies a stored one.
    default:
        break;
    }
}

// Builds the tail of the hint from the Beg and End attributes of the filter's XML. With Beg 10 and
// End 20, kind 7 gives a second line with both values, and kinds 1 to 6 and 10 give ' '10''. Other
// kinds give an empty text.
QString TfrmJournals::FilterValueText(const TDocFilter &filter) {
    QString beg, end;
    if (!filter.FILTER_XML.isEmpty()) {
        pugi::xml_document doc;
        std::string error;
        // An unreadable blob is no error here: both values stay empty, and the hint shows empty
        // quotes where a value is expected.
        if (journalcore::LoadRecordBlob(filter.FILTER_XML.toStdString(), doc, error)) {
            const pugi::xml_node root = doc.document_element();
            beg = QString::fromUtf8(root.attribute("Beg").value());
            end = QString::fromUtf8(root.attribute("End").value());
        }
    }
    const int32_t k = filter.Kind;
    // This has to come before the general case below, which would take Beg: for kinds 1 and 10 of
    // this data type the value shown is End.
    if (filter.DataType == 102 && (k == 1 || k == 10))
        return QStringLiteral(" '%1'").arg(end);
    if ((k >= 1 && k <= 6) || k == 10)
        return QStringLiteral(" '%1'").arg(beg);
    if (k == 7)
        return QStringLiteral("\nс '%1' по '%2'").arg(beg, end);
    return {};
}

// Builds the row's tool tip from its name, field, condition and values. It reads item->text(0) and
// item->Filter, so both must be set before the call.
void TfrmJournals::setFilterHint(FilterItem *item, const QString &fieldName, const QString &kindCaption) {
    // A new hint is no switching of the filter.
    const QSignalBlocker block(ElTrFilters);
    item->setToolTip(0, item->text(0) + QStringLiteral("\nПоле '") + fieldName + QStringLiteral("' ") + kindCaption +
                            FilterValueText(item->Filter));
}

// Fills the filter tree for the current journal, then applies the modes stored for this user. The
// first pass adds the rows as switchable and off; the second reads one setting per field, which
// holds the modes of that field's filters. Without a connection the tree is left as it is. After
// an exception the rows added so far stay, and the error is shown.
void TfrmJournals::LoadFilterTree() {
    journaldb::BusyCursor busy;
    if (!connected())
        return;
    // The rows get their check marks while they are in the tree. Unblocked, each change would
    // count as a switching by the user and reload the records.
    const QSignalBlocker block(ElTrFilters);
    ElTrFilters->clear();
    const int32_t journalId = CurrentJournalId();
    const QIcon icon = style()->standardIcon(QStyle::SP_FileDialogContentsView);
    try {
        TDM::Work w = DM->IBTr();
        // The left joins keep a filter in the list even when its field or its type has no matching
        // row.
        const auto rows = w.query("SELECT T1.ID, T1.ID_DOC_FIELD, T1.NAME, T1.FILTER_ACTIVE, T1.FILTER_TYPE, T1.FILTER_XML, "
                                  "T2.DATA_TYPE, T2.NAME AS FIELD_NAME, T3.DESCRIPTION FROM DOC_FILTERS T1 "
                                  "LEFT JOIN DOC_FIELDS T2 ON T2.ID = T1.ID_DOC_FIELD "
                                  "LEFT JOIN FILTER_TYPES T3 ON T3.ID = T1.FILTER_TYPE "
                                  "WHERE T1.ID_DOC_TYPE = ? ORDER BY T1.NUMBER;",
                                  {int64_t(journalId)});
        for (const fb::Row &r : rows) {
            auto *item = new FilterItem;
            item->FilterId = static_cast<int32_t>(fb::asInt(r[0]));
            item->setText(0, QString::fromStdString(textOf(r[2])));
            item->setIcon(0, icon);
            item->Filter.FieldId = static_cast<int32_t>(fb::asInt(r[1]));
            item->Filter.DataType = static_cast<int32_t>(fb::asInt(r[6]));
            item->Filter.Kind = static_cast<int32_t>(fb::asInt(r[4]));
            item->Filter.FILTER_XML = QByteArray::fromStdString(bytesOf(r[5]));
            applyFilterMode(item, users::FilterFull, false);
            setFilterHint(item, QString::fromStdString(textOf(r[7])), QString::fromStdString(textOf(r[8])));
            ElTrFilters->addTopLevelItem(item);
        }
        // Makes the rows read so far final but keeps the transaction usable for the queries for
        // the settings below.
        w.commitRetaining();
        const QList<FilterItem *> items = FilterItems();
        FilterGroups.clear();
        // Groups the filters by field. The index i is the position in FilterItems(), so
        // FilterGroups is valid just as long as the rows are neither moved, added nor removed;
        // SaveFilterActivity builds it afresh for that reason.
        for (int i = 0; i < items.size(); ++i)
            users::AddFilterToFieldGroup(i, items[i]->Filter.FieldId, FilterGroups, 0);
        for (const users::filter_ref &g : FilterGroups) {
            const auto stored =
                w.query("SELECT DATA_XML FROM USER_SETTINGS WHERE FIELD_ID = ? AND NAME = ? AND DATA_TYPE = ?;",
                        {int64_t(g.fieldId), dbText(UserName), int64_t(users::KindFilterModes)});
            // No stored setting, an empty one or one that cannot be parsed leaves this field's
            // filters switchable and off.
            if (stored.empty())
                continue;
            const std::string b = bytesOf(stored[0][0]);
            if (b.empty())
                continue;
            TVTDXML nav;
            if (!nav.TryParseXML(b) || !nav.ToElement(ROOT, "filters"))
                continue;
            for (int32_t index : g.filters) {
                FilterItem *item = items.value(index);
                if (!item || !nav.ToElement(FIRST_CHILD, "id_" + std::to_string(item->FilterId)))
                    continue;
                // The stored modes are applied with the row already in the tree, which matters for
                // the hidden ones: setHidden has no effect on an item outside a tree. Missing
                // values count as 0.
                applyFilterMode(item, nav.ChildAsInt("readonly", 0), nav.ChildAsInt("active", 0) == 1);
                // Goes back up to the root element. Otherwise the search for the next filter's
                // element would start inside the one just read and not find it.
                nav.ToElement(PARENT_);
            }
        }
        w.commit();
    } catch (const std::exception &e) {
        journaldb::showError(std::string("Ошибка при чтении фильтров журнала из БД:\n") + e.what(), true);
    }
}

// Writes the modes of the changed filters, one settings row per field. It works on the rows in the
// tree and their field ids, not on the current journal, so OpenJournal can call it when the
// current row has already changed, as long as the old filters are still in the tree.
void TfrmJournals::SaveFilterActivity() {
    if (!SaveFilterActivityFlag || ElTrFilters->topLevelItemCount() == 0)
        return;
    const QList<FilterItem *> items = FilterItems();
    FilterGroups.clear();
    for (int i = 0; i < items.size(); ++i)
        users::AddFilterToFieldGroup(i, items[i]->Filter.FieldId, FilterGroups, items[i]->Changed ? 1 : 0);
    journaldb::BusyCursor busy;
    if (!connected())
        return;
    std::string errors;
    for (const users::filter_ref &g : FilterGroups) {
        // A group without the flag is skipped. A flagged one is written with its unchanged filters
        // too, since the stored row is replaced as a whole and a filter left out would lose its
        // mode.
        if (!g.flag)
            continue;
        std::string xml = "<filters>";
        for (int32_t index : g.filters) {
            const FilterItem *f = items.value(index);
            if (!f)
                continue;
            const bool grey = f->checkState(0) == Qt::PartiallyChecked;
            const bool on = grey || f->checkState(0) == Qt::Checked;
            // Reads the mode back from the row: visible and enabled gives 0, visible and disabled
            // 1, hidden and unchecked 2, hidden and checked 3. A switchable filter with id 7 that
            // is on becomes the element id_7 with active 1 and readonly 0, the names
            // LoadFilterTree looks for.
            const int mode = f->isHidden() ? (on ? 3 : 2) : (f->flags() & Qt::ItemIsEnabled) ? 0 : 1;
            const std::string tag = "id_" + std::to_string(f->FilterId);
            xml += "<" + tag + "><active>" + (on ? "1" : "0") + "</active><readonly>" + std::to_string(mode) +
                   "</readonly></" + tag + ">";
        }
        xml += "</filters>";
        try {
            // The old row goes only together with the new one, so no mode is ever lost.
            TDM::Work w = DM->IBTr();
            w.exec("DELETE FROM USER_SETTINGS WHERE NAME = ? AND DATA_TYPE = ? AND FIELD_ID = ?;",
                   {dbText(UserName), int64_t(users::KindFilterModes), int64_t(g.fieldId)});
            w.exec("INSERT INTO USER_SETTINGS (DOC_ID, FIELD_ID, NAME, DATA_TYPE, DATA_XML) VALUES (?, ?, ?, ?, ?);",
                   {fb::Null{}, int64_t(g.fieldId), dbText(UserName), int64_t(users::KindFilterModes), xml});
            w.commit();
            // Cleared after the commit, so the filters of a field whose write failed stay marked
            // and are tried again at the next call.
            for (int32_t index : g.filters)
                if (FilterItem *f = items.value(index))
                    f->Changed = false;
        } catch (const std::exception &e) {
            if (!errors.empty())
                errors += "\n";
            errors += std::string("Ошибка при записи активности фильтров в БД:\n") + e.what();
        }
    }
    // The loop goes on after a failed field, and the collected messages go to the event log in one
    // piece instead of a message box, as this runs while journals are being changed or closed.
    if (!errors.empty())
        journaldb::debugEvent(errors);
}

// Gathers the filters that are switched on into one XML text for the record list, which gets this
// method through the buildFiltersXml link. False means that no filter is on, and filtersXml is
// then empty.
bool TfrmJournals::BuildFiltersXml(QByteArray &filtersXml) {
    filtersXml.clear();
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("FILTERS_XML");
    bool any = false;
    for (const FilterItem *f : FilterItems()) {
        if (!f->SwitchedOn())
            continue;
        any = true;
        pugi::xml_node filter = root.append_child("FILTER");
        filter.append_attribute("IdDocField").set_value(std::to_string(f->Filter.FieldId).c_str());
        filter.append_attribute("DataType").set_value(std::to_string(f->Filter.DataType).c_str());
        filter.append_attribute("FilterType").set_value(std::to_string(f->Filter.Kind).c_str());
        // The filter's own XML goes in as a child of its FILTER element. If it is empty or cannot
        // be read, the element carries the three attributes alone.
        pugi::xml_document values;
        std::string error;
        if (!f->Filter.FILTER_XML.isEmpty() && journalcore::LoadRecordBlob(f->Filter.FILTER_XML.toStdString(), values, error))
            filter.append_copy(values.document_element());
    }
    if (!any)
        return false;
    filtersXml = QByteArray::fromStdString(journalcore::RecordBlobText(root));
    return true;
}

// Reacts to a switched filter by reading the records again. It is connected to itemChanged, which
// Qt emits for a new text, icon or tool tip as well as for a check mark, so code that alters such
// things has to block the tree's signals first.
void TfrmJournals::ElTrFiltersItemChecked(FilterItem *item) {
    if (!item)
        return;
    // With saving turned off the filter still takes effect on the records, but it is not marked
    // for SaveFilterActivity.
    if (SaveFilterActivityFlag)
        item->Changed = true;
    ReloadRecords();
    UpdateFrameActions();
    emit filterItemChanged();
}

// Handles a plain Space itself; other keys, or Space with a modifier, go on to the tree.
bool TfrmJournals::ElTrFiltersKeyDown(QKeyEvent *event) {
    if (event->key() != Qt::Key_Space || event->modifiers() != Qt::NoModifier)
        return false;
    auto *item = dynamic_cast<FilterItem *>(ElTrFilters->currentItem());
    // The key is consumed also where a filter cannot be switched.
    if (item && (item->flags() & Qt::ItemIsEnabled) && !item->isHidden()) {
        // The blocker keeps itemChanged from reloading the records, and the direct call below does
        // it exactly once. The blocker stays in force until that call has returned.
        const QSignalBlocker block(ElTrFilters);
        item->setCheckState(0, item->checkState(0) == Qt::Unchecked ? Qt::Checked : Qt::Unchecked);
        ElTrFiltersItemChecked(item);
    }
    return true;
}

// ---- reordering ----

bool TfrmJournals::ElTrJrnlsDragOver(int from, int to) const {
    // Asked while dragging, at the drop and again in ElTrJrnlsDragDrop. Dropping a row onto itself
    // is refused, so no empty reorder reaches the database.
    return SetupMode() && CurrentJournal() && from != to && from >= 0 && to >= 0 &&
           to < ElTrJrnls->topLevelItemCount();
}

bool TfrmJournals::ElTrFiltersDragOver(int from, int to) const {
    return SetupMode() && CurrentJournal() && from != to && from >= 0 && to >= 0 &&
           to < ElTrFilters->topLevelItemCount();
}

// Stores the tree positions lo to hi as NUMBER, the column by which both lists are ordered when
// read. It expects the row to have been moved in the tree already. The updates share one
// transaction, so the order is committed whole or not at all; false tells the caller to read the
// tree again.
bool TfrmJournals::writeOrder(QTreeWidget *tree, int lo, int hi, bool journals) {
    if (!connected())
        return false;
    journaldb::BusyCursor busy;
    try {
        TDM::Work w = DM->IBTr();
        for (int i = lo; i <= hi; ++i) {
            QTreeWidgetItem *item = tree->topLevelItem(i);
            const int32_t id = journals ? static_cast<JournalItem *>(item)->Journal.JournalId
                                        : static_cast<FilterItem *>(item)->FilterId;
            // The static_casts above depend on journals matching the tree passed in: true goes
            // with ElTrJrnls, false with ElTrFilters.
            const long n = w.exec(journals ? "UPDATE DOC_TYPES SET NUMBER = ? WHERE ID = ?;"
                                           : "UPDATE DOC_FILTERS SET NUMBER = ? WHERE ID = ?;",
                                  {int64_t(i), int64_t(id)});
            // A row deleted meanwhile by another dispatcher.
            if (n == 0)
                throw std::runtime_error("Запись не найдена!");
        }
        w.commit();
        return true;
    } catch (const std::exception &e) {
        journaldb::showError(std::string(journals ? "Ошибка при записи новой последовательности журналов в БД:\n"
                                                  : "Ошибка при записи новой последовательности фильтров в БД:\n") +
                                 e.what(),
                             true);
        return false;
    }
}

namespace {
// Moves the top-level row at from to the position to; the moved row stays current.
void moveRow(QTreeWidget *tree, int from, int to) {
    // Blocked, because taking the current row out moves the current item elsewhere, which would
    // open another journal. Moving B from 1 to 3 in A B C D leaves A C D after the take and A C D
    // B after the insert, so the row ends up at the position it was dropped on in either
    // direction.
    const QSignalBlocker block(tree);
    QTreeWidgetItem *item = tree->takeTopLevelItem(from);
    tree->insertTopLevelItem(to, item);
    tree->setCurrentItem(item);
    item->setSelected(true);
}
} // namespace

void TfrmJournals::ElTrJrnlsDragDrop(int from, int to) {
    if (!ElTrJrnlsDragOver(from, to))
        return;
    moveRow(ElTrJrnls, from, to);
    // Rows outside the span between the two positions have not shifted, so a move from 1 to 3
    // writes the numbers 1, 2 and 3. If the write fails, the tree is read again and shows the
    // stored order.
    if (!writeOrder(ElTrJrnls, std::min(from, to), std::max(from, to), true))
        rereadJournalTree();
}

void TfrmJournals::ElTrFiltersDragDrop(int from, int to) {
    if (!ElTrFiltersDragOver(from, to))
        return;
    moveRow(ElTrFilters, from, to);
    if (!writeOrder(ElTrFilters, std::min(from, to), std::max(from, to), false))
        rereadFilterTree();
}

// Reads the journal tree again without reopening the current journal, if it is still listed. The
// current id is taken first, since LoadJournalTree removes the rows.
void TfrmJournals::rereadJournalTree() {
    const int32_t current = CurrentJournalId();
    // Copies, not pointers, as the rows are deleted. They carry the print template and sort
    // settings, which come from the ini file and are not read by LoadJournalTree.
    std::vector<TJournal> kept;
    for (int i = 0; i < ElTrJrnls->topLevelItemCount(); ++i)
        kept.push_back(static_cast<JournalItem *>(ElTrJrnls->topLevelItem(i))->Journal);
    LoadJournalTree();
    // The journals keep what the frame remembers of them; the open one stays open.
    for (const TJournal &j : kept)
        if (JournalItem *item = FindJournalItem(j.JournalId))
            item->Journal = j;
    if (JournalItem *item = FindJournalItem(current)) {
        const QSignalBlocker block(ElTrJrnls);
        ElTrJrnls->setCurrentItem(item);
        item->setSelected(true);
    } else {
        // The open journal is no longer listed. With no current row OpenJournal closes what is
        // shown and goes to the state without a journal.
        OpenJournal();
    }
}

void TfrmJournals::rereadFilterTree() {
    // What the user switched is stored first, so the tree read back matches the records shown.
    SaveFilterActivity();
    // The signals are blocked while the filters load, so the actions have to be brought up to date
    // by hand afterwards.
    LoadFilterTree();
    UpdateFrameActions();
}

// ---- journals and filters: add, edit, delete ----

namespace {
// The stored name of a journal; empty when it is gone.
QString storedJournalName(int32_t journalId) {
    // An empty result also stands for a lost connection or a failed query, not just for a deleted
    // journal.
    if (!connected())
        return {};
    try {
        TDM::Work w = DM->IBTr();
        const auto rows = w.query("SELECT NAME FROM DOC_TYPES WHERE ID = ?;", {int64_t(journalId)});
        w.commit();
        return rows.empty() ? QString() : QString::fromStdString(textOf(rows[0][0]));
    } catch (const std::exception &) {
        return {};
    }
}
} // namespace

// The dialog stores the new journal and hands back its id; this method then adds a matching row.
// The test of isEnabled also covers an action switched off through LockAction.
void TfrmJournals::actAddJournalExecute() {
    if (!SetupMode() || !actAddJournal->isEnabled())
        return;
    JournalItem *selected = CurrentJournal();
    const int position = selected ? ElTrJrnls->indexOfTopLevelItem(selected) : -1;
    int32_t id = 0;
    bool gone = false;
    if (EditJournalConfig(true, id, {}, position, this, &gone) != 1)
        return;
    const QString name = storedJournalName(id);
    auto *item = new JournalItem(id);
    item->setText(0, name);
    item->setIcon(0, style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    {
        const QSignalBlocker block(ElTrJrnls);
        // A new journal goes right below the selected one: with row 2 selected it gets position 3.
        // With nothing selected it goes to the end. The blocker ends before SelectJournal, which
        // needs the signal to open the journal.
        ElTrJrnls->insertTopLevelItem(position < 0 ? ElTrJrnls->topLevelItemCount() : position + 1, item);
    }
    adjustEvent(*this, "Добавлен журнал '" + name.toStdString() + "'");
    SelectJournal(item); // opens it
}

// Edits the current journal and shows it anew. A journal that turns out to be deleted leads to a
// fresh tree, and a cancelled dialog changes nothing here.
void TfrmJournals::actEditJournalExecute() {
    JournalItem *j = CurrentJournal();
    if (!SetupMode() || !j)
        return;
    const QString oldName = j->text(0);
    int32_t id = j->Journal.JournalId;
    bool gone = false;
    const int r = EditJournalConfig(false, id, oldName, ElTrJrnls->indexOfTopLevelItem(j), this, &gone);
    if (gone) {
        // Deleted meanwhile by another dispatcher: the tree as the database holds it.
        rereadJournalTree();
        return;
    }
    if (r != 1)
        return;
    adjustEvent(*this, "Изменены настройки журнала '" + oldName.toStdString() + "'");
    const QString name = storedJournalName(id);
    {
        // The name is read back from the database rather than from the dialog.
        const QSignalBlocker block(ElTrJrnls);
        j->setText(0, name);
    }
    SetJournalTitle(QStringLiteral("Журнал '%1'").arg(name));
    // Columns and records as the journal now is.
    RecordList->SetJournal(id, name);
    // The fields may have changed, so the columns are closed and loaded again before the records.
    // Records are read only if the columns loaded with result 0.
    RecordList->CloseJournalColumns();
    if (RecordList->LoadJournalColumns() == 0)
        RecordList->LoadJournalRecords();
    actSearchFilter->setEnabled(true);
    actResetSearch->setEnabled(false);
    UpdateFrameActions();
}

// The row leaves the tree after the commit, so a failed delete keeps the journal open and listed.
void TfrmJournals::actDelJournalExecute() {
    JournalItem *j = CurrentJournal();
    if (!SetupMode() || !j)
        return;
    const std::string name = nameOf(j);
    if (journaldb::showMessage("Удалить журнал '" + name + "'?", "Подтвердите удаление",
                               journaldb::MbQuestionYesNoCancelNoDefault) != journaldb::IdYes)
        return;
    if (!connected())
        return;
    try {
        journaldb::BusyCursor busy;
        TDM::Work w = DM->IBTr();
        w.exec("DELETE FROM DOC_TYPES WHERE ID = ?;", {int64_t(j->Journal.JournalId)});
        w.commit();
    } catch (const std::exception &e) {
        journaldb::showError(std::string("Ошибка при удалении журнала из БД:\n") + e.what(), true);
        return;
    }
    adjustEvent(*this, "Удалён журнал '" + name + "'");
    // Nothing of the deleted journal is stored on the way out: no filter activity, no column settings.
    {
        const QSignalBlocker block(ElTrFilters);
        // An empty filter tree makes SaveFilterActivity return at once when deleting the row below
        // runs OpenJournal.
        ElTrFilters->clear();
    }
    for (TDspField *f : Fields().Fields)
        f->SettingsChanged = false;
    WidgetFrame->ClearSortColumn();
    WidgetFrame->ClearSecondarySort();
    delete j; // the focus moves on and opens the next journal
    // When the last journal was deleted no other row takes over, so the frame is brought to its
    // state without a journal here.
    if (!CurrentJournal())
        OpenJournal();
}

// Offers the journal's filterable fields in the dialog and adds a row for the filter it stored.
// Without loaded fields there is nothing to filter by, so the method returns.
void TfrmJournals::actAddFilterExecute() {
    if (!SetupMode() || !CurrentJournal() || Fields().Count() == 0)
        return;
    auto *selected = dynamic_cast<FilterItem *>(ElTrFilters->currentItem());
    auto filter = std::make_unique<TDocFilter>();
    TfrmDocFilterCfg dlg(this);
    dlg.AddMode = true;
    dlg.JournalId = CurrentJournalId();
    dlg.Position = selected ? ElTrFilters->indexOfTopLevelItem(selected) : -1;
    dlg.Filter = filter.get();
    for (TDspField *f : Fields().Fields)
        if (f->Filterable)
            dlg.AddField(QString::fromStdString(f->Name), f);
    if (dlg.exec() != 1)
        return; // the new filter goes with the unique pointer
    const QString name = dlg.EdFilterName->text();
    adjustEvent(*this, "Добавлен фильтр '" + name.toStdString() + "' для журнала '" + nameOf(CurrentJournal()) + "'");
    auto *item = new FilterItem;
    item->FilterId = dlg.FilterId;
    // The dialog filled the TDocFilter through its pointer; the row takes a copy, and the original
    // ends with this method.
    item->Filter = *filter;
    item->setText(0, name);
    item->setIcon(0, style()->standardIcon(QStyle::SP_FileDialogContentsView));
    {
        const QSignalBlocker block(ElTrFilters);
        // A new filter starts switched off, so the records shown stay right and need no reload.
        applyFilterMode(item, users::FilterFull, false);
        ElTrFilters->insertTopLevelItem(selected ? ElTrFilters->indexOfTopLevelItem(selected) + 1
                                                 : ElTrFilters->topLevelItemCount(),
                                        item);
    }
    TDspField *chosen = dlg.ChosenField();
    setFilterHint(item, chosen ? QString::fromStdString(chosen->Name) : QString(), dlg.KindCaption());
    ElTrFilters->scrollToItem(item);
    ElTrFilters->setCurrentItem(item);
    item->setSelected(true);
    UpdateFrameActions();
}

// Works like adding, but the dialog gets a pointer to the row's own filter, so the row holds the
// new condition as soon as the dialog is accepted.
void TfrmJournals::actEditFilterExecute() {
    auto *item = dynamic_cast<FilterItem *>(ElTrFilters->currentItem());
    if (!SetupMode() || !CurrentJournal() || !item)
        return;
    const std::string oldName = item->text(0).toStdString();
    TfrmDocFilterCfg dlg(this);
    dlg.AddMode = false;
    dlg.JournalId = CurrentJournalId();
    dlg.Position = ElTrFilters->indexOfTopLevelItem(item);
    dlg.FilterId = item->FilterId;
    dlg.Filter = &item->Filter;
    dlg.EdFilterName->setText(item->text(0));
    for (TDspField *f : Fields().Fields)
        if (f->Filterable)
            dlg.AddField(QString::fromStdString(f->Name), f);
    if (dlg.exec() != 1)
        return;
    adjustEvent(*this, "Изменены настройки фильтра '" + oldName + "' для журнала '" + nameOf(CurrentJournal()) + "'");
    {
        const QSignalBlocker block(ElTrFilters);
        item->setText(0, dlg.EdFilterName->text());
    }
    TDspField *chosen = dlg.ChosenField();
    setFilterHint(item, chosen ? QString::fromStdString(chosen->Name) : QString(), dlg.KindCaption());
    // A filter that is off does not affect the records shown, so its new condition needs no
    // reload.
    if (item->SwitchedOn())
        ReloadRecords();
    UpdateFrameActions();
}

void TfrmJournals::actDelFilterExecute() {
    auto *item = dynamic_cast<FilterItem *>(ElTrFilters->currentItem());
    if (!SetupMode() || !CurrentJournal() || !item)
        return;
    const std::string name = nameOf(item);
    if (journaldb::showMessage("Удалить фильтр '" + name + "'?", "Подтвердите удаление",
                               journaldb::MbQuestionYesNoCancelNoDefault) != journaldb::IdYes)
        return;
    if (!connected())
        return;
    try {
        journaldb::BusyCursor busy;
        TDM::Work w = DM->IBTr();
        w.exec("DELETE FROM DOC_FILTERS WHERE ID = ?;", {int64_t(item->FilterId)});
        w.commit();
    } catch (const std::exception &e) {
        journaldb::showError(std::string("Ошибка при удалении фильтра из БД:\n") + e.what(), true);
        return;
    }
    adjustEvent(*this, "Удалён фильтр '" + name + "' для журнала '" + nameOf(CurrentJournal()) + "'");
    // Read before the row is deleted, since afterwards the item can no longer be asked. The
    // records are reloaded just for a filter that was narrowing them.
    const bool wasOn = item->SwitchedOn();
    {
        const QSignalBlocker block(ElTrFilters);
        delete item;
    }
    if (wasOn)
        ReloadRecords();
    UpdateFrameActions();
}
