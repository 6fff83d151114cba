/*
 * Builds a group box with four captioned values and two buttons, and keeps the passport they
 * describe in Passp_. A choice in the picker, a drop or a caller's setter first changes Passp_,
 * then ShowPassport asks the picker for the texts. The notification follows a choice in the picker
 * and SetPassportNotify, but not SetPassport. Before each picker call the code checks that a
 * picker exists, is loaded and has the function wanted. Drag events arrive through eventFilter,
 * which leaves the decision to the two handlers given to SetDragHandlers.
 */
#include "CommonUnits/Framepassp.h"

#include "CommonUnits/ParamPickerdll.h"
#include "Platform/Cp1251.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <cstring>

namespace {

QLabel *caption(const char *name, const char *text) {
    auto *l = new QLabel(QString::fromUtf8(text));
    l->setObjectName(name);
    return l;
}

QLabel *value(const char *name) {
    auto *l = new QLabel;
    l->setObjectName(name);
    // The ignored width hint keeps a long name from widening the frame: the label takes the width
    // the grid gives it.
    l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    l->setTextInteractionFlags(Qt::NoTextInteraction);
    return l;
}

} // namespace

TPasspFrame::TPasspFrame(QWidget *parent) : QWidget(parent) {
    setObjectName("PasspFrame");
    // Type 1 with zero station, group and id gives the picker functions a defined head before a
    // passport has been set.
    Passp_.Head = TPasspHead{0, 1, 0, 0};
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    GrpBoxPassp = new QGroupBox(QString::fromUtf8(" Паспорт "));
    GrpBoxPassp->setObjectName("GrpBoxPassp");
    outer->addWidget(GrpBoxPassp);

    LblPasspTypeC = caption("LblPasspTypeC", "Тип");
    LblPasspIdC = caption("LblPasspIdC", "Идентификатор");
    LblPasspCipherC = caption("LblPasspCipherC", "Шифр");
    LblPasspNameC = caption("LblPasspNameC", "Наименование");
    LblPasspType = value("LblPasspType");
    LblPasspId = value("LblPasspId");
    LblPasspCipher = value("LblPasspCipher");
    LblPasspName = value("LblPasspName");
    BtnParamPicker = new QPushButton(QString::fromUtf8("Выбрать"));
    BtnParamPicker->setObjectName("BtnParamPicker");
    BtnParamPicker->setToolTip(QString::fromUtf8("Выбрать паспорт"));
    BtnPasspInfo = new QPushButton(QString::fromUtf8("Информация"));
    BtnPasspInfo->setObjectName("BtnPasspInfo");
    BtnPasspInfo->setToolTip(QString::fromUtf8("Отобразить окно с информацией о паспорте"));

    auto *grid = new QGridLayout(GrpBoxPassp);
    grid->setContentsMargins(6, 4, 6, 4);
    grid->setVerticalSpacing(2);
    grid->addWidget(LblPasspTypeC, 0, 0);
    grid->addWidget(LblPasspType, 0, 1);
    grid->addWidget(LblPasspIdC, 1, 0);
    grid->addWidget(LblPasspId, 1, 1);
    grid->addWidget(LblPasspCipherC, 2, 0);
    grid->addWidget(LblPasspCipher, 2, 1);
    grid->addWidget(LblPasspNameC, 3, 0);
    grid->addWidget(LblPasspName, 3, 1);
    grid->setColumnStretch(1, 1);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(BtnParamPicker);
    buttons->addWidget(BtnPasspInfo);
    buttons->addStretch();
    grid->addLayout(buttons, 0, 2, 4, 1, Qt::AlignRight | Qt::AlignTop);

    connect(BtnParamPicker, &QPushButton::clicked, this, &TPasspFrame::BtnParamPickerClick);
    connect(BtnPasspInfo, &QPushButton::clicked, this, &TPasspFrame::BtnPasspInfoClick);
    GrpBoxPassp->installEventFilter(this);
}

// Looked up anew on each call, so a program-wide picker created after this frame is still found;
// one set by SetPicker takes precedence.
TParamPicker *TPasspFrame::picker() const {
    return Picker_ ? Picker_ : ParamPicker;
}

void TPasspFrame::SetChangeNotification(std::function<void(QObject *)> notify, QObject *owner) {
    Notify_ = std::move(notify);
    Owner_ = owner;
}

// Calling an empty std::function throws, so a frame without a callback has to stop here.
void TPasspFrame::notify() {
    if (Notify_)
        Notify_(Owner_);
}

void TPasspFrame::ShowPassport() {
    // Cleared first, so that when the picker can't answer the labels are blank instead of showing
    // the previous passport.
    for (QLabel *l : {LblPasspType, LblPasspId, LblPasspCipher, LblPasspName})
        l->clear();
    TParamPicker *p = picker();
    if (!p || !p->Loaded() || !p->SPGETPASSPORTINFORMATION)
        return;
    // The picker gets a copy, because it may write to the state it is given; Passp_ keeps what was
    // set.
    TPasspState state = Passp_;
    TPassportInfo info{};
    if (p->SPGETPASSPORTINFORMATION(&state, &info) == 0)
        return;
    auto text = [](const char *s) { return QString::fromStdString(s ? platform::fromCp1251(s) : std::string()); };
    LblPasspType->setText(text(info.PasspTypeName));
    LblPasspId->setText(QString::number(Passp_.Head.PasspID));
    LblPasspCipher->setText(text(info.Cipher));
    LblPasspName->setText(text(info.ParamName));
}

void TPasspFrame::SetPassport(const TPasspHead &head) {
    Passp_.Head = head;
    ShowPassport();
}

// The labels and Passp_ are up to date before the callback runs, so the owner can read the new
// passport with Passport().
void TPasspFrame::SetPassportNotify(const TPasspHead &head) {
    SetPassport(head);
    notify();
}

void TPasspFrame::BtnParamPickerClick() {
    TParamPicker *p = picker();
    if (!p || !p->Loaded() || !p->SPSELECTPASSPORTBLEND)
        return;
    int32_t count = 0;
    TPasspState **list = nullptr;
    // Just one chosen passport is accepted; a zero result, an empty list or several entries leave
    // the current passport and send no notification.
    if (p->SPSELECTPASSPORTBLEND(1, 0, KindFilter_, &count, &list, &Passp_.Head, 255, 0) == 0 || count != 1 || !list ||
        !list[0])
        return;
    // The whole state is copied, so the frame does not depend on the picker's list after the call.
    std::memcpy(&Passp_, list[0], sizeof(TPasspState));
    ShowPassport();
    notify();
}

void TPasspFrame::BtnPasspInfoClick() {
    TParamPicker *p = picker();
    if (!p || !p->Loaded() || !p->SPSHOWPASSPORTINFOBLEND)
        return;
    // Screen coordinates 5 pixels right of and below the button's top left corner: a button at
    // (100, 200) gives (105, 205).
    const QPoint at = BtnPasspInfo->mapToGlobal(QPoint(0, 0)) + QPoint(5, 5);
    p->SPSHOWPASSPORTINFOBLEND(&Passp_.Head, at.x(), at.y(), 255);
}

void TPasspFrame::Enable(bool enabled) {
    setEnabled(enabled);
    GrpBoxPassp->setEnabled(enabled);
    // A child disabled explicitly stays disabled when its parent is enabled again, so both
    // directions have to visit the children.
    for (QWidget *w : GrpBoxPassp->findChildren<QWidget *>())
        w->setEnabled(enabled);
    if (enabled) {
        // An empty palette removes the grey set below and lets the inherited colours apply again.
        GrpBoxPassp->setPalette(QPalette());
    } else {
        // The disabled text colour is copied to the active and inactive colour groups, so the grey
        // does not depend on which group the box is drawn with.
        QPalette pal = GrpBoxPassp->palette();
        const QColor grey = pal.color(QPalette::Disabled, QPalette::WindowText);
        pal.setColor(QPalette::Active, QPalette::WindowText, grey);
        pal.setColor(QPalette::Inactive, QPalette::WindowText, grey);
        GrpBoxPassp->setPalette(pal);
    }
}

void TPasspFrame::SetDragHandlers(std::function<bool(const QMimeData *)> over,
                                  std::function<void(const QMimeData *)> drop) {
    DragOver_ = std::move(over);
    Drop_ = std::move(drop);
    GrpBoxPassp->setAcceptDrops(true);
}

// The handlers are read when an event comes, so this may be called before or after
// SetDragHandlers. Labels added later are not covered.
void TPasspFrame::ShareDragHandlers() {
    for (QLabel *l : GrpBoxPassp->findChildren<QLabel *>()) {
        l->setAcceptDrops(true);
        l->installEventFilter(this);
    }
}

bool TPasspFrame::eventFilter(QObject *watched, QEvent *event) {
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both events.
        auto *e = static_cast<QDragMoveEvent *>(event);
        if (DragOver_ && DragOver_(e->mimeData()))
            e->acceptProposedAction();
        else
            e->ignore();
        return true;
    }
    case QEvent::Drop: {
        auto *e = static_cast<QDropEvent *>(event);
        // The drop is checked again with the same question as the move, and is refused when either
        // handler is unset.
        if (DragOver_ && DragOver_(e->mimeData()) && Drop_) {
            e->acceptProposedAction();
            Drop_(e->mimeData());
        } else {
            e->ignore();
        }
        return true;
    }
    default:
        return QWidget::eventFilter(watched, event);
    }
}
