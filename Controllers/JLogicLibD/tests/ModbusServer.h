/*
 * Answers Modbus requests from an in-memory register map on a background thread, so that a test
 * can prepare values and then check which requests arrived. The two factories open the connection
 * first and start the thread last; they return null on failure, and otherwise the caller owns the
 * object. Deleting it stops the thread. One mutex guards the request list and the map during a
 * reply, so a test holds lock() while it uses map() on a running server.
 */
#pragma once
// A libmodbus server for the tests and the benchmark: TCP on 127.0.0.1 or RTU on a serial device,
// served by a thread of its own. Records the function, address and quantity of each request.
#include <atomic>
#include <modbus.h>
#include <mutex>
#include <string>
#include <sys/select.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace jltest {

struct ModbusRequest {
    int fn, addr, quantity;
};

class ModbusServer {
  public:
    static ModbusServer *tcp(int port) {
        auto *s = new ModbusServer;
        s->ctx_ = modbus_new_tcp("127.0.0.1", port);
        s->listen_ = modbus_tcp_listen(s->ctx_, 4);
        // The destructor copes with a half-built object: no thread to join and no listening socket
        // to close.
        if (s->listen_ < 0) {
            delete s;
            return nullptr;
        }
        s->thread_ = std::thread([s] { s->serveTcp(); });
        return s;
    }
    static ModbusServer *rtu(const std::string &device, int slave) {
        auto *s = new ModbusServer;
        s->ctx_ = modbus_new_rtu(device.c_str(), 9600, 'N', 8, 1);
        modbus_set_slave(s->ctx_, slave);
        if (modbus_connect(s->ctx_) != 0) {
            delete s;
            return nullptr;
        }
        s->thread_ = std::thread([s] { s->serveRtu(); });
        return s;
    }
    // The thread uses the context and the map, so it is joined before either is freed. It sees the
    // flag within about 50 ms when idle.
    ~ModbusServer() {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
        if (listen_ >= 0)
            ::close(listen_);
        if (ctx_) {
            modbus_close(ctx_);
            modbus_free(ctx_);
        }
        if (map_)
            modbus_mapping_free(map_);
    }
    modbus_mapping_t *map() { return map_; }
    std::vector<ModbusRequest> requests() {
        std::lock_guard g(lock_);
        return requests_;
    }
    void clearRequests() {
        std::lock_guard g(lock_);
        requests_.clear();
    }
    std::mutex &lock() { return lock_; }

  private:
    ModbusServer() { map_ = modbus_mapping_new_start_address(0, 500, 0, 500, 0, 1200, 0, 500); }

    // Answers a request and records it (under the lock, so a recorded write is in the map).
    void serve(const uint8_t *q, int rc) {
        std::lock_guard g(lock_);
        modbus_reply(ctx_, q, rc, map_);
        const int h = modbus_get_header_length(ctx_);
        if (rc < h + 5)
            return;
        // The function code follows the header, then two big-endian words: 0x01 0x2C gives address
        // 300. For single writes (functions 5 and 6) the second word is the value written, not a
        // quantity.
        requests_.push_back({q[h], (q[h + 1] << 8) | q[h + 2], (q[h + 3] << 8) | q[h + 4]});
    }

    void serveTcp() {
        uint8_t query[MODBUS_TCP_MAX_ADU_LENGTH];
        std::vector<int> clients;
        while (!stop_) {
            // select() overwrites the set, so it is rebuilt each round.
            fd_set fds;
            FD_ZERO(&fds);
            FD_SET(listen_, &fds);
            int top = listen_;
            for (int c : clients) {
                FD_SET(c, &fds);
                top = std::max(top, c);
            }
            timeval tv{0, 50000};
            if (select(top + 1, &fds, nullptr, nullptr, &tv) <= 0)
                continue;
            if (FD_ISSET(listen_, &fds)) {
                int l = listen_;
                const int c = modbus_tcp_accept(ctx_, &l);
                if (c >= 0)
                    clients.push_back(c);
            }
            for (size_t i = 0; i < clients.size();) {
                const int c = clients[i];
                if (!FD_ISSET(c, &fds)) {
                    ++i;
                    continue;
                }
                // All clients share one context; its socket decides where the reply goes.
                modbus_set_socket(ctx_, c);
                const int rc = modbus_receive(ctx_, query);
                if (rc > 0) {
                    serve(query, rc);
                    ++i;
                } else if (rc == -1) {
                    ::close(c);
                    // The next client moves into slot i, so i stays.
                    clients.erase(clients.begin() + long(i));
                } else {
                    ++i;
                }
            }
        }
        for (int c : clients)
            ::close(c);
        // The client sockets are closed already; this keeps modbus_close() from closing one again.
        modbus_set_socket(ctx_, -1);
    }

    void serveRtu() {
        uint8_t query[MODBUS_RTU_MAX_ADU_LENGTH];
        // Without this timeout a quiet line would block the receive and the stop flag would go
        // unseen.
        modbus_set_indication_timeout(ctx_, 0, 50000);
        while (!stop_) {
            const int rc = modbus_receive(ctx_, query);
            if (rc > 0)
                serve(query, rc);
        }
    }

    modbus_t *ctx_ = nullptr;
    modbus_mapping_t *map_ = nullptr;
    int listen_ = -1;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    std::mutex lock_;
    std::vector<ModbusRequest> requests_;
};

} // namespace jltest
