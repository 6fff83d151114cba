#pragma once
// One object instance on a mimic: the control made from its class, its instance GUID, display
// name, unscaled position and size, and the object interfaces found on it.
#include "JVMOI.h"

#include <QPointer>
#include <QString>
#include <memory>
#include <pugixml.hpp>
#include <vector>

class TMOClass;
class TMnemo;

class TMnemoObject {
  public:
    // Creates the control through the class's constructor with the mimic as owner and asks it for
    // its interfaces. The class's package must be loaded; a class without a resolved reference
    // raises EPackageError ("Класс '...' не зарегистрирован пакетом ...").
    TMnemoObject(TMOClass *cls, TMnemo *owner);
    ~TMnemoObject();
    TMnemoObject(const TMnemoObject &) = delete;
    TMnemoObject &operator=(const TMnemoObject &) = delete;

    TControl *Control = nullptr;
    TGUID ID;
    QString Name;
    double BaseLeft = 0, BaseTop = 0, BaseWidth = 0, BaseHeight = 0;
    bool Saved = false;
    TMnemo *Owner = nullptr;

    IMOResize *MOResize = nullptr;
    IMOAdjust *MOAdjust = nullptr;
    IMOScale *MOScale = nullptr;
    IMOProperties *MOProperties = nullptr;
    IMOProperties_ *MOProperties_ = nullptr;
    IMOSaveRestore *MOSaveRestore = nullptr;
    IMOFormTransparency *MOFormTransparency = nullptr;
    IMOMnemoShowHide *MOMnemoShowHide = nullptr;
    IMOPassp *MOPassp = nullptr;
    IMOXMLSaveRestore *MOXMLSaveRestore = nullptr;
    IMOChangePassp *MOChangePassp = nullptr;
    IMOPollingGroupsControl *MOPollingGroupsControl = nullptr;
    IMOAlarms *MOAlarms = nullptr;
    IMOPrint *MOPrint = nullptr;
    IMOPlayback *MOPlayback = nullptr;

    // Scale 0 or less counts as 1; with IMOScale the object sizes itself, otherwise the size is
    // base size × scale (rounded, at least 1); then IMOResize.ScaleChanged.
    void SetScale(double scale);
    // The object moved or resized itself: the base values follow from the control and the scale.
    void MovedOrResized();

    // Appends one Control element; EPackageError ("Не найден класс ...") when the catalogue lacks
    // the class.
    bool SaveToXML(pugi::xml_node controls);
    // Restores the object from a Control element; with identity its ID and Name too.
    void LoadFromXML(pugi::xml_node control, bool withIdentity);

    // The wrapper of a control (held in its Tag); nullptr for any other widget.
    static TMnemoObject *Of(const QObject *control);

  private:
    QString className_;
};

// Rounding of every mimic coordinate: nearest, ties to even.
int RoundCoord(double v);

// Called when an object moved or resized itself (the objects window refreshes).
void SetMovedOrResizedHook(std::function<void(TMnemoObject *)> hook);
