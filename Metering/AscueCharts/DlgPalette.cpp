/*
 * Keeps the global colour list, stores it in an ini section under the keys 0, 1, 2 and so on, and
 * runs the dialog that edits it. The list widget is the dialog's working copy: each edit reads it
 * with Colors(), changes the vector and refills the widget through setColors(), which then updates
 * the actions. The dialog writes Palette only in done(), so edits stay private until it closes.
 */
#include "DlgPalette.h"

#include <QAction>
#include <QColorDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QString>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

#include "MyDiags.h"
#include "Platform/Color.h"

#include "RegIni.h"

const uint32_t MyPalette[20] = {0x0000FF, 0x008000, 0xFF0000, 0xFF00FF, 0x00FF00, 0xC0C0C0, 0x808000,
                                0xFFFF00, 0x800080, 0x00FFFF, 0x800000, 0x008080, 0x000080, 0x808080,
                                0xC0C0C0, 0xC0DCC0, 0xF0CAA6, 0x0088FF, 0xA4A0A0, 0x000000};

// Copied from MyPalette, which is constant data and so is ready before this initialisation runs.
std::vector<uint32_t> Palette(std::begin(MyPalette), std::end(MyPalette));

namespace {
const QString kSection = QStringLiteral("Palette");
}

void SetDefaultPalette() { Palette.assign(std::begin(MyPalette), std::end(MyPalette)); }

void PaletteSaveIni(TRegIniFile &Reg) {
    // Erasing first removes the higher keys of an earlier, longer set. Without it, saving 5
    // colours over 20 would leave 20 keys, and loading takes its size from the number of keys.
    Reg.EraseSection(kSection);
    for (size_t i = 0; i < Palette.size(); ++i)
        Reg.WriteString(kSection, QString::number(i), QString::number(Palette[i]));
    Reg.Sync();
}

// The number of stored values sets the size, and the colours are then read by the keys 0 to size -
// 1. With only the keys 0 and 2 present the result has two colours: place 1 is black and key 2 is
// not read. An empty section leaves Palette as it was.
bool PaletteLoadIni(TRegIniFile &Reg) {
    const auto values = Reg.ReadSectionValues(kSection);
    if (values.empty())
        return false;
    std::vector<uint32_t> p(values.size(), 0);
    for (size_t i = 0; i < p.size(); ++i) {
        bool ok = false;
        // Parsed as 64 bits, so values above 2147483647 convert too, and a negative number wraps
        // in the cast: -1 becomes 0xFFFFFFFF.
        const qlonglong v = Reg.ReadString(kSection, QString::number(i)).toLongLong(&ok);
        p[i] = ok ? static_cast<uint32_t>(v) : 0; // a missing key gives black
    }
    Palette = std::move(p);
    return true;
}

TFrmPalette *FrmPalette = nullptr;

namespace {

QColor qcolor(uint32_t c) { return platform::color::toQColor(static_cast<platform::color::TColor>(c)); }

// A line of the list is a swatch of its colour; the line's text is the colour as a number.
class SwatchDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The base class paint is not called, so the item's text is not drawn; the colour comes from
    // Qt::UserRole. The inset of a few pixels leaves the highlight visible as a frame around a
    // selected swatch.
    void paint(QPainter *p, const QStyleOptionViewItem &o, const QModelIndex &i) const override {
        const bool selected = o.state & (QStyle::State_Selected | QStyle::State_HasFocus);
        p->fillRect(o.rect, selected ? o.palette.highlight() : o.palette.base());
        const uint32_t c = i.data(Qt::UserRole).toUInt();
        p->setPen(Qt::black);
        p->setBrush(qcolor(c));
        p->drawRect(o.rect.adjusted(3, 2, -4, -3));
    }
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override { return {80, 18}; }
};

} // namespace

TFrmPalette::TFrmPalette(QWidget *owner) : QDialog(owner) {
    setObjectName(QStringLiteral("FrmPalette"));
    setWindowTitle(QStringLiteral("Набор красок"));
    LstColors = new QListWidget(this);
    LstColors->setObjectName(QStringLiteral("LstColors"));
    // The view does not take ownership of a delegate; the parent given here is what frees it.
    LstColors->setItemDelegate(new SwatchDelegate(LstColors));
    LblNumber = new QLabel(this);
    LblNumber->setObjectName(QStringLiteral("LblNumber"));
    auto act = [this](const char *name, const QString &text, const QString &hint, const QKeySequence &key) {
        auto *a = new QAction(text, this);
        a->setObjectName(QString::fromLatin1(name));
        a->setToolTip(hint);
        if (!key.isEmpty())
            a->setShortcut(key);
        // The actions belong to the dialog, so with this context their keys work whichever child
        // has the focus.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(a);
        return a;
    };
    ActAdd = act("ActAdd", QStringLiteral("Добавить"), QStringLiteral("Добавить цвет в набор"), QKeySequence(Qt::Key_Insert));
    ActDel = act("ActDel", QStringLiteral("Удалить"), QStringLiteral("Удалить цвет из набора"), QKeySequence(Qt::Key_Delete));
    ActRecover = act("ActRecover", QStringLiteral("Восстановить"), QStringLiteral("Восстановить исходный набор цветов"),
                     QKeySequence(Qt::ALT | Qt::Key_Backspace));
    ActUp = act("ActUp", QStringLiteral("▲"), QStringLiteral("Переместить цвет вверх"), {});
    ActDn = act("ActDn", QStringLiteral("▼"), QStringLiteral("Переместить цвет вниз"), {});
    ActOk = act("ActOk", QStringLiteral("Готово"), QStringLiteral("Принять набор"), {});
    ActCancel = act("ActCancel", QStringLiteral("Закрыть"), QStringLiteral("Закрыть без изменений"), {});
    auto button = [this](QAction *a) {
        auto *b = new QToolButton(this);
        b->setDefaultAction(a);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        return b;
    };
    auto *side = new QVBoxLayout;
    side->addWidget(LblNumber);
    side->addWidget(button(ActAdd));
    side->addWidget(button(ActDel));
    side->addWidget(button(ActRecover));
    auto *arrows = new QHBoxLayout;
    arrows->addWidget(button(ActUp));
    arrows->addWidget(button(ActDn));
    side->addLayout(arrows);
    side->addStretch();
    side->addWidget(button(ActOk));
    side->addWidget(button(ActCancel));
    auto *top = new QHBoxLayout(this);
    top->addWidget(LstColors, 1);
    top->addLayout(side);
    connect(ActAdd, &QAction::triggered, this, [this] { add(); });
    connect(ActDel, &QAction::triggered, this, [this] { del(); });
    connect(ActRecover, &QAction::triggered, this, [this] { recover(); });
    connect(ActUp, &QAction::triggered, this, [this] { move(-1); });
    connect(ActDn, &QAction::triggered, this, [this] { move(1); });
    connect(ActOk, &QAction::triggered, this, [this] { done(QDialog::Accepted); });
    connect(ActCancel, &QAction::triggered, this, [this] { done(QDialog::Rejected); });
    connect(LstColors, &QListWidget::currentRowChanged, this, [this] { UpdateActions(); });
    // Only the height may change.
    setFixedWidth(260);
    setMinimumHeight(230);
    setMaximumHeight(450);
    resize(260, 300);
    setColors(Palette, 0);
}

std::vector<uint32_t> TFrmPalette::Colors() const {
    std::vector<uint32_t> out;
    for (int i = 0; i < LstColors->count(); ++i)
        out.push_back(LstColors->item(i)->data(Qt::UserRole).toUInt());
    return out;
}

// Refills the list and selects the given row, clamped to what exists: deleting the last of 5 rows
// passes 4 and row 3 is selected. Signals are blocked because clearing and selecting would run
// UpdateActions on a half-filled list; it runs once at the end instead.
void TFrmPalette::setColors(const std::vector<uint32_t> &c, int select) {
    LstColors->blockSignals(true);
    LstColors->clear();
    for (uint32_t v : c) {
        auto *item = new QListWidgetItem(QString::number(v), LstColors);
        item->setData(Qt::UserRole, v);
    }
    // An empty list is skipped because std::clamp needs an upper bound no lower than 0.
    if (LstColors->count() > 0)
        LstColors->setCurrentRow(std::clamp(select, 0, LstColors->count() - 1));
    LstColors->blockSignals(false);
    UpdateActions();
}

void TFrmPalette::UpdateActions() {
    const std::vector<uint32_t> c = Colors();
    const int row = LstColors->currentRow();
    // There is something to accept only when the set is not empty and differs from Palette; a
    // change of order alone counts as a difference.
    ActOk->setEnabled(!c.empty() && c != Palette);
    ActRecover->setEnabled(c != std::vector<uint32_t>(std::begin(MyPalette), std::end(MyPalette)));
    ActDel->setEnabled(row >= 0);
    ActUp->setEnabled(row > 0);
    ActDn->setEnabled(row >= 0 && row < LstColors->count() - 1);
    LblNumber->setText(row >= 0 ? QStringLiteral("  график №") + QString::number(row + 1) : QString());
}

void TFrmPalette::add() {
    QColorDialog dlg(this);
    dlg.setObjectName(QStringLiteral("ColorDialog"));
    dlg.setOption(QColorDialog::DontUseNativeDialog);
    if (dlg.exec() != QDialog::Accepted)
        return;
    std::vector<uint32_t> c = Colors();
    // The new colour goes to the end and is selected, so existing colours keep their numbers.
    c.push_back(static_cast<uint32_t>(platform::color::fromQColor(dlg.selectedColor())));
    setColors(c, static_cast<int>(c.size()) - 1);
}

void TFrmPalette::del() {
    const int row = LstColors->currentRow();
    if (row < 0 || !MsgYesNo(QStringLiteral("Удалить из набора выделенный цвет ?")))
        return;
    std::vector<uint32_t> c = Colors();
    c.erase(c.begin() + row);
    // Passing the same row selects the colour that followed the deleted one, so repeated deletes
    // walk down the list.
    setColors(c, row);
}

void TFrmPalette::recover() {
    if (!MsgYesNo(QStringLiteral("Восстановить исходный набор цветов (всего цветов - ") + QString::number(20) +
                  QStringLiteral(") ?")))
        return;
    // Only the list is reset here; Palette still holds the old set until the dialog is accepted.
    setColors(std::vector<uint32_t>(std::begin(MyPalette), std::end(MyPalette)), 0);
}

// Swaps the current colour with its neighbour, delta being -1 or 1, and the selection follows the
// moved colour. The name hides QWidget::move inside this class.
void TFrmPalette::move(int delta) {
    const int row = LstColors->currentRow(), to = row + delta;
    std::vector<uint32_t> c = Colors();
    if (row < 0 || to < 0 || to >= static_cast<int>(c.size()))
        return;
    std::swap(c[static_cast<size_t>(row)], c[static_cast<size_t>(to)]);
    setColors(c, to);
}

// Closing by the actions, by Escape or by the window frame all arrive here, the last two through
// QDialog::reject. An empty list is not taken over, whatever the result. Palette is assigned
// before the base call, so code resumed after exec already sees the new set.
void TFrmPalette::done(int r) {
    if ((r == QDialog::Accepted || SelfModalResult == 1) && !Colors().empty())
        Palette = Colors();
    QDialog::done(r);
}
