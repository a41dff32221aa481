#include "dbui/export_run.h"

#include <QImage>
#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <set>

#include "database/cache.h"
#include "database/database_impl.h"
#include "database/manager.h"
#include "database/object_io.h"
#include "database/value_encoding.h"
#include "dbui/property_tables.h"
#include "engine/resources/material_blob.h"
#include "engine/zv_api.h"
#include "persistence/container_format.h"
#include "persistence/loader.h"
#include "persistence/model_load_refs.h"
#include "platform/base/byte_reader.h"
#include "platform/base/byte_writer.h"
#include "platform/base/text_encoding.h"
#include "platform/image/qimage_bridge.h"
#include "platform/ui/resources.h"
#include "resources/ids.h"

namespace dbui {

namespace {

using database::CZDBDatabase;
using database::DBObjID;
using database::DBRef;
using database::HierObjInfoItem;
using database::kFolderKind;
using database::kObjectKind;

constexpr std::uint32_t kMainChunk = 1;
constexpr std::uint32_t kModelReferencesChunk = 496;
constexpr std::uint32_t kImportedMaterialsRootType = 29;
constexpr std::uint32_t kImportedTexturesRootType = 6;
constexpr std::uint32_t kHiddenObjectsRootType = 31;
constexpr std::uint32_t kNoRootType = 0xFFFFFFFFu;
constexpr const char* kImportRootName = "Import";
constexpr const char* kHiddenObjectsRootName = "hidden objects";

// The names an object blob carries (its materials, or the textures of a raw mesh container),
// as the engine finds them; none for a blob that carries no list.
struct EmbeddedNames {
    std::vector<std::string> names;
    bool textures = false;
};

std::optional<EmbeddedNames> ReadEmbeddedNames(std::span<const std::uint8_t> blob) {
    std::uint8_t rawContainer = 0;
    char* list = nullptr;
    if (blob.empty() ||
        ZVGetObjectBlobEmbeddedData(blob.data(), static_cast<std::uint32_t>(blob.size()),
                                    &rawContainer, &list) != base::kOk ||
        list == nullptr) {
        return std::nullopt;
    }
    EmbeddedNames found;
    found.textures = rawContainer != 0;
    for (const char* name = list; *name != '\0'; name += std::strlen(name) + 1) {
        found.names.emplace_back(name);
    }
    ZVFreeString(&list);
    return found;
}

// The blob with its name list replaced; none when the engine cannot rebuild it.
std::optional<std::vector<std::uint8_t>> WithEmbeddedNames(std::span<const std::uint8_t> blob,
                                                           const std::vector<std::string>& names) {
    std::string list;
    for (const std::string& name : names) {
        list += name;
        list += '\0';
    }
    std::uint8_t* rebuilt = nullptr;
    std::uint32_t size = 0;
    if (ZVGetObjectBlobNamedData(blob.data(), static_cast<std::uint32_t>(blob.size()), list.c_str(),
                                 &rebuilt, &size) != base::kOk ||
        rebuilt == nullptr) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> copy(rebuilt, rebuilt + size);
    ZVFreeBuffer(&rebuilt);
    return copy;
}

// An object that names a model and a second text by two ids of its chunk string table.
constexpr std::array<std::uint8_t, 16> kIdPairSignature{
    0x56, 0x72, 0xD4, 0xCB, 0x10, 0x2C, 0x24, 0x4C, 0x93, 0x75, 0x81, 0x3D, 0xAB, 0x16, 0x08, 0x0A};
constexpr std::size_t kFirstIdOffset = 16;

struct IdPair {
    std::uint32_t first = 0;
    std::uint32_t second = 0;
};

std::optional<IdPair> ReadIdPair(std::span<const std::uint8_t> blob) {
    base::ByteReader reader(blob);
    const auto signature = reader.Bytes(kIdPairSignature.size());
    if (!reader.ok() || !std::equal(signature.begin(), signature.end(), kIdPairSignature.begin())) {
        return std::nullopt;
    }
    IdPair ids;
    ids.first = reader.U32();
    ids.second = reader.U32();
    return reader.ok() ? std::optional(ids) : std::nullopt;
}

// The same blob naming other ids; what follows the two ids stays.
std::vector<std::uint8_t> WithIdPair(std::span<const std::uint8_t> blob, const IdPair& ids) {
    base::ByteWriter writer;
    writer.Bytes(blob.first(kFirstIdOffset));
    writer.U32(ids.first);
    writer.U32(ids.second);
    writer.Bytes(blob.subspan(kFirstIdOffset + 2 * sizeof(std::uint32_t)));
    return writer.Take();
}

// A model file stored as an object blob; none when it does not load.
std::optional<std::vector<std::uint8_t>> StoredModelOfFile(const std::string& file) {
    Model_* model = nullptr;
    if (ZVLoadModel(file.c_str(), &model) != base::kOk || model == nullptr) {
        return std::nullopt;
    }
    std::uint8_t* blob = nullptr;
    std::uint32_t size = 0;
    const base::HResult saved = ZVSaveModelToBlob(model, nullptr, &blob, &size);
    ZVReleaseModel(&model);
    if (saved != base::kOk || blob == nullptr) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> stored(blob, blob + size);
    ZVFreeBuffer(&blob);
    return stored;
}

// The picture a new folder gets when its source gives none.
bool SetDefaultFolderPicture(CZDBDatabase& target, const DBObjID& folder) {
    const QImage picture = ui::Resources::Get().Image(res::img::DbDefaultFolderImage);
    return !picture.isNull() && target.SetPreviewImage(folder, image::FromQImage(picture));
}

std::optional<DBObjID> ParseFolderKey(std::string_view text) {
    DBObjID key;
    if (!database::IsObjectReference(text, key)) {
        return std::nullopt;
    }
    // Keys of the tree name folders.
    key.Kind = kFolderKind;
    return key;
}

std::vector<std::string> SplitFolderPath(std::string_view text) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find('\\', start), text.size());
        if (end > start) {
            parts.emplace_back(text.substr(start, end - start));
        }
        start = end + 1;
    }
    return parts;
}

bool CopyPreview(CZDBDatabase& from, const DBObjID& item, CZDBDatabase& to, const DBObjID& copy) {
    std::vector<std::uint8_t> preview;
    return !from.GetPreviewData(item, preview) || preview.empty() ||
           to.SetPreviewData(copy, preview);
}

struct Refusal {
    DeletionRefusal why = DeletionRefusal::kNothingExported;
    std::string objectName;
};

// The references of a run: which are kept, which were copied already, and where copies go.
class Exporter {
  public:
    Exporter(ExportHost& host, database::CZDBManager& manager, CZDBDatabase& source,
             CZDBDatabase& target, const ExportSettings& settings,
             std::vector<std::uint32_t> keptDatabases)
        : host_(host),
          manager_(manager),
          source_(source),
          target_(target),
          settings_(settings),
          keptDatabases_(std::move(keptDatabases)) {}

    bool ExportEntry(std::string_view contextText, std::string_view selectionText);
    // The objects that exported models refer to and that the target lacks, into its root of
    // hidden objects.
    void ExportPendingObjects();
    std::uint32_t exportedCount() const { return exportedCount_; }
    // Why deleting the exported folders would lose something that has no full copy in the
    // target; none when nothing would be lost.
    std::optional<Refusal> DeletionLoses(const std::vector<DBObjID>& folders);

  private:
    std::optional<DBObjID> TargetRootFor(const DBObjID& contextRoot);
    std::optional<DBObjID> ChooseTargetFolder(const DBObjID& targetRoot,
                                              const HierObjInfoItem& selected);
    // The new folder takes the preview of the source item `previewOf`, when one is given.
    std::optional<DBObjID> FindOrCreateFolder(const DBObjID& parent, const std::string& name,
                                              const DBObjID* previewOf, const base::Guid* guid);
    std::optional<HierObjInfoItem> SimilarFolderElsewhere(const DBObjID& parent,
                                                          const std::string& name);
    bool ExportFolder(const DBObjID& sourceFolder, const DBObjID& targetFolder, int depth);
    bool ExportObject(const HierObjInfoItem& object, const DBObjID& targetFolder, bool counted,
                      DBObjID* out);
    bool CopyObjectData(const HierObjInfoItem& object, const DBObjID& copy);
    bool CopyObjectDataOnce(const HierObjInfoItem& object, const DBObjID& copy);
    // A copy the target held before this run counts only when it holds what the source holds.
    bool HeldCopyIsComplete(const HierObjInfoItem& object, const DBObjID& copy);
    void NoteNotDeletable(const HierObjInfoItem& object, DeletionRefusal why);
    std::vector<std::uint8_t> RemappedMainChunk(std::vector<std::uint8_t> chunk);
    bool CopyIdPairBlob(const HierObjInfoItem& object, const DBObjID& copy,
                        std::span<const std::uint8_t> blob, const IdPair& ids);
    // The text that names the model of an id-pair blob in the target: a reference into a
    // kept database as it is, other references and model files copied into the hidden root.
    std::string CopiedModel(const std::string& text);
    // A name that is to be copied and whose object could not be copied leaves the name as it
    // is and marks the run as failed: the copy would point back into the source.
    bool RemapName(std::optional<std::string>& name, std::uint32_t importRootType);
    std::optional<std::string> CopiedReference(std::string_view text, std::uint32_t importRootType);
    void NoteModelReferences(std::span<const std::uint8_t> chunk);
    std::optional<DBObjID> CachedRoot(std::uint32_t type, const char* name);
    bool IsKept(std::uint32_t databaseId) const;
    // An object reference into a database that is not kept.
    std::optional<HierObjInfoItem> ReferenceToCopy(std::string_view text) const;
    void NoteLostData(const HierObjInfoItem& object);
    std::string TargetReferenceText(const DBObjID& copy, const base::Guid& guid) const;

    ExportHost& host_;
    database::CZDBManager& manager_;
    CZDBDatabase& source_;
    // The database that holds the folders of the entry being exported: the source, or the
    // one of the source's databases that the entry's keys name.
    CZDBDatabase* tree_ = nullptr;
    CZDBDatabase& target_;
    const ExportSettings& settings_;
    std::vector<std::uint32_t> keptDatabases_;
    std::map<base::Guid, DBObjID> copiesByGuid_;
    std::map<std::uint32_t, DBObjID> cachedRoots_;
    // Objects named by exported models, exported into the hidden root after the entries.
    std::vector<HierObjInfoItem> pending_;
    bool modelKeptReported_ = false;
    // A referenced object that was to be copied for the object being copied, and was not.
    bool referenceNotCopied_ = false;
    // Objects copied by this run, by GUID: those the target held before are checked instead.
    std::set<base::Guid> copiedThisRun_;
    // Source objects by {database, id}: those whose deletion would lose data, and those of
    // the exported folders with the number of those folders that file them, and their names.
    std::map<std::pair<std::uint32_t, std::uint32_t>, Refusal> notDeletable_;
    std::map<std::pair<std::uint32_t, std::uint32_t>, std::uint32_t> exportedFilings_;
    std::map<std::pair<std::uint32_t, std::uint32_t>, std::string> exportedNames_;
    std::uint32_t exportedCount_ = 0;
};

bool Exporter::IsKept(std::uint32_t databaseId) const {
    return std::find(keptDatabases_.begin(), keptDatabases_.end(), databaseId) !=
           keptDatabases_.end();
}

std::optional<HierObjInfoItem> Exporter::ReferenceToCopy(std::string_view text) const {
    HierObjInfoItem referenced;
    if (!database::ParseObjectReference(text, referenced) || IsKept(referenced.DBID)) {
        return std::nullopt;
    }
    return referenced;
}

std::string Exporter::TargetReferenceText(const DBObjID& copy, const base::Guid& guid) const {
    HierObjInfoItem item;
    item.DBID = target_.GetDatabaseId();
    item.ID = copy.ID;
    item.Guid = guid;
    return database::FormatDBObjectReference(item);
}

bool Exporter::ExportEntry(std::string_view contextText, std::string_view selectionText) {
    const auto context = ParseFolderKey(contextText);
    const auto selected = ParseFolderKey(selectionText);
    if (!context || !selected || context->DBID != selected->DBID) {
        return false;
    }
    tree_ = FolderDatabase(source_, selected->DBID);
    HierObjInfoItem selectedInfo;
    if (tree_ == nullptr || !tree_->GetItemInfoNoPreview(*selected, selectedInfo)) {
        return false;
    }
    const auto targetRoot = TargetRootFor(*context);
    if (!targetRoot) {
        return false;
    }
    const auto targetFolder = ChooseTargetFolder(*targetRoot, selectedInfo);
    return targetFolder && ExportFolder(*selected, *targetFolder, 0);
}

std::optional<DBObjID> Exporter::TargetRootFor(const DBObjID& contextRoot) {
    base::zoruVector<database::RootInfoItem> sourceRoots;
    tree_->GetRoots(sourceRoots);
    const database::RootInfoItem* root = nullptr;
    for (const database::RootInfoItem& candidate : sourceRoots) {
        // The cache lists the roots of every database: the key's database decides.
        if (candidate.ID == contextRoot.ID && candidate.DBID == contextRoot.DBID) {
            root = &candidate;
        }
    }
    if (root == nullptr || root->Type == kNoRootType) {
        return std::nullopt;
    }
    if (const auto existing = database::RootOfType(target_, root->Type)) {
        return DBObjID{existing->DBID, existing->ID, kFolderKind};
    }
    HierObjInfoItem rootInfo;
    if (!tree_->GetItemInfoNoPreview({root->DBID, root->ID, kFolderKind}, rootInfo)) {
        return std::nullopt;
    }
    DBObjID created;
    if (!target_.AddRoot(created, root->Type, rootInfo.Name, nullptr, &rootInfo.Guid)) {
        return std::nullopt;
    }
    created.Kind = kFolderKind;
    CopyPreview(*tree_, rootInfo.Id(), target_, created);
    return created;
}

std::optional<DBObjID> Exporter::ChooseTargetFolder(const DBObjID& targetRoot,
                                                    const HierObjInfoItem& selected) {
    const DBObjID selectedId{selected.DBID, selected.ID, kFolderKind};
    switch (settings_.placement) {
        case ExportPlacement::kTargetRoot:
            return targetRoot;
        case ExportPlacement::kSelectedFolder:
            return FindOrCreateFolder(targetRoot, selected.Name, &selectedId, &selected.Guid);
        case ExportPlacement::kTypedFolder:
            break;
    }
    const std::vector<std::string> parts = SplitFolderPath(settings_.targetFolderText);
    std::optional<DBObjID> folder = targetRoot;
    for (std::size_t i = 0; folder && i < parts.size(); ++i) {
        const bool last = i + 1 == parts.size();
        folder = FindOrCreateFolder(*folder, parts[i], last ? &selectedId : nullptr, nullptr);
    }
    return folder;
}

std::optional<HierObjInfoItem> Exporter::SimilarFolderElsewhere(const DBObjID& parent,
                                                                const std::string& name) {
    HierObjInfoItem parentInfo;
    auto cache = DBRef<database::CZDBCache>::Adopt(manager_.GetCache());
    DBObjID elsewhere;
    if (!cache || !target_.GetItemInfoNoPreview(parent, parentInfo) ||
        !cache->FindByGuid(parentInfo.Guid, elsewhere) ||
        elsewhere.DBID == target_.GetDatabaseId()) {
        return std::nullopt;
    }
    base::zoruVector<HierObjInfoItem> children;
    cache->GetNodeChildren({elsewhere.DBID, elsewhere.ID, kFolderKind}, children, true);
    for (const HierObjInfoItem& child : children) {
        if (base::AsciiEqualNoCase(child.Name, name)) {
            return child;
        }
    }
    return std::nullopt;
}

std::optional<DBObjID> Exporter::FindOrCreateFolder(const DBObjID& parent, const std::string& name,
                                                    const DBObjID* previewOf,
                                                    const base::Guid* guid) {
    base::zoruVector<HierObjInfoItem> children;
    target_.GetNodeChildren(parent, children, true);
    for (const HierObjInfoItem& child : children) {
        if (child.Name == name) {
            return DBObjID{child.DBID, child.ID, kFolderKind};
        }
    }
    // A folder that another database already has under the same parent keeps its identity.
    HierObjInfoItem wanted;
    CZDBDatabase* previewSource = tree_;
    DBRef<database::CZDBCache> cache;
    DBObjID similarId;
    if (auto similar = SimilarFolderElsewhere(parent, name)) {
        wanted = *similar;
        similarId = similar->Id();
        cache = DBRef<database::CZDBCache>::Adopt(manager_.GetCache());
        previewSource = cache.get();
        previewOf = &similarId;
    } else {
        wanted.Name = name;
        wanted.Guid = guid != nullptr ? *guid : base::Guid::Create();
    }
    DBObjID created;
    if (!target_.AddHierNode(created, parent, wanted.Name, nullptr, &wanted.Guid)) {
        return std::nullopt;
    }
    created.Kind = kFolderKind;
    std::vector<std::uint8_t> preview;
    if (previewOf != nullptr && previewSource != nullptr &&
        previewSource->GetPreviewData(*previewOf, preview) && !preview.empty()) {
        target_.SetPreviewData(created, preview);
    } else {
        SetDefaultFolderPicture(target_, created);
    }
    return created;
}

bool Exporter::ExportFolder(const DBObjID& sourceFolder, const DBObjID& targetFolder, int depth) {
    constexpr int kMaxDepth = 64;  // a tree deeper than this is a loop
    if (depth > kMaxDepth) {
        return false;
    }
    base::zoruVector<HierObjInfoItem> children;
    tree_->GetNodeChildren(sourceFolder, children, true);
    for (const HierObjInfoItem& child : children) {
        const DBObjID childId = child.Id();
        const auto copy = FindOrCreateFolder(targetFolder, child.Name, &childId, &child.Guid);
        if (!copy || !ExportFolder(child.Id(), *copy, depth + 1)) {
            return false;
        }
    }
    base::zoruVector<HierObjInfoItem> objects;
    tree_->GetObjectsOfNode(sourceFolder, objects, true, nullptr);
    for (const HierObjInfoItem& object : objects) {
        if (!ExportObject(object, targetFolder, true, nullptr)) {
            return false;
        }
        ++exportedFilings_[{object.DBID, object.ID}];
        exportedNames_[{object.DBID, object.ID}] = object.Name;
    }
    return true;
}

bool Exporter::ExportObject(const HierObjInfoItem& object, const DBObjID& targetFolder,
                            bool counted, DBObjID* out) {
    DBObjID copy;
    // An object the target holds already (filed in a second exported folder, say) is linked.
    if (target_.FindByGuid(object.Guid, copy)) {
        copy.Kind = kObjectKind;
        base::zoruVector<DBObjID> parents;
        target_.GetObjectParents(copy, parents);
        const bool filed = std::find_if(parents.begin(), parents.end(), [&](const DBObjID& p) {
                               return p.ID == targetFolder.ID;
                           }) != parents.end();
        if (!filed && !target_.LinkObject(targetFolder, copy)) {
            return false;
        }
        if (!copiedThisRun_.contains(object.Guid)) {
            if (!HeldCopyIsComplete(object, copy)) {
                NoteNotDeletable(object, DeletionRefusal::kCopyIncomplete);
            }
            NoteLostData(object);
        }
    } else {
        if (!target_.AddObjectLinked(copy, targetFolder, object.Name, nullptr, &object.Guid)) {
            return false;
        }
        copy.Kind = kObjectKind;
        if (!CopyObjectData(object, copy)) {
            // A half-made copy would be taken for the object by the next export.
            target_.DeleteObject(copy);
            return false;
        }
        copiedThisRun_.insert(object.Guid);
    }
    copiesByGuid_[object.Guid] = copy;
    if (out != nullptr) {
        *out = copy;
    }
    if (counted) {
        host_.ShowProgress(++exportedCount_);
    }
    return true;
}

bool Exporter::CopyObjectData(const HierObjInfoItem& object, const DBObjID& copy) {
    // A reference that could not be copied fails the object that names it, and no other.
    const bool outer = std::exchange(referenceNotCopied_, false);
    const bool copied = CopyObjectDataOnce(object, copy);
    referenceNotCopied_ = outer;
    return copied;
}

bool Exporter::HeldCopyIsComplete(const HierObjInfoItem& object, const DBObjID& copy) {
    const DBObjID id = object.Id();
    std::vector<std::uint8_t> sourceData;
    std::vector<std::uint8_t> heldData;
    if (source_.GetPreviewData(id, sourceData) && !sourceData.empty() &&
        (!target_.GetPreviewData(copy, heldData) || heldData.empty())) {
        return false;
    }
    // The main data may name other references than the source's: it must only be there.
    if (source_.ReadChunk(id, kMainChunk, sourceData) && !sourceData.empty() &&
        (!target_.ReadChunk(copy, kMainChunk, heldData) || heldData.empty())) {
        return false;
    }
    base::zoruVector<database::ObjChunkData> sourceChunks;
    base::zoruVector<database::ObjChunkData> heldChunks;
    source_.GetAllChunks(id, sourceChunks);
    target_.GetAllChunks(copy, heldChunks);
    for (const database::ObjChunkData& chunk : sourceChunks) {
        const bool held =
            std::any_of(heldChunks.begin(), heldChunks.end(), [&](const database::ObjChunkData& c) {
                return c.ChunkID == chunk.ChunkID && c.Data == chunk.Data;
            });
        if (!held) {
            return false;
        }
    }
    base::zoruVector<std::string> sourceKeywords;
    base::zoruVector<std::string> heldKeywords;
    if (source_.GetKeywords(id, sourceKeywords) && sourceKeywords.GetCount() > 0 &&
        (!target_.GetKeywords(copy, heldKeywords) ||
         heldKeywords.GetCount() < sourceKeywords.GetCount())) {
        return false;
    }
    base::zoruVector<database::DBProps::DBPropertyValue> sourceValues;
    base::zoruVector<database::DBProps::DBPropertyValue> heldValues;
    source_.GetProperties(object.DBID, object.ID, 0, sourceValues);
    return sourceValues.GetCount() == 0 ||
           (target_.GetProperties(target_.GetDatabaseId(), copy.ID, 0, heldValues) &&
            heldValues.GetCount() >= sourceValues.GetCount());
}

void Exporter::NoteNotDeletable(const HierObjInfoItem& object, DeletionRefusal why) {
    notDeletable_.try_emplace({object.DBID, object.ID}, Refusal{why, object.Name});
}

bool Exporter::CopyObjectDataOnce(const HierObjInfoItem& object, const DBObjID& copy) {
    const DBObjID id = object.Id();
    if (!CopyPreview(source_, id, target_, copy)) {
        return false;
    }
    std::vector<std::uint8_t> mainChunk;
    if (source_.ReadChunk(id, kMainChunk, mainChunk)) {
        const auto ids = settings_.copyReferencedObjects ? ReadIdPair(mainChunk) : std::nullopt;
        if (ids) {
            if (!CopyIdPairBlob(object, copy, mainChunk, *ids)) {
                return false;
            }
        } else {
            // Ids into the string table still name the source's texts.
            base::zoruVector<database::ObjChunkStrings> strings;
            source_.GetChunkStrings(id, kMainChunk, strings);
            const std::vector<std::uint8_t> remapped = RemappedMainChunk(std::move(mainChunk));
            if (referenceNotCopied_ || !target_.WriteChunk(copy, kMainChunk, remapped) ||
                (strings.GetCount() > 0 &&
                 !target_.SetForeignStringRefs(copy, kMainChunk, strings))) {
                return false;
            }
        }
    }
    base::zoruVector<database::ObjChunkData> chunks;
    source_.GetAllChunks(id, chunks);
    for (const database::ObjChunkData& chunk : chunks) {
        if (chunk.ChunkID == kModelReferencesChunk) {
            NoteModelReferences(chunk.Data);
        }
        base::zoruVector<database::ObjChunkStrings> strings;
        source_.GetChunkStrings(id, chunk.ChunkID, strings);
        if (!target_.WriteChunk(copy, chunk.ChunkID, chunk.Data) ||
            (strings.GetCount() > 0 &&
             !target_.SetForeignStringRefs(copy, chunk.ChunkID, strings))) {
            return false;
        }
    }
    base::zoruVector<std::string> keywords;
    if (source_.GetKeywords(id, keywords) && keywords.GetCount() > 0) {
        if (!target_.HasFlags(database::kKeywords)) {
            NoteNotDeletable(object, DeletionRefusal::kDataStays);
        } else if (!target_.SetKeywords(copy, keywords)) {
            return false;
        }
    }
    base::zoruVector<database::DBProps::DBPropertyValue> values;
    source_.GetProperties(object.DBID, object.ID, 0, values);
    if (values.GetCount() > 0) {
        if (!settings_.propertyDefinitionsCopied) {
            NoteNotDeletable(object, DeletionRefusal::kDataStays);
        } else if (!target_.SetProperties(target_.GetDatabaseId(), copy.ID, 0, values)) {
            return false;
        }
    }
    NoteLostData(object);
    return true;
}

// Sub-positions and alternatives travel with no export: their object must not be deleted.
void Exporter::NoteLostData(const HierObjInfoItem& object) {
    base::zoruVector<database::DBProps::DBSupPropHeader> headers;
    base::zoruVector<database::DBProps::DBPropertyValue> subValues;
    base::zoruVector<database::ObjLodAlternativeInfoItem> alternatives;
    source_.GetSubProperties(object.DBID, object.ID, 0, headers, subValues);
    source_.GetLodAlternatives(object.Id(), false, alternatives);
    if (headers.GetCount() > 0 || alternatives.GetCount() > 0) {
        NoteNotDeletable(object, DeletionRefusal::kDataStays);
    }
}

std::vector<std::uint8_t> Exporter::RemappedMainChunk(std::vector<std::uint8_t> chunk) {
    if (!settings_.copyReferencedObjects) {
        return chunk;
    }
    if (auto embedded = ReadEmbeddedNames(chunk)) {
        const std::uint32_t importRoot =
            embedded->textures ? kImportedTexturesRootType : kImportedMaterialsRootType;
        bool changed = false;
        for (std::string& name : embedded->names) {
            std::optional<std::string> remapped = name;
            if (RemapName(remapped, importRoot)) {
                name = std::move(*remapped);
                changed = true;
            }
        }
        auto rebuilt = changed ? WithEmbeddedNames(chunk, embedded->names) : std::nullopt;
        return rebuilt ? std::move(*rebuilt) : chunk;
    }
    auto material = ReadMaterialDescBlob(chunk);
    if (!material) {
        return chunk;
    }
    bool changed = false;
    for (std::optional<std::string>* name :
         {&material->baseTextureName, &material->bumpSourceName, &material->reflectionMapName}) {
        changed = RemapName(*name, kImportedTexturesRootType) || changed;
    }
    // The model a material names is never copied with it.
    if (material->modelName && ReferenceToCopy(*material->modelName) && !modelKeptReported_) {
        modelKeptReported_ = true;
        host_.ReportMaterialModelKept();
    }
    return changed ? WriteMaterialDescBlob(*material) : chunk;
}

bool Exporter::RemapName(std::optional<std::string>& name, std::uint32_t importRootType) {
    if (!name || name->empty() || *name == " ") {
        return false;
    }
    auto copied = CopiedReference(*name, importRootType);
    if (!copied || *copied == *name) {
        return false;
    }
    name = std::move(*copied);
    return true;
}

std::optional<std::string> Exporter::CopiedReference(std::string_view text,
                                                     std::uint32_t importRootType) {
    const auto referenced = ReferenceToCopy(text);
    HierObjInfoItem info;
    if (!referenced ||
        !source_.GetItemInfoNoPreview({referenced->DBID, referenced->ID, kObjectKind}, info)) {
        return std::nullopt;
    }
    if (auto mapped = copiesByGuid_.find(info.Guid); mapped != copiesByGuid_.end()) {
        return TargetReferenceText(mapped->second, info.Guid);
    }
    DBObjID copy;
    if (target_.FindByGuid(info.Guid, copy)) {
        copiesByGuid_[info.Guid] = copy;
        return TargetReferenceText(copy, info.Guid);
    }
    const auto root = CachedRoot(importRootType, kImportRootName);
    if (!root || !ExportObject(info, *root, false, &copy)) {
        referenceNotCopied_ = true;
        return std::nullopt;
    }
    return TargetReferenceText(copy, info.Guid);
}

bool Exporter::CopyIdPairBlob(const HierObjInfoItem& object, const DBObjID& copy,
                              std::span<const std::uint8_t> blob, const IdPair& ids) {
    database::CZDBLoader loader(source_, object.Id());
    std::string model;
    std::string second;
    loader.GetStringCopy(ids.first, model);
    loader.GetStringCopy(ids.second, second);
    database::CZDBSaver saver(target_, copy);
    IdPair copied;
    copied.first = saver.AddString(CopiedModel(model));
    copied.second = saver.AddString(second);
    return !referenceNotCopied_ && saver.WriteChunk(kMainChunk, WithIdPair(blob, copied)) &&
           saver.Finish();
}

std::string Exporter::CopiedModel(const std::string& text) {
    HierObjInfoItem referenced;
    DBObjID copy;
    if (database::ParseObjectReference(text, referenced)) {
        HierObjInfoItem info;
        if (IsKept(referenced.DBID) ||
            !source_.GetItemInfoNoPreview({referenced.DBID, referenced.ID, kObjectKind}, info)) {
            return text;
        }
        if (auto mapped = copiesByGuid_.find(info.Guid); mapped != copiesByGuid_.end()) {
            return TargetReferenceText(mapped->second, info.Guid);
        }
        if (target_.FindByGuid(info.Guid, copy)) {
            return TargetReferenceText(copy, info.Guid);
        }
        const auto hidden = CachedRoot(kHiddenObjectsRootType, kHiddenObjectsRootName);
        if (hidden && ExportObject(info, *hidden, false, &copy)) {
            return TargetReferenceText(copy, info.Guid);
        }
        referenceNotCopied_ = true;
        return text;
    }
    // A model file that does not load stays named as it is.
    const auto stored = text.empty() ? std::nullopt : StoredModelOfFile(text);
    if (!stored) {
        return text;
    }
    const auto hidden = CachedRoot(kHiddenObjectsRootType, kHiddenObjectsRootName);
    const base::Guid guid = base::Guid::Create();
    if (hidden && target_.AddObjectLinked(copy, *hidden, "", nullptr, &guid)) {
        copy.Kind = kObjectKind;
        if (target_.WriteChunk(copy, kMainChunk, *stored)) {
            return TargetReferenceText(copy, guid);
        }
        // An empty model would stay in the target's hidden objects, named by nothing.
        target_.DeleteObject(copy);
    }
    referenceNotCopied_ = true;
    return text;
}

std::optional<DBObjID> Exporter::CachedRoot(std::uint32_t type, const char* name) {
    if (auto known = cachedRoots_.find(type); known != cachedRoots_.end()) {
        return known->second;
    }
    DBObjID root;
    if (const auto found = database::RootOfType(target_, type)) {
        root = {found->DBID, found->ID, kFolderKind};
    } else if (target_.AddRoot(root, type, name, nullptr, nullptr)) {
        root.Kind = kFolderKind;
    } else {
        return std::nullopt;
    }
    cachedRoots_[type] = root;
    return root;
}

void Exporter::NoteModelReferences(std::span<const std::uint8_t> chunk) {
    std::vector<std::string> texts;
    ReadModelReferenceIds(chunk, texts);
    for (const std::string& text : texts) {
        if (auto referenced = ReferenceToCopy(text)) {
            pending_.push_back(*referenced);
        }
    }
}

void Exporter::ExportPendingObjects() {
    std::optional<DBObjID> hiddenRoot;
    // Objects exported here may name further ones: the list grows while it is walked.
    for (std::size_t i = 0; i < pending_.size(); ++i) {
        const HierObjInfoItem referenced = pending_[i];
        HierObjInfoItem info;
        DBObjID known;
        if (!source_.GetItemInfoNoPreview({referenced.DBID, referenced.ID, kObjectKind}, info) ||
            target_.FindByGuid(info.Guid, known)) {
            continue;
        }
        if (!hiddenRoot) {
            hiddenRoot = CachedRoot(kHiddenObjectsRootType, kHiddenObjectsRootName);
            if (!hiddenRoot) {
                return;
            }
        }
        ExportObject(info, *hiddenRoot, true, nullptr);
    }
}

std::optional<Refusal> Exporter::DeletionLoses(const std::vector<DBObjID>& folders) {
    // Only the objects of the folders that go count: referenced ones stay in the source.
    for (const auto& exported : exportedFilings_) {
        if (const auto lost = notDeletable_.find(exported.first); lost != notDeletable_.end()) {
            return lost->second;
        }
    }
    // Every link of an exported object must be one of the folders that go.
    for (const auto& [object, filings] : exportedFilings_) {
        if (source_.CountLinks({object.first, object.second, kObjectKind}) != filings) {
            return Refusal{DeletionRefusal::kFiledElsewhere, exportedNames_[object]};
        }
    }
    if (folders.empty() || exportedCount_ == 0) {
        return Refusal{};
    }
    return std::nullopt;
}

std::vector<std::uint32_t> KeptDatabases(const ExportSettings& settings) {
    if (settings.copyReferencedObjects && settings.keepReferences) {
        return settings.chosenDatabases;
    }
    return {};
}

bool CreateTargetDatabase(ExportHost& host, database::CZDBManager& manager,
                          const ExportSettings& settings) {
    std::error_code ec;
    if (std::filesystem::exists(settings.targetPath, ec) && !settings.replaceExistingFile) {
        return false;
    }
    if (!manager.CreateEmptyDatabase(settings.targetPath, settings.newDatabaseId,
                                     &settings.newDatabaseName, nullptr)) {
        return false;
    }
    const auto last = host.LastUserDatabaseId();
    if (!last || *last <= settings.newDatabaseId) {
        host.RememberLastUserDatabaseId(settings.newDatabaseId);
    }
    return true;
}

// A new target takes the source's keywords and property definitions, the latter numbered
// from 1.
bool PrepareNewTarget(CZDBDatabase& source, CZDBDatabase& target) {
    base::zoruVector<database::DBProps::DBPropertyHeader> headers;
    auto* targetImpl = dynamic_cast<database::CZDBDatabaseImpl*>(&target);
    if (targetImpl == nullptr) {
        return false;
    }
    sql::Database& db = targetImpl->Sql();
    sql::Savepoint savepoint(db);
    if (!savepoint.ok()) {
        return false;
    }
    // The empty database has the keywords' table; it only needs to be switched on.
    if (source.HasFlags(database::kKeywords) &&
        !db.Execute("UPDATE tInfo SET Flags = (COALESCE(Flags, 0) | ?)",
                    {std::int64_t{database::kKeywords}})) {
        return false;
    }
    source.GetPropertyDefinitions(headers);
    if (headers.GetCount() > 0 && !CreatePropertyTables(db, database::kProperties)) {
        return false;
    }
    std::int64_t propertyId = 1;
    for (const database::DBProps::DBPropertyHeader& header : headers) {
        const std::uint32_t nameId = target.FindOrAddString(header.Name);
        if (!db.Execute("INSERT INTO tPropDefs (PropID, Name, GUID, Type) VALUES (?, ?, ?, ?)",
                        {propertyId++, std::int64_t{nameId}, header.PropGuid.ToString(),
                         std::int64_t{header.Type}})) {
            return false;
        }
    }
    return savepoint.Commit() && target.Refresh();
}

struct TargetHandle {
    DBRef<CZDBDatabase> database;
    std::uint32_t id = 0;
};

std::optional<TargetHandle> OpenTarget(ExportHost& host, database::CZDBManager& manager,
                                       const ExportSettings& settings) {
    database::CZDBManager::DBDescription description;
    if (!manager.AddDatabaseFile(settings.targetPath, 0, host.AllowDatabaseWrite(), description)) {
        host.ReportTargetRefused(description.Name);
        return std::nullopt;
    }
    TargetHandle target;
    target.id = description.DBID;
    target.database = DBRef<CZDBDatabase>::Adopt(manager.GetDatabase(description.DBID, false));
    return target;
}

// The one database a folder key belongs to. A key of the cache of all databases (id 0) names
// a folder that may stand in several of them: it has no single owner.
CZDBDatabase* OwnerOfFolder(CZDBDatabase& source, const DBObjID& folder) {
    return folder.DBID != 0 ? source.GetDatabaseById(folder.DBID) : nullptr;
}

bool EveryFolderHasAnOwner(CZDBDatabase& source, const std::vector<DBObjID>& folders) {
    return std::all_of(folders.begin(), folders.end(), [&](const DBObjID& folder) {
        return OwnerOfFolder(source, folder) != nullptr;
    });
}

// Through the cache a folder id would be deleted in every database: only its owner deletes it.
bool DeleteExportedFolders(CZDBDatabase& source, const std::vector<DBObjID>& folders) {
    bool deleted = true;
    for (const DBObjID& folder : folders) {
        CZDBDatabase* owner = OwnerOfFolder(source, folder);
        deleted = owner != nullptr && owner->DeleteObject(folder) && deleted;
    }
    return deleted;
}

std::vector<DBObjID> SelectedFolders(const std::vector<std::string>& selection) {
    std::vector<DBObjID> folders;
    for (const std::string& text : selection) {
        if (const auto folder = ParseFolderKey(text)) {
            folders.push_back(*folder);
        }
    }
    return folders;
}

}  // namespace

bool ReadModelReferenceIds(std::span<const std::uint8_t> buffer, std::vector<std::string>& out) {
    if (buffer.empty()) {
        return false;
    }
    persistence::CzoStorageMem storage(buffer);
    persistence::CzoLoader loader(storage, [](const base::Guid&) { return true; }, {});
    if (!loader.LoadIdMaps(true)) {
        return false;
    }
    // Only the names are wanted: the query maps load no models.
    persistence::CModelLoadRefExIDQuery extended;
    persistence::CModelLoadRefIDQuery plain;
    const auto append = [&out](const auto& map) {
        for (std::uint32_t id = 0; map.Has(id); ++id) {
            if (!map.Get(id).name.empty()) {
                out.push_back(map.Get(id).name);
            }
        }
    };
    if (extended.LoadIdMapFromChunk(loader, persistence::chunk_id::kModelLoadRefsEx)) {
        append(extended);
    }
    if (plain.LoadIdMapFromChunk(loader, persistence::chunk_id::kModelLoadRefs)) {
        append(plain);
    }
    return true;
}

CZDBDatabase* FolderDatabase(CZDBDatabase& source, std::uint32_t databaseId) {
    return databaseId == source.GetDatabaseId() ? &source : source.GetDatabaseById(databaseId);
}

bool RunDatabaseExport(ExportHost& host, CZDBDatabase* source, ExportSettings& settings,
                       const std::vector<std::string>& selection,
                       const std::vector<std::string>& context) {
    database::CZDBManager* manager = host.Manager();
    if (manager == nullptr || source == nullptr || selection.size() != context.size()) {
        return false;
    }
    if (settings.createNewDatabase) {
        // The manager would refuse the new file for its id, and the file would stay behind.
        const std::vector<std::uint32_t> held = manager->HeldDatabaseIds();
        if (std::find(held.begin(), held.end(), settings.newDatabaseId) != held.end()) {
            host.ReportTargetRefused(ui::LoadString(res::str::DbExportIdInUse));
            return false;
        }
        if (!CreateTargetDatabase(host, *manager, settings)) {
            return false;
        }
    }
    auto target = OpenTarget(host, *manager, settings);
    if (!target) {
        if (settings.createNewDatabase) {
            // A new file that no listing offers is of no use to anyone.
            std::error_code ec;
            std::filesystem::remove(settings.targetPath, ec);
        }
        return false;
    }
    settings.targetDatabaseId = target->id;
    settings.propertyDefinitionsCopied = false;
    // Without a target nothing is exported, and that is a failure.
    bool succeeded = static_cast<bool>(target->database);
    std::uint32_t exportedCount = 0;
    std::vector<DBObjID> folders = SelectedFolders(selection);
    std::optional<Refusal> deletionLoses = Refusal{};
    if (succeeded) {
        if (settings.createNewDatabase) {
            succeeded = PrepareNewTarget(*source, *target->database);
            settings.propertyDefinitionsCopied = succeeded;
        }
        Exporter exporter(host, *manager, *source, *target->database, settings,
                          KeptDatabases(settings));
        for (std::size_t i = 0; succeeded && i < selection.size(); ++i) {
            succeeded = exporter.ExportEntry(context[i], selection[i]);
        }
        if (succeeded) {
            deletionLoses = exporter.DeletionLoses(folders);
        }
        exporter.ExportPendingObjects();
        exportedCount = exporter.exportedCount();
        host.EndProgress();
    }
    target->database.reset();
    manager->HideDatabase(target->id);
    if (!succeeded) {
        return false;
    }
    if (settings.deleteAfterExport) {
        if (!deletionLoses && !EveryFolderHasAnOwner(*source, folders)) {
            deletionLoses = Refusal{DeletionRefusal::kNoSingleOwner, {}};
        }
        if (deletionLoses) {
            host.ReportDeletionRefused(deletionLoses->why, deletionLoses->objectName);
        } else if (!DeleteExportedFolders(*source, folders)) {
            return false;
        }
    }
    host.ReportExported(exportedCount);
    return true;
}

}  // namespace dbui
