// The record edit form designer over a real journal database: fields dropped from the tree as a
// person drags them, the popup's dialogs answered by clicks, the stored FORM_EDIT document read
// back by the designer itself and by the designed record form.
#include "AlignDlg.h"
#include "EditDesigner.h"
#include "LabelCfg.h"
#include "TabOrder.h"

#include "DspMain.h"
#include "EdJRecRef.h"
#include "EdJRecRefs.h"
#include "JournalDbFixture.h"
#include "JournalsFrame.h"
#include "ModalWindow.h"
#include "ProgramFixture.h"
#include "ObjectTextCheck.h"
#include "Screenshot.h"

#include "BuildProfile.h"
#include "FieldFrames.h"
#include "JRecEditD.h"
#include "RecordEditors.h"
#include "VclControls.h"

#include "CommonUnits/VTDXML.h"
#include "Platform/ComponentText/ComponentText.h"
#include "Platform/Cp1251.h"
#include "Platform/Firebird/Firebird.h"

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDateTimeEdit>
#include <QFontDialog>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <optional>
#include <pugixml.hpp>
#include <sstream>

using testing_support::WhenModal;
namespace ct = platform::componenttext;
namespace vcl = journalcore::vcl;

namespace {

using jdb_test::exec;

// FORM_EDIT of a journal as stored bytes; nullopt for NULL.
std::optional<std::string> formEdit(const std::string &file, int journal = 1) {
    // A fresh attachment and transaction for each call. Firebird has no dirty reads, so what comes
    // back is the layout already committed to the file, not something the designer still holds in
    // an open transaction.
    fb::Attachment db;
    db.attach(file, "SYSDBA", {}, "WIN1251");
    fb::Transaction tr(db);
    const auto rows = tr.query("SELECT FORM_EDIT FROM DOC_TYPES WHERE ID = ?", {int64_t(journal)});
    // A missing journal and a NULL column give the same nullopt. A test that expects nullopt as
    // proof of a stored NULL therefore has to know that the journal's row still exists.
    if (rows.empty() || fb::isNull(rows[0][0]))
        return std::nullopt;
    return std::get<std::string>(rows[0][0]);
}

// Puts a document straight into journal 1 before the designer is opened on it. With nullopt the
// column gets SQL NULL, which is not the same as an empty string.
void setFormEdit(const std::string &file, const std::optional<std::string> &doc) {
    exec(file, {"UPDATE DOC_TYPES SET FORM_EDIT = ? WHERE ID = 1"}, {doc ? fb::Value(*doc) : fb::Value(fb::Null{})});
}

// Typed key by key, as a person would (letters outside ASCII too).
void typeText(QWidget *w, const QString &text) {
    // The key code stays unknown and the letter travels as the text of the event, which is what a
    // line edit inserts. sendEvent delivers synchronously, so the whole text is in the widget when
    // the function returns.
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
    }
}

// A double click as the window system delivers it: a click, then the double click.
void doubleClick(QWidget *w, QPoint at) {
    // The point is in the coordinates of the widget given. For a control on the designer's surface
    // callers pass DsnPanel and a point over the control, because the surface is what takes the
    // mouse.
    QTest::mouseClick(w, Qt::LeftButton, {}, at);
    QTest::mouseDClick(w, Qt::LeftButton, {}, at);
}

// A text as an XML writer escapes it in an attribute.
QString xmlAttr(QString s) {
    // The ampersand must be replaced first; done later it would also hit the entities made by the
    // other steps, and < would end as &amp;lt; instead of &lt;. Line ends and tabs become numeric
    // references because an XML parser turns raw ones inside an attribute into spaces.
    return s.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;").replace("\"", "&quot;")
        .replace("\r", "&#13;").replace("\n", "&#10;").replace("\t", "&#9;");
}

// One row of DOC_FIELDS for journal 1. The parts are pasted into SQL text as they stand, so a name
// must not contain an apostrophe and extra must hold four literals in the order of the column list
// in SetUp.
struct FieldRow {
    int id;
    const char *name;
    int type;
    const char *extra; // AUTO_COMPLETE, ID_DIR_FOLDER, ID_DIR_FIELD, ID_REF_DOC_FIELD
};
// Journal 1 "Смена": a field of every data type; journal 2 "Подстанции" answers the references.
const FieldRow kFields[] = {
    {1, "Номер", 8, "0, NULL, NULL, NULL"},       {2, "Нагрузка", 10, "0, NULL, NULL, NULL"},
    {3, "Дата", 12, "0, NULL, NULL, NULL"},       {4, "Время", 13, "0, NULL, NULL, NULL"},
    {5, "Начало", 35, "0, NULL, NULL, NULL"},     {6, "Текст", 37, "0, NULL, NULL, NULL"},
    {7, "Заметка", 38, "0, NULL, NULL, NULL"},    {8, "Документ", 39, "0, NULL, NULL, NULL"},
    {9, "Знак", 100, "1, 7, 72, NULL"},           {10, "Параметр", 101, "0, NULL, NULL, NULL"},
    {11, "Подстанция", 102, "0, NULL, NULL, 21"}, {12, "Подстанции", 102, "-1, NULL, NULL, 21"},
    {13, "Внешняя", 103, "0, NULL, NULL, NULL"},  {14, "Файлы", 111, "0, NULL, NULL, NULL"},
    {15, "Цвет", 130, "1, 7, 73, NULL"},          {16, "Показания", 150, "0, NULL, NULL, NULL"},
    {17, "Доля", 151, "0, NULL, NULL, NULL"},     {18, "Показания 2", 152, "0, NULL, NULL, NULL"},
    {19, "Контроллер", 153, "0, NULL, NULL, NULL"}, {20, "Точка учёта", 154, "0, NULL, NULL, NULL"},
    {22, "База", 200, "0, NULL, NULL, NULL"},     {23, "Рисунок", 261, "0, NULL, NULL, NULL"},
    {24, "Дежурный", 37, "1, 7, 71, NULL"},       {25, "Примечание", 37, "1, 7, 71, NULL"},
};

// Google Test builds a new fixture object for each test, so the project member, and with it the
// database the tests work on, is set up anew each time. The helpers send Qt events directly to the
// widgets, which lets a drag run step by step without the blocking loop of a real one.
class EditDesignerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        journalcore::coreProfile().fillTreeOffered = true;
        // A global switch that decides which editor a reference-book field gets. The placement
        // test relies on false here to get a TComboBox for field 25; tests that want the other
        // mode set it themselves after SetUp.
        ShowNestedDirR = false;
        journalsframe::InstallRecordChoosers(); // the journals frame's several-records frame
        // Rows go in with parents first: journals before their fields, folder 7 before its fields
        // 71 to 73, so a reference names a row already present. The sequence restarts at 5000 to
        // keep generated field ids clear of the small ids written by hand.
        std::vector<std::string> s = {
            "ALTER SEQUENCE GEN_DOC_FIELDS_ID RESTART WITH 5000",
            "INSERT INTO DOC_TYPES (ID, NAME, NUMBER) VALUES (1, 'Смена', 1)",
            "INSERT INTO DOC_TYPES (ID, NAME, NUMBER) VALUES (2, 'Подстанции', 2)",
            "INSERT INTO DOC_FIELDS (ID, ID_DOC_TYPE, NAME, NUMBER, DATA_TYPE) VALUES (21, 2, 'Название', 1, 37)",
            "INSERT INTO DIR_FOLDERS (ID, PARENTID, FULL_PATH, NAME, NUMBER, CCOUNT) VALUES (7, 0, 'Персонал', "
            "'Персонал', 1, 0)",
            "INSERT INTO DIR_FIELDS (ID, FOLDER_ID, NAME, NUMBER, DATA_TYPE) VALUES (71, 7, 'Имя', 1, 37)",
            "INSERT INTO DIR_FIELDS (ID, FOLDER_ID, NAME, NUMBER, DATA_TYPE) VALUES (72, 7, 'Значок', 2, 100)",
            "INSERT INTO DIR_FIELDS (ID, FOLDER_ID, NAME, NUMBER, DATA_TYPE) VALUES (73, 7, 'Цвет', 3, 130)",
        };
        // The id serves as NUMBER too. For field 9 the statement ends in VALUES (9, 1, 'Знак', 9,
        // 100, 1, 7, 72, NULL), the last four values coming from extra.
        for (const FieldRow &f : kFields)
            s.push_back("INSERT INTO DOC_FIELDS (ID, ID_DOC_TYPE, NAME, NUMBER, DATA_TYPE, AUTO_COMPLETE, "
                        "ID_DIR_FOLDER, ID_DIR_FIELD, ID_REF_DOC_FIELD) VALUES (" +
                        std::to_string(f.id) + ", 1, '" + f.name + "', " + std::to_string(f.id) + ", " +
                        std::to_string(f.type) + ", " + f.extra + ")");
        // Fields 24 and 25 share type, folder and folder field; this link is what sets 24 apart.
        // The placement test expects an edit box with a button for 24 and a plain TComboBox for
        // 25, so without this row the two would no longer cover different cases.
        s.push_back("INSERT INTO DOC_LINKED_FIELDS (ID, ID_LINKED_FIELD) VALUES (24, 9)");
        exec(project.dbFile, s);
    }
    void TearDown() override {
        // Both settings live outside the fixture and would carry over into whichever test runs
        // next in the same process, so they are put back here and not left to the next SetUp.
        ShowNestedDirR = true;
        journalcore::recordRefsFrameFactory() = nullptr;
    }

    // The designer shown and loaded, as "Форма редактирования..." opens it.
    std::unique_ptr<TfrmEditDesigner> open() {
        auto d = std::make_unique<TfrmEditDesigner>(1);
        d->show();
        // EXPECT and not ASSERT, because the ASSERT macros return without a value and do not
        // compile in a function that returns something. Waiting for exposure makes sure the window
        // is laid out before a test reads geometry or sends mouse events.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(d.get()));
        return d;
    }
    // Finds the tree item of a field through the TDspField pointer kept as void* under
    // Qt::UserRole. It looks at top-level items, skips those without a field, and gives nullptr
    // when the id is not in the tree.
    static QTreeWidgetItem *itemOf(TfrmEditDesigner &d, int fieldId) {
        for (int i = 0; i < d.ElTrFields->topLevelItemCount(); ++i) {
            QTreeWidgetItem *item = d.ElTrFields->topLevelItem(i);
            auto *f = static_cast<TDspField *>(item->data(0, Qt::UserRole).value<void *>());
            if (f && f->Id == fieldId)
                return item;
        }
        return nullptr;
    }
    // The field pressed in the tree and dragged onto the surface; whether the surface took it.
    static bool drop(TfrmEditDesigner &d, int fieldId, QPoint at) {
        QTreeWidgetItem *item = itemOf(d, fieldId);
        if (!item)
            return false;
        // An item scrolled out of view has its rectangle outside the viewport, and the click below
        // would miss it. The tree is shorter than the field list at small window sizes, so the
        // item is brought into view first.
        d.ElTrFields->scrollToItem(item);
        QTest::mouseClick(d.ElTrFields->viewport(), Qt::LeftButton, {}, d.ElTrFields->visualItemRect(item).center());
        const QModelIndex index = d.ElTrFields->model()->index(d.ElTrFields->indexOfTopLevelItem(item), 0);
        // mimeData() hands over ownership of a new object, while the drag events keep just a bare
        // pointer to it. The unique_ptr has to outlive both events, which it does to the end of
        // the function.
        std::unique_ptr<QMimeData> mime(d.ElTrFields->model()->mimeData({index}));
        QDragEnterEvent enter(at, Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(d.DsnPanel, &enter);
        // The surface gives its verdict at drag enter. A refused field gets no drop event, as in a
        // real drag, and the caller sees false; a field that already has controls is refused this
        // way.
        if (!enter.isAccepted())
            return false;
        QDropEvent dropped(QPointF(at), Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(d.DsnPanel, &dropped);
        // True means that the drag was accepted, not that controls appeared. Field 18 shows the
        // difference: it is taken and places nothing, so callers that need controls must check
        // controlsOf() as well.
        return true;
    }
    // Controls bound to a field, in creation order.
    static QList<QWidget *> controlsOf(TfrmEditDesigner &d, int fieldId) {
        // Unbound controls, such as free labels, have a null FieldOf and are passed over. For a
        // freshly dropped field index 0 is the label and index 1 the first editor, and the tests
        // use these indexes directly, so the order of creation matters to them.
        QList<QWidget *> out;
        for (QWidget *w : d.SurfaceControls())
            if (TfrmEditDesigner::FieldOf(w) && TfrmEditDesigner::FieldOf(w)->Id == fieldId)
                out << w;
        return out;
    }
    static void key(QWidget *w, int k) {
        // Goes straight to the widget, so it works whichever window has the focus. Sent to
        // DsnPanel, Delete acts on the designer's whole selection and not on the panel.
        QKeyEvent e(QEvent::KeyPress, k, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }
    static QString hintOf(TfrmEditDesigner &d, QWidget *control) {
        // The tooltip event is delivered at once, without the hover delay, and the text is then
        // read back from the designer instead of from a tooltip window.
        const QPoint p(2, 2);
        QHelpEvent tip(QEvent::ToolTip, p, control->mapToGlobal(p));
        QApplication::sendEvent(control, &tip);
        return d.Designer.currentHint();
    }
    // Whether the item shows the mark of a placed field (a picture with something drawn).
    static bool marked(QTreeWidgetItem *item) {
        // The icon of an unplaced field may exist and be fully transparent, so the pixels are
        // examined and not just isNull(). An icon that yields no picture gives an image of height
        // 0, the loops do not run, and the answer is false.
        const QImage img = item->icon(0).pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (qAlpha(img.pixel(x, y)) > 0)
                    return true;
        return false;
    }
    static QString classes(const QList<QWidget *> &controls) {
        QStringList out;
        for (QWidget *w : controls)
            out << QString::fromStdString(TfrmEditDesigner::ClassNameOf(w));
        return out.join(' ');
    }

    jdb_test::JournalProject project;
};

// Every data type dropped once: the controls of the type, the label first, the editors at
// L = X + label width + 5, all bound and selected, vertical centres aligned.
TEST_F(EditDesignerTest, EachDataTypePlacesItsControls) {
    // One expectation per dropped field. A width of 0 leaves the editor's width unchecked, for
    // types where it is not a fixed number.
    struct Case {
        int field;
        const char *classes; // label first
        int width;           // of the first editor, 0: any
    };
    const Case cases[] = {
        {1, "TLabel TEdit", 30},          {2, "TLabel TEdit", 30},
        {3, "TLabel TDateTimePicker", 100}, {4, "TLabel TDateTimePicker", 70},
        {5, "TLabel TDateTimePicker TDateTimePicker", 70},
        {6, "TLabel TEdit", 0},           {7, "TLabel TMemo", 0},
        {8, "TLabel TfrmComboEdit", 0},   {9, "TLabel TfrmIconEdit", 0},
        {10, "TLabel TfrmComboEdit", 0},  {11, "TLabel TfrmComboEdit", 0},
        {12, "TLabel TfrmEdJRecRefs", 0}, {13, "TLabel TButton", 0},
        {14, "TLabel TButton", 0},        {15, "TLabel TfrmRecColor", 0},
        {16, "TLabel TButton", 0},        {17, "TLabel TEdit", 0},
        {19, "TLabel TButton", 0},        {20, "TLabel TButton", 0},
        {22, "TLabel TfrmComboEdit", 0},  {23, "TLabel TImage", 0},
        {24, "TLabel TfrmComboEdit", 0},  {25, "TLabel TComboBox", 0},
    };
    auto d = open();
    // The 23 fields are stacked one below another, each with its own controls, so the surface
    // needs the height to hold them all.
    d->resize(900, 1400);
    // A field leaves the tree only as a copy: a move would let the view remove its item.
    EXPECT_EQ(d->ElTrFields->model()->supportedDragActions(), Qt::CopyAction);
    int y = 4;
    for (const Case &k : cases) {
        SCOPED_TRACE(k.field);
        ASSERT_TRUE(drop(*d, k.field, QPoint(8, y)));
        const QList<QWidget *> placed = controlsOf(*d, k.field);
        EXPECT_EQ(classes(placed), QString::fromUtf8(k.classes));
        ASSERT_GE(placed.size(), 2);
        auto *label = qobject_cast<QLabel *>(placed[0]);
        ASSERT_TRUE(label);
        EXPECT_EQ(label->text().toStdString(), TfrmEditDesigner::FieldOf(label)->Name);
        EXPECT_TRUE(label->wordWrap());
        EXPECT_EQ(label->x(), 8);
        // Where the first editor should start, measured from the actual label because its width
        // depends on the font. A label 50 wide gives 8 + 50 + 5 = 63.
        const int left = 8 + label->width() + 5;
        // The time picker is created first although it stands to the right, hence index 1 for time
        // and 2 for date. With left at 63 the date picker covers 63 to 163 and the time picker
        // starts at 168, a gap of 5.
        if (k.field == 5) {
            // The time picker at L + 105, the date picker at L.
            auto *time = qobject_cast<TDateTimePickerW *>(placed[1]);
            auto *date = qobject_cast<TDateTimePickerW *>(placed[2]);
            ASSERT_TRUE(time && date);
            EXPECT_EQ(time->kind(), TDateTimePickerW::dtkTime);
            EXPECT_EQ(date->kind(), TDateTimePickerW::dtkDate);
            EXPECT_EQ(time->x(), left + 105);
            EXPECT_EQ(date->x(), left);
            EXPECT_EQ(date->width(), 100);
            EXPECT_TRUE(time->showCheckbox() && date->showCheckbox());
            EXPECT_EQ(time->Editor->displayFormat(), "HH:mm");
        } else {
            EXPECT_EQ(placed[1]->x(), left);
        }
        if (k.width)
            EXPECT_EQ(placed[1]->width(), k.width);
        // Integer halves lose up to half a pixel on odd heights, so centres may differ by one. An
        // editor 21 high at y 10 has its centre at 20, and a label 13 high reaches the same centre
        // at y 14.
        const int centre = placed[0]->y() + placed[0]->height() / 2;
        for (QWidget *w : placed)
            EXPECT_NEAR(w->y() + w->height() / 2, centre, 1);
        // List equality compares order too: the selection has to hold the new controls label
        // first, exactly as they were created.
        EXPECT_EQ(d->Designer.selection(), placed);
        EXPECT_TRUE(marked(itemOf(*d, k.field)));
        // The next field starts 8 pixels below the lowest control of this one. The loop takes the
        // maximum over all of them because the tallest need not be the last, and an overlap would
        // put one field's controls over another's.
        y = std::max(y, placed.back()->y() + placed.back()->height()) + 8;
        for (QWidget *w : placed)
            y = std::max(y, w->y() + w->height() + 8);
    }
    // Per-type details of the editors.
    EXPECT_TRUE(static_cast<journaldialogs::TfrmComboEdit *>(controlsOf(*d, 8)[1])->Edit->isReadOnly());
    EXPECT_TRUE(static_cast<journaldialogs::TfrmComboEdit *>(controlsOf(*d, 11)[1])->Edit->isReadOnly());
    EXPECT_FALSE(static_cast<journaldialogs::TfrmComboEdit *>(controlsOf(*d, 24)[1])->Edit->isReadOnly());
    auto *memo = static_cast<QPlainTextEdit *>(controlsOf(*d, 7)[1]);
    EXPECT_EQ(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(memo->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(static_cast<QPushButton *>(controlsOf(*d, 14)[1])->text(), "Файлы");
    auto *image = static_cast<TImageW *>(controlsOf(*d, 23)[1]);
    EXPECT_TRUE(image->stretch && image->proportional);
    // Type 152 is taken by the drag but places nothing.
    const int before = static_cast<int>(d->SurfaceControls().size());
    EXPECT_TRUE(drop(*d, 18, QPoint(400, 10)));
    EXPECT_EQ(d->SurfaceControls().size(), before);
    EXPECT_FALSE(marked(itemOf(*d, 18)));
    // With nested folders shown, every reference-book field gets the edit box with its button.
    ShowNestedDirR = true;
    d->Designer.setSelection(controlsOf(*d, 25));
    key(d->DsnPanel, Qt::Key_Delete);
    ASSERT_TRUE(drop(*d, 25, QPoint(400, 10)));
    EXPECT_EQ(classes(controlsOf(*d, 25)), "TLabel TfrmComboEdit");
}

TEST_F(EditDesignerTest, AFieldIsPlacedOnceUntilAllItsControlsAreDeleted) {
    auto d = open();
    ASSERT_TRUE(drop(*d, 5, QPoint(10, 10)));
    const QList<QWidget *> three = controlsOf(*d, 5);
    // The later steps index this list up to 1 and count down from 3, so the test stops here if the
    // type did not give its label and two pickers.
    ASSERT_EQ(three.size(), 3);
    // A second drag of the placed field is refused.
    EXPECT_FALSE(drop(*d, 5, QPoint(10, 100)));
    EXPECT_EQ(controlsOf(*d, 5).size(), 3);
    // Two of three deleted: still placed.
    d->Designer.setSelection({three[0], three[1]});
    key(d->DsnPanel, Qt::Key_Delete);
    EXPECT_EQ(controlsOf(*d, 5).size(), 1);
    EXPECT_TRUE(marked(itemOf(*d, 5)));
    EXPECT_FALSE(drop(*d, 5, QPoint(10, 100)));
    // The last one too: the field can be placed again and its mark is gone.
    d->Designer.setSelection({d->DsnPanel, controlsOf(*d, 5)[0]});
    EXPECT_EQ(d->Designer.selection(), controlsOf(*d, 5)); // the surface never stays selected
    key(d->DsnPanel, Qt::Key_Delete);
    EXPECT_TRUE(controlsOf(*d, 5).isEmpty());
    EXPECT_FALSE(marked(itemOf(*d, 5)));
    EXPECT_TRUE(d->DsnPanel->isVisible());
    EXPECT_TRUE(drop(*d, 5, QPoint(10, 100)));
    EXPECT_EQ(controlsOf(*d, 5).size(), 3);
}

// The stored document of a small layout, byte for byte: the root's sizes, windowless controls
// first, then windowed ones, each in creation order; frames with their attribute sets; UTF-8
// without a declaration.
TEST_F(EditDesignerTest, SaveWritesTheExpectedDocument) {
    auto d = open();
    // The order of these drops, 1, 9, 3, is the order of creation and so decides where each
    // control stands in the document and which tab order it gets: 0 for the edit, 1 for the icon
    // edit, 2 for the date picker.
    ASSERT_TRUE(drop(*d, 1, QPoint(10, 10)));
    ASSERT_TRUE(drop(*d, 9, QPoint(10, 40)));
    ASSERT_TRUE(drop(*d, 3, QPoint(10, 70)));
    QWidget *free = d->AddFreeLabel("Итог & <смены>", QPoint(200, 10));
    const auto c1 = controlsOf(*d, 1), c9 = controlsOf(*d, 9), c3 = controlsOf(*d, 3);
    // Label sizes and positions after a drop follow from the font in use. Fixed rectangles replace
    // them so that the expected text can hold plain numbers on any machine.
    c1[0]->setGeometry(10, 12, 50, 13);
    c1[1]->setGeometry(70, 10, 30, 21);
    c9[0]->setGeometry(10, 44, 40, 13);
    c9[1]->setGeometry(60, 40, 160, 21);
    c3[0]->setGeometry(10, 74, 40, 13);
    c3[1]->setGeometry(60, 70, 100, 21);
    free->setGeometry(200, 10, 90, 13);
    // Just the edit of field 1 gets a font. It is then the one control expected with Font
    // properties and ParentFont False, while the frame says ParentFont True and the rest carry no
    // font at all.
    d->Designer.setSelection({c1[1]});
    QFont font("DejaVu Sans");
    font.setPointSize(10);
    font.setBold(true);
    d->ApplyFont(font);
    QTest::mouseClick(d->BtnOk, Qt::LeftButton);
    EXPECT_EQ(d->result(), QDialog::Accepted);
    const auto stored = formEdit(project.dbFile);
    ASSERT_TRUE(stored);

    // Builds the expected Data attribute: the properties as component text, then escaped for XML.
    // The escaping comes last since the component text may itself contain quotes, angle brackets
    // and line ends.
    auto data = [](const char *cls, std::vector<std::pair<const char *, ct::Value>> props) {
        ct::Object o;
        o.className = cls;
        for (auto &[n, v] : props)
            o.set(n, v);
        return xmlAttr(QString::fromStdString(ct::write(o)));
    };
    // Three kinds of value because component text writes them differently: an integer as digits, a
    // string in apostrophes, an identifier such as True or clBlack bare. The wrong kind here would
    // make the comparison fail even with the right content.
    auto I = [](int v) { return ct::Value::integer(v); };
    auto S = [](const char *v) { return ct::Value::string(v); };
    auto Id = [](const char *v) { return ct::Value::identifier(v); };
    auto label = [&](int l, int t, int w, int h, const char *caption) {
        return data("TLabel", {{"Left", I(l)}, {"Top", I(t)}, {"Width", I(w)}, {"Height", I(h)},
                               {"Caption", S(caption)}, {"WordWrap", Id("True")}});
    };
    ct::Value style;
    style.kind = ct::Value::Kind::Set;
    style.elements = {"fsBold"};
    // The position of the edit inside the frame is the frame's own affair, so it is read from the
    // live widget instead of being written here as a number.
    const QRect inner = static_cast<journaldialogs::TfrmIconEdit *>(c9[1])->ComboEdit->geometry();
    // Form, tree and panel sizes are taken from the open window, and everything else is literal.
    // The four labels come first in creation order without a TabOrder, then the three windowed
    // controls. The attribute names are part of the stored format; the test of a layout written
    // elsewhere reads the same ones, so a rename has to cover both.
    const QString expected =
        QString("<DsnPanel FormWidh=\"%1\" FormHeight=\"%2\" ElTrFieldsWidh=\"%3\" PanelWidh=\"%4\" PanelHeight=\"%5\">")
            .arg(d->width())
            .arg(d->height())
            .arg(d->ElTrFields->width())
            .arg(d->DsnPanel->width())
            .arg(d->DsnPanel->height()) +
        "<DsnControl ClassName=\"TLabel\" IdField=\"1\" DataType=\"8\" Data=\"" + label(10, 12, 50, 13, "Номер") + "\"/>" +
        "<DsnControl ClassName=\"TLabel\" IdField=\"9\" DataType=\"100\" Data=\"" + label(10, 44, 40, 13, "Знак") + "\"/>" +
        "<DsnControl ClassName=\"TLabel\" IdField=\"3\" DataType=\"12\" Data=\"" + label(10, 74, 40, 13, "Дата") + "\"/>" +
        "<DsnControl ClassName=\"TLabel\" Data=\"" +
        label(200, 10, 90, 13, "Итог & <смены>") +
        "\"/>" + "<DsnControl ClassName=\"TEdit\" IdField=\"1\" DataType=\"8\" TabOrder=\"0\" Data=\"" +
        data("TEdit", {{"Left", I(70)},
                       {"Top", I(10)},
                       {"Width", I(30)},
                       {"Height", I(21)},
                       {"Text", S("")},
                       {"Font.Charset", I(1)},
                       {"Font.Color", Id("clBlack")},
                       {"Font.Size", I(10)},
                       {"Font.Name", S("DejaVu Sans")},
                       {"Font.Style", style},
                       {"ParentFont", Id("False")},
                       {"TabStop", Id("True")}}) +
        "\"/>" +
        "<DsnControl ClassName=\"TfrmIconEdit\" IdField=\"9\" DataType=\"100\" Left=\"60\" Top=\"40\" Width=\"160\" "
        "Height=\"21\" TabOrder=\"1\" ParentFont=\"True\">" +
        QString("<ComboEdit Left=\"%1\" Top=\"%2\" Width=\"%3\" Height=\"%4\" TabOrder=\"-1\" ReadOnly=\"True\" "
                "ParentFont=\"True\"/></DsnControl>")
            .arg(inner.x())
            .arg(inner.y())
            .arg(inner.width())
            .arg(inner.height()) +
        "<DsnControl ClassName=\"TDateTimePicker\" IdField=\"3\" DataType=\"12\" TabOrder=\"2\" Data=\"" +
        data("TDateTimePicker", {{"Left", I(60)},
                                 {"Top", I(70)},
                                 {"Width", I(100)},
                                 {"Height", I(21)},
                                 {"Kind", Id("dtkDate")},
                                 {"ShowCheckbox", Id("True")},
                                 {"TabStop", Id("True")}}) +
        "\"/></DsnPanel>";
    EXPECT_EQ(QString::fromUtf8(*stored), expected);
    EXPECT_TRUE(QString::fromUtf8(*stored).startsWith("<DsnPanel "));

    // An emptied surface stores NULL; the value-list editor serves the journal again.
    auto again = open();
    // Three bound pairs and the free label: 3 * 2 + 1 = 7. The count shows that the document was
    // read in full before the surface is emptied.
    ASSERT_EQ(again->SurfaceControls().size(), 7);
    again->Designer.selectAll();
    key(again->DsnPanel, Qt::Key_Delete);
    EXPECT_TRUE(again->SurfaceControls().isEmpty());
    // "Отмена" keeps the stored document.
    QTest::mouseClick(again->BtnCancel, Qt::LeftButton);
    EXPECT_EQ(formEdit(project.dbFile), stored);
    auto third = open();
    third->Designer.selectAll();
    key(third->DsnPanel, Qt::Key_Delete);
    QTest::mouseClick(third->BtnOk, Qt::LeftButton);
    // The journal's row still exists, so nullopt here does mean that the column holds NULL and not
    // an empty <DsnPanel>.
    EXPECT_EQ(formEdit(project.dbFile), std::nullopt);
}

// A designed layout saved and opened again, by the designer and by the designed record form.
TEST_F(EditDesignerTest, ReopenGivesTheSameLayout) {
    ShowNestedDirR = true;
    // Plain values and no widget pointers, because the first designer is destroyed at the end of
    // the block and the comparison happens after that. The last member, own font, is just printed
    // when a font comparison fails.
    std::vector<std::tuple<QString, QRect, QString, QString, int, bool>> before; // class, place, text, font, field, own font
    QList<int> tabFields;
    {
        auto d = open();
        d->resize(700, 600);
        int y = 6;
        for (int field : {1, 5, 6, 7, 9, 12, 13, 15, 23, 24}) {
            ASSERT_TRUE(drop(*d, field, QPoint(6, y)));
            for (QWidget *w : controlsOf(*d, field))
                y = std::max(y, w->y() + w->height() + 6);
        }
        d->AddFreeLabel("Свободная надпись", QPoint(420, 8));
        // A font on a label, an edit, a frame; a control resized; the tab order changed.
        ASSERT_TRUE(qobject_cast<TfrmEdJRecRefs *>(controlsOf(*d, 12)[1]));
        d->Designer.setSelection(
            {controlsOf(*d, 6)[0], controlsOf(*d, 6)[1], controlsOf(*d, 24)[1], controlsOf(*d, 12)[1]});
        QFont font("DejaVu Serif");
        font.setPointSize(11);
        font.setItalic(true);
        d->ApplyFont(font);
        controlsOf(*d, 7)[1]->resize(250, 60);
        // The first control goes to the end of the list. A tab order starting with fields 1, 5, 5,
        // 6 becomes 5, 5, 6 and so on with 1 last. Left as created, the order would come out right
        // even if the stored TabOrder were ignored.
        QList<QWidget *> order = d->TabOrderList();
        order.move(0, order.size() - 1);
        d->SetTabOrderList(order);
        for (QWidget *w : d->SurfaceControls()) {
            QString text;
            if (auto *l = qobject_cast<QLabel *>(w))
                text = l->text();
            else if (auto *b = qobject_cast<QPushButton *>(w))
                text = b->text();
            // The free label has no field and is recorded as 0, which no row of kFields uses.
            const TDspField *f = TfrmEditDesigner::FieldOf(w);
            before.emplace_back(QString::fromStdString(TfrmEditDesigner::ClassNameOf(w)), w->geometry(), text,
                                w->font().family() + QString::number(w->font().pointSize()) +
                                    (w->font().italic() ? "i" : ""),
                                f ? f->Id : 0, vcl::hasOwnFont(w) || qobject_cast<journaldialogs::FieldFrame *>(w));
        }
        // FieldOf is used without a null check: the one unbound control here is a free label, and
        // labels have no place in the tab order. An unbound windowed control added to this test
        // would need a check.
        for (QWidget *w : d->TabOrderList())
            tabFields << TfrmEditDesigner::FieldOf(w)->Id;
        QTest::mouseClick(d->BtnOk, Qt::LeftButton);
        ASSERT_EQ(d->result(), QDialog::Accepted);
    }
    auto d = open();
    const QList<QWidget *> after = d->SurfaceControls();
    ASSERT_EQ(after.size(), static_cast<qsizetype>(before.size()));
    // Compared by index, so SurfaceControls() has to list the controls in the same order before
    // saving and after loading, although the document puts windowless controls ahead of windowed
    // ones.
    for (qsizetype i = 0; i < after.size(); ++i) {
        QWidget *w = after[i];
        SCOPED_TRACE(i);
        const auto &[cls, place, text, font, field, ownFont] = before[static_cast<size_t>(i)];
        EXPECT_EQ(QString::fromStdString(TfrmEditDesigner::ClassNameOf(w)), cls);
        EXPECT_EQ(w->geometry(), place);
        if (auto *l = qobject_cast<QLabel *>(w))
            EXPECT_EQ(l->text(), text);
        if (auto *b = qobject_cast<QPushButton *>(w))
            EXPECT_EQ(b->text(), text);
        EXPECT_EQ(w->font().family() + QString::number(w->font().pointSize()) + (w->font().italic() ? "i" : ""), font)
            << ownFont;
        const TDspField *f = TfrmEditDesigner::FieldOf(w);
        EXPECT_EQ(f ? f->Id : 0, field);
    }
    QList<int> tabAfter;
    for (QWidget *w : d->TabOrderList())
        tabAfter << TfrmEditDesigner::FieldOf(w)->Id;
    EXPECT_EQ(tabAfter, tabFields);

    // The designed record form reads the same document into the same places and focus order.
    const auto stored = formEdit(project.dbFile);
    ASSERT_TRUE(stored);
    TfrmJRecEditD form(true, false, false, 1, 0, nullptr);
    form.Fields.UseUserSettings = false;
    // Load answers 0 for success. The fields are in place before BuildLayout gets the document,
    // since the controls it makes are expected to carry them.
    ASSERT_EQ(form.Fields.Load(1), 0);
    TVTDXML nav;
    nav.ParseMS_(QByteArray::fromStdString(*stored));
    form.BuildLayout(nav);
    const auto children = form.PanelChildren();
    ASSERT_EQ(children.size(), before.size());
    for (size_t i = 0; i < children.size(); ++i) {
        EXPECT_EQ(children[i].widget->geometry(), std::get<1>(before[i])) << i;
        EXPECT_EQ(children[i].field ? children[i].field->Id : 0, std::get<4>(before[i])) << i;
    }
    // TabChain() gives bare widgets, so each is looked up in Controls() to find its field. The
    // result is a list of field ids in focus order that can be compared with the one taken from
    // the designer.
    QList<int> formTab;
    for (QWidget *w : form.TabChain())
        for (const auto &c : form.Controls())
            if (c.widget == w)
                formTab << c.field->Id;
    EXPECT_EQ(formTab, tabFields);
    // The list of skipped properties is shared by the whole process. The test with the stored
    // OnClick handler may have run earlier and left its entry, so OnClick is tolerated while any
    // other name means that the designer wrote something its own reader does not apply.
    const auto &skipped = vcl::skippedProperties();
    for (const std::string &s : skipped)
        EXPECT_TRUE(s.find("OnClick") != std::string::npos) << "skipped on reading: " << s;
}

// Every Data text written converts with Free Pascal's own ObjectTextToBinary and back unchanged.
TEST_F(EditDesignerTest, EveryDataTextIsComponentText) {
    auto d = open();
    d->resize(900, 1400);
    int y = 4;
    for (const FieldRow &f : kFields) {
        // A refused field is passed over, since this test is about the texts and not about
        // placement. Field 18 is accepted without controls, so the inner loop has nothing to do
        // and y stays where it was.
        if (!drop(*d, f.id, QPoint(6, y)))
            continue;
        for (QWidget *w : controlsOf(*d, f.id))
            y = std::max(y, w->y() + w->height() + 6);
    }
    // Chosen for the hard cases of both formats: the apostrophe delimits strings in component
    // text, the double quote delimits the XML attribute, and the 80 letters outside ASCII make a
    // string long enough for a writer to break it over several lines.
    d->AddFreeLabel("Кавычки ' и \"двойные\", переводы и длинный текст " + QString(80, QChar(0x0416)), QPoint(500, 5));
    d->Designer.selectAll();
    QFont font("DejaVu Sans Mono");
    font.setPointSize(9);
    font.setUnderline(true);
    font.setStrikeOut(true);
    d->ApplyFont(font);
    const QByteArray doc = d->LayoutDocument();
    pugi::xml_document x;
    ASSERT_TRUE(x.load_buffer(doc.constData(), static_cast<size_t>(doc.size())));
    std::vector<std::string> texts;
    // Frames such as TfrmIconEdit are written with XML attributes of their own and have no Data,
    // so they are not collected. pugixml has already undone the XML escaping, and what lands in
    // texts is the component text itself.
    for (pugi::xml_node c : x.child("DsnPanel").children("DsnControl"))
        if (pugi::xml_attribute a = c.attribute("Data"))
            texts.push_back(a.value());
    // Guards against a loop over next to nothing. The labels alone make 24: one for each of the 23
    // fields that place controls, and the free one.
    ASSERT_GT(texts.size(), 20u);
    const testing_support::ObjectTextCheck check = testing_support::convertWithFreePascal(texts);
    ASSERT_EQ(check.error, "");
    // Both sides are parsed and compared as objects, because the converter may lay out the same
    // content differently, for example in where it breaks a long string.
    for (size_t i = 0; i < texts.size(); ++i)
        EXPECT_EQ(ct::read(check.back[i]), ct::read(texts[i])) << texts[i];
}

// A stored layout written elsewhere: a deleted field, an unlisted class, a property the table does
// not apply, tab orders; then a renamed field.
TEST_F(EditDesignerTest, StoredLayoutWithDeletedFieldAndUnlistedClass) {
    // Builds a minimal object text in which just the left edge varies; the lines in more go in as
    // further properties before the closing end.
    auto dataOf = [](const char *cls, int left, std::vector<std::string> more = {}) {
        std::string t = std::string("object ") + cls + "\r\n  Left = " + std::to_string(left) +
                        "\r\n  Top = 10\r\n  Width = 60\r\n  Height = 21\r\n";
        for (const std::string &m : more)
            t += "  " + m + "\r\n";
        return t + "end\r\n";
    };
    // Makes one DsnControl element, leaving the escaping of Data to pugixml. Field 0 and tab -1
    // mean that the attribute is left out altogether; tab 0 is a real position, hence the test for
    // >= 0. Raw format without a declaration lets the pieces be joined inside one root.
    auto el = [](const char *cls, int field, int tab, const std::string &data) {
        pugi::xml_document x;
        pugi::xml_node n = x.append_child("DsnControl");
        n.append_attribute("ClassName").set_value(cls);
        if (field)
            n.append_attribute("IdField").set_value(field);
        if (tab >= 0)
            n.append_attribute("TabOrder").set_value(tab);
        n.append_attribute("Data").set_value(data.c_str());
        std::ostringstream s;
        x.save(s, "", pugi::format_raw | pugi::format_no_declaration);
        return s.str();
    };
    // Tab orders are deliberately out of step with the order of the elements: the edit of the
    // unknown field 999 has 1, the edit of field 6, which comes later, has 0. Reading them by
    // position instead of by value would give a different list below.
    const std::string doc = "<DsnPanel FormWidh=\"620\" FormHeight=\"410\" ElTrFieldsWidh=\"170\" PanelWidh=\"440\" "
                            "PanelHeight=\"360\">" +
                            el("TLabel", 6, -1, dataOf("TLabel", 5, {"Caption = 'Old'"})) +
                            el("TLabel", 0, -1, dataOf("TLabel", 5, {"Caption = 'Free'"})) +
                            el("TEdit", 999, 1, dataOf("TEdit", 80, {"OnClick = EdClick"})) +
                            el("TShape", 0, 3, dataOf("TShape", 150)) + el("TEdit", 6, 0, dataOf("TEdit", 220)) +
                            el("TBitBtn", 14, 2, dataOf("TBitBtn", 300, {"Caption = 'Old'"})) + "</DsnPanel>";
    setFormEdit(project.dbFile, doc);
    // Renamed after the document was put in place and before the designer opens. The stored
    // caption 'Old' thus differs from the field's name, and the label shows which of the two won.
    exec(project.dbFile, {"UPDATE DOC_FIELDS SET NAME = 'Новый текст' WHERE ID = 6"});
    auto d = open();
    EXPECT_EQ(d->width(), 620);
    EXPECT_EQ(d->height(), 410);
    EXPECT_EQ(d->ElTrFields->width(), 170);
    const QList<QWidget *> c = d->SurfaceControls();
    ASSERT_EQ(c.size(), 5); // the TShape is skipped
    // TBitBtn comes back as TButton: a class name accepted on reading that is not written again.
    EXPECT_EQ(classes(c), "TLabel TLabel TEdit TEdit TButton");
    // The bound label shows the field's current name, the free one keeps its text.
    EXPECT_EQ(static_cast<QLabel *>(c[0])->text(), "Новый текст");
    EXPECT_EQ(static_cast<QLabel *>(c[1])->text(), "Free");
    EXPECT_EQ(static_cast<QPushButton *>(c[4])->text(), "Файлы");
    // The control of the deleted field is unbound, with the hint that says so.
    EXPECT_EQ(TfrmEditDesigner::FieldOf(c[2]), nullptr);
    EXPECT_EQ(hintOf(*d, c[2]), QString::fromUtf8(TfrmEditDesigner::kUnboundHint));
    EXPECT_EQ(hintOf(*d, c[3]), "Новый текст");
    EXPECT_EQ(hintOf(*d, c[1]), QString::fromUtf8(TfrmEditDesigner::kUnboundHint));
    // Tab orders of the remaining controls still apply: 0 the field's edit, 1 the unbound one, 2 the button.
    EXPECT_EQ(d->TabOrderList(), (QList<QWidget *>{c[3], c[2], c[4]}));
    // The handler property was not applied, only logged.
    const auto &skipped = vcl::skippedProperties();
    EXPECT_NE(std::find(skipped.begin(), skipped.end(), "TEdit.OnClick"), skipped.end());
    // Saving writes the button as TButton and the unbound edit without a field.
    const QByteArray out = d->LayoutDocument();
    EXPECT_TRUE(out.contains("<DsnControl ClassName=\"TEdit\" TabOrder=\"1\" Data="));
    EXPECT_TRUE(out.contains("<DsnControl ClassName=\"TButton\" IdField=\"14\" DataType=\"111\" TabOrder=\"2\""));
    EXPECT_FALSE(out.contains("TShape"));
    EXPECT_FALSE(out.contains("OnClick"));
}

TEST_F(EditDesignerTest, ReadAndSaveFailuresAreReported) {
    // The XML is well formed; it is the component text inside Data that breaks off in the middle
    // of a string. The failure therefore arises while a control is being read, after the document
    // itself has been parsed.
    setFormEdit(project.dbFile, std::string("<DsnPanel PanelWidh=\"1\"><DsnControl ClassName=\"TEdit\" Data=\"object TEdit\r\n  Left = 'x\"/></DsnPanel>"));
    {
        auto d = open();
        ASSERT_FALSE(project.messages.empty());
        // rfind with position 0 is a starts-with test: the fixed heading must match, the reason
        // after it is left free. The message shown has the prefix "Ошибка!: ", the event log entry
        // does not.
        EXPECT_EQ(project.messages.back().rfind("Ошибка!: Ошибка при чтении формы редактирования записей журнала из БД:\n", 0), 0u)
            << project.messages.back();
        ASSERT_FALSE(project.events.empty());
        EXPECT_EQ(project.events.back().rfind("Ошибка при чтении формы редактирования записей журнала из БД:\n", 0), 0u);
        EXPECT_TRUE(d->SurfaceControls().isEmpty());
    }
    setFormEdit(project.dbFile, std::nullopt);
    auto d = open();
    ASSERT_TRUE(drop(*d, 1, QPoint(10, 10)));
    // The journal deleted by another dispatcher meanwhile: nothing stored, the window stays.
    exec(project.dbFile, {"DELETE FROM DOC_TYPES WHERE ID = 1"});
    // Earlier messages are dropped so that the exact count of one below belongs to the failed save
    // alone.
    project.messages.clear();
    QTest::mouseClick(d->BtnOk, Qt::LeftButton);
    ASSERT_EQ(project.messages.size(), 1u);
    EXPECT_EQ(project.messages[0], "Ошибка!: Запись не найдена!");
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(d->SurfaceControls().size(), 2);
}

TEST_F(EditDesignerTest, AlignDialogButtons) {
    auto d = open();
    QWidget *a = d->AddFreeLabel("Первая", QPoint(10, 10));
    QWidget *b = d->AddFreeLabel("Вторая надпись", QPoint(60, 50));
    QWidget *c = d->AddFreeLabel("Третья", QPoint(30, 120));
    // Fixed sizes make the results predictable. The right edges start at 10 + 40 = 50, 60 + 90 =
    // 150 and 30 + 50 = 80, so b reaches furthest to the right.
    a->resize(40, 15);
    b->resize(90, 15);
    c->resize(50, 25);
    d->Designer.setSelection({a, b, c});
    EXPECT_TRUE(d->MPAlign->isEnabled());
    // The align window is not modal: trigger() returns at once and the window is found as a child
    // of the designer. That is why its buttons can be clicked here directly, without a WhenModal
    // handler.
    d->MPAlign->trigger();
    auto *dlg = d->findChild<TfrmAlign *>();
    ASSERT_TRUE(dlg);
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(dlg->windowTitle(), "Выравнивание");
    ASSERT_EQ(dlg->Buttons.size(), 10);
    // Buttons are found by their tooltip, so the test does not depend on their order. A hint that
    // matches none is reported as a failure; silently doing nothing could let a later check pass
    // by chance.
    auto click = [&](const char *hint) {
        for (QToolButton *btn : dlg->Buttons)
            if (btn->toolTip() == QString::fromUtf8(hint)) {
                QTest::mouseClick(btn, Qt::LeftButton);
                return;
            }
        ADD_FAILURE() << hint;
    };
    click("Выровнять по правому краю");
    EXPECT_EQ(a->geometry().right(), b->geometry().right());
    EXPECT_EQ(c->geometry().right(), b->geometry().right());
    click("Выровнять по верхнему краю");
    EXPECT_EQ((QList<int>{a->y(), b->y(), c->y()}), (QList<int>{10, 10, 10}));
    click("Выровнять вертикальные центры");
    // All three tops are at 10 from the step before. The third label is 25 high and the others 15,
    // so they move down by (25 - 15) / 2 = 5 while the tallest stays at 10.
    EXPECT_EQ((QList<int>{a->y(), b->y(), c->y()}), (QList<int>{15, 15, 10}));
    click("Расположить в центре окна по горизонтали");
    // The three labels are centred as one block, so the free space is measured from the leftmost
    // left edge and the rightmost right edge. An odd remainder cannot be split evenly, hence the
    // tolerance of one pixel.
    const int left = std::min({a->x(), b->x(), c->x()});
    const int right = std::max({a->x() + a->width(), b->x() + b->width(), c->x() + c->width()});
    EXPECT_NEAR(left, d->DsnPanel->width() - right, 1);
    click("Выровнять по левому краю");
    EXPECT_EQ(a->x(), b->x());
    EXPECT_EQ(c->x(), b->x());
    // Nothing selected: no alignment offered in the popup; Esc closes the tool window.
    d->Designer.clearSelection();
    EXPECT_FALSE(d->MPAlign->isEnabled());
    key(dlg, Qt::Key_Escape);
    EXPECT_FALSE(dlg->isVisible());
}

TEST_F(EditDesignerTest, TabOrderDialog) {
    auto d = open();
    // Created in the order 1, 6, 17, which is also the tab order the dialog is expected to start
    // with.
    for (int f : {1, 6, 17})
        ASSERT_TRUE(drop(*d, f, QPoint(10, 10 + 30 * f)));
    d->AddFreeLabel("Не в списке", QPoint(300, 10));
    const QWidget *e1 = controlsOf(*d, 1)[1], *e6 = controlsOf(*d, 6)[1], *e17 = controlsOf(*d, 17)[1];
    auto names = [](TfrmTabOrder *t) {
        QStringList out;
        for (int i = 0; i < t->LstControls->count(); ++i)
            out << t->LstControls->item(i)->text();
        return out;
    };
    {
        // The handler must be in place before trigger(), which blocks until the dialog is closed.
        // It runs inside the dialog's own loop and has to end it with a button. A failed ASSERT
        // leaves just the lambda, so ran() is checked separately to show that a dialog appeared at
        // all.
        WhenModal answer([&](QWidget *w) {
            auto *t = qobject_cast<TfrmTabOrder *>(w);
            ASSERT_TRUE(t);
            EXPECT_EQ(t->windowTitle(), "Порядок табуляции");
            EXPECT_EQ(names(t), (QStringList{"Номер", "Текст", "Доля"}));
            t->LstControls->setCurrentRow(0);
            EXPECT_FALSE(t->BtnUp->isEnabled());
            EXPECT_TRUE(t->BtnDown->isEnabled());
            t->LstControls->setCurrentRow(2);
            // Picking a row also selects the control on the surface behind the dialog, so the
            // person sees which one is being moved.
            EXPECT_EQ(d->Designer.selection(), QList<QWidget *>{const_cast<QWidget *>(e17)});
            EXPECT_FALSE(t->BtnDown->isEnabled());
            // The current row follows the moved item. From row 2 two clicks take "Доля" to row 0,
            // where Up is disabled, and one click on Down brings it to row 1.
            QTest::mouseClick(t->BtnUp, Qt::LeftButton);
            QTest::mouseClick(t->BtnUp, Qt::LeftButton);
            EXPECT_EQ(names(t), (QStringList{"Доля", "Номер", "Текст"}));
            EXPECT_FALSE(t->BtnUp->isEnabled());
            QTest::mouseClick(t->BtnDown, Qt::LeftButton);
            EXPECT_EQ(names(t), (QStringList{"Номер", "Доля", "Текст"}));
            // "Текст" dragged onto "Номер" takes its place, and back onto "Доля".
            auto dragOnto = [t](int from, int onto) {
                QListWidget *l = t->LstControls;
                QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, l->visualItemRect(l->item(from)).center());
                std::unique_ptr<QMimeData> mime(l->model()->mimeData({l->model()->index(from, 0)}));
                const QPoint at = l->visualItemRect(l->item(onto)).center();
                QDragEnterEvent enter(at, Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
                QApplication::sendEvent(l->viewport(), &enter);
                ASSERT_TRUE(enter.isAccepted());
                QDropEvent drop(QPointF(at), Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
                QApplication::sendEvent(l->viewport(), &drop);
            };
            dragOnto(2, 0);
            EXPECT_EQ(names(t), (QStringList{"Текст", "Номер", "Доля"}));
            dragOnto(0, 2);
            EXPECT_EQ(names(t), (QStringList{"Номер", "Доля", "Текст"}));
            testing_support::grabToPng(t, "ziveredaze-taborder");
            QTest::mouseClick(t->BtnOk, Qt::LeftButton);
        });
        d->MPTabOrder->trigger();
        EXPECT_TRUE(answer.ran());
    }
    // The order left in the dialog on OK, "Номер", "Доля", "Текст", is now the order of the
    // controls.
    EXPECT_EQ(d->TabOrderList(), (QList<QWidget *>{const_cast<QWidget *>(e1), const_cast<QWidget *>(e17),
                                                   const_cast<QWidget *>(e6)}));
    const QByteArray doc = d->LayoutDocument();
    EXPECT_TRUE(doc.contains("ClassName=\"TEdit\" IdField=\"17\" DataType=\"151\" TabOrder=\"1\""));
    EXPECT_TRUE(doc.contains("ClassName=\"TEdit\" IdField=\"6\" DataType=\"37\" TabOrder=\"2\""));
    // Cancel changes nothing.
    {
        WhenModal answer([&](QWidget *w) {
            auto *t = qobject_cast<TfrmTabOrder *>(w);
            ASSERT_TRUE(t);
            t->LstControls->setCurrentRow(2);
            QTest::mouseClick(t->BtnUp, Qt::LeftButton);
            QTest::mouseClick(t->BtnCancel, Qt::LeftButton);
        });
        d->MPTabOrder->trigger();
        EXPECT_TRUE(answer.ran());
    }
    // Had the cancelled move been applied, "Текст" would have gone up from row 2 to row 1 and its
    // edit would stand here instead of that of "Доля".
    EXPECT_EQ(d->TabOrderList()[1], e17);
}

TEST_F(EditDesignerTest, FreeLabelsAddedAndEdited) {
    auto d = open();
    ASSERT_TRUE(drop(*d, 23, QPoint(10, 10)));
    // The popup opened at a point of the surface, "Добавить надпись..." there.
    const QPoint at(250, 140);
    // The point of this event is remembered and decides where "Добавить надпись..." puts the
    // label, so it has to come before the action is triggered. Hiding the popup afterwards must
    // not lose the point.
    QContextMenuEvent menu(QContextMenuEvent::Mouse, at, d->DsnPanel->mapToGlobal(at));
    QApplication::sendEvent(d->DsnPanel, &menu);
    EXPECT_TRUE(d->PpMenu->isVisible());
    d->PpMenu->hide();
    {
        WhenModal answer([](QWidget *w) {
            auto *l = qobject_cast<TfrmLabelCfg *>(w);
            ASSERT_TRUE(l);
            EXPECT_EQ(l->windowTitle(), "Добавить надпись");
            EXPECT_EQ(l->EdText->text(), "Новая надпись");
            // An empty text disables OK, so a label with nothing to see cannot be added. The new
            // text is typed key by key to show that the button reacts to ordinary input.
            l->EdText->clear();
            EXPECT_FALSE(l->BtnOk->isEnabled());
            typeText(l->EdText, "Итого");
            EXPECT_TRUE(l->BtnOk->isEnabled());
            QTest::mouseClick(l->BtnOk, Qt::LeftButton);
        });
        d->MPAddLabel->trigger();
        EXPECT_TRUE(answer.ran());
    }
    // A new label becomes the whole selection, which is how the test gets hold of it.
    const QList<QWidget *> sel = d->Designer.selection();
    ASSERT_EQ(sel.size(), 1);
    auto *label = qobject_cast<QLabel *>(sel[0]);
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), "Итого");
    EXPECT_EQ(label->pos(), at);
    EXPECT_TRUE(label->wordWrap());
    EXPECT_EQ(TfrmEditDesigner::FieldOf(label), nullptr);
    // A double click on the free label edits its text.
    {
        WhenModal answer([](QWidget *w) {
            auto *l = qobject_cast<TfrmLabelCfg *>(w);
            ASSERT_TRUE(l);
            EXPECT_EQ(l->windowTitle(), "Свойства надписи");
            EXPECT_EQ(l->EdText->text(), "Итого");
            l->EdText->setText("Всего");
            QTest::mouseClick(l->BtnOk, Qt::LeftButton);
        });
        // Aimed at the surface, 3 pixels inside the label's top left corner; the designer works
        // out from the position which control was meant.
        doubleClick(d->DsnPanel, at + QPoint(3, 3));
        EXPECT_TRUE(answer.ran());
    }
    EXPECT_EQ(label->text(), "Всего");
    // A bound label does not open the dialog; "Шрифт..." follows the selection.
    QWidget *bound = controlsOf(*d, 23)[0];
    QWidget *picture = controlsOf(*d, 23)[1];
    {
        // This handler is expected not to run. It still rejects whatever dialog might come up, so
        // that a failure shows as a failed check instead of a test hanging in a modal loop. The
        // short wait gives a dialog opened with a delay time to appear.
        WhenModal answer([](QWidget *w) { static_cast<QDialog *>(w)->reject(); });
        doubleClick(d->DsnPanel, bound->geometry().center());
        QTest::qWait(50);
        EXPECT_FALSE(answer.ran());
    }
    // The picture shows no text, so on its own it offers no font. One label added to the selection
    // is enough to enable the action, while alignment is available for both selections.
    d->Designer.setSelection({picture});
    EXPECT_FALSE(d->MPFont->isEnabled());
    EXPECT_TRUE(d->MPAlign->isEnabled());
    d->Designer.setSelection({picture, bound});
    EXPECT_TRUE(d->MPFont->isEnabled());
    // The font dialog's font goes to every selected control.
    {
        WhenModal answer([](QWidget *w) {
            auto *f = qobject_cast<QFontDialog *>(w);
            ASSERT_TRUE(f);
            QFont font("DejaVu Serif");
            font.setPointSize(14);
            f->setCurrentFont(font);
            f->accept();
        });
        d->MPFont->trigger();
        EXPECT_TRUE(answer.ran());
    }
    // The size alone could have been inherited from the surface; hasOwnFont shows that the font
    // was set on the label itself.
    EXPECT_EQ(bound->font().pointSize(), 14);
    EXPECT_TRUE(vcl::hasOwnFont(bound));
    // The selected controls' fields are highlighted in the tree.
    EXPECT_TRUE(itemOf(*d, 23)->isSelected());
    EXPECT_FALSE(itemOf(*d, 1)->isSelected());
}

TEST_F(EditDesignerTest, ShowEditDesignerIsModalAndCurrent) {
    // Taken before the call and compared after it: the current designer must be put back to what
    // it was, not left pointing at a window that has been closed.
    TfrmEditDesigner *before = CurrentEditDesigner();
    WhenModal answer([](QWidget *w) {
        auto *d = qobject_cast<TfrmEditDesigner *>(w);
        ASSERT_TRUE(d);
        EXPECT_EQ(CurrentEditDesigner(), d);
        EXPECT_EQ(d->windowTitle(), "Дизайнер формы редактирования записей");
        EXPECT_EQ(d->size(), QSize(541, 350));
        EXPECT_EQ(d->minimumSize(), QSize(210, 150));
        // One item per row of kFields. Field 21 belongs to journal 2 and must not appear here.
        EXPECT_EQ(d->ElTrFields->topLevelItemCount(), static_cast<int>(std::size(kFields)));
        QTest::mouseClick(d->BtnCancel, Qt::LeftButton);
    });
    // 2 is the VCL result for Cancel, not QDialog::Rejected, which is 0. Callers have to compare
    // with the VCL codes.
    EXPECT_EQ(ShowEditDesigner(1), 2);
    EXPECT_TRUE(answer.ran());
    EXPECT_EQ(CurrentEditDesigner(), before);
}

TEST(EditDesignerPlacement, FitToWorkAreaKeepsWindowsOnTheScreen) {
    const QRect wa = QApplication::primaryScreen()->availableGeometry();
    QWidget w;
    w.resize(200, 100);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    struct Case {
        QPoint at, expected;
    };
    // Measured after the window is exposed, because the size of the frame the window manager adds
    // is not known earlier. The placement has to keep the whole frame on the screen, not just the
    // client area.
    const int fw = w.frameGeometry().width(), fh = w.frameGeometry().height();
    // Over the right edge, over the left and bottom edges, above the top, and already inside. A
    // window that sticks out ends 5 pixels from the edge it crossed. With a work area of 1024 by
    // 768 at 0,0 and a frame of 200 by 100, 974,40 becomes 819,40 and -30,748 becomes 5,663; the
    // last case must not move.
    const Case cases[] = {
        {{wa.left() + wa.width() - 50, wa.top() + 40}, {wa.left() + wa.width() - fw - 5, wa.top() + 40}},
        {{-30, wa.top() + wa.height() - 20}, {wa.left() + 5, wa.top() + wa.height() - fh - 5}},
        {{wa.left() + 20, -7}, {wa.left() + 20, wa.top() + 5}},
        {{wa.left() + 20, wa.top() + 30}, {wa.left() + 20, wa.top() + 30}},
    };
    for (const Case &k : cases) {
        // move() places the frame's corner for a top-level window, the same point that
        // frameGeometry().topLeft() reads back, so the two can be compared directly.
        w.move(k.at);
        FitToWorkArea(&w);
        EXPECT_EQ(w.frameGeometry().topLeft(), k.expected) << k.at.x() << "," << k.at.y();
    }
}

// "Форма редактирования..." of the main window in setup mode opens the designer on the journal of
// the journal tree; its OK stores the layout.
TEST(EditDesignerProgram, TheMainWindowOpensTheDesignerOfTheCurrentJournal) {
    ziv_test::ProgramProject p;
    // A journal with a single field, and a settings row tied to that journal, field and user name.
    // One field keeps the check of the designer's tree down to a single item.
    exec(p.dbFile, {"INSERT INTO DOC_TYPES (ID, NAME, NUMBER) VALUES (3, 'Журнал смены', 1)",
                    "INSERT INTO DOC_FIELDS (ID, ID_DOC_TYPE, NAME, NUMBER, DATA_TYPE) VALUES (31, 3, 'Событие', 1, 37)",
                    "INSERT INTO USER_SETTINGS (DOC_ID, FIELD_ID, NAME, DATA_TYPE, DATA_XML) VALUES (3, 31, 'ADMIN', 2, "
                    "'<field><width>100</width><access>2</access></field>')"});
    auto form = ziv_test::startMainWindow(p);
    ASSERT_TRUE(form && form->Started);
    ASSERT_EQ(form->Jrnls->CurrentJournalId(), 3);
    // The same action is checked on both sides of SwitchMode(): disabled in work mode, enabled in
    // setup mode. Triggering it while disabled would do nothing and the handler below would not
    // run.
    EXPECT_FALSE(form->Jrnls->actFormEditDesign->isEnabled()); // work mode
    ASSERT_TRUE(form->SwitchMode());
    ASSERT_TRUE(form->Jrnls->actFormEditDesign->isEnabled());
    WhenModal answer([](QWidget *w) {
        auto *d = qobject_cast<TfrmEditDesigner *>(w);
        ASSERT_TRUE(d);
        EXPECT_EQ(d->JournalId(), 3);
        ASSERT_EQ(d->ElTrFields->topLevelItemCount(), 1);
        EXPECT_EQ(d->ElTrFields->topLevelItem(0)->text(0), "Событие");
        auto *f = static_cast<TDspField *>(d->ElTrFields->topLevelItem(0)->data(0, Qt::UserRole).value<void *>());
        // The field is placed by a direct call; the drag itself is covered by the fixture's tests,
        // and here the path from the main window to the database is what counts.
        EXPECT_TRUE(d->PlaceField(f, QPoint(10, 10)));
        QTest::mouseClick(d->BtnOk, Qt::LeftButton);
    });
    form->Jrnls->actFormEditDesign->trigger();
    EXPECT_TRUE(answer.ran());
    // Read from the database and not from the window, so it proves that OK in the designer opened
    // from the menu really stored the layout under journal 3.
    const auto rows = jdb_test::rows(p.dbFile, "SELECT FORM_EDIT FROM DOC_TYPES WHERE ID = 3");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].rfind("<DsnPanel ", 0), 0u) << rows[0];
    EXPECT_NE(rows[0].find("IdField=\"31\""), std::string::npos);
    form->close();
}

TEST_F(EditDesignerTest, Screenshot) {
    ShowNestedDirR = true;
    auto d = open();
    d->resize(760, 430);
    int y = 8;
    // The first column is stacked by actual heights, since the controls differ in size; the second
    // column at x 330 uses fixed places that leave room for each control.
    for (int field : {1, 3, 5, 6, 24, 9, 15, 7}) {
        ASSERT_TRUE(drop(*d, field, QPoint(8, y)));
        for (QWidget *w : controlsOf(*d, field))
            y = std::max(y, w->y() + w->height() + 8);
    }
    ASSERT_TRUE(drop(*d, 12, QPoint(330, 8)));
    ASSERT_TRUE(drop(*d, 14, QPoint(330, 120)));
    ASSERT_TRUE(drop(*d, 23, QPoint(330, 160)));
    d->AddFreeLabel("Смена принята без замечаний", QPoint(330, 290));
    // One field stays selected so that the picture also shows the selection, and so that alignment
    // has something to act on when it is triggered below.
    d->Designer.setSelection(controlsOf(*d, 6));
    const std::string path = testing_support::grabToPng(d.get(), "ziveredaze-designer");
    EXPECT_FALSE(path.empty());
    d->MPAlign->trigger();
    auto *align = d->findChild<TfrmAlign *>();
    ASSERT_TRUE(align);
    EXPECT_FALSE(testing_support::grabToPng(align, "ziveredaze-align").empty());
}

} // namespace
