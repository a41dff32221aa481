#pragma once
// The registered messages by which a dragged material talks to the window under the pointer:
// whether the window takes it there (wParam 1 for a material, 0 for a folder), the drag over
// it and the drop (wParam the engine material). lParam packs the client point, x in the low
// word and y in the high word.

#include "platform/ui/geometry.h"
#include "platform/ui/message.h"

namespace matselector {

struct MaterialDropMessages {
    ui::MessageId targetOk;
    ui::MessageId drag;
    ui::MessageId drop;
    static const MaterialDropMessages& Get();
};

ui::LParam PackPoint(ui::Point point);

}  // namespace matselector
