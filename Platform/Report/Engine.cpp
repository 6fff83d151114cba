/*
 * Forms a filled workbook from a template, one worksheet at a time. For a worksheet, plan() first
 * turns the bands and their data sets into a list of output lines (rows, or columns when the bands
 * are vertical), each tied to a template line, a band context and a record. formWorksheet() then
 * walks that list, copies the template's cells to their new places and has formCell() work out
 * their values. Contexts, formed lines, cell programs and the style map are shared through the
 * Generator's members and hold for one worksheet. Errors and cancellation travel as exceptions up
 * to generate(), which turns them into a result.
 */
#include "Engine.h"
#include "AliasManager.h"
#include "DataSet.h"
#include "ScriptHost.h"
#include "SheetData.h"
#include "Template.h"

#include "Platform/Log.h"

#include <QRegularExpression>
#include <algorithm>
#include <unordered_map>

namespace platform::report {

namespace {

// Thrown from any depth to abandon the run; generate() copies the message into the result, so it
// is worded for the user.
struct EngineError {
    QString message;
};
// A type of its own, so that generate() can report a cancelled run apart from a failed one.
struct Cancelled {};

// The place of a formed line within its band. It decides the keep-with flags and the automatic
// height of rows; the lines of a lone data band count as Data too.
enum class Part : std::uint8_t { Static, Header, Data, Footer };

// A run of consecutive records that forms together; both ends are inclusive.
struct Group {
    int first = 0, last = 0;         // records
    // Zero-based indices into m_lines, inclusive, without header and footer lines; bandReference()
    // adds 1 to get the row number.
    int genBegin = -1, genEnd = -1;  // formed lines of the data part
};

// One detail band (with its data band, if any) or a data band outside every detail band.
struct BandContext {
    // -1 means there is none: a lone context has no detail band, and a detail band without a data
    // band keeps data at -1.
    int detail = -1, data = -1; // band indices on the worksheet
    DataSet *set = nullptr;
    std::vector<Group> groups;
    // Set for a data band outside every detail band. Its lines are formed once, with no record,
    // and loneBegin and loneEnd take the place of the groups.
    bool lone = false;
    int loneBegin = -1, loneEnd = -1;
};

// One line of the output. Its position in m_lines is its row or column number there, while tline
// says which template line it is copied from.
struct OutLine {
    int tline = 0; // template row (or column)
    // context indexes m_contexts and group indexes that context's groups. Static lines have -1 in
    // all three; lone lines have a context but no group or record.
    int context = -1, group = -1, record = -1;
    Part part = Part::Static;
};

// A bracketed expression after classify(): a field of a data set, a fixed alias value, or text
// left for the script or the hook at evaluation time.
struct Expr {
    enum class Kind { Field, Value, Dynamic } kind = Kind::Dynamic;
    QString text; // inside the brackets
    DataSet *set = nullptr;
    int field = -1;
    CellValue value;
};

// The parsed form of a template cell, kept so that a cell repeated for many records is parsed
// once. Once the text has been split, literals holds one entry more than exprs.
struct CellProgram {
    enum class Kind { Copy, Formula, Whole, Mixed } kind = Kind::Copy;
    std::vector<QString> literals; // Mixed: the text before each expression, then the tail
    std::vector<Expr> exprs;
};

// Builds the letters from the right in a base 26 that has no zero digit, hence the c - 1. Column
// 27: c = 28 gives 'B', then c = 1 gives 'A', so the result is "AB".
QString cellName(int col, int row) {
    QString letters;
    for (int c = col + 1; c > 0; c = (c - 1) / 26)
        letters.prepend(QChar(u'A' + (c - 1) % 26));
    return letters + QString::number(row + 1);
}

// "C5" -> (2, 4); false for anything else.
bool parseCell(QStringView s, int &col, int &row) {
    // Reads letters as a 1-based number and makes both parts zero-based at the end: "AB7" gives 1
    // * 26 + 2 = 28, so column 27 and row 6. On failure col and row may already be changed, so
    // callers must look at the result first.
    qsizetype i = 0;
    col = 0;
    while (i < s.size() && s[i].isLetter() && s[i].unicode() < 128) {
        col = col * 26 + (s[i].toUpper().unicode() - u'A' + 1);
        // Checked after each letter, so a long run of letters stops here before the number can
        // overflow.
        if (col > kMaxColumns)
            return false;
        ++i;
    }
    // Both parts are needed: "12" has no letters and "ABC" has no row number.
    if (i == 0 || i == s.size())
        return false;
    bool ok = false;
    row = s.mid(i).toInt(&ok);
    if (!ok || row < 1 || row > kMaxRows)
        return false;
    --col;
    --row;
    return true;
}

// One object serves one run. Its methods throw instead of returning errors, so nothing between the
// throw and generate() has to pass a failure on.
class Generator {
  public:
    explicit Generator(const GenerateRequest &r) : m_req(r) {
        // Aliases given with the request replace the template's own manager entirely; the two are
        // not merged.
        m_aliases = r.aliases ? r.aliases : r.templ->aliasManager();
        // A host alone is not enough: with a blank script text neither expressions nor the
        // after-generate procedures reach the host.
        m_scriptOn = r.script && !r.templ->scriptText().trimmed().isEmpty();
    }

    // The target is cleared before the first cancel check, so a run that is cancelled or fails
    // does not bring its earlier contents back; worksheets formed up to that point stay in it.
    void run() {
        const Template &t = *m_req.templ;
        Workbook &target = *m_req.target;
        Workbook::UpdateGuard guard(target);
        target.clear();
        checkCancel();
        // Needed for the log line below alone: a template may name a procedure although its script
        // text is blank.
        bool anyProcedure = false;
        for (int s = 0; s < t.worksheetCount(); ++s)
            anyProcedure = anyProcedure || !t.worksheet(s).afterGenerate().isEmpty();
        if (!m_req.script && (!t.scriptText().trimmed().isEmpty() || anyProcedure))
            platform::log::info("report: the template's script is skipped, no script host is given");
        // Compiled before any worksheet is formed, so a script error ends the run before the first
        // sheet is added.
        if (m_scriptOn)
            compileScript();
        for (int s = 0; s < t.worksheetCount(); ++s) {
            checkCancel();
            formWorksheet(t.worksheet(s), target.addWorksheet());
        }
        // The template's index is clamped because std::clamp and the call need a valid range,
        // which is also why an empty target is skipped.
        if (target.worksheetCount() > 0)
            target.setActiveWorksheet(std::clamp(t.activeWorksheet(), 0, target.worksheetCount() - 1));
    }

  private:
    // Called between sheets, groups and records so that a long run stops soon. Relaxed order is
    // enough, since the flag is read on its own and guards no other data.
    void checkCancel() const {
        if (m_req.cancel && m_req.cancel->load(std::memory_order_relaxed))
            throw Cancelled{};
    }

    // Names are compared without regard to case and the first match wins, so of two sets whose
    // names differ in case alone the later one is never found. Null entries are skipped.
    DataSet *findSet(const QString &name) const {
        if (name.isEmpty())
            return nullptr;
        for (DataSet *d : m_req.dataSets)
            if (d && d->name().compare(name, Qt::CaseInsensitive) == 0)
                return d;
        return nullptr;
    }

    // An exception from the host becomes a failed status, so both kinds of failure end in the same
    // EngineError.
    void compileScript() {
        std::vector<ScriptDiagnostic> diagnostics;
        ScriptStatus st;
        try {
            st = m_req.script->compile(m_req.templ->scriptLanguage(), m_req.templ->scriptText(), diagnostics);
        } catch (...) {
            st = ScriptStatus::failure(QStringLiteral("сбой интерпретатора"));
        }
        if (st.ok)
            return;
        QString where;
        if (!diagnostics.empty())
            where = QStringLiteral(" (строка %1, позиция %2)").arg(diagnostics.front().line).arg(diagnostics.front().column);
        // The first diagnostic's message is preferred; the status error fills in when there is no
        // diagnostic or its message is empty.
        QString text = !diagnostics.empty() && !diagnostics.front().message.isEmpty() ? diagnostics.front().message
                                                                                      : st.error;
        throw EngineError{QStringLiteral("Ошибка в скрипте шаблона%1: %2").arg(where, text)};
    }

    // --- planning the formed lines of one axis ---

    // Fills m_lines with the formed lines of the axis.
    void plan(const Worksheet &ts, BandOrientation axis, int lineCount, int limit, std::vector<int> &segment) {
        // Works in four steps: sort the bands of this axis into details and data bands, build a
        // context for each, number the segments that checkSegments() needs, then walk the template
        // lines and push the formed ones. limit is the highest number of lines the output may
        // have.
        const std::vector<Band> &bands = ts.bands();
        // Every band whose class is not the detail class is handled as a data band.
        std::vector<int> details, datas;
        for (std::size_t i = 0; i < bands.size(); ++i) {
            if (bands[i].orientation != axis)
                continue;
            (bands[i].className == kDetailBandClass ? details : datas).push_back(static_cast<int>(i));
        }
        // Once sorted by start, each band has to be compared with its neighbour only.
        std::sort(details.begin(), details.end(), [&](int a, int b) { return bands[a].start < bands[b].start; });
        for (std::size_t i = 1; i < details.size(); ++i) {
            const Band &a = bands[static_cast<std::size_t>(details[i - 1])], &b = bands[static_cast<std::size_t>(details[i])];
            // Ends are inclusive, so sharing one line is already an overlap: 2..5 and 5..8 are
            // refused, 2..5 and 6..8 pass.
            if (b.start <= a.end)
                throw EngineError{QStringLiteral("Бэнды '%1' и '%2' перекрываются").arg(a.name, b.name)};
        }
        m_contexts.clear();
        // Maps a band index to its context index. Detail contexts come first in sheet order, lone
        // ones are appended after them, so the mapping stays valid.
        std::vector<int> contextOfDetail(bands.size(), -1);
        for (int d : details) {
            BandContext c;
            c.detail = d;
            c.set = findSet(bands[static_cast<std::size_t>(d)].dataSet);
            contextOfDetail[static_cast<std::size_t>(d)] = static_cast<int>(m_contexts.size());
            m_contexts.push_back(c);
        }
        std::vector<int> lones;
        for (int b : datas) {
            const Band &db = bands[static_cast<std::size_t>(b)];
            int inside = -1;
            for (int d : details) {
                const Band &dd = bands[static_cast<std::size_t>(d)];
                // A data band must lie wholly inside a detail band or wholly outside it. Against a
                // detail at 3..8, data at 4..5 is inside, 10..11 is outside, and 7..10 is refused.
                if (db.start >= dd.start && db.end <= dd.end)
                    inside = d;
                else if (db.start <= dd.end && db.end >= dd.start)
                    throw EngineError{QStringLiteral("Бэнд '%1' выходит за границы бэнда '%2'").arg(db.name, dd.name)};
            }
            // Detail bands do not overlap at this point, so a data band has at most one detail
            // around it; with none it becomes a lone context, checked against the lone bands
            // before it.
            if (inside < 0) {
                for (int other : lones) {
                    const Band &o = bands[static_cast<std::size_t>(other)];
                    if (db.start <= o.end && db.end >= o.start)
                        throw EngineError{QStringLiteral("Бэнды '%1' и '%2' перекрываются").arg(o.name, db.name)};
                }
                lones.push_back(b);
                BandContext c;
                c.data = b;
                c.lone = true;
                m_contexts.push_back(c);
                continue;
            }
            BandContext &c = m_contexts[static_cast<std::size_t>(contextOfDetail[static_cast<std::size_t>(inside)])];
            // A context has room for one data band, and the header and footer are what lies before
            // and after it, so a second one is refused.
            if (c.data >= 0)
                throw EngineError{QStringLiteral("В бэнде '%1' больше одного бэнда данных")
                                      .arg(bands[static_cast<std::size_t>(inside)].name)};
            c.data = b;
        }

        // Segments: lines that form together. Static lines are 0, each part of a band its own id.
        segment.assign(static_cast<std::size_t>(lineCount), 0);
        for (std::size_t k = 0; k < m_contexts.size(); ++k) {
            const BandContext &c = m_contexts[k];
            // Lone bands keep segment 0 like static lines: they are formed once and in place, so a
            // merged cell may reach across their edge.
            if (c.lone)
                continue;
            const Band &d = bands[static_cast<std::size_t>(c.detail)];
            // Without a data band the whole detail counts as its data part, so it has no header or
            // footer and all its lines repeat for each record.
            int ds = d.start, de = d.end, bs = d.start, be = d.end;
            if (c.data >= 0) {
                bs = bands[static_cast<std::size_t>(c.data)].start;
                be = bands[static_cast<std::size_t>(c.data)].end;
            }
            // Ids go in threes: context 0 has 1, 2, 3 for header, data and footer, context 1 has
            // 4, 5, 6. checkSegments() gets the context back with (id - 1) / 3.
            for (int l = ds; l <= de && l < lineCount; ++l)
                segment[static_cast<std::size_t>(l)] = 1 + 3 * static_cast<int>(k) + (l < bs ? 0 : (l <= be ? 1 : 2));
        }

        std::vector<OutLine> &out = m_lines;
        out.clear();
        // Every formed line goes through here, so the limit is checked before the list grows past
        // what a worksheet can hold.
        auto push = [&](OutLine l) {
            if (static_cast<int>(out.size()) >= limit)
                throw EngineError{axis == BandOrientation::Horizontal
                                      ? QStringLiteral("В сформированном листе больше %1 строк").arg(kMaxRows)
                                      : QStringLiteral("В сформированном листе больше %1 столбцов").arg(kMaxColumns)};
            out.push_back(l);
        };
        // The context that starts at each template line, or -1, so the walk below finds a band
        // without searching.
        std::vector<int> detailAt(static_cast<std::size_t>(lineCount), -1), loneAt(static_cast<std::size_t>(lineCount), -1);
        for (std::size_t k = 0; k < m_contexts.size(); ++k) {
            const BandContext &c = m_contexts[k];
            const Band &b = bands[static_cast<std::size_t>(c.lone ? c.data : c.detail)];
            if (b.start < lineCount)
                (c.lone ? loneAt : detailAt)[static_cast<std::size_t>(b.start)] = static_cast<int>(k);
        }
        // Each step handles a whole band or one static line and then moves past it, so the lines
        // inside a band are never taken for static ones.
        for (int line = 0; line < lineCount;) {
            int k = detailAt[static_cast<std::size_t>(line)];
            if (k < 0) {
                int lone = loneAt[static_cast<std::size_t>(line)];
                if (lone >= 0) {
                    BandContext &c = m_contexts[static_cast<std::size_t>(lone)];
                    const Band &b = bands[static_cast<std::size_t>(c.data)];
                    c.loneBegin = static_cast<int>(out.size());
                    for (int l = b.start; l <= b.end && l < lineCount; ++l)
                        push(OutLine{l, lone, -1, -1, Part::Data});
                    c.loneEnd = static_cast<int>(out.size()) - 1;
                    line = b.end + 1;
                    continue;
                }
                push(OutLine{line, -1, -1, -1, Part::Static});
                ++line;
                continue;
            }
            // This may push nothing at all; the walk still jumps behind the band, which is how a
            // detail band without records vanishes from the output.
            formDetail(bands, k, axis, push);
            line = bands[static_cast<std::size_t>(m_contexts[static_cast<std::size_t>(k)].detail)].end + 1;
        }
    }

    // Forms one detail band: records are split into groups, and each group gets the header lines,
    // the data lines once per record, then the footer lines.
    template <class Push> void formDetail(const std::vector<Band> &bands, int k, BandOrientation axis, Push &push) {
        BandContext &c = m_contexts[static_cast<std::size_t>(k)];
        const Band &d = bands[static_cast<std::size_t>(c.detail)];
        DataSet *set = c.set;
        if (!set || !set->active() || set->recordCount() == 0)
            return; // no repetition: the band's lines disappear
        const int n = set->recordCount();
        // Groups of consecutive records with equal values of the group-by field.
        int groupField = -1;
        // Grouping applies to horizontal bands; a vertical band with a group-by field still forms
        // a single group.
        if (axis == BandOrientation::Horizontal && !d.groupBy.isEmpty()) {
            QString f = d.groupBy;
            // The field may be written with or without its set: for a set named "Orders" both
            // "orders.City" and "City" look up "City".
            const QString prefix = set->name() + QLatin1Char('.');
            if (f.startsWith(prefix, Qt::CaseInsensitive))
                f = f.mid(prefix.size());
            groupField = set->fieldIndex(f);
            if (groupField < 0)
                throw EngineError{QStringLiteral("Поле группировки '%1' бэнда '%2' не найдено в наборе данных '%3'")
                                      .arg(d.groupBy, d.name, set->name())};
        }
        c.groups.clear();
        // Only neighbours are compared, so the records must already be in group order. The values
        // A, A, B, A give the groups 0..1, 2..2 and 3..3, with A appearing twice.
        Group g{0, 0};
        for (int r = 1; r < n; ++r) {
            if (groupField >= 0 && !(set->value(r, groupField) == set->value(r - 1, groupField))) {
                g.last = r - 1;
                c.groups.push_back(g);
                g = Group{r, r};
            }
        }
        // The last group has no change of value to close it. There is at least one record here,
        // because an empty set has returned above.
        g.last = n - 1;
        c.groups.push_back(g);

        int bs = d.start, be = d.end;
        if (c.data >= 0) {
            bs = bands[static_cast<std::size_t>(c.data)].start;
            be = bands[static_cast<std::size_t>(c.data)].end;
        }
        for (std::size_t gi = 0; gi < c.groups.size(); ++gi) {
            Group &grp = c.groups[gi];
            checkCancel();
            // Header lines carry the group's first record and footer lines its last, so a field
            // placed there shows the value from that record.
            for (int l = d.start; l < bs; ++l)
                push(OutLine{l, k, static_cast<int>(gi), grp.first, Part::Header});
            for (int r = grp.first; r <= grp.last; ++r) {
                checkCancel();
                for (int l = bs; l <= be; ++l) {
                    // Taken just before the first data line is pushed, while the size of m_lines
                    // is still that line's index.
                    if (r == grp.first && l == bs)
                        grp.genBegin = static_cast<int>(m_lines.size());
                    push(OutLine{l, k, static_cast<int>(gi), r, Part::Data});
                }
            }
            grp.genEnd = static_cast<int>(m_lines.size()) - 1;
            for (int l = be + 1; l <= d.end; ++l)
                push(OutLine{l, k, static_cast<int>(gi), grp.last, Part::Footer});
        }
    }

    // --- cell programs ---

    Expr classify(const QString &text) const {
        // Tries a data field, then an alias in braces, and leaves the rest as Dynamic. Done once
        // per expression, so set and field index need no search by name for each record.
        Expr e;
        e.text = text;
        auto field = [&](const QString &ref) {
            // The first dot separates set and field, so a field name may contain dots but a set
            // name can't. A missing or leading dot is no field reference.
            int dot = static_cast<int>(ref.indexOf(QLatin1Char('.')));
            if (dot <= 0)
                return false;
            DataSet *set = findSet(ref.left(dot));
            if (!set)
                return false;
            int f = set->fieldIndex(ref.mid(dot + 1));
            if (f < 0)
                return false;
            e.kind = Expr::Kind::Field;
            e.set = set;
            e.field = f;
            return true;
        };
        if (field(text))
            return e;
        if (text.size() >= 2 && text.startsWith(QLatin1Char('{')) && text.endsWith(QLatin1Char('}')) && m_aliases) {
            if (const AliasNode *node = m_aliases->resolve(text.mid(1, text.size() - 2))) {
                // An alias whose field can't be found falls through to Dynamic, with the braces
                // still in its text.
                if (node->type() == AliasType::DataField && field(node->dataReference()))
                    return e;
                if (node->type() == AliasType::Value) {
                    e.kind = Expr::Kind::Value;
                    e.value = node->value();
                    return e;
                }
            }
        }
        e.kind = Expr::Kind::Dynamic;
        return e;
    }

    const CellProgram &program(const Worksheet &ts, int rangeIndex) {
        // The key is the range index on the current sheet, so formWorksheet() has to clear the map
        // for each sheet. The reference returned stays valid when more entries are added, as
        // std::unordered_map does not move its elements.
        auto it = m_programs.find(rangeIndex);
        if (it != m_programs.end())
            return it->second;
        CellProgram p;
        const CellValue &v = ts.range(rangeIndex).value;
        if (v.kind() == CellValue::Kind::String) {
            const QString &s = v.toStringRef();
            // Brackets in a formula are not split into expressions; substituteBandReferences()
            // looks at them for each formed line instead.
            if (s.startsWith(QLatin1Char('='))) {
                p.kind = CellProgram::Kind::Formula;
            } else {
                // "Sum: [Orders.Total] kg" becomes the literals "Sum: " and " kg" around one
                // expression.
                qsizetype pos = 0;
                QString literal;
                while (pos < s.size()) {
                    qsizetype open = s.indexOf(QLatin1Char('['), pos);
                    qsizetype close = open < 0 ? -1 : s.indexOf(QLatin1Char(']'), open + 1);
                    // An opening bracket that is never closed is ordinary text, kept together with
                    // everything after it.
                    if (open < 0 || close < 0) {
                        literal += s.mid(pos);
                        break;
                    }
                    literal += s.mid(pos, open - pos);
                    p.literals.push_back(literal);
                    literal.clear();
                    p.exprs.push_back(classify(s.mid(open + 1, close - open - 1)));
                    pos = close + 1;
                }
                // The tail is stored even when empty; formCell() relies on literals[i + 1] being
                // there for each expression.
                p.literals.push_back(literal);
                // A lone expression with nothing around it is Whole and keeps the type of its
                // value, such as a number; anything mixed with text turns into a string. Without
                // expressions the cell stays a Copy.
                if (!p.exprs.empty())
                    p.kind = (p.exprs.size() == 1 && p.literals[0].isEmpty() && p.literals[1].isEmpty())
                                 ? CellProgram::Kind::Whole
                                 : CellProgram::Kind::Mixed;
            }
        }
        return m_programs.emplace(rangeIndex, std::move(p)).first->second;
    }

    CellValue evaluate(const Expr &e, const OutLine &line) {
        switch (e.kind) {
        case Expr::Kind::Field: {
            // The line's own record is used only if its band repeats over the same set. A field of
            // another set, or one on a static or lone line, is read from that set's current
            // record.
            if (line.context >= 0 && line.record >= 0 && m_contexts[static_cast<std::size_t>(line.context)].set == e.set)
                return e.set->value(line.record, e.field);
            return e.set->value(e.field); // its current record; empty for an empty or closed set
        }
        case Expr::Kind::Value:
            return e.value;
        case Expr::Kind::Dynamic:
            break;
        }
        // The script gets the first try. If it declines or throws, the expression goes on to the
        // hook, so a script failure here does not end the run.
        if (m_scriptOn) {
            CellValue v;
            bool done = false;
            try {
                done = m_req.script->evaluate(e.text, v);
            } catch (...) {
                done = false;
            }
            if (done)
                return v;
        }
        // Preset to the expression's text, so without a hook the cell shows the words from between
        // the brackets.
        CellValue result = CellValue::string(e.text);
        if (m_req.hook) {
            try {
                m_req.hook(e.text, result);
            } catch (...) {
                // Unlike a script failure, an exception from the hook stops the whole run.
                throw EngineError{QStringLiteral("Ошибка при вычислении выражения '%1'").arg(e.text)};
            }
        }
        return result;
    }

    // A band reference "[name.GenBegin]" as the formed row number (1-based); empty when unknown.
    QString bandReference(const Worksheet &ts, const QString &name, bool begin, const OutLine &line) const {
        // The name may be that of the detail band or of its data band; both lead to the same data
        // lines, and the first context that matches answers.
        const std::vector<Band> &bands = ts.bands();
        for (std::size_t k = 0; k < m_contexts.size(); ++k) {
            const BandContext &c = m_contexts[k];
            bool named = (c.data >= 0 && bands[static_cast<std::size_t>(c.data)].name.compare(name, Qt::CaseInsensitive) == 0) ||
                         (c.detail >= 0 && bands[static_cast<std::size_t>(c.detail)].name.compare(name, Qt::CaseInsensitive) == 0);
            if (!named)
                continue;
            int value = -1;
            // A lone band has one range. A line inside the named band gets the range of its own
            // group, and a line outside it gets the last group's.
            if (c.lone) {
                value = begin ? c.loneBegin : c.loneEnd;
            } else if (static_cast<int>(k) == line.context && line.group >= 0) {
                const Group &g = c.groups[static_cast<std::size_t>(line.group)];
                value = begin ? g.genBegin : g.genEnd;
            } else if (!c.groups.empty()) {
                value = begin ? c.groups.back().genBegin : c.groups.back().genEnd;
            }
            // Stays -1 when the band formed no lines, which gives the empty string that tells the
            // caller to leave the reference as it is.
            return value >= 0 ? QString::number(value + 1) : QString();
        }
        return {};
    }

    QString substituteBandReferences(const Worksheet &ts, const QString &formula, const OutLine &line) const {
        static const QRegularExpression re(QStringLiteral("\\[([^\\[\\].]+)\\.(GenBegin|GenEnd)\\]"),
                                           QRegularExpression::CaseInsensitiveOption);
        QString out;
        qsizetype pos = 0;
        auto it = re.globalMatch(formula);
        // With a group on zero-based rows 4..6 and a data band named D,
        // "=SUM(A[D.GenBegin]:A[D.GenEnd])" becomes "=SUM(A5:A7)".
        while (it.hasNext()) {
            QRegularExpressionMatch m = it.next();
            QString number = bandReference(ts, m.captured(1), m.captured(2).compare(QLatin1String("GenBegin"), Qt::CaseInsensitive) == 0, line);
            // pos is not moved, so an unknown reference is copied unchanged along with the text
            // that follows.
            if (number.isEmpty())
                continue;
            out += formula.mid(pos, m.capturedStart() - pos);
            out += number;
            pos = m.capturedEnd();
        }
        out += formula.mid(pos);
        return out;
    }

    // --- forming one worksheet ---

    std::uint32_t outStyle(std::uint32_t templateStyle) {
        // Style ids of template and target differ. Each style is interned in the target at its
        // first use on a sheet and then found by its template id; UINT32_MAX marks an id not
        // mapped yet.
        if (templateStyle >= m_styleMap.size())
            m_styleMap.resize(templateStyle + 1, UINT32_MAX);
        std::uint32_t &s = m_styleMap[templateStyle];
        if (s == UINT32_MAX)
            s = m_req.target->styles().intern(m_req.templ->styles().at(templateStyle));
        return s;
    }

    CellValue formCell(const Worksheet &ts, int rangeIndex, const OutLine &line, const Rect &outRect,
                       std::vector<std::pair<int, Rect>> &counts, int outIndex) {
        // Gives the value of one formed cell. A Count formula can't be finished here, as cells it
        // covers may not be placed yet, so it is noted in counts under outIndex, the index its
        // range is about to get.
        const Range &tr = ts.range(rangeIndex);
        const CellProgram &p = program(ts, rangeIndex);
        switch (p.kind) {
        case CellProgram::Kind::Copy:
            return tr.value;
        case CellProgram::Kind::Formula: {
            QString f = substituteBandReferences(ts, tr.value.toStringRef(), line);
            // Matches a formula that is nothing but one Count of a cell or a range, such as
            // "=Count(A1:B9)"; "=Count(A1)+1" does not match and stays text.
            static const QRegularExpression count(
                QStringLiteral("^=\\s*Count\\s*\\(\\s*([A-Za-z]+[0-9]+)\\s*(?::\\s*([A-Za-z]+[0-9]+)\\s*)?\\)\\s*$"),
                QRegularExpression::CaseInsensitiveOption);
            QRegularExpressionMatch m = count.match(f);
            int c1 = 0, r1 = 0, c2 = 0, r2 = 0;
            // Without a second corner the comma expression copies the first one, so a single cell
            // becomes a range of one.
            if (m.hasMatch() && parseCell(m.capturedView(1), c1, r1) &&
                (m.capturedView(2).isEmpty() ? (c2 = c1, r2 = r1, true) : parseCell(m.capturedView(2), c2, r2))) {
                // Corners may come in any order: "B9:A3" gives columns 0..1 and rows 2..8.
                counts.emplace_back(outIndex, Rect{std::min(c1, c2), std::min(r1, r2), std::max(c1, c2), std::max(r1, r2)});
                // The 0 holds the place until formWorksheet() has counted; the formula is stored
                // with band references already replaced by row numbers.
                CellValue v = CellValue::integer(0);
                v.setFormula(f);
                return v;
            }
            Q_UNUSED(outRect);
            return CellValue::string(f); // other formulas stay text
        }
        case CellProgram::Kind::Whole:
            return evaluate(p.exprs[0], line);
        case CellProgram::Kind::Mixed: {
            // Each value is turned into text with the format of the cell's own style, since the
            // finished string can no longer be formatted as a number.
            const ValueFormat &vf = m_req.templ->styles().at(tr.style).format;
            QString s = p.literals[0];
            for (std::size_t i = 0; i < p.exprs.size(); ++i) {
                s += displayText(evaluate(p.exprs[i], line), vf, m_req.target->formatSettings());
                s += p.literals[i + 1];
            }
            return CellValue::string(s);
        }
        }
        return tr.value;
    }

    void checkSegments(const Worksheet &ts, bool horizontal, const std::vector<int> &segment) {
        // A merged cell must lie within one segment: the parts of a band repeat separately, so its
        // lines would otherwise not stay next to each other and the placed rectangle would cover
        // foreign lines.
        const std::vector<Band> &bands = ts.bands();
        for (int i = 0; i < ts.rangeCount(); ++i) {
            const Rect &r = ts.range(i).rect;
            int a = horizontal ? r.top : r.left, b = horizontal ? r.bottom : r.right;
            // A range one line deep can't cross an edge.
            if (a == b || a >= static_cast<int>(segment.size()))
                continue;
            int first = segment[static_cast<std::size_t>(a)];
            for (int l = a + 1; l <= b && l < static_cast<int>(segment.size()); ++l)
                if (segment[static_cast<std::size_t>(l)] != first) {
                    // The larger id belongs to a band even if the other line is static with id 0.
                    // Id 5 gives (5 - 1) / 3 = 1, the second detail context.
                    int id = std::max(first, segment[static_cast<std::size_t>(l)]);
                    QString band = id > 0 ? bands[static_cast<std::size_t>(m_contexts[static_cast<std::size_t>((id - 1) / 3)].detail)].name
                                          : QString();
                    throw EngineError{QStringLiteral("Объединённая ячейка %1 пересекает границу бэнда '%2'")
                                          .arg(cellName(r.left, r.top), band)};
                }
        }
    }

    void formWorksheet(const Worksheet &ts, Worksheet &out) {
        // Both caches are keyed by numbers from the sheet before or filled from it, so they start
        // empty; plan() resets m_contexts and m_lines itself.
        m_programs.clear();
        m_styleMap.clear();
        const SheetData &td = SheetAccess::data(ts);
        out.setName(ts.name());
        out.setTitle(ts.title());
        out.setDefaultColumnWidth(ts.defaultColumnWidth());
        out.setDefaultRowHeight(ts.defaultRowHeight());
        out.setPage(ts.page());

        const Band *horizontal = nullptr, *vertical = nullptr;
        for (const Band &b : td.bands) {
            // A reference to whichever pointer fits the orientation; the first band of each is
            // kept, to be named in the error below.
            const Band *&first = b.orientation == BandOrientation::Horizontal ? horizontal : vertical;
            if (!first)
                first = &b;
        }
        // Lines can be repeated along one axis only, so a sheet can't have bands in both
        // directions.
        if (horizontal && vertical)
            throw EngineError{QStringLiteral("Бэнды '%1' и '%2' пересекаются").arg(horizontal->name, vertical->name)};
        // A sheet without bands is formed by rows too, with each line static, which amounts to a
        // copy with its expressions worked out.
        const bool byRows = !vertical;
        const BandOrientation axis = byRows ? BandOrientation::Horizontal : BandOrientation::Vertical;

        // Collects the highest line index from cells, line records and bands, then adds 1 for the
        // count: last row 9, 12 row records and a band ending at 14 give max(9, 11, 14) + 1 = 15.
        int lineCount = byRows ? std::max(ts.lastRow(), ts.rowRecordCount() - 1) : std::max(ts.lastColumn(), ts.columnRecordCount() - 1);
        for (const Band &b : td.bands)
            if (b.orientation == axis)
                lineCount = std::max(lineCount, b.end);
        ++lineCount;

        std::vector<int> segment;
        plan(ts, axis, lineCount, byRows ? kMaxRows : kMaxColumns, segment);
        const std::vector<OutLine> &lines = m_lines;
        // Must follow plan(), which fills segment and the contexts used for the message, and comes
        // before any cell is placed.
        checkSegments(ts, byRows, segment);

        SheetData &od = SheetAccess::edit(out);
        od.ranges.reserve(static_cast<std::size_t>(ts.rangeCount()) + lines.size() * 4);
        std::vector<std::pair<int, Rect>> counts;
        std::vector<int> autoRows;

        // Line records.
        std::vector<LineRecord> &outLines = byRows ? od.rows : od.columns;
        (byRows ? od.columns : od.rows) = byRows ? td.columns : td.rows;
        const std::vector<LineRecord> &tLines = byRows ? td.rows : td.columns;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const OutLine &l = lines[i];
            // A formed line takes over the record of its template line; a template line beyond the
            // stored records gets the defaults.
            LineRecord rec = static_cast<std::size_t>(l.tline) < tLines.size() ? tLines[static_cast<std::size_t>(l.tline)] : LineRecord{};
            if (byRows) {
                // Ties a group's header rows to the rows after them and its footer rows to the
                // rows before them, in addition to what the template row asks for.
                rec.keepWithNext = rec.keepWithNext || l.part == Part::Header;
                rec.keepWithPrevious = rec.keepWithPrevious || l.part == Part::Footer;
                if (l.part == Part::Data && l.context >= 0) {
                    const BandContext &c = m_contexts[static_cast<std::size_t>(l.context)];
                    if (c.data >= 0 && td.bands[static_cast<std::size_t>(c.data)].autoSize)
                        rec.autoHeight = true;
                }
                if (rec.autoHeight)
                    autoRows.push_back(static_cast<int>(i));
            }
            // Default records are not stored, so the list reaches only as far as the last line
            // that differs.
            if (rec != LineRecord{}) {
                if (outLines.size() <= i)
                    outLines.resize(i + 1);
                outLines[i] = rec;
            }
        }
        // With vertical bands the rows are not repeated, so the template's row numbers hold for
        // the output as well.
        if (!byRows)
            for (std::size_t r = 0; r < td.rows.size(); ++r)
                if (td.rows[r].autoHeight)
                    autoRows.push_back(static_cast<int>(r));

        // Ranges by their first line, in column (or row) order.
        const int lastLine = byRows ? ts.lastRow() : ts.lastColumn();
        // Lists the ranges by the template line they start on, so each formed line finds its own
        // directly. The max covers a sheet whose last line is below 0.
        std::vector<std::vector<int>> byFirst(static_cast<std::size_t>(std::max(0, lastLine + 1)));
        for (int i = 0; i < ts.rangeCount(); ++i) {
            const Rect &r = ts.range(i).rect;
            byFirst[static_cast<std::size_t>(byRows ? r.top : r.left)].push_back(i);
        }
        for (auto &v : byFirst)
            std::sort(v.begin(), v.end(), [&](int a, int b) {
                return byRows ? ts.range(a).rect.left < ts.range(b).rect.left : ts.range(a).rect.top < ts.range(b).rect.top;
            });

        // outIndex is read before the push, so it is the index the new range will have; the Count
        // entries depend on this.
        auto place = [&](int rangeIndex, const OutLine &line, const Rect &rect) {
            int outIndex = static_cast<int>(od.ranges.size());
            CellValue v = formCell(ts, rangeIndex, line, rect, counts, outIndex);
            od.ranges.push_back(Range{rect, outStyle(ts.range(rangeIndex).style), std::move(v)});
        };
        if (byRows) {
            for (std::size_t oi = 0; oi < lines.size(); ++oi) {
                const OutLine &line = lines[oi];
                // Such lines exist because a band or a line record reaches past the last cell;
                // they have no entry in byFirst.
                if (line.tline > lastLine)
                    continue;
                for (int ri : byFirst[static_cast<std::size_t>(line.tline)]) {
                    Rect r = ts.range(ri).rect;
                    // The height of a merged cell is kept as it is, which works because
                    // checkSegments() made sure its lines are formed one after another.
                    int h = r.bottom - r.top;
                    r.top = static_cast<int>(oi);
                    r.bottom = r.top + h;
                    place(ri, line, r);
                }
            }
        } else {
            // Rows top to bottom, formed columns left to right.
            const int lastRow = ts.lastRow();
            // Rows form the outer loop so that the ranges are stored row by row, as they are for
            // horizontal bands.
            for (int row = 0; row <= lastRow; ++row) {
                for (std::size_t oc = 0; oc < lines.size(); ++oc) {
                    const OutLine &line = lines[oc];
                    int ri = ts.rangeIndexAt(line.tline, row);
                    if (ri < 0)
                        continue;
                    Rect r = ts.range(ri).rect;
                    // The lookup also answers for cells in the middle of a merged range; only its
                    // top left cell places it, once per formed copy.
                    if (r.left != line.tline || r.top != row)
                        continue;
                    int w = r.right - r.left;
                    r.left = static_cast<int>(oc);
                    r.right = r.left + w;
                    place(ri, line, r);
                }
            }
        }
        // The ranges were appended directly to the data, so this must come before ensureIndex()
        // and lookup() are used below.
        od.invalidate();

        // Pictures at the first formed line of their anchor.
        std::vector<int> firstOut(static_cast<std::size_t>(lineCount), -1);
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (firstOut[static_cast<std::size_t>(lines[i].tline)] < 0)
                firstOut[static_cast<std::size_t>(lines[i].tline)] = static_cast<int>(i);
        // A picture in a repeated band appears once, at the first copy, and one whose line has
        // vanished is left out. The loop takes a copy, so moving it leaves the template untouched.
        for (Picture p : td.pictures) {
            int &anchor = byRows ? p.row : p.column;
            if (anchor >= lineCount || firstOut[static_cast<std::size_t>(anchor)] < 0)
                continue;
            anchor = firstOut[static_cast<std::size_t>(anchor)];
            od.pictures.push_back(std::move(p));
        }

        // Count cells count the non-empty cells of their formed range.
        if (!counts.empty()) {
            // Runs after the last range is placed, because a Count may cover cells below or to the
            // right of itself.
            od.ensureIndex();
            for (auto &[index, rect] : counts) {
                Rect r = rect;
                // Cut to the used area, so "=Count(A1:A5000)" on a sheet of 20 rows visits 20
                // cells.
                r.right = std::min(r.right, od.lastColumn);
                r.bottom = std::min(r.bottom, od.lastRow);
                std::int64_t n = 0;
                for (int y = r.top; y <= r.bottom; ++y)
                    for (int x = r.left; x <= r.right; ++x) {
                        std::int32_t i = od.lookup(x, y);
                        // The cell with the formula does not count itself, even if it lies in its
                        // own range.
                        if (i < 0 || i == index)
                            continue;
                        const Range &c = od.ranges[static_cast<std::size_t>(i)];
                        // A merged cell counts once, at its top left corner, and only if that
                        // corner lies within the range.
                        if (c.rect.left == x && c.rect.top == y && !c.value.isBlank())
                            ++n;
                    }
                // The new value replaces the placeholder whole, so the formula has to be carried
                // over to it.
                CellValue v = CellValue::integer(n);
                v.setFormula(od.ranges[static_cast<std::size_t>(index)].value.formula());
                od.ranges[static_cast<std::size_t>(index)].value = v;
            }
        }
        SheetAccess::changed(out);
        // Comes after the Count cells have their values, so the heights are fitted to the final
        // contents.
        for (int r : autoRows)
            out.autoFitRows(r, r);

        // The procedure runs last and gets the finished sheet to change, with the template sheet
        // read-only. Later worksheets of the workbook do not exist yet at this point.
        if (m_scriptOn && !ts.afterGenerate().isEmpty()) {
            ScriptStatus st;
            try {
                st = m_req.script->call(ts.afterGenerate(), {ScriptArgument{QStringLiteral("TemplateWorksheet"), &ts, nullptr},
                                                             ScriptArgument{QStringLiteral("WorkbookWorksheet"), nullptr, &out}});
            } catch (...) {
                st = ScriptStatus::failure(QStringLiteral("сбой интерпретатора"));
            }
            if (!st.ok)
                throw EngineError{QStringLiteral("Ошибка при выполнении процедуры '%1' скрипта шаблона: %2")
                                      .arg(ts.afterGenerate(), st.error)};
        }
    }

    // Held by reference, so the request must outlive the Generator; generate() creates and drops
    // it within one call.
    const GenerateRequest &m_req;
    const AliasManager *m_aliases = nullptr;
    bool m_scriptOn = false;
    // Filled by plan() and formDetail() and indexed by OutLine::context; other code refers to
    // entries by index, since adding a context may move them.
    std::vector<BandContext> m_contexts;
    std::unordered_map<int, CellProgram> m_programs;
    // Indexed by template style id and holding target style ids.
    std::vector<std::uint32_t> m_styleMap;
    std::vector<OutLine> m_lines;
};

} // namespace

// The boundary for exceptions: whatever is thrown below ends up as a status and, unless the run
// was cancelled, a message. The target is not restored, so after a failure it may hold part of the
// report.
GenerateResult generate(const GenerateRequest &request) {
    GenerateResult result;
    if (!request.templ || !request.target) {
        result.status = GenerateResult::Status::Failed;
        result.message = QStringLiteral("Не задан шаблон или книга");
        return result;
    }
    try {
        Generator g(request);
        g.run();
    } catch (const EngineError &e) {
        result.status = GenerateResult::Status::Failed;
        result.message = e.message;
    } catch (const Cancelled &) {
        // No message is set: the status says it all.
        result.status = GenerateResult::Status::Cancelled;
    } catch (const std::bad_alloc &) {
        // Caught before std::exception, its base class, which would otherwise take it and show the
        // bare what() text.
        result.status = GenerateResult::Status::Failed;
        result.message = QStringLiteral("Недостаточно памяти для формирования рапорта");
    } catch (const std::exception &e) {
        result.status = GenerateResult::Status::Failed;
        result.message = QString::fromUtf8(e.what());
    } catch (...) {
        result.status = GenerateResult::Status::Failed;
        result.message = QStringLiteral("Неизвестная ошибка при формировании рапорта");
    }
    return result;
}

} // namespace platform::report
