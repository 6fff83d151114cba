#pragma once
// The mimic object "Список событий": an event list frame on a mimic, set up in the settings dialog
// and kept in the object's ControlXML; in work mode it refreshes while its mimic is shown.
#include "Frameevslist.h"

class TEventsList : public TFrameEvsList,
                    public IMOAdjust,
                    public IMOMnemoShowHide,
                    public IMOXMLSaveRestore,
                    public IMOResize,
                    public IMOFormTransparency {
    Q_OBJECT
    Q_INTERFACES(IMOAdjust IMOMnemoShowHide IMOXMLSaveRestore IMOResize IMOFormTransparency)
  public:
    static constexpr TGUID ClassID = TGUID::parse("{1B7BD571-A7D0-4B9B-BDD0-49091FE6668A}");

    Q_INVOKABLE explicit TEventsList(QWidget *owner);
    ~TEventsList() override;

    bool AdjustMode = false;

    // IMOAdjust
    void SetAdjustMode() override;
    bool ShowEditWindow(bool adding, int32_t x, int32_t y) override;
    void SetWorkMode() override;
    // IMOMnemoShowHide
    void MnemoShow(bool shown) override;
    // IMOXMLSaveRestore
    void GetXMLControlData(pugi::xml_node node) override;
    void SetXMLControlData(pugi::xml_node node) override;
    // IMOResize
    void BaseSizeChanged(int32_t baseHeight, int32_t baseWidth) override;
    void ScaleChanged(double scale) override;
    // IMOFormTransparency
    void AlphaBlendChanged(bool enabled, uint8_t value) override;
};
