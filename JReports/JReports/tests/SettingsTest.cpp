// The settings dialog driven as a person would, JReports.ini compared byte for byte, and the values
// read back by a fresh start-up.
#include "JReportsFixture.h"
#include "Jrpsparams.h"

#include "Platform/Cp1251.h"
#include "Screenshot.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QKeyEvent>
#include <QTimer>
#include <QtTest/QTest>

namespace jreports_test {
namespace {

// Drives the settings dialog through its own widgets and compares the places where a value shows
// up: the global variables, the bytes of the INI file and the widgets of a newly made dialog.
// drive() plays one visit to the dialog, iniBytes() tells what reached the disk, and restart()
// resets the process state and reads the settings again, so what is checked after it comes from
// the file. The order in the main test is therefore drive, check the globals and the bytes,
// restart, check once more.
class SettingsTest : public BuilderTest {
  protected:
    QString ini() const { return SettingsFile(); }
    QByteArray iniBytes() const {
        QFile f(ini());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
    }
    // A start-up on the project reads the values again (OneCopy as the user's face reads it).
    void restart() {
        // The reset goes first so that it cannot undo the project path set next, and the path has
        // to be in place before the two reads.
        ResetProcessState();
        ProjectFile = project->projectFile();
        ReadOneCopy();
        ReadSettings();
    }
    // Opens the dialog, lets the person act, then presses the button.
    void drive(const std::function<void(TfrmJRpsParams &)> &act, bool ok) {
        // The dialog is shown, not executed, so no nested event loop runs: act works on it
        // directly and the state can be checked right after the click.
        TfrmJRpsParams dlg;
        dlg.show();
        act(dlg);
        QTest::mouseClick(ok ? dlg.BtnOk : dlg.BtnCncl, Qt::LeftButton);
        EXPECT_FALSE(dlg.isVisible());
        EXPECT_EQ(dlg.result(), ok ? QDialog::Accepted : QDialog::Rejected);
    }
    // The expected file: CRLF line ends, texts in single quotes, flags as 1 or 0, all in code page
    // 1251. So "нет", six bytes in this UTF-8 source, must be three bytes in the file.
    static QByteArray fileOf(const char *empty, const char *sep, bool affirm, bool one) {
        return QByteArray::fromStdString(platform::toCp1251(std::string("[JRpsParams]\r\nEmptyDataSymb='") + empty +
                                                            "'\r\nExpTxtDevider='" + sep + "'\r\nAffirmDelAlg=" +
                                                            (affirm ? "1" : "0") + "\r\nOneCopy=" + (one ? "1" : "0") +
                                                            "\r\n"));
    }
};

// Select-all and Delete empty the field first, so an empty text leaves it empty: the loop then
// does not run at all.
void retype(QLineEdit *edit, const QString &text) {
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    for (QChar c : text) {
        if (c == '\t')
            edit->insert(QStringLiteral("\t")); // a pasted TAB (the key moves the focus)
        else {
            // A typed character of any script, as the keyboard delivers it.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            // The line edit inserts the text an event carries, so the key code may stay unknown.
            // This is what lets Cyrillic letters through, which have no key of their own in a
            // simple key click.
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(edit, &press);
            QApplication::sendEvent(edit, &release);
        }
    }
}

TEST_F(SettingsTest, TheDialogWritesAllFourKeysAndAFreshStartReadsThem) {
    // This test has written no settings of its own yet, so the four checks below pin the values
    // used when nothing is stored.
    restart();
    EXPECT_EQ(EmptyDataSymb, "");
    EXPECT_EQ(ExpTxtDevider, "\t");
    EXPECT_TRUE(AffirmDelAlg);
    EXPECT_TRUE(OneCopy);
    // The cases run in this order and each starts from what the one before left. The second clears
    // the deletion question, the third sets it again and clears the one-copy flag, and the fourth
    // sets that flag again, so both boxes are clicked in both directions.
    struct Case {
        const char *name;
        QString empty, sep;
        bool affirm, one;
        QByteArray file;
    } cases[] = {
        {"a dash and the TAB kept", "-", "\t", true, true, fileOf("-", "\t", true, true)},
        {"a single blank and a pasted TAB", " ", "\t", false, true, fileOf(" ", "\t", false, true)},
        {"an empty separator, one copy cleared", "нет", "", true, false, fileOf("нет", "", true, false)},
        {"backslash and t stay two characters", "", "\\t", true, true, fileOf("", "\\t", true, true)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        drive(
            [&](TfrmJRpsParams &d) {
                retype(d.EdEmptyDataSymb, c.empty);
                retype(d.EdExpTxtDevider, c.sep);
                // A click toggles the box, so it is made only when the state differs. The point
                // lies near the left edge because a check box reacts only over its mark and label,
                // and the middle of a wide one may be blank.
                if (d.ChBoxAffirmDelAlg->isChecked() != c.affirm)
                    QTest::mouseClick(d.ChBoxAffirmDelAlg, Qt::LeftButton, {}, QPoint(5, d.ChBoxAffirmDelAlg->height() / 2));
                if (d.ChBoxOneCopy->isChecked() != c.one)
                    QTest::mouseClick(d.ChBoxOneCopy, Qt::LeftButton, {}, QPoint(5, d.ChBoxOneCopy->height() / 2));
            },
            true);
        // In force at once, the file as written, the same after a restart.
        EXPECT_EQ(EmptyDataSymb, c.empty);
        EXPECT_EQ(ExpTxtDevider, c.sep);
        EXPECT_EQ(AffirmDelAlg, c.affirm);
        EXPECT_EQ(OneCopy, c.one);
        EXPECT_EQ(iniBytes(), c.file);
        // From here on a value that lived only in memory would show as a difference.
        restart();
        EXPECT_EQ(EmptyDataSymb, c.empty);
        EXPECT_EQ(ExpTxtDevider, c.sep);
        EXPECT_EQ(AffirmDelAlg, c.affirm);
        EXPECT_EQ(OneCopy, c.one);
        // The dialog opens on the values as they are.
        TfrmJRpsParams again;
        // This dialog is never shown, so its constructor alone has to fill the widgets.
        EXPECT_EQ(again.EdEmptyDataSymb->text(), c.empty);
        EXPECT_EQ(again.EdExpTxtDevider->text(), c.sep);
        EXPECT_EQ(again.ChBoxAffirmDelAlg->isChecked(), c.affirm);
        EXPECT_EQ(again.ChBoxOneCopy->isChecked(), c.one);
    }
}

TEST_F(SettingsTest, CancelChangesNothingAndOtherSectionsStay) {
    project->writeText("JReports/JReports.ini",
                       "[Events]\r\nGroupPassword='секрет'\r\n[JRpsParams]\r\nEmptyDataSymb='?'\r\n[Algorithms]\r\n"
                       "MaxTableRows=500\r\n");
    restart();
    const QByteArray before = iniBytes();
    // The field is changed before Cancel, so the checks below prove that the edit is dropped both
    // in memory and on disk.
    drive([](TfrmJRpsParams &d) { retype(d.EdEmptyDataSymb, "изменено"); }, false);
    EXPECT_EQ(EmptyDataSymb, "?");
    EXPECT_EQ(iniBytes(), before);
    drive([](TfrmJRpsParams &d) { retype(d.EdExpTxtDevider, ";"); }, true);
    // The three keys the section lacked are added behind the one it had, inside [JRpsParams] and
    // not at the end of the file. The two flags were never touched and are written with the values
    // in force, 1 and 1.
    EXPECT_EQ(iniBytes(), QByteArray::fromStdString(platform::toCp1251(
                              "[Events]\r\nGroupPassword='секрет'\r\n[JRpsParams]\r\nEmptyDataSymb='?'\r\n"
                              "ExpTxtDevider=';'\r\nAffirmDelAlg=1\r\nOneCopy=1\r\n[Algorithms]\r\nMaxTableRows=500\r\n")));
    restart();
    EXPECT_EQ(MaxTableRows, 500);
    EXPECT_EQ(ExpTxtDevider, ";");
}

TEST_F(SettingsTest, AFileThatCannotBeWrittenIsReportedAndTheValuesStayInForce) {
    // The file's place is taken by a folder: nothing can replace it, whatever the account.
    QDir().mkpath(SettingsFile());
    // drive() also checks the result here: the dialog still closes as accepted although the save
    // fails.
    drive([](TfrmJRpsParams &d) { retype(d.EdEmptyDataSymb, "-"); }, true);
    EXPECT_EQ(EmptyDataSymb, "-");
    EXPECT_TRUE(boxed("JReports - Ошибка!: Ошибка при сохранении параметров в файл '" + SettingsFile().toStdString() +
                      "':\n"))
        << "the user learns the values will not survive a restart";
    // The failed save must not have removed or replaced the folder.
    EXPECT_TRUE(QFileInfo(SettingsFile()).isDir());
}

TEST_F(SettingsTest, TheMenuItemOpensTheDialog) {
    start();
    ASSERT_TRUE(main->MJRpsParams->isEnabled());
    bool seen = false;
    // The timer is set before trigger(), which does not return while the modal dialog is open; the
    // lambda then runs inside the dialog's own event loop.
    QTimer::singleShot(0, [&] {
        auto *d = qobject_cast<TfrmJRpsParams *>(QApplication::activeModalWidget());
        // A failed ASSERT leaves only the lambda, not the test, so seen is set after it and
        // checked at the end.
        ASSERT_NE(d, nullptr);
        seen = true;
        EXPECT_EQ(d->windowTitle(), "Параметры");
        EXPECT_EQ(d->LblEmptyDataSymb->text(), "Символ в случае отсутствия данных");
        EXPECT_EQ(d->LblExpTxtDevider->text(), "Разделитель для экспорта в текстовый файл");
        EXPECT_EQ(d->ChBoxAffirmDelAlg->text(), "Подтверждение удаления алгоритмов");
        EXPECT_EQ(d->ChBoxOneCopy->text(), "Запрещать запуск второй копии приложения");
        EXPECT_EQ(d->ChBoxOneCopy->toolTip(), "Запрещать запуск второй копии приложения с одним и тем же проектом");
        EXPECT_EQ(d->BtnOk->text(), "ОК");
        EXPECT_EQ(d->BtnCncl->text(), "Отмена");
        EXPECT_EQ(d->minimumSize(), d->maximumSize()) << "fixed border";
        EXPECT_FALSE(testing_support::grabToPng(d, "JReports_settings").empty());
        // The dialog has to be closed from in here, or trigger() would never come back.
        QTest::mouseClick(d->BtnCncl, Qt::LeftButton);
    });
    main->MJRpsParams->trigger();
    EXPECT_TRUE(seen);
}

} // namespace
} // namespace jreports_test
