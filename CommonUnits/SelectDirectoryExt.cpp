#include "SelectDirectoryExt.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

bool SelectDirectoryExt(const QString &caption, const QString &root, QString &folder, TSelectDirExtOpts options,
                        QWidget *parent) {
    QString start = folder;
    if (!start.isEmpty() && !QFileInfo(start).isDir())
        start.clear();
    if (start.isEmpty())
        start = root;
    QFileDialog dialog(parent, caption, start);
    dialog.setObjectName("SelectDirectoryExt");
    dialog.setFileMode(QFileDialog::Directory);
    QFileDialog::Options o;
    if (!options.testFlag(sdShowFiles))
        o |= QFileDialog::ShowDirsOnly;
    if (!options.testFlag(sdNewFolder))
        o |= QFileDialog::ReadOnly; // no "new folder" button
    dialog.setOptions(o);
    if (!root.isEmpty())
        dialog.setSidebarUrls({QUrl::fromLocalFile(root)});
    while (dialog.exec() == QDialog::Accepted) {
        const QStringList chosen = dialog.selectedFiles();
        if (chosen.isEmpty())
            return false;
        const QString result = QDir::toNativeSeparators(QDir::cleanPath(chosen.first()));
        if (options.testFlag(sdValidateDir) && !QFileInfo(result).isDir())
            continue; // ask again
        folder = result;
        return true;
    }
    return false;
}
