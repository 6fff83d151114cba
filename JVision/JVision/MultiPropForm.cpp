/*
 * Edits the properties of several mimic objects at once in a two-column table. Choosing a combo
 * entry fills Working with the objects of one class, or with all of them, and rebuilds Rows from
 * the published properties plus position and size. readValue gathers each row's value over
 * Working, display turns it into cell text and fill shows it. Edits return through cellChanged for
 * typed cells, or EditRow for colours, fonts and passports, and wait in Rows until Apply writes
 * them to the objects. A table row and its entry in Rows share one index, so both are rebuilt
 * together.
 */
#include "MultiPropForm.h"

#include "DialogUtils.h"
#include "GlobVars.h"
#include "MOClasses.h"
#include "MnemoObject.h"
#include "ProjectOptions.h"

#include "Platform/Color.h"
#include "Platform/Format/Format.h"
#include "Platform/MessageBox.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMetaEnum>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>
#include <cmath>
#include <limits>

using jv::PropKind;

namespace {

// The order is the layout of the packed font text: display takes name and size from positions 2
// and 3, and EditRow and Apply index the parts the same way.
const char *const kFontParts[] = {"Charset", "Color", "Name", "Size", "Style"};
// Background of cells whose objects disagree; cellChanged and EditRow put the normal base colour
// back once a value is given.
const QColor kCream(0xFF, 0xFB, 0xF0);

// Kind and Value stay at their defaults here; ChooseEntry sets them when the list of rows is
// final.
TMultiProp makeRow(const QString &name, const QString &text) {
    TMultiProp r;
    r.Name = name;
    r.DisplayText = text;
    return r;
}

// The names are matched with exact case. Rows that match accept digits only, and Apply follows
// their writes with MovedOrResized and the designer hook.
bool isPosition(const QString &name) {
    return name == QLatin1String("Left") || name == QLatin1String("Top") || name == QLatin1String("Width") ||
           name == QLatin1String("Height");
}

// The property itself (a plain name) on the object, or an invalid one.
QMetaProperty metaProperty(const QObject *o, const QString &name) {
    // A dotted name such as Font.Size means a part inside a property, which the meta-object does
    // not list.
    if (!o || name.contains(QLatin1Char('.')))
        return {};
    const int i = o->metaObject()->indexOfProperty(name.toLatin1().constData());
    return i < 0 ? QMetaProperty() : o->metaObject()->property(i);
}

// The range of an integer property's type.
void rangeOf(const QMetaType &type, PropKind kind, qint64 &lo, qint64 &hi) {
    // The declared type decides before the kind does: an unsigned char property gets 0 to 255
    // whatever its kind. An invalid type becomes 0, matches no case and leaves the choice to the
    // kind.
    switch (type.isValid() ? type.id() : 0) {
    case QMetaType::UChar:
        lo = 0, hi = 255;
        return;
    case QMetaType::UShort:
        lo = 0, hi = 65535;
        return;
    case QMetaType::UInt:
        lo = 0, hi = 4294967295ll;
        return;
    case QMetaType::SChar:
    case QMetaType::Char:
        lo = -128, hi = 127;
        return;
    case QMetaType::Short:
        lo = -32768, hi = 32767;
        return;
    default:
        break;
    }
    if (kind == PropKind::UInt)
        lo = 0, hi = 4294967295ll;
    else if (kind == PropKind::Int64)
        lo = std::numeric_limits<qint64>::min(), hi = std::numeric_limits<qint64>::max();
    else
        lo = std::numeric_limits<int32_t>::min(), hi = std::numeric_limits<int32_t>::max();
}

// Packs the five parts into one string with the control character 0x1F between them, so that fonts
// compare as plain text and a font name may hold commas or spaces. An unreadable part becomes
// empty but keeps its position.
QString fontText(const QObject *o, const QString &name) {
    QStringList parts;
    for (const char *p : kFontParts)
        parts << jv::readPropertyText(o, name + QLatin1Char('.') + QLatin1String(p)).value_or(QString());
    return parts.join(QChar(0x1F));
}

// Supplies the editors and the painting of the value column. It finds its row through the model
// index in form_->Rows, so it relies on the table and Rows having the same order and length.
class TValueDelegate : public QStyledItemDelegate {
  public:
    TValueDelegate(TMultiPropForm *form) : QStyledItemDelegate(form), form_(form) {}

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const override {
        const TMultiProp &r = form_->Rows[size_t(index.row())];
        if (r.Kind == PropKind::Bool || r.Kind == PropKind::Enum) {
            auto *c = new QComboBox(parent);
            if (r.Kind == PropKind::Bool) {
                // The opposite value is listed first: a True row offers Нет before Да.
                // setEditorData then selects the cell's own text; a differing row has an empty
                // cell, which matches no entry, so its first one, Да, stays selected.
                if (!r.Differ && r.Value.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
                    c->addItems({QStringLiteral("Нет"), QStringLiteral("Да")});
                else
                    c->addItems({QStringLiteral("Да"), QStringLiteral("Нет")});
            } else if (!form_->Working.isEmpty()) {
                const QMetaProperty p = metaProperty(form_->Working.first()->Control, r.Name);
                const QMetaEnum e = p.enumerator();
                std::vector<std::pair<int, QString>> names;
                for (int i = 0; i < e.keyCount(); ++i)
                    names.push_back({e.value(i), QLatin1String(e.key(i))});
                // Entries are listed by numeric value, not by declaration: keys with values 2, 0,
                // 1 appear as 0, 1, 2. Equal values fall back to the order of their names.
                std::stable_sort(names.begin(), names.end());
                for (const auto &n : names)
                    c->addItem(n.second);
            }
            return c;
        }
        auto *edit = new QLineEdit(parent);
        // Only the characters a number of the row's kind can hold.
        QString pattern;
        // The pattern limits characters, not form: "1-2" can be typed in an Int row and is refused
        // later by CheckValues. Position is tested first, so Left gets no minus sign even when its
        // kind is Int.
        if (isPosition(r.Name) || r.Kind == PropKind::UInt)
            pattern = QStringLiteral("[0-9]*");
        else if (r.Kind == PropKind::Int || r.Kind == PropKind::Int64)
            pattern = QStringLiteral("[0-9-]*");
        else if (r.Kind == PropKind::Real)
            pattern = QStringLiteral("[0-9eE.-]*");
        if (!pattern.isEmpty())
            edit->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), edit));
        return edit;
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override {
        // The entry is found by its text, so Да and Нет in createEditor must be spelled as display
        // writes them and as cellChanged compares them.
        if (auto *c = qobject_cast<QComboBox *>(editor))
            c->setCurrentText(index.data().toString());
        else
            QStyledItemDelegate::setEditorData(editor, index);
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override {
        // Setting the model data raises cellChanged, and that is where the choice reaches Rows.
        if (auto *c = qobject_cast<QComboBox *>(editor))
            model->setData(index, c->currentText());
        else
            QStyledItemDelegate::setModelData(editor, model, index);
    }
    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override {
        const TMultiProp &r = form_->Rows[size_t(index.row())];
        // A colour on which the objects agree is drawn as a framed swatch from Value, not from the
        // cell's text. A differing one goes to the base painting and appears as an empty cream
        // cell.
        if (r.Kind == PropKind::Color && !r.Differ) {
            p->save();
            p->fillRect(option.rect, option.palette.base());
            const QRect frame = option.rect.adjusted(2, 2, -2, -2);
            p->setPen(Qt::black);
            // drawRect with a one-pixel pen reaches one pixel further right and down than its
            // rectangle, hence the reduction by one. The fill, inset by 3, then lies just inside
            // the line.
            p->drawRect(frame.adjusted(0, 0, -1, -1));
            p->fillRect(option.rect.adjusted(3, 3, -3, -3), platform::color::toQColor(r.Value.toInt()));
            p->restore();
            return;
        }
        QStyledItemDelegate::paint(p, option, index);
    }

  private:
    TMultiPropForm *form_;
};

} // namespace

// One set of hooks shared by the whole program and created at the first call. Either hook may be
// unset, so Apply tests each before calling it.
TMultiPropHooks &MultiPropHooks() {
    static TMultiPropHooks hooks;
    return hooks;
}

// Builds the widgets, groups the objects by class and shows the first entry. An object without a
// control or a loaded class ends this early with valid_ false and no signals connected, so Valid()
// must be checked before the dialog is run.
TMultiPropForm::TMultiPropForm(const QList<TMnemoObject *> &objects, TMnemoObject *focused, QWidget *parent)
    : QDialog(parent), objects_(objects) {
    setObjectName(QStringLiteral("MultiPropForm"));
    setWindowTitle(QStringLiteral("Редактор свойств"));
    resize(420, 480);
    auto *outer = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    ObjectsLabel = new QLabel(QStringLiteral("Объекты"), this);
    ObjectsTypeComboBox = new QComboBox(this);
    ObjectsTypeComboBox->setObjectName(QStringLiteral("ObjectsTypeComboBox"));
    top->addWidget(ObjectsLabel);
    top->addWidget(ObjectsTypeComboBox, 1);
    outer->addLayout(top);
    ValueListEditor = new QTableWidget(0, 2, this);
    ValueListEditor->setObjectName(QStringLiteral("ValueListEditor"));
    ValueListEditor->setHorizontalHeaderLabels({QStringLiteral("Свойство"), QStringLiteral("Значение")});
    ValueListEditor->verticalHeader()->hide();
    ValueListEditor->horizontalHeader()->setStretchLastSection(true);
    ValueListEditor->setColumnWidth(0, 160);
    ValueListEditor->setSelectionMode(QAbstractItemView::SingleSelection);
    // With CurrentChanged an editor opens as soon as an editable cell becomes current, so moving
    // through the rows with the keyboard is enough to start typing.
    ValueListEditor->setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::DoubleClicked |
                                     QAbstractItemView::AnyKeyPressed);
    ValueListEditor->setItemDelegateForColumn(1, new TValueDelegate(this));
    outer->addWidget(ValueListEditor, 1);
    auto *buttons = new QHBoxLayout;
    OkButton = new QPushButton(QStringLiteral("ОК"), this);
    OkButton->setObjectName(QStringLiteral("OkButton"));
    CancelButton = new QPushButton(QStringLiteral("Отмена"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    ApplyButton = new QPushButton(QStringLiteral("&Применить"), this);
    ApplyButton->setObjectName(QStringLiteral("ApplyButton"));
    // The button's enabled state doubles as the mark for pending edits: cellChanged and EditRow
    // set it, Apply clears it, and OK and ChooseEntry read it.
    ApplyButton->setEnabled(false);
    buttons->addStretch();
    buttons->addWidget(OkButton);
    buttons->addWidget(CancelButton);
    buttons->addWidget(ApplyButton);
    outer->addLayout(buttons);
    jv::applyTranslucency(this);

    // One entry per class, in order of first occurrence.
    std::vector<int> counts;
    // counts runs parallel to classes_. Objects of classes A, B, A give A with 2 and B with 1.
    for (TMnemoObject *o : objects_) {
        TMOClass *c = o->Control
                          ? LoadedMOClasses().FindByClassName(QLatin1String(o->Control->metaObject()->className()))
                          : nullptr;
        if (!c) {
            valid_ = false;
            return;
        }
        auto it = std::find(classes_.begin(), classes_.end(), c);
        if (it == classes_.end()) {
            classes_.push_back(c);
            counts.push_back(1);
        } else {
            ++counts[size_t(it - classes_.begin())];
        }
    }
    for (size_t i = 0; i < classes_.size(); ++i)
        ObjectsTypeComboBox->addItem(classes_[i]->Name + QStringLiteral(" (") + QString::number(counts[i]) +
                                     QStringLiteral(")"));
    // The entry for all objects comes after the class entries, so its index equals
    // classes_.size(), and ChooseEntry recognises it by that. With one class it would only repeat
    // the single entry, so the combo is disabled instead.
    if (classes_.size() > 1)
        ObjectsTypeComboBox->addItem(QStringLiteral("Все выделенные (") + QString::number(objects_.size()) +
                                     QStringLiteral(")"));
    else {
        ObjectsTypeComboBox->setEnabled(false);
        ObjectsLabel->setEnabled(false);
    }
    // With classes A and B the default is the combined entry, index 2; a focused object of class B
    // changes it to 1. A focused object whose class is not among the selected ones leaves the
    // default.
    int initial = classes_.size() > 1 ? int(classes_.size()) : 0;
    if (focused && focused->Control) {
        const TMOClass *fc =
            LoadedMOClasses().FindByClassName(QLatin1String(focused->Control->metaObject()->className()));
        auto it = std::find(classes_.begin(), classes_.end(), fc);
        if (it != classes_.end())
            initial = int(it - classes_.begin());
    }
    // activated is raised by the user's choice only, so the setCurrentIndex calls inside
    // ChooseEntry do not call it again.
    connect(ObjectsTypeComboBox, &QComboBox::activated, this, [this](int i) { ChooseEntry(i); });
    connect(ValueListEditor, &QTableWidget::cellChanged, this, [this](int r, int c) { cellChanged(r, c); });
    connect(ValueListEditor, &QTableWidget::cellDoubleClicked, this, [this](int r, int c) {
        if (c == 1)
            EditRow(r);
    });
    connect(ApplyButton, &QPushButton::clicked, this, [this] { Apply(); });
    // Pending edits are applied first, and a refused value keeps the dialog open. With nothing
    // ever applied, OK ends like a cancelled dialog.
    connect(OkButton, &QPushButton::clicked, this, [this] {
        if (ApplyButton->isEnabled() && !Apply())
            return;
        if (Applied)
            accept();
        else
            reject();
    });
    // Edits still pending are dropped, but values applied earlier stay in the objects, so the
    // dialog then ends as accepted.
    connect(CancelButton, &QPushButton::clicked, this, [this] {
        if (Applied)
            accept();
        else
            reject();
    });
    // This has to run before the focus is chosen, because fill decides whether the table is
    // enabled.
    ChooseEntry(initial);
    if (ObjectsTypeComboBox->isEnabled())
        ObjectsTypeComboBox->setFocus();
    else if (ValueListEditor->isEnabled())
        ValueListEditor->setFocus();
    else
        OkButton->setFocus();
}

// Switches the dialog to another combo entry. Pending edits are settled first, while Working and
// Rows still belong to the old entry, since both are rebuilt below.
void TMultiPropForm::ChooseEntry(int index) {
    if (index == entry_) {
        ObjectsTypeComboBox->setCurrentIndex(index);
        return;
    }
    const bool all = classes_.size() > 1 && index == int(classes_.size());
    if (ApplyButton->isEnabled() && entry_ >= 0) {
        const bool wasAll = classes_.size() > 1 && entry_ == int(classes_.size());
        const QString text = wasAll ? QStringLiteral("Свойства выделенных объектов (") +
                                          QString::number(objects_.size()) + QStringLiteral(") были изменены")
                                    : QStringLiteral("Свойства объектов '") + ObjectsTypeComboBox->itemText(index) +
                                          QStringLiteral("' были изменены");
        const auto answer = platform::askMessageBox(
            QStringLiteral("Внимание!"), text + QStringLiteral("\n\rПрименить изменения?"),
            platform::MessageIcon::Question, platform::MessageButtons::YesNoCancel, this, platform::MessageAnswer::Yes);
        // The combo has already moved to the new entry, so Cancel, or Yes with a value that
        // CheckValues refuses, must set it back.
        if (answer == platform::MessageAnswer::Cancel || (answer == platform::MessageAnswer::Yes && !Apply())) {
            ObjectsTypeComboBox->setCurrentIndex(entry_);
            ValueListEditor->setFocus();
            return;
        }
        // After the answer No this drops the pending mark; the edits themselves vanish when Rows
        // is rebuilt.
        ApplyButton->setEnabled(false);
    }
    entry_ = index;
    ObjectsTypeComboBox->setCurrentIndex(index);
    Working.clear();
    // all is tested first because the combined index is one past the end of classes_, so
    // classes_[index] must not be evaluated for it.
    for (TMnemoObject *o : objects_)
        if (all || (o->Control && LoadedMOClasses().FindByClassName(
                                      QLatin1String(o->Control->metaObject()->className())) == classes_[size_t(index)]))
            Working << o;
    Rows.clear();
    // The first object's published list is the starting set, and the filters below can only remove
    // from it. If that object has no MOProperties there are no rows at all, not even position and
    // size.
    if (!Working.isEmpty() && Working.first()->MOProperties) {
        TMOPropList list;
        Working.first()->MOProperties->GetPublishedMOPropList(list);
        for (int i = 0; i < list.Count(); ++i)
            Rows.push_back(makeRow(list.GetItem(i)->Name, list.GetItem(i)->Text));
        if (all) {
            // Only what every object publishes under the same name and text, of the same type.
            for (TMnemoObject *o : Working) {
                if (Rows.empty())
                    break;
                TMOPropList other;
                // An object without MOProperties leaves the other list empty, which removes every
                // row.
                if (o->MOProperties)
                    o->MOProperties->GetPublishedMOPropList(other);
                std::vector<TMultiProp> kept;
                for (const TMultiProp &r : Rows)
                    for (int i = 0; i < other.Count(); ++i)
                        if (other.GetItem(i)->Name.compare(r.Name, Qt::CaseInsensitive) == 0 &&
                            other.GetItem(i)->Text.compare(r.DisplayText, Qt::CaseInsensitive) == 0) {
                            kept.push_back(r);
                            // One match is enough; going on would add the row again if the list
                            // held the same name and text twice.
                            break;
                        }
                Rows = kept;
            }
            const QObject *first = Working.first()->Control;
            std::vector<TMultiProp> kept;
            for (const TMultiProp &r : Rows) {
                const PropKind k = jv::propertyKind(first, r.Name);
                const QMetaProperty p = metaProperty(first, r.Name);
                // A row of kind None is dropped even if every object agrees on it.
                bool same = k != PropKind::None;
                for (TMnemoObject *o : Working) {
                    // Equal kinds are not enough, as two different enums share one kind, so the
                    // declared type names must match too. A dotted name gives an invalid p and is
                    // compared by kind alone.
                    const QMetaProperty q = metaProperty(o->Control, r.Name);
                    same =
                        same && jv::propertyKind(o->Control, r.Name) == k &&
                        (!p.isValid() ||
                         (q.isValid() &&
                          QString::fromLatin1(p.typeName()).compare(QLatin1String(q.typeName()), Qt::CaseInsensitive) ==
                              0));
                }
                if (same)
                    kept.push_back(r);
            }
            Rows = kept;
        }
        // These four are added after the filtering, so they appear whether or not the objects
        // publish them.
        Rows.push_back(makeRow(QStringLiteral("Left"), QStringLiteral("Координата Х")));
        Rows.push_back(makeRow(QStringLiteral("Top"), QStringLiteral("Координата Y")));
        Rows.push_back(makeRow(QStringLiteral("Width"), QStringLiteral("Ширина")));
        Rows.push_back(makeRow(QStringLiteral("Height"), QStringLiteral("Высота")));
        // The kind must be set before readValue, which reads and compares according to it.
        for (TMultiProp &r : Rows) {
            r.Kind = jv::propertyKind(Working.first()->Control, r.Name);
            readValue(r);
        }
    }
    fill();
}

// Keeps the first object's text as Value and sets Differ if another object disagrees. An exception
// turns the row into kind None, which shows an empty cell that neither typing nor EditRow can
// change.
void TMultiPropForm::readValue(TMultiProp &r) const {
    try {
        QString first;
        bool same = true;
        for (int i = 0; i < Working.size(); ++i) {
            const QObject *c = Working[i]->Control;
            const QString v =
                r.Kind == PropKind::Font ? fontText(c, r.Name) : jv::readPropertyText(c, r.Name).value_or(QString());
            // A negative text in an unsigned row counts as differing, even with a single object,
            // so the cell starts empty instead of holding a number that CheckValues would refuse.
            if (r.Kind == PropKind::UInt && v.startsWith(QLatin1Char('-')))
                same = false;
            // Booleans are compared without regard to case and passports by their first 14
            // characters only, so passports that differ further on still count as equal.
            if (i == 0)
                first = v;
            else if (r.Kind == PropKind::Bool    ? v.compare(first, Qt::CaseInsensitive) != 0
                     : r.Kind == PropKind::Passp ? v.left(14) != first.left(14)
                                                 : v != first)
                same = false;
        }
        r.Value = first;
        // A passport whose 14-character head is all zeros is also shown as an empty differing
        // cell, even when all objects agree on it.
        r.Differ = !same || (r.Kind == PropKind::Passp && first.left(14) == QLatin1String("$00$00$00$0000"));
    } catch (...) {
        r.Kind = PropKind::None;
    }
}

// Gives the cell text of a row, empty whenever the objects differ. cellChanged compares typed text
// with this result to tell a real edit from an unchanged cell.
QString TMultiPropForm::display(const TMultiProp &r) const {
    if (r.Differ)
        return {};
    switch (r.Kind) {
    case PropKind::Bool:
        return r.Value.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 ? QStringLiteral("Да")
                                                                                : QStringLiteral("Нет");
    case PropKind::Color:
        return platform::color::colorToString(r.Value.toInt());
    case PropKind::Font: {
        // Parts 2 and 3 are name and size, so Arial with 10 is shown as "Arial, 10". Any count
        // other than five shows nothing.
        const QStringList p = r.Value.split(QChar(0x1F));
        return p.size() == 5 ? p[2] + QStringLiteral(", ") + p[3] : QString();
    }
    case PropKind::Real:
        return QString::fromStdString(platform::format::formatFloat("0.000", r.Value.toDouble()));
    case PropKind::None:
    case PropKind::Set:
        return {};
    default:
        return r.Value;
    }
}

void TMultiPropForm::fill() {
    // Filling the cells raises cellChanged, which would take every value for a user's edit without
    // this flag.
    building_ = true;
    // Going through zero rows discards the old items together with their flags and backgrounds.
    ValueListEditor->setRowCount(0);
    ValueListEditor->setRowCount(int(Rows.size()));
    for (int i = 0; i < int(Rows.size()); ++i) {
        const TMultiProp &r = Rows[size_t(i)];
        auto *name = new QTableWidgetItem(r.DisplayText);
        name->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        auto *value = new QTableWidgetItem(display(r));
        // These kinds are typed or picked in the cell. Colours, fonts and passports are read-only
        // there and are changed by EditRow on a double click.
        const bool typed = r.Kind == PropKind::Int || r.Kind == PropKind::UInt || r.Kind == PropKind::Int64 ||
                           r.Kind == PropKind::String || r.Kind == PropKind::Real || r.Kind == PropKind::Bool ||
                           r.Kind == PropKind::Enum;
        value->setFlags(typed ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable
                              : Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        if (r.Differ)
            value->setBackground(kCream);
        ValueListEditor->setItem(i, 0, name);
        ValueListEditor->setItem(i, 1, value);
    }
    ValueListEditor->setEnabled(!Rows.empty());
    building_ = false;
}

QString TMultiPropForm::CellText(int row) const {
    QTableWidgetItem *i = ValueListEditor->item(row, 1);
    return i ? i->text() : QString();
}

// Works like typing: setText raises cellChanged, which carries the text into the row.
void TMultiPropForm::SetCellText(int row, const QString &text) {
    if (QTableWidgetItem *i = ValueListEditor->item(row, 1))
        i->setText(text);
}

void TMultiPropForm::cellChanged(int row, int column) {
    if (building_ || column != 1 || row < 0 || row >= int(Rows.size()))
        return;
    TMultiProp &r = Rows[size_t(row)];
    const QString text = CellText(row);
    // Leaving an editor without a change must not mark the row as modified, or Apply would write
    // it to all objects. For a differing row that would replace their separate values.
    if (text == display(r) || (r.Differ && text.isEmpty()))
        return;
    switch (r.Kind) {
    case PropKind::Bool:
        r.Value = text.compare(QStringLiteral("Да"), Qt::CaseInsensitive) == 0 ? QStringLiteral("True")
                                                                               : QStringLiteral("False");
        break;
    case PropKind::String:
    case PropKind::Enum:
        r.Value = text;
        break;
    // Value still holds the old number here although the row becomes modified, so CheckValues must
    // run before Value is written anywhere.
    case PropKind::Int:
    case PropKind::UInt:
    case PropKind::Int64:
    case PropKind::Real:
        break; // parsed when applying
    default:
        return;
    }
    r.Differ = false;
    r.Modified = true;
    // Changing the background raises cellChanged as well, hence the flag.
    building_ = true;
    if (QTableWidgetItem *i = ValueListEditor->item(row, 1))
        i->setBackground(ValueListEditor->palette().base());
    building_ = false;
    ApplyButton->setEnabled(true);
}

// Lets the user pick a colour, font or passport in a chooser. Each early return comes before the
// row is touched, so a cancelled choice leaves Value, Differ and Modified as they were.
void TMultiPropForm::EditRow(int row) {
    if (row < 0 || row >= int(Rows.size()) || Working.isEmpty())
        return;
    TMultiProp &r = Rows[size_t(row)];
    if (r.Kind == PropKind::Color) {
        // A differing row opens the chooser with the first working object's current colour; fonts
        // below do the same.
        TColor c =
            r.Differ ? jv::readPropertyText(Working.first()->Control, r.Name).value_or("0").toInt() : r.Value.toInt();
        if (!GlobalSelectColor(c))
            return;
        r.Value = QString::number(c.Value);
    } else if (r.Kind == PropKind::Font) {
        const QStringList p = (r.Differ ? fontText(Working.first()->Control, r.Name) : r.Value).split(QChar(0x1F));
        if (p.size() != 5)
            return;
        // The parts are unpacked in the order of kFontParts. Style is stored as the names of its
        // flags, and an empty text means that none is set.
        TFont f;
        f.Charset = p[0].toInt();
        f.Color = p[1].toInt();
        f.Name = p[2];
        f.Size = p[3].toInt();
        f.Style = TFont::TFontStyles(
            p[4].isEmpty() ? 0 : QMetaEnum::fromType<TFont::TFontStyles>().keysToValue(p[4].toLatin1().constData()));
        if (!GlobalSelectFont(f, true))
            return;
        // The chosen font as the texts of the property's parts.
        QStringList out;
        out << QString::number(f.Charset) << QString::number(f.Color.Value) << f.Name << QString::number(f.Size)
            << QLatin1String(QMetaEnum::fromType<TFont::TFontStyles>().valueToKeys(int(f.Style)));
        r.Value = out.join(QChar(0x1F));
    } else if (r.Kind == PropKind::Passp) {
        // The host's picker with the reference's selection bytes; the first passport chosen.
        const QVariant v = Working.first()->Control->property(r.Name.toLatin1().constData());
        auto *h = v.value<TPasspHeadObject *>();
        TJVControl *host = MOPackageHost();
        IJVParamPicker *picker = host ? host->GetInterface<IJVParamPicker>() : nullptr;
        if (!h || !picker)
            return;
        TPasspHeadPtrList *list = picker->SelectPassp(h->ValueKind, &h->PasspHead, h->Flag, h->Extra);
        if (!list || list->empty() || !list->front())
            return;
        // Only the head is replaced: the text from position 14 on is kept behind the new one. For
        // a differing row that tail comes from the first object, and Apply then writes it to all
        // of them.
        const QString old = r.Differ ? h->GetPasspHeadStr() : r.Value;
        r.Value = PasspHeadText(*list->front()) + old.mid(14);
    } else {
        return;
    }
    r.Differ = false;
    r.Modified = true;
    building_ = true;
    ValueListEditor->item(row, 1)->setText(display(r));
    ValueListEditor->item(row, 1)->setBackground(ValueListEditor->palette().base());
    building_ = false;
    ApplyButton->setEnabled(true);
}

// Parses the number cells into Value and stops at the first bad one, which is selected and
// reported. Unmodified rows are parsed too, while differing rows are skipped because their cells
// are empty.
bool TMultiPropForm::CheckValues() {
    for (int i = 0; i < int(Rows.size()); ++i) {
        TMultiProp &r = Rows[size_t(i)];
        if (r.Differ || !(r.Kind == PropKind::Int || r.Kind == PropKind::UInt || r.Kind == PropKind::Int64 ||
                          r.Kind == PropKind::Real))
            continue;
        const QString text = CellText(i).trimmed();
        QString error;
        if (r.Kind == PropKind::Real) {
            bool ok = false;
            const double v = text.toDouble(&ok);
            if (!ok || !std::isfinite(v))
                error = QStringLiteral("'") + text + QStringLiteral("' is not a valid floating point value");
            else
                r.Value = QString::number(v, 'g', 17);
        } else {
            bool ok = false;
            const qint64 v = text.toLongLong(&ok);
            // The narrowest range of the objects the value goes to.
            qint64 lo = std::numeric_limits<qint64>::min(), hi = std::numeric_limits<qint64>::max();
            // The ranges are intersected. If one object declares the property as unsigned char and
            // another as short, lo is max(0, -32768) = 0 and hi is min(255, 32767) = 255.
            for (const TMnemoObject *o : Working) {
                qint64 l = 0, h = 0;
                rangeOf(jv::propertyType(o->Control, r.Name), r.Kind, l, h);
                lo = std::max(lo, l);
                hi = std::min(hi, h);
            }
            if (!ok)
                error = QStringLiteral("'") + text + QStringLiteral("' is not a valid integer value");
            else if (r.Kind == PropKind::UInt && v < 0)
                error = QStringLiteral("Значение должно быть >= 0");
            else if (v < lo || v > hi)
                // A value outside the type's range is refused, never wrapped.
                error = QStringLiteral("Значение должно быть от ") + QString::number(lo) + QStringLiteral(" до ") +
                        QString::number(hi);
            else
                r.Value = QString::number(v);
        }
        if (!error.isEmpty()) {
            ValueListEditor->setCurrentCell(i, 1);
            platform::askMessageBox(QStringLiteral("Ошибка!"),
                                    (r.Kind == PropKind::Real ? QStringLiteral("Неверное значение c плавающей точкой")
                                                              : QStringLiteral("Неверное целочисленное значение")) +
                                        QStringLiteral("\n\r(") + error + QStringLiteral(")"),
                                    platform::MessageIcon::Error, platform::MessageButtons::Ok, this);
            ValueListEditor->setFocus();
            return false;
        }
    }
    return true;
}

// Writes the modified rows to all working objects, then reloads the table from them. It returns
// false only when CheckValues refuses a value, before any object is changed; errors raised while
// writing are shown but still give true.
bool TMultiPropForm::Apply() {
    if (!CheckValues())
        return false;
    // Set before the first write, because a setter that throws may come after other objects have
    // already been changed.
    Applied = true;
    bool position = false;
    QStringList errors;
    for (TMultiProp &r : Rows) {
        if (!r.Modified)
            continue;
        QString value = r.Value;
        // A size is never written below 1, so a typed Width of 0 becomes 1. Left and Top are
        // written as given.
        if ((r.Name == QLatin1String("Width") || r.Name == QLatin1String("Height")) && value.toLongLong() < 1)
            value = QStringLiteral("1");
        for (TMnemoObject *o : Working) {
            // A setter that throws stops only its own object.
            try {
                if (r.Kind == PropKind::Font) {
                    const QStringList p = value.split(QChar(0x1F));
                    // The font is written part by part under dotted names. If one part throws, the
                    // remaining parts of that object are left unwritten.
                    for (int k = 0; k < 5 && k < p.size(); ++k)
                        jv::writePropertyText(o->Control, r.Name + QLatin1Char('.') + QLatin1String(kFontParts[k]),
                                              p[k]);
                } else {
                    jv::writePropertyText(o->Control, r.Name, value);
                }
                if (isPosition(r.Name))
                    o->MovedOrResized();
            } catch (const std::exception &e) {
                errors << o->Name + QStringLiteral(":\n\r") + QString::fromUtf8(e.what());
            } catch (...) {
                errors << o->Name + QStringLiteral(":\n\r");
            }
        }
        // Cleared even if some objects failed, so the next Apply does not repeat the write.
        r.Modified = false;
        position = position || isPosition(r.Name);
    }
    // Called once for each object after all rows are written, including objects for which a write
    // failed.
    for (TMnemoObject *o : Working)
        if (o->MOProperties) {
            try {
                o->MOProperties->AfterRestoreProperties(true);
            } catch (const std::exception &e) {
                errors << o->Name + QStringLiteral(":\n\r") + QString::fromUtf8(e.what());
            } catch (...) {
                errors << o->Name + QStringLiteral(":\n\r");
            }
        }
    // Messages wait until all writing is done, so that no message box comes up between the changes
    // to two objects.
    for (const QString &e : errors)
        platform::askMessageBox(QStringLiteral(" Ошибка!"), e, platform::MessageIcon::Error,
                                platform::MessageButtons::Ok, this);
    // The designer hook runs only if a position or size row was written, the selection hook after
    // every successful check.
    if (position && MultiPropHooks().designerModified)
        MultiPropHooks().designerModified();
    if (MultiPropHooks().selectionChanged)
        MultiPropHooks().selectionChanged();
    ApplyButton->setEnabled(false);
    // Values are read back because a setter may have stored something else or failed; objects that
    // no longer agree then show up as a differing row.
    for (TMultiProp &r : Rows)
        readValue(r);
    fill();
    return true;
}

// QDialog would reject on Escape by itself. Going through the Cancel button keeps the accepted
// result when something was applied before.
void TMultiPropForm::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Escape) {
        CancelButton->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Returns true only if the dialog ended as accepted and something was applied. An empty selection,
// an object without a loaded class and an exception all give false.
bool ShowMultiPropEditor(const QList<TMnemoObject *> &objects, TMnemoObject *focused) {
    if (objects.isEmpty())
        return false;
    try {
        TMultiPropForm form(objects, focused, QApplication::activeWindow());
        if (!form.Valid())
            return false;
        return form.exec() == QDialog::Accepted && form.Applied;
    } catch (...) {
        return false;
    }
}
