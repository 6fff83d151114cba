// The reference-book chooser and the filter editor against a journal database of the creation
// script (its FILTER_TYPES, FILTER_DATA_TYPE rows and the DOC_FILTERS insert trigger).
#include "DocFilterCfg.h"
#include "EditorsFixture.h"
#include "ModalWindow.h"
#include "RecordEditors.h"
#include "Screenshot.h"
#include "SelDirElmnt.h"

#include "BuildProfile.h"
#include "JournalFilters.h"

#include "Platform/Cp1251.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimeEdit>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace editors_test;
using testing_support::WhenModal;

namespace {

QStringList texts(QTreeWidget *t, int column) {
    QStringList out;
    for (int i = 0; i < t->topLevelItemCount(); ++i)
        out << t->topLevelItem(i)->text(column);
    return out;
}

QStringList items(QComboBox *c) {
    QStringList out;
    for (int i = 0; i < c->count(); ++i)
        out << c->itemText(i);
    return out;
}

} // namespace

TEST(DirChooser, NestedFoldersColoursAndIcons) {
    Fixture fx;
    // Off: only the folder's own records, no expand button.
    ShowNestedDirR = false;
    {
        // The first argument is the folder and the second the book whose records are listed; the
        // cases below keep folder 7 and change the book.
        TfrmSelDirElmnt s(7, 71);
        s.show();
        QApplication::processEvents();
        ASSERT_EQ(s.ElTrDirFolders->topLevelItemCount(), 1);
        EXPECT_EQ(s.ElTrDirFolders->topLevelItem(0)->childIndicatorPolicy(), QTreeWidgetItem::DontShowIndicator);
        // Two records share the value "Петров" and both are listed: equal texts are not merged.
        EXPECT_EQ(texts(s.ElTrDirectory, 1).join("|").toStdString(), "Иванов|Петров|Петров"); // sorted by value
        // OK stays off until a record is current, so the dialog cannot be accepted without a
        // choice.
        EXPECT_FALSE(s.BtnOk->isEnabled());
        s.ElTrDirectory->setCurrentItem(s.ElTrDirectory->topLevelItem(0));
        EXPECT_TRUE(s.BtnOk->isEnabled());
    }
    // On: the child folder opens on first expansion, and its own records show when focused.
    ShowNestedDirR = true;
    {
        TfrmSelDirElmnt s(7, 71);
        // The switch is set before the window is built, and a new window is made for each of its
        // two values.
        s.show();
        QApplication::processEvents();
        QTreeWidgetItem *top = s.ElTrDirFolders->topLevelItem(0);
        EXPECT_EQ(top->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
        // One record more than the three above, in line with the single record of the child folder
        // seen further down.
        EXPECT_EQ(texts(s.ElTrDirectory, 1).size(), 4);
        // The expand button is there although the item has no children yet. Checking for zero
        // first proves that it is the expansion that loads them.
        EXPECT_EQ(top->childCount(), 0);
        top->setExpanded(true);
        ASSERT_EQ(top->childCount(), 1);
        EXPECT_EQ(top->child(0)->text(0).toStdString(), "Резерв");
        s.ElTrDirFolders->setCurrentItem(top->child(0));
        EXPECT_EQ(texts(s.ElTrDirectory, 1).join("|").toStdString(), "Сидоров");
        // Changing the folder refills the record list and drops the choice, so OK goes off again.
        EXPECT_FALSE(s.BtnOk->isEnabled());
        // A double click on a record chooses it.
        QTreeWidgetItem *rec = s.ElTrDirectory->topLevelItem(0);
        s.ElTrDirectory->setCurrentItem(rec);
        // Item rectangles are in the coordinates of the viewport, which is why the clicks are sent
        // there and not to the tree itself. The 40 pixels move the point in from the left edge.
        const QRect r = s.ElTrDirectory->visualItemRect(rec);
        QTest::mouseClick(s.ElTrDirectory->viewport(), Qt::LeftButton, {}, QPoint(r.left() + 40, r.center().y()));
        QTest::mouseDClick(s.ElTrDirectory->viewport(), Qt::LeftButton, {}, QPoint(r.left() + 40, r.center().y()));
        // Result 1 is the same as for OK, reached here without touching the button.
        EXPECT_EQ(s.result(), 1);
        EXPECT_EQ(s.Text, "Сидоров");
        EXPECT_EQ(s.ElementId, 801);
    }
    // A colour book paints its rows and returns the colour's name.
    std::string text, second, shot;
    int32_t id = 0;
    {
        // The handler has to be in place before SelectDirElement is called, because that call does
        // not return until the dialog closes. It must also close the dialog, or the test would
        // hang there.
        WhenModal w([&](QWidget *d) {
            auto *s = static_cast<TfrmSelDirElmnt *>(d);
            QTreeWidget *t = s->ElTrDirectory;
            for (int i = 0; i < t->topLevelItemCount(); ++i)
                if (t->topLevelItem(i)->text(1) == "Цвет Иванов") {
                    // The painted red, 255, 0, 0, is the same colour that comes back by name as
                    // "clRed" in the second text.
                    EXPECT_EQ(t->topLevelItem(i)->background(1).color(), QColor(255, 0, 0));
                    t->setCurrentItem(t->topLevelItem(i));
                }
            // The result of the grab is kept outside the handler, so the check after the call also
            // proves that the handler ran.
            shot = testing_support::grabToPng(s, "JournalCore_SelDirElmnt_colours");
            s->BtnOk->click();
        });
        EXPECT_EQ(SelectDirElement(7, 73, text, second, id), 1);
    }
    EXPECT_EQ(text, "Цвет Иванов");
    EXPECT_EQ(second, "clRed");
    EXPECT_EQ(id, 702);
    EXPECT_FALSE(shot.empty());
    // An icon book shows the icon and returns its hexadecimal text.
    {
        WhenModal w([&](QWidget *d) {
            auto *s = static_cast<TfrmSelDirElmnt *>(d);
            QTreeWidget *t = s->ElTrDirectory;
            t->setCurrentItem(t->topLevelItem(0));
            EXPECT_FALSE(t->topLevelItem(0)->icon(1).isNull());
            testing_support::grabToPng(s, "JournalCore_SelDirElmnt_icons");
            s->BtnOk->click();
        });
        EXPECT_EQ(SelectDirElement(7, 72, text, second, id), 1);
    }
    EXPECT_EQ(text.rfind("Значок ", 0), 0u);
    EXPECT_EQ(second.rfind("89504E47", 0), 0u) << second; // a PNG's signature in hexadecimal
    // A folder id without a row: nothing to choose, only Cancel.
    {
        WhenModal w([&](QWidget *d) {
            auto *s = static_cast<TfrmSelDirElmnt *>(d);
            EXPECT_EQ(s->ElTrDirFolders->topLevelItemCount(), 0);
            EXPECT_EQ(s->ElTrDirectory->topLevelItemCount(), 0);
            EXPECT_FALSE(s->BtnOk->isEnabled());
            s->BtnCncl->click();
        });
        // The text is preset so that Cancel, result 2, can be shown to leave the caller's variable
        // as it was.
        text = "kept";
        EXPECT_EQ(SelectDirElement(999, 71, text, second, id), 2);
        EXPECT_EQ(text, "kept");
    }
    // No step above, not even the unknown folder, may have raised a message.
    EXPECT_TRUE(fx.project.messages.empty());
}

namespace {

// The dialog over journal 1's fields as the journal window fills it.
struct FilterDialog {
    explicit FilterDialog(Fixture &fx) {
        // The flag is set before Load. The fields are kept by this struct and the dialogs get
        // pointers to them, so a FilterDialog must outlive each dialog it fills.
        fields.UseUserSettings = false;
        EXPECT_EQ(fields.Load(1), 0);
        (void)fx;
    }
    void fill(TfrmDocFilterCfg &d, bool search) {
        // Without search just the filterable fields are offered; with search also those that carry
        // a condition of their own.
        for (TDspField *f : fields.Fields)
            if (f->Filterable || (search && f->OwnFilter))
                d.AddField(QString::fromStdString(f->Name), f);
    }
    TDspField *field(int id) {
        for (TDspField *f : fields.Fields)
            if (f->Id == id)
                return f;
        // An unknown id gives null, which callers must not follow.
        return nullptr;
    }
    fieldlist_t fields;
};

void chooseField(TfrmDocFilterCfg &d, const char *name) {
    // findText gives -1 for a missing name. The ASSERT stops the helper there, before the
    // selection would be cleared, but the calling test itself continues.
    const int i = d.CBoxFields->findText(name);
    ASSERT_GE(i, 0) << name;
    d.CBoxFields->setCurrentIndex(i);
}

void chooseKind(TfrmDocFilterCfg &d, int kind) {
    // The kind is the number stored with the item and not its position in the list, so it is
    // looked up by data.
    const int i = d.CBoxTypeFilter->findData(kind);
    ASSERT_GE(i, 0) << kind;
    d.CBoxTypeFilter->setCurrentIndex(i);
}

std::vector<std::string> storedFilters(Fixture &fx) {
    // Each row comes back as one string with its columns joined by "|", for example
    // "Первый|0|2|1|" followed by the XML. Ordering by NUMBER makes the index in the result equal
    // to the filter's place.
    return jdb_test::rows(fx.project.dbFile,
                          "SELECT NAME, NUMBER, FILTER_TYPE, ID_DOC_FIELD, FILTER_XML FROM DOC_FILTERS ORDER BY NUMBER");
}

} // namespace

TEST(FilterEditor, KindsPerTypeFromTheDatabase) {
    Fixture fx;
    FilterDialog fd(fx);
    TDocFilter filter;
    TfrmDocFilterCfg d;
    // Mode, journal, target filter and fields are all set before show(), and the widgets are
    // examined after the pending events have run.
    d.AddMode = true;
    d.JournalId = 1;
    d.Filter = &filter;
    fd.fill(d, false);
    d.show();
    QApplication::processEvents();
    EXPECT_EQ(d.windowTitle().toStdString(), "Добавление фильтра");
    struct C {
        const char *field;
        std::string kinds;
    };
    const C cases[] = {
        {"Дежурный", "содержит символы|не содержит символы"},
        {"Номер", "равно|больше|больше или равно|меньше|меньше или равно|в диапазоне"},
        {"Дата", "равно|больше|больше или равно|меньше|меньше или равно|в диапазоне|равно текущей дате"},
        {"Время", "равно|больше|больше или равно|меньше|меньше или равно|в диапазоне|равно текущему моменту времени"},
        {"Начало", "равно|больше|больше или равно|меньше|меньше или равно|в диапазоне|равно текущей дате|"
                   "равно текущему моменту времени"},
    };
    for (const C &c : cases) {
        chooseField(d, c.field);
        QStringList k = items(d.CBoxTypeFilter);
        // The names are put in order of their kind numbers, so the check does not depend on the
        // order in which the list shows them. The lookup by text relies on the names within one
        // list being different.
        std::sort(k.begin(), k.end(), [&](const QString &a, const QString &b) {
            return d.CBoxTypeFilter->itemData(d.CBoxTypeFilter->findText(a)).toInt() <
                   d.CBoxTypeFilter->itemData(d.CBoxTypeFilter->findText(b)).toInt();
        });
        EXPECT_EQ(k.join("|").toStdString(), c.kinds) << c.field;
    }
    // A date: kinds 2-7 show a picker, "в диапазоне" two with "с" and "по", kind 8 none.
    chooseField(d, "Дата");
    chooseKind(d, 2);
    // isVisibleTo asks whether the widget would show when the dialog does, which makes the answer
    // independent of the state of the window on the screen.
    EXPECT_TRUE(d.DatePckrBeg->isVisibleTo(&d));
    EXPECT_FALSE(d.DatePckrEnd->isVisibleTo(&d));
    chooseKind(d, 7);
    // Kind 7 is the range, the one kind that needs the second picker and the labels.
    EXPECT_TRUE(d.DatePckrEnd->isVisibleTo(&d));
    EXPECT_TRUE(d.LblBeg->isVisibleTo(&d));
    chooseKind(d, 8);
    EXPECT_FALSE(d.DatePckrBeg->isVisibleTo(&d));
    // A date and time with a range: two pairs.
    chooseField(d, "Начало");
    chooseKind(d, 7);
    for (QWidget *w : std::initializer_list<QWidget *>{d.DatePckrBeg, d.TimePckrBeg, d.DatePckrEnd, d.TimePckrEnd})
        EXPECT_TRUE(w->isVisibleTo(&d)) << w->objectName().toStdString();
    testing_support::grabToPng(&d, "JournalCore_DocFilterCfg_range");
    // OK needs a name outside search.
    EXPECT_FALSE(d.BtnOk->isEnabled());
    // The name is the last thing missing: field and kind have been chosen, and typing a single
    // letter turns OK on.
    typeText(d.EdFilterName, "Ф");
    EXPECT_TRUE(d.BtnOk->isEnabled());
}

TEST(FilterEditor, StoredFilterXmlPerTypeAndKind) {
    Fixture fx;
    FilterDialog fd(fx);
    const auto &fs = journalcore::journalFormat();
    // These two moments must agree with the values given to the pickers in the loop below; the
    // expected XML of the range over "Начало" is built from them.
    const double beg = platform::format::encodeDateTime(2026, 12, 29, 10, 15);
    const double end = platform::format::encodeDateTime(2026, 12, 31, 18, 0);
    const std::string begC = platform::format::formatDateTime("c", beg, fs);
    const std::string endC = platform::format::formatDateTime("c", end, fs);
    struct C {
        const char *field;
        int kind;
        const char *beg, *end; // typed texts
        // Beg holds the first value and End the second, and an attribute without a value is left
        // out. A typed "2.5" is stored as "2,5", a date field keeps the date without the time, and
        // a reference stores the record's id, 202, in Beg and its shown text in End.
        std::string xml;       // empty: refused
    };
    const C cases[] = {
        {"Номер", 3, "5", "", "<FILTER_XML Beg=\"5\"/>"},
        {"Номер", 7, "1", "9", "<FILTER_XML Beg=\"1\" End=\"9\"/>"},
        {"Нагрузка", 2, "2.5", "", "<FILTER_XML Beg=\"2,5\"/>"},
        {"Нагрузка", 2, "abc", "", ""},
        {"Дежурный", 10, "Пет", "", "<FILTER_XML Beg=\"Пет\"/>"},
        {"Дата", 8, "", "", "<FILTER_XML/>"},
        {"Дата", 4, "", "", "<FILTER_XML Beg=\"29.12.2026\"/>"},
        {"Начало", 7, "", "", "<FILTER_XML Beg=\"" + begC + "\" End=\"" + endC + "\"/>"},
        {"Подстанция", 1, "", "", "<FILTER_XML Beg=\"202\" End=\"ПС Южная\"/>"},
    };
    // The counter makes each filter's name different: "Фильтр 1", "Фильтр 2" and so on.
    int n = 0;
    for (const C &c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + std::to_string(c.kind) + " " + c.beg);
        TDocFilter filter;
        TfrmDocFilterCfg d;
        d.AddMode = true;
        d.JournalId = 1;
        d.Filter = &filter;
        fd.fill(d, false);
        d.show();
        QApplication::processEvents();
        typeText(d.EdFilterName, QString("Фильтр %1").arg(++n));
        chooseField(d, c.field);
        chooseKind(d, c.kind);
        // Text is typed just where the chosen field and kind show an edit box; for the other cases
        // the table's texts are empty.
        if (d.EdBeg->isVisibleTo(&d))
            typeText(d.EdBeg, c.beg);
        if (d.EdEnd->isVisibleTo(&d))
            QTest::keyClicks(d.EdEnd, c.end);
        // The pickers are set in every case, even where they are hidden, so the expected XML also
        // proves that unused values do not leak in: kind 8 must still give an empty element.
        d.DatePckrBeg->setDate(QDate(2026, 12, 29));
        d.TimePckrBeg->setTime(QTime(10, 15));
        d.DatePckrEnd->setDate(QDate(2026, 12, 31));
        d.TimePckrEnd->setTime(QTime(18, 0));
        if (d.CBoxRefValues->isVisibleTo(&d)) {
            // The referenced journal's records, sorted by their text.
            EXPECT_EQ(items(d.CBoxRefValues).join("|").toStdString(), "ПС Западная|ПС Северная|ПС Южная");
            // The record is chosen by its text, so the id stored for it has to come from the
            // dialog.
            d.CBoxRefValues->setCurrentIndex(d.CBoxRefValues->findText("ПС Южная"));
        }
        // Cleared just before the click, so that whatever is counted afterwards comes from OK.
        fx.project.messages.clear();
        d.BtnOk->click();
        if (c.xml.empty()) {
            // A refused value keeps the dialog open with a single message, and the caller's filter
            // stays as it was made, with kind 0.
            EXPECT_TRUE(d.isVisible());
            ASSERT_EQ(fx.project.messages.size(), 1u);
            EXPECT_EQ(fx.project.messages[0], "Ошибка!: Некорректный ввод данных для значения поля!");
            EXPECT_EQ(filter.Kind, 0);
            continue;
        }
        EXPECT_EQ(d.result(), 1);
        EXPECT_TRUE(fx.project.messages.empty()) << fx.project.messages.front();
        EXPECT_EQ(filter.Kind, c.kind);
        EXPECT_EQ(filter.FieldId, fd.field(filter.FieldId)->Id);
        EXPECT_EQ(filter.FILTER_XML.toStdString(), c.xml);
        // FilterId was not set by the test: after OK it holds the id of the new row, by which the
        // row is found here. The last column shows that a new filter is stored as not active.
        const auto rows = jdb_test::rows(fx.project.dbFile, "SELECT FILTER_XML, FILTER_TYPE, FILTER_ACTIVE FROM DOC_FILTERS WHERE ID = ?",
                                         {int64_t(d.FilterId)});
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0], c.xml + "|" + std::to_string(c.kind) + "|0");
    }
}

TEST(FilterEditor, NumbersFromTheTriggerAndEditing) {
    Fixture fx;
    FilterDialog fd(fx);
    // No kind is chosen here, so the 2 in the stored rows is the one the dialog preselects for
    // "Номер".
    auto add = [&](const char *name, int position) {
        TDocFilter filter;
        TfrmDocFilterCfg d;
        d.AddMode = true;
        d.JournalId = 1;
        d.Position = position;
        d.Filter = &filter;
        fd.fill(d, false);
        d.show();
        QApplication::processEvents();
        typeText(d.EdFilterName, name);
        chooseField(d, "Номер");
        QTest::keyClicks(d.EdBeg, "1");
        d.BtnOk->click();
        EXPECT_EQ(d.result(), 1);
        return d.FilterId;
    };
    // Position -1 means that no filter is selected, and the new one goes to the end: these three
    // get the numbers 0, 1 and 2.
    add("Первый", -1);
    add("Второй", -1);
    add("Третий", -1);
    // With the first selected (position 0) the new one takes NUMBER 1 and the rest move down.
    const int32_t between = add("Между", 0);
    EXPECT_EQ(storedFilters(fx), (std::vector<std::string>{"Первый|0|2|1|<FILTER_XML Beg=\"1\"/>",
                                                           "Между|1|2|1|<FILTER_XML Beg=\"1\"/>",
                                                           "Второй|2|2|1|<FILTER_XML Beg=\"1\"/>",
                                                           "Третий|3|2|1|<FILTER_XML Beg=\"1\"/>"}));
    // The same rows as isql-fb reads them.
    QProcess isql;
    // The client is told to use WIN1251, so its output has to be converted before it is compared.
    isql.start("isql-fb", {"-q", "-ch", "WIN1251", "-user", "SYSDBA", QString::fromStdString(fx.project.dbFile)});
    // LIST mode prints each column as a name and value pair on its own line. Once simplified() has
    // folded the white space, the whole result can be compared as one line.
    isql.write("SET LIST ON; SELECT NAME, NUMBER FROM DOC_FILTERS ORDER BY NUMBER;\n");
    isql.closeWriteChannel();
    ASSERT_TRUE(isql.waitForFinished(60000));
    const QString listed =
        QString::fromStdString(platform::fromCp1251(isql.readAllStandardOutput().toStdString())).simplified();
    EXPECT_EQ(listed.toStdString(), "NAME Первый NUMBER 0 NAME Между NUMBER 1 NAME Второй NUMBER 2 NAME Третий NUMBER 3");
    // Edit: the stored values shown, the change written.
    TDocFilter filter{1, 8, 2, true, QByteArray("<FILTER_XML Beg=\"1\"/>")};
    {
        TfrmDocFilterCfg d;
        // AddMode is left off, so the dialog edits the row with this id and takes its first values
        // from Filter and from the preset name.
        d.FilterId = between;
        d.EdFilterName->setText("Между");
        d.JournalId = 1;
        d.Filter = &filter;
        fd.fill(d, false);
        d.show();
        QApplication::processEvents();
        EXPECT_EQ(d.windowTitle().toStdString(), "Свойства фильтра");
        EXPECT_EQ(d.CBoxFields->currentText().toStdString(), "Номер");
        EXPECT_EQ(d.CBoxTypeFilter->currentData().toInt(), 2);
        EXPECT_EQ(d.EdBeg->text().toStdString(), "1");
        d.EdBeg->setText("42");
        d.BtnOk->click();
        EXPECT_EQ(d.result(), 1);
    }
    EXPECT_TRUE(filter.Active); // the dialog leaves it
    // Index 1 is the row with NUMBER 1. Its name, number, kind and field are unchanged; just the
    // value went from 1 to 42.
    EXPECT_EQ(storedFilters(fx)[1], "Между|1|2|1|<FILTER_XML Beg=\"42\"/>");
    // A failed write, then Cancel: the caller's filter and the row keep their old values.
    {
        TfrmDocFilterCfg d;
        d.FilterId = between;
        d.EdFilterName->setText(QString(300, QChar(u'я'))); // longer than the column
        d.JournalId = 1;
        d.Filter = &filter;
        fd.fill(d, false);
        d.show();
        QApplication::processEvents();
        // Field and value are changed as well as the name, so a dialog that copied its input to
        // the caller before the write succeeded would be caught below.
        chooseField(d, "Нагрузка");
        QTest::keyClicks(d.EdBeg, "3.5");
        fx.project.messages.clear();
        d.BtnOk->click();
        ASSERT_EQ(fx.project.messages.size(), 1u);
        // Just the beginning is compared, because the database's own error text follows it.
        EXPECT_EQ(fx.project.messages[0].rfind("Ошибка!: Ошибка при записи изменений в БД:\n", 0), 0u);
        // After a failed write the dialog stays open, which is what lets the user correct the
        // input or cancel.
        EXPECT_TRUE(d.isVisible());
        d.BtnCncl->click();
    }
    // Still field 1, "Номер", although "Нагрузка" was selected when the write failed.
    EXPECT_EQ(filter.FieldId, 1);
    EXPECT_EQ(filter.DataType, 8);
    EXPECT_EQ(filter.FILTER_XML.toStdString(), "<FILTER_XML Beg=\"42\"/>");
    EXPECT_EQ(storedFilters(fx)[1], "Между|1|2|1|<FILTER_XML Beg=\"42\"/>");
    // A stored reference whose record is gone: "Запись не найдена", refused until another is chosen.
    TDocFilter ref{9, 102, 1, false, QByteArray("<FILTER_XML Beg=\"999\" End=\"Снесена\"/>")};
    {
        TfrmDocFilterCfg d;
        d.FilterId = between;
        d.EdFilterName->setText("Ссылка");
        d.JournalId = 1;
        d.Filter = &ref;
        fd.fill(d, false);
        d.show();
        QApplication::processEvents();
        EXPECT_EQ(d.CBoxRefValues->currentText().toStdString(), "Запись не найдена");
        fx.project.messages.clear();
        d.BtnOk->click();
        // Pressing OK on the placeholder raises one message and closes nothing; once a real record
        // is chosen, the same dialog can be accepted.
        EXPECT_EQ(fx.project.messages.size(), 1u);
        EXPECT_TRUE(d.isVisible());
        d.CBoxRefValues->setCurrentIndex(d.CBoxRefValues->findText("ПС Северная"));
        d.BtnOk->click();
        EXPECT_EQ(d.result(), 1);
    }
    // Both halves are replaced together, the id by 201 and the text by that of the chosen record.
    EXPECT_EQ(ref.FILTER_XML.toStdString(), "<FILTER_XML Beg=\"201\" End=\"ПС Северная\"/>");
}

TEST(FilterEditor, SearchModeAndOwnFilters) {
    Fixture fx;
    FilterDialog fd(fx);
    // A metering field with a condition of its own.
    TDspStringField own;
    // The field is built by hand and is not among the journal's fields, so it is added to each
    // dialog separately. It must outlive them, since they get its address.
    own.Id = 77;
    own.Name = "Счётчик";
    own.DataType = 151;
    own.OwnFilter = true;
    own.Filterable = false;
    own.OwnFilterText = "A+ < 100";
    // Add and edit mode never offer it.
    {
        TDocFilter filter;
        TfrmDocFilterCfg d;
        d.AddMode = true;
        d.Filter = &filter;
        fd.fill(d, false);
        // It is added directly, past the check in fill(), so its absence from the list shows that
        // the dialog itself turns it away.
        d.AddField("Счётчик", &own);
        d.show();
        QApplication::processEvents();
        EXPECT_EQ(d.CBoxFields->findText("Счётчик"), -1);
    }
    // Search: no name needed, the own condition handed back with Beg = End.
    TDocFilter search;
    {
        TfrmDocFilterCfg d;
        // Search mode gets neither a journal id nor a filter id: the outcome goes to the caller's
        // filter alone.
        d.SearchMode = true;
        d.Filter = &search;
        fd.fill(d, true);
        d.AddField("Счётчик", &own);
        d.show();
        QApplication::processEvents();
        EXPECT_EQ(d.windowTitle().toStdString(), "Условие поиска (фильтрации)");
        EXPECT_FALSE(d.EdFilterName->isEnabled());
        EXPECT_TRUE(d.DuplicateCheckBox->isVisibleTo(&d));
        chooseField(d, "Счётчик");
        // For such a field the list of kinds becomes an edit line that holds the condition's text.
        EXPECT_TRUE(d.CBoxTypeFilter->isEditable());
        EXPECT_EQ(d.CBoxTypeFilter->currentText().toStdString(), "A+ < 100");
        d.CBoxTypeFilter->setEditText("A+ < 200");
        testing_support::grabToPng(&d, "JournalCore_DocFilterCfg_search");
        d.BtnOk->click();
        EXPECT_EQ(d.result(), 1);
    }
    // Kind -1 marks a condition of the field's own, as opposed to one of the numbered kinds from
    // the database.
    EXPECT_EQ(search.Kind, -1);
    EXPECT_EQ(search.FieldId, 77);
    // The edited condition is written back into the field as plain text, while the XML below
    // carries it escaped, with "<" as "&lt;".
    EXPECT_EQ(own.OwnFilterText, "A+ < 200");
    EXPECT_EQ(search.FILTER_XML.toStdString(), "<FILTER_XML Beg=\"A+ &lt; 200\" End=\"A+ &lt; 200\"/>");
    // Duplicates: kind -2, the condition left as it was.
    {
        TfrmDocFilterCfg d;
        d.SearchMode = true;
        // The filter still holds the result of the previous search, which is what lets the checks
        // below tell replaced members from kept ones.
        d.Filter = &search;
        fd.fill(d, true);
        d.show();
        QApplication::processEvents();
        chooseField(d, "Дежурный");
        // The point lies near the left edge, where the tick box is drawn, since the middle of a
        // wide check box may miss its active part.
        QTest::mouseClick(d.DuplicateCheckBox, Qt::LeftButton, {}, QPoint(5, 8));
        // Looking for duplicates needs no comparison, so the list of kinds goes away.
        EXPECT_FALSE(d.CBoxTypeFilter->isVisibleTo(&d));
        d.BtnOk->click();
        EXPECT_EQ(d.result(), 1);
    }
    EXPECT_EQ(search.Kind, -2);
    // Kind and field are replaced, 6 being "Дежурный", but the XML is still that of field 77. With
    // kind -2 the XML therefore says nothing about the search.
    EXPECT_EQ(search.FieldId, 6);
    EXPECT_EQ(search.FILTER_XML.toStdString(), "<FILTER_XML Beg=\"A+ &lt; 200\" End=\"A+ &lt; 200\"/>");
    // Nothing is stored in search mode.
    EXPECT_TRUE(storedFilters(fx).empty());
}
