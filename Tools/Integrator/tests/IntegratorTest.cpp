// The launcher on temporary projects, with fake programs in a temporary launcher folder, the
// settings store and the data folder in temporary folders.
#include "IntegratorMain.h"
#include "ProjectFileType.h"

#include "CommonUnits/AcqServerInstance.h"
#include "CommonUnits/ZolvarProjectFile.h"
#include "FreePort.h"
#include "Platform/Cp1251.h"
#include "Platform/MessageBox.h"
#include "Platform/Settings.h"
#include "Platform/SingleInstance.h"
#include "RunProgram.h"
#include "Screenshot.h"
#include "TempProject.h"
#include "TestEnv.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTcpServer>
#include <QTest>
#include <gtest/gtest.h>

using namespace integrator;
using platform::MessageAnswer;
using testing_support::LogCapture;

namespace {

// Types the text as key presses (letters outside ASCII as keys with their text).
void typeText(QWidget *w, const QString &text) {
    for (QChar c : text) {
        // The char overload of keyClick derives the key from the character, which works for ASCII.
        // A letter such as 'Н' (U+041D) has no such key and goes out as an unknown key that
        // carries its text.
        if (c.unicode() < 128)
            QTest::keyClick(w, char(c.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

QString q(const std::string &s) { return QString::fromStdString(s); }

// A file that cannot be opened reads as empty, so a missing file and an empty one look the same.
// recorded() relies on this while no program has written the record yet.
std::string readFile(const QString &path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll().toStdString();
}

// Creates the parent folders first, so tests can name nested paths freely. A failed ASSERT leaves
// only this function; the calling test goes on.
void writeFile(const QString &path, const std::string &bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes.data(), qint64(bytes.size()));
}

// A minimal project in code page 1251 with CRLF line ends. The title is given in UTF-8 and
// converted together with the rest.
std::string projectBytes(const std::string &title) {
    return platform::toCp1251("VERAN project file\r\n[Info]\r\nProjectName=" + title +
                              "\r\n[Options]\r\nUseEvents=1\r\nUseLogging=1\r\n");
}

// Gives each test its own settings, data folder, projects folder and launcher folder filled with
// fake programs. A test prepares files and the recent list, calls start() and then acts on the
// form; what the form launches is read back from the record file through recorded(). Message box
// answers are queued before the action that asks, because the question comes up inside that
// action.
class Integrator : public ::testing::Test {
  protected:
    void SetUp() override {
        platform::clearMessageAnswers();
        oldData_ = qgetenv("XDG_DATA_HOME");
        // Redirected before a form exists, because the form registers the project file type under
        // this folder when it starts.
        qputenv("XDG_DATA_HOME", QByteArray::fromStdString(dataHome.path()));
        // File names are appended to this path directly, so it has to end with a slash.
        launcher = q(launcherDir.path());
        record = launcher + "record.txt";
        // None of these fakes belongs to the "Отчеты" tile; the tile test uses that one as the
        // program that is not installed.
        for (const char *program : {"JWizard", "ZuzudazSetup", "JEvents", "JNetCfg", "JLoggerCfg", "AcqServer",
                                    "JVision", "JEventsCom"})
            fakeProgram(program);
    }
    void TearDown() override {
        // The form goes before the data folder variable is put back, so nothing it does while
        // closing reaches the user's real folder.
        if (form) {
            form->close();
            form.reset();
        }
        qputenv("XDG_DATA_HOME", oldData_);
        platform::clearMessageAnswers();
    }
    // A program that appends its name and its arguments, one a line, to the record file.
    void fakeProgram(const QString &name) {
        const QString path = launcher + name;
        // The braces send the whole entry through one append, and the closing dot marks it
        // complete. JEvents started with a project and -config leaves four lines: JEvents, the
        // project path, -config and the dot.
        writeFile(path, ("#!/bin/sh\n{ echo \"" + name + "\"; for a in \"$@\"; do echo \"$a\"; done; echo .; } >> '" +
                         record + "'\n")
                            .toStdString());
        // A newly written file has no execute permission, and without it the launcher could not
        // start the script.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // The record file's lines once it holds the given number of entries (bounded wait).
    QStringList recorded(int entries) {
        QStringList lines;
        QTest::qWaitFor(
            [&] {
                // Skipping empty parts drops the piece after the last newline; an empty argument
                // would vanish as well. Entries are counted by their dots, so an argument that is
                // itself a dot would count as an end. After a timeout the lines read so far are
                // returned and the caller's comparison fails.
                lines = q(readFile(record)).split('\n', Qt::SkipEmptyParts);
                return lines.count(".") >= entries;
            },
            10000);
        return lines;
    }
    QString makeProject(const QString &relative, const std::string &title) {
        const QString path = q(projects.path()) + relative;
        writeFile(path, projectBytes(title));
        // The canonical path exists only once the file does, so it is taken after writing. Tests
        // compare it with CurrentFile and with the recent list, which hold paths in this form.
        return QFileInfo(path).canonicalFilePath();
    }
    void saveRecent(const QVector<TRecentProject> &list) {
        // The list is stored flat, file and title in turn: two projects make four strings. An
        // empty list is written too and so clears what an earlier pass left.
        QStringList values;
        for (const TRecentProject &r : list)
            values << r.File << r.Title;
        platform::RegistryKey key(kRecentKey);
        key.write(kRecentValue, values);
        key.sync();
    }
    void start(const QStringList &args = {"Integrator"}) {
        form = std::make_unique<TMainForm>(args, launcher);
        form->show();
        // The startup project is opened during the first activation, so the form's state can be
        // checked only after the flag has dropped. As in writeFile, a failure here returns from
        // start() alone.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !form->FirstActivation; }, 5000));
    }
    void restart(const QStringList &args = {"Integrator"}) {
        form->close();
        // The old form is destroyed before start() builds the next one. Assigning over it would
        // keep two forms alive at once, since make_unique runs before the old pointer is released.
        form.reset();
        start(args);
    }
    QStringList recentFiles() const {
        QStringList out;
        for (const TRecentProject &r : form->Recent)
            out << r.File;
        return out;
    }
    // A click on the check box's indicator.
    static void clickBox(QCheckBox *box) {
        // The point is 6 pixels from the left edge, on the indicator. The middle of a box
        // stretched wider than its text can lie outside the part that reacts to a click.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
    }
    void clickTile(const QString &label) {
        TOsGroupBox *tile = form->Tile(label);
        ASSERT_NE(tile, nullptr) << label.toStdString();
        // The tile's parent is its tab page; it must be the current one for the tile to be visible
        // and take the click.
        form->pcMain->setCurrentWidget(tile->parentWidget());
        // The mouse's arrival is sent by hand, since the real pointer does not move in the test.
        // The matching leave event below returns the tile to its resting state before the next
        // click.
        QEnterEvent enter(QPointF(5, 5), tile->mapToGlobal(QPointF(5, 5)), tile->mapToGlobal(QPointF(5, 5)));
        QApplication::sendEvent(tile, &enter);
        QTest::mouseClick(tile, Qt::LeftButton, {}, tile->rect().center());
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(tile, &leave);
    }

    testing_support::PrivateSettings settings;
    // Declared before the form, so the folders and the settings are destroyed after it.
    testing_support::TempFolder dataHome, launcherDir, projects;
    QString launcher, record;
    std::unique_ptr<TMainForm> form;
    QByteArray oldData_;
};

TEST_F(Integrator, TheFirstActivationOpensTheArgumentThenTheDefaultThenTheFirstRecent) {
    const QString arg = makeProject("a/arg.vpr", "Аргумент");
    const QString def = makeProject("d/def.vpr", "По умолчанию");
    const QString rec = makeProject("r/rec.vpr", "Недавний");
    struct Case {
        bool withArg, withDefault, withRecent;
        QString expected;
    };
    // Each case takes away the strongest remaining source. With no argument but both others
    // present, def.vpr opens although rec.vpr heads the recent list; with nothing left, the form
    // stays without a project.
    for (const Case &c : {Case{true, true, true, arg}, Case{false, true, true, def}, Case{false, false, true, rec},
                          Case{false, false, false, QString()}}) {
        SCOPED_TRACE(c.expected.toStdString());
        // The settings last through the whole loop, so the default is written in each pass; an
        // empty string clears the one set before.
        SetDefaultProjectFile(c.withDefault ? def.toStdString() : std::string());
        saveRecent(c.withRecent ? QVector<TRecentProject>{{rec, "Недавний"}} : QVector<TRecentProject>{});
        start(c.withArg ? QStringList{"Integrator", arg} : QStringList{"Integrator"});
        EXPECT_EQ(form->CurrentFile, c.expected);
        if (c.expected.isEmpty()) {
            EXPECT_EQ(form->windowTitle(), "ВЕРАН Интегратор - Проект не задан");
            // Without a project the first and the last tab stay usable, while the two between
            // them, which need a project, are disabled.
            EXPECT_TRUE(form->pcMain->isTabEnabled(0));
            EXPECT_FALSE(form->pcMain->isTabEnabled(1));
            EXPECT_FALSE(form->pcMain->isTabEnabled(2));
            EXPECT_TRUE(form->pcMain->isTabEnabled(3));
            EXPECT_EQ(form->memDescription->toPlainText(), "проект не задан");
            EXPECT_FALSE(form->memDescription->isEnabled());
            EXPECT_FALSE(form->chkDefault->isVisible());
            EXPECT_TRUE(form->cbTitle->lineEdit()->isReadOnly());
            testing_support::grabToPng(form.get(), "Integrator-no-project");
        } else {
            // Opening puts the project at the top of the list even when it was not listed before,
            // as with the argument and the default here.
            EXPECT_EQ(form->Recent.first().File, c.expected);
            EXPECT_TRUE(form->pcMain->isTabEnabled(1));
            EXPECT_TRUE(form->pcMain->isTabEnabled(2));
            // The box is ticked only when the open project is the stored default, not whenever a
            // default exists.
            EXPECT_EQ(form->chkDefault->isChecked(), c.expected == def);
        }
        form->close();
        form.reset();
    }
}

TEST_F(Integrator, AMissingArgumentProjectAsksToBeRemovedFromTheList) {
    const QString kept = makeProject("k.vpr", "Оставшийся");
    const QString gone = q(projects.path()) + "gone.vpr";
    for (MessageAnswer answer : {MessageAnswer::No, MessageAnswer::Yes}) {
        // Written again in each pass so that both answers begin with the same two entries.
        saveRecent({{kept, "Оставшийся"}, {gone, "Пропавший"}});
        // Queued before start(), because the missing file is noticed and asked about during the
        // first activation.
        platform::queueMessageAnswer(answer);
        LogCapture log;
        start({"Integrator", gone});
        EXPECT_TRUE(log.contains("Интегратор ВЕРАН: Ошибка доступа к файлу проекта '" + gone.toStdString() +
                                 "'.\n\rУдалить проект из списка?"))
            << log.all();
        // With either answer nothing is opened: the form does not fall back to the remaining
        // project in the list.
        EXPECT_TRUE(form->CurrentFile.isEmpty());
        EXPECT_EQ(recentFiles(), answer == MessageAnswer::Yes ? QStringList{kept} : QStringList({kept, gone}));
        form->close();
        form.reset();
    }
}

TEST_F(Integrator, OpeningAListedProjectMovesItToTheTopAndCaseMakesAnotherProject) {
    // Needs a file system that tells letter case apart; otherwise the second file would overwrite
    // the first and both names would mean one project.
    const QString a = makeProject("p/Proj.vpr", "Первый");
    const QString b = makeProject("p/proj.vpr", "Второй"); // differs from the first only in letter case
    const QString c = makeProject("q/c.vpr", "Третий");
    saveRecent({{a, "Первый"}, {b, "Второй"}, {c, "Третий"}});
    start();
    EXPECT_EQ(form->CurrentFile, a);
    // The first recent project is opened from the top, so the order does not change.
    EXPECT_EQ(recentFiles(), (QStringList{a, b, c}));
    ASSERT_TRUE(form->OpenProject(c));
    // The opened entry moves to the front and the others keep their order: a, b, c becomes c, a,
    // b, and opening b next gives b, c, a.
    EXPECT_EQ(recentFiles(), (QStringList{c, a, b}));
    // Another spelling of the same path is the same entry.
    ASSERT_TRUE(form->OpenProject(q(projects.path()) + "p/../p/./proj.vpr"));
    EXPECT_EQ(recentFiles(), (QStringList{b, c, a}));
    EXPECT_EQ(form->cbTitle->currentText(), "Второй");
    EXPECT_EQ(form->cbFile->currentText(), b);
    EXPECT_EQ(form->windowTitle(), "ВЕРАН Интегратор - Второй");
    // Picking an entry of a drop-down opens that project.
    form->cbTitle->setCurrentIndex(2);
    emit form->cbTitle->activated(2);
    EXPECT_EQ(form->CurrentFile, a);
    // The current project always sits in row 0 after an open, and that row is shown in bold.
    EXPECT_EQ(form->cbFile->itemData(0, Qt::FontRole).value<QFont>().bold(), true);

    // The list comes back after a restart in its order.
    restart({"Integrator"});
    EXPECT_EQ(recentFiles(), (QStringList{a, b, c}));
    EXPECT_EQ(form->Recent[1].Title, "Второй");
}

TEST_F(Integrator, RenamingRewritesOnlyTheTitleLine) {
    // The spaces around an equals sign, the comment line and the braces are there to be kept: a
    // rewrite that parsed the file and wrote it out anew would be likely to change them.
    const std::string original = platform::toCp1251(
        "VERAN project file\r\n[Info]\r\nProjectName=Старое\r\n[Options]\r\nUseEvents=1\r\nUseLogging=1\r\n"
        "PollingPeriod = 500\r\n[JVision]\r\n; мнемосхемы\r\nStartMnemo={12}\r\n");
    const QString file = q(projects.path()) + "r.vpr";
    writeFile(file, original);
    start({"Integrator", file});
    QLineEdit *edit = form->cbTitle->lineEdit();

    // An empty title is restored before any question.
    platform::clearMessageAnswers();
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClick(edit, Qt::Key_Return);
    // Counted from the clearing above, so this shows that an empty title brings up no question at
    // all.
    EXPECT_EQ(platform::messageBoxesAsked(), 0);
    EXPECT_EQ(form->cbTitle->currentText(), "Старое");

    // No undoes the edit.
    platform::queueMessageAnswer(MessageAnswer::No);
    // With the whole text selected, the first typed letter replaces the old title.
    edit->selectAll();
    typeText(edit, "Новое");
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(form->cbTitle->currentText(), "Старое");
    // A refused change leaves the file untouched byte for byte, besides restoring the text in the
    // box.
    EXPECT_EQ(readFile(file), original);

    platform::queueMessageAnswer(MessageAnswer::Yes);
    LogCapture log;
    edit->selectAll();
    typeText(edit, "Новое");
    QTest::keyClick(edit, Qt::Key_Return);
    // Message boxes reach the log as caption, colon and text, which is how the tests read the
    // wording of a question.
    EXPECT_TRUE(log.contains("Интегратор ВЕРАН: Изменить название проекта \"Старое\"\n\rна \"Новое\"?")) << log.all();
    std::string expected = original;
    const std::string from = platform::toCp1251("ProjectName=Старое"), to = platform::toCp1251("ProjectName=Новое");
    // Only the bytes of the title line are exchanged. In code page 1251 a letter is one byte, so
    // 18 bytes become 17 and the rest of the file moves up by one.
    expected.replace(expected.find(from), from.size(), to);
    EXPECT_EQ(readFile(file), expected);
    EXPECT_EQ(form->CurrentTitle, "Новое");
    EXPECT_EQ(form->Recent.first().Title, "Новое");
    EXPECT_EQ(form->windowTitle(), "ВЕРАН Интегратор - Новое");
}

TEST_F(Integrator, TheDefaultProjectQuestionsNameBothProjects) {
    const QString a = makeProject("a.vpr", "Альфа");
    const QString b = makeProject("b.vpr", "Бета");
    // The default and the opened project differ, so the question has to name both; the argument
    // given to start() wins over the default.
    SetDefaultProjectFile(a.toStdString());
    saveRecent({{b, "Бета"}, {a, "Альфа"}});
    start({"Integrator", b});
    EXPECT_FALSE(form->chkDefault->isChecked());
    {
        // The click has already ticked the box when the question appears, so a refusal must untick
        // it as well as leave the stored default alone.
        platform::queueMessageAnswer(MessageAnswer::No);
        LogCapture log;
        clickBox(form->chkDefault);
        EXPECT_TRUE(log.contains("Интегратор ВЕРАН: Назначить 'Бета' (" + b.toStdString() +
                                 ") проектом по умолчанию вместо 'Альфа' (" + a.toStdString() + ") ?"))
            << log.all();
        EXPECT_FALSE(form->chkDefault->isChecked());
        EXPECT_EQ(q(GetDefaultProjectFile()), a);
    }
    platform::queueMessageAnswer(MessageAnswer::Yes);
    clickBox(form->chkDefault);
    EXPECT_TRUE(form->chkDefault->isChecked());
    EXPECT_TRUE(form->chkDefault->font().bold());
    EXPECT_EQ(q(GetDefaultProjectFile()), b);
    {
        // The box is ticked now, so the same click asks for the opposite: to drop the default
        // without naming a successor.
        platform::queueMessageAnswer(MessageAnswer::Yes);
        LogCapture log;
        clickBox(form->chkDefault);
        EXPECT_TRUE(log.contains("Интегратор ВЕРАН: Отменить назначение 'Бета' (" + b.toStdString() +
                                 ") проектом по умолчанию ?\n\r(ВЕРАН останется без проекта по умолчанию.)"))
            << log.all();
        // An empty stored path is what stands for having no default project.
        EXPECT_TRUE(GetDefaultProjectFile().empty());
        EXPECT_FALSE(form->chkDefault->isChecked());
    }
}

TEST_F(Integrator, TheDescriptionIsSavedAndReloadedAndTheMemoChangesColour) {
    const QString file = makeProject("d/desc.vpr", "Описанный");
    start({"Integrator", file});
    // With no description file the memo shows a notice with the path it looked for, next to the
    // project file.
    EXPECT_EQ(form->memDescription->toPlainText().toStdString(),
              "Не найден файл описания проекта:\n" + QFileInfo(file).absolutePath().toStdString() + "/Descript.prj");
    EXPECT_EQ(form->memDescription->palette().color(QPalette::Base), TMainForm::kMemoColor);
    testing_support::grabToPng(form.get(), "Integrator-project");
    form->memDescription->setFocus();
    // Focus arrives through the window system's events, not inside setFocus(), so it is awaited
    // before the colour is checked or keys are sent.
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->memDescription->hasFocus(); }, 2000));
    EXPECT_EQ(form->memDescription->palette().color(QPalette::Base), QApplication::palette().color(QPalette::Base));
    form->memDescription->selectAll();
    typeText(form->memDescription, "Котельная");
    QTest::keyClick(form->memDescription, Qt::Key_Return);
    typeText(form->memDescription, "№ 2");
    // Queued before the focus moves on, since leaving a changed memo is what raises the question.
    platform::queueMessageAnswer(MessageAnswer::Yes);
    LogCapture log;
    form->cbTitle->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form->memDescription->hasFocus(); }, 2000));
    EXPECT_TRUE(log.contains("Кoнфигуратор ВЕРАН: Сохранить описание проекта?")) << log.all();
    EXPECT_EQ(form->memDescription->palette().color(QPalette::Base), TMainForm::kMemoColor);
    // The memo's line feeds are saved as CRLF, and the last line gets an end too, although none
    // was typed after it.
    EXPECT_EQ(readFile(QFileInfo(file).absolutePath() + "/Descript.prj"), platform::toCp1251("Котельная\r\n№ 2\r\n"));
    restart({"Integrator", file});
    // The line end closing the file does not come back as an empty third line, so loading and
    // saving again would not let the text grow.
    EXPECT_EQ(form->memDescription->toPlainText(), "Котельная\n№ 2");

    // No reloads the file.
    form->memDescription->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->memDescription->hasFocus(); }, 2000));
    typeText(form->memDescription, "лишнее");
    platform::queueMessageAnswer(MessageAnswer::No);
    form->cbTitle->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form->memDescription->hasFocus(); }, 2000));
    EXPECT_EQ(form->memDescription->toPlainText(), "Котельная\n№ 2");
}

TEST_F(Integrator, ADroppedFolderOpensItsFirstProjectFile) {
    // Made before a.vpr, so picking the first project by name and picking the oldest give
    // different results.
    makeProject("drop/b.vpr", "Б");
    const QString a = makeProject("drop/a.vpr", "А");
    const QString other = makeProject("other.txt", "Текстовый");
    start();
    // Plays a whole drag: the form has to accept the entering drag before the drop is sent.
    // sendEvent returns after handling, so the local mime data outlives its use.
    auto drop = [&](const QList<QUrl> &urls) {
        QMimeData data;
        data.setUrls(urls);
        QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(form.get(), &enter);
        EXPECT_TRUE(enter.isAccepted());
        QDropEvent event(QPointF(100, 100), Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(form.get(), &event);
        EXPECT_TRUE(event.isAccepted());
    };
    // Two items are dropped together and only the first, the folder, decides what is opened.
    drop({QUrl::fromLocalFile(q(projects.path()) + "drop"), QUrl::fromLocalFile(other)});
    EXPECT_EQ(form->CurrentFile, a);
    // A file is opened whatever its extension.
    drop({QUrl::fromLocalFile(other)});
    EXPECT_EQ(form->CurrentFile, other);
}

TEST_F(Integrator, TilesStartTheProgramsWithTheProject) {
    // The space in the path shows that it is passed as one argument: split in two, it would take
    // two lines in the record.
    const QString file = makeProject("with space/t.vpr", "Плитки");
    start({"Integrator", file});
    // The registration is awaited before the record is removed. Otherwise its entry could arrive
    // later and be counted as the first tile's.
    recorded(1); // the events server's registration at start
    QFile::remove(record);
    // A port nobody listens on keeps the server tile from asking about a running server.
    form->ControlPort = testing_support::freeTcpPort();
    struct Case {
        const char *tile;
        QStringList lines;
    };
    const Case cases[] = {
        {"Рабочие станции", {"JNetCfg", file, "."}},
        {"Регистрация событий", {"JEvents", file, "-config", "."}},
        {"Просмотр событий", {"JEvents", file, "."}},
        {"Права пользователей", {"ZuzudazSetup", file, "."}},
        {"Базы данных истории", {"JLoggerCfg", file, "."}},
        {"Визуализация", {"JVision", file, "."}},
        {"Сервер сбора данных", {"AcqServer", file, "."}},
        {"Новый проект", {"JWizard", "."}},
    };
    // Waiting for entry n before the next click keeps the entries in the order of the clicks.
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tile);
        clickTile(c.tile);
        const QStringList lines = recorded(++n);
        // Only the newest entry is compared, cut from the end. After the second tile there are 3 +
        // 4 = 7 lines, and the last 4 start at index 3.
        EXPECT_EQ(lines.mid(lines.size() - int(c.lines.size())), c.lines);
    }
    // A program that is not installed.
    LogCapture log;
    clickTile("Отчеты");
    EXPECT_TRUE(log.contains("Интегратор ВЕРАН: Извините, но этот модуль не включен в состав установленной у вас "
                             "версии системы ВЕРАН."))
        << log.all();
    // Documents open through the desktop when they exist.
    QList<QUrl> opened;
    // Replaces the desktop's opener with one that notes the address, so no viewer starts during
    // the test.
    form->OpenDocument = [&](const QUrl &u) {
        opened << u;
        return true;
    };
    // The help folder lies beside the launcher folder, outside the temporary one, so the file is
    // removed by hand further down.
    writeFile(launcher + "../Help/Veran.chm", "help");
    log.clear();
    clickTile("Справочная система");
    clickTile("Руководство пользователя");
    // Only the help file exists. The user manual is missing and gives the same message as a
    // missing program, counted once because the log was cleared after the previous one.
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0], QUrl::fromLocalFile(QDir::cleanPath(launcher + "../Help/Veran.chm")));
    EXPECT_EQ(log.count("Интегратор ВЕРАН: Извините, но этот модуль не включен"), 1) << log.all();
    QFile::remove(launcher + "../Help/Veran.chm");
    for (const char *page : {"Настройки", "Модули", "Помощь"}) {
        form->pcMain->setCurrentWidget(form->Page(page));
        testing_support::grabToPng(form.get(), std::string("Integrator-") + page);
    }
}

TEST_F(Integrator, ARunningServerOfTheProjectOrOnTheControlPortIsAskedAbout) {
    const QString file = makeProject("s/s.vpr", "Сервер");
    start({"Integrator", file});
    recorded(1);
    // Drops the registration's entry, so the record counts only server starts from here on.
    QFile::remove(record);
    const QString question = "Интегратор ВЕРАН: Сервер доступа к данным уже загружен !\n\rПерезапустить сервер ?";

    form->ControlPort = testing_support::freeTcpPort();
    {
        LogCapture log;
        EXPECT_FALSE(form->ServerRunning());
        clickTile("Сервер сбора данных");
        EXPECT_FALSE(log.contains(question.toStdString()));
        // Waits for this start to be recorded, so that the count of two further down begins from a
        // known one.
        recorded(1);
    }
    // A server of this project holds its single copy.
    {
        // The name is derived from the project file, so holding it looks to the form like a server
        // running on this very project. The lock ends with the block.
        platform::SingleInstance server(AcqServerInstanceName(file.toStdString()));
        ASSERT_TRUE(server.acquire());
        EXPECT_TRUE(form->ServerRunning());
        platform::queueMessageAnswer(MessageAnswer::No);
        LogCapture log;
        clickTile("Сервер сбора данных");
        EXPECT_TRUE(log.contains(question.toStdString())) << log.all();
        platform::queueMessageAnswer(MessageAnswer::Yes);
        clickTile("Сервер сбора данных");
        // One start came before the lock was taken and one from the Yes answer, which launches the
        // server again.
        EXPECT_EQ(recorded(2).count("AcqServer"), 2);
    }
    EXPECT_FALSE(form->ServerRunning());
    // A server running as the service answers on the control port.
    QTcpServer control;
    // Port 0 lets the system choose a free one. Listening is enough for the check: the test never
    // answers on the connection.
    ASSERT_TRUE(control.listen(QHostAddress::LocalHost, 0));
    form->ControlPort = control.serverPort();
    EXPECT_TRUE(form->ServerRunning());
    platform::queueMessageAnswer(MessageAnswer::No);
    LogCapture log;
    clickTile("Сервер сбора данных");
    EXPECT_TRUE(log.contains(question.toStdString())) << log.all();
}

TEST_F(Integrator, TheProjectFileTypeIsRegisteredForTheDesktop) {
    start();
    // Starting the form launches this registration without any click, which is why the other tests
    // wait for one entry before they clear the record.
    EXPECT_EQ(recorded(1), (QStringList{"JEventsCom", "/regserver", "."}));
    const QString data = q(dataHome.path());
    const QString entry = data + "applications/" + kDesktopEntryName;
    const QString mime = data + "mime/packages/" + kMimePackageName;
    const std::string text = readFile(entry);
    // The program's path is quoted, while %f stays outside the quotes, as the desktop entry format
    // requires for a field code.
    EXPECT_NE(text.find("Exec=\"" + launcher.toStdString() + "Integrator\" %f\n"), std::string::npos) << text;
    EXPECT_NE(text.find(std::string("MimeType=") + kProjectMimeType + ";\n"), std::string::npos);
    const std::string xml = readFile(mime);
    // Searching backwards from position 0 can match only at the very start, so this checks what
    // the file begins with.
    EXPECT_EQ(xml.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u);
    EXPECT_NE(xml.find("<glob pattern=\"*.vpr\"/>"), std::string::npos);
    EXPECT_NE(xml.find("<comment>Файл проекта системы ВЕРАН</comment>"), std::string::npos);
    EXPECT_TRUE(QFileInfo::exists(data + "icons/hicolor/48x48/mimetypes/" + kProjectIconName + ".png"));

    struct Tool {
        const char *program;
        QStringList args;
    };
    // The validators are optional: one that is not installed is passed over and does not fail the
    // test.
    for (const Tool &t : {Tool{"desktop-file-validate", {entry}}, Tool{"xmllint", {"--noout", mime}}}) {
        if (QStandardPaths::findExecutable(t.program).isEmpty())
            continue;
        // Starts at a failing value, so a run that reports no exit code does not pass for a
        // success.
        int rc = -1;
        const QString out = testing_support::runProgram(t.program, t.args, &rc);
        EXPECT_EQ(rc, 0) << t.program << ": " << out.toStdString();
    }
    // The query also needs the cache that update-mime-database builds; without it the written
    // description is not yet visible to the desktop.
    if (!QStandardPaths::findExecutable("xdg-mime").isEmpty() && !QStandardPaths::findExecutable("gio").isEmpty() &&
        QFileInfo::exists(data + "mime/mime.cache")) {
        const QString project = makeProject("m/x.vpr", "Тип");
        // xdg-mime asks the desktop's own look-up (gio) for a desktop it knows.
        qputenv("XDG_CURRENT_DESKTOP", "GNOME");
        int rc = -1;
        const QString out = testing_support::runProgram("xdg-mime", {"query", "filetype", project}, &rc);
        qunsetenv("XDG_CURRENT_DESKTOP");
        EXPECT_EQ(out.trimmed().toStdString(), kProjectMimeType);
    }
    // Quotes and the characters the format reserves are escaped in the Exec line.
    EXPECT_EQ(DesktopExecQuoted("/opt/a b/\"x\"$`\\Integrator"), "\"/opt/a b/\\\"x\\\"\\$\\`\\\\Integrator\"");
}

} // namespace
