#pragma once
// The objects of one loaded file: a list of owning object handles and the file they came from.

#include <filesystem>
#include <string>
#include <vector>

#include "engine_client/handles.h"
#include "platform/mesh/child_process.h"

namespace converter {

class CLoadedObjectSet {
  public:
    const std::vector<zoruvis::zvhObjectWrapper>& Objects() const { return objects_; }
    std::size_t size() const { return objects_.size(); }
    bool empty() const { return objects_.empty(); }
    // The object at the index; null beyond the end.
    Object_* At(std::size_t index) const {
        return index < objects_.size() ? objects_[index].Get() : nullptr;
    }
    void Add(Object_* object) { objects_.emplace_back(object); }
    void Clear() { objects_.clear(); }
    std::vector<Object_*> Handles() const;

    const std::filesystem::path& SourcePath() const { return source_; }
    void SetSourcePath(std::filesystem::path path) { source_ = std::move(path); }

  private:
    std::vector<zoruvis::zvhObjectWrapper> objects_;
    std::filesystem::path source_;
};

// Loads an object file through the engine's loader into one object. Textures are looked for
// beside the file first; a texture that an earlier file of another folder left in the cache is
// not taken for one of this file's. False with a message naming the file and why when it
// cannot be read. `keepWaiting` is asked while a reader of its own process works.
bool LoadObjectFile(const std::filesystem::path& path, CLoadedObjectSet& out, std::string* error,
                    const mesh::ChildWaitHook& keepWaiting = {});

// The message for a file that could not be opened: its name and why.
std::string OpenFailureMessage(const std::filesystem::path& path, const std::string& reason);

}  // namespace converter
