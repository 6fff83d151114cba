// The metering dialogs driven as a person would: the controller and point dialogs, the readings
// list with its entry dialog, and the analysis dialogs.
#include "EditorsFixture.h"
#include "JournalDbFixture.h"
#include "Metering.h"
#include "MeteringForms.h"
#include "MeteringReadings.h"
#include "ModalWindow.h"
#include "Screenshot.h"

#include "DataModule.h"
#include "SettingsFiles.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

using editors_test::exec;
using editors_test::execParams;
using testing_support::WhenModal;

// Journal 10 controllers (101 name, 102 descriptor, DB_TP on 1002), journal 11 points (111 name,
// 112 controller reference), readings of point 2001.
struct FormsDb {
    jdb_test::JournalProject project;
    FormsDb() {
        const std::string &db = project.dbFile;
        // Rows below get fixed ids, so the generators are moved past them: a reading added through
        // the dialog gets an id from 100 up and cannot collide with readings 1 to 3.
        exec(db, {"ALTER SEQUENCE GEN_DOC_FIELDS_ID RESTART WITH 5000",
                  "INSERT INTO DOC_TYPES (ID, NAME, NUMBER) VALUES (10, 'Контроллеры', 1)",
                  "INSERT INTO DOC_TYPES (ID, NAME, NUMBER) VALUES (11, 'Точки учета', 2)",
                  "INSERT INTO DOC_FIELDS (ID, ID_DOC_TYPE, NAME, NUMBER, DATA_TYPE) VALUES (101, 10, 'Название', 1, 37)",
                  "INSERT INTO DOC_FIELDS (ID, ID_DOC_TYPE, NAME, NUMBER, DATA_TYPE) VALUES (111, 11, 'Имя', 1, 37)",
                  "INSERT INTO DOC_FIELDS (ID, ID_DOC_TYPE, NAME, NUMBER, DATA_TYPE, ID_REF_DOC_FIELD) VALUES "
                  "(112, 11, 'Контроллер', 2, 102, 101)",
                  "ALTER SEQUENCE GEN_INDICATORS_ID RESTART WITH 100"});
        // The links differ on purpose: 2001 leads to 1002, which has DB_TP; 2005 leads to 1001,
        // which has none; 2003 has no controller at all. PointDialogArchiveTest relies on these
        // three situations.
        const std::pair<int, std::string> records[] = {
            {1001, "<XML_ATTRIBUTES F101=\"УСПД 1\"><ASCUE_USPD TypeUSPD=\"1\"/></XML_ATTRIBUTES>"},
            {1002, "<XML_ATTRIBUTES F101=\"УСПД 2\" DB_TP=\"{6F1C}\"><ASCUE_USPD TypeUSPD=\"3\"/></XML_ATTRIBUTES>"},
            {2001, "<XML_ATTRIBUTES F111=\"Ввод 1\" F112=\"1002\"><ASCUE_TU TypeTU=\"4\"/></XML_ATTRIBUTES>"},
            {2003, "<XML_ATTRIBUTES F111=\"Точка\"><ASCUE_TU TypeTU=\"1\"/></XML_ATTRIBUTES>"},
            {2005, "<XML_ATTRIBUTES F111=\"Ввод 5\" F112=\"1001\"><ASCUE_TU TypeTU=\"1\"/></XML_ATTRIBUTES>"}};
        int n = 0;
        for (const auto &[id, xml] : records)
            execParams(db, "INSERT INTO DOC_RECORDS (ID, ID_DOC_TYPE, NUMBER, XML_ATTRIBUTES) VALUES (?, ?, ?, ?)",
                       {int64_t(id), int64_t(id < 2000 ? 10 : 11), int64_t(++n), xml});
        // Readings 1 and 2 fall on the first of a month; reading 3 falls on the second and has an
        // IND_TYPE, so the list leaves it out until the first-day box is cleared.
        exec(db, {"INSERT INTO INDICATORS (ID, ID_DOC_RECORD, IND_DATE, TARIF, IND_VALUE) VALUES (1, 2001, "
                  "'2026-11-01', 0, 1234.5)",
                  "INSERT INTO INDICATORS (ID, ID_DOC_RECORD, IND_DATE, TARIF, IND_VALUE) VALUES (2, 2001, "
                  "'2026-12-01', 2, 1300)",
                  "INSERT INTO INDICATORS (ID, ID_DOC_RECORD, IND_DATE, TARIF, IND_VALUE, IND_TYPE) VALUES (3, "
                  "2001, '2026-12-02', 0, 1301, 7)"});
        journaldb::AscueSettings &a = journaldb::ascueSettings();
        a = {};
        a.IDJrnlUSPD = 10;
        a.IDFieldUSPD = 101;
        a.IDJrnlTU = 11;
        a.IDFieldTU = 111;
        a.IDFieldRefUSPD = 112;
        // "Now" is 29 December 2026, from which the entry dialog proposes 1 December.
        journalcore::filterClock() = [] { return platform::format::encodeDateTime(2026, 12, 29, 10); };
    }
    // Hooks and settings are global, and several hooks capture a test's local variables by
    // reference. Left installed, they would be called by a later test after those variables are
    // gone.
    ~FormsDb() {
        journaldb::ascueSettings() = {};
        journalcore::meteringLibraries() = {};
        journalcore::meteringDialogs() = {};
        journalcore::coreProfile().checkAction = nullptr;
        journalcore::filterClock() = [] { return 46000.0; };
    }
};

// Looks through the whole widget tree by object name, so renaming a widget in a form breaks these
// tests at run time, not at compile time. The failure message gives the name that was not found.
template <typename T> T *child(QWidget *w, const char *name) {
    T *c = w->findChild<T *>(name);
    EXPECT_TRUE(c) << name;
    return c;
}

// Visible as the person sees it (the dialog is shown).
bool shown(QWidget *dlg, const char *name) { return dlg->findChild<QWidget *>(name)->isVisible(); }

// Checks that a picture was produced; its content is not compared with anything.
void look(QWidget *w, const char *name) { EXPECT_FALSE(testing_support::grabToPng(w, name).empty()); }

// Picks the list entry with the keyboard, as a person would (Home first when going up).
void pick(QComboBox *box, int index) {
    box->setFocus();
    // Home jumps to the first entry and Down then walks to the wanted one: from 3 to 1 the box
    // goes 0, 1. Real key presses also make Qt emit the signals of a user's choice, which
    // setCurrentIndex does not.
    if (box->currentIndex() > index)
        QTest::keyClick(box, Qt::Key_Home);
    // Passes through each entry in between, and ends only when the index is reached, so it must be
    // an entry that exists and can be selected.
    while (box->currentIndex() < index)
        QTest::keyClick(box, Qt::Key_Down);
}

// Builds a zeroed descriptor, so text fields such as the phone start empty. Station and address of
// -1 mean that no controller is chosen.
JLOGIC_USPD uspdOf(int type, int st = -1, int addr = -1, int priority = 0) {
    JLOGIC_USPD u{};
    u.TypeUSPD = type;
    u.JLStID = st;
    u.JLAddr = addr;
    u.Priority = priority;
    return u;
}

// One descriptor variable is refilled for each dialog run. EditUspdDialog returns 1 for OK and 2
// for Cancel and, on OK, writes the edited values back into it.
TEST(MeteringForms, ControllerDialogTypes) {
    FormsDb db;
    int chooserCalls = 0;
    // Stands in for the chooser window: it accepts at once with station 4 and address 9, and
    // counts its calls so the test can tell when the dialog asked for it.
    journalcore::meteringLibraries().selectJlogic = [&](uint8_t &st, uint8_t &c) {
        ++chooserCalls;
        st = 4;
        c = 9;
        return true;
    };
    // Type 0: everything but the list, the test button and OK/Cancel is hidden.
    JLOGIC_USPD u = uspdOf(0);
    {
        // Each dialog has its own block, so the answer is registered just before the modal call
        // and is gone before the next one is set up.
        WhenModal answer([](QWidget *dlg) {
            EXPECT_EQ(dlg->windowTitle(), "Настройки АСКУЭ");
            EXPECT_TRUE(shown(dlg, "cbTypeUSPD"));
            EXPECT_FALSE(shown(dlg, "GSMGroupBox"));
            EXPECT_FALSE(shown(dlg, "PriorityGroupBox"));
            EXPECT_FALSE(shown(dlg, "EditAddrConcMercPLC"));
            EXPECT_FALSE(shown(dlg, "JLogicEdit"));
            EXPECT_TRUE(shown(dlg, "ButtonTestUSPD"));
            look(dlg, "Metering_TFormUSPD_type0");
            QTest::mouseClick(child<QPushButton>(dlg, "ButtonOk"), Qt::LeftButton);
        });
        EXPECT_EQ(journalcore::EditUspdDialog(1001, false, u), 1);
        EXPECT_TRUE(answer.ran());
    }
    // Type 3 without a chosen controller: the chooser opens only when the user picks type 3.
    u = uspdOf(3);
    {
        WhenModal answer([](QWidget *dlg) {
            EXPECT_EQ(child<QLineEdit>(dlg, "JLogicEdit")->text(), "Контроллер не выбран");
            QTest::mouseClick(child<QPushButton>(dlg, "ButtonCancel"), Qt::LeftButton);
        });
        EXPECT_EQ(journalcore::EditUspdDialog(1002, false, u), 2);
    }
    // Showing a descriptor that already has type 3 must not ask for a controller.
    EXPECT_EQ(chooserCalls, 0);
    // Priority 5 is shown as "Нормальный" although it has to come back as 5, so the shown entry is
    // not simply written back.
    u = uspdOf(1, -1, -1, 5);
    // Supplies the text for a chosen controller, here "Контроллер 4/9". Without this hook the
    // dialog shows the plain station id and address, as a later step checks.
    journalcore::meteringLibraries().jlogicName = [](uint8_t st, uint8_t c) {
        return "Контроллер " + std::to_string(st) + "/" + std::to_string(c);
    };
    {
        WhenModal answer([](QWidget *dlg) {
            auto *type = child<QComboBox>(dlg, "cbTypeUSPD");
            EXPECT_EQ(child<QComboBox>(dlg, "PriorityComboBox")->currentText(), "Нормальный");
            EXPECT_TRUE(shown(dlg, "GSMGroupBox"));
            // Typed while the GSM group is still visible; choosing type 3 hides the group, yet the
            // phone must survive in the descriptor.
            QTest::keyClicks(child<QLineEdit>(dlg, "EditPhoneGSM"), "+79001112233");
            // The keys go from entry 1 through 2 to 3, and the single counted call shows that
            // passing entry 2 does not open the chooser.
            pick(type, 3);
            // Picking type 3 by hand opens the chooser at once.
            EXPECT_EQ(child<QLineEdit>(dlg, "JLogicEdit")->text(), "Контроллер 4/9");
            EXPECT_FALSE(shown(dlg, "GSMGroupBox"));
            EXPECT_TRUE(shown(dlg, "JLogicButton"));
            look(dlg, "Metering_TFormUSPD_type3");
            QTest::mouseClick(child<QPushButton>(dlg, "ButtonOk"), Qt::LeftButton);
        });
        EXPECT_EQ(journalcore::EditUspdDialog(1002, false, u), 1);
    }
    EXPECT_EQ(chooserCalls, 1);
    EXPECT_EQ(u.TypeUSPD, 3);
    EXPECT_EQ(u.JLStID, 4);
    EXPECT_EQ(u.JLAddr, 9);
    EXPECT_EQ(u.Priority, 5); // kept: the list was not changed
    EXPECT_EQ(std::string(u.PhoneGSM), "+79001112233");

    // A chosen controller without the picker; "Не опрашивать" stores -2.
    journalcore::meteringLibraries() = {};
    // Station 2 and address 5 are already chosen and the hooks are now empty, so the text has to
    // be built from the two numbers.
    u = uspdOf(3, 2, 5, 1);
    {
        WhenModal answer([](QWidget *dlg) {
            EXPECT_EQ(child<QLineEdit>(dlg, "JLogicEdit")->text(), "Ид. станции: 2; адрес контр.: 5");
            EXPECT_EQ(child<QComboBox>(dlg, "PriorityComboBox")->currentText(), "Высокий");
            // List position and stored value are not the same thing here: entry 2 is saved as -2.
            pick(child<QComboBox>(dlg, "PriorityComboBox"), 2);
            QTest::mouseClick(child<QPushButton>(dlg, "ButtonOk"), Qt::LeftButton);
        });
        EXPECT_EQ(journalcore::EditUspdDialog(1002, false, u), 1);
    }
    EXPECT_EQ(u.Priority, -2);

    // UM-31: the password echoes as password characters; read-only shows "Закрыть" only.
    u = uspdOf(4);
    // With type 4 the field that otherwise holds the concentrator's address carries the password.
    // It is a fixed array, so its size is passed along with the text.
    journalcore::setDescriptorText(u.AddrConcPLC, sizeof u.AddrConcPLC, "s3cret");
    bool tested = false;
    // Replaces the poll test itself and compares what the dialog hands over: the record id and the
    // descriptor with its type and password.
    journalcore::meteringDialogs().pollTest = [&](int32_t id, const JLOGIC_USPD &on) {
        tested = id == 1001 && std::string(on.AddrConcPLC) == "s3cret" && on.TypeUSPD == 4;
    };
    {
        WhenModal answer([](QWidget *dlg) {
            EXPECT_EQ(dlg->windowTitle(), "Свойства контроллера АСКУЭ");
            EXPECT_EQ(child<QLabel>(dlg, "LabelMercPLC")->text(), "Пароль доступа к устройству УМ-31:");
            EXPECT_EQ(child<QLineEdit>(dlg, "EditAddrConcMercPLC")->echoMode(), QLineEdit::Password);
            EXPECT_FALSE(shown(dlg, "ButtonOk"));
            EXPECT_EQ(child<QPushButton>(dlg, "ButtonCancel")->text(), "Закрыть");
            EXPECT_FALSE(child<QComboBox>(dlg, "cbTypeUSPD")->isEnabled());
            EXPECT_TRUE(child<QLineEdit>(dlg, "EditPhoneGSM")->isReadOnly());
            look(dlg, "Metering_TFormUSPD_readonly_um31");
            // The test button has to work in a read-only dialog too, and it leaves the dialog
            // open, so Cancel is still needed to end it.
            QTest::mouseClick(child<QPushButton>(dlg, "ButtonTestUSPD"), Qt::LeftButton);
            QTest::mouseClick(child<QPushButton>(dlg, "ButtonCancel"), Qt::LeftButton);
        });
        // Read-only leaves no OK button, so 2 is the result.
        EXPECT_EQ(journalcore::EditUspdDialog(1001, true, u), 2);
    }
    EXPECT_TRUE(tested);
}

// EditTuDialog takes type, address, password and constant by reference and the blocks share them,
// so each dialog starts from what the previous one left unless a value is set anew.
TEST(MeteringForms, PointDialogTypes) {
    FormsDb db;
    // Starts as 0 on purpose: the type stored after OK then has to come from the controller's
    // type, not from the value passed in.
    int32_t type = 0, constant = 1000;
    std::string address = "-1", password = "pw";
    // Under the maker's controller: fixed to its point type, only the point choice visible.
    {
        WhenModal answer([](QWidget *dlg) {
            EXPECT_EQ(dlg->windowTitle(), "Редактирование свойств точки учета АСКУЭ");
            auto *list = child<QComboBox>(dlg, "cbTypeTU");
            EXPECT_EQ(list->currentText(), "Точка учета УСПД ВЕРАН");
            EXPECT_FALSE(list->isEnabled());
            EXPECT_EQ(child<QGroupBox>(dlg, "GroupBoxMERC230")->title(), "Точка учёта");
            EXPECT_EQ(child<QLineEdit>(dlg, "JLogicTUEdit")->text(), "Точка учёта не выбрана");
            EXPECT_TRUE(shown(dlg, "JLogicTUButton"));
            EXPECT_FALSE(shown(dlg, "EditMerc230addr"));
            EXPECT_FALSE(shown(dlg, "EditMerc230Passw"));
            EXPECT_FALSE(shown(dlg, "ComboBoxMerc230Const"));
            EXPECT_FALSE(shown(dlg, "lblUM_31hint"));
            look(dlg, "Metering_TFormTU_jlogic");
            QTest::mouseClick(child<QPushButton>(dlg, "ButtonOk"), Qt::LeftButton);
        });
        EXPECT_EQ(journalcore::EditTuDialog(2001, uspdOf(3, 2, 5), false, type, address, password, constant), 1);
    }
    // The list was disabled, so nobody picked this: a controller of type 3 forces point type 4.
    EXPECT_EQ(type, 4);
    // Under UM-31: nothing but the note.
    {
        WhenModal answer([](QWidget *dlg) {
            EXPECT_EQ(child<QComboBox>(dlg, "cbTypeTU")->currentText(), "Точка учета УМ-31");
            EXPECT_TRUE(shown(dlg, "lblUM_31hint"));
            EXPECT_FALSE(shown(dlg, "GroupBoxMERC230"));
            look(dlg, "Metering_TFormTU_um31");
            QTest::mouseClick(child<QPushButton>(dlg, "ButtonOk"), Qt::LeftButton);
        });
        EXPECT_EQ(journalcore::EditTuDialog(2001, uspdOf(4), false, type, address, password, constant), 1);
    }
    // Goes from 4 to 5 in the same way, so a type left over from another controller is replaced on
    // OK.
    EXPECT_EQ(type, 5);
    // A point type the GSM controller has no entry for: no selection, stored as -1.
    type = 4;
    {
        WhenModal answer([](QWidget *dlg) {
            EXPECT_EQ(child<QComboBox>(dlg, "cbTypeTU")->currentIndex(), -1);
            QTest::mouseClick(child<QPushButton>(dlg, "ButtonOk"), Qt::LeftButton);
        });
        EXPECT_EQ(journalcore::EditTuDialog(2005, uspdOf(1), false, type, address, password, constant), 1);
    }
    EXPECT_EQ(type, -1);
    // A meter: the address must be a whole number before OK takes anything.
    type = 1;
    address = "17";
    {
        WhenModal answer([&](QWidget *dlg) {
            EXPECT_EQ(child<QComboBox>(dlg, "ComboBoxMerc230Const")->currentText(), "1000");
            EXPECT_EQ(child<QLineEdit>(dlg, "EditMerc230Passw")->echoMode(), QLineEdit::Password);
            auto *addr = child<QLineEdit>(dlg, "EditMerc230addr");
            // Selecting the text makes the typed characters replace the old address; otherwise
            // "17" would become "171x".
            addr->selectAll();
            QTest::keyClicks(addr, "1x");
            look(dlg, "Metering_TFormTU_meter");
            QTest::mouseClick(child<QPushButton>(dlg, "ButtonOk"), Qt::LeftButton);
            // A refused OK leaves the dialog open, reports once and puts the cursor back into the
            // address field.
            EXPECT_TRUE(dlg->isVisible());
            ASSERT_EQ(db.project.messages.size(), 1u);
            EXPECT_EQ(db.project.messages[0], "Внимание: Адрес должен быть целым числом");
            EXPECT_TRUE(addr->hasFocus());
            // Removes the "x" alone: "1x" becomes "1", and the next key makes it "19".
            QTest::keyClick(addr, Qt::Key_Backspace);
            QTest::keyClicks(addr, "9");
            pick(child<QComboBox>(dlg, "cbTypeTU"), 3);
            QTest::mouseClick(child<QPushButton>(dlg, "ButtonOk"), Qt::LeftButton);
        });
        EXPECT_EQ(journalcore::EditTuDialog(2005, uspdOf(1), false, type, address, password, constant), 1);
    }
    // Entry 3 of this list is stored as type 3, and the change is taken together with the
    // corrected address.
    EXPECT_EQ(type, 3);
    EXPECT_EQ(address, "19");
    // Read-only.
    {
        WhenModal answer([](QWidget *dlg) {
            EXPECT_EQ(dlg->windowTitle(), "Свойства точки учета АСКУЭ");
            EXPECT_FALSE(shown(dlg, "ButtonOk"));
            EXPECT_EQ(child<QPushButton>(dlg, "ButtonCancel")->text(), "Закрыть");
            // The whole group is disabled here, while the controller dialog makes its phone field
            // read-only.
            EXPECT_FALSE(child<QGroupBox>(dlg, "GroupBoxMERC230")->isEnabled());
            QTest::mouseClick(child<QPushButton>(dlg, "ButtonCancel"), Qt::LeftButton);
        });
        EXPECT_EQ(journalcore::EditTuDialog(2005, uspdOf(1), true, type, address, password, constant), 2);
    }
}

// Runs the button through each condition it needs: a controller for the point, an archive for that
// controller, and an archive library. The first one missing ends in a message; with all three the
// archive test is opened.
TEST(MeteringForms, PointDialogArchiveTest) {
    FormsDb db;
    std::string opened;
    // Takes the place of the archive dialog and joins its arguments into one string, so a single
    // comparison covers their values and order.
    journalcore::meteringDialogs().testArchive = [&](int32_t id, int32_t value, const std::string &uspd,
                                                     const std::string &tu, const std::string &ref) {
        opened = std::to_string(id) + "|" + std::to_string(value) + "|" + uspd + "|" + tu + "|" + ref;
    };
    struct Case {
        int32_t point;
        bool reader;
        const char *message;
    };
    for (const Case &c : {Case{2003, true, " Ошибка!: Данная точка учёта не привязана к УСПД"},
                          Case{2005, true, " Ошибка!: УСПД 'УСПД 1' не привязано к БД АСКУЭ"},
                          Case{2001, false, " Ошибка!: Не инициализирована библиотека TPR_access.dll"},
                          Case{2001, true, ""}}) {
        // Point 2001 occurs twice in the table, so the trace alone does not tell its two cases
        // apart; the expected message does.
        SCOPED_TRACE(c.point);
        db.project.messages.clear();
        opened.clear();
        // The reader counts as present as soon as this hook is set. It returns false here, so the
        // last case also shows that an archive without a known name is still opened by its
        // reference. The explicit std::function is needed because a lambda and nullptr have no
        // common type.
        journalcore::meteringLibraries().dbName =
            c.reader ? std::function<bool(const std::string &, std::string &)>(
                           [](const std::string &, std::string &) { return false; })
                     : nullptr;
        TFormTU dlg;
        dlg.RecordId = c.point;
        dlg.show();
        QTest::mouseClick(dlg.TestDBASCUEButton, Qt::LeftButton);
        if (*c.message) {
            // A refused case gives exactly one message and never reaches testArchive.
            ASSERT_EQ(db.project.messages.size(), 1u);
            EXPECT_EQ(db.project.messages[0], c.message);
            EXPECT_TRUE(opened.empty());
        } else {
            EXPECT_TRUE(db.project.messages.empty());
            // Both names and the reference are found from the point id alone: 2001 gives "Ввод 1"
            // and controller 1002, which gives "УСПД 2" and its DB_TP.
            EXPECT_EQ(opened, "2001|0|УСПД 2|Ввод 1|{6F1C}");
        }
    }
}

TEST(MeteringForms, ReadingsList) {
    FormsDb db;
    // The order matters: the pass without the right changes nothing, so the second pass still
    // finds the three original readings before it deletes one and adds another.
    for (const bool granted : {false, true}) {
        SCOPED_TRACE(granted);
        // Captures the flag by value, as the hook stays installed after the loop variable is gone.
        // Any action other than InputIndicators is refused.
        journalcore::coreProfile().checkAction = [granted](const std::string &action, bool, bool) {
            return granted && action == "InputIndicators";
        };
        TFormIndicator w;
        w.RecordId = 2001;
        // Kept in step with the right above, so the window's mode and the permission never
        // disagree in this test.
        w.ViewOnly = !granted;
        WhenModal answer([&](QWidget *dlg) {
            EXPECT_EQ(dlg->windowTitle(), granted ? "Редактирование показаний" : "Просмотр показаний");
            auto *list = child<QTreeWidget>(dlg, "ListView1");
            // Only the first days of months, newest first.
            ASSERT_EQ(list->topLevelItemCount(), 2);
            EXPECT_EQ(list->topLevelItem(0)->text(1), "01.12.2026");
            EXPECT_EQ(list->topLevelItem(0)->text(3), "T2");
            // The stored 1234.5 is shown with a comma and two decimals; tariff 0 stands for the
            // sum and is written as a word, not as "T0".
            EXPECT_EQ(list->topLevelItem(1)->text(2), "1234,50");
            EXPECT_EQ(list->topLevelItem(1)->text(3), "Сумм.");
            EXPECT_EQ(child<QPushButton>(dlg, "ButtonAdd")->isEnabled(), granted);
            // Clears the first-day filter, which brings in the reading of 2 December at the top.
            QTest::mouseClick(child<QCheckBox>(dlg, "CheckBoxFirstDay"), Qt::LeftButton);
            ASSERT_EQ(list->topLevelItemCount(), 3); // every kind of reading
            EXPECT_EQ(list->topLevelItem(0)->text(1), "02.12.2026");
            // Something has to be selected before the state of the delete button says anything
            // about the right.
            list->setCurrentItem(list->topLevelItem(0));
            EXPECT_EQ(child<QPushButton>(dlg, "ButtonDelete")->isEnabled(), granted);
            look(dlg, granted ? "Metering_TFormIndicator_edit" : "Metering_TFormIndicator_view");
            if (granted) {
                // Delete the newest after the question.
                QTest::mouseClick(child<QPushButton>(dlg, "ButtonDelete"), Qt::LeftButton);
                ASSERT_FALSE(db.project.messages.empty());
                EXPECT_EQ(db.project.messages.back(),
                          "Внимание: Вы действительно хотите удалить показание за дату \"02.12.2026\" ?");
                // The list is refilled after the question is answered: three rows become two.
                EXPECT_EQ(list->topLevelItemCount(), 2);
                // Add one by hand.
                WhenModal entry([](QWidget *e) {
                    EXPECT_EQ(e->windowTitle(), "Добавление показания");
                    // Proposes the first day of the current month, not today's 29 December.
                    EXPECT_EQ(child<QDateEdit>(e, "DateInd")->date(), QDate(2026, 12, 1));
                    auto *value = child<QLineEdit>(e, "ValueInd");
                    value->selectAll();
                    QTest::keyClicks(value, "1400,25");
                    // A comma typed on the keyboard turns into a point. Text set from code is not
                    // converted, and ReadingEntryChecks uses that to get a comma into the field.
                    EXPECT_EQ(value->text(), "1400.25");
                    pick(child<QComboBox>(e, "ComboBoxTarif"), 1);
                    look(e, "Metering_TFormAddEditInd");
                    QTest::mouseClick(child<QPushButton>(e, "ButtonOk"), Qt::LeftButton);
                });
                QTest::mouseClick(child<QPushButton>(dlg, "ButtonAdd"), Qt::LeftButton);
                EXPECT_TRUE(entry.ran());
                EXPECT_EQ(list->topLevelItemCount(), 3);
            }
            QTest::mouseClick(child<QPushButton>(dlg, "ButtonClose"), Qt::LeftButton);
        });
        // Blocks until the callback presses ButtonClose, so the checks inside have finished when
        // it returns.
        w.Show();
        EXPECT_TRUE(answer.ran());
    }
    // Reading 3 was deleted and the added one has an id from 100 up, so ordering by id puts the
    // new row last, at index 2.
    const auto rows = jdb_test::rows(db.project.dbFile, "SELECT IND_DATE, TARIF, IND_VALUE, IND_TYPE FROM INDICATORS "
                                                        "WHERE ID_DOC_RECORD = 2001 ORDER BY ID");
    ASSERT_EQ(rows.size(), 3u);
    // The first 15 characters cover the date, the tariff and "14"; the rest of the number is left
    // unchecked.
    EXPECT_EQ(rows[2].substr(0, 15), "2026-12-01|1|14") << rows[2];
    EXPECT_EQ(rows[2].substr(rows[2].size() - 1), "|") << "IND_TYPE is not written: " << rows[2];
}

// The dialog is opened with show(), not as a modal window, so clicks return at once and the test
// can go on using its widgets directly.
TEST(MeteringForms, ReadingEntryChecks) {
    FormsDb db;
    TFormAddEditInd dlg;
    // A first day of the month keeps the date question out of the way, so the one message of each
    // round is about the number.
    dlg.DateInd->setDate(QDate(2026, 12, 1));
    dlg.show();
    // A pasted comma is no number; an empty text neither.
    for (const char *text : {"12,5", "", "abc"}) {
        // Emptied each round, so the count of 1 belongs to the current text.
        db.project.messages.clear();
        dlg.ValueInd->setText(text);
        QTest::mouseClick(dlg.ButtonOk, Qt::LeftButton);
        ASSERT_EQ(db.project.messages.size(), 1u) << text;
        EXPECT_EQ(db.project.messages[0], "Внимание: Некоррекное число для показаний!");
        EXPECT_TRUE(dlg.isVisible());
    }
    // Not the first day: asked; Cancel keeps every entry.
    dlg.ValueInd->setText("12.5");
    // The value is now valid, which leaves the date as the one thing to ask about.
    dlg.DateInd->setDate(QDate(2026, 12, 2));
    db.project.messages.clear();
    // Answers the following message with Cancel; 1 further down stands for agreeing.
    db.project.answer = 2;
    QTest::mouseClick(dlg.ButtonOk, Qt::LeftButton);
    ASSERT_EQ(db.project.messages.size(), 1u);
    EXPECT_NE(db.project.messages[0].find("Вводятся показания не за первое число!"), std::string::npos);
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(dlg.ValueInd->text(), "12.5");
    EXPECT_EQ(dlg.DateInd->date(), QDate(2026, 12, 2));
    // Nothing is typed again: the entries kept after Cancel must be enough for the second OK to
    // close the dialog with 1.
    db.project.answer = 1;
    QTest::mouseClick(dlg.ButtonOk, Qt::LeftButton);
    EXPECT_EQ(dlg.result(), 1);
}

// The chosen mode and dates end up in the globals IndProcessMode, IndDate1 and IndDate2, which
// IndColumnTitle reads for its dates, so the titles can be checked only after OK has stored them.
TEST(MeteringForms, AnalysisDialogs) {
    FormsDb db;
    // Replaces the fixture's December clock: in January the month before lies in the previous
    // year, which is the case worth checking.
    journalcore::filterClock() = [] { return platform::format::encodeDateTime(2027, 1, 15, 9); };
    TFormProcessIndicators dlg;
    dlg.show();
    EXPECT_EQ(dlg.cbTypeIndProcess->currentIndex(), 2);
    // Counted from the clock: 15 January gives the first of that month.
    EXPECT_EQ(dlg.Date1->date(), QDate(2027, 1, 1));
    EXPECT_FALSE(dlg.Date2->isVisible());
    // Entry 3 needs a period, so the second date appears and the first moves back a month: 1
    // December to 1 January.
    pick(dlg.cbTypeIndProcess, 3);
    EXPECT_EQ(dlg.LabelDate1->text(), "Начало:");
    EXPECT_EQ(dlg.Date1->date(), QDate(2026, 12, 1)); // January goes back to December
    EXPECT_EQ(dlg.Date2->date(), QDate(2027, 1, 1));
    look(&dlg, "Metering_TFormProcessIndicators");
    pick(dlg.cbTypeIndProcess, 1);
    EXPECT_FALSE(dlg.Date1->isVisible());
    QTest::mouseClick(dlg.ButtonOk, Qt::LeftButton);
    // The mode is the position in the list, here 1.
    EXPECT_EQ(journalcore::IndProcessMode, 1);
    EXPECT_EQ(journalcore::IndDate1, platform::format::encodeDateTime(2026, 12, 1)); // hidden dates stored
    EXPECT_EQ(journalcore::IndDate2, platform::format::encodeDateTime(2027, 1, 1));
    // Mode 3 uses both stored dates, while the call for mode 4 below uses the second one alone.
    // The mode is passed in, so the stored mode 1 plays no part.
    EXPECT_EQ(IndColumnTitle(3, false), "Потребление с 01.12.2026 по 01.01.2027");
    EXPECT_EQ(IndColumnTitle(4, true), "Показания за 01.01.2027");
    // The fixture does not reset this global, and the check at the end needs a known value to show
    // that the next dialog leaves it alone.
    journalcore::IndProcessMode = 0;

    TFormProcessConsumers cons;
    cons.show();
    look(&cons, "Metering_TFormProcessConsumers");
    pick(cons.cbTypeConsProcess, 2);
    // Apply closes this dialog with the result of Cancel, so a caller that looks at the result
    // must not expect 1 here.
    QTest::mouseClick(cons.ButtonApply, Qt::LeftButton);
    EXPECT_EQ(cons.result(), 2); // applying counts as cancel
    EXPECT_EQ(journalcore::IndProcessMode, 0);
}

} // namespace
