#pragma once
// The property types and the base class of mimic objects, declared once here so that one type name
// is one meta-type in the HMI and in every package.
//
//   TColor       a colour as mimic files store it: the 32-bit integer, order 0x00BBGGRR, system
//                colours (0x80000000 or 0xFF000000 plus the index) kept as written
//   TFont        a gadget with Charset, Color, Name, Size (points) and Style; a property of this
//                type is stored as its five children P.Charset ... P.Style
//   TFontStyles  the set fsBold, fsItalic, fsUnderline, fsStrikeOut
//   TControl     the QWidget every mimic-object class descends from
#include <QFont>
#include <QMetaType>
#include <QString>
#include <QWidget>
#include <cstdint>

class QCursor;

// A colour as the files and the records keep it. Converts to and from the 32-bit integer.
struct TColor {
    int32_t Value = 0;

    constexpr TColor() = default;
    constexpr TColor(int32_t value) : Value(value) {}
    constexpr operator int32_t() const { return Value; }

    friend constexpr bool operator==(TColor a, TColor b) { return a.Value == b.Value; }
    friend constexpr bool operator!=(TColor a, TColor b) { return a.Value != b.Value; }
};
Q_DECLARE_METATYPE(TColor)

// A font as the files keep it. Size is in points; it is drawn at 96 pixels per inch whatever the
// screen (toQFont).
class TFont {
    Q_GADGET
    Q_PROPERTY(int Charset MEMBER Charset)
    Q_PROPERTY(TColor Color MEMBER Color)
    Q_PROPERTY(QString Name MEMBER Name)
    Q_PROPERTY(int Size MEMBER Size)
    Q_PROPERTY(TFont::TFontStyles Style MEMBER Style)
  public:
    enum TFontStyle { fsBold = 0x1, fsItalic = 0x2, fsUnderline = 0x4, fsStrikeOut = 0x8 };
    Q_DECLARE_FLAGS(TFontStyles, TFontStyle)
    Q_FLAG(TFontStyles)

    static constexpr int32_t kDefaultCharset = 1;             // DEFAULT_CHARSET
    static constexpr int32_t kWindowText = int32_t(0x80000008); // clWindowText

    int Charset = kDefaultCharset;
    TColor Color = kWindowText;
    QString Name = QStringLiteral("MS Sans Serif");
    int Size = 8;
    TFontStyles Style;

    // The font to draw with: pixel size = Size × 96 / 72 rounded, the style flags applied.
    QFont toQFont() const;
    // Name, size (from the point size, or the pixel size at 96 pixels per inch) and style of a
    // QFont; Charset and Color stay.
    void assignQFont(const QFont &font);

    friend bool operator==(const TFont &a, const TFont &b) {
        return a.Charset == b.Charset && a.Color == b.Color && a.Name == b.Name && a.Size == b.Size &&
               a.Style == b.Style;
    }
    friend bool operator!=(const TFont &a, const TFont &b) { return !(a == b); }
};
Q_DECLARE_OPERATORS_FOR_FLAGS(TFont::TFontStyles)
Q_DECLARE_METATYPE(TFont)

using TFontStyle = TFont::TFontStyle;
using TFontStyles = TFont::TFontStyles;
inline constexpr TFont::TFontStyle fsBold = TFont::fsBold;
inline constexpr TFont::TFontStyle fsItalic = TFont::fsItalic;
inline constexpr TFont::TFontStyle fsUnderline = TFont::fsUnderline;
inline constexpr TFont::TFontStyle fsStrikeOut = TFont::fsStrikeOut;

// The base of every mimic-object class. Left, Top, Width and Height are the control's place in
// its parent (the multi-object editor always offers them); Tag is the HMI's: it finds the object's
// wrapper through it. A class adds Q_OBJECT, lies in the global namespace and has the constructor
//     Q_INVOKABLE explicit TMyObject(QWidget *owner);
// which the HMI calls with the mimic as owner.
class TControl : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int Left READ Left WRITE SetLeft)
    Q_PROPERTY(int Top READ Top WRITE SetTop)
    Q_PROPERTY(int Width READ Width WRITE SetWidth)
    Q_PROPERTY(int Height READ Height WRITE SetHeight)
    Q_PROPERTY(qint64 Tag READ Tag WRITE SetTag)
  public:
    explicit TControl(QWidget *owner);
    ~TControl() override;

    int Left() const { return x(); }
    void SetLeft(int v) { move(v, y()); }
    int Top() const { return y(); }
    void SetTop(int v) { move(x(), v); }
    int Width() const { return width(); }
    void SetWidth(int v) { resize(v, height()); }
    int Height() const { return height(); }
    void SetHeight(int v) { resize(width(), v); }
    qint64 Tag() const { return tag_; }
    void SetTag(qint64 v) { tag_ = v; }

  private:
    qint64 tag_ = 0;
};

namespace JVMOI {

// Registers the shared property types and their conversions (to and from int for TColor) once;
// called by the HMI at start and by every TControl, so a package need not call it.
void RegisterTypes();

// The screen cursor table (indexes 1 to 12), filled by the HMI at start. Objects set cursors by
// number; an index outside the table or not filled gives the arrow.
enum TScreenCursor : int {
    crInf = 1,       // "CURSORINF"
    crInf1 = 2,      // "CURSORINF1"
    crAn = 3,        // "CURSORAN": analog passport
    crDis = 4,       // "CURSORDIS": discrete passport
    crAnUpr = 5,     // "CURSORANUPR"
    crDisUpr = 6,    // "CURSORDISUPR"
    crAC = 7,        // "CURSORAC": analog control
    crDC = 8,        // "CURSORDC": discrete control
    crHand = 9,      // "CURSORHAND"
    crHandRun = 10,  // "CURSORHANDRUN"
    crACWait = 11,   // "CURSORACWAIT": control in progress (the global wait cursor)
    crHandMove = 12, // "CURSORHANDMOVE"
};
constexpr int kFirstScreenCursor = 1;
constexpr int kLastScreenCursor = 12;

void SetScreenCursor(int index, const QCursor &cursor);
QCursor ScreenCursor(int index);
// The widget's cursor by number.
void SetControlCursor(QWidget *widget, int index);
// The cursor of the whole program by number until RestoreGlobalCursor (they nest).
void SetGlobalCursor(int index);
void RestoreGlobalCursor();

// Asks for the widget's repaint like QWidget::update, but the requests made before the event
// loop next runs are joined into one update of each parent: a polling cycle that changes many
// objects of a mimic marks one region of the mimic instead of one dirty widget per object.
// A widget without a parent, a native or hidden one is updated at once.
void UpdateLater(QWidget *widget);
// Hands the joined requests of every parent to Qt now (the event loop does it by itself).
void FlushUpdates();

} // namespace JVMOI
