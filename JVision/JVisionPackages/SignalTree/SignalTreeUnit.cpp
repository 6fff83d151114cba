/*
 * Keeps a polling group in the acquisition client library equal to the passport rows the tree
 * shows, and repaints the tree when answers come. The constructor creates the group;
 * RefreshPolledSet then moves passports in and out of it on scrolling, expanding, showing and
 * entering work mode. The library's thread only raises the ValuesChanged flag, and a 10 ms timer
 * takes the flag and repaints, so that thread touches no widget. Cell texts read values through
 * ReadState. When the library is not bound, the group calls are skipped and the tree still shows
 * its structure.
 */
#include "SignalTreeUnit.h"

#include "SignalTreeCfg.h"

#include "AcqSrvClnt.h"
#include "Platform/Log.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QTreeView>

using namespace signaltree;

namespace {

constexpr AcqSrvClnt::TWindow kWindow = 0;

// Called by the client library's thread after every polling cycle.
void OnValuesChanged(void *flag) {
    // The pointer is the address of the tree's ValuesChanged, given when the group was created, so
    // the group must not outlive the tree.
    if (flag)
        static_cast<std::atomic<uint8_t> *>(flag)->store(1);
}

} // namespace

TSignalTree::TSignalTree(QWidget *owner) : TFrameParams(owner) {
    PPasspGroupName.clear();
    PPollingPeriod = 500;
    ValuesChanged = 0;
    PAllowWritePassp = false;
    if (bound()) {
        // 500 ms is a start value; AfterRestoreProperties and ShowEditWindow later set the group
        // to PPollingPeriod.
        PollingGroup = AcqSrvClnt::CreatePollingGroup2(kWindow, 500, &ValuesChanged, nullptr, &OnValuesChanged);
    } else {
        // A negative number means no group; the other methods test PollingGroup >= 0 before they
        // use it.
        PollingGroup = -1;
        platform::log::warning("SignalTree: the acquisition client library is not bound; the tree polls nothing");
    }
    // Only prepared here: SetWorkMode and MnemoShow start the timer.
    refreshTimer_.setInterval(10);
    connect(&refreshTimer_, &QTimer::timeout, this, &TSignalTree::RefreshTimerTick);
    shown_ = true;
    // The question goes to the host; if it throws, the tree starts as in work mode.
    try {
        AdjustMode = ModeInfo && ModeInfo->IsAdjustMode();
    } catch (...) {
        AdjustMode = false;
    }
    connect(VTPassports, &QTreeView::expanded, this, &TSignalTree::expanded);
    connect(VTPassports, &QTreeView::collapsed, this, &TSignalTree::expanded);
    connect(VTPassports->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { RefreshPolledSet(false); });
}

TSignalTree::~TSignalTree() {
    refreshTimer_.stop();
    // Deleted in the destructor's body, while ValuesChanged still exists for the polling callback
    // to write to.
    if (bound() && PollingGroup >= 0)
        AcqSrvClnt::DeletePollingGroup(kWindow, PollingGroup);
    PollingGroup = -1;
}

bool TSignalTree::bound() const {
    return AcqSrvClnt::AcqSrvClntLoaded();
}

void TSignalTree::expanded() {
    // RebuildTree and ReexpandTree set refreshing_ so that their own expanding and collapsing does
    // not refresh the set from here.
    if (!refreshing_)
        RefreshPolledSet(false);
}

TPassp TSignalTree::ReadState(const TPTPassport &p) const {
    TPassp s = *p.State; // not in a group: nothing else writes it
    // A polled record may be written by the library meanwhile, so its copy is taken through the
    // library; a result other than 0 leaves the plain copy.
    if (p.Polled && bound()) {
        TPassp copy{};
        if (AcqSrvClnt::CopyPassportState(kWindow, p.State.get(), &copy) == 0)
            s = copy;
    }
    if (AdjustMode) {
        s.State = 0;
        s.Value.AsInt = 0;
    }
    return s;
}

QString TSignalTree::ValueHint(const TPTPassport &p) const {
    if (!p.Polled)
        return {};
    const TPassp s = ReadState(p);
    // States 0 to 4 come with a usable value and need no hint.
    if (s.State <= 4)
        return {};
    if (s.State == 254)
        return QStringLiteral("Параметр ещё не опрошен!");
    return bound() ? AcqSrvClnt::PassportErrorText(kWindow, &s) : QString();
}

// Walks the displayed rows from the top edge until a row starts at or below the bottom edge, so a
// partly visible last row counts. With a 200 pixel viewport and 17 pixel rows, the tops 0 to 187
// give 12 rows. Group rows are walked over but not returned.
std::vector<TPTPassport *> TSignalTree::VisiblePassports() const {
    std::vector<TPTPassport *> out;
    const int bottom = VTPassports->viewport()->height();
    QModelIndex index = VTPassports->indexAt(QPoint(1, 0));
    while (index.isValid() && VTPassports->visualRect(index).top() < bottom) {
        if (TPTPassport *p = Model->PassportOf(index))
            out.push_back(p);
        index = VTPassports->indexBelow(index);
    }
    return out;
}

// Compares the group with the visible rows: rows that left are removed, new ones added. With
// resetStatus, passports that stay are marked as not polled yet too. In set-up mode the group is
// left as it is.
void TSignalTree::RefreshPolledSet(bool resetStatus) {
    if (AdjustMode || !bound() || PollingGroup < 0)
        return;
    // A copy, because the loop below erases from polled_ while it runs.
    std::set<TPTPassport *> stale = polled_;
    for (TPTPassport *p : stale)
        p->Stale = true;
    AcqSrvClnt::SuspendPollingGroup(kWindow, PollingGroup);
    AcqSrvClnt::NeedStartPollingGroup(kWindow, PollingGroup);
    try {
        const std::vector<TPTPassport *> shown = VisiblePassports();
        for (TPTPassport *p : shown) {
            p->Stale = false;
            stale.erase(p);
        }
        // The ones that left the view first, so that their slots of the group take the new ones.
        for (TPTPassport *p : stale) {
            // A passport the library did not release stays in polled_ and is tried again at the
            // next refresh.
            if (p->Stale && p->Polled &&
                AcqSrvClnt::DeletePassportFromPollingGroup(kWindow, PollingGroup, p->State.get()) == 0) {
                p->Stale = false;
                p->Polled = false;
                polled_.erase(p);
            }
        }
        for (TPTPassport *p : shown) {
            if (!p->Polled) {
                // Marked before it is in the group: no other writer yet.
                p->State->State = 254;
                if (AcqSrvClnt::AddPassportToPollingGroup(kWindow, PollingGroup, p->State.get()) == 0) {
                    p->Polled = true;
                    polled_.insert(p);
                }
            } else if (resetStatus) {
                // Out of the group while it is marked, so that no answer is written over the mark.
                if (AcqSrvClnt::DeletePassportFromPollingGroup(kWindow, PollingGroup, p->State.get()) == 0) {
                    p->State->State = 254;
                    if (AcqSrvClnt::AddPassportToPollingGroup(kWindow, PollingGroup, p->State.get()) != 0) {
                        p->Polled = false;
                        polled_.erase(p);
                    }
                }
            }
        }
    } catch (...) {
    }
    // Reached after an exception too, since the catch above swallows it; otherwise the group would
    // stay suspended.
    AcqSrvClnt::ResumePollingGroup(kWindow, PollingGroup);
    AcqSrvClnt::NeedStartPollingGroup(kWindow, PollingGroup);
}

void TSignalTree::RefreshTimerTick() {
    // Reading and clearing are one step, so a cycle that ends just afterwards raises the flag
    // again for the next tick. Several cycles between two ticks cost one repaint.
    if (ValuesChanged.exchange(0) != 0) {
        ++repaints_;
        VTPassports->viewport()->update();
    }
}

void TSignalTree::RebuildTree() {
    // The group holds pointers to the passports' records, so it is emptied before the passports
    // are destroyed, and polled_ with it.
    if (bound() && PollingGroup >= 0)
        AcqSrvClnt::ClearPollingGroup(kWindow, PollingGroup);
    polled_.clear();
    refreshing_ = true;
    Model->BeginReset();
    RootGroup->Passports.clear();
    RootGroup->Groups.clear();
    bool positioned = false;
    try {
        // An unknown or empty group name leaves the tree empty.
        positioned = ParamPicker && ParamPicker->SetBrowsePos(PPasspGroupName);
        if (positioned)
            FillGroup(*RootGroup);
    } catch (...) {
    }
    Model->EndReset();
    VTPassports->setRootIsDecorated(!RootGroup->Groups.empty());
    if (PAutoExpand)
        VTPassports->expandAll();
    refreshing_ = false;
}

void TSignalTree::ReexpandTree() {
    refreshing_ = true;
    if (PAutoExpand)
        VTPassports->expandAll();
    else
        VTPassports->collapseAll();
    refreshing_ = false;
}

void TSignalTree::SetAdjustMode() {
    AdjustMode = true;
    refreshTimer_.stop();
    if (bound() && PollingGroup >= 0) {
        // The passports stay in the group; it is only suspended.
        AcqSrvClnt::SuspendPollingGroup(kWindow, PollingGroup);
        AcqSrvClnt::NeedStartPollingGroup(kWindow, PollingGroup);
    }
    if (shown_)
        VTPassports->viewport()->update();
}

void TSignalTree::SetWorkMode() {
    // Cleared first, because RefreshPolledSet returns at once in set-up mode.
    AdjustMode = false;
    if (shown_) {
        RefreshPolledSet(true);
        VTPassports->viewport()->update();
        refreshTimer_.start();
    }
}

void TSignalTree::MnemoShow(bool shown) {
    shown_ = shown;
    if (shown) {
        if (!AdjustMode) {
            // Old values may date from before the tree was hidden, so the visible passports are
            // marked until new answers come.
            RefreshPolledSet(true);
            refreshTimer_.start();
        }
    } else {
        refreshTimer_.stop();
        if (bound() && PollingGroup >= 0) {
            AcqSrvClnt::SuspendPollingGroup(kWindow, PollingGroup);
            AcqSrvClnt::NeedStartPollingGroup(kWindow, PollingGroup);
        }
    }
}

void TSignalTree::ScaleChanged(double scale) {
    ScaleFactor = scale;
    ApplyScale();
}

bool TSignalTree::ShowEditWindow(bool adding, int32_t x, int32_t y) {
    const bool applied = signaltree::ShowSettings(this, adding, x + 2, y + 2);
    if (applied && bound() && PollingGroup >= 0)
        AcqSrvClnt::SetGroupPollingPeriod(kWindow, PollingGroup, PPollingPeriod);
    return applied;
}

void TSignalTree::GetPublishedMOPropList(TMOPropList &list) {
    static const char *const rows[][2] = {
        {"PPollingPeriod", "Период опроса, мсек"},
        {"PAutoExpand", "Автораскрытие веток"},
        {"PAllowWritePassp", "Разрешить запись в паспорта"},
        {"PDigitsAfterPoint", "Знаков после запятой"},
        {"PMarkDiscrParams", "Выделять цветом знач-ия дискр. пар-ов"},
        {"PTrueText", "Текст при 1"},
        {"PTrueFontColor", "Цвет шрифта при 1"},
        {"PFalseText", "Текст при 0"},
        {"PFalseFontColor", "Цвет шрифта при 0"},
        {"PBackColor", "Цвет фона"},
        {"PTreeFont", "Шрифт"},
        {"PShowTreeLines", "Линии дерева"},
        {"PShowBorder", "Граница"},
        {"PShowHorzGridLines", "Горизонтальные линии сетки"},
        {"PShowVertGridLines", "Вертикальные линии сетки"},
        {"PGridLineColor", "Цвет линий сетки"},
        {"PColParamWidth", "Ширина колонки 'Параметр'"},
        {"PColValWidth", "Ширина колонки 'Значение'"},
        {"PShowColMsrUnits", "Отображать колонку 'Ед. изм.'"},
        {"PColMsrUnitsWidth", "Ширина колонки 'Ед. изм.'"},
    };
    for (const auto &r : rows)
        list.AddProp(QString::fromLatin1(r[0]), QString::fromUtf8(r[1]));
}

void TSignalTree::GetStoredMOPropList(TMOPropList &list) {
    // The same properties as the published ones plus PPasspGroupName, which makes 21 against 20.
    for (const char *name :
         {"PPasspGroupName", "PPollingPeriod", "PAutoExpand", "PDigitsAfterPoint", "PMarkDiscrParams", "PTrueText",
          "PTrueFontColor", "PFalseText", "PFalseFontColor", "PTreeFont", "PBackColor", "PShowBorder", "PShowTreeLines",
          "PColParamWidth", "PColValWidth", "PShowColMsrUnits", "PColMsrUnitsWidth", "PShowHorzGridLines",
          "PShowVertGridLines", "PGridLineColor", "PAllowWritePassp"})
        list.AddProp(QString::fromLatin1(name), QString::fromLatin1(name));
}

void TSignalTree::AfterRestoreProperties(bool) {
    if (bound() && PollingGroup >= 0)
        AcqSrvClnt::SetGroupPollingPeriod(kWindow, PollingGroup, PPollingPeriod);
    RebuildTree();
    ApplyLook();
}

void TSignalTree::ValueClicked(TPTPassport &p, QPoint screen) {
    signaltree::ShowWriteDialog(this, p, screen + QPoint(2, 2));
}
