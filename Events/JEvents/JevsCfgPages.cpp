/*
 * Builds the settings pages for databases, categories, groups and client aliases, and ties them to
 * the main window's trees and configuration. A selection goes through ShowCurrent, which fills the
 * matching page while filling_ is above zero. An edit goes the other way: from a widget signal to
 * the current object, to its tree item, then to modified(), which enables saving. The counter
 * keeps these paths apart, since filling a widget fires the same signals as typing. Tree items
 * hold raw pointers to configuration objects, so adding, deleting and dragging must change tree
 * and configuration together, in a set order.
 */
#include "JevsCfgPages.h"

#include "Backuprestore.h"
#include "Cleargrp.h"
#include "EvsStations.h"
#include "Exptobd.h"
#include "Framedbcfg.h"
#include "Jevsdbdaysstat.h"
#include "Jevsframedbarchcfg.h"
#include "Jevsmain.h"
#include "Jevsmakearchcopy.h"
#include "Synchro.h"

#include "Platform/Color.h"
#include "Platform/Cp1251.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QColorDialog>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace jev {

namespace {

// Ties a tree item to its configuration object through a raw pointer in column 0. The item does
// not own the object, so the item has to go before the object is destroyed.
void setItemObject(QTreeWidgetItem *item, const void *p) {
    item->setData(0, Qt::UserRole, QVariant::fromValue(const_cast<void *>(p)));
}

QColor colorOf(int value) {
    return platform::color::toQColor(static_cast<platform::color::TColor>(value));
}

void paintPanel(QFrame *panel, int value) {
    // Without automatic background filling the frame would not paint the palette's Window colour,
    // and the chosen colour would not show.
    panel->setAutoFillBackground(true);
    QPalette p = panel->palette();
    p.setColor(QPalette::Window, colorOf(value));
    panel->setPalette(p);
}

// A row: a label, a widget and an optional unit text.
QHBoxLayout *row(QWidget *parent, const QString &label, QWidget *w, const QString &unit = {},
                 QLabel **unitLabel = nullptr) {
    auto *l = new QHBoxLayout;
    if (!label.isEmpty())
        l->addWidget(new QLabel(label, parent));
    l->addWidget(w);
    if (!unit.isEmpty()) {
        auto *u = new QLabel(unit, parent);
        l->addWidget(u);
        // The caller's pointer is written only when there is a unit text; with an empty unit it
        // keeps the value it had.
        if (unitLabel)
            *unitLabel = u;
    }
    l->addStretch();
    return l;
}

QSpinBox *spin(QWidget *parent, const char *name, int lo, int hi, int value, int step = 1) {
    auto *s = new QSpinBox(parent);
    s->setObjectName(name);
    // The range has to come before the value. A new spin box allows 0 to 99, so setting 1000 first
    // would clamp it to 99 for good.
    s->setRange(lo, hi);
    s->setSingleStep(step);
    s->setValue(value);
    return s;
}

// Clicks on a colour panel act as its button.
class PanelClick : public QObject {
  public:
    // The panel is the parent of the filter and deletes it, so code that creates one with new need
    // not keep the pointer.
    PanelClick(QFrame *panel, QPushButton *button) : QObject(panel), button_(button) {
        panel->installEventFilter(this);
    }
    bool eventFilter(QObject *, QEvent *e) override {
        if (e->type() == QEvent::MouseButtonRelease)
            button_->click();
        // Returning false lets the panel handle the event as well. A click on a disabled button
        // does nothing, so the panel follows the button's state.
        return false;
    }

  private:
    QPushButton *button_;
};

} // namespace

// Needs a window whose trees, tab pages and actions exist already and whose Config() is not null,
// because the build methods use them at once. The window is the parent and so owns this object.
TJEvsCfgPages::TJEvsCfgPages(TfrmJEvsMain &window) : QObject(&window), w_(window) {
    setObjectName("CfgPages");
    buildDBPage();
    buildCategPage();
    buildGroupPage();
    buildAliasPage();
    connectActions();
    // Entering settings mode or another tree shows the selection there.
    connect(w_.PgControl, &QTabWidget::currentChanged, this, [this] {
        if (w_.SettingsMode())
            ShowCurrent();
    });
    connect(w_.MReg, &QAction::triggered, this, [this] {
        if (w_.SettingsMode())
            ShowCurrent();
    });
    for (QTreeWidget *t : {static_cast<QTreeWidget *>(w_.frameEvtDBs->ElTrDBs),
                           static_cast<QTreeWidget *>(w_.frameEvtCtgGrps->ElTrCtgGrp),
                           static_cast<QTreeWidget *>(w_.frameEvtClntAliases->ElTrAliases)}) {
        t->setDragEnabled(true);
        t->setAcceptDrops(true);
        t->setDropIndicatorShown(true);
        t->setDragDropMode(QAbstractItemView::InternalMove);
        // Qt sends drag and drop events to the viewport of a scrolling view, not to the view
        // itself. The filter must sit there for eventFilter to get them.
        t->viewport()->installEventFilter(this);
        // Fires for clicks, for keyboard moves and for setCurrentItem in the methods below. A new
        // item must therefore have its object attached before it is made current.
        connect(t, &QTreeWidget::currentItemChanged, this, [this] {
            if (w_.SettingsMode())
                ShowCurrent();
        });
    }
}

// ---- building ----

void TJEvsCfgPages::buildDBPage() {
    auto *layout = new QVBoxLayout(w_.TbShDBCfg);
    PgCtrlDB = new QTabWidget(w_.TbShDBCfg);
    PgCtrlDB->setObjectName("PgCtrlDB");
    layout->addWidget(PgCtrlDB);

    auto *props = new QWidget(PgCtrlDB);
    auto *p = new QVBoxLayout(props);
    EdDBName = new QLineEdit(props);
    EdDBName->setObjectName("EdDBName");
    p->addLayout(row(props, "Имя БД", EdDBName));
    EdDBName->setMinimumWidth(260);
    ChBoxDBDefault = new QCheckBox("БД по умолчанию", props);
    ChBoxDBDefault->setObjectName("ChBoxDBDefault");
    p->addWidget(ChBoxDBDefault);
    frameIBMainCfg = new TfrmDBCfg(props);
    frameIBMainCfg->setObjectName("frameIBMainCfg");
    p->addWidget(frameIBMainCfg);
    ChBoxAutoCreateDBFile = new QCheckBox("Автосоздание файла БД", props);
    ChBoxAutoCreateDBFile->setObjectName("ChBoxAutoCreateDBFile");
    p->addWidget(ChBoxAutoCreateDBFile);
    ChBoxLimStorgTime = new QCheckBox("Ограничение срока хранения данных", props);
    ChBoxLimStorgTime->setObjectName("ChBoxLimStorgTime");
    ChBoxLimStorgTime->setChecked(true);
    RxSpEdStrgDays = spin(props, "RxSpEdStrgDays", 1, 10000, 100);
    // With an empty label row() gives a check box followed by a stretch. Inserting at 1 and 2 puts
    // the number and its unit between them, so the three stay together on the left.
    auto *storage = row(props, QString(), ChBoxLimStorgTime);
    storage->insertWidget(1, RxSpEdStrgDays);
    LblDays = new QLabel("дней", props);
    storage->insertWidget(2, LblDays);
    p->addLayout(storage);
    LblDBGuid = new QLabel(props);
    LblDBGuid->setObjectName("LblDBGuid");
    p->addWidget(LblDBGuid);
    p->addStretch();
    PgCtrlDB->addTab(props, "Свойства БД");

    auto *settings = new QWidget(PgCtrlDB);
    auto *s = new QVBoxLayout(settings);
    RxSpEdMaxBufSize = spin(settings, "RxSpEdMaxBufSize", 100, 10000, 1000, 100);
    s->addLayout(row(settings, "Максимальный размер буфера в памяти", RxSpEdMaxBufSize, "событий"));
    auto *box = new QGroupBox(" Временный файл (на случай потери соединения с БД) ", settings);
    auto *b = new QVBoxLayout(box);
    EdReserveFile = new QLineEdit(box);
    EdReserveFile->setObjectName("EdReserveFile");
    BtnLoadReserveFile = new QPushButton("...", box);
    BtnLoadReserveFile->setObjectName("BtnLoadReserveFile");
    BtnLoadReserveFile->setToolTip("Выбрать файл");
    BtnLoadReserveFile->setFixedWidth(28);
    auto *file = new QHBoxLayout;
    file->addWidget(EdReserveFile);
    file->addWidget(BtnLoadReserveFile);
    b->addLayout(file);
    RxSpEdRFileMaxSize = spin(box, "RxSpEdRFileMaxSize", 1, 1000, 100);
    b->addLayout(row(box, "Максимальный размер временного файла", RxSpEdRFileMaxSize, "МБ"));
    s->addWidget(box);
    s->addStretch();
    PgCtrlDB->addTab(settings, "Настройки");

    auto *reserve = new QWidget(PgCtrlDB);
    auto *r = new QVBoxLayout(reserve);
    ChBoxReserv = new QCheckBox("Резервирование", reserve);
    ChBoxReserv->setObjectName("ChBoxReserv");
    r->addWidget(ChBoxReserv);
    frameIBReservCfg = new TfrmDBCfg(reserve);
    frameIBReservCfg->setObjectName("frameIBReservCfg");
    r->addWidget(frameIBReservCfg);
    r->addStretch();
    PgCtrlDB->addTab(reserve, "Резервирование");

    auto *arch = new QWidget(PgCtrlDB);
    auto *a = new QVBoxLayout(arch);
    ChBoxCreateArchives = new QCheckBox("Архивные БД", arch);
    ChBoxCreateArchives->setObjectName("ChBoxCreateArchives");
    a->addWidget(ChBoxCreateArchives);
    frameDBArchCfg = new TframeDBArchCfg(arch);
    a->addWidget(frameDBArchCfg);
    PgCtrlDB->addTab(arch, "Архивные копии");

    evs::TEvsConfig &cfg = *w_.Config();
    // The frames get their project, station number and station list before any change handler is
    // set below. Filling the lists can signal a change, and at this point that reaches no database
    // entry.
    for (TfrmDBCfg *f : {frameIBMainCfg, frameIBReservCfg}) {
        f->ProjectFile = cfg.ProjectFile;
        f->LocalStation = cfg.LocalStationId;
        f->SetStations(cfg.Stations);
    }
    frameDBArchCfg->SetStations(cfg.Stations);

    for (QLineEdit *e : {EdDBName, EdReserveFile})
        connect(e, &QLineEdit::textChanged, this, &TJEvsCfgPages::dbValuesChanged);
    for (QSpinBox *e : {RxSpEdStrgDays, RxSpEdMaxBufSize, RxSpEdRFileMaxSize})
        connect(e, &QSpinBox::valueChanged, this, &TJEvsCfgPages::dbValuesChanged);
    connect(ChBoxAutoCreateDBFile, &QCheckBox::toggled, this, &TJEvsCfgPages::dbValuesChanged);
    // Switching the mark on moves it to the current database. It cannot be switched off by hand:
    // the box is disabled at once, and the way to change the default is to mark another database.
    // Deleting is disabled too, since actDelDBExecute refuses the default one.
    connect(ChBoxDBDefault, &QCheckBox::toggled, this, [this](bool on) {
        evs::TDBEvents *db = CurrentDB();
        if (filling_ || !on || !db)
            return;
        w_.Config()->DBs.DefaultDB = db;
        w_.frameEvtDBs->UpdateDefaultFont();
        ChBoxDBDefault->setEnabled(false);
        w_.actDelDB->setEnabled(false);
        modified();
    });
    // The enabled state follows the box during filling as well, while the value is stored only for
    // a user's edit. The same split is used for the reserve and archive boxes below.
    connect(ChBoxLimStorgTime, &QCheckBox::toggled, this, [this](bool on) {
        RxSpEdStrgDays->setEnabled(on);
        LblDays->setEnabled(on);
        if (evs::TDBEvents *db = CurrentDB(); db && !filling_) {
            db->DBPair.LimitStorage = on;
            modified();
        }
    });
    connect(ChBoxReserv, &QCheckBox::toggled, this, [this](bool on) {
        frameIBReservCfg->SetCfgEnabled(on);
        if (evs::TDBEvents *db = CurrentDB(); db && !filling_) {
            db->DBPair.Reserving = on;
            modified();
            // The window's controls are refreshed as well, because Reserving has changed for the
            // current database.
            w_.UpdateControls();
        }
    });
    connect(ChBoxCreateArchives, &QCheckBox::toggled, this, [this](bool on) {
        frameDBArchCfg->SetCfgEnabled(on);
        if (evs::TDBEvents *db = CurrentDB(); db && !filling_) {
            db->CreateArchives = on;
            modified();
        }
    });
    frameIBMainCfg->SetOnCfgChange([this] {
        if (evs::TDBEvents *db = CurrentDB(); db && !filling_) {
            // An open connection was made with the old values, so it is closed before the new ones
            // are stored. This happens on each keystroke in the frame's fields, and the next use
            // has to connect again.
            db->DBPair.MainDB->Disconnect();
            frameIBMainCfg->StoreToDBObject(*db->DBPair.MainDB);
            modified();
        }
    });
    frameIBReservCfg->SetOnCfgChange([this] {
        if (evs::TDBEvents *db = CurrentDB(); db && !filling_) {
            // Same order as for the main database: close the connection first, then overwrite its
            // values.
            db->DBPair.ReserveDB->Disconnect();
            frameIBReservCfg->StoreToDBObject(*db->DBPair.ReserveDB);
            modified();
        }
    });
    frameDBArchCfg->SetOnCfgChange([this] {
        if (evs::TDBEvents *db = CurrentDB(); db && !filling_) {
            frameDBArchCfg->StoreToArchiveCfg(db->ArchiveCfg);
            modified();
        }
    });
    // "Удалить файл БД": the entry's own connection goes first.
    for (TfrmDBCfg *f : {frameIBMainCfg, frameIBReservCfg}) {
        // Drops the connection to the frame's own slot made in its constructor. If it stayed, that
        // slot would run first, with the entry still connected, and the question would then be
        // asked a second time.
        f->BitBtnDropDB->disconnect();
        connect(f->BitBtnDropDB, &QPushButton::clicked, this, [this, f] {
            // The frame deletes through a temporary object of its own and knows nothing of the
            // entry's connection, so the entry's object is closed here.
            if (evs::TDBEvents *db = CurrentDB())
                (f == frameIBMainCfg ? db->DBPair.MainDB : db->DBPair.ReserveDB)->Disconnect();
            f->BitBtnDropDBClick();
        });
    }
    // Slots run in the order they were connected. The frame connected its creating slot in its
    // constructor, so by now Created tells whether this click made the file.
    connect(frameIBReservCfg->BitBtnCreateDB, &QPushButton::clicked, this, [this] {
        evs::TDBEvents *db = CurrentDB();
        if (!frameIBReservCfg->Created || !db)
            return;
        // A newly created reserve file can be filled from the main database straight away. The
        // first argument of the call is the source and the second the target.
        if (evs::EvsMessageBox("Синхронизировать резервную БД с основной?", "Подтвердите синхронизацию",
                               evs::MB_YESNO | evs::MB_ICONQUESTION) == evs::IDYES)
            SynchronizeEventsDB(*db->DBPair.MainDB, *db->DBPair.ReserveDB, true, &w_);
    });
    connect(BtnLoadReserveFile, &QPushButton::clicked, this, [this] {
        const QString folder = QString::fromStdString(evs::projectFolder(w_.ProjectFile)) + "JEvents/";
        const QString start = EdReserveFile->text().isEmpty() ? folder : EdReserveFile->text();
        QString chosen;
        if (ChooseReserveFile) {
            chosen = ChooseReserveFile(start);
        } else {
            QFileDialog dlg(&w_, "Файл для резервирования событий", start, "Все файлы (*.*)");
            // With no file set yet the dialog suggests a name; otherwise it starts from the
            // present path.
            if (EdReserveFile->text().isEmpty())
                dlg.selectFile("JEvents");
            if (dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty())
                chosen = dlg.selectedFiles().first();
        }
        // Setting the text fires textChanged, so dbValuesChanged stores the path. A cancelled
        // choice leaves the field and the entry as they were.
        if (!chosen.isEmpty())
            EdReserveFile->setText(chosen);
    });
    connect(frameDBArchCfg->BitBtnMakeArchCopy, &QPushButton::clicked, this, &TJEvsCfgPages::actMakeArchDBExecute);
}

void TJEvsCfgPages::buildCategPage() {
    auto *l = new QVBoxLayout(w_.TbShCategCfg);
    EdCategName = new QLineEdit(w_.TbShCategCfg);
    EdCategName->setObjectName("EdCategName");
    EdCategName->setMaxLength(250);
    EdCategName->setMinimumWidth(260);
    l->addLayout(row(w_.TbShCategCfg, "Наименование", EdCategName));
    ChBoxCategNotWrite = new QCheckBox("Незаписываемая категория", w_.TbShCategCfg);
    ChBoxCategNotWrite->setObjectName("ChBoxCategNotWrite");
    ChBoxUseForNewGrps = new QCheckBox("Использовать для новых групп", w_.TbShCategCfg);
    ChBoxUseForNewGrps->setObjectName("ChBoxUseForNewGrps");
    l->addWidget(ChBoxCategNotWrite);
    l->addWidget(ChBoxUseForNewGrps);
    l->addStretch();
    connect(EdCategName, &QLineEdit::textChanged, this, &TJEvsCfgPages::categChanged);
    // The clicked signal comes from the user and not from setChecked, unlike textChanged of the
    // name field above, which also fires when ShowCategory fills the page.
    connect(ChBoxUseForNewGrps, &QCheckBox::clicked, this, &TJEvsCfgPages::categChanged);
    connect(ChBoxCategNotWrite, &QCheckBox::clicked, this, [this] {
        evs::TEvsCateg *c = CurrentCategory();
        if (filling_ || !c)
            return;
        // A partly checked box goes to checked on the first click, so a mixed category becomes
        // fully unwritten. From then on the groups all agree and the third state is switched off,
        // leaving a plain on and off.
        ChBoxCategNotWrite->setTristate(false);
        c->NotWrite = ChBoxCategNotWrite->isChecked();
        // The category's mark overwrites that of its groups in both directions. Clearing it also
        // clears groups that were marked one by one before.
        for (size_t i = 0; i < c->Groups.Count(); ++i)
            c->Groups[i]->NotWrite = c->NotWrite;
        restyleGroupNodes(c);
        modified();
    });
}

void TJEvsCfgPages::buildGroupPage() {
    QWidget *page = w_.TbShGrpCfg;
    auto *l = new QVBoxLayout(page);
    EdGrpName = new QLineEdit(page);
    EdGrpName->setObjectName("EdGrpName");
    // The name is for display: no change signal is connected to this field and groupChanged does
    // not store it. The grey base colour set below makes that visible.
    EdGrpName->setReadOnly(true);
    EdGrpName->setMaxLength(50);
    EdGrpName->setMinimumWidth(260);
    QPalette grey = EdGrpName->palette();
    grey.setColor(QPalette::Base, page->palette().color(QPalette::Window));
    EdGrpName->setPalette(grey);
    l->addLayout(row(page, "Имя", EdGrpName));
    EdGrpDescrp = new QLineEdit(page);
    EdGrpDescrp->setObjectName("EdGrpDescrp");
    EdGrpDescrp->setMaxLength(255);
    EdGrpDescrp->setMinimumWidth(320);
    l->addLayout(row(page, "Описание", EdGrpDescrp));
    auto *font = new QGroupBox(" Шрифт ", page);
    auto *f = new QVBoxLayout(font);
    ChBoxGrpFItallic = new QCheckBox("Курсив", font);
    ChBoxGrpFItallic->setObjectName("ChBoxGrpFItallic");
    ChBoxGrpFBold = new QCheckBox("Полужирный", font);
    ChBoxGrpFBold->setObjectName("ChBoxGrpFBold");
    ChBoxGrpFUnderline = new QCheckBox("Подчёркивание", font);
    ChBoxGrpFUnderline->setObjectName("ChBoxGrpFUnderline");
    for (QCheckBox *c : {ChBoxGrpFItallic, ChBoxGrpFBold, ChBoxGrpFUnderline})
        f->addWidget(c);
    // The panel and button parameters are references to member pointers, so each call both creates
    // the widgets and sets the members that later code uses.
    auto colorRow = [&](QFrame *&panel, QPushButton *&button, const char *pn, const char *bn, const QString &text) {
        panel = new QFrame(font);
        panel->setObjectName(pn);
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        panel->setFixedSize(40, 20);
        button = new QPushButton(text, font);
        button->setObjectName(bn);
        auto *r = new QHBoxLayout;
        r->addWidget(panel);
        r->addWidget(button);
        r->addStretch();
        f->addLayout(r);
        new PanelClick(panel, button);
    };
    colorRow(PnlGrpFColor, BtnGrpFColor, "PnlGrpFColor", "BtnGrpFColor", "Цвет шрифта...");
    colorRow(PnlGrpBkColor, BtnGrpBkColor, "PnlGrpBkColor", "BtnGrpBkColor", "Цвет фона...");
    l->addWidget(font);
    auto *icons = new QHBoxLayout;
    BtnGrpIco = new QPushButton("Иконка...", page);
    BtnGrpIco->setObjectName("BtnGrpIco");
    BtnClrGrpIco = new QPushButton("Очистить иконку", page);
    BtnClrGrpIco->setObjectName("BtnClrGrpIco");
    icons->addWidget(BtnGrpIco);
    icons->addWidget(BtnClrGrpIco);
    icons->addStretch();
    l->addLayout(icons);
    ChBoxGrpUnwritten = new QCheckBox("Незаписываемая группа", page);
    ChBoxGrpUnwritten->setObjectName("ChBoxGrpUnwritten");
    l->addWidget(ChBoxGrpUnwritten);
    l->addStretch();

    // These signals also fire when ShowGroup fills the fields; groupChanged tells the cases apart
    // by filling_.
    connect(EdGrpDescrp, &QLineEdit::textChanged, this, &TJEvsCfgPages::groupChanged);
    for (QCheckBox *c : {ChBoxGrpFItallic, ChBoxGrpFBold, ChBoxGrpFUnderline, ChBoxGrpUnwritten})
        connect(c, &QCheckBox::toggled, this, &TJEvsCfgPages::groupChanged);
    // Shared by both colour buttons; the flag picks the group's background or its font colour. The
    // chosen value goes to the group, the sample panel and the tree item. The lambda holds just
    // this, so the copies kept by the two connections stay valid after the method ends.
    auto pick = [this](bool background) {
        evs::TEvsGroup *g = CurrentGroup();
        if (!g)
            return;
        QColor c = colorOf(background ? g->BkColor : g->Color);
        // On cancel nothing has been changed yet, neither the group nor the panel.
        if (!chooseColor(c))
            return;
        const int value = static_cast<int>(platform::color::fromQColor(c));
        (background ? g->BkColor : g->Color) = value;
        paintPanel(background ? PnlGrpBkColor : PnlGrpFColor, value);
        w_.frameEvtCtgGrps->RestyleItem(w_.frameEvtCtgGrps->ItemOf(g));
        modified();
    };
    connect(BtnGrpFColor, &QPushButton::clicked, this, [pick] { pick(false); });
    connect(BtnGrpBkColor, &QPushButton::clicked, this, [pick] { pick(true); });
    connect(BtnGrpIco, &QPushButton::clicked, this, [this] {
        evs::TEvsGroup *g = CurrentGroup();
        if (!g)
            return;
        QString file = ChooseIconFile ? ChooseIconFile()
                                      : QFileDialog::getOpenFileName(&w_, "Выберите файл иконки", QString(),
                                                                     "Пиктограммы (*.ico)");
        if (file.isEmpty())
            return;
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly))
            return;
        const QByteArray bytes = f.readAll();
        const std::string ico(bytes.constData(), static_cast<size_t>(bytes.size()));
        // The contents are checked before the icon list is touched, so a wrong file leaves the
        // group with its former icon.
        if (!evs::isLoadableIcon(ico)) {
            evs::EvsMessageBox("Файл не является иконкой:\n" + file.toStdString(), "Ошибка!", evs::MB_ICONERROR);
            return;
        }
        evs::TIconList &icons = w_.Config()->Icons;
        // A group without a valid index gets a new place at the end of the list; otherwise its
        // place is overwritten. With three icons and index -1 the new one is added and the index
        // becomes 3. With index 1, icons[1] is replaced and the list stays at three.
        if (g->IconIndex < 0 || size_t(g->IconIndex) >= icons.size()) {
            icons.push_back(ico);
            g->IconIndex = static_cast<int>(icons.size()) - 1;
        } else {
            icons[g->IconIndex] = ico;
        }
        w_.frameEvtCtgGrps->RestyleItem(w_.frameEvtCtgGrps->ItemOf(g));
        modified();
    });
    connect(BtnClrGrpIco, &QPushButton::clicked, this, [this] {
        if (evs::TEvsGroup *g = CurrentGroup()) {
            // Only the reference is cleared. The icon stays in the list, because removing it would
            // shift the indexes that other groups hold.
            g->IconIndex = -1;
            w_.frameEvtCtgGrps->RestyleItem(w_.frameEvtCtgGrps->ItemOf(g));
            modified();
        }
    });
}

void TJEvsCfgPages::buildAliasPage() {
    QWidget *page = w_.TbShAliasCfg;
    auto *l = new QVBoxLayout(page);
    EdClntAlias = new QLineEdit(page);
    EdClntAlias->setObjectName("EdClntAlias");
    EdClntAlias->setMinimumWidth(240);
    EdClntAddr = new QLineEdit(page);
    EdClntAddr->setObjectName("EdClntAddr");
    // Limits typing to digits and dots but does not require a complete address. Text set by
    // ShowAlias is not held to the validator.
    EdClntAddr->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9.]*"), EdClntAddr));
    l->addLayout(row(page, "Псевдоним", EdClntAlias));
    l->addLayout(row(page, "IP-адрес клиента", EdClntAddr));
    l->addStretch();
    connect(EdClntAlias, &QLineEdit::textChanged, this, &TJEvsCfgPages::aliasChanged);
    connect(EdClntAddr, &QLineEdit::textChanged, this, &TJEvsCfgPages::aliasChanged);
}

void TJEvsCfgPages::connectActions() {
    // The actions belong to the window; this object supplies what they do. Several handlers serve
    // two actions and are told apart by a flag.
    connect(w_.actAddDB, &QAction::triggered, this, &TJEvsCfgPages::actAddDBExecute);
    connect(w_.actDelDB, &QAction::triggered, this, &TJEvsCfgPages::actDelDBExecute);
    connect(w_.actAddCtg, &QAction::triggered, this, &TJEvsCfgPages::actAddCtgExecute);
    connect(w_.actAddGrp, &QAction::triggered, this, &TJEvsCfgPages::actAddGrpExecute);
    connect(w_.actDel, &QAction::triggered, this, &TJEvsCfgPages::actDelExecute);
    connect(w_.actAddAlias, &QAction::triggered, this, &TJEvsCfgPages::actAddAliasExecute);
    connect(w_.actDelAlias, &QAction::triggered, this, &TJEvsCfgPages::actDelAliasExecute);
    connect(w_.actClearGrp, &QAction::triggered, this, [this] { actClearGrpExecute(false); });
    connect(w_.actClearAllGrps, &QAction::triggered, this, [this] { actClearGrpExecute(true); });
    connect(w_.actSynchroWMain, &QAction::triggered, this, [this] { actSynchroExecute(true); });
    connect(w_.actSynchroWReserv, &QAction::triggered, this, [this] { actSynchroExecute(false); });
    connect(w_.actDBBackup, &QAction::triggered, this, [this] { actBackupRestoreExecute(true); });
    connect(w_.actDBRestore, &QAction::triggered, this, [this] { actBackupRestoreExecute(false); });
    connect(w_.actMakeArchDB, &QAction::triggered, this, &TJEvsCfgPages::actMakeArchDBExecute);
    connect(w_.actDBDaysStat, &QAction::triggered, this, &TJEvsCfgPages::actDBDaysStatExecute);
    // "Экспорт событий" / "в новую БД": the list's rows in display order.
    w_.MExpNewDB->setEnabled(true);
    connect(w_.MExpNewDB, &QAction::triggered, this, [this] {
        // The vector holds pointers to the model's events, not copies, so the model must keep its
        // rows until the dialog call returns. The index in the vector equals the row number.
        std::vector<const evs::TEvsEvent *> rows;
        for (int r = 0; r < w_.ListModel->rowCount(); ++r)
            rows.push_back(&w_.ListModel->Event(r));
        ShowExportToDBDialog(*w_.Config(), rows, w_.SelectedMask(), &w_);
    });
    w_.actDBDaysStat->setVisible(true);

    PopupDB = new QMenu(&w_);
    PopupDB->setObjectName("PopupDB");
    QMenu *sync = PopupDB->addMenu("Синхронизация");
    // The menu uses the window's own actions, so enabling or disabling one there shows up here
    // too.
    sync->addAction(w_.actSynchroWMain);
    sync->addAction(w_.actSynchroWReserv);
    PopupDB->addAction(w_.actDBBackup);
    PopupDB->addAction(w_.actDBRestore);
    PopupDB->addSeparator();
    PopupDB->addAction(w_.actDBDaysStat);
    PopupDB->addAction(w_.actMakeArchDB);
    QTreeWidget *dbs = w_.frameEvtDBs->ElTrDBs;
    dbs->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(dbs, &QWidget::customContextMenuRequested, this, [this, dbs](const QPoint &pos) {
        QTreeWidgetItem *item = dbs->itemAt(pos);
        // A top-level item is a database and a child is a station, and this menu is meant for
        // databases. The actions themselves work on the tree's current item.
        if (w_.SettingsMode() && item && !item->parent())
            PopupDB->popup(dbs->viewport()->mapToGlobal(pos));
    });
    QMenu *grps = new QMenu(&w_);
    grps->addAction(w_.actClearGrp);
    grps->addAction(w_.actClearAllGrps);
    QTreeWidget *ctg = w_.frameEvtCtgGrps->ElTrCtgGrp;
    ctg->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ctg, &QWidget::customContextMenuRequested, this, [this, ctg, grps](const QPoint &pos) {
        if (w_.SettingsMode())
            grps->popup(ctg->viewport()->mapToGlobal(pos));
    });
}

// ---- the current item ----

evs::TDBEvents *TJEvsCfgPages::CurrentDB() const {
    // Gives null when nothing is selected and also when a station is, since the object behind a
    // child item has another type. The parent test is what makes the cast in itemData valid.
    QTreeWidgetItem *i = w_.frameEvtDBs->ElTrDBs->currentItem();
    return i && !i->parent() ? evf::itemData<evs::TDBEvents>(i) : nullptr;
}

evs::TEvsCateg *TJEvsCfgPages::CurrentCategory() const {
    // Categories are top-level items and groups their children. CurrentCategory and CurrentGroup
    // test the parent in opposite ways, so at most one of them is not null.
    QTreeWidgetItem *i = w_.frameEvtCtgGrps->ElTrCtgGrp->currentItem();
    return i && !i->parent() ? evf::itemData<evs::TEvsCateg>(i) : nullptr;
}

evs::TEvsGroup *TJEvsCfgPages::CurrentGroup() const {
    QTreeWidgetItem *i = w_.frameEvtCtgGrps->ElTrCtgGrp->currentItem();
    return i && i->parent() ? evf::itemData<evs::TEvsGroup>(i) : nullptr;
}

int TJEvsCfgPages::CurrentAlias() const {
    // An alias has no pointer in its item; the row number is used as the index into Aliases.Items.
    // Tree and list must therefore keep the same order. No current item gives -1.
    QTreeWidget *t = w_.frameEvtClntAliases->ElTrAliases;
    return t->currentItem() ? t->indexOfTopLevelItem(t->currentItem()) : -1;
}

void TJEvsCfgPages::ShowCurrent() {
    // Raised here and again in the Show methods. A counter is used rather than a flag because the
    // calls nest: 0, 1, 2 and back to 1, so the page still counts as being filled after the inner
    // method ends.
    ++filling_;
    switch (w_.PgControl->currentIndex()) {
    case 0:
        if (evs::TDBEvents *db = CurrentDB())
            ShowDB(db);
        break;
    case 1:
        // A group is tried first. When a category is current, CurrentGroup is null and the
        // category page is filled instead.
        if (evs::TEvsGroup *g = CurrentGroup())
            ShowGroup(g);
        else if (evs::TEvsCateg *c = CurrentCategory())
            ShowCategory(c);
        break;
    case 4: {
        const int i = CurrentAlias();
        if (i >= 0 && size_t(i) < w_.Config()->Aliases.Items.size())
            ShowAlias(&w_.Config()->Aliases.Items[i]);
        break;
    }
    default:
        break;
    }
    --filling_;
    // Runs after the counter is lowered, and also when nothing was shown, so the actions match an
    // empty selection too.
    w_.UpdateControls();
}

void TJEvsCfgPages::ShowDB(evs::TDBEvents *db) {
    // Without this guard the first setText would run dbValuesChanged, which copies all the fields.
    // The numbers still on the page from the previous database would then be written into this
    // one.
    ++filling_;
    EdDBName->setText(QString::fromStdString(db->Name));
    const bool isDefault = db == w_.Config()->DBs.DefaultDB;
    // The default database has its box checked and locked; another one has it clear and available,
    // ready to take over the mark.
    ChBoxDBDefault->setChecked(isDefault);
    ChBoxDBDefault->setEnabled(!isDefault);
    frameIBMainCfg->LoadFromDBObject(*db->DBPair.MainDB);
    ChBoxAutoCreateDBFile->setChecked(db->AutoCreate);
    ChBoxLimStorgTime->setChecked(db->DBPair.LimitStorage);
    // Set directly, because toggled fires only when the checked state changes. Going from one
    // limited database to another would send no signal. SetCfgEnabled is called below for the same
    // reason.
    RxSpEdStrgDays->setEnabled(db->DBPair.LimitStorage);
    LblDays->setEnabled(db->DBPair.LimitStorage);
    RxSpEdStrgDays->setValue(db->DBPair.StorageDays);
    RxSpEdMaxBufSize->setValue(db->DBPair.MaxBufferEvents);
    EdReserveFile->setText(QString::fromStdString(db->DBPair.ReserveFile));
    RxSpEdRFileMaxSize->setValue(db->DBPair.ReserveFileMaxSize);
    ChBoxReserv->setChecked(db->DBPair.Reserving);
    frameIBReservCfg->LoadFromDBObject(*db->DBPair.ReserveDB);
    frameIBReservCfg->SetCfgEnabled(db->DBPair.Reserving);
    ChBoxCreateArchives->setChecked(db->CreateArchives);
    frameDBArchCfg->LoadFromArchiveCfg(db->ArchiveCfg);
    frameDBArchCfg->SetCfgEnabled(db->CreateArchives);
    const QString guid = QString::fromStdString("GUID=" + evs::guidText(db->GUID));
    LblDBGuid->setText(guid);
    LblDBGuid->setToolTip(guid);
    --filling_;
}

void TJEvsCfgPages::ShowCategory(evs::TEvsCateg *c) {
    ++filling_;
    EdCategName->setText(QString::fromStdString(c->Name));
    // The third state appears when the category itself is written but holds some unwritten groups.
    // With three groups, one of them unwritten, the box shows partly checked; with none it is
    // plainly clear.
    const bool partly = !c->NotWrite && c->Groups.CountNotWrite() > 0;
    ChBoxCategNotWrite->setTristate(partly);
    ChBoxCategNotWrite->setCheckState(c->NotWrite ? Qt::Checked : partly ? Qt::PartiallyChecked : Qt::Unchecked);
    const bool forNew = w_.Config()->Categs.CategForNewGroups == c;
    ChBoxUseForNewGrps->setChecked(forNew);
    // The mark for new groups can be taken over by another category but not switched off here, so
    // the box is locked on the category that has it.
    ChBoxUseForNewGrps->setEnabled(!forNew);
    --filling_;
}

void TJEvsCfgPages::ShowGroup(evs::TEvsGroup *g) {
    ++filling_;
    EdGrpName->setText(QString::fromStdString(g->Name));
    EdGrpDescrp->setText(QString::fromStdString(g->Descrp));
    ChBoxGrpFItallic->setChecked(g->Italic);
    ChBoxGrpFBold->setChecked(g->Bold);
    ChBoxGrpFUnderline->setChecked(g->Underline);
    paintPanel(PnlGrpFColor, g->Color);
    paintPanel(PnlGrpBkColor, g->BkColor);
    ChBoxGrpUnwritten->setChecked(g->NotWrite);
    // Under an unwritten category the group's own mark is fixed, so it cannot be changed here. A
    // group without a category keeps the box enabled.
    ChBoxGrpUnwritten->setEnabled(!(g->Categ && g->Categ->NotWrite));
    --filling_;
}

void TJEvsCfgPages::ShowAlias(evs::TEvsClntAlias *a) {
    ++filling_;
    EdClntAlias->setText(QString::fromStdString(a->Alias));
    EdClntAddr->setText(QString::fromStdString(a->IPAddr));
    --filling_;
}

// ---- edits ----

void TJEvsCfgPages::modified() {
    // Enables saving and writes nothing. By this time the edit is already in the configuration in
    // memory.
    w_.actSave->setEnabled(true);
}

void TJEvsCfgPages::dbValuesChanged() {
    evs::TDBEvents *db = CurrentDB();
    // Leaves when the signal comes from filling the page, or when no database is current, such as
    // when a station is selected.
    if (filling_ || !db)
        return;
    // One slot serves several widgets and copies all their values, whichever one changed. This
    // works because the page always holds the full set of the current database's values when
    // filling_ is zero.
    db->Name = EdDBName->text().toStdString();
    db->AutoCreate = ChBoxAutoCreateDBFile->isChecked();
    db->DBPair.StorageDays = RxSpEdStrgDays->value();
    db->DBPair.MaxBufferEvents = RxSpEdMaxBufSize->value();
    db->DBPair.ReserveFile = EdReserveFile->text().toStdString();
    db->DBPair.ReserveFileMaxSize = RxSpEdRFileMaxSize->value();
    // The tree shows the name as well, so the item follows each keystroke.
    if (QTreeWidgetItem *item = w_.frameEvtDBs->ItemOf(db))
        item->setText(0, EdDBName->text());
    modified();
}

void TJEvsCfgPages::categChanged() {
    evs::TEvsCateg *c = CurrentCategory();
    if (filling_ || !c)
        return;
    c->Name = EdCategName->text().toStdString();
    // Only switching on is handled. The mark is a single pointer in the configuration, so setting
    // it here takes it from the former category without further steps.
    if (ChBoxUseForNewGrps->isChecked()) {
        w_.Config()->Categs.CategForNewGroups = c;
        ChBoxUseForNewGrps->setEnabled(false);
    }
    w_.frameEvtCtgGrps->RestyleItem(w_.frameEvtCtgGrps->ItemOf(c));
    modified();
}

void TJEvsCfgPages::groupChanged() {
    evs::TEvsGroup *g = CurrentGroup();
    if (filling_ || !g)
        return;
    // The name is left out, as its field is read-only. The other values are copied together,
    // whichever widget sent the signal.
    g->Descrp = EdGrpDescrp->text().toStdString();
    g->Italic = ChBoxGrpFItallic->isChecked();
    g->Bold = ChBoxGrpFBold->isChecked();
    g->Underline = ChBoxGrpFUnderline->isChecked();
    g->NotWrite = ChBoxGrpUnwritten->isChecked();
    w_.frameEvtCtgGrps->RestyleItem(w_.frameEvtCtgGrps->ItemOf(g));
    modified();
}

void TJEvsCfgPages::aliasChanged() {
    const int i = CurrentAlias();
    evs::TListEvsClntAlias &aliases = w_.Config()->Aliases;
    // The index comes from the tree, so it is checked against the list before use.
    if (filling_ || i < 0 || size_t(i) >= aliases.Items.size())
        return;
    aliases.Items[i].Alias = EdClntAlias->text().toStdString();
    aliases.Items[i].IPAddr = EdClntAddr->text().toStdString();
    // The row is updated in place instead of calling fillAliases, which would clear the tree and
    // rewrite the field while the user types.
    QTreeWidgetItem *item = w_.frameEvtClntAliases->ElTrAliases->topLevelItem(i);
    item->setText(0, EdClntAlias->text());
    item->setText(1, EdClntAddr->text());
    // Set at each point in this code that changes the alias list: edit, add, delete and move.
    aliases.Loaded = true;
    modified();
}

void TJEvsCfgPages::restyleGroupNodes(evs::TEvsCateg *c) {
    // The groups are redrawn along with the category, since a change of its mark has just been
    // copied to them.
    QTreeWidgetItem *top = w_.frameEvtCtgGrps->ItemOf(c);
    w_.frameEvtCtgGrps->RestyleItem(top);
    if (top)
        for (int i = 0; i < top->childCount(); ++i)
            w_.frameEvtCtgGrps->RestyleItem(top->child(i));
}

bool TJEvsCfgPages::chooseColor(QColor &color) {
    // The hook stands in for the dialog and follows the same contract: true means that the colour
    // passed in was replaced. In the dialog path a cancel leaves it as it was.
    if (ChooseColor)
        return ChooseColor(color);
    const QColor c = QColorDialog::getColor(color, &w_);
    if (!c.isValid())
        return false;
    color = c;
    return true;
}

// ---- databases ----

void TJEvsCfgPages::actAddDBExecute() {
    evs::TEvsConfig &cfg = *w_.Config();
    evs::TDBEvents *db = cfg.DBs.Add(cfg.ProjectFile, cfg.LocalStationId);
    // The identifier is set first, because the path of the temporary file is made from it.
    db->GUID = QUuid::createUuid();
    db->Name = cfg.DBs.NewDBName();
    const std::string guid = evs::guidText(db->GUID);
    // Cuts off the first and last character of the identifier's text, so 38 characters leave 36
    // for the folder name. A folder per identifier keeps the temporary files of different
    // databases apart, even if their names are equal.
    db->DBPair.ReserveFile = "JEvents\\Buffer\\" + guid.substr(1, guid.size() - 2) + "\\JEvents.jdb";
    db->ArchiveCfg.SetDefaults(evs::projectFolder(cfg.ProjectFile), cfg.LocalStationId);
    QTreeWidget *t = w_.frameEvtDBs->ElTrDBs;
    auto *item = new QTreeWidgetItem(t, {QString::fromStdString(db->Name)});
    // Must come before setCurrentItem, which leads through ShowCurrent to CurrentDB and reads this
    // pointer. The entry's values are complete by then too, so the page shows them at once.
    setItemObject(item, db);
    item->setIcon(0, w_.frameEvtDBs->ImgLstDBs.value(0));
    w_.frameEvtDBs->ElTrDBs->SetCheckable(item, Qt::Unchecked);
    item->setExpanded(true);
    t->setCurrentItem(item);
    t->scrollToItem(item);
    t->setFocus();
    w_.UpdateStatusBar();
    modified();
}

void TJEvsCfgPages::actDelDBExecute() {
    evs::TEvsConfig &cfg = *w_.Config();
    evs::TDBEvents *db = CurrentDB();
    // The default database is never removed here, because stations of a deleted database are
    // handed over to it below.
    if (!db || db == cfg.DBs.DefaultDB)
        return;
    bool files = false;
    if (DelDBDlg(files, &w_) != QDialog::Accepted)
        return;
    if (files) {
        // Returns whether the deletion may go on: true on success, and after an error when the
        // user agrees to continue.
        auto drop = [](evs::TDBObject &o, const char *what) {
            try {
                o.DeleteDBFile();
            } catch (const std::exception &e) {
                return evs::EvsMessageBox(std::string(what) + e.what() + "\n\nПродолжить?", "Внимание!",
                                          evs::MB_YESNO | evs::MB_ICONQUESTION) == evs::IDYES;
            }
            return true;
        };
        // A refusal ends the method before the entry, its stations or its tree item are touched.
        if (!drop(*db->DBPair.MainDB, "Произошла ошибка при удалении файла БД:\n"))
            return;
        if (db->DBPair.Reserving && !drop(*db->DBPair.ReserveDB, "Произошла ошибка при удалении файла резервной БД:\n"))
            return;
    }
    // The item goes while the database object still exists. Deleting it can move the selection and
    // start ShowCurrent, and no item may be left pointing to a removed object.
    delete w_.frameEvtDBs->ItemOf(db);
    bool moved = false;
    // Stations are pointed at the default database before the entry is removed, so none keeps a
    // pointer to an object that is gone.
    for (evs::TJStation &s : cfg.Stations.Items)
        if (s.DB == db) {
            s.DB = cfg.DBs.DefaultDB;
            moved = true;
        }
    cfg.DBs.Remove(db);
    // The default database's branch is rebuilt only if it has gained stations.
    if (moved && cfg.DBs.DefaultDB)
        w_.frameEvtDBs->RebuildStations(w_.frameEvtDBs->ItemOf(cfg.DBs.DefaultDB));
    w_.UpdateStatusBar();
    modified();
    // Fills the page for the item that is current now, in place of the deleted database's values.
    ShowCurrent();
}

// A drop is possible only on another top-level item, that is on a database. A station may go to
// any database but the one it is already under; a database may go on any other, which moves it in
// the order.
bool TJEvsCfgPages::CanDropDB(QTreeWidgetItem *source, QTreeWidgetItem *target) const {
    if (!w_.SettingsMode() || !source || !target || target->parent() || target == source)
        return false;
    return !(source->parent() && source->parent() == target);
}

void TJEvsCfgPages::DropDB(QTreeWidgetItem *source, QTreeWidgetItem *target) {
    // Checked here as well as in eventFilter, so a direct call with unsuitable items changes
    // nothing. The casts below rely on it.
    if (!CanDropDB(source, target))
        return;
    evs::TEvsConfig &cfg = *w_.Config();
    evs::TDBEvents *to = evf::itemData<evs::TDBEvents>(target);
    QTreeWidget *t = w_.frameEvtDBs->ElTrDBs;
    if (source->parent()) {
        auto *station = evf::itemData<evs::TJStation>(source);
        station->DB = to;
        // The old item is dropped and the target's children are built anew from the stations' DB
        // pointers. For this the pointer must already be changed.
        delete source;
        w_.frameEvtDBs->RebuildStations(target);
        // The rebuild made new items, so the moved station is found again by its object and
        // selected.
        for (int i = 0; i < target->childCount(); ++i)
            if (evf::itemData<evs::TJStation>(target->child(i)) == station) {
                t->setCurrentItem(target->child(i));
                t->scrollToItem(target->child(i));
            }
    } else {
        evs::TDBEvents *from = evf::itemData<evs::TDBEvents>(source);
        // Both positions are taken before anything moves. For A, B, C with A dropped on C they are
        // 0 and 2: taking A leaves B, C, and inserting at 2 gives B, C, A. Dropping C on A gives
        // C, A, B.
        const int a = cfg.DBs.IndexOf(from), b = cfg.DBs.IndexOf(to);
        cfg.DBs.Move(size_t(a), size_t(b));
        // An item loses its expanded state when taken out of the tree, so it is remembered and put
        // back.
        const bool expanded = source->isExpanded();
        t->takeTopLevelItem(t->indexOfTopLevelItem(source));
        t->insertTopLevelItem(b, source);
        source->setExpanded(expanded);
        t->setCurrentItem(source);
    }
    modified();
}

// ---- categories and groups ----

void TJEvsCfgPages::actAddCtgExecute() {
    evs::TEvsConfig &cfg = *w_.Config();
    evs::TEvsCateg *c = cfg.Categs.Add(cfg.Categs.NewCategName());
    QTreeWidget *t = w_.frameEvtCtgGrps->ElTrCtgGrp;
    auto *item = new QTreeWidgetItem(t);
    // The object is attached before the item is restyled and made current, as both steps look at
    // the item's category.
    setItemObject(item, c);
    w_.frameEvtCtgGrps->ElTrCtgGrp->SetCheckable(item, Qt::Unchecked);
    w_.frameEvtCtgGrps->RestyleItem(item);
    t->setCurrentItem(item);
    t->scrollToItem(item);
    t->setFocus();
    w_.UpdateStatusBar();
    modified();
}

void TJEvsCfgPages::refreshCategState(QTreeWidgetItem *categItem) {
    if (!categItem)
        return;
    int checked = 0;
    for (int i = 0; i < categItem->childCount(); ++i)
        checked += categItem->child(i)->checkState(0) == Qt::Checked;
    // Zero is tested first, so a category without groups comes out unchecked even though its count
    // also equals the number of children. Two checked out of three gives the partly checked state.
    const Qt::CheckState s = checked == 0                         ? Qt::Unchecked
                             : checked == categItem->childCount() ? Qt::Checked
                                                                  : Qt::PartiallyChecked;
    w_.frameEvtCtgGrps->ElTrCtgGrp->SetCheckQuietly(categItem, s);
}

void TJEvsCfgPages::actAddGrpExecute() {
    evs::TEvsConfig &cfg = *w_.Config();
    // The new group goes into the current category or, when a group is selected, into the category
    // of that group. With neither there is nowhere to put it.
    evs::TEvsCateg *c = CurrentCategory();
    if (!c)
        if (evs::TEvsGroup *g = CurrentGroup())
            c = g->Categ;
    if (!c)
        return;
    // Takes the lowest free number across all categories: with NEWGROUP_1 and NEWGROUP_3 in use
    // the result is NEWGROUP_2. The search ends before the group is added, so it cannot find
    // itself.
    int n = 1;
    while (cfg.Categs.FindGroupByName("NEWGROUP_" + std::to_string(n)))
        ++n;
    evs::TEvsGroup *g = c->Groups.Add(c);
    g->Name = "NEWGROUP_" + std::to_string(n);
    g->Descrp = g->Name;
    QTreeWidgetItem *top = w_.frameEvtCtgGrps->ItemOf(c);
    auto *item = new QTreeWidgetItem(top);
    setItemObject(item, g);
    w_.frameEvtCtgGrps->ElTrCtgGrp->SetCheckable(item, Qt::Unchecked);
    w_.frameEvtCtgGrps->RestyleItem(item);
    // The new group starts unchecked, so a category with two of two checked changes to two of
    // three and becomes partly checked.
    refreshCategState(top);
    QTreeWidget *t = w_.frameEvtCtgGrps->ElTrCtgGrp;
    top->setExpanded(true);
    t->setCurrentItem(item);
    t->scrollToItem(item);
    t->setFocus();
    w_.UpdateStatusBar();
    modified();
}

void TJEvsCfgPages::actDelExecute() {
    evs::TEvsConfig &cfg = *w_.Config();
    QTreeWidgetItem *item = w_.frameEvtCtgGrps->ElTrCtgGrp->currentItem();
    if (!item)
        return;
    evs::TEvsGroup *g = CurrentGroup();
    // One of the two is set: a group, or the category when a top-level item is current. The rest
    // of the method branches on g alone.
    evs::TEvsCateg *c = g ? nullptr : CurrentCategory();
    std::string question = "Удалить ";
    if (g)
        question += "группу событий '" + g->Descrp + "'";
    else
        question += "категорию '" + c->Name + "'" +
                    (c->Groups.Count() ? std::string(" и все входящие в неё группы событий") : std::string());
    if (evs::EvsMessageBox(question + "?", "Подтвердите удаление",
                           evs::MB_YESNOCANCEL | evs::MB_ICONQUESTION | evs::MB_DEFBUTTON2) != evs::IDYES)
        return;
    // Names are collected while the objects still exist, because the database rows are found by
    // group name. For a category that means one name per group in it.
    std::vector<std::string> names;
    if (g)
        names.push_back(g->Name);
    else
        for (size_t i = 0; i < c->Groups.Count(); ++i)
            names.push_back(c->Groups[i]->Name);
    if (!names.empty()) {
        for (size_t i = 0; i < cfg.DBs.Count(); ++i) {
            evs::TDBEvents *db = cfg.DBs[i];
            // Databases that are unchecked or cannot be connected are passed over, and their rows
            // stay as they are.
            if (!db->Checked || !db->DBPair.ConnectAll())
                continue;
            QApplication::setOverrideCursor(Qt::WaitCursor);
            try {
                // The names are deleted in one transaction per database, so a database loses
                // either all of these groups or none. The name is passed as a parameter in code
                // page 1251, not as the program's own text.
                db->DBPair.StartTransactions();
                for (const std::string &name : names)
                    db->DBPair.ExecSQLOnAll("DELETE FROM GROUPS_LIST WHERE GROUP_NAME = ?", {platform::toCp1251(name)});
                db->DBPair.CommitAll();
                QApplication::restoreOverrideCursor();
            } catch (const std::exception &e) {
                // Rolls back before the message opens, so no transaction stays open while the box
                // waits. The loop then goes on with the next database, and the group still leaves
                // the configuration.
                db->DBPair.RollbackAll();
                QApplication::restoreOverrideCursor();
                evs::EvsMessageBox("Ошибка при удалении группы из БД\n'" + db->Name + "':\n" + e.what(), "Ошибка!",
                                   evs::MB_ICONERROR);
            }
        }
    }
    // The parent is read before the item is deleted. For a category it is null, which
    // refreshCategState accepts.
    QTreeWidgetItem *parent = item->parent();
    delete item;
    // Take hands over ownership of the group and reset destroys it. The tree item was deleted just
    // before, so no item points to the dead object.
    if (g)
        g->Categ->Groups.Take(g).reset();
    else
        cfg.Categs.Remove(c);
    refreshCategState(parent);
    modified();
    w_.UpdateStatusBar();
    w_.UpdateControls();
    ShowCurrent();
}

bool TJEvsCfgPages::CanDropGroup(QTreeWidgetItem *source, QTreeWidgetItem *target) const {
    if (!w_.SettingsMode() || !source || !target || source == target)
        return false;
    if (!source->parent()) // a category only on another category
        return !target->parent();
    // A group may be dropped on any other group, also in another category, or on a category other
    // than its own. Dropping on its own category is refused.
    return target->parent() || target != source->parent();
}

void TJEvsCfgPages::DropGroup(QTreeWidgetItem *source, QTreeWidgetItem *target) {
    if (!CanDropGroup(source, target))
        return;
    evs::TEvsConfig &cfg = *w_.Config();
    QTreeWidget *t = w_.frameEvtCtgGrps->ElTrCtgGrp;
    if (!source->parent()) {
        auto *from = evf::itemData<evs::TEvsCateg>(source);
        auto *to = evf::itemData<evs::TEvsCateg>(target);
        // Works like the move of a database: both positions are read first, then the configuration
        // and the tree get the same change.
        const int a = cfg.Categs.IndexOf(from), b = cfg.Categs.IndexOf(to);
        cfg.Categs.Move(size_t(a), size_t(b));
        const bool expanded = source->isExpanded();
        t->takeTopLevelItem(t->indexOfTopLevelItem(source));
        t->insertTopLevelItem(b, source);
        source->setExpanded(expanded);
        t->setCurrentItem(source);
        modified();
        return;
    }
    auto *g = evf::itemData<evs::TEvsGroup>(source);
    QTreeWidgetItem *oldParent = source->parent();
    // A drop on a group means the category of that group; a drop on a category means the category
    // itself.
    QTreeWidgetItem *newParent = target->parent() ? target->parent() : target;
    auto *to = evf::itemData<evs::TEvsCateg>(newParent);
    evs::TEvsCateg *from = g->Categ;
    // Ownership is held here between the two lists. The object does not move in memory, so g and
    // the pointer in the tree item stay valid.
    std::unique_ptr<evs::TEvsGroup> owned = from->Groups.Take(g);
    oldParent->removeChild(source);
    // Read after the group has left its old list, so the position fits the shortened list and the
    // group lands before the target. For A, B, C with A dropped on C the list is B, C, the
    // position 1 and the result B, A, C. On a category the group becomes the first.
    const int pos = target->parent() ? to->Groups.IndexOf(evf::itemData<evs::TEvsGroup>(target)) : 0;
    to->Groups.Insert(size_t(std::max(pos, 0)), std::move(owned));
    // The same position is used in the tree, which keeps item order and list order equal.
    newParent->insertChild(std::max(pos, 0), source);
    if (to != from) {
        g->Categ = to;
        // An unwritten category passes its mark on to the group. Moving to a written category does
        // not clear the mark the group already has.
        if (to->NotWrite)
            g->NotWrite = true;
        w_.frameEvtCtgGrps->RestyleItem(source);
        // The old category has lost a check box and the new one has gained one, so both counts are
        // taken again. A move within one category changes neither.
        refreshCategState(oldParent);
        refreshCategState(newParent);
    }
    newParent->setExpanded(true);
    t->setCurrentItem(source);
    t->scrollToItem(source);
    ShowCurrent();
    modified();
}

// ---- aliases ----

void TJEvsCfgPages::fillAliases(int select) {
    QTreeWidget *t = w_.frameEvtClntAliases->ElTrAliases;
    // Clearing and selecting fire currentItemChanged, and the page may be filled on the way. The
    // raised counter keeps aliasChanged from writing those texts back.
    ++filling_;
    t->clear();
    w_.frameEvtClntAliases->Fill();
    // An index outside the rows, such as -1 for an empty list, selects nothing.
    if (select >= 0 && select < t->topLevelItemCount()) {
        t->setCurrentItem(t->topLevelItem(select));
        t->scrollToItem(t->topLevelItem(select));
    }
    --filling_;
    ShowCurrent();
}

void TJEvsCfgPages::actAddAliasExecute() {
    evs::TListEvsClntAlias &aliases = w_.Config()->Aliases;
    aliases.Items.push_back({"192.168.0.1", "Новый псевдоним", false});
    aliases.Loaded = true;
    // The new alias is the last one, so its index is the size minus one. The tree is rebuilt from
    // the list before the selection is set.
    fillAliases(static_cast<int>(aliases.Items.size()) - 1);
    w_.frameEvtClntAliases->ElTrAliases->setFocus();
    modified();
}

void TJEvsCfgPages::actDelAliasExecute() {
    evs::TListEvsClntAlias &aliases = w_.Config()->Aliases;
    const int i = CurrentAlias();
    if (i < 0 || size_t(i) >= aliases.Items.size())
        return;
    if (evs::EvsMessageBox("Удалить псевдоним '" + aliases.Items[i].Alias + "'?", "Подтвердите удаление",
                           evs::MB_YESNOCANCEL | evs::MB_ICONQUESTION | evs::MB_DEFBUTTON2) != evs::IDYES)
        return;
    aliases.Items.erase(aliases.Items.begin() + i);
    aliases.Loaded = true;
    // Selects the alias that moved up into the gap, or the new last one. Deleting index 2 of three
    // gives min(2, 1) = 1; deleting the only alias gives -1 and no selection.
    fillAliases(std::min(i, static_cast<int>(aliases.Items.size()) - 1));
    modified();
}

bool TJEvsCfgPages::CanDropAlias(QTreeWidgetItem *source, QTreeWidgetItem *target) const {
    // Aliases form a flat list, so any row can be dropped on any other.
    return w_.SettingsMode() && source && target && source != target;
}

void TJEvsCfgPages::DropAlias(QTreeWidgetItem *source, QTreeWidgetItem *target) {
    if (!CanDropAlias(source, target))
        return;
    QTreeWidget *t = w_.frameEvtClntAliases->ElTrAliases;
    const int a = t->indexOfTopLevelItem(source), b = t->indexOfTopLevelItem(target);
    auto &items = w_.Config()->Aliases.Items;
    // Copied first, as erase destroys the element. With A, B, C and A dropped on C, erasing leaves
    // B, C and inserting at 2 gives B, C, A. The position b never exceeds the shortened size, so
    // the insertion point is valid.
    evs::TEvsClntAlias moved = items[a];
    items.erase(items.begin() + a);
    items.insert(items.begin() + b, moved);
    w_.Config()->Aliases.Loaded = true;
    // The rows are rebuilt from the list rather than moved, and the alias is selected at its new
    // index.
    fillAliases(b);
    modified();
}

// Takes over drag and drop for the three trees. Returning true keeps an event from the view; other
// events and other objects pass through.
bool TJEvsCfgPages::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() != QEvent::DragEnter && event->type() != QEvent::DragMove && event->type() != QEvent::Drop)
        return false;
    QTreeWidget *tree = nullptr;
    for (QTreeWidget *t : {static_cast<QTreeWidget *>(w_.frameEvtDBs->ElTrDBs),
                           static_cast<QTreeWidget *>(w_.frameEvtCtgGrps->ElTrCtgGrp),
                           static_cast<QTreeWidget *>(w_.frameEvtClntAliases->ElTrAliases)})
        if (watched == t->viewport())
            tree = t;
    if (!tree)
        return false;
    // The drag must be accepted on entry whatever is under the pointer, or Qt would send no
    // further move events. The real test follows on each move.
    if (event->type() == QEvent::DragEnter) {
        static_cast<QDragEnterEvent *>(event)->acceptProposedAction();
        return true;
    }
    auto *drop = static_cast<QDropEvent *>(event);
    // The dragged item is taken to be the tree's current one; the data carried by the event is not
    // read. Over empty space the target is null, which the tests refuse.
    QTreeWidgetItem *source = tree->currentItem();
    QTreeWidgetItem *target = tree->itemAt(drop->position().toPoint());
    bool ok = false;
    if (tree == w_.frameEvtDBs->ElTrDBs)
        ok = CanDropDB(source, target);
    else if (tree == w_.frameEvtCtgGrps->ElTrCtgGrp)
        ok = CanDropGroup(source, target);
    else
        ok = CanDropAlias(source, target);
    if (event->type() == QEvent::DragMove) {
        // This answer sets the pointer shape during the drag and decides whether a release here
        // arrives as a drop.
        if (ok)
            drop->acceptProposedAction();
        else
            drop->ignore();
        return true;
    }
    // The move is made here; Qt's own move is refused.
    drop->setDropAction(Qt::IgnoreAction);
    // With the action set to ignore, the view does not see a finished move when the drag ends.
    // Otherwise it would remove the dragged row itself, and the item placed below would be lost.
    drop->accept();
    if (ok) {
        if (tree == w_.frameEvtDBs->ElTrDBs)
            DropDB(source, target);
        else if (tree == w_.frameEvtCtgGrps->ElTrCtgGrp)
            DropGroup(source, target);
        else
            DropAlias(source, target);
    }
    return true;
}

// ---- database tools ----

void TJEvsCfgPages::actClearGrpExecute(bool allGroups) {
    evs::TEvsGroup *g = allGroups ? nullptr : CurrentGroup();
    // A null group stands for all groups in the call below, so a missing selection must stop here
    // and not be passed on as null.
    if (!allGroups && !g)
        return;
    ShowClearEventsDialog(*w_.Config(), g, w_.Today(), &w_);
}

void TJEvsCfgPages::actSynchroExecute(bool toReserve) {
    evs::TDBEvents *db = CurrentDB();
    if (!db)
        return;
    const std::string q =
        toReserve ? "Синхронизировать резервную БД с основной?" : "Синхронизировать основную БД с резервной?";
    if (evs::EvsMessageBox(q, "Подтвердите синхронизацию", evs::MB_YESNOCANCEL | evs::MB_ICONQUESTION) != evs::IDYES)
        return;
    // The first database is the source and the second is overwritten from it, so the direction
    // follows from the order. The flag tells the dialog which of the two directions it is.
    const bool done = toReserve ? SynchronizeEventsDB(*db->DBPair.MainDB, *db->DBPair.ReserveDB, true, &w_)
                                : SynchronizeEventsDB(*db->DBPair.ReserveDB, *db->DBPair.MainDB, false, &w_);
    // The window's groups are read again only if the work was done and this database is among the
    // checked ones.
    if (done && db->Checked)
        w_.actUpdateGrpsExecute();
}

void TJEvsCfgPages::actBackupRestoreExecute(bool backup) {
    evs::TDBEvents *db = CurrentDB();
    if (!db)
        return;
    // A backup does not change the database's contents, so the groups are refreshed after an
    // accepted restore alone, and only for a checked database.
    if (ShowBackupRestoreDialog(*db, backup, &w_) == QDialog::Accepted && !backup && db->Checked)
        w_.actUpdateGrpsExecute();
}

void TJEvsCfgPages::actDBDaysStatExecute() {
    if (evs::TDBEvents *db = CurrentDB())
        DBDaysStatDlg(*db, &w_);
}

void TJEvsCfgPages::actMakeArchDBExecute() {
    // Serves both the menu action and the button on the archive page. Without a current database
    // it does nothing.
    if (evs::TDBEvents *db = CurrentDB())
        MakeArchCopyDlg(*w_.Config(), *db, &w_);
}

} // namespace jev
