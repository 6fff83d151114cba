/*
 * Asks what a new chart or table should show, keeps the many checkable actions consistent with
 * each other, and turns the result into a TChartStruct. A click reaches a handler that settles the
 * rules inside its own list; UpdateAll then recomputes what is enabled, the panels, the labels and
 * the Tag of each list that depends on the others. FillChartStruct reads those Tags, the checks
 * and the two dates, so it relies on UpdateAll having run after the last change. Date intervals
 * live in DatePickers, one per period index, and m_busy keeps programmatic changes from being
 * taken for the user's. The choices are stored on closing and again on destruction.
 */
#include "DlgNewChart.h"

#include "DatePickerEdit.h"
#include "GrHint.h"
#include "Interval.h"
#include "RegIni.h"
#include "VTAscue.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

// The remembered period checks for profiles and for readings, in the order 30-minute, day, month,
// non-periodic. Being globals, they outlive a single dialog, but SaveSettings does not write them.
TPrdCfg PrdCfgProf{true, false, false, false};
TPrdCfg PrdCfgTabl{false, true, true, true};
TDatePickers *DatePickers = nullptr;
TFrmNewChart *FrmNewChart = nullptr;

namespace {

const QString kKey = QStringLiteral("Software\\VERAN\\LoadAnalyzer");
const QString kSection = QStringLiteral("DlgNewChart");
const QString kPeriods = QStringLiteral("ChartPeriods");

// Draws a tree of one root, two nodes and four leaves, and colours the part that a grouping
// covers. Kind 0 marks one leaf, kind 1 a node with its two leaves, kind 2 both nodes with their
// leaves, and kind 3 adds the root.
QPixmap hintPicture(int kind) {
    // Grouping pictures: one point, a group, sub-groups, everything.
    QPixmap pm(48, 32);
    pm.fill(Qt::white);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x20, 0x40, 0x80), 1));
    auto dot = [&](int x, int y, bool on) {
        p.setBrush(on ? QColor(0xFF, 0x80, 0x40) : QColor(0xC0, 0xC0, 0xC0));
        p.drawEllipse(QPoint(x, y), 3, 3);
    };
    p.drawLine(24, 6, 10, 18);
    p.drawLine(24, 6, 38, 18);
    p.drawLine(10, 18, 6, 28);
    p.drawLine(10, 18, 14, 28);
    p.drawLine(38, 18, 34, 28);
    p.drawLine(38, 18, 42, 28);
    dot(24, 6, kind >= 3);
    dot(10, 18, kind == 1 || kind >= 2);
    dot(38, 18, kind >= 2);
    dot(6, 28, kind >= 0);
    dot(14, 28, kind >= 1);
    dot(34, 28, kind >= 2);
    dot(42, 28, kind >= 2);
    return pm;
}

QIcon tarifIcon(int n) {
    QPixmap pm(20, 20);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(QColor(0x20, 0x40, 0x80));
    p.drawRect(1, 1, 17, 17);
    p.drawText(QRect(1, 1, 17, 17), Qt::AlignCenter, n == 0 ? QStringLiteral("Σ") : QString::number(n));
    return QIcon(pm);
}

// Passing the list as parent also puts the action into it, because a QAction made with a
// QActionGroup as parent joins that group. The order of the calls therefore sets the index that
// later becomes the list's Tag. The object name doubles as the settings key, so renaming an action
// loses its stored state.
QAction *act(TActionList *list, const char *name, const QString &caption, int tag = 0) {
    auto *a = new QAction(caption, list);
    a->setObjectName(QString::fromLatin1(name));
    a->setCheckable(true);
    a->setData(tag);
    return a;
}

// The button takes its text, check and enabled state from the action, so the rules below need to
// change the action alone. Its name comes from the action's: ActPrf gives BtnPrf.
QToolButton *button(QWidget *parent, QAction *a) {
    auto *b = new QToolButton(parent);
    b->setDefaultAction(a);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setObjectName(QStringLiteral("Btn") + a->objectName().mid(3));
    return b;
}

int todayDay() { return static_cast<int>(std::floor(IntervalToday())); }

} // namespace

// The hot spot at (0, 0) is the tip of the drawn arrow; moving the polygon means moving the hot
// spot too.
QCursor ChartCursor() {
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::white);
    p.drawPolygon(QPolygon({QPoint(0, 0), QPoint(0, 16), QPoint(4, 12), QPoint(7, 19), QPoint(9, 18), QPoint(6, 11),
                            QPoint(11, 11)}));
    p.setPen(QPen(QColor(0xFF, 0x40, 0x40), 2));
    p.drawPolyline(QPolygon({QPoint(14, 30), QPoint(18, 22), QPoint(22, 26), QPoint(26, 16), QPoint(30, 20)}));
    return QCursor(pm, 0, 0);
}

// Qt's own exclusion is off because the lists mix exclusive choices, free toggles and sets that
// must not become empty. The on... handlers enforce those rules instead.
TActionList::TActionList(const QString &caption, QObject *parent) : QActionGroup(parent), Caption(caption) {
    setExclusionPolicy(QActionGroup::ExclusionPolicy::None);
}

TFrmNewChart::TFrmNewChart(QWidget *owner) : QDialog(owner) {
    setObjectName(QStringLiteral("FrmNewChart"));
    setWindowTitle(QStringLiteral("Запрос данных из хранилища АИИС"));
    // Created first, since LoadSettings, SetDTPs and the date callbacks all go through this
    // pointer.
    DatePickers = new TDatePickers(this);

    ActLstDataKind = new TActionList(QStringLiteral("тип нового окна"), this);
    ActPrf = act(ActLstDataKind, "ActPrf", QStringLiteral("профили нагрузки"));
    ActVal = act(ActLstDataKind, "ActVal", QStringLiteral("мгновенные значения"));
    ActTbl = act(ActLstDataKind, "ActTbl", QStringLiteral("показания счетчиков"));
    ActPrf->setToolTip(QStringLiteral("Графическое представление данных энергопотребления\n30-минутная мощность, "
                                      "суточное и месячное потребление, активная или реактивная, многотарифный учет;\n"
                                      "индивидуальные, групповые и суммарные профили, абсолютный и относительный "
                                      "небаланс,\nнарастающие итоги, разделение и суммирование перетоков"));
    ActVal->setToolTip(QStringLiteral("Графическое представление параметров качества электроэнергии\nток, напряжение, "
                                      "активная, реактивная и полная мощность, коэффициент мощности, частота,\n"
                                      "пофазно и суммарно; одна точка, группа или группа со всеми подгруппами"));
    ActTbl->setToolTip(QStringLiteral("Табличное представление показаний счетчиков электроэнергии\nнакопленная "
                                      "активная и реактивная энергия, регулярно на начало суток, месяца и года\n"
                                      "и нерегулярно на момент опроса"));

    ActLstDataGrp = new TActionList(QStringLiteral("группирование"), this);
    // The order matters: FillChartStruct casts the index 0 to 3 straight to TGrouping. ActSub and
    // ActAll share one button, so they never show side by side.
    ActOne = act(ActLstDataGrp, "ActOne", QStringLiteral("одна точка учета"));
    ActGrp = act(ActLstDataGrp, "ActGrp", QStringLiteral("группа точек учета"));
    ActSub = act(ActLstDataGrp, "ActSub", QStringLiteral("подгруппы точек учета"));
    ActAll = act(ActLstDataGrp, "ActAll", QStringLiteral("все точки учета"));
    ActOne->setToolTip(QStringLiteral("#0 индивидуальный анализ:\nпрофили выделенных точек учета"));
    ActGrp->setToolTip(QStringLiteral("#1 групповой анализ данных:\nточка учета и все точки учета под ней"));
    ActSub->setToolTip(QStringLiteral("#2 групповой анализ данных:\nподгруппы точек учета объекта"));
    ActAll->setToolTip(QStringLiteral("#3 групповой анализ данных:\nвсе точки учета объекта"));

    ActLstDataPrd = new TActionList(QStringLiteral("периодичность данных"), this);
    // The index 0 to 3 selects both the date interval in DatePickers and the entry of
    // SystemArcPeriods. Index 4 has no action; updatePeriods uses it for the readings.
    ActHhr = act(ActLstDataPrd, "ActHhr", QStringLiteral("30-мин. срезы мощности"));
    ActDay = act(ActLstDataPrd, "ActDay", QStringLiteral("суточный профиль"));
    ActMon = act(ActLstDataPrd, "ActMon", QStringLiteral("месячный профиль"));
    ActMnt = act(ActLstDataPrd, "ActMnt", QStringLiteral("непериодические"));

    ActLstEnergyKind = new TActionList(QStringLiteral("вид энергии"), this);
    ActAplus = act(ActLstEnergyKind, "ActAplus", QStringLiteral("активная, от шины"));
    ActAminus = act(ActLstEnergyKind, "ActAminus", QStringLiteral("активная, к шине"));
    ActRplus = act(ActLstEnergyKind, "ActRplus", QStringLiteral("реактивная, от шины"));
    ActRminus = act(ActLstEnergyKind, "ActRminus", QStringLiteral("реактивная, к шине"));
    ActA = act(ActLstEnergyKind, "ActA", QStringLiteral("активная"));
    ActR = act(ActLstEnergyKind, "ActR", QStringLiteral("реактивная"));

    ActLstTarif = new TActionList(QStringLiteral("тариф"), this);
    // The tag is the tariff number, 0 for the total. The total's object name has no digit, while
    // the others run from ActTarif1 to ActTarif8.
    ActTarif[0] = act(ActLstTarif, "ActTarif", QStringLiteral("Тариф суммарный"), 0);
    for (int i = 1; i <= 8; ++i)
        ActTarif[i] = act(ActLstTarif, QStringLiteral("ActTarif%1").arg(i).toLatin1().constData(),
                          QStringLiteral("Тариф №%1").arg(i), i);

    // One list holds two groups told apart by the sign of the tag. Phases use -1 to -4, which
    // FillChartStruct turns into 0 to 3 with ~tag; measured values use 0 to 6, cast directly to
    // TValKind. Tags from 4 up are the powers, which may be combined.
    ActListNoPrd = new TActionList(QStringLiteral("параметр"), this);
    ActPhA = act(ActListNoPrd, "ActPhA", QStringLiteral("A"), -1);
    ActPhB = act(ActListNoPrd, "ActPhB", QStringLiteral("B"), -2);
    ActPhC = act(ActListNoPrd, "ActPhC", QStringLiteral("C"), -3);
    ActPhABC = act(ActListNoPrd, "ActPhABC", QStringLiteral("A + B + C"), -4);
    ActI = act(ActListNoPrd, "ActI", QStringLiteral("i"), 0);
    ActU = act(ActListNoPrd, "ActU", QStringLiteral("u"), 1);
    ActCos = act(ActListNoPrd, "ActCos", QStringLiteral("cosФ"), 2);
    ActF = act(ActListNoPrd, "ActF", QStringLiteral("f"), 3);
    ActP = act(ActListNoPrd, "ActP", QStringLiteral("P"), 4);
    ActQ = act(ActListNoPrd, "ActQ", QStringLiteral("Q"), 5);
    ActS = act(ActListNoPrd, "ActS", QStringLiteral("S"), 6);

    ActLstPrf = new TActionList(QStringLiteral("комбинирование"), this);
    // The first four are exclusive and their index is cast to TProfKind. ActPrfGrow and ActPrfDir
    // are independent toggles and must stay behind them, or the indices shift.
    ActPrfPrf = act(ActLstPrf, "ActPrfPrf", QStringLiteral("отдельные профили"));
    ActPrfBal = act(ActLstPrf, "ActPrfBal", QStringLiteral("баланс"));
    ActPrfDif = act(ActLstPrf, "ActPrfDif", QStringLiteral("небаланс"));
    ActPrfRel = act(ActLstPrf, "ActPrfRel", QStringLiteral("относительный небаланс"));
    ActPrfGrow = act(ActLstPrf, "ActPrfGrow", QStringLiteral("нарастающий итог"));
    ActPrfDir = act(ActLstPrf, "ActPrfDir", QStringLiteral("перетоки"));

    // Layout: one group box per list, the toolbar buttons mirror the actions.
    auto *lay = new QVBoxLayout(this);
    // Adds a titled box with a row for buttons and a bold label below it. The label comes back
    // through the reference parameter, and the returned pair holds the box and the button row.
    auto panel = [&](const QString &title, QLabel *&label) {
        auto *g = new QGroupBox(title, this);
        auto *v = new QVBoxLayout(g);
        auto *bar = new QHBoxLayout;
        v->addLayout(bar);
        label = new QLabel(g);
        QFont f = label->font();
        f.setBold(true);
        label->setFont(f);
        v->addWidget(label);
        lay->addWidget(g);
        return std::make_pair(g, bar);
    };
    auto [gKind, bKind] = panel(ActLstDataKind->Caption, LblDataKind);
    for (QAction *a : {ActPrf, ActVal, ActTbl})
        bKind->addWidget(button(gKind, a));
    bKind->addStretch(1);
    auto [gGrp, bGrp] = panel(ActLstDataGrp->Caption, LblDataGrp);
    for (QAction *a : {ActOne, ActGrp})
        bGrp->addWidget(button(gGrp, a));
    // This button is kept in a member because updateGrouping swaps its action between ActSub for
    // profiles and ActAll for the other kinds.
    BtnGrp3 = button(gGrp, ActSub);
    bGrp->addWidget(BtnGrp3);
    bGrp->addStretch(1);
    auto [gPrd, bPrd] = panel(ActLstDataPrd->Caption, LblDataPrd);
    for (QAction *a : {ActHhr, ActDay, ActMon, ActMnt})
        bPrd->addWidget(button(gPrd, a));
    bPrd->addStretch(1);
    // the interval of the period
    auto *iv = new QHBoxLayout;
    DTP1 = new TDragDateEdit(gPrd);
    DTP1->setObjectName(QStringLiteral("DTP1"));
    DTP1->setToolTip(QStringLiteral("начало временного диапазона"));
    DTP2 = new TDragDateEdit(gPrd);
    DTP2->setObjectName(QStringLiteral("DTP2"));
    DTP2->setToolTip(QStringLiteral("конец временного диапазона"));
    LblDuration = new QLabel(gPrd);
    BtnIntervals = new QPushButton(QStringLiteral("настройка интервалов времени"), gPrd);
    iv->addWidget(DTP1);
    iv->addWidget(DTP2);
    iv->addWidget(LblDuration, 1);
    iv->addWidget(BtnIntervals);
    // The cast holds because panel() gives the box a QVBoxLayout; the dates go below the label of
    // the period.
    static_cast<QVBoxLayout *>(gPrd->layout())->addLayout(iv);

    // panel() insists on making a label, but this box borrows LblEnergy in UpdateAll, so its own
    // label is hidden.
    QLabel *dummy = nullptr;
    {
        auto [g, b] = panel(QStringLiteral("вид энергии/мощности"), LblEnergy);
        PnlEnergyPrf = g;
        for (QAction *a : {ActA, ActR})
            b->addWidget(button(g, a));
        b->addStretch(1);
    }
    {
        auto [g, b] = panel(QStringLiteral("вид энергии"), dummy);
        PnlEnergyTbl = g;
        for (QAction *a : {ActAplus, ActAminus, ActRplus, ActRminus})
            b->addWidget(button(g, a));
        b->addStretch(1);
        dummy->hide();
        // the energy label is shared: it moves to the visible panel
    }
    {
        auto [g, b] = panel(ActLstTarif->Caption, LblTarif);
        PnlTarif = g;
        BtnTarif = new QToolButton(g);
        BtnTarif->setObjectName(QStringLiteral("BtnTarif"));
        BtnTarif->setToolTip(QStringLiteral("тарифный план учета электроэнергии"));
        BtnTarif->setPopupMode(QToolButton::InstantPopup);
        MenuTarif = new QMenu(BtnTarif);
        for (int i = 0; i <= 8; ++i) {
            ActTarif[i]->setIcon(tarifIcon(i));
            MenuTarif->addAction(ActTarif[i]);
        }
        BtnTarif->setMenu(MenuTarif);
        b->addWidget(BtnTarif);
        b->addStretch(1);
    }
    {
        auto [g, b] = panel(QStringLiteral("параметр"), LblValue);
        PnlValue = g;
        for (QAction *a : {ActI, ActU, ActCos, ActF, ActP, ActQ, ActS})
            b->addWidget(button(g, a));
        b->addStretch(1);
    }
    {
        auto [g, b] = panel(QStringLiteral("фаза"), LblPhase);
        PnlPhase = g;
        for (QAction *a : {ActPhA, ActPhB, ActPhC, ActPhABC})
            b->addWidget(button(g, a));
        b->addStretch(1);
    }
    {
        auto [g, b] = panel(ActLstPrf->Caption, LblPrf);
        PnlPrf = g;
        for (QAction *a : {ActPrfPrf, ActPrfBal, ActPrfDif, ActPrfRel, ActPrfGrow, ActPrfDir})
            b->addWidget(button(g, a));
        b->addStretch(1);
    }
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    BtnOk = new QToolButton(this);
    BtnOk->setObjectName(QStringLiteral("BtnOk"));
    BtnOk->setText(QStringLiteral("    Готово"));
    BtnOk->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    BtnCancel = new QPushButton(QStringLiteral("Отменить"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    buttons->addWidget(BtnOk);
    buttons->addWidget(BtnCancel);
    lay->addLayout(buttons);

    connect(BtnOk, &QToolButton::clicked, this, &QDialog::accept);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // The settings dialog may change the interval shown here, so the two fields are read again
    // once it returns.
    connect(BtnIntervals, &QPushButton::clicked, this, [this] {
        DatePickers->Edit(this);
        SetDTPs();
    });
    // Connects to triggered, which a click or trigger() emits and setChecked() does not, so
    // handlers may set checks freely without calling each other. Qt has already toggled the action
    // by then: checked is the new state, and its negation tells the handler what the state was
    // before the click.
    auto wire = [this](TActionList *l, void (TFrmNewChart::*h)(QAction *, bool)) {
        for (QAction *a : l->actions())
            connect(a, &QAction::triggered, this, [this, a, h](bool checked) {
                if (m_busy)
                    return;
                (this->*h)(a, !checked);
                UpdateAll();
            });
    };
    wire(ActLstDataKind, &TFrmNewChart::onKind);
    wire(ActLstDataGrp, &TFrmNewChart::onGroup);
    wire(ActLstDataPrd, &TFrmNewChart::onPeriod);
    wire(ActLstEnergyKind, &TFrmNewChart::onEnergy);
    wire(ActListNoPrd, &TFrmNewChart::onValue);
    wire(ActLstPrf, &TFrmNewChart::onCombination);
    // Tariffs skip wire() because ChooseTarif sets the checks, the icon and the label by itself,
    // and no other panel depends on the tariff.
    for (int i = 0; i <= 8; ++i)
        connect(ActTarif[i], &QAction::triggered, this, [this, i] { ChooseTarif(i); });
    // The changed end goes into the interval of the current period, and SetDTPs then shows both
    // ends as the interval holds them. With no period chosen there is no interval to write to, so
    // the pick is ignored.
    auto dateChanged = [this](TDragDateEdit *e) {
        if (m_busy || ActLstDataPrd->Tag < 0)
            return;
        TDateInterval &iv = DatePickers->Intervals().DateInterval(ActLstDataPrd->Tag);
        if (e == DTP1)
            iv.SetDate1(DateToDay(e->date()));
        else
            iv.SetDate2(DateToDay(e->date()));
        SetDTPs();
    };
    DTP1->OnPicked = dateChanged;
    DTP2->OnPicked = dateChanged;

    // The form's defaults, then the stored choices.
    ActPrf->setChecked(true);
    ActOne->setChecked(true);
    ActHhr->setChecked(true);
    ActA->setChecked(true);
    ActAplus->setChecked(true);
    ActTarif[0]->setChecked(true);
    ActPrfPrf->setChecked(true);
    ActPrfDir->setChecked(true);
    ActI->setChecked(true);
    ActPhABC->setChecked(true);
    for (int i = 0; i < 4; ++i)
        m_hintImages.push_back(hintPicture(i));
    // The hint code gets a pointer to a member vector, so the destructor withdraws it before the
    // vector goes away.
    SetImagesForHints(&m_hintImages);
    InstallGrHint();
    setCursor(ChartCursor());
    LoadSettings();
    // Runs after LoadSettings, so the dialog starts with the total tariff whatever tariff check
    // was stored. UpdateAll then derives the Tags, and SetDTPs needs the period Tag that it sets.
    ChooseTarif(0);
    UpdateAll();
    SetDTPs();
}

// Settings are written first, while the actions still exist. The global pointer is cleared only if
// it refers to this very dialog.
TFrmNewChart::~TFrmNewChart() {
    SaveSettings();
    SetImagesForHints(nullptr);
    if (FrmNewChart == this)
        FrmNewChart = nullptr;
}

// The lists whose checks are stored under their object names. LoadSettings and SaveSettings both
// loop over this, so a new list needs an entry here to be remembered.
std::vector<TActionList *> TFrmNewChart::lists() const {
    return {ActLstDataKind, ActLstDataGrp, ActLstDataPrd, ActLstEnergyKind, ActLstTarif, ActListNoPrd, ActLstPrf};
}

// Signals a refused click. The counter goes up along with the sound, so a refusal can also be
// noticed without hearing it.
void TFrmNewChart::beep() {
    ++Beeps;
    QApplication::beep();
}

// Acts like a press of the action's button: trigger() toggles the check and runs the connected
// handler, while a disabled action is left alone.
void TFrmNewChart::Click(QAction *a) {
    if (a->isEnabled())
        a->trigger();
}

// Saves before the result is looked at, so cancelling keeps the choices as well.
void TFrmNewChart::done(int r) {
    SaveSettings();
    QDialog::done(r);
}

void TFrmNewChart::keyPressEvent(QKeyEvent *e) {
    // Ctrl+Space opens the calendar of the date field with the focus.
    if (e->key() == Qt::Key_Space && e->modifiers() == Qt::ControlModifier) {
        for (TDragDateEdit *d : {DTP1, DTP2})
            if (d->hasFocus()) {
                // The field first sets up its calendar with the limit of today, and the Alt+Down
                // sent afterwards goes to the field itself, not to the dialog.
                d->OpenCalendar();
                QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::AltModifier);
                QApplication::sendEvent(d, &down);
                return;
            }
    }
    // BtnOk is a QToolButton and cannot be the dialog's default button, so QDialog's own handling
    // of Enter would look for a QPushButton instead.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

// ---------------------------------------------------------------------------------------------
// Settings

void TFrmNewChart::LoadSettings() {
    // Stored values are applied in layers: intervals, day numbers, the Default... keys, and last
    // the checks under the object names, which win over the earlier ones.
    TRegIniFile ini(kKey);
    DatePickers->LoadIni(ini, kPeriods);
    const int today = todayDay();
    // Text that is not an integer counts as missing and gives the default.
    auto readInt = [&](const QString &name, int def) {
        bool ok = false;
        const int v = ini.ReadString(kSection, name, QString::number(def)).toInt(&ok);
        return ok ? v : def;
    };
    // With nothing stored, the defaults are relative to today: the daily range starts 7 days back,
    // the monthly one 100 days back and the others one day back.
    DateHhr1 = readInt(QStringLiteral("DateHhr1"), today - 1);
    DateHhr2 = readInt(QStringLiteral("DateHhr2"), today);
    DateDay1 = readInt(QStringLiteral("DateDay1"), today - 7);
    DateDay2 = readInt(QStringLiteral("DateDay2"), today);
    DateMon1 = readInt(QStringLiteral("DateMon1"), today - 100);
    DateMon2 = readInt(QStringLiteral("DateMon2"), today);
    DateNoPrd1 = readInt(QStringLiteral("DateNoPrd1"), today - 1);
    DateNoPrd2 = readInt(QStringLiteral("DateNoPrd2"), today);
    DateTbl1 = readInt(QStringLiteral("DateTbl1"), today - 1);
    DateTbl2 = readInt(QStringLiteral("DateTbl2"), today);
    m_busy = true;
    const std::pair<const char *, QAction *> defaults[] = {
        {"DefaultPhA", ActPhA}, {"DefaultPhB", ActPhB}, {"DefaultPhC", ActPhC}, {"DefaultPhABC", ActPhABC},
        {"DefaultActI", ActI},  {"DefaultActU", ActU},  {"DefaultActF", ActF},  {"DefaultActP", ActP},
        {"DefaultActQ", ActQ},  {"DefaultActS", ActS},  {"DefaultActCos", ActCos}};
    // An empty section means a first start, and the checks set by the constructor stay. In a
    // section that has entries, a missing Default... key reads as 0 and unchecks its action.
    if (ini.ReadSectionValues(kSection).size() > 0)
        for (auto [name, a] : defaults)
            a->setChecked(readInt(QString::fromLatin1(name), 0) == 1);
    // The step above can leave no value checked, so current is taken as the fallback before the
    // object-name keys are applied.
    if (!(ActI->isChecked() || ActU->isChecked() || ActF->isChecked() || ActP->isChecked() || ActQ->isChecked() ||
          ActS->isChecked() || ActCos->isChecked()))
        ActI->setChecked(true);
    for (TActionList *l : lists())
        for (QAction *a : l->actions()) {
            // Here 2 stands for "not stored" and leaves the check alone; 1 checks the action and
            // other numbers uncheck it. With 0 as the default, an action without an entry would
            // lose its check.
            const int v = readInt(a->objectName(), 2);
            if (v != 2)
                a->setChecked(v == 1);
        }
    m_busy = false;
    // The first checked action gives the Tag. The handlers read the kind from it, so it has to
    // agree with the checks before the first click.
    for (TActionList *l : {ActLstDataKind, ActLstDataGrp})
        for (QAction *a : l->actions())
            if (a->isChecked()) {
                l->Tag = l->IndexOf(a);
                break;
            }
}

void TFrmNewChart::SaveSettings() {
    TRegIniFile ini(kKey);
    DatePickers->SaveIni(ini, kPeriods);
    // Day numbers are doubles; floor drops the time of day, so 45000.75 is stored as 45000 and
    // readInt can parse it.
    const std::pair<const char *, double> days[] = {{"DateNoPrd1", DateNoPrd1}, {"DateNoPrd2", DateNoPrd2},
                                                    {"DateHhr1", DateHhr1},     {"DateHhr2", DateHhr2},
                                                    {"DateDay1", DateDay1},     {"DateDay2", DateDay2},
                                                    {"DateMon1", DateMon1},     {"DateMon2", DateMon2},
                                                    {"DateTbl1", DateTbl1},     {"DateTbl2", DateTbl2}};
    for (auto [name, v] : days)
        ini.WriteString(kSection, QString::fromLatin1(name), QString::number(static_cast<int64_t>(std::floor(v))));
    // Must name the same keys as the table in LoadSettings. These checks are also written under
    // their object names in the loop below.
    const std::pair<const char *, QAction *> defaults[] = {
        {"DefaultPhA", ActPhA}, {"DefaultPhB", ActPhB}, {"DefaultPhC", ActPhC}, {"DefaultPhABC", ActPhABC},
        {"DefaultActI", ActI},  {"DefaultActU", ActU},  {"DefaultActF", ActF},  {"DefaultActP", ActP},
        {"DefaultActQ", ActQ},  {"DefaultActS", ActS},  {"DefaultActCos", ActCos}};
    for (auto [name, a] : defaults)
        ini.WriteString(kSection, QString::fromLatin1(name), a->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    for (TActionList *l : lists())
        for (QAction *a : l->actions())
            ini.WriteString(kSection, a->objectName(), a->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    ini.Sync();
}

// ---------------------------------------------------------------------------------------------
// Rules

bool TFrmNewChart::AreTUs() const {
    // True as soon as one selected node is a metering point by IsTU. Without a tree the answer is
    // false, which disables ActOne in updateGrouping.
    if (!VTAscue)
        return false;
    for (TAscueNode *n : VTAscue->SelectedNodes())
        if (VTAscue->IsTU(n))
            return true;
    return false;
}

bool TFrmNewChart::AreParents() const {
    // InitNode runs on a node before its Children are looked at, so this query may change the
    // tree's nodes although the method is const.
    if (!VTAscue)
        return false;
    for (TAscueNode *n : VTAscue->SelectedNodes()) {
        VTAscue->InitNode(n);
        if (!n->Children.empty())
            return true;
    }
    return false;
}

// Files the current period checks under the kind they belong to. Instantaneous values have no set
// of their own, because onKind gives them a fixed one.
void TFrmNewChart::SavePrdCfg() {
    const TPrdCfg c{ActHhr->isChecked(), ActDay->isChecked(), ActMon->isChecked(), ActMnt->isChecked()};
    if (ActPrf->isChecked())
        PrdCfgProf = c;
    else if (ActTbl->isChecked())
        PrdCfgTabl = c;
}

void TFrmNewChart::restorePrdCfg(const TPrdCfg &c) {
    ActHhr->setChecked(c.Hhr);
    ActDay->setChecked(c.Day);
    ActMon->setChecked(c.Mon);
    ActMnt->setChecked(c.Val);
}

// Exactly one kind stays checked. Clicking the current one has already unchecked it in Qt, so the
// check is put back with a beep.
void TFrmNewChart::onKind(QAction *a, bool wasChecked) {
    if (wasChecked) {
        a->setChecked(true);
        beep();
        return;
    }
    const bool wasProf = ActPrf->isChecked() && a != ActPrf;
    for (QAction *k : ActLstDataKind->actions())
        k->setChecked(k == a);
    ActLstDataKind->Tag = ActLstDataKind->IndexOf(a);
    // The periods allowed differ per kind, so the checks are replaced by those remembered for it;
    // instantaneous values get the non-periodic one alone.
    if (a == ActPrf)
        restorePrdCfg(PrdCfgProf);
    else if (a == ActVal)
        restorePrdCfg({false, false, false, true});
    else
        restorePrdCfg(PrdCfgTabl);
    // The third grouping button changes its action: the choice passes to the new one.
    if (a == ActPrf && ActAll->isChecked()) {
        ActAll->setChecked(false);
        ActSub->setChecked(true);
    } else if (a != ActPrf && ActSub->isChecked()) {
        ActSub->setChecked(false);
        ActAll->setChecked(true);
    }
    (void)wasProf;
    // The picture numbers follow the five data kinds of DataKindPicture: 0 for 30-minute data, 3
    // for instantaneous values and 4 for readings.
    BtnOk->setIcon(QIcon(DataKindPicture(a == ActPrf ? 0 : a == ActVal ? 3 : 4)));
}

// Works as a radio group over four actions, including the one of ActSub and ActAll that has no
// button at the moment.
void TFrmNewChart::onGroup(QAction *a, bool wasChecked) {
    if (wasChecked) {
        a->setChecked(true);
        beep();
        return;
    }
    for (QAction *g : ActLstDataGrp->actions())
        g->setChecked(g == a);
}

// The rule depends on the kind: one period for profiles, no change for instantaneous values, and a
// set that cannot be emptied for readings. Without a kind the click is undone.
void TFrmNewChart::onPeriod(QAction *a, bool wasChecked) {
    const int kind = ActLstDataKind->Tag;
    if (kind < 0) {
        a->setChecked(wasChecked);
        return;
    }
    if (kind == 0) {
        if (wasChecked) {
            a->setChecked(true);
            beep();
        } else {
            for (QAction *p : ActLstDataPrd->actions())
                p->setChecked(p == a);
        }
    } else if (kind == 1) {
        a->setChecked(wasChecked);
    } else {
        // Counted after Qt has toggled the clicked action. If day was the last one checked and is
        // clicked, the count is 0 and day is checked again.
        int checked = 0;
        for (QAction *p : ActLstDataPrd->actions())
            checked += p->isChecked();
        if (checked == 0) {
            a->setChecked(true); // the last one stays
            beep();
        }
    }
    // Stored after the rules have settled the checks, so that returning to this kind in onKind
    // brings back a valid choice.
    SavePrdCfg();
}

void TFrmNewChart::onEnergy(QAction *a, bool wasChecked) {
    const int kind = ActLstDataKind->Tag;
    // The pair of the profile panel: one of the two stays checked, whatever the kind.
    if (a == ActA || a == ActR) {
        if (wasChecked) {
            a->setChecked(true);
            beep();
            return;
        }
        ActA->setChecked(a == ActA);
        ActR->setChecked(a == ActR);
        return;
    }
    // Readings allow any mix of the four directions except none.
    if (kind == 2) {
        if (!ActAplus->isChecked() && !ActAminus->isChecked() && !ActRplus->isChecked() && !ActRminus->isChecked()) {
            a->setChecked(true);
            beep();
        }
    } else if (kind == 0) {
        // For profiles both directions of one energy move together: unchecking ActAplus unchecks
        // ActAminus too, and ActRplus pairs with ActRminus in the same way.
        QAction *partner = a == ActAplus ? ActAminus : a == ActAminus ? ActAplus : a == ActRplus ? ActRminus : ActRplus;
        partner->setChecked(a->isChecked());
    } else {
        a->setChecked(wasChecked);
        beep();
    }
}

void TFrmNewChart::onValue(QAction *a, bool wasChecked) {
    const int tag = a->data().toInt();
    if (tag >= 0) {
        // Current, voltage, cos and frequency exclude one another and the powers, while P, Q and S
        // may be shown together. Clicking the checked single value again simply checks it again,
        // without a beep.
        const bool power = tag >= 4;
        if (!power) {
            for (QAction *v : {ActI, ActU, ActCos, ActF, ActP, ActQ, ActS})
                v->setChecked(v == a);
        } else {
            // With P and Q checked, a click on Q leaves P; a click on P after that would leave
            // nothing, so P is checked again.
            if (!a->isChecked() && !ActP->isChecked() && !ActQ->isChecked() && !ActS->isChecked())
                a->setChecked(true); // at least one power stays
            for (QAction *v : {ActI, ActU, ActCos, ActF})
                v->setChecked(false);
        }
        return;
    }
    // phases: a click that would leave none checked checks the clicked one again
    const bool abcOffered = ActP->isChecked() || ActQ->isChecked() || ActS->isChecked() || ActCos->isChecked() || ActF->isChecked();
    // The sum of phases counts only when the chosen value offers it. With current chosen and a
    // leftover check on ActPhABC, unchecking the last single phase still checks that phase again.
    const bool any = ActPhA->isChecked() || ActPhB->isChecked() || ActPhC->isChecked() || (abcOffered && ActPhABC->isChecked());
    if (!any)
        a->setChecked(true);
    (void)wasChecked;
}

void TFrmNewChart::onCombination(QAction *a, bool wasChecked) {
    // Qt has toggled these two already, and they combine with any of the four exclusive choices.
    if (a == ActPrfGrow || a == ActPrfDir)
        return; // toggles
    if (wasChecked) {
        a->setChecked(true);
        beep();
        return;
    }
    for (QAction *c : {ActPrfPrf, ActPrfBal, ActPrfDif, ActPrfRel})
        c->setChecked(c == a);
}

// An index outside 0 to 8 is clamped, so 12 selects tariff 8. The loop sets all nine checks anew,
// which also restores the check when the current tariff is clicked again.
void TFrmNewChart::ChooseTarif(int n) {
    n = std::clamp(n, 0, 8);
    TarifIndex = n;
    BtnTarif->setIcon(tarifIcon(n));
    ActLstTarif->Tag = n;
    for (int i = 0; i <= 8; ++i)
        ActTarif[i]->setChecked(i == n);
    LblTarif->setText(n == 0 ? QStringLiteral("суммарный") : QStringLiteral("№%1").arg(n));
}

void TFrmNewChart::updatePeriods() {
    const int kind = ActLstDataKind->Tag;
    const bool prof = kind == 0, val = kind == 1, tbl = kind == 2;
    // ActMnt is open to instantaneous values and readings, ActHhr to profiles alone, and day and
    // month to profiles and readings.
    ActHhr->setEnabled(prof);
    ActDay->setEnabled(prof || tbl);
    ActMon->setEnabled(prof || tbl);
    ActMnt->setEnabled(val || tbl);
    int tag = -1;
    // Readings share the interval with index 4, since several periods can be checked at once.
    // Their disabled actions keep their checks, unlike those of the other kinds, which are cleared
    // here so that the first remaining check gives the index.
    if (tbl) {
        tag = 4;
    } else {
        for (QAction *p : ActLstDataPrd->actions())
            if (!p->isEnabled())
                p->setChecked(false);
        for (QAction *p : ActLstDataPrd->actions())
            if (p->isChecked()) {
                tag = ActLstDataPrd->IndexOf(p);
                break;
            }
    }
    ActLstDataPrd->Tag = tag;
    QString label;
    if (tbl) {
        // All three checks get a short common text; otherwise the parts are joined. Day and
        // non-periodic give "на 00:00 ежесуточно и на момент опроса".
        if (ActDay->isChecked() && ActMon->isChecked() && ActMnt->isChecked()) {
            label = QStringLiteral("все зарегистрированные показания");
        } else {
            if (ActDay->isChecked())
                label = QStringLiteral("на 00:00 ежесуточно");
            if (ActMon->isChecked())
                label += (label.isEmpty() ? QString() : QStringLiteral(", ")) + QStringLiteral("на 1е число месяца");
            if (ActMnt->isChecked())
                label += (label.isEmpty() ? QString() : QStringLiteral(" и ")) + QStringLiteral("на момент опроса");
        }
    } else if (tag >= 0) {
        label = ActLstDataPrd->actions()[tag]->text();
    }
    LblDataPrd->setText(label);
    // The dates are reloaded only when another interval becomes current. The Tag is assigned
    // earlier because SetDTPs picks the interval by it.
    if (tag != m_lastPrdTag) {
        m_lastPrdTag = tag;
        SetDTPs();
    }
}

void TFrmNewChart::updateGrouping() {
    const bool prof = ActLstDataKind->Tag == 0;
    // What can be grouped depends on the tree selection: a single point needs a metering point,
    // the other groupings need a node with children.
    ActOne->setEnabled(AreTUs());
    const bool parents = AreParents();
    for (QAction *a : {ActGrp, ActSub, ActAll})
        a->setEnabled(parents);
    BtnGrp3->setDefaultAction(prof ? ActSub : ActAll);
    QAction *third = prof ? ActSub : ActAll;
    QAction *checked = nullptr;
    for (QAction *a : {ActOne, ActGrp, third})
        if (a->isChecked())
            checked = a;
    // If the choice is missing or no longer possible, the first enabled one takes over. Say ActGrp
    // was checked and the selection is now a metering point without children: ActOne becomes the
    // choice. With nothing enabled, the old check stays and still gives the Tag.
    if (!checked || !checked->isEnabled()) {
        for (QAction *a : {ActOne, ActGrp, third})
            if (a->isEnabled()) {
                for (QAction *g : ActLstDataGrp->actions())
                    g->setChecked(g == a);
                checked = a;
                break;
            }
    }
    ActLstDataGrp->Tag = checked ? ActLstDataGrp->IndexOf(checked) : -1;
    LblDataGrp->setText(checked ? checked->text() : QString());
}

void TFrmNewChart::updateEnergy() {
    const int kind = ActLstDataKind->Tag;
    if (kind == 2) {
        // For readings the Tag is a bit set: 1 active from the bus, 2 active to it, 4 and 8 the
        // same for reactive. Active from the bus with both reactive directions gives 1 + 4 + 8 =
        // 13. FillChartStruct takes the bits apart again.
        const int tag = (ActAplus->isChecked() ? 1 : 0) + (ActAminus->isChecked() ? 2 : 0) +
                        (ActRplus->isChecked() ? 4 : 0) + (ActRminus->isChecked() ? 8 : 0);
        ActLstEnergyKind->Tag = tag;
        QString label;
        if (tag == 15) {
            label = QStringLiteral("активная и реактивная (от шины и к шине)");
        } else {
            auto part = [](bool plus, bool minus, const QString &word) -> QString {
                if (plus && minus)
                    return word + QStringLiteral(" (от шины и к шине)");
                if (plus)
                    return word + QStringLiteral(" (от шины)");
                if (minus)
                    return word + QStringLiteral(" (к шине)");
                return {};
            };
            const QString a = part(ActAplus->isChecked(), ActAminus->isChecked(), QStringLiteral("активная"));
            const QString r = part(ActRplus->isChecked(), ActRminus->isChecked(), QStringLiteral("реактивная"));
            label = a.isEmpty() ? r : r.isEmpty() ? a : a + QStringLiteral(", ") + r;
        }
        // One direction of each energy gives at most 40 characters and stays in full; both
        // directions of one with any of the other is longer and gets shortened. The pattern also
        // matches inside "реактивная ", which becomes "реактив.".
        if (label.size() > 40)
            label.replace(QRegularExpression(QStringLiteral("активная "), QRegularExpression::CaseInsensitiveOption),
                          QStringLiteral("актив."));
        LblEnergy->setText(label);
    } else {
        // For the other kinds the same Tag means 0 for active and 1 for reactive, so it must be
        // read together with the kind.
        ActLstEnergyKind->Tag = ActR->isChecked() ? 1 : 0;
        LblEnergy->setText(ActR->isChecked() ? QStringLiteral("реактивная") : QStringLiteral("активная"));
    }
}

void TFrmNewChart::updateValues() {
    const bool power = ActP->isChecked() || ActQ->isChecked() || ActS->isChecked();
    // Frequency is left out here, as it has no single phases, while current and voltage are
    // missing from abc because they have no sum.
    const bool singles = ActI->isChecked() || ActU->isChecked() || ActCos->isChecked() || power;
    const bool abc = power || ActCos->isChecked() || ActF->isChecked();
    for (QAction *p : {ActPhA, ActPhB, ActPhC})
        p->setEnabled(singles);
    ActPhABC->setEnabled(abc);
    // For frequency the sum is the one phase choice left, so it gets checked. Going from frequency
    // to current disables it again, and if no single phase is checked, the step below checks phase
    // A.
    if (!singles)
        ActPhABC->setChecked(true);
    const bool any = (singles && (ActPhA->isChecked() || ActPhB->isChecked() || ActPhC->isChecked())) ||
                     (abc && ActPhABC->isChecked());
    if (!any)
        ActPhA->setChecked(true);
    // Called last, since the label texts depend on the enabled state set above.
    CalcBtnNoPrdHint();
}

// Writes the phase and value labels from the checks, skipping phases that are checked but
// disabled. Phases A and B with the sum give "фазы A, B, сумма трех фаз"; P with Q gives
// "активная, реактивная мощности".
void TFrmNewChart::CalcBtnNoPrdHint() {
    const bool power = ActP->isChecked() || ActQ->isChecked() || ActS->isChecked();
    const bool singles = ActPhA->isEnabled();
    QStringList ph;
    if (singles) {
        if (ActPhA->isChecked())
            ph << QStringLiteral("A");
        if (ActPhB->isChecked())
            ph << QStringLiteral("B");
        if (ActPhC->isChecked())
            ph << QStringLiteral("C");
    }
    QString phase;
    if (!ph.isEmpty())
        phase = (ph.size() == 1 ? QStringLiteral("фаза ") : QStringLiteral("фазы ")) + ph.join(QStringLiteral(", "));
    if (ActPhABC->isEnabled() && ActPhABC->isChecked())
        phase += (phase.isEmpty() ? QString() : QStringLiteral(", ")) + QStringLiteral("сумма трех фаз");
    LblPhase->setText(phase);
    QString value;
    if (ActI->isChecked())
        value = QStringLiteral("ток");
    else if (ActU->isChecked())
        value = QStringLiteral("напряжение");
    else if (ActCos->isChecked())
        value = QStringLiteral("коэффициент мощности");
    else if (ActF->isChecked())
        value = QStringLiteral("частота");
    else if (power) {
        QStringList w;
        if (ActP->isChecked())
            w << QStringLiteral("активная");
        if (ActQ->isChecked())
            w << QStringLiteral("реактивная");
        if (ActS->isChecked())
            w << QStringLiteral("полная");
        value = w.join(QStringLiteral(", ")) + (w.size() == 1 ? QStringLiteral(" мощность") : QStringLiteral(" мощности"));
    }
    LblValue->setText(value);
}

void TFrmNewChart::updateCombination() {
    const bool parents = AreParents();
    // A balance compares a group with its parts, so it needs a node with children and a grouping
    // other than a single point. It reads the check of ActOne, which updateGrouping may have just
    // changed.
    const bool enabled = parents && !ActOne->isChecked();
    for (QAction *a : {ActPrfBal, ActPrfDif, ActPrfRel})
        a->setEnabled(enabled);
    // Falls back to separate profiles, so a balance chosen for an earlier selection does not stay
    // in force.
    if (!parents || !enabled) {
        for (QAction *a : {ActPrfBal, ActPrfDif, ActPrfRel})
            a->setChecked(false);
        ActPrfPrf->setChecked(true);
    }
    const bool rel = ActPrfRel->isChecked();
    // The relative imbalance switches both toggles off by disabling them and keeps their checks,
    // which take effect again with another choice. Hence the tests for enabled and checked
    // together.
    ActPrfGrow->setEnabled(!rel);
    ActPrfDir->setEnabled(!rel);
    const bool grow = ActPrfGrow->isEnabled() && ActPrfGrow->isChecked();
    const bool dir = ActPrfDir->isEnabled() && ActPrfDir->isChecked();
    // The texts are changed before the label is built, because the label takes the text of the
    // chosen action. A balance with both toggles reads "баланс нараст. итогом, в перетоках".
    ActPrfPrf->setText(grow || dir ? QStringLiteral("профили") : QStringLiteral("отдельные профили"));
    ActPrfDif->setText(grow || dir ? QStringLiteral("небаланс") : QStringLiteral("абсолютный небаланс"));
    int tag = -1;
    for (QAction *a : {ActPrfPrf, ActPrfBal, ActPrfDif, ActPrfRel})
        if (a->isChecked()) {
            tag = ActLstPrf->IndexOf(a);
            break;
        }
    ActLstPrf->Tag = tag;
    QString label = tag >= 0 ? ActLstPrf->actions()[tag]->text() : QString();
    if (grow)
        label += QStringLiteral(" нараст. итогом");
    if (dir)
        label += QStringLiteral(", в перетоках");
    LblPrf->setText(label);
}

// Brings the whole dialog in line with the checks and the tree selection. The order counts: the
// kind's Tag comes first because the update methods read it, and updateGrouping precedes
// updateCombination, which depends on its result.
void TFrmNewChart::UpdateAll() {
    m_busy = true;
    int kind = -1;
    for (QAction *a : ActLstDataKind->actions())
        if (a->isChecked()) {
            kind = ActLstDataKind->IndexOf(a);
            break;
        }
    ActLstDataKind->Tag = kind;
    LblDataKind->setText(kind >= 0 ? ActLstDataKind->actions()[kind]->text() : QString());
    const bool prof = kind == 0, val = kind == 1, tbl = kind == 2;
    PnlPrf->setVisible(prof);
    PnlEnergyPrf->setVisible(prof);
    PnlEnergyTbl->setVisible(tbl);
    // the energy label sits under the visible energy panel
    PnlEnergyTbl->layout()->addWidget(LblEnergy);
    // Adding the label to a layout also moves it into that box, so for profiles it passes through
    // the readings panel and ends up in this one.
    if (prof)
        PnlEnergyPrf->layout()->addWidget(LblEnergy);
    PnlValue->setVisible(val);
    PnlPhase->setVisible(val);
    updatePeriods();
    // Tariffs apply to readings and to daily or monthly profiles, not to 30-minute ones. This
    // comes after updatePeriods, which may clear the check of ActHhr.
    PnlTarif->setVisible(!val && !(prof && ActHhr->isChecked()));
    updateGrouping();
    updateEnergy();
    updateValues();
    updateCombination();
    m_busy = false;
}

void TFrmNewChart::SetDTLabel() {
    // Both ends count: 1 to 7 March is 7 days, and the same date twice is 1.
    LblDuration->setText(QStringLiteral("длительность (суток): ") +
                         QString::number(DTP1->date().daysTo(DTP2->date()) + 1));
}

// Copies the interval of the current period into the two fields. Without a period the fields keep
// their dates.
void TFrmNewChart::SetDTPs() {
    const int tag = ActLstDataPrd->Tag;
    if (tag < 0 || tag > 4)
        return;
    // The old value is put back at the end instead of false, because UpdateAll calls this through
    // updatePeriods while it still needs the flag.
    const bool busy = m_busy;
    m_busy = true;
    TDateInterval &iv = DatePickers->Intervals().DateInterval(tag);
    // A date above the field's maximum would be cut down to it, so the limit is opened wide before
    // the dates are set. The calendar alone is then limited to today, which lets an interval that
    // ends later still be shown.
    for (TDragDateEdit *d : {DTP1, DTP2})
        d->setMaximumDate(QDate(9999, 12, 31));
    DTP1->setDate(DayToDate(iv.Date1()));
    DTP2->setDate(DayToDate(iv.Date2()));
    for (TDragDateEdit *d : {DTP1, DTP2})
        d->calendarWidget()->setMaximumDate(DayToDate(IntervalToday()));
    SetDTLabel();
    m_busy = busy;
}

// Turns the state of the dialog into the request. A Tag of -1, meaning no choice, becomes 0, the
// first entry, so that no negative number is cast to an enum.
void TFrmNewChart::FillChartStruct(TChartStruct &cs) const {
    cs.DataKind = static_cast<TDataKind>(std::max(0, ActLstDataKind->Tag));
    cs.Grouping = static_cast<TGrouping>(std::max(0, ActLstDataGrp->Tag));
    cs.BeginDate = DateToDay(DTP1->date());
    cs.EndDate = DateToDay(DTP2->date());
    const int prd = ActLstDataPrd->Tag;
    // Only 0 to 3 index the table; readings have 4 and get apUndefined, with their periods going
    // into TabloPrd instead.
    cs.DataPrd = prd >= 0 && prd < 4 ? *SystemArcPeriods[prd] : apUndefined;
    cs.TabloPrd.clear();
    if (ActDay->isChecked())
        cs.TabloPrd.insert(tpDay);
    if (ActMon->isChecked())
        cs.TabloPrd.insert(tpMon);
    if (ActMnt->isChecked())
        cs.TabloPrd.insert(tpNoPrd);
    cs.Energy = ActR->isChecked() ? ekReactive : ekActive;
    cs.Tablo.clear();
    const int e = ActLstEnergyKind->Tag;
    // The bits are valid for readings only. In the other kinds the Tag is 0 or 1, and without this
    // test a 1 for reactive would be taken for active energy from the bus.
    if (cs.DataKind == dkTablo) {
        if (e & 1)
            cs.Tablo.insert(ekActiveDirect);
        if (e & 2)
            cs.Tablo.insert(ekActiveBack);
        if (e & 4)
            cs.Tablo.insert(ekReactiveDirect);
        if (e & 8)
            cs.Tablo.insert(ekReactiveBack);
    }
    cs.Tarif = static_cast<TSubTarif>(std::clamp(ActLstTarif->Tag, 0, 8));
    cs.Values.clear();
    cs.Phases.clear();
    for (QAction *a : ActListNoPrd->actions()) {
        if (!a->isChecked())
            continue;
        const int tag = a->data().toInt();
        if (tag >= 0)
            cs.Values.insert(static_cast<TValKind>(tag));
        else if (a->isEnabled())
            cs.Phases.insert(static_cast<TPhases>(~tag));
    }
    cs.Profil = static_cast<TProfKind>(std::max(0, ActLstPrf->Tag));
    // The same test as in updateCombination, so a toggle checked but disabled by the relative
    // imbalance is not passed on.
    cs.GrowSum = ActPrfGrow->isEnabled() && ActPrfGrow->isChecked();
    cs.BiDir = ActPrfDir->isEnabled() && ActPrfDir->isChecked();
}
