#include "DateParse.h"

#include "Platform/Format/Format.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <ctime>

namespace platform::script {

namespace fmt = platform::format;

QString dateToText(double dt, const fmt::FormatSettings &fs) {
    return QString::fromStdString(fmt::formatDateTime(fs.shortDateFormat, dt, fs));
}

QString timeToText(double dt, const fmt::FormatSettings &fs) {
    return QString::fromStdString(fmt::formatDateTime(fs.longTimeFormat, dt, fs));
}

QString dateTimeToText(double dt, const fmt::FormatSettings &fs) {
    return QString::fromStdString(fmt::formatDateTime("c", dt, fs));
}

namespace {

bool readInts(const QString &text, const QString &sep, QList<int> &out) {
    QStringList parts = text.split(sep);
    for (const QString &p : parts) {
        bool ok = false;
        QString t = p.trimmed();
        if (t.isEmpty() || t.size() > 4)
            return false;
        int v = t.toInt(&ok);
        if (!ok || v < 0)
            return false;
        out.push_back(v);
    }
    return true;
}

bool readDate(const QString &text, const fmt::FormatSettings &fs, double &out) {
    QString sep = QString::fromStdString(fs.dateSeparator);
    QString t = text;
    if (sep != u"/")
        t.replace(u'/', sep);
    if (sep != u"-" && !t.startsWith(u'-'))
        t.replace(u'-', sep);
    QList<int> v;
    if (!readInts(t, sep, v) || v.size() < 2 || v.size() > 3)
        return false;
    // order of the short date format
    QString f = QString::fromStdString(fs.shortDateFormat).toLower();
    int pd = f.indexOf(u'd'), pm = f.indexOf(u'm'), py = f.indexOf(u'y');
    int day, month, year;
    struct P {
        int pos;
        char what;
    };
    std::vector<P> order{{pd < 0 ? 0 : pd, 'd'}, {pm < 0 ? 1 : pm, 'm'}, {py < 0 ? 2 : py, 'y'}};
    std::sort(order.begin(), order.end(), [](const P &a, const P &b) { return a.pos < b.pos; });
    // the current year when none is given
    std::time_t tt = std::time(nullptr);
    std::tm lt{};
    localtime_r(&tt, &lt);
    year = lt.tm_year + 1900;
    day = month = 0;
    if (v.size() == 3) {
        for (size_t i = 0; i < 3; ++i) {
            int x = v[static_cast<int>(i)];
            if (order[i].what == 'd')
                day = x;
            else if (order[i].what == 'm')
                month = x;
            else
                year = x;
        }
    } else {
        // two parts: day and month in the format's order
        int k = 0;
        for (size_t i = 0; i < 3; ++i) {
            if (order[i].what == 'y')
                continue;
            if (order[i].what == 'd')
                day = v[k++];
            else
                month = v[k++];
        }
    }
    if (v.size() == 3) {
        QStringList raw = t.split(sep);
        for (size_t i = 0; i < 3; ++i)
            if (order[i].what == 'y' && raw[static_cast<int>(i)].trimmed().size() <= 2)
                year += year < 50 ? 2000 : 1900;
    }
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1)
        return false;
    static const int mdays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    int dim = mdays[month - 1] + (month == 2 && leap ? 1 : 0);
    if (day > dim)
        return false;
    out = fmt::encodeDateTime(year, month, day);
    return true;
}

bool readTime(const QString &textIn, const fmt::FormatSettings &fs, double &out) {
    QString text = textIn.trimmed();
    bool pm = false, am = false;
    QString amS = QString::fromStdString(fs.timeAmString), pmS = QString::fromStdString(fs.timePmString);
    if (!pmS.isEmpty() && text.endsWith(pmS, Qt::CaseInsensitive)) {
        pm = true;
        text.chop(pmS.size());
    } else if (!amS.isEmpty() && text.endsWith(amS, Qt::CaseInsensitive)) {
        am = true;
        text.chop(amS.size());
    }
    QString sep = QString::fromStdString(fs.timeSeparator);
    int ms = 0;
    int dot = text.indexOf(u'.');
    if (dot < 0 && fs.decimalSeparator != '.' && sep != QString(QChar::fromLatin1(fs.decimalSeparator)))
        dot = text.indexOf(QChar::fromLatin1(fs.decimalSeparator));
    if (dot >= 0) {
        bool ok = false;
        QString m = text.mid(dot + 1).trimmed();
        if (m.isEmpty() || m.size() > 3)
            return false;
        ms = m.toInt(&ok);
        if (!ok)
            return false;
        text = text.left(dot);
    }
    QList<int> v;
    if (!readInts(text.trimmed(), sep, v) || v.isEmpty() || v.size() > 3)
        return false;
    int h = v[0], n = v.size() > 1 ? v[1] : 0, s = v.size() > 2 ? v[2] : 0;
    if (pm && h < 12)
        h += 12;
    if (am && h == 12)
        h = 0;
    if (h > 23 || n > 59 || s > 59)
        return false;
    out = (h * 3600000.0 + n * 60000.0 + s * 1000.0 + ms) / 86400000.0;
    return true;
}

} // namespace

bool textToDateTime(const QString &textIn, const fmt::FormatSettings &fs, double &out, bool allowDate,
                    bool allowTime) {
    QString text = textIn.trimmed();
    if (text.isEmpty())
        return false;
    QString tsep = QString::fromStdString(fs.timeSeparator);
    if (allowDate && allowTime) {
        int sp = text.indexOf(u' ');
        if (sp > 0) {
            double d = 0, t = 0;
            if (!readDate(text.left(sp), fs, d) || !readTime(text.mid(sp + 1), fs, t))
                return false;
            out = d + t;
            return true;
        }
        if (text.contains(tsep) && !text.contains(QString::fromStdString(fs.dateSeparator)))
            return readTime(text, fs, out);
        return readDate(text, fs, out);
    }
    if (allowDate)
        return readDate(text, fs, out);
    return readTime(text, fs, out);
}

} // namespace platform::script
