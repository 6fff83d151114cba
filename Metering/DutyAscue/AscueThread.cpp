#include "AscueThread.h"

#include <chrono>

namespace dutyascue {

TASCUEThread::TASCUEThread(SchedulerEnvironment env) : env_(std::move(env)) {
    thread_ = std::thread([this] { Execute(); });
}

TASCUEThread::~TASCUEThread() {
    stop_.request();
    if (thread_.joinable())
        thread_.join();
    if (env_.deinitManager) {
        try {
            env_.deinitManager();
        } catch (...) {
        }
    }
}

void TASCUEThread::Log(const std::string &text) {
    if (env_.log)
        env_.log(text);
}

void TASCUEThread::Execute() {
    try {
        NextPollTime.store(dutyClock().Now());
        while (!stop_.requested()) {
            const double next = NextPollTime.load();
            if (next != 0 && dutyClock().Now() >= next)
                Cycle();
            else
                stop_.sleep(dutyClock().TickMs);
        }
    } catch (const std::exception &e) {
        Busy.store(false);
        Failed.store(true);
        Log(std::string("ИСКЛЮЧЕНИЕ в TASCUEThread::Execute: ") + e.what());
    }
}

void TASCUEThread::Cycle() {
    Busy.store(true);
    NextPollTime.store(dutyClock().Now() + dutyClock().PollIntervalMin / 1440.0);
    Log("Подготовка к запуску потока опроса точек учёта...");
    if (!env_.connect || !env_.connect()) {
        Log("Не удалось подключиться к БД диспетчера");
        Busy.store(false);
        return;
    }
    std::unique_ptr<TRunIndicators> poll;
    try {
        poll = env_.makePoll();
        Log("Запуск потока опроса точек учёта...");
        poll->Run();
        bool told = false;
        while (poll->Running()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(dutyClock().WatchMs));
            if (stop_.requested() && !told) {
                Log("Прерывание потока опроса точек учёта...");
                poll->Terminate();
                told = true;
            }
        }
        Log("Работа потока опроса точек учёта завершена");
    } catch (...) {
        poll.reset();
        Busy.store(false);
        throw;
    }
    poll.reset();
    Busy.store(false);
}

} // namespace dutyascue
