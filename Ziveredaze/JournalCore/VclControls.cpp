#include "VclControls.h"

#include "EdPict.h"

#include "Platform/Color.h"
#include "Platform/ComponentText/Graphic.h"
#include "Platform/Log.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <algorithm>
#include <mutex>
#include <set>

namespace ct = platform::componenttext;

namespace journalcore::vcl {

namespace {

const char *const kClassProperty = "vclClass";

struct ClassName {
    ControlClass c;
    const char *name;
};
const ClassName kClasses[] = {
    {ControlClass::Label, "TLabel"},   {ControlClass::ComboBox, "TComboBox"},
    {ControlClass::Edit, "TEdit"},     {ControlClass::DateTimePicker, "TDateTimePicker"},
    {ControlClass::Memo, "TMemo"},     {ControlClass::Image, "TImage"},
    {ControlClass::BitBtn, "TBitBtn"}, {ControlClass::Button, "TButton"},
};

std::mutex skippedMutex;
std::vector<std::string> skipped;
std::set<std::string> skippedSet;

void skip(ControlClass c, const std::string &property) {
    const std::string key = std::string(classNameOf(c)) + "." + property;
    std::lock_guard<std::mutex> g(skippedMutex);
    if (!skippedSet.insert(key).second)
        return;
    skipped.push_back(key);
    platform::log::info("Форма записи: свойство " + key + " не применяется");
}

bool boolOf(const ct::Value &v) {
    if (v.kind != ct::Value::Kind::Identifier)
        throw ct::Error("ожидалось True или False");
    if (v.text == "True" || v.text == "true")
        return true;
    if (v.text == "False" || v.text == "false")
        return false;
    throw ct::Error("ожидалось True или False: " + v.text);
}

int intOf(const ct::Value &v) {
    const int64_t n = v.toInt();
    if (n < -1000000 || n > 1000000)
        throw ct::Error("значение вне допустимого диапазона");
    return static_cast<int>(n);
}

std::string stringOf(const ct::Value &v) {
    if (v.kind != ct::Value::Kind::String)
        throw ct::Error("ожидалась строка");
    return v.text;
}

QStringList stringsOf(const ct::Value &v) {
    if (v.kind != ct::Value::Kind::List)
        throw ct::Error("ожидался список строк");
    QStringList out;
    for (const ct::Value &s : v.list)
        out << QString::fromStdString(stringOf(s));
    return out;
}

platform::color::TColor colourOf(const ct::Value &v) {
    if (v.kind == ct::Value::Kind::Integer)
        return static_cast<platform::color::TColor>(v.toInt());
    if (v.kind == ct::Value::Kind::Identifier)
        if (auto c = platform::color::stringToColor(QString::fromStdString(v.text)))
            return *c;
    throw ct::Error("не цвет: " + v.text);
}

// The bitmap of a Glyph.Data or a picture: the image file after an optional length.
QImage imageOfData(const std::string &data) {
    QImage img;
    if (data.size() > 4 && img.loadFromData(QByteArray::fromStdString(data.substr(4))))
        return img;
    img.loadFromData(QByteArray::fromStdString(data));
    return img;
}

struct FontState {
    QFont font;
    QColor colour;
    bool colourSet = false;
    bool touched = false;
};

// Whether a property applies to the class; the rest are logged and skipped.
void applyOne(QWidget *w, ControlClass c, const ct::Property &p, FontState &font) {
    const std::string &n = p.name;
    const ct::Value &v = p.value;
    auto *label = qobject_cast<QLabel *>(w);
    auto *combo = qobject_cast<QComboBox *>(w);
    auto *edit = qobject_cast<QLineEdit *>(w);
    auto *memo = qobject_cast<QPlainTextEdit *>(w);
    auto *button = qobject_cast<QPushButton *>(w);
    auto *picker = qobject_cast<TDateTimePickerW *>(w);
    auto *image = qobject_cast<TImageW *>(w);
    const QRect g = w->geometry();
    if (n == "Left")
        w->move(intOf(v), g.top());
    else if (n == "Top")
        w->move(g.left(), intOf(v));
    else if (n == "Width")
        w->resize(std::max(0, intOf(v)), g.height());
    else if (n == "Height")
        w->resize(g.width(), std::max(0, intOf(v)));
    else if (n == "Caption" && (label || button))
        label ? label->setText(QString::fromStdString(stringOf(v))) : button->setText(QString::fromStdString(stringOf(v)));
    else if (n == "Text" && (combo || edit)) {
        const QString t = QString::fromStdString(stringOf(v));
        if (combo)
            combo->setEditText(t);
        else
            edit->setText(t);
    } else if (n == "Font.Charset")
        intOf(v); // the texts are Unicode here; the value is only checked
    else if (n == "Font.Color") {
        font.colour = platform::color::toQColor(colourOf(v), w->palette());
        font.colourSet = font.touched = true;
    } else if (n == "Font.Height") {
        const int h = intOf(v);
        if (h < 0)
            font.font.setPixelSize(-h);
        else if (h > 0)
            font.font.setPixelSize(h);
        font.touched = true;
    } else if (n == "Font.Size") {
        const int s = intOf(v);
        if (s > 0)
            font.font.setPointSize(s);
        font.touched = true;
    } else if (n == "Font.Name") {
        font.font.setFamily(QString::fromStdString(stringOf(v)));
        font.touched = true;
    } else if (n == "Font.Style") {
        if (v.kind != ct::Value::Kind::Set)
            throw ct::Error("ожидалось множество стилей");
        for (const std::string &s : v.elements) {
            if (s == "fsBold")
                font.font.setBold(true);
            else if (s == "fsItalic")
                font.font.setItalic(true);
            else if (s == "fsUnderline")
                font.font.setUnderline(true);
            else if (s == "fsStrikeOut")
                font.font.setStrikeOut(true);
        }
        font.touched = true;
    } else if (n == "ParentFont")
        w->setProperty("vclParentFont", boolOf(v));
    else if (n == "Color") {
        const QColor col = platform::color::toQColor(colourOf(v), w->palette());
        QPalette pal = w->palette();
        pal.setColor(label || image ? QPalette::Window : QPalette::Base, col);
        w->setPalette(pal);
        if (label || image)
            w->setAutoFillBackground(true);
    } else if (n == "Hint")
        w->setToolTip(QString::fromStdString(stringOf(v)));
    else if (n == "ShowHint")
        w->setProperty("vclShowHint", boolOf(v));
    else if (n == "Alignment" && (label || edit || memo)) {
        if (v.kind != ct::Value::Kind::Identifier)
            throw ct::Error("ожидалось выравнивание");
        const Qt::Alignment a = v.text == "taRightJustify" ? Qt::AlignRight
                                : v.text == "taCenter"     ? Qt::AlignHCenter
                                                           : Qt::AlignLeft;
        if (label)
            label->setAlignment(a | Qt::AlignTop);
        else if (edit)
            edit->setAlignment(a | Qt::AlignVCenter);
    } else if (n == "AutoSize" && (label || image))
        w->setProperty("vclAutoSize", boolOf(v));
    else if (n == "WordWrap" && (label || memo)) {
        const bool on = boolOf(v);
        if (label)
            label->setWordWrap(on);
        else
            memo->setLineWrapMode(on ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    } else if (n == "Transparent" && (label || image)) {
        if (boolOf(v))
            w->setAutoFillBackground(false);
    } else if (n == "ReadOnly" && (edit || memo || combo)) {
        const bool on = boolOf(v);
        if (edit)
            edit->setReadOnly(on);
        else if (memo)
            memo->setReadOnly(on);
    } else if (n == "MaxLength" && (edit || memo || combo)) {
        const int m = intOf(v);
        if (edit && m > 0)
            edit->setMaxLength(m);
        else if (combo && combo->lineEdit() && m > 0)
            combo->lineEdit()->setMaxLength(m);
    } else if (n == "Items.Strings" && combo) {
        combo->clear();
        combo->addItems(stringsOf(v));
    } else if (n == "Lines.Strings" && memo)
        memo->setPlainText(stringsOf(v).join('\n'));
    else if (n == "ScrollBars" && memo) {
        if (v.kind != ct::Value::Kind::Identifier)
            throw ct::Error("ожидались полосы прокрутки");
        const bool vert = v.text == "ssVertical" || v.text == "ssBoth";
        const bool hor = v.text == "ssHorizontal" || v.text == "ssBoth";
        memo->setVerticalScrollBarPolicy(vert ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
        memo->setHorizontalScrollBarPolicy(hor ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
    } else if (n == "Stretch" && image)
        image->stretch = boolOf(v);
    else if (n == "Proportional" && image)
        image->proportional = boolOf(v);
    else if (n == "Center" && image)
        image->center = boolOf(v);
    else if (n == "Picture.Data" && image) {
        if (v.kind != ct::Value::Kind::Binary)
            throw ct::Error("Picture.Data не двоичные данные");
        const ct::Graphic gr = ct::decodeGraphic(v.text);
        image->loadPictureBytes(QByteArray::fromStdString(gr.file));
    } else if (n == "TabStop" && isWindowed(c))
        w->setFocusPolicy(boolOf(v) ? Qt::StrongFocus : Qt::NoFocus);
    else if (n == "Style" && combo) {
        if (v.kind != ct::Value::Kind::Identifier)
            throw ct::Error("ожидался стиль списка");
        combo->setEditable(v.text == "csDropDown" || v.text == "csSimple");
    } else if (n == "Kind" && picker) {
        if (v.kind != ct::Value::Kind::Identifier)
            throw ct::Error("ожидался вид");
        picker->setKind(v.text == "dtkTime" ? TDateTimePickerW::dtkTime : TDateTimePickerW::dtkDate);
    } else if (n == "ShowCheckbox" && picker)
        picker->setShowCheckbox(boolOf(v));
    else if (n == "Checked" && picker)
        picker->setChecked(boolOf(v));
    else if (n == "Glyph.Data" && button && c == ControlClass::BitBtn) {
        if (v.kind != ct::Value::Kind::Binary)
            throw ct::Error("Glyph.Data не двоичные данные");
        const QImage img = imageOfData(v.text);
        if (!img.isNull())
            button->setIcon(QIcon(QPixmap::fromImage(img)));
    } else
        skip(c, n);
}

} // namespace

ControlClass classOf(std::string_view className) {
    for (const ClassName &k : kClasses)
        if (className == k.name)
            return k.c;
    return ControlClass::None;
}

const char *classNameOf(ControlClass c) {
    for (const ClassName &k : kClasses)
        if (k.c == c)
            return k.name;
    return "";
}

bool isWindowed(ControlClass c) {
    return c != ControlClass::Label && c != ControlClass::Image && c != ControlClass::None;
}

QWidget *create(ControlClass c, QWidget *parent) {
    QWidget *w = nullptr;
    switch (c) {
    case ControlClass::None:
        return nullptr;
    case ControlClass::Label:
        w = new QLabel(parent);
        static_cast<QLabel *>(w)->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        break;
    case ControlClass::ComboBox: {
        auto *cb = new QComboBox(parent);
        cb->setEditable(true); // csDropDown is the class's default style
        cb->setInsertPolicy(QComboBox::NoInsert);
        w = cb;
        break;
    }
    case ControlClass::Edit:
        w = new QLineEdit(parent);
        break;
    case ControlClass::DateTimePicker:
        w = new TDateTimePickerW(parent);
        break;
    case ControlClass::Memo:
        w = new QPlainTextEdit(parent);
        break;
    case ControlClass::Image:
        w = new TImageW(parent);
        break;
    case ControlClass::BitBtn:
    case ControlClass::Button:
        w = new QPushButton(parent);
        static_cast<QPushButton *>(w)->setAutoDefault(false);
        break;
    }
    w->setProperty(kClassProperty, static_cast<int>(c));
    return w;
}

ControlClass classOfWidget(const QWidget *w) {
    if (!w)
        return ControlClass::None;
    const QVariant v = w->property(kClassProperty);
    return v.isValid() ? static_cast<ControlClass>(v.toInt()) : ControlClass::None;
}

void applyProperties(QWidget *w, const ct::Object &component) {
    const ControlClass c = classOfWidget(w);
    if (!component.name.empty())
        w->setObjectName(QString::fromStdString(component.name));
    FontState font;
    font.font = w->font();
    for (const ct::Property &p : component.properties)
        applyOne(w, c, p, font);
    // A font of its own only when the component does not take its parent's.
    const QVariant parentFont = w->property("vclParentFont");
    if (font.touched && !(parentFont.isValid() && parentFont.toBool())) {
        w->setFont(font.font);
        if (font.colourSet) {
            QPalette pal = w->palette();
            pal.setColor(QPalette::WindowText, font.colour);
            pal.setColor(QPalette::Text, font.colour);
            pal.setColor(QPalette::ButtonText, font.colour);
            w->setPalette(pal);
        }
    }
    for (const ct::Object &child : component.children)
        skip(c, "<" + child.className + ">");
}

void applyComponentText(QWidget *w, std::string_view text) {
    ct::Limits limits;
    limits.maxTextBytes = 4u * 1024 * 1024;
    limits.maxDepth = 8;
    applyProperties(w, ct::read(text, limits));
}

ct::Object componentOf(const QWidget *w) {
    const ControlClass c = classOfWidget(w);
    ct::Object o;
    o.className = classNameOf(c);
    o.name = w->objectName().toStdString();
    const QRect g = w->geometry();
    o.set("Left", ct::Value::integer(g.left()));
    o.set("Top", ct::Value::integer(g.top()));
    o.set("Width", ct::Value::integer(g.width()));
    o.set("Height", ct::Value::integer(g.height()));
    auto str = [](const QString &s) { return ct::Value::string(s.toStdString()); };
    auto boolean = [](bool b) { return ct::Value::identifier(b ? "True" : "False"); };
    if (auto *label = qobject_cast<const QLabel *>(w); label && c == ControlClass::Label) {
        o.set("Caption", str(label->text()));
        o.set("WordWrap", boolean(label->wordWrap()));
    } else if (auto *button = qobject_cast<const QPushButton *>(w))
        o.set("Caption", str(button->text()));
    else if (auto *edit = qobject_cast<const QLineEdit *>(w)) {
        o.set("Text", str(edit->text()));
        if (edit->isReadOnly())
            o.set("ReadOnly", boolean(true));
    } else if (auto *combo = qobject_cast<const QComboBox *>(w)) {
        o.set("Style", ct::Value::identifier(combo->isEditable() ? "csDropDown" : "csDropDownList"));
        if (combo->count() > 0) {
            ct::Value items;
            items.kind = ct::Value::Kind::List;
            for (int i = 0; i < combo->count(); ++i)
                items.list.push_back(str(combo->itemText(i)));
            o.set("Items.Strings", items);
        }
    } else if (auto *memo = qobject_cast<const QPlainTextEdit *>(w)) {
        const QString text = memo->toPlainText();
        if (!text.isEmpty()) {
            ct::Value lines;
            lines.kind = ct::Value::Kind::List;
            for (const QString &l : text.split('\n'))
                lines.list.push_back(str(l));
            o.set("Lines.Strings", lines);
        }
    } else if (auto *picker = qobject_cast<const TDateTimePickerW *>(w)) {
        o.set("Kind", ct::Value::identifier(picker->kind() == TDateTimePickerW::dtkTime ? "dtkTime" : "dtkDate"));
        o.set("ShowCheckbox", boolean(picker->showCheckbox()));
    } else if (auto *image = qobject_cast<const TImageW *>(w)) {
        o.set("Stretch", boolean(image->stretch));
        o.set("Proportional", boolean(image->proportional));
        o.set("Center", boolean(image->center));
    }
    if (auto *memo = qobject_cast<const QPlainTextEdit *>(w)) {
        const bool vert = memo->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn;
        const bool hor = memo->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOn;
        if (vert || hor)
            o.set("ScrollBars", ct::Value::identifier(vert && hor ? "ssBoth" : vert ? "ssVertical" : "ssHorizontal"));
    }
    if (hasOwnFont(w)) {
        const QFont f = w->font();
        o.set("Font.Charset", ct::Value::integer(1)); // DEFAULT_CHARSET
        const auto colour = platform::color::fromQColor(w->palette().color(QPalette::WindowText));
        const QString colourName = platform::color::colorToString(colour);
        o.set("Font.Color", colourName.startsWith('$') ? ct::Value::integer(colour)
                                                        : ct::Value::identifier(colourName.toStdString()));
        if (f.pointSize() > 0)
            o.set("Font.Size", ct::Value::integer(f.pointSize()));
        else
            o.set("Font.Height", ct::Value::integer(-f.pixelSize()));
        o.set("Font.Name", str(f.family()));
        ct::Value style;
        style.kind = ct::Value::Kind::Set;
        if (f.bold())
            style.elements.push_back("fsBold");
        if (f.italic())
            style.elements.push_back("fsItalic");
        if (f.underline())
            style.elements.push_back("fsUnderline");
        if (f.strikeOut())
            style.elements.push_back("fsStrikeOut");
        o.set("Font.Style", style);
        o.set("ParentFont", boolean(false));
    }
    if (!w->toolTip().isEmpty())
        o.set("Hint", str(w->toolTip()));
    if (isWindowed(c))
        o.set("TabStop", boolean(w->focusPolicy() != Qt::NoFocus));
    return o;
}

void setOwnFont(QWidget *w, const QFont &font) {
    w->setFont(font);
    w->setProperty("vclParentFont", false);
}

bool hasOwnFont(const QWidget *w) {
    const QVariant v = w->property("vclParentFont");
    return v.isValid() && !v.toBool();
}

std::vector<QWidget *> orderTabChain(std::vector<QWidget *> chain, const std::vector<QWidget *> &byIndex,
                                     const std::vector<int32_t> &tabOrders) {
    const int n = static_cast<int>(tabOrders.size());
    for (int i = 0; i < n; ++i) {
        const auto it = std::find(tabOrders.begin(), tabOrders.end(), i);
        if (it == tabOrders.end())
            continue;
        const size_t k = static_cast<size_t>(it - tabOrders.begin());
        if (k >= byIndex.size() || !byIndex[k])
            continue;
        const auto at = std::find(chain.begin(), chain.end(), byIndex[k]);
        if (at == chain.end())
            continue;
        QWidget *w = *at;
        chain.erase(at);
        chain.insert(chain.begin() + std::min<size_t>(static_cast<size_t>(i), chain.size()), w);
    }
    return chain;
}

const std::vector<std::string> &skippedProperties() {
    return skipped;
}

} // namespace journalcore::vcl

// ---- the date-time picker ----

TDateTimePickerW::TDateTimePickerW(QWidget *parent) : QWidget(parent) {
    Check = new QCheckBox(this);
    Check->setObjectName("Check");
    Check->setChecked(true);
    Check->hide();
    Editor = new QDateTimeEdit(this);
    Editor->setObjectName("Editor");
    Editor->setCalendarPopup(true);
    setFocusProxy(Editor);
    setFocusPolicy(Qt::StrongFocus);
    setKind(dtkDate);
    setDateTime(QDateTime::currentDateTime());
    connect(Check, &QCheckBox::toggled, Editor, [this](bool on) { Editor->setEnabled(on || !showCheckbox_); });
    // Without a visible check mark, a date the user sets is a value.
    connect(Editor, &QDateTimeEdit::dateTimeChanged, this, [this] {
        if (!showCheckbox_ && !programmatic_)
            Check->setChecked(true);
    });
    resize(186, 21);
}

void TDateTimePickerW::setKind(Kind k) {
    kind_ = k;
    if (k == dtkTime) {
        Editor->setDisplayFormat("HH:mm"); // the journals keep times as "hh:nn"
        Editor->setCalendarPopup(false);
    } else {
        Editor->setDisplayFormat("dd.MM.yyyy");
        Editor->setCalendarPopup(true);
    }
}

void TDateTimePickerW::setShowCheckbox(bool on) {
    showCheckbox_ = on;
    Check->setVisible(on);
    Editor->setEnabled(!on || Check->isChecked());
    layoutParts();
}

bool TDateTimePickerW::checked() const {
    return Check->isChecked();
}

void TDateTimePickerW::setChecked(bool on) {
    Check->setChecked(on);
    Editor->setEnabled(on || !showCheckbox_);
}

QDateTime TDateTimePickerW::dateTime() const {
    return Editor->dateTime();
}

void TDateTimePickerW::setDateTime(const QDateTime &v) {
    programmatic_ = true;
    Editor->setDateTime(v);
    programmatic_ = false;
}

void TDateTimePickerW::resizeEvent(QResizeEvent *) {
    layoutParts();
}

void TDateTimePickerW::layoutParts() {
    const int box = showCheckbox_ ? 18 : 0;
    Check->setGeometry(2, 0, 16, height());
    Editor->setGeometry(box, 0, std::max(0, width() - box), height());
}

// ---- the picture ----

TImageW::TImageW(QWidget *parent) : QLabel(parent) {
    setCursor(Qt::PointingHandCursor);
    resize(105, 105);
}

bool TImageW::loadPictureText(const std::string &text) {
    clearPicture();
    if (text.empty())
        return false;
    try {
        const journalcore::PictureFile f = journalcore::PictureOfText(text);
        loadPictureBytes(QByteArray::fromStdString(f.bytes));
    } catch (const std::exception &e) {
        platform::log::warning(std::string("Форма записи: изображение не прочитано: ") + e.what());
        return false;
    }
    return hasPicture();
}

void TImageW::loadPictureBytes(const QByteArray &fileBytes) {
    image_ = QImage();
    if (!fileBytes.isEmpty())
        image_.loadFromData(fileBytes);
    update();
}

void TImageW::clearPicture() {
    image_ = QImage();
    update();
}

void TImageW::mouseReleaseEvent(QMouseEvent *e) {
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
        emit clicked();
    QLabel::mouseReleaseEvent(e);
}

void TImageW::paintEvent(QPaintEvent *e) {
    if (image_.isNull()) {
        if (emptyFrame) {
            QPainter p(this);
            p.setPen(Qt::black);
            p.setBrush(parentWidget() ? parentWidget()->palette().window() : palette().window());
            p.drawRect(rect().adjusted(0, 0, -1, -1));
        } else
            QLabel::paintEvent(e);
        return;
    }
    QPainter p(this);
    QRect target(QPoint(0, 0), image_.size());
    if (stretch) {
        target = rect();
        if (proportional) {
            QSize s = image_.size().scaled(rect().size(), Qt::KeepAspectRatio);
            target = QRect(QPoint(0, 0), s);
        }
    }
    if (center)
        target.moveCenter(rect().center());
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(target, image_);
}
