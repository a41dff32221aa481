#pragma once
// Object containers as the engine reads them (little-endian):
// - "Z3DD" (or "Z3dD", the magic of a variant writer): {magic, u32 version, u32 animation size,
//   u32 name-list size, u32 object size}, then the object blob, the name list and the
//   animation blob.
// - "ZO3D": {magic, u32 version, u32 animation size, u32 material-list size, u32 object size},
//   then the animation blob, the "ZOMA" material list and the object blob; a size of 0 means
//   the blob is absent.
// A name list is NUL-terminated names ended by an empty name; its size counts every NUL.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

inline constexpr std::size_t kContainerHeaderSize = 20;

bool IsZ3ddContainer(std::span<const std::uint8_t> data);
bool IsZo3dContainer(std::span<const std::uint8_t> data);

// The blobs of a container; an absent blob is empty. Null when a size runs past the data.
struct ContainerBlobs {
    std::span<const std::uint8_t> object;
    std::span<const std::uint8_t> animation;
    std::span<const std::uint8_t> materials;  // "ZO3D": the "ZOMA" material list
    std::vector<std::string> names;           // "Z3DD": the material file names
};
// In "Z3DD" the animation is the rest after the name list, when at least 48 bytes remain.
std::optional<ContainerBlobs> SplitZ3ddContainer(std::span<const std::uint8_t> data);
std::optional<ContainerBlobs> SplitZo3dContainer(std::span<const std::uint8_t> data);

// A "Z3DD" container (or "Z3dD" with `variant`) of an object blob, a name list (null for none)
// and an animation blob (empty for none).
std::vector<std::uint8_t> WriteZ3ddContainer(std::span<const std::uint8_t> object,
                                             const char* names,
                                             std::span<const std::uint8_t> animation, bool variant);

// The size of a name list as stored: every name with its NUL, and the final NUL (a list that
// starts empty counts 1).
std::size_t NameListSize(const char* list);

enum class EmbeddedNames {
    kNone,     // a blob kind that carries no list, or a list of size 0
    kList,     // `names` holds the list
    kUnknown,  // not an object blob the engine knows
    kDamaged,  // a list that runs past the blob
};
struct EmbeddedNameList {
    EmbeddedNames kind = EmbeddedNames::kNone;
    bool rawContainer = false;
    std::vector<std::uint8_t> names;  // as stored, with its NULs
};
EmbeddedNameList FindEmbeddedNameList(std::span<const std::uint8_t> data);

// A copy of a "Z3DD"/"Z3dD" container or raw mesh container with its name list replaced;
// null for other data, for a container whose old list has size 0 or runs past its end.
std::optional<std::vector<std::uint8_t>> ReplaceEmbeddedNameList(std::span<const std::uint8_t> data,
                                                                 const char* names);
