// The viewer's settings: the settings store under "Software\VERAN\RazuriDeve", the legacy column
// layout of Configurator\Events.ini, the columns and options dialogs, saving the configuration.
#include "Jevsmain.h"

#include "Colscfg.h"
#include "EvsStations.h"

#include "Platform/IniFile.h"
#include "Platform/Log.h"
#include "Platform/ModuleLoader.h"
#include "Platform/Settings.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <QSplitter>
#include <QTimer>
#include <QUrl>

namespace jev {

namespace {

// Path of a subkey below the viewer's main key: sub("DBsChecked") gives kRegistryKey, a backslash
// and DBsChecked. Save and restore both build their paths here, so they meet at the same place.
QString sub(const char *name) {
    return QString(kRegistryKey) + "\\" + name;
}

// A value of the settings store read as an integer; false when it is missing or no integer
// (the restore then ends).
bool readInt(const platform::RegistryKey &key, const QString &name, long long &out) {
    if (!key.contains(name))
        return false;
    bool ok = false;
    const long long v = key.read(name).toLongLong(&ok);
    // out is written only on success, so a failed read leaves the caller's previous value
    // standing.
    if (ok)
        out = v;
    return ok;
}

// Ends the restore at a missing or mistyped value.
struct RestoreEnd {};

long long need(const platform::RegistryKey &key, const QString &name) {
    long long v = 0;
    // The throw leaves the whole try block in FormStorageRestorePlacement, so one missing value
    // also skips every group read after it.
    if (!readInt(key, name, v))
        throw RestoreEnd{};
    return v;
}

bool keyExists(const QString &path) {
    platform::RegistryKey key(path);
    // A key counts as existing only when it holds at least one value or subkey; an empty key is
    // the same as none.
    return !key.valueNames().isEmpty() || !key.subKeys().isEmpty();
}

// Deletes a subkey with its values and opens it anew.
void recreate(const char *name) {
    // Only the removal happens here; the callers open the key again themselves. The lists below
    // are numbered and read up to the first missing number, so old entries have to go first: after
    // five checked databases and then two, DB2 to DB4 would otherwise be restored as checked.
    platform::RegistryKey(kRegistryKey).remove(name);
}

} // namespace

void TfrmJEvsMain::ReadLegacyColumns() {
    try {
        platform::IniFile ini(evs::projectFolder(ProjectFile) + "Configurator/Events.ini");
        // Without the file or its section the header stays as it is.
        if (!ini.load() || !ini.hasSection("RazuriDeveCols"))
            return;
        // The place in this array is the logical column index, so "ColTime" belongs to column 2.
        // Reordering the names would apply the stored widths and visibility to other columns.
        static const char *const keys[15] = {"ColIco",      "ColIdClient", "ColTime",      "ColText",      "ColUser",
                                             "ColACipher",  "ColAVal",     "ColAType",     "ColAPriority", "ColAAck",
                                             "ColAAckTime", "ColAAckUser", "ColParamTime", "ColStnId",     "ColZone"};
        QHeaderView *header = ElTrEvs->header();
        for (int c = 0; c < 15; ++c) {
            const std::string k = keys[c];
            // The file stores "visible" while the header takes "hidden", hence the two negations.
            // The default is the column's present state, so an absent key changes nothing.
            header->setSectionHidden(c, !ini.readBool("RazuriDeveCols", k + "Vis", !header->isSectionHidden(c)));
            // Column 0 takes only its visibility from the file, never a width.
            if (c > 0)
                header->resizeSection(
                    c, static_cast<int>(ini.readInteger("RazuriDeveCols", k + "Width", header->sectionSize(c))));
        }
        // Positions are filled from left to right, and each move starts from the column's present
        // visual index because earlier moves have shifted it. With three columns in order 0, 1, 2
        // and Pos0=2, Pos1=1, Pos2=0, the order becomes 2, 0, 1, then 2, 1, 0, and the last step
        // moves nothing.
        for (int i = 0; i < kColumnCount; ++i) {
            const int c = static_cast<int>(ini.readInteger("RazuriDeveCols", "Pos" + std::to_string(i), i));
            // A number outside the columns is skipped, and the position keeps whichever column
            // stands there.
            if (c >= 0 && c < kColumnCount)
                header->moveSection(header->visualIndex(c), i);
        }
    } catch (const std::exception &e) {
        platform::log::debug(std::string("Events.ini: ") + e.what());
    }
}

// Works in two stages with different strictness. In the first block each value is optional and a
// missing one is passed over; in the try block the values read through need() are mandatory, and
// the first one missing ends the restore with everything applied so far kept. A new mandatory
// value therefore cuts off all groups behind it for users whose store does not have it yet.
void TfrmJEvsMain::FormStorageRestorePlacement() {
    QHeaderView *header = ElTrEvs->header();
    // What the form storage keeps: placement, toolbars, splitter, milliseconds, sort column.
    {
        platform::RegistryKey key(kRegistryKey);
        // The placement comes before the splitter, because the splitter's sizes are worked out
        // from the window's width.
        if (key.contains("Placement")) {
            restoreGeometry(key.read("Placement").toByteArray());
        } else if (const QScreen *screen = QGuiApplication::primaryScreen()) {
            // Centred on the screen at the first start.
            QRect r = frameGeometry();
            r.moveCenter(screen->availableGeometry().center());
            move(r.topLeft());
        }
        if (key.contains("ToolBars"))
            restoreState(key.read("ToolBars").toByteArray());
        long long v = 0;
        if (readInt(key, "MShowMsec.Checked", v))
            MShowMsec->setChecked(v != 0);
        // A stored width below 100 is ignored. The right pane gets the rest of the window but at
        // least 100: in a window 900 wide, a stored 250 gives 250 and 650.
        if (readInt(key, "LeftPanel.Width", v) && v >= 100)
            Splitter->setSizes({static_cast<int>(v), std::max(100, width() - static_cast<int>(v))});
        long long section = 0, dir = 0;
        // Section and direction are applied only as a pair, and only for an existing column.
        // Direction 1 is ascending, any other number descending.
        if (readInt(key, "ElTrEvs.SortSection", section) && readInt(key, "ElTrEvs.SortDir", dir) && section >= 0 &&
            section < kColumnCount)
            header->setSortIndicator(static_cast<int>(section), dir == 1 ? Qt::AscendingOrder : Qt::DescendingOrder);
    }
    try {
        if (keyExists(kRegistryKey)) {
            platform::RegistryKey key(kRegistryKey);
            // A stored 200 becomes 1000; the upper bound keeps the value within int before the
            // cast.
            const long long refresh = need(key, "RefreshT");
            // Below a second the timer would reload without pause.
            Settings.RefreshT = static_cast<int>(std::clamp<long long>(refresh, 1000, INT32_MAX));
            TimeColWidth = static_cast<int>(need(key, "ColTWidth"));
            DateTimeColWidth = static_cast<int>(need(key, "ColDTWidth"));
            // SortMode is saved only while the sort column is above 0, so it is demanded under the
            // same condition. Asking for it with column 0 could end the restore over a value that
            // was rightly never written. The column tested is the one set in the first block.
            if (header->sortIndicatorSection() > 0) {
                const long long mode = need(key, "SortMode");
                if (mode == 1 || mode == 2)
                    header->setSortIndicator(header->sortIndicatorSection(),
                                             mode == 1 ? Qt::AscendingOrder : Qt::DescendingOrder);
            }
        }
        {
            platform::RegistryKey key(sub("PrintEvents"));
            // Each setting is assigned as soon as it is read, so a missing PrintFormat still
            // leaves PrintGrps loaded.
            Settings.PrintGrps = need(key, "PrintGrps") != 0;
            Settings.PrintFormat = static_cast<int>(need(key, "PrintFormat"));
        }
        {
            platform::RegistryKey key(sub("ListEvsCols"));
            for (int i = 0; i < kColumnCount; ++i) {
                const long long c = need(key, QString("Pos%1").arg(i));
                // A column number out of range ends the restore just as a missing value does; the
                // columns placed before it keep their new places.
                if (c < 0 || c >= kColumnCount)
                    throw RestoreEnd{};
                // The position is keyed by place, visibility and width by logical column: Pos0=4
                // moves column 4 to the left edge and then reads Col4V and Col4W.
                header->moveSection(header->visualIndex(static_cast<int>(c)), i);
                header->setSectionHidden(static_cast<int>(c), need(key, QString("Col%1V").arg(c)) == 0);
                header->resizeSection(static_cast<int>(c), static_cast<int>(std::clamp<long long>(
                                                               need(key, QString("Col%1W").arg(c)), 0, 10000)));
            }
        }
        {
            platform::RegistryKey key(sub("DBsChecked"));
            // The numbering has no gaps, so the first missing number is the end of the list, and
            // an absent key is simply an empty list. Entries only ever set Checked to true;
            // nothing here clears a mark.
            for (int n = 0; key.contains(QString("DB%1").arg(n)); ++n) {
                const QUuid guid = QUuid::fromString(key.readString(QString("DB%1").arg(n)));
                // Text that is no GUID reads as a null one and is not looked up. A database no
                // longer in the configuration is not found, and its entry is passed over.
                if (evs::TDBEvents *db = guid.isNull() ? nullptr : config_->DBs.FindByGUID(guid))
                    db->Checked = true;
            }
        }
        {
            platform::RegistryKey key(sub("ClntChecked"));
            for (int n = 0; key.contains(QString("IP%1").arg(n)); ++n)
                if (evs::TEvsClntAlias *a =
                        config_->Aliases.FindByIP(key.readString(QString("IP%1").arg(n)).toStdString()))
                    a->Checked = true;
        }
    } catch (const RestoreEnd &) {
        // The rest keeps its defaults.
    } catch (const std::exception &e) {
        platform::log::debug(std::string("Настройки просмотра событий: ") + e.what());
    }
}

// Has its own try block, so a column layout that ended the other restore does not affect the tree.
// Names are looked up in config_->Categs, so the categories have to be there before this runs;
// names not found are ignored.
void TfrmJEvsMain::RestoreTreeState() {
    try {
        platform::RegistryKey exp(sub("CategExp"));
        for (int n = 0; exp.contains(QString("Ctg%1").arg(n)); ++n)
            if (evs::TEvsCateg *c = config_->Categs.FindByName(exp.readString(QString("Ctg%1").arg(n)).toStdString()))
                c->Expanded = true;
        platform::RegistryKey checks(sub("GroupCheck"));
        for (int n = 0; checks.contains(QString("Grp%1").arg(n)); ++n)
            if (evs::TEvsGroup *g =
                    config_->Categs.FindGroupByName(checks.readString(QString("Grp%1").arg(n)).toStdString()))
                g->Checked = true;
    } catch (const std::exception &e) {
        platform::log::debug(std::string("Настройки просмотра событий: ") + e.what());
    }
}

// Writes what FormStorageRestorePlacement and RestoreTreeState read, under the same names, so a
// renamed value must change on both sides. One try block spans all groups: a failure leaves the
// later ones unwritten and is logged, and the exception does not reach the caller.
void TfrmJEvsMain::FormStorageSavePlacement() {
    try {
        const QHeaderView *header = ElTrEvs->header();
        {
            platform::RegistryKey key(kRegistryKey);
            key.write("Placement", saveGeometry());
            key.write("ToolBars", saveState());
            key.writeInteger("MShowMsec.Checked", MShowMsec->isChecked() ? 1 : 0);
            key.writeInteger("LeftPanel.Width", LeftPanel->width());
            key.writeInteger("ElTrEvs.SortSection", header->sortIndicatorSection());
            // 1 stands for ascending and 2 for descending, here and in SortMode.
            key.writeInteger("ElTrEvs.SortDir", header->sortIndicatorOrder() == Qt::AscendingOrder ? 1 : 2);
            key.writeInteger("RefreshT", Settings.RefreshT);
            key.writeInteger("ColTWidth", TimeColWidth);
            key.writeInteger("ColDTWidth", DateTimeColWidth);
            // With column 0 or no sort column, a SortMode stored earlier is left untouched.
            if (header->sortIndicatorSection() > 0)
                key.writeInteger("SortMode", header->sortIndicatorOrder() == Qt::AscendingOrder ? 1 : 2);
            key.writeInteger("OneCopy", Settings.OneCopy ? 1 : 0);
        }
        {
            platform::RegistryKey key(sub("PrintEvents"));
            key.writeInteger("PrintGrps", Settings.PrintGrps ? 1 : 0);
            key.writeInteger("PrintFormat", Settings.PrintFormat);
        }
        recreate("ListEvsCols");
        {
            platform::RegistryKey key(sub("ListEvsCols"));
            // Walks the columns as they stand on screen. Column 4 shown first at width 120 gives
            // Pos0=4, Col4V=1 and Col4W=120, the three values the restore demands for each column.
            for (int pos = 0; pos < header->count(); ++pos) {
                const int c = header->logicalIndex(pos);
                key.writeInteger(QString("Pos%1").arg(pos), c);
                key.writeInteger(QString("Col%1V").arg(c), header->isSectionHidden(c) ? 0 : 1);
                key.writeInteger(QString("Col%1W").arg(c), header->sectionSize(c));
            }
        }
        recreate("DBsChecked");
        {
            platform::RegistryKey key(sub("DBsChecked"));
            int n = 0;
            for (size_t i = 0; i < config_->DBs.Count(); ++i)
                if (config_->DBs[i]->Checked)
                    key.writeString(QString("DB%1").arg(n++),
                                    QString::fromStdString(evs::guidText(config_->DBs[i]->GUID)));
        }
        recreate("CategExp");
        {
            platform::RegistryKey key(sub("CategExp"));
            int n = 0;
            for (size_t i = 0; i < config_->Categs.Count(); ++i)
                if (config_->Categs[i]->Expanded)
                    key.writeString(QString("Ctg%1").arg(n++), QString::fromStdString(config_->Categs[i]->Name));
        }
        // A settings-mode run leaves the stored group checks as they were.
        if (!ConfigMode) {
            // The removal has to stay inside this condition; outside it, a settings-mode run would
            // delete the stored checks and write none back.
            recreate("GroupCheck");
            platform::RegistryKey key(sub("GroupCheck"));
            int n = 0;
            // One counter runs through all categories, so the groups form a single list without
            // their category.
            for (size_t c = 0; c < config_->Categs.Count(); ++c) {
                const evs::TEvsCateg *cat = config_->Categs[c];
                for (size_t g = 0; g < cat->Groups.Count(); ++g)
                    if (cat->Groups[g]->Checked)
                        key.writeString(QString("Grp%1").arg(n++), QString::fromStdString(cat->Groups[g]->Name));
            }
        }
        recreate("ClntChecked");
        {
            platform::RegistryKey key(sub("ClntChecked"));
            int n = 0;
            for (const evs::TEvsClntAlias &a : config_->Aliases.Items)
                if (a.Checked)
                    key.writeString(QString("IP%1").arg(n++), QString::fromStdString(a.IPAddr));
            key.sync();
        }
    } catch (const std::exception &e) {
        platform::log::warning(std::string("Настройки просмотра событий не сохранены: ") + e.what());
    }
}

int TfrmJEvsMain::ShowColumnsDialog() {
    TfrmColsCfg dlg(ElTrEvs->header(), this);
    const int r = dlg.exec();
    // A cancelled dialog leaves the columns menu as it was.
    if (r == QDialog::Accepted)
        BuildColumnsMenu();
    return r;
}

void TfrmJEvsMain::ShowOptions() {
    ShowOptionsDialog(Settings, this);
    // The timer holds its own copy of the interval, so a new RefreshT has no effect until it is
    // passed on. If the timer is running, Qt restarts it with the new interval.
    Timer->setInterval(Settings.RefreshT);
}

// Saves in two steps: check() looks through the configuration in memory, and only when it finds
// nothing is SaveEvsConfig called. Either step leaves its reason in problem, and both failures end
// in the same message box and false. The save action is disabled only after success, so it stays
// available for another try.
bool TfrmJEvsMain::SaveSettings() {
    std::string problem;
    // Returns the text of the first problem found, or an empty string when there is none, so the
    // user sees one problem per attempt.
    auto check = [&] {
        const evs::TListDBEvents &dbs = config_->DBs;
        for (size_t i = 0; i < dbs.Count(); ++i) {
            if (dbs[i]->Name.empty())
                return std::string("В настройках присутствует БД с пустым наименованием!");
            // Starting at i + 1 compares each pair once and no entry with itself: three databases
            // give 0-1, 0-2 and 1-2.
            for (size_t j = i + 1; j < dbs.Count(); ++j)
                if (dbs[j]->Name == dbs[i]->Name)
                    return "В настройках присутствуют БД с одинаковым наименованием\n'" + dbs[i]->Name + "'";
        }
        const evs::TListEvsCategs &cats = config_->Categs;
        for (size_t i = 0; i < cats.Count(); ++i) {
            if (cats[i]->Name.empty())
                return std::string("В настройках присутствует категория с пустым наименованием!");
            for (size_t j = i + 1; j < cats.Count(); ++j)
                if (cats[j]->Name == cats[i]->Name)
                    return "В настройках присутствуют категории с одинаковым наименованием\n'" + cats[i]->Name + "'";
        }
        // Groups are checked only for an empty description; equal descriptions are accepted.
        for (size_t i = 0; i < cats.Count(); ++i)
            for (size_t g = 0; g < cats[i]->Groups.Count(); ++g)
                if (cats[i]->Groups[g]->Descrp.empty())
                    return std::string("В настройках присутствует группа с пустым описанием!");
        // Clients need both an alias and an address, but repeated ones are not reported.
        for (const evs::TEvsClntAlias &a : config_->Aliases.Items) {
            if (a.Alias.empty())
                return std::string("В настройках присутствует клиент с пустым псевдонимом!");
            if (a.IPAddr.empty())
                return std::string("В настройках присутствует клиент с пустым IP-адресом!");
        }
        return std::string();
    };
    problem = check();
    if (problem.empty()) {
        bool ok = false;
        {
            TWaitCursor wait;
            ok = config_->SaveEvsConfig(&problem);
        }
        if (ok) {
            actSave->setEnabled(false);
            return true;
        }
    }
    evs::EvsMessageBox("Ошибка при сохранении настроек:\n" + problem, "Ошибка!", evs::MB_ICONERROR);
    return false;
}

void TfrmJEvsMain::ShowHelp() {
    // The help folder lies beside the program folder: for a program in "bin" the path is
    // bin/../Help/JEvents.chm, which cleanPath shortens to Help/JEvents.chm next to "bin".
    const QString file =
        QDir(QString::fromStdString(platform::programFolder())).absoluteFilePath("../Help/JEvents.chm");
    // A missing help file is only noted in the log; the user gets no message.
    if (!QFileInfo::exists(file)) {
        platform::log::info("Нет файла справки " + QDir::cleanPath(file).toStdString());
        return;
    }
    QDesktopServices::openUrl(QUrl::fromLocalFile(QDir::cleanPath(file)));
}

} // namespace jev
