// What the program takes from the user's locale: the list separator and decimal symbol, as the
// regional settings give them.
#pragma once

#include "csv_writer.h"

namespace scope {

// The user's list separator and decimal symbol ("," and "." when the locale gives none).
CsvConventions UserCsvConventions();

}  // namespace scope
