#include "dbui/plant_handover.h"

#include <charconv>

#include "database/value_encoding.h"

namespace dbui {

void AppendTakenPlant(std::vector<std::string>& list, const TakenPlant& plant) {
    database::HierObjInfoItem reference;
    reference.DBID = plant.object.DBID;
    reference.ID = plant.object.ID;
    list.push_back(database::FormatDBObjectReference(reference));
    list.push_back(std::to_string(plant.number));
}

std::optional<TakenPlant> ReadTakenPlant(const std::vector<std::string>& list) {
    TakenPlant plant;
    if (list.size() != 2 || !database::IsObjectReference(list[0], plant.object)) {
        return std::nullopt;
    }
    const std::string& number = list[1];
    const auto [end, error] =
        std::from_chars(number.data(), number.data() + number.size(), plant.number);
    if (error != std::errc() || end != number.data() + number.size() || number.empty()) {
        return std::nullopt;
    }
    return plant;
}

}  // namespace dbui
