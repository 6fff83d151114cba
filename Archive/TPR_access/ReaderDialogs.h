#pragma once
// The reader's modal dialogs: choice of a database and of archive parameters. They run on the
// application's main thread; without an application object they answer "cancelled".
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tpraccess {

struct ReaderState;
struct ReaderDb;

struct ParamSelection {
    std::string alias;
    int32_t id = 0;
};

// The alias chosen ("Выберите базу данных"), empty when cancelled.
std::string selectDatabaseDialog(const ReaderState &state, const std::string &current, bool alphaBlend, uint8_t alpha);
// The parameters chosen ("Выбор параметра из БД"); kindFilter 1 hides discrete, 2 hides analog.
bool selectParamsDialog(const ReaderState &state, const ParamSelection &initial, bool multiple, uint8_t kindFilter,
                        bool alphaBlend, uint8_t alpha, std::vector<std::pair<const ReaderDb *, int32_t>> &chosen);

} // namespace tpraccess
