/*
 * Two small modal dialogs and the functions that run them. SelectNewDBKind and ConfirmDeleteDB
 * build a dialog on the stack, run it and copy the choice out only when it was accepted, so after
 * a cancel the caller's variable keeps its value. Both dialogs start with a choice already made
 * and share the button row built by okCancel.
 */
#include "TfrmTypeNewDB.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
struct KindText {
    const char *button, *first, *second;
};
// The index is the kind itself: it numbers the buttons and is what Kind returns, so reordering the
// rows would change the meaning of the result.
const KindText kKinds[5] = {
    {"Обычная БД", "БД регистрации оперативных состояний",
     "В базу записывается оперативная информация, формируемая подсистемой обработки паспортов"},
    {"БД с дочиткой", "БД регистрации исторических состояний",
     "В базу записывается информация, получаемая из хранилищ устройств сбора данных"},
    {"БД АСКУЭ", "БД регистрации параметров АСКУЭ", "В базу записывается информация, получаемая из журнала Диспетчера"},
    {"Вторичная БД", "БД произвольного формата, с обработкой",
     "В базу записывается информация, получаемая из баз IB Firebird"},
    {"БД ручного ввода", "БД ручного ввода", "В базу записывается информация, вводимая вручную"},
};

// The dialog becomes the parent and owns the box. The captions are set by hand, so they do not
// depend on a loaded Qt translation.
QDialogButtonBox *okCancel(QDialog *d) {
    auto *b = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, d);
    b->button(QDialogButtonBox::Ok)->setText("ОК");
    b->button(QDialogButtonBox::Cancel)->setText("Отмена");
    QObject::connect(b, &QDialogButtonBox::accepted, d, &QDialog::accept);
    QObject::connect(b, &QDialogButtonBox::rejected, d, &QDialog::reject);
    return b;
}
} // namespace

TfrmTypeNewDB::TfrmTypeNewDB(QWidget *parent) : QDialog(parent) {
    setObjectName("frmTypeNewDB");
    setWindowTitle("Выберите тип добавляемой БД");
    auto *layout = new QVBoxLayout(this);
    // Radio buttons exclude each other by themselves only under a common parent, and here each has
    // its own row widget. Without the group several kinds could be checked at once.
    auto *group = new QButtonGroup(this); // the buttons sit in rows of their own
    for (int k = 0; k < 5; ++k) {
        auto *row = new QWidget(this);
        row->setObjectName(QString("rowKind%1").arg(k));
        auto *rl = new QVBoxLayout(row);
        rb[k] = new QRadioButton(kKinds[k].button, row);
        rb[k]->setObjectName(QString("rbKind%1").arg(k));
        group->addButton(rb[k], k);
        auto *text = new QLabel(QString("<b>%1</b><br>%2").arg(kKinds[k].first, kKinds[k].second), row);
        text->setWordWrap(true);
        rl->addWidget(rb[k]);
        rl->addWidget(text);
        auto *line = new QFrame(row);
        line->setFrameShape(QFrame::HLine);
        rl->addWidget(line);
        layout->addWidget(row);
        // The fifth row is built and then hidden, so rb[4] is a valid pointer like the others.
        if (k == 4)
            row->hide(); // not offered for new databases
    }
    rb[0]->setChecked(true);
    layout->addWidget(okCancel(this));
    setMinimumWidth(520);
}

// Tests the first four buttons and falls through to 4. With the third button checked the loop
// stops at k = 2 and returns 2.
int TfrmTypeNewDB::Kind() const {
    for (int k = 0; k < 4; ++k)
        if (rb[k]->isChecked())
            return k;
    return 4;
}

// Both buttons are children of the dialog, so they exclude each other without a button group.
TfrmDelDBDlg::TfrmDelDBDlg(QWidget *parent) : QDialog(parent) {
    setObjectName("frmDelDBDlg");
    setWindowTitle("Подтвердите удаление БД");
    auto *layout = new QVBoxLayout(this);
    rbConfigOnly = new QRadioButton("Удалить только конфигурацию БД", this);
    rbConfigOnly->setObjectName("rbConfigOnly");
    rbWithFiles = new QRadioButton("Удалить конфигурацию БД и созданные для неё файлы основной и резервной БД", this);
    rbWithFiles->setObjectName("rbWithFiles");
    // The choice that keeps the database files is preset, so confirming without reading deletes
    // the configuration only.
    rbConfigOnly->setChecked(true);
    layout->addWidget(rbConfigOnly);
    layout->addWidget(rbWithFiles);
    layout->addWidget(okCancel(this));
}

// The caller must test the result before using kind, which is not written on a cancel.
int SelectNewDBKind(int &kind, QWidget *parent) {
    TfrmTypeNewDB dlg(parent);
    int r = dlg.exec();
    if (r == QDialog::Accepted)
        kind = dlg.Kind();
    return r;
}

int ConfirmDeleteDB(bool &deleteFiles, QWidget *parent) {
    TfrmDelDBDlg dlg(parent);
    int r = dlg.exec();
    if (r == QDialog::Accepted)
        deleteFiles = dlg.rbWithFiles->isChecked();
    return r;
}
