#pragma once
// Incremental Delaunay triangulation on a quad-edge structure. The triangulation starts as one
// big triangle (sites 0, 1, 2) that must hold every site inserted later; each new site is joined
// to the corners of the triangle it falls in, and the empty-circle property is restored by edge
// swaps.

#include <cstdint>
#include <vector>

namespace geometry {

struct Site2 {
    double x = 0, y = 0;
};

class DelaunayTriangulation {
  public:
    // The corners of the enclosing triangle, counter-clockwise.
    DelaunayTriangulation(Site2 a, Site2 b, Site2 c);

    // Inserts a site; false when it equals a site already present (it is dropped then) or lies
    // outside the enclosing triangle.
    bool Insert(Site2 site);

    // Every bounded face once, as its corners (site numbers) counter-clockwise. Sites 0 to 2
    // are the enclosing triangle's corners; inserted sites follow in insertion order.
    std::vector<std::vector<std::uint32_t>> Faces() const;
    const std::vector<Site2>& sites() const { return sites_; }

  private:
    using EdgeRef = std::uint32_t;
    static EdgeRef Rot(EdgeRef e) { return (e & ~3u) | ((e + 1) & 3u); }
    static EdgeRef Sym(EdgeRef e) { return (e & ~3u) | ((e + 2) & 3u); }
    static EdgeRef InvRot(EdgeRef e) { return (e & ~3u) | ((e + 3) & 3u); }
    EdgeRef Onext(EdgeRef e) const { return next_[e]; }
    EdgeRef Oprev(EdgeRef e) const { return Rot(Onext(Rot(e))); }
    EdgeRef Lnext(EdgeRef e) const { return Rot(Onext(InvRot(e))); }
    EdgeRef Lprev(EdgeRef e) const { return Sym(Onext(e)); }
    EdgeRef Dprev(EdgeRef e) const { return InvRot(Onext(InvRot(e))); }
    std::uint32_t Org(EdgeRef e) const { return origin_[e]; }
    std::uint32_t Dest(EdgeRef e) const { return origin_[Sym(e)]; }

    EdgeRef MakeEdge(std::uint32_t from, std::uint32_t to);
    void Splice(EdgeRef a, EdgeRef b);
    EdgeRef Connect(EdgeRef a, EdgeRef b);
    void DeleteEdge(EdgeRef e);
    void Swap(EdgeRef e);

    bool RightOf(const Site2& x, EdgeRef e) const;
    bool OnEdge(const Site2& x, EdgeRef e) const;
    // An edge of the triangle holding x, or of x itself; false when none holds it.
    bool Locate(const Site2& x, EdgeRef& found) const;
    bool LocateByScan(const Site2& x, EdgeRef& found) const;

    std::vector<Site2> sites_;
    std::vector<EdgeRef> next_;
    std::vector<std::uint32_t> origin_;
    std::vector<bool> deleted_;  // per quad-edge
    EdgeRef start_ = 0;
    double epsilon_ = 0;
};

}  // namespace geometry
