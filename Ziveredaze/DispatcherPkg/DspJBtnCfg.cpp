/*
 * Builds the settings dialog of a journal button, loads the journals from the database and writes
 * the choices back to the button. The constructor fills the journal list, and the first show
 * copies the button's values into the controls, which relies on the list being there already.
 * Nothing reaches the button until OK is pressed; Edit then reports whether the user really
 * altered something. WorkFont holds the font under edit, with the unscaled base size in place of
 * the drawn one.
 */
#include "DspJBtnCfg.h"

#include "DspJBtn.h"
#include "PkgState.h"

#include "BuildProfile.h"
#include "DataModule.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

TfrmDspJBtnCfg::TfrmDspJBtnCfg(TDspJBtn &button, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      button_(button) {
    setObjectName(QStringLiteral("frmDspJBtnCfg"));
    setWindowTitle(QStringLiteral("Кнопка доступа к оперативному журналу диспетчера"));

    auto *layout = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Текст"), this), 0, 0);
    EdText = new QLineEdit(this);
    EdText->setObjectName(QStringLiteral("EdText"));
    grid->addWidget(EdText, 0, 1, 1, 2);
    ChBoxHint = new QCheckBox(QStringLiteral("Подсказка"), this);
    ChBoxHint->setObjectName(QStringLiteral("ChBoxHint"));
    grid->addWidget(ChBoxHint, 1, 0);
    EdHint = new QLineEdit(this);
    EdHint->setObjectName(QStringLiteral("EdHint"));
    grid->addWidget(EdHint, 1, 1, 1, 2);
    ChBoxFlat = new QCheckBox(QStringLiteral("Плоская"), this);
    ChBoxFlat->setObjectName(QStringLiteral("ChBoxFlat"));
    grid->addWidget(ChBoxFlat, 2, 0);
    ChBoxTransparent = new QCheckBox(QStringLiteral("Прозрачная"), this);
    ChBoxTransparent->setObjectName(QStringLiteral("ChBoxTransparent"));
    grid->addWidget(ChBoxTransparent, 2, 1);
    BtnFont = new QPushButton(QStringLiteral("Шрифт"), this);
    BtnFont->setObjectName(QStringLiteral("BtnFont"));
    grid->addWidget(BtnFont, 2, 2);
    layout->addLayout(grid);
    layout->addWidget(new QLabel(QStringLiteral("Журнал"), this));
    ElTrJrnls = new QTreeWidget(this);
    ElTrJrnls->setObjectName(QStringLiteral("ElTrJrnls"));
    ElTrJrnls->setHeaderHidden(true);
    ElTrJrnls->setRootIsDecorated(false);
    ElTrJrnls->setColumnCount(1);
    layout->addWidget(ElTrJrnls, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    BtnOk = new QPushButton(QStringLiteral("ОК"), this);
    BtnOk->setObjectName(QStringLiteral("BtnOk"));
    BtnOk->setDefault(true);
    BtnCancel = new QPushButton(QStringLiteral("Отмена"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    buttons->addWidget(BtnOk);
    buttons->addWidget(BtnCancel);
    layout->addLayout(buttons);
    setFixedSize(380, 400);

    connect(ChBoxHint, &QCheckBox::toggled, this, [this] { updateControls(); });
    connect(ChBoxFlat, &QCheckBox::toggled, this, [this] { updateControls(); });
    connect(ElTrJrnls, &QTreeWidget::currentItemChanged, this, [this] { updateControls(); });
    connect(BtnFont, &QPushButton::clicked, this, [this] { BtnFontClick(); });
    connect(BtnOk, &QPushButton::clicked, this, [this] { BtnOkClick(); });
    // Closes with 2, which Edit tells apart from the 1 set by BtnOkClick.
    connect(BtnCancel, &QPushButton::clicked, this, [this] { done(2); });

    loadJournals();
    updateControls();
}

// Leaves the list empty when there is no data module, no connection or a failed query. OK then
// stays disabled, as it needs a selected journal.
void TfrmDspJBtnCfg::loadJournals() {
    if (!DM)
        return;
    std::string error;
    std::vector<fb::Row> rows;
    {
        // Held for the connection check and the query only. The block ends before the error is
        // shown, so the lock is not kept while a message waits for the user.
        journaldb::DatabaseLock held;
        if (!DM->CheckConnected(true))
            return;
        try {
            TDM::Work work = DM->IBTr();
            rows = work.query("SELECT ID, NAME FROM DOC_TYPES ORDER BY NUMBER");
            work.commit();
        } catch (const std::exception &e) {
            // Only the text is kept here; the message is shown after the lock is released.
            error = e.what();
        }
    }
    if (!error.empty()) {
        journaldb::showError("Ошибка при чтении списка журналов:\n" + error);
        return;
    }
    for (const fb::Row &r : rows) {
        // Constructing the item with the tree as parent appends it, so the list keeps the NUMBER
        // order of the query. The journal ID travels in the user role of column 0.
        auto *item = new QTreeWidgetItem(ElTrJrnls);
        item->setText(0, QString::fromStdString(journaldb::textOf(r[1])));
        item->setData(0, Qt::UserRole, int(fb::asInt(r[0])));
    }
}

void TfrmDspJBtnCfg::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    // Qt can send a show event more than once for a window; the flag stops a later one from
    // overwriting the user's edits with the button's values.
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

void TfrmDspJBtnCfg::FormShow() {
    // Follows the button's transparency: a value of 222 gives an opacity of 222 / 255, about 0.87.
    if (button_.AlphaBlend())
        setWindowOpacity(button_.AlphaBlendValue() / 255.0);
    EdText->setText(button_.Caption());
    ChBoxHint->setChecked(button_.ShowHint());
    EdHint->setText(button_.Hint());
    ChBoxFlat->setChecked(button_.Flat());
    ChBoxTransparent->setChecked(button_.Transparent());
    WorkFont = button_.Font();
    // Font() carries the scaled size. With base 8 and scale 1.5 it holds 12; storing that as the
    // base would enlarge the font again with every edit.
    WorkFont.Size = button_.PBaseFontSize();
    // If the button's journal is not in the list, no item is made current here.
    for (int i = 0; i < ElTrJrnls->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = ElTrJrnls->topLevelItem(i);
        if (item->data(0, Qt::UserRole).toInt() == button_.PJournalId()) {
            ElTrJrnls->setCurrentItem(item);
            ElTrJrnls->scrollToItem(item);
            break;
        }
    }
    updateControls();
}

// Runs after each change of the two check boxes or of the current journal, and once more when the
// form has been filled.
void TfrmDspJBtnCfg::updateControls() {
    EdHint->setEnabled(ChBoxHint->isChecked());
    // Hidden with "Плоская" off, its state kept and applied all the same.
    ChBoxTransparent->setVisible(ChBoxFlat->isChecked());
    BtnOk->setEnabled(ElTrJrnls->currentItem() != nullptr);
}

int32_t TfrmDspJBtnCfg::SelectedJournalId() const {
    const QTreeWidgetItem *item = ElTrJrnls->currentItem();
    return item ? item->data(0, Qt::UserRole).toInt() : -1;
}

void TfrmDspJBtnCfg::BtnFontClick() {
    // A font choice is marked at once, because the comparison in BtnOkClick does not look at the
    // font.
    if (dsppkg::SelectFontByHost(WorkFont))
        Changed = true;
}

void TfrmDspJBtnCfg::BtnOkClick() {
    if (!ElTrJrnls->currentItem())
        return;
    // Must come before the setters below; once they have run, the controls and the button hold
    // equal values and no change would be found.
    if (!Changed)
        Changed = EdText->text() != button_.Caption() || ChBoxHint->isChecked() != button_.ShowHint() ||
                  EdHint->text() != button_.Hint() || ChBoxFlat->isChecked() != button_.Flat() ||
                  ChBoxTransparent->isChecked() != button_.Transparent() ||
                  SelectedJournalId() != button_.PJournalId();
    button_.SetCaption(EdText->text());
    button_.SetShowHint(ChBoxHint->isChecked());
    button_.SetHint(EdHint->text());
    button_.SetFlat(ChBoxFlat->isChecked());
    button_.SetTransparent(ChBoxTransparent->isChecked());
    const int baseSize = WorkFont.Size;
    // SetFont replaces the size with one computed from the old base size, so the new base size has
    // to be set separately to take effect.
    button_.SetFont(WorkFont);
    button_.SetPBaseFontSize(baseSize);
    button_.SetPJournalId(SelectedJournalId());
    done(1);
}

bool TfrmDspJBtnCfg::Edit(TDspJBtn &button, int32_t x, int32_t y) {
    TfrmDspJBtnCfg dlg(button, dsppkg::hmiWindow());
    dlg.move(x, y);
    JVMOI::BringFormToDisplay(&dlg);
    const int result = dlg.exec();
    // Cancelling after a font choice gives false despite Changed being set, and so does OK with
    // nothing altered.
    return result == 1 && dlg.Changed;
}
