/*
 * Checks component texts by compiling a small Pascal converter in a temporary folder and running
 * it once over all of them. Each text travels as a numbered input file and returns as the output
 * file of the same number. Any failing step returns early with error set, and the folder with
 * everything in it goes when the function returns.
 */
#include "ObjectTextCheck.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>

namespace testing_support {

ObjectTextCheck convertWithFreePascal(const std::vector<std::string> &texts) {
    ObjectTextCheck out;
    const QString fpc = QStandardPaths::findExecutable("fpc");
    if (fpc.isEmpty()) {
        out.error = "fpc not found (fp-compiler is in the set-up list)";
        return out;
    }
    QTemporaryDir dir;
    if (!dir.isValid()) {
        out.error = "no temporary folder";
        return out;
    }
    // Text to binary and back with the compiler's own class library; a failure prints the file.
    const char *program = "{$mode delphi}\nprogram conv;\nuses Classes, SysUtils;\n"
                          "var inp, bin, outp: TMemoryStream; i: Integer;\nbegin\n"
                          "  for i := 1 to ParamCount div 2 do begin\n"
                          "    inp := TMemoryStream.Create; bin := TMemoryStream.Create; outp := TMemoryStream.Create;\n"
                          "    try try\n"
                          "      inp.LoadFromFile(ParamStr(2 * i - 1)); inp.Position := 0;\n"
                          "      ObjectTextToBinary(inp, bin); bin.Position := 0;\n"
                          "      ObjectBinaryToText(bin, outp); outp.SaveToFile(ParamStr(2 * i));\n"
                          "    except on E: Exception do begin writeln(ParamStr(2 * i - 1), ': ', E.Message); ExitCode := 1; end; end;\n"
                          "    finally inp.Free; bin.Free; outp.Free; end;\n"
                          "  end;\nend.\n";
    QFile src(dir.filePath("conv.pas"));
    if (!src.open(QIODevice::WriteOnly)) {
        out.error = "conv.pas not written";
        return out;
    }
    src.write(program);
    // Closing flushes the source to disk before the compiler reads it.
    src.close();
    QProcess build;
    build.setWorkingDirectory(dir.path());
    build.start(fpc, {"-Mdelphi", "-v0", "conv.pas"});
    // waitForFinished is also false when the process fails to start or runs past two minutes, so
    // the exit code is looked at only after a finished build.
    if (!build.waitForFinished(120000) || build.exitCode() != 0) {
        out.error = "fpc failed: " + build.readAllStandardOutput().toStdString();
        return out;
    }
    // Arguments go in input and output pairs, matching ParamStr(2 * i - 1) and ParamStr(2 * i):
    // text 0 takes parameters 1 and 2, text 2 takes 5 and 6.
    QStringList args;
    for (size_t i = 0; i < texts.size(); ++i) {
        QFile f(dir.filePath(QString("in%1.txt").arg(i)));
        if (!f.open(QIODevice::WriteOnly)) {
            out.error = "input not written";
            return out;
        }
        f.write(texts[i].data(), static_cast<qint64>(texts[i].size()));
        f.close();
        args << f.fileName() << dir.filePath(QString("out%1.txt").arg(i));
    }
    QProcess run;
    run.start(dir.filePath("conv"), args);
    // A text that raises an exception sets exit code 1 while the loop goes on to the rest, so
    // error can name several files; back then stays empty even for the texts that converted.
    if (!run.waitForFinished(60000) || run.exitCode() != 0) {
        out.error = "conversion failed: " + run.readAllStandardOutput().toStdString();
        return out;
    }
    for (size_t i = 0; i < texts.size(); ++i) {
        QFile f(dir.filePath(QString("out%1.txt").arg(i)));
        // An output that cannot be opened adds an empty string, which keeps back[i] paired with
        // texts[i].
        out.back.push_back(f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string());
    }
    return out;
}

} // namespace testing_support
