#pragma once

// The standard error report: an error that no command catches itself is shown
// with its message, and the program goes on. By default the message appears in
// a message box captioned with the application title; SetErrorReporter puts
// another way of showing it in place (the program's own message window, or a
// test that collects the messages).

#include <QByteArray>
#include <QString>

#include <exception>
#include <cstddef>
#include <functional>
#include <tuple>
#include <type_traits>
#include <utility>

namespace zelmora {

// An error whose message is meant for the user as it stands.
class Error : public std::exception {
public:
    explicit Error(QString message) : message_(std::move(message)), utf8_(message_.toUtf8()) {}
    const QString& message() const { return message_; }
    const char* what() const noexcept override { return utf8_.constData(); }

private:
    QString message_;
    QByteArray utf8_;
};

using ErrorReporter = std::function<void(const QString& message)>;

// Replaces the way errors are shown; an empty reporter restores the default.
// Returns the reporter that was in place.
ErrorReporter SetErrorReporter(ErrorReporter reporter);

// Shows message as an error report.
void ShowErrorReport(const QString& message);

// The message of an exception as the report shows it.
QString ErrorMessage(const std::exception& error);

// Runs action; an exception that leaves it is shown as an error report and
// goes no further. Returns false when that happened.
template <class Action>
bool RunReportingErrors(Action&& action)
{
    try {
        std::forward<Action>(action)();
        return true;
    } catch (const std::exception& error) {
        ShowErrorReport(ErrorMessage(error));
    } catch (...) {
        ShowErrorReport(QStringLiteral("Unknown error"));
    }
    return false;
}

namespace detail {

template <class Handler, class Args, std::size_t... I>
constexpr bool InvocableWithLeading(std::index_sequence<I...>)
{
    return std::is_invocable_v<Handler&, std::tuple_element_t<I, Args>...>;
}

// Calls handler with as many of the leading arguments as it takes, as a
// signal connected to a slot with fewer parameters does.
template <std::size_t N, class Handler, class Args>
void CallWithLeading(Handler& handler, Args& args)
{
    if constexpr (InvocableWithLeading<Handler, Args>(std::make_index_sequence<N>{})) {
        [&]<std::size_t... I>(std::index_sequence<I...>) { handler(std::get<I>(args)...); }(
            std::make_index_sequence<N>{});
    } else {
        static_assert(N > 0, "the handler does not take the signal's arguments");
        if constexpr (N > 0)
            CallWithLeading<N - 1>(handler, args);
    }
}

} // namespace detail

// An event handler that reports its errors instead of letting them reach the
// event loop: connect(sender, &Sender::signal, context, ReportingErrors(handler)).
template <class Handler>
auto ReportingErrors(Handler handler)
{
    return [handler = std::move(handler)](auto&&... args) mutable {
        auto arguments = std::forward_as_tuple(args...);
        RunReportingErrors([&] { detail::CallWithLeading<sizeof...(args)>(handler, arguments); });
    };
}

} // namespace zelmora
