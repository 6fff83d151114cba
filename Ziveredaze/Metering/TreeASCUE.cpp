// The controller and metering-point tree of the metering settings' check.
#include "TreeASCUE.h"

#include "Jlogic.h"
#include "Metering.h"

#include "BuildProfile.h"
#include "DataModule.h"
#include "JournalFilters.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <pugixml.hpp>

namespace {

// An empty result keeps unreadable text apart from a genuine 0.
std::optional<int32_t> intOf(std::string_view text) {
    int32_t v = 0;
    if (journalfilters::tryReadInt(text, v))
        return v;
    return std::nullopt;
}

// The rows of a journal with their attribute documents; each pass has a transaction of its own.
template <typename Row> void readJournal(int32_t journal, Row &&row) {
    // Exceptions from here and from the query pass to Build, which reports them separately for
    // each pass.
    if (!DM || !DM->CheckConnected(true))
        throw std::runtime_error("Нет соединения с БД");
    TDM::Work w = DM->IBTr();
    const auto rows = w.query("SELECT ID, XML_ATTRIBUTES FROM DOC_RECORDS WHERE ID_DOC_TYPE = ?", {int64_t(journal)});
    for (const fb::Row &r : rows) {
        // A record without attributes, or with a document that cannot be loaded, is skipped so
        // that it does not end the whole pass.
        if (fb::isNull(r[1]))
            continue;
        pugi::xml_document doc;
        std::string error;
        if (!journalcore::LoadRecordBlob(journaldb::bytesOf(r[1]), doc, error))
            continue;
        // The document lives for this iteration only, so the callback must copy what it needs and
        // keep no nodes.
        row(static_cast<int32_t>(fb::asInt(r[0])), doc.document_element());
    }
    w.commit();
}

// Field 12, for example, is read from attribute "F12". In pugixml a missing attribute reads as an
// empty string.
std::string attrOf(const pugi::xml_node &root, int32_t field) {
    return root.attribute(("F" + std::to_string(field)).c_str()).value();
}

} // namespace

TFormTreeASCUE::TFormTreeASCUE(QWidget *parent) : QDialog(parent) {
    setObjectName("FormTreeASCUE");
    setWindowTitle(QStringLiteral("Анализ сбора данных АСКУЭ"));
    resize(520, 460);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    Tree = new QTreeWidget(this);
    Tree->setObjectName("Tree");
    Tree->setGeometry(6, 6, 508, 380);
    Tree->setHeaderLabels({QStringLiteral("Контроллеры и точки учета"), QStringLiteral("Типы")});
    Tree->setColumnWidth(0, 300);
    StatusLabel = new QLabel(this);
    StatusLabel->setObjectName("StatusLabel");
    StatusLabel->setGeometry(6, 392, 508, 20);
    ButtonClose = new QPushButton(QStringLiteral("Закрыть"), this);
    ButtonClose->setObjectName("ButtonClose");
    ButtonClose->setGeometry(430, 422, 84, 28);
    ButtonClose->setDefault(true);
    connect(ButtonClose, &QPushButton::clicked, this, [this] { done(2); });
    Timer1 = new QTimer(this);
    Timer1->setInterval(100);
    // Runs once, after the dialog has had time to appear, because Build blocks the main thread
    // while reading.
    connect(Timer1, &QTimer::timeout, this, [this] {
        Timer1->stop();
        Build();
    });
    Timer1->start();
}

void TFormTreeASCUE::status(const QString &text) {
    StatusLabel->setText(text);
    // Painted immediately, since no events are processed during the reading passes.
    StatusLabel->repaint();
}

// Collects controllers and then points into USPD and TU, and only afterwards builds the tree from
// both lists.
void TFormTreeASCUE::Build() {
    status(QStringLiteral("Поиск контроллеров АСКУЭ..."));
    USPD.clear();
    try {
        journaldb::BusyCursor busy;
        readJournal(UspdJournal, [this](int32_t id, const pugi::xml_node &root) {
            // A missing child gives an empty node that tests false, so records without controller
            // data are left out, as are those with an unreadable or invalid type.
            const pugi::xml_node e = root.child("ASCUE_USPD");
            const auto type = e ? intOf(e.attribute("TypeUSPD").value()) : std::nullopt;
            if (!type || !IsValidUspdType(*type))
                return;
            USPD.push_back({id, *type, attrOf(root, UspdNameField)});
            status(QStringLiteral("Поиск контроллеров АСКУЭ... %1").arg(USPD.size()));
        });
    } catch (const std::exception &e) {
        // Controllers read before the failure stay in USPD. Points whose controller was not
        // reached will then appear in the group without a controller.
        journaldb::showMessage(std::string("Ошибка при чтении записей журнала:\n") + e.what(), "Ошибка!",
                               journaldb::MbError);
    }
    // The points are read in a transaction of their own, so they are listed after a controller
    // pass that failed.
    status(QStringLiteral("Поиск точек учета АСКУЭ..."));
    TU.clear();
    try {
        journaldb::BusyCursor busy;
        readJournal(TuJournal, [this](int32_t id, const pugi::xml_node &root) {
            const pugi::xml_node e = root.child("ASCUE_TU");
            const auto type = e ? intOf(e.attribute("TypeTU").value()) : std::nullopt;
            if (!type || !IsValidTuType(*type))
                return;
            // A reference that cannot be read becomes -1, which places the point in the group
            // without a controller unless some controller has that id.
            TU.push_back({id, intOf(attrOf(root, RefField)).value_or(-1), *type, attrOf(root, TuNameField)});
            status(QStringLiteral("Поиск точек учета АСКУЭ... %1").arg(TU.size()));
        });
    } catch (const std::exception &e) {
        journaldb::showMessage(std::string("Ошибка при чтении записей журнала:\n") + e.what(), "Ошибка!",
                               journaldb::MbError);
        // Leaves before the tree is touched, so its earlier content stays.
        return;
    }
    Tree->clear();
    for (size_t i = 0; i < USPD.size(); ++i) {
        auto *node = new QTreeWidgetItem(Tree, {QString::fromStdString(USPD[i].name),
                                                QString::fromStdString(UspdTypeName(USPD[i].type))});
        // The item data is an index into USPD for controllers but into TU for points, so the same
        // number occurs in both and the item's place in the tree tells them apart. The indexes
        // hold only while the lists are unchanged.
        node->setData(0, Qt::UserRole, int(i));
        // Kept for the loop over the points, which needs each controller's item as a parent; the
        // controllers must therefore be added first.
        USPD[i].node = node;
    }
    // Made even if no point ends up in it; -1 marks it as belonging to neither list.
    auto *orphans = new QTreeWidgetItem(Tree, {QStringLiteral("Точки учета без контроллера")});
    orphans->setData(0, Qt::UserRole, -1);
    for (size_t i = 0; i < TU.size(); ++i) {
        // The group is the default and the first controller with a matching id replaces it. With
        // controllers 10 and 20, a point referring to 20 goes under the second, and one referring
        // to 35 stays in the group.
        QTreeWidgetItem *parent = orphans;
        for (const Uspd &u : USPD)
            if (u.id == TU[i].uspd) {
                parent = u.node;
                break;
            }
        auto *node = new QTreeWidgetItem(parent, {QString::fromStdString(TU[i].name),
                                                  QString::fromStdString(TuTypeName(TU[i].type))});
        node->setData(0, Qt::UserRole, int(i));
    }
    Tree->expandAll();
    status(QStringLiteral("Всего контроллеров: %1, точек учета: %2").arg(USPD.size()).arg(TU.size()));
}
