/*
 * Builds the tab where the zones of the active panel are edited: a page for value zones, a page
 * for daily time zones and a page for the limits of one passport. The two zone pages share one
 * widget builder and one set of handlers, and ZoneKind supplies what differs between them.
 * Handlers look up the active panel at the moment of use and write straight into it, and a list
 * row and its zone are tied only by having the same index. Fill loads a panel into the widgets
 * with the form's Ready flag down, so that its own changes are not taken for user input.
 */
#include "TrendZonePages.h"

#include "ExtDTValProp.h"
#include "ExtValProp.h"
#include "History_Main.h"
#include "HistoryTrendOptions.h"
#include "Platform/MessageBox.h"
#include "TovHistoryTrend.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// TColor holds red in the low byte and blue in the third, so 0x0000FF becomes QColor(255, 0, 0),
// which is red.
QColor qcolor(TColor c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// The cases follow the order of the fill combo box, whose index is stored as BrushStyle. The
// default covers 7 and anything above it, which matches showProps, where larger values are shown
// as entry 7.
Qt::BrushStyle brushOf(uint8_t style) {
    switch (style) {
    case 0: return Qt::SolidPattern;
    case 1: return Qt::NoBrush;
    case 2: return Qt::HorPattern;
    case 3: return Qt::VerPattern;
    case 4: return Qt::FDiagPattern;
    case 5: return Qt::BDiagPattern;
    case 6: return Qt::CrossPattern;
    default: return Qt::DiagCrossPattern;
    }
}

// What differs between the value zone and the time zone pages.
template <class Zones> struct ZoneKind;
// Value zones: the first bound is the top one and the second the bottom one. The edit functions
// return whether the dialog changed the bound, and callers refresh the text only then.
template <> struct ZoneKind<TValueZones> {
    using Zone = TValueZone;
    // The list sits behind a shared_ptr, so copies of a TSeriesPanel point to the same zones,
    // while the use flag below belongs to each copy. The pointer must not be null here;
    // TSeriesPanel creates a list by default.
    static TValueZones &list(TSeriesPanel &p) { return *p.ValueZones; }
    static bool &use(TSeriesPanel &p) { return p.UseValueZones; }
    static QString first(const Zone &z) { return z.TopBound.GetValueStr(); }
    static QString second(const Zone &z) { return z.BottomBound.GetValueStr(); }
    static bool editFirst(Zone &z) { return ChangeExtAValue(&z.TopBound, QStringLiteral("Верхняя граница")); }
    static bool editSecond(Zone &z) { return ChangeExtAValue(&z.BottomBound, QStringLiteral("Нижняя граница")); }
};
// Time zones: the first bound is the left one, the start of the daily zone, and the second the
// right one, its end.
template <> struct ZoneKind<TTimeZones> {
    using Zone = TTimeZone;
    static TTimeZones &list(TSeriesPanel &p) { return *p.TimeZones; }
    static bool &use(TSeriesPanel &p) { return p.UseTimeZones; }
    static QString first(const Zone &z) { return z.LeftBound.GetValueStr(); }
    static QString second(const Zone &z) { return z.RightBound.GetValueStr(); }
    static bool editFirst(Zone &z) { return ChangeExtDTValue(&z.LeftBound, QStringLiteral("Левая граница")); }
    static bool editSecond(Zone &z) { return ChangeExtDTValue(&z.RightBound, QStringLiteral("Правая граница")); }
};

} // namespace

// The form is the QObject parent, so it owns this object and deletes it. The widgets belong to the
// tab widget's tree instead. Nothing is loaded from a panel here; that is left to Fill.
TrendZonePages::TrendZonePages(TOptionsHistoryForm *form, QTabWidget *tabs) : QObject(form), form_(form) {
    auto *zones = new QWidget(tabs);
    zones->setObjectName(QStringLiteral("ZonesTab"));
    auto *zl = new QVBoxLayout(zones);
    ZoneTabs = new QTabWidget(zones);
    zl->addWidget(ZoneTabs);
    tabs->addTab(zones, QStringLiteral("Зоны"));

    // Creates the widgets of one zone page and stores them in p without connecting them to zone
    // data. The flag time picks the captions and leaves out tooltips and shortcuts.
    auto build = [this](ZonePage &p, bool time) {
        auto *page = new QWidget(ZoneTabs);
        auto *lay = new QGridLayout(page);
        p.Use = new QCheckBox(QStringLiteral("Отображать зоны"), page);
        lay->addWidget(p.Use, 0, 0, 1, 2);
        p.List = new QTreeWidget(page);
        p.List->setColumnCount(1);
        p.List->setHeaderLabels({QStringLiteral("Название зоны")});
        p.List->setRootIsDecorated(false);
        lay->addWidget(p.List, 1, 0, 5, 1);
        p.Add = new QPushButton(QStringLiteral("Добавить"), page);
        p.Delete = new QPushButton(QStringLiteral("Удалить"), page);
        p.Up = new QPushButton(QStringLiteral("Выше"), page);
        p.Down = new QPushButton(QStringLiteral("Ниже"), page);
        if (!time) {
            p.Add->setToolTip(QStringLiteral("Добавить зону"));
            p.Delete->setToolTip(QStringLiteral("Удалить зону"));
            p.Up->setToolTip(QStringLiteral("Поднять зону на уровень вверх"));
            p.Down->setToolTip(QStringLiteral("Опустить зону на уровень вниз"));
            const std::pair<QPushButton *, QKeySequence> keys[] = {{p.Add, QKeySequence(Qt::CTRL | Qt::Key_Insert)},
                                                                   {p.Delete, QKeySequence(Qt::CTRL | Qt::Key_Delete)},
                                                                   {p.Up, QKeySequence(Qt::CTRL | Qt::Key_Up)},
                                                                   {p.Down, QKeySequence(Qt::CTRL | Qt::Key_Down)}};
            for (const auto &[button, key] : keys) {
                auto *s = new QShortcut(key, page);
                // The shortcut works only while the focus is inside this page, so the same keys
                // stay free elsewhere in the form.
                s->setContext(Qt::WidgetWithChildrenShortcut);
                // A structured binding cannot be captured portably by a lambda, so the pointer is
                // first copied into a plain variable.
                QPushButton *b = button;
                // The key presses the button rather than repeating its action, so the enabled
                // state set by UpdateActions governs the keyboard too.
                connect(s, &QShortcut::activated, b, [b] {
                    if (b->isEnabled())
                        b->click();
                });
            }
        }
        auto *col = new QVBoxLayout;
        for (QPushButton *b : {p.Add, p.Delete, p.Up, p.Down})
            col->addWidget(b);
        col->addStretch(1);
        lay->addLayout(col, 1, 1, 5, 1);
        p.Props = new QGroupBox(page);
        auto *g = new QGridLayout(p.Props);
        g->addWidget(new QLabel(QStringLiteral("Имя:"), p.Props), 0, 0);
        p.Name = new QLineEdit(p.Props);
        g->addWidget(p.Name, 0, 1, 1, 2);
        g->addWidget(new QLabel(time ? QStringLiteral("Начало суточной зоны:") : QStringLiteral("Верхняя граница"), p.Props), 1, 0);
        p.Bound1 = new QLineEdit(p.Props);
        // The bound is read-only text because it may come from a passport as well as from a
        // constant; it is changed through the button beside it.
        p.Bound1->setReadOnly(true);
        p.Bound1Button = new QPushButton(QStringLiteral("..."), p.Props);
        g->addWidget(p.Bound1, 1, 1);
        g->addWidget(p.Bound1Button, 1, 2);
        p.Bound2Caption =
            new QLabel(time ? QStringLiteral("Конец суточной зоны:") : QStringLiteral("Нижняя граница"), p.Props);
        g->addWidget(p.Bound2Caption, 2, 0);
        p.Bound2 = new QLineEdit(p.Props);
        p.Bound2->setReadOnly(true);
        p.Bound2Button = new QPushButton(QStringLiteral("..."), p.Props);
        g->addWidget(p.Bound2, 2, 1);
        g->addWidget(p.Bound2Button, 2, 2);
        p.IsLine = new QCheckBox(QStringLiteral("Линия"), p.Props);
        g->addWidget(p.IsLine, 3, 0);
        g->addWidget(new QLabel(QStringLiteral("Толщина"), p.Props), 3, 1);
        p.Width = new QLineEdit(p.Props);
        g->addWidget(p.Width, 3, 2);
        g->addWidget(new QLabel(QStringLiteral("Заливка"), p.Props), 4, 0);
        p.Fill = new QComboBox(p.Props);
        p.Fill->addItems(BrushStyleNames());
        g->addWidget(p.Fill, 4, 1, 1, 2);
        g->addWidget(new QLabel(QStringLiteral("Цвет:"), p.Props), 5, 0);
        p.Sample = new QFrame(p.Props);
        p.Sample->setMinimumSize(60, 20);
        // The frame has no painting code of its own for the zone; eventFilter draws it from the
        // zoneColor and zoneFill properties.
        p.Sample->installEventFilter(this);
        g->addWidget(p.Sample, 5, 1);
        p.ColorButton = new QPushButton(QStringLiteral("Изменить"), p.Props);
        g->addWidget(p.ColorButton, 5, 2);
        lay->addWidget(p.Props, 0, 2, 6, 1);
        lay->setColumnStretch(2, 1);
        ZoneTabs->addTab(page, time ? QStringLiteral("Вертикальные") : QStringLiteral("Горизонтальные"));
    };
    // Both pages must be built before wirePage runs, since it connects the widgets that build
    // creates.
    build(Value, false);
    build(Time, true);
    wirePage<TValueZones>(Value, false);
    wirePage<TTimeZones>(Time, true);

    auto *crash = new QWidget(ZoneTabs);
    auto *cl = new QVBoxLayout(crash);
    cbUseCrash = new QCheckBox(QStringLiteral("Отображать аварийные границы паспорта"), crash);
    cl->addWidget(cbUseCrash);
    auto *gp = new QGroupBox(QStringLiteral("Паспорт"), crash);
    auto *pl = new QGridLayout(gp);
    const char *captions[11] = {"Станция:",
                                "Тип:",
                                "Идентификатор:",
                                "Шифр:",
                                "Наименование:",
                                "Верхняя граница измерения:",
                                "Нижняя граница измерения:",
                                "Верхняя предаварийная граница:",
                                "Нижняя предаварийная граница:",
                                "Верхняя аварийная граница:",
                                "Нижняя аварийная граница:"};
    // Addresses of the label members, in the order of the captions above. The loop creates each
    // label and stores it through its address, so row i always pairs caption i with member i. The
    // six borders run upper then lower for measuring, warning and alarm, the order
    // FillCrashPassport relies on.
    QLabel **values[11] = {&CrashStation,     &CrashType,        &CrashId,          &CrashCipher,
                           &CrashName,        &CrashBorders[0], &CrashBorders[1], &CrashBorders[2],
                           &CrashBorders[3], &CrashBorders[4], &CrashBorders[5]};
    for (int i = 0; i < 11; ++i) {
        pl->addWidget(new QLabel(QString::fromUtf8(captions[i]), gp), i, 0);
        *values[i] = new QLabel(gp);
        pl->addWidget(*values[i], i, 1);
    }
    btnCrashPassport = new QPushButton(QStringLiteral("..."), gp);
    pl->addWidget(btnCrashPassport, 0, 2);
    cl->addWidget(gp);
    cl->addStretch(1);
    ZoneTabs->addTab(crash, QStringLiteral("Аварийные"));
    connect(cbUseCrash, &QCheckBox::toggled, this, [this](bool on) {
        if (ready())
            panel()->UseCrashZones = on;
    });
    connect(btnCrashPassport, &QPushButton::clicked, this, [this] {
        TSeriesPanel *p = panel();
        IJVParamPicker *pk = HistoryHost().JVParamPicker;
        if (!p || !pk)
            return;
        // The current head is passed along with the request. A null or empty list, or a null first
        // entry, leaves the panel's passport as it was.
        TPasspHeadPtrList *list = pk->SelectPassp(1, &p->CrashZonePassport.Head, 1, 0);
        if (!list || list->empty() || !list->front())
            return;
        p->CrashZonePassport.Head = *list->front();
        p->CrashZonePassport.Reserved[0] = 0; // byte 5 of the record
        // The value type is asked for the head just copied, so this has to follow the assignment
        // of Head.
        p->CrashZonePassport.ValueType = pk->GetPasspValueType(&p->CrashZonePassport.Head);
        FillCrashPassport();
    });
}

TSeriesPanel *TrendZonePages::panel() const { return form_->ActivePanel(); }
// True when a change in a widget may be written to the panel: the form is not being filled and a
// panel is active.
bool TrendZonePages::ready() const { return form_->Ready && panel() != nullptr; }

// Rebuilds the rows in zone order, so that row i stands for zone i. Signals are blocked because
// clearing the list changes the current item, and the handler would then show properties for a
// half-built list.
template <class Zones> void TrendZonePages::fillList(ZonePage &page, const Zones &zones) {
    const QSignalBlocker block(page.List);
    page.List->clear();
    for (int i = 0; i < zones.GetCount(); ++i)
        new QTreeWidgetItem(page.List, {zones.GetItem(i)->ZoneName});
}

// Shows one zone in the property box, or hides the box when there is none. It only reads the zone,
// and the zone type selects the matching ZoneKind.
template <class Zone> void TrendZonePages::showProps(ZonePage &page, Zone *z) {
    using Kind = ZoneKind<std::conditional_t<std::is_same_v<Zone, TValueZone>, TValueZones, TTimeZones>>;
    if (!z) {
        page.Props->hide();
        return;
    }
    // The old state is kept rather than assuming true: Fill calls this with Ready already down,
    // and raising it here would let the rest of the filling write back into the panel.
    const bool was = form_->Ready;
    form_->Ready = false;
    page.Props->show();
    page.Props->setTitle(z->ZoneName);
    page.Name->setText(z->ZoneName);
    page.Bound1->setText(Kind::first(*z));
    page.Bound2->setText(Kind::second(*z));
    page.IsLine->setChecked(z->IsLine);
    page.Width->setText(QString::number(z->LineWidth));
    page.Fill->setCurrentIndex(std::min<int>(z->BrushStyle, 7));
    // Set directly, because the toggled signal of IsLine does not come when the box already had
    // the new state. A line has a width but no second bound and no fill.
    page.Width->setEnabled(z->IsLine);
    for (QWidget *w : {static_cast<QWidget *>(page.Bound2), static_cast<QWidget *>(page.Bound2Button),
                       static_cast<QWidget *>(page.Bound2Caption), static_cast<QWidget *>(page.Fill)})
        w->setEnabled(!z->IsLine);
    page.Sample->setProperty("zoneColor", static_cast<qlonglong>(z->ZoneColor));
    page.Sample->setProperty("zoneFill", static_cast<int>(z->BrushStyle));
    page.Sample->update();
    form_->Ready = was;
}

// Connects one page to its zones. The handlers outlive this call, so the helper lambdas below are
// captured by value.
template <class Zones> void TrendZonePages::wirePage(ZonePage &page, bool) {
    using Kind = ZoneKind<Zones>;
    using Zone = typename Kind::Zone;
    // A pointer to the page itself; capturing the reference by value would copy the whole ZonePage
    // into each lambda.
    ZonePage *pg = &page;
    // Asked anew on each use, so the handlers follow a change of the active panel; null when there
    // is none.
    auto zones = [this]() -> Zones * {
        TSeriesPanel *p = panel();
        return p ? &Kind::list(*p) : nullptr;
    };
    // The zone of the current row. Without a current row the index is -1, for which GetItem
    // returns null, so callers have one null check for both cases.
    auto current = [pg, zones]() -> Zone * {
        Zones *z = zones();
        return z ? z->GetItem(pg->List->indexOfTopLevelItem(pg->List->currentItem())) : nullptr;
    };
    // Makes a row current and shows its zone. The explicit showProps is needed because
    // currentItemChanged does not fire when the row is already current, as can happen after a
    // deletion or when its zone was replaced. A row of -1 gives no item and hides the properties.
    auto select = [this, pg, current](int row) {
        QTreeWidgetItem *it = pg->List->topLevelItem(row);
        pg->List->setCurrentItem(it);
        if (it)
            it->setSelected(true);
        showProps(*pg, it ? current() : static_cast<Zone *>(nullptr));
        form_->UpdateActions();
    };
    connect(page.Use, &QCheckBox::toggled, this, [this](bool on) {
        if (ready())
            Kind::use(*panel()) = on;
    });
    connect(page.List, &QTreeWidget::currentItemChanged, this, [this, pg, current] {
        showProps(*pg, current());
        form_->UpdateActions();
    });
    connect(page.Add, &QPushButton::clicked, this, [pg, zones, select] {
        Zones *z = zones();
        if (!z)
            return;
        // The zone is added before its row, so a handler that runs on the new row finds a zone at
        // that index. The name takes the count after adding: with two zones present the new one
        // ends in 3.
        Zone *n = z->Add();
        n->ZoneName = QStringLiteral("Новая_зона_") + QString::number(z->GetCount());
        n->ZoneColor = 0x0000FF;
        new QTreeWidgetItem(pg->List, {n->ZoneName});
        select(z->GetCount() - 1);
        pg->List->setFocus();
    });
    connect(page.Delete, &QPushButton::clicked, this, [this, pg, zones, current, select] {
        Zones *z = zones();
        Zone *cur = current();
        if (!z || !cur)
            return;
        if (platform::askMessageBox(QStringLiteral("Удаление зоны"), QStringLiteral("Удалить зону \"%1\"?").arg(cur->ZoneName),
                                    platform::MessageIcon::Question, platform::MessageButtons::YesNoCancel, form_,
                                    platform::MessageAnswer::Yes) != platform::MessageAnswer::Yes)
            return;
        // The row serves both the zone list and the tree. DeleteItem frees the zone, so cur must
        // not be used after it.
        const int row = pg->List->indexOfTopLevelItem(pg->List->currentItem());
        z->DeleteItem(row);
        {
            // Taking the row out makes the tree choose another current item; its signal is held
            // back, and select below does the update once.
            const QSignalBlocker block(pg->List);
            delete pg->List->takeTopLevelItem(row);
        }
        // The zone that moved up into the gap becomes current, or the new last one. Deleting row 2
        // of three gives min(2, 1) = 1; deleting the only zone gives min(0, -1) = -1, which hides
        // the properties.
        select(std::min(row, z->GetCount() - 1));
    });
    // Moves the current zone by one place; at either end of the list nothing happens.
    auto move = [pg, zones, select](int delta) {
        Zones *z = zones();
        const int row = pg->List->indexOfTopLevelItem(pg->List->currentItem()), to = row + delta;
        if (!z || row < 0 || to < 0 || to >= z->GetCount())
            return;
        // Swap takes the zone out and inserts it at the target, which for a step of one exchanges
        // two neighbours: A, B, C with row 2 moved up becomes A, C, B. That is why updating just
        // two captions is enough; a longer step would shift the rows between.
        z->Swap(row, to);
        {
            const QSignalBlocker block(pg->List);
            pg->List->topLevelItem(row)->setText(0, z->GetItem(row)->ZoneName);
            pg->List->topLevelItem(to)->setText(0, z->GetItem(to)->ZoneName);
        }
        select(to);
    };
    connect(page.Up, &QPushButton::clicked, this, [move] { move(-1); });
    connect(page.Down, &QPushButton::clicked, this, [move] { move(1); });
    // textEdited comes from typing only, not from setText, so showing another zone does not rename
    // it. A zone from current() implies a current row, so the item used below exists.
    connect(page.Name, &QLineEdit::textEdited, this, [this, pg, current](const QString &t) {
        Zone *z = current();
        if (!ready() || !z)
            return;
        z->ZoneName = t;
        pg->Props->setTitle(t);
        pg->List->currentItem()->setText(0, t);
    });
    connect(page.Bound1Button, &QPushButton::clicked, this, [pg, current] {
        if (Zone *z = current(); z && Kind::editFirst(*z))
            pg->Bound1->setText(Kind::first(*z));
    });
    connect(page.Bound2Button, &QPushButton::clicked, this, [pg, current] {
        if (Zone *z = current(); z && Kind::editSecond(*z))
            pg->Bound2->setText(Kind::second(*z));
    });
    // This also runs when showProps sets the box. The controls are switched in either case, but
    // the zone is written only when ready() allows it. The second bound and the fill keep their
    // stored values while a line is shown.
    connect(page.IsLine, &QCheckBox::toggled, this, [this, pg, current](bool on) {
        pg->Width->setEnabled(on);
        for (QWidget *w : {static_cast<QWidget *>(pg->Bound2), static_cast<QWidget *>(pg->Bound2Button),
                           static_cast<QWidget *>(pg->Bound2Caption), static_cast<QWidget *>(pg->Fill)})
            w->setEnabled(!on);
        if (Zone *z = current(); ready() && z)
            z->IsLine = on;
    });
    connect(page.Width, &QLineEdit::textEdited, this, [this, current](const QString &t) {
        Zone *z = current();
        if (!ready() || !z)
            return;
        bool ok = false;
        const int v = t.trimmed().toInt(&ok);
        // The width is limited to what uint8_t holds: 300 becomes 255 and -5 becomes 0. Text that
        // is no number, including an empty field during typing, counts as 1. The field itself is
        // not rewritten.
        z->LineWidth = static_cast<uint8_t>(ok ? std::clamp(v, 0, 255) : 1);
    });
    // activated is sent for a choice by the user, not for setCurrentIndex, so showProps does not
    // trigger it.
    connect(page.Fill, &QComboBox::activated, this, [this, pg, current](int i) {
        Zone *z = current();
        if (!ready() || !z || i < 0)
            return;
        z->BrushStyle = static_cast<uint8_t>(i);
        pg->Sample->setProperty("zoneFill", i);
        pg->Sample->update();
    });
    connect(page.ColorButton, &QPushButton::clicked, this, [pg, current] {
        Zone *z = current();
        if (z && PickColor(z->ZoneColor)) {
            pg->Sample->setProperty("zoneColor", static_cast<qlonglong>(z->ZoneColor));
            pg->Sample->update();
        }
    });
}

// Paints the colour samples of both zone pages; everything else goes to the base class. The form's
// Copy must exist by the time a sample is painted.
bool TrendZonePages::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::Paint && (watched == Value.Sample || watched == Time.Sample)) {
        auto *w = static_cast<QWidget *>(watched);
        QPainter p(w);
        // An outline one pixel wide extends past the rectangle by a pixel on the right and bottom,
        // so it is made one smaller to keep the frame inside the widget.
        const QRect r = w->rect().adjusted(0, 0, -1, -1);
        p.setPen(Qt::black);
        p.setBrush(qcolor(form_->Copy->BackWallColor));
        // The wall colour goes down first, so the gaps of a hatched fill show it as the
        // background, and with style 1 it is all that is seen.
        p.drawRect(r);
        const auto color = static_cast<TColor>(w->property("zoneColor").toLongLong());
        QBrush b(qcolor(color), brushOf(static_cast<uint8_t>(w->property("zoneFill").toInt())));
        p.setBrush(b);
        p.drawRect(r);
        // Ends the event here, so that the frame's own painting does not follow and cover the
        // sample.
        return true;
    }
    return QObject::eventFilter(watched, event);
}

// Shows the panel's crash passport as the host describes it. Without a picker or a known passport
// all eleven labels get the placeholder, so no data of an earlier passport stays visible.
void TrendZonePages::FillCrashPassport() {
    TSeriesPanel *p = panel();
    if (!p)
        return;
    TPasspInfo info;
    IJVParamPicker *pk = HistoryHost().JVParamPicker;
    const bool known = pk && pk->GetPasspInfo(&p->CrashZonePassport.Head, &info);
    QLabel *labels[11] = {CrashStation,     CrashType,        CrashId,          CrashCipher,
                          CrashName,        CrashBorders[0], CrashBorders[1], CrashBorders[2],
                          CrashBorders[3], CrashBorders[4], CrashBorders[5]};
    if (!known) {
        for (QLabel *l : labels)
            l->setText(QStringLiteral("<нет данных>"));
        return;
    }
    CrashStation->setText(info.StationName);
    CrashType->setText(info.PasspTypeName);
    CrashId->setText(QString::number(p->CrashZonePassport.Head.PasspID));
    CrashCipher->setText(info.Cipher);
    CrashName->setText(info.ParamName);
    // The order must match CrashBorders and the captions in the constructor: upper before lower,
    // for measuring, then warning, then alarm.
    const float limits[6] = {info.UpMeasuringBorder, info.DownMeasuringBorder, info.UpWarningBorder,
                             info.DownWarningBorder, info.UpAlarmBorder,      info.DownAlarmBorder};
    for (int i = 0; i < 6; ++i)
        CrashBorders[i]->setText(FormatToStr(limits[i]) + QLatin1Char(' ') + info.Units);
}

// Loads the active panel into all three pages and makes the first zone of each list current.
// Without an active panel the widgets keep what they showed.
void TrendZonePages::Fill() {
    TSeriesPanel *p = panel();
    if (!p)
        return;
    const bool was = form_->Ready;
    // Setting the check boxes fires their toggled handlers; with Ready down these do not write to
    // the panel.
    form_->Ready = false;
    Value.Use->setChecked(p->UseValueZones);
    fillList(Value, *p->ValueZones);
    Time.Use->setChecked(p->UseTimeZones);
    fillList(Time, *p->TimeZones);
    cbUseCrash->setChecked(p->UseCrashZones);
    FillCrashPassport();
    for (ZonePage *pg : {&Value, &Time}) {
        // The selection is made silently, so the property boxes and the buttons are brought up to
        // date by the explicit calls that follow.
        const QSignalBlocker block(pg->List);
        pg->List->setCurrentItem(pg->List->topLevelItem(0));
    }
    showProps(Value, p->ValueZones->GetItem(0));
    showProps(Time, p->TimeZones->GetItem(0));
    form_->Ready = was;
    UpdateActions();
}

// Enables the buttons by the current row. With three zones, row 0 can only go down, row 2 only up
// and row 1 both ways; without a current row the index is -1 and all three are disabled. Add is
// left alone, as it needs no row.
void TrendZonePages::UpdateActions() {
    for (ZonePage *pg : {&Value, &Time}) {
        const int row = pg->List->indexOfTopLevelItem(pg->List->currentItem());
        const int n = pg->List->topLevelItemCount();
        pg->Delete->setEnabled(row >= 0);
        pg->Up->setEnabled(row > 0);
        pg->Down->setEnabled(row >= 0 && row < n - 1);
    }
}
