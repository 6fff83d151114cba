// Saving every station's file, the station list's cases, and saving that fails.
#include "AlarmSetupFixture.h"

#include "Platform/SafeFile.h"

#include <QDir>
#include <QFile>
#include <QProcess>

namespace alarmsetup_test {
namespace {

// The canonical form of an XML file without its indentation (xmllint --noblanks --c14n).
std::string canonical(const std::string &file) {
    // Comparing canonical forms makes indentation and the way of writing attributes irrelevant,
    // while the order of elements still counts. Error output is added to the result, so a file
    // that cannot be parsed differs from a good one and the failed comparison shows why.
    QProcess p;
    p.start("xmllint", {"--noblanks", "--c14n", QString::fromStdString(file)});
    if (!p.waitForFinished(20000))
        return "xmllint did not finish";
    return p.readAllStandardOutput().toStdString() + p.readAllStandardError().toStdString();
}

// Returns the path so that the call can stand inside canonical. The folder belongs to the caller
// and must live until the file has been read.
std::string writeTemp(const testing_support::TempFolder &dir, const std::string &name, const std::string &text) {
    const std::string path = dir.file(name);
    platform::replaceFile(path, text);
    return path;
}

// The settings block that a save writes for a station whose file had none. It is used for both
// stations below, and its element order has to match the writer's.
const char *kDefaultCfg =
    "<Cfg><DsAlrm>2</DsAlrm><DsTxt>%t (%n)</DsTxt><DsTxtV0>Отключено</DsTxtV0><DsTxtV1>Включено</DsTxtV1>"
    "<DsEnbl>True</DsEnbl><Evnt>True</Evnt><Send>True</Send><Type>1</Type><Auto>False</Auto><Prior>3</Prior>"
    "<LckTyp>2</LckTyp><LckPsp><StId>0</StId><Type>1</Type><GrId>0</GrId><PsId>0</PsId></LckPsp>"
    "<VAU><Enbl>True</Enbl><Txt>%t (%n)</Txt></VAU><VPU><Enbl>False</Enbl><Txt>%t (%n)</Txt></VPU>"
    "<NPU><Enbl>False</Enbl><Txt>%t (%n)</Txt></NPU><NAU><Enbl>True</Enbl><Txt>%t (%n)</Txt></NAU>"
    "<NEnbl>False</NEnbl><NTxt>%t (%n)</NTxt><TxtEnbl>True</TxtEnbl><TxtMess>%t (%n)</TxtMess><Enbl>True</Enbl></Cfg>";

TEST_F(FormTest, SaveWritesEveryStationsFileInUtf8WithItsDeclaration) {
    // Station 0 without a declaration; station 3 without a file (and without a folder).
    project.writeText("Alarms/Alarms.xml",
                      "<Alarms><OwnCfg>True</OwnCfg><Alarms><Alarm><StId>0</StId><Type>1</Type><GrId>1</GrId>"
                      "<PsId>-25536</PsId><ValTyp>2</ValTyp><TypNam>Т</TypNam><Cphr>X</Cphr><Nam>Неизвестный</Nam>"
                      "</Alarm></Alarms></Alarms>",
                      true);
    // Station 0 comes from the file above. The second station has no file, which is no error: it
    // starts with an empty list.
    ASSERT_TRUE(start()) << log->all();
    ASSERT_EQ(station(0).Alarms.size(), 1u);
    // The file keeps the number as a signed 16-bit value: 40000 - 65536 = -25536. Reading adds the
    // 65536 back, and the comparison of the saved file below checks that writing takes it off
    // again.
    EXPECT_EQ(station(0).Alarms[0]->Key.PsId, 40000);
    // The index is the place in the list and not the station's ID: station(1) is the one with ID
    // 3, whose folder is Station_3.
    EXPECT_TRUE(station(1).Alarms.empty());
    EXPECT_FALSE(QDir(QString::fromStdString(project.path("Alarms/Station_3"))).exists());

    // Nothing changed: Save writes both files all the same.
    ASSERT_TRUE(form->SaveAll());
    EXPECT_FALSE(form->SaveAction->isEnabled());
    EXPECT_EQ(libs->events.back(), "7 Сохранение настроек алармов / Инженер");
    const std::string file0 = project.path("Alarms/Alarms.xml"), file3 = project.path("Alarms/Station_3/Alarms.xml");
    // The raw text is read here because the canonical form drops the XML declaration. rfind from
    // position 0 that gives 0 means the text begins with the expected one.
    const std::string text0 = *platform::readFile(file0);
    EXPECT_EQ(text0.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Alarms Name=\"Центральная\">", 0), 0u) << text0;
    testing_support::TempFolder expected;
    EXPECT_EQ(canonical(file0),
              canonical(writeTemp(expected, "0.xml",
                                  std::string("<Alarms Name=\"Центральная\"><OwnCfg>True</OwnCfg>") + kDefaultCfg +
                                      "<Alarms><Alarm><StId>0</StId><Type>1</Type><GrId>1</GrId><PsId>-25536</PsId>"
                                      "<ValTyp>2</ValTyp><TypNam>Т</TypNam><Cphr>X</Cphr><Nam>Неизвестный</Nam>"
                                      "</Alarm></Alarms></Alarms>")));
    // A station without alarms or groups gets no Alarms element inside, only its name and
    // settings. The folder that was absent before the save has been made by it.
    EXPECT_EQ(canonical(file3), canonical(writeTemp(expected, "3.xml",
                                                    std::string("<Alarms Name=\"Насосная\"><OwnCfg>True</OwnCfg>") +
                                                        kDefaultCfg + "</Alarms>")));

    // A group with alarms from the passport tree, saved and read again by a second start.
    form->VTAlarms->setCurrentIndex(alarmIndex(stationNode(1)));
    // Lets the form take in the new current row before the action runs, since the group is added
    // to the selected station.
    processEvents();
    form->AddGroupAction->trigger();
    selectPassports({passport("N1"), passport("Q")});
    ASSERT_TRUE(drop(form->VTA, {}, TDropMode::On, "VTPassports"));
    ASSERT_TRUE(form->SaveAll());
    const std::string saved3 = canonical(file3);
    EXPECT_NE(saved3.find("<Grp Name=\"Группа_1\"><OwnCfg>False</OwnCfg><Alarms><Alarm><StId>3</StId><Type>1</Type>"
                          "<GrId>4</GrId><PsId>1</PsId><ValTyp>2</ValTyp><TypNam>Расчётные параметры</TypNam>"
                          "<Cphr>N1</Cphr><Nam>Насос 1</Nam></Alarm>"),
              std::string::npos)
        << saved3;
    // The form is destroyed and started anew, so the checks below see what was read from the disk
    // and not what was left in memory.
    stop();
    ASSERT_TRUE(start());
    ASSERT_EQ(station(1).Groups.size(), 1u);
    EXPECT_EQ(station(1).Groups[0]->Alarms.size(), 2u);
    // The alarm points to the same passport object as the tree, so the saved station, type, group
    // and number were enough to find it again.
    EXPECT_EQ(station(1).Groups[0]->Alarms[0]->PasspEntry, passport("N1")->Passport);
    EXPECT_EQ(station(0).Alarms[0]->Nam, "Неизвестный"); // an unknown passport keeps its data
}

TEST_F(FormTest, AStationFolderTakenByAFileFailsTheSaveAfterTheEarlierStations) {
    // A plain file under the folder's name makes it impossible to create the folder for the second
    // station, while station 0 writes directly into Alarms and is not affected.
    project.writeText("Alarms/Station_3", "not a folder");
    ASSERT_TRUE(start()) << log->all();
    form->NoteChange(&station(0));
    EXPECT_FALSE(form->SaveAll());
    EXPECT_TRUE(log->contains("Настройка алармов и сообщений - Ошибка!: Ошибка при сохранении настроек:\n"));
    // Stations are written one after another and a failure does not undo the earlier ones. The
    // change mark stays set, so the user can save again once the cause is gone.
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(project.path("Alarms/Alarms.xml")))); // written before
    EXPECT_TRUE(form->SaveAction->isEnabled());
    // Yes to the closing question with a failing save keeps the window.
    platform::queueMessageAnswer(platform::MessageAnswer::Yes);
    form->close();
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(form->SaveAction->isEnabled());
    // The event is written only after the whole save has succeeded. Neither the direct call nor
    // the one from the closing question may leave it, though station 0 was written.
    EXPECT_EQ(std::count_if(libs->events.begin(), libs->events.end(),
                            [](const std::string &e) { return e.find("Сохранение") != std::string::npos; }),
              0);
}

TEST_F(FormTest, AStationWithAnEmptyNameRefusesEverySave) {
    writeStations(project, "", "[Station_2]\r\nID=5\r\nName=\r\n");
    // The second station has a Name key with nothing after it. That stays an empty name, whereas a
    // section without the key is named after itself, as Station_3 is in StationListCases.
    project.writeStations("MyName=Центральная\r\nQuanStations=2\r\n",
                          "[Station_1]\r\nID=3\r\nName=Насосная\r\n[Station_2]\r\nID=5\r\nName=\r\n");
    ASSERT_TRUE(start()) << log->all();
    ASSERT_EQ(form->Stations.size(), 3u);
    EXPECT_EQ(station(2).Name, "");
    // The folder is built from the ID 5, not from the section number 2.
    EXPECT_EQ(station(2).Folder, project.folder() + "Alarms/Station_5/");
    // The second turn shows that a refused save leaves nothing behind that would let the next one
    // through.
    for (int i = 0; i < 2; ++i) {
        form->NoteChange(&station(0));
        EXPECT_FALSE(form->SaveAll());
        EXPECT_TRUE(form->SaveAction->isEnabled());
    }
    EXPECT_TRUE(log->contains("Ошибка!: В конфигурации станции \"\"\nприсутствует группа с пустым именем!"));
    // The names are checked before the first file is written, so even the valid station 0 has no
    // file. A folder that cannot be made is found only during the writing, and there the earlier
    // files remain.
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(project.path("Alarms/Alarms.xml")))); // nothing written
}

// The station list's cases; each row starts the form anew.
TEST_F(FormTest, StationListCases) {
    // In the third row the count of 3 means sections 1 to 3: Station_2 is absent and skipped,
    // Station_9 lies beyond the count, and Station_3 has an ID of 0 and no name. With the local
    // station that makes three. The first two rows show that a count of 0 without a local station
    // stops the start, while listed but absent sections do not.
    struct Case {
        const char *name;
        std::string main, sections;
        bool starts;
        std::vector<std::string> stations; // name and folder below the project
        const char *message;
    } cases[] = {
        {"no station at all", "IgnoreLocalSettings=1\r\nQuanStations=0\r\n", "", false, {},
         "Внимание!: Дальнейшая работа приложения невозможна, т.к. в проекте\nне обнаружено ни одной станции!\n\n"
         "Добавьте станции с помощью модуля настройки сетевого взаимодействия."},
        {"three listed, none present", "IgnoreLocalSettings=1\r\nQuanStations=3\r\n", "", true, {}, nullptr},
        {"local and two", "MyName=Здесь\r\nQuanStations=3\r\n",
         "[Station_1]\r\nID=4\r\nName=Четвёртая\r\n[Station_3]\r\nID=0\r\n[Station_9]\r\nID=9\r\n", true,
         {"Здесь", "Alarms/", "Четвёртая", "Alarms/Station_4/", "Station_3", "Alarms/Station_0/"}, nullptr},
        {"local without a name", "QuanStations=0\r\n", "", true, {"<Без имени>", "Alarms/"}, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        project.writeStations(c.main, c.sections);
        // Each row captures its own lines, so a message from an earlier row cannot satisfy the
        // check of a later one.
        LogCapture lines;
        const bool started = start();
        EXPECT_EQ(started, c.starts) << lines.all();
        if (c.message)
            EXPECT_TRUE(lines.contains(std::string("Настройка алармов и сообщений - ") + c.message)) << lines.all();
        if (started) {
            std::vector<std::string> got;
            for (const auto &s : form->Stations) {
                got.push_back(s->Name);
                // The project folder is cut off the front, as it is a temporary path that differs
                // from run to run.
                got.push_back(s->Folder.substr(project.folder().size()));
            }
            EXPECT_EQ(got, c.stations);
            // The expected list holds two strings for a station, so half its size is the number of
            // stations and of top nodes in the tree.
            EXPECT_EQ(form->AlarmTree->Root()->Children.size(), c.stations.size() / 2);
        } else {
            EXPECT_FALSE(form->isVisible());
        }
        // Called after a failed start too, so the next row begins without a form.
        stop();
    }
    // The station list missing.
    QFile::remove(QString::fromStdString(project.path("Configurator/Stations.ini")));
    EXPECT_FALSE(start());
    EXPECT_TRUE(log->contains("Ошибка!: Ошибка при чтении списка станций:\nНе найден файл '" + project.folder() +
                              "Configurator/Stations.ini'"));
}

} // namespace
} // namespace alarmsetup_test
