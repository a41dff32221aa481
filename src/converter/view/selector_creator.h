#pragma once
// The converter's dialog creator for the material selector: the selector's standard dialog and
// pages with their standard templates. The converter's selector shows no object-texture pages.

#include "matselector/standard_creator.h"

struct MaterialDesc;

namespace converter {

class Ck4vZMSDialogCreator final : public matselector::CZMSStandardDialogCreator {};

// The creator the application installs at start-up.
Ck4vZMSDialogCreator& ConverterDialogCreator();

// Runs the selector on a material that no part of the scene wears while it runs (a layer's, a
// backdrop's), with every page and the active material database: the edited description on OK
// (the caller frees it with `ZVFreeMaterialDesc`), null on Cancel or failure.
MaterialDesc* EditMaterialInSelector(const MaterialDesc* initial);

}  // namespace converter
