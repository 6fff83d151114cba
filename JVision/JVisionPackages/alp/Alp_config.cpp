/*
 * Builds and runs the property dialog of an alarm list object. Edit creates the dialog, and
 * FormShow copies the object's settings into controls and working copies such as Columns, Fonts
 * and the mimic GUIDs. Edits change only those copies until ApplyToObject writes them back and
 * CollectZones turns the zone ticks into the object's zone list. Changes are reported through
 * Something(), which filling_ silences during the initial fill, while checking_ shields the zone
 * tree from its own updates. A second TAlp, PreviewObject, carries sample alarms for the preview
 * table.
 */
#include "Alp_config.h"

#include "Alp_btn.h"
#include "Alp_list_frm.h"
#include "Alp_main.h"

#include "Platform/Cp1251.h"
#include "Platform/MessageBox.h"
#include "Platform/Picture/Picture.h"
#include "Platform/SafeFile.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Indexed by a column's Content, not by its position in the table, so a title follows its column
// when the user reorders them.
const char *kColumnTitles[9] = {"Приоритет", "ДатаВремя", "Тип аларма", "Сервер", "Зона",
                                "Шифр паспорта", "Имя паспорта", "Значение", "Текст"};
// Data kept on zone tree items. The first two hold the picker's Number and Type. kCheckRole holds
// the dialog's own state: 0 clear, 1 ticked, 2 covered by a ticked item above and drawn as
// partially checked.
constexpr int kNumberRole = Qt::UserRole + 1;
constexpr int kTypeRole = Qt::UserRole + 2;
constexpr int kCheckRole = Qt::UserRole + 3;

QString imagesFolder() {
    return alp::ProjectFolder() + QStringLiteral("JVision/Images/");
}
QString soundsFolder() {
    return alp::ProjectFolder() + QStringLiteral("JVision/Sounds/");
}

// Counts ancestors: a root gives 0, a station under it 1 and a group under that 2. ZoneClicked
// chooses its rule by this number.
int level(QTreeWidgetItem *item) {
    int n = 0;
    for (QTreeWidgetItem *p = item->parent(); p; p = p->parent())
        ++n;
    return n;
}

QGroupBox *group(const QString &title, QWidget *parent) {
    return new QGroupBox(title, parent);
}

// Sets the descendants one by one as well, because a widget that was disabled explicitly stays
// disabled when only its parent is enabled again. It overwrites their individual states, so a
// control that needs a different state must be set afterwards.
void enableGroup(QGroupBox *g, bool on) {
    g->setEnabled(on);
    for (QWidget *w : g->findChildren<QWidget *>())
        w->setEnabled(on);
}

} // namespace

TfrmAlrmCfg::TfrmAlrmCfg(TAlp *object, bool adding)
    : QDialog(object ? object->window() : nullptr), object_(object), adding_(adding) {
    setWindowTitle((adding ? QStringLiteral(" Добавление") : QStringLiteral(" Свойства")) +
                   QStringLiteral(" объекта \"Список алармов\""));
    BuildForm();
}

TfrmAlrmCfg::~TfrmAlrmCfg() {
    // Preview holds pointers to Columns and PreviewObject, which are members of this class. Left
    // to the QWidget destructor, it would be deleted as a child only after those members were
    // gone.
    delete Preview;
    Preview = nullptr;
}

void TfrmAlrmCfg::BuildForm() {
    auto *main = new QVBoxLayout(this);
    auto *body = new QHBoxLayout;
    main->addLayout(body, 1);
    TreeView1 = new QTreeWidget(this);
    TreeView1->setHeaderHidden(true);
    TreeView1->setFixedWidth(150);
    NavView = new QTreeWidgetItem(TreeView1, {QStringLiteral("Вид")});
    NavButton = new QTreeWidgetItem(NavView, {QStringLiteral("Кнопка")});
    NavTable = new QTreeWidgetItem(NavView, {QStringLiteral("Таблица")});
    NavActions = new QTreeWidgetItem(TreeView1, {QStringLiteral("Действия")});
    NavOnAlarm = new QTreeWidgetItem(NavActions, {QStringLiteral("При аларме")});
    NavOnButton = new QTreeWidgetItem(NavActions, {QStringLiteral("По кнопке")});
    NavZones = new QTreeWidgetItem(TreeView1, {QStringLiteral("Зоны")});
    NavView->setExpanded(true);
    NavActions->setExpanded(true);
    TreeView1->setItemsExpandable(false); // collapsing is not allowed
    body->addWidget(TreeView1);
    Pages = new QStackedWidget(this);
    body->addWidget(Pages, 1);

    // Вид
    tsView = new QWidget;
    {
        auto *l = new QVBoxLayout(tsView);
        auto *g = group(QString(), tsView);
        auto *gl = new QVBoxLayout(g);
        // The ids 0, 1 and 2 are cast straight to TObjType in ApplyToObject, so the order of the
        // captions below must match that enumeration.
        RGView = new QButtonGroup(this);
        const char *views[] = {"Кнопка", "Прозрачная кнопка", "Таблица"};
        for (int i = 0; i < 3; ++i) {
            auto *rb = new QRadioButton(QString::fromUtf8(views[i]), g);
            RGView->addButton(rb, i);
            gl->addWidget(rb);
        }
        l->addWidget(g);
        l->addStretch();
    }
    // Зоны
    tsZones = new QWidget;
    {
        auto *l = new QVBoxLayout(tsZones);
        ElTrZones = new QTreeWidget(tsZones);
        ElTrZones->setHeaderHidden(true);
        l->addWidget(ElTrZones, 1);
        CBActiveAlrmOnly = new QCheckBox(QStringLiteral("Принимать только активные алармы"), tsZones);
        l->addWidget(CBActiveAlrmOnly);
    }
    // Вид кнопки
    tsBtnView = new QWidget;
    {
        auto *l = new QVBoxLayout(tsBtnView);
        const char *titles[] = {" Нормальное состояние ", "При аларме"};
        // Index 0 is the normal state and 1 the alarm state. The same index selects the entry in
        // EditTexts, Pictures, Fonts and the object's Images, so the two groups must be created in
        // this order.
        for (int i = 0; i < 2; ++i) {
            auto *g = group(QString::fromUtf8(titles[i]), tsBtnView);
            auto *gl = new QGridLayout(g);
            gl->addWidget(new QLabel(QStringLiteral("Текст"), g), 0, 0);
            EditTexts[i] = new QLineEdit(g);
            gl->addWidget(EditTexts[i], 0, 1, 1, 3);
            GlyphImages[i] = new QLabel(g);
            GlyphImages[i]->setFixedSize(48, 48);
            GlyphImages[i]->setFrameShape(QFrame::Box);
            gl->addWidget(GlyphImages[i], 1, 0, 2, 1);
            ChooseGlyph[i] = new QPushButton(QStringLiteral("Изменить"), g);
            ClearGlyph[i] = new QPushButton(QStringLiteral("Удалить"), g);
            gl->addWidget(ChooseGlyph[i], 1, 1);
            gl->addWidget(ClearGlyph[i], 2, 1);
            LayoutCombos[i] = new QComboBox(g);
            LayoutCombos[i]->addItems({QStringLiteral("слева"), QStringLiteral("справа"), QStringLiteral("сверху"),
                                       QStringLiteral("снизу")});
            gl->addWidget(LayoutCombos[i], 1, 2);
            SpacingSpins[i] = new QSpinBox(g);
            SpacingSpins[i]->setRange(-1000, 1000);
            gl->addWidget(SpacingSpins[i], 2, 2);
            FontButtons[i] = new QPushButton(QStringLiteral("Шрифт"), g);
            gl->addWidget(FontButtons[i], 1, 3);
            l->addWidget(g);
            // textEdited fires only for typing, not for setText. The combo box and spin box
            // signals below also fire when the program sets a value, and there filling_ keeps
            // FormShow from marking the dialog as changed.
            connect(EditTexts[i], &QLineEdit::textEdited, this, [this] { Something(); });
            connect(LayoutCombos[i], &QComboBox::currentIndexChanged, this, [this] { Something(); });
            connect(SpacingSpins[i], &QSpinBox::valueChanged, this, [this] { Something(); });
            // The index is captured by value because the handler runs long after the loop variable
            // is gone.
            connect(ChooseGlyph[i], &QPushButton::clicked, this, [this, i] {
                IJVOpenDialog *d = AlpHost().OpenDialog;
                QString file;
                if (d && d->SelectImage(file, QStringLiteral("Bitmaps (*.bmp)|*.bmp"),
                                        QStringLiteral("Выберите картинку"), QString()))
                    ChoosePicture(i, file);
            });
            connect(ClearGlyph[i], &QPushButton::clicked, this, [this, i] {
                // Only the reference is dropped; the picture file in the project folder stays
                // where it is.
                Pictures[i] = QImage();
                PictureNames[i].clear();
                ShowPicture(i);
                Something();
            });
            connect(FontButtons[i], &QPushButton::clicked, this, [this, i] {
                if (AlpHost().FontDialog && AlpHost().FontDialog->SelectFont(Fonts[i]))
                    Something();
            });
        }
        l->addStretch();
    }
    // Вид таблицы
    tsTblView = new QWidget;
    {
        auto *l = new QGridLayout(tsTblView);
        VT = new QTreeWidget(tsTblView);
        VT->setColumnCount(2);
        VT->setHeaderLabels({QString(), QStringLiteral("Колонки")});
        VT->setRootIsDecorated(false);
        VT->header()->setSectionsClickable(true);
        VT->setMinimumWidth(190);
        VT->setColumnWidth(0, 28);
        VT->setContextMenuPolicy(Qt::CustomContextMenu);
        l->addWidget(VT, 0, 0, 4, 1);
        actUp = new QPushButton(QStringLiteral("Вверх"), tsTblView);
        actUp->setToolTip(QStringLiteral("Переместить вверх"));
        actDown = new QPushButton(QStringLiteral("Вниз"), tsTblView);
        actDown->setToolTip(QStringLiteral("Переместить вниз"));
        l->addWidget(actUp, 0, 1);
        l->addWidget(actDown, 1, 1);
        auto *opts = new QVBoxLayout;
        opts->addWidget(new QLabel(QStringLiteral("Знаков после запятой для \nаналогового значения "), tsTblView));
        RxSpinEditDec = new QSpinBox(tsTblView);
        RxSpinEditDec->setRange(0, 5);
        opts->addWidget(RxSpinEditDec);
        CBStatusBar = new QCheckBox(QStringLiteral("Скрыть строку состояния"), tsTblView);
        CBDblClick = new QCheckBox(QStringLiteral("Квитир-е по  двойнному нажатию"), tsTblView);
        opts->addWidget(CBStatusBar);
        opts->addWidget(CBDblClick);
        auto *tb = group(QStringLiteral(" Панель инструментов "), tsTblView);
        auto *tbl = new QHBoxLayout(tb);
        // The id of the button is the value stored in ToolBar: 0 hides the bar, 1 puts it at the
        // top and 2 at the left.
        RGToolBar = new QButtonGroup(this);
        const char *bars[] = {"Скрыть", "Сверху", "Слева"};
        for (int i = 0; i < 3; ++i) {
            auto *rb = new QRadioButton(QString::fromUtf8(bars[i]), tb);
            RGToolBar->addButton(rb, i);
            tbl->addWidget(rb);
        }
        opts->addWidget(tb);
        TblFont = new QPushButton(QStringLiteral("Шрифт"), tsTblView);
        opts->addWidget(TblFont);
        l->addLayout(opts, 0, 2, 4, 1);
        l->addWidget(new QLabel(QStringLiteral("Внешний вид таблицы. Настройка ширины колонок"), tsTblView), 4, 0, 1, 3);
        // The preview gets an object of its own, so sample alarms and trial settings do not reach
        // the edited one. It is given the dialog's working Columns, which lets ToggleColumn and
        // MoveColumn show their effect before anything is applied.
        PreviewObject = std::make_unique<TAlp>(nullptr);
        Preview = new TFrame1(tsTblView, &Columns, PreviewObject.get());
        Preview->setMinimumHeight(140);
        l->addWidget(Preview, 5, 0, 1, 3);
        connect(VT, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *i) { ToggleColumn(VT->indexOfTopLevelItem(i)); });
        connect(VT, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *i, int column) {
            if (column == 0)
                ToggleColumn(VT->indexOfTopLevelItem(i));
        });
        connect(VT->header(), &QHeaderView::sectionClicked, this, [this] { ColumnHeaderClick(); });
        connect(VT, &QWidget::customContextMenuRequested, this, [this](const QPoint &p) {
            QTreeWidgetItem *item = VT->currentItem();
            if (!item)
                return;
            const int row = VT->indexOfTopLevelItem(item);
            QMenu menu;
            QAction *n1 = menu.addAction(Columns[row].Visible ? QStringLiteral("Скрыть") : QStringLiteral("Показать"));
            // exec returns null when the menu is dismissed, which never equals n1, so the column
            // then stays as it was.
            if (menu.exec(VT->viewport()->mapToGlobal(p)) == n1)
                ToggleColumn(row);
        });
        connect(VT, &QTreeWidget::currentItemChanged, this, [this] {
            // Row -1 stands for no current item and disables both buttons. With nine rows, row 0
            // cannot go up and row 8 cannot go down.
            const int row = VT->currentItem() ? VT->indexOfTopLevelItem(VT->currentItem()) : -1;
            actUp->setEnabled(row > 0);
            actDown->setEnabled(row >= 0 && row < 8);
        });
        connect(actUp, &QPushButton::clicked, this, [this] { MoveColumn(-1); });
        connect(actDown, &QPushButton::clicked, this, [this] { MoveColumn(1); });
        connect(RxSpinEditDec, &QSpinBox::valueChanged, this, [this](int v) {
            PreviewObject->DecPlace = v;
            Preview->VT->viewport()->update();
            Something();
        });
        connect(CBStatusBar, &QCheckBox::toggled, this, [this] { Something(); });
        connect(CBDblClick, &QCheckBox::toggled, this, [this] { Something(); });
        connect(RGToolBar, &QButtonGroup::idClicked, this, [this] { Something(); });
        connect(TblFont, &QPushButton::clicked, this, [this] {
            // Fonts[2] is the table font; entries 0 and 1 belong to the two button states.
            if (AlpHost().FontDialog && AlpHost().FontDialog->SelectFont(Fonts[2])) {
                PreviewObject->tbl_font = Fonts[2];
                Preview->ApplyFont(Fonts[2], 1.0);
                Something();
            }
        });
    }
    // Действия при аларме
    tsAlarmAct = new QWidget;
    {
        auto *l = new QVBoxLayout(tsAlarmAct);
        CBMnemo = new QCheckBox(QStringLiteral("Переход на мнемосхему"), tsAlarmAct);
        l->addWidget(CBMnemo);
        GBMnemo = group(QString(), tsAlarmAct);
        auto *gl = new QGridLayout(GBMnemo);
        MnemoName = new QLabel(GBMnemo);
        MnemoGuid = new QLabel(GBMnemo);
        MnemoChoose = new QPushButton(QStringLiteral("Выбрать"), GBMnemo);
        MnemoCurrent = new QPushButton(QStringLiteral("Выбрать текущую"), GBMnemo);
        gl->addWidget(MnemoName, 0, 0);
        gl->addWidget(MnemoGuid, 1, 0);
        gl->addWidget(MnemoChoose, 0, 1);
        gl->addWidget(MnemoCurrent, 1, 1);
        l->addWidget(GBMnemo);
        ChBSound = new QCheckBox(QStringLiteral("Звуковой сигнал"), tsAlarmAct);
        rb1 = new QRadioButton(QStringLiteral("При каждом аларме"), tsAlarmAct);
        rb2 = new QRadioButton(QStringLiteral("Непрерывно, пока алармы обнаружены"), tsAlarmAct);
        l->addWidget(ChBSound);
        l->addWidget(rb1);
        l->addWidget(rb2);
        SoundGroup = group(QStringLiteral(" Файл "), tsAlarmAct);
        auto *sl = new QHBoxLayout(SoundGroup);
        CBSounds = new QComboBox(SoundGroup);
        BtnSound = new QPushButton(QStringLiteral("Выбрать"), SoundGroup);
        Button1 = new QPushButton(QStringLiteral("Тест"), SoundGroup);
        sl->addWidget(CBSounds, 1);
        sl->addWidget(BtnSound);
        sl->addWidget(Button1);
        l->addWidget(SoundGroup);
        l->addStretch();
        connect(CBMnemo, &QCheckBox::toggled, this, [this](bool on) {
            enableGroup(GBMnemo, on);
            Something();
        });
        connect(MnemoChoose, &QPushButton::clicked, this, [this] {
            if (AlpHost().MnemoDialog && AlpHost().MnemoDialog->SelectMnemo(JumpGuid)) {
                ShowMnemoNames();
                Something();
            }
        });
        connect(MnemoCurrent, &QPushButton::clicked, this, [this] {
            if (!AlpHost().MnemoDialog)
                return;
            TGUID current{};
            AlpHost().MnemoDialog->GetCurrentMnemoID(current);
            // Choosing the mimic that is already set does not count as a change.
            if (current != JumpGuid) {
                JumpGuid = current;
                ShowMnemoNames();
                Something();
            }
        });
        auto soundControls = [this] {
            const bool on = ChBSound->isChecked();
            rb1->setEnabled(on);
            rb2->setEnabled(on);
            enableGroup(SoundGroup, on);
        };
        connect(ChBSound, &QCheckBox::toggled, this, [this, soundControls] {
            soundControls();
            Something();
        });
        // One connection covers both choices: the two radio buttons share a parent and exclude
        // each other, so picking rb2 toggles rb1 as well.
        connect(rb1, &QRadioButton::toggled, this, [this] { Something(); });
        connect(CBSounds, &QComboBox::currentIndexChanged, this, [this] { Something(); });
        connect(BtnSound, &QPushButton::clicked, this, [this] {
            IJVOpenDialog *d = AlpHost().OpenDialog;
            QString file;
            if (d && d->SelectFile(file, QStringLiteral("Waveform audio format (*.wav)|*.wav"),
                                   QStringLiteral("Выберите файл"), QString()))
                ChooseSound(file);
        });
        connect(Button1, &QPushButton::clicked, this, [this] {
            // Plays the file from the project's sound folder by the name in the list, so a newly
            // chosen sound can be tested before it is applied. An empty result, as for an empty
            // file, plays nothing.
            const QByteArray wave = alp::ReadProjectFile(QStringLiteral("JVision/Sounds/"), CBSounds->currentText());
            if (!wave.isEmpty())
                alp::Player().PlayOnce(wave);
        });
    }
    // Действие по кнопке
    TSBtnAct = new QWidget;
    {
        auto *l = new QVBoxLayout(TSBtnAct);
        RBShowList = new QRadioButton(QStringLiteral("Вывод в окне таблицы алармов "), TSBtnAct);
        l->addWidget(RBShowList);
        SizeGroup = group(QString(), TSBtnAct);
        auto *gl = new QGridLayout(SizeGroup);
        gl->addWidget(new QLabel(QStringLiteral("Ширина "), SizeGroup), 0, 0);
        TblWidth = new QSpinBox(SizeGroup);
        // The spin box clamps what FormShow puts in: a stored width of 1200 appears as 1000, and
        // that is the value ApplyToObject would write.
        TblWidth->setRange(50, 1000);
        gl->addWidget(TblWidth, 0, 1);
        gl->addWidget(new QLabel(QStringLiteral("Высота"), SizeGroup), 1, 0);
        TblHeight = new QSpinBox(SizeGroup);
        TblHeight->setRange(50, 1000);
        gl->addWidget(TblHeight, 1, 1);
        l->addWidget(SizeGroup);
        RBShowMnemo = new QRadioButton(QStringLiteral("Переход на мнемосхему"), TSBtnAct);
        l->addWidget(RBShowMnemo);
        GBShowMnemo = group(QString(), TSBtnAct);
        auto *ml = new QGridLayout(GBShowMnemo);
        BtnMnemoName = new QLabel(GBShowMnemo);
        BtnMnemoGuid = new QLabel(GBShowMnemo);
        BtnMnemoChoose = new QPushButton(QStringLiteral("Выбрать"), GBShowMnemo);
        ml->addWidget(BtnMnemoName, 0, 0);
        ml->addWidget(BtnMnemoGuid, 1, 0);
        ml->addWidget(BtnMnemoChoose, 0, 1);
        l->addWidget(GBShowMnemo);
        l->addStretch();
        // Listening to this button alone is enough, because choosing RBShowList unchecks it and
        // emits the same signal with on set to false. Exactly one of the two groups is enabled
        // after that.
        connect(RBShowMnemo, &QRadioButton::toggled, this, [this](bool on) {
            enableGroup(GBShowMnemo, on);
            enableGroup(SizeGroup, !on);
            Something();
        });
        connect(TblWidth, &QSpinBox::valueChanged, this, [this] { Something(); });
        connect(TblHeight, &QSpinBox::valueChanged, this, [this] { Something(); });
        connect(BtnMnemoChoose, &QPushButton::clicked, this, [this] {
            if (AlpHost().MnemoDialog && AlpHost().MnemoDialog->SelectMnemo(BtnGuid)) {
                ShowMnemoNames();
                Something();
            }
        });
    }
    // Shown for the "Действия" node, which only groups its children and has no settings itself.
    tsEmpty = new QWidget;
    for (QWidget *p : {tsView, tsZones, tsBtnView, tsTblView, tsAlarmAct, TSBtnAct, tsEmpty})
        Pages->addWidget(p);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    OkButton = new QPushButton(QStringLiteral("OK"), this);
    OkButton->setDefault(true);
    CancelButton = new QPushButton(QStringLiteral("Отмена"), this);
    ApplyButton = new QPushButton(QStringLiteral("Применить"), this);
    ApplyButton->setEnabled(false);
    buttons->addWidget(OkButton);
    buttons->addWidget(CancelButton);
    buttons->addWidget(ApplyButton);
    main->addLayout(buttons);

    connect(TreeView1, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *i) { ShowPage(i); });
    // idClicked comes from user clicks only, so the fill in FormShow has to call RGViewClick
    // itself.
    connect(RGView, &QButtonGroup::idClicked, this, [this] {
        RGViewClick();
        Something();
    });
    // The signal also fires for marks that the dialog sets itself. checking_ filters those out, so
    // ZoneClicked sees user clicks and does not call itself again.
    connect(ElTrZones, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *i, int) {
        if (!checking_)
            ZoneClicked(i);
    });
    connect(CBActiveAlrmOnly, &QCheckBox::toggled, this, [this] { Something(); });
    connect(ApplyButton, &QPushButton::clicked, this, [this] { ApplyToObject(); });
    connect(OkButton, &QPushButton::clicked, this, [this] {
        // The enabled state of Apply doubles as the sign of edits not yet applied: Something()
        // turns it on and ApplyToObject turns it off. OK therefore does not write the same values
        // twice.
        if (ApplyButton->isEnabled())
            ApplyToObject();
        accept();
    });
    connect(CancelButton, &QPushButton::clicked, this, [this] {
        ChangedFlag = false;
        reject();
    });
    resize(640, 480);
}

void TfrmAlrmCfg::Something() {
    // While FormShow fills the controls, their setters emit the same signals as the user's edits;
    // those must not enable Apply.
    if (filling_)
        return;
    ChangedFlag = true;
    ApplyButton->setEnabled(true);
}

// Maps a navigation item to its page. Child positions shift when RGViewClick removes an entry: in
// table view NavButton is gone and NavTable moves to index 0, so the checked id is tested too,
// otherwise "Таблица" would open the button page. Under NavActions the alarm page is at index 0 in
// both cases, because only the second child is removed.
void TfrmAlrmCfg::ShowPage(QTreeWidgetItem *item) {
    if (!item)
        return;
    if (item == NavView)
        Pages->setCurrentWidget(tsView);
    else if (item == NavActions)
        Pages->setCurrentWidget(tsEmpty);
    else if (item == NavZones)
        Pages->setCurrentWidget(tsZones);
    else if (item->parent() == NavView)
        Pages->setCurrentWidget(NavView->indexOfChild(item) == 0 && RGView->checkedId() != 2 ? tsBtnView : tsTblView);
    else if (item->parent() == NavActions)
        Pages->setCurrentWidget(NavActions->indexOfChild(item) == 0 ? tsAlarmAct : TSBtnAct);
}

// Keeps the navigation tree in step with the chosen view: the two entries that apply only to a
// button are taken out for a table and put back otherwise. Whether an entry is attached is read
// from its parent, so repeated calls change nothing.
void TfrmAlrmCfg::RGViewClick() {
    const bool table = RGView->checkedId() == 2;
    if (table) {
        if (NavButton->parent()) {
            // The selection moves to the parent first, so that the tree does not have to pick
            // another current item while the selected one is being removed.
            if (TreeView1->currentItem() == NavButton)
                TreeView1->setCurrentItem(NavView);
            // removeChild detaches the item without deleting it, so the pointer stays valid and
            // the same item can be inserted again later.
            NavView->removeChild(NavButton);
        }
        if (NavOnButton->parent()) {
            if (TreeView1->currentItem() == NavOnButton)
                TreeView1->setCurrentItem(NavActions);
            NavActions->removeChild(NavOnButton);
        }
    } else {
        if (!NavButton->parent())
            NavView->insertChild(0, NavButton);
        if (!NavOnButton->parent())
            NavActions->addChild(NavOnButton);
    }
}

// ---------------------------------------------------------------------------------------------
// Zones

int TfrmAlrmCfg::StoredCheck(QTreeWidgetItem *item) const {
    // Kept apart from the visible mark because Qt has already flipped that mark when itemChanged
    // arrives, and ZoneClicked needs the state from before the click.
    return item->data(0, kCheckRole).toInt();
}

// Writes the stored state and the visible mark together so that they cannot drift apart. Both
// writes emit itemChanged, hence the guard; its previous value is restored, rather than false, so
// a call made while the guard is already up does not lower it.
void TfrmAlrmCfg::SetStoredCheck(QTreeWidgetItem *item, int state) {
    const bool was = checking_;
    checking_ = true;
    item->setData(0, kCheckRole, state);
    item->setCheckState(0, state == 1 ? Qt::Checked : state == 2 ? Qt::PartiallyChecked : Qt::Unchecked);
    checking_ = was;
}

namespace {
// Gives the state to the descendants at any depth but not to the item itself, which callers set
// separately because its state often differs.
void setBelow(TfrmAlrmCfg *d, QTreeWidgetItem *item, int state) {
    for (int i = 0; i < item->childCount(); ++i) {
        d->SetStoredCheck(item->child(i), state);
        setBelow(d, item->child(i), state);
    }
}
} // namespace

void TfrmAlrmCfg::FillZoneTree(QTreeWidgetItem *parent) {
    IJVParamPicker5 *picker = AlpHost().ParamPicker;
    int32_t count = 0;
    TPickerTreeItem *entries = nullptr;
    if (!picker || picker->EnumGroup(count, entries) != 0 || !entries)
        return;
    // The whole level is added before any descent, since the recursion calls EnumGroup again and
    // the entries array need not survive that.
    std::vector<QTreeWidgetItem *> added;
    for (int32_t i = 0; i < count; ++i) {
        const TPickerTreeItem &e = entries[i];
        // A group numbered 0 gets no item, and so its contents are not visited either.
        if (e.Type == gtGroup && e.Number == 0)
            continue;
        const QString name = platform::qFromCp1251(e.Name ? e.Name : "");
        auto *item = parent ? new QTreeWidgetItem(parent, {name}) : new QTreeWidgetItem(ElTrZones, {name});
        item->setData(0, kNumberRole, int(e.Number));
        item->setData(0, kTypeRole, int(e.Type));
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // Also makes the check box appear: Qt draws one only after a check state has been set, not
        // from the flag alone.
        SetStoredCheck(item, 0);
        item->setExpanded(true);
        added.push_back(item);
    }
    // The picker has a single current position. Each successful step down by name is matched by a
    // step back, otherwise the next sibling's name would be looked up inside the group just
    // visited. An item that cannot be entered stays without children.
    for (QTreeWidgetItem *item : added)
        if (picker->ChangeBrowsePos(1, item->text(0))) {
            FillZoneTree(item);
            picker->ChangeBrowsePos(0, QStringLiteral("0"));
        }
}

// Turns a click into a consistent tree state. Ticking an item stores 1 on it and marks what lies
// below as covered; clicking a ticked item clears it with its whole subtree. For example, a clear
// station under a clear root becomes 1 and its groups 2; a click on one of those groups is then
// undone, because the station above already includes it.
void TfrmAlrmCfg::ZoneClicked(QTreeWidgetItem *item) {
    const int stored = StoredCheck(item);
    const int lvl = level(item);
    if (lvl == 0) {
        if (stored == 1) {
            SetStoredCheck(item, 0);
            setBelow(this, item, 0);
        } else {
            SetStoredCheck(item, 1);
            setBelow(this, item, 2);
        }
    } else if (lvl <= 2) {
        const int parent = StoredCheck(item->parent());
        if (parent == 1 || parent == 2) {
            // Writing the old state back restores the mark that Qt flipped on the click. To
            // exclude a single group, the user has to untick the parent first.
            SetStoredCheck(item, stored); // undone
        } else if (stored == 1) {
            SetStoredCheck(item, 0);
            setBelow(this, item, 0);
        } else {
            SetStoredCheck(item, 1);
            // Below a station the groups become covered (2), while items below a group are shown
            // ticked like the group itself (1).
            setBelow(this, item, lvl == 1 ? 2 : 1);
        }
    } else {
        // CollectZones reads roots, stations and their direct children, so a mark at this depth
        // would have no effect and is cleared.
        SetStoredCheck(item, 0);
    }
    Something();
}

void TfrmAlrmCfg::CollectZones() {
    // Rebuilds both fields from the ticks, so the old contents go first. With the JLogic root
    // ticked, and under the other root only groups 1 and 3 of station 5, the result is AllGrAlarms
    // = 1 and one zone with StationID 5 and GroupIDs {1, 3}.
    object_->Zones.clear();
    object_->AllGrAlarms = 0;
    for (int r = 0; r < ElTrZones->topLevelItemCount(); ++r) {
        QTreeWidgetItem *root = ElTrZones->topLevelItem(r);
        const bool jlogic = root->data(0, kTypeRole).toInt() == gtJLogicRoot;
        if (StoredCheck(root) == 1) {
            // A ticked root is stored as a single bit and its stations are skipped, since the bit
            // already stands for them. Both roots ticked give 1 | 2 = 3.
            object_->AllGrAlarms |= jlogic ? 1 : 2;
            continue;
        }
        for (int s = 0; s < root->childCount(); ++s) {
            QTreeWidgetItem *station = root->child(s);
            const int st = StoredCheck(station);
            auto zone = std::make_unique<TAlpZone>();
            zone->StationID = station->data(0, kNumberRole).toInt();
            zone->IsJLogic = jlogic;
            // State 2 counts like 1 because both mean the whole station is included; the group
            // numbers are then not listed.
            if (st == 1 || st == 2) {
                zone->AllZones = true;
                object_->Zones.push_back(std::move(zone));
                continue;
            }
            for (int g = 0; g < station->childCount(); ++g) {
                const int gs = StoredCheck(station->child(g));
                if (gs == 1 || gs == 2)
                    zone->GroupIDs.push_back(station->child(g)->data(0, kNumberRole).toInt());
            }
            // A station without a ticked group leaves no entry; the unique_ptr frees the unused
            // zone.
            if (!zone->GroupIDs.empty())
                object_->Zones.push_back(std::move(zone));
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Columns

void TfrmAlrmCfg::FillColumnList() {
    // Row i shows Columns[i], and the other column methods rely on that match. Clearing also drops
    // the current item, so callers that need a selection set it again afterwards.
    VT->clear();
    for (int i = 0; i < 9; ++i) {
        auto *item = new QTreeWidgetItem(VT);
        item->setText(0, Columns[i].Visible ? QStringLiteral("✓") : QString());
        // The limit of 8 keeps a larger Content value inside the nine titles: 12 would show the
        // last one, "Текст".
        item->setText(1, QString::fromUtf8(kColumnTitles[std::min<int>(Columns[i].Content, 8)]));
        if (i % 2 == 0)
            for (int c = 0; c < 2; ++c)
                item->setBackground(c, QColor(0xEE, 0xEE, 0xFF));
    }
}

void TfrmAlrmCfg::ToggleColumn(int row) {
    // Also catches the -1 that indexOfTopLevelItem returns for an item it does not find.
    if (row < 0 || row >= 9)
        return;
    Columns[row].Visible = !Columns[row].Visible;
    VT->topLevelItem(row)->setText(0, Columns[row].Visible ? QStringLiteral("✓") : QString());
    Preview->ShowColumn(row);
    Something();
}

void TfrmAlrmCfg::ColumnHeaderClick() {
    // Cancel is the preselected answer, so that pressing Enter does not change nine columns by
    // accident.
    if (platform::askMessageBox(QStringLiteral("Внимание"),
                                QStringLiteral("Действительно изменить настройки для всех свойств?"),
                                platform::MessageIcon::Question, platform::MessageButtons::OkCancel, this,
                                platform::MessageAnswer::Cancel) != platform::MessageAnswer::Ok)
        return;
    // One confirmed click gives the columns the same visibility, and the next confirmed click the
    // opposite one, because ColumnToggle flips after each use.
    for (TAlpColumn &c : Columns)
        c.Visible = ColumnToggle;
    ColumnToggle = !ColumnToggle;
    // Remembered before the list is rebuilt, because FillColumnList loses the selection; with
    // nothing selected, the first row is used.
    const int current = VT->currentItem() ? VT->indexOfTopLevelItem(VT->currentItem()) : 0;
    FillColumnList();
    VT->setCurrentItem(VT->topLevelItem(current));
    Preview->ApplyColumns();
    Something();
}

void TfrmAlrmCfg::MoveColumn(int delta) {
    const int row = VT->currentItem() ? VT->indexOfTopLevelItem(VT->currentItem()) : -1;
    const int other = row + delta;
    // Stops a move past either end, and also the case without a selection, where row is -1.
    if (row < 0 || other < 0 || other >= 9)
        return;
    // Swaps whole entries, so visibility and the other settings travel with the column. With row 3
    // and delta -1, entries 3 and 2 change places and the selection follows to row 2, which lets
    // the user press the button again.
    std::swap(Columns[row], Columns[other]);
    FillColumnList();
    VT->setCurrentItem(VT->topLevelItem(other));
    Preview->ApplyColumns();
    Something();
}

// ---------------------------------------------------------------------------------------------
// Pictures, sounds, mimics

void TfrmAlrmCfg::ShowPicture(int index) {
    // The picture keeps its proportions inside the 48 by 48 frame: 96 by 48 pixels are drawn as 48
    // by 24.
    GlyphImages[index]->setPixmap(Pictures[index].isNull() ? QPixmap()
                                                             : QPixmap::fromImage(Pictures[index]).scaled(
                                                                   48, 48, Qt::KeepAspectRatio));
    // Follows the name and not the image, so a reference to a picture that could not be loaded can
    // still be removed.
    ClearGlyph[index]->setEnabled(!PictureNames[index].isEmpty());
}

bool TfrmAlrmCfg::CopyIntoProject(const QString &source, const QString &target) {
    // Answering No returns true, not false: the file already in the project is kept, and the
    // caller goes on with its name.
    if (QFileInfo::exists(target)) {
        if (platform::askMessageBox(QStringLiteral("Внимание"),
                                    QStringLiteral("Файл ") + target + QStringLiteral(" существует\nПереписать файл?"),
                                    platform::MessageIcon::Question, platform::MessageButtons::YesNo,
                                    this) == platform::MessageAnswer::No)
            return true;
    }
    // The folder is created first, and if that fails the copy is not attempted; either failure
    // leads to the message below.
    const bool ok = QDir().mkpath(QFileInfo(target).absolutePath()) &&
                    platform::replaceFileWithCopy(QFile::encodeName(source).toStdString(),
                                                  QFile::encodeName(target).toStdString());
    // Replaces whatever permissions the new file received: the owner may read and write, the group
    // and others may read.
    if (ok)
        QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                          QFileDevice::ReadOther);
    if (!ok)
        platform::showMessageBox(QStringLiteral("Ошибка !"),
                                 QStringLiteral("Не удалось скопировать файл ") + source + QStringLiteral("\n в файл ") +
                                     target,
                                 platform::MessageIcon::Error, platform::MessageButtons::Ok, this);
    return ok;
}

bool TfrmAlrmCfg::ChoosePicture(int index, const QString &file) {
    const QFileInfo chosen(file);
    const QString name = chosen.fileName();
    const QString folder = QFileInfo(imagesFolder()).absoluteFilePath();
    // canonicalFilePath resolves links and dots, so two spellings of one folder compare equal. It
    // returns an empty string for a path that does not exist, which is why the folder's existence
    // is tested as well.
    const bool inside = QFileInfo(chosen.absolutePath()).canonicalFilePath() == QFileInfo(folder).canonicalFilePath() &&
                        !folder.isEmpty() && QFileInfo::exists(folder);
    // A file already in the project folder is used in place; copying it would ask the user to
    // overwrite the file with itself.
    if (!inside && !CopyIntoProject(file, imagesFolder() + name))
        return false;
    QString error;
    const QImage image = platform::picture::readPicture(file, &error);
    if (image.isNull()) {
        Pictures[index] = QImage();
        ShowPicture(index);
        platform::showMessageBox(QStringLiteral("Ошибка !"), error.isEmpty() ? file : error,
                                 platform::MessageIcon::Error, platform::MessageButtons::Ok, this);
        return false;
    }
    Pictures[index] = image;
    // Only the bare file name is kept. FormShow and the button look it up under JVision/Images/
    // again, so the setting does not depend on where the picture was chosen.
    PictureNames[index] = name;
    ShowPicture(index);
    Something();
    return true;
}

bool TfrmAlrmCfg::ChooseSound(const QString &file) {
    const QFileInfo chosen(file);
    const QString name = chosen.fileName();
    const QString folder = soundsFolder();
    const bool inside = QFileInfo::exists(folder) &&
                        QFileInfo(chosen.absolutePath()).canonicalFilePath() == QFileInfo(folder).canonicalFilePath();
    if (!inside && !CopyIntoProject(file, folder + name))
        return false;
    // The name is missing from the list when the file has just been copied in; after overwriting
    // an existing file it is already there and must not appear twice.
    if (CBSounds->findText(name) < 0)
        CBSounds->addItem(name);
    CBSounds->setCurrentIndex(CBSounds->findText(name));
    // Called explicitly because setCurrentIndex emits nothing when the index stays the same, as
    // when the selected sound's file has just been replaced.
    Something();
    return true;
}

void TfrmAlrmCfg::FillSoundList() {
    CBSounds->clear();
    const QDir dir(soundsFolder());
    for (const QString &f : dir.entryList({QStringLiteral("*.wav")}, QDir::Files, QDir::Name))
        CBSounds->addItem(f);
}

void TfrmAlrmCfg::ShowMnemoNames() {
    auto show = [](const TGUID &g, QLabel *name, QLabel *id) {
        QString text;
        // Without the host's mimic dialog the name stays blank, while the GUID is still shown.
        if (AlpHost().MnemoDialog)
            AlpHost().MnemoDialog->GetFullMnemoName(g, text);
        name->setText(text);
        id->setText(g.toString());
        // Red marks a jump target that has not been chosen yet.
        const QString colour = g.isNull() ? QStringLiteral("color: #FF0000") : QStringLiteral("color: #000000");
        name->setStyleSheet(colour);
        id->setStyleSheet(colour);
    };
    show(JumpGuid, MnemoName, MnemoGuid);
    show(BtnGuid, BtnMnemoName, BtnMnemoGuid);
}

// ---------------------------------------------------------------------------------------------

void TfrmAlrmCfg::FormShow() {
    filling_ = true;
    if (IJVParamPicker5 *picker = AlpHost().ParamPicker) {
        // Puts the picker at its starting position, so the items that FillZoneTree(nullptr) adds
        // at the top level are the roots, whatever was browsed before.
        picker->ChangeBrowsePos(2, QStringLiteral("0"));
        FillZoneTree(nullptr);
    }
    // Ticks from the object.
    for (int r = 0; r < ElTrZones->topLevelItemCount(); ++r) {
        QTreeWidgetItem *root = ElTrZones->topLevelItem(r);
        const int type = root->data(0, kTypeRole).toInt();
        const bool jlogic = type == gtJLogicRoot;
        // The reverse of CollectZones: bit 1 ticks the JLogic root and bit 2 the passport root, so
        // a value of 3 ticks both.
        const bool rootTicked = (jlogic && (object_->AllGrAlarms & 1)) || (type == gtPasspRoot && (object_->AllGrAlarms & 2));
        if (rootTicked) {
            SetStoredCheck(root, 1);
            setBelow(this, root, 2);
            continue;
        }
        for (int s = 0; s < root->childCount(); ++s) {
            QTreeWidgetItem *station = root->child(s);
            const int id = station->data(0, kNumberRole).toInt();
            const TAlpZone *zone = nullptr;
            // Both the number and IsJLogic must match, since the same station number may occur
            // under either root. If several zones match, the last one is used.
            for (const auto &z : object_->Zones)
                if (z->StationID == id && z->IsJLogic == jlogic)
                    zone = z.get();
            if (!zone)
                continue;
            if (zone->AllZones) {
                SetStoredCheck(station, 1);
                setBelow(this, station, 2);
                continue;
            }
            for (int g = 0; g < station->childCount(); ++g) {
                QTreeWidgetItem *item = station->child(g);
                // The type is tested along with the number, so an item of another type that has
                // the same number is not ticked.
                if (item->data(0, kTypeRole).toInt() == gtController &&
                    std::find(zone->GroupIDs.begin(), zone->GroupIDs.end(), item->data(0, kNumberRole).toInt()) !=
                        zone->GroupIDs.end())
                    SetStoredCheck(item, 1);
            }
        }
    }
    // From here on the dialog edits its own copies; the object keeps its values until
    // ApplyToObject runs.
    Columns = object_->Columns;
    Fonts = {object_->font1, object_->font2, object_->tbl_font};
    for (int i = 0; i < 2; ++i)
        PictureNames[i] = object_->Images[i].FileName;
    JumpGuid = object_->JumpMnemo;
    BtnGuid = object_->BtnJumpMnemo;

    // Preview: five sample alarms.
    PreviewObject->tbl_font = object_->tbl_font;
    PreviewObject->DecPlace = object_->DecPlace;
    // Turns Unix milliseconds into a day count: 86400000 ms make one day, and 25569 days lie
    // between 30 December 1899 and 1 January 1970. Noon UTC on 2 January 1970 gives 1.5 + 25569 =
    // 25570.5.
    const double now = QDateTime::currentDateTime().toMSecsSinceEpoch() / 86400000.0 + 25569.0;
    for (int i = 0; i < 5; ++i) {
        auto a = std::make_unique<TAlpAlarm>();
        a->Id = i;
        a->Kind = 1;
        a->State = 1;
        a->Code = static_cast<uint8_t>(i + 1);
        a->Prior = static_cast<uint8_t>(5 - i);
        a->Time = now;
        a->Message = QStringLiteral("Пример аларма");
        a->Passp.Head = {0, 222, 0, 1};
        // Alternates the two value types so the preview shows both. Even rows are analog, for
        // example 12.345 × 3 = 37.035 for i = 2, with enough decimals to make a change of DecPlace
        // visible; odd rows carry text.
        if (i % 2 == 0) {
            a->Passp.ValueType = 1;
            setAnalogValue(a->Passp, 12.345f * (i + 1));
        } else {
            a->Passp.ValueType = 2;
            a->ValueText = i == 1 ? QStringLiteral("Включено") : QStringLiteral("Отлючено");
        }
        PreviewObject->Alarms.push_back(std::move(a));
    }
    Preview->Attach(PreviewObject.get());
    // Changes reported by the preview, like those of the other controls, go to Something() and
    // enable Apply.
    Preview->SetDesignMode([this] { Something(); });

    FillColumnList();
    VT->setCurrentItem(VT->topLevelItem(0));
    // setChecked does not emit idClicked, hence the direct call of RGViewClick below. Object types
    // other than flat button and table select id 0.
    RGView->button(object_->objtype == TAlp::otFlatBtn ? 1 : object_->objtype == TAlp::otTbl ? 2 : 0)->setChecked(true);
    RGViewClick();
    TreeView1->setCurrentItem(NavView);
    // Called directly because currentItemChanged does not fire if NavView was already the current
    // item.
    ShowPage(NavView);

    // Pictures: one that cannot be loaded leaves its image empty with a warning; its name stays.
    PictureWarnings.clear();
    for (int i = 0; i < 2; ++i) {
        Pictures[i] = QImage();
        if (!PictureNames[i].isEmpty()) {
            const QString path = alp::ProjectFile(QStringLiteral("JVision/Images/"), PictureNames[i]);
            if (!path.isEmpty())
                Pictures[i] = platform::picture::readPicture(path);
            if (Pictures[i].isNull())
                PictureWarnings << PictureNames[i];
        }
        ShowPicture(i);
        // Brings a stored value outside the four choices into range: 7 selects the last entry, -1
        // the first.
        LayoutCombos[i]->setCurrentIndex(std::clamp(object_->Images[i].Layout, 0, 3));
        SpacingSpins[i]->setValue(object_->Images[i].Spacing);
    }
    EditTexts[0]->setText(object_->text);
    EditTexts[1]->setText(object_->AlarmText);
    ChBSound->setChecked(object_->SoundType != TAlp::sttNone);
    (object_->SoundType == TAlp::sttCycly ? rb2 : rb1)->setChecked(true);
    // Set directly because toggled fires only on a change: for an object without sound the box was
    // unchecked from the start, so the handler would not run and these controls would stay
    // enabled. The two mimic groups and the size group are set below in the same way.
    rb1->setEnabled(ChBSound->isChecked());
    rb2->setEnabled(ChBSound->isChecked());
    enableGroup(SoundGroup, ChBSound->isChecked());
    RxSpinEditDec->setValue(object_->DecPlace);
    CBActiveAlrmOnly->setChecked(object_->active_alrm_only);
    CBMnemo->setChecked(object_->JumpOnAlarm);
    enableGroup(GBMnemo, object_->JumpOnAlarm);
    (object_->BtnJump ? RBShowMnemo : RBShowList)->setChecked(true);
    enableGroup(GBShowMnemo, object_->BtnJump);
    enableGroup(SizeGroup, !object_->BtnJump);
    ShowMnemoNames();
    FillSoundList();
    CBSounds->setCurrentIndex(CBSounds->findText(object_->SoundName));
    // The box says "hide" while the field says "show", so the value is inverted here and again in
    // ApplyToObject.
    CBStatusBar->setChecked(!object_->StatusBar);
    RGToolBar->button(std::clamp(object_->ToolBar, 0, 2))->setChecked(true);
    CBDblClick->setChecked(object_->DblClick);
    TblWidth->setValue(object_->wind_width);
    TblHeight->setValue(object_->wind_height);
    // The window that embeds the object sets its table view and table font itself, so neither can
    // be changed here.
    if (object_->Embedded) {
        for (QAbstractButton *b : RGView->buttons())
            b->setEnabled(false);
        TblFont->setEnabled(false);
    }
    filling_ = false;
    // A new object counts as changed from the start, so OK applies it even if the user touches
    // nothing.
    ChangedFlag = adding_;
    ApplyButton->setEnabled(adding_);
}

void TfrmAlrmCfg::ApplyToObject() {
    TAlp &o = *object_;
    // checkedId returns -1 when no button is checked; that case falls back to 0.
    o.objtype = static_cast<TAlp::TObjType>(std::max(0, RGView->checkedId()));
    o.font1 = Fonts[0];
    o.font2 = Fonts[1];
    o.tbl_font = Fonts[2];
    for (int i = 0; i < 2; ++i) {
        o.Images[i].FileName = PictureNames[i];
        o.Images[i].Spacing = SpacingSpins[i]->value();
        o.Images[i].Layout = LayoutCombos[i]->currentIndex();
    }
    o.text = EditTexts[0]->text();
    o.AlarmText = EditTexts[1]->text();
    o.SoundType = !ChBSound->isChecked() ? TAlp::sttNone : rb1->isChecked() ? TAlp::sttEvery : TAlp::sttCycly;
    o.SoundName = CBSounds->currentText();
    o.DecPlace = RxSpinEditDec->value();
    o.JumpOnAlarm = CBMnemo->isChecked();
    o.BtnJump = RBShowMnemo->isChecked();
    o.JumpMnemo = JumpGuid;
    o.BtnJumpMnemo = BtnGuid;
    o.StatusBar = !CBStatusBar->isChecked();
    o.ToolBar = std::max(0, RGToolBar->checkedId());
    o.DblClick = CBDblClick->isChecked();
    o.wind_height = TblHeight->value();
    o.wind_width = TblWidth->value();
    o.active_alrm_only = CBActiveAlrmOnly->isChecked();
    o.Columns = Columns;
    // Comes after the assignments, so the view is built from the new values, and before ShowState,
    // which needs the resulting button.
    o.BuildView();
    if (adding_ && !o.Embedded)
        o.SetDefaultBaseSize();
    o.ApplySize();
    // In table view there may be no button to refresh, hence the test.
    if (o.Button())
        o.Button()->ShowState(0);
    CollectZones();
    ApplyButton->setEnabled(false);
    ChangedFlag = true;
    if (adding_)
        setWindowTitle(QStringLiteral("Свойства объекта \"Список алармов\""));
}

bool TfrmAlrmCfg::Edit(TAlp *object, bool adding, int x, int y) {
    TfrmAlrmCfg dialog(object, adding);
    // Has to run before the warning below, because it fills PictureWarnings, and before exec,
    // because the constructor only creates the controls.
    dialog.FormShow();
    dialog.move(x + 2, y + 2);
    JVMOI::BringFormToDisplay(&dialog);
    if (!dialog.PictureWarnings.isEmpty())
        platform::showMessageBox(QStringLiteral("Внимание"),
                                 QStringLiteral("Не удалось загрузить рисунок: ") +
                                     dialog.PictureWarnings.join(QStringLiteral(", ")),
                                 platform::MessageIcon::Warning, platform::MessageButtons::Ok, &dialog);
    dialog.exec();
    // ChangedFlag decides the result, not the value from exec; the Cancel button clears the flag
    // before closing.
    return dialog.ChangedFlag;
}
