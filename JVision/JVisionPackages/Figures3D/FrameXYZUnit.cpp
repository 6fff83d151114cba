/*
 * Keeps three spin boxes as one X/Y/Z triple and reports changes to a single notifier. An edit by
 * the user and a call of SetParams both pass through RxSpinEditChange, which records the axis in
 * ChangedAxis before calling the notifier; the owner reads that field and then the matching
 * getter. Limits should be set with SetPropertes before values are given, because a spin box
 * clamps what it receives to its current range.
 */
#include "FrameXYZUnit.h"

#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>

TFrameXYZ::TFrameXYZ(QWidget *parent) : QGroupBox(QStringLiteral(" Название "), parent) {
    setObjectName("TFrameXYZ");
    setFixedSize(255, 45);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(6, 2, 6, 4);
    row->setSpacing(4);
    const char *texts[3] = {"Х :", "Y :", "Z :"};
    const char *colors[3] = {"red", "green", "blue"};
    // Pointers to the members let one loop create and store all three pairs.
    QLabel **labels[3] = {&Label25, &Label26, &Label27};
    QDoubleSpinBox **edits[3] = {&RxSpinEditX, &RxSpinEditY, &RxSpinEditZ};
    for (int i = 0; i < 3; ++i) {
        *labels[i] = new QLabel(QString::fromUtf8(texts[i]), this);
        (*labels[i])->setStyleSheet(QStringLiteral("color: %1").arg(QString::fromLatin1(colors[i])));
        *edits[i] = new QDoubleSpinBox(this);
        QDoubleSpinBox *e = *edits[i];
        // 'X' + i runs through X, Y and Z, giving RxSpinEditX, RxSpinEditY and RxSpinEditZ.
        e->setObjectName(QStringLiteral("RxSpinEdit%1").arg(QChar('X' + i)));
        e->setDecimals(2);
        e->setRange(0, 99);
        e->setSingleStep(0.01);
        e->setStyleSheet(QStringLiteral("background: white"));
        row->addWidget(*labels[i]);
        row->addWidget(e, 1);
        const int tag = i + 1;
        connect(e, &QDoubleSpinBox::valueChanged, this, [this, tag](double) { RxSpinEditChange(tag); });
    }
}

void TFrameXYZ::RxSpinEditChange(int tag) {
    ChangedAxis = static_cast<uint8_t>(tag);
    if (notifier_)
        notifier_(this);
}

void TFrameXYZ::SetParams(float x, float y, float z) {
    QDoubleSpinBox *edits[3] = {RxSpinEditX, RxSpinEditY, RxSpinEditZ};
    const float values[3] = {x, y, z};
    for (int i = 0; i < 3; ++i) {
        {
            // The box's own signal is blocked because it fires only when the value differs. The
            // explicit call below then reports the axis exactly once, changed or not.
            const QSignalBlocker block(edits[i]);
            edits[i]->setValue(values[i]);
        }
        RxSpinEditChange(i + 1);
    }
    ChangedAxis = 0;
    if (notifier_)
        notifier_(this);
}

void TFrameXYZ::SetPropertes(const QString &caption, bool noLimit) {
    setTitle(caption);
    // Without noLimit the present range is left alone, not set back to 0 to 99.
    if (noLimit)
        for (QDoubleSpinBox *e : {RxSpinEditX, RxSpinEditY, RxSpinEditZ})
            e->setRange(-1e9, 1e9);
}

float TFrameXYZ::GetParamX() const {
    return static_cast<float>(RxSpinEditX->value());
}
float TFrameXYZ::GetParamY() const {
    return static_cast<float>(RxSpinEditY->value());
}
float TFrameXYZ::GetParamZ() const {
    return static_cast<float>(RxSpinEditZ->value());
}

void TFrameXYZ::SetNewFontColor(const QColor &color) {
    for (QDoubleSpinBox *e : {RxSpinEditX, RxSpinEditY, RxSpinEditZ})
        e->setStyleSheet(QStringLiteral("background: white; color: %1").arg(color.name()));
}

void TFrameXYZ::SetNewIncrement(float step) {
    for (QDoubleSpinBox *e : {RxSpinEditX, RxSpinEditY, RxSpinEditZ})
        e->setSingleStep(step);
}
