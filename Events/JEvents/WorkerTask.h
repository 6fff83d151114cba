#pragma once
// A long database operation on a worker thread of its own, watched by a dialog's timer: the
// worker sets the label, the position and the maximum; the dialog reads them every 100 ms and
// sets the cancel flag. The worker never touches a widget.
#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace jev {

class TWorkerState {
  public:
    std::atomic<bool> Cancelled{false};
    std::atomic<long long> Position{0}, Maximum{0};

    void SetLabel(const std::string &text) {
        std::lock_guard<std::mutex> lock(m_);
        label_ = text;
    }
    std::string Label() const {
        std::lock_guard<std::mutex> lock(m_);
        return label_;
    }
    void Step() { Position.fetch_add(1); }

  private:
    mutable std::mutex m_;
    std::string label_;
};

class TWorkerTask {
  public:
    ~TWorkerTask() { Wait(); }

    // Runs work on the worker; an exception's text becomes Error().
    void Start(std::function<void()> work) {
        Wait();
        done_ = false;
        error_.clear();
        thread_ = std::thread([this, work = std::move(work)] {
            try {
                work();
            } catch (const std::exception &e) {
                std::lock_guard<std::mutex> lock(m_);
                error_ = e.what();
                failed_ = true;
            } catch (...) {
                std::lock_guard<std::mutex> lock(m_);
                error_ = "Неизвестная ошибка";
                failed_ = true;
            }
            done_ = true;
        });
        running_ = true;
    }
    bool Running() const { return running_ && !done_; }
    bool Finished() const { return running_ && done_; }
    void Wait() {
        if (thread_.joinable())
            thread_.join();
    }
    bool Failed() const {
        std::lock_guard<std::mutex> lock(m_);
        return failed_;
    }
    std::string Error() const {
        std::lock_guard<std::mutex> lock(m_);
        return error_;
    }

  private:
    std::thread thread_;
    std::atomic<bool> done_{false};
    bool running_ = false;
    mutable std::mutex m_;
    std::string error_;
    bool failed_ = false;
};

} // namespace jev
