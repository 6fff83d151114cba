#pragma once
// The HMI's global objects: the colour, font, file and picture dialogs the host's dialog services
// show, the document of the extension settings, the screen cursors and the history of shown
// mimics. Created at start in this order, freed at the end.
#include "JVMOI.h"

#include <QString>
#include <QStringList>
#include <pugixml.hpp>

void CreateGlobVars();
void FreeGlobVars();

// The dialogs, each translucent or opaque by the options when it shows. True when confirmed.
bool GlobalSelectColor(TColor &color);
// The font dialog; without effects, strike-out, underline and colour stay as they were.
bool GlobalSelectFont(TFont &font, bool withEffects);
// The open dialog (picture: the picture dialog). filter in the "text|pattern|..." form; empty
// filter and title give the defaults; the chosen file's folder is the next start folder.
bool GlobalSelectFile(QString &fileName, const QString &filter, const QString &title, const QString &initialDir,
                      bool picture);
// "text|pattern|text|pattern" as a QFileDialog name filter list.
QStringList ConvertFileFilter(const QString &filter);
// The picture filter: every format Platform/Picture reads.
QString PictureFileFilter();

// The picture dialog's start folder ([Misc] PicturesInitialDir of the project options).
QString PicturesInitialDir();
void SetPicturesInitialDir(const QString &folder);

// The extension settings (Settings.xml of the project): inactive until the project open makes it
// active; a node of the root "Settings" by name, created when missing; an empty node while
// inactive or on an error.
pugi::xml_document &ExtensionSettingsDocument();
bool ExtensionSettingsActive();
void SetExtensionSettingsActive(bool active);
pugi::xml_node ExtensionSettingsNode(const QString &name);
bool ExtensionSettingsModified();
void SetExtensionSettingsModified(bool modified);

// The text forms of the GUIDs of the mimics shown, for the back and forward commands.
QStringList &MnemoHistory();

// Fills the screen cursor table (indexes 1 to 12) from the program's cursor pictures.
void LoadScreenCursors();
