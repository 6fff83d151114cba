// The object editor of set-up mode on mimics of the test packages: selection rules, the group
// handles, every undo kind, insertion and default names, the clipboard of objects, alignment and
// the passport commands, driven through the designer and the dialogs.
#include "JVisionTestSupport.h"

#include "AlignmentForm.h"
#include "Globals.h"
#include "Mnemo.h"
#include "MnemoEditor.h"
#include "MainForm.h"
#include "MnemoObject.h"
#include "ShiftPasspForm.h"
#include "XmlFiles.h"

#include "Platform/SafeFile.h"
#include "Screenshot.h"

#include <QApplication>
#include <QButtonGroup>
#include <QClipboard>
#include <QDialog>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Lamps have no passport, and inserting one opens the TestLampSettings dialog, so a test that
// inserts a lamp has to queue an answer first.
const char *kLampClass = "{0B7D5E3A-1C2F-4A6B-8D9E-0F1A2B3C4D5E}";
// Objects of this class do carry a passport, which makes them the targets of the passport
// commands, while lamps selected beside them are passed over.
const char *kAllTypesClass = "{6F1A0C2E-3B44-4D5A-9E61-7A8B9C0D1E2F}";

// The zero padding keeps the last group of the GUID at twelve digits: objectId(3) ends in
// 000000000003. It holds for 0 to 99; a three-digit number would no longer give a well-formed
// GUID.
std::string objectId(int i) { return "{A0000001-0000-4000-8000-0000000000" + std::string(i < 10 ? "0" : "") + std::to_string(i) + "}"; }

// The name goes into the XML unescaped, so callers must pass text without markup characters.
// Positions and sizes are whole numbers here; a fractional base value has to be set on the object
// after loading.
std::string control(const char *cls, int i, int left, int top, int w, int h, const std::string &name) {
    return std::string("<Control ClassID=\"") + cls + "\"><ID>" + objectId(i) + "</ID><Left>" + std::to_string(left) +
           "</Left><Top>" + std::to_string(top) + "</Top><Width>" + std::to_string(w) + "</Width><Height>" +
           std::to_string(h) + "</Height><Name>" + name + "</Name></Control>";
}

// Answers the next modal dialog of that object name (accept or reject), from the event loop.
void answerDialog(const QString &name, bool accept, std::function<void(QDialog *)> fill = {}) {
    // The call returns before the dialog exists: arm it first, then run the command that blocks in
    // the modal loop, where the timer goes on firing. The timer lives on the heap because it must
    // outlast this function. It polls until a match appears, so each call needs a dialog that
    // really opens, or it would answer a later one of the same name.
    auto *timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, name, accept, fill] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<QDialog *>(w); d && d->isVisible() && d->objectName() == name) {
                // Polling stops before fill runs, since fill may itself process events and the
                // same dialog must not be answered twice.
                timer->stop();
                // Deletion is deferred because this code runs inside the timer's own signal, and
                // the lambda with its captures belongs to that connection.
                timer->deleteLater();
                if (fill)
                    fill(d);
                accept ? d->accept() : d->reject();
                return;
            }
    });
    timer->start();
}

// Each test gets a fresh 300 x 200 mimic with six objects, shown and bound to an editor. Tests act
// through the designer, through synthetic events or through editor commands, then compare three
// things: widget geometry in pixels, the objects' real-valued base geometry, and the undo list
// with its Modified mark. Objects are looked up again by ID rather than kept as pointers, because
// undoing a delete creates them anew.
class Editor : public ::testing::Test {
  protected:
    // The order matters: the class catalogue must be loaded before a mimic whose controls name
    // those classes, and the mimic must be current before Sync lets the editor take it up.
    // Exposure is awaited so that the mouse and visibility checks work on a window that is really
    // on screen.
    void SetUp() override {
        catalogue_ = std::make_unique<jvtest::TestCatalogue>();
        ASSERT_TRUE(catalogue_->loaded);
        mnemos_ = QString::fromStdString(project_.folder()) + "Mnemos/";
        QDir().mkpath(mnemos_);
        // Four lamps (1, 2 grouped), two objects of all types, one more lamp.
        load(mimic_, "{A0000001-0000-4000-8000-000000000000}", 300, 200,
             control(kLampClass, 1, 10, 10, 20, 10, "Лампа 1") + control(kLampClass, 2, 40, 20, 20, 10, "Лампа 2") +
                 control(kLampClass, 3, 100, 100, 20, 20, "Лампа 3") +
                 control(kAllTypesClass, 4, 150, 10, 60, 30, "Все типы 1") +
                 control(kAllTypesClass, 5, 150, 80, 60, 20, "Все типы 2") +
                 control(kLampClass, 6, 220, 140, 20, 20, "Лампа 4"),
             "<Group ID=\"{B0000001-0000-4000-8000-000000000001}\"><Name>Пара</Name><HideInDesign>False</HideInDesign>"
             "<Control ID=\"" + objectId(1) + "\"/><Control ID=\"" + objectId(2) + "\"/></Group>");
        // Sync is needed for this first binding only; a later SetCurrentMnemo moves the existing
        // editor to another mimic by itself, as the clipboard test relies on.
        SetCurrentMnemo(mimic_.get());
        editor_ = std::make_unique<TMnemoEditor>(nullptr);
        editor_->Sync();
        mimic_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(mimic_.get()));
        ASSERT_EQ(editor_->Mnemo(), mimic_.get());
    }
    // Teardown runs against the order of dependence: the editor goes while its mimic still stands,
    // the global pointers are cleared before the mimics are destroyed, and the catalogue that
    // supplied the object classes goes last.
    void TearDown() override {
        editor_.reset();
        SetCurrentMnemo(nullptr);
        SetMainScrollBox(nullptr);
        small_.reset();
        mimic_.reset();
        catalogue_.reset();
    }
    // Goes through a real file, so that the normal XML loading is exercised and saving has a path
    // to write to. The helper returns void because the fatal gtest assertions need that; such a
    // failure leaves this helper, not the calling test.
    void load(std::unique_ptr<TMnemo> &m, const std::string &guid, int w, int h, const std::string &controls,
              const std::string &groups = {}) {
        // Taking 36 characters from position 1 strips the braces, so {A0000001-...} becomes
        // A0000001-... plus .xml.
        const QString path = mnemos_ + QString::fromStdString(guid.substr(1, 36)) + ".xml";
        platform::replaceFile(QFile::encodeName(path).toStdString(),
                              "<Mnemo ID=\"" + guid + "\"><Name>M</Name><BkColor>1</BkColor><Engineering>False</Engineering><Width>" +
                                  std::to_string(w) + "</Width><Height>" + std::to_string(h) + "</Height><Controls>" +
                                  controls + "</Controls><Groups>" + groups + "</Groups></Mnemo>");
        m = std::make_unique<TMnemo>(*jv::parseGuid(QString::fromStdString(guid)));
        m->FileName = path;
        ASSERT_TRUE(m->LoadFromXML()) << m->LoadErrors.join("\n").toStdString();
        // At scale 1 a base coordinate equals a pixel, which lets the tests compare base values
        // and widget positions with the same numbers.
        m->Scale = 1;
        m->resize(w, h);
    }
    // Yields null once the object has been deleted, and tests check for that. ctl dereferences the
    // result, so it may be used only while the object exists.
    TMnemoObject *object(int i) { return mimic_->FindObject(*jv::parseGuid(QString::fromStdString(objectId(i)))); }
    QWidget *ctl(int i) { return object(i)->Control; }
    // Reads the stored real values instead of the widget geometry, so a fraction lost in rounding
    // to pixels shows up in a comparison.
    QRectF base(TMnemoObject *o) { return QRectF(o->BaseLeft, o->BaseTop, o->BaseWidth, o->BaseHeight); }
    // Sets the selection through the designer, after which the editor widens it to whole groups:
    // select({1}) ends with lamps 1 and 2 selected.
    void select(std::initializer_list<int> ids) {
        QList<QWidget *> list;
        for (int i : ids)
            list << ctl(i);
        editor_->Designer.setSelection(list);
    }
    // The points are in mimic coordinates and the events go to the mimic itself, not to the object
    // under the pointer. The object should already be selected by an earlier click.
    void dragOnMimic(QPoint from, QPoint to) {
        QTest::mousePress(mimic_.get(), Qt::LeftButton, {}, from);
        QTest::mouseMove(mimic_.get(), to);
        QTest::mouseRelease(mimic_.get(), Qt::LeftButton, {}, to);
    }
    // Tag 1 is the left-top handle and tag 5 the right-bottom one. Move and release are built by
    // hand because QTest::mouseMove takes no keyboard modifiers, and Alt has to be present during
    // the move for the proportions to be released.
    void dragHandle(int tag, QPoint by, Qt::KeyboardModifiers mods = {}) {
        QWidget *h = editor_->GroupHandle(tag);
        ASSERT_TRUE(h && h->isVisible());
        const QPoint at(3, 3);
        QTest::mousePress(h, Qt::LeftButton, mods, at);
        QMouseEvent move(QEvent::MouseMove, QPointF(at + by), QPointF(h->mapToGlobal(at + by)), Qt::NoButton,
                         Qt::LeftButton, mods);
        QApplication::sendEvent(h, &move);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at + by), QPointF(h->mapToGlobal(at + by)),
                            Qt::LeftButton, Qt::NoButton, mods);
        QApplication::sendEvent(h, &release);
    }
    // Lists IDs instead of pointers, so that an order taken before a delete can be compared with
    // the one after undo has created new widgets.
    QStringList zOrder(TMnemo *m) {
        QStringList out;
        for (TControl *c : m->ControlsInZOrder())
            out << jv::guidText(TMnemoObject::Of(c)->ID);
        return out;
    }

    testing_support::TempProject project_;
    std::unique_ptr<jvtest::TestCatalogue> catalogue_;
    // Ends with a slash, because load appends the file name directly.
    QString mnemos_;
    // small_ stays empty except in the clipboard test, which needs a second mimic to paste into.
    std::unique_ptr<TMnemo> mimic_, small_;
    std::unique_ptr<TMnemoEditor> editor_;
};

} // namespace

// The point (15, 15) lies in lamp 1, and its partner joins the selection. Their union runs from x
// 10 to 60 and from y 10 to 30, hence 50 x 20. The later click at (280, 190) hits bare surface,
// which clears the selection instead of selecting the mimic. The last check expects that lamp 1
// itself never recorded a press.
TEST_F(Editor, SelectingOneMemberSelectsItsGroupAndTheSurfaceNever) {
    QTest::mouseClick(mimic_.get(), Qt::LeftButton, {}, QPoint(15, 15));
    EXPECT_EQ(editor_->SelectedControls(), (QList<QWidget *>{ctl(1), ctl(2)}));
    // The group handles stand on the union of the two.
    EXPECT_EQ(editor_->GroupRect(), QRect(10, 10, 50, 20));
    EXPECT_TRUE(editor_->GroupHandle(5)->isVisible());
    QTest::mouseClick(mimic_.get(), Qt::LeftButton, {}, QPoint(280, 190));
    EXPECT_TRUE(editor_->Designer.selection().isEmpty());
    EXPECT_FALSE(editor_->GroupHandle(5)->isVisible());
    EXPECT_FALSE(ctl(1)->property("presses").isValid());
}

// Ungrouping with members of two groups selected dissolves both in a single step, so one undo
// brings both back. The second undo removes the group of 3 and 6, and with the list empty and
// nothing dropped from it the Modified mark goes out.
TEST_F(Editor, GroupingAndUngroupingWithTheirUndoSteps) {
    select({3, 6});
    editor_->Group();
    ASSERT_EQ(mimic_->Groups.Count(), 2);
    EXPECT_EQ(mimic_->Undo.Last()->Caption, QStringLiteral("Группировка объектов"));
    EXPECT_TRUE(mimic_->Modified);
    // Selecting one member now selects both.
    select({3});
    EXPECT_EQ(editor_->SelectedControls().size(), 2);
    select({1, 3});
    EXPECT_EQ(editor_->SelectedControls().size(), 4);
    editor_->Ungroup();
    EXPECT_EQ(mimic_->Groups.Count(), 0);
    EXPECT_EQ(mimic_->Undo.Last()->Caption, QStringLiteral("Разгруппировка объектов"));
    editor_->Undo();
    ASSERT_EQ(mimic_->Groups.Count(), 2);
    editor_->Undo();
    ASSERT_EQ(mimic_->Groups.Count(), 1);
    EXPECT_EQ(mimic_->Groups.Item(0)->Members.size(), 2);
    EXPECT_FALSE(mimic_->Modified);
}

// The drag goes by (7, 3), and the new base is taken from the resulting pixels: 107, not 107.4.
// Undo must still return 100.4, so the step has to keep the old base values rather than the old
// widget position. The first click only selects and must record no step, or the count would be 2.
TEST_F(Editor, DesignerMoveRecordsOneStepAndUndoRestoresExactly) {
    object(3)->BaseLeft = 100.4; // a base value the pixels cannot show
    QTest::mouseClick(mimic_.get(), Qt::LeftButton, {}, QPoint(105, 105));
    dragOnMimic(QPoint(105, 105), QPoint(112, 108));
    EXPECT_EQ(ctl(3)->pos(), QPoint(107, 103));
    EXPECT_EQ(base(object(3)), QRectF(107, 103, 20, 20));
    ASSERT_EQ(mimic_->Undo.Count(), 1);
    EXPECT_EQ(mimic_->Undo.Last()->Caption, QStringLiteral("Изменение положения/размеров объектов"));
    EXPECT_TRUE(mimic_->Modified);
    editor_->Undo();
    EXPECT_EQ(base(object(3)), QRectF(100.4, 100, 20, 20));
    EXPECT_EQ(ctl(3)->pos(), QPoint(100, 100));
    EXPECT_EQ(mimic_->Undo.Count(), 0);
    EXPECT_FALSE(mimic_->Modified);
}

// In the first case the width doubles from 50 to 100, so the height goes from 20 to 40 and the 4
// pixels of y are ignored. In the second, y moved farther: 30 / 20 is 1.5, and 50 becomes 75. With
// Alt each side takes its own movement, 100 x 24.
TEST_F(Editor, RightBottomGroupHandleKeepsProportionsUnlessAlt) {
    struct Case {
        Qt::KeyboardModifiers mods;
        QPoint by;
        QRect expected;
    } cases[] = {
        // 50 x 20 from (10, 10): x moved farther, the height follows the ratio.
        {{}, {50, 4}, QRect(10, 10, 100, 40)},
        {{}, {3, 10}, QRect(10, 10, 75, 30)},
        {Qt::AltModifier, {50, 4}, QRect(10, 10, 100, 24)},
    };
    for (const Case &c : cases) {
        select({1});
        ASSERT_EQ(editor_->GroupRect(), QRect(10, 10, 50, 20));
        dragHandle(5, c.by, c.mods);
        EXPECT_EQ(editor_->GroupRect(), c.expected) << c.by.x() << "," << c.by.y();
        // Drains the list instead of undoing once, so the test does not depend on how many steps a
        // single drag records. The next case needs the original 50 x 20 rectangle back.
        while (mimic_->Undo.Count())
            editor_->Undo();
        EXPECT_EQ(base(object(1)), QRectF(10, 10, 20, 10));
        EXPECT_EQ(base(object(2)), QRectF(40, 20, 20, 10));
    }
    // Moving the left-top corner records the move and the size change.
    select({1});
    // Moving the corner by (-10, -4) puts it at (0, 6), while the opposite corner stays at (60,
    // 30), which gives 60 x 24.
    dragHandle(1, QPoint(-10, -4), Qt::AltModifier);
    EXPECT_EQ(editor_->GroupRect(), QRect(0, 6, 60, 24));
    ASSERT_GE(mimic_->Undo.Count(), 1);
    // Reads step 0, the oldest, because the drag may have left more than one step.
    EXPECT_EQ(mimic_->Undo.Step(0).Caption, QStringLiteral("Изменение положения и размеров группы объектов"));
}

// With one object selected, Shift+Right must change nothing and record nothing. Objects 3 and 6
// together span x from 100 to 240, so one key press takes the width from 140 to 141.
TEST_F(Editor, ShiftArrowsResizeOnlyAMultipleSelection) {
    select({3});
    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::ShiftModifier);
    QApplication::sendEvent(mimic_.get(), &right);
    EXPECT_EQ(base(object(3)), QRectF(100, 100, 20, 20));
    EXPECT_EQ(mimic_->Undo.Count(), 0);
    select({3, 6});
    QApplication::sendEvent(mimic_.get(), &right);
    EXPECT_EQ(editor_->GroupRect().width(), 141);
    EXPECT_EQ(mimic_->Undo.Last()->Caption, QStringLiteral("Изменение ширины группы объектов"));
}

// The two numbers are the horizontal and vertical choices of the alignment dialog, with 0 leaving
// that axis alone. In the first case the common centre 65 gives lamp 3, 20 high, a top of 55, and
// object 4, 30 high, a top of 50. In the last case the group's bottom goes from 30 to 120, so both
// members move down by 90: 10 to 100 and 20 to 110.
TEST_F(Editor, AlignmentTable) {
    struct Case {
        std::vector<int> ids;
        int h, v;
        std::vector<std::pair<int, QPointF>> expected; // base left and top after aligning
    } cases[] = {
        // Centres of 3, 4 and 5 between the highest top (10) and the lowest bottom (120): 65.
        {{3, 4, 5}, 0, 3, {{3, {100, 55}}, {4, {150, 50}}, {5, {150, 55}}}},
        // Equal distances with two units leave both in place.
        {{4, 5}, 4, 4, {{4, {150, 10}}, {5, {150, 80}}}},
        // The group 1-2 is one unit: left sides at 10 move lamp 3 only.
        {{3, 1}, 1, 0, {{3, {10, 100}}, {1, {10, 10}}, {2, {40, 20}}}},
        // Bottom edges: the group's bottom (30) goes to lamp 3's (120), its members by one amount.
        {{1, 3}, 0, 2, {{1, {10, 100}}, {2, {40, 110}}, {3, {100, 100}}}},
    };
    for (const Case &c : cases) {
        QList<QWidget *> list;
        for (int i : c.ids)
            list << ctl(i);
        editor_->Designer.setSelection(list);
        editor_->AlignSelection(c.h, c.v);
        // Holds for the second case too, where no object moves: the command records its step even
        // then. The list is empty when each case begins, so the last step belongs to this call.
        EXPECT_EQ(mimic_->Undo.Last()->Caption, QStringLiteral("Выравнивание объектов"));
        for (const auto &[id, at] : c.expected) {
            EXPECT_EQ(QPointF(object(id)->BaseLeft, object(id)->BaseTop), at) << "case " << &c - cases << " object " << id;
            EXPECT_EQ(ctl(id)->pos(), at.toPoint());
        }
        // Puts the loaded layout back, since the expected positions of each case are worked out
        // from it.
        editor_->Undo();
    }
}

// Button numbers in both groups are the codes AlignSelection takes, and button 0 means no change.
// OK must therefore go dead again when the only real choice is set back to 0.
TEST_F(Editor, AlignmentDialogEnablesOkOnlyWithAChoice) {
    TAlignmentForm form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral(" Выравнивание"));
    EXPECT_FALSE(form.OkButton->isEnabled());
    form.show();
    QTest::mouseClick(form.VerticalGroup->button(3), Qt::LeftButton);
    EXPECT_TRUE(form.OkButton->isEnabled());
    testing_support::grabToPng(&form, "alignment-dialog");
    QTest::mouseClick(form.VerticalGroup->button(0), Qt::LeftButton);
    EXPECT_FALSE(form.OkButton->isEnabled());
    // answerDialog takes a visible dialog by its object name, so this form has to be out of sight
    // before Run opens another of the same kind.
    form.hide();
    answerDialog(QStringLiteral("AlignmentForm"), false);
    const auto cancelled = TAlignmentForm::Run();
    EXPECT_FALSE(cancelled.Accepted);
    EXPECT_EQ(cancelled.Horizontal + cancelled.Vertical, 0);
    // The choice is made inside the modal loop, just before accept. The cast relies on the name
    // match having found a TAlignmentForm.
    answerDialog(QStringLiteral("AlignmentForm"), true, [](QDialog *d) {
        static_cast<TAlignmentForm *>(d)->HorizontalGroup->button(2)->click();
    });
    const auto chosen = TAlignmentForm::Run();
    EXPECT_TRUE(chosen.Accepted);
    EXPECT_EQ(chosen.Horizontal, 2);
    EXPECT_EQ(chosen.Vertical, 0);
}

TEST_F(Editor, UndoOfADeleteRestoresIdentitiesNamesZOrderAndGroups) {
    // Raising lamp 1 makes the z-order differ from the order in the file, so a restore that merely
    // put the objects back in file order would be noticed.
    ctl(1)->raise(); // z-order: 2 3 4 5 6 1
    const QStringList order = zOrder(mimic_.get());
    // Lamp 1 brings lamp 2 along, so three objects are deleted. With both members gone their group
    // disappears too, and the one undo has to rebuild it around the new widgets.
    select({3, 1});
    ASSERT_EQ(editor_->SelectedObjects().size(), 3);
    editor_->Delete();
    EXPECT_EQ(mimic_->Objects.size(), 3u);
    EXPECT_EQ(mimic_->Groups.Count(), 0);
    EXPECT_EQ(mimic_->Undo.Last()->Caption, QStringLiteral("Удаление объектов"));
    editor_->Undo();
    ASSERT_EQ(mimic_->Objects.size(), 6u);
    EXPECT_EQ(zOrder(mimic_.get()), order);
    EXPECT_EQ(object(1)->Name, QStringLiteral("Лампа 1"));
    EXPECT_EQ(object(3)->Name, QStringLiteral("Лампа 3"));
    EXPECT_EQ(base(object(2)), QRectF(40, 20, 20, 10));
    ASSERT_EQ(mimic_->Groups.Count(), 1);
    EXPECT_TRUE(mimic_->Groups.Item(0)->Contains(ctl(1)));
    EXPECT_TRUE(mimic_->Groups.Item(0)->Contains(ctl(2)));
    EXPECT_FALSE(mimic_->Modified);
}

// Two stored steps are made impossible to apply, one by a missing class and one by a missing
// object. In both cases undo must report the error, leave the objects as they were and keep the
// step in the list.
TEST_F(Editor, AStepThatCannotApplyWholeChangesNothingAndStays) {
    jvtest::LogLines log;
    // A move of lamp 3, whose object is then gone.
    select({3});
    // Moves the widget directly and then reports the change, which is how a finished designer
    // action reaches the editor.
    editor_->Designer.selection().front()->move(130, 100);
    editor_->DesignerModified();
    ASSERT_EQ(mimic_->Undo.Count(), 1);
    // A delete of 4 and 5, one of whose classes is then missing from the catalogue.
    select({4, 5});
    editor_->Delete();
    ASSERT_EQ(mimic_->Undo.Count(), 2);
    // Damages only the last stored object. The first could still be created, so an undo that built
    // objects one by one without checking them all beforehand would leave five objects instead of
    // four.
    mimic_->Undo.Last()->Node.child("Objects").last_child().attribute("ClassID").set_value(
        "{99999999-0000-4000-8000-000000000000}");
    const size_t before = mimic_->Objects.size();
    editor_->Designer.clearSelection();
    // Through the command, as the menu runs it: the error goes to the application's handler.
    QAction undo;
    QObject::connect(&undo, &QAction::triggered, editor_.get(), [this] {
        // The exception is caught within the slot, because it must not travel through Qt's signal
        // delivery.
        try {
            editor_->Undo();
        } catch (const std::exception &e) {
            HandleApplicationException(QString::fromUtf8(e.what()));
        }
    });
    undo.trigger();
    EXPECT_EQ(mimic_->Objects.size(), before);
    EXPECT_EQ(mimic_->Undo.Count(), 2);
    EXPECT_TRUE(log.contains("Не найден класс с идентификатором {99999999-0000-4000-8000-000000000000}"));
    // The missing object: the move step stays too.
    mimic_->Undo.RemoveLast();
    // The damaged delete step has been dropped, so the move of lamp 3 is now last. Removing the
    // object directly records no step and leaves that move without its target.
    mimic_->RemoveObject(object(3));
    undo.trigger();
    EXPECT_EQ(mimic_->Undo.Count(), 1);
    EXPECT_TRUE(log.contains("Не найден объект с идентификатором " + objectId(3)));
}

// Six moves go to x 101 to 106 with room for five steps, so the first one, from 100 to 101, falls
// off. Undoing the rest ends at 101, not at the loaded 100. That is why Modified stays on although
// the list is empty: Truncated says the saved state can no longer be reached.
TEST_F(Editor, UndoDepthAndTheModifiedMark) {
    mimic_->Undo.DepthOverride = 5;
    select({3});
    for (int i = 1; i <= 6; ++i) {
        ctl(3)->move(100 + i, 100);
        editor_->DesignerModified();
    }
    EXPECT_EQ(mimic_->Undo.Count(), 5);
    EXPECT_TRUE(mimic_->Undo.Truncated);
    while (mimic_->Undo.Count())
        editor_->Undo();
    EXPECT_EQ(ctl(3)->x(), 101);
    EXPECT_TRUE(mimic_->Modified);
    // After a save the list starts anew: emptied, it clears the mark again.
    ASSERT_TRUE(editor_->SaveCurrentMnemo());
    EXPECT_EQ(mimic_->Undo.Count(), 0);
    EXPECT_FALSE(mimic_->Undo.Truncated);
    EXPECT_TRUE(QFile::exists(jv::backupPathOf(mimic_->FileName)));
    for (int x : {120, 125}) {
        ctl(3)->move(x, 100);
        editor_->DesignerModified();
    }
    editor_->Undo();
    EXPECT_TRUE(mimic_->Modified);
    editor_->Undo();
    EXPECT_FALSE(mimic_->Modified);
}

TEST_F(Editor, InsertionAtTheVisibleCentreByDropAndTheDefaultNames) {
    QScrollArea box;
    box.resize(220, 170);
    // The mimic has to be larger than the 220 x 170 view, or the scroll bars would have no range
    // and the offsets 50 and 30 would be clamped.
    mimic_->Width = 600;
    mimic_->resize(600, 400);
    box.setWidget(mimic_.get());
    box.setWidgetResizable(false);
    box.show();
    SetMainScrollBox(&box);
    box.horizontalScrollBar()->setValue(50);
    box.verticalScrollBar()->setValue(30);
    TMOClass *lamp = LoadedMOClasses().FindByID(*jv::parseGuid(QString::fromLatin1(kLampClass)));
    ASSERT_NE(lamp, nullptr);
    ASSERT_EQ(box.horizontalScrollBar()->value(), 50);

    // A cancelled settings window leaves neither an object nor a step.
    answerDialog(QStringLiteral("TestLampSettings"), false);
    EXPECT_FALSE(editor_->InsertObjectAtCentre(lamp));
    EXPECT_EQ(mimic_->Objects.size(), 6u);
    EXPECT_EQ(mimic_->Undo.Count(), 0);

    answerDialog(QStringLiteral("TestLampSettings"), true);
    const QSize area = box.viewport()->size();
    // Half the viewport plus the scroll offsets gives the visible centre in mimic coordinates. The
    // new object's left-top corner lands there; the object is not centred on the point.
    const QPoint centre = QPoint(area.width() / 2, area.height() / 2) + QPoint(box.horizontalScrollBar()->value(), box.verticalScrollBar()->value());
    ASSERT_TRUE(editor_->InsertObjectAtCentre(lamp));
    TMnemoObject *made = mimic_->Objects.back().get();
    EXPECT_EQ(made->Control->pos(), centre);
    EXPECT_EQ(made->Name, QStringLiteral("Лампа 5"));
    EXPECT_EQ(made->Control->objectName(), QStringLiteral("TTestLamp6"));
    EXPECT_EQ(mimic_->Undo.Last()->Caption, QStringLiteral("Вставка нового объекта"));
    EXPECT_EQ(editor_->SelectedObjects(), QList<TMnemoObject *>{made});

    // The lowest free number: lamp 1 renamed frees "Лампа 1".
    object(1)->Name = QStringLiteral("Насос");
    QMimeData mime;
    // The payload is the class ID as text, from which the mimic finds the class to insert.
    mime.setData(QString::fromLatin1(platform::kDesignerClassMime), kLampClass);
    answerDialog(QStringLiteral("TestLampSettings"), true);
    // As a drag from the palette: enter, then drop.
    QDragEnterEvent enter(QPoint(70, 45), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(mimic_.get(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(70, 45), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(mimic_.get(), &drop);
    made = mimic_->Objects.back().get();
    EXPECT_EQ(made->Name, QStringLiteral("Лампа 1"));
    // Drop positions are already relative to the mimic, so the scroll offsets are not added here.
    EXPECT_EQ(made->Control->pos(), QPoint(70, 45));
    EXPECT_EQ(mimic_->Undo.Count(), 2);
    // Undoing the insertion removes the object.
    editor_->Undo();
    EXPECT_EQ(mimic_->Objects.size(), 7u);

    // Outside set-up mode nothing is inserted.
    jv::Program().AdjustMode = false;
    EXPECT_FALSE(mimic_->InsertNewObject(lamp, 10, 10));
    jv::Program().AdjustMode = true;
    // A scroll area deletes the widget it holds. Taking the mimic out leaves mimic_ its sole
    // owner; otherwise it would be destroyed twice.
    box.takeWidget();
}

// Successive pastes of one copy step by 5 pixels from the source: 105, 110, 115. Each copy gets a
// new ID and the next free default name, so with lamps 1 to 4 present the names run from 5 to 7
// and the copied name is not kept.
TEST_F(Editor, ClipboardCopyAndRepeatedPastes) {
    select({3});
    editor_->Copy();
    const QString text = QGuiApplication::clipboard()->text();
    ASSERT_TRUE(text.startsWith(QStringLiteral("<!-- JVision Mnemo Objects --><JVisionMnemoObjects>")));
    EXPECT_TRUE(editor_->CanPaste());
    for (int i = 1; i <= 3; ++i) {
        editor_->Paste();
        TMnemoObject *copy = mimic_->Objects.back().get();
        EXPECT_EQ(copy->Control->pos(), QPoint(100 + 5 * i, 100 + 5 * i)) << i;
        EXPECT_EQ(base(copy), QRectF(100 + 5 * i, 100 + 5 * i, 20, 20));
        EXPECT_NE(copy->ID, object(3)->ID);
        EXPECT_EQ(copy->Name, QStringLiteral("Лампа ") + QString::number(4 + i));
        EXPECT_EQ(mimic_->Undo.Last()->Caption, QStringLiteral("Вставка объектов"));
    }
    // At the menu point the copy's corner lands on the point.
    editor_->PasteAt(QPoint(30, 150));
    EXPECT_EQ(mimic_->Objects.back()->Control->pos(), QPoint(30, 150));
    // Pushed inside a smaller mimic.
    load(small_, "{A0000002-0000-4000-8000-000000000000}", 110, 90, control(kLampClass, 9, 5, 5, 20, 20, "Л"));
    SetCurrentMnemo(small_.get());
    ASSERT_EQ(editor_->Mnemo(), small_.get());
    editor_->Paste();
    // A 20 x 20 lamp in a 110 x 90 mimic can stand at most at (90, 70). The stepped position lies
    // beyond that, so both coordinates are pulled back to the limit.
    EXPECT_EQ(small_->Objects.back()->Control->geometry(), QRect(90, 70, 20, 20));
    // Text without the marker: nothing to paste.
    QGuiApplication::clipboard()->setText(QStringLiteral("<JVisionMnemoObjects/>"));
    EXPECT_FALSE(editor_->CanPaste());
    const size_t n = small_->Objects.size();
    editor_->Paste();
    EXPECT_EQ(small_->Objects.size(), n);
}

// CanPaste looks at the marker alone and so accepts all three texts; the content is checked in
// Paste. A refused paste writes its error to the log, adds no object and records no step.
TEST_F(Editor, ClipboardTextFromAnyProcessIsCheckedBeforeAnythingIsMade) {
    jvtest::LogLines log;
    const size_t n = mimic_->Objects.size();
    const std::string unknown = control("{99999999-0000-4000-8000-000000000001}", 20, 5, 5, 10, 10, "Чужой");
    const struct {
        QString text;
        const char *error;
    } cases[] = {
        // A class the catalogue does not list is never created.
        {kMnemoObjectsMarker + QString::fromStdString("<JVisionMnemoObjects><Controls>" + unknown + "</Controls></JVisionMnemoObjects>"),
         "Не найден класс с идентификатором {99999999-0000-4000-8000-000000000001}"},
        // Not XML after the marker.
        {kMnemoObjectsMarker + QStringLiteral("<JVisionMnemoObjects><Controls>"), "Ошибка при вставке объектов"},
        // More than 16 MiB is refused unread.
        {kMnemoObjectsMarker + QString(17 * 1024 * 1024, QLatin1Char(' ')), "Слишком большой объём данных"},
    };
    for (const auto &c : cases) {
        QGuiApplication::clipboard()->setText(c.text);
        ASSERT_TRUE(editor_->CanPaste());
        editor_->Paste();
        EXPECT_EQ(mimic_->Objects.size(), n);
        EXPECT_TRUE(log.contains(c.error)) << c.error;
    }
    EXPECT_EQ(mimic_->Undo.Count(), 0);
}

// The hint shows the class name, not the object's own name, which has a number after it. After a
// cut the first paste returns to the original (150, 10) without the 5 pixel step of a copy. The
// first undo takes back the paste and the second the cut, which brings object 4 back under its old
// ID.
TEST_F(Editor, CutCopiesThenDeletesWithOneUndoStepAndHintsNameTheClass) {
    QHelpEvent tip(QEvent::ToolTip, QPoint(2, 2), ctl(4)->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(ctl(4), &tip);
    EXPECT_EQ(editor_->Designer.currentHint(), QStringLiteral("Все типы"));
    select({4});
    editor_->Cut();
    EXPECT_TRUE(editor_->CanPaste());
    EXPECT_EQ(object(4), nullptr);
    ASSERT_EQ(mimic_->Undo.Count(), 1);
    EXPECT_EQ(mimic_->Undo.Last()->Caption, QStringLiteral("Удаление объектов"));
    editor_->Paste();
    EXPECT_EQ(mimic_->Objects.back()->Control->pos(), QPoint(150, 10));
    editor_->Undo();
    editor_->Undo();
    ASSERT_NE(object(4), nullptr);
    EXPECT_EQ(mimic_->Objects.size(), 6u);
}

TEST_F(Editor, AGroupMemberCopiedAloneMakesAGroupOfTheCopyOnly) {
    // Holding updates keeps the editor from widening the selection to the whole group, so that
    // lamp 1 can be copied without lamp 2. They are released before the paste, which needs normal
    // selection handling again.
    editor_->Designer.holdUpdates();
    editor_->Designer.setSelection({ctl(1)});
    editor_->Copy();
    editor_->Designer.releaseUpdates();
    editor_->Designer.clearSelection();
    editor_->Paste();
    ASSERT_EQ(mimic_->Groups.Count(), 2);
    // The pasted group follows the existing one in the list and takes over its name, but holds
    // only the new widget.
    TMOGroup *pasted = mimic_->Groups.Item(1);
    ASSERT_EQ(pasted->Members.size(), 1);
    EXPECT_EQ(pasted->Members.front().data(), mimic_->Objects.back()->Control);
    EXPECT_EQ(pasted->Name, QStringLiteral("Пара"));
    // The source members stay in their own group only.
    EXPECT_FALSE(pasted->Contains(ctl(1)));
    EXPECT_FALSE(pasted->Contains(ctl(2)));
    EXPECT_EQ(mimic_->Groups.Item(0)->Members.size(), 2);
}

// The passport fields wrap at their width. Shifting 10 by -20 gives -10, stored in 16 bits as
// 65526, and a station of 300 is kept in one byte as 300 - 256 = 44. The first argument of
// SetPasspByte chooses the station when true and the group when false.
TEST_F(Editor, PassportCommands) {
    // Writes to the object directly, past the editor, so this preparation leaves no undo steps and
    // the count of 3 below covers the commands alone.
    auto setPassp = [this](int i, TPasspHead h) { object(i)->MOChangePassp->SetPassp(&h, 0); };
    setPassp(4, TPasspHead{1, 2, 3, 10});
    setPassp(5, TPasspHead{1, 2, 3, 20});
    select({4, 5, 3});
    editor_->ShiftPasspNumbers(-20);
    EXPECT_EQ(object(4)->MOChangePassp->GetPassp()->PasspID, 65526);
    EXPECT_EQ(object(5)->MOChangePassp->GetPassp()->PasspID, 0);
    EXPECT_EQ(mimic_->Undo.Last()->Caption, QStringLiteral("Смещение идентификаторов паспортов объектов"));
    editor_->SetPasspByte(true, 300);
    EXPECT_EQ(object(4)->MOChangePassp->GetPassp()->StationID, 44);
    editor_->SetPasspByte(false, 7);
    EXPECT_EQ(object(5)->MOChangePassp->GetPassp()->GroupID, 7);
    EXPECT_EQ(mimic_->Undo.Count(), 3);
    editor_->Undo();
    editor_->Undo();
    editor_->Undo();
    EXPECT_EQ(object(4)->MOChangePassp->GetPassp()->PasspID, 10);
    EXPECT_EQ(object(4)->MOChangePassp->GetPassp()->StationID, 1);

    // No object with a passport: the step is still recorded, and undoing it changes nothing.
    select({3, 6});
    editor_->SetPasspByte(false, 9);
    EXPECT_EQ(mimic_->Undo.Count(), 1);
    editor_->Undo();
    EXPECT_EQ(mimic_->Undo.Count(), 0);

    // The dialog: cancel answers -1 for the station, confirming 0 sets the local station.
    select({4});
    // Zero is a valid station, so cancelling needs an answer of its own and must leave the undo
    // list empty.
    answerDialog(QStringLiteral("ShiftPasspForm"), false);
    editor_->ChangeStationID();
    EXPECT_EQ(mimic_->Undo.Count(), 0);
    answerDialog(QStringLiteral("ShiftPasspForm"), true, [](QDialog *d) {
        auto *f = static_cast<TShiftPasspForm *>(d);
        EXPECT_EQ(f->windowTitle(), QStringLiteral("Изменение идентификаторов станций"));
        EXPECT_EQ(f->SpinEdit->value(), 0);
        testing_support::grabToPng(f, "shift-passp-station");
    });
    editor_->ChangeStationID();
    EXPECT_EQ(object(4)->MOChangePassp->GetPassp()->StationID, 0);
    answerDialog(QStringLiteral("ShiftPasspForm"), false);
    // For a shift, 0 already means no change, so it can also stand for cancel.
    EXPECT_EQ(TShiftPasspForm::Ask(TShiftPasspForm::Variant::Shift), 0);
}

// Takes pictures of both selection styles and checks just that each was produced. The second
// selection holds four objects, since lamp 1 brings lamp 2.
TEST_F(Editor, Screenshots) {
    select({3});
    EXPECT_FALSE(testing_support::grabToPng(mimic_.get(), "setup-single-selection").empty());
    select({1, 4, 5});
    EXPECT_FALSE(testing_support::grabToPng(mimic_.get(), "setup-multiple-selection").empty());
}

// Two running copies on one X display: the first copies, the second pastes and saves.
TEST(EditorClipboard, CopyInOneRunningCopyPasteInAnother) {
    if (QStandardPaths::findExecutable(QStringLiteral("xvfb-run")).isEmpty())
        GTEST_SKIP() << "xvfb-run is not installed";
    jvtest::TestCatalogue catalogue;
    ASSERT_TRUE(catalogue.loaded);
    jv::Program().AdjustMode = false;
    testing_support::TempProject project;
    const QString folder = QString::fromStdString(project.folder());
    // Writes a mimic file without loading it here; the helper processes open it by the returned
    // path.
    auto mimicFile = [&](const char *guid, const std::string &controls) {
        const QString path = folder + QString::fromLatin1(guid).mid(1, 36) + ".xml";
        platform::replaceFile(QFile::encodeName(path).toStdString(),
                              std::string("<Mnemo ID=\"") + guid + "\"><Name>M</Name><BkColor>1</BkColor><Engineering>False"
                              "</Engineering><Width>300</Width><Height>200</Height><Controls>" + controls +
                                  "</Controls><Groups/></Mnemo>");
        return path;
    };
    const QString source = mimicFile("{A0000003-0000-4000-8000-000000000000}",
                                     control(kLampClass, 1, 10, 10, 20, 10, "Красная") +
                                         control(kAllTypesClass, 2, 50, 20, 60, 30, "Все"));
    const QString target = mimicFile("{A0000004-0000-4000-8000-000000000000}", {});
    const QString script = folder + "session.sh";
    // After the shift, $1 to $5 are the package folder, the catalogue folder, the source, the
    // target and the output folder. On X the clipboard content is served by the program that
    // copied, so the first peer must stay alive during the paste; the sleep holds its input open
    // meanwhile. The loop waits up to 100 x 0.1 = 10 seconds for the copy to be reported. The
    // script exits with the code of the paste.
    platform::replaceFile(QFile::encodeName(script).toStdString(),
                          "peer=\"$1\"; shift\n"
                          "sleep 25 | \"$peer\" copy \"$1\" \"$2\" \"$3\" > \"$5/copy.out\" 2>&1 &\n"
                          "cp=$!\n"
                          "for i in $(seq 1 100); do grep -q copied \"$5/copy.out\" && break; sleep 0.1; done\n"
                          "\"$peer\" paste \"$1\" \"$2\" \"$4\" > \"$5/paste.out\" 2>&1\n"
                          "rc=$?\n"
                          "kill $cp 2>/dev/null\n"
                          "exit $rc\n");
    QProcess session;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The peers need the real X clipboard, whatever platform plugin this test process runs on.
    // Both are started from one script under one xvfb-run, so they share a display, and -a picks a
    // free server number.
    env.insert("QT_QPA_PLATFORM", "xcb");
    session.setProcessEnvironment(env);
    session.start("xvfb-run", {"-a", "-s", "-screen 0 640x480x24", "bash", script,
                               QString::fromLatin1(VERAN_BIN_DIR) + "/jvision_clipboard_peer",
                               catalogue.folder.packageFolder(), catalogue.folder.catalogueFolder(), source, target,
                               folder});
    // The limit leaves ample room above the 10 seconds of polling and the 25 second sleep in the
    // script.
    ASSERT_TRUE(session.waitForFinished(90000));
    auto read = [&](const char *name) {
        QFile f(folder + name);
        f.open(QIODevice::ReadOnly);
        return QString::fromUtf8(f.readAll()).trimmed();
    };
    EXPECT_EQ(session.exitCode(), 0) << read("copy.out").toStdString() << "\n" << read("paste.out").toStdString();
    EXPECT_TRUE(read("copy.out").contains(QStringLiteral("copied 2")));
    // The target mimic was empty, so default naming starts from 1 for each class, and the source
    // names do not come across.
    EXPECT_TRUE(read("paste.out").contains(QStringLiteral("pasted 2 [Лампа 1] [Все типы 1]"))) << read("paste.out").toStdString();
    pugi::xml_document saved;
    // Reads the file back from disk, which shows that the pasting copy saved its result and did
    // not merely report it.
    ASSERT_TRUE(jv::loadXmlFile(target, saved));
    EXPECT_EQ(saved.document_element().child("Controls").select_nodes("Control").size(), 2u);
    jv::Program().AdjustMode = true;
}
