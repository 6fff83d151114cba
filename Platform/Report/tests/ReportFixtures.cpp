/*
 * Builds three report templates in code, each with small in-memory data sets, and turns a
 * worksheet into lines of text that can be compared. A constructor lays out cells, styles and
 * bands, ties bands to data sets by name, then declares fields and adds records through the shared
 * helpers at the top. The request methods pack raw pointers to the fixture's own members and to
 * the caller's target workbook. Both must therefore stay alive and in place for as long as the
 * request is in use.
 */
#include "ReportFixtures.h"

#include <QBuffer>
#include <QImage>

namespace fixtures {

namespace fmt = platform::format;

// QBuffer writes straight into the returned array. The array stays empty when nothing could be
// encoded, as with a zero size or a format Qt has no writer for.
QByteArray pngBytes(int w, int h, QColor c, const char *format) {
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(c);
    QByteArray out;
    QBuffer b(&out);
    b.open(QIODevice::WriteOnly);
    img.save(&b, format);
    return out;
}

// Both bounds are inclusive. A blank row still adds an empty string, so an index in the list is
// also the row number in the sheet.
QStringList dump(const Worksheet &ws) {
    QStringList rows;
    for (int r = 0; r <= ws.lastRow(); ++r) {
        QStringList cells;
        for (int c = 0; c <= ws.lastColumn(); ++c) {
            int i = ws.rangeIndexAt(c, r);
            // The index test comes first because range(i) must not be reached with a negative
            // index. A range over columns 1 to 3 gives its text at column 1 and empty cells at 2
            // and 3.
            const bool topLeft = i >= 0 && ws.range(i).rect.left == c && ws.range(i).rect.top == r;
            cells << (topLeft ? ws.displayText(i) : QString());
        }
        // Drops empty cells at the end only, so cells "a", "", "b", "" become "a||b". The
        // isEmpty() test stops the loop on a blank row before back() is called on an empty list.
        while (!cells.isEmpty() && cells.back().isEmpty())
            cells.pop_back();
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

namespace {

// Column comes before row, both counted from zero. The text is stored as a plain string even when
// it is a bracketed expression or a formula; resolving it is left to report generation. An empty
// style function tests false and leaves the cell's style alone.
void put(Worksheet &ws, int col, int row, const QString &text, const std::function<void(Style &)> &style = {}) {
    ws.setCellValue(col, row, CellValue::string(text));
    if (style)
        ws.modifyStyle(Rect::cell(col, row), style);
}

// The returned function keeps the mask as a bare pointer and reads it only when called, so pass a
// string literal or something else that outlives the function.
std::function<void(Style &)> formatted(FormatCategory c, const char *mask, bool wrap = false) {
    return [c, mask, wrap](Style &s) {
        s.format = {c, QString::fromUtf8(mask)};
        // Written even when wrap is left at its default, so applying this function switches word
        // wrap off unless true is passed.
        s.wordWrap = wrap;
    };
}

// One append and post per record. Fields left out of the list are not set at all, which is how the
// fixtures get records with missing values. The data set must already have been created.
void addRecord(DataSet &ds, std::initializer_list<std::pair<const char *, CellValue>> values) {
    ds.append();
    for (const auto &[field, value] : values)
        ds.setValue(QString::fromUtf8(field), value);
    ds.post();
}

} // namespace

// Sheet order matters: addBand takes the sheet's index, 0 for groups and 1 for events. groupsSheet
// is still used after the second addWorksheet(), so the template must not move existing sheets
// when it adds one.
EventsReport::EventsReport() {
    Worksheet &groupsSheet = templ.addWorksheet();
    groupsSheet.setTitle("Группы");
    Worksheet &eventsSheet = templ.addWorksheet();
    eventsSheet.setTitle("События");
    PageProperties landscape;
    landscape.setOrientation(Orientation::Landscape);
    eventsSheet.setPage(landscape);

    // Events: rows 0-2 the date's header, row 3 the data row, row 4 the footer.
    auto caption = [](Style &s) {
        s.font.size = 8;
        s.font.bold = true;
        s.hAlign = HAlignLeft;
        s.wordWrap = true;
    };
    put(eventsSheet, 1, 1, "Дата: ");
    put(eventsSheet, 2, 1, "[DSEvents.Date]", formatted(FormatCategory::Date, "dd.mm.yyyy"));
    put(eventsSheet, 0, 2, " № гр.");
    put(eventsSheet, 1, 2, "Время", caption);
    put(eventsSheet, 2, 2, "Текст", caption);
    put(eventsSheet, 3, 2, "Квитирование", caption);
    put(eventsSheet, 0, 3, "[DSEvents.NGrp]");
    put(eventsSheet, 1, 3, "[DSEvents.Col2]", formatted(FormatCategory::Time, "hh:nn:ss.zzz", true));
    put(eventsSheet, 2, 3, "[DSEvents.Col7]", formatted(FormatCategory::General, "", true));
    put(eventsSheet, 3, 3, "[DSEvents.Col10]", formatted(FormatCategory::DateTime, "dd.mm.yyyy hh:nn:ss.zzz", true));
    put(eventsSheet, 1, 4, "Событий: ");
    // Column letter C is column index 2, the event text. Moving that column means changing the
    // letter here too.
    put(eventsSheet, 2, 4, "=Count(C[vgrDataBand1.GenBegin]:C[vgrDataBand1.GenEnd])");
    // Applied after the cells are filled, and the callback touches border widths only, leaving
    // masks and wrapping to the earlier calls.
    eventsSheet.modifyStyle(Rect{0, 2, 3, 3}, [](Style &s) {
        for (Border &b : s.borders)
            b.width = 1;
    });
    // Used for row 3 of both sheets, the data row in each, so that a row can grow with wrapped
    // text.
    LineRecord autoHeight;
    autoHeight.autoHeight = true;
    eventsSheet.setRow(3, autoHeight);
    eventsSheet.setColumnWidth(1, units::pixelsToTwips(90));
    eventsSheet.setColumnWidth(2, units::pixelsToTwips(220));
    eventsSheet.setColumnWidth(3, units::pixelsToTwips(150));
    // The detail band spans rows 0 to 4 and encloses the data band at row 3. The data set and the
    // grouping are attached to the detail band, through the index returned here.
    int detail = templ.addBand(1, kDetailBandClass, BandOrientation::Horizontal, 0, 4);
    templ.addBand(1, kDataBandClass, BandOrientation::Horizontal, 3, 3);
    eventsSheet.setBandDataSet(detail, "DSEvents");
    eventsSheet.setBandGroupBy(detail, "DSEvents.Date");

    // Groups: a header per category (rows 1-2) and the data row 3.
    put(groupsSheet, 0, 1, "[DSGroups.Category]", [](Style &s) { s.font.bold = true; });
    put(groupsSheet, 1, 2, "№ гр.");
    put(groupsSheet, 2, 2, "Описание группы");
    put(groupsSheet, 1, 3, "[DSGroups.Number]");
    put(groupsSheet, 2, 3, "[DSGroups.Descrp]");
    groupsSheet.setRow(3, autoHeight);
    int gd = templ.addBand(0, kDetailBandClass, BandOrientation::Horizontal, 1, 3);
    templ.addBand(0, kDataBandClass, BandOrientation::Horizontal, 3, 3);
    groupsSheet.setBandDataSet(gd, "DSGroups");
    groupsSheet.setBandGroupBy(gd, "DSGroups.Category");

    // Fields are declared first, then the data set is created, then records are added; the other
    // data sets keep the same order. Two records share the first category and one has the second,
    // which makes two groups.
    groups.addField("Category", FieldType::String, 250);
    groups.addField("Number", FieldType::SmallInt);
    groups.addField("Descrp", FieldType::String, 255);
    groups.createDataSet();
    addRecord(groups, {{"Category", CellValue::string("Сервер")}, {"Number", CellValue::integer(1)},
                       {"Descrp", CellValue::string("СДД - запуск/останов")}});
    addRecord(groups, {{"Category", CellValue::string("Сервер")}, {"Number", CellValue::integer(2)},
                       {"Descrp", CellValue::string("СДД - лог работы")}});
    addRecord(groups, {{"Category", CellValue::string("Технология")}, {"Number", CellValue::integer(3)},
                       {"Descrp", CellValue::string("Алармы")}});

    // Col2 and Col10 are plain floats holding date-time numbers; only the cell masks above make
    // them read as times.
    events.addField("NGrp", FieldType::SmallInt);
    events.addField("Date", FieldType::Date);
    events.addField("Col2", FieldType::Float);
    events.addField("Col7", FieldType::String, 1000);
    events.addField("Col10", FieldType::Float);
    events.createDataSet();
    const double d1 = fmt::encodeDateTime(2024, 2, 1), d2 = fmt::encodeDateTime(2024, 2, 2),
                 d3 = fmt::encodeDateTime(2024, 2, 5);
    // 30.12.1899 is day zero of this date scale, so the result is just the fraction of a day:
    // 12:30 gives 12.5 / 24, about 0.5208. That is why d1 + t(...) is a moment on day d1.
    auto t = [](int h, int m, int s, int ms) { return fmt::encodeDateTime(1899, 12, 30, h, m, s, ms); };
    addRecord(events, {{"NGrp", CellValue::integer(1)}, {"Date", CellValue::dateTime(d1)},
                       {"Col2", CellValue::number(t(8, 0, 1, 5))}, {"Col7", CellValue::string("Запуск сервера")},
                       {"Col10", CellValue::number(d1 + t(8, 1, 0, 250))}});
    // The last millisecond of a day, where rounding up to whole seconds would carry into the next
    // day. Col10 is left unset.
    addRecord(events, {{"NGrp", CellValue::integer(3)}, {"Date", CellValue::dateTime(d1)},
                       {"Col2", CellValue::number(t(23, 59, 59, 999))},
                       {"Col7", CellValue::string("Превышение уставки, длинный текст события, который переносится")}});
    // Has neither a group number nor a text. It is also the only event of its date, so the dates
    // hold 2, 1 and 2 events.
    addRecord(events, {{"Date", CellValue::dateTime(d2)}, {"Col2", CellValue::number(t(12, 30, 0, 0))}});
    // One millisecond after midnight, with a semicolon and double quotes in the text: characters
    // that delimited text output has to quote. The next record holds tags that must stay literal
    // text.
    addRecord(events, {{"NGrp", CellValue::integer(2)}, {"Date", CellValue::dateTime(d3)},
                       {"Col2", CellValue::number(t(0, 0, 0, 1))}, {"Col7", CellValue::string("Лог; \"кавычки\"")}});
    addRecord(events, {{"NGrp", CellValue::integer(2)}, {"Date", CellValue::dateTime(d3)},
                       {"Col2", CellValue::number(t(1, 2, 3, 4))}, {"Col7", CellValue::string("<b>жирный?</b>")}});
}

GenerateRequest EventsReport::request(Workbook &target) {
    GenerateRequest r;
    r.templ = &templ;
    r.target = &target;
    r.dataSets = {&groups, &events};
    return r;
}

// The template gets the alias manager's address before any alias exists, so those added below are
// reached through the same object. Each alias leads from a readable path to a "dataset.field"
// name.
BuilderReport::BuilderReport() {
    templ.setAliasManager(&aliases);
    AliasNode &sampleAlg = aliases.addRoot("ВыборкаЗнач1");
    // Here the name is a folder, giving three-step paths such as ВыборкаЗнач1.П125.Время. Under
    // the table's root below, the same name is a field itself.
    AliasNode &p125 = sampleAlg.addChild("П125", AliasType::Folder);
    p125.addDataField("Время", "DataParam1_125.Time");
    p125.addDataField("Значение", "DataParam1_125.Value");
    AliasNode &tableAlg = aliases.addRoot("ТаблицаЗнач1");
    tableAlg.addDataField("МоментВрем", "ValueList1.Time");
    tableAlg.addDataField("П125", "ValueList1.P125");
    AliasNode &switchAlg = aliases.addRoot("ВыборкаПереключ1");
    switchAlg.addDataField("НомерСтр", "SwitchSelection1.NmbStr");
    switchAlg.addDataField("Текст", "SwitchSelection1.Text");
    switchAlg.addDataField("Цвет", "SwitchSelection1.RowColor");

    // A value sample in a horizontal band, common outputs below it.
    Worksheet &s1 = templ.addWorksheet();
    s1.setTitle("Выборка");
    put(s1, 0, 0, "Время");
    put(s1, 1, 0, "Значение");
    put(s1, 0, 1, "[{ВыборкаЗнач1.П125.Время}]", formatted(FormatCategory::DateTime, "dd.mm.yyyy hh:nn:ss"));
    put(s1, 1, 1, "[{ВыборкаЗнач1.П125.Значение}]", formatted(FormatCategory::Number, "0.00"));
    put(s1, 0, 3, "Среднее:");
    // Not a data field: the hook set in request() supplies this value. The cells below cover its
    // other outcomes: an unknown name, an expression without a dot, and a braced path that has no
    // alias.
    put(s1, 1, 3, "[Арифм1.П125.Среднее]", formatted(FormatCategory::Number, "0.00"));
    put(s1, 0, 4, "[Неизв1.Выход]");
    put(s1, 0, 5, "[безточки]");
    put(s1, 0, 6, "[{ВыборкаЗнач1.П125.ОбщКолТоч}]");
    put(s1, 0, 7, "Начало: [ОбщаяИнфо1.ДатаВремяНач], конец [ОбщаяИнфо1.ДатаВремяКон",
        formatted(FormatCategory::DateTime, "dd.mm.yy hh:nn"));
    int d = templ.addBand(0, kDetailBandClass, BandOrientation::Horizontal, 1, 1);
    templ.addBand(0, kDataBandClass, BandOrientation::Horizontal, 1, 1);
    s1.setBandDataSet(d, "DataParam1_125");

    // A table of values in a vertical band: one column per moment.
    Worksheet &s2 = templ.addWorksheet();
    s2.setTitle("Таблица");
    put(s2, 0, 0, "Момент");
    put(s2, 0, 1, "П125");
    put(s2, 1, 0, "[{ТаблицаЗнач1.МоментВрем}]", formatted(FormatCategory::Time, "hh:nn"));
    put(s2, 1, 1, "[{ТаблицаЗнач1.П125}]", formatted(FormatCategory::Number, "0.0"));
    put(s2, 2, 0, "Итого");
    // The band covers column 1 alone. The captions in column 0 and the total's label in column 2
    // stay outside it.
    int v = templ.addBand(1, kDetailBandClass, BandOrientation::Vertical, 1, 1);
    templ.addBand(1, kDataBandClass, BandOrientation::Vertical, 1, 1);
    s2.setBandDataSet(v, "ValueList1");

    // Switchings with a row-colour marker column.
    Worksheet &s3 = templ.addWorksheet();
    s3.setTitle("Переключения");
    put(s3, 0, 1, "[{ВыборкаПереключ1.НомерСтр}]");
    put(s3, 1, 1, "[{ВыборкаПереключ1.Текст}]");
    put(s3, 2, 1, "[{ВыборкаПереключ1.Цвет}]");
    put(s3, 3, 1, "конец строки");
    int sw = templ.addBand(2, kDetailBandClass, BandOrientation::Horizontal, 1, 1);
    templ.addBand(2, kDataBandClass, BandOrientation::Horizontal, 1, 1);
    s3.setBandDataSet(sw, "SwitchSelection1");

    sample.addField("Time", FieldType::Float);
    sample.addField("Value", FieldType::Float);
    sample.createDataSet();
    // Times 10:00, 10:10 and 10:20 with values 10, 11.255 and 12.51. The record count agrees with
    // the 3 that the hook returns, but its average of 12.345 is a fixed number, not the mean of
    // these values.
    for (int i = 0; i < 3; ++i)
        addRecord(sample, {{"Time", CellValue::number(fmt::encodeDateTime(2024, 3, 1, 10, 10 * i, 0))},
                           {"Value", CellValue::number(10.0 + i * 1.255)}});

    table.addField("Time", FieldType::Float);
    table.addField("P125", FieldType::Float);
    table.createDataSet();
    for (int i = 0; i < 4; ++i)
        addRecord(table, {{"Time", CellValue::number(fmt::encodeDateTime(2024, 3, 1, 10 + i, 0, 0))},
                          {"P125", CellValue::number(i * 0.5)}});

    // No record below sets NmbStr; the numbering is left to the auto-increment field.
    switches.addField("NmbStr", FieldType::AutoInc);
    switches.addField("Text", FieldType::String, 200);
    switches.addField("RowColor", FieldType::String, 50);
    switches.createDataSet();
    addRecord(switches, {{"Text", CellValue::string("Включение")}});
    addRecord(switches, {{"Text", CellValue::string("Отключение")}, {"RowColor", CellValue::string("RowColor=255")}});
    addRecord(switches, {{"Text", CellValue::string("Включение")}});
}

GenerateRequest BuilderReport::request(Workbook &target) {
    GenerateRequest r;
    r.templ = &templ;
    r.target = &target;
    r.dataSets = {&sample, &table, &switches};
    // The report builder's answer to expressions nothing else resolved: algorithm outputs.
    r.hook = [](const QString &expression, CellValue &result) {
        // Returning without touching result leaves the expression unanswered; "[безточки]" ends
        // here.
        if (expression.isEmpty() || !expression.contains(QLatin1Char('.')))
            return;
        QString e = expression;
        if (e.startsWith(QLatin1Char('{')))
            e = e.mid(1, e.size() - 2);
        // Splits at the first dot only, so "Арифм1.П125.Среднее" gives "Арифм1" and
        // "П125.Среднее".
        int dot = static_cast<int>(e.indexOf(QLatin1Char('.')));
        QString name = e.left(dot), rest = e.mid(dot + 1);
        // ОбщаяИнфо1 answers whatever follows the dot: 00:00 for ДатаВремяНач, 23:00 for anything
        // else. Other unmatched names get the "not found" text, even ВыборкаЗнач1 with an
        // unfamiliar output.
        if (name == "Арифм1" && rest == "П125.Среднее")
            result = CellValue::number(12.345);
        else if (name == "ВыборкаЗнач1" && rest == "П125.ОбщКолТоч")
            result = CellValue::integer(3);
        else if (name == "ОбщаяИнфо1")
            result = CellValue::dateTime(fmt::encodeDateTime(2024, 3, 1, rest == "ДатаВремяНач" ? 0 : 23, 0, 0));
        else
            result = CellValue::string(QStringLiteral("Алгоритм \"%1\" не найден").arg(name));
    };
    return r;
}

JournalPrint::JournalPrint() {
    templ.setAliasManager(&aliases);
    aliases.addDataField("Дата записи", "DS.F12");
    // The caption itself contains a dot, the character that separates path steps in BuilderReport,
    // so it has to be matched as a whole name.
    aliases.addDataField("Примечание. Текст", "DS.F13");
    aliases.addValue("TROVEL_Date1", CellValue::dateTime(fmt::encodeDateTime(2024, 1, 31)));
    aliases.addValue("TROVEL_Date2", CellValue::dateTime(fmt::encodeDateTime(2024, 2, 29)));

    Worksheet &ws = templ.addWorksheet();
    put(ws, 0, 0, "Дата записи", [](Style &s) { s.font.bold = true; });
    put(ws, 1, 0, "Примечание. Текст", [](Style &s) { s.font.bold = true; });
    put(ws, 0, 1, "[{Дата записи}]");
    put(ws, 1, 1, "[{Примечание. Текст}]", formatted(FormatCategory::General, "", true));
    put(ws, 0, 3, "Показания с [{TROVEL_Date1}] по [{TROVEL_Date2}]", formatted(FormatCategory::Date, "dd.mm.yyyy"));
    ws.setColumnWidth(1, units::pixelsToTwips(200));
    int d = templ.addBand(0, kDetailBandClass, BandOrientation::Horizontal, 1, 1);
    // Two indexes are kept because the settings go to different bands: the data set to the detail
    // band, automatic size to the data band.
    int b = templ.addBand(0, kDataBandClass, BandOrientation::Horizontal, 1, 1);
    ws.setBandDataSet(d, "DS");
    ws.setBandAutoSize(b, true);

    ds.addField("F12", FieldType::String, 1000);
    ds.addField("F13", FieldType::String, 1000);
    ds.createDataSet();
    // One memo of a single line and one of three, so the two generated rows need different
    // heights.
    addRecord(ds, {{"F12", CellValue::string("01.02.2024")}, {"F13", CellValue::string("одна строка")}});
    addRecord(ds, {{"F12", CellValue::string("02.02.2024")},
                   {"F13", CellValue::string("первая строка\nвторая строка\nтретья строка")}});
}

GenerateRequest JournalPrint::request(Workbook &target) {
    GenerateRequest r;
    r.templ = &templ;
    r.target = &target;
    r.dataSets = {&ds};
    return r;
}

} // namespace fixtures
