#pragma once
// The panel (group) name and comment dialog.
#include <QDialog>
#include <QLineEdit>

class TPanelPropForm : public QDialog {
    Q_OBJECT
  public:
    explicit TPanelPropForm(QWidget *parent = nullptr);
    QLineEdit *NameEdit, *CommentEdit;
};

bool ChangePanelProperties(QString &name, QString &comment);
