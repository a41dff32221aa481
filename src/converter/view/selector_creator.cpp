#include "converter/view/selector_creator.h"

namespace converter {

Ck4vZMSDialogCreator& ConverterDialogCreator() {
    static Ck4vZMSDialogCreator creator;
    return creator;
}

}  // namespace converter
