#include "framework/string_parts.h"

#include "platform/ui/resources.h"

namespace framework {

std::string TextPart(const std::string& text, int index) {
    std::size_t start = 0;
    for (int i = 0; i < index; ++i) {
        start = text.find('\n', start);
        if (start == std::string::npos) {
            return {};
        }
        ++start;
    }
    return text.substr(start, text.find('\n', start) - start);
}

std::string ZFLoadStringPart(std::uint32_t id, int option) {
    const std::string text = ui::LoadString(id);
    return option <= 0 ? text : TextPart(text, option - 1);
}

}  // namespace framework
