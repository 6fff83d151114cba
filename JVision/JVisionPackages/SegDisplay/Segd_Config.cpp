/*
 * Builds and runs the modal settings dialog of the seven-segment indicator. ShowConfigForm creates
 * it, FormShow copies the indicator's settings into the editors, and changes of the look then go
 * through UpdateExample to a sample at the bottom of the dialog. ApplyToIndicator is the one way
 * back from the editors: it fills the sample silently, and the real indicator on OK or Apply. The
 * passport being edited lives in FHead and the chosen colours live in the squares themselves, so
 * nothing reaches the indicator before OK or Apply. FReady keeps Apply disabled while the editors
 * of an existing object are being filled.
 */
#include "Segd_Config.h"

#include "Segd_TSegDisplay.h"

#include "Platform/Gdi/Gdi.h"
#include "Platform/MessageBox.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <cmath>
#include <limits>

namespace segd {

namespace {

// Dynamic property in which a colour square carries its TColor number; the palette only shows it.
const char *const kColorProperty = "segColor";

QSpinBox *spin(QWidget *parent, const char *name, int min, int max) {
    auto *s = new QSpinBox(parent);
    s->setObjectName(QString::fromLatin1(name));
    s->setRange(min, max);
    return s;
}

// The C locale gives a decimal point whatever the system language, and group separators are left
// out. The range must be widened before a value is set: with the Qt default of 0 to 99.99 the 100
// given to SpEdUp would be cut to 99.99. Its limits are those of float because ApplyToIndicator
// narrows the value to float.
QDoubleSpinBox *floatSpin(QWidget *parent, const char *name) {
    auto *s = new QDoubleSpinBox(parent);
    s->setObjectName(QString::fromLatin1(name));
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::OmitGroupSeparator);
    s->setLocale(c);
    s->setDecimals(3);
    s->setRange(-std::numeric_limits<float>::max(), std::numeric_limits<float>::max());
    return s;
}

// Qt makes radio buttons exclusive among those with the same parent, so the parent passed here, or
// set later, decides which choices belong together.
QRadioButton *radio(QWidget *parent, const char *name, const char *text) {
    auto *r = new QRadioButton(QString::fromUtf8(text), parent);
    r->setObjectName(QString::fromLatin1(name));
    return r;
}

QPushButton *button(QWidget *parent, const char *name, const char *text, const char *hint = nullptr) {
    auto *b = new QPushButton(QString::fromUtf8(text), parent);
    b->setObjectName(QString::fromLatin1(name));
    if (hint)
        b->setToolTip(QString::fromUtf8(hint));
    return b;
}

QFrame *square(QWidget *parent, const char *name) {
    auto *f = new QFrame(parent);
    f->setObjectName(QString::fromLatin1(name));
    f->setFixedSize(28, 17);
    f->setFrameShape(QFrame::Box);
    f->setAutoFillBackground(true);
    return f;
}

QLabel *label(QWidget *parent, const char *text, const char *name = nullptr) {
    auto *l = new QLabel(QString::fromUtf8(text), parent);
    if (name)
        l->setObjectName(QString::fromLatin1(name));
    return l;
}

} // namespace

QString TfrmSegdCfg::CaptionFor(bool adding) {
    return (adding ? QStringLiteral("Добавление объекта ") : QStringLiteral("Свойства объекта ")) +
           QStringLiteral("\"Семисегментный индикатор\"");
}

// A square that has not been given a colour yet yields 0, since a missing property converts to 0.
TColor TfrmSegdCfg::squareColor(const QFrame *sq) {
    return TColor(sq->property(kColorProperty).toInt());
}

// The property keeps the number as given while the palette gets the result of ResolveColor.
// Reading the colour back from the palette instead would hand the indicator the resolved colour
// and lose the original number.
void TfrmSegdCfg::setSquareColor(QFrame *sq, TColor color) {
    sq->setProperty(kColorProperty, int(color.Value));
    QPalette pal = sq->palette();
    pal.setColor(QPalette::Window, platform::gdi::ResolveColor(color.Value));
    sq->setPalette(pal);
}

TfrmSegdCfg::TfrmSegdCfg(TSegDisplay *indicator, bool adding, QWidget *parent)
    : QDialog(parent), FObject(indicator), FAdding(adding) {
    setObjectName(QStringLiteral("frmSegdCfg"));
    // ShowConfigForm replaces this caption when an object is being added.
    setWindowTitle(CaptionFor(false));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setMinimumSize(492, 323);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 4);
    auto *top = new QHBoxLayout;
    outer->addLayout(top, 1);
    TreeNav = new QListWidget(this);
    TreeNav->setObjectName(QStringLiteral("TreeNav"));
    TreeNav->addItems({QStringLiteral("Значение"), QStringLiteral("Оформление")});
    TreeNav->setFixedWidth(100);
    top->addWidget(TreeNav);
    Pages = new QStackedWidget(this);
    Pages->setObjectName(QStringLiteral("Pages"));
    top->addWidget(Pages, 1);

    // ---- Page "Значение".
    auto *pageValue = new QWidget(Pages);
    pageValue->setObjectName(QStringLiteral("PageValue"));
    auto *pv = new QGridLayout(pageValue);
    pv->setContentsMargins(2, 2, 2, 2);
    auto *grpPassp = new QGroupBox(QStringLiteral(" Паспорт "), pageValue);
    auto *gp = new QGridLayout(grpPassp);
    // The four value labels start empty; RefreshPasspInfo fills them once the passport is known.
    LblPasspType = label(grpPassp, "", "LblPasspType");
    LblPasspID = label(grpPassp, "", "LblPasspID");
    LblCipher = label(grpPassp, "", "LblCipher");
    LblParamName = label(grpPassp, "", "LblParamName");
    const std::pair<const char *, QLabel *> passpRows[] = {
        {"Тип", LblPasspType}, {"Идентификатор", LblPasspID}, {"Шифр", LblCipher}, {"Наименование", LblParamName}};
    int row = 0;
    for (const auto &[caption, value] : passpRows) {
        gp->addWidget(label(grpPassp, caption), row, 0);
        value->setMinimumWidth(150);
        gp->addWidget(value, row, 1);
        ++row;
    }
    BtnSelect = button(grpPassp, "BtnSelect", "Выбрать", "Выбрать паспорт");
    BtnInfo = button(grpPassp, "BtnInfo", "Информация", "Отобразить окно с информацией о паспорте");
    gp->addWidget(BtnSelect, 0, 2, 2, 1);
    gp->addWidget(BtnInfo, 2, 2, 2, 1);
    pv->addWidget(grpPassp, 0, 0, 1, 2);

    auto *grpShow = new QGroupBox(QStringLiteral(" Отображать "), pageValue);
    grpShow->setObjectName(QStringLiteral("RgShowType"));
    auto *gs = new QVBoxLayout(grpShow);
    RbShowValue = radio(grpShow, "RbShowValue", "Значение параметра");
    RbShowPercent = radio(grpShow, "RbShowPercent", "Процент от шкалы");
    gs->addWidget(RbShowValue);
    gs->addWidget(RbShowPercent);
    pv->addWidget(grpShow, 1, 0);

    auto *borders = new QWidget(pageValue);
    auto *gb = new QGridLayout(borders);
    gb->setContentsMargins(0, 0, 0, 0);
    ChBoxOwnBorders = new QCheckBox(QStringLiteral("Собственные границы измерения"), borders);
    ChBoxOwnBorders->setObjectName(QStringLiteral("ChBoxOwnBorders"));
    LblUp = label(borders, "Верхняя", "LblUp");
    LblDown = label(borders, "Нижняя", "LblDown");
    SpEdUp = floatSpin(borders, "SpEdUp");
    // With the lower border at its initial 0 this starts the pair with upper not below lower, the
    // rule that the valueChanged handlers keep later.
    SpEdUp->setValue(100);
    SpEdDown = floatSpin(borders, "SpEdDown");
    gb->addWidget(ChBoxOwnBorders, 0, 0, 1, 2);
    gb->addWidget(LblUp, 1, 0);
    gb->addWidget(SpEdUp, 1, 1);
    gb->addWidget(LblDown, 2, 0);
    gb->addWidget(SpEdDown, 2, 1);
    pv->addWidget(borders, 1, 1);

    auto *grpDigits = new QGroupBox(QStringLiteral(" Число знаков "), pageValue);
    auto *gd = new QGridLayout(grpDigits);
    SpEdBPoint = spin(grpDigits, "SpEdBPoint", 1, 7);
    SpEdBPoint->setValue(3);
    SpEdAPoint = spin(grpDigits, "SpEdAPoint", 0, 7);
    SpEdAPoint->setValue(2);
    gd->addWidget(label(grpDigits, "До запятой"), 0, 0);
    gd->addWidget(SpEdBPoint, 0, 1);
    gd->addWidget(label(grpDigits, "После запятой"), 1, 0);
    gd->addWidget(SpEdAPoint, 1, 1);
    pv->addWidget(grpDigits, 2, 0);

    auto *flags = new QWidget(pageValue);
    auto *gf = new QGridLayout(flags);
    gf->setContentsMargins(0, 0, 0, 0);
    gf->setVerticalSpacing(0);
    ChBoxShowAlarms = new QCheckBox(QStringLiteral("Отображать аварийные"), flags);
    ChBoxShowAlarms->setObjectName(QStringLiteral("ChBoxShowAlarms"));
    LblShowAlarms = label(flags, "ситуации", "LblShowAlarms");
    ChBoxAllowWrite = new QCheckBox(QStringLiteral("Разрешить запись"), flags);
    ChBoxAllowWrite->setObjectName(QStringLiteral("ChBoxAllowWrite"));
    LblAllowWrite = label(flags, "значений в паспорт", "LblAllowWrite");
    // The caption of each check box runs on in a label below it; the 20 pixel margin moves that
    // second line in from the left, under the text.
    LblShowAlarms->setContentsMargins(20, 0, 0, 6);
    LblAllowWrite->setContentsMargins(20, 0, 0, 0);
    gf->addWidget(ChBoxShowAlarms, 0, 0);
    gf->addWidget(LblShowAlarms, 1, 0);
    gf->addWidget(ChBoxAllowWrite, 2, 0);
    gf->addWidget(LblAllowWrite, 3, 0);
    // A plain label does not react to clicks, so eventFilter passes a click on the second caption
    // line to its check box.
    LblShowAlarms->installEventFilter(this);
    LblAllowWrite->installEventFilter(this);
    pv->addWidget(flags, 2, 1);
    pv->setRowStretch(3, 1);
    Pages->addWidget(pageValue);

    // ---- Page "Оформление".
    auto *pageLook = new QWidget(Pages);
    pageLook->setObjectName(QStringLiteral("PageLook"));
    auto *pl = new QGridLayout(pageLook);
    pl->setContentsMargins(2, 2, 2, 2);
    auto *grpCiphers = new QGroupBox(QStringLiteral(" Цифры "), pageLook);
    auto *gc = new QGridLayout(grpCiphers);
    // The minimums agree with the check in ApplyToIndicator: for thickness 1 the least height is 3
    // * 1 + 2 = 5 and the least width 2 * 1 + 1 = 3. For a greater thickness the ranges alone are
    // not enough, and that check decides.
    SpEdHeight = spin(grpCiphers, "SpEdHeight", 5, 999);
    SpEdWidth = spin(grpCiphers, "SpEdWidth", 3, 999);
    SpEdThickness = spin(grpCiphers, "SpEdThickness", 1, 999);
    SpEdSpace = spin(grpCiphers, "SpEdSpace", 1, 999);
    SpEdSpace->setToolTip(QStringLiteral("Расстояние между цифрами"));
    SpEdIndent = spin(grpCiphers, "SpEdIndent", 0, 999);
    SpEdIndent->setToolTip(QStringLiteral("Отступ от края"));
    const std::pair<const char *, QSpinBox *> cipherRows[] = {{"Высота", SpEdHeight},
                                                              {"Ширина", SpEdWidth},
                                                              {"Толщина", SpEdThickness},
                                                              {"Промежуток", SpEdSpace},
                                                              {"Отступ", SpEdIndent}};
    row = 0;
    for (const auto &[caption, editor] : cipherRows) {
        gc->addWidget(label(grpCiphers, caption), row, 0);
        gc->addWidget(editor, row, 1);
        ++row;
    }
    pl->addWidget(grpCiphers, 0, 0, 2, 1);

    // Builds one colour group: the fixed choices in the first row, then the user's own colour with
    // its square and button. The square and the button come back through the reference parameters,
    // so the members are set only after the call. The filter makes a click on the square act as a
    // click on the button.
    auto colourGroup = [this](QWidget *parent, const char *title, std::initializer_list<QRadioButton *> first,
                              QRadioButton *user, QFrame *&sq, const char *sqName, QPushButton *&btn,
                              const char *btnName, const char *hint) {
        auto *g = new QGroupBox(QString::fromUtf8(title), parent);
        auto *l = new QGridLayout(g);
        int col = 0;
        for (QRadioButton *r : first) {
            // The radios were created on the page. Moving them into the group box limits their
            // exclusivity to this group; left on the page, choosing a background would clear the
            // choice for the segments.
            r->setParent(g);
            l->addWidget(r, 0, col++);
        }
        user->setParent(g);
        l->addWidget(user, 1, 0);
        sq = square(g, sqName);
        l->addWidget(sq, 1, 1);
        btn = button(g, btnName, "Изменить", hint);
        l->addWidget(btn, 1, 2);
        sq->installEventFilter(this);
        return g;
    };
    RbVisAlarm = radio(pageLook, "RbVisAlarm", "Сигнализирующий");
    RbVisUser = radio(pageLook, "RbVisUser", "Заданный");
    pl->addWidget(colourGroup(pageLook, "Цвет видимых сегментов", {RbVisAlarm}, RbVisUser, ShpVis, "ShpVis", BtnVis,
                              "BtnVis", "Изменить цвет видимых сегментов"),
                  0, 1);
    RbNonVisTr = radio(pageLook, "RbNonVisTr", "Прозрачный");
    RbNonVisUser = radio(pageLook, "RbNonVisUser", "Заданный");
    pl->addWidget(colourGroup(pageLook, "Цвет невидимых сегментов", {RbNonVisTr}, RbNonVisUser, ShpNonVis,
                              "ShpNonVis", BtnNonVis, "BtnNonVis", "Изменить цвет невидимых сегментов"),
                  1, 1);
    RbBackTransp = radio(pageLook, "RbBackTransp", "Прозрачный");
    RbBackAlarm = radio(pageLook, "RbBackAlarm", "Сигнализирующий");
    RbBackUser = radio(pageLook, "RbBackUser", "Заданный");
    pl->addWidget(colourGroup(pageLook, " Цвет фона ", {RbBackTransp, RbBackAlarm}, RbBackUser, ShpBack, "ShpBack",
                              BtnBack, "BtnBack", "Изменить цвет фона"),
                  2, 1);

    auto *grpBorder = new QGroupBox(QStringLiteral(" Рамка "), pageLook);
    auto *gr = new QGridLayout(grpBorder);
    RbBorderNone = radio(grpBorder, "RbBorderNone", "Отсутствует");
    RbBorderFlat = radio(grpBorder, "RbBorderFlat", "Плоская");
    RbBorderConvex = radio(grpBorder, "RbBorderConvex", "Выпуклая");
    RbBorderConcave = radio(grpBorder, "RbBorderConcave", "Вогнутая");
    gr->addWidget(RbBorderNone, 0, 0, 1, 3);
    gr->addWidget(RbBorderFlat, 1, 0, 1, 3);
    gr->addWidget(RbBorderConvex, 2, 0, 1, 3);
    gr->addWidget(RbBorderConcave, 3, 0, 1, 3);
    LblBorder = label(grpBorder, "Цвет", "LblBorder");
    LblBorder1 = label(grpBorder, "Цвет 1", "LblBorder1");
    LblBorder2 = label(grpBorder, "Цвет 2", "LblBorder2");
    ShpBorder = square(grpBorder, "ShpBorder");
    ShpBorder1 = square(grpBorder, "ShpBorder1");
    ShpBorder2 = square(grpBorder, "ShpBorder2");
    BtnBorder = button(grpBorder, "BtnBorder", "Изменить", "Изменить цвет плоской рамки");
    BtnBorder1 = button(grpBorder, "BtnBorder1", "Изменить", "Изменить цвет 1 объёмной рамки");
    BtnBorder2 = button(grpBorder, "BtnBorder2", "Изменить", "Изменить цвет 2 объёмной рамки");
    const std::tuple<QLabel *, QFrame *, QPushButton *> borderRows[] = {
        {LblBorder, ShpBorder, BtnBorder}, {LblBorder1, ShpBorder1, BtnBorder1}, {LblBorder2, ShpBorder2, BtnBorder2}};
    // The colour rows follow the four radio buttons in rows 0 to 3. The first row serves the flat
    // border, the other two serve the convex and concave ones; borderClicked enables them
    // accordingly.
    row = 4;
    for (const auto &[l, s, b] : borderRows) {
        gr->addWidget(l, row, 0);
        gr->addWidget(s, row, 1);
        gr->addWidget(b, row, 2);
        s->installEventFilter(this);
        ++row;
    }
    pl->addWidget(grpBorder, 2, 0);
    Pages->addWidget(pageLook);

    // ---- The sample and the buttons.
    ScrollBoxExample = new QScrollArea(this);
    ScrollBoxExample->setObjectName(QStringLiteral("ScrollBoxExample"));
    ScrollBoxExample->setFixedHeight(43);
    // The host widget keeps the size it is given, so UpdateExample has to resize it with the
    // sample, and the scroll bars appear when a large indicator does not fit into the 43 pixels of
    // height.
    ScrollBoxExample->setWidgetResizable(false);
    auto *exampleHost = new QWidget;
    exampleHost->setAutoFillBackground(false);
    FExample = new TSegDisplay(exampleHost);
    FExample->setObjectName(QStringLiteral("Example"));
    FExample->move(2, 2);
    FExample->unsetCursor();
    FExample->SetAdjustMode();
    // The sample sits at (2, 2), and the 4 extra pixels leave a margin of 2 on each side.
    exampleHost->resize(FExample->width() + 4, FExample->height() + 4);
    // The scroll area takes ownership of the host here, and the sample goes with the host as its
    // child.
    ScrollBoxExample->setWidget(exampleHost);
    outer->addWidget(ScrollBoxExample);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    BtnOk = button(this, "BtnOk", "ОК");
    BtnOk->setDefault(true);
    BtnCancel = button(this, "BtnCancel", "Отмена");
    BtnApply = button(this, "BtnApply", "Применить");
    BtnApply->setEnabled(false);
    buttons->addWidget(BtnOk);
    buttons->addWidget(BtnCancel);
    buttons->addWidget(BtnApply);
    outer->addLayout(buttons);
    resize(640, 460);

    // Done before the list is connected to the pages; the stack shows its first page by itself, so
    // the two agree from the start.
    TreeNav->setCurrentRow(0);
    TimerStart.setInterval(10);
    TimerStart.setSingleShot(false);

    // ---- Handlers.
    connect(TreeNav, &QListWidget::currentRowChanged, Pages, &QStackedWidget::setCurrentIndex);
    connect(BtnOk, &QPushButton::clicked, this, &TfrmSegdCfg::BtnOkClick);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(BtnApply, &QPushButton::clicked, this, &TfrmSegdCfg::BtnApplyClick);
    connect(BtnSelect, &QPushButton::clicked, this, &TfrmSegdCfg::BtnSelectClick);
    // The timer repeats, so it is stopped before the selection starts. If the picker runs an event
    // loop of its own, a timer still going would open the selection again every 10 ms.
    connect(&TimerStart, &QTimer::timeout, this, [this] {
        TimerStart.stop();
        BtnSelectClick();
    });
    // The information window is asked for 5 pixels inside the button's corner, in screen
    // coordinates. Exceptions end here because Qt does not support them passing through its event
    // loop.
    connect(BtnInfo, &QPushButton::clicked, this, [this] {
        const QPoint p = BtnInfo->mapToGlobal(QPoint(5, 5));
        try {
            if (ParamPicker)
                ParamPicker->ShowPasspInfo(&FHead, p.x(), p.y());
        } catch (...) {
        }
    });
    // The signal is clicked and not toggled, so setChecked in FormShow does not run the handler;
    // FormShow calls it itself when the other fields are ready.
    connect(ChBoxOwnBorders, &QCheckBox::clicked, this, &TfrmSegdCfg::ownBordersClicked);
    // Keeps the upper border from falling below the lower one by moving the other field along:
    // with 50 and 20, typing 10 as the upper border makes the lower one 10 too. The nested
    // setValue runs the other handler, which finds the values equal and changes nothing, so the
    // two do not call each other endlessly.
    connect(SpEdUp, &QDoubleSpinBox::valueChanged, this, [this] {
        if (SpEdUp->value() < SpEdDown->value())
            SpEdDown->setValue(SpEdUp->value());
        enableApplyIfReady();
    });
    connect(SpEdDown, &QDoubleSpinBox::valueChanged, this, [this] {
        if (SpEdUp->value() < SpEdDown->value())
            SpEdUp->setValue(SpEdDown->value());
        enableApplyIfReady();
    });
    for (QAbstractButton *b : std::initializer_list<QAbstractButton *>{RbShowValue, RbShowPercent, ChBoxShowAlarms,
                                                                       ChBoxAllowWrite})
        connect(b, &QAbstractButton::clicked, this, &TfrmSegdCfg::enableApplyIfReady);
    // Unlike clicked, valueChanged also fires for setValue, so the sample is redrawn several times
    // while FormShow fills the fields.
    for (QSpinBox *s : {SpEdBPoint, SpEdAPoint, SpEdHeight, SpEdWidth, SpEdThickness, SpEdSpace, SpEdIndent})
        connect(s, &QSpinBox::valueChanged, this, [this] {
            enableApplyIfReady();
            UpdateExample();
        });
    for (QRadioButton *r : {RbVisAlarm, RbVisUser})
        connect(r, &QRadioButton::clicked, this, [this] { colorGroupClicked(RbVisUser, ShpVis, BtnVis); });
    for (QRadioButton *r : {RbNonVisTr, RbNonVisUser})
        connect(r, &QRadioButton::clicked, this, [this] { colorGroupClicked(RbNonVisUser, ShpNonVis, BtnNonVis); });
    for (QRadioButton *r : {RbBackTransp, RbBackAlarm, RbBackUser})
        connect(r, &QRadioButton::clicked, this, [this] { colorGroupClicked(RbBackUser, ShpBack, BtnBack); });
    for (QRadioButton *r : {RbBorderNone, RbBorderFlat, RbBorderConvex, RbBorderConcave})
        connect(r, &QRadioButton::clicked, this, &TfrmSegdCfg::borderClicked);
    const std::pair<QPushButton *, QFrame *> colourButtons[] = {{BtnVis, ShpVis},       {BtnNonVis, ShpNonVis},
                                                                {BtnBack, ShpBack},     {BtnBorder, ShpBorder},
                                                                {BtnBorder1, ShpBorder1}, {BtnBorder2, ShpBorder2}};
    for (const auto &[b, s] : colourButtons) {
        // A plain copy for the lambda, because structured bindings cannot be captured before
        // C++20.
        QFrame *sq = s;
        connect(b, &QPushButton::clicked, this, [this, sq] { chooseColor(sq); });
    }
}

// The passport information window may still be open when the dialog goes, so it is closed here.
// The catch is essential: an exception leaving a destructor would terminate the program.
TfrmSegdCfg::~TfrmSegdCfg() {
    try {
        if (ParamPicker)
            ParamPicker->ClosePasspInfo();
    } catch (...) {
    }
}

// Turns mouse releases on the caption labels and colour squares into clicks on the matching check
// box or button, so both ways run the same handlers. Handled releases are consumed; everything
// else goes on to QDialog.
bool TfrmSegdCfg::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::MouseButtonRelease) {
        if (watched == LblShowAlarms || watched == LblAllowWrite) {
            QCheckBox *box = watched == LblShowAlarms ? ChBoxShowAlarms : ChBoxAllowWrite;
            box->setFocus();
            // click() emits clicked as a real click does, which also enables Apply; setChecked
            // would change the box without that.
            box->click();
            return true;
        }
        const std::pair<QFrame *, QPushButton *> squares[] = {{ShpVis, BtnVis},       {ShpNonVis, BtnNonVis},
                                                              {ShpBack, BtnBack},     {ShpBorder, BtnBorder},
                                                              {ShpBorder1, BtnBorder1}, {ShpBorder2, BtnBorder2}};
        for (const auto &[s, b] : squares)
            if (watched == s) {
                // The filter sees the event before the widget does, even when the widget is
                // disabled, hence the check.
                if (s->isEnabled())
                    b->click();
                return true;
            }
    }
    return QDialog::eventFilter(watched, event);
}

// While FormShow fills the form of an existing object FReady is false, so handlers that end here
// switch Apply off. When adding, FReady is true from the start and Apply stays available.
void TfrmSegdCfg::enableApplyIfReady() {
    BtnApply->setEnabled(FReady);
}

void TfrmSegdCfg::setSquareEnabled(QFrame *sq, QPushButton *btn, bool enabled) {
    sq->setEnabled(enabled);
    btn->setEnabled(enabled);
    sq->setCursor(enabled ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

// Shared by the three colour groups: the square and its button are usable only while the user's
// own colour is chosen. The stored colour is kept when another choice is made, so it is there
// again on return.
void TfrmSegdCfg::colorGroupClicked(QRadioButton *user, QFrame *sq, QPushButton *btn) {
    setSquareEnabled(sq, btn, user->isChecked());
    enableApplyIfReady();
    UpdateExample();
}

// A flat border uses one colour and a convex or concave one uses two, so at most one set of rows
// is enabled; with no border all three rows are off.
void TfrmSegdCfg::borderClicked() {
    const bool flat = RbBorderFlat->isChecked();
    const bool solid = RbBorderConvex->isChecked() || RbBorderConcave->isChecked();
    LblBorder->setEnabled(flat);
    setSquareEnabled(ShpBorder, BtnBorder, flat);
    LblBorder1->setEnabled(solid);
    LblBorder2->setEnabled(solid);
    setSquareEnabled(ShpBorder1, BtnBorder1, solid);
    setSquareEnabled(ShpBorder2, BtnBorder2, solid);
    enableApplyIfReady();
    UpdateExample();
}

// Switching own borders off puts the passport's measuring borders back into the disabled fields.
// If the picker is missing, throws or does not know the passport, the fields keep their last
// values.
void TfrmSegdCfg::ownBordersClicked() {
    const bool own = ChBoxOwnBorders->isChecked();
    for (QWidget *w : std::initializer_list<QWidget *>{LblUp, LblDown, SpEdUp, SpEdDown})
        w->setEnabled(own);
    if (!own) {
        TPasspInfo info;
        bool known = false;
        try {
            known = ParamPicker && ParamPicker->GetPasspInfo(&FHead, &info);
        } catch (...) {
            known = false;
        }
        if (known) {
            SpEdUp->setValue(info.UpMeasuringBorder);
            SpEdDown->setValue(info.DownMeasuringBorder);
        }
    }
    enableApplyIfReady();
}

// Starts from the square's present colour. A cancelled choice, a missing dialog or an exception
// leaves the square, the sample and Apply as they were.
void TfrmSegdCfg::chooseColor(QFrame *sq) {
    TColor colour = squareColor(sq);
    bool chosen = false;
    try {
        chosen = ColorDialog && ColorDialog->SelectColor(colour);
    } catch (...) {
        chosen = false;
    }
    if (!chosen)
        return;
    setSquareColor(sq, colour);
    BtnApply->setEnabled(true);
    UpdateExample();
}

// The labels are cleared first, so an unknown passport leaves them empty and does not show the
// details of the previous one.
void TfrmSegdCfg::RefreshPasspInfo() {
    for (QLabel *l : {LblPasspType, LblPasspID, LblCipher, LblParamName})
        l->clear();
    TPasspInfo info;
    bool known = false;
    try {
        known = ParamPicker && ParamPicker->GetPasspInfo(&FHead, &info);
    } catch (...) {
        known = false;
    }
    if (!known)
        return;
    LblPasspType->setText(info.PasspTypeName);
    LblPasspID->setText(QString::number(FHead.PasspID));
    LblCipher->setText(info.Cipher);
    LblParamName->setText(info.ParamName);
    // Own borders belong to the user and must survive a change of passport.
    if (!ChBoxOwnBorders->isChecked()) {
        SpEdUp->setValue(info.UpMeasuringBorder);
        SpEdDown->setValue(info.DownMeasuringBorder);
    }
}

// Runs from the button and, when an object is added, from the start timer. Without a picker, or
// with an empty result or an exception, FHead stays unchanged; otherwise the first entry is copied
// and the rest of the list ignored.
void TfrmSegdCfg::BtnSelectClick() {
    TPasspHeadPtrList *list = nullptr;
    try {
        list = ParamPicker ? ParamPicker->SelectPassp(1, &FHead, 1, 0) : nullptr;
    } catch (...) {
        list = nullptr;
    }
    if (!list || list->empty() || !list->front())
        return;
    FHead = *list->front();
    RefreshPasspInfo();
    BtnApply->setEnabled(true);
}

// Fills the editors from the indicator; ShowConfigForm calls it once, before exec. The
// valueChanged handlers may redraw the sample from half-filled fields on the way, but they write
// only to the sample, so the indicator being read does not change under the loop of assignments.
void TfrmSegdCfg::FormShow() {
    // A blend value of 255 gives full opacity, 128 about half.
    if (FObject->AlphaBlend())
        setWindowOpacity(FObject->AlphaBlendValue() / 255.0);
    FReady = FAdding;
    BtnApply->setEnabled(FAdding);
    // The sample gets the background of the indicator's parent, so transparent parts look in the
    // dialog as they will in place.
    if (QWidget *mimic = FObject->parentWidget()) {
        QPalette pal = ScrollBoxExample->palette();
        pal.setColor(QPalette::Window, mimic->palette().color(mimic->backgroundRole()));
        ScrollBoxExample->setPalette(pal);
        ScrollBoxExample->widget()->setPalette(pal);
        ScrollBoxExample->widget()->setAutoFillBackground(true);
    }
    // A copy: choosing another passport changes only FHead until the settings are applied.
    FHead = *FObject->GetPassp();
    const TSegDisplay &o = *FObject;
    // Set before RefreshPasspInfo, which reads this box to decide whether the passport's borders
    // go into the fields.
    ChBoxOwnBorders->setChecked(o.POwnParamBorders);
    if (!FAdding)
        RefreshPasspInfo();
    (o.PShowType == TSegDisplay::segtPercent ? RbShowPercent : RbShowValue)->setChecked(true);
    if (o.POwnParamBorders) {
        // Upper first, then lower. If the new upper border is below the old lower one, the handler
        // pulls the lower down, and the next line then sets it to the stored value.
        SpEdUp->setValue(o.POwnUpBorder);
        SpEdDown->setValue(o.POwnDownBorder);
    }
    SpEdBPoint->setValue(o.PCntCiphersBPoint);
    SpEdAPoint->setValue(o.PCntCiphersAPoint);
    ChBoxShowAlarms->setChecked(o.PShowAlarms);
    ChBoxAllowWrite->setChecked(o.PAllowWrite);
    SpEdHeight->setValue(o.PCipherH);
    SpEdWidth->setValue(o.PCipherW);
    SpEdThickness->setValue(o.PCipherT);
    SpEdSpace->setValue(o.PSpace);
    SpEdIndent->setValue(o.PIndent);
    (o.PColorVisSgAlarm ? RbVisAlarm : RbVisUser)->setChecked(true);
    setSquareColor(ShpVis, o.PColorVisSg);
    (o.PColorNonVisSgTr ? RbNonVisTr : RbNonVisUser)->setChecked(true);
    setSquareColor(ShpNonVis, o.PColorNonVisSg);
    // The position in the array stands for the number of the enum value, so the order must follow
    // TSegDisplay. A stored number out of range is brought to the nearest end: 7 selects
    // RbBackUser, -1 RbBackTransp.
    QRadioButton *back[] = {RbBackTransp, RbBackAlarm, RbBackUser};
    back[std::clamp(int(o.PColorBackType), 0, 2)]->setChecked(true);
    setSquareColor(ShpBack, o.PColorBack);
    QRadioButton *border[] = {RbBorderNone, RbBorderFlat, RbBorderConvex, RbBorderConcave};
    border[std::clamp(int(o.PBorderType), 0, 3)]->setChecked(true);
    setSquareColor(ShpBorder, o.PBorderColor);
    setSquareColor(ShpBorder1, o.PBorderColor1);
    setSquareColor(ShpBorder2, o.PBorderColor2);
    // The click handlers run as the user's clicks would.
    ownBordersClicked();
    colorGroupClicked(RbVisUser, ShpVis, BtnVis);
    colorGroupClicked(RbNonVisUser, ShpNonVis, BtnNonVis);
    colorGroupClicked(RbBackUser, ShpBack, BtnBack);
    borderClicked();
    // Only now, after the handlers: set earlier, they would have enabled Apply on an object nobody
    // has edited yet.
    FReady = true;
    UpdateExample();
    // For a new object the passport selection opens by itself. The timer fires only once exec runs
    // the event loop, so the dialog is already up by then.
    if (FAdding)
        TimerStart.start();
}

// Copies the editors into the given indicator and returns whether it did. The sizes are checked
// before the first assignment, so a refused call leaves the indicator untouched. With messages
// off, as for the sample, it fails silently.
bool TfrmSegdCfg::ApplyToIndicator(TSegDisplay *d, bool messages) {
    const int H = SpEdHeight->value(), W = SpEdWidth->value(), T = SpEdThickness->value();
    auto warn = [this, messages, T](const QString &what, int least) {
        if (messages)
            platform::showMessageBox(QStringLiteral("SegDisplay.bpl - Внимание!"),
                                     QStringLiteral("Для толщины цифры, равной ") + QString::number(T) +
                                         QStringLiteral(",\n") + what + QString::number(least),
                                     platform::MessageIcon::Warning, platform::MessageButtons::Ok, this);
    };
    // For thickness 3 the height must be at least 3 * 3 + 2 = 11 and the width at least 2 * 3 + 1
    // = 7. Height is checked first, so when both are too small only the height is reported.
    if (H < 3 * T + 2) {
        warn(QStringLiteral("высота, как минимум, должна быть равна "), 3 * T + 2);
        return false;
    }
    if (W < 2 * T + 1) {
        warn(QStringLiteral("ширина, как минимум, должна быть равна "), 2 * T + 1);
        return false;
    }
    *d->GetPassp() = FHead;
    d->PShowAlarms = ChBoxShowAlarms->isChecked();
    d->PAllowWrite = ChBoxAllowWrite->isChecked();
    d->PShowType = RbShowPercent->isChecked() ? TSegDisplay::segtPercent : TSegDisplay::segtValue;
    d->POwnParamBorders = ChBoxOwnBorders->isChecked();
    // With own borders off, the indicator's earlier own values are left alone and not replaced by
    // the passport's borders shown in the fields.
    if (d->POwnParamBorders) {
        d->POwnUpBorder = float(SpEdUp->value());
        d->POwnDownBorder = float(SpEdDown->value());
    }
    d->PCntCiphersBPoint = SpEdBPoint->value();
    d->PCntCiphersAPoint = SpEdAPoint->value();
    d->PCipherH = H;
    d->PCipherW = W;
    d->PCipherT = T;
    d->PSpace = SpEdSpace->value();
    d->PIndent = SpEdIndent->value();
    d->PColorVisSgAlarm = RbVisAlarm->isChecked();
    d->PColorVisSg = squareColor(ShpVis);
    d->PColorNonVisSgTr = RbNonVisTr->isChecked();
    d->PColorNonVisSg = squareColor(ShpNonVis);
    // The last branch takes whatever the tests before it leave over, so the user's colour here and
    // the concave border below need no test of their own.
    d->PColorBackType = RbBackTransp->isChecked()  ? TSegDisplay::segcbTransp
                        : RbBackAlarm->isChecked() ? TSegDisplay::segcbAlarm
                                                   : TSegDisplay::segcbUser;
    d->PColorBack = squareColor(ShpBack);
    d->PBorderType = RbBorderNone->isChecked()   ? TSegDisplay::segbdNone
                     : RbBorderFlat->isChecked() ? TSegDisplay::segbdFlat
                     : RbBorderConvex->isChecked() ? TSegDisplay::segbdConvex
                                                   : TSegDisplay::segbdConcave;
    d->PBorderColor = squareColor(ShpBorder);
    d->PBorderColor1 = squareColor(ShpBorder1);
    d->PBorderColor2 = squareColor(ShpBorder2);
    // These calls come after the last assignment so that they work with the complete new settings.
    // UpdateExample reads the sample's width and height right after this function returns.
    d->RecalcSize();
    d->RebuildCiphers();
    d->FormatValue();
    d->update();
    return true;
}

// While the digit sizes do not fit the thickness, the sample is hidden, still holding its last
// valid settings; it returns with the first valid combination.
void TfrmSegdCfg::UpdateExample() {
    if (!FExample)
        return;
    const bool ok = ApplyToIndicator(FExample, false);
    FExample->setVisible(ok);
    if (ok && FExample->parentWidget())
        FExample->parentWidget()->resize(FExample->width() + 4, FExample->height() + 4);
}

// If the sizes are refused, the dialog stays open after the warning so that they can be corrected.
void TfrmSegdCfg::BtnOkClick() {
    if (!ApplyToIndicator(FObject, true))
        return;
    FApplied = true;
    accept();
}

void TfrmSegdCfg::BtnApplyClick() {
    if (!ApplyToIndicator(FObject, true))
        return;
    BtnApply->setEnabled(false);
    // Stays set even if the user then presses Cancel: the indicator has been changed already, and
    // ShowConfigForm has to report that.
    FApplied = true;
    // After the first Apply the object counts as existing, so the caption changes from adding to
    // properties.
    if (FAdding)
        setWindowTitle(CaptionFor(false));
}

// Runs the dialog near the given point and returns true if OK or Apply wrote the settings, however
// the dialog was closed. An exception is turned into false and does not reach the caller.
bool ShowConfigForm(TSegDisplay *indicator, bool adding, int x, int y) {
    try {
        TfrmSegdCfg form(indicator, adding);
        if (adding)
            form.setWindowTitle(TfrmSegdCfg::CaptionFor(true));
        form.move(x + 2, y + 2);
        JVMOI::BringFormToDisplay(&form);
        // Called by hand before exec, since nothing else triggers the filling of the editors.
        form.FormShow();
        form.exec();
        return form.FApplied;
    } catch (...) {
        return false;
    }
}

} // namespace segd
