// How a workstation operation refuses: the caller asked for something wrong
// (bad input) or the workstation could not do it (failure). mapiemu turns the
// two into exit statuses 1 and 2, the Java test kit into exceptions.
#pragma once

#include <stdexcept>
#include <string>

namespace mapiemu::admin {

class AdminError : public std::runtime_error {
public:
    enum class Kind { BadInput, Failure };

    AdminError(Kind kind, const std::string& message) : std::runtime_error(message), kind_(kind) {}

    Kind kind() const { return kind_; }

private:
    Kind kind_;
};

[[noreturn]] inline void refuseInput(const std::string& message) {
    throw AdminError(AdminError::Kind::BadInput, message);
}

[[noreturn]] inline void failOperation(const std::string& message) {
    throw AdminError(AdminError::Kind::Failure, message);
}

}  // namespace mapiemu::admin
