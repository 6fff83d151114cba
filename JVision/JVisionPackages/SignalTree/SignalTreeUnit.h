#pragma once
// The signal tree object TSignalTree: the frame's tree, polled by a group of its own in the
// acquisition client library that holds exactly the passports whose rows the view shows.
#include "FrameParams.h"

#include <QTimer>
#include <atomic>
#include <set>

class TSignalTree : public TFrameParams,
                    public IMOAdjust,
                    public IMOProperties,
                    public IMOMnemoShowHide,
                    public IMOResize {
    Q_OBJECT
    Q_INTERFACES(IMOAdjust IMOProperties IMOMnemoShowHide IMOResize)
    Q_PROPERTY(QString PPasspGroupName MEMBER PPasspGroupName)
    Q_PROPERTY(int PPollingPeriod READ GetPollingPeriod WRITE SetPollingPeriod)
  public:
    Q_INVOKABLE explicit TSignalTree(QWidget *owner);
    ~TSignalTree() override;

    QString PPasspGroupName;
    int PPollingPeriod = 500;
    int GetPollingPeriod() const { return PPollingPeriod; }
    void SetPollingPeriod(int v) { PPollingPeriod = v <= 100 ? 100 : v; }

    // IMOAdjust
    void SetAdjustMode() override;
    bool ShowEditWindow(bool adding, int32_t x, int32_t y) override;
    void SetWorkMode() override;
    // IMOProperties
    void GetPublishedMOPropList(TMOPropList &list) override;
    void GetStoredMOPropList(TMOPropList &list) override;
    void AfterRestoreProperties(bool fromEditor) override;
    // IMOMnemoShowHide
    void MnemoShow(bool shown) override;
    // IMOResize
    void BaseSizeChanged(int32_t, int32_t) override {}
    void ScaleChanged(double scale) override;

    void RebuildTree();
    void ReexpandTree();
    void RefreshPolledSet(bool resetStatus);
    void RefreshTimerTick();
    // The passports polled now (the records in the polling group).
    const std::set<signaltree::TPTPassport *> &Polled() const { return polled_; }
    // The passports whose rows the view shows, from its top to its bottom edge.
    std::vector<signaltree::TPTPassport *> VisiblePassports() const;
    bool Shown() const { return shown_; }
    bool RefreshTimerActive() const { return refreshTimer_.isActive(); }
    bool HasPollingGroup() const { return PollingGroup >= 0; }
    int Repaints() const { return repaints_; }

    TPassp ReadState(const signaltree::TPTPassport &p) const override;
    QString ValueHint(const signaltree::TPTPassport &p) const override;

    // The flag the client library's thread sets after each polling cycle.
    std::atomic<uint8_t> ValuesChanged{0};

  protected:
    void ValueClicked(signaltree::TPTPassport &p, QPoint screen) override;

  private:
    bool bound() const;
    void expanded();
    QTimer refreshTimer_;
    bool shown_ = true;
    bool refreshing_ = false;
    std::set<signaltree::TPTPassport *> polled_;
    int repaints_ = 0;
};
