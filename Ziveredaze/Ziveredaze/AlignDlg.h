#pragma once
// The alignment tool window of the record form designer: ten buttons, each aligning the current
// designer's selected controls by one horizontal or vertical rule.
#include "Platform/Designer/Designer.h"

#include <QDialog>
#include <QList>

class QToolButton;

class TfrmAlign : public QDialog {
    Q_OBJECT
  public:
    explicit TfrmAlign(QWidget *parent = nullptr);

    struct Rule {
        const char *hint;
        platform::AlignRule horizontal, vertical;
    };
    // The buttons' rules, in button order.
    static const QList<Rule> &Rules();
    QList<QToolButton *> Buttons;

  protected:
    void keyPressEvent(QKeyEvent *e) override;
};
