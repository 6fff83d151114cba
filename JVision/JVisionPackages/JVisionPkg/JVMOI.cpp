/*
 * Implements the shared parts of the object interface: the passport reference with its text form,
 * the two owning lists, the interface query and a few helpers for packages. A passport head
 * travels to text and back by fixed character positions, so the writer and the reader have to keep
 * the same field widths. Interface queries from the host class and from Supports end in one
 * function that relies on Qt's meta-object cast. The helpers convert description buffers and file
 * times and move windows into view; failures are answered with null, empty or zero values, not
 * with exceptions of their own.
 */
#include "JVMOI.h"

#include "CommonUnits/HxDateTime.h"
#include "Platform/Cp1251.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <cstring>
#include <optional>

// ---------------------------------------------------------------------------------------------
// TPasspHeadObject

TPasspHeadObject::TPasspHeadObject(QObject *parent) : QObject(parent) {}

// Assigning an object to itself is harmless, since the fields are plain values. The QObject parent
// is not touched, so ownership stays as it was.
void TPasspHeadObject::Assign(const TPasspHeadObject *other) {
    if (!other) {
        // These values repeat the member initializers in the class declaration; a change to one
        // has to be made in the other, or a cleared reference would differ from a new one.
        PasspHead = TPasspHead{0, 0, 0, 0};
        ValueKind = 0;
        Flag = 1;
        Extra = kNoExtra;
        return;
    }
    PasspHead = other->PasspHead;
    ValueKind = other->ValueKind;
    Flag = other->Flag;
    Extra = other->Extra;
}

// A head with station 0, type 5, group 0 and number 0 still counts as undefined, while a number of
// 1 alone is enough to make it defined.
bool TPasspHeadObject::GetUndefined() const {
    return PasspHead.StationID == 0 && PasspHead.GroupID == 0 && PasspHead.PasspID == 0;
}

// Station 1, type 2, group 3 and number 0x1234 give "$01$02$03$1234"; an extra byte of 10 adds
// "$0A". The zero padding is essential, because SetPasspHeadStr cuts the text at fixed positions:
// each byte takes 3 characters and the number takes 5, which makes 14, or 17 with the extra byte.
QString TPasspHeadObject::GetPasspHeadStr() const {
    QString s = QString::asprintf("$%02X$%02X$%02X$%04X", PasspHead.StationID, PasspHead.PasspType, PasspHead.GroupID,
                                  PasspHead.PasspID);
    // The value 255 is reserved to mean that there is no extra byte, so it is never written to the
    // text.
    if (Extra != kNoExtra)
        s += QString::asprintf("$%02X", Extra);
    return s;
}

namespace {

// One field of the text form: decimal, or hexadecimal after "$" (also "0x"); nothing when the
// piece is empty, malformed or larger than the field.
std::optional<unsigned> readField(const QString &piece, unsigned max) {
    // Trimming lets a padded piece such as " 12" be read as 12; blanks inside the piece are still
    // refused further down.
    QString t = piece.trimmed();
    // Text that ends early yields empty pieces here, and the empty result lets the caller choose
    // between a default and keeping the old value.
    if (t.isEmpty())
        return std::nullopt;
    // The prefix decides the base: "$0F" and "0xF" both give 15, while "015" without a prefix is
    // decimal 15, not octal. With a maximum of 255, "255" is accepted and "256" is refused instead
    // of being cut down to 0 by the caller's cast.
    bool ok = false;
    unsigned v;
    if (t.startsWith(QLatin1Char('$')))
        v = t.mid(1).toUInt(&ok, 16);
    else if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        v = t.mid(2).toUInt(&ok, 16);
    else
        v = t.toUInt(&ok, 10);
    // toUInt accepts a leading '+' or blanks inside "$ 1"; the stored form has neither.
    if (!ok || v > max || t.contains(QLatin1Char('+')) || t.contains(QLatin1Char(' ')))
        return std::nullopt;
    return v;
}

} // namespace

// Cuts by position and not at the "$" signs, so one bad field does not shift the ones after it.
// For "$01$zz$03$0010" the station is 1, the type falls back to 0, the group is 3 and the number
// is 16. A position past the end gives an empty piece, so empty text clears the whole head.
// ValueKind and Flag are not part of the text and keep their values.
void TPasspHeadObject::SetPasspHeadStr(const QString &text) {
    PasspHead.StationID = static_cast<uint8_t>(readField(text.mid(0, 3), 0xFF).value_or(0));
    PasspHead.PasspType = static_cast<uint8_t>(readField(text.mid(3, 3), 0xFF).value_or(0));
    PasspHead.GroupID = static_cast<uint8_t>(readField(text.mid(6, 3), 0xFF).value_or(0));
    PasspHead.PasspID = static_cast<uint16_t>(readField(text.mid(9, 5), 0xFFFF).value_or(0));
    // Unlike the head fields, this one has no default: the 14-character form has nothing at
    // position 14, and an Extra set earlier stays. "$FF" reads as 255, which equals kNoExtra.
    if (auto extra = readField(text.mid(14, 3), 0xFF))
        Extra = static_cast<uint8_t>(*extra);
}

// ---------------------------------------------------------------------------------------------
// Lists

TParamAddr *TParamAddrList::AddParamAddr(uint8_t station, uint8_t type, uint8_t group, uint16_t number) {
    // Each item has its own heap block, so growth of the vector moves only the owning pointers and
    // addresses returned earlier remain valid. They end with Clear or with the list, and the
    // caller must not delete them.
    items_.push_back(std::make_unique<TParamAddr>(TParamAddr{station, type, group, number}));
    return items_.back().get();
}

// The returned pointer is writable although the method is const, because only the list itself is
// const here and not the items it points to.
TParamAddr *TParamAddrList::GetItem(int index) const {
    // Negative indexes have to be caught before the cast to size_t, which would turn -1 into a
    // huge position. An empty list answers nullptr for every index.
    if (index < 0 || index >= Count())
        return nullptr;
    return items_[static_cast<size_t>(index)].get();
}

// Names are not checked for duplicates: adding the same name twice gives two items, in the order
// of the calls. As in TParamAddrList, the returned pointer belongs to the list and survives later
// additions.
TMOProp *TMOPropList::AddProp(const QString &name, const QString &text) {
    items_.push_back(std::make_unique<TMOProp>(TMOProp{name, text}));
    return items_.back().get();
}

// Follows the same range rule as TParamAddrList::GetItem, so a caller can loop until it gets
// nullptr or up to Count.
TMOProp *TMOPropList::GetItem(int index) const {
    if (index < 0 || index >= Count())
        return nullptr;
    return items_[static_cast<size_t>(index)].get();
}

// ---------------------------------------------------------------------------------------------
// Interface queries

TJVControl::TJVControl(QObject *owner) : QObject(owner) {}
TJVControl::~TJVControl() = default;

// The JVMOI qualifier is needed, because the plain name would find this member again and recurse.
// Passing this as a QObject is enough: qt_metacast is virtual, so the lists of the derived host
// are searched.
int32_t TJVControl::QueryInterface(const TGUID &iid, void **obj) {
    return JVMOI::QueryInterface(this, iid, obj);
}

namespace JVMOI {

// Qt compares the text with the class names and with the interface ids from Q_INTERFACES,
// character by character, so the Guid's text form has to match the one given to
// Q_DECLARE_INTERFACE. The pointer that comes back is already adjusted to the requested interface
// base, which is why GetInterface and Supports may cast it straight from void pointer. With
// multiple inheritance it can differ from the address of the object.
int32_t QueryInterface(QObject *object, const TGUID &iid, void **obj) {
    void *p = nullptr;
    // The GUID text can never be a class name, so only listed interfaces answer.
    if (object && !iid.isNull())
        p = object->qt_metacast(iid.toStdString().c_str());
    // The output is written on failure too, so a caller never goes on with a stale pointer. A null
    // obj is allowed and turns the call into a plain test for support.
    if (obj)
        *obj = p;
    // E_NOINTERFACE also covers a null object and the null GUID, so these cases cannot be told
    // apart from an interface that is not listed.
    return p ? S_OK : E_NOINTERFACE;
}

// ---------------------------------------------------------------------------------------------
// Helpers

void SetDescription(unsigned char description[256], const QString &text) {
    if (!description)
        return;
    // The limit applies to the encoded bytes, so the conversion has to come before the length
    // check.
    std::string bytes = platform::qToCp1251(text);
    // A text of 300 bytes is cut to 255. With the length byte in front this fills the 256-byte
    // buffer exactly, and the length still fits into one byte.
    if (bytes.size() > 255)
        bytes.resize(255);
    // No terminating zero is written and the rest of the buffer keeps its old content, so readers
    // have to go by the length byte. "Abc" is stored as 3 followed by three characters.
    description[0] = static_cast<unsigned char>(bytes.size());
    std::memcpy(description + 1, bytes.data(), bytes.size());
}

// The length comes from byte 0, so the buffer must have been filled by SetDescription or in the
// same layout; a first byte of 0 gives an empty string.
QString Description(const unsigned char description[256]) {
    if (!description)
        return {};
    return platform::qFromCp1251(std::string_view(reinterpret_cast<const char *>(description + 1), description[0]));
}

void BringFormToDisplay(QWidget *form) {
    if (!form)
        return;
    // Falls back to the primary screen when the window has none, and leaves the window where it is
    // when the application has no screen at all.
    QScreen *screen = form->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect work = screen->availableGeometry();
    // The frame geometry includes the title bar and borders, and move also places the outer frame
    // of a top-level window, so the two use the same reference point.
    const QRect frame = form->frameGeometry();
    int left = frame.left();
    int top = frame.top();
    // With a work width of 1920, a window at 1800 that is 400 wide would reach 2200, so it goes to
    // 1920 - 400 - 5 = 1515.
    if (left + frame.width() > work.width())
        left = work.width() - frame.width() - 5;
    // This test has to follow the right-edge test: a window 2000 wide gets 1920 - 2000 - 5 = -85
    // there and is then set to 5, so that its left edge stays visible and the excess runs off to
    // the right.
    if (left < 0)
        left = 5;
    // The same pair of steps for the height; for a window that is too tall the top edge wins,
    // which keeps the title bar within reach.
    if (top + frame.height() > work.height())
        top = work.height() - frame.height() - 5;
    if (top < 0)
        top = 5;
    form->move(left, top);
}

// One rule for local times with HxDateTime: the conversions are its own.
TDateTime FileTimeToDateTime(platform::FILETIME fileTime) {
    return HxDateTime::FileTimeToDateTime(fileTime);
}

// A failed conversion returns a fresh zero record, so nothing that the failed call may have left
// in ft reaches the caller. Callers have to test for zero, since there is no separate error
// result.
platform::FILETIME DateTimeToFileTime(TDateTime local) {
    platform::FILETIME ft{};
    if (!HxDateTime::DateTimeToFileTime(local, ft))
        return platform::FILETIME{};
    return ft;
}

} // namespace JVMOI
