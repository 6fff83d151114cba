#pragma once
// The project's mimics and their tree: MnemoList.xml in <project folder>/JVision/Mnemos/, read
// into the mimic list and the project tree at project opening and rebuilt from the mimic files
// when it is missing or unusable.
#include "JVMOI.h"

#include <QString>
#include <memory>
#include <pugixml.hpp>
#include <vector>

class QTreeWidget;
class QTreeWidgetItem;
class TMnemo;

class TMnemoList {
  public:
    TMnemo *Add(std::unique_ptr<TMnemo> mnemo);
    void Clear();
    int Count() const { return static_cast<int>(items_.size()); }
    TMnemo *Item(int index) const;
    TMnemo *Find(const TGUID &id) const;
    // Frees the mimic and takes it out of the list.
    void Remove(TMnemo *mnemo);

  private:
    std::vector<std::unique_ptr<TMnemo>> items_;
};
TMnemoList &MnemoList();

// Data of the project tree's items: the mimic (or, at the root, the mimic list) and the icon
// indexes of the tree's image list.
enum TProjectTreeRole {
    ptrData = 0x0100,          // Qt::UserRole: TMnemo* of a mimic, TMnemoList* of the root, 0 for a branch
    ptrImageIndex = 0x0101,
    ptrSelectedIndex = 0x0102,
};
TMnemo *MnemoOfItem(const QTreeWidgetItem *item);

// <project folder>/JVision/Mnemos/
QString MnemosFolder(const QString &projectFile);
// Fills list and tree (the root's text is the project name) from the list file; false when the
// folder or the file cannot be used at all.
bool LoadMnemoList(const QString &projectFile, const QString &projectName, TMnemoList &list, QTreeWidget *tree);
// A flat list of every mimic file of the folder whose head reads, in name order.
void RebuildMnemoList(const QString &folder, pugi::xml_document &document);
// Mimic files the list does not name, appended as the last children of the root.
void AddMissingMnemos(const QString &folder, TMnemoList &list, QTreeWidgetItem *root);
