/*
 * Builds, edits and searches a tree of named nodes, in which a parent owns its children and the
 * manager owns the roots. The add methods append a node and answer a reference to it, so a tree
 * grows by calling further add methods on the result. Deleting a node frees everything below it.
 * resolve finds a node by names from the roots down, remove by its address at any depth.
 */
#include "AliasManager.h"

namespace platform::report {

AliasNode &AliasNode::addChild(const QString &alias, AliasType type) {
    // The node lives on the heap, so the reference stays valid when the vector grows or neighbours
    // are deleted; it ends with the node.
    m_children.push_back(std::make_unique<AliasNode>(alias, type));
    return *m_children.back();
}

AliasNode &AliasNode::addDataField(const QString &alias, const QString &reference) {
    AliasNode &n = addChild(alias, AliasType::DataField);
    n.setDataReference(reference);
    return n;
}

AliasNode &AliasNode::addValue(const QString &alias, const CellValue &value) {
    AliasNode &n = addChild(alias, AliasType::Value);
    n.setValue(value);
    return n;
}

void AliasNode::deleteChild(int index) {
    if (index >= 0 && index < childCount())
        m_children.erase(m_children.begin() + index);
}

AliasNode &AliasManager::addRoot(const QString &alias, AliasType type) {
    m_roots.push_back(std::make_unique<AliasNode>(alias, type));
    return *m_roots.back();
}

AliasNode &AliasManager::addDataField(const QString &alias, const QString &reference) {
    AliasNode &n = addRoot(alias, AliasType::DataField);
    n.setDataReference(reference);
    return n;
}

AliasNode &AliasManager::addValue(const QString &alias, const CellValue &value) {
    AliasNode &n = addRoot(alias, AliasType::Value);
    n.setValue(value);
    return n;
}

void AliasManager::deleteAt(int index) {
    if (index >= 0 && index < rootCount())
        m_roots.erase(m_roots.begin() + index);
}

int AliasManager::indexOf(const AliasNode *node) const {
    for (std::size_t i = 0; i < m_roots.size(); ++i)
        if (m_roots[i].get() == node)
            return static_cast<int>(i);
    return -1;
}

namespace {
bool removeFrom(std::vector<std::unique_ptr<AliasNode>> &list, const AliasNode *node) {
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->get() == node) {
            list.erase(it);
            return true;
        }
    }
    return false;
}
} // namespace

// The address is compared and never followed; null finds nothing. After true, pointers to the node
// and to anything below it dangle.
bool AliasManager::remove(const AliasNode *node) {
    if (removeFrom(m_roots, node))
        return true;
    std::vector<AliasNode *> stack;
    for (auto &r : m_roots)
        stack.push_back(r.get());
    while (!stack.empty()) {
        AliasNode *n = stack.back();
        stack.pop_back();
        if (removeFrom(n->m_children, node))
            return true;
        for (auto &c : n->m_children)
            stack.push_back(c.get());
    }
    return false;
}

const AliasNode *AliasManager::resolve(const QString &path) const {
    // Walk down level by level; at each level the longest whole name that starts the path wins.
    const std::vector<std::unique_ptr<AliasNode>> *level = &m_roots;
    QStringView rest(path);
    while (true) {
        const AliasNode *best = nullptr;
        for (const auto &n : *level) {
            const QString &name = n->alias();
            if (name.isEmpty() || name.size() > rest.size() || !rest.startsWith(name))
                continue;
            // The name must end where the path ends or at a dot: "Sum" does not match "Summary".
            if (rest.size() != name.size() && rest[name.size()] != QLatin1Char('.'))
                continue;
            // With names "A" and "A.B" the path "A.B.C" takes "A.B" and looks for "C" among its
            // children; it does not go back to "A" if that fails. Of equal names the first stays.
            if (!best || name.size() > best->alias().size())
                best = n.get();
        }
        if (!best)
            return nullptr;
        if (best->alias().size() == rest.size())
            return best;
        rest = rest.mid(best->alias().size() + 1);
        level = &best->m_children;
    }
}

} // namespace platform::report
