/*
 * Edits the calendar and diagram settings of one journal. The first show loads the journal's
 * fields, sorts them into the combo boxes by data type and then applies the stored settings; OK
 * collects the controls into a planner_view_t and writes it, while Cancel writes nothing. Every
 * combo entry carries its field id as item data, so settings are matched by id and not by name or
 * position. All check boxes lead to updateEnabled, which derives the enabled state of the controls
 * from their ticks.
 */
#include "FormView.h"

#include "BuildProfile.h"
#include "DspField.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// The size policy makes the width independent of the entries, so a long field name cannot stretch
// the dialog; the minimum width keeps the box readable while it is empty.
QComboBox *fieldList(QWidget *parent, const char *name) {
    auto *c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    c->setMinimumWidth(200);
    c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    return c;
}

QCheckBox *check(QWidget *parent, const char *name, const QString &text) {
    auto *c = new QCheckBox(text, parent);
    c->setObjectName(QLatin1String(name));
    return c;
}

QSpinBox *spin(QWidget *parent, const char *name) {
    auto *s = new QSpinBox(parent);
    s->setObjectName(QLatin1String(name));
    // QSpinBox clamps what it is given. A stored period of 0 shows as 1, and OK then writes 1.
    s->setRange(1, 100);
    return s;
}

// The entry of the field with that id, or the first one.
void choose(QComboBox *c, int32_t id) {
    // findData gives -1 for an id that is not in the list. With entries 4 and 9 and a stored id
    // 12, entry 4 is chosen, and OK stores 4. Only an empty list is left without a choice.
    const int i = c->findData(id);
    c->setCurrentIndex(i >= 0 ? i : (c->count() > 0 ? 0 : -1));
}

// Gives -1 when nothing is chosen, so an empty list never yields the 0 that toInt() makes of
// missing data.
int32_t chosenId(const QComboBox *c) { return c->count() > 0 && c->currentIndex() >= 0 ? c->currentData().toInt() : -1; }

} // namespace

TFormView::TFormView(int32_t journalId, QWidget *parent)
    : QDialog(parent), journalId_(journalId), fields_(std::make_unique<fieldlist_t>()) {
    setObjectName(QStringLiteral("FormView"));
    setWindowTitle(QStringLiteral(" Настройка формы представления"));
    CBUse = check(this, "CBUse", QStringLiteral("Разрешить календарное представление записей журнала"));
    GBFields = new QGroupBox(QStringLiteral(" Настройка полей для календаря "), this);
    GBFields->setObjectName(QStringLiteral("GBFields"));
    QWidget *g = GBFields;
    CmbStart = fieldList(g, "CmbStart");
    CBEnd = check(g, "CBEnd", QStringLiteral("Конечная дата"));
    CmbEnd = fieldList(g, "CmbEnd");
    CBCaption = check(g, "CBCaption", QStringLiteral("Заголовок"));
    CmbCaption = fieldList(g, "CmbCaption");
    CBCaption2 = check(g, "CBCaption2", QString());
    CmbCaption2 = fieldList(g, "CmbCaption2");
    CmbText = fieldList(g, "CmbText");
    CBText2 = check(g, "CBText2", QString());
    CmbText2 = fieldList(g, "CmbText2");
    CBProgress = check(g, "CBProgress", QStringLiteral("Процент выполнения"));
    CmbProgress = fieldList(g, "CmbProgress");
    CBProject = check(g, "CBProject", QStringLiteral("Проекты"));
    CmbProject = fieldList(g, "CmbProject");
    LblPeriod = new QLabel(QStringLiteral("Кол-во дней отображения\nв диаграмме"), g);
    SpinPeriod = spin(g, "SpinPeriod");
    LblStep = new QLabel(QStringLiteral("Шаг пролистывания\nв диаграмме"), g);
    SpinStep = spin(g, "SpinStep");
    LblDirection = new QLabel(QStringLiteral("Даты в диаграмме:"), g);
    RBHorizontal = new QRadioButton(QStringLiteral("Горизонтальное"), g);
    RBHorizontal->setObjectName(QStringLiteral("RBHorizontal"));
    RBVertical = new QRadioButton(QStringLiteral("Вертикальное"), g);
    RBVertical->setObjectName(QStringLiteral("RBVertical"));
    // Radio buttons with the same parent exclude each other, so from here on exactly one of the
    // two is checked and reading RBHorizontal alone tells the direction.
    RBHorizontal->setChecked(true);

    auto *grid = new QGridLayout(GBFields);
    // The row advances by the r++ in the second call of each label and list pair. After eight
    // pairs r is 8, the row in which the diagram block spans both columns.
    int r = 0;
    grid->addWidget(new QLabel(QStringLiteral("Начальная дата"), g), r, 0);
    grid->addWidget(CmbStart, r++, 1);
    grid->addWidget(CBEnd, r, 0);
    grid->addWidget(CmbEnd, r++, 1);
    grid->addWidget(CBCaption, r, 0);
    grid->addWidget(CmbCaption, r++, 1);
    grid->addWidget(CBCaption2, r, 0, Qt::AlignRight);
    grid->addWidget(CmbCaption2, r++, 1);
    grid->addWidget(new QLabel(QStringLiteral("Текст"), g), r, 0);
    grid->addWidget(CmbText, r++, 1);
    grid->addWidget(CBText2, r, 0, Qt::AlignRight);
    grid->addWidget(CmbText2, r++, 1);
    grid->addWidget(CBProgress, r, 0);
    grid->addWidget(CmbProgress, r++, 1);
    grid->addWidget(CBProject, r, 0);
    grid->addWidget(CmbProject, r++, 1);
    auto *diagram = new QGridLayout;
    diagram->addWidget(LblPeriod, 0, 0);
    diagram->addWidget(SpinPeriod, 0, 1);
    diagram->addWidget(LblStep, 0, 2);
    diagram->addWidget(SpinStep, 0, 3);
    diagram->addWidget(LblDirection, 1, 0);
    auto *dirs = new QHBoxLayout;
    dirs->addWidget(RBHorizontal);
    dirs->addWidget(RBVertical);
    dirs->addStretch(1);
    diagram->addLayout(dirs, 1, 1, 1, 3);
    grid->addLayout(diagram, r, 0, 1, 2);
    grid->setColumnStretch(1, 1);

    BtnOk = new QPushButton(QStringLiteral("OK"), this);
    BtnOk->setObjectName(QStringLiteral("BtnOk"));
    BtnOk->setDefault(true);
    BtnCancel = new QPushButton(QStringLiteral("Отмена"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BtnOk);
    buttons->addWidget(BtnCancel);
    auto *v = new QVBoxLayout(this);
    v->addWidget(CBUse);
    v->addWidget(GBFields);
    v->addLayout(buttons);

    // One slot serves every box, because some controls depend on two or three ticks at once.
    for (QCheckBox *c : {CBUse, CBEnd, CBCaption, CBCaption2, CBText2, CBProgress, CBProject})
        connect(c, &QCheckBox::toggled, this, &TFormView::updateEnabled);
    connect(BtnOk, &QPushButton::clicked, this, &TFormView::okClicked);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    GBFields->setEnabled(false);
}

// Defined here because the unique_ptr needs the complete fieldlist_t to delete it.
TFormView::~TFormView() = default;

void TFormView::showEvent(QShowEvent *e) {
    // Loading only once keeps the user's unsaved changes when the dialog is hidden and shown
    // again. It comes before the base call, so the controls are filled by the time the event is
    // passed on.
    if (!loaded_)
        LoadSettings();
    QDialog::showEvent(e);
}

void TFormView::LoadSettings() {
    // The combo boxes are not cleared below, so a second run would add every field again;
    // showEvent tests this flag to prevent that.
    loaded_ = true;
    GBFields->setEnabled(false);
    fields_->Clear();
    fields_->UseUserSettings = true;
    // After the error is shown, loading goes on with whatever entries the list holds. The lists
    // may then be empty, which choose() and chosenId() allow for.
    if (fields_->Load(journalId_) == 2)
        journaldb::showError(fields_->ErrorText);
    for (TDspField *f : fields_->Fields) {
        if (!f)
            continue;
        const QString name = QString::fromStdString(f->Name);
        const QVariant id(f->Id);
        // Types 8 and 10 go into the progress list and no other. Types 12 and 35 go into both date
        // lists and also into the five general ones, and the remaining types into the general ones
        // alone. So a field of type 12 appears in seven lists, and one of type 8 in a single list.
        if (f->DataType == 8 || f->DataType == 10) {
            CmbProgress->addItem(name, id);
            continue;
        }
        if (f->DataType == 12 || f->DataType == 35) {
            CmbStart->addItem(name, id);
            CmbEnd->addItem(name, id);
        }
        for (QComboBox *c : {CmbCaption, CmbText, CmbCaption2, CmbText2, CmbProject})
            c->addItem(name, id);
    }
    planner_view_t v;
    calendar::ReadPlannerView(v, journalId_);
    // The lists must be filled before this, since choose() searches their entries.
    choose(CmbStart, v.start.id);
    choose(CmbEnd, v.end.id);
    choose(CmbCaption, v.caption.id);
    choose(CmbText, v.text.id);
    choose(CmbProgress, v.progress.id);
    choose(CmbCaption2, v.caption2.id);
    choose(CmbText2, v.text2.id);
    choose(CmbProject, v.project.id);
    // These ticks call updateEnabled through their signals, but it stops early as long as CBUse is
    // unticked. CBUse is therefore set last, when all the others are in place.
    CBEnd->setChecked(v.end.use);
    CBCaption->setChecked(v.caption.use);
    CBProgress->setChecked(v.progress.use);
    CBCaption2->setChecked(v.caption2.use);
    CBText2->setChecked(v.text2.use);
    CBProject->setChecked(v.project.use);
    SpinPeriod->setValue(v.period);
    SpinStep->setValue(v.step);
    (v.direction == 1 ? RBVertical : RBHorizontal)->setChecked(true);
    CBUse->setChecked(v.use);
    // The toggled signal comes only on a real change, so with v.use false nothing may have been
    // emitted; this call settles the state in every case.
    updateEnabled();
}

void TFormView::updateEnabled() {
    const bool on = CBUse->isChecked();
    GBFields->setEnabled(on);
    // Disabling the group box already disables everything in it. The single states may go stale
    // meanwhile, because ticking CBUse runs this again and sets them.
    if (!on)
        return;
    CmbEnd->setEnabled(CBEnd->isChecked());
    CmbCaption->setEnabled(CBCaption->isChecked());
    CBCaption2->setEnabled(CBCaption->isChecked());
    // The second caption needs both ticks, since it depends on the first. Unticking CBCaption only
    // greys CBCaption2 and leaves its tick in place.
    CmbCaption2->setEnabled(CBCaption->isChecked() && CBCaption2->isChecked());
    CmbProgress->setEnabled(CBProgress->isChecked());
    CmbText2->setEnabled(CBText2->isChecked());
    const bool projects = CBProject->isChecked();
    // The list type is spelled out because the pointers have different widget types, from which
    // the compiler could not deduce a common one.
    for (QWidget *w : std::initializer_list<QWidget *>{CmbProject, SpinPeriod, LblPeriod, SpinStep, LblStep, LblDirection,
                                                        RBHorizontal, RBVertical})
        w->setEnabled(projects);
}

// Disabled controls are read as well, so an option that is switched off keeps its field. With
// CBEnd unticked and field 15 chosen, v.end holds false and 15, and the next load offers field 15
// again.
planner_view_t TFormView::CollectSettings() const {
    planner_view_t v;
    v.use = CBUse->isChecked();
    v.start.id = chosenId(CmbStart);
    v.end = {CBEnd->isChecked(), chosenId(CmbEnd), -1};
    v.caption = {CBCaption->isChecked(), chosenId(CmbCaption), -1};
    v.text.id = chosenId(CmbText);
    v.progress = {CBProgress->isChecked(), chosenId(CmbProgress), -1};
    v.caption2 = {CBCaption2->isChecked(), chosenId(CmbCaption2), -1};
    v.text2 = {CBText2->isChecked(), chosenId(CmbText2), -1};
    v.project = {CBProject->isChecked(), chosenId(CmbProject), -1};
    v.period = SpinPeriod->value();
    v.step = SpinStep->value();
    // Only 0 and 1 are written. Loading takes 1 as vertical and any other value as horizontal.
    v.direction = RBHorizontal->isChecked() ? 0 : 1;
    return v;
}

void TFormView::okClicked() {
    // The dialog closes with OK also when the write failed (the error was shown).
    calendar::WritePlannerView(CollectSettings(), journalId_);
    accept();
}
