/*
 * Lets the user lay out a journal's record form by dragging fields from a tree onto a live panel,
 * and stores the result as XML in DOC_TYPES.FORM_EDIT. The first show fills the tree, then
 * rebuilds the saved controls, which need the tree's items to find their fields. Controls from
 * loading, dropping and label insertion pass through adopt(), which feeds the two lists behind
 * saving and tab order. A dynamic property ties a control to its field, and the tree's ticks are
 * worked out from it. Save() turns the adopted controls back into XML and closes the window on
 * success.
 */
#include "EditDesigner.h"

#include "AlignDlg.h"
#include "LabelCfg.h"
#include "TabOrder.h"

#include "BuildProfile.h"
#include "DataModule.h"
#include "DspParams.h"
#include "FieldFrames.h"
#include "JRecEditD.h"
#include "RecordEditors.h"
#include "VclControls.h"

#include "CommonUnits/VTDXML.h"
#include "Platform/ComponentText/ComponentText.h"
#include "Platform/Log.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QXmlStreamWriter>
#include <memory>

namespace vcl = journalcore::vcl;
namespace ct = platform::componenttext;
using journaldialogs::FieldFrame;
using journaldialogs::TfrmComboEdit;
using journaldialogs::TfrmIconEdit;
using journaldialogs::TfrmRecColor;

namespace {

// The designer opened last. A new window remembers the former value in previous_ and its
// destructor puts that back, so a nested designer hands over to the outer one when it closes.
TfrmEditDesigner *current = nullptr;

// Holds the bound TDspField as a void pointer; Bind() writes it and FieldOf() reads it, so both
// must use the same type.
const char *const kFieldProperty = "designerField";
const char *const kFieldMime = "application/x-veran-journal-field";

// The mark of a placed field in the tree.
QIcon placedIcon() {
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x20, 0x80, 0x20), 2.5));
    p.drawLine(QPointF(3, 8.5), QPointF(6.5, 12));
    p.drawLine(QPointF(6.5, 12), QPointF(13, 4));
    return QIcon(pm);
}

bool isFrame(const QWidget *w) {
    return qobject_cast<const FieldFrame *>(w) || qobject_cast<const journalcore::RecordRefsFrame *>(w);
}

// Labels and pictures take no focus and stand first in the surface's control order.
bool isWindowed(const QWidget *w) {
    // Decides which controls join the tab chain; a frame counts as one entry there, whatever it
    // contains.
    return isFrame(w) || vcl::isWindowed(vcl::classOfWidget(w));
}

// Falls back to def for a missing attribute and for text that is not a whole number: " 12 " gives
// 12, "12px" gives def.
int attrInt(const TVTDXML &nav, const char *name, int def) {
    bool ok = false;
    const int v = QString::fromStdString(nav.AttrValDef(name, "")).trimmed().toInt(&ok);
    return ok ? v : def;
}

// The attribute set of the record-references frame (the field frames write their own).
void refsFrameAttributes(QXmlStreamWriter &w, const QWidget *f, int tabOrder) {
    journaldialogs::Attributes a;
    journaldialogs::frameGeometryAttributes(*f, tabOrder, a);
    // Without a font of its own the frame is written as using the parent's font, with a blank
    // spec. BuildLayout() reads ParentFont back and restores an own font only when it is false.
    const bool own = vcl::hasOwnFont(f);
    journaldialogs::frameFontAttributes(!own, own ? journaldialogs::fontSpecOf(f->font(), journaldb::TFontSpec{})
                                                  : journaldb::TFontSpec{},
                                        a);
    journaldialogs::writeAttributes(w, a);
}

// The field tree: a drag carries the field's id (the item data is a pointer of this window).
class FieldTree : public QTreeWidget {
  public:
    using QTreeWidget::QTreeWidget;

  protected:
    // Only ever copied: a move would let the view remove the dragged item from the tree.
    Qt::DropActions supportedDropActions() const override { return Qt::CopyAction; }
    QStringList mimeTypes() const override { return {QString::fromLatin1(kFieldMime)}; }
    // Ids are joined by spaces, so dragging fields 12 and 15 carries "12 15"; items without a
    // field add nothing.
    QMimeData *mimeData(const QList<QTreeWidgetItem *> &items) const override {
        auto *m = new QMimeData;
        QByteArray ids;
        for (const QTreeWidgetItem *item : items)
            if (const auto *f = static_cast<const TDspField *>(item->data(0, Qt::UserRole).value<void *>()))
                ids += QByteArray::number(f->Id) + ' ';
        m->setData(QString::fromLatin1(kFieldMime), ids.trimmed());
        return m;
    }
};

} // namespace

TfrmEditDesigner *CurrentEditDesigner() { return current; }

TfrmEditDesigner::TfrmEditDesigner(int32_t journalId, QWidget *parent)
    : QDialog(parent), journalId_(journalId), previous_(current) {
    current = this;
    setObjectName("frmEditDesigner");
    setWindowTitle("Дизайнер формы редактирования записей");
    setMinimumSize(210, 150);
    resize(541, 350);
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    Splitter = new QSplitter(Qt::Horizontal, this);
    Splitter->setObjectName("Splitter");
    Splitter->setChildrenCollapsible(false);
    ElTrFields = new FieldTree(Splitter);
    ElTrFields->setObjectName("ElTrFields");
    ElTrFields->setHeaderHidden(true);
    ElTrFields->setRootIsDecorated(false);
    ElTrFields->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ElTrFields->setDragEnabled(true);
    ElTrFields->setDragDropMode(QAbstractItemView::DragOnly);
    ElTrFields->setDefaultDropAction(Qt::CopyAction);
    DsnPanel = new QFrame(Splitter);
    DsnPanel->setObjectName("DsnPanel");
    DsnPanel->setFrameShape(QFrame::NoFrame);
    DsnPanel->setAutoFillBackground(true);
    Splitter->addWidget(ElTrFields);
    Splitter->addWidget(DsnPanel);
    Splitter->setStretchFactor(1, 1);
    Splitter->setSizes({145, 541 - 145});
    v->addWidget(Splitter, 1);
    QHBoxLayout *bottom = OkCancelRow(this, BtnOk, BtnCancel);
    bottom->setContentsMargins(6, 6, 6, 6);
    // OkCancelRow() makes OK the default button; that is undone here so that Enter pressed in the
    // window does not save and close it.
    BtnOk->setDefault(false);
    BtnOk->setAutoDefault(false);
    BtnCancel->setAutoDefault(false);
    v->addLayout(bottom);
    connect(BtnOk, &QPushButton::clicked, this, [this] { Save(); });
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);

    PpMenu = new QMenu(this);
    PpMenu->setObjectName("PpMenu");
    PpMenu->setToolTipsVisible(true);
    MPAlign = PpMenu->addAction("Выравнивание...");
    MPAlign->setObjectName("MPAlign");
    MPAlign->setToolTip("Выровнять выделенные элементы");
    MPFont = PpMenu->addAction("Шрифт...");
    MPFont->setObjectName("MPFont");
    MPTabOrder = PpMenu->addAction("Порядок табуляции...");
    MPTabOrder->setObjectName("MPTabOrder");
    MPAddLabel = PpMenu->addAction("Добавить надпись...");
    MPAddLabel->setObjectName("MPAddLabel");
    MPAddLabel->setToolTip("Вставить простую надпись");
    connect(MPAlign, &QAction::triggered, this, [this] { AlignSelected(); });
    connect(MPFont, &QAction::triggered, this, [this] { ChooseFont(); });
    connect(MPTabOrder, &QAction::triggered, this, [this] { EditTabOrder(); });
    connect(MPAddLabel, &QAction::triggered, this, [this] { AddLabelAt(menuAt_); });

    Designer.setObjectName("Designer");
    Designer.DeleteOnKey = true;
    Designer.setSurface(DsnPanel);
    connect(&Designer, &platform::Designer::selectionChanged, this, [this] { selectionChanged(); });
    connect(&Designer, &platform::Designer::modified, this, [this] { MarkPlacedFields(); });
    connect(&Designer, &platform::Designer::controlHint, this, [](QWidget *control, QString *text) {
        const TDspField *f = FieldOf(control);
        *text = f ? QString::fromStdString(f->Name) : QString::fromUtf8(kUnboundHint);
    });
    connect(&Designer, &platform::Designer::contextMenu, this, [this](QWidget *, QPoint, QPoint global) {
        // popup() returns before the user picks a command, so the point is kept for MPAddLabel,
        // which passes it to AddLabelAt() later.
        menuAt_ = global;
        updateActions();
        PpMenu->popup(global);
    });
    connect(&Designer, &platform::Designer::doubleClicked, this,
            [this](QWidget *control, QPoint) { doubleClicked(control); });
    // The tree's current item stands for the drag, not the ids in the mime data. A field that
    // already has a control on the surface is refused while still being dragged over it.
    connect(&Designer, &platform::Designer::dragOver, this, [this](const QMimeData *, QPoint, bool *accept) {
        QTreeWidgetItem *item = ElTrFields->currentItem();
        const auto *f = item ? static_cast<TDspField *>(item->data(0, Qt::UserRole).value<void *>()) : nullptr;
        *accept = f && !IsPlaced(f);
    });
    // Places the current item alone, even if several were selected for the drag.
    connect(&Designer, &platform::Designer::dropped, this, [this](const QMimeData *, QPoint at) {
        QTreeWidgetItem *item = ElTrFields->currentItem();
        if (auto *f = item ? static_cast<TDspField *>(item->data(0, Qt::UserRole).value<void *>()) : nullptr)
            PlaceField(f, at);
    });
}

TfrmEditDesigner::~TfrmEditDesigner() {
    // Comes first so that detaching the surface cannot call back into a window that is being
    // destroyed. The panel is still alive here, since child widgets are deleted later by the base
    // class destructor.
    disconnect(&Designer, nullptr, this, nullptr);
    Designer.setSurface(nullptr);
    if (current == this)
        current = previous_;
}

// ---- controls and bindings ----

TDspField *TfrmEditDesigner::FieldOf(const QWidget *control) {
    // A control without the property yields an invalid QVariant, whose void pointer is null, so
    // unbound controls need no special case.
    return control ? static_cast<TDspField *>(control->property(kFieldProperty).value<void *>()) : nullptr;
}

void TfrmEditDesigner::Bind(QWidget *control, TDspField *field) {
    control->setProperty(kFieldProperty, QVariant::fromValue(static_cast<void *>(field)));
}

// These names go into the ClassName attribute and BuildLayout() compares against the same strings
// for the frames, so a change here must be matched there or saved frames are skipped on loading.
std::string TfrmEditDesigner::ClassNameOf(const QWidget *control) {
    if (qobject_cast<const TfrmComboEdit *>(control))
        return "TfrmComboEdit";
    if (qobject_cast<const TfrmIconEdit *>(control))
        return "TfrmIconEdit";
    if (qobject_cast<const TfrmRecColor *>(control))
        return "TfrmRecColor";
    if (qobject_cast<const journalcore::RecordRefsFrame *>(control))
        return "TfrmEdJRecRefs";
    return vcl::classNameOf(vcl::classOfWidget(control));
}

// Deleted controls drop out because their QPointer turns null, and so do those moved to another
// parent. Adopting an edit, a label, a button and a picture gives label, picture, edit, button;
// the layout is saved in this order.
QList<QWidget *> TfrmEditDesigner::SurfaceControls() const {
    QList<QWidget *> windowless, windowed;
    for (const QPointer<QWidget> &w : created_)
        if (w && w->parentWidget() == DsnPanel)
            (isWindowed(w) ? windowed : windowless) << w.data();
    return windowless + windowed;
}

QList<QWidget *> TfrmEditDesigner::TabOrderList() const {
    QList<QWidget *> out;
    for (const QPointer<QWidget> &w : tabOrder_)
        if (w && w->parentWidget() == DsnPanel)
            out << w.data();
    return out;
}

// Rearranges the known controls: strangers in the list are ignored, and known controls it leaves
// out follow in their old order. With A, B, C known, the list C, X, A gives C, A, B.
void TfrmEditDesigner::SetTabOrderList(const QList<QWidget *> &ordered) {
    std::vector<QPointer<QWidget>> next;
    const QList<QWidget *> old = TabOrderList();
    for (QWidget *w : ordered)
        if (old.contains(w))
            next.emplace_back(w);
    for (QWidget *w : old)
        if (!ordered.contains(w))
            next.emplace_back(w);
    tabOrder_ = std::move(next);
    const QList<QWidget *> chain = TabOrderList();
    // Qt builds the focus chain pair by pair, so the calls must run from front to back.
    for (qsizetype i = 1; i < chain.size(); ++i)
        QWidget::setTabOrder(chain[i - 1], chain[i]);
}

QTreeWidgetItem *TfrmEditDesigner::ItemOf(const TDspField *field) const {
    for (int i = 0; i < ElTrFields->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = ElTrFields->topLevelItem(i);
        if (item->data(0, Qt::UserRole).value<void *>() == field)
            return item;
    }
    return nullptr;
}

// One remaining control is enough: if the editor is deleted but its label stays, the field still
// counts as placed and cannot be dropped again.
bool TfrmEditDesigner::IsPlaced(const TDspField *field) const {
    for (QWidget *w : SurfaceControls())
        if (FieldOf(w) == field)
            return true;
    return false;
}

// Registers a control with the designer window. One that skips this step is left out of
// SurfaceControls() and so of the saved layout.
void TfrmEditDesigner::adopt(QWidget *control) {
    if (control->parentWidget() != DsnPanel)
        control->setParent(DsnPanel);
    if (auto *image = qobject_cast<TImageW *>(control))
        image->emptyFrame = true; // an empty picture is seen on the surface
    control->show();
    created_.emplace_back(control);
    if (isWindowed(control))
        tabOrder_.emplace_back(control);
}

void TfrmEditDesigner::MarkPlacedFields() {
    // Both icons are built on the first call, once the application object needed by QPixmap
    // exists. The transparent one has the same size, which keeps the names of unplaced fields in
    // line with ticked ones.
    static const QIcon mark = placedIcon();
    static const QIcon none = [] {
        QPixmap pm(16, 16);
        pm.fill(Qt::transparent);
        return QIcon(pm);
    }();
    for (int i = 0; i < ElTrFields->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = ElTrFields->topLevelItem(i);
        const auto *f = static_cast<const TDspField *>(item->data(0, Qt::UserRole).value<void *>());
        item->setIcon(0, f && IsPlaced(f) ? mark : none);
    }
}

// ---- opening ----

void TfrmEditDesigner::showEvent(QShowEvent *e) {
    QDialog::showEvent(e);
    // The window can be hidden and shown again; a second load would put the controls on the
    // surface twice.
    if (!loaded_) {
        loaded_ = true;
        LoadDesign();
    }
}

void TfrmEditDesigner::readFailed(const std::string &what) {
    journaldb::showError("Ошибка при чтении формы редактирования записей журнала из БД:\n" + what, true);
}

void TfrmEditDesigner::LoadDesign() {
    loaded_ = true;
    fields_.FillTree(journalId_, ElTrFields, true);
    Designer.setActive(true);
    if (DM && DM->CheckConnected(true)) {
        try {
            TDM::Work w = DM->IBTr();
            TVTDXML nav;
            if (journalcore::ReadFormEdit(w, journalId_, nav))
                BuildLayout(nav);
            w.commit();
        } catch (const std::exception &e) {
            readFailed(e.what());
        }
    }
    MarkPlacedFields();
}

void TfrmEditDesigner::BuildLayout(TVTDXML &nav) {
    // Bounds the stored sizes: a FormWidh of 100 becomes the minimum of 210, and a missing one
    // keeps the present width. The attribute spelling belongs to the stored format and matches
    // LayoutDocument().
    resize(std::clamp(attrInt(nav, "FormWidh", width()), minimumWidth(), 10000),
           std::clamp(attrInt(nav, "FormHeight", height()), minimumHeight(), 10000));
    const int treeWidth = std::clamp(attrInt(nav, "ElTrFieldsWidh", ElTrFields->width()), 10, 10000);
    // The panel gets what the tree and the handle leave, but at least 10: a splitter 541 wide with
    // a tree of 145 and a handle of 5 gives 391.
    Splitter->setSizes({treeWidth, std::max(10, Splitter->width() - treeWidth - Splitter->handleWidth())});
    // made and tabOrders run in parallel, one entry for an adopted control, with null in made for
    // windowless ones. chain holds the windowed controls in document order.
    std::vector<QWidget *> made;
    std::vector<int32_t> tabOrders;
    std::vector<QWidget *> chain;
    if (nav.ToElement(FIRST_CHILD, "DsnControl")) {
        do {
            const std::string cls = nav.AttrValDef("ClassName", "");
            vcl::ControlClass vc = vcl::classOf(cls);
            if (vc == vcl::ControlClass::BitBtn)
                vc = vcl::ControlClass::Button;
            // Owns the control until it is complete: if reading its attributes throws, the
            // half-built widget is deleted rather than left on the panel.
            std::unique_ptr<QWidget> w;
            if (vc != vcl::ControlClass::None) {
                w.reset(vcl::create(vc, DsnPanel));
                vcl::applyComponentText(w.get(), nav.AttrValDef("Data", ""));
            } else if (cls == "TfrmComboEdit") {
                auto *f = new TfrmComboEdit(DsnPanel);
                w.reset(f);
                f->setAttributes(nav);
            } else if (cls == "TfrmIconEdit") {
                auto *f = new TfrmIconEdit(DsnPanel);
                w.reset(f);
                f->setAttributes(nav);
            } else if (cls == "TfrmRecColor") {
                auto *f = new TfrmRecColor(DsnPanel);
                w.reset(f);
                f->setAttributes(nav);
            } else if (cls == "TfrmEdJRecRefs" && journalcore::recordRefsFrameFactory()) {
                if (journalcore::RecordRefsFrame *f = journalcore::recordRefsFrameFactory()()) {
                    w.reset(f);
                    f->setParent(DsnPanel);
                    f->ReadLayout(nav);
                    if (!journaldialogs::boolOfText(nav.AttrValDef("ParentFont", "True"), true))
                        vcl::setOwnFont(f, f->font());
                }
            }
            if (!w) {
                platform::log::info("Дизайнер формы: элемент класса " + cls + " пропущен");
                // In a do-while loop this jumps to the condition, so the cursor still moves on to
                // the next element.
                continue;
            }
            QWidget *control = w.release();
            // A saved id with no matching field leaves the control on the surface, unbound. When
            // it matches, labels and buttons take the field's present name in place of the saved
            // caption, so a renamed field appears under its new name.
            if (nav.HasAttr("IdField")) {
                const int32_t id = attrInt(nav, "IdField", 0);
                for (int i = 0; i < ElTrFields->topLevelItemCount(); ++i) {
                    auto *f = static_cast<TDspField *>(ElTrFields->topLevelItem(i)->data(0, Qt::UserRole).value<void *>());
                    if (f && f->Id == id) {
                        Bind(control, f);
                        if (vc == vcl::ControlClass::Label)
                            static_cast<QLabel *>(control)->setText(QString::fromStdString(f->Name));
                        else if (vc == vcl::ControlClass::Button)
                            static_cast<QPushButton *>(control)->setText(QString::fromStdString(f->Name));
                        break;
                    }
                }
            }
            adopt(control);
            made.push_back(isWindowed(control) ? control : nullptr);
            tabOrders.push_back(nav.HasAttr("TabOrder") ? attrInt(nav, "TabOrder", -1) : -1);
            if (isWindowed(control))
                chain.push_back(control);
        } while (nav.ToElement(NEXT_SIBLING, "DsnControl"));
        nav.ToElement(PARENT_);
    }
    // adopt() has already listed the windowed controls in document order. This applies the order
    // worked out from the saved TabOrder values, and SetTabOrderList() keeps any control the
    // result omits.
    const std::vector<QWidget *> ordered = vcl::orderTabChain(chain, made, tabOrders);
    SetTabOrderList(QList<QWidget *>(ordered.begin(), ordered.end()));
}

// ---- placing ----

bool TfrmEditDesigner::PlaceField(TDspField *field, QPoint at) {
    // Gives a field a label and one or two editors chosen by its type, side by side from the drop
    // point. Returns false and adds nothing for a null field, one already placed, a type without
    // an editor, or a references frame that cannot be created.
    if (!field || IsPlaced(field))
        return false;
    const int type = field->DataType;
    // The editors are owned here until they are moved into place, so an exception on the way
    // deletes them. offsets runs in parallel and gives the distance of each from their common left
    // edge.
    std::vector<std::unique_ptr<QWidget>> editors;
    std::vector<int> offsets;
    auto plain = [&](vcl::ControlClass c, int width = 0, int offset = 0) -> QWidget * {
        editors.emplace_back(vcl::create(c, DsnPanel));
        offsets.push_back(offset);
        QWidget *w = editors.back().get();
        if (width > 0)
            w->resize(width, w->height());
        return w;
    };
    auto frame = [&](QWidget *w) -> QWidget * {
        editors.emplace_back(w);
        offsets.push_back(0);
        return w;
    };
    auto picker = [&](TDateTimePickerW::Kind kind, int width, int offset) {
        auto *p = static_cast<TDateTimePickerW *>(plain(vcl::ControlClass::DateTimePicker, 0, offset));
        p->setKind(kind);
        p->setShowCheckbox(true);
        p->resize(width, 21);
    };
    // Types 100 and 130 have frames of their own in the switch, so they go there even with
    // AutoComplete set to 1.
    const bool reference = field->AutoComplete == 1 && type != 100 && type != 130;
    if (reference) {
        if (ShowNestedDirR || !field->LinkedFields.empty())
            frame(new TfrmComboEdit(DsnPanel));
        else
            plain(vcl::ControlClass::ComboBox)->resize(145, 21);
    } else {
        switch (type) {
        case 8:
        case 10:
            plain(vcl::ControlClass::Edit)->resize(30, 21);
            break;
        case 12:
            picker(TDateTimePickerW::dtkDate, 100, 0);
            break;
        case 13:
            picker(TDateTimePickerW::dtkTime, 70, 0);
            break;
        case 35:
            // The date starts at 0 and is 100 wide, so 105 puts the time to its right with a gap
            // of 5.
            picker(TDateTimePickerW::dtkTime, 70, 105);
            picker(TDateTimePickerW::dtkDate, 100, 0);
            break;
        case 37:
        case 151:
            plain(vcl::ControlClass::Edit)->resize(121, 21);
            break;
        case 38: {
            auto *m = static_cast<QPlainTextEdit *>(plain(vcl::ControlClass::Memo));
            m->resize(185, 89);
            m->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            m->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            break;
        }
        case 39:
        case 101:
        case 200:
        case 102:
            // With MultiRef set, type 102 gets the record-references frame. Without it, it shares
            // the combo frame with 39, 101 and 200, where Edit is read-only so that its text
            // cannot be typed over.
            if (type == 102 && field->MultiRef) {
                journalcore::RecordRefsFrame *f =
                    journalcore::recordRefsFrameFactory() ? journalcore::recordRefsFrameFactory()() : nullptr;
                if (!f) {
                    platform::log::warning("Дизайнер формы: рамка ссылок на несколько записей недоступна");
                    return false;
                }
                f->setParent(DsnPanel);
                f->RefFieldId = field->RefFieldId;
                frame(f);
            } else
                static_cast<TfrmComboEdit *>(frame(new TfrmComboEdit(DsnPanel)))->Edit->setReadOnly(true);
            break;
        case 100:
            frame(new TfrmIconEdit(DsnPanel));
            break;
        case 130:
            frame(new TfrmRecColor(DsnPanel));
            break;
        case 103:
        case 111:
        case 150:
        case 153:
        case 154: {
            auto *b = static_cast<QPushButton *>(plain(vcl::ControlClass::Button));
            b->setText(QString::fromStdString(field->Name));
            b->resize(75, 25);
            break;
        }
        case 261: {
            auto *img = static_cast<TImageW *>(plain(vcl::ControlClass::Image));
            img->proportional = true;
            img->stretch = true;
            break;
        }
        default:
            return false;
        }
    }
    auto *label = static_cast<QLabel *>(vcl::create(vcl::ControlClass::Label, DsnPanel));
    label->setText(QString::fromStdString(field->Name));
    // Sized before word wrap is switched on, so the width comes from the name laid out without
    // wrapping; wrapping then takes effect if the label is made narrower.
    label->adjustSize();
    label->setWordWrap(true);
    label->move(at.x(), at.y());
    // A drop at x = 20 with a label 60 wide puts the editors at 85; one with an offset of 105
    // stands at 190.
    const int left = at.x() + label->width() + 5;
    QList<QWidget *> placed{label};
    for (size_t i = 0; i < editors.size(); ++i) {
        QWidget *w = editors[i].release();
        w->move(left + offsets[i], at.y());
        placed << w;
    }
    for (QWidget *w : placed) {
        // The label and its editors share one field, so selecting any of them marks the same tree
        // item.
        Bind(w, field);
        adopt(w);
    }
    Designer.holdUpdates();
    Designer.setSelection(placed);
    Designer.alignSelection(platform::AlignRule::NoChange, platform::AlignRule::Center);
    Designer.releaseUpdates();
    DsnPanel->setFocus();
    MarkPlacedFields();
    return true;
}

// The label is not bound to a field, which is what lets doubleClicked() edit its text later.
QWidget *TfrmEditDesigner::AddFreeLabel(const QString &text, QPoint at) {
    auto *label = static_cast<QLabel *>(vcl::create(vcl::ControlClass::Label, DsnPanel));
    label->setText(text);
    label->adjustSize();
    label->setWordWrap(true);
    label->move(at);
    adopt(label);
    Designer.setSelection({label});
    return label;
}

// ---- selection and commands ----

void TfrmEditDesigner::selectionChanged() {
    const QList<QWidget *> sel = Designer.selection();
    // The panel itself must not count as a selected control, since the menu commands and the font
    // change work on whatever is selected.
    if (sel.contains(DsnPanel)) {
        if (sel.size() > 1)
            Designer.unselect(DsnPanel);
        else
            Designer.clearSelection();
        return; // the change that follows comes back here
    }
    updateActions();
    // Mirrors the surface's selection in the tree, with the tree's signals held back so that
    // listeners do not take this for a user's choice.
    const QSignalBlocker block(ElTrFields);
    ElTrFields->clearSelection();
    for (QWidget *w : sel)
        if (QTreeWidgetItem *item = ItemOf(FieldOf(w)))
            item->setSelected(true);
}

void TfrmEditDesigner::updateActions() {
    const QList<QWidget *> sel = Designer.selection();
    MPAlign->setEnabled(!sel.isEmpty());
    // A picture selected alone disables the font command; in a larger selection the command stays
    // enabled, whatever the controls are.
    MPFont->setEnabled(sel.size() > 1 ||
                       (sel.size() == 1 && vcl::classOfWidget(sel.front()) != vcl::ControlClass::Image));
}

void TfrmEditDesigner::doubleClicked(QWidget *) {
    // Goes by the selection, not by the control passed in. A label tied to a field is left alone
    // because BuildLayout() replaces its text with the field's name on loading.
    const QList<QWidget *> sel = Designer.selection();
    if (sel.size() != 1 || vcl::classOfWidget(sel.front()) != vcl::ControlClass::Label || FieldOf(sel.front()))
        return;
    auto *label = static_cast<QLabel *>(sel.front());
    QString text = label->text();
    const QPoint at = QCursor::pos();
    if (EditLabelText(at.x(), at.y(), false, text) == 1) {
        label->setText(text);
        // The text was changed directly on the label, so the designer's signal is raised by hand
        // to run what is attached to it.
        emit Designer.modified();
    }
}

void TfrmEditDesigner::AlignSelected() {
    // An existing alignment window is found by its type and brought forward, so repeated commands
    // do not pile up windows.
    auto *dlg = findChild<TfrmAlign *>(QString(), Qt::FindDirectChildrenOnly);
    if (!dlg)
        dlg = new TfrmAlign(this);
    dlg->show();
    dlg->raise();
    dlg->activateWindow();
}

void TfrmEditDesigner::ChooseFont() {
    const QList<QWidget *> sel = Designer.selection();
    if (sel.isEmpty())
        return;
    bool ok = false;
    const QFont font = QFontDialog::getFont(&ok, sel.front()->font(), this, "Шрифт");
    if (ok)
        ApplyFont(font);
}

void TfrmEditDesigner::ApplyFont(const QFont &font) {
    Designer.holdUpdates();
    for (QWidget *w : Designer.selection()) {
        // A field frame carries its font in FontSpec and ParentFont, so these are set first and
        // the visible font is derived from them. Other controls are marked as having their own
        // font, which refsFrameAttributes() checks when a references frame is saved.
        if (auto *f = qobject_cast<FieldFrame *>(w)) {
            f->ParentFont = false;
            f->FontSpec = journaldialogs::fontSpecOf(font, f->FontSpec);
            f->setFont(journaldialogs::qfontOf(f->FontSpec));
        } else
            vcl::setOwnFont(w, font);
    }
    Designer.releaseUpdates();
}

void TfrmEditDesigner::EditTabOrder() {
    TfrmTabOrder dlg(this, this);
    dlg.exec();
}

void TfrmEditDesigner::AddLabelAt(QPoint globalPoint) {
    QString text;
    // The label is positioned in panel coordinates, while the menu and the text dialog work with
    // screen ones.
    if (EditLabelText(globalPoint.x(), globalPoint.y(), true, text) == 1)
        AddFreeLabel(text, DsnPanel->mapFromGlobal(globalPoint));
}

// ---- saving ----

void TfrmEditDesigner::writeControl(QXmlStreamWriter &w, QWidget *control, const QList<QWidget *> &tabOrder) {
    w.writeStartElement("DsnControl");
    w.writeAttribute("ClassName", QString::fromStdString(ClassNameOf(control)));
    if (const TDspField *f = FieldOf(control)) {
        w.writeAttribute("IdField", QString::number(f->Id));
        w.writeAttribute("DataType", QString::number(f->DataType));
    }
    // indexOf() gives -1 for a control outside the tab list, such as a label.
    const int tab = static_cast<int>(tabOrder.indexOf(control));
    if (auto *f = qobject_cast<FieldFrame *>(control)) {
        // Set before writing, because the frame's attributes are produced from its own state.
        f->TabOrder = tab;
        if (auto *icon = qobject_cast<TfrmIconEdit *>(control))
            icon->write(w);
        else if (auto *combo = qobject_cast<TfrmComboEdit *>(control))
            journaldialogs::writeAttributes(w, combo->attributes());
        else if (auto *colour = qobject_cast<TfrmRecColor *>(control))
            journaldialogs::writeAttributes(w, colour->attributes());
    } else if (qobject_cast<journalcore::RecordRefsFrame *>(control)) {
        refsFrameAttributes(w, control, tab);
    } else {
        // Labels and pictures carry no TabOrder; BuildLayout() reads its absence as -1.
        if (isWindowed(control))
            w.writeAttribute("TabOrder", QString::number(tab));
        w.writeAttribute("Data", QString::fromStdString(ct::write(vcl::componentOf(control))));
    }
    w.writeEndElement();
}

QByteArray TfrmEditDesigner::LayoutDocument() {
    const QList<QWidget *> controls = SurfaceControls();
    // An empty surface gives no document at all, which Save() stores as NULL.
    if (controls.isEmpty())
        return {};
    const QList<QWidget *> tabOrder = TabOrderList();
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.writeStartElement("DsnPanel");
    w.writeAttribute("FormWidh", QString::number(width()));
    w.writeAttribute("FormHeight", QString::number(height()));
    w.writeAttribute("ElTrFieldsWidh", QString::number(ElTrFields->width()));
    w.writeAttribute("PanelWidh", QString::number(DsnPanel->width()));
    w.writeAttribute("PanelHeight", QString::number(DsnPanel->height()));
    for (QWidget *c : controls)
        writeControl(w, c, tabOrder);
    w.writeEndElement();
    return out;
}

// Closes the window only after the commit; on failure it stays open and the layout can be saved
// again.
bool TfrmEditDesigner::Save() {
    if (!DM || !DM->CheckConnected(true))
        return false;
    std::string error;
    bool found = true;
    try {
        const QByteArray doc = LayoutDocument();
        TDM::Work w = DM->IBTr();
        const fb::Value p0 = doc.isEmpty() ? fb::Value(fb::Null{}) : fb::Value(doc.toStdString());
        found = w.exec("UPDATE DOC_TYPES SET FORM_EDIT = ? WHERE ID = ?;", {p0, int64_t(journalId_)}) > 0;
        if (found)
            w.commit();
        else
            w.rollback();
    } catch (const std::exception &e) {
        error = "Ошибка при сохранении формы редактирования записей журнала в БД:\n" + std::string(e.what());
    }
    // Errors are shown outside the try block, so the transaction object no longer exists while the
    // user reads the message.
    if (!error.empty()) {
        journaldb::showError(error, true);
        return false;
    }
    if (!found) {
        // The journal was deleted meanwhile: nothing was stored.
        journaldb::showError("Запись не найдена!");
        return false;
    }
    accept();
    return true;
}

// ---- entry points ----

int ShowEditDesigner(int32_t journalId, QWidget *parent) {
    // Cancel, Escape and the close box all give 2.
    TfrmEditDesigner dlg(journalId, parent);
    return dlg.exec() == QDialog::Accepted ? 1 : 2;
}

// Connects nothing: the caller wires both buttons and puts the row into a layout. The dialog owns
// the buttons, which are returned through the reference parameters.
QHBoxLayout *OkCancelRow(QDialog *dialog, QPushButton *&ok, QPushButton *&cancel) {
    auto *row = new QHBoxLayout;
    row->addStretch();
    ok = new QPushButton("ОК", dialog);
    ok->setObjectName("BtnOk");
    ok->setDefault(true);
    cancel = new QPushButton("Отмена", dialog);
    cancel->setObjectName("BtnCancel");
    row->addWidget(ok);
    row->addWidget(cancel);
    return row;
}

// Moves the window, without resizing it, back into the work area with a margin of 5. The far edges
// are checked before the near ones, so a window too large for the area keeps its top left corner
// in view. In an area from 0 to 1920, one 600 wide at 1500 moves to 1315; one 2000 wide at 0 first
// gets -85, then 5.
void FitToWorkArea(QWidget *window) {
    QScreen *screen = window->screen() ? window->screen() : QApplication::primaryScreen();
    if (!screen)
        return;
    const QRect wa = screen->availableGeometry();
    QRect g = window->frameGeometry();
    int left = g.left(), top = g.top();
    if (left + g.width() > wa.left() + wa.width())
        left = wa.left() + wa.width() - g.width() - 5;
    if (left < wa.left())
        left = wa.left() + 5;
    if (top + g.height() > wa.top() + wa.height())
        top = wa.top() + wa.height() - g.height() - 5;
    if (top < wa.top())
        top = wa.top() + 5;
    window->move(left, top);
}
