// The 32-bit process's driver: the library loaded into the process, shared by every control and
// kept loaded until the process ends.
#include "driver/process_driver.h"

#include "library_driver_api.h"

namespace nydrax1 {

ProcessDriverShare::ProcessDriverShare() = default;

ProcessDriverShare::~ProcessDriverShare() = default;

DriverApi& ProcessDriverShare::api() const noexcept { return LibraryDriverApi::Shared(); }

}  // namespace nydrax1
