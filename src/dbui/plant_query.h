#pragma once
// The search condition of the plant search: what the user asked for, turned into a condition
// on "Tabelle1" whose values are all bound ('?'), never spliced into the text.
//
// The pieces are joined by " AND " in a fixed order: the name (German before Latin, matched as
// a prefix), the four sizes, the frost hardiness (the ticked values as one parenthesised OR
// group), the four yes/no properties, the six months and the eight coded properties. A size
// whose text is not a number refuses the whole condition. Flower colour and soil hold lists
// of codes ("3, 5" or "3 5"), so a code matches one element of the list, not the whole field.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/sql/database.h"

namespace dbui {

enum class PlantAnswer { kAny, kYes, kNo };

enum PlantFrostBits : std::uint32_t {
    kFrostHardy = 1,
    kFrostNotHardy = 2,
    kFrostPartlyHardy = 4,
};

enum PlantSize : int { kHeightFrom, kHeightTo, kDiameterFrom, kDiameterTo, kPlantSizeCount };
enum PlantProperty : int { kCutFlower, kPoisonous, kFragrant, kEasyCare, kPlantPropertyCount };
enum PlantMonth : int {
    kFloweringFrom,
    kFloweringTo,
    kSowingFrom,
    kSowingTo,
    kHarvestFrom,
    kHarvestTo,
    kPlantMonthCount
};
enum PlantCode : int {
    kFlowerColour,
    kSoil,
    kLifeForm,
    kGroup,
    kLight,
    kWater,
    kNutrients,
    kClimateZone,
    kPlantCodeCount
};

struct PlantCriteria {
    std::string germanName;
    std::string latinName;                           // used only without a German name
    std::array<std::string, kPlantSizeCount> sizes;  // typed text, empty for none
    std::uint32_t frost = 0;                         // PlantFrostBits
    std::array<PlantAnswer, kPlantPropertyCount> properties{};
    std::array<std::uint32_t, kPlantMonthCount> months{};  // 1 to 12, 0 for none
    std::array<std::uint32_t, kPlantCodeCount> codes{};    // from 1, 0 for none
};

// The stored texts of the answers: the yes, no and partly-hardy values of the table.
struct PlantAnswerTexts {
    std::string yes;
    std::string no;
    std::string partly;
};

struct PlantCondition {
    std::string text;  // empty when nothing was asked for
    std::vector<sql::Value> args;
};

// The condition, or nothing when a size is not a number; `refusedSize` then names it.
std::optional<PlantCondition> BuildPlantCondition(const PlantCriteria& criteria,
                                                  const PlantAnswerTexts& answers,
                                                  PlantSize* refusedSize = nullptr);

// Which plants a search lists by their pictures.
enum PlantPictureFilter : std::uint32_t {
    kPlantsAnyPicture = 0,
    kPlantsWithPicture = 1,
    kPlantsWithoutAnyPicture = 2,  // neither a picture of their own nor one that stands for it
    kPlantsWithoutPicture = 3,
};

// " FROM Tabelle1", the condition and the picture filter joined by " AND " after " WHERE "
// (none without either), and ";".
std::string PlantSearchTail(const std::string& condition, std::uint32_t pictureFilter);

// A size typed by the user: a decimal number with a point or a comma, blanks around it allowed.
std::optional<double> ParsePlantSize(const std::string& text);

}  // namespace dbui
