// The journal dialog and the field dialog, driven as a person would against a journal database of
// the creation script; rows checked through the system's own tables.
#include "DocFieldCfg.h"
#include "JournalCfg.h"

#include "EditorsFixture.h"
#include "ModalWindow.h"
#include "Screenshot.h"

#include "BuildProfile.h"
#include "DataModule.h"
#include "DspField.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDropEvent>
#include <QGroupBox>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

using editors_test::exec;
using jdb_test::rows;
using testing_support::WhenModal;

namespace {

// Reads one column of the top-level rows from top to bottom, so a comparison checks the content
// and the order together. It serves the journal's field list as well as the list of linked fields.
QStringList names(const QTreeWidget *t, int column = 0) {
    QStringList out;
    for (int i = 0; i < t->topLevelItemCount(); ++i)
        out << t->topLevelItem(i)->text(column);
    return out;
}

// Compares the first column and returns the first match, or null if there is none. Callers look
// rows up again after each change instead of keeping the pointer, because the dialog may rebuild
// its list.
QTreeWidgetItem *rowNamed(const QTreeWidget *t, const QString &name) {
    for (int i = 0; i < t->topLevelItemCount(); ++i)
        if (t->topLevelItem(i)->text(0) == name)
            return t->topLevelItem(i);
    return nullptr;
}

// Makes the row both current and selected, as a click would, so the actions of the dialog are
// updated for it. The ASSERT leaves only this helper: with an unknown name the test goes on and
// later checks fail too.
void selectRow(TfrmJournalCfg &d, const QString &name) {
    QTreeWidgetItem *it = rowNamed(d.ElTrFields, name);
    ASSERT_NE(it, nullptr) << name.toStdString();
    d.ElTrFields->setCurrentItem(it);
    it->setSelected(true);
}

// Adds a field through the field dialog: its name and the list index of its type.
void addField(TfrmJournalCfg &d, const QString &name, int typeIndex, const std::function<void(TfrmDocFieldCfg &)> &more = {}) {
    // Has to be set up before the action is triggered: trigger returns only when the modal dialog
    // is closed, so the steps must already be waiting for it. The extra steps in more run after
    // name and type are set and before "ОК", which lets them check or complete a dialog that is
    // not yet acceptable.
    WhenModal w([&](QWidget *dlg) {
        auto *f = qobject_cast<TfrmDocFieldCfg *>(dlg);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->windowTitle(), "Добавление поля в журнал");
        EXPECT_TRUE(f->CmbBoxDataType->isEnabled());
        editors_test::typeText(f->EdDocFieldName, name);
        f->CmbBoxDataType->setCurrentIndex(typeIndex);
        if (more)
            more(*f);
        f->BtnOk->click();
    });
    d.actAddField->trigger();
    // Without this a dialog that never opened would go unnoticed, since none of the checks inside
    // the handler would have run.
    EXPECT_TRUE(w.ran());
}

// A row dragged within the list onto the upper half of another row.
void dragRow(TFieldTree *tree, int from, int onto) {
    // Sends the events of a drag by hand, without a real mouse: enter, move and drop go to the
    // viewport, where an item view receives them. The data is the number of the dragged row as
    // text under the tree's own MIME type.
    QMimeData data;
    data.setData(TFieldTree::kRowMime, QByteArray::number(from));
    const QRect r = tree->visualItemRect(tree->topLevelItem(onto));
    // Two pixels below the top edge is in the upper half, which means "insert before this row".
    // Row 3 dropped onto row 0 thus turns А, Б, Файлы 1, В into В, А, Б, Файлы 1.
    const QPoint at(r.center().x(), r.top() + 2);
    QDragEnterEvent enter(at, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(tree->viewport(), &enter);
    QDragMoveEvent move(at, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(tree->viewport(), &move);
    QDropEvent drop(at, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(tree->viewport(), &drop);
    EXPECT_TRUE(drop.isAccepted());
}

// One string for each field, such as "Б|1|8|0" for name, number, type and AUTO_COMPLETE. Sorting
// by NUMBER makes the result show the order that was saved.
std::vector<std::string> fieldsOf(const std::string &db, int journal) {
    return rows(db, "SELECT NAME, NUMBER, DATA_TYPE, AUTO_COMPLETE FROM DOC_FIELDS WHERE ID_DOC_TYPE = " +
                        std::to_string(journal) + " ORDER BY NUMBER");
}

} // namespace

// Pins the order of the type list as well as the flags. The cases below choose types by list
// index, for example 0 for code 37, 2 for 12, 5 for 8 and 12 for 111, so a changed order would
// make them add other fields.
TEST(JournalCfg, FieldTypesAsTheFieldClassesReportThem) {
    // code, may be filled from a reference book, may be the target of a reference
    const std::tuple<int, bool, bool> table[] = {
        {37, true, true},   {38, false, false}, {12, true, true},   {13, true, true},   {35, true, true},
        {8, true, true},    {10, true, true},   {39, true, true},   {100, true, false}, {261, true, true},
        {102, false, false}, {103, true, true}, {111, true, true},  {101, true, true},  {130, true, false},
        {150, true, true},  {151, false, true}, {152, true, true},  {153, true, true},  {154, false, false},
        {200, false, false}};
    ASSERT_EQ(FieldDataTypes.size(), std::size(table));
    for (size_t i = 0; i < FieldDataTypes.size(); ++i) {
        const auto &[code, dir, target] = table[i];
        EXPECT_EQ(FieldDataTypes[i].code, code);
        EXPECT_EQ(DataTypeIndex(code), int(i));
        EXPECT_EQ(TypeMayUseReferenceBook(code), dir) << code;
        EXPECT_EQ(TypeMayBeReferenced(code), target) << code;
    }
    // An unknown code falls back to index 0, which is also the index of code 37. The result 0
    // therefore does not tell whether the code was found.
    EXPECT_EQ(DataTypeIndex(999), 0);
    EXPECT_STREQ(FieldDataTypes[size_t(DataTypeIndex(102))].name, "Ссылка на запись др.журнала");
}

TEST(JournalCfg, NewJournalWithFieldsInTheDraggedOrder) {
    editors_test::Fixture fx;
    const std::string &db = fx.project.dbFile;
    exec(db, {"INSERT INTO DOC_TYPES (ID, NAME, NUMBER) VALUES (5, 'Третий', 3)",
              "ALTER SEQUENCE GEN_DOC_TYPES_ID RESTART WITH 100"}); // past the fixture's own ids
    TfrmJournalCfg d;
    d.NewJournal = 1;
    // Rows count from 0, so this is "Третий" with NUMBER 3. The new journal is expected to take
    // that number and push "Третий" to 4, as the check of DOC_TYPES at the end shows.
    d.SelectedJournalRow = 2; // the third journal of the tree
    d.setWindowTitle(QStringLiteral("Добавление журнала"));
    d.show();
    d.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    EXPECT_FALSE(d.BtnOk->isEnabled());
    editors_test::typeText(d.EdName, QStringLiteral("Новый журнал"));
    EXPECT_TRUE(d.BtnOk->isEnabled());

    addField(d, QStringLiteral("А"), 0);
    addField(d, QStringLiteral("Б"), 5);
    addField(d, QStringLiteral("Файлы 1"), 12);
    const int32_t filesId = d.FieldOfRow(2)->Id;
    // A second field of the type "Файлы" is refused; the id taken for it is not used again.
    fx.project.messages.clear();
    addField(d, QStringLiteral("Файлы 2"), 12);
    EXPECT_EQ(fx.project.messages, std::vector<std::string>{"Ошибка!: Возможно добавление только одного поля выбранного типа."});
    EXPECT_EQ(d.FieldCount(), 3);
    addField(d, QStringLiteral("В"), 2);
    // The files field took filesId and the refused one filesId + 1, so "В" gets filesId + 2. Ids
    // may have gaps, and nothing should count on them being consecutive.
    EXPECT_EQ(d.FieldOfRow(3)->Id, filesId + 2);
    EXPECT_EQ(names(d.ElTrFields), (QStringList{"А", "Б", "Файлы 1", "В"}));
    EXPECT_EQ(names(d.ElTrFields, 1), (QStringList{"Строка", "Целый", "Файлы", "Дата"}));
    // The third column shows the width. A new field starts with 100, and the same number is found
    // in USER_SETTINGS after the save.
    EXPECT_EQ(names(d.ElTrFields, 2), (QStringList{"100", "100", "100", "100"}));

    // "В" dragged onto the first row, then "Б" one up by Ctrl+Up.
    dragRow(d.ElTrFields, 3, 0);
    EXPECT_EQ(names(d.ElTrFields), (QStringList{"В", "А", "Б", "Файлы 1"}));
    selectRow(d, QStringLiteral("Б"));
    EXPECT_TRUE(d.actUp->isEnabled());
    d.activateWindow(); // back from the field dialogs
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    // The shortcut reaches the list only if the window is active and the list has the focus, so
    // both are set up before the key is sent.
    d.ElTrFields->setFocus();
    QTest::keyClick(d.ElTrFields, Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(names(d.ElTrFields), (QStringList{"В", "Б", "А", "Файлы 1"}));
    selectRow(d, QStringLiteral("В"));
    // The first row has nowhere to go up, so only the way down is offered.
    EXPECT_FALSE(d.actUp->isEnabled());
    EXPECT_TRUE(d.actDown->isEnabled());
    testing_support::grabToPng(&d, "journalcfg_new");

    // A field added and deleted in the dialog writes nothing.
    addField(d, QStringLiteral("Лишнее"), 0);
    {
        // The project answers message boxes with this value, so the deletion is confirmed without
        // a person. It is set back to 1 afterwards so that later boxes do not get a yes.
        fx.project.answer = journaldb::IdYes;
        selectRow(d, QStringLiteral("Лишнее"));
        fx.project.messages.clear();
        d.actDelField->trigger();
        EXPECT_EQ(fx.project.messages, std::vector<std::string>{"Подтвердите удаление: Удалить поле 'Лишнее'?"});
        fx.project.answer = 1;
    }
    // The list is for fields that have to be deleted from the database. "Лишнее" was never stored,
    // so it must not appear there.
    EXPECT_TRUE(d.DeletedFields.empty());

    fx.project.messages.clear();
    d.BtnOk->click();
    EXPECT_EQ(fx.project.messages, std::vector<std::string>{});
    ASSERT_EQ(d.result(), QDialog::Accepted);
    ASSERT_GT(d.JournalId, 0);
    const std::string id = std::to_string(d.JournalId);
    EXPECT_EQ(rows(db, "SELECT ID, NAME, NUMBER FROM DOC_TYPES ORDER BY NUMBER"),
              (std::vector<std::string>{"1|Журнал смены|1", "2|Подстанции|2", id + "|Новый журнал|3", "5|Третий|4"}));
    // The numbers are given anew from 0 in the order shown in the dialog, not in the order in
    // which the fields were added: "А" came first but is stored with number 2.
    EXPECT_EQ(fieldsOf(db, d.JournalId),
              (std::vector<std::string>{"В|0|12|0", "Б|1|8|0", "А|2|37|0", "Файлы 1|3|111|0"}));
    // The user who added them keeps full access.
    EXPECT_EQ(rows(db, "SELECT S.NAME, CAST(S.DATA_XML AS VARCHAR(200)) FROM USER_SETTINGS S JOIN DOC_FIELDS F ON "
                       "F.ID = S.FIELD_ID WHERE S.DATA_TYPE = 2 AND S.DOC_ID = " + id + " ORDER BY F.NUMBER"),
              std::vector<std::string>(4, "ИВАНОВ|<field><width>100</width><access>2</access></field>"));
}

TEST(JournalCfg, ExternalReferencesAndSeveralRecords) {
    editors_test::Fixture fx;
    const std::string &db = fx.project.dbFile;
    // Journal 2 holds the answering field of field 9: neither deleted nor made required here.
    TfrmJournalCfg j2;
    // Field 1 of this journal has type 103 and exists only as the answer to a reference in another
    // journal. It can be opened for editing, but its type and the required mark are locked.
    ASSERT_TRUE(j2.LoadJournal(2, QStringLiteral("Подстанции")));
    ASSERT_EQ(j2.FieldCount(), 2);
    EXPECT_EQ(j2.FieldOfRow(1)->DataType, 103);
    selectRow(j2, QString::fromStdString(j2.FieldOfRow(1)->Name));
    EXPECT_FALSE(j2.actDelField->isEnabled());
    EXPECT_TRUE(j2.actEditField->isEnabled());
    {
        WhenModal w([](QWidget *dlg) {
            auto *f = qobject_cast<TfrmDocFieldCfg *>(dlg);
            EXPECT_EQ(f->windowTitle(), "Редактирование поля журнала");
            EXPECT_FALSE(f->CmbBoxDataType->isEnabled());
            EXPECT_EQ(f->CmbBoxDataType->currentText(), "Внешняя ссылка");
            EXPECT_FALSE(f->CBnotNULL->isEnabled());
            f->BtnCancel->click();
        });
        j2.actEditField->trigger();
        EXPECT_TRUE(w.ran());
    }
    // The counterpart: an ordinary field of the same journal can be deleted, so the block above
    // depends on the field and not on the journal.
    selectRow(j2, QStringLiteral("Название"));
    EXPECT_TRUE(j2.actDelField->isEnabled());

    // A reference to several records of "Подстанции": AUTO_COMPLETE -1.
    TfrmJournalCfg d;
    ASSERT_TRUE(d.LoadJournal(1, QStringLiteral("Журнал смены")));
    d.SelectedJournalText = QStringLiteral("Журнал смены");
    d.show();
    // Type 102 takes no values from a reference book, so the dialog swaps the auto-complete panel
    // for the reference panel. isVisibleTo asks whether a panel is shown within the dialog,
    // whatever the state of the window itself.
    addField(d, QStringLiteral("Ссылки"), DataTypeIndex(102), [](TfrmDocFieldCfg &f) {
        EXPECT_FALSE(f.PnlAutoCompl->isVisibleTo(&f));
        EXPECT_TRUE(f.PnlRef->isVisibleTo(&f));
        QStringList journals;
        for (int i = 0; i < f.CmbBoxJrnl->count(); ++i)
            journals << f.CmbBoxJrnl->itemText(i);
        EXPECT_EQ(journals, QStringList{"Подстанции"}); // never the journal being edited
        // Name and type are already set here; "ОК" still waits for a target field and becomes
        // available once one is chosen.
        EXPECT_FALSE(f.BtnOk->isEnabled());
        f.CmbBoxJrnl->setCurrentIndex(0);
        QTreeWidgetItem *target = rowNamed(f.ElTrFields, QStringLiteral("Название"));
        ASSERT_NE(target, nullptr);
        f.ElTrFields->setCurrentItem(target);
        EXPECT_TRUE(f.BtnOk->isEnabled());
        EXPECT_TRUE(f.ExclusiveCheckBox->isChecked());
        // The box is checked by default. The click clears it, and that is what is stored as
        // AUTO_COMPLETE -1.
        f.ExclusiveCheckBox->click();
        testing_support::grabToPng(&f, "docfieldcfg_reference");
    });
    d.BtnOk->click();
    ASSERT_EQ(d.result(), QDialog::Accepted);
    // The new field is last in the journal, with NUMBER 14. The answer "-1|21" means several
    // records allowed and field 21, the chosen "Название", as the target.
    EXPECT_EQ(rows(db, "SELECT AUTO_COMPLETE, ID_REF_DOC_FIELD FROM DOC_FIELDS WHERE ID_DOC_TYPE = 1 AND NUMBER = 14"),
              std::vector<std::string>{"-1|21"});
    // The database answers it in the referenced journal.
    EXPECT_EQ(rows(db, "SELECT COUNT(*) FROM DOC_FIELDS WHERE ID_DOC_TYPE = 2 AND DATA_TYPE = 103"),
              std::vector<std::string>{"2"});

    // Shown again with the box cleared.
    TfrmJournalCfg again;
    // A new dialog object takes its state from the database, so the cleared box and the chosen
    // target must have survived the save.
    ASSERT_TRUE(again.LoadJournal(1, QStringLiteral("Журнал смены")));
    selectRow(again, QStringLiteral("Ссылки"));
    {
        WhenModal w([](QWidget *dlg) {
            auto *f = qobject_cast<TfrmDocFieldCfg *>(dlg);
            EXPECT_FALSE(f->ExclusiveCheckBox->isChecked());
            EXPECT_EQ(f->CmbBoxJrnl->currentText(), "Подстанции");
            ASSERT_NE(f->ElTrFields->currentItem(), nullptr);
            EXPECT_EQ(f->ElTrFields->currentItem()->text(0), "Название");
            f->BtnCancel->click();
        });
        again.actEditField->trigger();
        EXPECT_TRUE(w.ran());
    }
}

TEST(JournalCfg, LinkedFieldsBothWaysOnce) {
    editors_test::Fixture fx;
    const std::string &db = fx.project.dbFile;
    // The links as the database procedure writes them: both directions.
    exec(db, {"INSERT INTO DOC_LINKED_FIELDS (ID, ID_LINKED_FIELD) VALUES (8, 6)",
              "INSERT INTO DOC_LINKED_FIELDS (ID, ID_LINKED_FIELD) VALUES (11, 6)",
              "INSERT INTO DOC_LINKED_FIELDS (ID, ID_LINKED_FIELD) VALUES (14, 6)"});
    TfrmJournalCfg d;
    ASSERT_TRUE(d.LoadJournal(1, QStringLiteral("Журнал смены")));
    d.SelectedJournalText = QStringLiteral("Журнал смены");
    d.show();
    QTreeWidgetItem *duty = rowNamed(d.ElTrFields, QStringLiteral("Дежурный"));
    ASSERT_NE(duty, nullptr);
    // These columns tell that the field is filled from a reference book, and name the folder and
    // the field it is filled from.
    EXPECT_EQ(duty->text(3), "Да");
    EXPECT_EQ(duty->text(4), "Персонал");
    EXPECT_EQ(duty->text(5), "Имя");
    EXPECT_EQ(rowNamed(d.ElTrFields, QStringLiteral("Номер"))->text(6), "Да");

    // In the dialog of "Знак": link it to "Примечание".
    selectRow(d, QStringLiteral("Знак"));
    {
        WhenModal w([](QWidget *dlg) {
            auto *f = qobject_cast<TfrmDocFieldCfg *>(dlg);
            EXPECT_TRUE(f->ChkBoxAutoCompl->isChecked());
            EXPECT_EQ(f->CmbBoxDirs->currentData().toInt(), 7);
            EXPECT_EQ(f->CmbBoxDirField->currentText(), "Значок");
            // The field being edited is not offered as a partner for itself. Of the others,
            // "Дежурный" is checked because of an existing link, and checking "Примечание" adds a
            // second one.
            EXPECT_EQ(names(f->ElTrLFields), (QStringList{"Дежурный", "Цвет", "Примечание"}));
            EXPECT_EQ(f->ElTrLFields->topLevelItem(0)->checkState(0), Qt::Checked);
            EXPECT_EQ(f->ElTrLFields->topLevelItem(2)->checkState(0), Qt::Unchecked);
            f->ElTrLFields->topLevelItem(2)->setCheckState(0, Qt::Checked);
            testing_support::grabToPng(f, "docfieldcfg_linked");
            f->BtnOk->click();
        });
        d.actEditField->trigger();
        EXPECT_TRUE(w.ran());
    }
    // The selected field and its linked fields in italics.
    EXPECT_TRUE(rowNamed(d.ElTrFields, QStringLiteral("Знак"))->font(0).italic());
    EXPECT_TRUE(rowNamed(d.ElTrFields, QStringLiteral("Примечание"))->font(0).italic());
    EXPECT_TRUE(rowNamed(d.ElTrFields, QStringLiteral("Дежурный"))->font(0).italic());
    // Italics follow the direct links of the selected field. "Цвет" is not linked to "Знак", so it
    // stays upright.
    EXPECT_FALSE(rowNamed(d.ElTrFields, QStringLiteral("Цвет"))->font(0).italic());
    // "Примечание" shows "Знак" checked.
    selectRow(d, QStringLiteral("Примечание"));
    {
        WhenModal w([](QWidget *dlg) {
            auto *f = qobject_cast<TfrmDocFieldCfg *>(dlg);
            QTreeWidgetItem *sign = rowNamed(f->ElTrLFields, QStringLiteral("Знак"));
            ASSERT_NE(sign, nullptr);
            // The link was set in the dialog of the other field, and the journal is not saved yet.
            // The dialog must therefore show the pending state of both sides and not what the
            // database holds.
            EXPECT_EQ(sign->checkState(0), Qt::Checked);
            f->BtnCancel->click();
        });
        d.actEditField->trigger();
        EXPECT_TRUE(w.ran());
    }
    d.BtnOk->click();
    ASSERT_EQ(d.result(), QDialog::Accepted);
    // Four links in two directions make eight rows, and a count of 1 in each shows that no pair
    // was written twice. The new link is the pair "8|14" and "14|8".
    EXPECT_EQ(rows(db, "SELECT ID, ID_LINKED_FIELD, COUNT(*) FROM DOC_LINKED_FIELDS GROUP BY 1, 2 ORDER BY 1, 2"),
              (std::vector<std::string>{"6|8|1", "6|11|1", "6|14|1", "8|6|1", "8|14|1", "11|6|1", "14|6|1", "14|8|1"}));
    // Nothing else changed: names, numbers, folders.
    EXPECT_EQ(rows(db, "SELECT ID, NUMBER, ID_DIR_FOLDER, ID_DIR_FIELD FROM DOC_FIELDS WHERE ID IN (6, 8) ORDER BY ID"),
              (std::vector<std::string>{"6|5|7|71", "8|7|7|72"}));
}

TEST(JournalCfg, FolderListCompleteAfterAMoveUnderAHigherId) {
    editors_test::Fixture fx;
    const std::string &db = fx.project.dbFile;
    // Folder 8 is moved under 11, so a parent now has a higher id than its child. A list built in
    // one pass by ascending id would meet 8 before its parent and lose it together with folder 10
    // below it.
    exec(db, {"INSERT INTO DIR_FOLDERS (ID, PARENTID, FULL_PATH, NAME) VALUES (10, 8, '', 'Старые')",
              "INSERT INTO DIR_FOLDERS (ID, PARENTID, FULL_PATH, NAME) VALUES (11, 7, '', 'Новая')",
              "UPDATE DIR_FOLDERS SET PARENTID = 11 WHERE ID = 8"});
    // The dialog keeps only a pointer to this list, so it is declared first and outlives the
    // dialog. The inputs are set before Prepare, which fills the boxes.
    std::vector<TDspField *> none;
    TfrmDocFieldCfg f;
    f.Adding = true;
    f.JournalId = 1;
    f.JournalFields = &none;
    f.Prepare();
    QStringList folders;
    std::vector<int> indents;
    for (int i = 0; i < f.CmbBoxDirs->count(); ++i) {
        folders << f.CmbBoxDirs->itemData(i, Qt::UserRole + 1).toString();
        indents.push_back(f.CmbBoxDirs->itemData(i, Qt::UserRole + 2).toInt());
    }
    // Each folder follows its parent, and the indent grows by 2 with each level: 7 at 0, 11 at 2,
    // 8 at 4 and 10 at 6.
    EXPECT_EQ(folders, (QStringList{"Персонал", "Новая", "Резерв", "Старые"}));
    EXPECT_EQ(indents, (std::vector<int>{0, 2, 4, 6}));
    // The fields of the folder's reference book of the chosen type.
    f.ChkBoxAutoCompl->setChecked(true);
    f.CmbBoxDirs->setCurrentIndex(2);
    EXPECT_EQ(f.CmbBoxDirField->count(), 1);
    EXPECT_EQ(f.CmbBoxDirField->currentText(), "Имя");
    EXPECT_FALSE(f.BtnOk->isEnabled()); // no name yet
    editors_test::typeText(f.EdDocFieldName, QStringLiteral("Смена"));
    EXPECT_TRUE(f.BtnOk->isEnabled());
    // The field box depends on the folder and on the type. With the same folder, changing the type
    // to 100 replaces "Имя" by "Значок".
    f.CmbBoxDataType->setCurrentIndex(DataTypeIndex(100));
    EXPECT_EQ(f.CmbBoxDirField->currentText(), "Значок");
    // A type without reference books hides the panel and clears the box.
    f.CmbBoxDataType->setCurrentIndex(DataTypeIndex(38));
    EXPECT_FALSE(f.ChkBoxAutoCompl->isChecked());
    EXPECT_FALSE(f.PnlAutoCompl->isVisibleTo(&f));
    // Adding never takes an external reference.
    f.CmbBoxDataType->setCurrentIndex(DataTypeIndex(103));
    // The name is valid at this point, so it is the type alone that keeps "ОК" disabled.
    EXPECT_FALSE(f.BtnOk->isEnabled());
}

TEST(JournalCfg, FailedSaveKeptOpenAndRepeated) {
    editors_test::Fixture fx;
    const std::string &db = fx.project.dbFile;
    // The trigger refuses one name only. The rename of the journal would succeed by itself, which
    // makes it possible to check that it is undone together with the failed insert.
    exec(db, {"CREATE EXCEPTION NO_FIELD 'refused'",
              "CREATE TRIGGER DOC_FIELDS_REFUSE FOR DOC_FIELDS BEFORE INSERT AS BEGIN "
              "IF (NEW.NAME = 'Сбой') THEN EXCEPTION NO_FIELD; END"});
    DM->Disconnect(); // the next statement attaches anew and sees the trigger
    TfrmJournalCfg d;
    ASSERT_TRUE(d.LoadJournal(1, QStringLiteral("Журнал смены")));
    d.SelectedJournalText = QStringLiteral("Журнал смены");
    d.show();
    const int before = d.FieldCount();
    d.EdName->setText(QStringLiteral("Журнал смены 2"));
    selectRow(d, QStringLiteral("Номер"));
    addField(d, QStringLiteral("Сбой"), 0);
    EXPECT_EQ(names(d.ElTrFields).indexOf("Сбой"), 1); // after the selected row
    fx.project.messages.clear();
    fx.project.events.clear();
    d.BtnOk->click();
    ASSERT_EQ(fx.project.messages.size(), 1u);
    EXPECT_EQ(fx.project.messages[0].rfind("Ошибка!: Ошибка при записи изменений в БД:\n", 0), 0u) << fx.project.messages[0];
    // The dialog stays open with the new field still in its list, so nothing has to be typed
    // again.
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(d.FieldCount(), before + 1);
    // The old name shows that the rename and the fields are saved in one transaction: either all
    // of it is stored or nothing.
    EXPECT_EQ(rows(db, "SELECT NAME FROM DOC_TYPES WHERE ID = 1"), std::vector<std::string>{"Журнал смены"});
    EXPECT_EQ(rows(db, "SELECT COUNT(*) FROM DOC_FIELDS WHERE ID_DOC_TYPE = 1"), std::vector<std::string>{std::to_string(before)});
    // Once the database takes it, "ОК" repeats the whole save.
    DM->Disconnect();
    exec(db, {"DROP TRIGGER DOC_FIELDS_REFUSE"});
    d.BtnOk->click();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(rows(db, "SELECT NAME FROM DOC_TYPES WHERE ID = 1"), std::vector<std::string>{"Журнал смены 2"});
    const auto stored = fieldsOf(db, 1);
    ASSERT_EQ(stored.size(), size_t(before + 1));
    // The new field was put after the selected row, so it takes number 1 right after "Номер". The
    // count above shows that the repeated save stored it once.
    EXPECT_EQ(stored[0], "Номер|0|8|0");
    EXPECT_EQ(stored[1], "Сбой|1|37|0");
}

TEST(JournalCfg, JournalOrFieldDeletedMeanwhile) {
    editors_test::Fixture fx;
    const std::string &db = fx.project.dbFile;
    exec(db, {"INSERT INTO DOC_TYPES (ID, NAME, NUMBER) VALUES (6, 'Временный', 3)",
              "INSERT INTO DOC_FIELDS (ID, ID_DOC_TYPE, NAME, NUMBER, DATA_TYPE) VALUES (61, 6, 'Первое', 0, 37)",
              "INSERT INTO DOC_FIELDS (ID, ID_DOC_TYPE, NAME, NUMBER, DATA_TYPE) VALUES (62, 6, 'Второе', 1, 37)"});
    // A field deleted by another dispatcher: the box, nothing written, the list read again.
    {
        TfrmJournalCfg d;
        ASSERT_TRUE(d.LoadJournal(6, QStringLiteral("Временный")));
        d.SelectedJournalText = QStringLiteral("Временный");
        d.show();
        addField(d, QStringLiteral("Третье"), 0);
        // Deleted over another connection after the dialog has read the journal, so its list still
        // holds a field that no longer exists when "ОК" is pressed.
        exec(db, {"DELETE FROM DOC_FIELDS WHERE ID = 62"});
        fx.project.messages.clear();
        d.BtnOk->click();
        EXPECT_EQ(fx.project.messages, std::vector<std::string>{"Ошибка!: Запись не найдена!"});
        EXPECT_TRUE(d.isVisible());
        EXPECT_FALSE(d.JournalGone);
        // Reading the list again drops the deleted "Второе" and also the unsaved "Третье", which
        // then has to be added anew. The next check shows that it was not written either.
        EXPECT_EQ(names(d.ElTrFields), QStringList{"Первое"});
        EXPECT_EQ(fieldsOf(db, 6), std::vector<std::string>{"Первое|0|37|0"});
    }
    // The journal deleted meanwhile: the box, nothing written, the dialog ends for the caller to reread.
    int32_t id = 6;
    bool gone = false;
    {
        // The handler runs while EditJournalConfig waits in its modal dialog, so the journal is
        // deleted between loading and saving. The name is changed first, and the old messages are
        // cleared right before "ОК" so that only those of the save are compared.
        WhenModal w([&](QWidget *dlg) {
            auto *d = qobject_cast<TfrmJournalCfg *>(dlg);
            ASSERT_NE(d, nullptr);
            EXPECT_EQ(d->windowTitle(), "Свойства журнала");
            EXPECT_EQ(d->EdName->text(), "Временный");
            d->EdName->setText(QStringLiteral("Переименован"));
            exec(db, {"DELETE FROM DOC_TYPES WHERE ID = 6"});
            fx.project.messages.clear();
            d->BtnOk->click();
        });
        EXPECT_EQ(EditJournalConfig(false, id, QStringLiteral("Временный"), 2, nullptr, &gone), 2);
        EXPECT_TRUE(w.ran());
    }
    // The flag is what tells the caller that the journal no longer exists, as opposed to a dialog
    // that was merely closed.
    EXPECT_TRUE(gone);
    EXPECT_EQ(fx.project.messages, std::vector<std::string>{"Ошибка!: Запись не найдена!"});
    // Neither the old name nor "Переименован" is there: the save did not bring the deleted journal
    // back.
    EXPECT_EQ(rows(db, "SELECT NAME FROM DOC_TYPES ORDER BY NUMBER"), (std::vector<std::string>{"Журнал смены", "Подстанции"}));
}
