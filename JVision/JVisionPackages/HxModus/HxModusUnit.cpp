/*
 * Registers the viewer object with the host and implements its drawing, zoom menu and stored
 * properties. Registration first probes the control, then collects the host's services into the
 * global Host, which SetSDE_FileName and the property form read later. A file name is kept as
 * given in fileName_, while the resolved path goes to FileName, which paintEvent draws from. A
 * right click travels from the base control as a signal to the popup menu, whose items set Scale
 * by their index.
 */
#include "HxModusUnit.h"

#include "HxModusProp.h"

#include <QFileInfo>
#include <QIcon>
#include <QCursor>
#include <QMouseEvent>
#include <QPainter>

#include "Platform/Gdi/Gdi.h"

namespace hxmodus {

viewer::THost Host;
// Creating and at once destroying a parentless control is the whole test; an exception from the
// constructor means failure.
std::function<void()> ProbeControl = [] { THTSDEForm probe(nullptr); };

// Drops the services held in Host; after this, relative names have no project folder and load
// errors go to a message box.
void ReleaseHost() {
    Host = {};
}

// With a null host the services already in Host stay as they are and only the registration is
// done.
bool RegisterHxModusClass(TRegisterMOClassProc registerProc, TJVControl *host) {
    try {
        if (!viewer::ProbeControl(ProbeControl, QStringLiteral("Modus Viewer"), QStringLiteral("HxModus")))
            return false;
        if (host) {
            // A host that lacks a service leaves none of the previous host's.
            Host = {};
            // Collected in a local first, so Host receives either all four services or none of
            // them.
            viewer::THost h;
            h.OpenDialog = host->GetInterface<IJVOpenDialog>();
            if (!h.OpenDialog)
                return false;
            h.ProjectInfo = host->GetInterface<IJVProjectInfo>();
            if (!h.ProjectInfo)
                return false;
            h.LoadErrors = host->GetInterface<IJVMnemoLoadErrors>();
            if (!h.LoadErrors)
                return false;
            h.Transparency = host->GetInterface<IJVTransparency>();
            if (!h.Transparency)
                return false;
            Host = h;
        }
        if (!registerProc)
            return false;
        // The icon is passed by address and lives only until this function returns.
        QIcon icon(QStringLiteral(":/HxModus/icons/HxModusIcon.png"));
        return registerProc(TGUID::parse("{0E6680F6-E1FC-4C07-9FA4-7A63D239E2F4}"), &THxModus::staticMetaObject,
                            QStringLiteral("Modus Viewer"), QStringLiteral("Просмотрщик файлов формата Modus"), &icon,
                            QStringLiteral("Дополнительные"));
    } catch (...) {
        return false;
    }
}

} // namespace hxmodus

THTSDEForm::THTSDEForm(QWidget *owner) : TControl(owner) {}

void THTSDEForm::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    platform::gdi::PainterCanvas canvas(painter);
    namespace gdi = platform::gdi;
    canvas.SetBrush({platform::color::clWhite, gdi::BrushStyle::Solid});
    canvas.SetPen({platform::color::clGray, 1, gdi::PenStyle::Solid});
    canvas.Rectangle(0, 0, width(), height());
    // Without a path only the frame is drawn.
    if (FileName.isEmpty())
        return;
    gdi::Font font;
    font.Color = platform::color::clBlack;
    canvas.SetFont(font);
    canvas.SetBrushClear();
    const QString name = QFileInfo(FileName).fileName();
    const QString text = QStringLiteral("Файл формата Modus не может быть показан");
    canvas.TextRect(2, 2, width() - 2, height() - 2, 6, 6, name);
    // The second line starts 2 pixels below the name: with a text height of 13 it is drawn at y
    // 21.
    canvas.TextRect(2, 2, width() - 2, height() - 2, 6, 6 + canvas.TextHeight(name) + 2, text);
}

void THTSDEForm::mousePressEvent(QMouseEvent *event) {
    if (event->button() == Qt::RightButton) {
        // A right click ends here and is not passed to the base class; THxModus answers the signal
        // with its menu.
        Q_EMIT OnRightClick();
        return;
    }
    TControl::mousePressEvent(event);
}

THxModus::THxModus(QWidget *owner) : THTSDEForm(owner) {
    // The position in this table is the menu index that PopupMenuItemClick expects, so moving a
    // caption changes which zoom it selects.
    static const char *const captions[18] = {"По размеру окна", "-",     "6 %",   "9 %",   "12 %",  "18 %",
                                             "25 %",            "35 %",  "50 %",  "70 %",  "100 %", "140 %",
                                             "200 %",           "280 %", "400 %", "560 %", "800 %", "1100 %"};
    for (int i = 0; i < 18; ++i) {
        QAction *a = i == 1 ? popup_.addSeparator() : popup_.addAction(QString::fromUtf8(captions[i]));
        a->setText(QString::fromUtf8(captions[i]));
        a->setData(i); // the tag
        connect(a, &QAction::triggered, this, [this, i] { PopupMenuItemClick(i); });
    }
    connect(this, &THTSDEForm::OnRightClick, this, &THxModus::RightClick);
    resize(200, 200);
    AxBorderStyle = 0;
    Property38 = false;
    Scale = 0;
    FileName.clear();
    // The base class starts with both flags true; this call turns them off, so a new object has
    // neither bar.
    BeforeRestoreProperties();
}

THxModus::~THxModus() {
    Property38 = false;
}

void THxModus::RightClick() {
    popup_.popup(QCursor::pos());
}

void THxModus::PopupMenuItemClick(int index) {
    if (index == 0)
        FitToWindow();
    else if (index >= 2 && index <= 17) {
        // Index 10, the 100 % item, gives step 0; 6 % at index 2 gives -8 and 1100 % at index 17
        // gives 7. The separator at index 1 is ignored.
        Scale = index - 10;
        update();
    }
}

void THxModus::BeforeRestoreProperties() {
    SetSDE_StatusVisible(false);
    SetSDE_ToolbarVisible(false);
}

// A flag is listed only while it is true, because BeforeRestoreProperties resets both to false and
// a missing entry then reads as false. The file name is always listed.
void THxModus::GetStoredMOPropList(TMOPropList &list) {
    if (StatusVisible)
        list.AddProp(QStringLiteral("SDE_StatusVisible"), QStringLiteral("StatusVisible"));
    if (ToolbarVisible)
        list.AddProp(QStringLiteral("SDE_ToolbarVisible"), QStringLiteral("ToolbarVisible"));
    list.AddProp(QStringLiteral("SDE_FileName"), QStringLiteral("Имя файла"));
}

void THxModus::SetSDE_FileName(const QString &name) {
    setToolTip(QString());
    hint_.clear();
    // Kept exactly as given, even if the file is not found, so the getter returns the same name
    // that was set.
    fileName_ = name;
    QString full;
    if (!viewer::CheckFile(this, name, hxmodus::Host, QStringLiteral("Modus"), full, hint_)) {
        setToolTip(hint_);
        return;
    }
    // For an empty name the check succeeds with an empty path, which clears the drawing.
    FileName = full;
    update();
}

bool THxModus::ShowEditWindow(bool adding, int32_t x, int32_t y) {
    return hxmodus::ShowPropForm(this, adding, x, y);
}
