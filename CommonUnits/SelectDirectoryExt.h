#pragma once
// Folder dialog with the options of the shell's folder browser.
#include <QFlags>
#include <QString>

class QWidget;

enum TSelectDirExtOpt {
    sdNewFolder = 0x01,  // the user may create folders
    sdShowEdit = 0x02,   // an edit line for the folder name
    sdShowShares = 0x04, // network places (no meaning here)
    sdNewUI = 0x08,      // the resizable dialog (always)
    sdShowFiles = 0x10,  // files are listed too
    sdValidateDir = 0x20 // only an existing folder is accepted
};
Q_DECLARE_FLAGS(TSelectDirExtOpts, TSelectDirExtOpt)
Q_DECLARE_OPERATORS_FOR_FLAGS(TSelectDirExtOpts)

// Shows the folder dialog starting at folder (cleared first when it does not exist; at root then).
// True when the user chose a folder, which folder then holds; on cancel folder stays as it was.
bool SelectDirectoryExt(const QString &caption, const QString &root, QString &folder, TSelectDirExtOpts options,
                        QWidget *parent = nullptr);
