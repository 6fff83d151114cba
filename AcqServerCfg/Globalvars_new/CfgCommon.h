#pragma once
// Small functions shared by the configurator's windows, and the configurator's settings of the
// events binding.
#include <string>

class QWidget;
class QAbstractItemView;
class TEvents;

// The events binding as the configurator sets it before connecting: group 0 "SDDMainGroup"
// ("Конфигуратор СДД"), message mode 3, the top owner window, the given lock, an empty group
// password.
void SetConfiguratorEventsSettings(TEvents &events, void *criticalSection);
// The binding whose table drivers get while it is initialised (null: none).
void SetConfiguratorEvents(TEvents *events);
TEvents *ConfiguratorEvents();

void BringWindowToFront(QWidget *window);
void EnableChildControls(QWidget *parent, bool enabled, bool recursive);
void RepaintVisibleRows(QAbstractItemView *view);
// Deletes file + the new extension, then renames (move) or copies the file to it; false when the
// file does not exist or that fails.
bool BackupFile(const std::string &file, const std::string &newExtension, bool move);
// FileDescription of the file's version block; the file name without its extension when empty.
std::string GetFileDescription(const std::string &file);
void SelectFirstListItem(QAbstractItemView *view);
void SelectFirstTreeNode(QAbstractItemView *view);
