#include "platform/base/format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

namespace base {
namespace {

constexpr int kMaxWidth = 4096;

struct Spec {
    bool leftAlign = false;
    bool plusSign = false;
    bool spaceSign = false;
    bool zeroPad = false;
    bool alternate = false;
    int width = 0;
    std::optional<int> precision;
    int integerBits = 32;
    char conversion = 0;
};

// Hands out the arguments in order; past the end there are none.
class ArgCursor {
  public:
    explicit ArgCursor(std::initializer_list<FormatArg> args) : args_(args) {}
    const FormatArg* Next() { return index_ < args_.size() ? args_.begin() + index_++ : nullptr; }

  private:
    std::initializer_list<FormatArg> args_;
    std::size_t index_ = 0;
};

int ClampCount(std::int64_t value) {
    return static_cast<int>(std::clamp<std::int64_t>(value, 0, kMaxWidth));
}

// A run of decimal digits at `format[pos]`, capped so that it cannot overflow.
int ReadCount(std::string_view format, std::size_t& pos) {
    std::int64_t value = 0;
    while (pos < format.size() && format[pos] >= '0' && format[pos] <= '9') {
        value = std::min<std::int64_t>(value * 10 + (format[pos] - '0'), kMaxWidth);
        ++pos;
    }
    return static_cast<int>(value);
}

bool StartsWith(std::string_view text, std::size_t pos, std::string_view prefix) {
    return text.substr(pos, prefix.size()) == prefix;
}

// Reads the length modifier and answers the integer width it implies.
int ReadLength(std::string_view format, std::size_t& pos) {
    struct Modifier {
        std::string_view text;
        int bits;
    };
    // Longer modifiers first, so that "ll" is not taken for "l".
    static constexpr Modifier kModifiers[] = {
        {"I64", 64}, {"I32", 32}, {"hh", 8}, {"ll", 64}, {"h", 16}, {"l", 32},
        {"j", 64},   {"z", 64},   {"t", 64}, {"L", 64},  {"q", 64}, {"I", 64},
    };
    for (const auto& modifier : kModifiers) {
        if (StartsWith(format, pos, modifier.text)) {
            pos += modifier.text.size();
            return modifier.bits;
        }
    }
    return 32;
}

std::uint64_t TruncateUnsigned(std::uint64_t value, int bits) {
    return bits >= 64 ? value : value & ((std::uint64_t{1} << bits) - 1);
}

std::int64_t TruncateSigned(std::int64_t value, int bits) {
    if (bits >= 64) {
        return value;
    }
    const std::uint64_t truncated = TruncateUnsigned(static_cast<std::uint64_t>(value), bits);
    const std::uint64_t sign = std::uint64_t{1} << (bits - 1);
    return static_cast<std::int64_t>(truncated ^ sign) - static_cast<std::int64_t>(sign);
}

void Pad(std::string& out, int count, char fill) {
    if (count > 0) {
        out.append(static_cast<std::size_t>(count), fill);
    }
}

// Writes `prefix` (sign, "0x") and `body` within the field width.
void EmitNumber(std::string& out, const Spec& spec, std::string_view prefix, std::string_view body,
                bool zeroPadAllowed) {
    const int length = static_cast<int>(prefix.size() + body.size());
    const int padding = spec.width - length;
    if (spec.leftAlign) {
        out += prefix;
        out += body;
        Pad(out, padding, ' ');
    } else if (spec.zeroPad && zeroPadAllowed) {
        out += prefix;
        Pad(out, padding, '0');
        out += body;
    } else {
        Pad(out, padding, ' ');
        out += prefix;
        out += body;
    }
}

void EmitText(std::string& out, const Spec& spec, std::string_view text) {
    if (spec.precision && static_cast<std::size_t>(*spec.precision) < text.size()) {
        text = text.substr(0, static_cast<std::size_t>(*spec.precision));
    }
    const int padding = spec.width - static_cast<int>(text.size());
    if (!spec.leftAlign) {
        Pad(out, padding, ' ');
    }
    out += text;
    if (spec.leftAlign) {
        Pad(out, padding, ' ');
    }
}

std::string Digits(std::uint64_t value, int base, bool upper) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, base);
    std::string digits(buffer, result.ptr);
    if (upper) {
        std::transform(digits.begin(), digits.end(), digits.begin(),
                       [](char c) { return c >= 'a' && c <= 'f' ? static_cast<char>(c - 32) : c; });
    }
    return digits;
}

void EmitInteger(std::string& out, const Spec& spec, const FormatArg& arg) {
    const char c = spec.conversion;
    const bool isSigned = c == 'd' || c == 'i';
    std::string prefix;
    std::uint64_t magnitude = 0;
    if (isSigned) {
        const std::int64_t value = TruncateSigned(arg.AsSigned(), spec.integerBits);
        magnitude =
            value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
        if (value < 0) {
            prefix = "-";
        } else if (spec.plusSign) {
            prefix = "+";
        } else if (spec.spaceSign) {
            prefix = " ";
        }
    } else {
        magnitude = TruncateUnsigned(arg.AsUnsigned(), spec.integerBits);
    }
    const int base = c == 'x' || c == 'X' ? 16 : c == 'o' ? 8 : 10;
    std::string body = Digits(magnitude, base, c == 'X');
    if (spec.precision) {
        if (*spec.precision == 0 && magnitude == 0) {
            body.clear();
        }
        if (static_cast<int>(body.size()) < *spec.precision) {
            body.insert(0, static_cast<std::size_t>(*spec.precision) - body.size(), '0');
        }
    }
    if (spec.alternate && magnitude != 0) {
        if (base == 16) {
            prefix += c == 'X' ? "0X" : "0x";
        } else if (base == 8 && body.front() != '0') {
            body.insert(0, "0");
        }
    }
    EmitNumber(out, spec, prefix, body, !spec.precision);
}

void EmitFloat(std::string& out, const Spec& spec, double value) {
    const char c = spec.conversion;
    const bool upper = c == 'F' || c == 'E' || c == 'G' || c == 'A';
    std::string prefix;
    if (std::signbit(value) && !std::isnan(value)) {
        prefix = "-";
        value = -value;
    } else if (spec.plusSign) {
        prefix = "+";
    } else if (spec.spaceSign) {
        prefix = " ";
    }
    std::string body;
    if (std::isnan(value) || std::isinf(value)) {
        body = std::isnan(value) ? "nan" : "inf";
    } else {
        const char lower = static_cast<char>(c | 0x20);
        const auto format = lower == 'f'   ? std::chars_format::fixed
                            : lower == 'e' ? std::chars_format::scientific
                            : lower == 'g' ? std::chars_format::general
                                           : std::chars_format::hex;
        char buffer[kMaxWidth + 400];
        std::to_chars_result result{};
        if (lower == 'a' && !spec.precision) {
            result = std::to_chars(buffer, buffer + sizeof buffer, value, format);
        } else {
            int precision = spec.precision.value_or(6);
            if (lower == 'g' && precision == 0) {
                precision = 1;
            }
            result = std::to_chars(buffer, buffer + sizeof buffer, value, format, precision);
        }
        if (result.ec != std::errc{}) {
            result.ptr = buffer;  // cannot happen within the capped precision
        }
        body.assign(buffer, result.ptr);
        if (lower == 'a') {
            prefix += "0x";
        }
    }
    if (upper) {
        std::transform(body.begin(), body.end(), body.begin(), [](char ch) {
            return ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 32) : ch;
        });
        std::transform(prefix.begin(), prefix.end(), prefix.begin(),
                       [](char ch) { return ch == 'x' ? 'X' : ch; });
    }
    const bool finite = std::isfinite(value);
    EmitNumber(out, spec, prefix, body, finite);
}

// A number asked for as text: written as "%d", "%u" or "%g" would write it.
std::string NumberAsText(const FormatArg& arg) {
    Spec spec;
    spec.integerBits = 64;
    std::string text;
    switch (arg.kind()) {
        case FormatArg::Kind::Signed:
            spec.conversion = 'd';
            EmitInteger(text, spec, arg);
            break;
        case FormatArg::Kind::Float:
            spec.conversion = 'g';
            EmitFloat(text, spec, arg.AsFloat());
            break;
        default:
            spec.conversion = 'u';
            EmitInteger(text, spec, arg);
            break;
    }
    return text;
}

void EmitPointer(std::string& out, const Spec& spec, const FormatArg& arg) {
    std::string body = Digits(arg.AsUnsigned(), 16, true);
    body.insert(0, 16 - std::min<std::size_t>(16, body.size()), '0');
    Spec plain = spec;
    plain.precision.reset();
    EmitText(out, plain, body);
}

void EmitConversion(std::string& out, const Spec& spec, const FormatArg& arg) {
    const char c = spec.conversion;
    const bool isText = arg.kind() == FormatArg::Kind::Text;
    switch (c) {
        case 'd':
        case 'i':
        case 'u':
        case 'x':
        case 'X':
        case 'o':
            if (isText) {
                EmitText(out, Spec{.leftAlign = spec.leftAlign, .width = spec.width}, arg.text());
            } else if (arg.kind() == FormatArg::Kind::Float) {
                const FormatArg whole(
                    static_cast<std::int64_t>(std::clamp(arg.AsFloat(), -9.2e18, 9.2e18)));
                EmitInteger(out, spec, whole);
            } else {
                EmitInteger(out, spec, arg);
            }
            break;
        case 'f':
        case 'F':
        case 'e':
        case 'E':
        case 'g':
        case 'G':
        case 'a':
        case 'A':
            if (isText) {
                EmitText(out, Spec{.leftAlign = spec.leftAlign, .width = spec.width}, arg.text());
            } else {
                EmitFloat(out, spec, arg.AsFloat());
            }
            break;
        case 'c': {
            const char ch = isText ? (arg.text().empty() ? '\0' : arg.text().front())
                                   : static_cast<char>(arg.AsUnsigned() & 0xFF);
            EmitText(out, Spec{.leftAlign = spec.leftAlign, .width = spec.width},
                     std::string_view(&ch, 1));
            break;
        }
        case 's':
        case 'S':
            EmitText(out, spec, isText ? std::string(arg.text()) : NumberAsText(arg));
            break;
        case 'p':
            EmitPointer(out, spec, arg);
            break;
        default:
            break;
    }
}

bool IsConversion(char c) {
    return std::string_view("diuxXocsSfFeEgGaApn").find(c) != std::string_view::npos;
}

}  // namespace

std::int64_t FormatArg::AsSigned() const {
    switch (kind_) {
        case Kind::Signed:
            return signed_;
        case Kind::Float:
            return static_cast<std::int64_t>(std::clamp(float_, -9.2e18, 9.2e18));
        default:
            return static_cast<std::int64_t>(unsigned_);
    }
}

std::uint64_t FormatArg::AsUnsigned() const {
    return kind_ == Kind::Signed || kind_ == Kind::Float ? static_cast<std::uint64_t>(AsSigned())
                                                         : unsigned_;
}

double FormatArg::AsFloat() const {
    switch (kind_) {
        case Kind::Float:
            return float_;
        case Kind::Signed:
            return static_cast<double>(signed_);
        default:
            return static_cast<double>(unsigned_);
    }
}

std::string FormatList(std::string_view format, std::initializer_list<FormatArg> args) {
    std::string out;
    ArgCursor cursor(args);
    std::size_t pos = 0;
    while (pos < format.size()) {
        const std::size_t percent = format.find('%', pos);
        out += format.substr(pos, percent - pos);
        if (percent == std::string_view::npos) {
            break;
        }
        const std::size_t start = percent;
        pos = percent + 1;
        if (pos < format.size() && format[pos] == '%') {
            out += '%';
            ++pos;
            continue;
        }

        Spec spec;
        for (; pos < format.size(); ++pos) {
            const char flag = format[pos];
            if (flag == '-') {
                spec.leftAlign = true;
            } else if (flag == '+') {
                spec.plusSign = true;
            } else if (flag == ' ') {
                spec.spaceSign = true;
            } else if (flag == '0') {
                spec.zeroPad = true;
            } else if (flag == '#') {
                spec.alternate = true;
            } else {
                break;
            }
        }
        if (pos < format.size() && format[pos] == '*') {
            ++pos;
            const FormatArg* arg = cursor.Next();
            const std::int64_t width = arg ? arg->AsSigned() : 0;
            if (width < 0) {
                spec.leftAlign = true;
            }
            spec.width = ClampCount(width < 0 ? -width : width);
        } else {
            spec.width = ReadCount(format, pos);
        }
        if (pos < format.size() && format[pos] == '.') {
            ++pos;
            if (pos < format.size() && format[pos] == '*') {
                ++pos;
                const FormatArg* arg = cursor.Next();
                const std::int64_t precision = arg ? arg->AsSigned() : 0;
                // A negative precision counts as none at all.
                if (precision >= 0) {
                    spec.precision = ClampCount(precision);
                }
            } else {
                spec.precision = ReadCount(format, pos);
            }
        }
        spec.integerBits = ReadLength(format, pos);

        if (pos >= format.size() || !IsConversion(format[pos])) {
            // Not a conversion: the text is copied as it stands.
            const std::size_t end = std::min(pos + 1, format.size());
            out += format.substr(start, end - start);
            pos = end;
            continue;
        }
        spec.conversion = format[pos++];
        const FormatArg* arg = cursor.Next();
        if (arg != nullptr && spec.conversion != 'n') {
            EmitConversion(out, spec, *arg);
        }
    }
    return out;
}

}  // namespace base
