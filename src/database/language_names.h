#pragma once
// The tStrings column that holds a language: the ISO 639 name of the language id, followed by
// "_" and the ISO 3166 country when the id names a sub-language other than the first
// ("de" for 0x0407, "de_CH" for 0x0807, "en_GB" for 0x0809).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace database {

class CZDBRecordSet;

// Empty for a language this program does not know.
std::string LocaleColumnName(std::uint16_t language);
// The language id whose column name this is (ignoring case); 0 when none.
std::uint16_t LanguageOfColumn(std::string_view column);

}  // namespace database

namespace sql {
class Database;
}

namespace database {

// Settles the language column of a database: the language's own column (with text in it,
// unless `allowEmpty`), else the primary language's column with text, else the first column
// with text after "ID" and "use". Empty when none qualifies.
std::string ChooseLanguageColumn(sql::Database& db, std::uint16_t language, bool allowEmpty);

}  // namespace database
