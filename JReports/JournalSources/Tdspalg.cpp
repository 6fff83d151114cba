/*
 * Turns chosen records of an operational journal, read from a database, into a report data set,
 * and supplies the dialogs that choose them. TDspAlg keeps the settings: RebuildDataSet derives
 * the columns from DspFields, and Execute resolves two moments before it reads records, because
 * archive values are looked up around those moments. ConfigureDspAlg opens the data module and
 * runs TfrmDspAlgCfg, which edits the settings and calls TfrmSelJRecs to add records. Both dialogs
 * show records in a TfrmJRecs list whose columns point to TDspField objects owned by the
 * configuration dialog's field tree, so that tree must outlive the columns. DspAlgDM,
 * FieldTextCache and frmDspAlgCfg are globals through which these parts reach each other.
 */
#include "Tdspalg.h"

#include "ArchiveCalls.h"
#include "ArifmCfg.h"
#include "Rpdialogs.h"
#include "Rpglobals.h"
#include "Rpmain.h"
#include "Rpxml.h"
#include "Tdspalgdm.h"
#include "Tdspfield.h"
#include "Texalgoritm.h"

#include "CommonUnits/ScramblePassword.h"
#include "CommonUnits/Tpracs.h"
#include "Platform/Cp1251.h"
#include "Platform/IniFile.h"
#include "Platform/Log.h"
#include "Platform/MessageBox.h"
#include "Platform/Report/AliasManager.h"
#include "Platform/Report/DataSet.h"
#include "Platform/Report/Template.h"

#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHelpEvent>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QTextDocument>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>
#include <cmath>
#include <sstream>

namespace jreports {

namespace rp = platform::report;

TfrmDspAlgCfg *frmDspAlgCfg = nullptr;

namespace {

// Item data slots: kTagRole carries the database id of a record or filter row, kColumnRole the
// record list column that belongs to a field item. Both lie above Qt::UserRole, clear of the roles
// Qt uses itself.
constexpr int kTagRole = Qt::UserRole + 20;
constexpr int kColumnRole = Qt::UserRole + 21;

// Shows the busy cursor for the lifetime of the object, so early returns and exceptions restore it
// too. Qt keeps override cursors on a stack; set_ makes the destructor pop exactly what the
// constructor pushed, and nothing when the process runs without a QApplication.
class SqlWaitCursor {
  public:
    SqlWaitCursor() {
        if (qobject_cast<QApplication *>(QCoreApplication::instance())) {
            QApplication::setOverrideCursor(Qt::BusyCursor);
            set_ = true;
        }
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

// Used by Execute, which then returns normally instead of opening a message box. The log line is
// prefixed with the algorithm name, the report event carries the bare text.
void registerDspFailure(const QString &algName, const QString &text) {
    platform::log::warning((algName + ": " + text).toStdString());
    RegisterReportEvent(evDebug, text);
}

// Id 17 gives F17. The same name serves as the data set column and, for a database parameter, as
// the element looked up in the record XML, so changing the scheme here breaks reading as well.
QString fieldName(int32_t id) {
    return QStringLiteral("F") + QString::number(id);
}

// Skips text and comment nodes by testing the node type. When nothing matches it returns an empty
// pugi handle, which tests false, so callers can check the result directly.
pugi::xml_node firstChild(const pugi::xml_node &root, const std::string &name) {
    for (pugi::xml_node c = root.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element && name == c.name())
            return c;
    return {};
}

// Column suffixes in the same order as Outs in Info(): time and value for moment 1, then for
// moment 2. RebuildDataSet pairs the two lists by index and StoreNearestValue computes positions
// in this one, so the order must stay in step in all three places.
const char *const kNearOuts[4] = {"_NearTime1", "_NearVal1", "_NearTime2", "_NearVal2"};

} // namespace

// The algorithm ------------------------------------------------------------------------------------

const TAlgClassInfo &TDspAlg::Info() {
    // Built once, on the first call, and kept for the rest of the run, so the returned reference
    // stays valid. Outs are repeated under each database parameter field, while the CmnOuts names
    // must match the literals tested in GetOutValue.
    static const TAlgClassInfo info = [] {
        TAlgClassInfo i;
        i.ClassName = QStringLiteral("TDspAlg");
        i.ShortName = QStringLiteral("ОперЖурнал");
        i.Caption = QStringLiteral("Оперативный журнал");
        i.ImageIndex = 21;
        i.Outs = {{"БлижВремя1", "Временная метка ближайшего значения 1"},
                  {"БлижЗнач1", "Ближайшее значение 1"},
                  {"БлижВремя2", "Временная метка ближайшего значения 2"},
                  {"БлижЗнач2", "Ближайшее значение 2"}};
        i.CmnOuts = {{"ЗадВремя1", "Заданный момент времени 1"}, {"ЗадВремя2", "Заданный момент времени 2"}};
        return i;
    }();
    return info;
}

TDspAlg::TDspAlg() : TAlgoritm(Info()) {
    InitMomentSetting(Moment1);
    InitMomentSetting(Moment2);
    for (size_t i = 0; i < VisOuts.size(); ++i)
        VisOuts[i] = true;
    ResultSet = MakeSingleResultSet(QStringLiteral("DspAlg"), ownSet_);
}

TDspAlg::~TDspAlg() {
    FreeSingleResultSet(ResultSet, ownSet_ != nullptr, AliasNode);
}

// Replaces the short name at the start of AlgName with a Latin prefix: 'ОперЖурнал2' becomes
// 'DspAlg2'. A name that does not start with the short name is appended whole.
QString TDspAlg::DataSetName() const {
    const QString rest = AlgName.startsWith(GetShortName()) ? AlgName.mid(GetShortName().size()) : AlgName;
    return QStringLiteral("DspAlg") + rest;
}

// Rebuilds columns and aliases from scratch, so it can be called repeatedly: after the dialog is
// accepted, after loading, and from Execute when there are no columns yet. The data set is renamed
// before any alias is added, because alias paths are composed from its current name. It is left
// closed; Execute opens it.
void TDspAlg::RebuildDataSet() {
    ResultSet->close();
    ResultSet->clearFields();
    TAlgHost *host = AlgHost();
    const QString name = DataSetName();
    RenameSingleResultSet(ResultSet, ownSet_ != nullptr, name);
    if (host) {
        // The alias node is created once and then reused: its children are dropped and its caption
        // is set again, so it follows a renamed algorithm without leaving a second node behind.
        // With neither a host nor an existing node, the columns are still built, just without
        // aliases.
        if (!AliasNode)
            AliasNode = &host->Aliases().addRoot(AlgName);
        AliasNode->deleteChildren();
        AliasNode->setAlias(AlgName);
    }
    const QString set = ResultSet->name() + ".";
    ResultSet->addField(QStringLiteral("Number"), rp::FieldType::Integer);
    if (AliasNode)
        AliasNode->addDataField(QStringLiteral("НомерЗап"), set + "Number");
    for (const TDspParam &p : DspFields) {
        const QString col = fieldName(p.IdField);
        rp::FieldType type = rp::FieldType::String;
        int size = 0;
        switch (p.DataType) {
        case dkInteger: type = rp::FieldType::Integer; break;
        case dkFloat: type = rp::FieldType::Float; break;
        case dkDate: type = rp::FieldType::Date; break;
        case dkTime: type = rp::FieldType::Time; break;
        case dkDateTime: type = rp::FieldType::DateTime; break;
        case dkString: size = 1000; break;
        case dkMemo: type = rp::FieldType::Memo; break;
        case dkDocument:
        case dkIcon:
        case dkPicture: size = 100; break;
        case dkDBParam: break;
        // A kind not listed here gets neither column nor alias. FillRecordRow tolerates that,
        // since it skips a field whose column index is negative.
        default: continue;
        }
        // One parameter field expands into four float columns, for id 5 F5_NearTime1, F5_NearVal1,
        // F5_NearTime2 and F5_NearVal2, grouped in an alias folder named after the field. There is
        // no plain F5 column in this case, hence the continue.
        if (p.DataType == dkDBParam) {
            rp::AliasNode *folder = AliasNode ? &AliasNode->addChild(p.DscrpField, rp::AliasType::Folder) : nullptr;
            const auto &outs = GetOuts();
            for (int i = 0; i < 4; ++i) {
                ResultSet->addField(col + kNearOuts[i], rp::FieldType::Float);
                if (folder)
                    folder->addDataField(outs[static_cast<size_t>(i)].ShortName, set + col + kNearOuts[i]);
            }
            continue;
        }
        ResultSet->addField(col, type, size);
        if (AliasNode)
            AliasNode->addDataField(p.DscrpField, set + col);
    }
    ResultSet->createDataSet();
    ResultSet->close();
}

// The tree mirrors the alias layout: plain fields are leaves and a database parameter field holds
// its four outputs as children. FindParamItem and GetOutRefText build names from column 0 of these
// items, so the texts here are part of the reference syntax.
void TDspAlg::ShowInTree() {
    ShowAlgItem(
        [this] {
            auto *number = new QTreeWidgetItem(TreeItem, {QStringLiteral("НомерЗап"), QStringLiteral("Номер записи")});
            SetItemKind(number, ikOut);
            SetItemData(number, this);
            for (const TDspParam &p : DspFields) {
                auto *it = new QTreeWidgetItem(TreeItem, {p.DscrpField, QString::number(p.IdField)});
                SetItemKind(it, ikOut);
                SetItemData(it, this);
                if (p.DataType == dkDBParam)
                    AddOutItems(nullptr, it, true);
            }
        },
        true);
}

int TDspAlg::Configure(bool isNew) {
    const int r = ConfigureDspAlg(*this, isNew);
    // The dialog changes DspFields when it is accepted, so a cancelled dialog needs no new
    // columns.
    if (r == mrOk)
        RebuildDataSet();
    return r;
}

void TDspAlg::SaveToXml(pugi::xml_node node) const {
    SaveMomentToXml(Moment1, node, "Moment1");
    SaveMomentToXml(Moment2, node, "Moment2");
    xml::setInt(node, "SearchPeriod", SearchPeriod);
    xml::setInt(node, "IdJrnl", IdJrnl);
    pugi::xml_node fields = node.append_child("DspFields");
    // List order is kept on purpose of the result: fields are read back in the same sequence and
    // that sequence gives the column order, just as the order of DspJRecs gives the row order.
    for (const TDspParam &p : DspFields) {
        pugi::xml_node e = fields.append_child("DspField");
        xml::setInt(e, "IdField", p.IdField);
        xml::setText(e, "DscrpField", p.DscrpField);
        xml::setInt(e, "DataType", p.DataType);
    }
    pugi::xml_node recs = node.append_child("DspJRecs");
    for (int32_t id : DspJRecs)
        xml::setInt(recs.append_child("DspJRec"), "Id", id);
}

void TDspAlg::LoadFromXml(const pugi::xml_node &node, bool readName) {
    if (readName && node.attribute("AlgName"))
        AlgName = xml::text(node.attribute("AlgName"));
    LoadMomentFromXml(Moment1, node, "Moment1");
    LoadMomentFromXml(Moment2, node, "Moment2");
    auto readInt = [](const pugi::xml_node &e, const char *name, int32_t &out) {
        try {
            return xml::readInt(e, name, out);
        } catch (const xml::EXmlValue &) {
            return false; // a number that does not read keeps the value
        }
    };
    readInt(node, "SearchPeriod", SearchPeriod);
    readInt(node, "IdJrnl", IdJrnl);
    // Both lists are cleared before reading, so loading replaces the old selection even when the
    // node has no DspFields or DspJRecs child.
    DspFields.clear();
    if (const pugi::xml_node fields = node.child("DspFields"))
        for (pugi::xml_node e = fields.first_child(); e; e = e.next_sibling()) {
            if (e.type() != pugi::node_element)
                continue;
            TDspParam p;
            readInt(e, "IdField", p.IdField);
            xml::readText(e, "DscrpField", p.DscrpField);
            readInt(e, "DataType", p.DataType);
            // The field is added even if one of its numbers did not read; that member then keeps
            // the initial value of TDspParam.
            DspFields.push_back(p);
        }
    DspJRecs.clear();
    if (const pugi::xml_node recs = node.child("DspJRecs"))
        for (pugi::xml_node e = recs.child("DspJRec"); e; e = e.next_sibling("DspJRec")) {
            int32_t id = 0;
            // Stricter than for fields: a record with an absent or unreadable Id is dropped, since
            // without an id there is nothing to query.
            if (e.attribute("Id") && readInt(e, "Id", id))
                DspJRecs.push_back(id);
        }
    RebuildDataSet();
}

// The moments are resolved before the first early return, so the two common outputs have their
// values even when no records are chosen or the database cannot be reached. Local time feeds those
// outputs, and the UTC copy is what the archive query and the distance comparison use.
void TDspAlg::Execute() {
    double begin = 0, end = 0;
    GetIntervalBounds(begin, end);
    Moment1Time = ResolveMoment(Moment1, begin, end);
    Moment1UTC = ArchLocalToUtc(Moment1Time);
    Moment2Time = ResolveMoment(Moment2, begin, end);
    Moment2UTC = ArchLocalToUtc(Moment2Time);
    if (DspJRecs.empty())
        return;
    // Keeps the data module for the duration of the run. FillRecordRow takes no module argument
    // and reaches it through DspAlgDM, so it must be called while this owner exists.
    TDspAlgDMOwner dm;
    if (!dm->IniFileExists()) {
        registerDspFailure(AlgName, QString::fromUtf8(kNoDspIniText));
        return;
    }
    dm->ReadDBSettings();
    if (!dm->Connect(false)) {
        registerDspFailure(AlgName, QString::fromUtf8(kDspConnectText) + dm->LastError);
        return;
    }
    if (ResultSet->fieldCount() == 0)
        RebuildDataSet();
    try {
        ResultSet->open();
        dm->IBTr.StartTransaction();
        const int number = ResultSet->fieldIndex(QStringLiteral("Number"));
        for (int32_t id : DspJRecs) {
            // Cancelling ends the loop but not the method: the transaction is committed and the
            // rows already posted stay in the data set.
            if (BuildCancelled)
                break;
            const std::vector<fb::Row> rows =
                dm->Query("SELECT XML_ATTRIBUTES FROM DOC_RECORDS WHERE ID = ?;", {int64_t(id)});
            // A record that is no longer in the database produces no row. Numbering follows the
            // rows actually added, so ids 10, 11, 12 with 11 missing are numbered 1 and 2, without
            // a gap.
            if (rows.empty())
                continue;
            const int n = ResultSet->recordCount() + 1;
            ResultSet->append();
            ResultSet->setValue(number, rp::CellValue::integer(n));
            // A record with NULL attributes still gets its row, with just the number filled in.
            if (!fb::isNull(rows[0][0]))
                FillRecordRow(DspBytes(rows[0][0]));
            ResultSet->post();
        }
        dm->IBTr.Commit();
        dm->XMLDoc.reset();
    } catch (const std::exception &e) {
        // Ends the transaction, releases the parsed record and drops the row being edited before
        // the error goes on to the caller. The new exception adds the algorithm name, which the
        // database message would not contain.
        dm->IBTr.Rollback();
        dm->XMLDoc.reset();
        ResultSet->cancel();
        throw std::runtime_error(("Ошибка при запросе данных для алгоритма '" + AlgName + "'\nиз БД диспетчера:\n").toStdString() +
                                 e.what());
    }
}

// Callback for the archive query. It copies the delivered record into the TSampleRecord passed as
// user, because FillRecordRow evaluates the answer after the call has returned. The result turns
// to 0 once the build is cancelled.
uint8_t CopyOneSample(void *user, const TSampleRecord *answer) {
    if (user && answer)
        *static_cast<TSampleRecord *>(user) = *answer;
    return BuildCancelled ? 0 : 1;
}

// Fills the cells of the row that Execute has just appended; Execute posts it afterwards. Whatever
// cannot be read, from the whole XML down to a single field, leaves its cells empty and does not
// stop the other fields.
void TDspAlg::FillRecordRow(const std::string &xmlBytes) {
    TDspAlgDM *dm = DspAlgDM;
    if (!dm || !dm->LoadXml(xmlBytes))
        return;
    const pugi::xml_node root = dm->XMLDoc.document_element();
    for (const TDspParam &p : DspFields) {
        if (BuildCancelled)
            break;
        const QString col = fieldName(p.IdField);
        if (p.DataType == dkDBParam) {
            const pugi::xml_node e = firstChild(root, col.toStdString());
            // A parameter is addressed by database alias and numeric id together. If either is
            // absent, or the id is not a number, the four cells of this field stay empty.
            if (!e || !e.attribute("DBAlias") || !e.attribute("ParamID"))
                continue;
            int32_t paramId = 0;
            if (!DspTextToInt(QString::fromUtf8(e.attribute("ParamID").value()), paramId))
                continue;
            // The archive call takes the alias as a C string in code page 1251, while pugi
            // delivers UTF-8. The converted text is held in a named variable so that c_str() stays
            // valid through both calls.
            const std::string alias = platform::toCp1251(e.attribute("DBAlias").value());
            for (int n = 1; n <= 2; ++n) {
                TSampleRecord answer{};
                // Starts as a failure code, so when the archive interface or its function is not
                // available the check below fails and nothing is stored. Only code 1 leads to a
                // value.
                int32_t code = -4;
                if (TprAccess && TprAccess->GETDBPARAMSONESAMPLEEXUTC)
                    code = TprAccess->GETDBPARAMSONESAMPLEEXUTC(alias.c_str(), 1, &paramId, n == 1 ? Moment1UTC : Moment2UTC,
                                                                3, 1, SearchPeriod, CopyOneSample, &answer);
                if (code == 1)
                    StoreNearestValue(answer, p.IdField, n);
            }
            continue;
        }
        std::unique_ptr<TDspField> f = CreateDspField(p.DataType);
        if (!f)
            continue;
        f->Id = p.IdField;
        f->LoadFromNode(root);
        // A memo column takes the full text when there is one; every other kind, and a memo
        // without it, takes Text.
        const QString text = f->DataType == dkMemo && !f->FullText.isEmpty() ? f->FullText : f->Text;
        const int index = ResultSet->fieldIndex(col);
        if (index < 0 || text.isEmpty())
            continue;
        // A text that does not convert to its column leaves the cell empty.
        switch (p.DataType) {
        case dkInteger: {
            int32_t v = 0;
            if (DspTextToInt(text, v))
                ResultSet->setValue(index, rp::CellValue::integer(v));
            break;
        }
        case dkFloat: {
            double v = 0;
            if (DspTextToFloat(text, v))
                ResultSet->setValue(index, rp::CellValue::number(v));
            break;
        }
        case dkDate:
        case dkTime:
        case dkDateTime: {
            double v = 0;
            if (DspTextToDateTime(text, v))
                ResultSet->setValue(index, rp::CellValue::dateTime(v));
            break;
        }
        default: ResultSet->setValue(index, rp::CellValue::string(text)); break;
        }
    }
}

// Picks the archive sample nearer to moment n and writes its time and value. ResultCode tells
// which neighbours are present: 1 the left, 2 the right, 3 both. At equal distance the left one
// wins. With the moment at 100.50, left at 100.48 and right at 100.51, the distances are 0.02 and
// 0.01, so the right sample is taken.
void TDspAlg::StoreNearestValue(const TSampleRecord &answer, int32_t fieldId, int n) {
    const double m = n == 1 ? Moment1UTC : Moment2UTC;
    // SearchPeriod is in minutes and record times are in days, with 1440 minutes to a day: 60
    // becomes about 0.0417.
    const double p = SearchPeriod / 1440.0;
    // A sample of quality 5 or more is never reliable, whichever query of the archive delivered it.
    const bool left = (answer.ResultCode == 1 || answer.ResultCode == 3) && answer.Left.PasspQuality < 5;
    const bool right = (answer.ResultCode == 2 || answer.ResultCode == 3) && answer.Right.PasspQuality < 5;
    const TParamDataRecord *chosen = nullptr;
    if (left && right)
        chosen = m - answer.Left.RecordTime <= answer.Right.RecordTime - m ? &answer.Left : &answer.Right;
    else if (left)
        chosen = &answer.Left;
    else if (right)
        chosen = &answer.Right;
    if (!chosen)
        return;
    // The period is applied again to the chosen sample. With 60 minutes, a sample 90 minutes away
    // (0.0625 days) is dropped and both cells stay empty. A period of 0 switches this limit off.
    if (p != 0 && std::fabs(chosen->RecordTime - m) > p)
        return;
    const QString col = fieldName(fieldId);
    // For n = 1 the suffix positions are 0 and 1, for n = 2 they are 2 and 3. Any other n would
    // read outside kNearOuts.
    const int timeCol = ResultSet->fieldIndex(col + kNearOuts[(n - 1) * 2]);
    const int valCol = ResultSet->fieldIndex(col + kNearOuts[(n - 1) * 2 + 1]);
    // Analog values are stored as floats. For any other type the first byte of the value decides:
    // nonzero gives 1, zero gives 0.
    const double value = chosen->ValueType == vtAnalog ? static_cast<double>(chosen->Value.AsFloat)
                                                        : (reinterpret_cast<const uint8_t *>(&chosen->Value)[0] != 0 ? 1 : 0);
    // The sample time goes back to local time, matching the moments shown by the common outputs.
    // It is stored as a plain number because the column was created as Float.
    ResultSet->setValue(timeCol, rp::CellValue::number(ArchUtcToLocal(chosen->RecordTime)));
    ResultSet->setValue(valCol, rp::CellValue::number(value));
}

// Serves the two common outputs, which are the same for all rows and are returned as numeric local
// times. Any other name yields an error text rather than an empty value; per-record outputs live
// in the data set.
QVariant TDspAlg::GetOutValue(const QString &rest) {
    if (rest == QStringLiteral("ЗадВремя1"))
        return Moment1Time;
    if (rest == QStringLiteral("ЗадВремя2"))
        return Moment2Time;
    return QStringLiteral("Некорректный выход алгоритма");
}

// Finds the tree item for an output name. A leaf matches by its own text, a nested output by
// 'field.output', for example 'Давление.БлижЗнач1'; a parameter field's own name matches nothing,
// because it has no value itself. With equal names the first item wins, and without a match a null
// item is passed on.
void TDspAlg::FindParamItem(const QString &rest) {
    if (!TreeItem)
        return;
    QTreeWidgetItem *found = nullptr;
    for (int i = 0; i < TreeItem->childCount() && !found; ++i) {
        QTreeWidgetItem *c = TreeItem->child(i);
        if (c->childCount() == 0) {
            if (c->text(0) == rest)
                found = c;
            continue;
        }
        for (int j = 0; j < c->childCount() && !found; ++j)
            if (c->text(0) + "." + c->child(j)->text(0) == rest)
                found = c->child(j);
    }
    SelectTreeItem(found);
}

// Builds the reference text that a drop puts into the report. Common outputs look like
// [ОперЖурнал1.ЗадВремя1]; per-record ones add braces, as in [{ОперЖурнал1.НомерЗап}], and nested
// ones include the field, as in [{ОперЖурнал1.Давление.БлижЗнач1}]. Items of another kind give an
// empty string.
QString TDspAlg::GetOutRefText(const QTreeWidgetItem *item) const {
    const int kind = ItemKind(item);
    if (kind == ikCommonOut)
        return "[" + AlgName + "." + item->text(0) + "]";
    if (kind != ikOut || !item->parent())
        return {};
    if (item->parent() == TreeItem)
        return "[{" + AlgName + "." + item->text(0) + "}]";
    return "[{" + AlgName + "." + item->parent()->text(0) + "." + item->text(0) + "}]";
}

bool TDspAlg::CanDropOnCell(QTreeWidgetItem *item, const QPoint &pos) {
    // An item with children is a parameter field, which stands for four columns and so cannot fill
    // one cell; its children can be dropped one by one.
    if (!item || item->childCount() > 0)
        return false;
    const int kind = ItemKind(item);
    return (kind == ikOut || kind == ikCommonOut) && CanDropOnSetBand(pos, ResultSet, kind == ikOut);
}

bool TDspAlg::DropOnCell(QTreeWidgetItem *item, const QPoint &pos) {
    const int kind = item ? ItemKind(item) : 0;
    if (kind != ikOut && kind != ikCommonOut)
        return false;
    return DropOnSetBand(pos, ResultSet, kind == ikOut, {GetOutRefText(item)}, false);
}

void TDspAlg::ClearResults() {
    CloseResultSet(ResultSet);
}

int ConfigureDspAlg(TDspAlg &algorithm, bool adding) {
    // Declared before the dialog and therefore destroyed after it: the dialog queries the database
    // through DspAlgDM until it closes.
    TDspAlgDMOwner dm;
    if (!dm->IniFileExists()) {
        showDspError(QString::fromUtf8(kNoDspIniText));
        return mrCancel;
    }
    dm->ReadDBSettings();
    if (!dm->Connect(true))
        return mrCancel;
    TfrmDspAlgCfg dlg(algorithm, adding, RpMain);
    return dlg.exec() == QDialog::Accepted ? mrOk : mrCancel;
}

// The record list ---------------------------------------------------------------------------------

int CompareDspTexts(const QString &a, const QString &b, int sortKind) {
    auto cmp = [](auto x, auto y) { return x < y ? -1 : (y < x ? 1 : 0); };
    auto typed = [&](auto read) -> int {
        double x = 0, y = 0;
        const bool okA = read(a, x), okB = read(b, y);
        if (okA && okB)
            return cmp(x, y);
        if (okA != okB)
            return okA ? 1 : -1; // texts that do not convert come first
        return cmp(a, b);
    };
    switch (static_cast<TDspSortKind>(sortKind)) {
    case TDspSortKind::Integer:
        return typed([](const QString &t, double &v) {
            int32_t i = 0;
            const bool ok = DspTextToInt(t, i);
            v = i;
            return ok;
        });
    case TDspSortKind::Float: return typed([](const QString &t, double &v) { return DspTextToFloat(t, v); });
    case TDspSortKind::DateTime:
    case TDspSortKind::Date:
    case TDspSortKind::Time: return typed([](const QString &t, double &v) { return DspTextToDateTime(t, v); });
    case TDspSortKind::Text: break;
    }
    return QString::localeAwareCompare(a, b) < 0 ? -1 : (QString::localeAwareCompare(a, b) > 0 ? 1 : 0);
}

QPixmap IconFromHex(const QString &hex) {
    // The icon bytes come from the database: bounded in size, read by Qt's reader under its limit.
    constexpr int kMaxIconBytes = 1 << 20;
    constexpr int kMaxIconSide = 256;
    QString h = hex.trimmed();
    // Two hex digits make one byte, so a dangling last digit is dropped. For the same reason the
    // length limit below is twice the byte limit.
    if (h.size() % 2)
        h.chop(1);
    if (h.isEmpty() || h.size() > 2 * kMaxIconBytes)
        return {};
    const std::vector<uint8_t> bytes = HexToBytes(h.toStdString());
    QByteArray data(reinterpret_cast<const char *>(bytes.data()), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "ico");
    // The dimensions are asked for before read(), so an oversized or unrecognised image is refused
    // without decoding its pixels.
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > kMaxIconSide || size.height() > kMaxIconSide)
        return {};
    const QImage image = reader.read();
    if (image.isNull())
        return {};
    // Fits the icon into 16 by 16 and keeps its proportions: 32 by 16 becomes 16 by 8. The list
    // delegate relies on this size for its text offset and row height.
    return QPixmap::fromImage(image.scaled(16, 16, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

namespace {
class TJRecItem : public QTreeWidgetItem {
  public:
    explicit TJRecItem(int32_t id) : QTreeWidgetItem(UserType) { setData(0, kTagRole, id); }
    // QTreeWidget sorts through this operator. The column comes from Qt's sortColumn(), which
    // sortItems() sets, and not from the SortColumn member. The field of that column supplies the
    // sort kind; a column without a field, or an item outside a list, compares as text.
    bool operator<(const QTreeWidgetItem &other) const override {
        auto *list = qobject_cast<TJRecsTree *>(treeWidget());
        const int column = list ? list->sortColumn() : 0;
        TDspField *f = list ? list->FieldOf(column) : nullptr;
        const int kind = f ? static_cast<int>(f->SortKind) : static_cast<int>(TDspSortKind::Text);
        return CompareDspTexts(text(column), other.text(column), kind) < 0;
    }
};
} // namespace

TJRecsTree::TJRecsTree(QWidget *parent) : QTreeWidget(parent) {
    setRootIsDecorated(false);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setItemDelegate(new TJRecsDelegate(this));
    // AddFirstColumn shrinks column 0 to zero width, which the header would not allow with its
    // usual minimum section size.
    header()->setMinimumSectionSize(0);
    header()->setSectionsClickable(true);
    header()->setSortIndicatorShown(true);
}

// Fields runs parallel to the columns and does not own its entries. Null comes back for column 0,
// for a column without a field and for an index out of range, so callers must check.
TDspField *TJRecsTree::FieldOf(int column) const {
    return column >= 0 && column < static_cast<int>(Fields.size()) ? Fields[static_cast<size_t>(column)] : nullptr;
}

int32_t TJRecsTree::RecordId(const QTreeWidgetItem *item) const {
    return item ? item->data(0, kTagRole).toInt() : 0;
}

// Gives a hint when the cell text is wider than its column, the two added spaces allowing for the
// margins. For a memo the cached text takes precedence, even if the cell fits. The shared field
// object serves as a scratch buffer here, so its Text is cleared first; otherwise the text of
// another record could show up.
QString TJRecsTree::LineHint(QTreeWidgetItem *item, int column) {
    if (!item || column < 1)
        return {};
    const QString text = item->text(column);
    if (text.isEmpty())
        return {};
    QString hint;
    if (fontMetrics().horizontalAdvance(text + QStringLiteral("  ")) > columnWidth(column))
        hint = text;
    if (TDspField *f = FieldOf(column); f && f->DataType == dkMemo) {
        f->Text.clear();
        f->LoadCachedText(RecordId(item));
        if (!f->Text.isEmpty())
            hint = f->Text;
    }
    return hint;
}

QPixmap TJRecsTree::Icon(int32_t recordId, int fieldId) {
    const QString key = TFieldTextCache::Key(recordId, fieldId);
    auto it = icons_.constFind(key);
    if (it != icons_.constEnd())
        return *it;
    QPixmap p;
    if (FieldTextCache) {
        const QString hex = FieldTextCache->Value(recordId, fieldId);
        if (!hex.isEmpty())
            p = IconFromHex(hex);
    }
    // An empty pixmap is remembered as well. Painting asks for the icon again and again, and a
    // record without a usable one would otherwise be looked up and decoded on each repaint.
    // ForgetIcons, called from Clear, drops these entries.
    icons_.insert(key, p);
    return p;
}

bool TJRecsTree::viewportEvent(QEvent *event) {
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        QTreeWidgetItem *item = itemAt(help->pos());
        const QString hint = LineHint(item, columnAt(help->pos().x()));
        if (hint.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos() + QPoint(0, 15), Qt::convertFromPlainText(hint, Qt::WhiteSpaceNormal),
                               viewport(), QRect(), 2000);
        return true;
    }
    return QTreeWidget::viewportEvent(event);
}

void TJRecsDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const {
    auto *list = qobject_cast<TJRecsTree *>(parent());
    TDspField *f = list ? list->FieldOf(index.column()) : nullptr;
    // Icon columns are drawn by hand, background and selection colours included, since the base
    // delegate is not called for them. Both branches then share the grid lines below.
    if (f && f->ColumnStyle == TDspColumnStyle::OwnerDraw && f->DataType == dkIcon) {
        const bool selected = option.state & QStyle::State_Selected;
        const QPalette &pal = option.palette;
        painter->fillRect(option.rect, selected ? pal.highlight() : pal.base());
        painter->setPen(selected ? pal.highlightedText().color() : pal.text().color());
        int x = option.rect.left() + 3;
        QTreeWidgetItem *item = list->itemFromIndex(index);
        const QPixmap icon = item ? list->Icon(list->RecordId(item), f->Id) : QPixmap();
        if (!icon.isNull()) {
            painter->drawPixmap(x, option.rect.top(), icon);
            // 16 pixels of icon plus a gap of 2. Without an icon the text starts at the left
            // margin.
            x += 18;
        }
        const QRect text(x, option.rect.top() + 1, option.rect.right() - x, option.rect.height() - 1);
        painter->drawText(text, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, index.data().toString());
    } else {
        QStyledItemDelegate::paint(painter, option, index);
    }
    painter->save();
    painter->setPen(QColor(0xD0, 0xD0, 0xD0));
    painter->drawLine(option.rect.topRight(), option.rect.bottomRight());
    painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
    painter->restore();
}

QSize TJRecsDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const {
    QSize s = QStyledItemDelegate::sizeHint(option, index);
    s.setHeight(18);
    return s;
}

TfrmJRecs::TfrmJRecs(QWidget *parent) : QWidget(parent) {
    setObjectName("JRecs");
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    ElTrJRecs = new TJRecsTree(this);
    ElTrJRecs->setObjectName("ElTrJRecs");
    lay->addWidget(ElTrJRecs);
    connect(ElTrJRecs->header(), &QHeaderView::sectionClicked, this, &TfrmJRecs::HeaderClicked);
    Clear();
}

// Drops the columns together with the field pointers, so it has to run before the objects behind
// those pointers are deleted. SortMode 0 means unsorted, 1 ascending, 2 descending.
void TfrmJRecs::Clear() {
    ElTrJRecs->clear();
    ElTrJRecs->Fields.clear();
    ElTrJRecs->ForgetIcons();
    ElTrJRecs->setColumnCount(0);
    ElTrJRecs->setHeaderHidden(true);
    ElTrJRecs->SortColumn = 1;
    ElTrJRecs->SortMode = 0;
}

void TfrmJRecs::AddFirstColumn() {
    ElTrJRecs->setColumnCount(1);
    ElTrJRecs->Fields = {nullptr};
    ElTrJRecs->headerItem()->setText(0, QString());
    ElTrJRecs->header()->resizeSection(0, 0);
}

// Adds a column and its Fields entry together, which keeps index and column number equal. An
// invisible column is created and hidden, not left out, so the returned number remains usable for
// showing it later.
int TfrmJRecs::AddColumn(TDspField *field, const QString &caption, const QString &hint, bool visible) {
    if (ElTrJRecs->columnCount() == 0)
        AddFirstColumn();
    const int c = ElTrJRecs->columnCount();
    ElTrJRecs->setColumnCount(c + 1);
    ElTrJRecs->Fields.push_back(field);
    ElTrJRecs->headerItem()->setText(c, caption);
    ElTrJRecs->headerItem()->setToolTip(c, hint);
    ElTrJRecs->header()->resizeSection(c, field ? field->Width : 100);
    ElTrJRecs->setColumnHidden(c, !visible);
    ElTrJRecs->setHeaderHidden(ElTrJRecs->columnCount() <= 1);
    return c;
}

// Takes over the columns of another list. The field objects are shared, not copied, so the
// source's fields must exist as long as this list uses them. All copied columns are visible,
// including those hidden in the source.
void TfrmJRecs::CopyColumns(const TfrmJRecs &from) {
    Clear();
    AddFirstColumn();
    const TJRecsTree *src = from.ElTrJRecs;
    for (int c = 1; c < src->columnCount(); ++c) {
        const int n = AddColumn(src->FieldOf(c), src->headerItem()->text(c), src->headerItem()->toolTip(c), true);
        // Qt reports size 0 for a hidden section, so such a column falls back to the width of its
        // field, or to 100 without one.
        ElTrJRecs->header()->resizeSection(n, src->header()->sectionSize(c) > 0 ? src->header()->sectionSize(c)
                                                                                 : (src->FieldOf(c) ? src->FieldOf(c)->Width : 100));
    }
    ElTrJRecs->SortColumn = 1;
    ElTrJRecs->SortMode = 0;
}

QTreeWidgetItem *TfrmJRecs::AddRecord(int32_t recordId) {
    auto *item = new TJRecItem(recordId);
    for (int c = 1; c < ElTrJRecs->columnCount(); ++c)
        item->setText(c, QString());
    ElTrJRecs->addTopLevelItem(item);
    return item;
}

// Each column has one field object, which is reloaded for each record and afterwards holds just
// the last one. That is why the short text is copied into the item and the full text into the
// cache under the record id. The call also overwrites the shared XMLDoc.
void TfrmJRecs::FillItem(TJRecsTree *list, QTreeWidgetItem *item, const std::string &xml) {
    if (!DspAlgDM || !DspAlgDM->LoadXml(xml))
        return;
    const pugi::xml_node root = DspAlgDM->XMLDoc.document_element();
    const int32_t id = list->RecordId(item);
    for (int c = 1; c < list->columnCount(); ++c) {
        TDspField *f = list->FieldOf(c);
        if (!f)
            continue;
        f->LoadFromNode(root);
        item->setText(c, f->Text);
        if (f->KeepsFullText && FieldTextCache)
            FieldTextCache->Put(id, f->Id, f->FullText);
    }
}

void TfrmJRecs::SortList() {
    TJRecsTree *t = ElTrJRecs;
    // In mode 0 the rows keep the order in which they were added.
    if (t->SortColumn < 1 || t->SortColumn >= t->columnCount() || t->SortMode == 0)
        return;
    t->sortItems(t->SortColumn, t->SortMode == 1 ? Qt::AscendingOrder : Qt::DescendingOrder);
}

void TfrmJRecs::HeaderClicked(int column) {
    TJRecsTree *t = ElTrJRecs;
    if (column < 1)
        return;
    // A second click on the same column reverses the direction; a new column starts ascending. A
    // column in mode 0 also becomes ascending on its first click.
    if (t->SortColumn == column)
        t->SortMode = t->SortMode == 1 ? 2 : 1;
    else {
        t->SortColumn = column;
        t->SortMode = 1;
    }
    SortList();
}

// The selection dialog ------------------------------------------------------------------------------

QString FilterValueText(const TDocFilter &filter) {
    pugi::xml_document doc;
    try {
        if (!TDspAlgDM::LoadXmlInto(doc, filter.FilterXml))
            return {};
    } catch (const std::exception &) {
        return {};
    }
    const pugi::xml_node root = doc.document_element();
    const QString beg = QString::fromUtf8(root.attribute("Beg").value());
    const QString end = QString::fromUtf8(root.attribute("End").value());
    if (filter.FilterType >= 1 && filter.FilterType <= 6)
        return " '" + beg + "'";
    if (filter.FilterType == 7)
        return "\nс '" + beg + "' по '" + end + "'";
    return {};
}

namespace {
class TFilterItem : public QTreeWidgetItem {
  public:
    using QTreeWidgetItem::QTreeWidgetItem;
    TDocFilter Filter;
};
} // namespace

TDocFilter &TfrmSelJRecs::FilterOf(QTreeWidgetItem *item) {
    // The cast is valid because readFilters creates the items of ElTrFilters as TFilterItem. An
    // item of another class must not be added to that tree.
    return static_cast<TFilterItem *>(item)->Filter;
}

TfrmSelJRecs::TfrmSelJRecs(QWidget *parent) : QDialog(parent) {
    setObjectName("frmSelJRecs");
    setWindowTitle(QStringLiteral("Журнал"));
    auto *lay = new QVBoxLayout(this);
    auto *split = new QSplitter(Qt::Horizontal, this);
    auto *panel = new QGroupBox(QStringLiteral("Фильтры"), split);
    auto *pl = new QVBoxLayout(panel);
    ElTrFilters = new QTreeWidget(panel);
    ElTrFilters->setObjectName("ElTrFilters");
    ElTrFilters->setHeaderHidden(true);
    ElTrFilters->setRootIsDecorated(false);
    pl->addWidget(ElTrFilters);
    JRecs = new TfrmJRecs(split);
    split->addWidget(panel);
    split->addWidget(JRecs);
    split->setStretchFactor(1, 1);
    split->setSizes({200, 500});
    lay->addWidget(split, 1);
    lay->addWidget(OkCancelButtons(this, BtnOk, BtnCncl, false));
    BtnOk->setObjectName("BtnOk");
    BtnCncl->setObjectName("BtnCncl");
    BtnOk->setEnabled(false);
    resize(760, 460);
    connect(BtnOk, &QPushButton::clicked, this, &TfrmSelJRecs::BtnOkClick);
    connect(JRecs->ElTrJRecs, &QTreeWidget::itemSelectionChanged, this,
            [this] { BtnOk->setEnabled(!JRecs->ElTrJRecs->selectedItems().isEmpty()); });
    // Creating items and setting their check state emits itemChanged too. loading_ holds those
    // signals back, so the records are queried once after loading and then on changes by the user.
    connect(ElTrFilters, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *, int) {
        if (!loading_)
            ReloadRecords();
    });
    // The journal must be known before readFilters, which selects filters by it; FormShow uses it
    // as the key of the saved sort.
    if (frmDspAlgCfg && frmDspAlgCfg->CmbBoxJrnl->currentIndex() >= 0)
        JournalId = frmDspAlgCfg->CmbBoxJrnl->currentData().toInt();
    readFilters();
    FormShow();
}

void TfrmSelJRecs::readFilters() {
    if (!DspAlgDM || !DspAlgDM->Connect(true))
        return;
    SqlWaitCursor wait;
    loading_ = true;
    ElTrFilters->setUpdatesEnabled(false);
    // One image for every filter.
    const QIcon filterIcon = style()->standardIcon(QStyle::SP_FileDialogDetailedView);
    try {
        DspAlgDM->IBTr.StartTransaction();
        // Rows are read by position below, so the column order of this SELECT and the r[...]
        // indexes must be changed together. The left joins keep a filter whose field or type has
        // no matching row.
        const std::vector<fb::Row> rows = DspAlgDM->Query(
            "SELECT F.ID, F.ID_DOC_FIELD, F.NAME, F.FILTER_ACTIVE, F.FILTER_TYPE, F.FILTER_XML, D.DATA_TYPE, "
            "D.NAME AS FIELD_NAME, T.DESCRIPTION FROM DOC_FILTERS F "
            "LEFT JOIN DOC_FIELDS D ON D.ID = F.ID_DOC_FIELD LEFT JOIN FILTER_TYPES T ON T.ID = F.FILTER_TYPE "
            "WHERE F.ID_DOC_TYPE = ? ORDER BY F.NUMBER;",
            {int64_t(JournalId)});
        for (const fb::Row &r : rows) {
            auto *it = new TFilterItem(ElTrFilters, {DspText(r[2])});
            it->setFlags((it->flags() | Qt::ItemIsUserCheckable) & ~Qt::ItemIsAutoTristate);
            it->setCheckState(0, fb::asInt(r[3]) == 1 ? Qt::Checked : Qt::Unchecked);
            it->setData(0, kTagRole, static_cast<int>(fb::asInt(r[0])));
            it->setIcon(0, filterIcon);
            it->Filter.IdDocField = static_cast<int32_t>(fb::asInt(r[1]));
            it->Filter.DataType = static_cast<int32_t>(fb::asInt(r[6]));
            it->Filter.FilterType = static_cast<int32_t>(fb::asInt(r[4]));
            it->Filter.FilterXml = DspBytes(r[5]);
            it->setToolTip(0, DspText(r[2]) + "\n" + "Поле '" + DspText(r[7]) + "' " + DspText(r[8]) +
                                  FilterValueText(it->Filter));
        }
        DspAlgDM->IBTr.Commit();
    } catch (const std::exception &e) {
        DspAlgDM->IBTr.Rollback();
        showDspError(QStringLiteral("Ошибка при чтении фильтров журнала из БД:\n") + QString::fromStdString(e.what()));
    }
    ElTrFilters->setUpdatesEnabled(true);
    loading_ = false;
}

// The columns are copied first, because the saved sort is stored as a field id and has to be
// matched to one of them. A mode other than 1 or 2 becomes 0, which leaves the rows in the order
// they arrive. If there are no field columns, the records are not queried.
void TfrmSelJRecs::FormShow() {
    if (frmDspAlgCfg)
        JRecs->CopyColumns(*frmDspAlgCfg->JRecs);
    int32_t sortField = 0, sortMode = 0;
    try {
        if (DspAlgDM) {
            platform::IniFile ini(DspAlgDM->IniFileName.toStdString());
            if (ini.load()) {
                const std::string key = std::to_string(JournalId);
                sortField = static_cast<int32_t>(ini.readInteger("DocSortFields", key, 0));
                sortMode = static_cast<int32_t>(ini.readInteger("DocSortModes", key, 0));
            }
        }
    } catch (...) {
        // the saved sort is a convenience
    }
    TJRecsTree *t = JRecs->ElTrJRecs;
    for (int c = 1; c < t->columnCount(); ++c)
        if (t->FieldOf(c) && t->FieldOf(c)->Id == sortField) {
            t->SortColumn = c;
            t->SortMode = sortMode == 1 || sortMode == 2 ? sortMode : 0;
            break;
        }
    if (t->columnCount() < 2)
        return;
    t->setHeaderHidden(false);
    ReloadRecords();
}

// Collects the ticked filters as FILTER elements under one root, each with its own definition
// copied inside. It works in the shared XMLDoc and replaces what was there. False means there is
// nothing to filter by.
bool TfrmSelJRecs::BuildFiltersXml() {
    std::vector<QTreeWidgetItem *> ticked;
    for (int i = 0; i < ElTrFilters->topLevelItemCount(); ++i)
        if (ElTrFilters->topLevelItem(i)->checkState(0) == Qt::Checked)
            ticked.push_back(ElTrFilters->topLevelItem(i));
    if (ticked.empty() || !DspAlgDM)
        return false;
    pugi::xml_document &doc = DspAlgDM->XMLDoc;
    doc.reset();
    doc.load_string("<FILTERS_XML/>");
    pugi::xml_node root = doc.document_element();
    pugi::xml_document tmp;
    for (QTreeWidgetItem *it : ticked) {
        const TDocFilter &f = FilterOf(it);
        pugi::xml_node e = root.append_child("FILTER");
        xml::setInt(e, "IdDocField", f.IdDocField);
        xml::setInt(e, "DataType", f.DataType);
        xml::setInt(e, "FilterType", f.FilterType);
        if (TDspAlgDM::LoadXmlInto(tmp, f.FilterXml))
            e.append_copy(tmp.document_element());
    }
    return true;
}

std::string TfrmSelJRecs::FiltersXmlText() {
    if (!BuildFiltersXml())
        return {};
    std::ostringstream s;
    DspAlgDM->XMLDoc.save(s, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    return s.str();
}

void TfrmSelJRecs::ReloadRecords() {
    // The filters are turned into a string before any record is read, since FillItem parses the
    // records into the same XMLDoc.
    std::string filters;
    try {
        filters = FiltersXmlText();
    } catch (const std::exception &e) {
        showDspError(QStringLiteral("Ошибка при чтении записей журнала из БД:\n") + QString::fromStdString(e.what()));
        return;
    }
    if (!DspAlgDM || !DspAlgDM->Connect(true))
        return;
    SqlWaitCursor wait;
    TJRecsTree *t = JRecs->ElTrJRecs;
    t->setUpdatesEnabled(false);
    t->clear();
    try {
        DspAlgDM->IBTr.StartTransaction();
        fb::Statement st(DspAlgDM->IBTr.tr(), "SELECT * FROM GET_DOC_RECORDS(?, ?);");
        st.setInt(0, JournalId);
        // With no ticked filter the parameter is passed as NULL, not as an empty blob.
        if (filters.empty())
            st.setNull(1);
        else
            st.setBlob(1, filters);
        st.execute();
        while (st.fetch()) {
            // The third column is a status: a negative value is raised as an exception, so it
            // takes the same rollback and message path as a database error.
            if (st.getInt(2) < 0)
                throw std::runtime_error("Ошибка в udf.");
            QTreeWidgetItem *item = JRecs->AddRecord(static_cast<int32_t>(st.getInt(0)));
            if (!st.isNull(1))
                TfrmJRecs::FillItem(t, item, st.getBlob(1));
        }
        DspAlgDM->IBTr.Commit();
        JRecs->SortList();
    } catch (const std::exception &e) {
        DspAlgDM->IBTr.Rollback();
        t->setUpdatesEnabled(true);
        showDspError(QStringLiteral("Ошибка при чтении записей журнала из БД:\n") + QString::fromStdString(e.what()));
        return;
    }
    t->setUpdatesEnabled(true);
}

void TfrmSelJRecs::BtnOkClick() {
    if (frmDspAlgCfg) {
        TJRecsTree *to = frmDspAlgCfg->JRecs->ElTrJRecs;
        TJRecsTree *from = JRecs->ElTrJRecs;
        // Ids already in the target list. They prevent duplicates: with 5 and 7 held and 7 and 9
        // selected, only 9 is added. Cells can be copied by column number because this list took
        // its columns from the target.
        QSet<int32_t> held;
        for (int i = 0; i < to->topLevelItemCount(); ++i)
            held.insert(to->RecordId(to->topLevelItem(i)));
        for (int i = 0; i < from->topLevelItemCount(); ++i) {
            QTreeWidgetItem *src = from->topLevelItem(i);
            const int32_t id = from->RecordId(src);
            if (!src->isSelected() || held.contains(id))
                continue;
            QTreeWidgetItem *copy = frmDspAlgCfg->JRecs->AddRecord(id);
            for (int c = 1; c < src->columnCount() && c < to->columnCount(); ++c)
                copy->setText(c, src->text(c));
            copy->setSelected(true);
            held.insert(id);
        }
        frmDspAlgCfg->JRecs->SortList();
    }
    accept();
}

int ShowSelJRecsDialog() {
    if (!DspAlgDM || !DspAlgDM->Connect(true))
        return mrCancel;
    TfrmSelJRecs dlg(frmDspAlgCfg);
    return dlg.exec() == QDialog::Accepted ? mrOk : mrCancel;
}

// The configuration dialog -------------------------------------------------------------------------

namespace {
// The tree item owns the field object, so clearing the field tree deletes the fields. Record list
// columns hold bare pointers to them and must be cleared beforehand.
class TFieldItem : public QTreeWidgetItem {
  public:
    TFieldItem(QTreeWidget *tree, const QString &text, std::unique_ptr<TDspField> f)
        : QTreeWidgetItem(tree, {text}), Field(std::move(f)) {}
    std::unique_ptr<TDspField> Field;
};
} // namespace

TDspField *TfrmDspAlgCfg::FieldOfItem(QTreeWidgetItem *item) {
    return item ? static_cast<TFieldItem *>(item)->Field.get() : nullptr;
}

TfrmDspAlgCfg::TfrmDspAlgCfg(TDspAlg &algorithm, bool adding, QWidget *parent)
    : QDialog(parent), Algorithm(algorithm), Adding(adding), cache_(std::make_unique<TFieldTextCache>()),
      previous_(frmDspAlgCfg) {
    // Both globals are set before the data is loaded at the end of the constructor, because
    // filling the record list puts long texts into FieldTextCache. previous_ has already taken the
    // old frmDspAlgCfg in the initializer list, and the destructor puts it back.
    FieldTextCache = cache_.get();
    frmDspAlgCfg = this;
    setObjectName("frmDspAlgCfg");
    auto *lay = new QVBoxLayout(this);
    PgCtrl = new QTabWidget(this);
    PgCtrl->setObjectName("PgCtrl");

    TabMoments = new QWidget;
    auto *ml = new QVBoxLayout(TabMoments);
    fMoment1 = new TfrmMoment(TabMoments);
    fMoment1->setObjectName("fMoment1");
    fMoment1->setTitle(QStringLiteral("Момент времени 1"));
    fMoment2 = new TfrmMoment(TabMoments);
    fMoment2->setObjectName("fMoment2");
    fMoment2->setTitle(QStringLiteral("Момент времени 2"));
    ml->addWidget(fMoment1);
    ml->addWidget(fMoment2);
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Период запроса данных для поиска ближайших значений:"), TabMoments));
    RxSpEdPeriod = new QSpinBox(TabMoments);
    RxSpEdPeriod->setObjectName("RxSpEdPeriod");
    // Minutes, up to two days. Zero is a permitted value and turns off the distance limit in
    // StoreNearestValue.
    RxSpEdPeriod->setRange(0, 2880);
    RxSpEdPeriod->setValue(60);
    row->addWidget(RxSpEdPeriod);
    row->addWidget(new QLabel(QStringLiteral("мин."), TabMoments));
    row->addStretch();
    ml->addLayout(row);
    ml->addStretch();
    PgCtrl->addTab(TabMoments, QStringLiteral("Моменты времени"));

    TabJrnl = new QWidget;
    auto *jl = new QVBoxLayout(TabJrnl);
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Журнал"), TabJrnl));
    CmbBoxJrnl = new QComboBox(TabJrnl);
    CmbBoxJrnl->setObjectName("CmbBoxJrnl");
    top->addWidget(CmbBoxJrnl, 1);
    jl->addLayout(top);
    auto *split = new QSplitter(Qt::Horizontal, TabJrnl);
    auto *fieldsBox = new QGroupBox(QStringLiteral("Поля журнала"), split);
    auto *fl = new QVBoxLayout(fieldsBox);
    ElTrFields = new QTreeWidget(fieldsBox);
    ElTrFields->setObjectName("ElTrFields");
    ElTrFields->setHeaderHidden(true);
    ElTrFields->setRootIsDecorated(false);
    fl->addWidget(ElTrFields);
    auto *recsBox = new QGroupBox(QStringLiteral("Записи журнала"), split);
    auto *rl = new QVBoxLayout(recsBox);
    JRecs = new TfrmJRecs(recsBox);
    rl->addWidget(JRecs, 1);
    auto *buttons = new QHBoxLayout;
    BitBtnAddJR = new QPushButton(QStringLiteral("Добавить"), recsBox);
    BitBtnAddJR->setObjectName("BitBtnAddJR");
    BitBtnAddJR->setToolTip(QStringLiteral("Добавить записи"));
    BitBtnAddJR->setEnabled(false);
    BitBtnDelJR = new QPushButton(QStringLiteral("Удалить"), recsBox);
    BitBtnDelJR->setObjectName("BitBtnDelJR");
    BitBtnDelJR->setToolTip(QStringLiteral("Удалить записи"));
    BitBtnDelJR->setEnabled(false);
    buttons->addWidget(BitBtnAddJR);
    buttons->addWidget(BitBtnDelJR);
    buttons->addStretch();
    rl->addLayout(buttons);
    split->addWidget(fieldsBox);
    split->addWidget(recsBox);
    split->setStretchFactor(1, 1);
    split->setSizes({180, 520});
    jl->addWidget(split, 1);
    PgCtrl->addTab(TabJrnl, QStringLiteral("Оперативный журнал"));
    lay->addWidget(PgCtrl, 1);
    lay->addWidget(OkCancelButtons(this, BtnOk, BtnCncl, false));
    BtnOk->setObjectName("BtnOk");
    BtnCncl->setObjectName("BtnCncl");
    BtnOk->setEnabled(false);
    resize(720, 560);

    connect(BtnOk, &QPushButton::clicked, this, &TfrmDspAlgCfg::BtnOkClick);
    connect(BitBtnAddJR, &QPushButton::clicked, this, &TfrmDspAlgCfg::BitBtnAddJRClick);
    connect(BitBtnDelJR, &QPushButton::clicked, this, &TfrmDspAlgCfg::BitBtnDelJRClick);
    connect(CmbBoxJrnl, &QComboBox::currentIndexChanged, this, &TfrmDspAlgCfg::CmbBoxJrnlChange);
    connect(JRecs->ElTrJRecs, &QTreeWidget::itemSelectionChanged, this, &TfrmDspAlgCfg::UpdateButtons);
    connect(ElTrFields, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *item, int) { fieldChecked(item); });
    connect(fMoment1->Timer, &QTimer::timeout, this, &TfrmDspAlgCfg::fMoment1TimerTimer);
    connect(fMoment2->Timer, &QTimer::timeout, this, &TfrmDspAlgCfg::fMoment1TimerTimer);

    // The journals must be in the combo box before FormShow, which looks up the saved one among
    // them.
    readJournals();
    FormShow();
    CentreOnMainForm(*this);
}

TfrmDspAlgCfg::~TfrmDspAlgCfg() {
    // The field objects go with the field tree, before the record list that shows them.
    JRecs->Clear();
    ElTrFields->clear();
    frmDspAlgCfg = previous_;
    FieldTextCache = nullptr;
}

void TfrmDspAlgCfg::readJournals() {
    if (!DspAlgDM || !DspAlgDM->Connect(true))
        return;
    SqlWaitCursor wait;
    // Adding the first item to an empty combo box makes it current and would start loading that
    // journal. Signals stay blocked until the index is back at -1, so no journal counts as chosen
    // yet.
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

void TfrmDspAlgCfg::FormShow() {
    setWindowTitle((Adding ? QStringLiteral("Добавление") : QStringLiteral("Свойства")) + QStringLiteral(" алгоритма '") +
                   Algorithm.AlgName + QStringLiteral("'"));
    double b = 0, e = 0;
    Algorithm.GetIntervalBounds(b, e);
    for (TfrmMoment *m : {fMoment1, fMoment2}) {
        m->ParentBegin = b;
        m->ParentEnd = e;
    }
    fMoment1->ShowSetting(Algorithm.Moment1);
    fMoment2->ShowSetting(Algorithm.Moment2);
    RxSpEdPeriod->setValue(Algorithm.SearchPeriod);
    const int j = CmbBoxJrnl->findData(QVariant::fromValue<qint32>(Algorithm.IdJrnl));
    if (j >= 0) {
        // The signal is blocked and the handler called directly, so the fields load exactly once.
        // If the saved journal is not in the list, nothing is selected and OK stays disabled.
        const QSignalBlocker block(CmbBoxJrnl);
        CmbBoxJrnl->setCurrentIndex(j);
        CmbBoxJrnlChange();
    }
    UpdateButtons();
}

void TfrmDspAlgCfg::fMoment1TimerTimer() {
    double b = 0, e = 0;
    Algorithm.GetIntervalBounds(b, e);
    for (TfrmMoment *m : {fMoment1, fMoment2}) {
        m->ParentBegin = b;
        m->ParentEnd = e;
        m->UpdateHint();
    }
}

// Reloads everything that depends on the journal. The record list is cleared before the field
// tree, because its columns point to fields the tree owns. The cached texts go as well, as they
// belong to the rows just removed.
void TfrmDspAlgCfg::CmbBoxJrnlChange() {
    UpdateButtons();
    JRecs->Clear();
    if (FieldTextCache)
        FieldTextCache->Clear();
    {
        const QSignalBlocker block(ElTrFields);
        ElTrFields->clear();
    }
    if (CmbBoxJrnl->currentIndex() < 0 || !DspAlgDM || !DspAlgDM->Connect(true))
        return;
    const int32_t journal = CmbBoxJrnl->currentData().toInt();
    {
        SqlWaitCursor wait;
        // Creating items and setting their check state and column number would emit itemChanged
        // and call fieldChecked for half-built items.
        const QSignalBlocker block(ElTrFields);
        JRecs->AddFirstColumn();
        try {
            DspAlgDM->IBTr.StartTransaction();
            for (const fb::Row &r : DspAlgDM->Query(
                     "SELECT ID, NAME, DATA_TYPE, WIDTH         FROM DOC_FIELDS WHERE ID_DOC_TYPE = ? ORDER BY NUMBER;",
                     {int64_t(journal)})) {
                std::unique_ptr<TDspField> f = CreateDspField(static_cast<int>(fb::asInt(r[2])));
                if (!f)
                    continue;
                f->Id = static_cast<int>(fb::asInt(r[0]));
                f->Width = static_cast<int>(fb::asInt(r[3], 100));
                const QString name = DspText(r[1]);
                // A new algorithm starts with all fields ticked, an existing one with those it has
                // saved. Unticked fields also get a column, hidden, so ticking them later needs no
                // new query.
                const bool ticked = Adding || std::any_of(Algorithm.DspFields.begin(), Algorithm.DspFields.end(),
                                                          [&](const TDspParam &p) { return p.IdField == f->Id; });
                // Taken before the pointer is moved into the tree item, since f is empty after
                // that.
                TDspField *field = f.get();
                auto *item = new TFieldItem(ElTrFields, name, std::move(f));
                item->setFlags((item->flags() | Qt::ItemIsUserCheckable) & ~Qt::ItemIsAutoTristate);
                item->setCheckState(0, ticked ? Qt::Checked : Qt::Unchecked);
                const int column = JRecs->AddColumn(field, name,
                                                    QStringLiteral("Поле: ") + name + QStringLiteral("\nТип данных: ") +
                                                        field->TypeName,
                                                    ticked);
                item->setData(0, kColumnRole, column);
            }
            DspAlgDM->IBTr.Commit();
        } catch (const std::exception &e) {
            DspAlgDM->IBTr.Rollback();
            showDspError(QStringLiteral("Ошибка при чтении полей журнала:\n") + QString::fromStdString(e.what()));
            return;
        }
        JRecs->ElTrJRecs->setHeaderHidden(JRecs->ElTrJRecs->columnCount() <= 1);
    }
    // The saved record ids belong to the saved journal, so for any other journal the list starts
    // empty.
    if (journal == Algorithm.IdJrnl)
        LoadSelectedRecords();
}

// Shows the records saved in the algorithm. The query asks for journal and id together, so a
// record that was deleted or belongs to another journal does not appear. Because OK saves what the
// list shows, such a record then also leaves DspJRecs.
void TfrmDspAlgCfg::LoadSelectedRecords() {
    if (Algorithm.DspJRecs.empty() || !DspAlgDM || !DspAlgDM->Connect(false))
        return;
    SqlWaitCursor wait;
    const int32_t journal = CmbBoxJrnl->currentData().toInt();
    try {
        DspAlgDM->IBTr.StartTransaction();
        for (int32_t id : Algorithm.DspJRecs) {
            const std::vector<fb::Row> rows = DspAlgDM->Query(
                "SELECT XML_ATTRIBUTES FROM DOC_RECORDS           WHERE ID_DOC_TYPE = ? AND ID = ?;",
                {int64_t(journal), int64_t(id)});
            if (rows.empty())
                continue;
            QTreeWidgetItem *item = JRecs->AddRecord(id);
            if (!fb::isNull(rows[0][0]))
                TfrmJRecs::FillItem(JRecs->ElTrJRecs, item, DspBytes(rows[0][0]));
        }
        DspAlgDM->IBTr.Commit();
    } catch (const std::exception &e) {
        DspAlgDM->IBTr.Rollback();
        showDspError(QStringLiteral("Ошибка при чтении записей журнала:\n") + QString::fromStdString(e.what()));
    }
}

void TfrmDspAlgCfg::fieldChecked(QTreeWidgetItem *item) {
    const QVariant column = item->data(0, kColumnRole);
    if (column.isValid())
        JRecs->ElTrJRecs->setColumnHidden(column.toInt(), item->checkState(0) != Qt::Checked);
}

void TfrmDspAlgCfg::UpdateButtons() {
    const bool journal = CmbBoxJrnl->currentIndex() >= 0;
    BitBtnAddJR->setEnabled(journal);
    BtnOk->setEnabled(journal);
    BitBtnDelJR->setEnabled(!JRecs->ElTrJRecs->selectedItems().isEmpty());
}

void TfrmDspAlgCfg::BitBtnAddJRClick() {
    ShowSelJRecsDialog();
    UpdateButtons();
}

void TfrmDspAlgCfg::BitBtnDelJRClick() {
    // selectedItems() returns a separate list, so deleting is possible while going through it; a
    // deleted item removes itself from the tree.
    qDeleteAll(JRecs->ElTrJRecs->selectedItems());
    UpdateButtons();
}

// Writes the form into the algorithm; until this point Algorithm is unchanged by the user's edits.
// Without a journal nothing is saved and the dialog stays open.
void TfrmDspAlgCfg::BtnOkClick() {
    if (CmbBoxJrnl->currentIndex() < 0)
        return;
    fMoment1->ReadSetting(Algorithm.Moment1);
    fMoment2->ReadSetting(Algorithm.Moment2);
    Algorithm.SearchPeriod = RxSpEdPeriod->value();
    Algorithm.IdJrnl = CmbBoxJrnl->currentData().toInt();
    Algorithm.DspFields.clear();
    for (int i = 0; i < ElTrFields->topLevelItemCount(); ++i) {
        QTreeWidgetItem *it = ElTrFields->topLevelItem(i);
        if (it->checkState(0) != Qt::Checked)
            continue;
        const TDspField *f = FieldOfItem(it);
        // The caption comes from the tree item and becomes the alias and output name. The pointer
        // is not null here, because fields of an unknown type never get an item.
        Algorithm.DspFields.push_back({f->Id, it->text(0), f->DataType});
    }
    Algorithm.DspJRecs.clear();
    TJRecsTree *t = JRecs->ElTrJRecs;
    // Ids are saved in displayed order, so sorting the list before OK also determines the order
    // and numbering of the report rows.
    for (int i = 0; i < t->topLevelItemCount(); ++i)
        Algorithm.DspJRecs.push_back(t->RecordId(t->topLevelItem(i)));
    Algorithm.ShowInTree();
    accept();
}

} // namespace jreports
