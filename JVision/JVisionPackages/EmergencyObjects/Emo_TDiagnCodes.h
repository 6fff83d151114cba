/*
 * Declares the object that joins the codes table of TframeDiagnCodes to the host's interfaces.
 * Most settings are fields of the base frame exposed as properties; the passport list and the
 * flags for errors and zero values are kept here. Setters only store their value, adjusting it
 * where needed, so ApplyView has to run after a group of changes, as AfterRestoreProperties and
 * the settings form do.
 */
#pragma once
// The diagnostic codes TDiagnCodes: the watched passports' values as codes with their messages
// from the codes file, or the whole codes list for reference.
#include "Emo_TDiagnCodesFrame.h"
#include "Emo_common.h"

#include <memory>
#include <vector>

// An interface must stand both among the base classes and in Q_INTERFACES; if it is missing from
// the second, qobject_cast to it returns null.
class TDiagnCodes : public TframeDiagnCodes,
                    public IMOAdjust,
                    public IMOFormTransparency,
                    public IMOXMLSaveRestore,
                    public IMOProperties,
                    public IMOPassp,
                    public IMOResize,
                    public IMOMnemoShowHide {
    Q_OBJECT
    Q_INTERFACES(IMOAdjust IMOFormTransparency IMOXMLSaveRestore IMOProperties IMOPassp IMOResize IMOMnemoShowHide)
  public:
    // The order matters: the settings form uses these values as combo box indexes, and SetPTypeOut
    // limits to 0..2.
    enum TDCTypeOut { dcAllAndCur, dcOnlyCur, dcOnlyAll };
    Q_ENUM(TDCTypeOut)

  private:
    // A property with MEMBER is written straight to its field; the others pass through their
    // setters, where limits are applied.
    Q_PROPERTY(bool PFromPasspGroup MEMBER PFromPasspGroup)
    Q_PROPERTY(QString PPasspGroupName MEMBER PPasspGroupName)
    Q_PROPERTY(QString PDCFileName READ PDCFileName WRITE SetPDCFileName)
    Q_PROPERTY(QString PNotDefCodeMess READ PNotDefCodeMess WRITE SetPNotDefCodeMess)
    Q_PROPERTY(TColor PBackColor READ PBackColor WRITE SetPBackColor)
    Q_PROPERTY(TFont PGridFont READ PGridFont WRITE SetPGridFont)
    Q_PROPERTY(TColor PGridColor READ PGridColor WRITE SetPGridColor)
    Q_PROPERTY(int PColCodeWidth READ PColCodeWidth WRITE SetPColCodeWidth)
    Q_PROPERTY(int PColMessWidth READ PColMessWidth WRITE SetPColMessWidth)
    Q_PROPERTY(bool PAutoLineHeight READ PAutoLineHeight WRITE SetPAutoLineHeight)
    Q_PROPERTY(int PLineHeight READ PLineHeight WRITE SetPLineHeight)
    Q_PROPERTY(bool PBorder READ PBorder WRITE SetPBorder)
    Q_PROPERTY(bool PHexCodeFormat READ PHexCodeFormat WRITE SetPHexCodeFormat)
    Q_PROPERTY(int PMinCntDigits READ PMinCntDigits WRITE SetPMinCntDigits)
    Q_PROPERTY(bool POutError MEMBER POutError)
    Q_PROPERTY(bool POutNullVals MEMBER POutNullVals)
    Q_PROPERTY(TDCTypeOut PTypeOut READ PTypeOut WRITE SetPTypeOut)

  public:
    // Q_INVOKABLE lets the object be created through QMetaObject::newInstance, without the caller
    // naming the class.
    Q_INVOKABLE explicit TDiagnCodes(QWidget *owner);
    ~TDiagnCodes() override;

    bool PFromPasspGroup = true;
    QString PPasspGroupName;
    bool POutError = true;
    bool POutNullVals = true;

    QString PDCFileName() const { return DCFileNameProperty(); }
    void SetPDCFileName(const QString &v) { DCFileName = v; }
    QString PNotDefCodeMess() const { return NotDefCodeMess; }
    void SetPNotDefCodeMess(const QString &v) { NotDefCodeMess = v; }
    TColor PBackColor() const { return BackColor; }
    void SetPBackColor(TColor v) { BackColor = v; }
    TFont PGridFont() const { return GridFont; }
    void SetPGridFont(const TFont &v) { GridFont = v; }
    TColor PGridColor() const { return GridColor; }
    void SetPGridColor(TColor v) { GridColor = v; }
    int PColCodeWidth() const { return ColCodeWidth; }
    // A negative width becomes 0, here and for the message column.
    void SetPColCodeWidth(int v) { ColCodeWidth = std::max(v, 0); }
    int PColMessWidth() const { return ColMessWidth; }
    void SetPColMessWidth(int v) { ColMessWidth = std::max(v, 0); }
    bool PAutoLineHeight() const { return AutoLineHeight; }
    void SetPAutoLineHeight(bool v) { AutoLineHeight = v; }
    int PLineHeight() const { return LineHeight; }
    // Zero and negative heights fall back to the default row height, so a row cannot lose its
    // height through this property.
    void SetPLineHeight(int v) { LineHeight = v <= 0 ? kDefaultRowHeight : v; }
    bool PBorder() const { return Border; }
    void SetPBorder(bool v) { Border = v; }
    bool PHexCodeFormat() const { return HexCodeFormat; }
    void SetPHexCodeFormat(bool v) { HexCodeFormat = v; }
    int PMinCntDigits() const { return MinCntDigits; }
    // Limits the value to the range of the settings form's spin box: 12 becomes 9 and -1 becomes
    // 0.
    void SetPMinCntDigits(int v) { MinCntDigits = std::clamp(v, 0, 9); }
    TDCTypeOut PTypeOut() const { return TDCTypeOut(TypeOut); }
    // A number outside the enumeration is moved to the nearest valid mode, for example 7 to
    // dcOnlyAll.
    void SetPTypeOut(TDCTypeOut v) { TypeOut = std::clamp(int(v), 0, 2); }

    // IMOAdjust
    void SetAdjustMode() override;
    bool ShowEditWindow(bool adding, int32_t x, int32_t y) override;
    void SetWorkMode() override;
    // IMOFormTransparency
    void AlphaBlendChanged(bool enabled, uint8_t value) override;
    // IMOXMLSaveRestore
    void GetXMLControlData(pugi::xml_node node) override;
    // In group mode it does nothing; otherwise it replaces the passports, leaving none if the node
    // has no "Passps" child.
    void SetXMLControlData(pugi::xml_node node) override;
    // IMOProperties
    void GetPublishedMOPropList(TMOPropList &list) override;
    void GetStoredMOPropList(TMOPropList &list) override;
    // The group's passports are loaded here and not in a setter, because both the group flag and
    // the group name must be restored first.
    void AfterRestoreProperties(bool fromEditor) override;
    // IMOPassp
    void AddAllPasspsToGroups(const TCBAddPasspToGroup &addProc) override;
    void PasspsChanged(TPasGroup group, const TCBGetPasspState &getState,
                       const TCBGetPasspErrorString &getErrorText) override;
    // IMOResize
    void BaseSizeChanged(int32_t baseHeight, int32_t baseWidth) override;
    void ScaleChanged(double scale) override;
    // IMOMnemoShowHide
    void MnemoShow(bool shown) override;

    // Needs PPasspGroupName to be set. Destroys the current entries, with the states they hold.
    void LoadPasspsFromGroup();
    // Gives access to the list itself, so the settings form can refill it. Clearing it deletes the
    // entries, and pointers to them must not be kept.
    std::vector<std::unique_ptr<TEmoPassp>> &Passps() { return passps_; }
    bool AlphaBlend() const { return alphaBlend_; }
    uint8_t AlphaBlendValue() const { return alphaValue_; }

  private:
    std::vector<std::unique_ptr<TEmoPassp>> passps_;
    // Asks the next PasspsChanged to rebuild CurCodes even if no passport differs.
    bool refresh_ = false;
    // Only remembered here; the settings form reads both values to set its own window opacity.
    bool alphaBlend_ = false;
    uint8_t alphaValue_ = 0;
};
