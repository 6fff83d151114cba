/*
 * Fills an .xlsx template by editing the XML parts of its zip package directly. Opening reads
 * every entry into memory, finds the first sheet and collects the defined names that point into
 * it. Output sheets are then copied from that first sheet, and cells are written at positions
 * relative to a defined name. Saving replaces the template's worksheets with the copies, rewrites
 * the parts that list them and passes the other entries through. A template must be opened before
 * sheets are added, and saving needs at least one added sheet.
 */
#include "XlsxTemplate.h"

#include <pugixml.hpp>
#include <zip.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>
#include <sstream>
#include <vector>

namespace platform::report {

namespace {

constexpr const char *kRelNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
constexpr const char *kSheetRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet";
constexpr const char *kSheetType = "application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml";

struct CellRef {
    int col = 0, row = 0; // 1-based
};

// Reads a reference such as "$AB$12", with or without the dollar signs. Letters count in base 26
// with A as 1, so "AB" gives 1 * 26 + 2 = 28. A reference lacking the column or the row, as in the
// whole-column "$B:$C", fails and leaves the output untouched.
bool parseCell(const std::string &text, CellRef &out) {
    size_t i = 0;
    auto skipDollar = [&] {
        if (i < text.size() && text[i] == '$')
            ++i;
    };
    skipDollar();
    int col = 0;
    while (i < text.size() && std::isalpha(static_cast<unsigned char>(text[i])))
        col = col * 26 + (std::toupper(static_cast<unsigned char>(text[i++])) - 'A' + 1);
    skipDollar();
    int row = 0;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])))
        row = row * 10 + (text[i++] - '0');
    if (col == 0 || row == 0)
        return false;
    out = {col, row};
    return true;
}

// The reverse of parseCell for 1-based numbers. There is no zero digit in column letters, hence
// the "- 1" before each division: 28 gives 27 % 26 = 1, "B", then 27 / 26 = 1, "A", so "AB".
std::string cellName(int col, int row) {
    std::string letters;
    for (int c = col; c > 0; c = (c - 1) / 26)
        letters.insert(letters.begin(), static_cast<char>('A' + (c - 1) % 26));
    return letters + std::to_string(row);
}

// Quotes are put round every name, needed or not, and an apostrophe inside is doubled: Year's
// becomes 'Year''s'.
std::string quoteSheet(const std::string &name) {
    std::string q = "'";
    for (char c : name)
        q += c == '\'' ? std::string("''") : std::string(1, c);
    return q + "'";
}

// "Sheet!$B$2:$B$49" -> sheet name and first cell.
bool parseReference(const std::string &ref, std::string &sheet, CellRef &first) {
    // The last "!" is the separator, because a quoted sheet name may hold one itself.
    const size_t bang = ref.rfind('!');
    if (bang == std::string::npos)
        return false;
    sheet = ref.substr(0, bang);
    // Undoes the quoting so that the name can be compared with the plain one in the workbook's
    // sheet list; a doubled apostrophe becomes a single one.
    if (sheet.size() >= 2 && sheet.front() == '\'' && sheet.back() == '\'') {
        std::string s;
        for (size_t i = 1; i + 1 < sheet.size(); ++i) {
            s += sheet[i];
            if (sheet[i] == '\'' && i + 2 < sheet.size() && sheet[i + 1] == '\'')
                ++i;
        }
        sheet = s;
    }
    std::string cells = ref.substr(bang + 1);
    const size_t colon = cells.find(':');
    return parseCell(colon == std::string::npos ? cells : cells.substr(0, colon), first);
}

// Raw format adds no indentation or line breaks between the elements.
std::string xmlText(const pugi::xml_document &doc) {
    std::ostringstream out;
    doc.save(out, "", pugi::format_raw);
    return out.str();
}

// The document keeps its own copy of the bytes. Empty input counts as a failure, which is how a
// missing part is noticed when its map entry has just been created empty.
bool loadXml(pugi::xml_document &doc, const std::string &bytes) {
    return doc.load_buffer(bytes.data(), bytes.size());
}

// The first cell is the origin setCell counts from; the cells text, such as "$B$2:$B$49", is what
// save puts behind each new sheet's name.
struct Name {
    std::string name, reference; // reference inside the first sheet: "!$B$2:$B$49" part after the sheet
    CellRef first;
    std::string cells;
};

} // namespace

// The parts stay as read from the template; edits live in the sheet documents and the shared
// string document until save merges them into a copy.
struct XlsxTemplate::Impl {
    std::map<std::string, std::string> parts; // package entries
    std::vector<std::string> order;           // entry order of the template
    std::string firstSheetPart;               // "xl/worksheets/sheet1.xml"
    std::vector<std::string> sheetParts;      // all worksheet parts of the template
    std::string firstSheetName;
    std::vector<Name> names;                  // defined names addressing the first sheet
    struct Sheet {
        std::string name;
        pugi::xml_document xml;
    };
    // The position here is the sheet index that callers pass, and also the order of the tabs in
    // the saved workbook.
    std::vector<std::unique_ptr<Sheet>> sheets;
    bool sharedStrings = false;
    // One string table serves all sheets, so removing a sheet leaves its texts in the table and
    // the indexes of the others valid.
    mutable pugi::xml_document sst;
};

XlsxTemplate::XlsxTemplate() : d_(std::make_unique<Impl>()) {}
XlsxTemplate::~XlsxTemplate() = default;

// Everything from an earlier template, added sheets included, is dropped first, even if opening
// then fails.
bool XlsxTemplate::open(const std::string &path, std::string &error) {
    *d_ = Impl{};
    int code = 0;
    zip_t *z = zip_open(path.c_str(), ZIP_RDONLY, &code);
    if (!z) {
        zip_error_t e;
        zip_error_init_with_code(&e, code);
        error = zip_error_strerror(&e);
        zip_error_fini(&e);
        return false;
    }
    const zip_int64_t n = zip_get_num_entries(z, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_stat_t st;
        if (zip_stat_index(z, static_cast<zip_uint64_t>(i), 0, &st) != 0)
            continue;
        zip_file_t *f = zip_fopen_index(z, static_cast<zip_uint64_t>(i), 0);
        if (!f) {
            error = zip_strerror(z);
            zip_close(z);
            return false;
        }
        std::string bytes(static_cast<size_t>(st.size), '\0');
        const zip_int64_t got = zip_fread(f, bytes.data(), st.size);
        zip_fclose(f);
        if (got != static_cast<zip_int64_t>(st.size)) {
            error = "read error";
            zip_close(z);
            return false;
        }
        d_->parts[st.name] = std::move(bytes);
        d_->order.push_back(st.name);
    }
    // The archive was only read, so it is closed without any attempt to write.
    zip_discard(z);

    pugi::xml_document wb, rels;
    if (!d_->parts.count("xl/workbook.xml") || !loadXml(wb, d_->parts["xl/workbook.xml"]) ||
        !loadXml(rels, d_->parts["xl/_rels/workbook.xml.rels"])) {
        error = "not a workbook";
        return false;
    }
    // Relationship targets are turned into package entry names: "worksheets/sheet1.xml" is
    // relative to the workbook's folder and becomes "xl/worksheets/sheet1.xml", while
    // "/xl/worksheets/sheet1.xml" only loses its slash.
    std::map<std::string, std::string> targetOf;
    for (pugi::xml_node r : rels.child("Relationships").children("Relationship")) {
        std::string t = r.attribute("Target").as_string();
        if (!t.empty() && t[0] == '/')
            t = t.substr(1);
        else
            t = "xl/" + t;
        targetOf[r.attribute("Id").as_string()] = t;
        if (std::string(r.attribute("Type").as_string()) == kSheetRel)
            d_->sheetParts.push_back(t);
    }
    pugi::xml_node firstSheet = wb.child("workbook").child("sheets").child("sheet");
    if (!firstSheet) {
        error = "the template has no sheet";
        return false;
    }
    d_->firstSheetName = firstSheet.attribute("name").as_string();
    // The relationship id is matched by its suffix, since the namespace prefix before ":id" is the
    // template's own choice.
    for (pugi::xml_attribute a : firstSheet.attributes())
        if (std::string(a.name()).ends_with(":id"))
            d_->firstSheetPart = targetOf[a.value()];
    if (!d_->parts.count(d_->firstSheetPart)) {
        error = "the first sheet is missing";
        return false;
    }
    for (pugi::xml_node dn : wb.child("workbook").child("definedNames").children("definedName")) {
        const pugi::xml_attribute local = dn.attribute("localSheetId");
        // localSheetId is the zero-based position of the sheet a name is limited to. Names of
        // other sheets are skipped; workbook-wide names go on to the check of the sheet they refer
        // to.
        if (local && local.as_int() != 0)
            continue;
        std::string sheet;
        Name nm;
        nm.name = dn.attribute("name").as_string();
        const std::string ref = dn.text().as_string();
        // Built-in names such as print areas are left out, as are names that are not a plain cell
        // reference into the first sheet. Since save writes back only the collected names, the
        // skipped ones do not reach the output.
        if (nm.name.rfind("_xlnm.", 0) == 0 || !parseReference(ref, sheet, nm.first) || sheet != d_->firstSheetName)
            continue;
        nm.cells = ref.substr(ref.rfind('!') + 1);
        d_->names.push_back(nm);
    }
    if (d_->parts.count("xl/sharedStrings.xml") && loadXml(d_->sst, d_->parts["xl/sharedStrings.xml"]))
        d_->sharedStrings = true;
    return true;
}

// Each copy is parsed anew from the template's bytes, so it starts without the cells written to
// earlier copies. The returned index is valid for setCell until a sheet before it is removed.
int XlsxTemplate::addSheetFromFirst(const std::string &name) {
    auto s = std::make_unique<Impl::Sheet>();
    s->name = name;
    loadXml(s->xml, d_->parts[d_->firstSheetPart]);
    // Parts the sheet refers to (drawings, comments, printer settings) are not carried over.
    pugi::xml_node ws = s->xml.child("worksheet");
    for (const char *tag : {"drawing", "legacyDrawing", "legacyDrawingHF", "picture", "tableParts", "oleObjects",
                            "controls"})
        while (pugi::xml_node n = ws.child(tag))
            ws.remove_child(n);
    // Other elements, such as page setup, may still point to a relationship by id. The sheet's
    // relationship part is not written, so those ids would lead nowhere.
    for (pugi::xml_node n : ws.children())
        for (pugi::xml_attribute a = n.first_attribute(); a;) {
            pugi::xml_attribute next = a.next_attribute();
            if (std::string(a.name()) == "r:id")
                n.remove_attribute(a);
            a = next;
        }
    // A selected mark copied into every sheet would open the workbook with all of them grouped.
    if (pugi::xml_node views = ws.child("sheetViews"))
        for (pugi::xml_node v : views.children("sheetView"))
            v.remove_attribute("tabSelected");
    d_->sheets.push_back(std::move(s));
    return sheetCount() - 1;
}

// An index out of range is ignored; the sheets after the removed one move down by one.
void XlsxTemplate::removeSheet(int index) {
    if (index >= 0 && index < sheetCount())
        d_->sheets.erase(d_->sheets.begin() + index);
}

int XlsxTemplate::sheetCount() const { return static_cast<int>(d_->sheets.size()); }

// Row and column are 1-based offsets from the first cell of the named range: with a name at $B$2,
// row 3 and column 1 address B4. The range's end is not a limit, so data may run past it. An
// unknown name or a bad index returns false and changes nothing.
bool XlsxTemplate::setCell(int sheet, const std::string &rangeName, int row, int col, const XlsxCellValue &value) {
    if (sheet < 0 || sheet >= sheetCount() || row < 1 || col < 1)
        return false;
    auto nm = std::find_if(d_->names.begin(), d_->names.end(), [&](const Name &n) { return n.name == rangeName; });
    if (nm == d_->names.end())
        return false;
    const int r = nm->first.row + row - 1, c = nm->first.col + col - 1;
    pugi::xml_node ws = d_->sheets[static_cast<size_t>(sheet)]->xml.child("worksheet");
    pugi::xml_node data = ws.child("sheetData");
    if (!data)
        data = ws.append_child("sheetData");
    pugi::xml_node rowNode;
    // Rows must stay in ascending order in the sheet XML. The scan stops at the first larger
    // number and inserts before it: with rows 2 and 5 present, row 4 goes before 5. If no larger
    // one exists, the row is appended below.
    for (pugi::xml_node x : data.children("row")) {
        const int n = x.attribute("r").as_int();
        if (n == r) {
            rowNode = x;
            break;
        }
        if (n > r) {
            rowNode = data.insert_child_before("row", x);
            rowNode.append_attribute("r") = r;
            break;
        }
    }
    if (!rowNode) {
        rowNode = data.append_child("row");
        rowNode.append_attribute("r") = r;
    }
    const std::string ref = cellName(c, r);
    pugi::xml_node cell;
    // The same search within the row, by column number rather than by text, because "AA" sorts
    // before "B" as a string but stands after it in the sheet.
    for (pugi::xml_node x : rowNode.children("c")) {
        CellRef cr;
        if (!parseCell(x.attribute("r").as_string(), cr))
            continue;
        if (cr.col == c) {
            cell = x;
            break;
        }
        if (cr.col > c) {
            cell = rowNode.insert_child_before("c", x);
            cell.append_attribute("r") = ref.c_str();
            break;
        }
    }
    if (!cell) {
        cell = rowNode.append_child("c");
        cell.append_attribute("r") = ref.c_str();
    }
    // The old value or formula goes, and so does the type mark, which would make a number be read
    // as a string index. The other attributes stay, so the cell keeps the template's style.
    while (pugi::xml_node ch = cell.first_child())
        cell.remove_child(ch);
    cell.remove_attribute("t");
    if (const double *d = std::get_if<double>(&value)) {
        char buf[40];
        // Seventeen significant digits are enough for a double to be read back exactly.
        std::snprintf(buf, sizeof buf, "%.17g", *d);
        cell.append_child("v").text() = buf;
    } else {
        const std::string &text = std::get<std::string>(value);
        // With a string table in the template, the text is appended there and the cell stores its
        // index; otherwise the text is put inside the cell. Equal texts are not merged, each call
        // adds an entry.
        if (d_->sharedStrings) {
            pugi::xml_node root = d_->sst.child("sst");
            pugi::xml_node si = root.append_child("si");
            pugi::xml_node t = si.append_child("t");
            // Without this mark, leading and trailing spaces may be lost when the file is read.
            t.append_attribute("xml:space") = "preserve";
            t.text() = text.c_str();
            // Counted after the append, so the new entry's zero-based index is the count minus
            // one: the first text in an empty table gets index 0. The count walks the whole table
            // on each text cell.
            const size_t count = static_cast<size_t>(std::distance(root.children("si").begin(), root.children("si").end()));
            root.remove_attribute("count");
            root.remove_attribute("uniqueCount");
            root.append_attribute("count") = static_cast<unsigned long long>(count);
            root.append_attribute("uniqueCount") = static_cast<unsigned long long>(count);
            cell.append_attribute("t") = "s";
            cell.append_child("v").text() = static_cast<unsigned long long>(count - 1);
        } else {
            cell.append_attribute("t") = "inlineStr";
            pugi::xml_node t = cell.append_child("is").append_child("t");
            t.append_attribute("xml:space") = "preserve";
            t.text() = text.c_str();
        }
    }
    return true;
}

// Works on copies of the package parts, so the object is unchanged and may be filled further and
// saved again.
bool XlsxTemplate::save(const std::string &path, std::string &error) const {
    if (d_->sheets.empty()) {
        error = "no sheet";
        return false;
    }
    std::map<std::string, std::string> out = d_->parts;
    std::vector<std::string> order = d_->order;
    // An entry must leave both containers: the order list drives the writing, and a name left in
    // it would produce an empty entry.
    auto drop = [&](const std::string &part) {
        out.erase(part);
        order.erase(std::remove(order.begin(), order.end(), part), order.end());
    };
    for (const std::string &p : d_->sheetParts) {
        drop(p);
        const size_t slash = p.rfind('/');
        // The sheet's relationships lie in a folder beside it: "xl/worksheets/sheet1.xml" has
        // "xl/worksheets/_rels/sheet1.xml.rels".
        drop(p.substr(0, slash) + "/_rels" + p.substr(slash) + ".rels");
    }
    // The calculation chain lists formula cells of the replaced sheets. It is optional, and its
    // relationship and content type are removed below to match.
    drop("xl/calcChain.xml");

    pugi::xml_document wb, rels, types;
    loadXml(wb, d_->parts.at("xl/workbook.xml"));
    loadXml(rels, d_->parts.at("xl/_rels/workbook.xml.rels"));
    loadXml(types, d_->parts.at("[Content_Types].xml"));
    pugi::xml_node relRoot = rels.child("Relationships");
    for (pugi::xml_node r = relRoot.first_child(); r;) {
        // The next sibling is taken before the node may be removed, as a removed node cannot be
        // stepped from.
        pugi::xml_node next = r.next_sibling();
        const std::string type = r.attribute("Type").as_string();
        if (type == kSheetRel || type.ends_with("/calcChain"))
            relRoot.remove_child(r);
        r = next;
    }
    pugi::xml_node typeRoot = types.child("Types");
    for (pugi::xml_node o = typeRoot.first_child(); o;) {
        pugi::xml_node next = o.next_sibling();
        const std::string ct = o.attribute("ContentType").as_string();
        if (ct == kSheetType || ct.find("calcChain") != std::string::npos)
            typeRoot.remove_child(o);
        o = next;
    }
    pugi::xml_node book = wb.child("workbook");
    pugi::xml_node sheetsNode = book.child("sheets");
    while (pugi::xml_node s = sheetsNode.first_child())
        sheetsNode.remove_child(s);
    pugi::xml_node dns = book.child("definedNames");
    if (!dns)
        dns = book.insert_child_after("definedNames", sheetsNode);
    // The old names refer to sheets that are about to disappear; the collected ones are written
    // again for each new sheet.
    while (pugi::xml_node s = dns.first_child())
        dns.remove_child(s);
    // These are positions in the template's list of sheets and may not exist in the new one.
    if (pugi::xml_node views = book.child("bookViews"))
        for (pugi::xml_node v : views.children("workbookView")) {
            v.remove_attribute("activeTab");
            v.remove_attribute("firstSheet");
        }
    // The sheet entries below use the "r" prefix, which the template may not have declared.
    if (!book.attribute("xmlns:r"))
        book.append_attribute("xmlns:r") = kRelNs;
    // Each sheet is registered in three places under matching names: the workbook's list, its
    // relationships and the content types. The relationship target is relative to "xl/", while the
    // content type needs the full part name with a leading slash.
    for (size_t i = 0; i < d_->sheets.size(); ++i) {
        const Impl::Sheet &s = *d_->sheets[i];
        const std::string part = "xl/worksheets/report" + std::to_string(i + 1) + ".xml";
        const std::string rid = "rIdReport" + std::to_string(i + 1);
        pugi::xml_node sn = sheetsNode.append_child("sheet");
        sn.append_attribute("name") = s.name.c_str();
        sn.append_attribute("sheetId") = static_cast<unsigned>(i + 1);
        sn.append_attribute("r:id") = rid.c_str();
        pugi::xml_node rel = relRoot.append_child("Relationship");
        rel.append_attribute("Id") = rid.c_str();
        rel.append_attribute("Type") = kSheetRel;
        rel.append_attribute("Target") = ("worksheets/report" + std::to_string(i + 1) + ".xml").c_str();
        pugi::xml_node ov = typeRoot.append_child("Override");
        ov.append_attribute("PartName") = ("/" + part).c_str();
        ov.append_attribute("ContentType") = kSheetType;
        for (const Name &nm : d_->names) {
            pugi::xml_node dn = dns.append_child("definedName");
            dn.append_attribute("name") = nm.name.c_str();
            // Limiting the name to its sheet, by zero-based position, lets every copy carry the
            // same names without a clash. For a sheet called North the text becomes
            // 'North'!$B$2:$B$49.
            dn.append_attribute("localSheetId") = static_cast<unsigned>(i);
            dn.text() = (quoteSheet(s.name) + "!" + nm.cells).c_str();
        }
        out[part] = xmlText(s.xml);
        order.push_back(part);
    }
    // An empty list of names is not valid in the workbook part, so the element goes when nothing
    // was added.
    if (!dns.first_child())
        book.remove_child(dns);
    out["xl/workbook.xml"] = xmlText(wb);
    out["xl/_rels/workbook.xml.rels"] = xmlText(rels);
    out["[Content_Types].xml"] = xmlText(types);
    if (d_->sharedStrings)
        out["xl/sharedStrings.xml"] = xmlText(d_->sst);

    // Written beside the target and moved over it, so a failed save leaves no half file.
    const std::string tmp = path + ".part";
    int code = 0;
    zip_t *z = zip_open(tmp.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!z) {
        zip_error_t e;
        zip_error_init_with_code(&e, code);
        error = zip_error_strerror(&e);
        zip_error_fini(&e);
        return false;
    }
    for (const std::string &name : order) {
        const std::string &bytes = out[name];
        // The final 0 means the library neither copies nor frees the bytes. They are read only in
        // zip_close, so the map holding them must live and stay unchanged until then.
        zip_source_t *src = zip_source_buffer(z, bytes.data(), bytes.size(), 0);
        // A successful add hands the source over to the archive; only after a failed one does it
        // still have to be freed here.
        if (!src || zip_file_add(z, name.c_str(), src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) < 0) {
            if (src)
                zip_source_free(src);
            error = zip_strerror(z);
            zip_discard(z);
            std::remove(tmp.c_str());
            return false;
        }
    }
    // The data is compressed and written at this point, so a full disk shows up here. A failed
    // close leaves the archive open, hence the discard.
    if (zip_close(z) != 0) {
        error = zip_strerror(z);
        zip_discard(z);
        std::remove(tmp.c_str());
        return false;
    }
    if (std::rename(tmp.c_str(), path.c_str()) != 0) {
        error = "cannot replace the file";
        std::remove(tmp.c_str());
        return false;
    }
    return true;
}

} // namespace platform::report
