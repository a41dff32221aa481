#include "engine/geometry/delaunay.h"

#include <algorithm>
#include <cmath>

namespace geometry {

namespace {

double TriArea(const Site2& a, const Site2& b, const Site2& c) {
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

bool InCircle(const Site2& a, const Site2& b, const Site2& c, const Site2& d) {
    const double a2 = a.x * a.x + a.y * a.y;
    const double b2 = b.x * b.x + b.y * b.y;
    const double c2 = c.x * c.x + c.y * c.y;
    const double d2 = d.x * d.x + d.y * d.y;
    return a2 * TriArea(b, c, d) - b2 * TriArea(a, c, d) + c2 * TriArea(a, b, d) -
               d2 * TriArea(a, b, c) >
           0;
}

bool Same(const Site2& a, const Site2& b) {
    return a.x == b.x && a.y == b.y;
}

}  // namespace

DelaunayTriangulation::DelaunayTriangulation(Site2 a, Site2 b, Site2 c) {
    sites_ = {a, b, c};
    const double extent = std::max(
        {std::fabs(b.x - a.x), std::fabs(c.y - a.y), std::fabs(b.y - a.y), std::fabs(c.x - a.x)});
    epsilon_ = extent * 1e-12;
    const EdgeRef ea = MakeEdge(0, 1);
    const EdgeRef eb = MakeEdge(1, 2);
    Splice(Sym(ea), eb);
    const EdgeRef ec = MakeEdge(2, 0);
    Splice(Sym(eb), ec);
    Splice(Sym(ec), ea);
    start_ = ea;
}

DelaunayTriangulation::EdgeRef DelaunayTriangulation::MakeEdge(std::uint32_t from,
                                                               std::uint32_t to) {
    const auto e = static_cast<EdgeRef>(next_.size());
    next_.insert(next_.end(), {e, e + 3, e + 2, e + 1});
    origin_.insert(origin_.end(), {from, 0, to, 0});
    deleted_.push_back(false);
    return e;
}

void DelaunayTriangulation::Splice(EdgeRef a, EdgeRef b) {
    const EdgeRef alpha = Rot(Onext(a));
    const EdgeRef beta = Rot(Onext(b));
    std::swap(next_[a], next_[b]);
    std::swap(next_[alpha], next_[beta]);
}

DelaunayTriangulation::EdgeRef DelaunayTriangulation::Connect(EdgeRef a, EdgeRef b) {
    const EdgeRef e = MakeEdge(Dest(a), Org(b));
    Splice(e, Lnext(a));
    Splice(Sym(e), b);
    return e;
}

void DelaunayTriangulation::DeleteEdge(EdgeRef e) {
    Splice(e, Oprev(e));
    Splice(Sym(e), Oprev(Sym(e)));
    deleted_[e / 4] = true;
}

void DelaunayTriangulation::Swap(EdgeRef e) {
    const EdgeRef a = Oprev(e);
    const EdgeRef b = Oprev(Sym(e));
    Splice(e, a);
    Splice(Sym(e), b);
    Splice(e, Lnext(a));
    Splice(Sym(e), Lnext(b));
    origin_[e] = Dest(a);
    origin_[Sym(e)] = Dest(b);
}

bool DelaunayTriangulation::RightOf(const Site2& x, EdgeRef e) const {
    return TriArea(x, sites_[Dest(e)], sites_[Org(e)]) > 0;
}

bool DelaunayTriangulation::OnEdge(const Site2& x, EdgeRef e) const {
    const Site2& a = sites_[Org(e)];
    const Site2& b = sites_[Dest(e)];
    const double t1 = std::hypot(x.x - a.x, x.y - a.y);
    const double t2 = std::hypot(x.x - b.x, x.y - b.y);
    if (t1 < epsilon_ || t2 < epsilon_) {
        return true;
    }
    const double t3 = std::hypot(b.x - a.x, b.y - a.y);
    if (t1 > t3 || t2 > t3) {
        return false;
    }
    return std::fabs(TriArea(a, b, x)) / t3 < epsilon_;
}

bool DelaunayTriangulation::Locate(const Site2& x, EdgeRef& found) const {
    // The walk towards x ends in a few steps on sound input; a bound keeps rounding trouble from
    // turning it into a circle, and a scan of all triangles takes over then.
    const std::size_t limit = next_.size() + 16;
    EdgeRef e = start_;
    for (std::size_t step = 0; step < limit; ++step) {
        if (Same(x, sites_[Org(e)]) || Same(x, sites_[Dest(e)])) {
            found = e;
            return true;
        }
        if (RightOf(x, e)) {
            e = Sym(e);
        } else if (!RightOf(x, Onext(e))) {
            e = Onext(e);
        } else if (!RightOf(x, Dprev(e))) {
            e = Dprev(e);
        } else {
            found = e;
            return true;
        }
    }
    return LocateByScan(x, found);
}

bool DelaunayTriangulation::LocateByScan(const Site2& x, EdgeRef& found) const {
    for (EdgeRef e = 0; e < next_.size(); e += 2) {
        if (deleted_[e / 4]) {
            continue;
        }
        const EdgeRef n = Lnext(e);
        const EdgeRef p = Lnext(n);
        if (Lnext(p) != e || TriArea(sites_[Org(e)], sites_[Org(n)], sites_[Org(p)]) <= 0) {
            continue;
        }
        if (!RightOf(x, e) && !RightOf(x, n) && !RightOf(x, p)) {
            found = e;
            return true;
        }
    }
    return false;
}

bool DelaunayTriangulation::Insert(Site2 x) {
    if (!std::isfinite(x.x) || !std::isfinite(x.y)) {
        return false;
    }
    EdgeRef e = 0;
    if (!Locate(x, e)) {
        return false;
    }
    if (Same(x, sites_[Org(e)]) || Same(x, sites_[Dest(e)])) {
        return false;
    }
    // Outside the enclosing triangle nothing holds the site.
    if (RightOf(x, e) || RightOf(x, Lnext(e)) || RightOf(x, Lnext(Lnext(e)))) {
        if (!LocateByScan(x, e) || Same(x, sites_[Org(e)]) || Same(x, sites_[Dest(e)]) ||
            Same(x, sites_[Dest(Lnext(e))])) {
            return false;
        }
    }
    if (OnEdge(x, e)) {
        e = Oprev(e);
        DeleteEdge(Onext(e));
    }
    const auto site = static_cast<std::uint32_t>(sites_.size());
    sites_.push_back(x);
    EdgeRef base = MakeEdge(Org(e), site);
    Splice(base, e);
    start_ = base;
    do {
        base = Connect(e, Sym(base));
        e = Oprev(base);
    } while (Lnext(e) != start_);
    // Suspect edges are swapped until every triangle's circle is empty again.
    while (true) {
        const EdgeRef t = Oprev(e);
        if (RightOf(sites_[Dest(t)], e) &&
            InCircle(sites_[Org(e)], sites_[Dest(t)], sites_[Dest(e)], x)) {
            Swap(e);
            e = Oprev(e);
        } else if (Onext(e) == start_) {
            return true;
        } else {
            e = Lprev(Onext(e));
        }
    }
}

std::vector<std::vector<std::uint32_t>> DelaunayTriangulation::Faces() const {
    std::vector<std::vector<std::uint32_t>> faces;
    std::vector<bool> visited(next_.size(), false);
    for (EdgeRef first = 0; first < next_.size(); first += 2) {
        if (deleted_[first / 4] || visited[first]) {
            continue;
        }
        std::vector<std::uint32_t> corners;
        double area = 0;
        EdgeRef e = first;
        do {
            visited[e] = true;
            const Site2& a = sites_[Org(e)];
            const Site2& b = sites_[Dest(e)];
            area += a.x * b.y - b.x * a.y;
            corners.push_back(Org(e));
            e = Lnext(e);
        } while (e != first && corners.size() <= next_.size());
        // The unbounded face runs clockwise around the enclosing triangle.
        if (area > 0) {
            faces.push_back(std::move(corners));
        }
    }
    return faces;
}

}  // namespace geometry
