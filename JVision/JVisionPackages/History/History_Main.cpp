/*
 * Keeps the state the package's units share and carries calls between them and the host.
 * Registration first collects the host interfaces into one process-wide record, then offers three
 * classes. Trend windows sit in one list searched by object GUID or by window; their placement is
 * read and written by list index, under an XML element named after the GUID. The archive callbacks
 * turn an integer back into the receiving object and pass records on to it. Unloading destroys the
 * windows, waits for the readers and only then clears the interfaces.
 */
#include "History_Main.h"

#include "HistoryLabel.h"
#include "Historytrend.h"
#include "Historyform.h"
#include "TovHistoryTrend.h"
#include "TovTrend.h"
#include "TrendThread.h"
#include "TrendTypes.h"

#include <QIcon>
#include <QPainter>
#include <QPixmap>

// Built on the first call, so callers do not depend on the start-up order of statics. The pointers
// can be null, so test one before calling through it.
THistoryHost &HistoryHost() {
    static THistoryHost host;
    return host;
}

const TGUID kHistoryHostInterfaces[16] = {
    IJVMnemoDialog::IID,   IJVColorDialog::IID,        IJVFontDialog::IID,    IJVParamPicker::IID,
    IJVProjectInfo::IID,   IJVPasspWrite::IID,         IJVOpenDialog::IID,    IJVEvents::IID,
    IJVZuzudaz::IID,       IJVMnemoLoadErrors::IID,    IJVTransparency::IID,  IJVMnemoObjectInformation::IID,
    IJVTPR_access4::IID,   IJVPasspErrors::IID,        IJVExtensionsSettings::IID, IJVFloatForms::IID,
};

namespace {

// Stores the result of a failed lookup too, so a missing interface replaces an earlier pointer
// with null.
template <class I> bool take(TJVControl *host, I *&ref) {
    ref = host->GetInterface<I>();
    return ref != nullptr;
}

// The chain stops at the first missing interface: if the host lacks IJVFontDialog, the two
// pointers before it are already set, JVFontDialog is null and the other thirteen keep their
// former values.
bool TakeHostInterfaces(TJVControl *host) {
    THistoryHost &h = HistoryHost();
    return take(host, h.JVMnemoDialog) && take(host, h.JVColorDialog) && take(host, h.JVFontDialog) &&
           take(host, h.JVParamPicker) && take(host, h.JVProjectInfo) && take(host, h.JVPasspWrite) &&
           take(host, h.JVOpenDialog) && take(host, h.JVEvents) && take(host, h.JVZuzudaz) &&
           take(host, h.JVMnemoLoadErrors) && take(host, h.JVTransparency) &&
           take(host, h.JVMnemoObjectInformation) && take(host, h.JVTPR_access) && take(host, h.JVPasspErrors) &&
           take(host, h.JVExtensionsSettings) && take(host, h.JVFloatForms);
}

// The class icons: small drawn pictures.
QIcon classIcon(const QString &resource) {
    QPixmap pm(24, 24);
    pm.fill(Qt::white);
    QPainter p(&pm);
    p.setPen(QPen(Qt::darkGray, 1));
    p.drawRect(1, 1, 21, 21);
    // The name loads nothing, it only picks the line colour: blue for ICON_HISTORYTREND, green for
    // the other names.
    p.setPen(QPen(resource == QLatin1String("ICON_HISTORYTREND") ? QColor(0, 0, 160) : QColor(0, 128, 0), 2));
    const QPoint pts[] = {{3, 18}, {8, 10}, {12, 14}, {16, 6}, {20, 9}};
    p.drawPolyline(pts, 5);
    return QIcon(pm);
}

struct ClassEntry {
    TGUID id;
    const QMetaObject *meta;
    const char *name;
    const char *comment;
    const char *page;
    const char *icon;
};

} // namespace

bool RegisterAllTovClasses(TRegisterMOClassProc registerProc, TJVControl *host) {
    bool any = false;
    try {
        if (!registerProc)
            return false;
        // A null host skips this step and registration goes on, while a host that lacks even one
        // interface gets no classes at all.
        if (host && !TakeHostInterfaces(host))
            return false;
        const ClassEntry classes[] = {
            {Trend_GUID, &TTovTrend::staticMetaObject, "Оперативный тренд", "Простой оперативный тренд", "Тренды",
             "ICON_TREND"},
            {HistoryTrend_GUID, &TTovHistoryTrend::staticMetaObject, "Исторический тренд", "Исторический тренд",
             "Тренды", "ICON_HISTORYTREND"},
            {HistoryLabel_GUID, &THistoryLabel::staticMetaObject, "Историческое значение", "Историческое значение",
             "Дополнительные", "ICON_HISTORYLABEL"},
        };
        for (const ClassEntry &c : classes) {
            // The icon lives for one pass of the loop, so the pointer given to registerProc is
            // valid only during that call.
            const QIcon icon = classIcon(QString::fromLatin1(c.icon));
            if (registerProc(c.id, c.meta, QString::fromUtf8(c.name), QString::fromUtf8(c.comment), &icon,
                             QString::fromUtf8(c.page)))
                any = true;
        }
        return any;
    } catch (...) {
        // Classes accepted before an exception still count: if the first is taken and the second
        // throws, the result is true.
        return any;
    }
}

void FinalizeHistoryPackage() {
    TTrendFormList &list = TrendFormList();
    for (int i = static_cast<int>(list.size()) - 1; i >= 0; --i) {
        THistoryTrendForm *f = list[static_cast<size_t>(i)].Form;
        // Cleared before the delete, so a GetListFormIndex lookup made during destruction cannot
        // find the dying window. Deleting does not run closeEvent, so this path stores no
        // placement.
        list[static_cast<size_t>(i)].Form = nullptr;
        delete f;
    }
    list.clear();
    // The host unbinds the archive library after this: every reader handed over by a closed
    // frame ends first.
    JoinStoppedThreads(kReaderEndWaitMs);
    HistoryHost() = THistoryHost();
}

TTrendFormList &TrendFormList() {
    static TTrendFormList list;
    return list;
}

THistoryTrendForm *GetListForm(const TGUID &objectGUID) {
    for (const TTrendFormRecord &r : TrendFormList())
        if (r.ObjectGUID == objectGUID)
            return r.Form;
    return nullptr;
}

int GetListFormIndex(THistoryTrendForm *form) {
    // A record's Form is null while the package unloads; without this test a null argument would
    // match such a record.
    if (!form)
        return -1;
    const TTrendFormList &list = TrendFormList();
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].Form == form)
            return static_cast<int>(i);
    return -1;
}

// Adds a record without looking for an existing one, so call GetListForm first to keep one window
// per GUID. The window has no parent: its own closeEvent or FinalizeHistoryPackage ends its life.
THistoryTrendForm *AddFormToList(const TGUID &objectGUID, QAbstractButton *button) {
    TTrendFormRecord r;
    r.ObjectGUID = objectGUID;
    r.Button = button;
    r.Form = new THistoryTrendForm(nullptr);
    TrendFormList().push_back(r);
    return r.Form;
}

void DeleteFormRecord(int index) {
    TTrendFormList &list = TrendFormList();
    if (index < 0 || index >= static_cast<int>(list.size()))
        return;
    // The last record fills the gap: removing index 0 from A, B, C leaves C, B. Indexes taken
    // earlier may then name another record, so look them up again. The window itself is not freed
    // here.
    if (index != static_cast<int>(list.size()) - 1)
        list[static_cast<size_t>(index)] = list.back();
    list.pop_back();
}

// The prefix is needed because an XML name cannot start with a digit, as a GUID may, and braces
// are not allowed in it. XML names are case-sensitive, so the fixed upper case lets a later lookup
// match.
QString TrendFormElementName(const TGUID &objectGUID) {
    QString g = objectGUID.toString().toUpper();
    g.remove(QLatin1Char('{'));
    g.remove(QLatin1Char('}'));
    return QStringLiteral("GUID_") + g;
}

namespace {
pugi::xml_node placementNode() {
    pugi::xml_node node;
    if (IJVExtensionsSettings *s = HistoryHost().JVExtensionsSettings)
        s->GetSettingsXMLNodeIntf(QStringLiteral("HistoryTrend"), node);
    return node;
}
} // namespace

// Needs the record still in the list, since the GUID that names the element comes from it. A bad
// index, absent settings or an exception leaves without a report.
void SetTrendFormSettings(int index, int left, int top, int width, int height) {
    const TTrendFormList &list = TrendFormList();
    if (index < 0 || index >= static_cast<int>(list.size()))
        return;
    try {
        pugi::xml_node node = placementNode();
        if (!node)
            return;
        const std::string name = TrendFormElementName(list[static_cast<size_t>(index)].ObjectGUID).toStdString();
        pugi::xml_node el = node.child(name.c_str());
        if (!el) {
            el = node.append_child(name.c_str());
            for (const char *c : {"Left", "Top", "Width", "Height"})
                el.append_child(c);
        }
        const std::pair<const char *, int> values[] = {{"Left", left}, {"Top", top}, {"Width", width}, {"Height", height}};
        for (const auto &[n, v] : values) {
            pugi::xml_node c = el.child(n);
            // An element found from earlier may lack some of the four children; they are added
            // here, so a partial entry gets completed.
            if (!c)
                c = el.append_child(n);
            c.text().set(std::to_string(v).c_str());
        }
    } catch (...) {
    }
}

bool GetTrendFormSettings(int index, int &left, int &top, int &width, int &height) {
    const TTrendFormList &list = TrendFormList();
    if (index < 0 || index >= static_cast<int>(list.size()))
        return false;
    try {
        pugi::xml_node node = placementNode();
        if (!node)
            return false;
        const std::string name = TrendFormElementName(list[static_cast<size_t>(index)].ObjectGUID).toStdString();
        pugi::xml_node el = node.child(name.c_str());
        if (!el)
            return false;
        // Values are gathered here first, so an exception while reading leaves the caller's four
        // variables untouched.
        int v[4];
        const char *names[] = {"Left", "Top", "Width", "Height"};
        for (int i = 0; i < 4; ++i)
            v[i] = static_cast<int>(trendxml::readInt(el, names[i]));
        left = v[0];
        top = v[1];
        width = v[2];
        height = v[3];
        return true;
    } catch (...) {
        return false;
    }
}

bool CB_GetDBParamsDataGlobal(intptr_t userData, const TParamDataRecord *record) {
    if (!userData)
        return false;
    try {
        // Two steps of indirection: userData is the address of a pointer variable, not the thread
        // itself. That variable must outlive the request; once it holds null, further records are
        // answered with false.
        THistoryThread *t = *reinterpret_cast<THistoryThread **>(userData);
        return t ? t->CB_GetDBParamsData(record) : false;
    } catch (...) {
        return true;
    }
}

bool CB_GetDBParamsOneSampleGlobal(intptr_t userData, const TSampleRecord *record) {
    if (!userData)
        return false;
    bool last = false;
    try {
        THistoryThread *t = *reinterpret_cast<THistoryThread **>(userData);
        if (!t || !record)
            return true;
        // Code 1 passes on the left record, 2 the right one and 3 both, left first. Other codes
        // deliver nothing and still return true.
        const int code = record->ResultCode;
        if (code == 1 || code == 3)
            last = t->CB_GetDBParamsData(&record->Left);
        if (code == 2 || code == 3)
            last = t->CB_GetDBParamsData(&record->Right);
        return true;
    } catch (...) {
        return last;
    }
}

bool CB_GetDBParamsIntegralGlobal(intptr_t userData, const TIntegralRecord *record) {
    if (!userData)
        return false;
    try {
        // The variable must hold a TIntegralReceiver pointer exactly: the cast checks nothing, and
        // a pointer to a derived class stored under its own type may have a different address.
        TIntegralReceiver *r = *reinterpret_cast<TIntegralReceiver **>(userData);
        return r ? r->CB_GetDBParamsIntegral(record) : false;
    } catch (...) {
        return false;
    }
}

// Exceptions are stopped here so that none crosses the library boundary into the host.
JVISION_EXPORT bool REGISTERALLMNEMOCLASSES(TRegisterMOClassProc registerProc, TJVControl *host) {
    try {
        return RegisterAllTovClasses(registerProc, host);
    } catch (...) {
        return false;
    }
}

JVISION_EXPORT void DEINITMOBPL() {
    try {
        FinalizeHistoryPackage();
    } catch (...) {
    }
}
