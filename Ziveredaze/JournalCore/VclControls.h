#pragma once
// The stand-ins of the class library's controls that designed record forms hold: one table maps
// each stored class name to a Qt widget and applies the stored properties (the component text of a
// DsnControl element's Data) to it. The record form designer writes the same names from the same
// table. Only these classes are ever created; a stored property names a value, never a method, a
// handler or a class to make.
#include "Platform/ComponentText/ComponentText.h"

#include <QByteArray>
#include <QDateTime>
#include <QFont>
#include <QLabel>
#include <QWidget>
#include <string>
#include <string_view>
#include <vector>

class QCheckBox;
class QDateTimeEdit;

namespace journalcore::vcl {

enum class ControlClass { None, Label, ComboBox, Edit, DateTimePicker, Memo, Image, BitBtn, Button };

// The class of a stored class name (exact, case-sensitive); None for any other text.
ControlClass classOf(std::string_view className);
const char *classNameOf(ControlClass c);
// Windowed controls take the focus and a place in the tab order: all but labels and pictures.
bool isWindowed(ControlClass c);

// The stand-in widget of a class (none for None), marked with its class.
QWidget *create(ControlClass c, QWidget *parent = nullptr);
// The class a widget was created for (None for widgets made elsewhere).
ControlClass classOfWidget(const QWidget *w);

// Applies the properties of a component to its stand-in. Properties the table does not apply are
// skipped with one log line per class and property name. Raises componenttext::Error for a value of
// the wrong kind.
void applyProperties(QWidget *w, const platform::componenttext::Object &component);
// Reads the component text and applies it; raises componenttext::Error for text that is not the
// format (the reader's bounds hold).
void applyComponentText(QWidget *w, std::string_view text);
// The designer's side: the widget as a component of its class with the table's properties (its
// font only when it is its own).
platform::componenttext::Object componentOf(const QWidget *w);

// A font of the control's own (written with it) instead of its parent's.
void setOwnFont(QWidget *w, const QFont &font);
bool hasOwnFont(const QWidget *w);

// The focus order of a designed layout. chain: the windowed controls in creation order; byIndex:
// the layout's controls, null for windowless ones; tabOrders: the remembered position of each
// entry of byIndex, -1 for none. For k = 0, 1, ... the control remembered at k moves to place k;
// the others keep their order.
std::vector<QWidget *> orderTabChain(std::vector<QWidget *> chain, const std::vector<QWidget *> &byIndex,
                                     const std::vector<int32_t> &tabOrders);

// Properties skipped since the start of the process, as "class.property" (tests look at them).
const std::vector<std::string> &skippedProperties();

} // namespace journalcore::vcl

// The date-time picker of the designed forms: a date or time editor with the check mark that says
// it holds a value (shown when ShowCheckbox).
class TDateTimePickerW : public QWidget {
    Q_OBJECT
  public:
    enum Kind { dtkDate, dtkTime };
    explicit TDateTimePickerW(QWidget *parent = nullptr);

    QCheckBox *Check;
    QDateTimeEdit *Editor;

    Kind kind() const { return kind_; }
    void setKind(Kind k);
    bool showCheckbox() const { return showCheckbox_; }
    void setShowCheckbox(bool on);
    bool checked() const;
    void setChecked(bool on);
    QDateTime dateTime() const;
    void setDateTime(const QDateTime &v);

  protected:
    void resizeEvent(QResizeEvent *e) override;

  private:
    void layoutParts();
    Kind kind_ = dtkDate;
    bool showCheckbox_ = false;
    bool programmatic_ = false;
};

// The picture of the designed forms: the stored picture component's image, stretched or not, and
// a click.
class TImageW : public QLabel {
    Q_OBJECT
  public:
    explicit TImageW(QWidget *parent = nullptr);
    // The picture of a stored picture component text (the picture field's Data); false when it
    // holds none or does not read.
    bool loadPictureText(const std::string &text);
    void loadPictureBytes(const QByteArray &fileBytes);
    void clearPicture();
    bool hasPicture() const { return !image_.isNull(); }
    bool stretch = false;
    bool proportional = false;
    bool center = false;
    // Drawn around an empty picture (the form's empty-picture frame).
    bool emptyFrame = false;

  signals:
    void clicked();

  protected:
    void mouseReleaseEvent(QMouseEvent *e) override;
    void paintEvent(QPaintEvent *e) override;

  private:
    QImage image_;
};
