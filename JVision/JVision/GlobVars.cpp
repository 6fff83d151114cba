/*
 * Keeps the program-wide objects in one function-local instance that the accessors hand out by
 * reference or value. CreateGlobVars() brings it to a clean state and loads the cursors;
 * FreeGlobVars() empties it. The extension settings are reachable by node only while their active
 * flag is set, and creating a node marks the document as modified. The filter conversion at the
 * end keeps no state.
 */
#include "GlobVars.h"

#include "ProjectOptions.h"
#include "XmlFiles.h"

#include <QBitmap>
#include <QCursor>
#include <QDir>
#include <QPixmap>

namespace {

struct TGlobVars {
    pugi::xml_document extensionSettings;
    bool extensionSettingsActive = false;
    bool extensionSettingsModified = false;
    QStringList mnemoHistory;
};

TGlobVars &globals() {
    static TGlobVars g;
    return g;
}

// The cursor pictures with their hot spots.
struct CursorPicture {
    int index;
    const char *resource;
    int hotX, hotY;
};
constexpr CursorPicture kCursors[] = {
    {1, "CURSORINF", 1, 1},      {2, "CURSORINF1", 1, 1},     {3, "CURSORAN", 1, 1},
    {4, "CURSORDIS", 1, 1},      {5, "CURSORANUPR", 1, 1},    {6, "CURSORDISUPR", 1, 1},
    {7, "CURSORAC", 1, 1},       {8, "CURSORDC", 1, 1},       {9, "CURSORHAND", 10, 2},
    {10, "CURSORHANDRUN", 10, 2}, {11, "CURSORACWAIT", 1, 1}, {12, "CURSORHANDMOVE", 15, 15},
};

} // namespace

// The program's pictures and sounds live in a static library: its resources are brought in here.
static void initResources() { Q_INIT_RESOURCE(JVision); }

void CreateGlobVars() {
    // First, because the cursor pictures are read from these resources.
    initResources();
    TGlobVars &g = globals();
    g.extensionSettings.reset();
    g.extensionSettingsActive = false;
    g.extensionSettingsModified = false;
    LoadScreenCursors();
    g.mnemoHistory.clear();
}

void FreeGlobVars() {
    TGlobVars &g = globals();
    g.mnemoHistory.clear();
    // Nodes handed out earlier refer to this document's memory and must not be used after the
    // reset.
    g.extensionSettings.reset();
    g.extensionSettingsActive = false;
}

QString PicturesInitialDir() { return ProjectOptions().PicturesInitialDir; }
void SetPicturesInitialDir(const QString &folder) { ProjectOptions().PicturesInitialDir = folder; }

pugi::xml_document &ExtensionSettingsDocument() { return globals().extensionSettings; }
bool ExtensionSettingsActive() { return globals().extensionSettingsActive; }
void SetExtensionSettingsActive(bool active) { globals().extensionSettingsActive = active; }
bool ExtensionSettingsModified() { return globals().extensionSettingsModified; }
void SetExtensionSettingsModified(bool modified) { globals().extensionSettingsModified = modified; }

pugi::xml_node ExtensionSettingsNode(const QString &name) {
    TGlobVars &g = globals();
    // While inactive nothing is created, so a lookup before the project is open cannot alter the
    // document.
    if (!g.extensionSettingsActive || name.isEmpty())
        return {};
    try {
        pugi::xml_node root = g.extensionSettings.document_element();
        if (!root)
            root = g.extensionSettings.append_child("Settings");
        const QByteArray n = name.toUtf8();
        pugi::xml_node node = root.child(n.constData());
        if (!node) {
            node = root.append_child(n.constData());
            // Only a created node marks the document here; a caller that changes an existing node
            // has to set the flag itself.
            g.extensionSettingsModified = true;
        }
        return node;
    } catch (...) {
        return {};
    }
}

QStringList &MnemoHistory() { return globals().mnemoHistory; }

void LoadScreenCursors() {
    // Repeated here so that the function also works when called on its own; registering the same
    // resources twice does no harm.
    initResources();
    for (const CursorPicture &c : kCursors) {
        const QPixmap pixmap(QStringLiteral(":/JVision/cursors/") + QLatin1String(c.resource) + QStringLiteral(".png"));
        // A picture that fails to load is skipped, and its index keeps the cursor it had.
        if (!pixmap.isNull())
            JVMOI::SetScreenCursor(c.index, QCursor(pixmap, c.hotX, c.hotY));
    }
}

QStringList ConvertFileFilter(const QString &filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    // Takes the parts in pairs; a last text without a pattern is dropped.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        // "Images (*.png)|*.png;*.jpg" becomes "Images (*.png *.jpg)".
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        QString text = parts[i];
        // "All (*.*)" already names its patterns; the dialog wants them in brackets at the end.
        if (text.contains(QLatin1Char('(')))
            text = text.left(text.indexOf(QLatin1Char('('))).trimmed();
        out.append(text + QStringLiteral(" (") + patterns.trimmed() + QStringLiteral(")"));
    }
    // Text without any bar is not in the paired form and is passed on as it is.
    if (out.isEmpty() && !filter.isEmpty())
        out.append(filter);
    return out;
}
