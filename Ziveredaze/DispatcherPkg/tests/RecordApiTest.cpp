// The record access exports of the built package (bound by name from DispatcherPkg.so, started
// with the fake host as the HMI starts it), and the store behind them in the package's code.
#include "DspFixture.h"
#include "PkgState.h"
#include "RecordApiBuild.h"

#include "FormFiles.h"
#include "JournalDbFixture.h"
#include "ModalWindow.h"
#include "PackageTestKit.h"
#include "RecordApi.h"
#include "Screenshot.h"
#include "TestEnv.h"

#include "CommonUnits/ASCUEaddonUnit.h"
#include "Platform/Cp1251.h"

#include <QAbstractItemView>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

using testing_support::WhenModal;

namespace {

// The C lists of the exports, as a caller keeps them.
struct TextList {
    std::vector<std::string> items; // UTF-8
    TAscueTextList list{this, [](void *c) { static_cast<TextList *>(c)->items.clear(); },
                        [](void *c, const char *t) { static_cast<TextList *>(c)->items.push_back(platform::fromCp1251(t)); }};
};
struct IntList {
    std::vector<int32_t> items;
    TAscueIntList list{this, [](void *c) { static_cast<IntList *>(c)->items.clear(); },
                       [](void *c, int32_t v) { static_cast<IntList *>(c)->items.push_back(v); }};
};

std::string stored(const std::string &xml) {
    return "<?xml version=\"1.0\" encoding=\"windows-1251\"?>" + platform::toCp1251(xml);
}

// A project whose journals the record API reads and stores:
//   1 "Смена": 1 Номер (8), 2 Заметка (38), 3 Знак (100), 4 Подстанция (102 -> 21), 5 Файлы (111),
//     6 Ссылки (103), 7 an unknown type; records 100 (values) and 101 (no values);
//   2 "Подстанции": 21 Название (37), record 201 "ПС Северная";
//   3 "Только ссылки": 31 (103), record 301;
//   10 the controllers (IDJrnlUSPD): 101 Название (37), 102 Контроллер (153), record 1001 with
//     priority 2 whose poll row still holds -1.
struct RecordProject : dsp_test::PkgProject {
    RecordProject() : dsp_test::PkgProject(options()) {
        addJournal(1, "Смена", 1);
        addJournal(2, "Подстанции", 2);
        addJournal(3, "Только ссылки", 3);
        addJournal(10, "Контроллеры", 4);
        addField(1, 1, "Номер", 8, 2);
        addField(1, 2, "Заметка", 38, 2);
        addField(1, 3, "Знак", 100, 2);
        addField(1, 4, "Подстанция", 102, 2);
        addField(1, 5, "Файлы", 111, 2);
        addField(1, 6, "Ссылки", 103, 2);
        addField(1, 7, "Неизвестное", 999, 2);
        addField(2, 21, "Название", 37, 2);
        addField(3, 31, "Ссылки", 103, 2);
        addField(10, 101, "Название", 37, 2);
        addField(10, 102, "Контроллер", 153, 2);
        exec({"UPDATE DOC_FIELDS SET ID_REF_DOC_FIELD = 21 WHERE ID = 4"});
        const std::pair<int, std::string> records[] = {
            {100, "<XML_ATTRIBUTES F1=\"7\" F2=\"строка&#10;вторая\" F4=\"201\"><F3 Description=\"Красный\" "
                  "Icon=\"00\"/></XML_ATTRIBUTES>"},
            {201, "<XML_ATTRIBUTES F21=\"ПС Северная\"/>"},
            {301, "<XML_ATTRIBUTES/>"},
            {1001, "<XML_ATTRIBUTES F101=\"УСПД 1\"><ASCUE_USPD TypeUSPD=\"1\" Priority=\"2\"/></XML_ATTRIBUTES>"},
        };
        for (const auto &[id, xml] : records)
            jdb_test::exec(dbFile, {"INSERT INTO DOC_RECORDS (ID, ID_DOC_TYPE, XML_ATTRIBUTES) VALUES (?, ?, ?)"},
                           {int64_t(id), int64_t(id < 200 ? 1 : id < 300 ? 2 : id < 1000 ? 3 : 10), stored(xml)});
        exec({"INSERT INTO DOC_RECORDS (ID, ID_DOC_TYPE) VALUES (101, 1)",
              "INSERT INTO USPDS (ID_DOC_RECORD, POLL_PRIORITY, POLL_STATE) VALUES (1001, -1, 0)"});
    }
    static dsp_test::ProjectOptions options() {
        dsp_test::ProjectOptions o;
        o.ascueIni = true;
        return o;
    }
    std::vector<std::string> row(int id) const {
        return jdb_test::rows(dbFile, "SELECT USER_NAME, XML_ATTRIBUTES FROM DOC_RECORDS WHERE ID = " + std::to_string(id));
    }
    void grantEdit(bool granted) { host.answer("ZuzudazCheckAction", granted); }
};

// The built package started on the project as the HMI starts it; the three exports bound by name.
struct Package {
    explicit Package(dsp_test::PkgProject &p) : package(DISPATCHERPKG_FILE) {
        EXPECT_TRUE(package.loaded()) << package.error();
        EXPECT_TRUE(package.registerWithHost(&p.host));
        select = package.module().function<int32_t (*)(int32_t *)>("SELECTRECORD");
        info = package.module().function<int32_t (*)(int32_t, TAscueTextList *, TAscueTextList *, TAscueIntList *)>(
            "GETRECORDINFO");
        show = package.module().function<int32_t (*)(int32_t, uint8_t)>("SHOWRECORDINFO");
        EXPECT_TRUE(select && info && show);
    }
    ~Package() { package.deinit(); }
    testing_support::PackageUnderTest package;
    int32_t (*select)(int32_t *) = nullptr;
    int32_t (*info)(int32_t, TAscueTextList *, TAscueTextList *, TAscueIntList *) = nullptr;
    int32_t (*show)(int32_t, uint8_t) = nullptr;
};

QTableWidget *valueList(QWidget *form) { return form->findChild<QTableWidget *>("ValLstEditor"); }

int rowOf(QWidget *form, const QString &name) {
    QTableWidget *t = valueList(form);
    for (int r = 0; t && r < t->rowCount(); ++r)
        if (t->item(r, 0) && t->item(r, 0)->text() == name)
            return r;
    return -1;
}

// Types a new value into a row of the value list as a user does: select the cell, replace its text.
void typeValue(QWidget *form, const QString &field, const QString &text) {
    QTableWidget *t = valueList(form);
    const int r = rowOf(form, field);
    ASSERT_GE(r, 0) << field.toStdString();
    t->setCurrentCell(r, 1); // the value list opens the cell's editor
    QLineEdit *ed = nullptr;
    for (QLineEdit *e : t->findChildren<QLineEdit *>())
        if (e->isVisible())
            ed = e;
    ASSERT_NE(ed, nullptr);
    ed->selectAll();
    QTest::keyClick(ed, Qt::Key_Delete);
    QTest::keyClicks(ed, text);
}

QPushButton *button(QWidget *w, const char *name) { return w->findChild<QPushButton *>(name); }

} // namespace

// The field lists of a record: names in field order without external references and unknown
// types, the value texts as the list shows them (a memo's whole text, an icon's description,
// a reference's display text), the field ids; a record without values still names every field.
TEST(DspRecordApi, GetRecordInfoLists) {
    RecordProject p;
    Package pkg(p);
    const std::vector<std::string> names = {"Номер", "Заметка", "Знак", "Подстанция", "Файлы"};
    struct Case {
        int32_t record;
        int32_t result;
        std::vector<std::string> names, values;
        std::vector<int32_t> ids;
    } cases[] = {
        {100, 0, names, {"7", "строка\nвторая", "Красный", "ПС Северная", "Файлы"}, {1, 2, 3, 4, 5}},
        {101, 0, names, {"", "", "", "", ""}, {1, 2, 3, 4, 5}},
        {301, 0, {}, {}, {}},  // only an external-reference field
        {9999, -1, {}, {}, {}}, // gone: the lists are emptied
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.record);
        TextList n, v;
        IntList ids;
        n.items = {"старое"};
        ids.items = {42};
        EXPECT_EQ(pkg.info(c.record, &n.list, &v.list, &ids.list), c.result);
        EXPECT_EQ(n.items, c.names);
        EXPECT_EQ(v.items, c.values);
        EXPECT_EQ(ids.items, c.ids);
    }
    // No value lists to fill: a failure, nothing read.
    TextList n;
    EXPECT_EQ(pkg.info(100, &n.list, nullptr, nullptr), -1);
    EXPECT_TRUE(n.items.empty());
}

// The chooser: a record that no longer exists opens with nothing chosen and "ОК" disabled; an
// existing one opens its journal with the record selected; the user's choice is handed back.
TEST(DspRecordApi, SelectRecordChooser) {
    RecordProject p;
    Package pkg(p);
    int32_t id = 9999;
    bool checked = false;
    {
        WhenModal w([&](QWidget *d) {
            EXPECT_EQ(d->windowTitle(), QStringLiteral("Выберите запись оперативного журнала"));
            EXPECT_FALSE(button(d, "BtnOk")->isEnabled());
            EXPECT_TRUE(d->findChild<QLabel *>("LblIdJRec")->text().isEmpty());
            // The journals the user sees are listed; no editing tool is offered.
            auto *journals = d->findChild<QTreeWidget *>("ElTrJrnls");
            ASSERT_NE(journals, nullptr);
            EXPECT_EQ(journals->topLevelItemCount(), 4);
            for (const char *name : {"actAddJRec", "actEditJRec", "actDelJRec", "actAddJournal", "actPaste"})
                if (auto *a = d->findChild<QAction *>(name))
                    EXPECT_FALSE(a->isVisible() || a->isEnabled()) << name;
            checked = true;
            button(d, "BtnCancel")->click();
        });
        EXPECT_EQ(pkg.select(&id), -1);
        EXPECT_TRUE(w.ran());
    }
    EXPECT_TRUE(checked);
    EXPECT_EQ(id, 9999);

    id = 100;
    {
        WhenModal w([&](QWidget *d) {
            auto *journals = d->findChild<QTreeWidget *>("ElTrJrnls");
            ASSERT_NE(journals->currentItem(), nullptr);
            EXPECT_EQ(journals->currentItem()->text(0), QStringLiteral("Смена"));
            EXPECT_TRUE(button(d, "BtnOk")->isEnabled());
            // The host's lock is free while the chooser waits for the user.
            EXPECT_TRUE(dsp_test::freeForOtherThread(*p.hostLock()));
            auto *label = d->findChild<QLabel *>("LblIdJRec");
            EXPECT_EQ(label->text(), QStringLiteral("Идентификатор записи журнала: 100"));
            // The files pane of the journal offers no change either.
            for (const char *name : {"actAddFiles", "actDelFiles"}) {
                auto *a = d->findChild<QAction *>(name);
                ASSERT_NE(a, nullptr) << name;
                EXPECT_FALSE(a->isEnabled()) << name;
            }
            testing_support::grabToPng(d, "DspRecordApi-Chooser");
            // The user picks the other record (one only: the list has no multiple selection).
            auto *view = d->findChild<QAbstractItemView *>("VTJRecs");
            ASSERT_NE(view, nullptr);
            EXPECT_EQ(view->selectionMode(), QAbstractItemView::SingleSelection);
            const QAbstractItemModel *m = view->model();
            ASSERT_EQ(m->rowCount(), 2);
            const int other = view->currentIndex().row() == 0 ? 1 : 0;
            const QRect cell = view->visualRect(m->index(other, 1));
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
            EXPECT_EQ(label->text(), QStringLiteral("Идентификатор записи журнала: 101"));
            button(d, "BtnOk")->click();
        });
        EXPECT_EQ(pkg.select(&id), 0);
        EXPECT_TRUE(w.ran());
    }
    EXPECT_EQ(id, 101);
}

// Opening a record: with the right an edit is stored with the HMI user's name and answers 0, as a
// cancel does (which writes nothing); the host's lock is free while the form waits.
TEST(DspRecordApi, ShowRecordInfoStoresAfterOk) {
    RecordProject p;
    p.grantEdit(true);
    Package pkg(p);
    const auto before = p.row(100);
    bool lockFree = false;
    {
        WhenModal w([&](QWidget *d) {
            EXPECT_TRUE(button(d, "BtnOk")->isVisible());
            lockFree = dsp_test::freeForOtherThread(*p.hostLock());
            typeValue(d, "Номер", "8");
            button(d, "BtnCncl")->click();
        });
        EXPECT_EQ(pkg.show(100, 0), 0);
        EXPECT_TRUE(w.ran());
    }
    EXPECT_TRUE(lockFree);
    EXPECT_EQ(p.row(100), before);
    {
        WhenModal w([&](QWidget *d) {
            typeValue(d, "Номер", "8");
            button(d, "BtnOk")->click();
        });
        EXPECT_EQ(pkg.show(100, 0), 0);
        EXPECT_TRUE(w.ran());
    }
    const auto after = p.row(100);
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0].substr(0, after[0].find('|')), "Иванов");
    EXPECT_NE(after[0].find("F1=\"8\""), std::string::npos) << after[0];
    // The right was asked without a login prompt and without a dialog.
    const auto asked = p.host.callsOf("ZuzudazCheckAction");
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.back().args, (QStringList{"\"EditDispJRecFromJV\"", "0", "0"}));
}

// View-only calls and users without the right get the form for viewing and never write, whatever
// the form answers.
TEST(DspRecordApi, ShowRecordInfoViewOnly) {
    struct Case {
        const char *name;
        bool right;
        uint8_t viewOnly;
    } cases[] = {{"view-only with the right", true, 1}, {"edit asked without the right", false, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RecordProject p;
        p.grantEdit(c.right);
        Package pkg(p);
        const auto before = p.row(100);
        bool viewing = false;
        {
            WhenModal w([&](QWidget *d) {
                viewing = !button(d, "BtnOk")->isVisible() && button(d, "BtnCncl")->text() == QStringLiteral("Закрыть");
                static_cast<QDialog *>(d)->done(1); // even a form that says "ОК"
            });
            EXPECT_EQ(pkg.show(100, c.viewOnly), 0);
            EXPECT_TRUE(w.ran());
        }
        EXPECT_TRUE(viewing);
        EXPECT_EQ(p.row(100), before);
    }
}

// The store of a controller record writes its poll row's priority; a journal with a designed form
// opens it; a record that does not exist gives -1 after the message, opening no form.
TEST(DspRecordApi, ShowRecordInfoControllerAndMissingRecord) {
    RecordProject p;
    p.grantEdit(true);
    Package pkg(p);
    {
        WhenModal w([&](QWidget *d) { button(d, "BtnOk")->click(); });
        EXPECT_EQ(pkg.show(1001, 0), 0);
        EXPECT_TRUE(w.ran());
    }
    EXPECT_EQ(jdb_test::rows(p.dbFile, "SELECT POLL_PRIORITY FROM USPDS WHERE ID_DOC_RECORD = 1001"),
              std::vector<std::string>{"2"});

    // A journal with a designed form opens it (the package picks the form itself).
    p.exec({"UPDATE DOC_TYPES SET FORM_EDIT = '<DsnPanel FormWidh=\"308\" FormHeight=\"140\" ElTrFieldsWidh=\"150\" "
            "PanelWidh=\"300\" PanelHeight=\"100\"></DsnPanel>' WHERE ID = 2"});
    {
        std::string form;
        WhenModal w([&](QWidget *d) {
            form = d->objectName().toStdString();
            button(d, "BtnCncl")->click();
        });
        EXPECT_EQ(pkg.show(201, 0), 0);
        EXPECT_EQ(form, "frmJRecEditD");
    }

    testing_support::LogCapture log;
    EXPECT_EQ(pkg.show(9999, 0), -1);
    EXPECT_TRUE(log.contains("Визуализация\\Диспетчер - Ошибка!: Ошибка при проверке наличия формы редактирования "
                             "записей журнала:\nЗапись не найдена!"))
        << log.all();
}

// The store in the package's code: files picked in the record's files field are written after the
// row, an editor that produced nothing stores null, and a form closed without storing drops what
// was picked.
TEST(DspRecordApi, StoreRunsTheAfterStoreWork) {
    RecordProject p;
    p.grantEdit(true);
    ASSERT_TRUE(p.start());
    const std::string file = p.project.path("Акт.txt");
    {
        QFile f(QString::fromStdString(file));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("акт осмотра");
    }
    auto pick = [&] {
        TFileRec e;
        e.fileType = ".txt";
        e.fileName = "Акт.txt";
        e.size = 21;
        e.fileTime = QDateTime::currentDateTime();
        e.sourcePath = file;
        e.state = 1;
        e.recordId = 100;
        journalcore::dialogFiles().entries.push_back(e);
    };
    const std::string files = "SELECT FILE_NAME, FILE_SIZE FROM FILES WHERE ID_DOC_RECORD = 100";
    {
        WhenModal w([&](QWidget *d) {
            pick();
            button(d, "BtnCncl")->click();
        });
        EXPECT_EQ(journalcore::ShowRecordInfo(dsppkg::recordApiBuild(), 100, false), 0);
    }
    EXPECT_TRUE(jdb_test::rows(p.dbFile, files).empty());
    EXPECT_TRUE(journalcore::dialogFiles().entries.empty());
    {
        WhenModal w([&](QWidget *d) {
            pick();
            button(d, "BtnOk")->click();
        });
        EXPECT_EQ(journalcore::ShowRecordInfo(dsppkg::recordApiBuild(), 100, false), 0);
    }
    EXPECT_EQ(jdb_test::rows(p.dbFile, files), std::vector<std::string>{"Акт.txt|21"});

    // No data from the editor: null.
    journalcore::RecordStore what;
    what.recordId = 100;
    const journalcore::StoredRecord s = journalcore::StoreJournalRecord(what, QByteArray());
    EXPECT_EQ(s.recordId, 100);
    EXPECT_TRUE(s.complete);
    EXPECT_EQ(jdb_test::rows(p.dbFile, "SELECT CASE WHEN XML_ATTRIBUTES IS NULL THEN 'null' ELSE 'set' END, "
                                       "USER_NAME FROM DOC_RECORDS WHERE ID = 100"),
              std::vector<std::string>{"null|Иванов"});
}
