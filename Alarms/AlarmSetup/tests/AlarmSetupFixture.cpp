/*
 * Writes a small project to disk, starts the main form on it and plays the user's part in its
 * trees with synthetic selections and drag events. SetUp only prepares the files, so a test can
 * add its own before it calls start. The stub libraries belong to the form, but their log is
 * shared with the fixture and can be read after the form is gone. stop closes the form without a
 * question, and TearDown calls it before it releases the log and the settings.
 */
#include "AlarmSetupFixture.h"

#include <QPoint>
#include <cstdlib>

namespace alarmsetup_test {

// The first group lists its passports neither by Id (10, 11, 12, 9) nor by cipher, and one cipher
// is in lower case. The editor tests depend on Id 11 being PUMP and Id 9 being valve.
void writePassports(testing_support::TempProject &project) {
    project.writeText("AcqServer/TagCalc.xml",
                      "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<TagCalc>\n"
                      " <PasspType Id=\"1\" Name=\"Расчётные параметры\">\n"
                      "  <Group Id=\"1\" Name=\"Котельная\">\n"
                      "   <Passport Id=\"10\" Cipher=\"T_W\" Name=\"Температура воды\" Kind=\"1\" Unit=\"°C\"/>\n"
                      "   <Passport Id=\"11\" Cipher=\"PUMP\" Name=\"Насос\" Kind=\"2\"/>\n"
                      "   <Passport Id=\"12\" Cipher=\"MODE\" Name=\"Режим\" Kind=\"3\"/>\n"
                      "   <Passport Id=\"9\" Cipher=\"valve\" Name=\"Задвижка\" Kind=\"2\"/>\n"
                      "  </Group>\n"
                      "  <Group Id=\"2\" Name=\"Цех\">\n"
                      "   <Passport Id=\"20\" Cipher=\"P\" Name=\"Давление\" Unit=\"МПа\"/>\n"
                      "  </Group>\n"
                      " </PasspType>\n"
                      "</TagCalc>\n");
    project.writeText("AcqServer/Station_3/TagCalc.xml",
                      "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<TagCalc>\n"
                      " <PasspType Id=\"1\" Name=\"Расчётные параметры\">\n"
                      "  <Group Id=\"4\" Name=\"Насосы\">\n"
                      "   <Passport Id=\"1\" Cipher=\"N1\" Name=\"Насос 1\" Kind=\"2\"/>\n"
                      "   <Passport Id=\"2\" Cipher=\"Q\" Name=\"Расход\" Unit=\"м3/ч\"/>\n"
                      "  </Group>\n"
                      " </PasspType>\n"
                      "</TagCalc>\n");
}

void writeStations(testing_support::TempProject &project, const std::string &extraMain,
                   const std::string &extraSections) {
    // The section is Station_1 but its ID is 3, and the ID is what the folder Station_3 is named
    // after. extraMain continues the keys after QuanStations; extraSections must open with its own
    // section header, or its keys would fall into Station_1.
    project.writeStations("MyName=Центральная\r\nMyIP_address=127.0.0.1\r\nQuanStations=1\r\n" + extraMain,
                          "[Station_1]\r\nOS=1\r\nOS_str=WIN\r\nID=3\r\nName=Насосная\r\nUDP_addr=127.0.0.1\r\n" +
                              extraSections);
}

bool StubLibraries::InitRights(TSh_Init *init) {
    // Appl_ID may be null, and a std::string must not be built from a null pointer.
    Log->add(Log->calls, std::string("InitRights ") + (init && init->Appl_ID ? init->Appl_ID : ""));
    if (init)
        Log->okValue = init->OkValue;
    return RightsInit;
}

void FormTest::SetUp() {
    settings = std::make_unique<PrivateSettings>();
    log = std::make_unique<LogCapture>();
    // Queued answers and the project path outlive a single test, so both are cleared before and
    // after each one.
    platform::clearMessageAnswers();
    Projwork::Reset();
    writePassports(project);
    writeStations(project);
}

void FormTest::TearDown() {
    // The form goes first: closing it still records an event and may log.
    stop();
    platform::clearMessageAnswers();
    Projwork::Reset();
    log.reset();
    settings.reset();
}

bool FormTest::start(std::function<void(StubLibraries &)> configure) {
    auto stub = std::make_unique<StubLibraries>(libs);
    // The last chance to set up the stub, for example RightsLoad = false, before the form takes it
    // over.
    if (configure)
        configure(*stub);
    // GetProjectFile keeps a path that is already set, so a second start in one test needs a clean
    // state.
    Projwork::Reset();
    form = std::make_unique<TAlarmSetupMainForm>(QStringList{QString::fromStdString(project.projectFile())}, nullptr,
                                                 std::move(stub));
    if (form->Terminating)
        return false;
    QElapsedTimer t;
    t.start();
    // Started changes while events are handled, so the loop pumps them itself. After 20 seconds it
    // gives up, and a stuck start-up returns false instead of hanging the test.
    while (!form->Started && t.elapsed() < 20000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    processEvents(20);
    return form->Started && !form->Terminating;
}

void FormTest::stop() {
    // Makes a second call harmless, such as TearDown's after a test has already stopped the form.
    if (!form)
        return;
    // Closing without the saving question.
    form->SaveAction->setEnabled(false);
    form->close();
    form.reset();
    // Handles what the closing left queued while the log and the settings still exist.
    processEvents(10);
}

namespace {
// Tests a node before its children and returns the first match in tree order; the starting node
// itself is not tested.
TPasspNode *find(TPasspNode *n, const std::function<bool(TPasspNode *)> &f) {
    for (const auto &c : n->Children) {
        if (f(c.get()))
            return c.get();
        if (TPasspNode *x = find(c.get(), f))
            return x;
    }
    return nullptr;
}
} // namespace

TPasspNode *FormTest::passport(const std::string &cipher) {
    // Kind is compared first, so Passport is followed for passport nodes only.
    return find(form->PasspModel->Root(),
                [&](TPasspNode *n) { return n->Kind == nkPassport && n->Passport->Cipher == cipher; });
}

TPasspNode *FormTest::passportGroup(const std::string &name) {
    return find(form->PasspModel->Root(),
                [&](TPasspNode *n) { return n->Kind == nkPasspGroup && n->Group->Name == name; });
}

void FormTest::selectPassports(const std::vector<TPasspNode *> &nodes, TPasspNode *focused) {
    QItemSelectionModel *sel = form->VTPassports->selectionModel();
    sel->clearSelection();
    for (TPasspNode *n : nodes) {
        const QModelIndex i = form->PasspView->IndexOf(n);
        EXPECT_TRUE(i.isValid());
        for (QModelIndex p = i.parent(); p.isValid(); p = p.parent())
            form->VTPassports->expand(p);
        sel->select(i, QItemSelectionModel::Select);
    }
    TPasspNode *f = focused ? focused : (nodes.empty() ? nullptr : nodes.front());
    // NoUpdate moves the focus without touching the selection just made. With no nodes and no
    // focused node, the invalid index leaves the tree without a current item.
    sel->setCurrentIndex(f ? form->PasspView->IndexOf(f) : QModelIndex(), QItemSelectionModel::NoUpdate);
}

namespace {
QPoint pointOf(TAlarmSetupTree *view, const QModelIndex &target, TDropMode mode) {
    // Scrolled first, so that the rectangle lies inside the viewport. For a row with top 40 and
    // height 20 the bottom is 59: Above gives y 41, Below 58 and the middle 49.
    view->scrollTo(target);
    const QRect r = view->visualRect(target);
    switch (mode) {
    case TDropMode::Above:
        return QPoint(r.center().x(), r.top() + 1);
    case TDropMode::Below:
        return QPoint(r.center().x(), r.bottom() - 1);
    default:
        return r.center();
    }
}
} // namespace

bool FormTest::dragOver(TAlarmSetupTree *view, const QModelIndex &target, TDropMode mode, const QString &source) {
    const QPoint at = pointOf(view, target, mode);
    // The events hold only a raw pointer to the data, so it has to live until the last one is
    // sent.
    std::unique_ptr<QMimeData> data(MakeDragData(source));
    // The enter comes first because Qt passes moves on to the widget that took the enter.
    QDragEnterEvent enter(at, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &enter);
    QDragMoveEvent move(at, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &move);
    const bool accepted = move.isAccepted();
    // Ends the drag, so that nothing of it is left for the next one.
    QDragLeaveEvent leave;
    QApplication::sendEvent(view->viewport(), &leave);
    return accepted;
}

bool FormTest::drop(TAlarmSetupTree *view, const QModelIndex &target, TDropMode mode, const QString &source) {
    const QPoint at = pointOf(view, target, mode);
    std::unique_ptr<QMimeData> data(MakeDragData(source));
    QDragEnterEvent enter(at, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &enter);
    QDragMoveEvent move(at, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &move);
    // Sent even after a refused move; the result is the drop's own acceptance.
    QDropEvent dropEvent(at, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &dropEvent);
    return dropEvent.isAccepted();
}

// Takes column 2 row by row, so a comparison with the result checks the order of the list as well.
std::vector<std::string> FormTest::listCiphers() {
    std::vector<std::string> out;
    for (int i = 0; i < form->AlarmList->rowCount(); ++i)
        out.push_back(form->AlarmList->index(i, 2).data().toString().toStdString());
    return out;
}

} // namespace alarmsetup_test
