#pragma once
// The text a screen shows for a failed operation: the gateway's message for the
// ApiException family, the readers' Portuguese text for a type error, the time limit's
// text for a run-out limit, and the generic text for anything else.

#include <QString>
#include <exception>

namespace corvane {

QString errorText(const std::exception_ptr& failure);

}  // namespace corvane
