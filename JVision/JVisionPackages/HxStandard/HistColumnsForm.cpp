/*
 * Edits a private copy of the histogram's columns and gives it back on OK. The vector Columns is
 * the model, and row i of the tree shows Columns[i], so an index from one is used directly in the
 * other. Adding, deleting and moving change the vector first and then rebuild the tree through
 * Fill; caption and colour edits update both in place. CurrentChanged follows the selection and
 * sets which buttons are usable.
 */
#include "HistColumnsForm.h"

#include "HxHost.h"

#include "Platform/Color.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// A colour that doesn't convert to a valid QColor is shown as black, so the row still gets an
// icon.
QIcon swatch(TColor c) {
    QPixmap pixmap(16, 12);
    const QColor q = platform::color::toQColor(c.Value);
    pixmap.fill(q.isValid() ? q : QColor(Qt::black));
    return QIcon(pixmap);
}

// The result of the query is not checked: on failure the cell shows whatever Cipher the fresh
// record holds.
QString cipherOf(const THxColumn &c) {
    TPasspInfo info;
    hx::PasspInfo(c.Head, info);
    return info.Cipher;
}

} // namespace

THistColumnsForm::THistColumnsForm(const QVector<THxColumn> &columns) : Columns(columns) {
    setObjectName(QStringLiteral("HistColumnsForm"));
    setWindowTitle(QStringLiteral(" Столбцы гистограммы "));
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(11);
    setFont(f);

    ColumnList = new QTreeWidget(this);
    ColumnList->setObjectName(QStringLiteral("ColumnList"));
    ColumnList->setRootIsDecorated(false);
    ColumnList->setHeaderLabels({QStringLiteral("Шифр"), QStringLiteral("Подпись"), QStringLiteral("Цвет")});
    ColumnList->header()->resizeSection(0, 130);
    ColumnList->header()->resizeSection(1, 130);
    auto makeButton = [this](const QString &text, const char *name) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        // QDialog makes its push buttons auto-default, so Enter would press whichever button has
        // the focus. With this off, Enter goes to OK, the default button.
        b->setAutoDefault(false);
        return b;
    };
    AddBtn = makeButton(QStringLiteral("Добавить"), "AddBtn");
    DeleteBtn = makeButton(QStringLiteral("Удалить"), "DeleteBtn");
    UpBtn = makeButton(QStringLiteral("Вверх"), "UpBtn");
    DownBtn = makeButton(QStringLiteral("Вниз"), "DownBtn");
    CaptionEdit = new QLineEdit(this);
    CaptionEdit->setObjectName(QStringLiteral("CaptionEdit"));
    ColorBtn = makeButton(QStringLiteral("Цвет..."), "ColorBtn");
    OKBtn = makeButton(QStringLiteral("ОК"), "OKBtn");
    OKBtn->setDefault(true);
    CancelBtn = makeButton(QStringLiteral("Отмена"), "CancelBtn");

    auto *side = new QVBoxLayout;
    for (QPushButton *b : {AddBtn, DeleteBtn, UpBtn, DownBtn})
        side->addWidget(b);
    side->addStretch();
    auto *top = new QHBoxLayout;
    top->addWidget(ColumnList, 1);
    top->addLayout(side);
    auto *edit = new QHBoxLayout;
    auto *captionLabel = new QLabel(QStringLiteral("Подпись"), this);
    captionLabel->setBuddy(CaptionEdit);
    edit->addWidget(captionLabel);
    edit->addWidget(CaptionEdit, 1);
    edit->addWidget(ColorBtn);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(OKBtn);
    bottom->addWidget(CancelBtn);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(edit);
    layout->addLayout(bottom);
    resize(440, 300);

    connect(AddBtn, &QPushButton::clicked, this, &THistColumnsForm::AddClick);
    connect(DeleteBtn, &QPushButton::clicked, this, &THistColumnsForm::DeleteClick);
    connect(UpBtn, &QPushButton::clicked, this, [this] { Move(-1); });
    connect(DownBtn, &QPushButton::clicked, this, [this] { Move(1); });
    connect(CaptionEdit, &QLineEdit::textEdited, this, &THistColumnsForm::CaptionEdited);
    connect(ColorBtn, &QPushButton::clicked, this, &THistColumnsForm::ColorClick);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(ColumnList, &QTreeWidget::currentItemChanged, this, &THistColumnsForm::CurrentChanged);
    // Runs last because Fill ends in CurrentChanged, which touches the buttons and the caption
    // editor, so all of them must exist by now. An empty list starts with nothing chosen.
    Fill(Columns.isEmpty() ? -1 : 0);
}

// Gives the chosen row, which is also the index in Columns, or -1 when no row is current.
int THistColumnsForm::Current() const {
    QTreeWidgetItem *item = ColumnList->currentItem();
    return item ? ColumnList->indexOfTopLevelItem(item) : -1;
}

// Rebuilds every row from Columns and then selects the given one; an index outside the list, such
// as -1, selects nothing.
void THistColumnsForm::Fill(int current) {
    ColumnList->clear();
    for (const THxColumn &c : Columns) {
        auto *item = new QTreeWidgetItem(ColumnList);
        item->setText(0, cipherOf(c));
        item->setText(1, c.Caption);
        item->setIcon(2, swatch(c.Color));
        item->setText(2, QString::number(c.Color.Value));
    }
    if (current >= 0 && current < Columns.size())
        ColumnList->setCurrentItem(ColumnList->topLevelItem(current));
    // Called directly as well as by the signal, because with no row selected above the buttons
    // must still match the new list.
    CurrentChanged();
}

// Brings the buttons and the caption editor into line with the chosen row. With three columns and
// row 0 chosen, Up is off and Down is on, as 0 + 1 < 3; on row 2 it is the reverse.
void THistColumnsForm::CurrentChanged() {
    const int i = Current();
    const bool chosen = i >= 0;
    DeleteBtn->setEnabled(chosen);
    UpBtn->setEnabled(i > 0);
    DownBtn->setEnabled(chosen && i + 1 < Columns.size());
    CaptionEdit->setEnabled(chosen);
    ColorBtn->setEnabled(chosen);
    // setText doesn't emit textEdited, so filling the editor here doesn't come back through
    // CaptionEdited.
    CaptionEdit->setText(chosen ? Columns[i].Caption : QString());
    AddBtn->setEnabled(Columns.size() < THxHistogram::kMaxColumns);
}

// Takes the host's choice in two steps: the heads are copied inside the try, and the columns are
// appended after it. An exception during the choice therefore adds nothing.
void THistColumnsForm::AddClick() {
    IJVParamPicker *picker = HxHost().ParamPicker;
    if (!picker)
        return;
    std::vector<TPasspHead> chosen;
    try {
        // Several analog passports; the host's list lives until its next call: copied at once.
        if (TPasspHeadPtrList *list = picker->SelectPassp(1, nullptr, 1, 1))
            for (TPasspHead *h : *list)
                if (h)
                    chosen.push_back(*h);
    } catch (...) {
        return;
    }
    // Stops at the column limit and drops the rest of the choice: with two free places and five
    // passports chosen, the first two are added.
    for (const TPasspHead &head : chosen) {
        if (Columns.size() >= THxHistogram::kMaxColumns)
            break;
        THxColumn c;
        c.Head = head;
        TPasspInfo info;
        // A new column is captioned with its passport's cipher; if the passport can't be read, the
        // caption keeps its initial value.
        if (hx::PasspInfo(head, info))
            c.Caption = info.Cipher;
        Columns.append(c);
    }
    // After a choice the last column is selected; an empty choice keeps the current row.
    Fill(chosen.empty() ? Current() : int(Columns.size()) - 1);
}

void THistColumnsForm::DeleteClick() {
    const int i = Current();
    if (i < 0)
        return;
    Columns.removeAt(i);
    // Selects the row that took the deleted one's place, or the new last row. Deleting row 2 of
    // three gives min(2, 1) = 1, and deleting a single row gives -1, nothing chosen.
    Fill(std::min(i, int(Columns.size()) - 1));
}

// Swaps the chosen column with its neighbour, -1 for up and 1 for down, and keeps the moved column
// selected so it can be moved again.
void THistColumnsForm::Move(int by) {
    const int i = Current();
    const int j = i + by;
    if (i < 0 || j < 0 || j >= Columns.size())
        return;
    Columns.swapItemsAt(i, j);
    Fill(j);
}

// Changes the one cell instead of calling Fill, which would set the editor's text again while the
// user is typing.
void THistColumnsForm::CaptionEdited(const QString &text) {
    const int i = Current();
    if (i < 0)
        return;
    Columns[i].Caption = text;
    ColumnList->topLevelItem(i)->setText(1, text);
}

void THistColumnsForm::ColorClick() {
    const int i = Current();
    IJVColorDialog *dialog = HxHost().ColorDialog;
    if (i < 0 || !dialog)
        return;
    // The host edits a local copy, so a refusal or an exception leaves the column's colour as it
    // was.
    TColor c = Columns[i].Color;
    try {
        if (!dialog->SelectColor(c))
            return;
    } catch (...) {
        return;
    }
    Columns[i].Color = c;
    ColumnList->topLevelItem(i)->setIcon(2, swatch(c));
    ColumnList->topLevelItem(i)->setText(2, QString::number(c.Value));
}

// The caller's columns are assigned only after OK; on cancel or an exception they are left alone
// and the result is false.
bool EditHistColumns(QVector<THxColumn> &columns, int x, int y) {
    try {
        THistColumnsForm form(columns);
        bool alphaBlend = false;
        uint8_t alphaValue = 255;
        hx::Transparency(alphaBlend, alphaValue);
        // Turns the host's byte into Qt's 0 to 1 opacity, so 51 gives 0.2; without blending the
        // window is opaque.
        form.setWindowOpacity(alphaBlend ? alphaValue / 255.0 : 1.0);
        if (x != 0 || y != 0)
            form.move(x, y);
        if (form.exec() != QDialog::Accepted)
            return false;
        columns = form.Columns;
        return true;
    } catch (...) {
        return false;
    }
}
