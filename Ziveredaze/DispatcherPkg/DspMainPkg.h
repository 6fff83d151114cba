#pragma once
// The package's journal window TfrmDspMain: a dialog embedding the journals frame in work mode on
// one journal, with the report pieces the frame prints with, and the journal button's click that
// opens it.
#include <QDialog>
#include <cstdint>

namespace dsppkg {
// The journal button's click: the journal looked up under the lock (with the error shown when it
// is missing), then the journal window on it, modal. False when no window was opened.
bool OpenJournalWindow(int32_t journalId);
} // namespace dsppkg
