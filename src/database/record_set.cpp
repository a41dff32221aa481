#include "database/record_set.h"

#include <limits>

#include "database/value_encoding.h"

namespace database {

bool CZDBRecordSet::Open(std::string_view statement, const std::vector<sql::Value>& args) {
    Close();
    statement_ = db_.Query(statement, args);
    if (!statement_.ok()) {
        return false;
    }
    opened_ = true;
    onRow_ = statement_.Step();
    return true;
}

bool CZDBRecordSet::OpenTable(std::string_view table) {
    Close();
    if (!db_.TableExists(table)) {
        return false;
    }
    table_ = std::string(table);
    opened_ = true;
    isTable_ = true;
    return true;
}

void CZDBRecordSet::Close() {
    statement_ = sql::Statement();
    table_.clear();
    opened_ = false;
    isTable_ = false;
    onRow_ = false;
}

void CZDBRecordSet::MoveNext() {
    if (opened_ && onRow_) {
        onRow_ = statement_.Step();
    }
}

std::int32_t CZDBRecordSet::GetLongField(int index) const {
    if (IsEOF()) {
        return 0;
    }
    return static_cast<std::int32_t>(statement_.GetLong(index).value_or(0));
}

float CZDBRecordSet::GetFloatField(int index, bool nanDefault) const {
    if (!IsEOF()) {
        if (auto value = statement_.GetSingle(index)) {
            return *value;
        }
    }
    return nanDefault ? std::numeric_limits<float>::quiet_NaN() : 0.0f;
}

double CZDBRecordSet::GetDoubleField(int index, bool nanDefault) const {
    if (!IsEOF()) {
        if (auto value = statement_.GetDouble(index)) {
            return *value;
        }
    }
    return nanDefault ? std::numeric_limits<double>::quiet_NaN() : 0.0;
}

bool CZDBRecordSet::GetStringField(int index, std::string& out) const {
    out.clear();
    if (IsEOF()) {
        return false;
    }
    auto text = statement_.GetText(index);
    if (!text) {
        return false;
    }
    out = std::move(*text);
    return true;
}

std::optional<std::vector<std::uint8_t>> CZDBRecordSet::GetFieldBinary(int index) const {
    if (IsEOF()) {
        return std::nullopt;
    }
    auto value = statement_.GetBlob(index);
    if (!value) {
        return std::nullopt;
    }
    return DecodeLongBinary(*value);
}

Preview CZDBRecordSet::GetFieldBitmap(int index) const {
    auto data = GetFieldBinary(index);
    return data ? DecodeStoredImage(*data) : nullptr;
}

bool CZDBRecordSet::GetFieldGuid(int index, base::Guid& out) const {
    out = {};
    std::string text;
    if (!GetStringField(index, text)) {
        return true;
    }
    auto guid = base::Guid::Parse(std::string_view(text).substr(0, 64));
    if (!guid) {
        return false;
    }
    out = *guid;
    return true;
}

bool CZDBRecordSet::AddNew(const std::vector<std::pair<std::string, sql::Value>>& fields) {
    if (!opened_ || !isTable_ || fields.empty()) {
        return false;
    }
    std::string names;
    std::string marks;
    std::vector<sql::Value> values;
    for (const auto& [name, value] : fields) {
        names += (names.empty() ? "" : ", ") + sql::Database::QuoteIdentifier(name);
        marks += marks.empty() ? "?" : ", ?";
        values.push_back(value);
    }
    return db_.Execute("INSERT INTO " + sql::Database::QuoteIdentifier(table_) + " (" + names +
                           ") VALUES (" + marks + ")",
                       values);
}

}  // namespace database
