#pragma once
// The value editors of the journal fields that do not fit a one-line box: multi-line text, the
// rich-text document, the icon with its description and the record colour with its description.
// Each dialog is modal and answers 1 (OK) or 2 (cancel); values change only on OK.
#include "FrameClr.h"

#include "Platform/RichText/RichText.h"

#include <QByteArray>
#include <QDialog>
#include <QImage>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QColorDialog;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPrinter;
class QPushButton;
class QToolBar;

namespace journaldialogs {

// ---- multi-line text ----
class TfrmMemoTxt : public QDialog {
    Q_OBJECT
  public:
    TfrmMemoTxt(QWidget *parent, bool readOnly);
    QPlainTextEdit *Memo;
    QPushButton *BtnOk, *BtnCancel;
};
// text: on OK the memo's lines, each followed by CR LF.
int EditMemoText(bool readOnly, std::string &text, QWidget *parent = nullptr);

// ---- rich-text document ----
// The character set of one entry of the font-name list.
class TCharsetObject {
  public:
    explicit TCharsetObject(int charset) : Charset(charset) {}
    int Charset;
};

class TfrmEdDoc : public QDialog {
    Q_OBJECT
  public:
    TfrmEdDoc(QWidget *parent, bool readOnly);
    ~TfrmEdDoc() override;

    platform::richtext::RichEdit *RichEdit1;
    platform::richtext::Ruler *Ruler;
    QToolBar *ToolBar, *FormatBar;
    QComboBox *FontName, *FontSize;
    QAction *actNew, *actOpen, *actPrint, *actUndo, *actCut, *actCopy, *actPaste, *actFont, *actBold, *actItalic,
        *actUnderline, *actLeft, *actCenter, *actRight, *actBullets;
    QPushButton *BtnOk, *BtnCancel;

    // The size box's text applied as a size of 1 to 1638 (the box shows what was applied).
    void ApplyFontSize();
    // The font-name entry applied: its character set first, then the name.
    void ApplyFontName(int index);
    // The entry's character set object.
    const TCharsetObject *CharsetOf(int index) const;
    // Loads an RTF or text file; the modified flag is cleared.
    bool OpenFile(const QString &path);
    // Prints through the printer with the job title "Печать документа Ziveredaze".
    void PrintTo(QPrinter &printer);

  private:
    void updateTools();
    void applyCharFormat(const QTextCharFormat &f);
    bool updating_ = false;
    std::vector<std::unique_ptr<TCharsetObject>> charsets_;
};
// stream: on OK cleared, then the document as RTF when it has a line of text.
int EditDocument(bool readOnly, QByteArray &stream, QWidget *parent = nullptr);

// ---- icon ----
class TfrmEdIcon : public QDialog {
    Q_OBJECT
  public:
    explicit TfrmEdIcon(QWidget *parent = nullptr);
    QLabel *Image1;
    QPushButton *BtnChoose, *BtnClear, *BtnOk, *BtnCancel;
    QLineEdit *EdDescription;

    // The stream as the picture; false (with the error shown) when it is no icon.
    bool LoadStream(const QByteArray &bytes);
    // An icon file: a 16 x 16 file keeps its bytes, any other size is scaled to a 16 x 16 icon.
    // False with the error shown when it is no icon.
    bool LoadIconFile(const QString &path);
    void Clear();
    // The picture's ICO bytes, empty without a picture.
    QByteArray IconBytes() const { return bytes_; }

  private:
    void showPicture(const QImage &image);
    QByteArray bytes_;
};
int EditIcon(QByteArray &stream, std::string &description, QWidget *parent = nullptr);

// ---- record colour ----
class TfrmEdRecColor : public QDialog {
    Q_OBJECT
  public:
    TfrmEdRecColor(QWidget *parent, QColorDialog *colorDialog = nullptr);
    QLineEdit *EdDescription;
    TfrmClr *frmClr;
    QPushButton *BtnOk, *BtnCancel;
};
// colorText: a colour identifier ("clRed", "clWindow") or "$" and eight hex digits; an empty text
// opens with clWindow.
int EditRecColor(std::string &colorText, std::string &description, QWidget *parent = nullptr,
                 QColorDialog *colorDialog = nullptr);

} // namespace journaldialogs
