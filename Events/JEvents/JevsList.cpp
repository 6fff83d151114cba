// The viewer's event list: selection, find, copy to the clipboard and the text export.
#include "Jevsmain.h"

#include "HxDateTime.h"

#include "Platform/Cp1251.h"
#include "Platform/FindDialog/FindDialog.h"
#include "Platform/Format/Format.h"
#include "Platform/Log.h"
#include "Platform/SafeFile.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDateEdit>
#include <QDesktopServices>
#include <QFileDialog>
#include <QHeaderView>
#include <QItemSelection>
#include <QLabel>
#include <QMenu>
#include <QUrl>

namespace jev {

// Handles the user's work on the loaded event list: selecting rows, searching, copying, exporting
// to a text file and choosing columns. Row numbers are those of ListModel, and the selection is
// read from the selection model of ElTrEvs. Copy and export share two helpers, one that turns the
// selection into a per-row mask and one that gives the visible columns in screen order, and both
// take their cell text from the model. A change of selection leads back to the status bar and to
// the enabled states of the actions.
int TfrmJEvsMain::SelectedCount() const {
    return ElTrEvs->selectionModel() ? static_cast<int>(ElTrEvs->selectionModel()->selectedRows().size()) : 0;
}

bool TfrmJEvsMain::IsRowSelected(int row) const {
    return ElTrEvs->selectionModel()->isRowSelected(row, {});
}

// Both depend on the number of selected rows: the status bar prints it, and UpdateControls enables
// copy, select all and deselect all by it.
void TfrmJEvsMain::selectionChanged() {
    UpdateStatusBar();
    UpdateControls();
}

// Selects the events of the group that is current in the tree, or of every group of the current
// category. ShowEvents calls it after each reset of the list. When it returns early, the selection
// is left as it is.
void TfrmJEvsMain::SelectGroupEvents() {
    if (SettingsMode() || !frameEvtCtgGrps)
        return;
    QTreeWidgetItem *node = frameEvtCtgGrps->ElTrCtgGrp->currentItem();
    // A partly checked category passes this test, since some of its groups may have events in the
    // list.
    if (!node || node->checkState(0) == Qt::Unchecked)
        return;
    std::vector<const evs::TEvsGroup *> groups;
    if (node->parent()) {
        groups.push_back(evf::itemData<evs::TEvsGroup>(node));
    } else if (const evs::TEvsCateg *c = evf::itemData<evs::TEvsCateg>(node)) {
        for (size_t i = 0; i < c->Groups.Count(); ++i)
            groups.push_back(c->Groups[i]);
    }
    // Contiguous runs of matching rows become one range each.
    QItemSelection selection;
    const int rows = ListModel->rowCount();
    const int last = kColumnCount - 1;
    for (int r = 0; r < rows;) {
        auto match = [&](int row) {
            // Groups are compared by address, so the tree and the events must point to the same
            // group objects. An event without a group never matches.
            const evs::TEvsGroup *g = ListModel->Event(row).Group;
            return g && std::find(groups.begin(), groups.end(), g) != groups.end();
        };
        if (!match(r)) {
            ++r;
            continue;
        }
        // With matches in rows 2, 3, 4 and 7, end goes from 2 to 4, the range 2-4 is added and the
        // scan resumes at 5; row 7 then gives a range of its own.
        int end = r;
        while (end + 1 < rows && match(end + 1))
            ++end;
        selection.select(ListModel->index(r, 0), ListModel->index(end, last));
        r = end + 1;
    }
    // The old selection is replaced, so when no row matches the list ends up with nothing
    // selected.
    ElTrEvs->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

void TfrmJEvsMain::actSelectAllExecute() {
    ElTrEvs->selectAll();
}

void TfrmJEvsMain::actDeselectAllExecute() {
    ElTrEvs->clearSelection();
}

namespace {
// The columns in display order that are shown, except the icon column; each with whether its
// display position is the last one.
std::vector<std::pair<int, bool>> shownColumns(const QHeaderView *header) {
    std::vector<std::pair<int, bool>> columns;
    const int lastPosition = header->count() - 1;
    for (int pos = 0; pos <= lastPosition; ++pos) {
        // The walk goes by display position, so columns the user has moved come out in the order
        // seen on screen.
        const int c = header->logicalIndex(pos);
        if (c != colIcon && !header->isSectionHidden(c))
            columns.emplace_back(c, pos == lastPosition);
    }
    return columns;
}
} // namespace

// Gives one flag per model row, filled from the selection ranges. Callers can then walk the rows
// from top to bottom, whatever order the ranges were selected in, without asking the selection
// model about each row.
std::vector<char> TfrmJEvsMain::SelectedMask() const {
    std::vector<char> mask(static_cast<size_t>(ListModel->rowCount()), 0);
    for (const QItemSelectionRange &range : ElTrEvs->selectionModel()->selection())
        for (int r = range.top(); r <= range.bottom() && r < static_cast<int>(mask.size()); ++r)
            mask[static_cast<size_t>(r)] = 1;
    return mask;
}

// Builds the clipboard text: the selected rows in list order, cells separated by tabs and each row
// closed by CR LF. Without a selection the text is empty.
QString TfrmJEvsMain::SelectedRowsText() const {
    QString text;
    const auto columns = shownColumns(ElTrEvs->header());
    const std::vector<char> selected = SelectedMask();
    for (int r = 0; r < ListModel->rowCount(); ++r) {
        if (!selected[static_cast<size_t>(r)])
            continue;
        for (const auto &[c, last] : columns) {
            text += ListModel->CellText(r, c);
            if (!last)
                text += '\t';
        }
        text += "\r\n";
    }
    return text;
}

void TfrmJEvsMain::actCopyEvsToCbExecute() {
    TWaitCursor wait;
    try {
        // The text is complete before the clipboard is touched, so an exception while building it
        // leaves the old clipboard contents in place.
        QApplication::clipboard()->setText(SelectedRowsText());
    } catch (const std::exception &e) {
        evs::EvsMessageBox(std::string("Ошибка при копировании событий в буфер обмена:\n") + e.what(), "Ошибка!",
                           evs::MB_ICONERROR);
    }
}

void TfrmJEvsMain::actFindEvtExecute() {
    // The dialog is made on first use and then kept, so findNext is connected once and a search
    // step does not run twice.
    if (!FindDlg) {
        FindDlg = new platform::FindDialog(this);
        FindDlg->setOptions(platform::FindDialog::Down | platform::FindDialog::HideWholeWord |
                            platform::FindDialog::HideUpDown);
        connect(FindDlg, &platform::FindDialog::findNext, this, &TfrmJEvsMain::FindDlgFind);
    }
    FindDlg->execute();
}

void TfrmJEvsMain::FindDlgFind() {
    if (!FindDlg)
        return;
    const bool matchCase = FindDlg->matchCase();
    // A search that ignores case compares upper-case copies; the search text is converted once
    // here and each row's text in the loop.
    const QString what = matchCase ? FindDlg->findText() : FindDlg->findText().toUpper();
    int start = 0;
    const QModelIndexList selected = ElTrEvs->selectionModel()->selectedRows();
    if (!selected.isEmpty()) {
        // selectedRows gives no sorted order, so the topmost row is looked for. With rows 7 and 4
        // selected, first becomes 4 and the search starts at row 5.
        int first = selected.first().row();
        for (const QModelIndex &i : selected)
            first = std::min(first, i.row());
        start = first + 1;
    }
    for (int r = start; r < ListModel->rowCount(); ++r) {
        const QString text = ListModel->CellText(r, colText);
        if ((matchCase ? text : text.toUpper()).contains(what)) {
            const QModelIndex index = ListModel->index(r, colText);
            // The found row becomes the only selected one, so the next call starts just below it
            // and steps through the matches.
            ElTrEvs->selectionModel()->setCurrentIndex(index,
                                                       QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            ElTrEvs->scrollTo(index);
            ElTrEvs->setFocus();
            return;
        }
    }
    // The search runs to the end of the list and does not wrap round to the top.
    evs::EvsMessageBox("Поиск завершён!", "Внимание!", evs::MB_ICONINFORMATION);
}

// Writes a numbered legend of the checked groups, then the events, each led by the number of its
// group. The text is assembled in memory and converted to code page 1251 only when the file is
// written.
bool TfrmJEvsMain::ExportToText(const QString &file, bool selectedOnly, std::string *error) {
    TWaitCursor wait;
    // The checked groups numbered in category and group order.
    std::vector<const evs::TEvsGroup *> numbered;
    for (size_t c = 0; c < config_->Categs.Count(); ++c) {
        const evs::TEvsCateg *cat = config_->Categs[c];
        for (size_t g = 0; g < cat->Groups.Count(); ++g)
            if (cat->Groups[g]->Checked)
                numbered.push_back(cat->Groups[g]);
    }
    // Pads to two digits: 3 gives "03", 12 stays "12" and 100 stays "100".
    auto number = [](size_t n) {
        std::string s = std::to_string(n);
        return n < 10 ? "0" + s : s;
    };
    std::string out = "Группы:\r\n";
    for (size_t i = 0; i < numbered.size(); ++i)
        out += number(i + 1) + " " + numbered[i]->Descrp + "\r\n";
    out += "\r\nСобытия:\r\n";
    // The date heads the list only when a single day is shown; a period or all records have no one
    // date to print.
    if (!MShowPeriod->isChecked() && !MShowAllRec->isChecked()) {
        namespace pf = platform::format;
        out += pf::formatDateTime(pf::formatSettings().shortDateFormat, DayNumber(DateTimePicker->date())) + "\r\n";
    }
    const auto columns = shownColumns(ElTrEvs->header());
    const std::vector<char> selected = SelectedMask();
    for (int r = 0; r < ListModel->rowCount(); ++r) {
        if (selectedOnly && !selected[static_cast<size_t>(r)])
            continue;
        const evs::TEvsEvent &e = ListModel->Event(r);
        auto at = std::find(numbered.begin(), numbered.end(), e.Group);
        // An event whose group is not in the legend is written without a number.
        if (e.Group && at != numbered.end())
            out += number(static_cast<size_t>(at - numbered.begin()) + 1) + " ";
        for (const auto &[c, last] : columns) {
            const QString cell = ListModel->CellText(e, c);
            // An empty cell is written as one space, and another space separates it from the next
            // cell.
            out += cell.isEmpty() ? std::string(" ") : cell.toStdString();
            if (!last)
                out += " ";
        }
        out += "\r\n";
    }
    // The file is made anew; an export that cannot be written leaves the old file as it was.
    return platform::replaceFile(file.toStdString(), platform::toCp1251(out), {.backupPath = {}, .mode = 0644}, error);
}

void TfrmJEvsMain::MExpTxtClick() {
    const int rows = ListModel->rowCount();
    const int selected = SelectedCount();
    bool selectedOnly = false;
    // The question is asked only for a partial selection. With no row or every row selected, the
    // whole list is exported.
    if (selected > 0 && selected < rows) {
        const int answer = evs::EvsMessageBox("Экспортировать в текстовый файл только выделенные события?", "Внимание!",
                                              evs::MB_YESNOCANCEL | evs::MB_ICONQUESTION);
        if (answer == evs::IDCANCEL)
            return;
        selectedOnly = answer == evs::IDYES;
    }
    const QString file = ChooseExportFile ? ChooseExportFile() : QString();
    if (file.isEmpty())
        return;
    std::string error;
    bool ok = false;
    // A failure may come as a false result or as an exception; both end in the one message below.
    try {
        ok = ExportToText(file, selectedOnly, &error);
    } catch (const std::exception &e) {
        error = e.what();
    }
    if (!ok) {
        evs::EvsMessageBox("Ошибка при экспорте списка событий в файл:\n" + error, "Ошибка!", evs::MB_ICONERROR);
        return;
    }
    if (evs::EvsMessageBox("Успешный экспорт списка событий в текстовый файл:\n" + file.toStdString() +
                               "\nОткрыть полученный файл?",
                           "Внимание!", evs::MB_YESNO | evs::MB_ICONINFORMATION) == evs::IDYES)
        QDesktopServices::openUrl(QUrl::fromLocalFile(file));
}

// Keeps two widths for the time column, one for a single day and one for a period or all records.
// ShowEvents applies the one that fits the view.
void TfrmJEvsMain::headerSectionResized(int logical, int, int newSize) {
    if (logical != colTime)
        return;
    if (MShowPeriod->isChecked() || MShowAllRec->isChecked())
        DateTimeColWidth = newSize;
    else
        TimeColWidth = newSize;
}

void TfrmJEvsMain::BuildColumnsMenu() {
    HeaderPopup->clear();
    const QHeaderView *header = ElTrEvs->header();
    for (int pos = 0; pos < header->count(); ++pos) {
        const int c = header->logicalIndex(pos);
        QAction *item = HeaderPopup->addAction(columnInfo(c).Caption);
        item->setObjectName(QString("MPCol%1").arg(c));
        item->setCheckable(true);
        item->setChecked(!header->isSectionHidden(c));
        // The item carries the logical column number, so columnMenuClick finds the right column
        // even after columns were moved.
        item->setData(c);
    }
}

void TfrmJEvsMain::columnMenuClick(QAction *item) {
    ElTrEvs->header()->setSectionHidden(item->data().toInt(), !item->isChecked());
}

} // namespace jev
