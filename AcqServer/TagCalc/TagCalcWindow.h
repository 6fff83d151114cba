#pragma once
// The module's window: the catalogue's passports with their current values, refreshed while shown.
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

class QTableWidget;
class QTimer;

namespace tagcalc {

struct PassportRow {
    int type, group, number, kind;
    std::string cipher, name, unit, value; // UTF-8
    int status;
    long long fileTimeUtc;
};

class TagCalcWindow : public QWidget {
    Q_OBJECT
  public:
    using Snapshot = std::function<std::vector<PassportRow>()>;
    explicit TagCalcWindow(Snapshot snapshot, QWidget *parent = nullptr);
    QTableWidget *table() const { return table_; }
    void refresh();

  private:
    Snapshot snapshot_;
    QTableWidget *table_ = nullptr;
    QTimer *timer_ = nullptr;
};

} // namespace tagcalc
