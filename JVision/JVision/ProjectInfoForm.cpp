/*
 * Fills a window with one table of captions and values: facts about the open project and counts of
 * its mimics, written once, and the state of the current mimic's two polling groups, rewritten
 * each second. The constructor appends the rows in a fixed order and remembers where the group
 * rows begin; RefreshStatistics then finds them by offset from that row, so the two must be
 * changed together. If there is no current mimic when the window opens, the group rows are not
 * made and the refresh does nothing.
 */
#include "ProjectInfoForm.h"

#include "AcqSrvClntDLL.h"
#include "DialogUtils.h"
#include "Globals.h"
#include "Mnemo.h"
#include "MnemoList.h"
#include "ProjectOptions.h"

#include "Platform/Format/Format.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
constexpr int kFastPeriod = 20;
// The address of the application object as a number, the first argument of GETINFOOPROS; it stays
// the same for the whole run.
intptr_t appWindow() {
    return reinterpret_cast<intptr_t>(QCoreApplication::instance());
}
QString integer(qint64 v) {
    return QString::fromStdString(platform::format::formatFloat("0", double(v)));
}
} // namespace

// Whole seconds and the remainder: 1500 gives "1 сек 500 мсек", 20 gives "0 сек 20 мсек".
QString PollCycleText(int ms) {
    return integer(ms / 1000) + QStringLiteral(" сек ") + integer(ms % 1000) + QStringLiteral(" мсек");
}

TProjectInfoForm::TProjectInfoForm(QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("ProjectInfoForm"));
    setWindowTitle(QStringLiteral("Информация о проекте"));
    resize(480, 470);
    auto *outer = new QVBoxLayout(this);
    InfoList = new QTableWidget(0, 2, this);
    InfoList->setObjectName(QStringLiteral("InfoList"));
    InfoList->horizontalHeader()->hide();
    InfoList->verticalHeader()->hide();
    InfoList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    InfoList->setShowGrid(true);
    InfoList->setColumnWidth(0, 210);
    InfoList->horizontalHeader()->setStretchLastSection(true);
    InfoList->verticalHeader()->setDefaultSectionSize(18);
    outer->addWidget(InfoList);
    auto *buttons = new QHBoxLayout;
    OkButton = new QPushButton(QStringLiteral("ОК"), this);
    OkButton->setObjectName(QStringLiteral("OkButton"));
    OkButton->setDefault(true);
    buttons->addStretch();
    buttons->addWidget(OkButton);
    buttons->addStretch();
    outer->addLayout(buttons);
    connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);
    jv::applyTranslucency(this);
    jv::makeDraggable(this);

    const jv::TProgramState &p = jv::Program();
    int all = 0, popUp = 0, engineering = 0, loaded = 0, loadedPopUp = 0, loadedNever = 0;
    // The flags add up as 0 or 1, so the lines overlap: a mimic that is both pop-up and
    // engineering raises both counts while the total grows by one.
    for (int i = 0; i < MnemoList().Count(); ++i) {
        const TMnemo *m = MnemoList().Item(i);
        ++all;
        popUp += m->PopUp;
        engineering += m->Engineering;
        if (m->IsLoaded()) {
            ++loaded;
            loadedPopUp += m->PopUp;
            loadedNever += m->NeverUnload;
        }
    }
    addRow(QStringLiteral("Наименование проекта"), p.ProjectName);
    addRow(QStringLiteral("Файл проекта"), p.ProjectFile);
    addRow(QStringLiteral("Текущий пользователь"), p.DisplayedUserName);
    addRow({});
    addRow(QStringLiteral("Всего мнемосхем"), integer(all));
    addRow(QStringLiteral("   всплывающих"), integer(popUp));
    addRow(QStringLiteral("   инженерных"), integer(engineering));
    addRow(QStringLiteral("Загружено мнемосхем"), integer(loaded));
    addRow(QStringLiteral("   всплывающих"), integer(loadedPopUp));
    addRow(QStringLiteral("   невыгружаемых"), integer(loadedNever));
    addRow({});
    if (TMnemo *m = CurrentMnemo()) {
        addRow(QStringLiteral("Текущая мнемосхема"),
               m->Name +
                   (m->Comments.isEmpty() ? QString() : QStringLiteral(" (") + m->Comments + QStringLiteral(")")));
        addRow(QStringLiteral("   объектов на мнемосхеме"), integer(qint64(m->Objects.size())));
        groupRow_ = InfoList->rowCount();
        // The normal group comes first and the fast one second, four rows each; RefreshStatistics
        // relies on this order and on that row count. With groupRow_ at 13 the fast group starts
        // at row 17.
        for (int period : {int(ProjectOptions().PollingPeriod), kFastPeriod}) {
            addRow(QStringLiteral("   Группа опроса (") + integer(period) + QStringLiteral(" мсек)"));
            addRow(QStringLiteral("      параметров"));
            addRow(QStringLiteral("      длина цикла опроса"));
            addRow(QStringLiteral("      ошибок"));
        }
    }
    // The first tick of the timer comes only after a second, so the rows are filled once by hand.
    RefreshStatistics();
    Timer.setInterval(1000);
    connect(&Timer, &QTimer::timeout, this, [this] { RefreshStatistics(); });
    Timer.start();
}

void TProjectInfoForm::addRow(const QString &caption, const QString &value) {
    const int r = InfoList->rowCount();
    InfoList->insertRow(r);
    InfoList->setItem(r, 0, new QTableWidgetItem(caption));
    InfoList->setItem(r, 1, new QTableWidgetItem(value));
}

void TProjectInfoForm::setValue(int row, const QString &value) {
    InfoList->item(row, 1)->setText(value);
}

// A row past the end gives an empty string, here and in Value.
QString TProjectInfoForm::Caption(int row) const {
    return row < InfoList->rowCount() ? InfoList->item(row, 0)->text() : QString();
}
QString TProjectInfoForm::Value(int row) const {
    return row < InfoList->rowCount() ? InfoList->item(row, 1)->text() : QString();
}

void TProjectInfoForm::RefreshStatistics() {
    TMnemo *m = CurrentMnemo();
    if (!m || groupRow_ < 0)
        return;
    const int32_t groups[2] = {m->NormalGroup, m->FastGroup};
    for (int g = 0; g < 2; ++g) {
        const int r = groupRow_ + g * 4;
        // Old figures are wiped first, so a group that cannot be asked this time shows blanks
        // instead of numbers from an earlier second.
        for (int i = 0; i < 4; ++i)
            setValue(r + i, {});
        // A negative number means that the mimic has no such group; its header row says so and the
        // three rows below stay blank.
        if (groups[g] < 0) {
            setValue(r, QStringLiteral("не создана"));
            continue;
        }
        if (!AcqSrvClntDLL::Bound() || !AcqSrvClntDLL::GETINFOOPROS)
            continue;
        int32_t cycle = 0, count = 0, errors = 0;
        if (AcqSrvClntDLL::GETINFOOPROS(appWindow(), groups[g], &cycle, &count, &errors) >= 0) {
            setValue(r + 1, integer(count));
            setValue(r + 2, PollCycleText(cycle));
            setValue(r + 3, integer(errors));
        }
    }
}

void ShowProjectInfo() {
    // The form is local, so its timer ends with it as soon as exec returns.
    TProjectInfoForm form(QApplication::activeWindow());
    form.exec();
}
