#pragma once
// The name of the acquisition server's single running copy for a project: "AcqServer:" and the
// project file's canonical path (its absolute path while the file does not exist). The server
// takes the copy under this name; the launcher asks for it.
#include <QString>
#include <string>

QString AcqServerInstanceName(const std::string &projectFile);
// Whether a server of the project runs on this computer (any account), by its single-copy lock.
bool AcqServerRunsFor(const std::string &projectFile);
