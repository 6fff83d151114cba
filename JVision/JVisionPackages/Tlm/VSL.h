#pragma once
// The series set of a telemeasurement chart: one line series per archive parameter, and the
// loader thread that keeps them filled with archive samples for the chart's visible window.
//
// The loader never touches the chart: it takes a snapshot of the window and of the series on the
// main thread, fills staging buffers (each series' Shadow) inside the archive callback, and puts
// the staged points into the series, trims and sorts them on the main thread.
#include "JVMOI.h"
#include "Platform/Chart/Chart.h"

#include <QPointer>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// The label of a sample of the second pass of a repeated local hour (clocks set back).
inline const QString kWinterTimeLabel = QStringLiteral("зимнее время");

struct TVSeriaDef {
    int Key = 0;
    int ParamID = 0;
    QString DBName; // at most 38 characters
    QString Title;
    TColor Color = 0;
    TColor PointerColor = 0xFFFFFF; // 0xFFFFFF: the line colour
    uint8_t PointerStyle = 0;       // 0 rectangle, 2 triangle, 3 upside-down triangle
};

class TVSeriaDefList {
  public:
    void Add(const TVSeriaDef &def) { defs_.push_back(std::make_unique<TVSeriaDef>(def)); }
    int Count() const { return static_cast<int>(defs_.size()); }
    TVSeriaDef *GetVSeriaDef(int i) const { return defs_[static_cast<std::size_t>(i)].get(); }
    void DeleteDef(int i) { defs_.erase(defs_.begin() + i); }
    void Clear() { defs_.clear(); }

  private:
    std::vector<std::unique_ptr<TVSeriaDef>> defs_;
};

// A backward clock change: the local hour [localStart, localEnd) occurs twice; its second pass
// has the UTC times [utcStart, utcEnd). Date-time values.
struct TClockBack {
    double utcStart = 0, utcEnd = 0;
    double localStart = 0, localEnd = 0;
};
// The backward clock changes of the system's time zone between two UTC date-times.
std::vector<TClockBack> clockBacksBetween(double fromUtc, double toUtc);

// Staging buffer of a series, shared with the loader: it outlives a series that the main thread
// removes during a query (removed is set then, and its staged points are dropped).
struct TVSeriaStage {
    platform::chart::SeriesData data{platform::chart::XOrder::None};
    std::atomic<bool> removed{false};
};

class TVSeria {
  public:
    TVSeria(platform::chart::Chart *chart, const TVSeriaDef &def, bool pointsVisible);
    ~TVSeria();
    TVSeria(const TVSeria &) = delete;
    TVSeria &operator=(const TVSeria &) = delete;

    int GetIndex() const { return Key; }
    int GetPar() const { return ParamID; }
    void SetNew(bool v) { New = v; }
    void Show(uint8_t pointSize, bool highlighted, bool setHighlighted);

    platform::chart::ChartSeries *series() const { return series_; }
    QColor fillColor() const { return fill_; }

    int Key = 0;
    int ParamID = 0;
    QString DBName;
    bool New = true;
    std::shared_ptr<TVSeriaStage> Shadow;
    bool Highlighted = false;

  private:
    platform::chart::Chart *chart_;
    platform::chart::ChartSeries *series_;
    QColor fill_;
};

class TVSL : public QObject {
    Q_OBJECT
  public:
    TVSL(platform::chart::Chart *chart, IJVTPR_access4 *archive, QWidget *sqlIndicator, QWidget *chartIndicator,
         const bool *keepRange);
    ~TVSL() override;

    int Count() const { return static_cast<int>(series_.size()); }
    TVSeria *Seria(int i) const;
    int AddSeria(TVSeria *s);
    void DelSeries(int index);
    void DelAllSeries();
    platform::chart::ChartSeries *GetSeries(int index) const;
    void ChangeSeriesSet(int key, TVSeriaDefList &defs);

    bool PointsVisible() const { return pointsVisible_; }
    uint8_t PointSize() const { return pointSize_; }
    void SetPointsVisible(bool v);
    void SetPointSize(uint8_t s);

    // Main thread.
    void CleanSeries();
    void SortSeries();
    void CorrectForSummToWint(const std::vector<TClockBack> &changes);
    void ShowIndicatorSQL();
    void HideIndicatorSQL();
    void ShowIndicatorChart();
    void HideIndicatorChart();
    void DoPointerClick(platform::chart::ChartSeries *series, int valueIndex, QPoint pos);
    // The hint text of a point (empty on failure).
    QString pointHint(platform::chart::ChartSeries *series, int valueIndex) const;

    // Wakes the loader for one cycle when it is suspended.
    void Resume();
    bool RunsQuery() const { return running_.load(); }
    bool Suspended() const;

    std::atomic<bool> DataOK{true};
    bool PointsAdded() const { return pointsAdded_.load(); }

    // The held range of the loader and the number of cycles ended (for the frame and tests).
    double LoadedLeft() const;
    double LoadedRight() const;
    int CyclesDone() const { return cycles_.load(); }

    platform::chart::Chart *chart() const { return chart_; }

  private:
    struct SeriesRef {
        std::shared_ptr<TVSeriaStage> stage;
        QString db;
        int param = 0;
        bool isNew = false;
        bool visible = false;
    };
    struct Snapshot {
        double min = 0, max = 0;
        bool keepRange = false;
        std::vector<SeriesRef> series;
    };
    enum class Apply { Append, Prepend, Replace };
    friend struct TlmSelection;

    void loaderMain();
    void cycle();
    void SelectData(double from, double to, bool intoShadow, bool onlyNew, Apply how);
    void AddData(double from, double to);
    void AddDataLeft(double from, double to);
    void AddDataRight(double from, double to);
    void applyStaged(const std::vector<SeriesRef> &refs, Apply how, const std::vector<TClockBack> &changes,
                     bool correct);
    TVSeria *seriaOfStage(const TVSeriaStage *stage) const;

    platform::chart::Chart *chart_;
    IJVTPR_access4 *archive_;
    QPointer<QWidget> sqlIndicator_;
    QPointer<QWidget> chartIndicator_;
    const bool *keepRange_;
    std::vector<std::unique_ptr<TVSeria>> series_;
    bool pointsVisible_ = true;
    uint8_t pointSize_ = 2;

    // Loader state.
    Snapshot snap_; // the loader's copy for the running cycle
    std::atomic<bool> running_{false};
    std::atomic<bool> pointsAdded_{false};
    std::atomic<int> added_{0};
    std::atomic<int> cycles_{0};
    mutable std::mutex lock_;
    std::condition_variable wake_;
    bool resume_ = false;
    bool suspended_ = true;
    bool terminated_ = false;
    std::atomic<bool> finished_{false};
    double loadedLeft_ = 0, loadedRight_ = 0;
    std::thread loader_;
};
