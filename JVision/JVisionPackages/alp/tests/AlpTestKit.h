#pragma once
// What the package's tests share: the fake host with a parameter tree of stations, an alarm client
// behind the host that the test drives (or the real library), alarm records, and a recording
// sound player.
#include "Alp_main.h"
#include "Alp_view.h"
#include "JVisionFakeHost.h"

#include <QByteArray>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace alptest {

// A parameter tree as the picker walks it: roots, stations under them, controllers or groups below.
struct TreeNode {
    std::string name; // UTF-8
    uint8_t type;
    uint8_t number;
    std::vector<TreeNode> children;
};

// The subscriptions the package made through the host, and the acknowledgements it sent.
struct FakeClient {
    struct Subscription {
        uint8_t station;
        TOnAlarmState onState;
        TOnAlarm onAlarm;
        intptr_t user;
    };
    std::map<int32_t, Subscription> subscriptions;
    int32_t nextId = 1;
    struct Ack {
        uint8_t station;
        int32_t id;
        QString user, comment;
    };
    std::vector<Ack> acks;
    std::vector<std::pair<uint8_t, int32_t>> unsubscribed;
    int32_t ackResult = 0;

    int count(intptr_t user) const;
    int count(intptr_t user, uint8_t station) const;
    void state(uint8_t station, bool connected);
    void alarm(uint8_t station, const TAlrmStr &record);
};

// A record as the client library delivers it.
struct Record {
    TAlrmStr rec{};
    std::string value, message; // windows-1251
    Record(int32_t id, uint8_t state, TPasspHead head, uint8_t kind = 1, uint8_t prior = 3, double time = 46000.0,
           const std::string &messageUtf8 = "Аларм");
    const TAlrmStr &operator*();
};

class RecordingPlayer : public alp::SoundPlayer {
  public:
    struct Shared {
        std::vector<std::string> calls; // "once", "loop", "stop", "skipped"
        bool playing = false;
    };
    explicit RecordingPlayer(std::shared_ptr<Shared> s) : s_(std::move(s)) {}
    void PlayOnce(const QByteArray &) override {
        if (s_->playing) {
            s_->calls.push_back("skipped");
            return;
        }
        s_->calls.push_back("once");
    }
    void PlayLooped(const QByteArray &) override {
        s_->calls.push_back("loop");
        s_->playing = true;
    }
    void Stop() override {
        s_->calls.push_back("stop");
        s_->playing = false;
    }
    bool Playing() const override { return s_->playing; }

  private:
    std::shared_ptr<Shared> s_;
};

// The fake host, wired to AlpHost(): parameter tree, project folder, rights and the fake client.
class Env {
  public:
    explicit Env(std::vector<TreeNode> tree = DefaultTree());
    ~Env();
    static std::vector<TreeNode> DefaultTree();

    testing_support::FakeHost host;
    FakeClient client;
    std::vector<TreeNode> tree;
    QString projectFolder;
    bool rightGranted = true;
    QString user = QStringLiteral("Оператор");
    std::shared_ptr<RecordingPlayer::Shared> sounds = std::make_shared<RecordingPlayer::Shared>();

    // Routes the host's alarm-client calls to the real library (alarmclient::*).
    void UseRealClient();

  private:
    std::vector<const TreeNode *> path_;
    std::vector<TPickerTreeItem> items_;
    std::vector<std::string> names_;
};

TPasspHead Head(uint8_t station, uint8_t type, uint8_t group, uint16_t number);

} // namespace alptest
