/*
 * Describes the system and its socket layer, tries to bind an IPv4 UDP socket, and shows the
 * findings in a modal dialog. Probe writes the failure status first and replaces it only after a
 * bind has worked, so an early return leaves a complete failure report. NetInfo() holds the record
 * shared by the process. The dialog takes its texts from the record given to its constructor and
 * does not follow a later probe.
 */
#include "NetInfo.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <arpa/inet.h>
#include <gnu/libc-version.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/utsname.h>
#include <unistd.h>

namespace jnetcfg {

namespace {
// Closes the descriptor on every way out of Probe, early returns included; -1 means nothing was
// opened. Do not copy an instance, since both copies would close the same descriptor.
struct Socket {
    int fd = -1;
    ~Socket() {
        if (fd >= 0)
            ::close(fd);
    }
};
} // namespace

// Starting from a blank record keeps texts of an earlier run out of this one. A given bindFn
// replaces ::bind and has to return 0 for success, as bind does.
void TNetInfo::Probe(const BindFunction &bindFn) {
    *this = TNetInfo();
    utsname u{};
    if (::uname(&u) == 0)
        OS = QString::fromLocal8Bit(u.sysname) + ' ' + QString::fromLocal8Bit(u.release);

    // The socket interface here is the C library's: its texts stand where the platform's
    // socket library described itself.
    const QString libc = QString::fromLatin1(gnu_get_libc_version());
    WSDescription = QStringLiteral("Сокеты BSD библиотеки GNU C ") + libc;
    WSSystemStatus = QStringLiteral("Работает");
    WSVersion = QStringLiteral("Библиотека GNU C версии ") + libc;
    TCPIPStatus = QStringLiteral("Ошибка при инициализации протокола TCP/IP!");

    // The second socket is never bound; it only has to be created for the probe to go on.
    Socket first, second;
    first.fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    second.fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (first.fd < 0 || second.fd < 0)
        return;
    bool bound = false;
    // Ends at the first port that binds. If none does, all 15292 ports from 0x4444 (17476) to
    // 0x7FFF (32767) are tried.
    for (int port = kProbeFirstPort; port <= kProbeLastPort && !bound; ++port) {
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_addr.s_addr = htonl(INADDR_ANY);
        sa.sin_port = htons(static_cast<uint16_t>(port));
        const auto *p = reinterpret_cast<const sockaddr *>(&sa);
        bound = (bindFn ? bindFn(first.fd, p, sizeof sa) : ::bind(first.fd, p, sizeof sa)) == 0;
    }
    if (!bound)
        return;

    // One zeroed byte more than the length passed below, so the text stays terminated even when
    // all 100 bytes are filled.
    char host[101] = {};
    if (::gethostname(host, 100) == 0) {
        addrinfo hints{};
        hints.ai_family = AF_INET;
        addrinfo *list = nullptr;
        // A host name that does not resolve only leaves TCPIPAddress empty. The status below still
        // reports success, because it depends on the bind alone.
        if (::getaddrinfo(host, nullptr, &hints, &list) == 0 && list) {
            char text[INET_ADDRSTRLEN];
            const auto *sin = reinterpret_cast<const sockaddr_in *>(list->ai_addr);
            if (inet_ntop(AF_INET, &sin->sin_addr, text, sizeof text))
                TCPIPAddress = QString::fromLatin1(text);
            ::freeaddrinfo(list);
        }
    }
    TCPIPStatus = QStringLiteral("Протокол TCP/IP успешно инициализирован");
}

// The record is created empty at the first call; getting it does not run the probe.
TNetInfo &NetInfo() {
    static TNetInfo info;
    return info;
}

TfrmNetInfo::TfrmNetInfo(const TNetInfo &info, QWidget *parent) : QDialog(parent) {
    setObjectName("frmNetInfo");
    setWindowTitle(QStringLiteral("Системная информация"));
    setModal(true);
    auto *layout = new QVBoxLayout(this);

    auto *gbInterface = new QGroupBox(QStringLiteral(" Характеристики сетевого интерфейса "), this);
    auto *form = new QFormLayout(gbInterface);
    // Makes a label whose text can be selected with the mouse for copying, and names it so that
    // findChild can locate it.
    auto value = [this](const QString &text, const char *name) {
        auto *l = new QLabel(text, this);
        l->setObjectName(name);
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
        return l;
    };
    lblOS = value(info.OS, "lblOS");
    lblDescription = value(info.WSDescription, "lblDescription");
    lblStatus = value(info.WSSystemStatus, "lblStatus");
    lblVersion = value(info.WSVersion, "lblVersion");
    form->addRow(QStringLiteral("Операционная система"), lblOS);
    form->addRow(QStringLiteral("Описание сетевого интерфейса"), lblDescription);
    form->addRow(QStringLiteral("Состояние сетевого интерфейса"), lblStatus);
    form->addRow(QStringLiteral("Используемый интерфейс"), lblVersion);
    layout->addWidget(gbInterface);

    auto *gbTcp = new QGroupBox(QStringLiteral(" Свойства протокола TCP/IP "), this);
    auto *tcp = new QVBoxLayout(gbTcp);
    lblTCPIPStatus = value(info.TCPIPStatus, "lblTCPIPStatus");
    lblTCPIPStatus->setAlignment(Qt::AlignCenter);
    tcp->addWidget(lblTCPIPStatus);
    auto *addr = new QFormLayout;
    lblTCPIPAddress = value(info.TCPIPAddress, "lblTCPIPAddress");
    addr->addRow(QStringLiteral("Адрес TCP/IP"), lblTCPIPAddress);
    tcp->addLayout(addr);
    layout->addWidget(gbTcp);

    auto *ok = new QPushButton(QStringLiteral("ОК"), this);
    ok->setObjectName("btnOK");
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok);
    row->addStretch();
    layout->addLayout(row);
    setMinimumWidth(420);
}

} // namespace jnetcfg
