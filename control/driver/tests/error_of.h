// The AutomationError that a statement raises; a statement that raises none fails the test.
#pragma once

#include <gtest/gtest.h>

#include "automation_error.h"

namespace nydrax1 {

template <typename Statement>
AutomationError ErrorOf(Statement statement) {
    try {
        statement();
    } catch (const AutomationError& error) {
        return error;
    }
    ADD_FAILURE() << "no error";
    return AutomationError(0, u"");
}

}  // namespace nydrax1
