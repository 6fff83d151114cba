/*
 * Asks the Firebird layer whether its client can be used and, if not, shows the reason it gave in
 * an error box before returning false.
 */
#include "ChkIBX.h"

#include "Platform/Firebird/Firebird.h"
#include "Platform/MessageBox.h"

bool CheckFirebirdClient() {
    std::string error;
    if (fb::clientUsable(&error))
        return true;
    platform::askMessageBox(QStringLiteral(" Визуализация - Ошибка!"),
                            QStringLiteral("Для работы программы необходимо установить Firebird Client\n\r (") +
                                QString::fromStdString(error) + QStringLiteral(")"),
                            platform::MessageIcon::Error, platform::MessageButtons::Ok);
    return false;
}
