#pragma once
#include <QLoggingCategory>

#include <exception>
#include <type_traits>

namespace forms {

// Where a call was made: the caller's file, line and function, taken by a
// default argument (clang 14's library has no std::source_location).
struct CodePlace {
    const char *file = "";
    int line = 0;
    const char *function = "";
    static constexpr CodePlace here(const char *file = __builtin_FILE(), int line = __builtin_LINE(),
                                    const char *function = __builtin_FUNCTION())
    {
        return {file, line, function};
    }
};

// Logs, at debug level, an error that the statement at `at` raised and that
// was swallowed; for a catch block that goes on.
void logSwallowed(const QLoggingCategory &category, const std::exception &error,
                  const CodePlace &at = CodePlace::here());

// "Errors are ignored, the next statement runs": runs one statement; an
// error of one of the types Errors is logged to the layer's category (see
// platform/forms/Log.h) and swallowed, any other error goes on up. The call
// gives true when the statement ran to its end.
//     constexpr forms::ResumeNext<forms::Error, std::bad_alloc> step{lcViewer};
//     step([&] { pane.Refresh(); });
template <class... Errors>
class ResumeNext {
    static_assert(sizeof...(Errors) > 0, "name the errors that are swallowed");
    static_assert((std::is_base_of_v<std::exception, Errors> && ...));

public:
    using Category = const QLoggingCategory &(*)();
    constexpr explicit ResumeNext(Category category) : category_(category) {}

    template <class F>
    bool operator()(F &&statement, const CodePlace &at = CodePlace::here()) const
    {
        return attempt<Errors...>(statement, at);
    }

private:
    template <class E, class... Rest, class F>
    bool attempt(F &statement, const CodePlace &at) const
    {
        try {
            if constexpr (sizeof...(Rest) == 0) {
                statement();
                return true;
            } else {
                return attempt<Rest...>(statement, at);
            }
        } catch (const E &e) {
            logSwallowed(category_(), e, at);
            return false;
        }
    }

    Category category_;
};

} // namespace forms
