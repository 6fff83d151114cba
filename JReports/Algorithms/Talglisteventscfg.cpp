/*
 * Builds the settings dialog of the event list and moves values between the algorithm and the
 * controls. The constructor adds the filter pages, the sort choice and the highlight options to
 * the tabs the base dialog already has, then fills them from the algorithm. Values go back through
 * the ApplyClassSettings callback, and OK reaches the base handler only after okClicked has
 * checked the highlight positions. The filter frames work on the event model shared by the whole
 * process, so ConfigureListEvents opens the dialog only when that model exists.
 */
#include "Talglisteventscfg.h"

#include "ArifmCfg.h"
#include "Rpdialogs.h"
#include "Rpglobals.h"
#include "Rpmain.h"
#include "Talglistevents.h"

#include "Platform/MessageBox.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QButtonGroup>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolBar>

namespace jreports {

namespace {
// The layout makes the frame a child of the new page, so the page owns it from here on. The page
// itself has no parent until PgCtrl takes it in with insertTab or addTab.
QWidget *page(QWidget *frame, const char *name) {
    auto *w = new QWidget;
    w->setObjectName(name);
    auto *l = new QVBoxLayout(w);
    l->addWidget(frame);
    return w;
}
} // namespace

TfrmListEventsCfg::TfrmListEventsCfg(TAlgListEvents &algorithm, bool adding, QWidget *parent)
    : TAlgDialog(algorithm, adding, Binding::None, parent ? parent : RpMain), alg_(algorithm) {
    setObjectName("frmListEventsCfg");
    HelpContext = 90;
    BtnTest->hide();
    BtnCancel->setObjectName("BtnCncl");
    TabRange->setObjectName("TbSheetInt");
    // Dereferenced without a test: whoever constructs the dialog must first make sure that Model()
    // is not null, as ConfigureListEvents does.
    evs::TEvsConfig &model = *TAlgListEvents::Model();

    RdGrpSort = new QGroupBox(QStringLiteral(" Сортировка списка событий по времени "), TabRange);
    RdGrpSort->setObjectName("RdGrpSort");
    auto *sort = new QHBoxLayout(RdGrpSort);
    SortButtons = new QButtonGroup(this);
    const char *sortItems[2] = {"По возрастанию", "По убыванию"};
    for (int i = 0; i < 2; ++i) {
        auto *b = new QRadioButton(QString::fromUtf8(sortItems[i]), RdGrpSort);
        // The button id is the SortType value, 0 ascending and 1 descending, so checkedId can be
        // turned straight back into the setting.
        SortButtons->addButton(b, i);
        sort->addWidget(b);
    }
    // Inserting at a position is a QBoxLayout feature that QLayout lacks, so the cast relies on
    // the base dialog having given this tab a box layout. Position 3 counts the items the base has
    // already placed there.
    static_cast<QBoxLayout *>(TabRange->layout())->insertWidget(3, RdGrpSort);

    frameEvtDBs = new evf::TframeEvtDBs(model);
    frameEvtDBs->setObjectName("frameEvtDBs");
    TabDBs = page(frameEvtDBs, "TbSheetDBs");
    frameEvtCtgGrps = new evf::TframeEvtCtgGrps(model, evf::TframeEvtCtgGrps::GroupText::Name);
    frameEvtCtgGrps->setObjectName("frameEvtCtgGrps");
    TabGroups = page(frameEvtCtgGrps, "TbSheetGroups");
    TlBarGroups = new QToolBar(TabGroups);
    actUpdateGrps = TlBarGroups->addAction(QStringLiteral("Обновить"));
    actUpdateGrps->setObjectName("actUpdateGrps");
    actUpdateGrps->setToolTip(QStringLiteral("Обновить список групп, используя выбранные БД"));
    static_cast<QBoxLayout *>(TabGroups->layout())->insertWidget(0, TlBarGroups);
    frameZones = new evf::TframeZones(model);
    frameZones->setObjectName("frameZones");
    TabZones = page(frameZones, "TbSheetZones");
    frameEvtTypes = new evf::TframeEvtTypes;
    frameEvtTypes->setObjectName("frameEvtTypes");
    TabEvtTypes = page(frameEvtTypes, "TbSheetEvtTypes");
    frameEvtClntAliases = new evf::TframeEvtClntAliases(model);
    frameEvtClntAliases->setObjectName("frameEvtClntAliases");
    TabClients = page(frameEvtClntAliases, "TbSheetClients");
    // The insertions run in ascending order, so each page ends up at exactly the index given. The
    // tab at index 0 stays first and the remaining base tabs move behind these four.
    PgCtrl->insertTab(1, TabDBs, QStringLiteral("Базы"));
    PgCtrl->insertTab(2, TabGroups, QStringLiteral("Группы"));
    PgCtrl->insertTab(3, TabZones, QStringLiteral("Зоны"));
    PgCtrl->insertTab(4, TabEvtTypes, QStringLiteral("События"));
    PgCtrl->addTab(TabClients, QStringLiteral("Клиенты"));

    auto *paint = new QGroupBox(QStringLiteral(" Выделять цветом и шрифтом "), TabOuts);
    auto *pl = new QHBoxLayout(paint);
    RdBtnPaintAllRows = new QRadioButton(QStringLiteral("Строки целиком"), paint);
    RdBtnPaintAllRows->setObjectName("RdBtnPaintAllRows");
    RdBtnPaintPartRows = new QRadioButton(QStringLiteral("В позициях"), paint);
    RdBtnPaintPartRows->setObjectName("RdBtnPaintPartRows");
    LblBegPos = new QLabel(QStringLiteral("с"), paint);
    RxSpEdBegPos = new QSpinBox(paint);
    RxSpEdBegPos->setObjectName("RxSpEdBegPos");
    LblEndPos = new QLabel(QStringLiteral("по"), paint);
    RxSpEdEndPos = new QSpinBox(paint);
    RxSpEdEndPos->setObjectName("RxSpEdEndPos");
    for (QSpinBox *s : {RxSpEdBegPos, RxSpEdEndPos})
        s->setRange(1, 32767);
    pl->addWidget(RdBtnPaintAllRows);
    pl->addWidget(RdBtnPaintPartRows);
    pl->addWidget(LblBegPos);
    pl->addWidget(RxSpEdBegPos);
    pl->addWidget(LblEndPos);
    pl->addWidget(RxSpEdEndPos);
    pl->addStretch(1);
    TabOuts->layout()->addWidget(paint);
    // Checking one button unchecks the other, so a single change calls the handler twice. It only
    // reads the state, which makes the repeat harmless.
    connect(RdBtnPaintAllRows, &QRadioButton::toggled, this, &TfrmListEventsCfg::RdBtnPaintAllRowsClick);
    connect(RdBtnPaintPartRows, &QRadioButton::toggled, this, &TfrmListEventsCfg::RdBtnPaintAllRowsClick);
    connect(actUpdateGrps, &QAction::triggered, this, &TfrmListEventsCfg::actUpdateGrpsExecute);
    connect(frameEvtDBs, &evf::TEvtFilterFrame::itemChecked, this, &TfrmListEventsCfg::UpdateGroupsAction);

    // OK is the class's own: the positions are checked first.
    disconnect(BtnOk, &QPushButton::clicked, this, &TAlgDialog::BtnOkClick);
    // okClicked calls BtnOkClick itself once the check has passed. With the base connection still
    // in place, a rejected range would be accepted all the same.
    connect(BtnOk, &QPushButton::clicked, this, &TfrmListEventsCfg::okClicked);
    // The cast is unchecked, so the callback must be handed a TAlgListEvents. It reads the
    // controls through this and can only run while the dialog exists.
    ApplyClassSettings = [this](TAlgoritm &t) {
        auto &a = static_cast<TAlgListEvents &>(t);
        // checkedId is -1 when no button is checked, which would count as descending; the
        // constructor prevents that by checking one of the two.
        a.SortType = SortButtons->checkedId() != 0 ? 1 : 0;
        frameEvtDBs->GetSelection(a.DBs);
        frameEvtCtgGrps->GetSelection(a.Groups);
        frameZones->GetSelection(a.Zones);
        frameEvtTypes->GetSelection(a.EvtTypes);
        frameEvtClntAliases->GetSelection(a.Clients);
        a.PaintAllRows = RdBtnPaintAllRows->isChecked();
        // With whole rows chosen the algorithm keeps its earlier positions, so a range of 2 to 5
        // is back in the spin boxes when the dialog is opened again.
        if (!a.PaintAllRows) {
            a.BegPaintPos = RxSpEdBegPos->value();
            a.EndPaintPos = RxSpEdEndPos->value();
        }
    };

    ShowAlgorithm();
    SortButtons->button(algorithm.SortType != 0 ? 1 : 0)->setChecked(true);
    // Each list is filled before its stored selection is applied, so that the entries to tick are
    // there.
    frameEvtDBs->Fill();
    frameEvtDBs->SetSelection(algorithm.DBs);
    frameEvtCtgGrps->Fill();
    frameEvtCtgGrps->SetSelection(algorithm.Groups);
    frameZones->Fill();
    frameZones->SetSelection(algorithm.Zones);
    frameEvtTypes->SetSelection(algorithm.EvtTypes);
    frameEvtClntAliases->Fill();
    frameEvtClntAliases->SetSelection(algorithm.Clients);
    (algorithm.PaintAllRows ? RdBtnPaintAllRows : RdBtnPaintPartRows)->setChecked(true);
    RxSpEdBegPos->setValue(algorithm.BegPaintPos);
    RxSpEdEndPos->setValue(algorithm.EndPaintPos);
    // The signals fire only when a state changes, so the enabled states are brought into line once
    // by hand.
    RdBtnPaintAllRowsClick();
    UpdateGroupsAction();
    PgCtrl->setCurrentIndex(0);
    setMinimumSize(425, 371);
    resize(700, 480);
    CentreOnMainForm(*this);
}

void TfrmListEventsCfg::RdBtnPaintAllRowsClick() {
    const bool part = RdBtnPaintPartRows->isChecked();
    for (QWidget *w : std::initializer_list<QWidget *>{LblBegPos, RxSpEdBegPos, LblEndPos, RxSpEdEndPos})
        w->setEnabled(part);
}

// Asks the frame for the whole selection each time instead of counting ticks, so the result holds
// after any kind of change.
void TfrmListEventsCfg::UpdateGroupsAction() {
    std::vector<evs::TDBEvents *> chosen;
    frameEvtDBs->GetSelection(chosen);
    actUpdateGrps->setEnabled(!chosen.empty());
}

void TfrmListEventsCfg::actUpdateGrpsExecute() {
    if (!actUpdateGrps->isEnabled())
        return;
    evs::TEvsConfig &model = *TAlgListEvents::Model();
    std::vector<evs::TDBEvents *> chosen;
    frameEvtDBs->GetSelection(chosen);
    // The marks are cleared on every database before the chosen ones are set; otherwise a database
    // unticked since the last refresh would stay marked in the shared model.
    for (size_t i = 0; i < model.DBs.Count(); ++i)
        model.DBs[i]->Checked = false;
    for (evs::TDBEvents *db : chosen)
        db->Checked = true;
    QApplication::setOverrideCursor(Qt::BusyCursor);
    // Restores painting and the cursor on every way out, including an exception thrown by the
    // calls below.
    struct Restore {
        QWidget *tree;
        ~Restore() {
            tree->setUpdatesEnabled(true);
            QApplication::restoreOverrideCursor();
        }
    } restore{frameEvtCtgGrps->Tree()};
    frameEvtCtgGrps->Tree()->setUpdatesEnabled(false);
    std::vector<evs::TEvsGroup *> groups;
    // The chosen groups are read before the refill and applied again after it, so the user's
    // choice carries over to the rebuilt list.
    frameEvtCtgGrps->GetSelection(groups);
    frameEvtCtgGrps->Refill();
    frameEvtCtgGrps->SetSelection(groups);
}

void TfrmListEventsCfg::okClicked() {
    // From 5 to 3 is refused, while from 4 to 4 is a valid range of one position. A refusal leaves
    // the dialog open with nothing applied, and brings up the tab and field to correct.
    if (RdBtnPaintPartRows->isChecked() &&
        (RxSpEdBegPos->value() < 1 || RxSpEdEndPos->value() < 1 || RxSpEdEndPos->value() < RxSpEdBegPos->value())) {
        PgCtrl->setCurrentWidget(TabOuts);
        RxSpEdBegPos->setFocus();
        ReportMessageBox(QStringLiteral("Некорректно заданы позиции для выделения строк цветом и шрифтом!"),
                         QStringLiteral("Ошибка!"), platform::MB_ICONERROR);
        return;
    }
    BtnOkClick();
}

// Without an event model the caller gets the same answer as for a cancelled dialog. The test has
// to come before the constructor, which already uses the model.
int ConfigureListEvents(TAlgListEvents &algorithm, bool adding) {
    if (!TAlgListEvents::Model())
        return mrCancel;
    TfrmListEventsCfg dialog(algorithm, adding);
    return dialog.exec();
}

} // namespace jreports
