/*
 * Lets the user pick one mimic from a copy of the project tree and returns its GUID. The
 * constructor builds the widgets, clones the nodes and stores a GUID text on the mimic nodes. A
 * change of the current item runs selectionChanged, which fills the GUID panel, switches OK on or
 * off and records the choice. SelectMnemoDialog ties this together: construct, preset, run, read
 * the chosen ID.
 */
#include "SelectMnemoDialog.h"

#include "DialogUtils.h"
#include "Mnemo.h"
#include "MnemoList.h"
#include "ProjectTree.h"
#include "XmlFiles.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
constexpr int kGuidText = Qt::UserRole + 16;
}

TSelectMnemoDialogForm::TSelectMnemoDialogForm(QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("SelectMnemoDialogForm"));
    setWindowTitle(QStringLiteral("Выберите мнемосхему"));
    resize(320, 420);
    auto *outer = new QVBoxLayout(this);
    TreeView = new QTreeWidget(this);
    TreeView->setObjectName(QStringLiteral("TreeView"));
    TreeView->setHeaderHidden(true);
    TreeView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    outer->addWidget(TreeView, 1);
    GuidPanel = new QLabel(this);
    GuidPanel->setObjectName(QStringLiteral("GuidPanel"));
    GuidPanel->setFrameShape(QFrame::Panel);
    GuidPanel->setFrameShadow(QFrame::Sunken);
    GuidPanel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    outer->addWidget(GuidPanel);
    jv::addDialogButtons(outer, this, OkButton, CancelButton);
    connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(TreeView, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *item) { selectionChanged(item); });
    connect(TreeView, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (OkButton->isEnabled())
            accept();
    });
    // The root cannot be collapsed.
    connect(TreeView, &QTreeWidget::itemCollapsed, this, [](QTreeWidgetItem *item) {
        // The signal arrives after the collapse, so the root is opened again; the branches below
        // it may stay collapsed.
        if (!item->parent())
            item->setExpanded(true);
    });
    jv::applyTranslucency(this);
    jv::makeDraggable(this);

    // The project tree's nodes, mimic nodes with their GUID texts.
    OkButton->setEnabled(false);
    // clone() copies whole subtrees, and the copies belong to this dialog, so expanding or marking
    // them leaves the project tree untouched.
    if (TProjectTreeForm *tree = ProjectTreeForm())
        if (QTreeWidget *source = tree->CompleteTree())
            for (int i = 0; i < source->topLevelItemCount(); ++i)
                TreeView->addTopLevelItem(source->topLevelItem(i)->clone());
    if (TreeView->topLevelItemCount() == 0)
        return;
    QTreeWidgetItem *root = TreeView->topLevelItem(0);
    root->setExpanded(true);
    TreeView->scrollToItem(root);
    const TMnemo *current = CurrentMnemo();
    bool focused = false;
    for (QTreeWidgetItem *item : TreeItemsInOrder(TreeView)) {
        if (item == root)
            continue;
        TMnemo *m = MnemoOfItem(item);
        if (!m)
            continue;
        // The text must be stored before setCurrentItem below, which runs selectionChanged at once
        // and reads this role.
        item->setData(0, kGuidText, jv::guidText(m->ID).left(38));
        if (!focused && m != current) {
            focused = true;
            TreeView->setCurrentItem(item);
            TreeView->scrollToItem(item);
        }
    }
}

void TSelectMnemoDialogForm::Preset(const TGUID &id) {
    if (id == TGUID{} || TreeView->topLevelItemCount() == 0)
        return;
    // Starting from the root drops the constructor's default, so an id missing from the tree ends
    // on the root and not on an unrelated mimic.
    TreeView->setCurrentItem(TreeView->topLevelItem(0));
    for (QTreeWidgetItem *item : TreeItemsInOrder(TreeView)) {
        const TMnemo *m = MnemoOfItem(item);
        if (m && m->ID == id) {
            TreeView->setCurrentItem(item);
            TreeView->scrollToItem(item);
            return;
        }
    }
}

void TSelectMnemoDialogForm::selectionChanged(QTreeWidgetItem *item) {
    GuidPanel->setText(item ? item->data(0, kGuidText).toString() : QString());
    const TMnemo *m = MnemoOfItem(item);
    // Only a mimic node is a choice.
    OkButton->setEnabled(m != nullptr);
    // Moving on to a branch leaves the earlier mimic in chosen_, so ChosenID() counts only while
    // OK is enabled.
    if (m)
        chosen_ = m->ID;
}

bool SelectMnemoDialog(TGUID &id) {
    try {
        TSelectMnemoDialogForm form(QApplication::activeWindow());
        form.Preset(id);
        // id is written only past this test; after a cancel or an exception the caller keeps its
        // old value.
        if (form.exec() != QDialog::Accepted || !form.OkButton->isEnabled())
            return false;
        id = form.ChosenID();
        return true;
    } catch (...) {
        return false;
    }
}
