#pragma once
// Picture hints: a tool tip that begins with "#n " shows image n of the hint image list beside the
// rest of its text (the blank included). Any other tool tip, and a malformed one, is a plain tool
// tip. Tool tips wait 200 ms and hide after 20 s.
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <vector>

// Installs the hint window of the application (once; the program calls it at start).
void InstallGrHint();
// The hint images; nullptr clears them.
void SetImagesForHints(const std::vector<QPixmap> *ImageList);
// Splits a picture hint: the image index and the text from the first blank on.
bool ParseGrHint(const QString &hint, int &image, QString &text);

class TGrHint : public QWidget {
    Q_OBJECT
  public:
    explicit TGrHint(QWidget *parent = nullptr);
    // The hint's rectangle for a hint text (at most maxWidth wide); sets the picture and the text.
    QRect CalcHintRect(int maxWidth, const QString &hint);
    bool ImgFound() const { return m_imgFound; }
    const QString &TextHint() const { return m_text; }
    QRect TextPart() const { return m_textPart; }
    const QPixmap &HintImage() const { return m_image; }
    // Shows the hint at a screen point; hidden after 20 s or on the next mouse or key event.
    void ShowAt(const QPoint &globalPos, const QString &hint);

  protected:
    void paintEvent(QPaintEvent *) override;

  private:
    QPixmap m_image;
    QString m_text;
    QRect m_textPart;
    bool m_imgFound = false;
};

// The application's hint window (nullptr before InstallGrHint).
TGrHint *GrHintWindow();
