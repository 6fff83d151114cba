/*
 * Runs a modal dialog that edits, binds, compiles and debugs the scripts of one script object. Its
 * controls write into a private copy of that object, and the edited object gets the configuration
 * back when the apply action runs. One index serves the script tabs, the copy's script list and
 * the active script, so these must keep the same order. The flag Filling keeps the form's own
 * updates from being taken as user edits. A debug run executes inside the command that started it,
 * and its line hook waits in a nested event loop until run, step or reset releases it.
 */
#include "TovScriptOptions.h"

#include "Platform/Color.h"
#include "Platform/MessageBox.h"
#include "Platform/Script/Interpreter.h"
#include "Platform/Script/Ui/ScriptLexers.h"
#include "Scripts_Main.h"
#include "ThemeEditor.h"
#include "TovScript.h"
#include "VarForm.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTabWidget>
#include <QTextDocument>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>
#include <QTreeWidget>
#include <QVBoxLayout>

using platform::script::Interpreter;
using platform::script::ScopeItem;
using platform::script::ui::ScriptLexer;

// ----- parameter hints

namespace {

// Latin letters, digits, "_" and the Cyrillic letters of code page 1251 except "Ч" and "ч".
bool hintIdentChar(QChar c) {
    char16_t u = c.unicode();
    if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_')
        return true;
    if (u >= 0x0410 && u <= 0x044F)
        return u != 0x0427 && u != 0x0447;
    if (u == 0x0401 || u == 0x0451) // Ё ё (cp1251 0xA8, 0xB8) are not in the range
        return false;
    return false;
}

// The result is a row of LookupFunctions, which ParameterHintItems takes as it is. Case is
// ignored, the first match wins, and -1 means that the name is not in the table.
int routineRow(const QString &name) {
    for (int i = 0; i < kLookupFunctionCount; ++i)
        if (name.compare(QString::fromLatin1(LookupFunctions[i].Name), Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

} // namespace

// Scans left from the caret for the "(" of the call the caret stands in, counting the commas on
// the way. For "Foo(a, b" with the caret at the end (column 9) it starts at position 8, counts one
// comma, meets "(" at 4 and reads the name "Foo". If the table knows Foo, its row is returned and
// argument is 1, the second parameter. On -1 argument is left untouched.
int FindHintRoutine(const QString &line, int caretColumn, int &argument) {
    // positions count from 1, as the characters of the line
    int pos = caretColumn - 1;
    // The character left of the caret is the first one looked at. A column past the line, or below
    // 1, starts from the line's last character, so at() is not asked for a position outside the
    // text.
    if (pos > line.size() || caretColumn < 1)
        pos = static_cast<int>(line.size());
    int count = 0;
    auto at = [&](int p) { return line[p - 1]; };
    while (pos > 0) {
        QChar c = at(pos);
        if (c == u',') {
            ++count;
            --pos;
        } else if (c == u')') {
            // A closed call to the left, such as Bar(1,2) in "Foo(Bar(1,2), x", is skipped as a
            // whole so that its commas do not count as arguments of Foo. Depth goes up on ")" and
            // down on "(", and the skip ends where it returns to 0. With no matching "(" the
            // position falls below 1 and the search ends with -1.
            int depth = 0;
            while (pos > 0) {
                if (at(pos) == u')')
                    ++depth;
                else if (at(pos) == u'(' && --depth == 0)
                    break;
                --pos;
            }
            pos -= 2; // the "(" and one more character
        } else if (c == u'(') {
            // Characters between the name and the "(" that cannot belong to a name, such as
            // spaces, are passed over first. After both loops the name takes up positions p + 1 to
            // end, which is offset p and length end - p for mid().
            int p = pos - 1;
            while (p > 0 && !hintIdentChar(at(p)))
                --p;
            int end = p;
            while (p > 0 && hintIdentChar(at(p)))
                --p;
            QString name = line.mid(p, end - p);
            int row = name.isEmpty() ? -1 : routineRow(name);
            if (row >= 0) {
                argument = count;
                return row;
            }
            // A bracket without a known routine before it, as in a grouped expression, does not
            // end the search; it goes on to the left for an enclosing call.
            pos = pos - 1;
        } else {
            --pos;
        }
    }
    return -1;
}

// Splits the table's parameter text at the semicolons into one quoted item per parameter. "(a :
// string; b : integer)" loses its brackets and gives "a : string" and "b : integer", each in
// double quotes. A row outside the table gives an empty list, while a routine without parameters
// gives one item that says so; the item's position is the argument number that FindHintRoutine
// reports.
QStringList ParameterHintItems(int row) {
    if (row < 0 || row >= kLookupFunctionCount)
        return {};
    QString p = QString::fromUtf8(LookupFunctions[row].Params).trimmed();
    if (p.startsWith(u'('))
        p = p.mid(1);
    if (p.endsWith(u')'))
        p.chop(1);
    if (p.trimmed().isEmpty())
        return {QStringLiteral("\"*нет входных параметров*\"")};
    QStringList out;
    for (const QString &part : p.split(u';'))
        out << u'"' + part.trimmed() + u'"';
    return out;
}

// ----- completion

namespace {
// The name column: the name in bold with the parameter and result texts.
class RichDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Column 1 keeps the bare name as its item text, which filtering and choosing rely on, and the
    // formatted line as HTML under Qt::UserRole. The text is cleared before the style draws the
    // item, so the style paints just the background and selection and the HTML is laid over them
    // without the plain name showing through.
    void paint(QPainter *p, const QStyleOptionViewItem &opt, const QModelIndex &index) const override {
        if (index.column() != 1) {
            QStyledItemDelegate::paint(p, opt, index);
            return;
        }
        QStyleOptionViewItem o = opt;
        initStyleOption(&o, index);
        QString html = index.data(Qt::UserRole).toString();
        o.text.clear();
        o.widget->style()->drawControl(QStyle::CE_ItemViewItem, &o, p, o.widget);
        QTextDocument doc;
        doc.setDefaultFont(o.font);
        doc.setHtml(html);
        p->save();
        p->translate(o.rect.topLeft());
        doc.drawContents(p, QRectF(0, 0, o.rect.width(), o.rect.height()));
        p->restore();
    }
};
} // namespace

// The list is filled once with the whole function table; later calls of Filter only hide and show
// rows. The event filter sits on List because the list, not this frame, has the keyboard focus
// while the popup is open.
TCompletionPopup::TCompletionPopup(QWidget *parent) : QFrame(parent, Qt::Popup) {
    setObjectName(QStringLiteral("CompletionPopup"));
    setFrameStyle(QFrame::Box | QFrame::Plain);
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(2, 2, 2, 2);
    Title = new QLabel(QStringLiteral("Скрипт"), this);
    Title->setAlignment(Qt::AlignCenter);
    l->addWidget(Title);
    List = new QTreeWidget(this);
    List->setColumnCount(2);
    List->setHeaderHidden(true);
    List->setRootIsDecorated(false);
    List->setItemDelegate(new RichDelegate(List));
    for (int i = 0; i < kLookupFunctionCount; ++i) {
        const TLookupFunc &f = LookupFunctions[i];
        auto *item = new QTreeWidgetItem(List);
        item->setText(0, QString::fromLatin1(f.Kind));
        item->setText(1, QString::fromLatin1(f.Name));
        // Parameter and result texts are escaped because they are set between HTML tags, where a
        // "<" or "&" in them would be read as markup.
        item->setData(1, Qt::UserRole,
                      QStringLiteral("<b>%1</b>%2%3")
                          .arg(QString::fromLatin1(f.Name), QString::fromUtf8(f.Params).toHtmlEscaped(),
                               QString::fromUtf8(f.Result).toHtmlEscaped()));
    }
    // a short regular word, then a long bold one
    QFontMetrics fm(font());
    List->setColumnWidth(0, fm.horizontalAdvance(QStringLiteral("procedure")) + 12);
    List->setColumnWidth(1, fm.horizontalAdvance(QStringLiteral("AddEventToAnalogControlGroup(EventText : string): "
                                                                "boolean")) +
                                20);
    l->addWidget(List);
    resize(List->columnWidth(0) + List->columnWidth(1) + 24, 220);
    List->installEventFilter(this);
    connect(List, &QTreeWidget::itemDoubleClicked, this, [this] {
        emit chosen(CurrentName());
        hide();
    });
}

// An empty prefix matches every row, which is what a typed "." leads to. With no match the current
// item becomes null, CurrentName then returns an empty string, and the form's handler for chosen
// ignores it.
void TCompletionPopup::Filter(const QString &prefix) {
    QTreeWidgetItem *first = nullptr;
    for (int i = 0; i < List->topLevelItemCount(); ++i) {
        QTreeWidgetItem *it = List->topLevelItem(i);
        bool show = it->text(1).startsWith(prefix, Qt::CaseInsensitive);
        it->setHidden(!show);
        if (show && !first)
            first = it;
    }
    List->setCurrentItem(first);
}

QString TCompletionPopup::CurrentName() const {
    QTreeWidgetItem *it = List->currentItem();
    return it && !it->isHidden() ? it->text(1) : QString();
}

// Takes the keys that end a completion before the list sees them; the rest, such as the arrow
// keys, go on to the list. The key must be reported as handled after the popup hides, or the list
// would process it as well.
bool TCompletionPopup::eventFilter(QObject *o, QEvent *e) {
    if (o == List && e->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(e);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            emit chosen(CurrentName());
            hide();
            return true;
        }
        if (k->key() == Qt::Key_Escape) {
            hide();
            return true;
        }
        // an end-of-token character completes and goes on into the text
        if (!k->text().isEmpty() && QStringLiteral("()[]. ").contains(k->text()[0])) {
            // The name has to be chosen before the key is passed on: the form inserts the name
            // during this signal, so the character lands behind it. The key then goes through the
            // editor's own keyPressEvent, so a "(" also leads to the parameter hint and a "."
            // opens the list again.
            emit chosen(CurrentName());
            hide();
            if (auto *ed = qobject_cast<QWidget *>(parent()))
                QApplication::sendEvent(ed, e);
            return true;
        }
    }
    return QFrame::eventFilter(o, e);
}

// ----- the text editor

TScriptEditor::TScriptEditor(QWidget *parent) : QsciScintilla(parent) {}

void TScriptEditor::focusInEvent(QFocusEvent *e) {
    QsciScintilla::focusInEvent(e);
    emit focusEntered();
}

void TScriptEditor::focusOutEvent(QFocusEvent *e) {
    QsciScintilla::focusOutEvent(e);
    emit focusLeft();
}

// The base class is not called, so its built-in menu does not appear and the form's menu takes its
// place.
void TScriptEditor::contextMenuEvent(QContextMenuEvent *e) { emit contextMenuAsked(e->globalPos()); }

// Ctrl+Space asks for completion and Ctrl+Shift+Space for the parameter hint; both return early so
// that no space gets into the text. For other keys the base class runs first, so a listener to
// keyTyped already finds the new character in the text and the caret behind it.
void TScriptEditor::keyPressEvent(QKeyEvent *e) {
    if (e->key() == Qt::Key_Space && (e->modifiers() & Qt::ControlModifier)) {
        if (e->modifiers() & Qt::ShiftModifier)
            emit hintAsked();
        else
            emit completionAsked();
        return;
    }
    QsciScintilla::keyPressEvent(e);
    if (!e->text().isEmpty())
        emit keyTyped(e->text());
}

// ----- the form

namespace {

// The kind is also the marker number, as the constructor defines marker kGlyphMarker + g with
// glyph(g). A changed case here must therefore be matched in UpdateMarkers, which picks these
// pictures by number.
QPixmap glyph(int kind) {
    QPixmap pm(14, 14);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    switch (kind) {
    case 0: // a line that can stop
        p.setBrush(Qt::gray);
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF(7, 7), 1.5, 1.5);
        break;
    case 1: // the waiting line
    case 2: // the waiting line with a breakpoint
        if (kind == 2) {
            p.setBrush(Qt::red);
            p.setPen(Qt::NoPen);
            p.drawEllipse(1, 1, 12, 12);
        }
        p.setBrush(kind == 2 ? Qt::white : QColor(0, 0, 200));
        p.setPen(Qt::NoPen);
        p.drawPolygon(QPolygonF({QPointF(3, 3), QPointF(11, 7), QPointF(3, 11)}));
        break;
    case 3: // a breakpoint during a run
        p.setBrush(Qt::red);
        p.setPen(QPen(Qt::darkRed));
        p.drawEllipse(1, 1, 12, 12);
        p.setPen(QPen(Qt::white, 1.6));
        p.drawLine(QPointF(4, 7), QPointF(6, 10));
        p.drawLine(QPointF(6, 10), QPointF(10, 4));
        break;
    default: // a breakpoint outside a run
        p.setBrush(Qt::red);
        p.setPen(QPen(Qt::darkRed));
        p.drawEllipse(1, 1, 12, 12);
        break;
    }
    return pm;
}

// markers and indicators of the editor
constexpr int kGlyphMarker = 0;     // 0..5 glyph images (4 unused)
constexpr int kBreakLineMarker = 8; // background red
constexpr int kWaitBreakMarker = 9; // background white
constexpr int kWaitLineMarker = 10; // background blue
constexpr int kWhiteTextIndicator = 8;
constexpr int kRedTextIndicator = 9;
constexpr int kHelpEditor = 1040;
constexpr int kHelpEditorRunning = 1060;

QString editorText(const QsciScintilla *e) { return e->text(); }

} // namespace

// Signals are connected before the controls get their first values, so filling the memos and the
// style buttons already runs their handlers and writes the same values back into Copy. The tabs
// and event rows need the Filling guard instead, because their handlers would switch scripts or
// bind events.
TTovScriptOptionsForm::TTovScriptOptionsForm(TTovScript *edited, QWidget *parent) : QDialog(parent), Edited(edited) {
    setObjectName(QStringLiteral("TovScriptOptionsForm"));
    setWindowTitle(QStringLiteral("Скрипт"));
    setWindowIcon(QIcon(QStringLiteral(":/Scripts/ICON_SCRIPT.png")));
    setProperty("helpContext", 1000);
    setMinimumSize(577, 500);

    // The controls work on this copy, so leaving the dialog without applying loses the edits and
    // does not touch the object. The copy has its own interpreter, which test runs use. EditorCopy
    // marks it as the editor's object.
    Copy = std::make_unique<TTovScript>(nullptr);
    Copy->State().EditorCopy = true;
    edited->CopyTo(Copy.get());

    auto *layout = new QVBoxLayout(this);
    Pages = new QTabWidget(this);
    Pages->setObjectName(QStringLiteral("Pages"));
    Pages->setTabPosition(QTabWidget::South);
    layout->addWidget(Pages, 1);

    // page "Вид"
    ViewPage = new QWidget;
    ViewPage->setProperty("helpContext", 1010);
    auto *vl = new QVBoxLayout(ViewPage);
    auto *styleBox = new QGroupBox(QStringLiteral("Вид"), ViewPage);
    auto *sl = new QVBoxLayout(styleBox);
    const char *styles[3] = {"Обычная кнопка", "Плоская прозрачная кнопка", "Ничего не показывать"};
    for (int i = 0; i < 3; ++i) {
        StyleRadio[i] = new QRadioButton(QString::fromUtf8(styles[i]), styleBox);
        StyleRadio[i]->setObjectName(QStringLiteral("Style%1").arg(i));
        sl->addWidget(StyleRadio[i]);
        // A change of choice makes two buttons emit toggled, the one going off and the one going
        // on. Only the second carries the new style, and its number i is the enum value.
        connect(StyleRadio[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on)
                Copy->SetButtonStyle(static_cast<TScriptButtonStyle>(i));
        });
    }
    vl->addWidget(styleBox);
    auto *lookBox = new QGroupBox(QStringLiteral("Вид кнопки"), ViewPage);
    auto *ll = new QVBoxLayout(lookBox);
    ll->addWidget(new QLabel(QStringLiteral("Текст на кнопке"), lookBox));
    CaptionMemo = new QPlainTextEdit(lookBox);
    CaptionMemo->setObjectName(QStringLiteral("CaptionMemo"));
    ll->addWidget(CaptionMemo);
    ll->addWidget(new QLabel(QStringLiteral("Подсказка"), lookBox));
    HintMemo = new QPlainTextEdit(lookBox);
    HintMemo->setObjectName(QStringLiteral("HintMemo"));
    ll->addWidget(HintMemo);
    FontButton = new QPushButton(QStringLiteral("Шрифт"), lookBox);
    ll->addWidget(FontButton, 0, Qt::AlignLeft);
    vl->addWidget(lookBox, 1);
    Pages->addTab(ViewPage, QStringLiteral("Вид"));

    // page "Скрипты"
    ScriptsPage = new QWidget;
    ScriptsPage->setProperty("helpContext", 1020);
    auto *spl = new QVBoxLayout(ScriptsPage);
    TopPart = new QWidget(ScriptsPage);
    auto *top = new QHBoxLayout(TopPart);
    top->setContentsMargins(0, 0, 0, 0);
    VarsPanel = new TScriptVarsPanel(Copy->State().Vars, TopPart);
    VarsPanel->DebugRunning = [this] { return Running; };
    top->addWidget(VarsPanel, 3);
    auto *right = new QVBoxLayout;
    EventsList = new QTreeWidget(TopPart);
    EventsList->setObjectName(QStringLiteral("EventsList"));
    EventsList->setProperty("helpContext", 1030);
    EventsList->setHeaderLabels({QStringLiteral("События"), QStringLiteral("Скрипты")});
    EventsList->setRootIsDecorated(false);
    EventsList->setContextMenuPolicy(Qt::CustomContextMenu);
    right->addWidget(EventsList, 1);
    auto *timerBox = new QGroupBox(QStringLiteral("Таймер"), TopPart);
    timerBox->setProperty("helpContext", 1030);
    auto *tl = new QHBoxLayout(timerBox);
    tl->addWidget(new QLabel(QStringLiteral("Интервал таймера"), timerBox));
    PeriodSpin = new QSpinBox(timerBox);
    PeriodSpin->setObjectName(QStringLiteral("PeriodSpin"));
    PeriodSpin->setRange(1, 9999999);
    PeriodSpin->setToolTip(QStringLiteral("Период автоматического выполнения скрипта в секундах"));
    tl->addWidget(PeriodSpin);
    tl->addWidget(new QLabel(QStringLiteral("с"), timerBox));
    right->addWidget(timerBox);
    top->addLayout(right, 2);
    spl->addWidget(TopPart, 2);

    ScriptGroup = new QGroupBox(QStringLiteral("Скрипты"), ScriptsPage);
    ScriptGroup->setObjectName(QStringLiteral("ScriptGroup"));
    auto *gl = new QVBoxLayout(ScriptGroup);
    ScriptTabs = new QTabBar(ScriptGroup);
    ScriptTabs->setObjectName(QStringLiteral("ScriptTabs"));
    gl->addWidget(ScriptTabs);
    ToolBar = new QToolBar(ScriptGroup);
    gl->addWidget(ToolBar);
    auto *split = new QSplitter(Qt::Horizontal, ScriptGroup);
    Editor = new TScriptEditor(split);
    Editor->setObjectName(QStringLiteral("ScriptEditor"));
    Editor->setProperty("helpContext", kHelpEditor);
    // In UTF-8 mode Scintilla counts positions in bytes, and a Cyrillic letter takes two.
    // UpdateMarkers therefore gets its ranges from Scintilla itself, and ShowParameterHint
    // measures its texts as UTF-8.
    Editor->setUtf8(true);
    Editor->setMarginType(0, QsciScintilla::NumberMargin);
    Editor->setMarginWidth(0, QStringLiteral("0000"));
    Editor->setMarginType(1, QsciScintilla::SymbolMargin);
    Editor->setMarginWidth(1, 18);
    Editor->setMarginSensitivity(1, true);
    // The mask 0x3F has bits 0 to 5 set, so this margin shows the glyph markers 0 to 5. Markers 8
    // to 10 are outside it and colour the background of the text line.
    Editor->setMarginMarkerMask(1, 0x3F);
    for (int g = 0; g < 6; ++g)
        Editor->markerDefine(glyph(g), kGlyphMarker + g);
    Editor->markerDefine(QsciScintilla::Background, kBreakLineMarker);
    Editor->setMarkerBackgroundColor(Qt::red, kBreakLineMarker);
    Editor->markerDefine(QsciScintilla::Background, kWaitBreakMarker);
    Editor->setMarkerBackgroundColor(Qt::white, kWaitBreakMarker);
    Editor->markerDefine(QsciScintilla::Background, kWaitLineMarker);
    Editor->setMarkerBackgroundColor(QColor(0, 0, 255), kWaitLineMarker);
    Editor->SendScintilla(QsciScintilla::SCI_INDICSETSTYLE, kWhiteTextIndicator, QsciScintilla::INDIC_TEXTFORE);
    Editor->SendScintilla(QsciScintilla::SCI_INDICSETFORE, kWhiteTextIndicator, static_cast<long>(0xFFFFFF));
    Editor->SendScintilla(QsciScintilla::SCI_INDICSETSTYLE, kRedTextIndicator, QsciScintilla::INDIC_TEXTFORE);
    // Scintilla takes colours with red in the low byte, so 0x0000FF is red here and not blue. The
    // call tip colour below is put together in the same order.
    Editor->SendScintilla(QsciScintilla::SCI_INDICSETFORE, kRedTextIndicator, static_cast<long>(0x0000FF));
    QColor tip = QToolTip::palette().color(QPalette::ToolTipBase);
    Editor->SendScintilla(QsciScintilla::SCI_CALLTIPSETBACK, static_cast<long>(tip.red() | tip.green() << 8 | tip.blue() << 16));
    LocalsList = new QTreeWidget(split);
    LocalsList->setObjectName(QStringLiteral("LocalsList"));
    LocalsList->setProperty("helpContext", 1080);
    LocalsList->setHeaderLabels({QStringLiteral("Переменная"), QStringLiteral("Значение")});
    LocalsList->setRootIsDecorated(false);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 1);
    gl->addWidget(split, 1);
    MessageMemo = new QPlainTextEdit(ScriptGroup);
    MessageMemo->setObjectName(QStringLiteral("MessageMemo"));
    MessageMemo->setProperty("helpContext", 1060);
    MessageMemo->setReadOnly(true);
    MessageMemo->setMaximumHeight(60);
    gl->addWidget(MessageMemo);
    auto *gb = new QHBoxLayout;
    CompileButton = new QPushButton(QStringLiteral("Компилировать"), ScriptGroup);
    RunButton = new QPushButton(QStringLiteral("Выполнить скрипт"), ScriptGroup);
    gb->addStretch();
    gb->addWidget(CompileButton);
    gb->addWidget(RunButton);
    gl->addLayout(gb);
    spl->addWidget(ScriptGroup, 5);
    Pages->addTab(ScriptsPage, QStringLiteral("Скрипты"));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    OkButton = new QPushButton(QStringLiteral("OK"), this);
    OkButton->setDefault(true);
    CancelButton = new QPushButton(QStringLiteral("Отмена"), this);
    buttons->addWidget(OkButton);
    buttons->addWidget(CancelButton);
    layout->addLayout(buttons);

    // The editor must be the popup's parent, because the popup passes its end-of-token keys on to
    // parent().
    Completion = new TCompletionPopup(Editor);

    // actions
    auto action = [this](const QString &text, const QString &hint, const QKeySequence &key) {
        auto *a = new QAction(text, this);
        if (!hint.isEmpty())
            a->setToolTip(hint);
        if (!key.isEmpty())
            a->setShortcut(key);
        // Window scope, together with adding the action to the form, lets a key such as F5 work
        // although its action is on no toolbar and the focus may be in another control.
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a);
        return a;
    };
    QStyle *st = style();
    CompileA = action(QStringLiteral("Компилировать"), QString(), QKeySequence(Qt::CTRL | Qt::Key_F9));
    CompileA->setIcon(st->standardIcon(QStyle::SP_BrowserReload));
    RunA = action(QStringLiteral("Выполнить скрипт"), QStringLiteral("Выполнить"), QKeySequence(Qt::Key_F9));
    RunA->setIcon(st->standardIcon(QStyle::SP_MediaPlay));
    StepOverA = action(QString(), QStringLiteral("Выполнить один шаг"), QKeySequence(Qt::Key_F8));
    StepOverA->setIcon(st->standardIcon(QStyle::SP_MediaSkipForward));
    StepIntoA = action(QString(), QString(), QKeySequence(Qt::Key_F7));
    ProgramResetA = action(QString(), QStringLiteral("Остановить выполнение программы"), QKeySequence(Qt::CTRL | Qt::Key_F2));
    ProgramResetA->setIcon(st->standardIcon(QStyle::SP_MediaStop));
    ToggleBreakPointA = action(QString(), QString(), QKeySequence(Qt::Key_F5));
    SearchA = action(QString(), QString(), QKeySequence(Qt::CTRL | Qt::Key_F));
    ThemeEditorA = action(QStringLiteral("Редактор тем"), QStringLiteral("Вызвать редактор тем"), QKeySequence());
    ThemeEditorA->setIcon(st->standardIcon(QStyle::SP_DesktopIcon));
    FullScreenA = action(QStringLiteral("На весь экран"), QStringLiteral("Перейти в полноэкранный режим"), QKeySequence());
    FullScreenA->setIcon(st->standardIcon(QStyle::SP_TitleBarMaxButton));
    FullScreenA->setCheckable(true);
    InserGUIDA = action(QStringLiteral("Вставить GUID мнемосхемы"), QString(), QKeySequence());
    InserGUIDA->setProperty("helpContext", 1234);
    AddScriptA = action(QStringLiteral("Добавить скрипт"), QString(), QKeySequence());
    UnBindScriptA = action(QStringLiteral("Отвязать"), QString(), QKeySequence());
    DeleteScriptA = action(QStringLiteral("Удалить скрипт"), QString(), QKeySequence());
    UserGroupsA = action(QStringLiteral("Группы событий"), QStringLiteral("Пользовательские группы событий"), QKeySequence());
    ChangeValueA = action(QStringLiteral("Задать значение"), QString(), QKeySequence());
    ApplyA = action(QStringLiteral("Применить"), QString(), QKeySequence());
    for (QAction *a : {RunA, StepOverA, CompileA, ProgramResetA, ThemeEditorA, FullScreenA})
        ToolBar->addAction(a);
    LanguageList = new QComboBox(ToolBar);
    LanguageList->setObjectName(QStringLiteral("LanguageList"));
    LanguageList->setProperty("helpContext", 1020);
    LanguageList->addItems(Interpreter::languages());
    ToolBar->addWidget(LanguageList);

    connect(CompileA, &QAction::triggered, this, [this] { DoCompileA(); });
    connect(RunA, &QAction::triggered, this, [this] { DoRunA(); });
    connect(StepOverA, &QAction::triggered, this, [this] { DoStepOverA(); });
    connect(ProgramResetA, &QAction::triggered, this, [this] { DoProgramResetA(); });
    connect(ToggleBreakPointA, &QAction::triggered, this, [this] { ToggleBreakpoint(caretLine()); });
    connect(ThemeEditorA, &QAction::triggered, this, [this] { ShowThemeEditor(); });
    connect(FullScreenA, &QAction::triggered, this, [this] { ToggleFullScreen(); });
    connect(InserGUIDA, &QAction::triggered, this, [this] { InsertMnemoGuid(); });
    connect(ChangeValueA, &QAction::triggered, this, [this] { ChangeValue(); });
    connect(DeleteScriptA, &QAction::triggered, this, [this] {
        if (ActiveScript < 0)
            return;
        QMessageBox box(QMessageBox::Question, QStringLiteral("Удаление"),
                        QStringLiteral("Удалить скрипт ") + Copy->State().Scripts[static_cast<size_t>(ActiveScript)].ScriptName + u'?',
                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, this);
        box.exec(); // asks only; nothing is deleted
    });
    connect(UnBindScriptA, &QAction::triggered, this, [this] {
        QTreeWidgetItem *row = EventsList->currentItem();
        if (!row)
            return;
        int e = EventsList->indexOfTopLevelItem(row);
        // Row numbers of EventsList are indices into Events, because fillEvents adds the rows in
        // that order.
        TScriptEvent &ev = Copy->State().Events[static_cast<size_t>(e)];
        ev.ScriptName.clear();
        ev.ScriptIndex = -1;
        ev.Enabled = false;
        // Both row changes emit itemChanged. Without the guard the cleared check mark would come
        // back as a user's click through EventChecked. The script itself stays in the list; only
        // the binding goes.
        Filling = true;
        row->setText(1, QString());
        row->setCheckState(0, Qt::Unchecked);
        Filling = false;
        // A script that no event names any more stops counting towards the changed and compiled
        // flags, so they must be worked out again.
        CheckScripts();
    });
    connect(CompileButton, &QPushButton::clicked, CompileA, &QAction::trigger);
    connect(RunButton, &QPushButton::clicked, RunA, &QAction::trigger);
    connect(OkButton, &QPushButton::clicked, this, [this] {
        // The editor's text and caret have to be in the copy before it is copied to the object.
        StoreActiveScript();
        ApplyA->trigger();
        accept();
    });
    connect(ApplyA, &QAction::triggered, this, [this] {
        // Applied is the result of LaunchScriptOptions. With ScriptChanged cleared as well,
        // closing right after this brings no question about unsaved scripts.
        Applied = true;
        CheckScripts();
        Copy->CopyTo(Edited);
        ScriptChanged = ScriptCompiled = false;
    });
    connect(CancelButton, &QPushButton::clicked, this, &TTovScriptOptionsForm::reject);

    // page "Вид"
    connect(CaptionMemo, &QPlainTextEdit::textChanged, this, [this] { Copy->SetScriptCaption(CaptionMemo->toPlainText()); });
    connect(HintMemo, &QPlainTextEdit::textChanged, this, [this] { Copy->SetScriptHint(HintMemo->toPlainText()); });
    connect(FontButton, &QPushButton::clicked, this, [this] {
        IJVFontDialog *d = ScriptsPackage().FontDialog;
        if (!d)
            return;
        // The dialog works on a local copy of the font, so a cancelled choice or an exception,
        // which counts as a cancel, changes nothing.
        TFont f = Copy->State().Font;
        bool ok = false;
        try {
            ok = d->SelectFont(f);
        } catch (...) {
            ok = false;
        }
        if (!ok)
            return;
        Copy->SetScriptFont(f);
        CaptionMemo->setFont(f.toQFont());
    });
    connect(PeriodSpin, &QSpinBox::valueChanged, this, [this](int v) { Copy->SetTimerPeriod(v); });

    // events
    connect(EventsList, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *row, int column) {
        // The check box is in column 0. A new script name in column 1 also emits this signal and
        // must not be taken for a click on the box.
        if (Filling || column != 0)
            return;
        EventChecked(EventsList->indexOfTopLevelItem(row), row->checkState(0) == Qt::Checked);
    });
    connect(EventsList, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem *row) { EventDoubleClicked(EventsList->indexOfTopLevelItem(row)); });
    connect(EventsList, &QTreeWidget::customContextMenuRequested, this, [this](const QPoint &p) {
        QMenu menu(this);
        FillEventsMenu(menu);
        menu.exec(EventsList->viewport()->mapToGlobal(p));
    });

    // scripts
    connect(ScriptTabs, &QTabBar::tabBarClicked, this, [this](int) { leavingTab_ = true; });
    connect(ScriptTabs, &QTabBar::currentChanged, this, [this](int i) {
        if (Filling)
            return;
        if (Running) {
            // tabs cannot be switched during a debug run
            Filling = true;
            ScriptTabs->setCurrentIndex(ActiveScript);
            Filling = false;
            return;
        }
        // StoreActiveScript writes the editor's text to the script that ActiveScript still points
        // to, so it must run before the switch. In the other order the old text would be lost and
        // the new script stored in its place.
        StoreActiveScript();
        SetActiveScript(i);
        if (ActiveScript >= 0) {
            const TSingleScript &s = Copy->State().Scripts[static_cast<size_t>(ActiveScript)];
            // Saved carets count from 1 and the editor counts from 0: a saved caret of 1, 1
            // becomes 0, 0. The lower limit also takes a saved 0. SetActiveScript does not restore
            // the caret, so it is done here.
            Editor->setCursorPosition(std::max(0, s.CaretY - 1), std::max(0, s.CaretX - 1));
        }
        CheckScripts();
        ProgramResetA->setEnabled(false);
    });
    connect(Pages, &QTabWidget::currentChanged, this, [this](int) {
        // Going back emits the signal once more, but then the current page is ScriptsPage and the
        // handler does nothing.
        if (Running && Pages->currentWidget() != ScriptsPage)
            Pages->setCurrentWidget(ScriptsPage); // the page cannot be left during a run
    });
    // The signal activated comes from a user's choice only, so the setCurrentText calls in
    // SetActiveScript and ApplyLanguage do not lead back here.
    connect(LanguageList, &QComboBox::activated, this, [this](int i) { ApplyLanguage(LanguageList->itemText(i)); });
    connect(Editor, &QsciScintilla::textChanged, this, [this] {
        // Text set by the form itself arrives with Filling on and must not mark the script as
        // changed.
        if (Filling || ActiveScript < 0)
            return;
        TSingleScript &s = Copy->State().Scripts[static_cast<size_t>(ActiveScript)];
        s.Changed = true;
        s.Compiled = false;
        s.Lines = editorText(Editor).split(u'\n');
        CheckScripts();
    });
    connect(Editor, &QsciScintilla::marginClicked, this, [this](int margin, int line, Qt::KeyboardModifiers) {
        // The margin reports lines from 0, while breakpoints, DebugLine and the interpreter's
        // positions count from 1.
        if (margin == 1)
            ToggleBreakpoint(line + 1);
    });
    // Enter in a dialog goes to the default button, so OK gives up that role while the editor has
    // the focus.
    connect(Editor, &TScriptEditor::focusEntered, this, [this] { OkButton->setDefault(false); });
    connect(Editor, &TScriptEditor::focusLeft, this, [this] { OkButton->setDefault(true); });
    connect(Editor, &TScriptEditor::contextMenuAsked, this, [this](const QPoint &p) {
        QMenu menu(this);
        FillEditorMenu(menu);
        menu.exec(p);
    });
    connect(Editor, &TScriptEditor::completionAsked, this, [this] { ShowCompletion(); });
    connect(Editor, &TScriptEditor::hintAsked, this, [this] { ShowParameterHint(); });
    connect(Editor, &TScriptEditor::keyTyped, this, [this](const QString &t) {
        // The character is already in the text at this point. The delayed hint is tied to the
        // form, so it is dropped if the form is gone before the 100 ms are over.
        if (t == u".")
            ShowCompletion();
        else if (t == u"(")
            QTimer::singleShot(100, this, [this] { ShowParameterHint(); });
        else if (t == u")")
            Editor->SendScintilla(QsciScintilla::SCI_CALLTIPCANCEL);
    });
    connect(Completion, &TCompletionPopup::chosen, this, [this](const QString &name) {
        // The name is empty when no row matched; the text then stays as it is.
        if (name.isEmpty())
            return;
        int line = 0, index = 0;
        Editor->getCursorPosition(&line, &index);
        QString text = Editor->text(line);
        // Replaces the part of the word left of the caret. In "x := AddE" with the caret at 9,
        // start moves back to 5, and the selection from 5 to 9 gives way to the full name.
        // Characters right of the caret are kept.
        int start = index;
        while (start > 0 && (text[start - 1].isLetterOrNumber() || text[start - 1] == u'_'))
            --start;
        Editor->setSelection(line, start, line, index);
        Editor->replaceSelectedText(name);
    });
    connect(LocalsList, &QTreeWidget::itemDoubleClicked, this, [this] { ChangeValue(); });

    // 1. opening
    ProgramResetA->setEnabled(false);
    // The position in lexers_ is the language number. ApplyLanguage looks a lexer up by
    // ThemeIndexOf, and applyThemes uses the lexer's language as the theme index, so the three
    // numberings must agree.
    for (int i = 0; i < 4; ++i)
        lexers_.push_back(new ScriptLexer(static_cast<ScriptLexer::Language>(i), this));
    for (TSingleScript &s : Copy->State().Scripts) {
        s.Changed = false;
        s.Compiled = false;
    }
    CheckScripts();
    TScriptState &c = Copy->State();
    CaptionMemo->setPlainText(c.Caption);
    HintMemo->setPlainText(c.Hint);
    // The clamp keeps a stored style outside 0 to 2 from indexing past the three buttons.
    StyleRadio[std::clamp<int>(c.ButtonStyle, 0, 2)]->setChecked(true);
    PeriodSpin->setValue(c.Period);
    CaptionMemo->setFont(c.Font.toQFont());
    VarsPanel->Fill();
    // The first tab added becomes current and emits currentChanged, which would switch scripts
    // before the events and themes are filled in.
    Filling = true;
    for (const TSingleScript &s : c.Scripts)
        ScriptTabs->addTab(s.ScriptName);
    Filling = false;
    fillEvents();
    applyThemes();
    SetActiveScript(c.Scripts.empty() ? -1 : 0);
    VarsPanel->ResetA();
    MessageMemo->clear();
    CompileA->setToolTip(QStringLiteral("Компилировать"));
    RunA->setToolTip(QStringLiteral("Выполнить"));
    Pages->setCurrentWidget(ViewPage);
    resize(760, 620);
}

// Ends a run that is still going and lets its waiting loop return.
TTovScriptOptionsForm::~TTovScriptOptionsForm() {
    if (Running) {
        Copy->State().Interpreter->terminate();
        if (pauseLoop_)
            pauseLoop_->quit();
    }
    // The state is shared, and a run may hold it longer than the form lives. The hook captures
    // this form, so it has to be taken out of the interpreter here.
    Copy->State().Interpreter->setLineHook({});
}

// Row i stands for event i, and the handlers turn a row number straight back into an index of
// Events. Sorting or leaving out rows would bind scripts to the wrong events.
void TTovScriptOptionsForm::fillEvents() {
    Filling = true;
    EventsList->clear();
    const TScriptState &c = Copy->State();
    for (int i = 0; i < kScriptEventCount; ++i) {
        auto *row = new QTreeWidgetItem(EventsList);
        row->setText(0, QString::fromLatin1(EventIDs[i]));
        row->setText(1, c.Events[static_cast<size_t>(i)].ScriptName);
        row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
        row->setCheckState(0, c.Events[static_cast<size_t>(i)].Enabled ? Qt::Checked : Qt::Unchecked);
    }
    Filling = false;
}

void TTovScriptOptionsForm::applyThemes() {
    // Pascal theme 0, C++ theme 3, Basic theme 1, JScript theme 2
    const TScriptThemes &t = ScriptsPackage().Themes;
    for (ScriptLexer *l : lexers_) {
        int theme = static_cast<int>(l->scriptLanguage());
        l->setDefaultFont(ThemeFont(t[static_cast<size_t>(theme)].Font));
        ThemeToHighlight(t[static_cast<size_t>(theme)], *l);
    }
}

// Works both flags out from scratch. Only scripts that some event names count, and a disabled
// event counts as well, because just the names are compared. A changed script without an event
// therefore does not make reject() ask.
void TTovScriptOptionsForm::CheckScripts() {
    const TScriptState &c = Copy->State();
    ScriptChanged = ScriptCompiled = false;
    for (const TSingleScript &s : c.Scripts) {
        bool named = std::any_of(c.Events.begin(), c.Events.end(),
                                 [&](const TScriptEvent &e) { return e.ScriptName == s.ScriptName; });
        if (!named)
            continue;
        ScriptChanged = ScriptChanged || s.Changed;
        ScriptCompiled = ScriptCompiled || s.Compiled;
    }
}

// Takes the text and the caret from the editor, so it is right only while ActiveScript is the
// script shown there; callers run it before SetActiveScript. With no active script it does
// nothing. The caret is saved counting from 1.
void TTovScriptOptionsForm::StoreActiveScript() {
    if (ActiveScript < 0 || ActiveScript >= static_cast<int>(Copy->State().Scripts.size()))
        return;
    TSingleScript &s = Copy->State().Scripts[static_cast<size_t>(ActiveScript)];
    s.Lines = editorText(Editor).split(u'\n');
    int line = 0, index = 0;
    Editor->getCursorPosition(&line, &index);
    s.CaretX = index + 1;
    s.CaretY = line + 1;
}

// Shows the script without saving the one shown before, which is up to the caller. An index
// outside the list, such as -1 for an object without scripts, hides the whole script group and
// leaves no script active.
void TTovScriptOptionsForm::SetActiveScript(int index) {
    TScriptState &c = Copy->State();
    if (index < 0 || index >= static_cast<int>(c.Scripts.size())) {
        ActiveScript = -1;
        ScriptGroup->hide();
        return;
    }
    ActiveScript = index;
    ScriptGroup->show();
    // Changing the tab and the text would otherwise run the handlers that store a script and mark
    // it as edited.
    Filling = true;
    ScriptTabs->setCurrentIndex(index);
    const TSingleScript &s = c.Scripts[static_cast<size_t>(index)];
    Editor->setText(s.Lines.join(u'\n'));
    Filling = false;
    MessageMemo->clear();
    LanguageList->setCurrentText(s.Language);
    ApplyLanguage(s.Language);
}

// Dresses the editor for the language and makes it the active script's language. Without an active
// script only the look changes.
void TTovScriptOptionsForm::ApplyLanguage(const QString &language) {
    int theme = ThemeIndexOf(language);
    ScriptLexer *lexer = lexers_[static_cast<size_t>(theme)];
    QColor paper = theme == 0 ? QColor(0, 0, 128) : QColor(Qt::white);
    lexer->setDefaultPaper(paper);
    // setPaper without a style number colours all styles of the lexer. It has to come before
    // ThemeToHighlight, or it would paint over any backgrounds the theme sets.
    lexer->setPaper(paper);
    const TScriptTheme &t = ScriptsPackage().Themes[static_cast<size_t>(theme)];
    lexer->setDefaultFont(ThemeFont(t.Font));
    ThemeToHighlight(t, *lexer);
    Editor->setLexer(lexer);
    Editor->setPaper(paper);
    Editor->setMarginsFont(ThemeFont(t.Font));
    // The width is measured from the text "0000" in the margin's font, so it has to be set again
    // after the font has changed.
    Editor->setMarginWidth(0, QStringLiteral("0000"));
    if (ActiveScript < 0)
        return;
    TSingleScript &s = Copy->State().Scripts[static_cast<size_t>(ActiveScript)];
    // A script that still holds a default text gets the default of the new language; text the user
    // has written stays. The line ends become a plain "\n" so that the split below leaves no "\r"
    // at the ends of the lines.
    if (IsDefaultScriptText(editorText(Editor))) {
        Filling = true;
        Editor->setText(DefaultScriptText(language).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        Filling = false;
        s.Lines = editorText(Editor).split(u'\n');
    }
    s.Language = language;
    s.Changed = true;
    if (LanguageList->currentText() != language)
        LanguageList->setCurrentText(language);
    CheckScripts();
    UpdateMarkers();
}

int TTovScriptOptionsForm::caretLine() const {
    int line = 0, index = 0;
    Editor->getCursorPosition(&line, &index);
    return line + 1;
}

// Compiles what is in the editor with the language shown in the list, not the stored lines. On
// failure the caret goes to the error, whose line and column count from 1, and the message goes to
// the memo, with the unit's name in front if there is one. The script's Compiled mark is left to
// the callers.
bool TTovScriptOptionsForm::Compile() {
    if (ActiveScript < 0)
        return false;
    DebugLine = -1;
    const std::shared_ptr<TScriptState> &st = Copy->SharedState();
    TTovScript::Prepare(st, LanguageList->currentText());
    Interpreter &in = *st->Interpreter;
    in.setSource(editorText(Editor));
    if (in.compile())
        return true;
    const platform::script::CompileError &e = in.compileError();
    Editor->setFocus();
    Editor->setCursorPosition(std::max(0, e.line - 1), std::max(0, e.column - 1));
    MessageMemo->setPlainText(e.unit.isEmpty() ? e.message : e.unit + QStringLiteral(": ") + e.message);
    return false;
}

void TTovScriptOptionsForm::DoCompileA() {
    if (Running) {
        QMessageBox box(QMessageBox::Question, QStringLiteral("Компилировать"),
                        QStringLiteral("Скрипт находится в процессе отладки! Остановить?"),
                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, this);
        if (box.exec() != QMessageBox::Yes)
            return;
        DoProgramResetA();
    }
    bool ok = Compile();
    if (ok)
        MessageMemo->setPlainText(QStringLiteral("Скомпилировано!"));
    if (ActiveScript >= 0)
        Copy->State().Scripts[static_cast<size_t>(ActiveScript)].Compiled = ok;
    CheckScripts();
}

// The interpreter calls this during execute() with the position it has reached. It returns at once
// unless the run is stepping or the line has a breakpoint. Otherwise it shows the state and waits
// here, which holds the script still because execute() is below it on the stack.
void TTovScriptOptionsForm::lineHook(const QString &position) {
    int line = 0, col = 0;
    platform::script::parsePosition(position, line, col);
    bool breakpoint = std::find(Breakpoints.begin(), Breakpoints.end(), line) != Breakpoints.end();
    if (!StepMode && !breakpoint)
        return;
    DebugLine = line;
    // Stepping is switched on at a breakpoint too. Step then only has to release the wait to stop
    // at the next line, while Run must clear the flag to go on to the next breakpoint.
    StepMode = true;
    Paused = true;
    Editor->setCursorPosition(line - 1, std::max(0, col - 1));
    VarsPanel->Fill();
    RefreshLocals();
    UpdateMarkers();
    // a paused run: the window stays usable until Run, Step or Reset go on
    QEventLoop loop;
    pauseLoop_ = &loop;
    // The commands clear Paused before they call quit(); with Paused still set this loop would
    // start waiting again at once. Running is tested too, so a reset ends the wait.
    while (Paused && Running)
        loop.exec();
    pauseLoop_ = nullptr;
    UpdateMarkers();
}

// A call with the mode already set does nothing. That matters after a reset: DoProgramResetA ends
// the run mode first, and startRun asks for the same once execute() has returned.
void TTovScriptOptionsForm::SetRunMode(bool on) {
    if (Running == on)
        return;
    DebugLine = -1;
    Paused = false;
    Running = on;
    if (on) {
        Editor->setProperty("helpContext", kHelpEditorRunning);
    } else {
        StepMode = false;
        // The values are read once more at the end so that both lists show what the run left
        // behind.
        VarsPanel->Fill();
        RefreshLocals();
        Editor->setProperty("helpContext", kHelpEditor);
    }
    ProgramResetA->setEnabled(on);
    UpdateMarkers();
}

// Compiles, lists the variables, runs the script to its end and reports the result. With step set
// the run stops at the first line the hook reports; without it, at breakpoints only. The call
// returns when the script is over, pauses included.
void TTovScriptOptionsForm::startRun(bool step) {
    Pages->setCurrentWidget(ScriptsPage);
    if (!Compile())
        return;
    if (ActiveScript >= 0)
        Copy->State().Scripts[static_cast<size_t>(ActiveScript)].Compiled = true;
    // The names come from the compiled script, so the list is built after Compile(); during the
    // run RefreshLocals only updates these rows.
    FillLocals();
    VarsPanel->ResetA();
    // Lets the window show the new page and list now, because execute() keeps this thread busy
    // until it ends or pauses.
    QCoreApplication::processEvents();
    Interpreter &in = *Copy->State().Interpreter;
    SetRunMode(true);
    Paused = false;
    StepMode = step;
    in.setLineHook([this](const QString &, const QString &pos) { lineHook(pos); });
    // The form can be destroyed while execute() waits in a pause. The guarded pointer is then
    // null, and nothing of the form, including the interpreter reached through it, may be touched.
    QPointer<TTovScriptOptionsForm> self(this);
    bool ok = in.execute();
    if (!self)
        return;
    in.setLineHook({});
    SetRunMode(false);
    // This text stands unless the run succeeded. A run stopped by a reset keeps it but shows no
    // message box, since terminated is set.
    MessageMemo->setPlainText(QStringLiteral("Исключение в программе"));
    if (ok) {
        MessageMemo->setPlainText(step ? QStringLiteral("Выполнено!")
                                       : QStringLiteral("Выполнено за ") + QString::number(in.elapsedMilliseconds()) +
                                             QStringLiteral(" мс"));
    } else if (!in.runError().terminated) {
        // the error goes on to the application's handler
        const platform::script::RunError &e = in.runError();
        platform::showMessageBox(QStringLiteral("Ошибка"), QStringLiteral("%1 (строка %2)").arg(e.message).arg(e.line),
                                 platform::MessageIcon::Error, platform::MessageButtons::Ok, this);
    }
    DebugLine = -1;
    UpdateMarkers();
}

void TTovScriptOptionsForm::DoRunA() {
    // During a run the command means "go on": stepping is switched off, so the script runs to the
    // next breakpoint or to its end.
    if (Running) {
        Pages->setCurrentWidget(ScriptsPage);
        Paused = false;
        StepMode = false;
        if (pauseLoop_)
            pauseLoop_->quit();
        return;
    }
    startRun(false);
}

void TTovScriptOptionsForm::DoStepOverA() {
    // StepMode is left alone here. The pause that is being released has set it, so the hook stops
    // again at the next line.
    if (Running) {
        Pages->setCurrentWidget(ScriptsPage);
        Paused = false;
        if (pauseLoop_)
            pauseLoop_->quit();
        return;
    }
    startRun(true);
}

// Both calls are needed when the run is paused: quit() lets lineHook return into execute(), and
// terminate() makes the script end there instead of going on. The form leaves the run mode at
// once, before execute() has returned.
void TTovScriptOptionsForm::DoProgramResetA() {
    Paused = false;
    Copy->State().Interpreter->terminate();
    if (pauseLoop_)
        pauseLoop_->quit();
    SetRunMode(false);
}

// Breakpoints holds line numbers counting from 1, each at most once, as a second call for a line
// removes it. The number is not checked against the text; one past the last line gets no marker.
void TTovScriptOptionsForm::ToggleBreakpoint(int line) {
    auto it = std::find(Breakpoints.begin(), Breakpoints.end(), line);
    if (it == Breakpoints.end())
        Breakpoints.push_back(line);
    else
        Breakpoints.erase(it);
    UpdateMarkers();
}

void TTovScriptOptionsForm::UpdateMarkers() {
    Editor->markerDeleteAll();
    int lines = Editor->lines();
    long length = static_cast<long>(Editor->SendScintilla(QsciScintilla::SCI_GETLENGTH));
    for (int ind : {kWhiteTextIndicator, kRedTextIndicator}) {
        // The range calls of Scintilla work on the current indicator, so it has to be chosen
        // before each clear or fill.
        Editor->SendScintilla(QsciScintilla::SCI_SETINDICATORCURRENT, ind);
        Editor->SendScintilla(QsciScintilla::SCI_INDICATORCLEARRANGE, 0L, length);
    }
    auto colour = [&](int line, int marker, int indicator) {
        Editor->markerAdd(line - 1, marker);
        long start = static_cast<long>(Editor->SendScintilla(QsciScintilla::SCI_POSITIONFROMLINE, line - 1));
        // The end position leaves out the line break. An empty line gives a range of length 0, so
        // only its background is coloured.
        long end = static_cast<long>(Editor->SendScintilla(QsciScintilla::SCI_GETLINEENDPOSITION, line - 1));
        Editor->SendScintilla(QsciScintilla::SCI_SETINDICATORCURRENT, indicator);
        Editor->SendScintilla(QsciScintilla::SCI_INDICATORFILLRANGE, start, end - start);
    };
    for (int line = 1; line <= lines; ++line) {
        bool bp = std::find(Breakpoints.begin(), Breakpoints.end(), line) != Breakpoints.end();
        bool waiting = Running && line == DebugLine;
        if (Running) {
            if (waiting && bp) {
                colour(line, kWaitBreakMarker, kRedTextIndicator); // red on white
                Editor->markerAdd(line - 1, kGlyphMarker + 2);
            } else if (waiting) {
                colour(line, kWaitLineMarker, kWhiteTextIndicator); // white on blue
                Editor->markerAdd(line - 1, kGlyphMarker + 1);
            } else if (bp) {
                colour(line, kBreakLineMarker, kWhiteTextIndicator); // white on red
                Editor->markerAdd(line - 1, kGlyphMarker + 3);
            } else {
                Editor->markerAdd(line - 1, kGlyphMarker + 0);
            }
        } else if (bp) {
            colour(line, kBreakLineMarker, kWhiteTextIndicator);
            Editor->markerAdd(line - 1, kGlyphMarker + 5);
        }
    }
}

// Builds the rows that RefreshLocals and ChangeValue later use: the text in column 0 is the very
// name they hand to the interpreter. Variables appear under their own names and those of a user's
// routine as "Routine.variable", for example "Calc.i" for i in Calc.
void TTovScriptOptionsForm::FillLocals() {
    LocalsList->clear();
    Interpreter &in = *Copy->State().Interpreter;
    QStringList seen;
    auto skipName = [](const QString &n) {
        return n == u"0" || n.compare(u"Application", Qt::CaseInsensitive) == 0 ||
               n.compare(u"JVScript", Qt::CaseInsensitive) == 0;
    };
    auto isRoutineName = [](const QString &n) {
        // Only the first kScriptRoutineCount rows of the table are compared. The routines to be
        // hidden must stay at its start, or their parameters would show up among the user's
        // variables.
        for (int i = 0; i < kScriptRoutineCount; ++i)
            if (n.compare(QString::fromLatin1(LookupFunctions[i].Name), Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    auto add = [&](const QString &name) {
        // Names are compared without case, and the first one met stays. As the scope is walked
        // from its end, the later of two equal names is the one shown.
        if (seen.contains(name, Qt::CaseInsensitive))
            return;
        seen << name;
        auto *row = new QTreeWidgetItem(LocalsList);
        row->setText(0, name);
        row->setText(1, in.variableText(name).value_or(QStringLiteral("[значение недоступно]")));
    };
    std::vector<ScopeItem> items = in.scopeItems();
    // The reverse walk puts the items registered last at the top of the list.
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        if (it->kind == ScopeItem::Variable && !skipName(it->name)) {
            add(it->name);
        } else if (it->kind == ScopeItem::Routine && !isRoutineName(it->name) && !skipName(it->name)) {
            for (auto k = it->items.rbegin(); k != it->items.rend(); ++k)
                if (!skipName(k->name))
                    add(it->name + u'.' + k->name);
        }
    }
}

// Updates values but adds and removes no rows. The text in the list serves as the memory of the
// previous value: a row that differs from it is selected, and the last such row is made current
// and scrolled into view.
void TTovScriptOptionsForm::RefreshLocals() {
    Interpreter &in = *Copy->State().Interpreter;
    LocalsList->clearSelection();
    QTreeWidgetItem *last = nullptr;
    for (int i = 0; i < LocalsList->topLevelItemCount(); ++i) {
        QTreeWidgetItem *row = LocalsList->topLevelItem(i);
        QString v = in.variableText(row->text(0)).value_or(QStringLiteral("[не удалось получить!]"));
        if (v != row->text(1)) {
            row->setText(1, v);
            row->setSelected(true);
            last = row;
        }
    }
    if (last) {
        LocalsList->setCurrentItem(last);
        LocalsList->scrollToItem(last);
    }
}

// Works during a run only, so in practice while the script is paused.
void TTovScriptOptionsForm::ChangeValue() {
    if (!Running)
        return;
    QTreeWidgetItem *row = LocalsList->currentItem();
    if (!row)
        return;
    QString name = row->text(0), old = row->text(1);
    bool ok = false;
    QString answer = QInputDialog::getText(this, QStringLiteral("Изменение значения переменной"),
                                           name + QStringLiteral(" = "), QLineEdit::Normal, old, &ok);
    // An answer that differs from the old value in case alone counts as no change: "true" typed
    // over True does nothing. An empty answer counts as a cancel, so a value cannot be set to
    // nothing here.
    if (!ok || answer.isEmpty() || answer.compare(old, Qt::CaseInsensitive) == 0)
        return;
    if (answer == u"true")
        answer = QStringLiteral("True");
    else if (answer == u"false")
        answer = QStringLiteral("False");
    if (!Copy->State().Interpreter->setVariableText(name, answer)) {
        QMessageBox::critical(this, QStringLiteral("Ошибка"), QStringLiteral("Не удалось изменить значение переменной"));
        return;
    }
    // The value is read back, so the row shows what the interpreter holds and not what was typed.
    row->setText(1, Copy->State().Interpreter->variableText(name).value_or(QStringLiteral("[не удалось получить!]")));
}

// The tab's index must equal the script's index in Scripts, so this is called right after a
// push_back to that list. The guard covers the first tab, which becomes current on being added.
void TTovScriptOptionsForm::addScriptTab(const QString &name) {
    Filling = true;
    ScriptTabs->addTab(name);
    Filling = false;
}

// Stores the script's name and index in the event and shows the name in the row. Enabled is not
// touched, so binding from the menu or by a double click does not tick the event. Indices out of
// range are ignored.
void TTovScriptOptionsForm::BindEvent(int event, int script) {
    TScriptState &c = Copy->State();
    if (event < 0 || event >= kScriptEventCount || script < 0 || script >= static_cast<int>(c.Scripts.size()))
        return;
    TScriptEvent &ev = c.Events[static_cast<size_t>(event)];
    ev.ScriptName = c.Scripts[static_cast<size_t>(script)].ScriptName;
    ev.ScriptIndex = script;
    Filling = true;
    EventsList->topLevelItem(event)->setText(1, ev.ScriptName);
    Filling = false;
    CheckScripts();
}

// Ticking an event makes sure that it has a script. The name in the row is looked up, or the
// event's own name if the row has none. If no such script exists, one is created under the event's
// name and bound. Removing the tick only disables the event and keeps the binding.
void TTovScriptOptionsForm::EventChecked(int event, bool on) {
    if (event < 0 || event >= kScriptEventCount)
        return;
    TScriptState &c = Copy->State();
    TScriptEvent &ev = c.Events[static_cast<size_t>(event)];
    ev.Enabled = on;
    if (on) {
        QString name = EventsList->topLevelItem(event)->text(1);
        if (name.isEmpty())
            name = QString::fromLatin1(EventIDs[event]);
        int index = Copy->GetScriptIndex(name);
        if (index < 0) {
            TSingleScript s;
            TTovScript::InitScript(s);
            s.ScriptName = QString::fromLatin1(EventIDs[event]);
            c.Scripts.push_back(s);
            addScriptTab(s.ScriptName);
            // The script is passed on as an index, because push_back may move the elements and
            // leave a reference to one of them dangling.
            index = static_cast<int>(c.Scripts.size()) - 1;
        }
        BindEvent(event, index);
        // During a debug run the new script is created and bound, but the editor stays with the
        // script that is running.
        if (!Running) {
            StoreActiveScript();
            SetActiveScript(index);
        }
    }
    CheckScripts();
}

// Does what ticking the event does, creating the script if needed, but leaves the event's Enabled
// flag as it was.
void TTovScriptOptionsForm::EventDoubleClicked(int event) {
    if (event < 0 || event >= kScriptEventCount)
        return;
    QString name = EventsList->topLevelItem(event)->text(1);
    if (name.isEmpty())
        name = QString::fromLatin1(EventIDs[event]);
    TScriptState &c = Copy->State();
    int index = Copy->GetScriptIndex(name);
    if (index < 0) {
        TSingleScript s;
        TTovScript::InitScript(s);
        s.ScriptName = QString::fromLatin1(EventIDs[event]);
        c.Scripts.push_back(s);
        addScriptTab(s.ScriptName);
        index = static_cast<int>(c.Scripts.size()) - 1;
    }
    BindEvent(event, index);
    if (!Running) {
        StoreActiveScript();
        SetActiveScript(index);
    }
}

void TTovScriptOptionsForm::FillEventsMenu(QMenu &menu) {
    menu.addAction(AddScriptA);
    if (EventsList->currentItem())
        menu.addAction(UnBindScriptA);
    menu.addSeparator();
    const TScriptState &c = Copy->State();
    for (size_t i = 0; i < c.Scripts.size(); ++i) {
        int script = static_cast<int>(i);
        // The script's index is fixed when the menu is built, whereas the event row is read when
        // the entry is chosen.
        menu.addAction(c.Scripts[i].ScriptName, this, [this, script] {
            if (QTreeWidgetItem *row = EventsList->currentItem())
                BindEvent(EventsList->indexOfTopLevelItem(row), script);
        });
    }
}

void TTovScriptOptionsForm::FillEditorMenu(QMenu &menu) {
    QMenu *actions = menu.addMenu(QStringLiteral("Наименования действий"));
    actions->setObjectName(QStringLiteral("ActionNames"));
    for (int i = 0; i < kJVisionActionCount; ++i)
        actions->addAction(QString::fromUtf8(JVisionActions[i].Caption), this, [this, i] { InsertActionName(i); });
    menu.addAction(InserGUIDA);
    menu.addSeparator();
    menu.addAction(CompileA);
    menu.addAction(RunA);
    menu.addAction(ToggleBreakPointA);
}

void TTovScriptOptionsForm::InsertActionName(int action) {
    if (action < 0 || action >= kJVisionActionCount)
        return;
    // The name goes in with single quotes around it, ready for use as a string in the script.
    Editor->insert(u'\'' + QString::fromLatin1(JVisionActions[action].Name) + u'\'');
}

void TTovScriptOptionsForm::InsertMnemoGuid() {
    IJVMnemoDialog *d = ScriptsPackage().MnemoDialog;
    if (!d)
        return;
    try {
        // The dialog opens with the current mnemo's identifier. If it is cancelled or something
        // throws, the text stays as it was.
        TGUID id;
        d->GetCurrentMnemoID(id);
        if (!d->SelectMnemo(id))
            return;
        Editor->insert(id.toString());
    } catch (...) {
    }
}

// The themes belong to the package and not to the edited copy, so Cancel in this form does not
// take a change back.
void TTovScriptOptionsForm::ShowThemeEditor() {
    int tab = ThemeIndexOf(LanguageList->currentText());
    TScriptThemes &themes = ScriptsPackage().Themes;
    if (!ManageThemes(themes, tab))
        return;
    applyThemes();
    // Saving is an extra: without a settings node, or if writing fails, the new themes still apply
    // to this session.
    try {
        if (pugi::xml_node node = ScriptThemesNode())
            SaveThemesXML(themes, node);
    } catch (...) {
    }
    // applyThemes sets neither the paper nor the margin font; this call does that for the language
    // in use.
    ApplyLanguage(LanguageList->currentText());
}

void TTovScriptOptionsForm::ToggleFullScreen() {
    FullScreen = !FullScreen;
    // on: the script group fills the page; off: it returns to its place below the lists
    TopPart->setVisible(!FullScreen);
    FullScreenA->setIcon(style()->standardIcon(FullScreen ? QStyle::SP_TitleBarNormalButton : QStyle::SP_TitleBarMaxButton));
    FullScreenA->setToolTip(FullScreen ? QStringLiteral("Выйти из полноэкранного режима")
                                       : QStringLiteral("Перейти в полноэкранный режим"));
    // The action has already toggled itself if it was clicked; this brings it into line with
    // FullScreen. setChecked does not emit triggered, so the method is not entered again.
    FullScreenA->setChecked(FullScreen);
}

// Takes the part of the word left of the caret as the prefix and opens the list below it. The
// filter is set once here, because with the focus in the list further letters do not reach the
// editor.
void TTovScriptOptionsForm::ShowCompletion() {
    int line = 0, index = 0;
    Editor->getCursorPosition(&line, &index);
    QString text = Editor->text(line);
    int start = index;
    while (start > 0 && start <= text.size() && (text[start - 1].isLetterOrNumber() || text[start - 1] == u'_'))
        --start;
    Completion->Filter(text.mid(start, index - start));
    long pos = static_cast<long>(Editor->SendScintilla(QsciScintilla::SCI_GETCURRENTPOS));
    int x = static_cast<int>(Editor->SendScintilla(QsciScintilla::SCI_POINTXFROMPOSITION, 0L, pos));
    int y = static_cast<int>(Editor->SendScintilla(QsciScintilla::SCI_POINTYFROMPOSITION, 0L, pos));
    // The point is the top of the caret's line, so 18 pixels are added to leave that line visible
    // above the popup.
    Completion->move(Editor->viewport()->mapToGlobal(QPoint(x, y + 18)));
    Completion->show();
    Completion->List->setFocus();
}

// Shows the parameters of the call around the caret and highlights the current one. Outside a
// known call the tip is closed and the remembered row reset.
void TTovScriptOptionsForm::ShowParameterHint() {
    int line = 0, index = 0;
    Editor->getCursorPosition(&line, &index);
    QString text = Editor->text(line);
    // The editor returns the line with its line break, which is not part of what the user sees and
    // would shift the end of the text.
    if (text.endsWith(u'\n'))
        text.chop(1);
    int argument = 0;
    int row = FindHintRoutine(text, index + 1, argument);
    if (row < 0) {
        Editor->SendScintilla(QsciScintilla::SCI_CALLTIPCANCEL);
        shownHintRow_ = -1;
        return;
    }
    QStringList items = ParameterHintItems(row);
    QString tip = items.join(QStringLiteral(", "));
    QByteArray bytes = tip.toUtf8();
    long pos = static_cast<long>(Editor->SendScintilla(QsciScintilla::SCI_GETCURRENTPOS));
    // For the same routine an open tip is kept and only its highlight moves. The check for an
    // active tip is needed because Scintilla may have closed it since.
    if (row != shownHintRow_ || !Editor->SendScintilla(QsciScintilla::SCI_CALLTIPACTIVE))
        Editor->SendScintilla(QsciScintilla::SCI_CALLTIPSHOW, pos, bytes.constData());
    shownHintRow_ = row;
    // With more commas than parameters there is nothing to highlight.
    if (argument < items.size()) {
        int start = 0;
        // The highlight is given in UTF-8 bytes from the start of the tip. For the items "a :
        // string" and "b : integer", quotes included, the first takes 12 bytes and the separator
        // 2, so argument 1 runs from 14 to 27.
        for (int i = 0; i < argument; ++i)
            start += static_cast<int>((items[i] + QStringLiteral(", ")).toUtf8().size());
        int end = start + static_cast<int>(items[argument].toUtf8().size());
        Editor->SendScintilla(QsciScintilla::SCI_CALLTIPSETHLT, start, end);
    }
}

// Cancel, Esc and the window's close button lead here. The question comes only for changed scripts
// that an event names; other settings are dropped without one. Any answer but Yes keeps the dialog
// open and a debug run alive.
void TTovScriptOptionsForm::reject() {
    if (ScriptChanged) {
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Выход"),
                        QStringLiteral("Один или несколько скриптов были изменены! \n\rПри выходе все несохраненные "
                                       "данные будут потеряны.\n\rПродолжить?"),
                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, this);
        box.setObjectName(QStringLiteral("ExitQuestion"));
        if (box.exec() != QMessageBox::Yes)
            return;
    }
    // A paused run waits in its own event loop inside the dialog's loop, so it has to be ended
    // first for exec() to be able to return.
    if (Running)
        DoProgramResetA();
    QDialog::reject();
}

void TTovScriptOptionsForm::resizeEvent(QResizeEvent *e) { QDialog::resizeEvent(e); }

// Opens the dialog for the object and waits until it is closed. The result is true when the
// configuration was written to the object, so the caller learns whether it may have changed; a
// null object gives false.
bool LaunchScriptOptions(TTovScript *object) {
    if (!object)
        return false;
    TTovScriptOptionsForm form(object);
    form.exec();
    return form.Applied;
}
