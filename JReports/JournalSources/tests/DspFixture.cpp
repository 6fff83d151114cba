/*
 * Sets up what a journal test runs against: a Firebird database on disk, an ini file pointing to
 * it, a sink that collects log lines, and a fixture tying these to a temporary project. JournalDb
 * creates the folders, then the database, then the ini; its row helpers go through exec on the
 * single attachment db. DspTest::SetUp makes the project first, because the database paths are
 * derived from the project file, and TearDown drops the database before the project.
 */
#include "DspFixture.h"

#include "Rpglobals.h"
#include "Schema.h"

#include "CommonUnits/ScramblePassword.h"
#include "Platform/Cp1251.h"
#include "Platform/FirebirdEnv.h"
#include "Platform/Log.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <cstdlib>

namespace dsp_test {

// The flag is named withIni here because a parameter called writeIni, as in the declaration, would
// hide the method called at the end. projectFolder ends in a slash, so later paths are made by
// plain concatenation.
JournalDb::JournalDb(const std::string &projectFile, bool withIni) {
    platform::ensureFirebirdEnvironment();
    projectFolder = QFileInfo(QString::fromStdString(projectFile)).absolutePath().toStdString() + "/";
    file = projectFolder + "Base/Ziveredaze.fdb";
    iniPath = projectFolder + "Ziveredaze/Ziveredaze.ini";
    // Both folders must exist before the database and the ini are created in them; mkpath also
    // succeeds when a folder is already there.
    QDir().mkpath(QString::fromStdString(projectFolder + "Base"));
    QDir().mkpath(QString::fromStdString(projectFolder + "Ziveredaze"));
    journaldb::schema::createDatabase(db, {file, "SYSDBA", {}, "WIN1251", {}});
    if (withIni)
        writeIni("Base\\Ziveredaze.fdb", "SYSDBA", "Password=" + ScramblePassword("masterkey"));
}

JournalDb::~JournalDb() {
    db.detach();
}

// Replaces the whole ini. passwordLine is a complete line such as "Password=...", not just the
// value; the default empty one leaves a blank line and no Password key at all.
void JournalDb::writeIni(const std::string &databaseValue, const std::string &user, const std::string &passwordLine) const {
    const std::string text = "[DspDataBase]\r\nDataBase=" + databaseValue + "\r\nUserName=" + user + "\r\n" +
                             passwordLine + "\r\n";
    QFile f(QString::fromStdString(iniPath));
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        // Stored as windows-1251 bytes; the file is opened without text mode, so the CRLF pairs
        // written above reach the disk unchanged.
        const std::string bytes = platform::toCp1251(text);
        f.write(bytes.data(), static_cast<qint64>(bytes.size()));
    }
}

void JournalDb::exec(const std::string &sql, const fb::Params &params) {
    db.exec(sql, params);
}

namespace {
// Names are bound as windows-1251 bytes, matching the WIN1251 passed to createDatabase.
fb::Value cp(const std::string &utf8) {
    return platform::toCp1251(utf8);
}
} // namespace

void JournalDb::journal(int id, const std::string &name, int number) {
    exec("INSERT INTO DOC_TYPES (ID, NAME, NUMBER) VALUES (?, ?, ?)", {int64_t(id), cp(name), int64_t(number)});
}

void JournalDb::field(int id, int journal, const std::string &name, int number, int dataType, int width) {
    exec("INSERT INTO DOC_FIELDS (ID, ID_DOC_TYPE, NAME, NUMBER, DATA_TYPE, WIDTH) VALUES (?, ?, ?, ?, ?, ?)",
         {int64_t(id), int64_t(journal), cp(name), int64_t(number), int64_t(dataType), int64_t(width)});
}

void JournalDb::record(int id, int journal, int number, const std::string &xml, bool cp1251, bool null) {
    // null wins over the other two arguments. An empty xml without null is stored as an empty
    // value, unlike filter(), which turns empty text into NULL.
    fb::Value blob = null ? fb::Value(fb::Null{}) : fb::Value(cp1251 ? platform::toCp1251(xml) : xml);
    exec("INSERT INTO DOC_RECORDS (ID, ID_DOC_TYPE, NUMBER, XML_ATTRIBUTES) VALUES (?, ?, ?, ?)",
         {int64_t(id), int64_t(journal), int64_t(number), blob});
}

void JournalDb::filter(int id, int journal, int field, const std::string &name, int number, bool active, int type,
                       const std::string &xml) {
    fb::Value blob = xml.empty() ? fb::Value(fb::Null{}) : fb::Value(xml);
    exec("INSERT INTO DOC_FILTERS (ID, ID_DOC_TYPE, ID_DOC_FIELD, NAME, NUMBER, FILTER_ACTIVE, FILTER_TYPE, FILTER_XML) "
         "VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
         {int64_t(id), int64_t(journal), int64_t(field), cp(name), int64_t(number), int64_t(active ? 1 : 0),
          int64_t(type), blob});
}

void JournalDb::deleteRecord(int id) {
    exec("DELETE FROM DOC_RECORDS WHERE ID = ?", {int64_t(id)});
}

LogCatcher::LogCatcher() {
    // The sink captures this, so the id is kept and the destructor must remove the sink before
    // lines goes away.
    id_ = platform::log::addSink([this](platform::log::Level, const std::string &line) { lines.push_back(line); });
}

LogCatcher::~LogCatcher() {
    platform::log::removeSink(id_);
}

bool LogCatcher::contains(const std::string &part) const {
    return count(part) > 0;
}

// Counts lines, not occurrences: a line that holds the part twice adds one.
int LogCatcher::count(const std::string &part) const {
    int n = 0;
    for (const std::string &l : lines)
        if (l.find(part) != std::string::npos)
            ++n;
    return n;
}

void DspTest::SetUp() {
    alg_test::AlgTest::SetUp();
    // Boxes become log lines: the tests read what a person would have been told.
    ::setenv("VERAN_NO_MESSAGE_BOXES", "1", 1);
    project = std::make_unique<testing_support::TempProject>();
    ProjectFile = project->projectFile();
    jdb = std::make_unique<JournalDb>(ProjectFile);
    log = std::make_unique<LogCatcher>();
}

void DspTest::TearDown() {
    // The owned objects go first, while the log sink and the database still exist.
    owned.clear();
    log.reset();
    jdb.reset();
    alg_test::AlgTest::TearDown();
    project.reset();
    ::unsetenv("VERAN_NO_MESSAGE_BOXES");
}

// Writes the image as ICO into memory. QColor::fromRgb ignores the alpha bits, so the picture is
// opaque whatever the top byte of rgb holds.
std::string icoHex(unsigned rgb) {
    QImage img(16, 16, QImage::Format_ARGB32);
    img.fill(QColor::fromRgb(rgb));
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    QImageWriter w(&buf, "ico");
    w.write(img);
    // The length is passed explicitly because ICO data contains zero bytes, which would cut a C
    // string short.
    return BytesToHex(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
}

} // namespace dsp_test
