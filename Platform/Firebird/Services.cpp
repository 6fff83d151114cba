// The service manager over isc_service_attach, isc_service_start and isc_service_query.
#include "Firebird.h"

#include <cstring>
#include <ibase.h>

namespace fb {

Error statusError(const ISC_STATUS *status, const char *context, bool connection = false);

namespace {

void wipe(std::string &buffer) noexcept {
    // explicit_bzero is not optimised away, as a plain memset before clear() could be.
    if (!buffer.empty())
        explicit_bzero(buffer.data(), buffer.size());
    buffer.clear();
}

// Appends the tag, one length byte and the text, hence the limit of 255: "bob" becomes tag, 3, b,
// o, b.
void addShortText(std::string &spb, char tag, const std::string &value) {
    if (value.size() > 255)
        throw Error(ErrorKind::Statement, "Слишком длинный параметр службы");
    spb.push_back(tag);
    spb.push_back(static_cast<char>(value.size()));
    spb += value;
}

// Same shape with a two-byte length, low byte first: 300 bytes give 0x2C, 0x01.
void addText(std::string &spb, char tag, const std::string &value) {
    if (value.size() > 65535)
        throw Error(ErrorKind::Statement, "Слишком длинный параметр службы");
    spb.push_back(tag);
    spb.push_back(static_cast<char>(value.size() & 0xFF));
    spb.push_back(static_cast<char>((value.size() >> 8) & 0xFF));
    spb += value;
}

// A fixed four bytes, low byte first, with no length in front: 0x1234 goes out as 34 12 00 00.
void addInt(std::string &spb, char tag, uint32_t value) {
    spb.push_back(tag);
    for (int i = 0; i < 4; ++i)
        spb.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

} // namespace

struct Service::Impl {
    // 0 stands for not attached; attached(), detach() and run() test it.
    isc_svc_handle handle = 0;
};

Service::Service() : d_(std::make_unique<Impl>()) {}

Service::~Service() {
    detach();
}

void Service::attach(const std::string &server, const std::string &user, const std::string &password) {
    // Lets go of an earlier attachment first: isc_service_attach needs a zero handle.
    detach();
    std::string spb;
    spb.push_back(static_cast<char>(isc_spb_version));
    spb.push_back(static_cast<char>(isc_spb_current_version));
    try {
        if (!user.empty())
            addShortText(spb, isc_spb_user_name, user);
        if (!password.empty())
            addShortText(spb, isc_spb_password, password);
    } catch (...) {
        // An overlong password throws when the user name is already in the buffer, so this way out
        // wipes it too.
        wipe(spb);
        throw;
    }
    const std::string name = server.empty() ? std::string("service_mgr") : server + ":service_mgr";
    ISC_STATUS_ARRAY st{};
    ISC_STATUS failed =
        isc_service_attach(st, 0, name.c_str(), &d_->handle, static_cast<unsigned short>(spb.size()), spb.data());
    wipe(spb);
    if (failed) {
        d_->handle = 0;
        throw statusError(st, "подключение к службам сервера", true);
    }
}

void Service::detach() noexcept {
    if (!d_->handle)
        return;
    ISC_STATUS_ARRAY st{};
    isc_service_detach(st, &d_->handle);
    d_->handle = 0;
}

bool Service::attached() const {
    return d_->handle != 0;
}

// Starts the task described by request, then asks for its output line by line until an answer
// carries no line. request is wiped after the start and comes back empty, so build a new one for
// each run. An exception from onLine leaves the loop with the service still attached.
void Service::run(std::string &request, const LineHandler &onLine) {
    if (!d_->handle)
        throw Error(ErrorKind::Connection, "Нет подключения к службам сервера");
    ISC_STATUS_ARRAY st{};
    ISC_STATUS failed =
        isc_service_start(st, &d_->handle, nullptr, static_cast<unsigned short>(request.size()), request.data());
    wipe(request);
    if (failed)
        throw statusError(st, "запуск службы");
    const char items[] = {isc_info_svc_line};
    std::vector<char> answer(16384);
    for (;;) {
        ISC_STATUS_ARRAY qs{};
        if (isc_service_query(qs, &d_->handle, nullptr, 0, nullptr, sizeof items, items,
                              static_cast<unsigned short>(answer.size()), answer.data()))
            throw statusError(qs, nullptr);
        // An answer is the tag, a two-byte length with the low byte first, then the text, which is
        // taken by its length.
        const char *p = answer.data();
        if (*p != isc_info_svc_line)
            break;
        ++p;
        unsigned len = static_cast<unsigned>(isc_vax_integer(p, 2));
        p += 2;
        if (len == 0)
            break;
        // Without a handler the lines are still read, so the loop goes on to the end of the
        // output.
        if (onLine)
            onLine(std::string(p, len));
    }
}

void Service::backup(const std::string &database, const std::string &backupFile, const LineHandler &onLine) {
    std::string r(1, static_cast<char>(isc_action_svc_backup));
    addText(r, isc_spb_dbname, database);
    addText(r, isc_spb_bkp_file, backupFile);
    // A bare tag with no value; it makes the service report the lines that run() reads.
    r.push_back(static_cast<char>(isc_spb_verbose));
    run(r, onLine);
}

void Service::restore(const std::string &backupFile, const std::string &database, const LineHandler &onLine) {
    std::string r(1, static_cast<char>(isc_action_svc_restore));
    addText(r, isc_spb_bkp_file, backupFile);
    addText(r, isc_spb_dbname, database);
    addInt(r, isc_spb_options, isc_spb_res_replace | isc_spb_res_create | isc_spb_res_use_all_space);
    r.push_back(static_cast<char>(isc_spb_verbose));
    run(r, onLine);
}

void Service::setReadOnly(const std::string &database, bool readOnly) {
    std::string r(1, static_cast<char>(isc_action_svc_properties));
    addText(r, isc_spb_dbname, database);
    r.push_back(static_cast<char>(isc_spb_prp_access_mode));
    // The mode is a single byte straight after its tag, with no length, unlike the texts.
    r.push_back(static_cast<char>(readOnly ? isc_spb_prp_am_readonly : isc_spb_prp_am_readwrite));
    run(r, {});
}

// The detach falls outside the measured span, fractions of a millisecond are cut (1.9 gives 1),
// and a failed attach throws instead of giving a time.
long long serviceAttachMilliseconds(const std::string &server, const std::string &user, const std::string &password) {
    Service s;
    auto t0 = std::chrono::steady_clock::now();
    s.attach(server, user, password);
    auto t1 = std::chrono::steady_clock::now();
    s.detach();
    return std::chrono::duration_cast<std::chrono::milliseconds>(t1 - t0).count();
}

} // namespace fb
