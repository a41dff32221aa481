#pragma once
// The nodes of the object statistics tree: folders that add up the values of the children that
// count, leaves with a value or a text, and the fixed tree's node constructor, which keeps the
// order in which the nodes were added.
//
// Only stored bytes count, and each stored byte counts once, so a root's sum never exceeds the
// size of the file: the header bytes, each object's record, its data entries, each texture
// record and each material set. The breakdown of an object's geometry, counts of vertices or
// strips, widths, heights and ratios are shown but do not count; a folder that does not count
// still shows the sum of its own counting children.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "database/p3d/container_statistics.h"
#include "hierarchy/hierarchy.h"
#include "hierarchy/node_impl.h"

namespace converter {

class Ck4vStatsHierNode : public hierarchy::CHierNodeImpl {
  public:
    enum class Kind { Folder = 0, Leaf = 1 };
    // The name's first line is shown; what follows its first line break is the description.
    Ck4vStatsHierNode(Kind kind, const std::string& name, bool counts);

    Kind GetKind() const { return kind_; }
    bool Counts() const { return counts_; }
    // The description: the name after its first line; empty when it has one line.
    const std::string& GetDescriptionText() const { return description_; }
    // A leaf's text, or the value in decimal when it is not 0; none otherwise.
    virtual std::optional<std::string> GetValueText();
    // With `filter` a node that does not count gives 0. A folder gives the sum of the filtered
    // values of its children, a leaf its own value.
    virtual std::uint64_t GetValue(bool filter) = 0;

    Ck4vStatsHierNode* Append(hierarchy::RefPtr<Ck4vStatsHierNode> child);
    const std::vector<hierarchy::RefPtr<Ck4vStatsHierNode>>& Children() const { return children_; }

    std::string GetSecondText() override;
    bool CreateChildren(hierarchy::CHierNodeBase& node,
                        hierarchy::CHierNodeConstructorInterface& constructor) override;
    bool CreateItemChildren(hierarchy::CHierNodeBase&, hierarchy::NodeList&) override {
        return false;
    }
    bool HasChildren() override { return !children_.empty(); }
    std::string GetKey() override { return GetDisplayText(); }
    bool SetName(std::string_view) override { return false; }
    bool SetDescription(std::string_view) override { return false; }
    bool WriteData(const std::vector<std::uint8_t>&, std::uint32_t) override { return false; }
    bool DeleteData(std::uint32_t) override { return false; }
    bool ReadData(std::vector<std::uint8_t>&, std::uint32_t) override { return false; }
    bool HasData(std::uint32_t) override { return false; }
    bool GetKeyText(std::string&) override { return false; }
    base::Guid GetGuid() override { return {}; }
    bool CanWrite() override { return false; }
    bool CanWriteNode() override { return false; }
    bool DeleteNode(bool, hierarchy::CHierNodeInterface*) override { return false; }
    bool MoveNode(bool, hierarchy::CHierNodeInterface*, hierarchy::CHierNodeInterface*) override {
        return false;
    }
    hierarchy::CHierNodeConstructorInterface* GetConstructor() override { return nullptr; }

  private:
    Kind kind_;
    bool counts_;
    std::string description_;
    std::vector<hierarchy::RefPtr<Ck4vStatsHierNode>> children_;
};

class Ck4vStatsHierNodeHier : public Ck4vStatsHierNode {
  public:
    Ck4vStatsHierNodeHier(const std::string& name, bool counts)
        : Ck4vStatsHierNode(Kind::Folder, name, counts) {}
    std::uint64_t GetValue(bool filter) override;
};

class Ck4vStatsHierNodeRoot final : public Ck4vStatsHierNodeHier {
  public:
    explicit Ck4vStatsHierNodeRoot(const std::string& name) : Ck4vStatsHierNodeHier(name, true) {}
};

class Ck4vStatsHierNodeParam final : public Ck4vStatsHierNode {
  public:
    Ck4vStatsHierNodeParam(const std::string& name, std::uint32_t value, bool counts)
        : Ck4vStatsHierNode(Kind::Leaf, name, counts), value_(value) {}
    std::uint64_t GetValue(bool filter) override { return filter && !Counts() ? 0 : value_; }

  private:
    std::uint32_t value_;
};

class Ck4vStatsHierNodeString final : public Ck4vStatsHierNode {
  public:
    Ck4vStatsHierNodeString(const std::string& name, std::string text)
        : Ck4vStatsHierNode(Kind::Leaf, name, false), text_(std::move(text)) {}
    std::optional<std::string> GetValueText() override { return text_; }
    std::uint64_t GetValue(bool) override { return 0; }

  private:
    std::string text_;
};

// The constructor of a tree made beforehand: it hands out the root and keeps the order.
class CFixedHierNodeConstr final : public hierarchy::CHierNodeConstrImpl {
  public:
    explicit CFixedHierNodeConstr(Ck4vStatsHierNode* root) : root_(root) {}
    hierarchy::CHierNodeInterface* GetRootNode() override { return root_.get(); }
    bool FindObjectsByName(hierarchy::CHierarchy&, hierarchy::NodeQuery&) override { return false; }
    bool FindObjectsByKeyword(hierarchy::CHierarchy&, hierarchy::NodeQuery&) override {
        return false;
    }
    bool SortChildren() override { return false; }

  private:
    hierarchy::RefPtr<Ck4vStatsHierNode> root_;
};

// The root's name for a file: its name without folder and extension, "Objektstatistik" for an
// empty path.
std::string StatisticsRootName(const std::string& path);

// Fills the root with the container's figures.
void FillStatisticsTree(Ck4vStatsHierNode& root, const database::p3d::ContainerStatistics& stats);

}  // namespace converter
