// The controller poll test.
#include "TestUSPD.h"

#include "DspField.h"
#include "Metering.h"
#include "Preview.h"

#include "BuildProfile.h"
#include "DataModule.h"
#include "JournalFilters.h"
#include "Readings.h"
#include "SettingsFiles.h"

#include "CommonUnits/Tpracs.h"
#include "Platform/Format/Format.h"
#include "Platform/MainThread.h"
#include "Platform/Report/Document.h"
#include "Platform/Report/Engine.h"
#include "Platform/Report/PrintEngine.h"
#include "Platform/Report/WorkbookGrid.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <charconv>
#include <cmath>
#include <cstring>
#include <pugixml.hpp>

namespace {

namespace fmt = platform::format;
namespace rp = platform::report;

// The dialog that receives log lines. FormShow sets it, done and the destructor clear it, and
// PollTestLog reads it on the main thread only, so it needs no lock.
TFormTestUSPD *openDialog = nullptr;

// Returns nullopt where the text does not read as a 32-bit integer, so callers can tell a missing
// or malformed attribute from a real 0 and choose their own fallback.
std::optional<int32_t> intOf(std::string_view text) {
    int32_t v = 0;
    if (journalfilters::tryReadInt(text, v))
        return v;
    return std::nullopt;
}

// Builds the attribute name under which a journal record keeps a field: id 12 gives "F12".
std::string fieldOf(int32_t id) { return "F" + std::to_string(id); }

// Milliseconds are dropped, so a range bound always falls on a whole second.
double dateTimeOf(const QDateTime &t) {
    const QDate d = t.date();
    const QTime h = t.time();
    return fmt::encodeDateTime(d.year(), d.month(), d.day(), h.hour(), h.minute(), h.second());
}

QDateTime qDateTimeOf(double t) {
    fmt::DateTimeParts p;
    fmt::decodeDateTime(t, p);
    return QDateTime(QDate(p.year, p.month, p.day), QTime(p.hour, p.minute, p.second));
}

// A null, or a value of another type, gives 0, which ShowPollState reads as "no such moment".
double timeOf(const fb::Value &v) {
    const auto *t = std::get_if<fb::Timestamp>(&v);
    return t ? fb::dateTimeOfTimestamp(*t) : 0;
}

// Null counts as 0, so a USPDS row whose request column was never filled is treated as having no
// request.
int intOrZero(const fb::Value &v) { return fb::isNull(v) ? 0 : int(fb::asInt(v)); }

// A float cell of good quality, or a cell of none.
JLOGIC_PARAM cellOf(const char *text) {
    // The zeroed cell is the "no value" answer: its Quality is 0, so scaled passes it through
    // untouched.
    JLOGIC_PARAM c{};
    if (!text || !*text)
        return c;
    float v = 0;
    const char *end = text + std::strlen(text);
    const auto r = std::from_chars(text, end, v);
    // The number must take up the whole text. "12.5" is accepted, while "12,5" stops at the comma
    // and gives an empty cell instead of 12. from_chars ignores the locale, so the decimal point
    // does not depend on system settings.
    if (r.ec != std::errc() || r.ptr != end)
        return c;
    // This quality, with KindFlags 0, is the combination scaled tests for before it treats the
    // bytes as a float.
    c.Quality = 0xC0;
    c.KindFlags = 0;
    // Value holds raw bytes, so the float is copied in bit by bit rather than converted.
    std::memcpy(c.Value, &v, 4);
    return c;
}

// Multiplies a cell by a transformer factor. Only cells of quality 0xC0 with the top three
// KindFlags bits clear hold a float here; others come back unchanged, because reading their bytes
// as a float would yield nonsense. The cell is taken by value, so the caller's copy keeps the
// unscaled reading.
JLOGIC_PARAM scaled(JLOGIC_PARAM c, double factor) {
    if (c.Quality == 0xC0 && (c.KindFlags >> 5) == 0) {
        float v = JlogicCellFloat(c);
        v = float(double(v) * factor);
        std::memcpy(c.Value, &v, 4);
    }
    return c;
}

// The energy aliases and the cells they name.
struct EnergyAlias {
    const char *name;
    // Second index into JLOGIC_VALUES::Energy; the first index is the tariff.
    int cell;
};
// ShowSelectedPoint puts a block prefix before each name: "Tarif2." with "ERdirectBeginDay"
// becomes the alias Tarif2.ERdirectBeginDay, filled from Energy[2][17]. The names must match those
// used in the sheet template.
constexpr EnergyAlias kEnergyAliases[] = {{"EAdirectTotal", 0},     {"ERdirectTotal", 1},
                                          {"EAdirectBeginDay", 16}, {"ERdirectBeginDay", 17},
                                          {"EAdirectBeginMonth", 20}, {"ERdirectBeginMonth", 21}};

QLabel *label(QWidget *parent, const char *name, const QString &text, const QRect &r) {
    auto *l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setGeometry(r);
    return l;
}

QCheckBox *check(QWidget *parent, const char *name, const QString &text, const QRect &r, bool on) {
    auto *c = new QCheckBox(text, parent);
    c->setObjectName(name);
    c->setGeometry(r);
    c->setChecked(on);
    return c;
}

} // namespace

// Builds the widgets, wires the timers and loads the report template, but starts nothing: FormShow
// does that once the opener has set UspdId and Uspd. Widgets are parented to the dialog or its
// tabs, so Qt deletes them.
TFormTestUSPD::TFormTestUSPD(QWidget *parent) : QDialog(parent), Sheet() {
    setObjectName("FormTestUSPD");
    setWindowTitle(QStringLiteral("Проверка контроллера АСКУЭ"));
    resize(720, 560);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName("PageControl1");
    PageControl1->setGeometry(6, 6, 708, 506);
    TabOptions = new QWidget;
    TabOptions->setObjectName("TabOptions");
    TabReport = new QWidget;
    TabReport->setObjectName("TabReport");
    PageControl1->addTab(TabOptions, QStringLiteral("Опции"));
    PageControl1->addTab(TabReport, QStringLiteral("Параметры счетчиков"));

    GroupBoxWay = new QGroupBox(QStringLiteral(" Как запрашивать "), TabOptions);
    GroupBoxWay->setObjectName("GroupBoxWay");
    GroupBoxWay->setGeometry(6, 6, 160, 70);
    RadioServer = new QRadioButton(QStringLiteral("через сервер"), GroupBoxWay);
    RadioServer->setObjectName("RadioServer");
    RadioServer->setGeometry(10, 20, 140, 20);
    RadioServer->setChecked(true);
    RadioDirect = new QRadioButton(QStringLiteral("напрямую"), GroupBoxWay);
    RadioDirect->setObjectName("RadioDirect");
    RadioDirect->setGeometry(10, 42, 140, 20);
    // Stays disabled until BuildPointList has found at least one point, so the way cannot be
    // switched while there is nothing to poll.
    GroupBoxWay->setEnabled(false);

    GroupBoxWhat = new QGroupBox(QStringLiteral(" Что запрашивать "), TabOptions);
    GroupBoxWhat->setObjectName("GroupBoxWhat");
    GroupBoxWhat->setGeometry(172, 6, 524, 130);
    LabelServer = label(GroupBoxWhat, "LabelServer",
                        QStringLiteral("Показания и получасовые срезы мощности, выбранные в окне \"Настройки АСКУЭ\" "),
                        QRect(10, 20, 504, 36));
    LabelServer->setWordWrap(true);
    // Occupies the same place as LabelServer; WayChanged shows one set of controls or the other
    // according to the chosen way.
    CheckTI = check(GroupBoxWhat, "CheckTI", QStringLiteral("Телеизмерения"), QRect(10, 20, 130, 20), true);
    CheckEnergy = check(GroupBoxWhat, "CheckEnergy", QStringLiteral("Энергия"), QRect(10, 42, 130, 20), true);
    LabelTarif = label(GroupBoxWhat, "LabelTarif", QStringLiteral("Тарифы"), QRect(150, 20, 60, 20));
    ComboTarif = new QComboBox(GroupBoxWhat);
    ComboTarif->setObjectName("ComboTarif");
    ComboTarif->setGeometry(210, 18, 160, 24);
    ComboTarif->addItems({QStringLiteral("Один тариф (общий)"), QStringLiteral("Два тарифа"),
                          QStringLiteral("Три тарифа"), QStringLiteral("Четыре тарифа")});
    LabelDirection = label(GroupBoxWhat, "LabelDirection", QStringLiteral("Направление энергий:"),
                           QRect(150, 46, 150, 20));
    CheckDirect = check(GroupBoxWhat, "CheckDirect", QStringLiteral("Прямая"), QRect(304, 46, 80, 20), true);
    CheckBack = check(GroupBoxWhat, "CheckBack", QStringLiteral("Обратная"), QRect(390, 46, 90, 20), false);
    // The direction boxes are shown but cannot be changed by the user, so pollDirect reads the
    // states set above: direct on, back off.
    for (QWidget *w : std::initializer_list<QWidget *>{LabelDirection, CheckDirect, CheckBack})
        w->setEnabled(false);
    CheckHH = check(GroupBoxWhat, "CheckHH", QStringLiteral("Получасовки"), QRect(10, 72, 110, 20), false);
    LabelFrom = label(GroupBoxWhat, "LabelFrom", QStringLiteral("от:"), QRect(10, 98, 24, 20));
    DateFrom = new QDateTimeEdit(GroupBoxWhat);
    DateFrom->setObjectName("DateFrom");
    DateFrom->setGeometry(36, 96, 170, 24);
    DateFrom->setDisplayFormat(QStringLiteral("dd.MM.yyyy HH:mm"));
    DateFrom->setCalendarPopup(true);
    LabelTo = label(GroupBoxWhat, "LabelTo", QStringLiteral("до:"), QRect(220, 98, 24, 20));
    DateTo = new QDateTimeEdit(GroupBoxWhat);
    DateTo->setObjectName("DateTo");
    DateTo->setGeometry(246, 96, 170, 24);
    DateTo->setDisplayFormat(QStringLiteral("dd.MM.yyyy HH:mm"));
    DateTo->setCalendarPopup(true);
    // The range is editable only while CheckHH is ticked; its toggled handler below keeps the two
    // in step.
    DateFrom->setEnabled(false);
    DateTo->setEnabled(false);

    TreeTU = new QTreeWidget(TabOptions);
    TreeTU->setObjectName("TreeTU");
    TreeTU->setGeometry(6, 142, 690, 190);
    TreeTU->setRootIsDecorated(false);
    TreeTU->setHeaderLabels({QStringLiteral("Точка учета"), QStringLiteral("Тип")});
    TreeTU->setColumnWidth(0, 380);
    Memo = new QPlainTextEdit(TabOptions);
    Memo->setObjectName("Memo");
    Memo->setGeometry(6, 338, 690, 132);
    Memo->setReadOnly(true);

    auto *reportLayout = new QVBoxLayout(TabReport);
    reportLayout->setContentsMargins(4, 4, 4, 4);
    reportLayout->setSpacing(0);
    TabPoints = new QTabBar(TabReport);
    TabPoints->setObjectName("TabPoints");
    TabPoints->setExpanding(false);
    Grid = new rp::WorkbookGrid(TabReport);
    Grid->setObjectName("Grid");
    Grid->setReadOnly(true);
    reportLayout->addWidget(TabPoints);
    reportLayout->addWidget(Grid, 1);

    ButtonPoll = new QPushButton(QStringLiteral("Опросить"), this);
    ButtonPoll->setObjectName("ButtonPoll");
    ButtonPoll->setGeometry(6, 522, 100, 28);
    // BuildPointList shows the button once there are points to poll.
    ButtonPoll->hide();
    ButtonPrint = new QPushButton(QStringLiteral("Печать"), this);
    ButtonPrint->setObjectName("ButtonPrint");
    ButtonPrint->setGeometry(520, 522, 90, 28);
    ButtonPrint->hide();
    ButtonClose = new QPushButton(QStringLiteral("Закрыть"), this);
    ButtonClose->setObjectName("ButtonClose");
    ButtonClose->setGeometry(624, 522, 90, 28);

    TimerBuild = new QTimer(this);
    // A single shot that lets FormShow return and exec start its event loop before the list is
    // read from the database.
    TimerBuild->setInterval(1);
    TimerBuild->setSingleShot(true);
    TimerDirect = new QTimer(this);
    // Repeats until DirectWatch sees that the controller has finished and stops it.
    TimerDirect->setInterval(200);
    TimerServer = new QTimer(this);
    TimerServer->setInterval(1000);

    connect(TimerBuild, &QTimer::timeout, this, [this] { BuildPointList(); });
    connect(TimerDirect, &QTimer::timeout, this, [this] { DirectWatch(); });
    // Each tick also gives back the way group that Poll disabled, so after a server request the
    // user can switch again within about a second.
    connect(TimerServer, &QTimer::timeout, this, [this] {
        GroupBoxWay->setEnabled(true);
        ShowPollState();
    });
    // Switching the way toggles both radio buttons, one off and one on. Acting only on the "on"
    // signal runs WayChanged once per switch.
    connect(RadioServer, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            WayChanged();
    });
    connect(RadioDirect, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            WayChanged();
    });
    connect(CheckHH, &QCheckBox::toggled, this, [this](bool on) {
        DateFrom->setEnabled(on);
        DateTo->setEnabled(on);
    });
    // Printing makes sense only for the report, so the button follows the selected tab.
    connect(PageControl1, &QTabWidget::currentChanged, this,
            [this](int i) { ButtonPrint->setVisible(i == PageControl1->indexOf(TabReport)); });
    connect(TabPoints, &QTabBar::currentChanged, this, [this](int) { ShowSelectedPoint(); });
    connect(ButtonPoll, &QPushButton::clicked, this, [this] { Poll(); });
    connect(ButtonPrint, &QPushButton::clicked, this, [this] { Print(); });
    connect(ButtonClose, &QPushButton::clicked, this, [this] { done(2); });

    QFile f(QStringLiteral(":/journalcore/TestUSPD.xml"));
    QString error;
    // An unreadable template is only logged; the dialog still opens and polls.
    if (!f.open(QIODevice::ReadOnly) || !rp::loadDocument(f.readAll(), Sheet, &error))
        qWarning("The poll test's sheet could not be read: %s", qPrintable(error));
    Sheet.setAliasManager(&Aliases);
}

// Child widgets are deleted by the QWidget base destructor, after this class's members are gone.
// Grid was given the address of Report, so it is detached here while Report still exists.
TFormTestUSPD::~TFormTestUSPD() {
    if (openDialog == this)
        openDialog = nullptr;
    Grid->setWorkbook(nullptr);
    Jlogic.reset();
}

bool TFormTestUSPD::IsOpen() { return openDialog != nullptr; }

void TFormTestUSPD::append(const QString &line) {
    Memo->appendPlainText(line);
    // Repaints at once, because BuildPointList logs while it holds the main thread and the line
    // would otherwise appear only after the work ends.
    Memo->repaint();
}

// Log sink for this dialog, the controller object and the half-hour saver. It may be called from
// any thread: on the main thread it appends directly, elsewhere it passes the line over. Lines
// arriving with no dialog open are dropped.
void TFormTestUSPD::PollTestLog(const std::string &text) {
    if (platform::isMainThread()) {
        if (openDialog)
            openDialog->append(QString::fromStdString(text));
        return;
    }
    platform::runOnMainThread(
        [text] {
            // Tested again when the queued call runs, since the dialog may have closed after the
            // line was sent. The text is captured by copy because the caller's string may be gone
            // by then.
            if (openDialog)
                openDialog->append(QString::fromStdString(text));
        },
        false);
}

// Resets the state for one run. UspdId and Uspd must already be set, because both are copied into
// UspdEntry here, and the controller object works on that copy. openDialog is set before the timer
// starts, so the first log line has somewhere to go.
void TFormTestUSPD::FormShow() {
    UspdEntry = {};
    UspdEntry.Id = UspdId;
    UspdEntry.Cfg = std::make_unique<JLOGIC_USPD>(Uspd);
    Points.clear();
    openDialog = this;
    PageControl1->setCurrentWidget(TabOptions);
    PageControl1->setTabVisible(PageControl1->indexOf(TabReport), false);
    // The whole part of the clock value is today's midnight. With the clock at 45000.6 the range
    // runs from 44998 to 45000, the two full days before today.
    const double today = std::floor(journalcore::filterClock()());
    DateFrom->setDateTime(qDateTimeOf(today - 2));
    DateTo->setDateTime(qDateTimeOf(today));
    const int tariffs = journaldb::ascueSettings().QuanTarif;
    // A configured tariff index outside the list falls back to the first entry.
    ComboTarif->setCurrentIndex(tariffs >= 0 && tariffs < ComboTarif->count() ? tariffs : 0);
    TimerBuild->start();
}

// Blocks until the dialog closes and returns its result code, which is 2 for the close button.
int TFormTestUSPD::Show() {
    FormShow();
    return exec();
}

// Closing through Escape also arrives here, since QDialog::reject calls done. Timers stop first so
// no tick queries for a closed dialog. Jlogic goes before Points because it was handed the
// addresses of the points' configurations.
void TFormTestUSPD::done(int r) {
    TimerBuild->stop();
    TimerDirect->stop();
    TimerServer->stop();
    if (openDialog == this)
        openDialog = nullptr;
    Grid->setWorkbook(nullptr);
    Jlogic.reset();
    Points.clear();
    QDialog::done(r);
}

// Fills Points, TreeTU and TabPoints with the metering points of this controller. The point type
// and the controller reference sit inside each record's XML, so the query fetches the whole
// journal and the filtering happens in the loop. A database error is shown in a message, and
// points added before it stay in the list and can be polled.
void TFormTestUSPD::BuildPointList() {
    PollTestLog("Построение списка точек учета...");
    const journaldb::AscueSettings &s = journaldb::ascueSettings();
    UspdEntry.Name = dutyascue::LeftChars(GetRecFieldValue(UspdId, s.IDFieldUSPD), 90);
    UspdEntry.DbTp = GetRecordDBTP(UspdId);
    try {
        journaldb::BusyCursor busy;
        if (!DM || !DM->CheckConnected(true))
            throw std::runtime_error("Нет соединения с БД");
        TDM::Work w = DM->IBTr();
        try {
            const auto rows =
                w.query("SELECT ID, XML_ATTRIBUTES FROM DOC_RECORDS WHERE ID_DOC_TYPE = ? ORDER BY ID", {int64_t(s.IDJrnlTU)});
            for (const fb::Row &r : rows) {
                // Records without XML, or with XML that cannot be loaded, are skipped, so one bad
                // record does not stop the list.
                if (fb::isNull(r[1]))
                    continue;
                pugi::xml_document doc;
                std::string error;
                if (!journalcore::LoadRecordBlob(journaldb::bytesOf(r[1]), doc, error))
                    continue;
                const pugi::xml_node root = doc.document_element();
                const pugi::xml_node tu = root.child("ASCUE_TU");
                const auto type = tu ? intOf(tu.attribute("TypeTU").value()) : std::nullopt;
                // Drops records that have no ASCUE_TU element, a type that is not a number, or a
                // type IsValidTuType rejects.
                if (!type || !IsValidTuType(*type))
                    continue;
                // A missing or malformed reference becomes -1 and so does not match a real
                // controller id.
                if (intOf(root.attribute(fieldOf(s.IDFieldRefUSPD).c_str()).value()).value_or(-1) != UspdId)
                    continue;
                auto p = std::make_unique<dutyascue::TU_REC>();
                p->Id = int32_t(fb::asInt(r[0]));
                p->UspdId = UspdId;
                p->Name = dutyascue::LeftChars(root.attribute(fieldOf(s.IDFieldTU).c_str()).value(), 90);
                p->Cfg = std::make_unique<JLOGIC_TU>();
                // Zero is also what Addr and Const keep when their attributes are missing or not
                // numeric.
                std::memset(p->Cfg.get(), 0, sizeof(JLOGIC_TU));
                JLOGIC_TU &c = *p->Cfg;
                c.Id = p->Id;
                c.TypeTU = *type;
                if (const auto a = intOf(tu.attribute("Addr").value()))
                    c.Addr = *a;
                // Seven characters at most, which leaves the last of the eight bytes for a
                // terminator.
                JlogicPutText(c.Password, 8, dutyascue::LeftChars(tu.attribute("Password").value(), 7));
                if (const auto k = intOf(tu.attribute("Const").value()))
                    c.Const = *k;
                c.Word1 = 1;
                c.Word2 = 1;
                // A serial number that does not read as a 32-bit integer becomes 0.
                c.Um31Serial = uint32_t(intOf(root.attribute(fieldOf(s.IDFieldWNumber).c_str()).value()).value_or(0));
                const QString name = p->Name.empty() || QString::fromStdString(p->Name).trimmed().isEmpty()
                                         ? QStringLiteral("<нет описания>")
                                         : QString::fromStdString(p->Name);
                auto *item = new QTreeWidgetItem(
                    TreeTU, {name, QString::fromStdString(TuTypeName(c.TypeTU)) + ", адр. " + QString::number(c.Addr)});
                item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
                item->setCheckState(0, Qt::Checked);
                item->setData(0, Qt::UserRole, p->Id);
                // Adding the first tab makes it current and would emit currentChanged, running
                // ShowSelectedPoint before this point is in Points.
                TabPoints->blockSignals(true);
                TabPoints->addTab(QString::fromStdString(p->Name));
                TabPoints->blockSignals(false);
                // Points, the tree rows and the tabs must keep the same order and length, because
                // ShowSelectedPoint uses the tab index for all three.
                Points.push_back(std::move(p));
            }
            w.commit();
        } catch (...) {
            // Rolls back and rethrows, so the outer handler reports the error with the transaction
            // already closed.
            w.rollback();
            throw;
        }
    } catch (const std::exception &e) {
        journaldb::showMessage(std::string("Ошибка при чтении записей журнала:\n") + e.what(), "Ошибка!",
                               journaldb::MbError);
    }
    PollTestLog("Точек учета: " + std::to_string(TreeTU->topLevelItemCount()));
    if (TreeTU->topLevelItemCount() > 0) {
        ButtonPoll->show();
        GroupBoxWay->setEnabled(true);
        WayChanged();
    }
}

// Adapts the dialog to the chosen way. The report tab is hidden first, as it may show results from
// the other way. For the server, the stored results of the last good poll are loaded at once and
// the tab is revealed but not selected.
void TFormTestUSPD::WayChanged() {
    PageControl1->setTabVisible(PageControl1->indexOf(TabReport), false);
    const bool server = RadioServer->isChecked();
    LabelServer->setVisible(server);
    for (QWidget *w : std::initializer_list<QWidget *>{CheckTI, CheckEnergy, LabelTarif, ComboTarif, LabelDirection,
                                                       CheckDirect, CheckBack})
        w->setVisible(!server);
    if (server)
        TimerServer->start();
    else
        TimerServer->stop();
    Memo->clear();
    if (server && LoadLastPollResults())
        PageControl1->setTabVisible(PageControl1->indexOf(TabReport), true);
}

void TFormTestUSPD::Poll() {
    ButtonPrint->hide();
    PageControl1->setCurrentWidget(TabOptions);
    // Prevents a change of way during a poll. TimerServer gives the group back in server mode,
    // DirectWatch in direct mode.
    GroupBoxWay->setEnabled(false);
    if (RadioServer->isChecked())
        pollServer();
    else
        pollDirect();
}

// Does no polling itself: it marks a request in the controller's USPDS row, and ShowPollState then
// follows that row through TimerServer.
void TFormTestUSPD::pollServer() {
    try {
        if (!DM || !DM->CheckConnected(true))
            return;
        TDM::Work w = DM->IBTr();
        try {
            const auto rows = w.query("SELECT FORCED_POLL_REQ FROM USPDS WHERE ID_DOC_RECORD = ?", {int64_t(UspdId)});
            // With no row there is nothing to mark; ShowPollState tells the user that the
            // controller is not in the polled list.
            if (rows.empty()) {
                w.commit();
                return;
            }
            // A non-zero value means a request is already waiting. Any answer but Yes leaves it,
            // with its original time, as it is.
            if (intOrZero(rows[0][0]) != 0 &&
                journaldb::showMessage("Запрос данных с этого объекта уже поставлен в очередь.\nОбновить запрос?",
                                       " Обновить запрос?", journaldb::MbQuestionYesNoCancel) != journaldb::IdYes) {
                w.commit();
                return;
            }
            const fb::Timestamp now = fb::timestampOfDateTime(journalcore::filterClock()());
            // Request 2 carries a half-hour range; request 1 does not and leaves the range columns
            // as they were.
            if (CheckHH->isChecked())
                w.exec("UPDATE USPDS SET FORCED_POLL_REQ = 2, FORCED_POLL_REQ_TIME = ?, FORCED_POLL_HH_BEGIN_TIME = ?, "
                       "FORCED_POLL_HH_END_TIME = ? WHERE ID_DOC_RECORD = ?",
                       {now, fb::timestampOfDateTime(dateTimeOf(DateFrom->dateTime())),
                        fb::timestampOfDateTime(dateTimeOf(DateTo->dateTime())), int64_t(UspdId)});
            else
                w.exec("UPDATE USPDS SET FORCED_POLL_REQ = 1, FORCED_POLL_REQ_TIME = ? WHERE ID_DOC_RECORD = ?",
                       {now, int64_t(UspdId)});
            w.commit();
        } catch (...) {
            w.rollback();
            throw;
        }
    } catch (const std::exception &e) {
        PollTestLog(std::string("Ошибка при записи запроса: ") + e.what());
    }
}

// Polls the controller from this program. The sequence matters: drop the old controller object,
// set emulation before creating the new one, fill each point's masks and range before AddTU, then
// Build, InitController and Run. TimerDirect watches for the end.
void TFormTestUSPD::pollDirect() {
    ButtonPoll->setEnabled(false);
    Jlogic.reset();
    const journaldb::AscueSettings &s = journaldb::ascueSettings();
    SetJlogicEmulation(s.EmulateGetData);
    Jlogic = std::make_unique<TJlogicCntrl>(UspdEntry.Cfg.get(), s.COMPort);
    Jlogic->SetLogCallback(&TFormTestUSPD::PollTestLog);
    Jlogic->SetUspdName(UspdEntry.Name);
    if (s.EmulateGetData)
        PollTestLog("ВНИМАНИЕ: работа в режиме эмуляции");
    // With the back box clear this gives 0x800000A0; ticked, it gives 0x800001E0. DirectWatch
    // passes the mask to SaveHalfHours after the poll, so it is kept in a member.
    HhMask = 0xA0u | (CheckBack->isChecked() ? 0x140u : 0u) | 0x80000000u;
    // One bit per tariff, indexed by the combo box: two tariffs give 3, three give 7, four give
    // 15. The single common tariff gives 0.
    static const uint8_t tariffMasks[] = {0, 3, 7, 15};
    const int tariff = ComboTarif->currentIndex();
    const double from = dateTimeOf(DateFrom->dateTime()), to = dateTimeOf(DateTo->dateTime());
    for (auto &p : Points) {
        JLOGIC_TU &c = *p->Cfg;
        const bool meter = c.TypeTU == 1 || c.TypeTU == 3 || c.TypeTU == 4;
        c.TariffMask = tariff >= 0 && tariff < 4 ? tariffMasks[tariff] : 0;
        // Rebuilt from zero for each poll so that earlier choices do not linger. With the default
        // boxes a point of type 1, 3 or 4 ends up with 0x8028081F, and a point of another type
        // with 0x80200800.
        c.ValueMask = 0;
        if (CheckTI->isChecked() && meter)
            c.ValueMask |= 0x1Fu;
        if (CheckEnergy->isChecked() && CheckDirect->isChecked()) {
            c.ValueMask |= 0x200800u;
            if (meter)
                c.ValueMask |= 0x80000u;
        }
        if (CheckHH->isChecked())
            c.ValueMask |= 0xA0u | 0x140u;
        c.ValueMask |= 0x80000000u;
        c.HhBegin = from;
        c.HhEnd = to;
        // ShowSelectedPoint later asks for the readings with this same Cfg address, so the Points
        // entry must stay alive until the results have been shown.
        Jlogic->AddTU(&c, p->Id, "");
    }
    Jlogic->Build();
    if (!Jlogic->InitController()) {
        Jlogic.reset();
        return;
    }
    // An empty or reversed range has no history to read, so it falls back to a plain run even with
    // the half-hour box ticked.
    if (CheckHH->isChecked() && from < to)
        Jlogic->RunWithHistory();
    else
        Jlogic->Run();
    TimerDirect->start();
}

// Timer tick during a direct poll; returns at once until the controller reports that it has
// finished.
void TFormTestUSPD::DirectWatch() {
    if (!Jlogic || !Jlogic->Finished())
        return;
    // Stopped before anything else, so the saving and the report below happen once per poll. The
    // controls are given back before the success test, so a failed poll can be repeated.
    TimerDirect->stop();
    ButtonPoll->setEnabled(true);
    GroupBoxWay->setEnabled(true);
    if (!Jlogic->Success())
        return;
    // Without half-hours, or without a data module, saving is skipped but the report is still
    // shown.
    if (!Jlogic->HalfHourList().empty() && DM) {
        dutyascue::SaverContext c{*DM, journalcore::meteringLibraries().archive, &TFormTestUSPD::PollTestLog,
                                  std::floor(journalcore::filterClock()())};
        const int n = dutyascue::SaveHalfHours(c, UspdEntry, Jlogic->HalfHourList(), Points, HhMask);
        PollTestLog("Сохранено получасовок: " + std::to_string(n));
    }
    showReport(QStringLiteral("Параметры счётчиков"));
}

void TFormTestUSPD::showReport(const QString &caption) {
    const int i = PageControl1->indexOf(TabReport);
    PageControl1->setTabText(i, caption);
    PageControl1->setTabVisible(i, true);
    PageControl1->setCurrentIndex(i);
    Grid->setFocus();
    // Called explicitly because the point tab may not have changed, in which case no signal would
    // refresh the sheet.
    ShowSelectedPoint();
    // Needed when the report tab was already current: currentChanged is then not emitted and its
    // handler does not show the button.
    ButtonPrint->show();
}

// Shows the state of the server poll in Memo once a second and picks up new results. Exceptions
// are swallowed, so a lost connection does not raise a message on every tick.
bool TFormTestUSPD::ShowPollState() {
    try {
        if (!DM || !DM->CheckConnected(false))
            return false;
        TDM::Work w = DM->IBTrans_TROVEL();
        // Declared outside the inner try so that the transaction is committed before any widget is
        // touched.
        std::vector<fb::Row> rows;
        try {
            rows = w.query("SELECT FORCED_POLL_REQ, POLL_STATE, POLL_START_TIME, LAST_GOOD_POLL_TIME, "
                           "FORCED_POLL_REQ_TIME FROM USPDS WHERE ID_DOC_RECORD = ?",
                           {int64_t(UspdId)});
            w.commit();
        } catch (...) {
            w.rollback();
            throw;
        }
        const auto text = [](double t) { return QString::fromStdString(dutyascue::DateTimeText(t)); };
        if (rows.empty()) {
            Memo->setPlainText(QStringLiteral(" Объекта нет в списке опрашиваемых УСПД"));
            return false;
        }
        const fb::Row &r = rows[0];
        // No pending request: either the last one has been served or none was made, so the time of
        // the last good poll is shown.
        if (intOrZero(r[0]) == 0) {
            const double good = timeOf(r[3]);
            Memo->setPlainText(good == 0 ? QStringLiteral(" Объект ни разу не опрашивался")
                                         : QStringLiteral(" Последний удачный опрос - ") + text(good));
            // Loads and brings up the report only when the stored poll time differs from the one
            // already loaded. Both times come from the same column through the same conversion, so
            // exact comparison works, and later ticks with an equal time do nothing.
            if (good != 0 && good != ResultsTime && LoadLastPollResults())
                showReport(PageControl1->tabText(PageControl1->indexOf(TabReport)));
        } else if (intOrZero(r[1]) != 0) {
            Memo->setPlainText(QStringLiteral(" Идёт опрос (старт опроса - ") + text(timeOf(r[2])) + ")");
        } else {
            Memo->setPlainText(QStringLiteral(" Запрос поставлен в очередь ") + text(timeOf(r[4])));
        }
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

// Fetches the time and the XML of the last good poll into ResultsTime and ResultsText, writes the
// time into the tab caption and redraws the selected point. Returns false, leaving earlier results
// in place, when there is nothing to load or the database fails.
bool TFormTestUSPD::LoadLastPollResults() {
    try {
        if (!DM || !DM->CheckConnected(false))
            return false;
        TDM::Work w = DM->IBTr();
        std::vector<fb::Row> rows;
        try {
            rows = w.query("SELECT LAST_GOOD_POLL_TIME, LAST_GOOD_POLL_RESULTS FROM USPDS WHERE ID_DOC_RECORD = ?",
                           {int64_t(UspdId)});
            w.commit();
        } catch (...) {
            w.rollback();
            throw;
        }
        // A controller never polled successfully has no results to show.
        if (rows.empty() || fb::isNull(rows[0][0]))
            return false;
        ResultsTime = timeOf(rows[0][0]);
        ResultsText = journaldb::bytesOf(rows[0][1]);
        PageControl1->setTabText(PageControl1->indexOf(TabReport),
                                 QStringLiteral("Параметры счётчиков (на ") +
                                     QString::fromStdString(dutyascue::DateTimeText(ResultsTime)) + ")");
        ShowSelectedPoint();
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

// Fills v for one point from the stored XML. False means there is no readable document at all. A
// document without this point returns true with v zeroed, so the sheet is still generated, with an
// empty date.
bool TFormTestUSPD::ReadPollResults(int32_t pointId, JLOGIC_VALUES &v) {
    pugi::xml_document doc;
    std::string error;
    if (ResultsText.empty() || !journalcore::LoadRecordBlob(ResultsText, doc, error))
        return false;
    std::memset(&v, 0, sizeof v);
    // Each point has its own element: id 57 is looked up as TU_57.
    const pugi::xml_node e = doc.document_element().child(("TU_" + std::to_string(pointId)).c_str());
    if (!e)
        return true;
    v.Valid = 1;
    double t = 0;
    // A date that cannot be parsed leaves ReadTime at 0.
    if (fmt::parseDateTime(e.attribute("DateTime").value(), fmt::FormatSettings{}, t))
        v.ReadTime = t;
    // The returned pointer belongs to doc and is used while doc lives. A missing attribute gives
    // an empty string, which cellOf turns into a cell without a value.
    const auto attr = [&](const std::string &name) { return e.attribute(dutyascue::AttributeNameOf(name).c_str()).value(); };
    for (int n = 0; n < kJlogicInstantCells; ++n)
        v.Instant[n] = cellOf(attr(InstantCellName(n)));
    // Index 0 is the sum over tariffs and 1 to 4 are the single tariffs, as in ShowSelectedPoint.
    for (int t = 0; t <= 4; ++t)
        for (int k = 0; k < kJlogicEnergyCells; ++k)
            v.Energy[t][k] = cellOf(attr(EnergyValueName(EnergyBaseName(k), t, false)));
    return true;
}

// Regenerates Report for the selected tab. Readings come from the stored XML in server mode and
// from the finished controller object in direct mode; they are then turned into named aliases that
// the Sheet template is filled from.
void TFormTestUSPD::ShowSelectedPoint() {
    Aliases.clear();
    const int i = TabPoints->currentIndex();
    // The index is -1 while there are no tabs, and both ends are checked so that no entry outside
    // Points is read.
    dutyascue::TU_REC *p = i >= 0 && i < int(Points.size()) ? Points[size_t(i)].get() : nullptr;
    JLOGIC_VALUES v{};
    bool got = false;
    if (p) {
        if (RadioServer->isChecked())
            got = ReadPollResults(p->Id, v);
        else if (Jlogic && Jlogic->Finished())
            got = Jlogic->ReadValuesTU(p->Cfg.get(), &v, 0, 0) && (v.Valid || v.Valid2);
    }
    // Without readings the grid shows an empty workbook rather than the previous point's figures.
    if (!got) {
        Report.clear();
        Grid->setWorkbook(&Report);
        return;
    }
    int32_t ktt = 1, ktn = 1;
    GetKT(p->Id, ktt, ktn);
    double time = v.ReadTime;
    const double now = journalcore::filterClock()();
    // In direct mode a read time before today's midnight, including an unset 0, is replaced by the
    // current time. With now at 45000.6, 44999.9 becomes 45000.6 while 45000.2 stays. Stored
    // server results keep their own time.
    if (!RadioServer->isChecked() && time < std::floor(now))
        time = now;
    const QTreeWidgetItem *item = TreeTU->topLevelItem(i);
    Aliases.addValue(QStringLiteral("Объект"), rp::CellValue::string(QString::fromStdString(UspdEntry.Name)));
    Aliases.addValue(QStringLiteral("Точка учета"), rp::CellValue::string(QString::fromStdString(p->Name)));
    Aliases.addValue(QStringLiteral("Тип"), rp::CellValue::string(item ? item->text(1) : QString()));
    Aliases.addValue(QStringLiteral("КТТ"), rp::CellValue::integer(ktt));
    Aliases.addValue(QStringLiteral("КТН"), rp::CellValue::integer(ktn));
    Aliases.addValue(QStringLiteral("ДатаВремя"),
                     rp::CellValue::string(v.Valid || v.Valid2 ? QString::fromStdString(dutyascue::DateTimeText(time))
                                                               : QString()));
    // Must come after the КТТ and КТН aliases: the sheet still prints the real ratios, while the
    // readings of this controller type are not multiplied by them.
    if (Uspd.TypeUSPD == 3)
        ktt = ktn = 1;
    for (int n = 0; n < kJlogicInstantCells; ++n) {
        // With ktt 20 and ktn 100, cells 0 to 11 are multiplied by 2, cells 12 to 14 by 100, cells
        // 15 to 17 by 20, and the rest stay as read. Converting ktt to double first keeps the
        // product out of integer arithmetic.
        const double factor = n < 12 ? double(ktt) * ktn * 0.001 : n < 15 ? double(ktn) : n < 18 ? double(ktt) : 1.0;
        Aliases.addValue(QString::fromUtf8(InstantCellName(n)),
                         rp::CellValue::string(QString::fromStdString(ParamCellText(scaled(v.Instant[n], factor)))));
    }
    for (int t = 0; t <= 4; ++t) {
        const QString block = t == 0 ? QStringLiteral("Summa.") : QStringLiteral("Tarif%1.").arg(t);
        // Energy cells go out as read, without the transformer factors.
        for (const EnergyAlias &a : kEnergyAliases)
            Aliases.addValue(block + a.name,
                             rp::CellValue::string(QString::fromStdString(ParamCellText(v.Energy[t][a.cell]))));
    }
    rp::GenerateRequest request;
    request.templ = &Sheet;
    request.target = &Report;
    request.aliases = &Aliases;
    const rp::GenerateResult r = rp::generate(request);
    // A failed generation is only logged; the grid still receives whatever Report holds.
    if (!r.ok())
        PollTestLog("Ошибка при формировании отчёта: " + r.message.toStdString());
    Grid->setWorkbook(&Report);
}

// Prints Report as last generated, which is the sheet of the currently selected point only.
void TFormTestUSPD::Print() {
    rp::PrintEngine engine(windowTitle());
    ShowPreview(Report, engine, TfrmPreview::Store::Journals, this);
}

void journalcore::TestUSPDDialog(int32_t recordId, const JLOGIC_USPD &uspd, QWidget *parent) {
    // Lives on the stack for the whole modal run, since Show returns only after the dialog has
    // closed.
    TFormTestUSPD f(parent ? parent : QApplication::activeWindow());
    f.UspdId = recordId;
    f.Uspd = uspd;
    // Changes the dialog's own copy, not the caller's structure. It has to precede Show, because
    // FormShow copies Uspd for the controller object.
    f.Uspd.Priority = 0;
    f.Show();
}
