/*
 * Loads and saves a report's template file, moves it aside on deletion, and makes the report the
 * current one. LoadReport calls LoadTemplate, which rebuilds the main window's algorithm tree from
 * the XML, passing "Algoritms" to LoadAlgorithms and "Template" to the workbook template;
 * TemplateDocument walks the same tree back into XML for SaveTemplate. ReadMainInfo and
 * SaveMainInfo handle the root's attributes and interval without touching the tree. Tree items own
 * the algorithms, and Algoritms holds bare pointers to them. TemplateFile has to be set before
 * these calls, and LoadTemplate needs the main window to exist.
 */
#include "Treport.h"

#include "Rpglobals.h"
#include "Rpmain.h"
#include "Rpstree.h"
#include "Rptreewidget.h"
#include "Rpxml.h"
#include "Talgbranch.h"
#include "Talgoritm.h"

#include "CommonUnits/XmlText.h"
#include "Platform/Format/Format.h"
#include "Platform/Log.h"
#include "Platform/MessageBox.h"
#include "Platform/Report/Document.h"
#include "Platform/Report/Template.h"
#include "Platform/Report/WorkbookGrid.h"
#include "Platform/SafeFile.h"
#include "ReportsList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <sstream>

namespace jreports {

namespace rp = platform::report;

QString GuidFileName(const platform::Guid &guid) {
    // The braced text has 38 characters; the 36 from index 1 stop just before the closing brace.
    return guid.toString().mid(1, 36);
}

std::optional<platform::Guid> GuidOfFileName(const QString &fileName) {
    if (!fileName.endsWith(".xml", Qt::CaseInsensitive))
        return std::nullopt;
    // The four characters cut off are the suffix just checked. Putting the braces back reverses
    // GuidFileName.
    return platform::Guid::fromString("{" + fileName.chopped(4) + "}");
}

namespace {

std::string documentText(const pugi::xml_document &doc) {
    std::ostringstream out;
    doc.save(out, "  ", pugi::format_default, pugi::encoding_utf8);
    return out.str();
}

// The root "Report" exists from the start, so callers can use document_element() without a null
// check.
pugi::xml_document newReportDocument() {
    pugi::xml_document doc;
    pugi::xml_node decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "UTF-8";
    doc.append_child("Report");
    return doc;
}

// The template file into doc; an empty document for a file that holds nothing.
void loadTemplateFile(pugi::xml_document &doc, const QString &path) {
    std::string error;
    const auto bytes = platform::readFile(path.toStdString());
    if (!bytes)
        throw std::runtime_error("Не удалось прочитать файл '" + path.toStdString() + "'");
    // A blank file is no error: the document is left without a root element. LoadTemplate then
    // skips reading and still adds the common-information algorithm, and SaveMainInfo starts a new
    // document.
    if (QString::fromStdString(*bytes).trimmed().isEmpty()) {
        doc.reset();
        return;
    }
    if (!loadXmlBytes(doc, *bytes, error))
        throw std::runtime_error(error);
}

// Throws with the text from replaceFile when the write fails; SaveTemplate and SaveMainInfo turn
// that into an error box and a false result.
void writeFile(const QString &path, const std::string &bytes, const QString &backup) {
    platform::ReplaceOptions o;
    o.backupPath = backup.toStdString();
    std::string error;
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (!platform::replaceFile(path.toStdString(), bytes, o, &error))
        throw std::runtime_error(error);
}

QString backupName(const QString &path) {
    // Only the suffix is cut, the dot stays: "A.xml" loses its 3 letters and becomes "A.~xml".
    return path.chopped(QFileInfo(path).suffix().size()) + "~xml";
}

QString errorText(const std::exception &e) {
    return QString::fromUtf8(e.what());
}

void errorBox(int level, const QString &text) {
    // A negative level shows the box without registering a report event.
    if (level >= 0)
        RegisterReportEvent(level, text);
    ReportMessageBox(text, QStringLiteral("Ошибка!"), platform::MB_ICONERROR);
}

} // namespace

TReport::TReport() {
    InitIntervalSetting(Interval);
}

TReport::~TReport() {
    // CurrentReport must not keep pointing at a destroyed report, so the current one unloads
    // itself first.
    if (CurrentReport == this)
        UnloadReport();
}

void TReport::RemoveAlgorithm(TAlgoritm *a) {
    // Takes the pointer out of the list without deleting the object; a pointer that is not in the
    // list changes nothing.
    Algoritms.erase(std::remove(Algoritms.begin(), Algoritms.end(), a), Algoritms.end());
}

void TReport::TemplatePath() {
    const QString folder = templatesFolder(QString::fromStdString(ProjectFile));
    const QString name = GuidFileName(GUID) + ".xml";
    TemplateFile = folder + name;
    // The exact name is tried first. Where file names are case-sensitive, a file with lower-case
    // digits is missed here and found by the scan below. With no match at all TemplateFile keeps
    // the standard name, which is where a later save creates the file.
    if (QFile::exists(TemplateFile))
        return;
    const QStringList files = QDir(folder).entryList(QDir::Files);
    for (const QString &f : files)
        if (f.compare(name, Qt::CaseInsensitive) == 0) {
            TemplateFile = folder + f;
            return;
        }
}

bool TReport::LoadReport() {
    if (ReportsTree && TreeItem)
        ReportsTree->ShowReportItem(TreeItem);
    TemplateModified = false;
    FormedUnsaved = false;
    const bool ok = LoadTemplate();
    if (ok) {
        if (ReportsTree && TreeItem)
            ReportsTree->SetLoadedMark(TreeItem, true);
        // Set only after a successful load, and before UpdateActions and TemplateLoaded, so that
        // both run with this report as the current one.
        CurrentReport = this;
        if (RpMain) {
            RpMain->UpdateActions();
            RpMain->TemplateLoaded();
        }
    } else {
        // A failed load may leave a half-built tree and some algorithms behind; unloading clears
        // them along with the loaded mark.
        UnloadReport();
    }
    return ok;
}

void TReport::UnloadReport() {
    if (ReportsTree && TreeItem)
        ReportsTree->SetLoadedMark(TreeItem, false);
    if (RpMain)
        RpMain->ClearAlgorithmTree();
    FormedReport.reset();
    FormedUnsaved = false;
    // Drops the pointers only; the algorithm objects belong to the tree items.
    Algoritms.clear();
    if (CurrentReport == this)
        CurrentReport = nullptr;
    if (RpMain) {
        RpMain->ClearAlgBuffer();
        // Runs after CurrentReport has been reset, so the actions are updated for the state
        // without this report.
        RpMain->UpdateActions();
    }
}

void TReport::readMainAttributes(const pugi::xml_node &root, bool comments) {
    // Comments are read for ReadMainInfo but not for LoadTemplate, which has already put the
    // member's value into the tree root. A failure to read them is swallowed and does not stop the
    // rest.
    if (comments)
        try {
            xml::readText(root, "Comments", Comments);
        } catch (...) {
        }
    // The member starts as true, so it is set to false before the read: whatever readBool leaves
    // untouched counts as not linked.
    LinkToPsp = false;
    xml::readBool(root, "LinkToPsp", LinkToPsp);
    if (!LinkToPsp)
        xml::readText(root, "DBAlias", DBAlias);
    try {
        // An unconvertible value here is ignored, while one in the interval below goes up to the
        // caller and fails the whole read.
        xml::readBool(root, "NeedAffirmInt", NeedAffirmInt);
    } catch (const xml::EXmlValue &) {
    }
    LoadIntervalFromXml(Interval, root);
}

void TReport::writeMainAttributes(pugi::xml_node root) const {
    xml::setText(root, "ID", GUID.toString());
    xml::setText(root, "Name", Name);
    xml::setText(root, "Comments", Comments);
    xml::setBool(root, "LinkToPsp", LinkToPsp);
    // The alias is written under the same condition as readMainAttributes reads it: only for a
    // report that is not linked.
    if (!LinkToPsp)
        xml::setText(root, "DBAlias", DBAlias);
    xml::setBool(root, "NeedAffirmInt", NeedAffirmInt);
}

bool TReport::LoadTemplate() {
    if (!QFile::exists(TemplateFile)) {
        ReportMessageBox(QStringLiteral("Ошибка при загрузке шаблона рапорта '%1':\nне найден файл '%2'")
                             .arg(Name, TemplateFile),
                         QStringLiteral("Ошибка!"), platform::MB_ICONERROR);
        return false;
    }
    TfrmRpMain &m = *RpMain;
    QTreeWidget *tree = m.ElTrReport;
    // Repainting is off while the tree is rebuilt. It is turned on again after the catch block, so
    // a failed load does not leave the tree frozen.
    tree->setUpdatesEnabled(false);
    bool ok = false;
    try {
        tree->clear();
        auto *root = new QTreeWidgetItem(tree);
        root->setText(0, Name);
        root->setText(1, Comments);
        QFont f = root->font(0);
        f.setBold(true);
        f.setUnderline(true);
        root->setFont(0, f);
        root->setForeground(0, QColor(Qt::blue));
        SetItemKind(root, ikReport);
        SetItemData(root, this);
        root->setExpanded(true);
        m.ResetTemplate();

        pugi::xml_document doc;
        loadTemplateFile(doc, TemplateFile);
        const pugi::xml_node r = doc.document_element();
        if (r) {
            // The attributes and the interval come before the children, because LoadAlgorithms
            // copies Interval into the common-information algorithms it creates.
            readMainAttributes(r, false);
            for (pugi::xml_node c = r.first_child(); c; c = c.next_sibling()) {
                const std::string name = c.name();
                if (name == "Algoritms") {
                    LoadAlgorithms(c, root, false, -1);
                } else if (name == "Template") {
                    const QByteArray text = QByteArray(c.text().get());
                    if (!text.trimmed().isEmpty()) {
                        QString reason;
                        // The precise reason goes to the log; the user sees only the general text,
                        // thrown here and shown by the catch block below.
                        if (!rp::loadDocument(text, m.vgrReportTemplate, &reason)) {
                            platform::log::warning("JReports: template of '" + Name.toStdString() +
                                                   "' refused: " + reason.toStdString());
                            throw std::runtime_error(kUnsupportedTemplate.toStdString());
                        }
                        m.vgrReportTemplate.setScriptLanguage(QStringLiteral("VBScript"));
                    }
                }
            }
        }
        // A tree that is still empty, as with a new or blank file, gets one common-information
        // algorithm carrying the report's interval. A single branch under the root is enough to
        // prevent this.
        if (root->childCount() == 0) {
            if (std::unique_ptr<TAlgoritm> info = TAlgClassRegistry::instance().create("TCommonInfo")) {
                info->Report = this;
                info->Interval = Interval;
                auto *item = new TRpTreeItem(root);
                TAlgoritm *a = item->own(std::move(info));
                a->TreeItem = item;
                Algoritms.push_back(a);
                a->ShowInTree();
            } else {
                platform::log::warning("JReports: no common-information class is registered");
            }
        }
        tree->setCurrentItem(root);
        tree->setRootIsDecorated(false);
        // Reached only when nothing above has thrown, so any exception makes LoadReport unload the
        // report.
        ok = true;
    } catch (const std::exception &e) {
        const QString text =
            QStringLiteral("Ошибка при загрузке шаблона рапорта '%1':\n").arg(Name) + errorText(e);
        errorBox(evDebug, text);
    }
    tree->setUpdatesEnabled(true);
    return ok;
}

void TReport::LoadAlgorithms(const pugi::xml_node &node, QTreeWidgetItem *parent, bool paste, int insertIndex) {
    auto place = [&](QTreeWidgetItem *item) {
        // A negative index appends. Otherwise the index moves on after each item to keep the
        // source order: X and Y placed at 1 among A, B give A, X, Y, B. An index past the end is
        // cut to the child count.
        if (insertIndex < 0) {
            parent->addChild(item);
        } else {
            parent->insertChild(std::min(insertIndex, parent->childCount()), item);
            ++insertIndex;
        }
    };
    TAlgBranch *parentBranch = ItemBranch(parent);
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
        const std::string name = c.name();
        if (name == "AlgBranch") {
            auto branch = std::make_unique<TAlgBranch>(this, parentBranch);
            branch->Name = xml::text(c.attribute("Name"));
            auto *item = new TRpTreeItem;
            TAlgBranch *b = item->own(std::move(branch));
            b->TreeItem = item;
            RpMain->StyleBranchItem(item, b);
            place(item);
            b->LoadFromXml(c);
            // The new branch item has no children yet, so its contents are appended whatever index
            // the caller gave.
            LoadAlgorithms(c, item, paste, -1);
        } else if (name == "Algoritm") {
            const QString className = xml::text(c.attribute("ClassName"));
            std::unique_ptr<TAlgoritm> alg = TAlgClassRegistry::instance().create(className);
            if (!alg) {
                // An unregistered class keeps its XML element, which SaveAlgTreeItem copies back,
                // so saving the template does not lose it.
                alg = std::make_unique<TUnknownAlgoritm>(c);
            } else {
                if (alg->IsCommonInfo())
                    alg->Interval = Interval;
            }
            alg->Report = this;
            alg->Branch = parentBranch;
            // The unique name is made before the algorithm joins Algoritms, so it does not meet
            // itself in the list. LoadFromXml is then told through its second argument that this
            // is a paste.
            if (paste && !alg->IsUnknown())
                alg->MakeUniqueName(Algoritms);
            auto *item = new TRpTreeItem;
            TAlgoritm *a = item->own(std::move(alg));
            Algoritms.push_back(a);
            a->TreeItem = item;
            place(item);
            if (!a->IsUnknown())
                a->LoadFromXml(c, !paste);
            a->ShowInTree();
        }
    }
}

// Branches recurse into their children and nest in the XML as they do in the tree. An item that is
// neither a branch nor an algorithm writes nothing.
void TReport::SaveAlgTreeItem(QTreeWidgetItem *item, pugi::xml_node parent) {
    if (TAlgBranch *b = ItemBranch(item)) {
        pugi::xml_node n = parent.append_child("AlgBranch");
        xml::setText(n, "Name", b->Name);
        b->SaveToXml(n);
        for (int i = 0; i < item->childCount(); ++i)
            SaveAlgTreeItem(item->child(i), n);
    } else if (ItemKind(item) == ikAlgorithm) {
        TAlgoritm *a = ItemAlgorithm(item);
        if (auto *u = dynamic_cast<TUnknownAlgoritm *>(a)) {
            parent.append_copy(u->Element());
            return;
        }
        pugi::xml_node n = parent.append_child("Algoritm");
        xml::setText(n, "ClassName", a->ClassName());
        xml::setText(n, "AlgName", a->AlgName);
        a->SaveToXml(n);
    }
}

// The algorithms and the workbook come from the main window and not from this object, so the
// result is right only for the current report. Without a main window both elements are written
// empty.
QByteArray TReport::TemplateDocument() const {
    pugi::xml_document doc = newReportDocument();
    pugi::xml_node root = doc.document_element();
    writeMainAttributes(root);
    SaveIntervalToXml(Interval, root);
    pugi::xml_node algs = root.append_child("Algoritms");
    if (RpMain && RpMain->ElTrReport->topLevelItemCount() > 0) {
        QTreeWidgetItem *top = RpMain->ElTrReport->topLevelItem(0);
        for (int i = 0; i < top->childCount(); ++i)
            SaveAlgTreeItem(top->child(i), algs);
    }
    const QByteArray templ = RpMain ? rp::saveDocument(RpMain->vgrReportTemplate) : QByteArray();
    // Stored as character data: pugixml escapes any markup on saving, and LoadTemplate gets the
    // same text back through text().
    root.append_child("Template").append_child(pugi::node_pcdata).set_value(templ.constData());
    return QByteArray::fromStdString(documentText(doc));
}

bool TReport::SaveTemplate(bool ask) {
    if (!TemplateModified)
        return true;
    if (ask) {
        const int answer = ReportMessageBox(
            QStringLiteral("Шаблон рапорта '%1' был изменён. Сохранить изменения?").arg(Name),
            QStringLiteral("Шаблон рапорта изменён"), platform::MB_YESNOCANCEL | platform::MB_ICONQUESTION);
        // "No" returns true so that the caller may go on, but TemplateModified stays set and
        // nothing is written. Cancel returns false to stop the caller.
        if (answer == platform::IDNO)
            return true;
        if (answer != platform::IDYES)
            return false;
    }
    try {
        writeFile(TemplateFile, TemplateDocument().toStdString(), backupName(TemplateFile));
        // Cleared only once the file is written; after a failure the template still counts as
        // modified.
        TemplateModified = false;
        if (RpMain)
            RpMain->UpdateActions();
        RegisterReportEvent(evAdjust, QStringLiteral("Сохранены изменения в шаблоне рапорта '%1'").arg(Name));
        return true;
    } catch (const std::exception &e) {
        errorBox(evDebug, QStringLiteral("Ошибка при сохранении шаблона рапорта '%1':\n").arg(Name) + errorText(e));
        return false;
    }
}

// Changes the existing file in place, so its "Algoritms" and "Template" elements survive and the
// report need not be the current one.
bool TReport::SaveMainInfo() {
    try {
        pugi::xml_document doc;
        if (QFile::exists(TemplateFile))
            loadTemplateFile(doc, TemplateFile);
        if (!doc.document_element())
            doc = newReportDocument();
        else if (doc.first_child().type() != pugi::node_declaration) {
            // Prepended because an XML declaration has to stand before the root element.
            pugi::xml_node decl = doc.prepend_child(pugi::node_declaration);
            decl.append_attribute("version") = "1.0";
            decl.append_attribute("encoding") = "UTF-8";
        }
        pugi::xml_node root = doc.document_element();
        writeMainAttributes(root);
        // SaveIntervalToXml appends, while loading takes the first "Interval" child. An old
        // element left here would win over the new one.
        while (pugi::xml_node i = root.child("Interval"))
            root.remove_child(i);
        SaveIntervalToXml(Interval, root);
        writeFile(TemplateFile, documentText(doc), backupName(TemplateFile));
        return true;
    } catch (const std::exception &e) {
        errorBox(evDebug, QStringLiteral("Ошибка при сохранении основной информации по рапорту '%1':\n").arg(Name) +
                              errorText(e));
        return false;
    }
}

void TReport::ReadMainInfo() {
    if (!QFile::exists(TemplateFile))
        return;
    try {
        pugi::xml_document doc;
        loadTemplateFile(doc, TemplateFile);
        if (const pugi::xml_node root = doc.document_element())
            readMainAttributes(root, true);
    } catch (const std::exception &e) {
        errorBox(evDebug,
                 QStringLiteral("Ошибка при чтении основной информации по рапорту '%1':\n").arg(Name) + errorText(e));
    }
}

void TReport::DeleteTemplate() {
    if (!QFile::exists(TemplateFile))
        return;
    // The rename replaces an older copy, so a copy is always kept.
    if (platform::moveOver(TemplateFile.toStdString(), backupName(TemplateFile).toStdString()))
        return;
    // When the rename fails the file is deleted without a new backup; the box appears only if that
    // fails too.
    if (QFile::remove(TemplateFile))
        return;
    errorBox(evDebug, QStringLiteral("Ошибка при удалении файла шаблона рапорта '%1':\n").arg(Name) + TemplateFile);
}

QString TReport::GetFullName() const {
    QStringList parts;
    // Climbs from the report to the top and leaves out the item that has no parent. A report "R"
    // in folder "F" under the top item gives "F\R".
    for (const QTreeWidgetItem *i = TreeItem; i && i->parent(); i = i->parent())
        parts.prepend(i->text(0));
    if (!TreeItem)
        return Name;
    return parts.join("\\");
}

double TReport::GetFormedDate() const {
    for (const TAlgoritm *a : Algoritms)
        if (a->IsCommonInfo()) {
            if (const auto b = a->FormedBegin())
                return *b;
            // Only the first common-information algorithm counts. If it has no formed beginning,
            // the result is today at midnight, the whole part of the present moment.
            break;
        }
    return std::floor(IntervalNow());
}

QString FormedFileName(const QString &name, double formedDate) {
    return name + "_" + QString::fromStdString(platform::format::formatDateTime("dd_mm_yy", formedDate));
}

bool TReport::SaveFormedAs() {
    if (!FormedUnsaved)
        return true;
    TFileDialogRequest request;
    request.title = QStringLiteral("Сохраниить готовый рапорт как");
    request.filter = QStringLiteral("Файлы рапортов (*.grw)|*.grw");
    request.defaultSuffix = QStringLiteral("grw");
    request.fileName = FormedFileName(Name, GetFormedDate());
    // Without a dialog function the file name is empty, which is handled as a cancel: false, with
    // the workbook still unsaved.
    const QString file = RunFileDialog ? RunFileDialog(RpMain, request) : QString();
    if (file.isEmpty())
        return false;
    QDir().mkpath(QFileInfo(file).absolutePath());
    QString error;
    bool ok = false;
    if (FormedReport && RpMain) {
        // The workbook is copied into the main window's own one and saved from there. With no
        // formed workbook, ok stays false and the box below appears without a reason.
        RpMain->vgrWorkbook = *FormedReport;
        ok = rp::saveGrw(RpMain->vgrWorkbook, file, &error);
    }
    if (!ok) {
        errorBox(evDebug, QStringLiteral("Ошибка при сохранении рапорта '%1' в файл '%2':\n").arg(Name, file) + error);
        return false;
    }
    FormedUnsaved = false;
    if (RpMain)
        RpMain->UpdateActions();
    return true;
}

} // namespace jreports
