/*
 * Registers the windowed part of a script library: forms, controls, timers, fonts, a canvas,
 * dialogs and constants, backed by Qt objects. Property and method lambdas receive an ObjectRef,
 * cast its object to the Qt type they need and act on it directly; extra state sits in dynamic
 * properties or small helper objects. Widgets and timers pass through adopt(), which hands them to
 * the engine and attaches an EventSink that turns Qt events and signals into script handler calls.
 * Modal forms, dialogs and ProcessMessages run Qt events inside a script call and then notify the
 * call context.
 */
#include "ClassLibrary.h"

#include "Platform/Color.h"
#include "Platform/Script/CoreClasses.h"
#include "Platform/Script/Interpreter.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QFontMetrics>
#include <QGroupBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <QVariant>

#include <functional>

namespace platform::script::ui {

namespace {

using Args = std::vector<Value>;
using LB = LibraryBuilder;
namespace color = platform::color;

// ----- the widgets behind the classes

// A form: a top-level window with a modal result and a drawing surface for its canvas.
class ScriptForm : public QWidget {
  public:
    // Qt::Window keeps the form top-level although it has a parent, so it is destroyed with its
    // owner. Closing must only hide it, because the script still holds the object and may read
    // ModalResult or show it again.
    explicit ScriptForm(QWidget *owner) : QWidget(owner, Qt::Window) { setAttribute(Qt::WA_DeleteOnClose, false); }
    // Zero means no result yet. ShowModal resets it before showing the form and turns a zero left
    // at the end into 2 (mrCancel).
    int modalResult = 0;
    // Stays null until the script first uses the canvas; drawing lands here at any time and
    // paintEvent copies it to the screen.
    QImage surface;
    // Set only while ShowModal is waiting. It refers to that call's local event loop, so it must
    // be cleared before the call returns.
    std::function<void()> onClosed;

    // Returns the backing image, first rebuilt if the form's size has changed. Going from 400x300
    // to 500x200 keeps the top 200 rows, drops the lower 100 and leaves the new 100 columns on the
    // right transparent.
    QImage &canvas() {
        // Width and Height may be set to 0, and a zero-sized QImage is null and cannot be painted
        // on, so each side is at least one pixel.
        QSize need = size().expandedTo(QSize(1, 1));
        if (surface.size() != need) {
            QImage img(need, QImage::Format_ARGB32_Premultiplied);
            // A new QImage has uninitialised pixels. Transparent ones let the form's own
            // background show through wherever nothing was drawn.
            img.fill(Qt::transparent);
            if (!surface.isNull()) {
                QPainter p(&img);
                p.drawImage(0, 0, surface);
            }
            surface = img;
        }
        return surface;
    }

  protected:
    // Only replays the stored image. Script drawing never happens inside a paint event, so
    // exposing or uncovering the window needs no script call.
    void paintEvent(QPaintEvent *) override {
        if (surface.isNull())
            return;
        QPainter p(this);
        p.drawImage(0, 0, surface);
    }
    // The event filter sees the Close event first, so the script's OnClose has already run when
    // onClosed ends the modal loop. hide() sends no Close event and does not come through here.
    void closeEvent(QCloseEvent *e) override {
        QWidget::closeEvent(e);
        if (onClosed)
            onClosed();
    }
};

// A panel: a raised frame with its caption in the middle.
class ScriptPanel : public QFrame {
  public:
    explicit ScriptPanel(QWidget *parent) : QFrame(parent) { setFrameStyle(QFrame::Panel | QFrame::Raised); }
    // Painted by paintEvent, not held in a child label, so whoever changes it must call update(),
    // as the Caption setter does.
    QString caption;

  protected:
    void paintEvent(QPaintEvent *e) override {
        // The base class draws the frame first; the caption then goes on top, centred both ways.
        QFrame::paintEvent(e);
        QPainter p(this);
        p.drawText(rect(), Qt::AlignCenter, caption);
    }
};

// The script's event handlers of one object, and the class it was made as.
class EventSink : public QObject {
  public:
    // Being a child of the target, the sink dies with it. The class has no Q_OBJECT, so to
    // findChild() it looks like a plain QObject; the object name is what sinkOf and classOfWidget
    // recognise it by.
    EventSink(QObject *target, std::weak_ptr<Engine> e, const ClassInfo *c) : QObject(target), engine(std::move(e)), cls(c) {
        setObjectName(QStringLiteral("scriptEvents"));
    }
    // Weak, so that a widget outliving the script engine neither keeps it alive nor calls into it;
    // fire() locks it for the length of each call.
    std::weak_ptr<Engine> engine;
    // Passed along with the Sender argument and reported by the Parent property, so the script
    // sees the class the object was made as.
    const ClassInfo *cls;
    QHash<QString, Value> handlers; // by lower-case event name
    bool filtering = false;

    // Calls the handler stored under a lower-case event name with Sender first and the extra
    // values after it: onmousemove passes Sender, Shift, X, Y. Does nothing when there is no
    // handler, when nil was assigned, or when the engine is gone.
    void fire(const QString &key, std::vector<Value> extra = {}) {
        auto it = handlers.constFind(key);
        if (it == handlers.constEnd() || it->isNull() || it->isEmpty())
            return;
        std::shared_ptr<Engine> e = engine.lock();
        if (!e)
            return;
        std::vector<Value> args;
        args.push_back(Value::object(cls, parent()));
        for (Value &v : extra)
            args.push_back(std::move(v));
        Value handler = it.value(); // the handler may replace itself
        e->fireHandler(handler, std::move(args));
    }

    // The numbers are the ordinals of mbLeft, mbRight and mbMiddle in defineConstants. Further
    // buttons, such as the side ones, report 0 like the left one.
    static Value buttonOf(Qt::MouseButton b) {
        return Value(int64_t(b == Qt::RightButton ? 1 : b == Qt::MiddleButton ? 2 : 0));
    }
    // Builds a script set as an array of ordinals in the order of ssShift to ssMiddle in
    // defineConstants. Ctrl held with the left button gives [2, 3].
    static Value shiftOf(Qt::KeyboardModifiers m, Qt::MouseButtons b) {
        std::vector<Value> s;
        if (m & Qt::ShiftModifier)
            s.emplace_back(int64_t(0));
        if (m & Qt::AltModifier)
            s.emplace_back(int64_t(1));
        if (m & Qt::ControlModifier)
            s.emplace_back(int64_t(2));
        if (b & Qt::LeftButton)
            s.emplace_back(int64_t(3));
        if (b & Qt::RightButton)
            s.emplace_back(int64_t(4));
        if (b & Qt::MiddleButton)
            s.emplace_back(int64_t(5));
        return Value::array(std::move(s));
    }

  protected:
    // Runs before the widget handles the event itself. It returns false on every path, so script
    // handlers observe events but never swallow them.
    bool eventFilter(QObject *o, QEvent *ev) override {
        if (o != parent())
            return false;
        switch (ev->type()) {
        case QEvent::MouseButtonPress: {
            auto *m = static_cast<QMouseEvent *>(ev);
            QPoint p = m->position().toPoint();
            fire(QStringLiteral("onmousedown"),
                 {buttonOf(m->button()), shiftOf(m->modifiers(), m->buttons()), Value(p.x()), Value(p.y())});
            break;
        }
        // In Qt buttons() no longer contains the button being released, so for a plain left click
        // OnMouseDown has ssLeft in Shift and OnMouseUp does not.
        case QEvent::MouseButtonRelease: {
            auto *m = static_cast<QMouseEvent *>(ev);
            QPoint p = m->position().toPoint();
            // The OnMouseUp handler may destroy the widget. The pointer then becomes null, the
            // cast below yields null and no click is fired.
            QPointer<QObject> alive(o);
            fire(QStringLiteral("onmouseup"),
                 {buttonOf(m->button()), shiftOf(m->modifiers(), m->buttons()), Value(p.x()), Value(p.y())});
            auto *w = qobject_cast<QWidget *>(alive.data());
            // Buttons report clicks through their clicked signal, connected in sinkOf, so firing
            // here as well would call OnClick twice. For other widgets only a left release inside
            // the bounds counts as a click.
            if (w && !qobject_cast<QAbstractButton *>(w) && m->button() == Qt::LeftButton && w->rect().contains(p))
                fire(QStringLiteral("onclick"));
            break;
        }
        // Qt sends this in place of the second press, so OnMouseDown does not fire for that press,
        // while the release after it still goes through the case above.
        case QEvent::MouseButtonDblClick: fire(QStringLiteral("ondblclick")); break;
        // With no button held, Qt delivers moves only if mouse tracking is on; the OnMouseMove
        // setter turns it on.
        case QEvent::MouseMove: {
            auto *m = static_cast<QMouseEvent *>(ev);
            QPoint p = m->position().toPoint();
            fire(QStringLiteral("onmousemove"), {shiftOf(m->modifiers(), m->buttons()), Value(p.x()), Value(p.y())});
            break;
        }
        // Child controls get Show events too, whenever their parent appears; OnShow is meant for
        // windows only.
        case QEvent::Show:
            if (static_cast<QWidget *>(o)->isWindow())
                fire(QStringLiteral("onshow"));
            break;
        // The 1 is the ordinal of caHide, which matches what closing does here: the form is
        // hidden, not deleted.
        case QEvent::Close: fire(QStringLiteral("onclose"), {Value(int64_t(1))}); break;
        default: break;
        }
        return false;
    }
};

// The engine must already be owned by a shared_ptr, otherwise shared_from_this() throws.
std::shared_ptr<Engine> sharedEngine(CallContext &ctx) { return ctx.engine().shared_from_this(); }

// Finds the object's sink or creates it. A null ctx means look only: event getters use that, so
// reading an event never creates a sink. Signals are connected once, at creation, and for an
// existing sink the ctx and cls arguments are ignored.
EventSink *sinkOf(QObject *o, CallContext *ctx, const ClassInfo *cls) {
    // Only direct children are searched; a deeper search on a form or panel could return the sink
    // of a control inside it.
    if (auto *s = o->findChild<EventSink *>(QStringLiteral("scriptEvents"), Qt::FindDirectChildrenOnly))
        return s;
    if (!ctx)
        return nullptr;
    auto *s = new EventSink(o, sharedEngine(*ctx), cls);
    o->installEventFilter(s);
    // The sink is the context object of each connection, so they all end when it is destroyed and
    // the captured pointer is not used after that.
    if (auto *b = qobject_cast<QAbstractButton *>(o))
        QObject::connect(b, &QAbstractButton::clicked, s, [s] { s->fire(QStringLiteral("onclick")); });
    if (auto *t = qobject_cast<QTimer *>(o))
        QObject::connect(t, &QTimer::timeout, s, [s] { s->fire(QStringLiteral("ontimer")); });
    // textChanged also fires when code sets the text, so a script that assigns a different Text
    // inside its OnChange handler re-enters that handler.
    if (auto *e = qobject_cast<QLineEdit *>(o))
        QObject::connect(e, &QLineEdit::textChanged, s, [s] { s->fire(QStringLiteral("onchange")); });
    if (auto *m = qobject_cast<QPlainTextEdit *>(o))
        QObject::connect(m, &QPlainTextEdit::textChanged, s, [s] { s->fire(QStringLiteral("onchange")); });
    if (auto *c = qobject_cast<QComboBox *>(o))
        QObject::connect(c, &QComboBox::currentIndexChanged, s, [s] { s->fire(QStringLiteral("onchange")); });
    // A list has two sources: itemClicked for clicks on a row, and currentRowChanged for any
    // change of the current row, including by keyboard or through ItemIndex.
    if (auto *l = qobject_cast<QListWidget *>(o)) {
        QObject::connect(l, &QListWidget::itemClicked, s, [s] { s->fire(QStringLiteral("onclick")); });
        QObject::connect(l, &QListWidget::currentRowChanged, s, [s] { s->fire(QStringLiteral("onchange")); });
    }
    // These are also QAbstractButtons and so already have OnClick from above. toggled adds
    // OnChange, which fires for setChecked() as well as for a user's click.
    if (qobject_cast<QCheckBox *>(o) || qobject_cast<QRadioButton *>(o))
        QObject::connect(static_cast<QAbstractButton *>(o), &QAbstractButton::toggled, s,
                         [s] { s->fire(QStringLiteral("onchange")); });
    return s;
}

// Returns null for widgets that carry no sink, such as host windows; the Parent getter then falls
// back to TControl.
const ClassInfo *classOfWidget(QObject *o) {
    if (auto *s = o->findChild<EventSink *>(QStringLiteral("scriptEvents"), Qt::FindDirectChildrenOnly))
        return s->cls;
    return nullptr;
}

// dynamic_cast is used because helper types such as ScriptForm and ScriptFont have no Q_OBJECT and
// qobject_cast cannot tell them apart. A null object fails the cast too, so both cases become a
// script error.
template <class T> T *as(ObjectRef &r) {
    T *t = dynamic_cast<T *>(r.object.data());
    if (!t)
        throw ScriptError(QStringLiteral("Объект не поддерживает эту операцию"));
    return t;
}

QWidget *widget(ObjectRef &r) { return as<QWidget>(r); }

// A host widget may carry the property itself (the script button's Caption, Flat, Hint).
bool hostProperty(QObject *o, const char *name, QVariant &out) {
    // Only properties declared in the meta-object count; dynamic ones such as scriptHint are not
    // found here. On false, out is left as it was.
    if (o->metaObject()->indexOfProperty(name) < 0)
        return false;
    out = o->property(name);
    return true;
}
// True means the host declares the property and was given the value, so callers skip their own
// fallback.
bool setHostProperty(QObject *o, const char *name, const QVariant &v) {
    if (o->metaObject()->indexOfProperty(name) < 0)
        return false;
    o->setProperty(name, v);
    return true;
}

// Gives null when the engine's owner window is not a widget; forms and dialogs are then created
// without a parent.
QWidget *ownerWidget(CallContext &ctx) { return qobject_cast<QWidget *>(ctx.engine().ownerWindow()); }

// The parent of a new control: the owner given to Create when it is a widget.
QWidget *parentFrom(Args &a) {
    // Without an owner the control has no parent and controlConstructor leaves it hidden; the
    // script can give it a place later through Parent.
    if (a.empty())
        return nullptr;
    return qobject_cast<QWidget *>(a[0].qobject());
}

// The last step in creating widgets and timers: the engine is told about the object and the sink
// records its exact class. Fonts, pens and string lists skip this and travel as owned values
// instead.
Value adopt(CallContext &ctx, const ClassInfo &cls, QObject *o) {
    ctx.engine().adopt(o);
    sinkOf(o, &ctx, &cls);
    return Value::object(&cls, o);
}

// The result can be invalid for a number that names no real color. Color setters test isValid()
// and leave the old color in place.
QColor qcolor(const Value &v) { return color::toQColor(static_cast<color::TColor>(v.toInt())); }
Value tcolor(const QColor &c) { return Value(static_cast<int64_t>(color::fromQColor(c))); }

// ----- fonts

// Where a TFont object reads and writes: a widget's font, a canvas's font, or its own.
class ScriptFont : public QObject {
  public:
    // TFont properties go only through these four functions. widgetFont and the canvas's Font
    // getter replace them as a set, so one script class serves three kinds of target.
    std::function<QFont()> getFont;
    std::function<void(const QFont &)> setFont;
    std::function<QColor()> getColor;
    std::function<void(const QColor &)> setColor;
    // Used only by the default accessors, that is, for a font the script created itself.
    QFont own;
    QColor ownColor = Qt::black;

    ScriptFont() {
        // The defaults capture this, which holds because a QObject cannot be copied and so the
        // lambdas always refer to their own object.
        getFont = [this] { return own; };
        setFont = [this](const QFont &f) { own = f; };
        getColor = [this] { return ownColor; };
        setColor = [this](const QColor &c) { ownColor = c; };
    }
};

// Makes a font object bound to a widget; the caller owns it. The script may keep it longer than
// the widget lives: reads then give a default font or an invalid color, and writes are dropped.
ScriptFont *widgetFont(QWidget *w) {
    auto *f = new ScriptFont;
    QPointer<QWidget> p(w);
    f->getFont = [p] { return p ? p->font() : QFont(); };
    f->setFont = [p](const QFont &font) {
        if (p)
            p->setFont(font);
    };
    // Buttons draw their text with the ButtonText role, other widgets are read through WindowText.
    f->getColor = [p] {
        return p ? p->palette().color(qobject_cast<QAbstractButton *>(p.data()) ? QPalette::ButtonText
                                                                                 : QPalette::WindowText)
                 : QColor();
    };
    f->setColor = [p](const QColor &c) {
        if (!p)
            return;
        // Different widgets draw text from different palette roles: labels from WindowText,
        // buttons from ButtonText, edits from Text. Setting all three makes one setter work for
        // each of them.
        QPalette pal = p->palette();
        pal.setColor(QPalette::WindowText, c);
        pal.setColor(QPalette::ButtonText, c);
        pal.setColor(QPalette::Text, c);
        p->setPalette(pal);
        p->update();
    };
    return f;
}

// Each number is the ordinal of fsBold, fsItalic, fsUnderline or fsStrikeOut; a bold underlined
// font gives [0, 2].
Value fontStyleValue(const QFont &f) {
    std::vector<Value> s;
    if (f.bold())
        s.emplace_back(int64_t(0));
    if (f.italic())
        s.emplace_back(int64_t(1));
    if (f.underline())
        s.emplace_back(int64_t(2));
    if (f.strikeOut())
        s.emplace_back(int64_t(3));
    return Value::array(std::move(s));
}

// Turns a script set into a bit mask, one bit per ordinal: [0, 2] gives 1 + 4 = 5. A value that is
// not an array is taken as a ready mask. MessageDlg reads its Buttons argument with this too.
int styleMask(const Value &v) {
    if (const ArrayData *a = v.arrayData()) {
        int m = 0;
        for (const Value &x : a->items) {
            int64_t i = x.toInt();
            if (i >= 0 && i < 8)
                m |= 1 << i;
        }
        return m;
    }
    return static_cast<int>(v.toInt());
}

// Copies a snapshot through the accessors, so source and target may be any mix of widget, canvas
// and free fonts. The color goes separately because QFont holds none.
void copyFont(ScriptFont &to, ScriptFont &from) {
    to.setFont(from.getFont());
    to.setColor(from.getColor());
}

// ----- string lists over widgets

class MemoLines : public ScriptStrings {
  public:
    // Keeps no lines of its own: each read splits the memo's text and each change rewrites it, so
    // several list objects over one memo stay in step.
    explicit MemoLines(QPlainTextEdit *m) : memo(m) {}
    QPointer<QPlainTextEdit> memo;
    QStringList lines() const {
        if (!memo)
            return {};
        QString t = memo->toPlainText();
        // Splitting an empty string would give one empty line; an empty memo must report a count
        // of 0.
        if (t.isEmpty())
            return {};
        return t.split(u'\n');
    }
    // Replaces the whole document, which also resets the cursor and undo history and emits
    // textChanged, so changing one line fires OnChange.
    void store(const QStringList &l) {
        if (memo)
            memo->setPlainText(l.join(u'\n'));
    }
    int count() const override { return static_cast<int>(lines().size()); }
    // The index must lie in 0..count()-1; the same holds for set and remove.
    QString get(int i) const override { return lines()[i]; }
    void set(int i, const QString &s) override {
        QStringList l = lines();
        l[i] = s;
        store(l);
    }
    void insert(int i, const QString &s) override {
        QStringList l = lines();
        l.insert(i, s);
        store(l);
    }
    void remove(int i) override {
        QStringList l = lines();
        l.removeAt(i);
        store(l);
    }
    void clear() override { store({}); }
};

class ComboItems : public ScriptStrings {
  public:
    explicit ComboItems(QComboBox *c) : box(c) {}
    // Once the box is gone count() is 0, which leaves no valid index for get, set and remove.
    // insert and clear are legal on an empty list, so they test the pointer themselves.
    QPointer<QComboBox> box;
    int count() const override { return box ? box->count() : 0; }
    QString get(int i) const override { return box->itemText(i); }
    void set(int i, const QString &s) override { box->setItemText(i, s); }
    void insert(int i, const QString &s) override {
        if (box)
            box->insertItem(i, s);
    }
    void remove(int i) override { box->removeItem(i); }
    void clear() override {
        if (box)
            box->clear();
    }
};

class ListItems : public ScriptStrings {
  public:
    explicit ListItems(QListWidget *l) : list(l) {}
    // Follows the same rule as ComboItems: a destroyed widget reads as an empty list.
    QPointer<QListWidget> list;
    int count() const override { return list ? list->count() : 0; }
    QString get(int i) const override { return list->item(i)->text(); }
    void set(int i, const QString &s) override { list->item(i)->setText(s); }
    void insert(int i, const QString &s) override {
        if (list)
            list->insertItem(i, s);
    }
    // takeItem() only detaches the item and passes ownership to the caller, so it must be deleted
    // here.
    void remove(int i) override { delete list->takeItem(i); }
    void clear() override {
        if (list)
            list->clear();
    }
};

// ----- canvas

class ScriptCanvas : public QObject {
  public:
    explicit ScriptCanvas(ScriptForm *f) : form(f) {}
    // Pen, brush, font and position live in this object between calls, because each drawing call
    // creates a fresh QPainter that remembers nothing.
    QPointer<ScriptForm> form;
    QColor pen = Qt::black;
    int penWidth = 1;
    QColor brush = Qt::white;
    // Kept apart from the color, so switching the brush to clear and back does not lose it.
    bool brushClear = false;
    QFont font;
    QColor fontColor = Qt::black;
    // Where the next LineTo starts; only MoveTo and LineTo change it.
    QPoint pos;

    // The common path of the drawing methods: open a painter on the form's backing image, apply
    // the stored pen, brush and font, run the caller's drawing, then ask for a repaint. Raises a
    // script error if the form no longer exists.
    template <class F> void paint(F &&f) {
        if (!form)
            throw ScriptError(QStringLiteral("Холст формы уже освобождён"));
        QPainter p(&form->canvas());
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(QPen(pen, penWidth));
        p.setBrush(brushClear ? QBrush(Qt::NoBrush) : QBrush(brush));
        p.setFont(font);
        f(p);
        // update() only schedules a paint, so a script that draws many shapes in a row usually
        // causes one paintEvent.
        form->update();
    }
};

// One reused canvas per form.
ScriptCanvas *canvasOf(ScriptForm *f) {
    // Every mention of Form.Canvas in a script runs the getter again. Returning the same object is
    // what lets MoveTo in one statement affect LineTo in the next.
    if (auto *c = f->findChild<ScriptCanvas *>(QStringLiteral("scriptCanvas"), Qt::FindDirectChildrenOnly))
        return c;
    auto *c = new ScriptCanvas(f);
    c->setParent(f);
    c->setObjectName(QStringLiteral("scriptCanvas"));
    return c;
}

// A pen or a brush of a canvas.
class CanvasTool : public QObject {
  public:
    // Holds no settings of its own. Each read of Canvas.Pen or Canvas.Brush makes a new tool that
    // writes straight into the canvas, so throwing the tool away loses nothing.
    CanvasTool(ScriptCanvas *c, bool p) : canvas(c), isPen(p) {}
    QPointer<ScriptCanvas> canvas;
    bool isPen;
    ScriptCanvas &c() {
        if (!canvas)
            throw ScriptError(QStringLiteral("Холст формы уже освобождён"));
        return *canvas;
    }
};

// ----- dialogs

int runDialog(CallContext &ctx, QDialog &dlg) {
    // Runs a dialog modally from inside a script call. Events go on being handled meanwhile, so
    // timers and other handlers may run before this returns. If the script is terminated, the
    // listener rejects the dialog so that exec() can end.
    Engine &e = ctx.engine();
    QPointer<QDialog> p(&dlg);
    int id = e.addTerminateListener([p] {
        if (p)
            p->reject();
    });
    int r = dlg.exec();
    e.removeTerminateListener(id);
    // Comes after the listener is removed, so the cleanup is already done whatever this call does
    // next.
    ctx.returnedFromEventLoop();
    return r;
}

QString appTitle() {
    QString t = QGuiApplication::applicationDisplayName();
    return t.isEmpty() ? QCoreApplication::applicationName() : t;
}

// The numbers are those of the mr constants in defineConstants, for example Yes to mrYes = 6 and
// YesToAll to mrYesToAll = 10. A button without a counterpart, such as Help, gives 0.
int modalResultOf(QMessageBox::StandardButton b) {
    switch (b) {
    case QMessageBox::Ok: return 1;
    case QMessageBox::Cancel: return 2;
    case QMessageBox::Abort: return 3;
    case QMessageBox::Retry: return 4;
    case QMessageBox::Ignore: return 5;
    case QMessageBox::Yes: return 6;
    case QMessageBox::No: return 7;
    case QMessageBox::YesToAll: return 10;
    case QMessageBox::NoToAll: return 9;
    default: return 0;
    }
}

// ----- class definitions

void defineControl(ClassInfo &c) {
    // The position and size properties first try a property of the same name on a host widget,
    // which may keep its own units or layout, and otherwise use the QWidget geometry. Each setter
    // changes one value and passes the current other one back.
    LB::property(
        c, "Left", "Integer",
        [](CallContext &, ObjectRef &r) {
            QVariant v;
            return hostProperty(r.object, "Left", v) ? Value(v.toLongLong()) : Value(widget(r)->x());
        },
        [](CallContext &, ObjectRef &r, const Value &v) {
            if (!setHostProperty(r.object, "Left", QVariant::fromValue(static_cast<int>(v.toInt()))))
                widget(r)->move(static_cast<int>(v.toInt()), widget(r)->y());
        });
    LB::property(
        c, "Top", "Integer",
        [](CallContext &, ObjectRef &r) {
            QVariant v;
            return hostProperty(r.object, "Top", v) ? Value(v.toLongLong()) : Value(widget(r)->y());
        },
        [](CallContext &, ObjectRef &r, const Value &v) {
            if (!setHostProperty(r.object, "Top", QVariant::fromValue(static_cast<int>(v.toInt()))))
                widget(r)->move(widget(r)->x(), static_cast<int>(v.toInt()));
        });
    LB::property(
        c, "Width", "Integer",
        [](CallContext &, ObjectRef &r) {
            QVariant v;
            return hostProperty(r.object, "Width", v) ? Value(v.toLongLong()) : Value(widget(r)->width());
        },
        [](CallContext &, ObjectRef &r, const Value &v) {
            // Clamped while still 64-bit, so a huge number cannot wrap when cast to int:
            // 5000000000 becomes 32000 and -5 becomes 0.
            int w = static_cast<int>(std::clamp<int64_t>(v.toInt(), 0, 32000));
            if (!setHostProperty(r.object, "Width", QVariant::fromValue(w)))
                widget(r)->resize(w, widget(r)->height());
        });
    LB::property(
        c, "Height", "Integer",
        [](CallContext &, ObjectRef &r) {
            QVariant v;
            return hostProperty(r.object, "Height", v) ? Value(v.toLongLong()) : Value(widget(r)->height());
        },
        [](CallContext &, ObjectRef &r, const Value &v) {
            int h = static_cast<int>(std::clamp<int64_t>(v.toInt(), 0, 32000));
            if (!setHostProperty(r.object, "Height", QVariant::fromValue(h)))
                widget(r)->resize(widget(r)->width(), h);
        });
    LB::property(
        c, "Visible", "Boolean",
        [](CallContext &, ObjectRef &r) {
            // isVisible() is false for a child of a hidden parent. For controls the widget's own
            // hidden flag is read instead, so the script gets back what it set even before the
            // form is shown.
            QWidget *w = widget(r);
            return Value(w->isWindow() ? w->isVisible() : !w->isHidden());
        },
        [](CallContext &, ObjectRef &r, const Value &v) { widget(r)->setVisible(v.toBool()); });
    // Reads the effective state: a control inside a disabled parent reports False although it was
    // never disabled itself.
    LB::property(
        c, "Enabled", "Boolean", [](CallContext &, ObjectRef &r) { return Value(widget(r)->isEnabled()); },
        [](CallContext &, ObjectRef &r, const Value &v) { widget(r)->setEnabled(v.toBool()); });
    LB::property(
        c, "Hint", "String",
        [](CallContext &, ObjectRef &r) {
            QVariant v;
            if (hostProperty(r.object, "Hint", v))
                return Value(v.toString());
            return Value(r.object->property("scriptHint").toString());
        },
        [](CallContext &c, ObjectRef &r, const Value &v) {
            QString h = v.toString(c.formatSettings());
            if (setHostProperty(r.object, "Hint", h))
                return;
            // The text is stored apart from the tooltip, so ShowHint can clear the tooltip and
            // later restore it.
            r.object->setProperty("scriptHint", h);
            bool show = !r.object->property("scriptNoHint").toBool();
            widget(r)->setToolTip(show ? h : QString());
        });
    LB::property(
        c, "ShowHint", "Boolean",
        [](CallContext &, ObjectRef &r) {
            QVariant v;
            if (hostProperty(r.object, "ShowHint", v))
                return Value(v.toBool());
            // The flag is stored inverted because a dynamic property that was never set reads as
            // false; hints are therefore shown by default.
            return Value(!r.object->property("scriptNoHint").toBool());
        },
        [](CallContext &, ObjectRef &r, const Value &v) {
            if (setHostProperty(r.object, "ShowHint", v.toBool()))
                return;
            r.object->setProperty("scriptNoHint", !v.toBool());
            widget(r)->setToolTip(v.toBool() ? r.object->property("scriptHint").toString() : QString());
        });
    LB::property(
        c, "Color", "Integer",
        [](CallContext &, ObjectRef &r) { return tcolor(widget(r)->palette().color(widget(r)->backgroundRole())); },
        [](CallContext &, ObjectRef &r, const Value &v) {
            QWidget *w = widget(r);
            QPalette pal = w->palette();
            QColor col = qcolor(v);
            if (!col.isValid())
                return;
            // Widgets fill their background from different roles: plain ones from Window, buttons
            // from Button, edits and lists from Base.
            pal.setColor(QPalette::Window, col);
            pal.setColor(QPalette::Button, col);
            pal.setColor(QPalette::Base, col);
            w->setPalette(pal);
            // Child widgets do not paint their Window color unless this is on, so a label would
            // otherwise stay unchanged.
            w->setAutoFillBackground(true);
            w->update();
        });
    // Each read returns a new TFont bound to the widget and owned by the value, so Label.Font.Size
    // := 12 changes the label itself. Assigning a font copies it and leaves no link between the
    // two.
    LB::property(
        c, "Font", "TFont", [](CallContext &c, ObjectRef &r) {
            return Value::ownedObject(c.findClass(QStringLiteral("TFont")), widgetFont(widget(r)));
        },
        [](CallContext &, ObjectRef &r, const Value &v) {
            auto *from = qobject_cast<QObject *>(v.qobject());
            auto *src = dynamic_cast<ScriptFont *>(from);
            if (!src)
                throw ScriptError(QStringLiteral("Нужен объект TFont"));
            // widgetFont hands over ownership; this wrapper is needed only for the copy and is
            // then deleted, while the font stays in the widget.
            std::unique_ptr<ScriptFont> dst(widgetFont(widget(r)));
            copyFont(*dst, *src);
        });
    LB::property(
        c, "Parent", "TControl",
        [](CallContext &c, ObjectRef &r) -> Value {
            QWidget *p = widget(r)->parentWidget();
            // A form may have the host window as its Qt parent, but to the script it stands alone,
            // so windows report nil.
            if (!p || widget(r)->isWindow())
                return Value::null();
            const ClassInfo *cls = classOfWidget(p);
            return Value::object(cls ? cls : c.findClass(QStringLiteral("TControl")), p);
        },
        [](CallContext &, ObjectRef &r, const Value &v) {
            QWidget *w = widget(r);
            auto *p = qobject_cast<QWidget *>(v.qobject());
            // setParent() hides the widget, so its state is read before and restored after.
            // Without a new parent it becomes a window and is left hidden, or it would pop up on
            // the desktop.
            bool shown = !w->isHidden();
            w->setParent(p, p ? Qt::Widget : Qt::Window);
            if (shown && p)
                w->show();
        });
    LB::method(c, "procedure SetFocus", [](CallContext &, ObjectRef &r, Args &) {
        widget(r)->setFocus();
        return Value();
    });
    LB::method(c, "procedure Repaint", [](CallContext &, ObjectRef &r, Args &) {
        // repaint() paints before it returns, unlike update(), so a long-running script can show
        // progress.
        widget(r)->repaint();
        return Value();
    });
    // Defines one event property. The key must match the lower-case literal that EventSink passes
    // to fire(). It is captured by value because the lambdas outlive this function.
    auto eventProp = [&c](const char *name) {
        QString key = QString::fromLatin1(name).toLower();
        LB::event(
            c, QString::fromLatin1(name),
            [key](CallContext &, ObjectRef &r) -> Value {
                EventSink *s = sinkOf(r.object, nullptr, nullptr);
                return s ? s->handlers.value(key, Value::null()) : Value::null();
            },
            [key](CallContext &ctx, ObjectRef &r, const Value &v) {
                EventSink *s = sinkOf(r.object, &ctx, r.cls);
                // There is one handler per event: a new one replaces the old, and nil is stored as
                // a value that fire() skips.
                s->handlers.insert(key, v);
                if (key == u"onmousemove")
                    if (auto *w = qobject_cast<QWidget *>(r.object.data()))
                        w->setMouseTracking(true);
            });
    };
    for (const char *e : {"OnClick", "OnDblClick", "OnMouseDown", "OnMouseUp", "OnMouseMove"})
        eventProp(e);
}

void captionProperty(ClassInfo &c) {
    // Picks the storage by type: the host's own property, then button, label, group box and panel,
    // and last the window title, which is what forms use. The getter and setter must test in the
    // same order.
    LB::property(
        c, "Caption", "String",
        [](CallContext &, ObjectRef &r) {
            QObject *o = r.object;
            QVariant v;
            if (hostProperty(o, "Caption", v))
                return Value(v.toString());
            if (auto *b = qobject_cast<QAbstractButton *>(o))
                return Value(b->text());
            if (auto *l = qobject_cast<QLabel *>(o))
                return Value(l->text());
            if (auto *g = qobject_cast<QGroupBox *>(o))
                return Value(g->title());
            if (auto *p = dynamic_cast<ScriptPanel *>(o))
                return Value(p->caption);
            return Value(widget(r)->windowTitle());
        },
        [](CallContext &c, ObjectRef &r, const Value &v) {
            QObject *o = r.object;
            QString s = v.toString(c.formatSettings());
            if (setHostProperty(o, "Caption", s))
                return;
            if (auto *b = qobject_cast<QAbstractButton *>(o))
                b->setText(s);
            else if (auto *l = qobject_cast<QLabel *>(o)) {
                l->setText(s);
                // Refits a label after each text change while AutoSize is on. The flag is set when
                // the script creates a label, so labels from elsewhere keep their size.
                if (l->property("scriptAutoSize").toBool())
                    l->adjustSize();
            } else if (auto *g = qobject_cast<QGroupBox *>(o))
                g->setTitle(s);
            else if (auto *p = dynamic_cast<ScriptPanel *>(o)) {
                p->caption = s;
                p->update();
            } else
                widget(r)->setWindowTitle(s);
        });
}

// Builds a constructor for widget type W with a default size and an optional setup step. The setup
// runs before adopt() attaches the sink, so signals it causes reach no script handler.
template <class W> NativeConstructor controlConstructor(int w, int h, std::function<void(W *)> init = {}) {
    return [w, h, init](CallContext &ctx, const ClassInfo &cls, Args &a) {
        QWidget *parent = parentFrom(a);
        auto *x = new W(parent);
        x->resize(w, h);
        if (init)
            init(x);
        Value v = adopt(ctx, cls, x);
        // Qt does not show a child added to a visible parent by itself. A control without a parent
        // stays hidden, since showing it would open a separate window.
        if (parent)
            x->show();
        return v;
    };
}

void defineForm(LibraryBuilder &b) {
    ClassInfo &form = b.addClass("TForm", "TControl");
    captionProperty(form);
    form.constructor = [](CallContext &ctx, const ClassInfo &cls, Args &) {
        // the owner given to Create is not the window's parent: forms stand on their own, above the HMI
        auto *f = new ScriptForm(ownerWidget(ctx));
        f->resize(400, 300);
        f->setWindowTitle(QString());
        return adopt(ctx, cls, f);
    };
    LB::method(form, "procedure Show", [](CallContext &, ObjectRef &r, Args &) {
        QWidget *w = widget(r);
        w->show();
        w->raise();
        return Value();
    });
    // Shows the form and waits in a nested event loop until it is closed, destroyed or the script
    // is terminated. A button with ModalResult 1 stores 1 and closes the form, so 1 is returned;
    // the title bar's close box leaves 0, which becomes 2.
    LB::method(form, "function ShowModal: Integer", [](CallContext &ctx, ObjectRef &r, Args &) {
        auto *f = as<ScriptForm>(r);
        Engine &e = ctx.engine();
        // A handler run by the loop may destroy the form, so after exec() only this guard may be
        // used, not f.
        QPointer<ScriptForm> guard(f);
        // Clears the result of an earlier showing, which would otherwise be returned again.
        f->modalResult = 0;
        QEventLoop loop;
        f->onClosed = [&loop] { loop.quit(); };
        // hide() triggers no closeEvent, so on termination the loop has to be told to quit
        // directly. OnClose does not run in this case.
        int id = e.addTerminateListener([&loop, guard] {
            if (guard)
                guard->hide();
            loop.quit();
        });
        QObject::connect(f, &QObject::destroyed, &loop, &QEventLoop::quit);
        // Set before show() because Qt applies a change of modality only when the window is next
        // shown. It is undone below so that a later Show is not modal.
        f->setWindowModality(Qt::ApplicationModal);
        f->show();
        f->raise();
        e.enterModal();
        loop.exec();
        e.leaveModal();
        e.removeTerminateListener(id);
        // Stands when the form was destroyed while waiting: the script then sees mrCancel.
        int result = 2;
        if (guard) {
            // The callback holds a reference to the local loop, so it must go before this call
            // returns; a later Close would otherwise reach a dead object.
            guard->onClosed = nullptr;
            guard->hide();
            guard->setWindowModality(Qt::NonModal);
            result = guard->modalResult ? guard->modalResult : 2;
        }
        ctx.returnedFromEventLoop();
        return Value(result);
    });
    LB::method(form, "procedure Close", [](CallContext &, ObjectRef &r, Args &) {
        // Sends a Close event, so OnClose fires and a waiting ShowModal ends.
        widget(r)->close();
        return Value();
    });
    LB::method(form, "procedure Hide", [](CallContext &, ObjectRef &r, Args &) {
        widget(r)->hide();
        return Value();
    });
    LB::property(
        form, "ModalResult", "Integer", [](CallContext &, ObjectRef &r) { return Value(as<ScriptForm>(r)->modalResult); },
        [](CallContext &, ObjectRef &r, const Value &v) {
            auto *f = as<ScriptForm>(r);
            f->modalResult = static_cast<int>(v.toInt());
            // Any nonzero value closes the form at once, whether or not it is modal; zero is only
            // stored.
            if (f->modalResult != 0)
                f->close();
        });
    LB::property(
        form, "BorderStyle", "Integer",
        [](CallContext &, ObjectRef &r) { return Value(r.object->property("scriptBorderStyle").toLongLong()); },
        [](CallContext &, ObjectRef &r, const Value &v) {
            QWidget *w = widget(r);
            int64_t s = v.toInt();
            // The script's number is kept as given, because several styles map to the same window
            // flags and could not be read back from them.
            r.object->setProperty("scriptBorderStyle", QVariant::fromValue<qlonglong>(s));
            Qt::WindowFlags f = Qt::Window;
            switch (s) {
            case 0: f |= Qt::FramelessWindowHint; break;                                       // bsNone
            case 1:                                                                              // bsSingle
            case 3: f |= Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint; break;
            case 4:
            case 5: f |= Qt::Tool; break;
            default: break;
            }
            // setWindowFlags() hides a window, so its visibility is read first and the window
            // shown again at the end.
            bool shown = w->isVisible();
            w->setWindowFlags(f);
            // Styles 1, 3 and 4 pin the size the form has at this moment, so set Width and Height
            // first. The others lift the limits again, back to Qt's defaults.
            if (s == 1 || s == 3 || s == 4)
                w->setFixedSize(w->size());
            else
                w->setMinimumSize(0, 0), w->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
            if (shown)
                w->show();
        });
    LB::property(
        form, "Position", "Integer",
        [](CallContext &, ObjectRef &r) { return Value(r.object->property("scriptPosition").toLongLong()); },
        [](CallContext &, ObjectRef &r, const Value &v) {
            QWidget *w = widget(r);
            r.object->setProperty("scriptPosition", QVariant::fromValue<qlonglong>(v.toInt()));
            // Centring happens once, with the size the form has now; a later resize does not move
            // it again. On a free screen area of 1920x1040 the centre is (959, 519), so a 400x300
            // form goes to (759, 369).
            if (v.toInt() == 4 || v.toInt() == 5 || v.toInt() == 6) { // poScreenCenter, poDesktopCenter, poMainFormCenter
                QScreen *s = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
                if (s) {
                    QRect a = s->availableGeometry();
                    w->move(a.center() - QPoint(w->width() / 2, w->height() / 2));
                }
            }
        });
    // Equal to Width for a form, since QWidget's width() leaves out the window frame.
    LB::property(
        form, "ClientWidth", "Integer", [](CallContext &, ObjectRef &r) { return Value(widget(r)->width()); },
        [](CallContext &, ObjectRef &r, const Value &v) {
            widget(r)->resize(static_cast<int>(std::clamp<int64_t>(v.toInt(), 0, 32000)), widget(r)->height());
        });
    LB::property(
        form, "ClientHeight", "Integer", [](CallContext &, ObjectRef &r) { return Value(widget(r)->height()); },
        [](CallContext &, ObjectRef &r, const Value &v) {
            widget(r)->resize(widget(r)->width(), static_cast<int>(std::clamp<int64_t>(v.toInt(), 0, 32000)));
        });
    LB::property(form, "Canvas", "TCanvas", [](CallContext &c, ObjectRef &r) {
        // Returned as a plain reference, not an owned value, because the canvas is a child of the
        // form and is destroyed with it.
        return Value::object(c.findClass(QStringLiteral("TCanvas")), canvasOf(as<ScriptForm>(r)));
    });
    for (const char *e : {"OnShow", "OnClose"}) {
        QString key = QString::fromLatin1(e).toLower();
        LB::event(
            form, QString::fromLatin1(e),
            [key](CallContext &, ObjectRef &r) -> Value {
                EventSink *s = sinkOf(r.object, nullptr, nullptr);
                return s ? s->handlers.value(key, Value::null()) : Value::null();
            },
            [key](CallContext &ctx, ObjectRef &r, const Value &v) { sinkOf(r.object, &ctx, r.cls)->handlers.insert(key, v); });
    }
}

void defineControls(LibraryBuilder &b) {
    ClassInfo &button = b.addClass("TButton", "TControl");
    captionProperty(button);
    button.constructor = controlConstructor<QPushButton>(75, 25, [](QPushButton *p) {
        // This connection is made before adopt() adds the sink's, and Qt runs slots in connection
        // order, so the form gets its result and closes before OnClick is called. A modal loop
        // returns only after the click is handled, so OnClick still runs before ShowModal ends.
        QObject::connect(p, &QPushButton::clicked, p, [p] {
            // a button with a modal result closes its form with it
            int mr = p->property("scriptModalResult").toInt();
            if (mr == 0)
                return;
            // window() climbs to the top-level window, so the button may sit inside panels. In a
            // host window the cast fails and nothing is closed.
            if (auto *f = dynamic_cast<ScriptForm *>(p->window())) {
                f->modalResult = mr;
                f->close();
            }
        });
    });
    LB::property(
        button, "ModalResult", "Integer",
        [](CallContext &, ObjectRef &r) { return Value(r.object->property("scriptModalResult").toLongLong()); },
        [](CallContext &, ObjectRef &r, const Value &v) {
            r.object->setProperty("scriptModalResult", static_cast<int>(v.toInt()));
        });
    LB::property(
        button, "Default", "Boolean", [](CallContext &, ObjectRef &r) { return Value(as<QPushButton>(r)->isDefault()); },
        [](CallContext &, ObjectRef &r, const Value &v) { as<QPushButton>(r)->setDefault(v.toBool()); });

    ClassInfo &speed = b.addClass("TSpeedButton", "TControl");
    captionProperty(speed);
    speed.constructor = controlConstructor<QToolButton>(23, 22, [](QToolButton *t) { t->setAutoRaise(false); });
    LB::property(
        speed, "Flat", "Boolean",
        [](CallContext &, ObjectRef &r) {
            QVariant v;
            if (hostProperty(r.object, "Flat", v))
                return Value(v.toBool());
            return Value(as<QToolButton>(r)->autoRaise());
        },
        [](CallContext &, ObjectRef &r, const Value &v) {
            if (!setHostProperty(r.object, "Flat", v.toBool()))
                as<QToolButton>(r)->setAutoRaise(v.toBool());
        });
    LB::property(
        speed, "Down", "Boolean",
        [](CallContext &, ObjectRef &r) {
            // On an object that is not a tool button this reads False and the setter does nothing,
            // where the other properties would raise an error.
            auto *t = qobject_cast<QToolButton *>(r.object.data());
            return Value(t && t->isChecked());
        },
        [](CallContext &, ObjectRef &r, const Value &v) {
            if (auto *t = qobject_cast<QToolButton *>(r.object.data())) {
                // setChecked() has no effect on a button that is not checkable. Once set, the
                // button stays checkable, so later user clicks toggle it.
                t->setCheckable(true);
                t->setChecked(v.toBool());
            }
        });

    ClassInfo &label = b.addClass("TLabel", "TControl");
    captionProperty(label);
    // AutoSize is on from the start, so the default 65x13 holds only until the first Caption is
    // set.
    label.constructor = controlConstructor<QLabel>(65, 13, [](QLabel *l) { l->setProperty("scriptAutoSize", true); });
    LB::property(
        label, "AutoSize", "Boolean", [](CallContext &, ObjectRef &r) { return Value(r.object->property("scriptAutoSize").toBool()); },
        [](CallContext &, ObjectRef &r, const Value &v) {
            // Turning it on refits the label at once; turning it off leaves the current size.
            r.object->setProperty("scriptAutoSize", v.toBool());
            if (v.toBool())
                as<QLabel>(r)->adjustSize();
        });
    LB::property(
        label, "WordWrap", "Boolean", [](CallContext &, ObjectRef &r) { return Value(as<QLabel>(r)->wordWrap()); },
        [](CallContext &, ObjectRef &r, const Value &v) { as<QLabel>(r)->setWordWrap(v.toBool()); });
    LB::property(
        label, "Alignment", "Integer",
        [](CallContext &, ObjectRef &r) {
            Qt::Alignment a = as<QLabel>(r)->alignment();
            return Value(int64_t(a & Qt::AlignRight ? 1 : a & Qt::AlignHCenter ? 2 : 0));
        },
        [](CallContext &, ObjectRef &r, const Value &v) {
            // The values are the ordinals of taLeftJustify, taRightJustify and taCenter.
            // setAlignment() replaces both directions, so the vertical centring has to be added
            // each time.
            Qt::Alignment h = v.toInt() == 1 ? Qt::AlignRight : v.toInt() == 2 ? Qt::AlignHCenter : Qt::AlignLeft;
            as<QLabel>(r)->setAlignment(h | Qt::AlignVCenter);
        });

    ClassInfo &edit = b.addClass("TEdit", "TControl");
    edit.constructor = controlConstructor<QLineEdit>(121, 21);
    LB::property(
        edit, "Text", "String", [](CallContext &, ObjectRef &r) { return Value(as<QLineEdit>(r)->text()); },
        [](CallContext &c, ObjectRef &r, const Value &v) { as<QLineEdit>(r)->setText(v.toString(c.formatSettings())); });
    LB::property(
        edit, "ReadOnly", "Boolean", [](CallContext &, ObjectRef &r) { return Value(as<QLineEdit>(r)->isReadOnly()); },
        [](CallContext &, ObjectRef &r, const Value &v) { as<QLineEdit>(r)->setReadOnly(v.toBool()); });
    LB::property(
        edit, "MaxLength", "Integer", [](CallContext &, ObjectRef &r) { return Value(as<QLineEdit>(r)->maxLength()); },
        [](CallContext &, ObjectRef &r, const Value &v) {
            int64_t n = v.toInt();
            // Zero or less means no limit and is stored as 32767, Qt's default, which also caps
            // larger requests; the getter then returns 32767.
            as<QLineEdit>(r)->setMaxLength(n <= 0 ? 32767 : static_cast<int>(std::min<int64_t>(n, 32767)));
        });

    ClassInfo &memo = b.addClass("TMemo", "TControl");
    memo.constructor = controlConstructor<QPlainTextEdit>(185, 89);
    LB::property(
        memo, "Lines", "TStrings",
        [](CallContext &c, ObjectRef &r) {
            // The list wrapper is new on each read but works on the memo itself, so Memo.Lines.Add
            // changes the text on screen.
            return Value::ownedObject(c.findClass(QStringLiteral("TStrings")), new MemoLines(as<QPlainTextEdit>(r)));
        },
        [](CallContext &, ObjectRef &r, const Value &v) {
            // Accepts any string list, including the Items of a combo or list box, and copies its
            // text; the two lists are not linked afterwards.
            auto *src = dynamic_cast<ScriptStrings *>(v.qobject());
            if (!src)
                throw ScriptError(QStringLiteral("Нужен объект TStrings"));
            MemoLines(as<QPlainTextEdit>(r)).setText(src->text());
        });
    LB::property(
        memo, "Text", "String", [](CallContext &, ObjectRef &r) { return Value(as<QPlainTextEdit>(r)->toPlainText()); },
        [](CallContext &c, ObjectRef &r, const Value &v) { as<QPlainTextEdit>(r)->setPlainText(v.toString(c.formatSettings())); });
    LB::property(
        memo, "ReadOnly", "Boolean", [](CallContext &, ObjectRef &r) { return Value(as<QPlainTextEdit>(r)->isReadOnly()); },
        [](CallContext &, ObjectRef &r, const Value &v) { as<QPlainTextEdit>(r)->setReadOnly(v.toBool()); });
    LB::property(
        memo, "WordWrap", "Boolean",
        [](CallContext &, ObjectRef &r) {
            return Value(as<QPlainTextEdit>(r)->lineWrapMode() != QPlainTextEdit::NoWrap);
        },
        [](CallContext &, ObjectRef &r, const Value &v) {
            as<QPlainTextEdit>(r)->setLineWrapMode(v.toBool() ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
        });

    // Both classes share everything but the widget type, since Checked works through their common
    // base QAbstractButton. Radio buttons under one parent are exclusive in Qt, so checking one
    // unchecks another and OnChange fires for both.
    for (const char *name : {"TCheckBox", "TRadioButton"}) {
        bool check = QLatin1String(name) == QLatin1String("TCheckBox");
        ClassInfo &c = b.addClass(name, "TControl");
        captionProperty(c);
        if (check)
            c.constructor = controlConstructor<QCheckBox>(97, 17);
        else
            c.constructor = controlConstructor<QRadioButton>(113, 17);
        LB::property(
            c, "Checked", "Boolean", [](CallContext &, ObjectRef &r) { return Value(as<QAbstractButton>(r)->isChecked()); },
            [](CallContext &, ObjectRef &r, const Value &v) { as<QAbstractButton>(r)->setChecked(v.toBool()); });
    }

    ClassInfo &combo = b.addClass("TComboBox", "TControl");
    // Starts editable so that the initial Style reads 0, csDropDown.
    combo.constructor = controlConstructor<QComboBox>(145, 21, [](QComboBox *c) { c->setEditable(true); });
    LB::property(combo, "Items", "TStrings", [](CallContext &c, ObjectRef &r) {
        return Value::ownedObject(c.findClass(QStringLiteral("TStrings")), new ComboItems(as<QComboBox>(r)));
    });
    LB::property(
        combo, "ItemIndex", "Integer", [](CallContext &, ObjectRef &r) { return Value(as<QComboBox>(r)->currentIndex()); },
        [](CallContext &, ObjectRef &r, const Value &v) { as<QComboBox>(r)->setCurrentIndex(static_cast<int>(v.toInt())); });
    LB::property(
        combo, "Text", "String", [](CallContext &, ObjectRef &r) { return Value(as<QComboBox>(r)->currentText()); },
        [](CallContext &c, ObjectRef &r, const Value &v) {
            QComboBox *cb = as<QComboBox>(r);
            QString s = v.toString(c.formatSettings());
            // An editable box takes any text without selecting an item. A fixed list can only show
            // one of its items; findText() gives -1 for an unknown text, which clears the
            // selection.
            if (cb->isEditable())
                cb->setEditText(s);
            else
                cb->setCurrentIndex(cb->findText(s));
        });
    // Only two states exist underneath: 2 (csDropDownList) is not editable, everything else is.
    // Setting 1 (csSimple) therefore reads back as 0.
    LB::property(
        combo, "Style", "Integer", [](CallContext &, ObjectRef &r) { return Value(int64_t(as<QComboBox>(r)->isEditable() ? 0 : 2)); },
        [](CallContext &, ObjectRef &r, const Value &v) { as<QComboBox>(r)->setEditable(v.toInt() != 2); });

    ClassInfo &list = b.addClass("TListBox", "TControl");
    list.constructor = controlConstructor<QListWidget>(121, 97);
    LB::property(list, "Items", "TStrings", [](CallContext &c, ObjectRef &r) {
        return Value::ownedObject(c.findClass(QStringLiteral("TStrings")), new ListItems(as<QListWidget>(r)));
    });
    LB::property(
        list, "ItemIndex", "Integer", [](CallContext &, ObjectRef &r) { return Value(as<QListWidget>(r)->currentRow()); },
        [](CallContext &, ObjectRef &r, const Value &v) { as<QListWidget>(r)->setCurrentRow(static_cast<int>(v.toInt())); });

    ClassInfo &panel = b.addClass("TPanel", "TControl");
    captionProperty(panel);
    panel.constructor = controlConstructor<ScriptPanel>(185, 41);

    ClassInfo &group = b.addClass("TGroupBox", "TControl");
    captionProperty(group);
    group.constructor = controlConstructor<QGroupBox>(185, 105);

    // Must stay below the class definitions above: findClass() is dereferenced without a check, so
    // each name has to be registered already.
    for (const char *name : {"TCheckBox", "TRadioButton", "TComboBox", "TListBox", "TEdit", "TMemo"}) {
        ClassInfo &c = *b.findClass(name);
        QString key = QStringLiteral("onchange");
        LB::event(
            c, QStringLiteral("OnChange"),
            [key](CallContext &, ObjectRef &r) -> Value {
                EventSink *s = sinkOf(r.object, nullptr, nullptr);
                return s ? s->handlers.value(key, Value::null()) : Value::null();
            },
            [key](CallContext &ctx, ObjectRef &r, const Value &v) { sinkOf(r.object, &ctx, r.cls)->handlers.insert(key, v); });
    }

    ClassInfo &timer = b.addClass("TTimer", "TComponent");
    timer.constructor = [](CallContext &ctx, const ClassInfo &cls, Args &a) {
        // Any QObject can own a timer, not just a widget, so the argument is used directly and not
        // through parentFrom().
        auto *t = new QTimer(a.empty() ? nullptr : a[0].qobject());
        t->setInterval(1000);
        Value v = adopt(ctx, cls, t);
        // A new timer runs straight away with a one-second interval; ticks arrive only while an
        // event loop is running.
        t->start();
        return v;
    };
    LB::property(
        timer, "Interval", "Integer", [](CallContext &, ObjectRef &r) { return Value(as<QTimer>(r)->interval()); },
        [](CallContext &, ObjectRef &r, const Value &v) {
            // Milliseconds, bounded because Qt stores the interval as an int. Zero means firing
            // whenever the event loop has nothing else to do.
            as<QTimer>(r)->setInterval(static_cast<int>(std::clamp<int64_t>(v.toInt(), 0, INT32_MAX)));
        });
    LB::property(
        timer, "Enabled", "Boolean", [](CallContext &, ObjectRef &r) { return Value(as<QTimer>(r)->isActive()); },
        [](CallContext &, ObjectRef &r, const Value &v) {
            // start() on a running timer begins its interval anew, so setting Enabled to True
            // again delays the next tick.
            if (v.toBool())
                as<QTimer>(r)->start();
            else
                as<QTimer>(r)->stop();
        });
    LB::event(
        timer, QStringLiteral("OnTimer"),
        [](CallContext &, ObjectRef &r) -> Value {
            EventSink *s = sinkOf(r.object, nullptr, nullptr);
            return s ? s->handlers.value(QStringLiteral("ontimer"), Value::null()) : Value::null();
        },
        [](CallContext &ctx, ObjectRef &r, const Value &v) {
            sinkOf(r.object, &ctx, r.cls)->handlers.insert(QStringLiteral("ontimer"), v);
        });
}

void defineFontAndCanvas(LibraryBuilder &b) {
    ClassInfo &font = b.addClass("TFont", "TPersistent");
    // A font made by the script belongs to its value and uses its own fields; it is not passed to
    // adopt() and has no event sink.
    font.constructor = [](CallContext &, const ClassInfo &cls, Args &) { return Value::ownedObject(&cls, new ScriptFont); };
    auto f = [](ObjectRef &r) -> ScriptFont & {
        auto *x = dynamic_cast<ScriptFont *>(r.object.data());
        if (!x)
            throw ScriptError(QStringLiteral("Объект не поддерживает эту операцию"));
        return *x;
    };
    LB::property(
        font, "Name", "String", [f](CallContext &, ObjectRef &r) { return Value(f(r).getFont().family()); },
        [f](CallContext &c, ObjectRef &r, const Value &v) {
            // A font may belong to a widget or a canvas, so each setter reads the whole QFont,
            // changes one part and writes it back.
            QFont x = f(r).getFont();
            x.setFamily(v.toString(c.formatSettings()));
            f(r).setFont(x);
        });
    LB::property(
        font, "Size", "Integer", [f](CallContext &, ObjectRef &r) { return Value(f(r).getFont().pointSize()); },
        [f](CallContext &, ObjectRef &r, const Value &v) {
            QFont x = f(r).getFont();
            // The sign is dropped, so -12 gives 12, and 0 becomes 1 because QFont does not accept
            // a point size below one.
            x.setPointSize(static_cast<int>(std::clamp<int64_t>(std::abs(v.toInt()), 1, 400)));
            f(r).setFont(x);
        });
    LB::property(
        font, "Color", "Integer", [f](CallContext &, ObjectRef &r) { return tcolor(f(r).getColor()); },
        [f](CallContext &, ObjectRef &r, const Value &v) {
            QColor c = qcolor(v);
            if (c.isValid())
                f(r).setColor(c);
        });
    LB::property(
        font, "Style", "Variant", [f](CallContext &, ObjectRef &r) { return fontStyleValue(f(r).getFont()); },
        [f](CallContext &, ObjectRef &r, const Value &v) {
            // The assigned set replaces all four styles: [fsBold, fsUnderline] gives mask 5, which
            // switches bold and underline on and italic and strikeout off.
            int m = styleMask(v);
            QFont x = f(r).getFont();
            x.setBold(m & 1);
            x.setItalic(m & 2);
            x.setUnderline(m & 4);
            x.setStrikeOut(m & 8);
            f(r).setFont(x);
        });
    LB::method(font, "procedure Assign(Source: TFont)", [f](CallContext &, ObjectRef &r, Args &a) {
        // A nil source is reported here; a source of another class is caught by f() inside the
        // copy.
        ObjectRef *src = a[0].objectRef();
        if (!src || !src->object)
            throw ScriptError(QStringLiteral("Обращение к несуществующему объекту (nil)"));
        copyFont(f(r), f(*src));
        return Value();
    });

    ClassInfo &pen = b.addClass("TPen", "TPersistent");
    ClassInfo &brush = b.addClass("TBrush", "TPersistent");
    auto tool = [](ObjectRef &r) -> CanvasTool & {
        auto *t = dynamic_cast<CanvasTool *>(r.object.data());
        if (!t)
            throw ScriptError(QStringLiteral("Объект не поддерживает эту операцию"));
        return *t;
    };
    // Pen and brush share one tool type, so a single definition serves both classes and isPen
    // selects the field at call time.
    for (ClassInfo *c : {&pen, &brush})
        LB::property(
            *c, "Color", "Integer",
            [tool](CallContext &, ObjectRef &r) {
                CanvasTool &t = tool(r);
                return tcolor(t.isPen ? t.c().pen : t.c().brush);
            },
            [tool](CallContext &, ObjectRef &r, const Value &v) {
                CanvasTool &t = tool(r);
                QColor col = qcolor(v);
                if (!col.isValid())
                    return;
                (t.isPen ? t.c().pen : t.c().brush) = col;
            });
    LB::property(
        pen, "Width", "Integer", [tool](CallContext &, ObjectRef &r) { return Value(tool(r).c().penWidth); },
        [tool](CallContext &, ObjectRef &r, const Value &v) {
            // Zero is allowed: Qt draws such a pen one pixel wide.
            tool(r).c().penWidth = static_cast<int>(std::clamp<int64_t>(v.toInt(), 0, 1000));
        });
    // Only solid and clear are kept: 1 is bsClear, and any other number counts as solid.
    LB::property(
        brush, "Style", "Integer", [tool](CallContext &, ObjectRef &r) { return Value(int64_t(tool(r).c().brushClear ? 1 : 0)); },
        [tool](CallContext &, ObjectRef &r, const Value &v) { tool(r).c().brushClear = v.toInt() == 1; });

    ClassInfo &canvas = b.addClass("TCanvas", "TPersistent");
    auto cv = [](ObjectRef &r) -> ScriptCanvas & {
        auto *c = dynamic_cast<ScriptCanvas *>(r.object.data());
        if (!c)
            throw ScriptError(QStringLiteral("Объект не поддерживает эту операцию"));
        return *c;
    };
    LB::property(canvas, "Pen", "TPen", [cv](CallContext &c, ObjectRef &r) {
        return Value::ownedObject(c.findClass(QStringLiteral("TPen")), new CanvasTool(&cv(r), true));
    });
    LB::property(canvas, "Brush", "TBrush", [cv](CallContext &c, ObjectRef &r) {
        return Value::ownedObject(c.findClass(QStringLiteral("TBrush")), new CanvasTool(&cv(r), false));
    });
    LB::property(canvas, "Font", "TFont", [cv](CallContext &c, ObjectRef &r) {
        auto *f = new ScriptFont;
        // The font object may outlive the form, so it reaches the canvas through a guarded
        // pointer; after that, reads give defaults and writes are ignored.
        QPointer<ScriptCanvas> p(&cv(r));
        f->getFont = [p] { return p ? p->font : QFont(); };
        f->setFont = [p](const QFont &x) {
            if (p)
                p->font = x;
        };
        f->getColor = [p] { return p ? p->fontColor : QColor(); };
        f->setColor = [p](const QColor &x) {
            if (p)
                p->fontColor = x;
        };
        return Value::ownedObject(c.findClass(QStringLiteral("TFont")), f);
    });
    // Limits coordinates before the cast to int, so that later sums such as X2 - 1 cannot
    // overflow.
    auto i = [](const Value &v) { return static_cast<int>(std::clamp<int64_t>(v.toInt(), -100000, 100000)); };
    LB::method(canvas, "procedure MoveTo(X, Y: Integer)", [cv, i](CallContext &, ObjectRef &r, Args &a) {
        cv(r).pos = QPoint(i(a[0]), i(a[1]));
        return Value();
    });
    LB::method(canvas, "procedure LineTo(X, Y: Integer)", [cv, i](CallContext &, ObjectRef &r, Args &a) {
        ScriptCanvas &c = cv(r);
        QPoint to(i(a[0]), i(a[1]));
        // The line needs the old position as its start, so pos is moved only after drawing. If
        // paint() throws, the position stays where it was.
        c.paint([&](QPainter &p) { p.drawLine(c.pos, to); });
        c.pos = to;
        return Value();
    });
    LB::method(canvas, "procedure Rectangle(X1, Y1, X2, Y2: Integer)", [cv, i](CallContext &, ObjectRef &r, Args &a) {
        // X2 and Y2 lie just outside the shape, while a QRect made from two points includes both,
        // hence the minus one. X1 = 10 and X2 = 30 cover columns 10 to 29, which is 20 wide.
        // FillRect and Ellipse follow the same rule.
        cv(r).paint([&](QPainter &p) { p.drawRect(QRect(QPoint(i(a[0]), i(a[1])), QPoint(i(a[2]) - 1, i(a[3]) - 1))); });
        return Value();
    });
    LB::method(canvas, "procedure FillRect(X1, Y1, X2, Y2: Integer)", [cv, i](CallContext &, ObjectRef &r, Args &a) {
        ScriptCanvas &c = cv(r);
        // Uses the brush color directly, so it fills even when the brush style is clear, and draws
        // no outline.
        c.paint([&](QPainter &p) { p.fillRect(QRect(QPoint(i(a[0]), i(a[1])), QPoint(i(a[2]) - 1, i(a[3]) - 1)), c.brush); });
        return Value();
    });
    LB::method(canvas, "procedure Ellipse(X1, Y1, X2, Y2: Integer)", [cv, i](CallContext &, ObjectRef &r, Args &a) {
        cv(r).paint([&](QPainter &p) { p.drawEllipse(QRect(QPoint(i(a[0]), i(a[1])), QPoint(i(a[2]) - 1, i(a[3]) - 1))); });
        return Value();
    });
    LB::method(canvas, "procedure TextOut(X, Y: Integer; const Text: string)", [cv, i](CallContext &, ObjectRef &r, Args &a) {
        ScriptCanvas &c = cv(r);
        c.paint([&](QPainter &p) {
            QFontMetrics fm(c.font);
            // X and Y are the top left corner of the text. Drawing into a measured box gives that,
            // whereas drawText() with a point would take Y as the baseline.
            QRect box(i(a[0]), i(a[1]), fm.horizontalAdvance(a[2].rawString()), fm.height());
            // A solid brush paints a background behind the text; a clear one leaves what was drawn
            // before.
            if (!c.brushClear)
                p.fillRect(box, c.brush);
            // Text takes the font's color, not the pen's. The change affects this painter only,
            // and the next call applies the stored pen again.
            p.setPen(c.fontColor);
            p.drawText(box, Qt::AlignLeft | Qt::AlignTop, a[2].rawString());
        });
        return Value();
    });
    LB::method(canvas, "function TextWidth(const Text: string): Integer", [cv](CallContext &, ObjectRef &r, Args &a) {
        // Needs only the stored font, so measuring neither touches the backing image nor causes a
        // repaint.
        return Value(QFontMetrics(cv(r).font).horizontalAdvance(a[0].rawString()));
    });
    LB::method(canvas, "function TextHeight(const Text: string): Integer", [cv](CallContext &, ObjectRef &r, Args &) {
        return Value(QFontMetrics(cv(r).font).height());
    });
}

void defineDialogs(LibraryBuilder &b) {
    b.addFunction("procedure ShowMessage(const Msg: string)", [](CallContext &c, Args &a) {
        QMessageBox box(QMessageBox::NoIcon, appTitle(), a[0].rawString(), QMessageBox::Ok, ownerWidget(c));
        runDialog(c, box);
        return Value();
    });
    b.addFunction(
        "function MessageDlg(const Msg: string; DlgType: Integer; Buttons: Variant; HelpCtx: Integer): Integer",
        [](CallContext &c, Args &a) {
            static const struct {
                QMessageBox::Icon icon;
                const char *caption;
            } types[] = {{QMessageBox::Warning, "Предупреждение"},
                         {QMessageBox::Critical, "Ошибка"},
                         {QMessageBox::Information, "Информация"},
                         {QMessageBox::Question, "Подтверждение"},
                         {QMessageBox::NoIcon, ""}};
            // DlgType indexes the table above, from mtWarning = 0 to mtCustom = 4. Values outside
            // are clamped, so -1 shows a warning and 9 a custom box.
            int64_t t = std::clamp<int64_t>(a[1].toInt(), 0, 4);
            // Indexed by the mb ordinals, so the order must match the mbYes to mbHelp list in
            // defineConstants. mbAll and mbYesToAll share one Qt button.
            static const QMessageBox::StandardButton buttons[] = {
                QMessageBox::Yes,   QMessageBox::No,     QMessageBox::Ok,      QMessageBox::Cancel,
                QMessageBox::Abort, QMessageBox::Retry,  QMessageBox::Ignore,  QMessageBox::YesToAll,
                QMessageBox::NoToAll, QMessageBox::YesToAll, QMessageBox::Help};
            QMessageBox::StandardButtons set;
            // For mbYesNoCancel the set [0, 1, 3] gives mask 1 + 2 + 8 = 11, which selects Yes, No
            // and Cancel.
            int mask = styleMask(a[2]);
            for (int k = 0; k < 11; ++k)
                if (mask & (1 << k))
                    set |= buttons[k];
            // An empty set would leave the choice of buttons open, so the box gets an OK button.
            if (!set)
                set = QMessageBox::Ok;
            QString caption = t == 4 ? appTitle() : QString::fromUtf8(types[t].caption);
            QMessageBox box(types[t].icon, caption, a[0].rawString(), set, ownerWidget(c));
            runDialog(c, box);
            // Null when the box ended without a button, for example when the script was
            // terminated; the result is then 2, mrCancel.
            QAbstractButton *clicked = box.clickedButton();
            return Value(clicked ? modalResultOf(box.standardButton(clicked)) : 2);
        });
    b.addFunction("function InputBox(const ACaption, APrompt, ADefault: string): string", [](CallContext &c, Args &a) {
        QInputDialog dlg(ownerWidget(c));
        dlg.setWindowTitle(a[0].rawString());
        dlg.setLabelText(a[1].rawString());
        dlg.setTextValue(a[2].rawString());
        int r = runDialog(c, dlg);
        // Cancelling returns the default, so the script cannot tell it from an unchanged entry;
        // InputQuery reports the difference.
        return Value(r == QDialog::Accepted ? dlg.textValue() : a[2].rawString());
    });
    b.addFunction("function InputQuery(const ACaption, APrompt: string; var Value: string): Boolean",
                  [](CallContext &c, Args &a) {
                      QInputDialog dlg(ownerWidget(c));
                      dlg.setWindowTitle(a[0].rawString());
                      dlg.setLabelText(a[1].rawString());
                      dlg.setTextValue(a[2].rawString());
                      // The third argument is a var parameter: it is written back only on
                      // acceptance, so after a cancel the script's variable keeps its value.
                      if (runDialog(c, dlg) != QDialog::Accepted)
                          return Value(false);
                      a[2] = Value(dlg.textValue());
                      return Value(true);
                  });

    ClassInfo &app = b.addClass("TApplication", "TComponent");
    LB::method(app, "procedure ProcessMessages", [](CallContext &c, ObjectRef &, Args &) {
        // Handles pending events for at most about 50 ms. Script handlers may run inside this
        // call, before the calling statement has finished.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        c.returnedFromEventLoop();
        return Value();
    });
}

void defineConstants(LibraryBuilder &b) {
    const std::pair<const char *, color::TColor> colors[] = {
        {"clBlack", color::clBlack},     {"clMaroon", color::clMaroon},   {"clGreen", color::clGreen},
        {"clOlive", color::clOlive},     {"clNavy", color::clNavy},       {"clPurple", color::clPurple},
        {"clTeal", color::clTeal},       {"clGray", color::clGray},       {"clSilver", color::clSilver},
        {"clRed", color::clRed},         {"clLime", color::clLime},       {"clYellow", color::clYellow},
        {"clBlue", color::clBlue},       {"clFuchsia", color::clFuchsia}, {"clAqua", color::clAqua},
        {"clWhite", color::clWhite},     {"clMoneyGreen", color::clMoneyGreen}, {"clSkyBlue", color::clSkyBlue},
        {"clCream", color::clCream},     {"clMedGray", color::clMedGray}, {"clNone", color::clNone},
        {"clDefault", color::clDefault}, {"clBtnFace", color::clBtnFace}, {"clBtnText", color::clBtnText},
        {"clWindow", color::clWindow},   {"clWindowText", color::clWindowText}, {"clHighlight", color::clHighlight},
        {"clHighlightText", color::clHighlightText}, {"clInfoBk", color::clInfoBk}, {"clBtnShadow", color::clBtnShadow}};
    for (const auto &[n, c] : colors)
        b.addConstant(QString::fromLatin1(n), Value(static_cast<int64_t>(c)));
    // Numbers the names in sequence from first, so a constant's value is its place in the list.
    // Inserting a name in the middle shifts all later ones and breaks the literal numbers used
    // elsewhere in this file.
    auto ordinals = [&](std::initializer_list<const char *> names, int64_t first = 0) {
        int64_t i = first;
        for (const char *n : names)
            b.addConstant(QString::fromLatin1(n), Value(i++));
    };
    // Must agree with fontStyleValue and with the bits tested by the Style setter of TFont.
    ordinals({"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"});
    // Must agree with modalResultOf; mrCancel = 2 is also the fallback result of ShowModal and
    // MessageDlg.
    ordinals({"mrNone", "mrOk", "mrCancel", "mrAbort", "mrRetry", "mrIgnore", "mrYes", "mrNo", "mrAll", "mrNoToAll",
              "mrYesToAll"});
    ordinals({"mbYes", "mbNo", "mbOK", "mbCancel", "mbAbort", "mbRetry", "mbIgnore", "mbAll", "mbNoToAll",
              "mbYesToAll", "mbHelp"});
    ordinals({"mtWarning", "mtError", "mtInformation", "mtConfirmation", "mtCustom"});
    ordinals({"mbLeft", "mbRight", "mbMiddle"});
    // The first six match shiftOf; ssDouble is defined for scripts, but shiftOf does not report
    // it.
    ordinals({"ssShift", "ssAlt", "ssCtrl", "ssLeft", "ssRight", "ssMiddle", "ssDouble"});
    // BorderStyle tests these by number: 3 is bsDialog, 4 and 5 are the tool windows.
    ordinals({"bsNone", "bsSingle", "bsSizeable", "bsDialog", "bsToolWindow", "bsSizeToolWin"});
    // The Position setter centres the form for 4, 5 and 6 and only stores the other values.
    ordinals({"poDesigned", "poDefault", "poDefaultPosOnly", "poDefaultSizeOnly", "poScreenCenter", "poDesktopCenter",
              "poMainFormCenter", "poOwnerFormCenter"});
    ordinals({"taLeftJustify", "taRightJustify", "taCenter"});
    ordinals({"caNone", "caHide", "caFree", "caMinimize"});
    ordinals({"csDropDown", "csSimple", "csDropDownList"});
    ordinals({"bsSolid", "bsClear"});
    // Builds the array form that styleMask reads; the items are mb ordinals, so {2, 3} stands for
    // mbOK and mbCancel.
    auto set = [](std::initializer_list<int64_t> items) {
        std::vector<Value> v;
        for (int64_t x : items)
            v.emplace_back(x);
        return Value::array(std::move(v));
    };
    b.addConstant("mbYesNoCancel", set({0, 1, 3}));
    b.addConstant("mbYesNo", set({0, 1}));
    b.addConstant("mbOKCancel", set({2, 3}));
    b.addConstant("mbAbortRetryIgnore", set({4, 5, 6}));
    // the Windows message-box flags and results of MessageBox
    const std::pair<const char *, int64_t> mb[] = {
        {"MB_OK", 0},          {"MB_OKCANCEL", 1},     {"MB_ABORTRETRYIGNORE", 2}, {"MB_YESNOCANCEL", 3},
        {"MB_YESNO", 4},       {"MB_RETRYCANCEL", 5},  {"MB_ICONHAND", 16},        {"MB_ICONSTOP", 16},
        {"MB_ICONERROR", 16},  {"MB_ICONQUESTION", 32}, {"MB_ICONEXCLAMATION", 48}, {"MB_ICONWARNING", 48},
        {"MB_ICONASTERISK", 64}, {"MB_ICONINFORMATION", 64}, {"MB_DEFBUTTON1", 0}, {"MB_DEFBUTTON2", 256},
        {"MB_DEFBUTTON3", 512}, {"IDOK", 1},           {"IDCANCEL", 2},            {"IDABORT", 3},
        {"IDRETRY", 4},        {"IDIGNORE", 5},        {"IDYES", 6},               {"IDNO", 7}};
    for (const auto &[n, v] : mb)
        b.addConstant(QString::fromLatin1(n), Value(v));
}

} // namespace

// Unlike widget(), this returns null for a missing object or one that is not a widget, and raises
// no error.
QWidget *widgetOf(const ObjectRef &ref) { return qobject_cast<QWidget *>(ref.object.data()); }

void addClassLibrary(LibraryBuilder &b) {
    // Registered first because the form and the controls name it as their parent class and inherit
    // its properties.
    ClassInfo &control = b.addClass("TControl", "TComponent");
    defineControl(control);
    defineForm(b);
    defineControls(b);
    defineFontAndCanvas(b);
    defineDialogs(b);
    defineConstants(b);
}

std::shared_ptr<const Library> makeHmiLibrary() {
    LibraryBuilder b(QStringLiteral("HMI"));
    // The standard library goes in first: the classes added next name TComponent and TPersistent
    // as parents, and neither is defined here.
    addStandardLibrary(b, true);
    addClassLibrary(b);
    return b.build();
}

} // namespace platform::script::ui
