#pragma once
// The records that cross the database interface. Lists of them are `base::zoruVector`s that
// the caller supplies and the database appends to.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/guid.h"
#include "platform/image/bitmap.h"

namespace database {

// What a DBObjID names.
enum DBKind : std::uint32_t { kObjectKind = 0, kFolderKind = 1 };

struct DBObjID {
    std::uint32_t DBID = 0;  // 0 in a query means "this database"
    std::uint32_t ID = 0;    // row id in tObj or tHier
    std::uint32_t Kind = kObjectKind;

    friend bool operator==(const DBObjID&, const DBObjID&) = default;
};

struct RootInfoItem {
    std::uint32_t DBID = 0;
    std::uint32_t ID = 0;  // the root folder
    std::uint32_t Kind = kFolderKind;
    std::uint32_t Type = 0;  // the caller-defined kind of tree
};

// A preview is shared between copies of a record; null when the item has none or none was
// asked for.
using Preview = std::shared_ptr<const image::Bitmap>;

struct HierObjInfoItem {
    std::uint32_t DBID = 0;
    std::uint32_t ID = 0;
    std::uint32_t Kind = kObjectKind;
    std::string Name;  // in the database's language column
    base::Guid Guid;
    Preview Picture;

    DBObjID Id() const { return {DBID, ID, Kind}; }
};

// An object found by a material search and the folder it was found in.
struct ObjAndPosInfoItem {
    HierObjInfoItem Object;
    DBObjID Folder;
};

struct ObjLodAlternativeInfoItem {
    std::uint32_t DBID = 0;
    std::uint32_t ID = 0;
    std::uint32_t Kind = kObjectKind;
    base::Guid Guid;
    float Threshold = 0;
    std::int32_t Tag = 0;
};

struct ObjChunkData {
    std::uint32_t ChunkID = 0;
    std::vector<std::uint8_t> Data;
};

struct ObjChunkStrings {
    std::uint32_t StringID = 0;
    std::string Text;
};

struct DBEncyID {
    std::uint32_t DBID = 0;
    std::uint32_t ID = 0;
    std::uint32_t Kind = kObjectKind;
    std::uint32_t EncycRef = 0;
};

struct NameLanguage {
    std::string Column;
    std::uint16_t Language = 0;
};

namespace DBProps {

enum PropertyType : std::uint32_t { kTextProperty = 0, kNumberProperty = 1 };

struct DBPropertyValue {
    base::Guid PropGuid;
    std::string PropName;
    std::uint32_t Type = kTextProperty;
    std::uint32_t SubItem = 0;
    std::string StrVal;
    double DblVal = 0;
};

struct DBPropertyHeader {
    base::Guid PropGuid;
    std::string Name;
    std::uint32_t Type = kTextProperty;
};

struct DBSupPropHeader {
    std::uint32_t SubItem = 0;
    std::uint32_t Count = 0;
};

}  // namespace DBProps

// Feature flags of a database (the Flags of tInfo).
enum DBFeature : std::uint32_t {
    kLodAlternatives = 1,
    kEncyclopaedia = 2,  // also: the database is a write target
    kProperties = 4,
    kKeywords = 8,
    kSubProperties = 16,
};

// Asked once before each row of a listing; false aborts it.
class CZDBQueryCallbackIF {
  public:
    virtual bool Continue() = 0;

  protected:
    virtual ~CZDBQueryCallbackIF() = default;
};

class CZDBDatabase;

// Receives every object of a tree walk; false stops the walk.
class CZDBTreeVisitorIF {
  public:
    virtual bool Visit(CZDBDatabase& database, const HierObjInfoItem& item) = 0;

  protected:
    virtual ~CZDBTreeVisitorIF() = default;
};

}  // namespace database
