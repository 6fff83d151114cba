/*
 * Builds the property dialog of the chart object and moves settings between its controls and that
 * object. InitForm must run before the dialog is used: it stores the object and loads the
 * controls. Edits stay in the controls until ApplyBitBtnClick writes them all back, and the table
 * itself holds the point list meanwhile, with addresses packed into item data. The filling_ flag
 * keeps changes made by code from counting as edits, and the enabled state of the apply button
 * marks edits not yet applied. The dialog's result tells whether anything was applied, not which
 * button closed it.
 */
#include "TlmProp.h"

#include "Platform/MessageBox.h"
#include "TlmMain.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Not every step is offered: dtOneSecond, dtFiveSeconds, dtThreeMonths, dtFourMonths and dtNone
// are absent. For an object with such a step the box shows no choice, and applying leaves the step
// as it is.
const struct {
    const char *text;
    TTlm::TDateTimeStep step;
} kIntervals[] = {
    {"10 секунд", TTlm::dtTenSeconds}, {"15 секунд", TTlm::dtFifteenSeconds}, {"30 секунд", TTlm::dtThirtySeconds},
    {"1 минута", TTlm::dtOneMinute},   {"5 минут", TTlm::dtFiveMinutes},      {"10 минут", TTlm::dtTenMinutes},
    {"15 минут", TTlm::dtFifteenMinutes}, {"30 минут", TTlm::dtThirtyMinutes}, {"1 час", TTlm::dtOneHour},
    {"2 часа", TTlm::dtTwoHours},      {"6 часов", TTlm::dtSixHours},         {"12 часов", TTlm::dtTwelveHours},
    {"1 сутки", TTlm::dtOneDay},       {"2 суток", TTlm::dtTwoDays},          {"3 суток", TTlm::dtThreeDays},
    {"1 неделя", TTlm::dtOneWeek},     {"полмесяца", TTlm::dtHalfMonth},      {"1 месяц", TTlm::dtOneMonth},
    {"2 месяца", TTlm::dtTwoMonths},   {"6 месяцев", TTlm::dtSixMonths},      {"1 год", TTlm::dtOneYear},
};

// Item data of the name cell: Qt::UserRole holds the last accepted name, this role the packed
// address.
constexpr int kAddrRole = Qt::UserRole + 1;

QComboBox *unitList(QWidget *parent, const char *name, const QStringList &entries) {
    auto *c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->addItems(entries);
    // addItems selects the first entry of an empty box. Dropping that selection makes an unset
    // unit show as empty text, which colourUnitLists looks for.
    c->setCurrentIndex(-1);
    return c;
}

QLabel *boldLabel(const QString &text, QWidget *parent) {
    auto *l = new QLabel(text, parent);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

} // namespace

// The boxes are filled before their signals are connected, so building the form does not count as
// an edit.
TTlmPropForm::TTlmPropForm(QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TTlmPropForm"));
    setWindowTitle(QStringLiteral(" Свойства объекта"));
    setWindowIcon(TlmIcon());
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowSystemMenuHint);
    resize(572, 533);
    setMinimumSize(572, 400);
    setMaximumHeight(780);

    auto *root = new QVBoxLayout(this);
    root->addWidget(boldLabel(QStringLiteral("   Список точек учета"), this));
    listPanel_ = new QWidget(this);
    listPanel_->setObjectName(QStringLiteral("Panel5"));
    auto *listRow = new QHBoxLayout(listPanel_);
    listRow->setContentsMargins(0, 0, 0, 0);
    VLE = new QTableWidget(0, 2, listPanel_);
    VLE->setObjectName(QStringLiteral("VLE"));
    VLE->setHorizontalHeaderLabels({QStringLiteral("название"), QStringLiteral("группа")});
    VLE->setColumnWidth(0, 108);
    VLE->setColumnWidth(1, 411);
    VLE->verticalHeader()->setDefaultSectionSize(16);
    VLE->verticalHeader()->hide();
    VLE->horizontalHeader()->setStretchLastSection(true);
    VLE->setSelectionBehavior(QAbstractItemView::SelectRows);
    // One row at a time, because deleting, moving and adding all work from the current row.
    VLE->setSelectionMode(QAbstractItemView::SingleSelection);
    VLE->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                         QAbstractItemView::AnyKeyPressed);
    listRow->addWidget(VLE, 1);
    auto *arrows = new QWidget(listPanel_);
    arrows->setFixedWidth(26);
    BtnUp = new QToolButton(arrows);
    BtnUp->setObjectName(QStringLiteral("BtnUp"));
    BtnUp->setArrowType(Qt::UpArrow);
    BtnUp->setAutoRaise(true);
    BtnDn = new QToolButton(arrows);
    BtnDn->setObjectName(QStringLiteral("BtnDn"));
    BtnDn->setArrowType(Qt::DownArrow);
    BtnDn->setAutoRaise(true);
    // The arrows 10 pixels above and below the middle of the panel, whatever its height.
    auto *arrowColumn = new QVBoxLayout(arrows);
    arrowColumn->setContentsMargins(0, 0, 0, 0);
    arrowColumn->setSpacing(0);
    arrowColumn->addStretch(1);
    arrowColumn->addWidget(BtnUp);
    arrowColumn->addSpacing(20);
    arrowColumn->addWidget(BtnDn);
    arrowColumn->addStretch(1);
    listRow->addWidget(arrows);
    root->addWidget(listPanel_, 1);

    auto *lower = new QGridLayout();
    BtnAdd = new QPushButton(QStringLiteral("&Добавить"), this);
    BtnAdd->setObjectName(QStringLiteral("BtnAdd"));
    BtnDel = new QPushButton(QStringLiteral("&Удалить"), this);
    BtnDel->setObjectName(QStringLiteral("BtnDel"));
    BtnClear = new QPushButton(QStringLiteral("&Очистить"), this);
    BtnClear->setObjectName(QStringLiteral("BtnClear"));
    auto *listButtons = new QHBoxLayout();
    listButtons->addWidget(BtnAdd);
    listButtons->addWidget(BtnDel);
    listButtons->addWidget(BtnClear);
    listButtons->addStretch();
    root->addLayout(listButtons);

    CBxInterval = new QComboBox(this);
    CBxInterval->setObjectName(QStringLiteral("CBxInterval"));
    for (const auto &e : kIntervals)
        CBxInterval->addItem(QString::fromUtf8(e.text), static_cast<int>(e.step));
    CBxUserKind = new QComboBox(this);
    CBxUserKind->setObjectName(QStringLiteral("CBxUserKind"));
    CBxUserKind->addItems({QStringLiteral("телемеханик"), QStringLiteral("аналитик")});
    lower->addWidget(boldLabel(QStringLiteral("Временной диапазон"), this), 0, 0);
    lower->addWidget(CBxInterval, 1, 0);
    lower->addWidget(boldLabel(QStringLiteral("Пользователь"), this), 0, 1);
    lower->addWidget(CBxUserKind, 1, 1);
    root->addLayout(lower);

    root->addWidget(boldLabel(QStringLiteral("Единицы измерения"), this));
    auto *units = new QGridLayout();
    CBxI = unitList(this, "CBxI", {QStringLiteral("мА"), QStringLiteral("А")});
    CBxU = unitList(this, "CBxU", {QStringLiteral("мВ"), QStringLiteral("В"), QStringLiteral("кВ")});
    CBxPQS = unitList(this, "CBxPQS",
                      {QStringLiteral("Вт, ВАр, ВА"), QStringLiteral("кВт, кВАр, кВА"), QStringLiteral("МВт, МВАр, МВА"),
                       QStringLiteral("тыс.кВт, тыс.кВАр, тыс.кВА")});
    CBxF = unitList(this, "CBxF", {QStringLiteral("Гц"), QStringLiteral("кГц"), QStringLiteral("МГц")});
    const QString unitCaptions[] = {QStringLiteral("сила тока"), QStringLiteral("напряжение"), QStringLiteral("мощность"),
                                    QStringLiteral("частота")};
    QComboBox *unitBoxes[] = {CBxI, CBxU, CBxPQS, CBxF};
    for (int i = 0; i < 4; ++i) {
        units->addWidget(new QLabel(unitCaptions[i], this), 0, i);
        units->addWidget(unitBoxes[i], 1, i);
    }
    root->addLayout(units);

    auto *buttons = new QHBoxLayout();
    OKBitBtn = new QPushButton(QStringLiteral("&Готово"), this);
    OKBitBtn->setObjectName(QStringLiteral("OKBitBtn"));
    OKBitBtn->setDefault(true);
    CancelBitBtn = new QPushButton(QStringLiteral("&Закрыть"), this);
    CancelBitBtn->setObjectName(QStringLiteral("CancelBitBtn"));
    ApplyBitBtn = new QPushButton(QStringLiteral("&Применить"), this);
    ApplyBitBtn->setObjectName(QStringLiteral("ApplyBitBtn"));
    buttons->addStretch();
    buttons->addWidget(OKBitBtn);
    buttons->addWidget(CancelBitBtn);
    buttons->addWidget(ApplyBitBtn);
    root->addLayout(buttons);

    connect(OKBitBtn, &QPushButton::clicked, this, [this] { OKBitBtnClick(); });
    connect(CancelBitBtn, &QPushButton::clicked, this, [this] { CancelBitBtnClick(); });
    connect(ApplyBitBtn, &QPushButton::clicked, this, [this] { ApplyBitBtnClick(); });
    connect(BtnAdd, &QPushButton::clicked, this, [this] { ActAddExecute(); });
    connect(BtnDel, &QPushButton::clicked, this, [this] { ActDelExecute(); });
    connect(BtnClear, &QPushButton::clicked, this, [this] { ActClearExecute(); });
    connect(BtnUp, &QToolButton::clicked, this, [this] { ActUpExecute(); });
    connect(BtnDn, &QToolButton::clicked, this, [this] { ActDnExecute(); });
    for (QComboBox *c : {CBxInterval, CBxUserKind, CBxI, CBxU, CBxPQS, CBxF})
        connect(c, &QComboBox::currentIndexChanged, this, [this] { SomethingChanged(); });
    connect(VLE, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
        // Cells written by appendRow, or by this handler itself, also raise itemChanged; the flag
        // tells them from typing.
        if (filling_)
            return;
        if (item->column() == 0 && item->text().trimmed().isEmpty()) {
            // An empty name is refused.
            QApplication::beep();
            filling_ = true;
            // Puts back the last accepted name. The guard around it keeps the change from entering
            // this handler again.
            item->setText(item->data(Qt::UserRole).toString());
            filling_ = false;
            return;
        }
        // Remembers the new name as the one to return to if a later edit leaves the cell blank.
        // Blanks around a name are kept; trimming serves the test alone.
        if (item->column() == 0) {
            filling_ = true;
            item->setData(Qt::UserRole, item->text());
            filling_ = false;
        }
        SomethingChanged();
    });
    connect(VLE, &QTableWidget::itemSelectionChanged, this, [this] { ActionList1Update(); });
    // The arrow buttons depend on keyboard focus, which none of the signals connected here
    // reports, so the button states are also refreshed five times a second.
    auto *idle = new QTimer(this);
    idle->setInterval(200);
    connect(idle, &QTimer::timeout, this, [this] { ActionList1Update(); });
    idle->start();
    ActionList1Update();
}

TTlmPropForm::~TTlmPropForm() = default;

// A negative position appends a row; otherwise both cells of an existing row are replaced, and the
// table deletes the old items. filling_ is false on return whatever it was before, so a caller
// that needs it set must set it again.
void TTlmPropForm::appendRow(const TTlmItem &item, int at) {
    filling_ = true;
    const int row = at < 0 ? VLE->rowCount() : at;
    // The row must exist before setItem, which does not add rows.
    if (at < 0)
        VLE->insertRow(row);
    auto *name = new QTableWidgetItem(item.name);
    name->setData(Qt::UserRole, item.name);
    if (item.addr) {
        // Station in bits 0-7, JLogicAddr in 8-15, TUAddr in 16-31: 1, 2 and 3 pack to 0x00030201.
        // rowItem unpacks the same layout, so change both together.
        const uint32_t packed = uint32_t(item.addr->StationID) | (uint32_t(item.addr->JLogicAddr) << 8) |
                                (uint32_t(item.addr->TUAddr) << 16);
        name->setData(kAddrRole, packed);
    }
    auto *path = new QTableWidgetItem(item.path);
    // The path belongs to the picked point, so it cannot be typed over; the name stays editable.
    path->setFlags(path->flags() & ~Qt::ItemIsEditable);
    VLE->setItem(row, 0, name);
    VLE->setItem(row, 1, path);
    filling_ = false;
}

// The inverse of appendRow. A missing cell leaves its fields empty.
TTlmItem TTlmPropForm::rowItem(int row) const {
    TTlmItem it;
    if (QTableWidgetItem *n = VLE->item(row, 0)) {
        it.name = n->text();
        const QVariant a = n->data(kAddrRole);
        // An invalid variant means that the address is unknown. It differs from an address of all
        // zeros, which packs to a valid 0.
        if (a.isValid()) {
            const uint32_t v = a.toUInt();
            it.addr = TTlmPointAddr{uint8_t(v & 0xFF), uint8_t((v >> 8) & 0xFF), uint16_t(v >> 16)};
        }
    }
    if (QTableWidgetItem *p = VLE->item(row, 1))
        it.path = p->text();
    return it;
}

// Stores the object without owning it, so the object must outlive the form's use. Loading also
// resets the flags left by earlier edits.
void TTlmPropForm::InitForm(int x, int y, TTlm *object, bool newObject) {
    move(x, y);
    JVMOI::BringFormToDisplay(this);
    object_ = object;
    newObject_ = newObject;
    if (newObject)
        setWindowTitle(QStringLiteral(" Новый тренд \"Телеизмерения\""));
    // Setting the boxes raises currentIndexChanged, which would otherwise enable the apply button.
    filling_ = true;
    // findData gives -1 for a step that is not offered, which leaves the box without a choice.
    CBxInterval->setCurrentIndex(CBxInterval->findData(static_cast<int>(object->GetInitialHistoryDepth())));
    CBxUserKind->setCurrentIndex(object->UserKind() == TTlm_Frame::ukAnalit ? 1 : 0);
    // A unit outside the list gives -1 too, and the empty box is then coloured yellow.
    CBxI->setCurrentIndex(CBxI->findText(object->UnitI));
    CBxU->setCurrentIndex(CBxU->findText(object->UnitU));
    // One box serves three units, so they are joined exactly as its entries are spelled: "кВт",
    // "кВАр" and "кВА" match "кВт, кВАр, кВА". Three empty units give ", , ", which matches
    // nothing.
    CBxPQS->setCurrentIndex(CBxPQS->findText(object->UnitP + QStringLiteral(", ") + object->UnitQ +
                                             QStringLiteral(", ") + object->UnitS));
    CBxF->setCurrentIndex(CBxF->findText(object->UnitF));
    filling_ = false;
    VLE->setRowCount(0);
    for (const TTlmItem &it : object->Items)
        appendRow(it);
    if (VLE->rowCount() > 0)
        VLE->selectRow(0);
    // Taken when the form opens and written back on every apply.
    keptColor_ = object->GetColor();
    applied_ = false;
    listReordered_ = false;
    // Done after the loading, so the form opens with nothing to apply.
    ApplyBitBtn->setEnabled(false);
    colourUnitLists();
}

void TTlmPropForm::SomethingChanged() {
    if (filling_)
        return;
    ApplyBitBtn->setEnabled(true);
    colourUnitLists();
}

// Runs on loading and after every edit. An empty style string returns the box to its normal look,
// and the emptyUnit property carries the same state for code that does not read colours.
void TTlmPropForm::colourUnitLists() {
    for (QComboBox *c : {CBxI, CBxU, CBxPQS, CBxF}) {
        const bool empty = c->currentText().isEmpty();
        c->setStyleSheet(empty ? QStringLiteral("QComboBox { background-color: #FFFF00; }") : QString());
        c->setProperty("emptyUnit", empty);
    }
}

// Writes everything, changed or not, and leaves the form open. Items must be complete before
// AssignList passes them on.
void TTlmPropForm::ApplyBitBtnClick() {
    if (!object_)
        return;
    object_->SetColor(keptColor_);
    // With no choice in the box the object keeps its step. An unchanged step has no effect either,
    // as the setter returns early.
    if (CBxInterval->currentIndex() >= 0)
        object_->SetInitialHistoryDepth(static_cast<TTlm::TDateTimeStep>(CBxInterval->currentData().toInt()));
    object_->SetUserKind(CBxUserKind->currentIndex() == 1 ? TTlm_Frame::ukAnalit : TTlm_Frame::ukTelemech);
    object_->UnitI = CBxI->currentText();
    object_->UnitU = CBxU->currentText();
    // Cleared first, so an empty box or an entry with fewer parts leaves no old unit behind.
    object_->UnitP.clear();
    object_->UnitQ.clear();
    object_->UnitS.clear();
    const QString pqs = CBxPQS->currentText();
    if (!pqs.isEmpty()) {
        const QString sep = QStringLiteral(", ");
        // For "кВт, кВАр, кВА" a is 3 and the second search starts at 5 and finds b = 9. UnitQ is
        // then 4 characters from position 5, "кВАр", and UnitS is the text from 11, "кВА".
        const int a = pqs.indexOf(sep);
        object_->UnitP = a < 0 ? pqs : pqs.left(a);
        if (a >= 0) {
            const int b = pqs.indexOf(sep, a + sep.size());
            object_->UnitQ = b < 0 ? pqs.mid(a + sep.size()) : pqs.mid(a + sep.size(), b - a - sep.size());
            if (b >= 0)
                object_->UnitS = pqs.mid(b + sep.size());
        }
    }
    object_->UnitF = CBxF->currentText();
    object_->Items.clear();
    for (int r = 0; r < VLE->rowCount(); ++r)
        object_->Items.push_back(rowItem(r));
    object_->AssignList();
    // Drops the XML text kept after a shortened read; otherwise the next save would write that
    // text and lose this list.
    object_->settingsChanged();
    if (!applied_) {
        applied_ = true;
        setWindowTitle(QStringLiteral(" Свойства тренда \"Телеизмерения\""));
    }
    ApplyBitBtn->setEnabled(false);
    // Set by deleting, clearing and moving, which change the places of points. The frame uses a
    // series key as the row number, so the chart is emptied after such a change. Adding at the end
    // leaves the earlier places alone.
    if (listReordered_) {
        object_->CleanChart();
        listReordered_ = false;
    }
}

// A new object is accepted even when nothing was edited. Setting applied_ first also skips the
// title change in a form that is about to close.
void TTlmPropForm::OKBitBtnClick() {
    if (newObject_)
        applied_ = true;
    if (ApplyBitBtn->isEnabled())
        ApplyBitBtnClick();
    close();
}

// Discards the edits since the last apply; what was applied before stays in the object.
void TTlmPropForm::CancelBitBtnClick() { close(); }

// The result comes from applied_, so closing after an apply still reports Accepted to
// ShowEditWindow.
void TTlmPropForm::closeEvent(QCloseEvent *e) {
    setResult(applied_ ? QDialog::Accepted : QDialog::Rejected);
    done(applied_ ? QDialog::Accepted : QDialog::Rejected);
    e->accept();
}

// Needs both pickers: one to choose the point, the other to turn its address into a path. Without
// either the button does nothing.
void TTlmPropForm::ActAddExecute() {
    if (!JVParamPicker4 || !JVParamPicker3)
        return;
    // In and out values of the picker: they start at the address of the current row, or at zero
    // when there is none, and come back with the choice. Their addresses are valid just for the
    // call.
    uint8_t station = 0, controller = 0;
    uint16_t point = 0;
    const int current = VLE->currentRow();
    if (current >= 0) {
        const TTlmItem sel = rowItem(current);
        if (sel.addr) {
            station = sel.addr->StationID;
            controller = sel.addr->JLogicAddr;
            point = sel.addr->TUAddr;
        }
    }
    if (!JVParamPicker4->SelectTU(reinterpret_cast<intptr_t>(&station), reinterpret_cast<intptr_t>(&controller),
                                  reinterpret_cast<intptr_t>(&point)))
        return;
    QString path;
    JVParamPicker3->GetJLogicTUName(station, controller, point, 1, path);
    int replace = -1;
    // Duplicates are found by path and not by address, so a row without an address is matched as
    // well.
    for (int r = 0; r < VLE->rowCount(); ++r) {
        const TTlmItem it = rowItem(r);
        if (it.path != path)
            continue;
        const auto answer = platform::askMessageBox(
            QStringLiteral("Подтвердите"),
            QStringLiteral("Группа параметров \"%1\" уже имеется в списке под названием \"%2\". Перезаписать ее параметры?")
                .arg(path, it.name),
            platform::MessageIcon::Question, platform::MessageButtons::YesNo, this, platform::MessageAnswer::Yes);
        // Declining ends the whole addition and leaves the list unchanged.
        if (answer != platform::MessageAnswer::Yes)
            return;
        replace = r;
    }
    TTlmItem item;
    item.path = path;
    // The last part of the path becomes the name: "A\B\C" gives "C". Without a backslash
    // lastIndexOf is -1, so mid(0) takes the whole path. A replaced row loses the name it had.
    item.name = path.mid(path.lastIndexOf(QLatin1Char('\\')) + 1);
    item.addr = TTlmPointAddr{station, controller, point};
    appendRow(item, replace);
    VLE->selectRow(replace < 0 ? VLE->rowCount() - 1 : replace);
    SomethingChanged();
}

void TTlmPropForm::ActDelExecute() {
    const int r = VLE->currentRow();
    // The current row is -1 when the table has none.
    if (r < 0)
        return;
    VLE->removeRow(r);
    listReordered_ = true;
    SomethingChanged();
}

void TTlmPropForm::ActClearExecute() {
    // The question comes first, so any answer but yes leaves the rows and the flags untouched.
    if (platform::askMessageBox(QStringLiteral("Подтвердите"), QStringLiteral("Очистить список групп параметров?"),
                                platform::MessageIcon::Question, platform::MessageButtons::YesNo, this,
                                platform::MessageAnswer::Yes) != platform::MessageAnswer::Yes)
        return;
    VLE->setRowCount(0);
    listReordered_ = true;
    SomethingChanged();
}

// Both rows are read before either is written, since appendRow destroys the cells it replaces. The
// selection follows the moved row to b, so repeated clicks carry the same point on.
void TTlmPropForm::swapRows(int a, int b) {
    const TTlmItem ia = rowItem(a), ib = rowItem(b);
    appendRow(ib, a);
    appendRow(ia, b);
    VLE->selectRow(b);
    listReordered_ = true;
    SomethingChanged();
}

void TTlmPropForm::ActUpExecute() {
    const int r = VLE->currentRow();
    if (r > 0)
        swapRows(r, r - 1);
}

void TTlmPropForm::ActDnExecute() {
    const int r = VLE->currentRow();
    // The last row has nowhere to go: with 3 rows, row 2 fails the test 2 + 1 < 3.
    if (r >= 0 && r + 1 < VLE->rowCount())
        swapRows(r, r + 1);
}

void TTlmPropForm::ActionList1Update() {
    const int rows = VLE->rowCount();
    const int r = VLE->currentRow();
    BtnDel->setEnabled(rows > 0 && r >= 0);
    BtnClear->setEnabled(rows > 0);
    QWidget *focus = QApplication::focusWidget();
    // Focus on a widget inside the table, but not on the table itself, means an open cell editor.
    // Moving is disabled then, because swapRows would replace the cell being edited.
    const bool editing = focus && focus != VLE && VLE->isAncestorOf(focus);
    BtnUp->setEnabled(!editing && r > 0);
    BtnDn->setEnabled(!editing && r >= 0 && r + 1 < rows);
}

void TTlmPropForm::resizeEvent(QResizeEvent *e) { QDialog::resizeEvent(e); }

bool TTlmPropForm::eventFilter(QObject *watched, QEvent *event) { return QDialog::eventFilter(watched, event); }
