/*
 * Reads a mimic from its XML file and writes it back: head, parameter list, controls and groups.
 * LoadHeadFromXML takes just the head and the list; LoadFromXML also creates the objects, binds
 * them in work mode and then reads the groups, which are built on those objects. A control that
 * can't be created doesn't stop the load: its element is kept in unloaded_, and WriteDocument
 * appends it again. Saving a mimic that was bound in set-up first rebuilds ParamList from its
 * objects and groups.
 */
#include "Mnemo.h"

#include "AcqSrvClntDLL.h"
#include "Globals.h"
#include "MnemoPlayback.h"
#include "Log.h"
#include "MOClasses.h"
#include "XmlFiles.h"

#include "CommonUnits/MiscFunc.h"
#include "Platform/Format/Format.h"

#include <QDateTime>
#include <QFileInfo>
#include <QRegularExpression>
#include <stdexcept>

namespace jv {
// Raised by SaveToXML and SaveHeadToXML once the mimic's file has been written.
bool ProjectTreeModified = false;
}

namespace {

// The mimic whose objects are being created, given out by BeingLoaded(). LoadFromXML clears it on
// success and on failure, and the destructor clears it too, so it doesn't point to a destroyed
// mimic.
TMnemo *beingLoaded = nullptr;

std::runtime_error fail(const QString &text) { return std::runtime_error(text.toStdString()); }

// "$" + hexadecimal, or decimal, at fixed character positions (1-based from, count).
long fixedField(const QString &text, int from, int count) {
    // Positions count from 1 and mid() from 0, hence the minus one. "$0A" gives 10 and " 12" gives
    // 12; a text that ends too early gives an empty piece, which fails the conversion and throws.
    QString piece = text.mid(from - 1, count).trimmed();
    bool ok = false;
    long v = piece.startsWith(QLatin1Char('$')) ? piece.mid(1).toLong(&ok, 16) : piece.toLong(&ok, 10);
    if (!ok)
        throw fail(QStringLiteral("'") + piece + QStringLiteral("' is not a valid integer value"));
    return v;
}

// The local time now, to the millisecond, in the same real number form as LastEditTime.
double nowDateTime() {
    const QDateTime t = QDateTime::currentDateTime();
    return platform::format::encodeDateTime(t.date().year(), t.date().month(), t.date().day(), t.time().hour(),
                                            t.time().minute(), t.time().second(), t.time().msec());
}

// "dd.mm.yyyy hh:nn:ss" (seconds optional); nothing for another text.
std::optional<double> dateTimeText(const QString &text) {
    static const QRegularExpression re(
        QStringLiteral("^\\s*(\\d{1,2})\\.(\\d{1,2})\\.(\\d{4})(?:\\s+(\\d{1,2}):(\\d{2})(?::(\\d{2}))?)?\\s*$"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    // The groups stand as day, month, year. Without a time part the captures are empty and toInt()
    // gives 0, so "05.03.2020" is midnight of 5 March 2020; "31.02.2020" matches the pattern but
    // is no valid date and is refused below.
    const QDate d(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
    const int h = m.captured(4).toInt(), n = m.captured(5).toInt(), s = m.captured(6).toInt();
    if (!d.isValid() || h > 23 || n > 59 || s > 59)
        return std::nullopt;
    return platform::format::encodeDateTime(d.year(), d.month(), d.day(), h, n, s);
}

// Throws only when the element is missing; an element that is there but empty passes here.
QString required(pugi::xml_node root, const char *name) {
    pugi::xml_node c = root.child(name);
    if (!c)
        throw fail(QStringLiteral("Не найден элемент ") + QLatin1String(name));
    return jv::nodeText(c);
}

// Takes the signed and the unsigned spelling of a 32-bit value: 4294967295 and -1 both give -1.
// Anything outside INT32_MIN to UINT32_MAX throws instead of being cut.
int32_t integerOf(const QString &text) {
    const auto v = jv::parseInteger(text);
    if (!v || *v < INT32_MIN || *v > UINT32_MAX)
        throw fail(QStringLiteral("'") + text + QStringLiteral("' is not a valid integer value"));
    return static_cast<int32_t>(static_cast<uint32_t>(*v));
}

bool boolOf(pugi::xml_node root, const char *name) { return OleVariantToBoolean(jv::childValue(root, name)); }

// The placeholder record handed out while the ParamList is rebuilt.
TPasspHandleRecord &placeholderRecord() {
    static TPasspState state{};
    static TPasspHandleRecord r(state);
    return r;
}

} // namespace

// Drops the braces of the GUID text and keeps the 36 characters between them. The folder must end
// with a separator. Loading takes the mimic's ID back from this name, so the two must keep
// matching.
QString MnemoFileName(const QString &folder, const TGUID &id) {
    QString g = jv::guidText(id);
    return folder + g.mid(1, 36) + QStringLiteral(".xml");
}

// Fixed widths, 14 characters in all: station 1, type 2, group 10, passport 300 give
// "$01$02$0A$012C". loadParamList reads the fields back by position, so the widths can't change on
// one side alone.
QString JLParText(const TParamAddr &a) {
    return QString::asprintf("$%02X$%02X$%02X$%04X", a.StationID, a.PasspType, a.GroupID, a.PasspID);
}

TMnemo::TMnemo(const TGUID &id, QWidget *parent) : QWidget(parent), ID(id) {
    LastEditTime = nowDateTime();
    // A hidden child that holds the controls taken off the mimic: they stay inside the mimic's
    // widget tree but aren't seen and aren't among its direct children.
    offMimic_ = new QWidget(this);
    offMimic_->setObjectName(QStringLiteral("OffMimicHolder"));
    offMimic_->hide();
}

TMnemo::~TMnemo() {
    if (beingLoaded == this)
        beingLoaded = nullptr;
    Timer.stop();
    ++PlaybackGeneration;
    playback_.reset();
    // The polling groups go before the objects, so no new data is asked for objects that are being
    // destroyed. A negative id means there is no group.
    for (int32_t *g : {&NormalGroup, &FastGroup}) {
        if (*g >= 0 && AcqSrvClntDLL::Bound())
            AcqSrvClntDLL::DELETEGROUP(0, *g);
        *g = -1;
    }
    ClearObjects();
}

TMnemo *TMnemo::BeingLoaded() { return beingLoaded; }

TMnemo *TMnemo::OwnerOf(const QWidget *control) {
    const TMnemoObject *o = TMnemoObject::Of(control);
    return o ? o->Owner : nullptr;
}

// Groups go first because they are built on the objects. The objects are destroyed from the last
// to the first, an order that clear() wouldn't promise. The elements kept for unknown controls are
// dropped too, so a save after this no longer writes them.
void TMnemo::ClearObjects() {
    Groups.Clear();
    while (!Objects.empty())
        Objects.pop_back();
    unloaded_.reset();
}

void TMnemo::PutOnMimic(QWidget *control) {
    if (!control || control->parentWidget() == this)
        return;
    // The control goes to the end of children(), which puts it on top of the others. Qt hides a
    // widget when its parent changes, so show() is needed.
    control->setParent(this);
    control->show();
}

void TMnemo::TakeOffMimic(QWidget *control) {
    if (!control || control->parentWidget() == offMimic_)
        return;
    // The control leaves the mimic's direct children, so ControlsInZOrder no longer lists it;
    // WriteDocument saves its object in a second pass.
    control->setParent(offMimic_);
}

bool TMnemo::IsOnMimic(const QWidget *control) const { return control && control->parentWidget() == this; }

// Qt keeps child widgets in stacking order, the lowest first. Children that belong to no mimic
// object, such as the off-mimic holder, are left out.
QList<TControl *> TMnemo::ControlsInZOrder() const {
    QList<TControl *> out;
    for (QObject *child : children())
        if (auto *c = qobject_cast<TControl *>(child); c && TMnemoObject::Of(c))
            out.append(c);
    return out;
}

TMnemoObject *TMnemo::FindObject(const TGUID &id) const {
    for (const auto &o : Objects)
        if (o->ID == id)
            return o.get();
    return nullptr;
}

// Inside a hand-over, a record copied for it (equal marks) gives its Copy, so the objects served
// by that hand-over see the same state; otherwise the state is copied afresh. A handle that
// records_ doesn't hold as active is not dereferenced: the answer is false and the state stays
// untouched.
bool TMnemo::GetPasspState(TPasspHandle passp, TPassp &state) {
    if (!records_.IsActive(passp))
        return false;
    // During a hand-over the group was copied under its lock just before.
    if (dispatchDepth_ > 0 && passp->CopyMark == copyMark_)
        state = passp->Copy;
    else
        jv::copyRecordState(passp, state);
    return true;
}

// Lets each object report its passports as if it were joining the polling groups, but with a
// callback that only notes the addresses. Objects come first, then connected groups, and the list
// keeps the order in which addresses first turned up.
void TMnemo::RebuildParamList() {
    ParamList.Clear();
    TCBAddPasspToGroup collect = [this](const TPasspHead &head, TPasGroup) -> TPasspHandle {
        // A passport used by several objects is listed once; the later ones just get the
        // placeholder.
        for (int i = 0; i < ParamList.Count(); ++i) {
            const TParamAddr *a = ParamList.GetItem(i);
            const TPasspHead h{a->StationID, a->PasspType, a->GroupID, a->PasspID};
            if (samePassport(h, head))
                return &placeholderRecord();
        }
        ParamList.AddParamAddr(head.StationID, head.PasspType, head.GroupID, head.PasspID);
        return &placeholderRecord();
    };
    for (const auto &o : Objects)
        if (o->MOPassp) {
            // An object that throws loses only the addresses it had not yet reported; the rest of
            // the list is still built.
            try {
                o->MOPassp->AddAllPasspsToGroups(collect);
            } catch (...) {
            }
        }
    for (int i = 0; i < Groups.Count(); ++i)
        if (Groups.Item(i)->Connected)
            collect(Groups.Item(i)->Passp, pgNormal);
}

// Undo doesn't reach back behind a successful save.
void TMnemo::AfterSave() { Undo.Clear(); }

// ---------------------------------------------------------------------------------------------
// Reading

void TMnemo::loadHead(pugi::xml_node root) {
    Name = required(root, "Name");
    BkColor = integerOf(required(root, "BkColor"));
    // Called only to throw when the element is missing; the value is read on the next line.
    required(root, "Engineering");
    Engineering = boolOf(root, "Engineering");
    Width = integerOf(required(root, "Width"));
    Height = integerOf(required(root, "Height"));
    Comments = OleVariantToString(jv::childValue(root, "Comments"));
    BkFileName = OleVariantToString(jv::childValue(root, "BkFileName"));
    LastEditUser = OleVariantToString(jv::childValue(root, "LastEditUser"));
    StretchBk = boolOf(root, "StretchBk");
    Scaleable = boolOf(root, "Scaleable");
    TileBk = boolOf(root, "TileBk");
    NeverStop = boolOf(root, "NeverStop");
    NeverUnload = boolOf(root, "NeverUnload");
    AutoLoad = boolOf(root, "AutoLoad");
    // Read together: an unreadable one keeps those not yet read.
    try {
        PopUp = boolOf(root, "PopUp");
        ScreenCenter = boolOf(root, "ScreenCenter");
        PopUpMax = boolOf(root, "PopUpMax");
    } catch (const EConvertError &) {
    }
    // Two spellings are accepted: a date text, or the real number that writeHead writes. If the
    // text is neither, LastEditTime keeps the value it had.
    const QString edit = jv::childText(root, "LastEditTime");
    if (const auto dt = dateTimeText(edit))
        LastEditTime = *dt;
    else if (const auto v = jv::parseReal(edit))
        LastEditTime = *v;
}

// Reads two kinds of entry by character position. "JLPar" has station, type, group and passport at
// 1, 4, 7 and 10. "Param" has no group, so "$01$02$012C" gives station 1, type 2, group 0,
// passport 300. A malformed field throws and fails the load of the mimic; elements with other
// names are passed over.
void TMnemo::loadParamList(pugi::xml_node root) {
    ParamList.Clear();
    for (pugi::xml_node p : root.child("ParamList").children()) {
        if (std::strcmp(p.name(), "JLPar") == 0) {
            const QString t = jv::nodeText(p);
            ParamList.AddParamAddr(static_cast<uint8_t>(fixedField(t, 1, 3)), static_cast<uint8_t>(fixedField(t, 4, 3)),
                                   static_cast<uint8_t>(fixedField(t, 7, 3)),
                                   static_cast<uint16_t>(fixedField(t, 10, 5)));
        } else if (std::strcmp(p.name(), "Param") == 0) {
            const QString t = QString::fromUtf8(p.attribute("ID").value());
            ParamList.AddParamAddr(static_cast<uint8_t>(fixedField(t, 1, 3)), static_cast<uint8_t>(fixedField(t, 4, 3)),
                                   0, static_cast<uint16_t>(fixedField(t, 7, 5)));
        }
    }
}

// Answers false for any failure without saying why, and creates no objects. Fields read before the
// failure keep their new values.
bool TMnemo::LoadHeadFromXML() {
    try {
        if (!QFileInfo::exists(FileName))
            return false;
        pugi::xml_document doc;
        if (!jv::loadXmlFile(FileName, doc))
            return false;
        pugi::xml_node root = doc.document_element();
        if (!root)
            return false;
        // The file name goes before the ID attribute, so a file copied under a new GUID name
        // counts as a mimic of its own.
        if (const auto id = jv::parseGuid(QFileInfo(FileName).completeBaseName()))
            ID = *id;
        else if (const auto rid = jv::parseGuid(QString::fromUtf8(root.attribute("ID").value())))
            ID = *rid;
        else
            return false;
        loadHead(root);
        loadParamList(root);
        return true;
    } catch (...) {
        return false;
    }
}

// True means the file as a whole was read; single controls may still have failed, so LoadErrors
// has to be looked at as well. The object list is not emptied here, so it must be empty on entry
// or the objects would double.
bool TMnemo::LoadFromXML() {
    // The destructor clears the status text on whichever return ends the load.
    struct StatusEnd {
        ~StatusEnd() { jv::ShowStatus(QString()); }
    } statusEnd;
    jv::ShowStatus(QStringLiteral("XML..."));
    unloaded_.reset();
    pugi::xml_node unloadedRoot = unloaded_.append_child("Controls");
    try {
        if (!QFileInfo::exists(FileName)) {
            LoadErrors.append(QStringLiteral("Не найден файл \"") + FileName + QStringLiteral("\""));
            return false;
        }
        pugi::xml_document doc;
        QString error;
        if (!jv::loadXmlFile(FileName, doc, &error))
            throw fail(error);
        pugi::xml_node root = doc.document_element();
        if (!root)
            throw fail(QStringLiteral("Файл не содержит XML-документа"));
        if (const auto id = jv::parseGuid(QFileInfo(FileName).completeBaseName()))
            ID = *id;
        else if (const auto rid = jv::parseGuid(QString::fromUtf8(root.attribute("ID").value())))
            ID = *rid;
        else
            throw fail(QStringLiteral("'") + QString::fromUtf8(root.attribute("ID").value()) +
                       QStringLiteral("' is not a valid GUID value"));
        loadHead(root);
        loadParamList(root);

        beingLoaded = this;
        // Each class counts its names from zero again for this mimic.
        for (int i = 0; i < LoadedMOClasses().Count(); ++i)
            LoadedMOClasses().Item(i)->NameCounter = 0;
        const bool adjust = jv::Program().AdjustMode;
        int index = 0;
        for (pugi::xml_node e : root.child("Controls").children()) {
            if (e.type() != pugi::node_element)
                continue;
            jv::ShowStatus(QString::number(index++));
            TMnemoObject *made = nullptr;
            TMOClass *packageTaken = nullptr;
            try {
                pugi::xml_attribute classId = e.attribute("ClassID");
                if (!classId)
                    throw fail(QStringLiteral("Не найден ClassID объекта"));
                const QString idText = QString::fromUtf8(classId.value());
                const auto cid = jv::parseGuid(idText);
                TMOClass *cls = cid ? LoadedMOClasses().FindByID(*cid) : nullptr;
                if (!cls)
                    throw fail(QStringLiteral("Не найден класс с идентификатором ") + idText);
                if (!cls->LoadPackage())
                    throw fail(QStringLiteral("Не удалось загрузить ") + cls->FileName);
                // LoadPackage has succeeded, but no object holds the package yet. If the
                // constructor on the next line throws, the catch block must release it.
                packageTaken = cls;
                Objects.push_back(std::make_unique<TMnemoObject>(cls, this));
                packageTaken = nullptr; // the object releases it now
                made = Objects.back().get();
                // The class name without its first letter plus the index in the list: a class
                // "TGauge" made as the third object gives "Gauge2".
                made->Control->setObjectName(cls->ClassName.mid(1) + QString::number(Objects.size() - 1));
                made->LoadFromXML(e, true);
                // Objects are bound to live data only in work mode; in set-up they are only shown
                // for editing.
                if (!adjust && made->MOPassp)
                    BindObject(made);
                if (made->MOAdjust) {
                    if (adjust)
                        made->MOAdjust->SetAdjustMode();
                    else
                        made->MOAdjust->SetWorkMode();
                }
            } catch (const std::exception &ex) {
                // One failed control is noted and the loop goes on with the next.
                LoadErrors.append(QStringLiteral("Не удалось создать объект '") + jv::childText(e, "Name") +
                                  QStringLiteral("' (") + QString::fromUtf8(ex.what()) + QStringLiteral(")"));
                if (packageTaken)
                    packageTaken->ReleasePackage();
                // Once made is set, the object owns its package, so erasing the object is enough
                // and ReleasePackage isn't called here.
                if (made) {
                    for (auto it = Objects.begin(); it != Objects.end(); ++it)
                        if (it->get() == made) {
                            Objects.erase(it);
                            break;
                        }
                }
                // Kept as read and written back at every save.
                unloadedRoot.append_copy(e);
            }
        }
        beingLoaded = nullptr;
        // The groups are read after all the objects, because they are given the finished list;
        // each is then bound and shown for the current mode.
        Groups.ReadGroups(root.child("Groups"), Objects);
        for (int i = 0; i < Groups.Count(); ++i) {
            TMOGroup *g = Groups.Item(i);
            g->Bind(this);
            if (adjust)
                g->ShowForSetUp(this);
            else
                g->ShowForWork(this);
        }
        // Tells WriteDocument later whether ParamList has to be rebuilt before it is written.
        BoundInSetUp = adjust;
        AfterLoad();
        return true;
    } catch (const std::exception &ex) {
        beingLoaded = nullptr;
        LoadErrors.append(QString::fromUtf8(ex.what()));
        return false;
    }
}

// ---------------------------------------------------------------------------------------------
// Writing

void TMnemo::writeHead(pugi::xml_node root, bool replace) {
    // With replace the existing element gets the new text, so a head can be saved into a loaded
    // document. Without it elements are simply appended, which suits only a fresh root, as a
    // second run would double them.
    auto put = [&](const char *name, const QString &value) {
        if (replace)
            jv::setTextChild(root, name, value);
        else
            jv::appendTextChild(root, name, value);
    };
    LastEditTime = nowDateTime();
    put("Name", Name);
    put("Comments", Comments);
    put("BkColor", QString::number(BkColor.Value));
    put("BkFileName", BkFileName);
    put("Engineering", jv::boolText(Engineering));
    put("Width", QString::number(Width));
    put("Height", QString::number(Height));
    put("StretchBk", jv::boolText(StretchBk));
    put("Scaleable", jv::boolText(Scaleable));
    put("LastEditTime", jv::realText(LastEditTime));
    put("LastEditUser", LastEditUser);
    put("NeverStop", jv::boolText(NeverStop));
    put("NeverUnload", jv::boolText(NeverUnload));
    put("PopUp", jv::boolText(PopUp));
    // Both branches write the same three elements, only in a different order.
    if (replace) {
        put("ScreenCenter", jv::boolText(ScreenCenter));
        put("PopUpMax", jv::boolText(PopUpMax));
        put("AutoLoad", jv::boolText(AutoLoad));
    } else {
        put("AutoLoad", jv::boolText(AutoLoad));
        put("ScreenCenter", jv::boolText(ScreenCenter));
        put("PopUpMax", jv::boolText(PopUpMax));
    }
    put("TileBk", jv::boolText(TileBk));
}

void TMnemo::writeParamList(pugi::xml_node root) {
    pugi::xml_node list = root.child("ParamList");
    if (!list)
        list = root.append_child("ParamList");
    // An element taken over from a loaded document is emptied first, so old entries don't stay
    // beside the new ones.
    while (list.first_child())
        list.remove_child(list.first_child());
    for (int i = 0; i < ParamList.Count(); ++i)
        jv::appendTextChild(list, "JLPar", JLParText(*ParamList.GetItem(i)));
}

void TMnemo::WriteDocument(pugi::xml_document &doc) {
    doc.reset();
    pugi::xml_node root = doc.append_child("Mnemo");
    root.append_attribute("ID").set_value(jv::guidText(ID).toUtf8().constData());
    writeHead(root, false);
    // A mimic loaded for work keeps the list it read; one bound in set-up may have been edited, so
    // its list is made anew.
    if (BoundInSetUp)
        RebuildParamList();
    writeParamList(root);
    pugi::xml_node controls = root.append_child("Controls");
    for (auto &o : Objects)
        o->Saved = false;
    int index = 0;
    // First pass, from the lowest control up. LoadFromXML creates the controls in file order, so
    // this order brings the stacking back.
    for (TControl *c : ControlsInZOrder()) {
        TMnemoObject *o = TMnemoObject::Of(c);
        if (!o || o->Owner != this)
            continue;
        jv::ShowStatus(QString::number(index++) + QStringLiteral("..."));
        o->SaveToXML(controls);
        o->Saved = true;
    }
    // Second pass for objects whose control is not a direct child of the mimic, as after
    // TakeOffMimic. Without it they would be missing from the file.
    for (auto &o : Objects)
        if (!o->Saved) {
            o->SaveToXML(controls);
            o->Saved = true;
        }
    // The controls that couldn't be created go back as they were read, but after the live ones,
    // whatever their place in the file was.
    for (pugi::xml_node e : unloaded_.child("Controls").children())
        controls.append_copy(e);
    Groups.WriteGroups(root.append_child("Groups"), Objects);
}

bool TMnemo::SaveToXML() {
    struct StatusEnd {
        ~StatusEnd() { jv::ShowStatus(QString()); }
    } statusEnd;
    jv::ShowStatus(QStringLiteral("XML..."));
    try {
        pugi::xml_document doc;
        WriteDocument(doc);
        QString error;
        if (!jv::saveXmlFile(FileName, doc, jv::backupPathOf(FileName), &error))
            throw fail(error);
        jv::ProjectTreeModified = true;
        // Reached only once the file is written. After a failure Modified stays set and the undo
        // steps are kept, so the user can try again.
        Modified = false;
        AfterSave();
        return true;
    } catch (const std::exception &ex) {
        ShowError(QStringLiteral("Не удалось сохранить изменения\n\r") + QString::fromUtf8(ex.what()));
        return false;
    }
}

// Saves the head and the parameter list alone. For an existing mimic the file is loaded and
// changed in place, so its controls and groups stay as they are on disk. Modified is not cleared,
// since changes to objects are not written here.
bool TMnemo::SaveHeadToXML(bool isNew) {
    try {
        pugi::xml_document doc;
        QString backup;
        if (isNew) {
            doc.append_child("Mnemo");
        } else {
            if (!jv::loadXmlFile(FileName, doc) || !doc.document_element())
                return false;
            backup = jv::backupPathOf(FileName);
        }
        pugi::xml_node root = doc.document_element();
        pugi::xml_attribute id = root.attribute("ID");
        if (!id)
            id = root.append_attribute("ID");
        id.set_value(jv::guidText(ID).toUtf8().constData());
        writeHead(root, true);
        // Only a loaded mimic has objects to collect from; rebuilding for one that isn't loaded
        // would empty the list read with the head.
        if (LoadedMark > 0)
            RebuildParamList();
        writeParamList(root);
        if (!jv::saveXmlFile(FileName, doc, backup))
            return false;
        jv::ProjectTreeModified = true;
        return true;
    } catch (...) {
        return false;
    }
}
