/*
 * Runs a chart-building procedure on a worker thread while the main thread shows a modal waiting
 * window. StartMakingAlg fills a TCancelThread, and runRequest swaps the API callbacks for the
 * Sync functions, starts the worker and returns once it has ended. Worker, window and Sync
 * functions meet through the global CancelThread, so requests must not overlap. Cancelling is
 * cooperative: the window sets a flag, which the procedure notices when it calls
 * CheckMakingAlgCancelled. FinishMakingAlg comes after StartMakingAlg, to show a stored database
 * error and free the worker.
 */
#include "FmCancelWaiting.h"

#include "BckThread.h"
#include "MyDiags.h"
#include "VTAscue.h"

#include "Platform/MainThread.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

TCancelThread *CancelThread = nullptr;

namespace {

// The glow behind the pictures: 11 rounded rectangles from the window colour towards white.
class Glow : public QWidget {
  public:
    using QWidget::QWidget;

  protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        const QColor base = palette().color(QPalette::Window);
        // Each pass draws one pixel further in and a step lighter: a window channel of 200 gives
        // 200 at the rim, 227 at i = 5 and 255 at i = 10.
        for (int i = 0; i <= 10; ++i) {
            const double t = i / 10.0;
            const QColor c(static_cast<int>(base.red() + (255 - base.red()) * t),
                           static_cast<int>(base.green() + (255 - base.green()) * t),
                           static_cast<int>(base.blue() + (255 - base.blue()) * t));
            p.setPen(c);
            p.setBrush(c);
            p.drawRoundedRect(rect().adjusted(i, i, -i - 1, -i - 1), 15, 15);
        }
    }
};

// The two pictures that alternate: a database with an arrow up and one with the arrow down.
QPixmap picture(bool second) {
    QPixmap pm(48, 48);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(0x20, 0x40, 0x80));
    p.setBrush(QColor(0x80, 0xA8, 0xE0));
    // Drawn from the bottom up, so each upper section covers the top of the ellipse below it.
    for (int k = 2; k >= 0; --k) {
        p.drawRect(6, 12 + k * 10, 24, 10);
        p.drawEllipse(6, 8 + k * 10, 24, 8);
    }
    p.setBrush(second ? QColor(0xFF, 0x80, 0x40) : QColor(0x40, 0xC0, 0x40));
    QPolygon arrow;
    if (second)
        arrow << QPoint(38, 38) << QPoint(32, 28) << QPoint(36, 28) << QPoint(36, 14) << QPoint(40, 14) << QPoint(40, 28)
              << QPoint(44, 28);
    else
        arrow << QPoint(38, 12) << QPoint(32, 22) << QPoint(36, 22) << QPoint(36, 36) << QPoint(40, 36) << QPoint(40, 22)
              << QPoint(44, 22);
    p.drawPolygon(arrow);
    return pm;
}

// Keeps its own copies of the callbacks, so restoring them does not depend on the worker, and a
// reference to the record, which must outlive it.
struct SavedCallbacks {
    TASCUEAddonInit &api;
    TAscueGetKTFn kt;
    TAscueRecordTextFn name;
    TAscueGetRecFieldValueFn field;
    ~SavedCallbacks() {
        api.GetKT = kt;
        api.GetDefaultNameTU = name;
        api.GetRecFieldValue = field;
    }
};

// Belongs on the main thread, since it shows a window, and blocks until the worker has ended.
// CancelThread stays set afterwards so that FinishMakingAlg can read the error text.
void runRequest(TASCUEAddonInit &API, const std::function<void(TCancelThread *)> &fill) {
    // 1. a worker of an earlier request is freed
    delete CancelThread;
    CancelThread = nullptr;
    // 2. the request
    auto *t = new TCancelThread();
    t->Ferrmsg.clear();
    fill(t);
    // Published before the start, because the worker's cancel checks and the Sync functions look
    // the request up here.
    CancelThread = t;
    // 3. the record's callbacks go to the trampolines for the request
    t->FGetKT = API.GetKT;
    t->FGetDefaultNameTU = API.GetDefaultNameTU;
    t->FGetRecFieldValue = API.GetRecFieldValue;
    SavedCallbacks restore{API, API.GetKT, API.GetDefaultNameTU, API.GetRecFieldValue};
    // The originals must already be in t at this point: saved any later, the Sync functions would
    // be forwarding to themselves.
    API.GetKT = SyncGetKT;
    API.GetDefaultNameTU = SyncGetDefaultNameTU;
    API.GetRecFieldValue = SyncGetRecFieldValue;
    // 4. the worker behind the modal waiting window
    TFrmCancelWaiting *w = FrmCancelWaiting();
    // The window is reused, so the permission left by the previous request is taken back.
    w->CloseAllowed = false;
    QObject::connect(t, &QThread::finished, w, [w] {
        w->CloseAllowed = true;
        w->accept();
    });
    t->start();
    // The finished signal comes from the worker thread and is queued for the window's thread. No
    // events are handled between start and this test, so CloseAllowed is still false even if the
    // worker has already ended; exec then delivers the signal, which ends the wait.
    if (!t->isFinished() || !w->CloseAllowed)
        w->exec();
    // After the join, the result and Ferrmsg can be read without locking.
    t->wait();
    QObject::disconnect(t, nullptr, w, nullptr);
    w->hide();
    // 5. the record's own callbacks are back (also when the wait ends by an error)
}

} // namespace

TCancelThread::TCancelThread() = default;

// A QThread must not be destroyed while it runs. The wait lasts until the building procedure
// returns or reaches a cancel check.
TCancelThread::~TCancelThread() {
    Cancel();
    wait();
}

// Leaves the built algorithm in *Fpa, or null after a cancel or an exception. The handlers delete
// whatever *Fpa holds, even when the procedure never started, so on entry it must be null or a
// heap object that may be given up. No exception leaves the thread, and only the text of an
// EDBConnection is kept for FinishMakingAlg.
void TCancelThread::run() {
    const bool dialogs = GVDialogOnException();
    SetGVDialogOnException(false);
    try {
        try {
            // A failed wait alone does not stop the request; it is refused only if the background
            // thread is also reported as suspended.
            if (!BackEvent().Wait(20000) && BackThreadSuspended())
                throw EAbort("База данных занята фоновым процессом. Повторите запрос.");
            // Catches a cancel pressed during the wait, before any building starts.
            CheckMakingAlgCancelled();
            // Each StartMakingAlg overload sets one of the two procedures in a fresh worker; the
            // other stays empty and tests false.
            if (FMakingAlgPrd)
                FMakingAlgPrd(*Fpa, Fprd, Fek, Fnodes, Fcapt, Fkunits);
            else if (FMakingAlgNoPrd)
                FMakingAlgNoPrd(*Fpa, Fparams, Fnodes, Fcapt, Fneedki, Fneedku, Fkunits, FMaxLevel, 0);
            // A procedure can return normally although the flag was set after its last check; its
            // result is dropped here.
            if (Cancelled() && *Fpa) {
                // The half-built algorithm of a cancelled request, freed now that nothing uses it.
                delete *Fpa;
                *Fpa = nullptr;
            }
        } catch (const EDBConnection &e) {
            // The text is saved and the exception passed on, so the outer handler does the
            // freeing.
            Ferrmsg = e.what();
            throw;
        }
    } catch (const std::exception &) {
        delete *Fpa;
        *Fpa = nullptr;
    } catch (...) {
        delete *Fpa;
        *Fpa = nullptr;
    }
    // Reached on failure too, since the handlers above swallow the exception.
    SetGVDialogOnException(dialogs);
    emit requestClose();
}

bool MakingAlgCancelled() {
    TCancelThread *t = CancelThread;
    // True only on the worker itself: a procedure called directly on the main thread is not
    // stopped by the flag.
    return t && QThread::currentThread() == t && t->Cancelled();
}

void CheckMakingAlgCancelled() {
    if (MakingAlgCancelled())
        throw EAbort();
}

// Called on the worker, it has the original callback run on the main thread. Without a request or
// a callback it returns 0 and leaves *KTT and *KTN untouched; either pointer may be null.
uint8_t SyncGetKT(int32_t RecID, int32_t *KTT, int32_t *KTN) {
    TCancelThread *t = CancelThread;
    if (!t || !t->FGetKT)
        return 0;
    t->Frecid = RecID;
    t->Fktt = 0;
    t->Fktn = 0;
    uint8_t result = 0;
    // The local result is captured by reference, so this call must not return before the lambda
    // has run.
    platform::runOnMainThread([t, &result] { result = t->FGetKT(t->Frecid, &t->Fktt, &t->Fktn); });
    if (KTT)
        *KTT = t->Fktt;
    if (KTN)
        *KTN = t->Fktn;
    // The callback's own answer: a ratio it could not read is reported as such.
    return result;
}

// The text is copied into Fname on the main thread, so the returned pointer does not depend on the
// callback's own buffer. A missing callback or a null answer gives an empty string.
const char *SyncGetDefaultNameTU(int32_t RecID) {
    TCancelThread *t = CancelThread;
    if (!t || !t->FGetDefaultNameTU)
        return "";
    t->Frecid = RecID;
    platform::runOnMainThread([t] {
        const char *s = t->FGetDefaultNameTU(t->Frecid);
        t->Fname = s ? s : "";
    });
    return t->Fname.c_str();
}

// Shares Fname with SyncGetDefaultNameTU: the next call of either replaces the text, and freeing
// the worker ends it, so a caller that needs two texts must copy the first.
const char *SyncGetRecFieldValue(int32_t RecID, int32_t FieldID) {
    TCancelThread *t = CancelThread;
    if (!t || !t->FGetRecFieldValue)
        return "";
    t->Frecid = RecID;
    t->Ffldid = FieldID;
    platform::runOnMainThread([t] {
        const char *s = t->FGetRecFieldValue(t->Frecid, t->Ffldid);
        t->Fname = s ? s : "";
    });
    return t->Fname.c_str();
}

void StartMakingAlg(const TMakingAlgPrd &MakingAlg, TASCUEAddonInit &API, TProfilsAlg *&pa, const TArcPrd &prd,
                    TEnergyKind ek, const TNodeList &Nodes, const std::string &capt, long double Kunits) {
    // The lambda runs inside runRequest, so capturing by reference is enough. The arguments are
    // copied into the worker, except that pa is kept by address and the nodes as pointers; both
    // must stay alive until the request ends.
    runRequest(API, [&](TCancelThread *t) {
        t->FMakingAlgPrd = MakingAlg;
        t->Fpa = &pa;
        t->Fprd = prd;
        t->Fek = ek;
        t->Fnodes = Nodes;
        t->Fcapt = capt;
        t->Fkunits = Kunits;
    });
}

void StartMakingAlg(const TMakingAlgNoPrd &MakingAlg, TASCUEAddonInit &API, TProfilsAlg *&pa, const TValueCodes &params,
                    const TNodeList &Nodes, const std::string &capt, bool NeedKi, bool NeedKu, long double Kunits,
                    uint8_t MaxLevel) {
    runRequest(API, [&](TCancelThread *t) {
        t->FMakingAlgNoPrd = MakingAlg;
        t->Fpa = &pa;
        t->Fparams = params;
        t->Fnodes = Nodes;
        t->Fcapt = capt;
        t->Fneedki = NeedKi;
        t->Fneedku = NeedKu;
        t->Fkunits = Kunits;
        t->FMaxLevel = MaxLevel;
    });
}

// The text is copied and the worker freed before the message appears, so code that runs meanwhile
// finds CancelThread null. A second call does nothing.
void FinishMakingAlg() {
    std::string err;
    if (TCancelThread *t = CancelThread) {
        err = t->Ferrmsg;
        CancelThread = nullptr;
        delete t;
    }
    if (!err.empty())
        MsgDbErr(QString::fromStdString(err), dbiWarning);
}

// ---------------------------------------------------------------------------------------------

TFrmCancelWaiting::TFrmCancelWaiting(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("FrmCancelWaiting"));
    setWindowTitle(QStringLiteral("LoadAnalyzer"));
    setModal(true);
    auto *lay = new QHBoxLayout(this);
    auto *glow = new Glow(this);
    glow->setFixedSize(76, 76);
    Image1 = new QLabel(glow);
    Image1->setPixmap(picture(false));
    Image1->setGeometry(14, 14, 48, 48);
    Image2 = new QLabel(glow);
    Image2->setPixmap(picture(true));
    Image2->setGeometry(14, 14, 48, 48);
    Image2->hide();
    glow->setCursor(Qt::BusyCursor);
    lay->addWidget(glow);
    auto *right = new QVBoxLayout;
    auto *line = new QHBoxLayout;
    Lbl = new QLabel(QStringLiteral("Формирование запроса к базе данных"), this);
    Lbl->setObjectName(QStringLiteral("Lbl"));
    QFont f = Lbl->font();
    f.setBold(true);
    Lbl->setFont(f);
    LblEclipse = new QLabel(QStringLiteral("..."), this);
    LblEclipse->setObjectName(QStringLiteral("LblEclipse"));
    LblEclipse->setFont(f);
    LblEclipse->setFixedWidth(LblEclipse->fontMetrics().horizontalAdvance(QStringLiteral("...")) + 2);
    line->addWidget(Lbl);
    line->addWidget(LblEclipse);
    line->addStretch(1);
    right->addLayout(line);
    Btn = new QPushButton(QStringLiteral("Отменить"), this);
    Btn->setObjectName(QStringLiteral("Btn"));
    right->addWidget(Btn, 0, Qt::AlignRight);
    lay->addLayout(right, 1);
    Timer = new QTimer(this);
    Timer->setInterval(500);
    // Every half second the dots and the second picture trade places. Image1 is not hidden, only
    // covered, so raise decides which picture is seen.
    connect(Timer, &QTimer::timeout, this, [this] {
        LblEclipse->setVisible(!LblEclipse->isVisible());
        Image2->setVisible(!LblEclipse->isVisible());
        (Image2->isVisible() ? Image2 : Image1)->raise();
        (Image2->isVisible() ? Image2 : Image1)->repaint();
    });
    connect(Btn, &QPushButton::clicked, this, &TFrmCancelWaiting::BtnClick);
    adjustSize();
}

// Only sets the flag; the window stays until the worker ends. The disabled button also marks the
// cancel as sent, and the close, Escape and reject handlers test it to avoid sending it again.
void TFrmCancelWaiting::BtnClick() {
    Btn->setEnabled(false);
    Lbl->setText(QStringLiteral("Завершение запроса к базе данных"));
    Lbl->repaint();
    if (CancelThread)
        CancelThread->Cancel();
}

// The same window serves each request, so the texts, button and pictures changed last time are
// reset here.
void TFrmCancelWaiting::showEvent(QShowEvent *e) {
    Lbl->setText(QStringLiteral("Формирование запроса к базе данных"));
    Btn->setEnabled(true);
    LblEclipse->show();
    Image2->hide();
    Timer->start();
    if (QScreen *s = screen())
        move(s->geometry().center() - rect().center());
    QDialog::showEvent(e);
    repaint();
}

void TFrmCancelWaiting::hideEvent(QHideEvent *e) {
    Timer->stop();
    Image2->hide();
    QDialog::hideEvent(e);
}

void TFrmCancelWaiting::closeEvent(QCloseEvent *e) {
    // The window stays until the worker ends: closing it asks for a cancel.
    if (!CloseAllowed) {
        if (Btn->isEnabled())
            BtnClick();
        e->ignore();
        return;
    }
    QDialog::closeEvent(e);
}

// Escape is not passed to QDialog, which would reject; it becomes at most one cancel request.
void TFrmCancelWaiting::keyPressEvent(QKeyEvent *e) {
    if (e->key() == Qt::Key_Escape) {
        if (Btn->isEnabled())
            BtnClick();
        return;
    }
    QDialog::keyPressEvent(e);
}

// Rejecting would end exec while the worker still runs, so until CloseAllowed is set it only asks
// for a cancel.
void TFrmCancelWaiting::reject() {
    if (!CloseAllowed) {
        if (Btn->isEnabled())
            BtnClick();
        return;
    }
    QDialog::reject();
}

TFrmCancelWaiting *FrmCancelWaiting() {
    // QPointer turns null when the window is deleted, so a later call creates a new one instead of
    // returning a dangling pointer.
    static QPointer<TFrmCancelWaiting> w;
    if (!w) {
        w = new TFrmCancelWaiting();
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, w, &QObject::deleteLater);
    }
    return w;
}
