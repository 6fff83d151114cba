/*
 * Keeps a mimic's undo steps in a vector whose entries point into one XML document, so a step and
 * its element are dropped together. Recording runs NewNode, filling the element, then AddStep, or
 * DiscardNode if abandoned.
 */
#include "MnemoUndo.h"

#include "JVSettings.h"

#include <algorithm>

TUndoList::TUndoList() { doc_.append_child("UndoList"); }

pugi::xml_node TUndoList::NewNode(const char *name) { return doc_.document_element().append_child(name); }

void TUndoList::DiscardNode(pugi::xml_node node) {
    if (node)
        doc_.document_element().remove_child(node);
}

int TUndoList::Depth() const { return std::max(5, DepthOverride > 0 ? DepthOverride : int(JVSettings().UndoDepth)); }

void TUndoList::AddStep(uint8_t kind, const QString &caption, pugi::xml_node node) {
    steps_.push_back(TUndo{kind, caption, node});
    // At depth 5 the sixth step pushes out the first, element included.
    if (Count() > Depth()) {
        DiscardNode(steps_.front().Node);
        steps_.erase(steps_.begin());
        Truncated = true;
    }
}

void TUndoList::RemoveLast() {
    if (steps_.empty())
        return;
    DiscardNode(steps_.back().Node);
    steps_.pop_back();
}

void TUndoList::Clear() {
    steps_.clear();
    doc_.reset();
    doc_.append_child("UndoList");
    Truncated = false;
}
