/*
 * Wraps the two copies as C exports. Each export checks its pointers, builds a request with the
 * texts converted to UTF-8, runs the copy inside platform::guardedCall and hands back the result
 * as windows-1251 text. The returned pointer refers to a buffer kept per thread, which the next
 * answer on that thread overwrites.
 */
#include "TprArchiver.h"

#include "ArchiveCopy.h"

#include "Platform/Cp1251.h"
#include "Platform/ModuleLoader.h"

namespace {

thread_local std::string g_answer;

const char *answer(const std::string &utf8) {
    g_answer = platform::toCp1251(utf8);
    return g_answer.c_str();
}

std::string text(const char *p) {
    return p ? platform::fromCp1251(p) : std::string();
}

void wipe(std::string &s) {
    std::fill(s.begin(), s.end(), '\0');
}

} // namespace

extern "C" {

const char *MAKEDBEVSCOPY(const char *source, const char *archive, const char *user, const char *password, double begin,
                          double end, uint8_t readOnly, const char *categories, TprProgressCallback progress) {
    // The fallback text is put into g_answer before the copy starts. The lambda must therefore
    // call answer only for its final result, or the fallback would be overwritten.
    return platform::guardedCall("MAKEDBEVSCOPY", "TprArchiver", answer("Непредвиденная ошибка"), [&]() {
        // Checked before the assignments below, because building a std::string from a null pointer
        // is undefined.
        if (!source || !archive || !user || !password || !categories)
            return answer("Не заданы параметры копирования");
        tprarchiver::EventsCopyRequest r;
        r.source = source;
        r.archive = archive;
        r.user = text(user);
        r.password = text(password);
        r.begin = begin;
        r.end = end;
        r.readOnly = readOnly != 0;
        r.categoriesXml = text(categories);
        // Without a Code function the copy simply never sees a cancel request.
        r.cancelled = [progress]() { return progress.Code && progress.Code(progress.Object) != 0; };
        std::string result = tprarchiver::makeEventsCopy(r);
        // Only after the copy, which needs the password for each attach and for the read-only
        // switch.
        wipe(r.password);
        return answer(result);
    });
}

const char *MAKEJDBCOPY(const char *source, const char *target, const char *user, const char *password, double begin,
                        double end, int32_t readOnly, const char *parameters, TprProgressCallback progress) {
    return platform::guardedCall("MAKEJDBCOPY", "TprArchiver", answer("Непредвиденная ошибка"), [&]() {
        if (!source || !target || !user || !password || !parameters)
            return answer("Не заданы параметры копирования");
        tprarchiver::ParamsCopyRequest r;
        r.source = source;
        r.target = target;
        r.user = text(user);
        r.password = text(password);
        r.begin = begin;
        r.end = end;
        r.readOnly = readOnly != 0;
        r.parametersXml = text(parameters);
        // The parameter copy asks this after every 1000 chunks read and once more before it
        // commits.
        r.cancelled = [progress]() { return progress.Code && progress.Code(progress.Object) != 0; };
        std::string result = tprarchiver::makeParamsCopy(r);
        wipe(r.password);
        return answer(result);
    });
}

} // extern "C"
