#pragma once
// XML navigator: a parsed document and a cursor on one of its elements, with typed readers of
// child elements and attributes. Documents in windows-1251 are converted at reading; every text
// it answers is UTF-8.
#include <QByteArray>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

// Raised for a document that cannot be read or parsed and by the raising readers.
class EVTDXML : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

enum TNavDir { ROOT = 0, PARENT_ = 1, FIRST_CHILD = 2, LAST_CHILD = 3, NEXT_SIBLING = 4, PREV_SIBLING = 5 };

class TVTDXML {
  public:
    // Largest document ParseMS_ accepts (database blobs).
    static constexpr size_t MaxStreamSize = 64u * 1024 * 1024;

    // parserFolder: kept for callers that name a parser library folder; the parser is built in.
    explicit TVTDXML(const std::string &parserFolder = {});
    ~TVTDXML();
    TVTDXML(const TVTDXML &) = delete;
    TVTDXML &operator=(const TVTDXML &) = delete;

    // Each parses a whole document and puts the cursor on its root element; raises on failure.
    void ParseFile(const std::string &path);
    void ParseXML(const std::string &text);
    void ParseMS_(const QByteArray &stream);
    // ParseXML without raising.
    bool TryParseXML(const std::string &text) noexcept;
    void Clear();
    bool IsParsed() const;

    // Moves the cursor; false leaves it in place. With a name: ROOT checks the root's name,
    // FIRST_CHILD/LAST_CHILD/NEXT_SIBLING/PREV_SIBLING look for an element of that name.
    bool ToElement(TNavDir direction);
    bool ToElement(TNavDir direction, const std::string &name);

    // The text of the element under the cursor as an integer; raises when it is none.
    int32_t NodeAsInt() const;

    // Text of the first child element of that name, converted; the default when the child is
    // missing, its text is empty or does not convert. The cursor stays.
    std::string ChildAsTxt(const std::string &name, const std::string &def) const;
    int32_t ChildAsInt(const std::string &name, int32_t def) const;
    bool ChildAsBool(const std::string &name, bool def) const;
    double ChildAsReal(const std::string &name, double def) const; // '.' as the separator
    double ChildAsTime(const std::string &name, double def) const; // time of day in days, workstation format

    bool HasAttr(const std::string &name) const;
    std::string AttrVal(const std::string &name) const; // raises when the attribute is absent
    std::string AttrValDef(const std::string &name, const std::string &def) const noexcept;
    // The attribute's value into 'to' (its storage reused); false, 'to' untouched, when absent.
    bool AttrInto(const std::string &name, std::string &to) const;
    // Every attribute of the element under the cursor, in document order.
    std::vector<std::pair<std::string, std::string>> Attributes() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> d;
    void parseBytes(std::string bytes, bool inMemoryText);
};
