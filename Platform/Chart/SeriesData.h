#pragma once
// The points of one series: a plain container that needs no chart. A worker thread may fill one
// under its owner's lock while no chart holds it; a chart reads it on the main thread only.
#include <QColor>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace platform::chart {

enum class XOrder { Ascending, None };

// Every value on its way to a chart passes here: NaN, +inf and -inf are no number, carry the code
// 95 and become gaps, so no scale ever follows them.
constexpr int kNoNumberCode = 95;
inline int valueCode(double v) { return std::isfinite(v) ? 0 : kNoNumberCode; }

namespace detail {
// A vector whose first elements can be dropped in amortised constant time: the dropped ones stay
// in front of the storage until they outnumber the kept ones.
template <class T> class Column {
  public:
    using iterator = typename std::vector<T>::iterator;
    using const_iterator = typename std::vector<T>::const_iterator;
    std::size_t size() const { return m_v.size() - m_head; }
    bool empty() const { return m_v.size() == m_head; }
    iterator begin() { return m_v.begin() + static_cast<std::ptrdiff_t>(m_head); }
    iterator end() { return m_v.end(); }
    const_iterator begin() const { return m_v.begin() + static_cast<std::ptrdiff_t>(m_head); }
    const_iterator end() const { return m_v.end(); }
    T &operator[](std::size_t i) { return m_v[m_head + i]; }
    const T &operator[](std::size_t i) const { return m_v[m_head + i]; }
    T &back() { return m_v.back(); }
    const T &back() const { return m_v.back(); }
    T *data() { return m_v.data() + m_head; }
    const T *data() const { return m_v.data() + m_head; }
    void reserve(std::size_t n) { m_v.reserve(m_head + n); }
    void push_back(T v) { m_v.push_back(std::move(v)); }
    iterator insert(const_iterator pos, T v) { return m_v.insert(pos, std::move(v)); }
    iterator erase(const_iterator pos) { return m_v.erase(pos); }
    void resize(std::size_t n) { m_v.resize(m_head + n); }
    void resize(std::size_t n, const T &v) { m_v.resize(m_head + n, v); }
    void assign(std::size_t n, const T &v) {
        m_head = 0;
        m_v.assign(n, v);
    }
    void clear() {
        m_v.clear();
        m_head = 0;
    }
    void swap(Column &other) {
        m_v.swap(other.m_v);
        std::swap(m_head, other.m_head);
    }
    void dropFront(std::size_t n) {
        m_head += std::min(n, size());
        if (m_head == m_v.size()) {
            clear();
        } else if (m_head > 64 && m_head >= size()) {
            m_v.erase(m_v.begin(), m_v.begin() + static_cast<std::ptrdiff_t>(m_head));
            m_head = 0;
        }
    }

  private:
    std::vector<T> m_v;
    std::size_t m_head = 0;
};
} // namespace detail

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
    // Drops the first n points (amortised constant time per point).
    void removeFront(int n);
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

    std::span<const double> xs() const { return {m_x.data(), m_x.size()}; }
    std::span<const double> ys() const { return {m_y.data(), m_y.size()}; }
    // Null flags, one per point, or nullptr while no point is null.
    const std::uint8_t *nullFlags() const { return m_null.empty() ? nullptr : m_null.data(); }
    // The indexes of the null points in ascending order (found again after a change, when first asked).
    std::span<const int> nullIndexes() const;
    // Grows with every change; views compare it to find out whether to repaint.
    std::uint64_t revision() const { return m_revision; }

  private:
    void touch();
    int insertAt(std::size_t pos, double x, double y, bool null, const QString &label, const QColor &color);
    std::size_t sortedPos(double x) const;

    XOrder m_order;
    detail::Column<double> m_x;
    detail::Column<double> m_y;
    detail::Column<std::uint8_t> m_null; // empty while no point is null
    detail::Column<QString> m_label;     // empty while no point has a label
    detail::Column<QColor> m_color;      // empty while no point has a colour
    std::uint64_t m_revision = 0;
    // nullIndexes() as of a revision
    mutable std::vector<int> m_nullIndexes;
    mutable std::uint64_t m_nullIndexesRevision = ~std::uint64_t(0);
    // range cache
    mutable bool m_rangeValid = false;
    mutable double m_minX = 0, m_maxX = 0, m_minY = 0, m_maxY = 0, m_minYv = 0, m_maxYv = 0;
    mutable bool m_hasValue = false;
};

} // namespace platform::chart
