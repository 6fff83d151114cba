/*
 * Shows two radio groups and turns the checked buttons into a pair of small codes for the caller.
 * Run builds the dialog, blocks in exec and reads Choice before the form is destroyed. The button
 * ids carry the meaning throughout: choiceBox assigns them, updateOk tests them and Choice returns
 * them. The window position is read in the constructor and written back in the destructor.
 */
#include "AlignmentForm.h"

#include "DialogUtils.h"

#include "Platform/Settings.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {

const char *kPlacementKey = "Software\\Zolvar\\JVision\\AlignmentWindow";

// Button ids are the item indexes, so the order of the items defines the codes in Result:
// reordering the strings changes what callers receive. Object names get the same index, for
// example HorizontalRadioGroup0.
QGroupBox *choiceBox(QWidget *parent, const QString &caption, const QStringList &items, QButtonGroup *group,
                     const char *name) {
    auto *box = new QGroupBox(caption, parent);
    box->setObjectName(QString::fromLatin1(name));
    auto *layout = new QVBoxLayout(box);
    for (int i = 0; i < items.size(); ++i) {
        auto *r = new QRadioButton(items[i], box);
        r->setObjectName(QString::fromLatin1(name) + QString::number(i));
        group->addButton(r, i);
        layout->addWidget(r);
    }
    // Item 0 starts checked, so the list must not be empty: button(0) would be null.
    group->button(0)->setChecked(true);
    return box;
}

} // namespace

TAlignmentForm::TAlignmentForm(QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("AlignmentForm"));
    setWindowTitle(QStringLiteral(" Выравнивание"));
    HorizontalGroup = new QButtonGroup(this);
    VerticalGroup = new QButtonGroup(this);
    auto *boxes = new QHBoxLayout;
    boxes->addWidget(choiceBox(this, QStringLiteral(" Горизонтальное "),
                               {QStringLiteral("Без изменений"), QStringLiteral("По левой стороне"),
                                QStringLiteral("По правой стороне"), QStringLiteral("По центру"),
                                QStringLiteral("Равные расстояния")},
                               HorizontalGroup, "HorizontalRadioGroup"));
    boxes->addWidget(choiceBox(this, QStringLiteral(" Вертикальное "),
                               {QStringLiteral("Без изменений"), QStringLiteral("По верхнему краю"),
                                QStringLiteral("По нижнему краю"), QStringLiteral("По центру"),
                                QStringLiteral("Равные расстояния")},
                               VerticalGroup, "VerticalRadioGroup"));
    OkButton = new QPushButton(QStringLiteral("&ОК"), this);
    OkButton->setObjectName(QStringLiteral("OkButton"));
    OkButton->setDefault(true);
    // Both groups start at 0, which is no change, so there is nothing to accept yet.
    OkButton->setEnabled(false);
    CancelButton = new QPushButton(QStringLiteral("О&тмена"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OkButton);
    buttons->addWidget(CancelButton);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(boxes);
    layout->addLayout(buttons);
    // Taken after the layouts are filled, because the size hint comes from their contents.
    setFixedSize(sizeHint());
    // idClicked reports clicks, not setChecked calls; code that checks a button itself must also
    // call updateOk.
    connect(HorizontalGroup, &QButtonGroup::idClicked, this, [this] { updateOk(); });
    connect(VerticalGroup, &QButtonGroup::idClicked, this, [this] { updateOk(); });
    connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    jv::applyTranslucency(this);
    jv::makeDraggable(this);

    // Position only; centred on the screen the first time.
    platform::RegistryKey key(QString::fromLatin1(kPlacementKey));
    // Both coordinates must be stored; with only one of them the dialog is centred as on first
    // use.
    if (key.contains(QStringLiteral("Left")) && key.contains(QStringLiteral("Top"))) {
        move(int(key.readInteger(QStringLiteral("Left"))), int(key.readInteger(QStringLiteral("Top"))));
    } else if (QScreen *s = QGuiApplication::primaryScreen()) {
        // The centre of rect() is relative to the dialog, so the difference is its top left
        // corner: an area of 1920x1040 at the origin has centre (959, 519), a 300x200 dialog has
        // (149, 99), and the move goes to (810, 420).
        move(s->availableGeometry().center() - rect().center());
    }
}

// Runs however the dialog was closed, so the position is kept after a cancel too.
TAlignmentForm::~TAlignmentForm() {
    platform::RegistryKey key(QString::fromLatin1(kPlacementKey));
    key.writeInteger(QStringLiteral("Left"), pos().x());
    key.writeInteger(QStringLiteral("Top"), pos().y());
}

void TAlignmentForm::updateOk() {
    OkButton->setEnabled(HorizontalGroup->checkedId() > 0 || VerticalGroup->checkedId() > 0);
}

TAlignmentForm::Result TAlignmentForm::Choice() const {
    Result r;
    // checkedId is -1 when nothing is checked; without the clamp the cast would make it 255.
    r.Horizontal = static_cast<uint8_t>(std::max(0, HorizontalGroup->checkedId()));
    r.Vertical = static_cast<uint8_t>(std::max(0, VerticalGroup->checkedId()));
    // Accepted with 3 and 0 returns {true, 3, 0}; the same choice after a cancel returns {false,
    // 0, 0}, so callers may read the codes without testing Accepted.
    r.Accepted = result() == QDialog::Accepted && (r.Horizontal || r.Vertical);
    if (!r.Accepted)
        r.Horizontal = r.Vertical = 0;
    return r;
}

TAlignmentForm::Result TAlignmentForm::Run(QWidget *parent) {
    TAlignmentForm form(parent);
    form.exec();
    return form.Choice();
}
