#pragma once
// TZolvarProject: which project a program works on (the first command-line argument, else the
// default project of the settings store, else a file the user picks), its name, and the default
// project. Texts are UTF-8.
#include <QStringList>
#include <string>
#include <vector>

class QWidget;

// The project the program works on; set whenever GetProjectFile accepts a file.
extern std::string CurrentProjectFile;

// The shared form takes a first argument ending in .ZPR or .VPR; the journals program's form takes
// any first argument without "=" and writes "по умолчанию" in its texts.
enum class TZolvarProjectVariant { Shared, Journals };

class TZolvarProject {
  public:
    std::string FileName;
    std::string Spare;
    std::string RegKey = "Software\\VERAN";
    std::string RegValue = "DefaultProject";
    std::string Caption;
    // The question after a project was chosen in the dialog.
    std::string MakeDefaultText = "Сделать его проектом по-умолчанию?";
    // The command line: entry 0 the program, entry 1 the first argument.
    std::vector<std::string> Args;
    bool FromCommandLine = false;
    TZolvarProjectVariant Variant = TZolvarProjectVariant::Shared;
    QWidget *Owner = nullptr; // owner of the message boxes and the dialog

    TZolvarProject() = default;
    explicit TZolvarProject(std::vector<std::string> args) : Args(std::move(args)) {}
    explicit TZolvarProject(const QStringList &args);
    virtual ~TZolvarProject() = default;

    // Switches to the journals program's form (its argument rule and texts).
    void UseJournalsVariant();

    // The project file, resolved on the first call; empty when the user gave up.
    std::string GetProjectFile();
    std::string GetProjectName() const;
    // Accepted: a non-empty path whose [Info] ProjectName is not empty. A refusal shows message 2
    // (empty path) or 3.
    bool CheckProjectFile();
    bool ChooseProject();
    std::string ReadDefaultProject();
    void WriteDefaultProject(const std::string &file);
    // Message box with Caption: 1 the text, 2 "no project file", 3 the text as a file that is not
    // a project, 11 "using the default project"; the icon by the code's tens. Code 0 shows nothing.
    virtual void ShowProjectMessage(int code, const std::string &text = {});

    static std::string ProjectMessageText(int code, const std::string &text);
    // The text of a message in this object's variant.
    std::string MessageText(int code, const std::string &text) const;

  protected:
    // Whether the first argument is to be tried as a project file (by its extension).
    virtual bool IsProjectArgument(const std::string &arg) const;
    // A Yes/No question; without a person to answer (no GUI) the answer is No.
    virtual bool AskYesNo(const std::string &text, const std::string &caption);
    // The open-file dialog; empty for cancel.
    virtual std::string RunOpenDialog(const std::string &initialDir);
};
