/*
 * Builds what the configurator's tests need and drives its form inside the test process. SetUp
 * installs the log capture and the login refuser, start creates whatever of project and program
 * folder the test has not made and opens the form, and withDeviceView runs a test body inside the
 * device view. The dialog helpers poll with timers, which also fire in the event loop of a modal
 * dialog. stop closes the form before TearDown removes the files beneath it.
 */
#include "CfgFixture.h"

#include "Platform/Cp1251.h"
#include "Secrets.h"
#include "SimConfig.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QInputDialog>
#include <QTemporaryDir>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace cfgp_test {

namespace {
// The events servers these tests start listen in a folder of this run.
const bool kEnvironment = [] {
    // Static, so the folder lasts until the process ends. kEnvironment exists only to make this
    // run at start-up.
    static QTemporaryDir dir;
    ::setenv("VERAN_RUNTIME_DIR", (dir.path() + "/run").toLocal8Bit().constData(), 1);
    // Message boxes answer without a person: their default button, or the queued answer.
    ::setenv("VERAN_NO_MESSAGE_BOXES", "1", 1);
    return true;
}();
} // namespace

LoginRefuser::LoginRefuser() {
    timer_.setInterval(30);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
        auto *dlg = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        // A login dialog is told by its ErrorLabel child and a name that does not begin with frm;
        // it is refused and counted.
        if (dlg && dlg->findChild<QWidget *>("ErrorLabel") && !dlg->objectName().startsWith("frm")) {
            ++refused_;
            dlg->reject();
            return;
        }
        // A dialog nobody answers would hang the test: reject it after a while.
        if (dlg != current_) {
            current_ = dlg;
            since_.start();
        } else if (dlg && dlg->objectName() != "frmDeviceView" && since_.elapsed() > 8000) {
            // The device view is exempt, as withDeviceView holds it open for a whole test body.
            // For others the test is marked failed but goes on, because rejecting returns control
            // to the code that opened the dialog.
            ADD_FAILURE() << "a dialog nobody answered: " << dlg->objectName().toStdString();
            dlg->reject();
        }
    });
    timer_.start();
}

CfgProject::CfgProject(const ProjectOptions &options) {
    project.writeStations(options.stationsMain, options.stationSections);
    rights_ = std::make_unique<testing_support::RightsProject>(project, "AcqServerCfg", options.events, options.user);
}

CfgProject::~CfgProject() = default;

// Ends with a slash; station 0 is the main server folder, and 2 gives AcqServer/Station_2/.
std::string CfgProject::server(int station) const {
    return station == 0 ? project.path("AcqServer/") : project.path("AcqServer/Station_" + std::to_string(station) + "/");
}

void CfgProject::loginAs(const std::string &user) const {
    rights_->loginAs(user);
}

void CfgProject::writeConfigList(int station, const std::string &elements) const {
    const std::string rel = station == 0 ? "AcqServer/AcqServer.xml"
                                         : "AcqServer/Station_" + std::to_string(station) + "/AcqServer.xml";
    project.writeText(rel, "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<SDD_Base_cfg>\n" + elements +
                               "</SDD_Base_cfg>\n");
}

// One row for writeConfigList, newline included, so that several can be joined. name goes into the
// attribute as it is and must hold no quote, & or <.
std::string CfgProject::simConfig(int id, const std::string &name, bool active) {
    return "  <cfg id=\"" + std::to_string(id) + "\" name=\"" + name +
           "\" ModuleName=\"Drivers\\Simulator\\SimDriver.so\" Description=\"Имитатор устройств - "
           "Drivers\\Simulator\\SimDriver.so\" Active=\"" +
           (active ? "True" : "False") + "\"/>\n";
}

ProgramFolder::ProgramFolder(bool drivers, bool modules) {
    auto copy = [this](const std::string &from, const std::string &to) {
        // QFile::copy neither creates folders nor overwrites, so the target folder is made first.
        // dir_.path() has to end with a slash, as the relative path is appended directly.
        QDir().mkpath(QFileInfo(QString::fromStdString(dir_.path() + to)).absolutePath());
        QFile::copy(QString::fromStdString(from), QString::fromStdString(dir_.path() + to));
    };
    if (drivers)
        copy(std::string(VERAN_BIN_DIR) + "/Drivers/Simulator/SimDriver.so", "Drivers/Simulator/SimDriver.so");
    else
        QDir().mkpath(QString::fromStdString(dir_.path() + "Drivers"));
    if (modules) {
        copy(std::string(VERAN_BIN_DIR) + "/testmods/AcqServerCfg/CfgTestModuleConfig.so", "MODS/Config/CfgTestModuleConfig.so");
        copy(std::string(VERAN_BIN_DIR) + "/testmods/AcqServerCfg/CfgTestModulePlain.so", "MODS/Plain/CfgTestModulePlain.so");
        // A folder without a module gives no row.
        QDir().mkpath(QString::fromStdString(dir_.path() + "MODS/Empty"));
    }
}

std::string ProgramFolder::moduleFile(const std::string &sub) const {
    return dir_.path() + "MODS/" + sub + "/CfgTestModule" + sub + ".so";
}

DialogAction::DialogAction(const QString &objectName, std::function<void(QDialog *)> action)
    : name_(objectName), action_(std::move(action)) {
    timer_.setInterval(20);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
        auto *dlg = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (dlg && dlg->objectName() == name_) {
            // Stopped before the action runs: the action may open a nested event loop, where
            // another tick would start it a second time.
            timer_.stop();
            fired_ = true;
            action_(dlg);
        }
    });
    timer_.start();
}

void CfgTest::startWith(const std::string &switches) {
    project = std::make_unique<CfgProject>(options);
    project->writeConfigList(0, CfgProject::simConfig(0, "Имитатор", true));
    if (!switches.empty()) {
        std::string out;
        const std::string block = platform::toCp1251(switches);
        // The length counts cp1251 bytes, where a Cyrillic letter takes one instead of the two of
        // UTF-8.
        const int32_t n = int32_t(block.size());
        out.append(reinterpret_cast<const char *>(&n), 4);
        out += block;
        out.append(275 + 12, '\0');
        project->project.writeBytes("AcqServer/DevLibCfg0", out);
    }
    // ASSERT leaves only this helper, so the calling test goes on unless it checks for a fatal
    // failure.
    ASSERT_TRUE(start());
}

int32_t addDevice(TfrmDeviceView &v, const std::string &name) {
    const std::string block = simdriver::encodeDevice(platform::toCp1251(name));
    const int32_t h = v.Module->F.ADDDEVICE(0, block.data());
    EXPECT_EQ(v.Module->Record.AddDevice(h, platform::toCp1251(name).c_str()), 0);
    return h;
}

// Adds to v.CurDevHandle, so the device must be current first. A null group is handed on as null,
// distinct from an empty name.
int32_t addTag(TfrmDeviceView &v, const char *group, const std::string &name, float initial) {
    simdriver::TagBlock b;
    b.initial = initial;
    const std::string block = simdriver::encodeTag(b);
    int32_t h = -1;
    v.Module->F.ADDTAGS(0, v.CurDevHandle, 1, block.data(), &h);
    const std::string g = group ? platform::toCp1251(group) : std::string();
    EXPECT_EQ(v.Module->Record.AddTag(h, 1, group ? g.c_str() : nullptr, platform::toCp1251(name).c_str()), 0);
    return h;
}

// One ADDTAGS call for n copies of the same block, then one AddTag per handle, named prefix0 up to
// prefix with n - 1. block needs at least three bytes, as the tag type is read from the third.
void addTags(TfrmDeviceView &v, const char *group, const std::string &prefix, int n, const std::string &block) {
    std::string blocks;
    for (int i = 0; i < n; ++i)
        blocks += block;
    std::vector<int32_t> handles(size_t(n), -1);
    v.Module->F.ADDTAGS(0, v.CurDevHandle, n, blocks.data(), handles.data());
    const int type = uint8_t(block[2]);
    const std::string g = group ? platform::toCp1251(group) : std::string();
    for (int i = 0; i < n; ++i)
        EXPECT_EQ(v.Module->Record.AddTag(handles[size_t(i)], type, group ? g.c_str() : nullptr,
                                          platform::toCp1251(prefix + std::to_string(i)).c_str()),
                  0);
}

InputAnswers::InputAnswers(const QString &objectName, std::vector<std::optional<QString>> answers)
    : name_(objectName), answers_(std::move(answers)) {
    timer_.setInterval(15);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
        auto *box = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
        // The property marks a box as dealt with, so a tick before it disappears cannot use up the
        // next answer.
        if (!box || box->objectName() != name_ || box->property("answered").toBool())
            return;
        box->setProperty("answered", true);
        shown_.push_back(box->textValue());
        const size_t i = size_t(asked_++);
        // An empty optional cancels the box, and so does running out of answers. With {A, nullopt}
        // the first box gets A, and the second and later ones are rejected.
        if (i >= answers_.size() || !answers_[i]) {
            box->reject();
            return;
        }
        box->setTextValue(*answers_[i]);
        box->accept();
    });
    timer_.start();
}

int countCalls(const std::string &callLog, const std::string &entry) {
    std::ifstream in(callLog);
    int n = 0;
    // The added space demands the full name: a line for ADDTAGS would not count as ADDTAG. A log
    // that cannot be opened gives 0.
    for (std::string line; std::getline(in, line);)
        if (line.rfind(entry + " ", 0) == 0)
            ++n;
    return n;
}

std::string readFile(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

bool fileExists(const std::string &path) {
    return QFileInfo::exists(QString::fromStdString(path));
}

void CfgTest::SetUp() {
    settings = std::make_unique<PrivateSettings>();
    log = std::make_unique<LogCapture>();
    platform::clearMessageAnswers();
    logins = std::make_unique<LoginRefuser>();
}

void CfgTest::TearDown() {
    // The form goes first, while the login refuser still runs and the project files still exist; a
    // dialog raised at closing would otherwise have nobody to answer it. The override below is
    // static and must not reach the next test.
    stop();
    platform::clearMessageAnswers();
    TFormDriversCfg::ProgramFolderOverride.clear();
    project.reset();
    programFolder.reset();
    logins.reset();
    log.reset();
    settings.reset();
}

bool CfgTest::start(const std::vector<std::string> &extraArgs) {
    if (!project)
        project = std::make_unique<CfgProject>(options);
    if (!programFolder)
        programFolder = std::make_unique<ProgramFolder>();
    TFormDriversCfg::ProgramFolderOverride = programFolder->path();
    QStringList args{QString::fromStdString(project->file())};
    for (const std::string &a : extraArgs)
        args << QString::fromStdString(a);
    form = std::make_unique<TFormDriversCfg>(args);
    if (form->Terminated)
        return false;
    form->show();
    processEvents(20);
    return true;
}

void CfgTest::stop() {
    if (!form)
        return;
    if (!form->Terminated) {
        form->Saved = true;
        form->close();
    }
    form.reset();
    processEvents(10);
}

void CfgTest::selectConfig(int row) {
    QTreeWidgetItem *item = configRow(row);
    ASSERT_NE(item, nullptr);
    form->lvConfigs->clearSelection();
    form->lvConfigs->setCurrentItem(item);
    item->setSelected(true);
}

void CfgTest::withDeviceView(int row, const std::function<void(TfrmDeviceView &)> &body) {
    selectConfig(row);
    bool ran = false;
    // The hook refers to locals of this call, so it is cleared once trigger returns. The body runs
    // inside trigger, and ran tells a view that did not open from a body that passed.
    form->WhileDeviceViewOpen = [&](TfrmDeviceView *view) {
        ran = true;
        processEvents(10);
        body(*view);
        if (view->isVisible())
            view->close();
        // The view can refuse the first close; with the save action disabled it is asked once
        // more.
        if (view->isVisible()) {
            view->actSaveCfg->setEnabled(false);
            view->close();
        }
    };
    form->actShowDevView->trigger();
    form->WhileDeviceViewOpen = nullptr;
    EXPECT_TRUE(ran) << "the device view did not open\n" << log->all();
}

// countCalls then sees only the calls logged afterwards.
void CallLogTest::truncateCalls() const { QFile(QString::fromStdString(callLog())).resize(0); }

simdriver::TagBlock simBlock(uint8_t kind, uint8_t signal, float initial) {
    simdriver::TagBlock b;
    b.kind = kind;
    b.signal = signal;
    b.period = 3600;
    b.initial = initial;
    // Other kinds keep the limits TagBlock starts with.
    if (kind == MDD_TAG_DISCRETE) {
        b.min = 0;
        b.max = 1;
    }
    return b;
}

// Needs an empty view, since the device is taken as the first top-level item. It is selected
// before the tags are made because addTags uses CurDevHandle. Names run T0_0, T1_0 and so on, one
// tag per block.
void fillSimDevice(TfrmDeviceView &v, const std::vector<simdriver::TagBlock> &blocks) {
    v.RunAutoCreate("AutoCreateDevices", [&] {
        addDevice(v, "Имитатор");
        return 0;
    });
    v.TV->setCurrentItem(v.TV->topLevelItem(0));
    v.TV->topLevelItem(0)->setSelected(true);
    v.RunAutoCreate("AutoCreateTags", [&] {
        for (size_t i = 0; i < blocks.size(); ++i)
            addTags(v, nullptr, "T" + std::to_string(i) + "_", 1, simdriver::encodeTag(blocks[i]));
        return 0;
    });
    v.TV->setCurrentItem(v.TV->topLevelItem(0));
}

void focusTagRow(TfrmDeviceView &v, int row) {
    v.lvTagList->setFocus();
    v.lvTagList->selectionModel()->setCurrentIndex(v.TagModel->index(row, 0),
                                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    v.UpdateTagActions();
}

} // namespace cfgp_test
