// A library whose only content is its version block.
extern "C" int VERSIONEDLIB() {
    return 0;
}
