/*
 * Shows two modal Qt dialogs, one to pick a database and one to pick archive parameters, and hands
 * the choice back to the calling thread. Both build their dialog inside a lambda run on the main
 * thread and fill it from the loaded ReaderState. List and tree items carry the alias, or the
 * database address and parameter number, as item data, so the result is never parsed from visible
 * text. The caller must keep the state loaded and unchanged until the call returns.
 */
#include "ReaderDialogs.h"

#include "ArchiveReader.h"

#include "Platform/MainThread.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace tpraccess {

namespace {

// Leaves the window alone unless alphaBlend is set; alpha 255 is opaque and 128 gives an opacity
// of about 0.5.
void applyAlpha(QDialog &dlg, bool alphaBlend, uint8_t alpha) {
    if (alphaBlend)
        dlg.setWindowOpacity(alpha / 255.0);
}

// Dereferences both db and station, so an entry must have the two set before it is shown.
QString dbTitle(const ReaderDb &d) {
    return QString::fromStdString(d.db->Name) + "  (" + QString::fromStdString(d.station->Name) + ")";
}

// Adds one tree level of a database's parameters.
void addParams(QTreeWidgetItem *parent, const TListDBParams &params, const TListDBGroups &groups, const ReaderDb &db,
               uint8_t kindFilter, bool multiple, const ParamSelection &initial, QTreeWidgetItem *&initialItem) {
    // Groups come before the level's own parameters and are filled by recursion first. A group
    // that kindFilter leaves without children is deleted again, and deleting a QTreeWidgetItem
    // also detaches it from its parent.
    for (const auto &g : groups) {
        auto *gi = new QTreeWidgetItem(parent, {QString::fromStdString(g->Name)});
        addParams(gi, g->Params, g->Groups, db, kindFilter, multiple, initial, initialItem);
        if (gi->childCount() == 0)
            delete gi;
    }
    for (const auto &p : params) {
        // ValType 1 is analog and 2 discrete here; a kindFilter other than 1 or 2 hides nothing.
        if ((kindFilter == 1 && p->ValType == 2) || (kindFilter == 2 && p->ValType == 1))
            continue;
        auto *pi = new QTreeWidgetItem(parent, {QString::fromStdString(p->Cipher), QString::fromStdString(p->Name),
                                                QString::number(p->ParID)});
        // The address of the database entry travels in the item as an integer and is valid only
        // while state.dbs is not altered. Group and database nodes get no such data, which is how
        // selectParamsDialog tells them from parameters.
        pi->setData(0, Qt::UserRole, QVariant::fromValue<quintptr>(reinterpret_cast<quintptr>(&db)));
        pi->setData(0, Qt::UserRole + 1, p->ParID);
        const bool isInitial = initial.id == p->ParID && db.alias == initial.alias;
        if (multiple)
            pi->setCheckState(0, isInitial ? Qt::Checked : Qt::Unchecked);
        if (isInitial)
            initialItem = pi;
    }
}

} // namespace

std::string selectDatabaseDialog(const ReaderState &state, const std::string &current, bool alphaBlend,
                                 uint8_t alpha) {
    if (!QApplication::instance())
        return {};
    std::string chosen;
    // The lambda uses this function's locals by reference, so chosen holds the answer only once
    // runOnMainThread has finished running it.
    platform::runOnMainThread([&] {
        QDialog dlg;
        dlg.setObjectName("frmSelectDB");
        dlg.setWindowTitle("Выберите базу данных");
        applyAlpha(dlg, alphaBlend, alpha);
        auto *layout = new QVBoxLayout(&dlg);
        auto *list = new QListWidget(&dlg);
        list->setObjectName("lstDB");
        const ReaderDb *cur = state.find(current);
        for (const ReaderDb &d : state.dbs) {
            auto *it = new QListWidgetItem(dbTitle(d), list);
            it->setData(Qt::UserRole, QString::fromStdString(d.alias));
            // The match is by address, so it works only with a pointer into state.dbs itself; when
            // nothing matches, the first row is preselected below.
            if (&d == cur)
                list->setCurrentItem(it);
        }
        if (!list->currentItem() && list->count())
            list->setCurrentRow(0);
        auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
        buttons->button(QDialogButtonBox::Cancel)->setText("Отмена");
        QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
        QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
        QObject::connect(list, &QListWidget::itemDoubleClicked, &dlg, &QDialog::accept);
        layout->addWidget(list);
        layout->addWidget(buttons);
        dlg.resize(420, 320);
        // Read before the lambda ends, because list is a child of dlg and is destroyed with it.
        if (dlg.exec() == QDialog::Accepted && list->currentItem())
            chosen = list->currentItem()->data(Qt::UserRole).toString().toStdString();
    });
    return chosen;
}

bool selectParamsDialog(const ReaderState &state, const ParamSelection &initial, bool multiple, uint8_t kindFilter,
                        bool alphaBlend, uint8_t alpha, std::vector<std::pair<const ReaderDb *, int32_t>> &chosen) {
    if (!QApplication::instance())
        return false;
    bool accepted = false;
    platform::runOnMainThread([&] {
        QDialog dlg;
        dlg.setObjectName("frmSelectDBParams");
        dlg.setWindowTitle("Выбор параметра из БД");
        applyAlpha(dlg, alphaBlend, alpha);
        auto *layout = new QVBoxLayout(&dlg);
        auto *tree = new QTreeWidget(&dlg);
        tree->setObjectName("tvParams");
        tree->setHeaderLabels({"Шифр", "Наименование", "ID"});
        // An alias that resolves limits the tree to that one database; otherwise all databases are
        // shown.
        const ReaderDb *only = initial.alias.empty() ? nullptr : state.find(initial.alias);
        ParamSelection init = initial;
        // addParams compares aliases as exact strings, so the caller's spelling is replaced by the
        // stored one.
        if (only)
            init.alias = only->alias;
        QTreeWidgetItem *initialItem = nullptr;
        for (const ReaderDb &d : state.dbs) {
            if (only && &d != only)
                continue;
            auto *di = new QTreeWidgetItem(tree, {dbTitle(d)});
            addParams(di, d.db->Params, d.db->Groups, d, kindFilter, multiple, init, initialItem);
        }
        tree->expandAll();
        tree->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
        if (initialItem)
            tree->setCurrentItem(initialItem);
        tree->setSelectionMode(QAbstractItemView::SingleSelection);
        auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
        buttons->button(QDialogButtonBox::Cancel)->setText("Отмена");
        QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
        QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
        layout->addWidget(tree);
        layout->addWidget(buttons);
        dlg.resize(560, 420);
        if (dlg.exec() != QDialog::Accepted)
            return;
        auto take = [&](QTreeWidgetItem *it) {
            QVariant v = it->data(0, Qt::UserRole);
            if (v.isValid())
                chosen.emplace_back(reinterpret_cast<const ReaderDb *>(v.value<quintptr>()),
                                    it->data(0, Qt::UserRole + 1).toInt());
        };
        if (multiple) {
            for (QTreeWidgetItemIterator it(tree); *it; ++it)
                if ((*it)->data(0, Qt::UserRole).isValid() && (*it)->checkState(0) == Qt::Checked)
                    take(*it);
        } else if (tree->currentItem()) {
            // The current item may be a database or group heading. take ignores it, chosen stays
            // empty and the answer is the same as for Cancel.
            take(tree->currentItem());
        }
        // Entries are only ever appended to chosen, so it must come in empty for this test to mean
        // that something was picked.
        accepted = !chosen.empty();
    });
    return accepted;
}

} // namespace tpraccess
