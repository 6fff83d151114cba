/*
 * Turns the argument list into a CommandLine value. Arguments are read from left to right, and
 * whatever does not fit a known form is collected in unknown instead of stopping the parse.
 */
#include "CommandLine.h"

#include "CfgGlobals.h"

namespace acqserver {

QString commandLineHelp() {
    return QString::fromUtf8(kCommandLineHelp);
}

CommandLine CommandLine::parse(const QStringList &args) {
    CommandLine c;
    for (int i = 0; i < args.size(); ++i) {
        // This test comes before a leading '/' is removed, so an absolute path such as
        // "/srv/a.zpr" stays whole. The same path in a later position ends up in unknown.
        const QString raw = args[i];
        // The first argument is the project file when it has a project file's extension.
        if (i == 0 && (raw.endsWith(".vpr", Qt::CaseInsensitive) || raw.endsWith(".zpr", Qt::CaseInsensitive))) {
            c.projectFile = raw.toStdString();
            continue;
        }
        QString a = raw;
        if (a.startsWith('-') || a.startsWith('/'))
            a = a.mid(1);
        const QString key = a.section('=', 0, 0).toLower();
        const bool hasValue = a.contains('=');
        // Takes everything after the first '=', so "port=80=1" yields "80=1", which is no number
        // and is reported as unknown.
        const QString value = a.section('=', 1);
        // Accepts whole numbers from 0 up. On a bad value out keeps what it had, so "port=5
        // port=x" leaves port at 5.
        auto number = [&](std::optional<int> &out) {
            bool ok = false;
            int n = value.toInt(&ok);
            if (ok && n >= 0)
                out = n;
            else
                c.unknown << raw;
        };
        if (key == "?" && !hasValue)
            c.help = true;
        else if (key == "nosplash" && !hasValue)
            c.noSplash = true;
        else if (key == "secondcopy" && !hasValue)
            c.secondCopy = true;
        else if (key == "service" && !hasValue)
            c.service = true;
        else if (key == "startdelay" && hasValue) {
            // Unlike the optional fields, the delay goes through a fresh local, so a bad value
            // sets it back to 0 even after an earlier good one.
            std::optional<int> n;
            number(n);
            c.startDelay = n.value_or(0);
        } else if (key == "port" && hasValue)
            number(c.port);
        else if (key == "ascuecom" && hasValue)
            number(c.ascueCom);
        else if (key == "dbconnectscount" && hasValue)
            number(c.dbConnectsCount);
        else
            c.unknown << raw;
    }
    return c;
}

} // namespace acqserver
