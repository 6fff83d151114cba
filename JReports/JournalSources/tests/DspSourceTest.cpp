// The journal database access of the report builder and its read-only fields: where the settings
// say the database is, the connection and its failures, read-only transactions, record XML in its
// encodings, and the values each field kind shows.
#include "DspFixture.h"

#include "Rpglobals.h"
#include "Tdspalgdm.h"
#include "Tdspfield.h"

#include "CommonUnits/ScramblePassword.h"
#include "Platform/Cp1251.h"

namespace dsp_test {

// Each case rewrites the same ini and reads it with a fresh module, so no setting or connection
// carries over from the case before.
TEST_F(DspTest, SettingsOfTheJournalsIniMeanWhatTheyMeanForEveryProgram) {
    struct Case {
        const char *what;
        std::string value;
        std::string password; // the Password line
        bool local;
        std::string server, path; // path relative to the project folder when it starts with '@'
        bool connects;
        // Kept last with a default, so that the cases can leave it out.
        std::string user = "SYSDBA";
    };
    // The same scrambled password written as hexadecimal digits after a $HEX: mark; reading it
    // must give the same plain password as the ordinary form.
    const std::string hexForm = "Password=$HEX:" + BytesToHex(ScramblePasswordBytes("masterkey"));
    // In the server case the name ends at the first colon: "srv:C:\Base\Ziveredaze.fdb" gives
    // "srv" and a path that keeps its drive colon and backslashes. A share path has no server part
    // and counts as local, yet it does not connect. Only the paths relative to the project get
    // their backslashes turned into slashes.
    const std::vector<Case> cases = {
        {"relative, with backslashes, under the project folder", "Base\\Ziveredaze.fdb",
         "Password=" + ScramblePassword("masterkey"), true, "", "@Base/Ziveredaze.fdb", true},
        {"absolute", jdb->file, "Password=" + ScramblePassword("masterkey"), true, "", jdb->file, true},
        {"a server keeps its form", "srv:C:\\Base\\Ziveredaze.fdb", "", false, "srv", "C:\\Base\\Ziveredaze.fdb", false},
        {"a Windows share cannot be opened here", "\\\\srv\\share\\Ziveredaze.fdb", "", true, "",
         "\\\\srv\\share\\Ziveredaze.fdb", false},
        {"an empty password", "Base\\Ziveredaze.fdb", "Password=", true, "", "@Base/Ziveredaze.fdb", true},
        {"the password's hexadecimal form", "Base\\Ziveredaze.fdb", hexForm, true, "", "@Base/Ziveredaze.fdb", true},
        {"'..' is refused", "..\\Other\\Ziveredaze.fdb", "", true, "", "", false},
        {"a missing file with a password: the message does not carry it", "Base\\Missing.fdb",
         "Password=" + ScramblePassword("masterkey"), true, "", "@Base/Missing.fdb", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        jdb->writeIni(c.value, c.user, c.password);
        TDspAlgDMOwner dm;
        ASSERT_TRUE(dm->IniFileExists());
        EXPECT_EQ(dm->IniFileName.toStdString(), jdb->iniPath);
        dm->ReadDBSettings();
        EXPECT_EQ(dm->IsLocal, c.local);
        EXPECT_EQ(dm->ServerName, c.server);
        if (!c.path.empty()) {
            // '@' stands for the project folder, whose name already ends in a slash:
            // "@Base/Missing.fdb" becomes projectFolder + "Base/Missing.fdb".
            const std::string path = c.path[0] == '@' ? jdb->projectFolder + c.path.substr(1) : c.path;
            EXPECT_EQ(dm->DBPath, path);
            EXPECT_EQ(dm->DatabaseName(), c.local ? path : c.server + ":" + path);
        } else {
            // An empty expected path marks the refused case, where the module must give its reason
            // in Refused.
            EXPECT_FALSE(dm->Refused.empty());
        }
        EXPECT_EQ(dm->DBUser, "SYSDBA");
        // A missing Password line and a Password key without a value must both read as an empty
        // password.
        if (c.password == "Password=" || c.password.empty())
            EXPECT_EQ(dm->DBPassword, "");
        else
            EXPECT_EQ(dm->DBPassword, "masterkey");
        if (c.server.empty()) { // no remote server is asked in these tests
            // Cleared just before connecting, so the checks below see only what this attempt
            // logged.
            log->lines.clear();
            EXPECT_EQ(dm->Connect(true), c.connects);
            if (!c.connects) {
                EXPECT_TRUE(log->contains("Ошибка при подключении к БД оперативного журнала диспетчера:\n"));
                EXPECT_FALSE(dm->LastError.isEmpty());
                // The password must stay out of the log even when the connection made with it
                // fails.
                EXPECT_FALSE(log->contains("masterkey"));
            }
        }
    }
}

TEST_F(DspTest, ConnectingAConnectedModuleTouchesNothingAndSilentFailuresShowNothing) {
    {
        TDspAlgDMOwner dm;
        // The owner makes its module the current one for as long as it lives; other code reaches
        // the module through this global pointer.
        EXPECT_EQ(DspAlgDM, &*dm);
        dm->ReadDBSettings();
        ASSERT_TRUE(dm->Connect(false));
        const std::string name = dm->IBDb.database();
        // These settings could not connect. If the second Connect tried them it would fail, so its
        // success and the unchanged database name show that the open connection was kept. The new
        // settings themselves are left as they were set.
        dm->DBPath = "/nowhere/else.fdb";
        dm->DBUser = "NOBODY";
        EXPECT_TRUE(dm->Connect(true));
        EXPECT_EQ(dm->IBDb.database(), name);
        EXPECT_EQ(dm->DBPath, "/nowhere/else.fdb");
    }
    EXPECT_EQ(DspAlgDM, nullptr) << "the owner clears the current module";

    // No file of this name is created, so the connection has to fail.
    jdb->writeIni("Base\\Missing.fdb");
    TDspAlgDMOwner dm;
    dm->ReadDBSettings();
    log->lines.clear();
    EXPECT_FALSE(dm->Connect(false));
    // With false as its argument Connect logs no error box, but it still returns false and leaves
    // the reason in LastError for the caller.
    EXPECT_FALSE(log->contains("Ошибка при подключении"));
    EXPECT_FALSE(dm->LastError.isEmpty());
}

// Query needs a transaction that the caller has started; the test checks a read inside one, a
// refused write, and a read after the rollback.
TEST_F(DspTest, ReadsRunInReadOnlyTransactions) {
    jdb->journal(1, "Оперативный журнал", 0);
    TDspAlgDMOwner dm;
    dm->ReadDBSettings();
    ASSERT_TRUE(dm->Connect(false));
    dm->IBTr.StartTransaction();
    const std::vector<fb::Row> rows = dm->Query("SELECT ID, NAME FROM DOC_TYPES ORDER BY NUMBER;");
    ASSERT_EQ(rows.size(), 1u);
    // The name was stored as windows-1251 bytes, so this also checks that DspText decodes them.
    EXPECT_EQ(DspText(rows[0][1]), QStringLiteral("Оперативный журнал"));
    // The update goes straight to the underlying transaction, so it is the engine that refuses it.
    EXPECT_THROW(dm->IBTr.tr().execute("UPDATE DOC_TYPES SET NAME = 'x'"), fb::Error);
    dm->IBTr.Rollback();
    EXPECT_FALSE(dm->IBTr.InTransaction());
    // A read without a transaction is a mistake of the caller and is reported as std::logic_error,
    // not as the fb::Error of a failed statement.
    EXPECT_THROW(dm->Query("SELECT ID FROM DOC_TYPES"), std::logic_error) << "no read outside a transaction";
}

// LoadXmlInto returns whether the blob gave a root element: empty or blank text is a plain false,
// while broken XML throws.
TEST(DspXml, RecordBlobsInTheirEncodings) {
    // One document serves every case, so a load must also replace what the previous one left.
    pugi::xml_document doc;
    struct Case {
        const char *what;
        std::string bytes;
        bool element;
        std::string f1;
    };
    // The undeclared windows-1251 case has to be recognised by its bytes: "Да" is C4 E0 there, and
    // E0 cannot follow C4 in UTF-8.
    const std::vector<Case> cases = {
        {"UTF-8 without a declaration", "<R F1=\"Давление\"/>", true, "Давление"},
        {"windows-1251 without a declaration", platform::toCp1251("<R F1=\"Давление\"/>"), true, "Давление"},
        {"windows-1251 declared", platform::toCp1251("<?xml version=\"1.0\" encoding=\"windows-1251\"?><R F1=\"Ток\"/>"),
         true, "Ток"},
        {"empty", "", false, ""},
        {"blanks only", "  \r\n", false, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(TDspAlgDM::LoadXmlInto(doc, c.bytes), c.element);
        if (c.element)
            EXPECT_EQ(std::string(doc.document_element().attribute("F1").value()), c.f1);
    }
    EXPECT_THROW(TDspAlgDM::LoadXmlInto(doc, "<R F1=\"x\""), std::runtime_error);
    // No entity of a document type is expanded.
    ASSERT_TRUE(TDspAlgDM::LoadXmlInto(doc, "<!DOCTYPE R [<!ENTITY a \"aaaa\">]><R F1=\"&a;\"/>"));
    // Only the expansion is ruled out; what the attribute holds instead is left open.
    EXPECT_NE(std::string(doc.document_element().attribute("F1").value()), "aaaa");
}

// A field takes its value from the attribute or child element named F plus its Id, while its kind
// decides how the value is shown. One document therefore serves several Ids of the same kind, such
// as F38 and F138 for two memos.
TEST(DspFields, ValuesOfEveryKind) {
    pugi::xml_document doc;
    // The line break of F38 is written as &#10; because an XML parser turns a raw line break
    // inside an attribute into a space.
    ASSERT_TRUE(TDspAlgDM::LoadXmlInto(
        doc, "<XML_ATTRIBUTES F8=\"12\" F10=\"3,5\" F12=\"01.03.2026\" F13=\"10:15\" F35=\"01.03.2026 10:15:00\" "
             "F37=\"строка\" F38=\"Line one&#10;Line two\" F138=\"одна строка\" F39=\"\" F239=\"doc\" F261=\"\" "
             "F361=\"pict\"><F100 Description=\"Насос\"/><F200 Description=\"Кран\" Icon=\"0001\"/>"
             "<F101 DBAlias=\"ARCH\" ParamID=\"5\" Cipher=\"T_WATER\"/></XML_ATTRIBUTES>"));
    const pugi::xml_node root = doc.document_element();
    struct Case {
        int kind, id;
        const char *text, *full;
        const char *typeName;
        TDspSortKind sort;
        bool ownerDraw, keeps;
    };
    // A memo of several lines shows its first line with "..." and keeps the whole in FullText; a
    // memo of one line leaves FullText empty. Documents and pictures show a fixed mark when their
    // attribute has content and nothing when it is empty. Id 99 has no attribute in the document
    // and must give empty text.
    const std::vector<Case> cases = {
        {8, 8, "12", "", "Целый", TDspSortKind::Integer, false, false},
        {10, 10, "3,5", "", "Вещественный", TDspSortKind::Float, false, false},
        {12, 12, "01.03.2026", "", "Дата", TDspSortKind::Date, false, false},
        {13, 13, "10:15", "", "Время", TDspSortKind::Time, false, false},
        {35, 35, "01.03.2026 10:15:00", "", "Дата и время", TDspSortKind::DateTime, false, false},
        {37, 37, "строка", "", "Строка", TDspSortKind::Text, false, false},
        {37, 99, "", "", "Строка", TDspSortKind::Text, false, false},
        {38, 38, "Line one...", "Line one\nLine two", "Многострочный текст", TDspSortKind::Text, false, true},
        {38, 138, "одна строка", "", "Многострочный текст", TDspSortKind::Text, false, true},
        {39, 39, "", "", "Документ", TDspSortKind::Text, false, false},
        {39, 239, "<Документ>", "", "Документ", TDspSortKind::Text, false, false},
        {261, 261, "", "", "Изображение", TDspSortKind::Text, false, false},
        {261, 361, "<Изображение>", "", "Изображение", TDspSortKind::Text, false, false},
        {100, 100, "Насос", "", "Иконка", TDspSortKind::Text, true, true},
        {100, 200, "Кран", "0001", "Иконка", TDspSortKind::Text, true, true},
        {101, 101, "T_WATER", "", "Ссылка на параметр БД", TDspSortKind::Text, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + "/" + std::to_string(c.id));
        std::unique_ptr<TDspField> f = CreateDspField(c.kind);
        ASSERT_TRUE(f);
        EXPECT_EQ(f->DataType, c.kind);
        EXPECT_EQ(f->Width, 100);
        f->Id = c.id;
        // Old texts are put in first, so a load that merely skips a missing or empty value would
        // be caught.
        f->Text = "old";
        f->FullText = "old";
        f->LoadFromNode(root);
        EXPECT_EQ(f->Text, QString::fromUtf8(c.text));
        EXPECT_EQ(f->FullText, QString::fromUtf8(c.full));
        EXPECT_EQ(f->TypeName, QString::fromUtf8(c.typeName));
        EXPECT_EQ(f->SortKind, c.sort);
        EXPECT_EQ(f->ColumnStyle == TDspColumnStyle::OwnerDraw, c.ownerDraw);
        EXPECT_EQ(f->KeepsFullText, c.keeps);
        // Only kind 101 carries a DBParam object. The element names the alias ARCH, yet the
        // object's alias stays empty and the field shows just the Cipher.
        EXPECT_EQ(f->DBParam != nullptr, c.kind == 101) << "created empty, never filled";
        if (f->DBParam)
            EXPECT_TRUE(f->DBParam->DBAlias.isEmpty());
    }
    // Kinds without a field class give a null pointer, which callers must check for.
    for (int kind : {102, 103, 111, 130, 0, 9})
        EXPECT_FALSE(CreateDspField(kind)) << kind;
}

TEST(DspFields, CachedTextOfMemosOnly) {
    TFieldTextCache cache;
    // The global pointer refers to a local object, so it has to be reset before the test ends.
    FieldTextCache = &cache;
    cache.Put(7, 38, "first\nsecond\nthird");
    EXPECT_EQ(TFieldTextCache::Key(7, 38), "Id7F38");
    auto memo = CreateDspField(38);
    memo->Id = 38;
    memo->Text = "first...";
    // The key is built from the record passed in and the field's own Id, here "Id7F38", and the
    // entry replaces the shortened text.
    memo->LoadCachedText(7);
    EXPECT_EQ(memo->Text, "first\nsecond\nthird");
    memo->Text = "x";
    memo->LoadCachedText(8);
    EXPECT_EQ(memo->Text, "x") << "no entry keeps the text";
    auto str = CreateDspField(37);
    // The string field gets the same Id on purpose: its key would find the entry, so the unchanged
    // text shows that this kind does not use the cache.
    str->Id = 38;
    str->Text = "y";
    str->LoadCachedText(7);
    EXPECT_EQ(str->Text, "y");
    // Storing an empty text leaves no entry, and the earlier one for the same key is gone too.
    cache.Put(7, 38, "");
    EXPECT_EQ(cache.Count(), 0);
    FieldTextCache = nullptr;
    memo->LoadCachedText(7);
    EXPECT_EQ(memo->Text, "x") << "no cache outside the dialog";
}

} // namespace dsp_test
