#pragma once
// Qt's own texts (the standard buttons of message boxes and button boxes, the file, colour, font,
// print and page set-up dialogs) in the system's language, Russian.
namespace platform {

// Installs Qt's Russian translation "qtbase" from Qt's translations folder into the application.
// Every program with a window calls it at start, once the QApplication exists; a second call does
// nothing. False (and one warning in the log naming the folder) when the translation cannot be
// loaded: Qt's texts then stay in English.
bool installQtTranslations();

} // namespace platform
