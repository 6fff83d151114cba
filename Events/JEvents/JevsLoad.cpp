// The viewer's window: showing, the controls' states, loading and refresh, the filter trees and
// the mode switch.
#include "Jevsmain.h"

#include "HxDateTime.h"
#include "ParamPickerdll.h"
#include "ZuzudazDll.h"

#include "Platform/FindDialog/FindDialog.h"
#include "Platform/Log.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDateEdit>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace jev {

// Runs the viewer's window from its first showing to its closing: fills the filter trees, loads
// events into config_->Events, displays them through ListModel and switches between viewing and
// settings. The first successful show runs the set-up once, guarded by shown_. After that, most
// user actions change a flag, a date or a check, then call LoadEvents to read and ShowEvents to
// reset the list, reselect rows and refresh the controls. Reading alone does not update the
// screen, so the two belong together in that order. Date pickers and trees are changed under
// signal blockers where their handlers must not start a load.
void TfrmJEvsMain::showEvent(QShowEvent *event) {
    QMainWindow::showEvent(event);
    if (!shown_ && !StartAborted && config_) {
        shown_ = true;
        formShow();
    }
}

// Sets up the window for the mode it starts in. The trees are filled first and their checks
// restored from the Checked flags; schema upgrades and the first load of events follow, in viewing
// mode only.
void TfrmJEvsMain::formShow() {
    const bool settings = SettingsMode();
    PgControl->setCurrentIndex(1);
    PageControlCfg->setCurrentWidget(NoCfgPage);
    if (settings) {
        PgControl->setCurrentIndex(0);
    } else {
        const bool haveXml = QFileInfo::exists(QString::fromStdString(config_->ConfigPath));
        for (size_t i = 0; i < config_->DBs.Count(); ++i) {
            evs::TDBEvents *db = config_->DBs[i];
            if (!db->Checked)
                continue;
            // Groups are taken from each checked database and merged into the common categories
            // before the tree is filled, so the tree shows them at once.
            db->LoadCategsFromDB(nullptr);
            if (!haveXml)
                db->LoadUnwrittenGroups();
            config_->Categs.MergeDBGroups(*db, config_->Icons);
        }
    }
    frameEvtDBs->Fill();
    std::vector<evs::TDBEvents *> checkedDbs;
    for (size_t i = 0; i < config_->DBs.Count(); ++i)
        if (config_->DBs[i]->Checked)
            checkedDbs.push_back(config_->DBs[i]);
    frameEvtDBs->SetSelection(checkedDbs);
    RestoreTreeState();
    frameEvtCtgGrps->Fill();
    ApplyGroupChecks();
    frameEvtClntAliases->Fill();
    std::vector<evs::TEvsClntAlias *> aliases;
    for (evs::TEvsClntAlias &a : config_->Aliases.Items)
        if (a.Checked)
            aliases.push_back(&a);
    frameEvtClntAliases->SetSelection(aliases);
    // In settings mode the zones are left unfilled; MRegClick fills them when the user goes over
    // to viewing.
    if (!settings)
        frameZones->Fill();
    // A current item in each tree gives UpdateControls something to choose a settings page by.
    if (settings) {
        for (QTreeWidget *t : std::initializer_list<QTreeWidget *>{frameEvtDBs->ElTrDBs, frameEvtCtgGrps->ElTrCtgGrp,
                                                                   frameEvtClntAliases->ElTrAliases})
            if (t->topLevelItemCount() > 0)
                t->setCurrentItem(t->topLevelItem(0));
    }
    BuildColumnsMenu();
    Timer->setInterval(Settings.RefreshT);
    const QDate today = Today();
    for (QDateEdit *d : {DateTimePicker, DatePickSince, DatePickTill}) {
        // Signals are blocked so that setting the dates does not set off the pickers' handlers
        // before the window is ready.
        const QSignalBlocker block(d);
        d->setMaximumDate(today);
        d->setDate(today);
    }
    // The stored days must agree with the pickers, because the close-up handlers compare against
    // them to decide whether to reload.
    CurrentDay = SinceDay = TillDay = DayNumber(today);
    if (!settings) {
        TWaitCursor wait;
        for (size_t i = 0; i < config_->DBs.Count(); ++i) {
            evs::TDBEvents *db = config_->DBs[i];
            if (!db->Checked)
                continue;
            // The schema is upgraded before LoadEvents reads events; the reserve database is
            // touched only when reserving is on.
            db->DBPair.MainDB->UpgradeSchema();
            if (db->DBPair.Reserving)
                db->DBPair.ReserveDB->UpgradeSchema();
        }
    }
    if (settings) {
        UpdateStatusBar();
        UpdateControls();
    } else {
        LoadEvents();
        ShowEvents();
    }
    insertToolBar(ToolBarView, ToolBarConfig);
    // The panels already hold the final counts here, as both branches above have updated the
    // status bar.
    platform::log::info("Просмотр событий: окно открыто, " + ModeText + "; " + StatusPanels[1]->text().toStdString() +
                        ", " + StatusPanels[3]->text().toStdString() + ", " + StatusPanels[4]->text().toStdString());
}

// Works out visibility, enabled states and the settings page afresh from the current mode, checks
// and selection. It loads nothing, so it can be called after any change of state.
void TfrmJEvsMain::UpdateControls() {
    // Calls may come before the configuration and the trees exist; there is nothing to set then.
    if (!config_ || !frameEvtDBs)
        return;
    const bool S = SettingsMode();
    const bool period = MShowPeriod->isChecked();
    const bool allRec = MShowAllRec->isChecked();
    const bool follow = TlBtnFollow->isChecked();
    RightSide->setCurrentWidget(S ? static_cast<QWidget *>(PageControlCfg) : ElTrEvs);
    ToolBarView->setVisible(!S && !period);
    ToolBarPeriod->setVisible(!S && period);
    ToolBarConfig->setVisible(S);
    StatusPanels[4]->setFixedWidth(S ? 0 : 120);
    StatusPanels[4]->setVisible(!S);
    PgControl->setTabVisible(PgControl->indexOf(pageZones_), !S);
    PgControl->setTabVisible(PgControl->indexOf(pageTypes_), !S);
    ToolBarDBs->setVisible(S);
    ToolBarGrps->setVisible(S);
    ToolBarAliases->setVisible(S);
    frameEvtCtgGrps->ElTrCtgGrp->SetShowCheckBoxes(!S);
    frameEvtClntAliases->ElTrAliases->SetShowCheckBoxes(!S);
    MExport->menuAction()->setVisible(!S);
    MPreview->setVisible(!S);
    MPrint->setVisible(!S);
    MenuButtonView->setVisible(!S);

    QTreeWidgetItem *dbItem = frameEvtDBs->ElTrDBs->currentItem();
    const bool dbRoot = dbItem && !dbItem->parent();
    // Only a top-level item of the database tree carries a database here; with a child item
    // current, db stays null and the database actions are off.
    evs::TDBEvents *db = dbRoot ? evf::itemData<evs::TDBEvents>(dbItem) : nullptr;
    QTreeWidgetItem *grpItem = frameEvtCtgGrps->ElTrCtgGrp->currentItem();
    QTreeWidgetItem *aliasItem = frameEvtClntAliases->ElTrAliases->currentItem();
    const bool anyDb = config_->DBs.CheckedCount() > 0;
    // The settings pages' own actions come with those pages.
    const bool own = S && settingsActionsBuilt_;
    actAddGrp->setEnabled(own && grpItem);
    actDel->setEnabled(own && grpItem);
    actAddCtg->setEnabled(own);
    actClearGrp->setEnabled(own && grpItem && grpItem->parent() && anyDb);
    actClearAllGrps->setEnabled(own && anyDb);
    actAddAlias->setEnabled(own);
    actDelAlias->setEnabled(own && aliasItem);
    actAddDB->setEnabled(own);
    // The default database cannot be chosen for deletion.
    actDelDB->setEnabled(own && db && db != config_->DBs.DefaultDB);
    for (QAction *a : {actSynchroWMain, actSynchroWReserv, actDBBackup, actDBRestore, actMakeArchDB})
        a->setEnabled(own && db);
    actUpdateGrps->setEnabled(S && anyDb);
    MColumns->setEnabled(S);

    TlBtnFollow->setEnabled(!S && !allRec);
    actUpdate->setEnabled(!S && !follow);
    // The day picker works only in the single-day view with following off, since following keeps
    // the date at the latest day.
    const bool picker = !follow && !period && !allRec;
    DateTimePicker->setEnabled(picker);
    actDayBack->setEnabled(picker);
    // The step forward ends at the picker's maximum, which CheckDayChange keeps at today.
    actDayForward->setEnabled(picker && DateTimePicker->date() < DateTimePicker->maximumDate());
    const int rows = ListModel->rowCount();
    const int selected = SelectedCount();
    // This also covers an empty list: 0 < 0 is false, so there is nothing to select.
    actSelectAll->setEnabled(!S && selected < rows);
    actDeselectAll->setEnabled(!S && selected > 0);
    actCopyEvsToCb->setEnabled(!S && selected > 0);
    actFindEvt->setEnabled(!S && rows > 0);
    actDBDaysStat->setEnabled(dbRoot);

    if (S) {
        QWidget *page = NoCfgPage;
        // Tab numbers count hidden tabs too, so the aliases stay at 4 although the zone and type
        // tabs are hidden in settings mode.
        const int tab = PgControl->currentIndex();
        if (tab == 0 && dbRoot)
            page = TbShDBCfg;
        else if (tab == 1 && grpItem)
            page = grpItem->parent() ? TbShGrpCfg : TbShCategCfg;
        else if (tab == 4 && aliasItem)
            page = TbShAliasCfg;
        PageControlCfg->setCurrentWidget(page);
    }
}

// Recounts everything from the configuration and the list at each call, so no running totals need
// to be kept in step.
void TfrmJEvsMain::UpdateStatusBar() {
    if (!config_)
        return;
    const bool view = !SettingsMode();
    StatusPanels[1]->setText(QString("БД: %1 (%2)").arg(config_->DBs.Count()).arg(config_->DBs.CheckedCount()));
    int groups = 0, checkedGroups = 0, categsWithChecked = 0;
    for (size_t c = 0; c < config_->Categs.Count(); ++c) {
        const evs::TListEvsGroups &g = config_->Categs[c]->Groups;
        groups += static_cast<int>(g.Count());
        const int checked = g.CountChecked(true);
        checkedGroups += checked;
        // Adds 1 for a category with at least one checked group. Two categories, one with 2 of 3
        // groups checked and one with 0 of 1, give categsWithChecked 1, groups 4 and checkedGroups
        // 2.
        categsWithChecked += checked > 0;
    }
    QString categs = QString("Категорий: %1").arg(config_->Categs.Count());
    QString grps = QString("Групп: %1").arg(groups);
    if (view) {
        categs += QString(" (%1)").arg(categsWithChecked);
        grps += QString(" (%1)").arg(checkedGroups);
    }
    StatusPanels[2]->setText(categs);
    StatusPanels[3]->setText(grps);
    StatusPanels[4]->setText(QString("Событий: %1 (%2)").arg(ListModel->rowCount()).arg(SelectedCount()));
}

// ---- loading ----

void TfrmJEvsMain::DisplayRange(double &from, double &till) const {
    // Both bounds stay 0 when all records are shown; no date is worked out for that view.
    from = till = 0;
    if (MShowAllRec->isChecked())
        return;
    int first = DayNumber(DateTimePicker->date()), last = first;
    if (MShowPeriod->isChecked()) {
        first = SinceDay;
        last = TillDay;
    }
    from = HxDateTime::LocalTimeToUTC(first);
    // The end is the local midnight after the last day, so that day is covered whole. For days 100
    // to 102 the bounds are the starts of days 100 and 103, converted to UTC.
    till = HxDateTime::LocalTimeToUTC(last + 1);
}

// Reads the events of the shown dates into config_->Events. The arguments narrow the read to one
// database, group or category, which lets a newly checked item be added without a full reload;
// with none given, the read is not narrowed.
void TfrmJEvsMain::LoadEvents(evs::TDBEvents *db, evs::TEvsGroup *group, evs::TEvsCateg *categ) {
    TWaitCursor wait;
    double from = 0, till = 0;
    DisplayRange(from, till);
    const QHeaderView *header = ElTrEvs->header();
    // The order follows the header's sort mark; sorting by a column other than time is passed on
    // as byTime false.
    const bool byTime = header->sortIndicatorSection() == colTime;
    const bool ascending = header->sortIndicatorOrder() == Qt::AscendingOrder;
    config_->Events.Load(from, till, byTime, ascending, db, group, categ, 0, CheckedEventTypes);
    // Lifts the hiding that PeriodChanged sets for a reversed period.
    listHidden_ = false;
    ++LoadsRun;
}

// Brings the list on screen in line with the events in memory. It reads nothing, so it also serves
// after RemoveEvents.
void TfrmJEvsMain::ShowEvents() {
    const bool dayMode = !MShowPeriod->isChecked() && !MShowAllRec->isChecked();
    {
        // The width set by code must not come back as a resize made by the user.
        const QSignalBlocker block(ElTrEvs->header());
        ElTrEvs->header()->resizeSection(colTime, dayMode ? TimeColWidth : DateTimeColWidth);
    }
    ListModel->SetFormats(MShowMsec->isChecked(), dayMode);
    ListModel->Reset(listHidden_);
    // Rows are selected after the reset, as they are looked up in the new list, and before the
    // status bar, which prints the number selected.
    SelectGroupEvents();
    UpdateStatusBar();
    UpdateControls();
}

void TfrmJEvsMain::actUpdateExecute() {
    CheckDayChange();
    actUpdateGrpsExecute();
    LoadEvents();
    ShowEvents();
}

void TfrmJEvsMain::actUpdateGrpsExecute() {
    TWaitCursor wait;
    // A null database refreshes the groups as a whole, while a newly checked database is refilled
    // alone. The checks are put back afterwards from the groups' flags.
    frameEvtCtgGrps->Refill(nullptr);
    ApplyGroupChecks();
    UpdateStatusBar();
}

// Returns true when the pickers' limit was not today's date and has been moved. The caller must
// move the shown day itself if it wants to follow.
bool TfrmJEvsMain::CheckDayChange() {
    const QDate today = Today();
    if (DateTimePicker->maximumDate() == today)
        return false;
    for (QDateEdit *d : {DateTimePicker, DatePickSince, DatePickTill}) {
        const QSignalBlocker block(d);
        d->setMaximumDate(today);
    }
    UpdateControls();
    return true;
}

void TfrmJEvsMain::TlBtnFollowClick() {
    CheckDayChange();
    const bool on = TlBtnFollow->isChecked();
    if (on && DateTimePicker->date() < DateTimePicker->maximumDate()) {
        const QSignalBlocker block(DateTimePicker);
        // The date is set silently, so CurrentDay is updated by hand and the load comes once, from
        // actUpdateExecute below.
        DateTimePicker->setDate(DateTimePicker->maximumDate());
        CurrentDay = DayNumber(DateTimePicker->date());
    }
    UpdateControls();
    if (on)
        actUpdateExecute();
    // The timer starts after the load, so the first interval counts from its end.
    if (on)
        Timer->start(Settings.RefreshT);
    else
        Timer->stop();
}

void TfrmJEvsMain::TimerTimer() {
    // The timer rests during the refresh, so a slow load is not followed at once by another tick.
    // It restarts only if following is still on.
    Timer->stop();
    // The day change has to be caught here: actUpdateExecute checks it too but ignores the result,
    // and the view would stay on yesterday after midnight.
    if (CheckDayChange()) {
        const QSignalBlocker block(DateTimePicker);
        DateTimePicker->setDate(DateTimePicker->maximumDate());
        CurrentDay = DayNumber(DateTimePicker->date());
    }
    actUpdateExecute();
    if (TlBtnFollow->isChecked())
        Timer->start(Settings.RefreshT);
}

void TfrmJEvsMain::actDayBackExecute() {
    DateTimePicker->setMaximumDate(Today());
    DateTimePicker->setDate(DateTimePicker->date().addDays(-1));
}

void TfrmJEvsMain::actDayForwardExecute() {
    // The limit is renewed first; after midnight the old maximum would hold the picker at
    // yesterday.
    DateTimePicker->setMaximumDate(Today());
    DateTimePicker->setDate(DateTimePicker->date().addDays(1));
}

void TfrmJEvsMain::DateTimePickerCloseUp() {
    const int day = DayNumber(DateTimePicker->date());
    // Closing the calendar on the same day costs no reload.
    if (day == CurrentDay)
        return;
    CurrentDay = day;
    UpdateControls();
    LoadEvents();
    ShowEvents();
}

void TfrmJEvsMain::DatePickSinceCloseUp() {
    const int day = DayNumber(DatePickSince->date());
    if (day == SinceDay)
        return;
    SinceDay = day;
    PeriodChanged();
}

void TfrmJEvsMain::DatePickTillCloseUp() {
    const int day = DayNumber(DatePickTill->date());
    if (day == TillDay)
        return;
    TillDay = day;
    PeriodChanged();
}

void TfrmJEvsMain::PeriodChanged() {
    // Equal days are a valid period of one day; only an end before the start hides the list.
    if (TillDay < SinceDay) {
        // Nothing is read; the list in memory stays until the next load.
        listHidden_ = true;
        ListModel->Reset(true);
        UpdateStatusBar();
        UpdateControls();
        return;
    }
    LoadEvents();
    ShowEvents();
}

void TfrmJEvsMain::MShowPeriodClick() {
    TlBtnFollow->setChecked(false);
    // Unchecking a button in code does not emit clicked, so the timer is stopped here directly.
    Timer->stop();
    UpdateControls();
    // Draws the switched toolbars at once, before the load holds up the event loop.
    repaint();
    LoadEvents();
    ShowEvents();
}

void TfrmJEvsMain::MShowMsecClick() {
    ListModel->SetFormats(MShowMsec->isChecked(), !MShowPeriod->isChecked() && !MShowAllRec->isChecked());
    // Only the time text changes, so the events are neither read again nor the list reset.
    ListModel->TimesChanged();
}

// ---- the mode ----

void TfrmJEvsMain::MRegClick() {
    // Going to settings needs the EditMode right, and going back needs a loaded parameter picker.
    // If either is refused or fails, the method returns before the mode changes.
    if (!SettingsMode()) {
        if (!rights_->CheckAction(rights_->WindowHandle(), "EditMode", true))
            return;
        TlBtnFollow->setChecked(false);
        Timer->stop();
        ModeText = "настройка БД событий";
        setModeTag(true);
        UpdateStatusBar();
    } else {
        if (!ParamPicker || !ParamPicker->Loaded()) {
            if (!createPicker())
                return;
            buildZones();
            frameZones->Fill();
        }
        ModeText = "просмотр событий";
        // The mode is switched before the update, because ShowEvents and the methods it calls ask
        // SettingsMode what to show.
        setModeTag(false);
        ConfigMode = false;
        actUpdateExecute();
    }
    UpdateCaption();
    UpdateControls();
}

// ---- filter trees ----

void TfrmJEvsMain::ApplyGroupChecks() {
    QTreeWidget *tree = frameEvtCtgGrps->ElTrCtgGrp;
    // Without the block each restored check would run the item-checked handler, which loads or
    // removes events.
    const QSignalBlocker block(tree);
    std::vector<evs::TEvsGroup *> checked;
    for (size_t c = 0; c < config_->Categs.Count(); ++c) {
        const evs::TEvsCateg *cat = config_->Categs[c];
        for (size_t g = 0; g < cat->Groups.Count(); ++g)
            if (cat->Groups[g]->Checked)
                checked.push_back(cat->Groups[g]);
    }
    frameEvtCtgGrps->SetSelection(checked);
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = tree->topLevelItem(i);
        if (auto *c = evf::itemData<evs::TEvsCateg>(item))
            item->setExpanded(c->Expanded);
    }
}

void TfrmJEvsMain::frameEvtDBsElTrDBsItemChecked(QTreeWidgetItem *item) {
    evs::TDBEvents *db = evf::itemData<evs::TDBEvents>(item);
    if (!db || item->parent())
        return;
    db->Checked = item->checkState(0) == Qt::Checked;
    // In settings mode a check changes only the counts and the available actions; no events are
    // read or removed.
    if (SettingsMode()) {
        UpdateStatusBar();
        UpdateControls();
        return;
    }
    if (db->Checked) {
        {
            TWaitCursor wait;
            // The database's groups are brought into the tree before its events are loaded, so
            // that the events' groups are there to be shown and checked.
            frameEvtCtgGrps->Refill(db);
            ApplyGroupChecks();
        }
        LoadEvents(db);
    } else {
        // Unchecking drops the events from memory without reading the others again.
        config_->Events.RemoveEvents(db, nullptr);
    }
    ShowEvents();
}

void TfrmJEvsMain::frameEvtCtgGrpsElTrCtgGrpItemChecked(QTreeWidgetItem *item) {
    // A partly checked item counts as unchecked.
    const bool checked = item->checkState(0) == Qt::Checked;
    if (item->parent()) {
        evs::TEvsGroup *g = evf::itemData<evs::TEvsGroup>(item);
        // A single group gets its flag before the read, unlike a category below, whose groups'
        // flags change only after it.
        g->Checked = checked;
        if (checked)
            LoadEvents(nullptr, g);
        else
            config_->Events.RemoveEvents(nullptr, g);
    } else {
        evs::TEvsCateg *c = evf::itemData<evs::TEvsCateg>(item);
        // Read while the groups still carry their old checks: only those not shown yet.
        if (checked && c->Groups.Count() > 0)
            LoadEvents(nullptr, nullptr, c);
        else if (!checked)
            for (size_t i = 0; i < c->Groups.Count(); ++i)
                config_->Events.RemoveEvents(nullptr, c->Groups[i]);
        for (size_t i = 0; i < c->Groups.Count(); ++i)
            c->Groups[i]->Checked = checked;
    }
    ShowEvents();
}

void TfrmJEvsMain::frameZonesElTrZonesItemChecked(QTreeWidgetItem *item) {
    // Unlike a group, a zone has no partial load or removal here, so the flag is set and the
    // events are read afresh.
    if (evs::TEvsZone *z = evf::itemData<evs::TEvsZone>(item))
        z->SetChecked(item->checkState(0) == Qt::Checked);
    LoadEvents();
    ShowEvents();
}

void TfrmJEvsMain::frameEvtTypesElTrEvtTypesItemChecked(QTreeWidgetItem *) {
    // The whole set of checked types is collected again; LoadEvents passes it on with each read.
    frameEvtTypes->GetSelection(CheckedEventTypes);
    LoadEvents();
    ShowEvents();
}

void TfrmJEvsMain::frameEvtClntAliasesElTrAliasesItemChecked(QTreeWidgetItem *item) {
    if (evs::TEvsClntAlias *a = evf::itemData<evs::TEvsClntAlias>(item))
        a->Checked = item->checkState(0) == Qt::Checked;
    LoadEvents();
    ShowEvents();
}

// ---- closing ----

void TfrmJEvsMain::closeEvent(QCloseEvent *event) {
    // An enabled save action stands for unsaved changes. Answering No closes without saving, while
    // Cancel or a failed save keeps the window open.
    if (!StartAborted && actSave->isEnabled()) {
        const int answer = evs::EvsMessageBox("Сохранить настройки БД событий?", "Подтвердите сохранение",
                                              evs::MB_YESNOCANCEL | evs::MB_ICONQUESTION);
        if (answer == evs::IDCANCEL || (answer == evs::IDYES && !SaveSettings())) {
            event->ignore();
            return;
        }
    }
    // A start that was aborted leaves the stored window placement as it was.
    if (!StartAborted) {
        Timer->stop();
        FormStorageSavePlacement();
    }
    if (FindDlg)
        FindDlg->close();
    event->accept();
}

} // namespace jev
