/*
 * Builds the control's AutomationError values: the runtime_error message carries only the number,
 * while the UTF-16 description carries the text a host shows. Each Throw helper pairs one
 * error_number constant with its fixed English wording. The two that name a library append the
 * caller's strings, so entry u"f" and library u"x.dll" give u"Can't find DLL entry point f in
 * x.dll".
 */
#include "automation_error.h"

namespace nydrax1 {

AutomationError::AutomationError(int32_t number, const std::u16string& description)
    : std::runtime_error("automation error " + std::to_string(number)),
      number_(number),
      description_(description) {}

void ThrowOverflow() { throw AutomationError(error_number::kOverflow, u"Overflow"); }

void ThrowSubscriptOutOfRange() {
    throw AutomationError(error_number::kSubscriptOutOfRange, u"Subscript out of range");
}

void ThrowTypeMismatch() { throw AutomationError(error_number::kTypeMismatch, u"Type mismatch"); }

void ThrowInvalidPropertyValue() {
    throw AutomationError(error_number::kInvalidPropertyValue, u"Invalid property value");
}

void ThrowInvalidFileFormat() {
    throw AutomationError(error_number::kInvalidFileFormat, u"Invalid file format");
}

void ThrowFileNotFound(const std::u16string& library) {
    throw AutomationError(error_number::kFileNotFound, u"File not found: " + library);
}

void ThrowEntryPointNotFound(const std::u16string& entry, const std::u16string& library) {
    throw AutomationError(error_number::kEntryPointNotFound,
                          u"Can't find DLL entry point " + entry + u" in " + library);
}

}  // namespace nydrax1
