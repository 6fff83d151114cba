/*
 * Runs external programs and reads values out of what they print. The PDF helpers build a command
 * line for one page or the whole file, pass it to run(), and take the answer from the returned
 * text or from the PNG written; pdfPageCount works through pdfInfo. A missing field or PNG gives
 * an empty string, an unreadable page count gives -1.
 */
#include "UiSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

namespace uitest {

QString sampleFolder() {
    QString dir = QStringLiteral(VERAN_BIN_DIR "/../report-samples");
    QDir().mkpath(dir);
    return QDir(dir).absolutePath();
}

QString run(const QString &program, const QStringList &args, int *exitCode) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
    }
    if (exitCode)
        *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return QString::fromUtf8(p.readAllStandardOutput()) + QString::fromUtf8(p.readAllStandardError());
}

QString pdfInfo(const QString &pdf, const QString &field, int page) {
    QStringList args;
    if (page > 0)
        args << "-f" << QString::number(page) << "-l" << QString::number(page);
    args << pdf;
    const QString out = run("pdfinfo", args);
    for (const QString &line : out.split('\n')) {
        // "Page    2 size: ..." for a chosen page, "Page size: ..." otherwise.
        QString key = line.section(':', 0, 0).simplified();
        // simplified() has already turned "Page    2 size" into "Page 2 size", which becomes "Page
        // size" here.
        if (page > 0 && field == "Page size")
            key.replace(QRegularExpression("^Page \\d+ size$"), "Page size");
        if (key == field)
            return line.section(':', 1).trimmed();
    }
    return {};
}

int pdfPageCount(const QString &pdf) {
    bool ok = false;
    int n = pdfInfo(pdf, "Pages").toInt(&ok);
    return ok ? n : -1;
}

QString pdfPageText(const QString &pdf, int page) {
    return run("pdftotext", {"-layout", "-f", QString::number(page), "-l", QString::number(page), pdf, "-"});
}

QString pdfPageToPng(const QString &pdf, int page, int dpi, const QString &pngBase) {
    // With -singlefile pdftoppm adds no page number to the name, so the result is exactly pngBase
    // plus ".png".
    run("pdftoppm", {"-png", "-singlefile", "-r", QString::number(dpi), "-f", QString::number(page), "-l",
                     QString::number(page), pdf, pngBase});
    const QString png = pngBase + ".png";
    return QFileInfo::exists(png) ? png : QString();
}

} // namespace uitest
