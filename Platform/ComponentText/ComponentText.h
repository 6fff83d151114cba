#pragma once
// The class library's textual component format (form-file text): "object" / "inherited" /
// "inline" blocks with property assignments and child objects. The reader builds a tree of classes,
// names, typed property values and children; the writer gives the text back in the layout the
// class library writes (two blanks per level, strings split after 64 characters with " +", binary
// blocks of 32 bytes a line, CR LF line ends), so a tree read from such a text and written
// unchanged gives the same text.
//
// Texts come from databases and files: the reader is bounded (text size, nesting depth) and raises
// Error for anything that is not the format. Plain C++: strings are UTF-8, binary values bytes.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace platform::componenttext {

class Error : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

struct Limits {
    size_t maxTextBytes = 64u * 1024 * 1024;
    int maxDepth = 32; // objects, lists and collections inside one another
};

struct Property;

struct CollectionItem {
    std::string index; // the "[n]" order index as written, empty when none
    std::vector<Property> properties;
};

struct Value {
    enum class Kind { Integer, Float, String, Identifier, Set, List, Collection, Binary };
    Kind kind = Kind::Integer;
    // Integer, Float and Identifier: the token as written ("-11", "$FF", "1.5", "True",
    // "clWindow"); String: the text in UTF-8; Binary: the bytes.
    std::string text;
    std::vector<std::string> elements; // Set
    std::vector<Value> list;           // List
    std::vector<CollectionItem> items; // Collection

    static Value integer(int64_t v);
    static Value identifier(std::string name);
    static Value string(std::string utf8);
    static Value binary(std::string bytes);

    // An Integer's value (decimal or "$" hexadecimal); Error for another kind.
    int64_t toInt() const;
    bool operator==(const Value &) const;
};

struct Property {
    std::string name; // may be dotted: "Picture.Data", "Font.Height"
    Value value;
    bool operator==(const Property &) const = default;
};

struct Object {
    enum class Kind { Object, Inherited, Inline };
    Kind kind = Kind::Object;
    std::string name; // empty for an unnamed component
    std::string className;
    std::string position; // the "[n]" child position as written, empty when none
    std::vector<Property> properties;
    std::vector<Object> children;

    const Property *find(std::string_view propertyName) const; // case-insensitive
    Property *find(std::string_view propertyName);
    // Replaces the value of the property or appends the property.
    void set(const std::string &propertyName, Value value);
    bool operator==(const Object &) const = default;
};

// The one top-level object of the text (blank space around it allowed).
Object read(std::string_view text, const Limits &limits = {});
std::string write(const Object &object, std::string_view lineBreak = "\r\n");

inline bool operator==(const CollectionItem &a, const CollectionItem &b) {
    return a.index == b.index && a.properties == b.properties;
}

} // namespace platform::componenttext
