/*
 * Finds, for each configured pair of journal fields, the value in the record whose moment is the
 * latest one not after the algorithm's set moment, and lets the user edit the list of pairs.
 * Execute fills MomentTime and the Value of the pairs, and GetOutValue hands them out by output
 * name. Configure opens the list dialog, which works on copies held in its lines and writes them
 * back on OK; a line is added or edited through EditDspValParam, which needs the database. Pairs
 * are saved to XML with names as well as ids, so the list can be shown without a connection.
 */
#include "Tdspvalalg.h"

#include "ArifmCfg.h"
#include "Rpdialogs.h"
#include "Rpglobals.h"
#include "Rpmain.h"
#include "Rpxml.h"
#include "Tdspalgdm.h"
#include "Tdspfield.h"

#include "Platform/Log.h"
#include "Platform/MessageBox.h"
#include "Platform/Report/Template.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace jreports {

namespace rp = platform::report;

namespace {

// The wait cursor of a database read.
class SqlWaitCursor {
  public:
    // Override cursors form a stack, so each one set must be restored once. Without a widget
    // application there is no cursor to set, and set_ stays false so that the destructor restores
    // nothing.
    SqlWaitCursor() {
        if (qobject_cast<QApplication *>(QCoreApplication::instance()))
            QApplication::setOverrideCursor(Qt::BusyCursor), set_ = true;
    }
    ~SqlWaitCursor() {
        if (set_)
            QApplication::restoreOverrideCursor();
    }

  private:
    bool set_ = false;
};

void showDspError(const QString &text) {
    ReportMessageBox(text, QStringLiteral("Ошибка!"), platform::MB_ICONERROR);
}

// A failed run of a journal algorithm: one event of level 3 (and a log line).
void registerDspFailure(const QString &algName, const QString &text) {
    // The log line carries the algorithm's name; the event gets the text alone.
    platform::log::warning((algName + ": " + text).toStdString());
    RegisterReportEvent(evDebug, text);
}

// Must build the same name as TDspField::AttrName, since both look up attributes of the same
// record root.
QString fieldName(int32_t id) {
    return QStringLiteral("F") + QString::number(id);
}

} // namespace

// The algorithm ------------------------------------------------------------------------------------

const TAlgClassInfo &TDspValAlg::Info() {
    // Built once, on the first call, and shared by all instances of the algorithm. GetOutValue
    // takes the first common output to be the moment, so an output added to CmnOuts must go after
    // it.
    static const TAlgClassInfo info = [] {
        TAlgClassInfo i;
        i.ClassName = QStringLiteral("TDspValAlg");
        i.ShortName = QStringLiteral("ЗначОперЖурн");
        i.Caption = QStringLiteral("Значения из оперативных журналов");
        i.ImageIndex = 22;
        i.CmnOuts = {{"ЗадВремя", "Заданный момент времени"}};
        return i;
    }();
    return info;
}

TDspValAlg::TDspValAlg() : TAlgoritm(Info()) {
    InitMomentSetting(Moment);
}

QString TDspValAlg::GetOutRefText(const QTreeWidgetItem *item) const {
    const int kind = ItemKind(item);
    if (kind != ikOut && kind != ikCommonOut)
        return {};
    // Column 0 of an output item holds the output's name, so an algorithm named A with an output X
    // gives [A.X]. Other kinds of item have no reference and give an empty string.
    return "[" + AlgName + "." + item->text(0) + "]";
}

void TDspValAlg::ShowInTree() {
    ShowAlgItem(
        [this] {
            // The children are made in the order of DspValParams, which is also the order in which
            // DropOnCell writes their references. The second column shows the ids, for example
            // Ж5_П12 for journal 5 and value field 12.
            for (const TDspValParam &v : DspValParams) {
                auto *it = new QTreeWidgetItem(TreeItem,
                                               {v.OutName(), QStringLiteral("Ж") + QString::number(v.JrnlId) +
                                                                 QStringLiteral("_П") + QString::number(v.ValFieldId)});
                SetItemKind(it, ikOut);
                SetItemData(it, this);
            }
        },
        true);
}

int TDspValAlg::Configure(bool isNew) {
    // The dialog changes the algorithm itself, and only when it is accepted, so nothing has to be
    // undone on mrCancel.
    TfrmDspValAlgCfg dlg(*this, isNew, RpMain);
    return dlg.exec() == QDialog::Accepted ? mrOk : mrCancel;
}

void TDspValAlg::SaveToXml(pugi::xml_node node) const {
    SaveMomentToXml(Moment, node, "Moment");
    pugi::xml_node list = node.append_child("DspValParams");
    // The descriptions are stored beside the ids because the configuration dialog fills its
    // columns from them and does not query the database. Value is a result of Execute and is not
    // saved.
    for (const TDspValParam &v : DspValParams) {
        pugi::xml_node e = list.append_child("DspValParam");
        xml::setInt(e, "JrnlId", v.JrnlId);
        xml::setText(e, "JrnlDescrp", v.JrnlDescrp);
        xml::setInt(e, "MomFieldId", v.MomFieldId);
        xml::setText(e, "MomFieldDescrp", v.MomFieldDescrp);
        xml::setInt(e, "ValFieldId", v.ValFieldId);
        xml::setText(e, "ValFieldDescrp", v.ValFieldDescrp);
    }
}

void TDspValAlg::LoadFromXml(const pugi::xml_node &node, bool readName) {
    // The name is replaced only when the caller asks for it and the attribute exists; otherwise
    // AlgName stays as it was.
    if (readName && node.attribute("AlgName"))
        AlgName = xml::text(node.attribute("AlgName"));
    LoadMomentFromXml(Moment, node, "Moment");
    // The old pairs go first, so loading replaces the list and a node without DspValParams leaves
    // it empty.
    DspValParams.clear();
    const pugi::xml_node list = node.child("DspValParams");
    for (pugi::xml_node e = list.first_child(); e; e = e.next_sibling()) {
        // Comments and stray text between the elements are also children in pugixml and must not
        // become pairs.
        if (e.type() != pugi::node_element)
            continue;
        TDspValParam v;
        // Catches the error for each number on its own, so one bad id does not lose the rest of
        // the pair or the pairs after it.
        auto readInt = [&](const char *name, int32_t &out) {
            try {
                xml::readInt(e, name, out);
            } catch (const xml::EXmlValue &) {
                // a number that does not read keeps 0
            }
        };
        readInt("JrnlId", v.JrnlId);
        xml::readText(e, "JrnlDescrp", v.JrnlDescrp);
        readInt("MomFieldId", v.MomFieldId);
        xml::readText(e, "MomFieldDescrp", v.MomFieldDescrp);
        readInt("ValFieldId", v.ValFieldId);
        xml::readText(e, "ValFieldDescrp", v.ValFieldDescrp);
        DspValParams.push_back(v);
    }
}

void TDspValAlg::Execute() {
    double begin = 0, end = 0;
    GetIntervalBounds(begin, end);
    // The moment is worked out before the early return, so the common output has its value even
    // when no pairs are configured.
    MomentTime = ResolveMoment(Moment, begin, end);
    if (DspValParams.empty())
        return;
    // Cleared before the connection is tried: a run that fails early then leaves empty values, not
    // those of the run before.
    for (TDspValParam &v : DspValParams)
        v.Value.clear();
    TDspAlgDMOwner dm;
    // A missing settings file or a failed connection is registered and ends the run quietly, with
    // the values empty. An error during the queries further down is thrown to the caller instead.
    if (!dm->IniFileExists()) {
        registerDspFailure(AlgName, QString::fromUtf8(kNoDspIniText));
        return;
    }
    dm->ReadDBSettings();
    if (!dm->Connect(false)) {
        registerDspFailure(AlgName, QString::fromUtf8(kDspConnectText) + dm->LastError);
        return;
    }
    try {
        dm->IBTr.StartTransaction();
        for (TDspValParam &v : DspValParams) {
            // Cancelling leaves both loops without an exception, so the transaction is still
            // committed and the values found so far remain.
            if (BuildCancelled)
                break;
            // Made once for each pair, as the same attribute is looked up in every record of the
            // journal.
            const std::string momAttr = fieldName(v.MomFieldId).toStdString();
            const std::vector<fb::Row> kind =
                dm->Query("SELECT DATA_TYPE FROM DOC_FIELDS WHERE ID = ?;", {int64_t(v.ValFieldId)});
            // The value field is not in the database, so this pair keeps its empty value and the
            // others go on.
            if (kind.empty())
                continue;
            const int dataType = static_cast<int>(fb::asInt(kind[0][0]));
            // The statement is local to the loop body, so it is destroyed before Commit, and
            // before Rollback when an exception leaves the loop.
            fb::Statement records(dm->IBTr.tr(), "SELECT XML_ATTRIBUTES FROM DOC_RECORDS WHERE ID_DOC_TYPE = ?;");
            records.setInt(0, v.JrnlId);
            records.execute();
            // Zero means that no record has been taken yet. The rows come without an ORDER BY, so
            // each one has to be compared with the best so far.
            double best = 0;
            while (!BuildCancelled && records.fetch()) {
                if (records.isNull(0))
                    continue;
                if (!dm->LoadXml(records.getBlob(0)))
                    continue;
                // The node points into XMLDoc and holds only until the next record is loaded, so
                // whatever is needed from it must be copied into strings within this pass.
                const pugi::xml_node root = dm->XMLDoc.document_element();
                const pugi::xml_attribute a = root.attribute(momAttr.c_str());
                // A record with no moment is passed over, but a moment that is filled in and does
                // not convert stops the whole run with an error that quotes the text.
                if (!a || !*a.value())
                    continue;
                const QString text = QString::fromUtf8(a.value());
                double m = 0;
                if (!DspTextToDateTime(text, m))
                    throw std::runtime_error("'" + text.toStdString() + "' не является правильной датой и временем");
                // Keeps the nearest moment at or before MomentTime. With MomentTime 100.5 and
                // records at 100.25, 100.75 and 100.4, the first is taken, the second is too late,
                // and the third wins as 0.1 is less than 0.25. The comparison is strict, so of
                // records with equal moments the first one fetched stays.
                if (m <= MomentTime && MomentTime - m < MomentTime - best) {
                    best = m;
                    // A data kind that CreateDspField does not know gives no object, and the value
                    // stays empty.
                    if (std::unique_ptr<TDspField> field = CreateDspField(dataType)) {
                        field->Id = v.ValFieldId;
                        field->LoadFromNode(root);
                        // For a memo of several lines Text is only the first line with dots, so
                        // the whole text is taken. The kind is tested too because an icon field
                        // also fills FullText, with its Icon attribute, and there the description
                        // in Text is wanted.
                        v.Value = dataType == dkMemo && !field->FullText.isEmpty() ? field->FullText : field->Text;
                    }
                }
            }
        }
        dm->IBTr.Commit();
        dm->XMLDoc.reset();
    } catch (const std::exception &e) {
        // The transaction is closed and the document dropped before the error goes on with the
        // algorithm's name in front, so the caller has nothing to clean up here. Pairs finished
        // before the error keep their values.
        dm->IBTr.Rollback();
        dm->XMLDoc.reset();
        throw std::runtime_error(("Ошибка при запросе данных для алгоритма '" + AlgName + "'\nиз БД диспетчера:\n").toStdString() +
                                 e.what());
    }
}

QVariant TDspValAlg::GetOutValue(const QString &rest) {
    // Compared before the pairs, so a pair whose output name equals that of the common output
    // could not be reached.
    if (rest == GetCmnOuts()[0].ShortName)
        return MomentTime;
    // With equal output names the first pair in the list answers. A name that matches none gives
    // EmptyDataSymb, while a known pair without a fitting record gives its empty Value.
    for (const TDspValParam &v : DspValParams)
        if (v.OutName() == rest)
            return v.Value;
    return EmptyDataSymb;
}

bool TDspValAlg::DropOnCell(QTreeWidgetItem *item, const QPoint &pos) {
    TAlgHost *host = AlgHost();
    // Here pos counts cells, x for the column and y for the row; it is turned into screen
    // coordinates only to place the question below.
    if (!host || !item || !host->CellHasItemAt(pos.x(), pos.y()))
        return false;
    rp::Template &t = host->ReportTemplate();
    const int sheet = host->DesignerWorksheet();
    const int index = host->CellItemAt(pos.x(), pos.y());
    if (index < 0 || sheet < 0 || sheet >= t.worksheetCount())
        return false;
    const int kind = ItemKind(item);
    // A single output goes straight into the cell as a reference, with no question asked.
    if (kind == ikOut || kind == ikCommonOut) {
        rp::Workbook::UpdateGuard guard(t);
        t.worksheet(sheet).setValue(index, rp::CellValue::string(GetOutRefText(item)));
        return true;
    }
    // Past this point only the algorithm's own item is accepted, and it stands for all its outputs
    // at once.
    if (item != TreeItem)
        return false;
    // Copied before the question is shown; its left and top are where the table starts.
    const rp::Rect cell = t.worksheet(sheet).range(index).rect;
    const QPoint screen = host->GridToScreen(pos);
    int direction = 0;
    bool codes = false;
    if (AskDropAction(screen.x(), screen.y(), false, false, direction, codes) != mrOk)
        return false;
    QStringList refs;
    // Collects one row of references from the child items. A child that is not an output would add
    // an empty string, as GetOutRefText returns one for it.
    for (int i = 0; i < item->childCount(); ++i)
        refs << GetOutRefText(item->child(i));
    WriteDropTable({refs}, cell.left, cell.top, direction == 1);
    return true;
}

// The value dialog ---------------------------------------------------------------------------------

int EditDspValParam(TDspValParam &value, bool adding) {
    // Declared before the dialog and so destroyed after it. The dialog runs queries from its
    // constructor on, so the connection has to be open before it is built.
    TDspAlgDMOwner dm;
    if (!dm->IniFileExists()) {
        showDspError(QString::fromUtf8(kNoDspIniText));
        return mrCancel;
    }
    dm->ReadDBSettings();
    if (!dm->Connect(true))
        return mrCancel;
    // The parent is the active modal window when there is one, normally the configuration dialog,
    // so that this dialog opens above it and not behind.
    TfrmDspValCfgAdd dlg(value, adding, QApplication::activeModalWidget() ? QApplication::activeModalWidget() : RpMain);
    return dlg.exec() == QDialog::Accepted ? mrOk : mrCancel;
}

// Draws the item as its style does, then covers the check box with a radio button. The model still
// holds ordinary check states; that only one of them is set is the work of markOnly, not of this
// class.
void TRadioItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const {
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QWidget *w = opt.widget;
    QStyle *style = w ? w->style() : QApplication::style();
    const bool checkable = opt.features & QStyleOptionViewItem::HasCheckIndicator;
    const Qt::CheckState state = opt.checkState;
    // The state is saved above and cleared here so that no tick is painted, while the check
    // indicator feature stays on, which keeps its place in the item's layout.
    if (checkable)
        opt.checkState = Qt::Unchecked;
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, w);
    if (!checkable)
        return;
    QStyleOptionButton radio;
    radio.rect = style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, w);
    // Wipes out the box just drawn; without it the square frame would show around the round
    // button.
    painter->fillRect(radio.rect, opt.palette.base());
    radio.state = QStyle::State_Enabled | (state == Qt::Checked ? QStyle::State_On : QStyle::State_Off);
    radio.palette = opt.palette;
    style->drawPrimitive(QStyle::PE_IndicatorRadioButton, &radio, painter, w);
}

namespace {
// Role under which an item of either field list keeps its DOC_FIELDS id. FormShow finds the item
// by it and BtnOkClick reads it back.
constexpr int kIdRole = Qt::UserRole + 10;

QTreeWidget *radioList(QWidget *parent, const char *name) {
    auto *t = new QTreeWidget(parent);
    t->setObjectName(name);
    t->setHeaderHidden(true);
    t->setRootIsDecorated(false);
    t->setColumnCount(1);
    // A view does not own its delegate, so the list is made its parent to have it deleted together
    // with the list.
    t->setItemDelegate(new TRadioItemDelegate(t));
    return t;
}
} // namespace

TfrmDspValCfgAdd::TfrmDspValCfgAdd(TDspValParam &value, bool adding, QWidget *parent)
    : QDialog(parent), value_(value), adding_(adding) {
    setObjectName("frmDspValCfgAdd");
    setWindowTitle(adding ? QStringLiteral("Добавление значения журнала") : QStringLiteral("Свойства значения журнала"));
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(new QLabel(QStringLiteral("Журнал"), this));
    CmbBoxJrnl = new QComboBox(this);
    CmbBoxJrnl->setObjectName("CmbBoxJrnl");
    lay->addWidget(CmbBoxJrnl);
    lay->addWidget(new QLabel(QStringLiteral("Поле, соответствующее моменту времени"), this));
    ElTrFieldMom = radioList(this, "ElTrFieldMom");
    lay->addWidget(ElTrFieldMom, 1);
    lay->addWidget(new QLabel(QStringLiteral("Поле, соответствующее значению"), this));
    ElTrFieldVal = radioList(this, "ElTrFieldVal");
    lay->addWidget(ElTrFieldVal, 1);
    lay->addWidget(OkCancelButtons(this, BtnOk, BtnCncl, false));
    BtnOk->setObjectName("BtnOk");
    BtnCncl->setObjectName("BtnCncl");
    // Stays off until a journal and both fields are chosen, and so remains off if the journals
    // cannot be read.
    BtnOk->setEnabled(false);
    setFixedSize(380, 420);
    connect(BtnOk, &QPushButton::clicked, this, &TfrmDspValCfgAdd::BtnOkClick);
    // Connected before readJournals and FormShow run, because FormShow relies on this signal to
    // fill the field lists.
    connect(CmbBoxJrnl, &QComboBox::currentIndexChanged, this, &TfrmDspValCfgAdd::CmbBoxJrnlChange);
    for (QTreeWidget *list : {ElTrFieldMom, ElTrFieldVal})
        connect(list, &QTreeWidget::itemChanged, this, [this, list](QTreeWidgetItem *item) {
            // Setting check states in code raises itemChanged as well. Without this test markOnly
            // would call itself again through the signal.
            if (marking_)
                return;
            if (item->checkState(0) == Qt::Checked)
                markOnly(list, item);
            // Also reached when the user clears the marked item, which leaves the list with no
            // choice and turns OK off.
            UpdateButtons();
        });
    readJournals();
    FormShow();
}

void TfrmDspValCfgAdd::readJournals() {
    if (!DspAlgDM)
        return;
    SqlWaitCursor wait;
    // The first addItem would make the box select an entry and load its fields. With signals
    // blocked, and the index put back to -1 at the end, the later choice in FormShow is a real
    // change and loads them once.
    const QSignalBlocker block(CmbBoxJrnl);
    try {
        DspAlgDM->IBTr.StartTransaction();
        for (const fb::Row &r : DspAlgDM->Query("SELECT ID, NAME FROM DOC_TYPES ORDER BY NUMBER;"))
            CmbBoxJrnl->addItem(DspText(r[1]), QVariant::fromValue<qint32>(static_cast<int32_t>(fb::asInt(r[0]))));
        DspAlgDM->IBTr.Commit();
    } catch (const std::exception &e) {
        DspAlgDM->IBTr.Rollback();
        showDspError(QStringLiteral("Ошибка при чтении списка журналов:\n") + QString::fromStdString(e.what()));
    }
    CmbBoxJrnl->setCurrentIndex(-1);
}

void TfrmDspValCfgAdd::markOnly(QTreeWidget *list, QTreeWidgetItem *item) {
    marking_ = true;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QTreeWidgetItem *it = list->topLevelItem(i);
        // Clicking B while A is marked ends with B alone checked. The pass runs with marking_ set,
        // so the handler ignores the changes it makes.
        it->setCheckState(0, it == item ? Qt::Checked : Qt::Unchecked);
    }
    marking_ = false;
}

QTreeWidgetItem *TfrmDspValCfgAdd::MarkedItem(QTreeWidget *list) {
    // At most one item is expected to be checked, as markOnly clears the rest; null means nothing
    // is chosen.
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->checkState(0) == Qt::Checked)
            return list->topLevelItem(i);
    return nullptr;
}

void TfrmDspValCfgAdd::FormShow() {
    if (adding_) {
        if (CmbBoxJrnl->count() == 0)
            return;
        // The index goes from -1 to 0, and the signal runs CmbBoxJrnlChange before this call
        // returns, so both lists are already filled on the next line.
        CmbBoxJrnl->setCurrentIndex(0);
        if (ElTrFieldMom->topLevelItemCount() > 0)
            markOnly(ElTrFieldMom, ElTrFieldMom->topLevelItem(0));
        if (ElTrFieldVal->topLevelItemCount() > 0)
            markOnly(ElTrFieldVal, ElTrFieldVal->topLevelItem(0));
    } else {
        // A journal that is no longer in the database leaves the box without a choice, both lists
        // empty and OK disabled, until the user picks another.
        const int j = CmbBoxJrnl->findData(QVariant::fromValue<qint32>(value_.JrnlId));
        if (j < 0)
            return;
        CmbBoxJrnl->setCurrentIndex(j);
        // Marks the saved field and scrolls to it. If the field has gone from the journal, nothing
        // is marked and the user has to choose again before OK is enabled.
        auto mark = [this](QTreeWidget *list, int32_t id) {
            for (int i = 0; i < list->topLevelItemCount(); ++i)
                if (list->topLevelItem(i)->data(0, kIdRole).toInt() == id) {
                    markOnly(list, list->topLevelItem(i));
                    list->scrollToItem(list->topLevelItem(i));
                    return;
                }
        };
        mark(ElTrFieldMom, value_.MomFieldId);
        mark(ElTrFieldVal, value_.ValFieldId);
    }
    UpdateButtons();
}

void TfrmDspValCfgAdd::CmbBoxJrnlChange() {
    // The items of the old journal are removed first, so a failed read cannot leave them under the
    // new journal's name.
    marking_ = true;
    ElTrFieldMom->clear();
    ElTrFieldVal->clear();
    marking_ = false;
    if (CmbBoxJrnl->currentIndex() >= 0 && DspAlgDM) {
        SqlWaitCursor wait;
        // Each new item raises itemChanged as its data is set; the flag holds back the handler
        // until both lists are complete.
        marking_ = true;
        try {
            DspAlgDM->IBTr.StartTransaction();
            const int64_t journal = CmbBoxJrnl->currentData().toInt();
            for (const fb::Row &r : DspAlgDM->Query(
                     "SELECT ID, NAME, DATA_TYPE FROM DOC_FIELDS WHERE ID_DOC_TYPE = ? ORDER BY NUMBER;", {journal})) {
                const int id = static_cast<int>(fb::asInt(r[0]));
                const int kind = static_cast<int>(fb::asInt(r[2]));
                auto add = [&](QTreeWidget *list) {
                    auto *it = new QTreeWidgetItem(list, {DspText(r[1])});
                    it->setData(0, kIdRole, id);
                    it->setFlags((it->flags() | Qt::ItemIsUserCheckable) & ~Qt::ItemIsAutoTristate);
                    it->setCheckState(0, Qt::Unchecked);
                };
                add(ElTrFieldVal);
                // Every field can be the value, but only date and time kinds can be the moment. A
                // journal with a string field and a date field gives two items in the value list
                // and one in the moment list.
                if (kind == dkDate || kind == dkTime || kind == dkDateTime)
                    add(ElTrFieldMom);
            }
            DspAlgDM->IBTr.Commit();
        } catch (const std::exception &e) {
            DspAlgDM->IBTr.Rollback();
            // Lowered before the message box, which runs its own event loop.
            marking_ = false;
            showDspError(QStringLiteral("Ошибка при чтении полей журнала:\n") + QString::fromStdString(e.what()));
        }
        marking_ = false;
    }
    UpdateButtons();
}

void TfrmDspValCfgAdd::UpdateButtons() {
    BtnOk->setEnabled(CmbBoxJrnl->currentIndex() >= 0 && MarkedItem(ElTrFieldMom) && MarkedItem(ElTrFieldVal));
}

void TfrmDspValCfgAdd::BtnOkClick() {
    QTreeWidgetItem *mom = MarkedItem(ElTrFieldMom), *val = MarkedItem(ElTrFieldVal);
    // Repeats the condition of UpdateButtons, so the pointers used below are known not to be null.
    if (CmbBoxJrnl->currentIndex() < 0 || !mom || !val)
        return;
    // The value is written only here, after all checks, so Cancel leaves it as it was. The names
    // shown now are saved with the ids.
    value_.JrnlId = CmbBoxJrnl->currentData().toInt();
    value_.JrnlDescrp = CmbBoxJrnl->currentText();
    value_.MomFieldId = mom->data(0, kIdRole).toInt();
    value_.MomFieldDescrp = mom->text(0);
    value_.ValFieldId = val->data(0, kIdRole).toInt();
    value_.ValFieldDescrp = val->text(0);
    accept();
}

// The configuration dialog -------------------------------------------------------------------------

namespace {
// A list line that carries its own copy of a pair, so moving the line moves the pair with it and
// the dialog needs no second list to keep in step.
class TDspValLine : public QTreeWidgetItem {
  public:
    explicit TDspValLine(const TDspValParam &v) : Value(v) {}
    // The base clone would make a plain item without the pair, and LineValue casts lines to this
    // type unchecked.
    QTreeWidgetItem *clone() const override {
        auto *c = new TDspValLine(Value);
        for (int i = 0; i < columnCount(); ++i)
            c->setText(i, text(i));
        return c;
    }
    TDspValParam Value;
};
} // namespace

TDspValList::TDspValList(QWidget *parent) : QTreeWidget(parent) {
    setRootIsDecorated(false);
    setDragEnabled(true);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::InternalMove);
    setDefaultDropAction(Qt::MoveAction);
    setSelectionMode(QAbstractItemView::SingleSelection);
}

// The line takes the index the target had before the move. In A B C D, A dropped on C gives B C A
// D, after the target, and D dropped on B gives A D B C, before it. Nothing happens without a
// target or when a line is dropped on itself.
void TDspValList::MoveLine(QTreeWidgetItem *line, QTreeWidgetItem *target) {
    if (!line || !target || line == target)
        return;
    const int to = indexOfTopLevelItem(target);
    QTreeWidgetItem *taken = takeTopLevelItem(indexOfTopLevelItem(line));
    if (!taken || to < 0)
        return;
    insertTopLevelItem(to, taken);
    setCurrentItem(taken);
}

void TDspValList::dragMoveEvent(QDragMoveEvent *event) {
    QTreeWidget::dragMoveEvent(event);
    // addLine takes the drop flag off the lines, so the base class may refuse a position right on
    // one. Any position over a line is accepted here, as MoveLine needs a target line.
    if (itemAt(event->position().toPoint()))
        event->acceptProposedAction();
}

void TDspValList::dropEvent(QDropEvent *event) {
    QTreeWidgetItem *target = itemAt(event->position().toPoint());
    // With single selection the line being dragged is the current one. A drop below the last line
    // finds no target, and MoveLine leaves the order alone.
    QTreeWidgetItem *line = currentItem();
    // Handled here and never removed by the drag's end.
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
    MoveLine(line, target);
}

TfrmDspValAlgCfg::TfrmDspValAlgCfg(TDspValAlg &algorithm, bool adding, QWidget *parent)
    : QDialog(parent), Algorithm(algorithm) {
    setObjectName("frmDspValAlgCfg");
    setWindowTitle((adding ? QStringLiteral("Добавление") : QStringLiteral("Свойства")) + QStringLiteral(" алгоритма '") +
                   algorithm.AlgName + QStringLiteral("'"));
    auto *lay = new QVBoxLayout(this);
    PgCtrl = new QTabWidget(this);
    PgCtrl->setObjectName("PgCtrl");
    TabMoment = new QWidget;
    auto *ml = new QVBoxLayout(TabMoment);
    fMoment = new TfrmMoment(TabMoment);
    fMoment->setObjectName("fMoment");
    ml->addWidget(fMoment);
    ml->addStretch();
    PgCtrl->addTab(TabMoment, QStringLiteral("Момент времени"));
    TabJrnls = new QWidget;
    auto *jl = new QVBoxLayout(TabJrnls);
    ToolBar = new QToolBar(TabJrnls);
    ToolBar->setObjectName("ToolBar");
    ToolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    actAddVal = new QAction(QStringLiteral("Добавить"), this);
    actAddVal->setObjectName("actAddVal");
    actAddVal->setShortcut(QKeySequence(Qt::Key_Insert));
    actDelVal = new QAction(QStringLiteral("Удалить"), this);
    actDelVal->setObjectName("actDelVal");
    actDelVal->setShortcut(QKeySequence(Qt::Key_Delete));
    actEditVal = new QAction(QStringLiteral("Свойства"), this);
    actEditVal->setObjectName("actEditVal");
    actEditVal->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    for (QAction *a : {actAddVal, actDelVal, actEditVal}) {
        // The shortcuts work only while the focus is inside TabJrnls, so Delete pressed in a field
        // of the moment tab does not remove a journal line. For this the actions must be added to
        // the tab as well as to the toolbar.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        ToolBar->addAction(a);
        TabJrnls->addAction(a);
    }
    jl->addWidget(ToolBar);
    ElTrJrnls = new TDspValList(TabJrnls);
    ElTrJrnls->setObjectName("ElTrJrnls");
    ElTrJrnls->setColumnCount(3);
    ElTrJrnls->setHeaderLabels({QStringLiteral("Журнал"), QStringLiteral("Поле момента"), QStringLiteral("Поле значения")});
    ElTrJrnls->headerItem()->setToolTip(0, QStringLiteral("Оперативный журнал"));
    ElTrJrnls->headerItem()->setToolTip(1, QStringLiteral("Поле, соответствующее моменту времени"));
    ElTrJrnls->headerItem()->setToolTip(2, QStringLiteral("Поле, соответствующее значению"));
    ElTrJrnls->header()->resizeSection(0, 170);
    ElTrJrnls->header()->resizeSection(1, 150);
    jl->addWidget(ElTrJrnls, 1);
    PgCtrl->addTab(TabJrnls, QStringLiteral("Оперативные журналы"));
    lay->addWidget(PgCtrl, 1);
    lay->addWidget(OkCancelButtons(this, BtnOk, BtnCncl, false));
    BtnOk->setObjectName("BtnOk");
    BtnCncl->setObjectName("BtnCncl");
    setSizeGripEnabled(true);
    setMinimumSize(480, 360);
    resize(560, 400);

    connect(actAddVal, &QAction::triggered, this, &TfrmDspValAlgCfg::actAddValExecute);
    connect(actDelVal, &QAction::triggered, this, &TfrmDspValAlgCfg::actDelValExecute);
    connect(actEditVal, &QAction::triggered, this, &TfrmDspValAlgCfg::actEditValExecute);
    // Goes through the action and not straight to the method, so a disabled action also ignores
    // the double click.
    connect(ElTrJrnls, &QTreeWidget::itemDoubleClicked, this, [this] { actEditVal->trigger(); });
    connect(ElTrJrnls, &QTreeWidget::itemSelectionChanged, this, &TfrmDspValAlgCfg::UpdateActions);
    connect(BtnOk, &QPushButton::clicked, this, &TfrmDspValAlgCfg::BtnOkClick);
    connect(fMoment->Timer, &QTimer::timeout, this, &TfrmDspValAlgCfg::fMomentTimerTimer);

    algorithm.GetIntervalBounds(fMoment->ParentBegin, fMoment->ParentEnd);
    fMoment->ShowSetting(algorithm.Moment);
    // Each pair is copied into its line, and the algorithm's own list is not touched until OK.
    for (const TDspValParam &v : algorithm.DspValParams)
        addLine(v, ElTrJrnls->topLevelItemCount());
    // The dialog opens with no line selected, so the edit and delete actions start disabled and a
    // first added line goes to the end.
    ElTrJrnls->setCurrentItem(nullptr);
    ElTrJrnls->clearSelection();
    UpdateActions();
    CentreOnMainForm(*this);
}

TDspValParam &TfrmDspValAlgCfg::LineValue(QTreeWidgetItem *line) {
    // The cast is unchecked and holds because the lines of ElTrJrnls are created in addLine. An
    // item put in by other means would break it.
    return static_cast<TDspValLine *>(line)->Value;
}

void TfrmDspValAlgCfg::showLine(QTreeWidgetItem *line) {
    const TDspValParam &v = LineValue(line);
    line->setText(0, v.JrnlDescrp);
    line->setText(1, v.MomFieldDescrp);
    line->setText(2, v.ValFieldDescrp);
}

QTreeWidgetItem *TfrmDspValAlgCfg::addLine(const TDspValParam &value, int index) {
    auto *line = new TDspValLine(value);
    // Lines can be dragged but take no drops on themselves, so the base class does not offer to
    // nest one line in another; BtnOkClick reads top-level lines only.
    line->setFlags((line->flags() | Qt::ItemIsDragEnabled) & ~Qt::ItemIsDropEnabled);
    showLine(line);
    ElTrJrnls->insertTopLevelItem(index, line);
    return line;
}

void TfrmDspValAlgCfg::fMomentTimerTimer() {
    // The bounds are asked for again on each tick, so the hint follows the algorithm's interval if
    // it changes while the dialog is open.
    Algorithm.GetIntervalBounds(fMoment->ParentBegin, fMoment->ParentEnd);
    fMoment->UpdateHint();
}

void TfrmDspValAlgCfg::UpdateActions() {
    const bool selected = !ElTrJrnls->selectedItems().isEmpty();
    actDelVal->setEnabled(selected);
    actEditVal->setEnabled(selected);
}

void TfrmDspValAlgCfg::actAddValExecute() {
    TDspValParam v;
    // The new pair lives in a local variable until it is accepted, so cancelling adds no line.
    if (EditDspValParam(v, true) != mrOk)
        return;
    const QList<QTreeWidgetItem *> sel = ElTrJrnls->selectedItems();
    // The new line goes right after the selected one: with the second of four lines selected,
    // index 1, it is put at index 2. With no selection it goes to the end.
    const int index = sel.isEmpty() ? ElTrJrnls->topLevelItemCount() : ElTrJrnls->indexOfTopLevelItem(sel.first()) + 1;
    QTreeWidgetItem *line = addLine(v, index);
    ElTrJrnls->clearSelection();
    ElTrJrnls->setCurrentItem(line);
    line->setSelected(true);
}

void TfrmDspValAlgCfg::actDelValExecute() {
    const QList<QTreeWidgetItem *> sel = ElTrJrnls->selectedItems();
    if (sel.isEmpty())
        return;
    if (ReportMessageBox(QStringLiteral("Удалить выделенный элемент из списка?"), QStringLiteral("Подтвердите удаление"),
                         platform::MB_YESNOCANCEL | platform::MB_ICONQUESTION) != platform::IDYES)
        return;
    // Deleting an item also takes it out of its tree. The pointer in sel is dead from here on and
    // must not be used again.
    delete sel.first();
    UpdateActions();
}

void TfrmDspValAlgCfg::actEditValExecute() {
    const QList<QTreeWidgetItem *> sel = ElTrJrnls->selectedItems();
    if (sel.isEmpty())
        return;
    // Edits a copy, so Cancel leaves the line as it was; on OK the copy replaces the pair and the
    // columns are written again.
    TDspValParam v = LineValue(sel.first());
    if (EditDspValParam(v, false) != mrOk)
        return;
    LineValue(sel.first()) = v;
    showLine(sel.first());
}

void TfrmDspValAlgCfg::BtnOkClick() {
    // The algorithm is first changed here, the moment and then the pairs, so closing the dialog in
    // any other way keeps the old settings.
    fMoment->ReadSetting(Algorithm.Moment);
    Algorithm.DspValParams.clear();
    // Rebuilds the list in the order of the lines on screen, so the dragged order becomes the
    // order of the outputs in the tree and in the saved XML.
    for (int i = 0; i < ElTrJrnls->topLevelItemCount(); ++i) {
        Algorithm.DspValParams.push_back(LineValue(ElTrJrnls->topLevelItem(i)));
    }
    // Called after the list is complete, because the tree items are made from DspValParams.
    Algorithm.ShowInTree();
    accept();
}

} // namespace jreports
