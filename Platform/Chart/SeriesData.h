#pragma once
// The points of one series: a plain container that needs no chart. A worker thread may fill one
// under its owner's lock while no chart holds it; a chart reads it on the main thread only.
#include <QColor>
#include <QString>

#include <cstdint>
#include <vector>

namespace platform::chart {

enum class XOrder { Ascending, None };

class SeriesData {
  public:
    explicit SeriesData(XOrder order = XOrder::Ascending) : m_order(order) {}

    XOrder order() const { return m_order; }
    // Changing to Ascending sorts the points.
    void setOrder(XOrder order);

    int count() const { return static_cast<int>(m_x.size()); }
    bool isEmpty() const { return m_x.empty(); }
    void reserve(int n);

    // Returns the index the point got (kept sorted when the order is Ascending).
    // A Y that is not finite makes a null point.
    int add(double x, double y, const QString &label = {}, const QColor &color = {});
    int addNull(double x, const QString &label = {});
    // Inserts at an index (clamped); with Ascending order the point goes to its sorted place instead.
    int insert(int index, double x, double y, const QString &label = {}, const QColor &color = {});
    void remove(int index);
    void clear();
    void assign(const SeriesData &other);

    double x(int i) const { return m_x[static_cast<std::size_t>(i)]; }
    double y(int i) const { return m_y[static_cast<std::size_t>(i)]; }
    bool isNull(int i) const { return !m_null.empty() && m_null[static_cast<std::size_t>(i)]; }
    QString label(int i) const;
    QColor color(int i) const; // invalid: the series colour
    bool hasLabels() const { return !m_label.empty(); }

    void setX(int i, double x);
    void setY(int i, double y); // not finite: the point becomes null
    void setNull(int i, bool null);
    void setLabel(int i, const QString &label);
    void setColor(int i, const QColor &color);

    // Index of the point at exactly x, or -1.
    int indexOfX(double x) const;
    // First index whose X is at least x (binary search when sorted); count() when none.
    int lowerBound(double x) const;
    // First index whose X is above x; count() when none.
    int upperBound(double x) const;
    void sortByX();

    // Ranges; with includeNulls false the null points are left out. False when there is no point.
    bool xRange(double &lo, double &hi) const;
    bool yRange(double &lo, double &hi, bool includeNulls = true) const;
    double minX() const;
    double maxX() const;
    double minY() const;
    double maxY() const;

    const std::vector<double> &xs() const { return m_x; }
    const std::vector<double> &ys() const { return m_y; }
    // Null flags, one per point, or nullptr while no point is null.
    const std::uint8_t *nullFlags() const { return m_null.empty() ? nullptr : m_null.data(); }
    // Grows with every change; views compare it to find out whether to repaint.
    std::uint64_t revision() const { return m_revision; }

  private:
    void touch();
    int insertAt(std::size_t pos, double x, double y, bool null, const QString &label, const QColor &color);
    std::size_t sortedPos(double x) const;

    XOrder m_order;
    std::vector<double> m_x;
    std::vector<double> m_y;
    std::vector<std::uint8_t> m_null; // empty while no point is null
    std::vector<QString> m_label;     // empty while no point has a label
    std::vector<QColor> m_color;      // empty while no point has a colour
    std::uint64_t m_revision = 0;
    // range cache
    mutable bool m_rangeValid = false;
    mutable double m_minX = 0, m_maxX = 0, m_minY = 0, m_maxY = 0, m_minYv = 0, m_maxYv = 0;
    mutable bool m_hasValue = false;
};

} // namespace platform::chart
