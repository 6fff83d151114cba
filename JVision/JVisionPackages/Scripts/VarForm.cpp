/*
 * Edits a script's external variables through a modal dialog for one variable and a list panel for
 * the whole array. The dialog works on its own Record, which ChangeScriptVar writes back to the
 * caller after OK, while the panel changes the caller's array directly and redraws rows to match.
 * Rows are tied to variables by the name in column 0, not by position. Passport data comes from
 * the package's ParamPicker, which may be absent or throw; both cases end as "unknown" or "nothing
 * chosen". While the dialog fills its own controls, filling_ keeps their signals from writing back
 * into Record.
 */
#include "VarForm.h"

#include "Scripts_Main.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cstring>

namespace {

// The type list's items and their VarType.
const struct {
    // UTF-8 text, so it must be read with fromUtf8. The position in this table is also the index
    // in the dialog's type list, so the order of the rows matters.
    const char *text;
    uint8_t type;
} kTypeItems[] = {{"аналоговый", svtAnalog}, {"дискретный", svtDiscret}, {"строковый", svtString}, {"указатель", svtPointer}};

// A type that is not in the table falls back to row 0, analog.
int itemOfType(uint8_t type) {
    for (int i = 0; i < 4; ++i)
        if (kTypeItems[i].type == type)
            return i;
    return 0;
}

// Seven significant digits hide the noise of widening a float: 0.1f becomes 0.10000000149 as a
// double but is shown as 0.1.
QString floatText(float f) { return QString::number(static_cast<double>(f), 'g', 7); }

struct PasspNames {
    // Stays false without a picker, after a failed lookup or after an exception; info is meant to
    // be read when this is true.
    bool known = false;
    TPasspInfo info;
};

PasspNames passpInfo(const TPasspHead &head) {
    PasspNames n;
    if (IJVParamPicker *p = ScriptsPackage().ParamPicker) {
        try {
            n.known = p->GetPasspInfo(&head, &n.info);
        } catch (...) {
            n.known = false;
        }
    }
    return n;
}

// Returns 0 when there is no picker or the picker throws.
uint8_t valueTypeOf(const TPasspHead &head) {
    if (IJVParamPicker *p = ScriptsPackage().ParamPicker) {
        try {
            return p->GetPasspValueType(&head);
        } catch (...) {
        }
    }
    return 0;
}

// Copies the chosen heads out of the picker's list and skips null entries. An empty result covers
// a missing picker, a cancelled choice and an error alike.
std::vector<TPasspHead> pickPassports(const TPasspHead *start, bool multi) {
    std::vector<TPasspHead> out;
    if (IJVParamPicker *p = ScriptsPackage().ParamPicker) {
        try {
            if (TPasspHeadPtrList *list = p->SelectPassp(0, start, 1, multi ? 1 : 0))
                for (TPasspHead *h : *list)
                    if (h)
                        out.push_back(*h);
        } catch (...) {
            // Drops heads copied before the exception, so callers never work on half a selection.
            out.clear();
        }
    }
    return out;
}

} // namespace

// ----- the form

TScriptVarForm::TScriptVarForm(const TScriptVar &var, QWidget *parent) : QDialog(parent), Record(var) {
    setObjectName(QStringLiteral("ScriptVarForm"));
    setWindowTitle(QStringLiteral("Свойства переменной"));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    NameEdit = new QLineEdit(this);
    NameEdit->setObjectName(QStringLiteral("NameEdit"));
    CommentEdit = new QLineEdit(this);
    CommentEdit->setObjectName(QStringLiteral("CommentEdit"));
    TypeList = new QComboBox(this);
    TypeList->setObjectName(QStringLiteral("TypeList"));
    // Filled in table order, because TypeChosen uses the list index to look up kTypeItems.
    for (const auto &t : kTypeItems)
        TypeList->addItem(QString::fromUtf8(t.text));
    ValueField = new QComboBox(this);
    ValueField->setObjectName(QStringLiteral("ValueField"));
    ValueField->setToolTip(QStringLiteral("Тестовое значение. "));
    ValueLabel = new QLabel(QStringLiteral("Значение"), this);
    form->addRow(QStringLiteral("Имя переменной:"), NameEdit);
    form->addRow(QStringLiteral("Описание:"), CommentEdit);
    form->addRow(QStringLiteral("Тип переменной"), TypeList);
    form->addRow(ValueLabel, ValueField);
    layout->addLayout(form);

    PassportCheck = new QCheckBox(QStringLiteral("Привязать переменную к паспорту"), this);
    PassportCheck->setObjectName(QStringLiteral("PassportCheck"));
    layout->addWidget(PassportCheck);
    PassportGroup = new QGroupBox(QStringLiteral("Паспорт"), this);
    auto *pg = new QFormLayout(PassportGroup);
    auto value = [this](const char *name) {
        auto *l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    StationValue = value("StationValue");
    TypeValue = value("TypeValue");
    GroupValue = value("GroupValue");
    IdValue = value("IdValue");
    CodeValue = value("CodeValue");
    NameValue = value("NameValue");
    pg->addRow(QStringLiteral("Станция:"), StationValue);
    pg->addRow(QStringLiteral("Тип:"), TypeValue);
    pg->addRow(QStringLiteral("Группа:"), GroupValue);
    pg->addRow(QStringLiteral("Идентификатор:"), IdValue);
    pg->addRow(QStringLiteral("Шифр:"), CodeValue);
    pg->addRow(QStringLiteral("Наименование:"), NameValue);
    auto *pbuttons = new QHBoxLayout;
    SelectButton = new QPushButton(QStringLiteral("Выбрать паспорт"), PassportGroup);
    InfoButton = new QPushButton(QStringLiteral("Информация"), PassportGroup);
    pbuttons->addWidget(SelectButton);
    pbuttons->addWidget(InfoButton);
    pg->addRow(pbuttons);
    layout->addWidget(PassportGroup);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    OkButton = new QPushButton(QStringLiteral("ОК"), this);
    OkButton->setDefault(true);
    CancelButton = new QPushButton(QStringLiteral("Отмена"), this);
    buttons->addWidget(OkButton);
    buttons->addWidget(CancelButton);
    layout->addLayout(buttons);

    // 7.1 the form from the record
    filling_ = true;
    // The signals are connected further down, so ticking the box here triggers nothing and
    // passportChecked has to be called by hand.
    PassportCheck->setChecked(Record.IsPassport);
    passportChecked(Record.IsPassport);
    ShowPassportInfo();
    TypeList->setCurrentIndex(itemOfType(Record.VarType));
    filling_ = false;
    // Also settles Record.VarType: a type missing from the table was shown as row 0, and this call
    // stores analog in the record.
    TypeChosen(TypeList->currentIndex());
    NameEdit->setText(Record.VarName);
    CommentEdit->setText(Record.Comment);

    connect(TypeList, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (!filling_)
            TypeChosen(i);
    });
    // Covers both picking an item and typing, since the field is editable for every type but
    // discrete.
    connect(ValueField, &QComboBox::currentTextChanged, this, [this](const QString &t) { testValueChanged(t); });
    connect(PassportCheck, &QCheckBox::toggled, this, [this](bool on) { passportChecked(on); });
    connect(SelectButton, &QPushButton::clicked, this, [this] { SelectPassport(); });
    connect(InfoButton, &QPushButton::clicked, this, [this] {
        if (IJVParamPicker *p = ScriptsPackage().ParamPicker) {
            // An exception must not escape from a slot into Qt's event loop.
            try {
                p->ShowPasspInfo(&Record.Passp.Head, x(), y());
            } catch (...) {
            }
        }
    });
    // textEdited reports the user's typing but not setText, so filling the field from code does
    // not come back here.
    connect(NameEdit, &QLineEdit::textEdited, this, [this](const QString &t) { Record.VarName = t; });
    connect(CommentEdit, &QLineEdit::textEdited, this, [this](const QString &t) { Record.Comment = t; });
    connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

void TScriptVarForm::TypeChosen(int item) {
    // An empty selection arrives as -1 and is treated as row 0.
    item = std::clamp(item, 0, 3);
    uint8_t type = kTypeItems[item].type;
    // the test field first
    filling_ = true;
    // Clearing changes the text while Record.VarType still holds the old type. Without filling_,
    // testValueChanged would take the empty text as input and, for example, wipe a string test
    // value.
    ValueField->clear();
    bool discrete = type == svtDiscret, pointer = type == svtPointer;
    // A discrete value can be picked but not typed, which keeps the text to the two forms
    // testValueChanged expects.
    ValueField->setEditable(!discrete);
    if (discrete)
        ValueField->addItems({QStringLiteral("лог. 0"), QStringLiteral("лог. 1")});
    ValueField->setVisible(!pointer);
    ValueLabel->setVisible(!pointer);
    // Analog and discrete variables can be bound to a passport; for strings and pointers the check
    // box and the group are greyed out.
    bool bindable = type == svtAnalog || type == svtDiscret;
    PassportCheck->setEnabled(bindable);
    PassportGroup->setEnabled(bindable && PassportCheck->isChecked());
    Record.VarType = type;
    switch (type) {
    case svtAnalog:
        // Passport value types are numbered 1 for analog and 2 for discrete; SelectPassport and
        // ResetA rely on the 1.
        Record.Passp.ValueType = 1;
        ValueField->setCurrentIndex(-1);
        ValueField->setEditText(floatText(Record.TestValue.Analog));
        break;
    case svtDiscret:
        Record.Passp.ValueType = 2;
        ValueField->setCurrentIndex(Record.TestValue.Discret ? 1 : 0);
        break;
    case svtString: ValueField->setEditText(Record.TestValue.String); break;
    default: ValueField->setEditText(QString()); break;
    }
    filling_ = false;
}

void TScriptVarForm::testValueChanged(const QString &text) {
    if (filling_)
        return;
    switch (Record.VarType) {
    case svtAnalog: {
        QString t = text.trimmed();
        t.replace(u',', u'.');
        bool ok = false;
        double d = t.toDouble(&ok);
        if (ok && std::isfinite(d))
            Record.TestValue.Analog = static_cast<float>(d);
        break;
    }
    // Must match the second item added in TypeChosen letter for letter; other text counts as 0.
    case svtDiscret: Record.TestValue.Discret = text == QStringLiteral("лог. 1"); break;
    case svtString: Record.TestValue.String = text; break;
    case svtPointer: Record.TestValue.Pointer = 0; break;
    default: break;
    }
}

void TScriptVarForm::passportChecked(bool on) {
    Record.IsPassport = on;
    // Two conditions enable the group: the box is ticked and the type can be bound. TypeChosen
    // tests the same pair from its side.
    PassportGroup->setEnabled(on && PassportCheck->isEnabled());
    SelectButton->setEnabled(on);
    InfoButton->setEnabled(on);
    // A bound variable takes its type from the passport, so the user can't change the type until
    // the box is cleared.
    TypeList->setEnabled(!on);
}

void TScriptVarForm::ShowPassportInfo() {
    PasspNames n = passpInfo(Record.Passp.Head);
    if (n.known) {
        StationValue->setText(n.info.StationName);
        TypeValue->setText(n.info.PasspTypeName);
        // The identifier comes from the record itself, the other texts from the picker's answer.
        IdValue->setText(QString::number(Record.Passp.Head.PasspID));
        CodeValue->setText(n.info.Cipher);
        GroupValue->setText(n.info.GroupName);
        NameValue->setText(n.info.ParamName);
    } else {
        for (QLabel *l : {StationValue, TypeValue, IdValue})
            l->setText(QStringLiteral("не задан"));
        for (QLabel *l : {CodeValue, GroupValue, NameValue})
            l->setText(QStringLiteral("нет"));
    }
}

void TScriptVarForm::SelectPassport() {
    std::vector<TPasspHead> chosen = pickPassports(&Record.Passp.Head, false);
    // Nothing chosen leaves the record and the labels as they were.
    if (chosen.empty())
        return;
    Record.Passp.Head = chosen[0];
    Record.Passp.ValueType = valueTypeOf(chosen[0]);
    ShowPassportInfo();
    filling_ = true;
    // Value type 1 selects the analog row and everything else the discrete one. A 0 from
    // valueTypeOf thus ends on row 1, and TypeChosen then sets ValueType to 2.
    TypeList->setCurrentIndex(Record.Passp.ValueType == 1 ? 0 : 1);
    filling_ = false;
    // Called directly because the list sends no signal when the index stays the same, as when one
    // analog passport replaces another.
    TypeChosen(TypeList->currentIndex());
}

// The form holds a copy, so after Cancel var is unchanged.
bool ChangeScriptVar(TScriptVar &var) {
    TScriptVarForm form(var);
    if (form.exec() != QDialog::Accepted)
        return false;
    var = form.Record;
    // The edited test value becomes the current value at once, which is what the panel's value
    // column shows.
    var.Value = var.TestValue;
    var.Passp.State = 0;
    return true;
}

// ----- the list

TScriptVarsPanel::TScriptVarsPanel(TScriptVarArray &vars, QWidget *parent)
    : QGroupBox(QStringLiteral("Внешние переменные"), parent), Vars(vars) {
    setObjectName(QStringLiteral("VarsGroup"));
    setProperty("helpContext", 1070);
    auto *layout = new QHBoxLayout(this);
    List = new QTreeWidget(this);
    List->setObjectName(QStringLiteral("VarsList"));
    List->setHeaderLabels({QStringLiteral("Имя"), QStringLiteral("Значение"), QStringLiteral("Тип"), QStringLiteral("Шифр"),
                           QStringLiteral("Флаг"), QStringLiteral("Примечание")});
    List->setRootIsDecorated(false);
    // Several rows can be selected for DeleteA, while ChangeA works on the current row.
    List->setSelectionMode(QAbstractItemView::ExtendedSelection);
    List->header()->setStretchLastSection(true);
    layout->addWidget(List, 1);
    auto *buttons = new QVBoxLayout;
    AddButton = new QPushButton(QStringLiteral("Добавить"), this);
    DeleteButton = new QPushButton(QStringLiteral("Удалить"), this);
    ChangeButton = new QPushButton(QStringLiteral("Изменить"), this);
    ResetButton = new QPushButton(QStringLiteral("Сброс"), this);
    for (QPushButton *b : {AddButton, DeleteButton, ChangeButton, ResetButton})
        buttons->addWidget(b);
    buttons->addStretch();
    layout->addLayout(buttons);

    connect(AddButton, &QPushButton::clicked, this, [this] {
        // The menu lives on the stack: exec blocks until it closes, and its destructor then takes
        // it off the panel's child list.
        QMenu menu(this);
        menu.setObjectName(QStringLiteral("AddMenu"));
        menu.addAction(QStringLiteral("Константу"), this, [this] { AddA(); });
        menu.addAction(QStringLiteral("Паспорта"), this, [this] { AddMultiA(); });
        menu.exec(QCursor::pos());
    });
    connect(DeleteButton, &QPushButton::clicked, this, [this] { DeleteA(); });
    connect(ChangeButton, &QPushButton::clicked, this, [this] { ChangeA(); });
    connect(ResetButton, &QPushButton::clicked, this, [this] { ResetA(); });
    connect(List, &QTreeWidget::itemDoubleClicked, this, [this] { ChangeA(); });
}

// Column 0 is the key by which ChangeA, DeleteA and ResetA find the variable again, so a row has
// to be redrawn after a rename.
void TScriptVarsPanel::ReplaceVarInList(QTreeWidgetItem *row, const TScriptVar &v) {
    row->setText(0, v.VarName);
    row->setText(5, v.Comment);
    QString value;
    switch (v.VarType) {
    case svtAnalog: value = floatText(v.Value.Analog); break;
    case svtDiscret: value = v.Value.Discret ? QStringLiteral("лог. 1") : QStringLiteral("лог. 0"); break;
    case svtPointer:
        // Upper-case hex padded to 8 digits, or to 16 above 32 bits: 0x1A2B gives "00001A2B" and
        // 0x123456789 gives "0000000123456789".
        value = v.Value.Pointer == 0 ? QStringLiteral("nil")
                                     : QString::number(v.Value.Pointer, 16)
                                           .toUpper()
                                           .rightJustified(v.Value.Pointer > 0xFFFFFFFFull ? 16 : 8, u'0');
        break;
    case svtString: value = v.Value.String; break;
    default: break;
    }
    row->setText(1, value);
    row->setText(4, QString::number(v.Passp.State));
    if (v.IsPassport) {
        // For a bound variable the type and cipher columns describe the passport, not VarType.
        PasspNames n = passpInfo(v.Passp.Head);
        row->setText(2, n.known ? n.info.PasspTypeName : QStringLiteral("не задан"));
        row->setText(3, n.known ? n.info.Cipher : QStringLiteral("не задан"));
    } else {
        // Types above 4 share name entry 4, which keeps the index inside the table.
        row->setText(2, QString::fromUtf8(VarTypesNames[std::min<int>(v.VarType, 4)]));
        row->setText(3, QString());
    }
}

void TScriptVarsPanel::Fill() {
    // Deletes the old row items, so pointers to them must not be kept across a call.
    List->clear();
    for (const TScriptVar &v : Vars)
        ReplaceVarInList(new QTreeWidgetItem(List), v);
}

namespace {
bool nameTaken(const TScriptVarArray &vars, const QString &name) { return FindScriptVar(vars, name) >= 0; }
} // namespace

QString TScriptVarsPanel::NewConstantName() const {
    if (Vars.empty())
        return QStringLiteral("a0");
    // Takes the lowest free number: with A0 and A2 in use the result is A1. The search ends
    // because the array is finite.
    for (int n = 0;; ++n)
        if (!nameTaken(Vars, QStringLiteral("A%1").arg(n)))
            return QStringLiteral("A%1").arg(n);
}

// Looks at the array as it stands, so a new variable must be added before the next name is asked
// for.
QString TScriptVarsPanel::NewPassportName() const {
    if (Vars.empty())
        return QStringLiteral("NewVar");
    for (int n = 0;; ++n)
        if (!nameTaken(Vars, QStringLiteral("NewVar_%1").arg(n)))
            return QStringLiteral("NewVar_%1").arg(n);
}

void TScriptVarsPanel::AddA() {
    // DebugRunning is an optional callback; when it is set and returns true, no variables are
    // added.
    if (DebugRunning && DebugRunning())
        return;
    TScriptVar v;
    InitializeVar(v);
    v.VarName = NewConstantName();
    if (!ChangeScriptVar(v))
        return;
    Vars.push_back(v);
    ReplaceVarInList(new QTreeWidgetItem(List), Vars.back());
}

void TScriptVarsPanel::AddMultiA() {
    if (DebugRunning && DebugRunning())
        return;
    std::vector<TPasspHead> chosen = pickPassports(nullptr, true);
    for (const TPasspHead &h : chosen) {
        TScriptVar v;
        InitializeVar(v);
        // Each pass names its variable after the previous one was stored: three passports added to
        // an empty list become NewVar, NewVar_0 and NewVar_1.
        v.VarName = NewPassportName();
        v.IsPassport = true;
        v.Passp.Head = h;
        v.Passp.ValueType = valueTypeOf(h);
        v.VarType = v.Passp.ValueType;
        // A single passport opens the dialog, and Cancel there adds nothing. Several go straight
        // into the list without being asked about one by one.
        if (chosen.size() == 1 && !ChangeScriptVar(v))
            return;
        Vars.push_back(v);
        ReplaceVarInList(new QTreeWidgetItem(List), Vars.back());
    }
}

void TScriptVarsPanel::ChangeA() {
    QTreeWidgetItem *row = List->currentItem();
    if (!row)
        return;
    // Looked up before the dialog opens, since the user may rename the variable. The index stays
    // right afterwards, while the row still shows the old name until it is redrawn.
    int i = FindScriptVar(Vars, row->text(0));
    if (i < 0)
        return;
    if (ChangeScriptVar(Vars[static_cast<size_t>(i)]))
        ReplaceVarInList(row, Vars[static_cast<size_t>(i)]);
}

void TScriptVarsPanel::DeleteA() {
    if (DebugRunning && DebugRunning())
        return;
    QList<QTreeWidgetItem *> selected = List->selectedItems();
    if (selected.isEmpty())
        return;
    QMessageBox box(QMessageBox::Question, QStringLiteral("Удаление"),
                    QStringLiteral("Удалить переменные? (") + QString::number(selected.size()) + u')',
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, this);
    // No, Cancel and closing the box all keep the variables.
    if (box.exec() != QMessageBox::Yes)
        return;
    // Runs from the bottom because removing a row shifts those below it: with rows 1 and 3
    // selected, 3 goes first and 1 keeps its index.
    for (int r = List->topLevelItemCount() - 1; r >= 0; --r) {
        QTreeWidgetItem *row = List->topLevelItem(r);
        if (!row->isSelected())
            continue;
        // The array index is found by name, so rows and array need not be in the same order. A row
        // without a match stays.
        int i = FindScriptVar(Vars, row->text(0));
        if (i < 0)
            continue;
        Vars.erase(Vars.begin() + i);
        // Deleting the item also takes it out of the tree.
        delete row;
    }
}

void TScriptVarsPanel::ResetA() {
    for (TScriptVar &v : Vars) {
        if (v.IsPassport) {
            // Brings the passport's stored value in line with the test value: a float for type 1,
            // otherwise a byte that is 255 for true and 0 for false.
            if (v.Passp.ValueType == 1) {
                v.Passp.Value.AsFloat = v.TestValue.Analog;
            } else {
                // Zero the integer before writing the byte and keep that order, as both are
                // members of the same Value.
                v.Passp.Value.AsInt = 0;
                v.Passp.Value.AsByte = v.TestValue.Discret ? 255 : 0;
            }
        }
        // Applies to bound and unbound variables alike.
        v.Value = v.TestValue;
        v.Passp.Quality = 0;
        v.Passp.State = 0;
    }
    // Redraws the existing rows instead of calling Fill, so the selection and the current row
    // survive a reset.
    for (int r = 0; r < List->topLevelItemCount(); ++r) {
        QTreeWidgetItem *row = List->topLevelItem(r);
        int i = FindScriptVar(Vars, row->text(0));
        if (i >= 0)
            ReplaceVarInList(row, Vars[static_cast<size_t>(i)]);
    }
}
