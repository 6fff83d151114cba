/*
 * Builds the configurator's small modal forms in code and connects their buttons to accept, reject
 * or a driver call. The constructors only lay out widgets; the caller fills the edits, runs the
 * dialog and reads the edits back, and nothing here checks the entered text. Forms that register
 * themselves as owner window do so on their first show and undo it in the destructor, with pushed_
 * keeping the two calls paired. Driver entry points are reached through the MODULE object's F
 * table, where a null pointer means that the driver lacks the function.
 */
#include "CfgDialogs.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScreen>
#include <QVBoxLayout>

namespace {

QString u(const char *text) {
    return QString::fromUtf8(text);
}

// Returns the framed box for the layout and hands the edit out through the reference. The edit is
// a child of the box and the box a child of the dialog, so Qt deletes both with the dialog.
QGroupBox *editGroup(const char *title, QLineEdit *&edit, QWidget *parent, const char *name) {
    auto *box = new QGroupBox(u(title), parent);
    auto *l = new QVBoxLayout(box);
    edit = new QLineEdit(box);
    edit->setObjectName(name);
    l->addWidget(edit);
    return box;
}

QPushButton *button(const char *text, const char *name, QWidget *parent) {
    auto *b = new QPushButton(u(text), parent);
    b->setObjectName(name);
    return b;
}

// Uses the widget's current size, so it has to come after resize or setFixedSize. On a 1920x1040
// desktop area starting at 0,0 a 560x360 dialog lands at 959-279, 519-179, that is 680,340.
// Without a screen the position is left alone.
void centre(QWidget *w) {
    if (QScreen *s = QGuiApplication::primaryScreen())
        w->move(s->availableGeometry().center() - w->rect().center());
}

} // namespace

// ---- TfrmAddCFG

TfrmAddCFG::TfrmAddCFG(const std::vector<MDDInfo> &drivers, QWidget *parent) : QDialog(parent), drivers_(drivers) {
    setObjectName("frmAddCFG");
    setWindowTitle(u("Добавление конфигурации"));
    setProperty("helpContext", 100);
    auto *top = new QVBoxLayout(this);
    top->addWidget(editGroup(" Имя конфигурации ", edName, this, "edName"));
    lvModules = new QTreeWidget(this);
    lvModules->setObjectName("lvModules");
    lvModules->setHeaderLabels({u("Модули доступа к данным"), u("Путь к модулю")});
    lvModules->setColumnWidth(0, 280);
    lvModules->setRootIsDecorated(false);
    lvModules->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvModules->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Rows are added in the order of drivers_ and are not sorted, so a row number is also an index
    // into drivers_. SelectedDriver and ShowAbout depend on this.
    for (const MDDInfo &d : drivers_)
        new QTreeWidgetItem(lvModules, {QString::fromStdString(d.LibraryName), QString::fromStdString(d.LibraryFile)});
    top->addWidget(lvModules, 1);
    auto *buttons = new QHBoxLayout;
    btnAbout = button("О модуле", "btnAbout", this);
    btnOk = button("O&K", "btnOk", this);
    btnCancel = button("О&тмена", "btnCancel", this);
    btnOk->setDefault(true);
    buttons->addWidget(btnAbout);
    buttons->addStretch(1);
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    top->addLayout(buttons);
    resize(560, 360);
    // OK accepts whatever is entered, also an empty name or no selected driver; the caller has to
    // test for -1 from SelectedDriver.
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnAbout, &QPushButton::clicked, this, [this] { ShowAbout(); });
    connect(lvModules, &QTreeWidget::itemDoubleClicked, this, [this] { accept(); });
    centre(this);
}

TfrmAddCFG::~TfrmAddCFG() {
    if (pushed_)
        PopOwnerWindow();
}

void TfrmAddCFG::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    // A dialog can be shown more than once; the flag keeps it to one push, matching the single pop
    // in the destructor.
    if (!pushed_) {
        PushOwnerWindow(this);
        pushed_ = true;
    }
    SelectFirstListItem(lvModules);
    edName->setFocus();
}

int TfrmAddCFG::SelectedDriver() const {
    const QList<QTreeWidgetItem *> sel = lvModules->selectedItems();
    if (sel.isEmpty())
        return -1;
    return lvModules->indexOfTopLevelItem(sel.front());
}

// Borrows the current module object to load the selected driver, runs its about box and then
// deinitialises and unloads it. Does nothing when no row is selected or there is no current
// module.
void TfrmAddCFG::ShowAbout() {
    const int row = SelectedDriver();
    if (row < 0 || static_cast<size_t>(row) >= drivers_.size())
        return;
    MODULE *m = CurrentModule();
    if (!m)
        return;
    const TMddWindow window = WindowHandle(this);
    if (m->InitializeLibrary(drivers_[static_cast<size_t>(row)].LibraryFile)) {
        try {
            if (m->F.ABOUTLIB)
                GuardedCall("AboutLib", [&] { return m->F.ABOUTLIB(window); });
            else
                AddLogLine(109, "В этом модуле отсутствует функция ABOUT", platform::MessageIcon::Error, this);
        } catch (const std::exception &e) {
            AddLogLine(126, e.what());
        }
        // A try block of its own, so that a failed about box is logged and the driver is still
        // deinitialised.
        try {
            GuardedCall("Deinitialize", [&] { return m->F.DEINITIALIZE(window); });
        } catch (const std::exception &e) {
            AddLogLine(126, e.what());
        }
        m->Initialised = false;
    }
    // Runs on both paths, also when InitializeLibrary answered false.
    m->Unload();
}

// ---- TfrmCFGCFG

TfrmCFGCFG::TfrmCFGCFG(QWidget *parent) : QDialog(parent) {
    setObjectName("frmCFGCFG");
    setWindowTitle(u("Настройка конфигурации"));
    setProperty("helpContext", 100);
    auto *top = new QVBoxLayout(this);
    top->addWidget(editGroup(" Имя конфигурации ", edName, this, "edName"));
    auto *buttons = new QHBoxLayout;
    btnOk = button("O&K", "btnOk", this);
    btnCancel = button("Отмена", "btnCancel", this);
    btnOk->setDefault(true);
    buttons->addStretch(1);
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    top->addLayout(buttons);
    resize(360, 120);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    centre(this);
}

TfrmCFGCFG::~TfrmCFGCFG() {
    if (pushed_)
        PopOwnerWindow();
}

void TfrmCFGCFG::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    // Pushed once per object however often it is shown, because the destructor pops only once.
    if (!pushed_) {
        PushOwnerWindow(this);
        pushed_ = true;
    }
}

// ---- TfrmCfgDevice

TfrmCfgDevice::TfrmCfgDevice(MODULE *module, int32_t deviceHandle, QWidget *parent)
    : QDialog(parent), module_(module), device_(deviceHandle) {
    setObjectName("frmCfgDevice");
    setWindowTitle(u("Конфигурирование устройства"));
    setProperty("helpContext", 800);
    auto *top = new QVBoxLayout(this);
    top->addWidget(editGroup("Название устройства", edName, this, "edName"));
    top->addWidget(editGroup("Описание", edDescription, this, "edDescription"));
    auto *buttons = new QHBoxLayout;
    btnConfig = button("Конфигурировать устройство", "btnConfig", this);
    btnOk = button("O&K", "btnOk", this);
    btnCancel = button("О&тмена", "btnCancel", this);
    // Here the driver button is the default, so Enter in an edit opens the driver's window and
    // does not accept the dialog.
    btnConfig->setDefault(true);
    buttons->addWidget(btnConfig);
    buttons->addStretch(1);
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    top->addLayout(buttons);
    setFixedSize(440, 190);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnConfig, &QPushButton::clicked, this, [this] {
        // The button stays enabled without a module or without CONFIGDEVICE; the click then has no
        // effect. The driver's answer is not used.
        if (module_ && module_->F.CONFIGDEVICE)
            module_->F.CONFIGDEVICE(WindowHandle(this), device_);
    });
    centre(this);
}

// ---- TfrmCfgGroup

TfrmCfgGroup::TfrmCfgGroup(QWidget *parent) : QDialog(parent) {
    setObjectName("frmCfgGroup");
    setWindowTitle(u("Конфигурирование группы"));
    setProperty("helpContext", 900);
    auto *top = new QVBoxLayout(this);
    top->addWidget(editGroup("Имя группы", edName, this, "edName"));
    top->addWidget(editGroup("Описание", edDescription, this, "edDescription"));
    auto *buttons = new QHBoxLayout;
    btnOk = button("O&K", "btnOk", this);
    btnCancel = button("О&тмена", "btnCancel", this);
    btnOk->setDefault(true);
    buttons->addStretch(1);
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    top->addLayout(buttons);
    setFixedSize(400, 190);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    centre(this);
}

// ---- TfrmCfgTag

TfrmCfgTag::TfrmCfgTag(MODULE *module, int32_t deviceHandle, int32_t tagHandle, const QString &typeWord,
                       QWidget *parent)
    : QDialog(parent), module_(module), device_(deviceHandle), tag_(tagHandle) {
    setObjectName("frmCfgTag");
    setWindowTitle(u("Конфигурирование %1 тега").arg(typeWord));
    setProperty("helpContext", 200);
    auto *top = new QVBoxLayout(this);
    top->addWidget(editGroup("Имя тега:", edName, this, "edName"));
    top->addWidget(editGroup("Источник", edSource, this, "edSource"));
    // The source is only displayed: its text comes from the driver through ConfigureTag or from
    // the caller, so it can be neither edited nor focused.
    edSource->setEnabled(false);
    edSource->setFocusPolicy(Qt::NoFocus);
    top->addWidget(editGroup("Описание:", edDescription, this, "edDescription"));
    auto *buttons = new QHBoxLayout;
    btnConfig = button("Конфигурировать тег", "btnConfig", this);
    btnOk = button("O&K", "btnOk", this);
    btnCancel = button("О&тмена", "btnCancel", this);
    btnOk->setDefault(true);
    buttons->addWidget(btnConfig);
    buttons->addStretch(1);
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    top->addLayout(buttons);
    setFixedSize(440, 250);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnConfig, &QPushButton::clicked, this, [this] { ConfigureTag(); });
    centre(this);
}

// Any answer other than 0 from CONFIGTAG leaves the shown source as it was. After 0 the name is
// read again, because the driver's window may have changed what the tag points to; without
// GETNAMETAG the old text stays.
void TfrmCfgTag::ConfigureTag() {
    if (!module_ || !module_->F.CONFIGTAG)
        return;
    const TMddWindow window = WindowHandle(this);
    if (module_->F.CONFIGTAG(window, device_, tag_) != 0)
        return;
    if (module_->F.GETNAMETAG)
        edSource->setText(QString::fromStdString(FromDriverText(module_->F.GETNAMETAG(window, device_, tag_))));
}

// ---- TfrmTagInfo

TfrmTagInfo::TfrmTagInfo(MODULE *module, int32_t deviceHandle, int32_t tagHandle, const QString &tagName,
                         QWidget *parent)
    : QDialog(parent, Qt::Tool) {
    setObjectName("frmTagInfo");
    setWindowTitle(u("Тег \"%1\" - Информация").arg(tagName));
    auto *top = new QVBoxLayout(this);
    top->setContentsMargins(0, 0, 0, 0);
    Memo = new QPlainTextEdit(this);
    Memo->setObjectName("Memo");
    Memo->setReadOnly(true);
    Memo->setFont(QFont("Monospace"));
    // The memo normally holds the keyboard focus and would take the keys itself, so keyPressEvent
    // of the window alone would not be enough to close on a key.
    Memo->installEventFilter(this);
    top->addWidget(Memo);
    // Zeroed first: without a module or GETINFOTAG the window still opens and shows 0 on each
    // line. The driver is asked once, here, so the text does not follow later changes.
    TTagInfo info{};
    if (module && module->F.GETINFOTAG)
        module->F.GETINFOTAG(WindowHandle(this), deviceHandle, tagHandle, &info);
    Memo->setPlainText(InfoText(info));
    resize(260, 160);
    centre(this);
}

TfrmTagInfo::~TfrmTagInfo() {
    if (pushed_)
        PopOwnerWindow();
}

QString TfrmTagInfo::InfoText(const TTagInfo &info) {
    QStringList lines;
    // The labels are padded to 14 characters, so the values line up in the monospace font. Limits
    // are printed with 7 significant digits, about what a float holds: 0.1f shows as 0.1 and not
    // as 0.1000000014901161.
    lines << u("TYPE_TAG:     ") + QString::number(info.TYPE_TAG) << u("ReadAccess:   ") + QString::number(info.ReadAccess)
          << u("WriteAccess:  ") + QString::number(info.WriteAccess)
          << u("UseScaling:   ") + QString::number(info.UseScaling)
          << u("HighLimit:    ") + QString::number(double(info.HighLimit), 'g', 7)
          << u("LowLimit:     ") + QString::number(double(info.LowLimit), 'g', 7)
          << u("HistoryOneMay:") + QString::number(info.HistoryOneMay);
    return lines.join('\n');
}

void TfrmTagInfo::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    if (!pushed_) {
        PushOwnerWindow(this);
        pushed_ = true;
    }
}

void TfrmTagInfo::keyPressEvent(QKeyEvent *) {
    close();
}

bool TfrmTagInfo::eventFilter(QObject *watched, QEvent *event) {
    if (watched == Memo && event->type() == QEvent::KeyPress) {
        close();
        // True consumes the key, so the memo does not also act on it. Other events go on to the
        // base class.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
