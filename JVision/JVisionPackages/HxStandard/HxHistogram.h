/*
 * Declares the histogram object and the record it keeps for each column. A record joins what is
 * stored (passport, caption, colour) with what polling fills in (handle, last state), and the
 * latter is reset whenever the columns are edited or registered anew. The host drives the object
 * through the interfaces it implements, while the properties hold the settings common to all
 * columns.
 */
#pragma once
// "Гистограмма": columns of several analog passports, each drawn as one bar; the columns (at most
// 32) travel in the ControlXML element HxHistogram and are edited in " Столбцы гистограммы ".
#include "HxControl.h"

#include <QVector>

struct THxColumn {
    TPasspHead Head{0, 0, 0, 0};
    // Marks a head without the extra byte, so its text form ends after the fourth group.
    uint8_t Extra = TPasspHeadObject::kNoExtra;
    QString Caption;
    TColor Color = 0x00FF00;
    // Polling.
    TPasspHandle Handle = nullptr;
    TPassp State{};
    // State is meaningful only when this is true; a zeroed State would otherwise pass for a good
    // value with status 0.
    bool HasState = false;

    // A column is unbound when these three parts are all zero; the head's remaining part does not
    // count.
    bool Defined() const { return Head.StationID != 0 || Head.GroupID != 0 || Head.PasspID != 0; }
};

class THxHistogram : public THxControl, public IMOXMLSaveRestore, public IMOPassp, public IMOAdjust {
    Q_OBJECT
    Q_INTERFACES(IMOXMLSaveRestore IMOPassp IMOAdjust)
    Q_PROPERTY(THxControl::THxOrientation Orientation MEMBER Orientation NOTIFY PropertyChanged)
    Q_PROPERTY(double MinValue MEMBER MinValue NOTIFY PropertyChanged)
    Q_PROPERTY(double MaxValue MEMBER MaxValue NOTIFY PropertyChanged)
    Q_PROPERTY(bool AlarmColors MEMBER AlarmColors NOTIFY PropertyChanged)
    Q_PROPERTY(bool ShowValues MEMBER ShowValues NOTIFY PropertyChanged)
    Q_PROPERTY(bool ShowCaptions MEMBER ShowCaptions NOTIFY PropertyChanged)
    Q_PROPERTY(int Decimals MEMBER Decimals NOTIFY PropertyChanged)
    Q_PROPERTY(int Gap MEMBER Gap NOTIFY PropertyChanged)
    Q_PROPERTY(TColor Color MEMBER Color NOTIFY PropertyChanged)
    Q_PROPERTY(TFont Font MEMBER Font NOTIFY PropertyChanged)
  public:
    // Applied by SetXMLControlData, which keeps the first columns and logs a warning about the
    // rest.
    static constexpr int kMaxColumns = 32;

    Q_INVOKABLE explicit THxHistogram(QWidget *owner);

    THxOrientation Orientation = boVertical;
    double MinValue = 0;
    double MaxValue = 100;
    bool AlarmColors = true;
    bool ShowValues = true;
    bool ShowCaptions = true;
    // Limited to 0 to 10 when a value is formatted; the stored number stays as set.
    int Decimals = 1;
    int Gap = 20; // percent of a column's place, 0 to 90
    TColor Color = 0xFFFFFF;
    TFont Font = DefaultFont();

    const QVector<THxColumn> &Columns() const { return columns_; }

    void GetXMLControlData(pugi::xml_node node) override;
    void SetXMLControlData(pugi::xml_node node) override;
    void AddAllPasspsToGroups(const TCBAddPasspToGroup &addProc) override;
    void PasspsChanged(TPasGroup group, const TCBGetPasspState &getState,
                       const TCBGetPasspErrorString &getErrorText) override;
    void SetAdjustMode() override;
    bool ShowEditWindow(bool adding, int32_t x, int32_t y) override;
    void SetWorkMode() override;

  Q_SIGNALS:
    void PropertyChanged();

  protected:
    std::vector<std::pair<const char *, QString>> PropertyTable() const override;
    void PropertiesChanged() override;
    void paintEvent(QPaintEvent *event) override;

  private:
    // Values, bar lengths and alarm colours are shown for statuses 0 to 4 only; anything else is
    // drawn as an error mark.
    bool Good(const THxColumn &c) const { return c.HasState && c.State.State <= 4; }
    QString ValueText(const THxColumn &c) const;
    void Refresh();

    // The order is both the stored order and the drawing order, left to right or top to bottom.
    QVector<THxColumn> columns_;
};

inline constexpr TGUID kHxHistogramId = TGUID::parse("{E97953B7-A2E1-4116-A18C-A2ABBF6F0536}");
