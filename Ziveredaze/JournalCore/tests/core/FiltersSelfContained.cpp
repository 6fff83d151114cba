// Built against the filter unit only: links without Qt, the database client or the platform.
#include "JournalFilters.h"

#include <cstdio>

int main() {
    const bool ok = journalfilters::matchValue(10, "1,5", journalfilters::Equal, "1,5", "", 0) &&
                    journalfilters::matchValue(37, "НАСОС", journalfilters::Contains, "сос", "", 0) &&
                    !journalfilters::matchValue(8, "3", journalfilters::Greater, "4", "", 0);
    std::puts(ok ? "ok" : "wrong");
    return ok ? 0 : 1;
}
