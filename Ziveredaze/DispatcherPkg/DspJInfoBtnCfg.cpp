/*
 * Edits an information button's record, field, display mode, colour and font in working copies,
 * and writes them to the object in apply(). The constructor loads the copies from the object
 * before any signal is connected, so filling the controls does not count as an edit. Later edits
 * pass through updateButtons, which allows OK and Apply only with a record chosen and a field row
 * current. Apply can be used repeatedly, as it leaves the dialog open.
 */
#include "DspJInfoBtnCfg.h"

#include "DspJInfoBtn.h"
#include "DspRecordInfo.h"
#include "PkgState.h"

#include "Platform/Color.h"

#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

constexpr int kFieldIdRole = Qt::UserRole;
const QString kCaption = QStringLiteral("Свойства объекта \"Информация из журнала\"");
const QString kAddingCaption = QStringLiteral("Добавление объекта \"Информация из журнала\"");

} // namespace

TfrmDspJInfoBtnCfg::TfrmDspJInfoBtnCfg(TDspJInfoBtn *object, bool adding, QWidget *parent)
    : QDialog(parent), object_(object), adding_(adding) {
    setObjectName(QStringLiteral("frmDspJInfoBtnCfg"));
    setWindowTitle(adding ? kAddingCaption : kCaption);

    // The widgets are made without a parent; installing the main layout on the dialog gives them
    // one, and with it their ownership.
    auto *record = new QGroupBox(QStringLiteral("Запись журнала"));
    auto *rl = new QVBoxLayout(record);
    BtnSelRec = new QPushButton(QStringLiteral("Выбрать запись"));
    BtnSelRec->setObjectName(QStringLiteral("BtnSelRec"));
    ElTrRec = new QTreeWidget;
    ElTrRec->setObjectName(QStringLiteral("ElTrRec"));
    ElTrRec->setColumnCount(2);
    ElTrRec->setHeaderLabels({QStringLiteral("Поле"), QStringLiteral("Значение")});
    ElTrRec->setRootIsDecorated(false);
    ElTrRec->setColumnWidth(0, 150);
    ElTrRec->setSelectionMode(QAbstractItemView::SingleSelection);
    auto *sel = new QHBoxLayout;
    sel->addWidget(BtnSelRec);
    sel->addStretch(1);
    rl->addLayout(sel);
    rl->addWidget(ElTrRec, 1);

    RGrpInfoType = new QGroupBox(QStringLiteral("Выводить информацию"));
    RGrpInfoType->setObjectName(QStringLiteral("RGrpInfoType"));
    auto *tl = new QVBoxLayout(RGrpInfoType);
    RBtnHint = new QRadioButton(QStringLiteral("При наведении курсора"));
    RBtnHint->setObjectName(QStringLiteral("RBtnHint"));
    RBtnClick = new QRadioButton(QStringLiteral("По клику на объекте"));
    RBtnClick->setObjectName(QStringLiteral("RBtnClick"));
    tl->addWidget(RBtnHint);
    tl->addWidget(RBtnClick);

    auto *look = new QGroupBox(QStringLiteral("Окно информации"));
    auto *ll = new QGridLayout(look);
    ll->addWidget(new QLabel(QStringLiteral("Цвет фона:")), 0, 0);
    PnlColor = new QFrame;
    PnlColor->setObjectName(QStringLiteral("PnlColor"));
    PnlColor->setFrameShape(QFrame::Box);
    PnlColor->setFixedSize(60, 21);
    PnlColor->setAutoFillBackground(true);
    PnlColor->setCursor(Qt::PointingHandCursor);
    // A QFrame has no clicked signal, so eventFilter turns a left button release on the swatch
    // into a colour choice.
    PnlColor->installEventFilter(this);
    ll->addWidget(PnlColor, 0, 1);
    BtnColor = new QPushButton(QStringLiteral("Изменить"));
    BtnColor->setObjectName(QStringLiteral("BtnColor"));
    ll->addWidget(BtnColor, 0, 2);
    BtnFont = new QPushButton(QStringLiteral("Шрифт"));
    BtnFont->setObjectName(QStringLiteral("BtnFont"));
    ll->addWidget(BtnFont, 1, 2);
    ll->setColumnStretch(3, 1);

    BtnOk = new QPushButton(QStringLiteral("ОК"));
    BtnOk->setObjectName(QStringLiteral("BtnOk"));
    BtnOk->setDefault(true);
    BtnCancel = new QPushButton(QStringLiteral("Отмена"));
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    BtnApply = new QPushButton(QStringLiteral("Применить"));
    BtnApply->setObjectName(QStringLiteral("BtnApply"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BtnOk);
    buttons->addWidget(BtnCancel);
    buttons->addWidget(BtnApply);

    auto *side = new QVBoxLayout;
    side->addWidget(RGrpInfoType);
    side->addWidget(look);
    side->addStretch(1);
    auto *body = new QHBoxLayout;
    body->addWidget(record, 1);
    body->addLayout(side);
    auto *main = new QVBoxLayout(this);
    main->addLayout(body, 1);
    main->addLayout(buttons);

    // What the object holds.
    recordId_ = object_->PIdRec();
    fieldId_ = object_->PIdField();
    (object_->PInfoType() == TDspJInfoBtn::djiClick ? RBtnClick : RBtnHint)->setChecked(true);
    colour_ = object_->PBackColor();
    showColour();
    font_ = object_->PInfoFont();
    if (recordId_ > 0)
        fillFields();
    // The first button state comes from the stored ids, not from the tree. For an existing object
    // Apply stays off until something calls updateButtons.
    const bool both = recordId_ > 0 && fieldId_ > 0;
    BtnOk->setEnabled(both);
    BtnApply->setEnabled(adding_ && both);

    connect(BtnSelRec, &QPushButton::clicked, this, &TfrmDspJInfoBtnCfg::selectRecord);
    connect(ElTrRec, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item) {
        // Clearing the tree reports a null item; ignoring it keeps the last field id, which
        // fillFields uses to find the same field in another record.
        if (item)
            fieldId_ = item->data(0, kFieldIdRole).toInt();
        updateButtons();
    });
    // One connection covers both radio buttons: they exclude each other, so a switch either way
    // toggles this one.
    connect(RBtnClick, &QRadioButton::toggled, this, &TfrmDspJInfoBtnCfg::updateButtons);
    connect(BtnColor, &QPushButton::clicked, this, &TfrmDspJInfoBtnCfg::chooseColour);
    connect(BtnFont, &QPushButton::clicked, this, &TfrmDspJInfoBtnCfg::chooseFont);
    connect(BtnOk, &QPushButton::clicked, this, [this] {
        apply();
        accept();
    });
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(BtnApply, &QPushButton::clicked, this, [this] {
        apply();
        // Stays off until the next edit calls updateButtons.
        BtnApply->setEnabled(false);
        if (adding_)
            setWindowTitle(kCaption);
    });
    // The size is fixed at the layout's hint, but at no less than 560 by 330.
    setFixedSize(sizeHint().expandedTo(QSize(560, 330)));
}

TfrmDspJInfoBtnCfg::~TfrmDspJInfoBtnCfg() = default;

bool TfrmDspJInfoBtnCfg::eventFilter(QObject *watched, QEvent *event) {
    if (watched == PnlColor && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        chooseColour();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Rebuilds the rows for recordId_ and selects the row of the field chosen before. If the new
// record lacks that field, no row is selected here.
void TfrmDspJInfoBtnCfg::fillFields() {
    ElTrRec->clear();
    const dsppkg::RecordInfo info = dsppkg::GetRecordInfo(recordId_);
    QTreeWidgetItem *selected = nullptr;
    // Taken before rows are added, so that a change of the current item meanwhile cannot alter the
    // id searched for.
    const int32_t chosen = fieldId_;
    for (int i = 0; i < info.names.size(); ++i) {
        // value(i) yields an empty text when there are fewer values than names, where an index
        // would be out of range.
        auto *item = new QTreeWidgetItem(ElTrRec, {info.names[i], info.values.value(i)});
        const int32_t id = info.ids.value(i);
        item->setData(0, kFieldIdRole, id);
        // With duplicate ids the first row wins.
        if (id == chosen && !selected)
            selected = item;
    }
    if (selected) {
        ElTrRec->setCurrentItem(selected);
        ElTrRec->scrollToItem(selected);
    }
}

void TfrmDspJInfoBtnCfg::selectRecord() {
    // Works on a copy, so recordId_ changes only when the selection is confirmed.
    int32_t id = recordId_;
    if (dsppkg::SelectRecord(id, this)) {
        recordId_ = id;
        fillFields();
    }
    updateButtons();
}

void TfrmDspJInfoBtnCfg::showColour() {
    QPalette p = PnlColor->palette();
    p.setColor(QPalette::Window, platform::color::toQColor(colour_));
    PnlColor->setPalette(p);
}

void TfrmDspJInfoBtnCfg::chooseColour() {
    TColor c = colour_;
    // Without a host colour dialog the colour simply stays as it is; the same holds when the
    // choice is not confirmed.
    if (IJVColorDialog *dialog = dsppkg::state().colorDialog; dialog && dialog->SelectColor(c)) {
        colour_ = c;
        showColour();
    }
    updateButtons();
}

void TfrmDspJInfoBtnCfg::chooseFont() {
    // The result is not checked, so the buttons are updated even if no font was chosen.
    dsppkg::SelectFontByHost(font_);
    updateButtons();
}

void TfrmDspJInfoBtnCfg::updateButtons() {
    // Tests the current row and not fieldId_, which may still hold a field of the previous record.
    const bool ready = recordId_ > 0 && ElTrRec->currentItem();
    BtnOk->setEnabled(ready);
    BtnApply->setEnabled(ready);
}

void TfrmDspJInfoBtnCfg::apply() {
    object_->SetPIdRec(recordId_);
    object_->SetPIdField(fieldId_);
    object_->SetPInfoType(RBtnClick->isChecked() ? TDspJInfoBtn::djiClick : TDspJInfoBtn::djiHint);
    object_->SetPBackColor(colour_);
    object_->SetPInfoFont(font_);
    // The object's setters do not touch its cached text, so without this mark it would go on
    // showing the text of the old record or field.
    object_->SetReloadMark();
    // Not reset in this code, so a later Cancel does not undo it.
    applied_ = true;
}
