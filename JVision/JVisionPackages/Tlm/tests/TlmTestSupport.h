#pragma once
// What the telemeasurement tests share: a fake host whose picker answers from a small table of
// metering points and passports, registered as the package's host.
#include "JVisionFakeHost.h"
#include "TlmMain.h"

#include <QLabel>
#include <QListWidget>
#include <QMetaEnum>
#include <QString>
#include <map>
#include <memory>
#include <vector>

namespace tlmtest {

// A passport of a metering point: its head, parameter code, and archive parameter (0: not archived).
struct PointPassport {
    TPasspHead head;
    QString code;
    int paramId = 0;
    QString db;
};

struct MeteringPoint {
    TTlmPointAddr addr;
    QString path;
    std::vector<PointPassport> passports;
};

inline const QString kDb = QStringLiteral("{6F9619FF-8B86-D011-B42D-00C04FC964FF}");

// A fake host with a scripted picker (and, unless archive is false, a scripted parameter look-up);
// the package's host references point at it while it lives.
class Host {
  public:
    explicit Host(std::vector<MeteringPoint> points = {}, bool scriptArchive = true);
    ~Host();
    testing_support::FakeHost &fake() { return *host_; }
    std::vector<MeteringPoint> points;
    // The answers of SelectTU, in order (nothing left: cancelled).
    std::vector<TTlmPointAddr> chosenPoints;

  private:
    std::unique_ptr<testing_support::FakeHost> host_;
    TPasspHeadPtrList list_;
    std::vector<TPasspHead> heads_;
    std::string dbText_;
};

// Two metering points: "Ввод 1" with phase currents, voltages and powers, "Ввод 2" with currents
// only, and a third one without any archived passport.
std::vector<MeteringPoint> fixturePoints();

// A frame line for a point.
TTlmItem itemOf(const MeteringPoint &p);

} // namespace tlmtest
