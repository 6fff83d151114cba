/*
 * Edits a record button through a working copy: the constructor loads the button's values into the
 * widgets, recordId_, fieldId_ and font_, and apply() writes them back on "ОК". EdText holds the
 * coming caption in both modes, typed by the user or copied by fieldFocused from the current row.
 * changed_ gathers the user's actions, and differs() adds what went unmarked by comparing with the
 * button. updateOk keeps "ОК" disabled until a record, and for a field caption also a row, is
 * chosen.
 */
#include "DspJRecBtnCfg.h"

#include "DspJRecBtn.h"
#include "DspRecordInfo.h"
#include "PkgState.h"

#include "Platform/Color.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

constexpr int kFieldIdRole = Qt::UserRole;

} // namespace

TfrmDspJRecBtnCfg::TfrmDspJRecBtnCfg(TDspJRecBtn *button, QWidget *parent) : QDialog(parent), button_(button) {
    setObjectName(QStringLiteral("frmDspJRecBtnCfg"));
    setWindowTitle(QStringLiteral("Кнопка доступа к записи оперативного журнала диспетчера"));

    auto *record = new QGroupBox(QStringLiteral("Запись журнала"));
    auto *rl = new QHBoxLayout(record);
    LblId = new QLabel(QStringLiteral("Запись журнала не выбрана"));
    LblId->setObjectName(QStringLiteral("LblId"));
    BtnSelRec = new QPushButton(QStringLiteral("Выбрать запись"));
    BtnSelRec->setObjectName(QStringLiteral("BtnSelRec"));
    rl->addWidget(LblId, 1);
    rl->addWidget(BtnSelRec);

    auto *text = new QGroupBox(QStringLiteral("Надпись"));
    auto *tl = new QGridLayout(text);
    RBtnFree = new QRadioButton(QStringLiteral("Произвольный"));
    RBtnFree->setObjectName(QStringLiteral("RBtnFree"));
    RBtnField = new QRadioButton(QStringLiteral("Значение поля"));
    RBtnField->setObjectName(QStringLiteral("RBtnField"));
    auto *source = new QButtonGroup(this);
    source->addButton(RBtnFree);
    source->addButton(RBtnField);
    EdText = new QLineEdit;
    EdText->setObjectName(QStringLiteral("EdText"));
    ElTrRecord = new QTreeWidget;
    ElTrRecord->setObjectName(QStringLiteral("ElTrRecord"));
    ElTrRecord->setColumnCount(2);
    ElTrRecord->setHeaderLabels({QStringLiteral("Поле"), QStringLiteral("Значение")});
    ElTrRecord->setRootIsDecorated(false);
    ElTrRecord->setColumnWidth(0, 150);
    ElTrRecord->setSelectionMode(QAbstractItemView::SingleSelection);
    tl->addWidget(RBtnFree, 0, 0);
    tl->addWidget(EdText, 0, 1);
    tl->addWidget(RBtnField, 1, 0, 1, 2);
    tl->addWidget(ElTrRecord, 2, 0, 1, 2);

    auto *look = new QGroupBox(QStringLiteral("Вид кнопки"));
    auto *ll = new QGridLayout(look);
    ChBoxHint = new QCheckBox(QStringLiteral("Подсказка"));
    ChBoxHint->setObjectName(QStringLiteral("ChBoxHint"));
    EdHint = new QLineEdit;
    EdHint->setObjectName(QStringLiteral("EdHint"));
    ChBoxFlat = new QCheckBox(QStringLiteral("Плоская"));
    ChBoxFlat->setObjectName(QStringLiteral("ChBoxFlat"));
    ChBoxTransparent = new QCheckBox(QStringLiteral("Прозрачная"));
    ChBoxTransparent->setObjectName(QStringLiteral("ChBoxTransparent"));
    BtnFont = new QPushButton(QStringLiteral("Шрифт"));
    BtnFont->setObjectName(QStringLiteral("BtnFont"));
    ll->addWidget(ChBoxHint, 0, 0);
    ll->addWidget(EdHint, 0, 1, 1, 3);
    ll->addWidget(ChBoxFlat, 1, 0);
    ll->addWidget(ChBoxTransparent, 1, 1);
    ll->addWidget(BtnFont, 1, 3);
    ll->setColumnStretch(2, 1);

    BtnOk = new QPushButton(QStringLiteral("ОК"));
    BtnOk->setObjectName(QStringLiteral("BtnOk"));
    BtnOk->setDefault(true);
    BtnCancel = new QPushButton(QStringLiteral("Отмена"));
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BtnOk);
    buttons->addWidget(BtnCancel);

    auto *main = new QVBoxLayout(this);
    main->addWidget(record);
    main->addWidget(text, 1);
    main->addWidget(look);
    main->addLayout(buttons);

    // The two radio buttons exclude each other, so a switch either way toggles RBtnFree and one
    // connection serves both.
    connect(RBtnFree, &QRadioButton::toggled, this, [this](bool) { sourceChanged(); });
    connect(ElTrRecord, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *item) { fieldFocused(item); });
    connect(BtnSelRec, &QPushButton::clicked, this, &TfrmDspJRecBtnCfg::selectRecord);
    connect(ChBoxHint, &QCheckBox::toggled, EdHint, &QWidget::setEnabled);
    connect(ChBoxFlat, &QCheckBox::toggled, ChBoxTransparent, &QWidget::setVisible);
    connect(ChBoxTransparent, &QCheckBox::toggled, this, [this] { changed_ = true; });
    // textEdited comes only from editing by the user; the setText calls that fill the editors do
    // not mark a change.
    connect(EdHint, &QLineEdit::textEdited, this, [this] { changed_ = true; });
    connect(EdText, &QLineEdit::textEdited, this, [this] { changed_ = true; });
    connect(BtnFont, &QPushButton::clicked, this, &TfrmDspJRecBtnCfg::chooseFont);
    // apply() runs first, so the button is already updated and Changed() is final when exec()
    // returns.
    connect(BtnOk, &QPushButton::clicked, this, [this] {
        apply();
        accept();
    });
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);

    // What the object holds, then nothing done so far counts as a change.
    ChBoxHint->setChecked(button_->ShowHint());
    EdHint->setText(button_->Hint());
    // toggled is not sent when setChecked leaves the state as it was, so the dependent state is
    // set by hand; an unticked hint would otherwise leave EdHint enabled.
    EdHint->setEnabled(ChBoxHint->isChecked());
    ChBoxFlat->setChecked(button_->Flat());
    ChBoxTransparent->setChecked(button_->Transparent());
    ChBoxTransparent->setVisible(ChBoxFlat->isChecked());
    font_ = button_->Font();
    // The working font carries the base size; differs() and apply() follow the same rule, so an
    // untouched font compares equal.
    font_.Size = button_->PBaseFontSize();
    EdText->setText(button_->Caption());
    recordId_ = button_->PJRecId();
    fieldId_ = button_->PIdField();
    (button_->PTextFree() ? RBtnFree : RBtnField)->setChecked(true);
    // With a field caption RBtnFree was never ticked and sends no signal, so the first state of
    // the editor and the list comes from this call. The list is still empty, so fieldId_ stays as
    // loaded.
    sourceChanged();
    if (recordId_ > 0)
        showRecord();
    // Filling the widgets has set changed_ through the handlers. The caption may still differ: a
    // button captioned "10" whose field now reads "12" has "12" in EdText here, and "ОК" then
    // counts as a change through differs().
    changed_ = false;
    updateOk();
    setFixedSize(sizeHint().expandedTo(QSize(420, 440)));
}

TfrmDspJRecBtnCfg::~TfrmDspJRecBtnCfg() = default;

void TfrmDspJRecBtnCfg::showRecord() {
    LblId->setText(QStringLiteral("Идентификатор записи журнала: ") + QString::number(recordId_));
    fillFields();
}

void TfrmDspJRecBtnCfg::fillFields() {
    const dsppkg::RecordInfo info = dsppkg::GetRecordInfo(recordId_);
    if (info.result != 0)
        return; // the list keeps what it had
    // Current-row signals reach fieldFocused, which writes fieldId_; the copy keeps the search on
    // the field chosen before the rebuild.
    const int32_t chosen = fieldId_;
    ElTrRecord->clear();
    QTreeWidgetItem *selected = nullptr;
    for (int i = 0; i < info.names.size(); ++i) {
        auto *item = new QTreeWidgetItem(ElTrRecord, {info.names[i], info.values.value(i)});
        const int32_t id = info.ids.value(i);
        item->setData(0, kFieldIdRole, id);
        if (id == chosen && !selected)
            selected = item;
    }
    // A field that the new record lacks selects no row: with fieldId_ 7 and rows 3 and 5, "ОК"
    // waits in field mode until the user picks one.
    if (selected) {
        ElTrRecord->setCurrentItem(selected);
        ElTrRecord->scrollToItem(selected);
    }
    updateOk();
}

void TfrmDspJRecBtnCfg::sourceChanged() {
    const bool free = RBtnFree->isChecked();
    EdText->setEnabled(free);
    ElTrRecord->setEnabled(!free);
    using namespace platform::color;
    QPalette p = ElTrRecord->palette();
    // The list is drawn with the disabled or inactive group when it is locked or the window loses
    // focus, so the colours go into each. With a free text the highlight equals the background, so
    // the current row does not stand out.
    for (const QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(g, QPalette::Text, toQColor(free ? systemColor(InactiveCaption) : clWindowText));
        p.setColor(g, QPalette::Base, toQColor(free ? clBtnFace : clWindow));
        p.setColor(g, QPalette::Highlight, toQColor(free ? clBtnFace : clHighlight));
        p.setColor(g, QPalette::HighlightedText, toQColor(free ? systemColor(InactiveCaption) : clHighlightText));
    }
    ElTrRecord->setPalette(p);
    changed_ = true;
    // Returning to the field mode takes the caption from the current row again, replacing a typed
    // text; for a free text this call only refreshes "ОК".
    fieldFocused(ElTrRecord->currentItem());
}

void TfrmDspJRecBtnCfg::fieldFocused(QTreeWidgetItem *item) {
    if (item && RBtnField->isChecked()) {
        fieldId_ = item->data(0, kFieldIdRole).toInt();
        EdText->setText(item->text(1));
        changed_ = true;
    }
    updateOk();
}

void TfrmDspJRecBtnCfg::selectRecord() {
    int32_t id = recordId_;
    if (!dsppkg::SelectRecord(id, this))
        return;
    recordId_ = id;
    changed_ = true;
    showRecord();
}

void TfrmDspJRecBtnCfg::chooseFont() {
    if (dsppkg::SelectFontByHost(font_))
        changed_ = true;
}

void TfrmDspJRecBtnCfg::updateOk() {
    // Record 0 does not pass; record 5 passes with a free text, and with a field only when a row
    // is current.
    BtnOk->setEnabled(recordId_ > 0 && (RBtnFree->isChecked() || ElTrRecord->currentItem()));
}

bool TfrmDspJRecBtnCfg::differs() const {
    const bool free = RBtnFree->isChecked();
    TFont shown = font_;
    TFont held = button_->Font();
    held.Size = button_->PBaseFontSize();
    // The field is compared as apply() will store it, 0 for a free text, so a leftover fieldId_
    // alone is no difference.
    return ChBoxHint->isChecked() != button_->ShowHint() || EdHint->text() != button_->Hint() ||
           ChBoxFlat->isChecked() != button_->Flat() || ChBoxTransparent->isChecked() != button_->Transparent() ||
           shown != held || recordId_ != button_->PJRecId() || EdText->text() != button_->Caption() ||
           free != button_->PTextFree() || (free ? 0 : fieldId_) != button_->PIdField();
}

bool TfrmDspJRecBtnCfg::Changed() const {
    return changed_;
}

void TfrmDspJRecBtnCfg::apply() {
    // Must precede the setters: after them the button holds what the widgets show, and the
    // comparison would have nothing to find.
    changed_ = changed_ || differs();
    button_->SetShowHint(ChBoxHint->isChecked());
    button_->SetHint(EdHint->text());
    button_->SetFlat(ChBoxFlat->isChecked());
    button_->SetTransparent(ChBoxTransparent->isChecked());
    button_->SetFont(font_);
    button_->SetPBaseFontSize(font_.Size);
    button_->SetPJRecId(recordId_);
    button_->SetCaption(EdText->text());
    button_->SetPTextFree(RBtnFree->isChecked());
    button_->SetPIdField(RBtnFree->isChecked() ? 0 : fieldId_);
}
