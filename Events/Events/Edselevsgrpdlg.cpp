#include "Edselevsgrpdlg.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPixmap>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace evl {

namespace {
// A TColor (0x00BBGGRR, negative = a system colour) as a Qt colour; invalid for system colours.
QColor fromTColor(int c) {
    if (c < 0)
        return {};
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}
constexpr int kNameRole = Qt::UserRole + 1;
} // namespace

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
            if (grp->IconIndex >= 0 && grp->IconIndex < static_cast<int>(icons.size())) {
                QPixmap pm;
                const std::string &ico = icons[grp->IconIndex];
                if (pm.loadFromData(reinterpret_cast<const uchar *>(ico.data()), static_cast<uint>(ico.size()), "ICO"))
                    item->setIcon(0, QIcon(pm));
            }
            QFont f = item->font(0);
            f.setItalic(grp->Italic);
            f.setBold(grp->Bold);
            f.setUnderline(grp->Underline);
            f.setStrikeOut(grp->NotWrite);
            item->setFont(0, f);
            if (QColor fg = fromTColor(grp->Color); fg.isValid())
                item->setForeground(0, fg);
            if (QColor bg = fromTColor(grp->BkColor); bg.isValid())
                item->setBackground(0, bg);
            if (!preselect.empty() && grp->Name == preselect)
                selected = item;
        }
        top->setExpanded(true);
    }
    if (selected) {
        ElTrGrps->setCurrentItem(selected);
        selected->setSelected(true);
        ElTrGrps->scrollToItem(selected);
    }
}

std::string TfrmSelGrpDlg::ChosenName() const {
    auto items = ElTrGrps->selectedItems();
    if (items.isEmpty())
        return {};
    return items.first()->data(0, kNameRole).toString().toStdString();
}

} // namespace evl
