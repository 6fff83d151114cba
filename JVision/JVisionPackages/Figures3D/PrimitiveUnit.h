/*
 * Declares the widget class through which a host loads, sizes, edits and runs the object, each
 * task having its own interface. Property setters and the XML reader only change Options and
 * Figures; a separate render step turns them into the stored picture. The usual path is to restore
 * the data, call AfterRestoreProperties, enter a mode, register the passport and then deliver its
 * states. The accessors without a setter expose the current picture, hint and status for
 * inspection.
 */
#pragma once
// The 3-D primitive TFigures3DBase: a still picture of one of ten simple figures, rendered off
// screen, optionally switched by a discrete passport between up to three figure descriptions and
// an error picture.
#include "MainFigures3D.h"

#include <QImage>

// TControl stands first among the bases, as Qt requires for the QObject-derived one; the
// interfaces after it must also be listed in Q_INTERFACES so that qobject_cast finds them.
class TFigures3DBase : public TControl,
                       public IMOProperties,
                       public IMOXMLSaveRestore,
                       public IMOMovingObject,
                       public IMOChangePassp,
                       public IMOPassp,
                       public IMOResize,
                       public IMOAdjust {
    Q_OBJECT
    Q_INTERFACES(IMOProperties IMOXMLSaveRestore IMOMovingObject IMOChangePassp IMOPassp IMOResize IMOAdjust)
    Q_PROPERTY(TPasspHeadObject *PasspHead READ PasspHeadObject)
    Q_PROPERTY(TColor AdOptsLightAmb READ AdOptsLightAmb WRITE SetAdOptsLightAmb)
    Q_PROPERTY(TColor AdOptsLightDif READ AdOptsLightDif WRITE SetAdOptsLightDif)
    Q_PROPERTY(float F1LightPositinX READ F1LightPositinX WRITE SetF1LightPositinX)
    Q_PROPERTY(float F1LightPositinY READ F1LightPositinY WRITE SetF1LightPositinY)
    Q_PROPERTY(float F1LightPositinZ READ F1LightPositinZ WRITE SetF1LightPositinZ)
    Q_PROPERTY(float F1PositinX READ F1PositinX WRITE SetF1PositinX)
    Q_PROPERTY(float F1PositinY READ F1PositinY WRITE SetF1PositinY)
    Q_PROPERTY(float F1PositinZ READ F1PositinZ WRITE SetF1PositinZ)
    Q_PROPERTY(float F1ScaleX READ F1ScaleX WRITE SetF1ScaleX)
    Q_PROPERTY(float F1ScaleY READ F1ScaleY WRITE SetF1ScaleY)
    Q_PROPERTY(float F1ScaleZ READ F1ScaleZ WRITE SetF1ScaleZ)
    Q_PROPERTY(TColor F1MaterialAmb READ F1MaterialAmb WRITE SetF1MaterialAmb)
    Q_PROPERTY(TColor F1MaterialDif READ F1MaterialDif WRITE SetF1MaterialDif)

  public:
    // Invokable, so the object can be created through its meta-object without naming the class.
    Q_INVOKABLE explicit TFigures3DBase(QWidget *owner);
    ~TFigures3DBase() override;

    // What the picture shows.
    enum Shown { ShowsNothing = 0, ShowsFigure1 = 1, ShowsFigure2 = 2, ShowsFigure3 = 3, ShowsError = -1 };

    // IMOProperties
    void GetPublishedMOPropList(TMOPropList &list) override;
    void GetStoredMOPropList(TMOPropList &list) override;
    // Must follow the restoring of the properties: it draws the first picture and lets later size
    // changes draw.
    void AfterRestoreProperties(bool fromEditor) override;
    // IMOXMLSaveRestore
    void GetXMLControlData(pugi::xml_node node) override;
    void SetXMLControlData(pugi::xml_node node) override;
    // IMOMovingObject
    void MovingObject(const TCBMOMovedOrResized &notifier) override;
    // IMOChangePassp
    TPasspHead *GetPassp() override;
    // True means that the head was changed; an identical passport gives false.
    bool SetPassp(const TPasspHead *head, uint8_t valueKind) override;
    // IMOPassp
    void AddAllPasspsToGroups(const TCBAddPasspToGroup &addProc) override;
    // Does nothing until AddAllPasspsToGroups has obtained a handle.
    void PasspsChanged(TPasGroup group, const TCBGetPasspState &getState,
                       const TCBGetPasspErrorString &getErrorString) override;
    // IMOResize
    void BaseSizeChanged(int32_t baseHeight, int32_t baseWidth) override;
    void ScaleChanged(double scale) override;
    // IMOAdjust
    void SetAdjustMode() override;
    bool ShowEditWindow(bool adding, int32_t x, int32_t y) override;
    void SetWorkMode() override;

    // Renders a figure description with the object's options into the picture.
    void RenderingToBitamap(const figures3d::TFigureProps &props, const figures3d::TAdditionalOptions &options);
    QString GetPasspHead() const;
    void SetPasspHead(const QString &text);

    TPasspHeadObject *PasspHeadObject() const { return passp_; }
    // Element 0 is the figure shown by default and for a true value, element 1 the one for a false
    // value, element 2 the one for a bad state. The last two matter only in the two- and
    // three-figure modes.
    figures3d::TFigureProps Figures[3];
    // Its PasspLink field decides how the passport acts on the object, and whether it is linked at
    // all.
    figures3d::TAdditionalOptions Options;
    // While true, BaseSizeChanged resizes without rendering.
    bool NotRestored = true;
    // Cleared by a successful rendering or by the first received state, whichever comes first.
    bool RenderPending = true;
    QString DataFolder;

    const QImage &Picture() const { return picture_; }
    Shown LastShown() const { return shown_; }
    int RenderCount() const { return renders_; }
    QString Hint() const { return hint_; }
    bool OwnHint() const { return ownHint_; }
    uint8_t LastStatus() const { return lastStatus_; }
    bool HasStateRecord() const { return state_ != nullptr; }

    TColor AdOptsLightAmb() const { return Options.LightAmb; }
    // Like the other property setters, this stores the value without redrawing; the picture
    // follows with the next rendering.
    void SetAdOptsLightAmb(TColor c) { Options.LightAmb = c.Value; }
    TColor AdOptsLightDif() const { return Options.LightDif; }
    void SetAdOptsLightDif(TColor c) { Options.LightDif = c.Value; }
    float F1LightPositinX() const { return Options.LightPosition.x; }
    void SetF1LightPositinX(float v) { Options.LightPosition.x = v; }
    float F1LightPositinY() const { return Options.LightPosition.y; }
    void SetF1LightPositinY(float v) { Options.LightPosition.y = v; }
    float F1LightPositinZ() const { return Options.LightPosition.z; }
    void SetF1LightPositinZ(float v) { Options.LightPosition.z = v; }
    // The F1 properties reach the first figure only. The other two are filled by the XML reader or
    // directly through Figures.
    float F1PositinX() const { return Figures[0].Position.x; }
    void SetF1PositinX(float v) { Figures[0].Position.x = v; }
    float F1PositinY() const { return Figures[0].Position.y; }
    void SetF1PositinY(float v) { Figures[0].Position.y = v; }
    float F1PositinZ() const { return Figures[0].Position.z; }
    void SetF1PositinZ(float v) { Figures[0].Position.z = v; }
    float F1ScaleX() const { return Figures[0].Scale.x; }
    void SetF1ScaleX(float v) { Figures[0].Scale.x = v; }
    float F1ScaleY() const { return Figures[0].Scale.y; }
    void SetF1ScaleY(float v) { Figures[0].Scale.y = v; }
    float F1ScaleZ() const { return Figures[0].Scale.z; }
    void SetF1ScaleZ(float v) { Figures[0].Scale.z = v; }
    TColor F1MaterialAmb() const { return Figures[0].FPAmbient; }
    void SetF1MaterialAmb(TColor c) { Figures[0].FPAmbient = c.Value; }
    TColor F1MaterialDif() const { return Figures[0].FPDiffuse; }
    void SetF1MaterialDif(TColor c) { Figures[0].FPDiffuse = c.Value; }

  protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

  private:
    // Takes a figure number from 1 to 3, not an array index.
    void render(int figure);
    void showErrorPicture();
    void setHint(const QString &text);
    void setOwnHint(bool on);

    TPasspHeadObject *passp_;
    // Null until the passport has been registered, and again null when the registration fails.
    TPasspHandle state_ = nullptr;
    // The first four bytes of the last value; just the first one is used for comparing.
    uint8_t lastValue_[4] = {1, 0, 0, 0};
    // 254 stands for no state received yet and falls among the bad statuses, so the first good
    // state always draws.
    uint8_t lastStatus_ = 254;
    // The rounded size last applied by BaseSizeChanged.
    double lastWidth_ = 0, lastHeight_ = 0;
    double scale_ = 1.0;
    TCBMOMovedOrResized moved_;
    // Premultiplied when it holds the error picture; empty until something has been drawn.
    QImage picture_;
    Shown shown_ = ShowsNothing;
    // Number of successful renderings; a change of it tells render that picture_ is new.
    int renders_ = 0;
    QString hint_;
    // When set, hint_ is also the widget's tooltip.
    bool ownHint_ = false;
};
