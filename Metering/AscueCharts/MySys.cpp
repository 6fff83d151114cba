/*
 * Gives the program desktop helpers that share little with one another: window layouts and object
 * properties kept in text files, command-line lookup, clipboard keys, starting programs, error
 * texts and heap figures. Each save function has a load counterpart that finds its targets by
 * objectName, so names must stay the same between the two calls. File and format failures are
 * thrown as runtime_error with UTF-8 text, which the exception handlers here turn into a message
 * box. The heap report is the one part that keeps state between calls.
 */
#include "MySys.h"

#include "MyDiags.h"
#include "Platform/IniFile.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMetaProperty>
#include <QProcess>
#include <QTextStream>
#include <QThread>
#include <QWidget>

#include <cmath>
#include <malloc.h>

namespace {

// Produces UTF-8, the encoding RusExceptionMsg assumes when it turns what() back into a QString.
std::string u8(const QString &s) { return s.toStdString(); }

struct HeapStatus {
    // TotalAddrSpace, TotalUncommitted, TotalCommitted, TotalAllocated, TotalFree, FreeSmall,
    // FreeBig, Unused, Overhead, HeapErrorCode
    uint64_t v[10] = {};
};
// Snapshot of the previous MemAvailText call, against which the next call prints its differences.
HeapStatus g_oldHS; // TotalAddrSpace 0: never shown

// Maps glibc's counters to the ten slots. Blocks obtained by mmap (hblkhd) count as allocated,
// because freeing them returns them to the system. With arena 1000, hblkhd 500, uordblks 700 and
// fordblks 300, the total is 1500, allocated 1200 and free 300.
HeapStatus currentHeapStatus() {
    const struct mallinfo2 m = mallinfo2();
    HeapStatus h;
    h.v[0] = m.arena + m.hblkhd;           // TotalAddrSpace
    h.v[1] = m.fordblks;                   // TotalUncommitted: free in the arena
    h.v[2] = m.arena + m.hblkhd;           // TotalCommitted
    h.v[3] = m.uordblks + m.hblkhd;        // TotalAllocated
    h.v[4] = m.fordblks;                   // TotalFree
    h.v[5] = m.fsmblks;                    // FreeSmall: fastbin blocks
    // fordblks already includes the fastbin bytes, so this unsigned subtraction does not wrap.
    h.v[6] = m.fordblks - m.fsmblks;       // FreeBig
    h.v[7] = m.keepcost;                   // Unused: releasable top
    h.v[8] = 0;                            // Overhead: not counted by glibc
    h.v[9] = 0;
    return h;
}

} // namespace

// Stores the list of child names in one section and each child's geometry in a section named after
// the child. Windows therefore need distinct, non-empty object names to get their own places back.
// A null area still writes the file, with an empty active name and no children.
void SaveMDIDesktop(QMdiArea *area, const QString &FileName) {
    platform::IniFile ini(u8(FileName), platform::IniFile::Encoding::Utf8);
    // Reading the old file first keeps its unrelated sections; the result is ignored because the
    // file may not exist yet.
    ini.load();
    // Without this, ChildN keys from a save with more windows would survive and be restored by the
    // next load.
    ini.eraseSection("MDIChilds");
    QMdiSubWindow *active = area ? area->activeSubWindow() : nullptr;
    ini.writeString("ActiveMDI", "Name", active ? u8(active->objectName()) : std::string());
    const QList<QMdiSubWindow *> children = area ? area->subWindowList(QMdiArea::CreationOrder) : QList<QMdiSubWindow *>();
    for (int i = static_cast<int>(children.size()) - 1; i >= 0; --i) {
        QMdiSubWindow *c = children[i];
        const std::string name = u8(c->objectName());
        ini.writeString("MDIChilds", "Child" + std::to_string(i), name);
        ini.writeInteger(name, "Top", c->y());
        ini.writeInteger(name, "Left", c->x());
        ini.writeInteger(name, "Height", c->height());
        ini.writeInteger(name, "Width", c->width());
    }
    std::string error;
    if (!ini.save(&error))
        throw std::runtime_error("Не удалось записать " + u8(FileName) + ": " + error);
}

// Moves windows that already exist and creates none, so the caller must open and name them first;
// saved names without a window are skipped. A null area returns before the file is looked at,
// while a missing or unreadable file throws.
void LoadMDIDesktop(QMdiArea *area, const QString &FileName) {
    if (!area)
        return;
    platform::IniFile ini(u8(FileName), platform::IniFile::Encoding::Utf8);
    if (!QFile::exists(FileName))
        throw std::runtime_error("Файл " + u8(FileName) + " не найден");
    if (!ini.load())
        throw std::runtime_error("Не удалось прочитать " + u8(FileName));
    const QList<QMdiSubWindow *> children = area->subWindowList(QMdiArea::CreationOrder);
    auto find = [&](const std::string &name) -> QMdiSubWindow * {
        for (int i = static_cast<int>(children.size()) - 1; i >= 0; --i)
            if (u8(children[i]->objectName()) == name)
                return children[i];
        return nullptr;
    };
    for (const std::string &key : ini.keys("MDIChilds")) {
        const std::string name = ini.readString("MDIChilds", key);
        QMdiSubWindow *c = find(name);
        if (!c)
            continue;
        // The current inner size feeds the defaults for missing keys: a widget 1000 wide gets a
        // width of 800.
        const QSize client = c->widget() ? c->widget()->size() : c->size();
        const int top = static_cast<int>(ini.readInteger(name, "Top", 0));
        const int left = static_cast<int>(ini.readInteger(name, "Left", 0));
        const int h = static_cast<int>(ini.readInteger(name, "Height", static_cast<int>(client.height() * 0.8)));
        const int w = static_cast<int>(ini.readInteger(name, "Width", static_cast<int>(client.width() * 0.8)));
        c->setGeometry(left, top, w, h);
    }
    QMdiSubWindow *active = find(ini.readString("ActiveMDI", "Name"));
    if (!active) {
        // Stacking order lists the topmost window last, so that one becomes active when the saved
        // name matches nothing.
        const QList<QMdiSubWindow *> z = area->subWindowList(QMdiArea::StackingOrder);
        if (!z.isEmpty())
            active = z.last();
    }
    if (active) {
        active->raise();
        area->setActiveSubWindow(active);
    }
}

// Decides by the name alone, ignoring case, without asking the system.
bool IsOLEObjectInstalled(const QString &ProgID) { return ProgID.compare(QLatin1String("Excel.Application"), Qt::CaseInsensitive) == 0; }

bool IsOLEObjectLaunched(const QString &) { return false; }

// Returns the text after the first case-insensitive match of Prm, cut before the N-th counted
// space. For "/f a b c" with "/f", N = 1 gives " a" and N = 2 gives " a b"; the leading space
// stays. With too few spaces the whole rest is returned, and N = 0 returns Prm in the caller's
// spelling as a sign that it was found.
QString SearchPrm(const QString &S, const QString &Prm, uint16_t N) {
    const int at = static_cast<int>(S.indexOf(Prm, 0, Qt::CaseInsensitive));
    if (Prm.isEmpty() || at < 0)
        return {};
    if (N == 0)
        return Prm;
    const QString rest = S.mid(at + Prm.size());
    // Up to the N-th space counted from the second character of the rest.
    int spaces = 0;
    // Starting at 1 skips a space directly after the parameter, which would otherwise end the
    // result before its first word.
    for (int i = 1; i < rest.size(); ++i)
        if (rest[i] == QLatin1Char(' ') && ++spaces == N)
            return rest.left(i);
    return rest;
}

// Matches arguments by prefix, ignoring case. N = 0 returns the last match whole; otherwise the
// result is built from the first match without its prefix plus up to N - 1 following arguments.
// For "/fa" followed by "b", Prm "/f" and N = 2 give "a b " with a trailing space. A null list
// means the arguments of the process, program name included.
QString SearchParam(const QString &Prm, uint16_t N, const QStringList *arguments) {
    const QStringList args = arguments ? *arguments : QCoreApplication::arguments();
    QString last;
    int first = -1;
    for (int i = 0; i < args.size(); ++i)
        if (args[i].startsWith(Prm, Qt::CaseInsensitive)) {
            if (first < 0)
                first = i;
            last = args[i];
        }
    if (first < 0)
        return {};
    if (N == 0)
        return last;
    QString r = args[first].mid(Prm.size());
    for (int i = first + 1; i < args.size() && i < first + N; ++i)
        r += QLatin1Char(' ') + args[i] + QLatin1Char(' ');
    return r;
}

// Works on the current cell of the focused item view, not on Sender, which is merely checked for
// null. Key is set to 0 once a shortcut is recognised, even if the cell is read-only, so the
// caller can tell that it was consumed.
void MyClipboard(QWidget *Sender, int &Key, Qt::KeyboardModifiers Shift) {
    QWidget *focus = QApplication::focusWidget();
    if (!Sender || !focus)
        return;
    auto *view = qobject_cast<QAbstractItemView *>(focus);
    if (!view || !view->model())
        return;
    const QModelIndex cur = view->currentIndex();
    if (!cur.isValid())
        return;
    // Dropping other flags such as the keypad one lets Insert and Delete on the numeric pad match
    // too. The exact comparison below rejects combinations such as Ctrl+Shift+C.
    const Qt::KeyboardModifiers m = Shift & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    const bool ctrl = m == Qt::ControlModifier, shift = m == Qt::ShiftModifier;
    QClipboard *cb = QApplication::clipboard();
    if ((ctrl && Key == Qt::Key_Insert) || (ctrl && Key == Qt::Key_C)) {
        cb->setText(cur.data(Qt::EditRole).toString());
        Key = 0;
    } else if ((shift && Key == Qt::Key_Insert) || (ctrl && Key == Qt::Key_V)) {
        if (cur.flags() & Qt::ItemIsEditable)
            view->model()->setData(cur, cb->text(), Qt::EditRole);
        Key = 0;
    } else if ((shift && Key == Qt::Key_Delete) || (ctrl && Key == Qt::Key_X)) {
        cb->setText(cur.data(Qt::EditRole).toString());
        if (cur.flags() & Qt::ItemIsEditable)
            view->model()->setData(cur, QString(), Qt::EditRole);
        Key = 0;
    }
}

// Posts one key press per QChar. The event queue takes ownership of the events, and the control
// receives them after control returns to the event loop, not during this call.
void InlineString(QWidget *Control, const QString &S) {
    if (!Control)
        return;
    for (QChar ch : S)
        QCoreApplication::postEvent(Control, new QKeyEvent(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch)));
}

// Splits the line into program and arguments without a shell, so pipes and redirections are not
// interpreted. True means the process was started, not that it succeeded; it runs detached and
// outlives this QProcess object. Failures are shown to the user here, so callers need not report
// them again.
bool ExecProg(const QString &CommandLine, Qt::WindowState) {
    QStringList parts = QProcess::splitCommand(CommandLine);
    QString error;
    if (parts.isEmpty()) {
        error = QStringLiteral("пустая командная строка");
    } else {
        const QString program = parts.takeFirst();
        QProcess p;
        p.setProgram(program);
        p.setArguments(parts);
        if (p.startDetached())
            return true;
        error = p.errorString();
    }
    MsgError(QStringLiteral("Ошибка выполнения команды:\n\r\"") + CommandLine + QStringLiteral("\"") + error);
    return false;
}

// Keeps the interface alive while waiting, so slots and timers run inside this call and may
// re-enter the caller. Returns the time really spent, which can exceed the request when a handler
// is slow.
uint32_t Delay(uint32_t Milliseconds) {
    QElapsedTimer t;
    t.start();
    while (static_cast<uint64_t>(t.elapsed()) < Milliseconds) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return static_cast<uint32_t>(t.elapsed());
}

// Replaces known exception types with fixed texts and falls back to what(), read as UTF-8.
QString RusExceptionMsg(const std::exception &E) {
    if (dynamic_cast<const std::bad_alloc *>(&E))
        return QStringLiteral("Нехватка динамической памяти.");
    if (dynamic_cast<const EOutOfResources *>(&E))
        return QStringLiteral("Нехватка системных ресурсов.");
    if (dynamic_cast<const EInvalidPointer *>(&E))
        return QStringLiteral("Недопустимый указатель.");
    if (dynamic_cast<const EGPFault *>(&E))
        return QStringLiteral("Общая ошибка защиты.");
    if (dynamic_cast<const EStackFault *>(&E))
        return QStringLiteral("Ошибка стека.");
    if (dynamic_cast<const EPageFault *>(&E))
        return QStringLiteral("Ошибка страницы.");
    if (dynamic_cast<const EInvalidOpCode *>(&E))
        return QStringLiteral("Неопределенная инструкция процессора.");
    return QString::fromUtf8(E.what());
}

void MyOnException(const QObject *Sender, const std::exception &E) {
    const QString prefix = Sender && !Sender->objectName().isEmpty()
                               ? QStringLiteral("Компонент ") + Sender->objectName() + QStringLiteral(": ")
                               : QString();
    MsgError(prefix + RusExceptionMsg(E));
}

void MyOnException(const char *ClassName, const std::exception &E) {
    MsgError(QStringLiteral("Объект класса ") + QString::fromLatin1(ClassName) + QStringLiteral(":: ") +
             RusExceptionMsg(E));
}

// Throws on an empty list, where min_element would return end() and dereferencing it would be
// undefined.
int32_t MinInteger(const std::vector<int32_t> &values) {
    if (values.empty())
        throw std::invalid_argument("MinInteger: empty array");
    return *std::min_element(values.begin(), values.end());
}

// Drops the fraction towards zero: from 10.75 to 12.5 gives 1, and the reverse gives -1. It counts
// full units elapsed, not midnights crossed.
int32_t DaysSinceTill(double Since, double Till) { return static_cast<int32_t>(std::trunc(Till - Since)); }

QString MemAvailText() {
    const HeapStatus cur = currentHeapStatus();
    // A zero total marks the first call; taking the current figures as the baseline then prints no
    // differences.
    if (g_oldHS.v[0] == 0)
        g_oldHS = cur;
    const char *names[10] = {"TotalAddrSpace", "TotalUncommitted", "TotalCommitted", "TotalAllocated", "TotalFree",
                             "FreeSmall",      "FreeBig",          "Unused",         "Overhead",       "HeapErrorCode"};
    const QString nl = QStringLiteral("\n\r");
    auto line = [&](int i, int indent) {
        QString t = QString(indent, QLatin1Char(' ')) + QLatin1String(names[i]) + QLatin1Char(' ') + QString::number(cur.v[i]);
        // The signed casts let a decrease show as negative: 8192 falling to 4096 prints "
        // (-4096)".
        if (cur.v[i] != g_oldHS.v[i])
            t += QStringLiteral(" (") +
                 QString::number(static_cast<int64_t>(cur.v[i]) - static_cast<int64_t>(g_oldHS.v[i])) + QLatin1Char(')');
        return t + nl;
    };
    QString t = QStringLiteral("Память ОС:") + nl + line(0, 4) + line(2, 4) + line(1, 4) +
                QStringLiteral("Динамическая память приложения:") + nl + line(3, 4) + line(4, 4) + line(7, 8) +
                line(5, 8) + line(6, 8) + line(8, 4);
    g_oldHS = cur;
    return t;
}

void ShowMemAvail() {
    // Declared outside the try so that the handler can still show the report if MsgInfo throws.
    QString text;
    try {
        text = MemAvailText();
        MsgInfo(text);
    } catch (const std::exception &e) {
        MsgError(text + QStringLiteral("\n\r") + QString::fromUtf8(e.what()));
    }
}

// Searches the top-level widgets of this process for an exact title, leaving out the active window
// so that a caller does not find itself.
QWidget *GetAppWnd(const QString &Caption) {
    QWidget *own = QApplication::activeWindow();
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w != own && !w->parentWidget() && w->windowTitle() == Caption && w->isVisible())
            return w;
    return nullptr;
}

bool FindApplication(const QString &Caption) { return GetAppWnd(Caption) != nullptr; }

void DeleteComponents(QObject *Form) {
    if (!Form)
        return;
    // The list is read afresh on each pass, because a deleted child removes itself from it and its
    // destructor may delete siblings too; a stored iterator would dangle.
    while (!Form->children().isEmpty())
        delete Form->children().first();
}

namespace {

constexpr qint64 kMaxComponentFile = 16 * 1024 * 1024;
// Limits the nesting accepted on loading; the root counts as one level.
constexpr int kMaxComponentDepth = 64;

// Keeps a value on one line, as the loader splits the file at line feeds. The surrounding quotes
// also protect leading and trailing spaces from the loader's trimming.
QString escapeText(const QString &s) {
    QString r;
    for (QChar c : s) {
        if (c == QLatin1Char('\\'))
            r += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\n'))
            r += QStringLiteral("\\n");
        else if (c == QLatin1Char('\r'))
            r += QStringLiteral("\\r");
        else if (c == QLatin1Char('\''))
            r += QStringLiteral("\\'");
        else
            r += c;
    }
    return QLatin1Char('\'') + r + QLatin1Char('\'');
}

// Reverses escapeText and returns false when the outer quotes are missing. A backslash before a
// character other than n or r yields that character, which covers both the escaped backslash and
// the escaped quote.
bool unescapeText(const QString &s, QString &out) {
    if (s.size() < 2 || !s.startsWith(QLatin1Char('\'')) || !s.endsWith(QLatin1Char('\'')))
        return false;
    out.clear();
    for (int i = 1; i < s.size() - 1; ++i) {
        QChar c = s[i];
        if (c == QLatin1Char('\\') && i + 1 < s.size() - 1) {
            const QChar n = s[++i];
            out += n == QLatin1Char('n') ? QChar('\n') : n == QLatin1Char('r') ? QChar('\r') : n;
        } else {
            out += c;
        }
    }
    return true;
}

// Writes an object's header, its properties and then its named children recursively, closing with
// "end". The indentation is for readers; the loader trims it.
void writeObject(QTextStream &out, const QObject *o, int depth) {
    const QString pad(depth * 2, QLatin1Char(' '));
    out << pad << "object " << (o->objectName().isEmpty() ? QStringLiteral("_") : o->objectName()) << ": "
        << o->metaObject()->className() << "\n";
    const QMetaObject *mo = o->metaObject();
    for (int i = 0; i < mo->propertyCount(); ++i) {
        const QMetaProperty p = mo->property(i);
        // objectName is left out because the header line already carries it.
        if (!p.isStored() || !p.isWritable() || qstrcmp(p.name(), "objectName") == 0)
            continue;
        const QVariant v = p.read(o);
        if (!v.canConvert<QString>())
            continue;
        out << pad << "  " << p.name() << " = " << escapeText(v.toString()) << "\n";
    }
    // Unnamed children are skipped with their whole subtree, since the loader could not find them
    // again.
    for (const QObject *c : o->children())
        if (!c->objectName().isEmpty())
            writeObject(out, c, depth + 1);
    out << pad << "end\n";
}

} // namespace

void SaveComponentToTextFile(const QObject *Component, const QString &FileName) {
    if (!Component)
        throw std::invalid_argument("SaveComponentToTextFile: no object");
    QFile f(FileName);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        throw std::runtime_error("Не удалось создать файл " + u8(FileName) + ": " + u8(f.errorString()));
    QTextStream out(&f);
    out.setEncoding(QStringConverter::Utf8);
    writeObject(out, Component, 0);
    // Write errors show up in f.error() after the buffered text has gone to the file, so the flush
    // must come before the check.
    out.flush();
    if (f.error() != QFile::NoError)
        throw std::runtime_error("Не удалось записать файл " + u8(FileName));
}

// Applies saved properties to an existing object tree, creating nothing. The stack holds the open
// objects, its top receiving the property lines. Unknown children and properties are skipped, but
// malformed lines throw. Values are set as they are read, so those before a bad line stay applied.
void LoadComponentFromTextFile(QObject *Component, const QString &FileName) {
    if (!Component)
        throw std::invalid_argument("LoadComponentFromTextFile: no object");
    QFile f(FileName);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        throw std::runtime_error("Не удалось открыть файл " + u8(FileName) + ": " + u8(f.errorString()));
    if (f.size() > kMaxComponentFile)
        throw std::runtime_error("Файл " + u8(FileName) + " слишком велик");
    // The read is bounded as well, in case the file grows after the size check.
    const QString text = QString::fromUtf8(f.read(kMaxComponentFile + 1));
    const QStringList lines = text.split(QLatin1Char('\n'));
    std::vector<QObject *> stack;
    int lineNo = 0;
    // Throws on every call, so the code after a failed check can rely on the condition, such as a
    // non-empty stack.
    auto fail = [&](const char *why) {
        throw std::runtime_error("Ошибка в строке " + std::to_string(lineNo) + " файла " + u8(FileName) + ": " + why);
    };
    for (const QString &raw : lines) {
        ++lineNo;
        const QString line = raw.trimmed();
        if (line.isEmpty())
            continue;
        if (line.startsWith(QLatin1String("object "))) {
            if (stack.size() >= static_cast<size_t>(kMaxComponentDepth))
                fail("слишком глубокая вложенность");
            // Takes the name up to the colon: "object Foo: QLabel" gives "Foo". The class is not
            // compared.
            const QString name = line.mid(7).section(QLatin1Char(':'), 0, 0).trimmed();
            // The outermost object stands for Component whatever its saved name, so a file can be
            // loaded into an object named differently.
            if (stack.empty()) {
                stack.push_back(Component);
            } else {
                QObject *child = nullptr;
                if (stack.back())
                    for (QObject *c : stack.back()->children())
                        if (c->objectName() == name) {
                            child = c;
                            break;
                        }
                stack.push_back(child); // an unknown child: its lines are read and skipped
            }
        } else if (line == QLatin1String("end")) {
            if (stack.empty())
                fail("лишний end");
            stack.pop_back();
        } else {
            // The first " = " is the separator, so the value may contain another: in text = 'a =
            // b' it is found at 4 and the value starts at 7.
            const int eq = static_cast<int>(line.indexOf(QLatin1String(" = ")));
            if (eq <= 0 || stack.empty())
                fail("неверная строка");
            QString value;
            if (!unescapeText(line.mid(eq + 3), value))
                fail("неверное значение");
            // Checked after the value is parsed, so a badly quoted value is reported even inside a
            // skipped child.
            QObject *o = stack.back();
            if (!o)
                continue;
            const QByteArray name = line.left(eq).toLatin1();
            const int pi = o->metaObject()->indexOfProperty(name.constData());
            if (pi < 0)
                continue; // only the properties the object declares
            QMetaProperty p = o->metaObject()->property(pi);
            if (!p.isWritable())
                continue;
            // The file holds text, so it is converted to the property's own type before writing.
            QVariant v(value);
            if (!v.convert(p.metaType()))
                fail("значение не подходит свойству");
            p.write(o, v);
        }
    }
    if (!stack.empty())
        fail("нет end");
}
