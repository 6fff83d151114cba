/*
 * Collects the target database, the login and the time range for an archive copy, then runs the
 * copy on a worker task so that the window stays responsive. BtnOkClick reads the controls on the
 * window's thread and hands plain copies of the values to the task. A timer polls the task, and
 * tick reports the result and closes the dialog on success. The worker and the window share the
 * atomic Cancelled flag and the answer text, which the window reads only once the task has ended.
 * MakeArchCopyDlg binds the library before the dialog is built.
 */
#include "Jevsmakearchcopy.h"

#include "EvsStations.h"
#include "Jevsframedbarchcfg.h"
#include "Jevstypes.h"
#include "Tprarchiverexp.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <pugixml.hpp>
#include <sstream>

namespace jev {

// The configuration, the database entry and the library are kept as references, so all three must
// outlive the dialog. The controls are built first, then filled from the entry's archive settings,
// and only then connected.
TfrmMakeArchCopy::TfrmMakeArchCopy(evs::TEvsConfig &config, evs::TDBEvents &db, TTprArchiver &library, QWidget *parent)
    : QDialog(parent), config_(config), db_(db), library_(library) {
    setObjectName("frmMakeArchCopy");
    auto *layout = new QVBoxLayout(this);
    GrpBoxArch = new QGroupBox(" Архивная БД ", this);
    GrpBoxArch->setObjectName("GrpBoxArch");
    auto *g = new QGridLayout(GrpBoxArch);
    ChBoxSrvDBArchIsStation = new QCheckBox("Из проекта", GrpBoxArch);
    ChBoxSrvDBArchIsStation->setObjectName("ChBoxSrvDBArchIsStation");
    CmbBoxServerDBArch = new QComboBox(GrpBoxArch);
    CmbBoxServerDBArch->setObjectName("CmbBoxServerDBArch");
    EdServerDBArch = new QLineEdit(GrpBoxArch);
    EdServerDBArch->setObjectName("EdServerDBArch");
    EdFileDBArch = new QLineEdit(GrpBoxArch);
    EdFileDBArch->setObjectName("EdFileDBArch");
    BtnSelectFile = new QPushButton("...", GrpBoxArch);
    BtnSelectFile->setObjectName("BtnSelectFile");
    BtnSelectFile->setToolTip("Выбрать файл архивной БД");
    BtnSelectFile->setFixedWidth(28);
    EdUser = new QLineEdit(GrpBoxArch);
    EdUser->setObjectName("EdUser");
    EdPassword = new QLineEdit(GrpBoxArch);
    EdPassword->setObjectName("EdPassword");
    EdPassword->setEchoMode(QLineEdit::Password);
    ChBoxReadOnly = new QCheckBox("Только для чтения", GrpBoxArch);
    ChBoxReadOnly->setObjectName("ChBoxReadOnly");
    ChBoxReadOnly->setToolTip("Создать архивную БД с доступом только по чтению");
    ChBoxReadOnly->setChecked(true);
    g->addWidget(new QLabel("Имя сервера", GrpBoxArch), 0, 0);
    g->addWidget(ChBoxSrvDBArchIsStation, 0, 1);
    auto *server = new QHBoxLayout;
    server->addWidget(CmbBoxServerDBArch, 1);
    server->addWidget(EdServerDBArch, 1);
    g->addLayout(server, 0, 2, 1, 2);
    g->addWidget(new QLabel("Файл архивной БД", GrpBoxArch), 1, 0);
    g->addWidget(EdFileDBArch, 1, 1, 1, 2);
    g->addWidget(BtnSelectFile, 1, 3);
    g->addWidget(new QLabel("Имя пользователя", GrpBoxArch), 2, 0);
    g->addWidget(EdUser, 2, 1, 1, 3);
    g->addWidget(new QLabel("Пароль", GrpBoxArch), 3, 0);
    g->addWidget(EdPassword, 3, 1, 1, 3);
    g->addWidget(ChBoxReadOnly, 4, 1, 1, 3);
    g->setColumnStretch(2, 1);
    layout->addWidget(GrpBoxArch);

    GrpBoxRange = new QGroupBox(" Диапазон ", this);
    GrpBoxRange->setObjectName("GrpBoxRange");
    auto *r = new QGridLayout(GrpBoxRange);
    DPickBegin = new QDateEdit(GrpBoxRange);
    DPickBegin->setObjectName("DPickBegin");
    DPickBegin->setCalendarPopup(true);
    DPickBegin->setDisplayFormat("dd.MM.yyyy");
    TPickBegin = new QTimeEdit(QTime(0, 0), GrpBoxRange);
    TPickBegin->setObjectName("TPickBegin");
    TPickBegin->setDisplayFormat("HH:mm:ss");
    DPickEnd = new QDateEdit(GrpBoxRange);
    DPickEnd->setObjectName("DPickEnd");
    DPickEnd->setCalendarPopup(true);
    DPickEnd->setDisplayFormat("dd.MM.yyyy");
    TPickEnd = new QTimeEdit(QTime(0, 0), GrpBoxRange);
    TPickEnd->setObjectName("TPickEnd");
    TPickEnd->setDisplayFormat("HH:mm:ss");
    r->addWidget(new QLabel("с", GrpBoxRange), 0, 0);
    r->addWidget(DPickBegin, 0, 1);
    r->addWidget(TPickBegin, 0, 2);
    r->addWidget(new QLabel("по", GrpBoxRange), 1, 0);
    r->addWidget(DPickEnd, 1, 1);
    r->addWidget(TPickEnd, 1, 2);
    layout->addWidget(GrpBoxRange);

    auto *buttons = new QHBoxLayout;
    LblWait = new QLabel("Пожалуйста, подождите...", this);
    LblWait->setObjectName("LblWait");
    QFont f = LblWait->font();
    f.setItalic(true);
    LblWait->setFont(f);
    LblWait->hide();
    buttons->addWidget(LblWait);
    buttons->addStretch();
    BtnOk = new QPushButton("ОК", this);
    BtnOk->setObjectName("BtnOk");
    BtnOk->setDefault(true);
    BtnCncl = new QPushButton("Отмена", this);
    BtnCncl->setObjectName("BtnCncl");
    buttons->addWidget(BtnOk);
    buttons->addWidget(BtnCncl);
    layout->addLayout(buttons);
    resize(480, 330);

    // Created stopped: BtnOkClick starts it once a copy is running, and tick stops it when the
    // task has finished.
    timer_ = new QTimer(this);
    timer_->setInterval(100);
    connect(timer_, &QTimer::timeout, this, &TfrmMakeArchCopy::tick);

    // Stations: every station of the project, the first selected; none: "Из проекта" off and disabled.
    for (const evs::TJStation &s : config_.Stations.Items)
        CmbBoxServerDBArch->addItem(QString::fromStdString(s.Name), s.ID);
    if (CmbBoxServerDBArch->count() > 0)
        CmbBoxServerDBArch->setCurrentIndex(0);

    const evs::TDBArchiveCfg &a = db_.ArchiveCfg;
    setWindowTitle(QString::fromStdString("Создание архивной копии БД '" + db_.Name + "'"));
    // The station choice in the archive settings counts only if the project has stations.
    // Otherwise the dialog falls back to the typed server name.
    const bool station = a.ServerIsStation && CmbBoxServerDBArch->count() > 0;
    ChBoxSrvDBArchIsStation->setChecked(station);
    ChBoxSrvDBArchIsStation->setEnabled(CmbBoxServerDBArch->count() > 0);
    if (station) {
        // findData gives -1 when the stored station is not in the list; the first station then
        // stays selected.
        const int i = CmbBoxServerDBArch->findData(a.ServerStationId);
        if (i >= 0)
            CmbBoxServerDBArch->setCurrentIndex(i);
    } else {
        EdServerDBArch->setText(QString::fromStdString(a.Server));
    }
    // A separator is added only where it is lacking: "D:/Arch" and "D:/Arch/" both give
    // "D:/Arch/ArchiveEvs.fdb". An empty folder leaves the bare file name, which BtnOkClick then
    // places under the project folder.
    std::string folder = a.Folder;
    if (!folder.empty() && folder.back() != '/' && folder.back() != '\\')
        folder += '/';
    EdFileDBArch->setText(QString::fromStdString(folder + "ArchiveEvs.fdb"));
    EdUser->setText(QString::fromStdString(a.User));
    EdPassword->setText(QString::fromStdString(a.Password));
    ChBoxReadOnly->setChecked(a.ReadOnly);
    // The suggested range runs from the next start date over one archive period. Both time fields
    // stand at 00:00, so the end is the midnight at which the end date begins.
    const QDate begin = DateOfDayNumber(a.NextStartDate);
    DPickBegin->setDate(begin);
    DPickEnd->setDate(AddArchivePeriod(begin, a.Cyclicity));
    // Set by hand because the toggled handler below is not connected yet and did not see the
    // setChecked call above. Exactly one of the two server controls is visible at a time.
    CmbBoxServerDBArch->setVisible(station);
    EdServerDBArch->setVisible(!station);

    connect(ChBoxSrvDBArchIsStation, &QCheckBox::toggled, this, [this](bool on) {
        CmbBoxServerDBArch->setVisible(on);
        EdServerDBArch->setVisible(!on);
        updateFileButton();
    });
    connect(EdServerDBArch, &QLineEdit::textChanged, this, &TfrmMakeArchCopy::updateFileButton);
    connect(BtnSelectFile, &QPushButton::clicked, this, [this] {
        QFileDialog dlg(this, "Выберите файл архивной БД", QFileInfo(EdFileDBArch->text()).path(),
                        "Файлы БД (*.fdb);;Все файлы (*.*)");
        dlg.setDefaultSuffix("fdb");
        dlg.selectFile(EdFileDBArch->text());
        if (dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty())
            EdFileDBArch->setText(dlg.selectedFiles().first());
    });
    connect(BtnOk, &QPushButton::clicked, this, &TfrmMakeArchCopy::BtnOkClick);
    connect(BtnCncl, &QPushButton::clicked, this, &TfrmMakeArchCopy::reject);
    updateFileButton();
}

// The task's function uses members of this dialog, and answer_ is declared after task_, so it
// would be destroyed first. Waiting here keeps the worker from writing to a dead string. The flag
// is set before the wait, or closing could last as long as the whole copy.
TfrmMakeArchCopy::~TfrmMakeArchCopy() {
    Cancelled = true;
    task_.Wait();
}

// Browsing is offered only when the server field is in use and empty, which BtnOkClick takes as
// "localhost". Any typed name, even "localhost" itself, turns the button off.
void TfrmMakeArchCopy::updateFileButton() {
    BtnSelectFile->setEnabled(!working_ && !ChBoxSrvDBArchIsStation->isChecked() && EdServerDBArch->text().isEmpty());
}

// Calls must come in pairs: override cursors are stacked in Qt, so each true needs one later
// false. The Cancel button lies outside both group boxes and stays usable, which is how a running
// copy can be stopped.
void TfrmMakeArchCopy::setWorking(bool working) {
    working_ = working;
    LblWait->setVisible(working);
    for (QGroupBox *box : {GrpBoxArch, GrpBoxRange})
        for (QWidget *w : box->findChildren<QWidget *>())
            w->setEnabled(!working);
    BtnOk->setEnabled(!working);
    // Must follow the loop, which sets every child of the boxes alike, the file button included,
    // and must follow the change of working_, which it reads.
    updateFileButton();
    if (working)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

// Both the Cancel button and the Esc key arrive here. During a copy the dialog only asks the
// worker to stop and stays open; tick ends the working state once the task has finished.
void TfrmMakeArchCopy::reject() {
    if (working_) {
        Cancelled = true; // the library stops at its next callback
        return;
    }
    QDialog::reject();
}

// Every return between setWorking(true) and the start of the task has to call setWorking(false),
// or the dialog stays locked with the wait cursor on.
void TfrmMakeArchCopy::BtnOkClick() {
    if (working_)
        return;
    // A cancelled earlier attempt leaves the flag set, and the next copy would be told to stop at
    // once.
    Cancelled = false;
    setWorking(true);
    std::string server;
    if (ChBoxSrvDBArchIsStation->isChecked()) {
        const int i = CmbBoxServerDBArch->currentIndex();
        if (i >= 0)
            if (evs::TJStation *s = config_.Stations.FindById(CmbBoxServerDBArch->itemData(i).toInt()))
                server = s->IPText;
    } else {
        server = EdServerDBArch->text().toStdString();
        if (server.empty())
            server = "localhost";
    }
    std::string file = EdFileDBArch->text().toStdString();
    // A relative name is resolved against the project folder. An empty answer from
    // safeRelativePath counts as an invalid name and ends in the same message as an empty field.
    if (!file.empty() && !evs::isAbsolutePath(file)) {
        const std::string rel = evs::safeRelativePath(file);
        file = rel.empty() ? std::string() : evs::projectFolder(config_.ProjectFile) + rel;
    }
    if (file.empty()) {
        setWorking(false);
        evs::EvsMessageBox("Ошибка при создании архивной копии:\nНедопустимое имя файла архивной БД", "Ошибка!",
                           evs::MB_ICONERROR);
        return;
    }
    // The folder is created only for a local server, since the path of another server does not
    // refer to this computer's disks.
    if (evs::isLocalServerName(server))
        QDir().mkpath(QFileInfo(QString::fromStdString(file)).absolutePath());
    // Has the form "localhost:D:/Arch/ArchiveEvs.fdb". It is kept in a member because tick names
    // it in the success message.
    ArchiveDatabase = server + ":" + file;
    // The whole part is the day number and the fraction is the time of day: 06:00 is 21600000 ms,
    // and 21600000 / 86400000 = 0.25.
    const double begin = DayNumberOfDate(DPickBegin->date()) + TPickBegin->time().msecsSinceStartOfDay() / 86400000.0;
    const double end = DayNumberOfDate(DPickEnd->date()) + TPickEnd->time().msecsSinceStartOfDay() / 86400000.0;
    // The categories are turned into text here, so the worker needs no access to the
    // configuration. The root element must exist before SaveToXML, as child() finds only existing
    // nodes. The text is written without indents or an XML declaration.
    pugi::xml_document doc;
    doc.load_string("<ListEvsCategs/>");
    config_.Categs.SaveToXML(doc.child("ListEvsCategs"), config_.Icons);
    std::ostringstream xml;
    doc.save(xml, "", pugi::format_raw | pugi::format_no_declaration);
    evs::TDBObject &main = *db_.DBPair.MainDB;
    if (!main.EnsureConnected(true)) {
        setWorking(false);
        return;
    }
    // From here on everything the worker needs is copied into local values, because Qt widgets may
    // be read only on the window's thread.
    const std::string source = main.Db().database();
    const std::string user = EdUser->text().toStdString(), password = EdPassword->text().toStdString();
    const bool readOnly = ChBoxReadOnly->isChecked();
    const std::string categories = xml.str(), archive = ArchiveDatabase;
    // The strings and numbers are captured by value, as this method returns while the copy is
    // still running. Only answer_, Cancelled and library_ are reached through the dialog.
    task_.Start([this, source, archive, user, password, begin, end, readOnly, categories] {
        answer_ = library_.MakeDBEvsCopy(source, archive, user, password, begin, end, readOnly, categories, Cancelled);
    });
    timer_->start();
}

// Runs on the window's thread. Wait comes before answer_ is read, so the worker is done writing
// it, and the timer is stopped first so that one result is handled once.
void TfrmMakeArchCopy::tick() {
    if (!task_.Finished())
        return;
    timer_->stop();
    task_.Wait();
    setWorking(false);
    // A failed task supplies its own error text; otherwise the library's answer counts, and an
    // empty one means success. After an error the dialog stays open, so the user can change the
    // input and try again.
    const std::string answer = task_.Failed() ? task_.Error() : answer_;
    if (!answer.empty()) {
        evs::EvsMessageBox("Ошибка при создании архивной копии:\n" + answer, "Ошибка!", evs::MB_ICONERROR);
        return;
    }
    evs::EvsMessageBox("Успешное создание архивной копии БД '" + db_.Name + "'.\nФайл архивной копии:\n" +
                           ArchiveDatabase,
                       "Информация", evs::MB_ICONINFORMATION);
    accept();
}

int MakeArchCopyDlg(evs::TEvsConfig &config, evs::TDBEvents &db, QWidget *parent,
                    const std::function<void(TfrmMakeArchCopy &)> &prepare, const std::string &libraryFolder) {
    // Declared before the dialog and therefore destroyed after it: the dialog's destructor may
    // still wait for a worker that is using the library.
    TTprArchiver library(libraryFolder);
    if (!library.Loaded) {
        evs::EvsMessageBox(library.ErrorText, "Ошибка!", evs::MB_ICONERROR);
        return QDialog::Rejected;
    }
    TfrmMakeArchCopy dlg(config, db, library, parent);
    if (prepare)
        prepare(dlg);
    return dlg.exec();
}

} // namespace jev
