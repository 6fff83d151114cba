/*
 * Puts a report button on a mimic and runs the build its click asks for. Registration stores the
 * host and its project file in the package state, and the folder and template helpers build their
 * paths from it, so it has to come first. A click copies the button's settings into a job, hands
 * it to a worker thread and stays in a nested event loop until the build ends, with the visible
 * windows disabled. The worker is reachable through the same state, which lets the package release
 * abort a running build.
 */
#include "RpsButton.h"

#include "BuildRp.h"
#include "RpsButtonCfg.h"

#include "CommonUnits/XmlText.h"
#include "Platform/Gdi/Gdi.h"
#include "Platform/Log.h"
#include "Platform/MainThread.h"
#include "Platform/MessageBox.h"

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QTimer>
#include <QWindow>
#include <cmath>
#include <pugixml.hpp>

namespace reports {

TPackageState &State() {
    static TPackageState state;
    return state;
}

// The project file "/prj/a/main" gives "/prj/a/". Without a project the result is empty, so names
// built on it become relative to the current directory.
QString ProjectFolder() {
    const QString &file = State().ProjectFileName;
    return file.isEmpty() ? QString() : QFileInfo(file).absolutePath() + "/";
}

QString TemplateFileOf(const TGUID &id) {
    // Made from the parsed GUID only, so a mimic's text cannot name another file.
    return ProjectFolder() + "JReports/Templates/" + id.toString().mid(1, 36) + ".xml";
}

QString ReportsListFile() {
    return ProjectFolder() + "JReports/Templates/ReportsList.xml";
}

QString ExportFileName(const QString &fileName, bool addDate, bool addTime, const QDateTime &now) {
    if (!addDate && !addTime)
        return fileName;
    QString base = fileName;
    const qsizetype dot = base.lastIndexOf('.');
    const qsizetype slash = std::max(base.lastIndexOf('/'), base.lastIndexOf('\\'));
    // A dot starts an extension only after the last separator: "/a.b/Result" keeps its folder name
    // whole, and with neither dot nor slash both indexes are -1 and nothing is cut. With the time
    // alone, "/r/Result.xls" at 14:05:09 becomes "/r/Result 14_05_09.xls".
    if (dot > slash)
        base.truncate(dot);
    if (addDate)
        base += " " + now.toString(QStringLiteral("dd_MM_yyyy"));
    if (addTime)
        base += " " + now.toString(QStringLiteral("HH_mm_ss"));
    return base + ".xls";
}

QWidget *HmiMainWindow() {
    if (TJVControl *host = State().Host)
        if (auto *sites = host->GetInterface<IJVDockSites>())
            if (QWidget *top = sites->GetTopDockSite())
                return top->window();
    return QApplication::activeWindow();
}

void ShowError(const QString &text) {
    platform::runOnMainThread([&] {
        QWidget *owner = HmiMainWindow();
        // The HMI's windows are disabled while a report is built; the box over them is not.
        const bool disabled = owner && !owner->isEnabled();
        if (disabled)
            owner->setEnabled(true);
        platform::showMessageBox(kErrorCaption, text, platform::MessageIcon::Error, platform::MessageButtons::Ok,
                                 owner);
        if (disabled && owner)
            owner->setEnabled(false);
    });
}

namespace {

void RaiseX11Window(qint64 id) {
    if (!id || QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    if (QWindow *w = QWindow::fromWinId(static_cast<WId>(id))) {
        w->raise();
        w->requestActivate();
        delete w; // a foreign window: the native one stays
    }
}

QIcon ClassIcon() {
    QImage image(24, 24, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the image is turned into a pixmap.
        QPainter painter(&image);
        platform::gdi::PainterCanvas c(painter);
        using namespace platform::color;
        c.SetPen({clBlack});
        c.SetBrushColor(clWhite);
        c.Rectangle(4, 2, 20, 22);
        c.SetPenColor(clNavy);
        for (int y = 6; y < 20; y += 3) {
            c.MoveTo(7, y);
            c.LineTo(17, y);
        }
        c.SetPenColor(clBlack);
        c.SetBrushColor(clLime);
        c.Rectangle(13, 14, 19, 20);
    }
    return QIcon(QPixmap::fromImage(image));
}

} // namespace

bool ForegroundTick() {
    const qint64 id = State().BuilderWindow;
    // When the HMI is not the active application, the operator has moved to another program, and
    // raising the builder's window would cover it.
    if (!id || QGuiApplication::applicationState() != Qt::ApplicationActive)
        return false;
    if (State().RaiseWindow)
        State().RaiseWindow(id);
    else
        RaiseX11Window(id);
    return true;
}

bool RegisterAllReportsClasses(TRegisterMOClassProc registerProc, TJVControl *host) {
    if (host) {
        // The host is kept even when a later check fails. A call without a host skips this block
        // and leaves the stored host and project as they were.
        State().Host = host;
        auto *info = host->GetInterface<IJVProjectInfo>();
        if (!info)
            return false;
        QString file;
        info->GetProjectFileName(file);
        State().ProjectFileName = file;
        if (file.isEmpty())
            return false;
    }
    if (!registerProc)
        return false;
    const QIcon icon = ClassIcon();
    registerProc(kRpsButtonClassId, &TRpsButton::staticMetaObject, QStringLiteral("Кнопка формирования рапорта"),
                 QStringLiteral("Кнопка формирования рапорта"), &icon, QStringLiteral("Рапорта"));
    return true;
}

// A build may be running at this point, with Click() waiting in its nested loop further down the
// stack. This only aborts the worker and waits for it; clearing the Worker pointer and deleting
// the object stay with Click().
void ReleasePackage() {
    TPackageState &s = State();
    if (s.Worker) {
        s.Worker->Abort();
        // The worker may wait for a call it handed to the main thread.
        platform::waitServing([&] { return !s.Worker || s.Worker->isFinished(); });
    }
    s.Host = nullptr;
    s.ProjectFileName.clear();
    s.BuilderWindow = 0;
}

} // namespace reports

TRpsButton::TRpsButton(QWidget *owner) : TSpeedButtonControl(owner) {
    // The default path is fixed when the button is created, so the project must be registered by
    // then; otherwise the name is relative.
    PXLSFileName = reports::ProjectFolder() + "JReports/Results/Result.xls";
    resize(75, 25);
    updateHint();
}

TRpsButton::~TRpsButton() = default;

void TRpsButton::SetCaption(const QString &v) {
    caption_ = v;
    update();
}

void TRpsButton::SetShowHint(bool v) {
    showHint_ = v;
    updateHint();
}

void TRpsButton::SetHint(const QString &v) {
    hint_ = v;
    updateHint();
}

void TRpsButton::updateHint() {
    setToolTip(showHint_ ? hint_ : QString());
}

void TRpsButton::SetFont(const TFont &v) {
    font_ = v;
    update();
}

void TRpsButton::SetPBaseFontSize(int v) {
    baseFontSize_ = v;
    applyFontSize();
}

// The size is worked out from the unscaled base, so repeated scale changes do not add up their
// rounding: base 8 at scale 1.3 gives 10.4, cut to 10, and back at scale 1.0 it is 8 again.
void TRpsButton::applyFontSize() {
    font_.Size = static_cast<int>(std::trunc(baseFontSize_ * scale_));
    update();
}

void TRpsButton::SetFlat(bool v) {
    flat_ = v;
    update();
}

void TRpsButton::SetTransparent(bool v) {
    transparent_ = v;
    update();
}

// Text that does not parse gives a default GUID; a click then looks for the template of that GUID
// and reports it missing when there is none.
void TRpsButton::SetPRpGUIDText(const QString &v) {
    PRpGUID = TGUID::fromString(v).value_or(TGUID());
}

void TRpsButton::GetStoredMOPropList(TMOPropList &list) {
    static const char *const props[][2] = {
        {"Caption", "Текст"},
        {"ShowHint", "Показывать подсказку"},
        {"Hint", "Подсказка"},
        {"Font", "Шрифт"},
        {"PBaseFontSize", "Размер шрифта"},
        {"Flat", "Плоская"},
        {"Transparent", "Прозрачная"},
        {"PRpGUID", "Идентификатор рапорта"},
        {"PRpName", "Имя рапорта"},
        {"PShowFormedRp", "Показать рапорт"},
        {"PPrintFormedRp", "Напечатать рапорт"},
        {"PExp2XLS", "Экспортировать рапорт в Microsoft Excel"},
        {"PXLSFileName", "Имя результирующего файла Microsoft Excel"},
        {"PXLSFileAddDate", "Пристыковывать дату к названию файла Microsoft Excel"},
        {"PXLSFileAddTime", "Пристыковывать время к названию файла Microsoft Excel"},
        {"PXLSOpenDoc", "Открывать результирующий файл Microsoft Excel"},
    };
    for (const auto &p : props)
        list.AddProp(QString::fromUtf8(p[0]), QString::fromUtf8(p[1]));
}

void TRpsButton::AlphaBlendChanged(bool enabled, uint8_t value) {
    alphaBlend_ = enabled;
    alphaBlendValue_ = value;
}

void TRpsButton::ScaleChanged(double scale) {
    scale_ = scale;
    applyFontSize();
}

bool TRpsButton::ShowEditWindow(bool, int32_t x, int32_t y) {
    TfrmRpsButtonCfg dlg(this, window());
    // The dialog's constructor has already reported a list that fails to read, so nothing more is
    // shown.
    if (!dlg.ListRead())
        return false;
    dlg.move(x, y);
    JVMOI::BringFormToDisplay(&dlg);
    // True only for OK with a real difference: a font picked before Cancel marks the dialog
    // changed, but the button has not received it.
    return dlg.exec() == QDialog::Accepted && dlg.Changed();
}

void TRpsButton::Click() {
    using namespace reports;
    // The nested loop below keeps delivering events, so a second call can arrive before the first
    // has returned.
    if (building_)
        return;
    const QString templateFile = TemplateFileOf(PRpGUID);
    if (!QFile::exists(templateFile)) {
        ShowError("Для рапорта '" + PRpName + "' не найден файл шаблона!");
        return;
    }
    // The name follows the template's from this click on; a template that does not read keeps it.
    pugi::xml_document doc;
    std::string error;
    if (loadXmlFile(doc, QFile::encodeName(templateFile).toStdString(), error) && doc.document_element())
        PRpName = QString::fromUtf8(doc.document_element().attribute("Name").value());

    TRpsBuildJob job;
    job.ProjectFile = State().ProjectFileName;
    job.RpGUID = PRpGUID;
    job.RpName = PRpName;
    job.ShowFormedRp = PShowFormedRp;
    job.PrintFormedRp = PPrintFormedRp;
    job.Exp2XLS = PExp2XLS;
    job.XLSFileName = PXLSFileName;
    job.XLSFileAddDate = PXLSFileAddDate;
    job.XLSFileAddTime = PXLSFileAddTime;
    job.XLSOpenDoc = PXLSOpenDoc;
    job.ServerProgram = State().ServerProgram;
    QWidget *main = HmiMainWindow();
    job.HmiWindow = main ? static_cast<qint64>(main->winId()) : 0;

    // Only windows that are enabled now are recorded, so one already disabled for another reason
    // stays so afterwards. QPointer covers windows destroyed while the loop runs.
    QList<QPointer<QWidget>> disabled;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isWindow() && w->isVisible() && w->isEnabled()) {
            w->setEnabled(false);
            disabled << w;
        }
    building_ = true;
    // The button itself may be destroyed in the nested loop, so after it the members are touched
    // only when this pointer is still set.
    QPointer<TRpsButton> self(this);
    auto *worker = new TthrdBuildRp(std::move(job));
    auto *timer = new QTimer;
    State().Timer = timer;
    State().Worker = worker;
    QObject::connect(timer, &QTimer::timeout, timer, [] { ForegroundTick(); });
    QEventLoop loop;
    // The loop belongs to the main thread and is the connection's context, so this runs there as a
    // queued call, where widgets may be touched, and not in the worker.
    QObject::connect(worker, &QThread::finished, &loop, [&, self] {
        worker->Finished = true;
        if (self)
            self->setEnabled(true);
        loop.quit();
    });
    setEnabled(false);
    worker->start();
    // An exception must not skip the cleanup below, or the windows would stay disabled and the
    // thread would not be joined.
    try {
        if (!worker->Finished)
            loop.exec();
    } catch (...) {
        platform::log::error("Reports: an error while the report was built");
    }
    State().Timer = nullptr;
    delete timer;
    // The loop also ends when the program quits: the build is then cut short. The worker may wait
    // for a call it handed to the main thread, so those are served while it is joined.
    if (!worker->Finished)
        worker->Abort();
    platform::waitServing([worker] { return worker->isFinished(); });
    worker->wait();
    State().Worker = nullptr;
    delete worker;
    for (const QPointer<QWidget> &w : disabled)
        if (w)
            w->setEnabled(true);
    if (self) {
        building_ = false;
        setEnabled(true);
    }
    // The builder's window may have taken the focus, so the HMI is brought back to the front.
    if (QWidget *m = HmiMainWindow()) {
        m->raise();
        m->activateWindow();
    }
}

void TRpsButton::paintEvent(QPaintEvent *) { PaintSpeedButton(flat_, transparent_, font_, caption_); }
