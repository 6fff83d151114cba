/*
 * Shows a modal dialog in which the user picks one record of a reference-book folder. FormShow
 * reads the top folder and creates field_, then makes that folder current, which fires the handler
 * that lists its records through field_; so field_ has to exist before a folder gets the focus.
 * Subfolders are read when their parent is first expanded. choose copies the picked row into the
 * public members and ends the dialog with 1, after which SelectDirElement hands them to its
 * caller.
 */
#include "SelDirElmnt.h"

#include "RecordEditors.h"

#include "BuildProfile.h"
#include "DataModule.h"

#include "CommonUnits/ScramblePassword.h"
#include "CommonUnits/VTDXML.h"
#include "Platform/Color.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QSplitter>
#include <QStyle>
#include <QTreeWidget>

namespace {

// The hex text holds the bytes of an image file, whose format Qt detects from the data. Empty or
// undecodable data gives a null icon, so the row simply has none.
QIcon iconOfHex(const std::string &hex) {
    const std::vector<uint8_t> b = HexToBytes(hex);
    QImage img;
    if (b.empty() || !img.loadFromData(b.data(), static_cast<int>(b.size())))
        return {};
    return QIcon(QPixmap::fromImage(img));
}

} // namespace

TfrmSelDirElmnt::TfrmSelDirElmnt(int32_t folderId, int32_t dirFieldId, QWidget *parent)
    : QDialog(parent), folderId_(folderId), dirFieldId_(dirFieldId) {
    setObjectName("frmSelDirElmnt");
    setWindowTitle("Выберите строку из справочника");
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setMinimumSize(285, 110);
    resize(368, 278);
    Panel = new QFrame(this);
    Panel->setObjectName("Panel");
    Panel->setGeometry(0, 0, 360, 212);
    auto *lay = new QHBoxLayout(Panel);
    lay->setContentsMargins(0, 0, 0, 0);
    Splitter = new QSplitter(Qt::Horizontal, Panel);
    Splitter->setObjectName("Splitter");
    Splitter->setHandleWidth(3);
    Splitter->setOpaqueResize(true);
    lay->addWidget(Splitter);
    ElTrDirFolders = new QTreeWidget(Splitter);
    ElTrDirFolders->setObjectName("ElTrDirFolders");
    ElTrDirFolders->setHeaderHidden(true);
    ElTrDirFolders->setMinimumWidth(30);
    ElTrDirFolders->setRootIsDecorated(true);
    ElTrDirFolders->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ElTrDirectory = new QTreeWidget(Splitter);
    ElTrDirectory->setObjectName("ElTrDirectory");
    ElTrDirectory->setMinimumWidth(30);
    ElTrDirectory->setColumnCount(2);
    ElTrDirectory->setHeaderLabels({"Папка", QString()});
    ElTrDirectory->headerItem()->setToolTip(0, "Папка справочника");
    // Lets column 0 shrink to no width: it carries the record id in its IdRole data and shows
    // nothing to the user.
    ElTrDirectory->header()->setMinimumSectionSize(0);
    ElTrDirectory->setColumnWidth(0, 0);
    ElTrDirectory->setColumnWidth(1, 164);
    ElTrDirectory->setRootIsDecorated(false);
    ElTrDirectory->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ElTrDirectory->setSortingEnabled(true);
    ElTrDirectory->sortByColumn(1, Qt::AscendingOrder);
    Splitter->addWidget(ElTrDirFolders);
    Splitter->addWidget(ElTrDirectory);
    Splitter->setSizes({148, 209});
    BtnOk = new QPushButton("ОК", this);
    BtnOk->setObjectName("BtnOk");
    BtnOk->setGeometry(200, 216, 75, 25);
    BtnOk->setDefault(true);
    // OK stays disabled until updateOk finds a row that is both current and selected.
    BtnOk->setEnabled(false);
    BtnCncl = new QPushButton("Отмена", this);
    BtnCncl->setObjectName("BtnCncl");
    BtnCncl->setGeometry(281, 216, 75, 25);
    connect(BtnOk, &QPushButton::clicked, this, &TfrmSelDirElmnt::choose);
    // Cancel ends with 2, while Escape or the window's close button gives Qt's own 0;
    // SelectDirElement turns everything except 1 into 2.
    connect(BtnCncl, &QPushButton::clicked, this, [this] { done(2); });
    connect(ElTrDirFolders, &QTreeWidget::itemExpanded, this, &TfrmSelDirElmnt::ElTrDirFoldersItemExpand);
    connect(ElTrDirFolders, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *item, QTreeWidgetItem *) { ElTrDirFoldersItemFocused(item); });
    // Both signals are needed because updateOk tests the current row and its selection, and these
    // can change separately: Ctrl+click can deselect a row that stays current.
    connect(ElTrDirectory, &QTreeWidget::currentItemChanged, this, &TfrmSelDirElmnt::updateOk);
    connect(ElTrDirectory, &QTreeWidget::itemSelectionChanged, this, &TfrmSelDirElmnt::updateOk);
    connect(ElTrDirectory, &QTreeWidget::itemDoubleClicked, this, &TfrmSelDirElmnt::ElTrDirectoryDblClick);
}

TfrmSelDirElmnt::~TfrmSelDirElmnt() = default;

// The offsets reproduce the constructor's geometry at the initial size: 368 by 278 gives a panel
// of 360 by 212, OK at (200, 216) and Cancel at (281, 216). Change them together.
void TfrmSelDirElmnt::resizeEvent(QResizeEvent *e) {
    QDialog::resizeEvent(e);
    // The panel follows the window; the buttons keep to its bottom right.
    Panel->setGeometry(0, 0, width() - 8, height() - 66);
    BtnOk->move(width() - 168, height() - 62);
    BtnCncl->move(width() - 87, height() - 62);
}

void TfrmSelDirElmnt::showEvent(QShowEvent *e) {
    QDialog::showEvent(e);
    // A dialog can get several show events; loading again would append a second top folder to the
    // tree.
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

// One transaction reads the top folder and the field description. An error is kept as text and
// shown only after the transaction and the busy cursor are gone, and then no folder is made
// current, so no records load. A folder id that is not found leaves the tree empty and OK
// disabled.
void TfrmSelDirElmnt::FormShow() {
    if (!DM || !DM->CheckConnected(true))
        return;
    std::string error;
    {
        journaldb::BusyCursor busy;
        try {
            TDM::Work w = DM->IBTr();
            const auto folder = w.query("SELECT PARENTID, NAME, CCOUNT FROM DIR_FOLDERS WHERE ID = ?;", {int64_t(folderId_)});
            if (!folder.empty()) {
                auto *top = new QTreeWidgetItem(ElTrDirFolders, {QString::fromStdString(journaldb::textOf(folder[0][1]))});
                top->setData(0, IdRole, folderId_);
                top->setIcon(0, style()->standardIcon(fb::asInt(folder[0][0]) != 0 ? QStyle::SP_DirIcon : QStyle::SP_DriveHDIcon));
                // The indicator is forced because no children are loaded yet; without it the user
                // could not expand the folder and trigger the load. With ShowNestedDirR off the
                // top folder offers no expansion at all.
                top->setChildIndicatorPolicy(ShowNestedDirR && fb::asInt(folder[0][2]) > 0
                                                 ? QTreeWidgetItem::ShowIndicator
                                                 : QTreeWidgetItem::DontShowIndicator);
            }
            const auto field = w.query("SELECT NAME, DATA_TYPE, WIDTH FROM DIR_FIELDS WHERE ID = ?;", {int64_t(dirFieldId_)});
            if (!field.empty()) {
                const QString name = QString::fromStdString(journaldb::textOf(field[0][0]));
                ElTrDirectory->headerItem()->setText(1, name);
                // The factory may return null for a data type. The records are then still listed
                // with their ids, but with blank values, and FieldDataType gives 0.
                field_ = TDspFieldFactory(static_cast<int32_t>(fb::asInt(field[0][1])));
                if (field_) {
                    field_->Id = dirFieldId_;
                    ElTrDirectory->headerItem()->setToolTip(
                        1, "Поле: " + name + "\nТип данных: " + QString::fromStdString(field_->TypeName));
                }
                // A width of zero or less is ignored, which keeps the 164 pixels set in the
                // constructor.
                const int64_t width = fb::asInt(field[0][2], 164);
                if (width > 0)
                    ElTrDirectory->setColumnWidth(1, static_cast<int>(width));
            }
            w.commit();
        } catch (const std::exception &e) {
            error = std::string("Ошибка при чтении заданной папки справочника:\n") + e.what();
        }
    }
    if (!error.empty()) {
        journaldb::showError(error);
        return;
    }
    if (ElTrDirFolders->topLevelItemCount() > 0) {
        // Making the folder current fires currentItemChanged, and that loads the records in a
        // transaction of its own; hence it comes after the commit above.
        ElTrDirFolders->setCurrentItem(ElTrDirFolders->topLevelItem(0));
        ElTrDirFolders->setFocus();
    }
}

// Existing children mean the folder was read before, so each folder is filled once per dialog and
// later changes in the database do not appear in it.
void TfrmSelDirElmnt::ElTrDirFoldersItemExpand(QTreeWidgetItem *item) {
    if (!item || item->childCount() > 0 || !DM || !DM->CheckConnected(true))
        return;
    std::string error;
    try {
        TDM::Work w = DM->IBTr();
        for (const fb::Row &r : w.query("SELECT ID, NAME, CCOUNT FROM DIR_FOLDERS WHERE PARENTID = ? ORDER BY NUMBER;",
                                        {int64_t(item->data(0, IdRole).toInt())})) {
            auto *child = new QTreeWidgetItem(item, {QString::fromStdString(journaldb::textOf(r[1]))});
            child->setData(0, IdRole, static_cast<int>(fb::asInt(r[0])));
            child->setIcon(0, style()->standardIcon(QStyle::SP_DirIcon));
            child->setChildIndicatorPolicy(fb::asInt(r[2]) > 0 ? QTreeWidgetItem::ShowIndicator
                                                                : QTreeWidgetItem::DontShowIndicator);
        }
        w.commit();
    } catch (const std::exception &e) {
        error = std::string("Ошибка при чтении вложенных папок справочника:\n") + e.what();
    }
    // CCOUNT only decided whether to show the indicator. When the query brings no child, the
    // indicator is taken away.
    if (item->childCount() == 0)
        item->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicator);
    if (!error.empty())
        journaldb::showError(error);
}

void TfrmSelDirElmnt::ElTrDirFoldersItemFocused(QTreeWidgetItem *item) {
    // Sorting is off while rows are added and given their texts; otherwise the list could be
    // reordered after each change.
    ElTrDirectory->setSortingEnabled(false);
    ElTrDirectory->clear();
    updateOk();
    if (!item || !DM)
        return;
    std::string error;
    {
        journaldb::BusyCursor busy;
        try {
            TDM::Work w = DM->IBTr();
            const int64_t folder = item->data(0, IdRole).toInt();
            // The flag selects the source: the procedure when records of nested folders are
            // offered, else only the rows stored directly in this folder.
            const auto rows = ShowNestedDirR
                                  ? w.query("SELECT ID, XML_FIELD FROM GET_DIR_RECORDS(?);", {folder})
                                  : w.query("SELECT ID, XML_FIELD FROM DIR_RECORDS WHERE FOLDER_ID = ? ORDER BY NUMBER;",
                                            {folder});
            for (const fb::Row &r : rows) {
                auto *rec = new QTreeWidgetItem(ElTrDirectory, {QString(), QString()});
                rec->setData(0, IdRole, static_cast<int>(fb::asInt(r[0])));
                const std::string blob = journaldb::bytesOf(r[1]);
                // Such a row stays in the list with an empty text and can still be chosen by its
                // id.
                if (blob.empty() || !field_)
                    continue;
                // The navigator and field_ are shared by all rows and overwritten by the next one,
                // so what a row needs is copied into its item at once.
                DM->Nav().ParseMS_(QByteArray::fromStdString(blob));
                field_->LoadFromNav(0, DM->Nav());
                rec->setText(1, QString::fromStdString(field_->Value));
                if (field_->HasExtraText) {
                    // The same role means different things per column: the record id in column 0,
                    // the second text in column 1. choose relies on this.
                    rec->setData(1, IdRole, QString::fromStdString(field_->ExtraText));
                    // For data type 100 the extra text is an image in hex; for 130 it is a colour,
                    // and a text that gives no colour leaves the row's look unchanged.
                    if (field_->DataType == 100 && !field_->ExtraText.empty())
                        rec->setIcon(1, iconOfHex(field_->ExtraText));
                    if (field_->DataType == 130 && !field_->ExtraText.empty())
                        if (auto c = platform::color::stringToColor(QString::fromStdString(field_->ExtraText))) {
                            const QColor back = platform::color::toQColor(*c, palette());
                            // The text stays readable on a dark row.
                            const int luma = (299 * back.red() + 587 * back.green() + 114 * back.blue()) / 1000;
                            const QColor fore = luma < 128 ? QColor(Qt::white) : QColor(Qt::black);
                            for (int col = 0; col < 2; ++col) {
                                rec->setBackground(col, back);
                                rec->setForeground(col, fore);
                            }
                        }
                }
            }
            w.commit();
        } catch (const std::exception &e) {
            error = std::string("Ошибка при чтении записей справочника из БД:\n") + e.what();
        }
    }
    // Turning sorting on sorts at once by the header's current column and direction, at first the
    // value ascending, so the NUMBER order of the query is not what the user sees.
    ElTrDirectory->setSortingEnabled(true);
    if (!error.empty())
        journaldb::showError(error);
    updateOk();
}

void TfrmSelDirElmnt::updateOk() {
    QTreeWidgetItem *cur = ElTrDirectory->currentItem();
    BtnOk->setEnabled(cur && cur->isSelected());
}

void TfrmSelDirElmnt::ElTrDirectoryDblClick() {
    if (BtnOk->isEnabled())
        choose();
}

// Repeats the test of updateOk, so no path can confirm without a selected row. SecondText becomes
// empty when the row has no extra text.
void TfrmSelDirElmnt::choose() {
    QTreeWidgetItem *cur = ElTrDirectory->currentItem();
    if (!cur || !cur->isSelected())
        return;
    Text = cur->text(1).toStdString();
    SecondText = cur->data(1, IdRole).toString().toStdString();
    ElementId = cur->data(0, IdRole).toInt();
    done(1);
}

// The outputs are written only on 1. Even then secondText changes only for data types 100 and 130;
// for other types the caller's string stays as it was, whatever the form holds.
int32_t SelectDirElement(int32_t folderId, int32_t dirFieldId, std::string &text, std::string &secondText,
                         int32_t &elementId) {
    TfrmSelDirElmnt form(folderId, dirFieldId, QApplication::activeWindow());
    const int r = form.exec();
    if (r == 1) {
        text = form.Text;
        if (form.FieldDataType() == 100 || form.FieldDataType() == 130)
            secondText = form.SecondText;
        elementId = form.ElementId;
        return 1;
    }
    return 2;
}
