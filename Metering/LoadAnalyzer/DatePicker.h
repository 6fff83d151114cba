/*
 * Holds the data model behind the interval settings dialog: single intervals, an indexed set of
 * them with its link matrix, and a QObject that gives the five rows names. Callers change bounds
 * through the setters, which do the ordering and copying, and read them back as day numbers. The
 * intervals refer to each other by address, so the set gets its size in the constructor and must
 * not be resized afterwards.
 */
#pragma once
// The intervals of days of the five kinds of chart data (30-minute, daily, monthly, instantaneous,
// readings) with a matrix of automatic dependencies: a changed bound of one interval is copied to
// the intervals linked to it. Stored in a section of the analysis program's settings.
#include <QObject>
#include <vector>

class TRegIniFile;
class QString;

class TDateInterval {
  public:
    const std::vector<TDateInterval *> &Links() const { return FLinks; }
    void AddLink(TDateInterval *slot);
    void RemLink(TDateInterval *slot);
    double Date1() const { return FDate1; }
    double Date2() const { return FDate2; }
    void SetDate1(double x);
    void SetDate2(double x);

  private:
    // Targets of this interval's changes, not owned. The relation has one direction: a link back
    // needs its own entry in the other interval.
    std::vector<TDateInterval *> FLinks;
    double FDate2 = 0;
    double FDate1 = 0;
};

class TDateIntervals {
  public:
    explicit TDateIntervals(int N);
    int Count() const { return static_cast<int>(FDateIntervals.size()); }
    // An index out of range throws std::out_of_range, here and in the getters below.
    TDateInterval &DateInterval(int i) { return FDateIntervals.at(static_cast<size_t>(i)); }
    double GetDate1(int i) const { return FDateIntervals.at(static_cast<size_t>(i)).Date1(); }
    double GetDate2(int i) const { return FDateIntervals.at(static_cast<size_t>(i)).Date2(); }
    bool GetLink(int i, int j) const { return FLinkArr.at(static_cast<size_t>(i)).at(static_cast<size_t>(j)); }
    void SetDate1(int i, double x) { DateInterval(i).SetDate1(x); }
    void SetDate2(int i, double x) { DateInterval(i).SetDate2(x); }
    void SetLink(int i, int j, bool on);
    void LoadIni(TRegIniFile &ini, const QString &Section);
    void SaveIni(TRegIniFile &ini, const QString &Section) const;

  private:
    std::vector<TDateInterval> FDateIntervals;
    std::vector<std::vector<bool>> FLinkArr;
};

// These values are also the row numbers of the dialog and the suffixes of the settings keys
// (Date1_0, Link_0_1), so renumbering would assign stored intervals to other kinds.
enum TDataIntervalIndex { diHhr = 0, diDay = 1, diMon = 2, diMnt = 3, diTbl = 4 };

class TDatePickers : public QObject {
    Q_OBJECT
  public:
    explicit TDatePickers(QObject *owner = nullptr);
    TDateIntervals &Intervals() { return FDateIntervals; }
    TDateInterval &Hhr() { return FDateIntervals.DateInterval(diHhr); }
    TDateInterval &Day() { return FDateIntervals.DateInterval(diDay); }
    TDateInterval &Mon() { return FDateIntervals.DateInterval(diMon); }
    TDateInterval &Mnt() { return FDateIntervals.DateInterval(diMnt); }
    TDateInterval &Tbl() { return FDateIntervals.DateInterval(diTbl); }
    // True when changes of the 30-minute interval are copied to the daily one; the opposite
    // direction is GetLink(1, 0).
    bool LinkHhrDay() const { return FDateIntervals.GetLink(0, 1); }
    bool Link(int i, int j) const { return FDateIntervals.GetLink(i, j); }
    void SetLink(int i, int j, bool on) { FDateIntervals.SetLink(i, j, on); }
    void LoadIni(TRegIniFile &ini, const QString &Section) { FDateIntervals.LoadIni(ini, Section); }
    void SaveIni(TRegIniFile &ini, const QString &Section) const { FDateIntervals.SaveIni(ini, Section); }
    // The interval settings dialog, modal.
    void Edit(QWidget *parent = nullptr);

  private:
    // Must equal the number of TDataIntervalIndex values and the row count of 5 that the dialog's
    // loops use.
    TDateIntervals FDateIntervals{5};
};
