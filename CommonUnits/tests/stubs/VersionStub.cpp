// A library with nothing but one export: the version tests read its file.
extern "C" int VERSIONSTUB() {
    return 1;
}
