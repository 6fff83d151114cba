// The objects tree of the mimic in set-up mode, on the fixture project: the nodes and their order,
// the selection both ways with the group rules, the position box, renaming and group visibility.
#include "WorkModeTest.h"

#include "MOGroups.h"
#include "MnemoObject.h"
#include "ObjectPalette.h"
#include "ObjectsForm.h"
#include "Screenshot.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>
#include <iostream>

using namespace wmtest;

namespace {

QStringList nodes(QTreeWidget *t) {
    QStringList out;
    for (QTreeWidgetItemIterator it(t); *it; ++it) {
        int level = 0;
        for (QTreeWidgetItem *p = (*it)->parent(); p; p = p->parent())
            ++level;
        out << QString(level * 2, ' ') + (*it)->text(0);
    }
    return out;
}

QTreeWidgetItem *node(QTreeWidget *t, const QString &text) {
    for (QTreeWidgetItemIterator it(t); *it; ++it)
        if ((*it)->text(0) == text)
            return *it;
    return nullptr;
}

QStringList selected(QTreeWidget *t) {
    QStringList out;
    for (QTreeWidgetItemIterator it(t); *it; ++it)
        if ((*it)->isSelected())
            out << (*it)->text(0);
    return out;
}

// A click on the node's text (with Ctrl: added to the selection).
void click(QTreeWidget *t, const QString &text, Qt::KeyboardModifiers mods = {}) {
    QTreeWidgetItem *i = node(t, text);
    ASSERT_TRUE(i) << text.toStdString();
    t->scrollToItem(i);
    const QRect r = t->visualItemRect(i);
    ASSERT_FALSE(r.isEmpty());
    QTest::mouseClick(t->viewport(), Qt::LeftButton, mods, QPoint(r.left() + 10, r.center().y()));
}

QStringList names(const QList<QWidget *> &controls) {
    QStringList out;
    for (QWidget *w : controls)
        out << TMnemoObject::Of(w)->Name;
    out.sort();
    return out;
}

void enter(QSpinBox *s, int v) {
    s->setFocus();
    s->selectAll();
    QTest::keyClicks(s, QString::number(v));
    QTest::keyClick(s, Qt::Key_Return);
}

} // namespace

TEST(ObjectsTree, NodesSelectionAndPositionBox) {
    WorkProject w;
    const QString group = QString("<Group ID=\"{B0000001-0000-4000-8000-000000000001}\"><Name>Насосы</Name>"
                                  "<Control ID=\"%1\"/><Control ID=\"%2\"/></Group>")
                              .arg(guidOf(101), guidOf(102));
    w.addMimic({guidOf(1),
                "Котельная",
                {{guidOf(101), "насос 1", "$00$01$01$0001", 0, false, 10, 10},
                 {guidOf(102), "насос 2", "$00$01$01$0001", 0, false, 60, 10},
                 {guidOf(103), "a3", "$00$01$01$0001", 0, false, 10, 100},
                 {guidOf(104), "Z4", "$00$01$01$0001", 0, false, 60, 100},
                 {guidOf(105), "Б5", "$00$01$01$0001", 0, false, 110, 100}},
                {},
                group});
    ASSERT_TRUE(w.startServer());
    ASSERT_TRUE(w.open());
    ProjectTreeForm()->TryShowMnemo(w.mimic(1)->ID);
    w.form->AdjustModeActionExecute();
    ASSERT_TRUE(jv::Program().AdjustMode);
    TObjectsForm *form = ObjectsForm();
    ASSERT_TRUE(form);
    ASSERT_EQ(form->Mnemo(), w.mimic(1));
    QTreeWidget *t = form->TreeView;
    // The sheet shown, as the operator sees it.
    ProjectTreeForm()->PageControl->setCurrentIndex(1);
    ProjectTreeForm()->resize(280, 600);
    ProjectTreeForm()->show();
    QApplication::processEvents();
    // Groups first, then objects by their texts compared case-sensitively code point by code point.
    EXPECT_EQ(nodes(t), (QStringList{"Котельная", "  Насосы", "    насос 1", "    насос 2", "  Z4", "  a3", "  Б5"}));
    // Nothing chosen on the mimic: the root, and a disabled box of zeros.
    EXPECT_EQ(selected(t), QStringList{"Котельная"});
    EXPECT_FALSE(form->LeftRxSpinEdit->isEnabled());
    EXPECT_EQ(form->WidthRxSpinEdit->value(), 0);

    // A member: its group node joins it, the whole group on the mimic; the box shows the member.
    click(t, "насос 2");
    EXPECT_EQ(selected(t), (QStringList{"Насосы", "насос 2"}));
    EXPECT_EQ(names(form->designerSelection()), (QStringList{"насос 1", "насос 2"}));
    QWidget *pump2 = TObjectsForm::ObjectOf(node(t, "насос 2"))->Control;
    EXPECT_TRUE(form->LeftRxSpinEdit->isEnabled());
    EXPECT_EQ(form->LeftRxSpinEdit->value(), pump2->x());
    EXPECT_EQ(form->CommentsPanel->text(),
              QString("насос 2 (%1)").arg(QLatin1String(pump2->metaObject()->className())));
    // ... and edits the member alone.
    QWidget *pump1 = TObjectsForm::ObjectOf(node(t, "насос 1"))->Control;
    const QPoint pump1At = pump1->pos();
    enter(form->LeftRxSpinEdit, 200);
    EXPECT_EQ(pump2->x(), 200);
    EXPECT_EQ(pump1->pos(), pump1At);
    EXPECT_TRUE(w.mimic(1)->Modified);
    // Typing marks the field bold until Enter; while a field has the focus the main window's
    // Del and Backspace keys are the field's, and leaving it gives them back.
    QSpinBox *y = form->TopRxSpinEdit;
    t->setFocus();
    QApplication::processEvents();
    const QList<QKeySequence> deleteKeys = w.form->DeleteAction->shortcuts();
    EXPECT_FALSE(deleteKeys.isEmpty());
    y->setFocus();
    QApplication::processEvents();
    if (y->hasFocus()) {
        EXPECT_TRUE(w.form->DeleteAction->shortcuts().isEmpty());
        y->selectAll();
        QTest::keyClicks(y, "33");
        EXPECT_TRUE(y->font().bold());
        QTest::keyClick(y, Qt::Key_Return);
        EXPECT_FALSE(y->font().bold());
        EXPECT_EQ(pump2->y(), 33);
        QTest::keyClicks(y, "4");
        EXPECT_TRUE(y->font().bold());
        t->setFocus();
        QApplication::processEvents();
        EXPECT_FALSE(y->font().bold());
        EXPECT_EQ(w.form->DeleteAction->shortcuts(), deleteKeys);
        EXPECT_EQ(pump2->y(), 33); // typed and left without Enter: not applied
    } else {
        ADD_FAILURE() << "the position box's field takes no focus";
    }

    // Three objects, one X for all: each moves by the same amount.
    click(t, "a3");
    click(t, "Z4", Qt::ControlModifier);
    click(t, "Б5", Qt::ControlModifier);
    EXPECT_EQ(selected(t), (QStringList{"Z4", "a3", "Б5"}));
    EXPECT_EQ(names(form->designerSelection()), (QStringList{"Z4", "a3", "Б5"}));
    QList<QWidget *> three;
    for (const char *n : {"a3", "Z4", "Б5"})
        three << TObjectsForm::ObjectOf(node(t, QString::fromUtf8(n)))->Control;
    QList<int> xs;
    for (QWidget *c : three)
        xs << c->x();
    EXPECT_EQ(form->LeftRxSpinEdit->value(), 10);
    EXPECT_TRUE(form->LeftLabel->font().bold());
    enter(form->LeftRxSpinEdit, 25);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(three[i]->x(), xs[i] + 15);
    EXPECT_EQ(form->CommentsPanel->text(), QStringLiteral("Выбрано объектов: 3"));
    // Width 0 becomes 1 for a single object (a click on a selected node would edit its text).
    t->setCurrentItem(node(t, "a3"));
    enter(form->WidthRxSpinEdit, 0);
    EXPECT_EQ(three[0]->width(), 1);
    // The root never joins other nodes.
    click(t, "Котельная", Qt::ControlModifier);
    EXPECT_EQ(selected(t), QStringList{"a3"});
    std::cout << "screenshot: " << testing_support::grabToPng(form, "JVision_objects_tree") << std::endl;

    // Renaming an object to a name another has is accepted, and sorted again; while the editor is
    // open the main window's delete and back commands are off.
    w.form->DeleteAction->setEnabled(true);
    t->editItem(node(t, "a3"));
    EXPECT_FALSE(w.form->DeleteAction->isEnabled());
    auto *editor = t->findChild<QLineEdit *>();
    ASSERT_TRUE(editor);
    editor->setText("Z4");
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_TRUE(w.form->DeleteAction->isEnabled());
    EXPECT_EQ(TMnemoObject::Of(three[0])->Name, QStringLiteral("Z4"));
    EXPECT_EQ(nodes(t), (QStringList{"Котельная", "  Насосы", "    насос 1", "    насос 2", "  Z4", "  Z4", "  Б5"}));

    // Hiding and showing a group.
    click(t, "Насосы");
    EXPECT_TRUE(form->HideAction->isVisible());
    EXPECT_FALSE(form->ShowAction->isVisible());
    EXPECT_FALSE(form->ShowAllAction->isEnabled());
    form->HideAction->trigger();
    TMOGroup *g = TObjectsForm::GroupOf(node(t, "Насосы"));
    EXPECT_TRUE(g->HideInDesign);
    EXPECT_FALSE(w.mimic(1)->IsOnMimic(pump1));
    EXPECT_TRUE(form->ShowAction->isVisible());
    EXPECT_TRUE(form->ShowAllAction->isEnabled());
    form->ShowAllAction->trigger();
    EXPECT_FALSE(g->HideInDesign);
    EXPECT_TRUE(w.mimic(1)->IsOnMimic(pump1));

    // A palette double click in set-up mode: an object of the class at the centre of the visible part.
    {
        TObjectPaletteForm *palette = ObjectPaletteForm();
        ASSERT_TRUE(palette);
        palette->Fill();
        QTreeWidgetItem *classNode = nullptr;
        for (QTreeWidgetItemIterator it(palette->TreeView); *it && !classNode; ++it)
            if (TObjectPaletteForm::ClassOf(*it))
                classNode = *it;
        ASSERT_TRUE(classNode);
        TMOClass *got = nullptr;
        QPoint at;
        PaletteInsertObject() = [&](TMOClass *c, QPoint p) {
            got = c;
            at = p;
        };
        palette->InsertFromNode(classNode->parent());
        EXPECT_FALSE(got);
        palette->InsertFromNode(classNode);
        PaletteInsertObject() = {};
        EXPECT_EQ(got, TObjectPaletteForm::ClassOf(classNode));
        TMnemo *m = w.mimic(1);
        const QSize view = m->ScrollBox()->viewport()->size();
        EXPECT_EQ(at, QPoint(std::min(m->width(), view.width()) / 2 +
                                 (m->width() > view.width() ? m->ScrollBox()->horizontalScrollBar()->value() : 0),
                             std::min(m->height(), view.height()) / 2 +
                                 (m->height() > view.height() ? m->ScrollBox()->verticalScrollBar()->value() : 0)));
    }

    // A group without members has no node.
    auto empty = std::make_unique<TMOGroup>();
    empty->Name = "Пустая";
    w.mimic(1)->Groups.Add(std::move(empty));
    form->Rebuild(w.mimic(1));
    EXPECT_FALSE(node(t, "Пустая"));
    EXPECT_TRUE(node(t, "Насосы"));
    // Outside set-up mode the tree is empty.
    w.form->AdjustModeActionExecute();
    EXPECT_EQ(t->topLevelItemCount(), 0);
}
