// Version blocks read from program files, and the about box that shows them.
#include "VersionInfo.h"
#include "VeranAbout.h"

#include "Screenshot.h"
#include "TempProject.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QTimer>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>

namespace {

using testing_support::binDir;
using testing_support::TempFolder;

// A hand-made ELF file: the null section, the given sections, then the section-name table.
struct ElfSection {
    std::string name;
    std::string bytes;
    uint32_t type = 1; // PROGBITS
};

void put(std::string &out, size_t at, uint64_t v, int bytes, bool little) {
    for (int i = 0; i < bytes; ++i) {
        int shift = little ? 8 * i : 8 * (bytes - 1 - i);
        out[at + i] = static_cast<char>((v >> shift) & 0xFF);
    }
}

std::string makeElf(std::vector<ElfSection> sections, bool is64 = true, bool little = true, uint64_t shiftOffsetOf = 0,
                    uint64_t by = 0) {
    std::string names(1, '\0');
    std::vector<uint64_t> nameAt;
    sections.push_back({".shstrtab", {}, 3});
    for (auto &s : sections) {
        nameAt.push_back(names.size());
        names += s.name + '\0';
    }
    sections.back().bytes = names;
    const size_t header = is64 ? 64 : 52, entry = is64 ? 64 : 40;
    std::string out(header, '\0');
    out[0] = 0x7f;
    out[1] = 'E';
    out[2] = 'L';
    out[3] = 'F';
    out[4] = is64 ? 2 : 1;
    out[5] = little ? 1 : 2;
    out[6] = 1;
    std::vector<uint64_t> offsets;
    for (auto &s : sections) {
        offsets.push_back(out.size());
        out += s.bytes;
    }
    const uint64_t shoff = out.size();
    out.resize(shoff + entry * (sections.size() + 1), '\0');
    for (size_t i = 0; i < sections.size(); ++i) {
        size_t h = shoff + entry * (i + 1);
        uint64_t offset = offsets[i] + (i + 1 == shiftOffsetOf ? by : 0);
        put(out, h, nameAt[i], 4, little);
        put(out, h + 4, sections[i].type, 4, little);
        if (is64) {
            put(out, h + 0x18, offset, 8, little);
            put(out, h + 0x20, sections[i].bytes.size(), 8, little);
        } else {
            put(out, h + 0x10, offset, 4, little);
            put(out, h + 0x14, sections[i].bytes.size(), 4, little);
        }
    }
    if (is64) {
        put(out, 0x28, shoff, 8, little);
        put(out, 0x3A, entry, 2, little);
        put(out, 0x3C, sections.size() + 1, 2, little);
        put(out, 0x3E, sections.size(), 2, little);
    } else {
        put(out, 0x20, shoff, 4, little);
        put(out, 0x2E, entry, 2, little);
        put(out, 0x30, sections.size() + 1, 2, little);
        put(out, 0x32, sections.size(), 2, little);
    }
    return out;
}

std::string block(const std::vector<std::pair<std::string, std::string>> &values,
                  const std::string &magic = "VERAN-VERSION-1") {
    std::string b = magic + '\0';
    for (auto &[k, v] : values)
        b += k + '\0' + v + '\0';
    return b + '\0';
}

const std::vector<std::pair<std::string, std::string>> kValues = {
    {"\\VarFileInfo\\Translation", "041904e3"},
    {"\\StringFileInfo\\041904e3\\FileDescription", "Просмотр событий"},
    {"\\StringFileInfo\\041904e3\\InternalName", "JEvents"}};

std::string writeFile(const TempFolder &dir, const std::string &name, const std::string &bytes) {
    std::string path = dir.file(name);
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

// Init's answer for a file: "" when it reads, else the error's text.
std::string initError(const std::string &path) {
    TVersionInfo vi(path);
    try {
        vi.Init();
        return "";
    } catch (const EVersionInfo &e) {
        return e.what();
    }
}

const char *kSizeError = "Error in detecting VersionInfo size!";
const char *kReadError = "Error in detecting VersionInfo!";

TEST(VersionInfo, HandMadeFilesTableOfCases) {
    TempFolder dir;
    std::string good = block(kValues);
    struct Case {
        const char *name;
        std::string bytes;
        const char *error;
    } cases[] = {
        {"elf64le", makeElf({{".text", "code"}, {".veran_version", good}}), ""},
        {"elf32be", makeElf({{".veran_version", good}}, false, false), ""},
        {"no block", makeElf({{".text", "code"}}), kSizeError},
        {"empty block", makeElf({{".veran_version", ""}}), kSizeError},
        {"nobits block", makeElf({{".veran_version", good, 8}}), kSizeError},
        {"block past the end", makeElf({{".veran_version", good}}, true, true, 1, 1 << 20), kReadError},
        {"truncated", makeElf({{".veran_version", good}}).substr(0, 64 + good.size() + 10), kSizeError},
        {"header only", makeElf({{".veran_version", good}}).substr(0, 40), kSizeError},
        {"wrong magic", makeElf({{".veran_version", block(kValues, "OTHER")}}), kReadError},
        {"unterminated", makeElf({{".veran_version", std::string("VERAN-VERSION-1\0abc", 19)}}), kReadError},
        {"not elf", "plain text, not a program", kSizeError},
    };
    for (const Case &c : cases) {
        std::string path = writeFile(dir, c.name, c.bytes);
        EXPECT_EQ(initError(path), c.error) << c.name;
    }
    EXPECT_EQ(initError(dir.file("missing")), kSizeError);

    TVersionInfo vi(dir.file("elf32be"));
    EXPECT_EQ(vi.GetInternalName(), "JEvents");
    EXPECT_EQ(vi.GetFileDescription(), "Просмотр событий");
    EXPECT_EQ(vi.TranslationKey(), "041904e3");
    const void *data = nullptr;
    size_t size = 0;
    ASSERT_TRUE(vi.GetValue("\\VarFileInfo\\Translation", data, size));
    ASSERT_EQ(size, 4u);
    const unsigned char *t = static_cast<const unsigned char *>(data);
    EXPECT_EQ(t[0] | (t[1] << 8), 0x0419);
    EXPECT_EQ(t[2] | (t[3] << 8), 0x04E3);
    EXPECT_EQ(vi.GetLocalValue("FileVersion"), "");
    EXPECT_FALSE(vi.GetValue("\\StringFileInfo\\041904e3\\Comments", data, size));
}

TEST(VersionInfo, TextsAreCutAt1024Bytes) {
    TempFolder dir;
    std::string longText(3000, 'x');
    std::string path = writeFile(
        dir, "long",
        makeElf({{".veran_version", block({kValues[0], {"\\StringFileInfo\\041904e3\\FileDescription", longText}})}}));
    TVersionInfo vi(path);
    EXPECT_EQ(vi.GetFileDescription(), std::string(1024, 'x'));
}

TEST(VersionInfo, BuiltProgramAndLibraryAndSetFileName) {
    TVersionInfo vi(binDir() + "/CommonUnits_test");
    EXPECT_EQ(vi.GetInternalName(), "CommonUnits_test");
    EXPECT_EQ(vi.GetFileDescription(), "Тесты общих модулей");
    EXPECT_EQ(vi.GetLocalValue("FileVersion"), "3.0.0.0");
    EXPECT_EQ(vi.TranslationKey(), "041904e3");
    // A new name after a read: the next query reads the new file.
    vi.SetFileName(binDir() + "/testmods/version/VersionedLib.so");
    EXPECT_FALSE(vi.Loaded());
    EXPECT_EQ(vi.GetInternalName(), "VersionedLib");
    EXPECT_EQ(vi.GetFileDescription(), "Модуль с описанием версии");
    EXPECT_EQ(vi.GetLocalValue("FileVersion"), "3.0.1.7");
    // A library built without the block.
    vi.SetFileName(binDir() + "/libPlatform.so");
    EXPECT_THROW(vi.Init(), EVersionInfo);

    // The real program cut short.
    TempFolder dir;
    std::ifstream in(binDir() + "/CommonUnits_test", std::ios::binary);
    std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(whole.size(), 4096u);
    EXPECT_EQ(initError(writeFile(dir, "cut", whole.substr(0, whole.size() / 2))), kSizeError);
}

TEST(VeranAbout, ShowsTheProgramsVersionBlock) {
    TVeranAboutForm form(nullptr);
    EXPECT_EQ(form.windowTitle(), " О программе \"CommonUnits_test\"");
    EXPECT_EQ(form.LblProgramName->text(), "Тесты общих модулей");
    EXPECT_EQ(form.LblVersion->text(), "Версия 3.0");
    EXPECT_TRUE(form.LblBuild->text().startsWith("Сборка ")) << form.LblBuild->text().toStdString();
    EXPECT_EQ(form.LblVeran->text(), "SCADA-система \"ВЕРАН\"");
    EXPECT_EQ(form.size(), QSize(500, 355));
    form.LblWeb->setAddress("veran.example.org");
    EXPECT_EQ(form.LblWeb->url(), "http://veran.example.org/");
    EXPECT_FALSE(testing_support::grabToPng(&form, "about_box").empty());

    // No block: the caption alone and an empty name.
    TVeranAboutForm plain(nullptr, binDir() + "/libPlatform.so");
    EXPECT_EQ(plain.windowTitle(), " О программе");
    EXPECT_EQ(plain.LblProgramName->text(), "");
    EXPECT_EQ(plain.LblVersion->text(), "Версия 3.0");
}

TEST(VeranAbout, SpaceEnterAndEscClose) {
    for (int key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
        TVeranAboutForm form(nullptr);
        form.show();
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(&form, &press);
        EXPECT_FALSE(form.isVisible()) << key;
        EXPECT_EQ(form.result(), QDialog::Accepted) << key;
    }
    // Through the function the programs call: modal, closed by a key, no error reaches the caller.
    bool shown = false;
    QTimer::singleShot(50, [&] {
        QWidget *w = QApplication::activeModalWidget();
        shown = w && w->windowTitle().startsWith(" О программе") && w->windowOpacity() < 1.0;
        if (w) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier);
            QApplication::sendEvent(w, &press);
        }
    });
    ShowAboutWindow(nullptr, 0, 0, 200, true);
    EXPECT_TRUE(shown);
}

} // namespace
