// The designed record form: layouts written by hand in the component text form, built, filled,
// typed into and confirmed as a user would.
#include "EditorsFixture.h"
#include "JRecEditD.h"
#include "ModalWindow.h"
#include "RecordEditors.h"
#include "Screenshot.h"
#include "SelDirElmnt.h"

#include "BuildProfile.h"
#include "FieldFrames.h"
#include "VclControls.h"

#include "CommonUnits/VTDXML.h"
#include "Platform/ComponentText/ComponentText.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <mutex>

using namespace editors_test;
using testing_support::WhenModal;
namespace ct = platform::componenttext;

namespace {

// Builds the component text of one control: class, object name and four integer bounds, then the
// caller's extra properties in the order given. The result goes to control() as its second
// argument; frames take their bounds from XML attributes instead, see frame().
std::string text(const std::string &cls, const std::string &name, int left, int top, int width, int height,
                 std::vector<ct::Property> extra = {}) {
    ct::Object o;
    o.className = cls;
    o.name = name;
    o.set("Left", ct::Value::integer(left));
    o.set("Top", ct::Value::integer(top));
    o.set("Width", ct::Value::integer(width));
    o.set("Height", ct::Value::integer(height));
    for (ct::Property &p : extra)
        o.set(p.name, p.value);
    return ct::write(o);
}

ct::Property prop(const char *name, ct::Value v) {
    return ct::Property{name, std::move(v)};
}

// Makes the value for a button's Glyph.Data: a four-byte length followed by a complete 16x16 BMP
// file. The image is encoded in memory, so the tests need no picture file on disk.
std::string glyph() {
    QImage img(16, 16, QImage::Format_RGB32);
    img.fill(Qt::darkGreen);
    QByteArray bmp;
    QBuffer buf(&bmp);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "BMP");
    // Read after the save, since the array is empty until then. The count covers the BMP bytes and
    // not the four bytes of the prefix itself.
    const uint32_t n = static_cast<uint32_t>(bmp.size());
    // Copies the number's bytes as they lie in memory, so the prefix has the byte order of the
    // machine running the test.
    std::string data(reinterpret_cast<const char *>(&n), 4);
    return data + bmp.toStdString();
}

// Builds the layout element of a frame-type editor as plain XML. Values are joined in without
// escaping, so cls must hold no quotes or markup and inner must already be well-formed. No name is
// written, which is why the tests look frames up by kind and not through find().
std::string frame(const char *cls, int id, int left, int top, int width, int height, int tab, const std::string &inner = {}) {
    std::string x = "<DsnControl ClassName=\"" + std::string(cls) + "\" DataType=\"0\" TabOrder=\"" + std::to_string(tab) +
                    "\" IdField=\"" + std::to_string(id) + "\" Left=\"" + std::to_string(left) + "\" Top=\"" +
                    std::to_string(top) + "\" Width=\"" + std::to_string(width) + "\" Height=\"" + std::to_string(height) +
                    "\" ParentFont=\"True\"";
    // Without inner content the element closes itself; otherwise inner becomes its child, as the
    // ComboEdit part does inside TfrmIconEdit.
    if (inner.empty())
        return x + "/>";
    return x + ">" + inner + "</DsnControl>";
}

// The several-records frame of the journals program, as the form sees it.
class TestRefsFrame : public journalcore::RecordRefsFrame {
  public:
    // The same size as the Width and Height defaults in ReadLayout, so a layout lacking them
    // leaves the frame as created.
    TestRefsFrame() { resize(158, 95); }
    void ReadLayout(const TVTDXML &nav) override {
        // std::stoi throws on text that does not begin with a number, so the bounds in a test
        // layout must be numeric.
        setGeometry(std::stoi(nav.AttrValDef("Left", "0")), std::stoi(nav.AttrValDef("Top", "0")),
                    std::stoi(nav.AttrValDef("Width", "158")), std::stoi(nav.AttrValDef("Height", "95")));
    }
    void SetReadOnly(bool ro) override { readOnly = ro; }
    void LoadRefs(TDspJRecRefField &f) override { loaded = f.Refs.Ids; }
    void StoreRefs(TDspJRecRefField &f) override {
        // Deliberately unlike the loaded list, which is 201 in the first test: finding 202,203 in
        // the saved record proves that the form called this method and kept its result.
        f.Refs.Ids = {202, 203};
        stored = true;
    }
    bool readOnly = false, stored = false;
    std::vector<int32_t> loaded;
    // The frame most recently made by the factory lambda. It owns nothing, so the tests read it
    // inside the modal callback, while the form holding the frame is still open.
    static inline TestRefsFrame *last = nullptr;
};

// Plays the journal window towards the form: templates is the list the form is offered, and
// printed collects the requested ids in call order so a test can compare them.
struct Printer : journalcore::JournalWindowLink {
    std::vector<std::pair<std::string, int32_t>> templates;
    std::vector<int32_t> printed;
    std::vector<std::pair<std::string, int32_t>> PrintTemplates() const override { return templates; }
    void PrintWithTemplate(int32_t id) override { printed.push_back(id); }
};

// Every class and frame on one panel, bound to the fixture's fields.
std::string everyClassLayout() {
    // After the component text come the field id and then the tab order: EdNumber has field 1 and
    // tab 0. Image1, Shape1 and BtFree name no field. DtDate and DtTime share field 5, field 9 has
    // both a combo frame and a records frame, and field 12 is the one the user may not see.
    return layout(
        520, 330,
        {control("TLabel", text("TLabel", "Label1", 8, 10, 60, 13, {prop("Caption", ct::Value::string("Старое имя"))}), 1),
         control("TImage", text("TImage", "Image1", 430, 230, 80, 80)),
         control("TLabel", text("TLabel", "LblSecret", 8, 300, 60, 13), 12),
         control("TEdit", text("TEdit", "EdNumber", 100, 8, 120, 21, {prop("MaxLength", ct::Value::integer(6))}), 1, 0),
         control("TComboBox", text("TComboBox", "CbWho", 100, 36, 160, 21), 6, 1),
         control("TDateTimePicker", text("TDateTimePicker", "DtDate", 100, 64, 100, 21,
                                         {prop("ShowCheckbox", ct::Value::identifier("True"))}),
                 5, 2),
         control("TDateTimePicker", text("TDateTimePicker", "DtTime", 210, 64, 80, 21,
                                         {prop("Kind", ct::Value::identifier("dtkTime")),
                                          prop("ShowCheckbox", ct::Value::identifier("True"))}),
                 5, 3),
         control("TMemo", text("TMemo", "MmNote", 100, 92, 200, 50), 7, 4),
         control("TBitBtn", text("TBitBtn", "BbFiles", 310, 8, 100, 25,
                                 {prop("Glyph.Data", ct::Value::binary(glyph())), prop("Kind", ct::Value::identifier("bkOK")),
                                  prop("NumGlyphs", ct::Value::integer(2))}),
                 10, 5),
         control("TShape", text("TShape", "Shape1", 0, 0, 10, 10)),
         frame("TfrmComboEdit", 9, 100, 150, 200, 21, 6),
         frame("TfrmIconEdit", 8, 100, 180, 200, 21, 7,
               "<ComboEdit Left=\"20\" Top=\"0\" Width=\"180\" Height=\"21\" ReadOnly=\"False\" ParentFont=\"True\"/>"),
         frame("TfrmRecColor", 11, 100, 210, 200, 21, 8),
         frame("TfrmEdJRecRefs", 9, 310, 40, 158, 95, 9),
         control("TEdit", text("TEdit", "EdSecret", 100, 300, 120, 21), 12, 10),
         control("TButton", text("TButton", "BtFree", 310, 150, 100, 25, {prop("Caption", ct::Value::string("Свободная"))}))});
}

// Returns a copy of the first control whose object name matches, or an empty Control if none does.
// Callers use the widget at once, so the name must be one that the current layout creates.
TfrmJRecEditD::Control find(TfrmJRecEditD *f, const char *name) {
    for (const TfrmJRecEditD::Control &c : f->Controls())
        if (c.widget->objectName() == name)
            return c;
    return {};
}

} // namespace

TEST(DesignedForm, EveryClassAndFrameBoundAndSaved) {
    Fixture fx;
    // The layout has to be in place before the editor opens, as the form builds its controls from
    // it.
    fx.setLayout(everyClassLayout());
    // Installed before the form is built, because the TfrmEdJRecRefs element in the layout gets
    // its widget from this factory.
    journalcore::recordRefsFrameFactory() = [] { return TestRefsFrame::last = new TestRefsFrame; };
    // A recursive mutex can be locked again by the thread that already holds it, so the check in
    // the callback has to try it from another thread.
    std::recursive_mutex hmiLock;
    journaldb::buildProfile().databaseLock = &hmiLock;
    QByteArray out;
    std::string shot;
    // Must exist before the editor is opened below: that call blocks in the dialog, and this
    // callback is what acts as the user and closes it.
    WhenModal w([&](QWidget *d) {
        auto *f = static_cast<TfrmJRecEditD *>(d);
        // The lock is free while the form waits for the user.
        EXPECT_TRUE(freeForAnotherThread(hmiLock));
        EXPECT_EQ(f->windowTitle().toStdString(), "Редактирование записи журнала 'Журнал смены'");
        EXPECT_EQ(f->DsnPanel->width(), 520);
        // The layout lists 16 elements and TShape is dropped, which leaves 15.
        EXPECT_EQ(f->Controls().size(), 15u); // the unknown class made nothing
        EXPECT_EQ(f->TabOrders().size(), 15u);
        // The layout stores another caption, but a label bound to a field shows the field's name.
        // BtFree below has no field and keeps its own caption.
        EXPECT_EQ(static_cast<QLabel *>(find(f, "Label1").widget)->text().toStdString(), "Номер");
        // Controls of a field the user may not see stay hidden and disabled.
        for (const char *hidden : {"LblSecret", "EdSecret"}) {
            // isVisibleTo asks whether the control would show once the form does, so the answer
            // reflects the control's own hiding and not the state of the window.
            EXPECT_FALSE(find(f, hidden).widget->isVisibleTo(f)) << hidden;
            EXPECT_FALSE(find(f, hidden).widget->isEnabled()) << hidden;
        }
        EXPECT_TRUE(find(f, "Image1").widget->isVisibleTo(f));
        EXPECT_EQ(static_cast<QPushButton *>(find(f, "BtFree").widget)->text().toStdString(), "Свободная");
        auto *bit = static_cast<QPushButton *>(find(f, "BbFiles").widget);
        EXPECT_EQ(bit->text().toStdString(), "Файлы");
        EXPECT_FALSE(bit->icon().isNull());
        // Properties the button does not apply are recorded by class and name. Glyph.Data was
        // applied, as the icon check above shows.
        const auto &skipped = journalcore::vcl::skippedProperties();
        EXPECT_NE(std::find(skipped.begin(), skipped.end(), "TBitBtn.Kind"), skipped.end());
        EXPECT_NE(std::find(skipped.begin(), skipped.end(), "TBitBtn.NumGlyphs"), skipped.end());
        // Stored values.
        auto *number = static_cast<QLineEdit *>(find(f, "EdNumber").widget);
        EXPECT_EQ(number->text().toStdString(), "7");
        EXPECT_EQ(number->maxLength(), 6);
        auto *date = static_cast<TDateTimePickerW *>(find(f, "DtDate").widget);
        auto *time = static_cast<TDateTimePickerW *>(find(f, "DtTime").widget);
        EXPECT_FALSE(date->checked()); // 30.12.99: no date
        EXPECT_TRUE(time->checked());
        // Both pickers read field 5, whose stored value has a time but no date, so one is
        // unchecked while the other shows 10:15.
        EXPECT_EQ(time->dateTime().time(), QTime(10, 15));
        EXPECT_EQ(static_cast<QPlainTextEdit *>(find(f, "MmNote").widget)->toPlainText().toStdString(), "Смена принята");
        auto *cb = static_cast<QComboBox *>(find(f, "CbWho").widget);
        EXPECT_EQ(cb->currentText().toStdString(), "Петров");
        EXPECT_EQ(cb->count(), 2); // the book's distinct values
        const auto controls = f->Controls();
        journaldialogs::TfrmComboEdit *refEdit = nullptr;
        journaldialogs::TfrmIconEdit *icon = nullptr;
        journaldialogs::TfrmRecColor *colour = nullptr;
        // Frames carry no object name from the layout, so they are picked out by kind; the kind
        // also tells which class the widget can be cast to.
        for (const auto &c : controls) {
            if (c.kind == TfrmJRecEditD::Kind::ComboEdit)
                refEdit = static_cast<journaldialogs::TfrmComboEdit *>(c.widget);
            if (c.kind == TfrmJRecEditD::Kind::IconEdit)
                icon = static_cast<journaldialogs::TfrmIconEdit *>(c.widget);
            if (c.kind == TfrmJRecEditD::Kind::RecColor)
                colour = static_cast<journaldialogs::TfrmRecColor *>(c.widget);
        }
        // Stops the callback here if a frame is missing, since the pointers are dereferenced
        // below.
        ASSERT_TRUE(refEdit && icon && colour);
        EXPECT_EQ(refEdit->Edit->text().toStdString(), "ПС Северная");
        EXPECT_EQ(refEdit->Edit->contextMenuPolicy(), Qt::CustomContextMenu); // "Очистить" for a reference
        EXPECT_EQ(icon->ComboEdit->Edit->text().toStdString(), "Зелёный");
        EXPECT_EQ(colour->Edit->text().toStdString(), "Авария");
        ASSERT_NE(TestRefsFrame::last, nullptr);
        EXPECT_EQ(TestRefsFrame::last->loaded, std::vector<int32_t>{201});
        EXPECT_EQ(TestRefsFrame::last->RefFieldId, 21);
        // Typing into a reference does nothing; into the number it does.
        QTest::keyClicks(refEdit->Edit, "abc");
        EXPECT_EQ(refEdit->Edit->text().toStdString(), "ПС Северная");
        number->setFocus();
        // Selecting the old 7 makes the typed digit replace it. Without this the result would hold
        // both digits.
        number->selectAll();
        // The z is refused by the number field, so 8 is all that remains.
        QTest::keyClicks(number, "8z");
        EXPECT_EQ(number->text().toStdString(), "8");
        // Taken before the icon is cleared, so the picture shows the form with its stored values
        // and the new number.
        shot = testing_support::grabToPng(f, "JournalCore_DesignedForm_edit");
        // "Очистить" on the icon's text box empties the field.
        f->MPClearClick(icon->ComboEdit->Edit);
        EXPECT_EQ(icon->ComboEdit->Edit->text().toStdString(), "");
        // Resizing the form resizes the panel; the controls keep their places.
        const QSize panel = f->DsnPanel->size();
        // Both measures are taken before the resize, so the checks compare differences and do not
        // depend on the window's frame or button area.
        const QRect place = number->geometry();
        f->resize(f->width() + 50, f->height() + 40);
        EXPECT_EQ(f->DsnPanel->size(), panel + QSize(50, 40));
        EXPECT_EQ(number->geometry(), place);
        f->BtnOk->click();
    });
    // Blocks until the callback clicks OK, which gives 1; the record XML is then in out.
    EXPECT_EQ(ShowJournalRecordEditor(false, false, false, &out, 1, 100), 1);
    EXPECT_TRUE(w.ran());
    EXPECT_FALSE(shot.empty());
    // The profile holds a pointer to a local mutex, so it must be reset before this function
    // returns. A failed ASSERT in the callback leaves only the lambda, so this line is still
    // reached.
    journaldb::buildProfile().databaseLock = nullptr;
    const std::string xml = out.toStdString();
    EXPECT_EQ(attr(xml, "F1"), "8");
    // The unchecked date and the checked time are joined again into the stored form, with 30.12.99
    // standing for no date.
    EXPECT_EQ(attr(xml, "F5"), "30.12.99 10:15");
    EXPECT_EQ(attr(xml, "F6"), "Петров");
    EXPECT_EQ(attr(xml, "F7"), "Смена принята");
    EXPECT_EQ(attr(xml, "F9"), "202,203"); // the frame's list stored
    // Field 12 was hidden and disabled on the form, yet its stored text must survive saving.
    EXPECT_EQ(attr(xml, "F12"), "тайна");
    EXPECT_EQ(attr(xml, "X9"), "чужое");
    EXPECT_EQ(attr(xml, "F2"), "1,5"); // not on the form: as stored
    EXPECT_EQ(childAttr(xml, "F11", "Description"), "Авария");
    EXPECT_EQ(childAttr(xml, "F11", "Color"), "clRed");
    // Clearing the text box must reach the saved record too, removing the icon along with its
    // description.
    EXPECT_EQ(childAttr(xml, "F8", "Description"), "");
    EXPECT_EQ(childAttr(xml, "F8", "Icon"), "<none>");
}

TEST(DesignedForm, TwoPickersOnOneDateAndTimeField) {
    Fixture fx;
    // Both elements are built once and only their order in the layout changes per case; the tab
    // numbers 0 and 1 stay with their controls.
    const std::string date = control("TDateTimePicker", text("TDateTimePicker", "DtDate", 8, 8, 100, 21,
                                                             {prop("ShowCheckbox", ct::Value::identifier("True"))}),
                                     5, 0);
    const std::string time = control("TDateTimePicker", text("TDateTimePicker", "DtTime", 120, 8, 80, 21,
                                                             {prop("Kind", ct::Value::identifier("dtkTime")),
                                                              prop("ShowCheckbox", ct::Value::identifier("True"))}),
                                     5, 1);
    // The expected value depends on dateChecked alone: checked gives 29.12.26 10:15, unchecked
    // gives 30.12.99 10:15. Creation order must make no difference.
    struct C {
        bool dateFirst, dateChecked;
        std::string expected;
    };
    for (const C &c : {C{true, true, "29.12.26 10:15"}, C{false, true, "29.12.26 10:15"}, C{true, false, "30.12.99 10:15"},
                       C{false, false, "30.12.99 10:15"}}) {
        // The flags print as digits, so a failure marked 10 is the case with the date picker first
        // and unchecked.
        SCOPED_TRACE(std::to_string(c.dateFirst) + std::to_string(c.dateChecked));
        fx.setLayout(layout(220, 40, c.dateFirst ? std::vector<std::string>{date, time} : std::vector<std::string>{time, date}));
        QByteArray out;
        WhenModal w([&](QWidget *d) {
            auto *f = static_cast<TfrmJRecEditD *>(d);
            auto *dp = static_cast<TDateTimePickerW *>(find(f, "DtDate").widget);
            auto *tp = static_cast<TDateTimePickerW *>(find(f, "DtTime").widget);
            // The 03:03 is a decoy: if the date picker's time part reached the field, it would be
            // saved in place of 10:15.
            dp->setDateTime(QDateTime(QDate(2026, 12, 29), QTime(3, 3)));
            // The picker is still unchecked after setDateTime, so one click checks it and a second
            // one unchecks it again.
            QTest::mouseClick(dp->Check, Qt::LeftButton);
            if (!c.dateChecked)
                QTest::mouseClick(dp->Check, Qt::LeftButton);
            EXPECT_EQ(dp->checked(), c.dateChecked);
            // The date here is the matching decoy: 01.01.2000 must not appear in the saved value,
            // even when the date picker is unchecked.
            tp->setDateTime(QDateTime(QDate(2000, 1, 1), QTime(10, 15)));
            f->BtnOk->click();
        });
        EXPECT_EQ(ExecuteDesignedRecordForm(false, false, false, &out, 1, 100), 1);
        EXPECT_EQ(attr(out.toStdString(), "F5"), c.expected);
    }
}

TEST(DesignedForm, TabChainFollowsTheStoredOrder) {
    Fixture fx;
    auto edit = [](const char *name, int x, int tab) {
        return control("TEdit", text("TEdit", name, x, 8, 60, 21), 0, tab);
    };
    // Controls are listed in creation order; chain holds the object names in the order Tab should
    // visit them.
    struct C {
        std::vector<std::string> controls;
        std::vector<std::string> chain;
    };
    // In the second case the orders 2, 1, 0 exactly reverse creation, so a chain that followed
    // creation would give E1 first and fail.
    const C cases[] = {
        // The last element carrying 0 comes first; the label takes no place.
        {{control("TLabel", text("TLabel", "L", 0, 0, 10, 10)), edit("E1", 10, 1), edit("E2", 80, 2), edit("E3", 150, 0)},
         {"E3", "E1", "E2"}},
        {{edit("E1", 10, 2), edit("E2", 80, 1), edit("E3", 150, 0)}, {"E3", "E2", "E1"}},
        // Without orders: creation order; a repeated value is passed over.
        {{edit("E1", 10, -1), edit("E2", 80, 0), edit("E3", 150, 0)}, {"E2", "E1", "E3"}},
    };
    for (const C &c : cases) {
        fx.setLayout(layout(220, 40, c.controls));
        // Built directly and not through the modal call, so the chain can be read without a
        // callback. A new form per case keeps the previous controls out of it.
        TfrmJRecEditD f(false, false, false, 1, 100, nullptr);
        f.LoadForm();
        std::vector<std::string> chain;
        for (QWidget *w : f.TabChain())
            chain.push_back(w->objectName().toStdString());
        EXPECT_EQ(chain, c.chain);
        // Tab moves along it as a user presses it.
        f.show();
        // Keyboard focus belongs to the active window, so the form is shown and activated before
        // focus is set; otherwise focusWidget() could return null.
        QApplication::setActiveWindow(&f);
        f.TabChain().front()->setFocus();
        QTest::keyClick(f.TabChain().front(), Qt::Key_Tab);
        // Checks the first step of the chain; index 1 exists because every case has three edits.
        EXPECT_EQ(QApplication::focusWidget(), f.TabChain()[1]);
    }
}

TEST(DesignedForm, DamagedLayoutAndEmptyForm) {
    Fixture fx;
    // The middle control is written by hand because its Left has no value, which text() cannot
    // produce. Valid controls on both sides show where building stops.
    fx.setLayout(layout(300, 80, {control("TEdit", text("TEdit", "E1", 8, 8, 60, 21), 1),
                                  control("TEdit", "object E2: TEdit\r\n  Left = \r\nend\r\n", 1),
                                  control("TEdit", text("TEdit", "E3", 8, 40, 60, 21), 1)}));
    {
        TfrmJRecEditD f(false, false, false, 1, 100, nullptr);
        f.LoadForm();
        // An ASSERT, as the next line reads element 0.
        ASSERT_EQ(fx.project.messages.size(), 1u);
        // rfind with position 0 is a starts-with test, so the details after the line break are
        // left open.
        EXPECT_EQ(fx.project.messages[0].rfind("Ошибка!: Ошибка при воостановлении формы редактирования записей журнала:\n", 0), 0u)
            << fx.project.messages[0];
        // E1 and the damaged E2 were made before the error; E3 never was.
        ASSERT_EQ(f.Controls().size(), 2u);
        EXPECT_EQ(f.Controls()[0].widget->objectName().toStdString(), "E1");
    }
    // No layout: an empty panel of the designed size.
    fx.setLayout("<DsnPanel/>");
    // The list still holds the error of the first form and would spoil the emptiness check below.
    fx.project.messages.clear();
    TfrmJRecEditD f(false, false, false, 1, 100, nullptr);
    f.LoadForm();
    EXPECT_TRUE(fx.project.messages.empty());
    // The element gives no Width or Height, so the panel keeps this default size.
    EXPECT_EQ(f.DsnPanel->size(), QSize(352, 246));
    EXPECT_TRUE(f.Controls().empty());
}

TEST(DesignedForm, PrintButtonAndViewMode) {
    Fixture fx;
    fx.setLayout(everyClassLayout());
    journalcore::recordRefsFrameFactory() = [] { return TestRefsFrame::last = new TestRefsFrame; };
    Printer printer;
    struct C {
        std::vector<std::pair<std::string, int32_t>> templates;
        bool window, enabled;
    };
    // The button needs both a window and at least one template: one template with a window enables
    // it, while an empty list or a null window disables it.
    for (const C &c : {C{{{"Акт", 5}}, true, true}, C{{}, true, false}, C{{{"Акт", 5}}, false, false},
                       C{{{"Акт", 5}, {"Сводка", 6}}, true, true}}) {
        // One printer serves all the cases, so both lists are set afresh and earlier prints are
        // not counted.
        printer.templates = c.templates;
        printer.printed.clear();
        TfrmJRecEditD f(true, false, false, 1, 100, c.window ? &printer : nullptr);
        f.LoadForm();
        EXPECT_EQ(f.BtnPrint->isEnabled(), c.enabled);
        if (!c.enabled)
            continue;
        // A single template prints straight from the click. With several, the choice is made in
        // the PMTemplays menu.
        if (c.templates.size() == 1) {
            QTest::mouseClick(f.BtnPrint, Qt::LeftButton);
            EXPECT_EQ(printer.printed, std::vector<int32_t>{5});
        } else {
            EXPECT_EQ(f.PMTemplays->actions().size(), 2);
            // Actions follow the order of the templates, so index 1 is the second one, id 6.
            // Triggering it directly avoids opening a popup.
            f.PMTemplays->actions()[1]->trigger();
            EXPECT_EQ(printer.printed, std::vector<int32_t>{6});
        }
    }
    // The journal database access package never prints: the button is hidden.
    printer.templates = {{"Акт", 5}};
    printer.printed.clear();
    // This switch is global and stays off until it is set back below; forms made later in the same
    // process would otherwise hide the button too.
    journalcore::designedFormPrints() = false;
    {
        // A window and a template are both supplied, so the button is not hidden for lack of
        // either.
        TfrmJRecEditD f(false, false, false, 1, 100, &printer);
        f.LoadForm();
        EXPECT_TRUE(f.BtnPrint->isHidden());
        // Calls the handler directly, since a hidden button cannot be clicked: the handler must
        // itself refuse to print.
        f.BtnPrintClick();
        EXPECT_TRUE(printer.printed.empty());
    }
    journalcore::designedFormPrints() = true;
    // View: every bound control read-only or disabled, OK hidden, Enter closes with 2.
    std::string shot;
    WhenModal w([&](QWidget *d) {
        auto *f = static_cast<TfrmJRecEditD *>(d);
        EXPECT_EQ(f->windowTitle().toStdString(), "Просмотр записи журнала 'Журнал смены'");
        EXPECT_FALSE(f->BtnOk->isVisible());
        EXPECT_EQ(f->BtnCncl->text().toStdString(), "Закрыть");
        // Text controls become read-only, while the combo box and the pickers are disabled.
        EXPECT_TRUE(static_cast<QLineEdit *>(find(f, "EdNumber").widget)->isReadOnly());
        EXPECT_FALSE(find(f, "CbWho").widget->isEnabled());
        EXPECT_FALSE(find(f, "DtDate").widget->isEnabled());
        EXPECT_TRUE(static_cast<QPlainTextEdit *>(find(f, "MmNote").widget)->isReadOnly());
        EXPECT_TRUE(TestRefsFrame::last->readOnly);
        for (const auto &c : f->Controls())
            if (c.kind == TfrmJRecEditD::Kind::ComboEdit)
                EXPECT_FALSE(static_cast<journaldialogs::TfrmComboEdit *>(c.widget)->Button->isEnabled());
        shot = testing_support::grabToPng(f, "JournalCore_DesignedForm_view");
        // The key goes to the read-only edit and not to a button, so the form must handle Enter
        // wherever the focus is.
        QTest::keyClick(find(f, "EdNumber").widget, Qt::Key_Return);
    });
    // The first flag selects viewing. No output buffer is passed, as closing a view gives 2 and no
    // record is read here.
    EXPECT_EQ(ShowJournalRecordEditor(true, false, false, nullptr, 1, 100), 2);
    EXPECT_TRUE(w.ran());
    EXPECT_FALSE(shot.empty());
}

TEST(DesignedForm, AddWithThePlannerAndInsert) {
    Fixture fx;
    fx.setLayout(layout(300, 80,
                        {control("TEdit", text("TEdit", "EdNumber", 8, 8, 60, 21), 1, 0),
                         control("TDateTimePicker", text("TDateTimePicker", "DtDate", 8, 40, 100, 21), 3, 1),
                         control("TEdit", text("TEdit", "EdNote", 120, 8, 160, 21), 7, 2)}));
    // PlannerInfo is global and is read when the form fills itself, so it is set first. The date
    // is meant for field 3 and the text for field 7, shown by DtDate and EdNote.
    PlannerInfo = planner_info_t{true, 3, platform::format::encodeDateTime(2027, 2, 3), 7, "Из календаря", ""};
    QByteArray out;
    WhenModal w([&](QWidget *d) {
        auto *f = static_cast<TfrmJRecEditD *>(d);
        EXPECT_EQ(f->windowTitle().toStdString(), "Добавление записи в журнал 'Журнал смены'");
        auto *date = static_cast<TDateTimePickerW *>(find(f, "DtDate").widget);
        EXPECT_EQ(date->dateTime().date(), QDate(2027, 2, 3));
        EXPECT_EQ(static_cast<QLineEdit *>(find(f, "EdNote").widget)->text().toStdString(), "Из календаря");
        // The required number is refused empty.
        fx.project.messages.clear();
        // With the number empty, OK reports one message and leaves the dialog open, so the same
        // callback can type a 4 and click again.
        f->BtnOk->click();
        ASSERT_EQ(fx.project.messages.size(), 1u);
        EXPECT_EQ(fx.project.messages[0], "Ошибка!: Не заполнено обязательное поле 'Номер'!");
        QTest::keyClicks(find(f, "EdNumber").widget, "4");
        f->BtnOk->click();
    });
    // The second flag selects adding. The last argument is 0 here, where the other calls give 100
    // for the stored record.
    EXPECT_EQ(ExecuteDesignedRecordForm(false, true, false, &out, 1, 0), 1);
    EXPECT_EQ(attr(out.toStdString(), "F1"), "4");
    EXPECT_EQ(attr(out.toStdString(), "F3"), "03.02.2027");
    EXPECT_EQ(attr(out.toStdString(), "F7"), "Из календаря");
    // Record 100 carries X9, but a newly added record has no source to take it from.
    EXPECT_EQ(attr(out.toStdString(), "X9"), "<none>");
    // Insert: the source's values, but the prefill's text field keeps the prefill while it is
    // active; the source's other attributes kept.
    WhenModal w2([&](QWidget *d) {
        auto *f = static_cast<TfrmJRecEditD *>(d);
        EXPECT_EQ(static_cast<QLineEdit *>(find(f, "EdNumber").widget)->text().toStdString(), "7");
        // The source record holds another note, so this text can only come from the prefill. The
        // number 7 above comes from the source.
        EXPECT_EQ(static_cast<QLineEdit *>(find(f, "EdNote").widget)->text().toStdString(), "Из календаря");
        f->BtnOk->click();
    });
    // Both the second and third flags are set for an insert, with record 100 as the source.
    EXPECT_EQ(ExecuteDesignedRecordForm(false, true, true, &out, 1, 100), 1);
    EXPECT_EQ(attr(out.toStdString(), "X9"), "чужое");
    // Unlike the text, the date follows the source: 29.12.2026 is saved and not the planner's
    // 03.02.2027.
    EXPECT_EQ(attr(out.toStdString(), "F3"), "29.12.2026");
    // Clears the global prefill so that forms opened by other tests start without it.
    PlannerInfo = planner_info_t{};
}

TEST(DesignedForm, ReferenceBookChoiceFillsLinkedFields) {
    Fixture fx;
    // Fields 8 and 14 are linked to the choice made in field 6; field 13 is not, and serves as the
    // control case.
    fx.setLayout(layout(420, 100,
                        {frame("TfrmComboEdit", 6, 8, 8, 200, 21, 0),
                         frame("TfrmIconEdit", 8, 8, 38, 200, 21, 1,
                               "<ComboEdit Left=\"20\" Top=\"0\" Width=\"180\" Height=\"21\" ReadOnly=\"False\"/>"),
                         control("TComboBox", text("TComboBox", "CbNote", 220, 8, 180, 21), 14, 2),
                         control("TEdit", text("TEdit", "EdSecretNote", 220, 38, 180, 21), 13, 3)}));
    QByteArray out;
    WhenModal w([&](QWidget *d) {
        auto *f = static_cast<TfrmJRecEditD *>(d);
        journaldialogs::TfrmComboEdit *who = nullptr;
        journaldialogs::TfrmIconEdit *icon = nullptr;
        for (const auto &c : f->Controls()) {
            if (c.kind == TfrmJRecEditD::Kind::ComboEdit)
                who = static_cast<journaldialogs::TfrmComboEdit *>(c.widget);
            if (c.kind == TfrmJRecEditD::Kind::IconEdit)
                icon = static_cast<journaldialogs::TfrmIconEdit *>(c.widget);
        }
        ASSERT_TRUE(who && icon);
        EXPECT_EQ(who->Edit->text().toStdString(), "Петров");
        // Set up before the click below, because the click opens a second modal window inside the
        // first and returns once that window has closed.
        WhenModal chooser([&](QWidget *c) {
            auto *s = static_cast<TfrmSelDirElmnt *>(c);
            QTreeWidget *t = s->ElTrDirectory;
            // Rows are matched by the text in column 1, so the test does not rely on the order of
            // the book's entries.
            for (int i = 0; i < t->topLevelItemCount(); ++i)
                if (t->topLevelItem(i)->text(1) == "Иванов")
                    t->setCurrentItem(t->topLevelItem(i));
            s->BtnOk->click();
        });
        QTest::mouseClick(who->Button, Qt::LeftButton);
        EXPECT_TRUE(chooser.ran());
        EXPECT_EQ(who->Edit->text().toStdString(), "Иванов");
        // The choice fills this frame as well, giving it both a description and a picture.
        EXPECT_EQ(icon->ComboEdit->Edit->text().toStdString(), "Значок Иванов");
        EXPECT_FALSE(icon->Image->pixmap().isNull());
        EXPECT_EQ(static_cast<QComboBox *>(find(f, "CbNote").widget)->currentText().toStdString(), "Иванов");
        // A field not linked keeps its text.
        EXPECT_EQ(static_cast<QLineEdit *>(find(f, "EdSecretNote").widget)->text().toStdString(), "только");
        testing_support::grabToPng(f, "JournalCore_DesignedForm_linked");
        f->BtnOk->click();
    });
    EXPECT_EQ(ExecuteDesignedRecordForm(false, false, false, &out, 1, 100), 1);
    EXPECT_TRUE(w.ran());
    // The chosen value and the two linked ones must all reach the saved record, not just the
    // screen.
    EXPECT_EQ(attr(out.toStdString(), "F6"), "Иванов");
    EXPECT_EQ(attr(out.toStdString(), "F14"), "Иванов");
    EXPECT_EQ(childAttr(out.toStdString(), "F8", "Description"), "Значок Иванов");
}
