#pragma once
// The button row of the package's property forms: "OK" (the form's default button), "Отмена" and
// "Применить", right-aligned, with the object names ButtonOk, ButtonCancel and ButtonApply.
#include <QString>

class QHBoxLayout;
class QPushButton;
class QWidget;

namespace switchtools {

struct TFormButtons {
    QPushButton *Ok = nullptr;
    QPushButton *Cancel = nullptr;
    QPushButton *Apply = nullptr;
    QHBoxLayout *Row = nullptr;
};

// The three buttons on the form; okText is the form's own caption of the first one.
TFormButtons MakeFormButtons(QWidget *form, const QString &okText);

} // namespace switchtools
