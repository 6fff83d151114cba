#include "SelectDirectoryExt.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

#include "Screenshot.h"
#include "TempProject.h"

namespace {

// Runs act on the folder dialog once it is shown (rejecting it if act does not close it).
void whenShown(std::function<void(QFileDialog *)> act) {
    auto tries = std::make_shared<int>(0);
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [act, tries, poll] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog) {
            if (++*tries < 200)
                QTimer::singleShot(10, *poll);
            return;
        }
        act(dialog);
        if (dialog->isVisible())
            dialog->reject();
    };
    QTimer::singleShot(0, *poll);
}

} // namespace

TEST(SelectDirectoryExt, ChoosesAFolderStartingWhereAsked) {
    testing_support::TempFolder dir;
    QDir(QString::fromStdString(dir.path())).mkpath("start/inner");
    const QString start = QDir::cleanPath(QString::fromStdString(dir.path()) + "start");
    const QString inner = start + "/inner";
    QString folder = start;
    QString shownAt;
    bool dirsOnly = false, readOnly = true;
    whenShown([&](QFileDialog *d) {
        shownAt = d->directory().absolutePath();
        dirsOnly = d->testOption(QFileDialog::ShowDirsOnly);
        readOnly = d->testOption(QFileDialog::ReadOnly);
        EXPECT_EQ(d->windowTitle(), "Выберите папку");
        testing_support::grabToPng(d, "SelectDirectoryExt");
        d->selectFile(inner);
        static_cast<QDialog *>(d)->accept();
    });
    EXPECT_TRUE(SelectDirectoryExt("Выберите папку", "", folder,
                                   sdNewFolder | sdShowEdit | sdShowShares | sdNewUI | sdValidateDir));
    EXPECT_EQ(shownAt, start);
    EXPECT_TRUE(dirsOnly);
    EXPECT_FALSE(readOnly); // new folders allowed
    EXPECT_EQ(folder, inner);
}

TEST(SelectDirectoryExt, MissingStartFolderOpensAtTheRootAndCancelKeepsTheText) {
    testing_support::TempFolder dir;
    const QString root = QDir::cleanPath(QString::fromStdString(dir.path()));
    QString folder = root + "/does-not-exist";
    QString shownAt;
    bool dirsOnly = true, readOnly = false;
    whenShown([&](QFileDialog *d) {
        shownAt = d->directory().absolutePath();
        dirsOnly = d->testOption(QFileDialog::ShowDirsOnly);
        readOnly = d->testOption(QFileDialog::ReadOnly);
        d->reject();
    });
    EXPECT_FALSE(SelectDirectoryExt("Папка", root, folder, sdShowFiles));
    EXPECT_EQ(shownAt, root);
    EXPECT_FALSE(dirsOnly);
    EXPECT_TRUE(readOnly); // no new folders without sdNewFolder
    EXPECT_EQ(folder, root + "/does-not-exist");
}
