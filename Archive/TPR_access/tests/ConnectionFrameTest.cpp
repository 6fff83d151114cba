// The connection frame of the archive configuration: create, test and drop a database file.
#include "Screenshot.h"
#include "TempProject.h"
#include "TfrmIBCfg.h"
#include "TfrmTypeNewDB.h"

#include "EmbeddedDb.h"

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Records each message as caption and text joined by a bar, and answers it in place of a user. The
// handler holds a pointer to this object, so the destructor removes it.
struct Messages {
    std::vector<std::string> texts;
    // Read at the time of each message, so a test can change it between calls; 7 is used below for
    // No.
    int answer = 6; // Yes
    Messages() {
        SetConfigMessageHandler([this](const std::string &text, const std::string &caption, int) {
            texts.push_back(caption + "|" + text);
            return answer;
        });
    }
    ~Messages() { SetConfigMessageHandler({}); }
};

TEST(ConnectionFrame, LoadStoreAndControls) {
    TfrmIBCfg f;
    f.FillStations({{"Станция 1", 0}, {"Станция 2", 2}});
    TDBIBCfg c;
    c.ServerStationId = 2;
    c.FileName = "Base/a.fdb";
    c.Password = "тайна";
    f.LoadCfg(c);
    f.show();
    EXPECT_TRUE(f.cbStations->isVisible());
    EXPECT_FALSE(f.edServer->isVisible());
    EXPECT_EQ(f.cbStations->currentText().toStdString(), "Станция 2");
    EXPECT_EQ(f.edPassword->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(f.btnFile->isEnabled());
    int changes = 0;
    f.SetOnChange([&] { ++changes; });
    f.chkFromProject->click();
    EXPECT_TRUE(f.edServer->isVisible());
    // Choosing a file by button is possible only with the server given by name and that name
    // empty. Typing srv disables the button, and clearing the field enables it again.
    EXPECT_TRUE(f.btnFile->isEnabled());
    f.edServer->setText("srv");
    // setText does not emit textEdited, which Qt reserves for edits by the user, so the signal is
    // sent by hand.
    emit f.edServer->textEdited("srv");
    EXPECT_FALSE(f.btnFile->isEnabled());
    f.edServer->clear();
    emit f.edServer->textEdited("");
    EXPECT_TRUE(f.btnFile->isEnabled());
    // One click and two edits give at least three notifications. More are allowed, as one action
    // may report several changes.
    EXPECT_GE(changes, 3);
    TDBIBCfg out;
    f.StoreCfg(out);
    EXPECT_FALSE(out.ServerIsStation);
    EXPECT_EQ(out.Password, "тайна");
    EXPECT_EQ(out.FileName, "Base/a.fdb");
    f.chkFromProject->click();
    // With nothing selected the stored station id is -1, and the connection string becomes empty.
    f.cbStations->setCurrentIndex(-1);
    f.StoreCfg(out);
    EXPECT_EQ(out.ServerStationId, -1);
    EXPECT_EQ(out.ConnectionString("/p/"), "");
    f.SetFrameEnabled(false);
    EXPECT_FALSE(f.btnCreate->isEnabled());
    testing_support::grabToPng(&f, "jlgcfg_connection_frame");
}

TEST(ConnectionFrame, CreateTestAndDropTheFile) {
    testing_support::TempProject project;
    Messages msg;
    TJStation st;
    st.Init(project.folder(), 0, "Станция");
    TJDB *db = st.AddDB();
    db->GUID = platform::Guid::create();
    db->Name = "Архив";
    db->Type = dbkBackLoading;
    TfrmIBCfg f;
    f.DB = db;
    f.ProjectFolder = project.folder();
    std::vector<std::string> events;
    f.WriteEvent = [&](const std::string &e) { events.push_back(e); };
    f.FillStations({{"Станция", 0}});
    // Starts from the database's default connection, so the file is expected at Base/jdb.fdb under
    // the temporary project.
    TDBIBCfg c = db->IBMainCfg;
    c.UserName = "SYSDBA";
    f.LoadCfg(c);
    f.CreateFile();
    ASSERT_EQ(msg.texts.size(), 1u);
    // The message ends with the time taken, which differs from run to run, so only its beginning
    // is compared.
    EXPECT_EQ(msg.texts[0].rfind("Настройка БД ТП - Информация|Файл БД успешно создан за ", 0), 0u) << msg.texts[0];
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0], "Создан файл БД (Архив): " + project.folder() + "Base/jdb.fdb");
    EXPECT_EQ(db->Version, 11); // kind 1: type code 11
    EXPECT_TRUE(db->Modified);
    // Reads the type code from the new file with a separate tool, so the check does not rely on
    // the frame's own report.
    std::string rows = testing_support::runIsql(project.folder() + "Base/jdb.fdb", "SELECT DB_TYPE FROM DB_CONFIG;");
    EXPECT_NE(rows.find("11"), std::string::npos) << rows;

    f.TestConnection();
    EXPECT_EQ(msg.texts.back().rfind("Настройка БД ТП - Информация|Соединение с файлом БД успешно установлено за ", 0),
              0u) << msg.texts.back();

    // The reserve frame never changes the version; No leaves the file alone.
    f.Qualifier = "резервной ";
    msg.answer = 7;
    f.DropFile();
    EXPECT_TRUE(QFile::exists(QString::fromStdString(project.folder() + "Base/jdb.fdb")));
    msg.answer = 6;
    f.DropFile();
    EXPECT_EQ(msg.texts.back(), "Настройка БД ТП - Информация|Файл резервной БД успешно удалён!");
    EXPECT_FALSE(QFile::exists(QString::fromStdString(project.folder() + "Base/jdb.fdb")));
    // The file was just deleted, so the connection must fail, and the message must carry the
    // qualifier set above.
    f.TestConnection();
    EXPECT_EQ(msg.texts.back().rfind("Настройка БД ТП - Ошибка!|Ошибка при подключении к файлу резервной БД:\n", 0), 0u);
}

TEST(ConnectionFrame, NewKindAndDeleteDialogs) {
    // The dialog call below blocks until the dialog closes. The timer is therefore started first
    // and fires inside the dialog's own event loop, where it finds the window and accepts it.
    QTimer::singleShot(50, [] {
        auto *d = qobject_cast<TfrmTypeNewDB *>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->windowTitle().toStdString(), "Выберите тип добавляемой БД");
        EXPECT_TRUE(d->rb[0]->isChecked());
        EXPECT_FALSE(d->rb[4]->isVisible());
        d->rb[2]->setChecked(true);
        testing_support::grabToPng(d, "jlgcfg_new_db_kind");
        d->accept();
    });
    // Starts at a value no button stands for, so the 2 below must come from the dialog.
    int kind = -1;
    EXPECT_EQ(SelectNewDBKind(kind), QDialog::Accepted);
    EXPECT_EQ(kind, 2);
    QTimer::singleShot(50, [] {
        auto *d = qobject_cast<TfrmDelDBDlg *>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        EXPECT_TRUE(d->rbConfigOnly->isChecked());
        d->rbWithFiles->setChecked(true);
        d->accept();
    });
    bool files = false;
    EXPECT_EQ(ConfirmDeleteDB(files), QDialog::Accepted);
    EXPECT_TRUE(files);
    EXPECT_EQ(DBFileTypeCode(0), 10);
    EXPECT_EQ(DBFileTypeCode(3), 13);
    // Kind 4 shares code 13 with kind 3, so the code is not simply 10 plus the kind.
    EXPECT_EQ(DBFileTypeCode(4), 13);
}

} // namespace
