// The main window's commands that open the dialogs: options, alarm colours, project information,
// print, mimic properties, palette set-up.
#include "AlarmColorsForm.h"
#include "Globals.h"
#include "MOClasses.h"
#include "MainForm.h"
#include "Mnemo.h"
#include "MnemoPrintForm.h"
#include "ObjectPalette.h"
#include "OptionsForm.h"
#include "PopUpMnemo.h"
#include "ProjectInfoForm.h"
#include "ProjectOptions.h"
#include "ProjectTree.h"

#include "CommonUnits/Darivevode.h"
#include "CommonUnits/EventsDll.h"

#include <QAction>
#include <QScrollArea>
#include <QScrollBar>
#include <QTreeWidget>

// Must run once, after the actions exist: a second call would connect every handler again and open
// each dialog twice. The handlers test swallowed() first, so a swallowed command has no effect at
// all.
void TMainForm::wireDialogCommands() {
    connect(OptionsAction, &QAction::triggered, this, [this] {
        if (swallowed() || !Sh_CheckAction("EditMode", 0, 1))
            return;
        if (ShowOptionsDialog())
            EventsDLL::AddEvent(jv::Program().AdjustGroup, "Изменены параметры программы", Sh_GetUserName(), 0);
    });
    connect(AlarmColorsAction, &QAction::triggered, this, [this] {
        // The options are written only after the dialog answers true and with a project open.
        if (!swallowed() && AdjustAlarmColors(this) && jv::Program().ProjectOpen)
            WriteProjectOptions(false);
    });
    connect(ProjectInfoAction, &QAction::triggered, this, [this] {
        if (!swallowed())
            ShowProjectInfo();
    });
    connect(PrintAction, &QAction::triggered, this, [this] {
        if (swallowed())
            return;
        // An active pop-up mimic goes before the current one and is printed whole, from its corner
        // at 0, 0.
        for (TPopUpMnemoForm *p : PopUpMnemoList())
            if (p->isActiveWindow() && p->Mnemo()) {
                PrintMnemo(p->Mnemo(), 0, 0, p->Mnemo()->height(), p->Mnemo()->width());
                return;
            }
        TMnemo *m = CurrentMnemo();
        if (!m)
            return;
        const QSize view = ScrollBox->viewport()->size();
        // Prints the visible part: the scroll positions give the corner, then height comes before
        // width. In a viewport 700 high, a mimic of 1000 prints 700 and one of 500 prints 500.
        PrintMnemo(m, ScrollBox->horizontalScrollBar()->value(), ScrollBox->verticalScrollBar()->value(),
                   std::min(m->height(), view.height()), std::min(m->width(), view.width()));
    });
    connect(MnemoPropAction, &QAction::triggered, this, [this] {
        if (!swallowed() && jv::Program().AdjustMode && ProjectTreeForm())
            ProjectTreeForm()->PropActionExecute(true);
    });
    connect(PaletteSetupAction, &QAction::triggered, this, [this] {
        // The dialog is the last operand, so it opens only in set-up mode; when it answers false,
        // menus and palette stay as they are.
        if (swallowed() || !jv::Program().AdjustMode || !AdjustObjectPalette())
            return;
        if (MOClassListHooks().rebuildInsertMenus)
            MOClassListHooks().rebuildInsertMenus();
        if (ObjectPaletteForm())
            ObjectPaletteForm()->Fill();
    });
    UpdateDialogCommands();
}

void TMainForm::UpdateDialogCommands() {
    const bool open = jv::Program().ProjectOpen;
    OptionsAction->setEnabled(open);
    AlarmColorsAction->setEnabled(open);
    ProjectInfoAction->setEnabled(open);
    PrintAction->setEnabled(CurrentMnemo() != nullptr);
    PaletteSetupAction->setEnabled(jv::Program().AdjustMode);
    // The palette window may not exist yet at an earlier call, so each call tries again, and
    // contains() keeps the action from being added twice.
    if (TObjectPaletteForm *p = ObjectPaletteForm())
        if (!p->TreeView->actions().contains(PaletteSetupAction))
            p->TreeView->addAction(PaletteSetupAction);
    MnemoPropAction->setEnabled(jv::Program().AdjustMode && CurrentMnemo() != nullptr);
}
