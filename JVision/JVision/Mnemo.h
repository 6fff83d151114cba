#pragma once
// One mimic: its window, head fields, objects, groups, passport list and load errors, and its
// file <project folder>/JVision/Mnemos/<GUID without braces>.xml.
//
// The objects' controls are owned by the mimic. A control "on the mimic" is a direct child of the
// mimic window, in z-order; one taken off it (a member of a hidden group) waits in a hidden holder
// that the mimic owns.
#include "JVMOI.h"
#include "MOGroups.h"
#include "MnemoObject.h"
#include "MnemoUndo.h"
#include "PasspRecords.h"

#include <QImage>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <functional>
#include <memory>
#include <pugixml.hpp>
#include <vector>

class TMnemoPlaybackThread;
class TMOClass;
class QScrollArea;

class TMnemo : public QWidget {
    Q_OBJECT
  public:
    explicit TMnemo(const TGUID &id, QWidget *parent = nullptr);
    ~TMnemo() override;

    // Persistent fields with the values of a new mimic.
    TGUID ID;
    QString FileName;
    QString Name = QStringLiteral("Мнемосхема");
    QString Comments;
    TColor BkColor = int32_t(0xC0C0C0); // clSilver
    QString BkFileName;
    bool Engineering = false;
    int32_t Width = 800;
    int32_t Height = 600;
    bool StretchBk = false;
    bool Scaleable = true;
    bool TileBk = false;
    double LastEditTime = 0;
    QString LastEditUser = QStringLiteral("Unknown");
    bool NeverStop = false;
    bool NeverUnload = false;
    bool PopUp = false;
    bool ScreenCenter = false;
    bool PopUpMax = false;
    bool AutoLoad = false;
    TParamAddrList ParamList;
    TMnemoObjectList Objects;
    TMOGroupList Groups;
    QStringList LoadErrors;

    // Runtime state used by the file work.
    double Scale = -1;          // -1 while not set
    bool Modified = false;
    bool BoundInSetUp = false;  // the mode in which the objects were last bound
    int LoadedMark = -1;        // -1 while not loaded

    // The scale objects are placed with: 1 while it is 0 or less.
    double EffectiveScale() const { return Scale > 0 ? Scale : 1; }

    // The whole file into a mimic without objects and groups; false (with LoadErrors) on failure.
    bool LoadFromXML();
    // The whole mimic into its file (the old one kept as .~xml); false and an error box on failure,
    // which leaves the old file, the modified mark and the undo list as they were.
    bool SaveToXML();
    // Head and ParamList only; false on any failure, without a message.
    bool LoadHeadFromXML();
    bool SaveHeadToXML(bool isNew);

    // The document of a full save (LastEditTime set to now first).
    void WriteDocument(pugi::xml_document &doc);

    // Control elements that did not load, written back as read after the other objects.
    const pugi::xml_document &UnloadedControls() const { return unloaded_; }

    // Placement of the controls.
    void PutOnMimic(QWidget *control);
    void TakeOffMimic(QWidget *control);
    bool IsOnMimic(const QWidget *control) const;
    // The controls on the mimic with a wrapper, back to front.
    QList<TControl *> ControlsInZOrder() const;

    TMnemoObject *FindObject(const TGUID &id) const;

    // ---- Editing in set-up mode.
    TUndoList Undo;
    // A new object of the class at (x, y) in mimic pixels, with its settings window when it has
    // one; false when nothing was inserted (outside set-up mode, cancelled, failed).
    bool InsertNewObject(TMOClass *cls, int x, int y);
    // Display name: the class's name, a blank and the lowest number no other object uses.
    void AssignObjectName(TMnemoObject *object);
    // Component name: the class name and the first free number from the count of objects up.
    void AssignComponentName(QWidget *control);
    // Removes the object from the list and frees it.
    void RemoveObject(TMnemoObject *object);
    // Frees every object and group and empties the lists (the mimic stays).
    void ClearObjects();

    // The passport records of the mimic: the callback handed to objects and groups.
    virtual TPasspHandle AddPasspToGroup(const TPasspHead &head, TPasGroup group);
    virtual bool GetPasspState(TPasspHandle passp, TPassp &state);
    // Empties the ParamList and fills it again from the objects' and groups' passports.
    void RebuildParamList();
    const jv::TPasspRecordList &Records() const { return records_; }

    // ---- The runtime: polling groups, display, modes, scale, background, playback.
    // Loads when not loaded, chooses the scale, shows (unless noShow) and starts polling.
    bool Load(bool noShow = false);
    // Remembers scale and position, hides, stops what may be stopped.
    void Hide();
    // Hides and drops everything loaded.
    void Unload();
    bool SetMode(bool setUp);
    void SetScale(double scale);
    void SetScaleAt(int x, int y, bool noCap, double scale);
    bool LoadBackground();
    bool RedrawBackground();
    void ReloadBackground();
    void RenderForPrint(QImage &image);
    void NotifyAlarms();
    // History view of this mimic.
    void SetPlayback(bool on);
    void SetPlaybackMoment(double moment);
    bool InPlaybackView() const { return playback_ != nullptr; }
    // The 10 ms step: new values to the objects of the group whose flag is set.
    void TimerTick();
    QString GetPasspErrorString(TPasspHandle passp);
    bool IsLoaded() const { return LoadedMark > 0; }
    bool IsDragging() const;
    // Both changed flags set (the playback thread and the return to live values).
    void RaiseChangedFlags();
    void SuspendGroups();
    // RESUMEGROUP both groups (and NEEDSTART with needStart).
    void ResumeGroups(bool needStart);
    // Changed whenever the history view starts or ends: a batch of an older view is dropped.
    uint64_t PlaybackGeneration = 0;
    TMnemoPlaybackThread *PlaybackThread() const { return playback_.get(); }

    int32_t NormalGroup = -1;
    int32_t FastGroup = -1;
    // Set by the polling threads: each on a cache line of its own.
    alignas(64) std::atomic<uint8_t> NormalChanged{0};
    alignas(64) std::atomic<uint8_t> FastChanged{0};
    alignas(64) QTimer Timer;
    std::vector<TMnemoObject *> NormalObjects, FastObjects;
    QImage Buffer;
    QImage BkPicture;
    bool PaintSuppressed = false;
    QPoint RememberedScroll;
    // The box the mimic is shown in (the main window's, or a pop-up's).
    QScrollArea *ScrollBox() const;

    // The mimic being loaded: its objects' load-error texts go to its list.
    static TMnemo *BeingLoaded();
    // The mimic a control belongs to (its owner), or nullptr.
    static TMnemo *OwnerOf(const QWidget *control);

  protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

    // Hooks of the runtime: binding an object's passports outside set-up mode,
    // and starting the groups and the background after a load.
    virtual void BindObject(TMnemoObject *object);
    virtual void AfterLoad();
    // A successful save empties the undo list (the editor's).
    virtual void AfterSave();

    jv::TPasspRecordList records_;

  private:
    // Hands the group's new values to its objects (a copy of the list: an object may change it).
    void dispatch(TPasGroup group);
    // The callbacks handed to the objects and the list being handed over, kept between ticks.
    TCBGetPasspState getState_;
    TCBGetPasspErrorString getError_;
    std::vector<IMOPassp *> dispatching_;
    int dispatchDepth_ = 0;
    // The passport interfaces of a group's objects in the order of its list, made again when the
    // list changes: a hand-over reads one array instead of every object's wrapper.
    struct Targets {
        std::vector<IMOPassp *> list;
        const TMnemoObject *const *builtFrom = nullptr;
        size_t builtSize = ~size_t(0);
        uint64_t builtVersion = ~uint64_t(0);
    };
    Targets normalTargets_, fastTargets_;
    uint64_t objectsVersion_ = 0; // changes with NormalObjects and FastObjects
    const std::vector<IMOPassp *> &targetsOf(TPasGroup group);
    // The records of each group and their copies, read under the group's lock once per hand-over
    // when the client library offers it; objects then read the copies.
    struct GroupCopy {
        std::vector<const TPasspState *> from;
        std::vector<TPasspState *> to;
        std::vector<TPasspHandleRecord *> records;
        uint64_t generation = ~uint64_t(0);
        bool stale = true;
    };
    GroupCopy normalCopy_, fastCopy_;
    uint64_t copyMark_ = 0;
    // Copies the group's records; false where the library cannot (each record is then read alone).
    bool copyGroup(TPasGroup group);

    void loadHead(pugi::xml_node root);
    void loadParamList(pugi::xml_node root);
    void writeHead(pugi::xml_node root, bool replace);
    void writeParamList(pugi::xml_node root);

    QWidget *offMimic_ = nullptr;
    pugi::xml_document unloaded_;
    TMnemoObject *binding_ = nullptr;
    std::unique_ptr<TMnemoPlaybackThread> playback_;
    bool dragging_ = false;
    QPoint dragPoint_;
    void bindAll();
    void ensureGroup(TPasGroup group);
    void placeObjects();
};

// The main window's mimic area (nullptr while there is none) and the current mimic.
QScrollArea *MainScrollBox();
void SetMainScrollBox(QScrollArea *box);
TMnemo *CurrentMnemo();
void SetCurrentMnemo(TMnemo *mnemo);
// Told whenever the current mimic changes (the editor follows it).
void SetCurrentMnemoHook(std::function<void()> hook);

// The mimic file name of a GUID in a folder: <folder><GUID without braces>.xml.
QString MnemoFileName(const QString &folder, const TGUID &id);
// JLPar text of a passport address: $SS$TT$GG$NNNN.
QString JLParText(const TParamAddr &a);

namespace jv {
// The project tree's modified mark (the mimic list file is written again).
extern bool ProjectTreeModified;
} // namespace jv
