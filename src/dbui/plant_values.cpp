#include "dbui/plant_values.h"

#include <array>

#include "platform/ui/resources.h"

namespace dbui {
namespace {

constexpr std::array<std::uint32_t, 17> kFlowerColourIds = {4271, 4272, 4273, 4274, 4275, 4276,
                                                            4277, 4278, 4279, 4280, 4281, 4282,
                                                            4283, 4284, 4285, 4286, 4369};
constexpr std::array<std::uint32_t, 8> kGroupIds = {4287, 4288, 4289, 4290, 4291, 4292, 4293, 4294};
constexpr std::array<std::uint32_t, 9> kLifeFormIds = {4295, 4296, 4297, 4298, 4299,
                                                       4300, 4301, 4302, 4303};
constexpr std::array<std::uint32_t, 7> kSoilIds = {4304, 4305, 4306, 4307, 4308, 4309, 4370};
constexpr std::array<std::uint32_t, 6> kLightIds = {4310, 4311, 4312, 4313, 4314, 4315};
// Water and nutrients share one scale.
constexpr std::array<std::uint32_t, 5> kNeedIds = {4316, 4317, 4318, 4319, 4320};
constexpr std::array<std::uint32_t, 11> kClimateZoneIds = {4321, 4322, 4323, 4324, 4325, 4326,
                                                           4327, 4328, 4329, 4330, 4331};
constexpr std::array<std::uint32_t, 25> kUseIds = {
    4332, 4333, 4334, 4335, 4336, 4337, 4338, 4339, 4340, 4341, 4342, 4343, 4344,
    4345, 4371, 4372, 4373, 4374, 4375, 4378, 4379, 4380, 4381, 4382, 4383};

}  // namespace

std::span<const std::uint32_t> PlantValueStringIds(PlantValueTable table) {
    switch (table) {
        case PlantValueTable::kFlowerColour:
            return kFlowerColourIds;
        case PlantValueTable::kGroup:
            return kGroupIds;
        case PlantValueTable::kLifeForm:
            return kLifeFormIds;
        case PlantValueTable::kSoil:
            return kSoilIds;
        case PlantValueTable::kLight:
            return kLightIds;
        case PlantValueTable::kWater:
            return kNeedIds;
        case PlantValueTable::kNutrients:
            return kNeedIds;
        case PlantValueTable::kClimateZone:
            return kClimateZoneIds;
        case PlantValueTable::kUse:
            return kUseIds;
    }
    return {};
}

std::string PlantValueText(PlantValueTable table, std::uint32_t value) {
    const auto ids = PlantValueStringIds(table);
    return value >= 1 && value <= ids.size() ? ui::LoadString(ids[value - 1]) : std::string();
}

}  // namespace dbui
