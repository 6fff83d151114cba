/*
 * Turns mouse, keyboard, menu and clipboard input in set-up mode into changes to the objects of
 * the current mimic, with undo steps kept as XML. Sync attaches the designer surface and eight
 * group handles to the mimic, and commands then work on the designer's selection. A command stores
 * the old state in a node from Undo.NewNode, which ends in AddStep or DiscardNode; undoLast picks
 * the reverse action by the step's kind number. Base coordinates are free of scale, and a
 * control's pixel position is the base value times the scale. TMnemo's own naming, insertion and
 * removal methods stand at the end and reach back to the editor through MnemoEditor().
 */
#include "MnemoEditor.h"

#include "AlignmentForm.h"
#include "Globals.h"
#include "InitDeinit.h"
#include "JVSettings.h"
#include "Log.h"
#include "MOClasses.h"
#include "MOGroups.h"
#include "MainForm.h"
#include "Mnemo.h"
#include "MnemoObject.h"
#include "MultiPropForm.h"
#include "ObjectPalette.h"
#include "ObjectsForm.h"
#include "ShiftPasspForm.h"
#include "XmlFiles.h"

#include "CommonUnits/Darivevode.h"
#include "CommonUnits/EventsDll.h"
#include "Platform/MessageBox.h"

#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QFrame>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>

// Copy writes this ahead of the XML, and CanPaste and PasteAt test for it with startsWith, so text
// with even a blank before it is refused. Being an XML comment, it can stay in the text that the
// parser reads.
const QString kMnemoObjectsMarker = QStringLiteral("<!-- JVision Mnemo Objects -->");

namespace {

// Set by the constructor and cleared by the destructor if it still points to that editor. It is
// nullptr while there is no editor, so users such as TMnemo::InsertNewObject test it first.
TMnemoEditor *theEditor = nullptr;

// Clipboard text beyond this is refused unread.
constexpr qsizetype kClipboardLimit = 16 * 1024 * 1024;

// Qt stacks override cursors, so each set needs its own restore. The destructor does that on early
// returns and exceptions too, and nested commands may each hold one.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

// The result is above zero, since EffectiveScale gives 1 for an unset scale and a missing mimic
// also gives 1. Callers can therefore divide pixels by it.
double scaleOf(const TMnemo *m) { return m ? m->EffectiveScale() : 1; }

// The height goes first and the width second. The values are base sizes, not pixels on the screen,
// so a change of zoom alone does not alter what the object is told.
void notifyBaseSize(TMnemoObject *o) {
    if (o->MOResize)
        o->MOResize->BaseSizeChanged(RoundCoord(o->BaseHeight), RoundCoord(o->BaseWidth));
}

// Gives <Control><ID>guid</ID></Control>, the form idOf and objectsOf read back. The ID is a child
// element here, while the members of a group carry it as an attribute.
void writeId(pugi::xml_node parent, const TGUID &id) {
    jv::appendTextChild(parent.append_child("Control"), "ID", jv::guidText(id));
}

// IDs go out back to front. Raising the controls one by one in this order rebuilds the stack: with
// A, B, C stored, raising A, then B, then C leaves C on top.
void writeZOrder(pugi::xml_node node, const TMnemo *m) {
    for (TControl *c : m->ControlsInZOrder())
        if (const TMnemoObject *o = TMnemoObject::Of(c))
            writeId(node, o->ID);
}

// Throws on an unreadable ID instead of skipping the element. An undo step then stops before it
// has changed the mimic.
TGUID idOf(pugi::xml_node control) {
    const auto id = jv::parseGuid(jv::childText(control, "ID"));
    if (!id)
        throw std::runtime_error("'" + jv::childText(control, "ID").toStdString() + "' is not a valid GUID value");
    return *id;
}

std::runtime_error missingObject(const TGUID &id) {
    return std::runtime_error(("Не найден объект с идентификатором " + jv::guidText(id)).toStdString());
}

// The objects a step names, each found before anything changes.
std::vector<TMnemoObject *> objectsOf(const TMnemo *m, pugi::xml_node node) {
    // The result has one entry per Control element, in the same order. undoLast walks the elements
    // and this list with one index, so skipping a missing object would pair the later ones
    // wrongly; hence the throw.
    std::vector<TMnemoObject *> out;
    for (pugi::xml_node c : node.children("Control")) {
        const TGUID id = idOf(c);
        TMnemoObject *o = m->FindObject(id);
        if (!o)
            throw missingObject(id);
        out.push_back(o);
    }
    return out;
}

// Goes by the Qt class name of the live control, looked up in the catalogue. The result is nullptr
// for a null object, for one without a control and for a class the catalogue does not have, so
// callers must test it.
TMOClass *classOf(const TMnemoObject *o) {
    return o && o->Control ? LoadedMOClasses().FindByClassName(QString::fromLatin1(o->Control->metaObject()->className()))
                           : nullptr;
}

// A class of the catalogue by the ClassID of a Control element; the error text names the GUID.
TMOClass *classOfElement(pugi::xml_node control) {
    // ClassID is an attribute, unlike the ID child element. The result is not null, because an
    // unknown class throws; callers use it without a test.
    const QString text = QString::fromUtf8(control.attribute("ClassID").value());
    const auto cid = jv::parseGuid(text);
    TMOClass *cls = cid ? LoadedMOClasses().FindByID(*cid) : nullptr;
    if (!cls)
        throw std::runtime_error(("Не найден класс с идентификатором " + text).toStdString());
    return cls;
}

// A small square of the group handles.
class TGroupHandle : public QFrame {
  public:
    // Tags run clockwise from the top left corner: 1 top left, 2 top, 3 top right, 4 right, 5
    // bottom right, 6 bottom, 7 bottom left, 8 left. The cursor table, handleCentre and handleMove
    // all depend on this order.
    TGroupHandle(int tag, QWidget *parent) : QFrame(parent), Tag(tag) {
        setObjectName(QStringLiteral("GroupHandle%1").arg(tag));
        setProperty(platform::kDesignerPassThrough, true);
        setFixedSize(7, 7);
        setAutoFillBackground(true);
        QPalette p = palette();
        p.setColor(QPalette::Window, Qt::black);
        setPalette(p);
        // Click focus brings key events to a pressed handle, which eventFilter needs in order to
        // see Escape during a drag.
        setFocusPolicy(Qt::ClickFocus);
        // Indexed with tag - 1, so the tag must lie between 1 and 8. Opposite corners and opposite
        // sides share a shape.
        static const Qt::CursorShape shapes[] = {Qt::SizeFDiagCursor, Qt::SizeVerCursor, Qt::SizeBDiagCursor,
                                                 Qt::SizeHorCursor,   Qt::SizeFDiagCursor, Qt::SizeVerCursor,
                                                 Qt::SizeBDiagCursor, Qt::SizeHorCursor};
        setCursor(shapes[tag - 1]);
        hide();
    }
    const int Tag;
};

// Uses left + width for the right edge because QRect::right() is one pixel less. For left 10 and
// width 20 the right edge is 30 and the middle 20, where right() would give 29. handleMove
// measures its edges the same way, so a handle starts a drag exactly on its edge.
QPoint handleCentre(const QRect &r, int tag) {
    const int l = r.left(), t = r.top(), rr = r.left() + r.width(), b = r.top() + r.height();
    switch (tag) {
    case 1: return {l, t};
    case 2: return {(l + rr) / 2, t};
    case 3: return {rr, t};
    case 4: return {rr, (t + b) / 2};
    case 5: return {rr, b};
    case 6: return {(l + rr) / 2, b};
    case 7: return {l, b};
    default: return {l, (t + b) / 2};
    }
}

QString currentUser() { return QString::fromStdString(Sh_GetUserName()); }

} // namespace

TMnemoEditor *MnemoEditor() { return theEditor; }

// Wires the designer, the form's actions, the clipboard and the hooks of the other windows to this
// editor. Without a form there are no actions or menus, and form_ is tested before its use
// elsewhere for that reason. The mimic is not attached here; that is left to Sync.
TMnemoEditor::TMnemoEditor(TMainForm *form) : QObject(form), form_(form) {
    theEditor = this;
    Designer.setObjectName(QStringLiteral("Designer"));
    connect(&Designer, &platform::Designer::selectionChanged, this, [this] { DesignerChangeSelection(); });
    connect(&Designer, &platform::Designer::modified, this, [this] { runCommand([this] { DesignerModified(); }); });
    // Connected without runCommand, since the handler must report back through the handled flag;
    // DesignerKeyDown wraps its scaling calls in runCommand itself.
    connect(&Designer, &platform::Designer::keyDown, this,
            [this](QKeyEvent *e, bool *handled) { DesignerKeyDown(e, handled); });
    connect(&Designer, &platform::Designer::controlHint, this, [](QWidget *control, QString *text) {
        if (TMOClass *cls = classOf(TMnemoObject::Of(control)))
            *text = cls->Name;
    });
    // With nothing selected, a double click opens the mimic's own properties if that action is
    // enabled. With several objects selected it edits the one under the pointer, because selecting
    // a group member selects the whole group; with one it edits the selected object.
    connect(&Designer, &platform::Designer::doubleClicked, this, [this](QWidget *control, QPoint) {
        runCommand([this, control] {
            const auto selected = SelectedObjects();
            if (selected.isEmpty()) {
                if (form_ && form_->MnemoPropAction->isEnabled())
                    form_->MnemoPropAction->trigger();
                return;
            }
            TMnemoObject *o = selected.size() > 1 ? TMnemoObject::Of(control) : selected.front();
            if (o)
                EditObjectProperties(o, false, false, QCursor::pos().x(), QCursor::pos().y());
        });
    });
    connect(&Designer, &platform::Designer::contextMenu, this,
            [this](QWidget *control, QPoint p, QPoint global) { ShowPopupMenu(control, p, global); });
    // A drag is accepted when its data holds the GUID of a catalogue class. The drop looks the
    // class up again by itself and does nothing when it is not found.
    connect(&Designer, &platform::Designer::dragOver, this, [](const QMimeData *data, QPoint, bool *accept) {
        const auto id = jv::parseGuid(QString::fromLatin1(data->data(QString::fromLatin1(platform::kDesignerClassMime))));
        *accept = id && LoadedMOClasses().FindByID(*id);
    });
    connect(&Designer, &platform::Designer::dropped, this, [this](const QMimeData *data, QPoint p) {
        const auto id = jv::parseGuid(QString::fromLatin1(data->data(QString::fromLatin1(platform::kDesignerClassMime))));
        if (TMOClass *cls = id ? LoadedMOClasses().FindByID(*id) : nullptr)
            runCommand([this, cls, p] { InsertAtPoint(cls, p); });
    });

    if (form_) {
        // Binds an action to a member function without arguments through runCommand, so that
        // errors are reported and the action states refreshed afterwards. SaveCurrentMnemo returns
        // a bool and does not fit this signature, so it is connected by hand below.
        auto on = [this](QAction *a, void (TMnemoEditor::*f)()) {
            connect(a, &QAction::triggered, this, [this, f] { runCommand([this, f] { (this->*f)(); }); });
        };
        on(form_->DeleteAction, &TMnemoEditor::Delete);
        on(form_->BringToFrontAction, &TMnemoEditor::BringToFront);
        on(form_->SendToBackAction, &TMnemoEditor::SendToBack);
        on(form_->SelectAllAction, &TMnemoEditor::SelectAll);
        on(form_->GroupAction, &TMnemoEditor::Group);
        on(form_->UngroupAction, &TMnemoEditor::Ungroup);
        on(form_->AlignAction, &TMnemoEditor::Align);
        on(form_->ObjectPropAction, &TMnemoEditor::ObjectProperties);
        on(form_->PropEditorAction, &TMnemoEditor::PropertyEditor);
        on(form_->UndoAction, &TMnemoEditor::Undo);
        on(form_->CopyAction, &TMnemoEditor::Copy);
        on(form_->CutAction, &TMnemoEditor::Cut);
        on(form_->PasteAction, &TMnemoEditor::Paste);
        on(form_->ChangeMainPasspAction, &TMnemoEditor::ChangeMainPassp);
        on(form_->ShiftMainPasspAction, &TMnemoEditor::ShiftMainPassp);
        on(form_->ChangeStationIDAction, &TMnemoEditor::ChangeStationID);
        on(form_->ChangeGroupIDAction, &TMnemoEditor::ChangeGroupID);
        connect(form_->SaveAction, &QAction::triggered, this, [this] { runCommand([this] { SaveCurrentMnemo(); }); });

        PopupMenu = new QMenu(form_);
        PopupMenu->setObjectName(QStringLiteral("EditorPopupMenu"));
        InsertMenu = form_->EditMenu->addMenu(QStringLiteral("Вставить"));
        InsertMenu->setObjectName(QStringLiteral("InsertMenu"));
        BuildInsertMenu(InsertMenu, false);
        MOClassListHooks().rebuildInsertMenus = [this] { BuildInsertMenu(InsertMenu, false); };
    }
    // Whether Paste is enabled depends on the clipboard, which other programs change too, so its
    // change signal has to refresh the commands.
    if (QClipboard *cb = QGuiApplication::clipboard())
        connect(cb, &QClipboard::dataChanged, this, [this] { UpdateCommands(); });
    // Sync runs at once and again from the event loop. The second run picks up what the code that
    // switches mimics or modes sets after the hook returns. With this as the timer's context, the
    // delayed call is dropped if the editor is destroyed first.
    SetCurrentMnemoHook([this] {
        Sync();
        QTimer::singleShot(0, this, [this] { Sync(); });
    });
    // The objects tree, the palette and the multi-object editor act through the editor.
    TObjectsEditorLink &link = ObjectsEditorLink();
    link.selection = [this] { return SelectedControls(); };
    link.setSelection = [this](const QList<QWidget *> &controls) { Designer.setSelection(controls); };
    link.designerModified = [this] { runCommand([this] { DesignerModified(); }); };
    // When both sizes change, the width and the height are scaled one after the other and each
    // records its own undo step, so two undos bring the old size back.
    link.scaleSelection = [this](int dw, int dh) {
        runCommand([this, dw, dh] {
            if (dw)
                ScaleSelectionWidth(dw, dh != 0, true);
            if (dh)
                ScaleSelectionHeight(dh, dw != 0, true);
        });
    };
    // runCommand returns nothing, so the result comes out through the captured variable. It stays
    // false when the body throws. Capturing by reference works because runCommand calls the body
    // before it returns.
    link.editObjectProperties = [this](TMnemoObject *o) {
        bool ok = false;
        runCommand([&] {
            const QPoint at = o->Control->mapToGlobal(QPoint(1, 1));
            ok = EditObjectProperties(o, false, false, at.x(), at.y());
        });
        return ok;
    };
    PaletteInsertObject() = [this](TMOClass *cls, QPoint p) { runCommand([this, cls, p] { InsertAtPoint(cls, p); }); };
    // PropertyEditor has already saved the old state in its own node, so recording is switched off
    // for this call. DesignerModified switches it on again at its end.
    MultiPropHooks().designerModified = [this] {
        Recording_ = false;
        runCommand([this] { DesignerModified(); });
    };
    MultiPropHooks().selectionChanged = [this] { DesignerChangeSelection(); };
    TMOClassListHooks &classHooks = MOClassListHooks();
    classHooks.insertObject = [this](TMOClass *cls) { runCommand([this, cls] { InsertObjectAtCentre(cls); }); };
    UpdateCommands();
}

// The hooks hold lambdas that capture this, and the objects keeping them can outlive the editor.
// They are emptied before detach so that nothing calls into a destroyed editor.
TMnemoEditor::~TMnemoEditor() {
    SetCurrentMnemoHook({});
    MOClassListHooks().insertObject = {};
    ObjectsEditorLink() = TObjectsEditorLink{};
    PaletteInsertObject() = {};
    MultiPropHooks() = TMultiPropHooks{};
    if (form_)
        MOClassListHooks().rebuildInsertMenus = {};
    detach();
    if (theEditor == this)
        theEditor = nullptr;
}

// An error of a command goes to the application's handler; no exception crosses the event loop.
void TMnemoEditor::runCommand(const std::function<void()> &body) {
    try {
        body();
    } catch (const std::exception &e) {
        HandleApplicationException(QString::fromUtf8(e.what()));
    } catch (...) {
        HandleApplicationException(QStringLiteral("Неизвестная ошибка"));
    }
    // Reached after success and after a reported error alike, so the actions match whatever the
    // body got done before it stopped.
    UpdateCommands();
}

// ---------------------------------------------------------------------------------------------
// Attaching

void TMnemoEditor::Sync() {
    // Outside set-up mode the target is nullptr, so leaving the mode detaches the editor. When the
    // target is unchanged, attach is not called, and the handles and the selection survive
    // repeated calls.
    TMnemo *target = jv::Program().AdjustMode ? CurrentMnemo() : nullptr;
    if (target != mnemo_)
        attach(target);
    else if (mnemo_ && !Designer.isActive())
        Designer.setActive(true);
    // Settings are copied at each Sync, so a changed grid reaches the designer then. A grid size
    // of 0 in the settings counts as 8.
    if (mnemo_) {
        Designer.SnapToGrid = JVSettings().SnapToGrid;
        Designer.GridSizeX = JVSettings().GridSizeX ? JVSettings().GridSizeX : 8;
        Designer.GridSizeY = JVSettings().GridSizeY ? JVSettings().GridSizeY : 8;
    }
    UpdateCommands();
}

// Detaching comes first because the handles and bars are children of the old mimic. A null mimic
// leaves the editor detached.
void TMnemoEditor::attach(TMnemo *m) {
    detach();
    mnemo_ = m;
    if (!m)
        return;
    // The handle of a tag sits at index tag - 1, which GroupHandle relies on. The event filter
    // brings the handle's mouse and key events to the editor.
    for (int tag = 1; tag <= 8; ++tag) {
        auto *h = new TGroupHandle(tag, m);
        h->installEventFilter(this);
        handles_ << h;
    }
    Designer.setSurface(m);
    Designer.setActive(true);
    if (m->isVisible())
        m->setFocus();
    Recording_ = true;
    PlaceGroupHandles();
}

// The designer lets go of the surface before the handles on it are deleted. A handle may already
// have gone with its parent mimic; data() then gives null, and deleting null does nothing. The
// rectangle left in groupRect_ lies outside the mimic but keeps a size above zero, since the
// scaling methods divide by its width and height.
void TMnemoEditor::detach() {
    cancelHandleDrag();
    Designer.setSurface(nullptr);
    for (auto &h : handles_)
        delete h.data();
    handles_.clear();
    removeBars();
    mnemo_ = nullptr;
    PopupObject = nullptr;
    groupRect_ = QRect(-100, -100, 10, 10);
}

// Keeps the selected widgets that have an object wrapper, which leaves out the mimic itself.
// SelectedObjects applies the same test in the same order, so the two lists match item by item.
QList<QWidget *> TMnemoEditor::SelectedControls() const {
    QList<QWidget *> out;
    for (QWidget *w : Designer.selection())
        if (TMnemoObject::Of(w))
            out << w;
    return out;
}

QList<TMnemoObject *> TMnemoEditor::SelectedObjects() const {
    QList<TMnemoObject *> out;
    for (QWidget *w : Designer.selection())
        if (TMnemoObject *o = TMnemoObject::Of(w))
            out << o;
    return out;
}

void TMnemoEditor::MarkModified() {
    if (!mnemo_)
        return;
    mnemo_->Modified = true;
    if (form_)
        form_->UpdateCaption();
}

void TMnemoEditor::refreshTree() {
    if (TObjectsForm *tree = ObjectsForm(); tree && tree->Mnemo() == mnemo_) {
        tree->SyncFromDesigner();
        tree->RefreshPositionBox();
    }
}

// Called after objects or groups were added or removed. refreshTree is the lighter call for a
// changed selection or position, and acts when the tree shows this mimic.
void TMnemoEditor::rebuildTree() {
    if (TObjectsForm *tree = ObjectsForm())
        tree->Rebuild(mnemo_);
}

void TMnemoEditor::UpdateCommands() {
    if (!form_)
        return;
    // With no mimic attached the tests below short-circuit on m, which disables the commands and
    // also keeps m->Groups and m->Objects from being read through null.
    TMnemo *m = mnemo_;
    const auto objects = SelectedObjects();
    const auto controls = SelectedControls();
    const int n = static_cast<int>(objects.size());
    const bool anyPassp = std::any_of(objects.begin(), objects.end(), [](TMnemoObject *o) { return o->MOChangePassp; });
    const bool anyProps = std::any_of(objects.begin(), objects.end(), [](TMnemoObject *o) { return o->MOProperties; });
    for (QAction *a : {form_->DeleteAction, form_->CutAction, form_->CopyAction, form_->BringToFrontAction,
                       form_->SendToBackAction, form_->AlignAction})
        a->setEnabled(m && n >= 1);
    form_->ObjectPropAction->setEnabled(m && n == 1);
    // Grouping needs two or more controls that do not already form one group. Ungrouping needs a
    // group whose members are all selected. Group() and Ungroup() repeat these tests, so they are
    // harmless when reached by another way.
    form_->GroupAction->setEnabled(m && n >= 2 && !AllSelectedInOneGroup(controls, m->Groups));
    form_->UngroupAction->setEnabled(m && n >= 2 && AnyGroupFullySelected(controls, m->Groups));
    for (QAction *a : {form_->ChangeMainPasspAction, form_->ShiftMainPasspAction, form_->ChangeStationIDAction})
        a->setEnabled(m && anyPassp);
    form_->ChangeGroupIDAction->setEnabled(m != nullptr);
    form_->PropEditorAction->setEnabled(m && anyProps);
    form_->SelectAllAction->setEnabled(m && !m->Objects.empty());
    form_->SaveAction->setEnabled(m != nullptr);
    form_->PasteAction->setEnabled(CanPaste());
    // Last() gives nullptr for an empty list, which disables the action. Otherwise the tool tip
    // shows the caption of the step that undo would take back.
    const TUndo *last = m ? m->Undo.Last() : nullptr;
    form_->UndoAction->setEnabled(last != nullptr);
    form_->UndoAction->setToolTip(last ? QStringLiteral("Отменить '") + last->Caption + QStringLiteral("'")
                                       : QStringLiteral("Отменить действие"));
}

// ---------------------------------------------------------------------------------------------
// Designer events

void TMnemoEditor::DesignerChangeSelection() {
    if (!mnemo_)
        return;
    QList<QWidget *> sel = Designer.selection();
    QList<QWidget *> added;
    for (QWidget *w : sel) {
        const int gi = GroupIndexOf(w, mnemo_->Groups);
        if (gi < 0)
            continue;
        // Selecting one member pulls in the rest of its group, so a group moves and scales as a
        // whole. Members of a hidden group are off the mimic and are left out.
        for (const auto &member : mnemo_->Groups.Item(gi)->Members)
            if (member && mnemo_->IsOnMimic(member) && !sel.contains(member.data()) && !added.contains(member.data()))
                added << member.data();
    }
    // Setting the wider selection makes the designer report a change again, and that call does the
    // rest of the work. It ends because the second pass finds no member missing. The same holds
    // for taking the mimic itself out below.
    if (!added.isEmpty()) {
        Designer.setSelection(sel + added);
        return;
    }
    if (sel.contains(mnemo_.data())) {
        sel.removeAll(mnemo_.data());
        Designer.setSelection(sel);
        return;
    }
    const int n = static_cast<int>(SelectedObjects().size());
    if (form_)
        form_->ShowStatusInfo(n ? QString::number(n) : QString());
    // The object remembered by the pop-up menu belongs to the selection it was opened on, so a new
    // selection drops it.
    PopupObject = nullptr;
    UpdateCommands();
    PlaceGroupHandles();
    refreshTree();
}

// Pixels are worked out from the base values and not the other way round, so rounding does not add
// up over repeated changes. At scale 1.5 a BaseLeft of 40 puts the control at x = 60, and BaseLeft
// stays 40.
void TMnemoEditor::applyBase(TMnemoObject *o, bool notifySize) {
    const double s = scaleOf(mnemo_);
    o->Control->move(RoundCoord(o->BaseLeft * s), RoundCoord(o->BaseTop * s));
    o->SetScale(s);
    if (notifySize)
        notifyBaseSize(o);
}

// Must run before the objects are changed, as it stores their present base geometry. Since the
// values are free of scale, the step can be undone at another zoom than it was made at.
void TMnemoEditor::writeMoveResize(pugi::xml_node node, const QList<TMnemoObject *> &objects) const {
    for (TMnemoObject *o : objects) {
        pugi::xml_node c = node.append_child("Control");
        jv::appendTextChild(c, "ID", jv::guidText(o->ID));
        jv::appendTextChild(c, "Left", jv::realText(o->BaseLeft));
        jv::appendTextChild(c, "Top", jv::realText(o->BaseTop));
        jv::appendTextChild(c, "Width", jv::realText(o->BaseWidth));
        jv::appendTextChild(c, "Height", jv::realText(o->BaseHeight));
    }
}

// Runs after the designer has already moved or resized the controls. The base fields still hold
// the old geometry, so they are written to the undo node first and then taken afresh from the
// pixels. At scale 1.5 a control now at x = 90 gets BaseLeft 60.
void TMnemoEditor::DesignerModified() {
    if (!mnemo_)
        return;
    const double s = scaleOf(mnemo_);
    // With recording off the node is a null handle, and the tests on it below skip everything to
    // do with undo. Callers turn recording off when they keep a step of their own.
    pugi::xml_node node = Recording_ ? mnemo_->Undo.NewNode("MoveResize") : pugi::xml_node();
    for (TMnemoObject *o : SelectedObjects()) {
        MarkModified();
        if (node)
            writeMoveResize(node, {o});
        QWidget *c = o->Control;
        // Neither side may end below one pixel, so that the object can still be seen and grabbed.
        if (c->width() < 1 || c->height() < 1)
            c->resize(std::max(1, c->width()), std::max(1, c->height()));
        o->BaseLeft = c->x() / s;
        o->BaseTop = c->y() / s;
        o->BaseWidth = c->width() / s;
        o->BaseHeight = c->height() / s;
        notifyBaseSize(o);
    }
    // A node without children means that no object was selected. It is discarded so that undo has
    // no empty step.
    if (node) {
        if (node.first_child())
            mnemo_->Undo.AddStep(4, QStringLiteral("Изменение положения/размеров объектов"), node);
        else
            mnemo_->Undo.DiscardNode(node);
    }
    PlaceGroupHandles();
    refreshTree();
    // Recording is turned off for a single call, so the next change by the designer is recorded
    // again.
    Recording_ = true;
}

void TMnemoEditor::DesignerKeyDown(QKeyEvent *e, bool *handled) {
    if (!mnemo_)
        return;
    // Arrow keys can arrive with the keypad flag set. Masking it lets the exact comparisons with
    // Alt and Shift below match them too.
    const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
    if (e->key() == Qt::Key_Escape && dragTag_) {
        cancelHandleDrag();
        *handled = true;
        return;
    }
    // Alt with an arrow scrolls the box by one step and leaves the objects where they are. Other
    // Alt keys, apart from F4, return without setting handled and stay with the designer.
    if (mods == Qt::AltModifier) {
        QScrollArea *box = mnemo_->ScrollBox();
        QScrollBar *bar = nullptr;
        int sign = 1;
        switch (e->key()) {
        case Qt::Key_Left: bar = box ? box->horizontalScrollBar() : nullptr; sign = -1; break;
        case Qt::Key_Right: bar = box ? box->horizontalScrollBar() : nullptr; break;
        case Qt::Key_Up: bar = box ? box->verticalScrollBar() : nullptr; sign = -1; break;
        case Qt::Key_Down: bar = box ? box->verticalScrollBar() : nullptr; break;
        // Closing is put off to the event loop, so the form does not close while this key event is
        // still being handled.
        case Qt::Key_F4:
            *handled = true;
            if (form_)
                QTimer::singleShot(0, form_, [f = form_] { f->close(); });
            return;
        default: return;
        }
        if (bar)
            bar->setValue(bar->value() + sign * bar->singleStep());
        *handled = true;
        return;
    }
    if (mods == Qt::ShiftModifier) {
        int dw = 0, dh = 0;
        switch (e->key()) {
        case Qt::Key_Left: dw = -1; break;
        case Qt::Key_Right: dw = 1; break;
        case Qt::Key_Up: dh = -1; break;
        case Qt::Key_Down: dh = 1; break;
        default: return;
        }
        *handled = true;
        // Shift with an arrow changes the group rectangle by one pixel, which makes sense from two
        // objects up. The key is marked as handled before this test, so with fewer objects it does
        // nothing at all.
        if (SelectedObjects().size() < 2)
            return;
        runCommand([this, dw, dh] {
            if (dw)
                ScaleSelectionWidth(dw, false, true);
            else
                ScaleSelectionHeight(dh, false, true);
        });
    }
}

// ---------------------------------------------------------------------------------------------
// Group handles

QPoint TMnemoEditor::scroll() const {
    QScrollArea *box = mnemo_ ? mnemo_->ScrollBox() : nullptr;
    if (!box || box->widget() != mnemo_)
        return {};
    return {box->horizontalScrollBar()->value(), box->verticalScrollBar()->value()};
}

// The part of the mimic on view, in mimic coordinates. With the scroll bars at (100, 50), a
// viewport of 400 by 300 and a mimic of 450 by 600, the result starts at (100, 50) and is 350 by
// 300. A mimic outside a scroll box counts as fully visible.
QRect TMnemoEditor::visibleArea() const {
    if (!mnemo_)
        return {};
    QScrollArea *box = mnemo_->ScrollBox();
    if (!box || box->widget() != mnemo_)
        return mnemo_->rect();
    return QRect(scroll(), box->viewport()->size()).intersected(mnemo_->rect());
}

QWidget *TMnemoEditor::GroupHandle(int tag) const { return tag >= 1 && tag <= handles_.size() ? handles_[tag - 1] : nullptr; }

// Rebuilds groupRect_ from the pixel geometry of the selected controls and places the handles on
// it. The scaling methods take groupRect_ as their reference, so this must run after the geometry
// changes and before the next scaling. A side is held at one pixel or more, which keeps their
// division valid.
void TMnemoEditor::PlaceGroupHandles() {
    const auto controls = SelectedControls();
    if (controls.size() >= 2) {
        QRect r;
        for (QWidget *c : controls)
            r = r.isNull() ? c->geometry() : r.united(c->geometry());
        groupRect_ = QRect(r.topLeft(), QSize(std::max(1, r.width()), std::max(1, r.height())));
    } else {
        groupRect_ = QRect(-100, -100, 10, 10);
    }
    const QRect visible = visibleArea();
    for (auto &h : handles_) {
        if (!h)
            continue;
        const int tag = static_cast<TGroupHandle *>(h.data())->Tag;
        const QPoint c = handleCentre(groupRect_, tag);
        h->move(c - QPoint(h->width() / 2, h->height() / 2));
        // A handle whose centre is scrolled out of view is hidden. The shown ones are raised so
        // that no object covers them, which is why BringToFront ends with a call here.
        const bool shown = controls.size() >= 2 && visible.contains(c);
        h->setVisible(shown);
        if (shown)
            h->raise();
    }
}

// The outline is made of four bars one pixel thick, created on first use and then moved along
// during a drag. They let the mouse through, so they do not take events meant for the handle.
void TMnemoEditor::drawBars(const QRect &r) {
    if (!mnemo_)
        return;
    while (bars_.size() < 4) {
        auto *bar = new QWidget(mnemo_);
        bar->setObjectName(QStringLiteral("GroupRectBar"));
        bar->setProperty(platform::kDesignerPassThrough, true);
        bar->setAttribute(Qt::WA_TransparentForMouseEvents);
        bar->setAutoFillBackground(true);
        QPalette p = bar->palette();
        p.setColor(QPalette::Window, Qt::white);
        bar->setPalette(p);
        bars_ << bar;
    }
    // The lower and right bars use bottom() and right(), the last pixel inside the rectangle. For
    // left 10 and width 20 the right bar stands at 29, so the outline does not stick out.
    const QRect geo[4] = {QRect(r.left(), r.top(), r.width(), 1), QRect(r.left(), r.bottom(), r.width(), 1),
                          QRect(r.left(), r.top(), 1, r.height()), QRect(r.right(), r.top(), 1, r.height())};
    for (int i = 0; i < 4; ++i) {
        bars_[i]->setGeometry(geo[i]);
        bars_[i]->show();
        bars_[i]->raise();
    }
}

void TMnemoEditor::removeBars() {
    for (auto &b : bars_)
        delete b.data();
    bars_.clear();
}

// A drag moves nothing but the bars until the button is released, so removing them and clearing
// the tag is enough to cancel it. Tag 0 means that no drag is going on.
void TMnemoEditor::cancelHandleDrag() {
    dragTag_ = 0;
    removeBars();
}

bool TMnemoEditor::eventFilter(QObject *watched, QEvent *event) {
    // TGroupHandle does not declare Q_OBJECT, so qobject_cast cannot be used on it. Events of
    // other objects pass through untouched.
    auto *handle = dynamic_cast<TGroupHandle *>(watched);
    if (!handle)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
            handlePress(handle->Tag, static_cast<QMouseEvent *>(event));
        return true;
    case QEvent::MouseMove:
        handleMove(static_cast<QMouseEvent *>(event));
        return true;
    case QEvent::MouseButtonRelease:
        // The release is the one handle event that changes objects, hence the call through
        // runCommand. Mouse events return true for the other buttons as well and so end here.
        if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
            runCommand([this, event] { handleRelease(static_cast<QMouseEvent *>(event)); });
        return true;
    case QEvent::KeyPress:
        if (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape && dragTag_) {
            cancelHandleDrag();
            return true;
        }
        return false;
    default:
        return false;
    }
}

void TMnemoEditor::handlePress(int tag, QMouseEvent *e) {
    if (!mnemo_ || SelectedControls().size() < 2)
        return;
    dragTag_ = tag;
    // Positions are kept in screen coordinates, which do not depend on where the handle widget is.
    // Setting dragRect_ to the present rectangle makes a click without movement end with no
    // change.
    dragStart_ = e->globalPosition().toPoint();
    dragStartRect_ = dragRect_ = groupRect_;
    drawBars(groupRect_);
}

void TMnemoEditor::handleMove(QMouseEvent *e) {
    if (!dragTag_ || !mnemo_)
        return;
    const QPoint offset = e->globalPosition().toPoint() - dragStart_;
    const QPoint sc = scroll();
    const QRect visible = visibleArea();
    // The dragged point is measured from the corner of the visible area, so snapping and clamping
    // work in that frame. The scroll position is added back afterwards.
    QPoint v = handleCentre(dragStartRect_, dragTag_) + offset - sc;
    const bool leftHandle = dragTag_ == 1 || dragTag_ == 7 || dragTag_ == 8;
    const bool topHandle = dragTag_ == 1 || dragTag_ == 2 || dragTag_ == 3;
    if (JVSettings().SnapToGrid) {
        const int gx = std::max(1, int(JVSettings().GridSizeX)), gy = std::max(1, int(JVSettings().GridSizeY));
        // Rounds to the nearest grid line. With a grid of 8, x = 45 gives lround(5.625) * 8 = 48;
        // a handle on the left side lands one pixel further, at 49. The minimum of 1 set above
        // prevents a division by zero.
        v.setX(int(std::lround(double(v.x()) / gx)) * gx + (leftHandle ? 1 : 0));
        v.setY(int(std::lround(double(v.y()) / gy)) * gy + (topHandle ? 1 : 0));
    }
    v.setX(std::clamp(v.x(), 0, visible.width()));
    v.setY(std::clamp(v.y(), 0, visible.height()));
    const QPoint p = v + sc;
    int l = dragStartRect_.left(), t = dragStartRect_.top();
    int r = l + dragStartRect_.width(), b = t + dragStartRect_.height();
    const double w0 = dragStartRect_.width(), h0 = dragStartRect_.height();
    // A corner drag keeps the proportions unless Alt is held. The axis along which the mouse has
    // moved further then leads, and the other side is worked out from it.
    const bool keep = !(e->modifiers() & Qt::AltModifier);
    const bool xFollows = std::abs(offset.x()) >= std::abs(offset.y());
    switch (dragTag_) {
    case 2: t = p.y(); break;
    case 4: r = p.x(); break;
    case 6: b = p.y(); break;
    case 8: l = p.x(); break;
    default: {
        const bool right = dragTag_ == 3 || dragTag_ == 5;
        const bool bottom = dragTag_ == 5 || dragTag_ == 7;
        if (!keep || xFollows)
            (right ? r : l) = p.x();
        if (!keep || !xFollows)
            (bottom ? b : t) = p.y();
        // Example: a 200 by 100 rectangle, bottom right corner dragged mostly sideways until the
        // width is 250. The height becomes 250 * 100 / 200 = 125 and the bottom edge moves to top
        // + 125. For the upper corners the top edge moves and the bottom stays.
        if (keep && xFollows) {
            const int h = RoundCoord((r - l) * h0 / w0);
            (bottom ? b : t) = bottom ? t + h : b - h;
        } else if (keep) {
            const int w = RoundCoord((b - t) * w0 / h0);
            (right ? r : l) = right ? l + w : r - w;
        }
    }
    }
    // Dragging an edge past the opposite one gives a negative size. The raw rectangle is kept and
    // normalized for drawing, and again on release.
    dragRect_ = QRect(l, t, r - l, b - t);
    drawBars(dragRect_.normalized());
}

// Applies the drag in two stages: first the whole group is shifted if its top left corner moved,
// then it is scaled from that corner. Take a group from 100 to 300 with its left edge dragged to
// 80: the objects move by -20 pixels, and the width then grows by 20, a factor of 1.1.
void TMnemoEditor::handleRelease(QMouseEvent *) {
    if (!dragTag_ || !mnemo_)
        return;
    dragTag_ = 0;
    removeBars();
    QRect n = dragRect_.normalized();
    n.setWidth(std::max(1, n.width()));
    n.setHeight(std::max(1, n.height()));
    const double s = scaleOf(mnemo_);
    bool recorded = false;
    const auto objects = SelectedObjects();
    if (n.left() != dragStartRect_.left() || n.top() != dragStartRect_.top()) {
        // This step holds positions and sizes from before the drag. It covers the scaling below as
        // well, which is therefore told not to record again once recorded is true.
        pugi::xml_node node = mnemo_->Undo.NewNode("MoveResize");
        writeMoveResize(node, objects);
        mnemo_->Undo.AddStep(4, QStringLiteral("Изменение положения и размеров группы объектов"), node);
        const double dx = (n.left() - dragStartRect_.left()) / s, dy = (n.top() - dragStartRect_.top()) / s;
        for (TMnemoObject *o : objects) {
            o->BaseLeft += dx;
            o->BaseTop += dy;
            o->Control->move(RoundCoord(o->BaseLeft * s), RoundCoord(o->BaseTop * s));
            notifyBaseSize(o);
        }
        recorded = true;
        MarkModified();
        // Needed before the size difference is taken, as it moves groupRect_ to the new corner.
        // Scaling from the old one would shift the objects a second time.
        PlaceGroupHandles();
    }
    const int dw = n.width() - groupRect_.width(), dh = n.height() - groupRect_.height();
    if (dw && !dh)
        ScaleSelectionWidth(dw, false, !recorded);
    else if (dh && !dw)
        ScaleSelectionHeight(dh, false, !recorded);
    else if (dw && dh) {
        ScaleSelectionWidth(dw, true, !recorded);
        ScaleSelectionHeight(dh, true, !recorded);
    }
    refreshTree();
}

// Stretches the selection from the left edge of the group rectangle, which stays put. With left
// 100, width 200, delta 20 and scale 1, k is 1.1; an object at 150 with width 40 goes to 150 + 50
// * 0.1 = 155 and gets width 44. A delta that would leave no width is refused.
void TMnemoEditor::ScaleSelectionWidth(int delta, bool both, bool record) {
    if (!mnemo_ || groupRect_.width() + delta <= 0)
        return;
    const double s = scaleOf(mnemo_);
    const double k = double(delta) / groupRect_.width() + 1;
    const auto objects = SelectedObjects();
    // A caller that has already stored the old geometry passes record = false. The node is then
    // null and no step is made.
    pugi::xml_node node = record ? mnemo_->Undo.NewNode("MoveResize") : pugi::xml_node();
    if (node)
        writeMoveResize(node, objects);
    const double rectLeft = groupRect_.left() / s;
    for (TMnemoObject *o : objects) {
        const int oldWidth = o->Control->width();
        o->BaseLeft = o->BaseLeft + (o->BaseLeft - rectLeft) * (k - 1);
        o->BaseWidth = o->BaseWidth * k;
        applyBase(o, false);
        // Small changes can round to the same number of pixels. The object is told of a new size
        // when its control's width really changed.
        if (o->Control->width() != oldWidth)
            notifyBaseSize(o);
    }
    if (node) {
        if (node.first_child())
            mnemo_->Undo.AddStep(4,
                                 both ? QStringLiteral("Изменение размеров группы объектов")
                                      : QStringLiteral("Изменение ширины группы объектов"),
                                 node);
        else
            mnemo_->Undo.DiscardNode(node);
    }
    PlaceGroupHandles();
    refreshTree();
    MarkModified();
}

// The vertical twin of ScaleSelectionWidth: the top edge stays and BaseTop and BaseHeight are
// scaled. A change to one of the two usually belongs in the other as well.
void TMnemoEditor::ScaleSelectionHeight(int delta, bool both, bool record) {
    if (!mnemo_ || groupRect_.height() + delta <= 0)
        return;
    const double s = scaleOf(mnemo_);
    const double k = double(delta) / groupRect_.height() + 1;
    const auto objects = SelectedObjects();
    pugi::xml_node node = record ? mnemo_->Undo.NewNode("MoveResize") : pugi::xml_node();
    if (node)
        writeMoveResize(node, objects);
    const double rectTop = groupRect_.top() / s;
    for (TMnemoObject *o : objects) {
        const int oldHeight = o->Control->height();
        o->BaseTop = o->BaseTop + (o->BaseTop - rectTop) * (k - 1);
        o->BaseHeight = o->BaseHeight * k;
        applyBase(o, false);
        if (o->Control->height() != oldHeight)
            notifyBaseSize(o);
    }
    if (node) {
        if (node.first_child())
            mnemo_->Undo.AddStep(4,
                                 both ? QStringLiteral("Изменение размеров группы объектов")
                                      : QStringLiteral("Изменение высоты группы объектов"),
                                 node);
        else
            mnemo_->Undo.DiscardNode(node);
    }
    PlaceGroupHandles();
    refreshTree();
    MarkModified();
}

// ---------------------------------------------------------------------------------------------
// Commands

void TMnemoEditor::Delete() {
    if (!mnemo_)
        return;
    const auto objects = SelectedObjects();
    if (objects.isEmpty())
        return;
    if (JVSettings().MODeleteConfirm &&
        platform::askMessageBox(QStringLiteral("Подтвердите удаление"),
                                QStringLiteral("Вы действительно желаете удалить выбранные объекты ?"),
                                platform::MessageIcon::Question, platform::MessageButtons::YesNoCancel,
                                form_) != platform::MessageAnswer::Yes)
        return;
    TMnemo *m = mnemo_;
    // The node gets three parts, Objects, Groups and ZOrder, which is what undo kind 2 reads. They
    // must be written before the removal, while the objects, their groups and their places in the
    // stack still exist.
    pugi::xml_node node = m->Undo.NewNode("Del");
    pugi::xml_node objectsNode = node.append_child("Objects");
    try {
        for (TMnemoObject *o : objects)
            o->SaveToXML(objectsNode);
    } catch (...) {
        // If an object cannot be saved, the node goes and the error is passed on. Nothing has been
        // removed yet at this point, so the mimic is unchanged.
        m->Undo.DiscardNode(node);
        throw;
    }
    m->Groups.WriteGroups(node.append_child("Groups"), m->Objects);
    writeZOrder(node.append_child("ZOrder"), m);
    m->Undo.AddStep(2, QStringLiteral("Удаление объектов"), node);

    // The designer is off while the controls it works on are being freed. The selection is then
    // handled by an explicit call once it is on again.
    Designer.setActive(false);
    for (TMnemoObject *o : objects) {
        // A group goes as soon as one of its members is deleted; its other members then no longer
        // find it. The lookup needs the control, so it comes before RemoveObject frees it.
        const int gi = GroupIndexOf(o->Control, m->Groups);
        if (gi >= 0)
            m->Groups.Delete(gi);
        m->RemoveObject(o);
    }
    Designer.setActive(true);
    DesignerChangeSelection();
    MarkModified();
    PlaceGroupHandles();
    rebuildTree();
}

void TMnemoEditor::BringToFront() {
    if (!mnemo_ || SelectedObjects().isEmpty())
        return;
    pugi::xml_node node = mnemo_->Undo.NewNode("ZOrder");
    writeZOrder(node, mnemo_);
    mnemo_->Undo.AddStep(6, QStringLiteral("Изменение Z-порядка"), node);
    // Going from back to front keeps the order among the selected controls. With the stack A, B,
    // C, D and A and C selected, the result is B, D, A, C.
    for (TControl *c : mnemo_->ControlsInZOrder())
        if (Designer.isSelected(c))
            c->raise();
    MarkModified();
    PlaceGroupHandles();
}

void TMnemoEditor::SendToBack() {
    if (!mnemo_ || SelectedObjects().isEmpty())
        return;
    pugi::xml_node node = mnemo_->Undo.NewNode("ZOrder");
    writeZOrder(node, mnemo_);
    mnemo_->Undo.AddStep(6, QStringLiteral("Изменение Z-порядка"), node);
    const auto order = mnemo_->ControlsInZOrder();
    // Runs from front to back, because each lowered control goes beneath the ones lowered before
    // it. With A, B, C, D and A and C selected, C goes down first and then A, which gives A, C, B,
    // D.
    for (auto it = order.crbegin(); it != order.crend(); ++it)
        if (Designer.isSelected(*it))
            (*it)->lower();
    MarkModified();
}

void TMnemoEditor::SelectAll() {
    if (!mnemo_)
        return;
    WaitCursor cursor;
    if (form_)
        form_->ShowProgress(QStringLiteral("Выделение всех объектов ..."));
    Designer.selectAll();
    if (form_)
        form_->ShowProgress(QString());
}

void TMnemoEditor::Group() {
    const auto controls = SelectedControls();
    if (!mnemo_ || controls.size() < 2 || AllSelectedInOneGroup(controls, mnemo_->Groups))
        return;
    pugi::xml_node node = mnemo_->Undo.NewNode("Group");
    // The groups of the mimic are saved as they were before the change, and undo kind 5 reads them
    // back. Ungroup works in the same way.
    mnemo_->Groups.WriteGroups(node, mnemo_->Objects);
    mnemo_->Undo.AddStep(5, QStringLiteral("Группировка объектов"), node);
    GroupSelection(controls, mnemo_->Groups);
    DesignerChangeSelection();
    MarkModified();
    rebuildTree();
}

void TMnemoEditor::Ungroup() {
    const auto controls = SelectedControls();
    if (!mnemo_ || controls.size() < 2 || !AnyGroupFullySelected(controls, mnemo_->Groups))
        return;
    pugi::xml_node node = mnemo_->Undo.NewNode("Ungroup");
    mnemo_->Groups.WriteGroups(node, mnemo_->Objects);
    mnemo_->Undo.AddStep(5, QStringLiteral("Разгруппировка объектов"), node);
    UngroupSelection(controls, mnemo_->Groups);
    DesignerChangeSelection();
    MarkModified();
    rebuildTree();
}

void TMnemoEditor::Align() {
    if (!mnemo_ || SelectedObjects().isEmpty())
        return;
    const TAlignmentForm::Result r = TAlignmentForm::Run(form_);
    if (!r.Accepted)
        return;
    AlignSelection(r.Horizontal, r.Vertical);
}

// Choices per axis: 0 leaves it alone, 1 aligns to the low edge (top or left), 2 to the high edge,
// 3 to the middle, 4 spreads the units with equal gaps. With 0 on both axes nothing is recorded or
// changed.
void TMnemoEditor::AlignSelection(int horizontal, int vertical) {
    const auto objects = SelectedObjects();
    if (!mnemo_ || objects.isEmpty() || (!horizontal && !vertical))
        return;
    WaitCursor cursor;
    TMnemo *m = mnemo_;
    pugi::xml_node node = m->Undo.NewNode("Align");
    writeMoveResize(node, objects);
    m->Undo.AddStep(4, QStringLiteral("Выравнивание объектов"), node);
    MarkModified();
    if (form_)
        form_->ShowStatusInfo(QStringLiteral("выравн"));

    // What is moved as one piece: a single object, or a group with its common bounds. All members
    // get the same shift, so the layout inside a group is kept.
    struct Unit {
        QList<TMnemoObject *> members;
        double L = 0, T = 0, W = 0, H = 0;
        int order = 0;
    };
    std::vector<Unit> units;
    // When the selection is exactly one group, its members are treated as separate units. As a
    // single unit they would have nothing to be aligned with.
    const bool oneGroup = AllSelectedInOneGroup(SelectedControls(), m->Groups);
    std::map<int, size_t> unitOfGroup;
    for (TMnemoObject *o : objects) {
        const int gi = oneGroup ? -1 : GroupIndexOf(o->Control, m->Groups);
        if (gi < 0) {
            units.push_back(Unit{{o}, o->BaseLeft, o->BaseTop, o->BaseWidth, o->BaseHeight, int(units.size())});
            continue;
        }
        auto it = unitOfGroup.find(gi);
        if (it == unitOfGroup.end()) {
            const TMOGroup::Bounds b = m->Groups.Item(gi)->GetBounds();
            unitOfGroup[gi] = units.size();
            units.push_back(Unit{{o}, b.Left, b.Top, b.Width, b.Height, int(units.size())});
        } else {
            units[it->second].members << o;
        }
    }
    // The reference edges come from the selected objects as they stand before the change, and both
    // axes use them.
    double minT = 1e300, maxB = -1e300, minL = 1e300, maxR = -1e300;
    for (TMnemoObject *o : objects) {
        minT = std::min(minT, o->BaseTop);
        maxB = std::max(maxB, o->BaseTop + o->BaseHeight);
        minL = std::min(minL, o->BaseLeft);
        maxR = std::max(maxR, o->BaseLeft + o->BaseWidth);
    }
    // One axis: start and size of a unit, the smallest start and largest end of the objects.
    auto alignAxis = [&](int choice, double Unit::*start, double Unit::*size, double TMnemoObject::*base, double lo,
                         double hi) {
        std::vector<double> delta(units.size(), 0);
        switch (choice) {
        case 1:
            for (size_t i = 0; i < units.size(); ++i)
                delta[i] = lo - units[i].*start;
            break;
        case 2:
            for (size_t i = 0; i < units.size(); ++i)
                delta[i] = hi - (units[i].*start + units[i].*size);
            break;
        case 3:
            for (size_t i = 0; i < units.size(); ++i)
                delta[i] = (lo + hi) / 2 - (units[i].*start + units[i].*size / 2);
            break;
        case 4: {
            // Units are placed by their present start, with the free space shared out evenly.
            // Starts 0, 30, 100 and sizes 20, 10, 40 span 140 and fill 70, so the gap is 70 / 2 =
            // 35 and the starts become 0, 55 and 100. If the units need more than the span, the
            // gap is negative and they overlap evenly.
            std::vector<size_t> order(units.size());
            for (size_t i = 0; i < order.size(); ++i)
                order[i] = i;
            // A stable sort leaves units with the same start in the order of the selection, so the
            // result does not depend on chance.
            std::stable_sort(order.begin(), order.end(),
                             [&](size_t a, size_t b) { return units[a].*start < units[b].*start; });
            double sum = 0;
            for (const Unit &u : units)
                sum += u.*size;
            const double gap = units.size() < 2 ? 0 : (hi - lo - sum) / double(units.size() - 1);
            double pos = lo;
            for (size_t i : order) {
                delta[i] = pos - units[i].*start;
                pos += units[i].*size + gap;
            }
            break;
        }
        default: return;
        }
        for (size_t i = 0; i < units.size(); ++i) {
            units[i].*start += delta[i];
            for (TMnemoObject *o : units[i].members)
                o->*base += delta[i];
        }
    };
    alignAxis(vertical, &Unit::T, &Unit::H, &TMnemoObject::BaseTop, minT, maxB);
    alignAxis(horizontal, &Unit::L, &Unit::W, &TMnemoObject::BaseLeft, minL, maxR);
    const double s = scaleOf(m);
    // alignAxis changes base values alone. The controls are moved once here, after both axes are
    // done.
    for (TMnemoObject *o : objects) {
        o->Control->move(RoundCoord(o->BaseLeft * s), RoundCoord(o->BaseTop * s));
        notifyBaseSize(o);
    }
    PlaceGroupHandles();
    refreshTree();
    if (form_)
        form_->ShowStatusInfo(QString::number(objects.size()));
}

void TMnemoEditor::ObjectProperties() {
    if (!mnemo_)
        return;
    // The object set by the pop-up menu comes before the selection. It is cleared before the
    // window opens, so the next call from another place goes by the selection again.
    TMnemoObject *o = PopupObject;
    if (!o) {
        const auto objects = SelectedObjects();
        if (objects.isEmpty())
            return;
        o = objects.front();
    }
    PopupObject = nullptr;
    const QPoint at = o->Control->mapToGlobal(QPoint(1, 1));
    EditObjectProperties(o, false, false, at.x(), at.y());
}

// noUndo is set when the caller records its own step, as InsertNewObject does for an object that
// is not yet in the list. The result is the answer of the object's settings window, or false when
// there is no such window.
bool TMnemoEditor::EditObjectProperties(TMnemoObject *object, bool isNew, bool noUndo, int x, int y) {
    if (!mnemo_ || !object || !object->MOAdjust)
        return false;
    TMnemo *m = mnemo_;
    const QString mainHelp = jv::HelpFile();
    // While the window is open, help points to a .chm file next to the main help file, named after
    // the class's package file: a package Pumps.dll gives Pumps.chm. RestoreHelp puts the old path
    // back on each way out, exceptions included.
    if (TMOClass *cls = classOf(object)) {
        const QString folder = QFileInfo(mainHelp).absolutePath() + QLatin1Char('/');
        jv::SetHelpFile(folder + QFileInfo(cls->FileName).completeBaseName() + QStringLiteral(".chm"));
    }
    struct RestoreHelp {
        QString path;
        ~RestoreHelp() { jv::SetHelpFile(path); }
    } restoreHelp{mainHelp};
    pugi::xml_node node;
    if (!noUndo) {
        // Saved before the window opens, since the window may change the object directly. The step
        // is added after an OK, and the node is thrown away otherwise.
        node = m->Undo.NewNode("Prop");
        object->SaveToXML(node);
    }
    const QPoint sc = scroll();
    const bool ok = object->MOAdjust->ShowEditWindow(isNew, x, y);
    // The editor may have been attached to another mimic, or to none, while the window was open.
    // The old mimic might no longer exist, so neither it nor its undo node is touched.
    if (!mnemo_ || mnemo_ != m)
        return ok;
    if (ok) {
        if (node)
            m->Undo.AddStep(0, QStringLiteral("Изменение свойств объекта"), node);
        MarkModified();
        // The window can change the object's size or place, which DesignerModified carries over to
        // the base values. Recording is off because the step added above already holds the old
        // state.
        Recording_ = false;
        DesignerModified();
        DesignerChangeSelection();
    } else if (node) {
        m->Undo.DiscardNode(node);
    }
    // Puts the view back where it was before the window. Updates are held so that setting the two
    // bars one after the other shows as a single move.
    if (QScrollArea *box = m->ScrollBox(); box && box->widget() == m) {
        box->setUpdatesEnabled(false);
        box->horizontalScrollBar()->setValue(sc.x());
        box->verticalScrollBar()->setValue(sc.y());
        box->setUpdatesEnabled(true);
    }
    return ok;
}

void TMnemoEditor::PropertyEditor() {
    const auto objects = SelectedObjects();
    if (!mnemo_ || objects.isEmpty())
        return;
    TMnemo *m = mnemo_;
    // The objects are saved before the editor opens, because it changes them while it is in use.
    // The step is kept if the editor reports a change, and has the same form as a passport change,
    // so both are undone as kind 1.
    pugi::xml_node node = m->Undo.NewNode("MultiProp");
    for (TMnemoObject *o : objects)
        o->SaveToXML(node);
    if (ShowMultiPropEditor(objects)) {
        m->Undo.AddStep(1, QStringLiteral("Изменение свойств объектов"), node);
        MarkModified();
    } else {
        m->Undo.DiscardNode(node);
    }
}

bool TMnemoEditor::SaveCurrentMnemo() {
    // Works on the current mimic, not on the attached one, so it does not depend on set-up mode.
    // SaveToXML shows its own error box; the event is logged after a successful save.
    TMnemo *m = CurrentMnemo();
    if (!m)
        return false;
    WaitCursor cursor;
    if (form_)
        form_->ShowProgress(QStringLiteral("Сохранение настроек мнемосхемы ..."));
    const bool ok = m->SaveToXML();
    if (ok)
        EventsDLL::AddEvent(jv::Program().AdjustGroup,
                            (QStringLiteral("Изменены настройки мнемосхемы \"") + m->Name + QStringLiteral("\"")).toStdString(),
                            currentUser().toStdString(), 0);
    if (form_) {
        form_->ShowProgress(QString());
        form_->UpdateCaption();
    }
    UpdateCommands();
    return ok;
}

// ---------------------------------------------------------------------------------------------
// Undo

void TMnemoEditor::Undo() {
    if (!mnemo_ || !mnemo_->Undo.Last())
        return;
    undoLast();
}

// A step applies whole or not at all: everything it names is found (and for restored objects
// every class is in the catalogue with its package loaded) before anything changes.
void TMnemoEditor::undoLast() {
    TMnemo *m = mnemo_;
    // The kind chosen at AddStep selects the way back: 0 and 1 reload saved objects, 2 restores
    // deleted ones, 3 removes inserted ones, 4 resets positions and sizes, 5 the groups, 6 the
    // z-order. The step leaves the list at the very end, so it stays there if something below
    // throws.
    const TUndo step = *m->Undo.Last();
    const double s = scaleOf(m);
    switch (step.Kind) {
    case 0:
    case 1: {
        // Missing objects are reported before the first one is reloaded. The false passed to
        // LoadFromXML marks an object that already exists; newly created ones are loaded with
        // true.
        const auto targets = objectsOf(m, step.Node);
        size_t i = 0;
        for (pugi::xml_node c : step.Node.children("Control"))
            targets[i++]->LoadFromXML(c, false);
        break;
    }
    case 2: {
        std::vector<std::pair<pugi::xml_node, TMOClass *>> items;
        for (pugi::xml_node c : step.Node.child("Objects").children("Control"))
            items.emplace_back(c, classOfElement(c));
        // Holds the classes whose package was loaded here. If a later one fails, the references
        // taken so far are given back and the mimic has not been touched.
        std::vector<TMOClass *> taken;
        try {
            for (auto &item : items) {
                if (!item.second->LoadPackage())
                    throw std::runtime_error(("Не удалось загрузить пакет '" + item.second->FileName + "'").toStdString());
                taken.push_back(item.second);
            }
        } catch (...) {
            for (TMOClass *cls : taken)
                cls->ReleasePackage();
            throw;
        }
        // Each object created takes over one package reference.
        std::vector<TMnemoObject *> made;
        // Counts the package references that objects have taken over. If the second of three
        // constructors throws, next is 1: the first object is removed along with its reference,
        // and the loop in the handler releases the other two.
        size_t next = 0;
        Designer.setActive(false);
        try {
            for (auto &item : items) {
                m->Objects.push_back(std::make_unique<TMnemoObject>(item.second, m));
                ++next;
                TMnemoObject *o = m->Objects.back().get();
                made.push_back(o);
                // Named as a control read from the mimic file is.
                o->Control->setObjectName(item.second->ClassName.mid(1) + QString::number(m->Objects.size() - 1));
                o->LoadFromXML(item.first, true);
                if (o->MOAdjust)
                    o->MOAdjust->SetAdjustMode();
                if (o->MOMnemoShowHide)
                    o->MOMnemoShowHide->MnemoShow(true);
            }
        } catch (...) {
            for (TMnemoObject *o : made)
                m->RemoveObject(o);
            for (size_t i = next; i < taken.size(); ++i)
                taken[i]->ReleasePackage();
            Designer.setActive(true);
            throw;
        }
        // The stored z-order, unless the mimic stands in it already.
        QStringList stored, current;
        for (pugi::xml_node c : step.Node.child("ZOrder").children("Control"))
            stored << jv::childText(c, "ID").toUpper();
        for (TControl *c : m->ControlsInZOrder())
            current << jv::guidText(TMnemoObject::Of(c)->ID);
        // Raising every stored control in turn rebuilds the old stack. IDs that no longer exist or
        // belong to controls off the mimic are passed over.
        if (stored != current)
            for (const QString &text : stored)
                if (const auto id = jv::parseGuid(text))
                    if (TMnemoObject *o = m->FindObject(*id); o && m->IsOnMimic(o->Control))
                        o->Control->raise();
        // Groups name their members by ID, so they are read after the objects are back under their
        // old IDs.
        m->Groups.ReadGroups(step.Node.child("Groups"), m->Objects);
        for (int i = 0; i < m->Groups.Count(); ++i)
            m->Groups.Item(i)->ShowForSetUp(m);
        Designer.setActive(true);
        rebuildTree();
        break;
    }
    // Undoes an insertion or a paste. As in Delete, a group that holds one of the objects is
    // dropped first.
    case 3: {
        const auto targets = objectsOf(m, step.Node);
        Designer.setActive(false);
        for (TMnemoObject *o : targets) {
            const int gi = GroupIndexOf(o->Control, m->Groups);
            if (gi >= 0)
                m->Groups.Delete(gi);
            m->RemoveObject(o);
        }
        Designer.setActive(true);
        rebuildTree();
        break;
    }
    case 4: {
        const auto targets = objectsOf(m, step.Node);
        size_t i = 0;
        for (pugi::xml_node c : step.Node.children("Control")) {
            TMnemoObject *o = targets[i++];
            // A value that is missing or unreadable leaves the object's present one in place.
            auto real = [&](const char *name, double def) { return jv::parseReal(jv::childText(c, name)).value_or(def); };
            o->BaseLeft = real("Left", o->BaseLeft);
            o->BaseTop = real("Top", o->BaseTop);
            o->BaseWidth = real("Width", o->BaseWidth);
            o->BaseHeight = real("Height", o->BaseHeight);
            o->Control->move(RoundCoord(o->BaseLeft * s), RoundCoord(o->BaseTop * s));
            notifyBaseSize(o);
            o->SetScale(s);
        }
        break;
    }
    case 5:
        m->Groups.ReadGroups(step.Node, m->Objects);
        for (int i = 0; i < m->Groups.Count(); ++i)
            m->Groups.Item(i)->ShowForSetUp(m);
        rebuildTree();
        break;
    case 6: {
        const auto targets = objectsOf(m, step.Node);
        for (TMnemoObject *o : targets)
            if (m->IsOnMimic(o->Control))
                o->Control->raise();
        break;
    }
    default:
        break;
    }
    m->Undo.RemoveLast();
    // A save empties the undo list, so an empty list means that the mimic stands as it was last
    // saved and the mark can go. If the list was truncated, that conclusion does not hold and the
    // mark stays.
    if (m->Undo.Count() == 0 && !m->Undo.Truncated) {
        m->Modified = false;
        if (form_)
            form_->UpdateCaption();
    }
    Recording_ = true;
    DesignerChangeSelection();
    PlaceGroupHandles();
    refreshTree();
}

// ---------------------------------------------------------------------------------------------
// Clipboard

bool TMnemoEditor::CanPaste() const {
    // Looks at the start of the text and does not parse it, since this runs at each refresh of the
    // commands. Broken XML behind the marker is reported by PasteAt.
    if (!mnemo_)
        return false;
    const QClipboard *cb = QGuiApplication::clipboard();
    const QMimeData *data = cb ? cb->mimeData() : nullptr;
    if (!data || !data->hasText())
        return false;
    return data->text().startsWith(kMnemoObjectsMarker);
}

void TMnemoEditor::Copy() {
    if (!mnemo_)
        return;
    const auto objects = SelectedObjects();
    if (objects.isEmpty())
        return;
    WaitCursor cursor;
    TMnemo *m = mnemo_;
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("JVisionMnemoObjects");
    pugi::xml_node controls = root.append_child("Controls");
    // Objects are written from back to front, not in the order of selection. PasteAt creates them
    // in file order, so the copies are stacked like the originals.
    for (TControl *c : m->ControlsInZOrder())
        if (Designer.isSelected(c))
            TMnemoObject::Of(c)->SaveToXML(controls);
    // Marks from an earlier copy are cleared first. The marks then tell WriteGroups, through its
    // last argument, which groups belong to this copy.
    m->Groups.ClearCopyMarks();
    for (TMnemoObject *o : objects)
        if (TMOGroup *g = m->Groups.Item(GroupIndexOf(o->Control, m->Groups)))
            g->CopyMark = true;
    try {
        m->Groups.WriteGroups(root.append_child("Groups"), m->Objects, true);
    } catch (...) {
    }
    std::ostringstream out;
    // An XML declaration must stand at the very start of a document, and here the marker comes
    // first, so none is written.
    doc.save(out, "  ", pugi::format_indent | pugi::format_no_declaration, pugi::encoding_utf8);
    QGuiApplication::clipboard()->setText(kMnemoObjectsMarker + QString::fromStdString(out.str()));
}

void TMnemoEditor::Cut() {
    if (!mnemo_ || SelectedObjects().isEmpty())
        return;
    // Copying comes first because Delete frees the objects. If the user declines Delete's
    // question, the objects stay and the clipboard holds the copy.
    Copy();
    Delete();
}

void TMnemoEditor::Paste() { PasteAt(QPoint(-1, -1)); }

void TMnemoEditor::PasteAt(QPoint point) {
    TMnemo *m = mnemo_;
    if (!m || !jv::Program().AdjustMode)
        return;
    const QString text = QGuiApplication::clipboard()->text();
    if (!text.startsWith(kMnemoObjectsMarker))
        return;
    // Paste passes (-1, -1) for no particular place, and the copies then go to their old
    // coordinates. The pop-up menu passes the point that was clicked.
    const bool atPoint = point.x() >= 0 && point.y() >= 0;
    WaitCursor cursor;
    pugi::xml_node ins = m->Undo.NewNode("Ins");
    // Needs a matching releaseUpdates on every way out. The early return for an empty document
    // makes its own call, and errors are caught below so that the one near the end is reached.
    Designer.holdUpdates();
    Designer.clearSelection();
    // Maps the ID an object had in the clipboard to that of its copy. The groups are translated
    // with it after the objects exist.
    std::map<QString, TGUID> identities;
    const double s = scaleOf(m);
    try {
        // The size limit is compared with the UTF-8 bytes, which for Cyrillic text are about twice
        // the number of characters.
        const QByteArray bytes = text.toUtf8();
        if (bytes.size() > kClipboardLimit)
            throw std::runtime_error("Слишком большой объём данных в буфере обмена");
        pugi::xml_document doc;
        const pugi::xml_parse_result parsed =
            doc.load_buffer(bytes.constData(), size_t(bytes.size()), pugi::parse_default, pugi::encoding_utf8);
        if (!parsed)
            throw std::runtime_error(parsed.description());
        pugi::xml_node controls = doc.child("JVisionMnemoObjects").child("Controls");
        if (!controls.first_child()) {
            m->Undo.DiscardNode(ins);
            Designer.releaseUpdates();
            return;
        }
        // The top left corner of the copied objects in base units. When pasting at a point, this
        // corner lands on the point and the others keep their distance from it.
        double minLeft = 1e300, minTop = 1e300;
        for (pugi::xml_node c : controls.children("Control")) {
            minLeft = std::min(minLeft, jv::parseReal(jv::childText(c, "Left")).value_or(0));
            minTop = std::min(minTop, jv::parseReal(jv::childText(c, "Top")).value_or(0));
        }
        for (pugi::xml_node c : controls.children("Control")) {
            TMOClass *cls = classOfElement(c);
            if (!cls->LoadPackage())
                throw std::runtime_error(("Не удалось загрузить пакет '" + cls->FileName + "'").toStdString());
            std::unique_ptr<TMnemoObject> made;
            try {
                made = std::make_unique<TMnemoObject>(cls, m);
            } catch (...) {
                // No object took over the package reference if its constructor threw, so it is
                // released here. From then on the object answers for it.
                cls->ReleasePackage();
                throw;
            }
            TMnemoObject *o = made.get();
            // Loading the element overwrites the ID with that of the original. The one made by the
            // constructor is kept aside and put back, otherwise two objects could share an ID and
            // FindObject could not tell them apart.
            const TGUID fresh = o->ID;
            m->AssignComponentName(o->Control);
            o->LoadFromXML(c, true);
            m->AssignObjectName(o);
            identities[jv::guidText(o->ID)] = fresh;
            o->ID = fresh;
            writeId(ins, fresh);
            const int oldLeft = RoundCoord(o->BaseLeft * s), oldTop = RoundCoord(o->BaseTop * s);
            int left = o->Control->x(), top = o->Control->y();
            if (atPoint) {
                // Example at scale 1: point x = 200, smallest Left 40 and an object at 70 give 200
                // - 40 + 70 = 230, which is 30 to the right of the point, as before.
                left = RoundCoord(point.x() - minLeft * s + left);
                top = RoundCoord(point.y() - minTop * s + top);
            } else {
                const QString name = QString::fromLatin1(o->Control->metaObject()->className());
                // A copy lying exactly on an object of the same class is shifted so that it can be
                // seen. The test goes on with the shifted position: with others at 10 and then 15
                // in both directions at scale 1, the copy ends at 20.
                for (const auto &other : m->Objects)
                    if (other->Control &&
                        QString::fromLatin1(other->Control->metaObject()->className()).compare(name, Qt::CaseInsensitive) == 0 &&
                        other->Control->x() == left && other->Control->y() == top) {
                        left += RoundCoord(5 * s);
                        top += RoundCoord(5 * s);
                    }
            }
            if (left + o->Control->width() > m->width())
                left = m->width() - o->Control->width();
            if (top + o->Control->height() > m->height())
                top = m->height() - o->Control->height();
            o->Control->move(left, top);
            // The base moves by the pixel shift alone. A copy that was not shifted keeps its exact
            // stored value, and not one rounded to whole pixels.
            o->BaseLeft += (left - oldLeft) / s;
            o->BaseTop += (top - oldTop) / s;
            notifyBaseSize(o);
            if (o->MOAdjust)
                o->MOAdjust->SetAdjustMode();
            if (o->MOMnemoShowHide)
                o->MOMnemoShowHide->MnemoShow(true);
            // The mimic owns the copy from here on. An error before this line frees it through the
            // unique_ptr.
            m->Objects.push_back(std::move(made));
            Designer.select(o->Control);
            MarkModified();
        }
        // Groups: only the pasted copies join a pasted group.
        try {
            // The groups are changed in a copy of the clipboard elements: each gets a new ID, and
            // its members get the IDs of the pasted objects. Members that were not pasted are
            // taken out, so a pasted group cannot claim the originals.
            pugi::xml_document mapped;
            pugi::xml_node groups = mapped.append_child("Groups");
            for (pugi::xml_node g : doc.child("JVisionMnemoObjects").child("Groups").children("Group")) {
                pugi::xml_node copy = groups.append_copy(g);
                copy.attribute("ID").set_value(jv::guidText(TGUID::create()).toUtf8().constData());
                for (pugi::xml_node member = copy.child("Control"); member;) {
                    // The next member is fetched before the present one may be removed, since a
                    // removed node can no longer lead to its sibling.
                    pugi::xml_node following = member.next_sibling("Control");
                    const auto it = identities.find(QString::fromUtf8(member.attribute("ID").value()).toUpper());
                    if (it == identities.end())
                        copy.remove_child(member);
                    else
                        member.attribute("ID").set_value(jv::guidText(it->second).toUtf8().constData());
                    member = following;
                }
            }
            // Reading into a separate list leaves the groups already on the mimic alone. The new
            // ones are then moved over one by one until this list is empty.
            TMOGroupList pasted;
            pasted.ReadGroups(groups, m->Objects);
            while (pasted.Count() > 0) {
                TMOGroup *g = m->Groups.Add(pasted.Take(0));
                g->Bind(m);
                g->ShowForSetUp(m);
            }
        } catch (...) {
        }
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("Ошибка при вставке объектов !\n\r") + QString::fromUtf8(e.what()));
    }
    Designer.releaseUpdates();
    rebuildTree();
    // An error does not take back the copies made before it, so a step is added whenever IDs were
    // written. With none, the node is discarded.
    if (ins.first_child())
        m->Undo.AddStep(3, QStringLiteral("Вставка объектов"), ins);
    else
        m->Undo.DiscardNode(ins);
    PlaceGroupHandles();
}

// ---------------------------------------------------------------------------------------------
// Passport commands

namespace {
// Gives nullptr when there is no package host or when it does not offer the picker. valueTypeOf
// then falls back to 0, and ChangeMainPassp gives up without a message.
IJVParamPicker *paramPicker() {
    TJVControl *host = MOPackageHost();
    return host ? host->GetInterface<IJVParamPicker>() : nullptr;
}
uint8_t valueTypeOf(const TPasspHead &head) {
    IJVParamPicker *p = paramPicker();
    return p ? p->GetPasspValueType(&head) : 0;
}
} // namespace

void TMnemoEditor::ChangeMainPassp() {
    if (!mnemo_)
        return;
    QList<TMnemoObject *> objects;
    for (TMnemoObject *o : SelectedObjects())
        if (o->MOChangePassp)
            objects << o;
    if (objects.isEmpty())
        return;
    IJVParamPicker *picker = paramPicker();
    if (!picker)
        return;
    const TPasspHead *preset = objects.front()->MOChangePassp->GetPassp();
    TPasspHeadPtrList *chosen = picker->SelectPassp(0, preset, 0, 0);
    if (!chosen || chosen->empty() || !chosen->front())
        return;
    // Copied at once, so that the later calls to the picker for the value type do not depend on
    // the list it returned.
    const TPasspHead head = *chosen->front();
    // Every object is saved before the first one changes, so one undo takes the whole command
    // back. The first object's passport served as the preset of the choice.
    pugi::xml_node node = mnemo_->Undo.NewNode("ChangePassp");
    for (TMnemoObject *o : objects)
        o->SaveToXML(node);
    mnemo_->Undo.AddStep(1, QStringLiteral("Изменение паспорта объектов"), node);
    const uint8_t vt = valueTypeOf(head);
    for (TMnemoObject *o : objects)
        if (o->MOChangePassp->SetPassp(&head, vt))
            MarkModified();
    refreshTree();
}

void TMnemoEditor::ShiftMainPassp() {
    if (!mnemo_)
        return;
    const int shift = TShiftPasspForm::Ask(TShiftPasspForm::Variant::Shift, form_);
    if (shift != 0)
        ShiftPasspNumbers(shift);
}

void TMnemoEditor::ChangeStationID() {
    if (!mnemo_)
        return;
    const int v = TShiftPasspForm::Ask(TShiftPasspForm::Variant::Station, form_);
    // A negative answer means that no value was given, while 0 is a valid number. For the shift it
    // is 0 that means nothing to do.
    if (v >= 0)
        SetPasspByte(true, v);
}

void TMnemoEditor::ChangeGroupID() {
    if (!mnemo_)
        return;
    const int v = TShiftPasspForm::Ask(TShiftPasspForm::Variant::Group, form_);
    if (v >= 0)
        SetPasspByte(false, v);
}

void TMnemoEditor::ShiftPasspNumbers(int shift) {
    if (!mnemo_)
        return;
    pugi::xml_node node = mnemo_->Undo.NewNode("MovePasspID");
    // The step is added while its node is still empty. The node handle still refers to the same
    // XML, so each object's old state is appended just before that object changes.
    mnemo_->Undo.AddStep(1, QStringLiteral("Смещение идентификаторов паспортов объектов"), node);
    for (TMnemoObject *o : SelectedObjects()) {
        if (!o->MOChangePassp)
            continue;
        o->SaveToXML(node);
        if (const TPasspHead *p = o->MOChangePassp->GetPassp()) {
            TPasspHead head = *p;
            // The number is 16 bits wide and wraps around: 65535 shifted by 1 gives 0, and 0
            // shifted by -1 gives 65535.
            head.PasspID = static_cast<uint16_t>(head.PasspID + shift);
            if (o->MOChangePassp->SetPassp(&head, valueTypeOf(head)))
                MarkModified();
        }
    }
    UpdateCommands();
    refreshTree();
}

// Works like ShiftPasspNumbers, but sets one field to the same value in every selected object that
// has a passport. The flag chooses between the station and the group.
void TMnemoEditor::SetPasspByte(bool station, int value) {
    if (!mnemo_)
        return;
    pugi::xml_node node = mnemo_->Undo.NewNode(station ? "ChangeStationID" : "ChangeGroupID");
    mnemo_->Undo.AddStep(1,
                         station ? QStringLiteral("Изменение идентификаторов станции паспортов объектов")
                                 : QStringLiteral("Изменение идентификатора группы паспортов объектов"),
                         node);
    for (TMnemoObject *o : SelectedObjects()) {
        if (!o->MOChangePassp)
            continue;
        o->SaveToXML(node);
        if (const TPasspHead *p = o->MOChangePassp->GetPassp()) {
            // A copy of the head is changed and handed back through SetPassp, so the object itself
            // decides whether to accept it. Just the low byte of the value is used: 300 would
            // become 44.
            TPasspHead head = *p;
            (station ? head.StationID : head.GroupID) = static_cast<uint8_t>(value & 0xFF);
            if (o->MOChangePassp->SetPassp(&head, valueTypeOf(head)))
                MarkModified();
        }
    }
    UpdateCommands();
    refreshTree();
}

// ---------------------------------------------------------------------------------------------
// Insertion and the pop-up menu

QPoint TMnemoEditor::VisibleCentre() const { return ::VisibleCentre(mnemo_); }

bool TMnemoEditor::InsertAtPoint(TMOClass *cls, QPoint p) {
    if (!mnemo_ || !cls)
        return false;
    const bool ok = mnemo_->InsertNewObject(cls, p.x(), p.y());
    UpdateCommands();
    return ok;
}

bool TMnemoEditor::InsertObjectAtCentre(TMOClass *cls) { return InsertAtPoint(cls, VisibleCentre()); }

// Builds one submenu per palette page, comparing page names without regard to case, and leaves out
// disabled classes. The main menu shares each class's own insert action; the pop-up menu needs
// actions of its own, because they insert at the clicked point.
void TMnemoEditor::BuildInsertMenu(QMenu *menu, bool atPopupPoint) {
    if (!menu)
        return;
    menu->clear();
    for (int i = 0; i < LoadedMOClasses().Count(); ++i) {
        TMOClass *cls = LoadedMOClasses().Item(i);
        if (!cls->Enabled)
            continue;
        QMenu *page = nullptr;
        for (QAction *a : menu->actions())
            if (a->menu() && a->text().compare(cls->PalettePage, Qt::CaseInsensitive) == 0)
                page = a->menu();
        if (!page)
            page = menu->addMenu(cls->PalettePage);
        if (atPopupPoint) {
            QAction *a = page->addAction(cls->Icon, cls->Name);
            a->setToolTip(cls->InsertAction ? cls->InsertAction->toolTip() : cls->Name);
            // PopupPoint is read when the item is chosen, not when the menu is built.
            connect(a, &QAction::triggered, this, [this, cls] { runCommand([this, cls] { InsertAtPoint(cls, PopupPoint); }); });
        } else if (cls->InsertAction) {
            page->addAction(cls->InsertAction);
        }
    }
}

void TMnemoEditor::ShowPopupMenu(QWidget *control, QPoint mimicPoint, QPoint globalPoint) {
    if (!mnemo_ || !PopupMenu || !form_)
        return;
    PopupPoint = mimicPoint;
    PopupMenu->clear();
    QMenu *insert = PopupMenu->addMenu(QStringLiteral("Вставить объект"));
    insert->setObjectName(QStringLiteral("PopupInsertMenu"));
    BuildInsertMenu(insert, true);
    PopupMenu->addSeparator();
    PopupMenu->addAction(form_->AlignAction);
    PopupMenu->addSeparator();
    PopupMenu->addActions({form_->CutAction, form_->CopyAction});
    QAction *paste = PopupMenu->addAction(QStringLiteral("Вставить"));
    paste->setObjectName(QStringLiteral("PopupPasteItem"));
    paste->setEnabled(CanPaste());
    // A separate item and not the form's Paste action, because it pastes at the clicked point.
    connect(paste, &QAction::triggered, this, [this] { runCommand([this] { PasteAt(PopupPoint); }); });
    PopupMenu->addAction(form_->DeleteAction);
    PopupMenu->addSeparator();
    PopupMenu->addActions({form_->GroupAction, form_->UngroupAction});
    PopupMenu->addSeparator();
    PopupMenu->addActions({form_->BringToFrontAction, form_->SendToBackAction});
    PopupMenu->addSeparator();
    PopupMenu->addAction(form_->ObjectPropAction);
    QMenu *zoom = PopupMenu->addMenu(QStringLiteral("Масштаб"));
    zoom->addActions({form_->ZoomInAction, form_->ZoomOutAction, form_->Zoom100Action, form_->ZoomFitAction});
    UpdateCommands();
    // Must follow UpdateCommands, which disables the properties action unless exactly one object
    // is selected. With several selected it is enabled for the object under the pointer, which
    // ObjectProperties takes from PopupObject.
    if (SelectedObjects().size() >= 2) {
        TMnemoObject *under = TMnemoObject::Of(control);
        form_->ObjectPropAction->setEnabled(under != nullptr);
        PopupObject = under;
    }
    // popup returns at once and the choice comes later, so the point and the object have to be
    // kept in members.
    PopupMenu->popup(globalPoint);
}

// ---------------------------------------------------------------------------------------------
// The mimic's side of editing

void TMnemo::AssignObjectName(TMnemoObject *object) {
    // Without a catalogue class the name is left as it is. Names are compared without regard to
    // case and the object itself is skipped: with "Pump 1" and "Pump 3" taken by others, it
    // becomes "Pump 2".
    TMOClass *cls = classOf(object);
    if (!cls)
        return;
    for (int i = 1;; ++i) {
        const QString name = cls->Name + QLatin1Char(' ') + QString::number(i);
        const bool used = std::any_of(Objects.begin(), Objects.end(), [&](const auto &o) {
            return o.get() != object && o->Name.compare(name, Qt::CaseInsensitive) == 0;
        });
        if (!used) {
            object->Name = name;
            return;
        }
    }
}

// With three objects on the mimic the search starts at number 3 and goes up while another control
// has that name. A control without a catalogue class uses its Qt class name as the base. Unlike
// display names, these are compared with regard to case.
void TMnemo::AssignComponentName(QWidget *control) {
    TMnemoObject *self = TMnemoObject::Of(control);
    TMOClass *cls = classOf(self);
    const QString base = cls ? cls->ClassName : QString::fromLatin1(control->metaObject()->className());
    for (size_t n = Objects.size();; ++n) {
        const QString name = base + QString::number(n);
        const bool used = std::any_of(Objects.begin(), Objects.end(), [&](const auto &o) {
            return o->Control && o->Control != control && o->Control->objectName() == name;
        });
        if (!used) {
            control->setObjectName(name);
            return;
        }
    }
}

// Erasing the entry destroys the object, so the pointer must not be used afterwards; a pointer
// that is not in the list is ignored. Groups are not touched here, which is why Delete and
// undoLast drop the object's group first.
void TMnemo::RemoveObject(TMnemoObject *object) {
    for (auto it = Objects.begin(); it != Objects.end(); ++it)
        if (it->get() == object) {
            Objects.erase(it);
            return;
        }
}

bool TMnemo::InsertNewObject(TMOClass *cls, int x, int y) {
    if (!jv::Program().AdjustMode || !cls)
        return false;
    if (!cls->LoadPackage()) {
        ShowError(QStringLiteral("Не удалось загрузить пакет '") + cls->FileName + QStringLiteral("'"));
        return false;
    }
    // The object belongs to this function until it enters the list, so a cancelled window or an
    // error frees it without a trace in the mimic.
    std::unique_ptr<TMnemoObject> made;
    try {
        try {
            made = std::make_unique<TMnemoObject>(cls, this);
        } catch (...) {
            // Releases the package when the constructor fails. A finished object has taken over
            // the reference, so the outer handler must not release it a second time.
            cls->ReleasePackage();
            throw;
        }
        TMnemoObject *o = made.get();
        const double s = EffectiveScale();
        // The click comes in pixels and is turned into base units: x = 200 at scale 2 gives
        // BaseLeft 100. The size is read from the control before SetScale runs, so it is still the
        // unscaled one.
        o->BaseLeft = x / s;
        o->BaseTop = y / s;
        o->BaseWidth = o->Control->width();
        o->BaseHeight = o->Control->height();
        o->Control->move(x, y);
        o->SetScale(s);
        notifyBaseSize(o);
        PutOnMimic(o->Control);
        AssignComponentName(o->Control);
        AssignObjectName(o);
        // The designer's selection is touched if the editor is attached to this very mimic.
        // Otherwise the settings window is opened directly.
        TMnemoEditor *editor = MnemoEditor() && MnemoEditor()->Mnemo() == this ? MnemoEditor() : nullptr;
        if (editor)
            editor->Designer.clearSelection();
        if (o->MOAdjust) {
            o->MOAdjust->SetAdjustMode();
            if (editor)
                editor->Designer.select(o->Control);
            const QPoint at = mapToGlobal(QPoint(x, y)) + QPoint(2, 2);
            const bool ok = editor ? editor->EditObjectProperties(o, true, true, at.x(), at.y())
                                   : o->MOAdjust->ShowEditWindow(true, at.x(), at.y());
            if (!ok) {
                // The selection is cleared before the object is freed, so that the designer does
                // not keep a control that is gone.
                if (editor)
                    editor->Designer.clearSelection();
                made.reset();
                return false;
            }
        } else if (editor) {
            editor->Designer.select(o->Control);
        }
        Objects.push_back(std::move(made));
        // Recorded after the object is in the list. The ID is enough, because undoing an insertion
        // just removes the object.
        pugi::xml_node node = Undo.NewNode("Ins");
        writeId(node, o->ID);
        Undo.AddStep(3, QStringLiteral("Вставка нового объекта"), node);
        Modified = true;
        if (editor) {
            editor->MarkModified();
            editor->DesignerChangeSelection();
        }
        if (TObjectsForm *tree = ObjectsForm())
            tree->Rebuild(this);
        return true;
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("Ошибка при создании объекта (") + QString::fromUtf8(e.what()) + QStringLiteral(")"));
        made.reset();
        return false;
    }
}
