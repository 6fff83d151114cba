/*
 * Gives each test its own database file in a temporary folder, a set of host callbacks and a tree
 * widget bound to both. The callbacks are plain functions without a context argument, so they
 * reach the test's Host through g_host, which is valid only between SetUp and TearDown. A test
 * first inserts rows by SQL, then calls SetRootValue to make the tree read them, and afterwards
 * compares the table through rows() and the logged messages in boxes.
 */
#pragma once
// A journal database of the embedded engine holding TREE, a scripted host and a tree over them.
#include "VTAscue.h"

#include "Schema.h"
#include "TempProject.h"

#include "Platform/Cp1251.h"
#include "Platform/Log.h"
#include "Platform/MessageBox.h"

#include <gtest/gtest.h>
#include <map>

namespace tree_test {

struct Host {
    bool journalTU = false, journalUSPD = false;
    std::map<int32_t, std::vector<int32_t>> pointsOf;
    std::string text;
};
inline Host *g_host = nullptr;

// Ids from 100 up are points, lower ones controllers: record 101 and field 7 give "Точка 101 / 7".
// The pointer refers to g_host->text, so it is good only until the next call.
inline const char *fieldValue(int32_t rec, int32_t field) {
    g_host->text = platform::toCp1251((rec >= 100 ? "Точка " : "УСПД ") + std::to_string(rec) + " / " +
                                      std::to_string(field));
    return g_host->text.c_str();
}
inline uint8_t isTU() { return g_host->journalTU; }
inline uint8_t isUSPD() { return g_host->journalUSPD; }
inline int32_t pointsOfUspd(int32_t uspd, TAscueIntList *list) {
    list->Clear(list->Context);
    // operator[] adds an empty list for an unknown controller, which then has no points.
    for (int32_t id : g_host->pointsOf[uspd])
        list->Append(list->Context, id);
    return 0;
}

class Tree : public ::testing::Test {
  protected:
    void SetUp() override {
        g_host = &host;
        file = dir.file("journal.fdb");
        journaldb::schema::createDatabase(db, {file, "SYSDBA", {}, "WIN1251", {}});
        api.EditMode = 1;
        api.IBDBDisp = &db;
        api.GetRecFieldValue = fieldValue;
        api.ActiveJournalIsTU = isTU;
        api.ActiveJournalIsUSPD = isUSPD;
        api.GetListTUfromUSPD = pointsOfUspd;
        api.IDFieldNameTU = 7;
        api.IDFieldNameUSPD = 8;
        tree = std::make_unique<TVTAscue>();
        // The tree gets the address, so a test can change EditMode or IBDBDisp later and the tree
        // sees it.
        tree->AscueInitPtr = &api;
        tree->resize(420, 300);
        platform::clearMessageAnswers();
        // The level is ignored: whatever is logged lands in boxes, a message box as "title: text".
        sink = platform::log::addSink([this](platform::log::Level, const std::string &t) { boxes.push_back(t); });
    }
    // The sink captures this and goes first; the tree goes before the connection it uses.
    void TearDown() override {
        platform::log::removeSink(sink);
        tree.reset();
        db.detach();
        g_host = nullptr;
    }
    // Rows "SRC|REF|TYP|LNK|CAP|FLD|DIR" ordered by SRC.
    std::vector<std::string> rows() {
        std::vector<std::string> out;
        for (const fb::Row &r : db.query("select SRC, REF, TYP, LNK, CAP, FLD, DIR from TREE order by SRC")) {
            std::string line;
            // CAP, column 4, is stored in windows-1251 and converted for comparison with the UTF-8
            // literals.
            for (size_t i = 0; i < r.size(); ++i)
                line += (i ? "|" : "") + (i == 4 ? platform::fromCp1251(fb::asText(r[i])) : fb::asText(r[i]));
            out.push_back(line);
        }
        return out;
    }
    // Writes the table only; the tree learns of the row when it reads that level. A root row
    // refers to itself: with new id 5, REF is 5 too.
    int32_t insert(int32_t ref, const std::string &cap, int typ = 0, int lnk = 0, int dir = 0, bool root = false) {
        const int32_t src = static_cast<int32_t>(
            fb::asInt(db.query("select GEN_ID(GEN_TREE_ID, 1) from RDB$DATABASE").front()[0]));
        db.exec("insert into TREE (SRC, REF, TYP, LNK, CAP, FLD, DIR, CLS) values (?, ?, ?, ?, ?, -1, ?, ?)",
                {int64_t{src}, int64_t{root ? src : ref}, int64_t{typ}, int64_t{lnk}, platform::toCp1251(cap),
                 int64_t{dir}, int64_t{typ == 0 ? 1 : -1}});
        return src;
    }
    // Depth first, first match wins. It reads the level of the starting node but enters only
    // children already read, so a node on an unread level gives nullptr.
    TAscueNode *find(const std::string &cap, TAscueNode *from = nullptr) {
        TAscueNode *p = from ? from : tree->Model()->root();
        tree->InitNode(p);
        for (const auto &c : p->Children) {
            if (c->Data.ObjCapt == cap)
                return c.get();
            if (c->Initialized)
                if (TAscueNode *f = find(cap, c.get()))
                    return f;
        }
        return nullptr;
    }
    // Declared before db, so the folder is destroyed after the connection to the file in it.
    testing_support::TempFolder dir;
    std::string file;
    fb::Attachment db;
    TASCUEAddonInit api{};
    Host host;
    std::unique_ptr<TVTAscue> tree;
    std::vector<std::string> boxes;
    int sink = 0;
};

} // namespace tree_test
