#include "framework/profile_binary.h"

#include "framework/app.h"

namespace framework {

std::string ToHex(std::span<const std::uint8_t> bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    for (std::uint8_t b : bytes) {
        text += kDigits[b >> 4];
        text += kDigits[b & 0xF];
    }
    return text;
}

std::vector<std::uint8_t> FromHex(const std::string& text) {
    std::vector<std::uint8_t> bytes;
    auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') {
            return c - '0';
        }
        if (c >= 'a' && c <= 'f') {
            return c - 'a' + 10;
        }
        return -1;
    };
    for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
        const int high = digit(text[i]);
        const int low = digit(text[i + 1]);
        if (high < 0 || low < 0) {
            return {};  // not ours: nothing is restored
        }
        bytes.push_back(static_cast<std::uint8_t>(high * 16 + low));
    }
    return bytes;
}

std::optional<std::vector<std::uint8_t>> GetProfileBinary(std::string_view section,
                                                          std::string_view key) {
    CZFWinAppImpl* app = ZFGetApp();
    if (app == nullptr) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes = FromHex(app->GetProfileString(section, key, ""));
    if (bytes.empty()) {
        return std::nullopt;
    }
    return bytes;
}

bool WriteProfileBinary(std::string_view section, std::string_view key,
                        std::span<const std::uint8_t> bytes) {
    CZFWinAppImpl* app = ZFGetApp();
    return app != nullptr && app->WriteProfileString(section, key, ToHex(bytes));
}

}  // namespace framework
