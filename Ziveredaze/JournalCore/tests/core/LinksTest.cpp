// Value forms of the richer types, references to other journals against a journal database, the
// archive-parameter field and the rights source under the profiles of the three deliverables.
#include "DspField.h"
#include "EdPict.h"
#include "FieldEditors.h"
#include "FormFiles.h"
#include "FrameClr.h"
#include "ModalWindow.h"
#include "JournalDbFixture.h"
#include "JournalFilters.h"

#include "BuildProfile.h"
#include "DataModule.h"
#include "Users.h"

#include "CommonUnits/DA_Types.h"
#include "CommonUnits/Tpracs.h"
#include "CommonUnits/VTDXML.h"
#include "CommonUnits/ZuzudazDll.h"
#include "JVMOI.h"
#include "Platform/Cp1251.h"
#include "TempProject.h"
#include "ZuzudazFixture.h"

#include "Platform/ComponentText/ComponentText.h"

#include <QBuffer>
#include <QFile>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QPushButton>
#include <QToolBar>
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <mutex>
#include <thread>

namespace {

// Runs one statement on its own attachment to the database file and commits before returning, so
// the next transaction of the code under test sees the change. Only the SQL text is converted to
// windows-1251, the character set of the connection. Parameter strings go in as given, so a caller
// decides which encoding a stored record has.
void exec(const std::string &file, const std::string &sql, const fb::Params &params = {}) {
    fb::Attachment db;
    db.attach(file, "SYSDBA", {}, "WIN1251");
    fb::Transaction tr(db);
    tr.execute(platform::toCp1251(sql), params);
    tr.commit();
}

// An absent attribute and an absent node both give an empty string here. A test that has to tell
// absent from empty must check the attribute itself, as the cases below do before they compare the
// value.
std::string attr(const pugi::xml_node &n, const char *name) { return n.attribute(name).value(); }

// ---- value forms ----

TEST(ValueForms, RichTypesRoundTrip) {
    // F9, the Extra and Unit attributes and the element X belong to no field object of this test
    // and show what saving keeps or drops. The icon has an odd number of digits, F5 has a
    // description only, and there is no F6, so the external reference finds nothing.
    const std::string stored =
        "<XML_ATTRIBUTES F1=\"{\\rtf1 Акт}\" F9=\"чужое\">"
        "<F2 Icon=\"0001FFa\" Description=\"Насос\" Extra=\"x\"/>"
        "<F3 DBAlias=\"Архив\" ParamID=\"17\" Cipher=\"P-17\" Unit=\"кВт\"/>"
        "<F4 Color=\"clRed\" Description=\"Авария\"/>"
        "<F5 Description=\"Только описание\"/>"
        "<X a=\"1\"><F2 Icon=\"FF\"/></X></XML_ATTRIBUTES>";
    // Both passes expect the same UTF-8 values and the same saved text, so the encoding of the
    // stored bytes must not show anywhere after loading.
    for (const bool cp1251 : {false, true}) {
        SCOPED_TRACE(cp1251 ? "windows-1251" : "utf-8");
        const std::string bytes = cp1251 ? platform::toCp1251(stored) : stored;
        // The same bytes are read in two ways: the navigator feeds LoadFromNav, which fills what a
        // list shows, and the document feeds LoadFromNode, which also fills the streams and parts
        // that are edited and saved.
        TVTDXML nav;
        nav.ParseMS_(QByteArray::fromStdString(bytes));
        pugi::xml_document doc;
        std::string error;
        ASSERT_TRUE(journalcore::LoadRecordBlob(bytes, doc, error)) << error;
        pugi::xml_node copy = doc.document_element();

        TDspDocField docField;
        // The id must be set before loading or saving, because a field finds its data under the
        // name F plus its id, here F1.
        docField.Id = 1;
        docField.LoadFromNav(0, nav);
        EXPECT_EQ(docField.Value, "<Документ>");
        EXPECT_TRUE(docField.Stream.isEmpty()); // lists do not touch the stream
        docField.LoadFromNode(copy);
        EXPECT_EQ(docField.Stream.toStdString(), "{\\rtf1 Акт}");
        EXPECT_TRUE(docField.HasValue());

        TDspIconField icon;
        icon.Id = 2;
        icon.LoadFromNav(0, nav);
        EXPECT_EQ(icon.Value, "Насос");
        // The list form keeps the stored digits as they are, all seven. LoadFromNode pairs them
        // into 00, 01 and FF and drops the odd last digit, which is why the text saved below is
        // 0001FF.
        EXPECT_EQ(icon.ExtraText, "0001FFa");
        icon.LoadFromNode(copy);
        EXPECT_EQ(icon.Stream, QByteArray::fromHex("0001FF")); // seven digits: three bytes
        // The child F5 has no Icon attribute, so the stream stays empty and the description alone
        // makes the field count as filled.
        TDspIconField descriptionOnly;
        descriptionOnly.Id = 5;
        descriptionOnly.LoadFromNode(copy);
        EXPECT_TRUE(descriptionOnly.Stream.isEmpty());
        EXPECT_TRUE(descriptionOnly.HasValue());

        TDspDBParField param;
        param.Id = 3;
        param.LoadFromNav(0, nav);
        EXPECT_EQ(param.Value, "P-17");
        param.LoadFromNode(copy);
        EXPECT_EQ(param.Param.DBAlias, "Архив");
        EXPECT_EQ(param.Param.ParamID, 17);
        EXPECT_EQ(param.Param.Cipher, "P-17");

        TDspRecColorField colour;
        colour.Id = 4;
        colour.LoadFromNav(0, nav);
        EXPECT_EQ(colour.Value, "Авария");
        EXPECT_EQ(colour.ExtraText, "clRed");
        colour.LoadFromNode(copy);

        TDspExtRefField ext;
        ext.Id = 6;
        ext.LoadFromNav(0, nav);
        EXPECT_EQ(ext.Value, "");

        // Saved twice into the stored element: one child each, foreign attributes and children kept.
        for (int pass = 0; pass < 2; ++pass) {
            // The order of these calls matters for the comparison below, since a child that is
            // written anew lands at the end of the element. The external reference is saved too
            // and must add nothing.
            docField.SaveToNode(copy);
            icon.SaveToNode(copy);
            descriptionOnly.SaveToNode(copy);
            param.SaveToNode(copy);
            colour.SaveToNode(copy);
            ext.SaveToNode(copy);
        }
        // F3 is updated in place and keeps its foreign Unit, while F2, F5 and F4 stand after X in
        // the order they were saved, and F2 has lost Extra. From F2 F3 F4 F5 X, taking each of the
        // three out and appending it gives F3 X F2 F5 F4, and a second pass ends in the same
        // order. The F2 inside X is untouched, so only direct children are matched.
        EXPECT_EQ(journalcore::RecordBlobText(copy),
                  "<XML_ATTRIBUTES F1=\"{\\rtf1 Акт}\" F9=\"чужое\">"
                  "<F3 DBAlias=\"Архив\" ParamID=\"17\" Cipher=\"P-17\" Unit=\"кВт\"/>"
                  "<X a=\"1\"><F2 Icon=\"FF\"/></X>"
                  "<F2 Icon=\"0001FF\" Description=\"Насос\"/>"
                  "<F5 Description=\"Только описание\"/>"
                  "<F4 Color=\"clRed\" Description=\"Авария\"/></XML_ATTRIBUTES>");
    }
}

TEST(ValueForms, EmptyAndClearedRichValues) {
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("XML_ATTRIBUTES");
    root.append_attribute("F1").set_value("");
    TDspDocField d;
    d.Id = 1;
    d.LoadFromNode(root);
    EXPECT_EQ(d.Value, "");
    EXPECT_FALSE(d.HasValue());
    d.SaveToNode(root);
    // The attribute is tested for presence first because pugixml returns an empty string for a
    // missing one as well. An empty document keeps its attribute, unlike an empty journal
    // reference, which removes it.
    EXPECT_TRUE(root.attribute("F1"));
    EXPECT_STREQ(root.attribute("F1").value(), "");

    // A parameter never chosen still writes its child with empty values.
    TDspDBParField p;
    p.Id = 3;
    // The element has no F3 yet, so this load finds nothing and leaves the field at its defaults.
    // The save then creates the child with id 0, and the failing load further down needs that
    // child to exist.
    p.LoadFromNode(root);
    p.SaveToNode(root);
    EXPECT_EQ(journalcore::RecordBlobText(root.child("F3")), "<F3 DBAlias=\"\" ParamID=\"0\" Cipher=\"\"/>");
    // A stored id that is no number fails the load (the record editor reports it).
    root.child("F3").attribute("ParamID").set_value("x");
    EXPECT_THROW(p.LoadFromNode(root), journalfilters::ConversionError);

    // A new row colour starts as the window colour; a cleared one has no colour text.
    TDspRecColorField c;
    EXPECT_EQ(c.ExtraText, "clWindow");
    EXPECT_FALSE(c.HasValue());
    c.ExtraText = "clRed";
    EXPECT_FALSE(c.HasValue()); // a colour without a description counts as no value
    c.Clear();
    EXPECT_EQ(c.ExtraText, "");

    // The icon and the row colour match filters on their description.
    TDspIconField i;
    i.Value = "Насос высокого давления";
    // The value has the word in lower case and the filter has it in upper case, so the comparison
    // must ignore case for Cyrillic letters too.
    EXPECT_TRUE(i.MatchFilter(journalfilters::Contains, "ДАВЛ", ""));
    c.Value = "Авария";
    EXPECT_TRUE(c.MatchFilter(journalfilters::NotContains, "Норма", ""));

    // Type names and flags of the family's table.
    struct F {
        int32_t type;
        const char *name;
        // The rows below are filled by position, so the order of these six flags must stay in step
        // with the columns of the table.
        bool listReadOnly, dirAllowed, filterable, importable, referable, hasExtra;
    };
    // The row colour is the only type here that is not read-only in lists, and the reference to
    // another journal's record is the only one with dirAllowed false. Only the icon and that
    // reference are importable, and both are filterable as well.
    const F table[] = {
        {39, "Документ", true, true, false, false, true, true},
        {100, "Иконка", true, true, true, true, false, true},
        {101, "Ссылка на параметр БД", true, true, false, false, true, false},
        {102, "Ссылка на запись др. журнала", true, false, true, true, false, false},
        {103, "Внешняя ссылка", true, true, false, false, true, false},
        {130, "Цвет строки", false, true, true, false, false, true},
        {111, "Файлы", true, true, false, false, true, false},
        {261, "Изображение", true, true, false, false, true, false},
    };
    for (const F &f : table) {
        SCOPED_TRACE(f.type);
        auto field = TDspFieldFactory(f.type);
        // The loop goes on to dereference the field, so a type number the factory does not know
        // has to stop the test here. The trace above names the row.
        ASSERT_TRUE(field);
        EXPECT_EQ(field->DataType, f.type);
        EXPECT_EQ(field->TypeName, f.name);
        EXPECT_EQ(field->ListReadOnly, f.listReadOnly);
        EXPECT_EQ(field->DirAllowed, f.dirAllowed);
        EXPECT_EQ(field->Filterable, f.filterable);
        EXPECT_EQ(field->Importable, f.importable);
        EXPECT_EQ(field->Referable, f.referable);
        EXPECT_EQ(field->HasExtraText, f.hasExtra);
    }
}

// The editors of the document, icon and row-colour fields, driven as a user would.
TEST(ValueForms, EditorsOfTheRichTypes) {
    std::vector<std::string> messages;
    // The profile is shared by the whole process and this callback refers to a local vector. It
    // must be taken out again before the test ends, otherwise a later message would write into a
    // destroyed object.
    journaldb::buildProfile().messageBox = [&](const std::string &t, const std::string &c, int) {
        messages.push_back(c + ": " + t);
        return 1;
    };
    TDspDocField doc;
    {
        // The handler is set up before Edit is called, because Edit does not return until its
        // window is closed. The handler has to close the window itself by pressing a button, and
        // ran() afterwards proves that a window did appear.
        testing_support::WhenModal typed([](QWidget *w) {
            auto *d = qobject_cast<journaldialogs::TfrmEdDoc *>(w);
            ASSERT_TRUE(d);
            // The typed text is Latin because QTest sends each character as a Latin-1 key, so
            // Cyrillic letters would not arrive.
            QTest::keyClicks(d->RichEdit1, "Act 12");
            QTest::mouseClick(d->BtnOk, Qt::LeftButton);
        });
        EXPECT_EQ(doc.Edit(false), 1);
        EXPECT_TRUE(typed.ran());
    }
    // The value is only a placeholder telling that there is a document. What was typed is held as
    // RTF in the stream.
    EXPECT_EQ(doc.Value, "<Документ>");
    EXPECT_TRUE(doc.Stream.startsWith("{\\rtf"));
    EXPECT_TRUE(doc.HasValue());
    {
        testing_support::WhenModal cleared([](QWidget *w) {
            auto *d = qobject_cast<journaldialogs::TfrmEdDoc *>(w);
            ASSERT_TRUE(d);
            d->RichEdit1->selectAll();
            QTest::keyClick(d->RichEdit1, Qt::Key_Delete);
            QTest::mouseClick(d->BtnOk, Qt::LeftButton);
        });
        EXPECT_EQ(doc.Edit(false), 1);
    }
    // Accepting an emptied editor is still an accepted edit with result 1, but the placeholder
    // goes and the field counts as empty.
    EXPECT_EQ(doc.Value, "");
    EXPECT_FALSE(doc.HasValue());
    {
        // The copy does not follow later writes to the stream, so the comparison after cancelling
        // shows that the typed letter never reached the field.
        const QByteArray kept = doc.Stream;
        testing_support::WhenModal cancelled([](QWidget *w) {
            auto *d = qobject_cast<journaldialogs::TfrmEdDoc *>(w);
            ASSERT_TRUE(d);
            QTest::keyClicks(d->RichEdit1, "x");
            QTest::mouseClick(d->BtnCancel, Qt::LeftButton);
        });
        EXPECT_NE(doc.Edit(false), 1);
        EXPECT_EQ(doc.Stream, kept);
    }

    TDspIconField icon;
    icon.Value = "Насос";
    {
        testing_support::WhenModal described([](QWidget *w) {
            auto *d = qobject_cast<journaldialogs::TfrmEdIcon *>(w);
            ASSERT_TRUE(d);
            // The window opens with the present description in the box, and typed keys are added
            // to it. Without clearing, the result would hold the old text as well.
            d->EdDescription->clear();
            QTest::keyClicks(d->EdDescription, "Valve 3");
            QTest::mouseClick(d->BtnOk, Qt::LeftButton);
        });
        EXPECT_EQ(icon.Edit(true), 1); // the read-only flag is not looked at
    }
    EXPECT_EQ(icon.Value, "Valve 3");
    EXPECT_TRUE(icon.HasValue());

    TDspRecColorField colour;
    // A new field starts as clWindow. Starting from an empty text instead lets the checks below
    // prove that the colour came from the window.
    colour.ExtraText = "";
    {
        testing_support::WhenModal chosen([](QWidget *w) {
            auto *d = qobject_cast<journaldialogs::TfrmEdRecColor *>(w);
            ASSERT_TRUE(d);
            QTest::keyClicks(d->EdDescription, "Alarm");
            // The test does not depend on which colour stands at this index. It asks only that the
            // text is filled, is not clWindow and is the same text that SaveToNode writes.
            d->frmClr->CBColors->setCurrentIndex(1);
            QTest::mouseClick(d->BtnOk, Qt::LeftButton);
        });
        EXPECT_EQ(colour.Edit(false), 1);
    }
    EXPECT_EQ(colour.Value, "Alarm");
    EXPECT_FALSE(colour.ExtraText.empty());
    EXPECT_NE(colour.ExtraText, "clWindow");
    pugi::xml_document out;
    pugi::xml_node root = out.append_child("XML_ATTRIBUTES");
    colour.Id = 4;
    colour.SaveToNode(root);
    EXPECT_EQ(attr(root.child("F4"), "Color"), colour.ExtraText);
    // The text after the shift operator is evaluated only when the check fails, so front() is not
    // called on an empty vector.
    EXPECT_TRUE(messages.empty()) << messages.front();
    journaldb::buildProfile().messageBox = nullptr;
}

TEST(ValueForms, PictureField) {
    QImage img(40, 30, QImage::Format_RGB32);
    img.fill(QColor(0, 120, 0));
    QByteArray png;
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    ASSERT_TRUE(img.save(&buf, "PNG"));
    // The picture is made in memory and wrapped with its size, 40 by 30, into the text form the
    // attribute holds. The same text is compared after saving, so it is kept in a variable.
    const std::string text = journalcore::TextOfPicture(png.toStdString(), 40, 30);
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("XML_ATTRIBUTES");
    root.append_attribute("F7").set_value(text.c_str());
    root.append_attribute("F8").set_value("");
    // The three attributes stand for three outcomes of loading: F7 gives a picture, F8 gives no
    // picture and F9 makes LoadFromNode throw.
    root.append_attribute("F9").set_value("object Image: TImage\r\n  Picture.Data = {0754426974}\r\nend\r\n");
    const std::string blob = journalcore::RecordBlobText(root);

    TVTDXML nav;
    nav.ParseXML(blob);
    TDspPictField f;
    f.Id = 7;
    f.LoadFromNav(0, nav);
    EXPECT_EQ(f.Value, "<Изображение>");
    // The list form only tells that a picture exists. The picture data is not loaded before
    // LoadFromNode.
    EXPECT_TRUE(f.Stream.isEmpty());
    f.LoadFromNode(root);
    EXPECT_EQ(f.Value, "<Изображение>");
    EXPECT_TRUE(f.HasValue());
    // Unchanged: the stored text byte for byte.
    pugi::xml_document out;
    // The field is saved into a fresh element, so F7 there can only come from the field and not
    // from text left over from loading.
    pugi::xml_node copy = out.append_child("XML_ATTRIBUTES");
    f.SaveToNode(copy);
    EXPECT_EQ(std::string(copy.attribute("F7").value()), text);
    // Empty attribute: no picture; a damaged text fails the load with the reader's error.
    TDspPictField e;
    e.Id = 8;
    e.LoadFromNode(root);
    EXPECT_EQ(e.Value, "");
    EXPECT_FALSE(e.HasValue());
    TDspPictField d;
    d.Id = 9;
    EXPECT_THROW(d.LoadFromNode(root), platform::componenttext::Error);

    // Cleared in the picture window and accepted: empty stream, value and attribute text.
    std::vector<std::string> messages;
    journaldb::buildProfile().messageBox = [&](const std::string &t, const std::string &c, int) {
        messages.push_back(c + ": " + t);
        return 1;
    };
    testing_support::WhenModal answer([](QWidget *w) {
        auto *dlg = qobject_cast<TfrmEdPict *>(w);
        ASSERT_TRUE(dlg);
        QWidget *button = nullptr;
        // An action has no position to click, only the button a toolbar made for it.
        // widgetForAction gives null for a toolbar without the action, so the search goes through
        // the toolbars until one has it.
        for (QToolBar *bar : dlg->findChildren<QToolBar *>())
            if (!button)
                button = bar->widgetForAction(dlg->TlBtnClearImg);
        ASSERT_TRUE(button);
        QTest::mouseClick(button, Qt::LeftButton);
        QTest::mouseClick(dlg->BtnOk, Qt::LeftButton);
    });
    EXPECT_EQ(f.Edit(false), 1);
    EXPECT_TRUE(answer.ran());
    EXPECT_EQ(f.Value, "");
    EXPECT_TRUE(f.Stream.isEmpty());
    EXPECT_FALSE(f.HasValue());
    // This goes into the element that already holds the old picture text. The attribute must stay
    // and become empty, which is the form F8 has above and which loads as no picture.
    f.SaveToNode(copy);
    EXPECT_TRUE(copy.attribute("F7"));
    EXPECT_STREQ(copy.attribute("F7").value(), "");
    EXPECT_TRUE(messages.empty());
    journaldb::buildProfile().messageBox = nullptr;
}

// ---- references ----

// Journal 1 "Насосы": 11 name (string), 13 a reference to the shift journal's name. Journal 2
// "Смены": 21 name, 22 single reference to 11, 23 several references to 11, 24 a reference to a
// field that does not exist, 25 a reference to 13 (a reference to a reference).
// Records of 1: 101, 102 (UTF-8), 103 (windows-1251 from a Windows workstation), 104 without XML,
// 105 damaged XML. Record of 2: 201.
void addReferenceFixture(const std::string &file) {
    // Field 13 names field 21 before that row is inserted and field 24 names 999, which never
    // exists, so the fixture relies on the database accepting a reference to an absent field.
    const char *fields[] = {
        "INSERT INTO DOC_TYPES (ID, NAME, NUMBER) VALUES (1, 'Насосы', 1)",
        "INSERT INTO DOC_TYPES (ID, NAME, NUMBER) VALUES (2, 'Смены', 2)",
        "INSERT INTO DOC_FIELDS (ID, ID_DOC_TYPE, NAME, NUMBER, DATA_TYPE) VALUES (11, 1, 'Имя', 1, 37)",
        "INSERT INTO DOC_FIELDS (ID, ID_DOC_TYPE, NAME, NUMBER, DATA_TYPE, ID_REF_DOC_FIELD) VALUES (13, 1, 'Смена', "
        "2, 102, 21)",
        "INSERT INTO DOC_FIELDS (ID, ID_DOC_TYPE, NAME, NUMBER, DATA_TYPE) VALUES (21, 2, 'Имя', 1, 37)",
        "INSERT INTO DOC_FIELDS (ID, ID_DOC_TYPE, NAME, NUMBER, DATA_TYPE, ID_REF_DOC_FIELD) VALUES (22, 2, 'Насос', "
        "2, 102, 11)",
        "INSERT INTO DOC_FIELDS (ID, ID_DOC_TYPE, NAME, NUMBER, DATA_TYPE, ID_REF_DOC_FIELD, AUTO_COMPLETE) VALUES "
        "(23, 2, 'Насосы', 3, 102, 11, -1)",
        "INSERT INTO DOC_FIELDS (ID, ID_DOC_TYPE, NAME, NUMBER, DATA_TYPE, ID_REF_DOC_FIELD) VALUES (24, 2, 'Потеряно', "
        "4, 102, 999)",
        "INSERT INTO DOC_FIELDS (ID, ID_DOC_TYPE, NAME, NUMBER, DATA_TYPE, ID_REF_DOC_FIELD) VALUES (25, 2, 'Смена "
        "насоса', 5, 102, 13)",
    };
    for (const char *s : fields)
        exec(file, s);
    // The XML is passed as a parameter because exec converts the statement text to windows-1251.
    // Written into the statement, records 101 and 102 could not be stored as UTF-8 beside record
    // 103.
    const std::string insert = "INSERT INTO DOC_RECORDS (ID, ID_DOC_TYPE, XML_ATTRIBUTES) VALUES (?, ?, ?)";
    exec(file, insert, {int64_t(101), int64_t(1), std::string("<XML_ATTRIBUTES F11=\"Насос 1\" F13=\"201\"/>")});
    exec(file, insert, {int64_t(102), int64_t(1), std::string("<XML_ATTRIBUTES F11=\"Насос 2\"/>")});
    exec(file, insert, {int64_t(103), int64_t(1), platform::toCp1251("<XML_ATTRIBUTES F11=\"Насос 3\"/>")});
    exec(file, insert, {int64_t(104), int64_t(1), fb::Null{}});
    // The text ends in the middle of an attribute, so reading this record is a parse error. Record
    // 104 with its NULL is the other case: nothing to read, and no error either.
    exec(file, insert, {int64_t(105), int64_t(1), std::string("<XML_ATTRIBUTES F11=")});
    exec(file, insert, {int64_t(201), int64_t(2), std::string("<XML_ATTRIBUTES F21=\"Смена А\"/>")});
}

// Builds a reference field by hand, without reading its definition from the database. The id gives
// the attribute name for loading and saving, while the second argument is the field of the other
// journal whose text is shown. Whether it takes several records is passed here and not looked up.
std::unique_ptr<TDspJRecRefField> refField(int32_t id, int32_t refFieldId, bool multi) {
    auto f = std::make_unique<TDspJRecRefField>();
    f->Id = id;
    f->RefFieldId = refFieldId;
    f->MultiRef = multi;
    return f;
}

TEST(References, StoredListsLoadAndSave) {
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("XML_ATTRIBUTES");
    root.append_attribute("F22").set_value(" 12, x, 15 ");
    auto f = refField(22, 11, false);
    f->LoadFromNode(root);
    // Spaces are trimmed and the part that is no number is skipped, so " 12, x, 15 " leaves 12 and
    // 15. The field is a single reference, so its value is the first id, yet saving writes both
    // back as "12,15".
    EXPECT_EQ(f->Refs.Ids, (std::vector<int32_t>{12, 15}));
    EXPECT_EQ(f->Value, "12");
    EXPECT_TRUE(f->HasValue());
    f->SaveToNode(root);
    EXPECT_STREQ(root.attribute("F22").value(), "12,15");
    // No ids: no attribute at all, and a required reference has no value.
    f->Clear();
    EXPECT_FALSE(f->HasValue());
    f->SaveToNode(root);
    EXPECT_FALSE(root.attribute("F22"));
    // The second save starts without the attribute and must neither create it nor fail.
    f->SaveToNode(root);
    EXPECT_FALSE(root.attribute("F22"));
    // The listed value is the raw text.
    TVTDXML nav;
    nav.ParseXML("<XML_ATTRIBUTES F22=\"101,102\"/>");
    // Loading for a list does not touch the database. The ids stay in the value until one of the
    // resolving methods replaces them with text.
    f->LoadFromNav(0, nav);
    EXPECT_EQ(f->Value, "101,102");
}

TEST(References, DisplayTextsReadOnceAndShownByCount) {
    jdb_test::JournalProject p;
    addReferenceFixture(p.dbFile);
    struct C {
        int32_t field, refField;
        bool multi;
        std::string stored, shown, extra;
    };
    // With one usable id the text stands alone, and with more the first text gets " (...)" added.
    // Only a field of several references also lists every text in ExtraText, one a line, and only
    // when there is more than one. In "x, 102" the unreadable part is not counted, so one id is
    // left and no dots appear.
    const C cases[] = {
        {22, 11, false, "102", "Насос 2", ""},
        {22, 11, false, "103", "Насос 3", ""}, // a record of a Windows workstation
        {23, 11, true, "101,102,103", "Насос 1 (...)", "Насос 1\nНасос 2\nНасос 3"},
        {22, 11, false, "101,102,103", "Насос 1 (...)", ""},
        {23, 11, true, "102", "Насос 2", ""},
        {22, 11, false, "999", "", ""}, // the record is gone
        {22, 11, false, "104", "", ""}, // a record without XML
        {24, 999, false, "101", "<Поле не найдено!>", ""},
        {25, 13, false, "101", "201", ""}, // a reference to a reference shows raw ids
        {22, 11, false, "", "", ""},
        {22, 11, false, "x, 102", "Насос 2", ""},
    };
    for (const C &c : cases) {
        SCOPED_TRACE(std::to_string(c.field) + " " + c.stored);
        auto f = refField(c.field, c.refField, c.multi);
        f->Value = c.stored;
        // The argument true lets the field open a transaction of its own. With false it works in
        // one the caller has already started, as the next test shows.
        f->ResolveList(true);
        EXPECT_EQ(f->Value, c.shown);
        EXPECT_EQ(f->ExtraText, c.extra);
    }
    // Missing records, records without XML and an unknown field are normal results here, told by
    // the shown text alone and never by a message.
    EXPECT_TRUE(p.messages.empty()) << p.messages.front();

    // The same record twice in one field object: one read; the cache survives a change in the database.
    auto f = refField(22, 11, false);
    // The counter runs on across all fields and tests, so only differences from a noted start mean
    // anything.
    const uint64_t before = journalcore::referenceReads();
    // The value is both input and output: it goes in as ids and comes out as display text. It
    // therefore has to be set again before each further resolving.
    f->Value = "101";
    // The result counts the reads this call made: 1 when the record was fetched and 0 when the
    // cache already had it.
    EXPECT_EQ(f->ResolveCached(true), 1);
    EXPECT_EQ(f->Value, "Насос 1");
    EXPECT_EQ(f->ResolvedId, 101);
    exec(p.dbFile, "UPDATE DOC_RECORDS SET XML_ATTRIBUTES = ? WHERE ID = 101",
         {std::string("<XML_ATTRIBUTES F11=\"Насос 1А\"/>")});
    f->Value = "101,102";
    EXPECT_EQ(f->ResolveCached(true), 0);
    // The record was renamed after the first read, yet the old name is shown because 101 comes
    // from the cache. No read is made for 102, since a single reference shows only its first
    // record.
    EXPECT_EQ(f->Value, "Насос 1 (...)");
    EXPECT_EQ(journalcore::referenceReads() - before, 1u);
    // A list of three of which two are known: one more read.
    f->Value = "101,102";
    f->ResolveList(true);
    EXPECT_EQ(journalcore::referenceReads() - before, 1u); // a single reference reads only the first
    // The cache belongs to the field object, so this new field does not see the old name kept by
    // the other one. The list 101,102,101 costs two reads, as the second 101 is found in the
    // cache, and 1 + 2 gives the 3 expected below.
    auto m = refField(23, 11, true);
    m->Value = "101,102,101";
    m->ResolveList(true);
    EXPECT_EQ(m->ExtraText, "Насос 1А\nНасос 2\nНасос 1А");
    EXPECT_EQ(journalcore::referenceReads() - before, 3u);
    // The choosers' display texts go through the same cache and leave the value alone.
    m->Value = "kept";
    EXPECT_EQ(m->DisplayTextOf(102, true), "Насос 2");
    EXPECT_EQ(m->Value, "kept");
    EXPECT_EQ(journalcore::referenceReads() - before, 3u);
    // Clear forgets the cache.
    m->Clear();
    EXPECT_TRUE(m->RefCache.empty());
    EXPECT_EQ(m->DisplayTextOf(102, true), "Насос 2");
    EXPECT_EQ(journalcore::referenceReads() - before, 4u);

    // The cache is what its list holds, also when the list is changed from outside: an entry put
    // there is found (keys compared without case), one replaced or taken away is read again.
    auto h = refField(22, 11, false);
    const uint64_t start = journalcore::referenceReads();
    h->Value = "102";
    EXPECT_EQ(h->ResolveCached(true), 1);
    // The key is not a number, which shows that the lookup compares key texts and does not go by
    // the id.
    h->RefCache.push_back(ref_info_t{"ab7", "Вручную", 7});
    h->Value = "AB7";
    EXPECT_EQ(h->ResolveCached(true), 0);
    EXPECT_EQ(h->Value, "Вручную");
    // Renaming the entry of 102 to 103 makes its text answer for 103, so 103 shows the name of
    // record 102 without a read. The id 102 is then unknown again and is fetched a second time.
    h->RefCache.front().Key = "103";
    h->Value = "103";
    EXPECT_EQ(h->ResolveCached(true), 0);
    EXPECT_EQ(h->Value, "Насос 2");
    h->Value = "102";
    EXPECT_EQ(h->ResolveCached(true), 1);
    EXPECT_EQ(h->Value, "Насос 2");
    h->RefCache.back().Key = "104"; // the entry just read, renamed
    h->Value = "102";
    // The last entry now has another key, so a hit must be confirmed by comparing the key and not
    // by remembering which entry was used last.
    EXPECT_EQ(h->ResolveCached(true), 1);
    h->RefCache.clear();
    h->Value = "102";
    EXPECT_EQ(h->ResolveCached(true), 1);
    EXPECT_EQ(h->RefCache.size(), 1u);
    h->Value = "102";
    EXPECT_EQ(h->ResolveCached(true), 0);
    // The four reads are the first 102, the 102 after its entry became 103, the 102 after the next
    // entry became 104, and the 102 after the list was emptied.
    EXPECT_EQ(journalcore::referenceReads() - start, 4u);

    // Resolve of two ids leaves the raw text.
    auto two = refField(22, 11, false);
    two->Value = "101,102";
    two->Resolve(true);
    EXPECT_EQ(two->Value, "101,102");
    // No single record was resolved, so the id is -1. After the cached call on record 101 above it
    // was 101.
    EXPECT_EQ(two->ResolvedId, -1);
}

TEST(References, TransactionsLockAndErrors) {
    jdb_test::JournalProject p;
    addReferenceFixture(p.dbFile);
    std::recursive_mutex lock;
    journaldb::buildProfile().databaseLock = &lock;
    // The mutex is recursive, so trying it on this thread would succeed even while this thread
    // holds it. Another thread asks instead, and the join makes its answer ready before it is
    // read.
    auto freeNow = [&] {
        bool free = false;
        std::thread t([&] {
            free = lock.try_lock();
            if (free)
                lock.unlock();
        });
        t.join();
        return free;
    };
    bool heldWhileBusy = false;
    // The busy cursor is switched on as the reading begins, which gives a moment inside Resolve to
    // look at the lock. It must already be held by then.
    journaldb::buildProfile().busyCursor = [&](bool busy) {
        if (busy)
            heldWhileBusy = !freeNow();
    };
    bool freeAtMessage = false;
    p.answer = 1;
    // A message may wait for the user for a long time, so the lock must not be held while it is
    // shown. Its state is noted at the very moment the message appears.
    journaldb::buildProfile().messageBox = [&](const std::string &text, const std::string &caption, int) {
        freeAtMessage = freeNow();
        p.messages.push_back(caption + ": " + text);
        return 1;
    };

    auto f = refField(22, 11, false);
    f->Value = "102";
    f->Resolve(true);
    EXPECT_EQ(f->Value, "Насос 2");
    EXPECT_TRUE(heldWhileBusy);
    EXPECT_TRUE(freeNow());

    // Inside the caller's transaction; without one it is a programming error of the caller.
    {
        // Resolve(false) reads inside this transaction and leaves it open, so the commit stays
        // with the caller. Once the block has ended there is no transaction, and the same call
        // throws.
        TDM::Work w = DM->IBTr();
        f->Value = "101";
        f->Resolve(false);
        EXPECT_EQ(f->Value, "Насос 1");
        w.commit();
    }
    f->Value = "101";
    EXPECT_THROW(f->Resolve(false), std::logic_error);

    // A damaged record: the error shown with the lock free, the value empty, the error not cached.
    for (const bool journalsProgram : {true, false}) {
        SCOPED_TRACE(journalsProgram ? "journals program" : "package");
        journalcore::coreProfile().errorEvents = journalsProgram;
        p.messages.clear();
        p.events.clear();
        auto g = refField(22, 11, false);
        g->Value = "105";
        // The attempt counts as a read even though it failed.
        EXPECT_EQ(g->ResolveCached(true), 1);
        EXPECT_EQ(g->Value, "");
        ASSERT_EQ(p.messages.size(), 1u);
        // Only the beginning is compared, because the rest of the message is the text of the
        // underlying error.
        EXPECT_EQ(p.messages[0].rfind("Ошибка!: Ошибка при чтении ссылок на другие журналы:\n", 0), 0u)
            << p.messages[0];
        EXPECT_TRUE(freeAtMessage);
        EXPECT_EQ(p.events.size(), journalsProgram ? 1u : 0u);
        EXPECT_TRUE(g->RefCache.empty());
        exec(p.dbFile, "UPDATE DOC_RECORDS SET XML_ATTRIBUTES = ? WHERE ID = 105",
             {std::string("<XML_ATTRIBUTES F11=\"Насос 5\"/>")});
        // The same field object is used after the record is repaired. If the failure had been
        // cached, this would show an empty text and make no read.
        g->Value = "105";
        EXPECT_EQ(g->ResolveCached(true), 1);
        EXPECT_EQ(g->Value, "Насос 5");
        exec(p.dbFile, "UPDATE DOC_RECORDS SET XML_ATTRIBUTES = ? WHERE ID = 105",
             {std::string("<XML_ATTRIBUTES F11=")});
    }
    journalcore::coreProfile().errorEvents = false;

    // Not connected: nothing read, no message from here, the lock free.
    p.messages.clear();
    p.dm->Disconnect();
    const std::string path = p.dm->DBPath;
    // The path leads to a file that does not exist, so an attempt to connect again fails as well
    // instead of quietly restoring the connection.
    p.dm->DBPath = p.project.path("Base/missing.fdb");
    auto n = refField(22, 11, false);
    n->Value = "101";
    EXPECT_EQ(n->ResolveCached(true), 1);
    EXPECT_EQ(n->Value, "");
    EXPECT_TRUE(n->RefCache.empty()); // read again once the database is back
    for (const std::string &m : p.messages) // only the connection routine's own report
        EXPECT_EQ(m.find("ссылок на другие журналы"), std::string::npos) << m;
    EXPECT_TRUE(freeNow());
    p.dm->DBPath = path;
    // The failed attempt emptied the value, so the id has to be given again. The field then
    // connects through the restored path and caches the record like any other.
    n->Value = "101";
    EXPECT_EQ(n->ResolveCached(true), 1);
    EXPECT_EQ(n->Value, "Насос 1");
    EXPECT_EQ(n->RefCache.size(), 1u);
    // The mutex and the cursor callback refer to locals of this test and must be detached from the
    // shared profile before those are destroyed.
    journaldb::buildProfile().databaseLock = nullptr;
    journaldb::buildProfile().busyCursor = nullptr;
}

TEST(References, EditThroughTheChoosers) {
    auto &choosers = journalcore::recordChoosers();
    auto f = refField(22, 11, false);
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("XML_ATTRIBUTES");
    root.append_attribute("F22").set_value("101,102");
    f->LoadFromNode(root);
    // The ids and the shown text are held apart: this sets the text the record editor would
    // display, while the ids loaded above stay 101 and 102.
    f->Value = "Насос 1 (...)";
    // No chooser in this deliverable yet: nothing opens.
    choosers = {};
    EXPECT_EQ(f->Edit(false), 2);

    int calls = 0;
    int answer = 1;
    // The chooser gets the first id and the shown text by reference and changes them only when a
    // record is accepted. The field takes the changes over only for the result 1.
    choosers.EditJRecRef = [&](int32_t refFieldId, int32_t &record, std::string &text) {
        ++calls;
        EXPECT_EQ(refFieldId, 11);
        EXPECT_EQ(record, 101);
        EXPECT_EQ(text, "Насос 1 (...)");
        if (answer == 1) {
            record = 103;
            text = "Насос 3";
        }
        return answer;
    };
    answer = 2;
    EXPECT_EQ(f->Edit(false), 2);
    // The chooser saw only 101, but cancelling must keep the whole list.
    EXPECT_EQ(f->Refs.Ids, (std::vector<int32_t>{101, 102}));
    answer = 1;
    EXPECT_EQ(f->Edit(true), 1); // the read-only flag is not looked at
    // Accepting one record replaces the entire list, so 102 goes as well and the saved attribute
    // is "103".
    EXPECT_EQ(f->Refs.Ids, std::vector<int32_t>{103});
    EXPECT_EQ(f->Value, "Насос 3");
    f->SaveToNode(root);
    EXPECT_STREQ(root.attribute("F22").value(), "103");

    // While the external references window is open, references are not edited.
    JRecRefEditEnabled = false;
    EXPECT_EQ(f->Edit(false), 2);
    EXPECT_EQ(calls, 2);
    JRecRefEditEnabled = true;

    // Several references: the several-records editor stores into the field itself.
    auto m = refField(23, 11, true);
    m->Refs.Ids = {101};
    EXPECT_EQ(m->Edit(false), 2); // no such editor yet
    // Unlike the single chooser, this one gets the field itself and writes both the ids and the
    // text, so Edit only passes its result on.
    choosers.EditJRecRefs = [](TDspJRecRefField &field) {
        EXPECT_EQ(field.RefFieldId, 11);
        field.Refs.Ids = {102, 103};
        field.Value = "Насос 2 (...)";
        return 1;
    };
    EXPECT_EQ(m->Edit(false), 1);
    EXPECT_EQ(m->Refs.Ids, (std::vector<int32_t>{102, 103}));
    EXPECT_EQ(calls, 2); // the single chooser was not used
    choosers = {};
}

// ---- external reference ----

TEST(ExternalReference, RecordOfTheEditorAndTheWindow) {
    std::vector<std::string> messages;
    journaldb::buildProfile().messageBox = [&](const std::string &text, const std::string &caption, int flags) {
        // The flags are recorded along with the text, so the comparison below checks the style of
        // the message box too.
        messages.push_back(caption + ": " + text + " " + std::to_string(flags));
        return 1;
    };
    int shown = 0;
    bool viewFlag = false;
    journalcore::showExternalRefs() = [&](TDspExtRefField &field, bool view) {
        ++shown;
        viewFlag = view;
        EXPECT_EQ(field.RecordId, 57);
        EXPECT_EQ(field.RefFieldId, 22);
    };
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("XML_ATTRIBUTES");
    TDspExtRefField f;
    f.Id = 30;
    f.RefFieldId = 22;
    // The record's XML does not hold its own id, so the id reaches LoadFromNode through this
    // shared variable, with 0 for a record not yet stored. It has to be set before the load.
    journalcore::recordBeingLoaded() = 0; // a new record
    f.LoadFromNode(root);
    EXPECT_EQ(f.Edit(false), 2);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Внимание!: Невозможно добавить связи для еще не созданной записи! 48");
    EXPECT_EQ(shown, 0);
    journalcore::recordBeingLoaded() = 57;
    f.LoadFromNode(root);
    // Resetting the variable before Edit proves that the field took 57 over while loading and does
    // not look at the variable later.
    journalcore::recordBeingLoaded() = 0;
    // The result is 2 even though the window was shown, so the record editor sees no changed
    // value. The argument is passed on to the window as its view flag.
    EXPECT_EQ(f.Edit(true), 2);
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(viewFlag);
    f.SaveToNode(root);
    // The external reference leaves no trace in the record's XML, neither an attribute nor a
    // child.
    EXPECT_EQ(journalcore::RecordBlobText(root), "<XML_ATTRIBUTES/>");
    journalcore::showExternalRefs() = nullptr;
    journaldb::buildProfile().messageBox = nullptr;
}

// ---- attached files ----

TEST(FilesField, TheRecordEditorsSequence) {
    jdb_test::JournalProject p;
    journaldb::buildProfile().currentUser = [] { return std::string("Иванов"); };
    exec(p.dbFile, "INSERT INTO DOC_TYPES (ID, NAME, NUMBER) VALUES (1, 'Смены', 1)");
    exec(p.dbFile, "INSERT INTO DOC_RECORDS (ID, ID_DOC_TYPE) VALUES (5, 1)");
    exec(p.dbFile, "INSERT INTO DOC_RECORDS (ID, ID_DOC_TYPE) VALUES (6, 1)");
    // Record 5 has one file row and record 6 has none, which is the whole difference between the
    // two loads further down.
    exec(p.dbFile, "INSERT INTO FILES (ID, ID_DOC_RECORD, FILE_TYPE, FILE_NAME, FILE_SIZE) VALUES (1000, 5, '.txt', "
                   "'old.txt', 1)");
    QTemporaryDir disk;
    const QString path = disk.filePath("акт.txt");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("act");
    }
    // This stands in for the file selection window. It refers to the local path, so the hooks are
    // reset at the end of the test.
    journalcore::filesHooks().chooseFiles = [&](QWidget *) { return QStringList{path}; };
    journalcore::ClearDialogFiles();
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("XML_ATTRIBUTES");
    TVTDXML nav;
    nav.ParseXML("<XML_ATTRIBUTES/>");

    TDspFilesField f;
    f.Id = 40;
    f.LoadFromNav(5, nav);
    // The list shows this word although the XML has no F40 at all.
    EXPECT_EQ(f.Value, "Файлы");
    // Records whose window was never shown: one count of their rows.
    journalcore::recordBeingLoaded() = 5;
    // Nothing in the node tells about files. The answer comes from the file rows of the record
    // whose id is in recordBeingLoaded, so 5 has a value and 6 has none.
    f.LoadFromNode(root);
    EXPECT_TRUE(f.HasValue());
    journalcore::recordBeingLoaded() = 6;
    f.LoadFromNode(root);
    EXPECT_FALSE(f.HasValue());

    // A new record: the editor clears its fields, hands over id 0 for Edit and the field's id back.
    journalcore::recordBeingLoaded() = 0;
    f.Clear();
    f.LoadFromNode(root);
    EXPECT_FALSE(f.HasValue());
    // The files window of the field, a file added and accepted.
    auto editAdding = [&f](int32_t record) {
        testing_support::WhenModal add([](QWidget *w) {
            auto *dlg = qobject_cast<TFormFiles *>(w);
            ASSERT_TRUE(dlg);
            QTest::mouseClick(dlg->ToolBar->widgetForAction(dlg->actAddFiles), Qt::LeftButton);
            QTest::mouseClick(dlg->BtnOk, Qt::LeftButton);
        });
        const int32_t own = f.Id;
        f.Id = record;
        EXPECT_EQ(f.Edit(false), 1);
        f.Id = own;
        EXPECT_TRUE(add.ran());
    };
    editAdding(0);
    EXPECT_TRUE(f.HasValue()); // the pending file counts
    f.SaveToNode(root);
    // The attribute is written but stays empty. The files themselves go into their own table and
    // not into the record's XML.
    EXPECT_STREQ(root.attribute("F40").value(), "");
    // Stored as record 7: the file goes with it, the pending list is empty afterwards.
    exec(p.dbFile, "INSERT INTO DOC_RECORDS (ID, ID_DOC_TYPE) VALUES (7, 1)");
    // The record row is inserted first because the pending files are stored as rows that point to
    // it. The size of 3 in the check below is the length of "act" written to the disk file.
    EXPECT_TRUE(f.AfterRecordStored(7));
    EXPECT_TRUE(p.messages.empty()) << p.messages.front();
    EXPECT_EQ(jdb_test::rows(p.dbFile, "SELECT FILE_NAME, FILE_SIZE FROM FILES WHERE ID_DOC_RECORD = 7"),
              std::vector<std::string>{"акт.txt|3"});
    EXPECT_TRUE(journalcore::dialogFiles().entries.empty());
    // The pending list is empty by now, so the value counts because of the stored file.
    EXPECT_TRUE(f.HasValue());

    // Files picked and then the fields cleared (another record opened): nothing is stored.
    editAdding(6);
    // Accepting the window only adds the file to the pending list, even for record 6, which
    // already exists. Nothing reaches the database until AfterRecordStored.
    EXPECT_FALSE(journalcore::dialogFiles().entries.empty());
    f.Value = "Файлы";
    f.Clear();
    EXPECT_EQ(f.Value, "Файлы"); // Clear leaves the value
    EXPECT_TRUE(journalcore::dialogFiles().entries.empty());
    // With nothing pending the call still succeeds, and it adds no row.
    EXPECT_TRUE(f.AfterRecordStored(6));
    EXPECT_TRUE(jdb_test::rows(p.dbFile, "SELECT FILE_NAME FROM FILES WHERE ID_DOC_RECORD = 6").empty());
    journalcore::filesHooks() = {};
    journalcore::ClearDialogFiles();
    journalcore::recordBeingLoaded() = 0;
    journaldb::buildProfile().currentUser = nullptr;
}

// ---- the profiles: archive-parameter chooser and rights ----

// The reader's answer for the test: what it was asked and what it gives.
struct ReaderScript {
    int32_t result = 1;
    std::string askedAlias;
    int32_t askedId = -1;
    bool asked = false;
    TDBParamInfoRec info{};
    // The pointer refers to the info of the same object. Assigning a fresh ReaderScript copies the
    // address of the other object's info, so the chooser function sets the pointer again before it
    // hands the list out.
    TDBParamInfoRec *list[1] = {&info};
};
// The bound library entry is a plain function pointer and cannot carry any data, so the running
// test is reached through this global. It must be set before a chooser is called and is cleared at
// the end.
ReaderScript *gReader = nullptr;

int32_t fakeSelectDBParams(uint8_t multiple, uint8_t, const TDBParamRef *initial, TDBParamInfoRec ***result,
                           uint8_t alphaSwitch, uint8_t alpha) {
    EXPECT_EQ(multiple, 0);
    EXPECT_EQ(alphaSwitch, 0);
    EXPECT_EQ(alpha, 255);
    gReader->asked = true;
    // Names cross this interface in windows-1251. Converting back here makes the test fail if the
    // field passed its UTF-8 text unchanged.
    gReader->askedAlias = platform::fromCp1251(initial->DBName);
    gReader->askedId = initial->ParamID;
    gReader->list[0] = &gReader->info;
    *result = gReader->list;
    return gReader->result;
}

// The host's archive interface: only the chooser answers.
class FakeHostArchive : public IJVTPR_access {
  public:
    QString SelectDB(const QString &, uint8_t, uint8_t) override { return {}; }
    int32_t GetDBInfo(const QString &, TDBInfoRec &) override { return -1; }
    // Turns the reference into the pointer form and calls the same function the binding uses, so
    // both routes go through the same checks and give the same answers.
    int32_t SelectDBParams(bool multiple, uint8_t kind, const TDBParamRef *initial, TDBParamInfoRec **&chosen,
                           bool alphaBlend, uint8_t alphaValue) override {
        TDBParamInfoRec ***out = &chosen;
        return fakeSelectDBParams(multiple, kind, initial, out, alphaBlend, alphaValue);
    }
    int32_t SelectDBParamsEx(const QString &, uint8_t, uint8_t, const TDBParamRef *, TDBParamInfoRec **&, uint8_t,
                             uint8_t) override {
        return -1;
    }
    int32_t GetDBParamInfo(const QString &, int32_t, TDBParamInfoRec &) override { return -1; }
    int32_t GetDBParamsData(const QString &, int32_t, const int32_t *, TDateTime, TDateTime, TDataCallback,
                            intptr_t) override {
        return -1;
    }
    int32_t GetDBParamsDataUTC(const QString &, int32_t, const int32_t *, TDateTime, TDateTime, TDataCallback,
                               intptr_t) override {
        return -1;
    }
    int32_t GetDBParamsIntegral(const QString &, int32_t, const int32_t *, TDateTime, TDateTime, TIntegralCallback,
                                intptr_t) override {
        return -1;
    }
    int32_t GetDBParamsIntegralUTC(const QString &, int32_t, const int32_t *, TDateTime, TDateTime, TIntegralCallback,
                                   intptr_t) override {
        return -1;
    }
    int32_t GetDBParamTimeStat(const QString &, int32_t, TDateTime, TDateTime, float, float,
                               TTimeStatRecord &) override {
        return -1;
    }
    int32_t GetDBParamTimeStatUTC(const QString &, int32_t, TDateTime, TDateTime, float, float,
                                  TTimeStatRecord &) override {
        return -1;
    }
    int32_t GetDBParamDerangeStat(const QString &, int32_t, TDateTime, TDateTime, float, float, float, float,
                                  TDerangeCallback, intptr_t) override {
        return -1;
    }
    int32_t GetDBParamDerangeStatUTC(const QString &, int32_t, TDateTime, TDateTime, float, float, float, float,
                                     TDerangeCallback, intptr_t) override {
        return -1;
    }
    TDateTime LocalTimeToUTC(TDateTime t) override { return t; }
    TDateTime UTCToLocalTime(TDateTime t) override { return t; }
    int32_t GetDBParamByPassp(uint8_t, uint8_t, uint16_t, TDBParamRef &) override { return -1; }
    int32_t GetDBParamsOneSample(const QString &, int32_t, const int32_t *, TDateTime, int32_t, TSampleCallback,
                                 intptr_t) override {
        return -1;
    }
    int32_t GetDBParamsOneSampleUTC(const QString &, int32_t, const int32_t *, TDateTime, int32_t, TSampleCallback,
                                    intptr_t) override {
        return -1;
    }
};

TEST(ArchiveParameter, ChooserOfEachDeliverable) {
    std::vector<std::string> messages;
    journaldb::buildProfile().messageBox = [&](const std::string &text, const std::string &caption, int) {
        messages.push_back(caption + ": " + text);
        return 1;
    };
    ReaderScript reader;
    gReader = &reader;
    // The reader's record holds bare character pointers, so the converted strings need variables
    // that live as long as the record is used.
    const std::string alias1251 = platform::toCp1251("Архив 2"), cipher1251 = platform::toCp1251("Давление");
    reader.info.Alias = alias1251.c_str();
    reader.info.ParamID = 44;
    reader.info.Cipher = cipher1251.c_str();

    // The journals program: the archive reader's binding (its library is not there; the test puts
    // its own chooser into the bound entry).
    testing_support::TempFolder nowhere;
    TPRACCESS binding(TPRACCESSVariant::JournalCode, {}, mmSilent, nullptr, nowhere.path());
    // The folder is empty, so the binding finds no library of its own. Filling this entry by hand
    // is enough for the chooser to work.
    binding.SELECTDBPARAMS = fakeSelectDBParams;
    FakeHostArchive hostArchive;
    IJVTPR_access *hostInterface = &hostArchive;

    enum Deliverable { JournalsProgram, DispatcherPkg, DispatcherPkgWithoutInterface, DutyDbAccess };
    for (const Deliverable d : {JournalsProgram, DispatcherPkg, DispatcherPkgWithoutInterface, DutyDbAccess}) {
        SCOPED_TRACE(d);
        // Each of these calls replaces the chooser installed by the pass before. A host that
        // returns no interface must behave like a program without a chooser: the result is 2, with
        // no message.
        switch (d) {
        case JournalsProgram: journalcore::useParamChooserOfBinding(&binding); break;
        case DispatcherPkg: journalcore::useParamChooserOfHost([&] { return hostInterface; }); break;
        case DispatcherPkgWithoutInterface:
            journalcore::useParamChooserOfHost([] { return static_cast<IJVTPR_access *>(nullptr); });
            break;
        case DutyDbAccess: journalcore::useNoParamChooser(); break;
        }
        const bool chooses = d == JournalsProgram || d == DispatcherPkg;
        struct R {
            int32_t result;
            int edit;
            std::string message;
        };
        // The binding can turn the reader's code into text and adds it to the message. The route
        // through the host's interface gives the general sentence only.
        const std::string failure =
            d == JournalsProgram
                ? "Ошибка!: Ошибка при вызове диалога выбора параметров из базы данных ТП:\n" +
                      TPRACCESS::ErrorText(-3) + "!"
                : "Ошибка!: Ошибка при вызове диалога выбора параметров из базы данных ТП!";
        // Only 1 accepts a parameter. The codes 0 and -8 leave the field alone without a word,
        // while -3 is reported, and all three make Edit return 2.
        const R results[] = {{-8, 2, ""}, {-3, 2, failure}, {0, 2, ""}, {1, 1, ""}};
        for (const R &r : results) {
            SCOPED_TRACE(r.result);
            messages.clear();
            // This forgets what was asked in the pass before. It also empties the record, so the
            // alias, id and cipher have to be filled in again.
            reader = ReaderScript{};
            reader.info.Alias = alias1251.c_str();
            reader.info.ParamID = 44;
            reader.info.Cipher = cipher1251.c_str();
            reader.result = r.result;
            TDspDBParField f;
            f.Id = 3;
            // The starting values differ from the reader's answer in every part, so the checks can
            // tell a field that was changed from one that was left alone.
            f.Param = {"Архив 1", 7, "Старый"};
            f.Value = "Старый";
            const int edit = f.Edit(false);
            EXPECT_EQ(reader.asked, chooses);
            if (!chooses) {
                EXPECT_EQ(edit, 2);
                EXPECT_TRUE(messages.empty());
                continue;
            }
            EXPECT_EQ(reader.askedAlias, "Архив 1");
            EXPECT_EQ(reader.askedId, 7);
            EXPECT_EQ(edit, r.edit);
            if (r.message.empty())
                EXPECT_TRUE(messages.empty());
            else
                EXPECT_EQ(messages, std::vector<std::string>{r.message});
            if (edit == 1) {
                EXPECT_EQ(f.Param.DBAlias, "Архив 2");
                EXPECT_EQ(f.Param.ParamID, 44);
                EXPECT_EQ(f.Param.Cipher, "Давление");
                EXPECT_EQ(f.Value, "Давление");
            } else {
                EXPECT_EQ(f.Param.DBAlias, "Архив 1");
                EXPECT_EQ(f.Value, "Старый");
            }
        }
    }
    // The installed chooser may refer to the binding and the fake host of this test, so it is
    // removed before they are destroyed.
    journalcore::useNoParamChooser();
    gReader = nullptr;
    journaldb::buildProfile().messageBox = nullptr;
}

// A host rights interface that can grant, refuse or throw. It notes each question it answers
// together with the two flags, while a call that throws is not noted.
class FakeHostRights : public IJVZuzudaz2 {
  public:
    std::vector<std::string> asked;
    bool grant = true;
    bool raise = false;
    void ZuzudazGetUserName(QString &name) override {
        if (raise)
            throw std::runtime_error("rights library gone");
        name = "Петров";
    }
    void ZuzudazGetBaseUserName(QString &name) override { name = "Петров"; }
    bool ZuzudazCheckAction(const QString &action, uint8_t askLogin, uint8_t interactive) override {
        if (raise)
            throw std::runtime_error("rights library gone");
        asked.push_back(action.toStdString() + " " + std::to_string(askLogin) + std::to_string(interactive));
        return grant;
    }
    void ZuzudazSetupDialog() override {}
    bool ZuzudazRegisterAction(const QString &, const QString &, intptr_t) override { return false; }
    bool ZuzudazChangeUser() override { return false; }
    bool ZuzudazIsActionRegistered(const QString &) override { return true; }
};

TEST(Rights, SourceOfEachDeliverable) {
    // DispatcherPkg: the host's rights interface, asked at every use.
    FakeHostRights host;
    IJVZuzudaz2 *current = &host;
    journalcore::useRightsOfHost([&] { return current; });
    EXPECT_TRUE(journalcore::checkAction("InputIndicators", false, true));
    // The two digits are askLogin and interactive in this order, so checkAction with false and
    // true must arrive as 01.
    EXPECT_EQ(host.asked, std::vector<std::string>{"InputIndicators 01"});
    host.grant = false;
    EXPECT_FALSE(journalcore::checkAction("InputIndicators"));
    // Refusing an action does not hide the user. The host says "Петров", and the name comes back
    // in upper case.
    EXPECT_EQ(journaldb::users::GetCurrentUserName(), "ПЕТРОВ");
    host.raise = true; // any failure counts as not granted, no user
    EXPECT_FALSE(journalcore::checkAction("InputIndicators"));
    EXPECT_EQ(journaldb::users::GetCurrentUserName(), "");
    // The source holds a function and not the pointer itself, so a host that drops its interface
    // later is noticed at the next question and neither check throws.
    current = nullptr;
    EXPECT_FALSE(journalcore::checkAction("InputIndicators"));
    EXPECT_EQ(journaldb::users::GetCurrentUserName(), "");

    // The journals program and DutyDbAccess: the rights binding; not initialised it grants nothing.
    testing_support::TempProject project;
    // The binding is created but never connected, so both the right and the user name must come
    // back empty-handed without an error.
    TZuzudaz rights(project.projectFile(), TZuzudazVariant::Journals);
    journalcore::useRightsOfBinding(&rights, 0);
    EXPECT_FALSE(journalcore::checkAction("EditJournalRecords"));
    EXPECT_EQ(journaldb::users::GetCurrentUserName(), "");
    journalcore::useRightsOfBinding(nullptr, 0);
    EXPECT_FALSE(journalcore::checkAction("EditJournalRecords"));

    // Installing a rights source fills both of these callbacks, so both are taken out. With no
    // source at all, checkAction still answers, and the answer is no.
    journalcore::coreProfile().checkAction = nullptr;
    journaldb::buildProfile().currentUser = nullptr;
    EXPECT_FALSE(journalcore::checkAction("EditJournalRecords"));
}

// The rights binding on the rights library and a users database: what the user holds, the
// actions nobody registered, the user's name for the journal settings.
TEST(Rights, BindingOnTheRightsLibrary) {
    // This is declared first and so destroyed last, after the project and the binding that were
    // created under it.
    zuzudaz_test::PrivateEnvironment env;
    zuzudaz_test::UsersProject project;
    project.shareUser("ADMIN");
    TZuzudaz rights(project.projectFile(), TZuzudazVariant::Journals);
    rights.AppName = "Ziveredaze";
    rights.MessageMode = mmErrorList; // no dialogs
    rights.ShInit.MessageEnable = 0;
    rights.ShInit.OkValue = 5;
    // The checks below mean nothing without a connection, because an unconnected binding refuses
    // everything, as the test before shows. The failure text of the binding is printed with it.
    ASSERT_TRUE(rights.Connect()) << rights.LastError;
    journalcore::useRightsOfBinding(&rights, 0);
    EXPECT_TRUE(journalcore::checkAction("InputIndicators", false, false));
    EXPECT_FALSE(journalcore::checkAction("EditJournalRecords", false, false)); // not registered
    EXPECT_EQ(journaldb::users::GetCurrentUserName(), "ADMIN");
    // The callbacks refer to the local binding and have to go before it is destroyed.
    journalcore::coreProfile().checkAction = nullptr;
    journaldb::buildProfile().currentUser = nullptr;
}

} // namespace
