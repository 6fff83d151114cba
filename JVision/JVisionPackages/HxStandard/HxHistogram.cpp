/*
 * Draws one bar per column and keeps the columns' configuration and polled state together in
 * columns_. The ControlXML methods and the edit dialog replace the list, AddAllPasspsToGroups then
 * gives the bound columns their polling handles, and PasspsChanged reads new states through those
 * handles. Changes of data or properties end in Refresh, which rebuilds the accessible text and
 * asks for a repaint. A column without a handle gets no state and is drawn with an error mark
 * instead of a value.
 */
#include "HxHistogram.h"

#include "HistColumnsForm.h"
#include "HxBarDraw.h"
#include "HxHost.h"

#include "Platform/Log.h"

#include <QFontMetrics>
#include <QPainter>
#include <QRegularExpression>

namespace {

// The stored text form of a passport head: "$SS$TT$GG$NNNN", then "$XX" for an extra byte.
bool readHead(const QString &text, THxColumn &c) {
    // Static, so the pattern is compiled once. The check comes before the head object parses the
    // text: "$01$02$03$0004" passes, while a text with a missing group or other characters is
    // refused and c stays untouched.
    static const QRegularExpression form(
        QStringLiteral("^\\$[0-9A-Fa-f]{2}\\$[0-9A-Fa-f]{2}\\$[0-9A-Fa-f]{2}\\$[0-9A-Fa-f]{4}(\\$[0-9A-Fa-f]{2})?$"));
    if (!form.match(text.trimmed()).hasMatch())
        return false;
    TPasspHeadObject head;
    head.SetPasspHeadStr(text.trimmed());
    c.Head = head.PasspHead;
    c.Extra = head.Extra;
    return true;
}

// Inverse of readHead: head and extra byte pass through the same TPasspHeadObject, so both
// directions use one text form.
QString headText(const THxColumn &c) {
    TPasspHeadObject head;
    head.PasspHead = c.Head;
    head.Extra = c.Extra;
    return head.GetPasspHeadStr();
}

// A missing child gives an empty string, because pugixml answers a null node with empty text.
// Callers therefore need no separate check.
QString childText(pugi::xml_node node, const char *name) {
    return QString::fromUtf8(node.child(name).text().get());
}

// A child element with the text; an empty text gives an empty element, as the HMI writes them.
void appendText(pugi::xml_node node, const char *name, const QString &text) {
    pugi::xml_node child = node.append_child(name);
    if (!text.isEmpty())
        child.text().set(text.toUtf8().constData());
}

} // namespace

THxHistogram::THxHistogram(QWidget *owner) : THxControl(owner) {
    resize(200, 120);
    // Properties declared with MEMBER emit PropertyChanged when they are set through the property
    // system to a different value. Assigning the public fields directly emits nothing and needs a
    // Refresh of its own.
    connect(this, &THxHistogram::PropertyChanged, this, &THxHistogram::PropertiesChanged);
}

std::vector<std::pair<const char *, QString>> THxHistogram::PropertyTable() const {
    // The columns are absent here because they are stored through the ControlXML methods. A new
    // property needs both its Q_PROPERTY and a row in this table to be stored.
    return {{"Orientation", QStringLiteral("Ориентация")},
            {"MinValue", QStringLiteral("Минимум")},
            {"MaxValue", QStringLiteral("Максимум")},
            {"AlarmColors", QStringLiteral("Сигнализирующие цвета")},
            {"ShowValues", QStringLiteral("Показывать значения")},
            {"ShowCaptions", QStringLiteral("Показывать подписи")},
            {"Decimals", QStringLiteral("Знаков после запятой")},
            {"Gap", QStringLiteral("Промежуток")},
            {"Color", QStringLiteral("Цвет фона")},
            {"Font", QStringLiteral("Шрифт")}};
}

void THxHistogram::PropertiesChanged() {
    // A plain repaint would not be enough: Decimals also changes the accessible text, which
    // Refresh rebuilds.
    Refresh();
}

void THxHistogram::GetXMLControlData(pugi::xml_node node) {
    // No element is written for an empty list. Reading such data back gives an empty list again,
    // since SetXMLControlData clears the columns first.
    if (columns_.isEmpty())
        return;
    pugi::xml_node root = node.append_child("HxHistogram");
    for (const THxColumn &c : columns_) {
        pugi::xml_node column = root.append_child("Column");
        appendText(column, "Passp", headText(c));
        appendText(column, "Caption", c.Caption);
        // The colour goes out as a decimal number, for example 0x00FF00 as 65280, which is the
        // form toInt reads back.
        appendText(column, "Color", QString::number(c.Color.Value));
    }
}

void THxHistogram::SetXMLControlData(pugi::xml_node node) {
    columns_.clear();
    int found = 0;
    for (pugi::xml_node column : node.child("HxHistogram").children("Column")) {
        // Surplus columns are skipped but still counted, so the warning can give the total: with
        // 40 elements, 32 are kept and found ends at 40.
        if (++found > kMaxColumns)
            continue;
        THxColumn c;
        if (!readHead(childText(column, "Passp"), c))
            c = THxColumn{}; // an unreadable passport leaves the column unbound
        // Caption and colour are read even when the passport was unreadable, so the column keeps
        // its place and look and can be bound again in the editor.
        c.Caption = childText(column, "Caption");
        bool ok = false;
        const int color = childText(column, "Color").trimmed().toInt(&ok);
        // A missing or malformed number leaves the default colour of THxColumn.
        if (ok)
            c.Color = color;
        columns_.append(c);
    }
    if (found > kMaxColumns)
        platform::log::warning("Гистограмма: прочитаны первые " + std::to_string(kMaxColumns) + " столбцов из " +
                               std::to_string(found));
    Refresh();
}

void THxHistogram::AddAllPasspsToGroups(const TCBAddPasspToGroup &addProc) {
    for (THxColumn &c : columns_) {
        // Handle and state are dropped first, so a column that gets no new handle cannot go on
        // showing a value from an earlier registration.
        c.Handle = nullptr;
        c.HasState = false;
        if (c.Defined() && addProc)
            c.Handle = addProc(c.Head, pgNormal);
    }
    Refresh();
}

void THxHistogram::PasspsChanged(TPasGroup, const TCBGetPasspState &getState, const TCBGetPasspErrorString &) {
    if (!getState)
        return;
    bool changed = false;
    for (THxColumn &c : columns_) {
        if (!c.Handle)
            continue;
        TPassp s{};
        if (!getState(c.Handle, s))
            continue;
        // An unchanged state is skipped to save the repaint. The value is compared as raw bytes,
        // not as a float, so a repeated NaN counts as unchanged. A new time alone counts as a
        // change.
        if (c.HasState && s.State == c.State.State && s.Time == c.State.Time &&
            std::memcmp(s.Value.Bytes, c.State.Value.Bytes, 4) == 0)
            continue;
        c.State = s;
        c.HasState = true;
        changed = true;
    }
    // One refresh serves the whole polling pass, however many columns changed.
    if (changed)
        Refresh();
}

void THxHistogram::SetAdjustMode() {
    // The repaint makes the set-up frame appear; SetWorkMode does the same to remove it.
    update();
}
void THxHistogram::SetWorkMode() {
    update();
}

bool THxHistogram::ShowEditWindow(bool, int32_t x, int32_t y) {
    // The dialog works on a copy, so a cancelled edit leaves the columns and their polling as they
    // were.
    QVector<THxColumn> edited = columns_;
    if (!EditHistColumns(edited, x, y))
        return false;
    for (THxColumn &c : edited) {
        // The passport of a column may have been changed or columns reordered, so old handles and
        // states no longer belong to them. The columns show the error mark until
        // AddAllPasspsToGroups runs again.
        c.Handle = nullptr;
        c.HasState = false;
    }
    columns_ = edited;
    Refresh();
    return true;
}

QString THxHistogram::ValueText(const THxColumn &c) const {
    if (!Good(c))
        return {};
    // A discrete passport is shown as 0 or 1, any nonzero byte counting as 1; other types are read
    // as a float. paintEvent uses the same rule for the bar's length, so change both together.
    const double v = c.State.ValueType == vtDiscrete ? (c.State.Value.AsByte ? 1.0 : 0.0) : c.State.Value.AsFloat;
    // Decimals comes from the property unchecked and is limited here: 12.34 with Decimals 1 gives
    // "12.3", and a negative setting acts as 0.
    return HxFormatValue(v, std::clamp(Decimals, 0, 10));
}

void THxHistogram::Refresh() {
    QStringList shown;
    // Code 254 is passed while no state has arrived; otherwise the received status selects the
    // error text.
    for (const THxColumn &c : columns_)
        shown.append(Good(c) ? ValueText(c) : hx::ShortErrorString(c.HasState ? c.State.State : 254));
    setAccessibleName(shown.join(QStringLiteral("; ")));
    update();
}

void THxHistogram::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), ToQColor(Color));
    const QFont font = ScaledFont(Font);
    const QFontMetrics fm(font);
    p.setFont(font);
    const QColor textColor = ToQColor(Font.Color);
    const int n = static_cast<int>(columns_.size());
    const bool vertical = Orientation == boVertical;
    const double gap = std::clamp(Gap, 0, 90) / 100.0;
    QRect area = rect().adjusted(Scaled(2), Scaled(2), -Scaled(2), -Scaled(2));
    int captionSize = 0, valueSize = 0;
    if (vertical) {
        captionSize = ShowCaptions ? fm.height() : 0;
        valueSize = ShowValues ? fm.height() : 0;
        // One text line is reserved above the bars for values and one below for captions. The bars
        // get what is left.
        area.adjust(0, valueSize, 0, -captionSize);
    } else {
        for (const THxColumn &c : columns_) {
            if (ShowCaptions)
                captionSize = std::max(captionSize, fm.horizontalAdvance(c.Caption) + Scaled(4));
            if (ShowValues)
                valueSize = std::max(valueSize, fm.horizontalAdvance(ValueText(c)) + Scaled(4));
        }
        // The limits keep room for the bars beside long texts. At width 200 and scale 1 the area
        // is 196 wide, so captions take at most 78 and values at most 49, leaving at least 69
        // pixels.
        captionSize = std::min(captionSize, area.width() * 2 / 5);
        valueSize = std::min(valueSize, area.width() / 4);
        area.adjust(captionSize, 0, -valueSize, 0);
    }
    for (int i = 0; i < n; ++i) {
        const THxColumn &c = columns_[i];
        // Computed inside the loop, where n is at least 1, so an empty list never divides by zero.
        // With an area 196 wide and 4 columns a slot is 49; a Gap of 20 makes the bar 39 wide and
        // puts half the gap on either side.
        const double slot = (vertical ? area.width() : area.height()) / double(n);
        const double start = slot * i + slot * gap / 2;
        const double size = std::max(1.0, slot * (1 - gap));
        QRect bar = vertical ? QRect(int(area.left() + start), area.top(), int(size), area.height())
                             : QRect(area.left(), int(area.top() + start), area.width(), int(size));
        THxBarLook look;
        look.vertical = vertical;
        look.min = MinValue;
        look.max = MaxValue;
        look.backColor = ToQColor(Color);
        look.barColor = ToQColor(c.Color);
        look.font = font;
        look.textColor = textColor;
        if (Good(c)) {
            look.value = c.State.ValueType == vtDiscrete ? (c.State.Value.AsByte ? 1.0 : 0.0) : c.State.Value.AsFloat;
            // Status 0 keeps the column's own colour; 1 to 4 take the project's alarm colour.
            // Higher statuses do not get here because Good refuses them.
            if (AlarmColors && c.State.State >= 1)
                look.barColor = ToQColor(hx::AlarmColor(c.State.State));
        } else {
            look.mark = hx::ShortErrorString(c.HasState ? c.State.State : 254);
        }
        DrawHxBar(p, bar, look);
        p.setPen(textColor);
        if (vertical) {
            // The texts use the whole slot rather than the bar's width, so they may extend into
            // the gap.
            const QRect column(int(area.left() + slot * i), 0, int(slot), height());
            if (ShowValues)
                p.drawText(QRect(column.left(), area.top() - valueSize, column.width(), valueSize),
                           Qt::AlignHCenter | Qt::AlignBottom | Qt::TextSingleLine, ValueText(c));
            if (ShowCaptions)
                p.drawText(QRect(column.left(), area.bottom() + 1, column.width(), captionSize),
                           Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, c.Caption);
        } else {
            if (ShowCaptions)
                p.drawText(QRect(Scaled(2), bar.top(), captionSize - Scaled(2), bar.height()),
                           Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, c.Caption);
            if (ShowValues)
                p.drawText(QRect(area.right() + Scaled(3), bar.top(), valueSize, bar.height()),
                           Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, ValueText(c));
        }
    }
    // Drawn last so that the bars and texts do not cover the frame.
    DrawSetUpFrame(p);
}
