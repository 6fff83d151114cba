/*
 * Runs the modal editor for the print templates of one owner, a journal when Kind is 1 and a
 * directory otherwise. The first show fills the field tree and the template list; selecting a list
 * item loads that template into templ_, the one workbook that the grid edits and the save, script
 * and preview commands use. A change listener on templ_ raises modified_, and leaving a changed
 * template or closing the dialog then asks about saving. List commands go to the database in one
 * transaction each through runDb. While loading_ is set, the listener and the list's selection
 * handler stay quiet, so code that rebuilds the list or the workbook must set it first and clear
 * it afterwards.
 */
#include "PrintTempls.h"

#include "DspGlobals.h"
#include "DspScript.h"

#include "BuildProfile.h"
#include "DataModule.h"
#include "DspField.h"
#include "DspParams.h"
#include "JournalsFrame.h"
#include "JournalsHost.h"
#include "LookSettings.h"
#include "PrintData.h"

#include "CommonUnits/BandDlg.h"
#include "CommonUnits/Rowcolsize.h"
#include "Platform/Log.h"
#include "Platform/Report/CellPropertiesDialog.h"
#include "Platform/Report/Document.h"
#include "Platform/Report/PageSetupDialog.h"
#include "Platform/Report/Template.h"
#include "Platform/Report/WorkbookGrid.h"
#include "Platform/Settings.h"

#include <QAction>
#include <QCheckBox>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace rp = platform::report;
using journaldb::showError;

namespace ziveredaze {

// Only reports the move and leaves the tree as it is. The ignored drop action keeps Qt from moving
// or removing the dragged item itself, which would clash with MoveTemplate doing the same work. A
// drop on empty space or on the dragged item itself reports nothing.
void TemplateListTree::dropEvent(QDropEvent *event) {
    QTreeWidgetItem *target = itemAt(event->position().toPoint());
    QTreeWidgetItem *dragged = currentItem();
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
    if (target && dragged && target != dragged && Moved)
        Moved(indexOfTopLevelItem(dragged), indexOfTopLevelItem(target));
}

QStringList FieldSourceTree::mimeTypes() const {
    return {QString::fromLatin1(kTemplateFieldMime)};
}

// The payload is just the caption of the first item in UTF-8, which the grid's drop handler
// decodes again. A null result for an empty list means that no drag starts.
QMimeData *FieldSourceTree::mimeData(const QList<QTreeWidgetItem *> &items) const {
    if (items.isEmpty())
        return nullptr;
    auto *data = new QMimeData;
    data->setData(kTemplateFieldMime, items.first()->text(0).toUtf8());
    return data;
}

} // namespace ziveredaze

namespace {

const char kPlacementKey[] = "Software\\VERAN\\Ziveredaze\\PrintTemplatesForm";
const QString kDataSetName = QStringLiteral("DS");

// Runs work inside one transaction and commits only after it returned, so an exception thrown by
// work skips the commit. A std::exception from work or from the commit is shown with failText in
// front and turned into false. False also comes back, before work is called at all, when there is
// no connection. Callers therefore touch the tree and their flags only after true.
template <class Work> bool runDb(const std::string &failText, bool asEvent, Work &&work) {
    if (!DM || !DM->CheckConnected(true))
        return false;
    journaldb::BusyCursor busy;
    try {
        TDM::Work w = DM->IBTr();
        work(w);
        w.commit();
        return true;
    } catch (const std::exception &e) {
        showError(failText + e.what(), asEvent);
        return false;
    }
}

// An UPDATE that matches no row is not an SQL error, so it is turned into an exception here; runDb
// then reports it and skips the commit.
void updateOne(TDM::Work &w, const std::string &sql, const fb::Params &params) {
    if (w.exec(sql, params) == 0)
        throw std::runtime_error("Запись не найдена!");
}

// Builds the cell text that refers to a field: the caption Дата becomes [{Дата}].
QString fieldRef(const QString &caption) {
    return "[{" + caption + "}]";
}

} // namespace

// ---- template properties ----

TfrmPrintTmplCfg::TfrmPrintTmplCfg(bool adding, QWidget *parent) : QDialog(parent) {
    setObjectName("frmPrintTmplCfg");
    setWindowTitle(adding ? "Добавление печатной формы" : "Свойства печатной формы");
    auto *lay = new QVBoxLayout(this);
    LblName = new QLabel("Наименование:", this);
    EdName = new QLineEdit("Печатная форма", this);
    EdName->setObjectName("EdName");
    EdName->setMaxLength(250);
    ChBoxAutoCreate = new QCheckBox("Автосоздание", this);
    ChBoxAutoCreate->setObjectName("ChBoxAutoCreate");
    // A hidden box stays unchecked, and EditPrintTemplateProps also ignores it when it is not
    // adding.
    ChBoxAutoCreate->setVisible(adding);
    BtnOk = new QPushButton("ОК", this);
    BtnOk->setObjectName("BtnOk");
    BtnOk->setDefault(true);
    BtnCancel = new QPushButton("Отмена", this);
    BtnCancel->setObjectName("BtnCancel");
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BtnOk);
    buttons->addWidget(BtnCancel);
    lay->addWidget(LblName);
    lay->addWidget(EdName);
    lay->addWidget(ChBoxAutoCreate);
    lay->addLayout(buttons);
    // The name must not be empty. The preset text is set before this connection, so OK starts
    // enabled.
    connect(EdName, &QLineEdit::textChanged, this, [this] { BtnOk->setEnabled(!EdName->text().isEmpty()); });
    connect(BtnOk, &QPushButton::clicked, this, [this] { done(1); });
    connect(BtnCancel, &QPushButton::clicked, this, [this] { done(2); });
    resize(330, sizeHint().height());
}

int EditPrintTemplateProps(bool adding, std::string &name, bool &autoCreate, QWidget *parent) {
    TfrmPrintTmplCfg dlg(adding, parent);
    // An empty name keeps the edit's preset text, so the dialog does not open with OK disabled.
    if (!name.empty())
        dlg.EdName->setText(QString::fromStdString(name));
    dlg.EdName->selectAll();
    // Only 1 is OK. The Cancel button gives 2 and Escape gives 0, and both are answered as 2 with
    // name and autoCreate left untouched.
    if (dlg.exec() != 1)
        return 2;
    name = dlg.EdName->text().toStdString();
    autoCreate = adding && dlg.ChBoxAutoCreate->isChecked();
    return 1;
}

// ---- the editor ----

TfrmPrintTempls::TfrmPrintTempls(const PrintTemplatesOwner &owner, QWidget *parent)
    : QDialog(parent), owner_(owner), templ_(std::make_unique<rp::Template>()) {
    setObjectName("frmPrintTempls");
    setWindowTitle(owner.Kind == 1 ? "Печатные формы для журнала" : "Печатные формы для справочника");
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);
    resize(900, 560);
    // The workbook gets its empty state before the grid receives it below, so the grid has a valid
    // document even while no template is selected.
    journalsframe::ResetTemplate(*templ_);
    auto *lay = new QVBoxLayout(this);
    auto *split = new QSplitter(this);
    auto *left = new QSplitter(Qt::Vertical, split);
    auto *tmplPane = new QWidget(left);
    auto *tlay = new QVBoxLayout(tmplPane);
    tlay->setContentsMargins(0, 0, 0, 0);
    PnlTempls = new QLabel("Печатные формы", tmplPane);
    PnlTempls->setObjectName("PnlTempls");
    TlBarTempls = new QToolBar(tmplPane);
    TlBarTempls->setObjectName("TlBarTempls");
    ElTrTempls = new ziveredaze::TemplateListTree(tmplPane);
    ElTrTempls->setObjectName("ElTrTempls");
    ElTrTempls->setHeaderHidden(true);
    ElTrTempls->setRootIsDecorated(false);
    ElTrTempls->setDragEnabled(true);
    ElTrTempls->setAcceptDrops(true);
    ElTrTempls->setDragDropMode(QAbstractItemView::InternalMove);
    // The tree passes top-level indexes as they were before the move; MoveTemplate then changes
    // both the tree and the database.
    ElTrTempls->Moved = [this](int from, int to) { MoveTemplate(from, to); };
    tlay->addWidget(PnlTempls);
    tlay->addWidget(TlBarTempls);
    tlay->addWidget(ElTrTempls, 1);
    auto *fieldPane = new QWidget(left);
    auto *flay = new QVBoxLayout(fieldPane);
    flay->setContentsMargins(0, 0, 0, 0);
    PnlFields = new QLabel(owner.Kind == 1 ? "Поля журнала" : "Поля справочника", fieldPane);
    PnlFields->setObjectName("PnlFields");
    ElTrFields = new ziveredaze::FieldSourceTree(fieldPane);
    ElTrFields->setObjectName("ElTrFields");
    ElTrFields->setHeaderHidden(true);
    ElTrFields->setRootIsDecorated(false);
    ElTrFields->setDragEnabled(true);
    ElTrFields->setDragDropMode(QAbstractItemView::DragOnly);
    flay->addWidget(PnlFields);
    flay->addWidget(ElTrFields, 1);
    left->addWidget(tmplPane);
    left->addWidget(fieldPane);

    auto *gridPane = new QWidget(split);
    auto *glay = new QVBoxLayout(gridPane);
    glay->setContentsMargins(0, 0, 0, 0);
    TlBarGrid = new QToolBar(gridPane);
    TlBarGrid->setObjectName("TlBarGrid");
    vgrWBGrid = new rp::WorkbookGrid(gridPane);
    vgrWBGrid->setObjectName("vgrWBGrid");
    vgrWBGrid->setFormulaPanelVisible(true);
    vgrWBGrid->setWorkbook(templ_.get());
    glay->addWidget(TlBarGrid);
    glay->addWidget(vgrWBGrid, 1);
    split->addWidget(left);
    split->addWidget(gridPane);
    split->setStretchFactor(1, 1);
    split->setSizes({220, 680});
    lay->addWidget(split, 1);
    BtnClose = new QPushButton("Закрыть", this);
    BtnClose->setObjectName("BtnClose");
    BtnClose->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BtnClose);
    lay->addLayout(buttons);
    connect(BtnClose, &QPushButton::clicked, this, [this] { done(2); });

    auto action = [this](const char *name, const char *caption, const char *hint) {
        auto *a = new QAction(QString::fromUtf8(caption), this);
        a->setObjectName(name);
        a->setToolTip(QString::fromUtf8(hint));
        addAction(a);
        return a;
    };
    actAddTmpl = action("actAddTmpl", "Добавить...", "Добавить печатную форму");
    actDelTmpl = action("actDelTmpl", "Удалить", "Удалить печатную форму");
    actTmplCfg = action("actTmplCfg", "Свойства...", "Свойства печатной формы");
    actSave = action("actSave", "Сохранить", "Сохранить шаблон");
    actScript = action("actScript", "Скрипт", "Скрипт");
    actScript->setStatusTip("Редактировать скрипт");
    const QStyle *st = style();
    actAddTmpl->setIcon(st->standardIcon(QStyle::SP_FileIcon));
    actDelTmpl->setIcon(st->standardIcon(QStyle::SP_TrashIcon));
    actTmplCfg->setIcon(st->standardIcon(QStyle::SP_FileDialogInfoView));
    actSave->setIcon(st->standardIcon(QStyle::SP_DialogSaveButton));
    // The toolbar and the popup menu share the same action objects, so enabling or disabling one
    // in UpdateActions covers both places.
    for (QAction *a : {actAddTmpl, actDelTmpl, actTmplCfg})
        TlBarTempls->addAction(a);
    PpMenuTempls = new QMenu(this);
    PpMenuTempls->setObjectName("PpMenuTempls");
    for (QAction *a : {actAddTmpl, actDelTmpl, actTmplCfg})
        PpMenuTempls->addAction(a);
    ElTrTempls->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ElTrTempls, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { PpMenuTempls->popup(ElTrTempls->viewport()->mapToGlobal(p)); });
    connect(actAddTmpl, &QAction::triggered, this, &TfrmPrintTempls::AddTemplate);
    connect(actDelTmpl, &QAction::triggered, this, &TfrmPrintTempls::DeleteTemplate);
    connect(actTmplCfg, &QAction::triggered, this, &TfrmPrintTempls::TemplateProps);
    connect(actSave, &QAction::triggered, this, [this] { SavePrintTemplate(); });
    connect(actScript, &QAction::triggered, this, &TfrmPrintTempls::EditScript);
    connect(ElTrTempls, &QTreeWidget::itemDoubleClicked, this, [this] { TemplateProps(); });
    // Selecting an item by mouse, keyboard or code ends up here and loads its template. Methods
    // that shift items around set loading_ first; otherwise each intermediate current item would
    // be loaded and could raise the save question.
    connect(ElTrTempls, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *current) {
        if (!loading_)
            SelectTemplate(current);
    });

    TlBarGrid->addAction(actSave);
    auto button = [this](const char *name, const char *text, const char *hint, bool checkable = false) {
        auto *b = new QToolButton(TlBarGrid);
        b->setObjectName(name);
        b->setText(QString::fromUtf8(text));
        // A hint may hold two texts divided by a bar: "По центру|Выравнивание по центру" gives the
        // tooltip "По центру" and the longer status text. Without a bar the single part serves as
        // both.
        const QStringList parts = QString::fromUtf8(hint).split(QLatin1Char('|'));
        b->setToolTip(parts.first());
        b->setStatusTip(parts.last());
        b->setCheckable(checkable);
        TlBarGrid->addWidget(b);
        return b;
    };
    TlBtnAddRow = button("TlBtnAddRow", "+Стр", "Вставить строку|Вставить строку сверху");
    TlBtnAddCol = button("TlBtnAddCol", "+Стб", "Вставить столбец|Вставить столбец слева");
    TlBtnDelRow = button("TlBtnDelRow", "-Стр", "Удалить строки");
    TlBtnDelCol = button("TlBtnDelCol", "-Стб", "Удалить столбцы");
    TlBtnRowWidth = button("TlBtnRowWidth", "↕", "Высота строки");
    TlBtnColWidth = button("TlBtnColWidth", "↔", "Ширина столбца");
    TlBtnCellProps = button("TlBtnCellProps", "Формат", "Формат ячеек");
    TlBarGrid->addSeparator();
    TlBtnBold = button("TlBtnBold", "Ж", "Полужирный", true);
    TlBtnItalic = button("TlBtnItalic", "К", "Курсив", true);
    TlBtnUnderline = button("TlBtnUnderline", "Ч", "Подчёркнутый", true);
    QFont f = TlBtnBold->font();
    f.setBold(true);
    TlBtnBold->setFont(f);
    f = TlBtnItalic->font();
    f.setItalic(true);
    TlBtnItalic->setFont(f);
    f = TlBtnUnderline->font();
    f.setUnderline(true);
    TlBtnUnderline->setFont(f);
    TlBarGrid->addSeparator();
    TlBtnAlignLeft = button("TlBtnAlignLeft", "≡←", "По левому краю|Выравнивание по левому краю", true);
    TlBtnAlignCenter = button("TlBtnAlignCenter", "≡", "По центру|Выравнивание по центру", true);
    TlBtnAlignRight = button("TlBtnAlignRight", "≡→", "По правому краю|Выравнивание по правому краю", true);
    // The alignment value travels with the button, so the one click handler below can serve all
    // three.
    TlBtnAlignLeft->setProperty("Tag", int(rp::HAlignLeft));
    TlBtnAlignCenter->setProperty("Tag", int(rp::HAlignCenter));
    TlBtnAlignRight->setProperty("Tag", int(rp::HAlignRight));
    TlBtnMergeCells = button("TlBtnMergeCells", "Объед.", "Объединение|Объединение ячеек", true);
    TlBarGrid->addSeparator();
    TlBtnPageSetup = button("TlBtnPageSetup", "Стр.", "Параметры страницы|Редактировать параметры активной страницы");
    TlBtnPreview = button("TlBtnPreview", "Просмотр", "Предварительный просмотр");
    TlBarGrid->addAction(actScript);

    connect(TlBtnAddRow, &QToolButton::clicked, this, [this] { vgrWBGrid->insertRow(); });
    connect(TlBtnAddCol, &QToolButton::clicked, this, [this] { vgrWBGrid->insertColumn(); });
    connect(TlBtnDelRow, &QToolButton::clicked, this, [this] { vgrWBGrid->deleteRows(); });
    connect(TlBtnDelCol, &QToolButton::clicked, this, [this] { vgrWBGrid->deleteColumns(); });
    connect(TlBtnRowWidth, &QToolButton::clicked, this, &TfrmPrintTempls::EditRowHeight);
    connect(TlBtnColWidth, &QToolButton::clicked, this, &TfrmPrintTempls::EditColumnWidth);
    connect(TlBtnCellProps, &QToolButton::clicked, this, &TfrmPrintTempls::EditCellProps);
    connect(vgrWBGrid, &rp::WorkbookGrid::cellPropertiesRequested, this, &TfrmPrintTempls::EditCellProps);
    connect(TlBtnBold, &QToolButton::clicked, this, [this](bool on) {
        if (!syncingButtons_)
            vgrWBGrid->setBold(on);
    });
    connect(TlBtnItalic, &QToolButton::clicked, this, [this](bool on) {
        if (!syncingButtons_)
            vgrWBGrid->setItalic(on);
    });
    connect(TlBtnUnderline, &QToolButton::clicked, this, [this](bool on) {
        if (!syncingButtons_)
            vgrWBGrid->setUnderline(on);
    });
    for (QToolButton *b : {TlBtnAlignLeft, TlBtnAlignCenter, TlBtnAlignRight})
        connect(b, &QToolButton::clicked, this, [this, b](bool on) {
            if (syncingButtons_)
                return;
            // One group: pressing one releases the others, releasing the pressed one is "general".
            syncingButtons_ = true;
            for (QToolButton *o : {TlBtnAlignLeft, TlBtnAlignCenter, TlBtnAlignRight})
                if (o != b)
                    o->setChecked(false);
            syncingButtons_ = false;
            vgrWBGrid->setHorizontalAlignment(on ? b->property("Tag").toInt() : rp::HAlignGeneral);
        });
    connect(TlBtnMergeCells, &QToolButton::clicked, this, [this](bool on) {
        if (syncingButtons_)
            return;
        rp::Workbook::UpdateGuard guard(*templ_);
        if (on)
            vgrWBGrid->mergeSelection();
        else
            vgrWBGrid->unmergeSelection();
        // Sets the button from the grid's real state rather than from the click, so it does not
        // stay pressed when the selection was not merged.
        updateFormatButtons();
    });
    connect(TlBtnPageSetup, &QToolButton::clicked, this, &TfrmPrintTempls::EditPageSetup);
    connect(TlBtnPreview, &QToolButton::clicked, this, &TfrmPrintTempls::PreviewTemplate);
    connect(vgrWBGrid, &rp::WorkbookGrid::selectionChanged, this, &TfrmPrintTempls::updateFormatButtons);
    connect(vgrWBGrid, &rp::WorkbookGrid::bandDoubleClicked, this, &TfrmPrintTempls::EditBand);
    connect(vgrWBGrid, &rp::WorkbookGrid::inplaceEditValueSet, this,
            [this](const rp::Rect &rect, const QString &text, bool askWordWrap) {
                rp::Worksheet *ws = vgrWBGrid->activeSheet();
                if (!ws || !askWordWrap)
                    return;
                // Word wrap follows the entered text in both directions: a line break switches it
                // on for the edited cells, and a text without one switches it off.
                const bool wrap = text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
                ws->modifyStyle(rect, [wrap](rp::Style &s) { s.wordWrap = wrap; });
            });
    // Runs again and again while something is dragged over the grid. CanDropField also selects the
    // cell under the pointer, so the user sees where the field would land. Data of another format
    // is refused before that, and the selection stays put.
    connect(vgrWBGrid, &rp::WorkbookGrid::dragMoved, this,
            [this](const QPoint &pos, const QMimeData *data, bool *accept) {
                *accept = data->hasFormat(ziveredaze::kTemplateFieldMime) && CanDropField(pos);
            });
    connect(vgrWBGrid, &rp::WorkbookGrid::dropped, this, [this](const QPoint &pos, const QMimeData *data) {
        if (data->hasFormat(ziveredaze::kTemplateFieldMime))
            DropField(QString::fromUtf8(data->data(ziveredaze::kTemplateFieldMime)), pos);
    });
    // Workbook changes reach modified_ through this one listener, whichever command made them.
    // Changes made under loading_ come from loading a template and must not count as edits. The
    // returned handle is kept because the destructor needs it to remove the listener.
    listener_ = templ_->addChangeListener([this] {
        if (!loading_)
            markModified();
    });

    // Applied after the resize above, so the default size remains when no placement has been
    // stored yet.
    const QByteArray geometry = platform::RegistryKey(kPlacementKey).read("Geometry").toByteArray();
    if (!geometry.isEmpty())
        restoreGeometry(geometry);
    setWindowTitle(windowTitle() + " '" + QString::fromStdString(owner_.OwnerName) + "'");
    UpdateActions();
}

// The grid is a child widget and is deleted by the base class after the members, so it would
// outlive templ_. Detaching the workbook here keeps it from holding a pointer to a destroyed
// template.
TfrmPrintTempls::~TfrmPrintTempls() {
    vgrWBGrid->setWorkbook(nullptr);
    templ_->removeChangeListener(listener_);
}

// Starts with the quote that closes the template name, so callers write the opening quote and the
// name before it: "Добавлена печатная форма 'Акт" continues as "' для журнала 'Приход'".
QString TfrmPrintTempls::ownerText() const {
    return QString::fromStdString((owner_.Kind == 1 ? "' для журнала '" : "' для справочника '") + owner_.OwnerName +
                                  "'");
}

// A table name cannot be an SQL parameter, so it is put into the statement text. It comes from
// these two constants; ids, names and template data are passed as parameters.
const char *TfrmPrintTempls::table() const {
    return owner_.Kind == 1 ? "DOC_PRINT_TEMPLATES" : "DIR_PRINT_TEMPLATES";
}

// The id lives in the tree item, not in a field of its own; 0 stands for no loaded template, and
// loadList relies on that.
int32_t TfrmPrintTempls::LoadedTemplateId() const {
    return loaded_ ? loaded_->data(0, IdRole).toInt() : 0;
}

QString TfrmPrintTempls::LoadedTemplateName() const {
    return loaded_ ? loaded_->text(0) : QString();
}

// Called for every reported change, so it touches just the save action instead of going through
// UpdateActions.
void TfrmPrintTempls::markModified() {
    modified_ = true;
    actSave->setEnabled(loaded_ != nullptr);
}

void TfrmPrintTempls::UpdateActions() {
    QTreeWidgetItem *sel = ElTrTempls->currentItem();
    // A tree item can be current without being selected, so both are checked. Deleting and editing
    // properties need a selected item, while saving and the grid depend on the loaded one.
    const bool selected = sel && sel->isSelected();
    actDelTmpl->setEnabled(selected);
    actTmplCfg->setEnabled(selected);
    actSave->setEnabled(modified_ && loaded_ != nullptr);
    TlBarGrid->setVisible(loaded_ != nullptr);
    vgrWBGrid->setEnabled(loaded_ != nullptr);
}

void TfrmPrintTempls::showEvent(QShowEvent *e) {
    QDialog::showEvent(e);
    // Show events come again when the window is restored or shown anew; reading the database a
    // second time would duplicate the field items.
    if (shown_)
        return;
    shown_ = true;
    journaldialogs::ApplyToTree(journaldb::settings(), ElTrTempls);
    journaldialogs::ApplyToTree(journaldb::settings(), ElTrFields);
    std::vector<std::string> captions = owner_.FieldCaptions;
    // Captions given by the owner take precedence. The journal's fields are read from the database
    // only when none were given, and a directory without captions simply shows an empty field
    // list.
    if (owner_.Kind == 1 && captions.empty()) {
        fieldlist_t fields;
        fields.UseUserSettings = false;
        const int r = fields.Load(owner_.OwnerId);
        if (r == 2)
            showError(fields.ErrorText);
        // Any non-zero result ends the filling here, so the template list is not read either; only
        // result 2 brings a message.
        if (r != 0)
            return;
        for (TDspField *f : fields.Fields)
            if (f)
                captions.push_back(f->Name);
    }
    for (const std::string &c : captions)
        new QTreeWidgetItem(ElTrFields, {QString::fromStdString(c)});
    loadList();
    // The list is filled with no item current. Making the chosen one current here, with loading_
    // clear, triggers the selection handler and so loads its template.
    if (owner_.ChosenTemplateId != 0)
        for (int i = 0; i < ElTrTempls->topLevelItemCount(); ++i)
            if (ElTrTempls->topLevelItem(i)->data(0, IdRole).toInt() == owner_.ChosenTemplateId) {
                QTreeWidgetItem *it = ElTrTempls->topLevelItem(i);
                ElTrTempls->scrollToItem(it);
                ElTrTempls->setCurrentItem(it);
                it->setSelected(true);
            }
    UpdateActions();
}

void TfrmPrintTempls::loadList() {
    // Taken before the tree is cleared, because clearing deletes the items and with them the one
    // loaded_ points to. The id is what finds the same template again among the new items.
    const int32_t keep = LoadedTemplateId();
    std::vector<fb::Row> rows;
    const bool ok = runDb("Ошибка при чтении списка печатных форм:\n", true, [&](TDM::Work &w) {
        rows = w.query(std::string("SELECT ID, NAME FROM ") + table() +
                           (owner_.Kind == 1 ? " WHERE ID_DOC_TYPE = ? ORDER BY NUMBER;"
                                             : " WHERE ID_DIR_FOLDER = ? ORDER BY NUMBER;"),
                       {int64_t(owner_.OwnerId)});
    });
    // Muted for the whole rebuild: restoring the current item below must not reload its template
    // from the database, which would overwrite unsaved changes in the editor.
    loading_ = true;
    ElTrTempls->clear();
    loaded_ = nullptr;
    if (ok)
        for (const fb::Row &r : rows) {
            auto *it = new QTreeWidgetItem(ElTrTempls, {QString::fromStdString(journaldb::textOf(r[1]))});
            it->setData(0, IdRole, static_cast<int>(fb::asInt(r[0])));
            it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled);
            if (keep != 0 && fb::asInt(r[0]) == keep) {
                // The template in the editor stays loaded, with its changes.
                loaded_ = it;
                ElTrTempls->setCurrentItem(it);
                it->setSelected(true);
            }
        }
    loading_ = false;
    // The loaded template is not among the rows read, so the editor is emptied. loading_ is
    // already clear and the reset may be reported as an edit, which is why modified_ is cleared
    // after it.
    if (keep != 0 && !loaded_) {
        journalsframe::ResetTemplate(*templ_);
        modified_ = false;
    }
    UpdateActions();
}

bool TfrmPrintTempls::askSave(bool withCancel, int *answer) {
    const int a = journaldb::showMessage("Шаблон печатной формы '" + LoadedTemplateName().toStdString() +
                                             "' был изменён.\nСохранить изменения?",
                                         "Внимание!", withCancel ? 35 : 36);
    // The return value separates Yes from everything else. Where No and Cancel must differ, as in
    // done, the caller takes the raw answer through the pointer; SelectTemplate has no use for it
    // and passes null.
    if (answer)
        *answer = a;
    return a == journaldb::IdYes;
}

void TfrmPrintTempls::SelectTemplate(QTreeWidgetItem *item) {
    // Qt may make an item current without selecting it, for example when the tree takes the focus.
    // Such an item counts as no choice, and the editor is emptied.
    if (item && !item->isSelected())
        item = nullptr;
    // The conditions run from cheap to costly, and the order matters: the question appears only
    // when a changed template is about to be replaced, and saving is tried only after Yes.
    // Answering No goes on to the load below, which discards the changes.
    if (loaded_ && loaded_ != item && modified_ && askSave(false, nullptr) && !SavePrintTemplate()) {
        // The changes stay in the editor with their template selected.
        loading_ = true;
        ElTrTempls->setCurrentItem(loaded_);
        loaded_->setSelected(true);
        loading_ = false;
        return;
    }
    // Loading changes the workbook, and the listener would take that for the user's edits. loaded_
    // is switched inside the same section, so the editor and the list agree again before signals
    // count.
    loading_ = true;
    loaded_ = item;
    if (item)
        journalsframe::LoadPrintTemplate(owner_.Kind, item->data(0, IdRole).toInt(), *templ_);
    else
        journalsframe::ResetTemplate(*templ_);
    // The workbook object stays the same but its contents were replaced, so it is handed to the
    // grid again and the first sheet is made active.
    vgrWBGrid->setWorkbook(templ_.get());
    vgrWBGrid->setActiveWorksheet(0);
    loading_ = false;
    modified_ = false;
    updateFormatButtons();
    UpdateActions();
}

void TfrmPrintTempls::AddTemplate() {
    std::string name = "Печатная форма";
    bool autoCreate = false;
    if (EditPrintTemplateProps(true, name, autoCreate, this) != 1)
        return;
    QTreeWidgetItem *sel = ElTrTempls->currentItem();
    // The new template goes right after the selected one, or to the end when pos is -1. With index
    // 2 selected, the record gets NUMBER 3 and the tree item is inserted at index 3; without a
    // selection NUMBER is stored as NULL.
    const int pos = sel && sel->isSelected() ? ElTrTempls->indexOfTopLevelItem(sel) : -1;
    int32_t id = 0;
    if (!runDb("Ошибка при добавлении печатной формы в БД:\n", true, [&](TDM::Work &w) {
            // The id is drawn from the generator before the INSERT because the tree item needs it
            // too.
            id = static_cast<int32_t>(
                fb::asInt(w.query(owner_.Kind == 1 ? "SELECT GEN_ID(GEN_DOC_PRINT_TEMPLATES_ID,1) FROM RDB$DATABASE;"
                                                   : "SELECT GEN_ID(GEN_DIR_PRINT_TEMPLATES_ID,1) FROM RDB$DATABASE;")
                              .at(0)
                              .at(0)));
            w.exec(owner_.Kind == 1
                       ? "INSERT INTO DOC_PRINT_TEMPLATES (ID, ID_DOC_TYPE,          NAME, NUMBER) VALUES "
                         "(?, ?, ?, ?);"
                       : "INSERT INTO DIR_PRINT_TEMPLATES (ID, ID_DIR_FOLDER,          NAME, NUMBER) VALUES "
                         "(?, ?, ?, ?);",
                   {int64_t(id), int64_t(owner_.OwnerId), journaldb::dbText(name),
                    pos < 0 ? fb::Value(fb::Null{}) : fb::Value(int64_t(pos + 1))});
        }))
        return;
    adjustEvent("Добавлена печатная форма '" + name + ownerText().toStdString());
    auto *it = new QTreeWidgetItem({QString::fromStdString(name)});
    it->setData(0, IdRole, id);
    it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled);
    // Only the insertion is muted. The setCurrentItem call that follows must be heard: it runs
    // SelectTemplate, which offers to save the previous template and then loads the new one.
    loading_ = true;
    ElTrTempls->insertTopLevelItem(pos < 0 ? ElTrTempls->topLevelItemCount() : pos + 1, it);
    loading_ = false;
    ElTrTempls->scrollToItem(it);
    ElTrTempls->setCurrentItem(it);
    it->setSelected(true);
    if (loaded_ != it)
        return; // the previous template's changes could not be saved
    // Puts a starting layout into the template just loaded. The caption of field i goes to cell
    // (i, 0) and its reference to (i, 1): a first field Дата gives "Дата" and "[{Дата}]".
    // AddFieldBands works on the active sheet, and SelectTemplate has just made sheet 0 active, so
    // both parts hit the same sheet. The layout exists only in the editor until it is saved.
    if (autoCreate) {
        rp::Workbook::UpdateGuard guard(*templ_);
        AddFieldBands(1, 1);
        rp::Worksheet &ws = templ_->worksheet(0);
        for (int i = 0; i < ElTrFields->topLevelItemCount(); ++i) {
            const QString caption = ElTrFields->topLevelItem(i)->text(0);
            ws.setCellValue(i, 0, rp::CellValue::string(caption));
            ws.setCellValue(i, 1, rp::CellValue::string(fieldRef(caption)));
        }
    }
    UpdateActions();
}

void TfrmPrintTempls::DeleteTemplate() {
    QTreeWidgetItem *sel = ElTrTempls->currentItem();
    if (!sel || !sel->isSelected())
        return;
    const std::string name = sel->text(0).toStdString();
    if (journaldb::showMessage("Удалить печатную форму '" + name + "'?", "Подтвердите удаление",
                               journaldb::MbQuestionYesNoCancelNoDefault) != journaldb::IdYes)
        return;
    const int32_t id = sel->data(0, IdRole).toInt();
    if (!runDb("Ошибка при удалении печатной формы из БД:\n", true,
               [&](TDM::Work &w) { w.exec(std::string("DELETE FROM ") + table() + " WHERE ID = ?;", {int64_t(id)}); }))
        return;
    // Called only after the commit, so the owner does not drop its reference to a template that
    // still exists. The journal owner clears its chosen template here.
    if (owner_.TemplateDeleted)
        owner_.TemplateDeleted(id);
    adjustEvent("Удалена печатная форма '" + name + ownerText().toStdString());
    // Must come before the item is deleted. The deletion can change the current item and run
    // SelectTemplate, which would otherwise ask about saving the deleted template and use a
    // pointer to a dead item.
    if (loaded_ == sel) {
        // Its unsaved changes go with it.
        loaded_ = nullptr;
        modified_ = false;
    }
    delete sel;
    // Brings the editor in line with whatever is current now; with nothing current and selected it
    // is emptied.
    SelectTemplate(ElTrTempls->currentItem());
}

void TfrmPrintTempls::TemplateProps() {
    QTreeWidgetItem *sel = ElTrTempls->currentItem();
    if (!sel || !sel->isSelected())
        return;
    const std::string old = sel->text(0).toStdString();
    std::string name = old;
    bool autoCreate = false;
    // An unchanged name counts as a cancel, so no UPDATE and no journal event result from it.
    if (EditPrintTemplateProps(false, name, autoCreate, this) != 1 || name == old)
        return;
    const int32_t id = sel->data(0, IdRole).toInt();
    if (!runDb("Ошибка при обновлении свойств печатной формы в БД:\n", true, [&](TDM::Work &w) {
            updateOne(w, std::string("UPDATE ") + table() + " SET NAME = ? WHERE ID = ?;",
                      {journaldb::dbText(name), int64_t(id)});
        })) {
        // The UPDATE failed, possibly because the record no longer exists, so the list is read
        // again to show what the database holds.
        loadList();
        return;
    }
    adjustEvent("Печатная форма '" + old + ownerText().toStdString() + " переименована в '" + name + "'");
    sel->setText(0, QString::fromStdString(name));
}

bool TfrmPrintTempls::SavePrintTemplate() {
    if (!loaded_)
        return false;
    const int32_t id = LoadedTemplateId();
    const std::string name = LoadedTemplateName().toStdString();
    const QByteArray blob = rp::saveDocument(*templ_);
    // Tells a vanished record from other database errors. When the record is gone the list is read
    // again; after another error the list and the changes stay as they are, and the user can
    // retry.
    bool gone = false;
    const bool ok = runDb("Ошибка при сохранении шаблона печатной формы в БД:\n", true, [&](TDM::Work &w) {
        if (w.exec(std::string("UPDATE ") + table() + " SET TEMPLATE = ? WHERE ID = ?;",
                   {blob.toStdString(), int64_t(id)}) == 0) {
            gone = true;
            throw std::runtime_error("Запись не найдена!");
        }
    });
    if (!ok) {
        if (gone)
            loadList();
        return false;
    }
    adjustEvent("Сохранены изменения в печатной форме '" + name + ownerText().toStdString());
    // Cleared only after the commit, so a failed save still counts as unsaved when the dialog
    // closes.
    modified_ = false;
    UpdateActions();
    return true;
}

void TfrmPrintTempls::MoveTemplate(int from, int to) {
    const int n = ElTrTempls->topLevelItemCount();
    if (from < 0 || to < 0 || from >= n || to >= n || from == to)
        return;
    // Taking the item out changes the current item, which must not load a neighbour's template.
    // Since the signals are muted, the moved item is selected by a direct call at the end if it
    // was not the loaded one.
    loading_ = true;
    QTreeWidgetItem *it = ElTrTempls->takeTopLevelItem(from);
    ElTrTempls->insertTopLevelItem(to, it);
    ElTrTempls->setCurrentItem(it);
    it->setSelected(true);
    loading_ = false;
    // Only the items between the two positions change place, so only they are renumbered. Moving
    // index 3 to 1 rewrites the records at indexes 1, 2 and 3 with NUMBER 1, 2 and 3; the others
    // are not touched.
    const int lo = std::min(from, to), hi = std::max(from, to);
    std::vector<int32_t> ids;
    for (int i = lo; i <= hi; ++i)
        ids.push_back(ElTrTempls->topLevelItem(i)->data(0, IdRole).toInt());
    // One transaction covers the whole range. If any of the records is missing, updateOne throws
    // and none of the new numbers is committed.
    if (!runDb("Ошибка при записи новой последовательности печатных форм в БД:\n", false, [&](TDM::Work &w) {
            for (size_t k = 0; k < ids.size(); ++k)
                updateOne(w, std::string("UPDATE ") + table() + " SET NUMBER = ? WHERE ID = ?;",
                          {int64_t(lo + static_cast<int>(k)), int64_t(ids[k])});
        }))
        loadList(); // the list shows the order the database holds
    else if (loaded_ != it)
        SelectTemplate(it);
}

// Lays two horizontal bands over the same range: a detail band tied to the data set DS, and a data
// band with automatic size. A band class that is not registered is skipped, and a negative index
// from addBand means there is no band to configure.
void TfrmPrintTempls::AddFieldBands(int first, int last) {
    rp::Worksheet *ws = vgrWBGrid->activeSheet();
    if (!ws)
        return;
    const int sheet = ws->index();
    if (const auto detail = rp::BandClassRegistry::find(rp::kDetailBandClass)) {
        const int b = templ_->addBand(sheet, *detail, rp::BandOrientation::Horizontal, first, last);
        if (b >= 0)
            templ_->worksheet(sheet).setBandDataSet(b, kDataSetName);
    }
    if (const auto data = rp::BandClassRegistry::find(rp::kDataBandClass)) {
        const int b = templ_->addBand(sheet, *data, rp::BandOrientation::Horizontal, first, last);
        if (b >= 0)
            templ_->worksheet(sheet).setBandAutoSize(b, true);
    }
}

bool TfrmPrintTempls::CanDropField(const QPoint &viewportPos) {
    if (!loaded_)
        return false;
    const rp::WorkbookGrid::PointInfo info = vgrWBGrid->pointInfo(viewportPos);
    // The selection border has to count as a target: the cell under the pointer gets selected
    // while dragging, so the pointer is soon over its border. Negative coordinates are refused
    // because they name no cell.
    const bool over =
        (info.kind == rp::WorkbookGrid::PointKind::Cell || info.kind == rp::WorkbookGrid::PointKind::SelectionBorder) &&
        info.rect.left >= 0 && info.rect.top >= 0;
    if (over)
        vgrWBGrid->setSelection(info.rect);
    return over;
}

void TfrmPrintTempls::DropField(const QString &caption, const QPoint &viewportPos) {
    // The same test as during the drag, repeated for the final position; it also leaves the target
    // cell selected after the drop.
    if (!CanDropField(viewportPos))
        return;
    rp::Worksheet *ws = vgrWBGrid->activeSheet();
    if (!ws)
        return;
    const rp::Rect rect = vgrWBGrid->pointInfo(viewportPos).rect;
    {
        rp::Workbook::UpdateGuard guard(*templ_);
        // The field needs a band over its rows to be filled from the data. An existing detail band
        // is tied to DS, a band of another class is left as it is, and where no band covers the
        // rows the standard pair is added.
        const int b = ws->horizontalBandCovering(rect.top, rect.bottom);
        if (b >= 0) {
            if (ws->bands()[static_cast<size_t>(b)].className == rp::kDetailBandClass)
                ws->setBandDataSet(b, kDataSetName);
        } else {
            AddFieldBands(rect.top, rect.bottom);
        }
        const int range = ws->ensureRange(rect);
        // A negative range means the sheet gave no cell range for the target, and then nothing is
        // written.
        if (range >= 0)
            ws->setValue(range, rp::CellValue::string(fieldRef(caption)));
    }
    vgrWBGrid->setFocus();
}

void TfrmPrintTempls::updateFormatButtons() {
    // A property without a single value for the selection comes back empty and is shown as not
    // pressed. General alignment leaves all three alignment buttons up, matching the click
    // handler, where releasing the pressed one selects it.
    const rp::StyleSummary s = vgrWBGrid->selectionStyle();
    syncingButtons_ = true;
    TlBtnBold->setChecked(s.bold.value_or(false));
    TlBtnItalic->setChecked(s.italic.value_or(false));
    TlBtnUnderline->setChecked(s.underline.value_or(false));
    const int h = s.hAlign.value_or(rp::HAlignGeneral);
    TlBtnAlignLeft->setChecked(h == rp::HAlignLeft);
    TlBtnAlignCenter->setChecked(h == rp::HAlignCenter);
    TlBtnAlignRight->setChecked(h == rp::HAlignRight);
    TlBtnMergeCells->setChecked(vgrWBGrid->isSelectionMerged());
    syncingButtons_ = false;
}

void TfrmPrintTempls::EditRowHeight() {
    rp::Worksheet *ws = vgrWBGrid->activeSheet();
    if (!ws || vgrWBGrid->selection().empty())
        return;
    int twips = vgrWBGrid->selectedRowsHeight();
    // A negative height means the selected rows share no single value. The dialog then starts from
    // the first selected row's own height if one is recorded, and from the sheet's default
    // otherwise.
    if (twips < 0) {
        twips = ws->defaultRowHeight();
        const int first = vgrWBGrid->selection().front().top;
        if (ws->hasRowRecord(first) && ws->row(first).size >= 0)
            twips = ws->row(first).size;
    }
    // The dialog works in pixels and the sheet in twips, so the value is converted both ways.
    // Nothing is written unless the dialog answers 1, which avoids rounding the stored height on a
    // cancel.
    int pixels = rp::units::twipsToPixels(twips);
    if (AskRowColSize(true, pixels, this) == 1)
        vgrWBGrid->setSelectedRowsHeight(rp::units::pixelsToTwips(pixels));
}

void TfrmPrintTempls::EditColumnWidth() {
    rp::Worksheet *ws = vgrWBGrid->activeSheet();
    if (!ws || vgrWBGrid->selection().empty())
        return;
    int twips = vgrWBGrid->selectedColumnsWidth();
    // Same fallback as for the row height, taken from the leftmost column of the first selected
    // range.
    if (twips < 0) {
        twips = ws->defaultColumnWidth();
        const int first = vgrWBGrid->selection().front().left;
        if (ws->hasColumnRecord(first) && ws->column(first).size >= 0)
            twips = ws->column(first).size;
    }
    int pixels = rp::units::twipsToPixels(twips);
    if (AskRowColSize(false, pixels, this) == 1)
        vgrWBGrid->setSelectedColumnsWidth(rp::units::pixelsToTwips(pixels));
}

void TfrmPrintTempls::EditCellProps() {
    rp::Worksheet *ws = vgrWBGrid->activeSheet();
    if (ws && loaded_ && !vgrWBGrid->selection().empty())
        rp::editCellProperties(*ws, vgrWBGrid->selection(), this);
    // The dialog may have changed the font style or alignment, so the toolbar is read again from
    // the selection.
    updateFormatButtons();
}

void TfrmPrintTempls::EditPageSetup() {
    if (rp::Worksheet *ws = vgrWBGrid->activeSheet(); ws && loaded_)
        rp::editPageSetup(*ws, this);
}

void TfrmPrintTempls::EditScript() {
    if (loaded_)
        EditTemplateScriptDialog(*templ_, this);
}

void TfrmPrintTempls::EditBand(int worksheet, int band) {
    if (!loaded_ || worksheet < 0 || worksheet >= templ_->worksheetCount())
        return;
    const auto &bands = templ_->worksheet(worksheet).bands();
    if (band < 0 || band >= static_cast<int>(bands.size()))
        return;
    // The name is copied, not referenced, because the dialog may change the band in place.
    // Afterwards the band is looked up afresh instead of through the old reference, and a
    // different name marks the template as changed.
    const QString before = bands[static_cast<size_t>(band)].name;
    if (EditBandDialog(*templ_, worksheet, band, this) == 1 &&
        templ_->worksheet(worksheet).bands()[static_cast<size_t>(band)].name != before)
        markModified();
}

void TfrmPrintTempls::PreviewTemplate() {
    // The preview needs a loaded template, a host with a report template to fill and a function
    // that builds the data; without any one of them the command does nothing.
    if (!loaded_ || !owner_.Host || !owner_.Host->ReportTemplate() || !owner_.BuildPreviewData)
        return;
    // The host prints a copy of the edited template, saved or not.
    QString why;
    // Saving to a document and loading it into the host's template makes an independent copy, so
    // building the report does not alter the workbook being edited.
    if (!rp::loadDocument(rp::saveDocument(*templ_), *owner_.Host->ReportTemplate(), &why)) {
        showError("Ошибка при генерации отчёта:\n" + why.toStdString(), true);
        return;
    }
    // Zero means the data was built; any other result ends the command without a preview.
    if (owner_.BuildPreviewData() == 0)
        owner_.Host->ShowReportPreview();
}

// Records a change to the templates with the host as a user event, or in the log when the owner
// has no host.
void TfrmPrintTempls::adjustEvent(const std::string &text) {
    if (owner_.Host)
        owner_.Host->AddUserEvent(ziveredaze::DISPATCHER_ADJUST, text);
    else
        platform::log::info(text);
}

// The Close button, Escape and the window's close button all end up here, which makes it the one
// place to ask about unsaved changes. Returning without calling the base class keeps the dialog
// open.
void TfrmPrintTempls::done(int r) {
    if (loaded_ && modified_) {
        int answer = 0;
        askSave(true, &answer);
        // Cancel keeps the dialog open, and so does Yes when saving fails, so the changes are not
        // lost. No closes it and drops them.
        if (answer == journaldb::IdCancel || (answer == journaldb::IdYes && !SavePrintTemplate()))
            return;
    }
    // Reached only when the dialog really closes; the constructor reads this value back.
    platform::RegistryKey(kPlacementKey).write("Geometry", saveGeometry());
    QDialog::done(r);
}

int OpenPrintTemplates(const PrintTemplatesOwner &owner, QWidget *parent) {
    TfrmPrintTempls form(owner, parent);
    return form.exec();
}

int OpenJournalPrintTemplates(TfrmJournals &frame, QWidget *parent) {
    JournalItem *journal = frame.CurrentJournal();
    if (!journal)
        return 2;
    PrintTemplatesOwner owner;
    owner.Kind = 1;
    owner.OwnerId = frame.CurrentJournalId();
    owner.OwnerName = frame.CurrentJournalName().toStdString();
    owner.ChosenTemplateId = journalsframe::ChosenPrintTemplate(frame);
    // The lambdas hold the frame by reference, which works because the dialog is modal and ends
    // before this function returns. The journal is looked up at the time of the call, and its
    // choice is cleared only if it is the deleted template.
    owner.TemplateDeleted = [&frame](int32_t templateId) {
        if (JournalItem *j = frame.CurrentJournal(); j && j->Journal.PrintTemplateId == templateId)
            j->Journal.PrintTemplateId = 0;
    };
    owner.Host = frame.host();
    owner.BuildPreviewData = [&frame] {
        JournalsHost *host = frame.host();
        // Without a host the result is -1, which PreviewTemplate treats like any other failure to
        // build the data.
        return host ? journalsframe::BuildReportData(*host, journalsframe::ReportSourceOf(frame, true)) : -1;
    };
    return OpenPrintTemplates(owner, parent ? parent : &frame);
}
