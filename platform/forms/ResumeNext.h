#pragma once
#include <QLoggingCategory>

#include <exception>
#include <source_location>
#include <type_traits>

namespace forms {

// Logs, at debug level, an error that the statement at `at` raised and that
// was swallowed; for a catch block that goes on.
void logSwallowed(const QLoggingCategory &category, const std::exception &error,
                  const std::source_location &at = std::source_location::current());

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
    bool operator()(F &&statement, const std::source_location &at = std::source_location::current()) const
    {
        return attempt<Errors...>(statement, at);
    }

private:
    template <class E, class... Rest, class F>
    bool attempt(F &statement, const std::source_location &at) const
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
