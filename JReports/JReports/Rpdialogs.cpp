/*
 * Holds the small modal dialogs around the report tree and the template: branch name, project and
 * archive information, report properties, the outputs' check boxes and the drop question. A free
 * function or TReport::EditProperties builds the dialog on the stack, fills its controls, runs it
 * and, where there is something to edit, copies the values back only when the result is mrOk.
 * Archive data comes from the shared TprAccess library object in the CP1251 code page and passes
 * through archiveText before it is shown. The globals ReportsTree, RpMain and CurrentReport supply
 * owners and context, and the pointers to the two windows are tested where the code can do without
 * them.
 */
#include "Rpdialogs.h"

#include "Rpglobals.h"
#include "Rpmain.h"
#include "Rpstree.h"
#include "Rptreewidget.h"
#include "Talgoritm.h"
#include "Tinttmp.h"
#include "Treport.h"

#include "CommonUnits/DA_Types.h"
#include "CommonUnits/Tpracs.h"
#include "Platform/Cp1251.h"
#include "Platform/MessageBox.h"
#include "Platform/Report/PreviewWindow.h"
#include "Platform/Report/Workbook.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>
#include <QStyle>
#include <QToolButton>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

namespace jreports {

namespace {

// Anything but Accepted counts as a cancel, including Esc and the window's close button.
int modalResult(int code) {
    return code == QDialog::Accepted ? mrOk : mrCancel;
}

// The two-column table of the information dialogs; an empty header list hides the header row
// instead of showing default column titles.
QTreeWidget *listView(QWidget *parent, const QStringList &headers) {
    auto *v = new QTreeWidget(parent);
    v->setObjectName("LstView");
    v->setColumnCount(2);
    v->setRootIsDecorated(false);
    if (headers.isEmpty())
        v->setHeaderHidden(true);
    else
        v->setHeaderLabels(headers);
    v->setSelectionMode(QAbstractItemView::SingleSelection);
    return v;
}

// The flags are replaced as a whole, which leaves out editing: a row can be selected but not
// changed.
void addRow(QTreeWidget *v, const QString &name, const QString &value) {
    auto *i = new QTreeWidgetItem(v, {name, value});
    i->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
}

// A null pointer from the library becomes an empty text, so callers need only test isEmpty.
QString archiveText(const char *t) {
    return QString::fromStdString(platform::fromCp1251(t ? t : ""));
}

// Answers -4 without calling anything when the library object is absent, not initialised or lacks
// the function; callers handle that like any other error code. Zero means that the record was
// filled.
int getDbInfo(const QString &alias, TDBInfoRec &info) {
    if (!TprAccess || !TprAccess->Initialised || !TprAccess->GETDBINFO)
        return -4;
    // The converted alias is held in a local string because the pointer passed to the library must
    // stay valid during the call. The wait cursor object lives until the return, so it covers the
    // call.
    const std::string a = platform::toCp1251(alias.toStdString());
    platform::report::WaitCursor h;
    return TprAccess->GETDBINFO(a.c_str(), &info);
}

QString dbInfoError(int code) {
    return QStringLiteral("Ошибка при получении информации о БД:\n") +
           QString::fromStdString(TPRACCESS::ErrorText(code)) + "!";
}

} // namespace

// With acceptOnOk false the OK button gets the action role, so its click does not emit accepted:
// the caller must connect the button and close the dialog itself, which leaves it room to act
// first. Cancel rejects in both cases. The dialog owns the box and its buttons; ok and cancel are
// plain references to them.
QDialogButtonBox *OkCancelButtons(QDialog *dlg, QPushButton *&ok, QPushButton *&cancel, bool acceptOnOk) {
    auto *b = new QDialogButtonBox(dlg);
    ok = b->addButton(QStringLiteral("ОК"), acceptOnOk ? QDialogButtonBox::AcceptRole : QDialogButtonBox::ActionRole);
    ok->setObjectName("BtnOk");
    ok->setDefault(true);
    cancel = b->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    cancel->setObjectName("BtnCancel");
    QObject::connect(b, &QDialogButtonBox::accepted, dlg, &QDialog::accept);
    QObject::connect(b, &QDialogButtonBox::rejected, dlg, &QDialog::reject);
    return b;
}

QDialogButtonBox *OkButton(QDialog *dlg, QPushButton *&ok) {
    auto *b = new QDialogButtonBox(dlg);
    ok = b->addButton(QStringLiteral("ОК"), QDialogButtonBox::AcceptRole);
    ok->setObjectName("BtnOk");
    ok->setDefault(true);
    QObject::connect(b, &QDialogButtonBox::accepted, dlg, &QDialog::accept);
    return b;
}

// Branch name ------------------------------------------------------------------------------------------

TfrmRpGrp::TfrmRpGrp(QWidget *parent) : QDialog(parent) {
    setObjectName("frmRpGrp");
    setWindowTitle(QStringLiteral("Свойства ветви"));
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(new QLabel(QStringLiteral("Имя ветви"), this));
    EdName = new QLineEdit(this);
    EdName->setObjectName("EdName");
    EdName->setStatusTip(QStringLiteral("Название ветви дерева рапортов"));
    lay->addWidget(EdName);
    lay->addWidget(OkCancelButtons(this, BtnOk, BtnCancel));
    // A branch must have a name, so OK is available only while the field holds text.
    connect(EdName, &QLineEdit::textChanged, this, [this](const QString &t) { BtnOk->setEnabled(!t.isEmpty()); });
    resize(320, sizeHint().height());
}

// Returns mrOk or mrCancel; name is both the starting text and the result, and keeps its old value
// on cancel.
int EditBranchName(QString &name, bool isNew) {
    // The cast gives both branches of the conditional a common pointer type. The tree window is
    // the preferred owner, the main window the fallback.
    TfrmRpGrp dlg(ReportsTree ? static_cast<QWidget *>(ReportsTree) : RpMain);
    dlg.EdName->setText(name);
    // Setting an empty name on the new, empty field changes nothing and emits no textChanged, so
    // the button's state is set here explicitly.
    dlg.BtnOk->setEnabled(!name.isEmpty());
    if (isNew)
        dlg.setWindowTitle(QStringLiteral("Добавление ветви"));
    const int r = modalResult(dlg.exec());
    if (r == mrOk)
        name = dlg.EdName->text();
    return r;
}

// Project information ------------------------------------------------------------------------------------

TfrmProjInfo::TfrmProjInfo(QWidget *parent) : QDialog(parent) {
    setObjectName("frmProjInfo");
    setWindowTitle(QStringLiteral("Информация о проекте"));
    auto *lay = new QVBoxLayout(this);
    LstView = listView(this, {});
    lay->addWidget(LstView);
    lay->addWidget(OkButton(this, BtnOk));
    resize(460, 200);
}

// The project name is the text of the tree's current item. Without a tree the name is empty and
// both counts are 0; without a current item just the name is empty.
void ShowProjectInfo() {
    TfrmProjInfo dlg(ReportsTree);
    QTreeWidgetItem *sel = ReportsTree ? ReportsTree->ElTrReports->currentItem() : nullptr;
    addRow(dlg.LstView, QStringLiteral("Наименование проекта"), sel ? sel->text(0) : QString());
    addRow(dlg.LstView, QStringLiteral("Файл проекта"), QString::fromStdString(ProjectFile));
    addRow(dlg.LstView, QStringLiteral("Количество ветвей в проекте"),
           QString::number(ReportsTree ? ReportsTree->CountItems(rkBranch) : 0));
    addRow(dlg.LstView, QStringLiteral("Количество рапортов в проекте"),
           QString::number(ReportsTree ? ReportsTree->CountItems(rkReport) : 0));
    dlg.LstView->resizeColumnToContents(0);
    dlg.exec();
}

// Archive database frame and information ---------------------------------------------------------------

TFrameSelDB::TFrameSelDB(QWidget *parent) : QGroupBox(QStringLiteral("Наименование базы данных"), parent) {
    setObjectName("frmSelDB");
    auto *lay = new QHBoxLayout(this);
    SpdBtnInfo = new QToolButton(this);
    SpdBtnInfo->setObjectName("SpdBtnInfo");
    SpdBtnInfo->setIcon(style()->standardIcon(QStyle::SP_MessageBoxInformation));
    SpdBtnInfo->setToolTip(QStringLiteral("Информация о БД"));
    SpdBtnInfo->setStatusTip(QStringLiteral("Показать информацию о базе данных"));
    SpdBtnInfo->setEnabled(false);
    EdDBAlias = new QLineEdit(this);
    EdDBAlias->setObjectName("EdDBAlias");
    EdDBAlias->setReadOnly(true);
    BtnSelDB = new QPushButton(QStringLiteral("..."), this);
    BtnSelDB->setObjectName("BtnSelDB");
    BtnSelDB->setToolTip(QStringLiteral("Выбрать БД"));
    BtnSelDB->setStatusTip(QStringLiteral("Выбрать БД технологических параметров"));
    BtnSelDB->setFixedWidth(32);
    lay->addWidget(SpdBtnInfo);
    lay->addWidget(EdDBAlias, 1);
    lay->addWidget(BtnSelDB);
    // Connected to the text and not to user typing: the field is read-only, so its changes come
    // from ShowDBAlias.
    connect(EdDBAlias, &QLineEdit::textChanged, this, &TFrameSelDB::EdDBAliasChange);
    connect(BtnSelDB, &QPushButton::clicked, this, &TFrameSelDB::BtnSelDBClick);
    connect(SpdBtnInfo, &QToolButton::clicked, this, &TFrameSelDB::SpdBtnInfoClick);
}

// The information button follows the text on display, while its click works with Alias.
void TFrameSelDB::EdDBAliasChange() {
    SpdBtnInfo->setEnabled(!EdDBAlias->text().isEmpty());
}

// Lets the user pick an archive through the library's own selection call. An empty answer leaves
// Alias and the display as they were.
void TFrameSelDB::BtnSelDBClick() {
    if (!TprAccess || !TprAccess->Initialised || !TprAccess->SELECTDB)
        return;
    const std::string current = platform::toCp1251(Alias.toStdString());
    // A null pointer, not an empty string, tells the library that nothing is chosen yet.
    const char *chosen = TprAccess->SELECTDB(Alias.isEmpty() ? nullptr : current.c_str(), 0, 255);
    const QString alias = archiveText(chosen);
    if (alias.isEmpty())
        return;
    Alias = alias;
    // Alias is assigned before this call because ShowDBAlias reads it, and because the text change
    // it causes makes the properties dialog check Alias again. The signal goes out even when the
    // information could not be read: the choice stands, and the error is reported last.
    const int r = ShowDBAlias(*this);
    emit aliasChanged();
    if (r < 0)
        ReportError(dbInfoError(r));
}

void TFrameSelDB::SpdBtnInfoClick() {
    if (!Alias.isEmpty())
        ShowDBInfo(Alias);
}

// Shows the archive's name for the frame's Alias and returns the library's code, or 0 for an empty
// alias. The alias itself is put in first and replaced only on success, so after a failure the
// user still sees which archive is meant.
int ShowDBAlias(TFrameSelDB &frame) {
    frame.EdDBAlias->setText(frame.Alias);
    if (frame.Alias.isEmpty())
        return 0;
    TDBInfoRec info{};
    const int r = getDbInfo(frame.Alias, info);
    if (r == 0)
        frame.EdDBAlias->setText(archiveText(info.Name));
    return r;
}

TfrmBDInfo::TfrmBDInfo(const TDBInfoRec &info, QWidget *parent) : QDialog(parent) {
    setObjectName("frmBDInfo");
    setWindowTitle(QStringLiteral("Информация о БД"));
    auto *lay = new QVBoxLayout(this);
    LstView = listView(this, {QStringLiteral("Параметр"), QStringLiteral("Значение")});
    // Seven significant digits and a decimal comma: 0.5 becomes 0,5, and 0.1 held as a float shows
    // as 0,1 without the digits that widening to double brings out.
    const QString delta = QString::number(static_cast<double>(info.Delta), 'g', 7).replace('.', ',');
    const std::pair<const char *, QString> rows[] = {
        {"Псевдоним БД", archiveText(info.Alias)},
        {"Файл БД", archiveText(info.FileName)},
        {"Иденитификатор станции", QString::number(info.StationID)},
        {"Наименование БД", archiveText(info.Name)},
        {"Комментарии к БД", archiveText(info.Comments)},
        {"Тип БД", QString::number(info.DBType)},
        {"Дельта", delta},
        {"Период записи значений в БД (мсек)", QString::number(info.WritePeriod)},
        {"Период принудительной записи значений в БД (сек)", QString::number(info.ForcedWritePeriod)},
        {"Время хранения данных (дней)", QString::number(info.StorageDays)},
        {"Версия БД", QString::number(info.Version)},
        {"Запись только по изменениям", info.WriteOnlyChanges ? QStringLiteral("true") : QStringLiteral("false")},
    };
    // The row names are narrow literals decoded as UTF-8 here, so they must be stored as UTF-8;
    // the values are already QString.
    for (const auto &[name, value] : rows)
        addRow(LstView, QString::fromUtf8(name), value);
    LstView->resizeColumnToContents(0);
    lay->addWidget(LstView);
    lay->addWidget(OkButton(this, BtnOk));
    resize(560, 340);
}

// Reads the record before building the window, so any nonzero code ends in a message box and no
// half-filled table appears.
void ShowDBInfo(const QString &alias) {
    TDBInfoRec info{};
    const int r = getDbInfo(alias, info);
    if (r != 0) {
        ReportMessageBox(dbInfoError(r), QStringLiteral("Ошибка!"), platform::MB_ICONERROR);
        return;
    }
    TfrmBDInfo dlg(info, QApplication::activeWindow());
    dlg.exec();
}

// Report properties --------------------------------------------------------------------------------------

TfrmReportCfg::TfrmReportCfg(QWidget *parent) : QDialog(parent) {
    setObjectName("frmReportCfg");
    setWindowTitle(QStringLiteral("Свойства рапорта"));
    auto *lay = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    EdName = new QLineEdit(this);
    EdName->setObjectName("EdName");
    EdName->setToolTip(QStringLiteral("Название рапорта"));
    EdComments = new QLineEdit(this);
    EdComments->setObjectName("EdComments");
    EdComments->setToolTip(QStringLiteral("Комментарии к рапорту"));
    form->addRow(QStringLiteral("Имя рапорта"), EdName);
    form->addRow(QStringLiteral("Комментарии"), EdComments);
    lay->addLayout(form);
    ChBoxLinkToPsp = new QCheckBox(QStringLiteral("Привязка параметров к паспортам"), this);
    ChBoxLinkToPsp->setObjectName("ChBoxLinkToPsp");
    // Checked before the signals are connected, so ShowSelDB does not run here; the archive frame
    // is hidden below to match.
    ChBoxLinkToPsp->setChecked(true);
    lay->addWidget(ChBoxLinkToPsp);
    frmSelDB = new TFrameSelDB(this);
    frmSelDB->hide();
    lay->addWidget(frmSelDB);
    Interv = new TfrmInterval(this);
    Interv->setObjectName("Interv");
    Interv->setTitle(QStringLiteral("Временные настройки рапорта"));
    lay->addWidget(Interv);
    ChBoxNeedAffirm = new QCheckBox(QStringLiteral("Запрашивать временные настройки перед формированием рапорта"), this);
    ChBoxNeedAffirm->setObjectName("ChBoxNeedAffirm");
    lay->addWidget(ChBoxNeedAffirm);
    LblGUID = new QLabel(this);
    LblGUID->setObjectName("LblGUID");
    QFont small = LblGUID->font();
    small.setPointSizeF(small.pointSizeF() * 0.8);
    LblGUID->setFont(small);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(LblGUID, 1);
    bottom->addWidget(OkCancelButtons(this, BtnOk, BtnCancel));
    lay->addLayout(bottom);
    // The name is still empty at this point, and UpdateOkButton has not run yet.
    BtnOk->setEnabled(false);
    connect(EdName, &QLineEdit::textChanged, this, &TfrmReportCfg::UpdateOkButton);
    connect(ChBoxLinkToPsp, &QCheckBox::toggled, this, [this](bool on) {
        ShowSelDB(!on);
        UpdateOkButton();
    });
    // aliasChanged reports a choice made with the frame's button, textChanged also an alias shown
    // from outside, as EditProperties does through ShowDBAlias.
    connect(frmSelDB, &TFrameSelDB::aliasChanged, this, &TfrmReportCfg::UpdateOkButton);
    connect(frmSelDB->EdDBAlias, &QLineEdit::textChanged, this, &TfrmReportCfg::UpdateOkButton);
}

// The window is resized with the frame, so it neither cuts the archive group off nor keeps a gap
// where it was.
void TfrmReportCfg::ShowSelDB(bool show) {
    frmSelDB->setVisible(show);
    adjustSize();
}

// OK needs a report name and a source for the parameters: either the link to passports or a chosen
// archive. A name with the link cleared and no alias keeps it disabled. The test uses Alias, not
// the displayed archive name.
void TfrmReportCfg::UpdateOkButton() {
    BtnOk->setEnabled(!EdName->text().isEmpty() && (ChBoxLinkToPsp->isChecked() || !frmSelDB->Alias.isEmpty()));
}

// Edits the report's main settings and saves them. Returns mrOk only when the user accepted and
// SaveMainInfo succeeded; in the other cases the fields keep or get back the values they had when
// the dialog opened.
int TReport::EditProperties(bool isNew) {
    ReadMainInfo();
    // Copied after ReadMainInfo, so a roll-back returns to the values just read. The old link and
    // alias also serve the comparison at the end.
    const QString name = Name, comments = Comments, alias = DBAlias;
    const bool link = LinkToPsp, affirm = NeedAffirmInt;
    const TIntTmp interval = Interval;
    QWidget *owner = QApplication::activeWindow();
    TfrmReportCfg dlg(owner ? owner : static_cast<QWidget *>(RpMain));
    if (isNew)
        dlg.setWindowTitle(QStringLiteral("Добавление рапорта"));
    dlg.EdName->setText(Name);
    dlg.EdComments->setText(Comments);
    dlg.ChBoxLinkToPsp->setChecked(LinkToPsp);
    // The link can be switched for a new report or for the current one; for others the box shows
    // the state but is locked.
    dlg.ChBoxLinkToPsp->setEnabled(isNew || CurrentReport == this);
    // Called explicitly because toggled fires only on a change: the box starts checked, so a
    // linked report would send no signal.
    dlg.ShowSelDB(!LinkToPsp);
    dlg.frmSelDB->Alias = DBAlias;
    // The returned code is not reported here: if the archive cannot be read, the frame simply
    // shows the alias.
    ShowDBAlias(*dlg.frmSelDB);
    IntervalToFrame(*dlg.Interv, Interval);
    dlg.ChBoxNeedAffirm->setChecked(NeedAffirmInt);
    dlg.LblGUID->setText(GUID.toString());
    dlg.LblGUID->setToolTip(QStringLiteral("GUID = ") + GUID.toString());
    dlg.UpdateOkButton();
    const int result = modalResult(dlg.exec());
    if (result != mrOk)
        return result;
    Name = dlg.EdName->text();
    Comments = dlg.EdComments->text();
    LinkToPsp = dlg.ChBoxLinkToPsp->isChecked();
    DBAlias = dlg.frmSelDB->Alias;
    FrameToInterval(*dlg.Interv, Interval);
    NeedAffirmInt = dlg.ChBoxNeedAffirm->isChecked();
    // The fields must be assigned first because SaveMainInfo takes no arguments. When it fails,
    // all six are restored and the caller gets mrCancel, as if the dialog had been cancelled.
    if (!SaveMainInfo()) {
        Name = name, Comments = comments, DBAlias = alias, LinkToPsp = link, NeedAffirmInt = affirm;
        Interval = interval;
        return mrCancel;
    }
    // Only the current report's algorithms are refreshed, and only when their source changed:
    // moving from one archive to another qualifies, a new name or comment does not. A new report
    // is left out.
    if (!isNew && CurrentReport == this && (link != LinkToPsp || alias != DBAlias) && RpMain) {
        platform::report::Workbook::UpdateGuard guard(RpMain->vgrReportTemplate);
        // The loop runs over a copy of the list, so it stays valid even if a refresh alters
        // Algoritms. The guard above holds the template in one update for the whole loop.
        for (TAlgoritm *a : std::vector<TAlgoritm *>(Algoritms))
            a->RefreshDBAlias();
    }
    return result;
}

// Outputs frame ------------------------------------------------------------------------------------------

TframeOuts::TframeOuts(QWidget *parent) : QWidget(parent) {
    setObjectName("frameOuts");
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    ElTrOuts = new QTreeWidget(this);
    ElTrOuts->setObjectName("ElTrOuts");
    ElTrOuts->setColumnCount(2);
    ElTrOuts->setHeaderHidden(true);
    ElTrOuts->installEventFilter(this);
    lay->addWidget(ElTrOuts);
}

// Ticks the rows by their position in the tree walk, a parent before its children: for a root with
// two children, {true, false, true} ticks the root and the second child. Rows beyond the vector's
// end are unticked. The tree must be filled before the call.
void TframeOuts::SetChecked(const std::vector<bool> &visible) {
    ElTrOuts->expandAll();
    size_t i = 0;
    for (QTreeWidgetItemIterator it(ElTrOuts); *it; ++it, ++i) {
        (*it)->setFlags((*it)->flags() | Qt::ItemIsUserCheckable);
        (*it)->setCheckState(0, i < visible.size() && visible[i] ? Qt::Checked : Qt::Unchecked);
    }
    // With everything expanded, the top-level rows need no expand marks.
    ElTrOuts->setRootIsDecorated(false);
}

// Walks in the same order as SetChecked, so rows must not be added, removed or moved between the
// two calls. The vector keeps its size: rows past its end are ignored, and entries without a row
// keep their value.
void TframeOuts::GetChecked(std::vector<bool> &visible) const {
    size_t i = 0;
    for (QTreeWidgetItemIterator it(ElTrOuts); *it; ++it, ++i)
        if (i < visible.size())
            visible[i] = (*it)->checkState(0) == Qt::Checked;
}

// Space flips the check box in column 0 whichever column is current. The key is consumed, even
// with no current row, because the tree's own handling could otherwise flip the same box back.
bool TframeOuts::eventFilter(QObject *watched, QEvent *event) {
    if (watched == ElTrOuts && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Space) {
        if (QTreeWidgetItem *i = ElTrOuts->currentItem())
            i->setCheckState(0, i->checkState(0) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Drop dialog --------------------------------------------------------------------------------------------

TfrmDropCfg::TfrmDropCfg(QWidget *parent) : QDialog(parent) {
    setObjectName("frmDropCfg");
    setWindowTitle(QStringLiteral("Заполнение ячеек"));
    auto *lay = new QVBoxLayout(this);
    RdGrpDirect = new QGroupBox(QStringLiteral(" Расположить выходы алгоритма "), this);
    RdGrpDirect->setObjectName("RdGrpDirect");
    auto *g = new QHBoxLayout(RdGrpDirect);
    RBtnHorz = new QRadioButton(QStringLiteral("По горизонтали"), RdGrpDirect);
    // The two buttons exclude each other because they share the group box as parent, so testing
    // one of them is enough to know the direction.
    RBtnHorz->setChecked(true);
    RBtnVert = new QRadioButton(QStringLiteral("По вертикали"), RdGrpDirect);
    g->addWidget(RBtnHorz);
    g->addWidget(RBtnVert);
    lay->addWidget(RdGrpDirect);
    ChBoxPars = new QCheckBox(QStringLiteral("Включить шифры параметров"), this);
    ChBoxPars->setObjectName("ChBoxPars");
    lay->addWidget(ChBoxPars);
    lay->addWidget(OkCancelButtons(this, BtnOk, BtnCancel));
}

// The zero timer puts the correction off until control is back in the event loop. With the dialog
// as its context, the call is dropped if the dialog is destroyed first.
void TfrmDropCfg::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    // Once shown the window's frame is known.
    QTimer::singleShot(0, this, [this] { KeepOnScreen(this); });
}

// Asks how dropped outputs are laid out, or in band mode which kind of bands to create; the same
// controls serve both with other texts. On mrOk direction is 1 for vertical and 0 for horizontal;
// on cancel neither output is touched. With codesEnabled false the box stays unticked, so
// withCodes comes back false.
int AskDropAction(int left, int top, bool codesEnabled, bool bandMode, int &direction, bool &withCodes) {
    TfrmDropCfg dlg(RpMain);
    dlg.ChBoxPars->setEnabled(codesEnabled);
    if (bandMode) {
        dlg.RdGrpDirect->setTitle(QStringLiteral(" Создать бэнды "));
        dlg.RBtnHorz->setText(QStringLiteral("Горизонтальные"));
        dlg.RBtnVert->setText(QStringLiteral("Вертикальные"));
    }
    // Sized after the texts are final, since the band captions differ in length.
    dlg.adjustSize();
    // Kept on the screen once shown, when its frame is known.
    dlg.move(left, top);
    const int r = modalResult(dlg.exec());
    if (r == mrOk) {
        direction = dlg.RBtnVert->isChecked() ? 1 : 0;
        withCodes = dlg.ChBoxPars->isChecked();
    }
    return r;
}

// Moves a window back into the screen area left free by task bars, with a gap of 5 pixels at the
// edge it crossed. A window already inside keeps its position.
void KeepOnScreen(QWidget *w) {
    QScreen *screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect work = screen->availableGeometry();
    QRect g = w->frameGeometry();
    // A frame without a size yet is measured by the size hint instead.
    if (g.width() <= 0 || g.height() <= 0)
        g.setSize(w->sizeHint());
    QPoint p = w->pos();
    // With a work area from 0 to 1919 and a window 400 wide, x becomes 1919 - 5 - 400 + 1 = 1515,
    // so its last pixel is 1914. The left edge is tested afterwards and wins: a 2000 wide window
    // first gets -85 and then 5.
    if (g.right() > work.right())
        p.setX(work.right() - 5 - g.width() + 1);
    if (p.x() < work.left())
        p.setX(work.left() + 5);
    // The same order vertically: the top is tested last, so a window too tall for the screen keeps
    // its title bar in reach.
    if (g.bottom() > work.bottom())
        p.setY(work.bottom() - 5 - g.height() + 1);
    if (p.y() < work.top())
        p.setY(work.top() + 5);
    w->move(p);
}

} // namespace jreports
