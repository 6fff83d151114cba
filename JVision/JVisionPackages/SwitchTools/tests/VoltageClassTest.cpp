// The voltage class table: defaults, the project's SwitchTools.xml read and written, and the
// rounding helpers of the drawings.
#include "SwitchToolsTestSupport.h"

#include "Platform/Cp1251.h"
#include "Platform/Log.h"
#include "Platform/MessageBox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <pugixml.hpp>

using swtest::HostFixture;
using testing_support::FakeHost;

namespace {

// A file that cannot be opened gives empty bytes, the same as an empty file. Tests that compare
// contents therefore check separately that the file exists or look for a known text.
QByteArray readAll(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Creates the missing folders as well, so a test can put a file in place before anything was
// saved. The file is closed on return, and the content is then there for ReadFile. A failed open
// ends this helper but not the calling test.
void writeAll(const QString &path, const QByteArray &data) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

// The warnings logged while it lives.
class Warnings {
  public:
    Warnings() {
        // The sink holds this object's address, so it has to be removed before the object goes,
        // which the destructor does. Lines of other levels are ignored, which keeps the counts in
        // the tests exact.
        id_ = platform::log::addSink([this](platform::log::Level level, const std::string &line) {
            if (level == platform::log::Level::Warning)
                lines.push_back(line);
        });
    }
    ~Warnings() { platform::log::removeSink(id_); }
    std::vector<std::string> lines;

  private:
    int id_ = 0;
};

class VoltageFile : public HostFixture {
  protected:
    void SetUp() override {
        HostFixture::SetUp();
        // Makes the parent folder only. The Extensions folder below it is left for SaveFile to
        // create, and without JVision that fails.
        QDir().mkpath(folder() + "JVision");
        registerHost();
    }
    QString file() const { return extensions() + "/SwitchTools.xml"; }
    QString backup() const { return extensions() + "/SwitchTools.bak"; }
};

} // namespace

TEST(VoltageClassTable, Defaults) {
    // The table is global and keeps what earlier tests wrote, so it is filled again before it is
    // compared.
    FillVoltageClassDefaults();
    struct Row {
        int index;
        const char *name;
        int32_t color;
    } rows[] = {
        {0, "Неопределенный", 16764672}, {3, "Переменный 0,35 кВ", 0x00FFFF00},  {6, "Номинал генераторов", 0x00FF5855},
        {12, "Переменный 500 кВ", 0},    {17, "Постоянный 1500 кВ", 0x0055FF56}, {18, "Пользовательский 1", 0},
        {25, "Пользовательский 8", 0},
    };
    // Colours hold blue in the high byte and red in the low one: 16764672 is 0x00FFCF00, blue 255,
    // green 207 and red 0, drawn as QColor(0, 207, 255).
    for (const Row &r : rows) {
        EXPECT_EQ(arVoltageClass[r.index].Name, QString::fromUtf8(r.name)) << r.index;
        EXPECT_EQ(arVoltageClass[r.index].Color.Value, r.color) << r.index;
    }
    // Drawn in the class colour; black for an index outside the table.
    EXPECT_EQ(platform::gdi::ResolveColor(VoltageClassTColor(0)), QColor(0, 207, 255));
    // 26 is the first index past the table and -1 the last one before it. Both give black instead
    // of reading outside the array.
    EXPECT_EQ(VoltageClassTColor(26), TColor(0));
    EXPECT_EQ(VoltageClassTColor(-1), TColor(0));
}

// A half goes to the even neighbour, so 1.5 and 2.5 both give 2 while 3.5 gives 4. Just off the
// half the nearer number wins: 1.4999 gives 1 and 7.5000001 gives 8.
TEST(SwitchToolsRounding, HalvesToEvenAndDivisionTowardZero) {
    const std::pair<double, int> cases[] = {{0.5, 0},   {1.5, 2},    {2.5, 2},       {3.5, 4},  {-0.5, 0},
                                            {-1.5, -2}, {1.4999, 1}, {7.5000001, 8}, {-2.5, -2}};
    for (auto [v, expected] : cases)
        EXPECT_EQ(switchtools::Round(v), expected) << v;
    EXPECT_EQ(switchtools::Div(7, 2), 3);
    // -3.5 loses its fraction and becomes -3; rounding down would give -4.
    EXPECT_EQ(switchtools::Div(-7, 2), -3);
    EXPECT_EQ(switchtools::Div(7, -2), -3);
    EXPECT_EQ(switchtools::Trunc(-2.7), -2);
    EXPECT_EQ(switchtools::Trunc(2.7), 2);
}

TEST_F(VoltageFile, NoFileKeepsTheDefaultsAndTheFirstSaveWritesTwentySixItems) {
    EXPECT_FALSE(QFileInfo::exists(file()));
    EXPECT_EQ(arVoltageClass[5].Name, QStringLiteral("Переменный 10 кВ"));
    // The path is known although the folder may not exist yet; the first save creates it.
    EXPECT_EQ(VoltageClassFolder(), extensions());

    arVoltageClass[18].Name = QStringLiteral("Шины 20 кВ");
    arVoltageClass[18].Color = TColor(0x00123456);
    SaveFile();
    ASSERT_TRUE(QFileInfo::exists(file()));
    // There was no earlier file to keep, so the first save leaves no backup.
    EXPECT_FALSE(QFileInfo::exists(backup()));
    const QByteArray text = readAll(file());
    // Fixes the layout as well as the content: declaration, line feeds and two spaces of indent.
    EXPECT_TRUE(text.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<VoltageClassList>\n  <Item "));
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_buffer(text.constData(), size_t(text.size())));
    const pugi::xml_node root = doc.document_element();
    EXPECT_STREQ(root.name(), "VoltageClassList");
    int n = 0;
    for (pugi::xml_node item : root.children("Item")) {
        if (n == 0) {
            // The colour is written as a plain decimal number, not in hexadecimal.
            EXPECT_STREQ(item.attribute("Color").value(), "16764672");
            EXPECT_EQ(QString::fromUtf8(item.child_value()), QStringLiteral("Неопределенный"));
        }
        if (n == 18) {
            EXPECT_EQ(QString::fromUtf8(item.child_value()), QStringLiteral("Шины 20 кВ"));
            EXPECT_EQ(item.attribute("Color").as_int(), 0x00123456);
        }
        ++n;
    }
    EXPECT_EQ(n, 26);

    // Read back into a changed table.
    FillVoltageClassDefaults();
    // The table was put back to its defaults just before, so the changed row can come from nowhere
    // but the file.
    ReadFile();
    EXPECT_EQ(arVoltageClass[18].Name, QStringLiteral("Шины 20 кВ"));
    EXPECT_EQ(arVoltageClass[18].Color.Value, 0x00123456);
}

TEST_F(VoltageFile, TheSecondSaveKeepsTheFirstFileAsBackup) {
    SaveFile();
    const QByteArray first = readAll(file());
    arVoltageClass[20].Name = QStringLiteral("Другой");
    SaveFile();
    // The backup is the former file byte for byte.
    EXPECT_EQ(readAll(backup()), first);
    EXPECT_TRUE(readAll(file()).contains("Другой"));
    // Hidden files are listed too, so a temporary file left behind by the save would make the list
    // differ.
    EXPECT_EQ(QDir(extensions()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{"SwitchTools.bak", "SwitchTools.xml"}));
}

TEST_F(VoltageFile, NegativeAndSystemColoursSurvive) {
    // The top bit makes the number negative as int32_t: 0x80000005 is 2147483653, less 4294967296
    // gives -2147483643. It has to be read back with its sign and bits intact.
    arVoltageClass[19].Color = TColor(int32_t(0x80000005));
    SaveFile();
    EXPECT_TRUE(readAll(file()).contains("Color=\"-2147483643\""));
    FillVoltageClassDefaults();
    ReadFile();
    EXPECT_EQ(arVoltageClass[19].Color.Value, int32_t(0x80000005));
}

TEST_F(VoltageFile, ShortAndLongFiles) {
    // Two rows: the rest keep their defaults.
    writeAll(file(), "<VoltageClassList><Item Color=\"255\">Красный</Item><Item Color=\"65280\">Зелёный</Item>"
                     "</VoltageClassList>");
    ReadFile();
    EXPECT_EQ(arVoltageClass[0].Name, QStringLiteral("Красный"));
    EXPECT_EQ(arVoltageClass[1].Color.Value, 65280);
    // Row 2 is the first one the file does not mention; row 25 is the last.
    EXPECT_EQ(arVoltageClass[2].Name, QStringLiteral("Переменный 0,4 кВ"));
    EXPECT_EQ(arVoltageClass[25].Name, QStringLiteral("Пользовательский 8"));

    // Thirty rows: the first 26 are read, the rest left out with one warning.
    QByteArray many = "<VoltageClassList>";
    // Name and colour both carry the row number, so a row read into the wrong place would show at
    // index 25.
    for (int i = 0; i < 30; ++i)
        many += "<Item Color=\"" + QByteArray::number(i) + "\">R" + QByteArray::number(i) + "</Item>";
    many += "</VoltageClassList>";
    writeAll(file(), many);
    // Created after the file is written and right before the read, so it collects that read's
    // warnings alone.
    Warnings warnings;
    ReadFile();
    EXPECT_EQ(arVoltageClass[25].Name, QStringLiteral("R25"));
    EXPECT_EQ(arVoltageClass[25].Color.Value, 25);
    // Four rows are left out, yet there is a single warning, not one for each row.
    ASSERT_EQ(warnings.lines.size(), 1u);
    EXPECT_NE(warnings.lines[0].find("SwitchTools.xml has more than 26 items"), std::string::npos) << warnings.lines[0];
}

// The bytes are read in the encoding the declaration names; without one as UTF-8 when they are,
// else as windows-1251. "\xD0\xB0" is "Р°" in windows-1251 and "а" in UTF-8.
TEST_F(VoltageFile, TheDeclaredEncodingIsHonoured) {
    // The third and fourth cases hold the same two bytes and differ in the declaration, so their
    // different names prove that it is obeyed. In the second case the windows-1251 bytes do not
    // form valid UTF-8, which is what leads to the fallback.
    const struct {
        const char *what;
        QByteArray bytes;
        QString name;
    } cases[] = {
        {"UTF-8, no declaration", "<VoltageClassList><Item Color=\"7\">Шины 6 кВ</Item></VoltageClassList>",
         QStringLiteral("Шины 6 кВ")},
        {"windows-1251, no declaration",
         QByteArray::fromStdString(
             platform::toCp1251("<VoltageClassList><Item Color=\"7\">Шины 6 кВ</Item></VoltageClassList>")),
         QStringLiteral("Шины 6 кВ")},
        {"declared windows-1251, bytes that are UTF-8 too",
         "<?xml version=\"1.0\" encoding=\"windows-1251\"?><VoltageClassList><Item Color=\"7\">\xD0\xB0</Item>"
         "</VoltageClassList>",
         QStringLiteral("Р°")},
        {"declared UTF-8",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><VoltageClassList><Item Color=\"7\">\xD0\xB0</Item>"
         "</VoltageClassList>",
         QStringLiteral("а")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        writeAll(file(), c.bytes);
        // Each read replaces row 0 with the name from the new file, so the cases need no reset
        // between them.
        ReadFile();
        EXPECT_EQ(arVoltageClass[0].Name, c.name);
        EXPECT_EQ(arVoltageClass[0].Color.Value, 7);
    }
}

// A file over 1 MiB is not read: the defaults stay, one warning says why.
TEST_F(VoltageFile, AFileOverTheSizeLimitLeavesTheDefaults) {
    // The limit itself, 1048576 bytes, is still read; one byte more is refused.
    for (const qsizetype size : {qsizetype(1024 * 1024), qsizetype(1024 * 1024 + 1)}) {
        SCOPED_TRACE(size);
        QByteArray text = "<VoltageClassList><Item Color=\"7\">Первый</Item>";
        const QByteArray end = "</VoltageClassList>";
        // Spaces between the last item and the closing tag bring the file to the exact size
        // without changing what it holds.
        text += QByteArray(size - text.size() - end.size(), ' ') + end;
        ASSERT_EQ(text.size(), size);
        writeAll(file(), text);
        Warnings warnings;
        ReadFile();
        const bool read = size <= 1024 * 1024;
        // Nothing refills the table between the passes, and the first one has set row 0. The
        // second pass thus expects ReadFile to put the defaults back itself when it refuses the
        // file.
        EXPECT_EQ(arVoltageClass[0].Name, read ? QStringLiteral("Первый") : QStringLiteral("Неопределенный"));
        EXPECT_EQ(warnings.lines.size(), read ? 0u : 1u);
    }
}

TEST_F(VoltageFile, ABadColourFailsTheReadWithTheFileName) {
    // A colour that is not a number, an item without a colour, and a file that breaks off inside a
    // tag.
    const char *bad[] = {"<VoltageClassList><Item Color=\"1\">A</Item><Item Color=\"x\">B</Item></VoltageClassList>",
                         "<VoltageClassList><Item Color=\"1\">A</Item><Item>B</Item></VoltageClassList>",
                         "<VoltageClassList><Item Color=\"1\">A</Item"};
    for (const char *text : bad) {
        SCOPED_TRACE(text);
        writeAll(file(), text);
        // Caught by hand because the message is checked too. ADD_FAILURE covers a read that
        // returns normally.
        try {
            ReadFile();
            ADD_FAILURE() << "no error";
        } catch (const TVoltageFileError &e) {
            EXPECT_EQ(e.text(), QStringLiteral("Ошибка создания файла ") + file());
        }
    }
    // Called from the registration the failure is swallowed; the rows read so far stay.
    writeAll(file(), bad[0]);
    // A second registration with a host of its own that knows just the project folder, which is
    // enough for the file to be found and read.
    FakeHost host;
    const QString f = folder();
    host.handle<void(QString &)>("GetProjectFolder", [f](QString &out) { out = f; });
    RegisterAllHxStandardClasses([](TGUID, const QMetaObject *, const QString &, const QString &, const QIcon *,
                                    const QString &) { return true; },
                                 &host);
    // Row 0 was read before the bad colour was met and stays; row 1 failed and keeps its default,
    // so the table is a mix of both.
    EXPECT_EQ(arVoltageClass[0].Name, QStringLiteral("A"));
    EXPECT_EQ(arVoltageClass[1].Name, QStringLiteral("Переменный 0,23 кВ"));
}

TEST_F(VoltageFile, AFailedBackupIsReportedAndKeepsTheOldFile) {
    SaveFile();
    const QByteArray first = readAll(file());
    // A backup that cannot be replaced: a folder with content.
    QDir().mkpath(backup() + "/keep");
    // A change the old file does not have, so a file that was overwritten after all would be
    // noticed.
    arVoltageClass[21].Name = QStringLiteral("Не сохранится");
    try {
        SaveFile();
        ADD_FAILURE() << "no error";
    } catch (const TVoltageFileError &e) {
        EXPECT_EQ(e.text(), QStringLiteral("Ошибка создания файла ") + file());
    }
    // The save gives up before it touches the old file, so a failed backup costs the new edits on
    // disk but not the previous version.
    EXPECT_EQ(readAll(file()), first);
    // The listing takes files only, so the folder standing in the backup's place is not in it, and
    // no temporary file may be either.
    EXPECT_EQ(QDir(extensions()).entryList(QDir::Files | QDir::Hidden), QStringList{"SwitchTools.xml"});
    // The reporting form tells the user.
    platform::clearMessageAnswers();
    // The counter covers the whole process, so the difference is compared and not the total.
    const int before = platform::messageBoxesAsked();
    // Unlike SaveFile this form does not throw: it shows one message box and returns false.
    EXPECT_FALSE(SaveFileReporting());
    EXPECT_EQ(platform::messageBoxesAsked(), before + 1);
}

// Uses the plain HostFixture because VoltageFile would create the JVision folder that has to be
// absent here.
TEST_F(HostFixture, AFolderThatCannotBeCreatedIsReported) {
    registerHost(); // the project has no JVision folder: Extensions cannot be made in one level
    try {
        SaveFile();
        ADD_FAILURE() << "no error";
    } catch (const TVoltageFileError &e) {
        // The message names the folder, not the file, as the save ends before it gets to the file.
        EXPECT_EQ(e.text(), QStringLiteral("Cannot create ") + extensions());
    }
}

TEST(VoltageFileWithoutHost, NothingIsTouched) {
    // An earlier test may have left a host registered, so it is released first instead of relying
    // on the order of the tests.
    ReleaseSwitchToolsHost();
    EXPECT_NO_THROW(ReadFile());
    // Without a host there is no project folder, and both calls return quietly instead of
    // reporting an error.
    EXPECT_NO_THROW(SaveFile());
    EXPECT_EQ(VoltageClassFolder(), QString());
    EXPECT_EQ(arVoltageClass[0].Name, QStringLiteral("Неопределенный"));
}
