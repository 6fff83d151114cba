#pragma once
// The field frames the record form designer places and the record edit form fills: the edit box
// with a "..." button, the icon with its edit box, and the record colour. Each keeps the attribute
// set of its DsnControl element of the designed form (DOC_TYPES.FORM_EDIT).
#include "LookSettings.h"
#include "Platform/Color.h"

#include <QFrame>
#include <string>
#include <utility>
#include <vector>

class QColorDialog;
class QLabel;
class QLineEdit;
class QToolButton;
class QXmlStreamWriter;
class TVTDXML;

namespace journaldialogs {

using Attributes = std::vector<std::pair<std::string, std::string>>;

// "True"/"False" as written; True/False in any letter case, -1, 1 and 0 as read.
std::string boolText(bool v);
bool boolOfText(const std::string &text, bool def);

// Geometry and tab order, and the font when it is not the parent's, of any frame from the element
// under the navigator's cursor.
void readFrameGeometry(QWidget &frame, const TVTDXML &nav, int &tabOrder);
void readFrameFont(QWidget &frame, const TVTDXML &nav, bool &parentFont, journaldb::TFontSpec &font);
// The same attributes written for any frame.
void frameGeometryAttributes(const QWidget &frame, int tabOrder, Attributes &a);
void frameFontAttributes(bool parentFont, const journaldb::TFontSpec &font, Attributes &a);

// The common part: geometry, tab order, and the font when it is not the parent's.
class FieldFrame : public QFrame {
    Q_OBJECT
  public:
    using QFrame::QFrame;
    int TabOrder = -1;
    bool ParentFont = true;
    journaldb::TFontSpec FontSpec;

  protected:
    void geometryAttributes(Attributes &a) const;
    void fontAttributes(Attributes &a) const;
    void readGeometry(const TVTDXML &nav);
    void readFont(const TVTDXML &nav);
};

class TfrmComboEdit : public FieldFrame {
    Q_OBJECT
  public:
    explicit TfrmComboEdit(QWidget *parent = nullptr);
    QLineEdit *Edit;
    QToolButton *Button;

    Attributes attributes() const;
    // The attributes of the element under the navigator's cursor.
    void setAttributes(const TVTDXML &nav);

  protected:
    void focusInEvent(QFocusEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
};

class TfrmIconEdit : public FieldFrame {
    Q_OBJECT
  public:
    explicit TfrmIconEdit(QWidget *parent = nullptr);
    QLabel *Image;
    TfrmComboEdit *ComboEdit;

    Attributes attributes() const;
    // Writes its attributes on the current element and the child element "ComboEdit".
    void write(QXmlStreamWriter &w) const;
    void setAttributes(TVTDXML &nav);

  protected:
    void resizeEvent(QResizeEvent *e) override;
};

class TfrmRecColor : public FieldFrame {
    Q_OBJECT
  public:
    explicit TfrmRecColor(QWidget *parent = nullptr, QColorDialog *colorDialog = nullptr);
    QFrame *Swatch;
    QLineEdit *Edit;
    QToolButton *Button;

    platform::color::TColor SwatchColor() const { return color_; }
    void SetSwatchColor(platform::color::TColor c);
    // The swatch's click: the colour dialog preset with the swatch colour.
    void ChooseColor();
    Attributes attributes() const;
    void setAttributes(const TVTDXML &nav);

  protected:
    bool eventFilter(QObject *o, QEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

  private:
    QColorDialog *dialog_;
    platform::color::TColor color_ = platform::color::clWindow;
};

// Attributes onto the current element of a writer.
void writeAttributes(QXmlStreamWriter &w, const Attributes &a);

} // namespace journaldialogs
