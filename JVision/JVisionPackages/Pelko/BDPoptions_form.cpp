/*
 * Lets the user add series to a diagram and edit one series in a modal dialog. MultiAddPassports
 * appends the parameters picked in the archive or in the passport picker, giving each a colour
 * from GetFreeSeriesColor. ChangeProperties opens TBDPOptions on one element; the dialog works on
 * its own copies of the passport, archive reference and colour, and accept writes them back, so
 * cancelling leaves the element as it was. The history flag selects the archive or the live
 * passport as the source throughout.
 */
#include "BDPoptions_form.h"

#include "Pelko_main.h"

#include "Platform/Color.h"
#include "Platform/Cp1251.h"
#include "Platform/MessageBox.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace pelko;
namespace color = platform::color;

namespace {

// The order is the order of preference: GetFreeSeriesColor takes the first entry that no series
// uses.
const TColor kColorTable[17] = {color::clBlack,  color::clMaroon, color::clGreen, color::clOlive,   color::clNavy,
                                color::clPurple, color::clTeal,   color::clGray,  color::clSilver,  color::clRed,
                                color::clLime,   color::clYellow, color::clBlue,  color::clFuchsia, color::clAqua,
                                0xC0C0C0,        0x808080};

// Archive strings arrive as windows-1251 bytes; a null pointer becomes an empty string.
QString archiveText(const char *cp1251) {
    return cp1251 ? QString::fromStdString(platform::fromCp1251(cp1251)) : QString();
}

} // namespace

// Tries the table colours in turn against every series. If black and maroon are taken, the result
// is green; once the whole table is in use it falls back to blue, so colours can then repeat.
TColor GetFreeSeriesColor(const TArrayParDiagramOptions &points) {
    for (TColor c : kColorTable) {
        bool used = false;
        for (const TParDiagramOptions &p : points)
            if (p.SeriesColor == c) {
                used = true;
                break;
            }
        if (!used)
            return c;
    }
    return color::clBlue;
}

// Returns the number of elements appended, or 0 with the list unchanged when the needed host
// service is absent or nothing was chosen. With 3 series present and 2 chosen, elements 3 and 4
// are filled and the result is 2.
int MultiAddPassports(TArrayParDiagramOptions &points, bool history) {
    const size_t first = points.size();
    if (history) {
        if (!JVTPR_access)
            return 0;
        TDBParamInfoRec **chosen = nullptr;
        const int32_t n = JVTPR_access->SelectDBParams(true, 1, nullptr, chosen, false, 255);
        if (n < 1 || !chosen)
            return 0;
        // The list grows once, before the loop, so the reference p taken in each pass is not
        // invalidated by a reallocation.
        points.resize(first + static_cast<size_t>(n));
        for (int32_t i = 0; i < n; ++i) {
            TParDiagramOptions &p = points[first + static_cast<size_t>(i)];
            const TDBParamInfoRec *r = chosen[i];
            if (!r)
                continue;
            p.Passp.Head = {r->StationID, r->PasspType, r->GroupID, r->PasspID};
            p.Passp.ValueType = 0;
            p.SeriesName = archiveText(r->Cipher);
            p.DBAlias = archiveText(r->Alias);
            p.DBParamID = r->ParamID;
            p.UseParameterIDAsSeriesName = true;
            // Colours are given out one by one, so the search for the next series already sees
            // this one.
            p.SeriesColor = GetFreeSeriesColor(points);
        }
        return n;
    }
    if (!JVParamPicker)
        return 0;
    TPasspHeadPtrList *list = JVParamPicker->SelectPassp(1, nullptr, 1, 1);
    if (!list || list->empty())
        return 0;
    const TPasspHeadPtrList heads = *list; // the host refills its list at the next picker call
    points.resize(first + heads.size());
    for (size_t i = 0; i < heads.size(); ++i) {
        TParDiagramOptions &p = points[first + i];
        if (!heads[i])
            continue;
        p.Passp.Head = *heads[i];
        // The head must be stored first, because the value type is looked up from it.
        p.Passp.ValueType = JVParamPicker->GetPasspValueType(&p.Passp.Head);
        p.UseParameterIDAsSeriesName = true;
        TPasspInfo info;
        p.SeriesName = JVParamPicker->GetPasspInfo(&p.Passp.Head, &info) ? info.Cipher : QString();
        p.SeriesColor = GetFreeSeriesColor(points);
    }
    return static_cast<int>(heads.size());
}

// Returns true only when the dialog was accepted. The range check is skipped when adding, so the
// caller must then pass the index of an element it has already appended.
bool ChangeProperties(TArrayParDiagramOptions &points, int index, bool adding, bool history, int left, int top) {
    if (!adding && (index < 0 || index >= static_cast<int>(points.size()))) {
        platform::showMessageBox(QStringLiteral("Ошибка"),
                                 QStringLiteral("График с индексом ") + QString::number(index) +
                                     QStringLiteral(" не существует!"),
                                 platform::MessageIcon::Error);
        return false;
    }
    // The dialog keeps a reference to this element, so the list must not be resized while it is
    // open.
    TBDPOptions dialog(points[static_cast<size_t>(index)], history);
    dialog.move(left, top);
    JVMOI::BringFormToDisplay(&dialog);
    return dialog.exec() == QDialog::Accepted;
}

// The passport, alias, number and colour are copied into members for editing, while point_ stays
// bound to the caller's element until accept.
TBDPOptions::TBDPOptions(TParDiagramOptions &point, bool history, QWidget *parent)
    : QDialog(parent), point_(point), history_(history), passp_(point.Passp), alias_(point.DBAlias),
      number_(point.DBParamID), color_(point.SeriesColor) {
    setObjectName(QStringLiteral("BDPOptions"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    ApplyPelkoTransparency(this);

    auto *top = new QGridLayout;
    top->addWidget(new QLabel(QStringLiteral("Имя:")), 0, 0);
    ESeriesName = new QLineEdit;
    ESeriesName->setObjectName(QStringLiteral("ESeriesName"));
    top->addWidget(ESeriesName, 0, 1, 1, 2);
    top->addWidget(new QLabel(QStringLiteral("Цвет:")), 1, 0);
    auto *panel = new TColorPanel;
    panel->setObjectName(QStringLiteral("SeriesColor"));
    panel->clicked = [this] { chooseColor(); };
    SeriesColor = panel;
    top->addWidget(SeriesColor, 1, 1);
    ChangeColorBtn = new QPushButton(QStringLiteral("Изменить"));
    top->addWidget(ChangeColorBtn, 1, 2);

    auto *pages = new QTabWidget;
    auto *page = new QWidget;
    pages->addTab(page, QStringLiteral("Паспорт"));
    auto *grid = new QGridLayout(page);
    // Adds one caption and value row, stores the value label through the reference and returns the
    // caption, which lets the archive rows be hidden as a whole later.
    auto pair = [&](int row, const char *caption, QLabel *&value) {
        auto *c = new QLabel(QString::fromUtf8(caption));
        value = new QLabel;
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        grid->addWidget(c, row, 0);
        grid->addWidget(value, row, 1);
        return c;
    };
    BaseCaption = pair(0, "База:", BaseLabel);
    NumberCaption = pair(1, "Номер:", NumberLabel);
    pair(2, "Тип:", TypeLabel);
    pair(3, "Группа:", GroupLabel);
    pair(4, "Идентификатор:", IdLabel);
    pair(5, "Шифр:", CipherLabel);
    pair(6, "Наименование:", NameLabel);
    grid->setColumnStretch(1, 1);
    ChangeInParamBtn = new QPushButton(history ? QStringLiteral("Выбрать параметр") : QStringLiteral("Выбрать паспорт"));
    ChangeInParamBtn->setObjectName(QStringLiteral("ChangeInParamBtn"));
    InfoBtn = new QPushButton(QStringLiteral("Дополнительная информация &о паспорте"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(ChangeInParamBtn);
    buttons->addWidget(InfoBtn);
    grid->addLayout(buttons, 7, 0, 1, 2);
    UseCipher = new QCheckBox(QStringLiteral("Использовать в качестве имени шифр параметра"));
    grid->addWidget(UseCipher, 8, 0, 1, 2);

    OkBtn = new QPushButton(QStringLiteral("ОК"));
    OkBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Отмена"));
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(OkBtn);
    bottom->addWidget(CancelBtn);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(pages);
    layout->addLayout(bottom);

    BaseCaption->setVisible(history);
    BaseLabel->setVisible(history);
    NumberCaption->setVisible(history);
    NumberLabel->setVisible(history);
    if (history) {
        showArchiveInfo();
        // Runs after showArchiveInfo and overwrites the type, identifier, cipher, group and name
        // labels; the base and number labels keep the archive's text.
        showPasspInfo(); // the cipher of the name is the passport's
    } else {
        showPasspInfo();
    }
    ESeriesName->setText(point.SeriesName);
    setPanelColor(point.SeriesColor);
    // The signals are not connected yet, so ticking the box here does not run cipherToggled; the
    // next lines apply the same read-only state and text directly.
    UseCipher->setChecked(point.UseParameterIDAsSeriesName);
    ESeriesName->setReadOnly(UseCipher->isChecked());
    if (UseCipher->isChecked())
        ESeriesName->setText(CipherLabel->text());
    renewCaption();

    connect(ChangeColorBtn, &QPushButton::clicked, this, [this] { chooseColor(); });
    connect(ChangeInParamBtn, &QPushButton::clicked, this, [this] { chooseParameter(); });
    connect(InfoBtn, &QPushButton::clicked, this, [this] {
        if (JVParamPicker)
            JVParamPicker->ShowPasspInfo(&passp_.Head, x(), y());
    });
    connect(UseCipher, &QCheckBox::toggled, this, [this](bool on) { cipherToggled(on); });
    connect(OkBtn, &QPushButton::clicked, this, &TBDPOptions::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

// Keeps the working colour and the painted panel in step. The cast holds because the constructor
// creates SeriesColor as a TColorPanel.
void TBDPOptions::setPanelColor(TColor c) {
    color_ = c;
    static_cast<TColorPanel *>(SeriesColor)->SetColor(c);
}

TColorPanel::TColorPanel(QWidget *parent) : QFrame(parent) {
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Sunken);
    setMinimumSize(60, 22);
    // Without this the widget would not paint its background from the palette's Window colour,
    // which SetColor changes.
    setAutoFillBackground(true);
}

void TColorPanel::SetColor(TColor c) {
    color_ = c;
    QPalette p = palette();
    p.setColor(QPalette::Window, ToQColor(c));
    setPalette(p);
}

void TColorPanel::mouseReleaseEvent(QMouseEvent *e) {
    if (e->button() == Qt::LeftButton && clicked)
        clicked();
}

// Fills the labels from the working passport; with no picker, or when the lookup fails, they get
// placeholder texts instead of keeping the previous parameter's data.
void TBDPOptions::showPasspInfo() {
    TPasspInfo info;
    if (JVParamPicker && JVParamPicker->GetPasspInfo(&passp_.Head, &info)) {
        TypeLabel->setText(info.PasspTypeName);
        IdLabel->setText(QString::number(passp_.Head.PasspID));
        CipherLabel->setText(info.Cipher);
        GroupLabel->setText(info.GroupName);
        NameLabel->setText(info.ParamName);
    } else {
        TypeLabel->setText(QStringLiteral("не задан"));
        IdLabel->setText(QStringLiteral("не задан"));
        CipherLabel->setText(QStringLiteral("не задан"));
        GroupLabel->setText(QStringLiteral("нет"));
        NameLabel->setText(QStringLiteral("нет"));
    }
}

void TBDPOptions::showArchiveInfo() {
    TDBParamInfoRec info{};
    // A result of 0 means the record was found and info is filled.
    if (JVTPR_access && JVTPR_access->GetDBParamInfo(alias_, number_, info) == 0) {
        BaseLabel->setText(alias_);
        NumberLabel->setText(QString::number(number_));
        TypeLabel->setText(archiveText(info.PasspTypeName));
        IdLabel->setText(QString::number(info.PasspID));
        CipherLabel->setText(archiveText(info.Cipher));
        GroupLabel->setText(archiveText(info.GroupName));
        NameLabel->setText(archiveText(info.FullName));
    } else {
        for (QLabel *l : {BaseLabel, NumberLabel, TypeLabel, IdLabel, CipherLabel})
            l->setText(QStringLiteral("не задан"));
        GroupLabel->setText(QStringLiteral("нет"));
        NameLabel->setText(QStringLiteral("нет"));
    }
}

void TBDPOptions::chooseParameter() {
    bool chosen = false;
    if (history_) {
        if (!JVTPR_access)
            return;
        // The converted alias needs a named variable: initial holds a bare pointer into it, which
        // must stay valid through the SelectDBParams call.
        const QByteArray alias = QByteArray::fromStdString(platform::toCp1251(alias_.toStdString()));
        TDBParamRef initial{alias.constData(), number_};
        TDBParamInfoRec **list = nullptr;
        if (JVTPR_access->SelectDBParams(false, 0, &initial, list, false, 255) >= 1 && list && list[0]) {
            const TDBParamInfoRec *r = list[0];
            alias_ = archiveText(r->Alias);
            number_ = r->ParamID;
            passp_.Head = {r->StationID, r->PasspType, r->GroupID, r->PasspID};
            passp_.ValueType = r->ValueType;
            showArchiveInfo();
            chosen = true;
        }
    } else {
        if (!JVParamPicker)
            return;
        TPasspHeadPtrList *list = JVParamPicker->SelectPassp(1, &passp_.Head, 1, 0);
        if (list && !list->empty() && list->front()) {
            // Starts from an empty passport so that no state of the previous parameter is carried
            // over to the new head.
            passp_ = TPassp{};
            passp_.Head = *list->front();
            passp_.ValueType = JVParamPicker->GetPasspValueType(&passp_.Head);
            showPasspInfo();
            chosen = true;
        }
    }
    // A cancelled or empty choice leaves the working values, name and caption alone.
    if (!chosen)
        return;
    if (UseCipher->isChecked())
        ESeriesName->setText(CipherLabel->text());
    // Comes after the name update, since the caption is built from the text in the edit field.
    renewCaption();
}

void TBDPOptions::chooseColor() {
    if (!JVColorDialog)
        return;
    TColor c = color_;
    // A cancelled dialog or an unchanged colour leaves the panel as it is.
    if (JVColorDialog->SelectColor(c) && c != color_)
        setPanelColor(c);
}

// Ticking the box locks the name and replaces it with the cipher; clearing it unlocks the field
// and leaves the cipher there as text to edit.
void TBDPOptions::cipherToggled(bool on) {
    ESeriesName->setReadOnly(on);
    if (on)
        ESeriesName->setText(CipherLabel->text());
}

void TBDPOptions::renewCaption() {
    setWindowTitle(QStringLiteral("Просмотр графика \"") + ESeriesName->text() + QLatin1Char('"'));
}

// Copies the working values into the caller's element. For history the archive record is read
// again, and its head, value type and unit take precedence over the working passport; if that read
// fails, the working passport stands and the unit keeps its old value.
void TBDPOptions::accept() {
    point_.Passp = passp_;
    if (history_) {
        point_.DBAlias = alias_;
        point_.DBParamID = number_;
        TDBParamInfoRec info{};
        if (JVTPR_access && JVTPR_access->GetDBParamInfo(alias_, number_, info) == 0) {
            point_.Passp.Head = {info.StationID, info.PasspType, info.GroupID, info.PasspID};
            point_.Passp.ValueType = info.ValueType;
            point_.MeasureUnits = archiveText(info.Unit);
        }
    }
    point_.SeriesName = ESeriesName->text();
    point_.UseParameterIDAsSeriesName = UseCipher->isChecked();
    point_.SeriesColor = color_;
    // Closes the dialog with Accepted, which makes ChangeProperties return true, so the element is
    // fully written before this call.
    QDialog::accept();
}
