/*
 * Shows the values of one metering point in a single window shared by the whole process, fed from
 * one of two sources. A click on a TetTU goes through ShowTUValsFor, which binds the window to
 * that object, lets showEvent build the contents and then copies the object's slots into Records.
 * An outside caller goes through CreateTU, writes into Records by the address it got and has
 * UpdateTU turn them into text. The diagram and the vector read the same Records on both paths, so
 * a refresh just asks them to repaint. Hiding the window drops its owner, so an object's values
 * need a new SetOwner before the next show.
 */
#include "TUValsForm.h"

#include "AllPowerVector.h"
#include "EtMain.h"
#include "PhaseDiagram.h"
#include "Platform/Format/Format.h"
#include "Platform/Gdi/Gdi.h"
#include "Platform/MessageBox.h"
#include "etTU.h"

#include "Platform/Cp1251.h"
#include "Platform/Log.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHeaderView>
#include <QThread>
#include <QWindow>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTreeWidget>
#include <exception>

// The shared values window, as the package's data export names it.
extern "C" {
__attribute__((visibility("default"))) QWidget *_TUValsForm = nullptr;
}

namespace et {

std::function<QPrinter *()> TTUValsForm::PrinterForTests;

namespace {
// Sized in pixels, so the text keeps its height in the fixed pixel layout at any screen
// resolution.
QFont arial13() {
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(13);
    return f;
}
// In the pattern mm is the month and nn the minutes.
QString localTime(platform::FILETIME t) {
    const TDateTime local = JVMOI::FileTimeToDateTime(t);
    return QString::fromStdString(platform::format::formatDateTime("dd.mm.yyyy hh:nn:ss", local));
}
} // namespace

// Places the widgets at fixed positions. The energy tree stays without rows, and Diagram and
// Vector stay null, until the first showEvent.
TTUValsForm::TTUValsForm(QWidget *parent) : QDialog(parent, Qt::Tool) {
    setObjectName(QStringLiteral("TUValsForm"));
    setFont(TFont().toQFont());
    setWindowTitle(QStringLiteral(" Информация о точке учета"));
    resize(398, 472);
    TUEdit = new QLineEdit(this);
    TUEdit->setObjectName(QStringLiteral("TUEdit"));
    TUEdit->setGeometry(3, 4, 390, 21);
    TUEdit->setReadOnly(true);
    TUEdit->setFrame(false);
    TUEdit->setFont(arial13());
    {
        // Gives the read-only field the face colour of the window around it. Print whitens this
        // same Base role for its picture and puts it back.
        QPalette face = TUEdit->palette();
        face.setColor(QPalette::Base, platform::gdi::ResolveColor(platform::color::clBtnFace, &face));
        TUEdit->setPalette(face);
    }
    TUTableFrame1 = new TTUTableFrame(this);
    TUTableFrame1->setObjectName(QStringLiteral("TUTableFrame1"));
    TUTableFrame1->setGeometry(5, 185, 389, 135);
    ElTree1 = new QTreeWidget(this);
    ElTree1->setObjectName(QStringLiteral("ElTree1"));
    ElTree1->setGeometry(5, 321, 393, 94);
    ElTree1->setHeaderLabels({QStringLiteral("Вид энергии"), QStringLiteral("Текущие"), QStringLiteral("На начало месяца")});
    ElTree1->setColumnWidth(0, 172);
    ElTree1->setColumnWidth(1, 100);
    ElTree1->setColumnWidth(2, 120);
    ElTree1->setRootIsDecorated(false);
    ElTree1->setFrameShape(QFrame::NoFrame);
    ElTree1->setSelectionMode(QAbstractItemView::NoSelection);
    ElTree1->setFont(arial13());
    auto *label1 = new QLabel(QStringLiteral("Время получения данных "), this);
    label1->setObjectName(QStringLiteral("Label1"));
    label1->move(8, 420);
    label1->adjustSize();
    LabelDT = new QLabel(this);
    LabelDT->setObjectName(QStringLiteral("LabelDT"));
    // At 144 as designed, further right where this platform's font needs the room.
    const int timeLeft = std::max(144, label1->geometry().right() + 1);
    // The right edge stays at 394 wherever the text starts: from 144 the label is 250 wide.
    LabelDT->setGeometry(timeLeft, 420, 394 - timeLeft, label1->height());
    PrintButton = new QPushButton(QStringLiteral("Печать"), this);
    PrintButton->setGeometry(6, 442, 75, 25);
    OkButton = new QPushButton(QStringLiteral("ОК"), this);
    OkButton->setGeometry(319, 444, 75, 25);
    OkButton->setDefault(true);
    // Hides and does not delete, as the same window serves the next click.
    connect(OkButton, &QPushButton::clicked, this, &QDialog::hide);
    connect(PrintButton, &QPushButton::clicked, this, [this] { Print(); });
    ResetRecords();
}

// After FreeTU the shared pointer is null or names a newer window, and then it must stay as it is.
TTUValsForm::~TTUValsForm() {
    if (_TUValsForm == this)
        _TUValsForm = nullptr;
}

// The last field is 1 here, as RefreshFromObject writes it for a slot without a passport, so a
// record nobody has filled counts as undefined.
void TTUValsForm::ResetRecords() {
    for (TTUValueRec &r : Records)
        r = TTUValueRec{0, 1, 1};
}

// The old connection goes first; otherwise the end of a former owner would call ownerGone and
// unbind the new one. Nothing is redrawn here: the caller shows and refreshes the window itself.
void TTUValsForm::SetOwner(TetTU *owner) {
    disconnect(ownerConnection_);
    owner_ = owner;
    if (owner)
        ownerConnection_ = connect(owner, &QObject::destroyed, this, [this] { ownerGone(); });
}

// The destroyed signal comes from QObject's destructor, when the TetTU part with its slots is
// already gone, so nothing here may read the owner.
void TTUValsForm::ownerGone() {
    // The table drops the owner's slots; its cells and the energies keep their last texts.
    TUTableFrame1->ShowSlots(nullptr);
    owner_ = nullptr;
}

// A row out of range gives an empty string, as does each row before the first show has filled the
// tree.
QString TTUValsForm::EnergyCell(int row, int column) const {
    QTreeWidgetItem *item = ElTree1->topLevelItem(row);
    return item ? item->text(column) : QString();
}

// Rebuilds the whole contents at a show, so SetOwner has to come before show().
void TTUValsForm::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    TUTableFrame1->ClearTable();
    // Without an owner TUEdit keeps the text that CreateTU put there.
    if (owner_) {
        TUTableFrame1->SetAddress(owner_->PStationID, owner_->PJLogicAddr, owner_->PTUAddr);
        TUEdit->setText(TUTableFrame1->MeteringPointName());
        TUTableFrame1->ShowSlots(&owner_->OwnSlots());
    }
    // With the cursor at the end, a path too long for the field shows its last part, the name of
    // the point.
    TUEdit->setCursorPosition(int(TUEdit->text().size()));
    TUTableFrame1->BuildTable(false);
    // 254 clears bit 0 alone and so hides the check-box column, and 255 keeps every row. The
    // owner's own masks play no part: this window shows the full table.
    TUTableFrame1->ApplyColumnMask(254);
    TUTableFrame1->ApplyRowMask(255);
    QFont f(QStringLiteral("Arial"), 10);
    TUTableFrame1->ElTree1->setFont(f);
    if (QTreeWidgetItem *caption = TUTableFrame1->ElTree1->topLevelItem(0)) {
        QFont bold = f;
        bold.setBold(true);
        for (int c = 0; c < 8; ++c)
            caption->setFont(c, bold);
    }
    TUTableFrame1->Relayout();
    // Both are null before the first show, and deleting null does nothing. A deleted child leaves
    // its parent's list, so the window will not delete it again.
    delete Diagram;
    delete Vector;
    Diagram = new TPhaseDiagram(this);
    Diagram->setGeometry(30, 30, 150, 150);
    Diagram->BaseSizeChanged(150, 150);
    // The diagram and the vector get addresses inside Records and are not handed new values later,
    // so the array must stay in place as long as they live.
    Diagram->UseExternalValues(Records);
    Diagram->PShowFrmVals = false;
    Diagram->SetPVectorAColor(platform::color::fromRgb(202, 202, 0));
    Diagram->show();
    Vector = new TAllPowerVector(this);
    Vector->setGeometry(200, 30, 140, 140);
    Vector->BaseSizeChanged(150, 150);
    // The records come in groups of four: 12 starts the active powers and 16 the reactive ones.
    Vector->UseExternalValues(&Records[12], &Records[16]);
    Vector->show();
    ElTree1->clear();
    // The refreshes fill these rows by number, so their order must follow the records: row 2 takes
    // record 26 as the current total and record 30 as the one at the start of the month.
    for (const QString &name : {QStringLiteral("Прямая активная"), QStringLiteral("Обратная активная"),
                                QStringLiteral("Прямая реактивная"), QStringLiteral("Обратная реактивная")})
        ElTree1->addTopLevelItem(new QTreeWidgetItem(QStringList{name, QString(), QString()}));
    if (owner_)
        OkButton->setFocus();
}

void TTUValsForm::hideEvent(QHideEvent *event) {
    QDialog::hideEvent(event);
    SetOwner(nullptr);
}

// Copies the slots into Records for the vectors, while the table reads the slots themselves.
// Without an owner it returns at once and the last texts stay.
void TTUValsForm::RefreshFromObject() {
    TetTU *o = owner_;
    if (!o)
        return;
    for (int i = 0; i < 32; ++i) {
        const TETPassp &s = o->OwnSlots()[size_t(i)];
        Records[i] = TTUValueRec{s.Value, s.Status, uint8_t(s.Defined() ? 0 : 1)};
    }
    // No slot stands behind records 32 to 34, so they get fixed values here; an outside caller
    // fills them itself.
    Records[32].Value = 120;
    Records[33].Value = 240;
    Records[34].Value = 120;
    for (int j = 0; j < 4 && j < ElTree1->topLevelItemCount(); ++j) {
        ElTree1->topLevelItem(j)->setText(1, o->CellText(24 + j, 2));
        ElTree1->topLevelItem(j)->setText(2, o->CellText(28 + j, 2));
    }
    // The table's cells depend on this state, so it is copied before ShowLive writes them.
    TUTableFrame1->Decimals = 2;
    TUTableFrame1->Waiting = o->Waiting;
    TUTableFrame1->TimeKnown = o->TimeKnown;
    // The table shows the owner's slots: the line voltage's own passport as the owner took it over.
    TUTableFrame1->SetLineVoltageCopy(o->LineVoltageCopy());
    TUTableFrame1->ShowLive();
    if (Diagram)
        Diagram->update();
    if (Vector)
        Vector->update();
    LabelDT->setText(o->TimeKnown ? localTime(o->DataTime) : QStringLiteral("-"));
}

// Expects the numbers to be in Records already. Row 1, for example, takes Records[25] and
// Records[29].
void TTUValsForm::RefreshFromRecords(platform::FILETIME time) {
    for (int i = 0; i < 4 && i < ElTree1->topLevelItemCount(); ++i) {
        ElTree1->topLevelItem(i)->setText(1, TUTableFrame1->RecordText(Records[24 + i]));
        ElTree1->topLevelItem(i)->setText(2, TUTableFrame1->RecordText(Records[28 + i]));
    }
    TUTableFrame1->ShowRecords(Records);
    if (Diagram)
        Diagram->update();
    if (Vector)
        Vector->update();
    LabelDT->setText(localTime(time));
}

// Prints a picture of the window on white, without its buttons. A cancelled dialog ends it
// silently; a failure or an exception ends in a message box, so nothing is thrown out into Qt's
// signal call.
void TTUValsForm::Print() {
    const QString caption = QStringLiteral("Печать информации о точке учета");
    const QString failed = QStringLiteral("Не удалось напечатать информацию о точке учета");
    try {
        // Owns just the printer made here; one from PrinterForTests stays with its giver. Declared
        // outside the branch, it outlives the painter.
        std::unique_ptr<QPrinter> own;
        QPrinter *printer = PrinterForTests ? PrinterForTests() : nullptr;
        if (!printer) {
            own = std::make_unique<QPrinter>();
            QPrintDialog dialog(own.get(), this);
            if (dialog.exec() != QDialog::Accepted)
                return;
            printer = own.get();
        }
        // The copies are made as pages below, so the printer's own count goes to 1; otherwise
        // three copies would come out as nine pages.
        const int copies = std::max(1, printer->copyCount());
        printer->setCopyCount(1);
        bool ok = true;
        {
            // The window as it was in every case, also when printing fails on the way.
            struct Restore {
                TTUValsForm *w;
                QPalette window, edit;
                ~Restore() {
                    w->setPalette(window);
                    w->TUEdit->setPalette(edit);
                    w->PrintButton->show();
                    w->OkButton->show();
                    w->resize(w->width(), w->height() + 30);
                    w->setUpdatesEnabled(true);
                    w->PrintButton->setFocus();
                }
            } restore{this, palette(), TUEdit->palette()};
            // From here on ~Restore undoes each change. With updates off, the white window without
            // buttons does not flash on the screen.
            setUpdatesEnabled(false);
            PrintButton->hide();
            OkButton->hide();
            // Cuts off the strip with the buttons: a height of 472 becomes 442, where PrintButton
            // begins, and ~Restore adds the 30 again.
            resize(width(), height() - 30);
            QPalette white = restore.window;
            white.setColor(QPalette::Window, Qt::white);
            setPalette(white);
            QPalette whiteEdit = restore.edit;
            whiteEdit.setColor(QPalette::Base, Qt::white);
            TUEdit->setPalette(whiteEdit);
            const QImage image = grab().toImage();
            QPainter painter;
            ok = painter.begin(printer);
            // A new page comes before each copy but the first, so three copies give three pages
            // and no empty one. A failed begin or newPage ends the loop.
            for (int i = 0; ok && i < copies; ++i) {
                if (i > 0)
                    ok = printer->newPage();
                if (ok)
                    painter.drawImage(QPoint(0, 0), image);
            }
            // end() stands first in the condition so that it runs even when ok is already false.
            if (painter.isActive())
                ok = painter.end() && ok;
        }
        // Told outside the block, when ~Restore has already put the window back.
        if (!ok)
            platform::showMessageBox(caption, failed, platform::MessageIcon::Error, platform::MessageButtons::Ok, this);
    } catch (const std::exception &e) {
        platform::showMessageBox(caption, QString::fromUtf8(e.what()), platform::MessageIcon::Error,
                                 platform::MessageButtons::Ok, this);
    } catch (...) {
        platform::showMessageBox(caption, failed, platform::MessageIcon::Error, platform::MessageButtons::Ok, this);
    }
}

// With create false, null means that there is no window now.
TTUValsForm *TUValsForm(bool create) {
    if (!_TUValsForm && create)
        _TUValsForm = new TTUValsForm(nullptr);
    return static_cast<TTUValsForm *>(_TUValsForm);
}

void ForgetTUValsForm() { _TUValsForm = nullptr; }

// Answers 0, or -1 with no window made and *records untouched. A repeated call takes the existing
// window and leaves its records as they are.
int32_t CreateTU(unsigned long parentWindow, int32_t decimals, const char *tuText, TTUValueRec **records) {
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    // Qt allows widgets on the application's thread alone, so this is checked before the window is
    // touched.
    if (!app || app->thread() != QThread::currentThread()) {
        platform::log::error("CREATETU: no QApplication runs on the calling thread");
        return -1;
    }
    TTUValsForm *w = TUValsForm(false);
    if (!w) {
        w = TUValsForm(true);
        w->ResetRecords();
    }
    w->PrintButton->hide();
    w->OkButton->hide();
    // Changing a flag can hide a window that is showing, so the show() below is needed on a
    // repeated call too.
    w->setWindowFlag(Qt::FramelessWindowHint, true);
    w->TUEdit->setText(tuText ? platform::qFromCp1251(tuText) : QString());
    w->setGeometry(0, 0, w->width(), 446);
    // Just the low byte counts: 0x103 means 3 decimals.
    w->TUTableFrame1->Decimals = decimals & 0xFF;
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        // winId() makes the native window; before that windowHandle() may be null.
        w->winId();
        if (QWindow *foreign = QWindow::fromWinId(WId(parentWindow)))
            w->windowHandle()->setParent(foreign);
    } else {
        platform::log::warning("CREATETU: the window cannot be a child of the caller's window on the platform \"" +
                               QGuiApplication::platformName().toStdString() + "\"; it shows as a window of its own");
    }
    w->show();
    if (records)
        *records = w->Records;
    return 0;
}

// Without a visible window it does nothing and still answers 0.
int32_t UpdateTU(uint64_t fileTime) {
    TTUValsForm *w = TUValsForm(false);
    if (w && w->isVisible())
        w->RefreshFromRecords(platform::toFileTime(int64_t(fileTime)));
    return 0;
}

int32_t FreeTU() {
    if (TTUValsForm *w = TUValsForm(false)) {
        // Hidden first: detached while it shows, it would map on its own for a moment.
        w->close();
        if (w->windowHandle())
            w->windowHandle()->setParent(nullptr);
        // The window stays allocated for the rest of the process: its records' address was handed out.
        ForgetTUValsForm();
    }
    return 0;
}

// An open window is hidden first: show() on a visible one would send no showEvent, and the table
// would stay built for the former object.
void ShowTUValsFor(TetTU *object, QPoint screen) {
    if (TTUValsForm *w = TUValsForm(false)) {
        w->hide();
        w->SetOwner(nullptr);
    }
    TTUValsForm *w = TUValsForm(true);
    w->move(screen - QPoint(5, 5));
    w->SetOwner(object);
    JVMOI::BringFormToDisplay(w);
    // show() builds the rows that RefreshFromObject fills, so the two cannot change places.
    w->show();
    w->RefreshFromObject();
}

} // namespace et
