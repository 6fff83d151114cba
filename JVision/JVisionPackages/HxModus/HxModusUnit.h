#pragma once
// The Modus viewer object THxModus. Nothing reads Modus diagrams (.sde) here: THTSDEForm is a
// stand-in for the viewer control holding the members the object uses, and draws a plain frame
// with the file's base name and a line saying that the file cannot be shown.
#include "ViewerCommon.h"

#include <QMenu>

namespace hxmodus {
extern viewer::THost Host;
// The control the registration makes once to see that it can (tests replace it with one that fails).
extern std::function<void()> ProbeControl;
bool RegisterHxModusClass(TRegisterMOClassProc registerProc, TJVControl *host);
void ReleaseHost();
} // namespace hxmodus

class THTSDEForm : public TControl {
    Q_OBJECT
  public:
    explicit THTSDEForm(QWidget *owner);

    int AxBorderStyle = 1;
    QString FileName; // the full path shown; empty: nothing
    int Scale = 0;    // zoom step, 0 is 100 %
    bool ToolbarVisible = true;
    bool StatusVisible = true;
    bool Property38 = true; // the control's property with dispatch id 38
    // Fits the whole diagram into the control (the stand-in shows nothing it could fit).
    void FitToWindow() {}

  Q_SIGNALS:
    void OnRightClick();

  protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
};

class THxModus : public THTSDEForm, public IMOProperties_, public IMOProperties, public IMOAdjust {
    Q_OBJECT
    Q_INTERFACES(IMOProperties_ IMOProperties IMOAdjust)
    Q_PROPERTY(QString SDE_FileName READ GetSDE_FileName WRITE SetSDE_FileName)
    Q_PROPERTY(bool SDE_StatusVisible READ GetSDE_StatusVisible WRITE SetSDE_StatusVisible)
    Q_PROPERTY(bool SDE_ToolbarVisible READ GetSDE_ToolbarVisible WRITE SetSDE_ToolbarVisible)
  public:
    Q_INVOKABLE explicit THxModus(QWidget *owner);
    ~THxModus() override;

    QString GetSDE_FileName() const { return fileName_; }
    void SetSDE_FileName(const QString &name);
    bool GetSDE_StatusVisible() const { return StatusVisible; }
    void SetSDE_StatusVisible(bool v) {
        StatusVisible = v;
        update();
    }
    bool GetSDE_ToolbarVisible() const { return ToolbarVisible; }
    void SetSDE_ToolbarVisible(bool v) {
        ToolbarVisible = v;
        update();
    }

    void BeforeRestoreProperties() override;
    void GetPublishedMOPropList(TMOPropList &) override {}
    void GetStoredMOPropList(TMOPropList &list) override;
    void AfterRestoreProperties(bool) override {}
    void SetAdjustMode() override { Property38 = false; }
    bool ShowEditWindow(bool adding, int32_t x, int32_t y) override;
    void SetWorkMode() override {}

    QMenu *PopupMenu() { return &popup_; }
    void PopupMenuItemClick(int index);
    const QString &Hint() const { return hint_; }

  private:
    void RightClick();
    QMenu popup_;
    QString fileName_;
    QString hint_;
};
