#pragma once
// The undo list of a mimic: its steps, oldest first, each holding one element of the list's XML
// document that says how the change is reversed.
#include <QString>
#include <cstdint>
#include <pugixml.hpp>
#include <vector>

// One step: kind 0 properties of an object, 1 of several objects, 2 deleted objects, 3 inserted
// objects, 4 positions and sizes, 5 groups, 6 z-order.
struct TUndo {
    uint8_t Kind = 0;
    QString Caption;
    pugi::xml_node Node;
};

class TUndoList {
  public:
    TUndoList();

    // A new element under the document's root for a step being recorded.
    pugi::xml_node NewNode(const char *name);
    // Drops an element that did not become a step.
    void DiscardNode(pugi::xml_node node);
    // Appends a step whose node is filled; beyond the depth the oldest step is dropped (one per
    // call) and the list is marked truncated.
    void AddStep(uint8_t kind, const QString &caption, pugi::xml_node node);
    int Count() const { return static_cast<int>(steps_.size()); }
    const TUndo *Last() const { return steps_.empty() ? nullptr : &steps_.back(); }
    const TUndo &Step(int i) const { return steps_[static_cast<size_t>(i)]; }
    // Removes the last step and its element.
    void RemoveLast();
    // Steps, elements and the truncation mark.
    void Clear();
    // The depth: the user's setting (at least 5) unless set here.
    int Depth() const;
    int DepthOverride = 0;
    bool Truncated = false;
    const pugi::xml_document &Document() const { return doc_; }

  private:
    pugi::xml_document doc_;
    std::vector<TUndo> steps_;
};
