/*
 * Keeps a series as parallel columns: X and Y hold an entry for each point, while the null, label
 * and colour columns are either empty or exactly as long as X. New points go through insertAt,
 * after sortedPos has picked the place when the order is Ascending. Changes to the points end in
 * touch(), which raises the revision and drops the cached ranges. Reading is lazy: minX() rebuilds
 * the ranges and nullIndexes() rebuilds its list only when a change has made them stale, both
 * inside const methods through mutable fields.
 */
#include "SeriesData.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace platform::chart {

// Must follow a change to a column: nullIndexes() compares this revision with the one it was built
// for, and the range getters trust m_rangeValid.
void SeriesData::touch() {
    ++m_revision;
    m_rangeValid = false;
}

void SeriesData::setOrder(XOrder order) {
    m_order = order;
    if (order == XOrder::Ascending)
        sortByX();
}

void SeriesData::reserve(int n) {
    if (n > 0) {
        m_x.reserve(static_cast<std::size_t>(n));
        m_y.reserve(static_cast<std::size_t>(n));
    }
}

// Gives the insertion place after any points of equal X, so duplicates keep their order of
// arrival. The size of the column means append, which is also the answer for an unsorted series.
// Testing the last X first spares the search when points arrive in order.
std::size_t SeriesData::sortedPos(double x) const {
    if (m_order != XOrder::Ascending || m_x.empty() || x >= m_x.back())
        return m_x.size();
    return static_cast<std::size_t>(std::upper_bound(m_x.begin(), m_x.end(), x) - m_x.begin());
}

// Expects pos between 0 and the count. A Y that is not finite is stored as 0 with the null flag
// set, so the Y column itself holds a plain number there.
int SeriesData::insertAt(std::size_t pos, double x, double y, bool null, const QString &label, const QColor &color) {
    if (valueCode(y) != 0) {
        null = true;
        y = 0;
    }
    const bool append = pos == m_x.size();
    // Appending keeps the cached range up to date.
    if (append && m_rangeValid) {
        // A valid range over no points comes from minX() on an empty series, which also cleared
        // m_hasValue, so the first point sets the limits instead of widening stale ones.
        if (m_x.empty()) {
            m_minX = m_maxX = x;
            m_minY = m_maxY = y;
        } else {
            m_minX = std::min(m_minX, x);
            m_maxX = std::max(m_maxX, x);
            m_minY = std::min(m_minY, y);
            m_maxY = std::max(m_maxY, y);
        }
        // Null points widen only the limits above; the pair ending in v covers points with a
        // value.
        if (!null) {
            if (!m_hasValue) {
                m_minYv = m_maxYv = y;
                m_hasValue = true;
            } else {
                m_minYv = std::min(m_minYv, y);
                m_maxYv = std::max(m_maxYv, y);
            }
        }
    }
    const auto it = static_cast<std::ptrdiff_t>(pos);
    m_x.insert(m_x.begin() + it, x);
    m_y.insert(m_y.begin() + it, y);
    // The count before this point. An optional column that starts now is first filled to that
    // length: if the fourth point is the first with a label, three empty labels go in before it.
    const std::size_t before = m_x.size() - 1;
    if (null || !m_null.empty()) {
        m_null.resize(before, 0);
        m_null.insert(m_null.begin() + it, null ? 1 : 0);
    }
    if (!label.isEmpty() || !m_label.empty()) {
        m_label.resize(before);
        m_label.insert(m_label.begin() + it, label);
    }
    if (color.isValid() || !m_color.empty()) {
        m_color.resize(before);
        m_color.insert(m_color.begin() + it, color);
    }
    // Read before touch(), which clears the flag. Only an append updated the limits above, so an
    // insertion further forward leaves them to be rebuilt.
    const bool keep = append && m_rangeValid;
    touch();
    m_rangeValid = keep;
    return static_cast<int>(pos);
}

int SeriesData::add(double x, double y, const QString &label, const QColor &color) {
    return insertAt(sortedPos(x), x, y, false, label, color);
}

int SeriesData::addNull(double x, const QString &label) { return insertAt(sortedPos(x), x, 0, true, label, {}); }

int SeriesData::insert(int index, double x, double y, const QString &label, const QColor &color) {
    // Ascending order ignores the index. Otherwise it is clamped: with 3 points, -1 becomes 0 and
    // 10 becomes 3.
    std::size_t pos = m_order == XOrder::Ascending
                          ? sortedPos(x)
                          : static_cast<std::size_t>(std::clamp(index, 0, count()));
    return insertAt(pos, x, y, false, label, color);
}

void SeriesData::remove(int index) {
    if (index < 0 || index >= count())
        return;
    const auto it = static_cast<std::ptrdiff_t>(index);
    m_x.erase(m_x.begin() + it);
    m_y.erase(m_y.begin() + it);
    if (!m_null.empty())
        m_null.erase(m_null.begin() + it);
    if (!m_label.empty())
        m_label.erase(m_label.begin() + it);
    if (!m_color.empty())
        m_color.erase(m_color.begin() + it);
    touch();
}

void SeriesData::removeFront(int n) {
    if (n <= 0 || isEmpty())
        return;
    const auto k = static_cast<std::size_t>(std::min(n, count()));
    m_x.dropFront(k);
    m_y.dropFront(k);
    if (!m_null.empty())
        m_null.dropFront(k);
    if (!m_label.empty())
        m_label.dropFront(k);
    if (!m_color.empty())
        m_color.dropFront(k);
    touch();
}

void SeriesData::clear() {
    m_x.clear();
    m_y.clear();
    m_null.clear();
    m_label.clear();
    m_color.clear();
    touch();
}

// Takes over the points and their order but not the revision: this object's own counter moves on,
// so a view comparing it sees the change.
void SeriesData::assign(const SeriesData &other) {
    if (&other == this)
        return;
    m_x = other.m_x;
    m_y = other.m_y;
    m_null = other.m_null;
    m_label = other.m_label;
    m_color = other.m_color;
    m_order = other.m_order;
    touch();
}

// The span points into the cached vector, so its contents hold only until the list is rebuilt
// after a change.
std::span<const int> SeriesData::nullIndexes() const {
    if (m_nullIndexesRevision != m_revision) {
        m_nullIndexes.clear();
        const std::uint8_t *f = m_null.data();
        const std::size_t n = m_null.size();
        std::size_t i = 0;
#ifdef __SSE2__
        // sixteen flags at a time: most are clear
        const __m128i zero = _mm_setzero_si128();
        for (; i + 16 <= n; i += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(f + i));
            // The comparison marks zero bytes, so the inverted mask has a bit per set flag; 0xffff
            // removes the upper bits the inversion turned on. Flags 2 and 5 of the block at 16
            // give mask 36: index 18 is pushed, m &= m - 1 leaves 32, then 21 follows.
            for (unsigned m = ~static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, zero))) & 0xffffu; m;
                 m &= m - 1)
                m_nullIndexes.push_back(static_cast<int>(i + static_cast<std::size_t>(__builtin_ctz(m))));
        }
#endif
        for (; i < n; ++i)
            if (f[i])
                m_nullIndexes.push_back(static_cast<int>(i));
        m_nullIndexesRevision = m_revision;
    }
    return {m_nullIndexes.data(), m_nullIndexes.size()};
}

QString SeriesData::label(int i) const {
    return m_label.empty() || i < 0 || i >= count() ? QString() : m_label[static_cast<std::size_t>(i)];
}

QColor SeriesData::color(int i) const {
    return m_color.empty() || i < 0 || i >= count() ? QColor() : m_color[static_cast<std::size_t>(i)];
}

// In Ascending order the point may move, so i can name another point afterwards. touch() comes
// first because sortByX() returns without it when the order still holds.
void SeriesData::setX(int i, double x) {
    if (i < 0 || i >= count())
        return;
    m_x[static_cast<std::size_t>(i)] = x;
    touch();
    if (m_order == XOrder::Ascending)
        sortByX();
}

// A value that is not finite only sets the null flag and leaves the stored Y as it was.
void SeriesData::setY(int i, double y) {
    if (i < 0 || i >= count())
        return;
    if (valueCode(y) != 0) {
        setNull(i, true);
        return;
    }
    m_y[static_cast<std::size_t>(i)] = y;
    touch();
}

void SeriesData::setNull(int i, bool null) {
    if (i < 0 || i >= count())
        return;
    if (m_null.empty()) {
        if (!null)
            return;
        m_null.assign(m_x.size(), 0);
    }
    m_null[static_cast<std::size_t>(i)] = null ? 1 : 0;
    touch();
}

void SeriesData::setLabel(int i, const QString &label) {
    if (i < 0 || i >= count())
        return;
    if (m_label.empty()) {
        if (label.isEmpty())
            return;
        m_label.resize(m_x.size());
    }
    m_label[static_cast<std::size_t>(i)] = label;
    touch();
}

void SeriesData::setColor(int i, const QColor &color) {
    if (i < 0 || i >= count())
        return;
    if (m_color.empty())
        m_color.resize(m_x.size());
    m_color[static_cast<std::size_t>(i)] = color;
    touch();
}

int SeriesData::indexOfX(double x) const {
    if (m_order == XOrder::Ascending) {
        auto it = std::lower_bound(m_x.begin(), m_x.end(), x);
        return it != m_x.end() && *it == x ? static_cast<int>(it - m_x.begin()) : -1;
    }
    auto it = std::find(m_x.begin(), m_x.end(), x);
    return it != m_x.end() ? static_cast<int>(it - m_x.begin()) : -1;
}

// With X 1, 3, 3, 5, a search for 3 gives 1 here and 3 from upperBound. Unsorted points are
// scanned from the front, so later ones may still be smaller: 5, 1, 3 gives 0.
int SeriesData::lowerBound(double x) const {
    if (m_order == XOrder::Ascending)
        return static_cast<int>(std::lower_bound(m_x.begin(), m_x.end(), x) - m_x.begin());
    for (std::size_t i = 0; i < m_x.size(); ++i)
        if (m_x[i] >= x)
            return static_cast<int>(i);
    return count();
}

int SeriesData::upperBound(double x) const {
    if (m_order == XOrder::Ascending)
        return static_cast<int>(std::upper_bound(m_x.begin(), m_x.end(), x) - m_x.begin());
    for (std::size_t i = 0; i < m_x.size(); ++i)
        if (m_x[i] > x)
            return static_cast<int>(i);
    return count();
}

void SeriesData::sortByX() {
    if (std::is_sorted(m_x.begin(), m_x.end()))
        return;
    std::vector<std::size_t> idx(m_x.size());
    std::iota(idx.begin(), idx.end(), 0);
    // idx[k] becomes the old index of the point that ends at k: X 3, 1, 2 gives 1, 2, 0. Stable
    // sorting keeps points of equal X in their order. The comparison reads m_x, so no column may
    // move until it is done.
    std::stable_sort(idx.begin(), idx.end(), [this](std::size_t a, std::size_t b) { return m_x[a] < m_x[b]; });
    auto permute = [&idx](auto &v) {
        // An unused optional column stays empty; idx would reach past its end.
        if (v.empty())
            return;
        std::remove_reference_t<decltype(v)> out;
        out.reserve(v.size());
        for (std::size_t i : idx)
            out.push_back(std::move(v[i]));
        v.swap(out);
    };
    permute(m_x);
    permute(m_y);
    permute(m_null);
    permute(m_label);
    permute(m_color);
    touch();
}

bool SeriesData::xRange(double &lo, double &hi) const {
    if (m_x.empty())
        return false;
    // Called to refresh the cache, not for its result.
    minX();
    lo = m_minX;
    hi = m_maxX;
    return true;
}

bool SeriesData::yRange(double &lo, double &hi, bool includeNulls) const {
    if (m_x.empty())
        return false;
    minX();
    if (includeNulls) {
        lo = m_minY;
        hi = m_maxY;
        return true;
    }
    // Points exist but all are null: lo and hi stay untouched.
    if (!m_hasValue)
        return false;
    lo = m_minYv;
    hi = m_maxYv;
    return true;
}

// Rebuilds all the limits at once, which is why the other getters call it first. With Y 5, a null
// stored as 0, and 7, the full range is 0 to 7 and the range of values 5 to 7. An empty series is
// marked valid too and reports 0.
double SeriesData::minX() const {
    if (!m_rangeValid) {
        m_hasValue = false;
        if (!m_x.empty()) {
            auto [mnx, mxx] = std::minmax_element(m_x.begin(), m_x.end());
            m_minX = *mnx;
            m_maxX = *mxx;
            auto [mny, mxy] = std::minmax_element(m_y.begin(), m_y.end());
            m_minY = *mny;
            m_maxY = *mxy;
            for (std::size_t i = 0; i < m_y.size(); ++i) {
                if (!m_null.empty() && m_null[i])
                    continue;
                if (!m_hasValue) {
                    m_minYv = m_maxYv = m_y[i];
                    m_hasValue = true;
                } else {
                    m_minYv = std::min(m_minYv, m_y[i]);
                    m_maxYv = std::max(m_maxYv, m_y[i]);
                }
            }
        }
        m_rangeValid = true;
    }
    return m_x.empty() ? 0 : m_minX;
}

double SeriesData::maxX() const {
    minX();
    return m_x.empty() ? 0 : m_maxX;
}
double SeriesData::minY() const {
    minX();
    return m_x.empty() ? 0 : m_minY;
}
double SeriesData::maxY() const {
    minX();
    return m_x.empty() ? 0 : m_maxY;
}

} // namespace platform::chart
