#pragma once
// The alias manager: a tree of names that template cells reach as "[{path}]".
#include "Platform/Report/ReportTypes.h"

#include <QString>
#include <memory>
#include <vector>

namespace platform::report {

enum class AliasType : int {
    Folder = 0,    // only holds children
    DataField = 1, // "DataSet.Field"
    Value = 2,     // a text, number or date
};

class AliasNode {
  public:
    AliasNode(QString alias, AliasType type) : m_alias(std::move(alias)), m_type(type) {}

    const QString &alias() const { return m_alias; }
    void setAlias(const QString &alias) { m_alias = alias; }
    AliasType type() const { return m_type; }
    void setType(AliasType type) { m_type = type; }
    const QString &dataReference() const { return m_dataReference; } // "DataSet.Field" of a data-field node
    void setDataReference(const QString &reference) { m_dataReference = reference; }
    const CellValue &value() const { return m_value; }
    void setValue(const CellValue &value) { m_value = value; }

    int childCount() const { return static_cast<int>(m_children.size()); }
    AliasNode &child(int index) { return *m_children.at(static_cast<std::size_t>(index)); }
    const AliasNode &child(int index) const { return *m_children.at(static_cast<std::size_t>(index)); }
    AliasNode &addChild(const QString &alias, AliasType type);
    AliasNode &addDataField(const QString &alias, const QString &reference);
    AliasNode &addValue(const QString &alias, const CellValue &value);
    void deleteChildren() { m_children.clear(); }
    void deleteChild(int index);

  private:
    friend class AliasManager;
    QString m_alias;
    AliasType m_type;
    QString m_dataReference;
    CellValue m_value;
    std::vector<std::unique_ptr<AliasNode>> m_children;
};

class AliasManager {
  public:
    int rootCount() const { return static_cast<int>(m_roots.size()); }
    AliasNode &root(int index) { return *m_roots.at(static_cast<std::size_t>(index)); }
    const AliasNode &root(int index) const { return *m_roots.at(static_cast<std::size_t>(index)); }
    AliasNode &addRoot(const QString &alias, AliasType type = AliasType::Folder);
    AliasNode &addDataField(const QString &alias, const QString &reference);
    AliasNode &addValue(const QString &alias, const CellValue &value);
    // Deletes a root node by index, or any node given by address (with its children).
    void deleteAt(int index);
    bool remove(const AliasNode *node);
    void clear() { m_roots.clear(); }
    int indexOf(const AliasNode *node) const;

    // The node an alias path names: from the root level down by whole names; since a name may
    // hold '.', the longest matching name wins at each level. Null when nothing matches.
    const AliasNode *resolve(const QString &path) const;

  private:
    std::vector<std::unique_ptr<AliasNode>> m_roots;
};

} // namespace platform::report
