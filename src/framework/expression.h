#pragma once
// The expression evaluator behind the numeric edits: arithmetic on doubles with named constants
// and one-argument functions that the application registers ("2*PI", "SQRT(2)/2", "-3^2").
//
// Grammar: sums and differences of products and quotients of signed powers; a power is a
// number, a constant, a function applied to a parenthesised expression, or a parenthesised
// expression, optionally raised with '^' (right-associative). Numbers never pass through the
// locale: the decimal mark is '.'. Names are matched ignoring ASCII case. Text that does not
// parse as a whole, an unknown name, a refused argument or a result that is not finite gives
// nullopt.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace framework {

class CABScopeImpl {
  public:
    // Answers the function's value for the argument, or nullopt to refuse it.
    using Function = std::function<std::optional<double>(double argument)>;

    // A new, empty scope. Scopes are shared: whoever holds the pointer holds a reference.
    static std::shared_ptr<CABScopeImpl> CreateRootScope();

    // A second definition of a name replaces the first.
    void DefineConstant(std::string_view name, double value);
    void RegisterFunction(std::string_view name, Function function);

    std::optional<double> Evaluate(std::string_view text) const;

  private:
    class Parser;
    static std::string Key(std::string_view name);

    std::map<std::string, double> constants_;
    std::map<std::string, Function> functions_;
};

}  // namespace framework
