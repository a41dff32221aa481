#include "framework/expression.h"

#include <cctype>
#include <charconv>
#include <cmath>

#include "platform/base/text_encoding.h"

namespace framework {

std::shared_ptr<CABScopeImpl> CABScopeImpl::CreateRootScope() {
    return std::make_shared<CABScopeImpl>();
}

std::string CABScopeImpl::Key(std::string_view name) {
    std::string key(name);
    for (char& c : key) {
        c = base::AsciiUpper(c);
    }
    return key;
}

void CABScopeImpl::DefineConstant(std::string_view name, double value) {
    constants_[Key(name)] = value;
}

void CABScopeImpl::RegisterFunction(std::string_view name, Function function) {
    functions_[Key(name)] = std::move(function);
}

// Recursive descent over the text; every step answers nullopt on the first error.
class CABScopeImpl::Parser {
  public:
    Parser(const CABScopeImpl& scope, std::string_view text) : scope_(scope), text_(text) {}

    std::optional<double> Whole() {
        auto value = Sum();
        SkipBlanks();
        if (!value || pos_ != text_.size() || !std::isfinite(*value)) {
            return std::nullopt;
        }
        return value;
    }

  private:
    void SkipBlanks() {
        while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_]))) {
            ++pos_;
        }
    }
    bool Take(char c) {
        SkipBlanks();
        if (pos_ < text_.size() && text_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }

    std::optional<double> Sum() {
        auto value = Product();
        while (value) {
            if (Take('+')) {
                auto rhs = Product();
                value = rhs ? std::optional(*value + *rhs) : std::nullopt;
            } else if (Take('-')) {
                auto rhs = Product();
                value = rhs ? std::optional(*value - *rhs) : std::nullopt;
            } else {
                break;
            }
        }
        return value;
    }

    std::optional<double> Product() {
        auto value = Signed();
        while (value) {
            if (Take('*')) {
                auto rhs = Signed();
                value = rhs ? std::optional(*value * *rhs) : std::nullopt;
            } else if (Take('/')) {
                auto rhs = Signed();
                value = rhs ? std::optional(*value / *rhs) : std::nullopt;
            } else {
                break;
            }
        }
        return value;
    }

    // A sign binds more loosely than '^': -3^2 is -9.
    std::optional<double> Signed() {
        if (Take('-')) {
            auto value = Signed();
            return value ? std::optional(-*value) : std::nullopt;
        }
        if (Take('+')) {
            return Signed();
        }
        return Power();
    }

    std::optional<double> Power() {
        auto base = Primary();
        if (base && Take('^')) {
            auto exponent = Signed();
            return exponent ? std::optional(std::pow(*base, *exponent)) : std::nullopt;
        }
        return base;
    }

    std::optional<double> Primary() {
        SkipBlanks();
        if (pos_ >= text_.size()) {
            return std::nullopt;
        }
        if (Take('(')) {
            auto value = Sum();
            return value && Take(')') ? value : std::nullopt;
        }
        const char c = text_[pos_];
        if (std::isdigit(static_cast<unsigned char>(c)) || c == '.') {
            return Number();
        }
        if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
            return Name();
        }
        return std::nullopt;
    }

    std::optional<double> Number() {
        double value = 0;
        const char* first = text_.data() + pos_;
        const auto [end, error] =
            std::from_chars(first, text_.data() + text_.size(), value, std::chars_format::general);
        if (error != std::errc()) {
            return std::nullopt;
        }
        pos_ += static_cast<std::size_t>(end - first);
        return value;
    }

    std::optional<double> Name() {
        const std::size_t start = pos_;
        while (pos_ < text_.size() &&
               (std::isalnum(static_cast<unsigned char>(text_[pos_])) || text_[pos_] == '_')) {
            ++pos_;
        }
        const std::string key = Key(text_.substr(start, pos_ - start));
        if (Take('(')) {
            auto function = scope_.functions_.find(key);
            auto argument = Sum();
            if (function == scope_.functions_.end() || !argument || !Take(')')) {
                return std::nullopt;
            }
            return function->second(*argument);
        }
        auto constant = scope_.constants_.find(key);
        if (constant == scope_.constants_.end()) {
            return std::nullopt;
        }
        return constant->second;
    }

    const CABScopeImpl& scope_;
    std::string_view text_;
    std::size_t pos_ = 0;
};

std::optional<double> CABScopeImpl::Evaluate(std::string_view text) const {
    return Parser(*this, text).Whole();
}

}  // namespace framework
