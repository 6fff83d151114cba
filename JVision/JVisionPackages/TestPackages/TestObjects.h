/*
 * Declares test objects that expose their state as Qt properties and take their orders from the
 * host through small interfaces. The host creates them through the invokable constructors, names
 * the properties to save through the stored list, and frames a restore with the before and after
 * calls where a class has them. Passport properties hand out a fixed child object whose contents
 * change, while plain properties are backed directly by public members. Several members merely
 * record what the host last passed in, so that a caller can read it back. The class IDs at the end
 * tie each type to its registration.
 */
#pragma once
// The test object package: three classes that together cover every stored property type and the
// object interfaces the HMI drives (saving and restoring, resizing, scaling, moving, settings).
#include "JVMOI.h"

#include <QByteArray>
#include <QStringList>

// Every property type of the contract, an object data stream and an XML part of its own.
class TTestAllTypes : public TControl,
                      public IMOProperties,
                      public IMOProperties_,
                      public IMOSaveRestore,
                      public IMOXMLSaveRestore,
                      public IMOPassp,
                      public IMOChangePassp {
    Q_OBJECT
    Q_INTERFACES(IMOProperties IMOProperties_ IMOSaveRestore IMOXMLSaveRestore IMOPassp IMOChangePassp)
    Q_PROPERTY(bool Bool MEMBER Bool)
    Q_PROPERTY(int Int MEMBER Int)
    Q_PROPERTY(qint16 Int16 MEMBER Int16)
    Q_PROPERTY(qint8 Int8 MEMBER Int8)
    Q_PROPERTY(uint UInt MEMBER UInt)
    Q_PROPERTY(quint16 UInt16 MEMBER UInt16)
    Q_PROPERTY(quint8 UInt8 MEMBER UInt8)
    Q_PROPERTY(qint64 Int64 MEMBER Int64)
    Q_PROPERTY(double Real MEMBER Real)
    Q_PROPERTY(float Float MEMBER Float)
    Q_PROPERTY(QString Text MEMBER Text)
    Q_PROPERTY(TAlignment Alignment MEMBER Alignment)
    Q_PROPERTY(TTestOptions Options READ GetOptions WRITE SetOptions)
    Q_PROPERTY(TColor Color MEMBER Color)
    Q_PROPERTY(TColor BackColor MEMBER BackColor)
    Q_PROPERTY(TFont Font MEMBER Font)
    Q_PROPERTY(TPasspHeadObject *Passp READ GetPasspObject)
    Q_PROPERTY(TPasspHeadObject *Passp2 READ GetPassp2Object)
    Q_PROPERTY(QByteArray Data MEMBER Data)
    Q_PROPERTY(QStringList Items MEMBER Items)
    Q_PROPERTY(int RestoreCount MEMBER RestoreCount)
  public:
    enum TAlignment { taLeftJustify, taRightJustify, taCenter };
    // Gives the meta-object the value names, so the property can be converted to and from text
    // such as "taCenter".
    Q_ENUM(TAlignment)
    enum TTestOption { toFirst = 0x1, toSecond = 0x2, toThird = 0x4 };
    // The values are single bits and combine freely: toFirst with toThird gives 0x5.
    Q_DECLARE_FLAGS(TTestOptions, TTestOption)
    Q_FLAG(TTestOptions)

    Q_INVOKABLE explicit TTestAllTypes(QWidget *owner);

    // The number members below differ in width and sign on purpose of coverage: each maps to its
    // own property type, so changing one to int would drop a case.
    bool Bool = false;
    int Int = 0;
    qint16 Int16 = 0;
    qint8 Int8 = 0;
    uint UInt = 0;
    quint16 UInt16 = 0;
    quint8 UInt8 = 0;
    qint64 Int64 = 0;
    double Real = 0;
    float Float = 0;
    QString Text;
    TAlignment Alignment = taLeftJustify;
    TTestOptions Options;
    TColor Color = 0;
    // The literal does not fit a signed 32-bit number, so the cast makes it negative; the bit
    // pattern is what matters.
    TColor BackColor = int32_t(0x8000000F); // clBtnFace
    TFont Font;
    // Not in the stored list: saved as raw bytes through GetControlData and SetControlData.
    QByteArray Data;
    // Not in the stored list either: saved as child elements of the XML node.
    QStringList Items;
    // Goes to 0 before a restore and up by one after it.
    int RestoreCount = 0;

    // Options goes through accessors instead of MEMBER, so it covers the property path with READ
    // and WRITE functions.
    TTestOptions GetOptions() const { return Options; }
    void SetOptions(TTestOptions o) { Options = o; }
    // There is no WRITE counterpart: the pointer stays the same for the object's life and a
    // restore has to fill in the object behind it.
    TPasspHeadObject *GetPasspObject() const { return passp_; }
    TPasspHeadObject *GetPassp2Object() const { return passp2_; }

    void GetPublishedMOPropList(TMOPropList &list) override;
    void GetStoredMOPropList(TMOPropList &list) override;
    void AfterRestoreProperties(bool fromEditor) override;
    void BeforeRestoreProperties() override;
    void GetControlData(QIODevice &stream) override;
    void SetControlData(QIODevice &stream) override;
    void GetXMLControlData(pugi::xml_node node) override;
    void SetXMLControlData(pugi::xml_node node) override;
    void AddAllPasspsToGroups(const TCBAddPasspToGroup &addProc) override;
    // Required by the interface; the body is empty, so this class joins groups but shows no live
    // values.
    void PasspsChanged(TPasGroup group, const TCBGetPasspState &getState,
                       const TCBGetPasspErrorString &getErrorText) override;
    TPasspHead *GetPassp() override;
    // Answers false for a null head and otherwise copies the head, so the caller keeps ownership
    // of its own.
    bool SetPassp(const TPasspHead *head, uint8_t valueKind) override;

  private:
    // Both are created in the constructor and never reassigned, so they are used without null
    // checks.
    TPasspHeadObject *passp_;
    TPasspHeadObject *passp2_;
};
// Lets two options be joined with | into a TTestOptions. It has to stand outside the class, after
// the flags type is complete.
Q_DECLARE_OPERATORS_FOR_FLAGS(TTestAllTypes::TTestOptions)

// A lamp with a settings window, resized by its base size and moved by itself.
class TTestLamp : public TControl,
                  public IMOProperties,
                  public IMOResize,
                  public IMOMovingObject,
                  public IMOAdjust,
                  public IMOPassp {
    Q_OBJECT
    Q_INTERFACES(IMOProperties IMOResize IMOMovingObject IMOAdjust IMOPassp)
    Q_PROPERTY(QString Caption MEMBER Caption)
    Q_PROPERTY(TColor OnColor MEMBER OnColor)
    Q_PROPERTY(bool Lit MEMBER Lit)
    Q_PROPERTY(TPasspHeadObject *Passp READ GetPasspObject)
    Q_PROPERTY(int BaseHeight MEMBER BaseHeight)
    Q_PROPERTY(int BaseWidth MEMBER BaseWidth)
    Q_PROPERTY(double LastScale MEMBER LastScale)
    Q_PROPERTY(int AdjustCalls MEMBER AdjustCalls)
    Q_PROPERTY(int WorkCalls MEMBER WorkCalls)
  public:
    Q_INVOKABLE explicit TTestLamp(QWidget *owner);

    QString Caption;
    // Pure green, which reads the same whether red or blue is the low byte.
    TColor OnColor = 0x00FF00;
    bool Lit = false;
    // Zero until the host calls BaseSizeChanged. That call passes the height first, the reverse of
    // the usual width and height order.
    int BaseHeight = 0, BaseWidth = 0;
    // Holds the last factor received, with 0 for none so far; the lamp does not resize itself by
    // it.
    double LastScale = 0;
    // These only grow, one per mode switch, so a caller compares them before and after.
    int AdjustCalls = 0, WorkCalls = 0;

    TPasspHeadObject *GetPasspObject() const { return passp_; }
    // Moves itself and tells the HMI, as a dragged object would.
    Q_INVOKABLE void MoveSelf(int x, int y, int w, int h);

    void GetPublishedMOPropList(TMOPropList &list) override;
    void GetStoredMOPropList(TMOPropList &list) override;
    void AfterRestoreProperties(bool) override {}
    // Stores the figures only; the widget's actual size is left alone.
    void BaseSizeChanged(int32_t baseHeight, int32_t baseWidth) override;
    void ScaleChanged(double scale) override;
    void MovingObject(const TCBMOMovedOrResized &notifier) override;
    void SetAdjustMode() override;
    // True means that the settings were accepted. The adding flag makes no difference here, and x
    // and y place the window.
    bool ShowEditWindow(bool adding, int32_t x, int32_t y) override;
    void SetWorkMode() override;
    void AddAllPasspsToGroups(const TCBAddPasspToGroup &addProc) override;
    void PasspsChanged(TPasGroup, const TCBGetPasspState &, const TCBGetPasspErrorString &) override {}

  private:
    TPasspHeadObject *passp_;
    // Empty until the host supplies a notifier, and MoveSelf tests for that before calling.
    TCBMOMovedOrResized moved_;
};

// An object that sizes itself for the scale and keeps an XML part of attributes only.
class TTestScaled : public TControl,
                    public IMOProperties,
                    public IMOScale,
                    public IMOXMLSaveRestore,
                    public IMOFormTransparency,
                    public IMOMnemoShowHide {
    Q_OBJECT
    Q_INTERFACES(IMOProperties IMOScale IMOXMLSaveRestore IMOFormTransparency IMOMnemoShowHide)
    Q_PROPERTY(TKind Kind MEMBER Kind)
    Q_PROPERTY(double Ratio MEMBER Ratio)
    Q_PROPERTY(QString Mode MEMBER Mode)
    Q_PROPERTY(int AlphaValue MEMBER AlphaValue)
  public:
    enum TKind { skSquare, skRound, skFrame };
    Q_ENUM(TKind)
    Q_INVOKABLE explicit TTestScaled(QWidget *owner);

    TKind Kind = skSquare;
    // Width relative to height: 2 makes the object twice as wide as high at the next SetScale.
    // Setting it alone does not resize anything.
    double Ratio = 1;
    QString Mode; // the XML part: an attribute when set, nothing when empty
    // The -1 lies outside the 0 to 255 that AlphaBlendChanged stores, so it shows that no call has
    // come yet.
    int AlphaValue = -1;

    void GetPublishedMOPropList(TMOPropList &list) override;
    void GetStoredMOPropList(TMOPropList &list) override;
    void AfterRestoreProperties(bool) override {}
    // The object picks its own size from the factor.
    void SetScale(double scale) override;
    void GetXMLControlData(pugi::xml_node node) override;
    void SetXMLControlData(pugi::xml_node node) override;
    void AlphaBlendChanged(bool enabled, uint8_t value) override;
    void MnemoShow(bool) override {}
};

// Class IDs of the package.
inline constexpr TGUID kTestAllTypesId = TGUID::parse("{6F1A0C2E-3B44-4D5A-9E61-7A8B9C0D1E2F}");
// Each class needs an ID of its own. Being constexpr, the text is parsed at compile time, and
// inline lets several sources include the header without duplicate definitions.
inline constexpr TGUID kTestLampId = TGUID::parse("{0B7D5E3A-1C2F-4A6B-8D9E-0F1A2B3C4D5E}");
inline constexpr TGUID kTestScaledId = TGUID::parse("{C2D3E4F5-A6B7-4C8D-9E0F-1A2B3C4D5E6F}");
