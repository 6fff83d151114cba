#pragma once
// One-call message boxes of the metering windows, and the database message boxes with their large
// pictograms. All run on the main thread and are modal; without a display (or with
// VERAN_NO_MESSAGE_BOXES) they log their text and answer their default button.
#include <QString>
#include <QStringList>
#include <exception>

class QObject;

enum TDBIcon : uint8_t {
    dbiInfo,
    dbiWarning,
    dbiError,
    dbiLock,
    dbiWait,
    dbiOk,
    dbiForbidden,
    dbiPreferences,
    dbiUnknown,
    dbiConnect,
    dbiRead,
    dbiExchange,
    dbiDoc,
    dbiChart
};

// Modal results as the callers compare them.
enum TMsgResult : int { mrNone = 0, mrOk = 1, mrCancel = 2, mrYes = 6, mrNo = 7 };

void MsgError(const QString &text);
void MsgErr(const QString &text);
void MsgErr(const std::exception &e, const QString &text);
bool MsgYesNo(const QString &text);
bool MsgYesNo(const QString &text, int left, int top);
int MsgYesNoCancel(const QString &text);
void MsgInfo(const QString &text);
void MsgInfo(const QStringList &lines);
void MsgDbErr(const QString &text, TDBIcon icon, QObject *owner = nullptr);
bool MsgDbYesNo(const QString &text, TDBIcon icon, QObject *owner = nullptr);

// Whether boxes are shown to a person (false without a display or with VERAN_NO_MESSAGE_BOXES).
bool MyDiagsInteractive();
