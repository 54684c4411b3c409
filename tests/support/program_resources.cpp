// Every test program starts as the programs do: with the program's resources handed to
// the platform before anything else runs.
#include "platform/resource_tables.h"
#include "resources/resource_tables.h"

namespace {

const bool handedOver = [] {
    SetProgramResources(ResourceTables());
    return true;
}();

} // namespace
