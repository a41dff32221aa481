#pragma once
// The converter's dialog creator for the material selector: the selector's standard dialog and
// pages with their standard templates. The converter's selector shows no object-texture pages.

#include "matselector/standard_creator.h"

namespace converter {

class Ck4vZMSDialogCreator final : public matselector::CZMSStandardDialogCreator {};

// The creator the application installs at start-up.
Ck4vZMSDialogCreator& ConverterDialogCreator();

}  // namespace converter
