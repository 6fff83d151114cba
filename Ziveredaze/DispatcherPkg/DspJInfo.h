#pragma once
// The one journal information window of the process: a frameless tool tip that shows one text in
// its label, in a colour and font of the object that shows it, without taking the focus.
#include "JVControls.h"

#include <QWidget>

class QLabel;

class TfrmDspJInfo : public QWidget {
    Q_OBJECT
  public:
    TfrmDspJInfo();
    ~TfrmDspJInfo() override;

    // The text in that colour and font; the window takes the label's size.
    void SetInfo(const QString &text, TColor back, const TFont &font);
    QString Text() const;

    // The package's window, made on first use (the package state keeps it until DEINITMOBPL).
    static TfrmDspJInfo *Instance();
    // The package's window when there is one, else null.
    static TfrmDspJInfo *Existing();

    QLabel *LblInfo;
};
