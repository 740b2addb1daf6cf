// What a session operation threw: the code and the detail it recorded.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "session/mapi_session.h"

namespace sessiontest {

struct Failure {
    int code = -1;
    std::string detail;
};

template <class Operation>
Failure failureOf(MapiSession& session, Operation operation) {
    try {
        operation();
    } catch (int code) {
        return {code, session.detailText()};
    }
    ADD_FAILURE() << "no code was thrown";
    return {};
}

}  // namespace sessiontest
