// Not a use that the Layout gives the folder.
#include "middle/store.h"
#include "lower/help.h"
#include "platform/api.h"
#include "plimora_build.h"
#include <vector>
