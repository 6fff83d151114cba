/*
 * Lets the user choose passports, groups, controllers or metering points from the catalogue tree,
 * and shows one passport's details in a floating window. Each select function builds a dialog for
 * one mode, preselects the old value, runs it and reads the choice after acceptance. The dialog
 * fills its tree once, in the constructor; every item holds a tag and the raw address of a
 * catalogue object, and the tag tells which type the address has. The catalogue must therefore
 * outlive the dialog and stay unchanged while it is open. The details window is a single one,
 * reused from call to call.
 */
#include "PickerForms.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>
#include <algorithm>

#include "PickerImages.h"

namespace parampicker {

namespace {

QString q(const std::string &utf8) {
    return QString::fromStdString(utf8);
}

// Seven significant digits hide the noise of widening a float to double: 0.1f shows as 0.1 and 100
// as 100, without trailing zeros.
QString number(float v) {
    return QString::number(double(v), 'g', 7);
}

const char *kindText(uint8_t kind) {
    switch (kind) {
    case vtAnalog:
        return "аналоговый";
    case vtDiscrete:
        return "дискретный";
    case vtText:
        return "строковый";
    default:
        return "";
    }
}

// An index outside the list gives an empty icon, so the item is still shown, only without a
// picture.
QIcon image(int32_t index) {
    const QList<QIcon> &images = pickerImages();
    return index >= 0 && index < images.size() ? images[index] : QIcon();
}

// A filter outside the range of the three kinds means no filter: 0 lets everything through, while
// 2 passes only discrete passports.
bool kindFits(uint8_t filter, uint8_t kind) {
    return filter < vtAnalog || filter > vtText || filter == kind;
}

// Becomes null by itself when the window is destroyed, for instance together with its parent, so
// the next call can create a new one instead of using a dead pointer.
QPointer<PassportInfoWindow> infoWindow;

} // namespace

// The right and bottom edges are corrected first and the left and top last, so a frame larger than
// the area keeps its upper left corner visible. With an area of x 0 to 999, a frame 300 wide at
// 900 moves to 700; one 1200 wide at 100 first goes to -200 and then to 0.
QRect keepOnScreen(QRect frame, const QRect &available) {
    if (frame.right() > available.right())
        frame.moveRight(available.right());
    if (frame.bottom() > available.bottom())
        frame.moveBottom(available.bottom());
    if (frame.left() < available.left())
        frame.moveLeft(available.left());
    if (frame.top() < available.top())
        frame.moveTop(available.top());
    return frame;
}

// The signals are connected only after the tree is filled and expanded, so updateState does not
// run for half-built items; it is called once at the end to set the first state of the button and
// the path.
PassportSelectDialog::PassportSelectDialog(const Catalogue &catalogue, const Options &options, QWidget *parent)
    : QDialog(parent), catalogue_(catalogue), options_(options) {
    setObjectName("PassportSelectDialog");
    switch (options.mode) {
    case Mode::Passports:
        setWindowTitle(options.several ? "Выбор паспортов" : "Выбор паспорта");
        break;
    case Mode::Group:
        setWindowTitle("Выбор группы паспортов");
        break;
    case Mode::Controller:
        setWindowTitle("Выбор контроллера");
        break;
    case Mode::MeteringPoint:
        setWindowTitle("Выбор точки учёта");
        break;
    }
    // 255 means opaque and leaves the window's opacity alone; 128 gives about 0.5.
    if (options.alpha < 255)
        setWindowOpacity(options.alpha / 255.0);

    auto *layout = new QVBoxLayout(this);
    tree_ = new QTreeWidget(this);
    tree_->setObjectName("tree");
    tree_->setUniformRowHeights(true);
    if (options.mode == Mode::Passports) {
        tree_->setColumnCount(3);
        tree_->setHeaderLabels({"Паспорт", "Наименование", "Ед. изм."});
        tree_->setSelectionMode(options.several ? QAbstractItemView::ExtendedSelection
                                                : QAbstractItemView::SingleSelection);
    } else {
        tree_->setColumnCount(1);
        tree_->setHeaderLabels({"Наименование"});
        tree_->setSelectionMode(QAbstractItemView::SingleSelection);
    }
    layout->addWidget(tree_, 1);
    pathLabel_ = new QLabel(this);
    pathLabel_->setObjectName("pathLabel");
    pathLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(pathLabel_);
    auto *buttons = new QDialogButtonBox(this);
    ok_ = buttons->addButton("ОК", QDialogButtonBox::AcceptRole);
    ok_->setObjectName("btnOk");
    QPushButton *cancel = buttons->addButton("Отмена", QDialogButtonBox::RejectRole);
    cancel->setObjectName("btnCancel");
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        if (ok_->isEnabled())
            accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // The root itself gets no item. Its children are passed with a null parent, and addNode
    // recognises the top branches by that.
    for (const auto &top : catalogue.root().children)
        addNode(*top, nullptr);
    int items = 0;
    // Counting stops at 501, which is enough to decide. Up to 500 items the whole tree is opened;
    // beyond that only the branches and the level below them are, so a large project doesn't open
    // as one endless list.
    for (QTreeWidgetItemIterator it(tree_); *it && items <= 500; ++it)
        ++items;
    if (items <= 500)
        tree_->expandAll();
    else
        tree_->expandToDepth(1);
    if (options.mode == Mode::Passports) {
        tree_->header()->setSectionResizeMode(0, QHeaderView::Interactive);
        tree_->resizeColumnToContents(0);
        // The width follows the contents within limits: 150 becomes 200, 300 becomes 310 and 400
        // becomes 360, which leaves room for the other two columns.
        tree_->setColumnWidth(0, std::clamp(tree_->columnWidth(0) + 10, 200, 360));
        tree_->setColumnWidth(1, 220);
    }
    // Both signals are needed: in passport mode the button depends on the selection, while the
    // other modes and the path label depend on the current item, and either can change without the
    // other.
    connect(tree_, &QTreeWidget::itemSelectionChanged, this, [this] { updateState(); });
    connect(tree_, &QTreeWidget::currentItemChanged, this, [this] { updateState(); });
    connect(tree_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) {
        // With several passports allowed a double click doesn't close the dialog, since it would
        // end a selection still being gathered.
        if (acceptable(item) && (options_.mode != Mode::Passports || !options_.several)) {
            tree_->setCurrentItem(item);
            if (ok_->isEnabled())
                accept();
        }
    });
    resize(options.mode == Mode::Passports ? 620 : 380, 460);
    updateState();
}

// Adds the node with everything below it and returns whether it was kept. The item is created
// before its contents because the children need it as their parent, and it is deleted again if
// nothing under it can be chosen in this mode. Empty branches thus disappear from the bottom up.
bool PassportSelectDialog::addNode(const Node &node, QTreeWidgetItem *parent) {
    const bool controllersOnly = options_.mode == Mode::Controller || options_.mode == Mode::MeteringPoint;
    if (controllersOnly && !parent && node.kind != gtJLogicRoot)
        return false;
    // Skipping the station node drops its whole subtree. Nodes above the stations pass this test,
    // and a negative option keeps all stations.
    if (options_.station >= 0 && node.kind == gtStation && node.station != options_.station)
        return false;
    auto *item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree_);
    item->setText(0, q(node.name));
    item->setIcon(0, image(node.image));
    item->setData(0, RoleWhat, WhatNode);
    // The address is stored as a number, without its type, so RoleWhat must be checked before it
    // is cast back.
    item->setData(0, RolePointer, QVariant::fromValue<quintptr>(reinterpret_cast<quintptr>(&node)));
    bool any = false;
    for (const auto &c : node.children)
        any = addNode(*c, item) || any;
    if (options_.mode == Mode::Passports) {
        for (const PassportEntry *p : node.passports) {
            if (!kindFits(options_.kindFilter, p->kind))
                continue;
            auto *pi = new QTreeWidgetItem(item);
            pi->setText(0, q(p->label));
            pi->setText(1, q(p->name));
            pi->setText(2, q(p->unit));
            pi->setIcon(0, image(p->image()));
            pi->setData(0, RoleWhat, WhatPassport);
            pi->setData(0, RolePointer, QVariant::fromValue<quintptr>(reinterpret_cast<quintptr>(p)));
            any = true;
        }
    } else if (options_.mode == Mode::MeteringPoint && node.controller) {
        const ControllerEntry &c = *node.controller;
        // A negative controller lists the points of every controller. Otherwise station and
        // address must both match, so a controller given with station -1 matches nothing.
        if (options_.controller < 0 || (c.station == options_.station && c.address == options_.controller)) {
            // The points come from the controller's own list, so one without passports can be
            // chosen too.
            for (const MeteringPoint &m : c.points) {
                auto *pi = new QTreeWidgetItem(item);
                pi->setText(0, q(m.displayName()));
                pi->setIcon(0, image(kImageMeteringPoint));
                pi->setData(0, RoleWhat, WhatPoint);
                pi->setData(0, RolePointer, QVariant::fromValue<quintptr>(reinterpret_cast<quintptr>(&m)));
                any = true;
            }
        }
    } else if (options_.mode == Mode::Group) {
        // A node stays if it holds passports itself or leads to a node that does; the latter is
        // shown but acceptable refuses it.
        any = any || !node.passports.empty();
    } else if (options_.mode == Mode::Controller && node.kind == gtController) {
        any = true;
    }
    // Deleting the item also takes it out of its parent or the tree.
    if (!any) {
        delete item;
        return false;
    }
    return true;
}

// Decides whether an item is a final choice rather than a step on the way to one. The tag is
// tested before the address is cast, so a passport or point is never read as a Node.
bool PassportSelectDialog::acceptable(QTreeWidgetItem *item) const {
    if (!item)
        return false;
    const int what = item->data(0, RoleWhat).toInt();
    switch (options_.mode) {
    case Mode::Passports:
        return what == WhatPassport;
    case Mode::Group: // a group whose passports the browse functions list
        return what == WhatNode &&
               !reinterpret_cast<const Node *>(item->data(0, RolePointer).value<quintptr>())->passports.empty();
    case Mode::Controller:
        return what == WhatNode &&
               reinterpret_cast<const Node *>(item->data(0, RolePointer).value<quintptr>())->kind == gtController;
    case Mode::MeteringPoint:
        return what == WhatPoint;
    }
    return false;
}

// Enables the button for a valid choice and shows the path of the current item. In passport mode
// one chosen passport is enough, even if plain nodes are selected with it.
void PassportSelectDialog::updateState() {
    bool ok = false;
    if (options_.mode == Mode::Passports) {
        ok = !chosenPassports().empty();
    } else {
        ok = acceptable(tree_->currentItem());
    }
    ok_->setEnabled(ok);
    QTreeWidgetItem *item = tree_->currentItem();
    QString path;
    if (item) {
        const quintptr ptr = item->data(0, RolePointer).value<quintptr>();
        switch (item->data(0, RoleWhat).toInt()) {
        case WhatNode:
            path = q(reinterpret_cast<const Node *>(ptr)->path());
            break;
        case WhatPassport:
            path = q(catalogue_.fullPath(*reinterpret_cast<const PassportEntry *>(ptr)));
            break;
        default:
            // A metering point has no link to its node, so its path is the parent item's path plus
            // its own text: under "A\B\C", point 3 without a name gives "A\B\C\Точка учёта 3".
            path = item->parent()
                       ? q(reinterpret_cast<const Node *>(item->parent()->data(0, RolePointer).value<quintptr>())
                               ->path()) +
                             "\\" + item->text(0)
                       : item->text(0);
        }
    }
    pathLabel_->setText(path);
}

// Compares addresses, not names, so the pointer must come from the same catalogue the tree was
// built from. Null when the object was filtered out of the tree.
QTreeWidgetItem *PassportSelectDialog::findItem(int what, const void *pointer) const {
    for (QTreeWidgetItemIterator it(tree_); *it; ++it)
        if ((*it)->data(0, RoleWhat).toInt() == what &&
            (*it)->data(0, RolePointer).value<quintptr>() == reinterpret_cast<quintptr>(pointer))
            return *it;
    return nullptr;
}

static void showItem(QTreeWidget *tree, QTreeWidgetItem *item) {
    // Opens every ancestor, since in a large tree the item may lie below the levels expanded at
    // the start.
    for (QTreeWidgetItem *p = item->parent(); p; p = p->parent())
        p->setExpanded(true);
    tree->setCurrentItem(item);
    // chosenPassports reads the selection and not the current item, so the item is selected
    // explicitly.
    item->setSelected(true);
    tree->scrollToItem(item);
}

// False when the catalogue lacks the passport or the kind or station filter left it out; the
// dialog then opens without a preselection.
bool PassportSelectDialog::preselect(const TPasspHead &head) {
    const PassportEntry *p = catalogue_.find(head);
    QTreeWidgetItem *item = p ? findItem(WhatPassport, p) : nullptr;
    if (!item)
        return false;
    showItem(tree_, item);
    return true;
}

// An empty path means the root, which has no item, so it gives false and selects nothing.
bool PassportSelectDialog::preselectPath(const std::string &path) {
    const Node *node = catalogue_.nodeByPath(path);
    QTreeWidgetItem *item = node ? findItem(WhatNode, node) : nullptr;
    if (!item)
        return false;
    showItem(tree_, item);
    return true;
}

// Falls back from the point to its controller when the point is unknown or the mode lists no
// points, so the user still starts close to the old value.
bool PassportSelectDialog::preselectPoint(int station, int controller, int point) {
    QTreeWidgetItem *item = nullptr;
    if (options_.mode == Mode::MeteringPoint) {
        const MeteringPoint *m = catalogue_.point(station, controller, point);
        item = m ? findItem(WhatPoint, m) : nullptr;
    }
    if (!item) {
        const Node *node = catalogue_.controllerNode(station, controller);
        item = node ? findItem(WhatNode, node) : nullptr;
    }
    if (!item)
        return false;
    showItem(tree_, item);
    return true;
}

// Nodes that an extended selection picked up along with passports are skipped. The pointers lead
// into the catalogue, so they stay valid after the dialog is gone.
std::vector<const PassportEntry *> PassportSelectDialog::chosenPassports() const {
    std::vector<const PassportEntry *> out;
    for (QTreeWidgetItem *item : tree_->selectedItems())
        if (item->data(0, RoleWhat).toInt() == WhatPassport)
            out.push_back(reinterpret_cast<const PassportEntry *>(item->data(0, RolePointer).value<quintptr>()));
    if (!options_.several && out.size() > 1)
        out.resize(1);
    return out;
}

// Null when a passport or a metering point is current, since their items hold addresses of other
// types.
const Node *PassportSelectDialog::chosenNode() const {
    QTreeWidgetItem *item = tree_->currentItem();
    if (!item || item->data(0, RoleWhat).toInt() != WhatNode)
        return nullptr;
    return reinterpret_cast<const Node *>(item->data(0, RolePointer).value<quintptr>());
}

const MeteringPoint *PassportSelectDialog::chosenPoint(const ControllerEntry **owner) const {
    QTreeWidgetItem *item = tree_->currentItem();
    if (!item || item->data(0, RoleWhat).toInt() != WhatPoint || !item->parent())
        return nullptr;
    // addNode places points only under node items, so the parent's address can be read as a Node
    // without checking its tag. The owner is written only on success.
    const Node *node = reinterpret_cast<const Node *>(item->parent()->data(0, RolePointer).value<quintptr>());
    if (owner)
        *owner = node->controller;
    return reinterpret_cast<const MeteringPoint *>(item->data(0, RolePointer).value<quintptr>());
}

PassportInfoWindow::PassportInfoWindow(QWidget *parent) : QWidget(parent, Qt::Tool) {
    setObjectName("PassportInfoWindow");
    setWindowTitle("Информация о паспорте");
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout();
    static const char *const captions[] = {
        "Станция:",           "ОС станции:",        "Тип паспорта:", "Шифр параметра:",  "Группа:",
        "Наименование:",      "Единицы измерения:", "Вид значения:", "Шкала измерения:", "Предупредительные границы:",
        "Аварийные границы:",
    };
    // The index links three places: the captions, these fields and showPassport, which fills 0 to
    // 6 with texts, 7 with the kind and 8 to 10 with the ranges. A new row has to be added in all
    // of them, and the count 11 changed.
    for (int i = 0; i < 11; ++i) {
        fields_[i] = new QLabel(this);
        fields_[i]->setObjectName(QString("field%1").arg(i));
        fields_[i]->setTextInteractionFlags(Qt::TextSelectableByMouse);
        form->addRow(captions[i], fields_[i]);
    }
    layout->addLayout(form);
    auto *close = new QPushButton("Закрыть", this);
    close->setObjectName("btnClose");
    // Closing only hides the window; the object remains and is filled again for the next passport.
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    auto *row = new QHBoxLayout();
    row->addStretch();
    row->addWidget(close);
    layout->addLayout(row);
}

void PassportInfoWindow::showPassport(const PassportEntry &p, const std::string &fullPath) {
    const std::string texts[7] = {p.stationName, p.stationOs, p.typeName, p.cipher, p.groupName, p.name, p.unit};
    for (int i = 0; i < 7; ++i)
        fields_[i]->setText(q(texts[i]));
    fields_[7]->setText(kindText(p.kind));
    // Ranges are shown lower border first, although the entry stores the upper one first.
    fields_[8]->setText(QString("от %1 до %2").arg(number(p.downMeasuring), number(p.upMeasuring)));
    fields_[9]->setText(QString("от %1 до %2").arg(number(p.downWarning), number(p.upWarning)));
    fields_[10]->setText(QString("от %1 до %2").arg(number(p.downAlarm), number(p.upAlarm)));
    setToolTip(q(fullPath));
}

// Unlike a QDialog, a plain widget does not close on Escape, so it is handled here; other keys go
// to the base class.
void PassportInfoWindow::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool selectPassports(const Catalogue &catalogue, const PassportSelectDialog::Options &options,
                     const TPasspHead *initial, QWidget *parent, std::vector<const PassportEntry *> &chosen) {
    PassportSelectDialog dialog(catalogue, options, parent);
    if (initial)
        dialog.preselect(*initial);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // Read while the dialog still exists, because the choice lives in its tree items.
    chosen = dialog.chosenPassports();
    return !chosen.empty();
}

// The path passed in only preselects; chosenPath is left untouched on cancel.
bool selectGroup(const Catalogue &catalogue, const std::string &initialPath, uint8_t alpha, QWidget *parent,
                 std::string &chosenPath) {
    PassportSelectDialog::Options o;
    o.mode = PassportSelectDialog::Mode::Group;
    o.alpha = alpha;
    PassportSelectDialog dialog(catalogue, o, parent);
    dialog.preselectPath(initialPath);
    if (dialog.exec() != QDialog::Accepted || !dialog.chosenNode())
        return false;
    chosenPath = dialog.chosenNode()->path();
    return true;
}

bool selectController(const Catalogue &catalogue, uint8_t &station, uint8_t &address, uint8_t alpha, QWidget *parent) {
    PassportSelectDialog::Options o;
    o.mode = PassportSelectDialog::Mode::Controller;
    o.alpha = alpha;
    PassportSelectDialog dialog(catalogue, o, parent);
    // station and address carry the old choice in and the new one out. Point -1 is passed because
    // this mode looks for the controller alone.
    dialog.preselectPoint(station, address, -1);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const Node *node = dialog.chosenNode();
    if (!node || !node->controller)
        return false;
    station = node->controller->station;
    address = node->controller->address;
    return true;
}

bool selectMeteringPoint(const Catalogue &catalogue, int fixedStation, int fixedController, uint8_t &station,
                         uint8_t &address, uint16_t &point, uint8_t alpha, QWidget *parent) {
    PassportSelectDialog::Options o;
    o.mode = PassportSelectDialog::Mode::MeteringPoint;
    o.alpha = alpha;
    // The restriction applies only when both values are given; with just one of them the whole
    // controller branch is offered.
    if (fixedStation >= 0 && fixedController >= 0) {
        o.station = fixedStation;
        o.controller = fixedController;
    }
    PassportSelectDialog dialog(catalogue, o, parent);
    dialog.preselectPoint(station, address, point);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const ControllerEntry *owner = nullptr;
    const MeteringPoint *m = dialog.chosenPoint(&owner);
    // Checked before the outputs are written, so station, address and point change together or not
    // at all.
    if (!m || !owner)
        return false;
    station = owner->station;
    address = owner->address;
    point = m->number;
    return true;
}

void showPassportInfo(const PassportEntry &p, const std::string &fullPath, QPoint at, uint8_t alpha, QWidget *parent) {
    // The parent counts only when the window is created; later calls reuse the existing window
    // with the parent it has.
    if (!infoWindow)
        infoWindow = new PassportInfoWindow(parent);
    // The order matters: the texts determine the size set by adjustSize, and that size is needed
    // to keep the frame on the screen.
    infoWindow->showPassport(p, fullPath);
    // Full opacity is set explicitly because the reused window may still be translucent from an
    // earlier call.
    infoWindow->setWindowOpacity(alpha < 255 ? alpha / 255.0 : 1.0);
    infoWindow->adjustSize();
    QScreen *screen = QGuiApplication::screenAt(at);
    // No screen contains the point, for example after a monitor was removed, so the primary one
    // supplies the limits.
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    QRect frame(at, infoWindow->frameGeometry().size());
    if (screen)
        frame = keepOnScreen(frame, screen->availableGeometry());
    infoWindow->move(frame.topLeft());
    infoWindow->show();
    infoWindow->raise();
}

// Harmless before the first show; afterwards the hidden window stays available for reuse.
void closePassportInfo() {
    if (infoWindow)
        infoWindow->close();
}

// Null until the first showPassportInfo and again once the window is destroyed; a closed window is
// still returned.
PassportInfoWindow *passportInfoWindow() {
    return infoWindow.data();
}

} // namespace parampicker
