#include "database/language_names.h"

#include "platform/base/text_encoding.h"
#include "platform/sql/database.h"

namespace database {
namespace {

struct LanguageName {
    std::uint16_t primary;
    const char* language;
    // Countries of sub-languages 1, 2, ... as far as they are known.
    std::vector<const char*> countries;
};

const std::vector<LanguageName>& Languages() {
    static const std::vector<LanguageName> table = {
        {0x01, "ar", {"SA", "IQ", "EG"}},
        {0x02, "bg", {"BG"}},
        {0x03, "ca", {"ES"}},
        {0x04, "zh", {"TW", "CN", "HK", "SG"}},
        {0x05, "cs", {"CZ"}},
        {0x06, "da", {"DK"}},
        {0x07, "de", {"DE", "CH", "AT", "LU", "LI"}},
        {0x08, "el", {"GR"}},
        {0x09, "en", {"US", "GB", "AU", "CA", "NZ", "IE"}},
        {0x0A, "es", {"ES", "MX", "ES"}},
        {0x0B, "fi", {"FI"}},
        {0x0C, "fr", {"FR", "BE", "CA", "CH", "LU"}},
        {0x0D, "he", {"IL"}},
        {0x0E, "hu", {"HU"}},
        {0x0F, "is", {"IS"}},
        {0x10, "it", {"IT", "CH"}},
        {0x11, "ja", {"JP"}},
        {0x12, "ko", {"KR"}},
        {0x13, "nl", {"NL", "BE"}},
        {0x14, "nb", {"NO"}},
        {0x15, "pl", {"PL"}},
        {0x16, "pt", {"BR", "PT"}},
        {0x18, "ro", {"RO"}},
        {0x19, "ru", {"RU"}},
        {0x1A, "hr", {"HR"}},
        {0x1B, "sk", {"SK"}},
        {0x1C, "sq", {"AL"}},
        {0x1D, "sv", {"SE", "FI"}},
        {0x1E, "th", {"TH"}},
        {0x1F, "tr", {"TR"}},
        {0x22, "uk", {"UA"}},
        {0x24, "sl", {"SI"}},
        {0x25, "et", {"EE"}},
        {0x26, "lv", {"LV"}},
        {0x27, "lt", {"LT"}},
    };
    return table;
}

bool HasText(sql::Database& db, const std::string& column) {
    return db.QueryLong("SELECT COUNT(" + sql::Database::QuoteIdentifier(column) +
                        ") FROM tStrings")
               .value_or(0) > 0;
}

}  // namespace

std::string LocaleColumnName(std::uint16_t language) {
    const std::uint16_t primary = language & 0x3FF;
    const unsigned sub = language >> 10;
    for (const LanguageName& entry : Languages()) {
        if (entry.primary != primary) {
            continue;
        }
        std::string name = entry.language;
        if (language > 1023 && sub != 1) {
            if (sub == 0 || sub > entry.countries.size()) {
                return name;
            }
            name += "_";
            name += entry.countries[sub - 1];
        }
        return name;
    }
    return {};
}

std::uint16_t LanguageOfColumn(std::string_view column) {
    for (const LanguageName& entry : Languages()) {
        for (unsigned sub = 1; sub <= entry.countries.size(); ++sub) {
            const auto id = static_cast<std::uint16_t>((sub << 10) | entry.primary);
            if (base::AsciiEqualNoCase(LocaleColumnName(id), column)) {
                return id;
            }
        }
    }
    return 0;
}

std::string ChooseLanguageColumn(sql::Database& db, std::uint16_t language, bool allowEmpty) {
    const std::vector<std::string> columns = db.ColumnsOf("tStrings");
    const std::string wanted = LocaleColumnName(language);
    for (const std::string& column : columns) {
        if (!wanted.empty() && base::AsciiEqualNoCase(column, wanted) &&
            (allowEmpty || HasText(db, column))) {
            return column;
        }
    }
    const std::string primary = LocaleColumnName(language & 0x3FF);
    for (const std::string& column : columns) {
        if (!primary.empty() && base::AsciiEqualNoCase(column, primary) && HasText(db, column)) {
            return column;
        }
    }
    int fixedSeen = 0;
    for (const std::string& column : columns) {
        if (base::AsciiEqualNoCase(column, "ID") || base::AsciiEqualNoCase(column, "use")) {
            ++fixedSeen;
            continue;
        }
        if (HasText(db, column)) {
            return fixedSeen >= 2 ? column : std::string();
        }
    }
    return {};
}

}  // namespace database
