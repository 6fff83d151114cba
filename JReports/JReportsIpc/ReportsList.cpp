/*
 * Converts the reports list between XML and a tree of nodes, and flattens the tree into full
 * names. Reading goes from the file through parseReportsList to readItems; writing goes through
 * writeItems and reportsListBytes to a file replacement. These helpers and collect recurse into
 * branches in the same depth-first order, so the order of the document survives a round trip.
 * Failures come back as false, with a text when the caller passes error.
 */
#include "ReportsList.h"

#include "CommonUnits/XmlText.h"
#include "Platform/SafeFile.h"

#include <QDir>
#include <QFileInfo>
#include <pugixml.hpp>
#include <sstream>

namespace jreports {

namespace {

QString attr(const pugi::xml_node &n, const char *name) {
    return QString::fromUtf8(n.attribute(name).value());
}

bool readItems(const pugi::xml_node &parent, std::vector<ReportsListNode> &out, QString *error) {
    for (pugi::xml_node n = parent.first_child(); n; n = n.next_sibling()) {
        if (n.type() != pugi::node_element)
            continue;
        const std::string name = n.name();
        if (name == "Branch") {
            ReportsListNode b;
            b.branch = true;
            b.name = attr(n, "Name");
            // The branch is stored before its children are read. The reference from out.back()
            // stays valid because the recursion grows only that branch's own vector, and after an
            // error the branch keeps the children read so far.
            out.push_back(std::move(b));
            if (!readItems(n, out.back().children, error))
                return false;
        } else if (name == "Report") {
            ReportsListNode r;
            r.name = attr(n, "Name");
            r.idText = attr(n, "ID");
            r.comments = attr(n, "Comments");
            const auto id = platform::Guid::fromString(r.idText);
            // The report with the bad ID is not added, and the false passes up through every
            // level, so nothing after it is read.
            if (!id) {
                if (error)
                    *error = QStringLiteral("'%1' не является допустимым GUID").arg(r.idText);
                return false;
            }
            r.id = *id;
            out.push_back(std::move(r));
        }
    }
    return true;
}

void writeItems(pugi::xml_node parent, const std::vector<ReportsListNode> &items) {
    for (const ReportsListNode &i : items) {
        if (i.branch) {
            pugi::xml_node b = parent.append_child("Branch");
            // pugixml copies the value, so the temporary UTF-8 buffer need only live until the end
            // of the statement.
            b.append_attribute("Name") = i.name.toUtf8().constData();
            writeItems(b, i.children);
        } else {
            pugi::xml_node r = parent.append_child("Report");
            // Written from id, not idText: a report built in code must have id set, and an ID read
            // in another spelling is saved as Guid formats it.
            r.append_attribute("ID") = i.id.toStdString().c_str();
            r.append_attribute("Name") = i.name.toUtf8().constData();
            r.append_attribute("Comments") = i.comments.toUtf8().constData();
        }
    }
}

// Branch "A" holding branch "B" with report "R" gives the one entry "A\B\R"; a branch without
// reports gives none.
void collect(const std::vector<ReportsListNode> &items, const QString &prefix, std::vector<ReportsListEntry> &out) {
    for (const ReportsListNode &i : items) {
        const QString full = prefix.isEmpty() ? i.name : prefix + "\\" + i.name;
        if (i.branch)
            collect(i.children, full, out);
        else
            out.push_back({&i, full});
    }
}

} // namespace

QString templatesFolder(const QString &projectFile) {
    // cleanPath drops a trailing slash, so it is added back; reportsListPath appends the file name
    // directly. A project "/p/x.prj" gives "/p/JReports/Templates/".
    return QDir::cleanPath(QFileInfo(projectFile).absolutePath() + "/JReports/Templates") + "/";
}

QString reportsListPath(const QString &projectFile) {
    return templatesFolder(projectFile) + kReportsListFile;
}

bool parseReportsList(const QByteArray &bytes, ReportsList &list, QString *error) {
    list = {};
    pugi::xml_document doc;
    std::string err;
    if (!loadXmlBytes(doc, bytes.toStdString(), err)) {
        if (error)
            *error = QString::fromStdString(err);
        return false;
    }
    const pugi::xml_node root = doc.document_element();
    // A loaded document without a root element counts as an empty list, not an error. The root's
    // name is not checked.
    if (!root)
        return true;
    list.projectName = attr(root, "ProjectName");
    return readItems(root, list.items, error);
}

bool readReportsList(const QString &path, ReportsList &list, QString *error) {
    // Cleared here as well, because the two failures below return before parseReportsList would do
    // it.
    list = {};
    const auto bytes = platform::readFile(path.toStdString());
    if (!bytes) {
        if (error)
            *error = QStringLiteral("Не удалось прочитать файл '%1'").arg(path);
        return false;
    }
    if (bytes->size() > kMaxXmlFileSize) {
        if (error)
            *error = QStringLiteral("Файл '%1' слишком велик").arg(path);
        return false;
    }
    return parseReportsList(QByteArray::fromStdString(*bytes), list, error);
}

QByteArray reportsListBytes(const ReportsList &list) {
    pugi::xml_document doc;
    // With a declaration of its own in the document, pugixml does not add its default one, which
    // names no encoding.
    pugi::xml_node decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "UTF-8";
    pugi::xml_node root = doc.append_child("ReportsList");
    root.append_attribute("ProjectName") = list.projectName.toUtf8().constData();
    writeItems(root, list.items);
    std::ostringstream out;
    doc.save(out, "  ", pugi::format_default, pugi::encoding_utf8);
    return QByteArray::fromStdString(out.str());
}

bool writeReportsList(const QString &path, const ReportsList &list, QString *error) {
    platform::ReplaceOptions options;
    options.backupPath = (QFileInfo(path).absolutePath() + "/" + kReportsListBackup).toStdString();
    std::string err;
    if (!platform::replaceFile(path.toStdString(), reportsListBytes(list).toStdString(), options, &err)) {
        if (error)
            *error = QString::fromStdString(err);
        return false;
    }
    return true;
}

// The entries point into list, so they hold only while it exists and its vectors are unchanged; a
// temporary list must not be passed.
std::vector<ReportsListEntry> reportsInOrder(const ReportsList &list) {
    std::vector<ReportsListEntry> out;
    collect(list.items, {}, out);
    return out;
}

} // namespace jreports
