#pragma once
// The metering-point table: current, voltage, power factor, active, reactive and apparent power
// of phases A, B, C and their sum, from 24 of the metering point's 32 passport slots, with a row
// and a column mask. The object TetTU, its settings window and its values window each hold one.
#include "ETPassp.h"
#include "JVMOI.h"
#include "Platform/FileTime.h"

#include <QString>
#include <array>

class QTreeWidget;

#include "Electrotechnology.h"

using TTUSlots = std::array<TETPassp, 32>;

class TTUTableFrame : public TControl {
    Q_OBJECT
  public:
    explicit TTUTableFrame(QWidget *owner);
    ~TTUTableFrame() override;

    static constexpr int kMarkOff = 9, kMarkOn = 13;
    // The name of slot s under the metering point ("Ia" ... "S", then the energies).
    static QString SlotName(int s);

    void SetAddress(uint8_t station, uint8_t controller, uint16_t point);
    uint8_t Station() const { return station_; }
    uint8_t Controller() const { return controller_; }
    uint16_t Point() const { return point_; }
    QString MeteringPointName() const;
    // Displays the slots and finds their passports by name under the metering point.
    void BindPassports(TTUSlots *passports);
    // Displays the slots without looking anything up.
    void ShowSlots(TTUSlots *passports) { slots_ = passports; }
    TTUSlots *Slots() const { return slots_; }
    void ClearTable();
    void BuildTable(bool setup);
    bool SetupLayout() const { return setup_; }
    void Relayout();
    void FitColumns();
    void ShowLive();
    QString CellText(int s, int decimals) const;
    // The same, the caption row's being on given.
    QString CellText(int s, int decimals, bool captions) const;
    // Records 0-23 into the cells (record 7 computed); the records are changed there.
    void ShowRecords(TTUValueRec *records);
    QString RecordText(const TTUValueRec &r) const;
    void ShowSample();
    bool IsRowOn(int row) const;
    void SetRowOn(int row, bool on);
    bool IsColumnOn(int column) const;
    void SetColumnOn(int column, bool on);
    uint8_t RowMask() const;
    void ApplyRowMask(uint8_t mask);
    uint8_t ColumnMask() const;
    void ApplyColumnMask(uint8_t mask);
    void ApplyRowColours();
    void SetTableFont(const TFont &font);
    // A cell's text (row 0..4, column 0..7).
    QString Cell(int row, int column) const;
    int ColumnMark(int column) const;

    int Decimals = 2;
    bool Waiting = true;
    bool TimeKnown = false;
    platform::FILETIME DataTime{};
    TPasspHandle HintSource = nullptr;
    TFont PFont;
    bool PUseBkColor = false;
    TColor PBkColor = int32_t(0x80000005); // clWindow
    double Scale = 1.0;
    QTreeWidget *ElTree1;
    // The copy of the passport "U" last taken over (the line voltage's own passport).
    void SetLineVoltageCopy(const TPassp &copy) { lastSum_ = copy; }
    const TPassp &LineVoltageCopy() const { return lastSum_; }

  protected:
    void resizeEvent(QResizeEvent *event) override;
    void flipMark(int column);

  private:
    QString units_[8];
    uint8_t station_ = 0, controller_ = 0;
    uint16_t point_ = 0;
    TTUSlots *slots_ = nullptr;
    bool setup_ = false;
    int headerHeight_ = 21;
    TPassp lastSum_{};
};
