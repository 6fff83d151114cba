/*
 * Implements the seven-segment indicator, from the host's services and class registration to the
 * control that turns passport values into painted digits. PasspsChanged takes a record, stores its
 * state and value, and calls FormatValue to put a code into each cell when the shown text changes.
 * Painting then turns each code into lit segments, places their polygons and draws them in the
 * colours that the alarm and blink state select. RecalcSize derives the pixel sizes used by both
 * the geometry and the control's own size. AddAllPasspsToGroups has to supply a handle before
 * records are accepted, and SetWorkMode prepares the borders for percent display.
 */
#include "Segd_TSegDisplay.h"

#include "Segd_Config.h"
#include "Segd_PasspWriteDlg.h"

#include "Platform/Format/Format.h"

#include <QFile>
#include <QIcon>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>

namespace segd {

IJVProjectInfo *ProjectInfo = nullptr;
IJVParamPicker *ParamPicker = nullptr;
IJVWritePassp *WritePassp = nullptr;
IJVColorDialog *ColorDialog = nullptr;
IJVAlarms *Alarms = nullptr;
QString ProjectFolder;

namespace {
const char *const kClassId = "{29868E6D-76A2-486C-8D98-8892ADC735F8}";
const char *const kName = "Семисегментный индикатор";
} // namespace

// Drops every host pointer together with the project folder; the users of these pointers test them
// for null first.
void ReleaseHost() {
    ProjectInfo = nullptr;
    ParamPicker = nullptr;
    WritePassp = nullptr;
    ColorDialog = nullptr;
    Alarms = nullptr;
    ProjectFolder.clear();
}

// Registers the indicator class and then, if a host is given, collects its services. Without a
// host the result is true and the pointers stay as they were. With one, a missing service or an
// empty project folder gives false, although the class has already been registered by then.
bool RegisterAllClasses(TRegisterMOClassProc registerProc, TJVControl *host) {
    if (!registerProc)
        return false;
    {
        QIcon icon;
        for (int size : {32, 16})
            icon.addFile(QStringLiteral(":/SegDisplay/icons/ICON_SEGD_%1.png").arg(size), QSize(size, size));
        if (!registerProc(TGUID::parse(kClassId), &TSegDisplay::staticMetaObject, QString::fromUtf8(kName),
                          QString::fromUtf8(kName), &icon, QStringLiteral("Стандартные")))
            return false;
    }
    if (!host)
        return true;
    // Old pointers are cleared first and the new ones are gathered in locals, so the globals end
    // up either all set or all empty. A failure halfway leaves no mix of two hosts.
    ReleaseHost();
    auto *projectInfo = host->GetInterface<IJVProjectInfo>();
    if (!projectInfo)
        return false;
    QString folder;
    projectInfo->GetProjectFolder(folder);
    if (folder.isEmpty())
        return false;
    auto *picker = host->GetInterface<IJVParamPicker>();
    if (!picker)
        return false;
    auto *writer = host->GetInterface<IJVWritePassp>();
    if (!writer)
        return false;
    auto *colors = host->GetInterface<IJVColorDialog>();
    if (!colors)
        return false;
    auto *alarms = host->GetInterface<IJVAlarms>();
    if (!alarms)
        return false;
    ProjectInfo = projectInfo;
    ProjectFolder = folder;
    ParamPicker = picker;
    WritePassp = writer;
    ColorDialog = colors;
    Alarms = alarms;
    return true;
}

// Formats a number with a fixed count of decimals. Three results are not plain digits: "NAN",
// "INF" with its sign, and an exponent text from 1e8 upwards. FormatValue looks for exactly these
// letters to detect a value it cannot show, so the two must be changed together.
QString FormatFixed(double value, int decimals) {
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    // With more than 18 decimal cells the text is shorter than the cells, and FormatValue fills
    // the rest with zeros.
    decimals = std::clamp(decimals, 0, 18);
    if (std::fabs(value) >= 1e8)
        return QString::asprintf("%.7E", value);
    QString text = QString::number(value, 'f', decimals);
    // A value that rounds to zero shows no sign.
    if (text.startsWith(QLatin1Char('-'))) {
        // For example, -0.004 with 2 decimals gives "-0.00", which has no digit other than zero
        // and becomes "0.00". The dropped sign also frees a cell.
        bool zero = true;
        for (QChar c : text)
            if (c.isDigit() && c != QLatin1Char('0'))
                zero = false;
        if (zero)
            text.remove(0, 1);
    }
    return text;
}

} // namespace segd

namespace {
namespace gdi = platform::gdi;

// Cuts the fraction off towards zero, so a thickness of 3 at scale 0.9 gives 2.7 and then 2
// pixels.
int toInt(double v) {
    return static_cast<int>(std::trunc(v));
}

} // namespace

TSegDisplay::TSegDisplay(QWidget *owner) : TControl(owner), passp_(new TPasspHeadObject(this)) {
    passp_->PasspHead.PasspType = 1;
    passp_->PasspHead.PasspID = 0;
    passp_->ValueKind = 1;
    passp_->Extra = 1;
    // Each tick flips the blink phase, so a full cycle of dark and lit takes one second.
    blinkTimer_.setInterval(500);
    connect(&blinkTimer_, &QTimer::timeout, this, &TSegDisplay::BlinkTimerTick);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    RecalcSize();
    RebuildCiphers();
}

TSegDisplay::~TSegDisplay() {
    // The passport information window may still be open from a right click. Exceptions are stopped
    // here because one leaving a destructor would end the program.
    try {
        if (segd::ParamPicker)
            segd::ParamPicker->ClosePasspInfo();
    } catch (...) {
    }
    blinkTimer_.stop();
}

// ---------------------------------------------------------------------------------------------
// Setters.

void TSegDisplay::SetAllowWrite(bool v) {
    // The cursor shows whether a left click will open the write dialog.
    PAllowWrite = v;
    JVMOI::SetControlCursor(this, v ? JVMOI::crAC : JVMOI::crAn);
}

void TSegDisplay::SetCntCiphersBPoint(int v) {
    // The order matters: the cells must be rebuilt for the new count before FormatValue
    // distributes the digits over them. The same holds for SetCntCiphersAPoint.
    PCntCiphersBPoint = v;
    RecalcSize();
    RebuildCiphers();
    FormatValue();
}

void TSegDisplay::SetCntCiphersAPoint(int v) {
    PCntCiphersAPoint = v;
    RecalcSize();
    RebuildCiphers();
    FormatValue();
}

void TSegDisplay::SetCipherH(int v) {
    PCipherH = v;
    RecalcSize();
}
void TSegDisplay::SetCipherW(int v) {
    PCipherW = v;
    RecalcSize();
}
void TSegDisplay::SetCipherT(int v) {
    PCipherT = v;
    RecalcSize();
}
void TSegDisplay::SetSpace(int v) {
    PSpace = v;
    RecalcSize();
}
void TSegDisplay::SetIndent(int v) {
    PIndent = v;
    RecalcSize();
}
void TSegDisplay::SetBorderType(TSegBorderType v) {
    PBorderType = v;
    RecalcSize();
}

// ---------------------------------------------------------------------------------------------
// Size and cells.

void TSegDisplay::RecalcSize() {
    // Works out the pixel sizes and resizes the control around its cells. Each size is scaled and
    // truncated separately from the unscaled property, so repeated scaling does not add up
    // rounding errors.
    scaledH_ = toInt(PCipherH * scaleFactor_);
    scaledW_ = toInt(PCipherW * scaleFactor_);
    scaledT_ = toInt(PCipherT * scaleFactor_);
    scaledSpace_ = toInt(PSpace * scaleFactor_);
    scaledIndent_ = toInt(PIndent * scaleFactor_);
    // A digit is three horizontal bars and two gaps high. Height 20 with thickness 3 gives (20 -
    // 9) / 2 = 5, so the digit really takes 2 * 5 + 9 = 19 pixels; the odd pixel is dropped to
    // keep both halves equal.
    segLen_ = (scaledH_ - 3 * scaledT_) / 2;
    int h = 2 * segLen_ + 3 * scaledT_ + 2 * scaledIndent_;
    const int n = PCntCiphersBPoint + PCntCiphersAPoint;
    // The spaces lie between digits, hence n - 1. With 5 digits 12 wide and a space of 2 this
    // gives 60 + 8 = 68 before the indents. A decimal point, if there is one, adds its own
    // thickness and one more space.
    int w = scaledW_ * n + (n - 1) * scaledSpace_ + 2 * scaledIndent_;
    if (PCntCiphersAPoint > 0)
        w += scaledT_ + scaledSpace_;
    // The frame takes one pixel on each side when flat and two when convex or concave; PaintOn
    // insets the contents by the same amounts.
    const int frame = PBorderType == segbdFlat ? 2 : PBorderType == segbdNone ? 0 : 4;
    h += frame;
    w += frame;
    resize(std::max(w, 0), std::max(h, 0));
}

// The decimal point takes a cell of its own, so 3 digits before and 2 after need 6 cells, while 3
// and 0 need just 3.
int TSegDisplay::cellCount() const {
    const int before = std::max(PCntCiphersBPoint, 0);
    return PCntCiphersAPoint <= 0 ? before : before + 1 + PCntCiphersAPoint;
}

void TSegDisplay::RebuildCiphers() {
    ciphers_.resize(std::max(cellCount(), 0));
    ResetCiphers();
}

void TSegDisplay::ResetCiphers() {
    for (TSegCipher &c : ciphers_)
        c.Code = kBlank;
    // The point's cell comes right after the integer digits, at index PCntCiphersBPoint.
    if (PCntCiphersAPoint > 0 && PCntCiphersBPoint >= 0 && PCntCiphersBPoint < int(ciphers_.size()))
        ciphers_[PCntCiphersBPoint].Code = kPoint;
    // Tells GetPointColor to paint the point as unlit while there is no number around it.
    blankDigits_ = true;
}

// Distributes the formatted number over the cells, with decimals placed from the point to the
// right and the integer part from the point to the left. Unused cells on the left stay blank. A
// value that does not fit shows minus signs in all digit cells, and an unexpected character blanks
// the digits again.
void TSegDisplay::FormatValue() {
    ResetCiphers();
    const float v = PShowType == segtPercent ? percentValue_ : lastValue_;
    QString text = segd::FormatFixed(v, PCntCiphersAPoint);
    blankDigits_ = false;
    // An exponent text (an integer part beyond 8 digits) overflows too, however many cells there
    // are: its digits would otherwise read as a small number.
    if (text.contains(QLatin1String("NAN")) || text.contains(QLatin1String("INF")) || text.contains(QLatin1Char('E')) ||
        text.size() > int(ciphers_.size())) {
        // Only blank cells are changed, so the point keeps its place. With 3 + 2 digits there are
        // 6 cells; "1234.50" has 7 characters and therefore appears as "---.--".
        for (TSegCipher &c : ciphers_)
            if (c.Code == kBlank)
                c.Code = kMinus;
        return;
    }
    auto digit = [](QChar ch) {
        // QChar::isDigit also accepts digits of other scripts, which the second test excludes. The
        // exception ends in the handler below and does not leave the method.
        if (!ch.isDigit() || ch.unicode() > '9')
            throw std::invalid_argument("not a digit");
        return ch.unicode() - '0';
    };
    try {
        // Take 12.34 with 3 digits before and 2 after: the point is at index 2, so k is 3, cells 4
        // and 5 receive characters 3 and 4 ("3" and "4"), and the text is cut to "12" for the loop
        // below.
        if (PCntCiphersAPoint > 0) {
            const int k = text.indexOf(QLatin1Char('.')) + 1; // 1-based; 0 when there is none
            for (int i = 0; i < PCntCiphersAPoint; ++i) {
                const int cell = PCntCiphersBPoint + 1 + i;
                if (cell >= int(ciphers_.size()))
                    break;
                ciphers_[cell].Code = k + i < text.size() ? digit(text.at(k + i)) : 0;
            }
            if (k > 0)
                text.truncate(k - 1);
        }
        // Filled from the right: "12" puts 2 into cell 2 and 1 into cell 1, and cell 0 stays
        // blank. For "-5" the minus lands directly before the 5 rather than at the left edge.
        int b = PCntCiphersBPoint;
        while (b > 0 && !text.isEmpty()) {
            --b;
            const QChar last = text.back();
            ciphers_[b].Code = last == QLatin1Char('-') ? kMinus : digit(last);
            text.chop(1);
        }
    } catch (...) {
        ResetCiphers();
    }
}

// Chooses the lit segments of one cell from its code. Segments 0, 1 and 2 are the top, middle and
// bottom bars; 3 and 4 are the upper and lower left, 5 and 6 the upper and lower right, in the
// order SegmentGeometry places them. A minus lights the middle bar alone, and a blank code lights
// nothing.
void TSegDisplay::SetSegmentsForCode(TSegCipher &cipher) {
    for (TSegSegment &s : cipher.Segments)
        s.Lit = false;
    const int d = cipher.Code;
    if (d == kMinus) {
        cipher.Segments[1].Lit = true;
        return;
    }
    if (d < 0 || d > 9)
        return;
    auto is = [d](std::initializer_list<int> digits) {
        for (int x : digits)
            if (x == d)
                return true;
        return false;
    };
    // Each line names the digits that leave the segment dark, or for segment 4 those that light
    // it. Digit 2 thus lights 0, 1, 2, 4 and 5 and leaves 3 and 6 dark.
    cipher.Segments[0].Lit = !is({1, 4});
    cipher.Segments[1].Lit = !is({0, 1, 7});
    cipher.Segments[2].Lit = !is({1, 4, 7});
    cipher.Segments[3].Lit = !is({1, 2, 3, 7});
    cipher.Segments[4].Lit = is({0, 2, 6, 8});
    cipher.Segments[5].Lit = !is({5, 6});
    cipher.Segments[6].Lit = !is({2});
}

void TSegDisplay::SegmentGeometry(TSegCipher &cipher, int x, int y) const {
    // L is the distance from one horizontal bar to the next, a thickness plus a segment length.
    // With T = 3 and segLen_ = 5 the bars start at y = 0, 8 and 16.
    const int T = scaledT_, W = scaledW_, c = segLen_, L = T + c, h = T / 2;
    for (int i = 0; i < 3; ++i) {
        auto &p = cipher.Segments[i].Points;
        const int y0 = i * L;
        // The outline depends on the thickness: one pixel makes a line of 2 points, an odd
        // thickness a hexagon with pointed ends, an even one an octagon whose ends are two pixels
        // blunt, since it has no middle row. With T = 3 and W = 12 the top bar runs (2,0), (9,0),
        // (10,1), (9,2), (2,2), (1,1).
        if (T == 1) {
            p[0] = {T, y0};
            p[1] = {W - T, y0};
        } else if (T % 2 == 1) {
            p[0] = {T - 1, y0};
            p[1] = {W - T, y0};
            p[2] = {W - T + h, y0 + h};
            p[3] = {W - T, y0 + T - 1};
            p[4] = {T - 1, y0 + T - 1};
            p[5] = {h, y0 + h};
        } else {
            p[0] = {T - 1, y0};
            p[1] = {W - T, y0};
            p[2] = {W - h - 1, y0 + h - 1};
            p[3] = {W - h - 1, y0 + h};
            p[4] = {W - T, y0 + T - 1};
            p[5] = {T - 1, y0 + T - 1};
            p[6] = {h, y0 + h};
            p[7] = {h, y0 + h - 1};
        }
    }
    for (int k = 0; k < 2; ++k)
        for (int j = 0; j < 2; ++j) {
            // The index follows from the side k and the half j: k = 1, j = 0 gives segment 5, the
            // upper right. This numbering has to agree with SetSegmentsForCode.
            auto &p = cipher.Segments[3 + 2 * k + j].Points;
            const int x0 = k * (W - T), y0 = j * L, y1 = (j + 1) * L;
            if (T == 1) {
                p[0] = {x0, y0 + T};
                p[1] = {x0, y1};
            } else if (T % 2 == 1) {
                p[0] = {x0, y0 + 2 * h};
                p[1] = {x0 + h, y0 + h};
                p[2] = {x0 + 2 * h, y0 + 2 * h};
                p[3] = {x0 + 2 * h, y1};
                p[4] = {x0 + h, y1 + h};
                p[5] = {x0, y1};
            } else {
                p[0] = {x0 + h, y0 + h};
                p[1] = {x0 + 2 * h - 1, y0 + 2 * h - 1};
                p[2] = {x0 + 2 * h - 1, y1};
                p[3] = {x0 + h, y1 + h - 1};
                p[4] = {x0 + h - 1, y1 + h - 1};
                p[5] = {x0, y1};
                p[6] = {x0, y0 + 2 * h - 1};
                p[7] = {x0 + h - 1, y0 + h};
            }
        }
    // Only the points filled above are moved to the cell's position. PaintOn uses the same count
    // for drawing, so the two expressions must stay alike.
    const int count = T == 1 ? 2 : T % 2 == 1 ? 6 : 8;
    for (TSegSegment &s : cipher.Segments)
        for (int i = 0; i < count; ++i)
            s.Points[i] += QPoint(x, y);
}

// ---------------------------------------------------------------------------------------------
// Colours and painting.

std::optional<TColor> TSegDisplay::GetUnlitColor() const {
    // An empty result means transparent: the caller skips drawing and the background shows
    // through.
    if (PColorNonVisSgTr)
        return std::nullopt;
    return PColorNonVisSg;
}

std::optional<TColor> TSegDisplay::GetLitColor() const {
    // In the dark half of a blink the lit segments take the unlit colour, so with transparent
    // unlit segments the digits disappear completely.
    if (blinkOff_)
        return GetUnlitColor();
    if (PColorVisSgAlarm)
        return segd::ProjectInfo ? segd::ProjectInfo->GetAlarmColor(lastState_) : PColorVisSg;
    return PColorVisSg;
}

std::optional<TColor> TSegDisplay::GetPointColor() const {
    return blankDigits_ ? GetUnlitColor() : GetLitColor();
}

// Finds the largest Arial size at which the error text fits inside the frame and indents by trying
// sizes upwards from 1. The loop stops at the first size that is too big, hence the step back by
// one; a very small control still gets size 1.
gdi::Font TSegDisplay::FitErrorFont(const QString &text) const {
    const int frame = PBorderType == segbdFlat ? 2 : PBorderType == segbdNone ? 0 : 4;
    const int innerW = width() - 2 * scaledIndent_ - frame;
    const int innerH = height() - 2 * scaledIndent_ - frame;
    gdi::Font font;
    font.Name = QStringLiteral("Arial");
    font.Color = platform::color::clRed;
    int size = 0;
    // Raised until the text no longer fits (a bound keeps a huge control from looping long).
    while (size < 1000) {
        ++size;
        font.Height = gdi::FontHeightFromPoints(size);
        const QSize e = gdi::TextExtentOf(font, text);
        if (e.width() > innerW || e.height() > innerH)
            break;
    }
    size = std::max(size - 1, 1);
    font.Height = gdi::FontHeightFromPoints(size);
    return font;
}

// Paints frame, background and cells in that order. It also sets the segments and geometry of each
// cell on the way, so a change of code, size or thickness needs no separate update of the
// polygons. Exceptions are kept inside, as this runs from paintEvent.
void TSegDisplay::PaintOn(gdi::Canvas &canvas) {
    try {
        const int W = width(), H = height();
        const int a = PBorderType == segbdNone ? 0 : PBorderType == segbdFlat ? 1 : 2;
        gdi::Pen pen = canvas.GetPen();
        pen.Style = gdi::PenStyle::Solid;
        pen.Width = 1;
        canvas.SetPen(pen);
        auto frame = [&canvas](int x1, int y1, int x2, int y2, TColor colour) {
            canvas.SetPenColor(colour);
            canvas.Polyline({{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}, {x1, y1}});
        };
        if (PBorderType == segbdFlat) {
            frame(0, 0, W - 1, H - 1, PBorderColor);
        } else if (PBorderType == segbdConvex || PBorderType == segbdConcave) {
            // The two-colour frame consists of two rectangles shifted by one pixel, the upper left
            // one drawn last so that it wins where they cross. Concave is the same drawing with
            // the colours exchanged.
            const bool raised = PBorderType == segbdConvex;
            frame(1, 1, W - 1, H - 1, raised ? PBorderColor1 : PBorderColor2);
            frame(0, 0, W - 2, H - 2, raised ? PBorderColor2 : PBorderColor1);
        }
        // An error state replaces the digits altogether: state 5 is shown as "Ош5" in red on
        // white, whatever background is chosen.
        if (lastState_ > 4) {
            canvas.SetBrushColor(platform::color::clWhite);
            canvas.FillRect(a, a, W - a, H - a);
            const QString text = QStringLiteral("Ош") + QString::number(lastState_);
            canvas.SetFont(FitErrorFont(text));
            const int i = scaledIndent_;
            canvas.TextRect(a + i, a + i, W - a - i, H - a - i, a + i, a + i, text);
            return;
        }
        if (PColorBackType == segcbAlarm) {
            canvas.SetBrushColor(segd::ProjectInfo ? segd::ProjectInfo->GetAlarmColor(lastState_) : PColorBack);
            canvas.FillRect(a, a, W - a, H - a);
        } else if (PColorBackType == segcbUser) {
            canvas.SetBrushColor(PColorBack);
            canvas.FillRect(a, a, W - a, H - a);
        }
        const int T = scaledT_;
        int x = a + scaledIndent_;
        const int y = a + scaledIndent_;
        const int segCount = T == 1 ? 2 : T % 2 == 1 ? 6 : 8;
        auto drawSegment = [&](const TSegSegment &s) {
            QVector<QPoint> pts(s.Points.begin(), s.Points.begin() + segCount);
            if (T == 1)
                canvas.Polyline(pts);
            else
                canvas.Polygon(pts);
        };
        for (TSegCipher &cipher : ciphers_) {
            if (cipher.Code == kPoint) {
                if (const auto colour = GetPointColor()) {
                    canvas.SetBrushColor(*colour);
                    canvas.SetPenColor(*colour);
                    // The full height of a digit, used to put the point on its bottom line. With
                    // segLen_ = 5 and T = 3 it is 19, so the point covers rows 16 to 18 of the
                    // cell. Up to a thickness of 3 it is a square, above that a circle.
                    const int g = 2 * segLen_ + 3 * T;
                    if (T > 3)
                        canvas.Ellipse(x, y + g - T, x + T, y + g);
                    else
                        canvas.FillRect(x, y + g - T, x + T, y + g);
                }
                // The point advances by its own thickness instead of a digit's width, matching the
                // extra width added in RecalcSize.
                x += T + scaledSpace_;
                continue;
            }
            SetSegmentsForCode(cipher);
            SegmentGeometry(cipher, x, y);
            // Unlit segments go first because neighbouring tips share pixels, for instance (1,1)
            // at T = 3. Drawn in the other order, an unlit segment would cut into the tip of a lit
            // one.
            if (const auto unlit = GetUnlitColor()) {
                canvas.SetBrushColor(*unlit);
                canvas.SetPenColor(*unlit);
                for (const TSegSegment &s : cipher.Segments)
                    if (!s.Lit)
                        drawSegment(s);
            }
            if (const auto lit = GetLitColor()) {
                canvas.SetBrushColor(*lit);
                canvas.SetPenColor(*lit);
                for (const TSegSegment &s : cipher.Segments)
                    if (s.Lit)
                        drawSegment(s);
            }
            x += scaledW_ + scaledSpace_;
        }
    } catch (...) {
    }
}

void TSegDisplay::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    gdi::PainterCanvas canvas(painter);
    PaintOn(canvas);
}

void TSegDisplay::repaintNow() {
    ++repaintRequests_;
    // Painted in this turn of the event loop, with the parent's background under a transparent
    // one: every indicator of a pass in one paint of the window.
    update();
}

// ---------------------------------------------------------------------------------------------
// Modes and host calls.

void TSegDisplay::SetAdjustMode() {
    // Returns the indicator to a neutral picture for editing: no blinking, no error state, and a
    // zero value. With 3 + 2 digits the cells show 0.00 with two blanks on the left.
    workMode_ = false;
    blinking_ = false;
    blinkOff_ = false;
    blinkTimer_.stop();
    lastState_ = 0;
    lastValue_ = 0;
    percentValue_ = 0;
    FormatValue();
    update();
}

void TSegDisplay::SetWorkMode() {
    workMode_ = true;
    JVMOI::SetControlCursor(this, PAllowWrite ? JVMOI::crAC : JVMOI::crAn);
    // The cells are blanked below while the last state and value are kept, so a first record equal
    // to them would look unchanged. The flag makes PasspsChanged format and paint it anyway.
    forceRepaint_ = true;
    ResetCiphers();
    update();
    if (PShowType == segtPercent) {
        if (POwnParamBorders) {
            highBorder_ = POwnUpBorder;
            lowBorder_ = POwnDownBorder;
        } else {
            TPasspInfo info;
            bool known = false;
            try {
                known = segd::ParamPicker && segd::ParamPicker->GetPasspInfo(&passp_->PasspHead, &info);
            } catch (...) {
                known = false;
            }
            // Without passport information the scale runs from 0 to 100, so the percentage equals
            // the value itself.
            highBorder_ = known ? info.UpMeasuringBorder : 100;
            lowBorder_ = known ? info.DownMeasuringBorder : 0;
        }
        // Guards the division in PasspsChanged: borders of 50 and 50 become 50 and 51, giving a
        // divisor of 1 instead of 0.
        if (highBorder_ == lowBorder_)
            highBorder_ = lowBorder_ + 1;
    }
}

bool TSegDisplay::ShowEditWindow(bool adding, int32_t x, int32_t y) {
    return segd::ShowConfigForm(this, adding, x, y);
}

void TSegDisplay::GetPublishedMOPropList(TMOPropList &list) {
    static const char *const rows[][2] = {
        {"PPasspHeadObj", "Паспорт"},
        {"PShowAlarms", "Отображать аварийные ситуации"},
        {"PAllowWrite", "Разрешить запись значений в паспорт"},
        {"PShowType", "Отображение"},
        {"POwnParamBorders", "Собственные границы измерения"},
        {"POwnUpBorder", "Собственная верхняя граница"},
        {"POwnDownBorder", "Собственная нижняя граница"},
        {"PCntCiphersBPoint", "Знаков до запятой"},
        {"PCntCiphersAPoint", "Знаков после запятой"},
        {"PCipherH", "Высота цифр"},
        {"PCipherW", "Ширина цифр"},
        {"PCipherT", "Толщина цифр"},
        {"PSpace", "Расст-ие между цифрами"},
        {"PIndent", "Отступ"},
        {"PColorVisSgAlarm", "Видимые сегменты сигнализирующего цвета"},
        {"PColorVisSg", "Цвет видимых сегментов"},
        {"PColorNonVisSgTr", "Прозрачные невидимые сегменты"},
        {"PColorNonVisSg", "Цвет невидимых сегментов"},
        {"PColorBackType", "Фон"},
        {"PColorBack", "Цвет фона"},
        {"PBorderType", "Рамка"},
        {"PBorderColor", "Цвет плоской рамки"},
        {"PBorderColor1", "Цвет 1 рамки"},
        {"PBorderColor2", "Цвет 2 рамки"},
    };
    // The captions are Cyrillic and need UTF-8 decoding, while the property names are plain ASCII.
    for (const auto &r : rows)
        list.AddProp(QString::fromLatin1(r[0]), QString::fromUtf8(r[1]));
}

void TSegDisplay::GetStoredMOPropList(TMOPropList &list) {
    // Pairs each property with its stored name. The digit sizes, space and indent carry the prefix
    // Base there, as the properties hold the unscaled numbers. PRepresent is listed here but not
    // among the published properties.
    static const char *const rows[][2] = {
        {"PPasspHeadObj", "PasspHeadObj"},
        {"PShowAlarms", "ShowAlarms"},
        {"PAllowWrite", "AllowWrite"},
        {"PRepresent", "Representation"},
        {"PShowType", "ShowType"},
        {"POwnParamBorders", "OwnParamBorders"},
        {"POwnUpBorder", "OwnUpBorder"},
        {"POwnDownBorder", "OwnDownBorder"},
        {"PCntCiphersBPoint", "CntCiphersBPoint"},
        {"PCntCiphersAPoint", "CntCiphersAPoint"},
        {"PCipherH", "BaseCipherH"},
        {"PCipherW", "BaseCipherW"},
        {"PCipherT", "BaseCipherT"},
        {"PSpace", "BaseSpace"},
        {"PIndent", "BaseIndent"},
        {"PColorVisSgAlarm", "ColorVisSgAlarm"},
        {"PColorVisSg", "ColorVisSg"},
        {"PColorNonVisSgTr", "ColorNonVisSgTr"},
        {"PColorNonVisSg", "ColorNonVisSg"},
        {"PColorBackType", "ColorBackType"},
        {"PColorBack", "ColorBack"},
        {"PBorderType", "BorderType"},
        {"PBorderColor", "BorderColor"},
        {"PBorderColor1", "BorderColor1"},
        {"PBorderColor2", "BorderColor2"},
    };
    for (const auto &r : rows)
        list.AddProp(QString::fromLatin1(r[0]), QString::fromLatin1(r[1]));
}

void TSegDisplay::AfterRestoreProperties(bool) {
    update();
}

void TSegDisplay::AlphaBlendChanged(bool enabled, uint8_t value) {
    alphaBlend_ = enabled;
    alphaBlendValue_ = value;
}

TPasspHead *TSegDisplay::GetPassp() {
    return &passp_->PasspHead;
}

bool TSegDisplay::SetPassp(const TPasspHead *head, uint8_t valueKind) {
    // Only analog passports are accepted, because PasspsChanged reads the value as a float. On
    // refusal the current passport stays unchanged.
    if (!head || valueKind != vtAnalog)
        return false;
    passp_->PasspHead = *head;
    return true;
}

void TSegDisplay::AddAllPasspsToGroups(const TCBAddPasspToGroup &addProc) {
    // The handle is what PasspsChanged uses to ask for the state; with a null one it ignores all
    // notifications.
    handle_ = addProc ? addProc(passp_->PasspHead, pgNormal) : nullptr;
}

// The text is remembered even when it is not shown, so PasspsChanged can reuse it while an error
// lasts.
void TSegDisplay::setHint(const QString &text, bool show) {
    hint_ = text;
    showHint_ = show;
    setToolTip(show ? text : QString());
}

QString TSegDisplay::formatShown(float value) const {
    return segd::FormatFixed(value, PCntCiphersAPoint);
}

// Fetches the current record and updates state, value and hint, then repaints only if the picture
// would differ. Nothing changes if there is no handle or the record cannot be read.
void TSegDisplay::PasspsChanged(TPasGroup, const TCBGetPasspState &getState,
                                const TCBGetPasspErrorString &getErrorText) {
    if (!handle_ || !getState)
        return;
    TPassp rec{};
    if (!getState(handle_, rec))
        return;
    record_ = rec;
    const uint8_t prevState = lastState_;
    const float prevValue = lastValue_;
    const float prevPercent = percentValue_;
    lastState_ = rec.State;
    QString hint = hint_;
    if (lastState_ <= 4) {
        lastValue_ = rec.Value.AsFloat;
        const TDateTime t = JVMOI::FileTimeToDateTime(platform::toFileTime(rec.Time));
        hint = QString::fromStdString(platform::format::formatDateTime("dd.mm.yyyy hh:nn:ss", t)) +
               QStringLiteral(" (") + formatShown(lastValue_) + QStringLiteral(")");
        // With borders 0 and 200 a value of 50 gives 50 * 100 / 200 = 25. The borders are those
        // prepared by SetWorkMode, which keeps them apart in that mode.
        if (PShowType == segtPercent)
            percentValue_ = (lastValue_ - lowBorder_) * 100 / (highBorder_ - lowBorder_);
    } else if (lastState_ != prevState && getErrorText) {
        hint = getErrorText(handle_);
    }
    // The tool tip appears only in an error state. For good states the time and value are just
    // stored in the hint.
    setHint(hint, lastState_ > 4);
    // A change of state always repaints. Otherwise the formatted texts decide: with 2 decimals a
    // step from 1.001 to 1.002 reads "1.00" both times and is skipped. The previous value is
    // always the last one received, so slow drift is still noticed at the record where the text
    // changes.
    bool repaint = forceRepaint_ || lastState_ != prevState;
    if (!repaint && lastState_ <= 4) {
        if (PShowType == segtValue)
            repaint = lastValue_ != prevValue && formatShown(prevValue) != formatShown(lastValue_);
        else
            repaint = percentValue_ != prevPercent && formatShown(prevPercent) != formatShown(percentValue_);
    }
    forceRepaint_ = false;
    if (repaint) {
        FormatValue();
        repaintNow();
    }
}

void TSegDisplay::BaseSizeChanged(int32_t, int32_t) {
    // The offered size is ignored, because the control's size follows from its cells, indents and
    // frame.
    RecalcSize();
}

void TSegDisplay::ScaleChanged(double scale) {
    scaleFactor_ = scale;
    RecalcSize();
}

void TSegDisplay::AlarmsChanged(TGetAlarmFunc getAlarm) {
    if (!PShowAlarms)
        return;
    TAlarm alarm{0, 0};
    const bool got = getAlarm && getAlarm(passp_->PasspHead, alarm);
    // Only an active alarm that is not yet acknowledged blinks.
    blinking_ = got && alarm.Active != 0 && alarm.Acknowledged == 0;
    if (blinking_) {
        // A timer already running is left alone, so repeated notifications do not restart the
        // half-second phase. A new alarm gets its first tick at once and goes dark without waiting
        // for the interval.
        if (!blinkTimer_.isActive()) {
            blinkTimer_.start();
            BlinkTimerTick();
        }
    } else {
        blinkTimer_.stop();
        // Blinking may end in the dark phase, and without this reset the digits would stay in the
        // unlit colour.
        blinkOff_ = false;
        repaintNow();
    }
}

void TSegDisplay::BlinkTimerTick() {
    if (!blinking_)
        return;
    blinkOff_ = !blinkOff_;
    repaintNow();
}

// ---------------------------------------------------------------------------------------------
// Mouse (work mode only).

void TSegDisplay::mousePressEvent(QMouseEvent *event) {
    // Outside work mode the press goes to the base control. In work mode the right button opens
    // the passport information, and the left one the write dialog if writing is allowed.
    if (!workMode_)
        return TControl::mousePressEvent(event);
    const QPoint screen = mapToGlobal(event->position().toPoint());
    if (event->button() == Qt::RightButton) {
        try {
            if (segd::ParamPicker)
                segd::ParamPicker->ShowPasspInfo(&passp_->PasspHead, screen.x(), screen.y());
        } catch (...) {
        }
    } else if (event->button() == Qt::LeftButton && PAllowWrite) {
        ShowWriteDialog(screen);
    }
}

void TSegDisplay::mouseDoubleClickEvent(QMouseEvent *event) {
    if (!workMode_)
        return TControl::mouseDoubleClickEvent(event);
    if (!PShowAlarms || !segd::Alarms)
        return;
    try {
        // The alarm is asked for again at the moment of the double click, since the state behind
        // blinking_ dates from the last AlarmsChanged.
        TAlarm alarm{0, 0};
        if (segd::Alarms->GetAlarm(passp_->PasspHead, alarm) && alarm.Active != 0)
            segd::Alarms->CheckBackAlarm(passp_->PasspHead, blinking_);
    } catch (...) {
    }
}

void TSegDisplay::ShowWriteDialog(QPoint screen) {
    try {
        // The dialog lives on the stack and exec blocks until it is closed, so it is destroyed
        // before this method returns. Exceptions are caught because Qt does not support letting
        // them pass through its event handlers.
        segd::TfrmPasspWrite dialog(this);
        dialog.move(screen + QPoint(2, 2));
        // Called after the move, as a click near the screen's edge could otherwise leave part of
        // the form outside.
        JVMOI::BringFormToDisplay(&dialog);
        dialog.exec();
    } catch (...) {
    }
}
