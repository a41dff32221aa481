#pragma once
// Fields of the plant encyclopaedia's rows, whatever type their column was given: numbers
// may be stored as longs, floating values or text.

#include <optional>
#include <string>

namespace sql {
class Statement;
}

namespace dbui {

// The field as a number; nothing for a null field or text that is no number.
std::optional<double> PlantFieldNumber(const sql::Statement& row, int column);
// The whole part of the number, or 0 for none.
int PlantFieldInteger(const sql::Statement& row, int column);
// The field as text: numbers in their shortest form; empty for a null field.
std::string PlantFieldText(const sql::Statement& row, int column);

}  // namespace dbui
