/*
 * Builds the tree of a project's mimics, and the list that owns them, from the index MnemoList.xml
 * in the mimic folder. LoadMnemoList empties both, reads the index or rebuilds it from the mimic
 * files, turns its elements into tree items and TMnemo objects, and then adds files that the index
 * does not mention. Tree items carry plain addresses of mimics, so an item's address is good only
 * while the list still holds that mimic. The GUID is the key throughout: a mimic whose GUID is
 * already listed is not added again by either loading path.
 */
#include "MnemoList.h"

#include "Log.h"
#include "Mnemo.h"
#include "XmlFiles.h"

#include "CommonUnits/MiscFunc.h"

#include <QDir>
#include <QFileInfo>
#include <QTreeWidget>
#include <cstring>

namespace {

// The mimic GUID of an ID text: with or without braces.
std::optional<TGUID> idOf(const QString &text) { return jv::parseGuidLoose(text); }

void setIcons(QTreeWidgetItem *item, int image, int selected) {
    item->setData(0, ptrImageIndex, image);
    item->setData(0, ptrSelectedIndex, selected);
}

void setMnemoIcons(QTreeWidgetItem *item, const TMnemo *m) {
    if (m->Engineering && m->PopUp)
        setIcons(item, 19, 20);
    else if (m->Engineering)
        setIcons(item, 12, 13);
    else if (m->PopUp)
        setIcons(item, 17, 18);
    else
        setIcons(item, 4, 5);
}

// The name is copied into the item here, so a later change of m->Name does not reach the tree by
// itself.
QTreeWidgetItem *mnemoItem(QTreeWidgetItem *parent, TMnemo *m) {
    auto *item = new QTreeWidgetItem(parent);
    item->setText(0, m->Name);
    item->setData(0, ptrData, QVariant::fromValue(reinterpret_cast<quintptr>(m)));
    setMnemoIcons(item, m);
    return item;
}

// Entries are texts with fixed columns. In JLPar, "00100200300004" splits into 1, 2, 3 and 4; the
// older Param form has no third field, so "00100200004" gives 1, 2, 0 and 4. The first malformed
// entry ends the reading, and the parameters added before it stay in the list.
void readParamList(pugi::xml_node e, TMnemo *m) {
    m->ParamList.Clear();
    try {
        for (pugi::xml_node p : e.child("ParamList").children()) {
            QString t;
            int groupFrom = 7;
            bool old = false;
            if (std::strcmp(p.name(), "JLPar") == 0) {
                t = jv::nodeText(p);
            } else if (std::strcmp(p.name(), "Param") == 0) {
                t = QString::fromUtf8(p.attribute("ID").value());
                old = true;
            } else {
                continue;
            }
            // Columns count from 1 while mid() counts from 0, hence from - 1. A leading $ marks
            // hexadecimal, so "$1F" gives 31. A text too short for the field yields an empty
            // piece, which fails the conversion and throws.
            auto field = [&](int from, int count) {
                const QString piece = t.mid(from - 1, count).trimmed();
                bool ok = false;
                const long v =
                    piece.startsWith(QLatin1Char('$')) ? piece.mid(1).toLong(&ok, 16) : piece.toLong(&ok, 10);
                if (!ok)
                    throw EConvertError("not a number");
                return v;
            };
            if (old)
                m->ParamList.AddParamAddr(uint8_t(field(1, 3)), uint8_t(field(4, 3)), 0, uint16_t(field(7, 5)));
            else
                m->ParamList.AddParamAddr(uint8_t(field(1, 3)), uint8_t(field(4, 3)), uint8_t(field(groupFrom, 3)),
                                          uint16_t(field(10, 5)));
        }
    } catch (...) {
    }
}

// Walks the index recursively, so nested Branch elements become nested tree items. The try block
// is inside the loop: a bad element is dropped and its siblings are still read.
void readChildren(pugi::xml_node node, QTreeWidgetItem *parent, TMnemoList &list, const QString &folder) {
    for (pugi::xml_node e : node.children()) {
        if (e.type() != pugi::node_element)
            continue;
        try {
            if (std::strcmp(e.name(), "Branch") == 0) {
                auto *item = new QTreeWidgetItem(parent);
                item->setText(0, QString::fromUtf8(e.attribute("Name").value()));
                // Zero marks a branch: MnemoOfItem then returns nullptr for it.
                item->setData(0, ptrData, QVariant::fromValue(quintptr(0)));
                setIcons(item, 2, 3);
                readChildren(e, item, list, folder);
            } else if (std::strcmp(e.name(), "Mnemo") == 0) {
                const QString idText = QString::fromUtf8(e.attribute("ID").value());
                const auto id = idOf(idText);
                if (!id) {
                    WriteLog(QStringLiteral("MnemoList.xml: мнемосхема с идентификатором '") + idText +
                             QStringLiteral("' пропущена"));
                    continue;
                }
                // The search covers the whole list, not just this branch, so of two elements with
                // one GUID the first in document order decides the mimic's place in the tree.
                if (list.Find(*id))
                    continue;
                if (!e.child("Name"))
                    continue;
                auto m = std::make_unique<TMnemo>(*id);
                // The file name comes from the parsed GUID, never from the attribute's text.
                m->FileName = MnemoFileName(folder, *id);
                m->Name = OleVariantToString(jv::childValue(e, "Name"));
                m->Comments = OleVariantToString(jv::childValue(e, "Comments"));
                m->Engineering = OleVariantToBoolean(jv::childValue(e, "Engineering"));
                m->PopUp = OleVariantToBoolean(jv::childValue(e, "PopUp"));
                // A conversion error in AutoLoad costs only this flag. The same error in
                // Engineering or PopUp reaches the outer catch and drops the whole mimic.
                try {
                    m->AutoLoad = OleVariantToBoolean(jv::childValue(e, "AutoLoad"));
                } catch (const EConvertError &) {
                    m->AutoLoad = false;
                }
                readParamList(e, m.get());
                // Ownership passes to the list only after all fields are read; an exception before
                // this point frees the mimic and leaves no entry. m is empty afterwards, so the
                // tree item needs the returned pointer.
                TMnemo *added = list.Add(std::move(m));
                mnemoItem(parent, added);
            }
        } catch (...) {
            // An element that fails adds nothing.
        }
    }
}

// Returns bare file names in name order, hidden files included. The index lies in the same folder
// and must be left out, or it would be taken for a mimic.
QStringList mnemoFiles(const QString &folder) {
    QStringList out;
    for (const QFileInfo &fi : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name))
        if (fi.suffix().compare(QLatin1String("xml"), Qt::CaseInsensitive) == 0 &&
            fi.fileName().compare(QLatin1String("MnemoList.xml"), Qt::CaseInsensitive) != 0)
            out.append(fi.fileName());
    return out;
}

} // namespace

// The returned pointer survives later additions, because the container moves only the unique_ptr
// elements and not the mimics.
TMnemo *TMnemoList::Add(std::unique_ptr<TMnemo> mnemo) {
    items_.push_back(std::move(mnemo));
    return items_.back().get();
}

void TMnemoList::Clear() { items_.clear(); }

TMnemo *TMnemoList::Item(int index) const {
    return index >= 0 && index < Count() ? items_[static_cast<size_t>(index)].get() : nullptr;
}

TMnemo *TMnemoList::Find(const TGUID &id) const {
    for (const auto &m : items_)
        if (m->ID == id)
            return m.get();
    return nullptr;
}

// Erasing the element destroys the mimic, so the caller's pointer is dead afterwards. A pointer
// that is not in the list changes nothing.
void TMnemoList::Remove(TMnemo *mnemo) {
    for (auto it = items_.begin(); it != items_.end(); ++it)
        if (it->get() == mnemo) {
            items_.erase(it);
            return;
        }
}

TMnemoList &MnemoList() {
    static TMnemoList list;
    return list;
}

// The root item stores the address of the list, not of a mimic, so the parent test has to come
// before the cast.
TMnemo *MnemoOfItem(const QTreeWidgetItem *item) {
    if (!item || !item->parent())
        return nullptr;
    return reinterpret_cast<TMnemo *>(item->data(0, ptrData).value<quintptr>());
}

// For "C:/Work/a.prj" the result is "C:/Work/JVision/Mnemos/". Callers append file names directly
// and rely on the closing slash.
QString MnemosFolder(const QString &projectFile) {
    return QFileInfo(projectFile).absolutePath() + QStringLiteral("/JVision/Mnemos/");
}

void RebuildMnemoList(const QString &folder, pugi::xml_document &document) {
    document.reset();
    pugi::xml_node root = document.append_child("MnemoList");
    try {
        TMnemo scratch{TGUID{}};
        for (const QString &file : mnemoFiles(folder)) {
            const QString base = QFileInfo(file).completeBaseName();
            // A file name that is not a GUID gives a zero ID here, yet the entry keeps the name as
            // its ID text; readChildren later logs and skips such an entry.
            scratch.ID = idOf(base).value_or(TGUID{});
            scratch.FileName = folder + file;
            if (!scratch.LoadHeadFromXML())
                continue;
            pugi::xml_node e = root.append_child("Mnemo");
            e.append_attribute("ID").set_value(base.toUtf8().constData());
            jv::appendTextChild(e, "Name", scratch.Name);
            jv::appendTextChild(e, "Comments", scratch.Comments);
            jv::appendTextChild(e, "Engineering", jv::boolText(scratch.Engineering));
            jv::appendTextChild(e, "PopUp", jv::boolText(scratch.PopUp));
            jv::appendTextChild(e, "AutoLoad", jv::boolText(scratch.AutoLoad));
            pugi::xml_node params = e.append_child("ParamList");
            for (int i = 0; i < scratch.ParamList.Count(); ++i)
                jv::appendTextChild(params, "JLPar", JLParText(*scratch.ParamList.GetItem(i)));
        }
    } catch (...) {
        // A failure midway discards the partial entries and leaves a bare root, which the next
        // load treats as a reason to rebuild.
        document.reset();
        document.append_child("MnemoList");
    }
}

// New mimics go directly under the root, since a file found on disk has no branch recorded in the
// index.
void AddMissingMnemos(const QString &folder, TMnemoList &list, QTreeWidgetItem *root) {
    for (const QString &file : mnemoFiles(folder)) {
        try {
            const auto id = idOf(QFileInfo(file).completeBaseName());
            if (!id || list.Find(*id))
                continue;
            auto m = std::make_unique<TMnemo>(*id);
            m->FileName = MnemoFileName(folder, *id);
            if (!m->LoadHeadFromXML())
                continue;
            TMnemo *added = list.Add(std::move(m));
            mnemoItem(root, added);
        } catch (...) {
        }
    }
}

bool LoadMnemoList(const QString &projectFile, const QString &projectName, TMnemoList &list, QTreeWidget *tree) {
    list.Clear();
    tree->clear();
    auto *root = new QTreeWidgetItem(tree);
    root->setText(0, projectName);
    root->setData(0, ptrData, QVariant::fromValue(reinterpret_cast<quintptr>(&list)));
    setIcons(root, 0, 1);
    tree->setCurrentItem(root);

    const QString folder = MnemosFolder(projectFile);
    QDir().mkpath(folder);
    const QString path = folder + QStringLiteral("MnemoList.xml");
    pugi::xml_document doc;
    bool rebuilt = false;
    {
        // One lock spans the reading, the rebuilding and the saving. The tree is filled after its
        // release, from the document in memory.
        jv::FolderLock lock(folder);
        if (QFileInfo::exists(path))
            jv::loadXmlFile(path, doc);
        pugi::xml_node r = doc.document_element();
        // A missing, unreadable or childless index, or one with another root name, leads to a
        // rebuild. A failed save is only logged, and loading goes on with the rebuilt document.
        if (!r || !r.first_child() || std::strcmp(r.name(), "MnemoList") != 0) {
            RebuildMnemoList(folder, doc);
            rebuilt = true;
            // The old content is kept beside the rebuilt list.
            if (!jv::saveXmlFile(path, doc, jv::backupPathOf(path)))
                LogError(QStringLiteral("Не удалось произвести запись в файл ") + path);
        }
    }
    pugi::xml_node r = doc.document_element();
    if (r && r.first_child())
        readChildren(r, root, list, folder);
    // A rebuild has just scanned the folder, so a second scan is needed only for an index read
    // from disk.
    if (!rebuilt && r && r.first_child())
        AddMissingMnemos(folder, list, root);
    root->setExpanded(true);
    tree->scrollToItem(root);
    return true;
}
