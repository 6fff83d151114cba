// The analysis program of the demo, driven as a person would: the same program as LoadAnalyzer,
// with a driver that types DEMO_ADMIN_PASSWORD into the rights library's login, prints the
// metering API record the journal database package handed over and the energy structure, chooses
// the first metering point linked to a journal record, asks "Новый график" for its meter
// readings of yesterday and today (what the meter poller stores), photographs the main window with the chart into DEMO_LOADANALYZER_SHOT
// and asks the program to end (SIGTERM). Exit code 3 when the chart did not come.
#include "ASCUEaddonUnit.h"
#include "DlgNewChart.h"
#include "DatePickerEdit.h"
#include "DutyDbAccessUnit.h"
#include "FmMain.h"
#include "FmView.h"
#include "VTAscue.h"

#include "Platform/Firebird/Firebird.h"

#include <QApplication>
#include <QDate>
#include <QDialog>
#include <QLineEdit>
#include <QMdiArea>
#include <QTimer>
#include <QToolButton>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>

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
            // The meter readings of one point, yesterday and today.
            for (QAction *a : {dlg->ActTbl, dlg->ActOne})
                if (!a->isChecked())
                    dlg->Click(a);
            dlg->DTP2->setDate(QDate::currentDate());
            dlg->DTP1->setDate(QDate::currentDate().addDays(-1));
            say("new-chart dialog \"" + dlg->windowTitle().toStdString() + "\": meter readings, " +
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
        QTimer::singleShot(1500, FrmMain, [chart] {
            const char *shot = std::getenv("DEMO_LOADANALYZER_SHOT");
            if (shot && *shot) {
                const bool saved = FrmMain->grab().save(QString::fromUtf8(shot));
                say(std::string(saved ? "screenshot " : "could not write the screenshot ") + shot);
            }
            end(chart->NoData() ? 3 : 0);
        });
    });
    t->start(100);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(drive)
