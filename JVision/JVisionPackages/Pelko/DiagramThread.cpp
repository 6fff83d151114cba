/*
 * Runs one archive query on its own thread and holds that thread until the results are taken over.
 * The constructor copies the points' keys and the query settings, so the body reads no field of
 * the diagram and shares only its ready event. Execute asks the host one database at a time, and
 * the static callback passes each record to HistoryChanged, which stores values by point index.
 * The body then raises the data-ready flag and waits for the event, so Join returns only once that
 * event is set.
 */
#include "DiagramThread.h"

#include "Diagram.h"
#include "Pelko_main.h"

#include "Platform/Cp1251.h"
#include "Platform/FileTime.h"

#include <QDateTime>
#include <algorithm>
#include <cmath>

std::function<TDateTime()> TDiagramThread::NowProvider;

TDiagramThread::TDiagramThread(TDiagram *diagram)
    : ready_(diagram->ReadyEvent()), queryType_(diagram->HistDiagQueryType),
      gapType_(diagram->HistDiagQueryGapType), histGap_(diagram->HistGap) {
    points_.reserve(diagram->Points.size());
    for (const TParDiagramOptions &p : diagram->Points)
        points_.push_back({p.DBAlias, p.DBParamID});
}

// The event is set first because a finished body sits in Wait, and join would never return without
// it. An archive call in progress is not interrupted, so destruction lasts as long as that call
// does. The final reset leaves the diagram's event clear for the next worker.
TDiagramThread::~TDiagramThread() {
    if (thread_.joinable()) {
        ready_.Set();
        thread_.join();
    }
    DBParLists.clear();
    Values.clear();
    ready_.Reset();
}

void TDiagramThread::Start() {
    thread_ = std::thread([this] { Execute(); });
}

void TDiagramThread::Join() {
    if (thread_.joinable())
        thread_.join();
}

// Date-times count days, so the fraction is the time of day. With a gap of 0.25, a dynamic start
// at now = 100.5 gives 100.25. For other gap types the gap's fraction is itself a time of day: now
// = 100.5 gives 100.25, while now = 100.1 has not reached it and starts at midnight, 100.0.
void TDiagramThread::Period(THistDiagQueryGapType gapType, double histGap, TDateTime now, TDateTime &begin,
                            TDateTime &end) {
    end = now;
    if (gapType == hdqgtDynamicStart) {
        begin = now - histGap;
        return;
    }
    const double today = std::floor(now);
    const double nowTime = now - today;
    const double gapTime = histGap - std::floor(histGap);
    begin = nowTime > gapTime ? today + gapTime : today;
}

void TDiagramThread::Execute() {
    try {
        if (!points_.empty()) {
            // One entry per database in the order the aliases first appear.
            for (const Point &p : points_) {
                auto it = std::find_if(DBParLists.begin(), DBParLists.end(),
                                       [&](const TDBParList &l) { return l.DBAlias == p.alias; });
                if (it == DBParLists.end()) {
                    DBParLists.push_back(TDBParList{p.alias, {}, 1, 0});
                } else {
                    ++it->Count;
                }
            }
            // Points (A,5), (B,7), (A,9) make A with Count 2 and B with Count 1, and then the
            // number lists {5, 9} and {7}. Sizing the lists first lets Filled act as the write
            // index.
            for (TDBParList &l : DBParLists)
                l.ParamIDs.assign(l.Count, 0);
            for (const Point &p : points_) {
                for (TDBParList &l : DBParLists)
                    if (l.DBAlias == p.alias) {
                        l.ParamIDs[l.Filled++] = p.id;
                        break;
                    }
            }
            const TDateTime now = NowProvider ? NowProvider()
                                              : platform::dateTimeFromQDateTime(QDateTime::currentDateTime());
            TDateTime begin = 0, end = 0;
            Period(gapType_, histGap_, now, begin, end);
            // Sized before the first call because records are written by point index; a point that
            // gets no record keeps 0.
            Values.assign(points_.size(), 0.0L);
            bool failed = false;
            for (size_t i = 0; i < DBParLists.size(); ++i) {
                TDBParList &l = DBParLists[i];
                // HistoryChanged takes the alias of a record from this index, so it must be set
                // before the call.
                current_ = static_cast<int>(i);
                int32_t result = 0;
                try {
                    result = JVTPR_access ? JVTPR_access->GetDBParamsIntegral(l.DBAlias, l.Count, l.ParamIDs.data(),
                                                                              begin, end, &CB_GetDBParamsIntegral,
                                                                              reinterpret_cast<intptr_t>(this))
                                          : -4;
                } catch (...) {
                    result = kExceptionResult;
                }
                // The first failure of the query stays; otherwise the last database's answer.
                if (!failed) {
                    ResultCode = result;
                    failed = result < 0;
                }
                l.ParamIDs.clear();
                l.ParamIDs.shrink_to_fit();
            }
            current_ = -1;
        }
    } catch (...) {
        ResultCode = kExceptionResult;
    }
    // The release store comes after the last write to the results, so a reader that sees DataReady
    // true also sees them complete.
    dataReady_.store(true, std::memory_order_release);
    ready_.Wait();
}

bool TDiagramThread::CB_GetDBParamsIntegral(intptr_t user, const TIntegralRecord *record) {
    if (!user)
        return false;
    if (record)
        reinterpret_cast<TDiagramThread *>(user)->HistoryChanged(*record);
    return true;
}

// A record with a nonzero code stores 0 in its points. Exceptions end here, so none travels back
// through the host's archive call.
void TDiagramThread::HistoryChanged(const TIntegralRecord &record) {
    try {
        if (current_ < 0 || current_ >= static_cast<int>(DBParLists.size()))
            return;
        const QString &alias = DBParLists[static_cast<size_t>(current_)].DBAlias;
        long double value = 0;
        if (record.ResultCode == 0) {
            switch (queryType_) {
            case hdqtAverage: value = record.Average.toDouble(); break;
            case hdqtAverageExtra: value = record.AverageExtra.toDouble(); break;
            case hdqtAverageChasm: value = record.AverageChasm.toDouble(); break;
            case hdqtIntegral: value = record.Integral.toDouble(); break;
            case hdqtIntegralExtra: value = record.IntegralExtra.toDouble(); break;
            case hdqtIntegralChasm: value = record.IntegralChasm.toDouble(); break;
            }
        }
        bool found = false;
        // Numbers are per database: every point of the database asked with that number.
        for (size_t i = 0; i < points_.size(); ++i)
            if (points_[i].id == record.ParamID && points_[i].alias == alias) {
                Values[i] = value;
                found = true;
            }
        if (found)
            ResultText = record.ResultText ? QString::fromStdString(platform::fromCp1251(record.ResultText)) : QString();
    } catch (...) {
    }
}
