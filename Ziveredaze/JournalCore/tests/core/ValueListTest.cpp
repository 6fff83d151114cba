// The record editor entry and the value-list editor, run as a user would against a journal
// database of the creation script.
#include "EditorsFixture.h"
#include "JRecEdit.h"
#include "ModalWindow.h"
#include "RecordEditors.h"
#include "Screenshot.h"
#include "SelDirElmnt.h"

#include "BuildProfile.h"
#include "JournalFilters.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <mutex>

using namespace editors_test;
using testing_support::WhenModal;

namespace {

QPushButton *button(QWidget *w, const char *name) {
    return w->findChild<QPushButton *>(name);
}

// Types into the row's cell editor as a user would (the text replaced).
void typeInto(TfrmJRecEdit *f, int row, const QString &text) {
    QLineEdit *ed = f->RowEditor(row);
    ASSERT_NE(ed, nullptr);
    ed->selectAll();
    QTest::keyClick(ed, Qt::Key_Delete);
    QTest::keyClicks(ed, text);
}

// The clock of the editors' defaults: 29.12.2026 14:05.
struct FixedClock {
    FixedClock() {
        saved = journalcore::filterClock();
        journalcore::filterClock() = [] { return platform::format::encodeDateTime(2026, 12, 29, 14, 5); };
    }
    ~FixedClock() { journalcore::filterClock() = saved; }
    std::function<double()> saved;
};

} // namespace

TEST(RecordEditorEntry, PicksTheEditorByTheJournal) {
    Fixture fx;
    // No designed form: the value list.
    std::string seen;
    {
        WhenModal w([&](QWidget *d) {
            seen = d->objectName().toStdString();
            button(d, "BtnCncl")->click();
        });
        EXPECT_EQ(ShowJournalRecordEditor(false, false, false, nullptr, 1, 100), 2);
        EXPECT_TRUE(w.ran());
    }
    EXPECT_EQ(seen, "frmJRecEdit");
    // A designed form, found also through the record (journal -1).
    fx.setLayout(layout(300, 100, {control("TEdit", component("TEdit", "Edit1", {"Left = 8", "Top = 8"}), 1)}));
    {
        WhenModal w([&](QWidget *d) {
            seen = d->objectName().toStdString();
            button(d, "BtnCncl")->click();
        });
        EXPECT_EQ(ShowJournalRecordEditor(false, false, false, nullptr, -1, 100), 2);
    }
    EXPECT_EQ(seen, "frmJRecEditD");
    // An unknown journal: the message and -1, nothing opened.
    fx.project.messages.clear();
    EXPECT_EQ(ShowJournalRecordEditor(false, false, false, nullptr, 99, 100), -1);
    ASSERT_EQ(fx.project.messages.size(), 1u);
    EXPECT_EQ(fx.project.messages[0], "Ошибка!: Не найден журнал с заданным идентификатором.");
    // Journal -1 with a missing record: the value list reports it.
    fx.project.messages.clear();
    {
        WhenModal w([&](QWidget *d) {
            seen = d->objectName().toStdString();
            button(d, "BtnCncl")->click();
        });
        EXPECT_EQ(ShowJournalRecordEditor(false, false, false, nullptr, -1, 555), 2);
    }
    EXPECT_EQ(seen, "frmJRecEdit");
    ASSERT_FALSE(fx.project.messages.empty());
    EXPECT_EQ(fx.project.messages.back(), "Ошибка!: Ошибка при чтении записи с идентификатором 555:\nЗапись не найдена!");
}

TEST(ValueList, EditKeepsWhatTheFormDoesNotShow) {
    Fixture fx;
    std::recursive_mutex hmiLock;
    journaldb::buildProfile().databaseLock = &hmiLock;
    std::string shot;
    QByteArray out;
    WhenModal w([&](QWidget *d) {
        auto *f = static_cast<TfrmJRecEdit *>(d);
        // The lock is free while the form waits for the user.
        EXPECT_TRUE(freeForAnotherThread(hmiLock));
        // Escape closes the cell editor, not the form.
        QLineEdit *first = f->RowEditor(0);
        ASSERT_NE(first, nullptr);
        QTest::keyClick(first, Qt::Key_Escape);
        QApplication::processEvents();
        EXPECT_EQ(f->ValLstEditor->indexWidget(f->ValLstEditor->model()->index(0, 1)), nullptr);
        EXPECT_TRUE(f->isVisible());
        EXPECT_EQ(f->windowTitle().toStdString(), "Редактирование записи журнала 'Журнал смены'");
        EXPECT_EQ(rowOf(f, "Секрет"), -1); // access 0: not listed
        const int ro = rowOf(f, "Только чтение");
        ASSERT_GE(ro, 0);
        EXPECT_TRUE(f->RowReadOnly(ro));
        EXPECT_EQ(f->RowText(ro).toStdString(), "только");
        EXPECT_EQ(f->RowText(rowOf(f, "Подстанция")).toStdString(), "ПС Северная");
        EXPECT_EQ(f->RowText(rowOf(f, "Знак")).toStdString(), "Зелёный");
        // Typing into the read-only row does nothing.
        QLineEdit *roEd = f->RowEditor(ro);
        ASSERT_NE(roEd, nullptr);
        QTest::keyClicks(roEd, "xyz");
        EXPECT_EQ(roEd->text().toStdString(), "только");
        // The key filter drops the letter; "12a" pasted is refused with the field named.
        const int num = rowOf(f, "Номер");
        typeInto(f, num, "12a");
        EXPECT_EQ(f->RowText(num).toStdString(), "12");
        f->RowEditor(num)->selectAll();
        f->RowEditor(num)->insert("12a");
        EXPECT_EQ(f->RowText(num).toStdString(), "12a");
        fx.project.messages.clear();
        button(f, "BtnOk")->click();
        EXPECT_TRUE(f->isVisible());
        ASSERT_EQ(fx.project.messages.size(), 1u);
        EXPECT_EQ(fx.project.messages[0], "Ошибка!: Некорректный ввод данных для поля 'Номер'");
        EXPECT_EQ(f->ValLstEditor->currentRow(), num);
        EXPECT_EQ(f->LblDataType->text().toStdString().rfind("Тип данных: ", 0), 0u);
        typeInto(f, num, "12");
        typeInto(f, rowOf(f, "Нагрузка"), "2,75");
        shot = testing_support::grabToPng(f, "JournalCore_ValueList_edit");
        button(f, "BtnOk")->click();
    });
    EXPECT_EQ(ShowValueListEditor(false, false, false, &out, 1, 100), 1);
    EXPECT_TRUE(w.ran());
    EXPECT_FALSE(shot.empty());
    journaldb::buildProfile().databaseLock = nullptr;
    const std::string xml = out.toStdString();
    EXPECT_EQ(attr(xml, "F1"), "12");
    EXPECT_EQ(attr(xml, "F2"), "2,75");
    EXPECT_EQ(attr(xml, "F12"), "тайна"); // hidden from this user, kept
    EXPECT_EQ(attr(xml, "X9"), "чужое"); // another writer's attribute kept
    EXPECT_EQ(attr(xml, "F9"), "201");  // the reference keeps its id, not its text
    EXPECT_EQ(childAttr(xml, "F8", "Description"), "Зелёный");
    EXPECT_EQ(childAttr(xml, "EXTRA", "a"), "1");
}

TEST(ValueList, ModesDefaultsAndPrefill) {
    Fixture fx;
    FixedClock clock;
    // Plain add: defaults of the date types, only the listed fields in the output.
    QByteArray out;
    {
        WhenModal w([&](QWidget *d) {
            auto *f = static_cast<TfrmJRecEdit *>(d);
            EXPECT_EQ(f->windowTitle().toStdString(), "Добавление записи в журнал 'Журнал смены'");
            EXPECT_EQ(f->RowText(rowOf(f, "Дата")).toStdString(), "29.12.2026");
            EXPECT_EQ(f->RowText(rowOf(f, "Время")).toStdString(), "14:05");
            EXPECT_EQ(f->RowText(rowOf(f, "Начало")).toStdString(), "29.12.26 14:05");
            EXPECT_EQ(f->RowText(rowOf(f, "Дежурный")).toStdString(), "");
            // The required number is empty: refused by name.
            fx.project.messages.clear();
            button(f, "BtnOk")->click();
            ASSERT_EQ(fx.project.messages.size(), 1u);
            EXPECT_EQ(fx.project.messages[0], "Ошибка!: Не заполнено обязательное поле 'Номер'!");
            typeInto(f, rowOf(f, "Номер"), "3");
            button(f, "BtnOk")->click();
        });
        EXPECT_EQ(ShowValueListEditor(false, true, false, &out, 1, 0), 1);
    }
    EXPECT_EQ(attr(out.toStdString(), "F1"), "3");
    EXPECT_EQ(attr(out.toStdString(), "F12"), "<none>");
    EXPECT_EQ(attr(out.toStdString(), "X9"), "<none>");
    // The planner prefill: the calendar's date in its date field, the text in its text field.
    PlannerInfo = planner_info_t{true, 5, platform::format::encodeDateTime(2027, 1, 15, 9, 30), 7, "Из календаря", ""};
    {
        WhenModal w([&](QWidget *d) {
            auto *f = static_cast<TfrmJRecEdit *>(d);
            EXPECT_EQ(f->RowText(rowOf(f, "Начало")).toStdString(), "15.01.27 09:30");
            EXPECT_EQ(f->RowText(rowOf(f, "Заметка")).toStdString(), "Из календаря");
            EXPECT_EQ(f->RowText(rowOf(f, "Дата")).toStdString(), "29.12.2026");
            button(f, "BtnCncl")->click();
        });
        EXPECT_EQ(ShowValueListEditor(false, true, false, &out, 1, 0), 2);
    }
    // Insert: the source's values, no defaults; the source's other attributes carried over.
    {
        WhenModal w([&](QWidget *d) {
            auto *f = static_cast<TfrmJRecEdit *>(d);
            EXPECT_EQ(f->windowTitle().toStdString(), "Вставка записи в журнал 'Журнал смены'");
            EXPECT_EQ(f->RowText(rowOf(f, "Начало")).toStdString(), "30.12.99 10:15");
            EXPECT_EQ(f->RowText(rowOf(f, "Заметка")).toStdString(), "Смена принята");
            button(f, "BtnOk")->click();
        });
        EXPECT_EQ(ShowValueListEditor(false, true, true, &out, 1, 100), 1);
    }
    EXPECT_EQ(attr(out.toStdString(), "X9"), "чужое");
    EXPECT_EQ(attr(out.toStdString(), "F12"), "тайна");
    PlannerInfo = planner_info_t{};
    // View: OK hidden, "Закрыть" the default, Enter closes with 2; the memo row keeps its "...".
    {
        std::string shot;
        WhenModal w([&](QWidget *d) {
            auto *f = static_cast<TfrmJRecEdit *>(d);
            EXPECT_EQ(f->windowTitle().toStdString(), "Просмотр записи журнала 'Журнал смены'");
            EXPECT_FALSE(f->BtnOk->isVisible());
            EXPECT_EQ(f->BtnCncl->text().toStdString(), "Закрыть");
            EXPECT_TRUE(f->BtnCncl->isDefault());
            EXPECT_TRUE(f->RowHasEllipsis(rowOf(f, "Заметка")));
            EXPECT_FALSE(f->RowHasEllipsis(rowOf(f, "Номер")));
            for (int r = 0; r < f->RowCount(); ++r)
                EXPECT_TRUE(f->RowReadOnly(r)) << r;
            shot = testing_support::grabToPng(f, "JournalCore_ValueList_view");
            QLineEdit *cell = f->RowEditor(0);
            ASSERT_NE(cell, nullptr);
            QTest::keyClick(cell, Qt::Key_Return);
        });
        EXPECT_EQ(ShowValueListEditor(true, false, false, nullptr, 1, 100), 2);
        EXPECT_TRUE(w.ran());
        EXPECT_FALSE(shot.empty());
    }
}

TEST(ValueList, ReferenceBookPickListAndChooser) {
    Fixture fx;
    // Off: a sorted list of the distinct values of the folder's own records.
    ShowNestedDirR = false;
    {
        WhenModal w([&](QWidget *d) {
            auto *f = static_cast<TfrmJRecEdit *>(d);
            const int who = rowOf(f, "Дежурный");
            // Linked fields: the chooser's "..." instead of a list.
            EXPECT_TRUE(f->RowHasEllipsis(who));
            EXPECT_TRUE(f->RowPickList(who).isEmpty());
            EXPECT_TRUE(f->RowHasEllipsis(rowOf(f, "Цвет")));
            button(f, "BtnCncl")->click();
        });
        ShowValueListEditor(false, false, false, nullptr, 1, 100);
    }
    // A field of the book without linked fields gets the pick list.
    exec(fx.project.dbFile, {"DELETE FROM DOC_LINKED_FIELDS"});
    {
        WhenModal w([&](QWidget *d) {
            auto *f = static_cast<TfrmJRecEdit *>(d);
            const int who = rowOf(f, "Дежурный");
            EXPECT_EQ(f->RowPickList(who).join("|").toStdString(), "Иванов|Петров");
            button(f, "BtnCncl")->click();
        });
        ShowValueListEditor(false, false, false, nullptr, 1, 100);
    }
    exec(fx.project.dbFile, {"INSERT INTO DOC_LINKED_FIELDS (ID, ID_LINKED_FIELD) VALUES (6, 8)",
                             "INSERT INTO DOC_LINKED_FIELDS (ID, ID_LINKED_FIELD) VALUES (6, 11)",
                             "INSERT INTO DOC_LINKED_FIELDS (ID, ID_LINKED_FIELD) VALUES (6, 14)"});
    // On: the chooser; the linked icon and colour come from the chosen element.
    ShowNestedDirR = true;
    QByteArray out;
    std::string shot;
    WhenModal w([&](QWidget *d) {
        auto *f = static_cast<TfrmJRecEdit *>(d);
        const int who = rowOf(f, "Дежурный");
        EXPECT_TRUE(f->RowHasEllipsis(who));
        WhenModal chooser([&](QWidget *c) {
            auto *s = static_cast<TfrmSelDirElmnt *>(c);
            EXPECT_EQ(s->windowTitle().toStdString(), "Выберите строку из справочника");
            QTreeWidget *recs = s->ElTrDirectory;
            // Nested folders on: the child folder's record is listed too.
            EXPECT_EQ(recs->topLevelItemCount(), 4);
            for (int i = 0; i < recs->topLevelItemCount(); ++i)
                if (recs->topLevelItem(i)->text(1) == "Иванов") {
                    recs->setCurrentItem(recs->topLevelItem(i));
                    break;
                }
            shot = testing_support::grabToPng(s, "JournalCore_SelDirElmnt_names");
            s->BtnOk->click();
        });
        QLineEdit *ed = f->RowEditor(who);
        ASSERT_NE(ed, nullptr);
        auto *ellipsis = ed->parentWidget()->findChild<QToolButton *>("Ellipsis");
        ASSERT_NE(ellipsis, nullptr);
        ellipsis->click();
        EXPECT_TRUE(chooser.ran());
        EXPECT_EQ(f->RowText(who).toStdString(), "Иванов");
        EXPECT_EQ(f->RowText(rowOf(f, "Знак")).toStdString(), "Значок Иванов");
        EXPECT_EQ(f->RowText(rowOf(f, "Цвет")).toStdString(), "");
        EXPECT_EQ(f->RowText(rowOf(f, "Примечание")).toStdString(), "Иванов");
        testing_support::grabToPng(f, "JournalCore_ValueList_linked");
        button(f, "BtnOk")->click();
    });
    EXPECT_EQ(ShowValueListEditor(false, false, false, &out, 1, 100), 1);
    EXPECT_FALSE(shot.empty());
    EXPECT_EQ(attr(out.toStdString(), "F6"), "Иванов");
    EXPECT_EQ(childAttr(out.toStdString(), "F8", "Description"), "Значок Иванов");
    EXPECT_NE(childAttr(out.toStdString(), "F8", "Icon"), childAttr(fx.storedXml, "F8", "Icon"));
}

TEST(ValueList, TheFilesFieldGetsTheRecordId) {
    Fixture fx;
    // The files window is the field's own; a stand-in records the id it was given.
    int32_t seenId = 0;
    QByteArray out;
    WhenModal w([&](QWidget *d) {
        auto *f = static_cast<TfrmJRecEdit *>(d);
        const int files = rowOf(f, "Файлы");
        TDspField *field = f->Fields.Fields[static_cast<size_t>(files)];
        EXPECT_EQ(field->Id, 10);
        WhenModal filesWindow([&](QWidget *fw) {
            seenId = field->Id;
            fw->close();
        });
        f->ValLstEditorEditButtonClick(files);
        EXPECT_TRUE(filesWindow.ran());
        EXPECT_EQ(field->Id, 10); // given back
        button(f, "BtnCncl")->click();
    });
    ShowValueListEditor(false, false, false, &out, 1, 100);
    EXPECT_EQ(seenId, 100);
}

TEST(ValueList, AReferenceToTwoRecordsAndEmptyNumbers) {
    Fixture fx;
    // A reference to several records.
    exec(fx.project.dbFile, {"UPDATE DOC_FIELDS SET AUTO_COMPLETE = -1 WHERE ID = 9"});
    execParams(fx.project.dbFile, "UPDATE DOC_RECORDS SET XML_ATTRIBUTES = ? WHERE ID = 100",
               {std::string("<XML_ATTRIBUTES F1=\"7\" F9=\"202,201\"/>")});
    QByteArray out;
    WhenModal w([&](QWidget *d) {
        auto *f = static_cast<TfrmJRecEdit *>(d);
        EXPECT_EQ(f->RowText(rowOf(f, "Подстанция")).toStdString(), "ПС Южная (...)");
        // An empty number that is not required goes through.
        typeInto(f, rowOf(f, "Нагрузка"), "");
        f->BtnOk->click();
    });
    EXPECT_EQ(ShowValueListEditor(false, false, false, &out, 1, 100), 1);
    EXPECT_EQ(attr(out.toStdString(), "F9"), "202,201");
    EXPECT_EQ(attr(out.toStdString(), "F2"), "");
    // The designed form's reference frame: the same text, the same ids kept.
    fx.setLayout("<DsnPanel PanelWidh=\"300\" PanelHeight=\"40\"><DsnControl ClassName=\"TfrmComboEdit\" "
                 "DataType=\"102\" TabOrder=\"0\" IdField=\"9\" Left=\"8\" Top=\"8\" Width=\"260\" "
                 "Height=\"21\"/></DsnPanel>");
    WhenModal w2([&](QWidget *d) {
        auto *edit = d->findChild<QLineEdit *>();
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->text().toStdString(), "ПС Южная (...)");
        button(d, "BtnOk")->click();
    });
    EXPECT_EQ(ShowJournalRecordEditor(false, false, false, &out, 1, 100), 1);
    EXPECT_EQ(attr(out.toStdString(), "F9"), "202,201");
}
