#include "TDMIB.h"

#include "Platform/Firebird/Firebird.h"

#include "Platform/Cp1251.h"

#include <QApplication>
#include <QGuiApplication>

namespace {
// The hourglass while the server works, when there is a screen.
struct WaitCursor {
    WaitCursor() {
        if (qobject_cast<QApplication *>(QCoreApplication::instance()))
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~WaitCursor() {
        if (qobject_cast<QApplication *>(QCoreApplication::instance()))
            QGuiApplication::restoreOverrideCursor();
    }
};
} // namespace

TDMIB::TDMIB(std::string projectFolder, int32_t localStation)
    : projectFolder_(std::move(projectFolder)), localStation_(localStation),
      db_(std::make_unique<fb::Attachment>()) {}

TDMIB::~TDMIB() = default;

std::string TDMIB::ConnectionString(const TDBIBCfg &cfg) const {
    return cfg.ClientConnectionString(projectFolder_, localStation_);
}

fb::Attachment &TDMIB::Database() { return *db_; }

void TDMIB::Connect(const TDBIBCfg &cfg) {
    WaitCursor wait;
    db_->attach(ConnectionString(cfg), platform::toCp1251(cfg.UserName), platform::toCp1251(cfg.Password), "NONE");
}

void TDMIB::DropDB(const TDBIBCfg &cfg) {
    Connect(cfg);
    WaitCursor wait;
    db_->drop();
}
