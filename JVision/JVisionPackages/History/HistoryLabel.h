#pragma once
// The mimic object "Историческое значение": a text label showing one statistic of one archived
// parameter over a calendar interval that moves with the clock (the average over the current hour,
// the maximum over the previous day ...). The archive computes the value; a worker thread asks
// for it every polling period in work mode.
#include "History_Main.h"
#include "JVMOI.h"

#include <QTimer>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <pugixml.hpp>
#include <thread>

class QLabel;

// A manual-reset event: stays signalled until reset.
class TManualEvent {
  public:
    void Set();
    void Reset();
    bool IsSet() const;
    void Wait(); // until signalled

  private:
    mutable std::mutex m_;
    std::condition_variable cv_;
    bool set_ = false;
};

struct TLabelValue {
    QString DBAlias;
    int32_t ParamID = 0;
    uint8_t CalcType = 0;
    double Value = 0;
    int32_t ResultCode = 0;
    int32_t SamplesCount = 0;
};

// One request at a time: the label fills FValue, FBegin and FEnd while FReadyEvent is signalled,
// signals FGoEvent and reads the result once FDoneEvent is signalled.
class TLabelThread : public TIntegralReceiver {
  public:
    TLabelThread(); // starts the thread waiting for FGoEvent; FReadyEvent signalled
    ~TLabelThread() override; // tells the thread to stop and joins it

    TDateTime FBegin = 0, FEnd = 0; // local time
    TManualEvent FGoEvent, FBusyEvent, FDoneEvent, FReadyEvent;
    TLabelValue FValue;

    bool CB_GetDBParamsIntegral(const TIntegralRecord *record) override;

  private:
    void Execute();
    std::atomic<bool> terminated_{false};
    TIntegralReceiver *self_ = this; // what the callback's user data points to
    std::thread thread_;
};

class THistoryLabel : public TControl, public IMOScale, public IMOXMLSaveRestore, public IMOAdjust {
    Q_OBJECT
    Q_INTERFACES(IMOScale IMOXMLSaveRestore IMOAdjust)
  public:
    Q_INVOKABLE explicit THistoryLabel(QWidget *owner);
    ~THistoryLabel() override;

    // IMOAdjust
    void SetAdjustMode() override { SwitchWorkMode(false); }
    bool ShowEditWindow(bool creating, int32_t x, int32_t y) override;
    void SetWorkMode() override { SwitchWorkMode(true); }
    // IMOScale
    void SetScale(double scale) override { SetLabelScale(scale); }
    // IMOXMLSaveRestore
    void GetXMLControlData(pugi::xml_node node) override;
    void SetXMLControlData(pugi::xml_node node) override;

    // Settings.
    QString FDBAlias;
    int32_t FDBParamID = 0;
    TPassp FPassport{};
    QString FMeasureUnits;
    uint8_t FCalcValueType = 0;
    uint8_t FIntervalValue = 2;
    uint8_t FIntervalType = 0;
    uint8_t FTotalDidgits = 7;
    uint8_t FDidgitsAfterPoint = 2;
    TColor FBackGroundColor = 0xC0C0C0;
    bool FTransparentBackGround = true;
    uint8_t FHorisontalAlignment = 0;
    uint8_t FVerticalAlignment = 1;
    uint8_t FLabelStyle = 2;
    int32_t FLabelPollingPeriod = 10000;
    bool FShowDetailedHint = true;
    double FLabelValue = 100.0;
    double FScale = 1.0;
    int FBaseFontSize = 8;
    TFont FFont;

    bool FWorkMode = false;

    void SetCalcValueType(uint8_t v) { FCalcValueType = v; }
    void SetIntervalType(uint8_t v) { FIntervalType = v; }
    void SetIntervalValue(uint8_t v) { FIntervalValue = v; }
    void SetTotalDidgits(uint8_t v) { FTotalDidgits = v; }
    void SetDidgitsAfterPoint(uint8_t v) { FDidgitsAfterPoint = v; }
    void SetBackGroundColor(TColor c);
    void SetTransparentBackGround(bool v);
    void SetHorisontalAlignment(uint8_t v);
    void SetVerticalAlignment(uint8_t v);
    void SetLabelStyle(uint8_t v) { FLabelStyle = v & 7; }
    void SetShowDetailedHint(bool v) { FShowDetailedHint = v; }
    void SetLabelPollingPeriod(int32_t ms); // 0 or less ignored; at most 2 147 483 seconds
    void SetLabelFont(const TFont &font);
    void SetLabelScale(double scale);
    void SetLabelValue(double v);
    void ResetCaption();
    QString FormatToStr(double v) const;
    // The request interval at the local time now; false for an interval or type out of range.
    bool CalcRequestBorders(TDateTime now, TDateTime &begin, TDateTime &end) const;
    void SwitchWorkMode(bool work);
    // Passport and unit from the archive; false when the archive does not know the parameter.
    bool GetDBParamSettings();
    QString PassportInfoToStr() const;
    // Settings of src into this label (not the value, not the mode).
    void AssignSettings(const THistoryLabel &src);
    // Forgets a load that stopped early (the settings were changed).
    void SettingsChanged() { FKeptXML.reset(); }

    QString Caption() const;
    QLabel *TextLabel() const { return FText; }
    TLabelThread *Thread() const { return FThread.get(); }
    QTimer &PollingTimer() { return tPollingTimer; }

    // The local time of a request; the clock unless a test sets it.
    static std::function<TDateTime()> NowProvider;

  protected:
    void mouseReleaseEvent(QMouseEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

  private:
    void SetCaption(const QString &text);
    void ShowLabelError(int32_t code);
    QString NamesText() const;
    void ApplyLook();
    void EndThread();
    void NeedUpdateTick();
    void RequestCompletedTick();
    void TakeResult();
    void readSettings(pugi::xml_node root);

    QLabel *FText = nullptr;
    std::unique_ptr<TLabelThread> FThread;
    QTimer tNeedUpdateTimer, tRequestCompletedTimer, tPollingTimer;
    std::unique_ptr<pugi::xml_document> FKeptXML;
};

// Request interval ends as the label's hints and the property form show them
// ("dd-mm-yy hh:nn:ss (ddd)"; a zero time shows the current time).
QString LabelTimeText(TDateTime t);
