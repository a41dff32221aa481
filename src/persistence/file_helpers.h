#pragma once
// File and directory tests shared by the savers, loaders and windows.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace persistence {

// True when the file can be opened for reading; a directory is not a readable file.
bool FileIsReadable(const std::filesystem::path& path);
// True for an existing entry that is not a directory.
bool FileExists(const std::filesystem::path& path);
bool DirectoryExists(const std::filesystem::path& path);
// Creates the directory and any missing parents, the upper one first; true when it exists
// afterwards.
bool CreateDirectoryPath(const std::filesystem::path& path);
// True when the file exists or its directory exists or could be created.
bool CreateDirectoryForFile(const std::filesystem::path& path);
// The whole file; nullopt when it is missing, unreadable or empty.
std::optional<std::vector<std::uint8_t>> ReadWholeFile(const std::filesystem::path& path);

}  // namespace persistence
