#include "BandDlg.h"

#include "Platform/MessageBox.h"
#include "Platform/Report/Template.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>

namespace rp = platform::report;

TfrmBandDlg::TfrmBandDlg(rp::Template &templ, int worksheet, int band, QWidget *parent)
    : QDialog(parent), templ_(templ), worksheet_(worksheet), band_(band) {
    setObjectName("frmBandDlg");
    setWindowTitle(QStringLiteral("Свойства бэнда"));
    const rp::Band &b = templ.worksheet(worksheet).bands().at(static_cast<size_t>(band));
    auto *lay = new QVBoxLayout(this);
    LblName = new QLabel(QStringLiteral("Имя бэнда:"), this);
    EdName = new QLineEdit(b.name, this);
    EdName->setObjectName("EdName");
    LblName->setBuddy(EdName);
    ChBoxAutoSize = new QCheckBox(QStringLiteral("Автоматический размер строк"), this);
    ChBoxAutoSize->setObjectName("ChBoxAutoSize");
    ChBoxAutoSize->setChecked(b.autoSize);
    GrBoxPosition = new QGroupBox(QStringLiteral("Позиция"), this);
    auto *grid = new QHBoxLayout(GrBoxPosition);
    LblFrom = new QLabel(QStringLiteral("с"), GrBoxPosition);
    LblTo = new QLabel(QStringLiteral("по"), GrBoxPosition);
    SpEdFrom = new QSpinBox(GrBoxPosition);
    SpEdFrom->setObjectName("SpEdFrom");
    SpEdTo = new QSpinBox(GrBoxPosition);
    SpEdTo->setObjectName("SpEdTo");
    for (QSpinBox *s : {SpEdFrom, SpEdTo})
        s->setRange(1, 32767);
    SpEdFrom->setValue(std::clamp(b.start + 1, 1, 32767));
    SpEdTo->setValue(std::clamp(b.end + 1, 1, 32767));
    grid->addWidget(LblFrom);
    grid->addWidget(SpEdFrom, 1);
    grid->addWidget(LblTo);
    grid->addWidget(SpEdTo, 1);
    BtnOk = new QPushButton(QStringLiteral("ОК"), this);
    BtnOk->setObjectName("BtnOk");
    BtnOk->setDefault(true);
    BtnCancel = new QPushButton(QStringLiteral("Отмена"), this);
    BtnCancel->setObjectName("BtnCancel");
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BtnOk);
    buttons->addWidget(BtnCancel);
    lay->addWidget(LblName);
    lay->addWidget(EdName);
    lay->addWidget(ChBoxAutoSize);
    lay->addWidget(GrBoxPosition);
    lay->addLayout(buttons);
    BtnOk->setEnabled(!EdName->text().isEmpty());
    connect(EdName, &QLineEdit::textChanged, this, [this] { BtnOk->setEnabled(!EdName->text().isEmpty()); });
    connect(BtnOk, &QPushButton::clicked, this, &TfrmBandDlg::BtnOkClick);
    connect(BtnCancel, &QPushButton::clicked, this, [this] { done(2); });
    setFixedSize(sizeHint().expandedTo(QSize(280, 0)));
}

void TfrmBandDlg::BtnOkClick() {
    const QString name = EdName->text();
    if (name.isEmpty())
        return;
    const rp::Band &b = templ_.worksheet(worksheet_).bands().at(static_cast<size_t>(band_));
    if (name != b.name && !templ_.renameBand(worksheet_, band_, name)) {
        platform::showMessageBox(QStringLiteral("Ошибка!"), QStringLiteral("Некорректное имя бэнда!"),
                                 platform::MessageIcon::Error, platform::MessageButtons::Ok, this);
        return;
    }
    rp::Worksheet &ws = templ_.worksheet(worksheet_);
    ws.setBandAutoSize(band_, ChBoxAutoSize->isChecked());
    const int from = SpEdFrom->value() - 1, to = SpEdTo->value() - 1;
    ws.setBandExtent(band_, std::min(from, to), std::max(from, to));
    done(1);
}

int EditBandDialog(rp::Template &templ, int worksheet, int band, QWidget *parent) {
    if (worksheet < 0 || worksheet >= templ.worksheetCount() || band < 0 ||
        band >= static_cast<int>(templ.worksheet(worksheet).bands().size()))
        return 2;
    TfrmBandDlg dlg(templ, worksheet, band, parent);
    return dlg.exec() == 1 ? 1 : 2;
}
