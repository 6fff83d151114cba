#pragma once
// The rich-text layer of the journals: RTF bytes read into and written from a QTextDocument, and
// the editor widget (a QTextEdit under a ruler of three indent markers). Paragraph indents are in
// points as the rich-edit control keeps them: the first line's indent from the left edge, the
// other lines' indent from the first line, the right indent from the right edge.
#include <QByteArray>
#include <QTextEdit>
#include <QWidget>

class QTextDocument;
class QTextBlockFormat;

namespace platform::richtext {

// A character format property: the Windows character set number of the run's font (kept and
// written back as \fcharset).
constexpr int CharsetProperty = 0x100100;

// RTF (or, when the bytes are not RTF, plain text: UTF-8 when valid, else windows-1251) into the
// document. Never throws.
void readRtf(QTextDocument &doc, const QByteArray &bytes);
QByteArray writeRtf(const QTextDocument &doc);
// The Windows character set of a font family's main writing system (204 Cyrillic, 0 Latin, 2
// symbol, 161 Greek, ...).
int charsetOfFamily(const QString &family);

struct ParagraphIndents {
    int first = 0, left = 0, right = 0; // points
    bool operator==(const ParagraphIndents &) const = default;
};
ParagraphIndents indentsOf(const QTextBlockFormat &f);
void setIndents(QTextBlockFormat &f, const ParagraphIndents &i);

// Alignment codes of the rich-edit control: left 0, right 1, centre 2.
int alignmentCode(Qt::Alignment a);
Qt::Alignment alignmentOfCode(int code);

// The ruler: 1/4-inch ticks and the three draggable markers (first line, left, right).
class Ruler : public QWidget {
    Q_OBJECT
  public:
    static constexpr double kScale = 4.0 / 3.0; // pixels per point
    static constexpr int kGutter = 6;
    explicit Ruler(QWidget *parent = nullptr);

    void setIndents(const ParagraphIndents &i);
    ParagraphIndents indents() const { return indents_; }
    // Marker positions (left edge of each marker) for the current indents and width.
    int firstMarkerLeft() const;
    int leftMarkerLeft() const;
    int rightMarkerLeft() const;
    static constexpr int kMarkerWidth = 10;

  signals:
    // A marker was dropped: the new indents.
    void indentsChanged(const platform::richtext::ParagraphIndents &i);

  protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void mouseMoveEvent(QMouseEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;
    QSize sizeHint() const override { return QSize(400, 22); }

  private:
    ParagraphIndents indents_;
    int dragging_ = -1; // 0 first, 1 left, 2 right
    int dragLeft_ = 0;
    int offset_ = 0;
};

// The editor: a QTextEdit whose text area keeps the ruler's gutter of 6 pixels on both sides.
class RichEdit : public QTextEdit {
    Q_OBJECT
  public:
    explicit RichEdit(QWidget *parent = nullptr);
    void loadRtf(const QByteArray &bytes);
    QByteArray rtf() const;
    // Whether the document has at least one line of text.
    bool hasText() const;

    ParagraphIndents paragraphIndents() const;
    void setParagraphIndents(const ParagraphIndents &i);
    int paragraphAlignment() const;
    void setParagraphAlignment(int code);
    bool bullet() const;
    void setBullet(bool on);
};

} // namespace platform::richtext
