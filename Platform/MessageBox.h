#pragma once
// A message box when a GUI application runs (from any thread), a log line otherwise.
#include <QString>

class QWidget;

namespace platform {

enum class MessageIcon { Information, Warning, Error, Question };
enum class MessageButtons { Ok, OkCancel, YesNo };
// Result: 1 Ok/Yes, 0 Cancel/No (always 1 without a GUI).
int showMessageBox(const QString &caption, const QString &text, MessageIcon icon = MessageIcon::Error,
                   MessageButtons buttons = MessageButtons::Ok, QWidget *parent = nullptr);
// True when a QApplication (widgets) exists in this process.
bool guiAvailable();

} // namespace platform
