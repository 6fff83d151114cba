/*
 * Connects to the journal database, runs read-only queries in explicitly started transactions and
 * parses XML blobs for the readers. The working order is ReadDBSettings, Connect,
 * IBTr.StartTransaction, Query, then Commit or Rollback; Query throws outside a transaction.
 * Dialogs share the connection, the transaction and the single XML document through DspAlgDM,
 * which TDspAlgDMOwner sets and restores.
 */
#include "Tdspalgdm.h"

#include "Rpglobals.h"

#include "CommonUnits/XmlText.h"
#include "Platform/Cp1251.h"
#include "Platform/MessageBox.h"

#include <QFileInfo>

namespace jreports {

TDspAlgDM *DspAlgDM = nullptr;

const char *const kNoDspIniText = "Не найден файл настройки БД оперативного журнала диспетчера!";
const char *const kDspConnectText = "Ошибка при подключении к БД оперативного журнала диспетчера:\n";

// The transaction ----------------------------------------------------------------------------------

TDspTransaction::~TDspTransaction() {
    Rollback();
}

// Throws on a second start, so a reader cannot silently drop a transaction that is still running.
// A finished one is released before its successor is created.
void TDspTransaction::StartTransaction() {
    if (tr_ && tr_->active())
        throw std::logic_error("the journal transaction is already started");
    tr_.reset();
    tr_ = std::make_unique<fb::Transaction>(db_, fb::Access::ReadOnly);
}

// Does nothing harmful without a running transaction. If commit() throws, tr_ is kept, and a later
// Rollback or the destructor disposes of it.
void TDspTransaction::Commit() {
    if (tr_ && tr_->active())
        tr_->commit();
    tr_.reset();
}

void TDspTransaction::Rollback() noexcept {
    if (tr_)
        tr_->rollback();
    tr_.reset();
}

bool TDspTransaction::InTransaction() const {
    return tr_ && tr_->active();
}

fb::Transaction &TDspTransaction::tr() {
    if (!InTransaction())
        throw std::logic_error("no journal transaction is started");
    return *tr_;
}

// The module ---------------------------------------------------------------------------------------

TDspAlgDM::TDspAlgDM() {
    if (!ProjectFile.empty())
        IniFileName = QString::fromStdString(journaldb::dspIniPathOf(ProjectFile));
    IBDb.setReattachPolicy({false});
}

TDspAlgDM::~TDspAlgDM() {
    // The transaction ends before its attachment goes. Nothing may escape here, since an exception
    // leaving a destructor terminates the program.
    try {
        IBTr.Rollback();
        IBDb.detach();
    } catch (...) {
        // a failing disconnection is of no interest to anybody
    }
    DBPassword.assign(DBPassword.size(), '\0');
}

bool TDspAlgDM::IniFileExists() const {
    return !IniFileName.isEmpty() && QFileInfo(IniFileName).isFile();
}

void TDspAlgDM::ReadDBSettings() {
    try {
        const std::string folder = journaldb::projectFolderOf(ProjectFile);
        journaldb::DatabaseLocation location;
        std::optional<journaldb::DatabaseSettings> s = journaldb::readDatabaseSettings(IniFileName.toStdString(), folder);
        if (s) {
            location = s->location;
            DBUser = s->user;
            DBPassword = s->password;
        } else {
            // Without database settings in the file, Refused is made non-empty, which stops
            // Connect before it tries to attach.
            location = journaldb::locateDatabase({}, folder);
            if (location.refused.empty())
                location.refused = "в файле " + IniFileName.toStdString() + " не задана БД";
        }
        IsLocal = location.local;
        ServerName = location.local ? std::string() : location.server;
        DBPath = location.path;
        Refused = location.refused;
    } catch (...) {
        // what was read stays; the connection then tells what is wrong
    }
}

// For example, server "srv" and path "/db/j.fdb" give "srv:/db/j.fdb"; a local database gives the
// bare path.
std::string TDspAlgDM::DatabaseName() const {
    return IsLocal ? DBPath : ServerName + ":" + DBPath;
}

bool TDspAlgDM::Connect(bool showErrors) {
    if (IBDb.attached() && IBDb.connected())
        return true;
    // Attached but no longer connected: the old transaction belongs to the dead attachment, so
    // both are dropped before attaching again.
    if (IBDb.attached()) {
        IBTr.Rollback();
        IBDb.detach();
    }
    QString error;
    if (!Refused.empty()) {
        error = QString::fromStdString(Refused);
    } else if (DBPath.empty()) {
        error = QStringLiteral("не задан файл БД");
    } else {
        try {
            fb::ConnectParams p;
            p.database = DatabaseName();
            p.user = DBUser;
            p.password = DBPassword;
            // Must agree with DspText, which decodes column text as windows-1251.
            p.charset = "WIN1251";
            IBDb.attach(p);
            p.password.assign(p.password.size(), '\0');
        } catch (const std::exception &e) {
            error = QString::fromStdString(e.what());
            // An empty error means success below, so an exception without text needs a substitute
            // message.
            if (error.isEmpty())
                error = QStringLiteral("нет соединения");
        }
    }
    if (error.isEmpty())
        return true;
    // The engine's message names the database and the user, never the password; still, a password
    // of some length that happens to stand in it is blanked.
    if (DBPassword.size() >= 3)
        error.replace(QString::fromStdString(DBPassword), QStringLiteral("***"));
    // Written on failure only; a later successful call leaves the old text, so rely on the return
    // value.
    LastError = error;
    if (showErrors)
        ReportMessageBox(QString::fromUtf8(kDspConnectText) + error, QStringLiteral("Ошибка!"), platform::MB_ICONERROR);
    return false;
}

std::vector<fb::Row> TDspAlgDM::Query(std::string_view sql, const fb::Params &params) {
    return IBTr.tr().query(sql, params);
}

bool TDspAlgDM::LoadXmlInto(pugi::xml_document &doc, const std::string &bytes) {
    // Emptied first, so a blank blob such as " \r\n" returns false without leaving the previous
    // record's XML behind.
    doc.reset();
    if (bytes.find_first_not_of(" \t\r\n", 0) == std::string::npos)
        return false;
    if (bytes.size() > kMaxXmlFileSize)
        throw std::runtime_error("XML-документ больше " + std::to_string(kMaxXmlFileSize) + " байт");
    std::string error;
    if (!loadXmlBytes(doc, bytes, error)) {
        // Discards whatever was partly parsed before the error is raised.
        doc.reset();
        throw std::runtime_error(error);
    }
    return static_cast<bool>(doc.document_element());
}

bool TDspAlgDM::LoadXml(const std::string &bytes) {
    return LoadXmlInto(XMLDoc, bytes);
}

// The owner ----------------------------------------------------------------------------------------

TDspAlgDMOwner::TDspAlgDMOwner() : dm_(std::make_unique<TDspAlgDM>()), previous_(DspAlgDM) {
    DspAlgDM = dm_.get();
}

TDspAlgDMOwner::~TDspAlgDMOwner() {
    // The pointer is restored before the module is freed, so it never refers to a destroyed one.
    // Owners must end in reverse order of creation: with A then B, ending B makes A current again.
    DspAlgDM = previous_;
    dm_.reset();
}

QString DspText(const fb::Value &v) {
    if (fb::isNull(v))
        return {};
    return platform::qFromCp1251(fb::asText(v));
}

// String bytes are returned unconverted, because LoadXml works out the encoding itself; use
// DspText for text to display.
std::string DspBytes(const fb::Value &v) {
    if (fb::isNull(v))
        return {};
    if (const auto *s = std::get_if<std::string>(&v))
        return *s;
    return fb::asText(v);
}

} // namespace jreports
