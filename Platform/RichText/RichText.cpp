/*
 * Converts RTF bytes to a QTextDocument and back, and provides the ruler and the editor widget
 * that work with such paragraphs. readRtf rebuilds blocks, lists and character formats from the
 * parsed rtf::Document; writeRtf walks the blocks and collects the font and colour tables as it
 * meets them. Three units meet here: RTF uses twips, 20 to a point, the document uses pixels,
 * Ruler::kScale to a point, and ParagraphIndents uses whole points. Ruler changes its indents when
 * a drag ends and then signals them, while RichEdit reads and applies the same structure at the
 * cursor.
 */
#include "RichText.h"

#include "Rtf.h"

#include <QFontDatabase>
#include <QMouseEvent>
#include <QPainter>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <cmath>
#include <map>

namespace platform::richtext {

namespace {

QString decodePlain(const QByteArray &bytes) {
    // Text that is valid UTF-8 is taken as such; any error sends all bytes through windows-1251
    // instead. Stateless makes a sequence cut off at the end count as an error. The bytes CF F0,
    // for example, are not valid UTF-8 and become "Пр".
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    std::string s;
    s.reserve(size_t(bytes.size()) * 2);
    for (char c : bytes) {
        const char32_t cp = rtf::decodeByte(static_cast<unsigned char>(c), 1251);
        s += QString::fromUcs4(&cp, 1).toStdString();
    }
    return QString::fromStdString(s);
}

double twipsToPx(int twips) {
    return twips / 20.0 * Ruler::kScale;
}
int pxToTwips(double px) {
    // Rounds instead of truncating, so a twip value that came back from pixels as 719.9999 is
    // still 720.
    return int(std::lround(px / Ruler::kScale * 20.0));
}

QString familyOf(const QTextCharFormat &f) {
    const QStringList families = f.fontFamilies().toStringList();
    return families.isEmpty() ? QString() : families.first();
}

} // namespace

int charsetOfFamily(const QString &family) {
    // The order decides, because a family usually supports several scripts: one with both Cyrillic
    // and Latin gives 204. A family with none of the four gives 1.
    const QList<QFontDatabase::WritingSystem> ws = QFontDatabase::writingSystems(family);
    if (ws.contains(QFontDatabase::Symbol))
        return 2;
    if (ws.contains(QFontDatabase::Cyrillic))
        return 204;
    if (ws.contains(QFontDatabase::Greek))
        return 161;
    if (ws.contains(QFontDatabase::Latin))
        return 0;
    return 1;
}

ParagraphIndents indentsOf(const QTextBlockFormat &f) {
    // Qt: leftMargin = the other lines' left edge, textIndent = the first line against it.
    const int li = pxToTwips(f.leftMargin()), fi = pxToTwips(f.textIndent());
    ParagraphIndents i;
    // "first" is the first line's distance from the edge and "left" is how far the other lines
    // stand from it. With a margin of 36 points and a text indent of -18, first is 18 and left is
    // 18; setIndents turns them back into 36 and -18.
    i.first = int(std::lround((li + fi) / 20.0));
    i.left = int(std::lround(-fi / 20.0));
    i.right = int(std::lround(pxToTwips(f.rightMargin()) / 20.0));
    return i;
}

void setIndents(QTextBlockFormat &f, const ParagraphIndents &i) {
    f.setLeftMargin((i.first + i.left) * Ruler::kScale);
    f.setTextIndent(-i.left * Ruler::kScale);
    f.setRightMargin(i.right * Ruler::kScale);
}

int alignmentCode(Qt::Alignment a) {
    // Justified text also ends up as 0 here. Code that must keep it, such as writeRtf, has to test
    // for it before calling.
    if (a & Qt::AlignRight)
        return 1;
    if (a & Qt::AlignHCenter)
        return 2;
    return 0;
}

Qt::Alignment alignmentOfCode(int code) {
    // Unknown codes fall back to left alignment.
    return code == 1 ? Qt::AlignRight : code == 2 ? Qt::AlignHCenter : code == 3 ? Qt::AlignJustify : Qt::AlignLeft;
}

void readRtf(QTextDocument &doc, const QByteArray &bytes) {
    const std::string_view in(bytes.constData(), size_t(bytes.size()));
    if (!rtf::isRtf(in)) {
        doc.setPlainText(decodePlain(bytes));
        return;
    }
    const rtf::Document d = rtf::read(in);
    doc.clear();
    QTextCursor c(&doc);
    // Holds the list of the current run of bulleted paragraphs. Neighbouring bullets join it, and
    // a plain paragraph resets it so that the next bullet starts a new list.
    QTextList *list = nullptr;
    for (size_t n = 0; n < d.paragraphs.size(); ++n) {
        const rtf::Paragraph &p = d.paragraphs[n];
        QTextBlockFormat bf;
        bf.setAlignment(alignmentOfCode(p.alignment));
        bf.setLeftMargin(twipsToPx(p.leftTwips));
        bf.setTextIndent(twipsToPx(p.firstTwips));
        bf.setRightMargin(twipsToPx(p.rightTwips));
        // A cleared document still has one empty block. The first paragraph takes it over;
        // inserting there too would leave an empty line on top.
        if (n == 0)
            c.setBlockFormat(bf);
        else
            c.insertBlock(bf);
        if (p.bullet) {
            if (list) {
                list->add(c.block());
            } else {
                QTextListFormat lf;
                lf.setStyle(QTextListFormat::ListDisc);
                lf.setIndent(1);
                list = c.createList(lf);
            }
        } else {
            list = nullptr;
        }
        for (const rtf::Run &r : p.runs) {
            QTextCharFormat cf;
            auto font = d.fonts.find(r.format.font);
            if (font != d.fonts.end()) {
                cf.setFontFamilies({QString::fromStdString(font->second.name)});
                // Keeps the charset from the file with the text, so that writeRtf can return the
                // same one instead of deriving it from the installed fonts.
                cf.setProperty(CharsetProperty, font->second.charset);
            }
            cf.setFontPointSize(r.format.halfPoints / 2.0);
            cf.setFontWeight(r.format.bold ? QFont::Bold : QFont::Normal);
            cf.setFontItalic(r.format.italic);
            cf.setFontUnderline(r.format.underline);
            cf.setFontStrikeOut(r.format.strike);
            // Index 0, an index outside the table and an automatic colour set no foreground, so
            // such text follows the default text colour and is written back without a colour of
            // its own.
            if (r.format.color > 0 && size_t(r.format.color) < d.colors.size() && !d.colors[size_t(r.format.color)].automatic) {
                const rtf::Color &col = d.colors[size_t(r.format.color)];
                cf.setForeground(QColor(col.red, col.green, col.blue));
            }
            c.insertText(QString::fromStdString(r.text), cf);
        }
    }
}

QByteArray writeRtf(const QTextDocument &doc) {
    rtf::Document d;
    std::map<std::pair<QString, int>, int> fonts;
    std::map<QRgb, int> colors;
    // Entry 0 is the automatic colour, so real colours start at 1, matching readRtf, which ignores
    // index 0.
    d.colors.push_back(rtf::Color{0, 0, 0, true});
    const QFont base = doc.defaultFont();
    auto fontIndex = [&](const QTextCharFormat &f) {
        QString family = familyOf(f);
        if (family.isEmpty())
            family = base.family();
        const int charset = f.hasProperty(CharsetProperty) ? f.intProperty(CharsetProperty) : charsetOfFamily(family);
        // The charset is part of the key: one family used with two charsets needs two entries in
        // the font table. Numbers follow the order of first use, starting at 0.
        auto key = std::make_pair(family, charset);
        auto it = fonts.find(key);
        if (it != fonts.end())
            return it->second;
        const int n = int(fonts.size());
        fonts[key] = n;
        d.fonts[n] = rtf::Font{family.toStdString(), charset};
        return n;
    };
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        rtf::Paragraph p;
        const QTextBlockFormat bf = b.blockFormat();
        const Qt::Alignment a = bf.alignment();
        // Justification is tested first because alignmentCode would report it as left.
        p.alignment = (a & Qt::AlignJustify) == Qt::AlignJustify ? rtf::AlignJustify : alignmentCode(a);
        p.leftTwips = pxToTwips(bf.leftMargin());
        p.firstTwips = pxToTwips(bf.textIndent());
        p.rightTwips = pxToTwips(bf.rightMargin());
        p.bullet = b.textList() != nullptr;
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            if (!frag.isValid())
                continue;
            const QTextCharFormat f = frag.charFormat();
            rtf::Run r;
            r.text = frag.text().toStdString();
            r.format.font = fontIndex(f);
            // The size comes from the fragment, else from the default font, else it is 10, as a
            // font sized in pixels has no point size. RTF counts half points, so 10.5 becomes 21,
            // and the lower bound is one point.
            const double pt = f.fontPointSize() > 0 ? f.fontPointSize() : (base.pointSizeF() > 0 ? base.pointSizeF() : 10);
            r.format.halfPoints = std::max(2, int(std::lround(pt * 2)));
            r.format.bold = f.fontWeight() >= QFont::DemiBold;
            r.format.italic = f.fontItalic();
            r.format.underline = f.fontUnderline();
            r.format.strike = f.fontStrikeOut();
            if (f.hasProperty(QTextFormat::ForegroundBrush) && f.foreground().style() != Qt::NoBrush) {
                // Dropping the alpha byte lets colours that differ only in opacity share one table
                // entry.
                const QRgb rgb = f.foreground().color().rgb() & 0xFFFFFF;
                auto c = colors.find(rgb);
                if (c == colors.end()) {
                    // The table size before the push is the new entry's index, so the first colour
                    // found gets 1.
                    c = colors.emplace(rgb, int(d.colors.size())).first;
                    d.colors.push_back(rtf::Color{qRed(rgb), qGreen(rgb), qBlue(rgb), false});
                }
                r.format.color = c->second;
            }
            p.runs.push_back(std::move(r));
        }
        d.paragraphs.push_back(std::move(p));
    }
    // Only the automatic entry is there, so no run refers to the table and it can be left out.
    if (d.colors.size() == 1)
        d.colors.clear();
    const std::string out = rtf::write(d);
    return QByteArray(out.data(), qsizetype(out.size()));
}

// ---- ruler ----

Ruler::Ruler(QWidget *parent) : QWidget(parent) {
    setObjectName("Ruler");
    setFixedHeight(22);
    setMouseTracking(false);
}

void Ruler::setIndents(const ParagraphIndents &i) {
    indents_ = i;
    // New indents from outside end a drag in progress; otherwise the marker would still be drawn
    // at the dragged position.
    dragging_ = -1;
    update();
}

int Ruler::firstMarkerLeft() const {
    return int(indents_.first * kScale) + 2;
}
int Ruler::leftMarkerLeft() const {
    return int((indents_.left + indents_.first) * kScale) + 2;
}
int Ruler::rightMarkerLeft() const {
    return width() - kGutter - int((indents_.right + kGutter) * kScale);
}

void Ruler::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    p.fillRect(QRect(kGutter, 3, width() - 2 * kGutter, height() - 6), palette().base());
    p.setPen(palette().text().color());
    // A tick at each default tab stop (half an inch, 36 points).
    for (int k = 1; k < 100; ++k) {
        const int x = kGutter + int(k * 36 * kScale);
        if (x > width() - kGutter)
            break;
        p.drawLine(x, 8, x, height() - 8);
    }
    // The numbers 0, 1 and 2 stand for the first-line, left and right markers here and in the
    // mouse handlers. The marker being dragged is drawn at the pointer's position, while indents_
    // keeps the old values until the button is released.
    auto marker = [&](int left, bool top, int which) {
        if (dragging_ == which)
            left = dragLeft_;
        const int cx = left + kMarkerWidth / 2;
        QPolygon tri;
        if (top)
            tri << QPoint(left, 1) << QPoint(left + kMarkerWidth, 1) << QPoint(cx, 9);
        else
            tri << QPoint(left, height() - 2) << QPoint(left + kMarkerWidth, height() - 2) << QPoint(cx, height() - 10);
        p.setBrush(palette().button());
        p.setPen(palette().text().color());
        p.drawPolygon(tri);
    };
    marker(firstMarkerLeft(), true, 0);
    marker(leftMarkerLeft(), false, 1);
    marker(rightMarkerLeft(), false, 2);
}

void Ruler::mousePressEvent(QMouseEvent *e) {
    if (!isEnabled())
        return;
    const int x = int(e->position().x()), y = int(e->position().y());
    const int lefts[3] = {firstMarkerLeft(), leftMarkerLeft(), rightMarkerLeft()};
    const bool topHalf = y < height() / 2;
    dragging_ = -1;
    for (int m = 0; m < 3; ++m) {
        // The upper half of the ruler reaches only the first-line marker, the lower half only the
        // other two. This keeps the first-line and left markers apart when they stand at the same
        // place. If the left and right markers overlap, the left one wins because it is checked
        // first.
        if ((m == 0) != topHalf)
            continue;
        if (x >= lefts[m] - 1 && x <= lefts[m] + kMarkerWidth + 1) {
            dragging_ = m;
            break;
        }
    }
    if (dragging_ < 0)
        return;
    // The marker is held by its centre wherever it was hit, so it moves slightly on the press to
    // sit under the pointer.
    offset_ = kMarkerWidth / 2;
    dragLeft_ = x - offset_;
    update();
}

void Ruler::mouseMoveEvent(QMouseEvent *e) {
    if (dragging_ < 0)
        return;
    dragLeft_ = int(e->position().x()) - offset_;
    update();
}

void Ruler::mouseReleaseEvent(QMouseEvent *e) {
    if (dragging_ < 0)
        return;
    dragLeft_ = int(e->position().x()) - offset_;
    ParagraphIndents i = indents_;
    const int leftMarker = leftMarkerLeft();
    switch (dragging_) {
    case 0:
        i.first = int((dragLeft_ + offset_ - kGutter) / kScale);
        // "left" is measured from the first line, so moving that line alone would carry the other
        // lines along. Subtracting the new first from the old marker position keeps them where
        // they were.
        i.left = int((leftMarker + offset_ - kGutter) / kScale) - i.first;
        break;
    case 1:
        // The result is negative when the marker is dragged to the left of the first line's, which
        // describes an ordinary indented first line.
        i.left = int((dragLeft_ + offset_ - kGutter) / kScale) - i.first;
        break;
    default:
        i.right = int((width() + offset_ - dragLeft_ - 2) / kScale) - 12;
    }
    // The drag is over and the new indents are stored before the signal goes out, so a slot may
    // call setIndents at once.
    dragging_ = -1;
    indents_ = i;
    update();
    emit indentsChanged(i);
}

// ---- editor ----

RichEdit::RichEdit(QWidget *parent) : QTextEdit(parent) {
    setObjectName("RichEdit");
    setAcceptRichText(true);
    document()->setDocumentMargin(0);
    // Uses the ruler's gutter on both sides, and no document margin, so that the text starts and
    // ends where the ruler's scale does.
    setViewportMargins(Ruler::kGutter, 0, Ruler::kGutter, 0);
}

void RichEdit::loadRtf(const QByteArray &bytes) {
    readRtf(*document(), bytes);
    // Filling the document counts as a change, so the flag is cleared to make later edits by the
    // user recognisable.
    document()->setModified(false);
}

QByteArray RichEdit::rtf() const {
    return writeRtf(*document());
}

bool RichEdit::hasText() const {
    // One empty paragraph counts as no text, but two empty paragraphs or a single space already
    // count as text.
    return !document()->isEmpty();
}

ParagraphIndents RichEdit::paragraphIndents() const {
    return indentsOf(textCursor().blockFormat());
}

void RichEdit::setParagraphIndents(const ParagraphIndents &i) {
    QTextCursor c = textCursor();
    // Starts from the existing format so that alignment and other settings survive. With a
    // selection, the format is applied to all its paragraphs.
    QTextBlockFormat f = c.blockFormat();
    setIndents(f, i);
    c.setBlockFormat(f);
}

int RichEdit::paragraphAlignment() const {
    return alignmentCode(alignment());
}

void RichEdit::setParagraphAlignment(int code) {
    setAlignment(alignmentOfCode(code));
}

bool RichEdit::bullet() const {
    return textCursor().currentList() != nullptr;
}

void RichEdit::setBullet(bool on) {
    QTextCursor c = textCursor();
    QTextList *list = c.currentList();
    if (on && !list) {
        QTextListFormat lf;
        lf.setStyle(QTextListFormat::ListDisc);
        lf.setIndent(1);
        c.createList(lf);
    } else if (!on && list) {
        list->remove(c.block());
        // Removing a block from a list moves the list's indent to the block itself. The format is
        // therefore read after the removal and its indent cleared, or the paragraph would stay
        // shifted to the right.
        QTextBlockFormat f = c.blockFormat();
        f.setIndent(0);
        c.setBlockFormat(f);
    }
}

} // namespace platform::richtext
