// The mimic while loaded: its two polling groups, the binding of the objects' passports, the
// 10 ms hand-over of new values, showing and hiding, the work and set-up modes, scaling, the
// background and its painting, and drag scrolling.
#include "Mnemo.h"

#include "AcqSrvClntDLL.h"
#include "AlarmUnit.h"
#include "GlobVars.h"
#include "Globals.h"
#include "JVControlUnit.h"
#include "JVSettings.h"
#include "Log.h"
#include "MnemoPlayback.h"
#include "PopUpMnemo.h"
#include "ProjectOptions.h"

#include "Platform/Color.h"
#include "XmlFiles.h"
#include "Platform/MessageBox.h"
#include "Platform/Picture/Picture.h"

#include <QApplication>
#include <QFileInfo>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <algorithm>
#include <cmath>

namespace {

// QPointer turns null by itself when its widget is destroyed, so the accessors below return null
// rather than a dangling pointer.
QPointer<QScrollArea> mainScrollBox;
QPointer<TMnemo> currentMnemo;

// The address of the application object serves as the owner value in the client library calls
// here; a group must be addressed with the same value it was created with.
intptr_t appWindow() { return reinterpret_cast<intptr_t>(QCoreApplication::instance()); }

// The client library's after-cycle callback: runs on the group's thread and only sets the byte.
void groupPolled(void *flag) { static_cast<std::atomic<uint8_t> *>(flag)->store(1); }

// Checked before the library's functions are called. While it is false no group gets created and
// the handles stay at -1, yet objects can still be bound and drawn.
bool client() { return AcqSrvClntDLL::Bound(); }

// Qt stacks override cursors, so the nested use in Load, SetScaleAt and RedrawBackground balances
// out, also when an exception leaves the scope.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

// Skips the first character and keeps 36, the length of a GUID without braces. The prefix also
// makes the key a valid XML element name, since such a name may not begin with a digit.
QString guidKey(const TGUID &id) { return QStringLiteral("GUID_") + jv::guidText(id).mid(1, 36); }

// A colour Qt can't represent becomes light grey, so filling and the comparison with white work on
// a valid colour.
QColor colorOf(TColor c) {
    QColor q = platform::color::toQColor(c);
    return q.isValid() ? q : QColor(Qt::lightGray);
}

int modeGlyph() { return jv::Program().AdjustMode ? 6 : 3; }

} // namespace

QScrollArea *MainScrollBox() { return mainScrollBox.data(); }
TMnemo *CurrentMnemo() { return currentMnemo.data(); }
namespace {
// A function-local static is constructed at first use, so the hook can be set before this file's
// own globals are initialised.
std::function<void()> &currentMnemoHook() {
    static std::function<void()> hook;
    return hook;
}
} // namespace
void SetCurrentMnemoHook(std::function<void()> hook) { currentMnemoHook() = std::move(hook); }
// The group handles are stored even if the mimic is the same, so a repeated call refreshes them
// after its groups were created or deleted; -1 stands for no group. The hook runs last and only on
// a real change, so it already sees the new mimic through CurrentMnemo().
void SetCurrentMnemo(TMnemo *mnemo) {
    const bool changed = currentMnemo.data() != mnemo;
    currentMnemo = mnemo;
    jv::Program().CurrentNormalGroup.store(mnemo ? mnemo->NormalGroup : -1);
    jv::Program().CurrentFastGroup.store(mnemo ? mnemo->FastGroup : -1);
    if (changed && currentMnemoHook())
        currentMnemoHook()();
}
void SetMainScrollBox(QScrollArea *box) { mainScrollBox = box; }

QScrollArea *TMnemo::ScrollBox() const { return mainScrollBox.data(); }

// ---------------------------------------------------------------------------------------------
// Binding

void TMnemo::ensureGroup(TPasGroup group) {
    // A reference, so the handle created below lands directly in the member. A group is created
    // once, when its first passport arrives; a handle of 0 or more means it exists.
    int32_t &handle = group == pgFast ? FastGroup : NormalGroup;
    if (handle >= 0 || !client())
        return;
    // The library keeps this address for its after-cycle callback, so the flag has to outlive the
    // group. Unload therefore deletes the groups before it resets the flags.
    std::atomic<uint8_t> *flag = group == pgFast ? &FastChanged : &NormalChanged;
    handle = AcqSrvClntDLL::CREATEGROUP2(appWindow(), group == pgFast ? 20 : ProjectOptions().PollingPeriod, flag,
                                         nullptr, groupPolled);
}

// Finds or creates the record for the passport, enters it in the polling group and lists the
// object being bound. Without a client library the record is still returned, only unpolled; null
// comes back only after an exception.
TPasspHandle TMnemo::AddPasspToGroup(const TPasspHead &head, TPasGroup group) {
    try {
        ensureGroup(group);
        TPasspHandleRecord *r = records_.Find(head);
        if (!r)
            r = records_.Add(head);
        const int32_t handle = group == pgFast ? FastGroup : NormalGroup;
        if (handle >= 0 && client()) {
            // Several objects may share one record, so it can already be in the group; it is taken
            // out before being added again.
            AcqSrvClntDLL::DELETEPASSPORT(appWindow(), handle, &r->State);
            // Zero means success. Only then does the record get its group bit, 1 for normal and 2
            // for fast, so a record polled by both holds 3. The stale mark makes copyGroup rebuild
            // its address lists.
            if (AcqSrvClntDLL::ADDPASSPORT(appWindow(), handle, &r->State) == 0) {
                const uint8_t bit = group == pgFast ? 2 : 1;
                if (!(r->Groups & bit)) {
                    r->Groups |= bit;
                    (group == pgFast ? fastCopy_ : normalCopy_).stale = true;
                }
            }
        }
        // Set only while BindObject runs; a call from elsewhere gets its record but lists no
        // object for the hand-over.
        if (binding_) {
            auto &list = group == pgFast ? FastObjects : NormalObjects;
            // An object hands its passports one after another: the last one listed is the usual match.
            if ((list.empty() || list.back() != binding_) && std::find(list.begin(), list.end(), binding_) == list.end()) {
                // The version step tells targetsOf that its cached list is out of date.
                list.push_back(binding_);
                ++objectsVersion_;
            }
        }
        return r;
    } catch (...) {
        return nullptr;
    }
}

QString TMnemo::GetPasspErrorString(TPasspHandle passp) {
    // An inactive handle gets a fixed text and its state is not read.
    if (!records_.IsActive(passp))
        return QStringLiteral("Ошибка!");
    // The polling thread may be writing into the record, so the text is made from a local copy.
    // Without a JVControl the result is an empty string.
    TPassp state{};
    jv::copyRecordState(passp, state);
    QString text;
    if (T_JVControl *host = JVControl())
        host->GetPasspErrorString(&state, text);
    return text;
}

void TMnemo::BindObject(TMnemoObject *object) {
    if (!object || !object->MOPassp)
        return;
    // AddPasspToGroup learns from this member which object its passports belong to. The exception
    // is swallowed below so that the member is reset in that case too.
    binding_ = object;
    try {
        object->MOPassp->AddAllPasspsToGroups(
            [this](const TPasspHead &head, TPasGroup group) { return AddPasspToGroup(head, group); });
    } catch (...) {
    }
    binding_ = nullptr;
}

void TMnemo::bindAll() {
    for (const auto &o : Objects)
        BindObject(o.get());
    for (int i = 0; i < Groups.Count(); ++i)
        Groups.Item(i)->Bind(this);
}

void TMnemo::AfterLoad() {
    // A missing or unreadable picture does not fail the load: RedrawBackground then paints the
    // background colour alone.
    if (!LoadBackground())
        BkPicture = QImage();
}

void TMnemo::SuspendGroups() {
    for (int32_t g : {NormalGroup, FastGroup})
        if (g >= 0 && client())
            AcqSrvClntDLL::SUSPENDGROUP(appWindow(), g);
}

void TMnemo::ResumeGroups(bool needStart) {
    for (int32_t g : {NormalGroup, FastGroup})
        if (g >= 0 && client()) {
            AcqSrvClntDLL::RESUMEGROUP(appWindow(), g);
            if (needStart)
                AcqSrvClntDLL::NEEDSTART(appWindow(), g);
        }
}

void TMnemo::RaiseChangedFlags() {
    // Makes the next timer tick hand over both groups without waiting for a polling cycle to end.
    NormalChanged.store(1);
    FastChanged.store(1);
}

// Copies the states of one group's records in a single library call. False means no copy was made,
// and dispatch then falls back to reading records one by one.
bool TMnemo::copyGroup(TPasGroup group) {
    const int32_t handle = group == pgFast ? FastGroup : NormalGroup;
    if (handle < 0 || !client() || !AcqSrvClntDLL::COPYGROUPSTATES)
        return false;
    GroupCopy &c = group == pgFast ? fastCopy_ : normalCopy_;
    // The address lists are kept between ticks and rebuilt only after a passport joined the group
    // or the record set changed. Using them past such a change could leave addresses of records
    // that are gone.
    if (c.stale || c.generation != records_.Generation()) {
        const uint8_t bit = group == pgFast ? 2 : 1;
        c.from.clear();
        c.to.clear();
        c.records.clear();
        for (TPasspHandleRecord *r : records_.Active())
            if (r->Groups & bit) {
                // The three lists run in parallel: entry i of each belongs to the same record.
                c.from.push_back(&r->State);
                c.to.push_back(&r->Copy);
                c.records.push_back(r);
            }
        c.generation = records_.Generation();
        c.stale = false;
    }
    if (AcqSrvClntDLL::COPYGROUPSTATES(appWindow(), handle, c.from.data(), c.to.data(),
                                       static_cast<int32_t>(c.from.size())) != 0)
        return false;
    // A record's copy is current when its mark equals copyMark_. If the mark was 7, the copied
    // records get 8; a failed copy later moves copyMark_ to 9, which matches none of them.
    ++copyMark_;
    for (TPasspHandleRecord *r : c.records)
        r->CopyMark = copyMark_;
    return true;
}

const std::vector<IMOPassp *> &TMnemo::targetsOf(TPasGroup group) {
    const std::vector<TMnemoObject *> &objects = group == pgFast ? FastObjects : NormalObjects;
    Targets &t = group == pgFast ? fastTargets_ : normalTargets_;
    // The version covers changes that step the counter; the size and the data address also catch a
    // list that was altered or reallocated without it.
    if (t.builtVersion != objectsVersion_ || t.builtSize != objects.size() || t.builtFrom != objects.data()) {
        t.list.clear();
        t.list.reserve(objects.size());
        for (TMnemoObject *o : objects)
            if (o && o->MOPassp)
                t.list.push_back(o->MOPassp);
        t.builtVersion = objectsVersion_;
        t.builtSize = objects.size();
        t.builtFrom = objects.data();
    }
    return t.list;
}

void TMnemo::dispatch(TPasGroup group) {
    if (!getState_) {
        // Built once and reused, so a tick does not construct new function objects. They capture
        // this and live in the mimic itself.
        getState_ = [this](TPasspHandle p, TPassp &s) { return GetPasspState(p, s); };
        getError_ = [this](TPasspHandle p) { return GetPasspErrorString(p); };
    }
    // The outermost hand-over reuses one list; one nested in it (an object running the event
    // loop) takes its own.
    std::vector<IMOPassp *> nested;
    std::vector<IMOPassp *> &list = dispatchDepth_ == 0 ? dispatching_ : nested;
    const std::vector<IMOPassp *> &targets = targetsOf(group);
    // Works on a copy, because an object may run the event loop or cause a rebind while it is
    // called, and the cached target list could then be rebuilt under the loop.
    list.assign(targets.begin(), targets.end());
    if (!copyGroup(group))
        ++copyMark_; // no copy is current: every record is read alone
    // Raised around the loop so that a nested hand-over takes its own list instead of overwriting
    // the one being walked.
    ++dispatchDepth_;
    // The objects lie apart in memory: the ones a few places ahead are fetched while one runs.
    constexpr size_t kAhead = 8;
    const size_t n = list.size();
    for (size_t i = 0; i < n; ++i) {
        if (i + kAhead < n) {
            const char *ahead = reinterpret_cast<const char *>(list[i + kAhead]);
            __builtin_prefetch(ahead);
            __builtin_prefetch(ahead + 64); // the members after the interface's table pointer
        }
        // One failing object must not keep the others from their values, nor skip the decrement of
        // dispatchDepth_ after the loop.
        try {
            list[i]->PasspsChanged(group, getState_, getError_);
        } catch (...) {
        }
    }
    --dispatchDepth_;
}

// Each flag is cleared before its hand-over, not after: a polling cycle that ends meanwhile sets
// it again and is served by the next tick. Clearing afterwards would lose that news.
void TMnemo::TimerTick() {
    // Read before cleared: a tick without news leaves the flags' line to the polling threads.
    if (FastChanged.load(std::memory_order_relaxed) && FastChanged.exchange(0))
        dispatch(pgFast);
    if (NormalChanged.load(std::memory_order_relaxed) && NormalChanged.exchange(0)) {
        // Visibility of the groups is settled before the objects receive the same cycle's values.
        for (int i = 0; i < Groups.Count(); ++i)
            Groups.Item(i)->UpdateVisibility(this);
        dispatch(pgNormal);
    }
}

// ---------------------------------------------------------------------------------------------
// Load, hide, unload

bool TMnemo::Load(bool noShow) {
    // Load runs again each time the mimic is shown. Without this mark every run would add another
    // connection, and one timeout would call TimerTick several times.
    if (!Timer.property("wired").toBool()) {
        Timer.setProperty("wired", true);
        Timer.setInterval(10);
        connect(&Timer, &QTimer::timeout, this, [this] { TimerTick(); });
    }
    WaitCursor cursor;
    jv::SetStatusGlyph(2);
    // Tells a failed file read from other exceptions: for it the placeholder text "load" is not
    // added to LoadErrors.
    bool fileFailed = false;
    try {
        // A negative mark means the contents are not in memory. A mimic that was only hidden skips
        // the file and is just scaled, shown and polled again.
        if (LoadedMark < 0) {
            jv::ShowStatus(QStringLiteral("Подождите, идёт загрузка мнемосхемы \"") + Name + QStringLiteral("\"..."));
            // Clears what an earlier unfinished attempt may have left before the file is read.
            Unload();
            if (!LoadFromXML()) {
                fileFailed = true;
                throw std::runtime_error("load");
            }
        }
        LoadedMark = 1;
        // No valid scale equals -1, so SetScaleAt sees a change and redraws. Otherwise a mimic
        // shown again at its old scale would stay without the Buffer that Hide released.
        Scale = -1;
        RememberedScroll = QPoint(0, 0);

        double scale = 1;
        if (ProjectOptions().Default_BestFit && Scaleable) {
            // Zero asks SetScaleAt to fit the mimic to the visible area.
            scale = 0;
        } else if (Scaleable && JVSettings().StoreMnemoScalePos && !PopUp) {
            try {
                pugi::xml_node n = ExtensionSettingsNode(QStringLiteral("Mnemos")).child(guidKey(ID).toUtf8().constData());
                if (n) {
                    RememberedScroll = QPoint(n.child("X").text().as_int(), n.child("Y").text().as_int());
                    scale = n.child("Scale").text().as_double(1);
                    // Written as a negation so that NaN is rejected along with zero and negatives;
                    // a stored 0 would otherwise be taken as a request to fit.
                    if (!(scale > 0))
                        scale = 1;
                }
            } catch (...) {
                scale = 1;
            }
        }
        SetScale(scale);

        for (auto it = Objects.rbegin(); it != Objects.rend(); ++it)
            if ((*it)->MOMnemoShowHide) {
                try {
                    (*it)->MOMnemoShowHide->MnemoShow(true);
                } catch (...) {
                }
            }
        // With noShow the mimic is loaded, scaled and polled but stays hidden.
        if (!noShow) {
            show();
            if (!PopUp)
                if (QScrollArea *box = ScrollBox()) {
                    // Set after SetScale, which scrolls the current mimic around its own anchor
                    // and would override the remembered position.
                    box->horizontalScrollBar()->setValue(RememberedScroll.x());
                    box->verticalScrollBar()->setValue(RememberedScroll.y());
                }
        }
        jv::ShowStatus(QString());
        jv::SetStatusGlyph(modeGlyph());
        // In set-up mode neither the timer nor the groups are started.
        if (!jv::Program().AdjustMode) {
            // In playback the timer runs without the groups being resumed here, so the polling is
            // not restarted alongside the recorded values.
            if (jv::Program().PlaybackMode) {
                SetPlayback(true);
                Timer.start();
            } else {
                // The timer starts only if at least one group exists; a mimic without passports
                // needs no ticks.
                for (int32_t g : {NormalGroup, FastGroup})
                    if (g >= 0 && client()) {
                        Timer.start();
                        AcqSrvClntDLL::RESUMEGROUP(appWindow(), g);
                    }
                if (PopUp)
                    RequestAllAlarms();
            }
        }
        // Errors collected on the way don't stop the load; they are shown once, after the mimic is
        // already running.
        if (!LoadErrors.isEmpty()) {
            ShowMnemoLoadErrors(LoadErrors);
            LoadErrors.clear();
        }
        return true;
    } catch (const std::exception &e) {
        if (!fileFailed)
            LoadErrors.append(QString::fromUtf8(e.what()));
    } catch (...) {
        LoadErrors.append(QStringLiteral("Неизвестная ошибка"));
    }
    hide();
    jv::ShowStatus(QStringLiteral("Не удалось загрузить мнемосхему '") + Name + QStringLiteral("'"));
    jv::SetStatusGlyph(modeGlyph());
    return false;
}

void TMnemo::Hide() {
    QScrollArea *box = ScrollBox();
    // The same settings that let Load use a remembered position decide about saving it, so nothing
    // is stored that a fit would ignore. The scroll bars are read before hide().
    if (isVisible() && JVSettings().StoreMnemoScalePos && !ProjectOptions().Default_BestFit && !PopUp && Scaleable) {
        try {
            pugi::xml_node mnemos = ExtensionSettingsNode(QStringLiteral("Mnemos"));
            if (mnemos) {
                const QByteArray key = guidKey(ID).toUtf8();
                pugi::xml_node n = mnemos.child(key.constData());
                if (!n)
                    n = mnemos.append_child(key.constData());
                // Overwrites the child's text if it exists and creates it otherwise, so repeated
                // hiding adds no duplicates.
                auto put = [&](const char *name, const QString &value) {
                    pugi::xml_node c = n.child(name);
                    if (!c)
                        c = n.append_child(name);
                    c.text().set(value.toUtf8().constData());
                };
                // Seventeen significant digits bring a double back exactly.
                put("Scale", QString::number(EffectiveScale(), 'g', 17));
                put("X", QString::number(box ? box->horizontalScrollBar()->value() : 0));
                put("Y", QString::number(box ? box->verticalScrollBar()->value() : 0));
                SetExtensionSettingsModified(true);
            }
        } catch (...) {
        }
    }
    hide();
    // Frees the full-size image while hidden; paintEvent draws nothing without it, and the next
    // Load makes a new one.
    Buffer = QImage();
    for (const auto &o : Objects)
        if (o->MOMnemoShowHide) {
            try {
                o->MOMnemoShowHide->MnemoShow(false);
            } catch (...) {
            }
        }
    // Leaving playback returns the groups to polling first; the stop check below may then suspend
    // them again.
    if (playback_) {
        ++PlaybackGeneration;
        playback_.reset();
        for (int32_t g : {NormalGroup, FastGroup})
            if (g >= 0 && client())
                AcqSrvClntDLL::RESUMEGROUP(appWindow(), g);
    }
    // Such a mimic keeps its groups and timer going while hidden.
    if (NeverStop)
        return;
    // Every object with a say must agree; one refusal, or an exception taken as a refusal, keeps
    // the group polling.
    auto mayStop = [this](TPasGroup group) {
        for (const auto &o : Objects)
            if (o->MOPollingGroupsControl) {
                try {
                    if (!o->MOPollingGroupsControl->CanStopPollingGroup(group))
                        return false;
                } catch (...) {
                    return false;
                }
            }
        return true;
    };
    bool fastStopped = true, normalStopped = true;
    if (FastGroup >= 0) {
        fastStopped = mayStop(pgFast);
        if (fastStopped && client())
            AcqSrvClntDLL::SUSPENDGROUP(appWindow(), FastGroup);
    }
    if (NormalGroup >= 0) {
        // The normal group stops only together with the fast one: if the fast group has to go on,
        // the normal group goes on too. A group that doesn't exist counts as stopped.
        normalStopped = fastStopped && mayStop(pgNormal);
        if (normalStopped && client())
            AcqSrvClntDLL::SUSPENDGROUP(appWindow(), NormalGroup);
    }
    // While either group still polls, the timer must run to hand its values over.
    if (fastStopped && normalStopped)
        Timer.stop();
}

void TMnemo::Unload() {
    // Comes first because it stores the scale and scroll position and tells the objects they are
    // being hidden, which needs them alive.
    Hide();
    Timer.stop();
    BkPicture = QImage();
    // The groups go first: their threads write into the records.
    for (int32_t *g : {&NormalGroup, &FastGroup}) {
        if (*g >= 0 && client())
            AcqSrvClntDLL::DELETEGROUP(appWindow(), *g);
        *g = -1;
    }
    // These lists hold plain pointers to the objects, so they are emptied before the objects go.
    // The records follow the objects, which keep handles to them.
    NormalObjects.clear();
    FastObjects.clear();
    ++objectsVersion_;
    ClearObjects();
    records_.Clear();
    // Reset after the groups are deleted, so a last polling cycle can't leave a flag set for the
    // next load.
    NormalChanged.store(0);
    FastChanged.store(0);
    LoadErrors.clear();
    Modified = false;
    LoadedMark = -1;
}

// ---------------------------------------------------------------------------------------------
// Modes

bool TMnemo::SetMode(bool setUp) {
    if (!IsLoaded())
        return false;
    const bool current = CurrentMnemo() == this;
    hide();
    // Runs on every way out, also by exception. The redraw is needed because the grid depends on
    // the mode; a mimic that isn't current stays hidden.
    struct Finally {
        TMnemo *m;
        bool current;
        ~Finally() {
            m->move(0, 0);
            if (current) {
                m->RedrawBackground();
                m->show();
            }
        }
    } finally{this, current};

    // If the objects are already in the requested mode, nothing is rebound and only the redraw
    // above takes place.
    if (setUp != BoundInSetUp) {
        if (setUp) {
            Timer.stop();
            FastObjects.clear();
            NormalObjects.clear();
            ++objectsVersion_;
            for (int32_t g : {NormalGroup, FastGroup})
                if (g >= 0 && client()) {
                    // Polling is suspended before the group is emptied. The group itself stays, so
                    // its handle can be used again on return to work mode.
                    AcqSrvClntDLL::SUSPENDGROUP(appWindow(), g);
                    AcqSrvClntDLL::NEEDSTART(appWindow(), g);
                    AcqSrvClntDLL::CLEARGROUP(appWindow(), g);
                }
            // Retired, not freed: the objects keep their handles until the mimic unloads.
            records_.RetireAll();
            NormalChanged.store(0);
            FastChanged.store(0);
        } else {
            // Set-up may have changed the objects' parameters, so the list is rebuilt before the
            // passports are bound anew.
            RebuildParamList();
            bindAll();
            // Other mimics are bound too, but their polling isn't resumed here.
            if (current || NeverStop) {
                for (int32_t g : {NormalGroup, FastGroup})
                    if (g >= 0 && client())
                        AcqSrvClntDLL::RESUMEGROUP(appWindow(), g);
                Timer.start();
            }
        }
        for (int i = 0; i < Groups.Count(); ++i) {
            if (setUp)
                Groups.Item(i)->ShowForSetUp(this);
            else
                Groups.Item(i)->ShowForWork(this);
        }
        for (const auto &o : Objects)
            if (o->MOAdjust) {
                try {
                    if (setUp)
                        o->MOAdjust->SetAdjustMode();
                    else
                        o->MOAdjust->SetWorkMode();
                } catch (const std::exception &e) {
                    // The message names the object and the loop goes on, so the rest still change
                    // mode.
                    platform::showMessageBox(QStringLiteral("Ошибка !"),
                                             o->Name + QStringLiteral(" : ") +
                                                 QStringLiteral("Exception при смене режима работы") +
                                                 QStringLiteral("\n\r") + QStringLiteral("(") +
                                                 QString::fromUtf8(e.what()) + QStringLiteral(")"),
                                             platform::MessageIcon::Error);
                }
            }
        BoundInSetUp = setUp;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Scale

void TMnemo::placeObjects() {
    const double s = EffectiveScale();
    for (auto it = Objects.rbegin(); it != Objects.rend(); ++it) {
        TMnemoObject *o = it->get();
        if (!o->Control)
            continue;
        // Positions are computed from the stored base coordinates, not from the present ones, so
        // rounding doesn't build up: a base of 120 gives 60 at scale 0.5 and 120 again at 1.
        o->Control->move(RoundCoord(o->BaseLeft * s), RoundCoord(o->BaseTop * s));
        o->SetScale(s);
    }
}

// Sets the scale so that the point x, y of the visible area moves to its centre. A scale of 0
// means fit; noCap lifts the upper limit from the settings.
void TMnemo::SetScaleAt(int x, int y, bool noCap, double scale) {
    WaitCursor cursor;
    QScrollArea *box = ScrollBox();
    const bool current = CurrentMnemo() == this;
    const double old = EffectiveScale();
    QPointF anchor;
    if (current && box) {
        // Holds back painting until scale, object positions and scroll bars agree again.
        PaintSuppressed = true;
        jv::ShowStatus(QStringLiteral("масшт"));
        // The point in unscaled mimic coordinates, taken with the old scale: x 300 with the bar at
        // 100 and scale 2 gives 200.
        anchor = QPointF(RoundCoord((x + box->horizontalScrollBar()->value()) / old),
                         RoundCoord((y + box->verticalScrollBar()->value()) / old));
    }
    const QSize area = box ? box->viewport()->size() : (parentWidget() ? parentWidget()->size() : QSize(800, 600));
    // A base size below 1 counts as 1 (a file may say 0).
    const double baseW = std::max<double>(Width, 1), baseH = std::max<double>(Height, 1);
    const bool fit = scale == 0;
    // Entered when the scaled mimic would leave free space; a fit always enters. With an area of
    // 1000x600 and a base of 2000x1000, a request for 0.4 gives 800x400 and is raised to min(0.5,
    // 0.6) = 0.5. A base of 800x500 at 0.5 goes to 1, while a fit gives min(1.25, 1.2) = 1.2. A
    // pop-up takes 1 instead of the ratio.
    if (scale < 1 && area.width() >= scale * baseW && area.height() >= scale * baseH) {
        if (area.width() < baseW || area.height() < baseH || fit)
            scale = PopUp ? 1 : std::min(area.width() / baseW, area.height() / baseH);
        else
            scale = 1;
    }
    // A fitted scale is exempt from both limits; the lower one keeps a requested scale from
    // reaching zero.
    if (!fit) {
        if (scale > JVSettings().MaxMnemoScale && !noCap)
            scale = JVSettings().MaxMnemoScale;
        if (scale < 0.01)
            scale = 0.01;
    }
    if (scale != Scale) {
        const double previous = Scale;
        Scale = scale;
        // Objects are moved only once the background exists at the new scale. On failure the old
        // scale is put back and the background redrawn, so the two still match.
        if (RedrawBackground()) {
            jv::ShowScaleText(QString::number(RoundCoord(scale * 100)) + QStringLiteral("%"));
            placeObjects();
        } else {
            Scale = previous;
            RedrawBackground();
        }
    }
    if (current && box) {
        jv::ShowStatus(QString::number(RoundCoord(EffectiveScale() * 100)) + QStringLiteral("%"));
        show();
        const double s = EffectiveScale();
        // Continuing the example, 200 at a new scale of 3 lies at 600; with a viewport of 800 the
        // bar goes to 200. Qt clamps values outside the range.
        box->verticalScrollBar()->setValue(RoundCoord(anchor.y() * s - box->viewport()->height() * 0.5));
        box->horizontalScrollBar()->setValue(RoundCoord(anchor.x() * s - box->viewport()->width() * 0.5));
        PaintSuppressed = false;
        update();
    }
}

void TMnemo::SetScale(double scale) {
    QScrollArea *box = ScrollBox();
    // The centre of what is really visible: a viewport 1000 wide over a mimic 600 wide gives x =
    // 300.
    const int w = box ? std::min(box->viewport()->width(), width()) : width();
    const int h = box ? std::min(box->viewport()->height(), height()) : height();
    SetScaleAt(w / 2, h / 2, false, scale);
}

// ---------------------------------------------------------------------------------------------
// Background and painting

bool TMnemo::LoadBackground() {
    jv::ShowStatus(QStringLiteral("фон..."));
    BkPicture = QImage();
    // Having no picture is a valid state and counts as success.
    if (BkFileName.isEmpty())
        return true;
    QString error;
    // Only a plain file name inside the backgrounds folder.
    const QString name = BkFileName;
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name == QStringLiteral(".") ||
        name == QStringLiteral("..")) {
        error = QStringLiteral("Недопустимое имя файла '") + name + QStringLiteral("'");
    } else {
        const QString path = jv::ProjectFolder() + QStringLiteral("JVision/Backgrounds/") + name;
        QImage picture = platform::picture::readPicture(path, &error);
        if (!picture.isNull()) {
            // Tiling is done once, at the unscaled size of the mimic. The result is then scaled
            // like a single picture, so the tiles keep their place relative to the objects.
            if (TileBk) {
                QImage tiled(std::max(1, Width), std::max(1, Height), QImage::Format_RGB32);
                tiled.fill(colorOf(BkColor));
                QPainter p(&tiled);
                // Tiles start at the top left corner, and those crossing the right or bottom edge
                // are cut off.
                for (int y = 0; y < tiled.height(); y += picture.height())
                    for (int x = 0; x < tiled.width(); x += picture.width())
                        p.drawImage(x, y, picture);
                p.end();
                picture = tiled;
            }
            BkPicture = picture.convertToFormat(QImage::Format_RGB32);
            return true;
        }
        if (error.isEmpty())
            error = QStringLiteral("Не удалось прочитать файл '") + path + QStringLiteral("'");
    }
    ShowError(QStringLiteral("Ошибка при загрузке фонового изображения (") + error + QStringLiteral(")"));
    BkPicture = QImage();
    return false;
}

bool TMnemo::RedrawBackground() {
    try {
        WaitCursor cursor;
        const double s = EffectiveScale();
        // At least one pixel each way, since QImage gives a null image for a zero size.
        const int w = std::max(1, RoundCoord(std::max(Width, 1) * s));
        const int h = std::max(1, RoundCoord(std::max(Height, 1) * s));
        resize(w, h);
        // The widget inside the scroll area follows the mimic's size, as the scroll range is
        // derived from it.
        if (QWidget *host = parentWidget(); host && ScrollBox() && host == ScrollBox()->widget())
            host->resize(w, h);
        Buffer = QImage(w, h, QImage::Format_RGB32);
        Buffer.fill(colorOf(BkColor));
        if (!BkPicture.isNull()) {
            QPainter p(&Buffer);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            if (StretchBk) {
                p.drawImage(QRect(0, 0, w, h), BkPicture);
            } else {
                // Centres the picture at the current scale: Width 1000, picture 400 and scale 0.5
                // give 600 * 0.5 / 2 = 150. A picture larger than the mimic gets a negative offset
                // and is cut evenly on both sides.
                const int left = RoundCoord((Width - BkPicture.width()) * s / 2);
                const int top = RoundCoord((Height - BkPicture.height()) * s / 2);
                p.drawImage(QRect(left, top, RoundCoord(BkPicture.width() * s), RoundCoord(BkPicture.height() * s)),
                            BkPicture);
            }
        }
        if (jv::Program().AdjustMode && JVSettings().DisplayGrid) {
            // The grid step is in screen pixels and doesn't follow the scale; the minimum of 1
            // keeps the loops moving.
            const int gx = std::max<int>(1, JVSettings().GridSizeX), gy = std::max<int>(1, JVSettings().GridSizeY);
            for (int y = 0; y < h; y += gy) {
                // Direct access as QRgb relies on the 32-bit format chosen above. The XOR inverts
                // the colour bits and leaves the top byte alone: 0xFF000000 becomes 0xFFFFFFFF.
                auto *line = reinterpret_cast<QRgb *>(Buffer.scanLine(y));
                for (int x = 0; x < w; x += gx)
                    line[x] = line[x] ^ 0x00FFFFFF;
            }
        }
        update();
        return true;
    } catch (const std::exception &e) {
        ShowError(QString::fromUtf8(e.what()));
        // SetScaleAt takes this as the sign to return to the previous scale.
        return false;
    }
}

void TMnemo::ReloadBackground() {
    // The result isn't needed: after a failure BkPicture is empty, and the redraw removes the old
    // picture from the screen.
    LoadBackground();
    RedrawBackground();
    update();
}

void TMnemo::paintEvent(QPaintEvent *event) {
    if (PaintSuppressed || Buffer.isNull())
        return;
    QPainter p(this);
    // Buffer has the size of the widget, so the same rectangle serves as source and target and
    // only the exposed part is copied.
    p.drawImage(event->rect(), Buffer, event->rect());
}

void TMnemo::RenderForPrint(QImage &image) {
    image = QImage(size(), QImage::Format_RGB32);
    const TColor saved = BkColor;
    // The colour is swapped only if the project asks for it and it isn't white already, which
    // spares two redraws.
    const bool white = ProjectOptions().ChangeBkColorToPrint && colorOf(BkColor) != QColor(Qt::white);
    if (white) {
        BkColor = int32_t(0xFFFFFF);
        RedrawBackground();
    }
    for (const auto &o : Objects)
        if (o->MOPrint) {
            try {
                o->MOPrint->BeforePrint();
            } catch (...) {
            }
        }
    // Draws the child controls along with the background, so it has to lie between the BeforePrint
    // and AfterPrint calls.
    render(&image);
    for (const auto &o : Objects)
        if (o->MOPrint) {
            try {
                o->MOPrint->AfterPrint();
            } catch (...) {
            }
        }
    if (white) {
        BkColor = saved;
        RedrawBackground();
    }
}

void TMnemo::NotifyAlarms() {
    for (const auto &o : Objects)
        if (o->MOAlarms) {
            try {
                // The objects get a function to look up alarm states themselves; an exception in
                // one doesn't keep the others from being told.
                o->MOAlarms->AlarmsChanged([](const TPasspHead &head, TAlarm &state) {
                    return GetPasspAlarmState(head, state);
                });
            } catch (...) {
            }
        }
}

// ---------------------------------------------------------------------------------------------
// Drag scrolling

void TMnemo::mousePressEvent(QMouseEvent *event) {
    QScrollArea *box = ScrollBox();
    // Dragging starts only if there is something to scroll; otherwise the press takes the usual
    // way.
    if (event->button() == Qt::LeftButton && box &&
        (box->horizontalScrollBar()->isVisible() || box->verticalScrollBar()->isVisible())) {
        dragging_ = true;
        // Global coordinates, because the mimic moves under the pointer while it scrolls and local
        // ones would shift with it.
        dragPoint_ = event->globalPosition().toPoint();
        setCursor(Qt::ClosedHandCursor);
        grabMouse();
        return;
    }
    QWidget::mousePressEvent(event);
}

void TMnemo::mouseMoveEvent(QMouseEvent *event) {
    QScrollArea *box = ScrollBox();
    if (!dragging_ || !box) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    const QPoint p = event->globalPosition().toPoint();
    QScrollBar *h = box->horizontalScrollBar(), *v = box->verticalScrollBar();
    const int oldH = h->value(), oldV = v->value();
    if (h->isVisible())
        h->setValue(oldH - (p.x() - dragPoint_.x()));
    if (v->isVisible())
        v->setValue(oldV - (p.y() - dragPoint_.y()));
    // Advances by the distance really scrolled, not by the pointer's. With the bar at 10, a move
    // of 30 to the right stops at 0 and shifts the point by only 10; the pointer must come back 20
    // before scrolling resumes, so the same spot stays under it.
    dragPoint_ += QPoint(oldH - h->value(), oldV - v->value());
}

void TMnemo::mouseReleaseEvent(QMouseEvent *event) {
    // Undoes what the press set up: the flag, the mouse grab and the cursor. The grab makes sure
    // the release arrives here even outside the mimic.
    if (dragging_) {
        dragging_ = false;
        releaseMouse();
        unsetCursor();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

bool TMnemo::IsDragging() const { return dragging_; }
