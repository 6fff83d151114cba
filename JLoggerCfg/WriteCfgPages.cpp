/*
 * Builds the write settings page and the conditions page in code, and moves a database's or
 * group's settings between those controls and the configuration records. Load chooses the visible
 * sections through Arrange, fills the controls and sets their enabled state; Store reads them back
 * into the same record kinds. In between, user edits run through the Enable methods and the limit
 * rules, then reach the owner through OnChange. Loading_ silences these notifications while the
 * code itself changes controls. The state of ChBoxOwnDBGroupCfg, read through own(), decides
 * whether the sections can be edited at all.
 */
#include "WriteCfgPages.h"

#include "Schedule.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QVBoxLayout>
#include <cmath>

namespace jlgcfg {

namespace {

// The captions are UTF-8 literals, so they are decoded explicitly.
QString u(const char *s) {
    return QString::fromUtf8(s);
}

// Made without a parent: the layout that takes the label hands it to its widget. The other small
// builders below rely on the same adoption.
QLabel *label(const char *text) {
    return new QLabel(u(text));
}

QCheckBox *check(const char *name, const char *text) {
    auto *c = new QCheckBox(u(text));
    c->setObjectName(name);
    return c;
}

// The value starts at 0 and setRange pulls it into the limits, so a box made with 10 to 3600000
// starts at 10. Later setValue calls are clamped the same way, so a stored number outside the
// range is shown as the nearest limit.
QSpinBox *spin(const char *name, int min, int max, int step = 1) {
    auto *s = new QSpinBox;
    s->setObjectName(name);
    // The C locale keeps number formatting independent of the system language.
    s->setLocale(QLocale::c());
    s->setRange(min, max);
    s->setSingleStep(step);
    s->setMinimumWidth(60);
    return s;
}

QDoubleSpinBox *fraction(const char *name, double min, double max, double step, int decimals) {
    auto *s = new QDoubleSpinBox;
    s->setObjectName(name);
    s->setLocale(QLocale::c());
    // The precision is set before the range because a double spin box rounds its limits to the
    // current number of decimals.
    s->setDecimals(decimals);
    s->setRange(min, max);
    s->setSingleStep(step);
    s->setMinimumWidth(70);
    return s;
}

// Adding the first item selects it, so a filled combo starts at index 0 and one made with an empty
// list stays at -1. The handlers are connected after the combos are filled, so this selection
// reports nothing.
QComboBox *combo(const char *name, std::initializer_list<const char *> items) {
    auto *c = new QComboBox;
    c->setObjectName(name);
    for (const char *i : items)
        c->addItem(u(i));
    return c;
}

// A row of widgets with a stretch at its end.
QHBoxLayout *row(std::initializer_list<QWidget *> widgets) {
    auto *h = new QHBoxLayout;
    h->setContentsMargins(0, 0, 0, 0);
    for (QWidget *w : widgets)
        h->addWidget(w);
    h->addStretch();
    return h;
}

// Sets an explicit flag on every widget of the list. Qt keeps such a flag when a parent is
// disabled and enabled again, so a dependent field stays grey after its section comes back, until
// this is called with true.
void enable(const std::vector<QWidget *> &widgets, bool on) {
    for (QWidget *w : widgets)
        w->setEnabled(on);
}

// A section: a group box whose first row is its check box.
QGroupBox *section(const char *name, QCheckBox *box, QVBoxLayout *&body) {
    // The new layout is handed back through body so that the caller can add the section's contents
    // below the check box. The box lies inside the group it controls, therefore the group itself
    // must stay enabled while the box is unchecked, or the user could not check it again.
    auto *g = new QGroupBox;
    g->setObjectName(name);
    body = new QVBoxLayout(g);
    body->setContentsMargins(6, 4, 6, 4);
    body->setSpacing(3);
    body->addWidget(box);
    return g;
}

// Indexed by the entry of CmbBoxHandlIntTypeDerCfg: seconds, minutes, hours, days, weeks, months.
// IntervalNumbers offers the divisors of these spans, so the order here and in the combo must stay
// the same.
const int kIntervalSpans[6] = {60, 60, 24, 30, 4, 12};

} // namespace

// ---- passport frame ----

TframePassp::TframePassp(QWidget *parent) : TPasspFrame(parent) {
    SetKindFilter(0);
}

void TframePassp::SetChangeHandler(std::function<void()> handler) {
    // The notification passes the object that changed, which is dropped here because the pages
    // only need to know that something changed. An empty handler is accepted and does nothing.
    SetChangeNotification(
        [handler](QObject *) {
            if (handler)
                handler();
        },
        this);
}

void TframePassp::SetPassp(const TPasspKey &key) {
    // The four parts go by position, so their order has to follow TPasspHead. GetPassp makes the
    // reverse trip by field name.
    SetPassport(TPasspHead{key.StId, key.Type, key.GrId, key.PsId});
}

TPasspKey TframePassp::GetPassp() const {
    const TPasspHead h = Passport();
    TPasspKey k;
    k.StId = h.StationID;
    k.Type = h.PasspType;
    k.GrId = h.GroupID;
    k.PsId = h.PasspID;
    return k;
}

// ---- pages ----

TWriteCfgPages::TWriteCfgPages(QObject *parent) : QObject(parent) {
    // The settings page comes first because it creates ChBoxOwnDBGroupCfg, which own() reads when
    // the control parameter box of the conditions page is toggled.
    BuildSettings();
    BuildConditions();
}

void TWriteCfgPages::BuildSettings() {
    auto *inner = new QWidget;
    inner->setObjectName("PnlWriteCfg");
    auto *v = new QVBoxLayout(inner);
    v->setSpacing(3);

    LblDBCfgHeader = label("Настройки записи для всей базы данных");
    LblDBCfgHeader->setObjectName("LblDBCfgHeader");
    v->addWidget(LblDBCfgHeader);
    LblGroupName = label("Имя группы");
    EdGroupName = new QLineEdit;
    EdGroupName->setObjectName("EdGroupName");
    auto *gh = new QHBoxLayout;
    gh->addWidget(LblGroupName);
    gh->addWidget(EdGroupName, 1);
    v->addLayout(gh);
    ChBoxOwnDBGroupCfg = check("ChBoxOwnDBGroupCfg", "Собственные настройки записи");
    v->addWidget(ChBoxOwnDBGroupCfg);

    // Back-loading.
    PnlReadCfg = new QGroupBox(u(" Дочитка "));
    PnlReadCfg->setObjectName("PnlReadCfg");
    auto *rg = new QGridLayout(PnlReadCfg);
    rg->setContentsMargins(6, 4, 6, 4);
    rg->setVerticalSpacing(3);
    ChBoxGroupRead = check("ChBoxGroupRead", "Дочитка группой");
    RxSpEdMaxDepthMonths = spin("RxSpEdMaxDepthMonths", 0, 9999);
    RxSpEdMaxDepthDays = spin("RxSpEdMaxDepthDays", 1, 30);
    RxSpEdMinDepthHours = spin("RxSpEdMinDepthHours", 0, 999);
    ChBoxUseStepRead = check("ChBoxUseStepRead", "Использовать шаг дочитки");
    RxSpEdStepMonths = spin("RxSpEdStepMonths", 0, 9999);
    RxSpEdStepDays = spin("RxSpEdStepDays", 0, 30);
    RxSpEdStepHours = spin("RxSpEdStepHours", 1, 24);
    // The unit labels get variables because they join readStep_ and turn grey together with their
    // fields; the labels of the depth rows are reached through the panel instead.
    auto *stepM = label("мес"), *stepD = label("дн"), *stepH = label("час");
    rg->addWidget(ChBoxGroupRead, 0, 0, 1, 2);
    rg->addWidget(label("Максимальная глубина дочитки"), 1, 0);
    rg->addLayout(row({RxSpEdMaxDepthMonths, label("мес"), RxSpEdMaxDepthDays, label("дн")}), 1, 1);
    rg->addWidget(label("Минимальная глубина дочитки"), 2, 0);
    rg->addLayout(row({RxSpEdMinDepthHours, label("час")}), 2, 1);
    rg->addWidget(ChBoxUseStepRead, 3, 0);
    rg->addLayout(row({RxSpEdStepMonths, stepM, RxSpEdStepDays, stepD, RxSpEdStepHours, stepH}), 3, 1);
    // The fields that depend on ChBoxUseStepRead. The check box itself is left out, since
    // disabling it along with them would make the choice impossible to undo.
    readStep_ = {RxSpEdStepMonths, stepM, RxSpEdStepDays, stepD, RxSpEdStepHours, stepH};
    v->addWidget(PnlReadCfg);

    // Periodic.
    QVBoxLayout *pv;
    ChBoxWrOnPeriod = check("ChBoxWrOnPeriod", "Периодически");
    GrpBoxWrOnPeriod = section("GrpBoxWrOnPeriod", ChBoxWrOnPeriod, pv);
    PnlPeriodOperative = new QWidget;
    PnlPeriodOperative->setObjectName("PnlPeriodOperative");
    auto *og = new QGridLayout(PnlPeriodOperative);
    og->setContentsMargins(16, 0, 0, 0);
    og->setVerticalSpacing(3);
    // From 10 milliseconds to one hour. The arrows move by a second, so one step up from 10 gives
    // 1010; finer values are typed.
    RxSpEdPeriod = spin("RxSpEdPeriod", 10, 3600000, 1000);
    ChBoxWrOnlyChanges = check("ChBoxWrOnlyChanges", "Записывать только изменения");
    RxSpEdSensitivity = fraction("RxSpEdSensitivity", 0.01, 50, 0.1, 2);
    ChBoxCompareTime = check("ChBoxCompareTime", "Учитывать изменения временной метки");
    ChBoxUseMaxPeriod = check("ChBoxUseMaxPeriod", "Максимальный интервал между записями");
    RxSpEdMaxPeriod = spin("RxSpEdMaxPeriod", 1, 86400);
    auto *lblPeriod = label("Период"), *lblPeriodUnit = label("мсек");
    auto *lblSens = label("Чувствительность"), *lblSensUnit = label("% от шкалы");
    auto *lblMaxUnit = label("сек");
    og->addWidget(lblPeriod, 0, 0);
    og->addLayout(row({RxSpEdPeriod, lblPeriodUnit}), 0, 1);
    og->addWidget(ChBoxWrOnlyChanges, 1, 0, 1, 2);
    og->addWidget(lblSens, 2, 0);
    og->addLayout(row({RxSpEdSensitivity, lblSensUnit}), 2, 1);
    og->addWidget(ChBoxCompareTime, 3, 0, 1, 2);
    og->addWidget(ChBoxUseMaxPeriod, 4, 0);
    og->addLayout(row({RxSpEdMaxPeriod, lblMaxUnit}), 4, 1);
    // The periodic controls are split by the condition that enables them, each list one level
    // deeper: the section box, then "only changes", then the maximum interval box.
    // EnableWrOnPeriodCfg walks them in that order.
    perOperative_ = {lblPeriod, RxSpEdPeriod, lblPeriodUnit, ChBoxWrOnlyChanges};
    perSensitivity_ = {lblSens, RxSpEdSensitivity, lblSensUnit, ChBoxCompareTime, ChBoxUseMaxPeriod};
    perMaxPeriod_ = {RxSpEdMaxPeriod, lblMaxUnit};
    pv->addWidget(PnlPeriodOperative);
    PnlPeriodReading = new QWidget;
    PnlPeriodReading->setObjectName("PnlPeriodReading");
    auto *bg = new QGridLayout(PnlPeriodReading);
    bg->setContentsMargins(16, 0, 0, 0);
    bg->setVerticalSpacing(3);
    ChBoxUseDelay = check("ChBoxUseDelay", "Задержка после запуска СДД");
    RxSpEdDelayMins = spin("RxSpEdDelayMins", 1, 1440);
    RxSpEdRdPeriodMins = spin("RxSpEdRdPeriodMins", 1, 1440);
    auto *lblDelayUnit = label("мин"), *lblRdPeriod = label("Периодичность дочитки"), *lblRdUnit = label("мин");
    bg->addWidget(ChBoxUseDelay, 0, 0);
    bg->addLayout(row({RxSpEdDelayMins, lblDelayUnit}), 0, 1);
    bg->addWidget(lblRdPeriod, 1, 0);
    bg->addLayout(row({RxSpEdRdPeriodMins, lblRdUnit}), 1, 1);
    // ChBoxUseDelay belongs to this list and its minutes to perDelay_, because the minutes also
    // need the box to be checked.
    perReading_ = {ChBoxUseDelay, lblRdPeriod, RxSpEdRdPeriodMins, lblRdUnit};
    perDelay_ = {RxSpEdDelayMins, lblDelayUnit};
    pv->addWidget(PnlPeriodReading);
    v->addWidget(GrpBoxWrOnPeriod);

    // Schedule.
    QVBoxLayout *sv;
    ChBoxWrOnSchedule = check("ChBoxWrOnSchedule", "По расписанию");
    GrpBoxWrOnSchedule = section("GrpBoxWrOnSchedule", ChBoxWrOnSchedule, sv);
    // The schedule frame keeps its own items and buttons; this page just loads, stores and enables
    // it as a whole.
    FrameShedule = new TframeShedule;
    FrameShedule->setObjectName("FrameShedule");
    sv->addWidget(FrameShedule);
    v->addWidget(GrpBoxWrOnSchedule);

    // On initiative.
    QVBoxLayout *ev;
    ChBoxWrOnEdge = check("ChBoxWrOnEdge", "По инициативе");
    GrpBoxWrOnEdge = section("GrpBoxWrOnEdge", ChBoxWrOnEdge, ev);
    auto *eh = new QHBoxLayout;
    FramePasspEdge = new TframePassp;
    FramePasspEdge->setObjectName("FramePasspEdge");
    eh->addWidget(FramePasspEdge, 1);
    auto *edges = new QVBoxLayout;
    ChBoxOnLeadingEdge = check("ChBoxOnLeadingEdge", "По переднему фронту");
    ChBoxOnFallingEdge = check("ChBoxOnFallingEdge", "По заднему фронту");
    ChBoxOnToError = check("ChBoxOnToError", "По переходу в ошибку");
    ChBoxOnFromError = check("ChBoxOnFromError", "По переходу из ошибки");
    // The four conditions are independent check boxes, so several transitions can be chosen at
    // once.
    for (QCheckBox *c : {ChBoxOnLeadingEdge, ChBoxOnFallingEdge, ChBoxOnToError, ChBoxOnFromError})
        edges->addWidget(c);
    edges->addStretch();
    eh->addLayout(edges);
    ev->addLayout(eh);
    edgeRow_ = {ChBoxOnLeadingEdge, ChBoxOnFallingEdge, ChBoxOnToError, ChBoxOnFromError};
    v->addWidget(GrpBoxWrOnEdge);

    // On change.
    QVBoxLayout *cv;
    ChBoxWrOnChanges = check("ChBoxWrOnChanges", "По изменению");
    GrpBoxWrOnChanges = section("GrpBoxWrOnChanges", ChBoxWrOnChanges, cv);
    // Zero is accepted here, while the periodic sensitivity starts at 0.01.
    RxSpEdSensitivityChanges = fraction("RxSpEdSensitivityChanges", 0, 50, 0.1, 2);
    ChBoxIgnrSmTm = check("ChBoxIgnrSmTm", "Не записывать значения с одинаковой временной меткой");
    auto *lblChSens = label("Чувствительность"), *lblChUnit = label("% от шкалы");
    auto *ch = row({lblChSens, RxSpEdSensitivityChanges, lblChUnit});
    // row() has cleared the margins, so the indent under the section box must be set after it
    // returns.
    ch->setContentsMargins(16, 0, 0, 0);
    cv->addLayout(ch);
    auto *ci = row({ChBoxIgnrSmTm});
    ci->setContentsMargins(16, 0, 0, 0);
    cv->addLayout(ci);
    changesRow_ = {lblChSens, RxSpEdSensitivityChanges, lblChUnit, ChBoxIgnrSmTm};
    v->addWidget(GrpBoxWrOnChanges);

    // Derived processing.
    GrpBoxDerCfg = new QGroupBox(u(" Обработка данных первичных БД "));
    GrpBoxDerCfg->setObjectName("GrpBoxDerCfg");
    auto *dg = new QGridLayout(GrpBoxDerCfg);
    dg->setContentsMargins(6, 4, 6, 4);
    dg->setVerticalSpacing(3);
    RxSpEdPeriodDerCfg = spin("RxSpEdPeriodDerCfg", 0, 9999);
    CmbBoxPeriodTypeDerCfg = combo("CmbBoxPeriodTypeDerCfg", {"секунд", "минут", "часов"});
    ChBoxUseDelayDerCfg = check("ChBoxUseDelayDerCfg", "Задержка после старта СДД");
    RxSpEdDelayDerCfg = spin("RxSpEdDelayDerCfg", 1, 1440);
    LblDelayDerUnit_ = label("мин");
    ChBoxHandlingDerCfg = check("ChBoxHandlingDerCfg", "Обработка");
    // The position of an entry is the stored HandlingType, from 0 for the minimum to 6 for the
    // first value. Reordering the list would change the meaning of saved settings and break the
    // range tested in handlingTypeRule.
    CmbBoxHandlTypeDerCfg = combo("CmbBoxHandlTypeDerCfg", {"Минимум", "Максимум", "Минимум и максимум", "Среднее",
                                                            "Интеграл", "Сумма", "Первое значение"});
    // Left empty because the numbers depend on the unit; intervalUnitRule fills it. Until then
    // nothing is selected and HandlingInterval answers 0.
    CmbBoxHandlIntDerCfg = combo("CmbBoxHandlIntDerCfg", {});
    CmbBoxHandlIntTypeDerCfg =
        combo("CmbBoxHandlIntTypeDerCfg", {"секунд", "минут", "часов", "дней", "недель", "месяцев"});
    RdGrpTimeForBegDerCfg = new QGroupBox(u(" Временная метка "));
    RdGrpTimeForBegDerCfg->setObjectName("RdGrpTimeForBegDerCfg");
    auto *tv = new QVBoxLayout(RdGrpTimeForBegDerCfg);
    tv->setContentsMargins(6, 2, 6, 2);
    RdBtnTimeBegDerCfg = new QRadioButton(u("начала интервала"));
    RdBtnTimeBegDerCfg->setObjectName("RdBtnTimeBegDerCfg");
    RdBtnTimeEndDerCfg = new QRadioButton(u("конца интервала"));
    RdBtnTimeEndDerCfg->setObjectName("RdBtnTimeEndDerCfg");
    tv->addWidget(RdBtnTimeBegDerCfg);
    tv->addWidget(RdBtnTimeEndDerCfg);
    ChBoxScalingDerCfg = check("ChBoxScalingDerCfg", "Масштабирование");
    // Four decimals are kept: a stored 0.12346 is shown as 0.1235, and that rounded value is what
    // Store writes back.
    RxSpEdScalingXDerCfg = fraction("RxSpEdScalingXDerCfg", -1e9, 1e9, 0.1, 4);
    ChBoxShiftDerCfg = check("ChBoxShiftDerCfg", "Смещение");
    RxSpEdShiftXDerCfg = fraction("RxSpEdShiftXDerCfg", -1e9, 1e9, 0.1, 4);
    auto *lblPer = label("Период"), *lblType = label("Тип обработки"), *lblInt = label("Интервал");
    dg->addWidget(lblPer, 0, 0);
    dg->addLayout(row({RxSpEdPeriodDerCfg, CmbBoxPeriodTypeDerCfg}), 0, 1);
    dg->addWidget(ChBoxUseDelayDerCfg, 1, 0);
    dg->addLayout(row({RxSpEdDelayDerCfg, LblDelayDerUnit_}), 1, 1);
    dg->addWidget(ChBoxHandlingDerCfg, 2, 0, 1, 2);
    dg->addWidget(lblType, 3, 0);
    dg->addLayout(row({CmbBoxHandlTypeDerCfg}), 3, 1);
    dg->addWidget(lblInt, 4, 0);
    dg->addLayout(row({CmbBoxHandlIntDerCfg, CmbBoxHandlIntTypeDerCfg}), 4, 1);
    dg->addWidget(RdGrpTimeForBegDerCfg, 5, 1, Qt::AlignLeft);
    dg->addWidget(ChBoxScalingDerCfg, 6, 0);
    dg->addLayout(row({RxSpEdScalingXDerCfg}), 6, 1);
    dg->addWidget(ChBoxShiftDerCfg, 7, 0);
    dg->addLayout(row({RxSpEdShiftXDerCfg}), 7, 1);
    // Holds the check boxes but not the fields behind them, which EnableDerCfg handles after this
    // list. The factor and offset are single widgets and have no lists of their own.
    derBase_ = {lblPer,
                RxSpEdPeriodDerCfg,
                CmbBoxPeriodTypeDerCfg,
                ChBoxUseDelayDerCfg,
                ChBoxHandlingDerCfg,
                ChBoxScalingDerCfg,
                ChBoxShiftDerCfg};
    derDelay_ = {RxSpEdDelayDerCfg, LblDelayDerUnit_};
    // The time mark group is listed as a whole, and its two radio buttons follow its enabled
    // state. Whether it is visible is decided separately, by handlingTypeRule.
    derHandling_ = {
        lblType, CmbBoxHandlTypeDerCfg, lblInt, CmbBoxHandlIntDerCfg, CmbBoxHandlIntTypeDerCfg, RdGrpTimeForBegDerCfg};
    v->addWidget(GrpBoxDerCfg);
    v->addStretch();

    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The scroll area takes ownership of the inner panel, and being resizable it stretches the
    // panel to its own width. Sections hidden by Arrange therefore close up, and a long page
    // scrolls.
    scroll->setWidget(inner);
    // Created without a parent, so it belongs to the widget in which it is later placed.
    tsWriteCfg = new QWidget;
    auto *outer = new QVBoxLayout(tsWriteCfg);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);

    // Handlers: the section boxes run their enabling; the rules adjust the limits; every other
    // control marks the change.
    connect(EdGroupName, &QLineEdit::textEdited, this, [this] {
        if (!Loading_ && OnGroupNameEdited)
            OnGroupNameEdited();
    });
    // clicked fires for the user's action and not for setChecked, so Load or an owner that puts
    // the box back does not start this handler again. Nothing is enabled here: the owner gets the
    // new state through OnOwnCfgClicked.
    connect(ChBoxOwnDBGroupCfg, &QCheckBox::clicked, this, [this](bool on) {
        if (!Loading_ && OnOwnCfgClicked)
            OnOwnCfgClicked(on);
    });
    // Ties a check box to the Enable method of its section. toggled also fires on setChecked, so
    // the enabled state follows changes made by code as well, while changed() stays silent during
    // a load. The method is given own(), not the state of the box, because each Enable method
    // reads its boxes itself.
    auto sectionBox = [this](QCheckBox *box, void (TWriteCfgPages::*enabling)(bool)) {
        connect(box, &QCheckBox::toggled, this, [this, enabling] {
            (this->*enabling)(own());
            changed();
        });
    };
    sectionBox(ChBoxUseStepRead, &TWriteCfgPages::EnableReadCfg);
    sectionBox(ChBoxWrOnPeriod, &TWriteCfgPages::EnableWrOnPeriodCfg);
    sectionBox(ChBoxWrOnlyChanges, &TWriteCfgPages::EnableWrOnPeriodCfg);
    sectionBox(ChBoxUseMaxPeriod, &TWriteCfgPages::EnableWrOnPeriodCfg);
    sectionBox(ChBoxUseDelay, &TWriteCfgPages::EnableWrOnPeriodCfg);
    sectionBox(ChBoxWrOnSchedule, &TWriteCfgPages::EnableWrOnScheduleCfg);
    sectionBox(ChBoxWrOnEdge, &TWriteCfgPages::EnableWrOnEdgeCfg);
    sectionBox(ChBoxWrOnChanges, &TWriteCfgPages::EnableWrOnChangesCfg);
    // One method refreshes the whole derived section, so it serves all four boxes.
    for (QCheckBox *c : {ChBoxUseDelayDerCfg, ChBoxHandlingDerCfg, ChBoxScalingDerCfg, ChBoxShiftDerCfg})
        sectionBox(c, &TWriteCfgPages::EnableDerCfg);
    // The limit is corrected before the change is reported, so an owner that calls Store from
    // OnChange reads a valid depth. Going from 1 month to 0 with 0 days raises the days to 1,
    // which fires their own signal too; one edit can therefore notify twice.
    connect(RxSpEdMaxDepthMonths, &QSpinBox::valueChanged, this, [this] {
        depthRule();
        changed();
    });
    // Both fields take part in the lower limit of the hours, so either one reruns the rule.
    for (QSpinBox *s : {RxSpEdStepMonths, RxSpEdStepDays})
        connect(s, &QSpinBox::valueChanged, this, [this] {
            stepRule();
            changed();
        });
    connect(CmbBoxHandlTypeDerCfg, &QComboBox::currentIndexChanged, this, [this] {
        handlingTypeRule();
        changed();
    });
    // The list of numbers must be rebuilt for the new unit before the change is reported, or the
    // owner could read a number that the unit does not offer.
    connect(CmbBoxHandlIntTypeDerCfg, &QComboBox::currentIndexChanged, this, [this] {
        intervalUnitRule();
        changed();
    });
    // These numbers influence no other control, so they are reported without a rule.
    for (QSpinBox *s : {RxSpEdMaxDepthDays, RxSpEdMinDepthHours, RxSpEdStepHours, RxSpEdPeriod, RxSpEdMaxPeriod,
                        RxSpEdDelayMins, RxSpEdRdPeriodMins, RxSpEdPeriodDerCfg, RxSpEdDelayDerCfg})
        connect(s, &QSpinBox::valueChanged, this, [this] { changed(); });
    for (QDoubleSpinBox *s : {RxSpEdSensitivity, RxSpEdSensitivityChanges, RxSpEdScalingXDerCfg, RxSpEdShiftXDerCfg})
        connect(s, &QDoubleSpinBox::valueChanged, this, [this] { changed(); });
    for (QCheckBox *c : {ChBoxGroupRead, ChBoxCompareTime, ChBoxOnLeadingEdge, ChBoxOnFallingEdge, ChBoxOnToError,
                         ChBoxOnFromError, ChBoxIgnrSmTm})
        connect(c, &QCheckBox::toggled, this, [this] { changed(); });
    for (QComboBox *c : {CmbBoxPeriodTypeDerCfg, CmbBoxHandlIntDerCfg})
        connect(c, &QComboBox::currentIndexChanged, this, [this] { changed(); });
    // The two buttons exclude each other, so once one is checked, every switch toggles this one
    // and a second connection would only double the report.
    connect(RdBtnTimeBegDerCfg, &QRadioButton::toggled, this, [this] { changed(); });
    FrameShedule->SetChangeHandler([this] { changed(); });
    FramePasspEdge->SetChangeHandler([this] { changed(); });
}

void TWriteCfgPages::BuildConditions() {
    tsConditions = new QWidget;
    auto *v = new QVBoxLayout(tsConditions);
    QVBoxLayout *dv;
    ChBoxWrOnDiscr = check("ChBoxWrOnDiscr", "Управляющий параметр");
    // The conditions page follows the same pattern as the settings sections, but Arrange leaves it
    // alone.
    GrpBoxWrOnDiscr = section("GrpBoxWrOnDiscr", ChBoxWrOnDiscr, dv);
    FramePasspDiscr = new TframePassp;
    FramePasspDiscr->setObjectName("FramePasspDiscr");
    dv->addWidget(FramePasspDiscr);
    RdBtnWrUnderOne = new QRadioButton(u("Писать при 1"));
    RdBtnWrUnderOne->setObjectName("RdBtnWrUnderOne");
    RdBtnWrUnderZero = new QRadioButton(u("Писать при 0"));
    RdBtnWrUnderZero->setObjectName("RdBtnWrUnderZero");
    dv->addLayout(row({RdBtnWrUnderOne, RdBtnWrUnderZero}));
    discrRow_ = {RdBtnWrUnderOne, RdBtnWrUnderZero};
    v->addWidget(GrpBoxWrOnDiscr);
    ChBoxNotWrite = check("ChBoxNotWrite", "Временно не писать параметры в БД");
    v->addWidget(ChBoxNotWrite);
    v->addStretch();

    connect(ChBoxWrOnDiscr, &QCheckBox::toggled, this, [this] {
        EnableWrOnDiscrCfg(own());
        changed();
    });
    connect(RdBtnWrUnderOne, &QRadioButton::toggled, this, [this] { changed(); });
    FramePasspDiscr->SetChangeHandler([this] { changed(); });
    // This box has its own callback and does not go through OnChange. As with the own-settings
    // box, only a user's click counts.
    connect(ChBoxNotWrite, &QCheckBox::clicked, this, [this](bool on) {
        if (!Loading_ && OnNotWriteClicked)
            OnNotWriteClicked(on);
    });
}

// The common gate for edits. Without the Loading_ test, the first setValue in Load would report a
// change while the other controls still show the previous record, and an owner storing at that
// moment would mix the two.
void TWriteCfgPages::changed() {
    if (!Loading_ && OnChange)
        OnChange();
}

// For a whole database the box is hidden but Load checks it, so the answer is true and its
// sections are open for editing.
bool TWriteCfgPages::own() const {
    return ChBoxOwnDBGroupCfg->isChecked();
}

// Shows the parts that suit the database type and hides the others; values and enabled states are
// not touched. A back-loading group, for example, shows its name, the own-settings box, the
// back-loading panel, the reading variant of the periodic section, the schedule and the initiative
// section.
void TWriteCfgPages::Arrange(uint8_t type, bool group) {
    Type_ = type;
    LblDBCfgHeader->setVisible(!group);
    LblGroupName->setVisible(group);
    EdGroupName->setVisible(group);
    ChBoxOwnDBGroupCfg->setVisible(group && type != dbkManual);
    PnlReadCfg->setVisible(type == dbkBackLoading);
    // Derived databases have a section of their own and manual ones have none, so both lose the
    // recording sections.
    const bool primary = type != dbkDerived && type != dbkManual;
    GrpBoxWrOnPeriod->setVisible(primary);
    PnlPeriodOperative->setVisible(type == dbkOrdinary);
    PnlPeriodReading->setVisible(type == dbkBackLoading);
    GrpBoxWrOnSchedule->setVisible(primary);
    GrpBoxWrOnEdge->setVisible(primary);
    GrpBoxWrOnChanges->setVisible(type == dbkOrdinary);
    GrpBoxDerCfg->setVisible(type == dbkDerived);
}

// ---- enabling ----

void TWriteCfgPages::EnableReadCfg(bool on) {
    PnlReadCfg->setEnabled(on);
    // The flag is put on every descendant, which also enables the step fields. The readStep_ call
    // must therefore come last to grey them again when the step is not used.
    for (QWidget *w : PnlReadCfg->findChildren<QWidget *>())
        w->setEnabled(on);
    enable(readStep_, on && ChBoxUseStepRead->isChecked());
}

void TWriteCfgPages::EnableWrOnPeriodCfg(bool on) {
    GrpBoxWrOnPeriod->setEnabled(on);
    ChBoxWrOnPeriod->setEnabled(on);
    // Each level includes the one above. With the period on and "only changes" off, the maximum
    // interval stays grey even if its own box is checked. The operative and reading lists are both
    // updated whatever the type, as Arrange decides which panel is seen.
    const bool p = on && ChBoxWrOnPeriod->isChecked();
    enable(perOperative_, p);
    const bool sens = p && ChBoxWrOnlyChanges->isChecked();
    enable(perSensitivity_, sens);
    enable(perMaxPeriod_, sens && ChBoxUseMaxPeriod->isChecked());
    enable(perReading_, p);
    enable(perDelay_, p && ChBoxUseDelay->isChecked());
}

void TWriteCfgPages::EnableWrOnScheduleCfg(bool on) {
    GrpBoxWrOnSchedule->setEnabled(on);
    ChBoxWrOnSchedule->setEnabled(on);
    // The frame gets one combined flag, so it need not know about the section box or own settings.
    FrameShedule->EnableSchedule(on && ChBoxWrOnSchedule->isChecked());
}

void TWriteCfgPages::EnableWrOnEdgeCfg(bool on) {
    GrpBoxWrOnEdge->setEnabled(on);
    ChBoxWrOnEdge->setEnabled(on);
    const bool e = on && ChBoxWrOnEdge->isChecked();
    // The parameter frame has its own enabling method and is therefore not part of edgeRow_.
    FramePasspEdge->EnablePassp(e);
    enable(edgeRow_, e);
}

void TWriteCfgPages::EnableWrOnChangesCfg(bool on) {
    GrpBoxWrOnChanges->setEnabled(on);
    ChBoxWrOnChanges->setEnabled(on);
    enable(changesRow_, on && ChBoxWrOnChanges->isChecked());
}

void TWriteCfgPages::EnableWrOnDiscrCfg(bool on) {
    GrpBoxWrOnDiscr->setEnabled(on);
    ChBoxWrOnDiscr->setEnabled(on);
    // The parameter and the 1 or 0 choice matter only while the control parameter is in use, so
    // both follow this flag.
    const bool d = on && ChBoxWrOnDiscr->isChecked();
    FramePasspDiscr->EnablePassp(d);
    enable(discrRow_, d);
}

void TWriteCfgPages::EnableDerCfg(bool on) {
    GrpBoxDerCfg->setEnabled(on);
    // The base list opens the check boxes; each dependent field below then needs its own box as
    // well, so unchecking "Handling" greys the type, interval and time mark but not the scaling.
    enable(derBase_, on);
    enable(derDelay_, on && ChBoxUseDelayDerCfg->isChecked());
    enable(derHandling_, on && ChBoxHandlingDerCfg->isChecked());
    RxSpEdScalingXDerCfg->setEnabled(on && ChBoxScalingDerCfg->isChecked());
    RxSpEdShiftXDerCfg->setEnabled(on && ChBoxShiftDerCfg->isChecked());
}

// ---- rules ----

void TWriteCfgPages::depthRule() {
    // Keeps the maximum depth above zero: with 0 months at least 1 day is required, with 1 month
    // or more 0 days is allowed. Raising the minimum also lifts a smaller current value.
    RxSpEdMaxDepthDays->setMinimum(RxSpEdMaxDepthMonths->value() == 0 ? 1 : 0);
}

void TWriteCfgPages::stepRule() {
    // The step may not be empty: 0 months and 0 days require at least 1 hour, while 1 day and 0
    // hours is accepted.
    RxSpEdStepHours->setMinimum(RxSpEdStepMonths->value() == 0 && RxSpEdStepDays->value() == 0 ? 1 : 0);
}

void TWriteCfgPages::handlingTypeRule() {
    const int t = CmbBoxHandlTypeDerCfg->currentIndex();
    // Entries 3 to 5 are average, integral and sum, for which the start or end of the interval can
    // be chosen as the time mark. The choice is hidden for minimum, maximum, both of them and the
    // first value.
    RdGrpTimeForBegDerCfg->setVisible(t >= 3 && t <= 5);
}

// Returns in ascending order the numbers that divide the unit's span without remainder: hours (24)
// give 1, 2, 3, 4, 6, 8, 12, 24 and weeks (4) give 1, 2, 4. A unit outside 0 to 5, including the
// -1 of an empty selection, gives an empty list.
std::vector<int> TWriteCfgPages::IntervalNumbers(int unit) {
    std::vector<int> out;
    if (unit < 0 || unit > 5)
        return out;
    const int n = kIntervalSpans[unit];
    for (int i = 1; i <= n; ++i)
        if (n % i == 0)
            out.push_back(i);
    return out;
}

int TWriteCfgPages::HandlingInterval() const {
    // The number is taken from the text, since the index means different things for different
    // units. 0 stands for no selection and is not among the offered numbers.
    return CmbBoxHandlIntDerCfg->currentIndex() < 0 ? 0 : CmbBoxHandlIntDerCfg->currentText().toInt();
}

void TWriteCfgPages::intervalUnitRule() {
    // Must be read before the list is cleared. The number is kept if the new unit offers it: 12
    // minutes becomes 12 hours, but 15 minutes falls back to 1 hour, as 15 does not divide 24.
    const int remembered = HandlingInterval();
    // Clearing and refilling moves the current index, which would report several changes for one
    // edit. The old flag is restored instead of being set to false because Load calls this in the
    // middle of its own silent phase.
    const bool loading = Loading_;
    Loading_ = true;
    CmbBoxHandlIntDerCfg->clear();
    for (int n : IntervalNumbers(CmbBoxHandlIntTypeDerCfg->currentIndex()))
        CmbBoxHandlIntDerCfg->addItem(QString::number(n));
    const int at = CmbBoxHandlIntDerCfg->findText(QString::number(remembered));
    // With no match the first number is taken; with an empty list the index must be -1.
    CmbBoxHandlIntDerCfg->setCurrentIndex(at >= 0 ? at : CmbBoxHandlIntDerCfg->count() ? 0 : -1);
    Loading_ = loading;
}

// ---- load and store ----

void TWriteCfgPages::Load(const TJDB &db, const TDBGroup *group) {
    // Every way out of this method has to clear the flag again, the two early returns included;
    // otherwise later edits would go unreported.
    Loading_ = true;
    const uint8_t type = db.Type;
    // A group is shown with its effective settings, even when they are not its own. Store writes
    // to the group's own Cfg instead.
    const TDBGroupCfg &c = group ? group->EffectiveCfg() : db.Cfg;
    Arrange(type, group != nullptr);
    const bool reading = type == dbkBackLoading;
    LblDBCfgHeader->setText(reading ? u("Настройки дочитывания для всей базы данных")
                                    : u("Настройки записи для всей базы данных"));
    EdGroupName->setText(group ? QString::fromStdString(group->Name) : QString());
    ChBoxOwnDBGroupCfg->setText(reading ? u("Собственные настройки дочитывания") : u("Собственные настройки записи"));
    ChBoxOwnDBGroupCfg->setEnabled(group != nullptr);
    // Set before the section boxes, because their toggled handlers call own() while the loading
    // goes on.
    ChBoxOwnDBGroupCfg->setChecked(group ? group->OwnCfg : true);
    if (type == dbkManual) {
        Loading_ = false;
        return;
    }
    const bool on = own();
    if (type == dbkDerived) {
        RxSpEdPeriodDerCfg->setValue(c.Per);
        // A type beyond the list is shown as no selection, and Store turns that into 0.
        CmbBoxPeriodTypeDerCfg->setCurrentIndex(c.PerType <= 2 ? c.PerType : -1);
        ChBoxUseDelayDerCfg->setChecked(c.UseDelay);
        RxSpEdDelayDerCfg->setValue(c.DelayMins);
        ChBoxHandlingDerCfg->setChecked(c.Handling);
        CmbBoxHandlTypeDerCfg->setCurrentIndex(c.HandlingType <= 6 ? c.HandlingType : -1);
        CmbBoxHandlIntTypeDerCfg->setCurrentIndex(c.HandlingIntType <= 5 ? c.HandlingIntType : -1);
        handlingTypeRule();
        // Called directly because the combo gives no signal when the unit equals the one already
        // shown. Without it the list could still be empty on the first load.
        intervalUnitRule();
        // intervalUnitRule may have kept the number of the previously shown record. Going to the
        // first entry makes a stored number that the unit does not offer fall back to it, not to
        // that leftover.
        if (CmbBoxHandlIntDerCfg->count())
            CmbBoxHandlIntDerCfg->setCurrentIndex(0);
        const int at = CmbBoxHandlIntDerCfg->findText(QString::number(c.HandlingInt));
        if (at >= 0)
            CmbBoxHandlIntDerCfg->setCurrentIndex(at);
        (c.TimeBeg ? RdBtnTimeBegDerCfg : RdBtnTimeEndDerCfg)->setChecked(true);
        ChBoxScalingDerCfg->setChecked(c.Scaling);
        RxSpEdScalingXDerCfg->setValue(c.ScalingX);
        ChBoxShiftDerCfg->setChecked(c.Shift);
        RxSpEdShiftXDerCfg->setValue(c.ShiftX);
        // The toggled handlers are not enough: they stay quiet when a box keeps its state,
        // although own() may differ from the previous record. The other sections are refreshed
        // after loading for the same reason.
        EnableDerCfg(on);
        Loading_ = false;
        return;
    }
    if (reading) {
        ChBoxGroupRead->setChecked(c.GroupRead);
        RxSpEdMaxDepthMonths->setValue(c.MaxDepthMonths);
        // The limit has to fit the months before the days arrive: with 2 months, a stored 0 days
        // would be raised to 1 if the minimum were still 1.
        depthRule();
        RxSpEdMaxDepthDays->setValue(c.MaxDepthDays);
        RxSpEdMinDepthHours->setValue(c.MinDepthHours);
        ChBoxUseStepRead->setChecked(c.UseStep);
        RxSpEdStepMonths->setValue(c.StepMonths);
        RxSpEdStepDays->setValue(c.StepDays);
        // Likewise the hours come after the months and days, so that a step of 1 day and 0 hours
        // survives.
        stepRule();
        RxSpEdStepHours->setValue(c.StepHours);
        EnableReadCfg(on);
    }
    ChBoxWrOnPeriod->setChecked(c.WrOnPeriod);
    // The operative and reading fields are both loaded whichever panel is visible, because Store
    // writes both back. Skipping the hidden ones would carry over values from the record shown
    // before.
    RxSpEdPeriod->setValue(c.PeriodMsec);
    ChBoxWrOnlyChanges->setChecked(c.WrOnlyChanges);
    RxSpEdSensitivity->setValue(c.PeriodSensitivity);
    ChBoxCompareTime->setChecked(c.CompareTime);
    ChBoxUseMaxPeriod->setChecked(c.UseMaxPeriod);
    RxSpEdMaxPeriod->setValue(c.MaxPeriodSecs);
    ChBoxUseDelay->setChecked(c.RdUseDelay);
    RxSpEdDelayMins->setValue(c.RdDelayMins);
    RxSpEdRdPeriodMins->setValue(c.RdPeriodMins);
    EnableWrOnPeriodCfg(on);
    ChBoxWrOnSchedule->setChecked(c.WrOnSchedule);
    // The items are loaded even when the schedule is off, so unchecking the section does not lose
    // them.
    FrameShedule->LoadSchedule(c.Schedule);
    EnableWrOnScheduleCfg(on);
    ChBoxWrOnEdge->setChecked(c.WrOnEdge);
    FramePasspEdge->SetPassp(c.EdgePassp);
    ChBoxOnLeadingEdge->setChecked(c.OnLeadingEdge);
    ChBoxOnFallingEdge->setChecked(c.OnFallingEdge);
    ChBoxOnToError->setChecked(c.OnToError);
    ChBoxOnFromError->setChecked(c.OnFromError);
    EnableWrOnEdgeCfg(on);
    ChBoxWrOnChanges->setChecked(c.WrOnChanges);
    RxSpEdSensitivityChanges->setValue(c.ChangesSensitivity);
    ChBoxIgnrSmTm->setChecked(c.IgnrSmTm);
    EnableWrOnChangesCfg(on);
    ChBoxWrOnDiscr->setChecked(c.WrOnDiscr);
    FramePasspDiscr->SetPassp(c.DiscrPassp);
    (c.WrUnderOne ? RdBtnWrUnderOne : RdBtnWrUnderZero)->setChecked(true);
    // The conditions page obeys own() as well, so a group without its own settings shows its
    // conditions in grey.
    EnableWrOnDiscrCfg(on);
    ChBoxNotWrite->setChecked(c.NotWrite);
    ChBoxNotWrite->setEnabled(on);
    Loading_ = false;
}

void TWriteCfgPages::Store(TJDB &db, TDBGroup *group) const {
    if (group) {
        // The name belongs to the group itself and is saved even when the settings are not its
        // own.
        group->Name = EdGroupName->text().toStdString();
        // The record's flag decides here, not the check box, so the owner must update OwnCfg on a
        // click before it stores. Without own settings the page shows the effective ones, and
        // writing them would overwrite the group's Cfg.
        if (!group->OwnCfg)
            return;
    }
    // A manual-input database edits no write settings here.
    if (db.Type == dbkManual)
        return;
    TDBGroupCfg &c = group ? group->Cfg : db.Cfg;
    if (db.Type == dbkDerived) {
        c.Per = RxSpEdPeriodDerCfg->value();
        // An empty selection has index -1, which would become 255 in the unsigned byte; the lower
        // bound makes it 0.
        c.PerType = static_cast<uint8_t>(std::max(0, CmbBoxPeriodTypeDerCfg->currentIndex()));
        c.UseDelay = ChBoxUseDelayDerCfg->isChecked();
        c.DelayMins = RxSpEdDelayDerCfg->value();
        c.Handling = ChBoxHandlingDerCfg->isChecked();
        c.HandlingType = static_cast<uint8_t>(std::max(0, CmbBoxHandlTypeDerCfg->currentIndex()));
        // The number itself is stored, not its place in the list, which is why Load looks it up by
        // text.
        c.HandlingInt = HandlingInterval();
        c.HandlingIntType = static_cast<uint8_t>(std::max(0, CmbBoxHandlIntTypeDerCfg->currentIndex()));
        c.TimeBeg = RdBtnTimeBegDerCfg->isChecked();
        c.Scaling = ChBoxScalingDerCfg->isChecked();
        c.ScalingX = RxSpEdScalingXDerCfg->value();
        c.Shift = ChBoxShiftDerCfg->isChecked();
        c.ShiftX = RxSpEdShiftXDerCfg->value();
        return;
    }
    // For other types Load does not fill these controls, so writing them would put leftovers of
    // another database into the record.
    if (db.Type == dbkBackLoading) {
        c.GroupRead = ChBoxGroupRead->isChecked();
        c.MaxDepthMonths = RxSpEdMaxDepthMonths->value();
        c.MaxDepthDays = RxSpEdMaxDepthDays->value();
        c.MinDepthHours = RxSpEdMinDepthHours->value();
        c.UseStep = ChBoxUseStepRead->isChecked();
        c.StepMonths = RxSpEdStepMonths->value();
        c.StepDays = RxSpEdStepDays->value();
        c.StepHours = RxSpEdStepHours->value();
    }
    // Values behind unchecked boxes are stored too, so a section that is switched on again later
    // shows its former settings.
    c.WrOnPeriod = ChBoxWrOnPeriod->isChecked();
    c.PeriodMsec = RxSpEdPeriod->value();
    c.WrOnlyChanges = ChBoxWrOnlyChanges->isChecked();
    c.PeriodSensitivity = RxSpEdSensitivity->value();
    c.CompareTime = ChBoxCompareTime->isChecked();
    c.UseMaxPeriod = ChBoxUseMaxPeriod->isChecked();
    c.MaxPeriodSecs = RxSpEdMaxPeriod->value();
    c.RdUseDelay = ChBoxUseDelay->isChecked();
    c.RdDelayMins = RxSpEdDelayMins->value();
    c.RdPeriodMins = RxSpEdRdPeriodMins->value();
    c.WrOnSchedule = ChBoxWrOnSchedule->isChecked();
    FrameShedule->StoreSchedule(c.Schedule);
    c.WrOnEdge = ChBoxWrOnEdge->isChecked();
    c.EdgePassp = FramePasspEdge->GetPassp();
    c.OnLeadingEdge = ChBoxOnLeadingEdge->isChecked();
    c.OnFallingEdge = ChBoxOnFallingEdge->isChecked();
    c.OnToError = ChBoxOnToError->isChecked();
    c.OnFromError = ChBoxOnFromError->isChecked();
    c.WrOnChanges = ChBoxWrOnChanges->isChecked();
    c.ChangesSensitivity = RxSpEdSensitivityChanges->value();
    c.IgnrSmTm = ChBoxIgnrSmTm->isChecked();
    c.WrOnDiscr = ChBoxWrOnDiscr->isChecked();
    c.DiscrPassp = FramePasspDiscr->GetPassp();
    // One flag holds the choice of the two buttons: false means writing at 0.
    c.WrUnderOne = RdBtnWrUnderOne->isChecked();
    c.NotWrite = ChBoxNotWrite->isChecked();
}

} // namespace jlgcfg
