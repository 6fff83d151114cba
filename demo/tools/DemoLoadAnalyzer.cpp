// The analysis program of the demo, driven as a person would: the same program as LoadAnalyzer,
// with a driver that types DEMO_ADMIN_PASSWORD into the rights library's login, prints the
// metering API record the journal database package handed over and the energy structure, chooses
// the first metering point linked to a journal record, asks "Новый график" for its half-hour
// profile of active power of yesterday and today (the half-hours the meter poller stored), prints
// the chart's series and their values, photographs the main window with the chart into
// DEMO_LOADANALYZER_SHOT and asks the program to end (SIGTERM). Exit code 3 when the chart did not
// come or shows no values.
#include "ASCUEaddonUnit.h"
#include "DlgNewChart.h"
#include "DatePickerEdit.h"
#include "DutyDbAccessUnit.h"
#include "FmMain.h"
#include "FmView.h"
#include "VTAscue.h"

#include "Platform/Chart/Chart.h"
#include "Platform/FileTime.h"
#include "Platform/Firebird/Firebird.h"

#include <QApplication>
#include <QDate>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

void say(const std::string &line) {
    std::printf("DemoLoadAnalyzer: %s\n", line.c_str());
    std::fflush(stdout);
}

void printStructure(TVTAscue *tree, TAscueNode *node, int depth) {
    tree->InitNode(node);
    for (const auto &c : node->Children) {
        std::string line(static_cast<size_t>(depth) * 2, ' ');
        line += tree->Model()->displayText(c.get(), 0).toStdString();
        if (tree->IsTU(c.get()))
            line += c->Data.ObjLink > 0 ? " (точка учета, запись " + std::to_string(c->Data.ObjLink) + ")"
                                        : " (точка учета без записи)";
        say("  " + line);
        if (depth < 4)
            printStructure(tree, c.get(), depth + 1);
    }
}

TAscueNode *firstLinkedPoint(TVTAscue *tree, TAscueNode *node) {
    tree->InitNode(node);
    for (const auto &c : node->Children) {
        if (tree->IsTU(c.get()) && c->Data.ObjLink > 0)
            return c.get();
        if (TAscueNode *n = firstLinkedPoint(tree, c.get()))
            return n;
    }
    return nullptr;
}

// The chart's series (the base line left out): their values, the first and the last ones; the
// number of values of all of them.
int printSeries(TFrmViewData *chart) {
    int total = 0;
    for (int i = 0; chart->Chart && i < chart->Chart->seriesCount(); ++i) {
        const platform::chart::ChartSeries *s = chart->Chart->series(i);
        if (s == chart->BaseLine)
            continue;
        std::vector<int> at;
        double lo = 0, hi = 0;
        for (int k = 0; k < s->count(); ++k)
            if (!s->data().isNull(k)) {
                const double y = s->data().y(k);
                lo = at.empty() ? y : std::min(lo, y);
                hi = at.empty() ? y : std::max(hi, y);
                at.push_back(k);
            }
        if (at.empty() && s->title().isEmpty())
            continue; // the unused series of the reverse direction
        total += int(at.size());
        const auto point = [&](int k) {
            return platform::qDateTimeFromDateTime(s->data().x(k)).toString("dd.MM hh:mm").toStdString() + " " +
                   QString::number(s->data().y(k), 'f', 2).toStdString();
        };
        std::string line = "series \"" + s->title().toStdString() + "\": " + std::to_string(at.size()) + " values";
        if (!at.empty()) {
            line += ", " + QString::number(lo, 'f', 2).toStdString() + " to " +
                    QString::number(hi, 'f', 2).toStdString() + "; first:";
            for (size_t j = 0; j < at.size() && j < 3; ++j)
                line += " " + point(at[j]) + (j + 1 < std::min<size_t>(at.size(), 3) ? "," : "");
            line += "; last:";
            for (size_t j = at.size() > 3 ? at.size() - 3 : 0; j < at.size(); ++j)
                line += " " + point(at[j]) + (j + 1 < at.size() ? "," : "");
        }
        say(line);
    }
    return total;
}

enum class Stage { Login, Window, Dialog, Chart, Done };

void end(int code) {
    if (code == 0) {
        std::raise(SIGTERM);
        return;
    }
    if (FrmMain)
        FrmMain->CloseWithoutQuestion();
    QCoreApplication::exit(code);
}

void drive() {
    auto *t = new QTimer(QCoreApplication::instance());
    auto stage = std::make_shared<Stage>(Stage::Login);
    auto ticks = std::make_shared<int>(0);
    QObject::connect(t, &QTimer::timeout, [t, stage, ticks] {
        // One minute for the whole way.
        if (++*ticks > 600 && *stage != Stage::Done) {
            say("no chart within a minute");
            *stage = Stage::Done;
            t->stop();
            end(3);
            return;
        }
        auto *modal = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (modal && std::string(modal->metaObject()->className()) == "zuzudaz::LoginDialog") {
            const char *password = std::getenv("DEMO_ADMIN_PASSWORD");
            for (QLineEdit *e : modal->findChildren<QLineEdit *>())
                if (e->echoMode() == QLineEdit::Password)
                    e->setText(QString::fromUtf8(password ? password : ""));
            say("logged in at the rights library's window \"" + modal->windowTitle().toStdString() + "\"");
            modal->accept();
            return;
        }
        if (auto *dlg = qobject_cast<TFrmNewChart *>(modal)) {
            // The half-hour profile of active power of one point, yesterday and today.
            for (QAction *a : {dlg->ActPrf, dlg->ActOne, dlg->ActHhr, dlg->ActA, dlg->ActPrfPrf})
                if (!a->isChecked())
                    dlg->Click(a);
            dlg->DTP2->setDate(QDate::currentDate());
            dlg->DTP1->setDate(QDate::currentDate().addDays(-1));
            std::string choice;
            for (QLabel *l : {dlg->LblDataKind, dlg->LblDataGrp, dlg->LblDataPrd, dlg->LblEnergy, dlg->LblPrf})
                if (!l->text().isEmpty())
                    choice += (choice.empty() ? "" : ", ") + l->text().toStdString();
            say("new-chart dialog \"" + dlg->windowTitle().toStdString() + "\": " + choice + ", " +
                dlg->DTP1->date().toString("dd.MM.yyyy").toStdString() + " - " +
                dlg->DTP2->date().toString("dd.MM.yyyy").toStdString() + ", \"Готово\"");
            dlg->BtnOk->click();
            *stage = Stage::Chart;
            return;
        }
        // Any other window (the waiting window of a query) is left to itself.
        if (modal)
            return;
        if (!FrmMain || !FrmMain->isVisible())
            return;
        if (*stage == Stage::Login) {
            *stage = Stage::Window;
            say("main window \"" + FrmMain->windowTitle().toStdString() + "\"");
            using namespace DutyDbAccess;
            const bool bound = INITIALIZE && SELECTRECORD && GETRECORDINFO && SHOWRECORDINFO && DEINITIALIZE &&
                               INITIALIZEDUTYASCUE && GETDUTYASCUEAPI;
            say("package " + DutyDbAccessPath() + (bound ? ": its seven entries bound" : ": entries missing"));
            auto *db = static_cast<fb::Attachment *>(DispAPI.IBDBDisp);
            say(std::string("API record from DutyDbAccess.so: journal database ") + (db ? db->database() : "none") +
                ", archive reader " + (DispAPI.GetDBParamsDataUTC ? "bound" : "missing") + ", record texts " +
                (DispAPI.GetRecFieldValue ? "bound" : "missing") + ", record window " +
                (DispAPI.ShowDocRecord ? "bound" : "missing"));
            say("energy structure:");
            printStructure(FrmMain->Tree, FrmMain->Tree->Model()->root(), 0);
            TAscueNode *point = firstLinkedPoint(FrmMain->Tree, FrmMain->Tree->Model()->root());
            if (!point) {
                say("no metering point linked to a journal record");
                *stage = Stage::Done;
                end(3);
                return;
            }
            FrmMain->Tree->clearSelection();
            FrmMain->Tree->FocuseNode(point);
            FrmMain->ActionListUpdate();
            say("chose \"" + FrmMain->Tree->Model()->displayText(point, 0).toStdString() + "\", \"" +
                FrmMain->ActNewChart->text().toStdString() + "\"");
            *stage = Stage::Dialog;
            QTimer::singleShot(0, FrmMain, [] { FrmMain->ActNewChart->trigger(); });
            return;
        }
        if (*stage != Stage::Chart)
            return;
        auto *chart = qobject_cast<TFrmViewData *>(FrmMain->TopChild());
        if (!chart)
            return;
        *stage = Stage::Done;
        t->stop();
        const int rows = chart->Tree ? chart->Tree->model()->rowCount() : 0;
        say("chart window \"" + chart->windowTitle().toStdString() + "\": " + std::to_string(rows) + " rows" +
            (chart->NoData() ? ", no data" : ""));
        const int values = printSeries(chart);
        QTimer::singleShot(1500, FrmMain, [chart, values] {
            const char *shot = std::getenv("DEMO_LOADANALYZER_SHOT");
            if (shot && *shot) {
                const bool saved = FrmMain->grab().save(QString::fromUtf8(shot));
                say(std::string(saved ? "screenshot " : "could not write the screenshot ") + shot);
            }
            end(chart->NoData() || values == 0 ? 3 : 0);
        });
    });
    t->start(100);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(drive)
