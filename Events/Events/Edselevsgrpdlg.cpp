/*
 * Builds a two-level tree, categories on top and their groups below, and gives back the name
 * stored in the selected row. The OK button follows the selection, and a double click goes through
 * that button, so the dialog cannot be accepted by either with nothing selected. The lists are
 * read in the constructor alone.
 */
#include "Edselevsgrpdlg.h"

#include "EvtFilterFrames.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace evl {

namespace {
// Rows of groups show the description, but the caller needs the name, so it is kept in the row
// under this role.
constexpr int kNameRole = Qt::UserRole + 1;
} // namespace

// The widgets are children of the dialog and are deleted with it. A preselect that matches no
// group leaves the tree without a preset choice.
TfrmSelGrpDlg::TfrmSelGrpDlg(const evs::TListEvsCategs &categs, const evs::TIconList &icons,
                             const std::string &preselect, QWidget *parent)
    : QDialog(parent) {
    setObjectName("frmSelGrpDlg");
    setWindowTitle("Выбор группы событий");
    resize(354, 363);
    setMinimumSize(175, 115);
    ElTrGrps = new QTreeWidget(this);
    ElTrGrps->setObjectName("ElTrGrps");
    ElTrGrps->setHeaderHidden(true);
    ElTrGrps->setSelectionMode(QAbstractItemView::SingleSelection);
    ElTrGrps->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A double click means accept here, so it must not fold the category as well.
    ElTrGrps->setExpandsOnDoubleClick(false);
    BtnOk = new QPushButton("ОК", this);
    BtnOk->setObjectName("BtnOk");
    BtnOk->setDefault(true);
    BtnOk->setEnabled(false);
    BtnCncl = new QPushButton("Отмена", this);
    BtnCncl->setObjectName("BtnCncl");
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnOk);
    buttons->addWidget(BtnCncl);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(ElTrGrps);
    layout->addLayout(buttons);
    connect(BtnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(BtnCncl, &QPushButton::clicked, this, &QDialog::reject);
    // Connected before the preselection below, so that selecting the row also enables the button.
    connect(ElTrGrps, &QTreeWidget::itemSelectionChanged, this,
            [this] { BtnOk->setEnabled(!ElTrGrps->selectedItems().isEmpty()); });
    connect(ElTrGrps, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (BtnOk->isEnabled())
            BtnOk->click();
    });

    QTreeWidgetItem *selected = nullptr;
    for (size_t c = 0; c < categs.Count(); ++c) {
        const evs::TEvsCateg *cat = categs[c];
        auto *top = new QTreeWidgetItem(ElTrGrps, {QString::fromStdString(cat->Name)});
        top->setData(0, kNameRole, QString::fromStdString(cat->Name));
        for (size_t g = 0; g < cat->Groups.Count(); ++g) {
            const evs::TEvsGroup *grp = cat->Groups[g];
            auto *item = new QTreeWidgetItem(top, {QString::fromStdString(grp->Descrp)});
            item->setData(0, kNameRole, QString::fromStdString(grp->Name));
            evf::styleGroupItem(item, *grp, icons, ElTrGrps->palette());
            // The comparison is exact, including case, and covers groups but not categories.
            if (!preselect.empty() && grp->Name == preselect)
                selected = item;
        }
        top->setExpanded(true);
    }
    if (selected) {
        ElTrGrps->setCurrentItem(selected);
        // Done after the tree is filled and the categories are expanded, so that scrolling reaches
        // a visible row.
        selected->setSelected(true);
        ElTrGrps->scrollToItem(selected);
    }
}

// Returns an empty string when nothing is selected. The answer alone does not tell a category from
// a group.
std::string TfrmSelGrpDlg::ChosenName() const {
    auto items = ElTrGrps->selectedItems();
    if (items.isEmpty())
        return {};
    return items.first()->data(0, kNameRole).toString().toStdString();
}

} // namespace evl
