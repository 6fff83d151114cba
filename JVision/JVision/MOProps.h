#pragma once
// Stored and published properties of mimic objects: a property name or a path "P.S" into the
// gadget-typed property P, its kind, and its value as the text mimic files hold.
//
//   bool                         True, False (read in any letter case)        kind 3
//   int, qint16, qint8           decimal                                        4
//   uint, quint16, quint8        decimal                                        5
//   qint64                       decimal                                        6
//   double, float                real                                           11
//   QString                      the text                                       8
//   a Q_ENUM enumeration         its identifier                                 9
//   a Q_FLAG set                 member identifiers joined by ","               1
//   TColor                       the 32-bit integer in decimal                  2
//   TFont                        five children P.Charset ... P.Style            7
//   TPasspHeadObject*            $SS$TT$GG$NNNN, then $XX unless it is 255      10
#include <QObject>
#include <QString>
#include <optional>
#include <pugixml.hpp>

class TMOPropList;

namespace jv {

enum class PropKind {
    None = 0,
    Set = 1,
    Color = 2,
    Bool = 3,
    Int = 4,
    UInt = 5,
    Int64 = 6,
    Font = 7,
    String = 8,
    Enum = 9,
    Passp = 10,
    Real = 11,
};

// The kind of the property or path on the object; None when it has no such property or its type
// is not one of the table.
PropKind propertyKind(const QObject *object, const QString &path);
// The type of the property's or path's value; invalid when the object has no such property.
QMetaType propertyType(const QObject *object, const QString &path);
// The property's text; nothing when it cannot be read (or is a TFont as a whole).
std::optional<QString> readPropertyText(const QObject *object, const QString &path);
// Sets the property from its text; false when the object lacks it or the text does not read.
bool writePropertyText(QObject *object, const QString &path, const QString &text);

// The Properties element of a Control: for each name of the stored list one child (a TFont
// property gives its five); values that cannot be read are left out.
void writeStoredProperties(const QObject *object, const TMOPropList &list, pugi::xml_node properties);
// Every child of Properties in document order; names the object lacks and values that do not
// read are skipped.
void readStoredProperties(QObject *object, pugi::xml_node properties);

} // namespace jv
