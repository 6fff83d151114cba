// Any stored text: the readers of ControlXML and of the "ScriptThemes" node must neither crash
// nor grow without bound, and what they read must write again. The first byte picks the reader.
#include "ScriptTypes.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 1 || size > 256 * 1024)
        return 0;
    pugi::xml_document doc;
    if (!doc.load_buffer(data + 1, size - 1))
        return 0;
    if (data[0] & 1) {
        TScriptThemes themes;
        BuildDefaultThemes(themes);
        ReadThemesNode(themes, doc.first_child());
        pugi::xml_document out;
        SaveThemesNode(themes, out.append_child("ScriptThemes"));
    } else {
        TScriptConfig cfg;
        ReadScriptConfig(doc.first_child(), cfg);
        if (cfg.Vars.size() > static_cast<size_t>(kMaxScriptVars) || cfg.Scripts.size() > static_cast<size_t>(kMaxScripts))
            __builtin_trap();
        pugi::xml_document out;
        WriteScriptConfig(cfg, out.append_child("ControlXML"));
    }
    return 0;
}
