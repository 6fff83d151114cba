/*
 * Shows a list of metering points and asks, through the USPDS table, for their controllers to be
 * polled. Point ids from Execute or from a dropped structure tree go to AddTUs, which finds each
 * point's controller and adds a row. Once a second TimerTimer has GetPollData read the
 * controllers' rows into m_rows, and RefreshTree turns them into row statuses by comparing times
 * with the moment of the request. The queue buttons take the opposite way: SetPoll collects
 * controllers and SetReq writes the request flag. TestDBConnection guards the database steps and
 * throws EAbort when there is no connection, so callers must let that exception end the step
 * quietly.
 */
#include "FrmTask.h"

#include "FmCancelWaiting.h"
#include "MyDiags.h"
#include "MySys.h"
#include "VTAscue.h"

#include "Platform/Cp1251.h"
#include "Platform/Firebird/Firebird.h"
#include "Platform/Report/Workbook.h"
#include "Platform/Report/Writers.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDateEdit>
#include <QDesktopServices>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QSpinBox>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTimeEdit>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>
#include <cmath>
#include <set>

namespace rp = platform::report;

namespace {

// Day zero of the serial dates used here: a date is the number of days since it, so 1 January 1900
// is 2.
const QDate kEpoch(1899, 12, 30);

// The whole part counts days from kEpoch and the fraction is the share of the day gone by: 1
// January 1900, 06:00 gives 2.25.
double toDateTime(const QDateTime &t) {
    return static_cast<double>(kEpoch.daysTo(t.date())) + t.time().msecsSinceStartOfDay() / 86400000.0;
}
// The fraction is rounded to whole milliseconds and added to midnight, so a fraction that rounds
// up to 86400000 moves on to the next day instead of giving an invalid time.
QDateTime fromDateTime(double d) {
    const double days = std::floor(d);
    const qint64 ms = std::llround((d - days) * 86400000.0);
    return QDateTime(kEpoch.addDays(static_cast<qint64>(days)), QTime(0, 0)).addMSecs(ms);
}
// A NULL time becomes 0, which is earlier than any request time, so RefreshTree never takes it for
// a result.
double columnTime(const fb::Value &v) {
    if (fb::isNull(v))
        return 0;
    if (const auto *ts = std::get_if<fb::Timestamp>(&v))
        return fb::dateTimeOfTimestamp(*ts);
    return fb::asDouble(v);
}
QString tr8(const char *cp1251) { return cp1251 ? QString::fromStdString(platform::fromCp1251(cp1251)) : QString(); }

// Both waiting states share one colour; a status without its own case gets the ordinary background
// of the palette.
QColor statusColor(TStatus s) {
    switch (s) {
    case tsPolling: return QColor(255, 128, 0);
    case tsOK: return QColor(192, 220, 192);
    case tsError: return QColor(255, 0, 0);
    case tsWait:
    case tsWaitHhr: return QColor(255, 255, 128);
    default: return QApplication::palette().color(QPalette::Base);
    }
}

// Rows sort by the column's own kind: texts, the status value, the time.
class TaskItem : public QTreeWidgetItem {
  public:
    explicit TaskItem(TTaskNode *n) : node(n) {}
    // Not owned: m_nodes holds the node, so the row has to be deleted before its node.
    TTaskNode *node;
    // Status and time are compared as values, not as the text shown. Without a tree the status
    // column is assumed, so the default branch is reached only when treeWidget() is not null.
    bool operator<(const QTreeWidgetItem &other) const override {
        const auto &o = static_cast<const TaskItem &>(other);
        switch (treeWidget() ? treeWidget()->sortColumn() : 2) {
        case 2: return node->Status < o.node->Status;
        case 3: return node->ResTime < o.node->ResTime;
        default: return QString::localeAwareCompare(text(treeWidget()->sortColumn()),
                                                    o.text(treeWidget()->sortColumn())) < 0;
        }
    }
};

// The list accepts drops from an energy-structure tree.
class TaskTree : public QTreeWidget {
  public:
    TaskTree(TFmTask *owner) : QTreeWidget(owner), m_owner(owner) {}

  protected:
    void dragEnterEvent(QDragEnterEvent *e) override {
        // The source is null for a drag from another application, so the cast fails and such a
        // drag is refused.
        if (qobject_cast<TVTAscue *>(e->source()))
            e->acceptProposedAction();
        else
            e->ignore();
    }
    void dragMoveEvent(QDragMoveEvent *e) override {
        if (qobject_cast<TVTAscue *>(e->source()))
            e->acceptProposedAction();
        else
            e->ignore();
    }
    void dropEvent(QDropEvent *e) override {
        if (auto *tree = qobject_cast<TVTAscue *>(e->source())) {
            e->acceptProposedAction();
            m_owner->DropFromTree(tree);
        } else {
            e->ignore();
        }
    }

  private:
    // Receives the dropped tree through DropFromTree; it is also the Qt parent of this list.
    TFmTask *m_owner;
};

// Ties the wait cursor to a scope, so that early returns and exceptions restore it too. Override
// cursors stack, so nested use is fine.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

// Builds the parameter marks of an "in (...)" list: 3 gives "?, ?, ?". Zero gives an empty string,
// which is no valid list in SQL, so callers return early when they have no ids.
QString placeholders(size_t n) {
    QString s;
    for (size_t i = 0; i < n; ++i)
        s += i ? QStringLiteral(", ?") : QStringLiteral("?");
    return s;
}

} // namespace

// Parts that are not numbers or do not fit 32 bits are dropped, and blanks around a number are
// allowed: "12, x,7" gives 12 and 7. Duplicates stay in the result; AddTUs deals with them.
std::vector<int32_t> FrmTask::ParseIds(const std::string &ids) {
    std::vector<int32_t> out;
    for (const QString &part : QString::fromStdString(ids).split(QLatin1Char(','))) {
        bool ok = false;
        const qlonglong v = part.trimmed().toLongLong(&ok);
        if (ok && v >= INT32_MIN && v <= INT32_MAX)
            out.push_back(static_cast<int32_t>(v));
    }
    return out;
}

// Returns a window that is not shown yet, or nullptr after a message when there is no connection.
// The window deletes itself on closing, so a caller must not keep the pointer past that.
TFmTask *FrmTask::Execute(const std::string &ids) {
    WaitCursor wait;
    if (!TryDispConnect()) {
        auto *db = static_cast<fb::Attachment *>(DispAPI.IBDBDisp);
        MsgDbErr(QStringLiteral("Отсутствует соединение с БД \"") +
                     QString::fromStdString(db ? db->params().database : std::string()) + QStringLiteral("\"."),
                 dbiWarning);
        return nullptr;
    }
    auto *w = new TFmTask(nullptr);
    // Has to precede AddTUs, which calls the host's functions through this pointer and would
    // otherwise fall back to the global DispAPI.
    w->FDispAPI = &DispAPI;
    w->AddTUs(ids);
    // AddTUs selects the rows it adds; a newly opened window starts with none selected.
    w->Tree->clearSelection();
    return w;
}

TFmTask::TFmTask(QWidget *owner) : QWidget(owner, Qt::Window) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Задание опроса точек учета"));
    resize(560, 420);
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(2);
    ToolBar = new QToolBar(this);
    lay->addWidget(ToolBar);
    // Adding the action to the window itself keeps its shortcut working, whether or not it also
    // has a tool bar button.
    auto act = [this](const char *name, const QString &caption) {
        auto *a = new QAction(caption, this);
        a->setObjectName(QString::fromLatin1(name));
        addAction(a);
        return a;
    };
    ActPoll = act("ActPoll", QStringLiteral("Поставить в очередь"));
    ActPollAll = act("ActPollAll", QStringLiteral("Поставить в очередь все"));
    ActUnPoll = act("ActUnPoll", QStringLiteral("Удалить из очереди"));
    ActUnPollAll = act("ActUnPollAll", QStringLiteral("Удалить из очереди все"));
    ActExcel = act("ActExcel", QStringLiteral("Экспорт в Excel"));
    ActDel = act("ActDel", QStringLiteral("Удалить"));
    ActDel->setShortcut(QKeySequence(Qt::Key_Delete));
    ActHhr = act("ActHhr", QStringLiteral("30-мин. срезы мощности"));
    ActHhr->setCheckable(true);
    ActTimer = act("ActTimer", QStringLiteral("Автозапуск"));
    ActTimer->setCheckable(true);
    ActClose = act("ActClose", QStringLiteral("Закрыть"));
    ActClose->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F4));
    const QStyle *st = style();
    ActPoll->setIcon(st->standardIcon(QStyle::SP_MediaPlay));
    ActPollAll->setIcon(st->standardIcon(QStyle::SP_MediaSeekForward));
    ActUnPoll->setIcon(st->standardIcon(QStyle::SP_MediaStop));
    ActUnPollAll->setIcon(st->standardIcon(QStyle::SP_BrowserStop));
    ActExcel->setIcon(st->standardIcon(QStyle::SP_DialogSaveButton));
    ActDel->setIcon(st->standardIcon(QStyle::SP_TrashIcon));
    ActClose->setIcon(st->standardIcon(QStyle::SP_DialogCloseButton));
    for (QAction *a : {ActPoll, ActPollAll, ActUnPoll, ActUnPollAll})
        ToolBar->addAction(a);
    ToolBar->addSeparator();
    ToolBar->addAction(ActDel);
    ToolBar->addAction(ActExcel);
    ToolBar->addSeparator();
    ToolBar->addAction(ActClose);

    auto *options = new QWidget(this);
    auto *ol = new QHBoxLayout(options);
    ol->setContentsMargins(4, 0, 4, 0);
    auto *lblRepeatCaption = new QLabel(QStringLiteral("повторов:"), options);
    LblRepeat = new QLabel(QStringLiteral("0"), options);
    LblRepeat->setObjectName(QStringLiteral("LblRepeat"));
    UpDown = new QSpinBox(options);
    UpDown->setRange(0, 10);
    UpDown->setToolTip(QStringLiteral("количество повторных попыток сбора данных в случае неудачи"));
    LblRepeat->setToolTip(UpDown->toolTip());
    // The label holds the number of repeats still left and RefreshTree reads it from there, so
    // choosing a value in the box also restarts the count.
    connect(UpDown, &QSpinBox::valueChanged, this, [this](int v) { LblRepeat->setText(QString::number(v)); });
    ol->addWidget(lblRepeatCaption);
    ol->addWidget(LblRepeat);
    ol->addWidget(UpDown);
    ol->addStretch(1);
    lay->addWidget(options);

    auto *hhrRow = new QWidget(this);
    auto *hl = new QHBoxLayout(hhrRow);
    hl->setContentsMargins(4, 0, 4, 0);
    auto *hhrSwitch = new QCheckBox(ActHhr->text(), hhrRow);
    hhrSwitch->setObjectName(QStringLiteral("SwitchHhr"));
    // Check box and action drive each other. This does not loop, because toggled is emitted only
    // when the state really changes.
    connect(hhrSwitch, &QCheckBox::toggled, ActHhr, &QAction::setChecked);
    connect(ActHhr, &QAction::toggled, hhrSwitch, &QCheckBox::setChecked);
    PanelHhr = new QWidget(hhrRow);
    auto *pl = new QHBoxLayout(PanelHhr);
    pl->setContentsMargins(0, 0, 0, 0);
    pl->addWidget(new QLabel(QStringLiteral("  диапазон запрашиваемых 30-мин. срезов мощности"), PanelHhr));
    const QDate today = QDate::currentDate();
    DateFrom = new QDateEdit(today.addDays(-1), PanelHhr);
    DateTo = new QDateEdit(today, PanelHhr);
    for (QDateEdit *e : {DateFrom, DateTo}) {
        e->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        e->setCalendarPopup(true);
        e->setMaximumDate(today);
        pl->addWidget(e);
    }
    // The two handlers keep the start from passing the end by moving the other date along: with 8
    // as the end, choosing 10 as the start makes the end 10 too. The nested signal then finds
    // equal dates and stops.
    connect(DateFrom, &QDateEdit::dateChanged, this, [this](QDate d) {
        if (d > DateTo->date())
            DateTo->setDate(d);
    });
    connect(DateTo, &QDateEdit::dateChanged, this, [this](QDate d) {
        if (d < DateFrom->date())
            DateFrom->setDate(d);
    });
    PanelHhr->hide();
    connect(ActHhr, &QAction::toggled, PanelHhr, &QWidget::setVisible);
    hl->addWidget(hhrSwitch);
    hl->addWidget(PanelHhr);
    hl->addStretch(1);
    lay->addWidget(hhrRow);

    auto *timerRow = new QWidget(this);
    auto *tl = new QHBoxLayout(timerRow);
    tl->setContentsMargins(4, 0, 4, 0);
    auto *timerSwitch = new QCheckBox(ActTimer->text(), timerRow);
    timerSwitch->setObjectName(QStringLiteral("SwitchTimer"));
    connect(timerSwitch, &QCheckBox::toggled, ActTimer, &QAction::setChecked);
    connect(ActTimer, &QAction::toggled, timerSwitch, &QCheckBox::setChecked);
    PanelTimer = new QWidget(timerRow);
    auto *ptl = new QHBoxLayout(PanelTimer);
    ptl->setContentsMargins(0, 0, 0, 0);
    ptl->addWidget(new QLabel(QStringLiteral("автозапуск в"), PanelTimer));
    TimeStart = new QTimeEdit(PanelTimer);
    TimeStart->setDisplayFormat(QStringLiteral("HH:mm"));
    LblDay = new QLabel(QStringLiteral("сегодня"), PanelTimer);
    ptl->addWidget(TimeStart);
    ptl->addWidget(LblDay);
    PanelTimer->hide();
    tl->addWidget(timerSwitch);
    tl->addWidget(PanelTimer);
    tl->addStretch(1);
    lay->addWidget(timerRow);
    // Switching the timer either way proposes a start one hour and one minute ahead: at 14:00 it
    // is 15:01. When switched off the moment has no effect, as Deferred also checks the action.
    connect(ActTimer, &QAction::toggled, this, [this](bool on) {
        PanelTimer->setVisible(on);
        SetMoment(Now().addSecs(60 + 3600));
        UpdateActions();
    });
    // The typed time is first put on the day of the present start. If that is less than a minute
    // ahead it moves to the next day: at 14:00, an entry of 13:00 for today means tomorrow. A
    // moment that is still not more than a minute ahead is rejected and the box returns to the
    // stored time.
    connect(TimeStart, &QTimeEdit::editingFinished, this, [this] {
        QDateTime m(FMoment.date(), TimeStart->time());
        const QDateTime now = Now();
        if (m < now.addSecs(60))
            m = m.addDays(1);
        if (m > now.addSecs(60))
            SetMoment(m);
        else
            TimeStart->setTime(FMoment.time());
    });

    Tree = new TaskTree(this);
    Tree->setObjectName(QStringLiteral("Tree"));
    Tree->setColumnCount(4);
    Tree->setHeaderLabels({QStringLiteral("объект учета"), QStringLiteral("точка учета"), QStringLiteral("состояние"),
                           QStringLiteral("время")});
    Tree->headerItem()->setToolTip(3, QStringLiteral("время окончания сеанса связи по заданию"));
    Tree->setColumnWidth(0, 230);
    Tree->setColumnWidth(1, 100);
    Tree->setColumnWidth(2, 100);
    Tree->setColumnWidth(3, 65);
    Tree->header()->setSectionResizeMode(2, QHeaderView::Fixed);
    Tree->header()->setSectionResizeMode(3, QHeaderView::Fixed);
    Tree->setRootIsDecorated(false);
    Tree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    Tree->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The tree keeps itself sorted from here on, so changing a text in the sort column can move
    // the row at once; loops that repaint rows must not go by index.
    Tree->setSortingEnabled(true);
    Tree->sortByColumn(2, Qt::AscendingOrder);
    Tree->setDragDropMode(QAbstractItemView::DropOnly);
    Tree->setAcceptDrops(true);
    Tree->viewport()->setAcceptDrops(true);
    lay->addWidget(Tree, 1);

    auto *status = new QStatusBar(this);
    status->setSizeGripEnabled(false);
    static const char *const words[5] = {"всего", "в очереди", "опрошено", "нет связи", "не активно"};
    for (int i = 0; i < 5; ++i) {
        Panels[i] = new QLabel(QString::fromUtf8(words[i]) + QStringLiteral(": 0"), status);
        Panels[i]->setFixedWidth(90);
        status->addWidget(Panels[i]);
    }
    lay->addWidget(status);

    // Only set up here. AddTUs starts it once there are controllers to watch.
    Timer = new QTimer(this);
    Timer->setInterval(1000);
    connect(Timer, &QTimer::timeout, this, &TFmTask::TimerTimer);

    connect(Tree, &QTreeWidget::itemSelectionChanged, this, &TFmTask::UpdateActions);
    connect(ActPoll, &QAction::triggered, this, [this] { SetPoll(true, true); });
    connect(ActPollAll, &QAction::triggered, this, [this] { SetPoll(false, true); });
    connect(ActUnPoll, &QAction::triggered, this, [this] { SetPoll(true, false); });
    connect(ActUnPollAll, &QAction::triggered, this, [this] { SetPoll(false, false); });
    connect(ActDel, &QAction::triggered, this, &TFmTask::deleteSelected);
    connect(ActExcel, &QAction::triggered, this, &TFmTask::exportToExcel);
    connect(ActClose, &QAction::triggered, this, &QWidget::close);
    // The bare title, to which UpdateActions adds the state. It must be taken before the first
    // call of UpdateActions below, which sets the window title from it.
    FCaption = windowTitle();
    // Assumed until TestDBConnection finds otherwise; with false, UpdateActions would disable the
    // list and nearly all buttons.
    FDBConnected = true;
    UpdateActions();
}

// The rows point into m_nodes, so they go here, while the members are still alive.
TFmTask::~TFmTask() {
    Timer->stop();
    Tree->clear();
}

// The host hands over the attachment as an untyped pointer, hence the cast. The result may be
// null; TestDBConnection checks for that before a query is run.
fb::Attachment *TFmTask::db() const {
    return static_cast<fb::Attachment *>(FDispAPI ? FDispAPI->IBDBDisp : DispAPI.IBDBDisp);
}

// The controllers as a comma list: 3 and 8 give "3,8", and no controllers give an empty string.
std::string TFmTask::FParam() const {
    std::string s;
    for (int32_t id : Controllers)
        s += (s.empty() ? "" : ",") + std::to_string(id);
    return s;
}

// The unchecked cast relies on each row of the tree being a TaskItem; AddTUs creates no other
// kind.
TTaskNode *TFmTask::nodeOf(QTreeWidgetItem *it) const { return it ? static_cast<TaskItem *>(it)->node : nullptr; }

// Uses the same comma list as Execute. Returns the number of rows added, which leaves out points
// already listed and points without a controller.
int TFmTask::DropFromTree(TVTAscue *source) {
    if (!source)
        return 0;
    QStringList points;
    source->GetTUs(points, 0);
    const int added = AddTUs(points.join(QLatin1Char(',')).toStdString());
    Tree->sortItems(Tree->sortColumn(), Tree->header()->sortIndicatorOrder());
    raise();
    activateWindow();
    return added;
}

// The nodes in the order shown. The pointers belong to m_nodes and end with the deletion of their
// rows.
std::vector<const TTaskNode *> TFmTask::Nodes() const {
    std::vector<const TTaskNode *> out;
    for (int i = 0; i < Tree->topLevelItemCount(); ++i)
        out.push_back(nodeOf(Tree->topLevelItem(i)));
    return out;
}

QString TFmTask::StatusText(TStatus s) {
    switch (s) {
    case tsPolling: return QStringLiteral("опрашивается");
    case tsOK: return QStringLiteral("опрошен");
    case tsError: return QStringLiteral("нет связи");
    case tsWait: return QStringLiteral("в очереди");
    case tsWaitHhr: return QStringLiteral("в очереди (плч.)");
    default: return QStringLiteral("не активна");
    }
}

// Copies the node to its row. A result time of 0 stands for none and leaves the cell blank.
void TFmTask::paintNode(QTreeWidgetItem *it) {
    const TTaskNode *n = nodeOf(it);
    it->setText(0, n->USPD);
    it->setText(1, n->TU);
    it->setText(2, StatusText(n->Status));
    it->setText(3, n->ResTime == 0 ? QString() : fromDateTime(n->ResTime).toString(QStringLiteral("hh:mm:ss")));
    for (int c = 0; c < 4; ++c)
        it->setBackground(c, statusColor(n->Status));
}

void TFmTask::dbError(const char *proc, const std::exception &e, bool withCaption) {
    QString text = QStringLiteral("Ошибка в процедуре \"") + QString::fromLatin1(proc) + QLatin1Char('"');
    if (withCaption)
        text += QStringLiteral(" окна \"") + windowTitle() + QLatin1Char('"');
    MsgDbErr(text + QStringLiteral(":\n\r") + QString::fromUtf8(e.what()), dbiWarning);
}

// Reads the tree record linked to a journal record. False means that no row was found or that the
// query failed and the error was shown; a lost connection leaves by EAbort instead. When several
// rows link to the record, the first one returned is used.
bool TFmTask::GetStructData(int32_t record, TTreeData &out) {
    while (FSQLActive)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    fb::Attachment *d = db();
    try {
        if (!TryDispConnect())
            MsgDbErr(QStringLiteral("Отсутствует соединение с БД \"") +
                         QString::fromStdString(d ? d->params().database : std::string()) + QStringLiteral("\"."),
                     dbiWarning);
        // Returns only with a live connection, so d is not null in the query below.
        TestDBConnection();
        const auto rows =
            d->query("select SRC, REF, TYP, CAP, CLS, LNK, FLD, DIR from TREE where LNK = ?", {int64_t{record}});
        if (rows.empty())
            return false;
        const fb::Row &r = rows.front();
        out = TTreeData{};
        out.ObjSrc = static_cast<int32_t>(fb::asInt(r[0]));
        out.ObjRef = static_cast<int32_t>(fb::asInt(r[1]));
        // Only the size of TYP counts here: -3 and 3 both give 3.
        out.ObjType = static_cast<int8_t>(std::abs(fb::asInt(r[2])));
        out.ObjCapt = platform::fromCp1251(fb::asText(r[3])).substr(0, 255);
        out.ObjClass = static_cast<int32_t>(fb::asInt(r[4], -1));
        out.ObjData = -1;
        // A node of type 0 keeps the default link and field of TTreeData.
        if (out.ObjType != 0) {
            out.ObjLink = static_cast<int32_t>(fb::asInt(r[5]));
            out.ObjFld = static_cast<int32_t>(fb::asInt(r[6], -1));
        }
        // The stored direction is read only for a node with a link; others get 1.
        out.ObjDir = static_cast<int8_t>(out.ObjLink > 0 ? fb::asInt(r[7]) : 1);
        return true;
    } catch (const EAbort &) {
        // The user has already been asked about the connection, so this passes on without a second
        // message.
        throw;
    } catch (const std::exception &e) {
        dbError("GetStructData", e, false);
        return false;
    }
}

QString TFmTask::pointName(int32_t point) {
    TTreeData d;
    const bool has = GetStructData(point, d);
    QString name;
    // Without a tree record, or with -1 for the field, the host's default name is used; otherwise
    // the name is the value of the field chosen for that node.
    if (!has || d.ObjFld == -1)
        name = FDispAPI->GetDefaultNameTU ? tr8(FDispAPI->GetDefaultNameTU(point)) : QString();
    else
        name = FDispAPI->GetRecFieldValue ? tr8(FDispAPI->GetRecFieldValue(point, d.ObjFld)) : QString();
    name = name.trimmed();
    if (has && !d.ObjCapt.empty())
        name = QString::fromStdString(d.ObjCapt) + QStringLiteral(": ") + name;
    return name;
}

// Works like pointName, but the default is the field IDFieldNameUSPD. It is returned as it is when
// the controller has no tree record.
QString TFmTask::controllerName(int32_t controller) {
    const QString def = FDispAPI->GetRecFieldValue ? tr8(FDispAPI->GetRecFieldValue(controller, FDispAPI->IDFieldNameUSPD))
                                                   : QString();
    TTreeData d;
    if (!GetStructData(controller, d))
        return def;
    QString name = d.ObjFld == -1 ? def
                                  : (FDispAPI->GetRecFieldValue ? tr8(FDispAPI->GetRecFieldValue(controller, d.ObjFld))
                                                                : QString());
    name = name.trimmed();
    if (!d.ObjCapt.empty())
        name = QString::fromStdString(d.ObjCapt) + QStringLiteral(": ") + name;
    return name;
}

// Adds a row for each new point and returns how many were added. A point already listed is only
// selected, and one without a controller is skipped. If an error breaks the loop, the rows added
// so far stay.
int TFmTask::AddTUs(const std::string &ids) {
    int count = 0;
    const bool running = Timer->isActive();
    // GetStructData may process events while it waits, and a tick at that moment would refresh a
    // list that is only half built.
    Timer->stop();
    if (!FDispAPI)
        FDispAPI = &DispAPI;
    try {
        for (int32_t id : FrmTask::ParseIds(ids)) {
            QTreeWidgetItem *present = nullptr;
            for (int i = 0; i < Tree->topLevelItemCount(); ++i)
                if (nodeOf(Tree->topLevelItem(i))->PointId == id)
                    present = Tree->topLevelItem(i);
            if (present) {
                present->setSelected(true);
                continue;
            }
            const int32_t controller = FDispAPI->GetIdUSPDbyIdTU ? FDispAPI->GetIdUSPDbyIdTU(id) : 0;
            if (controller <= 0)
                continue;
            // Polling goes by controller, so each is kept once however many points it serves:
            // points 5 and 6 on controller 40 make two rows but one entry.
            if (std::find(Controllers.begin(), Controllers.end(), controller) == Controllers.end())
                Controllers.push_back(controller);
            auto n = std::make_unique<TTaskNode>();
            n->PointId = id;
            n->RecId = controller;
            n->TU = pointName(id);
            n->USPD = controllerName(controller);
            n->Status = tsNone;
            // RefreshTree counts only results later than this, so polls finished before the point
            // was added do not make it look polled.
            n->ReqTime = toDateTime(Now());
            n->ResTime = 0;
            auto *it = new TaskItem(n.get());
            // Moving the unique_ptr leaves the node where it is, so the pointer held by the row
            // stays valid.
            m_nodes.push_back(std::move(n));
            Tree->addTopLevelItem(it);
            paintNode(it);
            it->setSelected(true);
            ++count;
        }
    } catch (const EAbort &) {
    } catch (const std::exception &e) {
        MsgError(QStringLiteral("Ошибка в функции AddTUs:\n\r") + QString::fromUtf8(e.what()));
    }
    // Runs even after an error above, so that the rows present show their state without waiting
    // for the first tick.
    try {
        GetPollData();
        RefreshTree();
    } catch (const EAbort &) {
    }
    if (running || count > 0 || !Controllers.empty())
        Timer->start();
    UpdateActions();
    return count;
}

// Returns only when connected. Otherwise it asks whether to go on, then reconnects or closes the
// window, and throws EAbort in both cases. Even after a successful reconnection the interrupted
// step is dropped; the next tick or click starts afresh.
void TFmTask::TestDBConnection() {
    fb::Attachment *d = db();
    FDBConnected = d && d->connected() && TryDispConnect();
    if (FDBConnected)
        return;
    const bool running = Timer->isActive();
    // The question below runs its own event loop, and a tick during it would bring up the same
    // question again.
    Timer->stop();
    const QString name = QString::fromStdString(d ? d->params().database : std::string());
    if (d)
        d->detach();
    if (MsgDbYesNo(QStringLiteral("Отсутствует соединение с БД \"") + name + QStringLiteral("\".\n\rПродолжить работу?"),
                   dbiWarning)) {
        try {
            if (d)
                d->attach(d->params());
            FDBConnected = d && d->connected();
        } catch (...) {
            FDBConnected = d && d->ping();
        }
        if (running || !Controllers.empty())
            Timer->start();
    } else {
        // Without a connection the queue cannot be cleared, so closeEvent must not offer it. The
        // close is left to the event loop so that the methods now running can unwind first.
        m_noQueueQuestion = true;
        QTimer::singleShot(0, this, &QWidget::close);
    }
    UpdateActions();
    throw EAbort();
}

// Replaces m_rows with the present state of all listed controllers. Does nothing without
// controllers, after a cancel, or while another read is under way.
void TFmTask::GetPollData() {
    if (Controllers.empty() || CancelThread || FSQLActive)
        return;
    FSQLActive = true;
    // Lowers the flag on every way out, including the EAbort from TestDBConnection; a flag left up
    // would block all later polls.
    struct Clear {
        bool &flag;
        ~Clear() { flag = false; }
    } clear{FSQLActive};
    TestDBConnection();
    fb::Params params;
    for (int32_t id : Controllers)
        params.push_back(int64_t{id});
    const std::string sql = "select ID_DOC_RECORD, POLL_STATE, FORCED_POLL_REQ, POLL_START_TIME, LAST_GOOD_POLL_TIME, "
                            "LAST_BAD_POLL_TIME from USPDS where ID_DOC_RECORD in (" +
                            placeholders(Controllers.size()).toStdString() + ")";
    try {
        const auto rows = db()->query(sql, params);
        // Cleared only once the query has succeeded, so after a failed one RefreshTree goes on
        // with the last known rows.
        m_rows.clear();
        // The values are placed by position, so the select list and the fields of TPollRow have to
        // keep the same order.
        for (const fb::Row &r : rows)
            m_rows[static_cast<int32_t>(fb::asInt(r[0]))] = {fb::asInt(r[1]), fb::asInt(r[2]), columnTime(r[3]),
                                                             columnTime(r[4]), columnTime(r[5])};
    } catch (const EAbort &) {
        throw;
    } catch (const std::exception &e) {
        dbError("GetPollData", e, true);
    }
}

// Works out each row's status from its controller's entry in m_rows, updates the counters and,
// when the queue has just run empty, requests the failed points again if repeats are left.
void TFmTask::RefreshTree() {
    int total = 0, queued = 0, polled = 0, failed = 0, inactive = 0;
    bool changed = false;
    // A repainted row may move at once (the tree keeps itself sorted): the rows are taken first.
    std::vector<QTreeWidgetItem *> items;
    for (int i = 0; i < Tree->topLevelItemCount(); ++i)
        items.push_back(Tree->topLevelItem(i));
    for (QTreeWidgetItem *it : items) {
        TTaskNode *n = nodeOf(it);
        ++total;
        auto row = m_rows.find(n->RecId);
        // A row whose controller was not returned keeps its last status but is still counted
        // below.
        if (row != m_rows.end()) {
            const TPollRow &r = row->second;
            if (FDispAPI && FDispAPI->GetRecFieldValue)
                n->USPD = tr8(FDispAPI->GetRecFieldValue(n->RecId, FDispAPI->IDFieldNameUSPD));
            TStatus s;
            double res = 0;
            // A result counts when it is later than the request and the flag is back to 0.
            // Requested at 10:00 with the last good poll at 10:05, the point is polled; with a
            // good one at 09:50 and a bad one at 10:03, it has failed. If both are later than the
            // request, the good one wins, as it is tested first.
            if (n->ReqTime < r.Good && r.Request == 0) {
                s = tsOK;
                res = r.Good;
            } else if (n->ReqTime < r.Bad && r.Request == 0) {
                s = tsError;
                res = r.Bad;
            } else if (r.PollState != 0 && n->ReqTime < r.Start) {
                // The poll has begun since the request and no result has been taken; the time
                // column then shows its start.
                s = tsPolling;
                res = r.Start;
            } else if (r.Request != 0) {
                // 2 is the value SetReq writes for a request with half-hour values.
                s = r.Request == 2 ? tsWaitHhr : tsWait;
            } else {
                // No flag, no running poll and no result since the request, as for a point just
                // added or taken out of the queue.
                s = tsNone;
            }
            // Only rows that differ are repainted. The list is sorted again just for a change of
            // status.
            if (s != n->Status || res != n->ResTime || it->text(0) != n->USPD) {
                changed = changed || s != n->Status;
                n->Status = s;
                n->ResTime = res;
                paintNode(it);
            }
        }
        switch (n->Status) {
        case tsOK: ++polled; break;
        case tsError: ++failed; break;
        case tsNone: ++inactive; break;
        // A point being polled counts as queued, as do both kinds of waiting, so the last four
        // counters add up to the total.
        default: ++queued; break;
        }
    }
    const int counts[5] = {total, queued, polled, failed, inactive};
    static const char *const words[5] = {"всего", "в очереди", "опрошено", "нет связи", "не активно"};
    for (int i = 0; i < 5; ++i) {
        const QString t = QString::fromUtf8(words[i]) + QStringLiteral(": ") + QString::number(counts[i]);
        if (Panels[i]->text() != t)
            Panels[i]->setText(t);
    }
    if (changed)
        Tree->sortItems(Tree->sortColumn(), Tree->header()->sortIndicatorOrder());
    bool ok = false;
    int repeats = LblRepeat->text().toInt(&ok);
    if (!ok)
        repeats = 0;
    // Repeating depends on the step from some queued points to none. The old count is taken before
    // it is overwritten, so the repeat fires once per emptied queue and not on each tick.
    const int previous = m_prevQueued;
    m_prevQueued = queued;
    if (queued == 0 && previous > 0 && repeats > 0) {
        Tree->clearSelection();
        bool any = false;
        // SetPoll works on the selection, so the failed rows are selected to be requested again.
        // With 2 repeats left and three failed points, those three go back to the queue and the
        // label shows 1.
        for (QTreeWidgetItem *it : items)
            if (nodeOf(it)->Status == tsError) {
                it->setSelected(true);
                any = true;
            }
        if (any) {
            --repeats;
            LblRepeat->setText(QString::number(repeats));
            // The label already has the new number, so the box follows it without sending its own
            // change signal.
            const QSignalBlocker block(UpDown);
            UpDown->setValue(repeats);
            SetPoll(true, true);
            Tree->clearSelection();
        }
    }
}

// Requests polling, or withdraws the request, for the selected rows or for the whole list. As the
// flag belongs to the controller, unselected points of the same controller are polled along with
// the selected ones.
void TFmTask::SetPoll(bool selectedOnly, bool request) {
    std::vector<int32_t> list;
    if (selectedOnly) {
        for (QTreeWidgetItem *it : Tree->selectedItems()) {
            TTaskNode *n = nodeOf(it);
            if (std::find(list.begin(), list.end(), n->RecId) == list.end())
                list.push_back(n->RecId);
            // A new request moves the starting time, so the earlier result no longer counts.
            // Withdrawing leaves the times alone, and a result that came after the old request
            // stays visible.
            if (request) {
                n->ReqTime = toDateTime(Now());
                n->ResTime = 0;
            }
        }
    } else {
        list = Controllers;
        if (request)
            for (auto &n : m_nodes) {
                n->ReqTime = toDateTime(Now());
                n->ResTime = 0;
            }
    }
    try {
        SetReq(list, request);
    } catch (const EAbort &) {
    }
}

// Writes the request flag for the given controllers: 0 withdraws, 1 asks for an ordinary poll, 2
// for one with half-hour values. A lost connection leaves by EAbort; other database errors are
// shown and end here.
void TFmTask::SetReq(const std::vector<int32_t> &controllers, bool request) {
    // An empty list would produce "in ()", which is not valid SQL.
    if (controllers.empty())
        return;
    const bool hhr = ActHhr->isChecked() && request;
    std::string sql = "update USPDS set FORCED_POLL_REQ = ?";
    // The parameters must be added in the order of their marks: the flag, the two dates if
    // present, then the ids.
    fb::Params params{int64_t{request ? (hhr ? 2 : 1) : 0}};
    if (hhr) {
        sql += ", FORCED_POLL_HH_BEGIN_TIME = ?, FORCED_POLL_HH_END_TIME = ?";
        params.push_back(fb::timestampOfDateTime(static_cast<double>(kEpoch.daysTo(DateFrom->date()))));
        // The end is midnight after the last day, so that day is covered in full: 3 to 4 May is
        // written as 3 May 00:00 to 5 May 00:00.
        params.push_back(fb::timestampOfDateTime(static_cast<double>(kEpoch.daysTo(DateTo->date().addDays(1)))));
    }
    sql += " where ID_DOC_RECORD in (" + placeholders(controllers.size()).toStdString() + ")";
    for (int32_t id : controllers)
        params.push_back(int64_t{id});
    TestDBConnection();
    try {
        db()->exec(sql, params);
    } catch (const EAbort &) {
        throw;
    } catch (const std::exception &e) {
        dbError("SetReq", e, true);
    }
}

// Rebuilds the controller list from the rows left after a deletion. A controller stays as long as
// one of its points is listed.
void TFmTask::CommaListUSPDs() {
    Controllers.clear();
    for (int i = 0; i < Tree->topLevelItemCount(); ++i) {
        const int32_t id = nodeOf(Tree->topLevelItem(i))->RecId;
        if (std::find(Controllers.begin(), Controllers.end(), id) == Controllers.end())
            Controllers.push_back(id);
    }
}

// One tick: read, refresh, update the buttons, then start a deferred poll if its time has come.
// With the connection lost, the rest of the tick is skipped.
void TFmTask::TimerTimer() {
    try {
        GetPollData();
        RefreshTree();
    } catch (const EAbort &) {
        return;
    }
    FActive = false;
    // True while at least one point is queued or being polled. The title and the question in
    // closeEvent depend on it.
    for (auto &n : m_nodes)
        FActive = FActive || n->Status == tsPolling || n->Status == tsWait || n->Status == tsWaitHhr;
    UpdateActions();
    if (ActTimer->isChecked() && Now() > FMoment) {
        // Unchecking first makes the start happen once. It also runs UpdateActions, which enables
        // ActPollAll again; a disabled action ignores trigger().
        ActTimer->setChecked(false);
        ActPollAll->trigger();
    }
}

// Shifts the start by one day where needed to bring it within the next 24 hours. At 14:00, today
// 13:00 becomes tomorrow 13:00, and tomorrow 15:00 becomes today 15:00.
void TFmTask::SetMoment(const QDateTime &m) {
    const QDateTime now = Now();
    FMoment = m;
    if (FMoment < now.addSecs(1))
        FMoment = FMoment.addDays(1);
    else if (FMoment > now.addDays(1))
        FMoment = FMoment.addDays(-1);
    LblDay->setText(FMoment.date() > now.date() ? QStringLiteral("завтра") : QStringLiteral("сегодня"));
    const QSignalBlocker block(TimeStart);
    TimeStart->setTime(FMoment.time());
    UpdateActions();
}

// True while a timed start is set and still ahead; the four queue buttons are disabled for that
// time.
bool TFmTask::Deferred() const { return ActTimer->isChecked() && Now() < FMoment; }

// Sets buttons and title from the connection, the selection and the timer. Deleting and exporting
// stay possible while a start is deferred, and the deferred state goes before the running one in
// the title.
void TFmTask::UpdateActions() {
    const bool D = Deferred();
    const bool sel = !Tree->selectedItems().isEmpty();
    ActPoll->setEnabled(FDBConnected && sel && !D);
    ActUnPoll->setEnabled(FDBConnected && sel && !D);
    ActPollAll->setEnabled(FDBConnected && !D);
    ActUnPollAll->setEnabled(FDBConnected && !D);
    ActDel->setEnabled(FDBConnected && sel);
    ActExcel->setEnabled(Tree->topLevelItemCount() > 0);
    Tree->setEnabled(FDBConnected);
    const QString caption = D ? FCaption + QStringLiteral(" (отложено)")
                            : FActive ? FCaption + QStringLiteral(" (выполняется)")
                                      : FCaption;
    // The text is always built from FCaption, so the suffixes do not pile up.
    if (windowTitle() != caption)
        setWindowTitle(caption);
}

// Removes the selected points after a question, then selects a neighbour. The database is not
// touched.
void TFmTask::deleteSelected() {
    const QList<QTreeWidgetItem *> sel = Tree->selectedItems();
    if (sel.isEmpty() || !MsgYesNo(QStringLiteral("Удалить из задания выделенные точки учета?")))
        return;
    QTreeWidgetItem *cur = Tree->currentItem();
    QTreeWidgetItem *next = nullptr;
    // Looks for the nearest unselected row below the current one, then above it. In A, B, C, D
    // with B and C selected and C current, it is D; with C and D selected, it is B. It must be
    // found before the deletion, while the rows can still be compared.
    if (cur) {
        const int row = Tree->indexOfTopLevelItem(cur);
        for (int r = row + 1; r < Tree->topLevelItemCount() && !next; ++r)
            if (!Tree->topLevelItem(r)->isSelected())
                next = Tree->topLevelItem(r);
        for (int r = row - 1; r >= 0 && !next; --r)
            if (!Tree->topLevelItem(r)->isSelected())
                next = Tree->topLevelItem(r);
    }
    for (QTreeWidgetItem *it : sel) {
        // The node pointer is taken before the row is deleted, and the node is freed after it, so
        // no row is left pointing at a freed node.
        TTaskNode *n = nodeOf(it);
        delete it;
        m_nodes.erase(std::remove_if(m_nodes.begin(), m_nodes.end(), [n](const auto &p) { return p.get() == n; }),
                      m_nodes.end());
    }
    if (next) {
        Tree->setCurrentItem(next);
        next->setSelected(true);
    }
    // Controllers without points must leave the list, or the next tick would go on reading them
    // and the buttons for the whole list would still address them.
    CommaListUSPDs();
    UpdateActions();
}

// Writes the list to an xlsx file as text, in the order shown, below a row of column headings.
// Returns whether the export succeeded.
bool TFmTask::ExportTable(const QString &path, QString *error) const {
    rp::Workbook wb;
    // Brings the workbook to exactly one sheet, whatever number it starts with.
    if (wb.worksheetCount() == 0)
        wb.addWorksheet();
    while (wb.worksheetCount() > 1)
        wb.removeWorksheet(wb.worksheetCount() - 1);
    rp::Worksheet &ws = wb.worksheet(0);
    ws.setTitle(QStringLiteral("результаты опроса"));
    const int rows = Tree->topLevelItemCount();
    for (int c = 0; c < 4; ++c)
        ws.setCellValue(c, 0, rp::CellValue::string(Tree->headerItem()->text(c)));
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < 4; ++c)
            ws.setCellValue(c, r + 1, rp::CellValue::string(Tree->topLevelItem(r)->text(c)));
    auto fill = [](rp::Style &s, int red, int green, int blue) {
        s.fill.pattern = rp::FillSolid;
        s.fill.backColor = platform::color::fromRgb(red, green, blue);
    };
    // The area includes the heading row: 5 points fill rows 0 to 5. The next two calls recolour
    // the first column and then the headings, so the corner cell ends with the heading colour.
    ws.modifyStyle(rp::Rect{0, 0, 3, rows}, [&](rp::Style &s) {
        fill(s, 0xFF, 0xFF, 0xCC);
        for (rp::Border &b : s.borders) {
            b.style = rp::LineSolid;
            b.width = 1;
            b.color = platform::color::clBlack;
        }
    });
    ws.modifyStyle(rp::Rect{0, 0, 0, rows}, [&](rp::Style &s) { fill(s, 0xCC, 0xFF, 0xCC); });
    ws.modifyStyle(rp::Rect{0, 0, 3, 0}, [&](rp::Style &s) { fill(s, 0xCC, 0xCC, 0xFF); });
    ws.autoFitColumns(0, 3);
    QString written;
    return rp::exportXlsx(wb, path, &written, error);
}

void TFmTask::exportToExcel() {
    if (!IsOLEObjectInstalled(QStringLiteral("Excel.Application"))) {
        MsgError(QStringLiteral("MS Excel не установлен"));
        return;
    }
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
    const QString stem = QStringLiteral("результаты опроса ") + Now().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString path = QDir(dir).filePath(stem + QStringLiteral(".xlsx"));
    // Names carry the time to the second; if one is taken, " (2)", " (3)" and so on are tried
    // until a free one is found.
    for (int k = 2; QFileInfo::exists(path); ++k)
        path = QDir(dir).filePath(stem + QStringLiteral(" (%1).xlsx").arg(k));
    QString error;
    bool ok = false;
    {
        // The block ends the wait cursor before a message can appear.
        WaitCursor wait;
        ok = ExportTable(path, &error);
    }
    if (!ok) {
        MsgError(QStringLiteral("Ошибка экспорта в Excel: ") + error);
        return;
    }
    LastExportFile = path;
    // OpenExportedFile, when set, replaces opening by the desktop. If opening fails the file still
    // exists, so the user is told its path.
    if (!(OpenExportedFile ? OpenExportedFile(path) : QDesktopServices::openUrl(QUrl::fromLocalFile(path))))
        MsgInfo(QStringLiteral("Файл сохранён: ") + path);
}

void TFmTask::showEvent(QShowEvent *e) {
    QWidget::showEvent(e);
}

void TFmTask::closeEvent(QCloseEvent *e) {
    // The question comes only while points are queued or being polled. Cancel keeps the window
    // open, No leaves the requests in the database, and Yes withdraws them for the whole list.
    if (Timer->isActive() && FActive && !m_noQueueQuestion) {
        const QString q = QStringLiteral("При закрытии задания") +
                          (Tag > 0 ? QStringLiteral(" №") + QString::number(Tag) : QString()) +
                          QStringLiteral(" очистить очередь опроса?");
        const int answer = MsgYesNoCancel(q);
        if (answer == mrCancel) {
            e->ignore();
            return;
        }
        if (answer == mrYes)
            SetPoll(false, false);
    }
    Timer->stop();
    e->accept();
}
