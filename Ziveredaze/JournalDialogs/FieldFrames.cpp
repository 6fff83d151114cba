/*
 * Moves the geometry, tab order, font and read-only state of small composite edit widgets to and
 * from XML attributes. The free functions work on a plain QWidget, and FieldFrame's protected
 * methods hand them the frame's own TabOrder, ParentFont and FontSpec, so the concrete frames
 * share one attribute format. Writing collects name and value pairs first and puts them on the
 * writer's current element afterwards; reading takes them from the element under the navigator's
 * cursor. The frames place their children by hand in resizeEvent.
 */
#include "FieldFrames.h"

#include "DspParams.h"

#include "CommonUnits/VTDXML.h"

#include <QColorDialog>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QXmlStreamWriter>

namespace journaldialogs {

std::string boolText(bool v) {
    return v ? "True" : "False";
}

// Text that matches neither form yields def: " TRUE " gives true, "0" gives false, and "" or "yes"
// gives whatever the caller passed.
bool boolOfText(const std::string &text, bool def) {
    const QString t = QString::fromStdString(text).trimmed();
    if (t.compare("true", Qt::CaseInsensitive) == 0 || t == "-1" || t == "1")
        return true;
    if (t.compare("false", Qt::CaseInsensitive) == 0 || t == "0")
        return false;
    return def;
}

void writeAttributes(QXmlStreamWriter &w, const Attributes &a) {
    for (const auto &[name, value] : a)
        w.writeAttribute(QString::fromStdString(name), QString::fromStdString(value));
}

namespace {
// Empty or non-numeric text falls back to def: " 12 " gives 12, while "" and "12px" give def.
int attrInt(const TVTDXML &nav, const char *name, int def) {
    bool ok = false;
    const int v = QString::fromStdString(nav.AttrValDef(name, "")).trimmed().toInt(&ok);
    return ok ? v : def;
}
} // namespace

void frameGeometryAttributes(const QWidget &frame, int tabOrder, Attributes &a) {
    a.emplace_back("Left", std::to_string(frame.x()));
    a.emplace_back("Top", std::to_string(frame.y()));
    a.emplace_back("Width", std::to_string(frame.width()));
    a.emplace_back("Height", std::to_string(frame.height()));
    a.emplace_back("TabOrder", std::to_string(tabOrder));
}

void frameFontAttributes(bool parentFont, const journaldb::TFontSpec &font, Attributes &a) {
    a.emplace_back("ParentFont", boolText(parentFont));
    // With the parent's font no Font_ attributes are written; readFrameFont stops at the same
    // point.
    if (parentFont)
        return;
    a.emplace_back("Font_Charset", std::to_string(font.charset));
    a.emplace_back("Font_Color", std::to_string(font.color));
    a.emplace_back("Font_Name", font.name);
    a.emplace_back("Font_Size", std::to_string(font.size));
    a.emplace_back("Font_Style", journaldb::fontStyleText(font.style));
}

void FieldFrame::geometryAttributes(Attributes &a) const { frameGeometryAttributes(*this, TabOrder, a); }

void FieldFrame::fontAttributes(Attributes &a) const { frameFontAttributes(ParentFont, FontSpec, a); }

void readFrameGeometry(QWidget &frame, const TVTDXML &nav, int &tabOrder) {
    // A missing attribute keeps the frame's current value, so a partial element changes just what
    // it names.
    frame.setGeometry(attrInt(nav, "Left", frame.x()), attrInt(nav, "Top", frame.y()),
                      attrInt(nav, "Width", frame.width()), attrInt(nav, "Height", frame.height()));
    // Unlike the geometry, a missing TabOrder resets to -1 and does not keep the old number.
    tabOrder = attrInt(nav, "TabOrder", -1);
}

void readFrameFont(QWidget &frame, const TVTDXML &nav, bool &parentFont, journaldb::TFontSpec &font) {
    parentFont = boolOfText(nav.AttrValDef("ParentFont", "True"), true);
    if (parentFont)
        return;
    font.charset = attrInt(nav, "Font_Charset", font.charset);
    font.color = attrInt(nav, "Font_Color", font.color);
    font.name = nav.AttrValDef("Font_Name", font.name);
    font.size = attrInt(nav, "Font_Size", font.size);
    unsigned style = 0;
    // Style text that does not parse leaves the earlier style in place.
    if (journaldb::parseFontStyle(nav.AttrValDef("Font_Style", ""), style))
        font.style = style;
    // Reached just for an own font; with the parent's font both the spec and the widget's font
    // stay as they were.
    frame.setFont(qfontOf(font));
}

void FieldFrame::readGeometry(const TVTDXML &nav) { readFrameGeometry(*this, nav, TabOrder); }

void FieldFrame::readFont(const TVTDXML &nav) { readFrameFont(*this, nav, ParentFont, FontSpec); }

// ---- TfrmComboEdit ----

TfrmComboEdit::TfrmComboEdit(QWidget *parent) : FieldFrame(parent) {
    setObjectName("frmComboEdit");
    // Qt holds back the resize event of a hidden widget until it is shown, by when the children
    // that resizeEvent places exist.
    resize(135, 21);
    Edit = new QLineEdit(this);
    Edit->setObjectName("Edit");
    Button = new QToolButton(this);
    Button->setObjectName("Button");
    Button->setText("...");
    setFocusProxy(Edit);
    setFocusPolicy(Qt::StrongFocus);
}

void TfrmComboEdit::focusInEvent(QFocusEvent *e) {
    FieldFrame::focusInEvent(e);
    Edit->setFocus();
}

void TfrmComboEdit::resizeEvent(QResizeEvent *) {
    // The button keeps 20 pixels at the right: at width 135 the edit gets 115. Below 20 the edit's
    // width stops at zero.
    Edit->setGeometry(0, 0, std::max(0, width() - 20), height());
    Button->setGeometry(width() - 20, 0, 20, height());
}

Attributes TfrmComboEdit::attributes() const {
    Attributes a;
    geometryAttributes(a);
    a.emplace_back("ReadOnly", boolText(Edit->isReadOnly()));
    fontAttributes(a);
    return a;
}

void TfrmComboEdit::setAttributes(const TVTDXML &nav) {
    readGeometry(nav);
    Edit->setReadOnly(boolOfText(nav.AttrValDef("ReadOnly", "False"), false));
    readFont(nav);
}

// ---- TfrmIconEdit ----

TfrmIconEdit::TfrmIconEdit(QWidget *parent) : FieldFrame(parent) {
    setObjectName("frmIconEdit");
    resize(160, 21);
    Image = new QLabel(this);
    Image->setObjectName("Image");
    Image->setAlignment(Qt::AlignCenter);
    Image->setScaledContents(false);
    ComboEdit = new TfrmComboEdit(this);
    ComboEdit->setObjectName("ComboEdit");
    ComboEdit->Edit->setReadOnly(true);
    setFocusProxy(ComboEdit);
}

void TfrmIconEdit::resizeEvent(QResizeEvent *) {
    Image->setGeometry(0, 0, 16, height());
    ComboEdit->setGeometry(18, 0, std::max(0, width() - 18), height());
}

Attributes TfrmIconEdit::attributes() const {
    Attributes a;
    geometryAttributes(a);
    fontAttributes(a);
    return a;
}

void TfrmIconEdit::write(QXmlStreamWriter &w) const {
    // The frame's own attributes must go out before the child element starts, because
    // QXmlStreamWriter takes attributes only right after a start tag.
    writeAttributes(w, attributes());
    w.writeStartElement("ComboEdit");
    writeAttributes(w, ComboEdit->attributes());
    w.writeEndElement();
}

void TfrmIconEdit::setAttributes(TVTDXML &nav) {
    readGeometry(nav);
    readFont(nav);
    if (nav.ToElement(FIRST_CHILD, "ComboEdit")) {
        ComboEdit->setAttributes(nav);
        // Brings the cursor back to the frame's element, so that the caller continues from where
        // it was.
        nav.ToElement(PARENT_);
    }
}

// ---- TfrmRecColor ----

TfrmRecColor::TfrmRecColor(QWidget *parent, QColorDialog *colorDialog) : FieldFrame(parent), dialog_(colorDialog) {
    setObjectName("frmRecColor");
    setMinimumSize(60, 22);
    resize(136, 22);
    Swatch = new QFrame(this);
    Swatch->setObjectName("Swatch");
    Swatch->setFrameShape(QFrame::Panel);
    Swatch->setFrameShadow(QFrame::Sunken);
    Swatch->setAutoFillBackground(true);
    // QFrame has no click signal, so the swatch's mouse release is caught in eventFilter.
    Swatch->installEventFilter(this);
    Edit = new QLineEdit(this);
    Edit->setObjectName("Edit");
    Edit->setReadOnly(true);
    Button = new QToolButton(this);
    Button->setObjectName("Button");
    Button->setText("...");
    SetSwatchColor(platform::color::clWindow);
}

void TfrmRecColor::resizeEvent(QResizeEvent *) {
    Swatch->setGeometry(0, 0, 22, height());
    Edit->setGeometry(24, 0, std::max(0, width() - 24 - 20), height());
    Button->setGeometry(width() - 20, 0, 20, height());
}

void TfrmRecColor::SetSwatchColor(platform::color::TColor c) {
    color_ = c;
    QPalette pal = Swatch->palette();
    // The swatch's Window role is overwritten here, so the conversion is given the frame's palette
    // and not the swatch's. The auto-filled background then shows the colour.
    pal.setColor(QPalette::Window, platform::color::toQColor(c, palette()));
    Swatch->setPalette(pal);
}

bool TfrmRecColor::eventFilter(QObject *o, QEvent *e) {
    if (o == Swatch && e->type() == QEvent::MouseButtonRelease) {
        ChooseColor();
        return true;
    }
    return FieldFrame::eventFilter(o, e);
}

void TfrmRecColor::ChooseColor() {
    QColorDialog own(this);
    // The dialog on the stack serves when the host passed none; it lives until the end of this
    // method, past the modal exec().
    QColorDialog *d = dialog_ ? dialog_ : &own;
    d->setCurrentColor(platform::color::toQColor(color_, palette()));
    if (d->exec() == QDialog::Accepted)
        SetSwatchColor(platform::color::fromQColor(d->currentColor()));
}

Attributes TfrmRecColor::attributes() const {
    Attributes a;
    geometryAttributes(a);
    return a;
}

void TfrmRecColor::setAttributes(const TVTDXML &nav) {
    readGeometry(nav);
}

} // namespace journaldialogs
