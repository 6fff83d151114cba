#pragma once
// The picker's windows: the selection window (passports, a group, a controller, a metering point)
// and the passport information window. Main thread only.
#include <QDialog>
#include <QPoint>
#include <QRect>
#include <QWidget>
#include <string>
#include <vector>

#include "PickerCatalogue.h"

class QLabel;
class QTreeWidget;
class QTreeWidgetItem;
class QPushButton;

namespace parampicker {

class PassportSelectDialog : public QDialog {
  public:
    enum class Mode { Passports, Group, Controller, MeteringPoint };
    // Item roles of the tree.
    enum Role { RoleWhat = Qt::UserRole, RolePointer };
    enum What { WhatNode = 0, WhatPassport = 1, WhatPoint = 2 };

    struct Options {
        Mode mode = Mode::Passports;
        bool several = false;
        uint8_t kindFilter = 0; // 0 any, 1 analog, 2 discrete, 3 text
        int station = -1;       // only this station's passports; -1 all
        int controller = -1;    // metering points: only this controller (with the station)
        uint8_t alpha = 255;
    };

    PassportSelectDialog(const Catalogue &catalogue, const Options &options, QWidget *parent = nullptr);

    QTreeWidget *tree() const { return tree_; }
    QPushButton *okButton() const { return ok_; }
    // Selects the passport's item (expanding its branch); false when it is not shown.
    bool preselect(const TPasspHead &head);
    bool preselectPath(const std::string &path);
    bool preselectPoint(int station, int controller, int point);

    std::vector<const PassportEntry *> chosenPassports() const;
    const Node *chosenNode() const;
    const MeteringPoint *chosenPoint(const ControllerEntry **owner) const;

  private:
    bool addNode(const Node &node, QTreeWidgetItem *parent);
    bool acceptable(QTreeWidgetItem *item) const;
    void updateState();
    QTreeWidgetItem *findItem(int what, const void *pointer) const;

    const Catalogue &catalogue_;
    Options options_;
    QTreeWidget *tree_ = nullptr;
    QLabel *pathLabel_ = nullptr;
    QPushButton *ok_ = nullptr;
};

class PassportInfoWindow : public QWidget {
  public:
    explicit PassportInfoWindow(QWidget *parent = nullptr);
    void showPassport(const PassportEntry &p, const std::string &fullPath);
    QLabel *field(int index) const { return fields_[index]; }

  protected:
    void keyPressEvent(class QKeyEvent *event) override;

  private:
    QLabel *fields_[11] = {};
};

// A frame moved so that it lies inside the available area (its top-left corner wins when it is
// larger than the area).
QRect keepOnScreen(QRect frame, const QRect &available);

// Modal choices; true when the user confirmed.
bool selectPassports(const Catalogue &catalogue, const PassportSelectDialog::Options &options,
                     const TPasspHead *initial, QWidget *parent, std::vector<const PassportEntry *> &chosen);
bool selectGroup(const Catalogue &catalogue, const std::string &initialPath, uint8_t alpha, QWidget *parent,
                 std::string &chosenPath);
bool selectController(const Catalogue &catalogue, uint8_t &station, uint8_t &address, uint8_t alpha, QWidget *parent);
// With fixedStation/fixedController >= 0 only that controller's points are offered.
bool selectMeteringPoint(const Catalogue &catalogue, int fixedStation, int fixedController, uint8_t &station,
                         uint8_t &address, uint16_t &point, uint8_t alpha, QWidget *parent);

// The non-modal information window at a screen point, kept on the screen.
void showPassportInfo(const PassportEntry &p, const std::string &fullPath, QPoint at, uint8_t alpha, QWidget *parent);
void closePassportInfo();
PassportInfoWindow *passportInfoWindow();

} // namespace parampicker
