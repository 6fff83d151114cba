#pragma once
// The report button TRpsButton: a speed button on a mimic that has the report builder form the
// chosen report (in a worker thread, TthrdBuildRp) and then show, print and/or export it. The
// package state it shares with the worker and the settings dialog lives here too.
#include "JVMOI.h"
#include "JVSpeedButton.h"

#include <QDateTime>
#include <QPointer>
#include <QString>
#include <atomic>
#include <functional>

class QTimer;
class TthrdBuildRp;

namespace reports {

inline constexpr TGUID kRpsButtonClassId = TGUID::parse("{4C858CD6-943E-442A-8878-A401622C3DA3}");
inline const QString kErrorCaption = QStringLiteral("Reports.so - Ошибка!");

// What the package keeps between the registration with a host and DEINITMOBPL.
struct TPackageState {
    TJVControl *Host = nullptr;
    QString ProjectFileName;
    // The report builder's application window (0 none): written by the worker, read by the timer.
    std::atomic<qint64> BuilderWindow{0};
    // The one-second foreground timer of the running build (main thread), null when none runs.
    QTimer *Timer = nullptr;
    // The worker of the running build, null when none runs.
    TthrdBuildRp *Worker = nullptr;
    // The server program; empty for the registered one (else the HMI folder's JReports).
    QString ServerProgram;
    // The clock of the export names.
    std::function<QDateTime()> Clock = [] { return QDateTime::currentDateTime(); };
    // Raises a foreign window by its id; the X11 one by default, nothing elsewhere.
    std::function<void(qint64)> RaiseWindow;
};
TPackageState &State();

// The project folder with a trailing "/", empty without a project.
QString ProjectFolder();
// "JReports/Templates/<GUID without braces>.xml" of the project.
QString TemplateFileOf(const TGUID &id);
QString ReportsListFile();
// The export file name: unchanged without date and time, else the extension removed, then
// " dd_mm_yyyy" and/or " hh_nn_ss" and ".xls" appended.
QString ExportFileName(const QString &fileName, bool addDate, bool addTime, const QDateTime &now);

// The HMI's main window (the top dock site's window), else the active window.
QWidget *HmiMainWindow();
// An error box of the package owned by the HMI's main window, shown on the main thread; the
// calling thread waits until it is closed.
void ShowError(const QString &text);

// The registration: with a host the host and its project are taken first.
bool RegisterAllReportsClasses(TRegisterMOClassProc registerProc, TJVControl *host);
// Ends a running build and forgets the host and the project.
void ReleasePackage();
// One tick of the foreground timer: raises the report builder's window while the HMI is the
// active application; true when it asked for that.
bool ForegroundTick();

} // namespace reports

class TRpsButton : public TSpeedButtonControl,
                   public IMOAdjust,
                   public IMOProperties,
                   public IMOFormTransparency,
                   public IMOResize {
    Q_OBJECT
    Q_INTERFACES(IMOAdjust IMOProperties IMOFormTransparency IMOResize)
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(bool ShowHint READ ShowHint WRITE SetShowHint)
    Q_PROPERTY(QString Hint READ Hint WRITE SetHint)
    Q_PROPERTY(TFont Font READ Font WRITE SetFont)
    Q_PROPERTY(int PBaseFontSize READ PBaseFontSize WRITE SetPBaseFontSize)
    Q_PROPERTY(bool Flat READ Flat WRITE SetFlat)
    Q_PROPERTY(bool Transparent READ Transparent WRITE SetTransparent)
    Q_PROPERTY(QString PRpGUID READ PRpGUIDText WRITE SetPRpGUIDText)
    Q_PROPERTY(QString PRpName MEMBER PRpName)
    Q_PROPERTY(bool PShowFormedRp MEMBER PShowFormedRp)
    Q_PROPERTY(bool PPrintFormedRp MEMBER PPrintFormedRp)
    Q_PROPERTY(bool PExp2XLS MEMBER PExp2XLS)
    Q_PROPERTY(QString PXLSFileName MEMBER PXLSFileName)
    Q_PROPERTY(bool PXLSFileAddDate MEMBER PXLSFileAddDate)
    Q_PROPERTY(bool PXLSFileAddTime MEMBER PXLSFileAddTime)
    Q_PROPERTY(bool PXLSOpenDoc MEMBER PXLSOpenDoc)

  public:
    Q_INVOKABLE explicit TRpsButton(QWidget *owner);
    ~TRpsButton() override;

    TGUID PRpGUID;
    QString PRpName;
    bool PShowFormedRp = true;
    bool PPrintFormedRp = false;
    bool PExp2XLS = false;
    QString PXLSFileName;
    bool PXLSFileAddDate = false;
    bool PXLSFileAddTime = false;
    bool PXLSOpenDoc = true;

    QString Caption() const { return caption_; }
    void SetCaption(const QString &v);
    bool ShowHint() const { return showHint_; }
    void SetShowHint(bool v);
    QString Hint() const { return hint_; }
    void SetHint(const QString &v);
    TFont Font() const { return font_; }
    void SetFont(const TFont &v);
    int PBaseFontSize() const { return baseFontSize_; }
    void SetPBaseFontSize(int v);
    bool Flat() const { return flat_; }
    void SetFlat(bool v);
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool v);
    QString PRpGUIDText() const { return PRpGUID.toString(); }
    void SetPRpGUIDText(const QString &v);

    double Scale() const { return scale_; }
    bool AlphaBlend() const { return alphaBlend_; }
    uint8_t AlphaBlendValue() const { return alphaBlendValue_; }
    bool Building() const { return building_; }

    // The button's click: forms the report as its properties ask (returns when the build is over).
    void Click() override;

    // IMOAdjust
    void SetAdjustMode() override {}
    bool ShowEditWindow(bool adding, int32_t x, int32_t y) override;
    void SetWorkMode() override {}
    // IMOProperties
    void GetPublishedMOPropList(TMOPropList &) override {}
    void GetStoredMOPropList(TMOPropList &list) override;
    void AfterRestoreProperties(bool) override {}
    // IMOFormTransparency
    void AlphaBlendChanged(bool enabled, uint8_t value) override;
    // IMOResize
    void BaseSizeChanged(int32_t, int32_t) override {}
    void ScaleChanged(double scale) override;

  protected:
    void paintEvent(QPaintEvent *) override;

  private:
    void applyFontSize();
    void updateHint();

    QString caption_ = QStringLiteral("Рапорт");
    bool showHint_ = true;
    QString hint_ = QStringLiteral("Сформировать рапорт");
    TFont font_;
    int baseFontSize_ = 8;
    bool flat_ = false;
    bool transparent_ = false;
    double scale_ = 1.0;
    bool alphaBlend_ = false;
    uint8_t alphaBlendValue_ = 222;
    bool building_ = false;
};
