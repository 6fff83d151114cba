// The import of old settings: the converter writes import files, the model reads them as new
// databases of their stations; the next save writes them under their normal names.
#include "JLgCfgMain.h"
#include "Tpr2jl.h"

#include "Platform/ModuleLoader.h"

#include <QAction>

namespace jlgcfg {

std::string TJLgCfgLibraries::ConverterFile() {
    return platform::programFolder() + "tpr2jl.so";
}

// Gives the converter's InitResult, or -1 when the library did not initialize. StartUp runs the
// import only for a result above 0, so -1 and 0 both mean nothing to import.
int32_t TJLgCfgLibraries::OldDatabases(const std::string &projectFile) {
    TTpr2jl lib(false, ConverterFile(), projectFile);
    return lib.Initialized ? lib.InitResult : -1;
}

// Tells the converter which databases are already known, takes back a list of converted ones and
// adds the new ones as modified databases, which makes Save available.
void TfrmJLgCfgMain::ImpFromOldDBs() {
    std::vector<TImportEntry> converted;
    {
        TTpr2jl lib(true, Libs_->ConverterFile(), ProjectFile);
        if (!lib.Initialized)
            return;
        std::vector<TImportEntry> present;
        for (const auto &st : Stations)
            for (const auto &db : st->DBs)
                present.push_back({static_cast<uint8_t>(st->ID), db->GUID});
        int32_t count = static_cast<int32_t>(present.size());
        // With no databases yet the call gets count 0 and a null list; after Convert both
        // variables describe the library's own result.
        TImportEntry *list = present.empty() ? nullptr : present.data();
        if (!lib.Convert(count, list))
            return;
        // The library's list goes with the binding.
        converted.assign(list, list + count);
    }

    VTDBs->setUpdatesEnabled(false);
    VTPassports->setUpdatesEnabled(false);
    for (auto &st : Stations)
        st->ImportMode = true;
    int32_t added = 0;
    // The error is kept as text, so ImportMode and the screen updates are restored before the
    // message appears.
    std::string failure;
    try {
        for (const TImportEntry &e : converted) {
            TJStation *st = Stations.FindStation(e.StationId);
            if (!st)
                continue;
            // A GUID the station already has is passed over and not counted: of 3 entries, one for
            // an unknown station and one repeated, added ends at 1.
            if (std::any_of(st->DBs.begin(), st->DBs.end(), [&](const auto &d) { return d->GUID == e.GUID; }))
                continue;
            ++added;
            TJDB *db = st->AddDB();
            actSave->setEnabled(true);
            // LoadSettings takes no argument, so the GUID must be in the record before the call.
            db->GUID = e.GUID;
            db->LoadSettings();
            db->LinkImportedParams();
            db->Modified = true;
            st->ListChanged = true;
            st->ImportedDBs.push_back(e.GUID);
            TNode *sn = nullptr;
            for (const auto &c : DBTree->Root()->Children)
                if (c->Kind == nkStation && c->Obj == st)
                    sn = c.get();
            if (!sn)
                continue;
            TNode *dn = DBTree->AddNode(sn, nkDB, db);
            if (db->Loaded)
                FillTree(*DBTree, dn, *db);
            VTDBs->expand(DBTree->IndexOf(sn));
        }
    } catch (const std::exception &e) {
        failure = e.what();
    }
    // Filters 1 and 2 go by which passports have parameters, and the import has just changed that;
    // filter 0 shows all.
    if (PasspTreeFilter != 0)
        RefreshPassportTree();
    for (auto &st : Stations)
        st->ImportMode = false;
    VTDBs->setUpdatesEnabled(true);
    VTPassports->setUpdatesEnabled(true);
    UpdatePagesAndActions();
    if (!failure.empty()) {
        Message(failure, "Ошибка!", mbError);
        return;
    }
    WriteEvent("Произведён импорт " + std::to_string(added) + " БД из старых настроек");
}

} // namespace jlgcfg
