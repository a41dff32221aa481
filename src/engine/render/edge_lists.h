#pragma once
// View-dependent lines of a model for line drawings, computed on the CPU from the main
// device's geometry and the chunks' adjacency for the model's current object: per part the
// visible silhouette and boundary edges as index pairs, or per triangle the run of its visible
// edges as an outline record. Both stay in the part records until freed or rebuilt.

class Model_;
class View_;

// An open edge is visible when the part is double-sided or its face looks towards the eye;
// with `interior`, an edge between two faces also when they look to different sides (or one is
// edge-on) or the neighbour belongs to another part. Shared edges are listed once. Nothing
// happens without a current object, main-device data or adjacency.
void BuildEdgeLists(Model_& model, View_& view, bool interior);
void BuildOutlineRecords(Model_& model, View_& view, bool interior);
void FreeEdgeLists(Model_& model);
void FreeOutlineRecords(Model_& model);
