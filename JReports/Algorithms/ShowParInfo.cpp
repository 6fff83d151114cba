/*
 * Builds a modal window that lists one archive parameter's description as rows of name and value.
 * The constructor turns the record into text straight away, so the record is not needed once the
 * window exists. ShowArchiveParamInfo creates the window, centres it on the main window if there
 * is one, and waits until it is closed.
 */
#include "ShowParInfo.h"

#include "Rpdialogs.h"
#include "Rpglobals.h"
#include "Rpmain.h"

#include "CommonUnits/DA_Types.h"
#include "Platform/Cp1251.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <charconv>

namespace jreports {

namespace {
// The library's strings are Cp1251, and a null pointer becomes empty text.
QString fromLib(const char *text) {
    return text ? platform::qFromCp1251(text) : QString();
}

// The shortest text that reads back as the same single.
QString shortest(float v) {
    // to_chars writes no terminator, so one byte is held back for it. The float overload matters:
    // 0.1 prints as "0.1", while widened to double it would print as 0.10000000149011612.
    char buf[64];
    *std::to_chars(buf, buf + sizeof buf - 1, v).ptr = '\0';
    return QString::fromLatin1(buf);
}
} // namespace

TfrmParamInfo::TfrmParamInfo(const TDBParamInfoRec &info, QWidget *parent) : QDialog(parent) {
    setObjectName("frmParamInfo");
    setWindowTitle(QStringLiteral("Информация о параметре \"") + fromLib(info.Cipher) + "\"");
    auto *lay = new QVBoxLayout(this);
    LstView = new QTreeWidget(this);
    LstView->setObjectName("LstView");
    LstView->setHeaderLabels({QStringLiteral("Параметр"), QStringLiteral("Значение")});
    LstView->setRootIsDecorated(false);
    LstView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    LstView->setColumnWidth(0, 250);
    const std::pair<const char *, QString> rows[] = {
        {"Псевдоним БД", fromLib(info.Alias)},
        {"Идентификатор параметра в БД", QString::number(info.ParamID)},
        {"Имя станции", fromLib(info.StationName)},
        {"Идентификатор паспорта", QString::number(info.PasspID)},
        {"Тип", fromLib(info.PasspTypeName)},
        {"Шифр", fromLib(info.Cipher)},
        {"Наименование", fromLib(info.FullName)},
        {"Группа", fromLib(info.GroupName)},
        {"Единицы измерения", fromLib(info.Unit)},
        {"Верхняя граница измерения", shortest(info.UpMeasuringBorder)},
        {"Нижняя граница измерения", shortest(info.DownMeasuringBorder)},
        {"ПМА", shortest(info.PMA)},
        {"ПМИ", shortest(info.PMI)},
        {"АМА", shortest(info.AMA)},
        {"АМИ", shortest(info.AMI)},
    };
    // Constructing an item with the tree as parent also inserts it, and the tree then owns it.
    for (const auto &[name, value] : rows)
        new QTreeWidgetItem(LstView, {QString::fromUtf8(name), value});
    lay->addWidget(LstView, 1);
    // BtnOk is handed to OkButton here and used on the next line, so these two must keep their
    // order.
    lay->addWidget(OkButton(this, BtnOk));
    BtnOk->setObjectName("BtnOk");
    resize(520, 400);
}

void ShowArchiveParamInfo(const TDBParamInfoRec &info) {
    TfrmParamInfo dlg(info, RpMain);
    // The rectangle's centre is half the window's size, about (259, 199) for 520 by 400, so
    // subtracting it gives the top left corner.
    if (RpMain)
        dlg.move(RpMain->geometry().center() - dlg.rect().center());
    dlg.exec();
}

} // namespace jreports
