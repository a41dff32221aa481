#pragma once
// What the plant dialogs hand to their caller when the user takes a plant: two entries
// appended to the caller's list, first the object reference text of the plant's object in the
// library ("*0;DBID;ID;{GUID};", the null GUID: the encyclopaedia names an object only by its
// two numbers; "*0;0;0;..." for a plant without an object), then the plant's NR as decimal
// text. The search and the details dialog both hand over exactly this, so a caller reads a
// taken plant the same way wherever it was taken.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "database/db_records.h"

namespace dbui {

struct TakenPlant {
    database::DBObjID object;  // {0, 0} when the plant has no object
    std::uint32_t number = 0;  // the plant's NR
};

void AppendTakenPlant(std::vector<std::string>& list, const TakenPlant& plant);

// The plant of a list that holds exactly one handover; nothing for any other list.
std::optional<TakenPlant> ReadTakenPlant(const std::vector<std::string>& list);

}  // namespace dbui
