#include "platform/api.h"
