/*
 * Shows the viewer's options in a fixed-size modal dialog and writes them back to the caller's
 * structure when OK is accepted. The constructor loads the controls from that structure, and
 * BtnOkClick checks the input before it stores anything. Cancel leaves the structure untouched.
 */
#include "Options.h"

#include "Evscommon.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace jev {

// The settings are held by reference and must outlive the dialog.
TfrmOptions::TfrmOptions(TJEvsOptions &settings, QWidget *parent) : QDialog(parent), settings_(settings) {
    setObjectName("frmOptions");
    setWindowTitle("Настройки приложения");
    auto *lblRefresh = new QLabel("Период обновления в следящем режиме, сек.:", this);
    EdTRefresh = new QLineEdit("5", this);
    EdTRefresh->setObjectName("EdTRefresh");
    // Only digits (and Backspace) pass.
    EdTRefresh->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), EdTRefresh));
    EdTRefresh->setMaximumWidth(80);
    auto *refresh = new QHBoxLayout;
    refresh->addWidget(lblRefresh);
    refresh->addWidget(EdTRefresh);
    refresh->addStretch();

    auto *print = new QGroupBox(" Параметры печати ", this);
    ChBoxPrintGrps = new QCheckBox("Печатать описание групп", print);
    ChBoxPrintGrps->setObjectName("ChBoxPrintGrps");
    CBoxFormat = new QComboBox(print);
    CBoxFormat->setObjectName("CBoxFormat");
    CBoxFormat->addItems({"А4", "А3"});
    auto *printLayout = new QGridLayout(print);
    printLayout->addWidget(ChBoxPrintGrps, 0, 0, 1, 2);
    printLayout->addWidget(new QLabel("Формат бумаги:", print), 1, 0);
    printLayout->addWidget(CBoxFormat, 1, 1);

    ChBoxOneCopy = new QCheckBox("Запрещать запуск второй копии приложения", this);
    ChBoxOneCopy->setObjectName("ChBoxOneCopy");

    BtnOk = new QPushButton("ОК", this);
    BtnOk->setObjectName("BtnOk");
    BtnOk->setDefault(true);
    BtnCncl = new QPushButton("Отмена", this);
    BtnCncl->setObjectName("BtnCncl");
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnOk);
    buttons->addWidget(BtnCncl);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(refresh);
    layout->addWidget(print);
    layout->addWidget(ChBoxOneCopy);
    layout->addLayout(buttons);
    // Needs the finished layout, because the size hint is computed from it.
    setFixedSize(sizeHint());

    connect(BtnOk, &QPushButton::clicked, this, &TfrmOptions::BtnOkClick);
    connect(BtnCncl, &QPushButton::clicked, this, &QDialog::reject);

    // Milliseconds are shown as whole seconds: 5000 gives "5", and 5999 also gives "5", so
    // pressing OK then stores 5000.
    EdTRefresh->setText(QString::number(settings_.RefreshT / 1000));
    ChBoxPrintGrps->setChecked(settings_.PrintGrps);
    // A stored value outside the list is pulled to the nearest entry, for example 7 to 1 ("А3"),
    // so that some format is always selected.
    CBoxFormat->setCurrentIndex(std::clamp(settings_.PrintFormat, 0, 1));
    ChBoxOneCopy->setChecked(settings_.OneCopy);
}

// The period is the only input that can be refused, and it is checked first, so a refusal changes
// none of the settings and keeps the dialog open.
void TfrmOptions::BtnOkClick() {
    bool ok = false;
    // The validator lets an empty field through; the conversion then clears ok, as it does for a
    // number too long for 64 bits.
    const long long seconds = EdTRefresh->text().toLongLong(&ok);
    // 0 would reload without pause; more than kMaxPeriodSeconds overflows the timer.
    if (!ok || seconds <= 0 || seconds > kMaxPeriodSeconds) {
        EdTRefresh->setFocus();
        evs::EvsMessageBox("Некорректный ввод данных!", "Ошибка!", evs::MB_ICONERROR);
        return;
    }
    // The product is formed in 64 bits, and the limit keeps it within int: 2147483 * 1000 =
    // 2147483000, below 2147483647.
    settings_.RefreshT = static_cast<int>(seconds * 1000);
    settings_.PrintGrps = ChBoxPrintGrps->isChecked();
    settings_.PrintFormat = CBoxFormat->currentIndex();
    settings_.OneCopy = ChBoxOneCopy->isChecked();
    accept();
}

int ShowOptionsDialog(TJEvsOptions &settings, QWidget *parent) {
    TfrmOptions dlg(settings, parent);
    return dlg.exec();
}

} // namespace jev
