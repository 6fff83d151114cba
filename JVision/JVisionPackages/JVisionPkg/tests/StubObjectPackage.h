/*
 * Declares a lamp widget that a host creates through its meta-object and drives through four
 * interfaces. Q_INTERFACES lists those interfaces so that they can be found on a plain QObject
 * pointer, and the properties let a host read the passport, text and base size by name.
 */
#pragma once
// A small object package built against the interface package, as every HMI package is.
#include "JVMOI.h"

#include <QWidget>

class TMOTestLamp : public TControl, public IMOResize, public IMOPassp, public IMOProperties, public IMOChangePassp {
    Q_OBJECT
    Q_INTERFACES(IMOResize IMOPassp IMOProperties IMOChangePassp)
    Q_PROPERTY(TPasspHeadObject *Passp READ Passp)
    Q_PROPERTY(QString ValueText READ ValueText)
    Q_PROPERTY(int BaseHeight READ BaseHeight)
    Q_PROPERTY(int BaseWidth READ BaseWidth)
  public:
    // QMetaObject::newInstance finds only constructors marked Q_INVOKABLE, and the argument type
    // must match QWidget *.
    Q_INVOKABLE explicit TMOTestLamp(QWidget *owner);

    TPasspHeadObject *Passp() const { return passp_; }
    QString ValueText() const { return valueText_; }
    int BaseHeight() const { return baseHeight_; }
    int BaseWidth() const { return baseWidth_; }

    void BaseSizeChanged(int32_t baseHeight, int32_t baseWidth) override;
    void ScaleChanged(double scale) override;
    void AddAllPasspsToGroups(const TCBAddPasspToGroup &addProc) override;
    void PasspsChanged(TPasGroup group, const TCBGetPasspState &getState,
                       const TCBGetPasspErrorString &getErrorText) override;
    void GetPublishedMOPropList(TMOPropList &list) override;
    void GetStoredMOPropList(TMOPropList &list) override;
    void AfterRestoreProperties(bool fromEditor) override;
    TPasspHead *GetPassp() override;
    bool SetPassp(const TPasspHead *head, uint8_t valueKind) override;

  private:
    // Set once in the constructor; SetPassp overwrites its contents, so the pointer handed out by
    // Passp stays the same.
    TPasspHeadObject *passp_;
    TPasspHandle handle_ = nullptr;
    QString valueText_;
    int baseHeight_ = 0;
    int baseWidth_ = 0;
    double scale_ = 1.0;
};
