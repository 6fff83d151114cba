/*
 * Builds the settings panel for one alarm group and moves data between its controls and the group.
 * ShowGroupCfg fills the controls from the group's effective settings, user edits arrive through
 * signal handlers, and StoreGroupCfg writes the controls back. The check marks of the kind tree
 * are mirrored in the array Flags, which decides what gets stored and which page is editable.
 * Filling_ is raised while code changes the controls, so that this does not count as an edit.
 * BuildKindTree needs the pages the constructor creates, because each tree item keeps the index of
 * its page.
 */
#include "GroupCfgEditor.h"

#include "CommonUnits/Framepassp.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

using namespace alarms;

namespace alarmsetup {

namespace {

// The hint of every template edit ("НАУ" has its own spacing).
const char *kTemplateHint = "Шаблоны для текста сообщения:\r\n%s-cтанция, %t- тип, %g- группа, %m- ед.изменения,\r\n"
                            "%c- шифр, %n- название, %q- ошибка, %v- значение";
const char *kTemplateHintNAU = "Шаблоны для текста сообщения:\r\n%s-cтанция, %t- тип, %g- группа, %m- ед.изменения,\r\n"
                               "%c- шифр, %n- название, %q- ошибка, %v-значение";

QString u(const char *s) {
    return QString::fromUtf8(s);
}

// The edit is created without a parent; the layout it is added to gives it one, and with it an
// owner.
QLineEdit *templateEdit(const char *name, const char *hint = kTemplateHint) {
    auto *e = new QLineEdit;
    e->setObjectName(name);
    e->setToolTip(u(hint));
    return e;
}

QCheckBox *checkBox(const char *name, const char *text) {
    auto *c = new QCheckBox(u(text));
    c->setObjectName(name);
    return c;
}

void setFontStyle(QWidget *w, bool boldItalic) {
    QFont f = w->font();
    f.setBold(boldItalic);
    f.setItalic(boldItalic);
    w->setFont(f);
}

// Kind tree item data: the flag's index (-1 none) and the page's index.
constexpr int kFlagRole = Qt::UserRole;
// The page index is the position in AlarmPageControl, so the order in which pages are added there
// has to be settled before the kind tree is built.
constexpr int kPageRole = Qt::UserRole + 1;

} // namespace

// Each button's id is its position in items, so the checked id is directly the item index. Clicked
// comes from the button group's buttonClicked, which Qt emits for clicks and not for setChecked;
// filling the group by code therefore reports no edit.
TRadioGroup::TRadioGroup(const char *name, const QString &caption, const QStringList &items, QWidget *parent)
    : QGroupBox(caption, parent), Buttons_(new QButtonGroup(this)) {
    setObjectName(name);
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(6, 2, 6, 2);
    l->setSpacing(0);
    for (int i = 0; i < items.size(); ++i) {
        auto *b = new QRadioButton(items[i]);
        b->setObjectName(QString("%1Item%2").arg(name).arg(i));
        Buttons_->addButton(b, i);
        l->addWidget(b);
        Items_.push_back(b);
    }
    connect(Buttons_, &QButtonGroup::buttonClicked, this, [this] { emit Clicked(); });
}

// Gives -1 while no button is checked, as is the case before the first SetItemIndex or click.
int TRadioGroup::ItemIndex() const {
    return Buttons_->checkedId();
}

// An index below 0 or not below Count() leaves the current choice in place.
void TRadioGroup::SetItemIndex(int index) {
    if (index >= 0 && index < Count())
        Items_[static_cast<size_t>(index)]->setChecked(true);
}

// Creates a page with an optional bold title and one template edit, and hands the edit back
// through the edit pointer. The editor is told of typing only: textEdited is not emitted for
// setText, so loading a group through ShowGroupCfg does not pass here.
QWidget *TGroupCfgEditor::makePage(const char *name, const QString &title, QLineEdit **edit, const char *editName) {
    auto *page = new QWidget;
    page->setObjectName(name);
    auto *l = new QVBoxLayout(page);
    l->setContentsMargins(4, 4, 4, 4);
    if (!title.isEmpty()) {
        auto *t = new QLabel(title);
        QFont f = t->font();
        f.setBold(true);
        t->setFont(f);
        l->addWidget(t);
    }
    l->addWidget(new QLabel(u("Текст")));
    *edit = templateEdit(editName, QString(editName) == "EditNAU" ? kTemplateHintNAU : kTemplateHint);
    l->addWidget(*edit);
    l->addStretch();
    connect(*edit, &QLineEdit::textEdited, this, [this] { SomethingChange(); });
    return page;
}

// Only builds and connects the controls. The kind tree stays empty until BuildKindTree, and no
// group is shown until ShowGroupCfg.
TGroupCfgEditor::TGroupCfgEditor(QWidget *parent) : QWidget(parent) {
    setObjectName("GroupCfgEditor");
    auto *main = new QVBoxLayout(this);
    main->setContentsMargins(6, 6, 6, 6);

    // Name and own settings.
    auto *nameRow = new QHBoxLayout;
    GroupNameLabel = new QLabel(u("Имя группы"));
    GroupNameEdit = new QLineEdit;
    GroupNameEdit->setObjectName("GroupNameEdit");
    nameRow->addWidget(GroupNameLabel);
    nameRow->addWidget(GroupNameEdit, 1);
    main->addLayout(nameRow);
    OwnGroupCfgCheckBox = checkBox("OwnGroupCfgCheckBox", "Собственные настройки алармов для группы");
    StationLabel = new QLabel(u("Настройки для всех алармов станции"));
    StationLabel->setObjectName("StationLabel");
    main->addWidget(OwnGroupCfgCheckBox);
    main->addWidget(StationLabel);

    // Kind tree and its pages.
    auto *kinds = new QHBoxLayout;
    VST = new QTreeWidget;
    VST->setObjectName("VST");
    VST->setHeaderHidden(true);
    VST->setFixedWidth(101);
    VST->setRootIsDecorated(false);
    VST->setIndentation(12);
    VST->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    VST->setTextElideMode(Qt::ElideNone);
    VST->setItemsExpandable(false);
    AlarmPageControl = new QStackedWidget;
    AlarmPageControl->setObjectName("AlarmPageControl");
    kinds->addWidget(VST);
    kinds->addWidget(AlarmPageControl, 1);
    main->addLayout(kinds, 1);

    TSDiscret = new QWidget;
    TSDiscret->setObjectName("TSDiscret");
    {
        auto *l = new QGridLayout(TSDiscret);
        l->setContentsMargins(4, 4, 4, 4);
        // The item order is a contract with ShowGroupCfg and StoreGroupCfg, which translate
        // positions 0, 1 and 2 to dsSwitch, dsAlarmOnOn and dsAlarmOnOff. Reordering the captions
        // means changing both.
        DisTypeRadioGroup = new TRadioGroup("DisTypeRadioGroup", u(" Тип "),
                                            {u("Переключение"), u("Включено (1)"), u("Выключено (0)")});
        l->addWidget(DisTypeRadioGroup, 0, 0, 2, 1);
        auto *textBox = new QVBoxLayout;
        textBox->addWidget(new QLabel(u("Текст")));
        DiscrTextEdit = templateEdit("DiscrTextEdit");
        textBox->addWidget(DiscrTextEdit);
        l->addLayout(textBox, 0, 1);
        auto *values = new QGroupBox(u(" Текстовое значение "));
        auto *f = new QFormLayout(values);
        EditDscV1Text = templateEdit("EditDscV1Text");
        EditDscV0Text = templateEdit("EditDscV0Text");
        f->addRow(u("При 1"), EditDscV1Text);
        f->addRow(u("При 0"), EditDscV0Text);
        l->addWidget(values, 1, 1);
        l->setColumnStretch(1, 1);
        l->setRowStretch(2, 1);
        connect(DisTypeRadioGroup, &TRadioGroup::Clicked, this, [this] { SomethingChange(); });
        for (QLineEdit *e : {DiscrTextEdit, EditDscV1Text, EditDscV0Text})
            connect(e, &QLineEdit::textEdited, this, [this] { SomethingChange(); });
    }
    TSAnalog = new QWidget;
    TSAnalog->setObjectName("TSAnalog");
    {
        auto *l = new QVBoxLayout(TSAnalog);
        l->setContentsMargins(4, 4, 4, 4);
        NormaTextCheckBox = checkBox("NormaTextCheckBox", "Сообщение при возвращении параметра в норму");
        l->addWidget(NormaTextCheckBox);
        NormaTextLabel = new QLabel(u("Текст"));
        NormaTextLabel->setObjectName("NormaTextLabel");
        l->addWidget(NormaTextLabel);
        EditNormaText = templateEdit("EditNormaText");
        l->addWidget(EditNormaText);
        l->addStretch();
        connect(NormaTextCheckBox, &QCheckBox::clicked, this, [this] { NormaTextCheckBoxClick(); });
        connect(EditNormaText, &QLineEdit::textEdited, this, [this] { SomethingChange(); });
    }
    TSVAU = makePage("TSVAU", u("Верхяя аварийная уставка"), &EditVAU, "EditVAU");
    TSVPU = makePage("TSVPU", u("Верхняя предаварийная уставка"), &EditVPU, "EditVPU");
    TSNPU = makePage("TSNPU", u("Нижняя предаварийная уставка"), &EditNPU, "EditNPU");
    TSNAU = makePage("TSNAU", u("Нижняя аварийная уставка"), &EditNAU, "EditNAU");
    TSTxt = makePage("TSTxt", QString(), &EditTxtMessage, "EditTxtMessage");
    // Fixes the page indexes that BuildKindTree stores in the tree items. A page missing here
    // would get index -1 and could not be opened from the tree.
    for (QWidget *p : {TSDiscret, TSAnalog, TSVAU, TSVPU, TSNPU, TSNAU, TSTxt})
        AlarmPageControl->addWidget(p);

    // Alarm or message, and the priority.
    auto *sendRow = new QHBoxLayout;
    SendGroupBox = new QGroupBox;
    SendGroupBox->setObjectName("SendGroupBox");
    {
        auto *l = new QGridLayout(SendGroupBox);
        l->setContentsMargins(6, 4, 6, 4);
        GenerateLabel = new QLabel(u("Генерировать"));
        AlarmRadioButton = new QRadioButton(u("алармы"));
        AlarmRadioButton->setObjectName("AlarmRadioButton");
        TextRadioButton = new QRadioButton(u("сообщения"));
        TextRadioButton->setObjectName("TextRadioButton");
        auto *kind = new QHBoxLayout;
        kind->addWidget(GenerateLabel);
        kind->addWidget(AlarmRadioButton);
        kind->addWidget(TextRadioButton);
        kind->addStretch();
        l->addLayout(kind, 0, 0, 1, 2);
        EventLogCheckBox = checkBox("EventLogCheckBox", "Фиксировать в БД событий");
        SendCheckBox = checkBox("SendCheckBox", "Передавать на верхний уровень");
        AutoAckCheckBox = checkBox("AutoAckCheckBox", "Квитировать автоматически");
        SMSCheckBox = checkBox("SMSCheckBox", "Уведомлять через SMS");
        EMailCheckBox = checkBox("EMailCheckBox", "Уведомлять по e-mail");
        l->addWidget(EventLogCheckBox, 1, 0);
        l->addWidget(SendCheckBox, 2, 0);
        l->addWidget(AutoAckCheckBox, 3, 0);
        l->addWidget(SMSCheckBox, 4, 0);
        l->addWidget(EMailCheckBox, 5, 0);
        // clicked is emitted for a user's click but not for setChecked, so the defaults that go
        // with byUser = true never overwrite settings that are being loaded.
        connect(AlarmRadioButton, &QRadioButton::clicked, this, [this] { AlarmOrTextRadioButtonClick(true); });
        connect(TextRadioButton, &QRadioButton::clicked, this, [this] { AlarmOrTextRadioButtonClick(true); });
        connect(EventLogCheckBox, &QCheckBox::clicked, this, [this] { SendOrEventLogCheckBoxClick(); });
        connect(SendCheckBox, &QCheckBox::clicked, this, [this] { SendOrEventLogCheckBoxClick(); });
        for (QCheckBox *c : {AutoAckCheckBox, SMSCheckBox, EMailCheckBox})
            connect(c, &QCheckBox::clicked, this, [this] { SomethingChange(); });
    }
    AlarmPriorRadioGroup =
        new TRadioGroup("AlarmPriorRadioGroup", u(" Приоритет "),
                        {u("Высокий"), u("Выше среднего"), u("Средний"), u("Ниже среднего"), u("Низкий")});
    connect(AlarmPriorRadioGroup, &TRadioGroup::Clicked, this, [this] { SomethingChange(); });
    sendRow->addWidget(SendGroupBox, 1);
    sendRow->addWidget(AlarmPriorRadioGroup);
    main->addLayout(sendRow);

    // Blocking.
    LockGroupBox = new QGroupBox;
    LockGroupBox->setObjectName("LockGroupBox");
    LockGroupBox->setFlat(true);
    {
        auto *l = new QHBoxLayout(LockGroupBox);
        l->setContentsMargins(6, 2, 6, 4);
        // Positions 0, 1 and 2 stand for lckNone, lckWhileZero and lckWhileNonZero in ShowGroupCfg
        // and StoreGroupCfg.
        LockRadioGroup = new TRadioGroup("LockRadioGroup", u(" Блокировка "), {u("Нет"), u("При 0"), u("При 1")});
        LockPasspFrame = new TPasspFrame;
        LockPasspFrame->setObjectName("LockPasspFrame");
        LockPasspFrame->GrpBoxPassp->setTitle(u(" Блокирующий параметр "));
        LockPasspFrame->LblPasspIdC->setText(u("Ид."));
        LockPasspFrame->LblPasspNameC->setText(u("Наим."));
        l->addWidget(LockRadioGroup);
        l->addWidget(LockPasspFrame, 1);
        connect(LockRadioGroup, &TRadioGroup::Clicked, this, [this] { SomethingChange(); });
    }
    main->addWidget(LockGroupBox);
    DisabledCheckBox = checkBox("DisabledCheckBox", "Алармы отключены");
    main->addWidget(DisabledCheckBox);

    connect(GroupNameEdit, &QLineEdit::textEdited, this, [this] { GroupNameEditChange(); });
    connect(OwnGroupCfgCheckBox, &QCheckBox::clicked, this, [this] { OwnGroupCfgCheckBoxClick(); });
    connect(DisabledCheckBox, &QCheckBox::clicked, this, [this] { DisabledCheckBoxClick(); });
    // The new current item may be null, for example when the tree loses its items, and VSTChange
    // dereferences its argument.
    connect(VST, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item) {
        if (item)
            VSTChange(item);
    });
    // itemChanged also fires when code sets a check state, text or flags. Without the Filling_
    // test, refreshing the marks would run VSTChecked, move the current item and report an edit.
    connect(VST, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *item, int) {
        if (!Filling_)
            VSTChecked(item);
    });
    // Expands a collapsed branch again at once, which keeps the four limit kinds under the analog
    // node in view.
    connect(VST, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem *item) { VST->expandItem(item); });
}

// The single exit for reporting an edit. Handlers that ShowGroupCfg calls directly may call it
// freely, since nothing is reported while Filling_ is set or when no callback is assigned.
void TGroupCfgEditor::noteChange() {
    if (!Filling_ && NoteChange)
        NoteChange();
}

// Recreates the items from Flags and selects the first one. KindNodes_ holds plain pointers to
// items the tree owns, so it must be emptied together with the tree; clear() deletes the items.
void TGroupCfgEditor::BuildKindTree() {
    Filling_ = true;
    VST->setUpdatesEnabled(false);
    VST->clear();
    KindNodes_.clear();
    AlarmPageControl->setCurrentIndex(-1);
    // A flag of -1 makes a node without a check box: it gets no check state, and the checkable
    // flag that tree items have by default is removed. The other nodes take their mark from Flags.
    auto add = [&](QTreeWidgetItem *parent, const char *caption, int flag, QWidget *page) {
        auto *item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(VST);
        item->setText(0, u(caption));
        item->setData(0, kFlagRole, flag);
        item->setData(0, kPageRole, AlarmPageControl->indexOf(page));
        if (flag >= 0) {
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(0, Flags[flag] ? Qt::Checked : Qt::Unchecked);
        } else {
            item->setFlags(item->flags() & ~Qt::ItemIsUserCheckable);
        }
        KindNodes_.push_back(item);
        return item;
    };
    QTreeWidgetItem *first = add(nullptr, "Дискретные", efDiscrete, TSDiscret);
    QTreeWidgetItem *analog = add(nullptr, "Аналоговые", -1, TSAnalog);
    add(analog, "ВАУ", efVAU, TSVAU);
    add(analog, "ВПУ", efVPU, TSVPU);
    add(analog, "НПУ", efNPU, TSNPU);
    add(analog, "НАУ", efNAU, TSNAU);
    add(nullptr, "Текстовые", efText, TSTxt);
    VST->expandItem(analog);
    VST->setUpdatesEnabled(true);
    Filling_ = false;
    // Selecting the item runs VSTChange through currentItemChanged, which opens the discrete page
    // and sets its enabled state. That handler does not look at Filling_.
    VST->setCurrentItem(first);
    first->setSelected(true);
}

// Finds the item by the page index stored in it; null if no item leads to the page.
QTreeWidgetItem *TGroupCfgEditor::NodeOfPage(QWidget *page) const {
    const int index = AlarmPageControl->indexOf(page);
    for (QTreeWidgetItem *n : KindNodes_)
        if (n->data(0, kPageRole).toInt() == index)
            return n;
    return nullptr;
}

// Sets the enabled state of all widgets inside the page, at any depth, but not of the page itself.
// They are on only when both flag and ownCfg() hold. On the analog page the norm text also depends
// on its check box, so it is set after the loop, which would otherwise leave it enabled.
void TGroupCfgEditor::EnablePage(QWidget *page, bool flag) {
    if (!page)
        return;
    const bool on = flag && ownCfg();
    for (QWidget *w : page->findChildren<QWidget *>())
        w->setEnabled(on);
    // Without own settings no control of the return to norm is editable.
    if (page == TSAnalog && on)
        EditNormaText->setEnabled(NormaTextCheckBox->isChecked());
}

// Brings the visible page in line with Flags. The analog node has no flag of its own, so its page
// is active when at least one of the four limits is: with only efVPU set, flag is true. For other
// pages the item's mark is synchronised too.
void TGroupCfgEditor::EnableActivePage() {
    QWidget *page = AlarmPageControl->currentWidget();
    if (!page)
        return;
    bool flag = false;
    if (page == TSAnalog) {
        flag = Flags[efVAU] || Flags[efVPU] || Flags[efNPU] || Flags[efNAU];
    } else if (QTreeWidgetItem *n = NodeOfPage(page)) {
        const int f = n->data(0, kFlagRole).toInt();
        flag = f >= 0 && Flags[f];
        // The old value is restored rather than set to false, because ShowGroupCfg calls this in
        // the middle of its own filling and must stay silent until it ends.
        const bool was = Filling_;
        Filling_ = true;
        n->setCheckState(0, flag ? Qt::Checked : Qt::Unchecked);
        Filling_ = was;
    }
    EnablePage(page, flag);
}

// Flags is the source and the check marks the copy. VSTChecked relies on this to undo a mark that
// may not change.
void TGroupCfgEditor::RefreshKindChecks() {
    const bool was = Filling_;
    Filling_ = true;
    for (QTreeWidgetItem *n : KindNodes_) {
        const int f = n->data(0, kFlagRole).toInt();
        if (f >= 0)
            n->setCheckState(0, Flags[f] ? Qt::Checked : Qt::Unchecked);
    }
    Filling_ = was;
    VST->viewport()->update();
}

// Switches the whole kind area at once, ignoring the flags of single kinds. Callers have to narrow
// the result afterwards, as ShowGroupCfg does with EnableActivePage; hidden pages are narrowed by
// VSTChange when they are opened.
void TGroupCfgEditor::SetEditorEditable(bool editable) {
    Editable_ = editable;
    QPalette pal = VST->palette();
    pal.setColor(QPalette::Base, palette().color(editable ? QPalette::Base : QPalette::Button));
    VST->setPalette(pal);
    // While the group follows its parent no check box can change.
    const bool was = Filling_;
    // Changing item flags emits itemChanged, which must not be taken for a click on a check box.
    // The marks stay visible, since only the right to change them is removed.
    Filling_ = true;
    for (QTreeWidgetItem *n : KindNodes_)
        if (n->data(0, kFlagRole).toInt() >= 0)
            n->setFlags(editable ? n->flags() | Qt::ItemIsUserCheckable : n->flags() & ~Qt::ItemIsUserCheckable);
    Filling_ = was;
    for (int i = 0; i < AlarmPageControl->count(); ++i) {
        QWidget *page = AlarmPageControl->widget(i);
        page->setEnabled(editable);
        for (QWidget *w : page->findChildren<QWidget *>())
            w->setEnabled(editable);
    }
}

// Opens the item's page, then sets its enabled state. The analog item carries flag -1, so its
// state has to come from the four limits through EnableActivePage.
void TGroupCfgEditor::VSTChange(QTreeWidgetItem *item) {
    const int page = item->data(0, kPageRole).toInt();
    AlarmPageControl->setCurrentIndex(page);
    if (AlarmPageControl->currentWidget() == TSAnalog) {
        EnableActivePage();
    } else {
        const int f = item->data(0, kFlagRole).toInt();
        EnablePage(AlarmPageControl->currentWidget(), f >= 0 && Flags[f]);
    }
}

// Takes over a mark changed by the user. Ticking a box also makes its item current, so the page on
// view belongs to the kind just switched.
void TGroupCfgEditor::VSTChecked(QTreeWidgetItem *item) {
    const int f = item->data(0, kFlagRole).toInt();
    if (f < 0)
        return;
    if (!Editable_) {
        // A group that follows its parent keeps its marks.
        RefreshKindChecks();
        return;
    }
    // If the item was not current, this runs VSTChange while Flags still holds the old value.
    // EnablePage is therefore called again once the flag is updated: unticking efVAU first shows
    // its page as enabled, then disables it.
    VST->setCurrentItem(item);
    item->setSelected(true);
    AlarmPageControl->setCurrentIndex(item->data(0, kPageRole).toInt());
    Flags[f] = item->checkState(0) == Qt::Checked ? 1 : 0;
    EnablePage(AlarmPageControl->currentWidget(), Flags[f]);
    noteChange();
}

// The name goes into the group with each edit, without waiting for StoreGroupCfg, so that
// GroupChanged already sees the new text.
void TGroupCfgEditor::GroupNameEditChange() {
    if (!Group_)
        return;
    Group_->Name = GroupNameEdit->text().toStdString();
    if (GroupChanged)
        GroupChanged(Group_);
    noteChange();
}

void TGroupCfgEditor::OwnGroupCfgCheckBoxClick() {
    if (!Group_)
        return;
    // Must come before OwnCfg changes, because StoreGroupCfg decides by the old value. When own
    // settings are switched off, the last edits still reach Cfg; when they are switched on, only
    // the name is stored, and the inherited values on screen are not copied into the group.
    StoreGroupCfg(Group_);
    Group_->OwnCfg = OwnGroupCfgCheckBox->isChecked();
    if (GroupChanged)
        GroupChanged(Group_);
    // Reloads the controls, as the effective settings may now come from elsewhere. The check box
    // is visible only for groups with a parent, hence stationNode is false.
    ShowGroupCfg(Group_, false);
    if (OwnCfgSwitched)
        OwnCfgSwitched(Group_);
    noteChange();
}

// The box has the opposite sense of Enbl: ticked means Enbl is false. The value is written at
// once, so GroupChanged sees it.
void TGroupCfgEditor::DisabledCheckBoxClick() {
    if (!Group_)
        return;
    Group_->Cfg.Enbl = !DisabledCheckBox->isChecked();
    noteChange();
    if (GroupChanged)
        GroupChanged(Group_);
}

// A user's choice loads defaults: alarms give log on, automatic acknowledgement off, sending on;
// messages give log off, acknowledgement on, sending on. With byUser false the loaded values stay
// and only the enabled states are set. For alarms the log and sending boxes are locked and
// acknowledgement is open; for messages it is the reverse.
void TGroupCfgEditor::AlarmOrTextRadioButtonClick(bool byUser) {
    const bool alarm = AlarmRadioButton->isChecked();
    if (byUser) {
        EventLogCheckBox->setChecked(alarm);
        AutoAckCheckBox->setChecked(!alarm);
        SendCheckBox->setChecked(true);
        // setChecked does not emit clicked, so the font marking has to be refreshed by a direct
        // call.
        SendOrEventLogCheckBoxClick();
    }
    EventLogCheckBox->setEnabled(!alarm);
    SendCheckBox->setEnabled(!alarm);
    AutoAckCheckBox->setEnabled(alarm);
    noteChange();
}

// Here both means that both boxes are unticked, so messages are neither logged nor sent; the two
// captions then turn bold italic to draw attention.
void TGroupCfgEditor::SendOrEventLogCheckBoxClick() {
    const bool both = !EventLogCheckBox->isChecked() && !SendCheckBox->isChecked();
    setFontStyle(EventLogCheckBox, both);
    setFontStyle(SendCheckBox, both);
    noteChange();
}

void TGroupCfgEditor::NormaTextCheckBoxClick() {
    EditNormaText->setEnabled(NormaTextCheckBox->isChecked());
    noteChange();
}

void TGroupCfgEditor::SomethingChange() {
    noteChange();
}

// Loads a group into the controls. A null group only clears Group_: the controls keep their
// contents, and the handlers that write to the group directly do nothing.
void TGroupCfgEditor::ShowGroupCfg(TGroup *group, bool stationNode) {
    Group_ = group;
    if (!group)
        return;
    Filling_ = true;
    // A group without a parent has nothing to inherit from, so its controls are editable whatever
    // OwnCfg says.
    const bool own = group->OwnCfg || !group->Parent;
    StationLabel->setVisible(!group->Parent);
    GroupNameEdit->setText(QString::fromStdString(group->Name));
    GroupNameEdit->setEnabled(!stationNode);
    OwnGroupCfgCheckBox->setVisible(group->Parent != nullptr);
    OwnGroupCfgCheckBox->setChecked(group->OwnCfg);

    const TGroupCfg &c = group->EffectiveCfg();
    DisTypeRadioGroup->SetItemIndex(c.DsAlrm == dsSwitch ? 0 : (c.DsAlrm == dsAlarmOnOn ? 1 : 2));
    // Has to precede the finer enabling below, because it sets every control of every page to the
    // same state.
    SetEditorEditable(own);
    Flags[efDiscrete] = c.DsEnbl;
    Flags[efVAU] = c.VAU.Enbl;
    Flags[efVPU] = c.VPU.Enbl;
    Flags[efNPU] = c.NPU.Enbl;
    Flags[efNAU] = c.NAU.Enbl;
    Flags[efText] = c.TxtEnbl;
    DiscrTextEdit->setText(QString::fromStdString(c.DsTxt));
    EditDscV1Text->setText(QString::fromStdString(c.DsTxtV1));
    EditDscV0Text->setText(QString::fromStdString(c.DsTxtV0));

    NormaTextCheckBox->setChecked(c.NEnbl);
    // Called directly, since setChecked does not trigger the click handler. It enables the edit by
    // the check box alone, so the edit is switched off again below when the settings are
    // inherited.
    NormaTextCheckBoxClick();
    NormaTextLabel->setEnabled(own);
    if (!own)
        EditNormaText->setEnabled(false);
    AlarmPageControl->setEnabled(own);

    // The two buttons exclude each other, and Qt refuses to uncheck the checked one of such a
    // pair; the call that passes true does the switching. Any nonzero Type is shown as alarms and
    // stored back as 1.
    TextRadioButton->setChecked(c.Type == 0);
    AlarmRadioButton->setChecked(c.Type != 0);
    AlarmRadioButton->setEnabled(own);
    TextRadioButton->setEnabled(own);
    GenerateLabel->setEnabled(own);
    EventLogCheckBox->setChecked(c.Evnt);
    SendCheckBox->setChecked(c.Send);
    AutoAckCheckBox->setChecked(c.Auto);
    // Reads AlarmRadioButton, so it must follow the lines that set it. It enables boxes by type
    // without regard to own, which is why they are disabled again below for inherited settings.
    AlarmOrTextRadioButtonClick(false);
    SendOrEventLogCheckBoxClick();
    if (!own) {
        EventLogCheckBox->setEnabled(false);
        SendCheckBox->setEnabled(false);
        AutoAckCheckBox->setEnabled(false);
    }

    SMSCheckBox->setChecked(c.SmsNotify);
    EMailCheckBox->setChecked(c.EMailNotify);
    // These two boxes are display only. StoreGroupCfg reads them back, so a group with own
    // settings keeps its values.
    SMSCheckBox->setEnabled(false);
    EMailCheckBox->setEnabled(false);
    // The list runs from high to low while Prior counts upwards: Prior 5 selects item 0, the
    // highest, and Prior 1 selects item 4, the lowest. StoreGroupCfg applies the same subtraction,
    // so item 1 becomes 4.
    AlarmPriorRadioGroup->SetItemIndex(5 - c.Prior);
    AlarmPriorRadioGroup->setEnabled(own);
    EditVAU->setText(QString::fromStdString(c.VAU.Txt));
    EditVPU->setText(QString::fromStdString(c.VPU.Txt));
    EditNPU->setText(QString::fromStdString(c.NPU.Txt));
    EditNAU->setText(QString::fromStdString(c.NAU.Txt));
    EditNormaText->setText(QString::fromStdString(c.NTxt));
    EditTxtMessage->setText(QString::fromStdString(c.TxtMess));

    RefreshKindChecks();
    EnableActivePage();

    LockRadioGroup->SetItemIndex(c.LckTyp == lckNone ? 0 : (c.LckTyp == lckWhileNonZero ? 2 : 1));
    LockPasspFrame->SetPassport(c.LckPsp.Head());
    LockGroupBox->setEnabled(own);
    LockRadioGroup->setEnabled(own);
    {
        // Starts from the editor's own palette each time, so the normal colours return when a
        // group with own settings follows one that inherits. For inherited settings the disabled
        // text colour is used in the active and inactive states as well.
        QPalette pal = palette();
        if (!own) {
            const QColor grey = pal.color(QPalette::Disabled, QPalette::WindowText);
            pal.setColor(QPalette::Active, QPalette::WindowText, grey);
            pal.setColor(QPalette::Inactive, QPalette::WindowText, grey);
        }
        LockGroupBox->setPalette(pal);
    }
    LockPasspFrame->Enable(own);

    DisabledCheckBox->setChecked(!c.Enbl);
    DisabledCheckBox->setEnabled(own);
    Filling_ = false;
    AlarmPageControl->update();
    update();
}

// The reverse of ShowGroupCfg. The controls must still show this same group, otherwise another
// group's values are written into it. It calls neither GroupChanged nor NoteChange.
void TGroupCfgEditor::StoreGroupCfg(TGroup *group) {
    if (!group)
        return;
    group->Name = GroupNameEdit->text().toStdString();
    // The controls of an inheriting group show settings that are not its own, so only the name is
    // stored and Cfg stays as it was.
    if (!group->OwnCfg)
        return;
    TGroupCfg &c = group->Cfg;
    const int ds = DisTypeRadioGroup->ItemIndex();
    c.DsAlrm = ds == 0 ? dsSwitch : (ds == 1 ? dsAlarmOnOn : dsAlarmOnOff);
    c.DsTxt = DiscrTextEdit->text().toStdString();
    c.Type = AlarmRadioButton->isChecked() ? 1 : 0;
    c.Evnt = EventLogCheckBox->isChecked();
    c.Send = SendCheckBox->isChecked();
    c.Auto = AutoAckCheckBox->isChecked();
    c.SmsNotify = SMSCheckBox->isChecked();
    c.EMailNotify = EMailCheckBox->isChecked();
    c.DsTxtV0 = EditDscV0Text->text().toStdString();
    c.DsTxtV1 = EditDscV1Text->text().toStdString();
    c.NEnbl = NormaTextCheckBox->isChecked();
    c.NTxt = EditNormaText->text().toStdString();
    c.Prior = static_cast<uint8_t>(5 - AlarmPriorRadioGroup->ItemIndex());
    const int lck = LockRadioGroup->ItemIndex();
    c.LckTyp = lck == 0 ? lckNone : (lck == 1 ? lckWhileZero : lckWhileNonZero);
    c.LckPsp = TPasspKey::FromHead(LockPasspFrame->Passport());
    c.Enbl = !DisabledCheckBox->isChecked();
    c.VAU.Txt = EditVAU->text().toStdString();
    c.VPU.Txt = EditVPU->text().toStdString();
    c.NPU.Txt = EditNPU->text().toStdString();
    c.NAU.Txt = EditNAU->text().toStdString();
    c.TxtMess = EditTxtMessage->text().toStdString();
    // The switches come from Flags, not from the check marks, so they are right even for kinds
    // whose page was never opened.
    c.DsEnbl = Flags[efDiscrete];
    c.VAU.Enbl = Flags[efVAU];
    c.VPU.Enbl = Flags[efVPU];
    c.NPU.Enbl = Flags[efNPU];
    c.NAU.Enbl = Flags[efNAU];
    c.TxtEnbl = Flags[efText];
}

} // namespace alarmsetup
