#include "engine/geometry/profile_mesh.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace {

constexpr float kEmptyMin = 1e20f;
constexpr float kEmptyMax = -1e20f;
constexpr float kParallel = 0.999f;
constexpr std::uint32_t kNone = 0xFFFFFFFFu;

struct Point2D {
    float x = 0.0f, y = 0.0f;
};

Point2D operator-(Point2D a, Point2D b) {
    return {a.x - b.x, a.y - b.y};
}
Point2D operator+(Point2D a, Point2D b) {
    return {a.x + b.x, a.y + b.y};
}
Point2D operator*(float s, Point2D a) {
    return {s * a.x, s * a.y};
}
float Dot(Point2D a, Point2D b) {
    return a.x * b.x + a.y * b.y;
}
float Cross(Point2D a, Point2D b) {
    return a.x * b.y - a.y * b.x;
}
Point2D Normalized(Point2D a) {
    const float len = std::sqrt(Dot(a, a));
    return len > 0.0f ? Point2D{a.x / len, a.y / len} : Point2D{0.0f, 0.0f};
}

void FreeArrays(GeometryPart& g) {
    delete[] g.points;
    delete[] g.pointCounts;
    delete[] g.vertexData;
    delete[] g.edgeData;
    delete[] g.contourData;
    g = GeometryPart{};
}

// Result records whose arrays are freed unless they are handed on, so that an allocation failing
// part-way (or a combine callback throwing) leaves nothing behind.
struct OwnedParts {
    std::vector<GeometryPart> parts;
    OwnedParts() = default;
    OwnedParts(const OwnedParts&) = delete;
    OwnedParts& operator=(const OwnedParts&) = delete;
    ~OwnedParts() {
        for (GeometryPart& g : parts)
            FreeArrays(g);
    }
    std::vector<GeometryPart> Release() { return std::exchange(parts, {}); }
};

struct Box {
    float rect[4] = {kEmptyMin, kEmptyMin, kEmptyMax, kEmptyMax};  // min x, min y, max x, max y
    void Extend(Point2D p) {
        const float q[2] = {p.x, p.y};
        ExtendBounds2D(rect, q);
    }
    float MinX() const { return rect[0]; }
    float MinY() const { return rect[1]; }
    float MaxX() const { return rect[2]; }
    float MaxY() const { return rect[3]; }
    bool HasWidth() const { return MaxX() > MinX(); }
};

// One input contour, kept for the region query.
struct Loop {
    std::uint32_t contour = 0;
    std::uint32_t record = 0;
    std::uint32_t recordContours = 0;  // 0 marks a dropped contour
    std::vector<Point2D> points;
    Box box;
};

struct Edge {
    Point2D a, b;                 // a is the left end
    const float* src0 = nullptr;  // start and next point in contour order
    const float* src1 = nullptr;
    std::uint32_t local0 = 0, local1 = 0, global0 = 0, global1 = 0;
    std::uintptr_t data0 = 0, data1 = 0;  // vertex data of src0 and src1
    std::uintptr_t edgeData = 0;
    std::uint32_t set = 0, record = 0, contour = 0;
    bool reversed = false;  // a is src1
    Point2D d, normal;
    float length = 0.0f;
    Box box;

    std::uintptr_t dataA = 0, dataB = 0;  // vertex data at a and b, set as the edge is cut
    std::vector<std::uint32_t> twins;     // coincident pieces of other contours

    Point2D End(int k) const { return k == 0 ? a : b; }
    std::uintptr_t DataAt(int k) const { return k == 0 ? dataA : dataB; }
    bool SameSource(const Edge& other) const { return set == other.set && record == other.record; }
};

// Where an edge meets another; junctions come in pairs, one on each edge. The ends of every
// edge carry a junction of their own without an other edge.
struct Junction {
    std::uint32_t edge = 0;
    std::uint32_t other = kNone;
    float s = 0.0f;       // on this edge, 0 at a and 1 at b
    float otherS = 0.0f;  // on the other edge
    std::uintptr_t data = 0;
    std::uintptr_t otherData = 0;
    std::uint32_t node = kNone;
};

struct Node {
    Point2D p;
    std::vector<std::uint32_t> out;        // half-edges leaving the node
    std::vector<std::uint32_t> junctions;  // every junction that landed here
};

struct Label {
    std::uint32_t set = 0, record = 0, contour = 0;
    bool operator==(const Label&) const = default;
};

struct HalfEdge {
    std::uint32_t edge = 0;
    std::uint32_t from = 0, to = 0;
    Point2D dir;
    std::uint32_t twin = 0;
    Label label, classLabel;
    bool visited = false, discarded = false, hole = false;
    std::uint32_t state = 1;  // 0 removed, 1 kept, 2 between two kept faces
};

struct Face {
    std::vector<std::uint32_t> halfEdges;
    float area = 0.0f;
    Box box;
};

class Overlay {
  public:
    Overlay(const GeometryPart* a, std::uint32_t na, const GeometryPart* b, std::uint32_t nb,
            CombineCallback combine)
        : combine_(combine) {
        sets_[0] = a;
        counts_[0] = na;
        sets_[1] = b;
        counts_[1] = b ? nb : 0;
    }

    std::vector<GeometryPart> Run(float tolerance);

  private:
    // Input
    bool SetBox(std::uint32_t set, Box& box) const;
    void AddRecord(std::uint32_t set, std::uint32_t record, const Box* other, Box& kept);
    bool SamePoint(Point2D p, Point2D q) const { return Dot(p - q, p - q) < toleranceSquared_; }
    std::uintptr_t Combine(const Edge& x, Point2D p, const Edge& other, std::uintptr_t start) const;

    // Collinear overlaps: every new edge is classified against the list edges, and overlapping
    // spans are cut so that each is one list edge whose twins are the coincident pieces.
    void Derive(Edge& e) const;
    std::uint32_t Store(Edge e);
    void AddEdge(Edge e);
    bool Place(std::uint32_t n, std::size_t from, std::size_t count);
    int Classify(const Edge& e, const Edge& n) const;
    void CutPartOverlap(std::uint32_t e, std::uint32_t n, int k);
    void CutLongerAtSharedEnd(std::uint32_t e, std::uint32_t n, int k);
    std::uint32_t Copy(std::uint32_t of);
    void SetEnd(std::uint32_t x, int k, std::uint32_t y, int m);
    void Trim(std::uint32_t x, int k, std::uint32_t y, int m);
    void TwinOf(std::uint32_t x, std::uint32_t y);
    bool ShortSource(const Edge& x) const;

    // Graph
    void FindJunctions();
    void PairTest(std::uint32_t i, std::uint32_t j);
    void AddJunctionPair(std::uint32_t e1, float s1, std::uintptr_t d1, std::uint32_t e2, float s2,
                         std::uintptr_t d2);
    void BuildGraph();

    // Faces
    void WalkFaces(int pass);
    bool PointInPolygon(const std::vector<Point2D>& poly, const Box& box, Point2D p) const;
    std::vector<Point2D> FacePolygon(const Face& f) const;
    Label RegionQuery(Point2D p, bool& found, bool& inHole) const;
    void QuerySet(const std::vector<Loop>& loops, Point2D p, std::uint32_t& record,
                  std::uint32_t& contour) const;
    void ClassifyFaces();
    void MergeFaces();
    std::vector<GeometryPart> Output() const;
    std::uintptr_t VertexDataOf(const HalfEdge& h) const;
    std::uintptr_t EdgeDataOf(const HalfEdge& h) const;

    const GeometryPart* sets_[2];
    std::uint32_t counts_[2];
    CombineCallback combine_;
    float tolerance_ = 0.0f;  // points closer than this are one point
    float toleranceSquared_ = 0.0f;

    std::vector<Loop> loops_[2];
    std::vector<Edge> edges_;          // every edge record: list edges, copies and twins
    std::vector<std::uint32_t> list_;  // the edges that make the graph, in list order
    std::vector<Junction> junctions_;
    std::vector<std::vector<std::uint32_t>> edgeJunctions_;
    std::vector<Node> nodes_;
    std::vector<HalfEdge> halfEdges_;
    std::vector<Face> faces_;
};

bool Overlay::SetBox(std::uint32_t set, Box& box) const {
    for (std::uint32_t i = 0; i < counts_[set]; ++i) {
        const GeometryPart& g = sets_[set][i];
        if (g.contourCount == 0 || !g.pointCounts || !g.points)
            continue;
        ComputeBounds2D(box.rect, g.points, g.pointCounts[0]);
    }
    return box.HasWidth();
}

void Overlay::AddRecord(std::uint32_t set, std::uint32_t record, const Box* other, Box& kept) {
    const GeometryPart& g = sets_[set][record];
    if (!g.points || !g.pointCounts || g.contourCount == 0 || g.pointCounts[0] < 3)
        return;
    Box first;
    ComputeBounds2D(first.rect, g.points, g.pointCounts[0]);
    if (other && !BoundsIntersect2D(first.rect, other->rect, tolerance_))
        return;
    ExtendBounds2D(kept.rect, first.rect);
    ExtendBounds2D(kept.rect, first.rect + 2);

    std::uint32_t base = 0;
    for (std::uint32_t c = 0; c < g.contourCount; base += g.pointCounts[c], ++c) {
        const std::uint32_t n = g.pointCounts[c];
        const float* pts = g.points + 2 * base;
        Loop loop;
        loop.contour = c;
        loop.record = record;
        Box own;
        ComputeBounds2D(own.rect, pts, n);
        bool keep = c == 0 || (n >= 3 && BoundsIntersect2D(own.rect, first.rect, tolerance_));
        if (keep) {
            std::uint32_t longEdges = 0;
            for (std::uint32_t i = 0; i < n; ++i) {
                const Point2D p{pts[2 * i], pts[2 * i + 1]};
                const std::uint32_t j = (i + 1) % n;
                const Point2D q{pts[2 * j], pts[2 * j + 1]};
                if (Dot(q - p, q - p) > toleranceSquared_)
                    ++longEdges;
            }
            keep = longEdges >= (c == 0 ? 2u : 3u);
        }
        if (!keep) {
            loops_[set].push_back(loop);
            continue;
        }
        for (std::uint32_t i = 0; i < n; ++i) {
            const std::uint32_t j = (i + 1) % n;
            const Point2D p{pts[2 * i], pts[2 * i + 1]};
            const Point2D q{pts[2 * j], pts[2 * j + 1]};
            if (Dot(q - p, q - p) <= toleranceSquared_)
                continue;
            Edge e;
            e.src0 = pts + 2 * i;
            e.src1 = pts + 2 * j;
            e.local0 = i;
            e.local1 = j;
            e.global0 = base + i;
            e.global1 = base + j;
            e.data0 = g.vertexData ? g.vertexData[base + i] : 0;
            e.data1 = g.vertexData ? g.vertexData[base + j] : 0;
            e.edgeData = g.edgeData ? g.edgeData[base + i] : 0;
            e.set = set;
            e.record = record;
            e.contour = c;
            const bool forward =
                q.x > p.x + tolerance_ ||
                (p.x - tolerance_ < q.x && q.x < p.x + tolerance_ && q.y > p.y + tolerance_);
            e.reversed = !forward;
            e.a = forward ? p : q;
            e.b = forward ? q : p;
            e.dataA = forward ? e.data0 : e.data1;
            e.dataB = forward ? e.data1 : e.data0;
            AddEdge(std::move(e));
        }
        loop.recordContours = g.contourCount;
        loop.points.reserve(n);
        for (std::uint32_t i = 0; i < n; ++i)
            loop.points.push_back({pts[2 * i], pts[2 * i + 1]});
        loop.box = c == 0 ? first : own;
        loops_[set].push_back(std::move(loop));
    }
}

std::uintptr_t Overlay::Combine(const Edge& x, Point2D p, const Edge& other,
                                std::uintptr_t start) const {
    if (!combine_)
        return x.data0;
    const float dx = x.src1[0] - x.src0[0];
    const float dy = x.src1[1] - x.src0[1];
    const bool useY = std::fabs(dx) <= std::fabs(dy);
    const float diff = useY ? dy : dx;
    if (diff > -tolerance_ && diff < tolerance_)
        return start;
    const float s = ((useY ? p.y - x.src0[1] : p.x - x.src0[0])) / diff;
    const GeometryPart& g = sets_[x.set][x.record];
    CombineBlock block;
    block.x = p.x;
    block.y = p.y;
    block.weight0 = 1.0f - s;
    block.weight1 = s;
    block.source0 = x.src0;
    block.source1 = x.src1;
    block.set = x.set;
    block.record = x.record;
    block.contour = x.contour;
    block.local0 = x.local0;
    block.local1 = x.local1;
    block.global0 = x.global0;
    block.global1 = x.global1;
    block.edgeData = x.edgeData;
    block.otherEdgeData = other.edgeData;
    block.vertexData0 = x.data0;
    block.vertexData1 = x.data1;
    block.contourData = g.contourData ? g.contourData[x.contour] : 0;
    block.userWord = g.userWord;
    std::uintptr_t out = start;
    combine_(&block, &out);
    return out;
}

void Overlay::Derive(Edge& e) const {
    e.d = e.b - e.a;
    e.length = std::sqrt(std::max(Dot(e.d, e.d), toleranceSquared_));
    e.normal = {-e.d.y / e.length, e.d.x / e.length};
    e.box = Box{};
    e.box.Extend(e.a);
    e.box.Extend(e.b);
}

std::uint32_t Overlay::Store(Edge e) {
    edges_.push_back(std::move(e));
    return static_cast<std::uint32_t>(edges_.size() - 1);
}

void Overlay::AddEdge(Edge e) {
    Derive(e);
    const std::uint32_t n = Store(std::move(e));
    const std::size_t count = list_.size();
    if (!Place(n, 0, count))
        list_.push_back(n);
}

int Overlay::Classify(const Edge& e, const Edge& n) const {
    if (!BoundsIntersect2D(e.box.rect, n.box.rect, tolerance_))
        return 0;
    if (std::fabs(Dot(e.normal, n.normal)) < kParallel)
        return 0;
    if ((std::fabs(e.d.x) < tolerance_) != (std::fabs(n.d.x) < tolerance_))
        return 0;
    const Point2D across = Normalized({-e.d.y, e.d.x});
    if (std::fabs(Dot(across, n.a - e.a)) >= tolerance_ ||
        std::fabs(Dot(across, n.b - e.a)) >= tolerance_)
        return 0;
    if (SamePoint(e.a, n.a))
        return SamePoint(e.b, n.b) ? 1 : (e.length < n.length ? 7 : 6);
    if (SamePoint(e.a, n.b))
        return 0;
    if (SamePoint(e.b, n.b))
        return e.length < n.length ? 9 : 8;
    if (SamePoint(e.b, n.a))
        return 0;
    const auto along = [&](Point2D p) { return across.y * p.x - across.x * p.y; };
    const float eLo = std::min(along(e.a), along(e.b)), eHi = std::max(along(e.a), along(e.b));
    const float nLo = std::min(along(n.a), along(n.b)), nHi = std::max(along(n.a), along(n.b));
    if (nLo > eHi || nHi < eLo)
        return 0;
    if (eLo <= nLo)
        return eHi < nHi ? 2 : 4;
    return nHi <= eHi ? 3 : 5;
}

// Compares edge n with the list edges [from, count) and cuts overlapping spans; true when n was
// absorbed (appended already or made a twin).
bool Overlay::Place(std::uint32_t n, std::size_t from, std::size_t count) {
    for (std::size_t i = from; i < count; ++i) {
        const std::uint32_t e = list_[i];
        switch (Classify(edges_[e], edges_[n])) {
            case 0:
                break;
            case 1:  // the same span
                TwinOf(n, e);
                return true;
            case 2:  // n starts on e and runs past its end
                CutPartOverlap(e, n, 1);
                break;
            case 3:  // n starts before e and ends on it
                CutPartOverlap(e, n, 0);
                break;
            case 4: {  // n inside e
                list_.push_back(n);
                const std::uint32_t c = Copy(e);
                SetEnd(c, 0, n, 0);
                SetEnd(c, 1, n, 1);
                const std::uint32_t c2 = Copy(e);
                Trim(c2, 1, c, 0);
                list_.push_back(c2);
                Trim(e, 0, c, 1);
                TwinOf(c, n);
                return true;
            }
            case 5: {  // e inside n: the piece before e may overlap later edges too
                const std::uint32_t c1 = Copy(n);
                SetEnd(c1, 0, e, 0);
                SetEnd(c1, 1, e, 1);
                const std::uint32_t c2 = Copy(n);
                Trim(c2, 1, c1, 0);
                if (!Place(c2, i + 1, count))
                    list_.push_back(c2);
                Trim(n, 0, c1, 1);
                TwinOf(c1, e);
                break;
            }
            case 6: {  // shared start, n not longer
                const std::uint32_t c = Copy(e);
                SetEnd(c, 1, n, 1);
                list_.push_back(c);
                Trim(e, 0, c, 1);
                TwinOf(n, c);
                return true;
            }
            case 7:  // shared start, e shorter
                CutLongerAtSharedEnd(e, n, 1);
                break;
            case 8: {  // shared end, n not longer
                const std::uint32_t c = Copy(e);
                SetEnd(c, 0, n, 0);
                list_.push_back(n);
                Trim(e, 1, c, 0);
                TwinOf(c, n);
                return true;
            }
            case 9:  // shared end, e shorter
                CutLongerAtSharedEnd(e, n, 0);
                break;
        }
    }
    return false;
}

// n overlaps e from inside past e's end k (1: past b, 0: before a): the common span becomes a
// new list edge cut from e, with the piece cut from n as its twin, and e and n keep the rest.
void Overlay::CutPartOverlap(std::uint32_t e, std::uint32_t n, int k) {
    const std::uint32_t fromE = Copy(e);
    SetEnd(fromE, 1 - k, n, 1 - k);
    const std::uint32_t fromN = Copy(n);
    SetEnd(fromN, k, e, k);
    list_.push_back(fromE);
    Trim(e, k, fromE, 1 - k);
    Trim(n, 1 - k, fromN, k);
    TwinOf(fromN, fromE);
}

// n shares end 1 - k with the shorter e and runs on past e's end k: the common span of n becomes
// e's twin, and n keeps the rest.
void Overlay::CutLongerAtSharedEnd(std::uint32_t e, std::uint32_t n, int k) {
    const std::uint32_t c = Copy(n);
    SetEnd(c, k, e, k);
    Trim(n, 1 - k, c, k);
    TwinOf(c, e);
}

// A copy of an edge with copies of its twins.
std::uint32_t Overlay::Copy(std::uint32_t of) {
    Edge copy = edges_[of];
    // Storing the twin copies may move the edge records, so walk a copy of the twin list.
    const std::vector<std::uint32_t> twins = std::move(copy.twins);
    copy.twins.clear();
    for (const std::uint32_t t : twins) {
        Edge twin = edges_[t];
        twin.twins.clear();
        copy.twins.push_back(Store(std::move(twin)));
    }
    return Store(std::move(copy));
}

bool Overlay::ShortSource(const Edge& x) const {
    const float dx = x.src1[0] - x.src0[0];
    const float dy = x.src1[1] - x.src0[1];
    const float diff = std::fabs(dx) <= std::fabs(dy) ? dy : dx;
    return diff > -tolerance_ && diff < tolerance_;
}

// Moves end k of edge x (and of its twins) to end m of edge y. Each takes its vertex data there
// from y when both come from one record, else from y's twin of its record, else by combining
// along its own source segment.
void Overlay::SetEnd(std::uint32_t x, int k, std::uint32_t y, int m) {
    const Point2D p = edges_[y].End(m);
    const auto apply = [&](std::uint32_t xi) {
        if (ShortSource(edges_[xi]))
            return;
        const Edge& other = edges_[y];
        std::uintptr_t data = 0;
        bool found = false;
        if (edges_[xi].SameSource(other)) {
            data = other.DataAt(m);
            found = true;
        }
        for (std::size_t j = 0; !found && j < other.twins.size(); ++j) {
            const Edge& twin = edges_[other.twins[j]];
            if (edges_[xi].SameSource(twin)) {
                data = twin.DataAt(m);
                found = true;
            }
        }
        if (!found)
            data = Combine(edges_[xi], p, other, edges_[xi].DataAt(k));
        Edge& target = edges_[xi];
        (k == 0 ? target.dataA : target.dataB) = data;
        (k == 0 ? target.a : target.b) = p;
        Derive(target);
    };
    apply(x);
    const std::vector<std::uint32_t> twins = edges_[x].twins;
    for (const std::uint32_t t : twins)
        apply(t);
}

// Gives end k of edge x the position and data of end m of edge y, a copy made from the same
// edge, and the same to their twins pairwise.
void Overlay::Trim(std::uint32_t x, int k, std::uint32_t y, int m) {
    const auto one = [&](std::uint32_t xi, std::uint32_t yi) {
        const Point2D p = edges_[yi].End(m);
        const std::uintptr_t data = edges_[yi].DataAt(m);
        Edge& target = edges_[xi];
        (k == 0 ? target.dataA : target.dataB) = data;
        (k == 0 ? target.a : target.b) = p;
        Derive(target);
    };
    one(x, y);
    const std::size_t pairs = std::min(edges_[x].twins.size(), edges_[y].twins.size());
    for (std::size_t j = 0; j < pairs; ++j)
        one(edges_[x].twins[j], edges_[y].twins[j]);
}

void Overlay::TwinOf(std::uint32_t x, std::uint32_t y) {
    const std::vector<std::uint32_t> more = edges_[x].twins;
    edges_[y].twins.push_back(x);
    edges_[y].twins.insert(edges_[y].twins.end(), more.begin(), more.end());
}

void Overlay::AddJunctionPair(std::uint32_t e1, float s1, std::uintptr_t d1, std::uint32_t e2,
                              float s2, std::uintptr_t d2) {
    edgeJunctions_[e1].push_back(static_cast<std::uint32_t>(junctions_.size()));
    junctions_.push_back({e1, e2, s1, s2, d1, d2, kNone});
    edgeJunctions_[e2].push_back(static_cast<std::uint32_t>(junctions_.size()));
    junctions_.push_back({e2, e1, s2, s1, d2, d1, kNone});
}

void Overlay::PairTest(std::uint32_t i, std::uint32_t j) {
    const Edge& e1 = edges_[i];
    const Edge& e2 = edges_[j];
    if (!BoundsIntersect2D(e1.box.rect, e2.box.rect, tolerance_))
        return;
    // Shared ends first; the first match wins.
    if (SamePoint(e1.a, e2.a)) {
        if (SamePoint(e1.b, e2.b))
            AddJunctionPair(i, 1.0f, e1.dataB, j, 1.0f, e2.dataB);
        AddJunctionPair(i, 0.0f, e1.dataA, j, 0.0f, e2.dataA);
        return;
    }
    if (SamePoint(e1.a, e2.b)) {
        if (SamePoint(e1.b, e2.a))
            AddJunctionPair(i, 1.0f, e1.dataB, j, 0.0f, e2.dataA);
        AddJunctionPair(i, 0.0f, e1.dataA, j, 1.0f, e2.dataB);
        return;
    }
    if (SamePoint(e1.b, e2.a)) {
        AddJunctionPair(i, 1.0f, e1.dataB, j, 0.0f, e2.dataA);
        return;
    }
    if (SamePoint(e1.b, e2.b)) {
        AddJunctionPair(i, 1.0f, e1.dataB, j, 1.0f, e2.dataB);
        return;
    }
    // A crossing, or an end lying on the other edge: each parameter may stray past its edge's
    // ends by the tolerance.
    const float det = Cross(e1.d, e2.d);
    if (det == 0.0f)
        return;
    const Point2D w = e1.a - e2.a;
    const float s = (e2.d.x * w.y - e2.d.y * w.x) / det;
    const float r = (e1.d.x * w.y - e1.d.y * w.x) / det;
    const auto slack = [&](const Edge& e) {
        const float c = std::fabs(e.d.x) > std::fabs(e.d.y) ? e.d.x : e.d.y;
        return std::fabs(tolerance_ / c);
    };
    const float e1Slack = slack(e1), e2Slack = slack(e2);
    if (s < -e1Slack || s > 1.0f + e1Slack || r < -e2Slack || r > 1.0f + e2Slack)
        return;
    const Point2D p = e1.a + s * e1.d;
    const std::uintptr_t d1 = Combine(e1, p, e2, e1.data0);
    const std::uintptr_t d2 = Combine(e2, p, e1, e2.data0);
    AddJunctionPair(i, s, d1, j, r, d2);
}

void Overlay::FindJunctions() {
    edgeJunctions_.assign(edges_.size(), {});
    for (const std::uint32_t i : list_) {
        const Edge& e = edges_[i];
        edgeJunctions_[i].push_back(static_cast<std::uint32_t>(junctions_.size()));
        junctions_.push_back({i, kNone, 0.0f, 0.0f, e.dataA, 0, kNone});
        edgeJunctions_[i].push_back(static_cast<std::uint32_t>(junctions_.size()));
        junctions_.push_back({i, kNone, 1.0f, 0.0f, e.dataB, 0, kNone});
    }
    if (list_.size() < 7) {
        for (std::size_t a = 0; a < list_.size(); ++a)
            for (std::size_t b = a + 1; b < list_.size(); ++b)
                PairTest(list_[a], list_[b]);
        return;
    }
    // Sweep in x: edges sorted by min x meet only while their x ranges overlap.
    std::vector<std::uint32_t> order = list_;
    std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        return edges_[a].box.MinX() < edges_[b].box.MinX();
    });
    std::vector<std::uint32_t> active;
    for (std::uint32_t n : order) {
        const float minX = edges_[n].box.MinX();
        std::erase_if(active, [&](std::uint32_t a) {
            return edges_[a].box.MaxX() + tolerance_ < minX - tolerance_;
        });
        for (std::uint32_t a : active)
            PairTest(n, a);
        active.push_back(n);
    }
}

void Overlay::BuildGraph() {
    for (const std::uint32_t e : list_) {
        auto& list = edgeJunctions_[e];
        std::stable_sort(list.begin(), list.end(), [&](std::uint32_t a, std::uint32_t b) {
            return junctions_[a].s < junctions_[b].s;
        });
    }
    for (const std::uint32_t e : list_) {
        const Edge& edge = edges_[e];
        for (std::uint32_t ji : edgeJunctions_[e]) {
            Junction& j = junctions_[ji];
            const Point2D p = edge.a + j.s * edge.d;
            std::uint32_t node = kNone;
            for (std::uint32_t n = 0; n < nodes_.size() && node == kNone; ++n)
                if (SamePoint(nodes_[n].p, p))
                    node = n;
            if (node == kNone) {
                node = static_cast<std::uint32_t>(nodes_.size());
                nodes_.push_back({p, {}, {}});
            }
            j.node = node;
            nodes_[node].junctions.push_back(ji);
        }
    }
    for (const std::uint32_t e : list_) {
        std::uint32_t prev = kNone;
        for (std::uint32_t ji : edgeJunctions_[e]) {
            const std::uint32_t cur = junctions_[ji].node;
            if (prev != kNone && cur != prev) {
                std::uint32_t existing = kNone;
                for (std::uint32_t h : nodes_[prev].out)
                    if (halfEdges_[h].to == cur)
                        existing = h;
                if (existing == kNone) {
                    const auto h = static_cast<std::uint32_t>(halfEdges_.size());
                    const Label label{edges_[e].set, edges_[e].record, edges_[e].contour};
                    HalfEdge fwd;
                    fwd.edge = e;
                    fwd.from = prev;
                    fwd.to = cur;
                    fwd.dir = Normalized(nodes_[cur].p - nodes_[prev].p);
                    fwd.twin = h + 1;
                    fwd.label = fwd.classLabel = label;
                    HalfEdge back = fwd;
                    back.from = cur;
                    back.to = prev;
                    back.dir = -1.0f * fwd.dir;
                    back.twin = h;
                    halfEdges_.push_back(fwd);
                    halfEdges_.push_back(back);
                    nodes_[prev].out.push_back(h);
                    nodes_[cur].out.push_back(h + 1);
                }
            }
            prev = cur;
        }
    }
}

// Faces are traced by always taking the sharpest left turn at each node.
void Overlay::WalkFaces(int pass) {
    for (std::uint32_t start = 0; start < halfEdges_.size(); ++start) {
        HalfEdge& s = halfEdges_[start];
        if (s.state == 0 || s.visited)
            continue;
        Face face;
        face.box = Box{{0.0f, 0.0f, 0.0f, 0.0f}};
        double sum = 0.0;
        auto add = [&](std::uint32_t hi) {
            HalfEdge& h = halfEdges_[hi];
            h.visited = true;
            h.hole = false;
            const Point2D from = nodes_[h.from].p;
            const Point2D to = nodes_[h.to].p;
            if (from.x != to.x || from.y != to.y)
                face.halfEdges.push_back(hi);
            sum += static_cast<double>(from.x) * to.y - static_cast<double>(to.x) * from.y;
            face.box.Extend(from);
        };
        add(start);
        std::uint32_t cur = start;
        bool closed = false;
        while (true) {
            const HalfEdge& c = halfEdges_[cur];
            std::uint32_t best = kNone;
            float bestKey = 1e10f;
            for (std::uint32_t cand : nodes_[c.to].out) {
                const HalfEdge& k = halfEdges_[cand];
                if (k.visited || cand == c.twin)
                    continue;
                float key = Dot(c.dir, k.dir);
                if (Cross(c.dir, k.dir) < 0.0f)
                    key = 2.0f - key;
                if (key < bestKey) {
                    bestKey = key;
                    best = cand;
                }
            }
            if (best == kNone)
                break;
            add(best);
            cur = best;
            if (halfEdges_[best].to == s.from) {
                closed = true;
                break;
            }
        }
        if (!closed)
            continue;
        face.area = static_cast<float>(0.5 * sum);
        if (pass == 0) {
            if (sum < 0.0)
                for (std::uint32_t h : face.halfEdges)
                    halfEdges_[h].hole = true;
            faces_.push_back(std::move(face));
        } else if (std::fabs(sum) > toleranceSquared_) {
            faces_.push_back(std::move(face));
        }
    }
}

bool Overlay::PointInPolygon(const std::vector<Point2D>& poly, const Box& box, Point2D p) const {
    if (p.x < box.MinX() - tolerance_ || p.x > box.MaxX() + tolerance_ ||
        p.y < box.MinY() - tolerance_ || p.y > box.MaxY() + tolerance_)
        return false;
    const Point2D far{box.MaxX() + 1.234343409538269f, box.MaxY() + 1.568798542022705f};
    const Point2D ray = far - p;
    int winding = 0;
    for (std::size_t i = 0; i < poly.size(); ++i) {
        const Point2D a = poly[i];
        const Point2D e = poly[(i + 1) % poly.size()] - a;
        const float det = Cross(ray, e);
        if (det == 0.0f)
            continue;
        const Point2D w = a - p;
        const float u = Cross(w, e) / det;    // along the ray
        const float v = Cross(w, ray) / det;  // along the edge
        if (u >= 0.0f && u <= 1.0f && v >= 0.0f && v <= 1.0f)
            winding += det > 0.0f ? 1 : -1;
    }
    return winding != 0;
}

std::vector<Point2D> Overlay::FacePolygon(const Face& f) const {
    std::vector<Point2D> poly;
    poly.reserve(f.halfEdges.size());
    for (std::uint32_t h : f.halfEdges)
        poly.push_back(nodes_[halfEdges_[h].from].p);
    return poly;
}

// The first record whose outline holds the point outside all its holes decides; a record that
// holds it only in a hole is remembered unless a later record holds it properly.
void Overlay::QuerySet(const std::vector<Loop>& loops, Point2D p, std::uint32_t& record,
                       std::uint32_t& contour) const {
    record = kNone;
    contour = kNone;
    std::size_t i = 0;
    while (i < loops.size()) {
        const Loop& outline = loops[i];
        if (outline.recordContours == 0 || outline.contour != 0) {
            ++i;
            continue;
        }
        const std::size_t end = std::min(loops.size(), i + outline.recordContours);
        if (PointInPolygon(outline.points, outline.box, p)) {
            std::uint32_t found = 0;
            for (std::size_t k = i + 1; k < end && found == 0; ++k)
                if (loops[k].recordContours != 0 &&
                    PointInPolygon(loops[k].points, loops[k].box, p))
                    found = loops[k].contour;
            record = outline.record;
            contour = found;
            if (found == 0)
                return;
        }
        i = end;
    }
}

Label Overlay::RegionQuery(Point2D p, bool& found, bool& inHole) const {
    std::uint32_t record, contour;
    QuerySet(loops_[0], p, record, contour);
    found = record != kNone;
    inHole = found && contour != 0;
    if (!found || inHole || counts_[1] == 0)
        return {0, record, 0};
    std::uint32_t recordB, contourB;
    QuerySet(loops_[1], p, recordB, contourB);
    if (recordB == kNone)
        found = false;
    else if (contourB != 0)
        inHole = true;
    return {0, record, 0};
}

void Overlay::ClassifyFaces() {
    std::vector<std::vector<Point2D>> polys;
    for (const Face& f : faces_)
        polys.push_back(FacePolygon(f));
    for (std::size_t fi = 0; fi < faces_.size(); ++fi) {
        Face& f = faces_[fi];
        auto discard = [&] {
            for (std::uint32_t h : f.halfEdges)
                halfEdges_[h].discarded = true;
        };
        if (f.halfEdges.size() < 3 || std::fabs(f.area) < toleranceSquared_) {
            discard();
            continue;
        }
        std::uint32_t longest = f.halfEdges[0];
        float longest2 = -1.0f;
        for (std::uint32_t h : f.halfEdges) {
            const Point2D d = nodes_[halfEdges_[h].to].p - nodes_[halfEdges_[h].from].p;
            if (Dot(d, d) > longest2) {
                longest2 = Dot(d, d);
                longest = h;
            }
        }
        const HalfEdge& lh = halfEdges_[longest];
        const Point2D from = nodes_[lh.from].p;
        const Point2D along = from + 0.48246780037879944f * (nodes_[lh.to].p - from);
        const Point2D left{-lh.dir.y, lh.dir.x};
        bool accepted = false;
        Point2D p;
        for (float s = f.area >= 0.0f ? 10.0f * tolerance_ : tolerance_;
             s >= 0.5f * tolerance_ && !accepted; s *= 0.5f) {
            p = along + s * left;
            if (f.area < 0.0f) {
                accepted = true;
                break;
            }
            if (!PointInPolygon(polys[fi], f.box, p))
                continue;
            accepted = true;
            if (f.area <= 0.0f)
                break;
            for (std::size_t gi = 0; gi < faces_.size() && accepted; ++gi) {
                const Face& g = faces_[gi];
                if (gi == fi || g.area < 0.0f || g.halfEdges.size() <= 2 ||
                    std::fabs(g.area) < toleranceSquared_ ||
                    !BoundsIntersect2D(g.box.rect, f.box.rect, tolerance_))
                    continue;
                const bool nested = std::all_of(polys[gi].begin(), polys[gi].end(), [&](Point2D q) {
                    return PointInPolygon(polys[fi], f.box, q);
                });
                if (nested && PointInPolygon(polys[gi], g.box, p))
                    accepted = false;
            }
        }
        if (!accepted) {
            discard();
            continue;
        }
        bool found, inHole;
        const Label label = RegionQuery(p, found, inHole);
        if (!found || inHole) {
            discard();
            continue;
        }
        for (std::uint32_t h : f.halfEdges)
            halfEdges_[h].label = halfEdges_[h].classLabel = label;
    }
}

// Half-edges between two kept faces go; the regions on both sides take one label.
void Overlay::MergeFaces() {
    for (HalfEdge& h : halfEdges_) {
        const HalfEdge& g = halfEdges_[h.twin];
        if (h.discarded || (h.hole && g.hole)) {
            h.state = 0;
            h.visited = true;
        } else {
            h.visited = false;
            h.state = g.discarded ? 1 : 2;
        }
    }
    for (std::uint32_t hi = 0; hi < halfEdges_.size(); ++hi) {
        HalfEdge& h = halfEdges_[hi];
        if (h.state != 2)
            continue;
        HalfEdge& g = halfEdges_[h.twin];
        const Label keeper = h.label;
        const Label merged = g.classLabel;
        // Later half-edges between the same two regions are settled with this one.
        const auto same = [](const Label& a, const Label& b) {
            return a.contour == b.contour && a.record == b.record;
        };
        const Label hSide = h.label, gSide = g.label;
        for (std::uint32_t ki = hi + 1; ki < halfEdges_.size(); ++ki) {
            HalfEdge& k = halfEdges_[ki];
            const HalfEdge& kTwin = halfEdges_[k.twin];
            if (k.state != 2 || kTwin.state != 2)
                continue;
            if ((same(k.label, hSide) && same(kTwin.label, gSide)) ||
                (same(k.label, gSide) && same(kTwin.label, hSide))) {
                k.label = keeper;
                k.state = 0;
                k.visited = true;
            }
        }
        g.label = keeper;
        h.state = g.state = 0;
        h.visited = g.visited = true;
        for (HalfEdge& k : halfEdges_)
            if (k.classLabel == merged)
                k.label = keeper;
    }
    faces_.clear();
    WalkFaces(1);
}

// The vertex data at a half-edge's start, from the junctions at its node on its source edge:
// that of the labelling record's edge there, or of its coincident piece.
std::uintptr_t Overlay::VertexDataOf(const HalfEdge& h) const {
    const Node& node = nodes_[h.from];
    const auto onSource = [&](const Junction& j) { return j.edge == h.edge || j.other == h.edge; };
    const auto fromTwins = [&](const Label& label, std::uint32_t edge, float s, std::uint32_t other,
                               std::uintptr_t& data) {
        for (const std::uint32_t t : edges_[edge].twins) {
            const Edge& twin = edges_[t];
            if (twin.set != label.set || twin.record != label.record)
                continue;
            if (s == 0.0f)
                data = twin.dataA;
            else if (s == 1.0f)
                data = twin.dataB;
            else
                data = Combine(twin, node.p, other != kNone ? edges_[other] : twin, twin.data0);
            return true;
        }
        return false;
    };
    for (const Label& label : {h.label, h.classLabel}) {
        if (&label != &h.label && label == h.label)
            continue;
        const auto matches = [&](std::uint32_t e) {
            return e != kNone && edges_[e].set == label.set && edges_[e].record == label.record;
        };
        for (const std::uint32_t ji : node.junctions) {
            const Junction& j = junctions_[ji];
            if (!onSource(j))
                continue;
            if (matches(j.edge))
                return j.data;
            if (matches(j.other))
                return j.otherData;
            std::uintptr_t data = 0;
            if (fromTwins(label, j.edge, j.s, j.other, data))
                return data;
            if (j.other != kNone && fromTwins(label, j.other, j.otherS, j.edge, data))
                return data;
        }
    }
    for (const std::uint32_t ji : node.junctions) {
        const Junction& j = junctions_[ji];
        if (onSource(j) && (j.data != 0 || j.otherData != 0))
            return j.data != 0 ? j.data : j.otherData;
    }
    return 0;
}

std::uintptr_t Overlay::EdgeDataOf(const HalfEdge& h) const {
    const Edge& own = edges_[h.edge];
    for (const Label& label : {h.label, h.classLabel}) {
        if (own.set == label.set && own.record == label.record)
            return own.edgeData;
        for (const std::uint32_t t : own.twins)
            if (edges_[t].set == label.set && edges_[t].record == label.record)
                return edges_[t].edgeData;
    }
    return own.edgeData;
}

std::vector<GeometryPart> Overlay::Output() const {
    struct Group {
        std::vector<std::uint32_t> faces;
    };
    std::vector<Group> groups;
    std::vector<std::vector<Point2D>> polys;
    for (const Face& f : faces_)
        polys.push_back(FacePolygon(f));
    for (std::uint32_t fi = 0; fi < faces_.size(); ++fi)
        if (faces_[fi].area > 0.0f)
            groups.push_back({{fi}});
    if (groups.empty())
        return {};
    for (std::uint32_t fi = 0; fi < faces_.size(); ++fi) {
        const Face& f = faces_[fi];
        if (f.area > 0.0f)
            continue;
        std::uint32_t best = kNone;
        float bestWidth = 1e10f;
        for (std::uint32_t gi = 0; gi < groups.size(); ++gi) {
            const Face& o = faces_[groups[gi].faces[0]];
            if (-f.area > o.area - 10.0f * tolerance_)
                continue;
            if (!PointInPolygon(polys[groups[gi].faces[0]], o.box, polys[fi][0]))
                continue;
            const float width = o.box.MaxX() - o.box.MinX();
            if (width < bestWidth) {
                bestWidth = width;
                best = gi;
            }
        }
        if (best != kNone)
            groups[best].faces.push_back(fi);
    }
    OwnedParts out;
    for (const Group& group : groups) {
        const Label label = halfEdges_[faces_[group.faces[0]].halfEdges[0]].label;
        const GeometryPart& source = sets_[label.set][label.record];
        std::uint32_t total = 0;
        for (std::uint32_t fi : group.faces)
            total += static_cast<std::uint32_t>(faces_[fi].halfEdges.size());
        GeometryPart& g = out.parts.emplace_back();
        g.contourCount = static_cast<std::uint32_t>(group.faces.size());
        g.pointCounts = new std::uint32_t[g.contourCount];
        g.points = new float[2 * std::size_t{total}];
        g.vertexData = new std::uintptr_t[total];
        g.edgeData = new std::uintptr_t[total];
        g.contourData = new std::uintptr_t[g.contourCount];
        g.userWord = source.userWord;
        std::uint32_t k = 0;
        for (std::uint32_t c = 0; c < g.contourCount; ++c) {
            const Face& f = faces_[group.faces[c]];
            g.pointCounts[c] = static_cast<std::uint32_t>(f.halfEdges.size());
            const Label first = halfEdges_[f.halfEdges[0]].label;
            const GeometryPart& named = sets_[first.set][first.record];
            g.contourData[c] = named.contourData ? named.contourData[first.contour] : 0;
            for (std::uint32_t hi : f.halfEdges) {
                const HalfEdge& h = halfEdges_[hi];
                g.points[2 * k] = nodes_[h.from].p.x;
                g.points[2 * k + 1] = nodes_[h.from].p.y;
                g.vertexData[k] = VertexDataOf(h);
                g.edgeData[k] = EdgeDataOf(h);
                ++k;
            }
        }
    }
    return out.Release();
}

std::vector<GeometryPart> Overlay::Run(float tolerance) {
    Box boxA, boxB;
    if (!SetBox(0, boxA))
        return {};
    SetBox(1, boxB);
    const float size = std::max(boxA.MaxX() - boxA.MinX(), boxA.MaxY() - boxA.MinY());
    tolerance_ = tolerance >= 0.0f ? tolerance : -tolerance * size;
    toleranceSquared_ = tolerance_ * tolerance_;
    Box keptA, keptB;
    for (std::uint32_t i = 0; i < counts_[0]; ++i)
        AddRecord(0, i, counts_[1] ? &boxB : nullptr, keptA);
    if (list_.empty())
        return {};
    for (std::uint32_t i = 0; i < counts_[1]; ++i)
        AddRecord(1, i, &keptA, keptB);
    if (counts_[1] && !keptB.HasWidth())
        return {};
    FindJunctions();
    BuildGraph();
    WalkFaces(0);
    ClassifyFaces();
    MergeFaces();
    return Output();
}

}  // namespace

void ComputeBounds2D(float rect[4], const float* points, std::uint32_t count) {
    for (std::uint32_t i = 0; i < count; ++i)
        ExtendBounds2D(rect, points + 2 * i);
}

void ExtendBounds2D(float rect[4], const float* point) {
    rect[0] = std::min(rect[0], point[0]);
    rect[1] = std::min(rect[1], point[1]);
    rect[2] = std::max(rect[2], point[0]);
    rect[3] = std::max(rect[3], point[1]);
}

bool BoundsIntersect2D(const float a[4], const float b[4], float t) {
    return !(b[0] > a[2] + t || b[2] < a[0] - t || b[1] > a[3] + t || b[3] < a[1] - t);
}

base::HResult BuildProfileMesh(const GeometryPart* setA, std::uint32_t countA,
                               const GeometryPart* setB, std::uint32_t countB,
                               CombineCallback combine, GeometryPart** outParts,
                               std::uint32_t* outCount, float tolerance) {
    if (outParts)
        *outParts = nullptr;
    if (outCount)
        *outCount = 0;
    if (!outParts || !outCount || !setA || countA == 0)
        return base::kInvalidArg;
    OwnedParts result;
    result.parts = Overlay(setA, countA, setB, countB, combine).Run(tolerance);
    if (result.parts.empty())
        return base::kOk;
    auto* parts = new GeometryPart[result.parts.size()];
    const std::vector<GeometryPart> handed = result.Release();
    std::copy(handed.begin(), handed.end(), parts);
    *outParts = parts;
    *outCount = static_cast<std::uint32_t>(handed.size());
    return base::kOk;
}

GeometryPart* CopyGeometryParts(const GeometryPart* parts, std::uint32_t count) {
    if (!parts || count == 0)
        return nullptr;
    auto* copy = new GeometryPart[count];
    for (std::uint32_t i = 0; i < count; ++i) {
        const GeometryPart& s = parts[i];
        GeometryPart& d = copy[i];
        d = s;
        d.points = nullptr;
        d.pointCounts = nullptr;
        d.edgeData = d.vertexData = d.contourData = nullptr;
        std::uint32_t total = 0;
        if (s.pointCounts) {
            d.pointCounts = new std::uint32_t[s.contourCount];
            std::copy(s.pointCounts, s.pointCounts + s.contourCount, d.pointCounts);
            for (std::uint32_t c = 0; c < s.contourCount; ++c)
                total += s.pointCounts[c];
        }
        if (s.contourData) {
            d.contourData = new std::uintptr_t[s.contourCount];
            std::copy(s.contourData, s.contourData + s.contourCount, d.contourData);
        }
        if (s.points) {
            d.points = new float[2 * std::size_t{total}];
            std::copy(s.points, s.points + 2 * std::size_t{total}, d.points);
        }
        if (s.vertexData) {
            d.vertexData = new std::uintptr_t[total];
            std::copy(s.vertexData, s.vertexData + total, d.vertexData);
        }
        if (s.edgeData) {
            d.edgeData = new std::uintptr_t[total];
            std::copy(s.edgeData, s.edgeData + total, d.edgeData);
        }
    }
    return copy;
}

base::HResult FreeGeometryParts(GeometryPart** parts, std::uint32_t count) {
    if (!parts)
        return count != 0 ? base::kFail : base::kOk;
    if (count == 0)
        return base::kFail;
    GeometryPart* array = *parts;
    if (array) {
        for (std::uint32_t i = 0; i < count; ++i)
            FreeArrays(array[i]);
        delete[] array;
    }
    *parts = nullptr;
    return base::kOk;
}
