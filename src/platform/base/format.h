#pragma once
// printf-style formatting whose arguments are checked when it runs, so a format that does not
// fit its arguments gives odd text, never undefined behaviour.
//
//     base::Format("*0;%u;%u;%s;", dbId, id, guid.ToString())
//
// Conversions: d i u x X o c s f F e E g G a A p and %%, with the flags "-+ 0#", a width and a
// precision (digits or '*'), and the length modifiers hh h l ll j z t L q I I32 I64. As in
// the files that these formats come from, a plain or 'l' integer conversion is 32 bits wide:
// "%u" of -1 is 4294967295; "ll" and "I64" are 64 bits. Numbers never pass through the locale.
//
// Arguments that do not fit the conversion are converted by value: an integer for "%f" is
// widened, a number for "%s" is written in decimal, text for a number conversion is written as
// it stands. A conversion with no argument left writes nothing; spare arguments are ignored;
// "%n" writes nothing anywhere; an unknown conversion is copied as it stands. Widths and
// precisions are capped at 4096.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>

namespace base {

class FormatArg {
  public:
    enum class Kind { Signed, Unsigned, Float, Text, Pointer };

    template <typename T>
    requires(std::is_integral_v<T>&& std::is_signed_v<T>) FormatArg(T value)
        : kind_(Kind::Signed), signed_(value) {}

    template <typename T>
    requires(std::is_integral_v<T>&& std::is_unsigned_v<T> && !std::is_same_v<T, bool>)
        FormatArg(T value)
        : kind_(Kind::Unsigned), unsigned_(value) {}

    FormatArg(bool value) : kind_(Kind::Unsigned), unsigned_(value ? 1 : 0) {}

    template <typename T>
    requires std::is_enum_v<T> FormatArg(T value)
        : FormatArg(static_cast<std::underlying_type_t<T>>(value)) {}

    FormatArg(double value) : kind_(Kind::Float), float_(value) {}
    FormatArg(const char* text) : kind_(Kind::Text), text_(text ? text : "(null)") {}
    FormatArg(std::string_view text) : kind_(Kind::Text), text_(text) {}
    FormatArg(const std::string& text) : kind_(Kind::Text), text_(text) {}
    FormatArg(const void* pointer)
        : kind_(Kind::Pointer), unsigned_(reinterpret_cast<std::uintptr_t>(pointer)) {}

    Kind kind() const { return kind_; }
    std::int64_t AsSigned() const;
    std::uint64_t AsUnsigned() const;
    double AsFloat() const;
    std::string_view text() const { return text_; }

  private:
    Kind kind_;
    std::int64_t signed_ = 0;
    std::uint64_t unsigned_ = 0;
    double float_ = 0;
    std::string_view text_;
};

std::string FormatList(std::string_view format, std::initializer_list<FormatArg> args);

template <typename... Args>
std::string Format(std::string_view format, const Args&... args) {
    return FormatList(format, {FormatArg(args)...});
}

}  // namespace base
